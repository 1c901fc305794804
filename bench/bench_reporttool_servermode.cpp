// A report over a million rows in the server-mode grid: the time until the first page shows
// and the process's peak memory, beside the bare SQL for the same page and the plain grid that
// reads the whole result, on SQLite and PostgreSQL.
#include "bench/benchsupport.h"
#include "core/tddset.h"
#include "core/tfsdm.h"
#include "reports/tool/servermodesource.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

using vp::bench::Engine;
using vp::bench::skipWithout;

const QString ReportSql = u"SELECT BENCHID, KODU, ADI, TUTAR, TARIH FROM TBENCH"_s;

Engine *engineFor(int which) { return vp::bench::engineFor(which, "servermode"); }

TFSDM &module() { return vp::bench::scratchModule(); }

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The grid opens: one page of 100 rows in the key's order.
void BM_ServerModeFirstPage(benchmark::State &state)
{
    Engine *e = engineFor(int(state.range(0)));
    skipWithout(state, e);
    if (!e)
        return;
    vp::reporttool::ServerModeDataSource source(module());
    source.setConnection(e->c.get());
    source.setSql(ReportSql);
    source.setKeyFieldNames(u"BENCHID"_s);
    for (auto _ : state) {
        source.open();
        for (int c = 0; c < source.columnCount(); ++c)
            benchmark::DoNotOptimize(source.value(99, c));
    }
    state.counters["rows"] = source.rowCount();
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_BareSqlFirstPage(benchmark::State &state)
{
    Engine *e = engineFor(int(state.range(0)));
    skipWithout(state, e);
    if (!e)
        return;
    for (auto _ : state) {
        QSqlQuery q = e->c->native(u"SELECT * FROM TBENCH ORDER BY BENCHID LIMIT 100"_s);
        while (q.next()) {
            for (int i = 0; i < 5; ++i)
                benchmark::DoNotOptimize(q.value(i));
        }
    }
    state.counters["peak_MB"] = peakMegabytes();
}

// The user scrolls on: each next page follows the last key of the one before.
void BM_ServerModeNextPage(benchmark::State &state)
{
    Engine *e = engineFor(int(state.range(0)));
    skipWithout(state, e);
    if (!e)
        return;
    vp::reporttool::ServerModeDataSource source(module());
    source.setConnection(e->c.get());
    source.setSql(ReportSql);
    source.setKeyFieldNames(u"BENCHID"_s);
    source.setCachedPages(2);
    source.open();
    for (auto _ : state) {
        if (!source.canFetchMore({})) {
            state.PauseTiming();
            source.open();
            state.ResumeTiming();
        }
        source.fetchMore({});
    }
    state.counters["rows"] = source.rowCount();
    state.counters["peak_MB"] = peakMegabytes();
}

// The user drags the scroll bar to the middle: a page far from the start.
void BM_ServerModeMiddlePage(benchmark::State &state)
{
    Engine *e = engineFor(int(state.range(0)));
    skipWithout(state, e);
    if (!e)
        return;
    vp::reporttool::ServerModeDataSource source(module());
    source.setConnection(e->c.get());
    source.setSql(ReportSql);
    source.setKeyFieldNames(u"BENCHID"_s);
    source.setCachedPages(1);
    source.open();
    int page = 5000;
    for (auto _ : state)
        benchmark::DoNotOptimize(source.value(100 * (page += 2), 0));
    state.counters["peak_MB"] = peakMegabytes();
}

// The plain grid reads every row before it shows one.
void BM_PlainGridWholeResult(benchmark::State &state)
{
    Engine *e = engineFor(int(state.range(0)));
    skipWithout(state, e);
    if (!e)
        return;
    for (auto _ : state) {
        TDDSet set(nullptr, &module());
        set.setConnection(e->c.get());
        set.setCommandText(ReportSql);
        set.open();
        benchmark::DoNotOptimize(set.recordCount());
    }
    state.counters["peak_MB"] = peakMegabytes();
}

} // namespace

BENCHMARK(BM_ServerModeFirstPage)
    ->ArgName("postgres")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqlFirstPage)->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerModeNextPage)
    ->ArgName("postgres")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerModeMiddlePage)
    ->ArgName("postgres")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGridWholeResult)
    ->ArgName("postgres")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return vp::bench::runBenchmarks(argc, argv); }
