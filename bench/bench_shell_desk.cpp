// A cashier's desk at a park with years of data (3 M folio lines, 1 M entry cards, 1 M spending
// cards, 3 M contacts), each beside the bare SQL of the same work through the driver, on SQLite
// and PostgreSQL: the card check and balance a desk runs for a card, a credit posting at the
// start of the day and after 2,000 postings, 1, 4 and 16 desks posting at once, the address book
// opened, and the program's start to its first window. tools/bench.sh runs them on a PostgreSQL
// server of its own with fsync on. The SQLite files are made once and kept in the build folder.
#include "bench/benchsupport.h"
#include "core/formrights.h"
#include "core/setupdatabase.h"
#include "forms/gui/listgrid.h"
#include "forms/gui/tfrehber.h"
#include "park/parktables.h"
#include "park/tfdm.h"
#include "shell/program.h"
#include "shell/tfdysec.h"
#include "shell/tflogin.h"
#include "tests/core/coresupport.h"
#include "tests/park/desksupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;
using vp::bench::PeakMemory;

namespace {

constexpr int FolioLines = 3000000;
constexpr int Persons = 1000000;
constexpr int EntryCards = 1000000;
constexpr int Contacts = 3000000;
constexpr int Folios = 2000;
// Marks the files made with this content; a new content makes them anew.
const QString DataVersion = u"park-3m-v2"_s;

QString cacheFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"../bench-data/"_s + DataVersion);
}

struct ParkData
{
    std::unique_ptr<vp::test::CoreFixture> core;
    std::unique_ptr<TFDM> dm;
    /// A second connection to the same database for the bare SQL.
    std::unique_ptr<vp::sql::SqlConnection> bare;
    bool pg = false;

    TFSDM &sdm() { return *core->sdm; }

    /// The rows 1..count of `select` (x is the row number) inserted into `table (columns)`.
    void rows(const QString &table, const QString &columns, const QString &select, int count)
    {
        vp::sql::SqlConnection &c = sdm().DB;
        if (pg)
            c.native(u"INSERT INTO %1 (%2) SELECT %3 FROM generate_series(1, %4) AS x"_s.arg(
                table.toLower(), columns.toLower(), select, QString::number(count)));
        else
            c.native(u"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < "
                     u"%4) INSERT INTO %1 (%2) SELECT %3 FROM n"_s.arg(
                         table, columns, select, QString::number(count)));
    }

    void tables()
    {
        TCorvanaDB &db = sdm().DB;
        for (const vp::TableDef &t :
            { vp::tables::sayaclar(), vp::tables::users(), vp::tables::depo(),
                vp::tables::formlar(), vp::tables::userd(), vp::tables::rehber() })
            vp::ensureTable(db, t);
        vp::ensureTable(sdm().DBSetup, vp::tables::setup::efaturaFirma());
        vp::park::ensureParkTables(db);
    }

