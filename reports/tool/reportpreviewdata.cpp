/*
 * Runs a report definition's query for a preview and keeps the grid's sort, filter, saved views
 * and output in step with it. start builds the base SQL and opens the first rows; later changes
 * are applied through applyGrid or holdRows. Rows come in one of three ways: from the server mode
 * source, from a query carrying the grid's filter and sort, or from a full read reduced to a list
 * of row numbers in memory. prepareDesign and gridTable follow that list while it is in use. start
 * must come first, as it sets the definition and the view the others work on.
 */
#include "reports/tool/reportpreviewdata.h"

#include "core/tddset.h"
#include "core/tfsdm.h"
#include "platform/report/engine.h"
#include "platform/report/prepared.h"
#include "platform/sql/sqlconnection.h"
#include "reports/fastreport/tddsetdatasource.h"
#include "reports/tool/reportingtool.h"
#include "reports/tool/servermodesource.h"
#include "reports/tool/treporttooldm.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vp::reporttool {

namespace {

    // Marks where the grid layout ends and the page settings begin in a saved view. saveView
    // writes it and restoreView searches for the same bytes, so a changed text would no longer be
    // found in views already stored.
    QByteArray viewName(int slot) { return u"[Görünüm %1]\r\n"_s.arg(slot).toUtf8(); }

