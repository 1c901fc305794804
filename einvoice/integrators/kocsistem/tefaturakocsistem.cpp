/*
 * Runs invoice work against the integrator's two SOAP services: the e-invoice connector and the
 * e-archive service. An operation that calls a service builds a fresh one through
 * GetEFaturaService or GetEArsivService, which read the settings, check the address and attach the
 * credentials. Most overrides run the base class method first and then fill in the result it
 * returned; a null result usually ends the call. An empty HataMesaji stands for success, so most
 * operations turn exceptions into text with failureText, show the outcome and log it. FaturaAlindi
 * and the two user-list methods let exceptions reach their caller.
 */
#include "einvoice/integrators/kocsistem/tefaturakocsistem.h"

#include "einvoice/integrators/integratorframe.h"
#include "einvoice/integrators/kocsistem/kocsistemcontract.h"
#include "einvoice/model/teffatura.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/util/efutils.h"
#include "einvoice/xml/envelope.h"
#include "einvoice/xml/xmlpath.h"

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace vp::kocsistem;

namespace {

// An absent field and an empty one become the same empty string here, so callers test only for
// emptiness.
QString value(const std::optional<QString> &v) { return v.value_or(QString()); }

// The account travels in every request's header: only over TLS, or to this computer.
void requireTls(const QString &address)
{
    const QUrl url(address);
    // The plain-http exception matches the literal loopback number only; the name localhost over
    // http is refused like other hosts. The scheme is compared without regard to case.
    if (url.scheme().compare(u"https"_s, Qt::CaseInsensitive) != 0 && url.host() != u"127.0.0.1"_s)
        throw vp::EfError(u"Koç Sistem servis adresi güvenli değil: kullanıcı bilgileri yalnızca "
                          "https bağlantısıyla gönderilir ("_s
            + address + u")."_s);
}

// The text between the two marks; empty when either is missing.
QString between(const QString &text, const QString &open, const QString &close)
{
    const qsizetype from = text.indexOf(open);
    if (from < 0)
        return {};
    // The closing mark is searched only after the opening one, so an earlier stray closing mark
    // does no harm. With text "x<a>12</a>" and the marks "<a>" and "</a>", from is 1, start is 4
    // and to is 6, which gives "12".
    const qsizetype start = from + open.size();
    const qsizetype to = text.indexOf(close, start);
    return to < 0 ? QString() : text.mid(start, to - start);
}

// Turns the fault's detail back into XML text, its own text first and then each child element,
// because GidenFaturaDurum looks for tags in it or parses it. A null or blank detail gives the
// fault string instead, so the result is not necessarily XML.
QString faultDetailText(const vp::soap::SoapFault &fault)
{
    const vp::soap::SoapElement &detail = fault.detail();
    if (detail.isNull())
        return fault.faultString();
    QString text = detail.text;
    for (const vp::soap::SoapElement &c : detail.children)
        text += vp::soap::writeElement(c);
    return text.trimmed().isEmpty() ? fault.faultString() : text;
}

// Reads the status number that the connector returns as text. " 10038 " gives 10038; absent, empty
// or non-numeric text gives -1, which equals none of the codes compared in this class.
int statusCode(const std::optional<QString> &text)
{
    bool ok = false;
    const int code = value(text).trimmed().toInt(&ok);
    return ok ? code : -1;
}

} // namespace

// The settings come as pairs of a key and its default. The namespaces are settings too, so a
// change there alters the XML names on the wire without touching the contract classes.
QString TEFaturaKocSistem::connectorNamespaceKey() { return u"KocSistem Connector Namespace"_s; }
QString TEFaturaKocSistem::connectorNamespaceDefault()
{
    return u"http://gib.gov.tr/vedop3/eFatura"_s;
}
QString TEFaturaKocSistem::processNamespaceKey() { return u"KocSistem EArsiv Namespace"_s; }
QString TEFaturaKocSistem::processNamespaceDefault() { return u"http://tempuri.org/"_s; }
QString TEFaturaKocSistem::dataContractNamespaceKey()
{
    return u"KocSistem DataContract Namespace"_s;
}
QString TEFaturaKocSistem::dataContractNamespaceDefault()
{
    return u"http://schemas.datacontract.org/2004/07/"_s;
}
QString TEFaturaKocSistem::testHostKey() { return u"KocSistem Test Host"_s; }
QString TEFaturaKocSistem::testHostDefault() { return u"efaturatest.kocsistem.com.tr"_s; }
QString TEFaturaKocSistem::testArsivHostKey() { return u"KocSistem Test EArsiv Host"_s; }
QString TEFaturaKocSistem::testArsivHostDefault() { return u"earsivtest.kocsistem.com.tr"_s; }
QString TEFaturaKocSistem::testKullanici1Key() { return u"KocSistem Test Kullanici 1"_s; }
QString TEFaturaKocSistem::testKullanici1Default() { return u"kstest1"_s; }
QString TEFaturaKocSistem::testKullanici2Key() { return u"KocSistem Test Kullanici 2"_s; }
QString TEFaturaKocSistem::testKullanici2Default() { return u"kstest2"_s; }
QString TEFaturaKocSistem::testParolaKey() { return u"KocSistem Test Parola"_s; }
QString TEFaturaKocSistem::testParolaDefault() { return u"1234567"_s; }
QString TEFaturaKocSistem::testVknKey() { return u"KocSistem Test VKN"_s; }
QString TEFaturaKocSistem::testVknDefault() { return u"1234567890"_s; }
QString TEFaturaKocSistem::testDomainKey() { return u"KocSistem Test Domain"_s; }
QString TEFaturaKocSistem::testDomainDefault() { return u"kocsistem.com.tr"_s; }

