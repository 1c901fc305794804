/*
 * Builds the request messages of the e-invoice service from plain structs and reads its answers
 * back into structs. An operation starts its message with request(), which puts the header in
 * first, adds its own elements and hands the result to call(). There a fault with the service's
 * own detail, and an answer that carries an error block, both become an IziBizFault, so the code
 * after call() reads results only. setClient() has to come before the first operation, because
 * call() goes straight through the client. The free functions write and read the pieces that the
 * archive contract shares.
 */
#include "einvoice/integrators/izibiz/efaturaoibport.h"

using namespace Qt::StringLiterals;

namespace vp::izibiz {

namespace {

    // Both texts are trimmed before the choice, so a description of blanks counts as missing. With
    // a long text of two spaces and the short text "Oturum yok", either order gives "Oturum yok";
    // the result is empty only when both are blank.
    QString errorText(const REQUEST_ERRORType &e, bool longFirst)
    {
        const QString longText = e.ERROR_LONG_DES.value_or(QString()).trimmed();
        const QString shortText = e.ERROR_SHORT_DES.trimmed();
        const QString first = longFirst ? longText : shortText;
        const QString second = longFirst ? shortText : longText;
        return first.isEmpty() ? second : first;
    }

    // Gives an error block from an ordinary answer the shape of a fault, so that callers handle
    // both kinds in one handler. The text is never empty: with both descriptions blank and
    // ERROR_CODE 17 it ends in "(hata kodu 17)".
    soap::SoapFault errorTypeFault(const REQUEST_ERRORType &e)
    {
        QString text = errorText(e, true);
        if (text.isEmpty())
            text = u"Servis hata bildirdi (hata kodu %1)."_s.arg(e.ERROR_CODE);
        return soap::SoapFault(u"ERROR_TYPE"_s, text, QString(), soap::SoapElement(), 200);
    }

    // ID and UUID travel as attributes and the content as a child element; readInvoice() expects
    // the same layout. An unset value writes nothing, while a set but empty string still writes
    // its attribute.
    void writeInvoice(soap::SoapElement &parent, const QString &name, const INVOICE &invoice)
    {
        soap::SoapElement &e = addUnqualified(parent, name);
        if (invoice.ID)
            e.setAttribute(QString(), u"ID"_s, *invoice.ID);
        if (invoice.UUID)
            e.setAttribute(QString(), u"UUID"_s, *invoice.UUID);
        if (invoice.CONTENT)
            writeBase64(e, u"CONTENT"_s, *invoice.CONTENT);
    }

    // RECEIVER is an alias of SENDER, so one function serves both and only the element name tells
    // them apart.
    void writeParty(soap::SoapElement &parent, const QString &name, const SENDER &party)
    {
        soap::SoapElement &e = addUnqualified(parent, name);
        if (party.vkn)
            e.setAttribute(QString(), u"vkn"_s, *party.vkn);
        if (party.alias)
            e.setAttribute(QString(), u"alias"_s, *party.alias);
    }

    // Fills an object of the caller instead of returning a new one, so that GetInvoiceStatus can
    // pass an INVOICE_STATUS and have its inherited part filled by the same code. CONTENT stays
    // unset without its element, and FaturaAl skips such an invoice.
    void readInvoice(const soap::SoapElement &e, INVOICE &invoice)
    {
        invoice.ID = e.attribute(u"ID");
        invoice.UUID = e.attribute(u"UUID");
        // Unlike ID and UUID, the media type is an attribute with a namespace, so it has to be
        // looked up together with kXmlMimeNs.
        if (const soap::SoapElement *content = e.child(u"CONTENT"))
            invoice.CONTENT = base64Binary { soap::parseXsdBase64(content->text),
                content->attribute(u"contentType", kXmlMimeNs) };
    }

