// The T-SQL the Parts write, run for real through the connection on SQLite and PostgreSQL.
#include "platform/sql/sqlconnection.h"
#include "platform/sql/sqldialect.h"
#include "tests/support/testdatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::sql::Engine;
using vp::sql::SqlDialect;

namespace {

// Gives both engines' values one written form. NULL is tested first because a typed null would
// otherwise print as an empty text or a 0. Fifteen significant digits keep 12.5 as "12.5" without
// binary rounding tails.
QString shown(const QVariant &v)
{
    if (v.isNull())
        return u"NULL"_s;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    case QMetaType::QDate:
        return v.toDate().toString(u"yyyy-MM-dd"_s);
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

// Every row of the result, its columns joined by '|'.
QStringList rowsOf(QSqlQuery &q)
{
    // Reading starts before the first row, so a query without rows gives an empty list, as
    // "top_zero" expects.
    QStringList rows;
    while (q.next()) {
        QStringList columns;
        for (int i = 0; i < q.record().count(); ++i)
            columns << shown(q.value(i));
        rows << columns.join(u'|');
    }
    return rows;
}

Engine engineOf(const QString &name)
{
    // Every name but "postgres" is taken as SQLite.
    return name == u"postgres"_s ? Engine::PostgreSQL : Engine::SQLite;
}

} // namespace

// The three tests cover statements that must run with a known result, statements that must be
// refused before anything runs, and the matching rules of LIKE. Each data row opens its own test
// database, so the rows share no tables.
class TstDialectExec : public QObject
{
    Q_OBJECT

private slots:
    void statements_data();
    void statements();
    void refused_data();
    void refused();
    void likeMatches_data();
    void likeMatches();
};

// A row holds set-up statements, one query and its expected rows as text. Both set-up and query
// are T-SQL or Jet SQL, so the set-up exercises the translation as much as the query does.
void TstDialectExec::statements_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    // A table that must be in the set-up database and not in the company's.
    QTest::addColumn<QString>("setupOnly");

