/*
 * Builds the main window and carries the program from the first login to its end. The constructor
 * sets up menu, toolbar, pages and status bar; the first showing queues FormShow, which logs the
 * user in and then applies the settings. Commands run inside vp::runUserAction and open screens
 * through FormOpener::current(). The module's SQL panel draws into the memos here through a
 * listener, set after the memos exist. m_ending marks that the end has been asked for, so closing
 * no longer asks and ready is not called.
 */
#include "shell/tfmain.h"

#include "core/login.h"
#include "core/loginstate.h"
#include "core/tfsdm.h"
#include "forms/gui/formopener.h"
#include "forms/gui/formtabstrip.h"
#include "forms/gui/formtranslator.h"
#include "forms/gui/languagemenu.h"
#include "forms/translationengine.h"
#include "park/girissatis.h"
#include "park/gunsonu.h"
#include "park/parktables.h"
#include "park/tfdm.h"
#include "platform/sql/sqldialect.h"
#include "reports/fastreport/reportrunners.h"
#include "shell/mainmenu.h"
#include "shell/tflogin.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vp::gui {

namespace {

    // The design caption of a menu entry; translation always starts again from it.
    constexpr char DesignCaption[] = "vpDesignCaption";

    // A "&" before a blank belongs to the caption ("Anahtar Al & Ver"); any other marks the
    // letter of the shortcut.
    QString menuText(const QString &caption)
    {
        QString text = caption;
        // QAction shows "&&" as one ampersand: "Anahtar Al & Ver" becomes "Anahtar Al && Ver",
        // while "&Run SQL" has no blank after the sign and keeps its shortcut letter.
        return text.replace(u"& "_s, u"&& "_s);
    }

    // The property keeps the caption before menuText doubles its ampersands, because
    // translateMenus looks up that text. The action is returned disabled; buildMenu enables it
    // once it has work to do.
    QAction *command(QMenu *menu, const QString &caption, const QKeySequence &key = {})
    {
        QAction *a = menu->addAction(menuText(caption));
        a->setProperty(DesignCaption, caption);
        if (!key.isEmpty())
            a->setShortcut(key);
        // A command without a screen behind it yet stays visible, disabled.
        a->setEnabled(false);
        return a;
    }

    QMenu *subMenu(QWidget *parent, const QString &title)
    {
        auto *menu = new QMenu(menuText(title), parent);
        // The caption goes on the menu's action, not on the menu, since translateMenus goes
        // through the QActions.
        menu->menuAction()->setProperty(DesignCaption, title);
        return menu;
    }

    QMenu *subMenu(QMenu *parent, const QString &title)
    {
        // The cast picks the overload for QWidget; without it this function would call itself
        // without end.
        QMenu *menu = subMenu(static_cast<QWidget *>(parent), title);
        parent->addMenu(menu);
        return menu;
    }

    QPlainTextEdit *memo(const QString &name, QWidget *parent)
    {
        auto *edit = new QPlainTextEdit(parent);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        // Long statements stay on one line and are scrolled sideways, so one traced line remains
        // one line of the memo.
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        return edit;
    }

} // namespace

