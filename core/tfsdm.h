// The shared data module: the connections, their settings and events, and the settings store.
#pragma once

#include "core/sqltrace.h"
#include "core/tcorvanadb.h"
#include "core/tddset.h"
#include "core/userinteraction.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

/// The connection settings read from the connection file, one set per program.
struct ConnectionSettings
{
    bool SqlServerMode = true;
    QString ServerType;
    QString ServerName;
    QString LoginName;
    QString Password;
    QString PasswordPart;
    QString DatabaseName;
    bool ProgramDateFromTable = true;
};

class TFSDM : public QObject
{
    Q_OBJECT
public:
    /// Creates the data module on the data folder's connection file. Nothing connects yet:
    /// the main connection opens on its first use.
    TFSDM(vp::UserInteraction &ui, QObject *parent = nullptr);
    ~TFSDM() override;

    vp::UserInteraction &ui() { return m_ui; }

    // Connections.
    TCorvanaDB DB;
    TCorvanaDB DBSetup;
    TCorvanaDB DBEnt;
    TCorvanaDB DBAutoLog;
    /// Server-level statements: database lists, existence checks and creation.
    TCorvanaDB ADODB;
    /// The maker's central report server; configured from a setting, never kept open.
    TCorvanaDB centralDb;

    ConnectionSettings Settings;
    /// The connection string of the company chosen at login (empty until then).
    QString companyConnectionString;
    /// Set while a new database is created.
    QString databaseNameOverride;

    // The connection file.
    QString databaseIniPath() const;
    QString ReadDatabaseIniValue(
        const QString &section, const QString &key, const QString &defaultValue);
    void WriteDatabaseIniValue(const QString &section, const QString &key, const QString &value);

    void LoadConnectionSettings();
    QString ReadDbPassword();
    QString DefaultSqlServerName();
    void ReadInstalledSqlInstances(QStringList &instances);
    QString GetLocalComputerName();
    QString BuildSqlConnectionString(const QString &databaseName);
    bool ConfigureConnection(TCorvanaDB &connection, const QString &databaseName);
    void PrepareMainConnection(TCorvanaDB &connection);
    /// Whether the hotel's database can be reached through DBEnt: it is open, or the user's
    /// branch names a hotel connection (SUBELER.HOTELCONNSTR).
    bool hotelConnectionConfigured();
    void FinishTransactionLog(const QString &result, const vp::sql::SqlError *error);

    /// The configured server: engine, server name and the data folder, as the connections use it.
    vp::sql::ServerConfig serverConfiguration() const;
    /// What NEMRASETUP and the other named databases are on the configured engine.
    void setDatabaseNames(const vp::sql::DatabaseNames &names);

    // Settings store: CONFIG rows of a program, section and key, kept in a cache for the run.
    /// Reads a setting of the running program (or of `programName`). A setting not yet stored is
    /// inserted with its default. Values are cached for the run under section + " " + key, so the
    /// program name is not part of the cache key. A failed read gives an empty text, not cached.
    QString ReadConfigValue(const QString &section, const QString &key, const QString &defaultValue,
        const QString &programName = {});
    QString ReadProgramConfigValue(const QString &section, const QString &key,
        const QString &defaultValue, const QString &programName = {});
    /// Replaces the row (delete and insert in one transaction) and refreshes the cache; an error
    /// is shown and leaves the table as it was.
    void WriteConfigValue(const QString &section, const QString &key, const QString &value,
        const QString &programName = {});
    void WriteProgramConfigValue(const QString &section, const QString &key, const QString &value,
        const QString &programName = {});
    /// Settings of this workstation: the section is the computer name + "-" + section.
    QString computerSectionName(const QString &section);
    QString ReadComputerConfigValue(
        const QString &section, const QString &key, const QString &defaultValue);
    /// Writes and leaves no cache entry, so that the next read asks the table.
    void WriteComputerConfigValue(const QString &section, const QString &key, const QString &value);

    /// Adds a cache entry when its key is absent; an entry is never replaced in place.
    void CacheConfigValue(const QString &section, const QString &key, const QString &value);
    /// With "Parametreleri Hafızada Tut" on: true and the cached value on a hit (traced like a
    /// read).
    bool TryGetCachedSetting(const QString &section, const QString &key, QString &value);
    void RemoveConfigCacheEntry(const QString &section, const QString &key);
    /// Empties the cache; false when no cache exists yet.
    bool ClearConfigCache();
    /// Reads the two switches of the store: INI values in the cache, and read values in the SQL
    /// trace. Called once by the creation of the data module; until then the defaults hold
    /// (cache on, trace off).
    void readSettingsSwitches();
    bool keepSettingsInMemory() const { return m_keepSettingsInMemory; }
    bool traceConfigValues() const { return m_traceConfigValues; }

