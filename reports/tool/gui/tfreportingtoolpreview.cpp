/*
 * Builds the report preview window, which shows one report as a database grid, as laid-out pages
 * and as a spreadsheet, and prints, exports or mails the result. ShowReportPreview makes the
 * window, start gives it its own copies of the definition and the criteria, and runKind carries
 * out the requested output. m_data holds the rows, m_model shows them, and m_prepared and m_sheet
 * are results derived from them that are built on demand. A change to the rows therefore detaches
 * the model, changes m_data, calls refreshGrid and marks both derived results stale. User actions
 * go through guarded, and longer work through whileBusy, whose m_busy flag blocks closing and
 * refiltering.
 */
#include "reports/tool/gui/tfreportingtoolpreview.h"

#include "core/tddset.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "platform/report/gui/reportoutput.h"
#include "platform/report/gui/reportpreview.h"
#include "platform/report/gui/widgetfrontend.h"
#include "reports/fastreport/tffastreport3.h"
#include "reports/tool/gui/gridviewmodel.h"
#include "reports/tool/gui/pagesetupdialog.h"
#include "reports/tool/gui/ribbon.h"
#include "reports/tool/gui/tfreportingtoolfilter.h"
#include "reports/tool/gui/tfreportingtoolmain.h"
#include "reports/tool/gui/tfreportingviews.h"
#include "reports/tool/gui/tfrmfilter.h"
#include "reports/tool/servermodesource.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Builds widgets, actions and connections only; no rows exist until start. The actions come before
// buildRibbon because the ribbon takes their pointers, and the tab signals are connected last so
// that adding pages does not run tabChanged.
TFReportingToolPreview::TFReportingToolPreview(TFSDM &module, QWidget *parent)
    : TFormML(&module, nullptr, parent)
    , m_data(module)
{
    setObjectName(u"FReportingToolPreview"_s);
    // close() also frees the window, so code that continues after a close must not assume that the
    // window still exists.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    Ribbon = new QTabWidget(this);
    Ribbon->setObjectName(u"Ribbon"_s);
    // The ribbon takes no more height than its size hint; the stretch of 1 on PC gives the rest to
    // the pages.
    Ribbon->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(Ribbon);
    PC = new QTabWidget(this);
    PC->setObjectName(u"PC"_s);
    // The page shown is the one of the ribbon's tab; the pages' own tabs are hidden.
    PC->tabBar()->hide();
    layout->addWidget(PC, 1);

    auto *gridPage = new QWidget;
    auto *gridLayout = new QVBoxLayout(gridPage);
    lblTitle = new QLabel(gridPage);
    lblTitle->setAlignment(Qt::AlignCenter);
    gridLayout->addWidget(lblTitle);
    cxGrid1 = new QTableView(gridPage);
    cxGrid1->setObjectName(u"cxGrid1"_s);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->horizontalHeader()->setSectionsMovable(true);
    m_model = new vp::reporttool::GridViewModel(this);
    m_model->setCaptionText(
        [this](const QString &caption) { return this->module()->TranslateText(caption); });
    cxGrid1->setModel(m_model);
    gridLayout->addWidget(cxGrid1, 1);
    PC->addTab(gridPage, u"Grid"_s);
    // The pivot page is never offered.
    PC->addTab(new QWidget, u"Çapraz"_s);
    // A hidden tab keeps its index, so the pages stay 0 for the grid, 2 for the report and 3 for
    // the sheet, the numbers tested throughout the code.
    PC->setTabVisible(1, false);
    frxPreview1 = new vp::report::ReportPreviewWidget;
    frxPreview1->setObjectName(u"frxPreview1"_s);
    PC->addTab(frxPreview1, u"Fast-Report"_s);
    auto *sheetPage = new QWidget;
    auto *sheetLayout = new QVBoxLayout(sheetPage);
    lblTitle2 = new QLabel(sheetPage);
    lblTitle2->setAlignment(Qt::AlignCenter);
    sheetLayout->addWidget(lblTitle2);
    dxSpreadSheet1 = new QTableWidget(sheetPage);
    dxSpreadSheet1->setObjectName(u"dxSpreadSheet1"_s);
    sheetLayout->addWidget(dxSpreadSheet1, 1);
    PC->addTab(sheetPage, u"Corvana Excel"_s);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    stState = new QLabel(StatusBar);
    stState->setObjectName(u"stState"_s);
    stProgress = new QLabel(StatusBar);
    stProgress->setObjectName(u"stProgress"_s);
    StatusBar->addWidget(stState);
    StatusBar->addWidget(stProgress);
    stProgress->hide();
    layout->addWidget(StatusBar);

    // Makes one action and stores it in the member passed by reference. The handler is copied into
    // the connection and runs through guarded, so handlers may throw to report a failure.
    const auto action = [this](QAction *&slot, const QString &name, const QString &caption,
                            std::function<void()> run) {
        slot = new QAction(caption, this);
        slot->setObjectName(name);
        connect(slot, &QAction::triggered, this, [this, run] { guarded(run); });
    };
    action(ADesign, u"ADesign"_s, u"Tasarla"_s, [this] {
        // The designer works on a copy. Once the modal design window returns, the copy gets this
        // window's output kind and opens in a new preview, which takes its criteria from m_frame;
        // that is why this window closes last.
        auto copy = vp::reporttool::ReportPreviewData::copyOf(m_data.definition());
        OpenReportDesign(*copy, u"NEMRASETUP"_s);
        copy->RunReportType = m_data.definition().RunReportType;
        ShowReportPreview(*copy, *m_frame, copy->RunReportType);
        close();
    });
    action(ARefresh, u"ARefresh"_s, u"Filtrele"_s, [this] { refilter(); });
    action(AShowGridPreview, u"AShowGridPreview"_s, u"Önizle"_s, [this] {
        vp::report::PreparedReport out;
        // The report page previews the pages already prepared; from another page the grid is laid
        // out afresh.
        if (PC->currentIndex() == 2)
            out = m_prepared;
        else if (!gridDesign(out))
            return;
        vp::report::ReportFrontEnd::PreviewOptions options;
        options.caption = m_data.definition().ReportCaption();
        frontEnd()->showPreview(out, options);
    });
    action(APageSetup, u"APageSetup"_s, u"Sayfa Ayarları"_s, [this] {
        // Changed page settings make the prepared pages stale. Emptying m_prepared is the mark for
        // that: tabChanged, print and the mail action lay the report out again when they find no
        // pages.
        if (editPageSettings(m_data.pageSettings, this))
            m_prepared = {};
    });
    action(AFRPrint, u"AFRPrint"_s, u"Yazdır"_s, [this] {
        vp::report::PrintOptions options;
        options.showDialog = true;
        print(options);
    });
    action(AFRExpPDF, u"AFRExpPDF"_s, u"PDF"_s, [this] {
        vp::report::PreparedReport out;
        if (PC->currentIndex() == 2)
            out = m_prepared;
        else if (!gridDesign(out))
            return;
        const QString path = chooseSaveFile(AFRExpPDF->text(), u"PDF (*.pdf)"_s);
        if (path.isEmpty())
            return;
        // exportPdf reports failure by its result and a text, which is turned into an exception so
        // that guarded handles it like other errors.
        QString error;
        bool written = false;
        whileBusy(
            u"Dışa Aktarılıyor..."_s, [&] { written = vp::report::exportPdf(out, path, &error); });
        if (!written)
            throw vp::sql::SqlError(error);
    });
    action(AFRExpEXCEL, u"AFRExpEXCEL"_s, u"Excel'e Gönder"_s, [this] { exportGrid(false); });
    action(Action1, u"Action1"_s, u"Web Sayfası"_s, [this] { exportGrid(true); });
    action(AFRExpMail, u"AFRExpMail"_s, u"Mail Gönder"_s, [this] {
        if (m_busy)
            return;
        // The mail sends m_prepared, so a report whose pages were dropped is laid out first in the
        // kind last shown.
        if (m_prepared.pages.empty())
            showDesign(m_designKind);
        TFFastReport3 mail(*this->module(), frontEnd());
        mail.prepared() = m_prepared;
        // The mail waits on its server with the events running: the window stays busy and
        // refuses to close or refilter until the mail has gone or failed.
        whileBusy(u"Dışa Aktarılıyor..."_s, [&] { mail.MailPreparedReport(); });
    });
    action(AShowFR, u"AShowFR"_s, u"Özel Tasarım"_s, [this] { showDesign(tcrvRTCustom); });
    action(ACreateFRDesing, u"ACreateFRDesing"_s, u"Dinamik (Lazer)"_s,
        [this] { showDesign(tcrvRTDynLaser); });
    action(ACreateFRDesingDM, u"ACreateFRDesingDM"_s, u"Dinamik (Nokta Vuruşlu)"_s,
        [this] { showDesign(tcrvRTDynDotMatrix); });
    action(AGridMode, u"AGridMode"_s, u"Grid Mod"_s, [this] {
        // The model works on the view and rows of m_data, so it is detached before they change.
        // Both the failing and the normal path call refreshGrid, otherwise the grid would stay
        // empty.
        m_model->setView(nullptr, nullptr, nullptr);
        try {
            m_data.setGridMode(AGridMode->isChecked());
        } catch (...) {
            refreshGrid();
            throw;
        }
        refreshGrid();
        // The sheet and the pages were built from the previous rows; both are rebuilt when next
        // needed.
        m_sheetLoaded = false;
        m_prepared = {};
    });
    AGridMode->setCheckable(true);
    action(AHideAll, u"AHideAll"_s, u"Tüm Sütunları Gizle"_s, [this] {
        // Visibility is set on the view's columns, not on the table header, so the grid changes
        // only when refreshGrid binds the view again.
        for (int i = 0; i < m_data.view()->columnCount(); ++i)
            m_data.view()->column(i).visible = false;
        refreshGrid();
    });
    action(AShowAll, u"AShowAll"_s, u"Tüm Sütunları Göster"_s, [this] {
        for (int i = 0; i < m_data.view()->columnCount(); ++i)
            m_data.view()->column(i).visible = true;
        refreshGrid();
    });
    action(ABestFit, u"ABestFit"_s, u"En Uygun Genişlik"_s, [this] {
        cxGrid1->resizeColumnsToContents();
        // The fitted widths are written back to the columns because refreshGrid sets the table's
        // widths from there.
        for (int s = 0; s < m_model->columnCount(); ++s)
            m_model->column(s)->width = cxGrid1->columnWidth(s);
    });
    action(ASave, u"ASave"_s, u"Görünümü Kaydet"_s, [this] { saveView(); });
    // View slots count from 1 and the array from 0: AView[0] is named AView1 and restores slot 1,
    // AView[4] restores slot 5.
    for (int i = 0; i < 5; ++i) {
        action(AView[size_t(i)], u"AView%1"_s.arg(i + 1), u"Görünüm %1"_s.arg(i + 1),
            [this, i] { restoreView(i + 1); });
        AView[size_t(i)]->setCheckable(true);
    }
    action(AFRFirst, u"AFRFirst"_s, u"İlk Sayfa"_s, [this] { frxPreview1->setCurrentPage(1); });
    // On page 1 the previous page would be 0; the lower bound keeps it at 1.
    action(AFRPrior, u"AFRPrior"_s, u"Önceki Sayfa"_s,
        [this] { frxPreview1->setCurrentPage(qMax(1, frxPreview1->currentPage() - 1)); });
    edPageNo = new QSpinBox(this);
    edPageNo->setObjectName(u"edPageNo"_s);
    // Stays at 0 to 0 until showPageState learns the page count of a report.
    edPageNo->setRange(0, 0);
    connect(edPageNo, &QSpinBox::editingFinished, this, [this] {
        // editingFinished also comes when the box loses the focus, so an unchanged number is
        // ignored, as is 0, which stands for a report without pages.
        if (edPageNo->value() >= 1 && edPageNo->value() != frxPreview1->currentPage())
            frxPreview1->setCurrentPage(edPageNo->value());
    });
    action(AFRNext, u"AFRNext"_s, u"Sonraki Sayfa"_s, [this] {
        // On the last page, say 7 of 7, the next would be 8; the upper bound keeps it at 7.
        frxPreview1->setCurrentPage(qMin(frxPreview1->pageCount(), frxPreview1->currentPage() + 1));
    });
    action(AFRLast, u"AFRLast"_s, u"Son Sayfa"_s,
        [this] { frxPreview1->setCurrentPage(frxPreview1->pageCount()); });
    action(AFRZoomOut, u"AFRZoomOut"_s, u"Küçült"_s, [this] {
        frxPreview1->zoomOut();
        applyZoomText();
    });
    cbZoom = new QComboBox(this);
    cbZoom->setObjectName(u"cbZoom"_s);
    cbZoom->setEditable(true);
    cbZoom->addItems({ u"25%"_s, u"50%"_s, u"75%"_s, u"100%"_s, u"150%"_s, u"200%"_s,
        u"Sayfa Genişliği"_s, u"Tam Sayfa"_s });
    // Handles both a chosen entry and typed text. The two fit entries are compared by their exact
    // captions, and other text must parse as a zoom; text that does not parse changes nothing, and
    // the box then returns to the current zoom.
    const auto zoomTo = [this](const QString &text) {
        double factor = 0;
        if (text == u"Sayfa Genişliği"_s)
            frxPreview1->fitToWidth();
        else if (text == u"Tam Sayfa"_s)
            frxPreview1->fitWholePage();
        else if (vp::report::ReportPreviewWidget::parseZoom(text, factor))
            frxPreview1->setZoom(factor);
        // The box shows the zoom after the choice has been handled.
        QMetaObject::invokeMethod(
            this, [this] { applyZoomText(); }, Qt::QueuedConnection);
    };
    connect(cbZoom, &QComboBox::textActivated, this, zoomTo);
    // Typed text that is not a list entry arrives here, on Enter or when the box loses the focus.
    connect(cbZoom->lineEdit(), &QLineEdit::editingFinished, this,
        [this, zoomTo] { zoomTo(cbZoom->currentText()); });
    action(AFRZoomIn, u"AFRZoomIn"_s, u"Büyüt"_s, [this] {
        frxPreview1->zoomIn();
        applyZoomText();
    });
    connect(frxPreview1, &vp::report::ReportPreviewWidget::statusChanged, this,
        [this] { showPageState(); });
    action(mnuClose, u"mnuClose"_s, u"Kapat"_s, [this] { close(); });
    action(AReloadSheet, u"AReloadSheet"_s, u"Yeniden Yükle"_s, [this] { loadSheet(true); });
    action(ASaveSheet, u"ASaveSheet"_s, u"Kaydet"_s, [this] {
        const QString path = chooseSaveFile(ASaveSheet->text(), u"MS Excel 2007-2013 (*.xlsx)"_s);
        if (!path.isEmpty())
            saveSheet(path);
    });

    buildRibbon();

    // The file dialog and the opening of a file are held as replaceable functions. A cancelled
    // dialog gives an empty path, which the callers take as the end of the action.
    chooseSaveFile = [this](const QString &caption, const QString &filter) {
        return QFileDialog::getSaveFileName(this, caption, {}, filter);
    };
    openFile = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    // PC and Ribbon follow each other. The circle ends because setting a tab widget to its current
    // index emits no change, and the page's content is loaded from this side only.
    connect(PC, &QTabWidget::currentChanged, this, [this](int index) {
        Ribbon->setCurrentIndex(index);
        guarded([&] { tabChanged(index); });
    });
    connect(Ribbon, &QTabWidget::currentChanged, PC, &QTabWidget::setCurrentIndex);
    // The grid's sort and filter are the database's: a header click sorts by its column, the
    // header's menu filters on it.
    cxGrid1->horizontalHeader()->setSortIndicatorShown(true);
    cxGrid1->horizontalHeader()->setSectionsClickable(true);
    cxGrid1->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
        [this](int section) { guarded([&] { sortColumn(section); }); });
    connect(cxGrid1->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
        [this](const QPoint &at) {
            const int section = cxGrid1->horizontalHeader()->logicalIndexAt(at);
            QMenu menu(this);
            QAction *filter = menu.addAction(u"Filtrele..."_s);
            QAction *clear = menu.addAction(u"Filtreyi Temizle"_s);
            clear->setEnabled(!m_data.gridFilter.root.items.empty());
            QAction *chosen = menu.exec(cxGrid1->horizontalHeader()->mapToGlobal(at));
            if (chosen == filter)
                guarded([&] { filterColumn(section); });
            else if (chosen == clear)
                guarded([&] { clearGridFilter(); });
        });
    // Keeps a width dragged by the user across the next refreshGrid. The widths set by refreshGrid
    // pass through here too and write back the same value.
    connect(cxGrid1->horizontalHeader(), &QHeaderView::sectionResized, this,
        [this](int section, int, int size) {
            if (auto *c = m_model->column(section))
                c->width = size;
        });
}