TFMain::TFMain(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : QMainWindow(parent)
    , m_module(module)
    , m_dictionary(dictionary)
{
    setObjectName(u"FMain"_s);
    setWindowTitle(u"Corvana ViroDora Otomasyonu"_s);
    buildMenu();
    buildToolBar();
    buildPages();
    buildStatusBar();

    m_module.sqlPanel.setPageControl(true);
    m_module.sqlPanel.setActivePage(0);
    m_module.sqlPanel.setMemoVisible(vp::SqlTracePanel::Memo::Sql, false);
    // The listener draws into the memos, so it must come after buildPages. It captures this
    // window, which is why the destructor takes it away again.
    m_module.sqlPanel.setListener(
        [this](vp::SqlTracePanel::Memo m) { redrawMemo(m == vp::SqlTracePanel::Memo::SqlError); });
    // The panel is told which page is in front; the 0 set above matches the SQL tab, which is
    // added first.
    connect(m_sqlPages, &QTabWidget::currentChanged, this,
        [this](int page) { m_module.sqlPanel.setActivePage(page); });
}

TFMain::~TFMain()
{
    // The module outlives the window: nothing may draw into the memos once they are gone.
    m_module.sqlPanelActive = false;
    m_module.sqlPanel.setListener({});
    m_module.sqlPanel.setPageControl(false);
}

// Turns the rows of mainMenuRows() into menus and actions. Screens must be registered and the
// FormOpener must exist before this runs: an entry whose class is not registered stays disabled
// for good, and without an opener the language menu is not made. The table must also hold an
// enabled changePassword row, because m_passwordAction is used at the end without a test.
void TFMain::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(u"AnaMenu"_s);
    // The commands with work of their own; every other row opens its registered screen.
    const QHash<QString, std::function<void()>> commands {
        { u"login"_s, [this] { RunLogin(); } },
        { u"changePassword"_s,
            [this] {
                if (m_passwordChange)
                    m_passwordChange();
            } },
        { u"programSettings"_s, [this] { m_module.EditProgramSettings(); } },
        { u"computerSettings"_s, [this] { m_module.EditComputerSettings(); } },
        { u"archiveDayReports"_s, [this] { vp::park::ArchiveDayReportsCommand(m_module); } },
        { u"instantStatusReport"_s, [this] { AnlikDurumRaporuClick(); } },
        { u"closeDay"_s,
            [] {
                if (FDM)
                    vp::park::CloseDay(*FDM);
            } },
        // "Genel Bakım" has no work of its own in this program.
        { u"generalUpkeep"_s, [] {} },
        { u"sqlMessages"_s, [this] { SqlMesajClick(); } },
        { u"calculator"_s, [this] { m_module.RunCalculator(); } },
        { u"exit"_s, [this] { close(); } },
        { u"agencyEntry"_s, [this] { OpenEntrySale(vp::park::GirisAcenta); } },
        { u"localWalkIn"_s, [this] { OpenEntrySale(vp::park::GirisYerliMunferit); } },
        { u"foreignWalkIn"_s, [this] { OpenEntrySale(vp::park::GirisYabanciMunferit); } },
        { u"spendingCardDesk"_s, [this] { OpenSpendingCardDesk(); } },
        { u"runReportFile"_s, [this] { RunReportFile(); } },
        { u"reportDesigner"_s,
            [this] {
                // A result of true means the user is turned away; RunReportFile and
                // AnlikDurumRaporuClick read it the same way.
                if (!YetkiSeviyeKontrol(m_module))
                    m_module.openFormByClassName(u"TFRaporTas"_s, 0, true);
            } },
    };
    // Submenus whose entries come from code instead of from rows; the function receives the parent
    // menu and the caption.
    const QHash<QString, std::function<void(QMenu *, const QString &)>> menuCommands {
        { u"languageMenu"_s,
            [](QMenu *parent, const QString &caption) {
                if (FormOpener *opener = FormOpener::current())
                    fillLanguageMenu(subMenu(parent, caption), *opener);
            } },
    };

    QHash<QString, QMenu *> menus;
    // Finds a menu by its full path and creates what is missing on the way up. For "A/B/C" it puts
    // A on the bar, B into A and C into B; a later "A/B/D" finds A/B in the hash and creates just
    // D. It is a std::function because a lambda cannot call itself by its name.
    const std::function<QMenu *(const QString &)> menuAt = [&](const QString &path) {
        if (QMenu *menu = menus.value(path))
            return menu;
        const qsizetype cut = path.lastIndexOf(u'/');
        QMenu *menu = nullptr;
        if (cut < 0) {
            menu = subMenu(static_cast<QWidget *>(this), path);
            bar->addMenu(menu);
        } else {
            menu = subMenu(menuAt(path.left(cut)), path.mid(cut + 1));
        }
        menus.insert(path, menu);
        return menu;
    };
    for (const MenuRow &row : mainMenuRows()) {
        // "A/B" splits into the parent "A" and the caption "B". Without a slash the index is -1,
        // and mid(0) yields the whole path as caption.
        const qsizetype cut = row.path.lastIndexOf(u'/');
        const QString caption = row.path.mid(cut + 1);
        if (row.opens == MenuOpens::SubMenu) {
            if (!row.command.isEmpty()) {
                const auto fill = menuCommands.constFind(row.command);
                // A command name that the hash does not know stops the program at start, so a
                // mistyped table row shows at once and not when a user clicks it.
                if (fill == menuCommands.cend())
                    qFatal(
                        "The main menu's row %s names no menu command", qUtf8Printable(row.path));
                fill.value()(menuAt(row.path.left(cut)), caption);
            } else {
                // A plain submenu row creates its menu at this point of the order, even if no
                // entry follows, and sets its visibility.
                menuAt(row.path)->menuAction()->setVisible(row.visible);
            }
            continue;
        }
        QAction *action = command(menuAt(row.path.left(cut)), caption, QKeySequence(row.key));
        action->setVisible(row.visible);
        if (row.data.isValid())
            action->setData(row.data);
        // Stays empty for a kind of row that is neither a command nor a screen; such an entry
        // remains disabled.
        std::function<void()> work;
        if (row.opens == MenuOpens::Command) {
            const auto found = commands.constFind(row.command);
            if (found == commands.cend())
                qFatal("The main menu's row %s names no command", qUtf8Printable(row.path));
            work = found.value();
        } else if (row.opens == MenuOpens::Window || row.opens == MenuOpens::Modal) {
            // The row is captured by value, because the action uses it long after this loop has
            // ended.
            work = [this, row] { openScreen(row); };
        }
        // A command can name a class too; then it also needs that screen to be registered.
        if (!work || (!row.className.isEmpty() && !formRegistry().contains(row.className)))
            continue;
        action->setEnabled(true);
        // The guard is asked inside runUserAction, since it may itself abort with a message, and
        // that has to end the action like an abort in the work.
        connect(action, &QAction::triggered, this, [this, guard = row.guard, work] {
            vp::runUserAction(m_module.ui(), [this, guard, &work] {
                if (passesGuard(guard))
                    work();
            });
        });
        // Kept so that setPasswordChange can switch the entry on once a change dialog is handed
        // in.
        if (row.command == u"changePassword"_s)
            m_passwordAction = action;
    }
    m_passwordAction->setEnabled(bool(m_passwordChange));

    m_onlineSupport = new QAction(u"Canlı Destek"_s, this);
    m_onlineSupport->setObjectName(u"btnCanliDestek"_s);
    m_onlineSupport->setProperty(DesignCaption, m_onlineSupport->text());
}

