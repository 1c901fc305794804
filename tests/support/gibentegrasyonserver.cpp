/*
 * Accepts one SOAP operation over local HTTP, tests the request and the zipped envelope inside it,
 * and replies in the way the test has set. start() routes each request to answer(), which looks at
 * the path, then the configured mode, then the SOAP shape, then the access code, and at last
 * passes the unpacked bytes to readPackage(). A request of the wrong shape ends in refuse() and is
 * noted as a refusal, while a well-formed call is kept as a Received record, whatever its outcome.
 * Setters, readers and request handling share their state under one mutex, held only for short
 * copies.
 */
#include "tests/support/gibentegrasyonserver.h"

#include "tests/support/zipentries.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace vp::test {

namespace {
    const QString kSoapNs = u"http://schemas.xmlsoap.org/soap/envelope/"_s;
    const QString kXmlMimeNs = u"http://www.w3.org/2005/05/xmlmime"_s;
    const QString kHeaderNs
        = u"http://www.unece.org/cefact/namespaces/StandardBusinessDocumentHeader"_s;
    const QString kInvoiceNs = u"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"_s;
    const QString kResponseNs
        = u"urn:oasis:names:specification:ubl:schema:xsd:ApplicationResponse-2"_s;
    // A UBL document's own UUID lies in this namespace and not in that of its root element, so
    // readPackage() has to test for it separately.
    const QString kCbcNs
        = u"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"_s;

    // Text and comments between the elements are skipped, so an indented request yields the same
    // list as a compact one.
    QList<QDomElement> childElements(const QDomElement &parent)
    {
        QList<QDomElement> list;
        for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            list.append(e);
        return list;
    }

    // The first descendant of that namespace and local name, at any depth.
    QDomElement descendant(const QDomElement &from, const QString &ns, const QString &name)
    {
        // A missing element comes back as a null QDomElement, whose text() is empty; readPackage()
        // can therefore chain calls on the result and let its later comparisons fail.
        const QDomNodeList list = from.elementsByTagNameNS(ns, name);
        return list.isEmpty() ? QDomElement() : list.at(0).toElement();
    }

    // Strips one pair of quotes, which SOAP 1.1 clients put around the SOAPAction: "abc" in quotes
    // has five characters, and sliced(1, 3) leaves abc. The size test keeps a lone quote from
    // counting as both ends and giving a negative length.
    QString unquoted(const QByteArray &header)
    {
        QString text = QString::fromUtf8(header).trimmed();
        if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
            text = text.sliced(1, text.size() - 2);
        return text;
    }

} // namespace

// The target namespace has to bring its own trailing separator, because answer() appends the
// operation name directly when it compares the SOAPAction.
GibEntegrasyonServer::GibEntegrasyonServer(
    QString targetNamespace, QString gibNamespace, QString accessCode)
    : m_targetNs(std::move(targetNamespace))
    , m_gibNs(std::move(gibNamespace))
    , m_accessCode(std::move(accessCode))
{
}

// The handler captures this, so the object must stay alive for as long as m_http can deliver
// requests.
bool GibEntegrasyonServer::start()
{
    return m_http.start([this](const HttpRequest &r) { return answer(r); });
}

// Mode and text change under one lock, so answer() reads a matching pair. The mode holds until the
// next call of this method, and the text matters only for Mode::Fault.
void GibEntegrasyonServer::setMode(Mode mode, const QString &faultText)
{
    QMutexLocker lock(&m_mutex);
    m_mode = mode;
    m_faultText = faultText;
}

// An empty checker switches this last test off: readPackage() then accepts an envelope that has
// passed its own checks.
void GibEntegrasyonServer::setChecker(Checker checker)
{
    QMutexLocker lock(&m_mutex);
    m_checker = std::move(checker);
}

// Returns a copy made under the lock, so a test can walk through it while later requests add to
// the original.
QList<GibEntegrasyonServer::Received> GibEntegrasyonServer::received() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

