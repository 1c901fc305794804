// The login windows driven through their widgets: Enter moves on, a wrong password keeps the
// window open, the right one closes it logged in, a company that cannot be opened is told and
// keeps it open, the first user sets a password, Cancel asks.
#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "core/userpassword.h"
#include "shell/tflogin.h"
#include "tests/shell/shellsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::gui::TFLogin2;

namespace {

// Call it after the fixture has started and before a login form is built: the widget test expects
// exactly these two languages in the box once the form is shown. It adds no user, so each test
// decides which users exist.
void prepareTables(TFSDM &sdm)
{
    vp::test::createLoginTables(sdm);
    sdm.DBSetup.execute(u"INSERT INTO LANGCODE (LANGCODE, LANGNAME) VALUES ('TR', 'TURKCE')"_s);
    sdm.DBSetup.execute(u"INSERT INTO LANGCODE (LANGCODE, LANGNAME) VALUES ('EN', 'ENGLISH')"_s);
}

// Sends real key events instead of calling setText(), so the edit's own key handling takes part:
// typing "ali" is expected to read "ALI". The field is cleared first, so a second attempt replaces
// the text of the first and is not appended to it.
void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace

class TstGuiLogin : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and every data row. The login state is shared
    // by the whole process, so without the reset a user logged in by one row would still be there
    // for the next.
    void init() { vp::loginState().reset(); }

    void loginThroughTheWidgets_data() { vp::test::engineRows("login"); }
    void loginThroughTheWidgets()
    {
        QFETCH(QString, engine);
        VP_TEST_DATABASE(db, engine);
        vp::test::CoreFixture fx;
        // The fixture takes over the database here; from now on it is reached through fx.db, as
        // the local db has been moved from.
        fx.db = std::move(db);
        VP_VERIFY_SQL(fx.start());
        TFSDM &sdm = *fx.sdm;
        prepareTables(sdm);
        // The stored hash is that of GIZLI in capitals, while the test later types "gizli" and
        // expects to get in. The values 4 and 'EN' come back below as the right level and the
        // language of the login state.
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO [USER] (KODU, ADI, SIFRESI, YETKISI, YGRUBU, DIL) VALUES ('ALI', 'Ali', "_s
            + SqlQuote(vp::hashUserPassword(u"GIZLI"_s)) + u", 4, 0, 'EN')"_s));

        TFLogin2 form(&sdm, nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.languageBox()->count(), 2);
        QVERIFY(form.companyBox()->isVisible());

        // Letters come out in capitals; Enter in the code field only moves to the password and
        // picks the user's language.
        type(form.userCodeEdit(), u"ali"_s);
        QCOMPARE(form.userCodeEdit()->text(), u"ALI"_s);
        QTest::keyClick(form.userCodeEdit(), Qt::Key_Return);
        QVERIFY(form.passwordEdit()->hasFocus());
        QVERIFY(fx.ui.messages.isEmpty());
        QCOMPARE(form.languageBox()->currentData().toString(), u"EN"_s);

        type(form.passwordEdit(), u"yanlis"_s);
        // In the password field Enter submits the login, unlike in the code field above.
        QTest::keyClick(form.passwordEdit(), Qt::Key_Return);
        QVERIFY(form.isVisible());
        // The message is accepted in either language, so the check does not depend on which
        // translation is in use.
        QVERIFY(fx.ui.messages.last().contains(u"Wrong User Password !"_s)
            || fx.ui.messages.last().contains(u"Kullanıcı Şifresi Hatalı !"_s));
        QVERIFY(!vp::loginState().loggedIn);

        type(form.passwordEdit(), u"gizli"_s);
        QTest::mouseClick(form.okButton(), Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(!form.isVisible());
        QVERIFY(vp::loginState().loggedIn);
        QCOMPARE(vp::loginState().userCode, u"ALI"_s);
        QCOMPARE(vp::loginState().rightLevel, 4);
        QCOMPARE(vp::loginState().language, u"EN"_s);
    }

