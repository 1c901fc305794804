/*
 * Connects the program's invoices to the two services of the integrator: it sends, fetches,
 * queries, answers and cancels them, and looks up registered users. The send, status, reply and
 * cancel methods let the base class create the result first, then log in, make the call through a
 * port built for it, and log the outcome. They report a failure in HataMesaji, where an empty text
 * means success, while fetching invoices and the user queries pass exceptions on. IziBizLogin()
 * starts m_header afresh, so anything an operation adds to the header has to follow the login.
 * Documents travel zipped in both directions.
 */
#include "einvoice/integrators/izibiz/tefaturaizibiz.h"

#include "einvoice/integrators/integratorframe.h"
#include "einvoice/integrators/izibiz/efaturaarchiveport.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/util/efutils.h"
#include "einvoice/xml/ublreaders.h"
#include "platform/soap/soapclient.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace vp::izibiz;

namespace {

// Both test addresses that the constructor sets begin with this host.
const QString kTestHost = u"https://efaturatest.izibiz.com.tr:2443"_s;

// The text of a failed call: the service's own description (the long one first, or the short
// one where the service reports that one), else the transport's or the error's own message.
QString failureText(const std::exception &error, bool shortFirst = false)
{
    // The pointer form of the cast gives null for any other exception, which then takes the
    // general path below.
    if (const auto *fault = dynamic_cast<const IziBizFault *>(&error))
        return shortFirst ? fault->shortText() : fault->longText();
    const QString text = vp::efCallErrorText(error);
    return text.isEmpty() ? u"İZİBİZ servisi ile iletişim kurulamadı."_s : text;
}

// The text of an answer's error block; every block is an error, even one without a description.
QString errorBlockText(const REQUEST_ERRORType &e)
{
    // The short description comes first here, the reverse of longText(). A blank short text and
    // the long text " Kayıt yok " give "Kayıt yok".
    for (const QString &text : { e.ERROR_SHORT_DES, e.ERROR_LONG_DES.value_or(QString()) }) {
        if (!text.trimmed().isEmpty())
            return text.trimmed();
    }
    // The result must not be empty, since the callers store it in HataMesaji, where an empty text
    // would read as success.
    return u"İZİBİZ servisi hata bildirdi (hata kodu %1)."_s.arg(e.ERROR_CODE);
}

// The bytes of a zip archive with one entry; the archive is made in a folder of its own, which
// goes with it, so that nothing of the document stays behind.
QByteArray zipped(const QString &zipName, const QString &entryName, const QByteArray &content)
{
    // QTemporaryDir replaces the X characters with random ones, so two calls do not share a
    // folder, and it deletes the folder with its content when it goes out of scope, also after an
    // exception.
    QTemporaryDir folder(vp::efTempFolder() + u"~~izibiz-XXXXXX"_s);
    if (!folder.isValid())
        throw vp::EfError(u"Geçici klasör oluşturulamadı: "_s + vp::efTempFolder());
    const QString path = folder.filePath(zipName);
    // QBuffer needs a pointer to a byte array that is not const; the read-only mode leaves the
    // shared data uncopied.
    QByteArray data = content;
    QBuffer stream(&data);
    stream.open(QIODevice::ReadOnly);
    vp::ZipStreamToFile(path, entryName, stream);
    // The bytes are loaded before the folder's destructor runs, so the file still exists at this
    // point.
    return vp::LoadFileBytes(path);
}

// Returns the content of every entry without its name. The archive has to be on disk for the
// unpacking, and the fixed file name cannot collide because the folder is new for each call.
QList<QByteArray> unzipped(const QByteArray &zip)
{
    QTemporaryDir folder(vp::efTempFolder() + u"~~izibiz-XXXXXX"_s);
    if (!folder.isValid())
        throw vp::EfError(u"Geçici klasör oluşturulamadı: "_s + vp::efTempFolder());
    const QString path = folder.filePath(u"gelen.zip"_s);
    vp::SaveBytesToFile(zip, path);
    // The entries come back as byte arrays in memory, so they outlive the folder that is deleted
    // on return.
    return vp::UnzipToStreams(path);
}

} // namespace

namespace vp::izibiz {

// Preselects the whole of yesterday. For 10 March the range runs from 9 March 00:00 to 9 March
// 23:59:59.999. The millisecond matters: FaturaAl sends only the dates, and an end at midnight
// would make today the last day.
TFaturaAlParams::TFaturaAlParams(const QDate &today)
    : Baslangic(today.addDays(-1), QTime(0, 0))
    , Bitis(QDateTime(today, QTime(0, 0)).addMSecs(-1))
{
}

} // namespace vp::izibiz

// The texts of these key methods are the names under which settings are looked up; after a change,
// a value stored under the old name is no longer found.
QString TEFaturaIziBiz::canliWsdlKey() { return u"IziBiz Canli Wsdl Adresi"_s; }

QString TEFaturaIziBiz::canliWsdlDefault()
{
    return u"https://efatura.izibiz.com.tr:2443/EFaturaOIB?wsdl"_s;
}

