// The SOAP contract of the IziBiz integrator's e-archive service (`EFaturaArchivePort`): the
// message types of the operations the adapter calls and a client of them. The service works with
// the session of a login of the e-invoice service (efaturaoibport.h).
#pragma once

#include "einvoice/integrators/izibiz/efaturaoibport.h"

namespace vp::izibiz {

inline const QString kEFaturaArchiveService = QStringLiteral("EFaturaArchive");
inline const QString kEFaturaArchivePort = QStringLiteral("EFaturaArchivePort");

/// `FLAG_VALUE`, `EARSIV_TYPE_VALUE` and `SUB_STATUS_VALUE` travel as their members' names.
enum class FLAG_VALUE { Y, N };
enum class EARSIV_TYPE_VALUE { INTERNET, NORMAL };
enum class SUB_STATUS_VALUE { NEW, DRAFT };

struct EARSIV_PROPERTIES
{
    EARSIV_TYPE_VALUE EARSIV_TYPE = EARSIV_TYPE_VALUE::NORMAL;
    std::optional<FLAG_VALUE> EARSIV_EMAIL_FLAG;
    QStringList EARSIV_EMAIL;
    std::optional<SUB_STATUS_VALUE> SUB_STATUS;
    std::optional<int> ARCH_INVOICE_ID;
    std::optional<QString> SERI;
    std::optional<FLAG_VALUE> EARCHIVE_TEST_FLAG;
};

struct PDF_PROPERTIES
{
    std::optional<FLAG_VALUE> EARSIV_PDF_FLAG;
    std::optional<FLAG_VALUE> PDF_SIGNATURE_FLAG;
    std::optional<QString> PDF_NAME;
    std::optional<QString> EARCHIVE_PDF_XSLT_FILENAME;
    std::optional<base64Binary> PDF_CONTENT;
    std::optional<QString> EARCHIVE_PDF_VISUALSIGN_FILE;
};

struct INVOICE_PROPERTIES
{
    FLAG_VALUE EARSIV_FLAG = FLAG_VALUE::Y;
    vp::izibiz::EARSIV_PROPERTIES EARSIV_PROPERTIES;
    std::optional<vp::izibiz::PDF_PROPERTIES> PDF_PROPERTIES;
    std::optional<QString> ARCHIVE_NOTE;
    base64Binary INVOICE_CONTENT;
};

struct ArchiveInvoiceExtendedRequest
{
    REQUEST_HEADERType REQUEST_HEADER;
    /// Travels wrapped, one "INVOICE_PROPERTIES" element per item.
    QList<INVOICE_PROPERTIES> ArchiveInvoiceExtendedContent;
};
struct ArchiveInvoiceExtendedResponse
{
    std::optional<REQUEST_RETURNType> REQUEST_RETURN;
    std::optional<REQUEST_ERRORType> ERROR_TYPE;
    std::optional<QString> INVOICE_ID;
};

struct GetEmailEarchiveInvoiceRequest
{
    REQUEST_HEADERType REQUEST_HEADER;
    QString FATURA_UUID;
    std::optional<QString> FATURA_ID;
    std::optional<QString> EMAIL;
};
struct GetEmailEarchiveInvoiceResponse
{
    base64Binary GEN_ARCHIVE_DOC;
    std::optional<REQUEST_RETURNType> REQUEST_RETURN;
    std::optional<REQUEST_ERRORType> ERROR_TYPE;
};

struct CancelEArsivInvoiceContent
{
    std::optional<FLAG_VALUE> UPLOAD_FLAG;
    QString FATURA_UUID;
    std::optional<QString> FATURA_ID;
    std::optional<QString> EARSIV_CANCEL_EMAIL;
    std::optional<QDate> IPTAL_TARIHI;
    std::optional<double> TOPLAM_TUTAR;
    std::optional<base64Binary> INVOICE_CONTENT;
};
struct CancelEArchiveInvoiceRequest
{
    REQUEST_HEADERType REQUEST_HEADER;
    QList<vp::izibiz::CancelEArsivInvoiceContent> CancelEArsivInvoiceContent;
};
struct CancelEArchiveInvoiceResponse
{
    std::optional<REQUEST_RETURNType> REQUEST_RETURN;
    std::optional<REQUEST_ERRORType> ERROR_TYPE;
};

/// `HEADER` of an e-archive invoice.
struct ARCHIVE_HEADER
{
    std::optional<QString> INVOICE_ID;
    std::optional<QString> PROFILE;
    std::optional<QString> UUID;
    std::optional<QString> INVOICE_DATE;
    std::optional<QString> STATUS;
    std::optional<QString> STATUS_DESC;
    std::optional<QString> EMAIL_STATUS;
    std::optional<QString> EMAIL_STATUS_DESC;
    std::optional<int> REPORT_ID;
};
struct EARCHIVE_INVOICE
{
    std::optional<ARCHIVE_HEADER> HEADER;
};

struct GetEArchiveInvoiceStatusRequest
{
    REQUEST_HEADERType REQUEST_HEADER;
    QStringList UUID;
};
struct GetEArchiveInvoiceStatusResponse
{
    QList<EARCHIVE_INVOICE> INVOICE;
    std::optional<REQUEST_RETURNType> REQUEST_RETURN;
    std::optional<REQUEST_ERRORType> ERROR_TYPE;
};

QString flagText(FLAG_VALUE value);

/// The service interface `EFaturaArchivePort`. Each call raises IziBizFault for a fault whose
/// detail holds the service's error and SoapError for every other failure; an `ERROR_TYPE` of an
/// answer is given back in the response for the caller to read.
class EFaturaArchivePort
{
public:
    explicit EFaturaArchivePort(const Namespaces &namespaces);
    ~EFaturaArchivePort();

    const soap::ServiceDescription &description() const { return m_description; }
    void setClient(std::unique_ptr<soap::SoapClient> client);
    soap::SoapClient &client() const { return *m_client; }

    ArchiveInvoiceExtendedResponse WriteToArchiveExtended(
        const ArchiveInvoiceExtendedRequest &request);
    GetEmailEarchiveInvoiceResponse GetEmailEarchiveInvoice(
        const GetEmailEarchiveInvoiceRequest &request);
    CancelEArchiveInvoiceResponse CancelEArchiveInvoice(
        const CancelEArchiveInvoiceRequest &request);
    GetEArchiveInvoiceStatusResponse GetEArchiveInvoiceStatus(
        const GetEArchiveInvoiceStatusRequest &request);

private:
    soap::SoapElement request(const QString &element, const REQUEST_HEADERType &header) const;
    soap::SoapElement call(const QString &operation, const soap::SoapElement &request);

    Namespaces m_ns;
    soap::ServiceDescription m_description;
    std::unique_ptr<soap::SoapClient> m_client;
};

} // namespace vp::izibiz
