// The SOAP contract of the IngBank integrator's e-invoice service (`ClientEInvoiceServicesPort`):
// its reduced invoice objects (UBL names, all in the service's own namespace), the messages of the
// operations the adapter calls, the service's fault and its status codes, and a client of those
// operations. The service is document/literal with bare parameters; the SOAPAction is the bare
// operation name, and every call carries HTTP Basic authorisation.
#pragma once

#include "einvoice/model/efenums.h"
#include "platform/soap/soapclient.h"
#include "platform/soap/soapservice.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>
#include <optional>

namespace vp::ingbank {

inline const QString kClientEInvoiceServicesPort = QStringLiteral("ClientEInvoiceServicesPort");

struct AmountType
{
    double Value = 0;
    QString currencyID;
};

struct IDType
{
    QString Value;
    std::optional<QString> schemeID;
};

/// `QuantityType` and `MeasureType`: a number with its unit.
struct QuantityType
{
    double Value = 0;
    QString unitCode;
};
using MeasureType = QuantityType;

struct EmbeddedDocumentBinaryObjectType
{
    QByteArray Value;
    std::optional<QString> format;
    QString mimeCode;
    std::optional<QString> encodingCode;
    std::optional<QString> characterSetCode;
    std::optional<QString> uri;
    std::optional<QString> filename;
};

struct ExternalReference
{
    QString URI;
};

struct Attachment
{
    std::optional<vp::ingbank::ExternalReference> ExternalReference;
    std::optional<EmbeddedDocumentBinaryObjectType> EmbeddedDocumentBinaryObject;
};

struct DocumentReferenceType
{
    QString ID;
    QDate IssueDate;
    std::optional<QString> DocumentTypeCode;
    std::optional<QString> DocumentType;
    std::optional<vp::ingbank::Attachment> Attachment;
};

struct PostalAddressType
{
    std::optional<QString> ID;
    std::optional<QString> Room;
    std::optional<QString> StreetName;
    std::optional<QString> BuildingName;
    std::optional<QString> BuildingNumber;
    QString CitySubdivisionName;
    QString CityName;
    std::optional<QString> PostalZone;
    std::optional<QString> Region;
    std::optional<QString> CountryCode;
    QString Country;
};

struct TaxSchemeType
{
    std::optional<QString> Name_;
    std::optional<QString> TaxTypeCode;
};

struct Person
{
    QString FirstName;
    QString FamilyName;
    std::optional<QString> Title;
    std::optional<QString> MiddleName;
    std::optional<QString> NameSuffix;
};

struct PartyIdentification
{
    IDType ID;
};

struct PartyType
{
    std::optional<QString> Identifier;
    std::optional<QString> WebsiteURI;
    QList<vp::ingbank::PartyIdentification> PartyIdentification;
    std::optional<QString> PartyName;
    PostalAddressType PostalAddress;
    std::optional<TaxSchemeType> TaxScheme;
    std::optional<vp::ingbank::Person> Person;
};

struct AllowanceChargeType
{
    bool ChargeIndicator = false;
    std::optional<QString> AllowanceChargeReason;
    std::optional<double> MultiplierFactorNumeric;
    AmountType Amount;
    std::optional<AmountType> BaseAmount;
};

struct TaxCategory
{
    std::optional<QString> TaxExemptionReason;
    TaxSchemeType TaxScheme;
};

struct TaxSubTotal
{
    std::optional<AmountType> TaxableAmount;
    AmountType TaxAmount;
    std::optional<double> CalculationSequenceNumeric;
    std::optional<AmountType> TransactionCurrencyTaxAmount;
    std::optional<double> Percent;
    std::optional<MeasureType> BaseUnitMeasure;
    std::optional<AmountType> PerUnitAmount;
    vp::ingbank::TaxCategory TaxCategory;
};

struct TaxTotalType
{
    AmountType TaxAmount;
    QList<vp::ingbank::TaxSubTotal> TaxSubTotal;
};

struct LegalMonetaryTotal
{
    AmountType LineExtensionAmount;
    AmountType TaxExclusiveAmount;
    AmountType TaxInclusiveAmount;
    std::optional<AmountType> AllowanceTotalAmount;
    std::optional<AmountType> ChargeTotalAmount;
    std::optional<AmountType> PayableRoundingAmount;
    AmountType PayableAmount;
};

struct Item
{
    std::optional<QString> Description;
    QString Name_;
    std::optional<QString> BrandName;
    std::optional<QString> ModelName;
    std::optional<IDType> BuyersItemIdentification;
    std::optional<IDType> SellersItemIdentification;
    std::optional<IDType> ManufacturersItemIdentification;
    std::optional<QString> CommodityClassificationCode;
};

struct Price
{
    AmountType PriceAmount;
};

struct InvoiceLine
{
    QString ID;
    std::optional<QString> Note;
    QuantityType InvoicedQuantity;
    AmountType LineExtensionAmount;
    std::optional<AllowanceChargeType> AllowanceCharge;
    std::optional<TaxTotalType> TaxTotal;
    vp::ingbank::Item Item;
    vp::ingbank::Price Price;
};

struct Extensions
{
    std::optional<QString> CustInvID;
    std::optional<QString> CustInvType;
    std::optional<bool> IsOnBehalf;
    std::optional<QString> Source;
    std::optional<QString> SystemID;
    std::optional<QString> Agent;
    QStringList Other;
};

/// The service's invoice (the element "Invoice"). The invoice period, order reference, despatch
/// and receipt references, payment means and terms, exchange rates and the parties' contacts and
/// agents are not carried: the program sets none of them and skips them when reading.
struct InvoiceType
{
    std::optional<QString> UUID;
    std::optional<QString> EnvUUID;
    std::optional<QString> ID;
    QString ProfileID;
    bool CopyIndicator = false;
    QDate IssueDate;
    std::optional<QTime> IssueTime;
    QString InvoiceTypeCode;
    QStringList Note;
    QString DocumentCurrencyCode;
    std::optional<QString> TaxCurrencyCode;
    std::optional<QString> PricingCurrencyCode;
    std::optional<QString> PaymentCurrencyCode;
    std::optional<QString> PaymentAlternativeCurrencyCode;
    double LineCountNumeric = 0;
    QList<DocumentReferenceType> AdditionalDocumentReference;
    PartyType AccountingSupplierParty;
    PartyType AccountingCustomerParty;
    std::optional<AllowanceChargeType> AllowanceCharge;
    QList<TaxTotalType> TaxTotal;
    vp::ingbank::LegalMonetaryTotal LegalMonetaryTotal;
    QList<vp::ingbank::InvoiceLine> InvoiceLine;
    std::optional<vp::ingbank::Extensions> Extensions;
};
using Invoice = InvoiceType;

// Messages of the called operations.

struct sendInvoiceListRequest
{
    QList<vp::ingbank::Invoice> Invoice;
};

struct InvoiceListResponseType
{
    QString UUID;
    QString EnvUUID;
    QString ID;
    QString CustInvID;
};
using sendInvoiceListResponse = QList<InvoiceListResponseType>;

struct getInvoiceListRequest
{
    QString Identifier;
    QString VKN_TCKN;
    std::optional<QString> UUID;
    std::optional<QString> Status;
    std::optional<QDateTime> FromDate;
    std::optional<QDateTime> ToDate;
};

struct getInvoiceListResponse
{
    QList<InvoiceType> InvoiceList;
    QDateTime LastDate;
    qint64 Pending = 0;
};

struct sendARRequest
{
    QString UUID;
    QString Identifier;
    QString VKN_TCKN;
    /// "KABUL" or "RED"; none for another answer.
    std::optional<QString> AR;
    std::optional<QStringList> Note;
};

struct sendARResponse
{
    QString EnvUUID;
};

struct InvoiceStatusRequestType
{
    QString UUID;
    std::optional<QString> CustInvID;
    QString Identifier;
    QString VKN_TCKN;
    /// "OUTBOUND" or "INBOUND".
    QString Type_;
};
using getInvoiceStatusRequest = QList<InvoiceStatusRequestType>;

struct InvoiceStatusResponseType
{
    QString UUID;
    QString CustInvID;
    QString StatusCode;
    QString StatusDescription;
    QDateTime StatusDate;
};
using getInvoiceStatusResponse = QList<InvoiceStatusResponseType>;

struct getUserListRequest
{
    QString Identifier;
    QString VKN_TCKN;
    /// "PK" (mailboxes) or "GB" (sender units).
    QString Role;
};

struct UserType
{
    QString Identifier;
    QString Alias;
    QString Title;
    QString Type_;
    QDateTime RegisterTime;
};
using getUserListResponse = QList<UserType>;

/// The state of an outgoing invoice that a status code (10 to 130) stands for; none for a code
/// outside the service's table.
std::optional<TEFaturaDurum> outboundStatus(int statusCode);

/// A fault of the service: its `ProcessingFault` detail, when the fault carries one.
class IngBankFault : public soap::SoapFault
{
public:
    IngBankFault(const soap::SoapFault &fault, int code, QString message);
    int code() const { return m_code; }
    /// The detail's message, else the fault's own text.
    QString text() const;

private:
    int m_code;
    QString m_message;
};

/// The service interface; each call raises IngBankFault or SoapFault for a fault and SoapError
/// for the transport, a time-out, an HTTP failure or an answer without its element.
class ClientEInvoiceServicesPort
{
public:
    /// `targetNamespace` is the service's namespace (a setting).
    explicit ClientEInvoiceServicesPort(const QString &targetNamespace);
    ~ClientEInvoiceServicesPort();

