/*
 * Loads credit on a spending card and prints its receipt. One of the two prepare methods fills the
 * record t with the holder and the balance, the setters recompute the lira amount, KrediOnayla
 * checks the payment, save posts it and printReceipt prints t. Credit is a negative sum of BORC,
 * so a loading lowers the balance. The first balance is read with NOLOCK; save reads it again
 * under the card's lock and replaces the figures in t.
 */
#include "park/creditloading.h"

#include "core/sqlquote.h"
#include "core/textutils.h"
#include "core/tfsdm.h"
#include "park/parktables.h"
#include "park/spendingsupport.h"
#include "park/tfdm.h"
#include "platform/sql/sqlconnection.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace vp::park {

namespace {

    /// The person number a hotel guest's lines carry: the folio person's SIRA as text.
    const QString HotelPersonLines
        = u"SUBSTRING(ISNULL(F.KISINO,''),1,3)=CONVERT(NVARCHAR(3),K.SIRA)"_s;

} // namespace

// Reads nothing from the database: prepare must follow for a park card, prepareHotel for a hotel
// guest, since save picks the connection, the departments and the person number by the hotel flag
// alone.
CreditLoading::CreditLoading(TFDM &dm, const QString &kartNo, const QString &layout, bool hotel)
    : m_dm(dm)
    , m_sdm(dm.sdm())
    , m_kartNo(kartNo)
    , m_layout(layout)
    , m_hotel(hotel)
{
}

// The current person must already be set in the run state, as both the balance and REZKISIID come
// from it. A person without lines gets 0 through ISNULL.
void CreditLoading::prepare(int folyoNo, const QString &ad, const QString &soyad)
{
    const int kisi = m_dm.state().AktifKisiId;
    m_folyoNo = folyoNo;
    t = CreditRecord();
    t.KARTBAKIYE
        = m_sdm.DB
              .scalar(u"SELECT ISNULL(SUM(BORC),0) FROM FOLYOISL WITH(NOLOCK) WHERE RECID="_s
                  + QString::number(kisi))
              .toDouble();
    t.AD = ad;
    t.SOYAD = soyad;
    t.REZKISIID = kisi;
}

bool CreditLoading::prepareHotel()
{
    t = CreditRecord();
    // A park without a hotel has no hotel guests.
    if (!m_sdm.hotelConnectionConfigured()) {
        m_sdm.ShowMessageForm(u"Kart Bulunamadı"_s);
        return false;
    }
    vp::sql::SqlConnection &hotel = m_sdm.DBEnt;
    hotel.ensureOpen();
    // The outer join keeps a guest who has no folio lines yet, with balance 0. When several guests
    // of open folios carry the card, the lowest REZKISIID is taken, since only the first row is
    // read.
    QSqlQuery q = hotel.query(
        u"SELECT K.REZKISIID, K.KNO, ISNULL(K.AD,'') AS AD, ISNULL(K.SOYAD,'') AS SOYAD, "_s
        u"R.ODANO, ISNULL(SUM(F.BORC),0) AS BAKIYE, K.SIRA FROM REZKISI K WITH(NOLOCK) "_s
        u"INNER JOIN RES R WITH(NOLOCK) ON R.KNO=K.KNO "_s
        u"LEFT OUTER JOIN FOLYOISL F WITH(NOLOCK) ON F.FOLYONO=K.KNO AND "_s
        + HotelPersonLines + u" WHERE K.MKARTNO="_s + SqlQuote(m_kartNo) + u" AND R.DURUM="_s
        + SqlQuote(FolyoAcik)
        + u" GROUP BY K.REZKISIID, K.KNO, K.AD, K.SOYAD, R.ODANO, K.SIRA ORDER BY K.REZKISIID"_s);
    if (!q.next()) {
        q.finish();
        m_sdm.ShowMessageForm(u"Kart Bulunamadı"_s);
        return false;
    }
    t.REZKISIID = q.value(0).toInt();
    m_folyoNo = q.value(1).toInt();
    t.AD = q.value(2).toString();
    t.SOYAD = q.value(3).toString();
    t.KARTBAKIYE = q.value(5).toDouble();
    // Cut to three characters because HotelPersonLines compares no more than the first three of
    // KISINO; save posts the loading with this number.
    m_kisiNo = q.value(6).toString().left(3);
    q.finish();
    m_dm.state().AktifKisiId = t.REZKISIID;
    return true;
}

double CreditLoading::hotelBalance()
{
    return m_sdm.DBEnt
        .scalar(u"SELECT ISNULL(SUM(F.BORC),0) FROM REZKISI K INNER JOIN FOLYOISL F ON "_s
                u"F.FOLYONO=K.KNO AND "_s
            + HotelPersonLines + u" WHERE K.REZKISIID="_s + QString::number(t.REZKISIID))
        .toDouble();
}

void CreditLoading::setDoviz(const QString &doviz)
{
    m_doviz = doviz;
    TutarHesapla();
}

void CreditLoading::setAmount(double amount)
{
    t.VPARA = amount;
    m_amountIsNumber = true;
    TutarHesapla();
}

