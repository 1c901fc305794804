/*
 * Answers SOAP calls only after checking them strictly, so that a client's mistake in form shows
 * up as a recorded refusal. The request body is parsed into a tree of nodes, and check functions
 * walk it, returning an empty string or the reason for the first thing wrong. answer() tests
 * transport, both sets of credentials, operation, action and parameters in that order, records the
 * call, and then writes the fault, broken reply or result that the setters chose. Later steps rely
 * on elements and attributes that the checks have proved present. One mutex guards the state
 * shared by setters, getters and answer().
 */
#include "tests/support/uyumsoftserver.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace vp::test {

namespace {

    const QString kSoapNs = u"http://schemas.xmlsoap.org/soap/envelope/"_s;
    const QString kTns = QString::fromLatin1(UyumSoftServer::Namespace);
    const QString kWsse
        = u"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd"_s;
    const QString kPasswordText = u"http://docs.oasis-open.org/wss/2004/01/"
                                  u"oasis-200401-wss-username-token-profile-1.0#PasswordText"_s;
    const QString kXsi = u"http://www.w3.org/2001/XMLSchema-instance"_s;
    // The order matters: checkInvoice() and the inbox answer pick the basic, aggregate and
    // extension namespaces by index 0, 1 and 2.
    const QStringList kUblNs {
        u"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"_s,
        u"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"_s,
        u"urn:oasis:names:specification:ubl:schema:xsd:CommonExtensionComponents-2"_s,
    };

    // One element of a parsed document, holding its children by value in document order. The text
    // is the element's own character data, without that of its children.
    struct Node
    {
        QString ns;
        QString name;
        QList<QXmlStreamAttribute> attributes;
        QString text;
        QList<Node> children;

        // Finds the first direct child by local name and ignores the namespace, so callers that
        // care compare ns themselves. The pointer leads into this node's list and lasts only as
        // long as that list is unchanged.
        const Node *child(const QString &n) const
        {
            for (const Node &c : children) {
                if (c.name == n)
                    return &c;
            }
            return nullptr;
        }
        // Looks at attributes without a namespace. An attribute that is missing gives no value,
        // which differs from one that is present and empty.
        std::optional<QString> attr(const QString &n) const
        {
            for (const QXmlStreamAttribute &a : attributes) {
                if (a.name() == n && a.namespaceUri().isEmpty())
                    return a.value().toString();
            }
            return std::nullopt;
        }
        std::optional<QString> attr(const QString &ns, const QString &n) const
        {
            for (const QXmlStreamAttribute &a : attributes) {
                if (a.name() == n && a.namespaceUri() == ns)
                    return a.value().toString();
            }
            return std::nullopt;
        }
    };

