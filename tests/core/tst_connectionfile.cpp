// The connection file, the connection strings built from it and the stored password.
#include "core/passwordscramble.h"
#include "core/programfolders.h"
#include "core/programidentity.h"
#include "core/tfsdm.h"
#include "platform/ini/inifile.h"
#include "platform/sql/adoconnectionstring.h"
#include "tests/core/coresupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Tests that need a connection file aim the data folder at a new QTemporaryDir before they
// construct TFSDM. That order matters: the constructor already finds or creates the file there and
// fills Settings, so a folder set later would be too late.
class TstConnectionFile : public QObject
{
    Q_OBJECT

private:
    // Gives raw bytes, so line ends and encoding take part in comparisons. A file that can't be
    // opened yields an empty array, the same as an empty file.
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Writes UTF-8 without text mode, so the \r\n in the test data reaches the disk unchanged. The
    // name is all lower case while the program itself creates Database.Ini, so tests using this
    // helper also depend on the lookup ignoring letter case.
    static void writeIni(const QString &folder, const QString &text)
    {
        QFile f(QDir(folder).filePath(u"database.ini"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

private slots:
    // Qt Test runs this once before the other slots, so the identity is in place before the first
    // TFSDM is built.
    void initTestCase() { vp::setThisProgramIdentity(); }

    void freshFolderGetsEveryKey()
    {
        QTemporaryDir dir;
        vp::setDataFolder(dir.path());
        vp::test::ScriptedInteraction ui;
        // Declared outside the inner block because the file is examined after that TFSDM has been
        // destroyed.
        QString path;
        {
            TFSDM sdm(ui);
            path = sdm.databaseIniPath();
        }
        QCOMPARE(QFileInfo(path).fileName(), u"Database.Ini"_s);
        vp::IniFile ini(path);
        QVERIFY(ini.load());
        // QStringList equality is ordered, so this fixes the sequence of the sections in the file
        // as well as their names.
        QCOMPARE(ini.sections(),
            QStringList({ u"Database"_s, u"SQL Server Params"_s, u"Otel"_s, u"VIRODORA"_s,
                u"Rapor Tasarim"_s }));
        QCOMPARE(ini.value(u"Database"_s, u"SQL Server 2000"_s), u"1"_s);
        const QString p = u"SQL Server Params"_s;
        QCOMPARE(ini.keys(p),
            QStringList({ u"Server Type"_s, u"Server Name"_s, u"Pswd Encrypted"_s,
                u"Numeric Pswd Encrypted"_s, u"Login Name"_s, u"Database Name"_s }));
        QCOMPARE(ini.value(p, u"Server Type"_s), u"SQL Server"_s);
        // The "?" default tells a key that is present but empty from one that is absent: an absent
        // key would return "?" and fail the comparison.
        QCOMPARE(ini.value(p, u"Server Name"_s, u"?"_s), QString());
        QCOMPARE(ini.value(p, u"Login Name"_s), u"SA"_s);
        QCOMPARE(ini.value(p, u"Database Name"_s, u"?"_s), QString());
        QCOMPARE(ini.value(u"VIRODORA"_s, u"Veri Tabanı Dosyası"_s), u"DB\\CORVANA.MDB"_s);
        QCOMPARE(ini.value(u"Otel"_s, u"Program Tarihi Gece Raporu Alınca Değişsin"_s), u"1"_s);
        QVERIFY(ini.contains(u"Rapor Tasarim"_s, u"Raporda Standart Unvan2"_s));
        // Both read bits must be off, leaving the mask empty. The file has a place for the login's
        // password, so other accounts must not be able to read it.
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());

        // A second start reads the same keys and changes nothing.
        const QByteArray first = readAll(path);
        {
            // The generated file has empty server and database names, so ConfigureConnection
            // returns false. It must do so without writing anything back, which the byte
            // comparison below confirms.
            TFSDM sdm(ui);
            QVERIFY(!sdm.ConfigureConnection(sdm.DB, QString()));
        }
        QCOMPARE(readAll(path), first);
    }

    void existingFileKeepsItsText()
    {
        QTemporaryDir dir;
        vp::setDataFolder(dir.path());
        writeIni(dir.path(),
            u"; yerel ayarlar\r\n[Database]\r\nSQL Server 2000=1\r\n\r\n[SQL Server Params]\r\n"
            "Server Type=SQLite\r\nServer Name=DB\r\nDatabase Name=\r\n"_s);
        vp::test::ScriptedInteraction ui;
        TFSDM sdm(ui);
        // Found without regard to letter case, and the comment and blank line survive.
        QCOMPARE(QFileInfo(sdm.databaseIniPath()).fileName(), u"database.ini"_s);
        const QString text = QString::fromUtf8(readAll(sdm.databaseIniPath()));
        // The checks cover the start and one inner stretch instead of the whole text, which leaves
        // room for keys added elsewhere in the file.
        QVERIFY(text.startsWith(u"; yerel ayarlar\r\n[Database]\r\nSQL Server 2000=1\r\n"_s));
        QVERIFY(text.contains(u"Server Type=SQLite\r\nServer Name=DB\r\nDatabase Name=\r\n"_s));
        QCOMPARE(sdm.Settings.ServerType, u"SQLite"_s);
        // No database name: nothing to connect to, so the first use asks for the database choice.
        QVERIFY(!sdm.ConfigureConnection(sdm.DB, QString()));
        // Opening the unconfigured connection turns to the interaction object first. The scripted
        // one provides no usable database, so open() throws, and the counter shows that it was
        // asked exactly once.
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, sdm.DB.open());
        QCOMPARE(ui.databaseChoices, 1);
    }

    void passwordMovesToScrambledKey()
    {
        QTemporaryDir dir;
        vp::setDataFolder(dir.path());
        // The password stands in plain text under the numeric key. Its apostrophe and its
        // non-ASCII letter show that the move keeps characters which quoting or encoding could
        // damage.
        writeIni(dir.path(),
            u"[SQL Server Params]\r\nServer Name=SRV\r\nNumeric Pswd Encrypted=gizli'Şifre\r\n"_s);
        vp::test::ScriptedInteraction ui;
        TFSDM sdm(ui);
        QCOMPARE(sdm.Settings.Password, u"gizli'Şifre"_s);
        vp::IniFile ini(sdm.databaseIniPath());
        ini.load();
        const QString scrambled = ini.value(u"SQL Server Params"_s, u"Pswd Encrypted"_s);
        QCOMPARE(UnscramblePassword(scrambled), u"gizli'Şifre"_s);
        // The old key stays in the file with an empty value; it is not removed, or the "?" default
        // would come back.
        QCOMPARE(ini.value(u"SQL Server Params"_s, u"Numeric Pswd Encrypted"_s, u"?"_s), QString());
        // Searches the whole file, not just the two keys, so a plain copy left anywhere fails. The
        // ASCII part of the password is enough, as it has the same bytes in UTF-8.
        QVERIFY(!readAll(sdm.databaseIniPath()).contains("gizli"));
        // The next start reads the scrambled key alone.
        TFSDM again(ui);
        QCOMPARE(again.Settings.Password, u"gizli'Şifre"_s);
    }

    void scrambleRoundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii") << u"sa123"_s;
        // Twelve letters of two UTF-8 bytes each: 24 bytes, so 72 digits are expected. Counting
        // characters instead would give 36.
        QTest::newRow("turkish") << u"ŞİĞÜÖÇşığüöç"_s;
        QTest::newRow("repeated") << u"aaaaaaaaaaaaaaaaaaaaaaaaaaaa"_s;
    }
    void scrambleRoundTrip()
    {
        QFETCH(QString, password);
        const QString s = ScramblePassword(password);
        // The length follows the UTF-8 bytes, three digits for each. "sa123" has 5 bytes and
        // becomes 15 digits, and an empty password stays empty.
        QCOMPARE(s.size(), password.toUtf8().size() * 3);
        for (QChar c : s)
            QVERIFY(c.isDigit());
        QCOMPARE(UnscramblePassword(s), password);
        // The empty row must skip this check because any string contains the empty one. A single
        // character is left out too, since one digit could turn up in the output by chance.
        if (password.size() > 1)
            QVERIFY(!s.contains(password));
    }