    // Values are taken as they come, without trimming, and a missing element stays unset instead
    // of becoming an empty string. TYPE_ and UNIT_ have their underscore in C++ only; the elements
    // are TYPE and UNIT.
    GIBUSER readUser(const soap::SoapElement &e)
    {
        GIBUSER u;
        u.IDENTIFIER = optionalText(e, u"IDENTIFIER");
        u.ALIAS = optionalText(e, u"ALIAS");
        u.TITLE = optionalText(e, u"TITLE");
        u.TYPE_ = optionalText(e, u"TYPE");
        u.REGISTER_TIME = optionalText(e, u"REGISTER_TIME");
        u.UNIT_ = optionalText(e, u"UNIT");
        u.ALIAS_CREATION_TIME = optionalText(e, u"ALIAS_CREATION_TIME");
        return u;
    }

    // Takes every child except the two service blocks as a user, whatever its element name is.
    // KayitliKullaniciMi decides by whether this list is empty, so another block that is no user
    // has to be excluded in the condition here too.
    QList<GIBUSER> readUsers(const soap::SoapElement &response)
    {
        QList<GIBUSER> users;
        for (const soap::SoapElement &c : response.children) {
            if (c.name != u"ERROR_TYPE"_s && c.name != u"REQUEST_RETURN"_s)
                users.append(readUser(c));
        }
        return users;
    }

} // namespace

// Copies the whole fault into the base part, so a handler for a plain SoapFault still finds the
// message and detail of the original.
IziBizFault::IziBizFault(const soap::SoapFault &fault, REQUEST_ERRORType error)
    : soap::SoapFault(fault)
    , m_error(std::move(error))
{
}

QString IziBizFault::longText() const
{
    const QString text = errorText(m_error, true);
    return text.isEmpty() ? message() : text;
}

QString IziBizFault::shortText() const
{
    const QString text = errorText(m_error, false);
    return text.isEmpty() ? message() : text;
}

// Returns the element that now sits inside the parent, so attributes and children added through
// the reference become part of the message. The empty namespace makes the element unqualified, in
// contrast to the root that request() creates.
soap::SoapElement &addUnqualified(
    soap::SoapElement &parent, const QString &name, const QString &text)
{
    return parent.add(soap::SoapElement(QString(), name, text));
}

// The elements go out in the order of these statements, which is also the order of the struct's
// fields; a new field belongs at its matching place. Unset optional fields leave no element
// behind.
void writeHeader(soap::SoapElement &parent, const REQUEST_HEADERType &h, bool archive)
{
    soap::SoapElement &e = addUnqualified(parent, u"REQUEST_HEADER"_s);
    const auto opt = [&e](const QString &name, const std::optional<QString> &value) {
        if (value)
            addUnqualified(e, name, *value);
    };
    // Does not go through `opt`: the element is written even when the session is empty, as it is
    // in the login request.
    addUnqualified(e, u"SESSION_ID"_s, h.SESSION_ID);
    opt(u"CLIENT_TXN_ID"_s, h.CLIENT_TXN_ID);
    if (h.INTL_TXN_ID)
        addUnqualified(e, u"INTL_TXN_ID"_s, QString::number(*h.INTL_TXN_ID));
    if (h.INTL_PARENT_TXN_ID)
        addUnqualified(e, u"INTL_PARENT_TXN_ID"_s, QString::number(*h.INTL_PARENT_TXN_ID));
    if (h.ACTION_DATE)
        addUnqualified(e, u"ACTION_DATE"_s, soap::xsdDateTime(*h.ACTION_DATE));
    // Once the block is present, its first three elements are written in any case, zeros included;
    // only the three update fields depend on being set.
    if (h.CHANGE_INFO) {
        const CHANGE_INFOType &c = *h.CHANGE_INFO;
        soap::SoapElement &ci = addUnqualified(e, u"CHANGE_INFO"_s);
        addUnqualified(ci, u"CDATE"_s, soap::xsdDate(c.CDATE));
        addUnqualified(ci, u"CPOSITION_ID"_s, QString::number(c.CPOSITION_ID));
        addUnqualified(ci, u"CUSER_ID"_s, QString::number(c.CUSER_ID));
        if (c.UDATE)
            addUnqualified(ci, u"UDATE"_s, soap::xsdDate(*c.UDATE));
        if (c.UPOSITION_ID)
            addUnqualified(ci, u"UPOSITION_ID"_s, QString::number(*c.UPOSITION_ID));
        if (c.UUSER_ID)
            addUnqualified(ci, u"UUSER_ID"_s, QString::number(*c.UUSER_ID));
    }
    opt(u"REASON"_s, h.REASON);
    opt(u"APPLICATION_NAME"_s, h.APPLICATION_NAME);
    opt(u"HOSTNAME"_s, h.HOSTNAME);
    opt(u"CHANNEL_NAME"_s, h.CHANNEL_NAME);
    opt(u"SIMULATION_FLAG"_s, h.SIMULATION_FLAG);
    opt(u"COMPRESSED"_s, h.COMPRESSED);
    // For the e-invoice service a SIGN_STATUS set in the header is left out without a message.
    if (archive)
        opt(u"SIGN_STATUS"_s, h.SIGN_STATUS);
    // Each name gets an element of its own without text: the list "A", "B" gives two ATTRIBUTES
    // elements, with NAME="A" and NAME="B".
    for (const QString &name : h.ATTRIBUTES)
        addUnqualified(e, u"ATTRIBUTES"_s).setAttribute(QString(), u"NAME"_s, name);
}

// The element is written even for empty bytes; only the media type attribute is optional.
void writeBase64(soap::SoapElement &parent, const QString &name, const base64Binary &value)
{
    soap::SoapElement &e = addUnqualified(parent, name, soap::xsdBase64(value.Value));
    if (value.contentType)
        e.setAttribute(kXmlMimeNs, u"contentType"_s, *value.contentType);
}

// Keeps a missing element (no value) apart from an empty one (an empty string). The text is not
// trimmed, so callers that parse a number trim it first.
std::optional<QString> optionalText(const soap::SoapElement &parent, QStringView name)
{
    if (const soap::SoapElement *c = parent.child(name))
        return c->text;
    return std::nullopt;
}

// No value means that the block itself is missing. Inside the block, text that is not a number
// reads as 0, because Qt's conversions return 0 on failure, so a RETURN_CODE of 0 does not prove
// that the service sent a zero.
std::optional<REQUEST_RETURNType> readReturn(const soap::SoapElement &parent)
{
    const soap::SoapElement *e = parent.child(u"REQUEST_RETURN");
    if (!e)
        return std::nullopt;
    REQUEST_RETURNType r;
    r.INTL_TXN_ID = e->childText(u"INTL_TXN_ID").trimmed().toLongLong();
    r.CLIENT_TXN_ID = optionalText(*e, u"CLIENT_TXN_ID");
    r.RETURN_CODE = e->childText(u"RETURN_CODE").trimmed().toInt();
    for (const soap::SoapElement *w : e->childrenNamed(u"WARNINGS"))
        r.WARNINGS << w->text;
    return r;
}

// Takes a pointer so that the result of child() can be passed on untested: null gives no value.
// Every other element gives a record, even one without any known child, and call() relies on that
// when it dereferences the result.
std::optional<REQUEST_ERRORType> readError(const soap::SoapElement *e)
{
    if (!e)
        return std::nullopt;
    REQUEST_ERRORType r;
    r.INTL_TXN_ID = e->childText(u"INTL_TXN_ID").trimmed().toLongLong();
    r.CLIENT_TXN_ID = optionalText(*e, u"CLIENT_TXN_ID");
    // Falls back only when the CLIENT_TXN_ID element is missing; an element that is present but
    // empty is kept.
    if (!r.CLIENT_TXN_ID)
        r.CLIENT_TXN_ID = optionalText(*e, u"TXN_ID");
    r.ERROR_CODE = e->childText(u"ERROR_CODE").trimmed().toInt();
    r.ERROR_SHORT_DES = e->childText(u"ERROR_SHORT_DES");
    r.ERROR_LONG_DES = optionalText(*e, u"ERROR_LONG_DES");
    r.STACKTRACE = optionalText(*e, u"STACKTRACE");
    // Without its element the index stays unset, so that an absent index is not taken for index 0.
    if (const auto index = optionalText(*e, u"ERROR_ELEMENT_INDEX"))
        r.ERROR_ELEMENT_INDEX = index->trimmed().toInt();
    return r;
}

// Each entry of `ops` is the operation's name followed by the pair of its request and response
// element names.
void addBareOperations(
    soap::ServiceDescription &d, const QList<QPair<QString, QPair<QString, QString>>> &ops)
{
    for (const auto &[name, elements] : ops) {
        soap::OperationInfo op;
        op.name = name;
        op.requestElement = elements.first;
        op.responseElement = elements.second;
        // Bare parameters: the answer's own element is the result.
        op.resultElement = elements.second;
        d.addOperation(op);
    }
}

// Describes the service for the client: first the operations, then the types with their namespaces
// and the members whose XML form differs from the C++ one. The table also lists operations for
// which this class has no method.
EFaturaOIBPort::EFaturaOIBPort(const Namespaces &namespaces)
    : m_ns(namespaces)
    , m_description(u"EFaturaOIBPort"_s)
{
    soap::ServiceDescription &d = m_description;
    d.targetNamespace = m_ns.service();
    d.charset = u"UTF-8"_s;
    d.style = soap::SoapStyle::DocumentBare;
    d.soapActionPattern = QString();
    // Covers the regular naming: "Login" gives the operation Login with the elements LoginRequest
    // and LoginResponse.
    const auto same = [](const QString &op) {
        return QPair<QString, QPair<QString, QString>> { op,
            { op + u"Request"_s, op + u"Response"_s } };
    };
    // The last entry is spelled out because its elements shorten the operation's name, so `same`
    // would produce element names that do not fit.
    addBareOperations(d,
        { same(u"Login"_s), same(u"Logout"_s), same(u"LoadInvoice"_s), same(u"SendInvoice"_s),
            same(u"GetInvoice"_s), same(u"MarkInvoice"_s), same(u"GetUserList"_s),
            same(u"GetUserListBinary"_s), same(u"CheckUser"_s), same(u"GetInvoiceStatus"_s),
            same(u"GetInvoiceStatusAll"_s), same(u"PrepareInvoiceResponse"_s),
            same(u"SendInvoiceResponse"_s), same(u"SendInvoiceResponseWithServerSign"_s),
            same(u"GetEnvelope"_s), same(u"MarkEnvelope"_s), same(u"GetEnvelopeStatus"_s),
            { u"getApplicationResponse"_s, { u"getAppRespRequest"_s, u"getAppRespResponse"_s } } });
    // The types are grouped by the schema they belong to: the blocks shared by the messages in the
    // entity namespace, their parts in the common one, the e-invoice types in the service's own.
    soap::TypeRegistry &t = d.types;
    for (const QString &type :
        { u"REQUEST"_s, u"REQUEST_HEADERType"_s, u"REQUEST_RETURNType"_s, u"REQUEST_ERRORType"_s })
        t.registerType(type, type, m_ns.entity());
    for (const QString &type : { u"ATTRIBUTESTYPE"_s, u"CHANGE_INFOType"_s, u"AmountType"_s })
        t.registerType(type, type, m_ns.common());
    // The closing `true` stands with the members that the write functions above send as
    // attributes, here NAME; the two have to stay in step.
    t.registerMember(u"ATTRIBUTESTYPE"_s, u"NAME_"_s, u"NAME"_s, QString(), true);
    t.registerType(u"base64Binary"_s, u"base64Binary"_s, kXmlMimeNs);
    t.registerMember(u"base64Binary"_s, u"contentType"_s, u"contentType"_s, kXmlMimeNs, true);
    for (const QString &type : { u"SENDER"_s, u"RECEIVER"_s, u"INVOICE"_s, u"HEADER2"_s,
             u"INVOICE_STATUS"_s, u"INVOICE_SEARCH_KEY"_s, u"GIBUSER"_s })
        t.registerType(type, type, m_ns.service());
    // SENDER and RECEIVER are one C++ type but two names on the wire, so each needs its own
    // registration.
    t.registerMember(u"SENDER"_s, u"vkn"_s, u"vkn"_s, QString(), true);
    t.registerMember(u"SENDER"_s, u"alias"_s, u"alias"_s, QString(), true);
    t.registerMember(u"RECEIVER"_s, u"vkn"_s, u"vkn"_s, QString(), true);
    t.registerMember(u"RECEIVER"_s, u"alias"_s, u"alias"_s, QString(), true);
    t.registerMember(u"INVOICE"_s, u"ID"_s, u"ID"_s, QString(), true);
    t.registerMember(u"INVOICE"_s, u"UUID"_s, u"UUID"_s, QString(), true);
    // These members end in an underscore in C++ only; the mapping gives back the element name
    // without it.
    t.registerMember(u"HEADER2"_s, u"TO_"_s, u"TO"_s);
    t.registerMember(u"INVOICE_SEARCH_KEY"_s, u"TO_"_s, u"TO"_s);
    t.registerMember(u"GIBUSER"_s, u"TYPE_"_s, u"TYPE"_s);
    t.registerMember(u"GIBUSER"_s, u"UNIT_"_s, u"UNIT"_s);
    t.registerListItem(u"GetInvoiceResponse"_s, u"INVOICE"_s);
    t.registerListItem(u"GetUserListResponse"_s, u"USER"_s);
    t.registerListItem(u"CheckUserResponse"_s, u"USER"_s);
}

// Members go in reverse order of declaration, so the client is destroyed before the description it
// was made on.
EFaturaOIBPort::~EFaturaOIBPort() = default;

// Takes over the client; one that was set before is destroyed here, which ends any reference
// obtained from client().
void EFaturaOIBPort::setClient(std::unique_ptr<soap::SoapClient> client)
{
    m_client = std::move(client);
}

// Only this root element carries the service namespace. The header is written at once, so whatever
// an operation adds comes after it; `false` selects the e-invoice form of the header.
soap::SoapElement EFaturaOIBPort::request(
    const QString &element, const REQUEST_HEADERType &header) const
{
    soap::SoapElement e(m_ns.service(), element);
    writeHeader(e, header, false);
    return e;
}

// Ends in one of three ways: the response element, an IziBizFault for an error the service
// describes itself, or the client's own exception unchanged. An ERROR_TYPE block counts as an
// error by its mere presence, whatever its code is.
soap::SoapElement EFaturaOIBPort::call(const QString &operation, const soap::SoapElement &body)
{
    soap::SoapAnswer answer;
    try {
        answer = m_client->call(operation, { body });
    } catch (const IziBizFault &) {
        // IziBizFault derives from SoapFault, so this handler has to stand first; otherwise the
        // next one would take the exception and could wrap it again.
        throw;
    } catch (const soap::SoapFault &fault) {
        // Only a RequestFault directly below the detail makes this a service error. Any other
        // fault goes on as a plain SoapFault.
        const soap::SoapElement *detail = fault.detail().child(u"RequestFault");
        if (!detail)
            throw;
        throw IziBizFault(fault, *readError(detail));
    }
    // Copied out of `answer`, which ends with this function, so that the caller gets an element of
    // its own.
    const soap::SoapElement response = *answer.result();
    // Every answer of this service may carry the error block in place of its result.
    if (const auto error = readError(response.child(u"ERROR_TYPE")))
        throw IziBizFault(errorTypeFault(*error), *error);
    return response;
}

// The session is trimmed and can come back empty; this method does not treat that as an error and
// leaves the check to IziBizLogin.
LoginResponse EFaturaOIBPort::Login(const LoginRequest &r)
{
    soap::SoapElement e = request(u"LoginRequest"_s, r.REQUEST_HEADER);
    addUnqualified(e, u"USER_NAME"_s, r.USER_NAME);
    addUnqualified(e, u"PASSWORD"_s, r.PASSWORD);
    const soap::SoapElement answer = call(u"Login"_s, e);
    LoginResponse result;
    result.REQUEST_RETURN = readReturn(answer);
    result.SESSION_ID = answer.childText(u"SESSION_ID").trimmed();
    return result;
}

// The sender is left out when unset, but the receiver element is always written, even without
// attributes. All invoices of the request travel in one message.
ReturnResponse EFaturaOIBPort::SendInvoice(const SendInvoiceRequest &r)
{
    soap::SoapElement e = request(u"SendInvoiceRequest"_s, r.REQUEST_HEADER);
    if (r.SENDER)
        writeParty(e, u"SENDER"_s, *r.SENDER);
    writeParty(e, u"RECEIVER"_s, r.RECEIVER);
    for (const INVOICE &invoice : r.INVOICE)
        writeInvoice(e, u"INVOICE"_s, invoice);
    return { readReturn(call(u"SendInvoice"_s, e)) };
}

// The search key element is always sent and holds only the conditions that are set. No match gives
// an empty list, not an exception.
GetInvoiceResponse EFaturaOIBPort::GetInvoice(const GetInvoiceRequest &r)
{
    soap::SoapElement e = request(u"GetInvoiceRequest"_s, r.REQUEST_HEADER);
    const INVOICE_SEARCH_KEY &k = r.INVOICE_SEARCH_KEY;
    soap::SoapElement &key = addUnqualified(e, u"INVOICE_SEARCH_KEY"_s);
    const auto opt = [&key](const QString &name, const std::optional<QString> &value) {
        if (value)
            addUnqualified(key, name, *value);
    };
    if (k.LIMIT)
        addUnqualified(key, u"LIMIT"_s, QString::number(*k.LIMIT));
    opt(u"ID"_s, k.ID);
    opt(u"UUID"_s, k.UUID);
    opt(u"FROM"_s, k.FROM);
    opt(u"TO"_s, k.TO_);
    if (k.START_DATE)
        addUnqualified(key, u"START_DATE"_s, soap::xsdDate(*k.START_DATE));
    if (k.END_DATE)
        addUnqualified(key, u"END_DATE"_s, soap::xsdDate(*k.END_DATE));
    if (k.READ_INCLUDED)
        addUnqualified(key, u"READ_INCLUDED"_s, soap::xsdBoolean(*k.READ_INCLUDED));
    opt(u"DIRECTION"_s, k.DIRECTION);
    opt(u"SENDER"_s, k.SENDER);
    opt(u"RECEIVER"_s, k.RECEIVER);
    // Belongs beside the search key, not inside it, and is added after the last use of `key`,
    // which refers to a child of `e`.
    if (r.HEADER_ONLY)
        addUnqualified(e, u"HEADER_ONLY"_s, *r.HEADER_ONLY);
    const soap::SoapElement answer = call(u"GetInvoice"_s, e);
    GetInvoiceResponse invoices;
    for (const soap::SoapElement *c : answer.childrenNamed(u"INVOICE")) {
        INVOICE invoice;
        readInvoice(*c, invoice);
        invoices.append(invoice);
    }
    return invoices;
}

// Without a start time no lower limit is sent at all.
GetUserListResponse EFaturaOIBPort::GetUserList(const GetUserListRequest &r)
{
    soap::SoapElement e = request(u"GetUserListRequest"_s, r.REQUEST_HEADER);
    if (r.REGISTER_TIME_START)
        addUnqualified(e, u"REGISTER_TIME_START"_s, soap::xsdDateTime(*r.REGISTER_TIME_START));
    return readUsers(call(u"GetUserList"_s, e));
}

// Sends whichever fields of the user are set as search values; an empty list means that the answer
// named no user.
CheckUserResponse EFaturaOIBPort::CheckUser(const CheckUserRequest &r)
{
    soap::SoapElement e = request(u"CheckUserRequest"_s, r.REQUEST_HEADER);
    soap::SoapElement &user = addUnqualified(e, u"USER"_s);
    // The list fixes both the element names and their order, and pairs TYPE_ and UNIT_ with their
    // names on the wire.
    const QList<QPair<QString, std::optional<QString>>> fields { { u"IDENTIFIER"_s,
                                                                     r.USER.IDENTIFIER },
        { u"ALIAS"_s, r.USER.ALIAS }, { u"TITLE"_s, r.USER.TITLE }, { u"TYPE"_s, r.USER.TYPE_ },
        { u"REGISTER_TIME"_s, r.USER.REGISTER_TIME }, { u"UNIT"_s, r.USER.UNIT_ },
        { u"ALIAS_CREATION_TIME"_s, r.USER.ALIAS_CREATION_TIME } };
    for (const auto &[name, value] : fields) {
        if (value)
            addUnqualified(user, name, *value);
    }
    return readUsers(call(u"CheckUser"_s, e));
}

GetInvoiceStatusResponse EFaturaOIBPort::GetInvoiceStatus(const GetInvoiceStatusRequest &r)
{
    soap::SoapElement e = request(u"GetInvoiceStatusRequest"_s, r.REQUEST_HEADER);
    // Writes whatever the invoice holds, so a set CONTENT would travel too; the adapter fills in
    // only the number and the UUID.
    writeInvoice(e, u"INVOICE"_s, r.INVOICE);
    const soap::SoapElement answer = call(u"GetInvoiceStatus"_s, e);
    GetInvoiceStatusResponse result;
    // A missing block is no exception here: the result stays without a status and the caller words
    // its own message.
    const soap::SoapElement *s = answer.child(u"INVOICE_STATUS");
    if (!s)
        return result;
    // The status is created inside the result and filled through the reference; readInvoice() sees
    // it as the INVOICE it derives from.
    INVOICE_STATUS &status = result.INVOICE_STATUS.emplace();
    readInvoice(*s, status);
    status.STATUS = s->childText(u"STATUS").trimmed();
    status.STATUS_DESCRIPTION = s->childText(u"STATUS_DESCRIPTION");
    if (const auto code = optionalText(*s, u"GIB_STATUS_CODE"))
        status.GIB_STATUS_CODE = code->trimmed().toInt();
    status.GIB_STATUS_DESCRIPTION = optionalText(*s, u"GIB_STATUS_DESCRIPTION");
    status.RESPONSE_CODE = optionalText(*s, u"RESPONSE_CODE");
    status.RESPONSE_DESCRIPTION = optionalText(*s, u"RESPONSE_DESCRIPTION");
    if (const auto cdate = optionalText(*s, u"CDATE"))
        status.CDATE = soap::parseXsdDateTime(*cdate);
    status.ENVELOPE_IDENTIFIER = optionalText(*s, u"ENVELOPE_IDENTIFIER");
    return result;
}

// Each document becomes its own APPRESPONSE element; the answer brings back the transaction only.
SendInvoiceResponseResponse EFaturaOIBPort::SendInvoiceResponse(const SendInvoiceResponseRequest &r)
{
    soap::SoapElement e = request(u"SendInvoiceResponseRequest"_s, r.REQUEST_HEADER);
    for (const base64Binary &response : r.APPRESPONSE)
        writeBase64(e, u"APPRESPONSE"_s, response);
    return { readReturn(call(u"SendInvoiceResponse"_s, e)) };
}

} // namespace vp::izibiz