    // Builds the tree with a stack of open elements. A start tag pushes a node, and its end tag
    // pops it into the children of the node below. For <a><b/></a>, b is popped into a, and a
    // becomes the root because the stack is then empty.
    std::optional<Node> parse(const QByteArray &xml)
    {
        QXmlStreamReader r(xml);
        QList<Node> stack;
        std::optional<Node> root;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                Node n;
                n.ns = r.namespaceUri().toString();
                n.name = r.name().toString();
                for (const QXmlStreamAttribute &a : r.attributes())
                    n.attributes.append(a);
                stack.append(n);
            } else if (r.isCharacters() && !stack.isEmpty()) {
                // The reader may deliver one text in several pieces, so they are appended. Text
                // outside the root has no node to go to and is skipped.
                stack.last().text += r.text();
            } else if (r.isEndElement()) {
                Node done = stack.takeLast();
                if (stack.isEmpty())
                    root = done;
                else
                    stack.last().children.append(done);
            }
        }
        // A document that breaks off or is malformed gives nothing at all, even if part of the
        // tree was built.
        if (r.hasError())
            return std::nullopt;
        return root;
    }

    // Writes a node and its children recursively, leaving the choice of prefixes to the writer.
    // The result means the same as the request but need not match it byte for byte.
    void write(QXmlStreamWriter &w, const Node &n)
    {
        w.writeStartElement(n.ns, n.name);
        for (const QXmlStreamAttribute &a : n.attributes) {
            if (a.namespaceUri().isEmpty())
                w.writeAttribute(a.name().toString(), a.value().toString());
            else
                w.writeAttribute(
                    a.namespaceUri().toString(), a.name().toString(), a.value().toString());
        }
        // Text is written for elements without children only, which drops the indentation between
        // child elements.
        if (n.children.isEmpty())
            w.writeCharacters(n.text);
        for (const Node &c : n.children)
            write(w, c);
        w.writeEndElement();
    }

    // Gives one element as a document fragment. answer() uses it to keep the operation element
    // without the envelope and the security header around it.
    QByteArray text(const Node &n)
    {
        QByteArray out;
        QXmlStreamWriter w(&out);
        write(w, n);
        return out;
    }

    // The parameters of every operation of the interface, in order.
    const QHash<QString, QStringList> &operations()
    {
        // Built on the first call and shared afterwards. The keys decide which operations are
        // known, and answer() compares the lists with the request as a whole, so a missing, extra
        // or swapped parameter is refused.
        static const QHash<QString, QStringList> ops {
            { u"IsEInvoiceUser"_s, { u"vknTckn"_s, u"alias"_s } },
            { u"GetEInvoiceUsers"_s, { u"pagination"_s } },
            { u"GetUserAliasses"_s, { u"vknTckn"_s } },
            { u"SetXsltView"_s, { u"type"_s, u"fileContent"_s } },
            { u"ValidateInvoice"_s, { u"invoice"_s } },
            { u"GetInboxInvoices"_s, { u"query"_s } },
            { u"GetInboxInvoiceList"_s, { u"query"_s } },
            { u"GetInboxInvoice"_s, { u"invoiceId"_s } },
            { u"GetInboxInvoicesData"_s, { u"query"_s } },
            { u"GetInboxInvoiceData"_s, { u"invoiceId"_s } },
            { u"QueryInboxInvoiceStatus"_s, { u"invoiceIds"_s } },
            { u"SetInvoicesTaken"_s, { u"invoices"_s } },
            { u"SendDocumentResponse"_s, { u"responses"_s } },
            { u"QueryDocumentResponseStatus"_s, { u"invoiceIds"_s } },
            { u"GetOutboxInvoices"_s, { u"query"_s } },
            { u"GetOutboxInvoiceList"_s, { u"query"_s } },
            { u"GetOutboxInvoice"_s, { u"invoiceId"_s } },
            { u"GetOutboxInvoicesData"_s, { u"query"_s } },
            { u"GetOutboxInvoiceData"_s, { u"invoiceId"_s } },
            { u"QueryOutboxInvoiceStatus"_s, { u"invoiceIds"_s } },
            { u"SaveAsDraft"_s, { u"invoices"_s } },
            { u"SendInvoice"_s, { u"invoices"_s } },
            { u"CompressedSaveAsDraft"_s, { u"data"_s } },
            { u"CompressedSendInvoice"_s, { u"data"_s } },
            { u"SendDraft"_s, { u"invoiceIds"_s } },
            { u"CancelDraft"_s, { u"invoiceIds"_s } },
            { u"GetInboxInvoiceView"_s, { u"invoiceId"_s } },
            { u"GetOutboxInvoiceView"_s, { u"invoiceId"_s } },
            { u"GetOutboxInvoiceResponseView"_s, { u"invoiceId"_s } },
            { u"GetInboxInvoiceStatusWithLogs"_s, { u"invoiceIds"_s } },
            { u"GetOutboxInvoiceStatusWithLogs"_s, { u"invoiceIds"_s } },
            { u"RetrySendInvoices"_s, { u"invoiceIds"_s } },
            { u"CloneInvoices"_s, { u"invoiceIds"_s } },
            { u"CancelEArchiveInvoice"_s, { u"request"_s } },
            { u"GetInboxInvoicePdf"_s, { u"invoiceId"_s } },
            { u"GetOutboxInvoicePdf"_s, { u"invoiceId"_s } },
            { u"ChangeInvoiceArchiveStatus"_s, { u"invoiceIds"_s, u"isInbox"_s, u"isArchived"_s } },
        };
        return ops;
    }

    /// Empty when the element's children are in the service namespace, named from `order` and in
    /// that order (a name may repeat), with every name of `required` present.
    QString checkChildren(const Node &n, const QStringList &order, const QStringList &required = {})
    {
        // Holds the position of the previous child in the allowed order. Starting at -1 lets the
        // first child be any of the names.
        qsizetype last = -1;
        for (const Node &c : n.children) {
            if (c.ns != kTns)
                return u"%1/%2 is not in the service namespace (%3)"_s.arg(n.name, c.name, c.ns);
            // With the order Hash, Data, a Data at 1 followed by a Hash at 0 is out of order,
            // while two Data elements in a row pass because equal positions are allowed. An empty
            // order turns any child into an error.
            const qsizetype at = order.indexOf(c.name);
            if (at < 0)
                return u"%1 has an unknown child %2"_s.arg(n.name, c.name);
            if (at < last)
                return u"%1/%2 is out of order"_s.arg(n.name, c.name);
            last = at;
        }
        // Presence is tested separately, as the loop above sees only the children that are there.
        // Callers may then use a required child without testing for null.
        for (const QString &r : required) {
            if (!n.child(r))
                return u"%1 lacks %2"_s.arg(n.name, r);
        }
        return {};
    }

    // Tests required names first, then looks for names outside the allowed list. A required name
    // has to be listed in both, or it would be refused as unknown.
    QString checkAttributes(const Node &n, const QStringList &required, const QStringList &allowed)
    {
        for (const QString &r : required) {
            if (!n.attr(r))
                return u"%1 lacks the attribute %2"_s.arg(n.name, r);
        }
        for (const QXmlStreamAttribute &a : n.attributes) {
            // Attributes with a namespace, such as those of XML Schema instance, are not judged.
            if (!a.namespaceUri().isEmpty())
                continue;
            if (!allowed.contains(a.name().toString()))
                return u"%1 has an unknown attribute %2"_s.arg(n.name, a.name().toString());
        }
        return {};
    }

    // A null pointer passes, so an optional element can be handed over directly. Whether it has to
    // be there is for checkChildren() to say.
    QString checkOneOf(const Node *n, const QStringList &values)
    {
        if (n && !values.contains(n->text))
            return u"%1 holds %2"_s.arg(n->name, n->text);
        return {};
    }

    // Accepts a list whose items are all "string" elements of the service namespace, including an
    // empty list.
    QString checkStrings(const Node &n)
    {
        for (const Node &c : n.children) {
            if (c.name != u"string"_s || c.ns != kTns)
                return u"%1 holds %2 in %3, not string items"_s.arg(n.name, c.name, c.ns);
        }
        return {};
    }

    // The members of the invoice in their order: extensions, basic, then aggregate components.
    const QStringList &invoiceMembers()
    {
        // The position of InvoicePeriod is also the border between basic and aggregate components
        // in checkInvoice(), so a new member has to go on the correct side of it.
        static const QStringList members { u"UBLExtensions"_s, u"UBLVersionID"_s,
            u"CustomizationID"_s, u"ProfileID"_s, u"ID"_s, u"CopyIndicator"_s, u"UUID"_s,
            u"IssueDate"_s, u"IssueTime"_s, u"InvoiceTypeCode"_s, u"Note"_s,
            u"DocumentCurrencyCode"_s, u"TaxCurrencyCode"_s, u"PricingCurrencyCode"_s,
            u"PaymentCurrencyCode"_s, u"PaymentAlternativeCurrencyCode"_s, u"AccountingCost"_s,
            u"LineCountNumeric"_s, u"InvoicePeriod"_s, u"OrderReference"_s, u"BillingReference"_s,
            u"DespatchDocumentReference"_s, u"ReceiptDocumentReference"_s,
            u"OriginatorDocumentReference"_s, u"ContractDocumentReference"_s,
            u"AdditionalDocumentReference"_s, u"Signature"_s, u"AccountingSupplierParty"_s,
            u"AccountingCustomerParty"_s, u"BuyerCustomerParty"_s, u"SellerSupplierParty"_s,
            u"TaxRepresentativeParty"_s, u"Delivery"_s, u"PaymentMeans"_s, u"PaymentTerms"_s,
            u"AllowanceCharge"_s, u"TaxExchangeRate"_s, u"PricingExchangeRate"_s,
            u"PaymentExchangeRate"_s, u"PaymentAlternativeExchangeRate"_s, u"TaxTotal"_s,
            u"WithholdingTaxTotal"_s, u"LegalMonetaryTotal"_s, u"InvoiceLine"_s };
        return members;
    }

    // Checks name, namespace and order of the invoice's direct children. It requires none of them
    // and does not look inside them.
    QString checkInvoice(const Node &invoice)
    {
        qsizetype last = -1;
        for (const Node &c : invoice.children) {
            const bool extension = c.name == u"UBLExtensions"_s;
            // ID is at position 4 and InvoicePeriod at 18, so ID has to be in the basic namespace.
            // TaxTotal at 40 has to be in the aggregate one. UBLExtensions at 0 would count as
            // basic and is therefore told apart by name.
            const qsizetype firstAggregate = invoiceMembers().indexOf(u"InvoicePeriod"_s);
            const qsizetype at = invoiceMembers().indexOf(c.name);
            if (at < 0)
                return u"the invoice holds %1"_s.arg(c.name);
            const QString &ns = extension ? kUblNs[2] : at < firstAggregate ? kUblNs[0] : kUblNs[1];
            if (c.ns != ns)
                return u"the invoice's %1 is in %2"_s.arg(c.name, c.ns);
            // Equal positions pass, so members such as Note and InvoiceLine may repeat.
            if (at < last)
                return u"the invoice's %1 is out of order"_s.arg(c.name);
            last = at;
        }
        for (const QXmlStreamAttribute &a : invoice.attributes) {
            // An unqualified schemaLocation is let through, and qualified attributes are not
            // looked at.
            if (a.namespaceUri().isEmpty() && a.name() != u"schemaLocation"_s)
                return u"the invoice has an unknown attribute "_s + a.name().toString();
        }
        return {};
    }

    // Picks the rule by parameter name, and by operation where one name has several shapes. The
    // first rule that matches decides, so narrower cases stand before wider ones. A parameter
    // without a rule, such as vknTckn or invoiceId, passes with any content.
    QString checkParameter(const QString &op, const Node &p)
    {
        QString why;
        // SetInvoicesTaken sends plain ids under the name that SendInvoice uses for whole
        // invoices, so it has to be caught before the general "invoices" rule below.
        if (p.name == u"invoiceIds"_s || (p.name == u"invoices"_s && op == u"SetInvoicesTaken"_s))
            return checkStrings(p);
        if (p.name == u"pagination"_s) {
            why = checkAttributes(
                p, { u"PageIndex"_s, u"PageSize"_s }, { u"PageIndex"_s, u"PageSize"_s });
            // Paging is given by attributes alone, hence the empty list of allowed children.
            return why.isEmpty() ? checkChildren(p, {}) : why;
        }
        if (p.name == u"invoice"_s)
            return checkInvoice(p);
        // Covers the inbox and outbox list queries. Names ending in "InvoicesData" or "Invoices"
        // do not match and are handled further down.
        if (p.name == u"query"_s && op.endsWith(u"InvoiceList"_s)) {
            QStringList attrs { u"PageIndex"_s, u"PageSize"_s };
            if (op == u"GetInboxInvoiceList"_s)
                attrs << u"OnlyNewestInvoices"_s;
            // The same list is passed as required and allowed, so the attributes have to be
            // exactly these. The list answer later reads both page attributes without testing
            // them.
            why = checkAttributes(p, attrs, attrs);
            QStringList order { u"ExecutionStartDate"_s, u"ExecutionEndDate"_s,
                u"CreateStartDate"_s, u"CreateEndDate"_s, u"Status"_s, u"InvoiceIds"_s,
                u"InvoiceNumbers"_s, u"StatusInList"_s, u"StatusNotInList"_s, u"SortColumn"_s,
                u"SortMode"_s, u"IsArchived"_s, u"TargetTitle"_s, u"TargetTcknVkn"_s };
            QStringList required { u"ExecutionStartDate"_s, u"ExecutionEndDate"_s,
                u"CreateStartDate"_s, u"CreateEndDate"_s, u"Status"_s, u"SortColumn"_s,
                u"SortMode"_s, u"IsArchived"_s };
            // Scenario belongs to the outbox query alone and comes last in its order.
            if (op == u"GetOutboxInvoiceList"_s) {
                order << u"Scenario"_s;
                required << u"Scenario"_s;
            }
            return why.isEmpty() ? checkChildren(p, order, required) : why;
        }
        if (p.name == u"data"_s)
            return checkChildren(p, { u"Hash"_s, u"Data"_s });
        // The flag has to be spelled out as a word. The forms 1 and 0, which XML Schema also
        // allows for booleans, are refused.
        if (p.name == u"isInbox"_s || p.name == u"isArchived"_s)
            return p.text == u"true"_s || p.text == u"false"_s ? QString()
                                                               : p.name + u" holds "_s + p.text;
        if (p.name == u"query"_s
            && (op == u"GetInboxInvoices"_s || op == u"GetOutboxInvoices"_s
                || op == u"GetInboxInvoicesData"_s || op == u"GetOutboxInvoicesData"_s)) {
            QStringList attrs { u"PageIndex"_s, u"PageSize"_s };
            // The inbox queries need two more flags. On an outbox query the same attributes would
            // be refused as unknown.
            if (op.startsWith(u"GetInbox"_s))
                attrs << u"SetTaken"_s << u"OnlyNewestInvoices"_s;
            why = checkAttributes(p, attrs, attrs);
            // Both dates are required, while the id list may be left out and is checked only when
            // present.
            if (why.isEmpty())
                why = checkChildren(p,
                    { u"ExecutionStartDate"_s, u"ExecutionEndDate"_s, u"InvoiceIds"_s },
                    { u"ExecutionStartDate"_s, u"ExecutionEndDate"_s });
            if (why.isEmpty() && p.child(u"InvoiceIds"_s))
                why = checkStrings(*p.child(u"InvoiceIds"_s));
            return why;
        }
        if (p.name == u"invoices"_s) {
            // Each step below runs only while the reason is still empty, so the first thing wrong
            // is the one reported. An empty list of invoices passes.
            for (const Node &info : p.children) {
                if (info.name != u"InvoiceInfo"_s)
                    return u"invoices holds %1"_s.arg(info.name);
                why = checkAttributes(info, {}, { u"LocalDocumentId"_s, u"ExtraInformation"_s });
                // Scenario is the one required child. The invoice itself is optional here, which
                // is why the send answer tests for it.
                if (why.isEmpty())
                    why = checkChildren(info,
                        { u"Invoice"_s, u"TargetCustomer"_s, u"EArchiveInvoiceInfo"_s,
                            u"Scenario"_s, u"Notification"_s },
                        { u"Scenario"_s });
                if (why.isEmpty())
                    why = checkOneOf(info.child(u"Scenario"_s),
                        { u"Automated"_s, u"eInvoice"_s, u"eArchive"_s, u"MusteArchive"_s });
                if (why.isEmpty() && info.child(u"Invoice"_s))
                    why = checkInvoice(*info.child(u"Invoice"_s));
                if (why.isEmpty() && info.child(u"TargetCustomer"_s))
                    why = checkAttributes(*info.child(u"TargetCustomer"_s), {},
                        { u"VknTckn"_s, u"Alias"_s, u"Title"_s });
                if (why.isEmpty() && info.child(u"EArchiveInvoiceInfo"_s)) {
                    // Present by the condition above, so the reference is valid.
                    const Node &e = *info.child(u"EArchiveInvoiceInfo"_s);
                    why = checkAttributes(e, { u"DeliveryType"_s }, { u"DeliveryType"_s });
                    // The attribute may be read without a test because checkAttributes() has just
                    // required it, and this part is skipped when that failed.
                    if (why.isEmpty()
                        && !QStringList { u"Paper"_s, u"Electronic"_s }.contains(
                            *e.attr(u"DeliveryType"_s)))
                        why = u"DeliveryType holds "_s + *e.attr(u"DeliveryType"_s);
                    if (why.isEmpty())
                        why = checkChildren(e,
                            { u"NewGenerationPamentRecorderInfo"_s, u"InternetSalesInfo"_s,
                                u"WithHoldings"_s });
                }
                if (why.isEmpty() && info.child(u"Notification"_s)) {
                    // A notification may hold several mailings, and each is checked in turn.
                    for (const Node &m : info.child(u"Notification"_s)->children) {
                        if (m.name != u"Mailing"_s)
                            return u"Notification holds "_s + m.name;
                        why = checkAttributes(m, { u"EnableNotification"_s },
                            { u"EnableNotification"_s, u"To"_s, u"BodyXsltIdentifier"_s,
                                u"EmailAccountIdentifier"_s });
                        if (why.isEmpty())
                            why = checkChildren(m, { u"Subject"_s, u"Attachment"_s });
                        // Returns at once because the next round assigns the reason anew and would
                        // lose this one.
                        if (!why.isEmpty())
                            return why;
                    }
                }
                if (!why.isEmpty())
                    return why;
            }
            return {};
        }
        if (p.name == u"responses"_s) {
            for (const Node &r : p.children) {
                if (r.name != u"DocumentResponseInfo"_s)
                    return u"responses holds "_s + r.name;
                // ResponseStatus has to be there, and the answer to SendDocumentResponse reads it
                // without a test. InvoiceId and Reason may be missing.
                why = checkChildren(r,
                    { u"LineResponses"_s, u"InvoiceId"_s, u"ResponseStatus"_s, u"Reason"_s },
                    { u"ResponseStatus"_s });
                if (why.isEmpty())
                    why = checkOneOf(r.child(u"ResponseStatus"_s),
                        { u"Approved"_s, u"Declined"_s, u"Return"_s });
                if (!why.isEmpty())
                    return why;
            }
            return {};
        }
        if (p.name == u"request"_s) {
            // InvoiceId is allowed but not required, whereas CancelDate is required and may be
            // read directly in the next test.
            why = checkAttributes(p, { u"CancelDate"_s }, { u"InvoiceId"_s, u"CancelDate"_s });
            // The date has to be in ISO form, with or without milliseconds, and has to exist in
            // the calendar: 2024-02-30 is refused.
            if (why.isEmpty()
                && !QDateTime::fromString(*p.attr(u"CancelDate"_s), Qt::ISODateWithMs).isValid())
                why = u"CancelDate holds "_s + *p.attr(u"CancelDate"_s);
            return why.isEmpty() ? checkChildren(p, {}) : why;
        }
        return {};
    }

    // Writes the envelope around what the callback writes. The callback runs before this function
    // returns, so it may capture locals by reference, and it has to close each element it opens or
    // the closing calls here would end the wrong ones.
    HttpReply xmlReply(const std::function<void(QXmlStreamWriter &)> &body, int status = 200)
    {
        HttpReply reply;
        reply.status = status;
        QXmlStreamWriter w(&reply.body);
        w.writeStartDocument();
        // The prefix is fixed because fault() names it inside the text of the fault code.
        w.writeNamespace(kSoapNs, u"s"_s);
        w.writeStartElement(kSoapNs, u"Envelope"_s);
        w.writeStartElement(kSoapNs, u"Body"_s);
        body(w);
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndDocument();
        return reply;
    }

    // Sends the message twice, as the SOAP fault string and inside the service's own detail
    // element, so a client may read either.
    HttpReply fault(const QString &code, const QString &message)
    {
        return xmlReply(
            [&](QXmlStreamWriter &w) {
                w.writeStartElement(kSoapNs, u"Fault"_s);
                // The code is a qualified name written as text, so its prefix has to be the one
                // xmlReply() declares.
                w.writeTextElement(u"faultcode"_s, u"s:"_s + code);
                w.writeTextElement(u"faultstring"_s, message);
                w.writeStartElement(u"detail"_s);
                w.writeStartElement(kTns, u"ServiceFault"_s);
                w.writeTextElement(kTns, u"Message"_s, message);
                w.writeEndElement();
                w.writeEndElement();
                w.writeEndElement();
            },
            500);
    }

} // namespace