// The model is a child object and is destroyed after the members, m_data included, so it must let
// go of the data first.
TFReportingToolPreview::~TFReportingToolPreview() { m_model->setView(nullptr, nullptr, nullptr); }

// Adds the ribbon tabs in the order of the pages of PC, since the two indexes are passed to each
// other unchanged. Several actions stand on more than one tab; their handlers look at the current
// page to choose what they work on.
void TFReportingToolPreview::buildRibbon()
{
    using vp::reporttool::addRibbonTab;
    // The application button.
    auto *design = new QToolButton(Ribbon);
    design->setDefaultAction(ADesign);
    Ribbon->setCornerWidget(design, Qt::TopLeftCorner);

    vp::reporttool::RibbonTab *grid = addRibbonTab(Ribbon, u"Grid"_s);
    grid->addGroup(u" Rapor "_s)->addAction(ARefresh);
    grid->addGroup(u" Eylem "_s)
        ->addActions({ AShowGridPreview, AFRPrint, AFRExpEXCEL, Action1, AFRExpPDF });
    grid->addGroup(u"Seçenekler"_s)->addAction(APageSetup);
    QToolBar *views = grid->addGroup(u"Görünümler"_s);
    views->addAction(ASave);
    for (QAction *view : AView)
        views->addAction(view);
    grid->addGroup(u"Kapat"_s)->addAction(mnuClose);
    grid->addGroup(QString())->addActions({ AGridMode, AHideAll, AShowAll, ABestFit });

    // The pivot page is never offered.
    addRibbonTab(Ribbon, u"Çapraz"_s);
    Ribbon->setTabVisible(1, false);

    vp::reporttool::RibbonTab *report = addRibbonTab(Ribbon, u"Fast-Report"_s);
    report->addGroup(u"Rapor"_s)
        ->addActions({ ARefresh, AShowFR, ACreateFRDesing, ACreateFRDesingDM });
    report->addGroup(u"Eylem"_s)->addActions({ AFRPrint, AFRExpMail, AFRExpEXCEL, AFRExpPDF });
    QToolBar *page = report->addGroup(u"Sayfa"_s);
    page->addActions({ AFRFirst, AFRPrior });
    page->addWidget(edPageNo);
    page->addActions({ AFRNext, AFRLast, AFRZoomOut });
    page->addWidget(cbZoom);
    page->addAction(AFRZoomIn);
    report->addGroup(u" Kapat "_s)->addAction(mnuClose);

    vp::reporttool::RibbonTab *sheet = addRibbonTab(Ribbon, u"Corvana Excel"_s);
    sheet->addGroup(u"Excel"_s)->addActions({ AReloadSheet, ASaveSheet });
    sheet->addGroup(u"  Rapor  "_s)->addActions({ AShowGridPreview, AFRPrint, AFRExpPDF });
}

