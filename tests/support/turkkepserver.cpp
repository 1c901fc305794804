/*
 * Parses SOAP 1.1 requests from a local HTTP server and answers them from lists kept in memory,
 * while the setters let a test steer the answers and the getters show what arrived. A request
 * passes answer() from the outside in: path and content type, envelope, operation, SOAPAction,
 * parameters, then token, answer mode and the operation itself. The login gives out the tokens the
 * other operations need, so it has to come first. The lists, modes and counters are shared between
 * the public methods and answer() and are touched under m_mutex.
 */
#include "tests/support/turkkepserver.h"

#include <QDomDocument>
#include <QHash>
#include <QUuid>
#include <QXmlStreamWriter>

#include <cmath>
#include <tuple>

using namespace Qt::StringLiterals;

namespace vp::test {

namespace {
    const QString kSoapNs = u"http://schemas.xmlsoap.org/soap/envelope/"_s;
    const QString kCacNs
        = u"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"_s;
    const QString kCbcNs
        = u"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"_s;

    // Skips text and comment nodes, so whitespace between elements does not count. A null parent
    // gives an empty list, which lets callers chain lookups without testing each step.
    QList<QDomElement> childElements(const QDomElement &parent)
    {
        QList<QDomElement> list;
        for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            list.append(e);
        return list;
    }

    // Takes the first direct child that matches both namespace and local name, whatever prefix it
    // was written with. No match gives a null element, whose text is empty.
    QDomElement child(const QDomElement &parent, const QString &ns, const QString &name)
    {
        for (const QDomElement &e : childElements(parent))
            if (e.namespaceURI() == ns && e.localName() == name)
                return e;
        return {};
    }

    // A missing element, an empty one and text that is no number all read as 0, so an optional
    // amount such as the rounding can be left out of an invoice.
    double number(const QDomElement &e) { return e.text().trimmed().toDouble(); }

    // Half a hundredth of tolerance absorbs binary rounding but not a wrong cent: 18.00 and 18.004
    // are equal, 18.00 and 18.01 are not.
    bool same(double a, double b) { return std::abs(a - b) < 0.005; }

    // Why the invoice's money does not add up; empty when it does.
    QString moneyFault(const QDomElement &invoice)
    {
        // Without the totals element each amount below would read as 0, and an invoice with no
        // lines would then pass, so its absence is a fault of its own.
        const QDomElement total = child(invoice, kCacNs, u"LegalMonetaryTotal"_s);
        if (total.isNull())
            return u"no LegalMonetaryTotal"_s;
        const auto amount
            = [&total](const QString &name) { return number(child(total, kCbcNs, name)); };
        double lines = 0;
        // Lines are summed from the direct children of the invoice: two lines of 60 and 40 need a
        // LineExtensionAmount of 100 in the totals.
        for (const QDomElement &line : childElements(invoice)) {
            if (line.namespaceURI() == kCacNs && line.localName() == u"InvoiceLine"_s)
                lines += number(child(line, kCbcNs, u"LineExtensionAmount"_s));
        }
        if (!same(lines, amount(u"LineExtensionAmount"_s)))
            return u"the lines add up to %1, not %2"_s.arg(lines).arg(
                amount(u"LineExtensionAmount"_s));
        // Sums the TaxAmount over all TaxTotal elements, and on the way checks each subtotal
        // against its own base and rate.
        double tax = 0;
        for (const QDomElement &t : childElements(invoice)) {
            if (t.namespaceURI() != kCacNs || t.localName() != u"TaxTotal"_s)
                continue;
            tax += number(child(t, kCbcNs, u"TaxAmount"_s));
            for (const QDomElement &sub : childElements(t)) {
                if (sub.localName() != u"TaxSubtotal"_s)
                    continue;
                // Percent is a whole-number style rate, hence the division: a base of 100 at 18
                // gives 100 * 18 / 100 = 18, which the subtotal's TaxAmount has to match.
                const double expected = number(child(sub, kCbcNs, u"TaxableAmount"_s))
                    * number(child(sub, kCbcNs, u"Percent"_s)) / 100;
                if (!same(expected, number(child(sub, kCbcNs, u"TaxAmount"_s))))
                    return u"a tax subtotal of %1 is not %2"_s
                        .arg(child(sub, kCbcNs, u"TaxAmount"_s).text())
                        .arg(expected);
            }
        }
        if (!same(amount(u"TaxExclusiveAmount"_s) + tax, amount(u"TaxInclusiveAmount"_s)))
            return u"tax exclusive amount and tax are not the tax inclusive amount"_s;
        // The rounding is signed and is added to the inclusive amount: 118.02 with a rounding of
        // -0.02 makes 118.00 payable. When it is absent it counts as 0.
        const double rounding = amount(u"PayableRoundingAmount"_s);
        if (!same(amount(u"TaxInclusiveAmount"_s) + rounding, amount(u"PayableAmount"_s)))
            return u"the payable amount is not the tax inclusive amount and the rounding"_s;
        return {};
    }

