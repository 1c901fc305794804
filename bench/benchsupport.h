// The table of a million rows that the list benchmarks read, on SQLite and on PostgreSQL, and
// what every benchmark reports beside its time: the peak memory of its run.
#pragma once

#include "core/consoleinteraction.h"
#include "core/programfolders.h"
#include "core/tabledefs.h"
#include "core/tcorvanadb.h"
#include "core/tfsdm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>
#include <utility>

namespace vp::bench {

using namespace Qt::StringLiterals;

inline constexpr int TableRows = 1000000;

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
inline std::unique_ptr<Engine> sqliteFixture;
inline std::unique_ptr<Engine> postgresFixture;

inline Engine *sqliteEngine(const char *tag)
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
        e->c = std::make_unique<TCorvanaDB>(u"bench-%1-sqlite"_s.arg(QString::fromLatin1(tag)));
        e->c->setSettings(s);
        e->c->open();
        e->fill();
    }
    return e.get();
}

// PostgreSQL from VP_TEST_PG ("host=... port=... dbname=... user=..."); null without it.
inline Engine *postgresEngine(const char *tag)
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
    e->server = std::make_unique<vp::sql::SqlConnection>(
        u"bench-%1-pg-server"_s.arg(QString::fromLatin1(tag)));
    e->server->setSettings(s);
    e->server->open();
    e->schema
        = u"bench_%1_%2"_s.arg(QString::fromLatin1(tag)).arg(QCoreApplication::applicationPid());
    e->server->createDatabase(e->schema);
    s.database = e->schema;
    e->c = std::make_unique<TCorvanaDB>(u"bench-%1-pg"_s.arg(QString::fromLatin1(tag)));
    e->c->setSettings(s);
    e->c->open();
    e->fill();
    return e.get();
}

/// 0: SQLite, 1: PostgreSQL; `tag` keeps the connection and schema names of one program apart.
inline Engine *engineFor(int which, const char *tag)
{
    return which == 0 ? sqliteEngine(tag) : postgresEngine(tag);
}

/// The peak memory (resident set) of one benchmark's run: the process's high-water mark is set
/// back to what it holds now when the run starts, and read when it ends.
class PeakMemory
{
public:
    explicit PeakMemory(benchmark::State &state)
        : m_state(state)
    {
        QFile f(u"/proc/self/clear_refs"_s);
        if (f.open(QIODevice::WriteOnly))
            f.write("5");
    }
    ~PeakMemory() { m_state.counters["peak_MB"] = double(kilobytes(u"VmHWM:"_s)) / 1024.0; }
    PeakMemory(const PeakMemory &) = delete;
    PeakMemory &operator=(const PeakMemory &) = delete;

    static qint64 kilobytes(const QString &key)
    {
        QFile f(u"/proc/self/status"_s);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.startsWith(key.toLatin1()))
                return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
        }
        return 0;
    }

private:
    benchmark::State &m_state;
};

/// What a connection has asked of its engine so far (calls, commits), where it counts them.
template <typename Connection> std::pair<double, double> callsOf(const Connection &c)
{
    if constexpr (requires { c.calls(); })
        return { double(c.calls().calls), double(c.calls().commits) };
    else
        return { 0, 0 };
}

inline void skipWithout(benchmark::State &state, Engine *e)
{
    if (!e)
        state.SkipWithError("VP_TEST_PG is not set");
}

/// A program data module on a scratch data folder, for work that needs one but no database of
/// its own; made on first use.
struct ScratchModule
{
    QTemporaryDir dir;
    vp::ConsoleInteraction ui;
    std::unique_ptr<TFSDM> sdm;
    ScratchModule()
    {
        vp::setDataFolder(dir.path());
        sdm = std::make_unique<TFSDM>(ui);
    }
};
inline std::unique_ptr<ScratchModule> scratchModuleHolder;
inline TFSDM &scratchModule()
{
    if (!scratchModuleHolder)
        scratchModuleHolder = std::make_unique<ScratchModule>();
    return *scratchModuleHolder->sdm;
}

/// Runs the registered benchmarks on a Qt application and releases the module and the tables
/// while Qt SQL runs.
inline int runBenchmarks(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    scratchModuleHolder.reset();
    sqliteFixture.reset();
    postgresFixture.reset();
    return 0;
}

} // namespace vp::bench
