// The park tables: created column by column with their indexes on every engine, money that keeps
// its cents, card bounds compared as text, and the record codes the park screens share.
#include "core/setupdatabase.h"
#include "core/textutils.h"
#include "park/parktables.h"
#include "tests/support/testdatabase.h"

#include <QSqlQuery>
#include <QtTest>

// Checks the declared park tables against real databases: table and index creation, the storage of
// amounts and text, and which indexes SQLite's planner picks. Each database test opens a database
// of its own, builds the tables from their declarations, adds the few rows it needs and reads them
// back, so no test relies on rows left by another. Creation, money and card bounds run on each
// test engine, while the two plan tests run on SQLite alone, since they read the text of its query
// plan. The SQL text and the person types are checked without a database.
Q_DECLARE_METATYPE(vp::TableDef)

using namespace Qt::StringLiterals;
using vp::test::engineRows;

// Qt Test runs the private slots in order of declaration. A slot with a partner named with _data
// runs once per row of that partner, and QFETCH finds a column by the exact name given to
// addColumn.
class TstParkTables : public QObject
{
    Q_OBJECT

private slots:
    void createSql()
    {
        // The whole statement is compared as text, so spacing counts too. The first column becomes
        // the NOT NULL primary key and the others are written as NULL.
        QCOMPARE(vp::createTableSql(vp::park::tables::pKartTip()),
            u"CREATE TABLE PKARTTIP (PKARTTIPID INTEGER NOT NULL PRIMARY KEY, KARTTIPID INTEGER NULL, KARTTIPADI NVARCHAR(50) NULL)"_s);
        // The columns must keep the order of the declaration: an index on (ODANO, DURUM) serves a
        // search by ODANO alone, one on (DURUM, ODANO) would not do so as well.
        QCOMPARE(
            vp::park::createIndexSql({ u"IX_RES_ODANO"_s, u"RES"_s, { u"ODANO"_s, u"DURUM"_s } }),
            u"CREATE INDEX IX_RES_ODANO ON RES (ODANO, DURUM)"_s);
    }

