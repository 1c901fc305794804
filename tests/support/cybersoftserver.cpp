/*
 * Plays the connector and e-archive SOAP services on a local HTTP server, so that a client's
 * requests can be tested down to the wire. Each request goes to answer(), which serves a small
 * WSDL on GET and otherwise has check() read the envelope into a Call. The first broken rule
 * becomes a SOAP fault, while an accepted call gets a reply built from what the test has set.
 * Recorded calls, modes and results are shared between the setters and answer() under m_mutex;
 * namespaces and credentials come from the constructor and are read without it.
 */
#include "tests/support/cybersoftserver.h"

#include "tests/support/zipentries.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace vp::test {

namespace {
    // These URIs are matched character by character in check() and written into the replies, so a
    // changed letter breaks both directions. The layout tables below are built on first call, by
    // which time kXsdNs is set.
    const QString kSoapNs = u"http://schemas.xmlsoap.org/soap/envelope/"_s;
    const QString kXsiNs = u"http://www.w3.org/2001/XMLSchema-instance"_s;
    const QString kXsdNs = u"http://www.w3.org/2001/XMLSchema"_s;
    const QString kWsseNs
        = u"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd"_s;
    const QString kWsuNs
        = u"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd"_s;
    const QString kPasswordText = u"http://docs.oasis-open.org/wss/2004/01/"
                                  "oasis-200401-wss-username-token-profile-1.0#PasswordText"_s;

    // One entry of a connector layout. For a nested record, the last member is a key into the same
    // connectorLayouts() table, so checkRecord() can descend by name.
    struct Field
    {
        QString name;
        // Allows the same element several times in a row; a field without it is refused the second
        // time.
        bool repeated = false;
        /// The record's own fields; empty for a leaf.
        QString record;
    };

    // Shorthands for the table below: an optional single leaf, a leaf that may repeat, and a
    // nested record whose layout is found under the given type name.
    Field f(const QString &name) { return { name, false, {} }; }
    Field rep(const QString &name) { return { name, true, {} }; }
    Field rec(const QString &name, const QString &type) { return { name, false, type }; }

    // The request fields of the called connector operations and of their records, in wire order;
    // every field is optional.
    const QHash<QString, QList<Field>> &connectorLayouts()
    {
        // Operations and record types share this one map. An operation absent here is refused by
        // check(), and a record type absent here would give an empty field list, so that whatever
        // child it carried would be refused too.
        static const QHash<QString, QList<Field>> l {
            { u"belgeGonderExt"_s, { rec(u"parametreler"_s, u"gidenBelgeParametreleri"_s) } },
            { u"gidenBelgeParametreleri"_s,
                { f(u"alanEtiket"_s), f(u"belgeHash"_s), f(u"belgeNo"_s), f(u"belgeTuru"_s),
                    f(u"belgeVersiyon"_s), f(u"donusTipiVersiyon"_s), f(u"erpKodu"_s),
                    f(u"gonderenEtiket"_s), f(u"mimeType"_s), f(u"subeKodu"_s),
                    f(u"vergiTcKimlikNo"_s), f(u"veri"_s), f(u"xsltAdi"_s), f(u"xsltVeri"_s) } },
            { u"gelenBelgeleriAlExt"_s, { rec(u"parametreler"_s, u"gelenBelgeParametreleri"_s) } },
            { u"gelenBelgeParametreleri"_s,
                { rep(u"alanEtiket"_s), f(u"belgeFormati"_s), f(u"belgeTuru"_s),
                    f(u"belgeVersiyon"_s), f(u"donusTipiVersiyon"_s), f(u"entegrasyonHedefi"_s),
                    f(u"erpKodu"_s), rep(u"ettn"_s), f(u"faturaTarihiBaslangic"_s),
                    f(u"faturaTarihiBitis"_s), f(u"gelisTarihiBaslangic"_s),
                    f(u"gelisTarihiBitis"_s), rep(u"gonderenEtiket"_s), f(u"onayDurum"_s),
                    f(u"sonAlinanBelgeSiraNumarasi"_s), f(u"subeKodu"_s),
                    f(u"vergiTcKimlikNo"_s) } },
            { u"belgelerAlindi"_s, { f(u"vergiTcKimlikNo"_s), rep(u"ettn"_s), f(u"belgeTuru"_s) } },
            { u"gidenBelgeDurumSorgulaExt"_s,
                { f(u"vergiTcKimlikNo"_s),
                    rec(u"parametreler"_s, u"gidenBelgeDurumParametreleri"_s) } },
            { u"gidenBelgeDurumParametreleri"_s,
                { f(u"belgeNo"_s), rep(u"belgeNoList"_s), f(u"belgeNoTipi"_s), f(u"belgeTuru"_s),
                    f(u"donusTipiVersiyon"_s) } },
            { u"gelenBelgeDurumSorgula"_s,
                { f(u"vergiTcKimlikNo"_s), f(u"ettn"_s), f(u"belgeTuru"_s) } },
            { u"eFaturaKayitliKullaniciListele"_s, { f(u"kayitZamani"_s) } },
            { u"efaturaKullanicisi"_s, { f(u"vergiTcKimlikNo"_s) } },
        };
        return l;
    }