    void fill()
    {
        const QString day = pg ? u"TIMESTAMP '2024-01-01' + (x % 365) * INTERVAL '1 day'"_s
                               : u"datetime('2024-01-01', '+' || (x % 365) || ' days')"_s;
        const QString text = pg ? u"CAST(%1 AS VARCHAR(25))"_s : u"CAST(%1 AS TEXT)"_s;
        TCorvanaDB &db = sdm().DB;
        db.execute(u"INSERT INTO KARTLAR (KARTLARID, TUR1, TUR2, BASLANGIC, BITIS) "
                   u"VALUES (1, 'GIRIS', 'NORMAL', '10000000', '19999999')"_s);
        db.execute(u"INSERT INTO KARTLAR (KARTLARID, TUR1, TUR2, BASLANGIC, BITIS) "
                   u"VALUES (2, 'HARCAMA', 'NORMAL', '20000000', '29999999')"_s);
        db.execute(u"INSERT INTO DEPART (KODU, ADI, STDGELIRGRUBU) VALUES ('92', 'Kredi', 'KR')"_s);
        // Folios: one a day for years, the last one open.
        rows(u"RES"_s, u"KNO, DURUM, ODANO"_s,
            u"x, CASE WHEN x = %1 THEN 'I' ELSE 'O' END, 'TKARTGUN'"_s.arg(Folios), Folios);
        rows(u"REZKISI"_s, u"REZKISIID, KNO, MKARTNO, AD, SOYAD"_s,
            u"x, 1 + (x % %1), "_s.arg(Folios) + text.arg(u"20000000 + x"_s) + u", 'Ad', 'Soyad'"_s,
            Persons);
        rows(u"REZKISIVIRODORA"_s, u"REZKISIID, BLOKE"_s, u"x, 0"_s, Persons);
        rows(u"FOLYOISL"_s, u"RECID, FOLYONO, ENO, TARIH, BORC, DOVIZKODU, DEPT"_s,
            u"1 + (x % %1), 1 + (x % %2), "_s.arg(Persons).arg(Folios) + text.arg(u"x"_s) + u", "_s
                + day + u", (x % 700) - 350.25, 'TL', '92'"_s,
            FolioLines);
        rows(u"GIRISKART"_s, u"ILKTARIH, SONTARIH, KARTNO"_s,
            day + u", "_s + day + u", "_s + text.arg(u"10000000 + (x % 900000)"_s), EntryCards);
        rows(u"KAYIPKART"_s, u"KARTNO"_s, text.arg(u"10000000 + x * 7"_s), 100000);
        // Names in no order of their numbers, so that the list's order is the index's work.
        rows(u"REHBER"_s, u"ADISOYADI, CEPTEL, GRUBU, EMAIL"_s,
            u"'Kişi ' || "_s + text.arg(u"(CAST(x AS BIGINT) * 7919) % %1"_s.arg(Contacts))
                + u", '5551234567', 'MUSTERI', 'kisi@example.com'"_s,
            Contacts);
        db.execute(u"INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('FOLYOISL', %1)"_s.arg(
            FolioLines + 1));
        db.execute(
            u"INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('RES', %1)"_s.arg(Folios + 1));
        // Persons were given their keys here: the server's own numbering goes on above them.
        if (pg)
            db.native(u"SELECT setval(pg_get_serial_sequence('rezkisi', 'rezkisiid'), %1)"_s.arg(
                Persons));
    }

    /// Today's working day: the program date, no setting left to be written by a desk.
    void prepareDay()
    {
        TCorvanaDB &db = sdm().DB;
        db.execute(u"DELETE FROM PTARIH"_s);
        db.execute(u"INSERT INTO PTARIH (TARIH) VALUES ("_s
            + db.dialect().dateLiteral(QDate::currentDate()) + u")"_s);
        sdm().ProgramDate();
        sdm().WriteConfigValue(u"TransLog"_s, u"Transaction Log Aktif"_s, u"0"_s);
        if (pg) {
            for (const char *t : { "res", "rezkisi", "rezkisivirodora", "folyoisl", "giriskart",
                     "kayipkart", "kartlar", "rehber", "sayaclar" })
                db.native(u"ANALYZE "_s + QString::fromLatin1(t));
            // The loaded rows go to disk now rather than in a checkpoint during a measurement
            // (a server where the user may not is left to its own checkpoints).
            try {
                db.native(u"CHECKPOINT"_s);
            } catch (const vp::sql::SqlError &) {
            }
        }
    }
};

std::unique_ptr<ParkData> fixtures[2];

bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList({ u"*.sqlite"_s }, QDir::Files)) {
        QFile::remove(QDir(to).filePath(name));
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            return false;
    }
    return true;
}

