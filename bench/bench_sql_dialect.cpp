// Translations per second of the T-SQL the program runs most: a composed list SELECT (NOLOCK,
// TOP, a join) as at a busy gate, and a 40-column CREATE TABLE of the table upkeep.
#include "platform/sql/sqldialect.h"
#include "platform/sql/tsqlbatch.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using vp::sql::Engine;

namespace {

const QString composedSelect
    = u"SELECT TOP 1000 G.GIRISID,G.KARTNO,G.TARIH,K.ADI+' '+K.SOYADI AS ADSOYAD,ISNULL(G.TUTAR,0) "
      u"AS TUTAR "
      "FROM [GIRIS] G WITH(NOLOCK ) INNER JOIN [KISI] K WITH(NOLOCK) ON K.KISIID = G.KISIID "
      "WHERE ( (G.SUBEID=3)  AND  (G.KARTNO = N'10004711') AND (G.TARIH >= '2026-03-05 00:00:00') "
      ") "
      "ORDER BY G.TARIH DESC"_s;

QString createTable(int columns)
{
    static const char *const types[] = { "INT", "NVARCHAR(50)", "DATETIME", "FLOAT", "BIT", "NTEXT",
        "DECIMAL(18,2)", "UNIQUEIDENTIFIER" };
    QString s = u" CREATE TABLE [dbo].[FATURA] ( \t[FATID] [int] IDENTITY(1,1) NOT NULL"_s;
    for (int i = 1; i < columns; ++i)
        s += u",\t[ALAN%1] %2 NULL"_s.arg(i).arg(QLatin1StringView(types[i % 8]));
    s += u", [KAYIT] datetime NOT NULL default (getdate())) ON [PRIMARY] "_s;
    return s;
}

void translate(benchmark::State &state, Engine engine, const QString &sql)
{
    const vp::sql::SqlDialect dialect(engine);
    for (auto _ : state) {
        vp::sql::Translation t = dialect.translate(sql);
        benchmark::DoNotOptimize(t);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SelectSQLite(benchmark::State &state) { translate(state, Engine::SQLite, composedSelect); }
void BM_SelectPostgreSQL(benchmark::State &state)
{
    translate(state, Engine::PostgreSQL, composedSelect);
}
// 40 columns as the upkeep writes them; 400 shows that the time grows with the text, no faster.
void BM_CreateTableSQLite(benchmark::State &state)
{
    translate(state, Engine::SQLite, createTable(int(state.range(0))));
}
void BM_CreateTablePostgreSQL(benchmark::State &state)
{
    translate(state, Engine::PostgreSQL, createTable(int(state.range(0))));
}
// The connection asks this of every statement before translating it.
void BM_IsControlFlowBatch(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(vp::sql::isControlFlowBatch(composedSelect));
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_SelectSQLite);
BENCHMARK(BM_SelectPostgreSQL);
BENCHMARK(BM_CreateTableSQLite)->Arg(40)->Arg(400);
BENCHMARK(BM_CreateTablePostgreSQL)->Arg(40)->Arg(400);
BENCHMARK(BM_IsControlFlowBatch);
BENCHMARK_MAIN();
