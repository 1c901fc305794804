// The adapter of the IngBank integrator: e-invoices, answers, fetches, status queries and
// registered users through its e-invoice service, which takes the service's own reduced invoice
// objects and an HTTP Basic authorisation on every call. It has no e-archive operation.
#pragma once

#include "einvoice/integrators/ingbank/ingbankcontract.h"
#include "einvoice/model/tefaturaentegratorbase.h"

#include <QDateTime>
#include <QObject>

#include <memory>

namespace vp::ingbank {

/// The window of a fetch, edited in the query dialog. The dialog's editors need ASCII property
/// names: each class info entry gives, under a property's name, the caption the dialog shows.
class TFaturaAlParams : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("BaslangicTarihi", "BaslangıçTarihi")
    Q_CLASSINFO("BitisTarihi", "BitişTarihi")
    Q_PROPERTY(QDateTime BaslangicTarihi MEMBER BaslangicTarihi)
    Q_PROPERTY(QDateTime BitisTarihi MEMBER BitisTarihi)

public:
    /// The defaults cover the whole calendar day before `today`.
    explicit TFaturaAlParams(const QDate &today = QDate::currentDate());

    QDateTime BaslangicTarihi;
    QDateTime BitisTarihi;
};

} // namespace vp::ingbank

class TEFaturaIngBank : public TEFaturaEntegratorBase
{
public:
    // Settings of the adapter (section "EFaturaEnt").
    /// The test endpoint (the default of the engine's test address), taken in test mode when
    /// `WsdlAdres` is empty.
    static QString testAdresDefault();
    /// The service's namespace URI.
    static QString namespaceKey();
    static QString namespaceDefault();
    /// The test parties that replace the invoice's parties in the objects sent in test mode.
    static QString testUnvanKey();
    static QString testUnvanDefault();
    static QString testVknKey();
    static QString testVknDefault();
    static QString testGonderenPostaKutusuKey();
    static QString testGonderenPostaKutusuDefault();
    static QString testAliciPostaKutusuKey();
    static QString testAliciPostaKutusuDefault();

    TEFaturaIngBank();
    ~TEFaturaIngBank() override;

    std::unique_ptr<TEFBelgeResult> FaturaGonder(TEFFatura &AFatura) override;
    /// Raises a failure of the call itself; what goes wrong while reading is a progress line.
    void FaturaAl(const QString &VKN, const QString &SonAlinanBelgeNo, TEFFaturaListesi &AFaturalar,
        bool ShowDialog) override;
    /// Raises a failure of the call itself (nothing is logged then).
    std::unique_ptr<TEFBelgeDurumResult> GidenFaturaDurum(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeDurumResult> GelenFaturaDurum(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeResult> FaturaCevap(TEFFatura &AFatura) override;
    /// Raises what the call met; the list is then unchanged.
    void KayitliKullanicilar(
        TEFKayitliKullaniciListesi &AListe, const QDateTime &KayitTarihi) override;
    /// Raises what the call met: a failed question is never a "no".
    bool KayitliKullaniciMi(const QString &VKN) override;
    QString EntegratorAdi() const override;

    /// A client of the service at `WsdlAdres`; when that is empty, the test endpoint in test mode
    /// and a refusal in production.
    /// Refused for an address that would carry the account in clear (anything but HTTPS, except
    /// this computer's 127.0.0.1).
    std::unique_ptr<vp::ingbank::ClientEInvoiceServicesPort> GetEFaturaService();

    /// The service's invoice of the engine's invoice, with the parties given (in test mode the
    /// test parties, so that the engine's invoice keeps its own).
    vp::ingbank::Invoice BuildInvoice(
        const TEFFatura &AFatura, const TEFFirmaBilgi &Gonderen, const TEFFirmaBilgi &Alici) const;
    /// A new engine invoice of a fetched one.
    static std::unique_ptr<TEFFatura> ReadInvoice(const vp::ingbank::InvoiceType &AInvoice);

private:
    QString failureText(const std::exception &error) const;
    void statusLines(const TEFBelgeDurumResult &r, const QString &sentence);
};
