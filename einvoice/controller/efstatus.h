// The status bookkeeping of e-invoices: the integrator's answer about each selected invoice
// written into its row, the mark of a cancelled e-Arşiv invoice, the selection kept over a
// refresh, and the registered-users command.
#pragma once

#include "einvoice/controller/efsending.h"

#include <QList>
#include <QString>

#include <functional>

class TEFaturaEntegrator;
struct TEFFatura;

namespace vp {

/// The status query of the selected invoice ids, in selection order. A paper invoice gets its
/// message and is skipped; a missing one raises (EfError) and ends the command.
void FaturaSorgula(TEFaturaEntegrator &ctl, const QList<int> &fatIds);

/// The state codes the bookkeeping writes into EFATURADURUM.
enum class EfRowState {
    Waiting = 1,
    Delivered = 3,
    Answered = 4,
    Rejected = 5,
    Accepted = 6,
    Cancelled = 7
};

/// Asks the integrator about one outgoing invoice and writes the answer into its row.
void QueryOutgoingOne(TEFaturaEntegrator &ctl, TEFFatura &invoice, int fatId);
/// The same for an incoming invoice (always on the accounting database).
void QueryIncomingOne(TEFaturaEntegrator &ctl, TEFFatura &invoice, int fatId);

/// The row of an e-Arşiv invoice marked cancelled after its cancel went through.
void MarkCancelled(TEFaturaEntegrator &ctl, const TEFFatura &invoice);

/// The invoice ids selected before a refresh, kept by the controller until `Reselect` takes
/// them back (and empties the list).
void RememberSelection(TEFaturaEntegrator &ctl, const QList<int> &selectedIds);
QList<int> Reselect(TEFaturaEntegrator &ctl);

/// The registered e-invoice users' list form (set by the screens that hold it).
using EfRegisteredUsersForm = std::function<void(TEFaturaEntegrator &ctl)>;
void setEfRegisteredUsersForm(EfRegisteredUsersForm form);

/// The registered-users command: asks the branch first when the adapter has no tax number and
/// the host can choose one, then opens the list form. Refuses without an adapter.
void OpenRegisteredUsers(TEFaturaEntegrator &ctl, const EfBranchChoice &chooseBranch = {});

} // namespace vp
