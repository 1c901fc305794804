/*
 * Carries the engine's invoice operations to the UyumSoft integration service and turns its
 * answers into the engine's results. Operations that return a result mostly start from the base
 * class's result object, call a client built for that operation, and finish with progress lines
 * and a log row. Two tables translate the service's invoice states, one for outgoing and one for
 * incoming invoices. The reference kept in EntRefNo links the steps: sending or fetching stores
 * it, and the status queries ask by it. Failures become the result's error text in some operations
 * and exceptions in others, so the comments on each method matter to its callers.
 */
#include "einvoice/integrators/uyumsoft/tefaturauyumsoft.h"

#include "einvoice/integrators/integratorframe.h"
#include "einvoice/integrators/uyumsoft/uyumsoftcontract.h"
#include "einvoice/integrators/uyumsoft/uyumsoftmapping.h"
#include "einvoice/util/eferror.h"
#include "platform/soap/soapclient.h"

#include <QMetaClassInfo>

using namespace Qt::StringLiterals;
using namespace vp::uyumsoft;
using vp::EfError;

namespace {

/// What a call whose answer carries no result raises.
[[noreturn]] void noResult(const QString &operation)
{
    // Callers dereference their answer pointer right after the null check that leads here, so this
    // function must never return.
    throw EfError(u"UyumSoft %1 cevabında sonuç yok."_s.arg(operation));
}

/// A state of the status tables: the result's fields that a row sets, and its state text.
struct StatusRow
{
    // False marks a state without a row, so that apply() leaves the result as it was; row() is
    // what turns it on.
    bool set = false;
    TEFaturaDurum durum = TEFaturaDurum::efdrmNormal;
    TEFaturaYanit yanit = TEFaturaYanit::Bekleniyor;
    // The value 2 matters beyond storage: statusLines() then leaves out the general state line.
    int gonderim = 0;
    // Empty means that the result keeps the answer detail it already has.
    QString yanitDetayi;
    // Not copied by apply(): the status methods show it in the progress and use it as Aciklama
    // when the service sent no text.
    QString stateText;
};

// Builds a filled row. The optional answer detail comes last because just a few states replace the
// service's text with a fixed word.
StatusRow row(TEFaturaDurum durum, TEFaturaYanit yanit, int gonderim, const QString &stateText,
    const QString &yanitDetayi = {})
{
    return StatusRow { true, durum, yanit, gonderim, yanitDetayi, stateText };
}

// Copies a row into the result. The error text is not part of a row: the tables write it straight
// to the result's HataMesaji, which is passed to them as `error`.
void apply(const StatusRow &r, TEFBelgeDurumResult &result)
{
    // Without this check a state with no row would overwrite the result with the defaults of
    // StatusRow.
    if (!r.set)
        return;
    result.Durum = r.durum;
    result.YanitDurumu = r.yanit;
    result.GonderimDurumu = r.gonderim;
    if (!r.yanitDetayi.isEmpty())
        result.YanitDetayi = r.yanitDetayi;
}

using D = TEFaturaDurum;
using Y = TEFaturaYanit;

/// The outgoing table; an error text of the row goes to `error`.
StatusRow outgoingRow(InvoiceStatus status, const QString &message, QString &error)
{
    // There is no default branch, so a compiler that warns about unhandled enum values can point
    // out a new state. `message` is used for Canceled alone; the other states leave `error`
    // untouched.
    switch (status) {
    // A cancelled invoice goes back to waiting with an error text, and its empty state text
    // suppresses the second progress line. A cancelled e-archive invoice is a different, final
    // state with its own row below.
    case InvoiceStatus::Canceled:
        error = u"İptal: "_s + message;
        return row(D::efdrmBeklemede, Y::Bekleniyor, 1, {});
    case InvoiceStatus::Queued:
        return row(D::efdrmYüklendi, Y::Bekleniyor, 1, u"Kuyrukta"_s);
    case InvoiceStatus::Processing:
        return row(D::efdrmYüklendi, Y::Bekleniyor, 1, u"İşlemde"_s);
    case InvoiceStatus::SentToGib:
        return row(D::efdrmGönderildi, Y::Bekleniyor, 1, u"İşlemde"_s);
    case InvoiceStatus::WaitingForAprovement:
        return row(D::efdrmGönderildi, Y::Bekleniyor, 1, u"Alıcıdan Cevap Bekleniyor"_s);
    case InvoiceStatus::Approved:
        return row(D::efdrmKabulEdildi, Y::Kabul, 2, u"Alıcı Kabul Etti"_s);
    case InvoiceStatus::Declined:
        return row(D::efdrmRedEdildi, Y::Red, 2, u"Alıcı Reddetti"_s, u"Reddedildi"_s);
    case InvoiceStatus::Return:
        return row(D::IptalEdildi, Y::Iade, 2, u"Alıcı İade Etti"_s, u"İade Edildi"_s);
    case InvoiceStatus::EArchivedCanceled:
        return row(D::IptalEdildi, Y::Iptal, 7, u"EArşiv İptal Edildi"_s, u"İptal Edildi"_s);
    // No row: the result keeps the state it had from the base class, while the service's message
    // still reaches Aciklama in GidenFaturaDurum.
    case InvoiceStatus::Draft:
    case InvoiceStatus::Error:
        break;
    }
    return {};
}

// The incoming table, worded from the receiver's side. It differs from the outgoing one in more
// than texts: Error has a row here and passes the message on as the error, while Return and
// EArchivedCanceled have none and keep the values that GelenFaturaDurum set beforehand.
StatusRow incomingRow(InvoiceStatus status, const QString &message, QString &error)
{
    switch (status) {
    case InvoiceStatus::Error:
        error = message;
        return row(D::efdrmBeklemede, Y::Bekleniyor, 1, {});
    case InvoiceStatus::Canceled:
        error = u"İptal: "_s + message;
        return row(D::efdrmBeklemede, Y::Bekleniyor, 1, {});
    case InvoiceStatus::Queued:
        return row(D::efdrmYüklendi, Y::Bekleniyor, 1, u"Kuyrukta"_s);
    case InvoiceStatus::Processing:
        return row(D::efdrmYüklendi, Y::Bekleniyor, 1, u"İşlemde"_s);
    case InvoiceStatus::SentToGib:
        return row(D::efdrmGönderildi, Y::Bekleniyor, 1, u"İşlemde"_s);
    case InvoiceStatus::WaitingForAprovement:
        return row(D::efdrmGönderildi, Y::Bekleniyor, 1, u"Sizin Cevap Vermeniz Bekleniyor"_s);
    case InvoiceStatus::Approved:
        return row(D::efdrmKabulEdildi, Y::Kabul, 2, u"Kabul Ettiniz"_s);
    case InvoiceStatus::Declined:
        return row(D::efdrmRedEdildi, Y::Red, 2, u"Reddettiniz"_s, u"Reddedildi"_s);
    case InvoiceStatus::Draft:
    case InvoiceStatus::Return:
    case InvoiceStatus::EArchivedCanceled:
        break;
    }
    return {};
}

} // namespace