void TFMain::RunReportFile()
{
    if (YetkiSeviyeKontrol(m_module))
        return;
    // The service code is asked for when the setting is "1". The lines below rely on
    // AbortWithMessage not returning.
    if (m_module.ReadConfigValue(u"Yetkilendirme"_s, u"Raporlama Sistemi Sifreli"_s, u"0"_s)
            == u"1"_s
        && !m_module.AskServiceCode())
        m_module.AbortWithMessage(
            m_module.TranslateText(u"Yetkili Değilsiniz. Bu Modulu Kullanamazsınız..."_s, true));
    const QString folder = TFSDM::ProgramSubFolder(u"RPR"_s);
    const QString path = QFileDialog::getOpenFileName(this, QString(), folder, u"RAPORLAR (*)"_s);
    if (path.isEmpty())
        return;
    // The runner gets the bare file name: a chosen ".../RPR/AQ1001.FR3" is passed as "AQ1001.FR3".
    if (vp::fastreport::ReportRunners *runners = vp::fastreport::ReportRunners::current())
        runners->RaporHazirla(QFileInfo(path).fileName(), u"1.0"_s);
}

void TFMain::AnlikDurumRaporuClick()
{
    if (YetkiSeviyeKontrol(m_module))
        return;
    // Runs before the report is started, and also when no report runner exists.
    SP_REZKISI_PFOLYOTURID_UPD(m_module);
    if (vp::fastreport::ReportRunners *runners = vp::fastreport::ReportRunners::current())
        runners->RunFastReport(u"AQ1001.FR3"_s, nullptr);
}

