/*
 * Edits a report definition on one frame: its SQL, title and key fields, the columns of its grid,
 * and its printed design. ShowDesign binds a definition owned by the caller, and RunDesignQuery
 * opens its SQL and rebuilds the columns that the grid model shows. Edits in the property table go
 * through setPropertyValue to the columns or to the definition's summary items, and the layout is
 * gathered into the definition again on save. The flags m_loading, m_filling and m_clearing keep
 * signals raised by the code's own updates from being taken as user edits. Model, view and data
 * source depend on each other in that order, so they are released in that order too.
 */
#include "reports/tool/gui/tfrmdesign.h"

#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "platform/report/engine.h"
#include "platform/report/gui/widgetfrontend.h"
#include "platform/report/prepared.h"
#include "platform/report/queryguard.h"
#include "platform/sql/sqlconnection.h"
#include "reports/fastreport/tddsetdatasource.h"
#include "reports/tool/gui/gridviewmodel.h"
#include "reports/tool/gui/pagesetupdialog.h"
#include "reports/tool/gui/tfreportingtablewizard.h"
#include "reports/tool/reportingtool.h"
#include "reports/tool/reporttree.h"
#include "reports/tool/servermodesource.h"
#include "reports/tool/treporttooldm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using vp::reporttool::GridColumn;

namespace vp::reporttool {

namespace {

    // Pairs the type name shown in the property table with the editor class name stored in a
    // column. fillProperties compares these same names to decide which rows to show, so a name
    // changed here must be changed there as well.
    const QList<QPair<QString, QString>> &editorTypes()
    {
        static const QList<QPair<QString, QString>> types {
            { u"Sayı"_s, u"TcxCurrencyEditProperties"_s },
            { u"Tarih"_s, u"TcxDateEditProperties"_s },
            { u"Açılan Liste"_s, u"TcxLookupComboBoxProperties"_s },
            { u"İşaret Kutusu"_s, u"TcxCheckBoxProperties"_s },
            { u"Metin"_s, u"TcxTextEditProperties"_s },
        };
        return types;
    }

} // namespace

// Gives an empty string for a name that is not in the table, so applyEdit then leaves the column
// without an editor class.
QString editorClassOfType(const QString &type)
{
    for (const auto &t : editorTypes()) {
        if (t.first == type)
            return t.second;
    }
    return {};
}

// The reverse lookup. An empty result makes fillProperties show an empty type and leave out the
// rows that depend on it, such as alignment and format.
QString typeOfEditorClass(const QString &className)
{
    for (const auto &t : editorTypes()) {
        if (t.second == className)
            return t.first;
    }
    return {};
}

} // namespace vp::reporttool

namespace {

// The position in this list is the number stored as a summary kind: 0 is none, 1 is the sum, 5 the
// average. Reordering the list would change the meaning of summaries that are already stored.
const QStringList SummaryKinds { u"Yok"_s, u"Toplam"_s, u"En Az"_s, u"En Çok"_s, u"Adet"_s,
    u"Ortalama"_s };
// The position here is the alignment number kept in a column's editor properties, so this order is
// fixed too.
const QStringList Alignments { u"SolaDayalı"_s, u"SağaDayalı"_s, u"Ortalı"_s };
// Marks clipboard text as a copied report. mnuKopyala writes it before the report's id, and both
// updateActions and mnuYapistirClick test for it.
const QString CopyPrefix = u"~copyReport:"_s;

} // namespace

