// The rules of an entry sale without a database: prices with discount levels and promotion
// codes, the discount by days, the cards an entry expects and their person types, the invoice
// lines and postings of walk-in and agency sales, the payment at the desk, codes refused before
// they reach SQL and the draw of new promotion codes.
#include "park/girishesap.h"
#include "park/parktables.h"

#include <QtTest>

#include <set>

using namespace Qt::StringLiterals;
using namespace vp::park;

namespace {

// Makes a promotion code for the tables. Its text is 150000 plus the percent with any fraction cut
// off, so code(20) reads 150020 and code(15) reads 150015; two codes of the same percent would
// carry the same text.
PromosyonSatiri code(double percent)
{
    PromosyonSatiri p;
    p.PROMOSYONKODU = QString::number(150000 + int(percent));
    p.INDYUZDE = percent;
    return p;
}

// Settings the expected postings are built on: departments 71 and 72 for domestic walk-ins, 74 and
// 75 for foreign ones, 81, 83 and 92 for agencies. The posting tests rely on the default shares of
// 30 and 70; only the invoice test passes others, so changing a default changes the figures of
// every posting row.
GirisHesaplari accounts(int entryPercent = 30, int usagePercent = 70)
{
    ParkSettings a;
    a.ParkGirisYuzdesi = entryPercent;
    a.ParkKullanimYuzdesi = usagePercent;
    a.DepartmanKoduMunferitGiris = u"71"_s;
    a.DepartmanKoduMunferitPark = u"72"_s;
    a.DepartmanKoduYMunferitGiris = u"74"_s;
    a.DepartmanKoduYMunferitPark = u"75"_s;
    a.DepartmanKoduAcentaGiris = u"81"_s;
    a.DepartmanKoduAcentaMenu = u"83"_s;
    a.DepartmanKoduKredi = u"92"_s;
    // The two texts come back in the notes of the walk-in income lines, as in "GID:7 Münferit
    // Kaydirak".
    return GirisHesaplari::from(a, u"Park Giris Ucreti"_s, u"Kaydirak"_s);
}

/// A folio line as "dept|borc|currency|amount".
QStringList lineTexts(const QList<FolyoSatiri> &lines)
{
    QStringList out;
    // arg() writes a double with at most six significant digits and no trailing zeros: 60.0 reads
    // 60 and 5502.5 stays as it is. A new row with a longer figure would be compared in rounded
    // form.
    for (const FolyoSatiri &l : lines)
        out << u"%1|%2|%3|%4"_s.arg(l.dept).arg(l.borc).arg(l.doviz).arg(l.dovizTutar);
    return out;
}

} // namespace

// The data tables hold these types in their columns, so they must be known to the meta type
// system. The macro specialises a Qt template and has to stand at global scope, outside the
// unnamed namespace above.
Q_DECLARE_METATYPE(QList<PromosyonSatiri>)
Q_DECLARE_METATYPE(GirisSayilari)
Q_DECLARE_METATYPE(AcentaFiyatlari)

