// The adapter of the IziBiz integrator: e-invoices, answers, fetches and registered users through
// its e-invoice service, e-archive invoices through its e-archive service. Every operation opens
// a session of its own with a login of the e-invoice service, and every request of either service
// carries that session in its header; documents travel zipped, one entry named by their UUID.
#pragma once

#include "einvoice/integrators/izibiz/efaturaoibport.h"
#include "einvoice/model/tefaturaentegratorbase.h"

#include <QDateTime>
#include <QObject>

#include <memory>

namespace vp::izibiz {

class EFaturaArchivePort;

/// The query of a fetch, edited in the query dialog (one editor per property, in this order).
class TFaturaAlParams : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int OkunacakFaturaAdedi MEMBER OkunacakFaturaAdedi)
    Q_PROPERTY(bool SadeceYeniFaturalar MEMBER SadeceYeniFaturalar)
    Q_PROPERTY(QDateTime Baslangic MEMBER Baslangic)
    Q_PROPERTY(QDateTime Bitis MEMBER Bitis)
    Q_PROPERTY(QString Kimden MEMBER Kimden)
    Q_PROPERTY(QString Kime MEMBER Kime)
    Q_PROPERTY(QString EFaturaNo MEMBER EFaturaNo)
    Q_PROPERTY(QString FaturaUUID MEMBER FaturaUUID)

public:
    /// The defaults ask for the unread invoices of the day before `today`.
    explicit TFaturaAlParams(const QDate &today = QDate::currentDate());

    int OkunacakFaturaAdedi = 0;
    bool SadeceYeniFaturalar = true;
    QDateTime Baslangic;
    QDateTime Bitis;
    QString Kimden;
    QString Kime;
    QString EFaturaNo;
    QString FaturaUUID;
};

} // namespace vp::izibiz

class TEFaturaIziBiz : public TEFaturaEntegratorBase
{
public:
    // Settings of the adapter (section "EFaturaEnt").
    /// The production e-invoice service's description, taken when `WsdlAdres` is empty.
    static QString canliWsdlKey();
    static QString canliWsdlDefault();
    /// The e-archive test service's description, taken in test mode when `ArsivWsdlAdres` is
    /// empty (an empty e-archive address in production is refused).
    static QString testArsivWsdlKey();
    /// The base of the integrator's schema namespaces.
    static QString namespaceKey();
    static QString namespaceDefault();
    /// The post boxes of the test parties of an e-invoice send in test mode.
    static QString testGonderenPostaKutusuKey();
    static QString testGonderenPostaKutusuDefault();
    static QString testAliciPostaKutusuKey();
    static QString testAliciPostaKutusuDefault();

    TEFaturaIziBiz();
    ~TEFaturaIziBiz() override;

    std::unique_ptr<TEFBelgeResult> FaturaGonder(TEFFatura &AFatura) override;
    /// Raises what the fetch met (after a progress line); the base part then does not run.
    void FaturaAl(const QString &VKN, const QString &SonAlinanBelgeNo, TEFFaturaListesi &AFaturalar,
        bool ShowDialog) override;
    std::unique_ptr<TEFBelgeDurumResult> GidenFaturaDurum(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeDurumResult> GidenArsivDurum(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeDurumResult> GelenFaturaDurum(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeResult> FaturaCevap(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeResult> ArsivIptal(TEFFatura &AFatura) override;
    /// Raises what the call met; the list is then unchanged.
    void KayitliKullanicilar(
        TEFKayitliKullaniciListesi &AListe, const QDateTime &KayitTarihi) override;
    /// Raises what the call met: a failed question is never a "no".
    bool KayitliKullaniciMi(const QString &VKN) override;
    QString EntegratorAdi() const override;

    /// A client of the e-invoice service at the address, or the production service when empty.
    std::unique_ptr<vp::izibiz::EFaturaOIBPort> GetEFaturaService(const QString &Adres);
    /// A client of the e-archive service at the address, or (test mode only) the test service.
    std::unique_ptr<vp::izibiz::EFaturaArchivePort> GetEArsivService(const QString &Adres);
    /// Opens a new session: the header that the requests of this operation carry.
    vp::izibiz::REQUEST_HEADERType IziBizLogin();
    /// The header of the last login.
    const vp::izibiz::REQUEST_HEADERType &RequestHeader() const { return m_header; }

private:
    vp::izibiz::Namespaces namespaces() const;
    void sendEFatura(TEFFatura &F, TEFBelgeResult &result);
    void sendEArsiv(TEFFatura &F, TEFBelgeResult &result);
    std::unique_ptr<TEFBelgeDurumResult> invoiceStatus(TEFFatura &F, bool outgoing);
    void statusLines(const TEFBelgeDurumResult &result, const QString &sentence);

    vp::izibiz::REQUEST_HEADERType m_header;
};
