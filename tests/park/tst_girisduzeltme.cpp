// The corrections of stored entries on SQLite and PostgreSQL, on sales made through the entry
// sale's rules: an agency entry re-priced at a new price and moved to a TL agency, a card
// switched to free and back, cards cancelled down to the last one, a menu card cancelled by
// reading it; the entry, its cards, its folio lines and its change log against figures worked
// out by hand. Refusals and every statement of a correction made to fail leave the database as
// it was, and two desks cancelling one card cancel it once.
#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "park/girisduzeltme.h"
#include "park/girissatis.h"
#include "tests/park/girissupport.h"
#include "tests/park/parkdaysupport.h"
#include "tests/park/parkdesks.h"
#include "tests/support/failingstatement.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::park;

namespace {

QString n(int v) { return QString::number(v); }

const QString Code = u"4321"_s;

/// The agency group of the sale tests: Deniz Tur (EURO 35.5), 10 adults, 2 children, 4 menu
/// adults, a menu child, 2 free adults and a free menu adult; 178 EURO, 6319 TL. No invoice.
int agencySale(vp::test::ParkDayFixture &px)
{
    TGirisSatis s(*px.dm, GirisAcenta);
    s.FormuHazirla();
    s.giris.ACENTAID = vp::test::AgencyDenizTur;
    s.AcentaFiyatlariniAl();
    s.giris.AD = u"Okul"_s;
    s.giris.SOYAD = u"Grubu"_s;
    s.giris.VOUCHER = u"V-2024"_s;
    s.giris.sayilar = GirisSayilari { 10, 2, 4, 1, 2, 0, 1, 0 };
    s.FiyatHesapla();
    TKartOkuma cards(*px.dm, s.giris.sayilar);
    vp::test::readCards(cards,
        vp::test::cardRun(10000010, 12) + vp::test::cardRun(20000010, 2)
            + vp::test::cardRun(30000010, 5) + vp::test::cardRun(40000010, 1));
    return s.AcentaGirisiKaydet(false, cards) ? s.sonGirisId() : 0;
}

/// A domestic walk-in of two adults paid 200 TL in cash; its invoice is taken off again, as a
/// card is cancelled only once the entry's invoice is deleted.
int walkInSale(vp::test::ParkDayFixture &px, bool keepInvoice = false)
{
    TGirisSatis s(*px.dm, GirisYerliMunferit);
    s.FormuHazirla();
    s.giris.AD = u"Ali"_s;
    s.giris.SOYAD = u"Veli"_s;
    s.giris.VATNO = u"12345678901"_s;
    s.giris.ADRES = u"Konyaaltı"_s;
    s.giris.sayilar.TKISI = 2;
    s.FiyatHesapla();
    TKartOkuma cards(*px.dm, s.giris.sayilar);
    vp::test::readCards(cards, { u"10000001"_s, u"10000002"_s });
    if (!s.MunferitKaydet({ 200, u"TL"_s }, s.tahsilatDepartmani(u"TL"_s, false), cards))
        return 0;
    if (!keepInvoice) {
        px.exec(u"UPDATE GIRIS SET FATID=NULL"_s);
        px.exec(u"UPDATE FOLYOISL SET FATID=NULL"_s);
    }
    return s.sonGirisId();
}

int cardId(vp::test::ParkDayFixture &px, const QString &kartNo)
{
    return px.count(u"SELECT GIRISKARTID FROM GIRISKART WHERE KARTNO="_s + SqlQuote(kartNo));
}

QStringList folioLines(vp::test::ParkDayFixture &px)
{
    return px.rows(u"SELECT DEPT, NOTE, BORC, DOVIZKODU, DOVIZTUTAR, IT FROM FOLYOISL "_s
                   u"ORDER BY COUNTER"_s);
}

/// The change log rows of the corrections: table, row, user, action.
QStringList aquaLog(vp::test::ParkDayFixture &px)
{
    return px.rows(u"SELECT [TABLE], KAYITNO, [USER], ISLEM FROM [LOG] "_s
                   u"WHERE DEGISIKLIK='SP_AQUA_LOG' ORDER BY LOGID"_s);
}

/// Everything a correction changes, as one text.
QString snapshot(vp::test::ParkDayFixture &px)
{
    QStringList parts;
    parts << px.rows(u"SELECT GIRISID, ACENTAID, VOUCHER, TKISI, TCCK, TKISIM, TCCKM, "_s
                     u"TFREEKISI, TFREEKISIM, FKISI, TDTUTAR, DOVIZ, KUR, TTUTAR FROM GIRIS "_s
                     u"ORDER BY GIRISID"_s);
    parts << px.rows(u"SELECT GIRISKARTID, KARTNO, KISITIP, ISNULL(KBLOKE,0), "_s
                     u"ISNULL(EDIT_USERID,0) FROM GIRISKART ORDER BY GIRISKARTID"_s);
    parts << px.rows(u"SELECT COUNTER, DEPT, BORC, DOVIZTUTAR, TARIH FROM FOLYOISL "_s
                     u"ORDER BY COUNTER"_s);
    parts << px.rows(u"SELECT REZKISIID FROM REZKISI ORDER BY REZKISIID"_s);
    parts << px.rows(u"SELECT REZKISIAQUPARKID, BLOKE FROM REZKISIVIRODORA ORDER BY 1"_s);
    parts << aquaLog(px);
    return parts.join(u'\n');
}

void setCode(vp::test::ParkDayFixture &px)
{
    px.sdm().WriteConfigValue(u"Sistem"_s, GirisIslemleriSifresi, Code);
}

/// Two desks cancel the same card of entry 1 at once.
void cancelCard(vp::test::Desk &d)
{
    d.dm->GunlukHazirlik();
    d.ui.answers << true;
    d.ui.passwordAnswers << Code;
    const bool done = TGirisDuzeltme(*d.dm).GirisKartIptali(d.args.value(u"card"_s).toInt());
    d.report(u"result"_s, done ? u"cancelled"_s : u"refused"_s);
}

QHash<QString, vp::test::DeskOperation> deskOperations() { return { { u"cancel"_s, cancelCard } }; }

} // namespace