ParkData *parkFor(int which)
{
    std::unique_ptr<ParkData> &p = fixtures[which];
    if (p)
        return p.get();
    // Only one shared module lives at a time: the other engine's goes first.
    fixtures[1 - which].reset();
    QString whyNot;
    auto db = vp::test::TestDatabase::create(which == 0 ? u"sqlite"_s : u"postgres"_s, &whyNot);
    if (!db)
        return nullptr;
    p = std::make_unique<ParkData>();
    p->pg = which == 1;
    const QString cache = cacheFolder();
    const bool cached = !p->pg && QFile::exists(QDir(cache).filePath(u"complete"_s));
    if (cached)
        copyFolder(cache, db->settings().path);
    p->core = std::make_unique<vp::test::CoreFixture>();
    p->core->db = std::move(db);
    p->core->start();
    // Making millions of rows and their indexes takes longer than a desk's command may, the more
    // so on a busy machine: the set-up runs without the command timeout.
    const int timeout = p->sdm().DB.commandTimeout();
    p->sdm().DB.setCommandTimeout(0);
    p->tables();
    if (!cached) {
        p->fill();
        if (!p->pg) {
            // Closed, so that the files hold every page (nothing left in their logs).
            const QString folder = p->core->db->settings().path;
            std::unique_ptr<vp::test::TestDatabase> files = std::move(p->core->db);
            p->core.reset();
            QDir(cache).removeRecursively();
            copyFolder(folder, cache);
            QFile mark(QDir(cache).filePath(u"complete"_s));
            mark.open(QIODevice::WriteOnly);
            mark.close();
            fixtures[which].reset();
            return parkFor(which);
        }
    }
    p->prepareDay();
    p->sdm().DB.setCommandTimeout(timeout);
    p->bare = p->core->db->connect();
    p->dm = std::make_unique<TFDM>(p->sdm());
    vp::loginState().userCode = u"KASA1"_s;
    vp::loginState().userId = 12;
    vp::loginState().rightLevel = 7;
    return p.get();
}

ParkData *parkOrSkip(benchmark::State &state)
{
    ParkData *p = nullptr;
    try {
        p = parkFor(int(state.range(0)));
    } catch (const vp::sql::SqlError &e) {
        fixtures[state.range(0)].reset();
        state.SkipWithError(qPrintable(e.message()));
        return nullptr;
    }
    if (!p)
        state.SkipWithError("VP_TEST_PG is not set");
    return p;
}

QString entryCard(int n) { return QString::number(10950000 + n % 40000); }
// Persons of the open folio carry the cards 20000000 + 1999 + 2000k.
QString spendingCard(int n) { return QString::number(20000000 + 1999 + 2000 * (n % 499)); }

// ---------------------------------------------------------------------------------------------
// Card check and balance

void BM_CardCheckAndBalance(benchmark::State &state)
{
    ParkData *p = parkOrSkip(state);
    if (!p)
        return;
    PeakMemory peak(state);
    const auto before = vp::bench::callsOf(p->sdm().DB);
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p->dm->KartKontrolEkle(entryCard(n), nullptr));
        benchmark::DoNotOptimize(BakiyeBul(*p->dm, spendingCard(n)));
        ++n;
    }
    const auto after = vp::bench::callsOf(p->sdm().DB);
    state.counters["calls"] = (after.first - before.first) / double(n);
}

