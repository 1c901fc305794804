/*
 * Describes a SOAP service to the platform's SOAP layer and carries out one of its operations,
 * BelgeGonder. The constructor fills the description from the given namespaces, and a client is
 * then handed over through setClient. That must happen before BelgeGonder, which uses the client
 * without testing for null. The call builds its request as an element tree and copies the answer
 * into optional fields.
 */
#include "einvoice/integrators/gib/efaturasoap.h"

#include "platform/soap/soapclient.h"

using namespace Qt::StringLiterals;

namespace vp {

EFaturaSoap::EFaturaSoap(const EFaturaSoapNamespaces &namespaces)
    : m_ns(namespaces)
    , m_description(u"EFaturaSoap"_s)
{
    soap::ServiceDescription &d = m_description;
    d.targetNamespace = m_ns.target;
    d.charset = u"utf-8"_s;
    d.style = soap::SoapStyle::DocumentWrapped;
    for (const QString &name :
        { u"BelgeGonder"_s, u"BelgeSorgula"_s, u"sendDocument"_s, u"getApplicationResponse"_s }) {
        soap::OperationInfo op;
        op.name = name;
        // The result element is named after the operation, so BelgeGonder is answered in
        // BelgeGonderResult.
        op.resultElement = name + u"Result"_s;
        d.addOperation(op);
    }
    d.types.registerType(u"documentType"_s, u"documentType"_s, m_ns.gib);
    d.types.registerType(u"documentReturnType"_s, u"documentReturnType"_s, m_ns.gib);
    d.types.registerType(u"getAppRespRequestType"_s, u"getAppRespRequestType"_s, m_ns.gib);
    d.types.registerType(u"getAppRespResponseType"_s, u"getAppRespResponseType"_s, m_ns.gib);
    d.types.registerType(u"base64Binary"_s, u"base64Binary"_s, kXmlMimeNs);
    d.types.registerMember(u"base64Binary"_s, u"contentType"_s, u"contentType"_s, kXmlMimeNs, true);
    d.types.registerType(u"BelgeSR"_s, u"BelgeSR"_s, m_ns.target);
    d.types.registerType(u"BelgeInfo"_s, u"BelgeInfo"_s, m_ns.target);
    d.types.registerType(u"ERPDurum"_s, u"ERPDurum"_s, m_ns.target);
    d.types.registerType(u"guid"_s, u"guid"_s, kMsWsdlTypesNs);
    // The document types' members are unqualified.
    for (const QString &member : { u"fileName"_s, u"binaryData"_s, u"hash"_s })
        d.types.registerMember(u"documentType"_s, member, member, QString());
    for (const QString &member : { u"msg"_s, u"hash"_s })
        d.types.registerMember(u"documentReturnType"_s, member, member, QString());
}

EFaturaSoap::~EFaturaSoap() = default;

void EFaturaSoap::setClient(std::unique_ptr<soap::SoapClient> client)
{
    // Takes ownership; a client set earlier is destroyed here, so references obtained from
    // client() end with it.
    m_client = std::move(client);
}

documentReturnType EFaturaSoap::BelgeGonder(
    const documentType &documentRequest, const QString &hashCode)
{
    soap::SoapElement request(m_ns.gib, u"documentRequest"_s);
    // Unqualified members: no namespace of their own.
    const auto member
        = [&request](const QString &name, const QString &text) -> soap::SoapElement & {
        // Returns the child as added to the request, so binaryData can still receive its
        // contentType attribute afterwards.
        return request.add(soap::SoapElement(QString(), name, text));
    };
    // An unset optional leaves its element out, while a set but empty string still writes an empty
    // element.
    if (documentRequest.fileName)
        member(u"fileName"_s, *documentRequest.fileName);
    if (documentRequest.binaryData) {
        soap::SoapElement &data
            = member(u"binaryData"_s, soap::xsdBase64(documentRequest.binaryData->Value));
        if (documentRequest.binaryData->contentType)
            data.setAttribute(
                kXmlMimeNs, u"contentType"_s, *documentRequest.binaryData->contentType);
    }
    if (documentRequest.hash)
        member(u"hash"_s, *documentRequest.hash);
    // The access code is a second parameter beside documentRequest, in the service's own
    // namespace, and is separate from the document's hash member.
    const soap::SoapAnswer answer = m_client->call(
        u"BelgeGonder"_s, { request, soap::SoapElement(m_ns.target, u"hashCode"_s, hashCode) });
    documentReturnType result;
    // A missing result or child leaves the field unset, so callers must test msg and hash before
    // reading them.
    if (const soap::SoapElement *r = answer.result()) {
        if (const soap::SoapElement *msg = r->child(u"msg"))
            result.msg = msg->text;
        if (const soap::SoapElement *hash = r->child(u"hash"))
            result.hash = hash->text;
    }
    return result;
}

} // namespace vp