// Presets the search range from the current date. On 10 May, Baslangic is 9 May 00:00 and Bitis is
// 9 May 23:59:59.999; FaturaAl later extends the end by almost a day, so the search reaches to the
// end of 10 May.
TFaturaAlParams::TFaturaAlParams(QObject *parent)
    : QObject(parent)
{
    const QDate today = QDate::currentDate();
    Baslangic = QDateTime(today.addDays(-1), QTime(0, 0));
    Bitis = QDateTime(today, QTime(0, 0)).addMSecs(-1);
}

// Looks up the caption shown for a property: class info entries are keyed by the property's name
// and hold UTF-8 text. A property without an entry is shown under its own name, because
// indexOfClassInfo gives -1 then.
QString TFaturaAlParams::caption(const QMetaObject &meta, const char *property)
{
    const int at = meta.indexOfClassInfo(property);
    return at >= 0 ? QString::fromUtf8(meta.classInfo(at).value()) : QString::fromLatin1(property);
}

QString TEFaturaUyumSoft::testSunucuKey() { return u"UyumSoft Test Sunucusu"_s; }

QString TEFaturaUyumSoft::EntegratorAdi() const { return u"UyumSoft"_s; }

// The address of the test service, made from the host in the settings. A blank host gives an empty
// string instead of an address with no host in it.
QString TEFaturaUyumSoft::testEndpoint() const
{
    const QString host = ReadSetting(testSunucuKey()).trimmed();
    return host.isEmpty() ? QString() : u"https://"_s + host + u"/Services/Integration?wsdl"_s;
}