    /// A value of the INI file <data folder>/<base name>.Ini; a missing key is written with the
    /// default. Files whose base name begins with "DATA" are always read from the disk; other
    /// files' values are cached while "Parametreleri Hafızada Tut" is on.
    QString ReadIniValue(const QString &baseName, const QString &section, const QString &key,
        const QString &defaultValue);
    void WriteIniValue(
        const QString &baseName, const QString &section, const QString &key, const QString &value);
    /// A value of the form description file Tnm/<form name>.Tnm; an empty or missing value gives
    /// the default, which is written to the file.
    QString ReadTnmSetting(const QString &formName, const QString &section, const QString &key,
        const QString &defaultValue);

    /// Opens the settings editor "TFConfig" modally on the running program's CONFIG rows after
    /// the system password, and empties the cache when it closes.
    void EditProgramSettings();
    /// The same on the rows of this workstation's sections (computer name + "-").
    void EditComputerSettings();

    /// Opens a screen by class name through the screens' form opener: the mode (-1, 0, 1), the
    /// modal flag and the filter as the opener takes them; gives the modal result. The screens'
    /// side sets it; without it nothing opens and the result is 0.
    using FormOpenHook
        = std::function<int(const QString &className, int mode, bool modal, const QString &filter)>;
    void setFormOpenHook(FormOpenHook hook) { m_formOpenHook = std::move(hook); }
    int openFormByClassName(
        const QString &className, int mode, bool modal, const QString &filter = {});

    // Small shared routines.
    /// Copies a file. Opening either file fails with vp::FileError; an error while copying is
    /// shown as an information message and leaves the destination as it was.
    void CopyFileByStream(const QString &sourcePath, const QString &destinationPath);
    /// Starts the configured text editor on a file ("Sistem"/"Metin Editörü Programı").
    bool OpenInNotepad(const QString &filePath);
    /// Starts the configured calculator ("Sistem"/"Hesap Makinesi Programı").
    bool RunCalculator();
    /// The items of a combo box kept in the OPT folder as <name>.txt (the component name when no
    /// file name is given). A list only beside the program is copied to the OPT folder first; when
    /// there is no list file the given items are saved as one. True when the items were loaded.
    bool LoadComboItems(
        QStringList &items, const QString &componentName, const QString &fileName = {});
    /// With a program language other than Turkish: makes sure the file has its copy in the
    /// folder <folder>_<language>, copied from <folder>_en or <folder>. An existing copy stays.
    void EnsureLanguageReportCopy(const QString &fileName, const QString &folderName);
    /// The database a connection works on: its default database, else the file name of the
    /// connection string's "Data Source" when a ";" follows it; empty without a connection string.
    static QString ConnectionDatabaseName(const TCorvanaDB &connection);
    /// This computer's network name and its first IPv4 address; false with an error text when the
    /// name cannot be read. An address that cannot be resolved stays empty.
    static bool GetHostNameAndAddress(QString &name, QString &address, QString &errorText);
    /// True when the object exists and its class declares a property of that name.
    static bool HasPublishedProperty(const QObject *component, const QString &propertyName);
    /// The hotel code: the OTEL column of the first OTEL row under module codes 1, 16 and 1024;
    /// under other module codes (this program's is 8) the text stays as it was.
    void ReadHotelCode(QString &text);
    /// Asks one line of text with the caption on the input box; on OK the typed text, otherwise
    /// the text stays as it was.
    void AskInfoText(const QString &caption, QString &text);
    /// The click on a tab of the form tab strip: shows, restores or drops the tab's form. Comes
    /// with the main window's form tab strip.
    void FormTabClick(int tabIndex);

    // The SQL trace of the main window's SQL panel.
    void AddSqlTrace(const QString &line);
    bool sqlPanelActive = false;
    QStringList sqlTrace;

    /// Reads the settings that the connections' events use (at creation, once connected).
    void readStartupSettings();

    bool transactionLogging() const { return m_transactionLogging; }
    QString transactionGuid() const { return m_transactionGuid; }

    // SQL execution and lookups, the error routine, the audit row, counters and rates.
    /// Shared work datasets. Each routine closes its dataset first, so a dataset holds the result
    /// of the last routine that used it; read it right after the call.
    TDDSet q { nullptr, this };
    TDDSet q2 { nullptr, this };
    TDDSet q3 { nullptr, this };
    TDDSet q6 { nullptr, this };
    TDDSet qL { nullptr, this };
    TDDSet qRapor { nullptr, this };
    TDDSet qRaporTarih { nullptr, this };