class TstGirisHesap : public QObject
{
    Q_OBJECT

private slots:
    // Prices, discounts and totals; every expected figure is worked out by hand.
    void prices_data()
    {
        QTest::addColumn<bool>("walkIn");
        QTest::addColumn<GirisSayilari>("counts");
        QTest::addColumn<AcentaFiyatlari>("prices");
        QTest::addColumn<QList<PromosyonSatiri>>("codes");
        QTest::addColumn<double>("adultLevel");
        QTest::addColumn<double>("childLevel");
        // KISIIND, CCKIND, TDTUTAR, TTUTAR, persons, levels reset
        QTest::addColumn<QList<double>>("expected");
        // Compared with kodUygulandi: true as soon as one code was applied, even one that takes
        // nothing off.
        QTest::addColumn<bool>("levelsReset");

        // The order is adult, child, menu adult, menu child, currency, rate. The menu prices stay
        // 0 here because the rows using these prices have no menu guests.
        const AcentaFiyatlari tl { 100, 50, 0, 0, u"TL"_s, 1 };
        QTest::newRow("two adults at 100 TL")
            << true << GirisSayilari { 2 } << tl << QList<PromosyonSatiri> {} << 0.0 << 0.0
            << QList<double> { 0, 0, 200, 200, 2 } << false;
        // 2 adults × 2.0 = 4 and 1 child × 1.5 = 1.5 come off 250, which leaves 244.5. A level is
        // an amount per person, not a percentage.
        QTest::newRow("discount levels per paying person")
            << true << GirisSayilari { 2, 1 } << tl << QList<PromosyonSatiri> {} << 2.0 << 1.5
            << QList<double> { 4, 1.5, 244.5, 244.5, 3 } << false;
        // The first code takes 20 percent of 100. There is no second person for the other code,
        // and the level of 3.0 is dropped because a code was applied: 80 is left, not 77.
        QTest::newRow("second code for one adult and no child is not applied")
            << true << GirisSayilari { 1 } << tl << QList { code(20), code(15) } << 3.0 << 0.0
            << QList<double> { 20, 0, 80, 80, 1 } << true;
        // 20 percent of the adult's 100 is 20 and 15 percent of the child's 50 is 7.5, so 150
        // becomes 122.5. The order of the codes decides who gets which.
        QTest::newRow("codes take the adults first, then the children")
            << true << GirisSayilari { 1, 1 } << tl << QList { code(20), code(15) } << 0.0 << 0.0
            << QList<double> { 20, 7.5, 122.5, 122.5, 2 } << true;
        // A group code gives no discount, but it was applied: the levels are back at 0.
        QTest::newRow("a code of 0 percent sets the levels back")
            << true << GirisSayilari { 2 } << tl << QList { code(0) } << 4.0 << 0.0
            << QList<double> { 0, 0, 200, 200, 2 } << true;
        // 20 + 10 = 30 EURO, times 35.5 = 1065 TL. The sixth count adds a third person but nothing
        // to the price.
        QTest::newRow("foreign walk-in in EURO")
            << true << GirisSayilari { 1, 1, 0, 0, 0, 1 }
            << AcentaFiyatlari { 20, 10, 0, 0, u"EURO"_s, 35.5 } << QList<PromosyonSatiri> {} << 0.0
            << 0.0 << QList<double> { 0, 0, 30, 1065, 3 } << false;
        // 10 × 10 + 2 × 5 + 4 × 15 + 1 × 8 = 178 EURO; the free persons count but pay nothing.
        QTest::newRow("agency group with menu and free persons")
            << false << GirisSayilari { 10, 2, 4, 1, 2, 0, 1, 0 }
            << AcentaFiyatlari { 10, 5, 15, 8, u"EURO"_s, 35.5 } << QList { code(20) } << 2.0 << 2.0
            << QList<double> { 0, 0, 178, 6319, 20 } << false;
        // The rate comes in as 0 with no currency named. It has to count as 1, otherwise the TL
        // total would be 0 instead of 3 × 12.5 = 37.5.
        QTest::newRow("agency without a currency counts at rate 1")
            << false << GirisSayilari { 3 } << AcentaFiyatlari { 12.5, 0, 0, 0, QString(), 0 }
            << QList<PromosyonSatiri> {} << 0.0 << 0.0 << QList<double> { 0, 0, 37.5, 37.5, 3 }
            << false;
    }
    void prices()
    {
        QFETCH(bool, walkIn);
        QFETCH(GirisSayilari, counts);
        QFETCH(AcentaFiyatlari, prices);
        QFETCH(QList<PromosyonSatiri>, codes);
        QFETCH(double, adultLevel);
        QFETCH(double, childLevel);
        QFETCH(QList<double>, expected);
        QFETCH(bool, levelsReset);
        // 12.25 stands for the total of an earlier computation and matches no row's result, so the
        // last check can tell a carried value from a newly computed one.
        const GirisTutarlari t
            = FiyatHesapla(counts, prices, walkIn, codes, adultLevel, childLevel, 12.25);
        // QCOMPARE allows doubles a small relative difference. That gives no room around 0, so an
        // expected 0 has to be met exactly.
        QCOMPARE(t.KISIIND, expected[0]);
        QCOMPARE(t.CCKIND, expected[1]);
        QCOMPARE(t.TDTUTAR, expected[2]);
        QCOMPARE(t.TTUTAR, expected[3]);
        // The cast is needed because both sides of QCOMPARE must have the same type and the
        // expected list holds doubles.
        QCOMPARE(double(t.toplamKisi()), expected[4]);
        // Checked against the four parts instead of a table figure, so it must hold for every row,
        // with or without a discount.
        QCOMPARE(t.DTUTAR, t.TKISITUTAR + t.TCCKTUTAR + t.TKISIMENU + t.TCCKMENU);
        QCOMPARE(t.kodUygulandi, levelsReset);
        // TUTAR keeps the total of the computation before.
        QCOMPARE(t.TUTAR, 12.25);
    }

