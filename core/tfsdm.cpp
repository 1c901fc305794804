/*
 * Holds the program's database connections and shared datasets, and decides how each connection is
 * set up and what is logged about its commands. Settings come from an ini file, are turned into
 * connection strings, and are applied by hooks at the moment a connection opens. Further hooks on
 * DB trace commands and copy those of a transaction into a log; hooks on DBSetup trace and time
 * its commands. The two log each other: transaction records of DB are written through DBSetup, and
 * slow commands of DBSetup through DB. readStartupSettings supplies the switch and limit for the
 * timing.
 */
#include "core/tfsdm.h"

#include "core/loginstate.h"
#include "core/passwordscramble.h"
#include "core/programfolders.h"
#include "core/programidentity.h"
#include "core/setupdatabase.h"
#include "core/sqlquote.h"
#include "platform/ini/inifile.h"
#include "platform/sql/sqlsecrets.h"

#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QSqlQuery>

using namespace Qt::StringLiterals;
using vp::sql::SqlError;

TFSDM *FSDM = nullptr;

namespace {

// The most lines kept in sqlTrace; beyond it the oldest go first.
constexpr int TraceLineLimit = 5000;

// Lines joined as comma text: a line with a blank, a comma or a double quote goes in double
// quotes with its double quotes doubled.
QString commaText(const QStringList &lines)
{
    // The two lines a and b c become a,"b c". A line that is just one double quote becomes four of
    // them: two for the quote itself and two around it.
    QStringList parts;
    for (const QString &line : lines) {
        if (line.contains(u' ') || line.contains(u',') || line.contains(u'"')) {
            QString l = line;
            l.replace(u'"', u"\"\""_s);
            parts << u'"' + l + u'"';
        } else {
            parts << line;
        }
    }
    return parts.join(u',');
}

} // namespace

TFSDM::TFSDM(vp::UserInteraction &ui, QObject *parent)
    : QObject(parent)
    , DB(u"DB"_s)
    , DBSetup(u"DBSetup"_s)
    , DBEnt(u"DBEnt"_s)
    , DBAutoLog(u"DBAutoLog"_s)
    , ADODB(u"ADODB"_s)
    , centralDb(u"CentralDB"_s)
    , m_ui(ui)
    , tUser(this, this)
    , tUserD(this, this)
    , tLU_User(this, this)
    , tCONFIG(this, this)
    , qConfig(this, this)
    , tKonfig(this, this)
    , TSAYACLAR(this, this)
    , tPtarih(this, this)
    , tLog(this, this)
    , tMesaj(this, this)
    , TTBL_NOTLAR(this, this)
    , tDoviz(this, this)
    , tDovizD(this, this)
    , tKurGir(this, this)
    , tSube(this, this)
    , tSehir(this, this)
    , TSABITLER(this, this)
    , TILLER(this, this)
    , TULKE(this, this)
    , TSEHIRLER(this, this)
    , TILCE(this, this)
    , TMAHALLE(this, this)
    , TSEMT(this, this)
    , tLangCode(this, this)
    , TFORMLAR(this, this)
    , TDESIGNES(this, this)
    , tRehber(this, this)
    , tHesapKod(this, this)
    , tFaaliyetPlan(this, this)
{
    setObjectName(u"FSDM"_s);
    DB.Provider = u"SQLOLEDB.1"_s;
    DB.CommandTimeout = 300;
    DB.ConnectionTimeout = 45;
    DBSetup.Provider = u"SQLOLEDB.1"_s;
    DBSetup.ConnectionTimeout = 45;
    DBEnt.Provider = u"SQLOLEDB.1"_s;
    DBAutoLog.ConnectionTimeout = 45;
    DBAutoLog.DefaultDatabase = u"AUTOLOG"_s;
    centralDb.ConnectionTimeout = 100;
    // The hooks have to be in place before DB opens, because its connection string is set in the
    // one that runs before connecting.
    wireEvents();
    setUpDatasets();
    HintTimer.setInterval(2000);
    // Works as a one-shot: the first tick, two seconds after a start, stops the timer and hides
    // the hint.
    connect(&HintTimer, &QTimer::timeout, this, [this] {
        HintTimer.stop();
        m_ui.hideHint();
    });
    LoadConnectionSettings();
    // The result is not used; the call matters for its side effect of entering the key, with an
    // empty value, in an ini file that lacks it.
    ReadDatabaseIniValue(u"Rapor Tasarim"_s, u"Raporda Standart Unvan2"_s, QString());
}