    for (const QString &engine : vp::test::testEngines()) {
        // Used here only to write date and time literals in the engine's own form. No connection
        // is needed for that.
        const SqlDialect d(engineOf(engine));
        auto row = [&](const char *name, const QStringList &setup, const QString &query,
                       const QStringList &expected, const QString &setupOnly = {}) {
            vp::test::newEngineRow(engine, name) << setup << query << expected << setupOnly;
        };
        // The common table. A, B and C get the ids 1, 2, 3, SIRANO 5, 7, 6 and AKTIF 1, 0, NULL. C
        // has no name, dates or amount, and A's name ends in two blanks. The expected rows below
        // rest on these values. The CREATE text also has tabs, a comma before the closing bracket
        // and ON [PRIMARY], which the translation must accept.
        const QStringList giris {
            u" CREATE TABLE [dbo].[GIRIS] ( \t[GIRISID] [int] IDENTITY(1,1) NOT NULL,\t[KODU] "
            u"[nvarchar](20) NULL, "
            "[ADI] NVARCHAR(50) NULL, [SIRANO] INT NULL, [AKTIF] BIT NULL, [TARIH] DATETIME NULL, "
            "[SAAT] DATETIME NULL, "
            "[TUTAR] FLOAT NULL, [NOTLAR] NTEXT NULL, [RESIM] IMAGE NULL, "
            "[UUID] [uniqueidentifier] NOT NULL DEFAULT (newid()), [KAYIT] datetime NOT NULL "
            "default (getdate()),  ) "
            "ON [PRIMARY] "_s,
            u"INSERT INTO GIRIS (KODU, ADI, SIRANO, AKTIF, TARIH, SAAT, TUTAR) VALUES ('A', N'Ahmet  ', 5, 1, %1, %2, 12.5)"_s
                .arg(d.dateTimeLiteral(QDateTime(QDate(2026, 3, 5), QTime(14, 30))),
                    d.timeLiteral(QTime(10, 45))),
            u"INSERT INTO GIRIS (KODU, ADI, SIRANO, AKTIF, TARIH, SAAT, TUTAR) VALUES ('B', N'Şule', 7, 0, %1, %2, 3)"_s
                .arg(d.dateTimeLiteral(QDateTime(QDate(2026, 3, 6), QTime(9, 0))),
                    d.timeLiteral(QTime(9, 15))),
            u"INSERT INTO GIRIS (KODU, ADI, SIRANO) VALUES ('C', NULL, 6)"_s,
        };
        const QString langdict = u"CREATE TABLE LANGDICT (LANGDICTID INT IDENTITY(1,1) NOT NULL, "
                                 u"APPNAME NVARCHAR(50) NULL, "
                                 "[TYPE] INT NULL, TR NVARCHAR(500) NULL, EN NVARCHAR(500) NULL)"_s;
        const QString sayaclar
            = u"CREATE TABLE SAYACLAR (TABLENAME NVARCHAR(50) NOT NULL, SIRANO INT NULL, "
              "CONSTRAINT PK_SAYACLAR PRIMARY KEY CLUSTERED (TABLENAME) ON [PRIMARY])"_s;

        // DDL types, IDENTITY, BIT and the defaults
        row("identity_and_bit", giris,
            u"SELECT GIRISID, KODU, AKTIF FROM [GIRIS] WITH(NOLOCK )  ORDER BY GIRISID "_s,
            { u"1|A|1"_s, u"2|B|0"_s, u"3|C|NULL"_s });
        // C's NULL matches neither comparison, hence 2 of 3 rows.
        row("boolean_compared_with_number", giris,
            u"SELECT COUNT(*) FROM GIRIS WHERE AKTIF = 1 OR AKTIF=0"_s, { u"2"_s });
        // The inserts name neither UUID nor KAYIT, so three rows with three different ids of 36
        // characters prove that the defaults are worked out per row.
        row("defaults", giris,
            u"SELECT COUNT(*), COUNT(DISTINCT UUID) FROM GIRIS WHERE KAYIT > %1 AND LEN(UUID) = 36"_s
                .arg(d.dateLiteral(QDate(2000, 1, 1))),
            { u"3|3"_s });
        // SAAT was stored as a time alone and comes back on SQL Server's base date, 1900-01-01.
        row("values_read_back", giris, u"SELECT TARIH, SAAT, TUTAR FROM GIRIS WHERE KODU = N'A'"_s,
            { u"2026-03-05 14:30:00|1900-01-01 10:45:00|12.5"_s });

        // TOP
        row("top", giris, u"SELECT TOP 1 KODU FROM GIRIS ORDER BY SIRANO DESC"_s, { u"B"_s });
        // The order inside the subquery decides which two rows are kept: SIRANO 5 and 6 are A and
        // C. Ignoring it could let B in.
        row("top_in_subquery", giris,
            u"SELECT KODU FROM GIRIS WHERE GIRISID IN (SELECT TOP 2 GIRISID FROM GIRIS ORDER BY SIRANO) ORDER BY KODU"_s,
            { u"A"_s, u"C"_s });
        row("top_zero", giris, u"SELECT TOP 0 * FROM GIRIS"_s, {});
        // 100 PERCENT must not limit anything, so all three rows come back.
        row("top_100_percent", giris,
            u"SELECT TOP 100 PERCENT * FROM (SELECT KODU FROM GIRIS) T ORDER BY KODU DESC"_s,
            { u"C"_s, u"B"_s, u"A"_s });

        // Texts
        row("concatenation", giris,
            u"SELECT KODU+' '+ADI AS KODAD FROM GIRIS WITH(NOLOCK )  ORDER BY KODU "_s,
            { u"A Ahmet  "_s, u"B Şule"_s, u"NULL"_s });
        // With two arguments ISNULL replaces a null. C's name becomes its code in the first column
        // and an empty text in the second, which leaves "/C".
        row("isnull", giris,
            u"SELECT ISNULL(ADI,KODU) AS ADI, ISNULL(ADI, '') + '/' + KODU FROM GIRIS ORDER BY GIRISID"_s,
            { u"Ahmet  |Ahmet  /A"_s, u"Şule|Şule/B"_s, u"C|/C"_s });
        // With one argument ISNULL is the Jet test for null and gives a truth value, so the same
        // name needs two translations. B matches by its 0 and C by its null.
        row("isnull_jet", giris,
            u"SELECT KODU FROM GIRIS WHERE  (ISNULL(AKTIF) OR AKTIF=0) ORDER BY KODU"_s,
            { u"B"_s, u"C"_s });
        // Positions count from 1, so "hm" in "Ahmet" is at 2, and searching a null name gives
        // NULL. The commas around KODU make it match as a whole list entry; B is not in the list.
        row("charindex", giris,
            u"SELECT KODU, CHARINDEX('hm', ADI) FROM GIRIS WHERE CHARINDEX(','+KODU+',', ',A,C,')>0 ORDER BY KODU"_s,
            { u"A|2"_s, u"C|NULL"_s });
        // LEN leaves trailing blanks out: A's name is stored with two of them and still counts 5.
        // The concatenation row shows that the blanks themselves are kept.
        row("len", giris, u"SELECT LEN(ADI), LEN(KODU) FROM GIRIS WHERE KODU='A'"_s, { u"5|1"_s });
        row("reverse", {}, u"SELECT REVERSE('ABC.TXT') AS DOSYAAD"_s, { u"TXT.CBA"_s });
        // Turkish letters become plain capitals. The "&" disappears while the blanks on both sides
        // stay, hence the two blanks in the result.
        row("engcapital", {}, u"SELECT dbo.ENGCAPITAL(N'Şişli & Çağ ığdır')"_s,
            { u"SISLI  CAG IGDIR"_s });

        // Dates and times
        row("convert_style_8", giris,
            u"SELECT KODU, SUBSTRING(CONVERT(NVARCHAR(10),SAAT,8),1,5) FROM GIRIS WHERE  ( SUBSTRING(CONVERT(NVARCHAR(10),SAAT,8),1,5)>= '10:30') ORDER BY KODU"_s,
            { u"A|10:45"_s });
        // Ten characters of style 126 are the date without the time, so A's 14:30 falls away and
        // the value equals midnight of 5 March.
        row("convert_style_126_pure_date", giris,
            u"SELECT KODU FROM GIRIS WHERE CAST(CONVERT(NVARCHAR(10),[TARIH],126) AS DATETIME) = %1"_s
                .arg(d.dateLiteral(QDate(2026, 3, 5))),
            { u"A"_s });
        // The upper bound is midnight at the start of 6 March, so B at 09:00 that day lies
        // outside.
        row("date_literals", giris,
            u"SELECT KODU FROM GIRIS WHERE TARIH BETWEEN %1 AND %2 ORDER BY KODU"_s.arg(
                d.dateLiteral(QDate(2026, 3, 5)), d.dateLiteral(QDate(2026, 3, 6))),
            { u"A"_s });
        // Jet's # literals put the month first, while the DATEVALUE text is day first: both name 6
        // March. A at 14:30 on the 5th passes the two range tests and is dropped by the last one,
        // where Int cuts off the time.
        row("jet_dates", giris,
            u"SELECT KODU FROM GIRIS WHERE TARIH >= #03/05/2026# AND TARIH < #03/06/2026 10:00:00# AND CDate(Int([TARIH])) = DATEVALUE('06.03.2026')"_s,
            { u"B"_s });
        // DATEDIFF counts the midnights crossed, not full days. From 4 March 23:00 to 6 March
        // 09:00 is 34 hours but two midnights, so the result is 2.
        row("datediff_year", giris,
            u"SELECT DATEDIFF(d, %1, TARIH), YEAR(TARIH), MONTH(TARIH), DAY(TARIH) FROM GIRIS WHERE KODU = 'B'"_s
                .arg(d.dateTimeLiteral(QDateTime(QDate(2026, 3, 4), QTime(23, 0)))),
            { u"2|2026|3|6"_s });

        // The set-up database by name
        row("setup_database",
            { u"CREATE TABLE NEMRASETUP.DBO.SIRKETLER (SIRKETID INT IDENTITY(1,1) NOT NULL, SIRKETADI NVARCHAR(50) NULL)"_s,
                u"CREATE INDEX IDX_SIRKETLER_ADI ON NEMRASETUP..SIRKETLER (SIRKETADI)"_s,
                u"INSERT INTO NEMRASETUP..SIRKETLER (SIRKETADI) VALUES (N'Su Parkı')"_s },
            u"SELECT S.SIRKETID, S.SIRKETADI FROM NEMRASETUP..SIRKETLER S WITH (NOLOCK)"_s,
            { u"1|Su Parkı"_s }, u"SIRKETLER"_s);

        // Statements
        row("update_from_target",
            { sayaclar, u"INSERT INTO SAYACLAR ([TABLENAME], SIRANO) VALUES ('X', 10)"_s,
                u"UPDATE SAYACLAR SET SIRANO = ISNULL(SIRANO,0) + 1 FROM SAYACLAR (NOLOCK) WHERE [TABLENAME] = 'X'"_s },
            u"SELECT SIRANO FROM SAYACLAR (NOLOCK) WHERE [TABLENAME] = 'X'"_s, { u"11"_s });
        // USER and TABLE are reserved words, and a view selects them under other names. The
        // brackets have to survive as the engine's own quoting in all three statements.
        row("reserved_names",
            { u"CREATE TABLE [LOG] (LOGID INT IDENTITY(1,1) NOT NULL, [USER] NVARCHAR(15) NULL, [TABLE] NVARCHAR(15) NULL)"_s,
                u"INSERT INTO [LOG] ([USER], [TABLE]) VALUES ('S', 'GIRIS')"_s,
                u" CREATE VIEW LOGLISTESI AS \r\n SELECT LOGID,[USER] AS KULLANICI,[TABLE] AS TABLOADI FROM [LOG] WITH(NOLOCK) "_s },
            u"SELECT KULLANICI, TABLOADI FROM LOGLISTESI"_s, { u"S|GIRIS"_s });
        // COUNTER is here both a column name and the Jet type of a self-numbering column, so the
        // translation must tell them apart by position.
        row("jet_address_book",
            { u"CREATE TABLE REHBER (COUNTER COUNTER, [NOT] TEXT(255), ADISOYADI TEXT(50))"_s,
                u"INSERT INTO REHBER ([NOT], ADISOYADI) VALUES ('not', 'Ali')"_s },
            u"SELECT COUNTER, [NOT], ADISOYADI FROM REHBER WHERE COUNTER = 1"_s,
            { u"1|not|Ali"_s });
        // The insert names neither KVS nor the table's own id. The 0 read back shows that the
        // added column kept its default.
        row("alter_add",
            { langdict, u"ALTER TABLE [LANGDICT] ADD  [FR] NVarChar (500)"_s,
                u"ALTER TABLE LANGDICT ADD KVS bit NOT NULL DEFAULT 0"_s,
                u"INSERT INTO LANGDICT (TR, FR) VALUES ('EVET', 'oui')"_s },
            u"SELECT TR, FR, KVS FROM LANGDICT"_s, { u"EVET|oui|0"_s });
        // Only one row is inserted, so this shows that the index statement with its WITH clause is
        // accepted. It does not test what happens to a duplicate.
        row("unique_index",
            { langdict,
                u"CREATE UNIQUE INDEX LANGDICT_IDX ON [LANGDICT] ([APPNAME],[TYPE],[TR])\r    WITH (IGNORE_DUP_KEY = ON);"_s,
                u"INSERT INTO LANGDICT (APPNAME, [TYPE], TR) VALUES ('P', 0, 'A')"_s },
            u"SELECT APPNAME, [TYPE], TR FROM LANGDICT"_s, { u"P|0|A"_s });
        // TOP 0 with INTO copies the columns and no rows. The explicit GIRISID values in the next
        // insert must then be accepted by the new table.
        row("select_into",
            QStringList(giris)
                << u"SELECT TOP 0 * INTO GIRIS_TMP FROM GIRIS"_s
                << u"INSERT INTO GIRIS_TMP (GIRISID, KODU, UUID, KAYIT) SELECT GIRISID, KODU, UUID, KAYIT FROM GIRIS"_s,
            u"SELECT COUNT(*) FROM GIRIS_TMP"_s, { u"3"_s });
        row("truncate", QStringList(giris) << u"TRUNCATE TABLE GIRIS"_s,
            u"SELECT COUNT(*) FROM GIRIS"_s, { u"0"_s });

        // Batches
        auto message = [](const QString &translation) {
            return u" IF NOT (EXISTS(SELECT TOP 1 TR FROM [LANGDICT] WHERE [TYPE]=1 AND ([TR] = "
                   u"'K' OR EN='K')))\r"
                   " INSERT INTO [LANGDICT] ([TYPE],TR,EN) VALUES (1,'K','%1')\r"
                   " ELSE UPDATE LANGDICT SET EN = '%1'\r WHERE [TYPE]=1 AND TR = 'K'"_s.arg(
                       translation);
        };
        // The same batch runs twice. The first run finds no 'K' and inserts it, the second takes
        // the ELSE branch, so one row is left and it reads "second".
        row("if_not_exists_else", { langdict, message(u"first"_s), message(u"second"_s) },
            u"SELECT [TYPE], TR, EN FROM LANGDICT"_s, { u"1|K|second"_s });
        const QString addWord
            = u"IF NOT EXISTS (SELECT 1 FROM LANGDICT WHERE TR = 'x')  INSERT INTO LANGDICT (TR) VALUES ('x')"_s;
        // Run twice on purpose: the second run finds 'x' and must skip the insert.
        row("if_not_exists", { langdict, addWord, addWord }, u"SELECT COUNT(*) FROM LANGDICT"_s,
            { u"1"_s });
        // The first date goes into the empty table. The second run counts one row and does
        // nothing, so 5 March stays.
        auto programDate = [&](const QDate &date) {
            return u"IF (SELECT COUNT(*) FROM PTARIH)=0 \r\nINSERT INTO PTARIH (TARIH) VALUES(%1)"_s
                .arg(d.dateLiteral(date));
        };
        row("if_count",
            { u"CREATE TABLE PTARIH (TARIH DATETIME NULL)"_s, programDate(QDate(2026, 3, 5)),
                programDate(QDate(2026, 3, 6)) },
            u"SELECT TARIH FROM PTARIH WITH (NOLOCK)"_s, { u"2026-03-05 00:00:00"_s });
        const QString nextId
            = u"DECLARE @ID INT\rEXEC SPREADID2 'GIRIS','GIRISID', @ID OUTPUT\rSELECT @ID"_s;
        // The table holds ids 1 to 3. The call in the set-up takes 4 and the query's own call
        // takes 5, which shows that a key handed out is remembered although no row was inserted
        // with it. SAYACLAR is set up for this count.
        row("key_allocation", QStringList(giris) << sayaclar << nextId, nextId, { u"5"_s });
        // A first call after ids 1 to 3 gives 4. The separators, the N prefixes and the column
        // alias must not change that.
        row("key_allocation_alias", QStringList(giris) << sayaclar,
            u"DECLARE @ID INT; EXEC SPREADID2 N'GIRIS', N'GIRISID', @ID OUTPUT; SELECT @ID AS YENIID"_s,
            { u"4"_s });
        // Three statements in one text, parted by line breaks alone. "old" is missing from the
        // result, so TRUNCATE ran before the insert.
        row("several_statements",
            QStringList(giris)
                << langdict << u"INSERT INTO LANGDICT (TR) VALUES ('old')"_s
                << u" SET ANSI_WARNINGS  OFF \r\nTRUNCATE TABLE LANGDICT\r\nINSERT INTO LANGDICT (TR) SELECT KODU FROM GIRIS"_s,
            u"SELECT TR FROM LANGDICT ORDER BY TR"_s, { u"A"_s, u"B"_s, u"C"_s });
        // Nothing but keywords separates the three statements. ISNULL(AKTIF, 1) = 0 turns C's null
        // into 1 and so finds only B, whose name must reach the insert through the variable.
        row("variables",
            QStringList(giris)
                << langdict
                << u"DECLARE @ADI NVARCHAR(50) SELECT TOP 1 @ADI = ADI FROM GIRIS WHERE ISNULL(AKTIF, 1) = 0 ORDER BY GIRISID INSERT INTO LANGDICT (TR) VALUES (@ADI)"_s,
            u"SELECT TR FROM LANGDICT"_s, { u"Şule"_s });
        // Limited to PostgreSQL, because on SQLite this statement is refused; refused_data() holds
        // the counterpart.
        if (engine == u"postgres"_s) {
            row("alter_column",
                { langdict, u"INSERT INTO LANGDICT (TR) VALUES ('A')"_s,
                    u"ALTER TABLE LANGDICT ALTER COLUMN TR NVARCHAR(1000) NOT NULL"_s },
                u"SELECT TR FROM LANGDICT"_s, { u"A"_s });
        }
    }
}

