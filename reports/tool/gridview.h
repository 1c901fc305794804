// The reporting tool's grid as its logic sees it: a table view of columns over a report's
// result, in server mode (pages read from the database) or plain mode (every row read), and the
// helpers that sort, wrap, store and restore it.
#pragma once

#include "platform/report/datasource.h"
#include "platform/report/reportmodel.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <vector>

class TCrvReportDesigner;
class TDDSet;

namespace vp::sql {
class SqlConnection;
}

namespace vp::reporttool {

class ReportFilter;

enum class GridSortOrder { None = 0, Ascending = 1, Descending = 2 };

/// The editor of a column, by the class name the grid layout keeps for it.
struct GridEditorProperties
{
    /// Empty for the default editor; "TcxDateEditProperties", "TcxCheckBoxProperties",
    /// "TcxCurrencyEditProperties", "TcxLookupComboBoxProperties", "TcxSpinEditProperties",
    /// "TcxTextEditProperties", ...
    QString className;
    QString keyFieldNames;
    QString listFieldNames;
    QString displayFormat;
    /// Date editors: 0 date, 1 date and time; -1 otherwise.
    int kind = -1;
    /// 0 left, 1 right, 2 centre; -1 as the field aligns.
    int alignment = -1;

    bool isSet() const { return !className.isEmpty(); }
    bool isDate() const { return className == u"TcxDateEditProperties"; }
    bool isCheckBox() const { return className == u"TcxCheckBoxProperties"; }
    bool isCurrency() const { return className == u"TcxCurrencyEditProperties"; }
    bool isLookup() const { return className == u"TcxLookupComboBoxProperties"; }
};
/// Whether the grid layout may name this editor class.
bool isKnownEditorClass(const QString &className);

/// The summaries of a column: kinds 0 none, 1 sum, 2 minimum, 3 maximum, 4 count, 5 average.
struct GridColumnSummary
{
    int footerKind = 0;
    QString footerFormat;
    int groupFooterKind = 0;
    QString groupFooterFormat;
    int groupKind = 0;
    QString groupFormat;
};

struct GridColumn
{
    /// Unique in its view: the view's name and the field name.
    QString name;
    int id = 0;
    QString fieldName;
    QString caption;
    bool visible = true;
    int width = 64;
    int groupIndex = -1;
    GridSortOrder sortOrder = GridSortOrder::None;
    int sortIndex = -1;
    /// The header hint; a lookup column names its table or holds its SELECT here.
    QString headerHint;
    int tag = 0;
    GridEditorProperties properties;
    GridColumnSummary summary;
    /// The rows of a lookup editor (a lookup query of the definition); not owned.
    TDDSet *lookupSource = nullptr;
};

/// The fields of the result a view shows.
class GridData
{
public:
    virtual ~GridData() = default;
    virtual QStringList fieldNames() const = 0;
    virtual vp::report::FieldType fieldType(int index) const = 0;
    virtual bool isOpen() const = 0;
    virtual QString displayLabel(const QString &field) const = 0;
    virtual void setDisplayLabel(const QString &field, const QString &label) = 0;
    /// The display format of a numeric field (the grid shows its values with it).
    virtual void setDisplayFormat(const QString &field, const QString &format)
    {
        Q_UNUSED(field);
        Q_UNUSED(format);
    }

    int fieldIndex(const QString &field) const;
    bool hasField(const QString &field) const { return fieldIndex(field) >= 0; }
};

/// A dataset of the program (the plain mode: every row read) as a view's data.
class DataSetGridData : public GridData
{
public:
    explicit DataSetGridData(TDDSet *set)
        : m_set(set)
    {
    }
    TDDSet *dataSet() const { return m_set; }
    QStringList fieldNames() const override;
    vp::report::FieldType fieldType(int index) const override;
    bool isOpen() const override;
    QString displayLabel(const QString &field) const override;
    void setDisplayLabel(const QString &field, const QString &label) override;

private:
    TDDSet *m_set;
};

/// Report field types as the program's datasets keep them.
vp::report::FieldType fieldTypeOf(const TDDSet &set, int index);

class GridTableView
{
public:
    enum class Mode { ServerMode, Plain };
    explicit GridTableView(Mode mode, const QString &name = QStringLiteral("View"));
    ~GridTableView();
    GridTableView(const GridTableView &) = delete;
    GridTableView &operator=(const GridTableView &) = delete;

    Mode mode() const { return m_mode; }
    QString name() const { return m_name; }

    GridData *data() const { return m_data; }
    /// Binds the view to its data; an owned one goes with the view.
    void setData(GridData *data);
    void setOwnedData(std::unique_ptr<GridData> data);
    /// The program's dataset of a plain view (null in server mode).
    TDDSet *dataSet() const;

