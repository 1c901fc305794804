// The main window on a real database: the login at show, the end of the program when it is
// cancelled, a new user closing the open screens, the status line, the SQL panel and the close
// question.
#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "core/userpassword.h"
#include "forms/gui/formopener.h"
#include "forms/gui/formtabstrip.h"
#include "forms/gui/tformml.h"
#include "shell/mainmenu.h"
#include "shell/program.h"
#include "shell/tflogin.h"
#include "shell/tfmain.h"
#include "tests/shell/shellsupport.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::gui::TFLogin2;
using vp::gui::TFMain;

namespace {

/// The status bar reaches the window as the program's interaction does it; passwords are typed
/// from a list.
class MainInteraction : public vp::test::TypedInteraction
{
public:
    // The base class is called first so that its own handling still happens; the text is then
    // passed on only while a window exists. During the fixture's start there is none yet.
    void setStatusPanelText(int panel, const QString &text) override
    {
        TypedInteraction::setStatusPanelText(panel, text);
        if (window)
            window->setStatusPanelText(panel, text);
    }
    // A QPointer turns null by itself when the window is destroyed. The tests declare the window
    // after the fixture, so the window goes first and a late status text finds null instead of a
    // dead window.
    QPointer<TFMain> window;
};

/// A module on a test database with the login's tables and three users (levels 4, 5 and 7, all
/// with the password GIZLI); the module asks through `ui`.
struct MainFixture
{
    // The order of the members matters: they are destroyed from the last to the first, so the
    // module goes before the interaction it refers to and before the core that owns the database.
    vp::test::CoreFixture core;
    MainInteraction ui;
    std::unique_ptr<TFSDM> module;

    // Works in two stages. The core's own module creates the tables and writes the users, then it
    // is dropped and a second module is opened on the same database with `ui` as its interaction.
    // The local reference sdm must not be used after that reset.
    void start(std::unique_ptr<vp::test::TestDatabase> db)
    {
        core.db = std::move(db);
        core.start();
        TFSDM &sdm = *core.sdm;
        vp::test::createLoginTables(sdm);
        // Hashed once and stored for all three users, already quoted as an SQL literal.
        const QString hash = SqlQuote(vp::hashUserPassword(u"GIZLI"_s));
        // Each pair gives one row with the code used as the name too: for VELI the values are
        // 'VELI', 'VELI', the hash, 5 and 0.
        for (const auto &[code, level] :
            { std::pair { u"ALI"_s, 4 }, { u"VELI"_s, 5 }, { u"ADMIN"_s, 7 } })
            sdm.DB.execute(u"INSERT INTO [USER] (KODU, ADI, SIFRESI, YETKISI, YGRUBU) VALUES ("_s
                + SqlQuote(code) + u", "_s + SqlQuote(code) + u", "_s + hash + u", "_s
                + QString::number(level) + u", 0)"_s);
        // One module lives at a time: it is made again on the interaction of these tests.
        core.sdm.reset();
        module = std::make_unique<TFSDM>(ui);
        // The names come from the test database's settings, so the new module finds the users
        // written a moment ago.
        module->setDatabaseNames(core.db->settings().names);
    }
};

/// Logs in through the real widgets of each login window, as the users of `users` in turn.
void logInAs(TFMain &window, QStringList *users)
{
    // The hook keeps the pointer and not a copy of the list, so the list must live as long as
    // logins can occur, and a test can refill it to log in as someone else. Each login takes one
    // name off the front; with an empty list the login window is left untouched. The names are set
    // with setText() and are therefore given in capitals.
    window.loginShown = [users](TFLogin2 &login) {
        if (users->isEmpty())
            return;
        login.userCodeEdit()->setText(users->takeFirst());
        login.passwordEdit()->setText(u"GIZLI"_s);
        QTest::mouseClick(login.okButton(), Qt::LeftButton);
    };
}

} // namespace

