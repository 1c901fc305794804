// The SOAP contracts of the KocSistem integrator: the e-invoice connector `ConnectorSoap`
// (document/literal, wrapped, in the revenue administration's connector namespace; zipped UBL-TR
// envelopes, answers, envelope status, application responses, acceptance and the user list) and
// the e-archive processing service `IProcess` (data contracts; one UBL-TR invoice file per call,
// the mail, the HTML view and the cancel). Both carry the `UserCredentials` header.
#pragma once

#include "platform/soap/soapclient.h"
#include "platform/soap/soapservice.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace vp::kocsistem {

/// The namespaces of the two bindings; each is a setting.
struct Namespaces
{
    /// The connector's target namespace (the revenue administration's e-invoice namespace).
    QString connector;
    /// The e-archive service's target namespace (its SOAPAction base).
    QString process;
    /// The base of the e-archive data-contract namespaces.
    QString dataContractBase;
};

inline const QString kXmlMimeNs = QStringLiteral("http://www.w3.org/2005/05/xmlmime");

/// The `UserCredentials` header of both services (a pair in the program: the class with the
/// digit carries the fields; on the wire both are "UserCredentials").
class UserCredentials2 : public soap::SoapHeader
{
public:
    UserCredentials2(
        const QString &ns, std::optional<QString> userName, std::optional<QString> password);
    std::optional<QString> UserName;
    std::optional<QString> Password;
    soap::SoapElement toElement() const override;
};

class UserCredentials : public UserCredentials2
{
public:
    using UserCredentials2::UserCredentials2;
};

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

struct getAppRespRequestType
{
    std::optional<QString> instanceIdentifier;
};

struct getAppRespResponseType
{
    std::optional<QString> applicationResponse;
};

struct User
{
    std::optional<QString> Identifier;
    std::optional<QString> Alias;
    std::optional<QString> Title;
    /// "Type" on the wire.
    std::optional<QString> Type_;
    std::optional<QString> RegisterTime;
};

struct UserList
{
    QList<User> userList;
};

enum class INVOICE_ACCEPTANCE_STATUS { BEKLEMEDE, KABUL, RED, IADE };
QString acceptanceStatusName(INVOICE_ACCEPTANCE_STATUS value);

/// A client of the connector's operations that the adapter calls. A fault reaches the caller as
/// soap::SoapFault; an answer without its result raises soap::SoapError (Malformed) where the
/// operation returns one.
class ConnectorSoap
{
public:
    explicit ConnectorSoap(const QString &ns);
    ~ConnectorSoap();
    const soap::ServiceDescription &description() const { return m_description; }
    void setClient(std::unique_ptr<soap::SoapClient> client);
    soap::SoapClient &client() { return *m_client; }

    documentReturnType sendDocument(const documentType &documentRequest);
    documentType getDocument();
    QString setDocumentResponse(const QString &invoiceUUID);
    getAppRespResponseType getDocumentStatus(const getAppRespRequestType &getAppRespRequest);
    getAppRespResponseType getApplicationResponse(const getAppRespRequestType &getAppRespRequest);
    UserList getUserList();
    void setAcceptanceStatusAndDescriptionByUUID(const QString &uuid,
        INVOICE_ACCEPTANCE_STATUS acceptanceStatus, const QString &description);

private:
    getAppRespResponseType appResp(const QString &operation, const getAppRespRequestType &request);

    QString m_ns;
    soap::ServiceDescription m_description;
    std::unique_ptr<soap::SoapClient> m_client;
};

enum class eInvoicePrintTypeEnum {
    Gonderilmeyecek,
    EpostaYoluylaEkOlarak,
    EpostaYoluylaGuvenliBaglanti,
    PostaYoluylaKagitCikti
};
enum class eInvoiceSendTypeEnum { Kagit, Elektronik };
enum class eInvoiceTypeEnum { Normal, Internet, Abone, Diger };