// Runs a user action under the module's error handling, then brings the actions into line with
// whatever state it left, whether it succeeded or not.
template <typename Body> void TFReportingToolPreview::guarded(Body &&body)
{
    vp::runUserAction(module()->ui(), std::forward<Body>(body));
    updateActions();
}

// Marks the window busy while the body runs and shows the text in the status bar. Calls must not
// be nested, because the end of an inner one would clear m_busy while the outer still runs.
template <typename Body> void TFReportingToolPreview::whileBusy(const QString &text, Body &&body)
{
    // The reset sits in a destructor so that it also happens when the body throws; otherwise the
    // window would stay busy and refuse to close.
    struct Busy
    {
        TFReportingToolPreview &w;
        ~Busy()
        {
            w.m_busy = false;
            w.stProgress->hide();
            w.showPageState();
            w.updateActions();
        }
    } busy { *this };
    m_busy = true;
    stProgress->setText(text);
    stProgress->show();
    updateActions();
    body();
}

// The zoom is a factor: 1.25 is shown as 125%.
void TFReportingToolPreview::applyZoomText()
{
    cbZoom->setEditText(u"%1%"_s.arg(qRound(frxPreview1->zoom() * 100)));
}

void TFReportingToolPreview::showPageState()
{
    stState->setText(frxPreview1->statusText());
    const QSignalBlocker quiet(edPageNo);
    // Without pages the range is 0 to 0; with 12 pages it is 1 to 12, so 0 cannot be entered while
    // a report is shown.
    edPageNo->setRange(frxPreview1->pageCount() > 0 ? 1 : 0, frxPreview1->pageCount());
    edPageNo->setValue(frxPreview1->currentPage());
}

