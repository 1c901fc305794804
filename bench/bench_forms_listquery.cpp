// A list screen at a busy gate: the list query opens TOP 1000 of a table of a million rows, and a
// filter typed in the grid reopens it, on SQLite and PostgreSQL, beside the bare SQL for the same
// rows.
#include "core/tabledefs.h"
#include "core/tcorvanadb.h"
#include "core/tddset.h"
#include "forms/listquery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int TableRows = 1000000;

struct Engine
{
    QTemporaryDir dir;
    std::unique_ptr<TCorvanaDB> c;
    std::unique_ptr<vp::sql::SqlConnection> server;
    QString schema;

    ~Engine()
    {
        c.reset();
        if (server && !schema.isEmpty())
            server->dropDatabase(schema);
    }

    void fill()
    {
        c->execute(
            u"CREATE TABLE TBENCH (BENCHID INT NOT NULL PRIMARY KEY, KODU NVARCHAR(10) NULL, "
            "ADI NVARCHAR(30) NULL, TUTAR FLOAT NULL, TARIH DATETIME NULL)"_s);
        vp::ensureTable(*c, vp::tables::log());
        const bool pg = c->settings().engine == vp::sql::Engine::PostgreSQL;
        c->native(pg
                ? u"INSERT INTO tbench (benchid, kodu, adi, tutar, tarih) SELECT x, 'K' || x, 'Ad "
                  u"' || x, x % 500, "
                  "TIMESTAMP '2026-01-01' FROM generate_series(1, %1) AS x"_s.arg(TableRows)
                : u"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                  "INSERT INTO TBENCH (BENCHID, KODU, ADI, TUTAR, TARIH) SELECT x, 'K' || x, 'Ad ' "
                  "|| x, x % 500, "
                  "'2026-01-01 00:00:00' FROM n"_s.arg(TableRows));
        if (pg)
            c->native(u"ANALYZE tbench"_s);
        c->eUserCode = u"BENCH"_s;
        c->eUserID = 1;
    }
};

// Released at the end of main(), while Qt SQL still runs.
std::unique_ptr<Engine> sqliteFixture;
std::unique_ptr<Engine> postgresFixture;

Engine *sqliteEngine()
{
    std::unique_ptr<Engine> &e = sqliteFixture;
    if (!e) {
        e = std::make_unique<Engine>();
        QFile f(QDir(e->dir.path()).filePath(u"FIRMA01.sqlite"_s));
        f.open(QIODevice::WriteOnly);
        f.close();
        vp::sql::DriverSettings s;
        s.engine = vp::sql::Engine::SQLite;
        s.path = e->dir.path();
        s.database = u"FIRMA01"_s;
        e->c = std::make_unique<TCorvanaDB>(u"bench-lq-sqlite"_s);
        e->c->setSettings(s);
        e->c->open();
        e->fill();
    }
    return e.get();
}

// PostgreSQL from VP_TEST_PG ("host=... port=... dbname=... user=..."); null without it.
Engine *postgresEngine()
{
    std::unique_ptr<Engine> &e = postgresFixture;
    static bool tried = false;
    if (tried)
        return e.get();
    tried = true;
    const QString text = qEnvironmentVariable("VP_TEST_PG");
    if (text.isEmpty())
        return nullptr;
    vp::sql::DriverSettings s;
    s.engine = vp::sql::Engine::PostgreSQL;
    for (const QString &part : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = part.section(u'=', 0, 0);
        const QString value = part.section(u'=', 1);
        if (key == u"host"_s)
            s.host = value;
        else if (key == u"port"_s)
            s.port = value.toInt();
        else if (key == u"dbname"_s)
            s.serverDatabase = value;
        else if (key == u"user"_s)
            s.user = value;
        else if (key == u"password"_s)
            s.password = value;
    }
    e = std::make_unique<Engine>();
    e->server = std::make_unique<vp::sql::SqlConnection>(u"bench-lq-pg-server"_s);
    e->server->setSettings(s);
    e->server->open();
    e->schema = u"bench_listquery_%1"_s.arg(QCoreApplication::applicationPid());
    e->server->createDatabase(e->schema);
    s.database = e->schema;
    e->c = std::make_unique<TCorvanaDB>(u"bench-lq-pg"_s);
    e->c->setSettings(s);
    e->c->open();
    e->fill();
    return e.get();
}

