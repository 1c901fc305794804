/*
 * Answers SOAP posts that arrive through a LocalHttpServer, checking each one from the outside in.
 * start() hands answer() to the HTTP server, which runs it on its own thread, while tests call
 * setMode(), received() and refusals() from theirs; m_mutex guards the state both sides touch. The
 * Fault, Http500, Empty and Silence modes reply before the request is examined and record nothing.
 * In the other modes a request that fails a check ends in refuse(), and one that passes is read
 * into an Invoice, recorded and answered by result().
 */
#include "tests/support/linkentservserver.h"

#include <QDomDocument>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace vp::test {

namespace {
    const QString kSoapNs = u"http://schemas.xmlsoap.org/soap/envelope/"_s;
    const QString kInvoiceNs = u"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"_s;
    const QString kCacNs
        = u"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"_s;
    const QString kCbcNs
        = u"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"_s;

    // Text and comments between the elements are skipped, so an indented request gives the same
    // counts in answer() as a compact one.
    QList<QDomElement> childElements(const QDomElement &parent)
    {
        QList<QDomElement> list;
        for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            list.append(e);
        return list;
    }

    // Looks at direct children only and takes the first match. A miss gives a null element, whose
    // text is empty and which has no children, so lookups can be nested without checks.
    QDomElement child(const QDomElement &parent, const QString &ns, const QString &name)
    {
        for (const QDomElement &e : childElements(parent))
            if (e.namespaceURI() == ns && e.localName() == name)
                return e;
        return {};
    }

    // An element holding 12.50 with currencyID USD gives "12.50 USD"; a null element gives a
    // single space, not an empty string.
    QString amount(const QDomElement &e)
    {
        return e.text().trimmed() + u' ' + e.attribute(u"currencyID"_s);
    }

    QString unquoted(const QByteArray &header)
    {
        QString text = QString::fromUtf8(header).trimmed();
        // SOAP 1.1 clients may send the action in quotes. The size check keeps a lone quote, which
        // both starts and ends the text, from asking for a slice of length -1.
        if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
            text = text.sliced(1, text.size() - 2);
        return text;
    }

    // Serves both readInvoice() and answer(), so a test that compares the two sides compares like
    // with like. Only a wrong root element gives nullopt; missing fields just stay empty.
    std::optional<LinkEntServServer::Invoice> readInvoiceElement(const QDomElement &root)
    {
        if (root.namespaceURI() != kInvoiceNs || root.localName() != u"Invoice"_s)
            return std::nullopt;
        LinkEntServServer::Invoice inv;
        inv.uuid = child(root, kCbcNs, u"UUID"_s).text();
        inv.id = child(root, kCbcNs, u"ID"_s).text();
        inv.currency = child(root, kCbcNs, u"DocumentCurrencyCode"_s).text();
        for (const QDomElement &e : childElements(child(root, kCacNs, u"LegalMonetaryTotal"_s)))
            inv.totals.insert(e.localName(), amount(e));
        for (const QDomElement &total : childElements(root)) {
            if (total.namespaceURI() != kCacNs || total.localName() != u"TaxTotal"_s)
                continue;
            for (const QDomElement &sub : childElements(total)) {
                if (sub.localName() != u"TaxSubtotal"_s)
                    continue;
                // The key is the percent exactly as written, so "20" and "20.00" are separate
                // entries, while a repeated key replaces the earlier one. A subtotal of 100.00 TRY
                // taxed 20.00 TRY is stored as "100.00 TRY / 20.00 TRY".
                inv.taxes.insert(child(sub, kCbcNs, u"Percent"_s).text(),
                    amount(child(sub, kCbcNs, u"TaxableAmount"_s)) + u" / "_s
                        + amount(child(sub, kCbcNs, u"TaxAmount"_s)));
            }
        }
        for (const QDomElement &line : childElements(root)) {
            if (line.namespaceURI() == kCacNs && line.localName() == u"InvoiceLine"_s)
                inv.lines.insert(child(line, kCbcNs, u"ID"_s).text(),
                    amount(child(line, kCbcNs, u"LineExtensionAmount"_s)));
        }
        return inv;
    }

} // namespace

std::optional<LinkEntServServer::Invoice> LinkEntServServer::readInvoice(const QByteArray &xml)
{
    QDomDocument doc;
    // The second argument turns on namespace processing; without it namespaceURI() and localName()
    // would be empty and no element would match.
    if (!doc.setContent(xml, true))
        return std::nullopt;
    return readInvoiceElement(doc.documentElement());
}

LinkEntServServer::LinkEntServServer(QString targetNamespace)
    : m_ns(std::move(targetNamespace))
{
}

bool LinkEntServServer::start()
{
    return m_http.start([this](const HttpRequest &r) { return answer(r); });
}

void LinkEntServServer::setMode(Mode mode, const QString &text)
{
    // Mode and text change under one lock, so answer() can't pair a new mode with the previous
    // text.
    QMutexLocker lock(&m_mutex);
    m_mode = mode;
    m_text = text;
}

QList<LinkEntServServer::Received> LinkEntServServer::received() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

QStringList LinkEntServServer::refusals() const
{
    QMutexLocker lock(&m_mutex);
    return m_refusals;
}

HttpReply LinkEntServServer::refuse(const QString &reason)
{
    {
        // The lock is taken here and isn't recursive, so callers must not hold it when they refuse
        // a request.
        QMutexLocker lock(&m_mutex);
        m_refusals << reason;
    }
    return soapFault(u"soap:Client"_s, reason);
}