void BM_BareCardCheckAndBalance(benchmark::State &state)
{
    ParkData *p = parkOrSkip(state);
    if (!p)
        return;
    PeakMemory peak(state);
    QSqlDatabase db = p->bare->database();
    auto prepared = [&db](const QString &sql) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(sql);
        return q;
    };
    QSqlQuery range = prepared(
        u"SELECT KARTLARID FROM KARTLAR WHERE BASLANGIC<=? AND BITIS>=? AND TUR1 IN (?) LIMIT 1"_s);
    QSqlQuery lost = prepared(u"SELECT KARTNO FROM KAYIPKART WHERE KARTNO=? LIMIT 1"_s);
    QSqlQuery blocked = prepared(
        u"SELECT COUNT(*) FROM REZKISIVIRODORA V INNER JOIN REZKISI K ON K.REZKISIID=V.REZKISIID "
        u"INNER JOIN RES R ON R.KNO=K.KNO WHERE K.MKARTNO=? AND V.BLOKE=1 AND R.DURUM=?"_s);
    QSqlQuery inUse = prepared(u"SELECT COUNT(*) FROM GIRISKART WHERE KARTNO=? AND ILKTARIH=?"_s);
    QSqlQuery inUse2 = prepared(u"SELECT COUNT(*) FROM GIRISKART WHERE GKARTNO=? AND ILKTARIH=?"_s);
    QSqlQuery balance = prepared(
        u"SELECT K.REZKISIID, 1 AS PSUBEID, R.KNO, K.AD, K.SOYAD, K.MKARTNO, '' AS GKARTNO, "
        u"K.CITARIHI, K.COUTTARIHI, COALESCE((SELECT SUM(F.BORC) FROM FOLYOISL F WHERE "
        u"F.RECID=K.REZKISIID),0) AS BAKIYE FROM REZKISI K INNER JOIN RES R ON R.KNO=K.KNO "
        u"WHERE K.MKARTNO=? AND R.DURUM=? LIMIT 1"_s);
    const QVariant today = p->pg
        ? QVariant(QDate::currentDate())
        : QVariant(QDate::currentDate().toString(u"yyyy-MM-dd 00:00:00"_s));
    auto first = [](QSqlQuery &q, const QVariantList &values) {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        q.exec();
        const QVariant v = q.next() ? q.value(0) : QVariant();
        q.finish();
        return v;
    };
    int n = 0;
    for (auto _ : state) {
        const QString card = entryCard(n);
        benchmark::DoNotOptimize(first(range, { card, card, u"GIRIS"_s }));
        benchmark::DoNotOptimize(first(lost, { card }));
        benchmark::DoNotOptimize(first(blocked, { card, u"I"_s }));
        benchmark::DoNotOptimize(first(inUse, { card, today }));
        benchmark::DoNotOptimize(first(inUse2, { card, today }));
        balance.bindValue(0, spendingCard(n));
        balance.bindValue(1, u"I"_s);
        balance.exec();
        while (balance.next()) {
            for (int i = 0; i < 10; ++i)
                benchmark::DoNotOptimize(balance.value(i));
        }
        ++n;
    }
}

// ---------------------------------------------------------------------------------------------
// One credit posting at the start of the day and after 2,000 postings

constexpr int DayPostings = 2000;
constexpr int MeasuredPostings = 300;

void BM_CreditPosting(benchmark::State &state)
{
    ParkData *p = parkOrSkip(state);
    if (!p)
        return;
    PeakMemory peak(state);
    // A desk that starts its day: a new park module, its datasets empty.
    p->dm = std::make_unique<TFDM>(p->sdm());
    int n = 0;
    if (state.range(1) == 1) {
        for (; n < DayPostings; ++n)
            vp::test::desk::postCredit(*p->dm, 1 + n % Persons, 10);
    }
    const auto before = vp::bench::callsOf(p->sdm().DB);
    int measured = 0;
    for (auto _ : state) {
        vp::test::desk::postCredit(*p->dm, 1 + n++ % Persons, 10);
        ++measured;
    }
    const auto after = vp::bench::callsOf(p->sdm().DB);
    state.counters["calls"] = (after.first - before.first) / double(measured);
    state.counters["commits"] = (after.second - before.second) / double(measured);
}

void BM_BareCreditPosting(benchmark::State &state)
{
    ParkData *p = parkOrSkip(state);
    if (!p)
        return;
    PeakMemory peak(state);
    QSqlDatabase db = p->bare->database();
    QSqlQuery group(db);
    group.prepare(u"SELECT STDGELIRGRUBU FROM DEPART WHERE KODU=?"_s);
    QSqlQuery counter(db);
    counter.prepare(
        u"UPDATE SAYACLAR SET SIRANO = SIRANO + 1 WHERE TABLENAME = 'FOLYOISL' RETURNING SIRANO - 1"_s);
    QSqlQuery line(db);
    // The row the park module writes: every column it fills, the zeros of its amounts too.
    line.prepare(
        u"INSERT INTO FOLYOISL (FOLYONO, ILKKNO, TARIH, SAAT, ENO, RECID, CARIID, DEPT, "
        u"NOTE, BORC, DOVIZKODU, DOVIZTUTAR, GELIRGRUBU, IT, YETKILI, ADISYON, YIYECEK, "
        u"ICECEK, INDTUTAR, IKSSURE, IPTAL, YAZDIR, ADET, STOKADET) VALUES (1, 1, ?, ?, ?, "
        u"?, 0, '92', 'Kredi Yükleme', -10, 'TL', -10, ?, 1, 'KASA1', 0, 0, 0, 0, 0, 0, 0, "
        u"0, 0)"_s);
    QSqlQuery begin(db);
    begin.prepare(u"BEGIN IMMEDIATE"_s);
    QSqlQuery commit(db);
    commit.prepare(u"COMMIT"_s);
    const QString day = QDate::currentDate().toString(u"yyyy-MM-dd 00:00:00"_s);
    int n = 0;
    auto post = [&] {
        group.bindValue(0, u"92"_s);
        group.exec();
        const QString income = group.next() ? group.value(0).toString() : QString();
        group.finish();
        if (p->pg)
            db.transaction();
        else
            begin.exec();
        counter.exec();
        const QString eno = counter.next() ? counter.value(0).toString() : QString();
        counter.finish();
        line.bindValue(0, day);
        line.bindValue(1, u"1899-12-30 10:00:00"_s);
        line.bindValue(2, eno);
        line.bindValue(3, 1 + n++ % Persons);
        line.bindValue(4, income);
        if (!line.exec())
            throw vp::sql::SqlError(line.lastError().text());
        if (p->pg)
            db.commit();
        else
            commit.exec();
    };
    if (state.range(1) == 1) {
        for (int i = 0; i < DayPostings; ++i)
            post();
    }
    for (auto _ : state)
        post();
}

