/*
 * Plays a SOAP 1.1 web service with an invoice endpoint and an archive endpoint, recording what a
 * client sends and answering as the test has arranged. A GET on either path returns a small WSDL;
 * a POST becomes a Call that is checked, stored and then answered. The check goes from the
 * envelope to the field layouts, the session and finally the zipped documents, and its first
 * broken rule becomes a fault that overrides the arranged mode. A client has to log in first,
 * because other operations need a SESSION_ID issued by an earlier login answer. The setters, the
 * recorded calls, the sessions and the transaction counter share m_mutex, which is taken in short
 * separate scopes and must not be held when check or reply is called.
 */
#include "tests/support/izibizserver.h"

#include "tests/support/zipentries.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QSet>
#include <QUuid>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace vp::test {

namespace {
    const QString kSoapNs = u"http://schemas.xmlsoap.org/soap/envelope/"_s;
    const QString kXmlMimeNs = u"http://www.w3.org/2005/05/xmlmime"_s;
    const QString kInvoiceNs = u"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"_s;
    const QString kResponseNs
        = u"urn:oasis:names:specification:ubl:schema:xsd:ApplicationResponse-2"_s;
    const QString kCbcNs
        = u"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"_s;

    // A field of a message in schema order.
    struct Field
    {
        QString name;
        // At least one occurrence must be present; an empty element is enough, since the check
        // looks at presence and not at text.
        bool required = false;
        // More than one occurrence is allowed, provided they follow one another without another
        // field between them.
        bool repeated = false;
    };

    // Together these give the four cardinalities: req is exactly one, opt is none or one, rep is
    // any number, and rep with true is one or more.
    Field req(const QString &name) { return { name, true, false }; }
    Field opt(const QString &name) { return { name, false, false }; }
    Field rep(const QString &name, bool required = false) { return { name, required, true }; }

    QList<Field> header(bool archive)
    {
        // The order of this list is the order demanded of the client. SESSION_ID is required even
        // at login, where it has to be present but empty.
        QList<Field> f { req(u"SESSION_ID"_s), opt(u"CLIENT_TXN_ID"_s), opt(u"INTL_TXN_ID"_s),
            opt(u"INTL_PARENT_TXN_ID"_s), opt(u"ACTION_DATE"_s), opt(u"CHANGE_INFO"_s),
            opt(u"REASON"_s), opt(u"APPLICATION_NAME"_s), opt(u"HOSTNAME"_s),
            opt(u"CHANNEL_NAME"_s), opt(u"SIMULATION_FLAG"_s), opt(u"COMPRESSED"_s) };
        // SIGN_STATUS has to go in before ATTRIBUTES is appended, as a field's position here is
        // what checkRecord enforces.
        if (archive)
            f << opt(u"SIGN_STATUS"_s);
        f << rep(u"ATTRIBUTES"_s);
        return f;
    }

