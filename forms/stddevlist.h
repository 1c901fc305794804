// The rules of the list form TFStdDev that reach the database, without a screen: the form's
// FORMLAR row (made from the design's values when missing, read, its window and its required
// fields saved, removed with its FORMDETAY rows), the group tabs, the tables that hold rows of a
// record being deleted, and the stock of pasted rows.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class TDDSet;
class TFSDM;

namespace vp::sql {
class SqlConnection;
}

namespace vp::stddev {

/// What a form's design gives the FORMLAR row made for it.
struct DesignValues
{
    QString caption = {};
    /// The record and detail page captions; empty for the caption.
    QString recordCaption = {};
    QString detailCaption = {};
    bool maximized = false;
    /// The list record count setting; MAXKAYIT stays NULL when it is no number.
    QString maxRows = {};
    bool listEditable = false;
    bool detailEditable = false;
    QString tableName = {};
    /// Cut to the columns' widths (150, 100, 15).
    QString filter = {};
    QString columns = {};
    QString order = {};
    int width = 0;
    int height = 0;
    QString dateField = {};
    int periodCode = 1;
};

/// A form's FORMLAR row as the form applies it; texts as stored (untranslated), numbers that are
/// NULL or no number as 0.
struct FormRow
{
    bool recordPageActive = false;
    QString detailTable;
    QString detailKey;
    QString masterKey;
    /// TASARIMAKTIF: NULL counts as active.
    bool designActive = true;
    bool maximized = false;
    int width = 0;
    int height = 0;
    /// LBASLIK, KBASLIK, DBASLIK.
    QString listCaption;
    QString recordCaption;
    QString detailCaption;
    /// MAXKAYIT, trimmed; none when NULL.
    std::optional<QString> maxRows;
    bool listEditable = false;
    bool detailEditable = false;
    QString dateField;
    int periodCode = 0;
    QString groupField;
    int tabWidth = 0;
    QString groupSql;
    QString groupTexts;
    QString requiredFields;
    /// ETIKETLER "name=text;..." as (component, text) pairs, in order; text after the last ";"
    /// is an unfinished pair and left out.
    QList<QPair<QString, QString>> labels;
};

/// The window a FORMLAR row keeps: maximised, or its size (0 when none is stored).
struct StoredWindow
{
    bool maximized = false;
    int width = 0;
    int height = 0;
};

/// The FORMLAR row of one form (FORMADI, the form's component name in capitals). Failures of
/// reading go to the SQL trace: without its row the form runs on its design values.
class FormDesign
{
public:
    FormDesign(TFSDM &module, const QString &formName);

    /// The form's row; made from the design's values first when the form has none. None when it
    /// cannot be read or made.
    std::optional<FormRow> readOrCreate(const DesignValues &design);
    /// The window the row keeps; none without a row.
    std::optional<StoredWindow> storedWindow();
    /// Stores the window ("Form Boyutlarını Kaydet").
    void saveWindow(const StoredWindow &window);
    /// ZORUNLUALAN: the required fields as a comma list.
    void saveRequiredFields(const QString &fields);
    /// The form list's filter on the form's rows.
    QString formListFilter() const;
    /// The row and its FORMDETAY rows go; a failure of either is shown and the other still goes.
    void remove();

    /// The tabs of the group field: "&0 HEPSI" and one tab per row of the TABSQL query, else per
    /// line of TABS; none when neither gives one. A TABSQL that is not one SELECT runs nothing
    /// and reaches the SQL trace.
    QStringList groupTabs(const QString &groupSql, const QString &groupTexts);

private:
    TFSDM &m_module;
    QString m_name;
};

/// The tables whose rows refer to the row of `table` with the key values given (the key fields
/// in the same order); when no count finds one, every table that refers to `table`. Names as
/// SQL Server shows them (upper case where the engine folds them).
QStringList tablesHoldingRow(vp::sql::SqlConnection &connection, const QString &table,
    const QStringList &keyFields, const QVariantList &keyValues);

/// The STOK table of pasted rows, which name a stock by "Stok Adı" or "Stok Kodu".
class StockLookup
{
public:
    /// Reads STOK when the company database has it.
    explicit StockLookup(TFSDM &module);
    ~StockLookup();
    /// The STOKID of the stock with the name (ADI) or code (KODU); NULL when none has it.
    QVariant stockId(bool byName, const QString &text);

private:
    std::unique_ptr<TDDSet> m_stock;
};

} // namespace vp::stddev
