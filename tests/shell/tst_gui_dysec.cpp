// The database choice on the screen: the choice is confirmed before the user's password is asked
// again for the chosen database, and giving the choice up asks nothing more.
#include "core/loginstate.h"
#include "core/programidentity.h"
#include "core/userpassword.h"
#include "shell/tfdysec.h"
#include "tests/core/serverdatabases.h"
#include "tests/shell/shellsupport.h"

#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

/// Notes the order of the questions and the password prompts.
class OrderInteraction : public vp::test::ScriptedInteraction
{
public:
    // Noted before the scripted answer is fetched, so events keeps the true order of question and
    // prompt.
    vp::DialogAnswer askYesNoCancel(const QString &caption, const QString &text) override
    {
        events << u"question"_s;
        return ScriptedInteraction::askYesNoCancel(caption, text);
    }
    bool askPassword(const QString &caption, QString &typed) override
    {
        Q_UNUSED(caption);
        events << u"password"_s;
        // Typed in small letters while the stored hash is made from KASA-1, so the Yes row passes
        // only if the password check ignores that difference.
        typed = u"kasa-1"_s;
        return true;
    }
    QStringList events;
};

} // namespace

class TstGuiDySec : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    // The login state is global, so each data row starts from a cleared one.
    void init() { vp::loginState().reset(); }

    void passwordAfterTheConfirmation_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<vp::DialogAnswer>("answer");
        QTest::addColumn<QStringList>("events");
        // Two rows for each engine: Yes must lead on to the password, No must end after the
        // question.
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "yes")
                << vp::DialogAnswer::Yes << QStringList { u"question"_s, u"password"_s };
            vp::test::newEngineRow(e, "no")
                << vp::DialogAnswer::No << QStringList { u"question"_s };
        }
    }
    void passwordAfterTheConfirmation()
    {
        QFETCH(QString, engine);
        QFETCH(vp::DialogAnswer, answer);
        QFETCH(QStringList, events);
        VP_CORE_FIXTURE(fx, engine);
        vp::test::CreatedDatabases created { *fx.db, { vp::test::uniqueDatabaseName("D") } };
        const QString target = created.names.first();
        VP_VERIFY_SQL(fx.sdm->DB.createDatabase(target));
        {
            // Lives in its own block so that this connection is closed before the form works with
            // the database.
            std::unique_ptr<vp::sql::SqlConnection> c;
            VP_VERIFY_SQL(c = vp::test::connectToDatabase(*fx.db, target));
            vp::TableDef users = vp::tables::users();
            // The password column is widened before the table is made, so that the hash fits in
            // it.
            for (vp::ColumnDef &col : users.columns)
                if (col.name == u"SIFRESI"_s)
                    col.length = vp::userPasswordColumnWidth;
            VP_VERIFY_SQL(vp::ensureTable(*c, users));
            VP_VERIFY_SQL(c->execute(
                u"INSERT INTO [USER] (KODU, ADI, SIFRESI, GRUBU, YETKISI) VALUES ('KASA', 'Kasa', '"_s
                + vp::hashUserPassword(u"KASA-1"_s) + u"', 'KASALAR', 4)"_s));
        }
        // The form asks through its module's interaction: the module is made again with one
        // that notes the order (one module lives at a time).
        fx.sdm.reset();
        // Declared before the module that refers to it, and so destroyed after it.
        OrderInteraction ui;
        TFSDM module(ui);
        module.setDatabaseNames(fx.db->settings().names);
        vp::LoginState &login = vp::loginState();
        login.userCode = u"KASA"_s;
        // The old rights code and level 7 differ from the chosen database's user, who has KASALAR
        // and 4. This makes it visible whether the rights were read again.
        login.rightsCode = u"ESKI"_s;
        login.rightLevel = 7;

        vp::gui::TFDYSec form(&module, nullptr);
        bool loginOpened = false;
        // Only records the call: a user who confirms and gives the right password must not be sent
        // to the login window.
        form.openLogin = [&loginOpened] { loginOpened = true; };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // MatchFixedString ignores letter case, so a server that changes the case of database
        // names still gives a match.
        const QList<QListWidgetItem *> found
            = form.databaseList()->findItems(target, Qt::MatchFixedString);
        QVERIFY2(!found.isEmpty(), qPrintable(ui.messages.join(u'\n')));
        form.databaseList()->setCurrentItem(found.first());
        // Queued before the click, because the question is asked and answered while the click is
        // being handled.
        ui.threeWayAnswers = { answer };
        QTest::mouseClick(form.selectButton(), Qt::LeftButton);

        QCOMPARE(ui.events, events);
        QVERIFY(!loginOpened);
        // Yes closes the window and takes level 4 from the new database; No leaves the window open
        // and level 7 untouched.
        QCOMPARE(form.isVisible(), answer != vp::DialogAnswer::Yes);
        QCOMPARE(login.rightLevel, answer == vp::DialogAnswer::Yes ? 4 : 7);
    }
};

QTEST_MAIN(TstGuiDySec)
#include "tst_gui_dysec.moc"
