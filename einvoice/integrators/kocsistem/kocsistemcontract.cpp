/*
 * Turns typed requests of two SOAP services into request elements and reads the answers back into
 * plain value types. Each service class fills its description in the constructor, then takes
 * ownership of a client through setClient, which has to happen before the first operation because
 * the operations use the client without testing it. A request leaves out members that are not set,
 * and an answer keeps an absent or nil member apart from an empty one. ConnectorSoap builds each
 * request in its own method and mostly throws when the result is missing, whereas IProcess sends
 * its requests through one shared call that returns nullopt instead.
 */
#include "einvoice/integrators/kocsistem/kocsistemcontract.h"

using namespace Qt::StringLiterals;

namespace vp::kocsistem {

namespace {
    // An unqualified member of the connector's document types.
    soap::SoapElement &member(soap::SoapElement &parent, const QString &name, const QString &text)
    {
        // The empty namespace is what leaves the member unqualified. The returned reference is the
        // child held by the parent, so an attribute set through it ends up in the request.
        return parent.add(soap::SoapElement(QString(), name, text));
    }

    // Gives nullopt for a child that is missing or nil, but an empty string for one that is
    // present without text, so callers can tell "not given" from "given empty".
    std::optional<QString> childValue(const soap::SoapElement &e, QStringView name)
    {
        const soap::SoapElement *c = e.child(name);
        if (!c || c->isNil())
            return std::nullopt;
        return c->text;
    }
} // namespace

// The header element is named UserCredentials, without the digit of the class name, and belongs to
// the namespace passed in.
UserCredentials2::UserCredentials2(
    const QString &ns, std::optional<QString> userName, std::optional<QString> password)
    : soap::SoapHeader(ns, u"UserCredentials"_s)
    , UserName(std::move(userName))
    , Password(std::move(password))
{
}

soap::SoapElement UserCredentials2::toElement() const
{
    soap::SoapElement e = soap::SoapHeader::toElement();
    // Whatever children the base put in are dropped, so the header holds only the credentials
    // added below; the rest of the base element is kept.
    e.children.clear();
    if (UserName)
        e.add(u"UserName"_s, *UserName);
    if (Password)
        e.add(u"Password"_s, *Password);
    return e;
}

// These spellings go on the wire and have to match the enum values registered in the ConnectorSoap
// constructor. A value outside the enum falls through the switch and gives an empty string.
QString acceptanceStatusName(INVOICE_ACCEPTANCE_STATUS value)
{
    switch (value) {
    case INVOICE_ACCEPTANCE_STATUS::BEKLEMEDE:
        return u"BEKLEMEDE"_s;
    case INVOICE_ACCEPTANCE_STATUS::KABUL:
        return u"KABUL"_s;
    case INVOICE_ACCEPTANCE_STATUS::RED:
        return u"RED"_s;
    case INVOICE_ACCEPTANCE_STATUS::IADE:
        return u"IADE"_s;
    }
    return {};
}

// The returned text is the wire value, so it must not be translated or respelled. A value outside
// the enum gives an empty string.
QString printTypeName(eInvoicePrintTypeEnum value)
{
    switch (value) {
    case eInvoicePrintTypeEnum::Gonderilmeyecek:
        return u"Gonderilmeyecek"_s;
    case eInvoicePrintTypeEnum::EpostaYoluylaEkOlarak:
        return u"EpostaYoluylaEkOlarak"_s;
    case eInvoicePrintTypeEnum::EpostaYoluylaGuvenliBaglanti:
        return u"EpostaYoluylaGuvenliBaglanti"_s;
    case eInvoicePrintTypeEnum::PostaYoluylaKagitCikti:
        return u"PostaYoluylaKagitCikti"_s;
    }
    return {};
}

// Unlike its neighbours this has no empty fallback: everything other than Elektronik is sent as
// Kagit, including an enumerator added later.
QString sendTypeName(eInvoiceSendTypeEnum value)
{
    return value == eInvoiceSendTypeEnum::Elektronik ? u"Elektronik"_s : u"Kagit"_s;
}

QString invoiceTypeName(eInvoiceTypeEnum value)
{
    switch (value) {
    case eInvoiceTypeEnum::Normal:
        return u"Normal"_s;
    case eInvoiceTypeEnum::Internet:
        return u"Internet"_s;
    case eInvoiceTypeEnum::Abone:
        return u"Abone"_s;
    case eInvoiceTypeEnum::Diger:
        return u"Diger"_s;
    }
    return {};
}

// ---- ConnectorSoap

ConnectorSoap::ConnectorSoap(const QString &ns)
    : m_ns(ns)
    , m_description(u"ConnectorSoap"_s)
{
    // A reference, not a copy: the lines below fill m_description itself.
    soap::ServiceDescription &d = m_description;
    d.targetNamespace = m_ns;
    d.charset = u"utf-8"_s;
    d.style = soap::SoapStyle::DocumentWrapped;
    // The slash is added here, so a namespace "urn:x" gives the pattern "urn:x/%operationName%";
    // one that already ends in a slash would get two.
    d.soapActionPattern = m_ns + u"/%operationName%"_s;
    // The flag tells whether the answer carries a result element. It is false for the two
    // operations that set an acceptance status, whose answers have nothing to read.
    const QList<QPair<QString, bool>> operations = { { u"getDocumentByUUID"_s, true },
        { u"setAcceptanceStatusByUUID"_s, false },
        { u"setAcceptanceStatusAndDescriptionByUUID"_s, false }, { u"TestServiceChange"_s, true },
        { u"getDocument"_s, true }, { u"setDocumentResponse"_s, true }, { u"sendDocument"_s, true },
        { u"getApplicationResponse"_s, true }, { u"getDocumentStatus"_s, true },
        { u"getUserList"_s, true }, { u"TaxPayerQuery"_s, true },
        { u"GetApplicationResponseStatus"_s, true } };
    for (const auto &[name, result] : operations) {
        soap::OperationInfo op;
        op.name = name;
        // The result element is named after the operation, for example sendDocumentResult for
        // sendDocument.
        if (result)
            op.resultElement = name + u"Result"_s;
        // With the result declared optional, the methods below test answer.result() for null
        // themselves and decide what a missing one means.
        op.resultOptional = true;
        d.addOperation(op);
    }
    for (const QString &type : { u"documentType"_s, u"documentReturnType"_s,
             u"getAppRespRequestType"_s, u"getAppRespResponseType"_s, u"UserList"_s, u"User"_s,
             u"RevenueAdministrationUser"_s, u"UserCredentials"_s })
        d.types.registerType(type, type, m_ns);
    // The program name carries an underscore that the schema name lacks, so this type cannot go
    // through the loop above, which registers one name for both.
    d.types.registerType(u"Type_"_s, u"Type"_s, m_ns);
    d.types.registerType(u"base64Binary"_s, u"base64Binary"_s, kXmlMimeNs);
    // contentType is registered in the XML MIME namespace, the same one in which sendDocument
    // writes it as an attribute of binaryData.
    d.types.registerMember(u"base64Binary"_s, u"contentType"_s, u"contentType"_s, kXmlMimeNs, true);
    // The empty namespace marks these members as unqualified, in agreement with how member()
    // writes them.
    for (const QString &m : { u"fileName"_s, u"binaryData"_s, u"hash"_s })
        d.types.registerMember(u"documentType"_s, m, m, QString());
    for (const QString &m : { u"msg"_s, u"hash"_s })
        d.types.registerMember(u"documentReturnType"_s, m, m, QString());
    d.types.registerMember(
        u"getAppRespRequestType"_s, u"instanceIdentifier"_s, u"instanceIdentifier"_s, QString());
    d.types.registerMember(
        u"getAppRespResponseType"_s, u"applicationResponse"_s, u"applicationResponse"_s, QString());
    // Qualified with the service namespace, unlike the document members above; getUserList reads
    // it by its schema name, Type.
    d.types.registerMember(u"User"_s, u"Type_"_s, u"Type"_s, m_ns);
    d.types.registerListItem(u"UserList"_s, u"User"_s);
    for (const QString &v : { u"BEKLEMEDE"_s, u"KABUL"_s, u"RED"_s, u"IADE"_s })
        d.types.registerEnumValue(u"INVOICE_ACCEPTANCE_STATUS"_s, v, v);
}

ConnectorSoap::~ConnectorSoap() = default;

// Takes ownership and destroys any client set earlier.
void ConnectorSoap::setClient(std::unique_ptr<soap::SoapClient> client)
{
    m_client = std::move(client);
}

// Sends one document and returns the service's message and hash. Either may be nullopt; only a
// missing result element as a whole is an error.
documentReturnType ConnectorSoap::sendDocument(const documentType &documentRequest)
{
    soap::SoapElement request(m_ns, u"documentRequest"_s);
    if (documentRequest.fileName)
        member(request, u"fileName"_s, *documentRequest.fileName);
    if (documentRequest.binaryData) {
        // The bytes are encoded here, so the caller passes them raw. The reference is used for the
        // attribute before the next sibling is added.
        soap::SoapElement &data
            = member(request, u"binaryData"_s, soap::xsdBase64(documentRequest.binaryData->Value));
        if (documentRequest.binaryData->contentType)
            data.setAttribute(
                kXmlMimeNs, u"contentType"_s, *documentRequest.binaryData->contentType);
    }
    if (documentRequest.hash)
        member(request, u"hash"_s, *documentRequest.hash);
    const soap::SoapAnswer answer = m_client->call(u"sendDocument"_s, { request });
    const soap::SoapElement *r = answer.result();
    // An answer without a result is reported as malformed, with the HTTP status kept for the
    // caller.
    if (!r)
        throw soap::SoapError(soap::SoapError::Kind::Malformed,
            u"sendDocument yanıtında sonuç yok."_s, answer.httpStatus);
    return { childValue(*r, u"msg"), childValue(*r, u"hash") };
}

documentType ConnectorSoap::getDocument()
{
    const soap::SoapAnswer answer = m_client->call(u"getDocument"_s, {});
    const soap::SoapElement *r = answer.result();
    if (!r)
        throw soap::SoapError(soap::SoapError::Kind::Malformed,
            u"getDocument yanıtında belge yok."_s, answer.httpStatus);
    documentType d;
    d.fileName = childValue(*r, u"fileName");
    // Without a binaryData element the member stays unset, so a document may come back with a name
    // and hash alone.
    if (const soap::SoapElement *data = r->child(u"binaryData"))
        d.binaryData = base64Binary { data->text.toLatin1(), data->attribute(u"contentType") };
    d.hash = childValue(*r, u"hash");
    return d;
}

QString ConnectorSoap::setDocumentResponse(const QString &invoiceUUID)
{
    const soap::SoapAnswer answer = m_client->call(
        u"setDocumentResponse"_s, { soap::SoapElement(m_ns, u"invoiceUUID"_s, invoiceUUID) });
    const soap::SoapElement *r = answer.result();
    // A missing result gives a null string here, not an exception as in sendDocument and
    // getDocument.
    return r ? r->text : QString();
}

// Shared by getDocumentStatus and getApplicationResponse, whose request and answer have the same
// shape. Only the operation name differs, and it also opens the error text so that the failing
// call can be recognised.
getAppRespResponseType ConnectorSoap::appResp(
    const QString &operation, const getAppRespRequestType &request)
{
    soap::SoapElement e(m_ns, u"getAppRespRequest"_s);
    if (request.instanceIdentifier)
        member(e, u"instanceIdentifier"_s, *request.instanceIdentifier);
    const soap::SoapAnswer answer = m_client->call(operation, { e });
    const soap::SoapElement *r = answer.result();
    if (!r)
        throw soap::SoapError(soap::SoapError::Kind::Malformed,
            operation + u" yanıtında sonuç yok."_s, answer.httpStatus);
    return { childValue(*r, u"applicationResponse") };
}

getAppRespResponseType ConnectorSoap::getDocumentStatus(
    const getAppRespRequestType &getAppRespRequest)
{
    return appResp(u"getDocumentStatus"_s, getAppRespRequest);
}

getAppRespResponseType ConnectorSoap::getApplicationResponse(
    const getAppRespRequestType &getAppRespRequest)
{
    return appResp(u"getApplicationResponse"_s, getAppRespRequest);
}

// Distinguishes two kinds of "nothing": no result element throws, while a result without a
// userList child is a valid empty list.
UserList ConnectorSoap::getUserList()
{
    const soap::SoapAnswer answer = m_client->call(u"getUserList"_s, {});
    const soap::SoapElement *r = answer.result();
    if (!r)
        throw soap::SoapError(soap::SoapError::Kind::Malformed,
            u"getUserList yanıtında liste yok."_s, answer.httpStatus);
    UserList list;
    const soap::SoapElement *users = r->child(u"userList");
    if (!users)
        return list;
    // Users are kept in the order of the answer and duplicates are not removed. A field missing
    // from a user becomes nullopt and does not drop the user.
    for (const soap::SoapElement *u : users->childrenNamed(u"User")) {
        User user;
        user.Identifier = childValue(*u, u"Identifier");
        user.Alias = childValue(*u, u"Alias");
        user.Title = childValue(*u, u"Title");
        user.Type_ = childValue(*u, u"Type");
        user.RegisterTime = childValue(*u, u"RegisterTime");
        list.userList.append(user);
    }
    return list;
}

void ConnectorSoap::setAcceptanceStatusAndDescriptionByUUID(
    const QString &uuid, INVOICE_ACCEPTANCE_STATUS acceptanceStatus, const QString &description)
{
    // The answer is ignored, so a failure shows only as an exception from the client. All three
    // parameters are always written, an empty description included, and they are qualified with
    // the service namespace because they are parameters of the operation, not members of a
    // document type.
    m_client->call(u"setAcceptanceStatusAndDescriptionByUUID"_s,
        { soap::SoapElement(m_ns, u"uuid"_s, uuid),
            soap::SoapElement(m_ns, u"acceptanceStatus"_s, acceptanceStatusName(acceptanceStatus)),
            soap::SoapElement(m_ns, u"description"_s, description) });
}

// ---- IProcess

IProcess::IProcess(const Namespaces &ns)
    : m_ns(ns)
    , m_description(u"IProcess"_s)
{
    soap::ServiceDescription &d = m_description;
    d.targetNamespace = m_ns.process;
    d.charset = u"utf-8"_s;
    d.style = soap::SoapStyle::DocumentWrapped;
    // No separator is added before IProcess, so the process namespace has to end in its own slash:
    // "urn:p/" gives "urn:p/IProcess/%operationName%".
    d.soapActionPattern = m_ns.process + u"IProcess/%operationName%"_s;
    for (const QString &name : { u"CancelDocument"_s, u"GetCustomerEmailCounter"_s,
             u"GetCustomerInvoiceCounter"_s, u"GetDocument"_s, u"GetDocumentHtml"_s,
             u"GetDocumentMultipleHtml"_s, u"GetDocumentStatus"_s, u"GetReportDetailList"_s,
             u"GetReportInfoFromGib"_s, u"GetReportList"_s, u"IsDocumentVoidable"_s,
             u"CheckMailForInvoice"_s, u"SendMailForInvoice"_s, u"SendDocument_Ubl21Tr12"_s }) {
        soap::OperationInfo op;
        op.name = name;
        // Every operation of this service is registered with a result, which lets call() read all
        // answers in the same way.
        op.resultElement = name + u"Result"_s;
        op.resultOptional = true;
        d.addOperation(op);
    }
    // Each pair of program classes is one schema type, the name without the digit.
    for (const QString &type :
        { u"Result"_s, u"CancelDocumentInfo"_s, u"GetDocumentInfo"_s, u"SendMailForInvoiceInfo"_s,
            u"GetCustomerEmailCounterInfo"_s, u"GetCustomerInvoceCounterInfo"_s,
            u"GetMultipleDocumentInfo"_s, u"InvoiceInfo"_s, u"GetDocumentStatusInfo"_s,
            u"IsDocumentVoidableInfo"_s, u"GetReportDetailListInfo"_s,
            u"GetReportInfoFromGibInfo"_s, u"GetReportListInfo"_s, u"CheckMailForInvoiceInfo"_s }) {
        d.types.registerType(type, type, contractNs());
        d.types.registerType(type + u"2"_s, type, contractNs());
    }
    // The send types live in a namespace of their own, the one SendDocument_Ubl21Tr12 gives its
    // members; registering them with the group above would make the two disagree.
    for (const QString &type : { u"SendDocumentInfo"_s, u"SendDocumentInternetInfo"_s }) {
        d.types.registerType(type, type, onlineProcessingNs());
        d.types.registerType(type + u"2"_s, type, onlineProcessingNs());
    }
    for (const QString &type : { u"eInvoicePrintTypeEnum"_s, u"eInvoiceSendTypeEnum"_s,
             u"eInvoiceTypeEnum"_s, u"eInvoiceInternetPaymentMethodEnum"_s })
        d.types.registerType(type, type, enumNs());
}

IProcess::~IProcess() = default;

void IProcess::setClient(std::unique_ptr<soap::SoapClient> client) { m_client = std::move(client); }

// The base is joined without a separator and so must bring its own trailing slash; the same holds
// for the two namespaces below.
QString IProcess::contractNs() const
{
    return m_ns.dataContractBase + u"KS_eArchive.ProcessingServiceLibrary.Contract"_s;
}

QString IProcess::onlineProcessingNs() const
{
    // The two adjacent literals form one string, with the dot at the end of the first joining
    // them.
    return m_ns.dataContractBase
        + u"KS_eArchive.ProcessingServiceLibrary.Contract.SendDocumentInfoUbl21TR12."
          "OnlineProcessing"_s;
}

QString IProcess::enumNs() const
{
    return m_ns.dataContractBase + u"KS_eArchive.Data.DataDB.Enum"_s;
}

// Sends one requestInfo and maps the answer to a Result. A missing or nil result gives nullopt, so
// callers must test for it before reading Status.
std::optional<Result> IProcess::call(const QString &operation, const soap::SoapElement &requestInfo)
{
    const soap::SoapAnswer answer = m_client->call(operation, { requestInfo });
    const soap::SoapElement *r = answer.result();
    if (!r || r->isNil())
        return std::nullopt;
    Result result;
    // Text that is not an ISO date gives an invalid QDateTime, not an error.
    if (const auto date = childValue(*r, u"Date"))
        result.Date = QDateTime::fromString(*date, Qt::ISODateWithMs);
    result.Description = childValue(*r, u"Description");
    result.ExceptionDetailMessage = childValue(*r, u"ExceptionDetailMessage");
    // toInt gives 0 for text that is not a number, so such an id looks the same as a real 0.
    if (const auto id = childValue(*r, u"ExceptionLogId"))
        result.ExceptionLogId = id->toInt();
    // XML Schema allows both "true" and "1" for a true boolean. Other text, "True" included,
    // counts as false, and a missing element leaves the default of Result.
    if (const auto status = childValue(*r, u"Status"))
        result.Status = status->trimmed() == u"true"_s || status->trimmed() == u"1"_s;
    result.UniqueLogId = childValue(*r, u"UniqueLogId");
    return result;
}

namespace {
    // The members of a data contract, in its (alphabetical) wire order, all in one namespace.
    class Contract
    {
    public:
        // Two namespaces meet here: the requestInfo wrapper belongs to the service, its members to
        // the data contract.
        Contract(const QString &ns, const QString &elementNs)
            : m_ns(ns)
            , m_element(elementNs, u"requestInfo"_s)
        {
        }
        // An unset value writes no element, while an empty string writes an empty one. Members are
        // appended as called and never sorted, so the order of calls is the wire order and a new
        // member has to be inserted at its alphabetical place.
        void text(const QString &name, const std::optional<QString> &value)
        {
            if (value)
                m_element.add(soap::SoapElement(m_ns, name, *value));
        }
        // For a member whose namespace is named explicitly. It takes a plain string, so the
        // element is written even when the value is empty.
        void inNs(const QString &ns, const QString &name, const QString &value)
        {
            m_element.add(soap::SoapElement(ns, name, value));
        }
        soap::SoapElement element() const { return m_element; }