    /// The after-open handler of the currency table tDoviz: opened without a WHERE on an empty
    /// table, it gets the rows TL, USD, EURO and GBP.
    static void currencyAfterOpen(TDDSet &set);

    /// True when "SELECT" begins at the text's first, second or third character (case-sensitive,
    /// untrimmed): the text is opened as a query; anything else is executed as a command.
    static bool isQueryText(const QString &text);

    /// Opens a query on a new dataset owned by the caller (time-out 3000 s). Errors propagate.
    std::unique_ptr<TDDSet> OpenQueryOnConnection(
        const QString &text, vp::sql::SqlConnection *connection = nullptr);
    /// Executes a command on the connection (time-out 3000 s); the rows affected. Errors propagate.
    int ExecSqlOnConnection(const QString &text, vp::sql::SqlConnection *connection = nullptr);
    /// A query on q, a command on the connection, with the time-out setting. Errors go to the
    /// error routine; false after an error that did not stop the operation.
    bool RunSqlWithTimeout(const QString &text, vp::sql::SqlConnection *connection = nullptr);
    /// A query on qL (the rule applied to the trimmed, upper-cased text), a command on the
    /// connection. Errors go to the error routine.
    bool OpenLookupQuery(const QString &text, vp::sql::SqlConnection *connection = nullptr);
    /// A query on q (errors ignored) or a command (errors go to the SQL trace only).
    bool RunSql(const QString &text, vp::sql::SqlConnection *connection = nullptr);
    /// Opens the text on qRapor; true when it gave a row.
    bool OpenReportQueryOn(const QString &text, vp::sql::SqlConnection *connection = nullptr);
    /// Opens the text on the dataset (made on this module when null) with the time-out setting;
    /// true when it gave a row.
    bool OpenSqlDataSet(
        TDDSet *&dataSet, const QString &text, vp::sql::SqlConnection *connection = nullptr);
    /// Opens the text on qRaporTarih; true when it gave a row.
    bool OpenReportDateQuery(const QString &text);
    /// Opens the text on qRapor; an error goes to the status line. True when it gave a row.
    bool OpenReportQuery(const QString &text);
    /// A query on q2 (q3, q6) or a command on the main connection. A failed query is shown as an
    /// information message; a failed command propagates.
    bool RunSqlInQ2(const QString &text);
    bool RunSqlInQ3(const QString &text);
    bool RunSqlInQ6(const QString &text);

    /// First column of the first row; empty (no date, 0) without a row or after an error.
    QString SqlScalarStr(const QString &text, vp::sql::SqlConnection *connection = nullptr);
    QDateTime SqlScalarDate(const QString &text, vp::sql::SqlConnection *connection = nullptr);
    double SqlScalarFloat(const QString &text);
    int SqlScalarInt(const QString &text);

    /// A number as SQL text: its shortest form with a decimal point.
    static QString FloatToSqlStr(double value);
    /// A date-time literal of the main connection's engine and mode.
    QString SqlDateTimeLiteral(const QDateTime &value) const;
    /// The condition that keeps rows of the branches of a comma list of branch codes.
    static QString BranchCodeListFilter(const QString &codes);
    /// The condition that keeps rows whose comma-framed list field holds one of the words, or is
    /// empty. LIKE wildcards in the words match only themselves.
    static QString BuildLikeListFilter(const QString &words, const QString &fieldName);
    /// Lets the user tick rows of the query's first column; the ticked codes as ",A,B," (empty
    /// when none). Cancelling returns the list unchanged.
    QString PickCodeList(const QString &text, const QString &list);
    /// The same chooser in the value-list form: codes up to and including their first blank.
    QString PickListValues(const QString &text, const QString &list);
    /// The rows of PickCodeList that the list ticks, and the list its ticked rows give.
    static QList<bool> codeListTicks(const QStringList &rows, const QString &list);
    static QString codeListOf(const QStringList &rows, const QList<bool> &ticks);
    /// The same for PickListValues.
    static QList<bool> listValuesTicks(const QStringList &rows, const QString &list);
    static QString listValuesOf(const QStringList &rows, const QList<bool> &ticks);
    /// PickCodeList over the branches, or over those the logged-in user may work on.
    QString FillBranchChoices(const QString &list);
    /// Whether the logged-in user may pick records of the form for another form: always while
    /// rights checking is off; else SEC of the user's USERD row of the form, and without a row
    /// whether the user's right level is above 3.
    bool HasPickRightForLoginUser(const QString &formCaption);
    /// "No Database Selected", or the main connection string's "Data Source" value.
    QString MainDataSourceName() const;

