// Writes an invoice document as a UBL-TR 2.1 invoice, the form e-invoices are handed over in.
#pragma once

#include "einvoice/xml/efxmldocument.h"

class TEFFatura;

namespace vp {

/// The UBL-TR invoice of the document: with the empty extensions block (the place of the
/// integrator's signature) when asked, and with the sending-type reference of an e-archive invoice
/// when asked. The invoice is only read. Raises EfError for an invoice type outside the list and
/// when an attachment file cannot be read.
EfXmlDocument BuildUblInvoice(const TEFFatura &invoice, bool withExtensions, bool eArsivReference);

} // namespace vp
