/*
 * Plays a SOAP invoice service with five operations, holding each request against a table of
 * element layouts and replying from data the test has supplied. answer() takes a request through
 * transport and authorization checks, parse() turns its body into a tree of nodes, and check()
 * walks that tree along the layouts in types(). Only a request that passes is recorded as a call;
 * then the configured answer decides between a failure and the operation's own content. Anything
 * rejected earlier gets HTTP 400 in plain text instead of a SOAP fault and is listed among the
 * refusals. One mutex covers a whole request, so setters take effect between requests.
 */
#include "tests/support/ingbankserver.h"

#include <QXmlStreamReader>

#include <optional>

using namespace Qt::StringLiterals;

namespace vp::test {

namespace {

    const QString kSoapNs = u"http://schemas.xmlsoap.org/soap/envelope/"_s;
    const QString kTns = QString::fromLatin1(IngBankServer::Namespace);

    // One parsed element, holding its children by value. The text is the element's own character
    // data, without that of its children, so it is useful mainly on leaves.
    struct Node
    {
        QString ns;
        QString name;
        QXmlStreamAttributes attributes;
        QString text;
        QList<Node> children;

        // Finds the first child by local name and ignores the namespace, which check() has tested
        // by the time answer() reads the fields of an operation. The pointer is valid only while
        // the tree lives unchanged.
        const Node *child(const QString &n) const
        {
            for (const Node &c : children) {
                if (c.name == n)
                    return &c;
            }
            return nullptr;
        }
    };

