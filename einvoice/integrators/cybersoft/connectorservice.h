// The SOAP contracts of the CyberSoft integrator's two services: the connector service
// (`ConnectorService`, document/literal: e-invoices, incoming documents, application answers and
// registered users) and the e-archive service (`EarsivWebService`, RPC with SOAP encoding, its
// parameters one JSON text next to the document). Both send an empty SOAPAction and carry the
// WS-Security user-name token of the account when one is set.
#pragma once

#include "platform/soap/soapclient.h"
#include "platform/soap/soapservice.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vp::cybersoft {

inline const QString kConnectorService = QStringLiteral("connectorService");
inline const QString kConnectorPort = QStringLiteral("ConnectorServicePort");
inline const QString kEarsivService = QStringLiteral("EarsivWebService");
inline const QString kEarsivPort = QStringLiteral("EarsivWebServicePort");

inline const QString kWsseNs = QStringLiteral(
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd");
inline const QString kWsuNs = QStringLiteral(
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd");
inline const QString kPasswordTextType
    = QStringLiteral("http://docs.oasis-open.org/wss/2004/01/"
                     "oasis-200401-wss-username-token-profile-1.0#PasswordText");

/// The WS-Security 1.0 user-name token with a plain-text password. Each request that carries it
/// gets a token id of its own ("SecurityToken-" and a new GUID).
class WSSecHeaderMdlIsl : public soap::SoapHeader
{
public:
    WSSecHeaderMdlIsl(QString userName, QString password);
    QString UserName;
    QString Password;
    soap::SoapElement toElement() const override;
};

using KeyValues = QList<QPair<QString, QString>>;

struct gidenBelgeParametreleri
{
    std::optional<QString> alanEtiket;
    std::optional<QString> belgeHash;
    std::optional<QString> belgeNo;
    std::optional<QString> belgeTuru;
    std::optional<QString> belgeVersiyon;
    std::optional<QString> donusTipiVersiyon;
    std::optional<QString> erpKodu;
    std::optional<QString> gonderenEtiket;
    std::optional<QString> mimeType;
    std::optional<QString> subeKodu;
    std::optional<QString> vergiTcKimlikNo;
    std::optional<QByteArray> veri;
    std::optional<QString> xsltAdi;
    std::optional<QByteArray> xsltVeri;
};

struct gelenBelgeParametreleri
{
    QStringList alanEtiket;
    std::optional<QString> belgeFormati;
    std::optional<QString> belgeTuru;
    std::optional<QString> belgeVersiyon;
    std::optional<QString> donusTipiVersiyon;
    std::optional<QString> entegrasyonHedefi;
    std::optional<QString> erpKodu;
    QStringList ettn;
    std::optional<QString> faturaTarihiBaslangic;
    std::optional<QString> faturaTarihiBitis;
    std::optional<QString> gelisTarihiBaslangic;
    std::optional<QString> gelisTarihiBitis;
    QStringList gonderenEtiket;
    std::optional<QString> onayDurum;
    std::optional<QString> sonAlinanBelgeSiraNumarasi;
    std::optional<QString> subeKodu;
    std::optional<QString> vergiTcKimlikNo;
};

struct gidenBelgeDurumParametreleri
{
    std::optional<QString> belgeNo;
    QStringList belgeNoList;
    std::optional<QString> belgeNoTipi;
    std::optional<QString> belgeTuru;
    std::optional<QString> donusTipiVersiyon;
};

/// A document of the fetch answer (`belge` with the fields of `belgev2`).
struct belgev2
{
    std::optional<QString> belgeNo;
    std::optional<QString> belgeSiraNo;
    std::optional<QString> belgeTarihi;
    std::optional<QString> belgeTuru;
    std::optional<QString> belgeVerisi;
    std::optional<QString> ettn;
    std::optional<QString> gonderenEtiket;
    std::optional<QString> gonderenVknTckn;
    std::optional<QString> alanEtiket;
    std::optional<QString> aliciUnvan;
    std::optional<QString> belgeVersiyon;
    std::optional<QByteArray> belgeXmlZipped;
    KeyValues ekBilgiler;
    std::optional<QString> saticiUnvan;
    std::optional<QString> subeKodu;
    std::optional<QString> zarfId;
    std::optional<QByteArray> zarfVerisi;
    std::optional<QString> zarfXml;
};

/// The status of an outgoing document; later versions are read through these fields.
struct gidenBelgeDurum
{
    std::optional<QString> aciklama;
    std::optional<QString> alimTarihi;
    std::optional<QString> belgeNo;
    int durum = 0;
    std::optional<QString> ettn;
    std::optional<QString> gonderimCevabiDetayi;
    int gonderimCevabiKodu = 0;
    int gonderimDurumu = 0;
    std::optional<QString> gonderimTarihi;
    std::optional<QString> olusturulmaTarihi;
    std::optional<QString> yanitDetayi;
    int yanitDurumu = 0;
    std::optional<QString> yanitTarihi;
};

struct gelenBelgeDurum
{
    std::optional<QString> alimTarihi;
    std::optional<QString> belgeNo;
    std::optional<QString> ettn;
    std::optional<QString> yanitDetayi;
    int yanitDurumu = 0;
    std::optional<QString> yanitGonderimCevabiDetayi;
    int yanitGonderimCevabiKodu = 0;
    int yanitGonderimDurumu = 0;
    std::optional<QString> yanitGonderimTarihi;
};

struct eFaturaKullanici
{
    std::optional<QString> etiket;
    bool kamuKurulusu = false;
    std::optional<QString> kayitZamani;
    std::optional<QString> unvan;
    std::optional<QString> vergiTcKimlikNo;
};

/// A client of the connector service's operations that the adapter calls. The request's
/// operation element is written in the service's namespace, as is everything below it; the
/// adapter's request hook moves that namespace to a prefix so that only the operation element
/// stays qualified. A fault of the service reaches the caller as soap::SoapFault (its text is
/// the fault string).
class ConnectorService
{
public:
    /// The service's namespace (a setting of the adapter).
    explicit ConnectorService(const QString &ns);
    ~ConnectorService();
    const soap::ServiceDescription &description() const { return m_description; }
    void setClient(std::unique_ptr<soap::SoapClient> client);
    soap::SoapClient &client() { return *m_client; }

    /// Raises when the answer carries no `return`: a failed question is never a "no".
    bool efaturaKullanicisi(const std::optional<QString> &vergiTcKimlikNo);
    QList<eFaturaKullanici> eFaturaKayitliKullaniciListele(
        const std::optional<QString> &kayitZamani);
    std::optional<gelenBelgeDurum> gelenBelgeDurumSorgula(const std::optional<QString> &vkn,
        const std::optional<QString> &ettn, const std::optional<QString> &belgeTuru);
    std::optional<gidenBelgeDurum> gidenBelgeDurumSorgulaExt(const std::optional<QString> &vkn,
        const std::optional<gidenBelgeDurumParametreleri> &parametreler);
    QList<belgev2> gelenBelgeleriAlExt(const gelenBelgeParametreleri &parametreler);
    std::optional<QString> belgeGonderExt(
        const std::optional<gidenBelgeParametreleri> &parametreler);
    void belgelerAlindi(const std::optional<QString> &vkn, const QStringList &ettn,
        const std::optional<QString> &belgeTuru);

private:
    soap::SoapAnswer call(const QString &operation, const soap::SoapElement &request);
    soap::SoapElement request(const QString &operation) const;

    QString m_ns;
    soap::ServiceDescription m_description;
    std::unique_ptr<soap::SoapClient> m_client;
};

enum class belgeFormatiEnum {
    UBL,
    CSXML,
    HTML,
    PDF,
    CUSTOM,
    PDF_CUSTOM,
    PDF_UBL,
    CSXML1,
    CSXML2,
    CSXML3
};

/// A document of the e-archive service.
struct earsivBelge
{
    std::optional<belgeFormatiEnum> belgeFormati;
    std::optional<QByteArray> belgeIcerigi;
};

struct earsivServiceResult
{
    std::optional<QString> resultCode;
    KeyValues resultExtra;
    std::optional<QString> resultText;
};

/// A client of the e-archive service's operations that the adapter calls; each returns none
/// when the answer holds no `return`.
class EarsivWebService
{
public:
    explicit EarsivWebService(const QString &ns);
    ~EarsivWebService();
    const soap::ServiceDescription &description() const { return m_description; }
    void setClient(std::unique_ptr<soap::SoapClient> client);
    soap::SoapClient &client() { return *m_client; }

    std::optional<earsivServiceResult> ePostaGonder(
        const QString &input, const QString &ilaveeposta, int tanimliadresegonder);
    std::optional<earsivServiceResult> faturaSorgula(const QString &input);
    std::optional<earsivServiceResult> faturaOlustur(
        const QString &input, const earsivBelge &fatura);
    std::optional<earsivServiceResult> faturaIptalEt(const QString &input);

private:
    std::optional<earsivServiceResult> call(
        const QString &operation, const QList<soap::SoapElement> &parameters);

    QString m_ns;
    soap::ServiceDescription m_description;
    std::unique_ptr<soap::SoapClient> m_client;
};

/// The wire name of a document format.
QString belgeFormatiName(belgeFormatiEnum value);

} // namespace vp::cybersoft
