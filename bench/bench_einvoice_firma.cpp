// The refresh of the registered e-invoice users from the revenue administration's list of
// 500,000 users (VP_BENCH_FIRMA_USERS for a smaller one), on SQLite and PostgreSQL: the list file
// streamed into an empty table and into the table already holding it, and the replace by a
// fetched list; each beside the bare SQL of the same inserts (or look-ups and updates) on a
// prepared statement in one transaction. Besides the time, the growth of the process's peak
// memory during the run: the list is read as a stream, so it does not grow with the file.
#include "core/setupdatabase.h"
#include "core/tabledefs.h"
#include "park/efaturafirma.h"
#include "tests/park/efaturafirmasupport.h"
#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>
#include <memory>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using vp::park::EFaturaFirmaRecord;

namespace {

const int Users = qEnvironmentVariableIsSet("VP_BENCH_FIRMA_USERS")
    ? qEnvironmentVariableIntValue("VP_BENCH_FIRMA_USERS")
    : 500000;

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

/// The list file, written once as a stream, and the rows it gives.
struct ListFile
{
    QTemporaryDir dir;
    QString path;
    qint64 bytes = 0;
    int rows = 0;

    ListFile()
    {
        path = QDir(dir.path()).filePath(u"kullanicilar.xml"_s);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QXmlStreamWriter w(&f);
        w.writeStartDocument();
        w.writeStartElement(u"UserList"_s);
        for (int i = 0; i < Users; ++i) {
            const vp::test::UserListEntry u = vp::test::generatedUser(i);
            vp::test::writeUserListEntry(w, u);
            rows += int(u.aliases.size());
        }
        w.writeEndElement();
        w.writeEndDocument();
        f.close();
        bytes = QFileInfo(path).size();
        vp::test::writeFile(QDir(dir.path()).filePath(u"Firmalar.xtr"_s), vp::test::firmalarXtr());
    }
};

std::unique_ptr<ListFile> g_list;
ListFile &listFile()
{
    if (!g_list)
        g_list = std::make_unique<ListFile>();
    return *g_list;
}

/// The records of the list as the load gives them (fields cut to the transformation's widths).
QList<EFaturaFirmaRecord> listRecords()
{
    QList<EFaturaFirmaRecord> out;
    for (int i = 0; i < Users; ++i) {
        const vp::test::UserListEntry u = vp::test::generatedUser(i);
        for (const QString &a : u.aliases)
            out << EFaturaFirmaRecord { u.identifier.left(11), a.left(48), u.title.left(182),
                u.type.left(4), QDate::fromString(u.firstCreationTime.left(10), Qt::ISODate) };
    }
    return out;
}

struct Engine
{
    std::unique_ptr<vp::test::TestDatabase> db;
    std::unique_ptr<vp::sql::SqlConnection> c;
};
std::unique_ptr<Engine> g_engines[2];

/// The engine's database with EFATURA_FIRMA and its tax-number index, emptied.
vp::sql::SqlConnection *engine(int which)
{
    std::unique_ptr<Engine> &e = g_engines[which];
    if (!e) {
        QString whyNot;
        auto db = vp::test::TestDatabase::create(which == 0 ? u"sqlite"_s : u"postgres"_s, &whyNot);
        if (!db)
            return nullptr;
        e = std::make_unique<Engine>();
        e->db = std::move(db);
        e->c = e->db->connect();
        vp::ensureTable(*e->c, vp::tables::setup::efaturaFirma());
    }
    e->c->execute(u"DELETE FROM EFATURA_FIRMA"_s);
    return e->c.get();
}

void finish(benchmark::State &state, double peakBefore, int rows)
{
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["peak_growth_MB"] = peakMegabytes() - peakBefore;
    state.counters["rows"] = rows;
    state.counters["list_MB"] = double(listFile().bytes) / (1024.0 * 1024.0);
}

QVariant day(const QDate &d) { return QDateTime(d, QTime(0, 0)); }

/// The records inserted on a prepared statement; in the caller's transaction.
void insertRecords(QSqlDatabase &db, const QList<EFaturaFirmaRecord> &records)
{
    QSqlQuery q(db);
    q.prepare(
        u"INSERT INTO EFATURA_FIRMA (VDNO,KODU,UNVANI,TIPI,KAYITTARIHI) VALUES (?,?,?,?,?)"_s);
    for (const EFaturaFirmaRecord &r : records) {
        q.addBindValue(r.vdNo);
        q.addBindValue(r.kodu);
        q.addBindValue(r.unvani);
        q.addBindValue(r.tipi);
        q.addBindValue(day(r.kayitTarihi));
        q.exec();
    }
}

void bareInserts(vp::sql::SqlConnection &c, const QList<EFaturaFirmaRecord> &records)
{
    QSqlDatabase db = c.database();
    db.transaction();
    insertRecords(db, records);
    db.commit();
}

int count(vp::sql::SqlConnection &c)
{
    return c.scalar(u"SELECT COUNT(*) FROM EFATURA_FIRMA"_s).toInt();
}

// The list file into the empty table: every record inserted.
void BM_FirmaListIntoEmpty(benchmark::State &state)
{
    ListFile &list = listFile();
    vp::sql::SqlConnection *c = engine(int(state.range(0)));
    if (!c) {
        state.SkipWithError("VP_TEST_PG is not set");
        return;
    }
    const double before = peakMegabytes();
    for (auto _ : state) {
        state.PauseTiming();
        c->execute(u"DELETE FROM EFATURA_FIRMA"_s);
        state.ResumeTiming();
        vp::park::loadFirmalarXmlFile(*c, list.path);
    }
    if (count(*c) != list.rows)
        state.SkipWithError("the table does not hold the list");
    finish(state, before, list.rows);
}

void BM_FirmaListIntoEmptyBareSql(benchmark::State &state)
{
    ListFile &list = listFile();
    vp::sql::SqlConnection *c = engine(int(state.range(0)));
    if (!c) {
        state.SkipWithError("VP_TEST_PG is not set");
        return;
    }
    const QList<EFaturaFirmaRecord> records = listRecords();
    const double before = peakMegabytes();
    for (auto _ : state) {
        state.PauseTiming();
        c->execute(u"DELETE FROM EFATURA_FIRMA"_s);
        state.ResumeTiming();
        bareInserts(*c, records);
    }
    if (count(*c) != list.rows)
        state.SkipWithError("the table does not hold the list");
    finish(state, before, list.rows);
}

// The list file into the table already holding it: each record finds the row of its tax number
// and updates it.
void BM_FirmaListIntoFilled(benchmark::State &state)
{
    ListFile &list = listFile();
    vp::sql::SqlConnection *c = engine(int(state.range(0)));
    if (!c) {
        state.SkipWithError("VP_TEST_PG is not set");
        return;
    }
    vp::park::loadFirmalarXmlFile(*c, list.path);
    const double before = peakMegabytes();
    for (auto _ : state)
        vp::park::loadFirmalarXmlFile(*c, list.path);
    finish(state, before, list.rows);
}

void BM_FirmaListIntoFilledBareSql(benchmark::State &state)
{
    ListFile &list = listFile();
    vp::sql::SqlConnection *c = engine(int(state.range(0)));
    if (!c) {
        state.SkipWithError("VP_TEST_PG is not set");
        return;
    }
    const QList<EFaturaFirmaRecord> records = listRecords();
    bareInserts(*c, records);
    const double before = peakMegabytes();
    for (auto _ : state) {
        QSqlDatabase db = c->database();
        db.transaction();
        QSqlQuery find(db);
        find.prepare(u"SELECT MIN(ID) FROM EFATURA_FIRMA WHERE VDNO=?"_s);
        QSqlQuery update(db);
        update.prepare(
            u"UPDATE EFATURA_FIRMA SET VDNO=?,KODU=?,UNVANI=?,TIPI=?,KAYITTARIHI=? WHERE ID=?"_s);
        for (const EFaturaFirmaRecord &r : records) {
            find.addBindValue(r.vdNo);
            find.exec();
            find.next();
            update.addBindValue(r.vdNo);
            update.addBindValue(r.kodu);
            update.addBindValue(r.unvani);
            update.addBindValue(r.tipi);
            update.addBindValue(day(r.kayitTarihi));
            update.addBindValue(find.value(0));
            update.exec();
        }
        db.commit();
    }
    finish(state, before, list.rows);
}

// The replace by a fetched list (the maker's web service): every row deleted and the list
// inserted, in one transaction.
void BM_FirmaReplace(benchmark::State &state)
{
    ListFile &list = listFile();
    vp::sql::SqlConnection *c = engine(int(state.range(0)));
    if (!c) {
        state.SkipWithError("VP_TEST_PG is not set");
        return;
    }
    const QList<EFaturaFirmaRecord> records = listRecords();
    vp::park::replaceFirmalar(*c, records);
    const double before = peakMegabytes();
    for (auto _ : state)
        vp::park::replaceFirmalar(*c, records);
    if (count(*c) != list.rows)
        state.SkipWithError("the table does not hold the list");
    finish(state, before, list.rows);
}

void BM_FirmaReplaceBareSql(benchmark::State &state)
{
    ListFile &list = listFile();
    vp::sql::SqlConnection *c = engine(int(state.range(0)));
    if (!c) {
        state.SkipWithError("VP_TEST_PG is not set");
        return;
    }
    const QList<EFaturaFirmaRecord> records = listRecords();
    bareInserts(*c, records);
    const double before = peakMegabytes();
    for (auto _ : state) {
        QSqlDatabase db = c->database();
        db.transaction();
        QSqlQuery(u"DELETE FROM EFATURA_FIRMA"_s, db);
        insertRecords(db, records);
        db.commit();
    }
    if (count(*c) != list.rows)
        state.SkipWithError("the table does not hold the list");
    finish(state, before, list.rows);
}

void engines(benchmark::internal::Benchmark *b)
{
    b->ArgName("engine")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_FirmaListIntoEmpty)->Apply(engines);
BENCHMARK(BM_FirmaListIntoEmptyBareSql)->Apply(engines);
BENCHMARK(BM_FirmaListIntoFilled)->Apply(engines);
BENCHMARK(BM_FirmaListIntoFilledBareSql)->Apply(engines);
BENCHMARK(BM_FirmaReplace)->Apply(engines);
BENCHMARK(BM_FirmaReplaceBareSql)->Apply(engines);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_engines[0].reset();
    g_engines[1].reset();
    g_list.reset();
    return 0;
}
