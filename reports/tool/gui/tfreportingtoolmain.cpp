/*
 * Hosts the report tree and the report design in one window under a shared ribbon, and holds the
 * entry points that open the window, design a single report, run one or open a report file. PC has
 * the tree on page 0 and the design on page 1, and RibbonTabChanged picks the page from the
 * current tab. The window is set up once after construction, by setUp for the tree or by
 * setUpDesign for one definition. Running a report goes through RunReport, which loads its own
 * copy by id and shows the filter dialog.
 */
#include "reports/tool/gui/tfreportingtoolmain.h"

#include "core/formrights.h"
#include "core/programidentity.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "forms/gui/formopener.h"
#include "platform/sql/sqlconnection.h"
#include "reports/tool/gui/ribbon.h"
#include "reports/tool/gui/tfreportingtoolfilter.h"
#include "reports/tool/gui/tfreportingtoolpreview.h"
#include "reports/tool/gui/tfrmdesign.h"
#include "reports/tool/gui/tfrmfilter.h"
#include "reports/tool/gui/tfrmtree.h"
#include "reports/tool/reportingtool.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The one tree window, kept in a QPointer that turns null when the window is destroyed. Windows
// made by OpenReportDesign are not entered here.
QPointer<TFReportingToolMain> &openTreeWindow()
{
    static QPointer<TFReportingToolMain> window;
    return window;
}

// A module code of 0 in the program identity counts as not set and gives way to ThisModuleCode.
int moduleCode()
{
    const int code = vp::programIdentity().moduleCode;
    return code ? code : vp::ThisModuleCode;
}

} // namespace

