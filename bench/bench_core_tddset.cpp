// A list screen at a busy gate: a TDDSet opens TOP 1000 of a table of a million rows and one row
// is edited (with its audit row), on SQLite and PostgreSQL, beside the bare SQL for the same work.
#include "core/tabledefs.h"
#include "core/tcorvanadb.h"
#include "core/tddset.h"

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
        e->c = std::make_unique<TCorvanaDB>(u"bench-sqlite"_s);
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
    e->server = std::make_unique<vp::sql::SqlConnection>(u"bench-pg-server"_s);
    e->server->setSettings(s);
    e->server->open();
    e->schema = u"bench_tddset_%1"_s.arg(QCoreApplication::applicationPid());
    e->server->createDatabase(e->schema);
    s.database = e->schema;
    e->c = std::make_unique<TCorvanaDB>(u"bench-pg"_s);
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

void BM_TDDSetOpenTop1000(benchmark::State &state)
{
    Engine *e = engineFor(int(state.range(0)));
    skipWithout(state, e);
    if (!e)
        return;
    TDDSet ds;
    ds.setConnection(e->c.get());
    ds.eTableName = u"TBENCH"_s;
    ds.eTop = u"1000"_s;
    for (auto _ : state) {
        ds.close();
        ds.open();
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

// One changed value posted: the UPDATE by key and the audit row in LOG.
void BM_TDDSetEditOneRow(benchmark::State &state)
{
    Engine *e = engineFor(int(state.range(0)));
    skipWithout(state, e);
    if (!e)
        return;
    TDDSet ds;
    ds.setConnection(e->c.get());
    ds.eTableName = u"TBENCH"_s;
    ds.eTop = u"1000"_s;
    ds.open();
    int i = 0;
    for (auto _ : state) {
        ds.setCurrentRow(i % 1000);
        ds.fieldByName(u"TUTAR"_s).setValue(double(++i));
        ds.post();
    }
}

void BM_BareSqlEditOneRow(benchmark::State &state)
{
    Engine *e = engineFor(int(state.range(0)));
    skipWithout(state, e);
    if (!e)
        return;
    int i = 0;
    for (auto _ : state) {
        ++i;
        e->c->native(
            u"UPDATE TBENCH SET TUTAR = ? WHERE BENCHID = ?"_s, { double(i), (i % 1000) + 1 });
        e->c->native(
            u"INSERT INTO LOG (TARIH, SAAT, %1, ISLEM, %2, KAYITNO, DEGISIKLIK, ICERIK1) "
            "VALUES (CURRENT_TIMESTAMP, '10:00:00', 'BENCH', 'YENILE', 'TBENCH', ?, ?, ?)"_s.arg(
                e->c->dialect().quoteName(u"USER"_s), e->c->dialect().quoteName(u"TABLE"_s)),
            { QString::number((i % 1000) + 1), u"BP : TUTAR:1->2 / "_s,
                u"TUTAR       : 1\t--> 2\r"_s });
    }
}

// 0: SQLite, 1: PostgreSQL.
BENCHMARK(BM_TDDSetOpenTop1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqlTop1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TDDSetEditOneRow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSqlEditOneRow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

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
