// The real program on a virtual X server: started in a program folder as the run script leaves
// it, it opens the database choice, where the company database is created through its widgets;
// then it shows the login, takes the user typed into its widgets and opens the main window.
#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/programidentity.h"
#include "core/sqlquote.h"
#include "core/tfsdm.h"
#include "core/userpassword.h"
#include "forms/gui/tfconfirmmsgform.h"
#include "shell/program.h"
#include "shell/tfdysec.h"
#include "shell/tflogin.h"
#include "shell/tfmain.h"
#include "tests/core/coresupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

/// Xvfb on a display it chooses itself (-displayfd), stopped when this goes.
class VirtualDisplay
{
public:
    ~VirtualDisplay()
    {
        if (m_pid > 0)
            ::kill(pid_t(m_pid), SIGTERM);
    }

    /// The display number, or -1 with the reason.
    int start(const QString &program, QString &why)
    {
        int fds[2];
        if (::pipe(fds) != 0) {
            why = u"no pipe"_s;
            return -1;
        }
        // The write end is inherited by the server, which writes its display number into it.
        // Its output goes nowhere: a server left behind by a crashed test must not hold the
        // test's output open, or the test runner would wait for it.
        QProcess server;
        server.setProgram(program);
        server.setArguments({ u"-displayfd"_s, QString::number(fds[1]), u"-screen"_s, u"0"_s,
            u"1280x1024x24"_s, u"-nolisten"_s, u"tcp"_s });
        server.setStandardOutputFile(QProcess::nullDevice());
        server.setStandardErrorFile(QProcess::nullDevice());
        const bool started = server.startDetached(&m_pid);
        ::close(fds[1]);
        if (!started) {
            ::close(fds[0]);
            why = program + u" did not start"_s;
            return -1;
        }
        QByteArray number;
        pollfd p { fds[0], POLLIN, 0 };
        while (!number.contains('\n') && ::poll(&p, 1, 20000) > 0) {
            char buffer[32];
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, n);
        }
        ::close(fds[0]);
        bool ok = false;
        const int display = number.trimmed().toInt(&ok);
        if (!ok) {
            why = u"Xvfb gave no display number"_s;
            return -1;
        }
        return display;
    }

private:
    qint64 m_pid = 0;
};

/// The program folder as the run script leaves it on a new installation: server mode on the
/// SQLite folder DB, no company database yet.
void prepareProgramFolder(const QString &folder)
{
    QFile ini(folder + u"/Database.Ini"_s);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Database]\r\nSQL Server 2000=1\r\n[SQL Server Params]\r\nServer Type=SQLite\r\n"
              "Server Name=DB\r\nDatabase Name=\r\n");
    ini.close();
    ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

/// The user ADMIN (password GIZLI) in the company database the program has just created, written
/// beside the program's own connections as an administrator's tool would.
bool addAdministrator(const QString &databaseFile)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"tst_program_admin"_s);
        db.setDatabaseName(databaseFile);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(
                u"INSERT INTO [USER] (KODU, ADI, SIFRESI, YETKISI, YGRUBU) VALUES ('ADMIN', 'Yönetici', "_s
                + SqlQuote(vp::hashUserPassword(u"GIZLI"_s)) + u", 7, 0)"_s);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(u"tst_program_admin"_s);
    return ok;
}

void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

} // namespace