// Has three ways to answer: true lets the command run, false drops it silently, and an abort ends
// it with a message. Must therefore be called inside runUserAction.
bool TFMain::passesGuard(MenuGuard guard)
{
    switch (guard) {
    case MenuGuard::None:
        return true;
    case MenuGuard::SystemPassword:
        return m_module.AskSystemPassword();
    case MenuGuard::RightLevel5:
        // Level 4 is refused and 5 passes, as the message says. AbortWithMessage leaves the
        // method, so the return below is reached by permitted users.
        if (vp::loginState().rightLevel < 5)
            m_module.AbortWithMessage(u"Yetki Seviyeniz 4 ten büyük olmalıdır"_s);
        return true;
    // Not a check but work to be done before the screen opens; it lets the command pass, also when
    // FDM is not set.
    case MenuGuard::DailyPreparation:
        if (FDM)
            FDM->GunlukHazirlik();
        return true;
    }
    return false;
}

// A modal screen gets a reference that lives for this call. A windowed one gets the entry of
// m_screens for its class, which is created empty on first use and kept, so the opener is handed
// the same reference at the next opening. The filter is passed on for windowed screens.
void TFMain::openScreen(const MenuRow &row)
{
    FormOpener *opener = FormOpener::current();
    if (!opener)
        return;
    if (row.opens == MenuOpens::Modal) {
        QPointer<TFormML> reference;
        opener->ShowFormModal(row.className, reference, 0, this);
    } else {
        opener->OpenForm(row.className, m_screens[row.className], 0, this, false, row.filter);
    }
}

void TFMain::buildToolBar()
{
    m_toolBar = addToolBar(u"Standart"_s);
    m_toolBar->setObjectName(u"Standart"_s);
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Buttons start out disabled, like menu commands, and carry their design caption for
    // translateMenus.
    const auto button = [this](const QString &caption) {
        QAction *a = m_toolBar->addAction(menuText(caption));
        a->setProperty(DesignCaption, caption);
        a->setEnabled(false);
        return a;
    };
    // The keys shown on the buttons belong to the menu commands of the same kind; only F7 has
    // no menu command, so only its button carries the key (two actions on one key fire neither).
    const auto entrySale = [this, button](const QString &caption, int kind) {
        // The button is made before the registry is asked, so it keeps its place in the bar,
        // greyed out, when the screen is missing.
        QAction *a = button(caption);
        if (!formRegistry().contains(u"TFAquaGirisKarti"_s))
            return;
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this, kind] {
            vp::runUserAction(m_module.ui(), [this, kind] { OpenEntrySale(kind); });
        });
    };
    entrySale(u"F2: Acenta Girişi"_s, vp::park::GirisAcenta);
    entrySale(u"F3:Münferit Girişi"_s, vp::park::GirisYerliMunferit);
    entrySale(u"F4:Yab. Mün. Girişi"_s, vp::park::GirisYabanciMunferit);
    // The park folio list has a toolbar button only; the customer query's button does what
    // its menu command does.
    const auto screenButton = [this](QAction *a, const QString &className, bool modal) {
        if (!formRegistry().contains(className))
            return;
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this, className, modal] {
            vp::runUserAction(m_module.ui(), [this, className, modal] {
                // A row with just the kind and the class is enough for openScreen. Going through
                // it makes button and menu command share the reference in m_screens for a windowed
                // screen.
                MenuRow row;
                row.opens = modal ? MenuOpens::Modal : MenuOpens::Window;
                row.className = className;
                openScreen(row);
            });
        });
    };
    screenButton(button(u"Park Folyo"_s), u"TFParkFolyo"_s, false);
    button(u"F8:Fatura Listesi"_s);
    QAction *spendingDesk = button(u"F5: Harcama Kartı"_s);
    if (formRegistry().contains(u"TFPMHarcamaKarti"_s)) {
        spendingDesk->setEnabled(true);
        connect(spendingDesk, &QAction::triggered, this,
            [this] { vp::runUserAction(m_module.ui(), [this] { OpenSpendingCardDesk(); }); });
    }
    QAction *customerQuery = button(u"F7: Müşteri Sorgu"_s);
    customerQuery->setShortcut(QKeySequence(Qt::Key_F7));
    screenButton(customerQuery, u"TFMusteriSorgula"_s, true);
    button(u"Acenta Tahsilat"_s)->setVisible(false);
    button(u"Kasa İşlemleri"_s)->setVisible(false);
}