    // The fields of each record that the called operations send, by element name.
    QHash<QString, QList<Field>> layouts(bool archive)
    {
        // Layouts are looked up by local element name alone, without the parent. An element such
        // as INVOICE therefore has the same fields wherever it occurs within one service, and
        // changing them affects each request that uses it.
        const Field h = req(u"REQUEST_HEADER"_s);
        QHash<QString, QList<Field>> l;
        l.insert(u"REQUEST_HEADER"_s, header(archive));
        // The two services get separate tables, so an archive request sent to the invoice endpoint
        // is not found there and is refused as an unknown operation.
        if (!archive) {
            l.insert(u"LoginRequest"_s, { h, req(u"USER_NAME"_s), req(u"PASSWORD"_s) });
            l.insert(u"SendInvoiceRequest"_s,
                { h, opt(u"SENDER"_s), req(u"RECEIVER"_s), rep(u"INVOICE"_s, true) });
            l.insert(u"INVOICE"_s, { opt(u"HEADER"_s), opt(u"CONTENT"_s) });
            // An empty layout still permits attributes, which are recorded but not restricted,
            // while a child element is refused as unexpected.
            l.insert(u"SENDER"_s, {});
            l.insert(u"RECEIVER"_s, {});
            l.insert(
                u"GetInvoiceRequest"_s, { h, req(u"INVOICE_SEARCH_KEY"_s), opt(u"HEADER_ONLY"_s) });
            l.insert(u"INVOICE_SEARCH_KEY"_s,
                { opt(u"LIMIT"_s), opt(u"ID"_s), opt(u"UUID"_s), opt(u"FROM"_s), opt(u"TO"_s),
                    opt(u"START_DATE"_s), opt(u"END_DATE"_s), opt(u"READ_INCLUDED"_s),
                    opt(u"DIRECTION"_s), opt(u"SENDER"_s), opt(u"RECEIVER"_s) });
            l.insert(u"GetUserListRequest"_s, { h, opt(u"REGISTER_TIME_START"_s) });
            l.insert(u"CheckUserRequest"_s, { h, req(u"USER"_s) });
            l.insert(u"USER"_s,
                { opt(u"IDENTIFIER"_s), opt(u"ALIAS"_s), opt(u"TITLE"_s), opt(u"TYPE"_s),
                    opt(u"REGISTER_TIME"_s), opt(u"UNIT"_s), opt(u"ALIAS_CREATION_TIME"_s) });
            l.insert(u"GetInvoiceStatusRequest"_s, { h, req(u"INVOICE"_s) });
            l.insert(u"SendInvoiceResponseRequest"_s, { h, rep(u"APPRESPONSE"_s) });
        } else {
            l.insert(
                u"ArchiveInvoiceExtendedRequest"_s, { h, req(u"ArchiveInvoiceExtendedContent"_s) });
            l.insert(u"ArchiveInvoiceExtendedContent"_s, { rep(u"INVOICE_PROPERTIES"_s) });
            l.insert(u"INVOICE_PROPERTIES"_s,
                { req(u"EARSIV_FLAG"_s), req(u"EARSIV_PROPERTIES"_s), opt(u"PDF_PROPERTIES"_s),
                    opt(u"ARCHIVE_NOTE"_s), req(u"INVOICE_CONTENT"_s) });
            l.insert(u"EARSIV_PROPERTIES"_s,
                { req(u"EARSIV_TYPE"_s), opt(u"EARSIV_EMAIL_FLAG"_s), rep(u"EARSIV_EMAIL"_s),
                    opt(u"SUB_STATUS"_s), opt(u"ARCH_INVOICE_ID"_s), opt(u"SERI"_s),
                    opt(u"EARCHIVE_TEST_FLAG"_s) });
            l.insert(u"GetEmailEarchiveInvoiceRequest"_s,
                { h, req(u"FATURA_UUID"_s), opt(u"FATURA_ID"_s), opt(u"EMAIL"_s) });
            l.insert(
                u"CancelEArchiveInvoiceRequest"_s, { h, rep(u"CancelEArsivInvoiceContent"_s) });
            l.insert(u"CancelEArsivInvoiceContent"_s,
                { opt(u"UPLOAD_FLAG"_s), req(u"FATURA_UUID"_s), opt(u"FATURA_ID"_s),
                    opt(u"EARSIV_CANCEL_EMAIL"_s), opt(u"IPTAL_TARIHI"_s), opt(u"TOPLAM_TUTAR"_s),
                    opt(u"INVOICE_CONTENT"_s) });
            l.insert(u"GetEArchiveInvoiceStatusRequest"_s, { h, rep(u"UUID"_s) });
        }
        return l;
    }

    // Enumerations travel as their members' names.
    const QHash<QString, QStringList> &enumerations()
    {
        // Built once and returned by reference. checkRecord calls this function twice and compares
        // an iterator from one call with the end from the other, which is valid only because both
        // refer to the same table.
        static const QHash<QString, QStringList> e {
            { u"EARSIV_FLAG"_s, { u"Y"_s, u"N"_s } },
            { u"EARSIV_EMAIL_FLAG"_s, { u"Y"_s, u"N"_s } },
            { u"EARCHIVE_TEST_FLAG"_s, { u"Y"_s, u"N"_s } },
            { u"UPLOAD_FLAG"_s, { u"Y"_s, u"N"_s } },
            { u"EARSIV_TYPE"_s, { u"INTERNET"_s, u"NORMAL"_s } },
            { u"SUB_STATUS"_s, { u"NEW"_s, u"DRAFT"_s } },
        };
        return e;
    }

    QList<QDomElement> childElements(const QDomElement &parent)
    {
        QList<QDomElement> list;
        // Steps over text, comments and whitespace between elements, so indentation in a request
        // does not count as content. A null parent gives an empty list.
        for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            list.append(e);
        return list;
    }

