// The shared data module: the connections, their settings and events, and the settings store.
#pragma once

#include "core/tcorvanadb.h"
#include "core/userinteraction.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QStringList>

/// The connection settings read from the connection file, one set per program.
struct TConnectionSettings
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
    TCorvanaDB CentralDB;

    TConnectionSettings Settings;
    /// The connection string of the company chosen at login (empty until then).
    QString CompanyConnectionString;
    /// Set while a new database is created.
    QString DatabaseNameOverride;

    // The connection file.
    QString DatabaseIniPath() const;
    QString ReadDatabaseIniValue(const QString &section, const QString &key, const QString &defaultValue);
    void WriteDatabaseIniValue(const QString &section, const QString &key, const QString &value);

    void LoadConnectionSettings();
    QString ReadDbPassword();
    QString DefaultSqlServerName();
    void ReadInstalledSqlInstances(QStringList &instances);
    QString GetLocalComputerName();
    QString BuildSqlConnectionString(const QString &databaseName);
    bool ConfigureConnection(TCorvanaDB &connection, const QString &databaseName);
    void PrepareMainConnection(TCorvanaDB &connection);
    void FinishTransactionLog(const QString &result, const vp::sql::SqlError *error);

    /// The configured server: engine, server name and the data folder, as the connections use it.
    vp::sql::ServerConfig ServerConfiguration() const;
    /// What NEMRASETUP and the other named databases are on the configured engine.
    void SetDatabaseNames(const vp::sql::DatabaseNames &names);

    // Settings store.
    QString ReadConfigValue(const QString &section, const QString &key, const QString &defaultValue,
                            const QString &programName = {});
    void WriteConfigValue(const QString &section, const QString &key, const QString &value,
                          const QString &programName = {});
    void RemoveConfigCacheEntry(const QString &section, const QString &key);
    bool ClearConfigCache();

    // The SQL trace of the main window's SQL panel.
    void AddSqlTrace(const QString &line);
    bool SqlPanelOpen = false;
    QStringList SqlTrace;

    /// Reads the settings that the connections' events use (at creation, once connected).
    void ReadStartupSettings();

    bool TransactionLogging() const { return m_transactionLogging; }
    QString TransactionGuid() const { return m_transactionGuid; }

private:
    void wireEvents();
    void traceCommand(const QString &tsql);
    void transactionBegun();
    void copyTransactionCommand(const QString &tsql);
    void longCommandStarted(const QString &tsql);
    void longCommandFinished(const QString &tsql);
    void configureEntConnection();

    vp::UserInteraction &m_ui;
    vp::sql::DatabaseNames m_names;
    QHash<QString, QString> m_configCache;
    bool m_cacheCreated = false;

    bool m_transactionLogging = false;
    QString m_transactionGuid;

    bool m_longLogOn = false;
    double m_longLogLimit = 3;
    QElapsedTimer m_longTimer;
    QString m_longCommand;
};

/// The shared data module of the running program (set in main() only).
extern TFSDM *FSDM;