void TstDialectExec::statements()
{
    QFETCH(QString, engine);
    QFETCH(QStringList, setup);
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    QFETCH(QString, setupOnly);
    VP_TEST_DATABASE(db, engine);
    std::unique_ptr<vp::sql::SqlConnection> c;
    VP_VERIFY_SQL(c = db->connect());
    // Set-up and query share one connection, and the statements run in list order since later ones
    // use the tables of earlier ones.
    for (const QString &statement : setup)
        VP_VERIFY_SQL(c->execute(statement));
    QStringList rows;
    auto read = [&] {
        QSqlQuery q = c->query(query);
        return rowsOf(q);
    };
    VP_VERIFY_SQL(rows = read());
    QCOMPARE(rows, expected);
    if (!setupOnly.isEmpty()) {
        // Both flags start with the value that would fail, so only a real answer from
        // tableExists() can pass. The table has to be found under the set-up database's name and
        // not under the company's.
        bool inCompany = true;
        bool inSetup = false;
        VP_VERIFY_SQL(inCompany = c->tableExists(setupOnly));
        VP_VERIFY_SQL(inSetup = c->tableExists(setupOnly, u"NEMRASETUP"_s));
        QVERIFY(!inCompany);
        QVERIFY(inSetup);
    }
}

// "construct" is the part that the error must name, so whoever reads it can find the place in the
// statement.
void TstDialectExec::refused_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<QString>("construct");

    for (const QString &engine : vp::test::testEngines()) {
        auto row = [&](const char *name, const QString &tsql, const QString &construct) {
            vp::test::newEngineRow(engine, name) << tsql << construct;
        };
        row("sysobjects",
            u"if not exists (select * from sysobjects where id = object_id(N'[dbo].[T]') and OBJECTPROPERTY(id, N'IsUserTable') = 1) CREATE TABLE [dbo].[T] ( ID INT NOT NULL ) ON [PRIMARY] "_s,
            u"sysobjects"_s);
        row("sysdatabases",
            u"IF (SELECT COUNT(*) FROM master.dbo.SYSDATABASES WHERE name='NEMRASETUP')=1 \r INSERT INTO T (ID) VALUES (1)"_s,
            u"master.dbo.SYSDATABASES"_s);
        // The text spells the function in small letters while the error names it in capitals with
        // brackets; the comparison ignores case.
        row("object_id", u"SELECT ISNULL(object_id(N'NEMRASETUP.DBO.LANGCODE'),0) "_s,
            u"OBJECT_ID()"_s);
        // Two things here are outside the dialect, but the condition is met first, so OBJECT_ID()
        // is what gets named.
        row("temporary_table", u"  IF OBJECT_ID('tempdb..#LD') IS NOT NULL  DROP TABLE #LD"_s,
            u"OBJECT_ID()"_s);
        // The INSERT before GO is valid by itself. The refusal must come before it runs, or table
        // T would hold a row.
        row("go", u"INSERT INTO T (ID) VALUES (1)\r\nGO \r\n"_s, u"GO"_s);
        row("unknown_procedure", u"EXEC DBO.[SP_REZKISI_PFOLYOTURID_UPD]"_s,
            u"SP_REZKISI_PFOLYOTURID_UPD"_s);
        row("create_database", u"CREATE DATABASE [X] COLLATE Turkish_CI_AS "_s,
            u"CREATE DATABASE"_s);
        if (engine == u"sqlite"_s)
            row("alter_column", u"ALTER TABLE T ALTER COLUMN ID BIGINT"_s, u"ALTER COLUMN"_s);
    }
}