// Uses a front end that is already set; otherwise makes the widget one on first need and keeps it
// in m_ownFrontEnd for later calls.
vp::report::ReportFrontEnd *TFReportingToolPreview::frontEnd()
{
    if (!m_frontEnd) {
        m_ownFrontEnd = std::make_unique<vp::report::WidgetReportFrontEnd>(this);
        m_frontEnd = m_ownFrontEnd.get();
    }
    return m_frontEnd;
}

// Must run once before the window is used. The definition and the filter frame are copied, so the
// preview does not depend on the caller's objects once it has started, and refilter can ask for
// the criteria again.
void TFReportingToolPreview::start(
    const TCrvReportDesigner &definition, TfrmFilter &frame, TCrvReportTypes kind)
{
    auto own = vp::reporttool::ReportPreviewData::copyOf(definition);
    m_frame = new TfrmFilter(*module(), this);
    m_frame->hide();
    // The frame is first built from the definition and only then takes over the caller's answers;
    // the condition built next needs both.
    m_frame->InitFilter(*own);
    m_frame->CopyFilterFrom(frame);
    const QString where = m_frame->BuildFilterWhere();
    // Read now, because own is empty once it has been moved into m_data.
    const QString caption = own->ReportCaption();
    m_data.start(std::move(own), nullptr, where);
    setWindowTitle(caption);
    lblTitle->setText(caption);
    lblTitle2->setText(caption);
    m_data.definition().RunReportType = kind;
    refreshGrid();
    // With signals on, moving to the report page would run tabChanged and lay out a design before
    // runKind lays out the requested one. As the two tab widgets cannot follow each other
    // meanwhile, both indexes are set here.
    const QSignalBlocker quiet(PC);
    const QSignalBlocker quietRibbon(Ribbon);
    PC->setCurrentIndex(
        kind == tcrvRTCustom || kind == tcrvRTDynLaser || kind == tcrvRTDynDotMatrix ? 2 : 0);
    Ribbon->setCurrentIndex(PC->currentIndex());
    updateActions();
}