    // Builds the tree with a stack of open elements. For an element b inside a, both are pushed,
    // the end of b moves it into a's children, and the end of a empties the stack and makes a the
    // root. Malformed or empty input sets the reader's error and gives nullopt, even if part of
    // the tree was already built.
    std::optional<Node> parse(const QByteArray &xml)
    {
        QXmlStreamReader r(xml);
        QList<Node> stack;
        std::optional<Node> root;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                // The reader has resolved the prefixes, so later comparisons work on the namespace
                // itself, whatever prefix the client chose.
                stack.append(Node {
                    r.namespaceUri().toString(), r.name().toString(), r.attributes(), {}, {} });
            } else if (r.isCharacters() && !stack.isEmpty()) {
                // Appended and not assigned, because the reader may deliver one element's text in
                // several pieces. The stack is empty outside the root.
                stack.last().text += r.text();
            } else if (r.isEndElement()) {
                Node done = stack.takeLast();
                if (stack.isEmpty())
                    root = done;
                else
                    stack.last().children.append(done);
            }
        }
        if (r.hasError() || !root)
            return std::nullopt;
        return root;
    }

    // The fields of each type in schema order; a "!" marks a field that must be present, a "*"
    // one that may repeat. Types of fields that have children of their own are named after "=".
    struct Field
    {
        QString name;
        bool required = false;
        bool repeats = false;
        QString type;
    };

    // Parses one layout string. "TaxTotal!*=TaxTotal" is first cut at the equals sign, which
    // leaves the type "TaxTotal" and the rest "TaxTotal!*"; the loop then takes off the star and
    // the exclamation mark, in whichever order they stand, and "TaxTotal" remains as a required,
    // repeatable name.
    QList<Field> fields(const QString &layout)
    {
        QList<Field> out;
        for (QString f : layout.split(u' ', Qt::SkipEmptyParts)) {
            Field field;
            const qsizetype eq = f.indexOf(u'=');
            if (eq >= 0) {
                field.type = f.mid(eq + 1);
                f.truncate(eq);
            }
            while (f.endsWith(u'!') || f.endsWith(u'*')) {
                (f.endsWith(u'!') ? field.required : field.repeats) = true;
                f.chop(1);
            }
            field.name = f;
            out.append(field);
        }
        return out;
    }

    // Built once, on first use. The five request elements are keyed by their own names, so
    // answer() can start check() with the element's name as its type. A name after an equals sign
    // must be a key here or "Any", since an unknown key yields an empty layout that rejects every
    // child. A new operation needs its entry here, its name in the known list and its own branch
    // in answer().
    const QHash<QString, QString> &types()
    {
        static const QHash<QString, QString> t {
            { u"Invoice"_s,
                u"UUID EnvUUID ID ProfileID! CopyIndicator! IssueDate! IssueTime InvoiceTypeCode! "
                "Note* DocumentCurrencyCode! TaxCurrencyCode PricingCurrencyCode "
                "PaymentCurrencyCode PaymentAlternativeCurrencyCode LineCountNumeric! "
                "InvoicePeriod=Any OrderReference=Any DespatchDocumentReference*=DocRef "
                "ReceiptDocumentReference*=DocRef AdditionalDocumentReference*=DocRef "
                "AccountingSupplierParty!=Party AccountingCustomerParty!=Party "
                "PaymentMeans*=Any PaymentTerms=Any AllowanceCharge=AllowanceCharge "
                "TaxExchangeRate=Any PricingExchangeRate=Any PaymentExchangeRate=Any "
                "PaymentAlternativeExchangeRate=Any TaxTotal!*=TaxTotal "
                "LegalMonetaryTotal!=Monetary InvoiceLine!*=Line Extensions=Extensions"_s },
            { u"Extensions"_s, u"CustInvID CustInvType IsOnBehalf Source SystemID Agent Other*"_s },
            { u"DocRef"_s,
                u"ID! IssueDate! DocumentTypeCode DocumentType Attachment=Attachment"_s },
            { u"Attachment"_s,
                u"ExternalReference=ExternalReference EmbeddedDocumentBinaryObject"_s },
            { u"ExternalReference"_s, u"URI!"_s },
            { u"Party"_s,
                u"Identifier WebsiteURI PartyIdentification!*=PartyIdentification PartyName "
                "PostalAddress!=Address TaxScheme=TaxScheme Contact=Any Person=Person "
                "AgentParty=Any"_s },
            { u"PartyIdentification"_s, u"ID!"_s },
            { u"Address"_s,
                u"ID Room StreetName BuildingName BuildingNumber CitySubdivisionName! CityName! "
                "PostalZone Region CountryCode Country!"_s },
            { u"TaxScheme"_s, u"Name TaxTypeCode"_s },
            { u"Person"_s, u"FirstName! FamilyName! Title MiddleName NameSuffix"_s },
            { u"AllowanceCharge"_s,
                u"ChargeIndicator! AllowanceChargeReason MultiplierFactorNumeric Amount! "
                "BaseAmount"_s },
            { u"TaxTotal"_s, u"TaxAmount! TaxSubTotal*=SubTotal"_s },
            { u"SubTotal"_s,
                u"TaxableAmount TaxAmount! CalculationSequenceNumeric "
                "TransactionCurrencyTaxAmount Percent BaseUnitMeasure PerUnitAmount "
                "TaxCategory!=Category"_s },
            { u"Category"_s, u"TaxExemptionReason TaxScheme!=TaxScheme"_s },
            { u"Monetary"_s,
                u"LineExtensionAmount! TaxExclusiveAmount! TaxInclusiveAmount! "
                "AllowanceTotalAmount ChargeTotalAmount PayableRoundingAmount PayableAmount!"_s },
            { u"Line"_s,
                u"ID! Note InvoicedQuantity! LineExtensionAmount! AllowanceCharge=AllowanceCharge "
                "TaxTotal=TaxTotal Item!=Item Price!=Price"_s },
            { u"Item"_s,
                u"Description Name! BrandName ModelName BuyersItemIdentification "
                "SellersItemIdentification ManufacturersItemIdentification "
                "CommodityClassificationCode"_s },
            { u"Price"_s, u"PriceAmount!"_s },
            { u"sendInvoiceListRequest"_s, u"Invoice!*=Invoice"_s },
            { u"getInvoiceListRequest"_s, u"Identifier! VKN_TCKN! UUID Status FromDate ToDate"_s },
            { u"sendARRequest"_s, u"UUID! Identifier! VKN_TCKN! AR Note*"_s },
            { u"getInvoiceStatusRequest"_s, u"InvoiceStatusRequest!*=StatusRequest"_s },
            { u"StatusRequest"_s, u"UUID! CustInvID Identifier! VKN_TCKN! Type!"_s },
            { u"getUserListRequest"_s, u"Identifier! VKN_TCKN! Role!"_s },
        };
        return t;
    }

    // Empty when the element's children are in the service's namespace, known, in schema order,
    // not repeated unless they may be and complete; the same for every child of a known type.
    QString check(const Node &n, const QString &type)
    {
        // Ends the descent: below such an element neither names nor namespaces are looked at.
        if (type == u"Any"_s)
            return {};
        const QList<Field> list = fields(types().value(type));
        // Index of the last field matched, which may only grow. In DocRef, ID (0), IssueDate (1)
        // and DocumentType (3) pass, as optional fields may be skipped, but a DocumentTypeCode (2)
        // after them is out of order.
        qsizetype last = -1;
        for (const Node &c : n.children) {
            if (c.ns != kTns)
                return u"%1/%2 is not in the service namespace (%3)"_s.arg(n.name, c.name, c.ns);
            qsizetype at = -1;
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (list.at(i).name == c.name)
                    at = i;
            }
            if (at < 0)
                return u"%1 has an unknown child %2"_s.arg(n.name, c.name);
            // Staying on the same index is allowed only for a field that repeats: two Note
            // elements in an Invoice pass, two ID elements do not.
            if (at < last || (at == last && !list.at(at).repeats))
                return u"%1/%2 is out of order or repeated"_s.arg(n.name, c.name);
            last = at;
            if (!list.at(at).type.isEmpty()) {
                const QString inner = check(c, list.at(at).type);
                if (!inner.isEmpty())
                    return inner;
            }
        }
        // Runs after the children, so an unknown or misplaced element is reported ahead of a
        // missing one.
        for (const Field &f : list) {
            if (f.required && !n.child(f.name))
                return u"%1 lacks %2"_s.arg(n.name, f.name);
        }
        return {};
    }

    // The amounts of an element and its children, by path.
    void collectAmounts(const Node &n, const QString &path, QMap<QString, QString> &out)
    {
        QHash<QString, int> seen;
        for (const Node &c : n.children) {
            const int index = ++seen[c.name];
            // Counts the siblings of that name up front, so that the first of several already gets
            // its [1].
            const bool repeated = std::count_if(n.children.begin(), n.children.end(),
                                      [&c](const Node &o) { return o.name == c.name; })
                > 1;
            // Subtotals and invoice lines are numbered even when there is just one, which keeps a
            // path such as InvoiceLine[1]/Price/PriceAmount the same for invoices of one line or
            // many. Other names get a number only when they occur more than once in their parent.
            const bool list = c.name == u"TaxSubTotal"_s || c.name == u"InvoiceLine"_s || repeated;
            const QString p = (path.isEmpty() ? QString() : path + u'/') + c.name
                + (list ? u"[%1]"_s.arg(index) : QString());
            // Every leaf is kept, not just the amounts. The text stays as it was sent, with the
            // currency added if there is one: "18.00" with currencyID TRY becomes "18.00 TRY",
            // which differs from "18.0 TRY".
            if (c.children.isEmpty()) {
                const QString currency = c.attributes.value(u"currencyID"_s).toString();
                out.insert(p, currency.isEmpty() ? c.text : c.text + u' ' + currency);
            } else {
                collectAmounts(c, p, out);
            }
        }
    }

    // The body is inserted as it is, so it must already be escaped XML. The prefix s declared here
    // is the one fault() uses in its own elements.
    QByteArray envelope(const QByteArray &body)
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope xmlns:s=\"" + kSoapNs.toUtf8()
            + "\"><s:Body>" + body + "</s:Body></s:Envelope>";
    }

    QByteArray escaped(const QString &text) { return text.toHtmlEscaped().toUtf8(); }

    // Writes no prefix or namespace, so the element takes the default namespace of whatever
    // encloses it. Only the text is escaped; the name must be a valid XML name.
    QByteArray element(const QString &name, const QString &text)
    {
        return "<" + name.toUtf8() + ">" + escaped(text) + "</" + name.toUtf8() + ">";
    }

    // With detail, the message travels in ProcessingFault and faultstring holds a general text;
    // without it, the message is the faultstring itself. A client under test thus has to read the
    // detail to learn the reason for a refusal.
    HttpReply fault(const QString &message, bool withDetail)
    {
        QByteArray detail;
        if (withDetail)
            detail = "<detail><ProcessingFault xmlns=\"" + kTns.toUtf8() + "\"><Code>1001</Code>"
                + element(u"Message"_s, message) + "</ProcessingFault></detail>";
        HttpReply reply;
        reply.status = 500;
        reply.body = envelope("<s:Fault><faultcode>s:Server</faultcode>"
            + element(u"faultstring"_s, withDetail ? u"İşlem hatası"_s : message) + detail
            + "</s:Fault>");
        return reply;
    }

} // namespace

