// The standard tables of a company database, created from their declarations on every engine.
#include "core/tabledefs.h"
#include "tests/support/testdatabase.h"

#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

// Checks table declarations in two ways: the CREATE TABLE text that createTableSql builds,
// compared without a database, and what ensureTable does on a real database for each engine row.
// Qt Test runs a slot once for every row of its _data partner. An engine slot takes the engine
// name from its row, opens a database, connects, and creates the tables it needs itself, so no
// slot leans on another having run. Statements expected to succeed go through VP_VERIFY_SQL, and
// those that must fail are expected to throw SqlError.
class TstStandardTables : public QObject
{
    Q_OBJECT

private slots:
    void createSql_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("sql");
        QTest::newRow("SAYACLAR")
            << u"SAYACLAR"_s
            << u"CREATE TABLE SAYACLAR (TABLENAME NVARCHAR(50) NOT NULL PRIMARY KEY, SIRANO INTEGER NULL)"_s;
        QTest::newRow("PTARIH") << u"PTARIH"_s
                                << u"CREATE TABLE PTARIH (TARIH DATETIME NOT NULL PRIMARY KEY)"_s;
        // An identity key is written as INT IDENTITY(1,1), while the plain number column SIRANO
        // above is INTEGER. In all three rows the key is NOT NULL and the other columns are NULL.
        QTest::newRow("SBIRIM")
            << u"SBIRIM"_s
            << u"CREATE TABLE SBIRIM (BIRIMID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, BIRIM NVARCHAR(15) NULL)"_s;
    }
    void createSql()
    {
        QFETCH(QString, table);
        QFETCH(QString, sql);
        // The table is looked up in the complete list, so one that is renamed or dropped from the
        // list ends in QFAIL instead of passing unchecked.
        for (const vp::TableDef &t : vp::tables::standardCompanyTables()) {
            if (t.name == table) {
                QCOMPARE(vp::createTableSql(t), sql);
                return;
            }
        }
        QFAIL("no such table");
    }

    void everyTable_data() { vp::test::engineRows("standard tables"); }
    void everyTable()
    {
        QFETCH(QString, engine);
        VP_TEST_DATABASE(db, engine);
        auto c = db->connect();
        const QList<vp::TableDef> tables = vp::tables::standardCompanyTables();
        // The exact count must be changed together with the list. Without it a table missing from
        // the list would go unseen, since the loops below visit only what the list holds.
        QCOMPARE(tables.size(), 26);
        for (const vp::TableDef &t : tables) {
            bool created = false;
            VP_VERIFY_SQL(created = vp::ensureTable(*c, t));
            QVERIFY2(created, qPrintable(t.name));
        }
        // Both name lists are upper-cased because an engine may report another letter case. Order
        // and number still count, as the lists are compared position by position.
        for (const vp::TableDef &t : tables) {
            QStringList expected;
            for (const vp::ColumnDef &col : t.columns)
                expected << col.name.toUpper();
            QStringList actual;
            for (const QString &name : c->tableColumns(t.name))
                actual << name.toUpper();
            QCOMPARE(actual, expected);
            // Creating again adds nothing and changes nothing.
            QVERIFY(!vp::ensureTable(*c, t));
        }
        // The key is never NULL, the other columns take NULL; a date key holds a date once.
        VP_VERIFY_SQL(c->execute(u"INSERT INTO PTARIH (TARIH) VALUES ("_s
            + c->dialect().dateLiteral(QDate(2026, 7, 1)) + u")"_s));
        // The same date goes in a second time, so the primary key has to reject it and the failure
        // must reach the caller as SqlError.
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError,
            c->execute(u"INSERT INTO PTARIH (TARIH) VALUES ("_s
                + c->dialect().dateLiteral(QDate(2026, 7, 1)) + u")"_s));
        // KODU is left out, so the key would be NULL and the insert must fail. The next insert
        // gives only KODU and leaves the other columns NULL.
        QVERIFY_THROWS_EXCEPTION(
            vp::sql::SqlError, c->execute(u"INSERT INTO DOVIZ (ADI) VALUES ('Lira')"_s));
        VP_VERIFY_SQL(c->execute(u"INSERT INTO DOVIZ (KODU) VALUES ('EURO')"_s));
        // Names that T-SQL writes in brackets: the user table, LOG's USER and TABLE, REHBER's NOT
        // and COUNTER.
        VP_VERIFY_SQL(c->execute(u"INSERT INTO [USER] (KODU, YGRUBU) VALUES ('S', 0)"_s));
        VP_VERIFY_SQL(
            c->execute(u"INSERT INTO LOG ([USER], [TABLE], ISLEM) VALUES ('S', 'DOVIZ', 'SIL')"_s));
        VP_VERIFY_SQL(
            c->execute(u"INSERT INTO REHBER (ADISOYADI, [NOT]) VALUES (N'Ayşe Çınar', N'not')"_s));
        // COUNTER and LOGID are not named in the inserts above, so the engine numbers them. Each
        // of the two tables has received one row, hence 1 for both; another insert placed before
        // these checks would need care.
        QVariant id;
        VP_VERIFY_SQL(
            id = c->scalar(u"SELECT COUNTER FROM REHBER WHERE ADISOYADI=N'Ayşe Çınar'"_s));
        QCOMPARE(id.toInt(), 1);
        VP_VERIFY_SQL(id = c->scalar(u"SELECT LOGID FROM LOG WHERE [TABLE]='DOVIZ'"_s));
        QCOMPARE(id.toInt(), 1);
    }

    // A table with a named key, declared from a script's column list: its statement, and on
    // every engine made once, kept as it is when asked so, in another database too.
    void scriptDeclaration()
    {
        // The column text is passed as a script has it, with the closing bracket and ON [PRIMARY]
        // at its end. That tail must not turn up in the statement, where the key constraints
        // follow the last column instead.
        const vp::TableDef menu = vp::scriptTableDef(u"TDMENU"_s, u"MENUID"_s,
            u"[MENUID] [int] IDENTITY (1, 1) NOT NULL, [FORMADI] [nvarchar] (50) NULL, "
            "[USTMENU] [int] NULL ) ON [PRIMARY] "_s);
        QCOMPARE(vp::createTableSql(menu),
            u"CREATE TABLE [TDMENU] ([MENUID] [int] IDENTITY (1, 1) NOT NULL, [FORMADI] "
            "[nvarchar] (50) NULL, [USTMENU] [int] NULL, CONSTRAINT [PK_TDMENU] PRIMARY KEY "
            "([MENUID]), CONSTRAINT [IX_TDMENU] UNIQUE ([MENUID]))"_s);
        // With a database in front of the table name, the constraints are named from the part
        // after the two dots: PK_EFATURA_DOVIZ, not the whole qualified name. The qualified name
        // itself stays unbracketed, while the column names are bracketed.
        const vp::TableDef other { u"NEMRASETUP..EFATURA_DOVIZ"_s,
            { { .name = u"ID"_s, .typeSql = u"int IDENTITY(1,1) NOT NULL"_s },
                { .name = u"KAYNAK"_s, .typeSql = u"nvarchar(5) NULL"_s } },
            {}, u"ID"_s };
        QCOMPARE(vp::createTableSql(other),
            u"CREATE TABLE NEMRASETUP..EFATURA_DOVIZ ([ID] int IDENTITY(1,1) NOT NULL, [KAYNAK] "
            "nvarchar(5) NULL, CONSTRAINT [PK_EFATURA_DOVIZ] PRIMARY KEY ([ID]), CONSTRAINT "
            "[IX_EFATURA_DOVIZ] UNIQUE ([ID]))"_s);
    }

    void scriptTables_data() { vp::test::engineRows("script tables"); }
    void scriptTables()
    {
        QFETCH(QString, engine);
        VP_TEST_DATABASE(db, engine);
        auto c = db->connect();
        vp::TableDef menu = vp::scriptTableDef(u"TDMENU"_s, u"MENUID"_s,
            u"[MENUID] [int] IDENTITY (1, 1) NOT NULL, [FORMADI] [nvarchar] (50) NULL ) ON [PRIMARY]"_s);
        bool created = false;
        VP_VERIFY_SQL(created = vp::ensureTable(*c, menu, vp::ExistingTable::Keep));
        QVERIFY(created);
        VP_VERIFY_SQL(c->execute(u"INSERT INTO TDMENU (FORMADI) VALUES ('TFKasa')"_s));
        // The same FORMADI twice is accepted because only MENUID is unique. The two rows get 1 and
        // 2, so the largest MENUID is 2.
        VP_VERIFY_SQL(c->execute(u"INSERT INTO TDMENU (FORMADI) VALUES ('TFKasa')"_s));
        QCOMPARE(c->scalar(u"SELECT MAX(MENUID) FROM TDMENU"_s).toInt(), 2);

        // Kept: a column declared later is not added; looked after, it is.
        menu.columns << vp::ColumnDef { .name = u"KOMUT"_s, .typeSql = u"[nvarchar] (200) NULL"_s };
        VP_VERIFY_SQL(created = vp::ensureTable(*c, menu, vp::ExistingTable::Keep));
        QVERIFY(!created);
        QVERIFY(!c->columnExists(u"TDMENU"_s, u"KOMUT"_s));
        VP_VERIFY_SQL(vp::ensureTable(*c, menu));
        QVERIFY(c->columnExists(u"TDMENU"_s, u"KOMUT"_s));

        // A table of the set-up database is made there, once.
        const vp::TableDef setup { u"NEMRASETUP..EFATURA_DOVIZ"_s,
            { { .name = u"ID"_s, .typeSql = u"int IDENTITY(1,1) NOT NULL"_s },
                { .name = u"KAYNAK"_s, .typeSql = u"nvarchar(5) NULL"_s } },
            {}, u"ID"_s };
        VP_VERIFY_SQL(created = vp::ensureTable(*c, setup));
        QVERIFY(created);
        QVERIFY(c->tableExists(u"EFATURA_DOVIZ"_s, u"NEMRASETUP"_s));
        // Without a database argument the lookup covers the connection's own database. This check
        // would fail if the NEMRASETUP prefix were lost and the table made here.
        QVERIFY(!c->tableExists(u"EFATURA_DOVIZ"_s));
        VP_VERIFY_SQL(created = vp::ensureTable(*c, setup));
        QVERIFY(!created);
    }

    // Keys from the counter table: the first use continues above the table's largest key.
    void allocateKey_data() { vp::test::engineRows("counter"); }
    void allocateKey()
    {
        QFETCH(QString, engine);
        VP_TEST_DATABASE(db, engine);
        auto c = db->connect();
        // The counter table has to exist before the first allocateKey, which keeps its numbers
        // there.
        VP_VERIFY_SQL(vp::ensureTable(*c, vp::tables::sayaclar()));
        VP_VERIFY_SQL(vp::ensureTable(*c, vp::tables::depo()));
        VP_VERIFY_SQL(c->execute(u"INSERT INTO DEPO (DEPOID, DEPOADI) VALUES (41, 'Ana')"_s));
        qint64 key = 0;
        VP_VERIFY_SQL(key = c->allocateKey(u"DEPO"_s, u"DEPOID"_s));
        QCOMPARE(key, qint64(42));
        // SIRANO holds the next key to hand out, not the last one given. With 41 as the largest
        // DEPOID, the first call returns 42 and stores 43.
        QCOMPARE(c->scalar(u"SELECT SIRANO FROM SAYACLAR WHERE TABLENAME='DEPO'"_s).toLongLong(),
            qint64(43));
        // No row with key 42 was inserted, so working from the largest DEPOID again would repeat
        // 42. The 43 shows that the stored counter is used from the second call on.
        VP_VERIFY_SQL(key = c->allocateKey(u"DEPO"_s, u"DEPOID"_s));
        QCOMPARE(key, qint64(43));
        // This test creates no table of that name, and the counter has no row for it either, so
        // numbering starts at 1.
        VP_VERIFY_SQL(key = c->allocateKey(u"YOKTABLO"_s, u"ID"_s));
        QCOMPARE(key, qint64(1));
        // The batch the dataset sends for a key runs on every engine.
        QSqlQuery q;
        // The procedure call shares the counter with allocateKey: after 42 and 43 it gives 44. The
        // three statements are parted by carriage returns alone, and the key comes back as the
        // result row of the last one.
        VP_VERIFY_SQL(
            q = c->query(
                u"DECLARE @ID INT\rEXEC SPREADID2 'DEPO','DEPOID', @ID OUTPUT\rSELECT @ID"_s));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), qint64(44));
    }
};

QTEST_GUILESS_MAIN(TstStandardTables)
#include "tst_standardtables.moc"
