/*
 * Pays out the credit left on a park card and bills the holder's spending that has no invoice yet.
 * start gathers the figures into t, confirm asks the desk and sets m_flag, refund writes the
 * payout and the invoice in one transaction, and printReceipt prints t. The order matters: start
 * clears the flag, and refund does nothing without it. Credit is a negative sum of BORC, so there
 * is something to refund only below 0.
 */
#include "park/creditrefund.h"

#include "core/sqlquote.h"
#include "core/tfsdm.h"
#include "park/parktables.h"
#include "park/spendingsupport.h"
#include "park/tfdm.h"
#include "platform/sql/sqlconnection.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace vp::park {

namespace {

    const QString NoCredit = u"Kartta İade Edilecek Kredi Yok."_s;
    const QString SpendingInvoiceKind = u"Harcama"_s;
    /// PFATTURID of the invoice made at the exit.
    const int SpendingInvoiceType = 2;

    /// One line of the spending invoice as the unbilled-spending view gives it.
    struct SpendingGroup
    {
        QString dept;
        QString name;
        // Kept as read, while the invoice line gets it rounded to a whole number: the later UPDATE
        // compares this value with GELIRGRUP.KDV.
        double kdv = 0;
        double amount = 0;
    };

} // namespace

CreditRefund::CreditRefund(TFDM &dm)
    : m_dm(dm)
    , m_sdm(dm.sdm())
{
}

// Reads with NOLOCK, so the figures are provisional until refund compares the balance under the
// card's lock. A declined key question or a person without folio lines ends the method before t is
// replaced.
RefundStart CreditRefund::start(const DeskRecord &person)
{
    ParkRunState &s = m_dm.state();
    const int kisi = s.AktifKisiId;
    const QString id = QString::number(kisi);
    vp::sql::SqlConnection &db = m_sdm.DB;
    m_keyNotReturned = false;
    m_flag = false;
    if (db.scalar(u"SELECT COUNT(*) FROM PANAHTAR WITH(NOLOCK) WHERE PSUBEID="_s
              + QString::number(SubePark) + u" AND REZKISIID="_s + id)
            .toInt()
        > 0) {
        if (!m_sdm.ConfirmMessage(u"Anahtar İade Edilmemiş. Devam Edilsin mi"_s)) {
            // LockerKeyRules::returnKey works on the key branch of the run state, and the keys
            // counted here are those of the park.
            s.AnahtarSubeId = SubePark;
            return RefundStart::ToKeyReturn;
        }
        m_keyNotReturned = true;
    }

    const ParkSettings &a = s.Ayarlar;
    const QString cash = SqlQuote(a.DepartmanKoduNakit);
    const QString card = SqlQuote(a.DepartmanKoduVisa);
    // Sums one side of a department's postings with the sign turned. A cash loading of -100 and a
    // cash refund of 30 give NAKITY 100 and NAKITIADE -30, while IADETUTARI keeps the plain sum,
    // here -70.
    auto part = [](const QString &sign, const QString &dept) {
        return u"SUM(CASE WHEN BORC"_s + sign + u"0 AND DEPT="_s + dept
            + u" THEN -BORC ELSE 0 END)"_s;
    };
    QSqlQuery q = db.query(u"SELECT SUM(BORC), "_s + part(u"<"_s, cash) + u", "_s
        + part(u">"_s, cash) + u", "_s + part(u"<"_s, card) + u", "_s + part(u">"_s, card)
        + u" FROM FOLYOISL WITH(NOLOCK) WHERE RECID="_s + id + u" GROUP BY RECID"_s);
    // With GROUP BY a person without lines yields no row; a bare SUM would yield one row holding
    // NULL.
    if (!q.next()) {
        q.finish();
        m_sdm.ShowMessageForm(u"Bakiye Bulunamadı"_s);
        return RefundStart::NoBalance;
    }
    t = RefundRecord();
    t.AD = person.ADI;
    t.SOYAD = person.SOYAD;
    t.VATNO = person.VATNO;
    t.ILKTARIH = person.ILKTARIH;
    t.SONTARIH = person.SONTARIH;
    t.IADETUTARI = q.value(0).toDouble();
    t.NAKITY = q.value(1).toDouble();
    t.NAKITIADE = q.value(2).toDouble();
    t.VISAY = q.value(3).toDouble();
    t.VISAIADE = q.value(4).toDouble();
    q.finish();
    t.TARIH = m_sdm.ProgramDate();
    t.SAAT = simdi();
    t.REZKISIID = kisi;
    return RefundStart::Ready;
}

