/*
 * Identifies the card laid on the spending-card desk, exchanges an entry card for a spending card
 * and keeps the holder's name and identity number. readCard fills the shared record and tells the
 * screen which step follows: refund, first credit, more credit or the exchange. For an exchange,
 * readSpendingCard tests the new card and issue writes it, which relies on the entry id and
 * GKARTNO left by readCard. IlkKrediYukle later writes the person data as it then stands in the
 * record. The current person and the sale kind are handed to the postings through the run state.
 */
#include "park/spendingcarddesk.h"

#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "core/tfsdm.h"
#include "park/parktables.h"
#include "park/satir.h"
#include "park/spendingsupport.h"
#include "park/tfdm.h"
#include "platform/sql/sqlconnection.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace vp::park {

namespace {

    const QString CRLF = u"\r\n"_s;

    /// A person of an open folio who carries the card and whose park record is blocked.
    QString blockedSql(const QString &card)
    {
        // The inner join on REZKISIVIRODORA means that a person without a park record there does
        // not count as blocked.
        return u"SELECT COUNT(*) FROM REZKISIVIRODORA V WITH(NOLOCK) "_s
               u"INNER JOIN REZKISI K WITH(NOLOCK) ON K.REZKISIID=V.REZKISIID "_s
               u"INNER JOIN RES R WITH(NOLOCK) ON R.KNO=K.KNO WHERE K.MKARTNO="_s
            + card + u" AND V.BLOKE=1 AND R.DURUM="_s + SqlQuote(FolyoAcik);
    }

    QString lostSql(const QString &card)
    {
        return u"SELECT COUNT(*) FROM KAYIPKART WITH(NOLOCK) WHERE KARTNO="_s + card;
    }

    QString rangeSql(const QString &card)
    {
        // readSpendingCard appends further AND conditions to this text, so it must go on ending
        // inside its WHERE clause.
        return u"SELECT COUNT(*) FROM KARTLAR WITH(NOLOCK) WHERE BASLANGIC<="_s + card
            + u" AND BITIS>="_s + card;
    }

    /// Today's day card rows that carry the card as their number.
    QString inUseSql(const QString &card, const QString &day, bool noLock)
    {
        // The early check reads with NOLOCK and may see uncommitted rows; issue repeats it without
        // the hint once it holds the card lock, and that answer decides.
        return u"SELECT COUNT(*) FROM GIRISKART"_s + (noLock ? u" WITH(NOLOCK)"_s : QString())
            + u" WHERE KARTNO="_s + card + u" AND ILKTARIH="_s + day;
    }

    QDate dateOf(const QVariant &v) { return v.toDateTime().date(); }

} // namespace

int deskFolioKind(int girisTuru)
{
    // 0 stands for an entry kind without a folio kind, such as the -1 that readCard gives a person
    // without an entry.
    switch (girisTuru) {
    case GirisAcenta:
        return FolyoAcenta;
    case GirisYerliMunferit:
        return FolyoYerliMunferit;
    case GirisYabanciMunferit:
        return FolyoYabanciMunferit;
    default:
        return 0;
    }
}

SpendingCardDesk::SpendingCardDesk(TFDM &dm)
    : m_dm(dm)
    , m_sdm(dm.sdm())
{
}

// Dropping the record is what sets a refused first card apart from a refused spending card:
// readSpendingCard shows its message and keeps the record, so that another card can be tried.
bool SpendingCardDesk::refuseCard(const QString &message)
{
    m_sdm.ShowMessageForm(message);
    discardRecord();
    return false;
}

