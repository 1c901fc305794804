// The engine's invoice as UyumSoft's UBL object tree for sending, and a received tree back as the
// engine's invoice.
#pragma once

#include "einvoice/integrators/uyumsoft/uyumsoftubl.h"
#include "einvoice/model/teffatura.h"

#include <QString>

#include <memory>

namespace vp::uyumsoft {

/// A new tree of the invoice for SendInvoice; the invoice is not changed. Raises vp::EfError when
/// an attachment cannot be read or a line has no VAT entry.
std::unique_ptr<UyumInv> BuildUyumSoftInvoice(const TEFFatura &invoice);

/// A new engine invoice of a received tree. Raises vp::EfError when the tree lacks a piece that
/// the invoice needs (profile, number, ETTN, date, type, currency, the parties with their tax
/// number and address, a line's item, price or quantity).
std::unique_ptr<TEFFatura> ReadUyumSoftInvoice(const UyumInv &received);

/// The engine's unit text of a UBL unit code: "ADET" for NIU, any other code unchanged.
QString UnitTextFromUblCode(const QString &code);

} // namespace vp::uyumsoft
