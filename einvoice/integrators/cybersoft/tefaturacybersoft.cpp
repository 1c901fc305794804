/*
 * Connects the invoice engine to the two CyberSoft services: it sends invoices and answers to
 * them, fetches incoming ones, asks for their states and looks up registered users. The send and
 * status methods first run the base class's method of the same name and stop when it gives no
 * result. They then build a service from the current settings and account, call it, translate the
 * answer into the result and log it. In those results a non-empty HataMesaji marks failure.
 * Separately, a request hook rewrites the namespaces of the outgoing envelope according to
 * settings.
 */
#include "einvoice/integrators/cybersoft/tefaturacybersoft.h"

#include "core/userinteraction.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/integratorframe.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/efutils.h"
#include "einvoice/xml/envelope.h"
#include "einvoice/xml/simplexml.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <typeinfo>

using namespace Qt::StringLiterals;
using namespace vp::cybersoft;

namespace {

// Shared by the outgoing and the incoming status query, so both report an empty answer with the
// same words.
const QString kStatusEmpty = u"CyberSoft Belge Durumu boş!"_s;

QString md5Hex(const QByteArray &bytes)
{
    // QBuffer takes a pointer to a non-const array, hence the copy. It is opened for reading only,
    // so the implicitly shared data is not duplicated.
    QByteArray copy = bytes;
    QBuffer stream(&copy);
    stream.open(QIODevice::ReadOnly);
    return vp::StreamMD5Hex(stream);
}

// QJsonObject sorts by key, so the text follows the alphabet and not the order of the pairs, and a
// repeated key keeps its last value. All values are written as JSON strings, numbers included.
QString json(const QList<QPair<QString, QString>> &pairs)
{
    QJsonObject o;
    for (const auto &[key, value] : pairs)
        o.insert(key, value);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A date written as "yyyyMMdd" at the start of the text; null when it is no such date.
QDate leadingDate(const QString &text)
{
    // The first 8 characters are split 4-2-2, and whatever follows, such as a time, is ignored.
    // Parts that are not numbers become 0, which QDate rejects as a month or day, so callers test
    // isValid().
    const QString t = text.trimmed();
    if (t.size() < 8)
        return {};
    return QDate(t.mid(0, 4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt());
}

// Drops the difference between a missing and an empty field: both become an empty string.
QString value(const std::optional<QString> &v) { return v.value_or(QString()); }

} // namespace

namespace vp::cybersoft {

// Covers the whole day before today. Called on the 15th, the start is the 14th at 00:00:00.000 and
// the end is the 15th at 00:00 less one millisecond, the 14th at 23:59:59.999. Members are
// initialised in the order of their declaration, so the FaturaTarihi pair must stay declared
// before the GelisTarihi pair that copies it.
TFaturaAlParams::TFaturaAlParams(const QDate &today)
    : FaturaTarihiBaslangic(today.addDays(-1), QTime(0, 0))
    , FaturaTarihiBitis(QDateTime(today, QTime(0, 0)).addMSecs(-1))
    , GelisTarihiBaslangic(FaturaTarihiBaslangic)
    , GelisTarihiBitis(FaturaTarihiBitis)
{
}

// Moves the operation's namespace from a default declaration to a prefix declared on the envelope.
// With the default settings, <belgelerAlindi xmlns="N"> becomes <ser:belgelerAlindi> and the
// envelope's start tag gains xmlns:ser="N". The elements below the operation inherited the default
// declaration, so removing it leaves them in no namespace. M is the operation's name.
QByteArray RewriteEnvelope(
    const QByteArray &request, const QString &M, const EnvelopeRewrite &settings)
{
    const QString &F = settings.findString;
    const QString &A = settings.addString;
    const QString &FN = settings.findNamespace;
    const QString &AN = settings.addNamespace;
    QString S = QString::fromUtf8(request);
    // Without the envelope's start the new declaration has no place: the request goes as written.
    if (F.isEmpty() || !S.contains(F))
        return request;
    if (!A.isEmpty())
        S.remove(u' ' + A);
    // A colon is needed only with a prefix: an empty prefix gives <name and xmlns=, while "ser"
    // gives <ser:name and xmlns:ser=.
    const QString sF = FN.isEmpty() ? QString() : u":"_s;
    const QString sA = AN.isEmpty() ? QString() : u":"_s;
    // Only the operation's tags are renamed: a text that holds the operation's name stays.
    S.replace(u'<' + FN + sF + M, u'<' + AN + sA + M);
    // The closing tag is renamed with the same prefixes as the opening one; otherwise the XML
    // would not be well formed.
    S.replace(u"</"_s + FN + sF + M, u"</"_s + AN + sA + M);
    // Finds a declaration that is still on the operation after the removal above, which happens
    // when its namespace differs from the one in addString. It is turned into a declaration of the
    // new prefix, so the renamed tag keeps its own namespace.
    const QString oldDecl = M + u" xmlns"_s + sF + FN;
    if (const qsizetype at = S.indexOf(oldDecl); at >= 0)
        S.replace(at, oldDecl.size(), M + u" xmlns"_s + sA + AN);
    // Turns the added text into the prefixed form, with a leading space because it is put directly
    // behind findString, inside the envelope's start tag. An empty addString inserts nothing.
    QString D = A;
    if (const qsizetype at = D.indexOf(u"xmlns"_s); at >= 0)
        D.replace(at, 5, u" xmlns"_s + sA + AN);
    S.insert(S.indexOf(F) + F.size(), D);
    return S.toUtf8();
}

// Expects 17 digits: four for the year, two each for month, day, hour, minute and second, and
// three for the milliseconds. Empty text is a valid "no time yet" and gives a null value. Other
// text that does not fit throws, so a caller should expect the rest of its mapping to be skipped.
QDateTime ParseTimestamp(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QDateTime at = QDateTime::fromString(t, u"yyyyMMddHHmmsszzz"_s);
    if (!at.isValid())
        throw vp::EfError(u"'%1' geçerli bir tarih ve saat değil."_s.arg(text));
    return at;
}

} // namespace vp::cybersoft

// These texts are the keys under which ReadSetting looks up the values. After a change of a key, a
// value stored under the old text is no longer found.
QString TEFaturaCyberSoft::connectorNamespaceKey() { return u"CyberSoft Connector Namespace"_s; }
QString TEFaturaCyberSoft::connectorNamespaceDefault()
{
    return u"http://service.connector.cybersoft.com.tr/"_s;
}
QString TEFaturaCyberSoft::earsivNamespaceKey() { return u"CyberSoft EArsiv Namespace"_s; }
QString TEFaturaCyberSoft::earsivNamespaceDefault()
{
    return u"http://service.earsiv.cybersoft.com.tr/"_s;
}
QString TEFaturaCyberSoft::canliHostKey() { return u"CyberSoft Canli Connector Host"_s; }
QString TEFaturaCyberSoft::canliArsivHostKey() { return u"CyberSoft Canli EArsiv Host"_s; }
QString TEFaturaCyberSoft::testHostKey() { return u"CyberSoft Test Host"_s; }
// Stands in for both live hosts: the connector and the e-archive have separate settings but share
// this default.
QString TEFaturaCyberSoft::canliHostDefault() { return u"efatura.cybersoft.com.tr"_s; }
QString TEFaturaCyberSoft::testHostDefault() { return u"efaturatest.cybersoft.com.tr"_s; }
QString TEFaturaCyberSoft::findStringKey() { return u"SOAP-ENV:Envelope Find String"_s; }
QString TEFaturaCyberSoft::addStringKey() { return u"SOAP-ENV:Envelope Add String"_s; }
QString TEFaturaCyberSoft::findNamespaceKey() { return u"SOAP-ENV:Envelope Find NameSpace"_s; }
QString TEFaturaCyberSoft::addNamespaceKey() { return u"SOAP-ENV:Envelope Add NameSpace"_s; }

QString TEFaturaCyberSoft::findStringDefault()
{
    // Ends before the closing bracket of the start tag, because RewriteEnvelope inserts the new
    // declaration right behind this text. The quotes and the prefix must match the written
    // envelope character for character, or the request goes out unchanged.
    return u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""_s;
}

QString TEFaturaCyberSoft::addStringDefault() const
{
    // Built from the same setting that gives the service its namespace, so that the text removed
    // from the operation is the declaration written there.
    return u"xmlns=\""_s + ReadSetting(connectorNamespaceKey(), connectorNamespaceDefault()) + u'"';
}

TEFaturaCyberSoft::TEFaturaCyberSoft()
{
    // The engine replaces it by its setting: on sends the UBL-TR document.
    XMLveUBL_TRCiftDestek = true;
    // The defaults of the engine's test settings; the test accounts are entered there.
    const QString host = u"https://"_s + testHostDefault();
    m_testGidenWsdl = host + u":8043/efatura/ws/connectorService?wsdl"_s;
    m_testGelenWsdl = host + u":8443/efatura/ws/connectorService?wsdl"_s;
}

TEFaturaCyberSoft::~TEFaturaCyberSoft() = default;

QString TEFaturaCyberSoft::EntegratorAdi() const { return u"eFinans"_s; }

// removeAll compares whole strings with regard to case, so both spellings have to be named. The
// rest of the engine's default list stays in force.
QStringList TEFaturaCyberSoft::SecretElements() const
{
    QStringList names = vp::efDefaultSecretElements();
    names.removeAll(u"token"_s);
    names.removeAll(u"Token"_s);
    return names;
}

// Builds a new service at each call, so a changed setting or account takes effect with the next
// one. The service comes first because the client is created from its description; the client is
// then given its address, timeout and header before the service takes it over.
std::unique_ptr<ConnectorService> TEFaturaCyberSoft::GetEFaturaService(const QString &Adres)
{
    const QString address = vp::efServiceAddress(*this, Adres, vp::EfEmptyAddress::BuiltIn,
        u"https://"_s + ReadSetting(canliHostKey(), canliHostDefault()).trimmed()
            + u"/connector/ws/connectorService?wsdl"_s);
    auto service = std::make_unique<ConnectorService>(
        ReadSetting(connectorNamespaceKey(), connectorNamespaceDefault()).trimmed());
    auto client = CreateFaturaRio(service->description());
    client->setWsdlLocation(address, kConnectorService, kConnectorPort);
    client->receiveTimeout = ReceiveTimeout;
    // Without a user name no security header is attached at all, rather than one with empty
    // fields.
    if (!UserName.isEmpty())
        client->headers.append(std::make_shared<WSSecHeaderMdlIsl>(UserName, Password));
    service->setClient(std::move(client));
    return service;
}

// Follows the same steps as GetEFaturaService, but with a host setting, a namespace and an account
// of its own. The two services can therefore be used with different users.
std::unique_ptr<EarsivWebService> TEFaturaCyberSoft::GetEArsivService(const QString &Adres)
{
    const QString address = vp::efServiceAddress(*this, Adres, vp::EfEmptyAddress::BuiltIn,
        u"https://"_s + ReadSetting(canliArsivHostKey(), canliHostDefault()).trimmed()
            + u"/earsiv/ws/EarsivWebService?wsdl"_s);
    auto service = std::make_unique<EarsivWebService>(
        ReadSetting(earsivNamespaceKey(), earsivNamespaceDefault()).trimmed());
    auto client = CreateArsivRio(service->description());
    client->setWsdlLocation(address, kEarsivService, kEarsivPort);
    client->receiveTimeout = ReceiveTimeout;
    if (!ArsivUserName.isEmpty())
        client->headers.append(std::make_shared<WSSecHeaderMdlIsl>(ArsivUserName, ArsivPassword));
    service->setClient(std::move(client));
    return service;
}

void TEFaturaCyberSoft::FaturaRioBeforeExecute(const QString &MethodName, QByteArray &SOAPRequest)
{
    // Read anew for every request; a missing row is created with its default.
    EnvelopeRewrite settings;
    settings.findString = ReadSetting(findStringKey(), findStringDefault());
    settings.addString = ReadSetting(addStringKey(), addStringDefault());
    settings.findNamespace = ReadSetting(findNamespaceKey(), QString());
    settings.addNamespace = ReadSetting(addNamespaceKey(), u"ser"_s);
    // The base class's hook runs after the rewrite, so it gets the request in its rewritten form.
    SOAPRequest = RewriteEnvelope(SOAPRequest, MethodName, settings);
    TEFaturaEntegratorBase::FaturaRioBeforeExecute(MethodName, SOAPRequest);
}

void TEFaturaCyberSoft::ShowErrorDialog(
    const QString &title, const std::exception &e, const QString &method)
{
    // typeid on a reference to a polymorphic class names the actual exception type, not
    // std::exception. The spelling of that name depends on the compiler.
    const QString text = title + u"\n\nException class = "_s + QString::fromLatin1(typeid(e).name())
        + u"\nException message = "_s + vp::efCallErrorText(e)
        + u"\n\nModul = EFaturaCyberSoft\nMethod = "_s + method;
    // With no user interaction available the same text goes to the progress output, so the error
    // still leaves a trace in an unattended run.
    if (vp::UserInteraction *ui = vp::efInteraction())
        ui->showMessage(vp::MessageKind::Error, text);
    else
        ShowProgress(text);
}

// islemId joins the local id and the UUID with an underscore: FatId 42 gives "42_" followed by the
// UUID. The document itself is not part of this text; it goes beside it as the second parameter of
// faturaOlustur.
QString TEFaturaCyberSoft::FaturaOlusturInput(const TEFFatura &F) const
{
    return json({ { u"donenBelgeFormati"_s, u"9"_s },
        { u"islemId"_s, QString::number(F.FatId) + u'_' + F.UUID() }, { u"kasa"_s, ArsivKasaKodu },
        { u"sube"_s, ArsivSubeKodu }, { u"vkn"_s, F.GonderenFirma.VergiNosu() },
        { u"erpKodu"_s, vp::ErpKodu } });
}

// Names the invoice by number and UUID. The mail address is not included, because ePostaGonder
// takes it as a parameter of its own.
QString TEFaturaCyberSoft::EPostaGonderInput(const TEFFatura &F)
{
    return json({ { u"faturaNo"_s, F.EFaturaNo }, { u"faturaUuid"_s, F.UUID() } });
}

QString TEFaturaCyberSoft::FaturaSorgulaInput(const TEFFatura &F)
{
    return json({ { u"donenBelgeFormati"_s, u"0"_s }, { u"faturaNo"_s, F.EFaturaNo },
        { u"faturaUuid"_s, F.UUID() } });
}

QString TEFaturaCyberSoft::FaturaIptalEtInput(const TEFFatura &F)
{
    return json({ { u"faturaNo"_s, F.EFaturaNo }, { u"faturaUuid"_s, F.UUID() } });
}

// Picks the route from two values. With XMLveUBL_TRCiftDestek on, EDevletDurum 2 goes to the
// e-archive and anything else goes to the connector as FATURA_UBL; with it off, the simple XML
// goes to the connector as FATURA. The helpers write the outcome into the result.
std::unique_ptr<TEFBelgeResult> TEFaturaCyberSoft::FaturaGonder(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::FaturaGonder(F);
    if (!result)
        return nullptr;
    if (XMLveUBL_TRCiftDestek && F.EDevletDurum == 2)
        SendEArsiv(F, F.UblDocument(true, true), *result);
    else if (XMLveUBL_TRCiftDestek)
        SendEFatura(F.GonderenFirma.VergiNosu(), F.EFaturaNo, F.SubeKodu,
            F.UblDocument(true, false), u"FATURA_UBL"_s, *result);
    else
        SendEFatura(F.GonderenFirma.VergiNosu(), F.EFaturaNo, F.SubeKodu,
            vp::BuildSimpleInvoiceXml(F), u"FATURA"_s, *result);
    ShowProgress(
        result->HataMesaji.isEmpty() ? u"(Gönderildi)"_s : u"Hata:"_s + result->HataMesaji, true);
    // Reached after a failed send as well, since the helpers turn a failure of the call into
    // HataMesaji instead of throwing.
    LogFaturaGonder(F, *result);
    return result;
}

// Catches whatever goes wrong with the address or the call and leaves its text in HataMesaji. The
// reference is cleared in that case, so a result does not carry both an error and a reference from
// this attempt.
void TEFaturaCyberSoft::SendEFatura(const QString &vkn, const QString &belgeNo,
    const QString &subeKodu, const vp::EfXmlDocument &xml, const QString &belgeTuru,
    TEFBelgeResult &result)
{
    try {
        auto service = GetEFaturaService(WsdlAdres);
        SaveActionXml(u"Fatura.xml"_s, xml);
        // Serialised once, and both the content and its MD5 are taken from this array. A second
        // serialisation for the hash could differ from what is sent.
        const QByteArray bytes = xml.toUtf8();
        gidenBelgeParametreleri p;
        p.vergiTcKimlikNo = vkn;
        p.belgeTuru = belgeTuru;
        p.belgeNo = belgeNo;
        p.veri = bytes;
        p.belgeHash = md5Hex(bytes);
        p.mimeType = u"application/xml"_s;
        p.belgeVersiyon = vp::BelgeVersiyon;
        // Set only when there is something to send: an empty string in the optional would be
        // written as an empty element, while an unset one writes none.
        if (!vp::ErpKodu.isEmpty())
            p.erpKodu = vp::ErpKodu;
        if (!subeKodu.isEmpty())
            p.subeKodu = subeKodu;
        result.ReferansNo = service->belgeGonderExt(p).value_or(QString());
    } catch (const std::exception &e) {
        result.HataMesaji = vp::efCallErrorText(e);
        result.ReferansNo.clear();
    }
}

void TEFaturaCyberSoft::SendEArsiv(
    TEFFatura &F, const vp::EfXmlDocument &xml, TEFBelgeResult &result)
{
    // Declared outside the try block because the mail at the end goes through the same service.
    std::unique_ptr<EarsivWebService> service;
    std::optional<earsivServiceResult> answer;
    try {
        service = GetEArsivService(ArsivWsdlAdres);
        SaveActionXml(u"Fatura.xml"_s, xml);
        earsivBelge fatura { belgeFormatiEnum::UBL, xml.toUtf8() };
        answer = service->faturaOlustur(FaturaOlusturInput(F), fatura);
    } catch (const vp::EfError &e) {
        // Nothing went out (the document or the address): the reason itself.
        result.HataMesaji = e.message();
        return;
    } catch (const std::exception &) {
        // The call itself failed. The cleared answer takes the same path as an answer without a
        // result, so both end in the general message below.
        answer.reset();
    }
    if (!answer) {
        result.HataMesaji = u"EArşiv Faturası Gönderilemedi"_s;
        return;
    }
    // A missing code reads as an empty string and so counts as a refusal. The service's own text
    // is used as the reason, with a general one when that text is blank.
    if (answer->resultCode.value_or(QString()) != u"AE00000"_s) {
        result.HataMesaji = value(answer->resultText);
        if (result.HataMesaji.trimmed().isEmpty())
            result.HataMesaji = u"EArşiv Faturası Gönderilemedi"_s;
        return;
    }
    // A fixed text, not a number from the service. GidenArsivDurum later uses the invoice's own
    // number as the reference.
    result.ReferansNo = u"EArşiv Gönderildi"_s;
    // The mail step needs both the MAIL delivery method and an address. Otherwise the method ends
    // here with the invoice sent.
    if (F.IletimYontemi != u"MAIL"_s || F.AliciFirma.EMail.isEmpty())
        return;
    // The invoice is in the archive now: a mail that fails is a warning, so that the invoice is
    // not sent a second time.
    try {
        service->ePostaGonder(EPostaGonderInput(F), F.AliciFirma.EMail, 1);
    } catch (const std::exception &e) {
        ShowProgress(u"Uyarı: e-posta gönderilemedi: "_s + vp::efCallErrorText(e), true);
    }
}

// Empties the list of incoming invoices, asks for the query's limits, fetches the documents and
// adds one invoice for each. Cancelling or a failed fetch leaves no documents, so the loop has
// nothing to do. The base method is called at the very end in all these cases, after the list was
// filled.
void TEFaturaCyberSoft::FaturaAl(const QString &VKN, const QString &SonAlinanBelgeNo,
    TEFFaturaListesi &AFaturalar, bool ShowDialog)
{
    ClearGelenFaturalar();
    QList<belgev2> documents;
    try {
        TFaturaAlParams params;
        if (!AskQueryParams(params)) {
            ShowProgress(u"HATA: Faturalar Alınmadı."_s);
            ShowProgress(u"Sebebi: Kullanıcı Tarafından İptal Edildi..."_s);
        } else {
            gelenBelgeParametreleri p;
            p.belgeFormati = u"UBL"_s;
            p.belgeTuru = u"FATURA"_s;
            p.belgeVersiyon = vp::BelgeVersiyon;
            p.donusTipiVersiyon = u"2.0"_s;
            if (!vp::ErpKodu.isEmpty())
                p.erpKodu = vp::ErpKodu;
            // One of the two date windows is sent, not both. Invoice dates go as bare days, so the
            // default window called on the 15th sends the 14th at both ends; arrival times go with
            // milliseconds, 17 digits in all.
            if (params.FaturaTarihineGoreSorgula) {
                p.faturaTarihiBaslangic = params.FaturaTarihiBaslangic.toString(u"yyyyMMdd"_s);
                p.faturaTarihiBitis = params.FaturaTarihiBitis.toString(u"yyyyMMdd"_s);
            } else {
                p.gelisTarihiBaslangic
                    = params.GelisTarihiBaslangic.toString(u"yyyyMMddHHmmsszzz"_s);
                p.gelisTarihiBitis = params.GelisTarihiBitis.toString(u"yyyyMMddHHmmsszzz"_s);
            }
            if (!params.Ettn.isEmpty())
                p.ettn << params.Ettn;
            if (!params.AlanEtiketi.isEmpty())
                p.alanEtiket << params.AlanEtiketi;
            if (!params.GonderenEtiketi.isEmpty())
                p.gonderenEtiket << params.GonderenEtiketi;
            if (!params.SubeKodu.isEmpty())
                p.subeKodu = params.SubeKodu;
            p.onayDurum = u"HEPSI"_s;
            p.vergiTcKimlikNo = VKN;
            auto service = GetEFaturaService(WsdlAdres);
            ShowProgress(u"Faturalar sorgulanıyor..."_s);
            try {
                // This inner try reports a failed fetch as progress text and goes on with an empty
                // list. Errors outside it, such as an envelope that cannot be read, open the error
                // dialog instead.
                documents = service->gelenBelgeleriAlExt(p);
            } catch (const std::exception &e) {
                ShowProgress(u"Faturalar Alınamıyor.Sebebi: "_s + vp::efCallErrorText(e));
            }
        }
        for (const belgev2 &d : std::as_const(documents)) {
            ShowProgress(value(d.belgeNo) + u" nolu fatura alınıyor"_s);
            // The invoice is read from the envelope first, and the fields of the answer are then
            // laid over it, so the service's number, UUID and envelope id win over those in the
            // XML. An exception here ends the loop, with the earlier documents already added.
            TEFFatura *F = AddGelenFatura(vp::ReadEnvelopeFirstInvoice(value(d.zarfXml)));
            F->OzgunXML = value(d.zarfXml);
            F->EFaturaNo = value(d.belgeNo);
            // A missing or unreadable date leaves Tarih as it was, instead of overwriting it with
            // a null date.
            if (const QDate date = leadingDate(value(d.belgeTarihi)); date.isValid())
                F->Tarih = QDateTime(date, QTime(0, 0));
            F->setUUID(value(d.ettn));
            F->ZarfNo = value(d.zarfId);
            // The UUID also serves as the integrator's reference for incoming invoices;
            // GelenFaturaDurum later sends this field as the ettn of its query.
            F->EntRefNo = value(d.ettn);
            F->EntBelgeSiraNo = value(d.belgeSiraNo);
            ShowProgress(u"  (Alındı)"_s, true);
        }
    } catch (const std::exception &e) {
        ShowErrorDialog(
            u"Fatura alımı sırasında HATA oluştu"_s, e, u"TEFaturaCyberSoft.FaturaAl"_s);
    }
    TEFaturaEntegratorBase::FaturaAl(VKN, SonAlinanBelgeNo, AFaturalar, ShowDialog);
}

// With AlindiIsaretle off, the base class's part is all that happens and the service is not told.
// With it on, an error of the call reaches the caller, because nothing is caught here.
std::unique_ptr<TEFBelgeResult> TEFaturaCyberSoft::FaturaAlindi(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::FaturaAlindi(F);
    if (!vp::AlindiIsaretle)
        return result;
    auto service = GetEFaturaService(WsdlAdres);
    service->belgelerAlindi(F.AliciFirma.VergiNosu(), { F.UUID() }, u"FATURA"_s);
    return result;
}

// Settles Durum in three passes, where a later one overrides an earlier one: durum, then
// gonderimDurumu, then yanitDurumu. With durum 1, gonderimDurumu 1 and yanitDurumu 0, it is
// efdrmYüklendi after the first two passes and efdrmGönderildi after the third, with the answer
// set to Bekleniyor. Codes that no pass knows leave Durum as it was.
void TEFaturaCyberSoft::MapOutgoingStatus(const gidenBelgeDurum &s, TEFBelgeDurumResult &r)
{
    using D = TEFaturaDurum;
    ShowProgress(value(s.belgeNo), true);
    r.UUID = value(s.ettn);
    r.BelgeNo = value(s.belgeNo);
    r.OlusturulmaTarihi = value(s.olusturulmaTarihi);
    // A malformed time throws here, before any state is set; by then only the UUID, the number and
    // the creation date are filled in.
    r.GonderimTarihi = ParseTimestamp(value(s.gonderimTarihi));
    r.AlimTarihi = ParseTimestamp(value(s.alimTarihi));
    r.YanitTarihi = value(s.yanitTarihi);
    r.Aciklama = value(s.aciklama);
    if (s.durum == 1 || s.durum == 3)
        r.Durum = D::efdrmYüklendi;
    else if (s.durum == 2)
        r.Durum = D::efdrmBeklemede;
    r.GonderimDurumu = s.gonderimDurumu;
    // The delivery and answer codes are taken into account only for durum 1 and 3. For 2 the state
    // stays efdrmBeklemede, whatever the other codes say.
    const bool past = s.durum == 1 || s.durum == 3;
    if (past) {
        if (s.gonderimDurumu >= -1 && s.gonderimDurumu <= 1)
            r.Durum = D::efdrmYüklendi;
        else if (s.gonderimDurumu >= 2 && s.gonderimDurumu <= 4)
            r.Durum = D::efdrmGönderildi;
    }
    r.GonderimCevabiDetayi = value(s.gonderimCevabiDetayi);
    if (past) {
        struct Rule
        {
            int code;
            TEFaturaYanit yanit;
            D durum;
            QString line;
        };
        // The codes differ from one another, so at most one rule applies, and an unlisted code
        // changes nothing. Code 0 is also what an absent yanitDurumu reads as, so such an answer
        // counts as still awaited.
        static const QList<Rule> rules {
            { -1, TEFaturaYanit::Kabul, D::efdrmKabulEdildi, u"Yanıt Gerekmiyor - "_s },
            { 0, TEFaturaYanit::Bekleniyor, D::efdrmGönderildi, u"Alıcıdan Cevap Bekleniyor - "_s },
            { 1, TEFaturaYanit::Red, D::efdrmRedEdildi, u"Alıcı Reddetti - "_s },
            { 2, TEFaturaYanit::Kabul, D::efdrmKabulEdildi, u"Alıcı Kabul Etti - "_s },
        };
        for (const Rule &rule : rules) {
            if (rule.code != s.yanitDurumu)
                continue;
            r.YanitDurumu = rule.yanit;
            r.Durum = rule.durum;
            ShowProgress(rule.line + value(s.yanitTarihi));
        }
    }
    r.YanitDetayi = value(s.yanitDetayi);
    r.Aciklama = value(s.aciklama);
    if (!r.Aciklama.isEmpty())
        ShowProgress(r.Aciklama);
    ShowProgress(r.DurumText());
    if (!r.GonderimCevabiDetayi.isEmpty())
        ShowProgress(
            r.GonderimCevabiDetayi + u" - "_s + r.AlimTarihi.toString(u"dd.MM.yyyy HH:mm:ss"_s));
}

// Asks for the invoice by up to three numbers: the integrator's reference, the UUID and the
// invoice number. An exception moves on to the next number, while the first answer ends the
// search, even an empty one. Only when all three threw is the state reported as unknown.
void TEFaturaCyberSoft::QueryOutgoingStatus(TEFFatura &F, TEFBelgeDurumResult &r)
{
    struct Kind
    {
        QString number;
        QString tip;
        QString label;
    };
    const QList<Kind> kinds { { F.EntRefNo, u"OID"_s, u"Entegratör Referans No'ya"_s },
        { F.UUID(), u"ETTN"_s, u"UUID'ye"_s }, { F.EFaturaNo, u"YEREL"_s, u"E-Fatura No'ya"_s } };
    // Collects one reason per failed number, so the final message reads like "OID: ...; ETTN: ...;
    // YEREL: ...".
    QStringList reasons;
    for (const Kind &kind : kinds) {
        ShowProgress(kind.label + u" göre belge sorgulanıyor: "_s + kind.number);
        std::optional<gidenBelgeDurum> status;
        try {
            gidenBelgeDurumParametreleri p;
            p.belgeNo = kind.number;
            p.belgeNoTipi = kind.tip;
            p.belgeTuru = u"FATURA"_s;
            p.donusTipiVersiyon = u"2.0"_s;
            // Built inside the try block, so a problem with the address is recorded as a reason
            // like a failed call. The mapping of the answer lies outside it: an unreadable time
            // goes up to GidenFaturaDurum and does not start another query.
            auto service = GetEFaturaService(WsdlAdres);
            status = service->gidenBelgeDurumSorgulaExt(F.GonderenFirma.VergiNosu(), p);
        } catch (const std::exception &e) {
            const QString reason = vp::efCallErrorText(e);
            ShowProgress(u"Hata: "_s + kind.label + u" göre Durum Sorgulanamadı."_s);
            ShowProgress(u"Sebebi: "_s + reason, true);
            ShowProgress(u"Exception Mesajı: Metot: Cybersoft gidenBelgeDurumSorgulaExt"_s, true);
            reasons << kind.tip + u": "_s + reason;
            continue;
        }
        if (!status) {
            ShowProgress(u"Hata: "_s + kind.label + u" göre Durum Sorgulanamadı."_s);
            ShowProgress(u"Sebebi: CyberSoft Belge Durumu boş..."_s, true);
            r.HataMesaji = kStatusEmpty;
            return;
        }
        MapOutgoingStatus(*status, r);
        // The service's number replaces the one on the invoice, but an answer without a number
        // does not erase it.
        if (!r.BelgeNo.isEmpty())
            F.EFaturaNo = r.BelgeNo;
        r.ReferansNo = F.EntRefNo;
        return;
    }
    // No kind of number answered: the invoice's state is not known.
    r.HataMesaji = u"CyberSoft belge durumu sorgulanamadı ("_s + reasons.join(u"; "_s) + u')';
}

std::unique_ptr<TEFBelgeDurumResult> TEFaturaCyberSoft::GidenFaturaDurum(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::GidenFaturaDurum(F);
    if (!result)
        return nullptr;
    // The log row names the invoice also when no status came.
    result->UUID = F.UUID();
    try {
        QueryOutgoingStatus(F, *result);
    } catch (const std::exception &e) {
        ShowErrorDialog(u"Fatura sorgulama sırasında HATA oluştu"_s, e,
            u"TEFaturaCyberSoft.GidenFaturaDurum"_s);
        // Keeps a message that was already set, since it is closer to the cause than the text of
        // the exception.
        if (result->HataMesaji.isEmpty())
            result->HataMesaji = vp::efCallErrorText(e);
    }
    LogFaturaDurum(*result);
    return result;
}

std::unique_ptr<TEFBelgeDurumResult> TEFaturaCyberSoft::GidenArsivDurum(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::GidenArsivDurum(F);
    if (!result)
        return nullptr;
    TEFBelgeDurumResult &r = *result;
    // Starts from the invoice's known state, so a query that fails or is refused leaves it
    // unchanged in the result.
    r.Durum = F.Durum;
    r.UUID = F.UUID();
    QString state;
    try {
        auto service = GetEArsivService(ArsivWsdlAdres);
        const auto answer = service->faturaSorgula(FaturaSorgulaInput(F));
        if (!answer) {
            r.HataMesaji = u"İletişim Sağlanamıyor"_s;
        } else if (answer->resultCode.value_or(QString()) != u"AE00000"_s) {
            r.HataMesaji = value(answer->resultText);
            if (r.HataMesaji.trimmed().isEmpty())
                r.HataMesaji = u"Belge Yüklenmemiş"_s;
            state = r.HataMesaji;
        } else {
            // A cancelled invoice is recognised by the presence of the iptalTarihi entry alone.
            // Its value is not examined; it is passed on as the date of the answer.
            const auto cancelled
                = std::find_if(answer->resultExtra.begin(), answer->resultExtra.end(),
                    [](const auto &entry) { return entry.first == u"iptalTarihi"_s; });
            if (cancelled != answer->resultExtra.end()) {
                state = u"Fatura İPTAL edilmiş"_s;
                r.YanitDurumu = TEFaturaYanit::Iptal;
                r.YanitTarihi = cancelled->second;
                r.Durum = TEFaturaDurum::IptalEdildi;
            } else {
                state = u"Yanıt Gerekmiyor"_s;
                r.YanitDurumu = TEFaturaYanit::Kabul;
                r.Durum = TEFaturaDurum::efdrmGönderildi;
            }
            r.ReferansNo = F.EFaturaNo;
            // Changes the caller's invoice too: after an accepted query its reference is its own
            // number.
            F.EntRefNo = F.EFaturaNo;
        }
        if (!r.HataMesaji.isEmpty())
            ShowProgress(u"Hata:"_s + r.HataMesaji, true);
    } catch (const std::exception &e) {
        r.HataMesaji = vp::efCallErrorText(e);
        ShowProgress(u"Hata:"_s + r.HataMesaji, true);
    }
    // The short state text is used only if nothing filled Aciklama before. It is empty when no
    // answer came or the call threw, and the reason is then in HataMesaji alone.
    if (r.Aciklama.isEmpty())
        r.Aciklama = state;
    ShowProgress(u"Sonuç:"_s + r.Aciklama, true);
    LogFaturaDurum(r);
    return result;
}

std::unique_ptr<TEFBelgeDurumResult> TEFaturaCyberSoft::GelenFaturaDurum(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::GelenFaturaDurum(F);
    if (!result)
        return nullptr;
    TEFBelgeDurumResult &r = *result;
    r.UUID = F.UUID();
    QString state;
    try {
        auto service = GetEFaturaService(WsdlAdres);
        // The ettn of the query is the invoice's EntRefNo, which FaturaAl filled with the
        // document's UUID.
        const auto s
            = service->gelenBelgeDurumSorgula(F.AliciFirma.VergiNosu(), F.EntRefNo, u"FATURA"_s);
        // Thrown so that an empty status takes the same way as a failed call: message, progress
        // line and log entry.
        if (!s)
            throw vp::EfError(kStatusEmpty);
        // Read before the state is assigned, so an unreadable time leaves Durum as the base
        // class's method gave it.
        r.AlimTarihi = ParseTimestamp(value(s->alimTarihi));
        r.BelgeNo = value(s->belgeNo);
        r.Durum = TEFaturaDurum::efdrmYüklendi;
        r.UUID = value(s->ettn);
        r.ReferansNo = F.EntRefNo;
        r.YanitDetayi = value(s->yanitDetayi);
        ShowProgress(
            value(s->belgeNo) + u" - "_s + r.AlimTarihi.toString(u"dd.MM.yyyy HH:mm:ss"_s), true);
        // The codes are those of the outgoing side, but the wording and the waiting state differ:
        // here it is our own answer that is due. The default case takes 0, which an absent code
        // also gives, and any unknown code as "not answered yet", with efdrmBeklemede.
        switch (s->yanitDurumu) {
        case -1:
            state = u"Yanıt Gerekmiyor"_s;
            r.YanitDurumu = TEFaturaYanit::Kabul;
            r.Durum = TEFaturaDurum::efdrmKabulEdildi;
            break;
        case 1:
            state = u"Reddettiniz"_s;
            r.YanitDurumu = TEFaturaYanit::Red;
            r.Durum = TEFaturaDurum::efdrmRedEdildi;
            break;
        case 2:
            state = u"Kabul Ettiniz"_s;
            r.YanitDurumu = TEFaturaYanit::Kabul;
            r.Durum = TEFaturaDurum::efdrmKabulEdildi;
            break;
        default:
            state = u"Sizin Cevap Vermeniz Bekleniyor"_s;
            r.YanitDurumu = TEFaturaYanit::Bekleniyor;
            r.Durum = TEFaturaDurum::efdrmBeklemede;
        }
        r.YanitTarihi = value(s->yanitGonderimTarihi);
        ShowProgress(state + u" - "_s + r.YanitTarihi, true);
        if (!r.YanitDetayi.isEmpty())
            ShowProgress(r.YanitDetayi, true);
    } catch (const std::exception &e) {
        r.HataMesaji = vp::efCallErrorText(e);
        ShowProgress(u"Hata:"_s + r.HataMesaji, true);
    }
    if (r.Aciklama.isEmpty())
        r.Aciklama = state;
    LogFaturaDurum(r);
    return result;
}

std::unique_ptr<TEFBelgeResult> TEFaturaCyberSoft::FaturaCevap(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::FaturaCevap(F);
    if (!result)
        return nullptr;
    try {
        // The response is built inside the try block, so a failure while building it also ends in
        // HataMesaji and is logged like a failed call.
        SendApplicationResponse(F, vp::BuildSimpleResponseXml(F), *result);
    } catch (const std::exception &e) {
        ShowProgress(u"Hata:"_s + vp::efCallErrorText(e), true);
        result->HataMesaji = vp::efCallErrorText(e);
    }
    LogFaturaCevap(F, *result);
    return result;
}

// Sends through the same operation as an invoice, told apart by belgeTuru. Unlike SendEFatura it
// lets exceptions through; FaturaCevap catches them, so the success line and the reference are
// reached only when the call returned.
void TEFaturaCyberSoft::SendApplicationResponse(
    TEFFatura &F, const vp::EfXmlDocument &xml, TEFBelgeResult &r)
{
    auto service = GetEFaturaService(WsdlAdres);
    ShowProgress(u"Cevap oluşturuluyor... "_s);
    const QByteArray bytes = xml.toUtf8();
    gidenBelgeParametreleri p;
    // The answer comes from the party that received the invoice, so the tax number is that of
    // AliciFirma, where SendEFatura is given the one of GonderenFirma.
    p.vergiTcKimlikNo = F.AliciFirma.VergiNosu();
    p.belgeTuru = u"UYGULAMA_YANITI"_s;
    p.belgeNo = F.EFaturaNo;
    p.veri = bytes;
    p.belgeHash = md5Hex(bytes);
    p.mimeType = u"application/xml"_s;
    p.belgeVersiyon = vp::BelgeVersiyon;
    if (!vp::ErpKodu.isEmpty())
        p.erpKodu = vp::ErpKodu;
    if (!F.SubeKodu.isEmpty())
        p.subeKodu = F.SubeKodu;
    const QString oid = service->belgeGonderExt(p).value_or(QString());
    ShowProgress(u"Yanıt Gönderildi."_s, true);
    r.ReferansNo = oid;
}

std::unique_ptr<TEFBelgeResult> TEFaturaCyberSoft::ArsivIptal(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::ArsivIptal(F);
    if (!result)
        return nullptr;
    TEFBelgeResult &r = *result;
    try {
        auto service = GetEArsivService(ArsivWsdlAdres);
        const auto answer = service->faturaIptalEt(FaturaIptalEtInput(F));
        // No answer, a refusal and an exception all end in HataMesaji. Success clears it, because
        // an empty message is what marks the cancellation as done.
        if (!answer) {
            r.HataMesaji = u"İletişim Sağlanamıyor"_s;
        } else if (answer->resultCode.value_or(QString()) != u"AE00000"_s) {
            r.HataMesaji = value(answer->resultText);
            if (r.HataMesaji.trimmed().isEmpty())
                r.HataMesaji = u"Belge Yüklenmemiş"_s;
        } else {
            ShowProgress(u"Fatura İptal Edildi"_s);
            r.HataMesaji.clear();
        }
        if (!r.HataMesaji.isEmpty())
            ShowProgress(u"Hata:"_s + r.HataMesaji, true);
    } catch (const std::exception &e) {
        r.HataMesaji = vp::efCallErrorText(e);
        ShowProgress(u"Hata:"_s + r.HataMesaji, true);
    }
    // A cancellation is recorded with the same log method as a sent invoice, on failure too.
    LogFaturaGonder(F, r);
    return result;
}

std::unique_ptr<TEFFatura> TEFaturaCyberSoft::FaturaXmlOku(const QString &AXml)
{
    // Reads the simple format. Documents fetched by FaturaAl take another way, through the
    // envelope reader.
    return vp::ReadSimpleInvoiceXml(AXml);
}

TEFKayitliKullaniciListesi TEFaturaCyberSoft::KayitliKullaniciListesi(const QDateTime &KayitTarihi)
{
    auto service = GetEFaturaService(WsdlAdres);
    // The request wants the day first, while the answer's dates are read with the year first by
    // leadingDate, so the two formats must not be made equal. An invalid KayitTarihi becomes an
    // empty text, which is still sent as an empty element.
    const QList<eFaturaKullanici> users
        = service->eFaturaKayitliKullaniciListele(KayitTarihi.toString(u"ddMMyyyy"_s));
    TEFKayitliKullaniciListesi list;
    for (const eFaturaKullanici &u : users) {
        TEFKayitliKullanici k;
        k.Etiket = value(u.etiket);
        k.KamuKurulusu = u.kamuKurulusu;
        // A user without a readable date stays in the list, with KayitZamani left at its initial
        // value.
        if (const QDate date = leadingDate(value(u.kayitZamani)); date.isValid())
            k.KayitZamani = QDateTime(date, QTime(0, 0));
        k.Unvani = value(u.unvan);
        k.VergiTcKimlikNo = value(u.vergiTcKimlikNo);
        list.append(k);
    }
    return list;
}

// Reports an error as progress text and does not pass it on, so the caller sees a failure only in
// that the list did not change. KayitliKullaniciListesi is the variant that throws.
void TEFaturaCyberSoft::KayitliKullanicilar(
    TEFKayitliKullaniciListesi &AListe, const QDateTime &KayitTarihi)
{
    ShowProgress(u"Kullanıcı listesi talep ediliyor..."_s);
    try {
        // The list changes only once the whole answer was read.
        AListe = KayitliKullaniciListesi(KayitTarihi);
        ShowProgress(u"Toplam %1 adet kullanıcı bulundu"_s.arg(AListe.size()));
    } catch (const std::exception &e) {
        ShowProgress(vp::efCallErrorText(e));
    }
}

// The service alone decides; what the base method returns is not used. Nothing is caught here, so
// a failed query reaches the caller as an exception and is not mistaken for "not registered".
bool TEFaturaCyberSoft::KayitliKullaniciMi(const QString &VKN)
{
    TEFaturaEntegratorBase::KayitliKullaniciMi(VKN);
    auto service = GetEFaturaService(WsdlAdres);
    return service->efaturaKullanicisi(VKN);
}
