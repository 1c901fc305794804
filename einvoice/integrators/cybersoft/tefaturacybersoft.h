// The adapter of the CyberSoft integrator ("eFinans"): e-invoices, incoming documents, answers and
// registered users through its connector service, e-archive invoices through its e-archive
// service. Every connector request is rewritten before it leaves, so that only its operation
// element is namespace-qualified.
#pragma once

#include "einvoice/integrators/cybersoft/connectorservice.h"
#include "einvoice/model/tefaturaentegratorbase.h"

#include <QDateTime>
#include <QObject>

#include <memory>

namespace vp::cybersoft {

/// The query of a fetch, edited in the query dialog (one editor per property, in this order).
class TFaturaAlParams : public QObject
{
    Q_OBJECT
    // Property names are identifiers of the meta-object system: written without Turkish letters.
    Q_PROPERTY(QDateTime FaturaTarihiBaslangic MEMBER FaturaTarihiBaslangic)
    Q_PROPERTY(QDateTime FaturaTarihiBitis MEMBER FaturaTarihiBitis)
    Q_PROPERTY(QDateTime GelisTarihiBaslangic MEMBER GelisTarihiBaslangic)
    Q_PROPERTY(QDateTime GelisTarihiBitis MEMBER GelisTarihiBitis)
    Q_PROPERTY(bool FaturaTarihineGoreSorgula MEMBER FaturaTarihineGoreSorgula)
    Q_PROPERTY(QString Ettn MEMBER Ettn)
    Q_PROPERTY(QString AlanEtiketi MEMBER AlanEtiketi)
    Q_PROPERTY(QString GonderenEtiketi MEMBER GonderenEtiketi)
    Q_PROPERTY(QString SubeKodu MEMBER SubeKodu)

public:
    /// The defaults ask for the invoices dated the day before `today`.
    explicit TFaturaAlParams(const QDate &today = QDate::currentDate());

    QDateTime FaturaTarihiBaslangic;
    QDateTime FaturaTarihiBitis;
    QDateTime GelisTarihiBaslangic;
    QDateTime GelisTarihiBitis;
    bool FaturaTarihineGoreSorgula = true;
    QString Ettn;
    QString AlanEtiketi;
    QString GonderenEtiketi;
    QString SubeKodu;
};

/// The four settings of the connector envelope's rewrite.
struct EnvelopeRewrite
{
    QString findString;
    QString addString;
    QString findNamespace;
    QString addNamespace;
};

/// The request with the service namespace moved from the operation element's default declaration
/// to a prefix declared on the envelope. A request without the find string is left as it is.
QByteArray RewriteEnvelope(
    const QByteArray &request, const QString &operation, const EnvelopeRewrite &settings);

/// A moment written by the integrator as 17 digits "yyyyMMddHHmmsszzz"; the null date-time for an
/// empty text. Raises EfError for a text that is not such a moment.
QDateTime ParseTimestamp(const QString &text);

} // namespace vp::cybersoft

class TEFaturaCyberSoft : public TEFaturaEntegratorBase
{
public:
    // Settings of the adapter (section "EFaturaEnt").
    static QString connectorNamespaceKey();
    static QString connectorNamespaceDefault();
    static QString earsivNamespaceKey();
    static QString earsivNamespaceDefault();
    /// The hosts of the production connector and e-archive endpoints and of the test endpoint.
    static QString canliHostKey();
    static QString canliArsivHostKey();
    static QString testHostKey();
    static QString canliHostDefault();
    static QString testHostDefault();
    /// The envelope rewrite's settings: key and default of each.
    static QString findStringKey();
    static QString addStringKey();
    static QString findNamespaceKey();
    static QString addNamespaceKey();
    static QString findStringDefault();
    QString addStringDefault() const;

    TEFaturaCyberSoft();
    ~TEFaturaCyberSoft() override;

    /// Receive time-out of both services' clients in milliseconds (20 minutes: a fetch and the
    /// user list come in one answer each), whatever `Timeout` says.
    int ReceiveTimeout = 1200000;

    void FaturaRioBeforeExecute(const QString &MethodName, QByteArray &SOAPRequest) override;
    std::unique_ptr<TEFBelgeResult> FaturaGonder(TEFFatura &AFatura) override;
    void FaturaAl(const QString &VKN, const QString &SonAlinanBelgeNo, TEFFaturaListesi &AFaturalar,
        bool ShowDialog) override;
    /// Raises what the call met.
    std::unique_ptr<TEFBelgeResult> FaturaAlindi(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeDurumResult> GidenFaturaDurum(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeDurumResult> GidenArsivDurum(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeDurumResult> GelenFaturaDurum(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeResult> FaturaCevap(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeResult> ArsivIptal(TEFFatura &AFatura) override;
    std::unique_ptr<TEFFatura> FaturaXmlOku(const QString &AXml) override;
    /// Shows what the call met as a progress line; raises nothing.
    void KayitliKullanicilar(
        TEFKayitliKullaniciListesi &AListe, const QDateTime &KayitTarihi) override;
    /// The registered users since the date, in the service's order; raises what the call met.
    TEFKayitliKullaniciListesi KayitliKullaniciListesi(const QDateTime &KayitTarihi);
    /// Raises what the call met: a failed question is never a "no".
    bool KayitliKullaniciMi(const QString &VKN) override;
    QString EntegratorAdi() const override;

    std::unique_ptr<vp::cybersoft::ConnectorService> GetEFaturaService(const QString &Adres);
    std::unique_ptr<vp::cybersoft::EarsivWebService> GetEArsivService(const QString &Adres);

    /// The JSON inputs of the e-archive operations.
    QString FaturaOlusturInput(const TEFFatura &F) const;
    static QString EPostaGonderInput(const TEFFatura &F);
    static QString FaturaSorgulaInput(const TEFFatura &F);
    static QString FaturaIptalEtInput(const TEFFatura &F);

protected:
    /// The services issue no session tokens: the copies show the token's user name and hide its
    /// password.
    QStringList SecretElements() const override;

private:
    void SendEFatura(const QString &vkn, const QString &belgeNo, const QString &subeKodu,
        const vp::EfXmlDocument &xml, const QString &belgeTuru, TEFBelgeResult &result);
    void SendEArsiv(TEFFatura &F, const vp::EfXmlDocument &xml, TEFBelgeResult &result);
    void QueryOutgoingStatus(TEFFatura &F, TEFBelgeDurumResult &r);
    void MapOutgoingStatus(const vp::cybersoft::gidenBelgeDurum &s, TEFBelgeDurumResult &r);
    void SendApplicationResponse(TEFFatura &F, const vp::EfXmlDocument &xml, TEFBelgeResult &r);
    void ShowErrorDialog(const QString &title, const std::exception &e, const QString &method);
};
