/*
 * Turns each operation of the service into one SOAP call and its answer into a typed object. A
 * public method builds its parameter elements, through Writer for structs or by hand for texts and
 * lists, and passes them with the operation's name to callFor, which sends them and reads the
 * result element into the response type. Names, namespaces and list item names come from a binding
 * that is registered on first use and shared by the clients built here. The enumeration tables at
 * the top give the text for each ordinal, so their order is tied to the header's enums.
 */
#include "einvoice/integrators/uyumsoft/uyumsoftcontract.h"

#include "einvoice/util/eferror.h"

using namespace Qt::StringLiterals;

namespace vp::uyumsoft {

// The text of a state is found by its position, so this list must keep the order of the enum:
// Draft is 0, Approved is 5 and Error is 10. A name inserted here but not there would shift the
// states after it.
const QStringList &EnumNames<InvoiceStatus>::names()
{
    static const QStringList n { u"Draft"_s, u"Canceled"_s, u"Queued"_s, u"Processing"_s,
        u"SentToGib"_s, u"Approved"_s, u"WaitingForAprovement"_s, u"Declined"_s, u"Return"_s,
        u"EArchivedCanceled"_s, u"Error"_s };
    return n;
}

// The first entry drops the underscore of the enumerator Automated_, since the text is what
// travels. The list has four entries where InvoiceScenarioType has two, so eInvoice is position 1
// here and 0 there; the two must not be cast into each other.
const QStringList &EnumNames<InvoiceScenarioChoosen>::names()
{
    static const QStringList n { u"Automated"_s, u"eInvoice"_s, u"eArchive"_s, u"MusteArchive"_s };
    return n;
}

const QStringList &EnumNames<InvoiceScenarioType>::names()
{
    static const QStringList n { u"eInvoice"_s, u"eArchive"_s };
    return n;
}

const QStringList &EnumNames<InvoiceDeliveryType>::names()
{
    static const QStringList n { u"Paper"_s, u"Electronic"_s };
    return n;
}

const QStringList &EnumNames<DocumentResponseStatus>::names()
{
    static const QStringList n { u"Approved"_s, u"Declined"_s, u"Return"_s };
    return n;
}

// Positions and codes differ: the enum holds the index into this list, not the number. Its 45
// entries place 301 at 0, 306 at 5, 308 at 6, 321 at 19, 350 at 20, 601 at 21, 623 at 43 and 650
// at 44.
const QStringList &EnumNames<eArsivRaporuFaturaVergiBilgisiTevkifatTevkifatKodu>::names()
{
    // The lambda runs once, on the first call, and its result is stored as a constant list that
    // later calls share.
    static const QStringList n = [] {
        QStringList codes;
        for (int c = 301; c <= 321; ++c) {
            // 307 is not a code of the list, so 308 directly follows 306. Dropping this test would
            // move the codes from 308 on by one position and send a wrong code for values already
            // held.
            if (c != 307)
                codes << QString::number(c);
        }
        codes << u"350"_s;
        for (int c = 601; c <= 623; ++c)
            codes << QString::number(c);
        codes << u"650"_s;
        return codes;
    }();
    return n;
}

// The states of a sent answer, not of an invoice. The positions differ from InvoiceStatus even
// where the words agree: Queued is 1 here and 2 there, Error is 5 here and 10 there.
const QStringList &EnumNames<DocumentResponseEntityStatus>::names()
{
    static const QStringList n { u"Waiting"_s, u"Queued"_s, u"Processing"_s, u"SentToGib"_s,
        u"Success"_s, u"Error"_s };
    return n;
}

// This list drives the registration: registerBinding makes one operation entry for each name. A
// new method of IIntegration needs its operation name here too, spelled as the method passes it to
// callFor.
const QStringList &IntegrationOperations()
{
    static const QStringList ops { u"IsEInvoiceUser"_s, u"GetEInvoiceUsers"_s, u"GetUserAliasses"_s,
        u"SetXsltView"_s, u"ValidateInvoice"_s, u"GetInboxInvoices"_s, u"GetInboxInvoiceList"_s,
        u"GetInboxInvoice"_s, u"GetInboxInvoicesData"_s, u"GetInboxInvoiceData"_s,
        u"QueryInboxInvoiceStatus"_s, u"SetInvoicesTaken"_s, u"SendDocumentResponse"_s,
        u"QueryDocumentResponseStatus"_s, u"GetOutboxInvoices"_s, u"GetOutboxInvoiceList"_s,
        u"GetOutboxInvoice"_s, u"GetOutboxInvoicesData"_s, u"GetOutboxInvoiceData"_s,
        u"QueryOutboxInvoiceStatus"_s, u"SaveAsDraft"_s, u"SendInvoice"_s,
        u"CompressedSaveAsDraft"_s, u"CompressedSendInvoice"_s, u"SendDraft"_s, u"CancelDraft"_s,
        u"GetInboxInvoiceView"_s, u"GetOutboxInvoiceView"_s, u"GetOutboxInvoiceResponseView"_s,
        u"GetInboxInvoiceStatusWithLogs"_s, u"GetOutboxInvoiceStatusWithLogs"_s,
        u"RetrySendInvoices"_s, u"CloneInvoices"_s, u"CancelEArchiveInvoice"_s,
        u"GetInboxInvoicePdf"_s, u"GetOutboxInvoicePdf"_s, u"ChangeInvoiceArchiveStatus"_s };
    return ops;
}

namespace {

