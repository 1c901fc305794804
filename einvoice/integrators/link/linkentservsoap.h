// The SOAP contract of the Link integrator's service (`LinkEntServSoap`): its operations and
// message types, and a client of the operation the adapter calls.
#pragma once

#include "einvoice/xml/efxmldocument.h"
#include "platform/soap/soapservice.h"

#include <QString>

#include <memory>
#include <optional>

namespace vp::soap {
class SoapClient;
}

/// The answer of `getResponse`; no operation the program calls gives it.
struct responseResult
{
    std::optional<QString> faturaUUID;
    std::optional<QString> faturaNo;
    std::optional<QString> faturaReferansNo;
    std::optional<QString> durumAciklamasi;
    int durumKodu = 0;
};

namespace vp {

inline const QString kLinkEntServPort = QStringLiteral("LinkEntServSoap");

/// The service interface `LinkEntServSoap` and its nine operations, in the interface's order; the
/// caller makes the client on it and keeps this object alive as long as the client.
class LinkEntServSoap
{
public:
    /// The operations, in the interface's order.
    static QStringList operations();

    /// `targetNamespace` ends in "/"; the SOAPAction is it followed by the operation's name.
    explicit LinkEntServSoap(const QString &targetNamespace);
    ~LinkEntServSoap();

    const QString &targetNamespace() const { return m_ns; }
    const soap::ServiceDescription &description() const { return m_description; }
    void setClient(std::unique_ptr<soap::SoapClient> client);
    soap::SoapClient &client() const { return *m_client; }

    /// Hands the UBL-TR document to the service as XML content of `xmlBelge`; the answer text.
    /// Raises SoapError (a fault, the transport, a time-out, an answer without its result) and
    /// EfError when the document is not XML.
    QString sendUBLDocument(const EfXmlDocument &xmlBelge);

private:
    QString m_ns;
    soap::ServiceDescription m_description;
    std::unique_ptr<soap::SoapClient> m_client;
};

} // namespace vp
