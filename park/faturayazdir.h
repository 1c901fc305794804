// The bulk print of park invoices through the agency invoice design.
#pragma once

#include <QList>
#include <QString>

class TFSDM;

namespace vp::fastreport {
class ReportRunners;
}

namespace vp::park {

class ParkFaturalari;

/// How many invoices a bulk print printed and how many e-invoices it skipped.
struct TopluYazdirmaSonucu
{
    int yazdirilan = 0;
    int atlanan = 0;
};

/// The design every bulk-printed invoice uses, in the design folder.
inline constexpr auto TopluFaturaDizayni = u"AcentaFatura.fr3";

/// "Seçilmiş Faturaları Yazdır": the invoices in the given order on the workstation's bulk
/// invoice printer, each with its header (frDB), its lines (frDB2) and its VAT breakdown (frDB3);
/// invoices with an e-invoice state are skipped. Aborts with the message when the printer or the
/// design is missing; nothing printed when the question is declined.
TopluYazdirmaSonucu topluFaturaYazdir(TFSDM &sdm, ParkFaturalari &faturalar,
    vp::fastreport::ReportRunners &runners, const QList<int> &fatIds);

} // namespace vp::park
