/*
 * Builds the requests of two SOAP services and turns their answers into plain structs. An
 * operation puts its arguments into elements, where an unset optional leaves no element, hands
 * them to the client with the operation's name, and reads the answer's fields back through the
 * small helpers at the top. The helpers decide what an absent field becomes, which is no value for
 * text and bytes. Both classes describe their operations in the constructor but get their client
 * later through setClient, which has to happen before the first call.
 */
#include "einvoice/integrators/cybersoft/connectorservice.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace vp::cybersoft {

namespace {

    // An unset value writes nothing, while a set but empty string still writes an empty element. A
    // caller that wants a field left out must leave the optional unset.
    void addText(soap::SoapElement &parent, const QString &name, const std::optional<QString> &v)
    {
        if (v)
            parent.add(name, *v);
    }

    void addBytes(
        soap::SoapElement &parent, const QString &name, const std::optional<QByteArray> &v)
    {
        if (v)
            parent.add(name, soap::xsdBase64(*v));
    }

    // Repeats the element for each item, with no wrapper around the list: two items give two
    // sibling elements of the same name. An empty list writes nothing.
    void addEach(soap::SoapElement &parent, const QString &name, const QStringList &items)
    {
        for (const QString &item : items)
            parent.add(name, item);
    }

    // A missing child and one marked nil both give no value, but a present, empty child gives an
    // empty string. The text comes back untrimmed.
    std::optional<QString> text(const soap::SoapElement &e, QStringView name)
    {
        const soap::SoapElement *c = e.child(name);
        if (!c || c->isNil())
            return std::nullopt;
        return c->text;
    }

    std::optional<QByteArray> bytes(const soap::SoapElement &e, QStringView name)
    {
        const auto t = text(e, name);
        if (!t)
            return std::nullopt;
        return soap::parseXsdBase64(*t);
    }

    // toInt gives 0 for text that is empty or not an integer, so a caller cannot tell such a field
    // from a real 0. This matters for the status codes, where 0 has a meaning of its own.
    int number(const soap::SoapElement &e, QStringView name)
    {
        return e.childText(name).trimmed().toInt();
    }

    // Keeps the pairs in the order of the answer, duplicates included, which a map would not. A
    // null list gives no pairs, so the result of child() can be passed in unchecked.
    KeyValues entries(const soap::SoapElement *list)
    {
        KeyValues pairs;
        if (!list)
            return pairs;
        for (const soap::SoapElement *entry : list->childrenNamed(u"entry"))
            pairs.append({ entry->childText(u"key"), entry->childText(u"value") });
        return pairs;
    }

    // An entry is the operation's name, then the element that holds its result and whether that
    // element may be absent. The element is empty where the answer is read from the body's
    // children or not read at all.
    void registerOperations(
        soap::ServiceDescription &d, const QList<QPair<QString, QPair<QString, bool>>> &withResult)
    {
        for (const auto &[name, result] : withResult) {
            soap::OperationInfo op;
            op.name = name;
            op.resultElement = result.first;
            op.resultOptional = result.second;
            d.addOperation(op);
        }
    }

} // namespace

WSSecHeaderMdlIsl::WSSecHeaderMdlIsl(QString userName, QString password)
    : SoapHeader(QString(), u"WSSecHeaderMdlIsl"_s)
    , UserName(std::move(userName))
    , Password(std::move(password))
{
}

