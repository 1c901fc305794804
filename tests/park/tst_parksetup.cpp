// The park's setup rules without a screen: each workstation's printers in the settings, the save
// of the printer settings, and the departments whose codes postings are booked on, on SQLite and
// PostgreSQL.
#include "core/loginstate.h"
#include "park/departman.h"
#include "park/parktables.h"
#include "park/printersettings.h"
#include "tests/core/coresupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using vp::test::engineRows;

namespace {

int count(TFSDM &sdm, const QString &sql) { return sdm.DB.scalar(sql).toInt(); }

QString stored(TFSDM &sdm, const QString &section, const QString &key)
{
    return sdm.DB
        .scalar(u"SELECT VALUESTR FROM CONFIG WHERE SECTIONSTR=N'"_s + section
            + u"' AND KEYNAME=N'"_s + key + u"'"_s)
        .toString();
}

/// The server refuses every CONFIG insert of the value 'boom'.
void refuseBoom(vp::test::CoreFixture &fx)
{
    TFSDM &sdm = *fx.sdm;
    if (fx.db->engine() == vp::sql::Engine::SQLite) {
        sdm.DB.native(
            u"CREATE TRIGGER refuse_boom BEFORE INSERT ON CONFIG WHEN NEW.VALUESTR = 'boom' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    } else {
        sdm.DB.native(u"CREATE FUNCTION refuse_boom() RETURNS trigger LANGUAGE plpgsql AS "
                      "$$ BEGIN RAISE EXCEPTION 'refused'; END $$"_s);
        sdm.DB.native(u"CREATE TRIGGER refuse_boom BEFORE INSERT ON config FOR EACH ROW "
                      "WHEN (NEW.valuestr = 'boom') EXECUTE FUNCTION refuse_boom()"_s);
    }
}

} // namespace

class TstParkSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    void init()
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"KASA1"_s;
        vp::loginState().rightLevel = 7;
    }

    // KASA1's printers are kept under its own name; another workstation keeps its own and
    // reads the default for what it never stored.
    void printersPerWorkstation_data() { engineRows("workstations"); }
    void printersPerWorkstation()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        vp::park::PrinterSettings kasa1(sdm, u"KASA1"_s);
        QCOMPARE(kasa1.promotionSection(), u"KASA1 Yazici Ayarlari"_s);
        QCOMPARE(kasa1.creditKey(), u"KASA1 Kredi Yukleme Yazicisi"_s);
        QVERIFY(kasa1.windowsOutput());
        QCOMPARE(kasa1.outputModeText(), u"Windows Çıktı Modu"_s);

        // A first read stores the default.
        QCOMPARE(kasa1.creditPrinter(u"/tmp/ilk.prn"_s), u"/tmp/ilk.prn"_s);
        QCOMPARE(stored(sdm, u"Yazici Ayarlari"_s, u"KASA1 Kredi Yukleme Yazicisi"_s),
            u"/tmp/ilk.prn"_s);

        fx.ui.answers = { true };
        QVERIFY(kasa1.confirmAndSave(u"/tmp/promosyon.prn"_s, u"/tmp/kredi.prn"_s));
        QCOMPARE(fx.ui.messages,
            QStringList({ u"Çalışma Paremetrelerine Göre Windows Çıktısı Kullanılacaktır"_s,
                u"Yazıcı Ayarları Çalışma Parametrelerine Aktarılacaktır, Emin misiniz ?"_s,
                u"Yazıcı Ayarları Çalışma Parametrelerine Kaydedilmiştir. Lütfen Konfig den "
                "kontrol ediniz."_s }));
        QCOMPARE(stored(sdm, u"KASA1 Yazici Ayarlari"_s, u"Promosyon Yazicisi"_s),
            u"/tmp/promosyon.prn"_s);
        QCOMPARE(stored(sdm, u"Yazici Ayarlari"_s, u"KASA1 Kredi Yukleme Yazicisi"_s),
            u"/tmp/kredi.prn"_s);
        QCOMPARE(
            count(sdm, u"SELECT COUNT(*) FROM CONFIG WHERE KEYNAME LIKE '%Kredi Yukleme%'"_s), 1);
        // The next receipt of KASA1 reads the printer just saved.
        QCOMPARE(kasa1.creditPrinter(), u"/tmp/kredi.prn"_s);
        QCOMPARE(
            vp::park::PrinterSettings(sdm, u"KASA1"_s).promotionPrinter(), u"/tmp/promosyon.prn"_s);

        vp::park::PrinterSettings kasa2(sdm, u"KASA2"_s);
        QCOMPARE(kasa2.creditPrinter(u"/tmp/kasa2.prn"_s), u"/tmp/kasa2.prn"_s);
        QCOMPARE(kasa2.promotionPrinter(), QString());
        QCOMPARE(kasa1.creditPrinter(), u"/tmp/kredi.prn"_s);

        // Without a name the workstation is this computer.
        QCOMPARE(vp::park::PrinterSettings(sdm).computerName(), sdm.GetLocalComputerName());
    }

    // "No" writes nothing; direct text printing is told before the question.
    void saveAnsweredNo_data() { engineRows("no"); }
    void saveAnsweredNo()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        sdm.WriteConfigValue(u"Printer"_s, u"Dos Çıktısı Kullan"_s, u"1"_s);
        vp::park::PrinterSettings kasa1(sdm, u"KASA1"_s);
        QVERIFY(!kasa1.windowsOutput());
        QCOMPARE(kasa1.outputModeText(), u"Dos Çıktı Modu"_s);
        const int rows = count(sdm, u"SELECT COUNT(*) FROM CONFIG"_s);
        fx.ui.answers = { false };
        QVERIFY(!kasa1.confirmAndSave(u"/tmp/p.prn"_s, u"/tmp/k.prn"_s));
        QCOMPARE(fx.ui.messages,
            QStringList({ u"Çalışma Paremetrelerine Göre Dos Çıktısı Kullanılacaktır"_s,
                u"Yazıcı Ayarları Çalışma Parametrelerine Aktarılacaktır, Emin misiniz ?"_s }));
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM CONFIG"_s), rows);
    }

    // The credit printer's write is refused after the promotion printer's went through: both
    // stay as they were and the save is not reported.
    void failedSaveChangesNothing_data() { engineRows("refused"); }
    void failedSaveChangesNothing()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        vp::park::PrinterSettings kasa1(sdm, u"KASA1"_s);
        QCOMPARE(kasa1.promotionPrinter(u"/tmp/eski-p.prn"_s), u"/tmp/eski-p.prn"_s);
        QCOMPARE(kasa1.creditPrinter(u"/tmp/eski-k.prn"_s), u"/tmp/eski-k.prn"_s);
        VP_VERIFY_SQL(refuseBoom(fx));
        fx.ui.answers = { true };
        QVERIFY(!kasa1.confirmAndSave(u"/tmp/yeni-p.prn"_s, u"boom"_s));
        QVERIFY(!sdm.DB.inTransaction());
        QVERIFY(!fx.ui.messages.join(u'\n').contains(u"Kaydedilmiştir"_s));
        QCOMPARE(
            stored(sdm, u"KASA1 Yazici Ayarlari"_s, u"Promosyon Yazicisi"_s), u"/tmp/eski-p.prn"_s);
        QCOMPARE(stored(sdm, u"Yazici Ayarlari"_s, u"KASA1 Kredi Yukleme Yazicisi"_s),
            u"/tmp/eski-k.prn"_s);
        QCOMPARE(kasa1.promotionPrinter(), u"/tmp/eski-p.prn"_s);
        QCOMPARE(kasa1.creditPrinter(), u"/tmp/eski-k.prn"_s);
    }

    // Department 90 has credit postings: it can be neither deleted nor renamed; department 50
    // has none and can be both.
    void departmentCodesWithPostings_data() { engineRows("postings"); }
    void departmentCodesWithPostings()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(vp::park::ensureParkTables(sdm.DB));
        VP_VERIFY_SQL(
            sdm.DB.execute(u"INSERT INTO FOLYOISL (FOLYONO, DEPT, BORC) VALUES (1, '90', -50)"_s));
        vp::park::DepartmentRules rules(sdm);
        QVERIFY(rules.codeUsed(u"90"_s));
        QVERIFY(!rules.codeUsed(u"50"_s));
        QVERIFY(!rules.codeUsed(u"9"_s));

        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, rules.checkDelete(u"90"_s));
        QCOMPARE(fx.ui.messages.last(), u"Departman Kodu Kullanılmış Silinemez"_s);
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, rules.checkCodeChange(u"90"_s, u"95"_s));
        QCOMPARE(fx.ui.messages.last(), u"Departman Kodu Kullanılmış Değiştirilemez"_s);
        const qsizetype shown = fx.ui.messages.size();
        rules.checkCodeChange(u"90"_s, u"90"_s);
        rules.checkCodeChange(QString(), u"90"_s);
        rules.checkDelete(u"50"_s);
        rules.checkCodeChange(u"50"_s, u"51"_s);
        QCOMPARE(fx.ui.messages.size(), shown);
        // The lookup is answered by the department index.
        QVERIFY(sdm.DB.indexExists(u"FOLYOISL"_s, u"IX_FOLYOISL_DEPT"_s));
    }

    // The chooser lists every income group as code and name, ticks the department's and gives
    // the ticked codes back; cancelling keeps the list.
    void incomeGroupChoice_data() { engineRows("income groups"); }
    void incomeGroupChoice()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(vp::park::ensureParkTables(sdm.DB));
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO GELIRGRUP (KODU, ADI, KDV) VALUES ('01', N'Yiyecek', 10)"_s));
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO GELIRGRUP (KODU, ADI, KDV) VALUES ('02', N'İçecek', 20)"_s));
        VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO GELIRGRUP (KODU, KDV) VALUES ('03', 20)"_s));
        vp::park::DepartmentRules rules(sdm);
        QCOMPARE(rules.pickIncomeGroups(u",02,"_s), u",02,"_s);
        QCOMPARE(fx.ui.pickedRows, QStringList({ u"01 Yiyecek"_s, u"02 İçecek"_s, u"03 "_s }));
        QCOMPARE(fx.ui.pickedTicks, QList<bool>({ false, true, false }));
        fx.ui.pickAnswer = QList<bool> { true, false, true };
        QCOMPARE(rules.pickIncomeGroups(u",02,"_s), u",01,03,"_s);
    }
};

QTEST_GUILESS_MAIN(TstParkSetup)
#include "tst_parksetup.moc"
