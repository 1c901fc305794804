// The rules of the list screens' tools: date periods, layout files, the filters of the record
// history and the settings and rights editors, export file names, the key repair after a failed
// insert and the rows pasted from a spreadsheet.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TDDSet;

namespace vp {

struct RowsetFile;

/// The items of the period menu, in its order.
enum class DatePeriod { Today, ThisWeek, ThisMonth, LastMonth, ThisYear };

/// The captions of the period menu: "Bugün", "Bu Hafta", "Bu Ay", "Geçen Ay", "Bu Yıl".
QStringList datePeriodCaptions();

/// The first and last day of a period around `today` (weeks run Monday to Sunday).
struct DateRange
{
    QDate first;
    QDate last;
    bool operator==(const DateRange &) const = default;
};
DateRange datePeriodRange(DatePeriod period, const QDate &today);

/// The dates the period code of a form's configuration presets: 1 today, 2 this month, 3 this
/// year, 4 today to the end of the month; any other code both dates the zero date 30.12.1899.
DateRange presetPeriodRange(int code, const QDate &today);

/// The layout file of a form: <program folder>/Tnm[/<user>]/<form name>2.tnm. A user name that
/// would leave the Tnm folder (separators, "." or "..") has those characters replaced.
QString layoutFilePath(
    const QString &programFolder, const QString &formName, bool perUser, const QString &userName);

/// The log viewer's filter on the records of one row of a table.
QString recordHistoryFilter(const QString &recordKey, const QString &tableName);
/// The settings editor's filter on the rows of a form's sections.
QString formSettingsFilter(const QString &programName, const QString &formCaption);
/// The rights editor's filter on the rights of a form and of its menu.
QString formRightsFilter(const QString &formCaption);

/// The base name of an export of the active grid (no extension). Excel exports replace "/" and
/// "\" by "_", cut the caption to 25 characters and add "_" + year + "_" + month + "_" + day and
/// the random number 0..99.
QString gridExportBaseName(const QString &caption, bool excel, const QDate &day, int random);

/// Whether a failed insert offers the counter repair: a primary-key error (as each engine words
/// it) on a table whose first field is an integer ending with "ID".
bool offersKeyRepair(const QString &errorText, const QString &firstFieldName, bool integerField);
/// The field named by an error "Field 'X' must have a value" (empty for any other error).
QString missingValueField(const QString &errorText);

/// The lines and cells of text copied from a spreadsheet: lines split at line ends (blank lines
/// dropped), cells at tabs; a cell keeps at most 100 characters, a header line at most 50 cells
/// and a data line at most 100 (further cells are dropped).
struct PastedRows
{
    QStringList headers;
    QList<QStringList> rows;
};
PastedRows parsePastedRows(const QString &clipboardText, bool firstLineHeaders);

/// The rows of a rowset file appended to a dataset: each file row becomes a new row whose data
/// fields take the file's values by field name (numbers with either decimal sign, dates as the
/// file writes them); fields the dataset lacks are passed over. The values are checked before
/// any row is appended, so a value that fits no field throws vp::sql::SqlError naming the field
/// and the dataset is as it was. Returns the rows appended.
int appendRowsetRows(TDDSet &set, const RowsetFile &file);

} // namespace vp