    /// The one error routine: shown (and the operation abandoned silently) when "Error Mesajlarini
    /// Goster" is "1"; otherwise filed in Errors/ErrorLog.Txt when "Error Mesajlarini Kaydet" is
    /// "1".
    void HandleErrorMessage(const QString &text);
    /// Files the text in Errors/ErrorLog.Txt under today's date and the user.
    void WriteErrorLog(const QString &text);
    /// Shows the text (or "Program Akışı Durduruldu") as an error and throws vp::SilentAbort.
    [[noreturn]] void AbortWithMessage(const QString &text);
    void ShowInfoMessage(const QString &text);
    /// The text for the current language (a message when `message`); the text itself when the
    /// dictionary has no translation or the language is Turkish.
    QString TranslateText(const QString &text, bool message = false) const;
    /// The translated format text filled with the arguments (see FormatWithArgs).
    QString TranslateFormat(
        const QString &format, const QVariantList &args, bool message = false) const;
    /// Asks for a replacement word; true with the edited text and the replace-all choice on OK.
    bool AskReplaceWord(
        const QString &caption, const QString &prompt, QString &text, bool &replaceAll);

    /// Inserts one LOG row for an operation on a record; a failure is shown and the caller goes
    /// on.
    void WriteLogRow(const QString &table, const QString &recordKey, const QString &operation,
        const QString &description);
    /// The USER value of a LOG row: 5 characters of the user code and 8 of the computer name.
    static QString logRowUser(const QString &userCode, const QString &computerName);

    /// The next number of a SAYACLAR counter, one atomic step for every workstation: a new counter
    /// gives 1 and stores 2. A failed draw goes to the error routine and never returns a number:
    /// it throws vp::SilentAbort when the routine has not already stopped the operation.
    qint64 NextCounterValue(
        const QString &counterName, vp::sql::SqlConnection *connection = nullptr);
    /// The rate of a currency on a date from DOVIZISL. The kind is KUR1 to KUR4, or KUR5 to KUR7
    /// for the central bank's columns; empty means KUR3 and a kind not beginning with KUR means
    /// "Sistem"/"Standart Kur Tipi". TL (and no currency) is 1. No value when the rate is
    /// missing, zero or unreadable, or the kind is not a known column: callers must not convert.
    std::optional<double> ReadExchangeRate(
        const QString &currency, const QString &kind, const QDate &date);
    /// The DOVIZISL column of a rate kind; empty for a kind that names no known column.
    static QString exchangeRateColumn(const QString &kind);

private:
    int queryTimeoutSetting();
    std::optional<QString> openOn(
        TDDSet &set, const QString &text, vp::sql::SqlConnection *connection);
    bool reportQuery(TDDSet &set, const QString &text, vp::sql::SqlConnection *connection);
    bool runSqlInWorkSet(TDDSet &set, const QString &text, bool withTimeout);
    std::optional<QVariant> lookupValue(
        const QString &text, vp::sql::SqlConnection *connection, QString *error);

public:
private:
    void wireEvents();
    void traceCommand(const vp::sql::SqlConnection &c, const QString &tsql);
    void transactionBegun();
    void writeTransactionLog(const QString &sql);
    void copyTransactionCommand(const QString &tsql);
    void longCommandStarted(const QString &tsql);
    void longCommandFinished(const QString &tsql);
    void configureEntConnection();

    vp::UserInteraction &m_ui;
    vp::sql::DatabaseNames m_names;
    void traceConfigValue(const QString &section, const QString &key, const QString &value);
    bool startProgram(const QString &section, const QString &key, const QString &defaultProgram,
        const QStringList &arguments);
    QString iniFilePath(const QString &baseName) const;

    void editSettings(const QString &filter);
    FormOpenHook m_formOpenHook;

    QHash<QString, QString> m_configCache;
    bool m_cacheCreated = false;
    bool m_keepSettingsInMemory = true;
    bool m_traceConfigValues = false;

    bool m_transactionLogging = false;
    QDate m_programDate;
    int m_programDateOpen = -1;
    QString m_transactionGuid;

    bool m_longLogOn = false;
    double m_longLogLimit = 3;
    QElapsedTimer m_longTimer;
    QString m_longCommand;

