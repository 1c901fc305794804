// Saving an entry sale on SQLite and PostgreSQL: a walk-in of two adults paid in cash (two cards,
// the invoice of two lines, three postings, the entry, two new promotion codes) and an agency
// group of forty persons with five menu guests, each through the sale's rules and beside the
// bare SQL of the same writes in one transaction; the process's peak memory with each.
#include "core/loginstate.h"
#include "core/setupdatabase.h"
#include "park/girissatis.h"
#include "park/parktables.h"
#include "park/tfdm.h"
#include "tests/core/coresupport.h"
#include "tests/park/girissupport.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <memory>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace vp::park;

namespace {

// Reads the highest resident memory the process has reached so far, not what the current benchmark
// uses: once a large run has raised it, later benchmarks show at least that value. The division by
// 1024 fits Linux, where the unit is the kilobyte.
double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

/// The persons of the agency group: 30 adults, 5 children, 4 menu adults, a menu child.
const GirisSayilari Group { 30, 5, 4, 1 };

// The database of one engine, the data module on it and the card numbers still to hand out. The
// data module is declared after the core it refers to and so is destroyed before it.
struct SaleData
{
    std::unique_ptr<vp::test::CoreFixture> core;
    std::unique_ptr<TFDM> dm;
    /// The next unused card of each person type's range.
    int next[5] = { 0, 10000000, 20000000, 30000000, 40000000 };

    // Seeding needs the tables and the data module, and the card ranges can be widened only once
    // seeding has written them.
    void fill()
    {
        TFSDM &sdm = *core->sdm;
        for (const vp::TableDef &t : { vp::tables::sayaclar(), vp::tables::users() })
            vp::ensureTable(sdm.DB, t);
        vp::ensureTable(sdm.DBSetup, vp::tables::setup::efaturaFirma());
        vp::park::ensureParkTables(sdm.DB);
        // The state is global, so it is cleared before a data module for a new database is made.
        dmState().reset();
        dm = std::make_unique<TFDM>(sdm);
        vp::test::seedEntrySales(sdm, *dm);
        // Ranges wide enough for every card of a long run.
        sdm.DB.execute(
            u"UPDATE KARTLAR SET BITIS=CAST(KARTLARID*10000000+9999999 AS VARCHAR(25)) "_s
            u"WHERE KARTLARID<=4"_s);
    }

