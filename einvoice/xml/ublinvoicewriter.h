// Writes an invoice document as a UBL-TR 2.1 invoice, the form e-invoices are handed over in.
#pragma once

#include "einvoice/xml/efxmldocument.h"

class TEFFatura;

namespace vp {

/// The UBL-TR invoice of the document: with the empty extensions block (the place of the
/// integrator's signature) when asked, and with the sending-type reference of an e-archive invoice
/// when asked. The invoice is only read; its totals are written as the host made them (the amount
/// without VAT is NetToplam, the amount with the whole VAT is GenelToplam plus TevkifatTutar, the
/// payable amount is GenelToplam) and none is computed again. Raises EfError for an invoice type
/// outside the list and when an attachment file cannot be read. For an outgoing invoice (Yon
/// GIDEN) it raises EfError, before writing anything, for what the revenue administration's rules
/// refuse: no lines, the type ALIS, IADE under another profile than TEMELFATURA or EARSIVFATURA,
/// the profile YOLCUBERABERFATURA (the document holds no passenger or intermediary), a zero VAT
/// without its exemption reason or a reason without its code, a currency that was never set, and
/// a foreign currency without a rate.
EfXmlDocument BuildUblInvoice(const TEFFatura &invoice, bool withExtensions, bool eArsivReference);

} // namespace vp