void TstDialectExec::refused()
{
    QFETCH(QString, engine);
    QFETCH(QString, tsql);
    QFETCH(QString, construct);
    VP_TEST_DATABASE(db, engine);
    std::unique_ptr<vp::sql::SqlConnection> c;
    VP_VERIFY_SQL(c = db->connect());
    // T exists so that the inserts in the refused texts could succeed if they were let through,
    // which makes the final count meaningful.
    VP_VERIFY_SQL(c->execute(u"CREATE TABLE T (ID INT NULL)"_s));
    // A DialectError means the text was turned down by the translation. Any other SqlError means
    // it got as far as the driver, which fails the test even though the statement was rejected.
    try {
        c->execute(tsql);
        QFAIL("the statement ran");
    } catch (const vp::sql::DialectError &e) {
        QVERIFY2(e.construct().contains(construct, Qt::CaseInsensitive), qPrintable(e.construct()));
    } catch (const vp::sql::SqlError &e) {
        QFAIL(qPrintable(u"a driver error instead of a dialect error: "_s + e.message()));
    }
    // Nothing of the refused text ran.
    QVariant count;
    // Earlier statements of the same text count too: a batch is refused as a whole.
    VP_VERIFY_SQL(count = c->scalar(u"SELECT COUNT(*) FROM T"_s));
    QCOMPARE(count.toInt(), 0);
}