TFSDM::~TFSDM()
{
    // Closed here, while the members that DB's hooks reach through this object still exist.
    DB.close();
    // The global is cleared just when it points to this object, so destroying a second instance
    // leaves the first one reachable.
    if (FSDM == this)
        FSDM = nullptr;
}

// ---- connection file ----

QString TFSDM::databaseIniPath() const
{
    const QString base = vp::programIdentity().moduleCode == 64 ? u"DataMuh"_s : u"Database"_s;
    return vp::findFileNoCase(vp::dataFolder(), base + u".Ini"_s);
}

QString TFSDM::ReadDatabaseIniValue(
    const QString &section, const QString &key, const QString &defaultValue)
{
    const QString s = section.isEmpty() ? u"XXX"_s : section;
    const QString k = key.isEmpty() ? u"XXX"_s : key;
    vp::IniFile ini(databaseIniPath());
    // When the file cannot be loaded the default is returned without saving, so that a file
    // holding just this key does not take its place.
    if (!ini.load())
        return defaultValue;
    if (ini.contains(s, k))
        return ini.value(s, k);
    // Reading a missing key writes it. The file thus shows the settings that were asked for, and
    // from then on its value counts, even if the default in the code changes.
    ini.setValue(s, k, defaultValue);
    ini.save(true);
    return defaultValue;
}

void TFSDM::WriteDatabaseIniValue(const QString &section, const QString &key, const QString &value)
{
    vp::IniFile ini(databaseIniPath());
    // Loaded before the change so that the other entries are still there when the file is saved.
    ini.load();
    ini.setValue(section.isEmpty() ? u"XXX"_s : section, key.isEmpty() ? u"XXX"_s : key, value);
    ini.save(true);
}

// Also called by BuildSqlConnectionString and PrepareMainConnection, so changes to the ini file
// take effect when a connection is next set up. The order matters: the server type decides the
// default server name, and the name and password decide what follows.
void TFSDM::LoadConnectionSettings()
{
    const QString params = u"SQL Server Params"_s;
    Settings.SqlServerMode
        = ReadDatabaseIniValue(u"Database"_s, u"SQL Server 2000"_s, u"1"_s) == u"1"_s;
    Settings.ServerType = ReadDatabaseIniValue(params, u"Server Type"_s, u"SQL Server"_s);
    // The default for the server name depends on the engine: a folder for SQLite, otherwise the
    // local instance if one is installed.
    const bool sqlite = vp::sql::engineFromName(Settings.ServerType) == vp::sql::Engine::SQLite;
    Settings.ServerName = ReadDatabaseIniValue(params, u"Server Name"_s,
        sqlite ? vp::sql::DefaultSqliteFolder.toString() : DefaultSqlServerName());
    Settings.Password = ReadDbPassword();
    if (Settings.ServerName.contains(u"DURAVIVO"_s) && Settings.Password.isEmpty()) {
        // The instance's default password is a setting of the site, kept scrambled.
        Settings.Password = UnscramblePassword(
            ReadDatabaseIniValue(params, u"DURAVIVO Pswd Encrypted"_s, QString()));
    }
    Settings.LoginName = ReadDatabaseIniValue(params, u"Login Name"_s, u"SA"_s);
    Settings.ProgramDateFromTable
        = ReadDatabaseIniValue(u"Otel"_s, u"Program Tarihi Gece Raporu Alınca Değişsin"_s, u"1"_s)
        == u"1"_s;
    // Begins and ends with a semicolon because BuildSqlConnectionString puts it between the login
    // name and the catalog without any of its own. It has to come after the fallback above, which
    // may still fill the password.
    Settings.PasswordPart = Settings.Password.isEmpty()
        ? u";Persist Security Info=False;"_s
        : u";Password="_s + Settings.Password + u";Persist Security Info=True;"_s;
    // Both names are read in either mode, which also enters both keys in the file; the mode then
    // picks the one that counts.
    const QString catalog = ReadDatabaseIniValue(params, u"Database Name"_s, QString());
    const QString file = ReadDatabaseIniValue(vp::programIdentity().accessFileSection.isEmpty()
            ? vp::ThisAccessFileSection.toString()
            : vp::programIdentity().accessFileSection,
        u"Veri Tabanı Dosyası"_s, u"DB\\CORVANA.MDB"_s);
    Settings.DatabaseName = Settings.SqlServerMode ? catalog : file;
}

