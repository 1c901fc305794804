// Schema upkeep: one-time columns, keyed tables, form placement, the sentence script and the small
// conversions.
#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "tests/core/coresupport.h"

#include <QFile>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

// Checks the routines that extend the database schema and those that store or export data around
// it, plus a few text, date and number conversions. The database tests run once per engine and
// call each upkeep routine repeatedly, since it has to be harmless on a database that is already
// up to date. Results are read back through the module or straight from the tables, and exported
// files are compared with the exact expected text. Column additions depend on marks in the CONFIG
// table, which the module also caches.
class TstSchema : public QObject
{
    Q_OBJECT

private:
    // Reads the mark directly from the table, past the module's configuration cache, so it shows
    // what was really stored. A missing row gives an empty text, which differs from the stored
    // default "0".
    static QString mark(TFSDM &sdm, const QString &key)
    {
        return sdm.DB
            .scalar(
                u"SELECT VALUESTR FROM CONFIG WHERE SECTIONSTR='Guncelleme YeniAlanlar' AND KEYNAME="_s
                + SqlQuote(key))
            .toString();
    }

private slots:
    void addColumnOnceRunsOncePerMark_data() { vp::test::engineRows("schema"); }
    // The mark's key is the table, the column and the word Eklendi, as in "EKTABLO NOTLAR
    // Eklendi". It goes from no row to "0" after a failed attempt and to "1" once the column has
    // been added.
    void addColumnOnceRunsOncePerMark()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // The additions depend on this setting and not on the engine in use, so it is switched on
        // for all engines.
        sdm.Settings.SqlServerMode = true;

        // A table that does not exist yet: the addition fails and the mark stays at its default,
        // so it is tried again once the table is there.
        sdm.AddColumnOnce(u"EKTABLO"_s, u"NOTLAR"_s, u"nvarchar(40)"_s);
        QCOMPARE(mark(sdm, u"EKTABLO NOTLAR Eklendi"_s), u"0"_s);

        VP_VERIFY_SQL(
            sdm.DB.execute(u"CREATE TABLE EKTABLO (ID int NOT NULL, ADI nvarchar(20))"_s));
        sdm.AddColumnOnce(u"EKTABLO"_s, u"NOTLAR"_s, u"nvarchar(40)"_s);
        QVERIFY(sdm.ColumnExists(u"EKTABLO"_s, u"NOTLAR"_s));
        QCOMPARE(mark(sdm, u"EKTABLO NOTLAR Eklendi"_s), u"1"_s);

        // With the mark written, a dropped column is not added again until the mark is removed.
        VP_VERIFY_SQL(sdm.DB.execute(u"DROP TABLE EKTABLO"_s));
        // The table comes back without NOTLAR while its mark is still "1". The next call trusts
        // the mark and does not look at the table, so the column stays missing.
        VP_VERIFY_SQL(
            sdm.DB.execute(u"CREATE TABLE EKTABLO (ID int NOT NULL, ADI nvarchar(20))"_s));
        sdm.AddColumnOnce(u"EKTABLO"_s, u"NOTLAR"_s, u"nvarchar(40)"_s);
        QVERIFY(!sdm.ColumnExists(u"EKTABLO"_s, u"NOTLAR"_s));

        VP_VERIFY_SQL(
            sdm.DB.execute(u"DELETE FROM CONFIG WHERE SECTIONSTR='Guncelleme YeniAlanlar'"_s));
        // The row was deleted by plain SQL, which the cache knows nothing of. Without clearing it
        // the module could still see "1" and skip the addition.
        sdm.ClearConfigCache();
        sdm.AddColumnOnce(u"EKTABLO"_s, u"NOTLAR"_s, u"nvarchar(40)"_s);
        QVERIFY(sdm.ColumnExists(u"EKTABLO"_s, u"NOTLAR"_s));

