// The logs kept through the connections' events: the transaction log and the long-command log.
#include "core/errorlog.h"
#include "core/loginstate.h"
#include "platform/sql/sqlsecrets.h"
#include "tests/core/coresupport.h"

#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

// The database tests build a fixture for one engine, switch a log on through CONFIG values, run
// statements and then read back what was recorded. Transaction records go to the set-up database
// and long commands to the company database's LOG table, so it matters which connection a query
// uses. The masking tests at the end of the chain work on plain strings and need no database,
// except the last one, which searches all the copies together.
class TstConnectionLogs : public QObject
{
    Q_OBJECT

private:
    // Takes the connection as an argument because the counted tables are spread over the set-up
    // and company databases.
    static int count(vp::sql::SqlConnection &c, const QString &sql)
    {
        return c.scalar(sql).toInt();
    }

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    // Supplies the engine rows; the test body fetches the engine column and builds its fixture
    // from it.
    void transactionLog_data() { vp::test::engineRows("logs"); }
    void transactionLog()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;

        // Switched off (the default): nothing reaches the log tables.
        VP_VERIFY_SQL(sdm.DB.beginTransaction());
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) VALUES ('P','S','K1','V')"_s));
        VP_VERIFY_SQL(sdm.DB.commit());
        QCOMPARE(count(sdm.DBSetup, u"SELECT COUNT(*) FROM TRANSACTION_LOG"_s), 0);
        QCOMPARE(count(sdm.DBSetup, u"SELECT COUNT(*) FROM TRANSACTION_SQLS"_s), 0);

        // The switch takes effect at the next beginTransaction, with no new TFSDM and no call to
        // readStartupSettings.
        sdm.WriteConfigValue(u"TransLog"_s, u"Transaction Log Aktif"_s, u"1"_s);
        QVERIFY(fx.ui.messages.isEmpty());
        // The company connection reaches the set-up database by name; its transactions must not
        // lock the set-up database that the log writes to.
        const int before = count(sdm.DB, u"SELECT COUNT(*) FROM NEMRASETUP..TRANSACTION_LOG"_s);

        VP_VERIFY_SQL(sdm.DB.beginTransaction());
        QVERIFY(sdm.transactionLogging());
        // Read while the transaction is open, because it is the key for finding the log rows after
        // the commit.
        const QString guid = sdm.transactionGuid();
        // The doubled apostrophe must survive being stored as data in another table: the copy has
        // to read 'it''s', not 'it's'.
        VP_VERIFY_SQL(sdm.DB.execute(
            u"UPDATE CONFIG SET VALUESTR='it''s' WHERE SECTIONSTR='S' AND KEYNAME='K1'"_s));
        VP_VERIFY_SQL(sdm.DB.execute(
            u"UPDATE CONFIG SET VALUESTR='x' WHERE KEYNAME='SIFRESI' OR ALTERNATIVES='x'"_s));
        VP_VERIFY_SQL(sdm.DB.commit());
        QVERIFY(!sdm.transactionLogging());

        QCOMPARE(count(sdm.DBSetup, u"SELECT COUNT(*) FROM TRANSACTION_LOG"_s), before + 1);
        QSqlQuery row;
        VP_VERIFY_SQL(
            row = sdm.DBSetup.query(
                u"SELECT PROGRAM, SONUC, BITIS, BASLANGIC FROM TRANSACTION_LOG WHERE UUID='"_s
                + guid + u"'"_s));
        // A missing row ends the test here, with the logged ids, their results and the SQL trace
        // in the failure text, so a mismatched id can be told from a log that was never written.
        if (!row.next()) {
            QSqlQuery all = sdm.DBSetup.query(u"SELECT UUID, SONUC FROM TRANSACTION_LOG"_s);
            QStringList seen;
            while (all.next())
                seen << all.value(0).toString() + u' ' + all.value(1).toString();
            QFAIL(qPrintable(
                guid + u" not in "_s + seen.join(u", "_s) + u" / "_s + sdm.sqlTrace.join(u'\n')));
        }
        QCOMPARE(row.value(0).toString(), u"Corvana ViroDora Yönetim Sistemi"_s);
        QCOMPARE(row.value(1).toString(), u"Commit"_s);
        // SONUC and BITIS are checked after the commit, when the record must be closed with both
        // its result and its end filled in.
        QVERIFY(!row.value(2).isNull());
        QVERIFY(!row.value(3).isNull());
        QSqlQuery sqls;
        // TRANSACTION_SQLS is searched with braces around the id, whereas TRANSACTION_LOG above is
        // searched with the bare id. Using one form for both could find nothing.
        VP_VERIFY_SQL(sqls = sdm.DBSetup.query(u"SELECT [SQL] FROM TRANSACTION_SQLS WHERE UUID='{"_s
                          + guid + u"}' ORDER BY ID"_s));
        QStringList copied;
        while (sqls.next())
            copied << sqls.value(0).toString();
        // Looks for the statement among the copies instead of comparing the full list, so other
        // statements logged in the same transaction do no harm.
        QVERIFY2(copied.contains(
                     u"UPDATE CONFIG SET VALUESTR='it''s' WHERE SECTIONSTR='S' AND KEYNAME='K1'"_s),
            qPrintable(copied.join(u'\n')));

        // A rolled-back transaction is closed with its result word.
        VP_VERIFY_SQL(sdm.DB.beginTransaction());
        const QString second = sdm.transactionGuid();
        // A new transaction must get its own id, or its statements and result would be mixed with
        // those of the previous one.
        QVERIFY(second != guid);
        VP_VERIFY_SQL(sdm.DB.rollback());
        VP_VERIFY_SQL(row = sdm.DBSetup.query(
                          u"SELECT SONUC FROM TRANSACTION_LOG WHERE UUID='"_s + second + u"'"_s));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), u"Rollback"_s);
    }

    void failedLogWriteKeepsTheCommand_data() { vp::test::engineRows("logs"); }
    void failedLogWriteKeepsTheCommand()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        sdm.WriteConfigValue(u"TransLog"_s, u"Transaction Log Aktif"_s, u"1"_s);
        // Dropped after the log is switched on and before the transaction starts, so the statement
        // copy has nowhere to go while logging is active.
        VP_VERIFY_SQL(sdm.DBSetup.execute(u"DROP TABLE TRANSACTION_SQLS"_s));
        VP_VERIFY_SQL(sdm.DB.beginTransaction());
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) VALUES ('P','S','K2','V')"_s));
        VP_VERIFY_SQL(sdm.DB.commit());
        // The company's own insert must be committed although its copy could not be stored. The
        // failure is then expected in the SQL trace, not as an exception to the caller.
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM CONFIG WHERE KEYNAME='K2'"_s), 1);
        QVERIFY(!sdm.sqlTrace.filter(u"Transaction Log"_s).isEmpty());
    }

    void longCommandLog_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("rows");
        // Every engine gets the same three cases: a limit of 0 records the command, a limit of
        // 1000 does not, and an insert into LOG goes unrecorded even at 0.
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "over the limit")
                << u"0"_s << u"SELECT COUNT(*) FROM TRANSACTION_LOG"_s << 1;
            vp::test::newEngineRow(e, "under the limit")
                << u"1000"_s << u"SELECT COUNT(*) FROM TRANSACTION_LOG"_s << 0;
            vp::test::newEngineRow(e, "insert into LOG")
                << u"0"_s << u"INSERT INTO LOG (ISLEM) SELECT 'X' FROM TRANSACTION_LOG WHERE 1=0"_s
                << 0;
        }
    }
    void longCommandLog()
    {
        QFETCH(QString, engine);
        QFETCH(QString, limit);
        QFETCH(QString, command);
        QFETCH(int, rows);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        sdm.WriteConfigValue(u"Sistem"_s, u"UZUNSQL Log tutma aktif"_s, u"1"_s);
        // The text in brackets belongs to the key name and must match exactly. The limit in force
        // is the value written here, 0 or 1000 depending on the row.
        sdm.WriteConfigValue(u"Sistem"_s, u"UZUNSQL logu icin alt limit (3 sn.)"_s, limit);
        // Called after both values are written, so that the logging switch and its limit are read
        // from CONFIG before the command runs.
        sdm.readStartupSettings();
        // The code has 26 characters and the log keeps the first 15, so KASIYER01-WORKS is
        // expected in the USER column.
        sdm.DB.eUserCode = u"KASIYER01-WORKSTATION-LONG"_s;
        // The set-up database has no LOG table; a command that inserts into LOG fails there,
        // which must not matter to the log.
        try {
            // The command runs on the set-up connection while its record is sought in the company
            // database, so this also shows that commands of the one are logged through the other.
            sdm.DBSetup.query(command);
        } catch (const vp::sql::SqlError &) {
        }
        QSqlQuery q;
        VP_VERIFY_SQL(
            q = sdm.DB.query(
                u"SELECT [USER], ISLEM, [TABLE], DEGISIKLIK, ICERIK1, KAYITNO FROM LOG WHERE ISLEM='SQLTEST'"_s));
        // The field checks run only for rows that exist. The count is therefore compared as well,
        // or a log that wrote nothing would pass.
        int found = 0;
        while (q.next()) {
            ++found;
            QCOMPARE(q.value(0).toString(), u"KASIYER01-WORKS"_s);
            QCOMPARE(q.value(2).toString(), u"UZUNZAMAN"_s);
            QVERIFY(q.value(3).toString().startsWith(u"Sure (sn): "_s));
            QCOMPARE(q.value(4).toString(), command);
            QCOMPARE(q.value(5).toString(), u"0"_s);
        }
        QCOMPARE(found, rows);
    }

    void secretsAreMasked_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("masked");
        QTest::newRow("update") << u"UPDATE [USER] SET SIFRESI='abc', ADI='Ali' WHERE KODU='A'"_s
                                << u"UPDATE [USER] SET SIFRESI='***', ADI='Ali' WHERE KODU='A'"_s;
        // The doubled apostrophe does not end the literal, so x''y is replaced as a whole. The N
        // prefix goes with it, while N'A' for the other column is kept.
        QTest::newRow("compare") << u"SELECT * FROM [USER] WHERE KODU=N'A' AND SIFRESI = N'x''y'"_s
                                 << u"SELECT * FROM [USER] WHERE KODU=N'A' AND SIFRESI = '***'"_s;
        // In an insert the value is matched to its column by position: EFATURA_PAROLA is second,
        // so the second value is hidden. The bracket inside 'p(1)' must not be taken for the end
        // of the list.
        QTest::newRow("insert")
            << u"INSERT INTO SUBELER (SUBEKODU, EFATURA_PAROLA, ADRES1) VALUES ('M', 'p(1)', 'x')"_s
            << u"INSERT INTO SUBELER (SUBEKODU, EFATURA_PAROLA, ADRES1) VALUES ('M', '***', 'x')"_s;
        // The column holds a connection string, so only the password inside it is replaced and the
        // provider and user remain readable.
        QTest::newRow("connection string")
            << u"UPDATE SUBELER SET HOTELCONNSTR='Provider=SQLOLEDB;Password=gizli;User ID=sa'"_s
            << u"UPDATE SUBELER SET HOTELCONNSTR='Provider=SQLOLEDB;Password=***;User ID=sa'"_s;
        // Here the word is a literal and not a column that receives or is compared with a value,
        // so nothing is hidden.
        QTest::newRow("nothing") << u"SELECT 'SIFRESI' FROM X"_s << u"SELECT 'SIFRESI' FROM X"_s;
        // A setting's value is shown only where the statement names a setting that is no secret.
        QTest::newRow("setting-update-named")
            << u"UPDATE CONFIG SET VALUESTR=N'x' WHERE SECTIONSTR='Mail' AND KEYNAME=N'Mail Server Password'"_s
            << u"UPDATE CONFIG SET VALUESTR='***' WHERE SECTIONSTR='Mail' AND KEYNAME=N'Mail Server Password'"_s;
        // Only the row's key is given, so the statement does not tell which setting changes. The
        // value is hidden because it could be a secret.
        QTest::newRow("setting-update-by-key-only")
            << u"UPDATE [CONFIG] SET [VALUESTR] = 'x' WHERE [CONFIGID] = 5"_s
            << u"UPDATE [CONFIG] SET [VALUESTR] = '***' WHERE [CONFIGID] = 5"_s;
        // Iade does not sound like a password, yet under Sistem it is treated as one. Section and
        // key have to be judged together, not by a search for password words.
        QTest::newRow("operation-password-under-its-title")
            << u"UPDATE CONFIG SET VALUESTR='x' WHERE SECTIONSTR='Sistem' AND KEYNAME='Iade'"_s
            << u"UPDATE CONFIG SET VALUESTR='***' WHERE SECTIONSTR='Sistem' AND KEYNAME='Iade'"_s;
        QTest::newRow("setting-update-harmless")
            << u"UPDATE CONFIG SET VALUESTR='1' WHERE SECTIONSTR='Giris' AND KEYNAME='Doviz Kuru'"_s
            << u"UPDATE CONFIG SET VALUESTR='1' WHERE SECTIONSTR='Giris' AND KEYNAME='Doviz Kuru'"_s;
        // The new name A/B is harmless, but the WHERE clause shows that the row held a secret. The
        // names on both sides of the statement must be considered.
        QTest::newRow("setting-renamed-from-secret")
            << u"UPDATE CONFIG SET SECTIONSTR='A', KEYNAME='B', VALUESTR='x' WHERE SECTIONSTR='Mail' AND KEYNAME='Şifre'"_s
            << u"UPDATE CONFIG SET SECTIONSTR='A', KEYNAME='B', VALUESTR='***' WHERE SECTIONSTR='Mail' AND KEYNAME='Şifre'"_s;
        // Each row of values is judged by its own section and key: '1' stays visible in the first
        // and 'x' is hidden in the second.
        QTest::newRow("setting-insert-rows")
            << u"INSERT INTO [CONFIG] (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) VALUES ('P','Giris','Kur','1'), ('P','Sistem','SQL Goster','x')"_s
            << u"INSERT INTO [CONFIG] (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) VALUES ('P','Giris','Kur','1'), ('P','Sistem','SQL Goster','***')"_s;
        // Column names are recognised with Turkish capitals and inside square brackets, as well as
        // in the PASSWD spelling.
        QTest::newRow("password-column-in-turkish")
            << u"UPDATE T SET [ŞİFRE]='x', PASSWD='y'"_s
            << u"UPDATE T SET [ŞİFRE]='***', PASSWD='***'"_s;
    }
    void secretsAreMasked()
    {
        QFETCH(QString, sql);
        QFETCH(QString, masked);
        QCOMPARE(vp::sql::maskSecrets(sql), masked);
    }

    // A driver's text about a statement repeats its values as the database holds them.
    void errorTextsAreMasked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("masked");
        const QString update = u"UPDATE [USER] SET SIFRESI=N'it''s' WHERE KODU='A'"_s;
        // The statement holds the value as it''s, but the driver may quote it as it's. Both forms
        // must be hidden in the same text.
        QTest::newRow("value-repeated")
            << u"invalid input \"it's\" LINE 1: UPDATE [USER] SET SIFRESI=N'it''s' WHERE"_s
            << update << u"invalid input \"***\" LINE 1: UPDATE [USER] SET SIFRESI='***' WHERE"_s;
        // The message shows only a fragment with no key in front of it. That gizli is secret can
        // be learned only from the connection string inside the statement.
        QTest::newRow("connection-string-password")
            << u"near \"gizli;\": syntax error"_s
            << u"UPDATE SUBELER SET HOTELCONNSTR='Password=gizli;User ID=sa' WHERE"_s
            << u"near \"***;\": syntax error"_s;
        QTest::newRow("no-secret")
            << u"no such column: X"_s << u"SELECT X FROM T WHERE A='b'"_s << u"no such column: X"_s;
    }
    void errorTextsAreMasked()
    {
        QFETCH(QString, text);
        QFETCH(QString, statement);
        QFETCH(QString, masked);
        QCOMPARE(vp::sql::maskSecretsOf(text, statement), masked);
    }

    // A connection string as a screen shows it: every password value hidden, the rest kept.
    void connectionStringsAreMasked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::newRow("middle") << u"Provider=SQLOLEDB;Password=gizli;User ID=sa"_s
                                << u"Provider=SQLOLEDB;Password=***;User ID=sa"_s;
        // Key names match in any letter case and in the short form PWD. The last value has no
        // semicolon after it, so the end of the text must close it too.
        QTest::newRow("last, two keys") << u"PWD=a;Initial Catalog=PARK;password=b"_s
                                        << u"PWD=***;Initial Catalog=PARK;password=***"_s;
        QTest::newRow("none") << u"Initial Catalog=PARK;Data Source=/srv"_s
                              << u"Initial Catalog=PARK;Data Source=/srv"_s;
    }
    void connectionStringsAreMasked()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(vp::sql::maskConnectionString(text), masked);
    }

    // A secret setting changed by any road, and a failing statement that holds one: no copy of
    // the text (trace, transaction copy, audit, error file, error text, message) shows the value.
    void secretSettingsStayOutOfEveryCopy_data() { vp::test::engineRows("logs"); }
    void secretSettingsStayOutOfEveryCopy()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        sdm.WriteConfigValue(u"TransLog"_s, u"Transaction Log Aktif"_s, u"1"_s);
        sdm.WriteConfigValue(u"Error Handling"_s, u"Error Mesajlarini Goster"_s, u"0"_s);
        // The starting value deliberately lacks the word gizli. The secrets used later all begin
        // with it and carry a number, so one search finds any leak and the number tells which
        // statement caused it.
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) "
                                     u"VALUES ('P','Mail','Mail Server Password','eski')"_s));
        vp::loginState().rightLevel = 7;
        sdm.sqlPanelActive = true;
        sdm.DB.eUserCode = u"ADMIN"_s;
        // Appended to the statements that name the setting, so they differ only in the way they
        // run or fail.
        const QString named = u" WHERE SECTIONSTR='Mail' AND KEYNAME='Mail Server Password'"_s;

        VP_VERIFY_SQL(sdm.DB.beginTransaction());
        VP_VERIFY_SQL(sdm.DB.execute(u"UPDATE CONFIG SET VALUESTR='gizli-1'"_s + named));
        // The dataset writes by the row's key: the statement does not name the setting.
        TDDSet ds(nullptr, &sdm);
        // Table and filter are set before open(), which loads the row that the following setValue
        // and post() change.
        ds.eTableName = u"CONFIG"_s;
        ds.eFilter = u"KEYNAME='Mail Server Password'"_s;
        VP_VERIFY_SQL(ds.open());
        ds.fieldByName(u"VALUESTR"_s).setValue(u"gizli-2"_s);
        VP_VERIFY_SQL(ds.post());
        VP_VERIFY_SQL(sdm.DB.commit());
        // Confirms that the dataset's write really landed. Otherwise the secret could be absent
        // from the copies merely because nothing was written.
        QCOMPARE(sdm.DB.scalar(u"SELECT VALUESTR FROM CONFIG"_s + named).toString(), u"gizli-2"_s);

        // A statement that fails: PostgreSQL's text repeats the statement.
        QString driverText;
        try {
            // YOKALAN is not a column of CONFIG, so the statement fails and the driver's text can
            // be examined.
            sdm.DB.execute(u"UPDATE CONFIG SET VALUESTR='gizli-3', YOKALAN=1"_s + named);
        } catch (const vp::sql::SqlError &e) {
            driverText = e.message();
        }
        QVERIFY(!driverText.isEmpty());
        QVERIFY2(!driverText.contains(u"gizli"_s), qPrintable(driverText));
        // The same with bound values: PostgreSQL's text repeats the values it could not read.
        driverText.clear();
        try {
            sdm.DB.execute(u"UPDATE CONFIG SET VALUESTR=?"_s + named + u" AND CONFIGID=?"_s,
                { u"gizli-7"_s, u"x"_s });
        } catch (const vp::sql::SqlError &e) {
            driverText = e.message();
        }
        // Binding 'x' to the numeric CONFIGID must fail on PostgreSQL. Other engines may simply
        // match no row, and then the empty text passes the check below.
        if (engine == u"postgres"_s)
            QVERIFY(!driverText.isEmpty());
        QVERIFY2(!driverText.contains(u"gizli"_s), qPrintable(driverText));
        // RunSqlWithTimeout reports failure by returning false, and SqlScalarStr below by an empty
        // string, so these calls need no try block. The secret sits in a SET value first and then
        // in a comparison.
        QVERIFY(
            !sdm.RunSqlWithTimeout(u"UPDATE CONFIG SET VALUESTR='gizli-4', YOKALAN=1"_s + named));
        QVERIFY(!sdm.RunSqlWithTimeout(
            u"SELECT VALUESTR FROM CONFIG"_s + named + u" AND VALUESTR='gizli-5' AND YOKALAN=1"_s));
        QCOMPARE(sdm.SqlScalarStr(
                     u"SELECT YOKALAN FROM CONFIG"_s + named + u" AND VALUESTR='gizli-6'"_s),
            QString());

        QStringList copies;
        QSqlQuery q;
        VP_VERIFY_SQL(q = sdm.DBSetup.query(u"SELECT [SQL] FROM TRANSACTION_SQLS"_s));
        while (q.next())
            copies << q.value(0).toString();
        // At least one masked update must have been copied, or the search for leaks would prove
        // nothing about the transaction log.
        QVERIFY(copies.filter(u"UPDATE CONFIG SET VALUESTR="_s).size() >= 1);
        VP_VERIFY_SQL(q = sdm.DB.query(u"SELECT DEGISIKLIK, ICERIK1 FROM LOG"_s));
        while (q.next())
            copies << q.value(0).toString() << q.value(1).toString();
        copies << sdm.sqlTrace << fx.ui.messages;
        QFile errors(vp::errorLogPath());
        QVERIFY(errors.open(QIODevice::ReadOnly));
        const QString filed = QString::fromUtf8(errors.readAll());
        // Shows that the failures did reach the error file. Letter case is ignored because
        // PostgreSQL folds unquoted names to lower case.
        QVERIFY(filed.contains(u"YOKALAN"_s, Qt::CaseInsensitive));
        copies << filed;
        // One loop covers the transaction copies, LOG rows, SQL trace, messages and error file. A
        // failure prints the text that gave the value away.
        for (const QString &copy : copies)
            QVERIFY2(!copy.contains(u"gizli"_s), qPrintable(copy));
    }
};

// Runs the tests on QCoreApplication, with no display needed. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstConnectionLogs)
#include "tst_connectionlogs.moc"