QString TFSDM::ReadDbPassword()
{
    const QString params = u"SQL Server Params"_s;
    QString scrambled = ReadDatabaseIniValue(params, u"Pswd Encrypted"_s, QString());
    const QString clear = ReadDatabaseIniValue(params, u"Numeric Pswd Encrypted"_s, QString());
    // A password entered in clear is taken over once, when no scrambled one exists. It is read
    // back from the file instead of being kept from memory, so that the clear entry is erased
    // below just when the scrambled one can really be read.
    if (scrambled.isEmpty() && !clear.isEmpty()) {
        WriteDatabaseIniValue(params, u"Pswd Encrypted"_s, ScramblePassword(clear));
        scrambled = ReadDatabaseIniValue(params, u"Pswd Encrypted"_s, QString());
    }
    // The clear password does not stay in the file once its scrambled form is there.
    if (!clear.isEmpty() && !scrambled.isEmpty())
        WriteDatabaseIniValue(params, u"Numeric Pswd Encrypted"_s, QString());
    return UnscramblePassword(scrambled);
}

void TFSDM::ReadInstalledSqlInstances(QStringList &instances)
{
    instances.clear();
    // On Windows these names lead to the registry below Software, where QSettings looks in the
    // user's part first and then in the machine's.
    QSettings registry(u"Microsoft"_s, u"Microsoft SQL Server"_s);
    instances = registry.value(u"InstalledInstances"_s).toStringList();
}

QString TFSDM::DefaultSqlServerName()
{
    QStringList instances;
    ReadInstalledSqlInstances(instances);
    // Just this instance gives a default, in the form COMPUTER\INSTANCE. Otherwise the name is
    // empty, and BuildSqlConnectionString returns no string until one is entered.
    if (instances.contains(u"DURAVIVO"_s))
        return GetLocalComputerName() + u"\\DURAVIVO"_s;
    return {};
}

QString TFSDM::GetLocalComputerName() { return ComputerNameText().left(50); }

QString TFSDM::BuildSqlConnectionString(const QString &databaseName)
{
    LoadConnectionSettings();
    const QString database = databaseName.isEmpty() ? Settings.DatabaseName : databaseName;
    // An empty string is the sign for missing settings: ConfigureConnection turns it into false,
    // and PrepareMainConnection then asks the user for a database.
    if (Settings.LoginName.isEmpty() || database.isEmpty() || Settings.ServerName.isEmpty())
        return {};
    return u"Provider=SQLOLEDB;User ID="_s + Settings.LoginName + Settings.PasswordPart
        + u"Initial Catalog="_s + database + u";Data Source="_s + Settings.ServerName;
}

vp::sql::ServerConfig TFSDM::serverConfiguration() const
{
    vp::sql::ServerConfig server;
    server.engine = vp::sql::engineFromName(Settings.ServerType);
    server.serverName = Settings.ServerName;
    server.dataFolder = vp::dataFolder();
    server.names = m_names;
    return server;
}

void TFSDM::setDatabaseNames(const vp::sql::DatabaseNames &names) { m_names = names; }

bool TFSDM::ConfigureConnection(TCorvanaDB &connection, const QString &databaseName)
{
    connection.close();
    // This changes the folder of the whole process: relative file names used anywhere are taken
    // from the data folder from here on.
    QDir::setCurrent(vp::dataFolder());
    connection.setServer(serverConfiguration());
    if (Settings.SqlServerMode) {
        connection.SetConnectionString(BuildSqlConnectionString(databaseName));
    } else if (!databaseName.isEmpty()) {
        connection.SetConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source="_s
            + vp::dataPath(databaseName) + u";Persist Security Info=False"_s);
    }
    // Tells whether there is a string, not whether one was built: in file mode without a database
    // name the connection keeps the one it had.
    return !connection.ConnectionString().isEmpty();
}

