// The SOAP contract of the TürkKEP integrator's service `EFaturaEntegrasyon2`: a login that gives
// a session token, which every later call carries as its first parameter `token`; the send of a
// UBL-TR text; status, search, read and answer of invoices; the e-archive cancel; the registered
// users. Document/literal, wrapped: the request is one element named after the operation, the
// answer's result is "<operation>Result"; the SOAPAction is the target namespace followed by the
// operation's name.
#pragma once

#include "platform/soap/soapclient.h"
#include "platform/soap/soapservice.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace vp::turkkep {

inline const QString kEFaturaEntegrasyon2 = QStringLiteral("EFaturaEntegrasyon2");
inline const QString kEFaturaEntegrasyon2Soap = QStringLiteral("EFaturaEntegrasyon2Soap");

/// A registered e-invoice user of `KayitliMukellefListele`.
struct EFaturaMukellef
{
    QString KimlikNo;
    QString Etiket;
    QString Unvan;
    QString Tip;
    QDateTime IlkOlusturulmaZamani;
    QDateTime EtiketOlusturulmaZamani;
    QString Rol;
};

/// The members of the service's `Invoice` that the status, search and read answers carry.
struct Invoice
{
    qint64 InvoiceId = 0;
    QString InvoiceReference;
    QDateTime IssueDate;
    QString UUID;
    /// The value name ("TEMELFATURA", ...).
    QString Profile;
    QDateTime ReceiptDate;
    QString ResponseDescription;
    QString ApplicationResponseDescription;
    QString SenderAlias;
    qint64 Status = 0;
    QString XMLContent;
    /// `SupplierParty/TaxOrIdNo`.
    QString SupplierTaxOrIdNo;
};

/// The interface `EFaturaEntegrasyon2Soap`; the caller makes the client on its description and
/// keeps this object alive as long as the client. Every call raises SoapError (a fault, the
/// transport, a time-out, an answer without its result where one is due).
class EFaturaEntegrasyon2Soap
{
public:
    /// The service's operations, in the interface's order.
    static QStringList operations();

    explicit EFaturaEntegrasyon2Soap(const QString &targetNamespace);
    ~EFaturaEntegrasyon2Soap();

    const QString &targetNamespace() const { return m_ns; }
    const soap::ServiceDescription &description() const { return m_description; }
    void setClient(std::unique_ptr<soap::SoapClient> client);
    soap::SoapClient &client() const { return *m_client; }

    /// The session token; empty when the service gave none.
    QString OturumAc(const QString &kullaniciAdi, const QString &kullaniciSifresi);
    QList<EFaturaMukellef> KayitliMukellefListele(const QString &token);
    /// Sends the service's own invoice object (an element "invoice" of `Invoice`'s members, as
    /// `TEFaturaTurkKEP::BuildInvoice` writes it); the invoice id, 0 when the service took nothing.
    qint64 FaturaGonder(const QString &token, const soap::SoapElement &invoice, bool isDraft);
    /// The invoice id; 0 when the service took nothing.
    qint64 UBLFaturaGonder(const QString &token, const QString &ublFatura,
        const QString &receiverAlias, bool isDraft, bool isEArchiveInvoice,
        qint64 eArchiveSendMethod);
    Invoice GidenFaturaDurumSorgula(const QString &token, qint64 faturaNo);
    Invoice GidenFaturaOkuByUUID(const QString &token, const QString &uuid);
    void EarsivFaturaIptalEt(const QString &token, qint64 faturaNo);
    QList<Invoice> GelenFaturaAra(const QString &token, int baslangicNo, const QString &kimlikNo,
        const QDateTime &baslangicTarihi, const QDateTime &bitisTarihi);
    Invoice GelenFaturaOku(const QString &token, qint64 faturaNo);
    void GelenFaturaYanitla(const QString &token, qint64 faturaNo, const QString &faturaYaniti,
        const QString &yanitAciklamasi);
    void YeniGelenFaturaAlindiByUUID(const QString &token, const QString &uuid);

    /// An `Invoice` element of an answer.
    static Invoice readInvoice(const soap::SoapElement &e);

private:
    soap::SoapElement param(const QString &name, const QString &text) const;
    const soap::SoapElement *call(const QString &operation, const QList<soap::SoapElement> &params,
        soap::SoapAnswer &answer, bool resultDue);

    QString m_ns;
    soap::ServiceDescription m_description;
    std::unique_ptr<soap::SoapClient> m_client;
};

} // namespace vp::turkkep
