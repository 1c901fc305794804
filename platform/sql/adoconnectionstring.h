// ADO connection strings, as the program stores them, turned into driver settings.
#pragma once

#include "platform/sql/sqlconnection.h"

#include <QList>
#include <QPair>
#include <QString>

namespace vp::sql {

/// The keys and values of an ADO connection string ("Provider=SQLOLEDB.1;Data Source=...").
/// Keys are found without regard to letter case; values may be quoted with ' or ".
class AdoConnectionString
{
public:
    AdoConnectionString() = default;
    explicit AdoConnectionString(const QString &text);

    QString value(const QString &key) const;
    bool contains(const QString &key) const;
    bool isEmpty() const { return m_items.isEmpty(); }
    const QList<QPair<QString, QString>> &items() const { return m_items; }

    /// Sets a key's value (a new key goes to the end); an empty value removes the key.
    void setValue(const QString &key, const QString &value);
    /// Moves a key to the front (the provider leads every connection string of the program).
    void moveToFront(const QString &key);
    /// The text again, values quoted where they need it.
    QString toString() const;

    /// Provider names SQLOLEDB and SQLOLEDB.1: the configured database server.
    bool isServerProvider() const;
    /// Microsoft.Jet.OLEDB.*: a local database file.
    bool isFileProvider() const;

private:
    qsizetype indexOf(const QString &key) const;
    QList<QPair<QString, QString>> m_items;
};

/// Where the configured server is, as [SQL Server Params] says it for the chosen engine.
struct ServerConfig
{
    Engine engine = Engine::SqlServer;
    /// "Server Name": host, host\instance or host,port (SQL Server); host[:port][/database]
    /// (PostgreSQL); the folder of the database files, relative to the data folder (SQLite).
    QString serverName;
    /// The data folder, against which relative SQLite folders and database files are resolved.
    QString dataFolder;
    /// What NEMRASETUP and the other named databases are on this server.
    DatabaseNames names;
};

/// Driver settings for a database on the configured server. An empty database reaches the
/// server itself (server-level statements).
DriverSettings serverDriverSettings(const ServerConfig &server, const QString &database,
    const QString &user, const QString &password);

/// Driver settings for a stored ADO connection string: a server provider means the configured
/// server (with the string's catalog, user and password), the Jet provider a local SQLite file.
/// Throws SqlError for a provider that this program cannot reach.
DriverSettings driverSettingsFromAdo(const QString &connectionString, const ServerConfig &server);

/// The default SQLite folder of server mode and the PostgreSQL database that holds the schemas.
inline constexpr QStringView DefaultSqliteFolder = u"DB";
inline constexpr QStringView DefaultPostgresDatabase = u"virodora";

} // namespace vp::sql
