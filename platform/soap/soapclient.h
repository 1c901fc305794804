// A SOAP 1.1 client over HTTP and HTTPS (libcurl): envelope, headers, hooks, time-outs, faults.
#pragma once

#include "platform/soap/soapservice.h"
#include "platform/soap/soapxml.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

namespace vp::soap {

/// A failed call: the transport, a time-out, an HTTP status without a fault, or an answer that is
/// not a SOAP envelope.
class SoapError : public std::runtime_error
{
public:
    enum class Kind { Transport, Timeout, Http, Malformed, Fault };
    SoapError(Kind kind, const QString &message, long httpStatus = 0);
    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    long httpStatus() const { return m_httpStatus; }

private:
    Kind m_kind;
    QString m_message;
    long m_httpStatus;
};

/// A SOAP fault that the service answered (HTTP 500 with a Fault in the body).
class SoapFault : public SoapError
{
public:
    SoapFault(const QString &code, const QString &string, const QString &actor, SoapElement detail,
        long httpStatus);
    QString faultCode() const { return m_code; }
    QString faultString() const { return m_string; }
    QString faultActor() const { return m_actor; }
    const SoapElement &detail() const { return m_detail; }

private:
    QString m_code;
    QString m_string;
    QString m_actor;
    SoapElement m_detail;
};

/// A header block that the program defines itself: written with its own element name and namespace
/// and the envelope's mustUnderstand and actor attributes.
class SoapHeader
{
public:
    SoapHeader() = default;
    SoapHeader(QString headerNs, QString name)
        : ns(std::move(headerNs))
        , elementName(std::move(name))
    {
    }
    virtual ~SoapHeader() = default;

    QString ns;
    QString elementName;
    /// Written as mustUnderstand="1".
    bool mustUnderstand = false;
    /// Writes mustUnderstand="0" when the header is not required.
    bool writeNotRequired = false;
    QString actor;
    /// The header's content as written inside its element.
    QList<SoapElement> children;
    QList<SoapAttribute> attributes;

    /// The element as it travels; a derived header may write its content itself.
    virtual SoapElement toElement() const;
    /// A header read from an answer: element, content, mustUnderstand ("1" or "true") and actor.
    static SoapHeader fromElement(const SoapElement &element);
};

/// The answer of a call.
struct SoapAnswer
{
    SoapElement envelope;
    QList<SoapHeader> headers;
    /// The first element of the body (the operation's answer wrapper in document style).
    SoapElement body;
    long httpStatus = 0;
    /// The name of the operation's result element; empty when it has none.
    QString resultName;
    bool bare = false;

    /// The result element inside the answer wrapper (in bare style inside the body); null when the
    /// operation has none or the answer leaves an optional result out.
    const SoapElement *result() const;
};

/// The envelope of a request: headers and the body's content.
QByteArray buildEnvelope(const QList<SoapElement> &headers, const QList<SoapElement> &body,
    SoapStyle style = SoapStyle::DocumentWrapped);
/// Reads an envelope; raises SoapFault for a Fault body and SoapError (Malformed) for text that is
/// not a SOAP envelope.
SoapAnswer readEnvelope(const QByteArray &xml, long httpStatus = 0);

/// One client bound to a service interface. Calls block; the progress hook runs while they wait.
class SoapClient
{
public:
    explicit SoapClient(const ServiceDescription &service);
    ~SoapClient();
    SoapClient(const SoapClient &) = delete;
    SoapClient &operator=(const SoapClient &) = delete;

    const ServiceDescription &service() const { return m_service; }

    /// Addressing by URL (the port name is kept for the caller's information).
    void setUrl(const QString &url, const QString &port = {});
    /// Addressing by WSDL location: the endpoint is the soap:address of the named service and port,
    /// read from the WSDL on the first call.
    void setWsdlLocation(const QString &wsdl, const QString &serviceName, const QString &port);
    QString url() const { return m_url; }
    QString port() const { return m_port; }
    /// The endpoint that calls go to (reads the WSDL when addressed by it).
    QString endpoint();

    /// Time-outs in milliseconds; 0 sets none. Send and receive count while no byte moves.
    int connectTimeout = 0;
    int sendTimeout = 0;
    int receiveTimeout = 0;
    void setTimeouts(int milliseconds);

    /// HTTP basic authentication of the transport.
    QString userName;
    QString password;
    /// Extra HTTP request headers ("Authorization", ...).
    QList<QPair<QByteArray, QByteArray>> httpHeaders;
    /// Header blocks sent with every call.
    QList<std::shared_ptr<SoapHeader>> headers;

    /// Runs before the request is posted; it may change the request text.
    std::function<void(const QString &operation, QByteArray &request)> beforeExecute;
    /// Runs on the answer text before it is read (also for a fault).
    std::function<void(const QString &operation, QByteArray &response)> afterExecute;
    /// Runs while a transfer waits (for example to let the event loop run).
    std::function<void()> progress;

    /// Calls the operation with the body's content: in document/wrapped and RPC style the
    /// parameters, wrapped in the operation's element; in bare style the body's own elements.
    SoapAnswer call(const QString &operation, const QList<SoapElement> &parameters);

    /// An element in the service's target namespace, for building parameters.
    SoapElement element(const QString &name, const QString &text = {}) const;

    QByteArray lastRequest() const { return m_lastRequest; }
    QByteArray lastResponse() const { return m_lastResponse; }

private:
    QByteArray post(
        const QString &url, const QString &soapAction, const QByteArray &body, long *status);
    QByteArray get(const QString &url, long *status);
    QByteArray perform(
        const QString &url, const QByteArray *body, const QString &soapAction, long *status);

    const ServiceDescription &m_service;
    QString m_url;
    QString m_port;
    QString m_wsdl;
    QString m_wsdlService;
    QString m_resolved;
    QByteArray m_lastRequest;
    QByteArray m_lastResponse;
};

/// The soap:address of a service and port in a WSDL document; empty when it has none.
QString endpointFromWsdl(const QByteArray &wsdl, const QString &serviceName, const QString &port);

} // namespace vp::soap
