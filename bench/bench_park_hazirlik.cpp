// The daily preparation of a new business day with two years of data: a hundred thousand
// entries, a million entry cards (members among them), a hundred thousand lost cards and
// persons, two years of daily folios, on SQLite and PostgreSQL. Every iteration prepares the
// next day: the previous day's cards are filed, the day's entries archived, the members carried.
#include "park/parktables.h"
#include "park/tfdm.h"
#include "tests/core/coresupport.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Days = 730;
constexpr int Entries = 100000;
constexpr int EntryCards = 1000000;
constexpr int Persons = 100000;
const QDate FirstDay(2025, 1, 1);

struct ParkData
{
    std::unique_ptr<vp::test::CoreFixture> core;
    std::unique_ptr<TFDM> dm;
    QDate day = FirstDay.addDays(Days - 31);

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
        auto dayOf = [pg](const QString &n) {
            return pg ? u"TIMESTAMP '2025-01-01' + ("_s + n + u") * INTERVAL '1 day'"_s
                      : u"datetime('2025-01-01', '+' || ("_s + n + u") || ' days')"_s;
        };
        const QString days = QString::number(Days);
        rows(u"GIRIS"_s, u"GIRISID, DURUM, ILKTARIH, SONTARIH"_s,
            u"x, 'GIRIS', "_s + dayOf(u"x % "_s + days) + u", "_s + dayOf(u"x % "_s + days),
            Entries);
        rows(u"GIRISKART"_s,
            u"ILKTARIH, SONTARIH, GIRISID, KARTNO, GIRDI, CIKTI, KISI, CCK, PUYENO"_s,
            dayOf(u"x % "_s + days) + u", "_s + dayOf(u"x % "_s + days) + u", 1 + (x % "_s
                + QString::number(Entries)
                + u"), CAST(10000000 + (x % 900000) AS VARCHAR(25)), 1, "_s
                  u"CASE WHEN x % 10 = 0 THEN 0 ELSE 1 END, 1, 0, "_s
                  u"CASE WHEN x % 50 = 0 THEN 1 + (x % 1000) ELSE 0 END"_s,
            EntryCards);
        rows(u"KAYIPKART"_s, u"KARTNO"_s, u"CAST(10000000 + x * 7 AS VARCHAR(25))"_s, 100000);
        rows(u"RES"_s, u"KNO, DURUM, ODANO, CITARIHI, COUTTARIHI"_s,
            u"100000 + x, 'I', 'TKARTGUN', "_s + dayOf(u"x - 1"_s) + u", "_s + dayOf(u"x - 1"_s),
            Days);
        rows(u"REZKISI"_s, u"SIRA, KNO, MKARTNO, AD, SOYAD"_s,
            u"x % 40, 100001 + (x % "_s + days
                + u"), CAST(20000000 + x AS VARCHAR(25)), 'Ad', 'Soyad'"_s,
            Persons);
        if (pg) {
            for (const char *t : { "giris", "giriskart", "kayipkart", "res", "rezkisi" })
                core->sdm->DB.native(u"ANALYZE "_s + QString::fromLatin1(t));
        }
    }

    void setDay(const QDate &d)
    {
        core->sdm->DB.execute(u"DELETE FROM PTARIH"_s);
        core->sdm->DB.execute(
            u"INSERT INTO PTARIH (TARIH) VALUES ("_s + core->sdm->SqlDateLiteral(d) + u")"_s);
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
    dmState().reset();
    p->dm = std::make_unique<TFDM>(*p->core->sdm);
    p->fill();
    // The first preparation archives the older entries and closes the older folios at once.
    p->setDay(p->day);
    p->dm->GunlukHazirlik();
    return p.get();
}

// The preparation of the next day.
void BM_DailyPreparation(benchmark::State &state)
{
    ParkData *p = parkFor(int(state.range(0)));
    if (!p) {
        state.SkipWithError("VP_TEST_PG is not set");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        p->day = p->day.addDays(1);
        p->setDay(p->day);
        p->core->ui.messages.clear();
        state.ResumeTiming();
        p->dm->GunlukHazirlik();
    }
}

// A later call of the same day in a new run: every step looks and finds nothing more to do.
void BM_DailyPreparationAgain(benchmark::State &state)
{
    ParkData *p = parkFor(int(state.range(0)));
    if (!p) {
        state.SkipWithError("VP_TEST_PG is not set");
        return;
    }
    for (auto _ : state) {
        dmState().reset();
        p->dm->GunlukHazirlik();
    }
}

} // namespace

BENCHMARK(BM_DailyPreparation)->Arg(0)->Arg(1)->Iterations(29)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DailyPreparationAgain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