// This key has no default method of its own: GetEArsivService falls back to the archive address of
// the test settings.
QString TEFaturaIziBiz::testArsivWsdlKey() { return u"IziBiz Test Arsiv Wsdl Adresi"_s; }

QString TEFaturaIziBiz::namespaceKey() { return u"IziBiz Sema Namespace"_s; }

QString TEFaturaIziBiz::namespaceDefault() { return u"http://schemas.i2i.com"_s; }

// With its default below, this supplies the sender's mailbox that sendEFatura uses in test mode;
// the pair after it does the same for the receiver.
QString TEFaturaIziBiz::testGonderenPostaKutusuKey()
{
    return u"IziBiz Test Gonderen Posta Kutusu"_s;
}

QString TEFaturaIziBiz::testGonderenPostaKutusuDefault()
{
    return u"urn:mail:defaultgb@izibiz.com.tr"_s;
}

QString TEFaturaIziBiz::testAliciPostaKutusuKey() { return u"IziBiz Test Alici Posta Kutusu"_s; }

QString TEFaturaIziBiz::testAliciPostaKutusuDefault()
{
    return u"urn:mail:defaultpk@izibiz.com.tr"_s;
}

TEFaturaIziBiz::TEFaturaIziBiz()
{
    YanittaBilgiDoldur = true;
    // The defaults of the engine's test settings; the account itself is entered there.
    m_testGelenWsdl = m_testGidenWsdl = kTestHost + u"/EFaturaOIB?wsdl"_s;
    m_testGidenArsivWsdl = kTestHost + u"/EIArchiveWS/EFaturaArchive?wsdl"_s;
}

TEFaturaIziBiz::~TEFaturaIziBiz() = default;

QString TEFaturaIziBiz::EntegratorAdi() const { return u"İZİBİZ"_s; }

Namespaces TEFaturaIziBiz::namespaces() const
{
    // The base is joined directly with paths that begin with a slash, such as "/ei/wsdl", so stray
    // blanks would end up inside every namespace and the setting should not end in a slash.
    return Namespaces { ReadSetting(namespaceKey(), namespaceDefault()).trimmed() };
}

// Returns a port that is ready for calls but holds no session; the session travels in the header
// of each request.
std::unique_ptr<EFaturaOIBPort> TEFaturaIziBiz::GetEFaturaService(const QString &Adres)
{
    // The two services follow different rules for an empty address: BuiltIn here, TestOnly for the
    // archive.
    const QString address = vp::efServiceAddress(
        *this, Adres, vp::EfEmptyAddress::BuiltIn, ReadSetting(canliWsdlKey(), canliWsdlDefault()));
    // The port comes first because the client is made on its description. It lives on the heap, so
    // the description keeps its address when the pointer is returned to the caller.
    auto service = std::make_unique<EFaturaOIBPort>(namespaces());
    auto client = CreateFaturaRio(service->description());
    client->setWsdlLocation(address, kEFaturaOIBService, kEFaturaOIBPort);
    service->setClient(std::move(client));
    return service;
}

// Built like the e-invoice port, with the archive's own service and port names. It offers no
// login, so the requests need a session from IziBizLogin().
std::unique_ptr<EFaturaArchivePort> TEFaturaIziBiz::GetEArsivService(const QString &Adres)
{
    const QString address = vp::efServiceAddress(*this, Adres, vp::EfEmptyAddress::TestOnly,
        ReadSetting(testArsivWsdlKey(), TestGidenArsivWsdl()));
    auto service = std::make_unique<EFaturaArchivePort>(namespaces());
    auto client = CreateFaturaRio(service->description());
    client->setWsdlLocation(address, kEFaturaArchiveService, kEFaturaArchivePort);
    service->setClient(std::move(client));
    return service;
}

// Opens a new session for each operation and returns a copy of the header, while m_header keeps
// the same content. Callers that need COMPRESSED set it in m_header afterwards and copy that into
// their request.
REQUEST_HEADERType TEFaturaIziBiz::IziBizLogin()
{
    // Clears the session and the flags of the operation before, so the login goes out without a
    // session and COMPRESSED does not carry over.
    m_header = REQUEST_HEADERType();
    m_header.ACTION_DATE = QDateTime::currentDateTime();
    m_header.CLIENT_TXN_ID = vp::NewGuidString();
    m_header.APPLICATION_NAME = u"NEMRA"_s;
    // Takes a copy of the header while its session is still empty; the session of the answer goes
    // into m_header only.
    LoginRequest request { m_header, UserName, Password };
    // The login always runs on the e-invoice service, also when the session is meant for an
    // archive call.
    auto service = GetEFaturaService(WsdlAdres);
    const LoginResponse answer = service->Login(request);
    // An answer without a session is treated as a failed login, so no operation goes on with an
    // empty one.
    if (answer.SESSION_ID.isEmpty())
        throw vp::EfError(u"İZİBİZ oturumu açılamadı: servis bir oturum kimliği vermedi."_s);
    m_header.SESSION_ID = answer.SESSION_ID;
    return m_header;
}