// ---------------------------------------------------------------------------------------------
// Desks posting at once, each a process

void deskBenchmark(benchmark::State &state, const QString &role)
{
    ParkData *p = parkOrSkip(state);
    if (!p)
        return;
    PeakMemory peak(state);
    const int desks = int(state.range(1));
    const int postings = desks == 1 ? 300 : desks == 4 ? 120 : 40;
    TCorvanaDB &db = p->sdm().DB;
    const int lastBefore = db.scalar(u"SELECT MAX(COUNTER) FROM FOLYOISL"_s).toInt();
    vp::test::DeskRun run;
    for (auto _ : state)
        run = vp::test::runDesks(*p->core, role, desks, postings);
    const QString added = u" FROM FOLYOISL WHERE COUNTER > "_s + QString::number(lastBefore);
    const int lines = db.scalar(u"SELECT COUNT(*)"_s + added).toInt();
    const int numbers = db.scalar(u"SELECT COUNT(DISTINCT ENO)"_s + added).toInt();
    int locked = 0;
    for (const QString &e : std::as_const(run.errors))
        locked += e.contains(u"locked"_s) ? 1 : 0;
    state.counters["postings_per_s"] = run.perSecond();
    state.counters["p50_ms"] = run.percentile(50);
    state.counters["p99_ms"] = run.percentile(99);
    state.counters["duplicates"] = lines - numbers;
    state.counters["errors"] = double(run.errors.size());
    state.counters["locked"] = locked;
    state.counters["desk_peak_MB"] = double(run.peakKb) / 1024.0;
    if (!run.errors.isEmpty())
        state.SkipWithError(qPrintable(run.errors.first()));
    else if (run.postings != desks * postings || lines != run.postings)
        state.SkipWithError("postings lost");
}

void BM_Desks(benchmark::State &state) { deskBenchmark(state, u"credit"_s); }
void BM_BareDesks(benchmark::State &state) { deskBenchmark(state, u"bare"_s); }

// ---------------------------------------------------------------------------------------------
// The address book opened over 3 M contacts