TEFaturaKocSistem::TEFaturaKocSistem()
{
    YanittaBilgiDoldur = true;
    // The defaults of the engine's test settings, over TLS like every address that receives the
    // account.
    m_testGelenWsdl = m_testGidenWsdl = u"https://"_s + testHostDefault() + u"/ERPConnector?wsdl"_s;
    m_testGidenArsivWsdl
        = u"https://"_s + testArsivHostDefault() + u"/OnlineProcessingService/Process.svc?wsdl"_s;
    // These members take the built-in defaults directly; stored settings are not read in the
    // constructor. The incoming side gets the first test user, the outgoing and archive sides the
    // second, and one password serves all three.
    m_testGelenKullaniciAdi = testKullanici1Default();
    m_testGidenKullaniciAdi = m_testGidenArsivKullaniciAdi = testKullanici2Default();
    m_testGelenParola = m_testGidenParola = m_testGidenArsivParola = testParolaDefault();
    m_testGonderenVKN = m_testAliciVKN = testVknDefault();
}

TEFaturaKocSistem::~TEFaturaKocSistem() = default;

QString TEFaturaKocSistem::EntegratorAdi() const { return u"Koç Sistem"_s; }

// Must not return empty text: callers store it in HataMesaji, where empty means success. An
// exception without usable text therefore becomes a general communication error.
QString TEFaturaKocSistem::failureText(const std::exception &error) const
{
    const QString text = vp::efCallErrorText(error);
    return text.isEmpty() ? u"Koç Sistem servisi ile iletişim kurulamadı."_s : text;
}

// Builds a connector ready for calls. The order matters: the client is created from the service's
// description, then gets its address, timeout and credentials, and only then passes into the
// service's ownership. A refused address leaves as an exception.
std::unique_ptr<ConnectorSoap> TEFaturaKocSistem::GetEFaturaService()
{
    const QString test = u"https://"_s + ReadSetting(testHostKey(), testHostDefault()).trimmed()
        + u"/ERPConnector?wsdl"_s;
    const QString address
        = vp::efServiceAddress(*this, WsdlAdres, vp::EfEmptyAddress::TestOnly, test);
    // Checked before a client exists, so the credentials are never attached for an address that
    // fails the check.
    requireTls(address);
    auto service = std::make_unique<ConnectorSoap>(
        ReadSetting(connectorNamespaceKey(), connectorNamespaceDefault()).trimmed());
    auto client = CreateFaturaRio(service->description());
    client->setUrl(address, u"ConnectorSoap"_s);
    client->receiveTimeout = ReceiveTimeout;
    client->headers.append(std::make_shared<UserCredentials>(
        service->description().targetNamespace, UserName, Password));
    // Needed before the first operation: the service's client() dereferences this pointer without
    // a null test.
    service->setClient(std::move(client));
    return service;
}

std::unique_ptr<IProcess> TEFaturaKocSistem::GetEArsivService()
{
    const QString test = u"https://"_s
        + ReadSetting(testArsivHostKey(), testArsivHostDefault()).trimmed()
        + u"/OnlineProcessingService/Process.svc?wsdl"_s;
    const QString address
        = vp::efServiceAddress(*this, ArsivWsdlAdres, vp::EfEmptyAddress::TestOnly, test);
    requireTls(address);
    // Read separately because it is used twice: as the first of the contract's namespaces and as
    // the namespace of the credentials header. The header does not take the e-archive service's
    // own target namespace.
    const QString connectorNs
        = ReadSetting(connectorNamespaceKey(), connectorNamespaceDefault()).trimmed();
    // The three values fill Namespaces by position: connector, process, data-contract base. All
    // are strings, so a swapped pair would still compile and put wrong names on the wire.
    auto service = std::make_unique<IProcess>(Namespaces { connectorNs,
        ReadSetting(processNamespaceKey(), processNamespaceDefault()).trimmed(),
        ReadSetting(dataContractNamespaceKey(), dataContractNamespaceDefault()).trimmed() });
    auto client = CreateFaturaRio(service->description());
    client->setUrl(address, u"IProcess"_s);
    client->receiveTimeout = ReceiveTimeout;
    // The service declares no header; the connector's credentials go with it all the same.
    client->headers.append(
        std::make_shared<UserCredentials>(connectorNs, ArsivUserName, ArsivPassword));
    service->setClient(std::move(client));
    return service;
}

