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

enum class ColumnKind {
    Text,
    Memo,
    Blob,
    Integer,
    SmallInt,
    Word,
    Float,
    DateTime,
    Boolean,
    AutoInc,
    Guid
};

struct ColumnDef
{
    QString name;
    ColumnKind kind = ColumnKind::Text;
    int length = 20;
    /// A T-SQL default expression, e.g. "(GETDATE())"; empty for none.
    QString defaultSql = {};
    /// The column's T-SQL type with its null rule and default as a schema script writes it
    /// ("int IDENTITY(1,1) NOT NULL"); when given, it stands for kind, length and defaultSql.
    QString typeSql = {};
};

/// An index of a table: the columns a list screen orders by or a lookup searches by.
struct IndexDef
{
    QString name;
    QString table;
    QStringList columns;
};

/// A table. Without a named key the first column is its key (NOT NULL, primary key) and the
/// others allow NULL. With one, the table is written as a schema script writes it: names in
/// brackets, the columns' own null rules, CONSTRAINT PK_<table> PRIMARY KEY and CONSTRAINT
/// IX_<table> UNIQUE on the key. A name "DB..T" is table T of the T-SQL database DB. Its
/// indexes serve the default order of its list screens and its usual searches.
struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    QList<IndexDef> indexes = {};
    QString key = {};
};

/// What ensureTable does with a table that exists already.
enum class ExistingTable {
    /// Adds the declared columns and indexes it lacks and widens text columns narrower than
    /// declared.
    Upkeep,
    /// Leaves it as it is.
    Keep,
};

/// The T-SQL type of a column kind (text n -> NVARCHAR(n), memo -> NTEXT, ...).
QString columnTypeSql(const ColumnDef &column);
/// The CREATE TABLE statement of a declaration, in T-SQL.
QString createTableSql(const TableDef &table);
/// The T-SQL that creates an index.
QString createIndexSql(const IndexDef &index);
/// The declaration of a table with a named key from the column list of a T-SQL script
/// ("[ID] [int] IDENTITY (1, 1) NOT NULL, [ADI] [nvarchar] (50) NULL ) ON [PRIMARY]"): the
/// columns split at the commas outside parentheses, each name the first word (brackets dropped)
/// and its type the rest; a closing ") ON [PRIMARY]" is dropped.
TableDef scriptTableDef(const QString &table, const QString &key, const QString &columns);
/// The one way a table is made: creates the table with its indexes when it is missing and looks
/// after an existing one as `existing` says (a table of another database is only created); true
/// when it created it.
bool ensureTable(vp::sql::SqlConnection &connection, const TableDef &table,
    ExistingTable existing = ExistingTable::Upkeep);
/// Forgets the SAYACLAR counter of a table, so that its next key is found again from the largest
/// key the table holds.
void resetTableCounter(vp::sql::SqlConnection &connection, const QString &table);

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
    /// The program manual: numbered topics with their text and a picture.
    TableDef manual();
    QList<TableDef> standardCompanyTables();

    // Tables of the set-up database.
    TableDef transactionLog();
    TableDef transactionSqls();
} // namespace tables

} // namespace vp
