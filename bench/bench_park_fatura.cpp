// The park invoices on SQLite and PostgreSQL: the invoice list opened on 1 million invoices with
// 5 million lines (the list's TOP, the date and kind filters and the order the screen sends),
// and one run of 32 spending invoices over a day of 10,000 guests with unbilled spending, each
// through the program's own path and beside the bare SQL; the process's peak memory with each.
#include "core/loginstate.h"
#include "core/setupdatabase.h"
#include "core/tddset.h"
#include "park/parkfatura.h"
#include "park/parktables.h"
#include "park/tfdm.h"
#include "tests/core/coresupport.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <memory>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace vp::park;

namespace {

// The figure is the high-water mark of the whole process, so it does not fall between benchmarks:
// a later one reports at least the peak of those that ran before it. Dividing by 1024 takes
// ru_maxrss as kilobytes, as Linux gives it.
double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// VP_BENCH_INVOICES makes a smaller season for a quick run.
const int Invoices = qEnvironmentVariableIsSet("VP_BENCH_INVOICES")
    ? qEnvironmentVariableIntValue("VP_BENCH_INVOICES")
    : 1000000;
// Used both to scale the number of line rows and, by integer division, to find the invoice of each
// row, so the two stay in step.
constexpr int LinesPerInvoice = 5;
// Enough for both spending benchmarks on one fixture: each takes 100 runs of 32 guests, 6400
// together.
constexpr int Guests = 10000;
constexpr int RunSize = 32;
// Must stay the same day as the '2026-06-01' written into the fill statements, as the list filter
// counts from it.
const QDate FirstDay(2026, 6, 1);

// One engine's database with the objects that work on it. The members are declared in the order
// they depend on each other, so destruction takes the invoices first, then the data module, then
// the core.
struct InvoiceData
{
    std::unique_ptr<vp::test::CoreFixture> core;
    std::unique_ptr<TFDM> dm;
    std::unique_ptr<ParkFaturalari> inv;
    QDate day;
    // Both spending benchmarks advance this and nothing sets it back, so no guest is invoiced
    // twice on one fixture.
    int nextGuest = 1;
    bool postgres = false;

    // The text goes out as the engine's own SQL, so the caller has to write it in the right
    // dialect.
    void run(const QString &native) { core->sdm->DB.native(native); }