TFReportingToolMain::TFReportingToolMain(TFSDM &module, vp::TranslationEngine *dictionary)
    : TFormML(&module, dictionary)
{
    setObjectName(u"FReportingToolMain"_s);
    setWindowTitle(u"Raporlama Aracı"_s);
    auto *layout = new QVBoxLayout(this);
    Ribbon = new QTabWidget(this);
    Ribbon->setObjectName(u"Ribbon"_s);
    Ribbon->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(Ribbon);
    PC = new QStackedWidget(this);
    layout->addWidget(PC, 1);

    auto *treePage = new QWidget;
    auto *treeLayout = new QVBoxLayout(treePage);
    frmTree1 = new TfrmTree(module, treePage);
    frmTree1->RPanel->hide();
    frmTree1->ATreeDeleteNode->setText(u"Kategori Sil"_s);
    frmTree1->ANewReport->setText(u"Rapor Ekle"_s);
    treeLayout->addWidget(frmTree1, 1);
    cxButton1 = new QPushButton(u"Raporla"_s, treePage);
    treeLayout->addWidget(cxButton1);
    PC->addWidget(treePage);
    // Created without a parent; adding it to the stacked widget makes it a child of the window.
    frmDesign1 = new TfrmDesign(module);
    PC->addWidget(frmDesign1);

    // Creates an action of the window itself, as opposed to those of the two frames. Its body runs
    // through guarded, so its errors are handled in one place.
    const auto own = [this](QAction *&slot, const QString &name, const QString &caption,
                         std::function<void()> run) {
        slot = new QAction(caption, this);
        slot->setObjectName(name);
        addAction(slot);
        connect(slot, &QAction::triggered, this, [this, run] { guarded(run); });
    };
    own(mnuRaporla, u"mnuRaporla"_s, u"Raporla"_s, [this] { mnuRaporlaClick(); });
    own(ARaporDuzenle, u"ARaporDuzenle"_s, u"Rapor Düzenle"_s,
        [this] { dxBarLargeButton16Click(); });
    own(ADownload, u"ADownload"_s, u"Nemra Sunucudan Raporları İndir"_s,
        [this] { dxBarLargeButton17Click(); });
    own(ABakim, u"ABakim"_s, u"Bakım Yap"_s, [this] {
        if (m_data)
            CreateReportTables(*m_data);
    });
    own(Action1, u"Action1"_s, u"Sunucu Modu"_s, [this] {
        // Fetched before close(), so that the rest of the body does not need the window. The
        // opener below creates a new window only if FormClose has cleared openTreeWindow();
        // otherwise it would raise this one.
        TFSDM &sdm = *this->module();
        close();
        OpenStandardReportingTool(sdm);
    });
    // The action is in no ribbon group; the shortcut works because own() adds it to the window.
    Action1->setShortcut(QKeySequence(u"Ctrl+Alt+S"_s));

    using vp::reporttool::addRibbonTab;
    // The rTab constants are used as tab indexes, so the tabs have to be added in the order of
    // those constants: tree, tree design, design, grid design, service.
    vp::reporttool::RibbonTab *main = addRibbonTab(Ribbon, u"Tasarım"_s);
    QToolBar *reports = main->addGroup(u"Rapor"_s);
    reports->addActions({ mnuRaporla, frmTree1->ANewReport, ARaporDuzenle });
    // A second action with a caption for reports; it triggers the tree's one delete action.
    QAction *deleteReport = reports->addAction(u"Rapor Sil"_s);
    connect(deleteReport, &QAction::triggered, frmTree1->ATreeDeleteNode, &QAction::trigger);
    reports->addAction(frmTree1->ATreeCloneReport);
    main->addGroup(u"Rapor Ağacı Tasarımı"_s)
        ->addActions({ frmTree1->ATreeNewNode, frmTree1->ATreeNewSubNode, frmTree1->ATreeDeleteNode,
            frmTree1->ATreeExpand, frmTree1->ATreeColapse, frmTree1->ATreeMoveUp,
            frmTree1->ATreeMoveDown, frmTree1->ATreeMoveLeft, frmTree1->ATreeReorderAll,
            frmTree1->ATreeRename });
    main->addGroup(QString())->addAction(ADownload);
    addRibbonTab(Ribbon, u"Ağaç Tasarım"_s)
        ->addGroup(u"Rapor Ağacı Tasarımı"_s)
        ->addActions({ frmTree1->ATreeNewNode, frmTree1->ATreeNewReport });
    vp::reporttool::RibbonTab *design = addRibbonTab(Ribbon, u"Tasarım"_s);
    QToolBar *definition = design->addGroup(u"Tasarım"_s);
    vp::reporttool::addDropDown(definition, frmDesign1->ASaveReport, { frmDesign1->ASaveToServer });
    definition->addActions({ frmDesign1->ACloneReport, frmDesign1->AUpdateFromServer,
        frmDesign1->AOpenRpr, frmDesign1->AExecuteQuery });
    design->addGroup(u"Yardımcı"_s)
        ->addActions({ frmDesign1->ASqlWizard, frmDesign1->ABestFitAllColumns });
    QToolBar *output = design->addGroup(u"  Raporlama  "_s);
    output->addActions(
        { frmDesign1->APageSetup, frmDesign1->ACreateFRDesing, frmDesign1->ACreateFRDesingDM,
            frmDesign1->ADesignFR, frmDesign1->AClearFRDesign, frmDesign1->AShowAsFR });
    output->addWidget(new QLabel(u"Varsayılan Rapor Çıktısı"_s, output));
    dxBarListItem1 = new QComboBox(output);
    dxBarListItem1->setObjectName(u"dxBarListItem1"_s);
    // The position in this list is the TCrvReportTypes value, as the cast below shows: 0 is the
    // list, 5 is Excel. New entries must keep to that numbering.
    dxBarListItem1->addItems({ u"Liste"_s, u"Liste Önizleme"_s, u"Özel"_s, u"Dinamik (Laser)"_s,
        u"Dinamik (Nokta Vuruşlu)"_s, u"Excel"_s });
    output->addWidget(dxBarListItem1);
    // activated comes only from a choice by the user, so the setCurrentIndex in RibbonTabChanged
    // does not write back into the report.
    connect(dxBarListItem1, &QComboBox::activated, this,
        [this](int index) { frmDesign1->setDefaultReportType(TCrvReportTypes(index)); });
    design->addGroup(u"Sonuç"_s)->addAction(frmDesign1->AShowReport);
    QToolBar *grid = addRibbonTab(Ribbon, u"Grid Tasarım"_s)->addGroup(u"Liste Tasarımı"_s);
    grid->addActions(
        { frmDesign1->AShowAllColumns, frmDesign1->AHideAllColumns, frmDesign1->AResetColumns });
    grid->addWidget(new QLabel(u"Sütun Başlığı"_s, grid));
    txtColumnCaption = new QLineEdit(grid);
    txtColumnCaption->setObjectName(u"txtColumnCaption"_s);
    grid->addWidget(txtColumnCaption);
    grid->addActions({ frmDesign1->AFocusPreColumn, frmDesign1->AFocusNextColumn,
        frmDesign1->AMoveColumnLeft, frmDesign1->AMoveColumnRight });
    addRibbonTab(Ribbon, u"Servis"_s)->addGroup(QString())->addAction(ABakim);
    Ribbon->setTabVisible(rTabServis, false);
    // These two tabs belong to a control and stay hidden until it gets the focus; eventFilter
    // shows and hides them.
    for (const int context : { int(rTabTreeDesign), int(rTabGridTasarim) }) {
        Ribbon->setTabToolTip(context, QString::fromUtf16(ContextCaption));
        Ribbon->setTabVisible(context, false);
    }
    frmTree1->TTree->installEventFilter(this);
    frmDesign1->cxGrid1->installEventFilter(this);

    connect(cxButton1, &QPushButton::clicked, mnuRaporla, &QAction::trigger);
    connect(Ribbon, &QTabWidget::currentChanged, this, [this](int i) { RibbonTabChanged(i); });
    connect(frmTree1->TTree, &QTreeWidget::itemDoubleClicked, mnuRaporla, &QAction::trigger);
    // textEdited is raised by typing only. The text set when another column gets the focus
    // therefore does not change that column's caption.
    connect(txtColumnCaption, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (frmDesign1->focusedColumn())
            frmDesign1->setPropertyValue(u"Başlık"_s, text);
    });
    bindFrames();
}

