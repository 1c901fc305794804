// The program's database connection: a connection string and the logged-in user it works for.
#pragma once

#include "platform/sql/adoconnectionstring.h"
#include "platform/sql/sqlconnection.h"

#include <QString>

/// A connection of the shared data module. It is configured by an ADO connection string (as the
/// program builds and stores them), which the configured server turns into driver settings.
class TCorvanaDB : public vp::sql::SqlConnection
{
public:
    explicit TCorvanaDB(const QString &name);

    /// Code of the logged-in user; empty means nobody is logged in and nothing is audited.
    QString eUserCode;
    QString eUserLang;
    /// Branch id of the user, stamped on rows.
    QString eSUBEID;
    int eUserID = 0;

    QString ConnectionString() const { return m_connectionString; }
    /// Takes a connection string; an open connection is closed first. An empty text leaves the
    /// connection without settings. Throws vp::sql::SqlError for a provider it cannot reach.
    void SetConnectionString(const QString &connectionString);
    /// The default database of the connection ("AUTOLOG" for the log connection), if any.
    QString DefaultDatabase;
    /// The provider written into connection strings that this connection builds.
    QString Provider;
    int ConnectionTimeout = 15;
    int CommandTimeout = 30;

    /// Where "the configured server" of a connection string is; applies from the next
    /// SetConnectionString.
    const vp::sql::ServerConfig &server() const { return m_server; }
    void setServer(const vp::sql::ServerConfig &server);

private:
    QString m_connectionString;
    vp::sql::ServerConfig m_server;
};