QStringList GibEntegrasyonServer::refusals() const
{
    QMutexLocker lock(&m_mutex);
    return m_refusals;
}

// Takes the mutex itself, and QMutex is not recursive, so a caller must not hold it here.
HttpReply GibEntegrasyonServer::refuse(const QString &reason)
{
    {
        QMutexLocker lock(&m_mutex);
        m_refusals << reason;
    }
    return soapFault(u"soap:Client"_s, reason);
}

// The prefix inside the fault code is plain text to the writer. It resolves only because the same
// prefix, soap, is declared on the Envelope below. SOAP 1.1 sends faults with HTTP status 500.
HttpReply GibEntegrasyonServer::soapFault(const QString &code, const QString &text) const
{
    HttpReply reply;
    reply.status = 500;
    QXmlStreamWriter w(&reply.body);
    w.writeStartDocument();
    w.writeNamespace(kSoapNs, u"soap"_s);
    w.writeStartElement(kSoapNs, u"Envelope"_s);
    w.writeStartElement(kSoapNs, u"Body"_s);
    w.writeStartElement(kSoapNs, u"Fault"_s);
    w.writeTextElement(u"faultcode"_s, code);
    w.writeTextElement(u"faultstring"_s, text);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return reply;
}

HttpReply GibEntegrasyonServer::description() const
{
    HttpReply reply;
    // The two-argument arg() fills both places in a single pass, so a percent sign in the
    // namespace is not taken for a placeholder. The location is this server's own address, which
    // brings a client that follows the description back here.
    reply.body = (u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                  "<wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" "
                  "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" xmlns:tns=\"%1\" "
                  "targetNamespace=\"%1\"><wsdl:service name=\"EFatura\"><wsdl:port "
                  "name=\"EFaturaSoap\" binding=\"tns:EFaturaSoap\"><soap:address "
                  "location=\"%2\"/></wsdl:port></wsdl:service></wsdl:definitions>"_s)
                     .arg(m_targetNs.toHtmlEscaped(), url())
                     .toUtf8();
    return reply;
}