// Both frames let go of their reports here, while m_central still lives: the members are destroyed
// after this body, and the child frames only after the members. The design goes first, as it may
// show the definition the tree holds.
TFReportingToolMain::~TFReportingToolMain()
{
    frmDesign1->ClearDesign();
    frmTree1->ReleaseTree();
    // The comparison keeps a window opened for a single design from clearing the entry of the tree
    // window.
    if (openTreeWindow() == this)
        openTreeWindow() = nullptr;
}

template <typename Body> void TFReportingToolMain::guarded(Body &&body)
{
    vp::runUserAction(module()->ui(), std::forward<Body>(body));
}

// Connects the frames, which do not know each other, through callbacks: the tree switches the
// ribbon to the design, and the design reports saves, column focus and run requests to this
// window.
void TFReportingToolMain::bindFrames()
{
    frmTree1->OnStartDesign = [this](TCrvReportDesigner *) { Ribbon->setCurrentIndex(rTabDesign); };
    frmTree1->OnNewReport = [this](TCrvReportDesigner *) {
        m_switching = true;
        Ribbon->setCurrentIndex(rTabDesign);
        m_switching = false;
    };
    frmTree1->showPreview = [](TCrvReportDesigner &d, TfrmFilter &frame, TCrvReportTypes kind) {
        ShowReportPreview(d, frame, kind);
    };
    frmDesign1->OnReportSaved = [this](TCrvReportDesigner *d) {
        // A node is added only for the tree's own definition and only in a window with a tree;
        // setUpDesign leaves m_list null, so saving there adds none.
        if (d && frmTree1->definition() == d && m_list)
            frmTree1->FindOrAddNode(*d);
    };
    frmDesign1->OnFocusedColumnChanged = [this](vp::reporttool::GridColumn *c) {
        txtColumnCaption->setText(c ? c->caption : QString());
    };
    frmDesign1->runReport = [this](TCrvReportDesigner &d) {
        RunReport(*module(), GuidText(d.ReportId), d.Cnn, d.CnnList);
    };
}

