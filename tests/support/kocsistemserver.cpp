/*
 * Plays two SOAP services on a local HTTP server for the tests: one takes zipped invoice
 * envelopes, the other takes bare invoices for the archive. answer() parses a request, checks the
 * operation's namespace, its SOAPAction and the account, then either acts out the mode the test
 * set or hands the call to connector() or process(). Those check the MD5 of what was sent and the
 * invoice's sums, and build the answer. The setters, calls() and the handlers share their state
 * under one mutex. A parsed request is recorded just before its reply is returned, with all that
 * the checks found.
 */
#include "tests/support/kocsistemserver.h"

#include "tests/support/zipentries.h"

#include <QCryptographicHash>
#include <QDomDocument>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vp::test {

namespace {
    const QString kSoapNs = u"http://schemas.xmlsoap.org/soap/envelope/"_s;
    const QString kXmlMimeNs = u"http://www.w3.org/2005/05/xmlmime"_s;
    const QString kCbcNs
        = u"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"_s;
    const QString kCacNs
        = u"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"_s;
    const QString kInvoiceNs = u"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"_s;

    // Strips one pair of quotes, since SOAP 1.1 clients send the action quoted. The size test
    // matters for a lone quote mark, which both starts and ends the text and would otherwise be
    // cut to a negative length.
    QString unquoted(const QByteArray &header)
    {
        QString text = QString::fromUtf8(header).trimmed();
        if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
            text = text.sliced(1, text.size() - 2);
        return text;
    }

    // Escapes &, <, > and the double quote, which is enough for element text and for the
    // double-quoted attributes built here.
    QString esc(const QString &text) { return text.toHtmlEscaped(); }

    // Looks at direct children only. A missing one gives a null element, whose own children are
    // null and whose text is empty, so callers chain lookups without checking each step.
    QDomElement child(const QDomElement &e, const QString &ns, const QString &name)
    {
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            if (c.localName() == name && c.namespaceURI() == ns)
                return c;
        return {};
    }

    // Every leaf below the element by local name (the first of each) with its namespace, and
    // the attributes of the elements below it the same way.
    void leaves(const QDomElement &e, QHash<QString, QString> &values, QHash<QString, QString> &ns)
    {
        // Elements and attributes share one set of keys, and the first to arrive keeps the name.
        // An element's attributes are taken before its text, so a binaryData element with a
        // contentType attribute yields both "contentType" and "binaryData".
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            const QDomNamedNodeMap attributes = c.attributes();
            for (int i = 0; i < attributes.count(); ++i) {
                const QDomAttr a = attributes.item(i).toAttr();
                if (!a.localName().isEmpty() && !values.contains(a.localName())) {
                    values.insert(a.localName(), a.value());
                    ns.insert(a.localName(), a.namespaceURI());
                }
            }
            // Only an element without child elements gives its text; one that has them is just
            // descended into.
            if (c.firstChildElement().isNull()) {
                if (!values.contains(c.localName())) {
                    values.insert(c.localName(), c.text());
                    ns.insert(c.localName(), c.namespaceURI());
                }
            } else
                leaves(c, values, ns);
        }
    }
} // namespace

KocSistemServer::KocSistemServer(QString connectorNs, QString processNs, QString dataContractBase,
    QString user, QString password, QString arsivUser, QString arsivPassword)
    : m_connectorNs(std::move(connectorNs))
    , m_processNs(std::move(processNs))
    , m_dcBase(std::move(dataContractBase))
    , m_user(std::move(user))
    , m_password(std::move(password))
    , m_arsivUser(std::move(arsivUser))
    , m_arsivPassword(std::move(arsivPassword))
{
}

bool KocSistemServer::start()
{
    // The handler captures this, so the object must stay at its address while the server runs.
    return m_http.start([this](const HttpRequest &r) { return answer(r); });
}

// An empty operation name sets the mode for all operations that have none of their own. There is
// one fault text and one detail for the whole server, so the latest call decides them for every
// operation in fault mode.
void KocSistemServer::setMode(
    Mode mode, const QString &operation, const QString &faultText, const QString &faultDetail)
{
    QMutexLocker lock(&m_mutex);
    m_modes.insert(operation, mode);
    m_faultText = faultText;
    m_faultDetail = faultDetail;
}

