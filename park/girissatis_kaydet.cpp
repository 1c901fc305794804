// The save of an entry sale: the cards with their menu persons, the invoice, the postings, the
// entry row and the promotion codes and tickets, in one transaction; the promotion vouchers are
// printed once it is committed.
#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "park/girissatis.h"
#include "park/parktables.h"
#include "park/satir.h"
#include "park/tfdm.h"
#include "platform/sql/sqlconnection.h"
#include "reports/textreport.h"

#include <QDateTime>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vp::park {

/// A save that stops for a reason the cashier is told once the transaction is rolled back.
struct TGirisSatis::Reddedildi
{
    // Shown to the cashier word for word by kaydet, which turns this exception into a plain false.
    // kartlariDogrula and kodlariKullan throw it from inside the transaction, so throwing it also
    // gives up everything written so far.
    QString mesaj;
};

// One argument for both kinds of sale, built as a temporary by MunferitKaydet and
// AcentaGirisiKaydet. It holds the cards by reference and the payment by pointer, so it must not
// outlive the call it is passed to.
struct TGirisSatis::KayitIstegi
{
    const TKartOkuma &kartlar;
    /// The payment of a walk-in sale; null for agency entries.
    const OdemeBilgisi *odeme = nullptr;
    // Read only when odeme is set; an agency entry passes an empty string because its postings
    // take no collection department.
    QString tahsilatDept;
    bool faturali = false;
};

namespace {

    const QString VoucherLayout = u"PGirisPromosyon.RPF"_s;
    /// The lock under which promotion codes are used and issued.
    const QString KodKilidi = u"GIRISPROM"_s;

    /// A time of day, on the day the date-time numbering starts from (as the postings write it).
    QDateTime timeOfDay() { return QDateTime(QDate(1899, 12, 30), QTime::currentTime()); }

    // An invalid date gives an empty text, so a refusal built with it simply lacks the date.
    QString shortDate(const QDate &d) { return d.toString(u"dd.MM.yyyy"_s); }

    /// The posting context of one save: set at its start and reset at its end, whatever happens,
    /// so that no later posting takes the sale's kind, person or invoice.
    class IslemBaglami
    {
    public:
        // The reset comes first, so a person or invoice id left by an earlier screen cannot reach
        // this sale's postings; only then are the two kinds set.
        IslemBaglami(ParkRunState &s, int islemTuru, int folyoTuru)
            : m_s(s)
        {
            reset();
            m_s.AktifIslemTuru = islemTuru;
            m_s.YeniKisiFolyoTuru = folyoTuru;
        }
        ~IslemBaglami() { reset(); }
        IslemBaglami(const IslemBaglami &) = delete;
        IslemBaglami &operator=(const IslemBaglami &) = delete;

    private:
        void reset()
        {
            // The idle values are taken from a default-constructed state, so a changed default in
            // ParkRunState needs no change here.
            const ParkRunState fresh;
            m_s.AktifFatId = fresh.AktifFatId;
            m_s.AktifKisiId = fresh.AktifKisiId;
            m_s.AktifIslemTuru = fresh.AktifIslemTuru;
            m_s.YeniKisiFolyoTuru = fresh.YeniKisiFolyoTuru;
            m_s.FaturaTurAdi.clear();
        }
        ParkRunState &m_s;
    };

    // Any kind other than the two named falls to the domestic walk-in value without an error.
    // folyoTuruOf splits the kinds the same way, and a new kind has to be added to both or
    // operation and folio kind drift apart.
    int islemTuruOf(int girisTuru)
    {
        switch (girisTuru) {
        case GirisAcenta:
            return IslemAcentaGiris;
        case GirisYabanciMunferit:
            return IslemYabanciMunferitGiris;
        default:
            return IslemYerliMunferitGiris;
        }
    }

    int folyoTuruOf(int girisTuru)
    {
        switch (girisTuru) {
        case GirisAcenta:
            return FolyoAcenta;
        case GirisYabanciMunferit:
            return FolyoYabanciMunferit;
        default:
            return FolyoYerliMunferit;
        }
    }

    // Compares field by field, not by total: TKISI 2 with TCCK 1 and TKISI 1 with TCCK 2 both make
    // three, yet they need different cards and count as changed.
    bool sameCounts(const GirisSayilari &a, const GirisSayilari &b)
    {
        return a.TKISI == b.TKISI && a.TCCK == b.TCCK && a.TKISIM == b.TKISIM && a.TCCKM == b.TCCKM
            && a.TFREEKISI == b.TFREEKISI && a.TFREECCK == b.TFREECCK
            && a.TFREEKISIM == b.TFREEKISIM && a.TFREECCKM == b.TFREECCKM;
    }

} // namespace

