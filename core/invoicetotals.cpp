#include "core/invoicetotals.h"

#include "core/textutils.h"

#include <map>

namespace vp {

namespace {

    double cents(double x) { return RoundDecimals(2, x); }

    /// Sums the groups into the invoice's totals; `exactNets` keeps the nets' sum as it is.
    InvoiceTotals total(const std::map<double, VatGroup> &groups, bool exactNets)
    {
        InvoiceTotals t;
        for (const auto &[rate, g] : groups) {
            t.groups << g;
            t.toplam += g.net;
            t.kdv += g.vat;
        }
        // Sums of cents are cents: the binary rest of the additions is dropped.
        t.kdv = cents(t.kdv);
        if (!exactNets)
            t.toplam = cents(t.toplam);
        t.gtoplam = exactNets ? t.toplam + t.kdv : cents(t.toplam + t.kdv);
        return t;
    }

} // namespace

InvoiceTotals invoiceTotalsFromGross(const QList<VatLine> &lines)
{
    std::map<double, double> gross;
    for (const VatLine &l : lines)
        gross[l.rate] += l.amount;
    std::map<double, VatGroup> groups;
    for (const auto &[rate, sum] : gross) {
        // The gross amounts are money: their sum is taken to the cent, and the VAT is what is
        // left of it after the net, so that net and VAT add up to what was collected.
        const double collected = cents(sum);
        const double net = cents(collected / (1 + rate / 100));
        groups[rate] = { rate, net, cents(collected - net) };
    }
    return total(groups, false);
}

InvoiceTotals invoiceTotalsFromNets(const QList<VatLine> &lines)
{
    std::map<double, VatGroup> groups;
    for (const VatLine &l : lines) {
        VatGroup &g = groups[l.rate];
        g.rate = l.rate;
        g.net += l.amount;
        // Unrounded until the rate's sum is complete: the VAT is rounded once per rate.
        g.vat += (1 - l.withholding / 100) * l.rate * l.amount / 100;
    }
    for (auto &[rate, g] : groups)
        g.vat = cents(g.vat);
    return total(groups, true);
}

} // namespace vp
