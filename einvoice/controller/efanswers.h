// Answers to received invoices (accept, reject) and the application responses fetched from the
// integrator for the invoices sent.
#pragma once

#include <QList>

class TEFaturaEntegrator;
class TEFFatura;

namespace vp {

/// The answer codes of the accept and reject commands.
enum class EfAnswer { Kabul = 1, Ret = 2 };

/// Answers each of the selected received invoices (ids of the purchase list, in selection order);
/// an error ends the loop as a progress line. The caller queries their states afterwards.
void AnswerSelected(TEFaturaEntegrator &ctl, const QList<int> &fatIds, EfAnswer answer);
/// Answers one received invoice through the adapter and writes the answer into its row.
void AnswerOne(TEFaturaEntegrator &ctl, TEFFatura &invoice, EfAnswer answer);
/// Fetches the application responses to the invoices sent and writes their states.
void FetchResponses(TEFaturaEntegrator &ctl);

} // namespace vp
