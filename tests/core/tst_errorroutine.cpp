// The one error routine: shown and abandoned, or filed in Errors/ErrorLog.Txt, and the error file's
// layout, its keys within one second and the file moved aside when it cannot be written.
#include "core/errorlog.h"
#include "core/loginstate.h"
#include "platform/ini/inifile.h"
#include "tests/core/coresupport.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

// Drives TFSDM::HandleErrorMessage through its two settings on each test engine, and
// vp::writeErrorLogAt directly with a fixed moment. Results are checked in three places: the
// SilentAbort exception, the messages recorded by the fixture and the entries read back from the
// error file. An entry sits under a section named after the date, with a key made of time and user
// code and the message as its value. The data folder and the login state are process-wide, so a
// test has to set the folder before it asks for the error file's path.
class TstErrorRoutine : public QObject
{
    Q_OBJECT

private:
    // Reads the file from disk again on each call, so call it after the write under test. The
    // result of load() is ignored: where nothing was filed, the tests simply expect an empty key
    // list.
    static vp::IniFile errorFile()
    {
        vp::IniFile ini(vp::errorLogPath());
        ini.load();
        return ini;
    }
    // Section name for errors filed now. The short date depends on the machine's locale, so the
    // tests compute it rather than spell it out.
    static QString today()
    {
        return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    }

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    // The user code set by one row would otherwise still be in place for the next one and end up
    // in its keys.
    void cleanup() { vp::loginState() = {}; }

