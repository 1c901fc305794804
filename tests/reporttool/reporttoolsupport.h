// What the reporting tool's tests share: a data module with the report tables, a second
// database standing for the central report server, and definitions on them.
#pragma once

#include "reports/tool/tcrvreportdesigner.h"
#include "tests/core/coresupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vp::test {

using namespace Qt::StringLiterals;

/// A started data module whose set-up database holds RT_REPORTS and RT_USERRIGHTS.
struct ToolFixture : CoreFixture
{
    void startTool()
    {
        start();
        CreateReportTables(sdm->DB);
    }

    /// A definition of module 8 on the main connection.
    std::unique_ptr<TCrvReportDesigner> newDefinition(const QString &caption)
    {
        auto d = NewReportDesigner(*sdm, 8, caption);
        d->Cnn = &sdm->DB;
        d->CnnList = &sdm->DB;
        return d;
    }
};

/// The central report server of a test: CORVANAVERITAK and STD_REPORTS as a second database of
/// the test's server (files of its SQLite folder, or a private PostgreSQL schema), reached
/// through the tool's central connection settings.
class CentralServer
{
public:
    explicit CentralServer(ToolFixture &fx)
        : m_fx(fx)
    {
        const vp::sql::DriverSettings s = fx.db->settings();
        vp::sql::DatabaseNames names = s.names;
        if (s.engine == vp::sql::Engine::SQLite) {
            for (const char *name : { "CORVANAVERITAK", "STD_REPORTS" }) {
                QFile f(QDir(s.path).filePath(QString::fromLatin1(name) + u".sqlite"_s));
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
        } else {
            m_schema = u"vpt_%1_central"_s.arg(QCoreApplication::applicationPid());
            names.targets.insert(u"CORVANAVERITAK"_s, m_schema);
            names.targets.insert(u"STD_REPORTS"_s, m_schema);
            vp::sql::DriverSettings admin = s;
            admin.names = names;
            admin.database.clear();
            vp::sql::SqlConnection c(u"vptest-central-admin"_s);
            c.setSettings(admin);
            c.open();
            c.native(u"DROP SCHEMA IF EXISTS \"%1\" CASCADE"_s.arg(m_schema));
            c.createDatabase(u"STD_REPORTS"_s);
            fx.sdm->WriteConfigValue(vp::reporttool::SettingsSection.toString(),
                vp::reporttool::CentralLoginKey.toString(), s.user);
            if (!s.password.isEmpty())
                fx.sdm->WriteConfigValue(vp::reporttool::SettingsSection.toString(),
                    vp::reporttool::CentralPasswordKey.toString(), s.password);
        }
        fx.sdm->setDatabaseNames(names);
        connection = vp::reporttool::CentralConnection(*fx.sdm, u"vptest-central"_s);
        connection->open();
        CreateReportTables(*connection, u"STD_REPORTS"_s);
    }
    ~CentralServer()
    {
        connection.reset();
        if (m_schema.isEmpty())
            return;
        try {
            vp::sql::DriverSettings admin = m_fx.db->settings();
            admin.database.clear();
            vp::sql::SqlConnection c(u"vptest-central-drop"_s);
            c.setSettings(admin);
            c.open();
            c.native(u"DROP SCHEMA IF EXISTS \"%1\" CASCADE"_s.arg(m_schema));
        } catch (const vp::sql::SqlError &e) {
            qWarning("could not drop the central schema: %s", qPrintable(e.message()));
        }
    }

    /// The central connection as the tool builds it, open.
    std::unique_ptr<vp::sql::SqlConnection> connection;

private:
    ToolFixture &m_fx;
    QString m_schema;
};

/// The row of RT_REPORTS with the GUID, every column by name (upper case); empty without one.
inline QVariantMap reportRow(
    vp::sql::SqlConnection &c, const QString &database, const QString &guid)
{
    QSqlQuery q
        = c.query(u"SELECT * FROM %1..RT_REPORTS WHERE [GUID] = '%2'"_s.arg(database, guid));
    QVariantMap row;
    if (!q.next())
        return row;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        row.insert(r.fieldName(i).toUpper(), q.value(i));
    return row;
}

inline int reportRows(vp::sql::SqlConnection &c, const QString &database)
{
    return c.scalar(u"SELECT COUNT(*) FROM %1..RT_REPORTS"_s.arg(database)).toInt();
}

} // namespace vp::test

/// Declares `fx`, a started ToolFixture on `engine` (skipped like VP_TEST_DATABASE).
#define VP_TOOL_FIXTURE(fx, engine)                                                                \
    VP_TEST_DATABASE(fx##Db, engine);                                                              \
    vp::test::ToolFixture fx;                                                                      \
    fx.db = std::move(fx##Db);                                                                     \
    VP_VERIFY_SQL(fx.startTool());