void TFMain::buildPages()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_pages = new QTabWidget(central);
    m_pages->setObjectName(u"PC"_s);
    layout->addWidget(m_pages, 1);

    m_startPage = new QWidget(m_pages);
    m_startPage->setObjectName(u"tsAna"_s);
    auto *startLayout = new QVBoxLayout(m_startPage);
    auto *title = new QLabel(u"Corvana ViroDora"_s, m_startPage);
    title->setObjectName(u"lblBaslik"_s);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    // Three times the standard size: 9 points become 27.
    font.setPointSize(font.pointSize() * 3);
    font.setBold(true);
    title->setFont(font);
    startLayout->addWidget(title);
    m_pages->addTab(m_startPage, QString());

    m_sqlPage = new QWidget(m_pages);
    m_sqlPage->setObjectName(u"tsSQL"_s);
    auto *sqlLayout = new QVBoxLayout(m_sqlPage);
    sqlLayout->setContentsMargins(0, 0, 0, 0);
    m_sqlPages = new QTabWidget(m_sqlPage);
    m_sqlPages->setObjectName(u"PCMain"_s);
    sqlLayout->addWidget(m_sqlPages);
    m_sqlMemo = memo(u"mmoSQL"_s, m_sqlPages);
    m_sqlMemo->setVisible(false);
    // The memo sits inside a page of its own because QTabWidget shows and hides its pages itself.
    // That way SqlMesajClick can hide the memo without disturbing the tab.
    auto *sqlTab = new QWidget(m_sqlPages);
    auto *sqlTabLayout = new QVBoxLayout(sqlTab);
    sqlTabLayout->setContentsMargins(0, 0, 0, 0);
    sqlTabLayout->addWidget(m_sqlMemo);
    m_sqlPages->addTab(sqlTab, u"SQL"_s);
    m_sqlErrorMemo = memo(u"mmoSQLError"_s, m_sqlPages);
    m_sqlPages->addTab(m_sqlErrorMemo, u"Errors"_s);

    // "Run SQL" carries its statement memo, buttons and grid without work of their own.
    auto *runPage = new QWidget(m_sqlPages);
    auto *runLayout = new QVBoxLayout(runPage);
    auto *statement = new QPlainTextEdit(runPage);
    statement->setObjectName(u"mmoRunSQL"_s);
    runLayout->addWidget(statement);
    auto *buttons = new QHBoxLayout;
    for (const QString &c : { u"Oto Genişlik"_s, u"Tümünü Gizle"_s, u"&Run SQL"_s })
        buttons->addWidget(new QPushButton(c, runPage));
    buttons->addStretch();
    buttons->addWidget(new QLabel(u"Kayıt Sayısı"_s, runPage));
    runLayout->addLayout(buttons);
    runLayout->addWidget(new QTableView(runPage), 1);
    m_sqlPages->addTab(runPage, u"Run SQL"_s);
    m_pages->addTab(m_sqlPage, u"SQL Göster"_s);

    auto *calendar = new QWidget(m_pages);
    calendar->setObjectName(u"tsTakvim"_s);
    m_pages->addTab(calendar, u"Takvim"_s);

    // The form tab strip "PCForms" of the windowed screens, along the bottom edge; the form
    // opener finds it on this window.
    m_formTabArea = new QWidget(central);
    m_formTabArea->setObjectName(u"pnlForms"_s);
    auto *formTabs = new QVBoxLayout(m_formTabArea);
    formTabs->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_formTabArea);
    // Kept in a member because closeOtherForms removes the tabs of the forms it closes.
    m_formTabs = new FormTabStrip(&m_module, m_formTabArea);

    setCentralWidget(central);
    // Comes last, as it needs the tab widget and the start page; the window begins without its tab
    // bar.
    showPageTabs(false);
}

void TFMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(u"SB"_s);
    // Minimum widths of the four panels, where 0 sets none. Panel 1 has the stretch factor and
    // takes the remaining width; panel 3 is hidden but can still be written and read by its
    // number.
    const int widths[] = { 400, 300, 70, 0 };
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(u"SBPanel"_s + QString::number(i));
        if (widths[i] > 0)
            panel->setMinimumWidth(widths[i]);
        bar->addWidget(panel, i == 1 ? 1 : 0);
        m_panels << panel;
    }
    m_panels.at(3)->setVisible(false);
}