// Adds the names of this service's contract to the shared defaults; both parts are needed for the
// complete list.
QStringList TEFaturaUyumSoft::SecretElements() const
{
    return vp::efDefaultSecretElements() + IntegrationSecretElements();
}

// Makes a new client on each call and hands it the account, so no session is kept between
// operations and no login has to come first. Errors raised here reach the caller, which decides by
// the place of its try block whether they end up in the result.
std::unique_ptr<IIntegration> TEFaturaUyumSoft::GetEFaturaService(const QString &Adres)
{
    // Real invoices never reach the test system: its endpoint stands in only in test mode.
    const QString address
        = vp::efServiceAddress(*this, Adres, vp::EfEmptyAddress::TestOnly, testEndpoint());
    return std::make_unique<IIntegration>(
        CreateFaturaRio(IntegrationBinding()), address, UserName, Password);
}

// Sends one invoice and reports the outcome in the result: an empty HataMesaji means that it was
// sent. Exceptions from building the invoice or from the call are caught, so a batch can continue.
// When the base class gives no result, nothing is sent and no log row is written.
std::unique_ptr<TEFBelgeResult> TEFaturaUyumSoft::FaturaGonder(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::FaturaGonder(F);
    if (!result)
        return nullptr;
    try {
        auto service = GetEFaturaService(WsdlAdres);
        InvoiceInfo info;
        info.Invoice = *BuildUyumSoftInvoice(F);
        info.LocalDocumentId = QString::number(F.FatId);
        CustomerInfo customer;
        customer.VknTckn = F.AliciFirma.VergiNosu();
        customer.Alias = F.AliciFirma.PostaKutusu;
        customer.Title = F.AliciFirma.Unvani;
        info.TargetCustomer = customer;
        info.Scenario = InvoiceScenarioChoosen::eInvoice;
        // The value 2 selects the e-archive scenario with its delivery block; any other value
        // keeps the eInvoice scenario set above.
        if (F.EDevletDurum == 2) {
            info.Scenario = InvoiceScenarioChoosen::eArchive;
            EArchiveInvoiceInformation archive;
            // The delivery is electronic only for exactly "MAIL".
            const bool mail = F.IletimYontemi == u"MAIL"_s;
            archive.DeliveryType
                = mail ? InvoiceDeliveryType::Electronic : InvoiceDeliveryType::Paper;
            info.EArchiveInvoiceInfo = archive;
            // The mail notice goes along with electronic delivery only; a paper delivery is sent
            // without a Notification.
            if (mail) {
                MailingInformation notice;
                notice.To_ = F.AliciFirma.EMail;
                notice.BodyXsltIdentifier = QString();
                notice.EmailAccountIdentifier = QString();
                notice.Subject = F.EFaturaNo + u" nolu EArşiv Faturası"_s;
                info.Notification = QList<MailingInformation> { notice };
            }
        }
        const std::unique_ptr<InvoiceIdentitiesResponse> answer = service->SendInvoice({ info });
        if (!answer)
            noResult(u"SendInvoice"_s);
        if (answer->IsSucceded) {
            // One invoice was sent, so the first identity is the one that belongs to it. An answer
            // without identities still counts as sent, and F then keeps its earlier EntRefNo.
            if (!answer->Value.isEmpty())
                result->ReferansNo = answer->Value.first().Id.value_or(QString());
        } else {
            result->HataMesaji = answer->Message_.value_or(QString());
            // The fallback text is essential: the code below tells success from failure by whether
            // HataMesaji is empty, so a refusal without a message would otherwise be reported as
            // sent.
            if (result->HataMesaji.isEmpty())
                result->HataMesaji = u"UyumSoft faturayı kabul etmedi."_s;
        }
    } catch (const std::exception &e) {
        result->HataMesaji = vp::efCallErrorText(e);
    }
    // A failed invoice stays waiting with its error; the command goes on with the next one.
    if (!result->HataMesaji.isEmpty()) {
        ShowProgress(u"Hata :"_s + result->HataMesaji, true);
    } else {
        // The status queries ask by the service's reference of the invoice.
        if (!result->ReferansNo.isEmpty())
            F.EntRefNo = result->ReferansNo;
        ShowProgress(u"(Gönderildi)"_s, true);
    }
    LogFaturaGonder(F, *result);
    return result;
}