TfrmDesign::TfrmDesign(TFSDM &module, QWidget *parent)
    : QFrame(parent)
    , m_module(module)
{
    setObjectName(u"frmDesign"_s);
    auto *layout = new QVBoxLayout(this);
    txtReportTitle = new QLineEdit(this);
    txtReportTitle->setObjectName(u"txtReportTitle"_s);
    txtReportTitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(txtReportTitle);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"Anahtar Alan"_s, this));
    cbKeyFields = new QComboBox(this);
    cbKeyFields->setObjectName(u"cbKeyFields"_s);
    cbKeyFields->setEditable(true);
    top->addWidget(cbKeyFields, 1);
    top->addWidget(new QLabel(u"Rapor Id"_s, this));
    txtReportId = new QLineEdit(this);
    txtReportId->setObjectName(u"txtReportId"_s);
    txtReportId->setReadOnly(true);
    top->addWidget(txtReportId, 1);
    btnReportId = new QToolButton(this);
    btnReportId->setText(u"..."_s);
    top->addWidget(btnReportId);
    layout->addLayout(top);

    auto *split = new QSplitter(Qt::Vertical, this);
    FMemo = new QPlainTextEdit(split);
    FMemo->setObjectName(u"FMemo"_s);
    FMemo->setFont(QFont(u"Monospace"_s));
    auto *lower = new QSplitter(Qt::Horizontal, split);
    cxGrid1 = new QTableView(lower);
    cxGrid1->setObjectName(u"cxGrid1"_s);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    cxGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxGrid1->horizontalHeader()->setSectionsMovable(true);
    cxGrid1->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new vp::reporttool::GridViewModel(this);
    cxGrid1->setModel(m_model);
    cxVerticalGrid1 = new QTableWidget(0, 2, lower);
    cxVerticalGrid1->setObjectName(u"cxVerticalGrid1"_s);
    cxVerticalGrid1->horizontalHeader()->hide();
    cxVerticalGrid1->verticalHeader()->hide();
    cxVerticalGrid1->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(split, 1);

    popFooter = new QMenu(this);
    popFooter->setObjectName(u"popFooter"_s);
    // Starts at 1 because kind 0, none, gets its own entry below the separator.
    for (int i = 1; i <= 5; ++i) {
        QAction *a = popFooter->addAction(SummaryKinds[i]);
        a->setCheckable(true);
        // The kind is captured by value, since the loop variable is gone by the time the entry is
        // clicked.
        connect(a, &QAction::triggered, this, [this, i] { guarded([&] { mnuToplamClick(i); }); });
    }
    popFooter->addSeparator();
    QAction *none = popFooter->addAction(SummaryKinds[0]);
    none->setCheckable(true);
    connect(none, &QAction::triggered, this, [this] { guarded([&] { mnuToplamClick(0); }); });

    // Creates an action, stores it in the given member and adds it to the frame. The member is
    // taken by reference because it has no value yet, while the work is copied into the connection
    // and run through guarded.
    const auto action = [this](QAction *&slot, const QString &name, const QString &caption,
                            std::function<void()> run) {
        slot = new QAction(caption, this);
        slot->setObjectName(name);
        addAction(slot);
        connect(slot, &QAction::triggered, this, [this, run] { guarded(run); });
    };
    action(AExecuteQuery, u"AExecuteQuery"_s, u"Çalıştır"_s, [this] { RunDesignQuery(); });
    action(ASqlWizard, u"ASqlWizard"_s, u"Sql Sihirbazı"_s, [this] { ASqlWizardExecute(); });
    action(ASaveReport, u"ASaveReport"_s, u"Kaydet"_s, [this] { ASaveReportExecute(); });
    action(ASaveToServer, u"ASaveToServer"_s, u"Sunucuya Gönder"_s, [this] {
        if (m_definition)
            m_definition->SendReportToServer();
    });
    action(AUpdateFromServer, u"AUpdateFromServer"_s, u"Sunucudan Güncelle"_s,
        [this] { AUpdateFromServerExecute(); });
    action(ACloneReport, u"ACloneReport"_s, u"Çoğalt"_s, [this] { ACloneReportExecute(); });
    action(AOpenRpr, u"AOpenRpr"_s, u"Rpr Dosyası Aç..."_s, [this] { AOpenRprExecute(); });
    action(AShowReport, u"AShowReport"_s, u"Raporu Göster"_s, [this] {
        if (m_definition && runReport)
            runReport(*m_definition);
    });
    // The definition counts as modified only when the page dialog reports a change. The settings
    // stay in pageSettings until ASaveReportExecute writes them into the definition.
    action(APageSetup, u"APageSetup"_s, u"Sayfa Ayarları"_s, [this] {
        if (m_definition && editPageSettings(pageSettings, this))
            m_definition->Modified = true;
    });
    action(ACreateFRDesing, u"ACreateFRDesing"_s,
        u"Varsayılan FastReport Tasarımını Lazer Formatta Oluştur"_s,
        [this] { CreateDesign(false); });
    action(ACreateFRDesingDM, u"ACreateFRDesingDM"_s,
        u"Varsayılan FastReport Tasarımını Nokta Vuruşlu Formatta Oluştur"_s,
        [this] { CreateDesign(true); });
    action(ADesignFR, u"ADesignFR"_s, u"FastReport Tasarımını Aç..."_s,
        [this] { ADesignFRExecute(); });
    action(AClearFRDesign, u"AClearFRDesign"_s, u"FastReport Tasarımını Temizle"_s,
        [this] { AClearFRDesignExecute(); });
    action(
        AShowAsFR, u"AShowAsFR"_s, u"FastReport Olarak Göster"_s, [this] { AShowAsFRExecute(); });
    action(AResetColumns, u"AResetColumns"_s, u"Sütunları Sıfırla"_s,
        [this] { AResetColumnsExecute(); });
    action(AHideAllColumns, u"AHideAllColumns"_s, u"Tüm Sütunları Gizle"_s, [this] {
        if (!m_view)
            return;
        for (int i = 0; i < m_view->columnCount(); ++i)
            m_view->column(i).visible = false;
        refreshGrid();
    });
    action(AShowAllColumns, u"AShowAllColumns"_s, u"Tüm Sütunları Göster"_s, [this] {
        if (!m_view)
            return;
        for (int i = 0; i < m_view->columnCount(); ++i)
            m_view->column(i).visible = true;
        refreshGrid();
    });
    action(ABestFitAllColumns, u"ABestFitAllColumns"_s, u"En Uygun Genişlik"_s, [this] {
        // The measured widths are copied into the columns because refreshGrid sets the grid's
        // widths from there; otherwise the next refresh would bring the old ones back.
        cxGrid1->resizeColumnsToContents();
        for (int s = 0; s < m_model->columnCount(); ++s)
            m_model->column(s)->width = cxGrid1->columnWidth(s);
        if (m_definition)
            m_definition->Modified = true;
    });
    action(AFocusPreColumn, u"AFocusPreColumn"_s, u"Önceki Sütun"_s, [this] {
        // The focused column's section is looked up in the model, so the step goes to the
        // neighbour on screen. The first column has section 0 and stays where it is.
        const int s = m_model->sectionOf(focusedColumn());
        if (s > 0)
            focusColumn(m_model->column(s - 1));
    });
    action(AFocusNextColumn, u"AFocusNextColumn"_s, u"Sonraki Sütun"_s, [this] {
        const int s = m_model->sectionOf(focusedColumn());
        if (s >= 0 && s + 1 < m_model->columnCount())
            focusColumn(m_model->column(s + 1));
    });
    action(AMoveColumnLeft, u"AMoveColumnLeft"_s, u"Sola Taşı"_s, [this] {
        // A focused column implies that the model has a view, so m_view is not tested separately.
        // The focus is set again after the move because refreshGrid renews the model's sections.
        if (GridColumn *c = focusedColumn(); c && m_view->indexOf(*c) > 0) {
            m_view->moveColumn(*c, m_view->indexOf(*c) - 1);
            refreshGrid();
            focusColumn(c);
        }
    });
    action(AMoveColumnRight, u"AMoveColumnRight"_s, u"Sağa Taşı"_s, [this] {
        if (GridColumn *c = focusedColumn()) {
            m_view->moveColumn(*c, m_view->indexOf(*c) + 1);
            refreshGrid();
            focusColumn(c);
        }
    });
    action(mnuKopyala, u"mnuKopyala"_s, u"Tüm Ayarlamaları Kopyala"_s, [this] {
        // Just the report's id goes to the clipboard. The layout itself is loaded when the paste
        // happens.
        if (m_definition)
            QApplication::clipboard()->setText(CopyPrefix + GuidText(m_definition->ReportId));
    });
    action(mnuYapistir, u"mnuYapistir"_s, u"Yapıştır"_s, [this] { mnuYapistirClick(); });

    // Typing writes the SQL into the definition at once but does not run it. While ShowDesign puts
    // in the text, m_loading prevents it from being written back as an edit.
    connect(FMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (m_definition && !m_loading)
            m_definition->SetReportSqlText(FMemo->toPlainText());
        updateActions();
    });
    connect(txtReportTitle, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_definition && !m_loading)
            m_definition->setReportCaption(text);
        updateActions();
    });
    // RunDesignQuery clears and refills this box, which raises the same signal with an empty or
    // different text. Without the m_filling test that would overwrite the definition's key fields.
    connect(cbKeyFields, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        if (m_definition && !m_loading && !m_filling)
            m_definition->setKeyFields(text);
        updateActions();
    });
    connect(
        btnReportId, &QToolButton::clicked, this, [this] { txtReportIdPropertiesButtonClick(); });
    // This connection must come after setModel, because the selection model that sends the signal
    // is created there.
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_loading && !m_clearing)
            fillProperties();
    });
    // Keeps a width dragged by the user in the column and marks the definition as modified. Widths
    // set by refreshGrid arrive here too and are skipped through m_filling.
    connect(cxGrid1->horizontalHeader(), &QHeaderView::sectionResized, this,
        [this](int section, int, int size) {
            if (GridColumn *c = m_model->column(section); c && !m_filling) {
                c->width = size;
                if (m_definition)
                    m_definition->Modified = true;
            }
        });
    connect(cxGrid1->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
        [this](const QPoint &at) {
            const int section = cxGrid1->horizontalHeader()->logicalIndexAt(at);
            if (GridColumn *c = m_model->column(section)) {
                // The clicked column is focused first because mnuToplamClick works on the focused
                // column and the selection, not on the place of the click.
                focusColumn(c);
                const QList<QAction *> items = popFooter->actions();
                // The entries are checkable and toggle themselves when clicked, so marks left from
                // an earlier use are removed before the menu is shown.
                for (int i = 0; i < items.size(); ++i)
                    items[i]->setChecked(false);
                popFooter->popup(cxGrid1->horizontalHeader()->mapToGlobal(at));
            }
        });
    connect(cxVerticalGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_filling || item->column() != 1)
            return;
        // Both texts are copied before the call, since setPropertyValue refills the table and
        // thereby deletes the item that sent the signal.
        const QString row = cxVerticalGrid1->item(item->row(), 0)->text();
        const QString value = item->text();
        guarded([&] { setPropertyValue(row, value); });
    });
    updateActions();
}