class TstGirisDuzeltme : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    void init()
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"KASA1"_s;
        vp::loginState().userId = 12;
        vp::loginState().rightLevel = 7;
    }

    // Re-pricing an agency entry: at the agency's new adult price (EURO), and moved to the TL
    // web agency, whose rate is 1. The three postings are written again on the daily folio and
    // still add up to 0; the posting context is left as it was.
    void reprice_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("agency");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("lines");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "new price")
                << 1 << u"1|12|120|10|60|8|198|EURO|35.5|7029"_s
                << QStringList { u"83|GID:1 Acenta Park Geliri|532.5|EURO|15|7"_s,
                       u"81|GID:1 Acenta Giris Geliri|6496.5|EURO|183|7"_s,
                       u"92|GID:1 Acenta Giris Kredi|-7029|EURO|-198|7"_s };
            vp::test::newEngineRow(e, "TL agency")
                << 5 << u"5|80|800|80|360|45|1285|TL|1|1285"_s
                << QStringList { u"83|GID:1 Acenta Park Geliri|45|TL|45|7"_s,
                       u"81|GID:1 Acenta Giris Geliri|1240|TL|1240|7"_s,
                       u"92|GID:1 Acenta Giris Kredi|-1285|TL|-1285|7"_s };
        }
    }
    void reprice()
    {
        QFETCH(QString, engine);
        QFETCH(int, agency);
        QFETCH(QString, entry);
        QFETCH(QStringList, lines);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm));
        int id = 0;
        VP_VERIFY_SQL(id = agencySale(px));
        QCOMPARE(id, 1);
        setCode(px);
        px.exec(u"UPDATE PACENTA SET GKISIUCRET=12 WHERE ACENTAID=1"_s);
        const int folio = dmState().GunlukFolyoKno;
        px.messages().clear();
        px.core.ui.answers << true;
        px.core.ui.passwordAnswers << Code;
        TGirisDuzeltme d(*px.dm);
        bool done = false;
        if (agency == 1) {
            VP_VERIFY_SQL(done = d.AcentaGirisFiyatlandir(id));
        } else {
            VP_VERIFY_SQL(QVERIFY(d.AcentaDegistirKontrol(id)));
            VP_VERIFY_SQL(done = d.AcentaDegistir(id, agency));
        }
        QVERIFY2(done, qPrintable(px.messages().join(u'\n')));
        QCOMPARE(px.messages().last(), u"GirisId:[1] Hesaplama Yapıldı."_s);
        QCOMPARE(px.rows(u"SELECT ACENTAID, FKISI, TKISITUTAR, TCCKTUTAR, TKISIMENU, TCCKMENU, "_s
                         u"TDTUTAR, DOVIZ, KUR, TTUTAR FROM GIRIS"_s),
            QStringList { entry });
        QCOMPARE(folioLines(px), lines);
        QCOMPARE(px.count(u"SELECT SUM(BORC) FROM FOLYOISL WHERE CARIID=1"_s), 0);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE FOLYONO="_s + n(folio)), 3);
        QCOMPARE(aquaLog(px), QStringList { u"GIRIS|1|KASA1|YENILE"_s });
        QCOMPARE(dmState().GunlukFolyoKno, folio);
        QCOMPARE(dmState().AktifKisiId, -1);
        QCOMPARE(dmState().AktifIslemTuru, 0);
        QCOMPARE(dmState().AktifFatId, -1);
    }

    // A paid adult card becomes a free one and back: the counts move between TKISI and
    // TFREEKISI, and the entry is priced and posted again each time.
    void freeAndBack_data() { vp::test::engineRows("free and back"); }
    void freeAndBack()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm));
        VP_VERIFY_SQL(QCOMPARE(agencySale(px), 1));
        const QStringList sold = folioLines(px);
        const int card = cardId(px, u"10000010"_s);
        TGirisDuzeltme d(*px.dm);
        px.core.ui.answers << true;
        VP_VERIFY_SQL(QVERIFY(d.FreeNormalDegistir(card)));
        QCOMPARE(px.count(u"SELECT KISITIP FROM GIRISKART WHERE GIRISKARTID="_s + n(card)), 5);
        QCOMPARE(px.rows(u"SELECT TKISI, TFREEKISI, TKISITUTAR, TDTUTAR, TTUTAR FROM GIRIS"_s),
            QStringList { u"9|3|90|168|5964"_s });
        QCOMPARE(folioLines(px),
            QStringList({ u"83|GID:1 Acenta Park Geliri|816.5|EURO|23|7"_s,
                u"81|GID:1 Acenta Giris Geliri|5147.5|EURO|145|7"_s,
                u"92|GID:1 Acenta Giris Kredi|-5964|EURO|-168|7"_s }));
        px.core.ui.answers << true;
        VP_VERIFY_SQL(QVERIFY(d.FreeNormalDegistir(card)));
        QCOMPARE(px.count(u"SELECT KISITIP FROM GIRISKART WHERE GIRISKARTID="_s + n(card)), 1);
        QCOMPARE(px.rows(u"SELECT TKISI, TFREEKISI, TKISITUTAR, TDTUTAR, TTUTAR FROM GIRIS"_s),
            QStringList { u"10|2|100|178|6319"_s });
        QCOMPARE(folioLines(px), sold);
        const QString k = u"GIRISKART|"_s + n(card) + u"|KASA1|YENILE"_s;
        const QString g = u"GIRIS|1|KASA1|YENILE"_s;
        QCOMPARE(aquaLog(px), QStringList({ g, k, g, g, k, g }));
        // The card's row is marked as edited.
        QCOMPARE(px.count(u"SELECT EDIT_USERID FROM GIRISKART WHERE GIRISKARTID="_s + n(card)), 12);
    }

    // A walk-in's cards cancelled one by one under the card cancel code, which is the
    // corrections' code while it has none of its own: the first lowers TKISI and re-prices the
    // entry; the last deletes the entry and its folio lines and says so.
    void cancelToLastCard_data() { vp::test::engineRows("cancel to the last card"); }
    void cancelToLastCard()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm));
        VP_VERIFY_SQL(QCOMPARE(walkInSale(px), 1));
        setCode(px);
        const int first = cardId(px, u"10000002"_s);
        const int last = cardId(px, u"10000001"_s);
        TGirisDuzeltme d(*px.dm);
        px.core.ui.answers << true;
        px.core.ui.passwordAnswers << Code;
        px.messages().clear();
        VP_VERIFY_SQL(QVERIFY2(d.GirisKartIptali(first), qPrintable(px.messages().join(u'\n'))));
        QCOMPARE(px.core.ui.passwordPrompts.last(), u"Giriş Kartı İPTAL Şifresi Giriniz"_s);
        QCOMPARE(px.rows(u"SELECT KARTNO FROM GIRISKART"_s), QStringList { u"10000001"_s });
        QCOMPARE(px.rows(u"SELECT TKISI, TKISITUTAR, TDTUTAR, KUR, TTUTAR, DOVIZ FROM GIRIS"_s),
            QStringList { u"1|100|100|1|100|TL"_s });
        QCOMPARE(folioLines(px),
            QStringList({ u"72|GID:1 Park Ici Kaydiraklar Kullanimi|70|TL|70|5"_s,
                u"71|GID:1 Park Giris|30|TL|30|5"_s,
                u"90|GID:1 Münferit Giris Tahsilati|-100|TL|-100|5"_s }));

        px.core.ui.answers << true;
        px.core.ui.passwordAnswers << Code;
        VP_VERIFY_SQL(QVERIFY(d.GirisKartIptali(last)));
        QCOMPARE(px.messages().last(),
            u"Girişe bağlı GirişKartı kalmadığı için Giriş Bilgisi de silindi."_s);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRIS"_s), 0);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRISKART"_s), 0);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL"_s), 0);
        QCOMPARE(aquaLog(px),
            QStringList({ u"GIRISKART|"_s + n(first) + u"|KASA1|IPTAL"_s, u"GIRIS|1|KASA1|YENILE"_s,
                u"GIRIS|1|KASA1|YENILE"_s, u"GIRISKART|"_s + n(last) + u"|KASA1|IPTAL"_s,
                u"GIRIS|1|KASA1|IPTAL"_s }));
    }

    // The entry list's cancel by reading a card: a menu adult's card of the agency group goes
    // with its folio person, lowers TKISIM and re-prices the group; a card of another entry is
    // refused.
    void cancelByReading_data() { vp::test::engineRows("cancel by reading"); }
    void cancelByReading()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm));
        VP_VERIFY_SQL(QCOMPARE(agencySale(px), 1));
        const int persons = px.count(u"SELECT COUNT(*) FROM REZKISI"_s);
        TGirisDuzeltme d(*px.dm);
        px.messages().clear();
        px.core.ui.textAnswers << u"10000001"_s;
        VP_VERIFY_SQL(QVERIFY(!d.KartOkutarakIptal(1)));
        QCOMPARE(px.messages(), QStringList { u"Okutulan Kart Bu Girişe Ait Değil."_s });
        px.core.ui.textAnswers << u"30000010"_s;
        px.core.ui.answers << true;
        VP_VERIFY_SQL(QVERIFY(d.KartOkutarakIptal(1)));
        QCOMPARE(px.core.ui.textPrompts.last(), u"İptal Edilecek/Kartı Okutunuz"_s);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRISKART WHERE KARTNO='30000010'"_s), 0);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM REZKISI"_s), persons - 1);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM REZKISIVIRODORA WHERE GKARTNO='30000010'"_s), 0);
        QCOMPARE(px.rows(u"SELECT TKISIM, TKISIMENU, TDTUTAR, TTUTAR FROM GIRIS"_s),
            QStringList { u"3|45|163|5786.5"_s });
        QCOMPARE(folioLines(px),
            QStringList({ u"83|GID:1 Acenta Park Geliri|639|EURO|18|7"_s,
                u"81|GID:1 Acenta Giris Geliri|5147.5|EURO|145|7"_s,
                u"92|GID:1 Acenta Giris Kredi|-5786.5|EURO|-163|7"_s }));
    }

    // Lifting a block and replacing the voucher: the card and its park record, the entry, and
    // their log rows.
    void blockAndVoucher_data() { vp::test::engineRows("block and voucher"); }
    void blockAndVoucher()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm));
        VP_VERIFY_SQL(QCOMPARE(agencySale(px), 1));
        const int card = cardId(px, u"30000011"_s);
        px.exec(u"UPDATE REZKISIVIRODORA SET BLOKE=1 WHERE GIRISKARTID="_s + n(card));
        TGirisDuzeltme d(*px.dm);
        px.core.ui.answers << true << true;
        VP_VERIFY_SQL(QVERIFY(d.BlokeKaldir(card)));
        QCOMPARE(px.count(u"SELECT KBLOKE FROM GIRISKART WHERE GIRISKARTID="_s + n(card)), -1);
        QCOMPARE(px.count(u"SELECT SUM(BLOKE) FROM REZKISIVIRODORA"_s), 0);
        // An empty answer changes nothing.
        px.core.ui.textAnswers << QString();
        VP_VERIFY_SQL(QVERIFY(!d.VoucherDegisikligi(1)));
        px.core.ui.answers << true;
        px.core.ui.textAnswers << u"V-'77"_s;
        VP_VERIFY_SQL(QVERIFY(d.VoucherDegisikligi(1)));
        QCOMPARE(px.rows(u"SELECT VOUCHER FROM GIRIS"_s), QStringList { u"V-'77"_s });
        QCOMPARE(px.core.ui.textPrompts.last(), u"Giriş/GirisID"_s);
        QCOMPARE(aquaLog(px),
            QStringList(
                { u"GIRISKART|"_s + n(card) + u"|KASA1|YENILE"_s, u"GIRIS|1|KASA1|YENILE"_s }));
        QCOMPARE(TGirisDuzeltme::GirisBulFiltresi(u"1'2"_s),
            u"GIRISID IN (SELECT GIRISID FROM GIRISKART WHERE KARTNO='1''2' OR GKARTNO='1''2')"_s);
    }

    // Refused corrections: each tells why and changes nothing; a wrong code reaches no log.
    void refusals_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("kase");
        QTest::addColumn<QStringList>("told");
        const QString noRight = u"Bu İşlemi Yapmak İçin Yetkiniz Yok !"_s;
        const struct
        {
            const char *name;
            QStringList told;
        } cases[] = {
            { "wrong code", { noRight } },
            { "cancelled code", { noRight } },
            { "earlier day", { u"Sadece Günlük Kayıtlarda Yapılır."_s } },
            { "earlier day card", { u"Sadece Günlük Kayıtlarda İşlem Yapılıabilir."_s } },
            { "invoiced", { u"Fatura Kesilmiş. Tekrar Hesaplanamaz."_s } },
            { "invoiced card", { u"Önce Faturasını Siliniz."_s } },
            { "walk-in repriced", {} },
            { "walk-in agency change",
                { u"Sadece Acenta Girişi veya Online Girişlerde Kullanılır."_s } },
            { "not an entry card", { u"Sadece Giriş Kartlarını iptal edebilirsiniz."_s } },
            { "no rate",
                { u"Acenta Girişi Yeniden Fiyatlandırılacak Devam Edilsin mi?"_s,
                    u"EURO Döviz Kuru Bulunamadı. Fiyatlandırma Yapılamadı."_s } },
            { "question declined", { u"Seçili Giriş İşlemi Silinecek"_s } },
        };
        for (const QString &e : vp::test::testEngines())
            for (const auto &c : cases)
                vp::test::newEngineRow(e, c.name) << QString::fromLatin1(c.name) << c.told;
    }
    void refusals()
    {
        QFETCH(QString, engine);
        QFETCH(QString, kase);
        QFETCH(QStringList, told);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm));
        const bool walkIn = kase.startsWith(u"walk-in"_s) || kase == u"invoiced card"_s;
        VP_VERIFY_SQL(
            QCOMPARE(walkIn ? walkInSale(px, kase == u"invoiced card"_s) : agencySale(px), 1));
        setCode(px);
        const QString yesterday = px.day(px.sdm().ProgramDate().addDays(-1));
        if (kase.startsWith(u"earlier day"_s))
            px.exec(u"UPDATE GIRIS SET ILKTARIH="_s + yesterday);
        if (kase == u"invoiced"_s)
            px.exec(u"UPDATE GIRIS SET FATID=77"_s);
        if (kase == u"not an entry card"_s)
            px.exec(u"UPDATE KARTLAR SET TUR1='HARCAMA' WHERE KARTLARID=1"_s);
        if (kase == u"no rate"_s)
            px.exec(u"DELETE FROM DOVIZISL WHERE KODU='EURO'"_s);
        const QString before = snapshot(px);
        const int card = cardId(px, u"10000010"_s) + cardId(px, u"10000001"_s);
        px.messages().clear();
        auto &ui = px.core.ui;
        if (kase == u"wrong code"_s)
            ui.passwordAnswers << u"9999"_s;
        else if (kase != u"cancelled code"_s)
            ui.passwordAnswers << Code;
        ui.answers << (kase != u"question declined"_s);
        TGirisDuzeltme d(*px.dm);
        bool done = true;
        VP_VERIFY_SQL({
            if (kase.endsWith(u"card"_s) || kase == u"question declined"_s)
                done = d.GirisKartIptali(card);
            else if (kase == u"walk-in agency change"_s)
                done = d.AcentaDegistirKontrol(1);
            else
                done = d.AcentaGirisFiyatlandir(1);
        });
        QVERIFY(!done);
        QCOMPARE(px.messages(), told);
        QCOMPARE(snapshot(px), before);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM [LOG] WHERE ICERIK1 LIKE '%9999%' OR "_s
                          u"DEGISIKLIK LIKE '%9999%' OR KAYITNO LIKE '%9999%'"_s),
            0);
    }

    // Every statement of a correction made to fail in turn: the entry, its cards, its folio
    // lines and the log stay as they were, until the run in which nothing fails.
    void failureLeavesEntry_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("correction");
        for (const QString &e : vp::test::testEngines())
            for (const char *c : { "cancel card", "cancel last card", "free switch",
                     "agency change", "block", "voucher" })
                vp::test::newEngineRow(e, c) << QString::fromLatin1(c);
    }
    void failureLeavesEntry()
    {
        QFETCH(QString, engine);
        QFETCH(QString, correction);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm));
        const bool walkIn = correction.startsWith(u"cancel"_s);
        VP_VERIFY_SQL(QCOMPARE(walkIn ? walkInSale(px) : agencySale(px), 1));
        if (correction == u"cancel last card"_s)
            px.exec(u"DELETE FROM GIRISKART WHERE KARTNO='10000002'"_s);
        setCode(px);
        // Both codes held by the settings cache: a code read that fails falls back to its
        // default, which is no fault of the correction.
        px.sdm().WriteConfigValue(u"Sistem"_s, GirisKartiIptalSifresi, Code);
        const QString before = snapshot(px);
        const int card = cardId(px, walkIn ? u"10000001"_s : u"30000012"_s);
        TGirisDuzeltme d(*px.dm);
        bool finished = false;
        for (int failAt = 0; failAt < 300 && !finished; ++failAt) {
            auto &ui = px.core.ui;
            ui.answers = { true, true };
            ui.passwordAnswers = { Code };
            ui.textAnswers = { u"YENI"_s };
            // The folio lines' dataset open, as after an earlier posting: its layout read falls
            // back to a plain open by design.
            TDDSet &lines = px.dm->tFolyoIsl;
            if (!lines.isActive()) {
                lines.setConnection(&px.sdm().DB);
                lines.open();
            }
            bool done = false;
            bool fired = false;
            QString failed;
            {
                vp::test::FailingStatement failing(px.sdm().DB, failAt);
                try {
                    if (correction.startsWith(u"cancel"_s))
                        done = d.GirisKartIptali(card);
                    else if (correction == u"free switch"_s)
                        done = d.FreeNormalDegistir(card);
                    else if (correction == u"agency change"_s)
                        done = d.AcentaDegistir(1, vp::test::AgencyWeb);
                    else if (correction == u"block"_s)
                        done = d.BlokeKaldir(card);
                    else
                        done = d.VoucherDegisikligi(1);
                } catch (...) {
                    done = false;
                }
                fired = failing.fired();
                failed = failing.failedStatement();
            }
            if (!fired) {
                QVERIFY2(done, qPrintable(px.messages().join(u'\n')));
                QVERIFY(snapshot(px) != before);
                finished = true;
                break;
            }
            QVERIFY2(
                !done, qPrintable(u"failing %1 (%2) reported success"_s.arg(failAt).arg(failed)));
            const QString now = snapshot(px);
            QVERIFY2(now == before, qPrintable(u"failing %1 left:\n%2"_s.arg(failAt).arg(now)));
            QCOMPARE(dmState().AktifKisiId, -1);
        }
        QVERIFY(finished);
    }

    // Two desks cancel the same card of a two-card entry at once: one cancels it, the other is
    // told, and the entry is corrected once.
    void oneCardAtTwoDesks_data() { vp::test::engineRows("one card at two desks"); }
    void oneCardAtTwoDesks()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm));
        VP_VERIFY_SQL(QCOMPARE(walkInSale(px), 1));
        setCode(px);
        const int card = cardId(px, u"10000002"_s);
        QList<vp::test::DeskStart> desks;
        for (int k = 0; k < 2; ++k) {
            vp::test::DeskStart s
                = vp::test::deskOn(px.core, k, u"cancel"_s, { { u"card"_s, card } });
            s.pauseMs = 5;
            desks << s;
        }
        const QList<vp::test::DeskEnd> ends = vp::test::runDesks(desks);
        QStringList results;
        for (const vp::test::DeskEnd &e : ends) {
            QVERIFY2(e.finished && e.exitCode == 0, qPrintable(e.lines.join(u'\n') + e.errors));
            results << e.linesStartingWith(u"result"_s);
        }
        results.sort();
        QCOMPARE(results, QStringList({ u"cancelled"_s, u"refused"_s }));
        QCOMPARE(px.rows(u"SELECT TKISI, TTUTAR FROM GIRIS"_s), QStringList { u"1|100"_s });
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRISKART"_s), 1);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL"_s), 3);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM [LOG] WHERE DEGISIKLIK='SP_AQUA_LOG' AND "_s
                          u"ISLEM='IPTAL'"_s),
            1);
    }
};

VP_TEST_MAIN_WITH_DESKS(TstGirisDuzeltme, deskOperations)

#include "tst_girisduzeltme.moc"
