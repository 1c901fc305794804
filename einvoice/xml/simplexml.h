// The plain XML form with Turkish element names in which one integrator's services exchange
// invoices ("fatura") and answers to received invoices ("uygulamaYaniti").
#pragma once

#include "einvoice/xml/efxmldocument.h"

#include <memory>

class TEFFatura;

namespace vp {

/// The invoice as a "fatura" document. An empty city or district of the buyer is set to
/// "Turkiye" first; the invoice keeps that value. Raises EfError when a text holds characters
/// that XML cannot carry.
EfXmlDocument BuildSimpleInvoiceXml(TEFFatura &invoice);

/// The invoice of a "fatura" document. Raises EfError for text that is not well-formed XML, for a
/// number element that holds no number and for a line without a known unit.
std::unique_ptr<TEFFatura> ReadSimpleInvoiceXml(const QString &xml);

/// The answer (UygulamaYaniti) to the received invoice as an "uygulamaYaniti" document, also
/// written to "Actions_EFatura/yanit.xml" in the engine's folder, replacing an earlier one; a
/// failed write raises EfError.
EfXmlDocument BuildSimpleResponseXml(const TEFFatura &invoice);

} // namespace vp