// Overwrites the parties in the caller's invoice itself, and the change stays after the call. For
// an answer the roles turn round: the first test user with the sender unit becomes the receiver,
// and the second with the mailbox becomes the sender. Both sides carry the same tax number.
void TEFaturaKocSistem::setTestParties(TEFFatura &F, bool answer) const
{
    const QString first = ReadSetting(testKullanici1Key(), testKullanici1Default());
    const QString second = ReadSetting(testKullanici2Key(), testKullanici2Default());
    const QString vkn = ReadSetting(testVknKey(), testVknDefault());
    const QString domain = ReadSetting(testDomainKey(), testDomainDefault());
    const QString senderUnit = u"urn:mail:gb_sr@"_s + domain;
    const QString mailbox = u"urn:mail:pk_sr2@"_s + domain;
    TEFFirmaBilgi &sender = F.GonderenFirma;
    TEFFirmaBilgi &receiver = F.AliciFirma;
    sender.setVergiNosu(vkn);
    receiver.setVergiNosu(vkn);
    if (!answer) {
        sender.Unvani = first;
        sender.PostaKutusu = senderUnit;
        receiver.Unvani = second;
        receiver.PostaKutusu = mailbox;
    } else {
        receiver.Unvani = first;
        receiver.PostaKutusu = senderUnit;
        sender.Unvani = second;
        sender.PostaKutusu = mailbox;
        // Only the answer sets a district and city; when an invoice is sent, the receiver keeps
        // its own.
        receiver.Ilce = u"Beşiktaş"_s;
        receiver.Sehir = u"İstanbul"_s;
    }
}

// Sends one invoice by the route its EDevletDurum selects, 1 for the connector and 2 for the
// e-archive. Any other value sends nothing and returns the base result with an explanation. Both
// send methods catch their own exceptions, so the handler here mainly serves failures while the
// UBL document is built or saved.
std::unique_ptr<TEFBelgeResult> TEFaturaKocSistem::FaturaGonder(TEFFatura &F)
{
    auto base = TEFaturaEntegratorBase::FaturaGonder(F);
    if (!base)
        return nullptr;
    // Has to come before UblDocument and the send methods, so that the document and the envelope,
    // whose parties are copied from F, are made from the same test data.
    if (TestMode)
        setTestParties(F, false);
    std::unique_ptr<TEFBelgeResult> result;
    try {
        const vp::EfXmlDocument ubl = F.UblDocument(true, false);
        SaveActionXml(u"Fatura.xml"_s, ubl);
        if (F.EDevletDurum == 1)
            result = SendEFatura(F, ubl);
        else if (F.EDevletDurum == 2)
            result = SendEArsiv(F, ubl);
        else {
            result = std::move(base);
            result->HataMesaji = u"Fatura e-Fatura ya da e-Arşiv olarak işaretlenmemiş; "
                                 "gönderilmedi."_s;
        }
    } catch (const std::exception &e) {
        // If the failure came before a send method returned, result is still null. The base result
        // then carries the error, or a new object if there is none, so the lines after the handler
        // can dereference it.
        if (!result)
            result = base ? std::move(base) : std::make_unique<TEFBelgeResult>();
        result->HataMesaji = failureText(e);
    }
    ShowProgress(
        result->HataMesaji.isEmpty() ? u"(Gönderildi)"_s : u"Hata :"_s + result->HataMesaji, true);
    LogFaturaGonder(F, *result);
    return result;
}

// Wraps the UBL document in a sender envelope, zips it, and sends the zip with its MD5 digest. One
// new GUID ties the pieces together: it is the envelope id, the name of the zip and of the XML
// entry inside it, and the reference given back to the caller.
std::unique_ptr<TEFBelgeResult> TEFaturaKocSistem::SendEFatura(
    TEFFatura &F, const vp::EfXmlDocument &Ubl)
{
    auto result = std::make_unique<TEFBelgeResult>();
    const QString envelopeId = vp::NewGuidString();
    // Set before anything can fail, so the result names the envelope even when the send ends in an
    // error.
    result->ReferansNo = envelopeId;
    try {
        TEFZarfBilgi sender, receiver;
        sender.PostaKutusu = F.GonderenFirma.PostaKutusu;
        sender.Unvani = F.GonderenFirma.Unvani;
        sender.VergiNosu = F.GonderenFirma.VergiNosu();
        receiver.PostaKutusu = F.AliciFirma.PostaKutusu;
        receiver.Unvani = F.AliciFirma.Unvani;
        receiver.VergiNosu = F.AliciFirma.VergiNosu();
        const vp::EfXmlDocument envelope = vp::BuildPackageEnvelope(
            sender, receiver, u"INVOICE"_s, Ubl, envelopeId, u"SENDERENVELOPE"_s);
        // Opened before any file is written, so a bad address ends the send without touching the
        // disk.
        auto service = GetEFaturaService();
        // A folder of this send alone: the archive carries the envelope id as its name.
        QTemporaryDir folder(vp::efTempFolder() + u"~~ks-XXXXXX"_s);
        // QTemporaryDir deletes the folder when it goes out of scope, also when an exception is
        // thrown. An invalid folder has to be caught here, since filePath would otherwise give no
        // usable path.
        if (!folder.isValid())
            throw vp::EfError(u"Geçici klasör oluşturulamadı: "_s + vp::efTempFolder());
        const QString zipName = envelopeId + u".zip"_s;
        const QString zipPath = folder.filePath(zipName);
        QByteArray xml = envelope.toUtf8();
        // The buffer works on xml through a pointer and does not copy it, so xml must stay alive
        // and unchanged until the zip is written.
        QBuffer stream(&xml);
        stream.open(QIODevice::ReadOnly);
        vp::ZipStreamToFile(zipPath, envelopeId + u".xml"_s, stream);
        const QByteArray zipBytes = vp::LoadFileBytes(zipPath);
        QBuffer zipStream;
        zipStream.setData(zipBytes);
        zipStream.open(QIODevice::ReadOnly);
        // The digest covers the zip bytes, not the XML inside. The same bytes go into the request,
        // and the same digest is compared with the connector's answer below.
        const QString digest = vp::StreamMD5Hex(zipStream);
        QFile::remove(zipPath);

        documentType request;
        request.fileName = zipName;
        request.binaryData = base64Binary { zipBytes, u"application/x-zip-compressed"_s };
        request.hash = digest;
        const documentReturnType answer = service->sendDocument(request);
        // The connector gives back the digest of the package it took; without it the package
        // was refused and the message says why.
        if (value(answer.hash).trimmed().compare(digest, Qt::CaseInsensitive) != 0) {
            const QString msg = value(answer.msg).trimmed();
            result->HataMesaji = msg.isEmpty() ? u"Koç Sistem zarfı kabul etmedi."_s : msg;
        }
    } catch (const std::exception &e) {
        result->HataMesaji = failureText(e);
    }
    return result;
}

