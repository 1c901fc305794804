// Writes the answer to a received invoice (acceptance, rejection, return) as a UBL-TR
// application response.
#pragma once

#include "einvoice/xml/efxmldocument.h"

class TEFFatura;

namespace vp {

/// The application response of the received invoice's answer (UygulamaYaniti): the buyer answers,
/// the seller is answered; a party with a personal number (TCKN) is also written as a person. The
/// invoice and its answer are only read. Raises EfError, before anything is written, for an
/// answer without a response code (CEVAPSIZ, IPTAL) and for an invoice of any profile but
/// TICARIFATURA, and when a text holds characters that XML cannot carry.
EfXmlDocument BuildApplicationResponse(const TEFFatura &invoice);

} // namespace vp
