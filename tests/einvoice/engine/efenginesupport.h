// What the e-invoice engine tests share: recorded messages and a database as the engine's
// connections.
#pragma once

#include "core/userinteraction.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/model/tefaturaentegratorbase.h"
#include "platform/sql/adoconnectionstring.h"
#include "tests/support/testdatabase.h"

#include <QStringList>

namespace vp::test {

/// Records every message; answers no to every question.
class RecordingInteraction : public vp::UserInteraction
{
public:
    QStringList messages;
    void showMessage(vp::MessageKind, const QString &text) override { messages.append(text); }
    bool confirm(const QString &) override { return false; }
    bool chooseDatabase() override { return false; }
};

/// Clears the engine-wide connections when it goes, so that no row leaves them to the next.
struct EngineConnectionsReset
{
    ~EngineConnectionsReset()
    {
        TEFaturaEntegratorBase::SetLogConnection(nullptr);
        TEFaturaEntegratorBase::SetConnections(nullptr, nullptr);
        vp::setEfInteraction(nullptr);
    }
};

/// The company database of a test database (by its settings and name) as the ADO connection
/// string the program keeps; the engine's server settings are handed to the e-invoice controller
/// first, so that the string resolves to the test database.
inline QString efAdoFor(const vp::sql::DriverSettings &s, const QString &companyDatabase)
{
    using namespace Qt::StringLiterals;
    vp::sql::ServerConfig server;
    server.engine = s.engine;
    server.names = s.names;
    QString ado
        = u"Provider=SQLOLEDB.1;Persist Security Info=True;Initial Catalog="_s + companyDatabase;
    if (s.engine == vp::sql::Engine::SQLite) {
        server.serverName = s.path;
        ado += u";Data Source="_s + s.path;
    } else {
        server.serverName = u"%1:%2/%3"_s.arg(s.host).arg(s.port).arg(s.serverDatabase);
        ado += u";User ID="_s + s.user + u";Password="_s + s.password + u";Data Source="_s
            + server.serverName;
    }
    TEFaturaEntegrator::setServer(server);
    return ado;
}

inline QString efAdoFor(const TestDatabase &db)
{
    return efAdoFor(db.settings(), db.companyDatabase());
}

} // namespace vp::test
