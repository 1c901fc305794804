// A list screen at a busy gate: the list query opens TOP 1000 of a table of a million rows, and a
// filter typed in the grid reopens it, on SQLite and PostgreSQL, beside the bare SQL for the same
// rows.
#include "bench/benchsupport.h"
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

using vp::bench::Engine;
using vp::bench::skipWithout;

Engine *engineFor(int which) { return vp::bench::engineFor(which, "listquery"); }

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
        QSqlQuery q
            = e->c->native(u"SELECT * FROM TBENCH WHERE KODU LIKE 'K1234%' AND TUTAR < 300"_s);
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

BENCHMARK(BM_ListQueryOpenTop1000)
    ->ArgName("postgres")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqlTop1000)->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListQueryFilteredReopen)
    ->ArgName("postgres")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqlFiltered)->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return vp::bench::runBenchmarks(argc, argv); }