// The daily preparation runs first, then the exchange rates are checked, and then the entry screen
// opens. With rates missing the user gets a message and the rate screen instead, and has to start
// the sale again afterwards. Without FDM the preparation is skipped.
void TFMain::OpenEntrySale(int girisTuru)
{
    if (FDM)
        FDM->GunlukHazirlik();
    FormOpener *opener = FormOpener::current();
    if (!opener)
        return;
    if (!vp::park::GirisKuruVar(m_module)) {
        m_module.ShowMessageForm(u"Döviz Kurları Girilmemiş"_s);
        // The rate screen is a window, so its reference is kept in m_screens; the modal entry
        // screen below makes do with a local one.
        opener->OpenForm(u"TFKurGir2"_s, m_screens[u"TFKurGir2"_s], 0, this);
        return;
    }
    // The opener's filter names the entry kind of the screen; it is shown modally.
    QPointer<TFormML> screen;
    opener->OpenForm(u"TFAquaGirisKarti"_s, screen, 0, this, true, QString::number(girisTuru));
}

void TFMain::OpenSpendingCardDesk()
{
    // The same preparation as in OpenEntrySale, but without the check of the exchange rates.
    if (FDM)
        FDM->GunlukHazirlik();
    if (FormOpener *opener = FormOpener::current()) {
        QPointer<TFormML> screen;
        opener->OpenForm(u"TFPMHarcamaKarti"_s, screen, 0, this, true);
    }
}

void TFMain::setPasswordChange(std::function<void()> change)
{
    m_passwordChange = std::move(change);
    // Handing in an empty function disables the menu entry again.
    m_passwordAction->setEnabled(bool(m_passwordChange));
}

void TFMain::setStatusPanelText(int panel, const QString &text)
{
    if (QLabel *label = statusPanel(panel))
        label->setText(text);
}

QString TFMain::statusPanelText(int panel) const
{
    QLabel *label = statusPanel(panel);
    return label ? label->text() : QString();
}

QLabel *TFMain::statusPanel(int panel) const
{
    // The one bounds check for reading and writing: with four panels 0 to 3 are valid, while -1 or
    // 4 gives null, so a text for it is dropped and reading gives an empty string.
    return panel >= 0 && panel < m_panels.size() ? m_panels.at(panel) : nullptr;
}

bool TFMain::sqlPanelOpen() const { return m_sqlMemoShown; }

void TFMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window that is hidden and shown again gets another show event; the flag keeps that from
    // starting a second login.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The login waits until the window is on the screen and the event loop runs.
    QMetaObject::invokeMethod(
        this, [this] { FormShow(); }, Qt::QueuedConnection);
}

void TFMain::FormShow()
{
    vp::loginState().rightLevel = 7;
    // RunLogin has already asked for the end of the program when it returns false.
    if (!RunLogin())
        return;
    vp::runUserAction(m_module.ui(), [this] {
        showPageTabs(m_sqlMemoShown);
        m_module.ApplySkin();
        m_onlineSupport->setVisible(
            m_module.ReadConfigValue(u"Gorunum"_s, u"Online Destek Butonu Aktif"_s, u"1"_s)
            == u"1"_s);
        if (m_module.ReadComputerConfigValue(u"Yedekle"_s, u"Otomatik Yedek Al"_s, u"0"_s)
            == u"1"_s)
            m_module.AutoBackup();
    });
    // Each step stands alone: a currency list that cannot open must not leave the status line
    // and the caption unwritten.
    QString hotel = m_module.startup.hotelCode;
    vp::runUserAction(m_module.ui(), [this, &hotel] { m_module.ReadHotelCode(hotel); });
    vp::runUserAction(m_module.ui(), [this] {
        // Closed before it is opened, so that the list is read anew.
        m_module.tDoviz.close();
        m_module.tDoviz.open();
    });
    vp::runUserAction(m_module.ui(), [this] { m_module.RefreshStatusLine(); });
    setWindowTitle(u"Corvana Virodora Otomasyonu "_s + hotel);
    // The end may have been requested while the steps above ran; then nobody is told that the
    // window is ready.
    if (ready && !m_ending)
        ready();
}