        // Outside SQL Server mode nothing runs and no mark is written.
        sdm.Settings.SqlServerMode = false;
        sdm.AddColumnOnce(u"EKTABLO"_s, u"DIGER"_s, u"int"_s);
        QVERIFY(!sdm.ColumnExists(u"EKTABLO"_s, u"DIGER"_s));
        // An empty text and not "0": the call left before it touched the configuration at all.
        QCOMPARE(mark(sdm, u"EKTABLO DIGER Eklendi"_s), QString());
    }

    void keyedTableIsCreatedOnce_data() { vp::test::engineRows("schema"); }
    void keyedTableIsCreatedOnce()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        sdm.Settings.SqlServerMode = true;
        // Confirms the starting point; were the table already there, the checks below would say
        // nothing about its creation.
        QVERIFY(!sdm.TableExists(u"TDMENU"_s));
        sdm.EnsureMenuTables();
        QVERIFY(sdm.TableExists(u"TDMENU"_s));
        QVERIFY(sdm.TableExists(u"TDCONNSTR"_s));
        // This row is the witness for the second EnsureMenuTables() call: had that call dropped or
        // rebuilt the table, the count would no longer be 1.
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO TDMENU (FORMADI) VALUES ('TFKasa')"_s));
        sdm.EnsureMenuTables();
        QCOMPARE(sdm.DB.scalar(u"SELECT COUNT(*) FROM TDMENU"_s).toInt(), 1);
        // The insert named only FORMADI, so a positive MENUID must have been generated by the
        // database.
        QVERIFY(sdm.DB.scalar(u"SELECT MENUID FROM TDMENU"_s).toInt() > 0);
        // ColumnExists() is tried with an unknown column too, so that its true answer for KOMUT
        // carries weight.
        QVERIFY(!sdm.ColumnExists(u"TDMENU"_s, u"YOK"_s));
        QVERIFY(sdm.ColumnExists(u"TDMENU"_s, u"KOMUT"_s));

        sdm.EnsureAccessTables();
        QVERIFY(sdm.TableExists(u"ERISIM"_s));
        QVERIFY(sdm.TableExists(u"OTEL"_s));
    }

    void formPlacementIsOneRowPerClass_data() { vp::test::engineRows("schema"); }
    void formPlacementIsOneRowPerClass()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        vp::ensureTable(sdm.DB, vp::tables::formlar());
        // A class without a saved row gives nullopt, which lets a caller tell "never saved" from a
        // placement full of zeros.
        QCOMPARE(sdm.readFormPlacement(u"TFKasa"_s), std::nullopt);
        const TFSDM::FormPlacement first { u"TFKasa"_s, 0, 800, 600, 10, 20 };
        sdm.SaveFormPlacement(first);
        QCOMPARE(sdm.readFormPlacement(u"TFKasa"_s), first);
        // Same class with new values, one of them negative. The second save must update the
        // existing row, which the count of 1 below confirms.
        const TFSDM::FormPlacement moved { u"TFKasa"_s, 2, 1024, 768, -5, 0 };
        sdm.SaveFormPlacement(moved);
        QCOMPARE(sdm.readFormPlacement(u"TFKasa"_s), moved);
        QCOMPARE(sdm.DB.scalar(u"SELECT COUNT(*) FROM FORMLAR"_s).toInt(), 1);
        // The class name is the key of the lookup, so an apostrophe in it has to survive both the
        // saving and the reading statement.
        const TFSDM::FormPlacement quoted { u"TF'Kart"_s, 1, 1, 2, 3, 4 };
        sdm.SaveFormPlacement(quoted);
        QCOMPARE(sdm.readFormPlacement(u"TF'Kart"_s), quoted);
    }

    void langSentScriptLayout_data() { vp::test::engineRows("schema"); }
    void langSentScriptLayout()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // The sentence tables belong to the DBSetup connection and must exist before anything is
        // inserted or exported.
        sdm.ensureLangSentTables();

        // Without sentences nothing is written.
        sdm.ExportLangSentScript();
        QVERIFY(!QFile::exists(sdm.LangFolder() + u"LANGSENT.sql"_s));

        // One transaction around the 250 inserts spares the database a separate commit for each
        // row.
        sdm.DBSetup.beginTransaction();
        // Row 1 has a NULL form name to show that NULL is written without quotes. The apostrophe
        // in each sentence must come out doubled, so sentence 1 reads 'CÜMLE''1' in the script.
        for (int i = 1; i <= 250; ++i)
            sdm.DBSetup.execute(u"INSERT INTO LANGSENT (FORMNAME, COMPNAME, LANGSENT) VALUES ("_s
                + (i == 1 ? u"NULL"_s : u"'TFKasa'"_s) + u", 'lbl', "_s
                + SqlQuote(u"CÜMLE'"_s + QString::number(i)) + u")"_s);
        sdm.DBSetup.commit();

        // Rows 1 to 99, 100 to 199 and 200 to 250 make three INSERT blocks, each closed by GO.
        QString text = sdm.LangSentScript();
        const QString header = u"INSERT INTO LANGSENT(FORMNAME,COMPNAME,LANGSENT,APPNAME) "_s;
        QCOMPARE(text.count(header), 3);
        QCOMPARE(text.count(u"GO \r\n\r\n"_s), 3);
        // Within a block, UNION ALL stands between rows but not after the last one. Blocks of 99,
        // 100 and 51 rows give 98 + 99 + 50 = 247.
        QCOMPARE(text.count(u"UNION ALL \r\n"_s), 247);
        // The layout is fixed to the character: in the first block the SELECT follows the header
        // on the same line, and an empty line comes after the first row. APPNAME was never filled
        // and appears as NULL.
        QVERIFY(text.startsWith(header
            + u" SELECT NULL,'lbl','CÜMLE''1',NULL\r\n\r\nUNION ALL \r\n"
              "SELECT 'TFKasa','lbl','CÜMLE''2',NULL\r\n"_s));
        // The block changes between rows 99 and 100. Unlike the first block, a later one has a
        // line break between the header and its first SELECT.
        QVERIFY(text.contains(u"SELECT 'TFKasa','lbl','CÜMLE''99',NULL\r\nGO \r\n\r\n"_s + header
            + u"\r\nSELECT 'TFKasa','lbl','CÜMLE''100',NULL\r\n"_s));
        // With no translations stored yet, the script ends with the GO of the last sentence block.
        QVERIFY(text.endsWith(u"SELECT 'TFKasa','lbl','CÜMLE''250',NULL\r\nGO \r\n\r\n"_s));

        // The translations follow with every column of their own header, the export runs whatever
        // they hold, and the file lands in the language folder.
        VP_VERIFY_SQL(
            sdm.DBSetup.execute(u"INSERT INTO LANGSENTD (LANGSENTID, LANGCODE, TRANSLATION, "
                                "CTYPE) VALUES (7, 'EN', 'Sentence', 3)"_s));
        text = sdm.LangSentScript();
        // Numbers stand without quotes, texts with them, and the unset TRANSLATED column becomes
        // NULL.
        QVERIFY(text.endsWith(u"INSERT INTO LANGSENTD(LANGSENTID,LANGCODE,TRANSLATION,CTYPE,"
                              "TRANSLATED)  SELECT 7,'EN','Sentence',3,NULL\r\n\r\nGO \r\n\r\n"_s));
        sdm.ExportLangSentScript();
        QFile f(sdm.LangFolder() + u"LANGSENT.sql"_s);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file must equal the script text when read as UTF-8, which covers the Turkish letters
        // and the line endings.
        QCOMPARE(QString::fromUtf8(f.readAll()), text);
        QCOMPARE(fx.ui.messages.last(), u"İşlem Tamamlandı."_s);
    }

    void registerFormCaption()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        TFSDM &sdm = *fx.sdm;
        const QString path = vp::dataPath(u"Users.Cfg"_s);
        // Saving captions is off by default, so this first call must not even create the file.
        sdm.RegisterFormCaption(u"Kasa"_s);
        QVERIFY(!QFile::exists(path));
        sdm.WriteConfigValue(u"Sistem"_s, u"Form Adı Kaydet Modu"_s, u"1"_s);
        // Kasa is registered twice and appears once in the file. The order is that of first
        // registration, with one caption per line.
        for (const QString &c : { u"Kasa"_s, u"Kart Yükleme"_s, u"Kasa"_s })
            sdm.RegisterFormCaption(c);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), u"Kasa\r\nKart Yükleme\r\n"_s);
    }

    void conversions()
    {
        // Doubles each apostrophe, as SQL text literals require, and adds no quotes around the
        // result.
        QCOMPARE(TFSDM::DoubleQuotes(u"O'Neil's"_s), u"O''Neil''s"_s);
        QCOMPARE(TFSDM::DateFromDmyText(u"05.03.2026"_s), QDate(2026, 3, 5));
        // Text of the right shape is not enough: 31 February is refused in the same way as
        // letters, with an exception and not an invalid QDate.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TFSDM::DateFromDmyText(u"31.02.2026"_s));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TFSDM::DateFromDmyText(u"aa.03.2026"_s));
        // The text has a dot whatever the locale, at least one decimal and at most two: 12 becomes
        // 12.0 and 987.5 stays as it is.
        QCOMPARE(TFSDM::FloatToDotText(12), u"12.0"_s);
        QCOMPARE(TFSDM::FloatToDotText(987.5), u"987.5"_s);
        QCOMPARE(TFSDM::FloatToDotText(-0.25), u"-0.25"_s);
        // Rounded as written, not as the binary value just below it.
        QCOMPARE(TFSDM::FloatToDotText(12.345), u"12.35"_s);
        QCOMPARE(TFSDM::FloatToDotText(-1.005), u"-1.01"_s);
        QCOMPARE(TFSDM::FloatToDotText(0.994), u"0.99"_s);
        // Rounding gives 10.00, and the superfluous zero is dropped while one decimal remains.
        QCOMPARE(TFSDM::FloatToDotText(9.996), u"10.0"_s);
    }

    // Turkish uses the plain folder name, another language adds its code in lower case. A text
    // that is no language code must not become part of a path, so it falls back to the plain name.
    void programFolders_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("rpr");
        QTest::newRow("turkish") << u"tr"_s << u"RPR"_s;
        QTest::newRow("english") << u"EN"_s << u"RPR_en"_s;
        QTest::newRow("not-a-code") << u"../x"_s << u"RPR"_s;
    }
    void programFolders()
    {
        QFETCH(QString, language);
        QFETCH(QString, rpr);
        QTemporaryDir dir;
        vp::setDataFolder(dir.path());
        vp::test::ScriptedInteraction ui;
        TFSDM sdm(ui);
        // The folder exists in lower case before LangFolder() is called, which sets up the check
        // on letter case below.
        QDir().mkpath(dir.filePath(u"lang"_s));
        vp::loginState().language = language;
        // Folder paths come back with a closing slash, so callers such as the script export can
        // append a file name directly. The folder itself is created if missing.
        QCOMPARE(sdm.RprFolder(), dir.filePath(rpr) + u'/');
        QVERIFY(QFileInfo(dir.filePath(rpr)).isDir());
        // A folder already present in another letter case is found, not made twice.
        QCOMPARE(TFSDM::LangFolder(), dir.filePath(u"lang"_s) + u'/');
        // An empty name stands for the data folder itself, with one slash at the end and not two.
        QCOMPARE(TFSDM::ProgramSubFolder(QString()), QDir(dir.path()).absolutePath() + u'/');
        // The login state is shared by the whole process and this class has no cleanup(), so the
        // language is put back here.
        vp::loginState() = vp::LoginState();
    }
};

QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