HttpReply LinkEntServServer::soapFault(const QString &code, const QString &text)
{
    HttpReply reply;
    reply.status = 500;
    QXmlStreamWriter w(&reply.body);
    w.writeStartDocument();
    // Binds the prefix on the Envelope. The fault code, such as "soap:Client", is a qualified name
    // inside text and relies on this very prefix.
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

HttpReply LinkEntServServer::result(const QString &text) const
{
    HttpReply reply;
    QXmlStreamWriter w(&reply.body);
    w.writeStartDocument();
    w.writeNamespace(kSoapNs, u"soap"_s);
    w.writeStartElement(kSoapNs, u"Envelope"_s);
    w.writeStartElement(kSoapNs, u"Body"_s);
    // The Body tag is still open for declarations, so the default namespace lands on it and the
    // two answer elements below need no prefix.
    w.writeDefaultNamespace(m_ns);
    w.writeStartElement(m_ns, u"sendUBLDocumentResponse"_s);
    w.writeTextElement(m_ns, u"sendUBLDocumentResult"_s, text);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return reply;
}

HttpReply LinkEntServServer::answer(const HttpRequest &request)
{
    const QByteArray path = request.path;
    // A query may follow the path, but a longer path such as one ending in ".asmx2" is refused.
    // This comes before the mode is looked at, so a wrong path is refused even under Silence.
    if (path != Path && !path.startsWith(QByteArray(Path) + '?'))
        return refuse(u"not found: "_s + QString::fromUtf8(path));
    Mode mode;
    QString text;
    {
        // Copied once, so a setMode() during the call can't change the answer halfway.
        QMutexLocker lock(&m_mutex);
        mode = m_mode;
        text = m_text;
    }
    switch (mode) {
    case Mode::Fault:
        return soapFault(u"soap:Server"_s, text);
    case Mode::Http500: {
        HttpReply reply;
        reply.status = 500;
        reply.contentType = "text/html";
        reply.body = "<html><body>Internal Server Error</body></html>";
        return reply;
    }
    case Mode::Empty:
        return HttpReply();
    case Mode::Silence: {
        HttpReply reply;
        reply.never = true;
        return reply;
    }
    // These three share all the checks below and differ only in the text of the result.
    case Mode::Accept:
    case Mode::Refuse:
    case Mode::Blank:
        break;
    }
    Received r;
    r.contentType = request.header("content-type");
    r.authorization = request.header("authorization");
    // The media type must be in lower case as written here, while "charset=UTF-8" passes in either
    // case.
    if (request.method != "POST" || !r.contentType.startsWith("text/xml")
        || !r.contentType.toLower().contains("charset=utf-8"))
        return refuse(u"no SOAP 1.1 request in utf-8"_s);
    r.soapAction = unquoted(request.header("soapaction"));
    // Nothing is put between namespace and operation, so the namespace has to bring its own
    // trailing separator.
    if (r.soapAction != m_ns + u"sendUBLDocument"_s)
        return refuse(u"SOAPAction "_s + r.soapAction);
    QDomDocument doc;
    if (!doc.setContent(request.body, true))
        return refuse(u"no envelope"_s);
    const QDomElement envelope = doc.documentElement();
    const QDomElement body = child(envelope, kSoapNs, u"Body"_s);
    if (envelope.namespaceURI() != kSoapNs || envelope.localName() != u"Envelope"_s
        || body.isNull())
        return refuse(u"no SOAP 1.1 envelope"_s);
    const QList<QDomElement> content = childElements(body);
    // The size is tested first because content[0] must not be read from an empty list; the message
    // guards against the same case.
    if (content.size() != 1 || content[0].namespaceURI() != m_ns
        || content[0].localName() != u"sendUBLDocument"_s)
        return refuse(u"operation {"_s + (content.isEmpty() ? QString() : content[0].namespaceURI())
            + u'}' + (content.isEmpty() ? QString() : content[0].localName()));
    const QList<QDomElement> params = childElements(content[0]);
    if (params.size() != 1 || params[0].namespaceURI() != m_ns
        || params[0].localName() != u"xmlBelge"_s)
        return refuse(u"sendUBLDocument takes one xmlBelge"_s);
    // The document is the parameter's content: one element, no escaped text beside it.
    const QList<QDomElement> documents = childElements(params[0]);
    // childElements() passes over text, so an escaped invoice would otherwise be reported as "0
    // elements", and stray text beside a real invoice would go unnoticed.
    for (QDomNode n = params[0].firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isText() && !n.nodeValue().trimmed().isEmpty())
            return refuse(u"xmlBelge carries text, not XML content"_s);
    }
    if (documents.size() != 1)
        return refuse(u"xmlBelge holds %1 elements"_s.arg(documents.size()));
    const std::optional<Invoice> invoice = readInvoiceElement(documents[0]);
    if (!invoice)
        return refuse(
            u"xmlBelge holds {"_s + documents[0].namespaceURI() + u'}' + documents[0].localName());
    r.invoice = *invoice;
    QDomDocument own;
    // A node belongs to its document, so the invoice is deep-copied before it becomes the root of
    // a new one. The indent of -1 below adds no whitespace to what arrived.
    own.appendChild(own.importNode(documents[0], true));
    r.document = own.toByteArray(-1);
    QString answerText;
    {
        // Numbering and recording share one lock, so references rise in the order of m_received.
        // The first is "LNK00000001"; Refuse and Blank calls are recorded too, with an empty
        // reference and no number used up.
        QMutexLocker lock(&m_mutex);
        if (mode == Mode::Accept)
            r.reference = u"LNK%1"_s.arg(++m_issued, 8, 10, QChar(u'0'));
        m_received << r;
    }
    // Blank matches neither branch, so its text stays empty.
    if (mode == Mode::Accept)
        answerText = r.reference;
    else if (mode == Mode::Refuse)
        answerText = u"HATA: "_s + text;
    return result(answerText);
}

} // namespace vp::test
