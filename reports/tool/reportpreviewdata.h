// What the report preview works on, without its window: its own definition, the base SQL with
// the filter's WHERE, the grid over server-mode pages (a report with key fields) or every row,
// the five saved views, the report designs of its design page and the grid as spreadsheet cells.
#pragma once

#include "reports/gridexport.h"
#include "reports/tool/gridfilter.h"
#include "reports/tool/gridview.h"
#include "reports/tool/tcrvreportdesigner.h"

#include <QPointer>
#include <QString>

#include <memory>

class TDDSet;
class TFSDM;

namespace vp::report {
class PreparedReport;
class Report;
class TextMeasurer;
}

namespace vp::reporttool {

class ServerModeDataSource;

class ReportPreviewData
{
public:
    explicit ReportPreviewData(TFSDM &module);
    ~ReportPreviewData();
    ReportPreviewData(const ReportPreviewData &) = delete;
    ReportPreviewData &operator=(const ReportPreviewData &) = delete;

    /// Takes the caller's definition over (copy off) or works on a copy of it (copy on), with the
    /// filter's WHERE text, and builds the grid view with its saved design. Throws
    /// vp::sql::SqlError when the SQL does not open.
    void start(std::unique_ptr<TCrvReportDesigner> own, TCrvReportDesigner *originating,
        const QString &whereText);
    static std::unique_ptr<TCrvReportDesigner> copyOf(const TCrvReportDesigner &source);

    TCrvReportDesigner &definition() const { return *m_definition; }
    /// The caller's definition, into which saved views are mirrored; null once it is gone.
    TCrvReportDesigner *originating() const { return m_originating; }
    void forgetOriginating() { m_originating = nullptr; }

    bool serverMode() const { return !m_definition->KeyFields().trimmed().isEmpty(); }
    QString baseSql() const { return m_baseSql; }
    GridTableView *view() const { return m_view.get(); }
    /// The pages of a report with key fields; null otherwise.
    ServerModeDataSource *serverData() const { return m_server.get(); }
    /// Every row of the result (the design page's data, the grid of a report without keys).
    TDDSet *allRows();
    /// The page settings of the grid's print.
    GridPageSettings pageSettings;

    /// Closes and opens the grid's data with the base SQL (and the design's sort).
    void prepareGrid();
    /// The base SQL anew from the report SQL with the new WHERE text; the grid is opened again.
    void refilter(const QString &whereText);

    /// The grid's own filter and sort, carried out by the database: the rows (or the pages of a
    /// report with key fields) are read again with them.
    GridFilter gridFilter;
    /// Sorts the grid by the column alone (None: unsorted) and reads the rows again.
    void sortBy(const QString &field, GridSortOrder order);
    /// Reads the rows again with the grid filter and sort. A value that does not fit its
    /// column throws vp::sql::SqlError before the rows are touched.
    void applyGrid();

    /// Grid mode of a report without key fields: on, the database filters and sorts (the rows
    /// are read again); off, the grid filters and sorts the rows it holds (summaries need
    /// every row). Decided when the grid is prepared: on unless the definition has summaries.
    bool gridMode() const { return m_gridMode; }
    /// Switches grid mode; the grid's filter and sort stay and are carried out the new way.
    void setGridMode(bool on);
    /// Out of grid mode, the rows of the dataset the grid shows, in their order, while its own
    /// filter or sort is set; null when the grid shows the dataset's rows as they stand.
    const QList<int> *heldRows() const { return m_holding ? &m_held : nullptr; }

    /// Whether view slot 1 to 5 holds a saved layout (more than 10 bytes).
    bool viewSaved(int slot) const;
    /// The current layout and page settings into the slot of the own definition and of the
    /// originating one, both captions "Görünüm n"; the own definition is saved.
    void saveView(int slot);
    /// The layout and page settings of the slot back on the grid, the rows read (or ordered)
    /// again with its sort; false for an empty slot.
    bool restoreView(int slot);

    /// The design page's report: the definition's own design (custom) or one built from the
    /// grid for laser or dot-matrix pages, over every row of the result. False with the reason.
    bool prepareDesign(TCrvReportTypes kind, const vp::report::TextMeasurer &measurer,
        vp::report::PreparedReport &out, QString *error);

    /// The grid's visible columns and every row of the result, as cells.
    vp::GridTable gridTable();

private:
    void openServer();
    QString orderedSql() const;
    /// Out of grid mode: the rows read (again when asked, or when the database still filters
    /// them) and the grid's filter and sort laid on them.
    void holdRows(bool reread);

    TFSDM &m_module;
    std::unique_ptr<TCrvReportDesigner> m_definition;
    TCrvReportDesigner *m_originating = nullptr;
    std::unique_ptr<GridTableView> m_view;
    std::unique_ptr<ServerModeDataSource> m_server;
    QString m_baseSql;
    bool m_gridMode = true;
    /// The grid's query holds what the database filtered or sorted for the grid.
    bool m_databaseGrid = false;
    bool m_holding = false;
    QList<int> m_held;
};

} // namespace vp::reporttool
