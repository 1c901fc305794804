// Fresh databases for tests: a SQLite folder or private PostgreSQL schemas, from one test body.
#pragma once

#include "platform/sql/sqlconnection.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace vp::test {

/// "sqlite" and "postgres": the engines every database test runs on.
QStringList testEngines();

/// A fresh company database and set-up database, private to this test process, on one engine.
/// SQLite: files "<company>.sqlite" and "NEMRASETUP.sqlite" in a temporary folder.
/// PostgreSQL: two new schemas in the database named by VP_TEST_PG (a libpq connection text),
/// dropped again when the object goes.
class TestDatabase
{
public:
    /// Null with the reason in whyNot when the engine is not available here.
    static std::unique_ptr<TestDatabase> create(const QString &engine, QString *whyNot);
    ~TestDatabase();

    vp::sql::Engine engine() const { return m_settings.engine; }
    /// The company database's T-SQL name (the catalog the code sees).
    QString companyDatabase() const { return m_company; }
    /// Settings that open the company database, with NEMRASETUP mapped to the private one.
    vp::sql::DriverSettings settings() const { return m_settings; }
    /// A new open connection on the company database.
    std::unique_ptr<vp::sql::SqlConnection> connect();
    /// A folder private to this database (the data folder of a test).
    QString folder() const { return m_dir.path(); }
    /// Writes a connection file (Database.Ini) into `dataFolder` that reaches this database in
    /// server mode, so that the program's own connection set-up opens it.
    void writeConnectionFile(const QString &dataFolder) const;

private:
    TestDatabase() = default;
    QTemporaryDir m_dir;
    vp::sql::DriverSettings m_settings;
    QString m_company;
    QString m_setupSchema;
    int m_connections = 0;
};

/// Adds the column "engine" to the current _data() table.
void addEngineColumn();
/// Starts a row "<engine>/<name>" with the engine filled in; stream the other columns after it.
QTestData &newEngineRow(const QString &engine, const char *name);
/// The whole _data() table of a test that runs once per engine and has no other column: the
/// column "engine" and a row "<engine>/<name>" for each engine.
void engineRows(const char *name);

} // namespace vp::test

/// Declares `var` as the TestDatabase of `engine`; skips the row when the engine is missing,
/// except in CI (CI=true), where a missing PostgreSQL is a failure.
#define VP_TEST_DATABASE(var, engine)                                                              \
    QString var##WhyNot;                                                                           \
    auto var = vp::test::TestDatabase::create(engine, &var##WhyNot);                               \
    if (!var) {                                                                                    \
        if (qEnvironmentVariable("CI") == QLatin1String("true"))                                   \
            QFAIL(qPrintable(var##WhyNot));                                                        \
        QSKIP(qPrintable(var##WhyNot));                                                            \
    }

/// QVERIFY for a statement that throws vp::sql::SqlError: prints the driver's error.
#define VP_VERIFY_SQL(statement)                                                                   \
    do {                                                                                           \
        try {                                                                                      \
            statement;                                                                             \
        } catch (const vp::sql::SqlError &e) {                                                     \
            QFAIL(qPrintable(QStringLiteral(#statement ": ") + e.message()));                      \
        }                                                                                          \
    } while (false)
