/*
 * Talks to an e-archive SOAP service: it turns request structures into XML elements, sends them
 * and reads the answers back into structures. The constructor describes the operations and types,
 * and a client has to be set before the first operation runs. Each operation follows the same
 * path: request() makes the root with its header, the method appends its own content, call() sends
 * it, and the answer is read field by field. Errors arrive in two ways: a SOAP fault is thrown,
 * while an ERROR_TYPE inside a normal answer is returned in the result, so callers have to check
 * both.
 */
#include "einvoice/integrators/izibiz/efaturaarchiveport.h"

using namespace Qt::StringLiterals;

namespace vp::izibiz {

namespace {

    // INTERNET is the only value tested for; whatever else comes in is sent as NORMAL.
    QString typeText(EARSIV_TYPE_VALUE value)
    {
        return value == EARSIV_TYPE_VALUE::INTERNET ? u"INTERNET"_s : u"NORMAL"_s;
    }

    QString subStatusText(SUB_STATUS_VALUE value)
    {
        return value == SUB_STATUS_VALUE::NEW ? u"NEW"_s : u"DRAFT"_s;
    }

    // An unset flag writes no element at all, which is different from sending "N": the service
    // then sees that nothing was stated.
    void writeFlag(soap::SoapElement &parent, const QString &name, std::optional<FLAG_VALUE> flag)
    {
        if (flag)
            addUnqualified(parent, name, flagText(*flag));
    }

