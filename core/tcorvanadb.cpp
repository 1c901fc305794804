/*
 * Keeps a connection string together with the server it is resolved against, and turns the two,
 * with both timeouts, into driver settings whenever a string is set.
 */
#include "core/tcorvanadb.h"

TCorvanaDB::TCorvanaDB(const QString &name)
    : vp::sql::SqlConnection(name)
{
}

void TCorvanaDB::setServer(const vp::sql::ServerConfig &server) { m_server = server; }

void TCorvanaDB::SetConnectionString(const QString &connectionString)
{
    m_connectionString = connectionString;
    if (connectionString.trimmed().isEmpty()) {
        clearSettings();
        return;
    }
    vp::sql::DriverSettings s = vp::sql::driverSettingsFromAdo(connectionString, m_server);
    s.connectTimeoutSeconds = ConnectionTimeout;
    s.commandTimeoutSeconds = CommandTimeout;
    setSettings(s);
}