// Asks for the search values, fetches one page of the inbox and adds its invoices to the incoming
// list. The query is built from the dialog's values alone; VKN and SonAlinanBelgeNo go just to the
// base class at the end. Errors while creating the client or during the call reach the caller,
// whereas errors in reading the answer become a progress line.
void TEFaturaUyumSoft::FaturaAl(const QString &VKN, const QString &SonAlinanBelgeNo,
    TEFFaturaListesi &AFaturalar, bool ShowDialog)
{
    auto service = GetEFaturaService(WsdlAdres);
    InboxInvoiceQueryModel query;
    TFaturaAlParams params;
    // Leaving the dialog ends the fetch before any query is sent, and the list of incoming
    // invoices stays untouched.
    if (!AskQueryParams(params))
        return;
    query.SetTaken = params.YeniIsaretiniKaldir;
    query.OnlyNewestInvoices = params.SadeceYeniFaturalar;
    // The start is used as picked, while the end is moved by 86,399 seconds and 999 ms, that is
    // 86,399,999 ms. An end of 10 May 00:00 becomes 10 May 23:59:59.999, and the preset 9 May
    // 23:59:59.999 becomes 10 May 23:59:59.998.
    query.ExecutionStartDate = params.Baslangic;
    // A day picked without its time covers the whole day.
    query.ExecutionEndDate = params.Bitis.addMSecs(((23 * 60 + 59) * 60 + 59) * 1000 + 999);
    query.InvoiceIds = params.FaturaNolari;
    query.PageIndex = params.SayfaNo;
    query.PageSize = params.SayfaSayisi;

    ShowProgress(u"Faturalar sorgulanıyor...<UyumSoft>"_s);
    const std::unique_ptr<InvoicesResponse> answer = service->GetInboxInvoices(query);
    try {
        if (!answer)
            noResult(u"GetInboxInvoices"_s);
        if (!answer->IsSucceded)
            throw EfError(answer->Message_.value_or(u"UyumSoft faturaları vermedi."_s));
        // Cleared only after the service has accepted the query, so a refused query does not empty
        // the earlier list.
        ClearGelenFaturalar();
        if (answer->Value && answer->Value->Items) {
            for (const InvoiceInfo &info : std::as_const(*answer->Value->Items)) {
                ShowProgress(info.LocalDocumentId.value_or(QString()) + u" nolu fatura alınıyor"_s);
                if (!info.Invoice)
                    throw EfError(info.LocalDocumentId.value_or(QString())
                        + u" nolu faturanın içeriği gelmedi."_s);
                const UyumInv &ubl = *info.Invoice;
                // An exception in this loop ends the fetch: invoices added before it stay in the
                // list, but the base class's step after the loop is skipped.
                TEFFatura *F = AddGelenFatura(ReadUyumSoftInvoice(ubl));
                F->EFaturaNo = ubl.ID->Value;
                F->OzgunXML = ubl.OzgunXML;
                F->Tarih = QDateTime(ubl.IssueDate->Value, QTime(0, 0));
                F->setUUID(ubl.UUID->Value);
                // For incoming invoices the UUID serves as the reference, and GelenFaturaDurum
                // later asks by it.
                F->EntRefNo = ubl.UUID->Value;
                ShowProgress(u"  (Alındı)"_s, true);
            }
        }
        TEFaturaEntegratorBase::FaturaAl(VKN, SonAlinanBelgeNo, AFaturalar, ShowDialog);
    } catch (const std::exception &e) {
        ShowProgress(vp::efCallErrorText(e));
    }
}

// Shows the outcome of a status query. The first line is one of three, in order of priority: the
// error, the service's message with the receipt time, or the general state text unless
// GonderimDurumu is 2. A second line follows when the table gave a state text, and a third when
// there is an answer detail. The result must therefore be filled completely before this call.
void TEFaturaUyumSoft::statusLines(const TEFBelgeDurumResult &R, const QString &stateText)
{
    if (!R.HataMesaji.isEmpty())
        ShowProgress(u"Hata:"_s + R.HataMesaji, true);
    else if (!R.GonderimCevabiDetayi.isEmpty())
        ShowProgress(
            R.GonderimCevabiDetayi + u" - "_s + R.AlimTarihi.toString(u"dd.MM.yyyy HH:mm:ss"_s),
            true);
    else if (R.GonderimDurumu != 2)
        ShowProgress(R.DurumText(), true);
    if (!stateText.isEmpty()) {
        ShowProgress(stateText + u" - "_s + R.YanitTarihi, true);
        if (!R.YanitDetayi.isEmpty())
            ShowProgress(u"Alıcı Notu : "_s + R.YanitDetayi, true);
    }
}