// The card flag decides first, and the currency is then not looked at. Without it, DovizVisa goes
// to DepartmanKoduKredi and every other currency to DepartmanKoduNakit.
QString TGirisSatis::tahsilatDepartmani(const QString &vdoviz, bool kartOdemesi) const
{
    const ParkSettings &a = m_dm.state().Ayarlar;
    if (kartOdemesi)
        return a.DepartmanKoduVisa;
    return vdoviz == DovizVisa ? a.DepartmanKoduKredi : a.DepartmanKoduNakit;
}

// A walk-in sale always asks for an invoice, though kaydet still writes none when the total is
// zero.
bool TGirisSatis::MunferitKaydet(
    const OdemeBilgisi &odeme, const QString &tahsilatDept, const TKartOkuma &kartlar)
{
    return kaydet({ kartlar, &odeme, tahsilatDept, true });
}

bool TGirisSatis::AcentaGirisiKaydet(bool faturali, const TKartOkuma &kartlar)
{
    return kaydet({ kartlar, nullptr, QString(), faturali });
}

// Returns false for a refusal the cashier has been told about and true once the sale is committed.
// Other errors raised during the transaction are rethrown to the caller after the rollback.
bool TGirisSatis::kaydet(const KayitIstegi &istek)
{
    // The checks from here to the payment run before the transaction opens, so a refusal among
    // them has nothing to roll back.
    if (!SatisaHazir(nullptr, munferit() || istek.faturali))
        return false;
    // The business day of the sale, read once for all of its rows.
    m_gun = m_sdm.ProgramDate();
    // The entry can be edited after its cards were read. Since kartlariYaz stores the counts
    // carried by the cards and girisYaz those of the entry, the two must agree before either is
    // written.
    if (!sameCounts(istek.kartlar.sayilar(), giris.sayilar)) {
        m_sdm.ShowMessageForm(u"Kişi Sayıları Değişti. Kartları Yeniden Okutunuz."_s);
        return false;
    }
    if (!istek.kartlar.tamam()) {
        m_sdm.ShowMessageForm(u"Kartların Tümü Okutulmadı."_s);
        return false;
    }
    // The payment is figured again as the payment dialog figures it: a payment that does not
    // cover the amount due is no sale.
    OdemeBilgisi odeme;
    if (istek.odeme) {
        // Worked on as a copy, because the recomputed values replace those in it while the
        // caller's payment stays as it was given.
        odeme = *istek.odeme;
        const QString kurKolonu = m_dm.state().Ayarlar.GirisKurKolonu;
        // An empty PDOVIZ is read as VDOVIZ: with VDOVIZ EUR and PDOVIZ empty, the calculation
        // gets EUR for both. The currency it settles on is written back below and stored with the
        // entry.
        const OdemeSonucu r = odemeHesapla(tutarlar.TTUTAR, odeme.VPARA, odeme.VDOVIZ,
            odeme.PDOVIZ.isEmpty() ? odeme.VDOVIZ : odeme.PDOVIZ,
            [this, &kurKolonu](const QString &c) { return KurGetir(m_sdm, c, kurKolonu); });
        if (!r.karsilar) {
            m_sdm.ShowMessageForm(u"Alınan Ödeme Tutarı Karşılamıyor."_s);
            return false;
        }
        odeme.VKUR = r.VKUR;
        odeme.PUSTU = r.PUSTU;
        odeme.PDOVIZ = r.PDOVIZ;
    }

    ParkRunState &s = m_dm.state();
    vp::sql::SqlConnection &db = m_sdm.DB;
    // Entries post on the park's daily folio, whatever card the postings of the last screen
    // followed.
    if (m_dm.tFolyoIsl.connection() != &db) {
        // The dataset is closed before it is given the other connection, so no rows opened on the
        // old one are carried over.
        m_dm.tFolyoIsl.close();
        m_dm.tFolyoIsl.setConnection(&db);
    }
    const double ttutar = tutarlar.TTUTAR;
    // Declared outside the try block because the id and the new codes are still needed after the
    // commit.
    int girisId = 0;
    QStringList yeniKodlar;
    try {
        // Declared before the transaction and therefore destroyed after it: on an error the
        // rollback comes first and the posting context is reset next, both before the catch block
        // runs.
        IslemBaglami baglam(s, islemTuruOf(m_tur), folyoTuruOf(m_tur));
        vp::sql::ScopedTransaction transaction(db);
        // Comes before any write and takes the card lock, which is held to the end of the
        // transaction. No other desk taking that lock can sell these cards between this check and
        // the inserts of kartlariYaz.
        kartlariDogrula(istek.kartlar);
        // Drawn before the first insert, since the card, person, invoice, posting, entry and
        // promotion rows are all tied together by this number.
        girisId = int(m_sdm.NextCounterValue(SayacGiris));
        kartlariYaz(girisId, istek.kartlar);

        // Set before the invoice and the postings, so that both run for the person of the daily
        // folio and not for one left from another screen.
        s.AktifKisiId = s.GunlukFolyoKisiId;
        const GirisHesaplari h
            = GirisHesaplari::from(s.Ayarlar, faturaSatirMetni1, faturaSatirMetni2);
        int fatId = 0;
        // fatId stays 0 when no invoice is asked for or the total is zero, and girisYaz passes
        // that 0 on as FATID.
        if (istek.faturali && ttutar != 0)
            fatId = faturaYaz(girisId);
        // The presence of a payment, not m_tur, chooses the lines: a payment gives collection
        // lines at the recomputed VKUR, no payment gives agency lines at the rate in tutarlar.
        const QList<FolyoSatiri> lines = istek.odeme
            ? munferitTahsilatSatirlari(
                girisId, m_tur, ttutar, odeme.VDOVIZ, odeme.VKUR, istek.tahsilatDept, h)
            : acentaGirisSatirlari(
                girisId, fiyatlar, giris.sayilar, tutarlar.KUR, ttutar, tutarlar.TDTUTAR, h);
        for (const FolyoSatiri &l : lines)
            m_dm.FolyoIslemEkle(girisId, GirisKisiIsareti, s.GunlukFolyoKno, l.dept,
                l.note.left(60), QString(), l.borc, l.doviz, l.dovizTutar);
        s.AktifFatId = -1;

        // Must follow faturaYaz, because the entry row stores the invoice id.
        girisYaz(girisId, fatId, istek.kartlar, istek.odeme ? &odeme : nullptr);
        kodlariKullan(girisId);
        // An agency entry issues no codes, so its list of new codes stays empty.
        if (munferit())
            yeniKodlar = yeniKodlariYaz(girisId);
        transaction.commit();
    } catch (...) {
        // What the module's datasets hold of the sale may be gone with the rollback: they are
        // read again at the next posting.
        for (TDDSet *set : { &m_dm.tFolyoIsl, &m_dm.tOtel_Fatura, &m_dm.tOtel_FatIsl })
            set->close();
        // The rethrow sorts the error after the datasets have been closed for every kind of
        // failure. Only Reddedildi ends here as false; anything else leaves kaydet as the
        // exception it was.
        try {
            throw;
        } catch (const Reddedildi &r) {
            m_sdm.ShowMessageForm(r.mesaj);
            return false;
        }
    }
    // Assigned only after the commit, so a failed save leaves the id and codes of the previous
    // sale in place.
    m_sonGirisId = girisId;
    m_sonYeniKodlar = yeniKodlar;
    // The sale is committed: nothing after this undoes it, and a failure here is told without
    // reporting the sale as failed.
    afterSave([&] {
        // Printing goes before YeniGiris because it still reads munferit() and the total of this
        // sale. The two are separate steps, so a printing error does not keep the screen from
        // moving on to a new entry.
        if (munferit())
            kuponlariYazdir(girisId);
    });
    afterSave([this] { YeniGiris(); });
    return true;
}

