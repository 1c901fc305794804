// A card read at the cashier desk with years of data: the entry-card checks of a new card and
// the balance of a spending-card holder, over a million folio lines, a million entry cards and
// two hundred thousand folio persons, on SQLite and PostgreSQL.
#include "core/setupdatabase.h"
#include "park/parktables.h"
#include "park/tfdm.h"
#include "tests/core/coresupport.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Persons = 200000;
constexpr int FolioLines = 1000000;
constexpr int EntryCards = 1000000;

struct ParkData
{
    std::unique_ptr<vp::test::CoreFixture> core;
    std::unique_ptr<TFDM> dm;

    /// The rows 1..count of `select` (x is the row number) inserted into `table (columns)`.
    void rows(const QString &table, const QString &columns, const QString &select, int count)
    {
        vp::sql::SqlConnection &c = core->sdm->DB;
        if (c.settings().engine == vp::sql::Engine::PostgreSQL)
            c.native(u"INSERT INTO %1 (%2) SELECT %3 FROM generate_series(1, %4) AS x"_s.arg(
                table.toLower(), columns.toLower(), select, QString::number(count)));
        else
            c.native(u"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < "
                     u"%4) INSERT INTO %1 (%2) SELECT %3 FROM n"_s.arg(
                         table, columns, select, QString::number(count)));
    }

    void fill()
    {
        const bool pg = core->sdm->DB.settings().engine == vp::sql::Engine::PostgreSQL;
        const QString card = u"CAST(20000000 + x AS VARCHAR(25))"_s;
        const QString day = pg ? u"TIMESTAMP '2026-01-01' + (x % 365) * INTERVAL '1 day'"_s
                               : u"datetime('2026-01-01', '+' || (x % 365) || ' days')"_s;
        core->sdm->DB.execute(u"INSERT INTO KARTLAR (KARTLARID, TUR1, TUR2, BASLANGIC, BITIS) "_s
                              u"VALUES (1, 'GIRIS', 'NORMAL', '10000000', '19999999')"_s);
        // Folios: one a day for years, the last one open.
        rows(u"RES"_s, u"KNO, DURUM, ODANO"_s,
            u"x, CASE WHEN x = 2000 THEN 'I' ELSE 'O' END, 'TKARTGUN'"_s, 2000);
        rows(u"REZKISI"_s, u"REZKISIID, KNO, MKARTNO, AD, SOYAD"_s,
            u"x, 1 + (x % 2000), "_s + card + u", 'Ad', 'Soyad'"_s, Persons);
        rows(u"REZKISIVIRODORA"_s, u"REZKISIID, BLOKE"_s, u"x, 0"_s, Persons);
        rows(u"FOLYOISL"_s, u"RECID, FOLYONO, BORC, DOVIZKODU"_s,
            u"1 + (x % "_s + QString::number(Persons) + u"), 1, (x % 700) - 350.25, 'TL'"_s,
            FolioLines);
        rows(u"GIRISKART"_s, u"ILKTARIH, SONTARIH, KARTNO"_s,
            day + u", "_s + day + u", CAST(10000000 + (x % 900000) AS VARCHAR(25))"_s, EntryCards);
        rows(u"KAYIPKART"_s, u"KARTNO"_s, u"CAST(10000000 + x * 7 AS VARCHAR(25))"_s, 100000);
        if (pg) {
            for (const char *t : { "res", "rezkisi", "rezkisivirodora", "folyoisl", "giriskart",
                     "kayipkart", "kartlar" })
                core->sdm->DB.native(u"ANALYZE "_s + QString::fromLatin1(t));
        }
    }
};

std::unique_ptr<ParkData> fixtures[2];

ParkData *parkFor(int which)
{
    std::unique_ptr<ParkData> &p = fixtures[which];
    if (p)
        return p.get();
    // Only one shared module lives at a time: the other engine's goes first.
    fixtures[1 - which].reset();
    QString whyNot;
    auto db = vp::test::TestDatabase::create(which == 0 ? u"sqlite"_s : u"postgres"_s, &whyNot);
    if (!db)
        return nullptr;
    p = std::make_unique<ParkData>();
    p->core = std::make_unique<vp::test::CoreFixture>();
    p->core->db = std::move(db);
    p->core->start();
    for (const vp::TableDef &t : { vp::tables::sayaclar(), vp::tables::users() })
        vp::ensureTable(p->core->sdm->DB, t);
    vp::park::ensureParkTables(p->core->sdm->DB);
    p->dm = std::make_unique<TFDM>(*p->core->sdm);
    p->fill();
    return p.get();
}

// Every check of an entry card read for an entry: range, lost, blocked, in use today.
void BM_EntryCardChecks(benchmark::State &state)
{
    ParkData *p = parkFor(int(state.range(0)));
    if (!p) {
        state.SkipWithError("VP_TEST_PG is not set");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        // Cards not read today, not lost, on no folio: every check runs its query.
        const QString card = QString::number(10950000 + (n++ % 40000));
        benchmark::DoNotOptimize(p->dm->KartKontrolEkle(card, nullptr));
    }
}

// The holder and balance of a spending card on the open folio.
void BM_CardBalance(benchmark::State &state)
{
    ParkData *p = parkFor(int(state.range(0)));
    if (!p) {
        state.SkipWithError("VP_TEST_PG is not set");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        // Persons of the open folio 2000 carry the cards 20000000 + 1999 + 2000k.
        const QString card = QString::number(20000000 + 1999 + 2000 * (n++ % 99));
        benchmark::DoNotOptimize(BakiyeBul(*p->dm, card));
    }
}

} // namespace

BENCHMARK(BM_EntryCardChecks)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CardBalance)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The modules and databases go while Qt SQL still runs.
    for (auto &p : fixtures)
        p.reset();
    return 0;
}