// Each request runs through answer() on this object, which therefore has to outlive the listening
// server.
bool IngBankServer::start()
{
    return m_http.start([this](const HttpRequest &r) { return answer(r); });
}

void IngBankServer::setAccount(const QString &userName, const QString &password)
{
    QMutexLocker lock(&m_mutex);
    m_user = userName;
    m_password = password;
}

// Sets the general answer, used for the operations that have no entry of their own from
// setAnswerFor().
void IngBankServer::setAnswer(Answer answer, const QString &message)
{
    QMutexLocker lock(&m_mutex);
    m_answer = answer;
    m_message = message;
}

// Success removes the operation's own entry, so the operation follows the general answer of
// setAnswer() again.
void IngBankServer::setAnswerFor(const QString &operation, Answer answer, const QString &message)
{
    QMutexLocker lock(&m_mutex);
    if (answer == Answer::Success)
        m_answerFor.remove(operation);
    else
        m_answerFor.insert(operation, { answer, message });
}

void IngBankServer::setUsers(const QList<User> &users)
{
    QMutexLocker lock(&m_mutex);
    m_users = users;
}

// Kept by UUID, so a second status for the same invoice replaces the first. getInvoiceStatus
// leaves out a UUID that has none.
void IngBankServer::setStatus(const QString &uuid, const Status &status)
{
    QMutexLocker lock(&m_mutex);
    m_status.insert(uuid, status);
}