// Sets the window up around the report tree. The window takes over central, while data and list
// stay plain pointers; list may point to the connection inside central, whose address does not
// change with the move. Without a list connection, data serves as both.
void TFReportingToolMain::setUp(vp::sql::SqlConnection &data, int moduleId,
    const QString &databaseName, vp::sql::SqlConnection *list, const QString &rightsCode,
    std::unique_ptr<vp::sql::SqlConnection> central)
{
    m_central = std::move(central);
    m_data = &data;
    m_list = list ? list : &data;
    m_rightsCode = rightsCode;
    m_database = databaseName;
    m_moduleId = moduleId;
    frmDesign1->DatabaseName = databaseName;
    frmTree1->DatabaseName = databaseName;
    if (databaseName == vp::reporttool::StandardDatabase)
        setWindowTitle(windowTitle() + u" (Server Mod)"_s);
    // When the tree cannot be read, the error is shown and CreateReportTables runs on the data
    // connection. That step reports its own errors, so the window comes up in either case.
    try {
        frmTree1->OpenTree(data, frmDesign1, rightsCode, m_list, databaseName, moduleId);
    } catch (const std::exception &e) {
        vp::showActionError(module()->ui(), e);
        vp::runUserAction(module()->ui(), [&] { CreateReportTables(data); });
    }
    Ribbon->setCurrentIndex(rTabTreeMain);
    Ribbon->setTabVisible(rTabDesign, false);
    // Set explicitly, because the ribbon raises currentChanged only when the tab really changes.
    PC->setCurrentIndex(0);
}

// Sets the window up for one definition, which stays the caller's and has to outlive the design.
// The tree is not opened and its tabs are hidden.
void TFReportingToolMain::setUpDesign(TCrvReportDesigner &definition, const QString &databaseName)
{
    m_data = definition.Cnn;
    m_list = nullptr;
    m_database = databaseName;
    frmDesign1->DatabaseName = databaseName;
    frmTree1->DatabaseName = databaseName;
    Ribbon->setTabVisible(rTabTreeMain, false);
    Ribbon->setTabVisible(rTabTreeDesign, false);
    Ribbon->setTabVisible(rTabDesign, true);
    Ribbon->setCurrentIndex(rTabDesign);
    PC->setCurrentIndex(1);
    frmDesign1->ShowDesign(&definition);
}

void TFReportingToolMain::RibbonTabChanged(int index)
{
    // The box shows the default output of the report in the design, read again each time the tab
    // is entered.
    if (index == rTabDesign)
        dxBarListItem1->setCurrentIndex(int(frmDesign1->DefaultReportType()));
    // The design and grid design tabs share page 1; every other tab shows the tree.
    PC->setCurrentIndex(index == rTabDesign || index == rTabGridTasarim ? 1 : 0);
    // setUp hides the design tab until it is first needed. On the grid tab it has to be visible as
    // well, since eventFilter returns to it when the grid loses the focus.
    if (index == rTabDesign || index == rTabGridTasarim)
        Ribbon->setTabVisible(rTabDesign, true);
}

// Shows a control's tab while that control has the focus. The event is only watched and goes on to
// the base class, so the control still receives it.
bool TFReportingToolMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Another window or a pop-up taking the focus leaves the control where it was.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            const bool in = event->type() == QEvent::FocusIn;
            if (watched == frmTree1->TTree) {
                showContext(rTabTreeDesign, in);
            } else if (watched == frmDesign1->cxGrid1) {
                // The grid tab is left before showContext hides it; otherwise QTabWidget would
                // choose the next current tab itself.
                if (!in && Ribbon->currentIndex() == rTabGridTasarim && !focusInRibbon())
                    Ribbon->setCurrentIndex(rTabDesign);
                showContext(rTabGridTasarim, in);
            }
        }
    }
    return TFormML::eventFilter(watched, event);
}

bool TFReportingToolMain::focusInRibbon() const
{
    // When a FocusOut arrives, focusWidget() already names the widget that is getting the focus,
    // so this tells whether the focus is moving into the ribbon.
    const QWidget *focus = QApplication::focusWidget();
    return focus && Ribbon->isAncestorOf(focus);
}

