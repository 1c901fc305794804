// The small shared routines of the data module: file copies, outside programs, combo lists,
// language copies of reports, database names, host address, published properties, hotel code.
#include "core/loginstate.h"
#include "tests/core/coresupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Checks the data module's small routines by running them on throwaway data and comparing the
// files, texts and messages they leave behind. Routines that need no database run on FileFixture,
// which points the data folder at a temporary directory; those that read settings or tables build
// a database fixture with VP_CORE_FIXTURE. Table-driven tests pair a _data() function, which lists
// the rows, with the test that fetches them. Login state and program identity are global to the
// process, so cleanup() resets both after a test has changed them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so comparing with an empty QByteArray also serves
// as the check that no file was made; languageCopies() relies on this.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// A data module on a data folder of its own, for the routines that need no database.
struct FileFixture
{
    // Members are destroyed in reverse order: the module goes first, then the ui it reports to,
    // and the directory is deleted last, when nothing works in it any more.
    QTemporaryDir dir;
    vp::test::ScriptedInteraction ui;
    std::unique_ptr<TFSDM> sdm;
    FileFixture()
    {
        // The data folder is global, so it is set before the module is built; anything the
        // constructor looks up there already finds the temporary directory.
        vp::setDataFolder(dir.path());
        sdm = std::make_unique<TFSDM>(ui);
    }
    QString path(const QString &relative) const { return dir.filePath(relative); }
};

} // namespace

