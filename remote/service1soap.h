// The SMS provider's SOAP service: its binding, its operations and the factory of its interface.
#pragma once

#include "platform/soap/soapclient.h"

#include <QString>

#include <memory>

namespace vp::remote {

/// The service's target namespace; SOAPActions are this followed by the operation's name.
inline constexpr auto Service1SoapNamespace = u"http://tempuri.org/";
inline constexpr auto Service1SoapServiceName = u"Service1";
inline constexpr auto Service1SoapPortName = u"Service1Soap";

/// The binding of the interface, registered once in the program's service registry with every
/// operation of the provider's service and its result element.
const vp::soap::ServiceDescription &Service1SoapBinding();

/// The interface `Service1Soap` as the program uses it: one typed operation and the plain call of
/// the others, which the program declares but does not call.
class Service1Soap
{
public:
    explicit Service1Soap(std::unique_ptr<vp::soap::SoapClient> own, vp::soap::SoapClient *client);
    ~Service1Soap();

    /// Sends one message; the answer's `sendSingleSMSResult` text. A SOAP fault or a transport
    /// error raises vp::soap::SoapError with its text.
    QString sendSingleSMS(const QString &username, const QString &password, const QString &numbers,
        const QString &message, const QString &origin, const QString &sd, const QString &ed);

    /// Any operation of the service with its parameters in order (name, text); the answer.
    vp::soap::SoapAnswer call(
        const QString &operation, const QList<QPair<QString, QString>> &parameters);

    vp::soap::SoapClient &client() { return *m_client; }

private:
    std::unique_ptr<vp::soap::SoapClient> m_own;
    vp::soap::SoapClient *m_client;
};

/// The interface on a client: with `useWsdl` the endpoint is read from the service description at
/// `address` (service "Service1", port "Service1Soap"), otherwise calls go to `address`. A client
/// made here lives as long as the interface.
std::unique_ptr<Service1Soap> GetService1Soap(
    bool useWsdl, const QString &address, vp::soap::SoapClient *client = nullptr);

} // namespace vp::remote