void TFReportingToolMain::showContext(int tab, bool show)
{
    // The column caption typed on the grid's tab moves the focus there: the tab stays.
    if (!show && focusInRibbon())
        return;
    Ribbon->setTabVisible(tab, show);
}

// Clears the entry on closing instead of waiting for the destructor, so a tool opened straight
// afterwards gets a new window. The destructor repeats both steps for a window destroyed without
// being closed.
void TFReportingToolMain::FormClose(CloseAction &action)
{
    TFormML::FormClose(action);
    frmDesign1->ClearDesign();
    if (openTreeWindow() == this)
        openTreeWindow() = nullptr;
}

void TFReportingToolMain::mnuRaporlaClick()
{
    QString guid;
    try {
        guid = frmTree1->GetSelectedReportGuid(true);
    } catch (const std::exception &) {
        // The first preparation may fail on a report the tree just read; it is taken once more.
        guid = frmTree1->GetSelectedReportGuid(true);
    }
    if (guid.isEmpty() || !m_data)
        return;
    RunReport(*module(), guid, m_data, m_list);
}

void TFReportingToolMain::dxBarLargeButton16Click()
{
    QString guid;
    try {
        guid = frmTree1->GetSelectedReportGuid(true);
    } catch (const std::exception &) {
        // A selection whose report cannot be prepared ends the command without a message.
        return;
    }
    if (guid.isEmpty())
        return;
    frmTree1->AEditReportExecute();
    TCrvReportDesigner *d = frmTree1->definition();
    // The node's title is updated only if the tree still holds the report that was selected before
    // the edit; otherwise the caption of another report would land on this node.
    if (!d || GuidText(d->ReportId) != guid)
        return;
    if (auto *node = frmTree1->focusedNode())
        node->title = d->ReportCaption();
}

void TFReportingToolMain::dxBarLargeButton17Click()
{
    if (!m_data)
        return;
    // In this mode m_list already is the connection to the standard reports, so no second one is
    // opened.
    if (m_database == vp::reporttool::StandardDatabase) {
        vp::reporttool::DownloadStandardReports(*module(), *m_list, *m_data, m_moduleId);
        return;
    }
    // This connection lives only for the download and is released on return, also when opening or
    // downloading throws.
    auto central = vp::reporttool::CentralConnection(*module(), u"ReportToolDownload"_s);
    central->open();
    vp::reporttool::DownloadStandardReports(*module(), *central, *m_data, m_moduleId);
}

TFReportingToolMain *ShowReportingToolMain(TFSDM &module, vp::sql::SqlConnection &data,
    int moduleId, const QString &databaseName, vp::sql::SqlConnection *list,
    const QString &rightsCode, std::unique_ptr<vp::sql::SqlConnection> central)
{
    // An open window is brought to the front as it is. The other arguments are not applied to it,
    // and a central connection passed in is released on return.
    if (TFReportingToolMain *open = openTreeWindow()) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    auto *window = new TFReportingToolMain(module);
    // The window is shown without blocking and has no other owner, so it deletes itself on
    // closing.
    window->setAttribute(Qt::WA_DeleteOnClose);
    openTreeWindow() = window;
    window->setUp(data, moduleId, databaseName, list, rightsCode, std::move(central));
    window->show();
    return window;
}

TFReportingToolMain *OpenReportingTool(TFSDM &module)
{
    return ShowReportingToolMain(module, module.DB, moduleCode(),
        vp::reporttool::SetupDatabase.toString(), nullptr, vp::loginRightsCode());
}

TFReportingToolMain *OpenStandardReportingTool(TFSDM &module)
{
    auto central = vp::reporttool::CentralConnection(module, u"ReportToolCentral"_s);
    // The plain pointer is taken before the move. Calling central.get() among the arguments below
    // could yield null, as C++ does not fix the order in which they are evaluated.
    vp::sql::SqlConnection *list = central.get();
    const bool opened = vp::runUserAction(module.ui(), [&] { central->open(); });
    if (!opened)
        return nullptr;
    return ShowReportingToolMain(module, module.DB, moduleCode(),
        vp::reporttool::StandardDatabase.toString(), list, vp::loginRightsCode(),
        std::move(central));
}

