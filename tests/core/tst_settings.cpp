// The settings store: CONFIG rows with the run cache, workstation settings, INI and .Tnm files.
#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "platform/sql/sqlsecrets.h"
#include "tests/core/coresupport.h"

#include <QFile>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::test::engineRows;

namespace {

// Gives the matching CONFIG rows as "PROGNAME|SECTIONSTR|KEYNAME|VALUESTR" in the order of
// CONFIGID, read straight from the table and so past the settings cache. The condition is joined
// to the statement as it stands: a caller with a variable text in it has to quote it with
// SqlQuote. A NULL value looks the same as an empty one.
QStringList configRows(TFSDM &sdm, const QString &where)
{
    QStringList rows;
    QSqlQuery q
        = sdm.DB.query(u"SELECT PROGNAME, SECTIONSTR, KEYNAME, VALUESTR FROM CONFIG WHERE "_s
            + where + u" ORDER BY CONFIGID"_s);
    while (q.next())
        rows << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString()
                + u'|' + q.value(3).toString();
    return rows;
}

// Replaces the whole file with the given bytes. It is not opened in text mode, so the \r\n line
// ends reach the disk as written.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Decodes the file as UTF-8 and keeps its line ends. A file that cannot be opened gives the same
// empty text as an empty one.
QString readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Every command of the main connection reaches the trace while the SQL panel is open.
void traceCommands(TFSDM &sdm)
{
    // The login state is shared by the whole process; cleanup() puts a fresh one back after each
    // test.
    vp::loginState().rightLevel = 7;
    sdm.sqlPanelActive = true;
    // Drops what the preparation traced, so later checks count only the statements that follow.
    sdm.sqlTrace.clear();
}

} // namespace

// Tests the store mostly by changing the table or file behind its back: the next read then shows
// whether the cache or the stored text answered. Tests that need a database build their own
// fixture for the engine of the row, so no setting carries over from one to another.
class TstSettings : public QObject
{
    Q_OBJECT

private slots:
    // Comes before any setting is stored, because the rows carry the program's name and the
    // expected texts below spell it out.
    void initTestCase() { vp::setThisProgramIdentity(); }
    void cleanup() { vp::loginState() = vp::LoginState(); }

    void beforeTheDataModuleExists()
    {
        QVERIFY(!FSDM);
        // Without a data module the free function gives an empty text, not the default "1" it was
        // passed.
        QCOMPARE(ReadConfigValue(u"Sistem"_s, u"X"_s, u"1"_s), QString());
    }

    void missingSettingIsStoredOnceThenCached_data() { engineRows("missing setting"); }
    // Follows one setting through its life: the first read stores the default, later reads come
    // from the cache, and after the cache is cleared the table answers again.
    void missingSettingIsStoredOnceThenCached()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // Clearing an empty cache answers false; further down, with an entry in it, the answer is
        // true.
        QVERIFY(!sdm.ClearConfigCache());

        QCOMPARE(sdm.ReadConfigValue(u"Sistem"_s, u"X"_s, u"1"_s), u"1"_s);
        QCOMPARE(
            configRows(sdm, u"KEYNAME='X'"_s), QStringList { u"DOZAZUVORUVIZUZ|Sistem|X|1"_s });
        // A row made from a default leaves TYPES as NULL.
        QVERIFY(sdm.DB.scalar(u"SELECT TYPES FROM CONFIG WHERE KEYNAME='X'"_s).isNull());

        // From here the table holds 0 and the cache 1. The reads below pass 2 and 3 as defaults,
        // so the value returned names its source.
        VP_VERIFY_SQL(sdm.DB.execute(u"UPDATE CONFIG SET VALUESTR='0' WHERE KEYNAME='X'"_s));
        traceCommands(sdm);
        QCOMPARE(sdm.ReadConfigValue(u"Sistem"_s, u"X"_s, u"2"_s), u"1"_s);
        // The program name is not part of the cache key.
        QCOMPARE(sdm.ReadConfigValue(u"Sistem"_s, u"X"_s, u"3"_s, u"BASKAPROGRAM"_s), u"1"_s);
        // No statement at all was sent for the two reads, which also means that the other program
        // name did not cause a lookup.
        QVERIFY2(sdm.sqlTrace.isEmpty(), qPrintable(sdm.sqlTrace.join(u'\n')));
        QCOMPARE(configRows(sdm, u"KEYNAME='X'"_s).size(), 1);

