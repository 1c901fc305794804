/*
 * Declares the company database's tables as data and turns the declarations into T-SQL. The
 * functions in the tables namespace build the TableDef values, and scriptTableDef makes one from
 * the column text of a scripted CREATE TABLE. ensureTable takes either kind, asks the connection
 * whether the table exists, then creates it with its indexes or adds what an existing one lacks. A
 * TableDef with a key is written with named constraints, one without a key takes its first column
 * as primary key, so column order matters in the declarations.
 */
#include "core/tabledefs.h"

#include "platform/sql/sqlconnection.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // The length counts characters, since columnTypeSql writes NVARCHAR. A column that needs a
    // default can't be made with these two helpers and is spelled out in braces, as BASLANGIC in
    // transactionLog() is.
    ColumnDef text(const QString &name, int length) { return { name, ColumnKind::Text, length }; }
    ColumnDef col(const QString &name, ColumnKind kind) { return { name, kind, 0 }; }

    // Names that T-SQL only accepts in brackets.
    QString columnName(const QString &name)
    {
        // Only these words get brackets, so a declaration that uses another T-SQL keyword as a
        // table or column name needs it added here, or its CREATE TABLE fails to parse.
        static const QStringList reserved
            = { u"USER"_s, u"TABLE"_s, u"NOT"_s, u"SQL"_s, u"DATABASE"_s };
        // The whole name is compared, without regard to case: "User" becomes "[User]", while
        // NOT_ID stays bare although it begins with a listed word.
        return reserved.contains(name, Qt::CaseInsensitive) ? u'[' + name + u']' : name;
    }

} // namespace

// Gives the bare type without NULL, DEFAULT or key words; createTableSql and scriptTableSql append
// those, and ensureTable hands the bare type on when it adds a column.
QString columnTypeSql(const ColumnDef &column)
{
    // There is no default label, so a compiler can warn when a new ColumnKind has no case here.
    switch (column.kind) {
    case ColumnKind::Text:
        // A text column declared without a length gets 20 characters. NVARCHAR(n) accepts at most
        // 4000, which bounds the lengths a declaration may use.
        return u"NVARCHAR(%1)"_s.arg(column.length > 0 ? column.length : 20);
    case ColumnKind::Memo:
        return u"NTEXT"_s;
    case ColumnKind::Blob:
        return u"IMAGE"_s;
    // The three whole-number kinds share the four-byte INTEGER, so declaring SmallInt doesn't
    // limit the stored values to the SMALLINT range.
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
    // SQL Server refuses an identity column that is nullable. createTableSql writes NOT NULL for
    // the first column alone, so an AutoInc column has to be declared first.
    case ColumnKind::AutoInc:
        return u"INT IDENTITY(1,1)"_s;
    case ColumnKind::Guid:
        return u"UNIQUEIDENTIFIER"_s;
    }
    return {};
}

namespace {

    /// "DB..T" as (DB, T); a plain name has no database.
    std::pair<QString, QString> databaseAndTable(const QString &name)
    {
        // For "DB..T" the dots are found at 2, which gives "DB" and, from position 4, "T". A name
        // with a schema between the dots, such as "DB.dbo.T", has no double dot and comes back
        // whole as the table.
        const qsizetype dots = name.indexOf(u".."_s);
        return dots < 0 ? std::pair { QString(), name }
                        : std::pair { name.left(dots), name.mid(dots + 2) };
    }

    // Writes the CREATE TABLE for a definition with a key. Every column name is bracketed here, so
    // the reserved list in columnName plays no part, and a defaultSql is not written.
    QString scriptTableSql(const TableDef &table)
    {
        const auto [database, name] = databaseAndTable(table.name);
        QStringList parts;
        // A column with its own type text keeps its nullability from that text; one without gets
        // NULL. The key column therefore needs type text that doesn't allow NULL, as SQL Server
        // rejects a primary key over a nullable column.
        for (const ColumnDef &c : table.columns)
            parts << u'[' + c.name + u"] "_s
                    + (c.typeSql.isEmpty() ? columnTypeSql(c) + u" NULL"_s : c.typeSql);
        // The constraint name uses the table name without its database, because a constraint can't
        // carry a database prefix. The key goes into a single pair of brackets and so has to be
        // one column name.
        parts << u"CONSTRAINT [PK_%1] PRIMARY KEY ([%2])"_s.arg(name, table.key);
        parts << u"CONSTRAINT [IX_%1] UNIQUE ([%2])"_s.arg(name, table.key);
        // "DB..T" must stay outside brackets: "[DB..T]" would name one table in the current
        // database whose name contains dots.
        const QString target = database.isEmpty() ? u'[' + name + u']' : table.name;
        return u"CREATE TABLE "_s + target + u" ("_s + parts.join(u", "_s) + u')';
    }

} // namespace

