// The invoice loaders: a host's invoice read from the e-invoice views into the engine's document.
#pragma once

#include "einvoice/model/teffatura.h"

#include <QString>

#include <memory>

class TEFaturaEntegrator;

/// The park's (or the standalone program's) invoice from VW_EFATURA and VW_EFATURAISL, with the
/// company or branch of OTEL/SUBELER as the seller. A non-empty uuid chooses the invoice by UUID,
/// else fatId. Sets the host kind to the park host. Missing: none, or with raiseIfMissing EfError
/// "<fatId> kayıt nolu fatura bulunamadı!". The checks before a send run first and may stop it.
std::unique_ptr<TEFFatura> VW_EFATURAOku(
    TEFaturaEntegrator &ctl, int fatId, const QString &uuid, bool raiseIfMissing);

/// The accounting program's invoice (sale or purchase) from QMUH_EFATURA, QMUH_EFATIRS and
/// QMUH_EFATISL on the accounting database, with the branch of SUBELER as the own party.
std::unique_ptr<TEFFatura> QMUH_EFATURAOku(
    TEFaturaEntegrator &ctl, int fatId, const QString &uuid, bool raiseIfMissing);

/// The loader of the host kind: the park loader for the park host, and for the standalone host
/// when its sales list shows its first level; the accounting loader otherwise.
std::unique_ptr<TEFFatura> LoadInvoice(TEFaturaEntegrator &ctl, int fatId, const QString &uuid,
    bool raiseIfMissing, int salesLevel = 0);

/// The invoice of a UUID through the loader of the host kind; none when there is no such invoice.
void GetFaturaByUUID(
    TEFaturaEntegrator &ctl, const QString &uuid, std::unique_ptr<TEFFatura> &invoice);

/// An invoice shown: "Fatura bulunamadı!" without one, "Entegratör ayarlarınızı kontrol
/// ediniz!" without an adapter; the integrator's own rendering where the adapter has one, else
/// an outgoing invoice rendered with its style sheet and an incoming one from the e-invoice log
/// (as it came when `asReceived`).
void ShowInvoiceView(TEFaturaEntegrator &ctl, TEFFatura *invoice, bool asReceived);