bool UyumSoftServer::start()
{
    // The handler captures this object, which therefore has to stay alive and in place while the
    // HTTP server runs.
    return m_http.start([this](const HttpRequest &r) { return answer(r); });
}

void UyumSoftServer::setAccount(const QString &userName, const QString &password)
{
    QMutexLocker lock(&m_mutex);
    m_user = userName;
    m_password = password;
}

// Also drops the answers set for single operations, so it has to be called before setAnswerFor()
// for both to apply.
void UyumSoftServer::setAnswer(Answer answer, const QString &message)
{
    QMutexLocker lock(&m_mutex);
    m_answer = answer;
    m_message = message;
    m_answerFor.clear();
}

// Overrides the general answer for one operation until the next setAnswer(). Setting Success here
// keeps that operation working while the others fail.
void UyumSoftServer::setAnswerFor(const QString &operation, Answer answer, const QString &message)
{
    QMutexLocker lock(&m_mutex);
    m_answerFor.insert(operation, { answer, message });
}

void UyumSoftServer::setUsers(const QList<User> &users)
{
    QMutexLocker lock(&m_mutex);
    m_users = users;
}

// Replaces the numbers that IsEInvoiceUser confirms. The list given to setUsers() is separate and
// serves GetEInvoiceUsers, so a user in that list is not registered by it.
void UyumSoftServer::setRegistered(const QStringList &taxNumbers)
{
    QMutexLocker lock(&m_mutex);
    m_registered = QSet<QString>(taxNumbers.begin(), taxNumbers.end());
}

