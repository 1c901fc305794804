// Answers to received invoices and the application responses to the invoices sent.
#include "einvoice/controller/efanswers.h"

#include "core/userinteraction.h"
#include "einvoice/controller/efactions.h"
#include "einvoice/controller/efloader.h"
#include "einvoice/controller/efsending.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/integratorframe.h"
#include "einvoice/model/teffatura.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/efutils.h"
#include "platform/sql/sqlconnection.h"

#include <QDateTime>

using namespace Qt::StringLiterals;
using vp::sql::SqlConnection;

namespace vp {

namespace {

    /// The integrator's reference of an answer, or its note when it gave none (as the log keeps
    /// it).
    QString referenceOf(const TEFBelgeResult &r)
    {
        return r.ReferansNo.isEmpty() ? r.Aciklama : r.ReferansNo;
    }

    /// The EFATURADURUM code of a state: its ordinal, with accepted and rejected the other way
    /// round.
    int rowState(TEFaturaDurum d)
    {
        // The swap means accepted is stored as 6 and rejected as 5. AnswerOne writes the same two
        // codes itself, so both places must change together or one state would be stored under two
        // numbers.
        if (d == TEFaturaDurum::efdrmKabulEdildi)
            return 6;
        if (d == TEFaturaDurum::efdrmRedEdildi)
            return 5;
        return int(d);
    }

