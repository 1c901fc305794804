// Season memberships on SQLite and PostgreSQL: prices from a group's price list for the counts,
// the member lines of a family, the payment with its invoice and postings, the "VIP" group's
// activation, the refusals with nothing written, the copy as a candidate, the price list of a
// new group, and every statement of the activation made to fail in turn.
#include "core/loginstate.h"
#include "park/parktables.h"
#include "park/uyelik.h"
#include "tests/park/girissupport.h"
#include "tests/park/parkdaysupport.h"
#include "tests/support/failingstatement.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::park;
using vp::test::engineRows;

namespace {

// The one business date for the whole suite. seed() stores it in the fixture, and the copy test
// expects it back as the new membership's UYELIKTARIHI, 2026-07-15, so the two must change
// together.
const QDate Day(2026, 7, 15);

// Turns an id or amount into text, for splicing into SQL and for the expected rows.
QString n(qint64 v) { return QString::number(v); }

/// The entry-sale day (daily folio, rates, cash and card departments 90 and 91), the membership
/// department 78 at 18 %, the groups 1 "Aile" (prices 500, 400, 150, 140, 130, 300, 280 and no
/// price for kind 8), 2 "VIP" and 3 "Yeni" without prices.
void seed(vp::test::ParkDayFixture &px)
{
    // The later steps work on this stored day, so it is set before the sales data is seeded.
    px.setStoredDate(Day);
    vp::test::seedEntrySales(px.sdm(), *px.dm);
    // Department 78 reaches its VAT rate through STDGELIRGRUBU: 'G78' names the revenue group that
    // the next statement gives 18 %. Without that link the payment test could not expect 1180
    // gross to split into 1000 net.
    px.exec(u"INSERT INTO DEPART (KODU, ADI, TUR, STDGELIRGRUBU) VALUES ('78', 'Uyelik', 'B', "_s
            u"'G78')"_s);
    px.exec(u"INSERT INTO GELIRGRUP (KODU, ADI, KDV) VALUES ('G78', N'Üyelik', 18)"_s);
    px.exec(u"UPDATE DEPART SET TUR='A' WHERE KODU IN ('90','91')"_s);
    // Each text fills PUYEGRUPID, PUYEGRUP and PUYETIPIID in that order. Group 3 carries type 2,
    // unlike the others, and priceList() expects this 2 in every row made for it.
    for (const char *g : { "1, 'Aile', 1", "2, 'VIP', 1", "3, 'Yeni', 2" })
        px.exec(u"INSERT INTO PUYEGRUP (PUYEGRUPID, PUYEGRUP, PUYETIPIID) VALUES (%1)"_s.arg(
            QString::fromLatin1(g)));
    // The price of kind k stands at index k - 1. Seven entries cover kinds 1 to 7, so kind 8 has
    // no row in the price list at all, which is different from a row at 0.
    const double prices[] = { 500, 400, 150, 140, 130, 300, 280 };
    // The kind also serves as PUYEFIYATID, so the largest id in the table is 7. priceList()
    // depends on this when it expects new rows to start at 8.
    for (int kind = 1; kind <= 7; ++kind)
        px.exec(u"INSERT INTO PUYEFIYAT (PUYEFIYATID, PUYETIPIID, PUYEGRUPID, TUR, KISINO, "_s
                u"TUTAR) VALUES (%1, 1, 1, 'x', %1, %2)"_s.arg(
                    n(kind), QString::number(prices[kind - 1])));
    // Tests compare the whole message list, so anything reported while seeding must be gone before
    // the membership code runs.
    px.messages().clear();
}

/// A candidate of group `grup` with the counts, written.
int candidate(Uyelikler &u, int grup, int es, int cck1, int cck2)
{
    // Starts from the defaults of yeni() and changes only what the tests look at. kaydet() fills
    // PUYEMID in the record it is given, so the id is read after the save. A refused save returns
    // 0, which no written membership has, so callers can test for id > 0.
    UyelikKaydi m = u.yeni();
    m.ADI = u"Ali"_s;
    m.SOYADI = u"Kaya"_s;
    m.TCKIMLIKNO = u"12345678901"_s;
    m.ADRES1 = u"Lara Cad. 5"_s;
    m.ADRES2 = u"Antalya"_s;
    m.PUYEGRUPID = grup;
    m.ES = es;
    m.CCK1 = cck1;
    m.CCK2 = cck2;
    return u.kaydet(m) ? m.PUYEMID : 0;
}

// Renders what a payment can touch as one text: membership, lines, invoice, invoice rows,
// postings, number counters and the count of log rows. Two equal texts mean that an operation left
// none of the listed columns changed. A column not selected here is not guarded by the tests that
// compare snapshots.
QString snapshot(vp::test::ParkDayFixture &px)
{
    // The multi-row queries are sorted, because without an order the engines may return equal data
    // in a different sequence and the texts would differ. SAYACLAR is included so that a number
    // drawn and then not given back also shows up.
    QStringList parts;
    for (const QString &sql :
        { u"SELECT PUYEMID, DURUM, FATID, TLTOPLAM, GTOPLAM, VPARA, VDOVIZ FROM PUYEM ORDER BY 1"_s,
            u"SELECT PUYENO, DURUM, KISINO, TUTAR FROM PUYE ORDER BY 1"_s,
            u"SELECT FATID, FATNO, GTOPLAM FROM OTEL_FATURA ORDER BY 1"_s,
            u"SELECT FATID, TUTAR FROM OTEL_FATISL ORDER BY FATISLID"_s,
            u"SELECT RECID, DEPT, BORC FROM FOLYOISL ORDER BY COUNTER"_s,
            u"SELECT TABLENAME, SIRANO FROM SAYACLAR ORDER BY TABLENAME"_s,
            u"SELECT COUNT(*) FROM LOG"_s })
        parts << px.rows(sql).join(u'\n');
    return parts.join(u"\n--\n"_s);
}

} // namespace