soap::SoapElement WSSecHeaderMdlIsl::toElement() const
{
    // Written as a holder: the security block itself, no element of the header type.
    soap::SoapElement security(kWsseNs, u"Security"_s);
    soap::SoapElement &token = security.add(u"UsernameToken"_s);
    // The GUID is made here and not in the constructor, so one header object kept on a client
    // still gives a new Id for each block it writes. The form is SecurityToken-{GUID}, with the
    // hex digits in capitals.
    token.setAttribute(kWsuNs, u"Id"_s,
        u"SecurityToken-"_s + QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
    token.add(u"Username"_s, UserName);
    token.add(u"Password"_s, Password).setAttribute({}, u"Type"_s, kPasswordTextType);
    return security;
}

ConnectorService::ConnectorService(const QString &ns)
    : m_ns(ns)
    , m_description(u"ConnectorService"_s)
{
    m_description.targetNamespace = ns;
    m_description.charset = u"UTF-8"_s;
    m_description.style = soap::SoapStyle::DocumentWrapped;
    m_description.soapActionPattern = QString();
    // Among the operations that name a result element, the flag is false for efaturaKullanicisi,
    // which uses its result at once, and true for those that test the result for null before
    // reading it. The two list operations name none because they walk the children of the answer's
    // body.
    registerOperations(m_description,
        { { u"efaturaKullanicisi"_s, { u"return"_s, false } },
            { u"eFaturaKayitliKullaniciListele"_s, { QString(), false } },
            { u"gelenBelgeDurumSorgula"_s, { u"return"_s, true } },
            { u"gidenBelgeDurumSorgulaExt"_s, { u"return"_s, true } },
            { u"gelenBelgeleriAlExt"_s, { QString(), false } },
            { u"belgeGonderExt"_s, { u"belgeOid"_s, true } },
            { u"belgelerAlindi"_s, { QString(), false } } });
}

ConnectorService::~ConnectorService() = default;

// Takes ownership, and a client set before is destroyed. The client is created from description(),
// so the service has to exist first and gets its client afterwards.
void ConnectorService::setClient(std::unique_ptr<soap::SoapClient> client)
{
    m_client = std::move(client);
}

soap::SoapElement ConnectorService::request(const QString &operation) const
{
    return soap::SoapElement(m_ns, operation);
}

// Hands on the children of the request alone, since the client is told the operation's name
// separately. m_client is null until setClient was called, so no operation may run before that.
soap::SoapAnswer ConnectorService::call(const QString &operation, const soap::SoapElement &request)
{
    return m_client->call(operation, request.children);
}

bool ConnectorService::efaturaKullanicisi(const std::optional<QString> &vergiTcKimlikNo)
{
    soap::SoapElement r = request(u"efaturaKullanicisi"_s);
    addText(r, u"vergiTcKimlikNo"_s, vergiTcKimlikNo);
    const soap::SoapAnswer answer = call(u"efaturaKullanicisi"_s, r);
    // Text that is not an XML Schema boolean gives no value, and the throw below keeps such an
    // answer from counting as "not registered". Surrounding spaces are trimmed first because they
    // would not belong to the value.
    const auto value = soap::parseXsdBoolean(answer.result()->text.trimmed());
    if (!value)
        throw soap::SoapError(soap::SoapError::Kind::Malformed,
            u"efaturaKullanicisi cevabı okunamadı: "_s + answer.result()->text);
    return *value;
}

QList<eFaturaKullanici> ConnectorService::eFaturaKayitliKullaniciListele(
    const std::optional<QString> &kayitZamani)
{
    soap::SoapElement r = request(u"eFaturaKayitliKullaniciListele"_s);
    addText(r, u"kayitZamani"_s, kayitZamani);
    const soap::SoapAnswer answer = call(u"eFaturaKayitliKullaniciListele"_s, r);
    QList<eFaturaKullanici> users;
    // The items are read in order, whatever their element names.
    for (const soap::SoapElement &item : answer.body.children) {
        eFaturaKullanici u;
        u.etiket = text(item, u"etiket");
        // A flag that cannot be read counts as false. The text fields keep the difference between
        // missing and empty.
        u.kamuKurulusu
            = soap::parseXsdBoolean(item.childText(u"kamuKurulusu").trimmed()).value_or(false);
        u.kayitZamani = text(item, u"kayitZamani");
        u.unvan = text(item, u"unvan");
        u.vergiTcKimlikNo = text(item, u"vergiTcKimlikNo");
        users.append(u);
    }
    return users;
}

std::optional<gelenBelgeDurum> ConnectorService::gelenBelgeDurumSorgula(
    const std::optional<QString> &vkn, const std::optional<QString> &ettn,
    const std::optional<QString> &belgeTuru)
{
    soap::SoapElement r = request(u"gelenBelgeDurumSorgula"_s);
    addText(r, u"vergiTcKimlikNo"_s, vkn);
    addText(r, u"ettn"_s, ettn);
    addText(r, u"belgeTuru"_s, belgeTuru);
    const soap::SoapAnswer answer = call(u"gelenBelgeDurumSorgula"_s, r);
    const soap::SoapElement *s = answer.result();
    // An absent or nil status is reported as no value rather than as a struct of zeros, which
    // would look like a real status with code 0.
    if (!s || s->isNil())
        return std::nullopt;
    gelenBelgeDurum d;
    d.alimTarihi = text(*s, u"alimTarihi");
    d.belgeNo = text(*s, u"belgeNo");
    d.ettn = text(*s, u"ettn");
    d.yanitDetayi = text(*s, u"yanitDetayi");
    d.yanitDurumu = number(*s, u"yanitDurumu");
    d.yanitGonderimCevabiDetayi = text(*s, u"yanitGonderimCevabiDetayi");
    d.yanitGonderimCevabiKodu = number(*s, u"yanitGonderimCevabiKodu");
    d.yanitGonderimDurumu = number(*s, u"yanitGonderimDurumu");
    d.yanitGonderimTarihi = text(*s, u"yanitGonderimTarihi");
    return d;
}

std::optional<gidenBelgeDurum> ConnectorService::gidenBelgeDurumSorgulaExt(
    const std::optional<QString> &vkn,
    const std::optional<gidenBelgeDurumParametreleri> &parametreler)
{
    soap::SoapElement r = request(u"gidenBelgeDurumSorgulaExt"_s);
    addText(r, u"vergiTcKimlikNo"_s, vkn);
    // Without parameters the element is left out altogether. With them it is written even if all
    // its fields are unset.
    if (parametreler) {
        soap::SoapElement &p = r.add(u"parametreler"_s);
        addText(p, u"belgeNo"_s, parametreler->belgeNo);
        addEach(p, u"belgeNoList"_s, parametreler->belgeNoList);
        addText(p, u"belgeNoTipi"_s, parametreler->belgeNoTipi);
        addText(p, u"belgeTuru"_s, parametreler->belgeTuru);
        addText(p, u"donusTipiVersiyon"_s, parametreler->donusTipiVersiyon);
    }
    const soap::SoapAnswer answer = call(u"gidenBelgeDurumSorgulaExt"_s, r);
    const soap::SoapElement *s = answer.result();
    if (!s || s->isNil())
        return std::nullopt;
    gidenBelgeDurum d;
    d.aciklama = text(*s, u"aciklama");
    d.alimTarihi = text(*s, u"alimTarihi");
    d.belgeNo = text(*s, u"belgeNo");
    d.durum = number(*s, u"durum");
    d.ettn = text(*s, u"ettn");
    d.gonderimCevabiDetayi = text(*s, u"gonderimCevabiDetayi");
    d.gonderimCevabiKodu = number(*s, u"gonderimCevabiKodu");
    d.gonderimDurumu = number(*s, u"gonderimDurumu");
    d.gonderimTarihi = text(*s, u"gonderimTarihi");
    d.olusturulmaTarihi = text(*s, u"olusturulmaTarihi");
    d.yanitDetayi = text(*s, u"yanitDetayi");
    d.yanitDurumu = number(*s, u"yanitDurumu");
    d.yanitTarihi = text(*s, u"yanitTarihi");
    return d;
}

QList<belgev2> ConnectorService::gelenBelgeleriAlExt(const gelenBelgeParametreleri &p)
{
    soap::SoapElement r = request(u"gelenBelgeleriAlExt"_s);
    // Unlike the status query, this one writes parametreler in every case, so a default p sends an
    // empty element. The reference matters: fields added to a copy would not reach the request.
    soap::SoapElement &e = r.add(u"parametreler"_s);
    addEach(e, u"alanEtiket"_s, p.alanEtiket);
    addText(e, u"belgeFormati"_s, p.belgeFormati);
    addText(e, u"belgeTuru"_s, p.belgeTuru);
    addText(e, u"belgeVersiyon"_s, p.belgeVersiyon);
    addText(e, u"donusTipiVersiyon"_s, p.donusTipiVersiyon);
    addText(e, u"entegrasyonHedefi"_s, p.entegrasyonHedefi);
    addText(e, u"erpKodu"_s, p.erpKodu);
    addEach(e, u"ettn"_s, p.ettn);
    addText(e, u"faturaTarihiBaslangic"_s, p.faturaTarihiBaslangic);
    addText(e, u"faturaTarihiBitis"_s, p.faturaTarihiBitis);
    addText(e, u"gelisTarihiBaslangic"_s, p.gelisTarihiBaslangic);
    addText(e, u"gelisTarihiBitis"_s, p.gelisTarihiBitis);
    addEach(e, u"gonderenEtiket"_s, p.gonderenEtiket);
    addText(e, u"onayDurum"_s, p.onayDurum);
    addText(e, u"sonAlinanBelgeSiraNumarasi"_s, p.sonAlinanBelgeSiraNumarasi);
    addText(e, u"subeKodu"_s, p.subeKodu);
    addText(e, u"vergiTcKimlikNo"_s, p.vergiTcKimlikNo);
    const soap::SoapAnswer answer = call(u"gelenBelgeleriAlExt"_s, r);
    QList<belgev2> documents;
    for (const soap::SoapElement &item : answer.body.children) {
        belgev2 b;
        b.belgeNo = text(item, u"belgeNo");
        b.belgeSiraNo = text(item, u"belgeSiraNo");
        b.belgeTarihi = text(item, u"belgeTarihi");
        b.belgeTuru = text(item, u"belgeTuru");
        b.belgeVerisi = text(item, u"belgeVerisi");
        b.ettn = text(item, u"ettn");
        b.gonderenEtiket = text(item, u"gonderenEtiket");
        b.gonderenVknTckn = text(item, u"gonderenVknTckn");
        b.alanEtiket = text(item, u"alanEtiket");
        b.aliciUnvan = text(item, u"aliciUnvan");
        b.belgeVersiyon = text(item, u"belgeVersiyon");
        // Undoes the base64 coding and nothing more; the bytes are passed on as they are. A
        // missing field stays unset.
        b.belgeXmlZipped = bytes(item, u"belgeXmlZipped");
        b.ekBilgiler = entries(item.child(u"ekBilgiler"));
        b.saticiUnvan = text(item, u"saticiUnvan");
        b.subeKodu = text(item, u"subeKodu");
        b.zarfId = text(item, u"zarfId");
        b.zarfVerisi = bytes(item, u"zarfVerisi");
        b.zarfXml = text(item, u"zarfXml");
        documents.append(b);
    }
    return documents;
}

std::optional<QString> ConnectorService::belgeGonderExt(
    const std::optional<gidenBelgeParametreleri> &parametreler)
{
    soap::SoapElement r = request(u"belgeGonderExt"_s);
    if (parametreler) {
        const gidenBelgeParametreleri &p = *parametreler;
        soap::SoapElement &e = r.add(u"parametreler"_s);
        addText(e, u"alanEtiket"_s, p.alanEtiket);
        addText(e, u"belgeHash"_s, p.belgeHash);
        addText(e, u"belgeNo"_s, p.belgeNo);
        addText(e, u"belgeTuru"_s, p.belgeTuru);
        addText(e, u"belgeVersiyon"_s, p.belgeVersiyon);
        addText(e, u"donusTipiVersiyon"_s, p.donusTipiVersiyon);
        addText(e, u"erpKodu"_s, p.erpKodu);
        addText(e, u"gonderenEtiket"_s, p.gonderenEtiket);
        addText(e, u"mimeType"_s, p.mimeType);
        addText(e, u"subeKodu"_s, p.subeKodu);
        addText(e, u"vergiTcKimlikNo"_s, p.vergiTcKimlikNo);
        // veri and belgeHash are sent as given. Nothing here compares them, so the caller has to
        // compute the hash from the very bytes it puts into veri.
        addBytes(e, u"veri"_s, p.veri);
        addText(e, u"xsltAdi"_s, p.xsltAdi);
        addBytes(e, u"xsltVeri"_s, p.xsltVeri);
    }
    const soap::SoapAnswer answer = call(u"belgeGonderExt"_s, r);
    if (const soap::SoapElement *oid = answer.result(); oid && !oid->isNil())
        return oid->text;
    return std::nullopt;
}

void ConnectorService::belgelerAlindi(const std::optional<QString> &vkn, const QStringList &ettn,
    const std::optional<QString> &belgeTuru)
{
    soap::SoapElement r = request(u"belgelerAlindi"_s);
    addText(r, u"vergiTcKimlikNo"_s, vkn);
    addEach(r, u"ettn"_s, ettn);
    addText(r, u"belgeTuru"_s, belgeTuru);
    // The answer is dropped, so the one sign of a failure is an exception from the call.
    call(u"belgelerAlindi"_s, r);
}

// The enum value is the index into the list, so the names must follow the order of
// belgeFormatiEnum: UBL is 0, and PDF_UBL is 6, the seventh name. A new format needs the same
// position in both. A number outside the list gives an empty string.
QString belgeFormatiName(belgeFormatiEnum value)
{
    static const QStringList names { u"UBL"_s, u"CSXML"_s, u"HTML"_s, u"PDF"_s, u"CUSTOM"_s,
        u"PDF_CUSTOM"_s, u"PDF_UBL"_s, u"CSXML1"_s, u"CSXML2"_s, u"CSXML3"_s };
    return names.value(static_cast<int>(value));
}

EarsivWebService::EarsivWebService(const QString &ns)
    : m_ns(ns)
    , m_description(u"EarsivWebService"_s)
{
    m_description.targetNamespace = ns;
    m_description.charset = u"UTF-8"_s;
    m_description.style = soap::SoapStyle::RpcEncoded;
    m_description.soapActionPattern = QString();
    registerOperations(m_description,
        { { u"ePostaGonder"_s, { u"return"_s, true } },
            { u"faturaSorgula"_s, { u"return"_s, true } },
            { u"faturaOlustur"_s, { u"return"_s, true } },
            { u"faturaIptalEt"_s, { u"return"_s, true } } });
}

EarsivWebService::~EarsivWebService() = default;

void EarsivWebService::setClient(std::unique_ptr<soap::SoapClient> client)
{
    m_client = std::move(client);
}

// The common path of the four operations: sends the parameters and copies the code, the extra
// pairs and the text of the result. It does not judge the code. An absent resultCode stays unset,
// so callers that compare it with the success code take it for a failure.
std::optional<earsivServiceResult> EarsivWebService::call(
    const QString &operation, const QList<soap::SoapElement> &parameters)
{
    const soap::SoapAnswer answer = m_client->call(operation, parameters);
    const soap::SoapElement *r = answer.result();
    if (!r || r->isNil())
        return std::nullopt;
    earsivServiceResult result;
    result.resultCode = text(*r, u"resultCode");
    result.resultExtra = entries(r->child(u"resultExtra"));
    result.resultText = text(*r, u"resultText");
    return result;
}

namespace {
    // A parameter of the operation: unqualified, typed.
    soap::SoapElement parameter(const QString &name, const QString &value)
    {
        return soap::SoapElement(QString(), name, value);
    }
} // namespace

std::optional<earsivServiceResult> EarsivWebService::ePostaGonder(
    const QString &input, const QString &ilaveeposta, int tanimliadresegonder)
{
    soap::SoapElement count
        = parameter(u"tanimliadresegonder"_s, QString::number(tanimliadresegonder));
    // The number travels as text, so its type is stated as the int of XML Schema. This comes
    // before the call because the parameter list takes a copy of count.
    soap::setXsiType(count, soap::kXsdNs, u"int"_s);
    return call(u"ePostaGonder"_s,
        { parameter(u"input"_s, input), parameter(u"ilaveeposta"_s, ilaveeposta), count });
}

std::optional<earsivServiceResult> EarsivWebService::faturaSorgula(const QString &input)
{
    return call(u"faturaSorgula"_s, { parameter(u"input"_s, input) });
}

std::optional<earsivServiceResult> EarsivWebService::faturaOlustur(
    const QString &input, const earsivBelge &fatura)
{
    // The record is written in place, its members typed as well.
    soap::SoapElement record(QString(), u"fatura"_s);
    // The record and its format have types from the service's own namespace, while the content
    // uses base64Binary from XML Schema. Swapping the two namespaces would name a type that the
    // namespace does not declare.
    soap::setXsiType(record, m_ns, u"belge"_s);
    if (fatura.belgeFormati) {
        soap::SoapElement f(QString(), u"belgeFormati"_s, belgeFormatiName(*fatura.belgeFormati));
        soap::setXsiType(f, m_ns, u"belgeFormatiEnum"_s);
        record.children.append(f);
    }
    if (fatura.belgeIcerigi) {
        soap::SoapElement c(QString(), u"belgeIcerigi"_s, soap::xsdBase64(*fatura.belgeIcerigi));
        soap::setXsiType(c, soap::kXsdNs, u"base64Binary"_s);
        record.children.append(c);
    }
    return call(u"faturaOlustur"_s, { parameter(u"input"_s, input), record });
}

std::optional<earsivServiceResult> EarsivWebService::faturaIptalEt(const QString &input)
{
    return call(u"faturaIptalEt"_s, { parameter(u"input"_s, input) });
}

} // namespace vp::cybersoft