    QString unquoted(const QByteArray &header)
    {
        QString text = QString::fromUtf8(header).trimmed();
        // The size test keeps a lone quote from being taken as both the opening and the closing
        // one. A header of two quotes has size 2 and becomes the empty string, which is the action
        // the server expects.
        if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
            text = text.sliced(1, text.size() - 2);
        return text;
    }

    // Checks the children of a record against its fields and keeps their values; the reason when
    // they break them.
    QString checkRecord(const QDomElement &e, const QHash<QString, QList<Field>> &layouts,
        const QString &path, IziBizServer::Call &call)
    {
        const QList<QDomElement> children = childElements(e);
        const QDomNamedNodeMap attributes = e.attributes();
        // Attributes are stored under the element's path with "/@" and the local name, so UUID on
        // an INVOICE directly under the request is kept as "/INVOICE/@UUID". Namespace
        // declarations are skipped because they are not data.
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr a = attributes.item(i).toAttr();
            if (a.name().startsWith(u"xmlns"_s))
                continue;
            call.values[path + u"/@"_s + a.localName()] << a.value();
        }
        // Text is kept only for elements without children. Repeated elements append to the list of
        // the same path, so their values stay in document order. An enumerated element that is
        // empty is refused too, as the empty text is not among its allowed names.
        if (children.isEmpty()) {
            const QString text = e.text();
            call.values[path] << text;
            const auto allowed = enumerations().find(e.localName());
            if (allowed != enumerations().end() && !allowed->contains(text))
                return path + u" değeri geçersiz: "_s + text;
        }
        const auto layout = layouts.find(e.localName());
        // An element without a layout is a plain value and may not have children. CHANGE_INFO is
        // the exception: its children are accepted without being checked or recorded.
        if (layout == layouts.end()) {
            if (!children.isEmpty() && e.localName() != u"CHANGE_INFO"_s)
                return path + u" alt öğe almaz"_s;
            return {};
        }
        // Position in the layout of the last accepted child. It never moves back, and that is how
        // the order is enforced.
        int at = 0;
        QSet<QString> seen;
        for (const QDomElement &c : children) {
            // Children must be in no namespace at all; only the request element itself is
            // qualified. A default xmlns on the request would be inherited by its children and
            // lead to a refusal here.
            if (!c.namespaceURI().isEmpty())
                return path + u'/' + c.localName() + u" nitelikli (namespace) olmamalı"_s;
            int index = at;
            // Searching starts at the current field, so a repeat finds itself again and skipped
            // optional fields are passed over. If CLIENT_TXN_ID (index 1) comes before SESSION_ID
            // (index 0), the search for SESSION_ID starts at 1, runs to the end and is refused.
            while (index < layout->size() && layout->at(index).name != c.localName())
                ++index;
            if (index == layout->size())
                return path + u'/' + c.localName() + u" beklenmeyen yerde ya da tanımsız"_s;
            if (seen.contains(c.localName()) && !layout->at(index).repeated)
                return path + u'/' + c.localName() + u" tekrarlanamaz"_s;
            seen.insert(c.localName());
            at = index;
            // Goes depth first and stops at the first broken rule. Values recorded up to that
            // point stay in the call, so a refused call can be partly filled.
            const QString reason = checkRecord(c, layouts, path + u'/' + c.localName(), call);
            if (!reason.isEmpty())
                return reason;
        }
        // Missing fields can be told only after all children are seen. This also covers a record
        // sent empty: it comes here with nothing seen and fails on its first required field.
        for (const Field &f : *layout) {
            if (f.required && !seen.contains(f.name))
                return path + u'/' + f.name + u" eksik"_s;
        }
        return {};
    }

    // The UUID of a UBL document; empty when it is none.
    QString documentUuid(const QByteArray &xml, QString *root)
    {
        QDomDocument doc;
        // The true turns on namespace processing, without which namespaceURI() and localName()
        // would be empty and the comparisons below would fail.
        if (!doc.setContent(xml, true))
            return {};
        const QDomElement r = doc.documentElement();
        *root = r.localName();
        if (!(r.namespaceURI() == kInvoiceNs || r.namespaceURI() == kResponseNs))
            return {};
        // Only direct children of the root are considered, so a UUID inside a nested reference is
        // not mistaken for the document's own.
        for (const QDomElement &c : childElements(r)) {
            if (c.namespaceURI() == kCbcNs && c.localName() == u"UUID"_s)
                return c.text();
        }
        return {};
    }

    void writeUnqualified(QXmlStreamWriter &w, const QString &name, const QString &text)
    {
        // Written without a namespace, and it stays so because the writers here declare only
        // prefixed namespaces. A default namespace on an enclosing element would silently make
        // these elements qualified.
        w.writeTextElement(name, text);
    }

} // namespace