    // Fills the service entry in the global registry and returns a reference to that same entry,
    // not to a copy. It is meant to run once, which IntegrationBinding ensures by calling it from
    // the initializer of a static.
    soap::ServiceDescription &registerBinding()
    {
        soap::ServiceDescription &s
            = soap::ServiceRegistry::global().service(QString::fromUtf16(IntegrationInterface));
        s.targetNamespace = kServiceNamespace;
        s.charset = u"utf-8"_s;
        // The placeholder stands for the name of the called operation, so SendInvoice gives the
        // service namespace followed by IIntegration/SendInvoice.
        s.soapActionPattern = kServiceNamespace + u"IIntegration/%operationName%"_s;
        s.style = soap::SoapStyle::DocumentWrapped;
        for (const QString &name : IntegrationOperations()) {
            soap::OperationInfo op;
            op.name = name;
            // The result element is named after the operation: SendInvoice answers with
            // SendInvoiceResult. It is marked optional because an answer may lack it, which
            // callFor reports as a null pointer and not as an error.
            op.resultElement = name + u"Result"_s;
            op.resultOptional = true;
            s.addOperation(op);
        }
        // The structs are registered through their own xmlName and visit. The arrays and
        // enumerations further down have no such members, so they are registered by name.
        Registrar r(s.types);
        r.add<InboxInvoiceQueryModel>();
        r.add<InvoiceInfo>();
        r.add<DocumentResponseInfo>();
        r.add<EArchiveCancelInvoiceContext>();
        r.add<FlagResponse>();
        r.add<SystemUsersResponse>();
        r.add<InvoicesResponse>();
        r.add<InvoiceStatusResponse>();
        r.add<InvoiceIdentitiesResponse>();
        r.add<InvoiceQueryModel>();
        r.add<Response>();
        r.add<BinaryRequestData>();
        r.add<InvoiceResponse>();
        r.add<InvoiceDataResponse>();
        r.add<InvoicesDataResponse>();
        r.add<InvoiceViewResponse>();
        r.add<DocumentResponseStatusResponse>();
        r.add<InvoiceStatusWithLogResponse>();
        r.add<CloneInvoiceServiceResponse>();
        r.add<UserAliassesResponse>();
        r.add<InboxInvoiceListQueryModel>();
        r.add<OutboxInvoiceListQueryModel>();
        r.add<InboxInvoiceListResponse>();
        r.add<OutboxInvoiceListResponse>();
        // stringList asks the registry for the item name under this key, so the key and the item
        // name "string" decide how a list of ids is written. The two calls belong together.
        s.types.registerType(u"ArrayOfString"_s, u"ArrayOfString"_s, kServiceNamespace);
        s.types.registerListItem(u"ArrayOfString"_s, u"string"_s);
        // The lists of the parameters.
        s.types.registerType(u"ArrayOfInvoiceInfo"_s, u"ArrayOfInvoiceInfo"_s, kServiceNamespace);
        // invoiceList takes the name of its child elements from this entry, so each invoice is
        // written as an InvoiceInfo element.
        s.types.registerListItem(u"ArrayOfInvoiceInfo"_s, u"InvoiceInfo"_s);
        s.types.registerType(
            u"ArrayOfDocumentResponseInfo"_s, u"ArrayOfDocumentResponseInfo"_s, kServiceNamespace);
        // SendDocumentResponse looks up its item name under this key in the same way.
        s.types.registerListItem(u"ArrayOfDocumentResponseInfo"_s, u"DocumentResponseInfo"_s);
        s.types.registerType(u"InvoiceStatus"_s, u"InvoiceStatus"_s, kServiceNamespace);
        s.types.registerType(
            u"InvoiceScenarioChoosen"_s, u"InvoiceScenarioChoosen"_s, kServiceNamespace);
        // The identifier in C++ ends in an underscore and the value on the wire does not; this
        // entry ties the two together.
        s.types.registerEnumValue(u"InvoiceScenarioChoosen"_s, u"Automated_"_s, u"Automated"_s);
        s.types.registerType(u"InvoiceScenarioType"_s, u"InvoiceScenarioType"_s, kServiceNamespace);
        s.types.registerType(u"InvoiceDeliveryType"_s, u"InvoiceDeliveryType"_s, kServiceNamespace);
        s.types.registerType(
            u"DocumentResponseStatus"_s, u"DocumentResponseStatus"_s, kServiceNamespace);
        s.types.registerType(u"DocumentResponseEntityStatus"_s, u"DocumentResponseEntityStatus"_s,
            kServiceNamespace);
        // The codes belong to the namespace of the e-archive report, unlike the other types
        // registered by name in this function, which use the service namespace.
        const QString code = u"eArsivRaporuFaturaVergiBilgisiTevkifatTevkifatKodu"_s;
        s.types.registerType(code, code, kEArchiveReportNs);
        // An identifier cannot begin with a digit, so the code 301 is registered under the name
        // _301 with the wire text 301. The loop reads the same table that gives the positions, so
        // the two cannot drift apart.
        for (const QString &c :
            EnumNames<eArsivRaporuFaturaVergiBilgisiTevkifatTevkifatKodu>::names())
            s.types.registerEnumValue(code, u'_' + c, c);
        // The UBL types go into the same registry, because an InvoiceInfo carries a whole UBL
        // invoice inside a message of the service.
        registerUblTypes(s.types);
        return s;
    }

} // namespace

const soap::ServiceDescription &IntegrationBinding()
{
    // A static local is initialized once even when several threads arrive together. It is a
    // reference to the registry's entry, so clients built on it share one description.
    static soap::ServiceDescription &binding = registerBinding();
    return binding;
}

eFatura_Security::eFatura_Security(QString userName, QString password)
    : soap::SoapHeader(kWsseNs, u"Security"_s)
    , Username(std::move(userName))
    , Password(std::move(password))
{
    // Tells the receiver that it must process this header or answer with a fault, so credentials
    // are not silently ignored.
    mustUnderstand = true;
}

// Takes the name and attributes from the base class and replaces the content by a UsernameToken
// that holds Username and Password. The values are read at the time of the call, so a later change
// of the fields shows in the next element built.
soap::SoapElement eFatura_Security::toElement() const
{
    soap::SoapElement e = soap::SoapHeader::toElement();
    // Whatever children the base class wrote are dropped, leaving the token as the only child.
    e.children.clear();
    // The token is a reference to the child just added to e, and it is filled in place. Adding
    // another child to e while the reference is in use could move the token and leave the
    // reference dangling.
    soap::SoapElement &token = e.add(soap::SoapElement(kWsseNs, u"UsernameToken"_s));
    token.add(soap::SoapElement(kWsseNs, u"Username"_s, Username));
    soap::SoapElement &password = token.add(soap::SoapElement(kWsseNs, u"Password"_s, Password));
    // The type states that the password is sent as plain text and not as a digest. The attribute
    // has no namespace of its own.
    password.setAttribute({}, u"Type"_s, kPasswordTextType);
    return e;
}

// UsernameToken covers the user name as well, since it encloses both elements; Password also
// covers a password element found outside a token.
QStringList IntegrationSecretElements() { return { u"Password"_s, u"UsernameToken"_s }; }

// Builds a client of its own on the shared binding and hands it to the other constructor, so the
// address check and the credentials are set up in one place.
IIntegration::IIntegration(const QString &address, const QString &userName, const QString &password)
    : IIntegration(
        std::make_unique<soap::SoapClient>(IntegrationBinding()), address, userName, password)
{
}

// Takes ownership of the client, which must not be null since it is used without a check. If the
// address is refused, the client is destroyed together with the parameter.
IIntegration::IIntegration(std::unique_ptr<soap::SoapClient> client, const QString &address,
    const QString &userName, const QString &password)
{
    // An address made of blanks counts as empty. The test comes before any change to the client,
    // so no half-configured object results.
    if (address.trimmed().isEmpty())
        throw EfError(
            u"UyumSoft servis adresi tanımlı değil; ayarlardan servis adresini giriniz."_s);
    m_client = std::move(client);
    m_client->setUrl(address.trimmed(), u"BasicHttpBinding_IIntegration"_s);
    // The account goes in twice: here for HTTP Basic and below inside the security header, which
    // keeps its own copy. Changing the account later means changing both.
    m_client->userName = userName;
    m_client->password = password;
    m_client->headers.append(std::make_shared<eFatura_Security>(userName, password));
}

IIntegration::~IIntegration() = default;

soap::SoapAnswer IIntegration::call(
    const QString &operation, const QList<soap::SoapElement> &parameters)
{
    return m_client->call(operation, parameters);
}

// The shared path of the typed methods: send, find the result element, read it by the visit of R
// and check it. A null return means that the answer had no result element; a refusal by the
// service comes back as an object whose IsSucceded is false. Callers have to test both.
template <typename R>
std::unique_ptr<R> IIntegration::callFor(
    const QString &operation, const QList<soap::SoapElement> &parameters)
{
    // The answer must stay alive until reading ends, because result points into it.
    const soap::SoapAnswer answer = call(operation, parameters);
    const soap::SoapElement *result = answer.result();
    if (!result)
        return nullptr;
    auto out = std::make_unique<R>();
    // The reader gets the type's own name, so R must supply its own xmlName and not inherit that
    // of its base.
    Reader reader(m_client->service().types, *result, R::xmlName());
    out->visit(reader);
    // A value outside its form would otherwise read as the member's default, such as an unknown
    // invoice state as a draft.
    if (!reader.malformed().isEmpty()) {
        // The message names the operation and the faulty values, and the HTTP status of the answer
        // goes along. The partly read object is freed when the exception leaves.
        throw soap::SoapError(soap::SoapError::Kind::Malformed,
            u"UyumSoft %1 cevabı okunamadı: %2"_s.arg(operation, reader.malformed()),
            answer.httpStatus);
    }
    return out;
}

// Wraps each text in an item element: the ids A and B under invoiceIds give invoiceIds with two
// string children. An empty list still gives the holder, without children, so the parameter is
// present in the request.
soap::SoapElement IIntegration::stringList(const QString &name, const QStringList &items) const
{
    soap::SoapElement holder = m_client->element(name);
    for (const QString &item : items)
        holder.children.append(
            m_client->element(m_client->service().types.listItemName(u"ArrayOfString"_s), item));
    return holder;
}

std::unique_ptr<FlagResponse> IIntegration::IsEInvoiceUser(
    const QString &vknTckn, const QString &alias)
{
    return callFor<FlagResponse>(u"IsEInvoiceUser"_s,
        { m_client->element(u"vknTckn"_s, vknTckn), m_client->element(u"alias"_s, alias) });
}

// The query is written as a single element named pagination, with the page number and size as its
// attributes; a page of 150 users travels as PageSize 150.
std::unique_ptr<SystemUsersResponse> IIntegration::GetEInvoiceUsers(
    const PagedQueryContext &pagination)
{
    const soap::TypeRegistry &types = m_client->service().types;
    return callFor<SystemUsersResponse>(u"GetEInvoiceUsers"_s,
        { Writer::write(types, pagination, u"pagination"_s, kServiceNamespace) });
}

std::unique_ptr<InvoicesResponse> IIntegration::GetInboxInvoices(
    const InboxInvoiceQueryModel &query)
{
    const soap::TypeRegistry &types = m_client->service().types;
    return callFor<InvoicesResponse>(
        u"GetInboxInvoices"_s, { Writer::write(types, query, u"query"_s, kServiceNamespace) });
}

// A list of ids goes out in one request, and each status in the answer carries the InvoiceId it
// belongs to.
std::unique_ptr<InvoiceStatusResponse> IIntegration::QueryInboxInvoiceStatus(
    const QStringList &invoiceIds)
{
    return callFor<InvoiceStatusResponse>(
        u"QueryInboxInvoiceStatus"_s, { stringList(u"invoiceIds"_s, invoiceIds) });
}

// Builds the holder by hand, as invoiceList does, because its children are structs that Writer has
// to write and not plain texts.
std::unique_ptr<FlagResponse> IIntegration::SendDocumentResponse(
    const QList<DocumentResponseInfo> &responses)
{
    const soap::TypeRegistry &types = m_client->service().types;
    soap::SoapElement holder = m_client->element(u"responses"_s);
    for (const DocumentResponseInfo &r : responses)
        holder.children.append(Writer::write(
            types, r, types.listItemName(u"ArrayOfDocumentResponseInfo"_s), kServiceNamespace));
    return callFor<FlagResponse>(u"SendDocumentResponse"_s, { holder });
}

std::unique_ptr<InvoiceStatusResponse> IIntegration::QueryOutboxInvoiceStatus(
    const QStringList &invoiceIds)
{
    return callFor<InvoiceStatusResponse>(
        u"QueryOutboxInvoiceStatus"_s, { stringList(u"invoiceIds"_s, invoiceIds) });
}

// Shared by SendInvoice and SaveAsDraft, so a draft and a sent invoice have the same content and
// differ only in the operation called.
soap::SoapElement IIntegration::invoiceList(const QList<InvoiceInfo> &invoices) const
{
    const soap::TypeRegistry &types = m_client->service().types;
    soap::SoapElement holder = m_client->element(u"invoices"_s);
    for (const InvoiceInfo &i : invoices)
        holder.children.append(Writer::write(
            types, i, types.listItemName(u"ArrayOfInvoiceInfo"_s), kServiceNamespace));
    return holder;
}

std::unique_ptr<InvoiceIdentitiesResponse> IIntegration::SendInvoice(
    const QList<InvoiceInfo> &invoices)
{
    return callFor<InvoiceIdentitiesResponse>(u"SendInvoice"_s, { invoiceList(invoices) });
}

// Takes the bare UBL invoice, without the InvoiceInfo around it. It is therefore written by
// writeInvoice in the UBL namespace and not by Writer in the service namespace.
std::unique_ptr<FlagResponse> IIntegration::ValidateInvoice(const InvoiceType &invoice)
{
    return callFor<FlagResponse>(u"ValidateInvoice"_s,
        { writeInvoice(m_client->service().types, invoice, u"invoice"_s, kUblInvoiceNs) });
}

std::unique_ptr<FlagResponse> IIntegration::SetInvoicesTaken(const QStringList &invoices)
{
    return callFor<FlagResponse>(u"SetInvoicesTaken"_s, { stringList(u"invoices"_s, invoices) });
}

std::unique_ptr<InvoicesResponse> IIntegration::GetOutboxInvoices(const InvoiceQueryModel &query)
{
    return callFor<InvoicesResponse>(u"GetOutboxInvoices"_s,
        { Writer::write(m_client->service().types, query, u"query"_s, kServiceNamespace) });
}

std::unique_ptr<InvoiceIdentitiesResponse> IIntegration::SaveAsDraft(
    const QList<InvoiceInfo> &invoices)
{
    return callFor<InvoiceIdentitiesResponse>(u"SaveAsDraft"_s, { invoiceList(invoices) });
}

std::unique_ptr<FlagResponse> IIntegration::SendDraft(const QStringList &invoiceIds)
{
    return callFor<FlagResponse>(u"SendDraft"_s, { stringList(u"invoiceIds"_s, invoiceIds) });
}

std::unique_ptr<FlagResponse> IIntegration::CancelDraft(const QStringList &invoiceIds)
{
    return callFor<FlagResponse>(u"CancelDraft"_s, { stringList(u"invoiceIds"_s, invoiceIds) });
}

// The plain Response has no Value, so only IsSucceded and the message tell how the retry went.
std::unique_ptr<Response> IIntegration::RetrySendInvoices(const QStringList &invoiceIds)
{
    return callFor<Response>(u"RetrySendInvoices"_s, { stringList(u"invoiceIds"_s, invoiceIds) });
}

// One request applies the same two flags to all the ids given. The flags are converted to the XML
// Schema form of a boolean before they become element text.
std::unique_ptr<FlagResponse> IIntegration::ChangeInvoiceArchiveStatus(
    const QStringList &invoiceIds, bool isInbox, bool isArchived)
{
    return callFor<FlagResponse>(u"ChangeInvoiceArchiveStatus"_s,
        { stringList(u"invoiceIds"_s, invoiceIds),
            m_client->element(u"isInbox"_s, soap::xsdBoolean(isInbox)),
            m_client->element(u"isArchived"_s, soap::xsdBoolean(isArchived)) });
}

std::unique_ptr<FlagResponse> IIntegration::CancelEArchiveInvoice(
    const EArchiveCancelInvoiceContext &request)
{
    const soap::TypeRegistry &types = m_client->service().types;
    return callFor<FlagResponse>(u"CancelEArchiveInvoice"_s,
        { Writer::write(types, request, u"request"_s, kServiceNamespace) });
}

// The parameter is the singular invoiceId with plain text, unlike the invoiceIds holder that
// stringList fills. It serves the operations that take one id and nothing else.
template <typename R>
std::unique_ptr<R> IIntegration::byId(const QString &operation, const QString &invoiceId)
{
    return callFor<R>(operation, { m_client->element(u"invoiceId"_s, invoiceId) });
}

std::unique_ptr<UserAliassesResponse> IIntegration::GetUserAliasses(const QString &vknTckn)
{
    return callFor<UserAliassesResponse>(
        u"GetUserAliasses"_s, { m_client->element(u"vknTckn"_s, vknTckn) });
}

std::unique_ptr<InvoiceResponse> IIntegration::GetInboxInvoice(const QString &invoiceId)
{
    return byId<InvoiceResponse>(u"GetInboxInvoice"_s, invoiceId);
}

std::unique_ptr<InvoicesDataResponse> IIntegration::GetInboxInvoicesData(
    const InboxInvoiceQueryModel &query)
{
    return callFor<InvoicesDataResponse>(u"GetInboxInvoicesData"_s,
        { Writer::write(m_client->service().types, query, u"query"_s, kServiceNamespace) });
}

std::unique_ptr<InvoiceDataResponse> IIntegration::GetInboxInvoiceData(const QString &invoiceId)
{
    return byId<InvoiceDataResponse>(u"GetInboxInvoiceData"_s, invoiceId);
}

std::unique_ptr<DocumentResponseStatusResponse> IIntegration::QueryDocumentResponseStatus(
    const QStringList &invoiceIds)
{
    return callFor<DocumentResponseStatusResponse>(
        u"QueryDocumentResponseStatus"_s, { stringList(u"invoiceIds"_s, invoiceIds) });
}

std::unique_ptr<InvoiceResponse> IIntegration::GetOutboxInvoice(const QString &invoiceId)
{
    return byId<InvoiceResponse>(u"GetOutboxInvoice"_s, invoiceId);
}

std::unique_ptr<InvoicesDataResponse> IIntegration::GetOutboxInvoicesData(
    const InvoiceQueryModel &query)
{
    return callFor<InvoicesDataResponse>(u"GetOutboxInvoicesData"_s,
        { Writer::write(m_client->service().types, query, u"query"_s, kServiceNamespace) });
}

std::unique_ptr<InvoiceDataResponse> IIntegration::GetOutboxInvoiceData(const QString &invoiceId)
{
    return byId<InvoiceDataResponse>(u"GetOutboxInvoiceData"_s, invoiceId);
}

// The data is sent as the caller filled it: neither the hash nor the compression is worked out
// here.
std::unique_ptr<InvoiceIdentitiesResponse> IIntegration::CompressedSaveAsDraft(
    const BinaryRequestData &data)
{
    return callFor<InvoiceIdentitiesResponse>(u"CompressedSaveAsDraft"_s,
        { Writer::write(m_client->service().types, data, u"data"_s, kServiceNamespace) });
}

std::unique_ptr<InvoiceIdentitiesResponse> IIntegration::CompressedSendInvoice(
    const BinaryRequestData &data)
{
    return callFor<InvoiceIdentitiesResponse>(u"CompressedSendInvoice"_s,
        { Writer::write(m_client->service().types, data, u"data"_s, kServiceNamespace) });
}

std::unique_ptr<InvoiceViewResponse> IIntegration::GetInboxInvoiceView(const QString &invoiceId)
{
    return byId<InvoiceViewResponse>(u"GetInboxInvoiceView"_s, invoiceId);
}

std::unique_ptr<InvoiceViewResponse> IIntegration::GetOutboxInvoiceView(const QString &invoiceId)
{
    return byId<InvoiceViewResponse>(u"GetOutboxInvoiceView"_s, invoiceId);
}

std::unique_ptr<InvoiceViewResponse> IIntegration::GetOutboxInvoiceResponseView(
    const QString &invoiceId)
{
    return byId<InvoiceViewResponse>(u"GetOutboxInvoiceResponseView"_s, invoiceId);
}

std::unique_ptr<InvoiceStatusWithLogResponse> IIntegration::GetInboxInvoiceStatusWithLogs(
    const QStringList &invoiceIds)
{
    return callFor<InvoiceStatusWithLogResponse>(
        u"GetInboxInvoiceStatusWithLogs"_s, { stringList(u"invoiceIds"_s, invoiceIds) });
}

std::unique_ptr<InvoiceStatusWithLogResponse> IIntegration::GetOutboxInvoiceStatusWithLogs(
    const QStringList &invoiceIds)
{
    return callFor<InvoiceStatusWithLogResponse>(
        u"GetOutboxInvoiceStatusWithLogs"_s, { stringList(u"invoiceIds"_s, invoiceIds) });
}

std::unique_ptr<CloneInvoiceServiceResponse> IIntegration::CloneInvoices(
    const QStringList &invoiceIds)
{
    return callFor<CloneInvoiceServiceResponse>(
        u"CloneInvoices"_s, { stringList(u"invoiceIds"_s, invoiceIds) });
}

// The answer has the same type as that of GetInboxInvoiceData, so the object alone does not tell
// which of the two operations gave its bytes.
std::unique_ptr<InvoiceDataResponse> IIntegration::GetInboxInvoicePdf(const QString &invoiceId)
{
    return byId<InvoiceDataResponse>(u"GetInboxInvoicePdf"_s, invoiceId);
}

std::unique_ptr<InvoiceDataResponse> IIntegration::GetOutboxInvoicePdf(const QString &invoiceId)
{
    return byId<InvoiceDataResponse>(u"GetOutboxInvoicePdf"_s, invoiceId);
}

// The first parameter's name ends in an underscore in C++, so it passes through wireName before it
// names an element; fileContent is already spelled as it is sent.
std::unique_ptr<FlagResponse> IIntegration::SetXsltView(
    const QString &type_, const QString &fileContent)
{
    return callFor<FlagResponse>(u"SetXsltView"_s,
        { m_client->element(wireName(u"type_"_s), type_),
            m_client->element(u"fileContent"_s, fileContent) });
}

std::unique_ptr<InboxInvoiceListResponse> IIntegration::GetInboxInvoiceList(
    const InboxInvoiceListQueryModel &query)
{
    return callFor<InboxInvoiceListResponse>(u"GetInboxInvoiceList"_s,
        { Writer::write(m_client->service().types, query, u"query"_s, kServiceNamespace) });
}

std::unique_ptr<OutboxInvoiceListResponse> IIntegration::GetOutboxInvoiceList(
    const OutboxInvoiceListQueryModel &query)
{
    return callFor<OutboxInvoiceListResponse>(u"GetOutboxInvoiceList"_s,
        { Writer::write(m_client->service().types, query, u"query"_s, kServiceNamespace) });
}

} // namespace vp::uyumsoft