// Detaches the model before the members are destroyed. The model is a child of the frame and
// outlives m_view and m_q, so it would otherwise be left pointing at freed objects.
TfrmDesign::~TfrmDesign() { ClearDesign(); }

// Common path for user actions: runs the work with the module's user interface, then updates which
// actions are enabled, because the work may have changed the Modified flag, the printed design or
// the definition itself.
template <typename Body> void TfrmDesign::guarded(Body &&body)
{
    vp::runUserAction(m_module.ui(), std::forward<Body>(body));
    updateActions();
}

void TfrmDesign::updateActions()
{
    const bool has = m_definition != nullptr;
    // A stored design with a size below 10 counts as none. The two create actions and the open and
    // clear actions are therefore never enabled together: an existing design has to be cleared
    // before a default one can be created.
    const bool designed = has && m_definition->FastReportDesign.size() >= 10;
    ASaveReport->setEnabled(has && m_definition->Modified);
    ACreateFRDesing->setEnabled(has && !designed);
    ACreateFRDesingDM->setEnabled(has && !designed);
    ADesignFR->setEnabled(designed);
    AClearFRDesign->setEnabled(designed);
    // Depends on the clipboard, whose changes are not watched here, so the state is as of the last
    // update. mnuYapistirClick tests the text again for that reason.
    mnuYapistir->setEnabled(has && QApplication::clipboard()->text().startsWith(CopyPrefix));
}

// Falls back to the grid when no definition is shown.
TCrvReportTypes TfrmDesign::DefaultReportType() const
{
    return m_definition ? m_definition->DefaultReportType() : tcrvRTGrid;
}

void TfrmDesign::setDefaultReportType(TCrvReportTypes type)
{
    if (!m_definition)
        return;
    m_definition->setDefaultReportType(type);
    m_definition->Modified = true;
    updateActions();
}

// Needs a definition, whose data connection the new source uses. The view is built on the raw
// pointer to m_q, so m_q has to stay alive as long as the view does.
void TfrmDesign::setupView()
{
    m_q = std::make_unique<vp::reporttool::ServerModeDataSource>(m_module);
    m_q->setConnection(m_definition->Cnn);
    m_view = vp::reporttool::CreateServerModeViewFor(m_q.get());
}