// Fills the record step by step and stops at the first failure, so the fields read before that
// point still show the test what arrived. The caller must not hold the mutex, which is taken near
// the end.
QString GibEntegrasyonServer::readPackage(const QByteArray &zip, Received &r) const
{
    const std::optional<QList<ZipEntry>> entries = unzipEntries(zip);
    if (!entries)
        return u"Paket bir zip arşivi değil."_s;
    for (const ZipEntry &e : *entries)
        r.entryNames << e.name;
    if (!r.fileName.endsWith(u".zip"_s, Qt::CaseInsensitive))
        return u"Paketin adı .zip ile bitmiyor: "_s + r.fileName;
    // Drops the four characters of the extension: "A1.zip" gives "A1" and calls for the single
    // entry "A1.xml". The extension may be in upper case, but the entry name is compared exactly.
    const QString id = r.fileName.chopped(4);
    if (entries->size() != 1 || entries->first().name != id + u".xml"_s)
        return u"Paket tek bir "_s + id + u".xml dosyası içermiyor."_s;
    r.envelope = entries->first().data;
    QDomDocument doc;
    if (!doc.setContent(r.envelope, true))
        return u"Zarf okunamadı."_s;
    const QDomElement root = doc.documentElement();
    if (root.namespaceURI() != kHeaderNs || root.localName() != u"StandardBusinessDocument"_s)
        return u"Zarf bir StandardBusinessDocument değil."_s;
    r.instanceIdentifier = descendant(root, kHeaderNs, u"InstanceIdentifier"_s).text();
    r.envelopeType = descendant(root, kHeaderNs, u"Type"_s).text();
    const QDomElement elements = descendant(root, QString(), u"Elements"_s);
    r.elementType = elements.firstChildElement(u"ElementType"_s).text();
    // toInt() gives 0 for a missing or non-numeric count, which then fails the comparison with the
    // real number of documents.
    r.elementCount = elements.firstChildElement(u"ElementCount"_s).text().toInt();
    const QList<QDomElement> list = childElements(elements.firstChildElement(u"ElementList"_s));
    for (const QDomElement &e : list) {
        r.elements << e.localName();
        // Adds one entry per document, empty if it has no UUID, so this list stays parallel to the
        // element names. The loop below replaces it with the qualified UUID and looks at direct
        // children only, so that the UUID of a nested reference is not picked up.
        r.documentUuids << e.firstChildElement(u"UUID"_s).text();
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            if (c.namespaceURI() == kCbcNs && c.localName() == u"UUID"_s) {
                r.documentUuids.last() = c.text();
                break;
            }
        }
    }
    if (r.instanceIdentifier != id)
        return u"Zarfın kimliği paketin adıyla aynı değil."_s;
    // Each envelope type goes with one document type; INVOICE inside a POSTBOXENVELOPE matches
    // neither pair and is refused.
    const bool invoices = r.elementType == u"INVOICE"_s && r.envelopeType == u"SENDERENVELOPE"_s;
    const bool answers
        = r.elementType == u"APPLICATIONRESPONSE"_s && r.envelopeType == u"POSTBOXENVELOPE"_s;
    if (!invoices && !answers)
        return u"Zarf türü belge türüne uymuyor: "_s + r.envelopeType + u'/' + r.elementType;
    if (list.isEmpty() || r.elementCount != list.size())
        return u"Zarftaki belge sayısı ElementCount ile aynı değil."_s;
    for (const QDomElement &e : list) {
        const bool fits = invoices
            ? (e.namespaceURI() == kInvoiceNs && e.localName() == u"Invoice"_s)
            : (e.namespaceURI() == kResponseNs && e.localName() == u"ApplicationResponse"_s);
        if (!fits)
            return u"Zarfta beklenmeyen bir belge var: "_s + e.localName();
    }
    // The checker is copied and then run without the lock, so a slow one does not block the test,
    // and one that calls back into this object does not deadlock.
    Checker checker;
    {
        QMutexLocker lock(&m_mutex);
        checker = m_checker;
    }
    return checker ? checker(r.envelope) : QString();
}

