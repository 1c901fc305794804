/*
 * Describes the provider's SOAP service to the general SOAP client and offers a typed call for
 * sending a message. The description is entered in the global registry on first use and shared by
 * every client made here. GetService1Soap makes or takes over a client, points it at an address
 * and wraps it; sendSingleSMS then goes through call, which turns name and value pairs into
 * elements and returns the parsed answer.
 */
#include "remote/service1soap.h"

using namespace Qt::StringLiterals;

namespace vp::remote {

namespace {

    // The operations of the provider's service in the order of its interface.
    const char16_t *const Operations[] = { u"reportSmsSummary", u"getSmsDetailFromIDList",
        u"getSmsDetailFromIDListbyStatus", u"reportSmsSummaryList", u"getSmsOriginatorListbyList",
        u"getSmsDetailFromID", u"getSmsOriginatorList", u"getSMSCredit", u"getTTKontor",
        u"getBalckList", u"sendSingleSMS", u"sendSingleSMSEndDate", u"sendSingleSMSXML",
        u"sendNtoNSMS", u"DLL_ALICI_EKLE", u"sendSMSbyInteractive", u"sendSingleSMSobj",
        u"sendNtoNSMSobjobjeski", u"sendNtoNSMSobj", u"GetUserInfo", u"GetSubUserList",
        u"getGroupList", u"SendGroupMessage", u"getCreditMobile" };

    vp::soap::ServiceDescription &registerBinding()
    {
        // A reference to the registry's own entry, not a copy, so what is set below is what later
        // users of this port name see.
        vp::soap::ServiceDescription &s
            = vp::soap::ServiceRegistry::global().service(QString::fromUtf16(Service1SoapPortName));
        s.targetNamespace = QString::fromUtf16(Service1SoapNamespace);
        // The placeholder stands for the operation's name, so one pattern gives each operation its
        // action: the namespace followed by, for instance, sendSingleSMS.
        s.soapActionPattern = s.targetNamespace + u"%operationName%"_s;
        s.style = vp::soap::SoapStyle::DocumentWrapped;
        s.charset = u"utf-8"_s;
        for (const char16_t *name : Operations) {
            vp::soap::OperationInfo op;
            op.name = QString::fromUtf16(name);
            // sendSMSbyInteractive answers nothing.
            if (op.name != u"sendSMSbyInteractive"_s)
                op.resultElement = op.name + u"Result"_s;
            // An answer may lack its result element, which is why sendSingleSMS tests the pointer
            // before reading the text.
            op.resultOptional = true;
            s.addOperation(op);
        }
        // The list types of the answers, with the element of one item.
        const QPair<const char16_t *, const char16_t *> lists[] = { { u"ArrayOfSms", u"Sms" },
            { u"ArrayOfSmsPaket", u"SmsPaket" }, { u"ArrayOfString_", u"string" },
            { u"ArrayOfUser", u"User" }, { u"ArrayOfGroup", u"Group" },
            { u"ArrayOfOriginn", u"Originn" }, { u"ArrayOfKisiAlt", u"KisiAlt" } };
        for (const auto &[type, item] : lists) {
            // The type name and the XML name can differ: ArrayOfString_ is registered under that
            // name but appears in the XML as ArrayOfString, so only the XML name loses the
            // underscore. List items are tied to the unshortened name.
            QString xmlName = QString::fromUtf16(type);
            if (xmlName.endsWith(u'_'))
                xmlName.chop(1);
            s.types.registerType(QString::fromUtf16(type), xmlName, s.targetNamespace);
            s.types.registerListItem(QString::fromUtf16(type), QString::fromUtf16(item));
        }
        s.types.registerType(u"Group"_s, u"Group"_s, s.targetNamespace);
        // Same split for a member: Name_ in the type, Name in the XML.
        s.types.registerMember(u"Group"_s, u"Name_"_s, u"Name"_s);
        return s;
    }

} // namespace

const vp::soap::ServiceDescription &Service1SoapBinding()
{
    // A local static is set up once, even when several threads call at the same time, so the
    // operations are not added to the shared entry twice.
    static vp::soap::ServiceDescription &binding = registerBinding();
    return binding;
}

// A client passed in is used without being owned and must outlive this object; otherwise the owned
// one serves. Members are initialised in the order the class declares them, so m_own has to be
// declared before m_client for m_own.get() to be valid here.
Service1Soap::Service1Soap(std::unique_ptr<vp::soap::SoapClient> own, vp::soap::SoapClient *client)
    : m_own(std::move(own))
    , m_client(client ? client : m_own.get())
{
}

Service1Soap::~Service1Soap() = default;

vp::soap::SoapAnswer Service1Soap::call(
    const QString &operation, const QList<QPair<QString, QString>> &parameters)
{
    // The elements keep the order of the list, so the caller decides the order in the request.
    QList<vp::soap::SoapElement> elements;
    for (const auto &[name, value] : parameters)
        elements << m_client->element(name, value);
    return m_client->call(operation, elements);
}

QString Service1Soap::sendSingleSMS(const QString &username, const QString &password,
    const QString &numbers, const QString &message, const QString &origin, const QString &sd,
    const QString &ed)
{
    // The names are those of the request's elements and must match the service's interface
    // exactly. An answer without a result gives an empty text, which SendTtMesaj does not take for
    // a refusal.
    const vp::soap::SoapAnswer answer = call(u"sendSingleSMS"_s,
        { { u"username"_s, username }, { u"password"_s, password }, { u"numbers"_s, numbers },
            { u"message"_s, message }, { u"origin"_s, origin }, { u"sd"_s, sd }, { u"ed"_s, ed } });
    const vp::soap::SoapElement *result = answer.result();
    return result ? result->text : QString();
}

std::unique_ptr<Service1Soap> GetService1Soap(
    bool useWsdl, const QString &address, vp::soap::SoapClient *client)
{
    std::unique_ptr<vp::soap::SoapClient> own;
    if (!client) {
        // The raw pointer stays valid when own is moved into the service below, because the move
        // hands over ownership and leaves the client at its address.
        own = std::make_unique<vp::soap::SoapClient>(Service1SoapBinding());
        client = own.get();
    }
    // With useWsdl the address is that of the service's WSDL and the service name is needed as
    // well; without it, the address is the endpoint itself. SendTtMesaj uses the second way.
    if (useWsdl)
        client->setWsdlLocation(address, QString::fromUtf16(Service1SoapServiceName),
            QString::fromUtf16(Service1SoapPortName));
    else
        client->setUrl(address, QString::fromUtf16(Service1SoapPortName));
    return std::make_unique<Service1Soap>(std::move(own), client);
}

} // namespace vp::remote
