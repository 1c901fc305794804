// A card read at the gate: one keyed SELECT through the connection (events, translation, driver)
// on a SQLite database with years of rows.
#include "platform/sql/sqlconnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<vp::sql::SqlConnection> c;

    Fixture()
    {
        // An empty file is a valid SQLite database without tables, so the connection opens FIRMA01
        // on blank ground.
        QFile f(QDir(dir.path()).filePath(u"FIRMA01.sqlite"_s));
        f.open(QIODevice::WriteOnly);
        f.close();
        vp::sql::DriverSettings s;
        s.engine = vp::sql::Engine::SQLite;
        s.path = dir.path();
        s.database = u"FIRMA01"_s;
        c = std::make_unique<vp::sql::SqlConnection>(u"bench"_s);
        c->setSettings(s);
        c->open();
        c->execute(
            u"CREATE TABLE KARTLAR (KARTID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, KARTNO NVARCHAR(8) NULL, BAKIYE FLOAT NULL)"_s);
        c->execute(u"CREATE UNIQUE INDEX IX_KARTNO ON KARTLAR (KARTNO)"_s);
        // One transaction holds the 200000 inserts; without it SQLite would commit each row on its
        // own, and the set-up would take far longer.
        c->beginTransaction();
        for (int i = 0; i < 200000; ++i)
            c->native(u"INSERT INTO KARTLAR (KARTNO, BAKIYE) VALUES (?, ?)"_s,
                { QString::number(10000000 + i), double(i % 500) });
        c->commit();
    }
};

void BM_CardRead(benchmark::State &state)
{
    // Static, because the library may call this function several times with growing iteration
    // counts: the table is built once, outside the timed loop.
    static Fixture fx;
    int i = 0;
    for (auto _ : state) {
        // The step of 7919 keeps successive reads off neighbouring rows: i=1 asks for 10007919,
        // and i=26 wraps round to 10005894.
        QSqlQuery q
            = fx.c->query(u"SELECT TOP 1 KARTID, BAKIYE FROM KARTLAR WITH(NOLOCK) WHERE KARTNO=N'"_s
                + QString::number(10000000 + (i++ * 7919) % 200000) + u"'"_s);
        // Fetching the row is part of the time measured.
        benchmark::DoNotOptimize(q.next());
    }
}
BENCHMARK(BM_CardRead);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