IziBizServer::IziBizServer(QString namespaceBase, QString userName, QString password)
    : m_base(std::move(namespaceBase))
    , m_user(std::move(userName))
    , m_password(std::move(password))
{
    // Gives the status and return code members their starting values, so a new server answers
    // successfully before any setter is called.
    resetModes();
}

bool IziBizServer::start()
{
    // The handler keeps a pointer to this object, so the server must stay at the same address for
    // as long as it is serving.
    return m_http.start([this](const HttpRequest &r) { return answer(r); });
}

QString IziBizServer::invoiceWsdlUrl() const
{
    return m_http.url(QString::fromLatin1(InvoicePath)) + u"?wsdl"_s;
}

QString IziBizServer::archiveWsdlUrl() const
{
    return m_http.url(QString::fromLatin1(ArchivePath)) + u"?wsdl"_s;
}

// The key is the request element without "Request", for example "SendInvoice" for
// SendInvoiceRequest; the extended archive upload is listed under "WriteToArchiveExtended"
// instead. The mode stays until it is replaced or resetModes is called. The text appears in the
// Fault and ErrorType answers and is ignored by the others.
void IziBizServer::setMode(const QString &operation, Mode mode, const QString &text)
{
    QMutexLocker lock(&m_mutex);
    m_modes.insert(operation, { mode, text });
}

// Restores the arranged answers and empties the incoming invoices and users. Recorded calls, open
// sessions and the transaction counter are left alone, so a client that is logged in stays so
// across a reset.
void IziBizServer::resetModes()
{
    QMutexLocker lock(&m_mutex);
    m_modes.clear();
    m_status = u"SEND - SUCCEED"_s;
    m_statusDescription = u"Fatura alıcıya ulaştı"_s;
    m_gibDescription.clear();
    m_statusPresent = true;
    m_archiveStatus = u"150"_s;
    m_archiveDescription = u"Raporlanacak"_s;
    m_archiveReturnCode = 0;
    m_archiveInvoice = m_archiveReturn = true;
    m_cancelReturnCode = 0;
    m_cancelReturn = true;
    m_incoming.clear();
    m_users.clear();
}

// With present false the answer has no INVOICE_STATUS element at all, and an empty gibDescription
// leaves out just GIB_STATUS_DESCRIPTION.
void IziBizServer::setInvoiceStatus(
    const QString &status, const QString &description, const QString &gibDescription, bool present)
{
    QMutexLocker lock(&m_mutex);
    m_status = status;
    m_statusDescription = description;
    m_gibDescription = gibDescription;
    m_statusPresent = present;
}

// The two flags drop the INVOICE and REQUEST_RETURN parts independently of each other; with both
// false the response element is empty.
void IziBizServer::setArchiveStatus(const QString &status, const QString &description,
    int returnCode, bool withInvoice, bool withReturn)
{
    QMutexLocker lock(&m_mutex);
    m_archiveStatus = status;
    m_archiveDescription = description;
    m_archiveReturnCode = returnCode;
    m_archiveInvoice = withInvoice;
    m_archiveReturn = withReturn;
}

// With withReturn false the cancel answer has no REQUEST_RETURN, and the code is then not sent.
void IziBizServer::setCancelReturnCode(int returnCode, bool withReturn)
{
    QMutexLocker lock(&m_mutex);
    m_cancelReturnCode = returnCode;
    m_cancelReturn = withReturn;
}

void IziBizServer::setIncoming(const QList<Incoming> &invoices)
{
    QMutexLocker lock(&m_mutex);
    m_incoming = invoices;
}

void IziBizServer::setUsers(const QList<User> &users)
{
    QMutexLocker lock(&m_mutex);
    m_users = users;
}

// Returns a copy made under the lock, so the caller can go through it while further requests are
// being recorded.
QList<IziBizServer::Call> IziBizServer::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