DeskCardRead SpendingCardDesk::readCard(const QString &kartNo)
{
    // Blank input is refused without a message and leaves the record as it was.
    const QString k = kartNo.trimmed();
    if (k.isEmpty())
        return DeskCardRead::Refused;
    vp::sql::SqlConnection &db = m_sdm.DB;
    const QString card = SqlQuote(k);
    const QString day = SqlTarih(m_sdm);
    auto refused = [this](const QString &message) {
        refuseCard(message);
        return DeskCardRead::Refused;
    };

    // The refusals run before any search for the holder, so a card that has left, is blocked, lost
    // or undefined changes neither the current person nor the sale kind. A NULL KBLOKE counts as
    // not blocked here.
    if (db.scalar(u"SELECT COUNT(*) FROM GIRISKART WITH(NOLOCK) WHERE KARTNO="_s + card
              + u" AND ILKTARIH="_s + day + u" AND PUYENO=0 AND CIKTI=1 AND ISNULL(KBLOKE,0)=0"_s)
            .toInt()
        > 0)
        return refused(k + u" nolu Çıkış Yapmış. İşlem Yapılamaz."_s);
    if (db.scalar(blockedSql(card)).toInt() > 0)
        return refused(k + u" nolu Kart Blokeli. İşlem Yapılamaz."_s);
    if (db.scalar(lostSql(card)).toInt() > 0)
        return refused(k + u" nolu Kart Kayıp Kart Listesinde. İşlem Yapılamaz."_s);
    if (db.scalar(rangeSql(card)).toInt() == 0)
        return refused(k + u" nolu Kart Tanımlı Değil. İşlem Yapılamaz."_s);

    ParkRunState &s = m_dm.state();
    // The spending card of a folio person: the newest person of an open folio that carries it.
    QSqlQuery p = db.query(
        u"SELECT TOP 1 K.REZKISIID, R.KNO, ISNULL(K.AD,'') AS AD, ISNULL(K.SOYAD,'') AS SOYAD, "_s
        u"K.CITARIHI, K.COUTTARIHI, ISNULL(G.GIRISTURID,-1) AS GIRISTURID, "_s
        u"CASE WHEN ISNULL(V.VATNO,'')<>'' THEN V.VATNO ELSE ISNULL(G.VATNO,'') END AS VATNO, "_s
        u"ISNULL((SELECT MAX(ISNULL(F.IT,0)) FROM FOLYOISL F WITH(NOLOCK) "_s
        u"WHERE F.RECID=K.REZKISIID),0) AS IT "_s
        u"FROM REZKISI K WITH(NOLOCK) INNER JOIN RES R WITH(NOLOCK) ON R.KNO=K.KNO "_s
        u"LEFT OUTER JOIN REZKISIVIRODORA V WITH(NOLOCK) ON V.REZKISIID=K.REZKISIID "_s
        u"LEFT OUTER JOIN GIRIS G WITH(NOLOCK) ON G.GIRISID=V.GIRISID "_s
        u"WHERE K.MKARTNO="_s
        + card + u" AND R.DURUM="_s + SqlQuote(FolyoAcik) + u" ORDER BY K.REZKISIID DESC"_s);
    // The outer joins keep a person without park record or entry: GIRISTURID is then -1. VATNO
    // comes from the person's own park record and falls back to the entry's when that is empty.
    if (p.next()) {
        DeskRecord r;
        r.REZKISIID = p.value(0).toInt();
        r.ADI = p.value(2).toString();
        r.SOYAD = p.value(3).toString();
        r.ILKTARIH = dateOf(p.value(4));
        r.SONTARIH = dateOf(p.value(5));
        r.GIRISTURID = p.value(6).toInt();
        r.VATNO = p.value(7).toString();
        r.KARTNO = k;
        // The highest IT among the person's folio lines, 0 when there are none. A person with no
        // postings gets FirstCredit, and one whose first credit was posted with IT 1 gets
        // MoreCredit.
        const int lastKind = p.value(8).toInt();
        m_folyoNo = p.value(1).toInt();
        p.finish();
        record = r;
        m_girisTuru = r.GIRISTURID;
        s.AktifKisiId = r.REZKISIID;
        // The refund tab wins over the credit steps, whatever was posted before.
        if (refundTab) {
            s.AktifIslemTuru = IslemCikisIade;
            return DeskCardRead::Refund;
        }
        // The sale kind is not set on this path; IlkKrediYukle sets it to IslemIlkKredi.
        if (lastKind < 1)
            return DeskCardRead::FirstCredit;
        s.AktifIslemTuru = IslemEkKredi;
        return DeskCardRead::MoreCredit;
    }
    p.finish();

    // issue moves the entry card's number from KARTNO to GKARTNO. Without this search an exchanged
    // entry card would fall through to the KARTNO search below and be reported as not found
    // instead of as already exchanged.
    QSqlQuery given = db.query(u"SELECT TOP 1 G.AD, G.SOYAD, K.KARTNO FROM GIRIS G WITH(NOLOCK) "_s
                               u"INNER JOIN GIRISKART K WITH(NOLOCK) ON K.GIRISID=G.GIRISID "_s
                               u"WHERE K.GKARTNO="_s
        + card + u" AND G.SONTARIH>="_s + day + u" ORDER BY G.GIRISID DESC"_s);
    if (given.next()) {
        const QString text = k + u" nolu Giriş Kartına Daha Önce Harcama Kartı Verilmiş!"_s + CRLF
            + CRLF + u"Ad:"_s + given.value(0).toString() + u" Soyad:"_s + given.value(1).toString()
            + u" Kart No:"_s + given.value(2).toString();
        given.finish();
        return refused(text);
    }
    given.finish();

    // An entry card not yet exchanged still stands in KARTNO. The newest entry whose last day has
    // not passed is taken.
    QSqlQuery e = db.query(u"SELECT TOP 1 G.GIRISID, ISNULL(G.AD,'') AS AD, "_s
                           u"ISNULL(G.SOYAD,'') AS SOYAD, G.ILKTARIH, G.SONTARIH, G.GIRISTURID, "_s
                           u"ISNULL(G.VATNO,'') AS VATNO FROM GIRIS G WITH(NOLOCK) "_s
                           u"INNER JOIN GIRISKART K WITH(NOLOCK) ON K.GIRISID=G.GIRISID "_s
                           u"WHERE K.KARTNO="_s
        + card + u" AND G.SONTARIH>="_s + day + u" ORDER BY G.GIRISID DESC"_s);
    if (!e.next()) {
        e.finish();
        return refused(k + u" nolu Kart bulunamadı!"_s);
    }
    DeskRecord r;
    m_girisId = e.value(0).toInt();
    r.ADI = e.value(1).toString();
    r.SOYAD = e.value(2).toString();
    r.ILKTARIH = dateOf(e.value(3));
    r.SONTARIH = dateOf(e.value(4));
    r.GIRISTURID = e.value(5).toInt();
    r.VATNO = e.value(6).toString();
    // Both numbers are the entry card's until the exchange; issue finds the row to change by
    // GKARTNO.
    r.GKARTNO = k;
    r.KARTNO = k;
    e.finish();
    record = r;
    m_girisTuru = r.GIRISTURID;
    // An entry card has no folio person yet, so there is nothing to refund and the desk leaves the
    // refund tab.
    refundTab = false;
    // An agency entry carries the group's name, not the guest's: the cashier types them.
    if (r.GIRISTURID == GirisAcenta && r.VATNO.isEmpty()) {
        record.ADI.clear();
        record.SOYAD.clear();
        return DeskCardRead::EntryCardNeedsPerson;
    }
    return DeskCardRead::EntryCard;
}

