// Invoices of the park's kinds used by the e-invoice tests: profiles, types, currencies and buyers.
#pragma once

#include "einvoice/model/teffatura.h"
#include "einvoice/xml/envelope.h"

#include <QStringList>

#include <memory>

namespace vp::test {

/// How a sample is written and checked.
struct EfSampleOptions
{
    bool eArsivReference = false;
    /// The schematron's "type": "earchive" for e-archive invoices, empty for e-invoices.
    QString schematronType;
};

/// The names of the samples, each also the name of its golden folder.
QStringList efSampleNames();
/// A sample invoice by name; the names are those of efSampleNames().
std::unique_ptr<TEFFatura> makeEfSample(const QString &name);
EfSampleOptions efSampleOptions(const QString &name);

/// The totals of the invoice from its lines, rounded once, the way the host hands them over:
/// Toplam and NetToplam the lines' amounts, KdvTutar their whole VAT, TevkifatTutar what is
/// withheld of it, GenelToplam the payable amount.
void efSampleTotal(TEFFatura &inv);

/// The commercial sample (the only profile that is answered) with an answer of the code filled
/// in as the answer flow fills it; with a person (an 11-digit number) as its buyer when asked.
std::unique_ptr<TEFFatura> makeEfAnsweredSample(TEFUygulamaYaniti code, bool personBuyer = false);

/// The party of an envelope made from an invoice's party, with a post-box label of its own when
/// the party has none.
TEFZarfBilgi efEnvelopeParty(const TEFFirmaBilgi &party);

/// A line with one VAT entry of rate percent, gross = quantity * price, net = amount after
/// discount.
TEFFaturaDetay efSampleLine(const QString &name, double quantity, double price, double net,
    double vatRate, const QString &unit = QStringLiteral("ADET"));

} // namespace vp::test