// Binds the model to the current state of m_data and is the counterpart of detaching it. In server
// mode the rows come from serverData, so no query is passed.
void TFReportingToolPreview::refreshGrid()
{
    m_model->setView(m_data.view(), m_data.serverData(),
        m_data.serverMode() ? nullptr : m_data.definition().AdoQuery(), m_data.heldRows());
    // The widths follow the binding, since the sections belong to the columns now shown.
    for (int s = 0; s < m_model->columnCount(); ++s)
        cxGrid1->setColumnWidth(s, m_model->column(s)->width);
}

// Carries out the kind of output the report was started with; a kind not listed just leaves the
// grid open. start has already chosen the page, so the triggered actions work on the grid here.
void TFReportingToolPreview::runKind(TCrvReportTypes kind)
{
    switch (kind) {
    case tcrvRTGridPre:
        AShowGridPreview->trigger();
        close();
        break;
    case tcrvRTCustom:
    case tcrvRTDynLaser:
    case tcrvRTDynDotMatrix:
        guarded([&] { showDesign(kind); });
        break;
    case tcrvRTExcel:
        AFRExpEXCEL->trigger();
        break;
    default:
        break;
    }
}

// Fills a page when it is first shown or has become stale. The sheet decides for itself whether it
// must be rebuilt; the report is laid out only if it has no pages.
void TFReportingToolPreview::tabChanged(int index)
{
    if (index == 3) {
        loadSheet(false);
    } else if (index == 2 && m_prepared.pages.empty()) {
        showDesign(
            m_data.definition().FastReportDesign.size() > 10 ? tcrvRTCustom : tcrvRTDynLaser);
    }
}