void TstDialectExec::likeMatches_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("escape");
    QTest::addColumn<bool>("matches");
    // An empty escape means that no ESCAPE clause is written. Two cases go beyond plain matching:
    // the emoji takes two UTF-16 units but counts as one character for "_", and 2000 letters
    // against forty "%a" runs would keep a matcher busy for ages if it tried every split.
    struct Case
    {
        const char *name;
        QString text, pattern, escape;
        bool matches;
    };
    // What SQL Server's Turkish collation (case-insensitive) gives; no escape unless written.
    const QList<Case> cases {
        { "ascii-case", u"Kamil"_s, u"kAM%"_s, {}, true },
        { "turkish-letters-case", u"Ayşe Çağlar"_s, u"AYŞE ÇAĞ%"_s, {}, true },
        { "dotted-i", u"istanbul"_s, u"İSTANBUL"_s, {}, true },
        { "dotless-i", u"ışık"_s, u"IŞIK"_s, {}, true },
        { "i-and-dotless-I-differ", u"Ali"_s, u"ALI"_s, {}, false },
        { "accents-kept", u"Ümit"_s, u"umit"_s, {}, false },
        { "underscore-one-character", u"a😀b"_s, u"a_b"_s, {}, true },
        { "percent-any-run", u"aXYZb"_s, u"a%b"_s, {}, true },
        { "backslash-plain", u"C:\\Temp\\"_s, u"c:\\temp\\"_s, {}, true },
        { "backslash-not-escape", u"a%"_s, u"a\\%"_s, {}, false },
        { "written-escape", u"50%"_s, u"50!%"_s, u"!"_s, true },
        { "written-escape-plain", u"50x"_s, u"50!%"_s, u"!"_s, false },
        { "many-runs", QString(2000, u'a'), QString(u"%a"_s).repeated(40) + u"%b"_s, {}, false },
    };
    // Every case runs on both engines with the same expectation, so their own LIKE rules must not
    // show through.
    for (const QString &engine : vp::test::testEngines()) {
        for (const Case &c : cases)
            vp::test::newEngineRow(engine, c.name) << c.text << c.pattern << c.escape << c.matches;
    }
}