// Replaces the list but keeps the record of taken ids, so an invoice that returns with an id
// already taken stays hidden from queries for new ones.
void UyumSoftServer::setIncoming(const QList<Incoming> &invoices)
{
    QMutexLocker lock(&m_mutex);
    m_incoming = invoices;
}

// Bytes placed after the XML declaration of GetInboxInvoices answers. An empty value adds nothing.
void UyumSoftServer::setIncomingDoctype(const QByteArray &doctype)
{
    QMutexLocker lock(&m_mutex);
    m_incomingDoctype = doctype;
}

void UyumSoftServer::setUnwrappedLists(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_unwrapped = on;
}

// An empty status makes the status query leave the invoice out. Ids without an entry are reported
// as approved with code 1300.
void UyumSoftServer::setStatus(
    const QString &invoiceId, const QString &status, int code, const QString &message)
{
    QMutexLocker lock(&m_mutex);
    m_status.insert(invoiceId, { status, code, message });
}

QStringList UyumSoftServer::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

QStringList UyumSoftServer::refusals() const
{
    QMutexLocker lock(&m_mutex);
    return m_refusals;
}

QList<QByteArray> UyumSoftServer::requestBodies() const
{
    QMutexLocker lock(&m_mutex);
    return m_bodies;
}

QStringList UyumSoftServer::taken() const
{
    QMutexLocker lock(&m_mutex);
    return m_taken;
}

