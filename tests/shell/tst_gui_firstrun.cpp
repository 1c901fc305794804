// A new installation along the program's own road: the connection file names no database, so
// the start-up opens the database choice; creating the company database there makes the set-up
// database too; the login follows and the first user sets a password.
#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/programidentity.h"
#include "core/userpassword.h"
#include "shell/tfdysec.h"
#include "shell/tflogin.h"
#include "tests/core/coresupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

/// Opens the real database choice when the start-up asks for it, and types what a user types.
class FirstRunInteraction : public vp::test::ScriptedInteraction
{
public:
    bool chooseDatabase() override
    {
        ++databaseChoices;
        vp::gui::TFDYSec form(module, nullptr);
        QTimer::singleShot(0, &form, [&form, this] {
            shownServer = form.serverEdit()->text();
            QTest::keyClicks(form.newNameEdit(), u"PARK-1"_s);
            form.createButton()->click();
            // A refused creation keeps the window: close it so that the test reports why.
            if (form.isVisible()) {
                qWarning() << "database choice stayed open:" << messages;
                form.reject();
            }
        });
        return form.exec() == QDialog::Accepted;
    }
    bool askPassword(const QString &caption, QString &typed) override
    {
        if (passwords.isEmpty())
            return false;
        typed = passwords.takeFirst();
        return true;
    }
    TFSDM *module = nullptr;
    QStringList passwords;
    QString shownServer;
};

} // namespace

class TstGuiFirstRun : public QObject
{
    Q_OBJECT

private slots:
    void newInstallation()
    {
        vp::loginState().reset();
        vp::setThisProgramIdentity();
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        vp::setDataFolder(folder.path());
        // What the run script writes on an empty program folder.
        QFile ini(folder.filePath(u"Database.Ini"_s));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Database]\r\nSQL Server 2000=1\r\n[SQL Server Params]\r\nServer Type=SQLite\r\n"
                  "Server Name=DB\r\nDatabase Name=\r\n");
        ini.close();

        FirstRunInteraction ui;
        TFSDM sdm(ui);
        ui.module = &sdm;
        VP_VERIFY_SQL(sdm.DataModuleCreate());
        QCOMPARE(ui.databaseChoices, 1);
        QCOMPARE(ui.shownServer, u"DB"_s);
        QVERIFY2(sdm.startup.creationCompleted, qPrintable(ui.messages.join(u'\n')));
        // The validator let only the letters and digits of the typed name through.
        QCOMPARE(sdm.ReadDatabaseIniValue(u"SQL Server Params"_s, u"Database Name"_s, QString()),
            u"PARK1"_s);
        QVERIFY(QFile::exists(folder.filePath(u"DB/PARK1.sqlite"_s)));
        QVERIFY(QFile::exists(folder.filePath(u"DB/NEMRASETUP.sqlite"_s)));
        QVERIFY(sdm.DB.isOpen());
        QVERIFY(sdm.DB.tableExists(u"USER"_s));
        QCOMPARE(sdm.DBSetup.scalar(u"SELECT COUNT(*) FROM LANGCODE"_s).toInt(), 10);

        vp::gui::TFLogin2 login(&sdm, nullptr);
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        QCOMPARE(login.companyBox()->count(), 1);
        QTest::keyClicks(login.userCodeEdit(), u"s"_s);
        ui.passwords = { u"ILK1"_s, u"ILK1"_s };
        QTest::mouseClick(login.okButton(), Qt::LeftButton);
        QVERIFY2(login.result() == QDialog::Accepted, qPrintable(ui.messages.join(u'\n')));
        QVERIFY(vp::loginState().loggedIn);
        QCOMPARE(vp::loginState().userCode, u"S"_s);
        QCOMPARE(vp::loginState().rightLevel, 7);
        QVERIFY(vp::isUserPasswordHash(
            sdm.DB.scalar(u"SELECT SIFRESI FROM [USER] WHERE KODU='S'"_s).toString()));
    }
};

QTEST_MAIN(TstGuiFirstRun)
#include "tst_gui_firstrun.moc"