// Serves the first login and the menu's login command. An attempt that is not accepted, or that
// breaks off with an abort, requests the end of the program in both cases. The callbacks are set
// before exec(), because the login uses them while it is running.
bool TFMain::RunLogin()
{
    const QString before = vp::loginState().userCode;
    bool loggedIn = false;
    vp::runUserAction(m_module.ui(), [this, &loggedIn] {
        TFLogin2 login(&m_module, m_dictionary, this);
        m_login = &login;
        login.login().loadDictionary = [this] {
            if (m_dictionary)
                m_dictionary->LoadLanguageDictionary();
        };
        login.login().translateForms = [this] { translateMenus(); };
        login.changePassword = [this] {
            if (m_passwordChange)
                m_passwordChange();
        };
        // Lets eventFilter see the login's show event, from which loginShown is called.
        login.installEventFilter(this);
        loggedIn = login.exec() == QDialog::Accepted;
    });
    if (!loggedIn) {
        requestEnd();
        return false;
    }
    vp::runUserAction(m_module.ui(), [this] { askMonthlyPasswordChange(); });
    // Windows are closed when the user has really changed: from "A1" to "B2" they go, logging in
    // again as "A1" keeps them. At the first login the earlier code is empty and there is nothing
    // to close.
    if (!before.isEmpty() && before != vp::loginState().userCode)
        closeOtherForms();
    setEnabled(true);
    return true;
}

void TFMain::askMonthlyPasswordChange()
{
    if (m_module.ReadConfigValue(u"Login"_s, u"Aylik Sifre Degistirmek Zorunlu"_s, u"0"_s)
        != u"1"_s)
        return;
    // The key combines the date and the user code, so each user is asked separately. A value of
    // "0" under it asks for the change; this method does not write the key itself.
    const QString key
        = vp::Login::MonthlyPasswordKey(QDate::currentDate(), vp::loginState().userCode);
    if (m_module.ReadConfigValue(u"Login"_s, key, u"0"_s) == u"0"_s && m_passwordChange)
        m_passwordChange();
}

// Closes the forms of the previous user in two passes: first the visible top-level windows, then
// the hidden ones that are known through their tabs. The main window and login dialogs are left
// alone in both.
void TFMain::closeOtherForms()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWidget *w = *it;
        if (w == this || !w->isVisible() || qobject_cast<TFLogin *>(w))
            continue;
        // Popups, tooltips and tool windows have other types and are passed over.
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog)
            continue;
        w->hide();
        // Deleted once control is back in the event loop, since code of the form may still be
        // running further up the call stack.
        w->deleteLater();
        if (m_formTabs)
            m_formTabs->RemoveFormTab(w);
    }
    // A screen kept hidden for its next opening was the previous user's too: it goes with its
    // tab, so the next user neither sees nor reopens it.
    if (!m_formTabs)
        return;
    // Runs from the last tab to the first, because removing one moves the later tabs down;
    // counting up would skip the form behind a removed one.
    for (int i = m_formTabs->count() - 1; i >= 0; --i) {
        QWidget *form = m_formTabs->formAt(i);
        if (!form || form == this || qobject_cast<TFLogin *>(form))
            continue;
        m_formTabs->RemoveFormTab(form);
        form->hide();
        form->deleteLater();
    }
}

void TFMain::translateMenus()
{
    const auto actions = findChildren<QAction *>();
    for (QAction *a : actions) {
        // Actions without the property, which were not built through the helpers here, keep their
        // text. menuText is applied after the translation, because the translated caption can
        // contain an ampersand of its own.
        const QVariant caption = a->property(DesignCaption);
        if (caption.isValid())
            a->setText(menuText(m_module.TranslateText(caption.toString())));
    }
    if (m_dictionary)
        TranslateForm(*m_dictionary, this);
}