// Puts the answers back to their defaults. The recorded calls and the last fault text stay, so a
// test that counts calls after a reset has to count from the size it saw before.
void KocSistemServer::reset()
{
    QMutexLocker lock(&m_mutex);
    m_modes.clear();
    m_codes.clear();
    m_appResponses.clear();
    m_appFaults.clear();
    m_incoming.clear();
    m_incomingName.clear();
    m_users.clear();
    m_documentResponse.clear();
}

void KocSistemServer::setStatusCode(const QString &id, const QString &code)
{
    QMutexLocker lock(&m_mutex);
    m_codes.insert(id, code);
}

void KocSistemServer::setApplicationResponse(const QString &id, const QString &text)
{
    QMutexLocker lock(&m_mutex);
    m_appResponses.insert(id, text);
    // A fault set earlier for this id would win over the text in getApplicationResponse, so it has
    // to go.
    m_appFaults.remove(id);
}

// Leaves any text stored for the id in place; the fault is looked up first and hides it.
void KocSistemServer::setApplicationResponseFault(const QString &id, const QString &detail)
{
    QMutexLocker lock(&m_mutex);
    m_appFaults.insert(id, detail);
}

void KocSistemServer::setIncoming(const QString &fileName, const QByteArray &zip)
{
    QMutexLocker lock(&m_mutex);
    m_incomingName = fileName;
    m_incoming = zip;
}

void KocSistemServer::setUsers(const QList<User> &users)
{
    QMutexLocker lock(&m_mutex);
    m_users = users;
}

void KocSistemServer::setDocumentResponseText(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    m_documentResponse = text;
}

// Returns a copy taken under the lock, so the caller can walk it while further requests arrive.
QList<KocSistemServer::Call> KocSistemServer::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

// The text is escaped but the detail goes in as it is, so the detail must be well-formed XML. An
// empty detail leaves the element out. SOAP 1.1 over HTTP sends faults with status 500.
HttpReply KocSistemServer::fault(const QString &text, const QString &detail) const
{
    HttpReply r;
    r.status = 500;
    r.body = (u"<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope xmlns:s=\""_s + kSoapNs
        + u"\"><s:Body><s:Fault><faultcode>s:Server</faultcode><faultstring>"_s + esc(text)
        + u"</faultstring>"_s
        + (detail.isEmpty() ? QString() : u"<detail>"_s + detail + u"</detail>"_s)
        + u"</s:Fault></s:Body></s:Envelope>"_s)
                 .toUtf8();
    return r;
}

// Wraps the fragment in the operation's response element, "getDocument" becoming
// t:getDocumentResponse. The prefix t is bound to ns here, which is why the fragments passed in
// can use it without declaring it. The fragment is not escaped, so callers escape their own
// values.
HttpReply KocSistemServer::reply(
    const QString &ns, const QString &operation, const QString &resultXml) const
{
    HttpReply r;
    r.body = (u"<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope xmlns:s=\""_s + kSoapNs
        + u"\"><s:Body><t:"_s + operation + u"Response xmlns:t=\""_s + esc(ns) + u"\">"_s
        + resultXml + u"</t:"_s + operation + u"Response></s:Body></s:Envelope>"_s)
                 .toUtf8();
    return r;
}

