// The adapter of UyumSoft's e-invoice and e-archive service `IIntegration`: invoices travel as UBL
// object trees, every call carries HTTP Basic credentials and a WS-Security user-name token of the
// adapter's one account.
#pragma once

#include "einvoice/model/tefaturaentegratorbase.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <memory>

namespace vp::uyumsoft {
class IIntegration;
struct InvoiceStatusInfo;
}

/// The parameters of a fetch of incoming invoices, edited in the engine's query dialog. moc takes
/// only ASCII property names: each class info entry gives, under a property's name, the caption
/// the dialog shows for it; the dialog's rows follow the order of the properties.
class TFaturaAlParams : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("YeniIsaretiniKaldir", "YeniİşaretiniKaldır")
    Q_CLASSINFO("SadeceYeniFaturalar", "SadeceYeniFaturalar")
    Q_CLASSINFO("Baslangic", "Başlangıç")
    Q_CLASSINFO("Bitis", "Bitiş")
    Q_CLASSINFO("FaturaNolari", "FaturaNoları")
    Q_CLASSINFO("SayfaNo", "SayfaNo")
    Q_CLASSINFO("SayfaSayisi", "SayfaSayısı")
    Q_PROPERTY(bool YeniIsaretiniKaldir MEMBER YeniIsaretiniKaldir)
    Q_PROPERTY(bool SadeceYeniFaturalar MEMBER SadeceYeniFaturalar)
    Q_PROPERTY(QDateTime Baslangic MEMBER Baslangic)
    Q_PROPERTY(QDateTime Bitis MEMBER Bitis)
    Q_PROPERTY(QStringList FaturaNolari MEMBER FaturaNolari)
    Q_PROPERTY(int SayfaNo MEMBER SayfaNo)
    Q_PROPERTY(int SayfaSayisi MEMBER SayfaSayisi)

public:
    /// The defaults: mark what is fetched as taken, every invoice, yesterday's whole day, page 1
    /// of 25.
    explicit TFaturaAlParams(QObject *parent = nullptr);

    /// The caption of a property: its class info entry, else its own name.
    static QString caption(const QMetaObject &meta, const char *property);

    bool YeniIsaretiniKaldir = true;
    bool SadeceYeniFaturalar = false;
    QDateTime Baslangic;
    QDateTime Bitis;
    QStringList FaturaNolari;
    int SayfaNo = 1;
    int SayfaSayisi = 25;
};

class TEFaturaUyumSoft : public TEFaturaEntegratorBase
{
public:
    /// Setting (section "EFaturaEnt"): the host of the integrator's test endpoint, taken in test
    /// mode when no address is set; empty by default.
    static QString testSunucuKey();
    /// The page size of the registered users' list.
    static constexpr int KullaniciSayfaBoyu = 150;

    std::unique_ptr<TEFBelgeResult> FaturaGonder(TEFFatura &AFatura) override;
    void FaturaAl(const QString &VKN, const QString &SonAlinanBelgeNo, TEFFaturaListesi &AFaturalar,
        bool ShowDialog) override;
    std::unique_ptr<TEFBelgeDurumResult> GidenFaturaDurum(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeDurumResult> GidenArsivDurum(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeDurumResult> GelenFaturaDurum(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeResult> FaturaCevap(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeResult> ArsivIptal(TEFFatura &AFatura) override;
    void KayitliKullanicilar(
        TEFKayitliKullaniciListesi &AListe, const QDateTime &KayitTarihi) override;
    bool KayitliKullaniciMi(const QString &VKN) override;
    QString EntegratorAdi() const override;

    /// The integrator's test endpoint of the host setting; empty while the host is not set.
    QString testEndpoint() const;
    /// A new client of the service at the address (the test endpoint in test mode when empty),
    /// made by the base with its time-outs and copies, with the account's credentials and
    /// security header.
    std::unique_ptr<vp::uyumsoft::IIntegration> GetEFaturaService(const QString &Adres);

protected:
    QStringList SecretElements() const override;

private:
    void statusLines(const TEFBelgeDurumResult &result, const QString &stateText);
};