// Writes no types, messages or bindings, just a service with one port. The address in it is built
// from the running server's own URL, so a client that reads it is sent back to this server on its
// current port.
HttpReply IziBizServer::description(bool archive) const
{
    const QString service = archive ? u"EFaturaArchive"_s : u"EFaturaOIB"_s;
    const QString ns = m_base + (archive ? u"/ei/wsdl/archive"_s : u"/ei/wsdl"_s);
    const QString location = m_http.url(QString::fromLatin1(archive ? ArchivePath : InvoicePath));
    HttpReply reply;
    QXmlStreamWriter w(&reply.body);
    const QString wsdl = u"http://schemas.xmlsoap.org/wsdl/"_s;
    const QString soap = u"http://schemas.xmlsoap.org/wsdl/soap/"_s;
    w.writeStartDocument();
    w.writeNamespace(wsdl, u"wsdl"_s);
    w.writeNamespace(soap, u"soap"_s);
    w.writeNamespace(ns, u"tns"_s);
    w.writeStartElement(wsdl, u"definitions"_s);
    w.writeAttribute(u"targetNamespace"_s, ns);
    w.writeStartElement(wsdl, u"service"_s);
    w.writeAttribute(u"name"_s, service);
    w.writeStartElement(wsdl, u"port"_s);
    w.writeAttribute(u"name"_s, service + u"Port"_s);
    w.writeAttribute(u"binding"_s, u"tns:"_s + service + u"PortBinding"_s);
    w.writeEmptyElement(soap, u"address"_s);
    w.writeAttribute(u"location"_s, location);
    // Closes all elements still open, so the nesting above needs no matching end calls.
    w.writeEndDocument();
    return reply;
}