Engine *engineFor(int which) { return which == 0 ? sqliteEngine() : postgresEngine(); }

void skipWithout(benchmark::State &state, Engine *e)
{
    if (!e)
        state.SkipWithError("VP_TEST_PG is not set");
}

// The list as the form opens it: no filter, so the row limit of the form holds.
void BM_ListQueryOpenTop1000(benchmark::State &state)
{
    Engine *e = engineFor(int(state.range(0)));
    skipWithout(state, e);
    if (!e)
        return;
    TDDSet ds;
    ds.setConnection(e->c.get());
    ds.eTableName = u"TBENCH"_s;
    vp::ListQueryInput in;
    in.maxRows = u"1000"_s;
    in.literals = vp::SqlLiterals::of(e->c->dialect());
    for (auto _ : state) {
        ds.close();
        vp::reopenList(vp::buildListQuery(in), ds);
        benchmark::DoNotOptimize(ds.recordCount());
    }
}

void BM_BareSqlTop1000(benchmark::State &state)
{
    Engine *e = engineFor(int(state.range(0)));
    skipWithout(state, e);
    if (!e)
        return;
    for (auto _ : state) {
        QSqlQuery q = e->c->native(u"SELECT * FROM TBENCH LIMIT 1000"_s);
        int n = 0;
        while (q.next()) {
            for (int i = 0; i < 5; ++i)
                benchmark::DoNotOptimize(q.value(i));
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
}

// A text typed in the filter row of the code column and one in the amount column: the criteria
// translated, the query rebuilt and the list reopened (a filtered list has no row limit).
void BM_ListQueryFilteredReopen(benchmark::State &state)
{
    Engine *e = engineFor(int(state.range(0)));
    skipWithout(state, e);
    if (!e)
        return;
    TDDSet ds;
    ds.setConnection(e->c.get());
    ds.eTableName = u"TBENCH"_s;
    vp::ListQueryInput in;
    in.maxRows = u"1000"_s;
    in.literals = vp::SqlLiterals::of(e->c->dialect());
    vp::reopenList(vp::buildListQuery(in), ds);
    const QList<vp::FilterField> fields = vp::filterFieldsOf(ds);
    vp::FilterGroup criteria;
    criteria.add(vp::FilterCondition { u"KODU"_s, vp::FilterOperator::Equal, u"K1234"_s, {} });
    criteria.add(vp::FilterCondition { u"TUTAR"_s, vp::FilterOperator::Less, u"300"_s, {} });
    vp::CriteriaOptions options;
    options.literals = in.literals;
    for (auto _ : state) {
        in.userFilter = vp::criteriaWhere(criteria, fields, options);
        // Force the reopen each time, as a changed filter would.
        ds.eFilterUser.clear();
        vp::reopenList(vp::buildListQuery(in), ds);
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.counters["rows"] = ds.recordCount();
}

void BM_BareSqlFiltered(benchmark::State &state)
{
    Engine *e = engineFor(int(state.range(0)));
    skipWithout(state, e);
    if (!e)
        return;
    for (auto _ : state) {
        QSqlQuery q = e->c->native(
            u"SELECT * FROM TBENCH WHERE KODU LIKE 'K1234%' AND TUTAR < 300"_s);
        int n = 0;
        while (q.next()) {
            for (int i = 0; i < 5; ++i)
                benchmark::DoNotOptimize(q.value(i));
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
}

} // namespace

BENCHMARK(BM_ListQueryOpenTop1000)->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqlTop1000)->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListQueryFilteredReopen)->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqlFiltered)->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sqliteFixture.reset();
    postgresFixture.reset();
    return 0;
}