    // Runs once per fixture, after the core has started. The tables come first, then the data
    // module and the invoices built on it, then the rows.
    void fill()
    {
        TFSDM &sdm = *core->sdm;
        for (const vp::TableDef &t : { vp::tables::sayaclar(), vp::tables::users() })
            vp::ensureTable(sdm.DB, t);
        vp::ensureTable(sdm.DBSetup, vp::tables::setup::efaturaFirma());
        vp::park::ensureParkTables(sdm.DB);
        // This state lives outside the fixture, so values left by the other engine's fixture would
        // otherwise carry over.
        dmState().reset();
        dm = std::make_unique<TFDM>(sdm);
        inv = std::make_unique<ParkFaturalari>(*dm);
        inv->hazirla();
        day = sdm.ProgramDate();
        postgres = sdm.DB.settings().engine == vp::sql::Engine::PostgreSQL;
        // A season of invoices over 30 days in three kinds, five lines each.
        const QString kinds
            = u"CASE (i / 30) % 3 WHEN 0 THEN 'GUEST' WHEN 1 THEN 'AGENCY' ELSE 'HARCAMA' END"_s;
        if (postgres) {
            // The space after the percent sign of the modulo matters: arg() would take %30 for a
            // place marker. Only the last string gets arg(), so the marker for the row count is
            // the only one filled.
            run(u"INSERT INTO otel_fatura (fatid, fatno, fisdurumid, turadi, unvani, tarih, "_s
                u"toplam, kdv, gtoplam) SELECT i, i::text, 0, "_s
                + kinds
                + u", 'Misafir ' || i, TIMESTAMP '2026-06-01' + (i % 30) * INTERVAL '1 day', "_s
                  u"100, 18, 118 FROM generate_series(1, %1) AS i"_s.arg(Invoices));
            // Rows count from 0, so integer division gives each invoice five lines: 0 to 4 go to
            // invoice 1, 5 to 9 to invoice 2, and 4999999 to invoice 1000000.
            run(u"INSERT INTO otel_fatisl (fatid, aciklama, dept, kdv, tutar) SELECT i / %1 + 1, "_s
                u"'Satir', '71', 18, 20 FROM generate_series(0, %2) AS i"_s.arg(LinesPerInvoice)
                    .arg(Invoices * LinesPerInvoice - 1));
            // The planner gets fresh statistics after the bulk insert, so the list is measured
            // with a plan chosen for the full tables.
            run(u"ANALYZE"_s);
        } else {
            // A row generator kept as a template: each use fills in its own row count before the
            // INSERT is added.
            const QString n = u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "_s
                              u"WHERE i < %1) "_s;
            run(n.arg(Invoices)
                + u"INSERT INTO OTEL_FATURA (FATID, FATNO, FISDURUMID, TURADI, UNVANI, TARIH, "_s
                  u"TOPLAM, KDV, GTOPLAM) SELECT i, CAST(i AS TEXT), 0, "_s
                + kinds
                + u", 'Misafir ' || i, date('2026-06-01', '+' || (i % 30) || ' days') || "_s
                  u"' 00:00:00', 100, 18, 118 FROM n"_s);
            // Here the rows count from 1, hence the i - 1: row 5 still falls to invoice 1 and row
            // 6 starts invoice 2.
            run(n.arg(Invoices * LinesPerInvoice)
                + u"INSERT INTO OTEL_FATISL (FATID, ACIKLAMA, DEPT, KDV, TUTAR) SELECT "_s
                  u"(i - 1) / %1 + 1, 'Satir', '71', 18, 20 FROM n"_s.arg(LinesPerInvoice));
            run(u"ANALYZE"_s);
        }
        // The rows above took FATID 1 to Invoices without asking the counter, so it is set past
        // them, to 1000001 for the full season. Otherwise newly allocated keys would meet existing
        // invoices.
        sdm.DB.execute(u"INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('OTEL_FATURA', %1)"_s.arg(
            Invoices + 1));
        // A day of guests with two unbilled spending postings each.
        sdm.DB.execute(u"INSERT INTO GELIRGRUP (KODU, ADI, KDV) VALUES ('YI', 'Yiyecek', 8)"_s);
        sdm.DB.execute(u"INSERT INTO GELIRGRUP (KODU, ADI, KDV) VALUES ('IC', 'Icecek', 18)"_s);
        sdm.DB.execute(u"INSERT INTO DEPART (KODU, ADI, TUR) VALUES ('20', 'Restoran', 'B')"_s);
        const QString today = sdm.SqlDateLiteral(day);
        // One transaction holds the 10,000 persons and their 20,000 postings; without it every
        // insert would be committed on its own.
        vp::sql::ScopedTransaction t(sdm.DB);
        for (int g = 1; g <= Guests; ++g) {
            sdm.DB.native(u"INSERT INTO REZKISI (REZKISIID, MKARTNO, AD, SOYAD, CITARIHI) VALUES "_s
                          u"(?, ?, 'Misafir', ?, ?)"_s,
                { g, QString::number(30000000 + g), QString::number(g), day.startOfDay() });
            for (const char *group : { "YI", "IC" })
                sdm.DB.native(u"INSERT INTO FOLYOISL (RECID, DEPT, GELIRGRUBU, BORC, TARIH) "_s
                              u"VALUES (?, '20', ?, 21.6, ?)"_s,
                    { g, QString::fromLatin1(group), day.startOfDay() });
        }
        t.commit();
        Q_UNUSED(today);
    }