// Uploads the UBL document as a plain XML file, with neither envelope nor zip, and then asks the
// service to mail it if the invoice is to be delivered by mail. The mail is a second call, made
// only after the upload has succeeded.
std::unique_ptr<TEFBelgeResult> TEFaturaKocSistem::SendEArsiv(
    TEFFatura &F, const vp::EfXmlDocument &Ubl)
{
    auto result = std::make_unique<TEFBelgeResult>();
    const bool mail = F.IletimYontemi == u"MAIL"_s;
    try {
        const QByteArray bytes = Ubl.toUtf8();
        QBuffer stream;
        stream.setData(bytes);
        stream.open(QIODevice::ReadOnly);
        SendDocumentInfo2 info;
        // The account goes in the request body as well as in the header that GetEArsivService
        // attaches.
        info.WcfUserName = ArsivUserName;
        info.WcfUserPassword = ArsivPassword;
        info.EInvoiceUuid = F.UUID();
        info.EInvoiceId = F.EFaturaNo;
        info.FileBytes = bytes;
        info.FileMd5HashCode = vp::StreamMD5Hex(stream);
        info.FileName = F.UUID() + u".xml"_s;
        info.XstlCode = u"defaultarsiv.xslt"_s;
        // The upload itself asks for no delivery. The later mail request carries the print type
        // that sends the invoice as an attachment.
        info.EInvoicePrintTypeEnum = eInvoicePrintTypeEnum::Gonderilmeyecek;
        info.EInvoiceSendTypeEnum
            = mail ? eInvoiceSendTypeEnum::Elektronik : eInvoiceSendTypeEnum::Kagit;
        info.EInvoiceTypeEnum = eInvoiceTypeEnum::Normal;
        info.IsImmediateInvoice = true;
        info.MailReciverName = F.AliciFirma.Unvani;
        info.MailRecivereMailAddress = F.AliciFirma.EMail;
        // A Turkish personal identity number has 11 digits and a company tax number 10, so the
        // length tells a consumer from a company. "1234567890" has 10 characters and gives false.
        info.IsFinalConsumer = F.AliciFirma.VergiNosu().trimmed().size() == 11;
        // This sets the field to an empty text, which is not the same as leaving the optional
        // without a value.
        info.EInvoiceInstallationNumber = QString();
        info.EInvoiceShippingDate = F.Tarih;
        info.EInvoiceDidShipping = false;
        auto service = GetEArsivService();
        const std::optional<Result> answer = service->SendDocument_Ubl21Tr12(info);
        if (!answer)
            result->HataMesaji = u"EArşiv Faturası Gönderilemedi"_s;
        else if (answer->Status.value_or(false))
            result->ReferansNo = u"EArşiv Gönderildi"_s;
        else {
            result->HataMesaji = value(answer->ExceptionDetailMessage).trimmed();
            if (result->HataMesaji.isEmpty())
                result->HataMesaji = u"EArşiv Faturası Gönderilemedi"_s;
        }
        if (mail && result->HataMesaji.isEmpty() && !F.AliciFirma.EMail.isEmpty()) {
            SendMailForInvoiceInfo2 m;
            m.EInvoiceId = F.EFaturaNo;
            m.EInvoiceUuid = F.UUID();
            m.MailReciverName = F.AliciFirma.Unvani;
            m.MailRecivereMailAddress = F.AliciFirma.EMail;
            m.EInvoicePrintTypeEnum = eInvoicePrintTypeEnum::EpostaYoluylaEkOlarak;
            const std::optional<Result> sent = service->SendMailForInvoice(m);
            // A mail that the service answers with a failure is only shown as progress. HataMesaji
            // stays empty, because the invoice itself has already been accepted.
            if (sent && sent->Status.value_or(false))
                ShowProgress(u"Mail İletildi :"_s + F.AliciFirma.EMail);
            else
                ShowProgress(u"Hata : Mail İletilemedi ! "_s);
        }
    } catch (const std::exception &e) {
        result->HataMesaji = failureText(e);
    }
    return result;
}