bool SpendingCardDesk::readSpendingCard(const QString &kartNo)
{
    ParkRunState &s = m_dm.state();
    // Set before the checks, so the kind stays at first credit even when the card is refused.
    s.AktifIslemTuru = IslemIlkKredi;
    const QString h = kartNo.trimmed();
    if (h.length() != KartNoUzunlugu) {
        m_sdm.ShowMessageForm(u"Kart Uzunluğu Yanlış"_s);
        return false;
    }
    // Both parts are needed: reading a spending card in between replaces the record with one that
    // has no GKARTNO, but does not reset the entry id.
    if (m_girisId <= 0 || record.GKARTNO.isEmpty()) {
        m_sdm.ShowMessageForm(u"Önce Giriş Kartını Okutunuz."_s);
        return false;
    }
    vp::sql::SqlConnection &db = m_sdm.DB;
    const QString card = SqlQuote(h);
    const QString day = SqlTarih(m_sdm);
    auto refused = [this](const QString &message) {
        m_sdm.ShowMessageForm(message);
        return false;
    };
    if (db.scalar(blockedSql(card)).toInt() > 0)
        return refused(h + u" Nolu Kart Blokelidir. İşlem Yapılamaz."_s);
    if (db.scalar(lostSql(card)).toInt() > 0)
        return refused(h + u" KayıpKart Listesindedir. İşlem Yapılamaz."_s);
    // Being in a defined range is not enough: the range must be of family HARCAMA and use NORMAL,
    // which turns away entry and membership cards.
    if (db.scalar(rangeSql(card) + u" AND TUR1="_s + SqlQuote(KartAileHarcama) + u" AND TUR2="_s
              + SqlQuote(KartKullanimNormal))
            .toInt()
        == 0)
        return refused(h + u" Harcama Kartı Değildir. İşlem Yapılamaz."_s);
    if (db.scalar(inUseSql(card, day, true)).toInt() > 0)
        return refused(h + u" Numaralı Kart Kullanımda. İşlem Yapılamaz."_s);

    // A refusal from issue becomes a message, while database errors go on to the caller. HKARTNO
    // is filled after issue returns, so it names a card that was really given out.
    try {
        issue(h);
    } catch (const Refusal &r) {
        return refused(r.message);
    }
    record.HKARTNO = h;
    return true;
}