void TstDialectExec::likeMatches()
{
    QFETCH(QString, engine);
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QString, escape);
    QFETCH(bool, matches);
    VP_TEST_DATABASE(db, engine);
    std::unique_ptr<vp::sql::SqlConnection> c;
    VP_VERIFY_SQL(c = db->connect());
    const SqlDialect &d = c->dialect();
    // 2000 characters are just enough for the longest text among the cases.
    VP_VERIFY_SQL(c->execute(u"CREATE TABLE L (T NVARCHAR(2000) NULL)"_s));
    VP_VERIFY_SQL(c->execute(u"INSERT INTO L (T) VALUES (%1)"_s.arg(d.stringLiteral(text, true))));
    // The ESCAPE clause is added only when the case has one. Without it a backslash is an ordinary
    // character: the pattern "a\%" does not match "a%".
    const QString sql
        = u"SELECT COUNT(*) FROM L WHERE T LIKE %1%2"_s.arg(d.stringLiteral(pattern, true),
            escape.isEmpty() ? QString() : u" ESCAPE "_s + d.stringLiteral(escape));
    QVariant count;
    VP_VERIFY_SQL(count = c->scalar(sql));
    QCOMPARE(count.toInt(), matches ? 1 : 0);
    // NOT LIKE is the opposite, under the same rule.
    QString negated = sql;
    // The table has one row and its text is not null, so exactly one of LIKE and NOT LIKE must
    // count it.
    negated.replace(u" LIKE "_s, u" NOT LIKE "_s);
    VP_VERIFY_SQL(count = c->scalar(negated));
    QCOMPARE(count.toInt(), matches ? 0 : 1);
}

QTEST_GUILESS_MAIN(TstDialectExec)
#include "tst_dialectexec.moc"
