// The database choice without its screen: listing, choosing, creating, and the user's recheck.
#include "core/actionlog.h"
#include "core/companydatabase.h"
#include "core/databasechoice.h"
#include "core/loginstate.h"
#include "core/userpassword.h"
#include "tests/core/coresupport.h"
#include "tests/core/serverdatabases.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened reads as an empty array, the same as an empty file, so a caller
// that needs real content has to check for it.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives the connection details the module already works with, in the order server, user, password.
// Tests pass them on unchanged or blank one field to provoke a refusal.
vp::ServerLogin loginOf(const TFSDM &sdm)
{
    return { sdm.Settings.ServerName, sdm.Settings.LoginName, sdm.Settings.Password };
}

// Packs a typed password together with the function that judges it against the stored one. The
// lambda captures nothing and gets the typed text as an argument, so the result stays usable after
// this function returns.
vp::UserRecheck recheckWith(const QString &typed)
{
    vp::UserRecheck r;
    r.typedPassword = typed;
    r.verify = [](const QString &stored, bool scrambled, const QString &t) {
        return vp::verifyUserPassword(stored, scrambled, t);
    };
    return r;
}

// Finds a name regardless of case and returns it in the list's own spelling, or an empty string
// when it is absent. Tests go on with the returned spelling, since messages and the stored setting
// are compared exactly.
QString listed(const QStringList &list, const QString &name)
{
    for (const QString &n : list)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

} // namespace