void SpendingCardDesk::issue(const QString &kartNo)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    ParkRunState &s = m_dm.state();
    const QDate day = m_sdm.ProgramDate();
    const QString dayText = m_sdm.SqlDateLiteral(day);
    const QString card = SqlQuote(kartNo);
    const QString entryCard = SqlQuote(record.GKARTNO);
    const QString entry = QString::number(m_girisId);
    int kisiId = 0;
    {
        vp::sql::ScopedTransaction transaction(db);
        // Cards are given out under the day's card lock, as entry sales take their cards: a
        // card another desk gave meanwhile is seen here, and the folio's numbering is one.
        db.lockUntilTransactionEnds(KartKilidi);
        if (db.scalar(inUseSql(card, dayText, false)).toInt() > 0)
            throw Refusal { kartNo + u" Numaralı Kart Kullanımda. İşlem Yapılamaz."_s };
        // The old number in the WHERE clause guards against a double exchange. With entry card
        // 10000001 and new card 20000005, the row gets KARTNO 20000005 and GKARTNO 10000001; a
        // second desk then matches 0 rows and is refused before a person is inserted.
        if (db.execute(u"UPDATE GIRISKART SET KARTNO="_s + card + u", GKARTNO="_s + entryCard
                + u" WHERE GIRISID="_s + entry + u" AND KARTNO="_s + entryCard)
            != 1)
            throw Refusal { record.GKARTNO
                + u" nolu Giriş Kartına Daha Önce Harcama Kartı Verilmiş!"_s };
        const int dayCardId = db.scalar(u"SELECT MAX(GIRISKARTID) FROM GIRISKART WHERE GIRISID="_s
                                    + entry + u" AND KARTNO="_s + card)
                                  .toInt();
        const QString kno = QString::number(s.GunlukFolyoKno);
        // The stay dates follow the program's date, while ADD_DATE records the computer's own.
        const QDate today = QDate::currentDate();
        Satir p(m_sdm);
        p.sayi(u"KNO"_s, s.GunlukFolyoKno)
            .metin(u"MKARTNO"_s, kartNo, 25)
            .gun(u"CITARIHI"_s, day)
            .gun(u"COUTTARIHI"_s, day)
            .bayrak(u"CI"_s, false)
            .bayrak(u"CO"_s, false)
            .metin(u"KYAPAN"_s, vp::loginState().userName, 15)
            .metin(u"AD"_s, record.ADI, 30)
            .metin(u"SOYAD"_s, record.SOYAD, 30)
            .sayi(u"ADD_USERID"_s, vp::loginState().userId)
            .gun(u"ADD_DATE"_s, today);
        // SIRA is computed inside the INSERT: a folio whose highest number is 41 gets 42. An empty
        // folio gets 1, because MAX without GROUP BY still returns one row, whose NULL becomes 0.
        // The card lock keeps two desks from drawing the same number.
        db.execute(u"INSERT INTO REZKISI (SIRA, "_s + p.columns()
            + u") SELECT ISNULL(MAX(SIRA),0)+1, "_s + p.values() + u" FROM REZKISI WHERE KNO="_s
            + kno);
        // Must directly follow the insert into REZKISI, since the park record below is tied to the
        // person by this key.
        kisiId = db.lastInsertedKey(u"REZKISI"_s, u"REZKISIID"_s).toInt();
        Satir v(m_sdm);
        v.sayi(u"REZKISIID"_s, kisiId)
            .sayi(u"GIRISID"_s, m_girisId)
            .sayi(u"GIRISKARTID"_s, dayCardId)
            .metin(u"GKARTNO"_s, record.GKARTNO, 25)
            .metin(u"VATNO"_s, record.VATNO, 11)
            .sayi(u"PFOLYOTURID"_s, deskFolioKind(record.GIRISTURID))
            .gun(u"ADD_DATE"_s, today);
        db.execute(v.insertInto(u"REZKISIVIRODORA"_s));
        transaction.commit();
    }
    // Run state, folio and record change after the commit, so a refused exchange leaves the
    // previous person current.
    s.AktifKisiId = kisiId;
    m_folyoNo = s.GunlukFolyoKno;
    record.REZKISIID = kisiId;
}