std::unique_ptr<TEFBelgeResult> TEFaturaIziBiz::FaturaGonder(TEFFatura &F)
{
    // The base class creates the result; when it gives none, nothing is sent or logged.
    auto result = TEFaturaEntegratorBase::FaturaGonder(F);
    if (!result)
        return nullptr;
    try {
        // Stands inside the try block, so a document that cannot be built is reported in the
        // result like a failed send. EDevletDurum then picks the route: 1 is an e-invoice, 2 an
        // e-archive invoice.
        SaveActionXml(u"Fatura.xml"_s, F.UblDocument(true, false));
        if (F.EDevletDurum == 1)
            sendEFatura(F, *result);
        else if (F.EDevletDurum == 2)
            sendEArsiv(F, *result);
        else
            // Neither an e-invoice nor an e-archive invoice: nothing went out, so it is no send.
            result->HataMesaji
                = u"Fatura e-Fatura ya da e-Arşiv faturası olarak işaretli değil; gönderilmedi."_s;
    } catch (const std::exception &e) {
        // Receives what the two send methods do not settle themselves, such as a failed login, a
        // transport error or a temporary folder that cannot be made. Archive sends show the
        // service's short text first.
        result->HataMesaji = failureText(e, F.EDevletDurum == 2);
    }
    ShowProgress(
        result->HataMesaji.isEmpty() ? u"(Gönderildi)"_s : u"Hata :"_s + result->HataMesaji, true);
    // Reached after success and failure alike, so every attempt that got a result is logged.
    LogFaturaGonder(F, *result);
    return result;
}

// Sends one invoice and stores the service's transaction number as the reference. Only a service
// error of the send itself is handled here; everything else goes on to FaturaGonder.
void TEFaturaIziBiz::sendEFatura(TEFFatura &F, TEFBelgeResult &result)
{
    SendInvoiceRequest request;
    // Test mode replaces the tax number and mailbox of both parties in the request; the companies
    // in F stay as they are.
    if (TestMode) {
        request.SENDER = SENDER { TestGonderenVKN(),
            ReadSetting(testGonderenPostaKutusuKey(), testGonderenPostaKutusuDefault()) };
        request.RECEIVER = RECEIVER { TestAliciVKN(),
            ReadSetting(testAliciPostaKutusuKey(), testAliciPostaKutusuDefault()) };
    } else {
        request.SENDER = SENDER { F.GonderenFirma.VergiNosu(), F.GonderenFirma.PostaKutusu };
        request.RECEIVER = RECEIVER { F.AliciFirma.VergiNosu(), F.AliciFirma.PostaKutusu };
    }
    // The login has to come first, because it resets m_header and would wipe the COMPRESSED flag
    // set next.
    IziBizLogin();
    m_header.COMPRESSED = u"Y"_s;
    request.REQUEST_HEADER = m_header;
    // A new UUID is stored in F itself, so that the document built below, the zip and a later
    // status query all use the same one.
    if (F.UUID().isEmpty())
        F.setUUID(vp::NewGuidString());
    const QString uuid = F.UUID();
    INVOICE invoice;
    invoice.ID = F.EFaturaNo;
    invoice.UUID = uuid;
    // The zip and its single entry are both named after the UUID: for "ab-1" the archive is
    // ab-1.zip and the entry ab-1, without an extension.
    invoice.CONTENT
        = base64Binary { zipped(uuid + u".zip"_s, uuid, F.UblDocument(true, false).toUtf8()), {} };
    request.INVOICE.append(invoice);
    auto service = GetEFaturaService(WsdlAdres);
    try {
        // An answer without REQUEST_RETURN is no error here; the reference then stays as the base
        // class left it.
        const ReturnResponse answer = service->SendInvoice(request);
        if (answer.REQUEST_RETURN)
            result.ReferansNo = QString::number(answer.REQUEST_RETURN->INTL_TXN_ID);
    } catch (const IziBizFault &fault) {
        result.HataMesaji = fault.longText();
    }
}

