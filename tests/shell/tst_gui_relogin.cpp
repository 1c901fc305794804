// Logging in, out and in again through the main window: the first user's first password typed
// in mixed case at its prompts logs in again through the login's field, and the language chosen
// at the login holds until the user logs out.
#include "core/loginstate.h"
#include "core/programidentity.h"
#include "core/userpassword.h"
#include "forms/gui/tfsifregir.h"
#include "forms/gui/widgetinteraction.h"
#include "shell/tflogin.h"
#include "shell/tfmain.h"
#include "tests/shell/shellsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::gui::TFLogin2;
using vp::gui::TFMain;

namespace {

/// Messages and questions are scripted; a user's password is typed into the program's own
/// prompt, as the user types it.
class ReloginInteraction : public vp::test::ScriptedInteraction
{
public:
    bool askUserPassword(const QString &caption, QString &typed) override
    {
        prompts << caption;
        QTimer::singleShot(0, [this] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *prompt = qobject_cast<TFSifreGir *>(w); prompt && prompt->isVisible()) {
                    QTest::keyClicks(prompt->EdSifre, typedPassword);
                    shownInPrompt << prompt->EdSifre->text();
                    prompt->BtnPost->click();
                }
        });
        return widgets.askUserPassword(caption, typed);
    }
    void setStatusPanelText(int panel, const QString &text) override
    {
        ScriptedInteraction::setStatusPanelText(panel, text);
        if (window)
            window->setStatusPanelText(panel, text);
    }
    vp::gui::WidgetInteraction widgets;
    QString typedPassword;
    QStringList prompts;
    QStringList shownInPrompt;
    QPointer<TFMain> window;
};

void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace

class TstGuiRelogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    void init() { vp::loginState().reset(); }

    void firstPasswordLogsInAgain_data() { vp::test::engineRows("mixed case"); }
    void firstPasswordLogsInAgain()
    {
        QFETCH(QString, engine);
        VP_TEST_DATABASE(db, engine);
        vp::test::CoreFixture fx;
        fx.db = std::move(db);
        VP_VERIFY_SQL(fx.start());
        vp::test::createLoginTables(*fx.sdm);
        VP_VERIFY_SQL(fx.sdm->DBSetup.execute(
            u"INSERT INTO LANGCODE (LANGCODE, LANGNAME) VALUES ('TR', 'TURKCE')"_s));
        VP_VERIFY_SQL(fx.sdm->DBSetup.execute(
            u"INSERT INTO LANGCODE (LANGCODE, LANGNAME) VALUES ('EN', 'ENGLISH')"_s));
        // One module lives at a time: it is made again on the interaction of this test.
        fx.sdm.reset();
        ReloginInteraction ui;
        TFSDM module(ui);
        module.setDatabaseNames(fx.db->settings().names);
        ui.widgets.attach(&module, nullptr);
        ui.typedPassword = u"Ilk1"_s;

        TFMain window(module, nullptr);
        ui.window = &window;
        int logins = 0;
        bool stuck = false;
        QStringList languages;
        window.loginShown = [&](TFLogin2 &login) {
            ++logins;
            QApplication::setActiveWindow(&login);
            // TURKCE chosen first, then the code typed and left with Enter, as a user does.
            login.languageBox()->setFocus();
            login.languageBox()->setCurrentIndex(login.languageBox()->findData(u"TR"_s));
            type(login.userCodeEdit(), u"s"_s);
            QTest::keyClick(login.userCodeEdit(), Qt::Key_Return);
            if (logins > 1)
                QTest::keyClicks(login.passwordEdit(), ui.typedPassword);
            QTest::mouseClick(login.okButton(), Qt::LeftButton);
            languages << vp::loginState().language;
            if (login.isVisible()) {
                // Refused: the window is given up so that the test can tell why.
                stuck = true;
                ui.answers = { true };
                QTest::mouseClick(login.cancelButton(), Qt::LeftButton);
            }
        };
        bool ready = false;
        window.ready = [&ready] { ready = true; };
        window.endProgram = [] {};
        window.show();
        QTRY_VERIFY(ready);
        QCOMPARE(logins, 1);
        QCOMPARE(ui.prompts.size(), 2);
        // The prompt shows in capitals what was typed.
        QCOMPARE(ui.shownInPrompt, QStringList({ u"ILK1"_s, u"ILK1"_s }));
        QVERIFY(vp::verifyUserPassword(
            module.DB.scalar(u"SELECT SIFRESI FROM [USER] WHERE KODU='S'"_s).toString(), false,
            u"ILK1"_s));

        QAction *out = vp::test::menuCommand(window, u"&Sistem/Sistemden Çıkış"_s);
        QVERIFY(out);
        ui.messages.clear();
        out->trigger();
        QCOMPARE(logins, 2);
        QVERIFY2(!stuck, qPrintable(ui.messages.join(u'\n')));
        QVERIFY(vp::loginState().loggedIn);
        QCOMPARE(vp::loginState().userCode, u"S"_s);
        // Turkish both times, whatever the computer's own language, and the line says so.
        QCOMPARE(languages, QStringList({ u"tr"_s, u"tr"_s }));
        QCOMPARE(module.DB.scalar(u"SELECT DIL FROM [USER] WHERE KODU='S'"_s).toString(), u"TR"_s);
        const QString line = window.statusPanelText(1);
        QVERIFY2(line.contains(u" : S (7) Giriş Yaptı "_s) && line.contains(u" Tüm Şubeler "_s)
                && line.contains(u" tr Ver : "_s),
            qPrintable(line));
    }
};

QTEST_MAIN(TstGuiRelogin)
#include "tst_gui_relogin.moc"