    /// The list as the invoice screen opens it: the newest 500 guest invoices of one day.
    QString listFilter() const
    {
        // Matches invoices with i % 30 = 7 and (i / 30) % 3 = 0, that is 7, 97, 187 and so on:
        // 11,112 of a million. The list checks need 500 of them, so a smaller season must have at
        // least 44,917 invoices.
        return u"TARIH="_s + core->sdm->SqlDateLiteral(FirstDay.addDays(7))
            + u" AND TURADI='GUEST'"_s;
    }
};

std::unique_ptr<InvoiceData> fixtures[2];

// Gives the fixture of engine 0 (SQLite) or 1 (PostgreSQL), building it on first use. It returns
// null when the database can't be created; the slot then stays empty and the next call tries
// again.
InvoiceData *dataFor(int which)
{
    std::unique_ptr<InvoiceData> &p = fixtures[which];
    if (p)
        return p.get();
    // The other engine's fixture goes before this one is built, so switching between Arg(0) and
    // Arg(1) costs a full refill, outside the timed loop.
    fixtures[1 - which].reset();
    QString whyNot;
    auto db = vp::test::TestDatabase::create(which == 0 ? u"sqlite"_s : u"postgres"_s, &whyNot);
    if (!db)
        return nullptr;
    vp::loginState().reset();
    vp::loginState().userCode = u"KASA1"_s;
    vp::loginState().userId = 12;
    vp::loginState().rightLevel = 7;
    p = std::make_unique<InvoiceData>();
    p->core = std::make_unique<vp::test::CoreFixture>();
    // The database has to be in place before start().
    p->core->db = std::move(db);
    p->core->start();
    p->fill();
    return p.get();
}

void finish(benchmark::State &state) { state.counters["peak_MB"] = peakMegabytes(); }

void BM_InvoiceListOpen(benchmark::State &state)
{
    InvoiceData *p = dataFor(int(state.range(0)));
    if (!p) {
        state.SkipWithError("VP_TEST_PG is not set");
        return;
    }
    for (auto _ : state) {
        // A new dataset for each pass, so that its construction, opening and closing are all in
        // the time.
        TDDSet list;
        list.setConnection(&p->core->sdm->DB);
        list.eTableName = u"OTEL_FATURA"_s;
        list.eTop = u"500"_s;
        list.eFilter = p->listFilter();
        list.eOrder = u"FATID DESC"_s;
        list.open();
        // Guards the figure: a filter that matched too few rows would otherwise look like a fast
        // list.
        if (list.recordCount() != 500)
            state.SkipWithError(qPrintable(u"the list has %1 rows"_s.arg(list.recordCount())));
        list.close();
    }
    finish(state);
}

void BM_InvoiceListOpenBareSql(benchmark::State &state)
{
    InvoiceData *p = dataFor(int(state.range(0)));
    if (!p) {
        state.SkipWithError("VP_TEST_PG is not set");
        return;
    }
    for (auto _ : state) {
        // TOP is not syntax of either engine, so this still relies on query() translating the
        // statement; what is left out is the dataset.
        QSqlQuery q = p->core->sdm->DB.query(u"SELECT TOP 500 * FROM OTEL_FATURA WHERE "_s
            + p->listFilter() + u" ORDER BY FATID DESC"_s);
        int rows = 0;
        // Stepping through the rows makes the fetch part of the time, as it is for the dataset.
        while (q.next())
            ++rows;
        if (rows != 500)
            state.SkipWithError(qPrintable(u"the list has %1 rows"_s.arg(rows)));
    }
    finish(state);
}

void BM_SpendingRun32(benchmark::State &state)
{
    InvoiceData *p = dataFor(int(state.range(0)));
    if (!p) {
        state.SkipWithError("VP_TEST_PG is not set");
        return;
    }
    vp::sql::SqlConnection &db = p->core->sdm->DB;
    // The statements one run sends through the program's statement paths (the bare SQL's own
    // statements go round them), counted through the connection's execute event.
    int statements = 0;
    // Kept so that an already installed handler goes on being called during the count and can be
    // put back afterwards.
    const auto previous = db.onWillExecute;
    db.onWillExecute = [&](vp::sql::SqlConnection &c, const QString &tsql) {
        ++statements;
        if (previous)
            previous(c, tsql);
    };
    for (auto _ : state) {
        QList<int> guests;
        // The first run takes guests 1 to 32, the next 33 to 64.
        for (int i = 0; i < RunSize; ++i)
            guests << p->nextGuest++;
        if (p->inv->harcamaFaturalari(guests).faturalar.size() != RunSize)
            state.SkipWithError("a guest got no invoice");
    }
    // The handler holds references to locals of this function, so it must be off the connection
    // before they go out of scope.
    db.onWillExecute = previous;
    state.counters["statements_per_run"] = double(statements) / double(state.iterations());
    finish(state);
}

void BM_SpendingRun32BareSql(benchmark::State &state)
{
    InvoiceData *p = dataFor(int(state.range(0)));
    if (!p) {
        state.SkipWithError("VP_TEST_PG is not set");
        return;
    }
    vp::sql::SqlConnection &db = p->core->sdm->DB;
    for (auto _ : state) {
        vp::sql::ScopedTransaction t(db);
        for (int i = 0; i < RunSize; ++i) {
            const int person = p->nextGuest++;
            QSqlQuery q = db.query(u"SELECT UNVANI, VATNO, DEPT, ADI, KDV, FATBORC FROM "_s
                                   u"QAQ_FATURALANMAMIS_HARCAMALAR WHERE REZKISIID="_s
                + QString::number(person));
            // The key and the number are drawn before the rows are read, because the header
            // written at the first row already needs both.
            const int fat = int(db.allocateKey(u"OTEL_FATURA"_s, u"FATID"_s));
            const qint64 no = db.allocateKey(u"Aqua Fatura No"_s, QString());
            bool header = false;
            double gross = 0;
            while (q.next()) {
                if (!header) {
                    db.native(u"INSERT INTO OTEL_FATURA (FATID, FATNO, UNVANI, VDNO, TURADI) "_s
                              u"VALUES (?, ?, ?, ?, 'Harcama')"_s,
                        { fat, QString::number(no), q.value(0), q.value(1) });
                    header = true;
                }
                const double b = q.value(5).toDouble();
                gross += b;
                // The line takes the net amount, worked back from the gross: 21.6 at a rate of 8
                // gives 21.6 / 1.08 = 20.
                db.native(u"INSERT INTO OTEL_FATISL (FATID, ACIKLAMA, DEPT, KDV, TUTAR) VALUES "_s
                          u"(?, ?, ?, ?, ?)"_s,
                    { fat, q.value(3), q.value(2), q.value(4),
                        b / (1 + q.value(4).toDouble() / 100) });
            }
            // The total is known only after the last row, so the header is completed here.
            db.native(u"UPDATE OTEL_FATURA SET GTOPLAM=? WHERE FATID=?"_s, { gross, fat });
            // The COALESCE condition leaves postings that already belong to an invoice as they
            // are.
            db.native(u"UPDATE FOLYOISL SET FATID=? WHERE RECID=? AND COALESCE(FATID,0)=0"_s,
                { fat, person });
        }
        t.commit();
    }
    finish(state);
}

} // namespace

// The list opened again and again; a clerk's runs over the day's guests (each run takes the
// next 32 guests).
BENCHMARK(BM_InvoiceListOpen)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvoiceListOpenBareSql)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);
// The iteration count is fixed because every pass uses up 32 guests; a count chosen by the library
// could run past the filled ones.
BENCHMARK(BM_SpendingRun32)->Arg(0)->Arg(1)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpendingRun32BareSql)->Arg(0)->Arg(1)->Iterations(100)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Qt SQL needs the application object for loading its drivers, so it comes before any fixture.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The fixtures are static and would outlive the application object of main, so they are
    // released while it still exists.
    for (auto &p : fixtures)
        p.reset();
    return 0;
}
