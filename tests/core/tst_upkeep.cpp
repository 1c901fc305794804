// Server objects created once per version, with their wait form closed whatever the outcome, and
// the daily backup of a local database file.
#include "core/loadingstate.h"
#include "core/programfolders.h"
#include "tests/core/coresupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each test builds its own fixture, whose ui object gives the prepared answers and records
// messages and wait form texts, so a test can prove that a question was asked or not. Many tests
// repeat for the database engines supplied by engineRows.
class TstUpkeep : public QObject
{
    Q_OBJECT

private:
    // Reads the mark straight from the CONFIG table. The tests tell three results apart: "1" for a
    // created object, "0" after a failed creation and an empty text when nothing was recorded.
    static QString mark(TFSDM &sdm, const QString &key)
    {
        return sdm.DB
            .scalar(u"SELECT VALUESTR FROM CONFIG WHERE SECTIONSTR='Guncelleme' AND KEYNAME='"_s
                + key + u"'"_s)
            .toString();
    }

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    void viewOncePerVersion_data() { vp::test::engineRows("view"); }
    void viewOncePerVersion()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // One log row gives the view something to show; its [USER] value comes back below under
        // the view's own column name, KULLANICI.
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO [LOG] (TARIH,SAAT,[USER],ISLEM,[TABLE],ICERIK1,KAYITNO,DEGISIKLIK) VALUES (GETDATE(),'10:00','u','Ekle','CARI','x','7','')"_s));

        QVERIFY(sdm.recreateLogListView());
        QCOMPARE(mark(sdm, u"LOGLISTESI 3 Olusturuldu"_s), u"1"_s);
        QVERIFY(sdm.DB.viewExists(u"LOGLISTESI"_s));
        QCOMPARE(
            sdm.DB.scalar(u"SELECT KULLANICI FROM LOGLISTESI WHERE TABLOADI='CARI'"_s).toString(),
            u"u"_s);

        // A second start with the same version leaves the object alone, even a changed one.
        VP_VERIFY_SQL(sdm.DB.execute(u"DROP VIEW LOGLISTESI"_s));
        // The replaced view has nothing but the column OLD, so reading 1 from it below proves that
        // the call left it alone. The mark of version 3 decides, not the state of the view.
        VP_VERIFY_SQL(sdm.DB.execute(u"CREATE VIEW LOGLISTESI AS SELECT 1 AS OLD"_s));
        QVERIFY(!sdm.recreateLogListView());
        QCOMPARE(sdm.DB.scalar(u"SELECT OLD FROM LOGLISTESI"_s).toInt(), 1);

        // A new version replaces it.
        QVERIFY2(sdm.RecreateDbView(
                     u"4"_s, u"LOGLISTESI"_s, u" SELECT LOGID, [USER] AS KIM FROM [LOG] "_s),
            qPrintable(sdm.sqlTrace.join(u'\n')));
        // Only the new definition has the column KIM, so this also proves that the existing view
        // was replaced.
        QCOMPARE(sdm.DB.scalar(u"SELECT KIM FROM LOGLISTESI"_s).toString(), u"u"_s);
        QCOMPARE(mark(sdm, u"LOGLISTESI 4 Olusturuldu"_s), u"1"_s);
        QVERIFY(fx.ui.messages.isEmpty());
        QVERIFY(fx.ui.waitFormTexts.contains(u"LOGLISTESI is being created..."_s));
        // The recorded text shows that the form was opened, this flag that it was closed again.
        QVERIFY(!fx.ui.waitFormShown);