struct Result2
{
    std::optional<QDateTime> Date;
    std::optional<QString> Description;
    std::optional<QString> ExceptionDetailMessage;
    std::optional<int> ExceptionLogId;
    std::optional<bool> Status;
    std::optional<QString> UniqueLogId;
};
struct Result : Result2
{
};

struct CancelDocumentInfo2
{
    QDateTime EInvoiceCanceledDate;
    std::optional<QString> EInvoiceId;
    double EInvoiceTotalWithOutTax = 0;
    std::optional<QString> EInvoiceUuid;
    std::optional<QString> WcfUserName;
    std::optional<QString> WcfUserPassword;
};
struct CancelDocumentInfo : CancelDocumentInfo2
{
};

struct GetDocumentInfo2
{
    std::optional<QString> EInvoiceId;
    std::optional<QString> EInvoiceUuid;
    std::optional<QString> WcfUserName;
    std::optional<QString> WcfUserPassword;
};
struct GetDocumentInfo : GetDocumentInfo2
{
};

struct SendMailForInvoiceInfo2
{
    std::optional<QString> EInvoiceId;
    eInvoicePrintTypeEnum EInvoicePrintTypeEnum = eInvoicePrintTypeEnum::Gonderilmeyecek;
    std::optional<QString> EInvoiceUuid;
    std::optional<QString> MailReciverName;
    std::optional<QString> MailRecivereMailAddress;
    std::optional<QString> WcfUserName;
    std::optional<QString> WcfUserPassword;
};
struct SendMailForInvoiceInfo : SendMailForInvoiceInfo2
{
};

struct SendDocumentInfo2
{
    std::optional<bool> EInvoiceDidShipping;
    std::optional<QString> EInvoiceId;
    std::optional<QString> EInvoiceInstallationNumber;
    std::optional<eInvoicePrintTypeEnum> EInvoicePrintTypeEnum;
    std::optional<eInvoiceSendTypeEnum> EInvoiceSendTypeEnum;
    std::optional<QDateTime> EInvoiceShippingDate;
    std::optional<eInvoiceTypeEnum> EInvoiceTypeEnum;
    std::optional<QString> EInvoiceUuid;
    std::optional<QByteArray> FileBytes;
    std::optional<QString> FileMd5HashCode;
    std::optional<QString> FileName;
    std::optional<bool> IsFinalConsumer;
    std::optional<bool> IsImmediateInvoice;
    std::optional<QString> MailReciverName;
    std::optional<QString> MailRecivereMailAddress;
    std::optional<QString> WcfUserName;
    std::optional<QString> WcfUserPassword;
    std::optional<QString> XstlCode;
};
struct SendDocumentInfo : SendDocumentInfo2
{
};

/// A client of the e-archive operations that the adapter calls; each gives none when the answer
/// carries no result.
class IProcess
{
public:
    explicit IProcess(const Namespaces &ns);
    ~IProcess();
    const soap::ServiceDescription &description() const { return m_description; }
    void setClient(std::unique_ptr<soap::SoapClient> client);
    soap::SoapClient &client() { return *m_client; }

    /// The data-contract namespaces of the requests.
    QString contractNs() const;
    QString onlineProcessingNs() const;
    QString enumNs() const;

    std::optional<Result> CancelDocument(const CancelDocumentInfo2 &requestInfo);
    std::optional<Result> GetDocumentHtml(const GetDocumentInfo2 &requestInfo);
    std::optional<Result> SendMailForInvoice(const SendMailForInvoiceInfo2 &requestInfo);
    std::optional<Result> SendDocument_Ubl21Tr12(const SendDocumentInfo2 &requestInfo);

private:
    std::optional<Result> call(const QString &operation, const soap::SoapElement &requestInfo);

    Namespaces m_ns;
    soap::ServiceDescription m_description;
    std::unique_ptr<soap::SoapClient> m_client;
};

QString printTypeName(eInvoicePrintTypeEnum value);
QString sendTypeName(eInvoiceSendTypeEnum value);
QString invoiceTypeName(eInvoiceTypeEnum value);

} // namespace vp::kocsistem