    /// The state of the sent invoices of a UUID, in the base table behind the view (the view
    /// chooses the rows).
    void writeResponseState(TEFaturaEntegrator &ctl, SqlConnection &c, const QString &table,
        const QString &view, int state, const QString &uuid)
    {
        // Table and view names cannot be bound as parameters, so they are joined into the text,
        // while the state and the UUID are bound. A UUID the view does not know changes no row and
        // raises nothing.
        ctl.ExecSql(u"UPDATE "_s + table
                + u" SET EFATURADURUM = ? WHERE FATID IN (SELECT FATID FROM "_s + view
                + u" WHERE FISTURID IN (52, 53, 62) AND UUID = ?)"_s,
            &c, { state, uuid });
    }

} // namespace

void AnswerSelected(TEFaturaEntegrator &ctl, const QList<int> &fatIds, EfAnswer answer)
{
    TEFaturaEntegratorBase &a = ctl.RequireEntegrator();
    // The try stands around the whole loop, so the first failure leaves the remaining invoices
    // unanswered, while rows already written for earlier ones stay.
    try {
        for (int id : fatIds) {
            std::unique_ptr<TEFFatura> f = QMUH_EFATURAOku(ctl, id, {}, true);
            ctl.setAktifSubeID(QString::number(f->SubeId));
            // After the branch: a changed branch puts its outgoing account into the adapter.
            if (ctl.IsTestMode()) {
                a.WsdlAdres = ctl.GelenWsdl();
                a.UserName = ctl.GelenKullaniciAdi();
                a.Password = ctl.GelenParola();
            }
            AnswerOne(ctl, *f, answer);
        }
    } catch (const SilentAbort &) {
        // A silent abort closes the progress display and goes on to the caller without a message;
        // the handler below turns other errors into a progress line and lets the function end
        // normally.
        a.CloseProgress();
        throw;
    } catch (const std::exception &e) {
        a.ShowProgress(u"Hata:"_s + efCallErrorText(e));
    }
    a.CloseProgress();
}

void AnswerOne(TEFaturaEntegrator &ctl, TEFFatura &f, EfAnswer answer)
{
    TEFaturaEntegratorBase &a = ctl.RequireEntegrator();
    if (f.Yon == TEFaturaYon::GIDEN) {
        a.ShowProgress(f.EFaturaNo + u" kendi faturanız cevaplanmaz."_s);
        return;
    }
    // A reference into the invoice: what is set on it below travels to the adapter with
    // FaturaCevap(f), which takes nothing but the invoice.
    TEFUygulamaYanit &y = f.UygulamaYaniti();
    if (y.YanitKodu != TEFUygulamaYaniti::CEVAPSIZ) {
        a.ShowProgress(f.EFaturaNo + u" numaralı fatura zaten cevaplanmış."_s);
        return;
    }
    // Asked for before the adapter is called, so that a missing accounting connection stops the
    // answer before the integrator has received it.
    SqlConnection &c = TEFaturaEntegrator::requireAccountingConnection();
    y.YanitKodu = answer == EfAnswer::Kabul ? TEFUygulamaYaniti::KABUL : TEFUygulamaYaniti::RET;
    y.YanitTarihi = QDateTime::currentDateTime();
    if (a.YanittaBilgiDoldur) {
        // A number the invoice already carries is kept, so the response counter moves on only when
        // a new one is needed.
        if (y.UygulamaYanitiNo.isEmpty())
            y.UygulamaYanitiNo = ResponseNumber(ctl);
        if (y.UygulamaYanitiUUID.isEmpty())
            y.UygulamaYanitiUUID = NewGuidString();
    }
    const std::unique_ptr<TEFBelgeResult> r = a.FaturaCevap(f);
    if (!r)
        return;
    const QString table = efAccountingInvoiceTable();
    // On a refusal only the log text is written, cut to 255 characters; the state and the answer
    // columns stay as they were.
    if (!r->HataMesaji.isEmpty()) {
        ctl.ExecSql(u"UPDATE "_s + table + u" SET EFATURA_LOG = ? WHERE FATID = ?"_s, &c,
            { r->HataMesaji.left(255), f.FatId });
        return;
    }
    // The statement and the value list grow side by side, and each added placeholder needs its
    // value at the same position. With neither number nor UUID there are six placeholders, with
    // both there are eight; FATID stays last.
    QString sql = u"UPDATE "_s + table + u" SET EFATURA_CEVAPREFNO = ?"_s;
    QVariantList values { referenceOf(*r) };
    if (!y.UygulamaYanitiNo.isEmpty()) {
        sql += u", EFATURA_CEVAPNO = ?"_s;
        values << y.UygulamaYanitiNo;
    }
    if (!y.UygulamaYanitiUUID.isEmpty()) {
        sql += u", EFATURA_CEVAP_UUID = ?"_s;
        values << y.UygulamaYanitiUUID;
    }
    sql += u", EFATURA_CEVAPTARIHI = ?, EFATURA_KABULREDNOTU = ?, EFATURA_CEVAPACK = ?, "
           u"EFATURADURUM = ? WHERE FATID = ?"_s;
    values << y.YanitTarihi << y.UygulamaYanitiNotu << y.UygulamaYanitiAciklama
           << (answer == EfAnswer::Kabul ? 6 : 5) << f.FatId;
    ctl.ExecSql(sql, &c, values);
}

void FetchResponses(TEFaturaEntegrator &ctl)
{
    TEFaturaEntegratorBase &a = ctl.RequireEntegrator();
    QString vkn;
    // The responses belong to invoices sent, so test mode takes the outgoing and archive accounts
    // and the test seller's tax number, where AnswerSelected takes the incoming account.
    if (ctl.IsTestMode()) {
        a.WsdlAdres = ctl.GidenWsdl();
        a.UserName = ctl.GidenKullaniciAdi();
        a.Password = ctl.GidenParola();
        a.ArsivWsdlAdres = ctl.ArsivWsdl();
        a.ArsivUserName = ctl.ArsivKullaniciAdi();
        a.ArsivPassword = ctl.ArsivParola();
        vkn = ctl.TestSaticiVkn();
    } else {
        vkn = ctl.BranchTaxNumber(ctl.AktifSubeID().toInt());
    }
    TEFUygulamaYanitiListesi responses;
    a.UygulamaYanitiAl(vkn, {}, responses, true);
    if (responses.isEmpty())
        a.ShowProgress(u"Hiç gelen uygulama yanıtı yok."_s);
    // Either connection may be missing, and both may be the same object; the table names are
    // looked up only for a connection that exists.
    SqlConnection *host = TEFaturaEntegrator::hostConnection();
    SqlConnection *acc = TEFaturaEntegrator::accountingConnection();
    const QString hostTable = host ? efHostInvoiceTable() : QString();
    const QString accTable = acc ? efAccountingInvoiceTable() : QString();
    for (TEFUygulamaYanıtı *r : std::as_const(responses)) {
        const int state = rowState(r->FaturaDurum);
        // The rows of both databases first, each in one transaction; the integrator hears that
        // the response was taken only once they hold it, so a failed write gets it again.
        if (host) {
            sql::ScopedTransaction t(*host);
            writeResponseState(ctl, *host, hostTable, u"VW_EFATURA"_s, state, r->FaturaUUID);
            // With one shared connection both tables are written in the same transaction, and the
            // block below is skipped.
            if (acc == host)
                writeResponseState(ctl, *host, accTable, u"QMUH_EFATURA"_s, state, r->FaturaUUID);
            t.commit();
        }
        if (acc && acc != host) {
            sql::ScopedTransaction t(*acc);
            writeResponseState(ctl, *acc, accTable, u"QMUH_EFATURA"_s, state, r->FaturaUUID);
            t.commit();
        }
        // A refusal here is shown and the loop goes on to the next response; the states written
        // above are already committed and stay.
        const std::unique_ptr<TEFBelgeResult> taken = a.UygulamaYanitiAlindi(*r);
        if (taken && !taken->HataMesaji.isEmpty())
            a.ShowProgress(r->FaturaUUID + u" Hata : "_s + taken->HataMesaji);
    }
    a.CloseProgress();
}

} // namespace vp
