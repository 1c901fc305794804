// The rules of the grid form TFStdAdo that need no screen: its layout file, the filter row typed
// above the list, the list's SELECT, the value tabs, the record counter, the search and the
// button rights.
#pragma once

#include "forms/listquery.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TDDSet;
class TFSDM;

namespace vp::stdado {

/// A column value of the layout file: "Caption,Width".
struct ColumnLayout
{
    QString caption;
    int width = 30;
};

/// The caption is the text before the first comma, the width the text after it; a width that is
/// not a number counts as 30 (a value without a comma is all width).
ColumnLayout parseColumnValue(const QString &value);
QString columnValue(const QString &caption, int width);

/// The widths the column chooser gives k chosen columns on a list grid `gridWidth` wide: an
/// equal share of the width less 39 for all but the last, which takes the rest less 45. Past
/// fifteen columns the share is a twentieth and only the first twenty get a width; the list
/// holds min(k, that count) widths.
QList<int> chosenColumnWidths(int gridWidth, int k);

/// The base name of the layout file: the first eight characters of the component name, or of the
/// caption for a form named "FGeneric".
QString layoutBaseName(const QString &componentName, const QString &caption);
/// Tnm/<base name>.Tnm under the data folder (an existing file is matched without regard to
/// case); the folder is made when missing. Empty for a name that is no plain file name.
QString layoutFilePath(const QString &baseName);

/// The tab captions of the value tabs: "&0 HEPSI", then "&n value" for each value.
QStringList tabCaptions(const QStringList &values);
/// The values of the fixed tabs, keys "1" to "100" of the section, in that order.
QStringList fixedTabValues(const std::function<QString(const QString &key)> &valueOf);
/// The condition of a chosen tab; empty for the "all" tab. A tab on TARIH that is no date throws
/// ListQueryError.
QString tabFilter(const QString &caption, const QString &tabField, const SqlLiterals &literals);

/// What is typed in the filter row above one list column.
struct FilterCell
{
    QString fieldName;
    QString text;
};

struct FilterRowOptions
{
    SqlLiterals literals = SqlLiterals::sqlServer();
    /// The list has MADI2 and "Listede Isim Ararken 1. ve 2. Kisi de Birlikte Ara" is "1".
    bool searchBothNames = false;
    /// The date filter is on, on this field, and the field holds times too.
    QString dateField;
    bool dateFieldHasTime = false;
};

/// The condition of one filter cell; empty when the text does not fit the field's type (the cell
/// is then left out). A leading ">=", "<=", "<>", "<", "=" or ">" is the operator.
QString filterCellCondition(
    const FilterCell &cell, const QList<FilterField> &fields, const FilterRowOptions &options);
/// The conditions of the filter row joined by AND. A search longer than the engines take throws
/// SearchTooLongError instead of being left out.
QString filterRowWhere(const QList<FilterCell> &cells, const QList<FilterField> &fields,
    const FilterRowOptions &options);

/// The full WHERE text: the dataset's fixed condition, the filter row and tab conditions, the
/// extra filter; each present part in parentheses, joined by AND.
QString fullFilter(const QString &fixed, const QString &conditions, const QString &extra);

/// The list's SELECT from the dataset's eDistinct, eTop, eColumns, table and eOrder; a marked
/// sort column comes before eOrder.
QString listSelect(const TDDSet &dataSet, const QString &where, const QString &sortColumn);

/// The record counter: "Toplam : n Kayıt" ("Total : n Records" outside Turkish), or, when the
/// list stopped at its TOP value, the hint to filter with "%" (its texts through `translate`).
QString recordCounterText(int rows, const QString &top, bool turkish,
    const std::function<QString(const QString &)> &translate);

/// The most rows the search box searches while typing; a setting that is no number counts as
/// 2500 in pick mode and 100 otherwise.
int autoSearchLimit(bool pickMode, const QString &settingValue);

/// The date a search text names: "dd.MM.yyyy", or "dd.MM" of this year; invalid otherwise.
QDate searchDate(const QString &text);
/// The first row whose field starts with the text, without regard to case; -1 when none.
/// A date-time field takes the text only when it is a whole date (5 or 10 characters).
int findRowStartingWith(const TDDSet &dataSet, const QString &fieldName, const QString &text);

/// The list buttons a user may use.
struct ButtonRights
{
    bool add = true;
    bool update = true;
    bool remove = true;
    bool choose = true;
    bool copy = true;
    bool print = true;
    bool report = true;
    bool detail = true;
};
/// Without a USERD row: add from right level 2, update from 3, delete from 4, the rest from 2.
ButtonRights levelButtonRights(int level);
/// The USERD row of the user and the caption (folded, upper-cased), else the right level's.
ButtonRights formButtonRights(
    TFSDM &sdm, const QString &userCode, const QString &caption, int level);
/// The menu rights: item i follows LISTE, EKLE, ... DETAY for i = 0 to 8 and RAPOR after that;
/// without a row every item is allowed from right level 2.
QList<bool> formMenuRights(
    TFSDM &sdm, const QString &userCode, const QString &caption, int level, int items);

} // namespace vp::stdado