void CreditLoading::setAmountText(const QString &text)
{
    const std::optional<double> amount = ParseTypedNumber(text);
    // An empty box counts as a number, so amountIsNumber stays true, yet it pays 0 and KrediOnayla
    // still refuses it.
    m_amountIsNumber = amount.has_value() || text.trimmed().isEmpty();
    t.VPARA = amount.value_or(0);
    TutarHesapla();
}

// VISA is priced at the TL rate. As an example, 10 in a currency whose rate is 34.5678 makes
// 345.678 and loads 345.68.
void CreditLoading::TutarHesapla()
{
    const QString rateCurrency = m_doviz == DovizVisa ? DovizTL : m_doviz;
    // Credit is money in lira: what a rate makes of the payment is loaded to the cent.
    t.KPARA
        = Yuvarla2(t.VPARA * KurGetir(m_sdm, rateCurrency, m_dm.state().Ayarlar.KrediKurKolonu));
}

bool CreditLoading::KrediOnayla()
{
    TutarHesapla();
    if (!m_amountIsNumber || t.VPARA <= 0) {
        m_sdm.ShowMessageForm(u"Lütfen Geçerli Bir Tutar Giriniz."_s);
        return false;
    }
    if (t.KPARA <= 0) {
        m_sdm.ShowMessageForm(u"Döviz Kurları Girilmemiş"_s);
        return false;
    }
    t.DOVIZKODU = m_doviz;
    t.TARIH = m_sdm.ProgramDate();
    t.SAAT = simdi();
    t.SONKREDI = t.KARTBAKIYE - t.KPARA;
    return true;
}

bool CreditLoading::save()
{
    ParkRunState &s = m_dm.state();
    const ParkSettings &a = s.Ayarlar;
    const bool visa = m_doviz == DovizVisa;
    const QString code = visa ? DovizTL : m_doviz;
    const QString dept = m_hotel ? (visa ? a.OtelDepartmanKoduVisa : a.OtelDepartmanKoduNakit)
                                 : (visa ? a.DepartmanKoduVisa : a.DepartmanKoduNakit);
    s.AktifFatId = -1;
    if (t.KPARA <= 0)
        return false;
    const QString note = u"KartNo:"_s + m_kartNo
        + (m_hotel ? u" Kredi Yukleme Islemi-AQUA"_s : u" Kredi Yukleme Islemi"_s);
    vp::sql::SqlConnection &c = BakiyeBaglantisi(m_sdm, m_hotel ? SubeOtel : SubePark);
    PostingConnection posting(m_dm, c);
    double balance = 0;
    {
        vp::sql::ScopedTransaction transaction(c);
        // The balance the receipt shows is read under the card's lock, so that a loading or a
        // spending of another desk at the same moment is counted before or after this one.
        balance = BakiyeKilitle(m_dm, m_hotel ? SubeOtel : SubePark, t.REZKISIID, m_folyoNo);
        // The call above is still needed for the lock, but a guest's figure comes from the folio
        // lines of that guest's own person number.
        if (m_hotel)
            balance = hotelBalance();
        // Both amounts go in negative, as credit: KPARA in lira and VPARA in the currency paid.
        m_dm.FolyoIslemEkle(-1, m_hotel ? m_kisiNo : u"1"_s, m_folyoNo, dept, note.left(60),
            QString(), -t.KPARA, code, -t.VPARA);
        transaction.commit();
    }
    // Changed only after the commit, so a failed posting leaves t as it was. If the dialog showed
    // -50 and another desk has since posted a spending of 20, loading 100 puts -30 and -130 on the
    // receipt.
    t.KARTBAKIYE = balance;
    t.SONKREDI = balance - t.KPARA;
    return true;
}

bool CreditLoading::printReceipt(vp::ReportOutputs *outputs)
{
    ReceiptRecord r(m_sdm);
    r.add(u"KARTBAKIYE"_s, vp::FieldKind::Float, t.KARTBAKIYE)
        .add(u"DOVIZKODU"_s, vp::FieldKind::Text, t.DOVIZKODU)
        .add(u"VPARA"_s, vp::FieldKind::Float, t.VPARA)
        .add(u"KPARA"_s, vp::FieldKind::Float, t.KPARA)
        .add(u"AD"_s, vp::FieldKind::Text, t.AD)
        .add(u"SOYAD"_s, vp::FieldKind::Text, t.SOYAD)
        .add(u"REZKISIID"_s, vp::FieldKind::Integer, t.REZKISIID)
        .add(u"TARIH"_s, vp::FieldKind::Date, t.TARIH.startOfDay())
        .add(u"SAAT"_s, vp::FieldKind::DateTime, t.SAAT)
        .add(u"ILKKREDI"_s, vp::FieldKind::Float, QVariant())
        .add(u"SONKREDI"_s, vp::FieldKind::Float, t.SONKREDI);
    return vp::park::printReceipt(
        m_sdm, outputs, m_layout + u".RPF"_s, [&r]() -> TDDSet & { return r.dataset(); });
}

} // namespace vp::park