    private:
        QString m_ns;
        soap::SoapElement m_element;
    };
} // namespace

// The credentials travel as members of the request body, here and in the other operations of this
// service, not in a SOAP header like UserCredentials2.
std::optional<Result> IProcess::CancelDocument(const CancelDocumentInfo2 &i)
{
    Contract c(contractNs(), m_ns.process);
    c.text(u"EInvoiceCanceledDate"_s, soap::xsdDateTime(i.EInvoiceCanceledDate));
    c.text(u"EInvoiceId"_s, i.EInvoiceId);
    c.text(u"EInvoiceTotalWithOutTax"_s, soap::xsdDecimal(i.EInvoiceTotalWithOutTax));
    c.text(u"EInvoiceUuid"_s, i.EInvoiceUuid);
    c.text(u"WcfUserName"_s, i.WcfUserName);
    c.text(u"WcfUserPassword"_s, i.WcfUserPassword);
    return call(u"CancelDocument"_s, c.element());
}

std::optional<Result> IProcess::GetDocumentHtml(const GetDocumentInfo2 &i)
{
    Contract c(contractNs(), m_ns.process);
    c.text(u"EInvoiceId"_s, i.EInvoiceId);
    c.text(u"EInvoiceUuid"_s, i.EInvoiceUuid);
    c.text(u"WcfUserName"_s, i.WcfUserName);
    c.text(u"WcfUserPassword"_s, i.WcfUserPassword);
    return call(u"GetDocumentHtml"_s, c.element());
}

std::optional<Result> IProcess::SendMailForInvoice(const SendMailForInvoiceInfo2 &i)
{
    Contract c(contractNs(), m_ns.process);
    c.text(u"EInvoiceId"_s, i.EInvoiceId);
    // Always written, since the print type is not optional in this request; in
    // SendDocument_Ubl21Tr12 it can be left out.
    c.inNs(contractNs(), u"EInvoicePrintTypeEnum"_s, printTypeName(i.EInvoicePrintTypeEnum));
    c.text(u"EInvoiceUuid"_s, i.EInvoiceUuid);
    // The order goes by character code, not by dictionary: after the common "MailReciver" the
    // capital N (78) comes before the small e (101), so the name precedes the address.
    c.text(u"MailReciverName"_s, i.MailReciverName);
    c.text(u"MailRecivereMailAddress"_s, i.MailRecivereMailAddress);
    c.text(u"WcfUserName"_s, i.WcfUserName);
    c.text(u"WcfUserPassword"_s, i.WcfUserPassword);
    return call(u"SendMailForInvoice"_s, c.element());
}

std::optional<Result> IProcess::SendDocument_Ubl21Tr12(const SendDocumentInfo2 &i)
{
    // Keeps three states apart: an unset flag writes no element, whereas false is sent as an
    // explicit value.
    const auto boolean = [](const std::optional<bool> &v) -> std::optional<QString> {
        if (!v)
            return std::nullopt;
        return soap::xsdBoolean(*v);
    };
    // Members take the online processing namespace here, not contractNs() as in the other
    // requests.
    Contract c(onlineProcessingNs(), m_ns.process);
    c.text(u"EInvoiceDidShipping"_s, boolean(i.EInvoiceDidShipping));
    c.text(u"EInvoiceId"_s, i.EInvoiceId);
    c.text(u"EInvoiceInstallationNumber"_s, i.EInvoiceInstallationNumber);
    // The enum is converted only when set, because the name functions take a plain value; the
    // other optional enums and the shipping date are guarded for the same reason.
    if (i.EInvoicePrintTypeEnum)
        c.text(u"EInvoicePrintTypeEnum"_s, printTypeName(*i.EInvoicePrintTypeEnum));
    if (i.EInvoiceSendTypeEnum)
        c.text(u"EInvoiceSendTypeEnum"_s, sendTypeName(*i.EInvoiceSendTypeEnum));
    if (i.EInvoiceShippingDate)
        c.text(u"EInvoiceShippingDate"_s, soap::xsdDateTime(*i.EInvoiceShippingDate));
    if (i.EInvoiceTypeEnum)
        c.text(u"EInvoiceTypeEnum"_s, invoiceTypeName(*i.EInvoiceTypeEnum));
    c.text(u"EInvoiceUuid"_s, i.EInvoiceUuid);
    // The file bytes are encoded here, but FileMd5HashCode is passed on as given, so the caller
    // has to compute it for the file being sent.
    if (i.FileBytes)
        c.text(u"FileBytes"_s, soap::xsdBase64(*i.FileBytes));
    c.text(u"FileMd5HashCode"_s, i.FileMd5HashCode);
    c.text(u"FileName"_s, i.FileName);
    c.text(u"IsFinalConsumer"_s, boolean(i.IsFinalConsumer));
    c.text(u"IsImmediateInvoice"_s, boolean(i.IsImmediateInvoice));
    c.text(u"MailReciverName"_s, i.MailReciverName);
    c.text(u"MailRecivereMailAddress"_s, i.MailRecivereMailAddress);
    c.text(u"WcfUserName"_s, i.WcfUserName);
    c.text(u"WcfUserPassword"_s, i.WcfUserPassword);
    c.text(u"XstlCode"_s, i.XstlCode);
    return call(u"SendDocument_Ubl21Tr12"_s, c.element());
}

} // namespace vp::kocsistem
