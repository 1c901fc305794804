// INI files kept as they stand: order, exact key text, Turkish letters, old CP1254 files.
#include "platform/ini/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A connection file as sites keep it: comments, blank lines, keys with blanks and Turkish
// letters, a value holding "=", spacing around "=", a header with a comment after it.
const QString SiteFile = u"; bağlantı dosyası\r\n"
                         "[Database]\r\n"
                         "SQL Server 2000=1\r\n"
                         "\r\n"
                         "[SQL Server Params] ; sunucu\r\n"
                         "Server Name = KASA-01\\DURAVIVO\r\n"
                         "Login Name=SA\r\n"
                         "Database Name=PARK;Extra=1\r\n"
                         "Zeta=son\r\n"
                         "Alfa=ilk\r\n"
                         "\r\n"
                         "[VIRODORA]\r\n"
                         "Veri Tabanı Dosyası=DB\\CORVANA.MDB\r\n"
                         "Program Tarihi Gece Raporu Alınca Değişsin=1\r\n"_s;

// Gives an empty array when the file cannot be opened, the same as for an empty file, so a failed
// read shows up as a mismatch in the caller's comparison. Opened without the Text flag, so "\r\n"
// is not turned into "\n" on Windows.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// QVERIFY leaves only this helper when the open fails; the test is marked as failed but its caller
// runs on. The bytes reach the disk when f is destroyed at the end, before the caller loads the
// path.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TstIniFile : public QObject
{
    Q_OBJECT

private slots:
    // The whole text is compared, not the parsed entries, so a lost comment, blank line, blank
    // around "=" or "\r\n" fails here.
    void untouchedFileIsWrittenBackAsItStood()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Database.Ini"_s);
        writeBytes(path, SiteFile.toUtf8());
        vp::IniFile ini(path);
        QVERIFY(ini.load());
        QVERIFY(ini.save());
        QCOMPARE(QString::fromUtf8(readBytes(path)), SiteFile);
    }

    void orderAndExactNames()
    {
        vp::IniFile ini;
        ini.parse(SiteFile);
        QCOMPARE(
            ini.sections(), (QStringList { u"Database"_s, u"SQL Server Params"_s, u"VIRODORA"_s }));
        // Zeta stands before Alfa in the file and must stay so; a container that sorts its keys
        // would turn them round.
        QCOMPARE(ini.keys(u"SQL Server Params"_s),
            (QStringList {
                u"Server Name"_s, u"Login Name"_s, u"Database Name"_s, u"Zeta"_s, u"Alfa"_s }));
        // The blanks around "=" in this line belong neither to the key nor to the value.
        QCOMPARE(ini.value(u"SQL Server Params"_s, u"Server Name"_s), u"KASA-01\\DURAVIVO"_s);
        // The line splits at its first "=", and a ";" inside a value starts no comment: "Database
        // Name=PARK;Extra=1" gives "PARK;Extra=1", whole.
        QCOMPARE(ini.value(u"SQL Server Params"_s, u"Database Name"_s), u"PARK;Extra=1"_s);
        QCOMPARE(ini.value(u"VIRODORA"_s, u"Veri Tabanı Dosyası"_s), u"DB\\CORVANA.MDB"_s);
        // Names are compared exactly: other letter case or a dotless i is another key.
        QVERIFY(!ini.contains(u"SQL Server Params"_s, u"server name"_s));
        QVERIFY(!ini.contains(u"VIRODORA"_s, u"Veri Tabani Dosyasi"_s));
        QVERIFY(!ini.contains(u"database"_s, u"SQL Server 2000"_s));
    }

    // Covers three kinds of change: a value replaced in its line, a key added to a section that is
    // there, and a key whose section does not exist yet.
    void changesKeepTheRest()
    {
        vp::IniFile ini;
        ini.parse(SiteFile);
        ini.setValue(u"SQL Server Params"_s, u"Login Name"_s, u"kasiyer"_s);
        ini.setValue(u"Database"_s, u"Yeni Anahtar Ğ"_s, u"değer"_s);
        ini.setValue(u"Otel"_s, u"Kod"_s, u"7"_s);
        QString expected = SiteFile;
        expected.replace(u"Login Name=SA"_s, u"Login Name=kasiyer"_s);
        // A new key goes after the section's last key, before its trailing blank line.
        expected.replace(
            u"SQL Server 2000=1\r\n\r\n"_s, u"SQL Server 2000=1\r\nYeni Anahtar Ğ=değer\r\n\r\n"_s);
        // A new section goes to the end of the text, with no blank line put before it.
        expected += u"[Otel]\r\nKod=7\r\n"_s;
        QCOMPARE(ini.toText(), expected);
    }

    void lineBreaksInAValueStayInOneLine()
    {
        vp::IniFile ini;
        ini.parse(SiteFile);
        // Written as it is, this value would end its line and bring in a second [Database] header
        // with its own "SQL Server 2000=0". A run of line breaks becomes one blank:
        // "a\r\n[Database]\n..." is stored as "a [Database] ...".
        ini.setValue(u"Otel"_s, u"Not"_s, u"a\r\n[Database]\nSQL Server 2000=0"_s);
        vp::IniFile again;
        // The text is parsed by a second object, because only a fresh reading shows whether the
        // value broke out of its line.
        again.parse(ini.toText());
        QCOMPARE(again.value(u"Database"_s, u"SQL Server 2000"_s), u"1"_s);
        QCOMPARE(again.value(u"Otel"_s, u"Not"_s), u"a [Database] SQL Server 2000=0"_s);
        QCOMPARE(again.sections().count(u"Database"_s), 1);
    }

    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("value");
        const QString turkish = u"ŞşİıĞğÜüÖöÇç"_s;
        QTest::newRow("utf-8") << (u"[Ayar]\r\nAçıklama="_s + turkish + u"\r\n"_s).toUtf8()
                               << turkish;
        // The mark must not count as part of the first line, or "[Ayar]" would not be seen as a
        // header. This row also ends without a line break, so the last line has to be read without
        // one.
        QTest::newRow("utf-8 with BOM")
            << QByteArray("\xEF\xBB\xBF") + (u"[Ayar]\r\nAçıklama="_s + turkish).toUtf8()
            << turkish;
        // The same text as an old program wrote it in the Turkish Windows code page.
        QTest::newRow("cp1254") << QByteArray(
            "[Ayar]\r\nA\xE7\xFDklama=\xDE\xFE\xDD\xFD\xD0\xF0\xDC\xFC\xD6\xF6\xC7\xE7\r\n")
                                << turkish;
        // 0x81 has no letter in this code page. It is dropped and its neighbours stay: DE 81 FE
        // gives "Şş".
        QTest::newRow("cp1254 undefined byte skipped")
            << QByteArray("[Ayar]\r\nA\xE7\xFDklama=\xDE\x81\xFE\r\n") << u"Şş"_s;
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Kasa.Ini"_s);
        writeBytes(path, bytes);
        vp::IniFile ini(path);
        QVERIFY(ini.load());
        QCOMPARE(ini.value(u"Ayar"_s, u"Açıklama"_s), value);
        // Saved again, the file is UTF-8 and reads back the same.
        ini.setValue(u"Ayar"_s, u"Yeni"_s, u"ı"_s);
        QVERIFY(ini.save());
        const QByteArray saved = readBytes(path);
        // The raw bytes are searched, since reading back through IniFile would also succeed with a
        // file still in the old code page.
        QVERIFY(saved.contains((u"Açıklama="_s + value).toUtf8()));
        vp::IniFile again(path);
        QVERIFY(again.load());
        QCOMPARE(again.value(u"Ayar"_s, u"Açıklama"_s), value);
    }

    void privateFileAndMissingFile()
    {
        QTemporaryDir dir;
        vp::IniFile ini(dir.filePath(u"sub/Database.Ini"_s));
        // Neither the file nor its folder "sub" exists. Loading still succeeds and gives no
        // sections, and the save below has to create the folder.
        QVERIFY(ini.load());
        QVERIFY(ini.sections().isEmpty());
        ini.setValue(u"Database"_s, u"SQL Server 2000"_s, u"1"_s);
        QVERIFY(ini.save(true));
        // After save(true) neither the group nor others may read the file. The mask leaves the
        // owner's bits out of the comparison.
        QCOMPARE(QFile::permissions(ini.path()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
            QFileDevice::Permissions());
    }

    void fileFoundWithoutRegardToCase()
    {
        QTemporaryDir dir;
        writeBytes(dir.filePath(u"DATABASE.INI"_s), "[Database]\r\n");
        QCOMPARE(
            vp::findFileNoCase(dir.path(), u"Database.Ini"_s), dir.filePath(u"DATABASE.INI"_s));
        // With no match in any letter case the path comes back with the name as asked for.
        QCOMPARE(vp::findFileNoCase(dir.path(), u"Kasa.Ini"_s), dir.filePath(u"Kasa.Ini"_s));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