void BM_AddressBookOpen(benchmark::State &state)
{
    ParkData *p = parkOrSkip(state);
    if (!p)
        return;
    PeakMemory peak(state);
    ClearRightsCache();
    p->sdm().startup.windowedForms = false;
    int rows = 0;
    for (auto _ : state) {
        auto form = std::make_unique<TFRehber>(p->sdm(), nullptr);
        form->resize(1000, 700);
        form->show();
        QCoreApplication::processEvents();
        rows = form->DBG->view()->model()->rowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
    if (rows != 1000)
        state.SkipWithError("the list did not show 1000 contacts");
}

void BM_BareAddressBookTop1000(benchmark::State &state)
{
    ParkData *p = parkOrSkip(state);
    if (!p)
        return;
    PeakMemory peak(state);
    QSqlQuery q(p->bare->database());
    q.setForwardOnly(true);
    q.prepare(u"SELECT * FROM REHBER ORDER BY ADISOYADI LIMIT 1000"_s);
    for (auto _ : state) {
        q.exec();
        int n = 0;
        while (q.next()) {
            for (int i = 0; i < 36; ++i)
                benchmark::DoNotOptimize(q.value(i));
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
}

// ---------------------------------------------------------------------------------------------
// Start to the first window, each start a process

/// The program (or, as "bare", a window after the same connection and program-date read) started
/// with this process's data folder; its time to the first window shown.
void starts(benchmark::State &state, const QString &role)
{
    ParkData *p = parkOrSkip(state);
    if (!p)
        return;
    PeakMemory peak(state);
    const vp::sql::DriverSettings s = p->core->db->settings();
    if (p->pg && role == u"program"_s) {
        // The program reaches the set-up database by its own name: the bench server gets one.
        p->bare->native(u"CREATE SCHEMA IF NOT EXISTS nemrasetup"_s);
        vp::sql::DriverSettings setup = s;
        setup.names = {};
        setup.database = u"NEMRASETUP"_s;
        vp::sql::SqlConnection c(u"bench-setup"_s);
        c.setSettings(setup);
        c.open();
        for (const vp::TableDef &t : vp::tables::setup::all())
            vp::ensureTable(c, t);
        for (const vp::TableDef &t :
            { vp::tables::transactionLog(), vp::tables::transactionSqls() })
            vp::ensureTable(c, t);
    }
    // The day is prepared already, as at any start but the day's first.
    vp::park::ensureParkViews(p->sdm());
    dmState().SonHazirlikTarihi = QDate();
    p->dm->GunlukHazirlik();
    const QString file = p->pg ? QString() : QDir(s.path).filePath(s.database + u".sqlite"_s);
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"VP_BENCH_START"_s, role);
        env.insert(u"VP_BENCH_DATA"_s, p->core->dataDir.path());
        env.insert(u"VP_BENCH_FILE"_s, file);
        env.insert(u"VP_BENCH_HOST"_s, s.host);
        env.insert(u"VP_BENCH_PORT"_s, QString::number(s.port));
        env.insert(u"VP_BENCH_DATABASE"_s, s.serverDatabase);
        env.insert(u"VP_BENCH_USER"_s, s.user);
        env.insert(u"VP_BENCH_SCHEMA"_s, s.database.toLower());
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        child.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        child.start(QCoreApplication::applicationFilePath(), {});
        QByteArray out;
        while (!out.contains("SHOWN") && !out.contains("WINDOWS") && t.elapsed() < 60000
            && child.state() != QProcess::NotRunning) {
            child.waitForReadyRead(20);
            out += child.readAllStandardOutput();
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        const bool ended = child.state() == QProcess::NotRunning;
        child.kill();
        child.waitForFinished();
        if (!out.contains("SHOWN")) {
            state.SkipWithError(qPrintable(u"no window (%1): "_s.arg(ended ? child.exitCode() : -1)
                + QString::fromUtf8(out)
                + QString::fromUtf8(child.readAllStandardError()).right(1500)));
            return;
        }
    }
}

void BM_StartToFirstWindow(benchmark::State &state) { starts(state, u"program"_s); }
void BM_BareStartToFirstWindow(benchmark::State &state) { starts(state, u"bare"_s); }

int runStart(int argc, char **argv)
{
    const QString role = qEnvironmentVariable("VP_BENCH_START");
    vp::setDataFolder(qEnvironmentVariable("VP_BENCH_DATA"));
    auto shown = [] {
        std::fputs("SHOWN\n", stdout);
        std::fflush(stdout);
        std::_Exit(0);
    };
    if (role == u"program"_s) {
        // A start that stops at some other window names what it shows.
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::seconds(15));
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    QStringList shown;
                    for (QWidget *w : QApplication::topLevelWidgets()) {
                        if (w->isVisible()) {
                            QStringList texts;
                            for (QLabel *l : w->findChildren<QLabel *>())
                                texts << l->text();
                            shown << QString::fromLatin1(w->metaObject()->className()) + u" ("_s
                                    + texts.join(u" | "_s) + u')';
                        }
                    }
                    std::fputs(qPrintable(u"WINDOWS "_s + shown.join(u", "_s) + u'\n'), stdout);
                    std::fflush(stdout);
                    std::_Exit(2);
                },
                Qt::QueuedConnection);
        }).detach();
        vp::gui::ProgramHooks hooks;
        hooks.loginShown = [&shown](vp::gui::TFLogin2 &) { shown(); };
        hooks.databaseChoiceShown = [&shown](vp::gui::TFDYSec &) { shown(); };
        return vp::gui::runProgram(argc, argv, hooks);
    }
    QApplication app(argc, argv);
    // The driver's connection to the same database, the program date read, a window shown.
    const QString file = qEnvironmentVariable("VP_BENCH_FILE");
    QSqlDatabase db = QSqlDatabase::addDatabase(file.isEmpty() ? u"QPSQL"_s : u"QSQLITE"_s);
    if (file.isEmpty()) {
        db.setHostName(qEnvironmentVariable("VP_BENCH_HOST"));
        db.setPort(qEnvironmentVariableIntValue("VP_BENCH_PORT"));
        db.setDatabaseName(qEnvironmentVariable("VP_BENCH_DATABASE"));
        db.setUserName(qEnvironmentVariable("VP_BENCH_USER"));
        db.setConnectOptions(
            u"options='-c search_path=%1'"_s.arg(qEnvironmentVariable("VP_BENCH_SCHEMA")));
    } else {
        db.setDatabaseName(file);
    }
    if (!db.open())
        return 1;
    QSqlQuery q(db);
    if (!q.exec(u"SELECT TARIH FROM PTARIH"_s) || !q.next())
        return 1;
    QWidget window;
    window.resize(800, 600);
    window.show();
    QTimer::singleShot(0, &window, shown);
    return app.exec();
}