        QVERIFY(sdm.ClearConfigCache());
        // With the cache empty the 0 written directly to the table shows up, and the default 2 is
        // ignored because the row exists.
        QCOMPARE(sdm.ReadConfigValue(u"Sistem"_s, u"X"_s, u"2"_s), u"0"_s);
        QVERIFY(fx.ui.statusTexts.isEmpty());
    }

    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "quotes")
                << u"Kasa'nın"_s << u"Müşteri 'özel' adı"_s << u"O'Brien ''"_s;
            vp::test::newEngineRow(e, "turkish letters")
                << u"Yetkilendirme"_s << u"MDI Sistem Std Olarak Aktif İĞ"_s << u"ŞşİıĞğÜüÖöÇç"_s;
            // An empty value is a stored value: it has to come back empty and not be taken for a
            // missing setting, which would give "yok".
            vp::test::newEngineRow(e, "blanks and empty")
                << u"Genel Ayarlar"_s << u" iki  boşluk "_s << QString();
        }
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, engine);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;

        sdm.WriteConfigValue(section, key, value);
        // Read once before and once after clearing the cache, so the value is right both straight
        // after the write and when it has to come from the table.
        QCOMPARE(sdm.ReadConfigValue(section, key, u"yok"_s), value);
        QVERIFY(sdm.ClearConfigCache());
        QCOMPARE(sdm.ReadConfigValue(section, key, u"yok"_s), value);

        // A default stored by a read comes back unchanged from the table.
        QCOMPARE(sdm.ReadConfigValue(section, key + u" 2"_s, value), value);
        QVERIFY(sdm.ClearConfigCache());
        // Had the default not been stored by the read before, "yok" would come back here.
        QCOMPARE(sdm.ReadConfigValue(section, key + u" 2"_s, u"yok"_s), value);
        // One row from the write and one from the stored default; the reads with "yok" added none.
        QCOMPARE(configRows(sdm, u"SECTIONSTR="_s + SqlQuote(section)).size(), 2);
        QVERIFY(fx.ui.messages.isEmpty());
    }

    void letterCaseMakesAnotherSetting_data() { engineRows("sistem and Sistem"); }
    // The two sections differ only in their first letter. After the cache is cleared "sistem"
    // still gives a, so the lookup in the table tells letter case apart as the cache does, and two
    // rows exist.
    void letterCaseMakesAnotherSetting()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        QCOMPARE(sdm.ReadConfigValue(u"sistem"_s, u"X"_s, u"a"_s), u"a"_s);
        QCOMPARE(sdm.ReadConfigValue(u"Sistem"_s, u"X"_s, u"b"_s), u"b"_s);
        QVERIFY(sdm.ClearConfigCache());
        QCOMPARE(sdm.ReadConfigValue(u"sistem"_s, u"X"_s, u"c"_s), u"a"_s);
        QCOMPARE(configRows(sdm, u"KEYNAME='X'"_s).size(), 2);
    }

    void computerSettings_data() { engineRows("computer section"); }
    void computerSettings()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        const QString section = sdm.GetLocalComputerName() + u"-Kasa"_s;
        // "-Kasa" alone has five characters, so a longer section proves that the computer name is
        // not empty.
        QVERIFY(section.size() > 5);

        QCOMPARE(sdm.ReadComputerConfigValue(u"Kasa"_s, u"Yazıcı"_s, u"P1"_s), u"P1"_s);
        QCOMPARE(configRows(sdm, u"KEYNAME='Yazıcı'"_s),
            QStringList { u"DOZAZUVORUVIZUZ|"_s + section + u"|Yazıcı|P1"_s });
        // The plain section is another setting.
        QCOMPARE(sdm.ReadConfigValue(u"Kasa"_s, u"Yazıcı"_s, u"genel"_s), u"genel"_s);

        // The write replaces the row: P2 is the only one left for the section, with no second row
        // beside P1.
        sdm.WriteComputerConfigValue(u"Kasa"_s, u"Yazıcı"_s, u"P2"_s);
        QCOMPARE(configRows(sdm, u"SECTIONSTR="_s + SqlQuote(section)),
            QStringList { u"DOZAZUVORUVIZUZ|"_s + section + u"|Yazıcı|P2"_s });
        // No cache entry is left: the next read sees what the table holds.
        VP_VERIFY_SQL(sdm.DB.execute(
            u"UPDATE CONFIG SET VALUESTR='P3' WHERE SECTIONSTR="_s + SqlQuote(section)));
        QCOMPARE(sdm.ReadComputerConfigValue(u"Kasa"_s, u"Yazıcı"_s, u"P1"_s), u"P3"_s);
    }

    void failedWriteLeavesTheTableAsItWas_data() { engineRows("insert refused"); }
    // A write is a delete followed by an insert, so a refused insert would lose the old value
    // unless both are undone together. The trigger refuses just the value "boom", which lets the
    // other writes of this test through.
    void failedWriteLeavesTheTableAsItWas()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        sdm.WriteConfigValue(u"Kasa"_s, u"Fiş"_s, u"eski"_s);
        // The delete goes through; the insert after it is refused by the server.
        if (fx.db->engine() == vp::sql::Engine::SQLite) {
            VP_VERIFY_SQL(sdm.DB.native(
                u"CREATE TRIGGER refuse_boom BEFORE INSERT ON CONFIG WHEN NEW.VALUESTR = 'boom' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s));
        } else {
            // The other engine takes a trigger in two steps: first a function that raises the
            // error, then the trigger that calls it.
            VP_VERIFY_SQL(
                sdm.DB.native(u"CREATE FUNCTION refuse_boom() RETURNS trigger LANGUAGE plpgsql AS "
                              "$$ BEGIN RAISE EXCEPTION 'refused'; END $$"_s));
            VP_VERIFY_SQL(
                sdm.DB.native(u"CREATE TRIGGER refuse_boom BEFORE INSERT ON config FOR EACH ROW "
                              "WHEN (NEW.valuestr = 'boom') EXECUTE FUNCTION refuse_boom()"_s));
        }
        sdm.WriteConfigValue(u"Kasa"_s, u"Fiş"_s, u"boom"_s);
        // The failure is told to the user once, and the transaction opened for the write is closed
        // again.
        QCOMPARE(fx.ui.messages.size(), 1);
        QVERIFY(!sdm.DB.inTransaction());
        QCOMPARE(configRows(sdm, u"KEYNAME='Fiş'"_s),
            QStringList { u"DOZAZUVORUVIZUZ|Kasa|Fiş|eski"_s });
        // The refused value must not stay in the cache either: the read gives "eski", neither
        // "boom" nor the default.
        QCOMPARE(sdm.ReadConfigValue(u"Kasa"_s, u"Fiş"_s, u"varsayılan"_s), u"eski"_s);

        // Inside the caller's transaction the write joins it and leaves the ending to the caller.
        VP_VERIFY_SQL(sdm.DB.beginTransaction());
        sdm.WriteConfigValue(u"Kasa"_s, u"Fiş"_s, u"yeni"_s);
        // Still open after the write: a commit inside it would make the rollback below come too
        // late to bring "eski" back.
        QVERIFY(sdm.DB.inTransaction());
        VP_VERIFY_SQL(sdm.DB.rollback());
        QCOMPARE(configRows(sdm, u"KEYNAME='Fiş'"_s),
            QStringList { u"DOZAZUVORUVIZUZ|Kasa|Fiş|eski"_s });
    }

    void failedReadIsNotCached_data() { engineRows("no table"); }
    // With the table gone the read gives an empty text instead of the default and shows one status
    // text. Once the table is back, the same read has to find its row; a cached failure would hide
    // "tablodan" until the cache is cleared.
    void failedReadIsNotCached()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(sdm.DB.execute(u"DROP TABLE CONFIG"_s));
        // Empty and not "1": the default stands for a setting known to be missing, and a failed
        // query does not show that.
        QCOMPARE(sdm.ReadConfigValue(u"Sistem"_s, u"X"_s, u"1"_s), QString());
        QCOMPARE(fx.ui.statusTexts.size(), 1);
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::config()));
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO CONFIG (PROGNAME,SECTIONSTR,KEYNAME,VALUESTR) "
                                     "VALUES ('DOZAZUVORUVIZUZ','Sistem','X','tablodan')"_s));
        QCOMPARE(sdm.ReadConfigValue(u"Sistem"_s, u"X"_s, u"1"_s), u"tablodan"_s);
    }

    void readValuesAreTraced_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("traceSwitch");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("traced");
        // Whether the value shows in the statements' copies.
        QTest::addColumn<bool>("shown");
        for (const QString &e : vp::test::testEngines()) {
            // A traced value reads "section : key : value" with its quote single, unlike the SQL
            // statements, where it is doubled.
            vp::test::newEngineRow(e, "switch on")
                << u"1"_s << u"Kasa"_s << u"Kasa No"_s << u"Kasa : Kasa No : g'1"_s << true;
            vp::test::newEngineRow(e, "switch off")
                << u"0"_s << u"Kasa"_s << u"Kasa No"_s << QString() << true;
            // The masked row still leaves a line in the trace, so one can see that the setting was
            // read but not its value.
            vp::test::newEngineRow(e, "password masked")
                << u"1"_s << u"Sistem"_s << u"Sistem Şifresi"_s
                << u"Sistem : Sistem Şifresi : ***"_s << false;
            // An operation password is kept under its title, which need not name a password.
            vp::test::newEngineRow(e, "operation title")
                << u"0"_s << u"Sistem"_s << u"Kasa Kapatma"_s << QString() << false;
        }
    }
    void readValuesAreTraced()
    {
        QFETCH(QString, engine);
        QFETCH(QString, traceSwitch);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, traced);
        QFETCH(bool, shown);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        sdm.WriteConfigValue(
            u"Sistem"_s, u"Kullanılan konfigurasyon parametreleri ekranda gorunsun"_s, traceSwitch);
        // Turns on the log that copies the statements into TRANSACTION_SQLS, which the end of the
        // test reads.
        sdm.WriteConfigValue(u"TransLog"_s, u"Transaction Log Aktif"_s, u"1"_s);
        // The switches are kept in the data module, so they are read again after the writes and
        // before the trace starts.
        sdm.readSettingsSwitches();
        QCOMPARE(sdm.traceConfigValues(), traceSwitch == u"1"_s);
        traceCommands(sdm);

        // The setting is missing, so this read also inserts its default; that gives both a value
        // line and an INSERT to look for.
        QCOMPARE(sdm.ReadConfigValue(section, key, u"g'1"_s), u"g'1"_s);
        // contains() on the list compares whole entries, while filter() below finds a part of one.
        QCOMPARE(sdm.sqlTrace.contains(traced), !traced.isEmpty());
        // The insert of the default is traced too, with a password's value masked.
        QCOMPARE(sdm.sqlTrace.filter(u"INSERT INTO CONFIG"_s).size(), 1);
        // In SQL text the value g'1 is written g''1, so this finds the statement and not the value
        // line.
        QCOMPARE(sdm.sqlTrace.filter(u"g''1"_s).isEmpty(), !shown);

        // A value written under the transaction log reaches neither the trace nor its copies.
        sdm.WriteConfigValue(section, key, u"p4ss'w"_s);
        QVERIFY(sdm.ClearConfigCache());
        QCOMPARE(sdm.ReadConfigValue(section, key, QString()), u"p4ss'w"_s);
        // The searched part ends before the quote of p4ss'w, so it is found however the quote is
        // written.
        QCOMPARE(!sdm.sqlTrace.filter(u"p4ss"_s).isEmpty(), shown);
        QSqlQuery copies;
        // The copies are kept in the setup database, not in the one holding CONFIG.
        VP_VERIFY_SQL(copies = sdm.DBSetup.query(u"SELECT [SQL] FROM TRANSACTION_SQLS"_s));
        QStringList copied;
        while (copies.next())
            copied << copies.value(0).toString();
        // The delete that starts a write is copied as well, which shows that the log was running;
        // without it a missing password would prove nothing.
        QVERIFY(!copied.filter(u"DELETE FROM [CONFIG]"_s).isEmpty());
        QCOMPARE(!copied.filter(u"p4ss"_s).isEmpty(), shown);
    }

    void secretSettings_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("secret");
        QTest::newRow("system password") << u"Sistem"_s << u"Sistem Şifresi"_s << true;
        // The capital dotted İ and Ş have to match their small forms, which plain ASCII case
        // folding does not do.
        QTest::newRow("capitals with dotted I") << u"Sistem"_s << u"SİSTEM ŞİFRESİ"_s << true;
        QTest::newRow("without Turkish letters")
            << u"Entegrasyon"_s << u"Entegrasyon Sifresi"_s << true;
        QTest::newRow("mail password") << u"MailServer"_s << u"Mail Server Password"_s << true;
        // The section alone decides here, as the key names a user.
        QTest::newRow("e-invoice section") << u"EFatura Parola"_s << u"Kullanici"_s << true;
        QTest::newRow("service code") << u"Bakim"_s << u"Servis Kodu"_s << true;
        // "Kodu" in a key is not enough: the service code above is secret, a department code is
        // not.
        QTest::newRow("department code")
            << u"Departman Kodlari"_s << u"Departman Kodu Nakit"_s << false;
        QTest::newRow("plain switch") << u"Sistem"_s << u"Parametreleri Hafızada Tut"_s << false;
        QTest::newRow("operation title") << u"Sistem"_s << u"SQL Goster"_s << true;
        // Secret is wider than sealed: the SMS company code is masked here, yet the sealing tests
        // store it as it is.
        QTest::newRow("sms company code") << u"SMS"_s << u"SMS Şirket"_s << true;
        QTest::newRow("sms user") << u"SMS"_s << u"SMS Kullanıcı Kodu"_s << false;
    }
    void secretSettings()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(bool, secret);
        // For "Parametreleri Hafızada Tut" this is false while the next check expects true,
        // because its section is "Sistem".
        QCOMPARE(vp::sql::isSecretSetting(section, key), secret);
        // Copies of statements and the audit keep every value of "Sistem" out as well.
        QCOMPARE(vp::sql::mayHoldSecret(section, key), secret || section == u"Sistem"_s);
    }

    // Works on the cache alone, without a database.
    void cacheCalls()
    {
        QTemporaryDir dir;
        vp::setDataFolder(dir.path());
        vp::test::ScriptedInteraction ui;
        TFSDM sdm(ui);
        QString value = u"önceki"_s;
        // A miss leaves the caller's variable as it was, so the returned bool is the only sign of
        // it.
        QVERIFY(!sdm.TryGetCachedSetting(u"S"_s, u"K"_s, value));
        QCOMPARE(value, u"önceki"_s);
        sdm.CacheConfigValue(u"S"_s, u"K"_s, u"1"_s);
        // An entry is never replaced in place.
        sdm.CacheConfigValue(u"S"_s, u"K"_s, u"2"_s);
        QVERIFY(sdm.TryGetCachedSetting(u"S"_s, u"K"_s, value));
        QCOMPARE(value, u"1"_s);
        // Section names are compared with letter case, as in the table.
        QVERIFY(!sdm.TryGetCachedSetting(u"s"_s, u"K"_s, value));
        sdm.RemoveConfigCacheEntry(u"S"_s, u"K"_s);
        QVERIFY(!sdm.TryGetCachedSetting(u"S"_s, u"K"_s, value));
    }

    void iniValues_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("keepInMemory");
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<bool>("cached");
        // These rows settle when an INI value may be cached: the switch has to be on and the file
        // must not be one of the DATA files, whatever the case of their letters.
        vp::test::newEngineRow(u"sqlite"_s, "own file cached") << u"1"_s << u"Kasa"_s << true;
        vp::test::newEngineRow(u"sqlite"_s, "DATA files always read")
            << u"1"_s << u"DataMuh"_s << false;
        vp::test::newEngineRow(u"sqlite"_s, "lower-case data file")
            << u"1"_s << u"database2"_s << false;
        vp::test::newEngineRow(u"sqlite"_s, "cache switched off") << u"0"_s << u"Kasa"_s << false;
    }
    void iniValues()
    {
        QFETCH(QString, engine);
        QFETCH(QString, keepInMemory);
        QFETCH(QString, baseName);
        QFETCH(bool, cached);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        sdm.WriteConfigValue(u"Sistem"_s, u"Parametreleri Hafızada Tut"_s, keepInMemory);
        // The switch was only written to CONFIG so far; this makes the data module take it over
        // before the first INI read.
        sdm.readSettingsSwitches();
        const QString path = fx.dataDir.filePath(baseName + u".Ini"_s);
        // The literal is split after \xb1 because the following c is a hex digit and would be
        // taken into the escape. Joined by the compiler, the bytes are [Yazıcı] in UTF-8.
        writeFile(path,
            "[Yaz\xc4\xb1"
            "c\xc4\xb1]\r\nAd=KasaYazici\r\nBo\xc5\x9f=\r\nEski=Q7XK2M\r\n");

        QCOMPARE(sdm.ReadIniValue(baseName, u"Yazıcı"_s, u"Ad"_s, u"yok"_s), u"KasaYazici"_s);
        // A key that is present but empty gives the empty text, not the default. The .Tnm files
        // differ in this.
        QCOMPARE(sdm.ReadIniValue(baseName, u"Yazıcı"_s, u"Boş"_s, u"yok"_s), QString());
        // A stored marker text counts as missing and gives way to the default.
        QCOMPARE(sdm.ReadIniValue(baseName, u"Yazıcı"_s, u"Eski"_s, u"yeni"_s), u"yeni"_s);
        // An empty section and key are both stored under the name XXX, as the file content below
        // shows.
        QCOMPARE(sdm.ReadIniValue(baseName, QString(), QString(), u"x"_s), u"x"_s);
        QCOMPARE(sdm.ReadIniValue(baseName, u"Yazıcı"_s, u"Yeni Anahtar"_s, u"ilk"_s), u"ilk"_s);
        // Missing and marker values were written back with their defaults, in place or at the end
        // of their section, while Ad and the empty Boş stayed as they were.
        QCOMPARE(readFile(path),
            u"[Yazıcı]\r\nAd=KasaYazici\r\nBoş=\r\nEski=yeni\r\nYeni Anahtar=ilk\r\n[XXX]\r\nXXX=x\r\n"_s);

        // Changes the file behind the cache: a cached name still answers KasaYazici, the others
        // read YedekYazici.
        writeFile(path,
            "[Yaz\xc4\xb1"
            "c\xc4\xb1]\r\nAd=YedekYazici\r\n");
        QCOMPARE(sdm.ReadIniValue(baseName, u"Yazıcı"_s, u"Ad"_s, u"yok"_s),
            cached ? u"KasaYazici"_s : u"YedekYazici"_s);
        // INI values do not answer for CONFIG settings of the same section and key.
        QCOMPARE(sdm.ReadConfigValue(u"Yazıcı"_s, u"Ad"_s, u"config"_s), u"config"_s);
        // A write is seen by the next read, cached or not.
        sdm.WriteIniValue(baseName, u"Yazıcı"_s, u"Ad"_s, u"HP"_s);
        QCOMPARE(sdm.ReadIniValue(baseName, u"Yazıcı"_s, u"Ad"_s, u"yok"_s), u"HP"_s);
    }

    // The .Tnm settings of a form live in a file of its own under the Tnm folder. A missing value
    // is written there with its default, and the file is read again at the next call.
    void tnmSettings()
    {
        QTemporaryDir dir;
        // Set before the first read, since the file path is built from this folder.
        vp::setDataFolder(dir.path());
        vp::test::ScriptedInteraction ui;
        TFSDM sdm(ui);
        const QString key = u"Ilk Form Buyuklugu (1:Normal,2:Max)"_s;
        QCOMPARE(sdm.ReadTnmSetting(u"FKasa"_s, u"Gorunum"_s, key, u"1"_s), u"1"_s);
        const QString path = dir.filePath(u"Tnm/FKasa.Tnm"_s);
        QCOMPARE(readFile(path), u"[Gorunum]\r\n"_s + key + u"=1\r\n"_s);

        writeFile(path, (u"[Gorunum]\r\n"_s + key + u"=2\r\nBos=\r\n"_s).toUtf8());
        // The first read gave 1, and the changed file is seen at once: no cache stands between.
        QCOMPARE(sdm.ReadTnmSetting(u"FKasa"_s, u"Gorunum"_s, key, u"1"_s), u"2"_s);
        // An empty stored value is replaced by the default.
        QCOMPARE(sdm.ReadTnmSetting(u"FKasa"_s, u"Gorunum"_s, u"Bos"_s, u"d"_s), u"d"_s);
        QVERIFY(readFile(path).contains(u"Bos=d\r\n"_s));
        QCOMPARE(sdm.ReadTnmSetting(u"FKasa"_s, QString(), QString(), u"z"_s), u"z"_s);
        QVERIFY(readFile(path).contains(u"[XXX]\r\nXXX=z\r\n"_s));

        // A form name is one file name: nothing is written outside the folder.
        QCOMPARE(sdm.ReadTnmSetting(u"../Database"_s, u"Database"_s, u"SQL Server 2000"_s, u"0"_s),
            u"0"_s);
        // Followed literally, "../Database" would lead from Tnm to this path. The caller still
        // gets its default.
        QVERIFY(!QFile::exists(dir.filePath(u"Database.Tnm"_s)));
    }
};

QTEST_GUILESS_MAIN(TstSettings)
#include "tst_settings.moc"
