/*
 * Gives a database test its own databases on SQLite or PostgreSQL and supplies the rows that run
 * one test body on both. create() makes the empty databases and keeps the settings that reach
 * them; connect() and writeConnectionFile() then work from those settings. Names built from the
 * process id and a counter keep PostgreSQL schemas of parallel runs apart. The destructor drops
 * those schemas, while SQLite files go with their temporary folder.
 */
#include "tests/support/testdatabase.h"

#include "platform/ini/inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace vp::test {

namespace {

    // Counts from 1 within this process; joined with the process id it gives tags such as
    // vpt_4711_1.
    int nextNumber()
    {
        static int n = 0;
        return ++n;
    }

    // The libpq connection text of VP_TEST_PG ("host=... port=... dbname=... user=...
    // password=...").
    QHash<QString, QString> parseConninfo(const QString &text)
    {
        // Splits at spaces, so a value must not contain one. Only the first = separates, so
        // password=a=b gives "a=b"; a part without a key is ignored.
        QHash<QString, QString> values;
        const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            const qsizetype eq = part.indexOf(u'=');
            if (eq > 0)
                values.insert(part.left(eq).toLower(), part.mid(eq + 1));
        }
        return values;
    }

} // namespace

QStringList testEngines() { return { u"sqlite"_s, u"postgres"_s }; }

void addEngineColumn() { QTest::addColumn<QString>("engine"); }

QTestData &newEngineRow(const QString &engine, const char *name)
{
    // The row name is only needed during the call, as QtTest keeps its own copy of it.
    const QByteArray row = engine.toUtf8() + '/' + name;
    return QTest::newRow(row.constData()) << engine;
}

void engineRows(const char *name)
{
    addEngineColumn();
    for (const QString &e : testEngines())
        newEngineRow(e, name);
}

std::unique_ptr<TestDatabase> TestDatabase::create(const QString &engine, QString *whyNot)
{
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<TestDatabase> t(new TestDatabase);
    const int n = nextNumber();
    const QString tag = u"vpt_%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(n);
    if (engine == u"sqlite"_s) {
        if (!t->m_dir.isValid()) {
            *whyNot = u"no temporary folder"_s;
            return nullptr;
        }
        const QString folder = QDir(t->m_dir.path()).filePath(u"DB"_s);
        QDir().mkpath(folder);
        t->m_company = u"FIRMA01"_s;
        // Opening for writing creates the file, and SQLite takes a file of zero length as an empty
        // database.
        for (const QString &name : { t->m_company, QString(u"NEMRASETUP"_s) }) {
            QFile f(QDir(folder).filePath(name + u".sqlite"_s));
            if (!f.open(QIODevice::WriteOnly)) {
                *whyNot = f.errorString();
                return nullptr;
            }
        }
        t->m_settings.engine = vp::sql::Engine::SQLite;
        t->m_settings.path = folder;
        t->m_settings.database = t->m_company;
        return t;
    }
    if (engine == u"postgres"_s) {
        const QString conninfo = qEnvironmentVariable("VP_TEST_PG");
        if (conninfo.isEmpty()) {
            *whyNot = u"VP_TEST_PG is not set: no PostgreSQL server for this run"_s;
            return nullptr;
        }
        const auto info = parseConninfo(conninfo);
        vp::sql::DriverSettings s;
        s.engine = vp::sql::Engine::PostgreSQL;
        // Keys absent from the connection text fall back to these defaults; the password falls
        // back to an empty one.
        s.host = info.value(u"host"_s, u"127.0.0.1"_s);
        s.port = info.value(u"port"_s, u"5432"_s).toInt();
        s.serverDatabase = info.value(u"dbname"_s, u"virodora"_s);
        s.user = info.value(u"user"_s, u"postgres"_s);
        s.password = info.value(u"password"_s);
        t->m_company = tag.toUpper() + u"_FIRMA"_s;
        t->m_setupSchema = tag + u"_setup"_s;
        // Must be in place before the admin connection opens: the code names NEMRASETUP, and this
        // entry leads it to the private schema.
        s.names.targets.insert(u"NEMRASETUP"_s, t->m_setupSchema);
        try {
            vp::sql::SqlConnection admin(u"vptest-admin-"_s + tag);
            admin.setSettings(s);
            admin.open();
            admin.createDatabase(t->m_company);
            admin.createDatabase(u"NEMRASETUP"_s);
        } catch (const vp::sql::SqlError &e) {
            *whyNot = u"PostgreSQL: "_s + e.message();
            return nullptr;
        }
        // Set only now, because the company database did not exist yet when the admin connection
        // opened.
        s.database = t->m_company;
        t->m_settings = s;
        return t;
    }
    *whyNot = u"unknown engine "_s + engine;
    return nullptr;
}

// Only PostgreSQL needs work here; the temporary folder removes itself with m_dir.
TestDatabase::~TestDatabase()
{
    if (m_settings.engine != vp::sql::Engine::PostgreSQL)
        return;
    // An exception leaving a destructor would end the test program, so a failed drop becomes a
    // warning.
    try {
        vp::sql::DriverSettings s = m_settings;
        // Connects without the company database, the one about to be dropped. The copied settings
        // still map NEMRASETUP to the private schema.
        s.database.clear();
        vp::sql::SqlConnection admin(u"vptest-drop-"_s + m_company);
        admin.setSettings(s);
        admin.open();
        admin.dropDatabase(m_company);
        admin.dropDatabase(u"NEMRASETUP"_s);
    } catch (const vp::sql::SqlError &e) {
        qWarning("could not drop test schemas: %s", qPrintable(e.message()));
    }
}

void TestDatabase::writeConnectionFile(const QString &dataFolder) const
{
    vp::IniFile ini(QDir(dataFolder).filePath(u"Database.Ini"_s));
    ini.setValue(u"Database"_s, u"SQL Server 2000"_s, u"1"_s);
    const QString params = u"SQL Server Params"_s;
    if (m_settings.engine == vp::sql::Engine::SQLite) {
        ini.setValue(params, u"Server Type"_s, u"SQLite"_s);
        ini.setValue(params, u"Server Name"_s, m_settings.path);
    } else {
        ini.setValue(params, u"Server Type"_s, u"PostgreSQL"_s);
        ini.setValue(params, u"Server Name"_s,
            u"%1:%2/%3"_s.arg(m_settings.host).arg(m_settings.port).arg(m_settings.serverDatabase));
        ini.setValue(params, u"Login Name"_s, m_settings.user);
    }
    ini.setValue(params, u"Database Name"_s, m_company);
    ini.save(true);
}

// The counter gives the connections of this object different names, so several can be open at
// once. An SqlError from open() goes on to the caller.
std::unique_ptr<vp::sql::SqlConnection> TestDatabase::connect()
{
    auto c = std::make_unique<vp::sql::SqlConnection>(
        u"vptest-%1-%2"_s.arg(m_company).arg(++m_connections));
    c->setSettings(m_settings);
    c->open();
    return c;
}

} // namespace vp::test
