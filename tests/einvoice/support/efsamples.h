// Invoices of the park's kinds used by the e-invoice tests: profiles, types, currencies and buyers.
#pragma once

#include "einvoice/model/teffatura.h"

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

/// A line with one VAT entry of rate percent, gross = quantity * price, net = amount after
/// discount.
TEFFaturaDetay efSampleLine(const QString &name, double quantity, double price, double net,
    double vatRate, const QString &unit = QStringLiteral("ADET"));

} // namespace vp::test