void TFSDM::PrepareMainConnection(TCorvanaDB &connection)
{
    // A connection string given for the company goes before everything else: neither the ini file
    // nor the override is read, and the check for the set-up database is passed over.
    if (!companyConnectionString.isEmpty()) {
        connection.close();
        connection.setServer(serverConfiguration());
        connection.SetConnectionString(companyConnectionString);
        return;
    }
    LoadConnectionSettings();
    const QString database
        = databaseNameOverride.isEmpty() ? Settings.DatabaseName : databaseNameOverride;
    // The set-up database named as the company is no company: the choice opens as for none.
    if (vp::IsSetupDatabase(*this, database)) {
        // The string is emptied as well, so that the connection does not go on with the one from
        // an earlier database.
        connection.close();
        connection.SetConnectionString(QString());
        m_ui.chooseDatabase();
        return;
    }
    // Reached with an incomplete configuration, for example with no login name in the ini file.
    if (!ConfigureConnection(connection, database))
        m_ui.chooseDatabase();
}

// ---- events ----

void TFSDM::wireEvents()
{
    // Runs before each connect, so a reconnect takes up a changed company or ini file without
    // further calls.
    DB.onBeforeConnect = [this](vp::sql::SqlConnection &) { PrepareMainConnection(DB); };
    DB.onWillExecute = [this](vp::sql::SqlConnection &c, const QString &tsql) {
        // Traced first, then copied to the log if a transaction is being logged. The copying
        // switch is on from transactionBegun to FinishTransactionLog.
        traceCommand(c, tsql);
        if (m_transactionLogging)
            copyTransactionCommand(c.statementText(tsql));
        // A statement that writes the program date's table: the kept date is read again.
        if (m_programDate.isValid()
            && !QStringView(tsql).trimmed().startsWith(u"SELECT"_s, Qt::CaseInsensitive)
            && tsql.contains(u"PTARIH"_s, Qt::CaseInsensitive))
            m_programDate = QDate();
    };
    DB.onBeginTransComplete = [this](vp::sql::SqlConnection &) { transactionBegun(); };
    // The error is null when the commit went through; FinishTransactionLog then records the result
    // without details.
    DB.onCommitTransComplete = [this](vp::sql::SqlConnection &, const SqlError *error) {
        FinishTransactionLog(u"Commit"_s, error);
    };
    DB.onRollbackTransComplete = [this](vp::sql::SqlConnection &, const SqlError *error) {
        FinishTransactionLog(u"Rollback"_s, error);
    };

    DBSetup.onBeforeConnect = [this](vp::sql::SqlConnection &) {
        // In file mode the connection keeps the string it was given elsewhere.
        if (Settings.SqlServerMode)
            ConfigureConnection(DBSetup, u"NEMRASETUP"_s);
    };
    DBSetup.onWillExecute = [this](vp::sql::SqlConnection &c, const QString &tsql) {
        traceCommand(c, tsql);
        longCommandStarted(tsql);
    };
    DBSetup.onExecuteComplete = [this](vp::sql::SqlConnection &, const QString &tsql,
                                    const SqlError *) { longCommandFinished(tsql); };

    DBAutoLog.onBeforeConnect = [this](vp::sql::SqlConnection &) {
        DBAutoLog.setServer(DB.server());
        DBAutoLog.SetConnectionString(DB.ConnectionString());
        ConfigureConnection(DBAutoLog, u"AUTOLOG"_s);
    };

    DBEnt.onBeforeConnect = [this](vp::sql::SqlConnection &) { configureEntConnection(); };
    DBEnt.onAfterConnect = [this](vp::sql::SqlConnection &) {
        // Each statement has its own try, so that one that fails does not hold back the others.
        // They run on every connect, and from the second time on the columns normally exist.
        for (const QString &statement :
            { u"ALTER TABLE DEPGGMUH ADD FHESAPID INT"_s, u"ALTER TABLE FATISL ADD MASMERID INT"_s,
                u"ALTER TABLE PANDEPTGG ADD FHESAPID INT"_s }) {
            try {
                DBEnt.execute(statement);
            } catch (const SqlError &) {
                // The column is there already, or the host database has no such table.
            }
        }
    };
}

bool TFSDM::hotelConnectionConfigured()
{
    // An open connection is proof enough and spares the queries below.
    if (DBEnt.isOpen())
        return true;
    const QString branch = vp::loginState().branchId.trimmed();
    bool numeric = false;
    branch.toLongLong(&numeric);
    // No branch table, or none with that column: no hotel either.
    if (!numeric || !ColumnExists(u"SUBELER"_s, u"HOTELCONNSTR"_s))
        return false;
    // The branch number is appended to the text "0", so 12 is compared as 012, which is 12. It
    // goes into the statement as it stands, which is why it must have passed as a number first.
    return !DB.scalar(u"SELECT HOTELCONNSTR FROM SUBELER WHERE SUBEID=0"_s + branch)
                .toString()
                .trimmed()
                .isEmpty();
}