// Binds the definition and loads its texts, layout and page settings before running its query.
// Null releases the previous view and source and leaves the frame without a definition. The
// pointer is kept but not owned.
void TfrmDesign::ShowDesign(TCrvReportDesigner *definition)
{
    m_loading = true;
    // Runs on every way out, including the early return and an exception from the query. The flag
    // is cleared first because fillProperties returns at once while m_loading is set.
    struct Done
    {
        TfrmDesign *f;
        ~Done()
        {
            f->m_loading = false;
            f->fillProperties();
            f->updateActions();
        }
    } done { this };
    m_selection.clear();
    m_model->setView(nullptr, nullptr, nullptr);
    m_view.reset();
    m_q.reset();
    m_definition = definition;
    if (!m_definition)
        return;
    FMemo->setPlainText(m_definition->ReportSqlText());
    txtReportTitle->setText(m_definition->ReportCaption());
    txtReportId->setText(GuidText(m_definition->ReportId));
    m_filling = true;
    cbKeyFields->clear();
    cbKeyFields->setEditText(m_definition->KeyFields());
    m_filling = false;
    setupView();
    // The layout has to be in the view before the query runs. RunDesignQuery saves the view's
    // layout into the definition before it rebuilds the columns, so an empty view would replace
    // the stored layout.
    vp::reporttool::LoadGridDesign(m_view.get(), *m_definition);
    vp::reporttool::LoadPageDesign(pageSettings, *m_definition);
    // Showing a report is not an edit, so the flag is put back to its value from before the query
    // run.
    const bool modified = m_definition->Modified;
    RunDesignQuery();
    m_definition->Modified = modified;
}

// Releases everything tied to the current definition but does not delete the definition, which
// AUpdateFromServerExecute goes on using after this call. The m_clearing flag stops the property
// table from being filled while the model is being emptied.
void TfrmDesign::ClearDesign()
{
    m_clearing = true;
    m_model->setView(nullptr, nullptr, nullptr);
    m_view.reset();
    m_q.reset();
    m_definition = nullptr;
    m_selection.clear();
    if (cxVerticalGrid1)
        cxVerticalGrid1->setRowCount(0);
    m_clearing = false;
}

// Rereads the columns from the view and applies their stored widths. Under m_filling the resize
// signals do not mark the definition as modified.
void TfrmDesign::refreshGrid()
{
    m_filling = true;
    m_model->refresh();
    for (int s = 0; s < m_model->columnCount(); ++s)
        cxGrid1->setColumnWidth(s, m_model->column(s)->width);
    m_filling = false;
}

// Runs the SQL in the editor and rebuilds the grid's columns from its fields while keeping the
// layout made so far. It is used for the first display, for the run action and after a column
// reset.
void TfrmDesign::RunDesignQuery()
{
    if (!m_definition)
        return;
    if (!m_view)
        setupView();
    // Comes before the open result is closed, so an error thrown here leaves the current grid as
    // it is.
    vp::reporttool::CheckStandardReportSql(*m_definition);
    // Date macros are replaced only in the text that is run. The definition keeps the text as
    // typed, macros included.
    const QString sql = ReplaceDateMacro(FMemo->toPlainText());
    if (sql.trimmed().isEmpty()) {
        // Empty SQL leaves no columns. The model is detached before they are removed, so it does
        // not hold pointers to deleted columns.
        m_model->setView(nullptr, nullptr, nullptr);
        while (m_view->columnCount() > 0)
            m_view->removeColumn(0);
        return;
    }
    m_q->close();
    m_model->setView(nullptr, nullptr, nullptr);
    vp::sql::SqlConnection &c = *m_definition->Cnn;
    const QStringList fields = vp::reporttool::GetQueryFieldList(sql, c);
    m_filling = true;
    cbKeyFields->clear();
    cbKeyFields->addItems(fields);
    const QString keys = m_definition->KeyFields();
    // Stored keys are used only if each one is among the query's fields, ignoring case; both
    // semicolons and commas separate them. With the keys "ID;No" and the fields "id" and "Name",
    // "ID" is found but "No" is not, so the box is emptied and "id", the first field, becomes the
    // source's key. The definition's own key fields stay unchanged, because m_filling blocks the
    // handler.
    bool known = !keys.isEmpty();
    for (const QString &k : QString(keys).replace(u';', u',').split(u',', Qt::SkipEmptyParts))
        known = known && fields.contains(k.trimmed(), Qt::CaseInsensitive);
    cbKeyFields->setEditText(known ? keys : QString());
    m_filling = false;
    m_q->setKeyFieldNames(known ? keys : fields.value(0));
    // The layout is saved before the columns are matched to the new fields and loaded again
    // afterwards, so settings such as widths and captions carry over to the rebuilt columns.
    vp::reporttool::SaveGridDesign(m_view.get(), *m_definition);
    m_q->setSql(sql);
    m_q->open();
    vp::reporttool::PrettifyFieldLabels(*m_q);
    vp::reporttool::RefreshGridColumns(*m_view);
    vp::reporttool::LoadGridDesign(m_view.get(), *m_definition);
    vp::reporttool::PrettifyColumnCaptions(*m_view);
    vp::reporttool::OpenLookupColumns(*m_view, *m_definition);
    // The model gets the view back only once the source is open and the columns are complete.
    m_model->setView(m_view.get(), m_q.get(), nullptr);
    refreshGrid();
}

GridColumn *TfrmDesign::focusedColumn() const
{
    const QModelIndex current = cxGrid1->currentIndex();
    return current.isValid() ? m_model->column(current.column()) : nullptr;
}