// Writes the invoice to the archive and, for delivery by mail, asks the service in a second call
// to mail it. Only the first call decides the result.
void TEFaturaIziBiz::sendEArsiv(TEFFatura &F, TEFBelgeResult &result)
{
    ArchiveInvoiceExtendedRequest request;
    IziBizLogin();
    m_header.COMPRESSED = u"Y"_s;
    request.REQUEST_HEADER = m_header;
    // Decides three things: the mail flag, the address in the request and the mail call at the
    // end. Only the exact text "MAIL" counts.
    const bool byMail = F.IletimYontemi == u"MAIL"_s;
    INVOICE_PROPERTIES properties;
    properties.EARSIV_FLAG = FLAG_VALUE::Y;
    properties.EARSIV_PROPERTIES.EARSIV_TYPE = EARSIV_TYPE_VALUE::NORMAL;
    properties.EARSIV_PROPERTIES.SUB_STATUS = SUB_STATUS_VALUE::NEW;
    properties.EARSIV_PROPERTIES.EARSIV_EMAIL_FLAG = byMail ? FLAG_VALUE::Y : FLAG_VALUE::N;
    if (byMail)
        properties.EARSIV_PROPERTIES.EARSIV_EMAIL << F.AliciFirma.EMail;
    if (F.UUID().isEmpty())
        F.setUUID(vp::NewGuidString());
    const QString uuid = F.UUID();
    // The document is built with the two arguments the other way round than for an e-invoice.
    properties.INVOICE_CONTENT
        = base64Binary { zipped(uuid + u".zip"_s, uuid, F.UblDocument(false, true).toUtf8()), {} };
    request.ArchiveInvoiceExtendedContent.append(properties);
    auto service = GetEArsivService(ArsivWsdlAdres);
    try {
        // This port returns an error block instead of throwing it, so it has to be checked here.
        // On success ReferansNo holds a fixed sentence and not a transaction number as for an
        // e-invoice, so it cannot be parsed as one.
        const ArchiveInvoiceExtendedResponse answer = service->WriteToArchiveExtended(request);
        if (answer.ERROR_TYPE)
            result.HataMesaji = errorBlockText(*answer.ERROR_TYPE);
        else
            result.ReferansNo = u"İşlem Başarılı"_s;
    } catch (const IziBizFault &fault) {
        result.HataMesaji = fault.shortText();
    } catch (const vp::soap::SoapFault &) {
        // Standing before the SoapError handler, this sends a plain fault on to FaturaGonder,
        // where it is worded without the prefix used below.
        throw;
    } catch (const vp::soap::SoapError &e) {
        // Only an answer that could not be read is settled here; a time-out or a broken connection
        // goes on to FaturaGonder.
        if (e.kind() != vp::soap::SoapError::Kind::Malformed)
            throw;
        result.HataMesaji = u"EArşiv Yüklenemedi: "_s + e.message();
    }
    const QString mail = F.AliciFirma.EMail.trimmed();
    // The mail call needs all three: delivery by mail, an archive call without an error, and an
    // address that is not blank.
    if (!byMail || !result.HataMesaji.isEmpty() || mail.isEmpty())
        return;
    // The invoice is in the archive now: a mail that fails is a warning, so that the invoice is
    // not sent a second time.
    try {
        // The new login gives a header without COMPRESSED and with a transaction id of its own.
        // The port can be reused because the session is part of the message.
        GetEmailEarchiveInvoiceRequest mailRequest { IziBizLogin(), uuid, F.EFaturaNo, mail };
        const GetEmailEarchiveInvoiceResponse answer
            = service->GetEmailEarchiveInvoice(mailRequest);
        if (answer.ERROR_TYPE)
            ShowProgress(u"Hata : Mail İletilemedi! "_s + errorBlockText(*answer.ERROR_TYPE));
        else
            ShowProgress(u"Mail Gönderildi :"_s + mail);
    } catch (const std::exception &e) {
        ShowProgress(u"Hata : Mail İletilemedi! "_s + failureText(e, true));
    }
}

// Downloads the incoming invoices of a range chosen by the user into the list of the base class,
// whose own method then finishes the work. VKN and SonAlinanBelgeNo do not narrow the query; they
// are only passed on.
void TEFaturaIziBiz::FaturaAl(const QString &VKN, const QString &SonAlinanBelgeNo,
    TEFFaturaListesi &AFaturalar, bool ShowDialog)
{
    TFaturaAlParams params;
    // When this returns false the method ends before anything is cleared or requested.
    if (!AskQueryParams(params))
        return;
    try {
        GetInvoiceRequest request;
        request.REQUEST_HEADER = IziBizLogin();
        INVOICE_SEARCH_KEY &key = request.INVOICE_SEARCH_KEY;
        key.LIMIT = params.OkunacakFaturaAdedi;
        key.ID = params.EFaturaNo;
        key.UUID = params.FaturaUUID;
        key.FROM = params.Kimden;
        key.TO_ = params.Kime;
        // Only the calendar dates are sent, so a time of day in the chosen range has no effect.
        key.START_DATE = params.Baslangic.date();
        key.END_DATE = params.Bitis.date();
        // The meaning is reversed: asking for new invoices only sends READ_INCLUDED as false.
        key.READ_INCLUDED = !params.SadeceYeniFaturalar;
        auto service = GetEFaturaService(WsdlAdres);
        const GetInvoiceResponse invoices = service->GetInvoice(request);
        // The old files and the old list are cleared only after the query has succeeded, so a
        // failed login or query leaves the previous invoices in place.
        vp::DeleteFilesByMask(vp::efProgramFolder() + u"Actions_EFatura"_s, u"Fatura_*.xml"_s);
        ClearGelenFaturalar();
        for (const INVOICE &invoice : invoices) {
            ShowProgress(invoice.ID.value_or(QString()) + u" nolu fatura alınıyor"_s);
            // Without content there is no document to read, so the invoice is skipped and the loop
            // goes on.
            if (!invoice.CONTENT)
                continue;
            // Every entry of the zip becomes an invoice of its own; several entries in one zip
            // would all get the same number and UUID.
            for (const QByteArray &entry : unzipped(invoice.CONTENT->Value)) {
                const QString xml = QString::fromUtf8(entry);
                TEFFatura *F = AddGelenFatura(vp::ReadUblInvoice(xml));
                F->OzgunXML = xml;
                // Number and UUID come from the service's answer and not from the document; a
                // missing one becomes empty. The UUID also serves as the integrator's reference.
                F->EFaturaNo = invoice.ID.value_or(QString());
                F->setUUID(invoice.UUID.value_or(QString()));
                F->EntRefNo = invoice.UUID.value_or(QString());
                ShowProgress(u"  (Alındı)"_s, true);
            }
        }
    } catch (const std::exception &e) {
        // Unlike the send methods this one shows the error and also throws it on, so the base
        // class step below is skipped. Invoices added before the failure stay in the list.
        ShowProgress(u"Hata :"_s + failureText(e), true);
        throw;
    }
    TEFaturaEntegratorBase::FaturaAl(VKN, SonAlinanBelgeNo, AFaturalar, ShowDialog);
}