// Runs the design modally in a window of its own, next to a tree window that may be open. It
// returns only when the window closes, so the caller's definition has to live just that long.
void OpenReportDesign(TCrvReportDesigner &definition, const QString &databaseName)
{
    TFReportingToolMain window(definition.module());
    window.setUpDesign(definition, databaseName);
    window.exec();
    // Lets go of the caller's definition before the window is destroyed. FormClose and the
    // destructor call ClearDesign too, so it must stand repeated calls.
    window.frmDesign1->ClearDesign();
}

// Loads a fresh copy of the report by its id, so changes saved in a design are picked up. A null
// data or list connection stands for the module's own. The call returns once the filter dialog is
// closed.
void RunReport(TFSDM &module, const QString &guidText, vp::sql::SqlConnection *data,
    vp::sql::SqlConnection *list)
{
    auto d = vp::reporttool::LoadReportToRun(module, guidText, data ? *data : module.DB,
        list ? list : &module.DB, vp::loginRightsCode());
    if (!d)
        return;
    // This frame is never shown; it only carries the definition and the criteria into the dialog.
    // It is released before d, which it refers to, goes away.
    TfrmFilter frame(module);
    frame.InitFilter(*d);
    ShowFilterDialog(frame, true);
    frame.ReleaseFilter();
}

// Looks for the report under the file's name and runs it if found; otherwise the file is imported
// and opened in the design.
void OpenRprInReportingTool(TFSDM &module, const QString &rprFullPath)
{
    const QString name = QFileInfo(rprFullPath).fileName();
    std::unique_ptr<vp::sql::SqlConnection> central;
    const QString server = module.ReadConfigValue(vp::reporttool::SettingsSection.toString(),
        vp::reporttool::CentralServerKey.toString(), {});
    // The central connection is optional. If no server is configured or opening fails, central
    // stays null and the search goes on with the module's own connection.
    if (!server.trimmed().isEmpty()) {
        central = vp::reporttool::CentralConnection(module, u"ReportToolRprCentral"_s);
        if (!vp::runUserAction(module.ui(), [&] { central->open(); }))
            central.reset();
    }
    std::unique_ptr<TCrvReportDesigner> found;
    // A failed search ends here and is not taken for a missing report, which would import the
    // file.
    if (!vp::runUserAction(module.ui(), [&] {
            found = vp::reporttool::LoadReportByName(
                module, module.DB, central.get(), name, central != nullptr);
        }))
        return;
    if (found) {
        const QString guid = GuidText(found->ReportId);
        // RunReport loads its own copy, so this one is released first; its id has been copied
        // above.
        found.reset();
        RunReport(module, guid);
        return;
    }
    auto d = ImportRprFile(module, moduleCode(), rprFullPath);
    if (!d)
        return;
    // The imported definition gets the module's connections before the design, since setUpDesign
    // takes its data connection from the definition.
    d->Cnn = &module.DB;
    d->CnnList = &module.DB;
    d->DatabaseName = vp::reporttool::SetupDatabase.toString();
    OpenReportDesign(*d, vp::reporttool::SetupDatabase.toString());
}

// Registers the tree window with the form registry. The factory makes the same entry in
// openTreeWindow() as ShowReportingToolMain, so a later call there raises this window, but it
// leaves showing it to whoever asked for the form.
void registerReportingToolScreens(vp::gui::FormRegistry &registry)
{
    registry.add(u"TFReportingToolMain"_s,
        [](TFSDM *module, vp::TranslationEngine *dictionary) -> vp::gui::TFormML * {
            if (!module)
                return nullptr;
            auto *window = new TFReportingToolMain(*module, dictionary);
            openTreeWindow() = window;
            window->setUp(module->DB, moduleCode(), vp::reporttool::SetupDatabase.toString(),
                nullptr, vp::loginRightsCode());
            return window;
        });
}