    void discountByDays_data()
    {
        // The rows stand on the edges of the bands: 1 to 7 days give 20 percent, 8 to 29 give 15,
        // 30 to 200 give 10. From 201 on, and for a negative number of days, there is no discount.
        QTest::addColumn<int>("days");
        QTest::addColumn<double>("percent");
        for (const auto &[d, p] : QList<std::pair<int, double>> { { 1, 20 }, { 7, 20 }, { 8, 15 },
                 { 29, 15 }, { 30, 10 }, { 200, 10 }, { 201, 0 }, { -1, 0 } })
            QTest::addRow("%d days", d) << d << p;
    }
    void discountByDays()
    {
        QFETCH(int, days);
        QFETCH(double, percent);
        QCOMPARE(promosyonIndirimYuzdesi(days), percent);
    }

    // An agency of 10 adults with 2 free adults expects 12 adult cards: the first 10 are paid,
    // the last 2 free; a thirteenth is refused. Each kind is counted on its own, and a card of
    // no entry range is refused.
    void cardTypes()
    {
        KartSayaci s(GirisSayilari { 10, 1, 1, 1, 2, 0, 1, 0 });
        // 10 + 1 + 1 + 1 paid cards and 2 + 1 free ones.
        QCOMPARE(s.toplamBeklenen(), 16);
        QList<int> types;
        for (int i = 0; i < 12; ++i) {
            // kabulEtmez is asked before each ekle; an empty text means that the card is accepted,
            // otherwise the text is the reason for refusing it.
            QCOMPARE(s.kabulEtmez(KisiYetiskin), QString());
            types << s.ekle(QString::number(10000000 + i), KisiYetiskin).KISITIP;
        }
        // Type 1 is a paid adult and 5 a free one. The reader does not choose: the type follows
        // from how many adult cards came before.
        QCOMPARE(types, QList<int>({ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 5, 5 }));
        QCOMPARE(s.kabulEtmez(KisiYetiskin), u"Yetişkin Kartın Kişi Sayısı Dolmuştur."_s);
        // Free adults share the count of the adult cards, so asking for the free type gives the
        // same refusal and opens no extra place.
        QCOMPARE(s.kabulEtmez(KisiFreeYetiskin), u"Yetişkin Kartın Kişi Sayısı Dolmuştur."_s);

        const OkunanKart child = s.ekle(u"20000001"_s, KisiCocuk);
        QCOMPARE(
            std::tuple(child.KISI, child.CCK, child.MENU, child.KISITIP), std::tuple(0, 1, 0, 2));
        QCOMPARE(s.kabulEtmez(KisiCocuk), u"Çocuk Kartın Kişi Sayısı Dolmuştur."_s);
        // One paid and one free menu adult are expected: the first card gets type 3, the second 7.
        // A menu card counts as a person and as a menu at once.
        const OkunanKart m1 = s.ekle(u"30000001"_s, KisiMenuluYetiskin);
        const OkunanKart m2 = s.ekle(u"30000002"_s, KisiMenuluYetiskin);
        QCOMPARE(std::tuple(m1.KISI, m1.MENU, m1.KISITIP, m2.KISITIP), std::tuple(1, 1, 3, 7));
        QCOMPARE(
            s.kabulEtmez(KisiMenuluYetiskin), u"Menülü Yetişkin Kartın Kişi Sayısı Dolmuştur."_s);
        // 15 of the 16 cards are read; the menu child is still to come.
        QVERIFY(!s.tamam());
        const OkunanKart mc = s.ekle(u"40000001"_s, KisiMenuluCocuk);
        QCOMPARE(std::tuple(mc.CCK, mc.MENU, mc.KISITIP), std::tuple(1, 1, 4));
        QCOMPARE(s.kabulEtmez(KisiMenuluCocuk), u"Menülü Çocuk Kartın Kişi Sayısı Dolmuştur."_s);
        QVERIFY(s.tamam());
        for (const int wrong : { 0, 9 })
            QCOMPARE(s.kabulEtmez(wrong), u"Girilen Kart Tipi Uygun değil"_s);
        // With all counts at 0 even the first card is refused.
        QCOMPARE(KartSayaci(GirisSayilari {}).kabulEtmez(KisiCocuk),
            u"Çocuk Kartın Kişi Sayısı Dolmuştur."_s);
    }