    // The parameters of the called e-archive operations with their types, in order.
    const QHash<QString, QList<QPair<QString, QString>>> &earsivLayouts()
    {
        // Types are spelled as {namespace}local, the form parameterTypes() returns, so the two
        // compare as plain strings whatever prefix the client chose.
        static const QString s = u"{"_s + kXsdNs + u"}string"_s;
        // The bare word belge stands for a type in the e-archive namespace. That namespace belongs
        // to the server object and is unknown to this static table, so check() fills it in when
        // comparing.
        static const QHash<QString, QList<QPair<QString, QString>>> l {
            { u"faturaOlustur"_s, { { u"input"_s, s }, { u"fatura"_s, u"belge"_s } } },
            { u"ePostaGonder"_s,
                { { u"input"_s, s }, { u"ilaveeposta"_s, s },
                    { u"tanimliadresegonder"_s, u"{"_s + kXsdNs + u"}int"_s } } },
            { u"faturaSorgula"_s, { { u"input"_s, s } } },
            { u"faturaIptalEt"_s, { { u"input"_s, s } } },
        };
        return l;
    }

    // The keys of each e-archive input and the fixed values among them.
    const QHash<QString, QStringList> &inputKeys()
    {
        // check() sorts both sides before comparing, so the order here is free, but the set must
        // be exact: a missing key is refused just as an extra one is.
        static const QHash<QString, QStringList> k {
            { u"faturaOlustur"_s,
                { u"donenBelgeFormati"_s, u"islemId"_s, u"kasa"_s, u"sube"_s, u"vkn"_s,
                    u"erpKodu"_s } },
            { u"ePostaGonder"_s, { u"faturaNo"_s, u"faturaUuid"_s } },
            { u"faturaSorgula"_s, { u"donenBelgeFormati"_s, u"faturaNo"_s, u"faturaUuid"_s } },
            { u"faturaIptalEt"_s, { u"faturaNo"_s, u"faturaUuid"_s } },
        };
        return k;
    }

    // Direct child elements only; text and comments between them are skipped. A null element gives
    // an empty list, which lets check() ask for the children of a missing Body and refuse it by
    // the count.
    QList<QDomElement> childElements(const QDomElement &e)
    {
        QList<QDomElement> list;
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            list.append(c);
        return list;
    }