    // Writes one invoice with its archive settings under the parent. The children go out in the
    // order of these calls, so moving a line changes the message. Plain members are always
    // written, optional ones only when they hold a value.
    void writeProperties(soap::SoapElement &parent, const INVOICE_PROPERTIES &p)
    {
        soap::SoapElement &e = addUnqualified(parent, u"INVOICE_PROPERTIES"_s);
        addUnqualified(e, u"EARSIV_FLAG"_s, flagText(p.EARSIV_FLAG));
        const EARSIV_PROPERTIES &a = p.EARSIV_PROPERTIES;
        soap::SoapElement &ap = addUnqualified(e, u"EARSIV_PROPERTIES"_s);
        addUnqualified(ap, u"EARSIV_TYPE"_s, typeText(a.EARSIV_TYPE));
        writeFlag(ap, u"EARSIV_EMAIL_FLAG"_s, a.EARSIV_EMAIL_FLAG);
        // The element is repeated for each address; an empty list leaves it out.
        for (const QString &mail : a.EARSIV_EMAIL)
            addUnqualified(ap, u"EARSIV_EMAIL"_s, mail);
        if (a.SUB_STATUS)
            addUnqualified(ap, u"SUB_STATUS"_s, subStatusText(*a.SUB_STATUS));
        if (a.ARCH_INVOICE_ID)
            addUnqualified(ap, u"ARCH_INVOICE_ID"_s, QString::number(*a.ARCH_INVOICE_ID));
        if (a.SERI)
            addUnqualified(ap, u"SERI"_s, *a.SERI);
        writeFlag(ap, u"EARCHIVE_TEST_FLAG"_s, a.EARCHIVE_TEST_FLAG);
        // The whole block is left out when unset. When it is set but holds no values, an empty
        // PDF_PROPERTIES element is still sent.
        if (p.PDF_PROPERTIES) {
            const PDF_PROPERTIES &f = *p.PDF_PROPERTIES;
            soap::SoapElement &pdf = addUnqualified(e, u"PDF_PROPERTIES"_s);
            writeFlag(pdf, u"EARSIV_PDF_FLAG"_s, f.EARSIV_PDF_FLAG);
            writeFlag(pdf, u"PDF_SIGNATURE_FLAG"_s, f.PDF_SIGNATURE_FLAG);
            if (f.PDF_NAME)
                addUnqualified(pdf, u"PDF_NAME"_s, *f.PDF_NAME);
            if (f.EARCHIVE_PDF_XSLT_FILENAME)
                addUnqualified(pdf, u"EARCHIVE_PDF_XSLT_FILENAME"_s, *f.EARCHIVE_PDF_XSLT_FILENAME);
            if (f.PDF_CONTENT)
                writeBase64(pdf, u"PDF_CONTENT"_s, *f.PDF_CONTENT);
            if (f.EARCHIVE_PDF_VISUALSIGN_FILE)
                addUnqualified(
                    pdf, u"EARCHIVE_PDF_VISUALSIGN_FILE"_s, *f.EARCHIVE_PDF_VISUALSIGN_FILE);
        }
        if (p.ARCHIVE_NOTE)
            addUnqualified(e, u"ARCHIVE_NOTE"_s, *p.ARCHIVE_NOTE);
        writeBase64(e, u"INVOICE_CONTENT"_s, p.INVOICE_CONTENT);
    }

} // namespace

QString flagText(FLAG_VALUE value) { return value == FLAG_VALUE::Y ? u"Y"_s : u"N"_s; }

EFaturaArchivePort::EFaturaArchivePort(const Namespaces &namespaces)
    : m_ns(namespaces)
    , m_description(u"EFaturaArchivePort"_s)
{
    soap::ServiceDescription &d = m_description;
    d.targetNamespace = m_ns.archive();
    d.charset = u"UTF-8"_s;
    d.style = soap::SoapStyle::DocumentBare;
    d.soapActionPattern = QString();
    // Pairs an operation with its request and response element names, which share a stem that may
    // differ from the operation name: WriteToArchiveExtended with the stem ArchiveInvoiceExtended
    // gives ArchiveInvoiceExtendedRequest and ArchiveInvoiceExtendedResponse. The methods below
    // pass the operation name to call() and the element name to request(), so both have to agree
    // with this table.
    const auto op = [](const QString &name, const QString &element) {
        return QPair<QString, QPair<QString, QString>> { name,
            { element + u"Request"_s, element + u"Response"_s } };
    };
    addBareOperations(d,
        { op(u"WriteToArchive"_s, u"ArchiveInvoiceWrite"_s),
            op(u"ReadFromArchive"_s, u"ArchiveInvoiceRead"_s),
            op(u"CopyToArchive"_s, u"ArchiveInvoiceCopy"_s),
            op(u"ArchiveGenericDocument"_s, u"ArchiveGenericDocument"_s),
            op(u"GenericRead"_s, u"GenericRead"_s),
            op(u"WriteToArchiveExtended"_s, u"ArchiveInvoiceExtended"_s),
            op(u"ArchiveGetInvoiceInfo"_s, u"ArchiveGetInvoiceInfo"_s),
            op(u"ReadEArchiveReport"_s, u"ReadEArchiveReport"_s),
            op(u"CancelEArchiveInvoice"_s, u"CancelEArchiveInvoice"_s),
            op(u"GetEArchiveReport"_s, u"GetEArchiveReport"_s),
            op(u"GetEArchiveInvoice"_s, u"GetEArchiveInvoice"_s),
            op(u"GetEArchiveInvoiceStatus"_s, u"GetEArchiveInvoiceStatus"_s),
            op(u"CancelEDefter"_s, u"CancelEDefter"_s),
            op(u"GetGenericArchiveByPeriod"_s, u"GetGenericArchiveByPeriod"_s),
            op(u"GetGenericArchiveStatus"_s, u"GetGenericArchiveStatus"_s),
            op(u"GetEmailEarchiveInvoice"_s, u"GetEmailEarchiveInvoice"_s) });
    // The types belong to three namespaces: the header, return and error types to the entity one,
    // base64Binary to the XML MIME one, and the invoice types to the archive one.
    soap::TypeRegistry &t = d.types;
    for (const QString &type :
        { u"REQUEST_HEADERType"_s, u"REQUEST_RETURNType"_s, u"REQUEST_ERRORType"_s })
        t.registerType(type, type, m_ns.entity());
    // The member name and the name in the XML differ here: CLIENT_TXN_ID travels as TXN_ID.
    t.registerMember(u"REQUEST_ERRORType"_s, u"CLIENT_TXN_ID"_s, u"TXN_ID"_s);
    t.registerType(u"base64Binary"_s, u"base64Binary"_s, kXmlMimeNs);
    t.registerMember(u"base64Binary"_s, u"contentType"_s, u"contentType"_s, kXmlMimeNs, true);
    for (const QString &type : { u"INVOICE_PROPERTIES"_s, u"EARSIV_PROPERTIES"_s,
             u"PDF_PROPERTIES"_s, u"CancelEArsivInvoiceContent"_s, u"EARCHIVE_INVOICE"_s,
             u"HEADER"_s, u"FLAG_VALUE"_s, u"EARSIV_TYPE_VALUE"_s, u"SUB_STATUS_VALUE"_s })
        t.registerType(type, type, m_ns.archive());
    t.registerListItem(u"ArchiveInvoiceExtendedContent"_s, u"INVOICE_PROPERTIES"_s);
}

EFaturaArchivePort::~EFaturaArchivePort() = default;

// Takes ownership of the client and drops the one held before. It has to come before any
// operation, because the constructor sets no client and call() dereferences the pointer.
void EFaturaArchivePort::setClient(std::unique_ptr<soap::SoapClient> client)
{
    m_client = std::move(client);
}

// The root element is qualified with the archive namespace, while the methods add their children
// unqualified. The header is written here so that it precedes the content they append.
soap::SoapElement EFaturaArchivePort::request(
    const QString &element, const REQUEST_HEADERType &header) const
{
    soap::SoapElement e(m_ns.archive(), element);
    writeHeader(e, header, true);
    return e;
}

// Sends one request body and returns a copy of the result element, so the caller's element does
// not depend on the client's answer. A fault that carries the service's own error detail is
// rethrown as IziBizFault with that detail read.
soap::SoapElement EFaturaArchivePort::call(const QString &operation, const soap::SoapElement &body)
{
    try {
        // This handler stands before the general one so that an already converted fault passes
        // through unchanged instead of being wrapped again.
        return *m_client->call(operation, { body }).result();
    } catch (const IziBizFault &) {
        throw;
    } catch (const soap::SoapFault &fault) {
        // Without this detail there is nothing to convert, and the plain rethrow keeps the
        // original fault. The null check has to come first, since the result of readError is
        // dereferenced below.
        const soap::SoapElement *detail = fault.detail().find(u"RequestFault/RequestFaultResponse");
        if (!detail)
            throw;
        throw IziBizFault(fault, *readError(detail));
    }
}

// Sends all invoices of the request in one call, as repeated INVOICE_PROPERTIES under a single
// content element. That element is sent even when the list is empty. The answer carries one
// INVOICE_ID, not one for each invoice.
ArchiveInvoiceExtendedResponse EFaturaArchivePort::WriteToArchiveExtended(
    const ArchiveInvoiceExtendedRequest &r)
{
    soap::SoapElement e = request(u"ArchiveInvoiceExtendedRequest"_s, r.REQUEST_HEADER);
    soap::SoapElement &content = addUnqualified(e, u"ArchiveInvoiceExtendedContent"_s);
    for (const INVOICE_PROPERTIES &p : r.ArchiveInvoiceExtendedContent)
        writeProperties(content, p);
    const soap::SoapElement answer = call(u"WriteToArchiveExtended"_s, e);
    return { readReturn(answer), readError(answer.child(u"ERROR_TYPE")),
        optionalText(answer, u"INVOICE_ID") };
}

GetEmailEarchiveInvoiceResponse EFaturaArchivePort::GetEmailEarchiveInvoice(
    const GetEmailEarchiveInvoiceRequest &r)
{
    soap::SoapElement e = request(u"GetEmailEarchiveInvoiceRequest"_s, r.REQUEST_HEADER);
    addUnqualified(e, u"FATURA_UUID"_s, r.FATURA_UUID);
    if (r.FATURA_ID)
        addUnqualified(e, u"FATURA_ID"_s, *r.FATURA_ID);
    if (r.EMAIL)
        addUnqualified(e, u"EMAIL"_s, *r.EMAIL);
    const soap::SoapElement answer = call(u"GetEmailEarchiveInvoice"_s, e);
    GetEmailEarchiveInvoiceResponse result;
    // Without a document in the answer this member keeps its initial value, and the return and
    // error parts are still read. The content type is an attribute in the XML MIME namespace, so
    // it has to be looked up with that namespace.
    if (const soap::SoapElement *doc = answer.child(u"GEN_ARCHIVE_DOC"))
        result.GEN_ARCHIVE_DOC = base64Binary { soap::parseXsdBase64(doc->text),
            doc->attribute(u"contentType", kXmlMimeNs) };
    result.REQUEST_RETURN = readReturn(answer);
    result.ERROR_TYPE = readError(answer.child(u"ERROR_TYPE"));
    return result;
}

CancelEArchiveInvoiceResponse EFaturaArchivePort::CancelEArchiveInvoice(
    const CancelEArchiveInvoiceRequest &r)
{
    soap::SoapElement e = request(u"CancelEArchiveInvoiceRequest"_s, r.REQUEST_HEADER);
    // The content element is repeated directly under the request, once for each invoice to cancel,
    // without the enclosing element that WriteToArchiveExtended uses. Only FATURA_UUID is written
    // unconditionally; the other fields appear when set.
    for (const CancelEArsivInvoiceContent &c : r.CancelEArsivInvoiceContent) {
        soap::SoapElement &item = addUnqualified(e, u"CancelEArsivInvoiceContent"_s);
        writeFlag(item, u"UPLOAD_FLAG"_s, c.UPLOAD_FLAG);
        addUnqualified(item, u"FATURA_UUID"_s, c.FATURA_UUID);
        if (c.FATURA_ID)
            addUnqualified(item, u"FATURA_ID"_s, *c.FATURA_ID);
        if (c.EARSIV_CANCEL_EMAIL)
            addUnqualified(item, u"EARSIV_CANCEL_EMAIL"_s, *c.EARSIV_CANCEL_EMAIL);
        if (c.IPTAL_TARIHI)
            addUnqualified(item, u"IPTAL_TARIHI"_s, soap::xsdDate(*c.IPTAL_TARIHI));
        if (c.TOPLAM_TUTAR)
            addUnqualified(item, u"TOPLAM_TUTAR"_s, soap::xsdDecimal(*c.TOPLAM_TUTAR));
        if (c.INVOICE_CONTENT)
            writeBase64(item, u"INVOICE_CONTENT"_s, *c.INVOICE_CONTENT);
    }
    const soap::SoapElement answer = call(u"CancelEArchiveInvoice"_s, e);
    return { readReturn(answer), readError(answer.child(u"ERROR_TYPE")) };
}

GetEArchiveInvoiceStatusResponse EFaturaArchivePort::GetEArchiveInvoiceStatus(
    const GetEArchiveInvoiceStatusRequest &r)
{
    soap::SoapElement e = request(u"GetEArchiveInvoiceStatusRequest"_s, r.REQUEST_HEADER);
    for (const QString &uuid : r.UUID)
        addUnqualified(e, u"UUID"_s, uuid);
    const soap::SoapElement answer = call(u"GetEArchiveInvoiceStatus"_s, e);
    GetEArchiveInvoiceStatusResponse result;
    // Items keep the order of the answer, and nothing here pairs them with the UUIDs asked for, so
    // match them by the UUID in the header and not by position. An INVOICE without a HEADER is
    // still appended, with its header unset.
    for (const soap::SoapElement *invoice : answer.childrenNamed(u"INVOICE")) {
        EARCHIVE_INVOICE item;
        if (const soap::SoapElement *h = invoice->child(u"HEADER")) {
            ARCHIVE_HEADER &header = item.HEADER.emplace();
            header.INVOICE_ID = optionalText(*h, u"INVOICE_ID");
            header.PROFILE = optionalText(*h, u"PROFILE");
            header.UUID = optionalText(*h, u"UUID");
            header.INVOICE_DATE = optionalText(*h, u"INVOICE_DATE");
            header.STATUS = optionalText(*h, u"STATUS");
            header.STATUS_DESC = optionalText(*h, u"STATUS_DESC");
            header.EMAIL_STATUS = optionalText(*h, u"EMAIL_STATUS");
            header.EMAIL_STATUS_DESC = optionalText(*h, u"EMAIL_STATUS_DESC");
            // A missing REPORT_ID stays unset. Surrounding blanks are dropped, so " 42 " gives 42,
            // while text that is not an integer gives 0, as toInt does on failure.
            if (const auto id = optionalText(*h, u"REPORT_ID"))
                header.REPORT_ID = id->trimmed().toInt();
        }
        result.INVOICE.append(item);
    }
    result.REQUEST_RETURN = readReturn(answer);
    result.ERROR_TYPE = readError(answer.child(u"ERROR_TYPE"));
    return result;
}

} // namespace vp::izibiz