QString IziBizServer::check(const QByteArray &body, bool archive, Call &call)
{
    QDomDocument doc;
    if (!doc.setContent(body, true))
        return u"İstek bir XML belgesi değil"_s;
    const QDomElement envelope = doc.documentElement();
    if (envelope.namespaceURI() != kSoapNs || envelope.localName() != u"Envelope"_s)
        return u"İstek bir SOAP 1.1 zarfı değil"_s;
    const QDomElement bodyElement = envelope.firstChildElement(u"Body"_s);
    const QList<QDomElement> parts = childElements(bodyElement);
    // A missing Body gives a null element, whose namespace is empty, so it is refused here
    // together with a Body holding no element or several.
    if (bodyElement.namespaceURI() != kSoapNs || parts.size() != 1)
        return u"SOAP gövdesinde tam bir öğe olmalı"_s;
    const QDomElement request = parts.first();
    call.element = request.localName();
    const QString ns = m_base + (archive ? u"/ei/wsdl/archive"_s : u"/ei/wsdl"_s);
    if (request.namespaceURI() != ns)
        return call.element + u" öğesinin namespace'i yanlış: "_s + request.namespaceURI();
    const QHash<QString, QList<Field>> l = layouts(archive);
    // REQUEST_HEADER has a layout but is not an operation, so it is excluded by name. Other inner
    // records, such as INVOICE, pass this test but cannot carry a REQUEST_HEADER and are refused
    // further down for having no session.
    if (!l.contains(call.element) || call.element == u"REQUEST_HEADER"_s)
        return u"Bu serviste böyle bir işlem yok: "_s + call.element;
    // The path starts empty, so the request's own name is not part of the recorded paths.
    const QString reason = checkRecord(request, l, QString(), call);
    if (!reason.isEmpty())
        return reason;
    // The paths recorded begin with "/"; the tests read them without it.
    QHash<QString, QStringList> values;
    // "/USER/IDENTIFIER" becomes "USER/IDENTIFIER". This runs only once the fields are accepted; a
    // call refused by checkRecord keeps its paths with the leading slash.
    for (auto it = call.values.cbegin(); it != call.values.cend(); ++it)
        values.insert(it.key().startsWith(u'/') ? it.key().mid(1) : it.key(), it.value());
    call.values = values;
    const QDomElement header = request.firstChildElement(u"REQUEST_HEADER"_s);
    const QDomElement session = header.firstChildElement(u"SESSION_ID"_s);
    call.sessionIdPresent = !session.isNull();
    call.sessionId = session.text();
    if (call.element == u"LoginRequest"_s) {
        if (!call.sessionId.isEmpty())
            return u"Oturum açma isteğinde SESSION_ID boş olmalı"_s;
        if (call.value(u"USER_NAME"_s) != m_user || call.value(u"PASSWORD"_s) != m_password)
            return u"Kullanıcı adı veya şifre hatalı"_s;
    } else {
        // The lock covers just the session lookup and ends with this block. QMutex is not
        // recursive by default, so a caller that already held m_mutex would deadlock here.
        QMutexLocker lock(&m_mutex);
        if (call.sessionId.isEmpty() || !m_sessions.contains(call.sessionId))
            return u"Geçersiz oturum: "_s + call.sessionId;
    }
    // The zipped documents: one entry each, named by the document's UUID (no extension).
    const QStringList archives { u"INVOICE/CONTENT"_s,
        u"ArchiveInvoiceExtendedContent/INVOICE_PROPERTIES/INVOICE_CONTENT"_s, u"APPRESPONSE"_s };
    for (const QString &path : archives) {
        const QStringList texts = call.values.value(path);
        for (int i = 0; i < texts.size(); ++i) {
            const QByteArray zip = QByteArray::fromBase64(texts[i].toLatin1());
            // The digest, and below it the entry names, are stored before they are judged, so a
            // test can still look at them in a call that was refused.
            call.zipMd5 << QString::fromLatin1(
                QCryptographicHash::hash(zip, QCryptographicHash::Md5).toHex());
            const auto entries = unzipEntries(zip);
            if (!entries)
                return path + u" bir zip arşivi değil"_s;
            QStringList names;
            for (const ZipEntry &e : *entries)
                names << e.name;
            call.zipEntries << names;
            if (entries->size() != 1)
                return path + u" tek bir belge içermeli"_s;
            call.zipContents << entries->first().data;
            QString root;
            const QString uuid = documentUuid(entries->first().data, &root);
            if (uuid.isEmpty())
                return path + u" içindeki belge bir UBL belgesi değil"_s;
            // For a response document it is enough that a UUID was found; its entry name and root
            // element are not compared.
            if (path == u"APPRESPONSE"_s)
                continue;
            if (root != u"Invoice"_s || names.first() != uuid)
                return path + u" girdisinin adı belgenin UUID'si değil: "_s + names.first();
            // Contents and UUID attributes are separate lists paired by position, so each INVOICE
            // needs both. If the first of two lacks the attribute, the list holds only the second
            // UUID, which is compared with the first document and refused. An index past the end
            // gives an empty string and is refused as well.
            if (path == u"INVOICE/CONTENT"_s
                && call.values.value(u"INVOICE/@UUID"_s).value(i) != uuid)
                return u"INVOICE UUID niteliği belgeninkiyle aynı değil"_s;
        }
    }
    return {};
}

HttpReply IziBizServer::answer(const HttpRequest &request)
{
    const QByteArray path = request.path;
    // Compared by prefix so that a query such as "?wsdl" after the path still matches.
    const bool archive = path.startsWith(ArchivePath);
    if (!archive && !path.startsWith(InvoicePath)) {
        HttpReply reply;
        reply.status = 404;
        return reply;
    }
    if (request.method == "GET")
        return description(archive);
    Call call;
    call.archive = archive;
    call.envelope = request.body;
    const QByteArray action = request.header("soapaction");
    // Presence is found separately because an absent header and an empty one both give an empty
    // action, and only the empty one is accepted.
    call.soapActionPresent = std::any_of(request.headers.cbegin(), request.headers.cend(),
        [](const auto &h) { return h.first == "soapaction"; });
    call.soapAction = unquoted(action);
    if (request.method != "POST" || !request.header("content-type").contains("text/xml"))
        call.refusal = u"SOAP 1.1 isteği değil"_s;
    else if (!call.soapActionPresent || !call.soapAction.isEmpty())
        call.refusal = u"SOAPAction boş olmalı: "_s + call.soapAction;
    else
        call.refusal = check(request.body, archive, call);
    Mode mode = Mode::Answer;
    QString text;
    {
        QMutexLocker lock(&m_mutex);
        // Stored before the answer is chosen, refused requests included, so calls() also shows the
        // refusals with their reasons. WSDL fetches and unknown paths have returned earlier and
        // are not recorded.
        m_calls << call;
        // Takes off the 7 letters of "Request", so "LoginRequest" gives "Login". The minimum is
        // needed because a request that could not be read has an empty element name, and chopped()
        // must not be given more than the length.
        const QString operation = call.element.chopped(qMin(call.element.size(), 7));
        const auto it = m_modes.find(archive && operation == u"ArchiveInvoiceExtended"_s
                ? u"WriteToArchiveExtended"_s
                : operation);
        if (it != m_modes.end()) {
            mode = it->first;
            text = it->second;
        }
    }
    // A refusal wins over the mode set for the operation, and its reason becomes the fault text.
    if (!call.refusal.isEmpty())
        return reply(call, Mode::Fault, call.refusal);
    return reply(call, mode, text);
}

