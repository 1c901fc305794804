/*
 * Defines the tables of the set-up database and creates, fills and recognises that database.
 * CreateSetupDatabase() makes the database over the master connection m.ADODB, closes that, and
 * does the rest over m.DBSetup: first the counter table, then the full list of definitions, then
 * PrepareLanguageTables(). PrepareLanguageTables() and CreateCompanyTable() can also be called
 * alone, since they open DBSetup themselves. Errors are shown or traced through the module, and
 * the caller gets a plain true or false.
 */
#include "core/setupdatabase.h"

#include "core/setuptables.h"
#include "core/sqlquote.h"
#include "core/tfsdm.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using vp::sql::Engine;
using vp::sql::SqlError;

namespace vp {

namespace {

    // The SQL Server statements in CreateSetupDatabase() spell this name out themselves, so a
    // change here has to be made there too.
    const QString SetupName = u"NEMRASETUP"_s;

    // Short forms for the definitions below: text columns carry a length, the other kinds 0.
    ColumnDef text(const QString &name, int length) { return { name, ColumnKind::Text, length }; }
    ColumnDef col(const QString &name, ColumnKind kind) { return { name, kind, 0 }; }

    // The set-up database is reached through DBSetup, which configures itself in server mode.
    bool openSetup(TFSDM &m)
    {
        // Opening may throw as well as leave the connection closed, so the callers put this in a
        // try block and those that need an answer test the result too.
        m.DBSetup.ensureOpen();
        return m.DBSetup.isOpen();
    }

} // namespace

namespace tables::setup {

    TableDef options()
    {
        // The constants editor lists them by name.
        return { u"OPTIONS"_s,
            { col(u"ID"_s, ColumnKind::AutoInc), text(u"NAME"_s, 200), text(u"VALUE"_s, 50),
                text(u"SECTION"_s, 200), col(u"CREATED"_s, ColumnKind::DateTime),
                col(u"MODIFIED"_s, ColumnKind::DateTime), col(u"ACTIVE"_s, ColumnKind::Boolean),
                col(u"DELETED"_s, ColumnKind::Boolean) },
            { { u"IX_OPTIONS_NAME"_s, u"OPTIONS"_s, { u"NAME"_s } } } };
    }

    TableDef cities()
    {
        return { u"CITIES"_s,
            { col(u"ID"_s, ColumnKind::AutoInc), text(u"COUNTRY_CODE"_s, 10), text(u"NAME"_s, 10),
                text(u"CODE"_s, 10) } };
    }

    TableDef efaturaFirma()
    {
        return {
            u"EFATURA_FIRMA"_s,
            { col(u"ID"_s, ColumnKind::AutoInc), text(u"VDNO"_s, 50), text(u"KODU"_s, 250),
                text(u"UNVANI"_s, 500), text(u"TIPI"_s, 10),
                col(u"KAYITTARIHI"_s, ColumnKind::DateTime) },
            // A list file is loaded by tax number and a download by registration date; the
            // names are those the e-invoice upkeep looks for.
            { { u"IDX_EFATURA_FIRMA_VDNO"_s, u"EFATURA_FIRMA"_s, { u"VDNO"_s } },
                { u"IDX_EFATURA_FIRMA_KAYITTARIHI"_s, u"EFATURA_FIRMA"_s, { u"KAYITTARIHI"_s } } }
        };
    }

    TableDef reports()
    {
        return { u"REPORTS"_s,
            { col(u"UUID"_s, ColumnKind::Guid), col(u"MODULID"_s, ColumnKind::Integer),
                text(u"FORMCLASS"_s, 50), text(u"REPORTNAME"_s, 100),
                col(u"XML"_s, ColumnKind::Memo), col(u"DELETED"_s, ColumnKind::Boolean),
                col(u"CREATED"_s, ColumnKind::DateTime) } };
    }

