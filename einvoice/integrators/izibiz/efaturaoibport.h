// The SOAP contracts of the IziBiz integrator's e-invoice service (`EFaturaOIBPort`): the
// namespaces of both of its services, the message types the adapter sends and reads, the request
// header with the session of a login, the service's error record, and a client of the operations
// the adapter calls. Both services are document/literal with bare parameters and an empty
// SOAPAction; the children of every message are unqualified.
#pragma once

#include "platform/soap/soapclient.h"
#include "platform/soap/soapservice.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vp::izibiz {

/// The integrator's schema namespaces: one base followed by fixed paths (the base is a setting).
struct Namespaces
{
    QString base;
    QString service() const { return base + QStringLiteral("/ei/wsdl"); }
    QString archive() const { return base + QStringLiteral("/ei/wsdl/archive"); }
    QString entity() const { return base + QStringLiteral("/ei/entity"); }
    QString common() const { return base + QStringLiteral("/ei/common"); }
};

inline const QString kXmlMimeNs = QStringLiteral("http://www.w3.org/2005/05/xmlmime");
inline const QString kEFaturaOIBService = QStringLiteral("EFaturaOIB");
inline const QString kEFaturaOIBPort = QStringLiteral("EFaturaOIBPort");

struct CHANGE_INFOType
{
    QDate CDATE;
    qint64 CPOSITION_ID = 0;
    qint64 CUSER_ID = 0;
    std::optional<QDate> UDATE;
    std::optional<qint64> UPOSITION_ID;
    std::optional<qint64> UUSER_ID;
};

/// The header of every request of both services; `SESSION_ID` is the one a login returned (empty
/// in the login itself).
struct REQUEST_HEADERType
{
    QString SESSION_ID;
    std::optional<QString> CLIENT_TXN_ID;
    std::optional<qint64> INTL_TXN_ID;
    std::optional<qint64> INTL_PARENT_TXN_ID;
    std::optional<QDateTime> ACTION_DATE;
    std::optional<CHANGE_INFOType> CHANGE_INFO;
    std::optional<QString> REASON;
    std::optional<QString> APPLICATION_NAME;
    std::optional<QString> HOSTNAME;
    std::optional<QString> CHANNEL_NAME;
    std::optional<QString> SIMULATION_FLAG;
    std::optional<QString> COMPRESSED;
    /// Written by the e-archive contract only.
    std::optional<QString> SIGN_STATUS;
    /// The `NAME` attribute of each `ATTRIBUTES` element.
    QStringList ATTRIBUTES;
};

struct REQUEST_RETURNType
{
    qint64 INTL_TXN_ID = 0;
    std::optional<QString> CLIENT_TXN_ID;
    int RETURN_CODE = 0;
    QStringList WARNINGS;
};

/// The error record of a fault and of an answer's `ERROR_TYPE`.
struct REQUEST_ERRORType
{
    qint64 INTL_TXN_ID = 0;
    /// `TXN_ID` in the e-archive contract's copy.
    std::optional<QString> CLIENT_TXN_ID;
    int ERROR_CODE = 0;
    QString ERROR_SHORT_DES;
    std::optional<QString> ERROR_LONG_DES;
    std::optional<QString> STACKTRACE;
    std::optional<int> ERROR_ELEMENT_INDEX;
};

/// A service error: a fault whose detail holds `RequestFault`, or an answer of the e-invoice
/// service that carries an `ERROR_TYPE` block instead of its result.
class IziBizFault : public soap::SoapFault
{
public:
    IziBizFault(const soap::SoapFault &fault, REQUEST_ERRORType error);
    const REQUEST_ERRORType &error() const { return m_error; }
    /// The long description, else the short one, else the fault's own text.
    QString longText() const;
    /// The short description, else the long one, else the fault's own text.
    QString shortText() const;

private:
    REQUEST_ERRORType m_error;
};

/// Base64 content with its optional media type.
struct base64Binary
{
    QByteArray Value;
    std::optional<QString> contentType;
};

struct SENDER
{
    std::optional<QString> vkn;
    std::optional<QString> alias;
};
using RECEIVER = SENDER;

/// An invoice of the e-invoice service (its header is read from the status answer only).
struct INVOICE
{
    std::optional<QString> ID;
    std::optional<QString> UUID;
    std::optional<base64Binary> CONTENT;
};

struct INVOICE_STATUS : INVOICE
{
    QString STATUS;
    QString STATUS_DESCRIPTION;
    std::optional<int> GIB_STATUS_CODE;
    std::optional<QString> GIB_STATUS_DESCRIPTION;
    std::optional<QString> RESPONSE_CODE;
    std::optional<QString> RESPONSE_DESCRIPTION;
    std::optional<QDateTime> CDATE;
    std::optional<QString> ENVELOPE_IDENTIFIER;
};

