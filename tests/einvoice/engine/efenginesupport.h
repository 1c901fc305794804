// What the e-invoice engine tests share: recorded messages, a database as the engine's
// connections, the engine's dialogs set for one test, rows written and read as maps, and the start
// of a fixture in a test function.
#pragma once

#include "core/tabledefs.h"
#include "core/userinteraction.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/model/tefaturaentegratorbase.h"
#include "einvoice/util/eferror.h"
#include "platform/sql/adoconnectionstring.h"
#include "platform/sql/sqlconnection.h"
#include "tests/support/testdatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantMap>

#include <memory>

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

/// Sets the engine's dialogs for as long as it lives.
struct UiReset
{
    explicit UiReset(vp::EfEngineUi *ui) { vp::setEfEngineUi(ui); }
    ~UiReset() { vp::setEfEngineUi(nullptr); }
};

/// A fresh test database on `engine` with the tables of the controller's settings, counters and
/// branches, and a connection to it; false (and why) when the engine is missing.
inline bool openEfDatabase(const QString &engine, std::unique_ptr<TestDatabase> &db,
    std::unique_ptr<vp::sql::SqlConnection> &c, QString *whyNot)
{
    db = TestDatabase::create(engine, whyNot);
    if (!db)
        return false;
    c = db->connect();
    vp::ensureTable(*c, vp::tables::config());
    vp::ensureTable(*c, vp::tables::sayaclar());
    vp::ensureTable(*c, vp::tables::subeler());
    return true;
}

/// Inserts one row of the columns and values given.
inline void insertRow(vp::sql::SqlConnection &c, const QString &table, const QVariantMap &values)
{
    using namespace Qt::StringLiterals;
    QStringList marks(values.size(), u"?"_s);
    c.execute(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
                  table, values.keys().join(u", "_s), marks.join(u", "_s)),
        values.values());
}

/// The first row of a query by its column names in upper case; empty when there is none.
inline QVariantMap row(
    vp::sql::SqlConnection &c, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery &q = c.query(sql, values);
    QVariantMap out;
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            out.insert(r.fieldName(i).toUpper(), r.value(i));
    }
    q.finish();
    return out;
}

/// Declares the fixture `fx` of `Type` in a test function and starts it: `fx.start(args...,
/// &whyNot)`. Skips when the engine is missing, except in CI; any other failure fails the test with
/// the messages the fixture's `ui` recorded.
#define VP_START_FIXTURE(Type, fx, ...)                                                            \
    Type fx;                                                                                       \
    {                                                                                              \
        QString whyNot;                                                                            \
        bool started = false;                                                                      \
        try {                                                                                      \
            started = fx.start(__VA_ARGS__, &whyNot);                                              \
        } catch (const vp::EfError &e) {                                                           \
            whyNot = e.message();                                                                  \
        } catch (const vp::sql::SqlError &e) {                                                     \
            whyNot = e.message();                                                                  \
        }                                                                                          \
        if (!started) {                                                                            \
            if (!fx.db && qEnvironmentVariable("CI") != QLatin1String("true"))                     \
                QSKIP(qPrintable(whyNot));                                                         \
            QFAIL(qPrintable(whyNot + fx.ui.messages.join(u'\n')));                                \
        }                                                                                          \
    }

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
