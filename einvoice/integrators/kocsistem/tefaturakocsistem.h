// The adapter of the KocSistem integrator: outgoing e-invoices travel as zipped sender envelopes
// to its connector, e-archive invoices one UBL-TR file per call to its processing service; the
// state of an outgoing invoice comes from its envelope status code and the application response.
#pragma once

#include "einvoice/model/tefaturaentegratorbase.h"
#include "einvoice/xml/efxmldocument.h"

#include <memory>

namespace vp::kocsistem {
class ConnectorSoap;
class IProcess;
} // namespace vp::kocsistem

class TEFaturaKocSistem : public TEFaturaEntegratorBase
{
public:
    // Settings of the adapter (section "EFaturaEnt").
    static QString connectorNamespaceKey();
    static QString connectorNamespaceDefault();
    static QString processNamespaceKey();
    static QString processNamespaceDefault();
    static QString dataContractNamespaceKey();
    static QString dataContractNamespaceDefault();
    static QString testHostKey();
    static QString testHostDefault();
    static QString testArsivHostKey();
    static QString testArsivHostDefault();
    static QString testKullanici1Key();
    static QString testKullanici1Default();
    static QString testKullanici2Key();
    static QString testKullanici2Default();
    static QString testParolaKey();
    static QString testParolaDefault();
    static QString testVknKey();
    static QString testVknDefault();
    static QString testDomainKey();
    static QString testDomainDefault();

    /// The base part, answers filled, and the test values from the settings' defaults.
    TEFaturaKocSistem();
    ~TEFaturaKocSistem() override;

    /// The receive time-out of both services' clients in milliseconds (20 minutes).
    int ReceiveTimeout = 1200000;

    std::unique_ptr<TEFBelgeResult> FaturaGonder(TEFFatura &AFatura) override;
    void FaturaAl(const QString &VKN, const QString &SonAlinanBelgeNo, TEFFaturaListesi &AFaturalar,
        bool ShowDialog) override;
    std::unique_ptr<TEFBelgeResult> FaturaAlindi(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeDurumResult> GidenFaturaDurum(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeDurumResult> GidenArsivDurum(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeDurumResult> GelenFaturaDurum(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeResult> FaturaCevap(TEFFatura &AFatura) override;
    std::unique_ptr<TEFBelgeResult> ArsivIptal(TEFFatura &AFatura) override;
    /// Raises when the list cannot be read; the list is changed only by a whole answer.
    void KayitliKullanicilar(
        TEFKayitliKullaniciListesi &AListe, const QDateTime &KayitTarihi) override;
    bool KayitliKullaniciMi(const QString &VKN) override;
    QString EntegratorAdi() const override;

    /// Clients of the two services with the account's `UserCredentials` header. An empty address
    /// is the test endpoint in test mode and refused otherwise; the account travels only over
    /// TLS, except to this computer.
    std::unique_ptr<vp::kocsistem::ConnectorSoap> GetEFaturaService();
    std::unique_ptr<vp::kocsistem::IProcess> GetEArsivService();

    std::unique_ptr<TEFBelgeResult> SendEFatura(TEFFatura &AFatura, const vp::EfXmlDocument &Ubl);
    std::unique_ptr<TEFBelgeResult> SendEArsiv(TEFFatura &AFatura, const vp::EfXmlDocument &Ubl);

private:
    void setTestParties(TEFFatura &AFatura, bool answer) const;
    QString failureText(const std::exception &error) const;
};