    // Loading and wait forms, server objects, backup and operation guards
public:
    /// Shows the loading form or changes its message; each nested show needs its own hide.
    void ShowLoadingForm(const QString &message, bool nested = false);
    void HideLoadingForm();
    void ShowWaitForm(const QString &message);
    /// The message of a shown wait form, as given (not translated).
    void SetWaitFormText(const QString &message);
    void HideWaitForm();
    void BeginWaitCursor();
    /// Restores the cursor and hides the loading form once.
    void EndWaitCursor();

    /// Create a server object once for each version of its text: the CONFIG mark "Guncelleme"/
    /// name + " " + version + " Olusturuldu" is written only after the statement succeeded, so a
    /// failed creation is tried again. True when the object was created by this call.
    /// Views are created on every engine (the body is T-SQL, translated by the connection).
    bool RecreateDbView(const QString &version, const QString &name, const QString &body,
        vp::sql::SqlConnection *connection = nullptr, bool alwaysReport = false);
    /// Functions and procedures are T-SQL and created on SQL Server only; the other engines
    /// carry the program's own (SPREADID2, ENGCAPITAL) in the connection layer.
    bool RecreateDbFunction(const QString &version, const QString &name, const QString &body,
        vp::sql::SqlConnection *connection = nullptr, bool dropFirst = true,
        bool alwaysReport = false);
    bool RecreateDbProcedure(const QString &version, const QString &name, const QString &body,
        vp::sql::SqlConnection *connection = nullptr, bool dropFirst = true,
        bool alwaysReport = false);
    /// The counter procedure SPREADID2 on the connection, version "2 " + the connection's name.
    bool recreateKeyProcedure(TCorvanaDB &connection);
    /// The log list view LOGLISTESI (version 3).
    bool recreateLogListView();

    /// The daily backup of a local database file into the day's folder of the week; true when a
    /// backup was written. Asks before writing; errors are shown as information messages.
    bool AutoBackup();
    /// The day's folder of the automatic backup: base folder + "Pazar", "Pzt", ... "Cmts".
    static QString autoBackupFolder(const QString &baseFolder, const QDate &day);

    /// True when the operation may go on: no password is set for it, or the typed one matches.
    bool AskOperationPassword(const QString &operationTitle, const QString &defaultPassword);
    /// The same for an access code kept under its own section and key, asked with `prompt`.
    bool AskOperationPassword(const QString &section, const QString &key, const QString &prompt,
        const QString &defaultPassword);
    bool AskSystemPassword();
    /// The challenge prompt of the maintenance commands; the response rule is the site's key
    /// "Sistem"/"Servis Kodu Anahtari" (no key set: every answer is refused).
    bool AskServiceCode();
    /// The response that belongs to a challenge under a key; empty without a key.
    static QString serviceCodeResponse(const QString &key, quint32 challenge);

private:
    bool recreateObject(const QString &kind, const QString &version, const QString &name,
        const QString &body, vp::sql::SqlConnection *connection, bool dropFirst, bool alwaysReport);

    // Schema upkeep, form placement, the sentence script and program folders
public:
    /// A form's window state (0 normal, 1 minimised, 2 maximised), size and position.
    struct FormPlacement
    {
        QString className;
        int windowState = 0;
        int width = 0;
        int height = 0;
        int left = 0;
        int top = 0;
        bool operator==(const FormPlacement &) const = default;
    };
    /// Creates the table from its T-SQL column text (which ends with ") ON [PRIMARY] ") with the
    /// primary key PK_<table> and the unique index IX_<table> on the key, when it is missing.
    /// Errors are ignored: a failed creation shows when the table is used.
    void CreateTableIfMissing(const QString &table, const QString &keyColumn,
        const QString &columns, vp::sql::SqlConnection *connection = nullptr);
    /// Adds the column once per database, marked in "Guncelleme YeniAlanlar". The mark is written
    /// only after the statement succeeded, so a failed addition is tried again next time.
    void AddColumnOnce(const QString &table, const QString &column, const QString &type);
    void EnsureAccessTables();
    void EnsureMenuTables();
    bool TableExists(const QString &table);
    bool ColumnExists(const QString &table, const QString &column);
    /// Appends the caption to Users.Cfg in the data folder while "Form Adı Kaydet Modu" is on.
    void RegisterFormCaption(const QString &caption);
    /// Stores a form's window state, size and position in its FORMLAR row (one per class name).
    void SaveFormPlacement(const FormPlacement &placement);
    /// The stored placement of a form class; none without a row.
    std::optional<FormPlacement> readFormPlacement(const QString &className);
    /// Creates the sentence tables LANGSENT and LANGSENTD in the set-up database when missing.
    void ensureLangSentTables();
    /// The script text of LANGSENT and LANGSENTD of the set-up database.
    QString LangSentScript();
    /// Writes LANGSENT.sql in the language folder; nothing when LANGSENT has no rows.
    void ExportLangSentScript();
    static QString DoubleQuotes(const QString &text);
    static bool IsTurkishLocale();
    static QString SystemLanguageName();
    /// A date from "dd.mm.yyyy"; an invalid text throws std::invalid_argument.
    static QDate DateFromDmyText(const QString &text);
    static QString FloatToDotText(double value);

