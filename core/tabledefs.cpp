#include "core/tabledefs.h"

#include "platform/sql/sqlconnection.h"

using namespace Qt::StringLiterals;

namespace vp {

namespace {

ColumnDef text(const QString &name, int length) { return { name, ColumnKind::Text, length }; }
ColumnDef col(const QString &name, ColumnKind kind) { return { name, kind, 0 }; }

// Names that T-SQL only accepts in brackets.
QString columnName(const QString &name)
{
    static const QStringList reserved = { u"USER"_s, u"TABLE"_s, u"NOT"_s, u"SQL"_s, u"DATABASE"_s };
    return reserved.contains(name, Qt::CaseInsensitive) ? u'[' + name + u']' : name;
}

} // namespace

QString columnTypeSql(const ColumnDef &column)
{
    switch (column.kind) {
    case ColumnKind::Text:
        return u"NVARCHAR(%1)"_s.arg(column.length > 0 ? column.length : 20);
    case ColumnKind::Memo:
        return u"NTEXT"_s;
    case ColumnKind::Blob:
        return u"IMAGE"_s;
    case ColumnKind::Integer:
    case ColumnKind::SmallInt:
    case ColumnKind::Word:
        return u"INTEGER"_s;
    case ColumnKind::Float:
        return u"FLOAT"_s;
    case ColumnKind::DateTime:
        return u"DATETIME"_s;
    case ColumnKind::Boolean:
        return u"BIT"_s;
    case ColumnKind::AutoInc:
        return u"INT IDENTITY(1,1)"_s;
    case ColumnKind::Guid:
        return u"UNIQUEIDENTIFIER"_s;
    }
    return {};
}

QString createTableSql(const TableDef &table)
{
    QString sql = u"CREATE TABLE "_s + columnName(table.name) + u" ("_s;
    for (qsizetype i = 0; i < table.columns.size(); ++i) {
        const ColumnDef &c = table.columns.at(i);
        if (i > 0)
            sql += u", "_s;
        sql += columnName(c.name) + u' ' + columnTypeSql(c);
        if (!c.defaultSql.isEmpty())
            sql += u" DEFAULT "_s + c.defaultSql;
        sql += i == 0 ? u" NOT NULL PRIMARY KEY"_s : u" NULL"_s;
    }
    return sql + u')';
}

bool ensureTable(vp::sql::SqlConnection &connection, const TableDef &table)
{
    if (!connection.tableExists(table.name)) {
        connection.runQuiet(createTableSql(table), false);
        return true;
    }
    const QStringList existing = connection.tableColumns(table.name);
    for (const ColumnDef &c : table.columns) {
        if (!existing.contains(c.name, Qt::CaseInsensitive))
            connection.addColumn(table.name, c.name, columnTypeSql(c));
    }
    return false;
}

namespace tables {

TableDef config()
{
    return { u"CONFIG"_s,
             { col(u"CONFIGID"_s, ColumnKind::AutoInc), text(u"PROGNAME"_s, 50), text(u"SECTIONSTR"_s, 200),
               text(u"KEYNAME"_s, 200), text(u"VALUESTR"_s, 200), col(u"TYPES"_s, ColumnKind::SmallInt),
               text(u"ALTERNATIVES"_s, 255) } };
}

TableDef log()
{
    return { u"LOG"_s,
             { col(u"LOGID"_s, ColumnKind::AutoInc), col(u"TARIH"_s, ColumnKind::DateTime), text(u"SAAT"_s, 11),
               text(u"USER"_s, 15), text(u"ISLEM"_s, 50), text(u"TABLE"_s, 50), col(u"ICERIK1"_s, ColumnKind::Memo),
               text(u"KAYITNO"_s, 25), text(u"DEGISIKLIK"_s, 100) } };
}

TableDef sayaclar()
{
    return { u"SAYACLAR"_s, { text(u"TABLENAME"_s, 50), col(u"SIRANO"_s, ColumnKind::Integer) } };
}

TableDef transactionLog()
{
    return { u"TRANSACTION_LOG"_s,
             { col(u"UUID"_s, ColumnKind::Guid), text(u"PROGRAM"_s, 50), text(u"KULLANICI"_s, 50),
               text(u"BILGISAYAR"_s, 50), { u"BASLANGIC"_s, ColumnKind::DateTime, 0, u"(GETDATE())"_s },
               col(u"BITIS"_s, ColumnKind::DateTime), text(u"SONUC"_s, 10), col(u"SONUC_LOG"_s, ColumnKind::Memo) } };
}

TableDef transactionSqls()
{
    return { u"TRANSACTION_SQLS"_s,
             { col(u"ID"_s, ColumnKind::AutoInc), col(u"UUID"_s, ColumnKind::Guid), col(u"SQL"_s, ColumnKind::Memo),
               { u"SAAT"_s, ColumnKind::DateTime, 0, u"(GETDATE())"_s } } };
}

} // namespace tables

} // namespace vp