// Keeps a standard exception from leaving kaydet after the commit, where the caller would take it
// for a failed sale and might save it a second time.
void TGirisSatis::afterSave(const std::function<void()> &step)
{
    try {
        step();
    } catch (const vp::SilentAbort &) {
        // Its message has been shown.
    } catch (const std::exception &e) {
        m_sdm.ShowMessageForm(vp::sql::errorMessage(e));
    }
}

void TGirisSatis::kartlariDogrula(const TKartOkuma &kartlar)
{
    // The cards of every sale are checked under one lock: a card another desk is selling is
    // seen once that desk has committed or given up. Read without NOLOCK, under the lock.
    vp::sql::SqlConnection &db = m_sdm.DB;
    // Held until commit or rollback, not just for this query, so the answer is still true when the
    // card rows are inserted.
    db.lockUntilTransactionEnds(KartKilidi);
    QStringList numbers;
    for (const OkunanKart &k : kartlar.kartlar())
        numbers << SqlQuote(k.KARTNO);
    // An empty list would give IN (), which is not valid SQL.
    if (numbers.isEmpty())
        return;
    const QString day = m_sdm.SqlDateLiteral(m_gun);
    const QString list = numbers.join(u',');
    // A card counts as in use when it stands in KARTNO or in GKARTNO of a row that starts on this
    // business day; rows of other days do not block it. UNION ALL may return one card twice, which
    // is harmless because a single hit is enough to refuse.
    QSqlQuery q = db.query(u"SELECT KARTNO FROM GIRISKART WHERE ILKTARIH="_s + day
        + u" AND KARTNO IN ("_s + list
        + u") UNION ALL SELECT GKARTNO FROM GIRISKART WHERE "_s
          u"ILKTARIH="_s
        + day + u" AND GKARTNO IN ("_s + list + u')');
    QStringList inUse;
    while (q.next())
        inUse << q.value(0).toString();
    if (inUse.isEmpty())
        return;
    // Sorting makes the message name the same card whatever order the rows arrive in. The order is
    // that of text, so of 9 and 10 it names 10.
    std::sort(inUse.begin(), inUse.end());
    throw Reddedildi { inUse.first()
        + u" no'lu Kart Bugün Kullanımda.\r\nİşlem Yapılamaz.\r\n\r\nKart Sisteme "_s
          u"Tanıtılmadı."_s };
}