    /// A program folder below the data folder, created when missing; empty name: the data folder.
    static QString ProgramSubFolder(const QString &name);
    /// The report folders: the name, or name + "_" + the language code when the language of the
    /// login is not Turkish. A language code that is not a plain name of letters is refused.
    QString RprFolder();
    QString Fr3Folder();
    QString FrfFolder();
    static QString LangFolder();
    static QString RprTsrFolder();
    static QString TsrFolder();
    static QString DbSqlFolder();
    static QString OptFolder();
    static QString ExportFolder();
    /// Appends a record to the target filled by name from the source's current record and posts
    /// it. A failure asks whether to abandon the whole copy (the error passes on) or to skip this
    /// record (the insert is cancelled, "Kopyalama Yapilamadi; Kayit Atlandi").
    void CopyRecordForUpgrade(TDDSet &source, TDDSet &target);

    /// TLS use for the mail settings: 0 none, 1 implicit, 2 required, 3 explicit. TLS is off only
    /// when "TLS Kullan" or "Mail Server SSL Aktif" is not "1"; an "SSL Turu" below 0 chooses by
    /// port (465 implicit, 587 explicit, others required).
    static int mailTlsUse(int sslTuru, bool tlsKullan, bool sslAktif, int port);
    /// Configures the SMTP client from the MailServer settings. An empty host shows (or, with
    /// raise, abandons with) "Mail Ayarlarınızı Yapınız" and gives false.
    bool ConnectMailServer(bool raise);
    /// Sends one mail; the connection is renewed every "Mail Server Max Mail Sayısı" mails of a
    /// batch. A failure shows (or, with raise, abandons with) "Mail Gönderilemedi. Nedeni:".
    void SendMailMessage(const QString &recipients, const QString &subject, const QString &body,
        const QStringList &bodyLines, bool raise, int runningNumber, const QString &attachmentPath,
        int html);

    /// Σ field (less Σ second field when named) over every row; the current row stays.
    double SumDataSetField(TDDSet &set, const QString &field, const QString &secondField = {});
    /// "Borç :" Σ debit "  Alacak :" Σ credit "  Bakiye :" balance, with two decimals.
    void DebitCreditBalanceText(
        TDDSet &set, const QString &debitField, QString &text, const QString &creditField);
    /// |amount| with the decimals and " (B)" for debit, " (A)" for credit, " (-)" for zero.
    static void BalanceMarkText(int decimals, QString &text, double amount);
    /// The sentence's translation from LANGSENT/LANGSENTD; the sentence itself without one.
    void TranslateSentence(const QString &sentence, const QString &language, QString &text);
    /// Whether the skin applies to a form class: not to the report tool's forms ("Tfrx...") nor
    /// to TFCrvBloke and TFGirisCikis.
    static bool dxSkinCSkinForm(const QString &className);

private:
    struct MailSession;
    std::shared_ptr<MailSession> m_mailSession;
    void mailFailure(bool raise, const QString &reason);
    QString languageFolder(const QString &base);
    QString tableScript(const QString &table);

    // Creation, program date and status line
public:
    /// The values the creation reads once for the run; later Parts read them from here.
    struct StartupValues
    {
        /// Bar colour of the list forms, drawn once per run (0 to 14).
        int listBarColorIndex = 0;
        QString sqlInstanceName = QStringLiteral("DURAVIVO");
        QString rprFolder = QStringLiteral("RPR");
        QString fr3Folder = QStringLiteral("FR3");
        QString frfFolder = QStringLiteral("FRF");
        /// Standard record count of the lists (a TOP value).
        QString listRecordCount = QStringLiteral("1000");
        bool excelBackgroundColours = true;
        int listOutputKind = 0;
        bool reportMenuByUserName = false;
        QString windowsUserName;
        QString hostName;
        QString hostAddress;
        /// The user-defined report menu file, MNU/<user or computer name>.MNU.
        QString reportMenuFile;
        QString tlCode = QStringLiteral("TL");
        QString mainCurrency = QStringLiteral("TL");
        /// Today's rate of the main currency; 0 while it is not known.
        double mainCurrencyRate = 0;
        /// "NAR", or "CLUBNAR" for a program whose file name holds "CLUB".
        QString preparedReportFolder = QStringLiteral("NAR");
        QString hotelCode;
        QString reportTitleLine2;
        bool reportsShowSqlFilters = false;
        QString noSpecialRightMessage;
        bool rightsCheck = true;
        bool auditLog = true;
        bool saveFormNames = false;
        bool trialBalanceDifferences = false;
        bool reportScreenOutputLocked = true;
        int tlDecimals = 2;
        int invoiceDecimals = 2;
        QString invoiceAmountFormat = QStringLiteral("###,##0.00");
        QString invoiceAmountFormatShort = QStringLiteral("#####0.##");
        QString debitMark = QStringLiteral("B");
        QString creditMark = QStringLiteral("A");
        bool windowedForms = true;
        bool boldGridContent = false;
        bool foreignKeyCorrectionScreen = false;
        bool turkishGridTexts = true;
        bool persianCalendar = false;
        /// True once every step ran; false when the set-up database lacked its language tables
        /// and the last steps were skipped for this run.
        bool creationCompleted = false;
    };
    StartupValues startup;