    void unreachableCompanyKeepsTheLoginOpen_data()
    {
        vp::test::engineRows("company database missing");
    }
    // The same code and password are used twice without retyping: first with a company that fails
    // to open, then with none, so the company alone makes the difference.
    void unreachableCompanyKeepsTheLoginOpen()
    {
        QFETCH(QString, engine);
        VP_TEST_DATABASE(db, engine);
        vp::test::CoreFixture fx;
        fx.db = std::move(db);
        VP_VERIFY_SQL(fx.start());
        TFSDM &sdm = *fx.sdm;
        prepareTables(sdm);
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO [USER] (KODU, ADI, SIFRESI, YETKISI, YGRUBU) VALUES ('ALI', 'Ali', "_s
            + SqlQuote(vp::hashUserPassword(u"GIZLI"_s)) + u", 4, 0)"_s));
        // The connection string names a database that is not there, so the company can be picked
        // in the list but not opened. SqlQuote() makes the whole string one SQL literal.
        VP_VERIFY_SQL(
            sdm.DBSetup.execute(u"INSERT INTO SIRKETLER (SIRKETADI, SIRKETCS) VALUES ('KAPALI', "_s
                + SqlQuote(sdm.BuildSqlConnectionString(u"YOKFIRMA17"_s)) + u')'));

        TFLogin2 form(&sdm, nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.companyBox()->count(), 1);
        form.companyBox()->setCurrentIndex(0);
        type(form.userCodeEdit(), u"ali"_s);
        type(form.passwordEdit(), u"gizli"_s);
        // Emptied right before the click, because exactly one message is expected from this
        // attempt.
        fx.ui.messages.clear();
        QTest::mouseClick(form.okButton(), Qt::LeftButton);
        QVERIFY(form.isVisible());
        QVERIFY(!vp::loginState().loggedIn);
        QCOMPARE(fx.ui.messages.size(), 1);
        QVERIFY(!fx.ui.messages.first().isEmpty());

        // Without the company the database in use before is there again.
        form.companyBox()->setCurrentIndex(-1);
        // Index -1 leaves no company selected; the code and the password are still in their fields
        // from the failed attempt.
        QTest::mouseClick(form.okButton(), Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(vp::loginState().loggedIn);
        QCOMPARE(vp::loginState().userCode, u"ALI"_s);
    }

    void firstUserAndCancel()
    {
        VP_TEST_DATABASE(db, u"sqlite"_s);
        vp::test::CoreFixture fx;
        fx.db = std::move(db);
        VP_VERIFY_SQL(fx.start());
        TFSDM &sdm = *fx.sdm;
        prepareTables(sdm);
        // The form asks through its module's interaction: the module is made again with one
        // that carries the typed answers (one module lives at a time).
        fx.sdm.reset();
        // Declared before the module that refers to it, so it is destroyed after it. The reference
        // sdm is dead since the reset; what follows goes through module.
        vp::test::TypedInteraction ui;
        TFSDM module(ui);
        // Points the new module at the database whose tables were prepared above.
        module.setDatabaseNames(fx.db->settings().names);

        {
            TFLogin2 form(&module, nullptr);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            // Cancel asks; "No" keeps the window.
            ui.answers = { false };
            QTest::mouseClick(form.cancelButton(), Qt::LeftButton);
            QVERIFY(form.isVisible());
            QVERIFY(ui.messages.contains(u"Program Kapanacaktır ; Emin misiniz ?"_s));

            type(form.userCodeEdit(), u"s"_s);
            // The new password is asked for twice, so two equal entries are queued; the count of
            // prompts below confirms both were asked.
            ui.passwords = { u"ILK"_s, u"ILK"_s };
            QTest::mouseClick(form.okButton(), Qt::LeftButton);
            QCOMPARE(ui.prompts.size(), 2);
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QCOMPARE(vp::loginState().userCode, u"S"_s);
            QCOMPARE(vp::loginState().rightLevel, 7);
            // Reads the row back to make sure that the column holds a hash and not the typed ILK.
            QVERIFY(vp::isUserPasswordHash(
                module.DB.scalar(u"SELECT SIFRESI FROM [USER] WHERE KODU='S'"_s).toString()));
        }
        {
            // User S is still logged in from the block above, and init() does not run inside a
            // test function.
            vp::loginState().reset();
            TFLogin2 form(&module, nullptr);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            ui.answers = { true };
            QTest::keyClick(&form, Qt::Key_Escape);
            QCOMPARE(form.result(), int(QDialog::Rejected));
            QVERIFY(!form.isVisible());
        }
    }
};

QTEST_MAIN(TstGuiLogin)
#include "tst_gui_login.moc"