    int fieldOf(const TDDSet &set, const QString &name)
    {
        for (int i = 0; i < set.fieldCount(); ++i) {
            if (set.field(i).FieldName.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    /// The rows the grid holds, in its order, as the report's data.
    class HeldRowsDataSource : public vp::report::DataSource
    {
    public:
        // Both arguments are kept by reference: the row list must outlive this object and stay
        // unchanged while a report is being prepared.
        HeldRowsDataSource(vp::fastreport::TDDSetDataSource &all, const QList<int> &rows)
            : m_all(all)
            , m_rows(rows)
        {
        }
        QStringList fieldNames() const override { return m_all.fieldNames(); }
        vp::report::FieldType fieldType(int index) const override { return m_all.fieldType(index); }
        // The position counts within the row list, not within the dataset. With rows {4, 1} the
        // first record reads dataset row 4 and the next one row 1, and the dataset's own position
        // plays no part.
        void first() override { m_at = 0; }
        void next() override { ++m_at; }
        bool eof() const override { return m_at >= m_rows.size(); }
        QVariant value(const QString &field) const override
        {
            // An unknown field and a read past the end both give an invalid QVariant, so m_rows is
            // not indexed out of range at the end.
            const int index = fieldOf(*m_all.dataSet(), field);
            if (index < 0 || eof())
                return {};
            return m_all.dataSet()->valueAt(m_rows[m_at], index);
        }
        int recordCount() const override { return int(m_rows.size()); }

    private:
        vp::fastreport::TDDSetDataSource &m_all;
        const QList<int> &m_rows;
        qsizetype m_at = 0;
    };

} // namespace

ReportPreviewData::ReportPreviewData(TFSDM &module)
    : m_module(module)
{
}

ReportPreviewData::~ReportPreviewData()
{
    // The view was created over the server source's pointer, so it goes first.
    m_view.reset();
    m_server.reset();
}

std::unique_ptr<TCrvReportDesigner> ReportPreviewData::copyOf(const TCrvReportDesigner &source)
{
    auto copy = std::make_unique<TCrvReportDesigner>(source.module());
    CopyReportDesigner(*copy, source);
    copy->SumItems = source.SumItems;
    copy->DefaultValues1 = source.DefaultValues1;
    copy->DefaultValues2 = source.DefaultValues2;
    copy->PreviewCaption = source.PreviewCaption;
    copy->RunReportType = source.RunReportType;
    return copy;
}

// Takes ownership of the definition. The originating one is only pointed to, may be null, and has
// to stay alive as long as views can be saved.
void ReportPreviewData::start(std::unique_ptr<TCrvReportDesigner> own,
    TCrvReportDesigner *originating, const QString &whereText)
{
    // Checked before any member changes, so a refused definition leaves the earlier state as it
    // was.
    CheckStandardReportSql(*own);
    m_definition = std::move(own);
    m_originating = originating;
    m_baseSql = ReplaceDateMacro(ApplyFilterToSql(m_definition->ExpandDateMacros(), whereText));
    LoadPageDesign(pageSettings, *m_definition);
    if (serverMode()) {
        m_server = std::make_unique<ServerModeDataSource>(m_module);
        m_server->setConnection(m_definition->Cnn);
        m_view = CreateServerModeViewFor(m_server.get());
    } else {
        m_view = CreateDBTableView(m_definition->AdoQuery());
    }
    prepareGrid();
}

QString ReportPreviewData::orderedSql() const
{
    return ReplaceDateMacro(AddOrderBy(m_baseSql, GridSortToOrderBy(*m_view)));
}

// Reopens the server source with the sort of the grid design. The grid's own filter is not part of
// it; applyGrid adds that.
void ReportPreviewData::openServer()
{
    m_server->close();
    m_server->setSql(m_baseSql);
    m_server->setKeyFieldNames(m_definition->KeyFields());
    m_server->setOrderBy(GridSortToOrderBy(*m_view));
    m_server->open();
}

void ReportPreviewData::prepareGrid()
{
    if (serverMode()) {
        // The columns come from the first page; the design is laid on them afterwards.
        m_server->setSql(m_baseSql);
        m_server->setKeyFieldNames(m_definition->KeyFields());
        m_server->open();
        RefreshGridColumns(*m_view);
        LoadGridDesign(m_view.get(), *m_definition);
        // The sort is known only once the design is loaded, and the design needs the columns of an
        // opened source. A sorted design therefore opens the source twice.
        if (!GridSortToOrderBy(*m_view).isEmpty())
            openServer();
    } else {
        TDDSet *q = m_definition->AdoQuery();
        q->close();
        q->setCommandText(m_baseSql);
        q->open();
        RefreshGridColumns(*m_view);
        LoadGridDesign(m_view.get(), *m_definition);
        if (!GridSortToOrderBy(*m_view).isEmpty()) {
            q->close();
            q->setCommandText(orderedSql());
            q->open();
        }
        // The query now holds the rows of the base SQL, without the grid's filter. holdRows below
        // relies on this flag to use them without reading again.
        m_databaseGrid = false;
        m_holding = false;
        m_held.clear();
        // Summaries need every row, so the grid then filters and sorts them itself.
        m_gridMode = m_definition->SumItems.isEmpty();
        if (!m_gridMode)
            holdRows(false);
    }
    ApplyGridSummaries(*m_view, *m_definition);
    OpenLookupColumns(*m_view, *m_definition);
}

// Puts a new WHERE text around the report's SQL. Rows already in memory belong to the old text, so
// holdRows is told to read again; the other modes reopen their source in applyGrid anyway.
void ReportPreviewData::refilter(const QString &whereText)
{
    m_baseSql = ReplaceDateMacro(ApplyFilterToSql(m_definition->ReportSqlText(), whereText));
    if (!serverMode() && !m_gridMode)
        holdRows(true);
    else
        applyGrid();
}

TDDSet *ReportPreviewData::allRows()
{
    TDDSet *q = m_definition->AdoQuery();
    // An open query is returned as it stands, which in grid mode can mean rows already narrowed by
    // the grid's filter. In server mode applyGrid closes it, so the next print or export reads
    // again with the current sort.
    if (!q->isActive()) {
        q->setCommandText(orderedSql());
        q->open();
    }
    return q;
}

// Makes one column the only sort: it gets index 0 and the others -1. GridSortOrder::None clears
// the sort altogether.
void ReportPreviewData::sortBy(const QString &field, GridSortOrder order)
{
    for (int i = 0; i < m_view->columnCount(); ++i) {
        GridColumn &c = m_view->column(i);
        const bool chosen = c.fieldName.compare(field, Qt::CaseInsensitive) == 0;
        c.sortOrder = chosen ? order : GridSortOrder::None;
        c.sortIndex = chosen && order != GridSortOrder::None ? 0 : -1;
    }
    applyGrid();
}

void ReportPreviewData::applyGrid()
{
    // Built before anything is closed, so a filter value that is refused leaves the rows on screen
    // open.
    const QString where = GridFilterWhere(gridFilter, m_definition->Cnn->dialect());
    if (serverMode()) {
        m_server->close();
        m_server->setSql(where.isEmpty() ? m_baseSql : ApplyFilterToSql(m_baseSql, where));
        m_server->setKeyFieldNames(m_definition->KeyFields());
        m_server->setOrderBy(GridSortToOrderBy(*m_view));
        m_server->open();
        m_definition->AdoQuery()->close();
        return;
    }
    if (!m_gridMode) {
        holdRows(false);
        return;
    }
    TDDSet *q = m_definition->AdoQuery();
    const QString order = GridSortOrderList(*m_view);
    q->close();
    q->setCommandText(ReplaceDateMacro(DataBoundQuerySql(m_baseSql, where, order)));
    q->open();
    // Set when the database has narrowed or ordered the rows. holdRows must then fetch the full
    // set again before it can filter in memory.
    m_databaseGrid = !where.isEmpty() || !order.isEmpty();
    m_holding = false;
    m_held.clear();
}

void ReportPreviewData::setGridMode(bool on)
{
    if (serverMode() || on == m_gridMode)
        return;
    m_gridMode = on;
    applyGrid();
}

// Filters and sorts in memory without moving any data: the result is a list of dataset row numbers
// in m_held. The query runs again only when asked, when it holds database-filtered or ordered
// rows, or when it is closed.
void ReportPreviewData::holdRows(bool reread)
{
    // A value that does not fit its column is refused before the rows are touched.
    GridFilterWhere(gridFilter, m_definition->Cnn->dialect());
    TDDSet *q = m_definition->AdoQuery();
    if (reread || m_databaseGrid || !q->isActive()) {
        q->close();
        q->setCommandText(orderedSql());
        q->open();
        m_databaseGrid = false;
    }
    m_holding = false;
    m_held.clear();
    const bool filtered = gridFilter.active && !gridFilter.root.items.empty();
    const QList<GridColumn *> sorted = m_view->sortedColumns();
    // With neither filter nor sort m_holding stays false, and readers take the dataset in its own
    // order.
    if (!filtered && sorted.isEmpty())
        return;
    // Field positions are looked up once here, so testing a row does not search the field list by
    // name for each value.
    QHash<QString, int> fields;
    for (int i = 0; i < q->fieldCount(); ++i)
        fields.insert(q->field(i).FieldName.toUpper(), i);
    QList<int> rows;
    for (int r = 0; r < q->recordCount(); ++r) {
        const auto value = [&](const QString &field) {
            const int index = fields.value(field.toUpper(), -1);
            return index < 0 ? QVariant() : q->valueAt(r, index);
        };
        if (!filtered || GridFilterMatches(gridFilter, value))
            rows << r;
    }
    // The keys keep the order of the sorted columns, so the first one decides and later ones only
    // break ties. A sorted column without a field in the result is passed over.
    QList<QPair<int, bool>> keys;
    for (const GridColumn *c : sorted) {
        const int index = fields.value(c->fieldName.toUpper(), -1);
        if (index >= 0)
            keys << qMakePair(index, c->sortOrder == GridSortOrder::Descending);
    }
    // Being stable, the sort leaves rows with equal keys in the query's order. Values 5, 3, 5 in
    // rows 0, 1, 2 give {1, 0, 2} ascending and {0, 2, 1} descending.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        for (const auto &[index, descending] : keys) {
            const int order = CompareGridValues(q->valueAt(a, index), q->valueAt(b, index));
            if (order != 0)
                return descending ? order > 0 : order < 0;
        }
        return false;
    });
    m_held = std::move(rows);
    // The flag is kept apart from the list because an empty list is a valid result: no row
    // matched, and the report must then show none instead of all.
    m_holding = true;
}

