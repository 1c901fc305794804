// The program date from PTARIH, the SQL date and time literals of both modes, the calendar
// helpers and the login line of the status bar.
#include "core/loginstate.h"
#include "platform/sql/sqldialect.h"
#include "tests/core/coresupport.h"

#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

// Checks where the program date comes from, how dates and times are written as SQL for each server
// type, the month and year limits, and the login line of the status bar. Tests that need a
// database build a fixture and work through its TFSDM, reading tables, call counts and the
// scripted ui to see what happened. The login state is shared by the whole process, so it is reset
// before each test and data row. The program identity is set once before all of them, because the
// status rows put its version text into what they expect.
class TstProgramDate : public QObject
{
    Q_OBJECT

private:
    static int count(vp::sql::SqlConnection &c, const QString &sql)
    {
        return c.scalar(sql).toInt();
    }

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    void init() { vp::loginState().reset(); }

    void programDate_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("fromTable");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<int>("logRows");
        // Rows that do not take a stored day expect the current date of the machine.
        const QDate today = QDate::currentDate();
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "filled, time cut off")
                << u"2024-05-01 14:30:00"_s << true << QDate(2024, 5, 1) << 1 << 0;
            // An empty table with the switch on gets one row with today's date, and that insert
            // leaves one entry in LOG.
            vp::test::newEngineRow(e, "empty, seeded with today")
                << QString() << true << today << 1 << 1;
            vp::test::newEngineRow(e, "switch off, table ignored")
                << u"2024-05-01 14:30:00"_s << false << today << 1 << 0;
            // With the switch off nothing is seeded, so the table still has no rows afterwards.
            vp::test::newEngineRow(e, "switch off, empty table stays empty")
                << QString() << false << today << 0 << 0;
        }
    }
    void programDate()
    {
        QFETCH(QString, engine);
        QFETCH(QString, stored);
        QFETCH(bool, fromTable);
        QFETCH(QDate, expected);
        QFETCH(int, rowsAfter);
        QFETCH(int, logRows);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // An empty text leaves PTARIH without a row, which is the starting point of the seeding
        // case.
        if (!stored.isEmpty()) {
            const QDateTime at = QDateTime::fromString(stored, u"yyyy-MM-dd HH:mm:ss"_s);
            VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO PTARIH (TARIH) VALUES ("_s
                + sdm.DB.dialect().dateTimeLiteral(at) + u")"_s));
        }
        // The switch goes through the stored settings here, so LoadConnectionSettings must follow
        // before ProgramDate can take notice of it.
        sdm.WriteDatabaseIniValue(u"Otel"_s, u"Program Tarihi Gece Raporu Alınca Değişsin"_s,
            fromTable ? u"1"_s : u"0"_s);
        sdm.LoadConnectionSettings();

        QCOMPARE(sdm.ProgramDate(), expected);
        // A second call reads what the first one left.
        QCOMPARE(sdm.ProgramDate(), expected);
        QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'\n')));
        // The counts are taken after two calls, so a second seeding or a second log entry would
        // show up here.
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM PTARIH"_s), rowsAfter);
        QCOMPARE(count(sdm.DB,
                     u"SELECT COUNT(*) FROM LOG WHERE ISLEM='SETPROGDATE' AND [TABLE]='PTARIH'"_s),
            logRows);

        QString literal;
        // The literal comes back through the argument, and must be what the dialect of this
        // connection writes for the same day.
        sdm.ProgramDateLiteral(literal);
        QCOMPARE(literal, sdm.DB.dialect().dateLiteral(expected));
    }

    // The date of a day that is not closed yet is read at every call: another workstation's end
    // of day moves it. Today's date is kept (the end of day cannot run on it) until the main
    // connection writes PTARIH or opens again.
    void programDateKept_data()
    {
        vp::test::addEngineColumn();
        for (const QString &e : vp::test::testEngines())
            vp::test::newEngineRow(e, "kept");
    }
    void programDateKept()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        const QDate today = QDate::currentDate();
        const QDate open = today.addDays(-2);
        // A second connection to the same database plays the other workstation; its writes do not
        // pass through sdm.DB.
        auto other = fx.db->connect();
        // Deleting first leaves exactly one row, so the day that is read cannot depend on row
        // order.
        const auto store = [](vp::sql::SqlConnection &c, const QDate &day) {
            c.execute(u"DELETE FROM PTARIH"_s);
            c.execute(
                u"INSERT INTO PTARIH (TARIH) VALUES ("_s + c.dialect().dateLiteral(day) + u")"_s);
        };
        VP_VERIFY_SQL(store(*other, open));
        // Returns how many database calls one ProgramDate call made and hands the date back
        // through the argument. A result of 0 means that the date came from memory.
        const auto callsOf = [&sdm](QDate &day) {
            const quint64 before = sdm.DB.calls().calls;
            day = sdm.ProgramDate();
            return sdm.DB.calls().calls - before;
        };
        QDate day;
        QVERIFY(callsOf(day) > 0);
        QCOMPARE(day, open);
        // The same past day is asked for twice and costs a database call both times, so it is not
        // kept.
        QVERIFY(callsOf(day) > 0);
        // Another workstation closes the day.
        VP_VERIFY_SQL(
            other->execute(u"UPDATE PTARIH SET TARIH="_s + other->dialect().dateLiteral(today)));
        QVERIFY(callsOf(day) > 0);
        QCOMPARE(day, today);
        // The call before this one found today's date and kept it, so now the database is not
        // asked.
        QCOMPARE(callsOf(day), 0u);
        QCOMPARE(day, today);
        // Written through the main connection, the date is read again.
        VP_VERIFY_SQL(sdm.DB.execute(
            u"UPDATE PTARIH SET TARIH="_s + sdm.DB.dialect().dateLiteral(today.addDays(1))));
        QVERIFY(callsOf(day) > 0);
        QCOMPARE(day, today.addDays(1));
        // A day after today is kept as well, so it is only days before today that are read at
        // every call.
        QCOMPARE(callsOf(day), 0u);
        // The new day is stored through the other connection, so the write is not what drops the
        // kept date. Closing and opening the main connection has to do that.
        VP_VERIFY_SQL(store(*other, today.addDays(3)));
        sdm.DB.close();
        VP_VERIFY_SQL(sdm.DB.ensureOpen());
        QVERIFY(callsOf(day) > 0);
        QCOMPARE(day, today.addDays(3));
        QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'\n')));
    }

    void switchOffNeverReadsTheTable()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        TFSDM &sdm = *fx.sdm;
        // With the table gone, any attempt to read it would fail. The right date and an empty
        // message list together show that it was never touched.
        VP_VERIFY_SQL(sdm.DB.execute(u"DROP TABLE PTARIH"_s));
        sdm.Settings.ProgramDateFromTable = false;
        QCOMPARE(sdm.ProgramDate(), QDate::currentDate());
        QVERIFY(fx.ui.messages.isEmpty());
    }

    void literals_data()
    {
        QTest::addColumn<bool>("serverMode");
        QTest::addColumn<QString>("serverType");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("timeMinutes");
        // SQL Server takes yyyymmdd, which no DATEFORMAT of the login reads differently.
        QTest::newRow("SQL Server")
            << true << u"SQL Server"_s << u"'20240229'"_s << u"'18:05:09'"_s << u"'18:05:00'"_s;
        // PostgreSQL and SQLite get times with the fixed day 1900-01-01 in front, while SQL Server
        // gets the time alone.
        QTest::newRow("PostgreSQL") << true << u"PostgreSQL"_s << u"'2024-02-29'"_s
                                    << u"'1900-01-01 18:05:09'"_s << u"'1900-01-01 18:05:00'"_s;
        // SQLite writes the date with a midnight time; PostgreSQL has the day only.
        QTest::newRow("SQLite server") << true << u"SQLite"_s << u"'2024-02-29 00:00:00'"_s
                                       << u"'1900-01-01 18:05:09'"_s << u"'1900-01-01 18:05:00'"_s;
        // Outside server mode the literals are function calls with a day-first date. The last
        // check in the test translates them for SQLite.
        QTest::newRow("local file") << false << u"SQLite"_s << u"DATEVALUE('29.02.2024')"_s
                                    << u"TIMEVALUE('18:05:09')"_s << u"TIMEVALUE('18:05:00')"_s;
    }
    void literals()
    {
        QFETCH(bool, serverMode);
        QFETCH(QString, serverType);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, timeMinutes);
        // Declared before sdm, so the folder is removed only after sdm is gone.
        QTemporaryDir dataDir;
        vp::setDataFolder(dataDir.path());
        vp::test::ScriptedInteraction ui;
        TFSDM sdm(ui);
        // These two settings decide the form of the literals, so they must be set before the calls
        // below.
        sdm.Settings.SqlServerMode = serverMode;
        sdm.Settings.ServerType = serverType;

        QString text;
        // The 18:00 does not get into the literal: a date literal stands for the whole day.
        sdm.SqlDateLiteral(QDateTime(QDate(2024, 2, 29), QTime(18, 0)), text);
        QCOMPARE(text, date);
        // MM after HH is read as minutes, and the 120 ms are dropped.
        sdm.TimeSqlLiteral(u"HH:MM:SS"_s, QTime(18, 5, 9, 120), text);
        QCOMPARE(text, time);
        // A format without seconds does not shorten the literal. The seconds are written as 00, so
        // 18:05:09 becomes 18:05:00.
        sdm.TimeSqlLiteral(u"hh:nn"_s, QTime(18, 5, 9), text);
        QCOMPARE(text, timeMinutes);

        // The local file's forms must read back as the same day and time on its engine.
        if (!serverMode) {
            const vp::sql::SqlDialect sqlite(vp::sql::Engine::SQLite);
            // DATEVALUE('29.02.2024') must translate into exactly the literal that the dialect
            // builds for that day. Otherwise a comparison with stored dates could miss.
            QCOMPARE(sqlite.translate(u"SELECT "_s + date).sql,
                u"SELECT "_s + sqlite.dateLiteral(QDate(2024, 2, 29)));
            QCOMPARE(sqlite.translate(u"SELECT "_s + time).sql,
                u"SELECT "_s + sqlite.timeLiteral(QTime(18, 5, 9)));
        }
    }

    void calendarHelpers_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("firstOfMonth");
        QTest::addColumn<QDate>("lastOfMonth");
        QTest::addColumn<QDate>("firstOfYear");
        QTest::addColumn<QDate>("lastOfYear");
        QTest::newRow("leap February")
            << QDate(2024, 2, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29) << QDate(2024, 1, 1)
            << QDate(2024, 12, 31);
        // 2100 divides by 100 but not by 400, so its February has 28 days; 2000 in the next row
        // divides by 400 and has 29.
        QTest::newRow("century not leap")
            << QDate(2100, 2, 28) << QDate(2100, 2, 1) << QDate(2100, 2, 28) << QDate(2100, 1, 1)
            << QDate(2100, 12, 31);
        QTest::newRow("400-year leap")
            << QDate(2000, 2, 1) << QDate(2000, 2, 1) << QDate(2000, 2, 29) << QDate(2000, 1, 1)
            << QDate(2000, 12, 31);
        QTest::newRow("30-day month")
            << QDate(2023, 4, 30) << QDate(2023, 4, 1) << QDate(2023, 4, 30) << QDate(2023, 1, 1)
            << QDate(2023, 12, 31);
        // The last day of the year is both a month end and a year end, so a step into the next
        // month must not carry the year along.
        QTest::newRow("December") << QDate(2023, 12, 31) << QDate(2023, 12, 1)
                                  << QDate(2023, 12, 31) << QDate(2023, 1, 1)
                                  << QDate(2023, 12, 31);
    }
    void calendarHelpers()
    {
        QFETCH(QDate, date);
        QFETCH(QDate, firstOfMonth);
        QFETCH(QDate, lastOfMonth);
        QFETCH(QDate, firstOfYear);
        QFETCH(QDate, lastOfYear);
        // The helpers are static and work on the given date alone, with no TFSDM object or
        // connection.
        QCOMPARE(TFSDM::FirstDayOfMonth(date), firstOfMonth);
        QCOMPARE(TFSDM::LastDayOfMonth(date), lastOfMonth);
        QCOMPARE(TFSDM::FirstDayOfYear(date), firstOfYear);
        QCOMPARE(TFSDM::LastDayOfYear(date), lastOfYear);
    }

    void statusLine_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("branchCodes");
        QTest::addColumn<bool>("serverMode");
        QTest::addColumn<bool>("connectionString");
        QTest::addColumn<QString>("language");
        // The tail is what follows the date and the user. %DB% in it stands for the database name,
        // which is known only once the fixture exists.
        QTest::addColumn<QString>("tail");
        const QString version = vp::programIdentity().versionText;
        // With a company chosen, its name, branch and branch codes replace the database name, and
        // the version is left out. The currency follows the codes with no space between them.
        QTest::newRow("company chosen")
            << u"Su Parkı AŞ"_s << u"Merkez"_s << u"01,02"_s << true << true << u"en"_s
            << u"Logged In Su Parkı AŞ Branch : Merkez  Branches : 01,02USD en"_s;
        QTest::newRow("server, all branches")
            << QString() << QString() << QString() << true << true << u"en"_s
            << u"Logged In %DB% All Branches  USD en Ver : "_s + version;
        // Without a connection string the line says that no database is selected, and the branch
        // name is not shown even though it is set.
        QTest::newRow("local file without a database")
            << QString() << u"Merkez"_s << QString() << false << false << u"en"_s
            << u"Logged In No Database Selected USD en"_s;
        // The login language picks the words of the line, and its code is also printed after the
        // currency.
        QTest::newRow("Turkish login, company chosen")
            << u"Su Parkı AŞ"_s << u"Merkez"_s << u"01,02"_s << true << true << u"tr"_s
            << u"Giriş Yaptı Su Parkı AŞ Şube : Merkez  Şubeler : 01,02USD tr"_s;
        QTest::newRow("Turkish login, all branches")
            << QString() << QString() << QString() << true << true << u"tr"_s
            << u"Giriş Yaptı %DB% Tüm Şubeler  USD tr Ver : "_s + version;
    }
    void statusLine()
    {
        QFETCH(QString, company);
        QFETCH(QString, branch);
        QFETCH(QString, branchCodes);
        QFETCH(bool, serverMode);
        QFETCH(bool, connectionString);
        QFETCH(QString, language);
        QFETCH(QString, tail);
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        TFSDM &sdm = *fx.sdm;
        sdm.WriteConfigValue(u"TL"_s, u"Ana Para Birimi"_s, u"USD"_s);
        // Read once, so that the line takes it from the cache when the connection is gone.
        QCOMPARE(sdm.ReadConfigValue(u"TL"_s, u"Ana Para Birimi"_s, u"TL"_s), u"USD"_s);
        vp::LoginState &login = vp::loginState();
        login.userCode = u"AY"_s;
        login.rightLevel = 5;
        login.language = language;
        login.companyName = company;
        login.branchName = branch;
        login.allowedBranchCodes = branchCodes;
        // With the switch off the line shows the current date and needs nothing from PTARIH, which
        // matters for the row without a connection.
        sdm.Settings.ProgramDateFromTable = false;
        sdm.Settings.SqlServerMode = serverMode;
        // This has to come after the currency was written and read, since both need the database
        // that is taken away here.
        if (!connectionString)
            sdm.DB.SetConnectionString(QString());
        tail.replace(u"%DB%"_s, TFSDM::ConnectionDatabaseName(sdm.DB));

        sdm.RefreshStatusLine();
        // The fixed part is the date, the user code and the right level in brackets, for example
        // "01.05.2024 : AY (5) ".
        const QString expected
            = QDate::currentDate().toString(u"dd.MM.yyyy"_s) + u" : AY (5) "_s + tail;
        QCOMPARE(fx.ui.panelTexts.size(), 1);
        // One refresh writes one text, and it goes to panel 1.
        QCOMPARE(fx.ui.panelTexts[0], qMakePair(1, expected));
        // The login line never reaches the messages panel.
        QVERIFY(fx.ui.statusTexts.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstProgramDate)
#include "tst_programdate.moc"
