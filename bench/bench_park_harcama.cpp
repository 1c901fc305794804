// The spending-card desk on SQLite and PostgreSQL: a credit loaded on a card (the balance read,
// the card's lock, the counter, the line, the commit) and the refund at the exit of a card with
// 50 lines (the sums, the refund line, the spending invoice with its lines and totals, the links
// of the postings), each through the desk's rules and beside the bare SQL of the same statements
// in one transaction; the process's peak memory with each.
#include "core/loginstate.h"
#include "core/setupdatabase.h"
#include "park/creditloading.h"
#include "park/creditrefund.h"
#include "park/parktables.h"
#include "park/spendingcarddesk.h"
#include "park/tfdm.h"
#include "tests/core/coresupport.h"
#include "tests/park/spendingcardsupport.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <memory>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace vp::park;

namespace {

// Gives the peak of the process since its start. It can only rise, so the figures of benchmarks
// run in one process are not independent: each includes the peaks before it. ru_maxrss is taken as
// kilobytes, the unit on Linux.
double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

/// The spending departments the 49 purchases of a refunded card go to, in turn.
const QStringList Spending { u"51"_s, u"52"_s, u"53"_s, u"54"_s, u"55"_s, u"56"_s, u"73"_s };
// One credit line and 49 purchases. With seven departments taken in turn, each gets exactly seven
// purchases.
constexpr int RefundLines = 50;

// The desk, the data module and the core of one engine, declared so that each is destroyed before
// what it works on. The loading benchmarks share the one guest card in person, while each refund
// gets a card of its own.
struct DeskData
{
    std::unique_ptr<vp::test::CoreFixture> core;
    std::unique_ptr<TFDM> dm;
    std::unique_ptr<SpendingCardDesk> desk;
    int person = 0;
    // Goes up by one for every card made, so card numbers don't repeat within a fixture.
    int nextCard = 91000000;

    // The order matters: tables, cleared state, data module, seeded cards, then the desk, which
    // issues the guest card the loadings use.
    void fill()
    {
        TFSDM &sdm = *core->sdm;
        for (const vp::TableDef &t : { vp::tables::sayaclar(), vp::tables::users() })
            vp::ensureTable(sdm.DB, t);
        vp::ensureTable(sdm.DBSetup, vp::tables::setup::efaturaFirma());
        vp::park::ensureParkTables(sdm.DB);
        dmState().reset();
        dm = std::make_unique<TFDM>(sdm);
        vp::test::seedSpendingCards(sdm, *dm, QString());
        desk = std::make_unique<SpendingCardDesk>(*dm);
        person = vp::test::issueGuestCard(*dm, *desk);
    }

