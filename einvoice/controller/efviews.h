// The views through which the engine reads the host's invoices, with fixed column names for every
// kind of host database.
#pragma once

#include "einvoice/model/efschema.h"

#include <QString>

namespace vp::sql {
class SqlConnection;
}

namespace vp {

/// Drops the view when it exists and creates it again from its definition (T-SQL); a failure
/// shows "View Oluştur (<name>) <error>" and gives false, the caller goes on.
bool efCreateView(sql::SqlConnection &c, const QString &name, const QString &definition);

/// True when the host's setting "Faturalar Ozet Hazirlansin" (program HOTEL, section EFatura)
/// asks for one line per invoice, VAT rate and line kind.
bool efSummarisedLines(sql::SqlConnection &host);

/// The definitions of the views, by build (the park host's V4 over OTEL_FATURA, the V3 over
/// FATURA) and by what the connection holds.
QString efHostHeaderView(sql::SqlConnection &host, EfBuild build);
QString efHostLineView(EfBuild build, bool summarised);
QString efHostDespatchView();
/// QMUH_EFATURA/QMUH_EFATISL over the general ledger's QMUH_FATURA/QMUH_FATISL, or over FATURA by
/// invoice kind with the line view `lineView` (VWFATURAISL or QKVS_FATISL).
QString efAccountingHeaderView(EfBuild build, bool ledger);
QString efAccountingLineView(EfBuild build, bool ledger, const QString &lineView = {});
QString efAccountingDespatchView();

/// Creates the views of the build on the connections that are given (VW_EFATURA, VW_EFATURAISL and
/// VW_EFATURAIRS on a host with OTEL_FATURA or, in the V3 build, FATURA; QMUH_EFATURA, QMUH_EFATISL
/// and QMUH_EFATIRS on the accounting database).
void efCreateEInvoiceViews(EfBuild build, sql::SqlConnection *host, sql::SqlConnection *accounting);

/// Makes the engine's upkeep create these views (set once by the controller).
void efInstallViewBuilder();

} // namespace vp