    int columnCount() const { return int(m_columns.size()); }
    GridColumn &column(int index) { return *m_columns[size_t(index)]; }
    const GridColumn &column(int index) const { return *m_columns[size_t(index)]; }
    /// A new last column bound to the field, with a unique name and a new ID.
    GridColumn &createColumn(const QString &fieldName);
    void removeColumn(int index);
    int indexOf(const GridColumn &column) const;
    /// Moves the column to the position (clamped to the columns there are).
    void moveColumn(const GridColumn &column, int index);
    GridColumn *columnByField(const QString &fieldName) const;
    GridColumn *columnByName(const QString &name) const;
    /// A name no column of the view has, from the view's name and the field name.
    QString uniqueColumnName(const QString &fieldName) const;

    /// The grouped columns in grouping order.
    QList<GridColumn *> groupedColumns() const;
    /// The sorted columns in sorting order.
    QList<GridColumn *> sortedColumns() const;
    QList<GridColumn *> visibleColumns() const;

    /// The view's styles by name (Background, Content, ContentEven, ContentOdd, Footer, Group,
    /// GroupFooterSortedSummary, Header).
    QMap<QString, vp::report::Style> styles;
    const vp::report::Style *style(const QString &name) const;

    /// Set while the view is being freed.
    bool destroying = false;

private:
    Mode m_mode;
    QString m_name;
    GridData *m_data = nullptr;
    std::unique_ptr<GridData> m_ownedData;
    std::vector<std::unique_ptr<GridColumn>> m_columns;
    int m_nextId = 0;
};

/// The page settings of a grid's print (the printing system's grid link), kept in the
/// definition's PreviewDesign. Margins and distances in thousandths of a millimetre.
struct GridPageSettings
{
    double paperWidth = 210;
    double paperHeight = 297;
    bool landscape = true;
    int leftMargin = 8000;
    int rightMargin = 8000;
    int topMargin = 8000;
    int bottomMargin = 8000;
    int headerDistance = 6350;
    int footerDistance = 6350;
    QString headerLeft;
    QString headerCenter;
    QString headerRight;
    QString footerLeft;
    QString footerCenter;
    QString footerRight;

    /// The settings as text (INI, UTF-8) and back; false for text that is not such settings.
    QByteArray save() const;
    bool load(const QByteArray &bytes);
};

std::unique_ptr<GridTableView> CreateServerModeView();
/// A server-mode view bound to the server-mode data (not owned).
std::unique_ptr<GridTableView> CreateServerModeViewFor(GridData *source);
/// A plain view over the query, with its own data over it.
std::unique_ptr<GridTableView> CreateDBTableView(TDDSet *query);

/// The ORDER BY list of the view's sorting ("A,B DESC ,C"); empty when nothing is sorted.
QString GridSortToOrderBy(const GridTableView &view);
/// The SQL wrapped with the order, or unchanged when the order is empty.
QString AddOrderBy(const QString &sql, const QString &order);
/// The SQL wrapped with the filter's WHERE text, or unchanged when the text is empty.
QString ApplyFilterToSql(const QString &sql, const QString &whereText);
QString ApplyFilterToSql(const QString &sql, const ReportFilter &filter);

/// Adds a column for every field without one, then (with the data open) removes the columns
/// whose field is gone.
void RefreshGridColumns(GridTableView &view);
/// Writes the view's columns and the definition's summaries into GridDesign.
void SaveGridDesign(const GridTableView *view, TCrvReportDesigner &definition);
/// Applies GridDesign to the view and rebuilds the definition's summaries; a broken layout
/// shows "Grid tasarım okunurken hata oluştu." with the section, keeping what was applied.
void LoadGridDesign(GridTableView *view, TCrvReportDesigner &definition);
/// Puts the definition's summaries into the columns.
void ApplyGridSummaries(GridTableView &view, const TCrvReportDesigner &definition);
/// Reads the page settings from PreviewDesign when it holds more than 10 bytes; text that
/// cannot be read leaves the settings as they were.
void LoadPageDesign(GridPageSettings &settings, const TCrvReportDesigner &definition);

/// Opens the lookup query of every lookup column that names its source.
void OpenLookupColumns(GridTableView &view, TCrvReportDesigner &definition);
void OpenLookupColumn(GridColumn &column, TCrvReportDesigner &definition);

/// The field names of the SQL's result (at most one row is read).
QStringList GetQueryFieldList(const QString &sql, vp::sql::SqlConnection &connection);
/// True when the SQL runs without error.
bool TestSql(const QString &sql, vp::sql::SqlConnection &connection);
/// Detaches and frees the view.
void FreeGridView(std::unique_ptr<GridTableView> &view);
/// A new GUID; the variable stays when none can be made.
void NewGuid(QUuid &guid);

/// MUSTERI_ADI -> "Musteri Adi": A-Z lowered, the first letter and every letter after a blank
/// or "_" raised, those "_" made blanks (a trailing one stays).
QString PrettyFieldLabel(const QString &text);
void PrettifyFieldLabels(GridData &data);
/// Rewrites the captions that still equal their field name.
void PrettifyColumnCaptions(GridTableView &view);

} // namespace vp::reporttool