// Fetches one package from the connector, stores it in the actions folder, reads the invoices from
// every entry and then hands over to the base method. Exceptions from opening the service or
// fetching the package reach the caller; later ones are only shown as progress.
void TEFaturaKocSistem::FaturaAl(const QString &VKN, const QString &SonAlinanBelgeNo,
    TEFFaturaListesi &AFaturalar, bool ShowDialog)
{
    ShowProgress(u"Faturalar sorgulanıyor...<KocSistem>"_s);
    const QString actions = vp::efProgramFolder() + u"Actions_EFatura/"_s;
    vp::DeleteFilesByMask(actions, u"Fatura_*.xml"_s);
    auto service = GetEFaturaService();
    const documentType answer = service->getDocument();
    try {
        // The answer names its archive, which stays with the fetched files; only its base name is
        // used, inside the actions folder.
        QString name = QFileInfo(value(answer.fileName).replace(u'\\', u'/')).fileName();
        if (name.isEmpty() || name == u"."_s || name == u".."_s)
            name = QFileInfo(vp::TempFileNameWithExt(u".zip"_s)).fileName();
        QDir().mkpath(actions);
        const QString archive = actions + name;
        vp::SaveBase64BytesToFile(
            answer.binaryData ? answer.binaryData->Value : QByteArray(), archive);
        // Invoices are gathered here first and the incoming list is cleared only after all entries
        // have been read. A broken entry therefore leaves the earlier list as it was. An archive
        // may hold several envelopes, and an envelope several invoices.
        std::vector<std::unique_ptr<TEFFatura>> invoices;
        for (const QByteArray &entry : vp::UnzipAllToStreams(archive)) {
            auto read = vp::ReadEnvelopeInvoices(vp::EfXmlDocument(QString::fromUtf8(entry)));
            for (auto &f : read)
                invoices.push_back(std::move(f));
        }
        ClearGelenFaturalar();
        for (auto &f : invoices)
            AddGelenFatura(std::move(f));
        // Runs last, unlike in most other overrides, so that the base method finds the new
        // invoices already in the incoming list.
        TEFaturaEntegratorBase::FaturaAl(VKN, SonAlinanBelgeNo, AFaturalar, ShowDialog);
    } catch (const std::exception &e) {
        ShowProgress(failureText(e));
    }
}

// Tells the connector that the invoice was received. The call goes out even when the base method
// returned null; only storing the reference depends on the result. Exceptions are not caught here.
std::unique_ptr<TEFBelgeResult> TEFaturaKocSistem::FaturaAlindi(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::FaturaAlindi(F);
    auto service = GetEFaturaService();
    const QString reference = service->setDocumentResponse(F.UUID());
    if (result)
        result->ReferansNo = reference;
    return result;
}

