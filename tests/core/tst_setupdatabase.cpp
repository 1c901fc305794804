// The set-up database: its creation with every table, the language rows and the company table.
#include "core/passwordscramble.h"
#include "core/setupdatabase.h"
#include "core/setuptables.h"
#include "tests/core/coresupport.h"

#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Takes NEMRASETUP off the server, as on a server that never had a company database.
void dropSetupDatabase(TFSDM &sdm)
{
    // A server such as PostgreSQL refuses to drop a database that still has a session in it, so
    // both connections are closed first. DB is then opened afresh just to send the drop, and
    // closed again so that the code under test starts without an open connection.
    sdm.DBSetup.close();
    sdm.DB.close();
    sdm.DB.ensureOpen();
    sdm.DB.dropDatabase(u"NEMRASETUP"_s);
    sdm.DB.close();
}

// Brings a list of names into one form, so that two lists compare equal whatever letter case or
// order the server reports. The list is taken by value, which leaves the caller's own untouched.
// Duplicates stay: a name reported twice still makes the comparison fail.
QStringList upper(QStringList names)
{
    for (QString &n : names)
        n = n.toUpper();
    // Sorting has to follow the folding, because the default sort is case sensitive: "a" and "B"
    // would come out as B, a, but as A, B once both are upper case.
    names.sort();
    return names;
}