// Declares two variables in the calling test: for the name fx these are the database fxDb and the
// fixture fx. As a macro it leaves both in the test's own scope, where they live until its end. It
// expands to several statements, so it cannot be the body of an if without braces.
#define VP_MAIN_FIXTURE(fx, engine)                                                                \
    VP_TEST_DATABASE(fx##Db, engine);                                                              \
    MainFixture fx;                                                                                \
    VP_VERIFY_SQL(fx.start(std::move(fx##Db)));

class TstGuiMain : public QObject
{
    Q_OBJECT

private slots:
    // Clears the process-wide login state before every test and data row, so that the checks on
    // user and level can only be met by a login made in that row.
    void init() { vp::loginState().reset(); }

    void showRunsTheLoginAndWritesTheStatusLine_data() { vp::test::engineRows("login at show"); }
    void showRunsTheLoginAndWritesTheStatusLine()
    {
        QFETCH(QString, engine);
        VP_MAIN_FIXTURE(fx, engine);
        TFMain window(*fx.module, nullptr);
        // From here on the status texts written through the interaction also reach this window;
        // the checks on the status line below depend on it.
        fx.ui.window = &window;
        QStringList users { u"VELI"_s };
        logInAs(window, &users);
        bool ready = false;
        bool ended = false;
        // The hooks are set before show(), because showing the window is what starts the login and
        // both may be called from there on.
        window.ready = [&ready] { ready = true; };
        window.endProgram = [&ended] { ended = true; };

        window.show();
        // Runs the event loop until the flag is set or the time is up, so the test does not depend
        // on whether the login runs inside show() or after it.
        QTRY_VERIFY(ready);
        QVERIFY(!ended);
        // The list is empty only if a login window was shown and took the name from it.
        QVERIFY(users.isEmpty());
        QCOMPARE(vp::loginState().userCode, u"VELI"_s);
        QCOMPARE(vp::loginState().rightLevel, 5);
        QVERIFY(window.isEnabled());
        // The blank at the end belongs to the title.
        QCOMPARE(window.windowTitle(), u"Corvana Virodora Otomasyonu "_s);

        // The login line: program date, user and level, database, version.
        const QString line = window.statusPanelText(1);
        // The panel must show exactly the line that the module composes; the next two checks look
        // for its parts, the user with the level in brackets and the version text of the program
        // identity.
        QCOMPARE(line, fx.module->statusLineText());
        QVERIFY2(line.contains(u" : VELI (5) Giriş Yaptı "_s), qPrintable(line));
        QVERIFY2(line.contains(u" Ver : "_s + vp::programIdentity().versionText), qPrintable(line));
        // isVisibleTo() asks whether the widget would be visible with its window shown, so the
        // answer is about the panel's own state.
        QVERIFY(!window.statusPanel(3)->isVisibleTo(&window));
        QVERIFY(!window.pages()->tabBar()->isVisibleTo(&window));
        QVERIFY(!fx.ui.kinds.contains(vp::MessageKind::Error));
        // The windowed screens' tab strip lies below the pages.
        QCOMPARE(window.findChild<vp::gui::FormTabStrip *>(u"PCForms"_s), window.formTabStrip());
        // Both positions are mapped into the window's coordinates before they are compared,
        // because y() of a child counts from its own parent. A greater y lies lower.
        QVERIFY(window.formTabStrip()->mapTo(&window, QPoint()).y()
            > window.pages()->mapTo(&window, QPoint()).y());
    }

    void cancelledLoginEndsTheProgram()
    {
        VP_MAIN_FIXTURE(fx, u"sqlite"_s);
        TFMain window(*fx.module, nullptr);
        // Counted instead of flagged, so that the comparison with 1 also fails if the end is
        // called twice before it is looked at.
        int ends = 0;
        bool ready = false;
        window.endProgram = [&ends] { ++ends; };
        window.ready = [&ready] { ready = true; };
        window.loginShown = [&fx](TFLogin2 &login) {
            // The answer is queued right before the click that raises the question, so no earlier
            // question can use it up.
            fx.ui.answers = { true };
            QTest::mouseClick(login.cancelButton(), Qt::LeftButton);
        };
        window.show();
        QTRY_COMPARE(ends, 1);
        QVERIFY(fx.ui.messages.contains(u"Program Kapanacaktır ; Emin misiniz ?"_s));
        QVERIFY(window.ending());
        // The two hooks exclude each other here: a cancelled login ends the program and must not
        // report the window as ready.
        QVERIFY(!ready);
        QVERIFY(!vp::loginState().loggedIn);
    }

    void anotherUserClosesTheOpenForms_data()
    {
        QTest::addColumn<QString>("secondUser");
        QTest::addColumn<bool>("closed");
        QTest::newRow("another user") << u"ADMIN"_s << true;
        QTest::newRow("the same user") << u"VELI"_s << false;
    }
    // Logs in as VELI, opens widgets of different kinds, then logs in again through the menu. The
    // widgets have to be gone if the user changed and untouched if the same user came back; the
    // QPointers tell a destroyed widget from one that is only hidden.
    void anotherUserClosesTheOpenForms()
    {
        QFETCH(QString, secondUser);
        QFETCH(bool, closed);
        VP_MAIN_FIXTURE(fx, u"sqlite"_s);
        TFMain window(*fx.module, nullptr);
        QStringList users { u"VELI"_s };
        logInAs(window, &users);
        bool ready = false;
        window.ready = [&ready] { ready = true; };
        // QFAIL inside a lambda records the failure but returns only from the lambda, so the test
        // function itself runs on.
        window.endProgram = [] { QFAIL("the program must not end"); };
        window.show();
        QTRY_VERIFY(ready);

        // A child of the main window, whereas the next widgets have no parent; both kinds must be
        // closed when the user changes.
        QPointer<QDialog> owned = new QDialog(&window);
        owned->show();
        QPointer<QWidget> separate = new QWidget;
        separate->show();
        // Neither shown nor put in the strip, so this one has to survive in both rows.
        QPointer<QWidget> hidden = new QWidget;
        QVERIFY(QTest::qWaitForWindowExposed(separate));
        // A screen kept hidden for its next opening, with its tab in the strip.
        QPointer<QWidget> kept = new QWidget;
        // This widget is both visible and listed, while the one added next is only listed.
        // Together they cover the two ways in which a screen can be found for closing.
        window.formTabStrip()->AddFormTab(u"Kur Girişi"_s, separate);
        window.formTabStrip()->AddFormTab(u"Döviz Listesi"_s, kept);
        QCOMPARE(window.formTabStrip()->count(), 2);

        // The hook set by logInAs() still points to this list, so the next login window takes the
        // new name.
        users = { secondUser };
        QAction *login = vp::test::menuCommand(window, u"&Sistem/&Sisteme Giriş"_s);
        QVERIFY(login);
        // The login is finished when trigger() returns: the user code is compared on the next line
        // without waiting.
        login->trigger();
        QCOMPARE(vp::loginState().userCode, secondUser);
        // Objects given to deleteLater() are freed only by a deferred delete event, which normally
        // waits for the event loop. Sending these events by hand, with nullptr standing for all
        // objects, makes the null checks below dependable.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(owned.isNull(), closed);
        QCOMPARE(separate.isNull(), closed);
        QCOMPARE(kept.isNull(), closed);
        QCOMPARE(window.formTabStrip()->count(), closed ? 0 : 2);
        // Only what is shown or listed is closed; the main window stays.
        QVERIFY(!hidden.isNull());
        QVERIFY(window.isVisible());
        // Whatever was closed is null by now, and deleting null does nothing. For the same user
        // these lines free the widgets that stayed open.
        delete owned.data();
        delete separate.data();
        delete hidden.data();
        delete kept.data();
    }

    // The last column is the number of password prompts: a user of level 4 is turned away before
    // any question, while level 5 is asked once whether the typed word fits or not.
    void sqlPanelSwitchesTheTrace_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("prompts");
        QTest::newRow("level 4 sees no panel") << u"ALI"_s << u"SQLPW"_s << false << 0;
        QTest::newRow("level 5 with the password") << u"VELI"_s << u"SQLPW"_s << true << 1;
        QTest::newRow("level 5 with a wrong password") << u"VELI"_s << u"YANLIS"_s << false << 1;
    }
    void sqlPanelSwitchesTheTrace()
    {
        QFETCH(QString, user);
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        QFETCH(int, prompts);
        VP_MAIN_FIXTURE(fx, u"sqlite"_s);
        // The password that the command will compare with is taken from this configuration value,
        // so the rows with SQLPW fit and the one with YANLIS does not.
        fx.module->WriteConfigValue(u"Sistem"_s, u"SQL Goster"_s, u"SQLPW"_s);
        TFMain window(*fx.module, nullptr);
        QStringList users { user };
        logInAs(window, &users);
        bool ready = false;
        window.ready = [&ready] { ready = true; };
        window.show();
        QTRY_VERIFY(ready);

        // The key reaches the command as a window shortcut, so the window must be the active one.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        fx.ui.passwords = { typed };
        QTest::keySequence(&window, QKeySequence(u"Ctrl+Q"_s));
        // For level 4 this stays at 0 although an entry is queued, which shows that the level is
        // checked before the password is asked for.
        QCOMPARE(fx.ui.prompts.size(), prompts);
        QCOMPARE(window.sqlPanelOpen(), opens);
        QCOMPARE(fx.module->sqlPanelActive, opens);
        // Sent in every row. With the panel closed it must leave the memo empty; with the panel
        // open it becomes the older of two lines.
        fx.module->AddSqlTrace(u"SELECT 1"_s, false);
        if (!opens) {
            QVERIFY(!window.pages()->tabBar()->isVisible());
            QCOMPARE(window.pages()->currentIndex(), 0);
            QVERIFY(window.sqlMemo()->toPlainText().isEmpty());
            return;
        }
        QVERIFY(window.pages()->tabBar()->isVisible());
        QCOMPARE(window.pages()->currentWidget()->objectName(), u"tsSQL"_s);
        QVERIFY(window.sqlMemo()->isVisible());
        fx.module->AddSqlTrace(u"SELECT 2"_s, false);
        const QStringList lines = window.sqlMemo()->toPlainText().split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).endsWith(u" : SELECT 2"_s));
        QVERIFY(lines.at(1).endsWith(u" : SELECT 1"_s));

        // The second time closes it without a password, empties the memo and ends the trace.
        QTest::keySequence(&window, QKeySequence(u"Ctrl+Q"_s));
        QCOMPARE(fx.ui.prompts.size(), prompts);
        QVERIFY(!window.sqlPanelOpen());
        QVERIFY(!fx.module->sqlPanelActive);
        QVERIFY(window.sqlMemo()->toPlainText().isEmpty());
        QVERIFY(!window.pages()->tabBar()->isVisible());
        QCOMPARE(window.pages()->currentIndex(), 0);
        // Checks the module's own buffer and not the memo, so a statement collected while the
        // panel is closed would be noticed.
        fx.module->AddSqlTrace(u"SELECT 3"_s, false);
        QVERIFY(fx.module->sqlPanel.lines(vp::SqlTracePanel::Memo::Sql).isEmpty());
    }

    // Follows the whole way of a command: the key triggers the menu action, the registry makes the
    // form for the class name, the opener shows it and the strip gets its tab.
    void addressBookOpensThroughTheRegistry()
    {
        VP_MAIN_FIXTURE(fx, u"sqlite"_s);
        // The factory is put in the registry shared by the process, which is why it is taken out
        // again at the end of the test.
        vp::gui::formRegistry().add(u"TFRehber"_s, [](TFSDM *module, vp::TranslationEngine *d) {
            auto *form = new vp::gui::TFormML(module, d);
            form->setWindowTitle(u"Rehber"_s);
            return form;
        });
        vp::gui::FormOpener opener(*fx.module);
        vp::gui::FormOpener::setCurrent(&opener);
        TFMain window(*fx.module, nullptr);
        // The opener exists before the window, so it learns of the window only here; this has to
        // come before the first screen is opened.
        opener.setMainWindow(&window);
        QStringList users { u"ADMIN"_s };
        logInAs(window, &users);
        bool ready = false;
        window.ready = [&ready] { ready = true; };
        window.show();
        QTRY_VERIFY(ready);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QTest::keySequence(&window, QKeySequence(u"Ctrl+T"_s));
        QWidget *book = nullptr;
        // The factory sets no object name, so FREHBER has to come from the opening itself. The
        // form is looked for among the top-level widgets, since it opens as a window of its own.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"FREHBER"_s && w->isVisible())
                book = w;
        // When no form is found, the failure text shows the messages the program gave instead.
        QVERIFY2(book, qPrintable(fx.ui.messages.join(u" | "_s)));
        QCOMPARE(window.formTabStrip()->count(), 1);
        QCOMPARE(window.formTabStrip()->formAt(0), book);
        delete book;
        vp::gui::formRegistry().remove(u"TFRehber"_s);
    }

    void setupCommandsOpenTheirScreens()
    {
        VP_MAIN_FIXTURE(fx, u"sqlite"_s);
        // Stand-ins for the screens: each records the filter it was opened with.
        struct StandIn : vp::gui::TFormML, vp::gui::FormOpenTarget
        {
            using TFormML::TFormML;
            // Called with the details of the opening. Filter and modality are copied, so the test
            // can read them after the request is gone.
            void receiveOpenRequest(const vp::gui::FormOpenRequest &request) override
            {
                filter = request.filter;
                modal = request.shownModally;
            }
            QString filter;
            bool modal = false;
        };
        // A QPointer per class keeps two facts apart: contains() stays true once a screen has been
        // made, while the value turns null when the screen is destroyed. A modal screen that
        // opened and closed is thus contained but null, one that never opened is not contained.
        QHash<QString, QPointer<StandIn>> opened;
        // Every screen of the menu that the program registers is replaced by a stand-in.
        vp::gui::FormRegistry program;
        vp::gui::registerProgramScreens(program);
        QStringList classes;
        for (const vp::gui::MenuRow &row : vp::gui::mainMenuRows())
            if (program.contains(row.className) && !classes.contains(row.className))
                classes << row.className;
        for (const QString &c : classes)
            vp::gui::formRegistry().add(c, [c, &opened](TFSDM *module, vp::TranslationEngine *d) {
                auto *form = new StandIn(module, d);
                // Drops the first two letters and puts F in front of the rest in capitals:
                // TFConfig becomes FCONFIG.
                form->setObjectName(u"F"_s + c.mid(2).toUpper());
                form->setWindowTitle(c);
                opened[c] = form;
                // A modal screen is closed as soon as it shows.
                QTimer::singleShot(0, form, [form] {
                    if (form->isModal())
                        form->reject();
                });
                return form;
            });
        vp::gui::FormOpener opener(*fx.module);
        vp::gui::FormOpener::setCurrent(&opener);
        // Screens that the module opens by class name are led to this opener. The reference is new
        // and empty at each call, so finding a window that is already open is left to the opener.
        fx.module->setFormOpenHook(
            [&opener](const QString &className, int mode, bool modal, const QString &filter) {
                QPointer<vp::gui::TFormML> reference;
                return opener.OpenForm(className, reference, mode, nullptr, modal, filter);
            });
        TFMain window(*fx.module, nullptr);
        opener.setMainWindow(&window);
        QStringList users { u"ALI"_s };
        logInAs(window, &users);
        bool ready = false;
        window.ready = [&ready] { ready = true; };
        window.show();
        QTRY_VERIFY(ready);

        // Below level 5 the settings table is refused before any password.
        QAction *config = vp::test::menuCommand(window, u"&Sistem/Kuruluş/Konfigürasyon Tablosu"_s);
        // The command is enabled although the user may not run it: the level is tested when it is
        // triggered, not when the menu is built.
        QVERIFY(config->isEnabled());
        config->trigger();
        QCOMPARE(fx.ui.messages.last(), u"Yetki Seviyeniz 4 ten büyük olmalıdır"_s);
        QVERIFY(fx.ui.prompts.isEmpty());
        QVERIFY(!opened.value(u"TFConfig"_s));

        // Raised directly in the shared state, which spares a second login; the command reads the
        // level anew at each trigger.
        vp::loginState().rightLevel = 5;
        fx.ui.passwords = { QString() };
        config->trigger();
        QCOMPARE(fx.ui.prompts.last(), u"Please Enter System Password"_s);
        QVERIFY(opened.contains(u"TFConfig"_s));
        QTRY_VERIFY(opened.value(u"TFConfig"_s).isNull()); // modal, freed when it closed

        fx.ui.passwords = { QString() };
        vp::test::menuCommand(window, u"&Sistem/Kuruluş/Kullanıcı Parametreleri"_s)->trigger();
        // The count runs through the whole test: one prompt for the settings table and one for
        // this command.
        QCOMPARE(fx.ui.prompts.size(), 2);

        vp::test::menuCommand(window, u"&Sistem/Kuruluş/Kullanıcı Grupları"_s)->trigger();
        QVERIFY(opened.value(u"TFUserGrup"_s));
        // ISNULL turns a null into 0, so only rows with YGRUBU equal to 1 pass; the three users of
        // the fixture have 0. The user list below opens without a filter.
        QCOMPARE(opened.value(u"TFUserGrup"_s)->filter, u"ISNULL(YGRUBU,0)=1"_s);
        vp::test::menuCommand(window, u"&Sistem/Kuruluş/Kullanıcı Listesi"_s)->trigger();
        QVERIFY(opened.value(u"TFUser"_s));
        QVERIFY(opened.value(u"TFUser"_s)->filter.isEmpty());
        vp::test::menuCommand(window, u"&Sistem/Log (Kayıt Izleme)"_s)->trigger();
        QVERIFY(opened.value(u"TFLog"_s));
        // The three windows opened without a modal state: TFUserGrup, TFUser and TFLog. TFConfig
        // was modal and is gone.
        QCOMPARE(window.formTabStrip()->count(), 3);
        // A second open reuses the window.
        StandIn *log = opened.value(u"TFLog"_s);
        vp::test::menuCommand(window, u"&Sistem/Log (Kayıt Izleme)"_s)->trigger();
        QCOMPARE(opened.value(u"TFLog"_s).data(), log);

        // The park's setup lists and the daily rates open as windows, the printer settings after
        // the system password and the currencies modally.
        for (const auto &[path, className] :
            { std::pair { u"&Sistem/Kuruluş/Departman Tanımları"_s, u"TFDepartman"_s },
                { u"&Sistem/Kuruluş/Fatura Türleri"_s, u"TFPFatTur"_s },
                { u"&Sistem/Kuruluş/Park Folyo Türleri"_s, u"TFPFolyoTur"_s },
                { u"&Sistem/Kuruluş/Folyo İşlem Türleri"_s, u"TFMISLTUR"_s },
                { u"Döviz/Döviz Kurları"_s, u"TFKurGir2"_s } }) {
            vp::test::menuCommand(window, path)->trigger();
            QVERIFY2(opened.value(className), qPrintable(className));
            QVERIFY(!opened.value(className)->modal);
        }
        // The three tabs from before and the five windows of the loop.
        QCOMPARE(window.formTabStrip()->count(), 8);
        // With no entry queued the prompt is still counted, but the screen must not be made. The
        // same command is then repeated with one entry and has to open.
        fx.ui.passwords.clear();
        const int prompts = fx.ui.prompts.size();
        vp::test::menuCommand(window, u"&Sistem/Kuruluş/Yazıcı Tanımları"_s)->trigger();
        QCOMPARE(fx.ui.prompts.size(), prompts + 1);
        QVERIFY(!opened.contains(u"TFYazici"_s));
        fx.ui.passwords = { QString() };
        vp::test::menuCommand(window, u"&Sistem/Kuruluş/Yazıcı Tanımları"_s)->trigger();
        QVERIFY(opened.contains(u"TFYazici"_s));
        QTRY_VERIFY(opened.value(u"TFYazici"_s).isNull());
        vp::test::menuCommand(window, u"Döviz/Döviz Tanımları"_s)->trigger();
        QVERIFY(opened.contains(u"TFDoviz"_s));
        QTRY_VERIFY(opened.value(u"TFDoviz"_s).isNull());

        // The agency list opens as a window, the card ranges, the promotion codes and the
        // integration codes modally.
        vp::test::menuCommand(window, u"Aqua Girişleri/Acente Listesi"_s)->trigger();
        QVERIFY(opened.value(u"TFParkAcenta"_s));
        QVERIFY(!opened.value(u"TFParkAcenta"_s)->modal);
        for (const auto &[path, className] :
            { std::pair { u"Aqua Girişleri/Tanımlar/Kart Tanımları"_s, u"TFKartlar"_s },
                { u"Aqua Girişleri/Tanımlar/Promosyon Hakedişleri"_s, u"TFPPromosyon"_s },
                { u"Entegrasyon/Entegrasyon Kodları"_s, u"TFPDepGGMuh"_s } }) {
            vp::test::menuCommand(window, path)->trigger();
            // The entry is there as soon as trigger() returns, so the screen was made inside the
            // call. Its destruction may come later, which is why the next line waits for it.
            QVERIFY2(opened.contains(className), qPrintable(className));
            QTRY_VERIFY(opened.value(className).isNull());
        }
        // The locker keys: the key desk, the block summary and the key list open as windows.
        for (const auto &[path, className] :
            { std::pair { u"Dolap Anahtarları/Anahtar Al & Ver"_s, u"TFPAnahtar"_s },
                { u"Dolap Anahtarları/Blok Bazında Anahtar Durumları"_s, u"TFPAnahtarDurum"_s },
                { u"Dolap Anahtarları/Anahtar Tanımları"_s, u"TFPAnahtarTanimlari"_s } }) {
            vp::test::menuCommand(window, path)->trigger();
            QVERIFY2(opened.value(className), qPrintable(className));
        }
        // The language menu has joined the system menu.
        for (const QString &c : { u"Dil Tablolarını İndir"_s, u"Google Çevirme Programi"_s,
                 u"Dil Tanımları"_s, u"Dil Tablosu"_s })
            QVERIFY2(vp::test::menuCommand(window, u"&Sistem/Dil Tanımları/"_s + c), qPrintable(c));

        // The windows still open are freed, while the modal ones are null and need nothing. The
        // factories are removed as well, because they refer to the local hash.
        for (const QString &c : classes) {
            delete opened.value(c).data();
            vp::gui::formRegistry().remove(c);
        }
        // Hook and current opener both refer to the local opener, which is destroyed before the
        // module, so they are cleared while it still exists.
        fx.module->setFormOpenHook({});
        vp::gui::FormOpener::setCurrent(nullptr);
    }

    void closingAsksFirst_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes closes") << true;
        QTest::newRow("no keeps the window") << false;
    }
    void closingAsksFirst()
    {
        QFETCH(bool, answer);
        VP_MAIN_FIXTURE(fx, u"sqlite"_s);
        TFMain window(*fx.module, nullptr);
        QStringList users { u"VELI"_s };
        logInAs(window, &users);
        bool ready = false;
        int ends = 0;
        window.ready = [&ready] { ready = true; };
        window.endProgram = [&ends] { ++ends; };
        window.show();
        QTRY_VERIFY(ready);

        // The messages are compared as a whole list below, so whatever the login left behind has
        // to go first.
        fx.ui.messages.clear();
        fx.ui.answers = { answer };
        // close() returns false when the window refuses the close event, so its result is the
        // answer that was given.
        QCOMPARE(window.close(), answer);
        QCOMPARE(fx.ui.messages, QStringList { u"Program Kapanacaktır ; Emin misiniz ?"_s });
        QCOMPARE(window.isVisible(), !answer);
        // The end of the program is called once after a yes and not at all after a no.
        QCOMPARE(ends, answer ? 1 : 0);
    }
};

QTEST_MAIN(TstGuiMain)
#include "tst_gui_main.moc"