bool CreditRefund::confirm()
{
    m_flag = m_sdm.ConfirmMessage(u"İade İşlemi Yapılacak. Devam Edilsin mi?"_s);
    return m_flag;
}

// False means that nothing was written: the question was not confirmed, there is no credit, or the
// balance moved since start. Other exceptions are passed on after the handler's clean-up.
bool CreditRefund::refund()
{
    if (!m_flag)
        return false;
    m_invoiceId = 0;
    t.FATBORC = 0;
    if (Yuvarla2(t.IADETUTARI) >= 0) {
        m_sdm.ShowMessageForm(NoCredit);
        return false;
    }
    ParkRunState &s = m_dm.state();
    const int kisi = t.REZKISIID;
    const QString previousKind = s.FaturaTurAdi;
    s.AktifFatId = -1;
    s.AktifIslemTuru = IslemCikisIade;
    vp::sql::SqlConnection &db = m_sdm.DB;
    PostingConnection posting(m_dm, db);
    int fatId = 0;
    try {
        vp::sql::ScopedTransaction transaction(db);
        // The credit is paid out under the card's lock and only as it stands then: a second
        // desk that refunds the same card finds nothing left, a spending meanwhile shows here.
        const double balance = Yuvarla2(BakiyeKilitle(m_dm, SubePark, kisi, 0));
        if (balance >= 0)
            throw Refusal { NoCredit };
        // If start read -70 and 20 was spent since, the balance is now -50 and the payout stops;
        // start has to run again for fresh figures. Both sides are rounded alike, so the doubles
        // can be compared directly.
        if (balance != Yuvarla2(t.IADETUTARI))
            throw Refusal { u"Kart Bakiyesi Değişti. İşlemi Tekrarlayınız."_s };
        // A balance of -70 is posted as plus 70, which brings the card to 0. This comes before the
        // invoice so that the UPDATE for collections finds the refund line too.
        m_dm.FolyoIslemEkle(0, u"1"_s, s.GunlukFolyoKno, s.Ayarlar.DepartmanKoduNakit,
            u"Para Iadesi"_s, IadeIsareti, -t.IADETUTARI, DovizTL, -t.IADETUTARI);
        s.AktifIslemTuru = IslemYok;
        fatId = writeSpendingInvoice(kisi);
        transaction.commit();
    } catch (...) {
        // The transaction object was destroyed on leaving the try block, so the transaction has
        // ended before a message waits for the desk.
        s.AktifFatId = -1;
        s.FaturaTurAdi = previousKind;
        t.FATBORC = 0;
        // What the module's datasets hold of the refund is gone with the rollback.
        for (TDDSet *set : { &m_dm.tFolyoIsl, &m_dm.tOtel_Fatura, &m_dm.tOtel_FatIsl })
            set->close();
        try {
            throw;
        } catch (const Refusal &r) {
            m_sdm.ShowMessageForm(r.message);
            return false;
        }
    }
    // The next posting of the desk does not go on the spending invoice.
    s.AktifFatId = -1;
    s.FaturaTurAdi = previousKind;
    // Set only after the commit. It stays 0 when there was no spending to bill, although the
    // refund itself succeeded.
    m_invoiceId = fatId;
    return true;
}