// Fills in the call from a zipped envelope: digest, entry names, envelope, invoice. It stops at
// the first problem and leaves the reason in call.refusal, with the fields found until then kept
// for the test to inspect.
void KocSistemServer::readPackage(const QByteArray &zipBase64, Call &call) const
{
    const QByteArray zip = QByteArray::fromBase64(zipBase64);
    // The digest is taken over the decoded zip, not its base64 text, and before unpacking, so it
    // is known even for a package that is no archive.
    call.computedHash
        = QString::fromLatin1(QCryptographicHash::hash(zip, QCryptographicHash::Md5).toHex());
    const auto entries = unzipEntries(zip);
    if (!entries || entries->isEmpty()) {
        call.refusal = u"Paket bir zip arşivi değil."_s;
        return;
    }
    // All names are kept so that a test can see extra entries, though only the first entry is read
    // as the envelope.
    for (const ZipEntry &e : *entries)
        call.entryNames << e.name;
    call.envelope = entries->first().data;
    QDomDocument doc;
    if (!doc.setContent(call.envelope, true)) {
        call.refusal = u"Zarf okunamadı."_s;
        return;
    }
    // Searches at any depth, as the invoice sits inside the envelope's own elements. Only the
    // first one found is used.
    const QDomNodeList invoices = doc.elementsByTagNameNS(kInvoiceNs, u"Invoice"_s);
    if (invoices.isEmpty()) {
        call.refusal = u"Zarfta fatura yok."_s;
        return;
    }
    QDomDocument one;
    // A deep copy becomes the root of its own document, so the invoice can be parsed again without
    // its envelope.
    one.appendChild(one.importNode(invoices.at(0), true));
    call.invoice = one.toByteArray();
}