// Shows one line for the state, by priority: the error, else the detail, else the general text of
// the state. The answer sentence follows when there is one, and the receiver's note appears only
// together with it.
void TEFaturaIziBiz::statusLines(const TEFBelgeDurumResult &r, const QString &sentence)
{
    if (!r.HataMesaji.isEmpty())
        ShowProgress(u"Hata:"_s + r.HataMesaji, true);
    else if (!r.GonderimCevabiDetayi.isEmpty())
        ShowProgress(r.GonderimCevabiDetayi, true);
    else
        ShowProgress(r.DurumText(), true);
    if (!sentence.isEmpty()) {
        ShowProgress(sentence, true);
        if (!r.YanitDetayi.isEmpty())
            ShowProgress(u"Alıcı Notu : "_s + r.YanitDetayi, true);
    }
}

namespace {

// The state of an outgoing e-invoice by the key words of the service's status text.
QString mapOutgoing(const QString &S, TEFBelgeDurumResult &r)
{
    // The search is case-sensitive and finds parts of words. Several key words can occur in one
    // text, so the order of the tests below decides.
    const auto has = [&S](const char16_t *word) { return S.contains(QStringView(word)); };
    // A failed packaging is left out here because it is repeated later: a text with PACKAGE and
    // FAILED counts as loaded and gets a detail, whereas LOAD with FAILED sets the waiting state
    // and an error.
    if (!has(u"PACKAGE") && has(u"FAILED")) {
        r.Durum = TEFaturaDurum::efdrmBeklemede;
        if (has(u"LOAD"))
            r.HataMesaji = u"Fatura Yükleme - Başarısız Oldu"_s;
        else if (has(u"SEND"))
            r.HataMesaji = u"Fatura Gönderimi – Başarısız Oldu"_s;
    } else {
        r.Durum = TEFaturaDurum::efdrmYüklendi;
        if (has(u"LOAD")) {
            r.GonderimCevabiDetayi = u"Fatura Yükleme Başarılı"_s;
        } else if (has(u"PACKAGE") && has(u"FAILED")) {
            r.GonderimCevabiDetayi
                = u"Fatura paketleme sırasında hata oluştu.  Sistem tarafından tekrar paketle "
                  "işlemi yapılarak gönderilecektir."_s;
        } else if (has(u"PACKAGE")) {
            r.GonderimCevabiDetayi = u"Fatura paketleme başarılı"_s;
        } else if (has(u"SEND") && has(u"PROCESSING")) {
            // Has to be tested before SEND alone, otherwise an invoice still being sent would
            // already count as sent.
            r.GonderimCevabiDetayi = u"Fatura Gönderimi Yapılıyor"_s;
        } else if (has(u"SEND")) {
            r.Durum = TEFaturaDurum::efdrmGönderildi;
            if (has(u"SUCCEED")) {
                // A completed send stands for an invoice that needs no answer, so it is marked as
                // accepted at once, and the check further down returns before looking for a reply.
                r.YanitDurumu = TEFaturaYanit::Kabul;
                r.GonderimCevabiDetayi = u"Temel Fatura Gönderimi Başarılı"_s;
            } else if (has(u"WAIT_GIB_RESPONSE")) {
                r.GonderimCevabiDetayi = u"Fatura GIB e gönderildi ve GIB den faturanın "
                                         "alındığına dair sistem yanıtı bekleniyor"_s;
            } else if (has(u"WAIT_SYSTEM_RESPONSE")) {
                r.GonderimCevabiDetayi
                    = u"Fatura GIB tarafından alıcısına gönderildi ve alıcı taraftan faturanın "
                      "alındığına dair sistem yanıtı bekleniyor"_s;
            } else if (has(u"WAIT_APPLICATION_RESPONSE")) {
                r.GonderimCevabiDetayi = u"Ticari Fatura Alıcıdan Cevap Bekliyor"_s;
            }
        }
    }
    // Only an invoice that has been sent can have an answer. For SEND with
    // WAIT_APPLICATION_RESPONSE the state is sent and neither reply word is found, so the answer
    // ends as awaited.
    if (r.Durum != TEFaturaDurum::efdrmGönderildi)
        return {};
    if (r.YanitDurumu == TEFaturaYanit::Kabul)
        return u"Yanıt Gerekmiyor"_s;
    if (has(u"REJECTED")) {
        r.YanitDurumu = TEFaturaYanit::Red;
        return u"Alıcı Reddetti"_s;
    }
    if (has(u"ACCEPTED")) {
        r.YanitDurumu = TEFaturaYanit::Kabul;
        return u"Alıcı Kabul Etti"_s;
    }
    r.YanitDurumu = TEFaturaYanit::Bekleniyor;
    return u"Alıcıdan Cevap Bekleniyor"_s;
}

// The answer sentence, answer and state of an incoming e-invoice; empty when no rule matches.
QString mapIncoming(const QString &S, TEFBelgeDurumResult &r)
{
    // One row of the table below: the key words to look for and what they set. A null second word
    // means that the first is enough.
    struct Rule
    {
        const char16_t *first;
        const char16_t *second;
        const char16_t *sentence;
        TEFaturaYanit yanit;
        TEFaturaDurum durum;
    };
    using Y = TEFaturaYanit;
    using D = TEFaturaDurum;
    // The first matching row wins, so a row with two words has to stand before the row with the
    // same first word alone. A text with REJECT and FAILED takes the awaited answer of the fifth
    // row; with the last two rows swapped it would count as rejected.
    static const Rule rules[] = {
        { u"RECEIVE", u"SUCCEED", u"Temel Fatura Alımı Başarılı - Yanıt Gerekmiyor", Y::Kabul,
            D::efdrmKabulEdildi },
        { u"RECEIVE", nullptr, u"Ticari Fatura Alımı Başarılı - Yanıt Vermeniz Gerekiyor",
            Y::Bekleniyor, D::efdrmBeklemede },
        { u"ACCEPT", u"FAILED",
            u"Onaylanan Ticari fatura cevabı gönderiminden hata oluştu.  Bu fatura tekrar "
            u"onaylanabilir.",
            Y::Bekleniyor, D::efdrmBeklemede },
        { u"ACCEPT", nullptr, u"Kabul Ettiniz", Y::Kabul, D::efdrmKabulEdildi },
        { u"REJECT", u"FAILED",
            u"Gelen Ticari Fatura Red Edilmiştir  ve red yanıtı GİB’de veya alıcı tarafında "
            u"oluşan bir sebeple hatalı duruma ulaşmıştır.",
            Y::Bekleniyor, D::efdrmBeklemede },
        { u"REJECT", nullptr, u"Reddetiniz", Y::Red, D::efdrmRedEdildi },
    };
    for (const Rule &rule : rules) {
        if (S.contains(QStringView(rule.first))
            && (!rule.second || S.contains(QStringView(rule.second)))) {
            r.YanitDurumu = rule.yanit;
            r.Durum = rule.durum;
            return QString::fromUtf16(rule.sentence);
        }
    }
    // Without a match the result is untouched, so the state taken over from the invoice remains.
    return {};
}

} // namespace