// Drives DatabaseChoice as its screen would: list the databases, then select one or create a new
// one, with the answers to its questions queued in the fixture beforehand. Results are judged by
// the returned outcome, the exact messages, and the connection file, which must stay byte for byte
// the same unless the choice went through. After a completed choice the tests also check that the
// module is open on the new database and whether the user has to log in again.
class TstDatabaseChoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    // The login state is shared by the whole process, and Qt Test calls init before each data row,
    // so a user or rights set by one row cannot reach the next.
    void init() { vp::loginState().reset(); }

    void cancelLeavesConnectionFileUntouched_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<vp::DialogAnswer>("answer");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "no") << vp::DialogAnswer::No;
            vp::test::newEngineRow(e, "cancel") << vp::DialogAnswer::Cancel;
        }
    }
    void cancelLeavesConnectionFileUntouched()
    {
        QFETCH(QString, engine);
        QFETCH(vp::DialogAnswer, answer);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        const QByteArray before = fileBytes(sdm.databaseIniPath());
        // Without this check, two failed reads would compare equal at the end and the test would
        // prove nothing.
        QVERIFY(!before.isEmpty());

        vp::DatabaseChoice choice(sdm, true);
        const vp::DatabaseChoiceStart start = choice.start();
        QCOMPARE(start.page, vp::DatabasePage::Server);
        QCOMPARE(start.currentDatabase, fx.db->companyDatabase());
        // Listing has to come before selecting: select refuses a server database while no list has
        // been shown, as selectRefusals checks.
        const auto list = choice.listDatabases(start.login);
        QVERIFY2(list, qPrintable(fx.ui.messages.join(u'\n')));
        const QString name = listed(*list, fx.db->companyDatabase());
        QVERIFY(!name.isEmpty());
        // The set-up database is no company to choose.
        VP_VERIFY_SQL(sdm.DBSetup.ensureOpen());
        const vp::sql::DriverSettings setup = sdm.DBSetup.settings();
        // The set-up database may go by another name on the engine; the target table gives that
        // name, and the plain database setting stands in when there is no entry.
        const QString setupName = setup.names.targets.value(u"NEMRASETUP"_s, setup.database);
        // An empty name would not be found in the list either, so the next check would pass
        // without testing anything.
        QVERIFY(!setupName.isEmpty());
        QVERIFY2(listed(*list, setupName).isEmpty(), qPrintable(list->join(u", "_s)));

        fx.ui.threeWayAnswers = { answer };
        const vp::DatabaseChoiceResult r
            = choice.select(vp::DatabasePage::Server, start.login, name, recheckWith({}));
        QCOMPARE(r.outcome, vp::DatabaseChoiceResult::Cancelled);
        // The question is the only message and names the database in the list's spelling. Both No
        // and Cancel end here with the same Cancelled outcome.
        QCOMPARE(fx.ui.messages,
            QStringList { u"Açılıştaki Varsayılan Olarak Seçilen Şirket : "_s + name
                + u"\rTüm Kullanıcılar Sisteme Tekrar Girdiğinde Bu Şirkette Çalışacaklar ! Emin misiniz ?"_s });
        QCOMPARE(fileBytes(sdm.databaseIniPath()), before);
    }

    void selectWritesFileAndRechecksUser_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("storedPassword");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<bool>("loginNeeded");
        // The middle row differs only in the case of the first letter, which is enough to fail the
        // recheck. In the last row both passwords are empty, and that does not count as a match: a
        // user without a stored password has to log in.
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "same-password") << u"Kasa-1234"_s << u"Kasa-1234"_s << false;
            vp::test::newEngineRow(e, "other-password") << u"Kasa-1234"_s << u"kasa-1234"_s << true;
            vp::test::newEngineRow(e, "no-stored-password") << QString() << QString() << true;
        }
    }
    void selectWritesFileAndRechecksUser()
    {
        QFETCH(QString, engine);
        QFETCH(QString, storedPassword);
        QFETCH(QString, typedPassword);
        QFETCH(bool, loginNeeded);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        vp::test::CreatedDatabases created { *fx.db, { vp::test::uniqueDatabaseName("S") } };
        const QString target = created.names.first();
        VP_VERIFY_SQL(sdm.DB.createDatabase(target));
        {
            // The connection lives only in this block, so it is closed before the choice opens the
            // same database through the module.
            std::unique_ptr<vp::sql::SqlConnection> c;
            VP_VERIFY_SQL(c = vp::test::connectToDatabase(*fx.db, target));
            // Each table definition is taken by value, so widening a column here changes this copy
            // and not the standard list.
            for (vp::TableDef t : vp::tables::standardCompanyTables()) {
                for (vp::ColumnDef &col : t.columns)
                    if (t.name == u"USER"_s && col.name == u"SIFRESI"_s)
                        col.length = vp::userPasswordColumnWidth;
                VP_VERIFY_SQL(vp::ensureTable(*c, t));
            }
            // An empty password has to become the bare word NULL; inside quotes it would be stored
            // as text. The hash goes in quotes.
            const QString stored = storedPassword.isEmpty()
                ? u"NULL"_s
                : u"'"_s + vp::hashUserPassword(storedPassword) + u"'"_s;
            // USER is a reserved word in SQL Server, hence the brackets. The group KASALAR and
            // level 4 of this row are what a passed recheck must carry into the login state.
            VP_VERIFY_SQL(c->execute(
                u"INSERT INTO [USER] (KODU, ADI, SIFRESI, GRUBU, YETKISI) VALUES ('KASA', 'Kasiyer Bir', "_s
                + stored + u", 'KASALAR', 4)"_s));
        }
        vp::LoginState &login = vp::loginState();
        login.userCode = u"KASA"_s;
        // The old rights, ESKI and 7, differ from the KASALAR and 4 stored in the target, so the
        // checks at the end can tell which of the two are in force.
        login.rightsCode = u"ESKI"_s;
        login.rightLevel = 7;

        vp::DatabaseChoice choice(sdm, true);
        const vp::ServerLogin server = loginOf(sdm);
        const auto list = choice.listDatabases(server);
        QVERIFY2(list, qPrintable(fx.ui.messages.join(u'\n')));
        const QString name = listed(*list, target);
        QVERIFY2(!name.isEmpty(), qPrintable(list->join(u", "_s)));

        fx.ui.threeWayAnswers = { vp::DialogAnswer::Yes };
        const vp::DatabaseChoiceResult r
            = choice.select(vp::DatabasePage::Server, server, name, recheckWith(typedPassword));
        QCOMPARE(r.outcome, vp::DatabaseChoiceResult::Done);
        QCOMPARE(r.loginNeeded, loginNeeded);

        const QString params = u"SQL Server Params"_s;
        // A value of 1 marks server mode; localFilePage expects 0 under the same key.
        QCOMPARE(sdm.ReadDatabaseIniValue(u"Database"_s, u"SQL Server 2000"_s, QString()), u"1"_s);
        QCOMPARE(sdm.ReadDatabaseIniValue(params, u"Database Name"_s, QString()), name);
        QCOMPARE(sdm.ReadDatabaseIniValue(params, u"Server Name"_s, QString()), server.server);
        QCOMPARE(sdm.ReadDatabaseIniValue(params, u"Login Name"_s, QString()), server.user);
        QVERIFY(sdm.DB.isOpen());
        // The row was inserted only into the target database, so reading it through the module
        // shows that the connection really moved.
        QCOMPARE(sdm.DB.scalar(u"SELECT ADI FROM [USER]"_s).toString(), u"Kasiyer Bir"_s);
        QVERIFY(fileBytes(vp::actionLogPath(u"Sistem.Act"_s))
                    .contains((u"KASA Db:"_s + name + u" Degistirdi."_s).toUtf8()));

        // A failed recheck leaves the old rights in place and asks for a login; a passed one
        // replaces them with those of the user's row in the new database.
        QCOMPARE(login.rightsCode, loginNeeded ? u"ESKI"_s : u"KASALAR"_s);
        QCOMPARE(login.rightLevel, loginNeeded ? 7 : 4);
        if (!loginNeeded)
            QCOMPARE(login.userName, u"Kasiyer Bir"_s);
    }

    void selectRefusals_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("listFirst");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // An asterisk stands for the working value of the fixture, which is not known while the
        // rows are built. A row changes only what it tests; in no-list-shown, for example, server,
        // user and name are all good and just the listing is left out.
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "no-server")
                << QString() << u"SA"_s << false << u"X"_s << u"Önce Server Adını Yazınız"_s;
            // Without logins (a folder of database files) the list is what is missing.
            vp::test::newEngineRow(e, "no-user")
                << u"*"_s << QString() << false << u"X"_s
                << (e == u"sqlite"_s ? u"Önce Databaseleri Seçiniz"_s
                                     : u"Önce User Adını Yazınız"_s);
            vp::test::newEngineRow(e, "no-list-shown")
                << u"*"_s << u"*"_s << false << u"*"_s << u"Önce Databaseleri Seçiniz"_s;
            vp::test::newEngineRow(e, "name-not-listed")
                << u"*"_s << u"*"_s << true << u"YOKBOYLE"_s << u"Önce Databaseleri Seçiniz"_s;
        }
    }
    void selectRefusals()
    {
        QFETCH(QString, engine);
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(bool, listFirst);
        QFETCH(QString, name);
        QFETCH(QString, message);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        vp::ServerLogin login = loginOf(sdm);
        // An empty column is not an asterisk, so it blanks the field, which is how no-server and
        // no-user come about.
        if (server != u"*"_s)
            login.server = server;
        if (user != u"*"_s)
            login.user = user;
        if (name == u"*"_s)
            name = fx.db->companyDatabase();
        vp::DatabaseChoice choice(sdm, true);
        if (listFirst)
            QVERIFY(choice.listDatabases(login));
        const QByteArray before = fileBytes(sdm.databaseIniPath());
        // Yes is queued so that a choice wrongly let through would be confirmed and show up in the
        // outcome and the file. The single expected message also means that the refusal comes
        // before the question.
        fx.ui.threeWayAnswers = { vp::DialogAnswer::Yes };

        const vp::DatabaseChoiceResult r
            = choice.select(vp::DatabasePage::Server, login, name, recheckWith({}));
        QCOMPARE(r.outcome, vp::DatabaseChoiceResult::Refused);
        QCOMPARE(fx.ui.messages, QStringList { message });
        QCOMPARE(fileBytes(sdm.databaseIniPath()), before);
    }

    void listRefusals_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<bool>("noServer");
        QTest::addColumn<QString>("message");
        // An empty message column means that the listing must succeed. That happens only for
        // sqlite without a user; a missing server is refused on sqlite as well.
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "no-server-turkish")
                << true << true << u"Lütfen SQL Server Adını veya IP Adresini Giriniz"_s;
            vp::test::newEngineRow(e, "no-server-english")
                << false << true << u"Please Enter Server Name or IP Address"_s;
            // A folder of database files has no logins, so it lists without a user.
            const bool sqlite = e == u"sqlite"_s;
            vp::test::newEngineRow(e, "no-user-turkish")
                << true << false
                << (sqlite ? QString()
                           : u"Lütfen SQL Server Kullanıcı Kodunu ve Şifresini Giriniz."_s);
            vp::test::newEngineRow(e, "no-user-english")
                << false << false
                << (sqlite ? QString() : u"Please Enter SQL User Name and Password"_s);
        }
    }
    void listRefusals()
    {
        QFETCH(QString, engine);
        QFETCH(bool, turkish);
        QFETCH(bool, noServer);
        QFETCH(QString, message);
        VP_CORE_FIXTURE(fx, engine);
        vp::ServerLogin login = loginOf(*fx.sdm);
        (noServer ? login.server : login.user).clear();
        // Here the second constructor argument comes from the turkish column and picks the
        // language of the refusal; the other tests pass true.
        vp::DatabaseChoice choice(*fx.sdm, turkish);
        vp::DatabaseChoiceResult refusal;
        if (message.isEmpty()) {
            QVERIFY(choice.listDatabases(login, &refusal));
            QVERIFY(choice.listOpen());
            QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'|')));
            return;
        }
        QVERIFY(!choice.listDatabases(login, &refusal));
        QVERIFY(!choice.listOpen());
        // A refusal names the field that has to be filled in, so the screen can put the cursor
        // there.
        QCOMPARE(refusal.focus,
            noServer ? vp::DatabaseChoiceField::Server : vp::DatabaseChoiceField::User);
        QCOMPARE(fx.ui.messages, QStringList { message });
    }

    void createRefusals_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("cleared");
        const QString different = u"Please Enter A Different Database Name"_s;
        // A name that is already taken, by a company or by the set-up database, asks for the input
        // to be cleared. An empty or badly formed name leaves it standing, so the user can correct
        // it.
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "differs-only-in-case") << u"lower"_s << different << true;
            vp::test::newEngineRow(e, "setup-database-name")
                << u"NemraSetup"_s << different << true;
            // Two blanks count as no name at all and get the message for an empty one, not the one
            // for forbidden characters.
            vp::test::newEngineRow(e, "empty")
                << u"  "_s << u"Please Enter New Database Name"_s << false;
            vp::test::newEngineRow(e, "not-letters-and-digits")
                << u"Firma 2"_s << vp::invalidDatabaseNameMessage() << false;
        }
    }
    void createRefusals()
    {
        QFETCH(QString, engine);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(bool, cleared);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        vp::test::CreatedDatabases created { *fx.db, { vp::test::uniqueDatabaseName("Firma") } };
        VP_VERIFY_SQL(sdm.DB.createDatabase(created.names.first()));
        // The word lower is a placeholder: the real name is made unique at run time, and its
        // lower-case form then clashes with the database just created.
        if (name == u"lower"_s)
            name = created.names.first().toLower();
        const QByteArray before = fileBytes(sdm.databaseIniPath());
        QStringList databases;
        // Taken after the first database was made, so an equal list at the end means that create
        // added nothing.
        VP_VERIFY_SQL(databases = vp::test::ownDatabases(*fx.db));

        vp::DatabaseChoice choice(sdm, true);
        const vp::DatabaseChoiceResult r = choice.create(loginOf(sdm), name, recheckWith({}));
        QCOMPARE(r.outcome, vp::DatabaseChoiceResult::Refused);
        QCOMPARE(r.focus, vp::DatabaseChoiceField::NewName);
        QCOMPARE(r.clearNewName, cleared);
        QCOMPARE(fx.ui.messages, QStringList { message });
        QCOMPARE(fileBytes(sdm.databaseIniPath()), before);
        QCOMPARE(vp::test::ownDatabases(*fx.db), databases);
    }

    void createOpensTheNewDatabase_data() { vp::test::engineRows("made-the-default"); }
    void createOpensTheNewDatabase()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        vp::test::CreatedDatabases created { *fx.db, { vp::test::uniqueDatabaseName("Yeni") } };
        const QString name = created.names.first();
        vp::loginState().userCode = u"KASA"_s;
        // Creating asks a yes/no question, answered from this queue; select takes its answers from
        // threeWayAnswers.
        fx.ui.answers = { true };

        vp::DatabaseChoice choice(sdm, true);
        const vp::DatabaseChoiceResult r = choice.create(loginOf(sdm), name, recheckWith(u"x"_s));
        QCOMPARE(r.outcome, vp::DatabaseChoiceResult::Done);
        QVERIFY2(fx.ui.messages.size() == 1, qPrintable(fx.ui.messages.join(u'\n')));
        // Nobody of that code exists in a new database: the login follows.
        QVERIFY(r.loginNeeded);
        // The new name has to come from the connection file and not from an override left set
        // after creating.
        QVERIFY(sdm.databaseNameOverride.isEmpty());
        QCOMPARE(
            sdm.ReadDatabaseIniValue(u"SQL Server Params"_s, u"Database Name"_s, QString()), name);
        QVERIFY(sdm.DB.isOpen());
        QCOMPARE(sdm.DB.settings().database, name);
        // The new database is not an empty shell: company tables are in place, and the checks that
        // follow find one company row and ten language rows on the set-up side.
        QVERIFY(sdm.DB.tableExists(u"SUBEFIRMALAR"_s));
        QCOMPARE(sdm.DBSetup.scalar(u"SELECT COUNT(*) FROM SIRKETLER"_s).toInt(), 1);
        QCOMPARE(sdm.DBSetup.scalar(u"SELECT COUNT(*) FROM LANGCODE"_s).toInt(), 10);
    }

    void localFilePage()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        TFSDM &sdm = *fx.sdm;
        const QString folder = vp::dataPath(u"DB"_s);
        QVERIFY(QDir().mkpath(folder));
        // An empty file is enough here, because SQLite treats it as an empty database.
        QFile park(QDir(folder).filePath(u"PARK.sqlite"_s));
        QVERIFY(park.open(QIODevice::WriteOnly));
        park.close();
        QFile other(QDir(folder).filePath(u"notes.txt"_s));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();

        vp::DatabaseChoice choice(sdm, true);
        QCOMPARE(choice.localFiles(), QStringList { u"PARK.sqlite"_s });

        const QByteArray before = fileBytes(sdm.databaseIniPath());
        // One answer for each of the two select calls, so the second finds a Yes even if the first
        // should use one up.
        fx.ui.threeWayAnswers = { vp::DialogAnswer::Yes, vp::DialogAnswer::Yes };
        // The path leads to the very file that is accepted below, so the refusal is about the way
        // the name is written and not about a missing file. The login is left empty because this
        // page needs none.
        QCOMPARE(
            choice.select(vp::DatabasePage::LocalFile, {}, u"../DB/PARK.sqlite"_s, recheckWith({}))
                .outcome,
            vp::DatabaseChoiceResult::Refused);
        QCOMPARE(fileBytes(sdm.databaseIniPath()), before);

        const vp::DatabaseChoiceResult r
            = choice.select(vp::DatabasePage::LocalFile, {}, u"PARK.sqlite"_s, recheckWith({}));
        QCOMPARE(r.outcome, vp::DatabaseChoiceResult::Done);
        QCOMPARE(sdm.ReadDatabaseIniValue(u"Database"_s, u"SQL Server 2000"_s, QString()), u"0"_s);
        // The file is stored relative to the data folder and with a single backslash, although the
        // choice was given the bare file name.
        QCOMPARE(sdm.ReadDatabaseIniValue(u"VIRODORA"_s, u"Veri Tabanı Dosyası"_s, QString()),
            u"DB\\PARK.sqlite"_s);
        QVERIFY(sdm.DB.isOpen());
        QVERIFY(sdm.DB.settings().localFile);
        // The module may spell the path differently, so both sides are resolved to their canonical
        // form before they are compared.
        QCOMPARE(QFileInfo(sdm.DB.settings().path).canonicalFilePath(),
            QFileInfo(park).canonicalFilePath());
        // The next start follows the stored mode: it now opens on the file page, where a server
        // connection opens on the server page.
        QCOMPARE(choice.start().page, vp::DatabasePage::LocalFile);
    }
};

QTEST_GUILESS_MAIN(TstDatabaseChoice)
#include "tst_databasechoice.moc"
