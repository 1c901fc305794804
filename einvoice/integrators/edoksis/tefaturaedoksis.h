// The adapter of the EdokSis integrator: it sends no UBL document of its own but copies the
// engine's invoice field by field into the service's invoice record, builds invoices back from
// the service's incoming records, and carries statuses, application responses, answers and the
// registered users. Every request carries the account in its credentials block; there is no
// session and no e-archive route.
#pragma once

#include "einvoice/integrators/edoksis/faturaservicesoap.h"
#include "einvoice/model/tefaturaentegratorbase.h"

#include <memory>

class TEFaturaEdokSis : public TEFaturaEntegratorBase
{
public:
    // Settings of the adapter (section "EFaturaEnt").
    /// The host of the integrator's test service; its description is taken in test mode when
    /// `WsdlAdres` is empty (an empty address in production is refused).
    static QString testHostKey();
    static QString testHostDefault();
    /// The service namespace of the binding.
    static QString namespaceKey();
    static QString namespaceDefault();
    /// The test parties that a send in test mode puts in place of the invoice's own.
    static QString testGonderenUnvanKey();
    static QString testGonderenUnvanDefault();
    static QString testGonderenPostaKutusuKey();
    static QString testGonderenPostaKutusuDefault();
    static QString testAliciUnvanKey();
    static QString testAliciUnvanDefault();
    static QString testAliciPostaKutusuKey();
    static QString testAliciPostaKutusuDefault();

    TEFaturaEdokSis();
    ~TEFaturaEdokSis() override;

    std::unique_ptr<TEFBelgeResult> FaturaGonder(TEFFatura &AFatura) override;
    void FaturaAl(const QString &VKN, const QString &SonAlinanBelgeNo, TEFFaturaListesi &AFaturalar,
        bool ShowDialog) override;
    std::unique_ptr<TEFBelgeResult> FaturaAlindi(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeDurumResult> GidenFaturaDurum(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeDurumResult> GelenFaturaDurum(TEFFatura &AFatura) override;
    void UygulamaYanitiAl(const QString &VKN, const QString &Unused,
        TEFUygulamaYanitiListesi &AYanitlar, bool ShowDialog) override;
    std::unique_ptr<TEFBelgeResult> UygulamaYanitiAlindi(TEFUygulamaYanıtı &AYanit) override;
    std::unique_ptr<TEFBelgeResult> FaturaCevap(TEFFatura &AFatura) override;
    void KayitliKullanicilar(
        TEFKayitliKullaniciListesi &AListe, const QDateTime &KayitTarihi) override;
    /// The service has no question for one user: false, with a progress line that says so.
    bool KayitliKullaniciMi(const QString &VKN) override;
    QString EntegratorAdi() const override;

    /// A client of the service at `WsdlAdres` (in test mode the test service when it is empty).
    /// Raises EfError when no address may be used or when the credentials would travel over
    /// plain HTTP to another computer.
    std::unique_ptr<vp::edoksis::FaturaServiceSoap> GetEFaturaService();

    /// The engine's invoice of an incoming record and its lines.
    static std::unique_ptr<TEFFatura> BuildFatura(const vp::edoksis::GelenFatura &AFatura,
        const QList<vp::edoksis::GelenFaturaKalemi> &AKalemler);

private:
    vp::edoksis::Kimlik kimlik(const QString &sistem = QString(), bool withSistem = false) const;
    std::unique_ptr<TEFBelgeDurumResult> status(TEFFatura &F, bool outgoing);
};
