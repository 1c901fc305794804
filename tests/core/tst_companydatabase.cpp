// A new company database: the standard tables, its company row, the set-up database beside it,
// and the refusals that create nothing.
#include "core/companydatabase.h"
#include "core/passwordscramble.h"
#include "core/setupdatabase.h"
#include "platform/sql/adoconnectionstring.h"
#include "tests/core/coresupport.h"
#include "tests/core/serverdatabases.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Upper case comes before the sort, so two lists compare equal whatever the letter case and order
// of their names. Duplicates stay and make a comparison fail.
QStringList sortedUpper(QStringList names)
{
    for (QString &n : names)
        n = n.toUpper();
    names.sort();
    return names;
}

// The user tables of the connected database, read from the engine's own catalogue. In LIKE an
// underscore matches any character, so it is escaped to leave out only names that begin with
// "sqlite_". The other query keeps to the current schema and leaves out views.
QStringList tablesOf(vp::sql::SqlConnection &c)
{
    QSqlQuery q = c.settings().engine == vp::sql::Engine::SQLite
        ? c.native(
            u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"_s)
        : c.native(u"SELECT table_name FROM information_schema.tables WHERE table_schema = "
                   u"current_schema() "
                   "AND table_type = 'BASE TABLE'"_s);
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return sortedUpper(names);
}

// Asks over a new connection at server level, so the answer depends neither on the module's
// connections nor on the database existing.
bool serverHas(vp::test::TestDatabase &db, const QString &name)
{
    return vp::test::connectToDatabase(db, QString())->databaseExists(name);
}

} // namespace

class TstCompanyDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    void createsStandardTablesAndCompanyRow_data()
    {
        // The engine column has to be added first, because newEngineRow fills it before the row's
        // own values are streamed in.
        vp::test::addEngineColumn();
        QTest::addColumn<bool>("firstOnServer");
        QTest::addColumn<bool>("makeDefault");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "first-company-on-server") << true << true;
            vp::test::newEngineRow(e, "next-company-kept-off-the-start") << false << false;
        }
    }
    void createsStandardTablesAndCompanyRow()
    {
        QFETCH(QString, engine);
        QFETCH(bool, firstOnServer);
        QFETCH(bool, makeDefault);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // Declared after the fixture, so it is destroyed first, while the test database it refers
        // to still exists.
        vp::test::CreatedDatabases created { *fx.db, {} };
        const QString params = u"SQL Server Params"_s;
        // A known password is put in the connection file so that the company row can be checked
        // below for not holding it in clear text.
        sdm.WriteDatabaseIniValue(params, u"Pswd Encrypted"_s, ScramblePassword(u"Gizli42"_s));
        // The fixture's start has already opened the set-up database and made some of its tables.
        // For the first company it must be gone, and it is closed first because a PostgreSQL
        // server refuses to drop a database that is in use.
        if (firstOnServer) {
            sdm.DBSetup.close();
            VP_VERIFY_SQL(sdm.DB.dropDatabase(u"NEMRASETUP"_s));
            QVERIFY(!sdm.DatabaseExistsOnServer(u"NEMRASETUP"_s));
        }
        // The one answer is for the question whether the new database should open at start.
        fx.ui.answers = { makeDefault };

        const QString name = vp::test::uniqueDatabaseName("C");
        // Noted before the creation, so that the clean-up also tries to drop a database left by a
        // creation that fails halfway.
        created.names << name;
        bool ok = false;
        VP_VERIFY_SQL(ok = sdm.CreateCompanyDatabase(name));
        QVERIFY(ok);
        // The whole list is compared, so any further message or question fails the test as well.
        QCOMPARE(fx.ui.messages,
            QStringList {
                u"Bu veritabanının açılışta otomatik olarak gelmesini ister misiniz.?"_s });
        QCOMPARE(sdm.ReadDatabaseIniValue(params, u"Database Name"_s, QString()),
            makeDefault ? name : fx.db->companyDatabase());
        QVERIFY(sdm.databaseNameOverride.isEmpty());

        // Exactly the standard tables, each with exactly its declared columns.
        std::unique_ptr<vp::sql::SqlConnection> company;
        VP_VERIFY_SQL(company = vp::test::connectToDatabase(*fx.db, name));
        QStringList expected;
        for (const vp::TableDef &t : vp::tables::standardCompanyTables())
            expected << t.name;
        // Equal lists rule out both a missing table and an extra one.
        QCOMPARE(tablesOf(*company), sortedUpper(expected));
        for (const vp::TableDef &t : vp::tables::standardCompanyTables()) {
            QStringList columns;
            for (const vp::ColumnDef &c : t.columns)
                columns << c.name;
            QCOMPARE(sortedUpper(company->tableColumns(t.name)), sortedUpper(columns));
        }
        // Keys come from the counter table of the new database.
        QCOMPARE(company->allocateKey(u"SUBELER"_s, u"SUBEID"_s), 1);

        // The set-up database is there with every table, the languages and this company.
        std::unique_ptr<vp::sql::SqlConnection> setup;
        VP_VERIFY_SQL(setup = vp::test::connectToDatabase(*fx.db, u"NEMRASETUP"_s));
        for (const vp::TableDef &t : vp::tables::setup::all())
            QVERIFY2(setup->tableExists(t.name), qPrintable(t.name));
        // The ten languages come only with a newly created set-up database. In the other row
        // LANGCODE exists already, empty from the fixture's start, and stays at 0.
        QCOMPARE(setup->scalar(u"SELECT COUNT(*) FROM LANGCODE"_s).toInt(), firstOnServer ? 10 : 0);
        QSqlQuery row
            = setup->query(u"SELECT SIRKETADI, SIRKETCS, KVSVERSION, MODUL FROM SIRKETLER"_s);
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), name);
        // The stored connection string must name the new database, even when the connection file
        // goes on naming the old one.
        const QString stored = row.value(1).toString();
        QVERIFY2(!stored.contains(u"Gizli42"_s), qPrintable(stored));
        QCOMPARE(vp::sql::AdoConnectionString(stored).value(u"Initial Catalog"_s), name);
        QVERIFY(row.value(2).isNull());
        QVERIFY(row.value(3).isNull());
        QVERIFY(!row.next());

        // The main connection opens on the database the connection file names.
        VP_VERIFY_SQL(sdm.DB.ensureOpen());
        QCOMPARE(sdm.DB.settings().database, makeDefault ? name : fx.db->companyDatabase());
    }

    // Each row gives a name, the state to prepare and the one message expected. An empty message
    // stands for a refusal without any word to the user.
    void refusalsCreateNothing_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("localFileMode");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("message");
        const QString exists = u"Bu veritabanı zaten mevcut!"_s;
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "local-file-mode")
                << u"Yeni"_s << true << false << u"SQL Server Gereklidir."_s;
            // The name stays empty here because the existing database gets its unique name only
            // when the test runs.
            vp::test::newEngineRow(e, "name-exists") << QString() << false << true << exists;
            // "lower" is a marker, not a database name: the test replaces it with the existing
            // name in small letters.
            vp::test::newEngineRow(e, "name-exists-in-other-case")
                << u"lower"_s << false << true << exists;
            vp::test::newEngineRow(e, "path-in-name")
                << u"..\\Firma"_s << false << false << vp::invalidDatabaseNameMessage();
            vp::test::newEngineRow(e, "quote-in-name")
                << u"A'];DROP"_s << false << false << vp::invalidDatabaseNameMessage();
            vp::test::newEngineRow(e, "digit-first")
                << u"1FIRMA"_s << false << false << vp::invalidDatabaseNameMessage();
            vp::test::newEngineRow(e, "empty-name-not-given")
                << u"  "_s << false << false << QString();
        }
    }
    void refusalsCreateNothing()
    {
        QFETCH(QString, engine);
        QFETCH(QString, name);
        QFETCH(bool, localFileMode);
        QFETCH(bool, existing);
        QFETCH(QString, message);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        vp::test::CreatedDatabases created { *fx.db, {} };
        if (existing) {
            const QString present = vp::test::uniqueDatabaseName("E");
            created.names << present;
            VP_VERIFY_SQL(sdm.DB.createDatabase(present));
            // With an existing database T4711E1, the marker row asks for t4711e1 and the other row
            // for T4711E1; both must be refused.
            name = name == u"lower"_s ? present.toLower() : present;
        }
        // The value 0 switches to the local file mode, in which creating a company database is
        // refused even for a valid name such as "Yeni".
        if (localFileMode)
            sdm.WriteDatabaseIniValue(u"Database"_s, u"SQL Server 2000"_s, u"0"_s);
        // Taken after the existing database was made, so that one does not count as a change.
        QStringList before;
        VP_VERIFY_SQL(before = vp::test::ownDatabases(*fx.db));

        bool aborted = false;
        bool result = true;
        // A refusal ends in one of two ways: local file mode and an existing name throw
        // SilentAbort after their message, while an invalid or blank name returns false. The
        // result starts as true so that a false can only come from the call.
        try {
            result = sdm.CreateCompanyDatabase(name);
        } catch (const vp::SilentAbort &) {
            aborted = true;
        }
        QCOMPARE(aborted, localFileMode || existing);
        if (!aborted)
            QVERIFY(!result);
        QCOMPARE(fx.ui.messages, message.isEmpty() ? QStringList() : QStringList { message });
        QCOMPARE(vp::test::ownDatabases(*fx.db), before);
        // On PostgreSQL ownDatabases lists only names containing the process id, which "Yeni" does
        // not, so this name is looked up on the server directly.
        if (localFileMode)
            QVERIFY(!serverHas(*fx.db, name));
        // Still no languages: the refusal came before anything was filled into the set-up
        // database.
        QCOMPARE(sdm.DBSetup.scalar(u"SELECT COUNT(*) FROM LANGCODE"_s).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TstCompanyDatabase)
#include "tst_companydatabase.moc"