/// Every benchmark of one engine (0: SQLite, 1: PostgreSQL), so that the engine's data is made
/// once for all of them: PostgreSQL's is made anew whenever the other engine's ran between.
void registerFor(int engine)
{
    using benchmark::RegisterBenchmark;
    RegisterBenchmark("BM_CardCheckAndBalance", BM_CardCheckAndBalance)
        ->Arg(engine)
        ->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("BM_BareCardCheckAndBalance", BM_BareCardCheckAndBalance)
        ->Arg(engine)
        ->Unit(benchmark::kMicrosecond);
    // Second argument 0: the day's first postings; 1: after 2,000 postings.
    RegisterBenchmark("BM_CreditPosting", BM_CreditPosting)
        ->Args({ engine, 0 })
        ->Args({ engine, 1 })
        ->Iterations(MeasuredPostings)
        ->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("BM_BareCreditPosting", BM_BareCreditPosting)
        ->Args({ engine, 0 })
        ->Args({ engine, 1 })
        ->Iterations(MeasuredPostings)
        ->Unit(benchmark::kMicrosecond);
    // Second argument: desks.
    RegisterBenchmark("BM_Desks", BM_Desks)
        ->ArgsProduct({ { engine }, { 1, 4, 16 } })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    RegisterBenchmark("BM_BareDesks", BM_BareDesks)
        ->ArgsProduct({ { engine }, { 1, 4, 16 } })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    RegisterBenchmark("BM_AddressBookOpen", BM_AddressBookOpen)
        ->Arg(engine)
        ->Unit(benchmark::kMillisecond);
    RegisterBenchmark("BM_BareAddressBookTop1000", BM_BareAddressBookTop1000)
        ->Arg(engine)
        ->Unit(benchmark::kMillisecond);
    RegisterBenchmark("BM_StartToFirstWindow", BM_StartToFirstWindow)
        ->Arg(engine)
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    RegisterBenchmark("BM_BareStartToFirstWindow", BM_BareStartToFirstWindow)
        ->Arg(engine)
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    const int desk = vp::test::runAsDesk(argc, argv);
    if (desk >= 0)
        return desk;
    if (qEnvironmentVariableIsSet("VP_BENCH_START"))
        return runStart(argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vp::setThisProgramIdentity();
    registerFor(0);
    registerFor(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The modules and databases go while Qt SQL still runs.
    for (auto &p : fixtures)
        p.reset();
    return 0;
}