HttpReply IziBizServer::reply(const Call &call, Mode mode, const QString &text)
{
    HttpReply r;
    // The next three modes return before the lock and the counter, so they use up no transaction
    // number.
    if (mode == Mode::Http500) {
        r.status = 500;
        r.contentType = "text/html";
        r.body = "<html><body>Internal Server Error</body></html>";
        return r;
    }
    if (mode == Mode::Empty)
        return r;
    if (mode == Mode::Silence) {
        r.never = true;
        return r;
    }
    const QString ns = m_base + (call.archive ? u"/ei/wsdl/archive"_s : u"/ei/wsdl"_s);
    // Held until the answer is complete, since the session list, the counter and the arranged data
    // are used below. Helpers called from here must not lock m_mutex again.
    QMutexLocker lock(&m_mutex);
    const qint64 txn = ++m_txn;
    QXmlStreamWriter w(&r.body);
    w.writeStartDocument();
    w.writeNamespace(kSoapNs, u"S"_s);
    w.writeNamespace(ns, u"tns"_s);
    w.writeStartElement(kSoapNs, u"Envelope"_s);
    w.writeStartElement(kSoapNs, u"Body"_s);
    // The services differ in the second field's name: TXN_ID for the archive, CLIENT_TXN_ID for
    // invoices. For transaction 3 the ids are "3" and "c-3", and the long description is the short
    // one with a suffix.
    const auto errorFields = [&w, txn, &text](bool archive) {
        writeUnqualified(w, u"INTL_TXN_ID"_s, QString::number(txn));
        writeUnqualified(w, archive ? u"TXN_ID"_s : u"CLIENT_TXN_ID"_s, u"c-%1"_s.arg(txn));
        writeUnqualified(w, u"ERROR_CODE"_s, u"10001"_s);
        writeUnqualified(w, u"ERROR_SHORT_DES"_s, text);
        writeUnqualified(w, u"ERROR_LONG_DES"_s, text + u" (ayrıntılı)"_s);
    };
    if (mode == Mode::Fault) {
        r.status = 500;
        w.writeStartElement(kSoapNs, u"Fault"_s);
        writeUnqualified(w, u"faultcode"_s, u"S:Server"_s);
        writeUnqualified(w, u"faultstring"_s, text);
        w.writeStartElement(u"detail"_s);
        w.writeStartElement(ns, u"RequestFault"_s);
        // The archive service has one more level, RequestFaultResponse, around the same fields,
        // while the invoice service puts them directly in RequestFault.
        if (call.archive) {
            w.writeStartElement(u"RequestFaultResponse"_s);
            errorFields(true);
            w.writeEndElement();
        } else {
            errorFields(false);
        }
        w.writeEndDocument();
        return r;
    }
    // "GetInvoiceRequest" becomes "GetInvoiceResponse". No length guard is needed: refused calls
    // have already left as faults, and the names that pass check end in "Request".
    const QString responseElement = call.element.chopped(7) + u"Response"_s;
    w.writeStartElement(ns, responseElement);
    const auto requestReturn = [&w, txn](int code) {
        w.writeStartElement(u"REQUEST_RETURN"_s);
        writeUnqualified(w, u"INTL_TXN_ID"_s, QString::number(txn));
        writeUnqualified(w, u"RETURN_CODE"_s, QString::number(code));
        w.writeEndElement();
    };
    // The error is reported inside an ordinary response element and the HTTP status is left as it
    // was, unlike Fault. Returning here also means that a login answered this way opens no
    // session.
    if (mode == Mode::ErrorType) {
        w.writeStartElement(u"ERROR_TYPE"_s);
        errorFields(call.archive);
        w.writeEndDocument();
        return r;
    }
    const auto user = [&w](const User &u) {
        w.writeStartElement(u"USER"_s);
        writeUnqualified(w, u"IDENTIFIER"_s, u.identifier);
        writeUnqualified(w, u"ALIAS"_s, u.alias);
        writeUnqualified(w, u"TITLE"_s, u.title);
        writeUnqualified(w, u"TYPE"_s, u.type);
        writeUnqualified(w, u"REGISTER_TIME"_s, u.registerTime);
        writeUnqualified(w, u"UNIT"_s, u.unit);
        w.writeEndElement();
    };
    const QString &e = call.element;
    if (e == u"LoginRequest"_s) {
        const QString session = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // From now on check accepts this id. Sessions are added and not removed here, so several
        // logins stay valid side by side.
        m_sessions << session;
        requestReturn(0);
        writeUnqualified(w, u"SESSION_ID"_s, session);
    } else if (e == u"SendInvoiceRequest"_s || e == u"SendInvoiceResponseRequest"_s
        || e == u"ArchiveInvoiceExtendedRequest"_s) {
        requestReturn(0);
    } else if (e == u"GetInvoiceRequest"_s) {
        // The search key has been checked for form but does not filter: all arranged invoices are
        // returned whatever was asked. An invoice without XML is sent with its ID and UUID but no
        // CONTENT.
        for (const Incoming &in : std::as_const(m_incoming)) {
            w.writeStartElement(u"INVOICE"_s);
            w.writeAttribute(u"ID"_s, in.id);
            w.writeAttribute(u"UUID"_s, in.uuid);
            if (!in.xml.isEmpty())
                writeUnqualified(
                    w, u"CONTENT"_s, QString::fromLatin1(zipOneEntry(in.uuid, in.xml).toBase64()));
            w.writeEndElement();
        }
    } else if (e == u"GetUserListRequest"_s) {
        for (const User &u : std::as_const(m_users))
            user(u);
    } else if (e == u"CheckUserRequest"_s) {
        // Writes one USER for each entry with the identifier, so a taxpayer listed under two
        // aliases gives two elements, and an unknown identifier gives an empty response.
        for (const User &u : std::as_const(m_users)) {
            if (u.identifier == call.value(u"USER/IDENTIFIER"_s))
                user(u);
        }
    } else if (e == u"GetInvoiceStatusRequest"_s) {
        if (m_statusPresent) {
            w.writeStartElement(u"INVOICE_STATUS"_s);
            // The ID and UUID are taken from the request, so the one arranged status serves
            // whichever invoice is asked about.
            w.writeAttribute(u"ID"_s, call.value(u"INVOICE/@ID"_s));
            w.writeAttribute(u"UUID"_s, call.value(u"INVOICE/@UUID"_s));
            writeUnqualified(w, u"STATUS"_s, m_status);
            writeUnqualified(w, u"STATUS_DESCRIPTION"_s, m_statusDescription);
            if (!m_gibDescription.isEmpty())
                writeUnqualified(w, u"GIB_STATUS_DESCRIPTION"_s, m_gibDescription);
            w.writeEndElement();
        }
    } else if (e == u"GetEmailEarchiveInvoiceRequest"_s) {
        writeUnqualified(w, u"GEN_ARCHIVE_DOC"_s, QString());
        requestReturn(0);
    } else if (e == u"CancelEArchiveInvoiceRequest"_s) {
        if (m_cancelReturn)
            requestReturn(m_cancelReturnCode);
    } else if (e == u"GetEArchiveInvoiceStatusRequest"_s) {
        // The UUID again comes from the request, and the return code is written after the invoice
        // and apart from it, so a test can combine a status with a failing code.
        if (m_archiveInvoice) {
            w.writeStartElement(u"INVOICE"_s);
            w.writeStartElement(u"HEADER"_s);
            writeUnqualified(w, u"UUID"_s, call.value(u"UUID"_s));
            writeUnqualified(w, u"STATUS"_s, m_archiveStatus);
            writeUnqualified(w, u"STATUS_DESC"_s, m_archiveDescription);
            w.writeEndElement();
            w.writeEndElement();
        }
        if (m_archiveReturn)
            requestReturn(m_archiveReturnCode);
    }
    w.writeEndDocument();
    return r;
}

} // namespace vp::test