// Collects the invoice's amounts and recomputes its totals. Differences are only listed in
// call.moneyMismatches; they do not refuse the document, so the test has to look at that list
// itself.
void KocSistemServer::checkMoney(Call &call) const
{
    QDomDocument doc;
    if (!doc.setContent(call.invoice, true)) {
        call.moneyMismatches << u"fatura okunamadı"_s;
        return;
    }
    const QDomElement root = doc.documentElement();
    const QDomElement total = child(root, kCacNs, u"LegalMonetaryTotal"_s);
    for (QDomElement c = total.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        call.amounts.insert(u"LegalMonetaryTotal/"_s + c.localName(), c.text().toDouble());
    // Taken from the direct children of the root, so the tax totals inside the invoice lines do
    // not count.
    const QDomElement taxTotal = child(root, kCacNs, u"TaxTotal"_s);
    call.amounts.insert(
        u"TaxTotal/TaxAmount"_s, child(taxTotal, kCbcNs, u"TaxAmount"_s).text().toDouble());
    double lines = 0;
    for (QDomElement c = root.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (c.localName() == u"InvoiceLine"_s)
            lines += child(c, kCbcNs, u"LineExtensionAmount"_s).text().toDouble();
    // An absent amount reads as 0, so optional ones such as PrepaidAmount drop out of the sums.
    const auto a = [&call](const QString &name) {
        return call.amounts.value(u"LegalMonetaryTotal/"_s + name);
    };
    // The tolerance of half a hundredth lets floating-point noise through but reports a real
    // difference: 100.01 against 100.00 is off by 0.01 and is listed.
    const auto compare = [&call](const QString &what, double got, double expected) {
        if (std::abs(got - expected) > 0.005)
            call.moneyMismatches
                << u"%1: %2, beklenen %3"_s.arg(what).arg(got, 0, 'f', 2).arg(expected, 0, 'f', 2);
    };
    compare(u"LineExtensionAmount"_s, a(u"LineExtensionAmount"_s), lines);
    compare(u"TaxInclusiveAmount"_s, a(u"TaxInclusiveAmount"_s),
        a(u"TaxExclusiveAmount"_s) + call.amounts.value(u"TaxTotal/TaxAmount"_s));
    // For example, 120.40 with tax, less 20.00 prepaid and with a rounding of -0.40, must give
    // 100.00 to pay.
    compare(u"PayableAmount"_s, a(u"PayableAmount"_s),
        a(u"TaxInclusiveAmount"_s) - a(u"PrepaidAmount"_s) + a(u"PayableRoundingAmount"_s));
    // A rounding is less than one unit of the currency.
    if (std::abs(a(u"PayableRoundingAmount"_s)) >= 1)
        call.moneyMismatches << u"PayableRoundingAmount bir yuvarlama değil: %1"_s.arg(
            a(u"PayableRoundingAmount"_s), 0, 'f', 2);
}

HttpReply KocSistemServer::answer(const HttpRequest &request)
{
    // The query string is cut off so that it does not keep a path from matching.
    const QString path = QString::fromUtf8(request.path).section(u'?', 0, 0);
    const bool isConnector = path == QString::fromLatin1(ConnectorPath);
    const bool isProcess = path == QString::fromLatin1(ProcessPath);
    // Another path or method gets a bare 404 and is not recorded in the calls.
    if ((!isConnector && !isProcess) || request.method != "POST") {
        HttpReply r;
        r.status = 404;
        return r;
    }
    Call call;
    call.service = isConnector ? u"connector"_s : u"process"_s;
    call.soapAction = unquoted(request.header("soapaction"));
    QDomDocument doc;
    // Parsing must be namespace-aware, because the lookups below go by local name and namespace.
    // An unreadable body gets a fault and, like the 404, leaves no record.
    if (!doc.setContent(request.body, true))
        return fault(u"İstek okunamadı."_s);
    const QDomElement envelope = doc.documentElement();
    const QDomElement header = child(envelope, kSoapNs, u"Header"_s);
    const QDomElement body = child(envelope, kSoapNs, u"Body"_s);
    // The header's credentials are looked for in the connector's namespace for both services; only
    // the account they are compared with differs.
    const QDomElement credentials = child(header, m_connectorNs, u"UserCredentials"_s);
    call.userName = child(credentials, m_connectorNs, u"UserName"_s).text();
    call.password = child(credentials, m_connectorNs, u"Password"_s).text();
    const QDomElement op = body.firstChildElement();
    call.operation = op.localName();
    leaves(op, call.fields, call.fieldNs);
    const QString ns = isConnector ? m_connectorNs : m_processNs;
    // The connector's action gets a slash after the namespace, while the process namespace is
    // joined directly and so has to bring its own. "urn:a" gives "urn:a/sendDocument", and
    // "urn:b/" gives "urn:b/IProcess/CancelDocument".
    const QString action = isConnector ? m_connectorNs + u"/"_s + call.operation
                                       : m_processNs + u"IProcess/"_s + call.operation;
    if (op.namespaceURI() != ns)
        call.refusal = u"İşlem öğesi hizmetin ad alanında değil: "_s + op.namespaceURI();
    else if (call.soapAction != action)
        call.refusal = u"SOAPAction hatalı: "_s + call.soapAction;
    const QString user = isConnector ? m_user : m_arsivUser;
    const QString password = isConnector ? m_password : m_arsivPassword;
    call.authenticated = call.userName == user && call.password == password;
    // Where the body carries the account a second time, both copies must match; a request without
    // these fields is judged by the header alone.
    if (call.fields.contains(u"WcfUserName"_s))
        call.authenticated = call.authenticated && call.fields.value(u"WcfUserName"_s) == user
            && call.fields.value(u"WcfUserPassword"_s) == password;

    Mode mode = Mode::Normal;
    QString faultText, faultDetail;
    {
        // The settings are copied in a scope of their own, because connector() locks the same
        // mutex later in this call.
        QMutexLocker lock(&m_mutex);
        // The operation's own mode comes first, then the one set for the empty name, then Normal.
        mode = m_modes.value(call.operation, m_modes.value(QString(), Mode::Normal));
        faultText = m_faultText;
        faultDetail = m_faultDetail;
    }
    // The order counts: a request that breaks the contract or has the wrong account gets its fault
    // whatever mode is set, so a test of silence or of an empty answer still notices a malformed
    // request.
    HttpReply reply;
    if (!call.refusal.isEmpty())
        reply = fault(call.refusal);
    else if (!call.authenticated)
        reply = fault(u"Kullanıcı adı veya şifre hatalı."_s);
    else if (mode == Mode::Fault)
        reply = fault(faultText, faultDetail);
    else if (mode == Mode::Http500) {
        reply.status = 500;
        reply.contentType = "text/html";
        reply.body = "<html><body>Internal Server Error</body></html>";
    } else if (mode == Mode::Empty)
        reply.body.clear();
    else if (mode == Mode::Silence)
        reply.never = true;
    else if (mode == Mode::NoResult)
        reply = this->reply(ns, call.operation, QString());
    else
        reply = isConnector ? connector(call, mode == Mode::Refuse ? u"refuse"_s : QString())
                            : process(call, mode == Mode::Refuse ? u"refuse"_s : QString());
    // Locked only now that the handler has returned and released the mutex. Recording at this
    // point keeps the refusal, digest and amounts that the handler wrote into the call.
    QMutexLocker lock(&m_mutex);
    m_calls.append(call);
    return reply;
}

// Holds the mutex to the end, as nearly all operations read what the test has set. The refuse mode
// has an effect on sendDocument only; the other operations answer as usual.
HttpReply KocSistemServer::connector(Call &call, const QString &mode)
{
    const QString op = call.operation;
    const auto result = [&](const QString &inner) {
        return reply(m_connectorNs, op,
            u"<t:"_s + op + u"Result>"_s + inner + u"</t:"_s + op + u"Result>"_s);
    };
    QMutexLocker lock(&m_mutex);
    if (op == u"sendDocument"_s) {
        readPackage(call.fields.value(u"binaryData"_s).toLatin1(), call);
        // Accepted only as the xmlmime attribute; a contentType from another namespace leaves the
        // field unset.
        if (call.fieldNs.value(u"contentType"_s) == kXmlMimeNs)
            call.contentType = call.fields.value(u"contentType"_s);
        // Runs before the digest is compared, so a package with a wrong hash still has its sums
        // checked.
        if (call.refusal.isEmpty() && !call.invoice.isEmpty())
            checkMoney(call);
        // Compared without regard to case. A request without a hash reads as empty text, never
        // equals the 32 hex digits and is refused.
        const QString hash = call.fields.value(u"hash"_s);
        if (call.refusal.isEmpty() && hash.compare(call.computedHash, Qt::CaseInsensitive) != 0)
            call.refusal = u"Paketin özeti uyuşmuyor."_s;
        // Comes after the real checks, so a genuine contract error is reported rather than the
        // simulated one.
        if (mode == u"refuse"_s && call.refusal.isEmpty())
            call.refusal = u"Zarf reddedildi: alıcı etiketi kayıtlı değil."_s;
        // This refusal is an ordinary result with a message and no hash, not a fault; the client
        // has to tell it from success by the content.
        if (!call.refusal.isEmpty())
            return result(u"<msg>"_s + esc(call.refusal) + u"</msg>"_s);
        // A package taken is known to the status query by its invoice's UUID, first as loaded.
        QDomDocument invoice;
        if (invoice.setContent(call.invoice, true)) {
            const QString uuid
                = child(invoice.documentElement(), kCbcNs, u"UUID"_s).text().trimmed();
            // A code the test set beforehand is kept, and so is the present code when the same
            // invoice is sent again.
            if (!uuid.isEmpty() && !m_codes.contains(uuid))
                m_codes.insert(uuid, u"1000"_s);
        }
        return result(u"<msg>Zarf alındı.</msg><hash>"_s + call.computedHash + u"</hash>"_s);
    }
    // The digest is computed from the stored bytes on each request, so it matches whatever
    // setIncoming() last stored.
    if (op == u"getDocument"_s)
        return result(u"<fileName>"_s + esc(m_incomingName) + u"</fileName><binaryData xmlns:m=\""_s
            + kXmlMimeNs + u"\" m:contentType=\"application/x-zip-compressed\">"_s
            + QString::fromLatin1(m_incoming.toBase64()) + u"</binaryData><hash>"_s
            + QString::fromLatin1(
                QCryptographicHash::hash(m_incoming, QCryptographicHash::Md5).toHex())
            + u"</hash>"_s);
    if (op == u"setDocumentResponse"_s)
        return reply(m_connectorNs, op,
            u"<t:setDocumentResponseResult>"_s + esc(m_documentResponse)
                + u"</t:setDocumentResponseResult>"_s);
    const QString id = call.fields.value(u"instanceIdentifier"_s);
    if (op == u"getDocumentStatus"_s) {
        // An id that was neither given a code nor sent as a package gets a fault, not an empty
        // status.
        if (!m_codes.contains(id))
            return fault(u"Belge bulunamadı: "_s + id);
        return result(
            u"<applicationResponse>"_s + esc(m_codes.value(id)) + u"</applicationResponse>"_s);
    }
    if (op == u"getApplicationResponse"_s) {
        // The fault is checked first, so it wins over a stored text. An id with neither gets an
        // empty applicationResponse.
        if (m_appFaults.contains(id))
            return fault(u"Uygulama yanıtı alınamadı."_s, m_appFaults.value(id));
        return result(u"<applicationResponse>"_s + esc(m_appResponses.value(id))
            + u"</applicationResponse>"_s);
    }
    if (op == u"getUserList"_s) {
        QString users;
        for (const User &u : std::as_const(m_users))
            users += u"<t:User><t:Identifier>"_s + esc(u.identifier) + u"</t:Identifier><t:Alias>"_s
                + esc(u.alias) + u"</t:Alias><t:Title>"_s + esc(u.title) + u"</t:Title><t:Type>"_s
                + esc(u.type) + u"</t:Type><t:RegisterTime>"_s + esc(u.registerTime)
                + u"</t:RegisterTime></t:User>"_s;
        return result(u"<t:userList>"_s + users + u"</t:userList>"_s);
    }
    if (op == u"setAcceptanceStatusAndDescriptionByUUID"_s) {
        const QString status = call.fields.value(u"acceptanceStatus"_s);
        // The match is exact, including case.
        if (!QStringList { u"BEKLEMEDE"_s, u"KABUL"_s, u"RED"_s, u"IADE"_s }.contains(status))
            return fault(u"Geçersiz kabul durumu: "_s + status);
        // Success is an empty response element, without the Result element that the other
        // operations return.
        return reply(m_connectorNs, op, QString());
    }
    return fault(u"Bilinmeyen işlem: "_s + op);
}

// Takes no lock, since it reads only the namespaces given to the constructor and the call itself.
HttpReply KocSistemServer::process(Call &call, const QString &mode)
{
    const QString op = call.operation;
    const QString contract = m_dcBase + u"KS_eArchive.ProcessingServiceLibrary.Contract"_s;
    if (op == u"SendDocument_Ubl21Tr12"_s) {
        const QByteArray bytes
            = QByteArray::fromBase64(call.fields.value(u"FileBytes"_s).toLatin1());
        // Here the bytes are the invoice itself, with no zip or envelope around it, so
        // readPackage() is not used.
        call.invoice = bytes;
        call.computedHash
            = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
        // Unlike in sendDocument, the sums are checked only once the digest matches, so a document
        // with a wrong hash has no amounts recorded.
        if (call.fields.value(u"FileMd5HashCode"_s).compare(call.computedHash, Qt::CaseInsensitive)
            != 0)
            call.refusal = u"Dosyanın özeti uyuşmuyor."_s;
        else
            checkMoney(call);
    } else if (!QStringList { u"SendMailForInvoice"_s, u"GetDocumentHtml"_s, u"CancelDocument"_s }
                    .contains(op))
        return fault(u"Bilinmeyen işlem: "_s + op);
    // The refuse mode leaves call.refusal empty, so a test can tell a simulated refusal from a
    // broken contract; the answer then uses the stock texts below.
    const bool ok = mode != u"refuse"_s && call.refusal.isEmpty();
    QString inner = u"<a:Date>2026-12-27T10:00:00</a:Date>"_s;
    if (!ok)
        inner += u"<a:Description>"_s
            + esc(call.refusal.isEmpty() ? u"Belge bulunamadı."_s : call.refusal)
            + u"</a:Description><a:ExceptionDetailMessage>"_s
            + esc(call.refusal.isEmpty() ? u"Fatura reddedildi."_s : call.refusal)
            + u"</a:ExceptionDetailMessage>"_s;
    // Status comes last because the members stand in alphabetical order, the order in which WCF
    // data contracts are written by default. A failure is therefore a normal answer with Status
    // false, not a fault.
    inner += u"<a:Status>"_s + (ok ? u"true"_s : u"false"_s) + u"</a:Status>"_s;
    return reply(m_processNs, op,
        u"<t:"_s + op + u"Result xmlns:a=\""_s + esc(contract) + u"\">"_s + inner + u"</t:"_s + op
            + u"Result>"_s);
}

} // namespace vp::test