    TableDef rtReports()
    {
        // The auto-increment REPORTID is the key: an identity column that is not the key cannot be
        // declared alike on every engine, and GUID stays a plain column beside it.
        TableDef t { u"RT_REPORTS"_s,
            { col(u"REPORTID"_s, ColumnKind::AutoInc), text(u"GUID"_s, 50),
                col(u"KULLANICI_ID"_s, ColumnKind::Integer), col(u"SOL"_s, ColumnKind::Integer),
                col(u"UST"_s, ColumnKind::Integer), col(u"GENISLIK"_s, ColumnKind::Integer),
                col(u"YUKSEKLIK"_s, ColumnKind::Integer), text(u"BASLIK"_s, 50),
                col(u"MESAJ"_s, ColumnKind::Memo), col(u"SILINDI"_s, ColumnKind::Boolean),
                col(u"RENK"_s, ColumnKind::Integer), col(u"GORUNURLUK"_s, ColumnKind::Integer),
                col(u"YENI_MI"_s, ColumnKind::Integer), col(u"TARIH"_s, ColumnKind::DateTime),
                col(u"FIRMAID"_s, ColumnKind::Integer), col(u"STAKIPID"_s, ColumnKind::Integer),
                col(u"REPORTTYPE"_s, ColumnKind::Integer), col(u"MODULEID"_s, ColumnKind::Integer),
                text(u"TITLE"_s, 100), col(u"SQL"_s, ColumnKind::Memo),
                col(u"GRIDDESIGN"_s, ColumnKind::Memo), col(u"FRDESIGN"_s, ColumnKind::Memo),
                col(u"PAGEDESIGN"_s, ColumnKind::Memo), text(u"STYLESNAME"_s, 50),
                col(u"DEFAULTFORMAT"_s, ColumnKind::Integer),
                col(u"PARENTID"_s, ColumnKind::Integer) } };
        // The numbered columns are appended in groups, which fixes the column order: VIEW1 to
        // VIEW5, ORDERNO, VIEW1_TITLE to VIEW5_TITLE, PIVOTDESIGN, PIVOT_VIEW1 to PIVOT_VIEW5,
        // then the three text columns. With the 26 columns above, the table has 46.
        for (int i = 1; i <= 5; ++i)
            t.columns.append(col(u"VIEW%1"_s.arg(i), ColumnKind::Memo));
        t.columns.append(col(u"ORDERNO"_s, ColumnKind::Integer));
        for (int i = 1; i <= 5; ++i)
            t.columns.append(text(u"VIEW%1_TITLE"_s.arg(i), 50));
        t.columns.append(col(u"PIVOTDESIGN"_s, ColumnKind::Memo));
        for (int i = 1; i <= 5; ++i)
            t.columns.append(col(u"PIVOT_VIEW%1"_s.arg(i), ColumnKind::Memo));
        t.columns << text(u"MASTERGUID"_s, 50) << text(u"KEYFIELDS"_s, 50)
                  << text(u"RPRNAME"_s, 50);
        return t;
    }

    // REPORTID holds integers like the column of that name in RT_REPORTS, but this definition
    // declares no constraint between the two tables.
    TableDef rtUserRights()
    {
        return { u"RT_USERRIGHTS"_s,
            { col(u"RT_USERRIGHTSID"_s, ColumnKind::AutoInc), text(u"USERCODE"_s, 15),
                col(u"RIGHTS"_s, ColumnKind::SmallInt), col(u"REPORTID"_s, ColumnKind::Integer) } };
    }

    // CreateCompanyTable() writes SIRKETADI and SIRKETCS only, so KVSVERSION and MODUL have to
    // accept a row that does not name them. A connection string has 500 characters of room.
    TableDef sirketler()
    {
        return { u"SIRKETLER"_s,
            { col(u"SIRKETID"_s, ColumnKind::AutoInc), text(u"SIRKETADI"_s, 50),
                text(u"SIRKETCS"_s, 500), col(u"KVSVERSION"_s, ColumnKind::SmallInt),
                col(u"MODUL"_s, ColumnKind::SmallInt) } };
    }

    TableDef sirketlerYetki()
    {
        return { u"SIRKETLER_YETKI"_s,
            { col(u"SIRKETYETKIID"_s, ColumnKind::AutoInc), col(u"SIRKETID"_s, ColumnKind::Integer),
                text(u"DATABASE"_s, 50), text(u"KULLANICILAR"_s, 500) } };
    }

    TableDef kdvMuafTanim()
    {
        return { u"KDVMUAFTANIM"_s,
            { col(u"ID"_s, ColumnKind::AutoInc), text(u"KODU"_s, 10), text(u"ACIKLAMA"_s, 2000),
                text(u"ORAN"_s, 10), col(u"TIP"_s, ColumnKind::Integer) } };
    }

    TableDef faturaTevoran()
    {
        // Keyed by the law code: several codes share one withholding rate.
        return { u"FATURA_TEVORAN"_s,
            { text(u"TEVKANUNKODU"_s, 20), text(u"TEVORAN"_s, 5), text(u"TEVKANUNACIKLAMA"_s, 2000),
                text(u"TEVKANUNPERCENT"_s, 10) } };
    }

    // The index begins with the two columns compared for equality and ends with NAME, so the
    // places under one REFTYPE and REFID can be read already sorted.
    TableDef locations()
    {
        // Each level lists the places under one place, by name.
        return {
            u"LOCATIONS"_s,
            { col(u"ID"_s, ColumnKind::AutoInc), text(u"NAME"_s, 50),
                col(u"REFID"_s, ColumnKind::Integer), col(u"REFTYPE"_s, ColumnKind::SmallInt) },
            { { u"IX_LOCATIONS_REFID"_s, u"LOCATIONS"_s, { u"REFTYPE"_s, u"REFID"_s, u"NAME"_s } } }
        };
    }