// Moves the current cell to the column in the same row, or in row 0 when none is current. A column
// without a section in the model is ignored.
void TfrmDesign::focusColumn(const GridColumn *column)
{
    const int s = m_model->sectionOf(column);
    if (s < 0)
        return;
    const int row = qMax(0, cxGrid1->currentIndex().row());
    if (m_model->rowCount() > 0) {
        cxGrid1->setCurrentIndex(m_model->index(row, s));
    } else {
        fillProperties();
    }
    // A selection of several columns survives if this column belongs to it; otherwise it shrinks
    // to this column. The next property edit goes to whatever remains selected.
    if (!m_selection.contains(const_cast<GridColumn *>(column)))
        m_selection = { const_cast<GridColumn *>(column) };
    // Needed although a change of cell already fills the table: setting the cell that is already
    // current sends no signal, and after an edit the values still have to be shown again.
    fillProperties();
}

// An explicit selection takes precedence; without one the focused column stands alone. The list is
// empty when there is neither.
QList<GridColumn *> TfrmDesign::selectedColumns() const
{
    if (!m_selection.isEmpty())
        return m_selection;
    if (GridColumn *c = focusedColumn())
        return { c };
    return {};
}

void TfrmDesign::selectColumns(const QList<GridColumn *> &columns)
{
    // Set before the focus moves so that focusColumn finds its column in the selection and does
    // not reduce it. The second assignment makes the full list stand whatever handlers did during
    // the focus change.
    m_selection = columns;
    if (!columns.isEmpty())
        focusColumn(columns.first());
    m_selection = columns;
}

// Appends a row whose name cannot be edited. Callers set m_filling first, because inserting items
// raises the same signal as typing a value.
void TfrmDesign::addRow(const QString &name, const QString &value, bool readOnly)
{
    const int r = cxVerticalGrid1->rowCount();
    cxVerticalGrid1->insertRow(r);
    auto *key = new QTableWidgetItem(name);
    key->setFlags(Qt::ItemIsEnabled);
    cxVerticalGrid1->setItem(r, 0, key);
    auto *v = new QTableWidgetItem(value);
    if (readOnly)
        v->setFlags(Qt::ItemIsEnabled);
    cxVerticalGrid1->setItem(r, 1, v);
}

// Shows the focused column's properties, or an empty table when there is no column or definition.
// Clearing m_summaryRows tells setPropertyValue to read the row names as column properties and not
// as summary settings.
void TfrmDesign::fillProperties()
{
    if (m_loading || m_clearing)
        return;
    m_filling = true;
    m_summaryRows = false;
    cxVerticalGrid1->setRowCount(0);
    GridColumn *c = focusedColumn();
    if (c && m_definition) {
        addRow(u"Alan Adı"_s, c->fieldName, true);
        addRow(u"Başlık"_s, c->caption);
        addRow(u"VarsayılanDeğer1"_s, m_definition->DefaultValues1.value(c->fieldName));
        addRow(u"VarsayılanDeğer2"_s, m_definition->DefaultValues2.value(c->fieldName));
        addRow(u"Görünürlük"_s, c->visible ? u"Evet"_s : u"Hayır"_s);
        addRow(u"FiltredeOtomatikGörünür"_s, c->tag == 1 ? u"Evet"_s : u"Hayır"_s);
        const QString type = vp::reporttool::typeOfEditorClass(c->properties.className);
        addRow(u"Tip"_s, type);
        if (!type.isEmpty()) {
            // Numbers outside 0 to 2 show as blank. That includes the -1 which applyEdit stores
            // for an alignment text it does not know.
            const int a = c->properties.alignment;
            addRow(u"Hizalama"_s, a >= 0 && a < 3 ? Alignments[a] : QString());
            if (type == u"Sayı" || type == u"Tarih")
                addRow(u"GörüntüBiçimi"_s, c->properties.displayFormat);
            if (type == u"Tarih")
                addRow(u"Tür"_s, c->properties.kind == 1 ? u"ckTarihSaat"_s : u"ckTarih"_s);
            if (type == u"Açılan Liste") {
                // The query of a lookup column is kept in its header hint, so this row reads and
                // writes that field.
                addRow(u"Sorgu"_s, c->headerHint);
                addRow(u"AnahtarAlan"_s, c->properties.keyFieldNames);
                addRow(u"ListelenecekAlan"_s, c->properties.listFieldNames);
            }
        }
    }
    m_filling = false;
    // The listener is called after the table is complete and m_filling is off again.
    if (c && OnFocusedColumnChanged && !m_loading)
        OnFocusedColumnChanged(c);
}

// Replaces the property rows with the column's three summaries: footer, group footer and group.
// setPropertyValue recognises the editable rows by how their names begin and end, so these names
// must keep their "Dip", "GrupDip" and "Grup" beginnings and their "Hesaplama" ending.
void TfrmDesign::fillSummaryRows(GridColumn &c)
{
    m_filling = true;
    m_summaryRows = true;
    cxVerticalGrid1->setRowCount(0);
    const auto &s = c.summary;
    addRow(c.name + u" Dip Toplam"_s, QString(), true);
    addRow(u"DipHesaplama"_s, SummaryKinds.value(s.footerKind));
    addRow(u"DipFormat"_s, s.footerFormat);
    addRow(c.name + u" Grup Dip Toplam"_s, QString(), true);
    addRow(u"GrupDipHesaplama"_s, SummaryKinds.value(s.groupFooterKind));
    addRow(u"GrupDipFormat"_s, s.groupFooterFormat);
    addRow(c.name + u" Grup Toplam"_s, QString(), true);
    addRow(u"GrupHesaplama"_s, SummaryKinds.value(s.groupKind));
    addRow(u"GrupFormat"_s, s.groupFormat);
    m_filling = false;
}

QStringList TfrmDesign::propertyRows() const
{
    QStringList rows;
    for (int r = 0; r < cxVerticalGrid1->rowCount(); ++r)
        rows << cxVerticalGrid1->item(r, 0)->text();
    return rows;
}