void TFSDM::configureEntConnection()
{
    const QString branch = vp::loginState().branchId.trimmed();
    if (branch.isEmpty()) {
        m_ui.showMessage(
            vp::MessageKind::Error, u"Kullanıcı Şubesi Belirlenmemiş ! Ent DB Açılamaz."_s);
        // The user has just seen the message; this abort stops the opening without bringing
        // another text for a caller to show.
        throw vp::SilentAbort();
    }
    bool numeric = false;
    branch.toLongLong(&numeric);
    if (!numeric) {
        m_ui.showMessage(
            vp::MessageKind::Error, u"Kullanıcı Şubesi Belirlenmemiş ! Ent DB Açılamaz."_s);
        throw vp::SilentAbort();
    }
    // The open form decides which connection of the branch is meant: personnel for one form,
    // otherwise the hotel.
    const QString column
        = m_ui.isFormOpen(u"FPersonelEnt"_s) ? u"PERSONELCONNSTR"_s : u"HOTELCONNSTR"_s;
    QString connection
        = DB.scalar(u"SELECT "_s + column + u" FROM SUBELER WHERE SUBEID=0"_s + branch).toString();
    // Comes last and replaces the string chosen above, so this form wins even if the personnel
    // form is open too.
    if (m_ui.isFormOpen(u"FMuhFisAktarim"_s))
        connection
            = DB.scalar(u"SELECT KVSCONNSTR FROM SUBELER WHERE SUBEID=0"_s + branch).toString();
    DBEnt.setServer(serverConfiguration());
    DBEnt.SetConnectionString(connection);
}

void TFSDM::traceCommand(const vp::sql::SqlConnection &c, const QString &tsql)
{
    // The statement's text is put together just when somebody with the right can see it, so that
    // normal work does not pay for it.
    if (vp::loginState().rightLevel > 5 && sqlPanelActive)
        AddSqlTrace(vp::sql::maskSecrets(c.statementText(tsql)));
}

void TFSDM::AddSqlTrace(const QString &line)
{
    // Whatever wrote the line, a secret in it stays out of the trace.
    const QString masked = vp::sql::maskSecrets(line);
    sqlTrace.append(masked);
    // The surplus is cut from the front: with 5001 lines the oldest one goes.
    if (sqlTrace.size() > TraceLineLimit)
        sqlTrace.erase(sqlTrace.begin(), sqlTrace.begin() + (sqlTrace.size() - TraceLineLimit));
    // The SQL panel shows the same lines while it is open.
    AddSqlTrace(masked, false);
}

void TFSDM::writeTransactionLog(const QString &sql)
{
    // The log never breaks the command it logs: a failed write goes to the trace.
    try {
        // Goes through DBSetup and not DB, so the record is no part of the transaction it
        // describes and is still there after a rollback. It also does not set off DB's hooks,
        // which would copy the logging command itself.
        DBSetup.execute(sql);
    } catch (const SqlError &e) {
        AddSqlTrace(u"Transaction Log yazılamadı: "_s + e.message());
    }
}

void TFSDM::transactionBegun()
{
    // Asked at each start of a transaction, so switching the setting affects the next one, not one
    // already running.
    if (ReadConfigValue(u"TransLog"_s, u"Transaction Log Aktif"_s, u"0"_s) != u"1"_s)
        return;
    m_transactionGuid = NewGuidText();
    // From here on DB's commands are copied under this identifier until the commit or rollback
    // clears the switch.
    m_transactionLogging = true;
    const QString sql
        = u"INSERT INTO NEMRASETUP..TRANSACTION_LOG (UUID, PROGRAM, KULLANICI, BILGISAYAR) VALUES\r("_s
        + SqlQuote(m_transactionGuid) + u", "_s + SqlQuote(vp::ApplicationTitle.toString())
        + u", "_s + SqlQuote(vp::loginState().userCode) + u", "_s + SqlQuote(ComputerNameText())
        + u")"_s;
    writeTransactionLog(sql);
}

void TFSDM::copyTransactionCommand(const QString &tsql)
{
    // Passwords and other secrets are masked before the text is stored, as they are in the trace.
    const QString sql = u"INSERT INTO TRANSACTION_SQLS (UUID, [SQL]) VALUES ("_s
        + SqlQuote(u'{' + m_transactionGuid + u'}') + u", "_s + SqlQuote(vp::sql::maskSecrets(tsql))
        + u")"_s;
    writeTransactionLog(sql);
}

