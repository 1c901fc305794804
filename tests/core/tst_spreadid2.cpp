// The key allocator SPREADID2: never one key twice, also for connections working at once.
#include "core/tddset.h"
#include "tests/core/coresupport.h"

#include <QSet>
#include <QSqlQuery>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;
using vp::test::engineRows;

class TstSpreadId2 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    // The batch a dataset sends, run as the connection's control flow.
    void firstUseContinuesAboveTheTable_data() { engineRows("first-use"); }
    void firstUseContinuesAboveTheTable()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        vp::sql::SqlConnection &db = fx.sdm->DB;
        VP_VERIFY_SQL(vp::ensureTable(db, vp::tables::sayaclar()));
        VP_VERIFY_SQL(db.execute(
            u"CREATE TABLE TFAT (FATID INT NOT NULL PRIMARY KEY, ACIKLAMA NVARCHAR(20) NULL)"_s));
        VP_VERIFY_SQL(db.execute(u"INSERT INTO TFAT (FATID) VALUES (41)"_s));
        const QString batch
            = u"DECLARE @ID INT\rEXEC SPREADID2 'TFAT','FATID', @ID OUTPUT\rSELECT @ID"_s;
        QCOMPARE(db.scalar(batch).toInt(), 42);
        QCOMPARE(db.scalar(u"SELECT SIRANO FROM SAYACLAR WHERE TABLENAME = 'TFAT'"_s).toInt(), 43);
        QCOMPARE(db.scalar(batch).toInt(), 43);
        // Without a field name, or for a table that does not exist, counting starts at 1.
        QCOMPARE(db.allocateKey(u"TYOK"_s, u"YOKID"_s), 1);
        QCOMPARE(db.allocateKey(u"TYOK"_s, u"YOKID"_s), 2);
        QCOMPARE(db.allocateKey(u"TFAT2"_s, QString()), 1);
        // A counter row without a number starts again from the table.
        VP_VERIFY_SQL(db.execute(u"UPDATE SAYACLAR SET SIRANO = NULL WHERE TABLENAME = 'TFAT'"_s));
        QCOMPARE(db.allocateKey(u"TFAT"_s, u"FATID"_s), 42);
        // A counter that fell behind the table is forgotten and found again from the table.
        VP_VERIFY_SQL(db.execute(u"INSERT INTO TFAT (FATID) VALUES (60)"_s));
        VP_VERIFY_SQL(vp::resetTableCounter(db, u"TFAT"_s));
        QCOMPARE(db.allocateKey(u"TFAT"_s, u"FATID"_s), 61);
        QCOMPARE(db.allocateKey(u"TYOK"_s, u"YOKID"_s), 3);
    }

    // Two connections take keys at once, each in its own thread, from the first use of the
    // table on: every key is handed out once.
    void twoConnectionsAtOnce_data() { engineRows("two-connections"); }
    void twoConnectionsAtOnce()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        VP_VERIFY_SQL(vp::ensureTable(fx.sdm->DB, vp::tables::sayaclar()));
        VP_VERIFY_SQL(fx.sdm->DB.execute(
            u"CREATE TABLE TPAR (PARID INT NOT NULL PRIMARY KEY, W INT NULL)"_s));
        VP_VERIFY_SQL(fx.sdm->DB.execute(u"INSERT INTO TPAR (PARID, W) VALUES (500, 0)"_s));
        const vp::sql::DriverSettings settings = fx.db->settings();
        constexpr int perWorker = 150;
        QList<qint64> keys[2];
        QString errors[2];
        std::atomic<int> ready { 0 };
        auto work = [&](int w) {
            try {
                vp::sql::SqlConnection c(u"spreadid2-worker-%1"_s.arg(w));
                c.setSettings(settings);
                c.open();
                ++ready;
                while (ready.load() < 2)
                    std::this_thread::yield();
                for (int i = 0; i < perWorker; ++i) {
                    const qint64 key = c.allocateKey(u"TPAR"_s, u"PARID"_s);
                    c.execute(u"INSERT INTO TPAR (PARID, W) VALUES (%1, %2)"_s.arg(key).arg(w + 1));
                    keys[w] << key;
                }
            } catch (const vp::sql::SqlError &e) {
                ++ready;
                errors[w] = e.message();
            }
        };
        std::thread a(work, 0);
        std::thread b(work, 1);
        a.join();
        b.join();
        QVERIFY2(errors[0].isEmpty() && errors[1].isEmpty(),
            qPrintable(errors[0] + u" / "_s + errors[1]));
        QSet<qint64> all;
        for (const auto &list : keys) {
            for (qint64 k : list)
                all.insert(k);
        }
        QCOMPARE(all.size(), 2 * perWorker);
        QCOMPARE(*std::min_element(all.begin(), all.end()), 501);
        QCOMPARE(fx.sdm->DB.scalar(u"SELECT COUNT(*) FROM TPAR"_s).toInt(), 2 * perWorker + 1);
    }

    // A dataset takes a key only for a plain integer first field whose name ends in "ID".
    void keyRule_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("createSql");
        QTest::addColumn<bool>("takesKey");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "fatid")
                << u"CREATE TABLE TK (FATID INT NOT NULL PRIMARY KEY, A INT NULL)"_s << true;
            vp::test::newEngineRow(e, "id")
                << u"CREATE TABLE TK (ID INT NOT NULL PRIMARY KEY, A INT NULL)"_s << true;
            vp::test::newEngineRow(e, "idno")
                << u"CREATE TABLE TK (IDNO INT NOT NULL PRIMARY KEY, A INT NULL)"_s << false;
            vp::test::newEngineRow(e, "idid")
                << u"CREATE TABLE TK (IDID INT NOT NULL PRIMARY KEY, A INT NULL)"_s << false;
            vp::test::newEngineRow(e, "text-key")
                << u"CREATE TABLE TK (KODID NVARCHAR(10) NOT NULL PRIMARY KEY, A INT NULL)"_s
                << false;
            vp::test::newEngineRow(e, "autoincrement")
                << u"CREATE TABLE TK (LOGID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, A INT NULL)"_s
                << false;
        }
    }
    void keyRule()
    {
        QFETCH(QString, engine);
        QFETCH(QString, createSql);
        QFETCH(bool, takesKey);
        VP_CORE_FIXTURE(fx, engine);
        VP_VERIFY_SQL(vp::ensureTable(fx.sdm->DB, vp::tables::sayaclar()));
        VP_VERIFY_SQL(fx.sdm->DB.execute(createSql));
        TDDSet ds(nullptr, fx.sdm.get());
        ds.eTableName = u"TK"_s;
        VP_VERIFY_SQL(ds.open());
        VP_VERIFY_SQL(ds.append());
        QCOMPARE(!ds.field(0).IsNull(), takesKey);
        QCOMPARE(fx.sdm->DB.scalar(u"SELECT COUNT(*) FROM SAYACLAR"_s).toInt(), takesKey ? 1 : 0);
        if (ds.field(0).IsNull() && ds.field(0).kind != vp::FieldKind::AutoInc)
            ds.field(0).setValue(
                ds.field(0).kind == vp::FieldKind::Text ? QVariant(u"K1"_s) : QVariant(5));
        ds.fieldByName(u"A"_s).setValue(1);
        VP_VERIFY_SQL(ds.post());
        // An auto-increment key is read back from the server.
        QVERIFY(!ds.field(0).IsNull());
        QCOMPARE(ds.field(0).AsString(),
            fx.sdm->DB.scalar(u"SELECT MAX("_s + ds.field(0).FieldName + u") FROM TK"_s)
                .toString());
    }

    // The SQL Server procedure is checked as text: no server runs it here.
    void sqlServerProcedureText()
    {
        const QString sql = vp::sql::SqlConnection::keyProcedureSql();
        QVERIFY(sql.startsWith(
            u"CREATE PROCEDURE [dbo].[SPREADID2] @TNAME NVARCHAR(255), @FIELDNAME NVARCHAR(50) = '', @NEWID INT OUTPUT AS"_s));
        // The missing-row path must hold a range lock until its row exists.
        QVERIFY(sql.contains(u"WITH (UPDLOCK, HOLDLOCK)"_s));
        QVERIFY(sql.contains(u"QUOTENAME(@FIELDNAME)"_s));
        QCOMPARE(sql.count(u"BEGIN TRAN"_s), 1);
        QCOMPARE(sql.count(u"COMMIT TRAN"_s), 2);
    }
};

QTEST_GUILESS_MAIN(TstSpreadId2)
#include "tst_spreadid2.moc"