// Shared by both directions: `outgoing` selects the base class method, the mapping of the status
// text and whether the invoice's number is updated.
std::unique_ptr<TEFBelgeDurumResult> TEFaturaIziBiz::invoiceStatus(TEFFatura &F, bool outgoing)
{
    auto result = outgoing ? TEFaturaEntegratorBase::GidenFaturaDurum(F)
                           : TEFaturaEntegratorBase::GelenFaturaDurum(F);
    if (!result)
        return nullptr;
    TEFBelgeDurumResult &r = *result;
    // A query that fails keeps the invoice's state and is logged under its UUID.
    r.Durum = F.Durum;
    r.UUID = F.UUID();
    QString sentence;
    try {
        auto service = GetEFaturaService(WsdlAdres);
        GetInvoiceStatusRequest request;
        request.REQUEST_HEADER = IziBizLogin();
        request.INVOICE.ID = F.EFaturaNo;
        request.INVOICE.UUID = F.UUID();
        const GetInvoiceStatusResponse answer = service->GetInvoiceStatus(request);
        // An answer without a status is turned into an error text instead of an exception and is
        // still shown and logged.
        if (!answer.INVOICE_STATUS) {
            r.HataMesaji = u"İZİBİZ servisinin cevabında faturanın durumu yok."_s;
        } else {
            const INVOICE_STATUS &s = *answer.INVOICE_STATUS;
            r.Aciklama = s.STATUS_DESCRIPTION;
            r.BelgeNo = s.ID.value_or(QString());
            // The service's number is written back to an outgoing invoice, but an empty one does
            // not overwrite the number it has. Incoming invoices keep theirs.
            if (outgoing && !r.BelgeNo.isEmpty())
                F.EFaturaNo = r.BelgeNo;
            ShowProgress(r.BelgeNo, true);
            if (outgoing) {
                sentence = mapOutgoing(s.STATUS, r);
                r.YanitDetayi = s.GIB_STATUS_DESCRIPTION.value_or(QString());
            } else {
                sentence = mapIncoming(s.STATUS, r);
            }
            // Replaces the UUID set before the query with the one from the answer, so it becomes
            // empty when the answer holds none.
            r.UUID = s.UUID.value_or(QString());
            r.ReferansNo = r.UUID;
        }
    } catch (const std::exception &e) {
        r.HataMesaji = failureText(e);
        // Drops a sentence that may already have been set, so that an error is not shown next to
        // an answer text.
        sentence.clear();
    }
    statusLines(r, sentence);
    // Filled in only after the lines are shown: the service's description has priority and the
    // sentence is the substitute for the log.
    if (r.Aciklama.isEmpty())
        r.Aciklama = sentence;
    LogFaturaDurum(r);
    return result;
}

