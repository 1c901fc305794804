/*
 * Lets the user move the program to another company database, or create one, and reconnects on it.
 * For a server, listDatabases must succeed first: it keeps the names and the login they were read
 * with, and select accepts a name only against that list. Both select and create write the choice
 * to the connection file, reopen the main connection from it and check the current user against
 * the new database's user table. Results come back as a DatabaseChoiceResult, which tells the
 * caller the outcome, the field to focus and whether a login must follow.
 */
#include "core/databasechoice.h"

#include "core/actionlog.h"
#include "core/companydatabase.h"
#include "core/loginstate.h"
#include "core/passwordscramble.h"
#include "core/programfolders.h"
#include "core/programidentity.h"
#include "core/setupdatabase.h"
#include "core/sqlquote.h"
#include "core/tfsdm.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;
using vp::sql::SqlError;

namespace vp {

namespace {

    // A folder of database files has no logins: only real servers ask for a user.
    bool needsLogin(TFSDM &m)
    {
        m.LoadConnectionSettings();
        return m.serverConfiguration().engine != vp::sql::Engine::SQLite;
    }

} // namespace

namespace {

    const QString Params = u"SQL Server Params"_s;
    constexpr int ListLimit = 1000;

    // Gives each choice its own connection name, so that two of them alive together do not share
    // one.
    int connectionNumber()
    {
        static int n = 0;
        return ++n;
    }

