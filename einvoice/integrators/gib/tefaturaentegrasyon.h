// The adapter of the GİB integration service on the company's network: each outgoing UBL-TR
// document travels in a standard envelope, zipped, with the zip's MD5 digest and the service's
// access code.
#pragma once

#include "einvoice/model/tefaturaentegratorbase.h"
#include "einvoice/xml/efxmldocument.h"

#include <memory>

class TEFZarfBilgi;

namespace vp {
class EFaturaSoap;
}

class TEFaturaEntegrasyon : public TEFaturaEntegratorBase
{
public:
    // Settings of the adapter (section "EFaturaEnt").
    /// The local service's WSDL location taken when `WsdlAdres` is empty.
    static QString yerelServisKey();
    static QString yerelServisDefault();
    /// The access code that goes with every document (kept sealed).
    static QString erisimKoduKey();
    static QString hedefNamespaceKey();
    static QString hedefNamespaceDefault();
    static QString gibNamespaceKey();
    static QString gibNamespaceDefault();

    std::unique_ptr<TEFBelgeResult> FaturaGonder(TEFFatura &AFatura) override;
    /// Sends the list in one envelope; raises EfError when an invoice of it cannot be sent, and
    /// then sends nothing. An empty list sends nothing.
    void TopluFaturaGonder(TEFFaturaListesi &AFaturalar) override;
    std::unique_ptr<TEFBelgeResult> FaturaCevap(TEFFatura &AFatura) override;
    /// Leaves the list as it is: the service keeps no list of registered users.
    void KayitliKullanicilar(
        TEFKayitliKullaniciListesi &AListe, const QDateTime &KayitTarihi) override;
    /// The service cannot tell: false, with a progress line that says so.
    bool KayitliKullaniciMi(const QString &VKN) override;
    QString EntegratorAdi() const override;

    /// A client of the service at the address, or the local service when it is empty.
    std::unique_ptr<vp::EFaturaSoap> GetEFaturaService(const QString &Adres);
    /// Zips the envelope as "<envelope id>.zip" with one entry, sends it with its digest and
    /// reads the answer; every failure is the result's error text. The reference is the envelope
    /// id.
    std::unique_ptr<TEFBelgeResult> SendEnvelope(
        const QString &EntryName, const QString &EnvelopeId, const vp::EfXmlDocument &Envelope);

private:
    void envelopeParties(const TEFFatura &AFatura, TEFZarfBilgi &sender, TEFZarfBilgi &receiver);
    void closingLine(const TEFBelgeResult &result);
};
