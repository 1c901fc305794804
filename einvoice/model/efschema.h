// The e-invoice engine's own tables, the e-invoice columns of the host's tables and their upkeep.
#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace vp::sql {
class SqlConnection;
}

namespace vp {

/// The host database kind: V4 keeps its invoices in OTEL_FATURA/OTEL_FATISL, V3 in FATURA/FATISL.
enum class EfBuild { V3, V4 };

/// A column as the upkeep adds it: name and T-SQL type with its NULL and default clauses.
struct EfColumn
{
    QString name;
    QString type;
};

/// Makes the views over the host's invoices for the build; the views' own part sets it.
using EfViewBuilder
    = std::function<void(EfBuild build, sql::SqlConnection *host, sql::SqlConnection *accounting)>;
EfViewBuilder &efSchemaViewBuilder();

/// True when both connections reach the same server and database.
bool SameDatabase(const sql::SqlConnection *host, const sql::SqlConnection *accounting);

/// The engine's table routine: creates the table (key as primary key and unique constraint) when
/// missing; errors ignored.
void efEnsureTable(sql::SqlConnection &c, const QString &table, const QString &key,
    const QList<EfColumn> &columns);
/// CREATE INDEX IDX_<name> when missing; errors ignored.
void efEnsureIndex(
    sql::SqlConnection &c, const QString &table, const QString &name, const QString &columns);
/// ALTER TABLE ADD when the column is missing; errors are raised.
void efEnsureColumn(sql::SqlConnection &c, const QString &table, const EfColumn &column);
/// A nullable EFATURADURUM gets 0 in every empty row and becomes int not null default 0 (SQLite
/// cannot change a column's null rule: there the rows are filled).
void efRepairEFaturaDurum(sql::SqlConnection &c, const QString &table);

/// The column sets of the host's and the accounting program's tables.
const QList<EfColumn> &efLogColumns();
const QList<EfColumn> &otelFaturaV4Columns();
const QList<EfColumn> &otelColumns();

} // namespace vp

/// Creates what is missing of the e-invoice tables and columns on the engine-wide connections,
/// widens what is too narrow, fills the unit and currency maps when empty and recreates the views.
/// Notices and a failure that stops it are shown as messages.
void EnsureEInvoiceSchema();