    // {namespace}local of the xsi:type of each parameter of the RPC operation element
    // (Envelope/Body/operation/parameter), in order.
    QStringList parameterTypes(const QByteArray &xml)
    {
        // A second pass over the raw bytes is needed because an xsi:type value is a prefixed name
        // inside attribute text. The XML parser leaves such a prefix unresolved, so the
        // declarations in force are tracked here by hand.
        QStringList types;
        QXmlStreamReader r(xml);
        // Holds one prefix map for each open element, above an empty one at the bottom that serves
        // as the root element's parent. Push and pop must stay paired with path.
        QList<QHash<QString, QString>> scopes { {} };
        QStringList path;
        while (!r.atEnd()) {
            const auto token = r.readNext();
            if (token == QXmlStreamReader::EndElement) {
                scopes.removeLast();
                path.removeLast();
                continue;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            // Starts from a copy of the parent's map, so inherited prefixes stay visible and a
            // redeclared prefix hides the outer one only until this element ends.
            QHash<QString, QString> scope = scopes.last();
            for (const QXmlStreamNamespaceDeclaration &d : r.namespaceDeclarations())
                scope.insert(d.prefix().toString(), d.namespaceUri().toString());
            scopes.append(scope);
            path << r.name().toString();
            // Depth 4 is Envelope, Body, operation, parameter. The Body test keeps out header
            // elements at the same depth, such as the UsernameToken inside Security.
            if (path.size() != 4 || path[1] != u"Body"_s)
                continue;
            // With xsd bound to the XML Schema namespace, xsd:string becomes {that
            // namespace}string. A name without a prefix takes the default namespace, and an
            // unbound prefix leaves just the local name. A parameter without the attribute still
            // adds an entry, so positions keep matching the parameters.
            const QString qname = r.attributes().value(kXsiNs, u"type"_s).toString();
            const QString prefix = qname.contains(u':') ? qname.section(u':', 0, 0) : QString();
            const QString ns = scope.value(prefix);
            types << (ns.isEmpty() ? qname.section(u':', -1)
                                   : u"{"_s + ns + u'}' + qname.section(u':', -1));
        }
        return types;
    }

    // Searches depth first for the first descendant that stands in a namespace or uses SOAP
    // multi-reference attributes, and returns the reason, or an empty string. The element passed
    // in is not tested itself, since the operation element must be qualified.
    QString unqualifiedBelow(const QDomElement &e)
    {
        for (const QDomElement &c : childElements(e)) {
            if (!c.namespaceURI().isEmpty())
                return c.localName() + u" bir ad alanında: "_s + c.namespaceURI();
            if (c.hasAttribute(u"href"_s) || c.hasAttribute(u"id"_s))
                return c.localName() + u" çoklu referans kullanıyor"_s;
            if (const QString why = unqualifiedBelow(c); !why.isEmpty())
                return why;
        }
        return {};
    }

    // Checks the children of one record against its layout and collects leaf texts in values under
    // their path, such as parametreler/veri. Returns the first reason for refusal, or an empty
    // string; values read before a refusal stay in the map.
    QString checkRecord(const QDomElement &e, const QString &layout, const QString &path,
        QHash<QString, QStringList> &values)
    {
        const QList<Field> &fields = connectorLayouts().value(layout);
        // Index of the first field still allowed; it enforces the order while letting optional
        // fields be skipped. For belgelerAlindi, vergiTcKimlikNo moves it to 1 and ettn to 2. A
        // second ettn is not found from 2 on, but field 1 is repeatable, so it is taken and the
        // index stays 2. After belgeTuru it is 3, and a further ettn is refused because field 2 is
        // not ettn.
        qsizetype at = 0;
        for (const QDomElement &c : childElements(e)) {
            const QString name = c.localName();
            qsizetype found = -1;
            for (qsizetype i = at; i < fields.size(); ++i) {
                if (fields[i].name == name) {
                    found = i;
                    break;
                }
            }
            if (found < 0) {
                // A repeated field may stand again in its place.
                if (at > 0 && fields[at - 1].name == name && fields[at - 1].repeated)
                    found = at - 1;
                else
                    return u"beklenmeyen ya da sırası yanlış alan: "_s + path + name;
            }
            at = found + 1;
            // Nested records add their name and a slash to the path but store no value of their
            // own, so the map holds leaves only.
            if (!fields[found].record.isEmpty()) {
                const QString why
                    = checkRecord(c, fields[found].record, path + name + u'/', values);
                if (!why.isEmpty())
                    return why;
            } else {
                if (!childElements(c).isEmpty())
                    return path + name + u" düz bir değer değil"_s;
                // Appending keeps every occurrence of a repeated field in wire order under one
                // key. A field the client left out has no key at all, which check() uses to tell
                // whether veri was sent.
                values[path + name].append(c.text());
            }
        }
        return {};
    }

    // Writes the name without a namespace, the same rule unqualifiedBelow() sets for requests. An
    // empty text still gives an element, so the client sees an empty field rather than a missing
    // one.
    void writeLeaf(QXmlStreamWriter &w, const QString &name, const QString &text)
    {
        w.writeTextElement(name, text);
    }
} // namespace

// An empty user name turns off the credential comparison for that service; the two services have
// separate credentials.
CyberSoftServer::CyberSoftServer(QString connectorNs, QString earsivNs, QString user,
    QString password, QString earsivUser, QString earsivPassword)
    : m_connectorNs(std::move(connectorNs))
    , m_earsivNs(std::move(earsivNs))
    , m_user(std::move(user))
    , m_password(std::move(password))
    , m_earsivUser(std::move(earsivUser))
    , m_earsivPassword(std::move(earsivPassword))
{
}

// The handler keeps a pointer to this object, so the object must stay at its address for as long
// as the HTTP server may call it.
bool CyberSoftServer::start()
{
    return m_http.start([this](const HttpRequest &r) { return answer(r); });
}

QString CyberSoftServer::connectorWsdlUrl() const
{
    return m_http.url(QString::fromLatin1(ConnectorPath) + u"?wsdl"_s);
}

QString CyberSoftServer::earsivWsdlUrl() const
{
    return m_http.url(QString::fromLatin1(EarsivPath) + u"?wsdl"_s);
}

// Sets how an operation is answered, replacing an earlier setting under the same key. With a
// belgeNoTipi the key becomes operation/belgeNoTipi, which answer() looks up before the plain
// operation; one kind of query can thus fail while the others keep working.
void CyberSoftServer::setMode(
    const QString &operation, Mode mode, const QString &text, const QString &belgeNoTipi)
{
    QMutexLocker lock(&m_mutex);
    m_modes.insert(
        belgeNoTipi.isEmpty() ? operation : operation + u'/' + belgeNoTipi, { mode, text });
}

// Returns modes and prepared results to their defaults between tests. The recorded calls and the
// counter behind the document OIDs are left as they are, so a test that counts calls must compare
// with the count it started from.
void CyberSoftServer::resetModes()
{
    QMutexLocker lock(&m_mutex);
    m_modes.clear();
    m_outgoing.clear();
    m_incoming = {};
    m_archive.clear();
    m_documents.clear();
    m_users.clear();
    m_registered = true;
    m_registeredNumbers.reset();
}

// Once set, the list decides alone who is registered. An empty list therefore means nobody is,
// unlike the unset state after resetModes(), where every number counts as registered.
void CyberSoftServer::setRegisteredNumbers(const QStringList &numbers)
{
    QMutexLocker lock(&m_mutex);
    m_registeredNumbers = numbers;
}

// Kept per belgeNoTipi; a query with a kind that has no status set is answered without a return
// element.
void CyberSoftServer::setOutgoingStatus(const QString &belgeNoTipi, const OutgoingStatus &status)
{
    QMutexLocker lock(&m_mutex);
    m_outgoing.insert(belgeNoTipi, status);
}

void CyberSoftServer::setIncomingStatus(const IncomingStatus &status)
{
    QMutexLocker lock(&m_mutex);
    m_incoming = status;
}

// Takes the place of the default success result for one e-archive operation. A Refusal mode on
// that operation still overrides it, extras included.
void CyberSoftServer::setArchiveResult(const QString &operation, const QString &code,
    const QString &text, const QList<QPair<QString, QString>> &extra)
{
    QMutexLocker lock(&m_mutex);
    m_archive.insert(operation, { { code, text }, extra });
}

void CyberSoftServer::setDocuments(const QList<Document> &documents)
{
    QMutexLocker lock(&m_mutex);
    m_documents = documents;
}

void CyberSoftServer::setUsers(const QList<User> &users)
{
    QMutexLocker lock(&m_mutex);
    m_users = users;
}

// Returns a copy made under the lock, so calls arriving later do not change the list a test is
// looking at.
QList<CyberSoftServer::Call> CyberSoftServer::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

// Holds just the service, port and address a client needs to find its endpoint. The address is the
// same path without ?wsdl, so the calls that follow come back to answer(). The four values go in
// with a single arg() call, so a percent sign in one of them is not taken for a placeholder.
HttpReply CyberSoftServer::description(bool earsiv) const
{
    const QString service = earsiv ? u"EarsivWebService"_s : u"connectorService"_s;
    const QString port = earsiv ? u"EarsivWebServicePort"_s : u"ConnectorServicePort"_s;
    const QString path = QString::fromLatin1(earsiv ? EarsivPath : ConnectorPath);
    HttpReply r;
    r.body = (u"<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
              "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" targetNamespace=\"%1\">"
              "<service name=\"%2\"><port name=\"%3\"><soap:address location=\"%4\"/></port>"
              "</service></definitions>"_s)
                 .arg(earsiv ? m_earsivNs : m_connectorNs, service, port, m_http.url(path))
                 .toUtf8();
    return r;
}

// Returns the reason for the first broken rule, or an empty string when the request is accepted.
// The call is filled along the way, so even a refused one shows the test what had been read up to
// that point; assignments placed before a test are there for that.
QString CyberSoftServer::check(const HttpRequest &request, bool earsiv, Call &call) const
{
    call.envelope = request.body;
    // Names are compared in lower case, so the HTTP layer must deliver them that way. Quotes are
    // removed, which makes a quoted empty value count as empty, while a missing header is told
    // apart by the flag and refused.
    for (const auto &[name, value] : request.headers) {
        if (name == "soapaction") {
            call.soapActionPresent = true;
            call.soapAction = QString::fromUtf8(value).remove(u'"');
        }
    }
    if (!call.soapActionPresent || !call.soapAction.isEmpty())
        return u"SOAPAction boş olmalı"_s;
    if (!request.header("content-type").toLower().contains("charset=utf-8"))
        return u"karakter kümesi UTF-8 değil"_s;
    QDomDocument doc;
    // The second argument turns on namespace processing; without it the localName() and
    // namespaceURI() tests below could not work.
    if (!doc.setContent(request.body, true))
        return u"istek XML değil"_s;
    const QDomElement envelope = doc.documentElement();
    if (envelope.localName() != u"Envelope"_s || envelope.namespaceURI() != kSoapNs)
        return u"SOAP 1.1 zarfı değil"_s;
    const QDomElement header = envelope.firstChildElement(u"Header"_s);
    const QDomElement security = header.firstChildElement(u"Security"_s);
    // A request without a Security header gets past this block and fails only at the credential
    // comparison, if a user is configured. A header that is present must have the exact form, even
    // when no user is configured.
    if (!security.isNull()) {
        if (security.namespaceURI() != kWsseNs || security.attributes().count() != 0)
            return u"Security başlığı sözleşmeye uymuyor"_s;
        const QList<QDomElement> inSecurity = childElements(security);
        if (inSecurity.size() != 1 || inSecurity[0].localName() != u"UsernameToken"_s
            || inSecurity[0].namespaceURI() != kWsseNs)
            return u"Security yalnız bir UsernameToken taşımalı"_s;
        const QDomElement token = inSecurity[0];
        call.security = true;
        call.tokenId = token.attributeNS(kWsuNs, u"Id"_s);
        // Requires a GUID in braces with upper-case hex digits in groups of 8, 4, 4, 4 and 12; the
        // same GUID in lower case is refused.
        static const QRegularExpression id(
            u"^SecurityToken-\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"_s);
        if (!id.match(call.tokenId).hasMatch())
            return u"UsernameToken'ın wsu:Id değeri yanlış: "_s + call.tokenId;
        const QList<QDomElement> parts = childElements(token);
        if (parts.size() != 2 || parts[0].localName() != u"Username"_s
            || parts[1].localName() != u"Password"_s || parts[0].namespaceURI() != kWsseNs
            || parts[1].namespaceURI() != kWsseNs)
            return u"UsernameToken Username ve Password taşımalı (bu sırayla)"_s;
        call.userName = parts[0].text();
        call.password = parts[1].text();
        call.passwordType = parts[1].attribute(u"Type"_s);
        if (call.passwordType != kPasswordText)
            return u"parola düz metin türünde değil"_s;
    }
    const QString user = earsiv ? m_earsivUser : m_user;
    const QString password = earsiv ? m_earsivPassword : m_password;
    // Comes after the form checks, so a malformed token is reported as such and not as a wrong
    // password.
    if (!user.isEmpty() && (!call.security || call.userName != user || call.password != password))
        return u"Kullanıcı adı veya şifre hatalı"_s;

    const QDomElement body = envelope.firstChildElement(u"Body"_s);
    const QList<QDomElement> inBody = childElements(body);
    if (body.namespaceURI() != kSoapNs || inBody.size() != 1)
        return u"gövde tek bir işlem öğesi taşımalı"_s;
    const QDomElement op = inBody[0];
    call.operation = op.localName();
    if (op.namespaceURI() != (earsiv ? m_earsivNs : m_connectorNs))
        return u"işlem öğesinin ad alanı yanlış: "_s + op.namespaceURI();
    // Must come before the layouts are checked: those compare local names only and would let a
    // qualified field pass.
    if (const QString why = unqualifiedBelow(op); !why.isEmpty())
        return why;
    for (const QDomElement &c : childElements(op))
        call.fields << c.localName();

    // Connector calls are checked by layout and end in this block; everything below it applies to
    // e-archive calls alone.
    if (!earsiv) {
        if (!connectorLayouts().contains(call.operation))
            return u"çağrılmayan işlem: "_s + call.operation;
        if (const QString why = checkRecord(op, call.operation, QString(), call.values);
            !why.isEmpty())
            return why;
        // The hash is taken over the decoded bytes, not the base64 text, and must be sent as
        // upper-case hex. The decoded document is kept, so a test can compare it directly.
        if (call.values.contains(u"parametreler/veri"_s)) {
            const QByteArray data
                = QByteArray::fromBase64(call.value(u"parametreler/veri"_s).toLatin1());
            call.documents.insert(u"parametreler/veri"_s, data);
            const QString md5 = QString::fromLatin1(
                QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex().toUpper());
            if (call.value(u"parametreler/belgeHash"_s) != md5)
                return u"belgeHash belgenin MD5 özeti değil"_s;
        }
        return {};
    }

    const auto layout = earsivLayouts().value(call.operation);
    if (layout.isEmpty())
        return u"çağrılmayan işlem: "_s + call.operation;
    // Unlike the connector's optional fields, e-archive parameters must all be present and in
    // order, because the loop below pairs them with the layout by index.
    const QList<QDomElement> params = childElements(op);
    if (params.size() != layout.size())
        return u"parametre sayısı yanlış"_s;
    if (op.attributeNS(kSoapNs, u"encodingStyle"_s)
        != u"http://schemas.xmlsoap.org/soap/encoding/"_s)
        return u"SOAP kodlaması belirtilmemiş"_s;
    // Both lists follow document order over the children of the operation element, so index i
    // means the same parameter in each.
    const QStringList types = parameterTypes(request.body);
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QDomElement &p = params[i];
        const QString type = types.value(i);
        call.types.insert(p.localName(), type);
        const QString expected
            = layout[i].second == u"belge"_s ? u"{"_s + m_earsivNs + u"}belge"_s : layout[i].second;
        if (p.localName() != layout[i].first)
            return u"parametre sırası yanlış: "_s + p.localName();
        if (type != expected)
            return p.localName() + u" türü yanlış: "_s + type;
        // The fatura parameter is a structure: its format name goes into values and its decoded
        // content into documents. The other parameters are plain texts stored under their own
        // name.
        if (p.localName() == u"fatura"_s) {
            for (const QDomElement &m : childElements(p)) {
                if (m.localName() == u"belgeFormati"_s) {
                    static const QStringList formats { u"UBL"_s, u"CSXML"_s, u"HTML"_s, u"PDF"_s,
                        u"CUSTOM"_s, u"PDF_CUSTOM"_s, u"PDF_UBL"_s, u"CSXML1"_s, u"CSXML2"_s,
                        u"CSXML3"_s };
                    if (!formats.contains(m.text()))
                        return u"belgeFormati tanınmıyor: "_s + m.text();
                    call.values[u"fatura/belgeFormati"_s].append(m.text());
                } else if (m.localName() == u"belgeIcerigi"_s) {
                    call.documents.insert(
                        u"fatura/belgeIcerigi"_s, QByteArray::fromBase64(m.text().toLatin1()));
                } else {
                    return u"belge kaydında beklenmeyen alan: "_s + m.localName();
                }
            }
        } else {
            call.values[p.localName()].append(p.text());
        }
    }
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(call.value(u"input"_s).toUtf8(), &error);
    if (!json.isObject())
        return u"input bir JSON nesnesi değil: "_s + error.errorString();
    call.input = json.object();
    QStringList keys = call.input.keys();
    QStringList expectedKeys = inputKeys().value(call.operation);
    keys.sort();
    expectedKeys.sort();
    if (keys != expectedKeys)
        return u"input anahtarları yanlış: "_s + keys.join(u',');
    // A number is refused even where its text would be right: 0 fails here, while "0" passes.
    for (auto it = call.input.begin(); it != call.input.end(); ++it) {
        if (!it.value().isString())
            return it.key() + u" bir metin değil"_s;
    }
    // The keys were matched exactly above, so this concerns two operations: faturaOlustur must
    // send "9" and faturaSorgula "0".
    if (call.input.contains(u"donenBelgeFormati"_s)
        && call.input.value(u"donenBelgeFormati"_s).toString()
            != (call.operation == u"faturaOlustur"_s ? u"9"_s : u"0"_s))
        return u"donenBelgeFormati yanlış"_s;
    return {};
}