    // Why the money of an invoice object does not add up; empty when it does.
    QString objectMoneyFault(const QMap<QString, QString> &m)
    {
        // Keys are the paths that readMembers() builds. A path that was not sent reads as 0, as
        // number() does for the UBL form.
        const auto v = [&m](const QString &k) { return m.value(k).toDouble(); };
        double tax = 0;
        // Subtotals are numbered from 1 as readMembers() numbers them, and the walk ends at the
        // first number that has no TaxAmount. With no subtotals the sum stays 0, so the total tax
        // has to be 0 or absent too.
        for (int i = 1; m.contains(u"TaxSubtotals/TaxSubtotal[%1]/TaxAmount"_s.arg(i)); ++i) {
            const QString at = u"TaxSubtotals/TaxSubtotal[%1]/"_s.arg(i);
            tax += v(at + u"TaxAmount"_s);
            if (!same(v(at + u"TaxableAmount"_s) * v(at + u"TaxPercent"_s) / 100,
                    v(at + u"TaxAmount"_s)))
                return u"tax subtotal %1 does not add up"_s.arg(i);
        }
        if (!same(tax, v(u"TotalTaxAmount"_s)))
            return u"the tax subtotals are not the total tax"_s;
        if (!same(v(u"TotalTaxExlusiveAmount"_s) + v(u"TotalTaxAmount"_s),
                v(u"TotalTaxInclusiveAmount"_s)))
            return u"tax exclusive amount and tax are not the tax inclusive amount"_s;
        if (!same(v(u"TotalTaxInclusiveAmount"_s) + v(u"TotalPayableRoundingAmount"_s),
                v(u"TotalPayableAmount"_s)))
            return u"the payable amount is not the tax inclusive amount and the rounding"_s;
        return {};
    }

    // Flattens an element tree into paths by recursion: an element without child elements is
    // stored with its text, any other adds its name and a slash to the prefix. The second
    // TaxSubtotal in TaxSubtotals ends up as "TaxSubtotals/TaxSubtotal[2]/TaxAmount". An empty
    // element is stored with empty text, so it can be told from one that was not sent.
    void readMembers(const QDomElement &e, const QString &prefix, QMap<QString, QString> &out)
    {
        // Counts are kept per parent, so the numbering starts again at 1 in each list.
        QHash<QString, int> seen;
        for (const QDomElement &c : childElements(e)) {
            const int n = ++seen[c.localName()];
            // These names get a number even when they occur once, which keeps paths stable
            // whatever the length of the list. Another name that repeats under one parent shares
            // one path, and the last text wins.
            const bool item = c.localName() == u"InvoiceLine"_s || c.localName() == u"TaxSubtotal"_s
                || c.localName() == u"string"_s || c.localName() == u"DespatchNote"_s
                || c.localName() == u"Document"_s;
            const QString path = prefix + c.localName() + (item ? u"[%1]"_s.arg(n) : QString());
            if (c.firstChildElement().isNull())
                out.insert(path, c.text());
            else
                readMembers(c, path + u'/', out);
        }
    }