// Works in two passes: every card gets its GIRISKART row first, then the menu cards alone get a
// folio person and a link row. The agency is thus looked up once, and not at all when there is no
// menu card.
void TGirisSatis::kartlariYaz(int girisId, const TKartOkuma &kartlar)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    const QDate day = m_gun;
    // An entry without an agency is stored as -1, and the same value is used for the agency lookup
    // further down.
    const int acenta = giris.ACENTAID.value_or(-1);
    QList<std::pair<const OkunanKart *, int>> menuCards;
    for (const OkunanKart &k : kartlar.kartlar()) {
        Satir r(m_sdm);
        r.gun(u"ILKTARIH"_s, day)
            .gun(u"SONTARIH"_s, day)
            .sayi(u"GIRISID"_s, girisId)
            .metin(u"KARTNO"_s, k.KARTNO, 25)
            .sayi(u"KISI"_s, k.KISI)
            .sayi(u"CCK"_s, k.CCK)
            .sayi(u"BAYAN"_s, 0)
            .sayi(u"MENU"_s, k.MENU)
            .sayi(u"KISITIP"_s, k.KISITIP)
            .sayi(u"ACENTAID"_s, acenta)
            .sayi(u"PUYENO"_s, 0)
            .sayi(u"GIRDI"_s, 0)
            .sayi(u"CIKTI"_s, 0)
            .sayi(u"KBLOKE"_s, 0);
        // The card row carries zeros here; the agency's free products are written to the person's
        // REZKISIVIRODORA row instead.
        for (int i = 1; i <= 4; ++i)
            r.sayi(u"URUNFREE"_s + QString::number(i), 0);
        db.execute(r.insertInto(u"GIRISKART"_s));
        // The key is asked for straight after the card's own insert, since a later insert into the
        // table would change what counts as the last one.
        if (k.MENU == 1)
            menuCards << std::pair { &k,
                db.lastInsertedKey(u"GIRISKART"_s, u"GIRISKARTID"_s).toInt() };
    }
    if (menuCards.isEmpty())
        return;

    // The agency's free products go with each menu guest; walk-in agencies give none.
    int free[4] = {};
    QSqlQuery a = db.query(u"SELECT TOP 1 ISMUNF, URUNFREE1, URUNFREE2, URUNFREE3, URUNFREE4 "_s
                           u"FROM PACENTA WITH(NOLOCK) WHERE ACENTAID="_s
        + QString::number(acenta));
    // The four numbers stay zero when no agency row is found as well as when ISMUNF is set.
    if (a.next() && !a.value(0).toBool()) {
        for (int i = 0; i < 4; ++i)
            free[i] = a.value(i + 1).toInt();
    }
    // Releases the result before the inserts below use the same connection.
    a.finish();

    const ParkRunState &s = m_dm.state();
    const QString kno = QString::number(s.GunlukFolyoKno);
    // The calendar day, used for ADD_DATE only. The stay dates use the business day, and the two
    // can differ for a sale made around midnight.
    const QDate today = QDate::currentDate();
    for (const auto &[card, cardId] : std::as_const(menuCards)) {
        // Each menu guest is a person of the day's folio, numbered after its last person.
        Satir p(m_sdm);
        // Names are cut to 30 characters here, while the entry row keeps 50 of the same fields.
        p.sayi(u"KNO"_s, s.GunlukFolyoKno)
            .metin(u"MKARTNO"_s, card->KARTNO, 25)
            .metin(u"AD"_s, giris.AD, 30)
            .metin(u"SOYAD"_s, giris.SOYAD, 30)
            .gun(u"CITARIHI"_s, day)
            .gun(u"COUTTARIHI"_s, day)
            .bayrak(u"CI"_s, false)
            .bayrak(u"CO"_s, false)
            .metin(u"KYAPAN"_s, vp::loginState().userCode, 15)
            .sayi(u"ADD_USERID"_s, vp::loginState().userId)
            .gun(u"ADD_DATE"_s, today);
        // SIRA is worked out inside the insert itself. After a last person numbered 7, two menu
        // guests become 8 and 9, because the second insert already sees the first; on a folio
        // without persons the numbering starts at 1.
        db.execute(u"INSERT INTO REZKISI (SIRA, "_s + p.columns()
            + u") SELECT ISNULL(MAX(SIRA),0)+1, "_s + p.values() + u" FROM REZKISI WHERE KNO="_s
            + kno);
        const int kisiId = db.lastInsertedKey(u"REZKISI"_s, u"REZKISIID"_s).toInt();
        // This row ties the new person to the entry and to the card's GIRISKART row, so it needs
        // both keys obtained above.
        Satir v(m_sdm);
        v.sayi(u"REZKISIID"_s, kisiId)
            .sayi(u"GIRISID"_s, girisId)
            .sayi(u"GIRISKARTID"_s, cardId)
            .metin(u"GKARTNO"_s, card->KARTNO, 25)
            .sayi(u"BLOKE"_s, 0)
            .sayi(u"PUYENO"_s, 0)
            .sayi(u"MENU"_s, 1)
            .sayi(u"PFOLYOTURID"_s, s.YeniKisiFolyoTuru)
            .gun(u"ADD_DATE"_s, today);
        // The array counts from 0 and the columns from 1: free[0] goes to URUNFREE1. Each
        // URUNFREEKALAN column starts at 0.
        for (int i = 0; i < 4; ++i)
            v.sayi(u"URUNFREE"_s + QString::number(i + 1), free[i])
                .sayi(u"URUNFREEKALAN"_s + QString::number(i + 1), 0);
        db.execute(v.insertInto(u"REZKISIVIRODORA"_s));
    }
}

