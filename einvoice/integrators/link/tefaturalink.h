// The adapter of the Link integrator: one operation, the send of an outgoing invoice, whose UBL-TR
// document travels as XML content of `sendUBLDocument`; every other operation, and the display
// name (none), is the base's.
#pragma once

#include "einvoice/model/tefaturaentegratorbase.h"

#include <memory>

namespace vp {
class LinkEntServSoap;
}

class TEFaturaLink : public TEFaturaEntegratorBase
{
public:
    // Settings of the adapter (section "EFaturaEnt").
    /// The service's target namespace; it ends in "/".
    static QString hedefNamespaceKey();
    static QString hedefNamespaceDefault();
    /// The integrator's host, whose service stands in for an empty `WsdlAdres` in test mode.
    static QString sunucuKey();
    /// The path and query of the service on the integrator's host.
    static QString servisYolu();

    /// Sends the invoice without the base's checks and notes; the service's answer is the
    /// reference, or the reason it refused the invoice. Every failure of the call is the result's
    /// error text; an invoice that cannot be written as UBL-TR raises EfError.
    std::unique_ptr<TEFBelgeResult> FaturaGonder(TEFFatura &AFatura) override;

    /// A client of the service posting to the address; for an empty one the integrator's host in
    /// test mode, refused in production.
    std::unique_ptr<vp::LinkEntServSoap> GetEFaturaService(const QString &Adres);
    /// The reason in the service's answer to a send; empty when the answer is a reference.
    static QString AnswerError(const QString &Answer);
};