// Asks for the state of a sent invoice by its EntRefNo, which FaturaGonder stored. Any failure is
// caught and written to HataMesaji, so a log row is written in that case too.
std::unique_ptr<TEFBelgeDurumResult> TEFaturaUyumSoft::GidenFaturaDurum(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::GidenFaturaDurum(F);
    QString stateText;
    try {
        auto service = GetEFaturaService(WsdlAdres);
        const std::unique_ptr<InvoiceStatusResponse> answer
            = service->QueryOutboxInvoiceStatus({ F.EntRefNo });
        if (!answer)
            noResult(u"QueryOutboxInvoiceStatus"_s);
        if (answer->Value.isEmpty())
            throw EfError(F.EFaturaNo + u" numaralı fatura entegratörde bulunamadı!"_s);
        const InvoiceStatusInfo &entry = answer->Value.first();
        const QString message = entry.Message_.value_or(QString());
        result->Aciklama = message;
        result->BelgeNo = entry.InvoiceId.value_or(QString());
        // The table is not consulted on this branch, so stateText stays empty and statusLines()
        // shows no state line.
        if (entry.StatusCode == 2000) {
            // The service's error code, whatever the state says.
            result->Durum = TEFaturaDurum::efdrmBeklemede;
            result->HataMesaji = message;
            result->YanitDurumu = TEFaturaYanit::Bekleniyor;
            result->GonderimDurumu = 1;
        } else {
            // The table may write the error text into the result itself; apply() then sets the
            // state fields, and the state text is kept apart for the progress and Aciklama.
            const StatusRow r = outgoingRow(entry.Status, message, result->HataMesaji);
            apply(r, *result);
            stateText = r.stateText;
        }
        result->GonderimCevabiDetayi = message;
        result->UUID = F.UUID();
        result->ReferansNo = F.EntRefNo;
        statusLines(*result, stateText);
    } catch (const std::exception &e) {
        result->HataMesaji = vp::efCallErrorText(e);
        ShowProgress(u"Hata:"_s + result->HataMesaji, true);
    }
    // The service's own message has priority. When it is empty, the log row gets the table's text,
    // for example "Kuyrukta" for a queued invoice.
    if (result->Aciklama.isEmpty())
        result->Aciklama = stateText;
    LogFaturaDurum(*result);
    return result;
}

std::unique_ptr<TEFBelgeDurumResult> TEFaturaUyumSoft::GidenArsivDurum(TEFFatura &F)
{
    // Its progress line; the e-archive invoice is asked with the same operation.
    TEFaturaEntegratorBase::GidenArsivDurum(F);
    return GidenFaturaDurum(F);
}

// Asks for the state of a received invoice by its EntRefNo. Creating the client and the query
// itself are outside the try block, so their exceptions reach the caller and no log row is
// written. A refused or empty answer, or an error in reading it, goes into HataMesaji and is
// logged.
std::unique_ptr<TEFBelgeDurumResult> TEFaturaUyumSoft::GelenFaturaDurum(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::GelenFaturaDurum(F);
    QString stateText;
    auto service = GetEFaturaService(WsdlAdres);
    const std::unique_ptr<InvoiceStatusResponse> answer
        = service->QueryInboxInvoiceStatus({ F.EntRefNo });
    if (answer && answer->IsSucceded) {
        try {
            if (answer->Value.isEmpty())
                throw EfError(F.EFaturaNo + u" numaralı fatura entegratörde bulunamadı!"_s);
            const InvoiceStatusInfo &entry = answer->Value.first();
            const QString message = entry.Message_.value_or(QString());
            const QString id = entry.InvoiceId.value_or(QString());
            // statusLines() prints this time beside the service's message; it holds the day of the
            // query at 00:00:00.
            result->AlimTarihi = QDateTime(QDate::currentDate(), QTime(0, 0));
            result->BelgeNo = id;
            result->Durum = TEFaturaDurum::efdrmYüklendi;
            result->UUID = id;
            // Set before apply() because a row may replace it: an approved invoice keeps the
            // service's message here, a declined one gets "Reddedildi". Likewise the Durum set
            // above remains for states without a row.
            result->YanitDetayi = message;
            const StatusRow r = incomingRow(entry.Status, message, result->HataMesaji);
            apply(r, *result);
            stateText = r.stateText;
            result->GonderimCevabiDetayi = message;
            result->ReferansNo = F.EntRefNo;
            statusLines(*result, stateText);
        } catch (const std::exception &e) {
            result->HataMesaji = vp::efCallErrorText(e);
            ShowProgress(u"Hata:"_s + result->HataMesaji, true);
        }
    } else {
        result->HataMesaji = answer ? answer->Message_.value_or(u"UyumSoft durumu vermedi."_s)
                                    : u"UyumSoft QueryInboxInvoiceStatus cevabında sonuç yok."_s;
        ShowProgress(u"Hata:"_s + result->HataMesaji, true);
    }
    if (result->Aciklama.isEmpty())
        result->Aciklama = stateText;
    LogFaturaDurum(*result);
    return result;
}