// Works in two stages. The envelope status gives a first state; if that is neither normal nor
// waiting, the buyer's application response is read and may replace it with sent, accepted or
// rejected. Durum holds the invoice state, YanitDurumu the state of the buyer's answer, and
// answerText the wording shown for it.
std::unique_ptr<TEFBelgeDurumResult> TEFaturaKocSistem::GidenFaturaDurum(TEFFatura &F)
{
    auto r = TEFaturaEntegratorBase::GidenFaturaDurum(F);
    if (!r)
        return r;
    // The invoice's history takes the result whether the query succeeds or fails.
    r->UUID = F.UUID();
    r->ReferansNo = F.EntRefNo;
    QString answerText;
    try {
        auto service = GetEFaturaService();
        const getAppRespRequestType request { F.UUID() };
        const int code = statusCode(service->getDocumentStatus(request).applicationResponse);
        r->Durum = vp::EnvelopeStatusToDurum(code);
        if (r->Durum != TEFaturaDurum::efdrmBeklemede) {
            if (F.FaturaTuru == TEFFaturaTur::TICARIFATURA) {
                try {
                    // The returned document is not used here; the call is made for the fault it
                    // may raise. The fault's ErrorNumber then replaces the state taken from the
                    // envelope code, and a missing number counts as 0. Other exceptions go to the
                    // outer handler and end the query.
                    service->getApplicationResponse(request);
                } catch (const vp::soap::SoapFault &fault) {
                    const QString detail = faultDetailText(fault);
                    r->HataMesaji = between(detail, u"<ErrorMessage>"_s, u"</ErrorMessage>"_s);
                    r->Durum = vp::EnvelopeStatusToDurum(
                        between(detail, u"<ErrorNumber>"_s, u"</ErrorNumber>"_s).toInt());
                }
            } else if (code == 10073)
                r->Durum = TEFaturaDurum::efdrmKabulEdildi;
        }
        r->Aciklama = vp::EnvelopeStatusText(code);
        r->BelgeNo = F.EntRefNo;
        ShowProgress(r->BelgeNo, true);
        if (r->Durum != TEFaturaDurum::efdrmNormal && r->Durum != TEFaturaDurum::efdrmBeklemede) {
            r->GonderimDurumu = 3;
            // Kept apart from HataMesaji because two of the texts that can arrive here are not
            // failures; the decision follows after the handlers.
            QString error;
            try {
                const getAppRespResponseType answer = service->getApplicationResponse(request);
                // No document yet: nothing to read, the state stays.
                const QString text = value(answer.applicationResponse).trimmed();
                const auto responses = text.isEmpty()
                    ? QList<TEFUygulamaYanit>()
                    : vp::ReadEnvelopeResponses(vp::EfXmlDocument(text));
                if (!responses.isEmpty()) {
                    // Only the first response counts. A code other than the three below leaves
                    // Durum as the envelope status set it, while the date and note are still taken
                    // over.
                    const TEFUygulamaYanit &y = responses.first();
                    if (y.YanitKodu == TEFUygulamaYaniti::CEVAPSIZ)
                        r->Durum = TEFaturaDurum::efdrmGönderildi;
                    else if (y.YanitKodu == TEFUygulamaYaniti::KABUL)
                        r->Durum = TEFaturaDurum::efdrmKabulEdildi;
                    else if (y.YanitKodu == TEFUygulamaYaniti::RET)
                        r->Durum = TEFaturaDurum::efdrmRedEdildi;
                    r->YanitTarihi = y.YanitTarihi.toString(u"dd.MM.yyyy HH:mm"_s);
                    r->YanitDetayi = y.UygulamaYanitiAciklama;
                }
            } catch (const vp::soap::SoapFault &fault) {
                // The detail is parsed as a document of its own, with Error as its root. If it is
                // plain text or lacks that path, error stays empty and the fault string is used.
                QDomDocument doc;
                const QString detail
                    = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"_s + faultDetailText(fault);
                if (doc.setContent(detail))
                    error = vp::FindXmlNodeByPath(doc, u"Error/ErrorMessage"_s).toElement().text();
                if (error.isEmpty())
                    error = fault.faultString();
            } catch (const std::exception &e) {
                error = failureText(e);
            }
            // These two replies mean that no buyer's answer will come, so the invoice is taken as
            // accepted and the text is not stored as an error. The whole text must match; anything
            // longer or different goes to the other branch.
            if (error == u"10124:FATURA_TICARI_FATURA_DEGIL"_s
                || error == u"10123:FATURA_TEKIL_NO_SISTEMDE_MEVCUT"_s) {
                r->Durum = TEFaturaDurum::efdrmKabulEdildi;
                r->YanitDurumu = TEFaturaYanit::Kabul;
                r->YanitDetayi = u"Fatura yanıtı gerekmiyor."_s;
                answerText = u"Fatura ticari değil"_s;
            } else {
                if (!error.isEmpty())
                    r->HataMesaji = error;
                // YanitDurumu follows from Durum, which the response may just have changed. States
                // other than rejected and accepted count as still waiting for the buyer.
                if (r->Durum == TEFaturaDurum::efdrmRedEdildi) {
                    r->YanitDurumu = TEFaturaYanit::Red;
                    answerText = u"Alıcı Reddetti"_s;
                } else if (r->Durum == TEFaturaDurum::efdrmKabulEdildi) {
                    r->YanitDurumu = TEFaturaYanit::Kabul;
                    answerText = u"Alıcı Kabul Etti"_s;
                } else {
                    r->YanitDurumu = TEFaturaYanit::Bekleniyor;
                    answerText = u"Alıcıdan Cevap Bekleniyor"_s;
                }
            }
        }
    } catch (const std::exception &e) {
        r->HataMesaji = failureText(e);
    }
    if (!r->HataMesaji.isEmpty())
        ShowProgress(u"Hata:"_s + r->HataMesaji, true);
    else if (!r->GonderimCevabiDetayi.isEmpty())
        ShowProgress(
            r->GonderimCevabiDetayi + u" - "_s + r->AlimTarihi.toString(u"dd.MM.yyyy HH:mm:ss"_s),
            true);
    else
        ShowProgress(r->DurumText() + u"-"_s + r->Aciklama, true);
    if (!answerText.isEmpty()) {
        ShowProgress(answerText + u" - "_s + r->YanitTarihi, true);
        if (!r->YanitDetayi.isEmpty())
            ShowProgress(u"Alıcı Notu : "_s + r->YanitDetayi, true);
    }
    // The envelope's status text has priority; the wording of the answer fills in only when there
    // is none.
    if (r->Aciklama.isEmpty())
        r->Aciklama = answerText;
    LogFaturaDurum(*r);
    return r;
}