    void handleErrorMessage_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("show");
        QTest::addColumn<QString>("save");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("filed");
        for (const QString &e : vp::test::testEngines()) {
            // Shown errors stop the operation, so they are never filed.
            vp::test::newEngineRow(e, "defaults") << QString() << QString() << true << false;
            vp::test::newEngineRow(e, "show only") << u"1"_s << u"0"_s << true << false;
            vp::test::newEngineRow(e, "save only") << u"0"_s << u"1"_s << false << true;
            vp::test::newEngineRow(e, "neither") << u"0"_s << u"0"_s << false << false;
            // Only the show value differs from "save only": "yes" does not switch showing on, so
            // the message is filed and the caller continues.
            vp::test::newEngineRow(e, "show other value") << u"yes"_s << u"1"_s << false << true;
        }
    }
    void handleErrorMessage()
    {
        QFETCH(QString, engine);
        QFETCH(QString, show);
        QFETCH(QString, save);
        QFETCH(bool, shown);
        QFETCH(bool, filed);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // A null column leaves the setting unwritten, which is how the "defaults" row reaches the
        // routine's built-in choice. An empty but non-null text would be written.
        if (!show.isNull())
            sdm.WriteConfigValue(u"Error Handling"_s, u"Error Mesajlarini Goster"_s, show);
        if (!save.isNull())
            sdm.WriteConfigValue(u"Error Handling"_s, u"Error Mesajlarini Kaydet"_s, save);
        vp::loginState().userCode = u"KASA1"_s;

        bool aborted = false;
        try {
            sdm.HandleErrorMessage(u"Kayıt yazılamadı"_s);
        } catch (const vp::SilentAbort &) {
            aborted = true;
        }
        // A shown error leaves the routine by exception and a filed one returns normally, so the
        // abort flag has to equal the shown column.
        QCOMPARE(aborted, shown);
        QCOMPARE(fx.ui.messages, shown ? QStringList { u"Kayıt yazılamadı"_s } : QStringList());

        const vp::IniFile ini = errorFile();
        const QStringList keys = ini.keys(today());
        QCOMPARE(keys.size(), filed ? 1 : 0);
        if (filed) {
            // The real clock supplies the time, so only its shape can be checked. The closing
            // anchor also rules out a numbered key such as "... : KASA1 (2)" for a single error.
            QVERIFY2(QRegularExpression(u"^\\d\\d:\\d\\d:\\d\\d : KASA1$"_s)
                         .match(keys.first())
                         .hasMatch(),
                qPrintable(keys.first()));
            QCOMPARE(ini.value(today(), keys.first()), u"Kayıt yazılamadı"_s);
        }
    }

    void unreadableSettingsStillShow_data() { vp::test::engineRows("no config"); }
    void unreadableSettingsStillShow()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        sdm.WriteConfigValue(u"Error Handling"_s, u"Error Mesajlarini Goster"_s, u"0"_s);
        // The database that failed may also hold the settings: an error is never lost for it.
        sdm.ClearConfigCache();
        // With the cached value cleared and the table gone, the 0 written above cannot be read.
        // The message being shown therefore proves the fallback, since a readable 0 would have
        // kept it off the screen.
        VP_VERIFY_SQL(sdm.DB.execute(u"DROP TABLE CONFIG"_s));
        fx.ui.messages.clear();
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, sdm.HandleErrorMessage(u"Bağlantı koptu"_s));
        QCOMPARE(fx.ui.messages, QStringList { u"Bağlantı koptu"_s });
    }

    void sameSecondKeepsBoth()
    {
        QTemporaryDir dir;
        vp::setDataFolder(dir.path());
        // One fixed moment for the first four writes forces their time parts to collide.
        const QDateTime when(QDate(2026, 5, 3), QTime(14, 30, 5));
        QVERIFY(vp::writeErrorLogAt(u"first"_s, u"KASA1"_s, when));
        QVERIFY(vp::writeErrorLogAt(u"second"_s, u"KASA1"_s, when));
        QVERIFY(vp::writeErrorLogAt(u"third"_s, u"KASA1"_s, when));
        QVERIFY(vp::writeErrorLogAt(u"other user"_s, u"KASA2"_s, when));
        // Same time of day but another date: the entry goes to a new section, where the key needs
        // no number.
        QVERIFY(vp::writeErrorLogAt(u"next day"_s, u"KASA1"_s, when.addDays(1)));

        const vp::IniFile ini = errorFile();
        QCOMPARE(QFileInfo(ini.path()).fileName(), u"ErrorLog.Txt"_s);
        QCOMPARE(QFileInfo(ini.path()).dir().dirName(), u"Errors"_s);
        const QString day = QLocale::system().toString(when.date(), QLocale::ShortFormat);
        const QString time = QLocale::system().toString(when.time(), u"HH:mm:ss"_s);
        // The number counts per user within the second: KASA1 gets the plain key, then (2) and
        // (3), while KASA2 starts plain again. Comparing whole lists also checks the order of the
        // keys.
        QCOMPARE(ini.keys(day),
            (QStringList { time + u" : KASA1"_s, time + u" : KASA1 (2)"_s, time + u" : KASA1 (3)"_s,
                time + u" : KASA2"_s }));
        QCOMPARE(ini.value(day, time + u" : KASA1"_s), u"first"_s);
        QCOMPARE(ini.value(day, time + u" : KASA1 (3)"_s), u"third"_s);
        const QString next
            = QLocale::system().toString(when.date().addDays(1), QLocale::ShortFormat);
        QCOMPARE(ini.value(next, time + u" : KASA1"_s), u"next day"_s);
    }

    void unwritableFileMovedAside()
    {
        QTemporaryDir dir;
        vp::setDataFolder(dir.path());
        const QDateTime when(QDate(2026, 5, 3), QTime(9, 0, 0));
        // A folder where the file should be: it can be neither read nor written as a file.
        const QString path = vp::errorLogPath();
        // Creates a directory under the file's own name, which blocks writing without relying on
        // file permissions. The parent folder is created along with it.
        QVERIFY(QDir().mkpath(path));
        // Content inside the folder lets the later check tell a move from a delete followed by a
        // new empty folder.
        QVERIFY(QFile::exists(path + u"/inside"_s)
            || QFile(path + u"/inside"_s).open(QIODevice::WriteOnly));

        // The call that meets the blocked path reports failure and its message is not kept,
        // although it does move the obstacle out of the way.
        QVERIFY(!vp::writeErrorLogAt(u"lost"_s, u"KASA1"_s, when));
        const QString moved = QFileInfo(path).dir().filePath(vp::movedErrorLogName(when.date()));
        // The name carries a date, and a short date such as 5/3/26 would turn into subfolders if
        // its slashes were kept.
        QVERIFY(!vp::movedErrorLogName(when.date()).contains(u'/'));
        QVERIFY(vp::movedErrorLogName(when.date()).endsWith(u"ErrorLog.Txt"_s));
        QVERIFY2(QFileInfo::exists(moved), qPrintable(moved));
        QVERIFY(QFileInfo::exists(moved + u"/inside"_s));
        QVERIFY(!QFileInfo::exists(path));

        // The next error starts a fresh file.
        QVERIFY(vp::writeErrorLogAt(u"kept"_s, u"KASA1"_s, when.addSecs(1)));
        const vp::IniFile ini = errorFile();
        const QString day = QLocale::system().toString(when.date(), QLocale::ShortFormat);
        // A single key shows that "lost" was not written later together with "kept".
        QCOMPARE(ini.keys(day).size(), 1);
        QCOMPARE(ini.value(day, ini.keys(day).first()), u"kept"_s);
    }

    void secretsNotFiled_data()
    {
        vp::test::addEngineColumn();
        vp::test::newEngineRow(u"sqlite"_s, "secret");
    }
    void secretsNotFiled()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // Showing is switched off so that the failure is filed. The save setting is left
        // unwritten, so this also relies on filing being its default.
        sdm.WriteConfigValue(u"Error Handling"_s, u"Error Mesajlarini Goster"_s, u"0"_s);
        QVERIFY(!sdm.RunSqlWithTimeout(u"UPDATE NOUSERS SET SIFRESI='gizli123' WHERE KODU='A'"_s));
        const vp::IniFile ini = errorFile();
        const QStringList keys = ini.keys(today());
        QCOMPARE(keys.size(), 1);
        const QString filed = ini.value(today(), keys.first());
        // Finding the start of the statement proves that the SQL was filed, so the missing
        // password in the next check cannot come from an empty entry.
        QVERIFY2(filed.contains(u"UPDATE NOUSERS SET SIFRESI="_s), qPrintable(filed));
        QVERIFY2(!filed.contains(u"gizli123"_s), qPrintable(filed));
    }
};

QTEST_GUILESS_MAIN(TstErrorRoutine)
#include "tst_errorroutine.moc"