// Reads the column list of a scripted CREATE TABLE into a TableDef that keeps each column's type
// text word for word. The text should hold column definitions alone: a CONSTRAINT clause would be
// taken for a column named CONSTRAINT. The result has no indexes.
TableDef scriptTableDef(const QString &table, const QString &key, const QString &columns)
{
    // A script ends its list with ") ON [PRIMARY]". That closing bracket has no partner in the
    // text, so if it stayed, depth would end at -1 and the last column would never be split off.
    static const QRegularExpression tail(
        uR"(\)\s*ON\s*\[PRIMARY\]\s*$)"_s, QRegularExpression::CaseInsensitiveOption);
    QString body = columns.trimmed();
    body.remove(tail);
    QStringList parts;
    int depth = 0;
    qsizetype start = 0;
    // The loop runs one step past the end and sees a comma there, which closes the last column
    // without extra code after the loop.
    for (qsizetype i = 0; i <= body.size(); ++i) {
        const QChar ch = i < body.size() ? body.at(i) : u',';
        if (ch == u'(')
            ++depth;
        else if (ch == u')')
            --depth;
        else if (ch == u',' && depth == 0) {
            // A comma splits only outside brackets. In "[ID] INT IDENTITY(1,1),[AD] NVARCHAR(50)"
            // the comma at 19 lies at depth 1 and is passed over, the one at 22 ends the first
            // column, and the added one at 40 ends the second, which began at 23.
            parts << body.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    TableDef def { table, {}, {}, key };
    for (const QString &part : std::as_const(parts)) {
        // An empty column text or a trailing comma leaves an empty part, which must not become a
        // column without a name.
        if (part.isEmpty())
            continue;
        // The first space parts the name from the type, so a column name can't contain a space,
        // even in brackets.
        const qsizetype blank = part.indexOf(u' ');
        QString name = blank < 0 ? part : part.left(blank);
        // The name is kept bare because scriptTableSql puts brackets around it again and
        // ensureTable compares it with the names the server reports.
        if (name.startsWith(u'[') && name.endsWith(u']'))
            name = name.mid(1, name.size() - 2);
        // "[AD] NVARCHAR(50) NOT NULL" gives the name AD and the type text "NVARCHAR(50) NOT
        // NULL". A part without a space leaves typeSql empty, and the type then comes from
        // columnTypeSql.
        def.columns << ColumnDef { .name = name,
            .typeSql = blank < 0 ? QString() : part.mid(blank + 1).trimmed() };
    }
    return def;
}

// Without a key the first column becomes the primary key. sayaclar() gives "CREATE TABLE SAYACLAR
// (TABLENAME NVARCHAR(50) NOT NULL PRIMARY KEY, SIRANO INTEGER NULL)". An empty column list would
// give "()", which SQL Server refuses, so a definition needs at least one column.
QString createTableSql(const TableDef &table)
{
    if (!table.key.isEmpty())
        return scriptTableSql(table);
    QString sql = u"CREATE TABLE "_s + columnName(table.name) + u" ("_s;
    for (qsizetype i = 0; i < table.columns.size(); ++i) {
        const ColumnDef &c = table.columns.at(i);
        if (i > 0)
            sql += u", "_s;
        sql += columnName(c.name) + u' ';
        // Type text is taken as it stands, so nullability and any default have to be part of it;
        // the steps below would otherwise add a second NULL or DEFAULT clause.
        if (!c.typeSql.isEmpty()) {
            sql += c.typeSql + (i == 0 ? u" PRIMARY KEY"_s : QString());
            continue;
        }
        sql += columnTypeSql(c);
        if (!c.defaultSql.isEmpty())
            sql += u" DEFAULT "_s + c.defaultSql;
        // Every column after the first accepts NULL, so an insert may leave out any of them.
        sql += i == 0 ? u" NOT NULL PRIMARY KEY"_s : u" NULL"_s;
    }
    return sql + u')';
}

// The index columns are joined as written, without columnName, so a reserved name has to be given
// in brackets in the IndexDef. The index isn't UNIQUE: rows with equal values are accepted.
QString createIndexSql(const IndexDef &index)
{
    return u"CREATE INDEX "_s + index.name + u" ON "_s + columnName(index.table) + u" ("_s
        + index.columns.join(u", "_s) + u')';
}

// Removes the table's row from SAYACLAR. TABLENAME is the primary key in sayaclar(), so at most
// one row goes, and a table without a row is no error. SAYACLAR itself has to exist.
void resetTableCounter(vp::sql::SqlConnection &connection, const QString &table)
{
    // The table name is a value here, compared with a column, so it goes in as a quoted text
    // literal and not as an identifier.
    connection.execute(
        u"DELETE FROM SAYACLAR WHERE [TABLENAME]="_s + vp::sql::quotedSqlText(table));
}

// Returns true only when the table was missing and its CREATE was sent, so a caller can use it to
// decide on first rows. Added columns, wider columns and new indexes on an existing table still
// give false.
bool ensureTable(vp::sql::SqlConnection &connection, const TableDef &table, ExistingTable existing)
{
    const auto [database, name] = databaseAndTable(table.name);
    if (!connection.tableExists(name, database)) {
        // The table has to come first, since each CREATE INDEX refers to it. The indexes need no
        // existence check on this path because the table is new.
        connection.runQuiet(createTableSql(table), false);
        for (const IndexDef &i : table.indexes)
            connection.runQuiet(createIndexSql(i), false);
        return true;
    }
    // Past this point an existing table is altered. One named "DB..T" is left as it is whatever
    // the caller asked for, as the calls below take no separate database.
    if (existing == ExistingTable::Keep || !database.isEmpty())
        return false;
    // The columns are read once, before the loop, so a column added below isn't seen again. A
    // declaration must not list the same name twice, or it would be added twice.
    const QList<vp::sql::ColumnInfo> columns = connection.columnInfo(table.name);
    for (const ColumnDef &c : table.columns) {
        const auto found
            = std::find_if(columns.begin(), columns.end(), [&c](const vp::sql::ColumnInfo &i) {
                  // Case is ignored so that OzelKod1 in rehber() matches a server column OZELKOD1
                  // and isn't added beside it.
                  return i.name.compare(c.name, Qt::CaseInsensitive) == 0;
              });
        // An added column gets its type alone; defaultSql isn't passed on. Widening concerns
        // declared text columns with a known, positive length: SIFRESI declared with 128 and found
        // with 50 is widened, found with 200 it stays. Columns with type text are skipped, as
        // their length is inside that text.
        if (found == columns.end())
            connection.addColumn(
                table.name, c.name, c.typeSql.isEmpty() ? columnTypeSql(c) : c.typeSql);
        else if (c.typeSql.isEmpty() && c.kind == ColumnKind::Text && found->length > 0
            && found->length < c.length)
            // A database made with an older, narrower declaration takes the values the
            // declaration now allows; a column is never narrowed.
            connection.widenTextColumn(table.name, c.name, c.length);
    }
    // The indexes come after the columns because an index may name a column that was only just
    // added.
    for (const IndexDef &i : table.indexes) {
        // Indexes are matched by name only. A changed column list under an old name isn't noticed,
        // so such a change needs a new index name to reach existing databases.
        if (!connection.indexExists(table.name, i.name))
            connection.runQuiet(createIndexSql(i), false);
    }
    return false;
}

namespace tables {

    // TABLENAME is first and so the primary key, which allows one counter row for each table name.
    TableDef sayaclar()
    {
        return { u"SAYACLAR"_s,
            { text(u"TABLENAME"_s, 50), col(u"SIRANO"_s, ColumnKind::Integer) } };
    }

    // SECTIONSTR and KEYNAME together take 400 characters, or 800 bytes as NVARCHAR, which stays
    // within the 900 bytes SQL Server has long allowed for an index key. Widening either one has
    // to keep that sum in mind.
    TableDef config()
    {
        // The settings editor lists them by section and key; a setting is read by them too.
        return { u"CONFIG"_s,
            { col(u"CONFIGID"_s, ColumnKind::AutoInc), text(u"PROGNAME"_s, 50),
                text(u"SECTIONSTR"_s, 200), text(u"KEYNAME"_s, 200), text(u"VALUESTR"_s, 200),
                col(u"TYPES"_s, ColumnKind::SmallInt), text(u"ALTERNATIVES"_s, 255) },
            { { u"IX_CONFIG_SECTIONSTR"_s, u"CONFIG"_s, { u"SECTIONSTR"_s, u"KEYNAME"_s } } } };
    }

    // SUBEID is a plain Integer and the primary key, so an insert has to bring its own number. The
    // _PAROLA columns follow the naming that maskSecrets describes; a password column named
    // differently would not be covered by it.
    TableDef subeler()
    {
        return { u"SUBELER"_s,
            { col(u"SUBEID"_s, ColumnKind::Integer), text(u"SUBEKODU"_s, 10),
                text(u"SUBEADI"_s, 50), text(u"TEL"_s, 20), text(u"FAX"_s, 20),
                text(u"ADRES1"_s, 50), text(u"ADRES2"_s, 50), text(u"YETKILI"_s, 50),
                text(u"YAZUNVANI"_s, 150), text(u"GENELMUDUR"_s, 50), text(u"MUHASEBE"_s, 50),
                text(u"SATINALMA"_s, 50), text(u"ONBURO"_s, 50), text(u"COST"_s, 50),
                text(u"PERSONEL"_s, 50), text(u"ORTAK"_s, 50), text(u"GENELMUDUREMAIL"_s, 50),
                text(u"MUHASEBEEMAIL"_s, 50), text(u"SATINALMAEMAIL"_s, 50),
                text(u"ONBUROEMAIL"_s, 50), text(u"COSTEMAIL"_s, 50), text(u"PERSONELEMAIL"_s, 50),
                text(u"ORTAKEMAIL"_s, 50), col(u"LOGO"_s, ColumnKind::Blob),
                text(u"HOTELCONNSTR"_s, 500), text(u"SIRKETKODU"_s, 50),
                text(u"PERSONELCONNSTR"_s, 500), text(u"SUBEIPNO"_s, 20),
                text(u"KVSCONNSTR"_s, 500), text(u"SUBEVD"_s, 20), text(u"SUBEVDNO"_s, 20),
                col(u"KILITTARIHI"_s, ColumnKind::DateTime),
                col(u"SAYIMKILITTARIHI"_s, ColumnKind::DateTime),
                col(u"TRANSFERHESAPID"_s, ColumnKind::Integer), text(u"SUBEADRES"_s, 250),
                text(u"SUBEIL"_s, 50), text(u"SUBEILCE"_s, 50), text(u"SUBEPKODU"_s, 10),
                text(u"TSICILNO"_s, 50), text(u"MERSISNO"_s, 50), text(u"IL"_s, 50),
                text(u"ILCE"_s, 50), text(u"SUBEFAX"_s, 20), text(u"SUBETEL"_s, 20),
                col(u"FIRMAID"_s, ColumnKind::Integer), text(u"HALVEXACONNSTR"_s, 500),
                text(u"EFATURA_GONETIKET"_s, 250), text(u"EFATURA_PKUTUSU"_s, 250),
                text(u"EFATURA_WSDL"_s, 250), text(u"EFATURA_KULLANICI"_s, 50),
                text(u"EFATURA_PAROLA"_s, 50), text(u"EFATURA_PREFIKS"_s, 3),
                text(u"EFATURA_SUBEKODU"_s, 50), text(u"WEB"_s, 200), text(u"EMAIL"_s, 200),
                text(u"DIGERCONNSTR"_s, 500), text(u"EARSIV_WSDL"_s, 250),
                text(u"EARSIV_KULLANICI"_s, 50), text(u"EARSIV_PAROLA"_s, 50),
                text(u"EARSIV_PREFIKS"_s, 3), text(u"EARSIV_KASAKODU"_s, 100),
                text(u"EFATURA_ONLINE_PREFIKS"_s, 3), text(u"EARSIV_ONLINE_PREFIKS"_s, 3) } };
    }

    // The table name is a keyword, so both the CREATE TABLE and the index are written against
    // [USER]. USERID is the key; IX_USER_KODU is not unique, so the database itself accepts two
    // users with the same KODU.
    TableDef users()
    {
        // The user list is ordered by code; a login finds the user by it.
        return { u"USER"_s,
            { col(u"USERID"_s, ColumnKind::AutoInc), text(u"KODU"_s, 15), text(u"ADI"_s, 30),
                text(u"GOREVI"_s, 15), text(u"DEPT"_s, 15),
                // Wide enough for a salted password hash.
                text(u"SIFRESI"_s, 128), text(u"DIL"_s, 15), text(u"GRUBU"_s, 15),
                col(u"ONBURO"_s, ColumnKind::SmallInt), col(u"STOK"_s, ColumnKind::SmallInt),
                col(u"SANTRAL"_s, ColumnKind::SmallInt), col(u"POS"_s, ColumnKind::SmallInt),
                col(u"DIGERMODUL"_s, ColumnKind::SmallInt),
                col(u"MUHASEBE"_s, ColumnKind::SmallInt), col(u"YETKISI"_s, ColumnKind::SmallInt),
                col(u"PERSONEL"_s, ColumnKind::SmallInt), text(u"SKODU"_s, 100),
                col(u"YGRUBU"_s, ColumnKind::Boolean), col(u"RAPORLAR"_s, ColumnKind::SmallInt),
                col(u"KVSGIRISIZNI"_s, ColumnKind::SmallInt), col(u"SUBEID"_s, ColumnKind::Integer),
                col(u"DEPOID"_s, ColumnKind::Integer), col(u"KVS"_s, ColumnKind::Integer),
                col(u"SATINALMA"_s, ColumnKind::Integer), col(u"TICSET"_s, ColumnKind::Integer),
                col(u"HALVEXA"_s, ColumnKind::Integer), col(u"YETKISIOTEL"_s, ColumnKind::SmallInt),
                col(u"YETKISIPOS"_s, ColumnKind::SmallInt),
                col(u"YETKISIKVS"_s, ColumnKind::SmallInt),
                col(u"YETKISIPERSONEL"_s, ColumnKind::SmallInt),
                col(u"YETKISIHALVEXA"_s, ColumnKind::SmallInt),
                col(u"HAZIRLAMA"_s, ColumnKind::SmallInt),
                col(u"KONTROLETME"_s, ColumnKind::SmallInt),
                col(u"ONAYLAMA"_s, ColumnKind::SmallInt), text(u"SATGOREV"_s, 20),
                col(u"SIFRESIFRELI"_s, ColumnKind::Boolean), text(u"EMAIL"_s, 50),
                col(u"MUHONAY"_s, ColumnKind::Integer), col(u"USERGRUPID"_s, ColumnKind::Integer),
                text(u"SATINALMADURUM"_s, 250), col(u"MASMERID"_s, ColumnKind::Integer),
                col(u"SABAGIMSIZGERIGONDER"_s, ColumnKind::SmallInt), text(u"TAKVIMKAYNAK"_s, 250),
                col(u"GELIRLERIGOREMEZ"_s, ColumnKind::Boolean),
                col(u"DEPARTID"_s, ColumnKind::Integer), text(u"SATINALMASTATU"_s, 100),
                col(u"COKLUCALISMA"_s, ColumnKind::SmallInt), text(u"PDEPARTMANS"_s, 100),
                col(u"KVSISLEMLER"_s, ColumnKind::SmallInt),
                col(u"KVSFATURA"_s, ColumnKind::SmallInt),
                col(u"KVSDEMIRBAS"_s, ColumnKind::SmallInt),
                col(u"KVSDEVREMULK"_s, ColumnKind::SmallInt),
                col(u"KVSENTEGRASYON"_s, ColumnKind::SmallInt),
                col(u"KVSSATISPAZARLAMA"_s, ColumnKind::SmallInt), text(u"OTELMENU"_s, 250),
                col(u"PASIF"_s, ColumnKind::Boolean) },
            { { u"IX_USER_KODU"_s, u"USER"_s, { u"KODU"_s } } } };
    }

    // USERID and KODU both repeat values from USER without a foreign key, so deleting a user or
    // changing its code leaves the rows here as they were.
    TableDef userd()
    {
        // A user's rights are listed by form.
        return { u"USERD"_s,
            { col(u"USERDID"_s, ColumnKind::AutoInc), col(u"USERID"_s, ColumnKind::Integer),
                text(u"FGRUBU"_s, 15), text(u"KODU"_s, 15), text(u"FORM"_s, 100),
                col(u"GORUNTULE"_s, ColumnKind::Boolean), col(u"LISTE"_s, ColumnKind::Boolean),
                col(u"EKLE"_s, ColumnKind::Boolean), col(u"YENILE"_s, ColumnKind::Boolean),
                col(u"SIL"_s, ColumnKind::Boolean), col(u"SEC"_s, ColumnKind::Boolean),
                col(u"COGALT"_s, ColumnKind::Boolean), col(u"YAZDIR"_s, ColumnKind::Boolean),
                col(u"DETAY"_s, ColumnKind::Boolean), col(u"RAPOR"_s, ColumnKind::Boolean) },
            { { u"IX_USERD_KODU"_s, u"USERD"_s, { u"KODU"_s, u"FORM"_s } } } };
    }

    // KODU is the primary key at 5 characters. The currency codes in DOVIZISL and DOVIZBOZISL have
    // the same width and should change together with it.
    TableDef doviz()
    {
        return { u"DOVIZ"_s,
            { text(u"KODU"_s, 5), text(u"ADI"_s, 25), text(u"TCMBKODU"_s, 5),
                text(u"ISONUM"_s, 3) } };
    }

    // The day comes first in the index, so it serves both a date range and a day with a currency.
    // It isn't unique: a second row for the same day and currency is accepted.
    TableDef dovizisl()
    {
        // The rate list is newest first; a rate is looked up by day and currency.
        return { u"DOVIZISL"_s,
            { col(u"ID"_s, ColumnKind::AutoInc), col(u"TARIH"_s, ColumnKind::DateTime),
                text(u"KODU"_s, 5), col(u"KUR1"_s, ColumnKind::Float),
                col(u"KUR2"_s, ColumnKind::Float), col(u"KUR3"_s, ColumnKind::Float),
                col(u"KUR4"_s, ColumnKind::Float), col(u"MBDOVSATIS"_s, ColumnKind::Float),
                col(u"MBEFALIS"_s, ColumnKind::Float), col(u"MBEFSATIS"_s, ColumnKind::Float) },
            { { u"IX_DOVIZISL_TARIH"_s, u"DOVIZISL"_s, { u"TARIH"_s, u"KODU"_s } } } };
    }

    // TARIH and SAAT are both DATETIME here, whereas LOG keeps SAAT as text, so the two can't be
    // handled alike.
    TableDef dovizbozisl()
    {
        return { u"DOVIZBOZISL"_s,
            { col(u"DOVIZBOZID"_s, ColumnKind::AutoInc), col(u"TARIH"_s, ColumnKind::DateTime),
                col(u"SAAT"_s, ColumnKind::DateTime), text(u"ADOVIZKODU"_s, 5),
                col(u"ADOVIZTUTAR"_s, ColumnKind::Float), text(u"VDOVIZKODU"_s, 5),
                col(u"VDOVIZTUTAR"_s, ColumnKind::Float), text(u"YETKILI"_s, 15),
                text(u"ENO"_s, 50), text(u"ODANO"_s, 15), text(u"ACIKLAMA"_s, 50),
                col(u"TLTUTAR"_s, ColumnKind::Float), col(u"SIRANO"_s, ColumnKind::Integer),
                col(u"KUR"_s, ColumnKind::Float), text(u"DEPT"_s, 5) } };
    }

    // USER and TABLE are column names here, and queries have to bracket them as the CREATE TABLE
    // does. SAAT is text and sorts by characters, so it follows the clock only when hours are
    // written with two digits.
    TableDef log()
    {
        // The log viewer lists the newest rows first.
        return { u"LOG"_s,
            { col(u"LOGID"_s, ColumnKind::AutoInc), col(u"TARIH"_s, ColumnKind::DateTime),
                text(u"SAAT"_s, 11), text(u"USER"_s, 15), text(u"ISLEM"_s, 50),
                text(u"TABLE"_s, 50), col(u"ICERIK1"_s, ColumnKind::Memo), text(u"KAYITNO"_s, 25),
                text(u"DEGISIKLIK"_s, 100) },
            { { u"IX_LOG_TARIH"_s, u"LOG"_s, { u"TARIH"_s, u"SAAT"_s } } } };
    }

    // The single column is the primary key, so a value can occur once. DATETIME includes the time:
    // two rows for the same day are accepted when their times differ.
    TableDef ptarih() { return { u"PTARIH"_s, { col(u"TARIH"_s, ColumnKind::DateTime) } }; }

    // The text column OTEL, named like the table, is the primary key. LOGO is text of 100
    // characters here, while SUBELER and SUBEFIRMALAR store a LOGO as IMAGE data.
    TableDef otel()
    {
        return { u"OTEL"_s,
            { text(u"OTEL"_s, 50), text(u"LISANSNO"_s, 50), col(u"ODASAYI"_s, ColumnKind::Integer),
                col(u"KISISAYI"_s, ColumnKind::Integer), text(u"UNVAN"_s, 250),
                text(u"ADRES"_s, 250), text(u"VD"_s, 50), text(u"VDNO"_s, 50),
                text(u"YETKILI"_s, 50), text(u"TEL"_s, 50), text(u"FAX"_s, 50),
                text(u"BEACHRESORT"_s, 20), text(u"CEP"_s, 20), text(u"OTELADI"_s, 100),
                text(u"PARABIRIMI"_s, 5), text(u"WEB"_s, 100), text(u"KONSEPT"_s, 50),
                text(u"LOGO"_s, 100), col(u"GUNSONUALINIYOR"_s, ColumnKind::Boolean),
                text(u"ODADEPT"_s, 10), text(u"ODAGG"_s, 10), text(u"EMAIL"_s, 200),
                text(u"MERSISNO"_s, 50), text(u"TSICILNO"_s, 50), text(u"EFATURA_GONETIKET"_s, 250),
                text(u"EFATURA_PKUTUSU"_s, 250), text(u"EFATURA_WSDL"_s, 250),
                text(u"EFATURA_KULLANICI"_s, 50), text(u"EFATURA_PAROLA"_s, 50),
                text(u"EFATURA_PREFIKS"_s, 3), text(u"EFATURA_SUBEKODU"_s, 50),
                text(u"EARSIV_WSDL"_s, 250), text(u"EARSIV_KULLANICI"_s, 50),
                text(u"EARSIV_PAROLA"_s, 50), text(u"EARSIV_PREFIKS"_s, 3),
                text(u"EARSIV_KASAKODU"_s, 100), text(u"EARSIV_SUBEKODU"_s, 20),
                col(u"EFATURA_SUBEDENOKU"_s, ColumnKind::Boolean),
                text(u"EFATURA_ONLINE_PREFIKS"_s, 3), text(u"EARSIV_ONLINE_PREFIKS"_s, 3),
                text(u"SUBDOMAIN"_s, 100) } };
    }

    TableDef sbirim()
    {
        return { u"SBIRIM"_s, { col(u"BIRIMID"_s, ColumnKind::AutoInc), text(u"BIRIM"_s, 15) } };
    }

    TableDef takvim() { return { u"TAKVIM"_s, { col(u"TARIH"_s, ColumnKind::DateTime) } }; }

    // DEPOID isn't an identity, so inserts supply it. The name is indexed but may repeat.
    TableDef depo()
    {
        // Stores are listed by name.
        return { u"DEPO"_s,
            { col(u"DEPOID"_s, ColumnKind::Integer), text(u"DEPOADI"_s, 40),
                col(u"ANADEPO"_s, ColumnKind::Boolean), col(u"DEPOMUH"_s, ColumnKind::Integer),
                text(u"SKODU"_s, 10), text(u"KODU"_s, 5), text(u"MUHKODU"_s, 25),
                text(u"MUHKODUSARF"_s, 25), col(u"MASMERID"_s, ColumnKind::Integer),
                col(u"SUBEID"_s, ColumnKind::Integer), col(u"MASMERID2"_s, ColumnKind::Integer),
                col(u"MIKTARKONTROL"_s, ColumnKind::Boolean) },
            { { u"IX_DEPO_DEPOADI"_s, u"DEPO"_s, { u"DEPOADI"_s } } } };
    }

    // FORMADI is the primary key, one row for each form name. FORMDETAY has a FORMADI of the same
    // 50 characters, so the two widths belong together.
    TableDef formlar()
    {
        return { u"FORMLAR"_s,
            { text(u"FORMADI"_s, 50), text(u"CAPTION"_s, 100), col(u"WSTATE"_s, ColumnKind::Word),
                col(u"MAXKAYIT"_s, ColumnKind::Integer), text(u"LBASLIK"_s, 100),
                text(u"KBASLIK"_s, 100), text(u"DBASLIK"_s, 100),
                col(u"LGIRIS"_s, ColumnKind::Word), col(u"DGIRIS"_s, ColumnKind::Word),
                text(u"TARIHALANI"_s, 15), text(u"TABALAN"_s, 15),
                col(u"TABGENISLIK"_s, ColumnKind::Integer), text(u"TABSQL"_s, 250),
                text(u"TABS"_s, 150), text(u"ETABLENAME"_s, 50), text(u"ECOLUMNS"_s, 100),
                text(u"EORDER"_s, 15), text(u"ZORUNLUALAN"_s, 100), text(u"ETIKETLER"_s, 250),
                col(u"RDBDDIZAYN"_s, ColumnKind::Memo), col(u"DBDDIZAYN"_s, ColumnKind::Memo),
                col(u"WIDTH"_s, ColumnKind::Integer), col(u"HEIGHT"_s, ColumnKind::Integer),
                col(u"ETIKETPASIF"_s, ColumnKind::Integer),
                col(u"TASARIMAKTIF"_s, ColumnKind::Integer),
                col(u"KAYITSAYFASIAKTIF"_s, ColumnKind::Integer), text(u"DETAYTABLO"_s, 30),
                text(u"DETAYKEY"_s, 30), text(u"MASTERKEY"_s, 30),
                col(u"FSCRIPT"_s, ColumnKind::Memo), col(u"SCRIPTEVENTS"_s, ColumnKind::Memo),
                text(u"CLASSNAME"_s, 50), col(u"KAYITAKTIF"_s, ColumnKind::Integer),
                text(u"EFILTER"_s, 150), col(u"TARIHARALIGI"_s, ColumnKind::Integer),
                col(u"FLEFT"_s, ColumnKind::Integer), col(u"FTOP"_s, ColumnKind::Integer) } };
    }

    // OKUNDU has no default, so an insert that leaves it out stores NULL and not 0; a filter on
    // OKUNDU = 0 passes over such rows.
    TableDef mesaj()
    {
        return { u"MESAJ"_s,
            { col(u"ID"_s, ColumnKind::AutoInc), col(u"TARIH"_s, ColumnKind::DateTime),
                col(u"OKUNDU"_s, ColumnKind::Boolean), text(u"GONDEREN"_s, 15), text(u"ALAN"_s, 15),
                col(u"MESAJ"_s, ColumnKind::Memo) } };
    }

    // SILINDI is nullable in the same way as OKUNDU in MESAJ, so a query for notes that aren't
    // deleted has to allow for NULL as well as 0.
    TableDef tblNotlar()
    {
        return { u"TBL_NOTLAR"_s,
            { col(u"NOT_ID"_s, ColumnKind::AutoInc), col(u"KULLANICI_ID"_s, ColumnKind::Integer),
                col(u"SOL"_s, ColumnKind::Integer), col(u"UST"_s, ColumnKind::Integer),
                col(u"GENISLIK"_s, ColumnKind::Integer), col(u"YUKSEKLIK"_s, ColumnKind::Integer),
                text(u"BASLIK"_s, 50), col(u"MESAJ"_s, ColumnKind::Memo),
                col(u"SILINDI"_s, ColumnKind::Boolean), col(u"RENK"_s, ColumnKind::Integer),
                col(u"GORUNURLUK"_s, ColumnKind::Integer), col(u"YENI_MI"_s, ColumnKind::Integer),
                col(u"TARIH"_s, ColumnKind::DateTime), col(u"FIRMAID"_s, ColumnKind::Integer),
                col(u"STAKIPID"_s, ColumnKind::Integer) } };
    }

    // The column NOT is a keyword and needs brackets in every query. Phone columns differ in
    // width, ISTEL with 20 and ISTEL2 with 14, so a number copied between them may not fit.
    TableDef rehber()
    {
        // The address book is listed by name.
        return { u"REHBER"_s,
            { col(u"COUNTER"_s, ColumnKind::AutoInc), text(u"ADISOYADI"_s, 50),
                text(u"DYERI"_s, 15), text(u"BABAADI"_s, 15),
                col(u"DTARIHI"_s, ColumnKind::DateTime), text(u"CINSIYETI"_s, 20),
                text(u"YAZISMA"_s, 2), text(u"NOT"_s, 1500), text(u"FIRMA"_s, 100),
                text(u"ISADRES"_s, 55), text(u"ISADRES2"_s, 40), text(u"ISADRES3"_s, 20),
                text(u"ISPKODU"_s, 7), text(u"VD"_s, 25), text(u"EMAIL"_s, 50),
                text(u"ISTEL"_s, 20), text(u"ISTEL2"_s, 14), text(u"ISTEL3"_s, 14),
                text(u"ISFAXNO"_s, 14), text(u"CEPTEL"_s, 14), text(u"EVADRES"_s, 40),
                text(u"EVADRES2"_s, 40), text(u"EVADRES3"_s, 20), text(u"EVPKODU"_s, 7),
                text(u"EVTEL"_s, 14), text(u"EVFAX"_s, 14), text(u"GRUBU"_s, 10),
                text(u"GOREVI"_s, 15), text(u"ARACTEL"_s, 14), text(u"VDNO"_s, 15),
                text(u"NOTLAR"_s, 2000), text(u"WEB"_s, 100), text(u"OzelKod1"_s, 15),
                text(u"OzelKod2"_s, 15), text(u"ADRESTUR"_s, 50),
                col(u"FIRMAID"_s, ColumnKind::Integer) },
            { { u"IX_REHBER_ADISOYADI"_s, u"REHBER"_s, { u"ADISOYADI"_s } } } };
    }

    TableDef erisim()
    {
        return { u"ERISIM"_s,
            { col(u"ERISIMID"_s, ColumnKind::AutoInc), col(u"USERID"_s, ColumnKind::Integer),
                col(u"SUBEID"_s, ColumnKind::Integer), col(u"TARIH"_s, ColumnKind::DateTime),
                col(u"SAAT"_s, ColumnKind::DateTime), text(u"STATU"_s, 1) } };
    }

    // KAYITNO is an INTEGER here but text of 25 characters in LOG, so comparing the two needs a
    // conversion.
    TableDef genelbilgi()
    {
        return { u"GENELBILGI"_s,
            { col(u"GENELBILGIID"_s, ColumnKind::AutoInc), col(u"TARIH"_s, ColumnKind::DateTime),
                col(u"SAAT"_s, ColumnKind::DateTime), text(u"FORMADI"_s, 50),
                col(u"KAYITNO"_s, ColumnKind::Integer), text(u"ACIKLAMA"_s, 250),
                text(u"TUR"_s, 15), text(u"YETKILI"_s, 15) } };
    }

    // DEPARTMAN holds 15 characters here and 50 in ISTAKIPDEPARTMAN, so a longer name from there
    // doesn't fit. ISTAKIPDEPARTMANID has no foreign key, and the server accepts a number that has
    // no department.
    TableDef istakip()
    {
        return { u"ISTAKIP"_s,
            { col(u"ISTAKIPID"_s, ColumnKind::AutoInc), col(u"TARIH"_s, ColumnKind::DateTime),
                col(u"SAAT"_s, ColumnKind::DateTime), col(u"ONEMI"_s, ColumnKind::Integer),
                text(u"ISTIPI"_s, 15), text(u"DEPARTMAN"_s, 15), text(u"ISTEYEN"_s, 10),
                text(u"GOREVLI"_s, 50), col(u"ISTTARIH"_s, ColumnKind::DateTime),
                col(u"BITISTARIH"_s, ColumnKind::DateTime), text(u"STATU"_s, 10),
                col(u"ISTAKIPDEPARTMANID"_s, ColumnKind::Integer),
                col(u"ISTANIMI"_s, ColumnKind::Memo), col(u"ACIKLAMA"_s, ColumnKind::Memo) } };
    }

    TableDef istakipdepartman()
    {
        return { u"ISTAKIPDEPARTMAN"_s,
            { col(u"ISTAKIPDEPARTMANID"_s, ColumnKind::Integer), text(u"DEPARTMAN"_s, 50) } };
    }

    // REPORTID has to be supplied on insert. The column SQL is bracketed when the table is
    // created. The Memo columns are NTEXT, which SQL Server can't compare with "=" or use as an
    // index key.
    TableDef rtReports()
    {
        return { u"RT_REPORTS"_s,
            { col(u"REPORTID"_s, ColumnKind::Integer), col(u"REPORTTYPE"_s, ColumnKind::Integer),
                col(u"MODULEID"_s, ColumnKind::Integer), text(u"TITLE"_s, 100),
                col(u"SQL"_s, ColumnKind::Memo), col(u"GRIDDESIGN"_s, ColumnKind::Memo),
                col(u"FRDESIGN"_s, ColumnKind::Memo), col(u"PAGEDESIGN"_s, ColumnKind::Memo),
                text(u"STYLESNAME"_s, 50), col(u"DEFAULTFORMAT"_s, ColumnKind::SmallInt),
                col(u"PARENTID"_s, ColumnKind::Integer), col(u"VIEW1"_s, ColumnKind::Memo),
                col(u"VIEW2"_s, ColumnKind::Memo), col(u"VIEW3"_s, ColumnKind::Memo),
                col(u"VIEW4"_s, ColumnKind::Memo), col(u"VIEW5"_s, ColumnKind::Memo),
                col(u"ORDERNO"_s, ColumnKind::Integer), text(u"VIEW1_TITLE"_s, 50),
                text(u"VIEW2_TITLE"_s, 50), text(u"VIEW3_TITLE"_s, 50), text(u"VIEW4_TITLE"_s, 50),
                text(u"VIEW5_TITLE"_s, 50), col(u"PIVOTDESIGN"_s, ColumnKind::Memo),
                col(u"PIVOT_VIEW1"_s, ColumnKind::Memo), col(u"PIVOT_VIEW2"_s, ColumnKind::Memo),
                col(u"PIVOT_VIEW3"_s, ColumnKind::Memo), col(u"PIVOT_VIEW4"_s, ColumnKind::Memo),
                col(u"PIVOT_VIEW5"_s, ColumnKind::Memo), text(u"GUID"_s, 50),
                text(u"MASTERGUID"_s, 50) } };
    }

    // FORMDETAYID is the key and isn't an identity. FORMADI has no index here, and several rows
    // may carry the same form name.
    TableDef formdetay()
    {
        return { u"FORMDETAY"_s,
            { col(u"FORMDETAYID"_s, ColumnKind::Integer), text(u"FORMADI"_s, 50),
                text(u"SAHIBI"_s, 50), text(u"TABLOADI"_s, 50), text(u"ALANADI"_s, 50),
                text(u"ALANTIPI"_s, 25), col(u"ALANUZUNLUK"_s, ColumnKind::Integer),
                text(u"ALANETIKETI"_s, 100), col(u"ETIKETUZAKLIGI"_s, ColumnKind::Integer),
                col(u"UST"_s, ColumnKind::Integer), col(u"SOL"_s, ColumnKind::Integer),
                col(u"YUKSEKLIK"_s, ColumnKind::Integer), col(u"GENISLIK"_s, ColumnKind::Integer),
                col(u"GORUNUR"_s, ColumnKind::Boolean), col(u"SIRALAMA"_s, ColumnKind::Integer),
                text(u"LTABLOSQL"_s, 255), text(u"LLISTEALANI"_s, 50), text(u"LKEYALANI"_s, 50),
                text(u"SECIMLISTESI"_s, 255), text(u"OBJEADI"_s, 100), text(u"CLASSNAME"_s, 100),
                text(u"PARENT"_s, 100), text(u"LVERIKAYNAGI"_s, 50), text(u"CAPTION"_s, 50) } };
    }

    TableDef subefirmalar()
    {
        return { u"SUBEFIRMALAR"_s,
            { col(u"ID"_s, ColumnKind::Integer), text(u"ADI"_s, 100), text(u"UNVANI"_s, 200),
                text(u"VD"_s, 50), text(u"VDNO"_s, 50), text(u"CADDE"_s, 50), text(u"SOKAK"_s, 50),
                text(u"NUMARA"_s, 50), text(u"POSTAKODU"_s, 50), text(u"SEHIR"_s, 50),
                text(u"ULKE"_s, 50), text(u"NACEKODU"_s, 50), text(u"EMAIL"_s, 50),
                text(u"WEB"_s, 50), text(u"FAX"_s, 50), text(u"TEL"_s, 50), text(u"YETKILI"_s, 50),
                text(u"MUH_ADI"_s, 50), text(u"MUH_SOKAK"_s, 50), text(u"MUH_CADDE"_s, 50),
                text(u"MUH_NUMARA"_s, 50), text(u"MUH_POSTAKODU"_s, 50), text(u"MUH_SEHIR"_s, 50),
                text(u"MUH_ULKE"_s, 50), text(u"MUH_EMAIL"_s, 50), text(u"MUH_WEB"_s, 50),
                text(u"MUH_SOZLESMENO"_s, 50), col(u"MUH_SOZLESMETARIHI"_s, ColumnKind::DateTime),
                text(u"MUH_TEL"_s, 50), text(u"MUH_FAX"_s, 50), text(u"TICSICILNO"_s, 20),
                text(u"ALANKODU"_s, 20), text(u"EDEFTERCONNSTR"_s, 500),
                col(u"LOGO"_s, ColumnKind::Blob) } };
    }

    // KONUNO is text, so the index orders it by characters: "10" comes before "2" unless the
    // numbers are padded.
    TableDef manual()
    {
        // The manual is read in the order of its topic numbers.
        return { u"MANUAL"_s,
            { col(u"KONUID"_s, ColumnKind::AutoInc), text(u"KONUNO"_s, 15), text(u"KONU"_s, 255),
                col(u"SAYFANO"_s, ColumnKind::Float), col(u"METIN"_s, ColumnKind::Memo),
                col(u"RESIM"_s, ColumnKind::Blob) },
            { { u"IX_MANUAL_KONUNO"_s, u"MANUAL"_s, { u"KONUNO"_s } } } };
    }

    // A new declaration has to be added to this list to be among the standard tables. The
    // declarations contain no foreign keys, so the server doesn't depend on the order in which
    // they are created.
    QList<TableDef> standardCompanyTables()
    {
        return { sayaclar(), config(), subeler(), users(), userd(), doviz(), dovizisl(),
            dovizbozisl(), log(), ptarih(), otel(), sbirim(), takvim(), depo(), formlar(), mesaj(),
            tblNotlar(), rehber(), erisim(), genelbilgi(), istakip(), istakipdepartman(),
            rtReports(), formdetay(), subefirmalar(), manual() };
    }

    // This table and TRANSACTION_SQLS are outside standardCompanyTables, so going through that
    // list doesn't create them. UUID is the primary key without a default and has to be supplied.
    // BASLANGIC becomes "DATETIME DEFAULT (GETDATE()) NULL": the server's time is used when an
    // insert omits the column, while an explicit NULL stays NULL.
    TableDef transactionLog()
    {
        return { u"TRANSACTION_LOG"_s,
            { col(u"UUID"_s, ColumnKind::Guid), text(u"PROGRAM"_s, 50), text(u"KULLANICI"_s, 50),
                text(u"BILGISAYAR"_s, 50),
                { u"BASLANGIC"_s, ColumnKind::DateTime, 0, u"(GETDATE())"_s },
                col(u"BITIS"_s, ColumnKind::DateTime), text(u"SONUC"_s, 10),
                col(u"SONUC_LOG"_s, ColumnKind::Memo) } };
    }

    // ID is the key, so many statements can share one UUID. No foreign key ties UUID to
    // TRANSACTION_LOG, and a statement row can be written before or without its row there.
    TableDef transactionSqls()
    {
        return { u"TRANSACTION_SQLS"_s,
            { col(u"ID"_s, ColumnKind::AutoInc), col(u"UUID"_s, ColumnKind::Guid),
                col(u"SQL"_s, ColumnKind::Memo),
                { u"SAAT"_s, ColumnKind::DateTime, 0, u"(GETDATE())"_s } } };
    }

} // namespace tables

} // namespace vp
