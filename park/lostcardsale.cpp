/*
 * Sells a spending card for the lost-card fee, either in place of a lost card or to a new person.
 * The screen first calls setLostCard (when there is one) and setNewCard, which check the numbers
 * and keep them in the object. sell then repeats the decisive checks under a lock, because card
 * use and balance may have changed in between. Its rows are written in one transaction, and a
 * refusal inside it is thrown as a Refusal, which undoes the writes and becomes a plain false.
 */
#include "park/lostcardsale.h"

#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "core/tfsdm.h"
#include "park/parktables.h"
#include "park/satir.h"
#include "park/spendingsupport.h"
#include "park/tfdm.h"
#include "platform/sql/sqlconnection.h"

using namespace Qt::StringLiterals;

namespace vp::park {

// Lengths are counted after trimming, so a name of blanks fails. "Ay" passes as a name and a
// number of 10 characters passes, while 9 does not. Only the length of the number is tested, not
// its characters.
bool guestRecordComplete(TFSDM &sdm, const GuestRecord &guest)
{
    if (guest.AD.trimmed().length() > 1 && guest.SOYAD.trimmed().length() > 1
        && guest.VATNO.trimmed().length() > 9)
        return true;
    sdm.ShowMessageForm(u"Lütfen Doldurunuz"_s);
    return false;
}

LostCardSale::LostCardSale(TFDM &dm)
    : m_dm(dm)
    , m_sdm(dm.sdm())
{
}

double LostCardSale::fee() const { return m_dm.state().Ayarlar.lostCardFee(); }

bool LostCardSale::setLostCard(const QString &kartNo)
{
    // Cleared first, so that a failed lookup leaves hasLostCard() false and no earlier card can
    // slip into the sale.
    m_lostCard.clear();
    const QString card = kartNo.trimmed();
    const bool found = BakiyeBul(m_dm, card);
    TDDSet &b = m_dm.tBakiye;
    // Only a card of the park's own folios is replaced here: a hotel guest's card belongs to
    // the hotel's front office.
    const bool park = found && b.fieldByName(u"PSUBEID"_s).AsInteger() == SubePark;
    // The posting dataset is put back on the main connection if it stands on another one here. It
    // is closed before its connection changes, and this happens before the refusal below so that
    // both outcomes leave it the same.
    if (m_dm.tFolyoIsl.connection() != &m_sdm.DB) {
        m_dm.tFolyoIsl.close();
        m_dm.tFolyoIsl.setConnection(&m_sdm.DB);
    }
    if (!park) {
        m_sdm.ShowMessageForm(card + u" nolu harcama kartı bulunamadı."_s);
        return false;
    }
    // The holder, folio and balance are kept only after the card is accepted. The balance is a
    // snapshot for the screen's question about payment; sell reads it again under lock.
    m_lostCard = card;
    m_lostKisiId = b.fieldByName(u"REZKISIID"_s).AsInteger();
    m_lostKno = b.fieldByName(u"KNO"_s).AsInteger();
    m_lostBalance = b.fieldByName(u"BAKIYE"_s).AsFloat();
    return true;
}

// Shows the reason and returns true when the card may not be sold. The first call, at card
// reading, uses NOLOCK and may see uncommitted rows. The second, inside the sale, drops that hint
// on the two tables of cards in use, so that it reads committed state.
bool LostCardSale::newCardRefused(const QString &kartNo, bool underLock)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    const QString card = SqlQuote(kartNo);
    const QString day = SqlTarih(m_sdm);
    const QString noLock = underLock ? QString() : u" WITH(NOLOCK)"_s;
    auto refused = [this](const QString &message) {
        m_sdm.ShowMessageForm(message);
        return true;
    };
    if (kartNo.length() != KartNoUzunlugu)
        return refused(u"Kart Uzunluğu Yanlış"_s);
    // A card is in use when a person whose CITARIHI is the program's day already carries it.
    if (db.scalar(u"SELECT COUNT(*) FROM REZKISI"_s + noLock + u" WHERE CITARIHI="_s + day
              + u" AND MKARTNO="_s + card)
            .toInt()
        > 0)
        return refused(u"Kart Kullanımda"_s);
    // An entry card blocks the number as long as its last day is today or later; one that ended
    // yesterday does not.
    if (db.scalar(u"SELECT COUNT(*) FROM GIRISKART"_s + noLock + u" WHERE SONTARIH>="_s + day
              + u" AND KARTNO="_s + card)
            .toInt()
        > 0)
        return refused(u"Kart Kullanımda İşlem Yapılamaz."_s);
    // The number has to lie inside a KARTLAR range of the lost-card kind, both ends included. No
    // matching range means the card was never set aside for replacement.
    if (db.scalar(u"SELECT COUNT(*) FROM KARTLAR WITH(NOLOCK) WHERE TUR2="_s
              + SqlQuote(KartKullanimKayip) + u" AND BASLANGIC<="_s + card + u" AND BITIS>="_s
              + card)
            .toInt()
        == 0)
        return refused(u"Kart No Yanlış"_s);
    return false;
}