// Every test runs once per engine on its own fixture, seeded afresh. What outlives a fixture is
// process-wide: the login state, which init() resets, and dmState(), whose AktifFatId the payment
// tests check to be -1 afterwards.
class TstUyelik : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, while init() runs again before every data
    // row.
    void initTestCase() { vp::setThisProgramIdentity(); }
    void init()
    {
        // The reset comes first, since the login state is shared by all rows and a field not
        // assigned below would otherwise keep the value of an earlier test.
        vp::loginState().reset();
        vp::loginState().userCode = u"KASA1"_s;
        vp::loginState().userName = u"Kasa Bir"_s;
        vp::loginState().userId = 12;
        vp::loginState().rightLevel = 7;
    }

    // The price of the counts: each kind's price once, a kind without a price row at 0.
    void pricing_data()
    {
        // Values are streamed into a row in the order of the columns, so the engine column must be
        // added before the others.
        vp::test::addEngineColumn();
        QTest::addColumn<int>("es");
        QTest::addColumn<int>("cck1");
        QTest::addColumn<int>("cck2");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<double>("total");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "main member alone") << 0 << 0 << 0 << u"1"_s << 500.0;
            // A spouse adds kind 2 and two children in CCK1 add kinds 3 and 4: 500 + 400 + 150 +
            // 140 = 1190.
            vp::test::newEngineRow(e, "two adults two children")
                << 1 << 2 << 0 << u"1,2,3,4"_s << 1190.0;
            // CCK1 = 3 gives kinds 3 to 5 and CCK2 = 3 gives kinds 6 to 8. Kind 8 still gets its
            // line but adds nothing: 500 + 400 + 150 + 140 + 130 + 300 + 280 = 1900.
            vp::test::newEngineRow(e, "all children")
                << 1 << 3 << 3 << u"1,2,3,4,5,6,7,8"_s << 1900.0;
        }
    }
    void pricing()
    {
        QFETCH(QString, engine);
        QFETCH(int, es);
        QFETCH(int, cck1);
        QFETCH(int, cck2);
        QFETCH(QString, kinds);
        QFETCH(double, total);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        Uyelikler u(*px.dm);
        const int id = candidate(u, 1, es, cck1, cck2);
        QVERIFY(id > 0);
        VP_VERIFY_SQL(QVERIFY(u.UyeKartlariOlustur(id)));
        QCOMPARE(px.messages(), QStringList { u"Üye Kartları Otomatik Olarak Açılacak."_s });
        QStringList got;
        for (const QString &r : px.rows(u"SELECT KISINO FROM PUYE WHERE PUYEMID=%1 ORDER BY "_s
                                        u"PUYENO"_s.arg(id)))
            got << r;
        // The rows were read by PUYENO, so this also proves that member numbers rise in the order
        // of the kinds.
        QCOMPARE(got.join(u','), kinds);
        // Read again from the database, so the totals compared are the stored ones and not those
        // of the record that was saved.
        const UyelikKaydi m = *u.oku(id);
        QCOMPARE(m.TLTOPLAM, total);
        QCOMPARE(m.GTOPLAM, total);
        // The main member's line takes name and address from the membership: ADRES1 goes to
        // EVADRES0 and ADRES2 to EVADRES1. Its TUTAR is the price of kind 1 alone, not the total.
        QCOMPARE(px.rows(u"SELECT ADI, SOYADI, EVADRES0, EVADRES1, TUTAR, DURUM FROM PUYE "_s
                         u"WHERE KISINO=1"_s),
            QStringList { u"Ali|Kaya|Lara Cad. 5|Antalya|500|ADAY"_s });
        // Made again, the lines stay as they are.
        px.messages().clear();
        QVERIFY(u.UyeKartlariOlustur(id));
        // The number of kinds is the number of commas plus one: "1,2,3,4" has three commas and
        // stands for four lines.
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM PUYE"_s), int(kinds.count(u',') + 1));
        QVERIFY(px.messages().isEmpty());
    }

    // A family of 2 adults and 2 children of 4-9 priced at 1180 and paid by card: the invoice
    // of net 1000 at 18 %, the postings +1180 on 78 and -1180 on 91 on the daily park folio's
    // collective person, the membership and its lines active; a second payment changes nothing.
    void payment_data() { engineRows("payment"); }
    void payment()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        // Reprices the list so that the net amount is whole: 480 + 400 + 150 + 150 = 1180, and
        // 1180 / 1.18 = 1000. The seeded prices would give 1190 for the same family.
        px.exec(u"UPDATE PUYEFIYAT SET TUTAR=CASE KISINO WHEN 1 THEN 480 WHEN 2 THEN 400 "_s
                u"ELSE 150 END"_s);
        Uyelikler u(*px.dm);
        const int id = candidate(u, 1, 1, 2, 0);
        VP_VERIFY_SQL(u.UyeKartlariOlustur(id));
        QCOMPARE(u.oku(id)->GTOPLAM, 1180.0);
        // The request carries the total in TL as a number and its value in the three foreign
        // currencies as texts already rounded to two decimals.
        const UyelikOdemeIstegi ask = u.odemeIstegi(*u.oku(id));
        QCOMPARE(ask.tutar, 1180.0);
        QCOMPARE(ask.euro, u"33.24"_s);
        QCOMPARE(ask.usd, u"36.59"_s);
        QCOMPARE(ask.gbp, u"28.78"_s);
        // The name "VISA" sends the payment to department 91 and is what VDOVIZ holds afterwards.
        // The amount equals the total exactly.
        const OdemeBilgisi paid { 1180, u"VISA"_s, 1, 0, u"TL"_s };
        bool done = false;
        VP_VERIFY_SQL(done = u.OdemeAlAktifEt(id, &paid));
        QVERIFY2(done, qPrintable(px.messages().join(u'\n')));
        // The payment writes the new invoice's id into the membership. The postings below must
        // carry the same id, so it is read once here.
        const int fatId = u.oku(id)->FATID;
        QVERIFY(fatId > 0);
        // The invoice name is ADI and SOYADI joined, the identity number lands in VDNO, and CARIID
        // is the membership id with a minus sign. GTOPLAM is the gross 1180.
        QCOMPARE(px.rows(u"SELECT UNVANI, ADRES1, ADRES2, VDNO, PUYEMID, CARIID, PFATTURID, "_s
                         u"TURADI, GTOPLAM FROM OTEL_FATURA"_s),
            QStringList {
                u"Ali Kaya|Lara Cad. 5|Antalya|12345678901|%1|-%1|7|ÜYE|1180"_s.arg(id) });
        // The invoice row holds the net amount: 1000 at 18 % gives 180 VAT, together the 1180 of
        // the header.
        QCOMPARE(px.rows(u"SELECT ACIKLAMA, DEPT, KDV, TUTAR, DOVIZ, KUR FROM OTEL_FATISL"_s),
            QStringList { u"Uyelik Bedeli|78|18|1000|TL|1"_s });
        // The charge comes first and the payment second, with opposite signs, so the pair adds up
        // to 0 on the shared folio. Both carry the invoice id and, in CARIID and NOTE, the
        // membership id, which is what ties them to this family.
        QCOMPARE(px.rows(u"SELECT RECID, CARIID, KISINO, FOLYONO, DEPT, BORC, DOVIZKODU, "_s
                         u"DOVIZTUTAR, FATID, IT, NOTE FROM FOLYOISL ORDER BY COUNTER"_s),
            (QStringList {
                u"%1|-%2|A|%3|78|1180|TL|1180|%4|8|ID:%2 Uyelik Bedeli (Ali Kaya)"_s.arg(
                    n(dmState().GunlukFolyoKisiId), n(id), n(dmState().GunlukFolyoKno), n(fatId)),
                u"%1|-%2|A|%3|91|-1180|TL|-1180|%4|8|ID:%2 Uyelik Bedeli Tahsili (Ali Kaya)"_s.arg(
                    n(dmState().GunlukFolyoKisiId), n(id), n(dmState().GunlukFolyoKno),
                    n(fatId)) }));
        QCOMPARE(px.rows(u"SELECT DISTINCT DURUM FROM PUYE"_s), QStringList { u"AKTİF"_s });
        QCOMPARE(px.rows(u"SELECT DURUM, VPARA, VDOVIZ FROM PUYEM"_s),
            QStringList { u"AKTİF|1180|VISA"_s });
        // The active invoice id lives in process-wide state, so a payment must leave it at -1 or
        // the id would still be there for the next one.
        QCOMPARE(dmState().AktifFatId, -1);

        // Taken after the successful payment, so it is the active state that the three refused
        // calls below must leave untouched: paying again, pricing again and deleting.
        const QString after = snapshot(px);
        QVERIFY(!u.OdemeAlAktifEt(id, &paid));
        QVERIFY(!u.Fiyatlandir(id));
        QVERIFY(!u.Sil(id));
        // Compares just the last two messages, those of Fiyatlandir() and Sil(). What the repeated
        // payment reports is left open.
        QCOMPARE(px.messages().mid(px.messages().size() - 2),
            (QStringList { u"AKTİF ÜYE de Hesaplama Yenilenemez."_s, u"AKTİF ÜYE silinemez"_s }));
        QCOMPARE(snapshot(px), after);
    }

    // What the membership refuses, with the reason and nothing written.
    void refused_data()
    {
        // "kind" selects the branch in refused(), and "expected" is the full list of messages in
        // order, so an extra message fails the row as well.
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("expected");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "no group")
                << u"group"_s << QStringList { u"Üye Grubunu Seçiniz."_s };
            // The first three texts come from checking ES, CCK1 and CCK2 one by one. The fourth
            // repeats the ES text because the save with ES = 2 is refused for the same limit.
            vp::test::newEngineRow(e, "counts above the limits")
                << u"counts"_s
                << QStringList { u"Ayarlarınıza Göre En Fazla 1 Eş Olabilir."_s,
                       u"Ayarlarınıza Göre En Fazla 3 adet 4-9Çck Olabilir."_s,
                       u"Ayarlarınıza Göre En Fazla 3 adet 9- Çck Olabilir."_s,
                       u"Ayarlarınıza Göre En Fazla 1 Eş Olabilir."_s };
            vp::test::newEngineRow(e, "payment short")
                << u"short"_s << QStringList { u"Alınan Ödeme Tutarı Karşılamıyor."_s };
            // A total of 0 is refused without a message, hence the empty list.
            vp::test::newEngineRow(e, "price 0") << u"zero"_s << QStringList();
            vp::test::newEngineRow(e, "line with a card")
                << u"card"_s << QStringList { u"Kart Verilmiş. Silinemez!"_s };
        }
    }
    void refused()
    {
        QFETCH(QString, engine);
        QFETCH(QString, kind);
        QFETCH(QStringList, expected);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        Uyelikler u(*px.dm);
        // Group 3 has no price rows, so its total is 0. The other kinds use group 1, where the
        // same counts cost 1190.
        const int id = candidate(u, kind == u"zero"_s ? 3 : 1, 1, 2, 0);
        VP_VERIFY_SQL(u.UyeKartlariOlustur(id));
        // The card is put on the spouse's line directly in the table, and only now, because the
        // lines did not exist before UyeKartlariOlustur().
        if (kind == u"card"_s)
            px.exec(u"UPDATE PUYE SET KARTNO='55000001' WHERE KISINO=2"_s);
        // The group is removed behind the membership code's back, after a normal save with group
        // 1, so that the refusal under test is that of UyeKartlariOlustur().
        if (kind == u"group"_s)
            px.exec(u"UPDATE PUYEM SET PUYEGRUPID=NULL"_s);
        // Messages and snapshot are taken after the set-up above, so neither the set-up's texts
        // nor its direct updates count against the refused call.
        px.messages().clear();
        const QString before = snapshot(px);
        if (kind == u"group"_s) {
            QVERIFY(!u.UyeKartlariOlustur(id));
        } else if (kind == u"counts"_s) {
            for (auto [column, value, limit] :
                { std::tuple { u"ES"_s, 2, 1 }, { u"CCK1"_s, 4, 3 }, { u"CCK2"_s, 4, 3 } }) {
                // The check takes the count by reference and cuts it down to the limit: 4 children
                // come back as 3 and 2 spouses as 1. The caller can therefore go on with the
                // corrected number after a refusal.
                int v = value;
                QVERIFY(!uyeSayiSiniri(px.sdm(), column, v));
                QCOMPARE(v, limit);
            }
            // The save refuses a count above its limit too.
            UyelikKaydi m = *u.oku(id);
            m.ES = 2;
            QVERIFY(!u.kaydet(m));
        } else if (kind == u"short"_s) {
            // 1000 is offered against a total of 1190.
            const OdemeBilgisi paid { 1000, u"TL"_s, 1, 0, u"TL"_s };
            QVERIFY(!u.OdemeAlAktifEt(id, &paid));
        } else if (kind == u"zero"_s) {
            // 1000 is more than the total of 0, so this refusal cannot come from a short payment.
            const OdemeBilgisi paid { 1000, u"TL"_s, 1, 0, u"TL"_s };
            QCOMPARE(u.oku(id)->GTOPLAM, 0.0);
            QVERIFY(!u.OdemeAlAktifEt(id, &paid));
        } else {
            const int line
                = px.count(u"SELECT PUYENO FROM PUYE WHERE KISINO=2 AND PUYEMID="_s + n(id));
            // The card blocks both the deletion of its line and that of the whole membership. The
            // last message, left by Sil(), is removed, so the comparison below covers the one from
            // SatirSil().
            QVERIFY(!u.SatirSil(line));
            QVERIFY(!u.Sil(id));
            px.messages().removeLast();
        }
        QCOMPARE(px.messages(), expected);
        QCOMPARE(snapshot(px), before);
    }

    // The "VIP" group's membership becomes active without payment, invoice or posting, and the
    // activation is written to the log.
    void vip_data() { engineRows("vip"); }
    void vip()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        Uyelikler u(*px.dm);
        const int id = candidate(u, 2, 1, 0, 0);
        VP_VERIFY_SQL(u.UyeKartlariOlustur(id));
        // No payment data is passed: for this group the activation has to work with a null
        // pointer.
        QVERIFY(u.OdemeAlAktifEt(id, nullptr));
        QCOMPARE(px.rows(u"SELECT DURUM, FATID FROM PUYEM"_s), QStringList { u"AKTİF|0"_s });
        QCOMPARE(px.rows(u"SELECT DISTINCT DURUM FROM PUYE"_s), QStringList { u"AKTİF"_s });
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA"_s), 0);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL"_s), 0);
        // TABLE is a reserved word, so the dialect quotes the column name for the engine in use.
        // The log must hold this row alone, which also shows that saving the candidate and making
        // its lines logged nothing.
        QCOMPARE(px.rows(u"SELECT "_s + px.sdm().DB.dialect().quoteName(u"TABLE"_s)
                     + u", KAYITNO, ISLEM FROM LOG"_s),
            QStringList { u"PUYEM|%1|AKTIF"_s.arg(id) });
    }

    // A copy of an active membership starts again as an unpaid candidate, its lines without
    // cards under new member numbers; a line of a candidate is deleted.
    void copyAsCandidate_data() { engineRows("copy"); }
    void copyAsCandidate()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        Uyelikler u(*px.dm);
        // Main member, spouse and one child: 500 + 400 + 150 = 1050, the total the copy must show
        // again.
        const int id = candidate(u, 1, 1, 1, 0);
        VP_VERIFY_SQL(u.UyeKartlariOlustur(id));
        // More than the 1050 due, which is accepted. It also leaves the source with a paid amount,
        // so the 0 expected in the copy's VPARA is a real reset.
        const OdemeBilgisi paid { 2000, u"TL"_s, 1, 0, u"TL"_s };
        QVERIFY(u.OdemeAlAktifEt(id, &paid));
        // Gives the source line two values that must not be copied, the card number and the
        // printed mark, and one that must, the profession.
        px.exec(u"UPDATE PUYE SET KARTNO='55000001', BASILDI=1, MESLEK=N'Mühendis' "_s
                u"WHERE KISINO=1"_s);
        int copy = 0;
        VP_VERIFY_SQL(copy = u.AdayOlarakKopyala(id));
        QVERIFY(copy > id);
        QCOMPARE(px.rows(u"SELECT DURUM, FATID, VPARA, VDOVIZ, PUSTU, VKUR, INDIRIM, ADI, "_s
                         u"TLTOPLAM, GTOPLAM, UYELIKTARIHI, BITISTARIHI FROM PUYEM WHERE PUYEMID="_s
                     + n(copy)),
            QStringList { u"ADAY|0|0|TL|0|1|0|Ali|1050|1050|2026-07-15|2016-10-31"_s });
        QCOMPARE(px.rows(u"SELECT KISINO, DURUM, KARTNO, BASILDI, MESLEK, TUTAR FROM PUYE "_s
                         u"WHERE PUYEMID="_s
                     + n(copy) + u" ORDER BY KISINO"_s),
            (QStringList {
                u"1|ADAY|-|0|Mühendis|500"_s, u"2|ADAY|-|0|-|400"_s, u"3|ADAY|-|0|-|150"_s }));
        // Three lines of the source and three of the copy: 6 distinct numbers mean that no member
        // number was reused.
        QCOMPARE(px.count(u"SELECT COUNT(DISTINCT PUYENO) FROM PUYE"_s), 6);
        // The line is looked up in the copy, whose lines are candidates without cards and so may
        // be deleted.
        const int line
            = px.count(u"SELECT PUYENO FROM PUYE WHERE KISINO=3 AND PUYEMID="_s + n(copy));
        QVERIFY(u.SatirSil(line));
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM PUYE WHERE PUYEMID="_s + n(copy)), 2);
    }

    // The main member's saved home address goes to a family line without one when that line
    // becomes current; a line with its own address keeps it; a new line forgets the address.
    void addressInheritance_data() { engineRows("address inheritance"); }
    void addressInheritance()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        Uyelikler u(*px.dm);
        const int id = candidate(u, 1, 1, 2, 0);
        VP_VERIFY_SQL(u.UyeKartlariOlustur(id));
        px.exec(u"UPDATE PUYE SET SOYADI=N'Ak', EVADRES0=N'Başka Sk.' WHERE KISINO=3"_s);
        TDDSet lines(nullptr, &px.sdm());
        lines.eTableName = u"PUYE"_s;
        lines.addFields(tables::pUye());
        lines.eFilter = u"PUYEMID = "_s + n(id);
        // Sorted by KISINO, the main member is the first row and the family lines follow, which
        // the steps with next() below count on.
        lines.eOrder = u"KISINO"_s;
        UyeAdresAktarimi adres;
        // Bound before the data set opens, so the helper follows the row changes from the first
        // one on.
        adres.bagla(lines);
        VP_VERIFY_SQL(lines.open());
        QCOMPARE(lines.fieldByName(u"KISINO"_s).AsInteger(), 1);
        lines.edit();
        lines.fieldByName(u"EVILCE"_s).setValue(u"Muratpaşa"_s);
        lines.fieldByName(u"EVIL"_s).setValue(u"Antalya"_s);
        VP_VERIFY_SQL(lines.post());
        VP_VERIFY_SQL(lines.next());
        VP_VERIFY_SQL(lines.next());
        VP_VERIFY_SQL(lines.append());
        lines.cancel();
        VP_VERIFY_SQL(lines.locate(u"KISINO"_s, 4));
        QCOMPARE(lines.state(), vp::DataSetState::Browse);
        VP_VERIFY_SQL(lines.first());
        QCOMPARE(px.rows(u"SELECT KISINO, SOYADI, EVADRES0, EVILCE, EVIL FROM PUYE WHERE "_s
                         u"PUYEMID="_s
                     + n(id) + u" ORDER BY KISINO"_s),
            (QStringList { u"1|Kaya|Lara Cad. 5|Muratpaşa|Antalya"_s,
                u"2|Kaya|Lara Cad. 5|Muratpaşa|Antalya"_s, u"3|Ak|Başka Sk.|-|-"_s,
                u"4|-|-|-|-"_s }));
    }

    // "Fiyat Ekle" gives a new group the eight kinds at 0, numbered above the largest row, once.
    void priceList_data() { engineRows("price list"); }
    void priceList()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        // The return value is the number of rows added: 8 at first, then 0 because all kinds are
        // present. Ids run from 8 to 15, as the seeded list ends at 7.
        QCOMPARE(UyeFiyatEkle(px.sdm(), 3), 8);
        QCOMPARE(UyeFiyatEkle(px.sdm(), 3), 0);
        QCOMPARE(px.rows(u"SELECT PUYEFIYATID, PUYETIPIID, KISINO, TUR, TUTAR FROM PUYEFIYAT "_s
                         u"WHERE PUYEGRUPID=3 ORDER BY KISINO"_s),
            (QStringList { u"8|2|1|Esas Üye|0"_s, u"9|2|2|Üye Eşi|0"_s, u"10|2|3|4/9 1. Çocuk|0"_s,
                u"11|2|4|4/9 2. Çocuk|0"_s, u"12|2|5|4/9 3. Çocuk|0"_s, u"13|2|6|9- 1. Çocuk|0"_s,
                u"14|2|7|9- 2. Çocuk|0"_s, u"15|2|8|9- 3. Çocuk|0"_s }));
    }

    // Each statement of the payment made to fail in turn leaves the database as it was.
    void paymentFailing_data() { engineRows("payment failing"); }
    void paymentFailing()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        Uyelikler u(*px.dm);
        const int id = candidate(u, 1, 1, 2, 0);
        VP_VERIFY_SQL(u.UyeKartlariOlustur(id));
        const QString before = snapshot(px);
        // Exactly the total of the seeded prices for these counts, so the payment is accepted when
        // no statement fails.
        const OdemeBilgisi paid { 1190, u"TL"_s, 1, 0, u"TL"_s };
        QSet<QString> writesFailed;
        // Each round arms the failure one statement later than the round before. The same
        // candidate can be used again every time because a failed round has to leave it unchanged.
        // The loop ends when the payment succeeds with the failure never reached, which means that
        // every statement had its turn.
        for (int failAt = 0;; ++failAt) {
            // A ceiling against an endless loop, should a payment never get through.
            QVERIFY(failAt < 200);
            bool done = false;
            bool fired = false;
            QString failed;
            {
                // The inner scope ends the injected failure before the snapshot runs, whose own
                // queries must work. What it caught is therefore read out before the closing
                // brace.
                vp::test::FailingStatement failing(px.sdm().DB, failAt);
                // A failing statement may surface as an exception or as a plain false. Both count
                // as a payment not done.
                try {
                    done = u.OdemeAlAktifEt(id, &paid);
                } catch (...) {
                    done = false;
                }
                fired = failing.fired();
                failed = failing.failedStatement();
            }
            // Checked after every round, since the shared invoice id must be cleared on the
            // failure paths too.
            QCOMPARE(dmState().AktifFatId, -1);
            if (done && !fired)
                break;
            // Success although a statement failed means that the error was swallowed, so the
            // statement is named.
            if (done)
                QFAIL(qPrintable(u"went through without: "_s + failed));
            // Not done and not fired would be a refusal for some other reason, and the round would
            // prove nothing.
            QVERIFY(fired);
            // Keeps the first three words without brackets, enough to name verb and table: "INSERT
            // INTO [FOLYOISL] (...)" becomes "INSERT INTO FOLYOISL".
            const QString w = failed.section(u' ', 0, 2).remove(u'[').remove(u']');
            if (w.startsWith(u"INSERT"_s) || w.startsWith(u"UPDATE"_s))
                writesFailed << w;
            QVERIFY2(snapshot(px) == before, qPrintable(failed));
        }
        // Makes sure the rounds really reached the invoice, the postings, the membership and its
        // lines. Otherwise the loop could pass while failing nothing but reads.
        for (const QString &w : { u"INSERT INTO OTEL_FATURA"_s, u"INSERT INTO FOLYOISL"_s,
                 u"UPDATE PUYEM SET"_s, u"UPDATE PUYE SET"_s })
            QVERIFY2(writesFailed.contains(w),
                qPrintable(QStringList(writesFailed.values()).join(u", "_s)));
        // The last round went through undisturbed, so the membership is now active.
        QCOMPARE(u.oku(id)->DURUM, UyeDurumAktif);
    }
};

// Runs without a GUI application. The moc output is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TstUyelik)
#include "tst_uyelik.moc"