// Judges the state of an e-archive invoice by asking for its HTML view: if the service can give
// it, the invoice is there. The view itself is not read, only the Status of the answer. Durum
// keeps the base method's value except for a cancelled invoice.
std::unique_ptr<TEFBelgeDurumResult> TEFaturaKocSistem::GidenArsivDurum(TEFFatura &F)
{
    auto r = TEFaturaEntegratorBase::GidenArsivDurum(F);
    if (!r)
        return r;
    r->UUID = F.UUID();
    r->ReferansNo = F.EntRefNo;
    QString answerText;
    try {
        auto service = GetEArsivService();
        GetDocumentInfo2 info;
        info.EInvoiceId = F.EFaturaNo;
        info.EInvoiceUuid = F.UUID();
        info.WcfUserName = ArsivUserName;
        info.WcfUserPassword = ArsivPassword;
        const std::optional<Result> answer = service->GetDocumentHtml(info);
        if (!answer)
            r->HataMesaji = u"İletişim Sağlanamıyor"_s;
        else if (answer->Status.value_or(false) && F.Durum == TEFaturaDurum::IptalEdildi) {
            // The service still shows an invoice it has cancelled; the cancel stands.
            answerText = u"İptal Edildi"_s;
            r->Durum = TEFaturaDurum::IptalEdildi;
            r->YanitDurumu = TEFaturaYanit::Iptal;
        } else if (answer->Status.value_or(false)) {
            answerText = u"Yanıt Gerekmiyor"_s;
            r->YanitDurumu = TEFaturaYanit::Kabul;
        } else {
            answerText = value(answer->Description);
            r->HataMesaji = answerText;
        }
    } catch (const std::exception &e) {
        r->HataMesaji = failureText(e);
    }
    if (!r->HataMesaji.isEmpty())
        ShowProgress(u"Hata:"_s + r->HataMesaji, true);
    if (r->Aciklama.isEmpty())
        r->Aciklama = answerText;
    LogFaturaDurum(*r);
    return r;
}

// Asks for the state of a received invoice by its EntRefNo, whereas the outgoing query uses the
// UUID. The code decides whether our own side still has to answer.
std::unique_ptr<TEFBelgeDurumResult> TEFaturaKocSistem::GelenFaturaDurum(TEFFatura &F)
{
    auto r = TEFaturaEntegratorBase::GelenFaturaDurum(F);
    if (!r)
        return r;
    QString answerText;
    try {
        auto service = GetEFaturaService();
        const int code = statusCode(service->getDocumentStatus({ F.EntRefNo }).applicationResponse);
        // With this code a commercial invoice waits for our answer, while any other type is taken
        // as accepted at once. Other codes, and an unreadable status as -1, give KendineSor, which
        // also skips the progress lines about the state below.
        if (code == 10038) {
            if (F.FaturaTuru == TEFFaturaTur::TICARIFATURA) {
                r->Durum = TEFaturaDurum::efdrmBeklemede;
                answerText = u"Sizin Cevap Vermeniz Bekleniyor"_s;
                r->YanitDurumu = TEFaturaYanit::Bekleniyor;
            } else {
                r->Durum = TEFaturaDurum::efdrmKabulEdildi;
                answerText = u"Temel Fatura Yanıt Gerekmiyor."_s;
                r->YanitDurumu = TEFaturaYanit::Kabul;
            }
        } else
            r->YanitDurumu = TEFaturaYanit::KendineSor;
        r->Aciklama = vp::EnvelopeStatusText(code);
        r->BelgeNo = r->ReferansNo = F.EntRefNo;
        ShowProgress(r->BelgeNo, true);
        if (r->YanitDurumu != TEFaturaYanit::KendineSor) {
            if (!r->HataMesaji.isEmpty())
                ShowProgress(u"Hata:"_s + r->HataMesaji, true);
            else if (!r->GonderimCevabiDetayi.isEmpty())
                ShowProgress(r->GonderimCevabiDetayi + u" - "_s
                        + r->AlimTarihi.toString(u"dd.MM.yyyy HH:mm:ss"_s),
                    true);
            else if (r->GonderimDurumu != 2)
                ShowProgress(r->DurumText(), true);
        }
        if (!answerText.isEmpty()) {
            ShowProgress(answerText + u" - "_s + r->YanitTarihi, true);
            if (!r->YanitDetayi.isEmpty())
                ShowProgress(u"Alıcı Notu : "_s + r->YanitDetayi, true);
        }
    } catch (const std::exception &e) {
        r->HataMesaji = failureText(e);
        ShowProgress(u"Hata:"_s + r->HataMesaji, true);
    }
    if (r->Aciklama.isEmpty())
        r->Aciklama = answerText;
    LogFaturaDurum(*r);
    return r;
}