    const soap::ServiceDescription &description() const { return m_description; }
    /// Takes the client and puts the Basic authorisation of the account on each of its requests.
    void setClient(
        std::unique_ptr<soap::SoapClient> client, const QString &userName, const QString &password);
    soap::SoapClient &client() const { return *m_client; }

    sendInvoiceListResponse sendInvoiceList(const sendInvoiceListRequest &request);
    getInvoiceListResponse getInvoiceList(const getInvoiceListRequest &request);
    sendARResponse sendAR(const sendARRequest &request);
    getInvoiceStatusResponse getInvoiceStatus(const getInvoiceStatusRequest &request);
    getUserListResponse getUserList(const getUserListRequest &request);

    /// The element of an invoice as it travels, and an invoice read from one.
    soap::SoapElement invoiceElement(const InvoiceType &invoice, const QString &name) const;
    static InvoiceType readInvoice(const soap::SoapElement &element);

private:
    soap::SoapElement call(const QString &operation, const soap::SoapElement &request);

    QString m_ns;
    soap::ServiceDescription m_description;
    std::unique_ptr<soap::SoapClient> m_client;
};

/// The value of the "Authorization" header of an account: "Basic " and the Base64 of the user
/// name, ":" and the password in the 8-bit code page.
QByteArray basicAuthorization(const QString &userName, const QString &password);

} // namespace vp::ingbank