    // Takes a type from 1 to 4; entry 0 of the array is only filler, so that the type can be the
    // index. Type 1 gives 10000000, then 10000001, and its widened range ends at 19999999. Numbers
    // are not handed out again while the fixture lives.
    QString card(int type) { return QString::number(next[type]++); }
};

std::unique_ptr<SaleData> fixtures[2];

// Builds the fixture on first use and keeps it for later benchmarks on the same engine. Null means
// that no test database could be created, and the benchmarks then skip.
SaleData *dataFor(int which)
{
    std::unique_ptr<SaleData> &p = fixtures[which];
    if (p)
        return p.get();
    // Only one shared module lives at a time: the other engine's goes first.
    fixtures[1 - which].reset();
    QString whyNot;
    auto db = vp::test::TestDatabase::create(which == 0 ? u"sqlite"_s : u"postgres"_s, &whyNot);
    if (!db)
        return nullptr;
    // The login is set before the core starts and the tables are filled. The bare SQL repeats the
    // same user as literals, KASA1 and 12, so a change here has to be made there too.
    vp::loginState().reset();
    vp::loginState().userCode = u"KASA1"_s;
    vp::loginState().userId = 12;
    p = std::make_unique<SaleData>();
    p->core = std::make_unique<vp::test::CoreFixture>();
    p->core->db = std::move(db);
    p->core->start();
    p->fill();
    return p.get();
}

void finish(benchmark::State &state) { state.counters["peak_MB"] = peakMegabytes(); }

// ---- through the sale's rules ----

void BM_WalkInSale(benchmark::State &state)
{
    SaleData *p = dataFor(int(state.range(0)));
    if (!p) {
        state.SkipWithError("VP_TEST_PG is not set");
        return;
    }
    // One sale object serves the whole run, as a desk keeps its form open; the fields are
    // therefore filled again before each save.
    TGirisSatis sale(*p->dm, GirisYerliMunferit);
    sale.FormuHazirla();
    for (auto _ : state) {
        // Filling the form, pricing and reading the cards happen with the clock stopped, so the
        // time covers the save alone.
        state.PauseTiming();
        sale.giris.AD = u"Ali"_s;
        sale.giris.SOYAD = u"Veli"_s;
        sale.giris.VATNO = u"12345678901"_s;
        sale.giris.ADRES = u"Lara"_s;
        sale.giris.sayilar.TKISI = 2;
        sale.FiyatHesapla();
        // Made after the head count is set, because the reader is given the numbers of persons.
        // Two adults need two cards of type 1.
        TKartOkuma cards(*p->dm, sale.giris.sayilar);
        cards.KartOku(p->card(1));
        cards.KartOku(p->card(1));
        // Clears the messages collected so far, so they don't pile up over the run.
        p->core->ui.messages.clear();
        state.ResumeTiming();
        if (!sale.MunferitKaydet({ 200, u"TL"_s }, u"90"_s, cards))
            state.SkipWithError("the sale was refused");
    }
    finish(state);
}

void BM_AgencyEntry40(benchmark::State &state)
{
    SaleData *p = dataFor(int(state.range(0)));
    if (!p) {
        state.SkipWithError("VP_TEST_PG is not set");
        return;
    }
    TGirisSatis sale(*p->dm, GirisAcenta);
    sale.FormuHazirla();
    for (auto _ : state) {
        state.PauseTiming();
        sale.giris.ACENTAID = vp::test::AgencyDenizTur;
        // Comes after the agency id, which decides whose prices are fetched, and before the prices
        // are worked out.
        sale.AcentaFiyatlariniAl();
        sale.giris.AD = u"Okul"_s;
        sale.giris.SOYAD = u"Grubu"_s;
        sale.giris.VOUCHER = u"V-1"_s;
        sale.giris.sayilar = Group;
        sale.FiyatHesapla();
        TKartOkuma cards(*p->dm, sale.giris.sayilar);
        // Indexed by person type, with a zero in front so that types 1 to 4 match their places:
        // 30, 5, 4 and 1 cards, 40 for the group.
        const int counts[] = { 0, Group.TKISI, Group.TCCK, Group.TKISIM, Group.TCCKM };
        for (int type = 1; type <= 4; ++type)
            for (int i = 0; i < counts[type]; ++i)
                cards.KartOku(p->card(type));
        p->core->ui.messages.clear();
        state.ResumeTiming();
        if (!sale.AcentaGirisiKaydet(false, cards))
            state.SkipWithError("the entry was refused");
    }
    finish(state);
}

// ---- the same writes as bare SQL ----

/// Engine SQL with bound values, on the connection as it stands (no translation, no events).
struct Bare
{
    // A reference only: the connection belongs to the fixture's core and must outlive this helper.
    vp::sql::SqlConnection &c;
    bool pg() const { return c.settings().engine == vp::sql::Engine::PostgreSQL; }
    void run(const QString &sql, const QVariantList &values) { c.native(sql, values); }
    // Runs an insert and gets the new key back in the same statement. The returned column is
    // fixed, so this fits only inserts into REZKISI; it gives 0 when no row comes back.
    qint64 key(const QString &sql, const QVariantList &values)
    {
        QSqlQuery q
            = c.native(sql + u" RETURNING "_s + (pg() ? u"rezkisiid"_s : u"REZKISIID"_s), values);
        return q.next() ? q.value(0).toLongLong() : 0;
    }
    qint64 counter(const QString &name) { return c.allocateKey(name, QString()); }
};

const QString CardInsert = u"INSERT INTO GIRISKART (ILKTARIH, SONTARIH, GIRISID, KARTNO, KISI, "_s
                           u"CCK, BAYAN, MENU, KISITIP, ACENTAID, PUYENO, GIRDI, CIKTI, KBLOKE, "_s
                           u"URUNFREE1, URUNFREE2, URUNFREE3, URUNFREE4) VALUES "_s
                           u"(?, ?, ?, ?, ?, ?, 0, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0)"_s;
// The values are bound by position, fifteen of them, in the order lineRow lists them; a column
// added here needs its value at the same place there.
const QString LineInsert
    = u"INSERT INTO FOLYOISL (FOLYONO, ILKKNO, TARIH, SAAT, ENO, IT, KISINO, "_s
      u"YETKILI, DEPT, NOTE, BORC, DOVIZKODU, DOVIZTUTAR, GELIRGRUBU, RECID, "_s
      u"CARIID, FATID) VALUES (?, ?, ?, ?, ?, ?, 'A', 'KASA1', ?, ?, ?, ?, ?, "_s
      u"?, ?, ?, ?)"_s;
// Takes 29 values by position. The walk-in and the agency entry each list them in full, so both
// lists must follow any change of the columns.
const QString EntryInsert
    = u"INSERT INTO GIRIS (GIRISID, DURUM, GIRISTURID, ACENTAID, ILKTARIH, "_s
      u"SONTARIH, SAAT, AD, SOYAD, VATNO, TKISI, TCCK, TKISIM, TCCKM, "_s
      u"TOPKISI, TOPCCK, TKISIKART, TCCKKART, TKISIKARTM, TCCKKARTM, FKISI, "_s
      u"TKISITUTAR, TDTUTAR, DOVIZ, KUR, TTUTAR, VPARA, VDOVIZ, VKUR, "_s
      u"YETKILI, FATID) VALUES (?, 'GIRIS', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "_s
      u"?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'KASA1', ?)"_s;

// Writes one card valid for a single day, the first and last date being the same. kisi is 1 for an
// adult and 0 for a child, and the child column gets the opposite, so each card counts as exactly
// one person.
void cardRow(Bare &b, const QDateTime &day, qint64 entry, const QString &no, int kisi, int menu,
    int type, int agency)
{
    b.run(CardInsert, { day, day, entry, no, kisi, 1 - kisi, menu, type, agency });
}

// Writes one posting in TL, so the amount and the currency amount are equal. A positive borc is a
// charge and a negative one a payment; the revenue group is the department with a G before it,
// such as G71. fatId may be a null value for postings without an invoice.
void lineRow(Bare &b, const QDateTime &day, const QString &dept, const QString &note, double borc,
    qint64 entry, int kind, const QVariant &fatId)
{
    // A time of day alone is stored as a date-time on 30 December 1899, the zero day of OLE dates.
    const QDateTime time(QDate(1899, 12, 30), QTime::currentTime());
    b.run(LineInsert,
        { 1, 1, day, time, QString::number(b.counter(u"FOLYOISL"_s)), kind, dept, note, borc,
            u"TL"_s, borc, u"G"_s + dept, 1, entry, fatId });
}

void BM_WalkInSaleBareSql(benchmark::State &state)
{
    SaleData *p = dataFor(int(state.range(0)));
    if (!p) {
        state.SkipWithError("VP_TEST_PG is not set");
        return;
    }
    vp::sql::SqlConnection &c = p->core->sdm->DB;
    Bare b { c };
    // Read once before the loop, so fetching the program date is not in the time.
    const QDateTime day = p->core->sdm->ProgramDate().startOfDay();
    for (auto _ : state) {
        c.beginTransaction();
        // The entry's key is drawn first because the cards, the invoice, the postings and the
        // promotion codes all carry it.
        const qint64 entry = b.counter(u"GIRIS"_s);
        for (int i = 0; i < 2; ++i)
            cardRow(b, day, entry, p->card(1), 1, 0, 1, 2);
        const qint64 fat = c.allocateKey(u"OTEL_FATURA"_s, u"FATID"_s);
        b.run(u"INSERT INTO OTEL_FATURA (FATID, FATNO, FISDURUMID, CARIID, TURADI, UNVANI, "_s
              u"ADRES1, ULKEKODU, VDNO, TARIH, VADE, DOVIZ, KUR, PFATTURID, PGIRISID, PACENTAID, "_s
              u"PUYEMID, YETKILI, EDEVLETDURUM, EFATURADURUM, ADD_DATE, ADD_USERID) VALUES (?, "_s
              u"?, 0, 2, 'MÜNFERİT', 'Ali Veli', 'Lara', 'TR', '12345678901', ?, ?, 'TL', 1, 5, "_s
              u"?, 2, -1, 'KASA1', 2, 1, ?, 12)"_s,
            { fat, QString::number(b.counter(u"Aqua Fatura No"_s)), day, day, entry, day });
        // The gross amounts are turned into net ones at 18 percent: 60 gives 50.85 and 140 gives
        // 118.64. Their sum is the 169.49 written as the invoice total below, and the VAT of 30.51
        // brings it to 200.
        for (const auto &[dept, gross] : { std::pair { u"71"_s, 60.0 }, { u"72"_s, 140.0 } })
            b.run(u"INSERT INTO OTEL_FATISL (FATID, ACIKLAMA, DEPT, GELIRGRUP, KDV, TUTAR, "_s
                  u"DOVIZ, KUR, DTUTAR) VALUES (?, 'Park', ?, ?, 18, ?, 'TL', 1, ?)"_s,
                { fat, dept, u"G"_s + dept, Yuvarla2(gross / 1.18), gross });
        b.run(u"UPDATE OTEL_FATURA SET TOPLAM=169.49, KDV=30.51, GTOPLAM=200, DGTOPLAM=200 "_s
              u"WHERE FATID=?"_s,
            { fat });
        // The payment of -200 and the charges of 60 and 140 add up to zero, so the sale leaves
        // nothing open.
        lineRow(b, day, u"90"_s, u"GID Tahsilat"_s, -200, entry, 5, fat);
        lineRow(b, day, u"71"_s, u"GID Giris"_s, 60, entry, 5, fat);
        lineRow(b, day, u"72"_s, u"GID Park"_s, 140, entry, 5, fat);
        const QDateTime time(QDate(1899, 12, 30), QTime::currentTime());
        b.run(EntryInsert,
            { entry, 2, 2, day, day, time, u"Ali"_s, u"Veli"_s, u"12345678901"_s, 2, 0, 0, 0, 2, 0,
                2, 0, 0, 0, 100, 200, 200, u"TL"_s, 1, 200, 200, u"TL"_s, 1, fat });
        // Each entry gets two neighbouring codes that no other entry shares: entry 7 has 150014
        // and 150015.
        for (int i = 0; i < 2; ++i)
            b.run(u"INSERT INTO GIRISPROM (GIRISPROMID, GIRISID, GIRISPROMKODU) VALUES (?, ?, ?)"_s,
                { c.allocateKey(u"GIRISPROM"_s, u"GIRISPROMID"_s), entry,
                    QString::number(150000 + entry * 2 + i) });
        c.commit();
    }
    finish(state);
}

void BM_AgencyEntry40BareSql(benchmark::State &state)
{
    SaleData *p = dataFor(int(state.range(0)));
    if (!p) {
        state.SkipWithError("VP_TEST_PG is not set");
        return;
    }
    vp::sql::SqlConnection &c = p->core->sdm->DB;
    Bare b { c };
    const QDateTime day = p->core->sdm->ProgramDate().startOfDay();
    // The daily folio that the menu guests are booked on, taken from the state the fixture has set
    // up.
    const int kno = dmState().GunlukFolyoKno;
    for (auto _ : state) {
        c.beginTransaction();
        const qint64 entry = b.counter(u"GIRIS"_s);
        QStringList menuCards;
        QList<qint64> menuIds;
        const int counts[] = { 0, Group.TKISI, Group.TCCK, Group.TKISIM, Group.TCCKM };
        for (int type = 1; type <= 4; ++type) {
            for (int i = 0; i < counts[type]; ++i) {
                const QString no = p->card(type);
                // Types 1 and 3 are adults and 2 and 4 children, so the remainder by 2 gives the
                // adult flag; types 3 and 4 are the ones with a menu.
                cardRow(b, day, entry, no, type % 2, type >= 3 ? 1 : 0, type, 1);
                if (type >= 3) {
                    menuCards << no;
                    // Has to be read straight after the card's insert, before another row is
                    // written. The ids are kept beside the card numbers, at the same index, for
                    // the person rows below.
                    menuIds << c.lastInsertedKey(u"GIRISKART"_s, u"GIRISKARTID"_s).toLongLong();
                }
            }
        }
        for (qsizetype i = 0; i < menuCards.size(); ++i) {
            // The next SIRA on the folio is found inside the insert itself. MAX without GROUP BY
            // gives one row even for an empty folio, so the first person gets 1. The folio is
            // bound twice, as a value and in the WHERE.
            const qint64 person = b.key(u"INSERT INTO REZKISI (SIRA, KNO, MKARTNO, AD, SOYAD, "_s
                                        u"CITARIHI, COUTTARIHI, KYAPAN, ADD_USERID, ADD_DATE) "_s
                                        u"SELECT COALESCE(MAX(SIRA),0)+1, ?, ?, 'Okul', 'Grubu', "_s
                                        u"?, ?, 'KASA1', 12, ? FROM REZKISI WHERE KNO=?"_s,
                { kno, menuCards[i], day, day, day, kno });
            b.run(u"INSERT INTO REZKISIVIRODORA (REZKISIID, GIRISID, GIRISKARTID, GKARTNO, "_s
                  u"BLOKE, PUYENO, MENU, PFOLYOTURID, ADD_DATE, URUNFREE1, URUNFREE2) VALUES "_s
                  u"(?, ?, ?, ?, 0, 0, 1, 2, ?, 3, 1)"_s,
                { person, entry, menuIds[i], menuCards[i], day });
        }
        lineRow(b, day, u"83"_s, u"GID Menu"_s, 816.5, entry, 7, QVariant());
        lineRow(b, day, u"81"_s, u"GID Giris"_s, 11040, entry, 7, QVariant());
        // The credit to the agency balances the two charges: 816.5 + 11040 = 11856.5.
        lineRow(b, day, u"92"_s, u"GID Kredi"_s, -11856.5, entry, 7, QVariant());
        const QDateTime time(QDate(1899, 12, 30), QTime::currentTime());
        // The totals follow from the group: 30 + 4 = 34 adults, 5 + 1 = 6 children, 30 adults at
        // 10 make 300, and 334 EURO at a rate of 35.5 is 11857. No cash is taken and no invoice is
        // linked, hence the zeros and null values.
        b.run(EntryInsert,
            { entry, 1, 1, day, day, time, u"Okul"_s, u"Grubu"_s, QVariant(), 30, 5, 4, 1, 34, 6,
                30, 5, 4, 1, 10, 300, 334, u"EURO"_s, 35.5, 11857, 0, QVariant(), 0, QVariant() });
        c.commit();
    }
    finish(state);
}

} // namespace

// A desk's morning of sales each: the posting dataset keeps the lines it sent for the run, so
// that the figure of a much longer run grows with them.
constexpr int Sales = 100;
BENCHMARK(BM_WalkInSale)->Arg(0)->Arg(1)->Iterations(Sales)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkInSaleBareSql)->Arg(0)->Arg(1)->Iterations(Sales)->Unit(benchmark::kMillisecond);
// A hundred groups use 3000, 500, 400 and 100 cards of the four types, far below the ten million
// in each range.
BENCHMARK(BM_AgencyEntry40)->Arg(0)->Arg(1)->Iterations(Sales)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgencyEntry40BareSql)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(Sales)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Has to exist before the first fixture opens a database, as Qt loads its SQL drivers through
    // it.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The modules and databases go while Qt SQL still runs.
    for (auto &p : fixtures)
        p.reset();
    return 0;
}