// Builds the header from the entry and leaves the writing to writeInvoice, whose result becomes
// the FATID of the entry row. It runs inside kaydet's transaction, so an invoice never outlasts a
// sale that is rolled back.
int TGirisSatis::faturaYaz(int girisId)
{
    ParkRunState &s = m_dm.state();
    const GirisFaturaTuru tur = girisFaturaTuru(m_tur);
    // Set in the shared state before writeInvoice is called; IslemBaglami clears it when the save
    // ends.
    s.FaturaTurAdi = tur.turAdi;
    ParkInvoiceHeader header;
    // The outer trim removes the joining space when one part is empty: an empty AD with SOYAD X
    // gives X. The cut to 100 comes last, on the joined text.
    header.unvani = (giris.AD.trimmed() + u' ' + giris.SOYAD.trimmed()).trimmed().left(100);
    header.adres1 = giris.ADRES.left(100);
    header.vade = m_gun;
    header.vdNo = giris.VATNO.left(20);
    header.girisId = girisId;
    // Without an agency this is -1, and cariId below takes the same value.
    header.acentaId = giris.ACENTAID.value_or(-1);
    header.uyemId = -1;
    header.cariId = header.acentaId;
    header.fatTurId = tur.fatTurId;
    // Made from the same settings and line texts as in kaydet, so the invoice lines and the
    // postings work from the same accounts.
    const GirisHesaplari h = GirisHesaplari::from(s.Ayarlar, faturaSatirMetni1, faturaSatirMetni2);
    return m_dm.writeInvoice(header,
        girisFaturaSatirlari(tutarlar.TTUTAR, tutarlar.TDTUTAR, tutarlar.KUR, fiyatlar.DOVIZ, h));
}

