// The shared data module's creation: start-up settings, the TL row, the abandoned creation
// without language tables, the local-file mode, and the rules of its datasets.
#include "core/loginstate.h"
#include "platform/ini/inifile.h"
#include "tests/core/coresupport.h"

#include <QSqlQuery>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// One setting expected in CONFIG. The value is text, as the table stores it, so numbers and
// switches are written as strings too.
struct SettingRow
{
    QString section;
    QString key;
    QString value;
};

/// The settings the creation stores on an empty CONFIG, with their defaults; the printer
/// setting is this workstation's.
QList<SettingRow> startupDefaults(TFSDM &sdm)
{
    // The module is needed only for the printer section, whose name depends on the computer. Keys
    // are compared exactly, so the two spellings of the report section, with and without the
    // dotless letter, are different sections and must stay as they are. An empty value still
    // stands for a row that has to exist.
    return {
        { u"Excel"_s, u"Excelde Background Renkleri Kullan"_s, u"1"_s },
        { sdm.computerSectionName(u"Printer"_s),
            u"Listeden Çıktı Türü (0:EkranI 1:EkranII 2:Excel 3:Dosya 5:XML 9:Yazici)"_s, u"0"_s },
        { u"Menu"_s, u"Kullanıcı Tanımlı Raporlar Network User Name Gore"_s, u"0"_s },
        { u"Sistem"_s, u"Kullanılan konfigurasyon parametreleri ekranda gorunsun"_s, u"0"_s },
        { u"TL"_s, u"TL Kodu"_s, u"TL"_s },
        { u"TL"_s, u"Ana Para Birimi"_s, u"TL"_s },
        { u"Rapor Tasarım"_s, u"Raporlarken SQL i Filitreleri ile Birlikte Göster"_s, u"0"_s },
        { u"Sistem"_s, u"Ozel Yetkiniz Yok Mesajı"_s, QString() },
        { u"Sistem"_s, u"Parametreleri Hafızada Tut"_s, u"1"_s },
        { u"DataSet"_s, u"Listelerde Std Kayit Sayisi"_s, u"1000"_s },
        { u"Sistem"_s, u"Log Tutma Aktif"_s, u"1"_s },
        { u"Sistem"_s, u"Form Adı Kaydet Modu"_s, u"0"_s },
        { u"Genel Tanimlar"_s, u"Mizanda Bakiye Sutunlarini Fark Alarak Hesapla"_s, u"0"_s },
        { u"Rapor Tasarim"_s, u"Ekran Ciktisina Mudahale Edilemesin"_s, u"1"_s },
        { u"TL"_s, u"TL Std Kusurat"_s, u"2"_s },
        { u"Fatura"_s, u"Tutar alanlari kusurat basamak sayisi"_s, u"2"_s },
        { u"TL"_s, u"Borc Gosterim Simgesi"_s, u"B"_s },
        { u"TL"_s, u"Alacak Gosterim Simgesi"_s, u"A"_s },
        { u"Sistem"_s, u"MDI Sistem Std Olarak Aktif"_s, u"1"_s },
        { u"Sistem"_s, u"UZUNSQL Log tutma aktif"_s, u"0"_s },
        { u"Sistem"_s, u"UZUNSQL logu icin alt limit (3 sn.)"_s, u"3"_s },
        { u"Otel"_s, u"Hotel Database Name"_s, QString() },
        { u"Sistem"_s, u"Ekranda Listeler Koyu Formatta Gorunsun"_s, u"0"_s },
        { u"Onburo Indexleri"_s,
            u"Iliskisel veritabani (Foreign Key) hatalarinin tumunde Duzeltme Ekrani Gelsin"_s,
            u"0"_s },
        { u"Genel"_s, u"Formlarda Turkce Aktif"_s, u"1"_s },
        { u"Sistem"_s, u"Semsi Takvim Aktif"_s, u"0"_s },
    };
}

// Returns the first value of any query as an int, so some tests also use it to read a single
// column such as REFTYPE or YETKISI.
int count(vp::sql::SqlConnection &c, const QString &sql) { return c.scalar(sql).toInt(); }

