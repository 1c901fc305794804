// Table layouts declared once and created on any engine through the T-SQL they stand for.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TCorvanaDB;
namespace vp::sql {
class SqlConnection;
}

namespace vp {

enum class ColumnKind { Text, Memo, Blob, Integer, SmallInt, Word, Float, DateTime, Boolean, AutoInc, Guid };

struct ColumnDef
{
    QString name;
    ColumnKind kind = ColumnKind::Text;
    int length = 20;
    /// A T-SQL default expression, e.g. "(GETDATE())"; empty for none.
    QString defaultSql = {};
};

/// An index of a table: the columns a list screen orders by or a lookup searches by.
struct IndexDef
{
    QString name;
    QString table;
    QStringList columns;
};

/// A table: the first column is its key (NOT NULL, primary key); the others allow NULL. Its
/// indexes serve the default order of its list screens and its usual searches.
struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    QList<IndexDef> indexes = {};
};

/// The T-SQL type of a column kind (text n -> NVARCHAR(n), memo -> NTEXT, ...).
QString columnTypeSql(const ColumnDef &column);
/// The CREATE TABLE statement of a declaration, in T-SQL.
QString createTableSql(const TableDef &table);
/// The T-SQL that creates an index.
QString createIndexSql(const IndexDef &index);
/// Creates the table when it is missing, adds the columns and indexes it lacks and widens text
/// columns narrower than declared; true when it created it.
bool ensureTable(vp::sql::SqlConnection &connection, const TableDef &table);

namespace tables {
// The standard tables of every company database, in the order a new database creates them.
TableDef sayaclar();
TableDef config();
TableDef subeler();
TableDef users();
TableDef userd();
TableDef doviz();
TableDef dovizisl();
TableDef dovizbozisl();
TableDef log();
TableDef ptarih();
TableDef otel();
TableDef sbirim();
TableDef takvim();
TableDef depo();
TableDef formlar();
TableDef mesaj();
TableDef tblNotlar();
TableDef rehber();
TableDef erisim();
TableDef genelbilgi();
TableDef istakip();
TableDef istakipdepartman();
TableDef rtReports();
TableDef formdetay();
TableDef subefirmalar();
QList<TableDef> standardCompanyTables();

// Tables of the set-up database.
TableDef transactionLog();
TableDef transactionSqls();
} // namespace tables

} // namespace vp
