/*
 * Describes the Link service for the SOAP layer and sends one UBL-TR document through it. The
 * constructor fills the description from the target namespace; a client built on that description
 * must then be handed over with setClient before sendUBLDocument may run, because the call uses
 * the client without checking it.
 */
#include "einvoice/integrators/link/linkentservsoap.h"

#include "einvoice/util/eferror.h"
#include "platform/soap/soapclient.h"

using namespace Qt::StringLiterals;

namespace vp {

QStringList LinkEntServSoap::operations()
{
    return { u"sendDocument64"_s, u"sendDocument"_s, u"sendDocument64Direct"_s,
        u"sendDocumentDirect"_s, u"sendUBLDocument64"_s, u"sendUBLDocument"_s,
        u"sendUBLDocument64Direct"_s, u"sendUBLDocumentDirect"_s, u"getResponse"_s };
}

LinkEntServSoap::LinkEntServSoap(const QString &targetNamespace)
    : m_ns(targetNamespace)
    , m_description(u"LinkEntServSoap"_s)
{
    soap::ServiceDescription &d = m_description;
    d.targetNamespace = m_ns;
    d.charset = u"utf-8"_s;
    d.style = soap::SoapStyle::DocumentWrapped;
    // The two parts are joined without a separator, so a namespace ending in "org/" gives
    // "org/sendUBLDocument" for that operation.
    d.soapActionPattern = m_ns + u"%operationName%"_s;
    for (const QString &name : operations()) {
        soap::OperationInfo op;
        op.name = name;
        op.resultElement = name + u"Result"_s;
        d.addOperation(op);
    }
    // The free-XML parameters travel as child elements, not as escaped text.
    for (const QString &type : { u"xmlBelge"_s, u"xmlBelge2"_s, u"xmlBelge3"_s, u"xmlBelge4"_s })
        d.types.registerType(type, type, m_ns);
    d.types.registerType(u"responseResult"_s, u"responseResult"_s, m_ns);
}

LinkEntServSoap::~LinkEntServSoap() = default;

void LinkEntServSoap::setClient(std::unique_ptr<soap::SoapClient> client)
{
    m_client = std::move(client);
}

QString LinkEntServSoap::sendUBLDocument(const EfXmlDocument &xmlBelge)
{
    QString why;
    // Parsed before the call, so a document that is not XML raises here and nothing is sent.
    const std::optional<soap::SoapElement> document = soap::parseElement(xmlBelge.toUtf8(), &why);
    if (!document)
        throw EfError(u"Fatura belgesi XML olarak okunamadı: "_s + why);
    soap::SoapElement parameter(m_ns, u"xmlBelge"_s);
    parameter.add(*document);
    const soap::SoapAnswer answer = m_client->call(u"sendUBLDocument"_s, { parameter });
    const soap::SoapElement *result = answer.result();
    // An answer without a result gives an empty string, which TEFaturaLink::AnswerError reports as
    // a missing reference number.
    return result ? result->text : QString();
}

} // namespace vp