// Sends the user's answer to a received invoice. Every failure after the base class's step,
// including an answer kind that cannot be sent, ends as an error text with a progress line and a
// log row.
std::unique_ptr<TEFBelgeResult> TEFaturaUyumSoft::FaturaCevap(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::FaturaCevap(F);
    if (!result)
        return nullptr;
    try {
        DocumentResponseInfo response;
        response.InvoiceId = F.UUID();
        response.Reason = F.UygulamaYaniti().UygulamaYanitiNotu;
        switch (F.UygulamaYaniti().YanitKodu) {
        case TEFUygulamaYaniti::KABUL:
            response.ResponseStatus = DocumentResponseStatus::Approved;
            break;
        case TEFUygulamaYaniti::RET:
            response.ResponseStatus = DocumentResponseStatus::Declined;
            break;
        case TEFUygulamaYaniti::IADE:
            // A return is never told to the seller as an acceptance.
            response.ResponseStatus = DocumentResponseStatus::Return;
            break;
        // Thrown before the client is created, so nothing goes to the service; the catch below
        // turns it into the result's error.
        case TEFUygulamaYaniti::IPTAL:
        case TEFUygulamaYaniti::CEVAPSIZ:
            throw EfError(F.EFaturaNo
                + u" için İPTAL cevabı UyumSoft üzerinden gönderilemez; kabul, red veya "
                  "iade cevabı girin."_s);
        }
        auto service = GetEFaturaService(WsdlAdres);
        const std::unique_ptr<FlagResponse> answer = service->SendDocumentResponse({ response });
        if (!answer)
            noResult(u"SendDocumentResponse"_s);
        // IsSucceded tells whether the service processed the request and Value whether the answer
        // was delivered; both must be true. The reference is then a fixed word, not an identifier
        // from the service.
        if (answer->IsSucceded && answer->Value) {
            result->ReferansNo = u"başarılı"_s;
        } else if (answer->IsSucceded) {
            throw EfError(u"Onay başarı ile iletilemedi!!"_s);
        } else {
            result->HataMesaji = answer->Message_.value_or(u"UyumSoft cevabı kabul etmedi."_s);
            ShowProgress(u"Hata:"_s + result->HataMesaji, true);
        }
    } catch (const std::exception &e) {
        result->HataMesaji = vp::efCallErrorText(e);
        ShowProgress(u"Hata:"_s + result->HataMesaji, true);
    }
    LogFaturaCevap(F, *result);
    return result;
}

// Cancels an e-archive invoice, identified by its UUID and not by EntRefNo, as of the current
// moment. Failures end in HataMesaji and a progress line, and the log row is written through the
// same method as for sending.
std::unique_ptr<TEFBelgeResult> TEFaturaUyumSoft::ArsivIptal(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::ArsivIptal(F);
    if (!result)
        return nullptr;
    try {
        auto service = GetEFaturaService(WsdlAdres);
        EArchiveCancelInvoiceContext request;
        request.InvoiceId = F.UUID();
        request.CancelDate = QDateTime::currentDateTime();
        const std::unique_ptr<FlagResponse> answer = service->CancelEArchiveInvoice(request);
        if (!answer) {
            result->HataMesaji = u"İletişim Sağlanamıyor"_s;
        } else if (answer->Value) {
            ShowProgress(u"Fatura İptal Edildi"_s);
            result->HataMesaji.clear();
        } else {
            result->HataMesaji = u"Belge Yüklenmemiş"_s;
        }
        if (!result->HataMesaji.isEmpty())
            ShowProgress(u"Hata:"_s + result->HataMesaji, true);
    } catch (const std::exception &e) {
        result->HataMesaji = vp::efCallErrorText(e);
        ShowProgress(u"Hata:"_s + result->HataMesaji, true);
    }
    LogFaturaGonder(F, *result);
    return result;
}