bool TFMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched == m_login && loginShown) {
        // Put off until the event loop runs again, so that the login has finished showing. It may
        // have been closed by then, hence the second test. Bound to this window, the timer does
        // not fire after its destruction.
        QTimer::singleShot(0, this, [this] {
            if (m_login && m_login->isVisible() && loginShown)
                loginShown(*m_login);
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

// Switches the SQL display on or off. Users below level 5 are ignored without a message, and the
// password is asked for switching on but not for switching off. The panel's flags, the memo, the
// tab and the front page are then all set from m_sqlMemoShown, so they cannot drift apart.
void TFMain::SqlMesajClick()
{
    if (vp::loginState().rightLevel < 5)
        return;
    if (!m_sqlMemoShown && !m_module.AskOperationPassword(u"SQL Goster"_s, QString()))
        return;
    m_sqlPages->setCurrentIndex(0);
    m_sqlMemoShown = !m_sqlMemoShown;
    m_sqlMemo->setVisible(m_sqlMemoShown);
    if (!m_sqlMemoShown) {
        // Hiding empties the memos; a fresh panel keeps the window's settings.
        vp::SqlTracePanel::Listener listener = [this](vp::SqlTracePanel::Memo m) {
            redrawMemo(m == vp::SqlTracePanel::Memo::SqlError);
        };
        // The assignment replaces the listener and the page settings too, so they are set again
        // here. The memo's visibility follows below for both directions.
        m_module.sqlPanel = vp::SqlTracePanel();
        m_module.sqlPanel.setPageControl(true);
        m_module.sqlPanel.setActivePage(m_sqlPages->currentIndex());
        m_module.sqlPanel.setListener(std::move(listener));
        m_sqlMemo->clear();
        m_sqlErrorMemo->clear();
    }
    m_module.sqlPanel.setMemoVisible(vp::SqlTracePanel::Memo::Sql, m_sqlMemoShown);
    m_module.sqlPanelActive = m_sqlMemoShown;
    m_sqlPages->setVisible(m_sqlMemoShown);
    m_pages->setTabVisible(m_pages->indexOf(m_sqlPage), m_sqlMemoShown);
    showPageTabs(m_sqlMemoShown);
    m_pages->setCurrentWidget(m_sqlMemoShown ? m_sqlPage : m_startPage);
}

void TFMain::showPageTabs(bool visible)
{
    m_pages->tabBar()->setVisible(visible);
    // Without the tab bar the user could not leave another page, so the start page is brought to
    // the front.
    if (!visible)
        m_pages->setCurrentWidget(m_startPage);
}

// Called by the panel's listener for one new line at a time. The panel holds the newest line
// first: with "c", "b", "a" in it and "b", "a" in the memo, inserting "c" at the top brings both
// level without building the text anew.
void TFMain::redrawMemo(bool error)
{
    const vp::SqlTracePanel::Memo which
        = error ? vp::SqlTracePanel::Memo::SqlError : vp::SqlTracePanel::Memo::Sql;
    const QStringList &lines = m_module.sqlPanel.lines(which);
    QPlainTextEdit *edit = error ? m_sqlErrorMemo : m_sqlMemo;
    // The newest line goes on top; a memo that was emptied starts again from its one line.
    if (lines.size() <= 1 || edit->document()->isEmpty()) {
        edit->setPlainText(lines.join(u'\n'));
        return;
    }
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(lines.first() + u'\n');
}

// Sets m_ending first, so that the close events that follow do not ask again. Without a handler in
// endProgram the quit is queued, which lets the running slot or login finish before the event loop
// ends.
void TFMain::requestEnd()
{
    m_ending = true;
    if (endProgram)
        endProgram();
    else
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TFMain::closeEvent(QCloseEvent *event)
{
    if (!m_ending) {
        // Stays false when the question is broken off, so the window remains open in doubt.
        bool yes = false;
        vp::runUserAction(m_module.ui(), [this, &yes] {
            yes = m_module.ConfirmMessage(u"Program Kapanacaktır ; Emin misiniz ?"_s);
        });
        if (!yes) {
            event->ignore();
            return;
        }
        // Reached after a Yes. With m_ending already set the question is skipped, which lets Qt
        // close this window while the program is quitting.
        requestEnd();
    }
    QMainWindow::closeEvent(event);
}

} // namespace vp::gui