// Returns the first row with this name. An absent row and an empty value give the same empty text.
QString TfrmDesign::propertyValue(const QString &row) const
{
    for (int r = 0; r < cxVerticalGrid1->rowCount(); ++r) {
        if (cxVerticalGrid1->item(r, 0)->text() == row)
            return cxVerticalGrid1->item(r, 1)->text();
    }
    return {};
}

// Carries one summary of a column over to the definition's list, where it is identified by column
// name and position: 0 footer, 1 group footer, 2 group. Kind 0 removes the entry, another kind
// updates it or adds it if missing. Setting a footer from 1 to 0 thus deletes its entry, and
// setting 0 again changes nothing.
void TfrmDesign::syncSumItem(const GridColumn &column, int position)
{
    const int kind = position == 0 ? column.summary.footerKind
        : position == 1            ? column.summary.groupFooterKind
                                   : column.summary.groupKind;
    const QString format = position == 0 ? column.summary.footerFormat
        : position == 1                  ? column.summary.groupFooterFormat
                                         : column.summary.groupFormat;
    auto &items = m_definition->SumItems;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].ColumnName == column.name && items[i].Position == position) {
            // Removing inside the loop does not disturb it, because the method returns right after
            // the first match.
            if (kind == 0)
                items.removeAt(i);
            else {
                items[i].Kind = kind;
                items[i].Format = format;
            }
            return;
        }
    }
    if (kind != 0)
        items << NewGridSumItem(column.name, format, kind, position);
}

void TfrmDesign::setSummary(GridColumn &column, int position, int kind, const QString &format)
{
    auto &s = column.summary;
    (position == 0 ? s.footerKind : position == 1 ? s.groupFooterKind : s.groupKind) = kind;
    // A null format means that the stored one is kept, which is how the callers change just the
    // kind.
    if (!format.isNull())
        (position == 0          ? s.footerFormat
                : position == 1 ? s.groupFooterFormat
                                : s.groupFormat)
            = format;
    syncSumItem(column, position);
    m_definition->Modified = true;
}

// Applies the kind to the selected columns and then shows the focused column's summaries. For a
// group footer the focused column is included even if it lies outside the selection.
void TfrmDesign::mnuToplamClick(int kind, bool groupFooter)
{
    GridColumn *focused = focusedColumn();
    if (!m_definition || !focused)
        return;
    QList<GridColumn *> columns = selectedColumns();
    if (groupFooter && !columns.contains(focused))
        columns << focused;
    for (GridColumn *c : columns)
        setSummary(*c, groupFooter ? 1 : 0, kind, QString());
    fillSummaryRows(*focused);
}

// Writes one property into one column, or into the definition for the default values, which are
// stored by field name. It does not redraw anything, as setPropertyValue does that once after all
// columns are done. For the yes and no rows, any text other than "Evet" means no.
void TfrmDesign::applyEdit(GridColumn &c, const QString &row, const QString &value)
{
    auto &p = c.properties;
    if (row == u"Başlık")
        c.caption = value;
    else if (row == u"VarsayılanDeğer1")
        m_definition->DefaultValues1.insert(c.fieldName, value);
    else if (row == u"VarsayılanDeğer2")
        m_definition->DefaultValues2.insert(c.fieldName, value);
    else if (row == u"Görünürlük")
        c.visible = value == u"Evet";
    else if (row == u"FiltredeOtomatikGörünür")
        c.tag = value == u"Evet" ? 1 : 0;
    else if (row == u"Tip") {
        const QString cls = vp::reporttool::editorClassOfType(value);
        // A new type starts from fresh editor properties, as the settings of the old type need not
        // fit. Changing "Sayı" to "Tarih" drops the alignment and format, while entering "Sayı"
        // again keeps them.
        if (cls != p.className) {
            p = vp::reporttool::GridEditorProperties();
            p.className = cls;
        }
    } else if (row == u"Hizalama")
        p.alignment = int(Alignments.indexOf(value));
    else if (row == u"GörüntüBiçimi") {
        p.displayFormat = value;
        // The data source receives the format as well, under the field's name, in addition to the
        // copy kept in the column.
        m_q->setDisplayFormat(c.fieldName, value);
    } else if (row == u"Tür")
        p.kind = value == u"ckTarihSaat" ? 1 : 0;
    else if (row == u"Sorgu")
        c.headerHint = value;
    else if (row == u"AnahtarAlan")
        p.keyFieldNames = value;
    else if (row == u"ListelenecekAlan")
        p.listFieldNames = value;
}

// Takes over a value typed in the property table. The same table shows either column properties or
// summaries, so m_summaryRows decides how the row name is read.
void TfrmDesign::setPropertyValue(const QString &row, const QString &value)
{
    GridColumn *focused = focusedColumn();
    if (!m_definition || !focused)
        return;
    m_definition->Modified = true;
    if (m_summaryRows) {
        // "DipFormat" gives 0, "GrupDipFormat" 1 and "GrupFormat" 2. The longer "GrupDip" has to
        // be tested before falling back to 2, since both names begin with "Grup".
        const int position = row.startsWith(u"Dip") ? 0 : row.startsWith(u"GrupDip") ? 1 : 2;
        auto &s = focused->summary;
        const int kindNow = position == 0 ? s.footerKind
            : position == 1               ? s.groupFooterKind
                                          : s.groupKind;
        // A kind that is not in the list yields -1 and is raised to 0, so an unknown text removes
        // the summary. Editing a format passes the present kind on unchanged.
        if (row.endsWith(u"Hesaplama"))
            setSummary(*focused, position, qMax(0, int(SummaryKinds.indexOf(value))), QString());
        else
            setSummary(*focused, position, kindNow, value);
        fillSummaryRows(*focused);
        return;
    }
    // A group change applies to the focused column only; the rest to every selected one.
    const QList<GridColumn *> columns = selectedColumns();
    for (GridColumn *c : columns)
        applyEdit(*c, row, value);
    // Just these properties change how the grid looks, so other edits do not cause a refresh.
    const bool layout
        = row == u"Başlık" || row == u"Görünürlük" || row == u"GörüntüBiçimi" || row == u"Hizalama";
    if (layout)
        refreshGrid();
    if (row == u"Sorgu" || row == u"AnahtarAlan" || row == u"ListelenecekAlan")
        vp::reporttool::OpenLookupColumn(*focused, *m_definition);
    // A hidden column may have no section to focus any more, so the table is filled for whichever
    // column is current now.
    if (row == u"Görünürlük" && !focused->visible) {
        fillProperties();
        return;
    }
    focusColumn(focused);
}

