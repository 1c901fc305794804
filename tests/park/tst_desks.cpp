// Sixteen desks post credit at once, each a process of its own with its own modules and
// connections: every line gets its own number, none is lost, no desk finds the database locked.
// A desk killed in the middle of a posting leaves the company database and the set-up database's
// transaction log agreeing: the posting is not there, and the log shows it begun and not ended.
#include "tests/park/desksupport.h"
#include "tests/park/parkfixture.h"

#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

void engineRows(const char *name)
{
    vp::test::addEngineColumn();
    for (const QString &e : vp::test::testEngines())
        vp::test::newEngineRow(e, name);
}

/// What every desk reads before its first posting, set once so that no two desks write it.
void prepareDay(vp::test::ParkFixture &px, bool transactionLog)
{
    px.exec(u"INSERT INTO DEPART (KODU, ADI, STDGELIRGRUBU) VALUES ('92', 'Kredi', 'KR')"_s);
    px.sdm().ProgramDate();
    px.sdm().WriteConfigValue(
        u"TransLog"_s, u"Transaction Log Aktif"_s, transactionLog ? u"1"_s : u"0"_s);
}

} // namespace

class TstDesks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    void sixteenDesks_data() { engineRows("16 desks"); }
    void sixteenDesks()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        VP_VERIFY_SQL(prepareDay(px, false));
        constexpr int Desks = 16;
        constexpr int Postings = 25;
        const vp::test::DeskRun run = vp::test::runDesks(px.core, u"credit"_s, Desks, Postings);
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join(u'\n')));
        // The desks met: they did not post one after another.
        QVERIFY(run.overlapped());
        QCOMPARE(run.postings, Desks * Postings);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL"_s), Desks * Postings);
        QCOMPARE(px.count(u"SELECT COUNT(DISTINCT ENO) FROM FOLYOISL"_s), Desks * Postings);
        QCOMPARE(px.count(u"SELECT MAX(CAST(ENO AS INT)) FROM FOLYOISL"_s), Desks * Postings);
        QCOMPARE(px.count(u"SELECT COUNT(DISTINCT YETKILI) FROM FOLYOISL"_s), Desks);
        QCOMPARE(px.count(u"SELECT SIRANO FROM SAYACLAR WHERE TABLENAME='FOLYOISL'"_s),
            Desks * Postings + 1);
        double credit = 0;
        for (int i = 0; i < Postings; ++i)
            credit += 10 + i % 7;
        QCOMPARE(px.value(u"SELECT SUM(BORC) FROM FOLYOISL"_s).toDouble(), -Desks * credit);
    }

    void killedDesk_data() { engineRows("killed desk"); }
    void killedDesk()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        VP_VERIFY_SQL(prepareDay(px, true));
        const vp::test::DeskRun run = vp::test::runDesks(px.core, u"killed"_s, 1, 1);
        QCOMPARE(run.postings, 0);

        // The database as the next start of the program finds it.
        auto c = px.core.db->connect();
        if (c->settings().engine == vp::sql::Engine::SQLite) {
            VP_VERIFY_SQL(c->execute(u"SELECT COUNT(*) FROM NEMRASETUP..TRANSACTION_LOG"_s));
            for (const QString &schema : { u"main"_s, u"NEMRASETUP"_s }) {
                QSqlQuery check = c->native(u"PRAGMA \"%1\".integrity_check"_s.arg(schema));
                QVERIFY(check.next());
                QCOMPARE(check.value(0).toString(), u"ok"_s);
            }
        }
        const auto count = [&c](const QString &sql) { return c->scalar(sql).toInt(); };
        QCOMPARE(count(u"SELECT COUNT(*) FROM FOLYOISL"_s), 0);
        QCOMPARE(count(u"SELECT COUNT(*) FROM SAYACLAR WHERE TABLENAME='FOLYOISL'"_s), 0);
        QCOMPARE(count(u"SELECT COUNT(*) FROM NEMRASETUP..TRANSACTION_LOG"_s), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM NEMRASETUP..TRANSACTION_LOG WHERE BITIS IS NULL "
                       u"AND SONUC IS NULL AND KULLANICI='KASA1'"_s),
            1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM NEMRASETUP..TRANSACTION_SQLS "
                       u"WHERE [SQL] LIKE 'INSERT INTO %FOLYOISL%'"_s),
            1);
        c.reset();

        // The next posting takes the number the killed one drew.
        vp::loginState().userCode = u"KASA2"_s;
        VP_VERIFY_SQL(vp::test::desk::postCredit(*px.dm, 7, 50));
        QCOMPARE(px.value(u"SELECT ENO FROM FOLYOISL"_s).toString(), u"1"_s);
        QCOMPARE(px.sdm()
                     .DBSetup.scalar(u"SELECT COUNT(*) FROM TRANSACTION_LOG WHERE SONUC='Commit'"_s)
                     .toInt(),
            1);
    }
};

int main(int argc, char **argv)
{
    const int desk = vp::test::runAsDesk(argc, argv);
    if (desk >= 0)
        return desk;
    QCoreApplication app(argc, argv);
    TstDesks test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desks.moc"