// Stores side by side what was sold, from the entry's counts, and what was read, from the card
// counter. A null payment writes zero amounts and empty currencies, which is the agency case.
void TGirisSatis::girisYaz(
    int girisId, int fatId, const TKartOkuma &kartlar, const OdemeBilgisi *odeme)
{
    const GirisSayilari &n = giris.sayilar;
    const GirisTutarlari &t = tutarlar;
    const KartSayaci &k = kartlar.sayac();
    const QDate day = m_gun;
    Satir r(m_sdm);
    r.sayi(u"GIRISID"_s, girisId)
        .metin(u"DURUM"_s, GirisDurumGiris, 15)
        .sayi(u"GIRISTURID"_s, m_tur)
        .sayi(u"ACENTAID"_s, giris.ACENTAID.value_or(-1))
        .gun(u"ILKTARIH"_s, day)
        .gun(u"SONTARIH"_s, day)
        .zaman(u"SAAT"_s, timeOfDay())
        .metin(u"AD"_s, giris.AD, 50)
        .metin(u"SOYAD"_s, giris.SOYAD, 50)
        .metin(u"SEHIR"_s, giris.SEHIR, 50)
        .anahtar(u"ULKEID"_s, giris.ULKEID)
        .metin(u"VATNO"_s, giris.VATNO, 20)
        .metin(u"ADRES"_s, giris.ADRES, 200)
        .metin(u"VOUCHER"_s, giris.VOUCHER, 50)
        .sayi(u"TKISI"_s, n.TKISI)
        .sayi(u"TCCK"_s, n.TCCK)
        .sayi(u"TKISIM"_s, n.TKISIM)
        .sayi(u"TCCKM"_s, n.TCCKM)
        .sayi(u"TFREEKISI"_s, n.TFREEKISI)
        .sayi(u"TFREECCK"_s, n.TFREECCK)
        .sayi(u"TFREEKISIM"_s, n.TFREEKISIM)
        .sayi(u"TFREECCKM"_s, n.TFREECCKM)
        .sayi(u"TOPKISI"_s, t.TOPKISI)
        .sayi(u"TOPCCK"_s, t.TOPCCK)
        .sayi(u"TKISIKART"_s, k.okunan(KartCinsi::Yetiskin))
        .sayi(u"TCCKKART"_s, k.okunan(KartCinsi::Cocuk))
        .sayi(u"TKISIKARTM"_s, k.okunan(KartCinsi::MenuluYetiskin))
        .sayi(u"TCCKKARTM"_s, k.okunan(KartCinsi::MenuluCocuk))
        .tutar(u"FKISI"_s, fiyatlar.FKISI)
        .tutar(u"FCCK"_s, fiyatlar.FCCK)
        .tutar(u"FKISIM"_s, fiyatlar.FKISIM)
        .tutar(u"FCCKM"_s, fiyatlar.FCCKM)
        .tutar(u"TKISITUTAR"_s, t.TKISITUTAR)
        .tutar(u"TCCKTUTAR"_s, t.TCCKTUTAR)
        .tutar(u"TKISIMENU"_s, t.TKISIMENU)
        .tutar(u"TCCKMENU"_s, t.TCCKMENU)
        .tutar(u"DTUTAR"_s, t.DTUTAR)
        .tutar(u"KISIIND"_s, t.KISIIND)
        .tutar(u"CCKIND"_s, t.CCKIND)
        .tutar(u"TDTUTAR"_s, t.TDTUTAR)
        .metin(u"DOVIZ"_s, fiyatlar.DOVIZ, 5)
        .tutar(u"KUR"_s, t.KUR)
        .tutar(u"TTUTAR"_s, t.TTUTAR)
        .tutar(u"TUTAR"_s, t.TUTAR)
        .tutar(u"VPARA"_s, odeme ? odeme->VPARA : 0)
        .metin(u"VDOVIZ"_s, odeme ? odeme->VDOVIZ : QString(), 5)
        .tutar(u"VKUR"_s, odeme ? odeme->VKUR : 0)
        .tutar(u"PUSTU"_s, odeme ? odeme->PUSTU : 0)
        .metin(u"PDOVIZ"_s, odeme ? odeme->PDOVIZ : QString(), 5)
        .metin(u"YETKILI"_s, vp::loginState().userCode, 15)
        .anahtar(u"FATID"_s, fatId);
    m_sdm.DB.execute(r.insertInto(u"GIRIS"_s));
}

