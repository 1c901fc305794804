// The SOAP contract of the GİB integration service on the company's network (`EFaturaSoap`): its
// namespaces, operations and message types, and a client of the operation the adapter calls.
#pragma once

#include "platform/soap/soapservice.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace vp::soap {
class SoapClient;
}

/// Base64 content with its media type.
struct base64Binary
{
    QByteArray Value;
    std::optional<QString> contentType;
};

struct documentType
{
    std::optional<QString> fileName;
    std::optional<base64Binary> binaryData;
    std::optional<QString> hash;
};

struct documentReturnType
{
    std::optional<QString> msg;
    std::optional<QString> hash;
};

namespace vp {

/// The namespaces of the binding; each is a setting.
struct EFaturaSoapNamespaces
{
    /// The service's own target namespace (the SOAPAction is it followed by the operation).
    QString target;
    /// The revenue administration's e-invoice web-service namespace of the document types.
    QString gib;
};

inline const QString kXmlMimeNs = QStringLiteral("http://www.w3.org/2005/05/xmlmime");
inline const QString kMsWsdlTypesNs = QStringLiteral("http://microsoft.com/wsdl/types/");
inline const QString kEFaturaSoapService = QStringLiteral("EFatura");
inline const QString kEFaturaSoapPort = QStringLiteral("EFaturaSoap");

/// The service interface `EFaturaSoap` and its four operations; the caller makes the client on it
/// and keeps this object alive as long as the client.
class EFaturaSoap
{
public:
    explicit EFaturaSoap(const EFaturaSoapNamespaces &namespaces);
    ~EFaturaSoap();

    const soap::ServiceDescription &description() const { return m_description; }
    void setClient(std::unique_ptr<soap::SoapClient> client);
    soap::SoapClient &client() const { return *m_client; }

    /// Hands a zipped envelope to the service with the access code. Raises SoapError (a fault,
    /// the transport, a time-out, an answer without its result).
    documentReturnType BelgeGonder(const documentType &documentRequest, const QString &hashCode);

private:
    EFaturaSoapNamespaces m_ns;
    soap::ServiceDescription m_description;
    std::unique_ptr<soap::SoapClient> m_client;
};

} // namespace vp