    /// Runs the creation steps in their order; call once, right after construction (the names of
    /// the databases must be set first). The first settings read opens the main connection: an
    /// open that fails propagates, and a missing configuration opens the database choice.
    void DataModuleCreate();
    /// Closes the main connection.
    void DataModuleDestroy();

    /// Picks the skin of the user interface and hands it to the interaction to apply.
    void ApplySkin();
    /// "CLUBNAR" for a program file whose name holds "CLUB", else "NAR".
    static QString preparedReportFolderWord(const QString &programFileName);
    /// The skin picked for a date when no setting names one.
    static QString skinForDay(const QDate &date);
    QString currentSkinName() const { return m_skinName; }
    bool usesNativeStyle() const { return m_nativeStyle; }

    /// Writes the text into a panel of the main window's status bar; panel 0 stays empty while
    /// the program language is not Turkish.
    void SetStatusBarText(const QString &text, int panel);
    /// Shows a pop-up notice for some seconds; x or y of -1 place it near the main window's
    /// lower right corner.
    void ShowHintNotice(
        int x, int y, const QString &caption, int maxWidth, int seconds, const QString &text);
    /// Stopped at rest; runs only while a notice is shown.
    QTimer HintTimer;

    /// The business date: PTARIH's date (seeded with today when the table is empty), or today
    /// when the program date does not come from the table. A date of today or later is kept
    /// until the system date passes it (only then can the end of day move it), the main
    /// connection opens again or a statement of the main connection writes PTARIH.
    QDate ProgramDate();
    /// The next ProgramDate reads PTARIH again.
    void ForgetProgramDate() { m_programDate = QDate(); }
    void ProgramDateLiteral(QString &text);
    void ProgramDateSqlText(QString &text) { ProgramDateLiteral(text); }
    /// The day of a date as a literal of the database kind in use. Server mode writes the
    /// engine's literal, which on SQL Server is the DATEFORMAT-proof yyyymmdd form.
    void SqlDateLiteral(const QDateTime &date, QString &text) const;
    QString SqlDateLiteral(const QDate &date) const;
    /// A time as a literal; the format ("HH:MM:SS", "hh:nn") decides whether seconds are kept.
    void TimeSqlLiteral(const QString &format, const QTime &time, QString &text) const;
    static QDate FirstDayOfMonth(const QDate &date);
    static QDate LastDayOfMonth(const QDate &date);
    static QDate FirstDayOfYear(const QDate &date);
    static QDate LastDayOfYear(const QDate &date);
    /// Rewrites the login line (panel 1) of the main window's status bar.
    void RefreshStatusLine();
    /// The login line as RefreshStatusLine writes it.
    QString statusLineText();

    // Shared datasets. Those whose screens come later are set up here and opened where used.
    TDDSet tUser;
    TDDSet tUserD;
    TDDSet tLU_User;
    TDDSet tCONFIG;
    TDDSet qConfig;
    TDDSet tKonfig;
    TDDSet TSAYACLAR;
    TDDSet tPtarih;
    TDDSet tLog;
    TDDSet tMesaj;
    TDDSet TTBL_NOTLAR;
    TDDSet tDoviz;
    TDDSet tDovizD;
    TDDSet tKurGir;
    TDDSet tSube;
    TDDSet tSehir;
    TDDSet TSABITLER;
    TDDSet TILLER;
    TDDSet TULKE;
    TDDSet TSEHIRLER;
    TDDSet TILCE;
    TDDSet TMAHALLE;
    TDDSet TSEMT;
    TDDSet tLangCode;
    TDDSet TFORMLAR;
    TDDSet TDESIGNES;
    TDDSet tRehber;
    TDDSet tHesapKod;
    TDDSet tFaaliyetPlan;