// Serves codes used by this entry and codes issued by it, and kullanildi tells them apart. The
// caller must already hold the codes' lock or have claimed the code or ticket, because nothing is
// checked here.
int TGirisSatis::girisPromEkle(
    int girisId, const QString &kod, bool kullanildi, int onlineBiletId, int webOrdersId)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    const int id = int(db.allocateKey(u"GIRISPROM"_s, u"GIRISPROMID"_s));
    Satir r(m_sdm);
    r.sayi(u"GIRISPROMID"_s, id).sayi(u"GIRISID"_s, girisId).metin(u"GIRISPROMKODU"_s, kod, 50);
    // An issued code leaves both columns out of the insert. kuponlariYazdir depends on this, as it
    // finds the codes to print by their null KULGIRISID.
    if (kullanildi)
        r.gun(u"KULTARIH"_s, m_gun).sayi(u"KULGIRISID"_s, girisId);
    r.anahtar(u"ONLINEBILETID"_s, onlineBiletId).anahtar(u"WEBORDERSID"_s, webOrdersId);
    db.execute(r.insertInto(u"GIRISPROM"_s));
    return id;
}

// A row is handled as a ticket when ONLINEBILETID is set, else as an issued code when GIRISPROMID
// is set, else as a group code. The first one already used throws, and the rollback frees those
// taken before it.
void TGirisSatis::kodlariKullan(int girisId)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    const QString day = m_sdm.SqlDateLiteral(m_gun);
    const QString entry = QString::number(girisId);
    // Each code and ticket is taken by one statement that says whether it was still free: a
    // desk that took it meanwhile has left nothing to take.
    auto usedBy = [&](const QString &where) {
        // Only builds the refusal; the callers throw it. The highest KULGIRISID is picked, so the
        // message names the latest use, and the date and number stay blank if no used row is
        // found.
        QSqlQuery q = db.query(u"SELECT TOP 1 KULTARIH, KULGIRISID FROM GIRISPROM WHERE "_s + where
            + u" AND ISNULL(KULGIRISID,0)>=1 ORDER BY KULGIRISID DESC"_s);
        const bool found = q.next();
        return Reddedildi { (found ? shortDate(q.value(0).toDateTime().date()) : QString())
            + u" Tarihinde Kullanılmış. GirisID:"_s
            + (found ? QString::number(q.value(1).toInt()) : QString()) };
    };
    for (const PromosyonSatiri &p : std::as_const(promosyonlar)) {
        const QString code = SqlQuote(p.PROMOSYONKODU);
        if (p.ONLINEBILETID > 0) {
            const QString ticket = QString::number(p.ONLINEBILETID);
            // The condition on KALAN sits in the update itself, so check and claim are one step. A
            // ticket with KALAN 2 goes to 1, then to 0; a third use changes no row and is refused.
            if (db.execute(u"UPDATE ONLINEBILET SET KULLANILAN=ISNULL(KULLANILAN,0)+1, "_s
                           u"KALAN=ISNULL(KALAN,0)-1 WHERE ONLINEBILETID="_s
                    + ticket + u" AND ISNULL(KALAN,0)>=1"_s)
                != 1) {
                QSqlQuery q = db.query(u"SELECT TOP 1 ILKTARIH, GIRISID FROM QAQ_ONLINEBILET "_s
                                       u"WHERE ONLINEBILETID="_s
                    + ticket + u" ORDER BY GIRISID DESC"_s);
                const bool found = q.next();
                throw Reddedildi { u"PromKodu: "_s + p.PROMOSYONKODU + u' '
                    + (found ? shortDate(q.value(0).toDateTime().date()) : QString())
                    + u" tarihinde kullanılmış. GirisID:"_s
                    + (found ? QString::number(q.value(1).toInt()) : QString()) };
            }
            girisPromEkle(girisId, p.PROMOSYONKODU, true, p.ONLINEBILETID, p.WEBORDERSID);
        } else if (p.GIRISPROMID > 0) {
            // A null or zero KULGIRISID means unused. If another entry has claimed the row since
            // it was listed, the update changes nothing and the sale is refused.
            if (db.execute(u"UPDATE GIRISPROM SET ORAN="_s + TFSDM::FloatToSqlStr(p.INDYUZDE)
                    + u", KULTARIH="_s + day + u", KULGIRISID="_s + entry + u" WHERE GIRISPROMID="_s
                    + QString::number(p.GIRISPROMID) + u" AND ISNULL(KULGIRISID,0)<1"_s)
                != 1)
                throw usedBy(u"GIRISPROMKODU="_s + code);
            // The row updated above keeps the GIRISID it was issued under, so the entry using the
            // code gets a row of its own as well.
            girisPromEkle(girisId, p.PROMOSYONKODU, true, 0, 0);
        } else {
            // A group code has no row until it is used: its row is written under the codes'
            // lock.
            db.lockUntilTransactionEnds(KodKilidi);
            // There is no row to claim by an update, so check and insert are two steps that the
            // lock keeps together. The same code listed twice in one sale is refused too, since
            // the second pass finds the row written by the first.
            if (db.scalar(u"SELECT COUNT(*) FROM GIRISPROM WHERE GIRISPROMKODU="_s + code
                      + u" AND ISNULL(KULGIRISID,0)>=1"_s)
                    .toInt()
                > 0)
                throw usedBy(u"GIRISPROMKODU="_s + code);
            girisPromEkle(girisId, p.PROMOSYONKODU, true, 0, 0);
        }
    }
}