// Handles one HTTP request from start to end. Unknown paths get a 404 and WSDL requests the
// description, and neither is recorded; whatever else arrives is checked, recorded and then
// answered according to its mode.
HttpReply CyberSoftServer::answer(const HttpRequest &request)
{
    const QByteArray path = request.path;
    const bool earsiv = path.startsWith(EarsivPath);
    if (!earsiv && !path.startsWith(ConnectorPath)) {
        HttpReply r;
        r.status = 404;
        r.body = "bilinmeyen adres";
        return r;
    }
    if (request.method == "GET" && path.endsWith("?wsdl"))
        return description(earsiv);
    Call call;
    call.earsiv = earsiv;
    call.refusal = check(request, earsiv, call);
    std::pair<Mode, QString> mode { Mode::Answer, QString() };
    {
        // The block releases the lock before the reply is written, since that part takes it again.
        // The call is recorded here whether or not it was refused, so a test sees both kinds.
        QMutexLocker lock(&m_mutex);
        m_calls.append(call);
        // An empty kind makes a first key ending in a slash, which setMode() does not store, so
        // the lookup moves on to the plain operation. With neither key present the mode stays
        // Answer.
        const QString kind = call.value(u"parametreler/belgeNoTipi"_s);
        if (m_modes.contains(call.operation + u'/' + kind))
            mode = m_modes.value(call.operation + u'/' + kind);
        else if (m_modes.contains(call.operation))
            mode = m_modes.value(call.operation);
    }
    HttpReply r;
    // Builds a SOAP fault in r and returns a copy of it. The S prefix must stay as declared,
    // because the fault code S:Server names it in plain text. Only connector faults carry the
    // detail element. writeEndDocument() closes the elements still open.
    const auto fault = [&](const QString &text, bool withDetail) {
        r.status = 500;
        QXmlStreamWriter w(&r.body);
        w.writeStartDocument();
        w.writeNamespace(kSoapNs, u"S"_s);
        w.writeStartElement(kSoapNs, u"Envelope"_s);
        w.writeStartElement(kSoapNs, u"Body"_s);
        w.writeStartElement(kSoapNs, u"Fault"_s);
        writeLeaf(w, u"faultcode"_s, u"S:Server"_s);
        writeLeaf(w, u"faultstring"_s, text);
        if (withDetail) {
            w.writeStartElement(u"detail"_s);
            w.writeNamespace(m_connectorNs, u"ns2"_s);
            w.writeStartElement(m_connectorNs, u"Exception"_s);
            writeLeaf(w, u"message"_s, text);
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeEndDocument();
        return r;
    };
    // A refused request gets its fault before the mode is looked at, so a test that sets a mode
    // still learns that its request was wrong.
    if (!call.refusal.isEmpty())
        return fault(call.refusal, !earsiv);
    switch (mode.first) {
    case Mode::Fault:
        return fault(mode.second, !earsiv);
    // The services refuse differently: the connector sends a fault, while the e-archive sends a
    // normal reply whose result code reports the failure, so its case goes on to the code below.
    case Mode::Refusal:
        if (!earsiv)
            return fault(mode.second, true);
        break;
    case Mode::Http500:
        r.status = 500;
        r.contentType = "text/html";
        r.body = "<html><body>Sunucu hatası</body></html>";
        return r;
    case Mode::Empty:
        return r;
    case Mode::Silence:
        r.never = true;
        return r;
    default:
        break;
    }
    const bool noResult = mode.first == Mode::NoResult;
    QXmlStreamWriter w(&r.body);
    w.writeStartDocument();
    w.writeNamespace(kSoapNs, u"S"_s);
    w.writeNamespace(kXsiNs, u"xsi"_s);
    w.writeStartElement(kSoapNs, u"Envelope"_s);
    w.writeStartElement(kSoapNs, u"Body"_s);
    const QString ns = earsiv ? m_earsivNs : m_connectorNs;
    // The prefix is fixed because the xsi:type values below, such as ns2:belgev2, carry it as
    // plain text that the writer does not adjust.
    w.writeNamespace(ns, u"ns2"_s);
    w.writeStartElement(ns, call.operation + u"Response"_s);
    // NoResult leaves the Response element empty. The same happens to belgelerAlindi, which
    // matches none of the branches below.
    if (!noResult) {
        QMutexLocker lock(&m_mutex);
        if (earsiv) {
            auto result = m_archive.value(call.operation,
                { { u"AE00000"_s, u"İşlem başarılı"_s }, QList<QPair<QString, QString>>() });
            // The refusal replaces a result set by setArchiveResult() as a whole: its code becomes
            // AE00001, its text comes from the mode, and there are no extras.
            if (mode.first == Mode::Refusal)
                result = { { u"AE00001"_s, mode.second }, {} };
            w.writeStartElement(u"return"_s);
            writeLeaf(w, u"resultCode"_s, result.first.first);
            if (!result.second.isEmpty()) {
                w.writeStartElement(u"resultExtra"_s);
                for (const auto &[key, value] : result.second) {
                    w.writeStartElement(u"entry"_s);
                    writeLeaf(w, u"key"_s, key);
                    writeLeaf(w, u"value"_s, value);
                    w.writeEndElement();
                }
                w.writeEndElement();
            }
            writeLeaf(w, u"resultText"_s, result.first.second);
            w.writeEndElement();
        } else if (call.operation == u"belgeGonderExt"_s) {
            // The counter moves within the lock, so no two answers share an OID.
            writeLeaf(w, u"belgeOid"_s, u"OID-%1"_s.arg(++m_oid));
        } else if (call.operation == u"gidenBelgeDurumSorgulaExt"_s) {
            const QString kind = call.value(u"parametreler/belgeNoTipi"_s);
            if (m_outgoing.contains(kind)) {
                // value() returns a temporary, which the const reference keeps alive until the end
                // of this block.
                const OutgoingStatus &s = m_outgoing.value(kind);
                w.writeStartElement(u"return"_s);
                w.writeAttribute(kXsiNs, u"type"_s, u"ns2:"_s + s.type);
                writeLeaf(w, u"aciklama"_s, s.aciklama);
                writeLeaf(w, u"alimTarihi"_s, s.alimTarihi);
                writeLeaf(w, u"belgeNo"_s, s.belgeNo);
                writeLeaf(w, u"durum"_s, QString::number(s.durum));
                writeLeaf(w, u"ettn"_s, s.ettn);
                writeLeaf(w, u"gonderimCevabiDetayi"_s, s.gonderimCevabiDetayi);
                writeLeaf(w, u"gonderimCevabiKodu"_s, QString::number(s.gonderimCevabiKodu));
                writeLeaf(w, u"gonderimDurumu"_s, QString::number(s.gonderimDurumu));
                writeLeaf(w, u"gonderimTarihi"_s, s.gonderimTarihi);
                writeLeaf(w, u"olusturulmaTarihi"_s, s.olusturulmaTarihi);
                writeLeaf(w, u"yanitDetayi"_s, s.yanitDetayi);
                writeLeaf(w, u"yanitDurumu"_s, QString::number(s.yanitDurumu));
                writeLeaf(w, u"yanitTarihi"_s, s.yanitTarihi);
                // Later types extend earlier ones. The base type gidenBelgeDurum gets none of
                // these fields, gidenBelgeDurumv3 gets ulastiMi, yenidenGonderilebilirMi and
                // yerelBelgeOid, and gidenBelgeDurumv4 gets the three gtb fields as well.
                if (s.type != u"gidenBelgeDurum"_s) {
                    writeLeaf(w, u"ulastiMi"_s, u"true"_s);
                    writeLeaf(w, u"yenidenGonderilebilirMi"_s, u"false"_s);
                }
                if (s.type == u"gidenBelgeDurumv3"_s || s.type == u"gidenBelgeDurumv4"_s)
                    writeLeaf(w, u"yerelBelgeOid"_s, u"Y-1"_s);
                if (s.type == u"gidenBelgeDurumv4"_s) {
                    writeLeaf(w, u"gtbFiiliIhracatTarihi"_s, u"20240101"_s);
                    writeLeaf(w, u"gtbGcbTescilNo"_s, u"T-1"_s);
                    writeLeaf(w, u"gtbRefNo"_s, u"R-1"_s);
                }
                w.writeEndElement();
            }
        } else if (call.operation == u"gelenBelgeDurumSorgula"_s) {
            // One status serves every query: the ettn asked for is not compared, so a test that
            // cares must look at the recorded call.
            const IncomingStatus &s = m_incoming;
            w.writeStartElement(u"return"_s);
            w.writeAttribute(kXsiNs, u"type"_s, u"ns2:gelenBelgeDurumv2"_s);
            writeLeaf(w, u"alimTarihi"_s, s.alimTarihi);
            writeLeaf(w, u"belgeNo"_s, s.belgeNo);
            writeLeaf(w, u"ettn"_s, s.ettn);
            writeLeaf(w, u"yanitDetayi"_s, s.yanitDetayi);
            writeLeaf(w, u"yanitDurumu"_s, QString::number(s.yanitDurumu));
            writeLeaf(w, u"yanitGonderimCevabiKodu"_s, u"0"_s);
            writeLeaf(w, u"yanitGonderimDurumu"_s, u"0"_s);
            writeLeaf(w, u"yanitGonderimTarihi"_s, s.yanitGonderimTarihi);
            writeLeaf(w, u"siraNo"_s, u"1"_s);
            writeLeaf(w, u"yereleAktarimDurumu"_s, u"0"_s);
            w.writeEndElement();
        } else if (call.operation == u"gelenBelgeleriAlExt"_s) {
            // All prepared documents are returned whatever the request's filters say; with none
            // set the Response is empty.
            for (const Document &d : std::as_const(m_documents)) {
                w.writeStartElement(u"return"_s);
                w.writeAttribute(kXsiNs, u"type"_s, u"ns2:belgev2"_s);
                writeLeaf(w, u"belgeNo"_s, d.belgeNo);
                writeLeaf(w, u"belgeSiraNo"_s, d.belgeSiraNo);
                writeLeaf(w, u"belgeTarihi"_s, d.belgeTarihi);
                writeLeaf(w, u"belgeTuru"_s, u"FATURA"_s);
                writeLeaf(w, u"ettn"_s, d.ettn);
                writeLeaf(w, u"gonderenVknTckn"_s, d.gonderenVknTckn);
                writeLeaf(w, u"belgeVersiyon"_s, u"1.2"_s);
                w.writeStartElement(u"ekBilgiler"_s);
                w.writeStartElement(u"entry"_s);
                writeLeaf(w, u"key"_s, u"kaynak"_s);
                writeLeaf(w, u"value"_s, u"test"_s);
                w.writeEndElement();
                w.writeEndElement();
                writeLeaf(w, u"zarfId"_s, d.zarfId);
                // The same envelope goes out twice, as a base64 zip with one entry named after
                // zarfId and as plain text in zarfXml, so a client can be tested with either.
                writeLeaf(w, u"zarfVerisi"_s,
                    QString::fromLatin1(zipOneEntry(d.zarfId + u".xml"_s, d.zarfXml).toBase64()));
                writeLeaf(w, u"zarfXml"_s, QString::fromUtf8(d.zarfXml));
                w.writeEndElement();
            }
        } else if (call.operation == u"eFaturaKayitliKullaniciListele"_s) {
            for (const User &u : std::as_const(m_users)) {
                w.writeStartElement(u"return"_s);
                writeLeaf(w, u"etiket"_s, u.etiket);
                writeLeaf(w, u"kamuKurulusu"_s, u.kamuKurulusu ? u"true"_s : u"false"_s);
                writeLeaf(w, u"kayitZamani"_s, u.kayitZamani);
                writeLeaf(w, u"unvan"_s, u.unvan);
                writeLeaf(w, u"vergiTcKimlikNo"_s, u.vergiTcKimlikNo);
                w.writeEndElement();
            }
        } else if (call.operation == u"efaturaKullanicisi"_s) {
            // A list set by setRegisteredNumbers() takes precedence; m_registered counts only
            // while there is none.
            const bool registered = m_registeredNumbers
                ? m_registeredNumbers->contains(call.value(u"vergiTcKimlikNo"_s))
                : m_registered;
            writeLeaf(w, u"return"_s, registered ? u"true"_s : u"false"_s);
        }
    }
    // Closes the Response, Body and Envelope elements, which the branches above leave open.
    w.writeEndDocument();
    return r;
}

} // namespace vp::test