void TFSDM::FinishTransactionLog(const QString &result, const SqlError *error)
{
    // Ends here for a transaction that began while the log was switched off: it has no record to
    // complete.
    if (!m_transactionLogging)
        return;
    m_transactionLogging = false;
    QStringList lines;
    if (error) {
        // The lines go into a quoted literal below without SqlQuote, so an apostrophe would end it
        // too early: "can't" is stored as "can`t".
        auto clean = [](QString t) { return t.replace(u'\'', u'`'); };
        lines << u"Number : "_s + clean(error->nativeCode())
              << u"Source : "_s + clean(DB.database().driverName())
              << u"Description : "_s + clean(error->message())
              << u"SQLState : "_s + clean(error->nativeCode());
    }
    // Completes the row that transactionBegun inserted. After a success there are no lines, and
    // the details become an empty text.
    const QString sql = u"UPDATE TRANSACTION_LOG SET BITIS = "_s
        + DBSetup.dialect().dateTimeLiteral(QDateTime::currentDateTime()) + u", SONUC = '"_s
        + result + u"', SONUC_LOG = '"_s + commaText(lines) + u"' WHERE UUID = '"_s
        + m_transactionGuid + u"' "_s;
    writeTransactionLog(sql);
}

void TFSDM::readStartupSettings()
{
    readSettingsSwitches();
    m_longLogOn = ReadConfigValue(u"Sistem"_s, u"UZUNSQL Log tutma aktif"_s, u"0"_s) == u"1"_s;
    bool ok = false;
    m_longLogLimit = ReadConfigValue(u"Sistem"_s, u"UZUNSQL logu icin alt limit (3 sn.)"_s, u"3"_s)
                         .toDouble(&ok);
    // A text that is no number, such as "2,5" with a comma, would leave the limit at 0 and have
    // practically every timed command logged; 3 seconds are used instead.
    if (!ok)
        m_longLogLimit = 3;
}

void TFSDM::longCommandStarted(const QString &tsql)
{
    if (!m_longLogOn)
        return;
    // There is one timer and one remembered command, so a second start replaces the first.
    m_longTimer.start();
    m_longCommand = tsql;
}

void TFSDM::longCommandFinished(const QString &tsql)
{
    if (!m_longLogOn || !m_longTimer.isValid() || tsql.contains(u"INSERT INTO LOG"_s))
        return;
    const double seconds = double(m_longTimer.nsecsElapsed()) / 1e9;
    // A command that took exactly the limit is not logged. The text must match the last one
    // started; otherwise the time measured belongs to another command.
    if (seconds <= m_longLogLimit || tsql != m_longCommand)
        return;
    // The set-up database has no LOG table: the row goes to the company database's.
    if (!DB.isOpen()) {
        // DB is not opened just for the log, since that could bring up the choice of a database in
        // the middle of another command.
        AddSqlTrace(u"SQL Loga Kaydedilemedi; "_s + vp::sql::maskSecrets(tsql));
        return;
    }
    QString content = vp::sql::maskSecrets(tsql);
    content.replace(u'\'', u'"');
    const QString sql
        = u"INSERT INTO LOG (TARIH, SAAT, [USER], ISLEM, [TABLE], KAYITNO, DEGISIKLIK, ICERIK1) VALUES ("_s
        + DB.dialect().dateLiteral(QDate::currentDate()) + u", "_s
        + SqlQuote(QTime::currentTime().toString(u"HH:mm:ss"_s)) + u", "_s
        + SqlQuote(DB.eUserCode.left(15)) + u", 'SQLTEST', 'UZUNZAMAN', 0, "_s
        + SqlQuote(u"Sure (sn): "_s + QLocale::system().toString(seconds, 'g', 15)) + u", "_s
        + SqlQuote(content) + u")"_s;
    try {
        // DB's commands are not timed, so writing the row cannot cause another one. A failure goes
        // to the trace and does not reach the command that was measured.
        DB.execute(sql);
    } catch (const SqlError &e) {
        AddSqlTrace(
            u"SQL Loga Kaydedilemedi; "_s + vp::sql::maskSecrets(sql) + u"\r"_s + e.message());
    }
}