    /// One item of the branch check-list, rebuilt whenever tSube opens.
    struct BranchItem
    {
        QString description;
        QString shortDescription;
        int tag = 0;
    };
    QList<BranchItem> repSubeSec;

private:
    void setUpDatasets();
    void setUpLocation(TDDSet &set, int level, const QString &filter, TDDSet *parent);
    bool languageTablesPresent();
    void ensureTlCurrencyRow();

    QString m_skinName;
    bool m_nativeStyle = false;

    // Run-time translation
public:
    /// The dictionary lookup behind TranslateText: the translation, or empty when there is none.
    /// Set by the translation engine while it lives; without one every text stays as it is.
    using TranslationLookup = std::function<QString(const QString &text, bool message)>;
    void setTranslationLookup(TranslationLookup lookup) { m_translationLookup = std::move(lookup); }

private:
    TranslationLookup m_translationLookup;

    // Message and confirmation procedures, and the SQL panel of the trace
public:
    /// Information box with the button "&Tamam"; the dialog translates the text.
    void ShowMessageForm(const QString &text);
    /// The same for a format and its arguments (FormatWithArgs); the format is what is translated.
    void ShowMessageFmt(const QString &format, const QVariantList &args);
    void ShowWarningMessage(const QString &text);
    /// Error box, then vp::SilentAbort: the code after the call never runs.
    [[noreturn]] void ShowMessageAndAbort(const QString &text);
    /// Question with "&Evet" and "&Hayır"; true only for "&Evet" (closing the box is "&Hayır").
    bool ConfirmMessage(const QString &text);
    bool ConfirmMessageFmt(const QString &format, const QVariantList &args);
    /// The system's message box with Yes, No and Cancel under the application title; true only
    /// for Yes.
    bool AskYesNoCancel(const QString &text);
    /// Puts the line on the SQL panel while sqlPanelActive is on (see vp::SqlTracePanel); an error
    /// entry goes to the error memo.
    void AddSqlTrace(const QString &text, bool error);
    /// The memos of the SQL panel; the main window sets the page and visibility and draws them.
    vp::SqlTracePanel sqlPanel;

    // Company database creation and tables from their declarations
public:
    /// Creates a company database on the configured server: the database, the standard tables,
    /// the set-up database (when the server lacks it) and its tables, the company's SIRKETLER
    /// row, and "Database Name" of the connection file when it is empty or the user agrees.
    /// The local-file mode and an existing name are refused (message, then vp::SilentAbort);
    /// an empty or invalid name gives false. Server errors of the creation propagate.
    bool CreateCompanyDatabase(
        QString name, std::optional<int> version = {}, std::optional<int> module = {});
    /// True when the configured server has a database of that name; any error counts as "no".
    bool DatabaseExistsOnServer(const QString &name);
    /// Creates each declared table on the connection (and adds the columns an existing one
    /// lacks); an error is shown per table and the next one goes on. The counter table brings
    /// the key procedure SPREADID2 with it.
    void CreateModuleTables(const QList<vp::TableDef> &tables, TCorvanaDB &connection);
    /// One table of a declaration; a table keyed by a plain integer gets its counter row
    /// dropped, so that its next key continues above the rows it holds.
    void createTableFromDefinition(const vp::TableDef &table, TCorvanaDB &connection);
    /// Points ADODB at the configured server itself (the master database on SQL Server).
    void configureMasterConnection();
};

/// The shared data module of the running program (set in main() only).
extern TFSDM *FSDM;

/// A setting read through the running program's data module; empty while none exists yet (no
/// default is applied and nothing is stored).
QString ReadConfigValue(const QString &section, const QString &key, const QString &defaultValue);

namespace vp {

/// A file that could not be opened or written; the message names the file.
class FileError : public std::runtime_error
{
public:
    explicit FileError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

/// The text editor and calculator programs the Windows names stand for on this system: a Windows
/// name is mapped to the first installed program of its kind; any other text names the program
/// itself, optionally followed by arguments. Empty when nothing is found.
QStringList externalProgramCommand(const QString &setting);

/// The list file name of a combo box: the file name or, when empty, the component name + ".txt";
/// ".txt" is appended when the name does not contain it.
QString comboListFileName(const QString &componentName, const QString &fileName);

/// True for a name that is one plain file or folder name (no separator, not "." or "..").
bool isPlainPathComponent(const QString &name);

} // namespace vp