/// Stored values of CONFIG, keyed by section + "/" + key; a key stored twice is marked.
QHash<QString, QString> configRows(vp::sql::SqlConnection &c)
{
    QHash<QString, QString> rows;
    QSqlQuery q = c.query(u"SELECT SECTIONSTR, KEYNAME, VALUESTR FROM CONFIG"_s);
    while (q.next()) {
        const QString k = q.value(0).toString() + u'/' + q.value(1).toString();
        // A repeated key gets a marker in place of its value, because a plain insert would
        // overwrite the first value and hide the duplicate. The marker matches none of the
        // expected defaults, so the comparison fails.
        rows.insert(k, rows.contains(k) ? u"<twice>"_s : q.value(2).toString());
    }
    return rows;
}

} // namespace

// Runs DataModuleCreate on prepared databases and compares what it stored in CONFIG with what it
// holds in startup, then tests the rules of the module's datasets one by one. Most tests follow
// the same order: write settings or rows first, create the module or open its datasets, then read
// the tables back with count() or configRows(). Questions and messages go through the scripted
// interaction of the fixture, so an unexpected message fails the test instead of waiting for a
// user.
class TstDataModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    // The creation also writes to the process-wide login state, such as the calendar choice, so it
    // is reset before each row.
    void init() { vp::loginState().reset(); }

    void emptyConfigGetsStartupSettingsOnce_data() { vp::test::engineRows("module"); }
    void emptyConfigGetsStartupSettingsOnce()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // The test stands on an empty table: only then must the rows found later come from the
        // creation itself.
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM CONFIG"_s), 0);

        VP_VERIFY_SQL(sdm.DataModuleCreate());
        QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'\n')));
        QVERIFY(sdm.startup.creationCompleted);
        const QHash<QString, QString> first = configRows(sdm.DB);
        for (const SettingRow &r : startupDefaults(sdm)) {
            const QString k = r.section + u'/' + r.key;
            // Presence is checked before the value, since value() gives an empty string for a
            // missing key and would match the settings whose default is empty.
            QVERIFY2(first.contains(k), qPrintable(k));
            QCOMPARE(first.value(k), r.value);
        }
        QCOMPARE(
            count(sdm.DB, u"SELECT COUNT(*) FROM DOVIZ WHERE KODU='TL' AND ADI='TURK LIRASI'"_s),
            1);
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM PTARIH"_s), 1);
        QVERIFY(sdm.DB.viewExists(u"LOGLISTESI"_s));
        // The view is recorded as made by a marker row in CONFIG, which the later starts must
        // leave unchanged.
        QCOMPARE(first.value(u"Guncelleme/LOGLISTESI 3 Olusturuldu"_s), u"1"_s);

        // The defaults as the module holds them.
        QCOMPARE(sdm.startup.listRecordCount, u"1000"_s);
        // Both formats follow the stored decimal count. With 2, the long form ends in two zeros
        // and the short one in two optional digits; storedSettingsShapeTheValues stores 3 and
        // expects three of each.
        QCOMPARE(sdm.startup.invoiceAmountFormat, u"###,##0.00"_s);
        QCOMPARE(sdm.startup.invoiceAmountFormatShort, u"#####0.##"_s);
        QCOMPARE(sdm.startup.mainCurrencyRate, 1.0);
        QVERIFY(sdm.startup.listBarColorIndex >= 0 && sdm.startup.listBarColorIndex <= 14);
        QVERIFY(sdm.keepSettingsInMemory());
        QCOMPARE(fx.ui.skins.size(), 1);

        // Again on the same module, and by a new module on the same database (the program's
        // next start).
        VP_VERIFY_SQL(sdm.DataModuleCreate());
        // Comparing the complete maps catches added, changed and doubled rows alike, as a doubled
        // key turns into the marker value.
        QCOMPARE(configRows(sdm.DB), first);
        // The old module goes before the new one is built; assigning directly would build the
        // second while the first still exists. From here on the reference sdm is dangling, so the
        // rest uses next.
        fx.sdm.reset();
        fx.sdm = std::make_unique<TFSDM>(fx.ui);
        TFSDM &next = *fx.sdm;
        // A fresh module does not know the fixture's database names, and they have to be set
        // before it opens anything.
        next.setDatabaseNames(fx.db->settings().names);
        VP_VERIFY_SQL(next.DataModuleCreate());
        QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'\n')));
        QCOMPARE(configRows(next.DB), first);
        QCOMPARE(count(next.DB, u"SELECT COUNT(*) FROM DOVIZ"_s), 1);
        QCOMPARE(count(next.DB, u"SELECT COUNT(*) FROM PTARIH"_s), 1);
        // Three creations ran, but only the first found no program date to start from, so a single
        // entry logs its setting.
        QCOMPARE(count(next.DB, u"SELECT COUNT(*) FROM LOG WHERE ISLEM='SETPROGDATE'"_s), 1);
    }

    void storedSettingsShapeTheValues_data() { vp::test::engineRows("module"); }
    void storedSettingsShapeTheValues()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // Stored in lower case on purpose: the code must come out as YTL, both in the module and
        // in the currency row.
        sdm.WriteConfigValue(u"TL"_s, u"TL Kodu"_s, u"ytl"_s);
        sdm.WriteConfigValue(u"Fatura"_s, u"Tutar alanlari kusurat basamak sayisi"_s, u"3"_s);
        // A word where a number belongs: the decimals then fall back to 2, the default.
        sdm.WriteConfigValue(u"TL"_s, u"TL Std Kusurat"_s, u"iki"_s);
        // An empty value for this switch does not turn it off; windowedForms is expected to be
        // true below.
        sdm.WriteConfigValue(u"Sistem"_s, u"MDI Sistem Std Olarak Aktif"_s, QString());
        sdm.WriteConfigValue(u"Sistem"_s, u"Ekranda Listeler Koyu Formatta Gorunsun"_s, u"1"_s);
        // Another word in place of a number; the creation has to get through without a message.
        sdm.WriteConfigValue(u"Sistem"_s, u"UZUNSQL logu icin alt limit (3 sn.)"_s, u"yok"_s);
        sdm.WriteConfigValue(u"Sistem"_s, u"Parametreleri Hafızada Tut"_s, u"0"_s);
        sdm.WriteConfigValue(u"Sistem"_s, u"Semsi Takvim Aktif"_s, u"1"_s);
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO DOVIZ (KODU, ADI) VALUES ('USD', 'DOLAR')"_s));

        VP_VERIFY_SQL(sdm.DataModuleCreate());
        QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'\n')));
        QCOMPARE(sdm.startup.tlCode, u"YTL"_s);
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM DOVIZ WHERE KODU='YTL'"_s), 1);
        // The USD row was there before, so two rows mean that the currency of the stored code was
        // added beside it and no TL row came along.
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM DOVIZ"_s), 2);
        QCOMPARE(sdm.startup.invoiceAmountFormat, u"###,##0.000"_s);
        QCOMPARE(sdm.startup.invoiceAmountFormatShort, u"#####0.###"_s);
        QCOMPARE(sdm.startup.tlDecimals, 2);
        QVERIFY(sdm.startup.windowedForms);
        QVERIFY(sdm.startup.boldGridContent);
        QVERIFY(!sdm.keepSettingsInMemory());
        QVERIFY(sdm.startup.persianCalendar);
        // The calendar choice has to arrive in the login state as well as in the module's own
        // start-up values.
        QVERIFY(vp::loginState().persianCalendar);

        // Bold is switched off again by "0", whatever the run had before.
        sdm.WriteConfigValue(u"Sistem"_s, u"Ekranda Listeler Koyu Formatta Gorunsun"_s, u"0"_s);
        // The same module is created again on purpose: the earlier run left bold switched on, and
        // the new run has to overwrite that value.
        VP_VERIFY_SQL(sdm.DataModuleCreate());
        QVERIFY(!sdm.startup.boldGridContent);
    }

    void missingLanguageTablesStopTheLastSteps_data() { vp::test::engineRows("module"); }
    void missingLanguageTablesStopTheLastSteps()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(sdm.DBSetup.execute(u"DROP TABLE LANGCODE"_s));
        // The calendar is switched on in CONFIG but must still read as off afterwards, which shows
        // that its step was not reached.
        sdm.WriteConfigValue(u"Sistem"_s, u"Semsi Takvim Aktif"_s, u"1"_s);

        VP_VERIFY_SQL(sdm.DataModuleCreate());
        QCOMPARE(
            fx.ui.messages, QStringList { u"Tablo bulunamadı önce genel bakımı çalıştırınız."_s });
        QVERIFY(!sdm.startup.creationCompleted);
        // Applying the skin is one of the steps that are skipped; a completed creation applies
        // exactly one.
        QVERIFY(fx.ui.skins.isEmpty());
        QVERIFY(!sdm.startup.persianCalendar);
        // Steps before the language tables ran; those after did not.
        const QHash<QString, QString> rows = configRows(sdm.DB);
        // These two settings mark the border: the first is stored before the language tables are
        // needed, the second only after them.
        QVERIFY(rows.contains(u"Sistem/MDI Sistem Std Olarak Aktif"_s));
        QVERIFY(!rows.contains(u"Sistem/UZUNSQL Log tutma aktif"_s));
    }

    void localFileModeStartsThrough()
    {
        // This test sets up its own folder in place of a fixture. Declared first, the folder is
        // destroyed last, after the module that works with a file in it.
        QTemporaryDir dataDir;
        vp::setDataFolder(dataDir.path());
        const QString file = QDir(dataDir.path()).filePath(u"CORVANA.MDB"_s);
        // An empty file is an empty SQLite database; opening never creates one.
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        {
            // The file is written and saved in its own block before the module is built, because
            // the module takes its mode from it: SqlServerMode is checked right after
            // construction.
            vp::IniFile ini(QDir(dataDir.path()).filePath(u"Database.Ini"_s));
            ini.setValue(u"Database"_s, u"SQL Server 2000"_s, u"0"_s);
            // The section name belongs to the program's identity, which initTestCase has set.
            ini.setValue(vp::programIdentity().accessFileSection, u"Veri Tabanı Dosyası"_s,
                u"CORVANA.MDB"_s);
            QVERIFY(ini.save(true));
        }
        vp::test::ScriptedInteraction ui;
        TFSDM sdm(ui);
        QVERIFY(!sdm.Settings.SqlServerMode);
        VP_VERIFY_SQL(sdm.DB.ensureOpen());
        // The database file starts out empty and no fixture fills it, so the tables for this start
        // are made by hand.
        for (const vp::TableDef &t : { vp::tables::config(), vp::tables::log(), vp::tables::doviz(),
                 vp::tables::dovizisl(), vp::tables::ptarih() })
            VP_VERIFY_SQL(vp::ensureTable(sdm.DB, t));

        VP_VERIFY_SQL(sdm.DataModuleCreate());
        QVERIFY2(ui.messages.isEmpty(), qPrintable(ui.messages.join(u'\n')));
        QVERIFY(sdm.startup.creationCompleted);
        QCOMPARE(ui.skins.size(), 1);
        // The program date was seeded through the local file's DATEVALUE form.
        QCOMPARE(sdm.ProgramDate(), QDate::currentDate());
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM PTARIH"_s), 1);
    }

    void locationDeleteGuards_data() { vp::test::engineRows("module"); }
    // Places share one table, LOCATIONS, where REFTYPE gives the level and REFID the parent: 1 for
    // a country, 2 for a city, 3 for a district, and 4 and 5 below that. The test builds such a
    // chain and tries to delete from its middle and its top.
    void locationDeleteGuards()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // Sets nothing but the name. Level and parent have to be filled in by the dataset itself,
        // and that is what the later checks read.
        auto add = [](TDDSet &set, const QString &name) {
            set.append();
            set.fieldByName(u"NAME"_s).setValue(name);
            set.post();
        };
        VP_VERIFY_SQL(sdm.TULKE.open());
        VP_VERIFY_SQL(add(sdm.TULKE, u"Türkiye"_s));
        // Closing and opening again makes the checks see the row as stored, with the ID the
        // database gave it.
        VP_VERIFY_SQL(sdm.TULKE.close());
        VP_VERIFY_SQL(sdm.TULKE.open());
        QCOMPARE(sdm.TULKE.recordCount(), 1);
        QCOMPARE(sdm.TULKE.fieldByName(u"REFTYPE"_s).AsInteger(), 1);
        // Kept to prove that the cities really hang under this country: the query below counts by
        // parent and level.
        const qint64 country = sdm.TULKE.fieldByName(u"ID"_s).AsLargeInt();

        VP_VERIFY_SQL(sdm.TSEHIRLER.open());
        VP_VERIFY_SQL(add(sdm.TSEHIRLER, u"Ankara"_s));
        VP_VERIFY_SQL(add(sdm.TSEHIRLER, u"İzmir"_s));
        QCOMPARE(count(sdm.DBSetup,
                     u"SELECT COUNT(*) FROM LOCATIONS WHERE REFTYPE=2 AND REFID=%1"_s.arg(country)),
            2);

        // A country with cities stays.
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, sdm.TULKE.deleteRecord());
        QCOMPARE(
            fx.ui.messages.value(0), u"Tanımlı alt kayıtlar olduğundan bu kaydı silemezsiniz."_s);
        // One country and two cities: the refused delete removed nothing.
        QCOMPARE(count(sdm.DBSetup, u"SELECT COUNT(*) FROM LOCATIONS"_s), 3);

        // A city with a district stays; one without goes.
        VP_VERIFY_SQL(sdm.TSEHIRLER.close());
        VP_VERIFY_SQL(sdm.TSEHIRLER.open());
        // The district goes under the city that is current, so the cursor has to be on Ankara
        // before TILCE is opened and filled.
        QVERIFY(sdm.TSEHIRLER.locate(u"NAME"_s, u"Ankara"_s));
        VP_VERIFY_SQL(sdm.TILCE.open());
        VP_VERIFY_SQL(add(sdm.TILCE, u"Çankaya"_s));
        QCOMPARE(sdm.TILCE.fieldByName(u"REFTYPE"_s).AsInteger(), 3);
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, sdm.TSEHIRLER.deleteRecord());
        // Moving to İzmir, which has no districts, makes it the record that the next delete works
        // on.
        QVERIFY(sdm.TSEHIRLER.locate(u"NAME"_s, u"İzmir"_s));
        // The refusals above left their messages; clearing them lets the check after the delete
        // speak for that delete alone.
        fx.ui.messages.clear();
        VP_VERIFY_SQL(sdm.TSEHIRLER.deleteRecord());
        QVERIFY(fx.ui.messages.isEmpty());
        QCOMPARE(count(sdm.DBSetup, u"SELECT COUNT(*) FROM LOCATIONS WHERE NAME='İzmir'"_s), 0);
        // Three rows, plus the district Çankaya, less the deleted İzmir, make three again.
        QCOMPARE(count(sdm.DBSetup, u"SELECT COUNT(*) FROM LOCATIONS"_s), 3);

        // Neighbourhoods and quarters take their own levels under a district.
        VP_VERIFY_SQL(sdm.TMAHALLE.open());
        VP_VERIFY_SQL(add(sdm.TMAHALLE, u"Kızılay"_s));
        VP_VERIFY_SQL(sdm.TSEMT.open());
        VP_VERIFY_SQL(add(sdm.TSEMT, u"Bahçeli"_s));
        // count() reads the level itself here, not a number of rows.
        QCOMPARE(count(sdm.DBSetup, u"SELECT REFTYPE FROM LOCATIONS WHERE NAME='Kızılay'"_s), 4);
        QCOMPARE(count(sdm.DBSetup, u"SELECT REFTYPE FROM LOCATIONS WHERE NAME='Bahçeli'"_s), 5);
    }

    void userAndMessageRules_data() { vp::test::engineRows("module"); }
    void userAndMessageRules()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        for (const vp::TableDef &t :
            { vp::tables::users(), vp::tables::userd(), vp::tables::mesaj() })
            VP_VERIFY_SQL(vp::ensureTable(sdm.DB, t));
        // Two rights rows for AY and one for BE, so the delete has to remove several rows of one
        // user and spare those of the other.
        for (const char *code : { "AY", "AY", "BE" })
            VP_VERIFY_SQL(sdm.DB.execute(
                u"INSERT INTO USERD (KODU, FORM) VALUES ('%1', 'F')"_s.arg(QLatin1String(code))));

        VP_VERIFY_SQL(sdm.tUser.open());
        VP_VERIFY_SQL(sdm.tUser.append());
        // A new user has no rights until an administrator gives them.
        QCOMPARE(sdm.tUser.fieldByName(u"YETKISI"_s).AsInteger(), 0);
        sdm.tUser.fieldByName(u"KODU"_s).setValue(u"AY"_s);
        VP_VERIFY_SQL(sdm.tUser.post());
        QCOMPARE(count(sdm.DB, u"SELECT YETKISI FROM [USER] WHERE KODU='AY'"_s), 0);

        fx.ui.answers = { false };
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, sdm.tUser.deleteRecord());
        // Saying no produces two messages, the question and then the notice of cancelling, and the
        // abort stops the delete before either table is touched.
        QCOMPARE(fx.ui.messages,
            (QStringList { u"Kullanıcı Yetkileriyle Birlikte Silinecektir; Emin misiniz ?"_s,
                u"İşlem iptal Edildi"_s }));
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM [USER]"_s), 1);
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM USERD"_s), 3);

        fx.ui.answers = { true };
        VP_VERIFY_SQL(sdm.tUser.deleteRecord());
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM [USER]"_s), 0);
        // Of the three rights rows the two of AY went with the user; the next check makes sure
        // that the one left is BE's.
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM USERD"_s), 1);
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM USERD WHERE KODU='BE'"_s), 1);

        vp::loginState().userCode = u"AY"_s;
        // One second of slack keeps the comparison valid even if the time in the field carries no
        // milliseconds.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        VP_VERIFY_SQL(sdm.tMesaj.open());
        VP_VERIFY_SQL(sdm.tMesaj.append());
        QCOMPARE(sdm.tMesaj.fieldByName(u"GONDEREN"_s).AsString(), u"AY"_s);
        QCOMPARE(sdm.tMesaj.fieldByName(u"OKUNDU"_s).AsBoolean(), false);
        // A new message must hold a real false, not a null.
        QVERIFY(!sdm.tMesaj.fieldByName(u"OKUNDU"_s).IsNull());
        QVERIFY(sdm.tMesaj.fieldByName(u"TARIH"_s).AsDateTime() >= before);
        // The appended row was only there to look at its defaults, so it is dropped without being
        // stored.
        sdm.tMesaj.cancel();
    }

    void rateRowsAndBranchList_data() { vp::test::engineRows("module"); }
    void rateRowsAndBranchList()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // The business date is stored with a time of 14:30, while new rate rows are expected at
        // the start of that day. The literal comes from the dialect because engines write dates
        // differently.
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO PTARIH (TARIH) VALUES ("_s
            + sdm.DB.dialect().dateTimeLiteral(QDateTime(QDate(2024, 5, 1), QTime(14, 30)))
            + u")"_s));
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO DOVIZ (KODU, ADI) VALUES ('USD', 'DOLAR')"_s));

        // New rate rows carry the business date, not the calendar's.
        VP_VERIFY_SQL(sdm.tDoviz.open());
        // The rate rows depend on the current currency: the test never sets KODU, yet the posted
        // row is found under USD, the only currency in the table.
        VP_VERIFY_SQL(sdm.tDovizD.open());
        VP_VERIFY_SQL(sdm.tDovizD.append());
        QCOMPARE(sdm.tDovizD.fieldByName(u"TARIH"_s).AsDateTime(), QDate(2024, 5, 1).startOfDay());
        sdm.tDovizD.fieldByName(u"KUR1"_s).setValue(32.5);
        VP_VERIFY_SQL(sdm.tDovizD.post());
        QCOMPARE(count(sdm.DB, u"SELECT COUNT(*) FROM DOVIZISL WHERE KODU='USD'"_s), 1);
        VP_VERIFY_SQL(sdm.tKurGir.open());
        VP_VERIFY_SQL(sdm.tKurGir.append());
        QCOMPARE(sdm.tKurGir.fieldByName(u"TARIH"_s).AsDateTime(), QDate(2024, 5, 1).startOfDay());
        sdm.tKurGir.cancel();

        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::subeler()));
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO SUBELER (SUBEID, SUBEKODU, SUBEADI) VALUES (1, '01', 'MERKEZ')"_s));
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO SUBELER (SUBEID, SUBEKODU, SUBEADI) VALUES (2, '02', 'SAHİL')"_s));
        VP_VERIFY_SQL(sdm.tSube.open());
        // Opening the branch table is what fills this list; nothing else is called in between.
        QCOMPARE(sdm.repSubeSec.size(), 2);
        // The item is looked up by its tag, which holds SUBEID, so the test does not depend on the
        // order of the list. The name becomes the description and the code the short description.
        const auto merkez = std::find_if(sdm.repSubeSec.cbegin(), sdm.repSubeSec.cend(),
            [](const TFSDM::BranchItem &i) { return i.tag == 1; });
        QVERIFY(merkez != sdm.repSubeSec.cend());
        QCOMPARE(merkez->description, u"MERKEZ"_s);
        QCOMPARE(merkez->shortDescription, u"01"_s);
        // Reopening rebuilds the list rather than adding to it.
        VP_VERIFY_SQL(sdm.DB.execute(u"DELETE FROM SUBELER WHERE SUBEID=2"_s));
        VP_VERIFY_SQL(TDDSet::ReopenDataSet(sdm.tSube));
        QCOMPARE(sdm.repSubeSec.size(), 1);
    }

    void hintNoticeAndStatusBar()
    {
        QTemporaryDir dataDir;
        vp::setDataFolder(dataDir.path());
        vp::test::ScriptedInteraction ui;
        ui.windowSize = QSize(1000, 700);
        TFSDM sdm(ui);
        QVERIFY(!sdm.HintTimer.isActive());

        sdm.ShowHintNotice(-1, -1, u"Mesaj Sistemi"_s, 200, 1, u"0 Adet Okunmamış Mesajınız Var"_s);
        QCOMPARE(ui.hints.size(), 1);
        // Given -1 for both coordinates, the notice is placed from the window's size: 1000 less
        // the width of 200 and a further 20 gives 780, and 700 less 100 gives 600.
        QCOMPARE(ui.hints[0].at, QPoint(780, 600));
        QCOMPARE(ui.hints[0].caption, u"Mesaj Sistemi"_s);
        QCOMPARE(ui.hints[0].maxWidth, 200);
        QVERIFY(sdm.HintTimer.isActive());
        // The duration is passed in seconds and the timer counts in milliseconds, so 1 becomes
        // 1000 and the 3 further down becomes 3000.
        QCOMPARE(sdm.HintTimer.interval(), 1000);
        // The wait runs the event loop, which the timer needs in order to fire; it then has to
        // hide the notice and stop.
        QTRY_VERIFY_WITH_TIMEOUT(!ui.hintVisible, 3000);
        QVERIFY(!sdm.HintTimer.isActive());

        sdm.ShowHintNotice(10, 20, u"c"_s, 50, 3, u"t"_s);
        // Coordinates that are given are used as they are, whatever the window's size.
        QCOMPARE(ui.hints[1].at, QPoint(10, 20));
        QCOMPARE(sdm.HintTimer.interval(), 3000);

        // Messages of panel 0 are Turkish only; the login line always shows.
        sdm.SetStatusBarText(u"Kayıt bulunamadı"_s, 0);
        vp::loginState().notTurkish = true;
        sdm.SetStatusBarText(u"Kayıt bulunamadı"_s, 0);
        sdm.SetStatusBarText(u"line"_s, 1);
        // The second call for panel 0 still reaches the status bar, but with an empty text, so an
        // earlier Turkish message does not stay on screen. The text for panel 1 arrives even with
        // notTurkish set.
        QCOMPARE(ui.statusTexts, (QStringList { u"Kayıt bulunamadı"_s, QString() }));
        QCOMPARE(ui.panelTexts.last(), qMakePair(1, u"line"_s));
    }

    void skinChoice_data()
    {
        QTest::addColumn<QString>("userTheme");
        QTest::addColumn<QString>("defaultTheme");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QString>("applied");
        // The rows give the order of choice: the user's own skin beats the default one, and the
        // skin of the day is used when neither is set. A right-to-left layout overrides even the
        // user's skin with Native.
        QTest::newRow("user's skin") << u"Lilian"_s << u"Caramel"_s << false << u"Lilian"_s;
        QTest::newRow("default skin") << QString() << u"Caramel"_s << false << u"Caramel"_s;
        QTest::newRow("native") << u"Native"_s << QString() << false << u"Native"_s;
        QTest::newRow("right to left") << u"Lilian"_s << QString() << true << u"Native"_s;
        QTest::newRow("nothing set")
            << QString() << QString() << false << TFSDM::skinForDay(QDate::currentDate());
    }
    void skinChoice()
    {
        QFETCH(QString, userTheme);
        QFETCH(QString, defaultTheme);
        QFETCH(bool, rightToLeft);
        QFETCH(QString, applied);
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        TFSDM &sdm = *fx.sdm;
        vp::loginState().userCode = u"AY"_s;
        // An empty column writes no row at all, so the test covers a setting that was never
        // stored.
        if (!defaultTheme.isEmpty())
            sdm.WriteConfigValue(u"Gorunum"_s, u"Varsayilan Tema"_s, defaultTheme);
        // The key begins with the user code, so it has to match the AY put into the login state
        // above.
        if (!userTheme.isEmpty())
            sdm.WriteConfigValue(u"Gorunum"_s, u"AY Tema"_s, userTheme);
        fx.ui.layoutRightToLeft = rightToLeft;
        sdm.ApplySkin();
        QCOMPARE(fx.ui.skins, QStringList { applied });
        QCOMPARE(sdm.usesNativeStyle(), applied == u"Native"_s);
    }

    void skinOfTheDay_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("skin");
        // Days are counted from 30 December 1899 as day 0. The rows fit a cycle of five: 45413
        // leaves 3 and 45414 leaves 4. The day before day 0 gets the same skin as remainder 4, so
        // the cycle runs on backwards without a break.
        QTest::newRow("day 0") << QDate(1899, 12, 30) << u"Caramel"_s;
        QTest::newRow("day 1") << QDate(1899, 12, 31) << u"Lilian"_s;
        QTest::newRow("2024-05-01 is day 45413") << QDate(2024, 5, 1) << u"MoneyTwins"_s;
        QTest::newRow("a day later") << QDate(2024, 5, 2) << u"Xmas2008Blue"_s;
        QTest::newRow("before day 0") << QDate(1899, 12, 29) << u"Xmas2008Blue"_s;
    }
    void skinOfTheDay()
    {
        QFETCH(QDate, date);
        QFETCH(QString, skin);
        // The skin depends on the date alone, so this test needs neither a module nor a database.
        QCOMPARE(TFSDM::skinForDay(date), skin);
    }
};

QTEST_GUILESS_MAIN(TstDataModule)
#include "tst_datamodule.moc"