// Fills AListe with the registered users created since KayitTarihi, page by page. Pages count from
// 0 and the check comes after the request: with TotalPages 3, pages 0, 1 and 2 are read, then page
// 3 is requested and ends the method. On an exception the users gathered so far stay in AListe.
void TEFaturaUyumSoft::KayitliKullanicilar(
    TEFKayitliKullaniciListesi &AListe, const QDateTime &KayitTarihi)
{
    ShowProgress(u"Kullanıcı listesi talep ediliyor..."_s);
    AListe.clear();
    int page = 0;
    PagedQueryContext request;
    request.PageIndex = page;
    request.PageSize = KullaniciSayfaBoyu;
    std::unique_ptr<SystemUsersResponse> answer
        = GetEFaturaService(WsdlAdres)->GetEInvoiceUsers(request);
    while (answer && answer->IsSucceded) {
        if (!answer->Value || answer->Value->Items.isEmpty() || page >= answer->Value->TotalPages)
            return;
        // Refers into `answer`, so it must not be used once `answer` is replaced at the end of the
        // loop.
        const PagedResponseOfSystemUser &users = *answer->Value;
        ShowProgress(u"Toplam %1 adet kullanıcı bulundu"_s.arg(users.Items.size()));
        for (const SystemUser &u : users.Items) {
            // The first ten characters are the date part: "2024-03-05T10:20:30" gives
            // "2024-03-05". A missing date gives an empty text, which is not a valid date and
            // stops the whole listing.
            const QString text = u.SystemCreateDate.value_or(QString()).left(10);
            const QDate date = QDate::fromString(text, u"yyyy-MM-dd"_s);
            if (!date.isValid())
                throw EfError(u"'%1' geçerli bir tarih değil (kayıtlı kullanıcı %2)."_s.arg(
                    text, u.Identifier.value_or(QString())));
            const QDateTime created(date, QTime(0, 0));
            // A user created exactly at KayitTarihi is kept: with 5 March 00:00, users of 5 March
            // stay and those of 4 March are skipped.
            if (created < KayitTarihi)
                continue;
            TEFKayitliKullanici user;
            user.Etiket = u.PostboxAlias.value_or(QString());
            user.KamuKurulusu = u.Type_ == u"Kamu"_s;
            user.KayitZamani = created;
            user.Unvani = u.Title.value_or(QString());
            user.VergiTcKimlikNo = u.Identifier.value_or(QString());
            AListe.append(user);
        }
        // The first number counts the users kept and the second all users of the service, so with
        // a date filter they need not meet.
        ShowProgress(u"**  %1/%2"_s.arg(AListe.size()).arg(users.TotalCount));
        request.PageIndex = ++page;
        answer = GetEFaturaService(WsdlAdres)->GetEInvoiceUsers(request);
    }
    // A complete listing returns from inside the loop; this point is reached only when a page came
    // without a result or was refused.
    if (!answer)
        noResult(u"GetEInvoiceUsers"_s);
    throw EfError(answer->Message_.value_or(u"UyumSoft kullanıcı listesini vermedi."_s));
}

// Asks the service about a single number. A missing or refused answer raises, so that a failed
// query is not taken for "not registered".
bool TEFaturaUyumSoft::KayitliKullaniciMi(const QString &VKN)
{
    const std::unique_ptr<FlagResponse> answer
        = GetEFaturaService(WsdlAdres)->IsEInvoiceUser(VKN, QString());
    if (!answer)
        noResult(u"IsEInvoiceUser"_s);
    if (!answer->IsSucceded)
        throw EfError(answer->Message_.value_or(u"UyumSoft kullanıcıyı sorgulayamadı."_s));
    return answer->Value;
}