// Gives the names a table definition declares in the same folded and sorted form as the server's
// column list, so the two can be compared directly.
QStringList declaredColumns(const vp::TableDef &t)
{
    QStringList names;
    for (const vp::ColumnDef &c : t.columns)
        names << c.name;
    return upper(names);
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name and "_data", here at least
// one row per test engine. A test builds its fixture fx, works through fx.sdm and reads the
// messages shown to the user from fx.ui.messages, so an empty list there means the routine had
// nothing to report.
class TstSetupDatabase : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the program identity is set before any
    // fixture is built.
    void initTestCase() { vp::setThisProgramIdentity(); }

    void createsEveryTableAndTheLanguages_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<bool>("setupMissing");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "server-without-setup-database") << true;
            vp::test::newEngineRow(e, "setup-database-with-some-tables") << false;
        }
    }
    // Creation has to give the same result from both starting points: no set-up database at all,
    // and one that already holds part of the tables.
    void createsEveryTableAndTheLanguages()
    {
        QFETCH(QString, engine);
        QFETCH(bool, setupMissing);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        if (setupMissing) {
            VP_VERIFY_SQL(dropSetupDatabase(sdm));
            // Proves that the database is really gone. Without this the existence check after the
            // creation could pass on a database that had been there all along.
            QVERIFY(!sdm.DatabaseExistsOnServer(u"NEMRASETUP"_s));
        }

        QVERIFY(vp::CreateSetupDatabase(sdm));
        QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'\n')));
        QVERIFY(sdm.DatabaseExistsOnServer(u"NEMRASETUP"_s));
        // Walks the declared tables instead of a list of names kept here, so a table added to the
        // declaration is checked without a change to this test.
        for (const vp::TableDef &t : vp::tables::setup::all()) {
            QVERIFY2(sdm.DBSetup.tableExists(t.name), qPrintable(t.name));
            // The lists must be equal, so a column too many on the server fails as well as a
            // missing one.
            QCOMPARE(upper(sdm.DBSetup.tableColumns(t.name)), declaredColumns(t));
        }

        QStringList languages;
        QSqlQuery q;
        VP_VERIFY_SQL(
            q = sdm.DBSetup.query(u"SELECT LANGCODE, LANGNAME FROM LANGCODE ORDER BY LANGNAME"_s));
        // The code is trimmed, so padding after it does not count, while the name is compared
        // exactly as stored.
        while (q.next())
            languages << q.value(0).toString().trimmed() + u'=' + q.value(1).toString();
        // The rows come in the order of the names, not of the codes: FA stands between IT and RU
        // because its name is PERSIAN.
        QCOMPARE(languages,
            QStringList({ u"AR=ARABIC"_s, u"DE=DEUTSCH"_s, u"NL=DUTCH"_s, u"EN=ENGLISH"_s,
                u"FR=FRENCH"_s, u"IT=ITALIAN"_s, u"FA=PERSIAN"_s, u"RU=RUSSIAN"_s, u"TH=THAI"_s,
                u"TR=TURKCE"_s }));

        // The dictionary keeps one row per program, kind and Turkish text.
        const QString insert
            = u"INSERT INTO LANGDICT (APPNAME, [TYPE], TR, EN) VALUES ('VIRODORA', 1, 'Kapat', '%1')"_s;
        // The two inserts differ in the EN text alone. The first is accepted and the second must
        // break the unique key, which shows that the translation is not part of that key.
        VP_VERIFY_SQL(sdm.DBSetup.execute(insert.arg(u"Close"_s)));
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, sdm.DBSetup.execute(insert.arg(u"Shut"_s)));

        // A second run (another company's creation) leaves the rows as they are.
        QVERIFY(vp::CreateSetupDatabase(sdm));
        // Ten are the languages listed above, so the second run added none. LANGDICT holds one row
        // because the refused insert left nothing behind.
        QCOMPARE(sdm.DBSetup.scalar(u"SELECT COUNT(*) FROM LANGCODE"_s).toInt(), 10);
        QCOMPARE(sdm.DBSetup.scalar(u"SELECT COUNT(*) FROM LANGDICT"_s).toInt(), 1);
    }

    void languagesOnlyIntoAnEmptyTable_data() { vp::test::engineRows("one-language-present"); }
    // A single language already present must keep the standard rows out: the count stays 1 and the
    // user's own spelling of the name survives.
    void languagesOnlyIntoAnEmptyTable()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // LANGDICT is ensured here, while LANGCODE is written to straight away, so the fixture's
        // set-up database must already contain that table.
        VP_VERIFY_SQL(vp::ensureTable(sdm.DBSetup, vp::tables::langdict()));
        VP_VERIFY_SQL(sdm.DBSetup.execute(
            u"INSERT INTO LANGCODE (LANGCODE, LANGNAME) VALUES ('TR', 'TÜRKÇE')"_s));
        QVERIFY(vp::PrepareLanguageTables(sdm));
        QCOMPARE(sdm.DBSetup.scalar(u"SELECT COUNT(*) FROM LANGCODE"_s).toInt(), 1);
        // The index must be there although the language rows were skipped: one step does not
        // depend on the other.
        QVERIFY(sdm.DBSetup.indexExists(u"LANGDICT"_s, u"LANGDICT_IDX"_s));
    }

    void languagesRefusedWithoutSetupDatabase_data() { vp::test::engineRows("no-setup-database"); }
    void languagesRefusedWithoutSetupDatabase()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(dropSetupDatabase(sdm));
        QVERIFY(!vp::PrepareLanguageTables(sdm));
        // The whole list is compared, so exactly one message may appear, with this text.
        QCOMPARE(
            fx.ui.messages, QStringList { u"Tablo bulunamadı önce genel bakımı çalıştırınız."_s });
        // The refusal must not create the database as a side effect of trying to connect to it.
        QVERIFY(!sdm.DatabaseExistsOnServer(u"NEMRASETUP"_s));
    }

    void companyTableKeepsNoPassword_data() { vp::test::engineRows("password-in-connection-file"); }
    void companyTableKeepsNoPassword()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // The test servers do not ask for it, so the connection still opens.
        sdm.WriteDatabaseIniValue(
            u"SQL Server Params"_s, u"Pswd Encrypted"_s, ScramblePassword(u"Gizli;42"_s));
        // The connection is closed and opened again so that its string is built with the value
        // just written.
        sdm.DB.close();
        VP_VERIFY_SQL(sdm.DB.ensureOpen());
        // Shows that the password really is in the live connection string. Without this check its
        // absence from the stored string further down would prove nothing.
        QVERIFY(sdm.DB.ConnectionString().contains(u"Gizli;42"_s));

        QVERIFY(vp::CreateCompanyTable(sdm));
        QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'\n')));
        QSqlQuery q;
        VP_VERIFY_SQL(q = sdm.DBSetup.query(u"SELECT SIRKETADI, SIRKETCS FROM SIRKETLER"_s));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), fx.db->companyDatabase());
        const QString stored = q.value(1).toString();
        // Searches for the part before the semicolon, so a password that was quoted or cut at the
        // semicolon would be found too.
        QVERIFY2(!stored.contains(u"Gizli"_s), qPrintable(stored));
        // The string is parsed rather than compared as text, so the order of its parts does not
        // matter.
        const vp::sql::AdoConnectionString cs(stored);
        QCOMPARE(cs.value(u"Initial Catalog"_s), fx.db->companyDatabase());
        QCOMPARE(cs.value(u"User ID"_s), sdm.Settings.LoginName);
        // The company must be recorded in one row, not more.
        QVERIFY(!q.next());

        // The table exists now: a second call records nothing.
        QVERIFY(!vp::CreateCompanyTable(sdm));
        QCOMPARE(sdm.DBSetup.scalar(u"SELECT COUNT(*) FROM SIRKETLER"_s).toInt(), 1);
    }
};

// Runs the tests with a QCoreApplication, without a GUI. The moc file is included below because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TstSetupDatabase)
#include "tst_setupdatabase.moc"