std::unique_ptr<TEFBelgeDurumResult> TEFaturaIziBiz::GidenFaturaDurum(TEFFatura &F)
{
    return invoiceStatus(F, true);
}

std::unique_ptr<TEFBelgeDurumResult> TEFaturaIziBiz::GelenFaturaDurum(TEFFatura &F)
{
    return invoiceStatus(F, false);
}

// Queries one archive invoice by its UUID. The tests run from the most telling failure down to
// success, and each one secures the parts of the answer that the next ones read.
std::unique_ptr<TEFBelgeDurumResult> TEFaturaIziBiz::GidenArsivDurum(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::GidenArsivDurum(F);
    if (!result)
        return nullptr;
    TEFBelgeDurumResult &r = *result;
    r.Durum = F.Durum;
    r.UUID = F.UUID();
    try {
        GetEArchiveInvoiceStatusRequest request;
        request.REQUEST_HEADER = IziBizLogin();
        request.UUID << F.UUID();
        auto service = GetEArsivService(ArsivWsdlAdres);
        const GetEArchiveInvoiceStatusResponse answer = service->GetEArchiveInvoiceStatus(request);
        // Becomes empty when the invoice, its header or its status is missing. A match with one of
        // the codes below therefore proves that the header exists and can be read directly.
        const QString S = answer.INVOICE.isEmpty() || !answer.INVOICE.first().HEADER
            ? QString()
            : answer.INVOICE.first().HEADER->STATUS.value_or(QString()).trimmed();
        // The service's own error block says more than the missing parts of its answer.
        if (answer.ERROR_TYPE) {
            r.HataMesaji = errorBlockText(*answer.ERROR_TYPE);
        } else if (answer.INVOICE.isEmpty()) {
            r.HataMesaji = u"eArşiv İletişim Kurulamadı"_s;
        } else if (!answer.REQUEST_RETURN) {
            r.HataMesaji = u"eArşiv Yüklenememiş"_s;
        } else if (S == u"200"_s) {
            // This status is an error whose text is the service's own description; a blank one is
            // replaced so that the error does not pass for success.
            r.HataMesaji = answer.INVOICE.first().HEADER->STATUS_DESC.value_or(QString());
            if (r.HataMesaji.trimmed().isEmpty())
                r.HataMesaji = u"eArşiv Yüklenememiş"_s;
        } else if (S == u"201"_s) {
            // A cancelled invoice is a valid state and no error, so HataMesaji stays empty.
            r.GonderimCevabiDetayi = u"Arşiv Fatura İPTAL edilmiş"_s;
            r.YanitDurumu = TEFaturaYanit::Iptal;
            r.Durum = TEFaturaDurum::IptalEdildi;
        } else if (answer.REQUEST_RETURN->RETURN_CODE == 0) {
            // Any status other than the two above counts as sent as long as the return code is 0:
            // an empty status with RETURN_CODE 0 gives the sent state, and with RETURN_CODE 5 an
            // error.
            r.GonderimCevabiDetayi = u"Arşiv Gönderimi Başarılı"_s;
            r.YanitDurumu = TEFaturaYanit::Kabul;
            r.Durum = TEFaturaDurum::efdrmGönderildi;
        } else {
            r.HataMesaji = u"eArşiv Yüklenememiş"_s;
        }
    } catch (const std::exception &e) {
        r.HataMesaji = failureText(e);
    }
    if (!r.HataMesaji.isEmpty())
        ShowProgress(u"Hata:"_s + r.HataMesaji, true);
    LogFaturaDurum(r);
    return result;
}

// Sends the user's answer to an incoming invoice and stores the transaction number of the service
// as its reference.
std::unique_ptr<TEFBelgeResult> TEFaturaIziBiz::FaturaCevap(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::FaturaCevap(F);
    if (!result)
        return nullptr;
    try {
        SaveActionXml(u"FaturaResponse.xml"_s, F.ApplicationResponseDocument());
        SendInvoiceResponseRequest request;
        // As with sending, the flag has to be set after the login and before the header is copied
        // into the request.
        IziBizLogin();
        m_header.COMPRESSED = u"Y"_s;
        request.REQUEST_HEADER = m_header;
        // The zip gets a fresh name for each reply, while its entry carries the UUID of the
        // invoice being answered.
        request.APPRESPONSE.append(base64Binary { zipped(vp::NewGuidString() + u".zip"_s, F.UUID(),
                                                      F.ApplicationResponseDocument().toUtf8()),
            {} });
        auto service = GetEFaturaService(WsdlAdres);
        const ReturnResponse answer = service->SendInvoiceResponse(request);
        if (answer.REQUEST_RETURN)
            result->ReferansNo = QString::number(answer.REQUEST_RETURN->INTL_TXN_ID);
    } catch (const std::exception &e) {
        result->HataMesaji = failureText(e);
        ShowProgress(u"Hata:"_s + result->HataMesaji, true);
    }
    LogFaturaCevap(F, *result);
    return result;
}