    // Mixes the definitions of this namespace with shared ones from vp::tables. LANGCODE has to
    // stay in the list, because PrepareLanguageTables() refuses to go on without it. The counter
    // table is listed although CreateSetupDatabase() makes it beforehand, so creating a table from
    // this list must put up with one that exists.
    QList<TableDef> all()
    {
        return { tables::sayaclar(), options(), cities(), efaturaFirma(), tables::langcode(),
            tables::langdict(), reports(), rtReports(), rtUserRights(), sirketler(),
            sirketlerYetki(), tables::transactionLog(), tables::transactionSqls(), kdvMuafTanim(),
            faturaTevoran(), locations() };
    }

} // namespace tables::setup

// A code has to fit the 3 characters of LANGCODE.LANGCODE and a name the 20 of LANGNAME.
QList<QPair<QString, QString>> defaultLanguages()
{
    return { { u"TR"_s, u"TURKCE"_s }, { u"EN"_s, u"ENGLISH"_s }, { u"DE"_s, u"DEUTSCH"_s },
        { u"NL"_s, u"DUTCH"_s }, { u"FR"_s, u"FRENCH"_s }, { u"RU"_s, u"RUSSIAN"_s },
        { u"IT"_s, u"ITALIAN"_s }, { u"AR"_s, u"ARABIC"_s }, { u"TH"_s, u"THAI"_s },
        { u"FA"_s, u"PERSIAN"_s } };
}

QString connectionStringWithoutSecret(const QString &connectionString)
{
    vp::sql::AdoConnectionString cs(connectionString);
    // Both spellings are handled, since a connection string may name its password either way.
    for (const QString &key : { u"Password"_s, u"PWD"_s })
        cs.setValue(key, QString());
    // Changed only where the string already has it, so that the setting is not added to strings
    // without it.
    if (cs.contains(u"Persist Security Info"_s))
        cs.setValue(u"Persist Security Info"_s, u"False"_s);
    return cs.toString();
}

bool CreateSetupDatabase(TFSDM &m)
{
    TFSDM::DbSqlFolder();
    m.configureMasterConnection();
    // Read after the master connection is configured, because the engine decides between the SQL
    // Server statements and the general createDatabase().
    const Engine engine = m.ADODB.server().engine;
    try {
        if (!m.ADODB.databaseExists(SetupName)) {
            if (engine == Engine::SqlServer) {
                // Each statement has its own try block, so a refused size or recovery setting does
                // not stop the ones after it; `done` only remembers that something failed.
                bool done = true;
                for (const QString &statement :
                    { u"CREATE DATABASE [NEMRASETUP] COLLATE Turkish_CI_AS"_s,
                        u"ALTER  DATABASE [NEMRASETUP] SET RECOVERY SIMPLE"_s,
                        u"ALTER  DATABASE [NEMRASETUP] MODIFY FILE (NAME = NEMRASETUP    , SIZE = 30MB, FILEGROWTH = 10%)"_s,
                        u"ALTER  DATABASE [NEMRASETUP] MODIFY FILE (NAME = NEMRASETUP_log, SIZE =  5MB, FILEGROWTH = 10%)"_s }) {
                    try {
                        m.ADODB.execute(statement);
                    } catch (const SqlError &) {
                        done = false;
                    }
                }
                // A failure alone does not call for the plain CREATE. When only an ALTER was
                // refused, the database exists and is kept as it is. When the first CREATE was
                // refused, for instance over its collation, the database is missing and is made
                // with the server's defaults; an error here reaches the outer catch.
                if (!done && !m.DatabaseExistsOnServer(SetupName))
                    m.ADODB.execute(u"CREATE DATABASE NEMRASETUP"_s);
            } else {
                m.ADODB.createDatabase(SetupName);
            }
        }
    } catch (const std::exception &e) {
        // The run goes on after this message: whether the set-up database can be used is decided
        // by the next block.
        m.ShowMessageForm(u"Can not create NEMRASETUP Database. "_s + vp::sql::errorMessage(e));
    }
    m.ADODB.close();

    try {
        openSetup(m);
        // The counter table goes first and on its own, which makes it the test of the connection:
        // if it fails, the long list of tables is not tried and the result is false.
        m.createTableFromDefinition(tables::sayaclar(), m.DBSetup);
    } catch (const std::exception &e) {
        m.ShowMessageForm(vp::sql::errorMessage(e));
        return false;
    }
    m.CreateModuleTables(tables::setup::all(), m.DBSetup);
    return PrepareLanguageTables(m);
}

bool PrepareLanguageTables(TFSDM &m)
{
    bool present = false;
    try {
        // The table is looked for only on an open connection; an SQL error counts as a missing
        // table and leads to the same message.
        present = openSetup(m) && m.DBSetup.tableExists(u"LANGCODE"_s);
    } catch (const SqlError &) {
        present = false;
    }
    if (!present) {
        m.ui().showMessage(
            MessageKind::Error, u"Tablo bulunamadı önce genel bakımı çalıştırınız."_s);
        return false;
    }
    vp::sql::SqlConnection &c = m.DBSetup;
    try {
        // An existing index is left alone, so the function can be run again. With IGNORE_DUP_KEY,
        // SQL Server skips a repeated row with a warning instead of failing the whole INSERT; on
        // the other engines such an INSERT fails.
        if (!c.indexExists(u"LANGDICT"_s, u"LANGDICT_IDX"_s)) {
            // Only SQL Server knows IGNORE_DUP_KEY; elsewhere the index is a plain unique one.
            if (c.settings().engine == Engine::SqlServer)
                c.execute(
                    u"CREATE UNIQUE INDEX LANGDICT_IDX ON [LANGDICT] ([APPNAME],[TYPE],[TR])\r    WITH (IGNORE_DUP_KEY = ON);"_s);
            else
                c.execute(
                    u"CREATE UNIQUE INDEX LANGDICT_IDX ON [LANGDICT] ([APPNAME],[TYPE],[TR])"_s);
        }
    } catch (const std::exception &e) {
        // Rows that already repeat a key keep the index from being made; the dictionary works
        // without it.
        m.AddSqlTrace(vp::sql::errorMessage(e));
    }
    try {
        // Only an empty table is filled, so a list edited later is kept. The ten rows go in as one
        // transaction, because after a partial insert the count would no longer be 0 and the
        // remaining languages would never be added.
        if (c.scalar(u"SELECT COUNT(*) FROM LANGCODE"_s).toInt() == 0) {
            vp::sql::ScopedTransaction transaction(c);
            for (const auto &[code, name] : defaultLanguages())
                c.execute(u"INSERT INTO LANGCODE (LANGCODE, LANGNAME) VALUES ("_s + SqlQuote(code)
                    + u", "_s + SqlQuote(name) + u")"_s);
            transaction.commit();
        }
    } catch (const std::exception &e) {
        m.AddSqlTrace(vp::sql::errorMessage(e));
    }
    // True says that LANGCODE was found. A failed index or failed language rows are only traced
    // and do not change the result.
    return true;
}

bool IsSetupDatabase(const TFSDM &m, const QString &name)
{
    // Takes a bare name or a path of either slash style. "C:\data\NEMRASETUP.sqlite" becomes
    // "C:/data/NEMRASETUP.sqlite", then "NEMRASETUP.sqlite", and without its 7-character extension
    // "NEMRASETUP".
    QString base = QFileInfo(QString(name).replace(u'\\', u'/').trimmed()).fileName();
    if (base.endsWith(u".sqlite"_s, Qt::CaseInsensitive))
        base.chop(7);
    if (base.isEmpty())
        return false;
    const vp::sql::ServerConfig server = m.serverConfiguration();
    // The server configuration can map the name to another one, with PostgreSQL told apart, so
    // both the plain and the mapped name count as the set-up database, letter case aside.
    const QString target
        = server.names.target(SetupName, server.engine == vp::sql::Engine::PostgreSQL);
    return base.compare(SetupName, Qt::CaseInsensitive) == 0
        || base.compare(target, Qt::CaseInsensitive) == 0;
}

bool CreateCompanyTable(TFSDM &m)
{
    try {
        // False covers two cases here, no connection and a table that exists already; neither
        // shows a message.
        if (!openSetup(m) || m.DBSetup.tableExists(u"SIRKETLER"_s))
            return false;
        ensureTable(m.DBSetup, tables::setup::sirketler());
        // Has to come before the INSERT, which takes the company's name from m.Settings.
        m.LoadConnectionSettings();
        m.DBSetup.execute(u"INSERT INTO SIRKETLER (SIRKETADI, SIRKETCS) VALUES ("_s
            + SqlQuote(m.Settings.DatabaseName) + u", "_s
            + SqlQuote(connectionStringWithoutSecret(m.DB.ConnectionString())) + u")"_s);
        return true;
    } catch (const std::exception &e) {
        m.ShowMessageForm(vp::sql::errorMessage(e));
        return false;
    }
}

} // namespace vp
