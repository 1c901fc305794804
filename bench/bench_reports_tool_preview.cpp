// The report preview over a million rows with key fields: the time until its grid shows the
// first page and the peak memory, beside the bare SQL of that page and the preview of a report
// without key fields (every row read), on SQLite and PostgreSQL.
#include "bench/benchsupport.h"
#include "core/tfsdm.h"
#include "reports/tool/reportpreviewdata.h"
#include "reports/tool/servermodesource.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using vp::bench::Engine;
using vp::bench::PeakMemory;
using vp::bench::skipWithout;
using vp::reporttool::ReportPreviewData;

Engine *engineFor(int which) { return vp::bench::engineFor(which, "toolpreview"); }

TFSDM &module() { return vp::bench::scratchModule(); }

std::unique_ptr<TCrvReportDesigner> definition(Engine &e, const QString &keys)
{
    auto d = std::make_unique<TCrvReportDesigner>(module());
    d->Cnn = e.c.get();
    d->CnnList = e.c.get();
    d->SetReportSqlText(u"SELECT BENCHID, KODU, ADI, TUTAR, TARIH FROM TBENCH"_s);
    d->setKeyFields(keys);
    return d;
}

// The preview of a report with key fields opens: its grid holds the first page.
void BM_PreviewFirstPage(benchmark::State &state)
{
    Engine *e = engineFor(int(state.range(0)));
    skipWithout(state, e);
    if (!e)
        return;
    const auto d = definition(*e, u"BENCHID"_s);
    PeakMemory peak(state);
    int pages = 0;
    for (auto _ : state) {
        ReportPreviewData preview(module());
        preview.start(ReportPreviewData::copyOf(*d), nullptr, QString());
        for (int c = 0; c < preview.serverData()->columnCount(); ++c)
            benchmark::DoNotOptimize(preview.serverData()->value(0, c));
        pages = preview.serverData()->pagesRead();
    }
    state.counters["pages"] = pages;
}

void BM_BareSqlFirstPage(benchmark::State &state)
{
    Engine *e = engineFor(int(state.range(0)));
    skipWithout(state, e);
    if (!e)
        return;
    PeakMemory peak(state);
    for (auto _ : state) {
        QSqlQuery q = e->c->native(u"SELECT BENCHID, KODU, ADI, TUTAR, TARIH FROM TBENCH ORDER "
                                   "BY BENCHID LIMIT 100"_s);
        while (q.next()) {
            for (int i = 0; i < 5; ++i)
                benchmark::DoNotOptimize(q.value(i));
        }
    }
}

// The same report without key fields: the preview reads every row before it shows one.
void BM_PreviewWithoutKeys(benchmark::State &state)
{
    Engine *e = engineFor(int(state.range(0)));
    skipWithout(state, e);
    if (!e)
        return;
    const auto d = definition(*e, QString());
    PeakMemory peak(state);
    for (auto _ : state) {
        ReportPreviewData preview(module());
        preview.start(ReportPreviewData::copyOf(*d), nullptr, QString());
        benchmark::DoNotOptimize(preview.allRows()->recordCount());
    }
}

} // namespace

BENCHMARK(BM_PreviewFirstPage)->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqlFirstPage)->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewWithoutKeys)
    ->ArgName("postgres")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return vp::bench::runBenchmarks(argc, argv); }