struct INVOICE_SEARCH_KEY
{
    std::optional<int> LIMIT;
    std::optional<QString> ID;
    std::optional<QString> UUID;
    std::optional<QString> FROM;
    std::optional<QString> TO_;
    std::optional<QDate> START_DATE;
    std::optional<QDate> END_DATE;
    std::optional<bool> READ_INCLUDED;
    std::optional<QString> DIRECTION;
    std::optional<QString> SENDER;
    std::optional<QString> RECEIVER;
};

struct GIBUSER
{
    std::optional<QString> IDENTIFIER;
    std::optional<QString> ALIAS;
    std::optional<QString> TITLE;
    std::optional<QString> TYPE_;
    std::optional<QString> REGISTER_TIME;
    std::optional<QString> UNIT_;
    std::optional<QString> ALIAS_CREATION_TIME;
};

struct LoginRequest
{
    REQUEST_HEADERType REQUEST_HEADER;
    QString USER_NAME;
    QString PASSWORD;
};
struct LoginResponse
{
    std::optional<REQUEST_RETURNType> REQUEST_RETURN;
    QString SESSION_ID;
};

struct SendInvoiceRequest
{
    REQUEST_HEADERType REQUEST_HEADER;
    std::optional<vp::izibiz::SENDER> SENDER;
    vp::izibiz::RECEIVER RECEIVER;
    QList<vp::izibiz::INVOICE> INVOICE;
};
/// The answer of the operations that give back their transaction only.
struct ReturnResponse
{
    std::optional<REQUEST_RETURNType> REQUEST_RETURN;
};

struct GetInvoiceRequest
{
    REQUEST_HEADERType REQUEST_HEADER;
    vp::izibiz::INVOICE_SEARCH_KEY INVOICE_SEARCH_KEY;
    std::optional<QString> HEADER_ONLY;
};
using GetInvoiceResponse = QList<INVOICE>;

struct GetUserListRequest
{
    REQUEST_HEADERType REQUEST_HEADER;
    std::optional<QDateTime> REGISTER_TIME_START;
};
using GetUserListResponse = QList<GIBUSER>;

struct CheckUserRequest
{
    REQUEST_HEADERType REQUEST_HEADER;
    GIBUSER USER;
};
using CheckUserResponse = QList<GIBUSER>;

struct GetInvoiceStatusRequest
{
    REQUEST_HEADERType REQUEST_HEADER;
    vp::izibiz::INVOICE INVOICE;
};
struct GetInvoiceStatusResponse
{
    /// None when the answer leaves it out.
    std::optional<vp::izibiz::INVOICE_STATUS> INVOICE_STATUS;
};

struct SendInvoiceResponseRequest
{
    REQUEST_HEADERType REQUEST_HEADER;
    QList<base64Binary> APPRESPONSE;
};
using SendInvoiceResponseResponse = ReturnResponse;

// Pieces of the messages that both contracts write and read.
soap::SoapElement &addUnqualified(
    soap::SoapElement &parent, const QString &name, const QString &text = {});
void writeHeader(soap::SoapElement &parent, const REQUEST_HEADERType &header, bool archive);
void writeBase64(soap::SoapElement &parent, const QString &name, const base64Binary &value);
std::optional<REQUEST_RETURNType> readReturn(const soap::SoapElement &parent);
std::optional<REQUEST_ERRORType> readError(const soap::SoapElement *element);
std::optional<QString> optionalText(const soap::SoapElement &parent, QStringView name);
/// The operations of a service in their order, each with its request and response element.
void addBareOperations(
    soap::ServiceDescription &d, const QList<QPair<QString, QPair<QString, QString>>> &ops);

/// The service interface `EFaturaOIBPort`; the caller makes the client on it and keeps this
/// object alive as long as the client. Each call raises IziBizFault for a service error and
/// SoapError for the transport, a time-out, HTTP failures and an answer without its element.
class EFaturaOIBPort
{
public:
    explicit EFaturaOIBPort(const Namespaces &namespaces);
    ~EFaturaOIBPort();

    const soap::ServiceDescription &description() const { return m_description; }
    void setClient(std::unique_ptr<soap::SoapClient> client);
    soap::SoapClient &client() const { return *m_client; }

    LoginResponse Login(const LoginRequest &request);
    ReturnResponse SendInvoice(const SendInvoiceRequest &request);
    GetInvoiceResponse GetInvoice(const GetInvoiceRequest &request);
    GetUserListResponse GetUserList(const GetUserListRequest &request);
    CheckUserResponse CheckUser(const CheckUserRequest &request);
    GetInvoiceStatusResponse GetInvoiceStatus(const GetInvoiceStatusRequest &request);
    SendInvoiceResponseResponse SendInvoiceResponse(const SendInvoiceResponseRequest &request);

private:
    soap::SoapElement request(const QString &element, const REQUEST_HEADERType &header) const;
    soap::SoapElement call(const QString &operation, const soap::SoapElement &request);

    Namespaces m_ns;
    soap::ServiceDescription m_description;
    std::unique_ptr<soap::SoapClient> m_client;
};

} // namespace vp::izibiz