bool ReportPreviewData::viewSaved(int slot) const
{
    // Slots run from 1 to 5 while the array starts at 0. The range is tested first, so a wrong
    // slot never reaches the array.
    return slot >= 1 && slot <= 5 && m_definition->Preview[size_t(slot - 1)].size() > 10;
}

void ReportPreviewData::saveView(int slot)
{
    if (slot < 1 || slot > 5)
        return;
    TCrvReportDesigner &d = *m_definition;
    // SaveGridDesign writes its result into the definition itself. The design and summary items
    // are put aside and restored, so saving a view does not replace the report's own layout.
    const QByteArray kept = d.GridDesign;
    const QList<TCrvGridSumItem> sums = d.SumItems;
    SaveGridDesign(m_view.get(), d);
    const QByteArray stream = d.GridDesign + "\r\n" + viewName(slot) + pageSettings.save();
    d.GridDesign = kept;
    d.SumItems = sums;
    const QString caption = u"Görünüm %1"_s.arg(slot);
    // The definition the preview was opened from gets the same stream, so it knows the view
    // without being loaded again. Only the preview's own definition is written by SaveReport.
    for (TCrvReportDesigner *target : { m_definition.get(), m_originating }) {
        if (!target)
            continue;
        target->Preview[size_t(slot - 1)] = stream;
        target->PreviewCaption[size_t(slot - 1)] = caption;
    }
    d.LoadViews = true;
    d.New = false;
    d.SaveReport();
}