void TfrmDesign::ASaveReportExecute()
{
    if (!m_definition)
        return;
    // The layout and page settings live in the view and in pageSettings while editing, so both are
    // written into the definition before it is saved.
    vp::reporttool::SaveGridDesign(m_view.get(), *m_definition);
    m_definition->PreviewDesign = pageSettings.save();
    m_definition->SaveReport();
    if (OnReportSaved)
        OnReportSaved(m_definition);
}

void TfrmDesign::ACloneReportExecute()
{
    if (!m_definition)
        return;
    QString title = u"Kopyası - "_s + m_definition->ReportCaption();
    if (!m_module.ui().askText(
            u"Rapor Çoğalt"_s, u"Yeni oluşacak rapor için başlık yazınız"_s, title))
        return;
    // The design right is checked after the title is entered and before a row is written. The copy
    // is made from the report's id on the list connection, not from this object.
    m_definition->CheckRight(GuidText(m_definition->ReportId), ReportRight::Design);
    vp::reporttool::CloneReportRow(
        *m_definition->CnnList, DatabaseName, GuidText(m_definition->ReportId), title);
    m_module.ShowMessageForm(u"Kopya rapor oluşturuldu!"_s);
}

void TfrmDesign::AUpdateFromServerExecute()
{
    if (!m_definition)
        return;
    if (!m_definition->ExistsOnServer())
        throw vp::sql::SqlError(u"Sunucuda kopyası bulunamadı!"_s);
    // The pointer is kept in a local variable because ClearDesign sets m_definition to null.
    // Clearing comes first so that no view or source is in use while the definition's connections
    // are exchanged.
    TCrvReportDesigner *d = m_definition;
    ClearDesign();
    auto central = vp::reporttool::CentralConnection(m_module, u"ReportToolUpdate"_s);
    central->open();
    vp::sql::SqlConnection *data = d->Cnn;
    vp::sql::SqlConnection *list = d->CnnList;
    const QString database = d->DatabaseName;
    // LoadReport reads through the definition's own connections and database name, so these point
    // to the central server during the load. They are put back before ShowDesign, which runs the
    // query on the report's data connection.
    d->Cnn = central.get();
    d->CnnList = central.get();
    d->DatabaseName = u"STD_REPORTS"_s;
    const bool loaded = d->LoadReport(GuidText(d->ReportId), false);
    d->Cnn = data;
    d->CnnList = list;
    d->DatabaseName = database;
    // A central report whose SQL is not a single select is refused. Blank SQL passes, as there is
    // nothing to run.
    if (loaded && !d->ReportSqlText().trimmed().isEmpty()
        && !vp::report::isSingleSelect(d->ReportSqlText())) {
        // The central copy would run on our server: the local definition comes back instead.
        const QString refused = vp::report::refusedQueryMessage(d->ReportCaption());
        d->LoadReport(GuidText(d->ReportId), false);
        ShowDesign(d);
        throw vp::sql::SqlError(refused);
    }
    if (loaded) {
        d->New = false;
        d->Modified = true;
    }
    ShowDesign(d);
    // Set once more after the display: the loaded copy differs from the local row until it is
    // saved.
    d->Modified = loaded;
}

void TfrmDesign::AOpenRprExecute()
{
    if (!m_definition)
        return;
    const QString path = chooseRprFile
        ? chooseRprFile()
        : QFileDialog::getOpenFileName(this, u"Rpr Dosyası Aç..."_s, {}, u"*.rpr"_s);
    // An import without a result, for instance after no file was chosen, leaves the current
    // definition untouched.
    auto imported = ImportRprFile(m_module, m_definition->ModuleId, path,
        m_definition->MasterGuid().isNull() ? QString() : GuidText(m_definition->MasterGuid()));
    if (!imported)
        return;
    // The import becomes the definition on the design; its row is written by the next save.
    TCrvReportDesigner &d = *m_definition;
    // The import takes over the current connections, database and rights code before the copy, so
    // that copying these fields cannot point the definition elsewhere.
    imported->Cnn = d.Cnn;
    imported->CnnList = d.CnnList;
    imported->DatabaseName = d.DatabaseName;
    imported->RightsCode = d.RightsCode;
    CopyReportDesigner(d, *imported);
    d.GridDesign = imported->GridDesign;
    d.New = true;
    d.Modified = true;
    ShowDesign(&d);
    d.Modified = true;
}

void TfrmDesign::ASqlWizardExecute()
{
    if (!m_definition || !m_definition->Cnn)
        return;
    const QString sql = ShowTableWizard(m_module, *m_definition->Cnn, this);
    // Setting the text triggers the editor's change handler, which stores the SQL in the
    // definition. An empty result from the wizard keeps the present text, and the new query is not
    // run here.
    if (!sql.isEmpty())
        FMemo->setPlainText(sql);
}