    void connectionStrings_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("expected");
        // With no Login Name key the user falls back to SA. Without a password the string has no
        // Password part and Persist Security Info is False.
        QTest::newRow("no password")
            << u"[SQL Server Params]\r\nServer Name=SRV\\DURAVIVO\r\nDatabase Name=PARK\r\n"_s
            << u"Provider=SQLOLEDB;User ID=SA;Persist Security Info=False;Initial Catalog=PARK;Data Source=SRV\\DURAVIVO"_s;
        // A stored password is unscrambled into the string and turns Persist Security Info to
        // True. The comma and port stay in Data Source as written.
        QTest::newRow("password")
            << (u"[SQL Server Params]\r\nServer Name=SRV,1433\r\nLogin Name=park\r\nDatabase Name=PARK\r\nPswd Encrypted="_s
                   + ScramblePassword(u"x1"_s) + u"\r\n"_s)
            << u"Provider=SQLOLEDB;User ID=park;Password=x1;Persist Security Info=True;Initial Catalog=PARK;Data Source=SRV,1433"_s;
        QTest::newRow("no server")
            << u"[SQL Server Params]\r\nDatabase Name=PARK\r\n"_s << QString();
        QTest::newRow("no database")
            << u"[SQL Server Params]\r\nServer Name=SRV\r\n"_s << QString();
        // A login key that is present but empty does not fall back to SA. Like a missing server or
        // database name, it yields no connection string.
        QTest::newRow("no login")
            << u"[SQL Server Params]\r\nServer Name=SRV\r\nLogin Name=\r\nDatabase Name=P\r\n"_s
            << QString();
    }
    void connectionStrings()
    {
        QFETCH(QString, ini);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        vp::setDataFolder(dir.path());
        writeIni(dir.path(), ini);
        vp::test::ScriptedInteraction ui;
        TFSDM sdm(ui);
        // With an empty argument the database name comes from the file, as Initial Catalog=PARK in
        // the first row shows.
        QCOMPARE(sdm.BuildSqlConnectionString(QString()), expected);
    }

    void localFileMode()
    {
        QTemporaryDir dir;
        vp::setDataFolder(dir.path());
        // The value 0 under SQL Server 2000 selects the local file instead of a server. The
        // relative path with its backslash is then resolved against the data folder.
        writeIni(dir.path(),
            u"[Database]\r\nSQL Server 2000=0\r\n[VIRODORA]\r\nVeri Tabanı Dosyası=DB\\PARK.MDB\r\n"_s);
        vp::test::ScriptedInteraction ui;
        TFSDM sdm(ui);
        QVERIFY(sdm.ConfigureConnection(sdm.DB, sdm.Settings.DatabaseName));
        const QString expected = u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source="_s + dir.path()
            + u"/DB/PARK.MDB;Persist Security Info=False"_s;
        QCOMPARE(sdm.DB.ConnectionString(), expected);
        // The string names the Jet provider, yet the driver settings choose SQLite and mark the
        // database as a single local file.
        QCOMPARE(sdm.DB.settings().engine, vp::sql::Engine::SQLite);
        QVERIFY(sdm.DB.settings().localFile);
        // A missing file is not created by opening it.
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, sdm.DB.open());
        QVERIFY(!QFileInfo::exists(dir.path() + u"/DB/PARK.MDB"_s));
        // The file is found without regard to letter case.
        QDir(dir.path()).mkpath(u"db"_s);
        // A zero-byte file is enough, because SQLite opens an empty file as a database without
        // tables. Both the folder and the file differ in case from the configured DB\PARK.MDB.
        QFile f(dir.path() + u"/db/park.mdb"_s);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(sdm.ConfigureConnection(sdm.DB, sdm.Settings.DatabaseName));
        VP_VERIFY_SQL(sdm.DB.open());
        // The set-up database has no connection in this mode.
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, sdm.DBSetup.open());
    }

    void adoStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << u"Provider=SQLOLEDB.1;Initial Catalog=PARK;Data Source=SRV"_s
                               << u"initial catalog"_s << u"PARK"_s;
        // Inside double quotes a semicolon does not end the value and a doubled quote stands for
        // one: "a;b""c" is read as a;b"c. The single-quoted row follows the same rule with
        // apostrophes.
        QTest::newRow("quoted") << u"Provider=SQLOLEDB;Password=\"a;b\"\"c\";User ID=sa"_s
                                << u"Password"_s << u"a;b\"c"_s;
        QTest::newRow("single quoted")
            << u"Password='x''y';Data Source=S"_s << u"Password"_s << u"x'y"_s;
        QTest::newRow("blanks") << u" Provider = SQLOLEDB ; User ID = sa "_s << u"User ID"_s
                                << u"sa"_s;
        QTest::newRow("missing") << u"Provider=SQLOLEDB"_s << u"Data Source"_s << QString();
    }
    void adoStrings()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(vp::sql::AdoConnectionString(text).value(key), value);
    }

    void serverMapping()
    {
        // The server address is split into host, port 6543 and the name after the slash, which
        // becomes serverDatabase. Initial Catalog goes to database, so the two names must not be
        // mixed up.
        vp::sql::ServerConfig pg { vp::sql::Engine::PostgreSQL, u"db.example:6543/parkdb"_s,
            u"/data"_s, {} };
        auto s = vp::sql::driverSettingsFromAdo(
            u"Provider=SQLOLEDB.1;User ID=park;Password=p;Initial Catalog=FIRMA01;Data Source=db.example:6543/parkdb"_s,
            pg);
        QCOMPARE(s.host, u"db.example"_s);
        QCOMPARE(s.port, 6543);
        QCOMPARE(s.serverDatabase, u"parkdb"_s);
        QCOMPARE(s.database, u"FIRMA01"_s);
        QCOMPARE(s.user, u"park"_s);
        vp::sql::ServerConfig lite { vp::sql::Engine::SQLite, u"DB"_s, u"/data"_s, {} };
        s = vp::sql::driverSettingsFromAdo(
            u"Provider=SQLOLEDB;Initial Catalog=FIRMA01;Data Source=DB"_s, lite);
        // For SQLite the relative server name is joined to the base folder: /data and DB give
        // /data/DB. Unlike the Jet case, localFile stays false.
        QCOMPARE(s.path, u"/data/DB"_s);
        QVERIFY(!s.localFile);
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError,
            vp::sql::driverSettingsFromAdo(u"Provider=MSDASQL;Data Source=x"_s, lite));
    }

    // A database that does not exist is never created by opening it.
    void missingDatabaseIsNotCreated_data() { vp::test::engineRows("missing"); }
    void missingDatabaseIsNotCreated()
    {
        QFETCH(QString, engine);
        VP_TEST_DATABASE(db, engine);
        // Copies the settings of a working test database and changes only the database name, so a
        // failed open can't be blamed on the host or login.
        vp::sql::DriverSettings s = db->settings();
        s.database = u"YOKBOYLEBIRFIRMA"_s;
        vp::sql::SqlConnection c(u"missing-"_s + engine);
        c.setSettings(s);
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, c.open());
        // With an empty database name the connection opens without choosing a company. That allows
        // it to ask whether the failed attempt above left a database behind.
        s.database.clear();
        c.setSettings(s);
        VP_VERIFY_SQL(c.open());
        QVERIFY(!c.databaseExists(u"YOKBOYLEBIRFIRMA"_s));
        QVERIFY(c.databaseExists(db->companyDatabase()));
        QVERIFY(c.databaseExists(u"NEMRASETUP"_s));
    }
};

QTEST_GUILESS_MAIN(TstConnectionFile)
#include "tst_connectionfile.moc"