QStringList UyumSoftServer::events() const
{
    QMutexLocker lock(&m_mutex);
    return m_events;
}

HttpReply UyumSoftServer::answer(const HttpRequest &request)
{
    // Held for the whole request, so requests are answered one after another and a setter takes
    // effect between two of them. Code below has to use the members directly, as the public
    // getters and setters would wait for this lock forever.
    QMutexLocker lock(&m_mutex);
    // A refused request is recorded with its reason and does not appear in calls().
    auto refuse = [this](const QString &why) {
        m_refusals << why;
        return fault(u"Client"_s, u"Geçersiz istek: "_s + why);
    };

    // The path has to match exactly, so even a query string is refused.
    if (request.method != "POST" || request.path != Path)
        return refuse(
            u"%1 %2"_s.arg(QString::fromLatin1(request.method), QString::fromLatin1(request.path)));
    if (!request.header("content-type").startsWith("text/xml"))
        return refuse(u"Content-Type "_s + QString::fromLatin1(request.header("content-type")));
    // Basic credentials are the name, a colon and the password in Base64. The whole header is
    // compared, including the spelling of "Basic".
    const QByteArray basic = "Basic " + (m_user.toUtf8() + ':' + m_password.toUtf8()).toBase64();
    if (request.header("authorization") != basic)
        return refuse(u"HTTP Basic credentials"_s);

    const std::optional<Node> envelope = parse(request.body);
    if (!envelope || envelope->name != u"Envelope"_s || envelope->ns != kSoapNs)
        return refuse(u"not a SOAP 1.1 envelope"_s);

    // The security header: one UsernameToken with the account, a plain-text password, nothing
    // more.
    const Node *header = envelope->child(u"Header"_s);
    // Each lookup passes a missing parent on as null, so one test covers both an absent Header and
    // an absent Security element.
    const Node *security = header ? header->child(u"Security"_s) : nullptr;
    if (!security || security->ns != kWsse)
        return refuse(u"no WS-Security header"_s);
    // The attribute is looked up in the SOAP namespace. A missing one has no value, which also
    // differs from "1" and is refused.
    if (security->attr(kSoapNs, u"mustUnderstand"_s) != u"1"_s)
        return refuse(u"Security without mustUnderstand=\"1\""_s);
    const Node *token = security->child(u"UsernameToken"_s);
    // Exactly one child is allowed, so a timestamp or signature beside the token is refused.
    if (!token || token->ns != kWsse || security->children.size() != 1)
        return refuse(u"Security must hold one UsernameToken"_s);
    QStringList tokenChildren;
    for (const Node &c : token->children)
        tokenChildren << c.name;
    // Fixes the number and order of the children. It also guarantees that the two lookups that
    // follow find something, so they are used without a null test.
    if (tokenChildren != QStringList { u"Username"_s, u"Password"_s })
        return refuse(u"UsernameToken holds "_s + tokenChildren.join(u','));
    const Node *user = token->child(u"Username"_s);
    const Node *password = token->child(u"Password"_s);
    if (user->ns != kWsse || password->ns != kWsse)
        return refuse(u"UsernameToken's children are not in the WS-Security namespace"_s);
    // The Type attribute has no namespace, unlike mustUnderstand above.
    if (password->attr(u"Type"_s) != kPasswordText)
        return refuse(u"Password Type "_s + password->attr(u"Type"_s).value_or(u"(none)"_s));
    // The account has to be right in both places: the HTTP header was compared earlier, and this
    // is the copy in the envelope.
    if (user->text != m_user || password->text != m_password)
        return refuse(u"wrong account in the security header"_s);

    const Node *body = envelope->child(u"Body"_s);
    if (!body || body->ns != kSoapNs || body->children.size() != 1)
        return refuse(u"the body must hold one element"_s);
    // Refers into the envelope tree, which lives until the end of this function.
    const Node &op = body->children.first();
    const QString name = op.name;
    if (op.ns != kTns || !operations().contains(name))
        return refuse(u"unknown operation {%1}%2"_s.arg(op.ns, name));
    const QByteArray action = request.header("soapaction");
    // The quotes are part of the expected value, so an action sent without them is refused.
    const QByteArray expected = '"' + (kTns + u"IIntegration/"_s + name).toUtf8() + '"';
    if (action != expected)
        return refuse(u"SOAPAction %1 for %2"_s.arg(QString::fromUtf8(action), name));
    QStringList params;
    for (const Node &c : op.children)
        params << c.name;
    // Compares names, order and number in one step. From here on op.child() with a listed name
    // cannot be null, and the result branches depend on that.
    if (params != operations().value(name))
        return refuse(u"%1 has the parameters %2"_s.arg(name, params.join(u',')));
    for (const Node &p : op.children) {
        // ValidateInvoice carries a UBL invoice directly as its parameter, so that element is in
        // the UBL invoice namespace instead of the service's.
        const bool invoiceParameter = name == u"ValidateInvoice"_s;
        const QString ns
            = invoiceParameter ? u"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"_s : kTns;
        if (p.ns != ns)
            return refuse(u"%1/%2 is in %3"_s.arg(name, p.name, p.ns));
        const QString why = checkParameter(name, p);
        if (!why.isEmpty())
            return refuse(why);
    }

    // Name and body are added together, so the same index in calls() and requestBodies() means the
    // same request. This happens before the answer is chosen, so calls that get a fault or no
    // reply are recorded too.
    m_calls << name;
    m_bodies << text(op);

    // An answer set for this operation wins over the general one, and its message comes with it.
    const auto [mode, message] = m_answerFor.value(name, { m_answer, m_message });
    switch (mode) {
    case Answer::Fault:
        return fault(u"Server"_s, message);
    case Answer::Http500: {
        HttpReply reply;
        reply.status = 500;
        reply.contentType = "text/plain";
        reply.body = "Internal Server Error";
        return reply;
    }
    case Answer::Empty: {
        HttpReply reply;
        reply.body.clear();
        return reply;
    }
    case Answer::Silence: {
        HttpReply reply;
        reply.never = true;
        return reply;
    }
    case Answer::NoResult:
        // Well-formed SOAP with a response element that has no result inside, which differs from
        // an empty HTTP body.
        return xmlReply([&](QXmlStreamWriter &w) {
            w.writeDefaultNamespace(kTns);
            w.writeEmptyElement(kTns, name + u"Response"_s);
        });
    case Answer::Refusal:
        return xmlReply([&](QXmlStreamWriter &w) {
            w.writeDefaultNamespace(kTns);
            w.writeStartElement(kTns, name + u"Response"_s);
            w.writeStartElement(kTns, name + u"Result"_s);
            w.writeAttribute(u"IsSucceded"_s, u"false"_s);
            w.writeAttribute(u"Message"_s, message);
            // For these three a refusal also states a Value of false. Other operations carry just
            // the verdict and the message.
            if (name == u"IsEInvoiceUser"_s || name == u"SendDocumentResponse"_s
                || name == u"CancelEArchiveInvoice"_s)
                w.writeAttribute(u"Value"_s, u"false"_s);
            w.writeEndElement();
            w.writeEndElement();
        });
    case Answer::Success:
        break;
    }

    // The callback runs inside xmlReply() while the lock is still held, so it may read and change
    // the members.
    HttpReply reply = xmlReply([&](QXmlStreamWriter &w) {
        w.writeDefaultNamespace(kTns);
        w.writeStartElement(kTns, name + u"Response"_s);
        w.writeStartElement(kTns, name + u"Result"_s);
        // Attributes have to be written before any child element, so the verdict comes first and
        // each branch adds its own Value attribute before its elements.
        w.writeAttribute(u"IsSucceded"_s, u"true"_s);
        static const QStringList flagOperations { u"SetXsltView"_s, u"ValidateInvoice"_s,
            u"SetInvoicesTaken"_s, u"SendDraft"_s, u"CancelDraft"_s,
            u"ChangeInvoiceArchiveStatus"_s };
        if (name == u"IsEInvoiceUser"_s) {
            // The answer is a success either way. Whether the number is registered is told by
            // Value alone.
            w.writeAttribute(u"Value"_s,
                m_registered.contains(op.child(u"vknTckn"_s)->text) ? u"true"_s : u"false"_s);
        } else if (flagOperations.contains(name)) {
            w.writeAttribute(u"Value"_s, u"true"_s);
        } else if (name.endsWith(u"InvoiceStatusWithLogs"_s)) {
            // Unlike the results, a log entry carries its message as an element.
            for (const Node &id : op.child(u"invoiceIds"_s)->children) {
                // One entry for each id asked for, in the order of the request, with the same
                // fixed state for all of them.
                w.writeStartElement(kTns, u"Value"_s);
                w.writeAttribute(u"Status"_s, u"Approved"_s);
                w.writeAttribute(u"StatusCode"_s, u"1300"_s);
                w.writeAttribute(u"InvoiceId"_s, id.text);
                w.writeAttribute(u"EnvelopeStatusCode"_s, u"1300"_s);
                w.writeTextElement(kTns, u"LocalDocumentId"_s, u"L-"_s + id.text);
                w.writeStartElement(kTns, u"Logs"_s);
                w.writeTextElement(kTns, u"Creator"_s, u"GIB"_s);
                w.writeTextElement(kTns, u"CreateDateUtc"_s, u"2024-03-15T10:00:00Z"_s);
                w.writeTextElement(kTns, u"Type"_s, u"1"_s);
                w.writeTextElement(kTns, u"Message"_s, u"Alıcıya ulaştı"_s);
                w.writeEndElement();
                w.writeEndElement();
            }
        } else if (name.endsWith(u"InvoiceData"_s) || name.endsWith(u"InvoicePdf"_s)) {
            // Serves the single-invoice data and PDF operations. The content is the same short PDF
            // marker in Base64 whatever the id, and the id is echoed so that a client can match
            // it.
            w.writeStartElement(kTns, u"Value"_s);
            w.writeAttribute(u"InvoiceId"_s, op.child(u"invoiceId"_s)->text);
            w.writeTextElement(
                kTns, u"Data"_s, QString::fromLatin1(QByteArray("%PDF-1.4").toBase64()));
            w.writeEndElement();
        } else if (name.endsWith(u"InvoiceList"_s)) {
            // Echoes the requested page and always lists one fixed draft-like entry, whatever the
            // filters say.
            w.writeStartElement(kTns, u"Value"_s);
            for (const QString &a : { u"PageIndex"_s, u"PageSize"_s })
                w.writeAttribute(a, *op.child(u"query"_s)->attr(a));
            w.writeAttribute(u"TotalCount"_s, u"1"_s);
            w.writeAttribute(u"TotalPages"_s, u"1"_s);
            w.writeStartElement(kTns, u"Items"_s);
            w.writeTextElement(kTns, u"InvoiceId"_s, u"L-1"_s);
            w.writeTextElement(kTns, u"Type"_s, u"BaseInvoice"_s);
            w.writeTextElement(kTns, u"Status"_s, u"NotSend"_s);
            w.writeTextElement(kTns, u"StatusCode"_s, u"10"_s);
            w.writeTextElement(kTns, u"Message"_s, u"Gönderilmedi"_s);
            // The date is sent as a nil element rather than left out, so a reader has to cope with
            // an element that is present but has no value.
            w.writeStartElement(kTns, u"ExecutionDate"_s);
            w.writeAttribute(kXsi, u"nil"_s, u"true"_s);
            w.writeEndElement();
            w.writeTextElement(kTns, u"PayableAmount"_s, u"118.5"_s);
            w.writeEndElement();
            w.writeEndElement();
        } else if (name == u"GetOutboxInvoices"_s) {
            // The outbox is answered as an empty page with totals of 0, showing a success without
            // items.
            w.writeStartElement(kTns, u"Value"_s);
            for (const QString &a : { u"PageIndex"_s, u"PageSize"_s })
                w.writeAttribute(a, *op.child(u"query"_s)->attr(a));
            w.writeAttribute(u"TotalCount"_s, u"0"_s);
            w.writeAttribute(u"TotalPages"_s, u"0"_s);
            w.writeEndElement();
        } else if (name == u"SendDocumentResponse"_s) {
            w.writeAttribute(u"Value"_s, u"true"_s);
            for (const Node &r : op.child(u"responses"_s)->children) {
                const Node *id = r.child(u"InvoiceId"_s);
                const Node *reason = r.child(u"Reason"_s);
                // An event reads as id, status and reason with a space between them. Missing
                // optional parts become empty text but keep their spaces, so a decline of A-1
                // without a reason is "A-1 Declined " with a space at the end.
                m_events << u"%1 %2 %3"_s.arg(id ? id->text : QString(),
                    r.child(u"ResponseStatus"_s)->text, reason ? reason->text : QString());
            }
        } else if (name == u"CancelEArchiveInvoice"_s) {
            w.writeAttribute(u"Value"_s, u"true"_s);
            const Node *req = op.child(u"request"_s);
            // CancelDate was required by checkParameter() and is read directly, while InvoiceId
            // may be missing and then leaves an empty start.
            m_events << u"%1 cancelled %2"_s.arg(
                req->attr(u"InvoiceId"_s).value_or(QString()), *req->attr(u"CancelDate"_s));
        } else if (name == u"GetEInvoiceUsers"_s) {
            const Node *page = op.child(u"pagination"_s);
            const int index = page->attr(u"PageIndex"_s)->toInt();
            // A page size of 0 or text that is no number becomes 1, which keeps the division below
            // from failing.
            const int size = qMax(1, page->attr(u"PageSize"_s)->toInt());
            // Rounds up: 5 users with a size of 2 give (5 + 2 - 1) / 2 = 3 pages.
            const int pages = int((m_users.size() + size - 1) / size);
            w.writeStartElement(kTns, u"Value"_s);
            w.writeAttribute(u"PageIndex"_s, QString::number(index));
            w.writeAttribute(u"PageSize"_s, QString::number(size));
            w.writeAttribute(u"TotalCount"_s, QString::number(m_users.size()));
            w.writeAttribute(u"TotalPages"_s, QString::number(pages));
            // Pages count from 0. With 5 users and a size of 2, page 2 starts at 4 and stops at 5,
            // giving one user. A page past the end starts beyond the list and gives none, though
            // the totals are still sent.
            for (qsizetype i = qsizetype(index) * size;
                 i < qMin(m_users.size(), qsizetype(index + 1) * size); ++i) {
                const User &u = m_users[i];
                w.writeStartElement(kTns, u"Items"_s);
                w.writeAttribute(u"Identifier"_s, u.identifier);
                w.writeAttribute(u"PostboxAlias"_s, u.alias);
                w.writeAttribute(u"Title"_s, u.title);
                w.writeAttribute(u"Type"_s, u.type);
                w.writeAttribute(u"SystemCreateDate"_s, u.created);
                w.writeAttribute(u"Enabled"_s, u"true"_s);
                w.writeEndElement();
            }
            w.writeEndElement();
        } else if (name == u"GetInboxInvoices"_s) {
            const Node *query = op.child(u"query"_s);
            const bool setTaken = query->attr(u"SetTaken"_s) == u"true"_s;
            const bool onlyNew = query->attr(u"OnlyNewestInvoices"_s) == u"true"_s;
            // The selection is made before any invoice is marked as taken, so those marked by this
            // request are still in its answer. The page size is echoed but does not limit the
            // list, hence the single page in the totals.
            QList<Incoming> page;
            for (const Incoming &inv : m_incoming) {
                if (!onlyNew || !m_taken.contains(inv.id))
                    page << inv;
            }
            w.writeStartElement(kTns, u"Value"_s);
            w.writeAttribute(u"PageIndex"_s, *query->attr(u"PageIndex"_s));
            w.writeAttribute(u"PageSize"_s, *query->attr(u"PageSize"_s));
            w.writeAttribute(u"TotalCount"_s, QString::number(page.size()));
            w.writeAttribute(u"TotalPages"_s, u"1"_s);
            // In the normal shape one Items element wraps InvoiceInfo elements. In the unwrapped
            // shape each invoice is itself an Items element directly under Value.
            if (!m_unwrapped)
                w.writeStartElement(kTns, u"Items"_s);
            for (const Incoming &inv : page) {
                w.writeStartElement(kTns, m_unwrapped ? u"Items"_s : u"InvoiceInfo"_s);
                w.writeAttribute(u"LocalDocumentId"_s, inv.id);
                w.writeStartElement(kTns, u"Invoice"_s);
                // Declared on the Invoice element so that the content inside can use the cbc and
                // cac prefixes, also when it is raw text put in later.
                w.writeNamespace(kUblNs[0], u"cbc"_s);
                w.writeNamespace(kUblNs[1], u"cac"_s);
                // A raw document goes in after the answer is written, in place of its mark.
                if (inv.raw) {
                    // The replacement after writing searches for exactly this comment, so both
                    // texts have to change together. XML forbids two hyphens in a row in a
                    // comment, so the id must not contain them.
                    w.writeComment(u"incoming:"_s + inv.id);
                    w.writeEndElement();
                    w.writeTextElement(kTns, u"Scenario"_s, u"eInvoice"_s);
                    w.writeEndElement();
                    // Marks the invoice once, however often it is fetched. Later queries for the
                    // newest invoices then leave it out.
                    if (setTaken && !m_taken.contains(inv.id))
                        m_taken << inv.id;
                    continue;
                }
                // The UBL content as the service keeps it, written through unchanged.
                QXmlStreamReader r(
                    u"<x xmlns:cbc=\"%1\" xmlns:cac=\"%2\">"_s.arg(kUblNs[0], kUblNs[1]).toUtf8()
                    + inv.invoiceXml + "</x>");
                // Steps into the wrapper, which exists to declare the prefixes and to give the
                // fragment a single root. The wrapper itself is not copied.
                r.readNextStartElement();
                while (!r.atEnd()) {
                    r.readNext();
                    // The closing tag of the wrapper ends the copy before it is written, as its
                    // start tag was not written either.
                    if (r.isEndElement() && r.name() == u"x"_s)
                        break;
                    w.writeCurrentToken(r);
                }
                w.writeEndElement();
                w.writeTextElement(kTns, u"Scenario"_s, u"eInvoice"_s);
                w.writeEndElement();
                if (setTaken && !m_taken.contains(inv.id))
                    m_taken << inv.id;
            }
            if (!m_unwrapped)
                w.writeEndElement();
            w.writeEndElement();
        } else if (name == u"QueryInboxInvoiceStatus"_s || name == u"QueryOutboxInvoiceStatus"_s) {
            for (const Node &id : op.child(u"invoiceIds"_s)->children) {
                // An id without an entry gets the default of approved with code 1300, so a test
                // sets only the states that differ.
                const auto [status, code, msg]
                    = m_status.value(id.text, { u"Approved"_s, 1300, QString() });
                // An invoice the service does not know has no entry.
                if (status.isEmpty())
                    continue;
                w.writeStartElement(kTns, u"Value"_s);
                w.writeAttribute(u"Status"_s, status);
                w.writeAttribute(u"StatusCode"_s, QString::number(code));
                w.writeAttribute(u"InvoiceId"_s, id.text);
                // The attribute is left out when there is no text, so a client has to handle its
                // absence.
                if (!msg.isEmpty())
                    w.writeAttribute(u"Message"_s, msg);
                w.writeEndElement();
            }
        } else if (name == u"SendInvoice"_s || name == u"SaveAsDraft"_s) {
            for (const Node &info : op.child(u"invoices"_s)->children) {
                // An invoice info may come without an invoice, and an invoice without UUID or ID,
                // since the checks require neither. The answer then holds empty attributes.
                const Node *inv = info.child(u"Invoice"_s);
                const Node *uuid = inv ? inv->child(u"UUID"_s) : nullptr;
                const Node *number = inv ? inv->child(u"ID"_s) : nullptr;
                w.writeStartElement(kTns, u"Value"_s);
                w.writeAttribute(u"Id"_s, uuid ? uuid->text : QString());
                w.writeAttribute(u"Number"_s, number ? number->text : QString());
                // Only eArchive is answered as such. A request for Automated comes back as
                // eInvoice, while the event below keeps the scenario as requested.
                w.writeAttribute(u"InvoiceScenario"_s,
                    info.child(u"Scenario"_s)->text == u"eArchive"_s ? u"eArchive"_s
                                                                     : u"eInvoice"_s);
                w.writeEndElement();
                // Sending and saving a draft leave the same form of event, so calls() is needed to
                // tell them apart.
                m_events << u"%1 sent as %2"_s.arg(
                    uuid ? uuid->text : QString(), info.child(u"Scenario"_s)->text);
            }
        }
        // An operation without a branch of its own, such as CloneInvoices, ends up here with a
        // result that holds just the success attribute.
        w.writeEndElement();
        w.writeEndElement();
    });
    // Raw documents are put in as bytes after writing because the XML writer would escape them. An
    // incoming invoice that was not on the page has no mark in the reply, and replacing it changes
    // nothing.
    if (name == u"GetInboxInvoices"_s) {
        for (const Incoming &inv : std::as_const(m_incoming))
            if (inv.raw)
                reply.body.replace("<!--incoming:" + inv.id.toUtf8() + "-->", inv.invoiceXml);
        if (!m_incomingDoctype.isEmpty()) {
            // A document type has to follow the XML declaration and precede the root element. The
            // first "?>" closes the declaration, and adding 2 moves past it. Without a declaration
            // the text goes to the very start.
            const qsizetype declared = reply.body.indexOf("?>");
            reply.body.insert(declared < 0 ? 0 : declared + 2, m_incomingDoctype);
        }
    }
    return reply;
}

} // namespace vp::test
