// A list screen at a busy gate: a TDDSet opens TOP 1000 of a table of a million rows and one row
// is edited (with its audit row), on SQLite and PostgreSQL, beside the bare SQL for the same work.
#include "bench/benchsupport.h"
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

using vp::bench::Engine;
using vp::bench::PeakMemory;
using vp::bench::skipWithout;

// A new amount for every edit of every run: the runs of one benchmark open the rows that the
// run before wrote, so an amount drawn again from 1 would often be the one stored already.
double nextAmount()
{
    static double amount = 1000000;
    return amount += 0.25;
}

Engine *engineFor(int which) { return vp::bench::engineFor(which, "tddset"); }

void BM_TDDSetOpenTop1000(benchmark::State &state)
{
    Engine *e = engineFor(int(state.range(0)));
    skipWithout(state, e);
    if (!e)
        return;
    PeakMemory peak(state);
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
    PeakMemory peak(state);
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
    PeakMemory peak(state);
    TDDSet ds;
    ds.setConnection(e->c.get());
    ds.eTableName = u"TBENCH"_s;
    ds.eTop = u"1000"_s;
    ds.open();
    int i = 0;
    const int logBefore = e->c->scalar(u"SELECT COUNT(*) FROM LOG"_s).toInt();
    for (auto _ : state) {
        ds.setCurrentRow(i++ % 1000);
        ds.fieldByName(u"TUTAR"_s).setValue(nextAmount());
        ds.post();
    }
    // Every edit wrote its row and its audit row.
    const int written = e->c->scalar(u"SELECT COUNT(*) FROM LOG"_s).toInt() - logBefore;
    if (written != i)
        state.SkipWithError("an edit wrote nothing");
}

void BM_BareSqlEditOneRow(benchmark::State &state)
{
    Engine *e = engineFor(int(state.range(0)));
    skipWithout(state, e);
    if (!e)
        return;
    PeakMemory peak(state);
    // The driver's own prepared statements, kept for the whole run.
    QSqlQuery update(e->c->database());
    update.prepare(u"UPDATE TBENCH SET TUTAR = ? WHERE BENCHID = ?"_s);
    QSqlQuery audit(e->c->database());
    audit.prepare(
        u"INSERT INTO LOG (TARIH, SAAT, %1, ISLEM, %2, KAYITNO, DEGISIKLIK, ICERIK1) "
        "VALUES (CURRENT_TIMESTAMP, '10:00:00', 'BENCH', 'YENILE', 'TBENCH', ?, ?, ?)"_s.arg(
            e->c->dialect().quoteName(u"USER"_s), e->c->dialect().quoteName(u"TABLE"_s)));
    int i = 0;
    for (auto _ : state) {
        ++i;
        update.bindValue(0, nextAmount());
        update.bindValue(1, (i % 1000) + 1);
        update.exec();
        update.finish();
        audit.bindValue(0, QString::number((i % 1000) + 1));
        audit.bindValue(1, u"BP : TUTAR:1->2 / "_s);
        audit.bindValue(2, u"TUTAR       : 1\t--> 2\r"_s);
        audit.exec();
        audit.finish();
    }
}

// 0: SQLite, 1: PostgreSQL.
BENCHMARK(BM_TDDSetOpenTop1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqlTop1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TDDSetEditOneRow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSqlEditOneRow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) { return vp::bench::runBenchmarks(argc, argv); }
