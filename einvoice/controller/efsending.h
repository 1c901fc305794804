// Sending e-invoices: the e-invoice number from the counters, the send and the e-Arşiv cancel of
// the selected invoices with the write-back into the host's invoice rows, and the counter upkeep.
#pragma once

#include <QList>
#include <QString>

#include <functional>

class TEFaturaEntegrator;
class TFSDM;
struct TEFFatura;

namespace vp {

/// The host's choice of a branch (its branch-choice event): true with the chosen branch id in
/// `subeId`, false when the user gave up. Empty when the host set none.
using EfBranchChoice = std::function<bool(QString &subeId)>;

/// The send command over the invoice ids selected in the sales list, in selection order; ends
/// with the status query of the same selection. Throws EfError (stop with its message) or
/// SilentAbort (stopped after its own message or by the user); invoices sent before stay sent.
void efSendSelected(TEFaturaEntegrator &ctl, const QList<int> &fatIds);

/// The e-Arşiv cancel command over the selection: asks the cancel code first.
void efCancelSelected(TEFaturaEntegrator &ctl, const QList<int> &fatIds);

/// One invoice of the park (or standalone) host: checks, number, UUID, style sheet, the adapter's
/// send or cancel, and the write-back into its row.
void SendOne(TEFaturaEntegrator &ctl, TEFFatura &invoice, bool cancel);
/// The same on the accounting program's invoices (QMUH_EFATURA).
void SendOneAccounting(TEFaturaEntegrator &ctl, TEFFatura &invoice, bool cancel);

/// Gives an invoice without an e-invoice number its number and stores it, in one transaction
/// with the counter; a number another invoice holds stops the command (the counter stays
/// raised).
void NumberInvoice(TEFaturaEntegrator &ctl, TEFFatura &invoice);
void NumberInvoiceAccounting(TEFaturaEntegrator &ctl, TEFFatura &invoice);

/// The next e-invoice number: series (3) + year (4, empty = this year) + the counter's sequence
/// (9 digits). `kind` 1 e-Fatura, 2 e-Arşiv. Raises the series messages as EfError; any other
/// kind stops silently after its progress line.
QString AssignEInvoiceNumber(TEFaturaEntegrator &ctl, const QString &year, int kind, bool online);

/// The number command over the selection: the park path (VW_EFATURA) or the accounting path.
void efNumberSelected(TEFaturaEntegrator &ctl, const QList<int> &fatIds, bool parkPath);

/// The series of a branch's e-Fatura (kind 1) or e-Arşiv (kind 2) numbers.
QString SeriesOfBranch(TEFaturaEntegrator &ctl, const QString &subeId, int kind);

/// The counter correction of e-Fatura (kind 1) or e-Arşiv (kind 2) numbers: asks the system
/// password, the branch (when the host can choose one), the year and the last number given.
void efCorrectCounter(
    TEFaturaEntegrator &ctl, TFSDM &sdm, int kind, const EfBranchChoice &chooseBranch = {});

/// The base table behind the park host's invoice view (OTEL_FATURA, or FATURA in the older
/// build) and behind the accounting view; the write-back goes there, as the views are read-only
/// on some engines.
QString efHostInvoiceTable();
QString efAccountingInvoiceTable();

} // namespace vp