class TstRoutines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    // Runs after each test function and each data row. languageCopies() changes the login language
    // and hotelCode() the module code; without the reset the next row would start with those
    // values.
    void cleanup()
    {
        vp::loginState() = vp::LoginState();
        vp::setThisProgramIdentity();
    }

    void copyFile()
    {
        FileFixture fx;
        // 300 KB of patterned bytes: byte i holds the low eight bits of i * 7, so byte 37 is 259
        // cut down to 3. Zero bytes and values above 127 both occur, which shows that the copy
        // treats the content as binary.
        QByteArray content(300 * 1024, '\0');
        for (int i = 0; i < content.size(); ++i)
            content[i] = char(i * 7);
        writeFile(fx.path(u"kaynak.bin"_s), content);
        // The destination exists beforehand with other text, so the comparison shows that the copy
        // replaces the old content and does not append to it.
        writeFile(fx.path(u"hedef.bin"_s), "eski ve daha uzun bir içerik");
        fx.sdm->CopyFileByStream(fx.path(u"kaynak.bin"_s), fx.path(u"hedef.bin"_s));
        QCOMPARE(readFile(fx.path(u"hedef.bin"_s)), content);

        // A source that cannot be opened reaches the caller and leaves the destination alone.
        QVERIFY_THROWS_EXCEPTION(vp::FileError,
            fx.sdm->CopyFileByStream(fx.path(u"yok.bin"_s), fx.path(u"hedef.bin"_s)));
        QCOMPARE(readFile(fx.path(u"hedef.bin"_s)), content);
        // A missing destination folder is an error as well: the copy does not create it, unlike
        // writeFile() above.
        QVERIFY_THROWS_EXCEPTION(vp::FileError,
            fx.sdm->CopyFileByStream(fx.path(u"kaynak.bin"_s), fx.path(u"yok/klasor/hedef.bin"_s)));
        // Both failures came as exceptions alone; the routine shows the user no message, so
        // telling them is left to the caller.
        QVERIFY(fx.ui.messages.isEmpty());
    }

    // The setting is one text holding the program and its arguments. Spaces separate them, double
    // quotes keep "iki kelime" together and are dropped, and shell signs such as $( ) and | stay
    // ordinary characters.
    void outsideProgramCommand_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("command");
        QTest::newRow("program") << u"/usr/bin/mousepad"_s
                                 << QStringList { u"/usr/bin/mousepad"_s };
        QTest::newRow("program with arguments")
            << u"/opt/editor --new-window \"iki kelime\""_s
            << QStringList { u"/opt/editor"_s, u"--new-window"_s, u"iki kelime"_s };
        QTest::newRow("no shell") << u"editor $(id) |x"_s
                                  << QStringList { u"editor"_s, u"$(id)"_s, u"|x"_s };
    }
    void outsideProgramCommand()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, command);
        QCOMPARE(vp::externalProgramCommand(setting), command);
    }

    // The setting may hold a Windows program name in any letter case, hence the mixed and capital
    // spellings.
    void windowsProgramNamesMapToInstalledPrograms_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("editor") << u"NotePad.Exe"_s;
        QTest::newRow("editor in capitals") << u"NOTEPAD.EXE"_s;
        QTest::newRow("calculator") << u"Calc.Exe"_s;
    }
    void windowsProgramNamesMapToInstalledPrograms()
    {
        QFETCH(QString, setting);
        // An empty list stands for no matching program on this machine, and then there is nothing
        // more to check. Otherwise the single entry must be an executable file whose name does not
        // end in .exe.
        const QStringList command = vp::externalProgramCommand(setting);
        // What is installed differs per machine; a Windows name is never started as it stands.
        QVERIFY(command.size() <= 1);
        if (!command.isEmpty()) {
            QVERIFY(QFileInfo(command.first()).isExecutable());
            QVERIFY(!command.first().endsWith(u".Exe"_s, Qt::CaseInsensitive));
        }
    }

    // Starts real programs through a small shell script that records the arguments it was given,
    // one per line. A database fixture is used because the program names come from the
    // configuration.
    void outsideProgramsGetTheirArgumentsAsTheyAre()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        TFSDM &sdm = *fx.sdm;
        const QString script = fx.dataDir.filePath(u"kaydet.sh"_s);
        const QString record = fx.dataDir.filePath(u"arguments.txt"_s);
        // The script writes to a .tmp file and then renames it. The test polls for the record's
        // existence, so the record must appear under its final name already complete; written
        // directly, it could be read half-filled.
        writeFile(script,
            ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.toUtf8() + ".tmp' && mv '"
                + record.toUtf8() + ".tmp' '" + record.toUtf8() + "'\n"));
        // A newly written file has no execute permission, and without it the script could not be
        // started.
        QFile::setPermissions(
            script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        sdm.WriteConfigValue(u"Sistem"_s, u"Metin Editörü Programı"_s, script);
        // The name holds spaces, both kinds of quotes, a semicolon and a command substitution. If
        // it were split or passed through a shell, the record would have several lines or a
        // changed text.
        const QString file = fx.dataDir.filePath(u"not $(touch pwned); 'x' \"y\".txt"_s);
        QVERIFY(sdm.OpenInNotepad(file));
        // The program runs on its own after OpenInNotepad() returns, so the record is waited for
        // and not expected at once.
        QTRY_VERIFY(QFile::exists(record));
        QCOMPARE(QString::fromUtf8(readFile(record)), file + u'\n');
        QVERIFY(!QFile::exists(fx.dataDir.filePath(u"pwned"_s)));

        // The first record has to go, or the next wait would end immediately on the old file and
        // the comparison would read the wrong arguments.
        QFile::remove(record);
        // Arguments written in the setting itself are passed on: the script is started with
        // --basit and records just that.
        sdm.WriteConfigValue(u"Sistem"_s, u"Hesap Makinesi Programı"_s, script + u" --basit"_s);
        QVERIFY(sdm.RunCalculator());
        QTRY_VERIFY(QFile::exists(record));
        QCOMPARE(readFile(record), QByteArray("--basit\n"));

        sdm.WriteConfigValue(
            u"Sistem"_s, u"Hesap Makinesi Programı"_s, fx.dataDir.filePath(u"olmayan-program"_s));
        // A program that cannot be started gives false and one message. The count of 1 also shows
        // that the two successful starts before it reported nothing.
        QVERIFY(!sdm.RunCalculator());
        QCOMPARE(fx.ui.messages.size(), 1);
    }

    // Rows give the list file in OPT, the one in the data folder itself, the items expected
    // afterwards and the return value. An empty text means that the file is not created. Both line
    // endings occur, and the final line break must not yield an empty item.
    void comboLists_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("optFile");
        QTest::addColumn<QString>("besideProgram");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("list in OPT") << QString() << u"Bay\r\nBayan\r\n"_s << QString()
                                     << QStringList { u"Bay"_s, u"Bayan"_s } << true;
        QTest::newRow("list beside the program copied")
            << QString() << QString() << u"Sayın\nDr.\n"_s << QStringList { u"Sayın"_s, u"Dr."_s }
            << true;
        QTest::newRow("no list: the items are saved")
            << QString() << QString() << QString() << QStringList { u"Tasarım 1"_s, u"Tasarım 2"_s }
            << false;
        QTest::newRow("name without .txt")
            << u"Unvanlar"_s << u"A\r\n"_s << QString() << QStringList { u"A"_s } << true;
    }
    void comboLists()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, optFile);
        QFETCH(QString, besideProgram);
        QFETCH(QStringList, items);
        QFETCH(bool, loaded);
        FileFixture fx;
        // Without a file name the list is named after the component, CBUnvan, so the test builds
        // the same name to know where to put the files and where to look for them.
        const QString name = fileName.isEmpty() ? u"CBUnvan.txt"_s : fileName + u".txt"_s;
        if (!optFile.isEmpty())
            writeFile(fx.path(u"OPT/"_s + name), optFile.toUtf8());
        if (!besideProgram.isEmpty())
            writeFile(fx.path(name), besideProgram.toUtf8());
        // These stand for the items the combo already has. A list found on disk replaces them;
        // when there is none they stay and are saved, and the call returns false.
        QStringList list = { u"Tasarım 1"_s, u"Tasarım 2"_s };
        QCOMPARE(fx.sdm->LoadComboItems(list, u"CBUnvan"_s, fileName), loaded);
        QCOMPARE(list, items);
        // Whichever way the first call went, the list is in OPT afterwards: it was there, was
        // copied there or was saved from the items.
        QVERIFY(QFile::exists(fx.path(u"OPT/"_s + name)));
        // A second call with an empty list must find that file. In the row where the first call
        // returned false, this one returns true and brings back the two saved items.
        QStringList again;
        QVERIFY(fx.sdm->LoadComboItems(again, u"CBUnvan"_s, fileName));
        QCOMPARE(again, items);
    }

    // A given file name wins over the component name, and .txt is added only where it is missing,
    // so Unvan and Unvan.txt lead to the same file.
    void comboListFileName_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("component name") << u"CBUnvan"_s << QString() << u"CBUnvan.txt"_s;
        QTest::newRow("given name") << u"CBUnvan"_s << u"Unvan"_s << u"Unvan.txt"_s;
        QTest::newRow("given with .txt") << u"CBUnvan"_s << u"Unvan.txt"_s << u"Unvan.txt"_s;
    }
    void comboListFileName()
    {
        QFETCH(QString, component);
        QFETCH(QString, fileName);
        QFETCH(QString, expected);
        QCOMPARE(vp::comboListFileName(component, fileName), expected);
    }

    // The file content tells where a copy came from: "tr" is the base folder, "en" the English
    // folder, "eski" a copy that was there before. An empty expected value means that no copy may
    // appear in copyFolder.
    void languageCopies_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("existingCopy");
        QTest::addColumn<bool>("englishThere");
        QTest::addColumn<QString>("copyFolder");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("turkish: none")
            << u"tr"_s << QString() << true << u"FR3_tr"_s << QByteArray();
        QTest::newRow("english from the base folder")
            << u"EN"_s << QString() << false << u"FR3_en"_s << QByteArray("tr");
        QTest::newRow("german from english")
            << u"DE"_s << QString() << true << u"FR3_de"_s << QByteArray("en");
        QTest::newRow("german from the base folder")
            << u"DE"_s << QString() << false << u"FR3_de"_s << QByteArray("tr");
        QTest::newRow("existing copy stays")
            << u"DE"_s << u"FR3_de"_s << true << u"FR3_de"_s << QByteArray("eski");
        QTest::newRow("unsafe language code")
            << u"../x"_s << QString() << true << u"x"_s << QByteArray();
    }
    // The copy goes to the base folder name plus an underscore and the language code in lower
    // case, so DE gives FR3_de. Its source is the English copy if there is one, else the base
    // folder.
    void languageCopies()
    {
        QFETCH(QString, language);
        QFETCH(QString, existingCopy);
        QFETCH(bool, englishThere);
        QFETCH(QString, copyFolder);
        QFETCH(QByteArray, expected);
        FileFixture fx;
        writeFile(fx.path(u"FR3/Fatura.fr3"_s), "tr");
        if (englishThere)
            writeFile(fx.path(u"FR3_en/Fatura.fr3"_s), "en");
        if (!existingCopy.isEmpty())
            writeFile(fx.path(existingCopy + u"/Fatura.fr3"_s), "eski");
        // The routine takes no language argument; it follows the login state, which cleanup() puts
        // back.
        vp::loginState().language = language;
        fx.sdm->EnsureLanguageReportCopy(u"Fatura.fr3"_s, u"FR3"_s);
        QCOMPARE(readFile(fx.path(copyFolder + u"/Fatura.fr3"_s)), expected);
        // The base report is only a source and must keep its content in all rows.
        QCOMPARE(readFile(fx.path(u"FR3/Fatura.fr3"_s)), QByteArray("tr"));
    }

    // The order of the rules shows in the rows. An empty connection string gives an empty name
    // even with a default database set; otherwise the default database wins over Initial Catalog.
    // For a Jet file the name is what stands between the last backslash and the next semicolon, so
    // without that semicolon the result is empty.
    void connectionDatabaseName_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("defaultDatabase");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no connection string") << QString() << u"AUTOLOG"_s << QString();
        QTest::newRow("file database")
            << u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\DB\\PARK.MDB;Persist Security Info=False"_s
            << QString() << u"PARK.MDB"_s;
        QTest::newRow("no ; after the data source")
            << u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\DB\\PARK.MDB"_s << QString()
            << QString();
        QTest::newRow("default database")
            << u"Provider=SQLOLEDB;Initial Catalog=X;Data Source=SRV"_s << u"AUTOLOG"_s
            << u"AUTOLOG"_s;
        QTest::newRow("server catalog")
            << u"Provider=SQLOLEDB;User ID=sa;Initial Catalog=FIRMA01;Data Source=SRV"_s
            << QString() << u"FIRMA01"_s;
    }
    void connectionDatabaseName()
    {
        QFETCH(QString, connectionString);
        QFETCH(QString, defaultDatabase);
        QFETCH(QString, expected);
        // Declared before the connection so that it outlives it: the directory can be removed only
        // after the connection has let go of its files.
        QTemporaryDir dir;
        TCorvanaDB connection(u"NameTest"_s);
        vp::sql::ServerConfig server;
        // The connection works on SQLite in the temporary folder, so the strings naming other
        // providers can be set without any such server.
        server.engine = vp::sql::Engine::SQLite;
        server.serverName = u"DB"_s;
        server.dataFolder = dir.path();
        connection.setServer(server);
        connection.DefaultDatabase = defaultDatabase;
        VP_VERIFY_SQL(connection.SetConnectionString(connectionString));
        QCOMPARE(TFSDM::ConnectionDatabaseName(connection), expected);
    }

    void hostNameAndAddress()
    {
        QString name;
        QString address;
        // Filled in advance to show that success leaves the error text untouched; a caller cannot
        // expect it to be cleared.
        QString error = u"önceki"_s;
        QVERIFY(TFSDM::GetHostNameAndAddress(name, address, error));
        QCOMPARE(name, QSysInfo::machineHostName());
        QCOMPARE(error, u"önceki"_s);
        // A machine without a network address may return an empty text. Any other answer must have
        // the dotted IPv4 form, such as 10.0.0.5.
        if (!address.isEmpty())
            QVERIFY2(QRegularExpression(u"^\\d{1,3}(\\.\\d{1,3}){3}$"_s).match(address).hasMatch(),
                qPrintable(address));
    }

    // Published means declared with Q_PROPERTY in the class or a base class, under the exact
    // spelling. Etiket, set at run time with setProperty(), belongs to this one object and does
    // not count.
    void publishedProperties_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<bool>("published");
        QTest::newRow("declared") << u"interval"_s << true;
        QTest::newRow("inherited") << u"objectName"_s << true;
        QTest::newRow("other letter case") << u"Interval"_s << false;
        QTest::newRow("dynamic property") << u"Etiket"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void publishedProperties()
    {
        QFETCH(QString, property);
        QFETCH(bool, published);
        QTimer timer;
        timer.setProperty("Etiket", 1);
        QCOMPARE(TFSDM::HasPublishedProperty(&timer, property), published);
        // A null object is a valid question and is answered with false.
        QVERIFY(!TFSDM::HasPublishedProperty(nullptr, u"objectName"_s));
    }

    void hotelCode_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("moduleCode");
        QTest::addColumn<QString>("expected");
        // Two rows for each engine under test, differing in the module code: with 8 the caller's
        // text survives, with 16 the name from OTEL replaces it.
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "this program keeps the text") << 8 << u"önceki"_s;
            vp::test::newEngineRow(e, "hotel module reads OTEL") << 16 << u"AKVA OTEL"_s;
        }
    }
    void hotelCode()
    {
        QFETCH(QString, engine);
        QFETCH(int, moduleCode);
        QFETCH(QString, expected);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::otel()));
        // The table holds a hotel in both cases, so an unchanged text with module code 8 comes
        // from the module check and not from an empty table.
        VP_VERIFY_SQL(
            sdm.DB.execute(u"INSERT INTO OTEL (OTEL, LISANSNO) VALUES ('AKVA OTEL', '1')"_s));
        vp::programIdentity().moduleCode = moduleCode;
        QString code = u"önceki"_s;
        VP_VERIFY_SQL(sdm.ReadHotelCode(code));
        QCOMPARE(code, expected);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because a Q_OBJECT class defined in a .cpp file needs its generated code in the same unit.
QTEST_GUILESS_MAIN(TstRoutines)
#include "tst_routines.moc"