// Lays the report out in the given kind and shows it. While the window is busy the call does
// nothing, and the pages and kind shown before remain.
void TFReportingToolPreview::showDesign(TCrvReportTypes kind)
{
    if (m_busy)
        return;
    vp::report::PreparedReport out;
    QString error;
    bool prepared = false;
    whileBusy(u"Hazırlanıyor..."_s,
        [&] { prepared = m_data.prepareDesign(kind, frontEnd()->textMeasurer(), out, &error); });
    // The layout went into a local result, so a failure leaves m_prepared and m_designKind as they
    // were.
    if (!prepared)
        throw vp::sql::SqlError(error);
    m_prepared = std::move(out);
    m_designKind = kind;
    frxPreview1->setReport(m_prepared);
    // A click toggles a checkable action by itself, so the three marks are set from the kind
    // actually shown.
    AShowFR->setChecked(kind == tcrvRTCustom);
    ACreateFRDesing->setChecked(kind == tcrvRTDynLaser);
    ACreateFRDesingDM->setChecked(kind == tcrvRTDynDotMatrix);
}

// Lays out the current grid with the dynamic laser design without touching m_prepared. Success
// returns true; a failure is thrown.
bool TFReportingToolPreview::gridDesign(vp::report::PreparedReport &out)
{
    QString error;
    if (!m_data.prepareDesign(tcrvRTDynLaser, frontEnd()->textMeasurer(), out, &error))
        throw vp::sql::SqlError(error);
    return true;
}

void TFReportingToolPreview::print(const vp::report::PrintOptions &options)
{
    vp::report::PreparedReport out;
    if (PC->currentIndex() == 2) {
        // The pages may have been dropped, for example by new page settings, and are laid out
        // again before printing.
        if (m_prepared.pages.empty())
            showDesign(m_designKind);
        out = m_prepared;
    } else if (!gridDesign(out)) {
        return;
    }
    whileBusy(u"Yazdırılıyor..."_s, [&] { frontEnd()->print(out, options); });
}

// On the report page Excel gets the laid-out pages; from the other pages, and for HTML in general,
// the grid's table is written instead and then opened.
void TFReportingToolPreview::exportGrid(bool html)
{
    if (!html && PC->currentIndex() == 2) {
        const QString path
            = chooseSaveFile(AFRExpEXCEL->text(), u"Excel Çalışma Kitabı (*.xlsx)"_s);
        if (path.isEmpty())
            return;
        QString error;
        bool written = false;
        whileBusy(u"Dışa Aktarılıyor..."_s,
            [&] { written = vp::report::exportXlsx(m_prepared, path, &error); });
        if (!written)
            throw vp::sql::SqlError(error);
        return;
    }
    const QString path = html
        ? chooseSaveFile(Action1->text(), u"Web Sayfası (*.html)"_s)
        : chooseSaveFile(AFRExpEXCEL->text(), u"Excel Çalışma Kitabı (*.xlsx)"_s);
    if (path.isEmpty())
        return;
    vp::writeGridExport(path, html ? vp::GridExportKind::Html : vp::GridExportKind::Excel,
        m_data.gridTable(), false);
    if (openFile)
        openFile(path);
}