    // The invoice lines split the TL total by the percentages so that they add up to it, and
    // carry the currency part the same way.
    void invoiceLines_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("inCurrency");
        QTest::addColumn<int>("entryPercent");
        QTest::addColumn<int>("usagePercent");
        QTest::addColumn<QList<double>>("gross");
        QTest::addColumn<QList<double>>("currency");
        QTest::newRow("30 and 70 of 100.00")
            << 100.0 << 100.0 << 30 << 70 << QList<double> { 30, 70 } << QList<double> { 30, 70 };
        // 33 percent of 100.01 is 33.0033, written as 33.00, which leaves 67.01. In currency, 33
        // percent of 2.83 is 0.9339, so 0.93 and 1.90. Both pairs add up to their totals.
        QTest::newRow("cents go to the park part")
            << 100.01 << 2.83 << 33 << 67 << QList<double> { 33.0, 67.01 }
            << QList<double> { 0.93, 1.9 };
        // The empty entry part is left out instead of being written as a line of 0.
        QTest::newRow("entry part 0 gives one line")
            << 50.0 << 50.0 << 0 << 100 << QList<double> { 50 } << QList<double> { 50 };
        // 30 and 60 leave 10 uninvoiced: the park line takes its own percentage here, not whatever
        // remains of the total.
        QTest::newRow("percentages that are not the whole")
            << 100.0 << 100.0 << 30 << 60 << QList<double> { 30, 60 } << QList<double> { 30, 60 };
    }
    void invoiceLines()
    {
        QFETCH(double, total);
        QFETCH(double, inCurrency);
        QFETCH(int, entryPercent);
        QFETCH(int, usagePercent);
        QFETCH(QList<double>, gross);
        QFETCH(QList<double>, currency);
        // The two totals are split separately and not converted into each other: the first row
        // passes 100 and 100 at a rate of 35.5. Rate and currency are only carried onto the lines.
        const QList<ParkInvoiceLine> lines = girisFaturaSatirlari(
            total, inCurrency, 35.5, u"EURO"_s, accounts(entryPercent, usagePercent));
        QList<double> g;
        QList<double> c;
        for (const ParkInvoiceLine &l : lines) {
            g << l.brutTutar;
            c << l.dovizTutar;
            QCOMPARE(l.kdv, 18);
            QCOMPARE(l.kur, 35.5);
            QCOMPARE(l.doviz, u"EURO"_s);
        }
        QCOMPARE(g, gross);
        QCOMPARE(c, currency);
        // With two lines the entry part (71) comes first; a single line is the park part (72).
        QCOMPARE(lines.first().dept, gross.size() == 2 ? u"71"_s : u"72"_s);
    }

    // Walk-in postings: the collection in the paid currency, the two incomes; VISA in TL. Each
    // set adds up to 0 in TL and in the currency.
    void walkInPostings_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("domestic cash")
            << int(GirisYerliMunferit) << 200.0 << u"TL"_s << 1.0
            << QStringList { u"90|-200|TL|-200"_s, u"71|60|TL|60"_s, u"72|140|TL|140"_s };
        // 1065 / 35.5 = 30 EURO: 9 of it entry, 21 park.
        QTest::newRow("foreign in EURO")
            << int(GirisYabanciMunferit) << 1065.0 << u"EURO"_s << 35.5
            << QStringList { u"90|-1065|EURO|-30"_s, u"74|319.5|EURO|9"_s, u"75|745.5|EURO|21"_s };
        // VISA comes with a rate of 0, which must not be divided by: the payment is posted as TL,
        // with equal amounts in both columns.
        QTest::newRow("card payment in TL")
            << int(GirisYerliMunferit) << 100.0 << u"VISA"_s << 0.0
            << QStringList { u"90|-100|TL|-100"_s, u"71|30|TL|30"_s, u"72|70|TL|70"_s };
        // A total of 0 gives no lines at all, not three lines of 0.
        QTest::newRow("nothing to collect")
            << int(GirisYerliMunferit) << 0.0 << u"TL"_s << 1.0 << QStringList {};
    }
    void walkInPostings()
    {
        QFETCH(int, kind);
        QFETCH(double, total);
        QFETCH(QString, paid);
        QFETCH(double, rate);
        QFETCH(QStringList, lines);
        // 7 is the entry number that the notes repeat after GID. The collection department 90 is
        // passed by the caller, unlike the income departments, which come from accounts().
        const QList<FolyoSatiri> l
            = munferitTahsilatSatirlari(7, kind, total, paid, rate, u"90"_s, accounts());
        QCOMPARE(lineTexts(l), lines);
        // The row without postings has nothing to index, so the notes are checked only when there
        // are lines.
        if (!l.isEmpty()) {
            QCOMPARE(l[0].note, u"GID:7 Münferit Giris Tahsilati"_s);
            QCOMPARE(l[1].note, u"GID:7 Münferit Park Giris Ucreti"_s);
            QCOMPARE(l[2].note, u"GID:7 Münferit Kaydirak"_s);
        }
    }

    // Agency postings: the menu surcharge is income of its own; the three lines add up to 0.
    void agencyPostings_data()
    {
        QTest::addColumn<AcentaFiyatlari>("prices");
        QTest::addColumn<GirisSayilari>("counts");
        QTest::addColumn<QStringList>("lines");
        // 178 EURO at 35.5 = 6319 TL; surcharge (15-10)×4 + (8-5)×1 = 23 EURO = 816.50 TL.
        QTest::newRow("with menu surcharge")
            << AcentaFiyatlari { 10, 5, 15, 8, u"EURO"_s, 35.5 } << GirisSayilari { 10, 2, 4, 1 }
            << QStringList { u"83|816.5|EURO|23"_s, u"81|5502.5|EURO|155"_s,
                   u"92|-6319|EURO|-178"_s };
        // Menu guests at the plain price bring no surcharge, so the line on 83 is left out and the
        // whole 155 EURO goes to 81.
        QTest::newRow("menu at the plain price")
            << AcentaFiyatlari { 10, 5, 10, 5, u"EURO"_s, 35.5 } << GirisSayilari { 10, 2, 4, 1 }
            << QStringList { u"81|5502.5|EURO|155"_s, u"92|-5502.5|EURO|-155"_s };
        // 10 × 10 + 1 × 8 = 108 EURO. The difference of 8 - 10 is negative and must not become a
        // negative menu income; 81 takes the full 108.
        QTest::newRow("menu below the plain price")
            << AcentaFiyatlari { 10, 5, 8, 5, u"EURO"_s, 35.5 } << GirisSayilari { 10, 0, 1 }
            << QStringList { u"81|3834|EURO|108"_s, u"92|-3834|EURO|-108"_s };
    }
    void agencyPostings()
    {
        QFETCH(AcentaFiyatlari, prices);
        QFETCH(GirisSayilari, counts);
        QFETCH(QStringList, lines);
        // The totals come from the price computation itself, so the test also shows that its
        // result and the postings fit together. Being no walk-in, it gets no codes and no levels.
        const GirisTutarlari t = FiyatHesapla(counts, prices, false, {}, 0, 0, 0);
        const QList<FolyoSatiri> l
            = acentaGirisSatirlari(12, prices, counts, t.KUR, t.TTUTAR, t.TDTUTAR, accounts());
        QCOMPARE(lineTexts(l), lines);
        double sum = 0;
        for (const FolyoSatiri &f : l)
            sum += f.borc;
        // Rounded first, because a sum of doubles can miss 0 by a tiny remainder and the
        // comparison with 0 is exact.
        QCOMPARE(Yuvarla2(sum), 0.0);
        QCOMPARE(l.last().note, u"GID:12 Acenta Giris Kredi"_s);
    }

    void payment_data()
    {
        QTest::addColumn<double>("due");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("changeCurrency");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("change");
        QTest::addColumn<QString>("changeIn");
        QTest::addColumn<bool>("covers");
        // 100 TL are 2.82 EURO at 35.5; 50 less the exact 2.8169 gives 47.18 in change.
        QTest::newRow("50 EURO for 100 TL, change in EURO")
            << 100.0 << 50.0 << u"EURO"_s << u"EURO"_s << 35.5 << 47.18 << u"EURO"_s << true;
        // 50 × 35.5 = 1775 TL, less 1065 = 710 TL.
        QTest::newRow("50 EURO for 1065 TL, change in TL")
            << 1065.0 << 50.0 << u"EURO"_s << u"TL"_s << 35.5 << 710.0 << u"TL"_s << true;
        // One kuruş short: the change turns negative and shows what is still missing, and the
        // payment does not cover the sum.
        QTest::newRow("99.99 TL for 100 TL")
            << 100.0 << 99.99 << u"TL"_s << u"TL"_s << 1.0 << -0.01 << u"TL"_s << false;
        QTest::newRow("VISA counts 1:1, its change in TL")
            << 100.0 << 100.0 << u"VISA"_s << u"VISA"_s << 1.0 << 0.0 << u"TL"_s << true;
        // At a rate of 0 the 50 GBP are worth nothing, so the whole 100 is missing, and it is told
        // in TL as no amount in GBP can be worked out.
        QTest::newRow("currency without a rate covers nothing")
            << 100.0 << 50.0 << u"GBP"_s << u"GBP"_s << 0.0 << -100.0 << u"TL"_s << false;
        // The payment itself is valid; only the wish for change in GBP is dropped, and the 100 is
        // given in TL.
        QTest::newRow("change currency without a rate stays TL")
            << 100.0 << 200.0 << u"TL"_s << u"GBP"_s << 1.0 << 100.0 << u"TL"_s << true;
    }
    void payment()
    {
        QFETCH(double, due);
        QFETCH(double, paid);
        QFETCH(QString, currency);
        QFETCH(QString, changeCurrency);
        QFETCH(double, rate);
        QFETCH(double, change);
        QFETCH(QString, changeIn);
        QFETCH(bool, covers);
        // VISA is given a rate of 7 on purpose: the row above expects 1, so it fails if the rate
        // is looked up. TL gets 0 here for the same effect, as its rows expect 1 too.
        const auto rates = [](const QString &c) {
            if (c == u"EURO"_s)
                return 35.5;
            return c == u"VISA"_s ? 7.0 : 0.0;
        };
        const OdemeSonucu r = odemeHesapla(due, paid, currency, changeCurrency, rates);
        QCOMPARE(r.VKUR, rate);
        QCOMPARE(r.PUSTU, change);
        QCOMPARE(r.PDOVIZ, changeIn);
        QCOMPARE(r.karsilar, covers);
    }

    // Codes reach SQL only when they are letters, digits and Base64 signs, within the column.
    void codesRefused_data()
    {
        // An empty message means the code is accepted.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("digits") << u"345678"_s << QString();
        QTest::newRow("Base64") << u"NTUwMQ=="_s << QString();
        QTest::newRow("letters and signs") << u"GG1Y000L+/"_s << QString();
        QTest::newRow("quote") << u"12'; DELETE"_s
                               << u"12'; DELETE Kodunda Geçersiz Karakter Var."_s;
        // Being a letter is not enough: Ş lies outside the plain Latin letters that are allowed.
        QTest::newRow("Turkish letter")
            << u"Ş12345"_s << u"Ş12345 Kodunda Geçersiz Karakter Var."_s;
        QTest::newRow("blank") << u"12 34"_s << u"12 34 Kodunda Geçersiz Karakter Var."_s;
        // 50 characters is the last length accepted. The message for a longer code, unlike the one
        // for a bad character, does not repeat the code.
        QTest::newRow("50 characters") << QString(50, u'A') << QString();
        QTest::newRow("51 characters")
            << QString(51, u'A') << u"Okutulan Kod En Fazla 50 Karakter Olabilir."_s;
    }
    void codesRefused()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        QCOMPARE(kodKontrol(code), message);
    }

    // New codes: at least 150000, below their bound plus 150000, the bound being the code before;
    // a code already issued is drawn again.
    void newCodes()
    {
        // The codes are drawn at random, so one round proves little; 50 rounds check the limits on
        // 200 codes.
        for (int round = 0; round < 50; ++round) {
            // The callback tells whether a code was already issued; here none was, so no draw is
            // repeated.
            const QStringList codes
                = yeniPromosyonKodlari(4, [](const QString &) { return false; });
            QCOMPARE(codes.size(), 4);
            // The bound of the first code, which must therefore be below 887588. After a first
            // code of 400000 the second has to be below 550000.
            quint32 bound = 737588;
            for (const QString &c : codes) {
                // A text that is no number converts to 0 and fails the lower limit.
                const quint32 n = c.toUInt();
                QVERIFY(n >= 150000);
                QVERIFY2(n < bound + 150000, qPrintable(c));
                bound = n;
            }
        }
        // The callback reports codes as issued until five different ones are noted. The set is
        // captured by reference so that the results can be compared with it afterwards.
        std::set<QString> refused;
        const QStringList codes = yeniPromosyonKodlari(3, [&refused](const QString &c) {
            if (refused.size() < 5) {
                refused.insert(c);
                return true;
            }
            return false;
        });
        // Refused draws must not use up places: three codes were asked for and three are returned.
        QCOMPARE(codes.size(), 3);
        for (const QString &c : codes)
            QVERIFY(!refused.count(c));
        // No codes asked for gives an empty list. The callback is empty too, so it must not be
        // called on this path.
        QCOMPARE(yeniPromosyonKodlari(0, {}), QStringList());
    }

    void foreignAmountText()
    {
        // At least one decimal is shown and at most two: 30 reads 30.0, 6.2016 reads 6.2 and
        // 24.3902 reads 24.39.
        QCOMPARE(dovizKarsiligiMetni(dovizKarsiligi(1065, 35.5)), u"30.0"_s);
        QCOMPARE(dovizKarsiligiMetni(dovizKarsiligi(200, 32.25)), u"6.2"_s);
        QCOMPARE(dovizKarsiligiMetni(dovizKarsiligi(1000, 41)), u"24.39"_s);
        // A rate of 0 gives no text instead of a division by zero.
        QCOMPARE(dovizKarsiligiMetni(dovizKarsiligi(200, 0)), QString());
    }
};

// Runs without a GUI application, as these rules need neither windows nor a database.
QTEST_GUILESS_MAIN(TstGirisHesap)
#include "tst_girishesap.moc"