class TstProgram : public QObject
{
    Q_OBJECT

private slots:
    void startsLogsInAndShowsTheMainWindow()
    {
        const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
        if (xvfb.isEmpty())
            QSKIP("Xvfb is not installed (Debian package xvfb)");

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        vp::setDataFolder(folder.path());
        prepareProgramFolder(folder.path());
        if (QTest::currentTestFailed())
            return;
        vp::loginState().reset();

        VirtualDisplay display;
        QString why;
        const int number = display.start(xvfb, why);
        QVERIFY2(number >= 0, qPrintable(why));
        qputenv("DISPLAY", ":" + QByteArray::number(number));
        qputenv("QT_QPA_PLATFORM", "xcb");
        // The virtual display has no session bus; Qt's attempt to reach one leaves libdbus memory
        // that the leak checker reports.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");

        int logins = 0;
        bool timedOut = false;
        bool mainVisible = false;
        bool maximised = false;
        QString statusLine;
        QString loggedInUser;
        vp::gui::ProgramHooks hooks;
        int choices = 0;
        QString shownServer;
        bool adminAdded = false;
        QStringList notices;
        hooks.databaseChoiceShown = [&](vp::gui::TFDYSec &choice) {
            ++choices;
            // The park's daily preparation tells of the day's and the season's new folios.
            auto *closer = new QTimer(qApp);
            QObject::connect(closer, &QTimer::timeout, qApp, [&notices] {
                auto *box
                    = qobject_cast<vp::gui::TFConfirmMsgForm *>(QApplication::activeModalWidget());
                if (box && box->messageLabel()->text().contains(u"FOLYO Oluşturuldu."_s)) {
                    notices << box->messageLabel()->text();
                    QTest::mouseClick(box->yesButton(), Qt::LeftButton);
                }
            });
            closer->start(50);
            shownServer = choice.serverEdit()->text();
            typeInto(choice.newNameEdit(), u"FIRMA01"_s);
            QTest::mouseClick(choice.createButton(), Qt::LeftButton);
        };
        hooks.loginShown = [&](vp::gui::TFLogin2 &login) {
            if (logins == 0)
                adminAdded = addAdministrator(folder.filePath(u"DB/FIRMA01.sqlite"_s));
            if (++logins == 1)
                QTimer::singleShot(60000, qApp, [&timedOut] {
                    timedOut = true;
                    // What stands open tells why the run never reached the main window.
                    for (QWidget *w : QApplication::topLevelWidgets())
                        if (w->isVisible()) {
                            QStringList texts;
                            for (QLabel *l : w->findChildren<QLabel *>())
                                texts << l->text();
                            qWarning()
                                << "open window" << w->objectName() << w->windowTitle() << texts;
                        }
                    QCoreApplication::exit(3);
                });
            login.userCodeEdit()->clear();
            typeInto(login.userCodeEdit(), u"admin"_s);
            typeInto(login.passwordEdit(), u"gizli"_s);
            QTest::mouseClick(login.okButton(), Qt::LeftButton);
        };
        hooks.mainWindowReady = [&](vp::gui::TFMain &window) {
            mainVisible = window.isVisible();
            maximised = window.isMaximized();
            statusLine = window.statusPanelText(1);
            loggedInUser = vp::loginState().userCode;
            // exit(), not quit(): quitting closes the windows, and the main window would ask first.
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        };
        char program[] = "virodora";
        char *argv[] = { program, nullptr };
        const int exitCode = vp::gui::runProgram(1, argv, hooks);

        QVERIFY(!timedOut);
        QCOMPARE(exitCode, 0);
        QCOMPARE(choices, 1);
        QCOMPARE(notices,
            QStringList({ u"GUNLUK FOLYO Oluşturuldu."_s, u"SEZONLUK FOLYO Oluşturuldu."_s }));
        QCOMPARE(shownServer, u"DB"_s);
        QVERIFY(adminAdded);
        QVERIFY(QFile::exists(folder.filePath(u"DB/NEMRASETUP.sqlite"_s)));
        QCOMPARE(logins, 1);
        QCOMPARE(loggedInUser, u"ADMIN"_s);
        QVERIFY(mainVisible);
        QVERIFY(maximised);
        QVERIFY2(
            statusLine.contains(u" : ADMIN (7) Giriş Yaptı FIRMA01"_s), qPrintable(statusLine));
    }

    void unusableDatabaseOffersTheChoice_data()
    {
        QTest::addColumn<QString>("databaseName");
        QTest::addColumn<bool>("message");
        QTest::newRow("database file gone") << u"FIRMA01"_s << true;
        QTest::newRow("set-up database named as the company") << u"NEMRASETUP"_s << false;
        QTest::newRow("no database named") << QString() << false;
    }
    void unusableDatabaseOffersTheChoice()
    {
        QFETCH(QString, databaseName);
        QFETCH(bool, message);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        vp::setDataFolder(folder.path());
        QVERIFY(QDir(folder.path()).mkpath(u"DB"_s));
        // A set-up database beside, as the program's first run leaves one.
        {
            QFile setup(folder.filePath(u"DB/NEMRASETUP.sqlite"_s));
            QVERIFY(setup.open(QIODevice::WriteOnly));
        }
        QFile ini(folder.filePath(u"Database.Ini"_s));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Database]\r\nSQL Server 2000=1\r\n[SQL Server Params]\r\nServer Type=SQLite\r\n"
                  "Server Name=DB\r\nDatabase Name="
            + databaseName.toUtf8() + "\r\n");
        ini.close();
        vp::loginState().reset();
        qputenv("QT_QPA_PLATFORM", "offscreen");

        QStringList shown;
        int choices = 0;
        QStringList offered;
        vp::gui::ProgramHooks hooks;
        hooks.applicationStarted = [&shown] {
            // Messages are read and closed as a user would.
            auto *closer = new QTimer(qApp);
            QObject::connect(closer, &QTimer::timeout, qApp, [&shown] {
                auto *box
                    = qobject_cast<vp::gui::TFConfirmMsgForm *>(QApplication::activeModalWidget());
                if (box) {
                    shown << box->messageLabel()->text();
                    QTest::mouseClick(box->yesButton(), Qt::LeftButton);
                }
            });
            closer->start(20);
        };
        hooks.databaseChoiceShown = [&](vp::gui::TFDYSec &choice) {
            ++choices;
            for (int i = 0; i < choice.localFiles()->count(); ++i)
                offered << choice.localFiles()->item(i)->text();
            for (int i = 0; i < choice.databaseList()->count(); ++i)
                offered << choice.databaseList()->item(i)->text();
            QTest::mouseClick(choice.cancelButton(), Qt::LeftButton);
        };
        char program[] = "virodora";
        char *argv[] = { program, nullptr };
        const int exitCode = vp::gui::runProgram(1, argv, hooks);

        // The choice given up ends the program as asked, not as a failed start.
        QCOMPARE(choices, 1);
        QCOMPARE(exitCode, 0);
        QVERIFY2(offered.isEmpty(), qPrintable(offered.join(u", "_s)));
        QCOMPARE(shown.size(), message ? 1 : 0);
    }
};

QTEST_APPLESS_MAIN(TstProgram)
#include "tst_program.moc"