// Must run inside the caller's transaction, as it opens none of its own; otherwise the invoice and
// the marking of its lines could come apart. Returns 0 when there is nothing to bill.
int CreditRefund::writeSpendingInvoice(int kisiId)
{
    vp::sql::SqlConnection &db = m_sdm.DB;
    const QString person = QString::number(kisiId);
    ParkInvoiceHeader header;
    QList<ParkInvoiceLine> lines;
    QList<SpendingGroup> groups;
    {
        QSqlQuery q
            = db.query(u"SELECT UNVANI, ADRES, VATNO, GIRISID, ACENTAID, DEPT, ADI, KDV, FATBORC "_s
                       u"FROM QAQ_FATURALANMAMIS_HARCAMALAR WHERE REZKISIID="_s
                + person + u" ORDER BY DEPT, ADI, KDV"_s);
        while (q.next()) {
            if (groups.isEmpty()) {
                header.unvani = q.value(0).toString().trimmed().left(100);
                header.adres1 = q.value(1).toString().left(100);
                header.vdNo = q.value(2).toString().left(20);
                header.girisId = q.value(3).toInt();
                header.acentaId = q.value(4).toInt();
            }
            const SpendingGroup g { q.value(5).toString(), q.value(6).toString(),
                q.value(7).toDouble(), q.value(8).toDouble() };
            groups << g;
            ParkInvoiceLine l;
            l.aciklama = g.name;
            l.dept = g.dept;
            l.kdv = qRound(g.kdv);
            l.brutTutar = g.amount;
            l.dovizTutar = 0;
            l.kur = 1;
            l.doviz = DovizTL;
            lines << l;
            t.FATBORC += g.amount;
        }
    }
    // Without unbilled spending the collections keep their FATID as well, since the UPDATE
    // statements below are not reached.
    if (groups.isEmpty())
        return 0;
    ParkRunState &s = m_dm.state();
    s.FaturaTurAdi = SpendingInvoiceKind;
    header.vade = m_sdm.ProgramDate();
    header.uyemId = -1;
    header.cariId = header.acentaId;
    header.fatTurId = SpendingInvoiceType;
    const int fatId = m_dm.writeInvoice(header, lines);
    const QString invoice = QString::number(fatId);
    // The test for 0 or NULL leaves a line that is already on an invoice where it is.
    const QString unbilled = u"UPDATE FOLYOISL SET FATID="_s + invoice + u" WHERE RECID="_s + person
        + u" AND ISNULL(FATID,0)=0"_s;
    // The collections (credit, refund) go with the invoice that settles the folio; a spending
    // posting only when the invoice bills it, so that none is marked billed without being so.
    db.execute(unbilled
        + u" AND NOT EXISTS (SELECT 1 FROM DEPART D WHERE D.KODU=FOLYOISL.DEPT AND D.TUR="_s
        + SqlQuote(DepartmanHarcama) + u')');
    // Runs once per invoice line and matches department, income group name and rate, so a spending
    // whose group the view did not give stays unbilled.
    for (const SpendingGroup &g : std::as_const(groups))
        db.execute(unbilled + u" AND DEPT="_s + SqlQuote(g.dept)
            + u" AND GELIRGRUBU IN (SELECT KODU FROM GELIRGRUP WHERE ADI="_s
            + db.dialect().stringLiteral(g.name, true) + u" AND KDV="_s
            + TFSDM::FloatToSqlStr(g.kdv) + u')');
    return fatId;
}

// Call it after refund, which fills FATBORC. ADI and SOYADI are passed empty, as the names travel
// in AD and SOYAD.
bool CreditRefund::printReceipt(vp::ReportOutputs *outputs)
{
    ReceiptRecord r(m_sdm);
    r.add(u"AD"_s, vp::FieldKind::Text, t.AD)
        .add(u"SOYAD"_s, vp::FieldKind::Text, t.SOYAD)
        .add(u"VATNO"_s, vp::FieldKind::Text, t.VATNO)
        .add(u"ILKTARIH"_s, vp::FieldKind::Date, t.ILKTARIH.startOfDay())
        .add(u"SONTARIH"_s, vp::FieldKind::Date, t.SONTARIH.startOfDay())
        .add(u"IADETUTARI"_s, vp::FieldKind::Float, t.IADETUTARI)
        .add(u"NAKITY"_s, vp::FieldKind::Float, t.NAKITY)
        .add(u"NAKITIADE"_s, vp::FieldKind::Float, t.NAKITIADE)
        .add(u"VISAY"_s, vp::FieldKind::Float, t.VISAY)
        .add(u"VISAIADE"_s, vp::FieldKind::Float, t.VISAIADE)
        .add(u"TARIH"_s, vp::FieldKind::Date, t.TARIH.startOfDay())
        .add(u"SAAT"_s, vp::FieldKind::DateTime, t.SAAT)
        .add(u"REZKISIID"_s, vp::FieldKind::Integer, t.REZKISIID)
        .add(u"FATBORC"_s, vp::FieldKind::Float, t.FATBORC)
        .add(u"ADI"_s, vp::FieldKind::Text, QVariant())
        .add(u"SOYADI"_s, vp::FieldKind::Text, QVariant());
    return vp::park::printReceipt(
        m_sdm, outputs, IadeFisi + u".RPF"_s, [&r]() -> TDDSet & { return r.dataset(); });
}

} // namespace vp::park