QStringList TGirisSatis::yeniKodlariYaz(int girisId)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    // The codes drawn are checked against the issued codes under the codes' lock, so two desks
    // never issue one code; a code found issued makes the whole draw again.
    db.lockUntilTransactionEnds(KodKilidi);
    // Grows from round to round, so a code once found in the table is rejected in every later draw
    // without another query.
    QSet<QString> issued;
    QStringList codes;
    for (int round = 0;; ++round) {
        // Rounds 0 to 100 give 101 draws. After that the exception rolls the whole sale back, so
        // the loop cannot hold the lock for ever.
        if (round > 100)
            throw std::runtime_error("Yeni promosyon kodu üretilemedi");
        // The number passed is TKISI plus TCCK, so 2 and 1 pass 3; the menu and free counts are
        // left out.
        codes = yeniPromosyonKodlari(giris.sayilar.TKISI + giris.sayilar.TCCK,
            [&issued](const QString &code) { return issued.contains(code); });
        // Nothing to issue: leaving here also avoids an empty IN list in the query below.
        if (codes.isEmpty())
            return codes;
        QStringList quoted;
        for (const QString &c : std::as_const(codes))
            quoted << SqlQuote(c);
        QSqlQuery q = db.query(u"SELECT GIRISPROMKODU FROM GIRISPROM WHERE GIRISPROMKODU IN ("_s
            + quoted.join(u',') + u')');
        bool taken = false;
        // Reads all matches and does not stop at the first, so the next draw avoids every one of
        // them.
        while (q.next()) {
            issued << q.value(0).toString();
            taken = true;
        }
        if (!taken)
            break;
    }
    // Written only once a whole draw is free, and still under the lock taken above.
    for (const QString &code : std::as_const(codes))
        girisPromEkle(girisId, code, false, 0, 0);
    return codes;
}

void TGirisSatis::kuponlariYazdir(int girisId)
{
    // Without an output target the codes remain issued and saved, but nothing is printed.
    if (!ciktilar)
        return;
    const double tutar = tutarlar.TTUTAR;
    // The sale is saved: a voucher that cannot be printed is told, and the sale stands.
    try {
        const QDate day = m_gun;
        TDDSet entry(nullptr, &m_sdm);
        entry.eAllowedUpdateKinds = {};
        entry.setCommandText(
            u"SELECT * FROM GIRIS WITH(NOLOCK) WHERE GIRISID="_s + QString::number(girisId));
        entry.open();
        TDDSet codes(nullptr, &m_sdm);
        codes.eAllowedUpdateKinds = {};
        // A promotion row holds neither the entry's date nor its total, so both are added as
        // calculated fields. They are set up before the dataset is opened, and their values are
        // captured by copy.
        codes.addCalculatedField(u"GIRISTARIHI"_s, vp::FieldKind::Date);
        codes.addCalculatedField(u"TUTAR"_s, vp::FieldKind::Float);
        codes.OnCalcFields = [day, tutar](TDDSet &set) {
            set.fieldByName(u"GIRISTARIHI"_s).setValue(day.startOfDay());
            set.fieldByName(u"TUTAR"_s).setValue(tutar);
        };
        // The null test leaves out the codes this entry used, whose rows carry the same GIRISID.
        // An entry that used one code and issued three prints three vouchers.
        codes.setCommandText(u"SELECT * FROM GIRISPROM WITH(NOLOCK) WHERE GIRISID="_s
            + QString::number(girisId) + u" AND KULGIRISID IS NULL ORDER BY GIRISPROMID"_s);
        codes.open();
        vp::PrintTextReport(m_sdm, *ciktilar, VoucherLayout, &entry, &codes, promosyonYazicisi);
    } catch (const vp::SilentAbort &) {
        // Its message has been shown.
    } catch (const std::exception &e) {
        m_sdm.ShowMessageForm(u"Promosyon Kuponu Yazdırılamadı: "_s + vp::sql::errorMessage(e));
    }
}

} // namespace vp::park