    // The caller chooses the element name because the same record is the result itself in a single
    // lookup and an "Invoice" item in a search.
    void writeInvoice(
        QXmlStreamWriter &w, const QString &ns, const QString &name, const TurkKepServer::Stored &s)
    {
        w.writeStartElement(ns, name);
        w.writeTextElement(ns, u"InvoiceId"_s, QString::number(s.id));
        w.writeTextElement(ns, u"InvoiceReference"_s, s.reference);
        w.writeTextElement(ns, u"CopyIndicator"_s, u"false"_s);
        // An invoice stored by FaturaGonder has no issue date set, and an invalid date is written
        // as an empty element.
        w.writeTextElement(ns, u"IssueDate"_s, s.issueDate.toString(Qt::ISODate));
        w.writeTextElement(ns, u"UUID"_s, s.uuid);
        w.writeTextElement(ns, u"InvoiceType"_s, u"SATIS"_s);
        w.writeTextElement(ns, u"Profile"_s, s.profile.isEmpty() ? u"None"_s : s.profile);
        // The receipt date and the XML content are left out when not set, while the other members
        // are written even when empty, so a client meets both absent and empty elements.
        if (s.receiptDate.isValid())
            w.writeTextElement(ns, u"ReceiptDate"_s, s.receiptDate.toString(Qt::ISODate));
        w.writeTextElement(ns, u"ResponseDescription"_s, s.responseDescription);
        w.writeTextElement(
            ns, u"ApplicationResponseDescription"_s, s.applicationResponseDescription);
        w.writeTextElement(ns, u"SenderAlias"_s, s.senderAlias);
        w.writeTextElement(ns, u"Status"_s, QString::number(s.status));
        if (!s.xml.isEmpty())
            w.writeTextElement(ns, u"XMLContent"_s, s.xml);
        w.writeStartElement(ns, u"SupplierParty"_s);
        w.writeTextElement(ns, u"IsPerson"_s, u"false"_s);
        w.writeTextElement(ns, u"PartyType"_s, u"Ozel"_s);
        w.writeTextElement(ns, u"TaxOrIdNo"_s, s.supplierTaxNo);
        w.writeEndElement();
        w.writeEndElement();
    }

} // namespace

// These three values do not change after construction, which is why answer() may read them without
// the lock.
TurkKepServer::TurkKepServer(QString targetNamespace, QString userName, QString password)
    : m_ns(std::move(targetNamespace))
    , m_user(std::move(userName))
    , m_password(std::move(password))
{
}

bool TurkKepServer::start()
{
    // The handler captures this object, so the object has to stay alive and in place while the
    // HTTP server runs.
    return m_http.start([this](const HttpRequest &r) { return answer(r); });
}

void TurkKepServer::setMode(Mode mode, const QString &text)
{
    QMutexLocker lock(&m_mutex);
    m_mode = mode;
    m_text = text;
}

void TurkKepServer::setModeFor(const QString &operation, Mode mode, const QString &text)
{
    QMutexLocker lock(&m_mutex);
    // Accept is not stored but drops the entry, so an operation cannot be set to Accept while the
    // general mode is another one.
    if (mode == Mode::Accept)
        m_operationModes.remove(operation);
    else
        m_operationModes.insert(operation, { mode, text });
}

void TurkKepServer::setEmptyLogin(bool empty)
{
    QMutexLocker lock(&m_mutex);
    m_emptyLogin = empty;
}

void TurkKepServer::expireSessions()
{
    QMutexLocker lock(&m_mutex);
    // Later calls with an old token get the expired-session fault until the client logs in again.
    // The login count is left as it is.
    m_tokens.clear();
}

int TurkKepServer::logins() const
{
    QMutexLocker lock(&m_mutex);
    return m_logins;
}

QList<TurkKepServer::Call> TurkKepServer::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

QStringList TurkKepServer::refusals() const
{
    QMutexLocker lock(&m_mutex);
    return m_refusals;
}

QList<TurkKepServer::Stored> TurkKepServer::sent() const
{
    QMutexLocker lock(&m_mutex);
    return m_sent;
}

QStringList TurkKepServer::cancelled() const
{
    QMutexLocker lock(&m_mutex);
    return m_cancelled;
}

// Overwrites all four fields, so arguments left at their defaults clear the profile and both texts
// from an earlier call. An unknown id changes nothing.
void TurkKepServer::setStatus(qint64 id, qint64 status, const QString &profile,
    const QString &description, const QString &note)
{
    QMutexLocker lock(&m_mutex);
    for (Stored &s : m_sent) {
        if (s.id == id) {
            s.status = status;
            s.profile = profile;
            s.responseDescription = description;
            s.applicationResponseDescription = note;
        }
    }
}

void TurkKepServer::addIncoming(const Stored &invoice)
{
    QMutexLocker lock(&m_mutex);
    m_incoming.append(invoice);
}

void TurkKepServer::setIncomingStatus(qint64 id, qint64 status, const QString &note)
{
    QMutexLocker lock(&m_mutex);
    for (Stored &s : m_incoming) {
        if (s.id == id) {
            s.status = status;
            s.applicationResponseDescription = note;
        }
    }
}

void TurkKepServer::setUsers(const QList<User> &users)
{
    QMutexLocker lock(&m_mutex);
    m_users = users;
}

// Takes no lock, so it can be called with or without m_mutex held.
HttpReply TurkKepServer::fault(const QString &code, const QString &text)
{
    HttpReply reply;
    // SOAP 1.1 over HTTP sends faults with status 500.
    reply.status = 500;
    QXmlStreamWriter w(&reply.body);
    w.writeStartDocument();
    // The prefix is fixed here because the fault code is plain text such as "soap:Client", and
    // that prefix has to be declared in the envelope.
    w.writeNamespace(kSoapNs, u"soap"_s);
    w.writeStartElement(kSoapNs, u"Envelope"_s);
    w.writeStartElement(kSoapNs, u"Body"_s);
    w.writeStartElement(kSoapNs, u"Fault"_s);
    // SOAP 1.1 leaves faultcode and faultstring without a namespace, unlike the Fault element
    // around them.
    w.writeTextElement(u"faultcode"_s, code);
    w.writeTextElement(u"faultstring"_s, text);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return reply;
}

// Records the reason and answers it as a client fault. It locks m_mutex itself, and the mutex is
// not recursive, so calling it with the lock held would deadlock.
HttpReply TurkKepServer::refuse(const QString &reason)
{
    {
        QMutexLocker lock(&m_mutex);
        m_refusals << reason;
    }
    return fault(u"soap:Client"_s, reason);
}

HttpReply TurkKepServer::answer(const HttpRequest &request)
{
    const QByteArray path = request.path;
    // The path matches exactly or up to a question mark: "/EFaturaEntegrasyon2.asmx?wsdl" passes,
    // a longer file name does not.
    if (path != Path && !path.startsWith(QByteArray(Path) + '?'))
        return refuse(u"not found: "_s + QString::fromUtf8(path));
    if (request.method != "POST"
        || !request.header("content-type").toLower().contains("charset=utf-8"))
        return refuse(u"no SOAP 1.1 request in utf-8"_s);
    QDomDocument doc;
    // The second argument turns on namespace processing. Without it localName() and namespaceURI()
    // would be empty and the lookups below would find nothing.
    if (!doc.setContent(request.body, true))
        return refuse(u"no envelope"_s);
    const QDomElement body = child(doc.documentElement(), kSoapNs, u"Body"_s);
    const QList<QDomElement> content = childElements(body);
    // A missing Body gives an empty list here, so it is refused by the same test.
    if (content.size() != 1 || content[0].namespaceURI() != m_ns)
        return refuse(u"no operation element in the service namespace"_s);
    Call call;
    call.operation = content[0].localName();
    QString action = QString::fromUtf8(request.header("soapaction")).trimmed();
    // The action may come with or without quotes and is recorded without them.
    if (action.startsWith(u'"') && action.endsWith(u'"') && action.size() >= 2)
        action = action.sliced(1, action.size() - 2);
    call.soapAction = action;
    // Namespace and operation are joined with nothing between them, so m_ns has to bring its own
    // trailing separator.
    if (action != m_ns + call.operation)
        return refuse(u"SOAPAction "_s + action);
    // The map sorts parameters by name, so the order they arrived in is kept apart for the order
    // checks below.
    QStringList order;
    for (const QDomElement &p : childElements(content[0])) {
        if (p.namespaceURI() != m_ns)
            return refuse(u"parameter outside the namespace: "_s + p.localName());
        // For a parameter with child elements this is all their text run together, which is why
        // FaturaGonder reads its invoice from the element again.
        call.params.insert(p.localName(), p.text());
        order << p.localName();
    }

    Mode mode;
    QString text;
    {
        QMutexLocker lock(&m_mutex);
        // Recorded before the account, token and mode are looked at, so calls() also holds calls
        // that end in a fault from here on. Requests refused above are not in it.
        m_calls << call;
        mode = m_mode;
        text = m_text;
        // A mode set for this operation replaces the general mode together with its text.
        if (const auto it = m_operationModes.constFind(call.operation);
            it != m_operationModes.cend())
            std::tie(mode, text) = *it;
    }
    const QString op = call.operation;
    QByteArray result;
    // The operation element is built on its own and joined with the envelope at the end. A branch
    // that returns a fault simply drops what was written.
    QXmlStreamWriter w(&result);
    w.writeStartElement(m_ns, op + u"Response"_s);
    bool hasResult = true;

    if (op == u"OturumAc"_s) {
        if (order != QStringList { u"kullaniciAdi"_s, u"kullaniciSifresi"_s })
            return refuse(u"OturumAc takes kullaniciAdi and kullaniciSifresi"_s);
        // A wrong account is a fault of the service, not a malformed request, so it does not show
        // up in refusals().
        if (call.params.value(u"kullaniciAdi"_s) != m_user
            || call.params.value(u"kullaniciSifresi"_s) != m_password)
            return fault(u"soap:Client"_s, u"Kullanıcı adı veya şifre hatalı."_s);
        QMutexLocker lock(&m_mutex);
        // Counts logins with the right account, including those answered with an empty token.
        ++m_logins;
        QString token;
        // The empty token is not stored, so a client that goes on to use it gets the
        // expired-session fault.
        if (!m_emptyLogin) {
            token = QUuid::createUuid().toString(QUuid::WithoutBraces);
            m_tokens << token;
        }
        w.writeTextElement(m_ns, op + u"Result"_s, token);
    } else {
        if (order.value(0) != u"token"_s)
            return refuse(op + u" takes the token first"_s);
        {
            // The lock has its own scope because the same mutex is taken again further down in
            // this function.
            QMutexLocker lock(&m_mutex);
            if (!m_tokens.contains(call.params.value(u"token"_s)))
                return fault(u"soap:Server"_s, expiredText());
        }
        // Applied after the token check, so an expired session faults as such in any mode. Login
        // is not affected by the mode at all.
        switch (mode) {
        case Mode::Fault:
            return fault(u"soap:Server"_s, text);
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
        case Mode::Accept:
        case Mode::Refuse:
            break;
        }
        // Held until the function returns. The branches below therefore append to m_refusals and
        // call fault() themselves instead of calling refuse(), which would wait for this lock
        // forever.
        QMutexLocker lock(&m_mutex);
        // Looks through the sent invoices first and then the incoming ones, so a sent invoice wins
        // when both match. The match is returned as a copy.
        const auto findSent = [this](const std::function<bool(const Stored &)> &match) {
            for (const Stored &s : std::as_const(m_sent))
                if (match(s))
                    return std::optional<Stored>(s);
            for (const Stored &s : std::as_const(m_incoming))
                if (match(s))
                    return std::optional<Stored>(s);
            return std::optional<Stored>();
        };
        if (op == u"UBLFaturaGonder"_s) {
            if (order
                != QStringList { u"token"_s, u"ublFatura"_s, u"receiverAlias"_s, u"isDraft"_s,
                    u"isEArchiveInvoice"_s, u"eArchiveSendMethod"_s })
                return fault(
                    u"soap:Client"_s, u"UBLFaturaGonder parameters: "_s + order.join(u','));
            // The invoice travels as escaped text inside its parameter and is parsed here as a
            // document of its own.
            QDomDocument ubl;
            if (!ubl.setContent(call.params.value(u"ublFatura"_s), true)
                || ubl.documentElement().localName() != u"Invoice"_s) {
                m_refusals << u"ublFatura is no UBL-TR invoice"_s;
                return fault(u"soap:Client"_s, u"ublFatura is no UBL-TR invoice"_s);
            }
            // The money is checked in Refuse mode as well, so a bad invoice gives a fault rather
            // than id 0.
            const QString why = moneyFault(ubl.documentElement());
            if (!why.isEmpty()) {
                m_refusals << why;
                return fault(u"soap:Client"_s, why);
            }
            qint64 id = 0;
            // In Refuse mode the id stays 0, nothing is stored and no number is used up. The first
            // accepted invoice gets 5001, as the counter starts at 5000 and is raised first.
            if (mode == Mode::Accept) {
                Stored s;
                s.id = id = ++m_nextId;
                s.uuid = child(ubl.documentElement(), kCbcNs, u"UUID"_s).text();
                s.reference = child(ubl.documentElement(), kCbcNs, u"ID"_s).text();
                s.issueDate = QDateTime::currentDateTime();
                s.xml = call.params.value(u"ublFatura"_s);
                m_sent << s;
            }
            w.writeTextElement(m_ns, op + u"Result"_s, QString::number(id));
        } else if (op == u"FaturaGonder"_s) {
            if (order != QStringList { u"token"_s, u"invoice"_s, u"isDraft"_s })
                return fault(u"soap:Client"_s, u"FaturaGonder parameters: "_s + order.join(u','));
            const QDomElement object = child(content[0], m_ns, u"invoice"_s);
            Stored s;
            readMembers(object, QString(), s.members);
            for (const QDomElement &c : childElements(object))
                s.order << c.localName();
            // The money is checked only when the object states its payable total.
            if (s.members.contains(u"TotalPayableAmount"_s)) {
                const QString why = objectMoneyFault(s.members);
                if (!why.isEmpty()) {
                    m_refusals << why;
                    return fault(u"soap:Client"_s, why);
                }
            }
            qint64 id = 0;
            if (mode == Mode::Accept) {
                s.id = id = ++m_nextId;
                s.uuid = s.members.value(u"UUID"_s);
                s.reference = s.members.value(u"InvoiceReference"_s);
                m_sent << s;
            }
            w.writeTextElement(m_ns, op + u"Result"_s, QString::number(id));
        } else if (op == u"GidenFaturaDurumSorgula"_s || op == u"GidenFaturaOkuByUUID"_s
            || op == u"GelenFaturaOku"_s) {
            // Ids are compared as decimal text, so a key with a leading zero finds nothing.
            const bool byId = op != u"GidenFaturaOkuByUUID"_s;
            const QString key = call.params.value(byId ? u"faturaNo"_s : u"uuid"_s);
            const auto found = findSent([&](const Stored &s) {
                return byId ? QString::number(s.id) == key : s.uuid == key;
            });
            if (!found)
                return fault(u"soap:Server"_s, key + u" nolu fatura bulunamadı"_s);
            writeInvoice(w, m_ns, op + u"Result"_s, *found);
        } else if (op == u"GelenFaturaAra"_s) {
            // The lower bound is inclusive, and a missing or unreadable number counts as 0. A
            // kimlikNo of "-1" matches any supplier.
            const qint64 from = call.params.value(u"baslangicNo"_s).toLongLong();
            const QString kimlik = call.params.value(u"kimlikNo"_s);
            w.writeStartElement(m_ns, op + u"Result"_s);
            for (const Stored &s : std::as_const(m_incoming)) {
                if (s.id >= from && (kimlik == u"-1"_s || kimlik == s.supplierTaxNo))
                    writeInvoice(w, m_ns, u"Invoice"_s, s);
            }
            w.writeEndElement();
        } else if (op == u"KayitliMukellefListele"_s) {
            w.writeStartElement(m_ns, op + u"Result"_s);
            for (const User &u : std::as_const(m_users)) {
                w.writeStartElement(m_ns, u"EFaturaMukellef"_s);
                w.writeTextElement(m_ns, u"KimlikNo"_s, u.kimlikNo);
                w.writeTextElement(m_ns, u"Etiket"_s, u.etiket);
                w.writeTextElement(m_ns, u"Unvan"_s, u.unvan);
                w.writeTextElement(m_ns, u"Tip"_s, u.tip);
                w.writeTextElement(m_ns, u"IlkOlusturulmaZamani"_s, u.ilk.toString(Qt::ISODate));
                w.writeTextElement(m_ns, u"EtiketOlusturulmaZamani"_s, u.ilk.toString(Qt::ISODate));
                w.writeEndElement();
            }
            w.writeEndElement();
        } else if (op == u"EarsivFaturaIptalEt"_s || op == u"GelenFaturaYanitla"_s
            || op == u"YeniGelenFaturaAlindiByUUID"_s) {
            // These operations have no id that could be answered as 0, so a refusal has to be a
            // fault.
            if (mode == Mode::Refuse)
                return fault(u"soap:Server"_s, text);
            // Keeps the number as it was sent, without looking for such an invoice. All three
            // operations answer a response element with no result inside.
            if (op == u"EarsivFaturaIptalEt"_s)
                m_cancelled << call.params.value(u"faturaNo"_s);
            hasResult = false;
        } else {
            return fault(u"soap:Client"_s, u"operation not served: "_s + op);
        }
    }
    Q_UNUSED(hasResult);
    // Completes the fragment and has to come before result is read below.
    w.writeEndElement();

    HttpReply reply;
    // The fragment carries its own namespace declaration, so it can be placed in the envelope as
    // it is.
    reply.body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\""
        + kSoapNs.toUtf8() + "\"><soap:Body>" + result + "</soap:Body></soap:Envelope>";
    return reply;
}

} // namespace vp::test