    /// A new card holder on the daily folio with a credit of 1000 and 49 purchases of 10, none
    /// of them billed: the card a refund pays back.
    int cardWithLines()
    {
        vp::sql::SqlConnection &db = core->sdm->DB;
        const ParkRunState &s = dmState();
        const QString day = SqlTarih(*core->sdm);
        const QString card = QString::number(nextCard++);
        db.execute(u"INSERT INTO REZKISI (SIRA, KNO, MKARTNO, AD, SOYAD, CITARIHI, COUTTARIHI) "_s
                   u"VALUES (1, %1, '%2', N'Ayşe', N'Yılmaz', %3, %3)"_s.arg(s.GunlukFolyoKno)
                       .arg(card, day));
        // Must be read before the next insert, since the other rows of this holder are linked by
        // this id.
        const int id = db.lastInsertedKey(u"REZKISI"_s, u"REZKISIID"_s).toInt();
        db.execute(u"INSERT INTO REZKISIVIRODORA (REZKISIID, GIRISID, VATNO, PFOLYOTURID) VALUES "_s
                   u"(%1, 1, '12345678901', 1)"_s.arg(id));
        // A template for one posting: %1 is IT, %2 KISINO, %3 the department and, after a G, its
        // revenue group, %4 the amount in both amount columns and %5 CARIID. The folio, the day
        // and the person are already in the text.
        const QString line = u"INSERT INTO FOLYOISL (FOLYONO, ILKKNO, TARIH, IT, KISINO, DEPT, "_s
                             u"GELIRGRUBU, BORC, DOVIZKODU, DOVIZTUTAR, RECID, CARIID) VALUES ("_s
            + QString::number(s.GunlukFolyoKno) + u", "_s + QString::number(s.GunlukFolyoKno)
            + u", "_s + day + u", %1, '%2', '%3', 'G%3', %4, 'TL', %4, "_s + QString::number(id)
            + u", %5)"_s;
        // A credit is booked as a negative amount and purchases as positive ones. After the 49
        // purchases the sum is -1000 + 490 = -510, so 510 is to be paid back.
        db.execute(line.arg(1).arg(u"1"_s, u"90"_s).arg(-1000).arg(-1));
        for (int i = 1; i < RefundLines; ++i)
            db.execute(line.arg(0).arg(u"4"_s, Spending.at(i % Spending.size())).arg(10).arg(0));
        return id;
    }
};

std::unique_ptr<DeskData> fixtures[2];

// Returns the engine's fixture, made on first use, or null when there is no database or the guest
// card could not be issued.
DeskData *dataFor(int which)
{
    std::unique_ptr<DeskData> &p = fixtures[which];
    if (p)
        return p.get();
    // Only one shared module lives at a time: the other engine's goes first.
    fixtures[1 - which].reset();
    QString whyNot;
    auto db = vp::test::TestDatabase::create(which == 0 ? u"sqlite"_s : u"postgres"_s, &whyNot);
    if (!db)
        return nullptr;
    // Logs in before the core and the desk are set up, because the login state is not part of the
    // fixture.
    vp::test::loginCashier();
    p = std::make_unique<DeskData>();
    p->core = std::make_unique<vp::test::CoreFixture>();
    p->core->db = std::move(db);
    p->core->start();
    p->fill();
    if (p->person <= 0)
        return nullptr;
    return p.get();
}

void finish(benchmark::State &state) { state.counters["peak_MB"] = peakMegabytes(); }

// ---- through the desk's rules ----

void BM_CreditLoading(benchmark::State &state)
{
    DeskData *p = dataFor(int(state.range(0)));
    if (!p) {
        state.SkipWithError("VP_TEST_PG is not set");
        return;
    }
    const QString card = QString::fromUtf16(vp::test::GuestSpendingCard);
    // The person and the kind of operation are passed through the global state, so they are set
    // before the first loading is made.
    dmState().AktifKisiId = p->person;
    dmState().AktifIslemTuru = IslemEkKredi;
    for (auto _ : state) {
        // A new loading for every pass, in the fixed order prepare, amount, approval, save. All of
        // them go to the same person, so the balance is summed over one more line each time.
        CreditLoading c(*p->dm, card, EkKrediFisi, false);
        c.prepare(p->desk->folyoNo(), p->desk->record.ADI, p->desk->record.SOYAD);
        c.setAmount(10);
        if (!c.KrediOnayla() || !c.save())
            state.SkipWithError("the credit was refused");
    }
    finish(state);
}

void BM_Refund50Lines(benchmark::State &state)
{
    DeskData *p = dataFor(int(state.range(0)));
    if (!p) {
        state.SkipWithError("VP_TEST_PG is not set");
        return;
    }
    // The name is the one cardWithLines() gives its holders.
    DeskRecord guest;
    guest.ADI = u"Ayşe"_s;
    guest.SOYAD = u"Yılmaz"_s;
    for (auto _ : state) {
        state.PauseTiming();
        // A refund settles its card, so every pass needs a new one; its 50 lines are written with
        // the clock stopped.
        dmState().AktifKisiId = p->cardWithLines();
        state.ResumeTiming();
        CreditRefund r(*p->dm);
        // Supplies the answer to the question the refund asks. It is assigned anew for each pass,
        // so no old answer is left over.
        p->core->ui.answers = { true };
        // The three steps depend on each other, and the short circuit stops at the first that
        // fails.
        if (r.start(guest) != RefundStart::Ready || !r.confirm() || !r.refund())
            state.SkipWithError("the refund was refused");
    }
    finish(state);
}

// ---- the same statements as bare SQL ----

/// Engine SQL with bound values, on the connection as it stands (no translation, no events).
struct Bare
{
    vp::sql::SqlConnection &c;
    bool pg() const { return c.settings().engine == vp::sql::Engine::PostgreSQL; }
    void run(const QString &sql, const QVariantList &values = {}) { c.native(sql, values); }
    // Gives the first column of the first row and ignores the rest. Without a row it is an invalid
    // QVariant, which reads as 0 when turned into a number.
    QVariant value(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q = c.native(sql, values);
        return q.next() ? q.value(0) : QVariant();
    }
    qint64 counter(const QString &name) { return c.allocateKey(name, QString()); }
    // Takes a PostgreSQL advisory lock on the hash of the name. It is held until the transaction
    // ends, so the call belongs after beginTransaction(); outside one it would be gone with its
    // own statement. On SQLite nothing is sent.
    void lock(const QString &resource)
    {
        if (pg())
            run(u"SELECT pg_advisory_xact_lock(hashtextextended(?, 0))"_s, { resource });
    }
};

const QString ProgramDay = u"SELECT TARIH FROM PTARIH"_s;

// Takes fifteen values by position, in the order of the list in lineRow. The currency is fixed as
// TL, so the amount and the currency amount are the same.
const QString LineInsert
    = u"INSERT INTO FOLYOISL (FOLYONO, ILKKNO, TARIH, SAAT, ENO, IT, KISINO, "_s
      u"YETKILI, DEPT, NOTE, BORC, IADE, DOVIZKODU, DOVIZTUTAR, GELIRGRUBU, RECID, "_s
      u"CARIID, FATID) VALUES (?, ?, ?, ?, ?, ?, '1', 'KASA1', ?, ?, ?, ?, 'TL', ?, ?, ?, ?, "_s
      u"?)"_s;

// Books one line on department 90: a negative borc loads credit, a positive one pays it back. The
// line starts without an invoice; a refund links it later.
void lineRow(Bare &b, int kno, const QDateTime &day, int kind, const QString &note, double borc,
    const QVariant &iade, int person, int cari)
{
    // The revenue group is looked up for every line, so this read is part of the measured cost.
    const QString group
        = b.value(u"SELECT STDGELIRGRUBU FROM DEPART WHERE KODU=?"_s, { u"90"_s }).toString();
    // The date part is only the zero day of OLE dates; the column holds a time of day.
    const QDateTime time(QDate(1899, 12, 30), QTime::currentTime());
    b.run(LineInsert,
        { kno, kno, day, time, QString::number(b.counter(u"FOLYOISL"_s)), kind, u"90"_s, note, borc,
            iade, borc, group, person, cari, QVariant() });
}

void BM_CreditLoadingBareSql(benchmark::State &state)
{
    DeskData *p = dataFor(int(state.range(0)));
    if (!p) {
        state.SkipWithError("VP_TEST_PG is not set");
        return;
    }
    vp::sql::SqlConnection &c = p->core->sdm->DB;
    Bare b { c };
    const int kno = dmState().GunlukFolyoKno;
    const QString balance = u"SELECT COALESCE(SUM(BORC),0) FROM FOLYOISL WHERE RECID=?"_s;
    for (auto _ : state) {
        // The program date the line is booked on.
        const QDateTime day = b.value(ProgramDay).toDateTime();
        // The result is dropped, as only the cost of the read counts here. The same sum is read
        // again below under the lock, where no other holder of that lock can change it before the
        // commit.
        b.value(balance, { p->person });
        c.beginTransaction();
        // The person's id is part of the name, so only work on the same person has to wait.
        b.lock(u"BAKIYE REZKISI "_s + QString::number(p->person));
        b.value(balance, { p->person });
        lineRow(b, kno, day, IslemEkKredi, u"KartNo:90000001 Kredi Yukleme Islemi"_s, -10,
            QVariant(), p->person, -1);
        c.commit();
    }
    finish(state);
}

void BM_Refund50LinesBareSql(benchmark::State &state)
{
    DeskData *p = dataFor(int(state.range(0)));
    if (!p) {
        state.SkipWithError("VP_TEST_PG is not set");
        return;
    }
    vp::sql::SqlConnection &c = p->core->sdm->DB;
    Bare b { c };
    const int kno = dmState().GunlukFolyoKno;
    for (auto _ : state) {
        state.PauseTiming();
        const int person = p->cardWithLines();
        state.ResumeTiming();
        const QDateTime day = b.value(ProgramDay).toDateTime();
        b.value(u"SELECT COUNT(*) FROM PANAHTAR WHERE PSUBEID=1 AND REZKISIID=?"_s, { person });
        // The statement asks for five sums, but only the first, the balance, is used. For the
        // prepared card it is -510.
        const double due
            = b.value(u"SELECT SUM(BORC), SUM(CASE WHEN BORC<0 AND DEPT='90' THEN "_s
                      u"-BORC ELSE 0 END), SUM(CASE WHEN BORC>0 AND DEPT='90' THEN "_s
                      u"-BORC ELSE 0 END), SUM(CASE WHEN BORC<0 AND DEPT='91' THEN "_s
                      u"-BORC ELSE 0 END), SUM(CASE WHEN BORC>0 AND DEPT='91' THEN "_s
                      u"-BORC ELSE 0 END) FROM FOLYOISL WHERE RECID=? GROUP BY RECID"_s,
                   { person })
                  .toDouble();
        c.beginTransaction();
        b.lock(u"BAKIYE REZKISI "_s + QString::number(person));
        b.value(u"SELECT COALESCE(SUM(BORC),0) FROM FOLYOISL WHERE RECID=?"_s, { person });
        // Turning the sign round books 510, which brings the card's balance to zero.
        lineRow(b, kno, day, IslemCikisIade, u"Para Iadesi"_s, -due, u"E"_s, person, 0);
        QSqlQuery groups = c.native(u"SELECT UNVANI, ADRES, VATNO, GIRISID, ACENTAID, DEPT, ADI, "_s
                                    u"KDV, FATBORC FROM QAQ_FATURALANMAMIS_HARCAMALAR WHERE "_s
                                    u"REZKISIID=? ORDER BY DEPT, ADI, KDV"_s,
            { person });
        struct Group
        {
            QString dept, name;
            double kdv, gross;
        };
        // The groups are copied out because they are needed twice, for the invoice lines and for
        // linking the postings.
        QList<Group> lines;
        while (groups.next())
            lines << Group { groups.value(5).toString(), groups.value(6).toString(),
                groups.value(7).toDouble(), groups.value(8).toDouble() };
        // Releases the result before the writes that follow on the same connection.
        groups.finish();
        const qint64 fat = c.allocateKey(u"OTEL_FATURA"_s, u"FATID"_s);
        b.run(u"INSERT INTO OTEL_FATURA (FATID, FATNO, FISDURUMID, CARIID, TURADI, UNVANI, "_s
              u"ADRES1, ULKEKODU, VDNO, TARIH, VADE, DOVIZ, KUR, PFATTURID, PGIRISID, PACENTAID, "_s
              u"PUYEMID, YETKILI, EDEVLETDURUM, EFATURADURUM, ADD_DATE, ADD_USERID) VALUES (?, "_s
              u"?, 0, 2, 'Harcama', 'Ayşe Yılmaz', 'Konyaaltı', 'TR', '12345678901', ?, ?, 'TL', "_s
              u"1, 2, 1, 2, -1, 'KASA1', 2, 1, ?, 12)"_s,
            { fat, QString::number(b.counter(u"Aqua Fatura No"_s)), day, day, day });
        double net = 0, gross = 0;
        for (const Group &g : std::as_const(lines)) {
            // Each line is rounded by itself, so the invoice total is the sum of the printed
            // lines. A gross of 70 at a rate of 18, for example, gives 59.32.
            const double n = Yuvarla2(g.gross / (1 + g.kdv / 100));
            net += n;
            gross += g.gross;
            b.run(u"INSERT INTO OTEL_FATISL (FATID, ACIKLAMA, DEPT, GELIRGRUP, KDV, TUTAR, "_s
                  u"DOVIZ, KUR, DTUTAR) VALUES (?, ?, ?, ?, ?, ?, 'TL', 1, 0)"_s,
                { fat, g.name, g.dept, u"G"_s + g.dept, g.kdv, n });
        }
        // The VAT is taken as gross less net instead of being rounded by itself, so the net and
        // the VAT add up to the gross.
        b.run(u"UPDATE OTEL_FATURA SET TOPLAM=?, KDV=?, GTOPLAM=?, DGTOPLAM=? WHERE FATID=?"_s,
            { net, gross - net, gross, gross, fat });
        // Picks only postings that have no invoice yet. Its two values, invoice and person, come
        // first, so the conditions added below bind theirs after them.
        const QString link = u"UPDATE FOLYOISL SET FATID=? WHERE RECID=? AND COALESCE(FATID,0)=0"_s;
        // First come the postings whose department is not of kind B.
        b.run(link
                + u" AND NOT EXISTS (SELECT 1 FROM DEPART D WHERE D.KODU=FOLYOISL.DEPT AND "_s
                  u"D.TUR='B')"_s,
            { fat, person });
        // Then the spending postings follow group by group, matched by the department, name and
        // rate that made the invoice line.
        for (const Group &g : std::as_const(lines))
            b.run(link
                    + u" AND DEPT=? AND GELIRGRUBU IN (SELECT KODU FROM GELIRGRUP WHERE ADI=? "_s
                      u"AND KDV=?)"_s,
                { fat, person, g.dept, g.name, g.kdv });
        c.commit();
    }
    finish(state);
}

} // namespace

// A desk's day of loadings, and a day's exits of cards with many purchases.
BENCHMARK(BM_CreditLoading)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreditLoadingBareSql)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond);
// Fixed at 50, so 50 cards are built for each engine, one for each refund.
BENCHMARK(BM_Refund50Lines)->Arg(0)->Arg(1)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refund50LinesBareSql)->Arg(0)->Arg(1)->Iterations(50)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Created ahead of the fixtures, which open their databases through Qt's SQL drivers.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The modules and databases go while Qt SQL still runs.
    for (auto &p : fixtures)
        p.reset();
    return 0;
}
