// The criteria of a report's filter frame: up to seven fields with a value or a range, a free
// condition and hotel codes, turned into the WHERE text that wraps the report's SQL.
#pragma once

#include "platform/report/datasource.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <memory>

class TCrvReportDesigner;
class TDDSet;
class TFSDM;

namespace vp::sql {
class SqlDialect;
}

namespace vp::reporttool {

struct GridColumn;
class GridTableView;

/// The value editors a criterion row gets for its field.
enum class FilterEditorKind { None, Text, Date, Spin, CheckBox, Currency, Lookup };

/// One entry of the field list: a field of the report's result, with the caption of the grid
/// column that shows it (the field name when there is none).
struct FilterField
{
    QString name;
    QString entry;
    vp::report::FieldType type = vp::report::FieldType::Other;
    /// The column of the report's grid design; null when the design has none for the field.
    GridColumn *column = nullptr;
};

struct FilterRow
{
    /// The text of the row's field chooser.
    QString chooserText;
    /// The field chosen (its entry in the field list), -1 when the text matches none.
    int field = -1;
    FilterEditorKind editor = FilterEditorKind::None;
    /// The first ("İlk Değer") and second ("Son Değer") values.
    QVariant first;
    QVariant second;
    /// Written before the row's condition (rows 1 to 6).
    QString connector = QStringLiteral("AND");

    bool hasEditors() const { return editor != FilterEditorKind::None; }
};

class ReportFilter
{
public:
    static constexpr int RowCount = 7;

    explicit ReportFilter(TFSDM &module);
    ~ReportFilter();
    ReportFilter(const ReportFilter &) = delete;
    ReportFilter &operator=(const ReportFilter &) = delete;

    /// Binds the criteria to the definition: reads the fields of its result (one row), loads
    /// its grid design and places the design's filter fields (tag 1) into the rows. An SQL
    /// that does not open is shown; the field list then stays empty.
    void InitFilter(TCrvReportDesigner &definition);
    /// Frees what InitFilter made.
    void ReleaseFilter();

    TCrvReportDesigner *definition() const { return m_definition; }
    /// The caption of the report the criteria serve.
    QString reportTitle() const;
    const QList<FilterField> &fields() const { return m_fields; }
    QStringList fieldEntries() const;
    /// The grid design of the report, never shown.
    GridTableView *columnSet() const { return m_columns.get(); }

    const FilterRow &row(int n) const { return m_rows[size_t(n)]; }
    /// A field chosen in the row: its editors made anew by the field's type and column, with
    /// their default values; an empty text or one that matches no entry leaves none.
    void setChooserText(int row, const QString &text);
    /// A value typed into the row's first (0) or second (1) editor.
    void setValue(int row, int which, const QVariant &value);
    /// The copy button: the second value becomes the first.
    void copyValue(int row);
    /// The connector button: AND and OR in turn.
    void toggleConnector(int row);

    /// The free SQL condition, its connector, and the hotel codes (each followed by a comma).
    QString extraCondition;
    QString extraConnector = QStringLiteral("AND");
    QString hotelList;

    /// The WHERE text of the criteria; empty when there are none. A value that must be a
    /// number and does not read as one, or a free condition that is not one condition, throws
    /// vp::sql::SqlError with the system's message.
    QString BuildFilterWhere() const;
    /// Takes over the choices of another filter of the same report (connectors excepted).
    void CopyFilterFrom(const ReportFilter &source);

    /// The Up and Down keys of a text editor: the field's value in the current row of the
    /// result (up to 50000 rows are read on the first key), then one row back (up) or on.
    QVariant browseValue(int row, bool up);
    /// The Up and Down keys of a date editor: one day on (up) or back.
    static QDate stepDate(const QDate &date, bool up) { return date.addDays(up ? 1 : -1); }

    /// The condition text of one field (as a row writes it, without its connector).
    static QString conditionText(const vp::sql::SqlDialect &dialect, const FilterField &field,
        const QVariant &first, const QVariant &second);
    /// The editor kind of a field (by its column's editor, else its type).
    static FilterEditorKind editorFor(const FilterField &field);

private:
    void evaluateDefaults(int row);
    void openProbe(int rows);

    TFSDM &m_module;
    TCrvReportDesigner *m_definition = nullptr;
    std::unique_ptr<TDDSet> m_probe;
    int m_probeRows = 0;
    std::unique_ptr<GridTableView> m_columns;
    QList<FilterField> m_fields;
    std::array<FilterRow, RowCount> m_rows;
};

/// Whether a free condition is one condition: its parentheses balance outside literals and it
/// reads as the condition of one SELECT.
bool isSingleCondition(const QString &condition);

} // namespace vp::reporttool