bool SpendingCardDesk::KisiBilgileriKontrol(PersonField field)
{
    if (!kimlikYazilir())
        return true;
    auto refused = [this](const QString &message) {
        m_sdm.ShowMessageForm(message);
        return false;
    };
    // Name and Surname each test their own field, for use while typing; Identity tests all three
    // in turn and reports the first that fails.
    const bool identity = field == PersonField::Identity;
    if ((field == PersonField::Name || identity) && record.ADI.trimmed().length() < 2)
        return refused(u"Ad Giriniz"_s);
    if ((field == PersonField::Surname || identity) && record.SOYAD.trimmed().length() < 2)
        return refused(u"Soyad Giriniz"_s);
    if (identity && record.VATNO.trimmed().length() <= 10)
        return refused(u"TCKimlik No 11 karakter olmalıdır."_s);
    return true;
}

bool SpendingCardDesk::IlkKrediYukle()
{
    ParkRunState &s = m_dm.state();
    s.AktifIslemTuru = IslemIlkKredi;
    // An agency guest must be identified before credit is loaded. Without an identity number the
    // name is cleared too, and false tells the caller to stop.
    if (record.GIRISTURID == GirisAcenta && record.VATNO.trimmed().isEmpty()) {
        record.ADI.clear();
        record.SOYAD.clear();
        record.VATNO.clear();
        return false;
    }
    // Without a known entry kind or a folio person nothing is written, and the result is still
    // true.
    if (record.GIRISTURID > 0 && record.REZKISIID > 0) {
        vp::sql::SqlConnection &db = m_sdm.DB;
        const vp::sql::SqlDialect &d = db.dialect();
        const QString person = QString::number(record.REZKISIID);
        // Trimming comes before the cut, so leading blanks do not use up the column width, and a
        // text of blanks becomes NULL. A VATNO stored as NULL makes readCard show the entry's
        // number instead.
        auto text = [&d](const QString &t, int width) {
            const QString cut = t.trimmed().left(width);
            return cut.isEmpty() ? u"NULL"_s : d.stringLiteral(cut, true);
        };
        vp::sql::ScopedTransaction transaction(db);
        db.execute(u"UPDATE REZKISI SET AD="_s + text(record.ADI, 30) + u", SOYAD="_s
            + text(record.SOYAD, 30) + u" WHERE REZKISIID="_s + person);
        db.execute(u"UPDATE REZKISIVIRODORA SET VATNO="_s + text(record.VATNO, 11)
            + u" WHERE REZKISIID="_s + person);
        transaction.commit();
    }
    return true;
}

} // namespace vp::park
