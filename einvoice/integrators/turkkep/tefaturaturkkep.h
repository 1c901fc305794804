// The adapter of the TürkKEP integrator: it logs in once and passes the session token to every
// later call, sends invoices as UBL-TR text, queries outgoing and incoming states, fetches
// incoming invoices through a search, marks them as received, answers them, cancels e-archive
// invoices and lists the registered e-invoice users. When the service says the session is no
// longer valid the token is dropped, so that the next operation logs in again.
#pragma once

#include "einvoice/integrators/turkkep/efaturaentegrasyon2soap.h"
#include "einvoice/model/tefaturaentegratorbase.h"

#include <QDateTime>
#include <QObject>

#include <memory>

namespace vp::turkkep {

/// The search values of a fetch, edited in the query dialog. The dialog's editors need ASCII
/// property names: each class info entry gives, under a property's name, the caption shown.
class TTurkKEPFaturaAlParams : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("BaslangicTarihi", "BaşlangıçTarihi")
    Q_CLASSINFO("BitisTarihi", "BitişTarihi")
    Q_CLASSINFO("BaslangicNo", "BaşlangıçNo")
    Q_CLASSINFO("KimlikNo", "KimlikNo")
    Q_PROPERTY(QDateTime BaslangicTarihi MEMBER BaslangicTarihi)
    Q_PROPERTY(QDateTime BitisTarihi MEMBER BitisTarihi)
    Q_PROPERTY(int BaslangicNo MEMBER BaslangicNo)
    Q_PROPERTY(QString KimlikNo MEMBER KimlikNo)

public:
    /// From yesterday to today (`now` is the moment of the fetch).
    explicit TTurkKEPFaturaAlParams(const QDateTime &now = QDateTime::currentDateTime());

    QDateTime BaslangicTarihi;
    QDateTime BitisTarihi;
    int BaslangicNo = 0;
    QString KimlikNo;
};

} // namespace vp::turkkep

class TEFaturaTurkKEP : public TEFaturaEntegratorBase
{
public:
    // Settings of the adapter (section "EFaturaEnt").
    /// The service's target namespace (every SOAPAction begins with it).
    static QString namespaceKey();
    static QString namespaceDefault();
    /// The integrator's test host; its service is the default of the engine's test address.
    static QString testHostKey();
    static QString testHostDefault();
    /// The public test account and tax numbers, the defaults of the engine's test settings.
    static QString testKullaniciAdiKey();
    static QString testKullaniciAdiDefault();
    static QString testParolaKey();
    static QString testParolaDefault();
    static QString testGonderenVknKey();
    static QString testGonderenVknDefault();
    static QString testAliciVknKey();
    static QString testAliciVknDefault();
    /// The service's text of a session that is no longer valid.
    static QString expiredSessionText();

    TEFaturaTurkKEP();
    ~TEFaturaTurkKEP() override;

    std::unique_ptr<TEFBelgeResult> FaturaGonder(TEFFatura &AFatura) override;
    void FaturaAl(const QString &VKN, const QString &SonAlinanBelgeNo, TEFFaturaListesi &AFaturalar,
        bool ShowDialog) override;
    /// A failure of the login raises; a failure of the mark is a progress line.
    std::unique_ptr<TEFBelgeResult> FaturaAlindi(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeDurumResult> GidenFaturaDurum(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeDurumResult> GidenArsivDurum(TEFFatura &AFatura) override;
    /// A failure of the login raises after the result has been logged.
    std::unique_ptr<TEFBelgeDurumResult> GelenFaturaDurum(TEFFatura &AFatura) override;
    /// A failure of the login raises (no log row then).
    std::unique_ptr<TEFBelgeResult> FaturaCevap(TEFFatura &AFatura) override;
    /// A failure of the login raises after the log row has been written.
    std::unique_ptr<TEFBelgeResult> ArsivIptal(TEFFatura &AFatura) override;
    void KayitliKullanicilar(
        TEFKayitliKullaniciListesi &AListe, const QDateTime &KayitTarihi) override;
    /// Whether the service's user list holds the tax or identity number asked for. A failure of
    /// the login raises.
    bool KayitliKullaniciMi(const QString &VKN) override;
    QString EntegratorAdi() const override;

    /// The session token; empty before the first login and after the service dropped it.
    const QString &Token() const { return m_token; }

    /// A client of the service at `WsdlAdres` (in test mode the test service when it is empty,
    /// refused in production), logged in when no token is kept. Raises EfError for an address
    /// that would carry the account in clear (anything but HTTPS, except this computer's
    /// 127.0.0.1) and when the login gives no token.
    std::unique_ptr<vp::turkkep::EFaturaEntegrasyon2Soap> GetEFaturaService();

    /// The service's own invoice object of the engine's invoice: the members of `Invoice` in
    /// their order, numbers with "." whatever the locale. A profile other than TEMELFATURA and
    /// TICARIFATURA ends the object after the invoice type.
    static vp::soap::SoapElement BuildInvoice(const TEFFatura &AFatura);

protected:
    QStringList SecretElements() const override;

private:
    std::unique_ptr<vp::turkkep::EFaturaEntegrasyon2Soap> client(const QString &address);
    void Login();
    /// The failure's text; drops the token when the service says the session is not valid.
    QString failed(const std::exception &error);
    std::unique_ptr<TEFBelgeDurumResult> outgoingStatus(
        TEFFatura &F, std::unique_ptr<TEFBelgeDurumResult> result);
    void QueryOutgoingStatus(TEFFatura &F, TEFBelgeDurumResult &r);

    QString m_token;
};
