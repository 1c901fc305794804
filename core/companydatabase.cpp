/*
 * Creates a company database on the configured server and makes it usable. ADODB is the connection
 * to the server itself: it looks for the name and creates the database. DB then moves to the new
 * database through databaseNameOverride and builds the tables, and DBSetup records the company in
 * the shared list. The name is checked before it enters any SQL text, and the override is gone
 * again before the status line is refreshed.
 */
#include "core/companydatabase.h"

#include "core/setupdatabase.h"
#include "core/sqlquote.h"
#include "core/tfsdm.h"
#include "platform/sql/adoconnectionstring.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;
using vp::sql::Engine;
using vp::sql::SqlError;

namespace vp {

bool isValidDatabaseName(const QString &name)
{
    if (name.isEmpty() || name.size() > companyDatabaseNameLength)
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // Plain ranges rather than QChar::isLetter, which would also accept letters such as Ş.
        const bool letter = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        if (!letter && !(u >= u'0' && u <= u'9'))
            return false;
    }
    // The front exists, since an empty name has already returned: "FIRMA1" passes and "1FIRMA"
    // does not.
    return !name.front().isDigit();
}

QString invalidDatabaseNameMessage()
{
    return u"Veritabanı adı bir harfle başlamalı ve yalnızca harf ve rakamlardan oluşmalıdır (en çok %1 karakter)."_s
        .arg(companyDatabaseNameLength);
}

QString serverConnectionString(
    vp::sql::Engine engine, const QString &server, const QString &user, const QString &password)
{
    vp::sql::AdoConnectionString cs;
    cs.setValue(u"Provider"_s, u"SQLOLEDB"_s);
    cs.setValue(u"User ID"_s, user);
    if (!password.isEmpty())
        cs.setValue(u"Password"_s, password);
    // An empty password gets no key of its own, and the string then says that it carries no
    // secret.
    cs.setValue(u"Persist Security Info"_s, password.isEmpty() ? u"False"_s : u"True"_s);
    if (engine == Engine::SqlServer)
        cs.setValue(u"Initial Catalog"_s, u"master"_s);
    cs.setValue(u"Data Source"_s, server);
    return cs.toString();
}

} // namespace vp

namespace {

QString sqlValue(const std::optional<int> &value)
{
    return value ? QString::number(*value) : u"NULL"_s;
}

} // namespace

// Points ADODB at the server instead of a company. The settings are reloaded first, so a login
// just written to the connection file is the one used.
void TFSDM::configureMasterConnection()
{
    LoadConnectionSettings();
    ADODB.close();
    const vp::sql::ServerConfig server = serverConfiguration();
    ADODB.setServer(server);
    ADODB.SetConnectionString(vp::serverConnectionString(
        server.engine, Settings.ServerName, Settings.LoginName, Settings.Password));
}

// False also covers a server that could not be asked, since every standard exception ends here; a
// caller cannot tell that from a missing database.
bool TFSDM::DatabaseExistsOnServer(const QString &name)
{
    try {
        configureMasterConnection();
        return ADODB.databaseExists(name);
    } catch (const std::exception &) {
        return false;
    }
}

void TFSDM::createTableFromDefinition(const vp::TableDef &table, TCorvanaDB &connection)
{
    if (table.name.isEmpty() || table.columns.isEmpty())
        return;
    SetWaitFormText(table.name + u" is checked now..."_s);
    vp::ensureTable(connection, table);
    // Decided by the first column of the definition alone, so the order of columns in a TableDef
    // matters.
    if (table.columns.first().kind == vp::ColumnKind::Integer)
        vp::resetTableCounter(connection, table.name);
}

void TFSDM::CreateModuleTables(const QList<vp::TableDef> &tables, TCorvanaDB &connection)
{
    ShowWaitForm(u"Tablolar kontrol ediliyor..."_s);
    for (const vp::TableDef &table : tables) {
        // Caught table by table, so that one failure does not keep the remaining tables from being
        // checked. Errors whose text contains "expecting:" are passed over without a message.
        try {
            createTableFromDefinition(table, connection);
            if (table.name.compare(u"SAYACLAR"_s, Qt::CaseInsensitive) == 0)
                recreateKeyProcedure(connection);
        } catch (const std::exception &e) {
            const QString text = vp::sql::errorMessage(e);
            if (!text.contains(u"expecting:"_s, Qt::CaseInsensitive))
                ShowMessageForm(text);
        }
    }
    HideWaitForm();
}