// Sends our acceptance or rejection of a received invoice. The request names the invoice by UUID
// and carries just the status and the note, so the test parties set before it are not part of its
// arguments.
std::unique_ptr<TEFBelgeResult> TEFaturaKocSistem::FaturaCevap(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::FaturaCevap(F);
    if (!result)
        return nullptr;
    if (TestMode)
        setTestParties(F, true);
    try {
        const TEFUygulamaYaniti code = F.UygulamaYaniti().YanitKodu;
        // Anything other than accepted or rejected is sent as BEKLEMEDE. IADE exists in the
        // contract but is not produced here.
        const INVOICE_ACCEPTANCE_STATUS status = code == TEFUygulamaYaniti::KABUL
            ? INVOICE_ACCEPTANCE_STATUS::KABUL
            : code == TEFUygulamaYaniti::RET ? INVOICE_ACCEPTANCE_STATUS::RED
                                             : INVOICE_ACCEPTANCE_STATUS::BEKLEMEDE;
        auto service = GetEFaturaService();
        service->setAcceptanceStatusAndDescriptionByUUID(
            F.UUID(), status, F.UygulamaYaniti().UygulamaYanitiNotu);
    } catch (const std::exception &e) {
        result->HataMesaji = failureText(e);
    }
    ShowProgress(
        result->HataMesaji.isEmpty() ? u"(Yanıt Gönderildi.)"_s : u"Hata :"_s + result->HataMesaji,
        true);
    LogFaturaCevap(F, *result);
    return result;
}

// Cancels an e-archive invoice with the current local time as the cancel date. The result goes
// through the same log call as a sent invoice, whether the cancel succeeds or fails.
std::unique_ptr<TEFBelgeResult> TEFaturaKocSistem::ArsivIptal(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::ArsivIptal(F);
    if (!result)
        return result;
    try {
        auto service = GetEArsivService();
        CancelDocumentInfo2 info;
        info.EInvoiceCanceledDate = QDateTime::currentDateTime();
        info.EInvoiceId = F.EFaturaNo;
        info.EInvoiceUuid = F.UUID();
        info.EInvoiceTotalWithOutTax = F.Toplam;
        info.WcfUserName = ArsivUserName;
        info.WcfUserPassword = ArsivPassword;
        const std::optional<Result> answer = service->CancelDocument(info);
        if (!answer)
            result->HataMesaji = u"İletişim Sağlanamıyor"_s;
        else if (answer->Status.value_or(false))
            ShowProgress(u"Fatura İptal Edildi"_s);
        else {
            result->HataMesaji = value(answer->Description);
            // A refusal without a description still needs a text, since an empty HataMesaji would
            // pass for a successful cancel.
            if (result->HataMesaji.isEmpty())
                result->HataMesaji = u"Fatura iptal edilemedi."_s;
        }
    } catch (const std::exception &e) {
        result->HataMesaji = failureText(e);
    }
    if (!result->HataMesaji.isEmpty())
        ShowProgress(u"Hata:"_s + result->HataMesaji, true);
    LogFaturaGonder(F, *result);
    return result;
}

// Collects the users registered after KayitTarihi. The connector has no filter, so the whole list
// is fetched and sifted here. The caller's list is replaced only at the end, so an exception
// leaves it unchanged.
void TEFaturaKocSistem::KayitliKullanicilar(
    TEFKayitliKullaniciListesi &AListe, const QDateTime &KayitTarihi)
{
    ShowProgress(u"Kullanıcı listesi talep ediliyor..."_s);
    auto service = GetEFaturaService();
    const UserList users = service->getUserList();
    ShowProgress(
        u"Toplam "_s + QString::number(users.userList.size()) + u" adet kullanıcı bulundu"_s);
    TEFKayitliKullaniciListesi list;
    for (const User &u : users.userList) {
        const QString text = value(u.RegisterTime).trimmed();
        // A user without a registration time cannot be compared with KayitTarihi and is left out
        // without an error.
        if (text.isEmpty())
            continue;
        // The format has to match exactly. A time with fractions of a second or a zone suffix is
        // invalid and stops the whole run with an exception that quotes the text.
        const QDateTime registered = QDateTime::fromString(text, u"yyyy-MM-ddTHH:mm:ss"_s);
        if (!registered.isValid())
            throw vp::EfError(u"Kullanıcının kayıt zamanı okunamadı: "_s + text);
        // The full time is compared and an equal one is left out, so KayitTarihi itself is not
        // part of the range.
        if (registered <= KayitTarihi)
            continue;
        TEFKayitliKullanici k;
        k.Etiket = value(u.Alias);
        k.KamuKurulusu = value(u.Type_) == u"kamu"_s;
        // Only the day is kept. A user registered at 14:30 is stored with 00:00, so a later call
        // that starts from the stored value lists that user again.
        k.KayitZamani = QDateTime(registered.date(), QTime(0, 0));
        k.Unvani = value(u.Title);
        k.VergiTcKimlikNo = value(u.Identifier);
        list.append(k);
    }
    AListe = list;
}

// Fetches the complete user list on each call, which makes it costly inside a loop. The number
// must match exactly, without trimming, and a user without an identifier compares as empty text.
bool TEFaturaKocSistem::KayitliKullaniciMi(const QString &VKN)
{
    auto service = GetEFaturaService();
    const UserList users = service->getUserList();
    for (const User &u : users.userList)
        if (value(u.Identifier) == VKN)
            return true;
    return false;
}