    // Case is ignored because engines differ in how they report names: PostgreSQL folds unquoted
    // ones to lower case. A missing column gives an invalid QVariant, which reads as an empty
    // string or 0.
    QVariant fieldOf(const QSqlRecord &row, const QString &name)
    {
        for (int i = 0; i < row.count(); ++i)
            if (row.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
                return row.value(i);
        return {};
    }

    QString accessFileSection()
    {
        const QString section = programIdentity().accessFileSection;
        return section.isEmpty() ? ThisAccessFileSection.toString() : section;
    }

    bool containsNoCase(const QStringList &list, const QString &name)
    {
        return list.contains(name, Qt::CaseInsensitive);
    }

} // namespace

DatabaseChoice::DatabaseChoice(TFSDM &module, bool turkishSystem)
    : m_module(module)
    , m_turkish(turkishSystem)
    , m_connection(u"TFDYSec-%1"_s.arg(connectionNumber()))
{
    m_connection.CommandTimeout = 100;
}

DatabaseChoice::~DatabaseChoice() { m_connection.close(); }

bool DatabaseChoice::defaultTurkish() { return TFSDM::IsTurkishLocale(); }

QString DatabaseChoice::text(const char *turkish, const char *english) const
{
    return m_module.TranslateText(QString::fromUtf8(m_turkish ? turkish : english), true);
}

// Shows the message and also returns it, so callers can leave with one statement and must not show
// it again.
DatabaseChoiceResult DatabaseChoice::refuse(const QString &message, DatabaseChoiceField focus)
{
    m_module.ShowMessageForm(message);
    DatabaseChoiceResult r;
    r.outcome = DatabaseChoiceResult::Refused;
    r.message = message;
    r.focus = focus;
    return r;
}

DatabaseChoiceStart DatabaseChoice::start()
{
    TFSDM &m = m_module;
    m.LoadConnectionSettings();
    DatabaseChoiceStart s;
    bool numeric = false;
    const int mode
        = m.ReadDatabaseIniValue(u"Database"_s, u"SQL Server 2000"_s, u"1"_s).toInt(&numeric);
    // Only a readable 0 selects the file page. A value such as "abc" also converts to 0, but
    // leaves numeric false and so falls to the server page, as does a missing entry through its
    // default "1".
    s.page = numeric && mode == 0 ? DatabasePage::LocalFile : DatabasePage::Server;
    s.login = { m.Settings.ServerName, m.Settings.LoginName, m.Settings.Password };
    s.currentDatabase = m.ReadDatabaseIniValue(Params, u"Database Name"_s, u"SERVER"_s);
    s.localFolder = dataPath(u"DB"_s);
    return s;
}

QStringList DatabaseChoice::localFiles() const
{
    QDir folder(dataPath(u"DB"_s));
    folder.setNameFilters({ u"*.sqlite"_s });
    folder.setFilter(QDir::Files);
    folder.setSorting(QDir::Name | QDir::IgnoreCase);
    QStringList files = folder.entryList();
    // The set-up database lies outside the choice: select accepts only names from this list, so
    // removing it here also keeps it from being selected.
    files.removeIf([this](const QString &file) { return IsSetupDatabase(m_module, file); });
    return files;
}

// Returns the company databases the server reports to this login. On failure the user has already
// seen the message, the result is empty, and refusal, if given, receives the details. An empty
// list is a success: the server answered but holds no company.
std::optional<QStringList> DatabaseChoice::listDatabases(
    const ServerLogin &login, DatabaseChoiceResult *refusal)
{
    TFSDM &m = m_module;
    // The earlier list is dropped before any check, so a refused attempt cannot leave old names
    // behind for select to accept.
    m_listOpen = false;
    m_list.clear();
    auto refused = [&](const QString &message, DatabaseChoiceField focus) {
        DatabaseChoiceResult r = refuse(message, focus);
        if (refusal)
            *refusal = r;
        return std::nullopt;
    };
    if (login.server.trimmed().isEmpty())
        return refused(text("Lütfen SQL Server Adını veya IP Adresini Giriniz",
                           "Please Enter Server Name or IP Address"),
            DatabaseChoiceField::Server);
    if (login.user.trimmed().isEmpty() && needsLogin(m))
        return refused(text("Lütfen SQL Server Kullanıcı Kodunu ve Şifresini Giriniz.",
                           "Please Enter SQL User Name and Password"),
            DatabaseChoiceField::User);

    static const QStringList systemDatabases
        = { u"MASTER"_s, u"MODEL"_s, u"MSDB"_s, u"TEMPDB"_s, u"PUBS"_s };
    try {
        m.LoadConnectionSettings();
        vp::sql::ServerConfig server = m.serverConfiguration();
        // The engine and other settings come from the configuration; only the server name is
        // replaced by the one typed, which need not be saved yet.
        server.serverName = login.server;
        m_connection.close();
        m_connection.setServer(server);
        m_connection.SetConnectionString(
            serverConnectionString(server.engine, login.server, login.user, login.password));
        m_connection.open();
        for (const QString &name : m_connection.databases()) {
            // The set-up database holds no company.
            if (!containsNoCase(systemDatabases, name) && !IsSetupDatabase(m, name))
                m_list << name;
            // Counts the names kept, not those skipped as system databases.
            if (m_list.size() == ListLimit)
                break;
        }
    } catch (const std::exception &e) {
        const auto *sql = dynamic_cast<const SqlError *>(&e);
        // Names gathered before the error are discarded: a partial list would look complete.
        m_list.clear();
        return refused(
            sql ? sql->message() : QString::fromUtf8(e.what()), DatabaseChoiceField::None);
    }
    m_listOpen = true;
    // Remembered because the same name may exist on two servers: select refuses a list read from
    // another server or by another user.
    m_listedFor = login;
    return m_list;
}

// Leaves "Database Name" alone; the creation decides whether the new database becomes the start-up
// one.
void DatabaseChoice::writeServerLogin(const ServerLogin &login)
{
    TFSDM &m = m_module;
    m.WriteDatabaseIniValue(Params, u"Server Name"_s, login.server);
    m.WriteDatabaseIniValue(Params, u"Pswd Encrypted"_s, ScramblePassword(login.password));
    m.WriteDatabaseIniValue(Params, u"Login Name"_s, login.user);
}

// Drops what is remembered of the old database, then opens the one the connection file names. The
// cached settings, connection string and name override must go first, or the connection could be
// configured from them again. On failure the result is filled, the message shown and false
// returned.
bool DatabaseChoice::reopenMainConnection(DatabaseChoiceResult &result)
{
    TFSDM &m = m_module;
    m.ClearConfigCache();
    m.companyConnectionString.clear();
    m.databaseNameOverride.clear();
    m.LoadConnectionSettings();
    // The set-up connection follows the main one to the chosen server.
    m.DBSetup.close();
    try {
        // Configured here, not by the connection's own before-connect: the choice may be running
        // inside that handler (the start-up's first open), which does not run again meanwhile.
        m.DB.close();
        m.PrepareMainConnection(m.DB);
        m.DB.ensureOpen();
    } catch (const std::exception &e) {
        const auto *sql = dynamic_cast<const SqlError *>(&e);
        result.outcome = DatabaseChoiceResult::OpenFailed;
        result.message = sql ? sql->message() : QString::fromUtf8(e.what());
        m.ShowMessageForm(result.message);
        return false;
    }
    // Set only after the open succeeded, as the user's rights may differ in the new database.
    m.startup.rightsCheck = true;
    // The status line has shown its own error when it cannot be read; the user's recheck on
    // the new database must still run.
    runAbortable([&] { m.RefreshStatusLine(); });
    result.outcome = DatabaseChoiceResult::Done;
    return true;
}

// Switches to an existing database. Nothing is written until the name has been found in the
// current list and the user has said yes. After that the file is changed first and the connection
// opened from it, so a failed open returns OpenFailed with the new choice already saved.
DatabaseChoiceResult DatabaseChoice::select(
    DatabasePage page, const ServerLogin &login, const QString &name, const UserRecheck &recheck)
{
    TFSDM &m = m_module;
    if (page == DatabasePage::Server) {
        if (login.server.trimmed().isEmpty())
            return refuse(
                m.TranslateText(u"Önce Server Adını Yazınız"_s, true), DatabaseChoiceField::Server);
        if (login.user.trimmed().isEmpty() && needsLogin(m))
            return refuse(
                m.TranslateText(u"Önce User Adını Yazınız"_s, true), DatabaseChoiceField::User);
        // Only a database the server listed reaches the connection file.
        if (!m_listOpen || !m_list.contains(name) || m_listedFor.server != login.server
            || m_listedFor.user != login.user)
            return refuse(
                m.TranslateText(u"Önce Databaseleri Seçiniz"_s, true), DatabaseChoiceField::None);
    } else if (name.isEmpty() || !localFiles().contains(name)) {
        return refuse(
            m.TranslateText(u"Önce Databaseleri Seçiniz"_s, true), DatabaseChoiceField::None);
    }

    const QString question
        = m.TranslateText(u"Açılıştaki Varsayılan Olarak Seçilen Şirket : "_s, true) + name + u'\r'
        + m.TranslateText(
            u"Tüm Kullanıcılar Sisteme Tekrar Girdiğinde Bu Şirkette Çalışacaklar ! Emin misiniz ?"_s,
            true);
    // No and Cancel are treated alike; a console run, which answers Cancel, never gets past this
    // point.
    if (m.ui().askYesNoCancel(vp::ApplicationTitle.toString(), question) != DialogAnswer::Yes) {
        DatabaseChoiceResult r;
        r.outcome = DatabaseChoiceResult::Cancelled;
        return r;
    }

    m.DB.close();
    // The same entry that start() reads to pick its page: 1 for a server, 0 for a local file.
    m.WriteDatabaseIniValue(
        u"Database"_s, u"SQL Server 2000"_s, page == DatabasePage::Server ? u"1"_s : u"0"_s);
    m.databaseNameOverride.clear();
    if (page == DatabasePage::Server) {
        m.WriteDatabaseIniValue(Params, u"Server Name"_s, login.server);
        m.WriteDatabaseIniValue(Params, u"Database Name"_s, name);
        m.WriteDatabaseIniValue(Params, u"Pswd Encrypted"_s, ScramblePassword(login.password));
        m.WriteDatabaseIniValue(Params, u"Login Name"_s, login.user);
        WriteActionLog(
            u"Sistem.Act"_s, loginState().userCode + u" Db:"_s + name + u" Degistirdi."_s);
    } else {
        // The path written is relative to the data folder, for example DB\FIRMA01.sqlite, so the
        // current directory is set there before the file is reopened.
        QDir::setCurrent(dataFolder());
        m.WriteDatabaseIniValue(accessFileSection(), u"Veri Tabanı Dosyası"_s, u"DB\\"_s + name);
    }

    DatabaseChoiceResult r;
    if (!reopenMainConnection(r))
        return r;
    r.loginNeeded = !recheckUser(recheck);
    return r;
}

DatabaseChoiceResult DatabaseChoice::create(
    const ServerLogin &login, const QString &newName, const UserRecheck &recheck)
{
    TFSDM &m = m_module;
    DatabaseChoiceResult listRefusal;
    // Reading the list first proves that the login works before anything is saved, and supplies
    // the names for the duplicate check.
    if (!listDatabases(login, &listRefusal))
        return listRefusal;
    const QString name = newName.trimmed();
    if (name.isEmpty())
        return refuse(m.TranslateText(u"Please Enter New Database Name"_s, true),
            DatabaseChoiceField::NewName);
    // The set-up database needs its own test because listDatabases leaves it out of m_list. Case
    // is ignored, so "firma01" is refused beside "FIRMA01".
    if (containsNoCase(m_list, name) || IsSetupDatabase(m, name)) {
        DatabaseChoiceResult r
            = refuse(m.TranslateText(u"Please Enter A Different Database Name"_s, true),
                DatabaseChoiceField::NewName);
        r.clearNewName = true;
        return r;
    }
    if (!isValidDatabaseName(name))
        return refuse(invalidDatabaseNameMessage(), DatabaseChoiceField::NewName);

    // Saved before the creation, which reloads its settings and must find this server and login
    // there.
    m.WriteDatabaseIniValue(u"Database"_s, u"SQL Server 2000"_s, u"1"_s);
    writeServerLogin(login);
    m.Settings.SqlServerMode = true;
    m.ClearConfigCache();

    m.databaseNameOverride = name;
    bool created = false;
    QString failure;
    try {
        created = m.CreateCompanyDatabase(name, std::nullopt, std::nullopt);
    } catch (const SilentAbort &) {
        // The creation has shown its own message.
    } catch (const std::exception &e) {
        const auto *sql = dynamic_cast<const SqlError *>(&e);
        failure = sql ? sql->message() : QString::fromUtf8(e.what());
        m.ShowMessageForm(failure);
    }
    // The creation's own guard exists only once the database has been made; a refusal or error
    // before that leaves the override set, so it is cleared here too.
    m.databaseNameOverride.clear();
    if (!created) {
        // The message stays empty when the creation has already shown its own or simply returned
        // false.
        DatabaseChoiceResult r;
        r.outcome = DatabaseChoiceResult::Refused;
        r.message = failure;
        r.focus = DatabaseChoiceField::NewName;
        return r;
    }

    DatabaseChoiceResult r;
    if (!reopenMainConnection(r))
        return r;
    PrepareLanguageTables(m);
    // Unlike select, asks for no login when nobody is logged in yet: recheckUser returns false for
    // an empty user code, which here is no reason for one.
    r.loginNeeded = !recheckUser(recheck) && !loginState().userCode.isEmpty();
    return r;
}

// Looks for the current user in the database just opened and takes over name, level and rights
// from there. False means that the user was not confirmed, and the login state is then left as it
// was.
bool DatabaseChoice::recheckUser(const UserRecheck &recheck)
{
    TFSDM &m = m_module;
    LoginState &s = loginState();
    if (s.userCode.isEmpty() || !recheck.verify)
        return false;
    QString typed = recheck.typedPassword;
    // The typed password is offered to the callback, which may replace it; a dismissed prompt
    // confirms nobody.
    if (recheck.askPassword && !recheck.askPassword(typed))
        return false;
    try {
        QSqlQuery q = m.DB.query(u"SELECT * FROM [USER] WHERE KODU="_s + SqlQuote(s.userCode));
        while (q.next()) {
            const QSqlRecord row = q.record();
            const QString stored = fieldOf(row, u"SIFRESI"_s).toString();
            // An account without a stored password never confirms the user here. The loop goes on,
            // since another row may carry the same code.
            if (stored.isEmpty()
                || !recheck.verify(stored, fieldOf(row, u"SIFRESIFRELI"_s).toInt() != 0, typed))
                continue;
            const QString group = fieldOf(row, u"GRUBU"_s).toString().trimmed();
            // Rights belong to the group if there is one: a user ALI in group KASA gets the rights
            // code KASA, and without a group ALI.
            s.rightsCode = group.isEmpty() ? s.userCode : group;
            s.userName = fieldOf(row, u"ADI"_s).toString();
            s.rightLevel = fieldOf(row, u"YETKISI"_s).toInt();
            return true;
        }
    } catch (const std::exception &) {
        // A database without the user table cannot confirm the user: the login decides.
    }
    return false;
}

} // namespace vp