// Each item is the inner XML of one Invoice element, without that element. It goes into the reply
// unescaped and so must be well-formed.
void IngBankServer::setIncoming(const QList<QByteArray> &invoices)
{
    QMutexLocker lock(&m_mutex);
    m_incoming = invoices;
}

// Lists the operations that passed the checks, including those then answered with a fault or with
// silence.
QStringList IngBankServer::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

QStringList IngBankServer::refusals() const
{
    QMutexLocker lock(&m_mutex);
    return m_refusals;
}

// Parallel to calls(): both lists grow together in answer(), so the same index means the same
// request.
QList<QByteArray> IngBankServer::requestBodies() const
{
    QMutexLocker lock(&m_mutex);
    return m_bodies;
}

// Holds one map per invoice, not per request, and only from sendInvoiceList requests that were
// answered with success.
QList<QMap<QString, QString>> IngBankServer::sentAmounts() const
{
    QMutexLocker lock(&m_mutex);
    return m_amounts;
}

QStringList IngBankServer::answers() const
{
    QMutexLocker lock(&m_mutex);
    return m_answers;
}

// The lock is held to the end, so the helpers called from here must not take it again. The order
// of the checks matters: the later steps rely on what the earlier ones have proved.
HttpReply IngBankServer::answer(const HttpRequest &request)
{
    QMutexLocker lock(&m_mutex);
    const auto refuse = [this](const QString &why) {
        m_refusals.append(why);
        HttpReply reply;
        reply.status = 400;
        reply.contentType = "text/plain";
        reply.body = why.toUtf8();
        return reply;
    };
    if (request.method != "POST" || request.path != Path)
        return refuse(u"unexpected %1 %2"_s.arg(
            QString::fromLatin1(request.method), QString::fromLatin1(request.path)));
    // The header is compared as a whole, scheme included. User "ab" with password "cd" gives
    // "Basic YWI6Y2Q=".
    const QByteArray expected
        = "Basic " + (m_user.toLatin1() + ':' + m_password.toLatin1()).toBase64();
    if (request.header("authorization") != expected)
        return refuse(u"authorization missing or wrong: "_s
            + QString::fromLatin1(request.header("authorization")));
    // Takes off the quotes that SOAP 1.1 puts around the action; the size test keeps a single
    // quote character from being cut as if it were a pair.
    QByteArray action = request.header("soapaction").trimmed();
    if (action.startsWith('"') && action.endsWith('"') && action.size() >= 2)
        action = action.mid(1, action.size() - 2);
    const std::optional<Node> env = parse(request.body);
    if (!env || env->ns != kSoapNs || env->name != u"Envelope"_s)
        return refuse(u"not a SOAP envelope"_s);
    const Node *body = env->child(u"Body"_s);
    if (!body || body->children.size() != 1)
        return refuse(u"the body must hold exactly one element"_s);
    // Refers into the tree held by env, which lives until the function returns, so the node
    // pointers taken from it below stay valid.
    const Node &op = body->children.first();
    const QString operation = QString::fromUtf8(action);
    static const QStringList known { u"sendInvoiceList"_s, u"getInvoiceList"_s, u"sendAR"_s,
        u"getInvoiceStatus"_s, u"getUserList"_s };
    if (!known.contains(operation))
        return refuse(u"unknown SOAPAction %1"_s.arg(operation));
    // The action and the body element have to name the same operation: sendAR goes with
    // sendARRequest.
    if (op.ns != kTns || op.name != operation + u"Request"_s)
        return refuse(
            u"the body element %1 {%2} does not belong to %3"_s.arg(op.name, op.ns, operation));
    // From here on, required fields are known to exist, which is why UUID is read below without a
    // null test in the sendAR and getInvoiceStatus branches.
    if (const QString why = check(op, op.name); !why.isEmpty())
        return refuse(why);

    m_calls.append(operation);
    // Cuts the operation's element out of the raw bytes, so the test sees it exactly as sent. In
    // <s:Body><x>1</x></s:Body> the search begins behind the first "Body" and finds "<" at 8; the
    // last "</" before the final "Body" is at 16, which leaves the eight bytes <x>1</x>.
    const qsizetype start = request.body.indexOf("<", request.body.indexOf("Body") + 4);
    const qsizetype end = request.body.lastIndexOf("</", request.body.lastIndexOf("Body"));
    m_bodies.append(request.body.mid(start, end - start));

    // The operation's own answer wins; without one, the general pair of answer and message
    // applies.
    const auto [answer, message]
        = m_answerFor.value(operation, std::pair<Answer, QString> { m_answer, m_message });
    switch (answer) {
    // Only success goes on to the content below. The other cases return here, so they add nothing
    // to the recorded amounts or answers.
    case Answer::Success:
        break;
    case Answer::Refusal:
        return fault(message, true);
    case Answer::Fault:
        return fault(message, false);
    case Answer::Http500: {
        HttpReply reply;
        reply.status = 500;
        reply.contentType = "text/plain";
        reply.body = "Internal Server Error";
        return reply;
    }
    case Answer::Empty:
        return HttpReply { 200, "text/xml; charset=utf-8", {}, false };
    case Answer::Silence: {
        HttpReply reply;
        reply.never = true;
        return reply;
    }
    }

    // The default namespace declared here covers the unprefixed children that element() writes.
    const QByteArray open = "<" + operation.toUtf8() + "Response xmlns=\"" + kTns.toUtf8() + "\">";
    const QByteArray close = "</" + operation.toUtf8() + "Response>";
    QByteArray content;
    if (operation == u"sendInvoiceList"_s) {
        int n = 0;
        for (const Node &inv : op.children) {
            QMap<QString, QString> amounts;
            collectAmounts(inv, QString(), amounts);
            m_amounts.append(amounts);
            // UUID and Extensions are optional in the Invoice layout, so each pointer is tested
            // before use and an absent value is returned as an empty element.
            const Node *uuid = inv.child(u"UUID"_s);
            const Node *ext = inv.child(u"Extensions"_s);
            const Node *cust = ext ? ext->child(u"CustInvID"_s) : nullptr;
            ++n;
            // Numbers are made from the position in the request: the first invoice gets an EnvUUID
            // ending in 11 and the ID ING2026000000001. Counting starts afresh with each request,
            // so a second one yields the same numbers again.
            content += "<InvoiceListResponse>" + element(u"UUID"_s, uuid ? uuid->text : QString())
                + element(u"EnvUUID"_s, u"0f5c7a51-7a3e-4b55-9a7c-3c6f1e2d9a%1"_s.arg(10 + n))
                + element(u"ID"_s, u"ING2026%1"_s.arg(n, 9, 10, QChar(u'0')))
                + element(u"CustInvID"_s, cust ? cust->text : QString()) + "</InvoiceListResponse>";
        }
    } else if (operation == u"getInvoiceList"_s) {
        // Returns the invoices set by the test whatever identifier, status or dates the request
        // names. With none set, InvoiceList is still sent, but empty.
        content += "<InvoiceList>";
        for (const QByteArray &inv : m_incoming)
            content += "<Invoice>" + inv + "</Invoice>";
        content += "</InvoiceList>" + element(u"LastDate"_s, u"2026-12-26T23:59:59"_s)
            + element(u"Pending"_s, u"0"_s);
    } else if (operation == u"sendAR"_s) {
        QStringList notes;
        for (const Node &c : op.children) {
            if (c.name == u"Note"_s)
                notes << c.text;
        }
        const Node *ar = op.child(u"AR"_s);
        // Records one line per call, such as "u1 X a|b" for UUID u1, AR X and the notes a and b. A
        // dash stands for an absent AR.
        m_answers.append(
            op.child(u"UUID"_s)->text + u' ' + (ar ? ar->text : u"-"_s) + u' ' + notes.join(u'|'));
        content += element(u"EnvUUID"_s, u"7d1f0e3c-2b9a-4c4e-8f61-5a2b3c4d5e6f"_s);
    } else if (operation == u"getInvoiceStatus"_s) {
        for (const Node &item : op.children) {
            const QString uuid = item.child(u"UUID"_s)->text;
            // A UUID without a status is skipped, so the reply can hold fewer entries than the
            // request, or none.
            if (!m_status.contains(uuid))
                continue;
            const Status &s = m_status.value(uuid);
            content += "<InvoiceStatusResponse>" + element(u"UUID"_s, uuid)
                + element(u"CustInvID"_s, QString()) + element(u"StatusCode"_s, s.code)
                + element(u"StatusDescription"_s, s.description) + element(u"StatusDate"_s, s.date)
                + "</InvoiceStatusResponse>";
        }
    } else if (operation == u"getUserList"_s) {
        // The whole list goes out in the order it was set; the Role and identifier of the request
        // do not filter it.
        for (const User &u : m_users)
            content += "<User>" + element(u"Identifier"_s, u.identifier)
                + element(u"Alias"_s, u.alias) + element(u"Title"_s, u.title)
                + element(u"Type"_s, u.type) + element(u"RegisterTime"_s, u.registerTime)
                + "</User>";
    }
    HttpReply reply;
    reply.body = envelope(open + content + close);
    return reply;
}

} // namespace vp::test