// Cancels an archive invoice that is identified by its UUID alone; the optional fields of the
// request stay unset and are not filled from F.
std::unique_ptr<TEFBelgeResult> TEFaturaIziBiz::ArsivIptal(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::ArsivIptal(F);
    if (!result)
        return nullptr;
    try {
        auto service = GetEArsivService(ArsivWsdlAdres);
        CancelEArchiveInvoiceRequest request;
        request.REQUEST_HEADER = IziBizLogin();
        CancelEArsivInvoiceContent content;
        content.FATURA_UUID = F.UUID();
        request.CancelEArsivInvoiceContent.append(content);
        const CancelEArchiveInvoiceResponse answer = service->CancelEArchiveInvoice(request);
        // Success needs all three: no error block, a REQUEST_RETURN and a return code of 0. A
        // missing acknowledgement therefore counts as a failure.
        if (answer.ERROR_TYPE)
            result->HataMesaji = errorBlockText(*answer.ERROR_TYPE);
        else if (!answer.REQUEST_RETURN || answer.REQUEST_RETURN->RETURN_CODE != 0)
            result->HataMesaji = u"eArşiv Yüklenememiş"_s;
    } catch (const std::exception &e) {
        result->HataMesaji = failureText(e);
    }
    if (result->HataMesaji.isEmpty())
        ShowProgress(u"Fatura İptal Edildi"_s);
    else
        ShowProgress(u"Hata:"_s + result->HataMesaji, true);
    // A cancellation goes to the same log method as a send.
    LogFaturaGonder(F, *result);
    return result;
}

// Reads the registered users and keeps those with a PK mailbox. Exceptions go to the caller.
void TEFaturaIziBiz::KayitliKullanicilar(
    TEFKayitliKullaniciListesi &AListe, const QDateTime &KayitTarihi)
{
    ShowProgress(u"Kullanıcı listesi talep ediliyor..."_s);
    GetUserListRequest request;
    request.REQUEST_HEADER = IziBizLogin();
    // A date up to and including 1 January 2000 00:00 stands for "no limit" and is not sent; one
    // second later it would be.
    if (KayitTarihi > QDateTime(QDate(2000, 1, 1), QTime(0, 0)))
        request.REGISTER_TIME_START = KayitTarihi;
    auto service = GetEFaturaService(WsdlAdres);
    const GetUserListResponse users = service->GetUserList(request);
    // Counts the users before the filter below, so the number shown can be higher than the length
    // of the resulting list.
    ShowProgress(u"Toplam "_s + QString::number(users.size()) + u" adet kullanıcı bulundu"_s);
    TEFKayitliKullaniciListesi list;
    for (const GIBUSER &u : users) {
        // Upper and lower case are treated alike, so "pk" passes; a user without a unit is
        // dropped.
        if (u.UNIT_.value_or(QString()).toUpper() != u"PK"_s)
            continue;
        TEFKayitliKullanici k;
        k.VergiTcKimlikNo = u.IDENTIFIER.value_or(QString());
        k.Unvani = u.TITLE.value_or(QString());
        k.Etiket = u.ALIAS.value_or(QString());
        // Everything except the exact text "Özel" counts as a public body, including a missing
        // type.
        k.KamuKurulusu = u.TYPE_.value_or(QString()) != u"Özel"_s;
        const QString time = u.REGISTER_TIME.value_or(QString()).trimmed();
        if (!time.isEmpty()) {
            // Only the calendar date counts; a time of day, fractions and an offset are left.
            const QDate date = QDate::fromString(time.left(10), u"yyyy-MM-dd"_s);
            // "2023-05-07T14:30:00" gives 7 May 2023, 00:00. A time that does not begin with a
            // valid date ends the whole query, whereas an empty one just leaves KayitZamani unset.
            if (!date.isValid())
                throw vp::EfError(u"Kayıtlı kullanıcının kayıt zamanı okunamadı: "_s + time);
            k.KayitZamani = QDateTime(date, QTime(0, 0));
        }
        list.append(k);
    }
    // The caller's list is replaced only once all users have been read, so a failure leaves it
    // unchanged.
    AListe = list;
}

// A tax number counts as registered when the answer names at least one user, whatever its unit is.
// A failed login or call throws instead of returning false, so a failure is not mistaken for an
// unregistered company.
bool TEFaturaIziBiz::KayitliKullaniciMi(const QString &VKN)
{
    CheckUserRequest request;
    request.REQUEST_HEADER = IziBizLogin();
    request.USER.IDENTIFIER = VKN;
    auto service = GetEFaturaService(WsdlAdres);
    return !service->CheckUser(request).isEmpty();
}
