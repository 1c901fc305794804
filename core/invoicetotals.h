// The VAT totals of an invoice: per VAT rate and in all, rounded to cents as the park rounds
// money (`Yuvarla2`: two decimals, ties to the even neighbour).
#pragma once

#include <QList>

namespace vp {

/// One line of an invoice for its totals: the VAT rate in percent, the amount (gross, VAT
/// included, or net, by the routine it goes to) and, for nets, the withholding rate in percent
/// (TEVK).
struct VatLine
{
    double rate = 0;
    double amount = 0;
    double withholding = 0;
};

/// The net and VAT of the lines of one VAT rate.
struct VatGroup
{
    double rate = 0;
    double net = 0;
    double vat = 0;
};

/// An invoice's totals: TOPLAM (the nets), KDV (the VAT) and GTOPLAM (their sum), with the
/// groups by VAT rate in rising order of rate.
struct InvoiceTotals
{
    QList<VatGroup> groups;
    double toplam = 0;
    double kdv = 0;
    double gtoplam = 0;
};

/// Totals from gross amounts (the park's postings, entry, spending, membership and agency
/// invoices): per rate, net = Yuvarla2(Σ gross ÷ (1 + rate/100)) and VAT = Σ gross − net, so
/// that GTOPLAM is what was collected. Withholding does not apply.
InvoiceTotals invoiceTotalsFromGross(const QList<VatLine> &lines);

/// Totals from typed nets (the invoice screen): per rate, net = Σ net and
/// VAT = Yuvarla2(Σ (1 − withholding/100) × rate × net / 100).
InvoiceTotals invoiceTotalsFromNets(const QList<VatLine> &lines);

} // namespace vp