bool ReportPreviewData::restoreView(int slot)
{
    if (!viewSaved(slot))
        return false;
    TCrvReportDesigner &d = *m_definition;
    const QByteArray stream = d.Preview[size_t(slot - 1)];
    const qsizetype at = stream.indexOf(viewName(slot));
    // With a layout of 300 bytes the marker stands at 302, after the line break. The layout is
    // then the first 302 bytes and, as the marker takes 16, the settings start at 318. Without a
    // marker the whole stream is layout and the page settings stay as they are.
    const QByteArray layout = at < 0 ? stream : stream.left(at);
    const QByteArray kept = d.GridDesign;
    // LoadGridDesign reads from the definition, so the saved layout takes the place of the
    // report's design just for this call.
    d.GridDesign = layout;
    LoadGridDesign(m_view.get(), d);
    d.GridDesign = kept;
    if (at >= 0)
        pageSettings.load(stream.mid(at + viewName(slot).size()));
    ApplyGridSummaries(*m_view, d);
    // The rows follow the sort of the restored layout.
    applyGrid();
    return true;
}

bool ReportPreviewData::prepareDesign(TCrvReportTypes kind,
    const vp::report::TextMeasurer &measurer, vp::report::PreparedReport &out, QString *error)
{
    // Both possible designs are declared outside the try block because the engine below still
    // works on the chosen one.
    TfReportToolDM dm;
    vp::report::Report custom;
    vp::report::Report *design = &custom;
    try {
        // The query has to be open before the engine reads from it; in server mode it may be
        // closed until now.
        allRows();
        if (kind == tcrvRTCustom) {
            if (!m_definition->PrepareFastReport(custom, error)) {
                if (error && error->isEmpty())
                    *error = u"Raporun özel tasarımı yok."_s;
                return false;
            }
        } else {
            dm.View = m_view.get();
            dm.CompPrinterLink1 = pageSettings;
            dm.BuildFastReportTemplate(*m_definition, kind == tcrvRTDynDotMatrix, false);
            design = &dm.frx;
            // Captions carry no line breaks of the grid's headers and are translated.
            design->visitObjects([this](vp::report::ReportObject &o) {
                // A text with a square bracket holds an expression for the report engine, and
                // translating it would break it.
                if (!o.text.isEmpty() && !o.text.contains(u'['))
                    o.text = m_module.TranslateText(
                        QString(o.text).remove(u'\r').remove(u'\n').trimmed());
            });
        }
    } catch (const std::exception &e) {
        if (error)
            *error = vp::sql::errorMessage(e);
        return false;
    }
    vp::report::ReportEngine engine(*design, measurer);
    std::unique_ptr<HeldRowsDataSource> held;
    if (m_holding)
        held = std::make_unique<HeldRowsDataSource>(*m_definition->FRDataSet(), m_held);
    // The design finds its data under this one name, whichever source serves it. The cast gives
    // both branches the same pointer type, which the conditional operator needs.
    engine.bindDataSource(u"MasterDataSet"_s,
        held ? static_cast<vp::report::DataSource *>(held.get()) : m_definition->FRDataSet());
    engine.setValueProvider(&TfReportToolDM::frxGetValue);
    if (!engine.prepare(out)) {
        if (error)
            *error = engine.notices().join(u'\n');
        return false;
    }
    return true;
}

vp::GridTable ReportPreviewData::gridTable()
{
    vp::GridTable table;
    TDDSet *rows = allRows();
    QList<int> fields;
    for (GridColumn *c : m_view->visibleColumns()) {
        int index = -1;
        for (int i = 0; i < rows->fieldCount(); ++i) {
            if (rows->field(i).FieldName.compare(c->fieldName, Qt::CaseInsensitive) == 0)
                index = i;
        }
        // Skipped before the caption is added, so captions, field names and row values keep the
        // same positions.
        if (index < 0)
            continue;
        table.captions << m_module.TranslateText(c->caption);
        table.fieldNames << c->fieldName;
        fields << index;
    }
    QList<int> order = m_held;
    // Without a held list the order is simply 0, 1, 2 and so on up to the record count, so the
    // loop below serves both cases.
    if (!m_holding) {
        order.clear();
        for (int r = 0; r < rows->recordCount(); ++r)
            order << r;
    }
    for (int r : order) {
        QVariantList values;
        QStringList texts;
        for (int f : fields) {
            const QVariant v = rows->valueAt(r, f);
            values << v;
            texts << v.toString();
        }
        table.values << values;
        table.texts << texts;
    }
    return table;
}

} // namespace vp::reporttool