// An unsorted or descending column becomes ascending, an ascending one descending, so repeated
// clicks alternate. The sorting is done by m_data, not by the table.
void TFReportingToolPreview::sortColumn(int section)
{
    vp::reporttool::GridColumn *c = m_model->column(section);
    if (!c)
        return;
    const auto order = c->sortOrder == vp::reporttool::GridSortOrder::Ascending
        ? vp::reporttool::GridSortOrder::Descending
        : vp::reporttool::GridSortOrder::Ascending;
    // Copied so that nothing depends on the column pointer once the model is detached and the data
    // changes.
    const QString field = c->fieldName;
    m_model->setView(nullptr, nullptr, nullptr);
    try {
        m_data.sortBy(field, order);
    } catch (...) {
        refreshGrid();
        throw;
    }
    refreshGrid();
    // The header changes its arrow on a click by itself; this sets it to the order that was really
    // applied.
    cxGrid1->horizontalHeader()->setSortIndicator(section,
        order == vp::reporttool::GridSortOrder::Ascending ? Qt::AscendingOrder
                                                          : Qt::DescendingOrder);
    m_sheetLoaded = false;
    m_prepared = {};
}

// Adds one condition on the clicked column to those already in the grid filter. A cancelled or
// blank entry leaves the filter alone.
void TFReportingToolPreview::filterColumn(int section)
{
    vp::reporttool::GridColumn *c = m_model->column(section);
    if (!c)
        return;
    QString typed;
    if (!module()->ui().askText(u"Filtrele"_s, c->caption, typed) || typed.trimmed().isEmpty())
        return;
    vp::reporttool::GridFilterCondition condition;
    condition.field = c->fieldName;
    // A field that is not found, or a view without data, gives -1 and is treated as text.
    const int index = m_data.view()->data() ? m_data.view()->data()->fieldIndex(c->fieldName) : -1;
    condition.type
        = index >= 0 ? m_data.view()->data()->fieldType(index) : vp::report::FieldType::Text;
    condition.displayFormat = c->properties.displayFormat;
    const bool text = condition.type == vp::report::FieldType::Text;
    // The type chooses the comparison: abc on a text column is passed with LIKE, 12 on a numeric
    // column with an equals sign.
    condition.op = text ? u"LIKE"_s : u"="_s;
    condition.value = typed.trimmed();
    // Added before applyGrid, which takes the conditions from gridFilter; it is the last item, so
    // the error path can remove exactly this one.
    m_data.gridFilter.root.addCondition(condition);
    m_model->setView(nullptr, nullptr, nullptr);
    try {
        m_data.applyGrid();
    } catch (...) {
        // The condition that does not fit its column goes again.
        m_data.gridFilter.root.items.pop_back();
        refreshGrid();
        throw;
    }
    refreshGrid();
    m_sheetLoaded = false;
    m_prepared = {};
}

// Empties the grid's own conditions only. The report criteria, handed over as a condition by start
// and refilter, still apply.
void TFReportingToolPreview::clearGridFilter()
{
    m_data.gridFilter.root.items.clear();
    m_model->setView(nullptr, nullptr, nullptr);
    m_data.applyGrid();
    refreshGrid();
    m_sheetLoaded = false;
    m_prepared = {};
}

// Named after the report's id, so repeated calls for one report give the same file in the
// temporary folder.
QString TFReportingToolPreview::sheetPath() const
{
    return QDir(QDir::tempPath()).filePath(GuidText(m_data.definition().ReportId) + u".xlsx"_s);
}

void TFReportingToolPreview::loadSheet(bool rebuild)
{
    // The table is taken again on request, after a change to the rows, or when the file has gone;
    // otherwise m_sheet is simply shown again.
    if (rebuild || !m_sheetLoaded || !QFileInfo::exists(sheetPath())) {
        m_sheet = m_data.gridTable();
        vp::writeGridExport(sheetPath(), vp::GridExportKind::Excel, m_sheet, false);
        m_sheetLoaded = true;
    }
    dxSpreadSheet1->clear();
    // The size is set before the headers and cells, because clear keeps the old dimensions and
    // items outside them would not be placed.
    dxSpreadSheet1->setColumnCount(int(m_sheet.captions.size()));
    dxSpreadSheet1->setRowCount(int(m_sheet.texts.size()));
    dxSpreadSheet1->setHorizontalHeaderLabels(m_sheet.captions);
    for (int r = 0; r < m_sheet.texts.size(); ++r) {
        for (int c = 0; c < m_sheet.texts[r].size(); ++c)
            dxSpreadSheet1->setItem(r, c, new QTableWidgetItem(m_sheet.texts[r][c]));
    }
}