// Builds the default printed design from the columns of the grid as they are now, together with
// the current page settings.
void TfrmDesign::CreateDesign(bool dotMatrix)
{
    if (!m_definition || !m_view)
        return;
    vp::reporttool::TfReportToolDM dm;
    dm.View = m_view.get();
    dm.CompPrinterLink1 = pageSettings;
    dm.BuildFastReportTemplate(*m_definition, dotMatrix, true);
}

void TfrmDesign::ADesignFRExecute()
{
    if (!m_definition)
        return;
    vp::report::Report report;
    QString error;
    if (!m_definition->PrepareFastReport(report, &error))
        throw vp::sql::SqlError(error);
    // Without a front end from outside, the widget version is created on first use and kept in
    // m_ownFrontEnd, so later calls find it through the same pointer.
    if (!frontEnd) {
        m_ownFrontEnd = std::make_unique<vp::report::WidgetReportFrontEnd>(this);
        frontEnd = m_ownFrontEnd.get();
    }
    vp::report::ReportFrontEnd::DesignOptions options;
    options.caption = m_definition->ReportCaption();
    vp::reporttool::TfReportToolDM dm;
    dm.SetDefinition(m_definition);
    // The callback refers to the local dm, so it may be called only while this method is running.
    options.save = [&dm](const vp::report::Report &design, bool saveAs, const QString &) {
        return dm.frxDesigner1SaveReport(design, saveAs);
    };
    frontEnd->design(report, options);
}

void TfrmDesign::AClearFRDesignExecute()
{
    if (!m_definition
        || !m_module.ui().confirm(u"Rapor tasarımını silmek istediğinizden emin misiniz ?"_s))
        return;
    // With the design gone, the update of the actions in guarded enables the two create actions
    // again.
    m_definition->FastReportDesign.clear();
    m_definition->Modified = true;
}

// Previews the report with its own design if it has one, otherwise with a default built from the
// grid. Either way design points to a local object, custom or dm.frx, that lives until the method
// ends.
void TfrmDesign::AShowAsFRExecute()
{
    if (!m_definition || !m_view)
        return;
    vp::reporttool::TfReportToolDM dm;
    vp::report::Report custom;
    vp::report::Report *design = &custom;
    QString error;
    if (m_definition->FastReportDesign.size() > 10) {
        if (!m_definition->PrepareFastReport(custom, &error))
            throw vp::sql::SqlError(error);
    } else {
        dm.View = m_view.get();
        dm.CompPrinterLink1 = pageSettings;
        dm.BuildFastReportTemplate(*m_definition, false, false);
        design = &dm.frx;
    }
    if (!frontEnd) {
        m_ownFrontEnd = std::make_unique<vp::report::WidgetReportFrontEnd>(this);
        frontEnd = m_ownFrontEnd.get();
    }
    // The query is reopened so that the preview reads fresh rows, using the SQL stored in the
    // definition with its date macros replaced.
    TDDSet *rows = m_definition->AdoQuery();
    rows->close();
    rows->setCommandText(ReplaceDateMacro(m_definition->ReportSqlText()));
    rows->open();
    vp::report::ReportEngine engine(*design, frontEnd->textMeasurer());
    engine.bindDataSource(u"MasterDataSet"_s, m_definition->FRDataSet());
    engine.setValueProvider(&vp::reporttool::TfReportToolDM::frxGetValue);
    vp::report::PreparedReport out;
    // When preparation fails, the engine's notices, one per line, become the text of the error.
    if (!engine.prepare(out))
        throw vp::sql::SqlError(engine.notices().join(u'\n'));
    vp::report::ReportFrontEnd::PreviewOptions options;
    frontEnd->showPreview(out, options);
}

void TfrmDesign::AResetColumnsExecute()
{
    if (!m_definition || !m_view)
        return;
    // The columns go first, with the model detached. RunDesignQuery saves the view's layout before
    // it rebuilds, so columns left here would put the old layout back into the definition that is
    // cleared below.
    m_model->setView(nullptr, nullptr, nullptr);
    while (m_view->columnCount() > 0)
        m_view->removeColumn(0);
    m_definition->DefaultValues1.clear();
    m_definition->DefaultValues2.clear();
    m_definition->GridDesign.clear();
    m_definition->SumItems.clear();
    RunDesignQuery();
}

// Takes the grid layout and the summary items from the copied report; the SQL, title and key
// fields of the current one stay as they are.
void TfrmDesign::mnuYapistirClick()
{
    const QString text = QApplication::clipboard()->text();
    if (!m_definition || !text.startsWith(CopyPrefix))
        return;
    TCrvReportDesigner source(m_module);
    // The copied report is loaded through the current definition's connections and database, so
    // its id has to exist there. If it cannot be loaded, nothing changes.
    source.Cnn = m_definition->Cnn;
    source.CnnList = m_definition->CnnList;
    source.DatabaseName = m_definition->DatabaseName;
    source.RightsCode = m_definition->RightsCode;
    if (!source.LoadReport(text.mid(CopyPrefix.size()), false))
        return;
    vp::reporttool::LoadGridDesign(m_view.get(), source);
    m_definition->SumItems = source.SumItems;
    m_definition->Modified = true;
    refreshGrid();
}

void TfrmDesign::txtReportIdPropertiesButtonClick()
{
    if (!m_definition)
        return;
    // The clipboard receives a complete ShowReport call with the id quoted as SQL text, not the
    // bare id.
    QApplication::clipboard()->setText(
        u"ShowReport("_s + vp::sql::quotedSqlText(GuidText(m_definition->ReportId)) + u')');
    m_module.ShowMessageForm(u"Rapor Id bilgisi panoya kopyalandı."_s);
}