bool TFSDM::CreateCompanyDatabase(
    QString name, std::optional<int> version, std::optional<int> module)
{
    LoadConnectionSettings();
    // The abort leaves this method by an exception, so nothing below runs without server mode.
    if (!Settings.SqlServerMode)
        AbortWithMessage(u"SQL Server Gereklidir."_s);
    if (name.trimmed().isEmpty())
        m_ui.askText(u"Şirket Adını Giriniz "_s, QString(), name);
    name = name.trimmed();
    if (name.isEmpty())
        return false;
    // The name is put between brackets in CREATE DATABASE, where no parameter can stand, so this
    // check must stay ahead of that text.
    if (!vp::isValidDatabaseName(name)) {
        m_ui.showMessage(vp::MessageKind::Error, vp::invalidDatabaseNameMessage());
        return false;
    }

    configureMasterConnection();
    if (DatabaseExistsOnServer(name))
        AbortWithMessage(u"Bu veritabanı zaten mevcut!"_s);
    if (ADODB.server().engine == Engine::SqlServer) {
        ADODB.execute(u"CREATE DATABASE ["_s + name + u"] COLLATE Turkish_CI_AS "_s);
        ADODB.execute(u"ALTER  DATABASE ["_s + name + u"]  SET RECOVERY SIMPLE   "_s);
    } else {
        ADODB.createDatabase(name);
    }
    ADODB.close();

    // The main connection's next use opens the new database.
    DB.close();
    companyConnectionString.clear();
    databaseNameOverride = name;
    // Clears the override on every way out, exceptions included; otherwise the main connection
    // would stay tied to a database whose creation broke off.
    const auto reset = qScopeGuard([this] { databaseNameOverride.clear(); });

    // Configured here: this may run inside the main connection's own before-connect handler.
    PrepareMainConnection(DB);
    DB.ensureOpen();
    // SAYACLAR comes first, so its key procedure is recreated before the standard tables are made.
    CreateModuleTables({ vp::tables::sayaclar(), vp::tables::config() }, DB);
    CreateModuleTables(vp::tables::standardCompanyTables(), DB);
    // Other members of the program family keep further tables by module code; this program
    // (module code 8) has only the standard ones.

    DBSetup.close();
    if (!DatabaseExistsOnServer(u"NEMRASETUP"_s))
        vp::CreateSetupDatabase(*this);
    try {
        DBSetup.ensureOpen();
    } catch (const SqlError &e) {
        ShowMessageForm(e.message());
    }
    // A set-up database that did not open costs only the entry in the company list; the new
    // database stays and the method goes on.
    if (DBSetup.isOpen()) {
        CreateModuleTables(vp::tables::setup::all(), DBSetup);
        // The shared company list keeps the connection without its password; each workstation
        // adds its own from its connection file.
        DBSetup.execute(u"INSERT INTO SIRKETLER (SIRKETADI,SIRKETCS,KVSVERSION,MODUL) VALUES ("_s
            + SqlQuote(name) + u","_s
            + SqlQuote(vp::connectionStringWithoutSecret(DB.ConnectionString())) + u","_s
            + sqlValue(version) + u","_s + sqlValue(module) + u")"_s);
    }

    const QString params = u"SQL Server Params"_s;
    // The first company becomes the start-up database without a question; the user is asked only
    // if the file already names one.
    if (ReadDatabaseIniValue(params, u"Database Name"_s, QString()).isEmpty()
        || ConfirmMessage(u"Bu veritabanının açılışta otomatik olarak gelmesini ister misiniz.?"_s))
        WriteDatabaseIniValue(params, u"Database Name"_s, name);

    // The override goes before the status line reads a setting, so that the main connection
    // reopens on the database the connection file names.
    DB.close();
    databaseNameOverride.clear();
    RefreshStatusLine();
    return true;
}