    void everyTable_data() { engineRows("park tables"); }
    void everyTable()
    {
        QFETCH(QString, engine);
        VP_TEST_DATABASE(db, engine);
        auto c = db->connect();
        VP_VERIFY_SQL(vp::park::ensureParkTables(*c));
        const QList<vp::TableDef> tables = vp::park::tables::parkTables();
        QStringList names;
        for (const vp::TableDef &t : tables) {
            names << t.name;
            QStringList expected;
            // Both sides are put in upper case because engines differ in the case they report for
            // a name. The lists are compared in order, so a missing, extra or moved column fails.
            for (const vp::ColumnDef &col : t.columns)
                expected << col.name.toUpper();
            QStringList actual;
            for (const QString &name : c->tableColumns(t.name))
                actual << name.toUpper();
            QCOMPARE(actual, expected);
        }
        // A table declared twice would shrink the list here and make its size differ from the
        // number of declarations.
        names.removeDuplicates();
        QCOMPARE(names.size(), tables.size());
        for (const vp::park::IndexDef &i : vp::park::tables::parkIndexes())
            QVERIFY2(c->indexExists(i.table, i.name), qPrintable(i.name));

        // Again on the existing tables: nothing is created, a dropped index comes back.
        VP_VERIFY_SQL(c->native(u"DROP INDEX IX_FOLYOISL_RECID"_s));
        QVERIFY(!c->indexExists(u"FOLYOISL"_s, u"IX_FOLYOISL_RECID"_s));
        VP_VERIFY_SQL(vp::park::ensureParkTables(*c));
        QVERIFY(c->indexExists(u"FOLYOISL"_s, u"IX_FOLYOISL_RECID"_s));
        // On a table that already exists ensureTable must return false, which is how a caller can
        // tell that nothing was created.
        for (const vp::TableDef &t : tables)
            QVERIFY(!vp::ensureTable(*c, t));

        // Keys: the first column takes no NULL and no repeat; a server-filled key counts up.
        VP_VERIFY_SQL(c->execute(u"INSERT INTO GIRIS (GIRISID, DURUM) VALUES (1, 'GIRIS')"_s));
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError,
            c->execute(u"INSERT INTO GIRIS (GIRISID, DURUM) VALUES (1, 'GIRIS')"_s));
        VP_VERIFY_SQL(c->execute(u"INSERT INTO FOLYOISL (FOLYONO, NOTE, IT) VALUES (7, 'a', 5)"_s));
        VP_VERIFY_SQL(c->execute(u"INSERT INTO FOLYOISL (FOLYONO, NOTE, IT) VALUES (7, 'b', 5)"_s));
        // COUNTER is left out of both inserts, so the database numbers them 1 and 2. The two rows
        // are otherwise alike but for NOTE, which shows that a repeated FOLYONO is allowed.
        QCOMPARE(c->scalar(u"SELECT MAX(COUNTER) FROM FOLYOISL"_s).toInt(), 2);
        VP_VERIFY_SQL(
            c->execute(u"INSERT INTO REZKISIVIRODORA (REZKISIID, BLOKE) VALUES (3, 1)"_s));
        QCOMPARE(c->scalar(u"SELECT REZKISIAQUPARKID FROM REZKISIVIRODORA"_s).toInt(), 1);
        // The web ticket columns keep their lower-case names.
        VP_VERIFY_SQL(
            c->execute(u"INSERT INTO ONLINEBILET (ONLINEBILETID, PROMKODU, tcno_passport, name) "
                       u"VALUES (1, 'GG1Y000L', 'P1', N'Ayşe')"_s));
        // The ş in the name also shows that text outside ASCII comes back unchanged.
        QCOMPARE(c->scalar(u"SELECT name FROM ONLINEBILET WHERE tcno_passport='P1'"_s).toString(),
            u"Ayşe"_s);
    }

    // Amounts are stored and summed as the cashier typed them: no cent is lost or gained.
    void moneyKeepsCents_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<double>("total");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "cents") << QList<double> { 0.01, 0.10, 0.20, 0.03 } << 0.34;
            vp::test::newEngineRow(e, "large")
                << QList<double> { 1234567.89, 9876543.21, -0.01 } << 11111111.09;
            // The first two amounts cancel out, so the total is the small remainder: -150.75 +
            // 150.75 - 0.05 = -0.05.
            vp::test::newEngineRow(e, "credit and refund")
                << QList<double> { -150.75, 150.75, -0.05 } << -0.05;
            // The third amount is the result of a division, about 100, and is not typed as a
            // decimal. It must still come back as the very same double; the total is 100 + 18 +
            // 100 = 218.
            vp::test::newEngineRow(e, "vat lines")
                << QList<double> { 100.0, 18.0, 118.0 / 1.18 } << 218.0;
        }
    }
    void moneyKeepsCents()
    {
        QFETCH(QString, engine);
        QFETCH(QList<double>, amounts);
        QFETCH(double, total);
        VP_TEST_DATABASE(db, engine);
        auto c = db->connect();
        VP_VERIFY_SQL(vp::park::ensureParkTables(*c));
        // Seventeen significant digits are enough to bring any double back exactly. The default of
        // six would send 1234567.89 as 1.23457e+06. Since arg replaces both %1 markers, the two
        // amount columns get the same number.
        for (double a : amounts) {
            VP_VERIFY_SQL(c->execute(
                u"INSERT INTO FOLYOISL (RECID, BORC, DOVIZTUTAR) VALUES (9, %1, %1)"_s.arg(
                    QString::number(a, 'g', 17))));
        }
        QSqlQuery q;
        // COUNTER rises with each insert, so this order lets the rows be matched with the amounts
        // by position.
        VP_VERIFY_SQL(q = c->query(u"SELECT BORC FROM FOLYOISL ORDER BY COUNTER"_s));
        for (double a : amounts) {
            QVERIFY(q.next());
            const double stored = q.value(0).toDouble();
            // The comparison is a plain == on purpose: QCOMPARE on doubles allows a small relative
            // difference and would let a slightly changed amount pass.
            QVERIFY2(stored == a,
                qPrintable(u"%1 stored as %2"_s.arg(a, 0, 'g', 17).arg(stored, 0, 'g', 17)));
        }
        const double sum = c->scalar(u"SELECT SUM(BORC) FROM FOLYOISL WHERE RECID=9"_s).toDouble();
        // Adding binary fractions can leave a tiny remainder even when each amount is exact, so
        // the sum is rounded to two decimals first. Comparing the printed text then leaves no
        // tolerance at the cent.
        QCOMPARE(QString::number(RoundDecimals(2, sum), 'f', 2), QString::number(total, 'f', 2));
        QCOMPARE(RoundDecimals(2, sum), RoundDecimals(2, total));
    }

    // Card numbers are compared with the bounds of a range as text, character by character.
    void cardBoundsAreText_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("inside");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "inside")
                << u"10000000"_s << u"19999999"_s << u"10000005"_s << true;
            // As text, 100000005 begins with the whole lower bound and is longer, so it sorts
            // after it, and its second character 0 is below the 9 of the upper bound. As a number
            // it would lie far above 19999999.
            vp::test::newEngineRow(e, "nine digits that start alike")
                << u"10000000"_s << u"19999999"_s << u"100000005"_s << true;
            // The lower bound passes, but the character 9 sorts after the 1 that begins "10", so
            // the upper bound fails. Compared as numbers, 9 would be inside.
            vp::test::newEngineRow(e, "9 is not between 1 and 10")
                << u"1"_s << u"10"_s << u"9"_s << false;
            vp::test::newEngineRow(e, "above")
                << u"10000000"_s << u"19999999"_s << u"20000000"_s << false;
        }
    }
    void cardBoundsAreText()
    {
        QFETCH(QString, engine);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, card);
        QFETCH(bool, inside);
        VP_TEST_DATABASE(db, engine);
        auto c = db->connect();
        VP_VERIFY_SQL(vp::park::ensureParkTables(*c));
        VP_VERIFY_SQL(c->execute(
            u"INSERT INTO KARTLAR (TUR1, TUR2, BASLANGIC, BITIS) VALUES ('GIRIS', 'NORMAL', '%1', '%2')"_s
                .arg(first, last)));
        // The test inserts one range, so a card inside it is counted once and a card outside it
        // not at all.
        const int found
            = c->scalar(
                   u"SELECT COUNT(*) FROM KARTLAR WHERE BASLANGIC <= '%1' AND BITIS >= '%1'"_s.arg(
                       card))
                  .toInt();
        QCOMPARE(found == 1, inside);
    }

    // A card read and a balance go through an index, not through years of rows. SQLite's planner
    // shows it on an empty table; PostgreSQL's would scan a table that small anyway.
    void lookupsUseIndexes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("index");
        QTest::newRow("card in use today")
            << u"SELECT COUNT(*) FROM GIRISKART WHERE ILKTARIH = '2026-07-01' AND KARTNO = '10000001'"_s
            << u"IX_GIRISKART_KARTNO"_s;
        QTest::newRow("second card number")
            << u"SELECT COUNT(*) FROM GIRISKART WHERE GKARTNO = '10000001'"_s
            << u"IX_GIRISKART_GKARTNO"_s;
        QTest::newRow("second card number in use today")
            << u"SELECT COUNT(*) FROM GIRISKART WHERE GKARTNO = '10000001' AND ILKTARIH = '2026-07-01'"_s
            << u"IX_GIRISKART_GKARTNO_ILKTARIH"_s;
        QTest::newRow("lost card") << u"SELECT KARTNO FROM KAYIPKART WHERE KARTNO = '10000001'"_s
                                   << u"IX_KAYIPKART_KARTNO"_s;
        // The condition on RES narrows the result too, but the plan has to name the index on the
        // card number, which picks out few persons.
        QTest::newRow("card holder")
            << u"SELECT K.REZKISIID FROM REZKISI K JOIN RES R ON R.KNO = K.KNO WHERE K.MKARTNO = '10000001' AND R.DURUM = 'I'"_s
            << u"IX_REZKISI_MKARTNO"_s;
        QTest::newRow("blocked card")
            << u"SELECT COUNT(*) FROM REZKISIVIRODORA V JOIN REZKISI K ON K.REZKISIID = V.REZKISIID WHERE V.BLOKE = 1 AND K.MKARTNO = '10000001'"_s
            << u"IX_REZKISI_MKARTNO"_s;
        QTest::newRow("balance") << u"SELECT SUM(BORC) FROM FOLYOISL WHERE RECID = 5"_s
                                 << u"IX_FOLYOISL_RECID"_s;
        QTest::newRow("daily folio")
            << u"SELECT KNO FROM RES WHERE ODANO = 'TKARTGUN' AND DURUM = 'I'"_s
            << u"IX_RES_ODANO"_s;
        QTest::newRow("invoice lines")
            << u"SELECT SUM(TUTAR) FROM OTEL_FATISL WHERE FATID = 3"_s << u"IX_OTEL_FATISL_FATID"_s;
    }
    void lookupsUseIndexes()
    {
        QFETCH(QString, sql);
        QFETCH(QString, index);
        QString whyNot;
        auto db = vp::test::TestDatabase::create(u"sqlite"_s, &whyNot);
        // A failed check leaves the test function at once, so connect is not reached without a
        // database.
        QVERIFY2(db, qPrintable(whyNot));
        auto c = db->connect();
        VP_VERIFY_SQL(vp::park::ensureParkTables(*c));
        QSqlQuery q;
        VP_VERIFY_SQL(q = c->native(u"EXPLAIN QUERY PLAN "_s + sql));
        QStringList plan;
        // Column 3 of EXPLAIN QUERY PLAN holds the readable description of a step, including the
        // name of the index it uses. A join gives several steps, so all of them are searched.
        while (q.next())
            plan << q.value(3).toString();
        QVERIFY2(plan.join(u'\n').contains(index), qPrintable(plan.join(u"; "_s)));
    }

    // The ids run from 1 to 8 in list order, so the type with id n stands at position n - 1.
    // Reordering the list or adding a type in the middle breaks this rule.
    void cardPersonTypes()
    {
        const QList<vp::park::KartKisiTipiInfo> types = vp::park::kartKisiTipleri();
        QCOMPARE(types.size(), 8);
        const QStringList columns { u"TKISI"_s, u"TCCK"_s, u"TKISIM"_s, u"TCCKM"_s, u"TFREEKISI"_s,
            u"TFREECCK"_s, u"TFREEKISIM"_s, u"TFREECCKM"_s };
        const vp::TableDef giris = vp::park::tables::giris();
        for (int i = 0; i < types.size(); ++i) {
            QCOMPARE(types.at(i).id, i + 1);
            QCOMPARE(types.at(i).countColumn, columns.at(i));
            // The count column is held as plain text, which the compiler cannot check against the
            // table; a misspelled name would otherwise show only when SQL is run. Here the case of
            // the letters counts.
            bool counted = false;
            for (const vp::ColumnDef &col : giris.columns)
                counted = counted || col.name == types.at(i).countColumn;
            QVERIFY(counted);
        }
        QCOMPARE(types.at(0).name, u"Yetişkin"_s);
        QCOMPARE(types.at(7).name, u"Free Menülü Çocuk"_s);
    }

    // Every list screen's default order (and the condition its list is read with) is served by
    // an index of its table's declaration: the engine reads the first rows in order instead of
    // sorting the whole table. SQLite's planner shows it on a small table.
    void listOrdersUseIndexes_data()
    {
        // A value type has to be known to Qt's meta-type system to be a test column, hence the
        // Q_DECLARE_METATYPE for TableDef above.
        QTest::addColumn<vp::TableDef>("table");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("order");
        QTest::newRow("address book") << vp::tables::rehber() << QString() << u"ADISOYADI"_s;
        QTest::newRow("users") << vp::tables::users() << QString() << u"KODU"_s;
        // With KODU fixed by an equality, an index on KODU and then FORM already yields the
        // matching rows in FORM order.
        QTest::newRow("rights") << vp::tables::userd() << u"KODU='S'"_s << u"FORM"_s;
        QTest::newRow("stores") << vp::tables::depo() << QString() << u"DEPOADI"_s;
        // Both columns run downwards, so SQLite can read an ascending index on them backwards.
        // With one up and one down it could not.
        QTest::newRow("log") << vp::tables::log() << QString() << u"TARIH DESC,SAAT DESC"_s;
        QTest::newRow("rates") << vp::tables::dovizisl() << QString() << u"TARIH DESC"_s;
        QTest::newRow("currencies") << vp::tables::doviz() << QString() << u"KODU"_s;
        QTest::newRow("settings") << vp::tables::config() << QString() << u"SECTIONSTR,KEYNAME"_s;
        QTest::newRow("forms") << vp::tables::formlar() << QString() << u"FORMADI"_s;
        QTest::newRow("constants") << vp::tables::setup::options() << QString() << u"NAME"_s;
        QTest::newRow("places") << vp::tables::setup::locations() << u"REFTYPE=2 AND REFID=7"_s
                                << u"NAME"_s;
        QTest::newRow("departments") << vp::park::tables::depart() << QString() << u"KODU"_s;
        QTest::newRow("locker keys") << vp::park::tables::pAnahtar() << QString() << u"ANAHTARNO"_s;
    }
    void listOrdersUseIndexes()
    {
        QFETCH(vp::TableDef, table);
        QFETCH(QString, where);
        QFETCH(QString, order);
        VP_TEST_DATABASE(db, u"sqlite"_s);
        auto c = db->connect();
        VP_VERIFY_SQL(vp::ensureTable(*c, table));
        // Creating the table alone is not enough for the locker keys: the indexes listed in
        // parkIndexes come with ensureParkTables.
        if (table.name.startsWith(u"PANAHTAR"_s))
            VP_VERIFY_SQL(vp::park::ensureParkTables(*c));
        // The query is written in T-SQL, with TOP, brackets and NOLOCK, and goes through the
        // connection's dialect first, because SQLite does not accept this form. EXPLAIN is put
        // before the translated text.
        const QString tsql = u"SELECT TOP 1000 * FROM [%1] WITH(NOLOCK) %2 ORDER BY %3"_s.arg(
            table.name, where.isEmpty() ? QString() : u"WHERE "_s + where, order);
        QSqlQuery plan = c->native(u"EXPLAIN QUERY PLAN "_s + c->dialect().translate(tsql).sql);
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        // Without this check an empty plan would pass the next one, which only looks for text that
        // must be absent.
        QVERIFY2(!steps.isEmpty(), qPrintable(tsql));
        // SQLite reports USE TEMP B-TREE FOR ORDER BY when it has to sort the rows itself, so its
        // absence means they are already read in the wanted order.
        QVERIFY2(!steps.join(u' ').contains(u"TEMP B-TREE"_s), qPrintable(steps.join(u" / "_s)));
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TstParkTables)
#include "tst_parktables.moc"