        // A failed creation writes no mark, so the next start tries again.
        QVERIFY(!sdm.RecreateDbView(u"1"_s, u"BOZUK"_s, u" SELECT LOGID FROM [LOG] WHERE "_s));
        QVERIFY(!fx.ui.waitFormShown);
        // The unfinished WHERE makes the statement fail. The value is then "0", which doesn't
        // block the next call with the same version.
        QCOMPARE(mark(sdm, u"BOZUK 1 Olusturuldu"_s), u"0"_s);
        QVERIFY(!sdm.DB.viewExists(u"BOZUK"_s));
        QVERIFY(sdm.RecreateDbView(u"1"_s, u"BOZUK"_s, u" SELECT LOGID FROM [LOG] "_s));
        QCOMPARE(mark(sdm, u"BOZUK 1 Olusturuldu"_s), u"1"_s);
    }

    // T-SQL functions and procedures belong to SQL Server; elsewhere the connection layer
    // carries the program's own, and no mark is written that would hide them from a later
    // move to SQL Server.
    void functionsOnlyOnSqlServer_data() { vp::test::engineRows("function"); }
    void functionsOnlyOnSqlServer()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        QVERIFY(!sdm.RecreateDbFunction(u"1"_s, u"ENGCAPITAL"_s,
            u"(@VERI NVARCHAR(1000)) RETURNS NVARCHAR(1000) AS BEGIN RETURN @VERI END"_s));
        QVERIFY(!sdm.recreateKeyProcedure(sdm.DB));
        // The mark is empty, not "0": the call ends before any attempt is recorded.
        QCOMPARE(mark(sdm, u"ENGCAPITAL 1 Olusturuldu"_s), QString());
        QCOMPARE(mark(sdm, u"SPREADID2 2 DB Olusturuldu"_s), QString());
        // The function works although its creation was refused. The body passed above would return
        // the text unchanged; the folded letters and the dropped & show that another one answers.
        QCOMPARE(sdm.DB.scalar(u"SELECT ENGCAPITAL('çiğ & şık')"_s).toString(), u"CIG  SIK"_s);
    }

    void backupFolderOfTheDay_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("folder");
        // The folder depends on the weekday, so a backup made a week later goes to the same place.
        QTest::newRow("sunday") << QDate(2026, 12, 20) << u"C:/Yedek/Pazar/"_s;
        QTest::newRow("wednesday") << QDate(2026, 12, 23) << u"C:/Yedek/Cars/"_s;
        QTest::newRow("saturday") << QDate(2026, 12, 26) << u"C:/Yedek/Cmts/"_s;
    }
    void backupFolderOfTheDay()
    {
        QFETCH(QDate, day);
        QFETCH(QString, folder);
        // Backslashes become slashes and a missing final slash is added, so both spellings of the
        // base give one folder.
        QCOMPARE(TFSDM::autoBackupFolder(u"C:\\Yedek\\"_s, day), folder);
        QCOMPARE(TFSDM::autoBackupFolder(u"C:/Yedek"_s, day), folder);
    }

    // One database file goes through the whole sequence: declined, accepted, already done today,
    // switched off with an old file, and switched on again. Each step relies on the file left by
    // the one before.
    void backupOfLocalFile()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        TFSDM &sdm = *fx.sdm;
        QTemporaryDir files;
        const QString dbFile = files.filePath(u"Kasa.sqlite"_s);
        {
            QSqlDatabase make = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"make-local"_s);
            make.setDatabaseName(dbFile);
            QVERIFY(make.open());
            QSqlQuery q(make);
            QVERIFY(q.exec(u"CREATE TABLE SATIS (ID INTEGER, TUTAR REAL)"_s));
            make.close();
        }
        // removeDatabase needs every handle and query of the connection gone, which is why they
        // live in the block above.
        QSqlDatabase::removeDatabase(u"make-local"_s);
        sdm.companyConnectionString
            = u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source="_s + dbFile + u";"_s;
        // The open connection still belongs to the fixture's database; it must be closed first so
        // that ensureOpen connects with the new string.
        sdm.DB.close();
        sdm.DB.ensureOpen();
        QVERIFY(sdm.DB.settings().localFile);
        // The new file holds only SATIS, and the settings written below need a CONFIG table.
        vp::ensureTable(sdm.DB, vp::tables::config());
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO SATIS (ID, TUTAR) VALUES (1, 12.5)"_s));

        const QString base = files.filePath(u"Yedekler"_s);
        sdm.WriteConfigValue(u"Yedekleme"_s, u"Otomatik Yedekleme Dizini"_s, base);
        const QString target
            = TFSDM::autoBackupFolder(base, QDate::currentDate()) + u"Kasa.sqlite"_s;

        // Declined: nothing is written.
        fx.ui.answers = { false };
        QVERIFY(!sdm.AutoBackup());
        QVERIFY(!QFile::exists(target));
        QCOMPARE(fx.ui.messages,
            QStringList { u"Bu Gün Yedek Alınması Gerekiyor; Onaylıyor musunuz ?"_s });

        fx.ui.answers = { true };
        QVERIFY(sdm.AutoBackup());
        {
            // The copy is opened through a connection of its own, so the row and its 12.5 prove
            // that it is a complete, readable database.
            QSqlDatabase copy = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"read-copy"_s);
            copy.setDatabaseName(target);
            QVERIFY(copy.open());
            QSqlQuery q(copy);
            QVERIFY(q.exec(u"SELECT COUNT(*), SUM(TUTAR) FROM SATIS"_s));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            QCOMPARE(q.value(1).toDouble(), 12.5);
            copy.close();
        }
        QSqlDatabase::removeDatabase(u"read-copy"_s);
        // No partial file may stay beside the finished backup.
        QVERIFY(!QFile::exists(target + u".part"_s));
        // The main connection still works after the backup.
        QCOMPARE(sdm.DB.scalar(u"SELECT COUNT(*) FROM SATIS"_s).toInt(), 1);

        // Today's file is there: the next start asks nothing.
        fx.ui.messages.clear();
        // False means that no backup was made; the empty message list shows that the file's
        // presence was decided before any question.
        QVERIFY(!sdm.AutoBackup());
        QVERIFY(fx.ui.messages.isEmpty());

        // Switched off: nothing happens, even when the day's file is old.
        QFile old(target);
        QVERIFY(old.open(QIODevice::ReadWrite));
        // Seven days back makes this last week's file in the same weekday folder. Qt can set the
        // time only on an open file, and ReadWrite keeps its content.
        QVERIFY(old.setFileTime(
            QDateTime::currentDateTime().addDays(-7), QFileDevice::FileModificationTime));
        old.close();
        // The file is already out of date here, so only the switch can explain the silence.
        sdm.WriteConfigValue(u"Yedekleme"_s, u"Otomatik Yedekleme Aktif"_s, u"0"_s);
        QVERIFY(!sdm.AutoBackup());
        QVERIFY(fx.ui.messages.isEmpty());
        sdm.WriteConfigValue(u"Yedekleme"_s, u"Otomatik Yedekleme Aktif"_s, u"1"_s);
        fx.ui.answers = { true };
        QVERIFY(sdm.AutoBackup());
        // A fresh date proves that the old file was replaced, not merely kept.
        QCOMPARE(QFileInfo(target).lastModified().date(), QDate::currentDate());
    }

    // The end of the wait cursor also takes one hide of the loading form: a form without
    // nesting left closes, a nested one stays for its own caller.
    void endWaitCursorHidesLoadingForm()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        TFSDM &sdm = *fx.sdm;
        sdm.ShowLoadingForm(u"Okunuyor"_s);
        sdm.EndWaitCursor();
        QVERIFY(!vp::loadingController().isShown());

        // Two nested shows count two levels. EndWaitCursor takes one, so the form stays with the
        // last message, and HideWaitForm takes the other.
        sdm.ShowLoadingForm(u"a"_s, true);
        sdm.ShowLoadingForm(u"b"_s, true);
        sdm.EndWaitCursor();
        QVERIFY(vp::loadingController().isShown());
        QCOMPARE(vp::loadingController().message(), u"b"_s);
        // The controller is reached through a global function, so the form is closed here rather
        // than left open for later tests.
        sdm.HideWaitForm();
        QVERIFY(!vp::loadingController().isShown());
    }

    void noBackupOnServerEngines_data() { vp::test::engineRows("server"); }
    void noBackupOnServerEngines()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        // A yes is ready, so a backup that did ask would go ahead; false and no message show that
        // it stops before the question.
        fx.ui.answers = { true };
        QVERIFY(!fx.sdm->AutoBackup());
        QVERIFY(fx.ui.messages.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstUpkeep)
#include "tst_upkeep.moc"