void TFReportingToolPreview::saveSheet(const QString &path)
{
    if (!m_sheetLoaded)
        loadSheet(false);
    // The ending is forced to xlsx by replacing the last suffix: list becomes list.xlsx and
    // a.b.xls becomes a.b.xlsx.
    QFileInfo info(path);
    const QString target = info.dir().filePath(info.completeBaseName() + u".xlsx"_s);
    vp::writeGridExport(target, vp::GridExportKind::Excel, m_sheet, false);
}

// Asks for the criteria again in the window's own frame and reloads the rows; a cancelled dialog
// changes nothing.
void TFReportingToolPreview::refilter()
{
    if (m_busy)
        return;
    if (!ShowFilterDialog(*m_frame, false, this))
        return;
    m_model->setView(nullptr, nullptr, nullptr);
    m_data.refilter(m_frame->BuildFilterWhere());
    refreshGrid();
    m_sheetLoaded = false;
    m_prepared = {};
    // The report page is already in front, so no tab change would lay it out again; the other
    // pages are caught up when they are next opened.
    if (PC->currentIndex() == 2)
        showDesign(m_designKind);
}

void TFReportingToolPreview::saveView()
{
    TFReportingViews chooser(*module(), this);
    std::array<bool, 5> saved {};
    for (int i = 0; i < 5; ++i)
        saved[size_t(i)] = m_data.viewSaved(i + 1);
    // Slot 1 is suggested while no view is active, that is while m_view is 0; otherwise the active
    // one is.
    chooser.fill(m_data.definition().PreviewCaption, saved, qMax(1, m_view));
    if (chooser.exec() != QDialog::Accepted)
        return;
    const int slot = chooser.chosenSlot();
    m_data.saveView(slot);
    // Set after the save, so a save that throws leaves the previous view marked as active.
    m_view = slot;
}

void TFReportingToolPreview::restoreView(int slot)
{
    m_model->setView(nullptr, nullptr, nullptr);
    try {
        // The slot becomes the active view only if something was restored; otherwise the earlier
        // mark stays.
        if (m_data.restoreView(slot))
            m_view = slot;
    } catch (...) {
        refreshGrid();
        throw;
    }
    refreshGrid();
    m_sheetLoaded = false;
    m_prepared = {};
}

// Derives the state of the actions from m_data, m_view and m_busy. It runs after each guarded
// action and at both ends of busy work, so handlers need not update these states themselves.
void TFReportingToolPreview::updateActions()
{
    // Before start there is no view to ask.
    if (!m_data.view())
        return;
    for (int i = 0; i < 5; ++i) {
        const bool saved = m_data.viewSaved(i + 1);
        AView[size_t(i)]->setVisible(saved);
        AView[size_t(i)]->setEnabled(saved);
        AView[size_t(i)]->setChecked(m_view == i + 1);
    }
    // The same size limit as in tabChanged: a stored design of 11 or more can be chosen, one of 10
    // or less counts as none.
    AShowFR->setEnabled(!m_busy && m_data.definition().FastReportDesign.size() > 10);
    ACreateFRDesing->setEnabled(!m_busy);
    ACreateFRDesingDM->setEnabled(!m_busy);
    AGridMode->setVisible(!m_data.serverMode());
    AGridMode->setChecked(m_data.gridMode());
    AShowFR->setCheckable(true);
    ACreateFRDesing->setCheckable(true);
    ACreateFRDesingDM->setCheckable(true);
}

// Refuses to close during busy work, since closing would free the window while the running body
// still uses it.
void TFReportingToolPreview::FormClose(CloseAction &action)
{
    if (m_busy) {
        action = CloseAction::None;
        return;
    }
    TFormML::FormClose(action);
}

// Opens a preview on copies of the definition and the criteria and runs the requested output.
// Returns null when the start failed or the window was already freed.
TFReportingToolPreview *ShowReportPreview(
    const TCrvReportDesigner &definition, TfrmFilter &frame, TCrvReportTypes kind)
{
    auto *preview = new TFReportingToolPreview(definition.module());
    const bool started = vp::runUserAction(
        definition.module().ui(), [&] { preview->start(definition, frame, kind); });
    if (!started) {
        // The window was never shown or closed, so it does not free itself and is deleted here.
        delete preview;
        return nullptr;
    }
    preview->setWindowState(Qt::WindowMaximized);
    preview->show();
    // Kind 1 closes the window after its print preview; the window frees itself later.
    QPointer<TFReportingToolPreview> alive(preview);
    // Runs after show, so that dialogs and progress texts appear over a visible window.
    preview->runKind(kind);
    return alive.data();
}