bool LostCardSale::setNewCard(const QString &kartNo)
{
    // Forgets the previous card first, so after a refusal sell stops on the empty number.
    m_newCard.clear();
    const QString card = kartNo.trimmed();
    if (newCardRefused(card, false))
        return false;
    m_newCard = card;
    return true;
}

// Without a lost card there is no credit to draw on, so payment is needed. With one, the answer
// rests on the balance read by setLostCard, so call this after it.
bool LostCardSale::paymentNeeded() const
{
    return !hasLostCard() || !BakiyeYeterli(m_lostBalance, fee());
}

GuestRecord LostCardSale::newGuest() const
{
    GuestRecord g;
    g.MKARTNO = m_newCard;
    g.TARIH = m_sdm.ProgramDate();
    g.KNO = m_dm.state().GunlukFolyoKno;
    return g;
}

// Checks the input and works out the payment before opening the transaction, so that messages
// about money or guest data hold no locks. The caller must have run setNewCard, and must pass a
// guest when there is no lost card and a payment when paymentNeeded() says so.
bool LostCardSale::sell(const GuestRecord *guest, const OdemeBilgisi *payment)
{
    ParkRunState &s = m_dm.state();
    const ParkSettings &a = s.Ayarlar;
    s.AktifIslemTuru = IslemKayipKart;
    const double f = fee();
    // Missing input ends the call without a message. This test also guarantees that guest is not
    // null where it is dereferenced below.
    if (m_newCard.isEmpty() || (!hasLostCard() && !guest) || (paymentNeeded() && !payment))
        return false;
    if (!hasLostCard() && !guestRecordComplete(m_sdm, *guest))
        return false;

    // The payment as the payment dialog figured it; its amount in the paid currency at the rate
    // of credit loading.
    QString dept;
    QString currency;
    double rate = 1;
    if (payment) {
        const QString entryRates = a.GirisKurKolonu;
        // Two rate columns are at work: the entry rates decide whether the money covers the fee,
        // and the credit-loading rates further down convert the posted amount. With no change
        // currency given, the paid currency is used for it.
        const OdemeSonucu r = odemeHesapla(f, payment->VPARA, payment->VDOVIZ,
            payment->PDOVIZ.isEmpty() ? payment->VDOVIZ : payment->PDOVIZ,
            [this, &entryRates](const QString &c) { return KurGetir(m_sdm, c, entryRates); });
        if (!r.karsilar) {
            m_sdm.ShowMessageForm(u"Alınan Ödeme Tutarı Karşılamıyor."_s);
            return false;
        }
        // Visa arrives in the currency field but is a way of paying: it selects its own department
        // and is posted in TL.
        const bool visa = payment->VDOVIZ == DovizVisa;
        dept = visa ? a.DepartmanKoduVisa : a.DepartmanKoduNakit;
        currency = visa ? DovizTL : payment->VDOVIZ;
        rate = KurGetir(m_sdm, currency, a.KrediKurKolonu);
        // The fee is divided by this rate in the payment posting, so zero must stop here.
        if (rate <= 0) {
            m_sdm.ShowMessageForm(u"Döviz Kurları Girilmemiş"_s);
            return false;
        }
    }

    vp::sql::SqlConnection &db = m_sdm.DB;
    const int folyo = hasLostCard() ? m_lostKno : s.GunlukFolyoKno;
    const QDate day = m_sdm.ProgramDate();
    const QDate today = QDate::currentDate();
    const QString newCard = SqlQuote(m_newCard);
    PostingConnection posting(m_dm, db);
    const int previousPerson = s.AktifKisiId;
    int kisiId = 0;
    try {
        vp::sql::ScopedTransaction transaction(db);
        // The lock comes before the second card check. A second desk selling the same card waits
        // here, and then finds the card in use.
        db.lockUntilTransactionEnds(KartKilidi);
        if (newCardRefused(m_newCard, true))
            throw Refusal {};
        if (hasLostCard()) {
            // The balance is read again under lock, since the card may have been spent from after
            // setLostCard. It decides only when no payment was taken.
            const double balance = BakiyeKilitle(m_dm, SubePark, m_lostKisiId, m_lostKno);
            if (!payment && !BakiyeYeterli(balance, f))
                throw Refusal { u"Bakiye Yetersiz"_s };
            Satir k(m_sdm);
            k.metin(u"KARTNO"_s, m_lostCard, 50)
                .gun(u"TARIH"_s, today)
                .zaman(u"SAAT"_s, QDateTime(QDate(1899, 12, 30), QTime::currentTime()))
                .metin(u"YETKILI"_s, vp::loginState().userName, 15)
                .metin(u"ACIKLAMA"_s, u"Yeni Kart No:"_s + m_newCard, 50);
            db.execute(k.insertInto(u"KAYIPKART"_s));
            kisiId = m_lostKisiId;
        } else {
            Satir p(m_sdm);
            p.sayi(u"KNO"_s, s.GunlukFolyoKno)
                .metin(u"MKARTNO"_s, m_newCard, 25)
                .gun(u"CITARIHI"_s, day)
                .gun(u"COUTTARIHI"_s, day)
                .bayrak(u"CI"_s, false)
                .bayrak(u"CO"_s, false)
                .metin(u"KYAPAN"_s, vp::loginState().userName, 15)
                .metin(u"AD"_s, guest->AD.trimmed(), 30)
                .metin(u"SOYAD"_s, guest->SOYAD.trimmed(), 30)
                .sayi(u"ADD_USERID"_s, vp::loginState().userId)
                .gun(u"ADD_DATE"_s, today);
            // SIRA is the next place within the folio, computed by the insert itself. The
            // aggregate gives one row even for an empty folio, so the first person gets 1.
            db.execute(u"INSERT INTO REZKISI (SIRA, "_s + p.columns()
                + u") SELECT ISNULL(MAX(SIRA),0)+1, "_s + p.values() + u" FROM REZKISI WHERE KNO="_s
                + QString::number(s.GunlukFolyoKno));
            kisiId = db.lastInsertedKey(u"REZKISI"_s, u"REZKISIID"_s).toInt();
            Satir v(m_sdm);
            v.sayi(u"REZKISIID"_s, kisiId)
                .metin(u"VATNO"_s, guest->VATNO.trimmed(), 11)
                .sayi(u"PFOLYOTURID"_s, s.YeniKisiFolyoTuru)
                .gun(u"ADD_DATE"_s, today);
            db.execute(v.insertInto(u"REZKISIVIRODORA"_s));
        }
        s.AktifKisiId = kisiId;
        s.AktifFatId = -1;
        // The payment is posted negative and the fee positive. A fee of 50 paid at the desk adds
        // -50 and +50 and leaves the balance alone. Without payment only +50 is posted, so a
        // credit of -80 shrinks to -30. Paid in a currency at rate 40, the foreign amount is -50 /
        // 40 = -1.25.
        if (payment)
            m_dm.FolyoIslemEkle(-1, u"3"_s, folyo, dept,
                (m_newCard + u" Kayip Kart Tahsilatı"_s).left(60), QString(), -f, currency,
                -f / rate);
        m_dm.FolyoIslemEkle(-1, u"3"_s, folyo, a.DepartmanKoduKayipKart,
            (m_newCard + u" Kayip Kart Bedeli"_s).left(60), QString(), f, DovizTL, f);
        if (hasLostCard()) {
            // The old number is part of the WHERE below: if the person no longer carries it, no
            // row changes and the whole sale is refused.
            const QString lost = SqlQuote(m_lostCard);
            // The person keeps its postings, and with them the credit, under the new card.
            if (db.execute(u"UPDATE REZKISI SET MKARTNO="_s + newCard + u" WHERE REZKISIID="_s
                    + QString::number(m_lostKisiId) + u" AND MKARTNO="_s + lost)
                != 1)
                throw Refusal { m_lostCard + u" nolu harcama kartı bulunamadı."_s };
            db.execute(u"UPDATE GIRISKART SET KARTNO="_s + newCard + u", IPTALKARTNO="_s + lost
                + u" WHERE SONTARIH>="_s + m_sdm.SqlDateLiteral(day) + u" AND KARTNO="_s + lost);
        }
        transaction.commit();
    } catch (...) {
        // A person written in the transaction is gone with it.
        s.AktifKisiId = previousPerson;
        m_dm.tFolyoIsl.close();
        // Rethrowing sorts the two outcomes: a Refusal ends as false, and other exceptions pass on
        // to the caller.
        try {
            throw;
        } catch (const Refusal &r) {
            // An empty message means newCardRefused has already shown its reason.
            if (!r.message.isEmpty())
                m_sdm.ShowMessageForm(r.message);
            return false;
        }
    }
    m_sdm.ShowMessageForm(u"İşlem Tamamlandı."_s);
    return true;
}

} // namespace vp::park
