// Databases a test creates on the test server: unique names, own connections, clean-up.
#pragma once

#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <QStringList>

#include <memory>

namespace vp::test {

/// A name of letters and digits that no other test process uses.
inline QString uniqueDatabaseName(const char *tag)
{
    static int n = 0;
    return QStringLiteral("T%1%2%3")
        .arg(QCoreApplication::applicationPid())
        .arg(QString::fromLatin1(tag))
        .arg(++n);
}

/// A connection of its own on one database of the test server (the server level when empty).
inline std::unique_ptr<vp::sql::SqlConnection> connectToDatabase(
    const TestDatabase &db, const QString &database)
{
    static int n = 0;
    auto c = std::make_unique<vp::sql::SqlConnection>(QStringLiteral("servertest-%1").arg(++n));
    vp::sql::DriverSettings s = db.settings();
    s.database = database;
    c->setSettings(s);
    c->open();
    return c;
}

/// The databases of the server that belong to this test process: other processes create and
/// drop theirs on the shared PostgreSQL server at the same time.
inline QStringList ownDatabases(const TestDatabase &db)
{
    const QString pid = QString::number(QCoreApplication::applicationPid());
    QStringList names = connectToDatabase(db, QString())->databases();
    if (db.engine() == vp::sql::Engine::PostgreSQL)
        names.removeIf([&](const QString &n) { return !n.contains(pid); });
    return names;
}

/// Drops the databases a test created (the SQLite files go with the temporary folder).
struct CreatedDatabases
{
    TestDatabase &db;
    QStringList names;
    ~CreatedDatabases()
    {
        if (db.engine() != vp::sql::Engine::PostgreSQL)
            return;
        try {
            auto admin = connectToDatabase(db, QString());
            for (const QString &n : names)
                admin->dropDatabase(n);
        } catch (const vp::sql::SqlError &) {
        }
    }
};

} // namespace vp::test