HttpReply GibEntegrasyonServer::answer(const HttpRequest &request)
{
    const QByteArray path = request.path;
    // Requiring the question mark after the path keeps a longer name that merely begins the same
    // way from matching.
    if (path != Path && !path.startsWith(QByteArray(Path) + '?'))
        return refuse(u"not found: "_s + QString::fromUtf8(path));
    // Answered ahead of the mode, so a client can still load the description while its calls are
    // set to fail.
    if (request.method == "GET" && path.toUpper().endsWith("?WSDL"))
        return description();
    Mode mode;
    QString faultText;
    {
        QMutexLocker lock(&m_mutex);
        mode = m_mode;
        faultText = m_faultText;
    }
    switch (mode) {
    case Mode::Fault:
        return soapFault(u"soap:Server"_s, faultText);
    case Mode::Http500: {
        HttpReply reply;
        reply.status = 500;
        reply.contentType = "text/html";
        reply.body = "<html><body>Internal Server Error</body></html>";
        return reply;
    }
    case Mode::Empty: {
        HttpReply reply;
        reply.body.clear();
        return reply;
    }
    case Mode::Silence: {
        HttpReply reply;
        reply.never = true;
        return reply;
    }
    case Mode::Check:
        break;
    }
    // SOAP 1.2 uses application/soap+xml, so this test turns such a request away before its body
    // is parsed.
    if (request.method != "POST" || !request.header("content-type").contains("text/xml"))
        return refuse(u"no SOAP 1.1 request"_s);
    Received r;
    r.soapAction = unquoted(request.header("soapaction"));
    if (r.soapAction != m_targetNs + u"BelgeGonder"_s)
        return refuse(u"SOAPAction "_s + r.soapAction);
    QDomDocument doc;
    if (!doc.setContent(request.body, true))
        return refuse(u"no envelope"_s);
    const QDomElement envelope = doc.documentElement();
    const QDomElement body = envelope.firstChildElement(u"Body"_s);
    if (envelope.namespaceURI() != kSoapNs || body.namespaceURI() != kSoapNs)
        return refuse(u"no SOAP 1.1 envelope"_s);
    const QDomElement operation = body.firstChildElement();
    if (operation.namespaceURI() != m_targetNs || operation.localName() != u"BelgeGonder"_s)
        return refuse(u"operation {"_s + operation.namespaceURI() + u'}' + operation.localName());
    // The parameters in their order: the document in the GİB namespace, the code in the
    // service's own; the document's members unqualified.
    const QList<QDomElement> params = childElements(operation);
    // The size is tested first, so the indexes below are read only when both parameters exist.
    if (params.size() != 2 || params[0].namespaceURI() != m_gibNs
        || params[0].localName() != u"documentRequest"_s || params[1].namespaceURI() != m_targetNs
        || params[1].localName() != u"hashCode"_s)
        return refuse(u"BelgeGonder parameters"_s);
    const QList<QDomElement> members = childElements(params[0]);
    QStringList names;
    for (const QDomElement &m : members) {
        if (!m.namespaceURI().isEmpty())
            return refuse(u"qualified member "_s + m.localName());
        names << m.localName();
    }
    // Comparing whole lists settles names, order and number at once, which makes the indexes 0 to
    // 2 below valid.
    if (names != QStringList { u"fileName"_s, u"binaryData"_s, u"hash"_s })
        return refuse(u"documentType members "_s + names.join(u','));
    r.accessCode = params[1].text();
    r.fileName = members[0].text();
    r.contentType = members[1].attributeNS(kXmlMimeNs, u"contentType"_s);
    r.hash = members[2].text();
    // The digest is taken over the decoded zip bytes, not over the base64 text.
    const QByteArray zip = QByteArray::fromBase64(members[1].text().toLatin1());
    r.computedHash
        = QString::fromLatin1(QCryptographicHash::hash(zip, QCryptographicHash::Md5).toHex());
    // A wrong code ends in a fault before the package is opened, so the fields that readPackage()
    // fills keep their defaults in the stored record.
    if (r.accessCode != m_accessCode) {
        {
            QMutexLocker lock(&m_mutex);
            m_received << r;
        }
        return soapFault(u"soap:Client"_s, u"Erişim kodu geçersiz."_s);
    }
    // The digest is compared before the zip is opened, so damaged data is reported as such and not
    // as an unreadable archive. Upper-case hexadecimal digits are accepted.
    if (r.contentType != u"application/x-zip-compressed"_s)
        r.refusal = u"Paketin türü application/x-zip-compressed değil."_s;
    else if (r.hash.compare(r.computedHash, Qt::CaseInsensitive) != 0)
        r.refusal = u"Paketin özeti (hash) gönderilen verininkiyle aynı değil."_s;
    else
        r.refusal = readPackage(zip, r);
    {
        QMutexLocker lock(&m_mutex);
        m_received << r;
    }
    HttpReply reply;
    QXmlStreamWriter w(&reply.body);
    w.writeStartDocument();
    w.writeNamespace(kSoapNs, u"soap"_s);
    w.writeStartElement(kSoapNs, u"Envelope"_s);
    w.writeStartElement(kSoapNs, u"Body"_s);
    // Prefixes only, so that the unprefixed members stay unqualified.
    w.writeNamespace(m_targetNs, u"tns"_s);
    w.writeStartElement(m_targetNs, u"BelgeGonderResponse"_s);
    w.writeNamespace(m_gibNs, u"ef"_s);
    w.writeStartElement(m_gibNs, u"BelgeGonderResult"_s);
    // A refused package still gets a regular response with the reason in msg; the presence of hash
    // is what marks acceptance.
    w.writeTextElement(u"msg"_s, r.refusal.isEmpty() ? u"Belge alındı."_s : r.refusal);
    if (r.refusal.isEmpty())
        w.writeTextElement(u"hash"_s, r.computedHash);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return reply;
}

} // namespace vp::test
