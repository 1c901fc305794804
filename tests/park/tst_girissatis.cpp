// Entry sales on SQLite and PostgreSQL through the sale's rules: walk-ins paid in TL, in EURO
// and by card, agency groups with free and menu persons with and without an invoice, a returning
// guest's promotion code, an agency's group code and the tickets of a web order read twice; the
// rows each writes against figures worked out by hand; bad cards, codes and sales refused with
// nothing written; and every statement of a save made to fail in turn.
#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "park/girissatis.h"
#include "tests/park/girissupport.h"
#include "tests/park/parkdaysupport.h"
#include "tests/reports/reportsupport.h"
#include "tests/support/failingstatement.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::park;

namespace {

// Data function of the tests that differ only by database engine. The row made by newEngineRow
// already carries the engine as its first value, so a data function with further columns streams
// just those after it, in the order the columns were added.
void engineRows(const char *name)
{
    vp::test::addEngineColumn();
    for (const QString &e : vp::test::testEngines())
        vp::test::newEngineRow(e, name);
}

// Ids are turned to text both to compare them with the rows read back, which come as text joined
// by '|', and to put them into the SQL of a check.
QString n(int v) { return QString::number(v); }

/// Everything a sale writes, as one text: row counts, the uses of codes and tickets and the
/// counters. Equal before and after a refused or failed sale.
QString snapshot(vp::test::ParkDayFixture &px)
{
    // Row counts show what was added or deleted but not what was updated in place, so the sums and
    // counters below cover the updates a sale makes: the use of a ticket, the use of a code and a
    // number drawn from a counter.
    QStringList parts;
    for (const char *t : { "GIRIS", "GIRISKART", "REZKISI", "REZKISIVIRODORA", "OTEL_FATURA",
             "OTEL_FATISL", "FOLYOISL", "GIRISPROM" })
        parts << QString::fromLatin1(t) + u'='
                + n(px.count(u"SELECT COUNT(*) FROM "_s + QString::fromLatin1(t)));
    // Using a ticket moves one from KALAN to KULLANILAN and leaves the row count alone, so only
    // these sums show it. SUM over no rows gives null, and ISNULL turns that into 0 to keep the
    // text the same for an empty table.
    parts << px.rows(u"SELECT ISNULL(SUM(KULLANILAN),0), ISNULL(SUM(KALAN),0) FROM ONLINEBILET"_s);
    parts << px.rows(u"SELECT ISNULL(SUM(KULGIRISID),0), ISNULL(SUM(ORAN),0) FROM GIRISPROM"_s);
    // The order is fixed because the result is compared as text; without it the same counters
    // could come back in another order and look like a change.
    parts << px.rows(u"SELECT TABLENAME, SIRANO FROM SAYACLAR ORDER BY TABLENAME"_s);
    return parts.join(u'\n');
}

/// A domestic walk-in of `adults` adults with its names typed.
void typeDomestic(TGirisSatis &s, int adults)
{
    // The number has the 11 digits a sale accepts; salesRefused shortens it to 10 to get the
    // identity number refused.
    s.giris.AD = u"Ali"_s;
    s.giris.SOYAD = u"Veli"_s;
    s.giris.VATNO = u"12345678901"_s;
    s.giris.ADRES = u"Konyaaltı"_s;
    s.giris.sayilar.TKISI = adults;
    // The totals do not follow the counts by themselves, so the prices are worked out after the
    // number of adults is set. With the seeded prices an adult costs 100 TL: two adults give 200,
    // one gives 100.
    s.FiyatHesapla();
}

/// An earlier entry `days` before the program date that issued `code` (GIRISPROM 901).
void issuedCode(vp::test::ParkDayFixture &px, const QString &code, int days)
{
    // The date is counted back from the program date, not from the computer's clock, because the
    // age of a code is measured against the program date. With days = 10 the sale reads GUN 10.
    const QString issued = px.day(px.sdm().ProgramDate().addDays(-days));
    px.exec(u"INSERT INTO GIRIS (GIRISID, DURUM, GIRISTURID, ACENTAID, ILKTARIH, AD, SOYAD) "_s
            u"VALUES (900, 'ARSIV', 2, 2, %1, N'Eski', N'Misafir')"_s.arg(issued));
    // KULGIRISID and KULTARIH are left out, so the code counts as not yet used. The fixed ids 900
    // and 901 lie far above those the counters give here, where the first sale gets 1, and
    // failingStatements relies on them to tell these rows from those of a sale.
    px.exec(u"INSERT INTO GIRISPROM (GIRISPROMID, GIRISID, GIRISPROMKODU) VALUES (901, 900, '%1')"_s
                .arg(code));
}

// Folio number and person id in the order in which walkInCash selects FOLYONO and RECID, so the
// text can be appended to an expected posting row. Both are read from the shared state at the time
// of the call, since the day's preparation and not the test decides them.
QString folio(vp::test::ParkDayFixture &px)
{
    return n(dmState().GunlukFolyoKno) + u'|' + n(dmState().GunlukFolyoKisiId);
}

} // namespace

// Most tests take the same path: seed a database, prepare the form, enter the guest and the
// counts, build the card reader from those final counts, read the cards, save, then compare the
// stored rows as text. The order matters, as a sale whose counts changed after the cards were read
// is refused. Besides the database the tests share the global login and day state, so a test that
// depends on a value there sets it itself.
class TstGirisSatis : public QObject
{
    Q_OBJECT

    QTemporaryDir m_out;
    // The path is handed to seedEntrySales as the place the vouchers are printed to, which lets a
    // test read the print as a plain file.
    QString voucherFile() const { return m_out.filePath(u"kupon.prn"_s); }
    QString voucherText() const
    {
        // A missing file gives an empty text, so a voucher that was not printed fails the search
        // for its content instead of stopping the test here.
        QFile f(voucherFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    void init()
    {
        // Runs before each test row, so no login change or printed voucher is carried from one row
        // to the next. KASA1 is the cashier expected in YETKILI of the stored entry. The voucher
        // file is removed because an old one would let a sale that printed nothing pass.
        vp::loginState().reset();
        vp::loginState().userCode = u"KASA1"_s;
        vp::loginState().userId = 12;
        vp::loginState().rightLevel = 7;
        QFile::remove(voucherFile());
    }

    // A domestic walk-in of 2 adults paid 200 TL cash: two adult cards, an invoice of two lines
    // of 30 and 70 %, the collection and the two incomes on the daily folio, the entry with its
    // invoice, two new promotion codes printed on the workstation's promotion printer. A stale
    // posting context of an earlier screen is not taken, and none is left behind.
    void walkInCash_data() { engineRows("walk-in cash"); }
    void walkInCash()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm, voucherFile()));
        // Later checks compare the whole message list, so what the seeding reported must be gone
        // before the sale starts.
        px.messages().clear();
        // Declared before the sale, which keeps its address: locals are destroyed in reverse
        // order, so the outputs outlive the sale that points to them.
        vp::test::RecordingOutputs outputs;
        TGirisSatis s(*px.dm, GirisYerliMunferit);
        s.ciktilar = &outputs;
        VP_VERIFY_SQL(s.FormuHazirla());
        // Preparing the form gives a domestic walk-in agency 2 without any input. An agency entry
        // starts with no agency, as agencyEntry checks.
        QCOMPARE(s.giris.ACENTAID, std::optional<int>(2));
        typeDomestic(s, 2);
        QCOMPARE(s.tutarlar.TTUTAR, 200.0);

        // The reader gets the counts as they stand now and accepts cards up to them, so it is made
        // only after the persons are entered. The counts must stay the same until the save.
        TKartOkuma cards(*px.dm, s.giris.sayilar);
        VP_VERIFY_SQL(QVERIFY(vp::test::readCards(cards, { u"10000001"_s, u"10000002"_s })));
        // One message for two cards: the reader speaks when the last place is filled and stays
        // silent after the first card.
        QCOMPARE(px.messages(), QStringList { u"Tüm Kartlar Tanımlandı."_s });
        // 55 is the number of no invoice here. If the save took it over, the postings would carry
        // 55 instead of the new invoice, which the check by FATID below would show.
        dmState().AktifFatId = 55;
        dmState().AktifIslemTuru = IslemEkKredi;
        bool saved = false;
        // The result is kept and tested after the macro, so that a refusal without an SQL error
        // prints the messages of the sale as its reason. The department for TL in cash comes out
        // as 90, seen in the first posting below.
        VP_VERIFY_SQL(saved
            = s.MunferitKaydet({ 200, u"TL"_s }, s.tahsilatDepartmani(u"TL"_s, false), cards));
        QVERIFY2(saved, qPrintable(px.messages().join(u'\n')));
        const QString id = n(s.sonGirisId());
        QCOMPARE(id, u"1"_s);

        // Domestic currency means rate 1, so the amounts in currency and in TL are equal. PUSTU is
        // the change: 200 paid less 200 due leaves 0.
        QCOMPARE(px.rows(u"SELECT GIRISTURID, ACENTAID, AD, SOYAD, VATNO, TKISI, TOPKISI, "_s
                         u"TKISIKART, TKISITUTAR, DTUTAR, TDTUTAR, KUR, TTUTAR, DOVIZ, VPARA, "_s
                         u"VDOVIZ, VKUR, PUSTU, PDOVIZ, YETKILI, DURUM FROM GIRIS"_s),
            QStringList {
                u"2|2|Ali|Veli|12345678901|2|2|2|200|200|200|1|200|TL|200|TL|1|0|TL|KASA1|GIRIS"_s });
        QCOMPARE(px.rows(u"SELECT KARTNO, GIRISID, KISI, CCK, MENU, KISITIP, ACENTAID, "_s
                         u"GIRDI, CIKTI, PUYENO FROM GIRISKART ORDER BY KARTNO"_s),
            QStringList({ u"10000001|1|1|0|0|1|2|0|0|0"_s, u"10000002|1|1|0|0|1|2|0|0|0"_s }));
        // Cards without menu get no person: the daily folio keeps its collective person only.
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM REZKISI"_s), 1);
        // The prices include 18 % tax, so the net is taken out of the gross: 200 / 1.18 = 169.49,
        // and the tax is the rest, 200 - 169.49 = 30.51.
        QCOMPARE(
            px.rows(u"SELECT UNVANI, ADRES1, VDNO, TURADI, PFATTURID, PGIRISID, "_s
                    u"PACENTAID, TOPLAM, KDV, GTOPLAM, DGTOPLAM, DOVIZ, KUR FROM OTEL_FATURA"_s),
            QStringList {
                u"Ali Veli|Konyaaltı|12345678901|MÜNFERİT|5|1|2|169.49|30.51|200|200|TL|1"_s });
        // The gross is split first and the tax taken out of each part: 30 % of 200 is 60, net
        // 50.85, and 70 % is 140, net 118.64. TUTAR holds the net and DTUTAR the gross; the two
        // nets add up to the 169.49 of the invoice.
        QCOMPARE(px.rows(u"SELECT ACIKLAMA, DEPT, GELIRGRUP, KDV, TUTAR, DTUTAR, DOVIZ "_s
                         u"FROM OTEL_FATISL ORDER BY DEPT"_s),
            QStringList({ u"Park Giris Ucreti|71|G71|18|50.85|60|TL"_s,
                u"Park Ici Kaydiraklar Kullanim Bedeli|72|G72|18|118.64|140|TL"_s }));
        // COUNTER gives the order of writing: the collection first, then the incomes. Money
        // received is negative and income positive, so the postings of one sale cancel out: -200 +
        // 60 + 140 = 0.
        QCOMPARE(px.rows(u"SELECT DEPT, GELIRGRUBU, NOTE, BORC, DOVIZKODU, DOVIZTUTAR, IT, "_s
                         u"KISINO, CARIID, FOLYONO, RECID FROM FOLYOISL ORDER BY COUNTER"_s),
            QStringList({ u"90|G90|GID:1 Münferit Giris Tahsilati|-200|TL|-200|5|A|1|"_s
                    + folio(px),
                u"71|G71|GID:1 Münferit Park Giris Ucreti|60|TL|60|5|A|1|"_s + folio(px),
                u"72|G72|GID:1 Münferit Park Ici Kaydiraklar Kullanim Bedeli|140|TL|140|5|A|1|"_s
                    + folio(px) }));
        // The entry and its three postings carry the invoice; the stale one is gone.
        const QString fatId = n(px.count(u"SELECT FATID FROM OTEL_FATURA"_s));
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE FATID="_s + fatId), 3);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRIS WHERE FATID="_s + fatId), 1);
        QCOMPARE(dmState().AktifFatId, -1);
        QCOMPARE(dmState().AktifIslemTuru, 0);

        // One new code per paying person, printed once the sale is saved.
        const QStringList codes = s.sonYeniKodlar();
        QCOMPARE(codes.size(), 2);
        // KULGIRISID 0 means that the new codes are issued by entry 1 but used by none yet. They
        // are compared with the codes the sale reports, because their text is not known
        // beforehand.
        QCOMPARE(px.rows(u"SELECT GIRISPROMKODU, GIRISID, ISNULL(KULGIRISID,0) FROM GIRISPROM "_s
                         u"ORDER BY GIRISPROMID"_s),
            QStringList({ codes[0] + u"|1|0"_s, codes[1] + u"|1|0"_s }));
        const QString printed = voucherText();
        // The layout pads its fields, so the pattern allows any number of spaces before the entry
        // number.
        QVERIFY2(printed.contains(QRegularExpression(u"GIRIS +1"_s)), qPrintable(printed));
        for (const QString &c : codes)
            QVERIFY2(printed.contains(u"KOD "_s + c), qPrintable(printed));
        QVERIFY2(printed.contains(u"200"_s), qPrintable(printed));
        // The screen starts the next entry.
        QVERIFY(s.giris.AD.isEmpty());
        // The totals are cleared together with the names; otherwise the next guest would start
        // with the 200 TL of this one.
        QCOMPARE(s.tutarlar.TTUTAR, 0.0);
    }

    // A foreign walk-in of an adult and a child paid 50 EURO with the change in TL: the entry
    // in EURO at the day's rate, the collection in EURO, the foreign walk-in departments; the
    // invoice keeps the walk-in departments and the EURO amounts.
    void foreignWalkInEuro_data() { engineRows("foreign walk-in"); }
    void foreignWalkInEuro()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm));
        px.messages().clear();
        TGirisSatis s(*px.dm, GirisYabanciMunferit);
        VP_VERIFY_SQL(s.FormuHazirla());
        s.giris.AD = u"John"_s;
        s.giris.SOYAD = u"Smith"_s;
        s.giris.ULKEID = 1;
        s.giris.sayilar.TKISI = 1;
        s.giris.sayilar.TCCK = 1;
        s.FiyatHesapla();
        // The price is set in EURO and turned into TL at the seeded rate of 35.5: 30 x 35.5 =
        // 1065.
        QCOMPARE(s.tutarlar.TDTUTAR, 30.0);
        QCOMPARE(s.tutarlar.TTUTAR, 1065.0);
        QCOMPARE(s.dovizToplami(u"EURO"_s), std::optional<double>(30));
        TKartOkuma cards(*px.dm, s.giris.sayilar);
        QVERIFY(vp::test::readCards(cards, { u"10000003"_s, u"20000001"_s }));
        bool saved = false;
        // 50 EURO are handed over for 30 due. The change of 20 EURO is given in TL, so the entry
        // stores 20 x 35.5 = 710 in PUSTU with TL in PDOVIZ, next to the payment in EURO.
        VP_VERIFY_SQL(saved = s.MunferitKaydet({ 50, u"EURO"_s, 0, 0, u"TL"_s },
                          s.tahsilatDepartmani(u"EURO"_s, false), cards));
        QVERIFY2(saved, qPrintable(px.messages().join(u'\n')));

        // No identity number was typed for this guest, yet VATNO holds 22222222222: a foreign
        // walk-in is stored with this fixed number.
        QCOMPARE(px.rows(u"SELECT GIRISTURID, ACENTAID, VATNO, ULKEID, TKISI, TCCK, TDTUTAR, "_s
                         u"DOVIZ, KUR, TTUTAR, VPARA, VDOVIZ, VKUR, PUSTU, PDOVIZ FROM GIRIS"_s),
            QStringList { u"3|3|22222222222|1|1|1|30|EURO|35.5|1065|50|EURO|35.5|710|TL"_s });
        QCOMPARE(px.rows(u"SELECT KARTNO, KISI, CCK, KISITIP FROM GIRISKART ORDER BY KARTNO"_s),
            QStringList({ u"10000003|1|0|1"_s, u"20000001|0|1|2"_s }));
        // The invoice amounts are in TL and only DGTOPLAM is in EURO: 1065 / 1.18 = 902.54 net and
        // 162.46 tax, against 30 EURO gross.
        QCOMPARE(px.rows(u"SELECT UNVANI, TURADI, PFATTURID, TOPLAM, KDV, GTOPLAM, DGTOPLAM, "_s
                         u"DOVIZ, KUR FROM OTEL_FATURA"_s),
            QStringList { u"John Smith|Y.MÜNFERİT|10|902.54|162.46|1065|30|EURO|35.5"_s });
        // 30 % of 1065 is 319.5, net 270.76, and 70 % is 745.5, net 631.78. DTUTAR splits the 30
        // EURO the same way, gross, into 9 and 21.
        QCOMPARE(px.rows(u"SELECT DEPT, TUTAR, DTUTAR FROM OTEL_FATISL ORDER BY DEPT"_s),
            QStringList({ u"71|270.76|9"_s, u"72|631.78|21"_s }));
        // The folio uses 74 and 75 where the invoice lines use 71 and 72, so the two department
        // pairs must not be merged. BORC is in TL and DOVIZTUTAR in EURO, and each column adds up
        // to 0 over the sale.
        QCOMPARE(px.rows(u"SELECT DEPT, BORC, DOVIZKODU, DOVIZTUTAR, IT FROM FOLYOISL "_s
                         u"ORDER BY COUNTER"_s),
            QStringList(
                { u"90|-1065|EURO|-30|6"_s, u"74|319.5|EURO|9|6"_s, u"75|745.5|EURO|21|6"_s }));
        // The child pays too and so gets a code of its own, which makes two.
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRISPROM"_s), 2);
    }

    // A walk-in of free persons only pays nothing: no invoice, no postings and no new code, but
    // the cards and the entry are stored and the voucher layout is printed.
    void freePersonsOnly_data() { engineRows("free persons"); }
    void freePersonsOnly()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm, voucherFile()));
        px.messages().clear();
        vp::test::RecordingOutputs outputs;
        TGirisSatis s(*px.dm, GirisYabanciMunferit);
        s.ciktilar = &outputs;
        VP_VERIFY_SQL(s.FormuHazirla());
        s.giris.AD = u"Anna"_s;
        s.giris.SOYAD = u"Berg"_s;
        s.giris.sayilar.TFREEKISI = 1;
        s.FiyatHesapla();
        QCOMPARE(s.tutarlar.TTUTAR, 0.0);
        TKartOkuma cards(*px.dm, s.giris.sayilar);
        // A free adult takes a card of the ordinary adult range; the kind of person is seen in
        // KISITIP 5 of the stored card and not in the card number.
        QVERIFY(cards.KartOku(u"10000070"_s));
        bool saved = false;
        // A payment of 0 is enough here, because it is compared with a total that is 0 as well.
        VP_VERIFY_SQL(saved = s.MunferitKaydet({ 0, u"TL"_s }, u"90"_s, cards));
        QVERIFY2(saved, qPrintable(px.messages().join(u'\n')));
        QCOMPARE(px.rows(u"SELECT TFREEKISI, TTUTAR, ISNULL(FATID,0) FROM GIRIS"_s),
            QStringList { u"1|0|0"_s });
        QCOMPARE(
            px.rows(u"SELECT KARTNO, KISITIP FROM GIRISKART"_s), QStringList { u"10000070|5"_s });
        for (const char *t : { "OTEL_FATURA", "FOLYOISL", "GIRISPROM" })
            QCOMPARE(px.count(u"SELECT COUNT(*) FROM "_s + QString::fromLatin1(t)), 0);
        QVERIFY2(
            voucherText().contains(QRegularExpression(u"GIRIS +1"_s)), qPrintable(voucherText()));
        // The voucher may still carry the label of the code field, so the check looks for the
        // label followed by six digits and not for the label alone.
        QVERIFY2(!voucherText().contains(QRegularExpression(u"KOD +[0-9]{6}"_s)),
            qPrintable(voucherText()));
    }

    // Card payments count in TL at rate 1: by card (F6) on the VISA department, VISA chosen in
    // the payment dialog (F5) on the credit department.
    void cardPayment_data()
    {
        // The department follows from the way the payment was made and not from the currency: both
        // rows pay in VISA, but by card it is 91 and through the dialog 92.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("byCard");
        QTest::addColumn<QString>("dept");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "F6 card payment") << true << u"91"_s;
            vp::test::newEngineRow(e, "VISA in the payment dialog") << false << u"92"_s;
        }
    }
    void cardPayment()
    {
        QFETCH(QString, engine);
        QFETCH(bool, byCard);
        QFETCH(QString, dept);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm));
        px.messages().clear();
        TGirisSatis s(*px.dm, GirisYerliMunferit);
        VP_VERIFY_SQL(s.FormuHazirla());
        typeDomestic(s, 1);
        TKartOkuma cards(*px.dm, s.giris.sayilar);
        QVERIFY(vp::test::readCards(cards, { u"10000004"_s }));
        bool saved = false;
        // VISA is passed where a currency goes. It is treated as TL at rate 1, so 100 covers the
        // one adult at 100 exactly and no change is due.
        VP_VERIFY_SQL(saved = s.MunferitKaydet({ 100, u"VISA"_s, 0, 0, u"VISA"_s },
                          s.tahsilatDepartmani(u"VISA"_s, byCard), cards));
        QVERIFY2(saved, qPrintable(px.messages().join(u'\n')));
        QCOMPARE(px.rows(u"SELECT VPARA, VDOVIZ, VKUR, PUSTU, PDOVIZ FROM GIRIS"_s),
            QStringList { u"100|VISA|1|0|TL"_s });
        // The entry keeps VISA as the means of payment, while the folio has only TL: the postings
        // carry the currency TL and only the department tells that it was a card.
        QCOMPARE(px.rows(u"SELECT DEPT, BORC, DOVIZKODU, DOVIZTUTAR FROM FOLYOISL "_s
                         u"ORDER BY COUNTER"_s),
            QStringList({ dept + u"|-100|TL|-100"_s, u"71|30|TL|30"_s, u"72|70|TL|70"_s }));
    }

    // An agency group of 10 adults, 2 children, 4 menu adults and a menu child, with 2 free
    // adults and a free menu adult, in EURO: 20 cards with their person types, a person on the
    // daily folio with the agency's free products for each menu card, the menu surcharge as
    // income of its own; the invoice only when asked for.
    void agencyEntry_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("invoice");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "without invoice") << false;
            vp::test::newEngineRow(e, "with invoice") << true;
        }
    }
    void agencyEntry()
    {
        QFETCH(QString, engine);
        QFETCH(bool, invoice);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm));
        px.messages().clear();
        TGirisSatis s(*px.dm, GirisAcenta);
        VP_VERIFY_SQL(s.FormuHazirla());
        QVERIFY(!s.giris.ACENTAID);
        // The agency is set before its prices are fetched, because AcentaFiyatlariniAl takes the
        // prices of the agency in the entry; FiyatHesapla then needs both the prices and the
        // counts.
        s.giris.ACENTAID = vp::test::AgencyDenizTur;
        VP_VERIFY_SQL(QVERIFY(s.AcentaFiyatlariniAl()));
        s.giris.AD = u"Okul"_s;
        s.giris.SOYAD = u"Grubu"_s;
        s.giris.VOUCHER = u"V-2024"_s;
        // The values go by position: 10 adults, 2 children, 4 menu adults, 1 menu child, 2 free
        // adults, and 1 free menu adult in the seventh place. A new or moved field in
        // GirisSayilari would shift them without an error from the compiler.
        s.giris.sayilar = GirisSayilari { 10, 2, 4, 1, 2, 0, 1, 0 };
        s.FiyatHesapla();
        // The group costs 178 EURO, and 178 x 35.5 = 6319 TL.
        QCOMPARE(s.tutarlar.TTUTAR, 6319.0);
        TKartOkuma cards(*px.dm, s.giris.sayilar);
        // Free persons use the same cards as paying ones, so the runs are 10 + 2 = 12 adult cards,
        // 2 child cards, 4 + 1 = 5 menu adult cards and 1 menu child card, 20 in all.
        QVERIFY(vp::test::readCards(cards,
            vp::test::cardRun(10000010, 12) + vp::test::cardRun(20000010, 2)
                + vp::test::cardRun(30000010, 5) + vp::test::cardRun(40000010, 1)));
        dmState().AktifFatId = 55;
        bool saved = false;
        VP_VERIFY_SQL(saved = s.AcentaGirisiKaydet(invoice, cards));
        QVERIFY2(saved, qPrintable(px.messages().join(u'\n')));
        // count() returns the first number of any query and so also serves to read an id. Without
        // an invoice FATID is null, which rows() writes as "-"; the posting query below turns the
        // null into 0 instead.
        const QString fat = invoice ? n(px.count(u"SELECT FATID FROM OTEL_FATURA"_s)) : u"-"_s;

        // Free persons are counted in the totals: TOPKISI is 10 + 4 + 2 + 1 = 17 and TOPCCK is 2 +
        // 1 = 3. The four card counts, 12, 2, 5 and 1, match the runs read above.
        QCOMPARE(px.rows(u"SELECT GIRISTURID, ACENTAID, VOUCHER, TOPKISI, TOPCCK, TKISIKART, "_s
                         u"TCCKKART, TKISIKARTM, TCCKKARTM, TKISIMENU, TDTUTAR, DOVIZ, KUR, "_s
                         u"TTUTAR, FATID FROM GIRIS"_s),
            QStringList { u"1|1|V-2024|17|3|12|2|5|1|60|178|EURO|35.5|6319|"_s + fat });
        QCOMPARE(px.rows(u"SELECT KISITIP, COUNT(*) FROM GIRISKART GROUP BY KISITIP "_s
                         u"ORDER BY KISITIP"_s),
            QStringList({ u"1|10"_s, u"2|2"_s, u"3|4"_s, u"4|1"_s, u"5|2"_s, u"7|1"_s }));
        // These cards lie on both sides of the change from paying to free. The types are given in
        // card order, paying persons first: the tenth adult card is type 1 and the eleventh type
        // 5, the fourth menu card is type 3 and the fifth type 7.
        QCOMPARE(px.rows(u"SELECT KISITIP FROM GIRISKART WHERE KARTNO IN ('10000019', "_s
                         u"'10000020', '30000013', '30000014')  ORDER BY KARTNO"_s),
            QStringList({ u"1"_s, u"5"_s, u"3"_s, u"7"_s }));
        // The stale invoice of an earlier screen is on none of the postings.
        const QString onLines = invoice ? fat : u"0"_s;
        // An agency pays later, so the last posting puts the whole sum on credit instead of a
        // collection. The menu surcharge of 23 EURO is 816.5 TL and the remaining 155 EURO are
        // 5502.5 TL, together 6319. The 30 and 70 % split is not used here, only on the invoice.
        QCOMPARE(px.rows(u"SELECT DEPT, NOTE, BORC, DOVIZKODU, DOVIZTUTAR, IT, ISNULL(FATID,0) "_s
                         u"FROM FOLYOISL ORDER BY COUNTER"_s),
            QStringList({ u"83|GID:1 Acenta Park Geliri|816.5|EURO|23|7|"_s + onLines,
                u"81|GID:1 Acenta Giris Geliri|5502.5|EURO|155|7|"_s + onLines,
                u"92|GID:1 Acenta Giris Kredi|-6319|EURO|-178|7|"_s + onLines }));
        // The six menu guests, numbered after the collective person, with the free products.
        QCOMPARE(
            px.rows(u"SELECT K.SIRA, K.MKARTNO, K.AD, K.SOYAD, V.GIRISID, V.GKARTNO, "_s
                    u"V.URUNFREE1, V.URUNFREE2, V.MENU, V.PFOLYOTURID, "_s
                    u"CASE WHEN V.GIRISKARTID=C.GIRISKARTID THEN 1 ELSE 0 END "_s
                    u"FROM REZKISI K INNER JOIN REZKISIVIRODORA V ON V.REZKISIID=K.REZKISIID "_s
                    u"INNER JOIN GIRISKART C ON C.KARTNO=V.GKARTNO ORDER BY K.SIRA"_s),
            QStringList({ u"1|30000010|Okul|Grubu|1|30000010|3|1|1|2|1"_s,
                u"2|30000011|Okul|Grubu|1|30000011|3|1|1|2|1"_s,
                u"3|30000012|Okul|Grubu|1|30000012|3|1|1|2|1"_s,
                u"4|30000013|Okul|Grubu|1|30000013|3|1|1|2|1"_s,
                u"5|30000014|Okul|Grubu|1|30000014|3|1|1|2|1"_s,
                u"6|40000010|Okul|Grubu|1|40000010|3|1|1|2|1"_s }));
        // The collective person of the daily folio and one person for each of the six menu cards
        // make 7; the 14 cards without menu add none.
        QCOMPARE(
            px.count(u"SELECT COUNT(*) FROM REZKISI WHERE KNO="_s + n(dmState().GunlukFolyoKno)),
            7);
        // Promotion codes are given to paying walk-ins only, so an agency group gets none.
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRISPROM"_s), 0);
        if (invoice) {
            // Net and tax of the whole sum: 6319 / 1.18 = 5355.08 and 963.92.
            QCOMPARE(px.rows(u"SELECT UNVANI, TURADI, PFATTURID, PACENTAID, CARIID, TOPLAM, KDV, "_s
                             u"GTOPLAM, DGTOPLAM FROM OTEL_FATURA"_s),
                QStringList { u"Okul Grubu|ACENTE|6|1|1|5355.08|963.92|6319|178"_s });
            // The invoice splits the full 6319, menu surcharge included: 1895.7 gives 1606.53 net
            // and 4423.3 gives 3748.56. Each line is rounded by itself, so the nets add up to
            // 5355.09, a cent more than the total of the invoice.
            QCOMPARE(px.rows(u"SELECT DEPT, TUTAR, DTUTAR FROM OTEL_FATISL ORDER BY DEPT"_s),
                QStringList({ u"71|1606.53|53.4"_s, u"72|3748.56|124.6"_s }));
        } else {
            QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA"_s), 0);
        }
        QCOMPARE(dmState().AktifFatId, -1);
    }

    // The park percentages split the income of walk-ins and of agency invoices only: an agency
    // entry without an invoice is saved whatever they say, one with an invoice is refused.
    void agencyPercentages_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("invoice");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "without invoice") << false;
            vp::test::newEngineRow(e, "with invoice") << true;
        }
    }
    void agencyPercentages()
    {
        QFETCH(QString, engine);
        QFETCH(bool, invoice);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm));
        // The other percentage stays at 70, so the two add up to 110 instead of 100. It is set
        // after the seeding, so that the seeding cannot put the 30 back.
        dmState().Ayarlar.ParkGirisYuzdesi = 40;
        TGirisSatis s(*px.dm, GirisAcenta);
        VP_VERIFY_SQL(s.FormuHazirla());
        s.giris.ACENTAID = vp::test::AgencyDenizTur;
        s.AcentaFiyatlariniAl();
        s.giris.VOUCHER = u"V-1"_s;
        s.giris.sayilar.TKISI = 1;
        TKartOkuma cards(*px.dm, s.giris.sayilar);
        QVERIFY(cards.KartOku(u"10000060"_s));
        // The reader reports the completed cards, and that message would spoil the check for an
        // empty list when the sale goes through.
        px.messages().clear();
        bool saved = false;
        VP_VERIFY_SQL(saved = s.AcentaGirisiKaydet(invoice, cards));
        QCOMPARE(saved, !invoice);
        QCOMPARE(px.messages(),
            invoice
                ? QStringList { u"Park Kullanım Yüzdesi ile Park Giris Yüzdesi Toplamı yanlış"_s }
                : QStringList());
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRIS"_s), invoice ? 0 : 1);
    }

    // A returning guest's code issued 10 days ago gives 15 % off one adult; it is used by this
    // entry and a row of its use is added; the code list shows who issued and who used it. The
    // same code is refused at the next sale.
    void returningGuestCode_data() { engineRows("returning guest"); }
    void returningGuestCode()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm));
        px.messages().clear();
        issuedCode(px, u"345678"_s, 10);
        TGirisSatis s(*px.dm, GirisYerliMunferit);
        VP_VERIFY_SQL(s.FormuHazirla());
        typeDomestic(s, 2);
        // A discount level chosen by hand is set first to show that an accepted code replaces it:
        // the level is back at 0 afterwards, and only the 15 % of the code count.
        s.kisiIndirimSeviyesi = 3;
        // The call returns false although the code is accepted. True is returned when tickets
        // bring persons into the entry, as in onlineTicketsReadTwice, so acceptance of a guest's
        // code is seen in the promotion list and the price.
        VP_VERIFY_SQL(QVERIFY(!s.PromosyonKoduGir(u"345678"_s)));
        QCOMPARE(s.promosyonlar.size(), 1);
        QCOMPARE(s.promosyonlar[0].GUN, 10);
        QCOMPARE(s.promosyonlar[0].INDYUZDE, 15.0);
        QCOMPARE(s.kisiIndirimSeviyesi, 0);
        // The code covers one person: 100 for the first adult and 85 for the second.
        QCOMPARE(s.tutarlar.TTUTAR, 185.0);
        TKartOkuma cards(*px.dm, s.giris.sayilar);
        QVERIFY(vp::test::readCards(cards, { u"10000005"_s, u"10000006"_s }));
        bool saved = false;
        VP_VERIFY_SQL(saved = s.MunferitKaydet({ 200, u"TL"_s }, u"90"_s, cards));
        QVERIFY2(saved, qPrintable(px.messages().join(u'\n')));
        const QString id = n(s.sonGirisId());
        const QString today = px.sdm().ProgramDate().toString(Qt::ISODate);

        QCOMPARE(
            px.rows(u"SELECT KISIIND, TDTUTAR, TTUTAR, PUSTU FROM GIRIS WHERE GIRISID="_s + id),
            QStringList { u"15|185|185|15"_s });
        // The issued row itself is marked with the discount, the date and the entry that used it.
        // It keeps GIRISID 900, so the issuer is still known.
        QCOMPARE(
            px.rows(u"SELECT ORAN, KULTARIH, KULGIRISID FROM GIRISPROM WHERE GIRISPROMID=901"_s),
            QStringList { u"15|"_s + today + u'|' + id });
        // The second row of the same code belongs to the new entry, which stands in it both as its
        // entry and as the user. Row 901 is left out by its id, because both rows have the same
        // code.
        QCOMPARE(
            px.rows(u"SELECT GIRISID, KULGIRISID FROM GIRISPROM WHERE GIRISPROMKODU='345678' "_s
                    u"AND GIRISPROMID<>901"_s),
            QStringList { id + u'|' + id });
        QCOMPARE(px.rows(u"SELECT GTOPLAM FROM OTEL_FATURA"_s), QStringList { u"185"_s });
        // The folio takes the reduced price: 30 % of 185 is 55.5 and 70 % is 129.5, against a
        // collection of 185 and not the 200 handed over.
        QCOMPARE(px.rows(u"SELECT BORC FROM FOLYOISL ORDER BY COUNTER"_s),
            QStringList({ u"-185"_s, u"55.5"_s, u"129.5"_s }));
        QCOMPARE(
            px.rows(u"SELECT VERAD, VERSOYAD, KULLAD, KULLSOYAD, KULLTARIH FROM QAQ_GIRISPROM "_s
                    u"WHERE GIRISPROMID=901"_s),
            QStringList { u"Eski|Misafir|Ali|Veli|"_s + today });

        px.messages().clear();
        // The save emptied the form, so a guest has to be entered again. That leaves the use of
        // the code as the only reason for the refusal.
        typeDomestic(s, 1);
        QVERIFY(!s.PromosyonKoduGir(u"345678"_s));
        QCOMPARE(px.messages(),
            QStringList { px.sdm().ProgramDate().toString(u"dd.MM.yyyy"_s)
                + u" Tarihinde Kullanılmış. GirisID:"_s + id });
        QVERIFY(s.promosyonlar.isEmpty());
    }

    // An agency's group code sells a walk-in at the agency's prices and is used once; a code of
    // another length is in no range.
    void groupCode_data() { engineRows("group code"); }
    void groupCode()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm));
        px.messages().clear();
        TGirisSatis s(*px.dm, GirisYerliMunferit);
        VP_VERIFY_SQL(s.FormuHazirla());
        typeDomestic(s, 1);
        // Six digits do not match the range of the group code, so agency 2 stays. The same digits
        // with one more, 7000150, do match and change the agency.
        VP_VERIFY_SQL(s.PromosyonKoduGir(u"700015"_s));
        QVERIFY(s.promosyonlar.isEmpty());
        QCOMPARE(s.giris.ACENTAID, std::optional<int>(2));
        VP_VERIFY_SQL(s.PromosyonKoduGir(u"7000150"_s));
        QCOMPARE(s.giris.ACENTAID, std::optional<int>(vp::test::AgencyWeb));
        QCOMPARE(s.promosyonlar.size(), 1);
        // The agency's price of 80 replaces the 100 a domestic adult pays otherwise, so the code
        // acts through the price list and not as a percentage.
        QCOMPARE(s.tutarlar.TTUTAR, 80.0);
        TKartOkuma cards(*px.dm, s.giris.sayilar);
        QVERIFY(vp::test::readCards(cards, { u"10000007"_s }));
        bool saved = false;
        VP_VERIFY_SQL(saved = s.MunferitKaydet({ 100, u"TL"_s }, u"90"_s, cards));
        QVERIFY2(saved, qPrintable(px.messages().join(u'\n')));
        const QString id = n(s.sonGirisId());
        QCOMPARE(px.rows(u"SELECT ACENTAID, TTUTAR FROM GIRIS"_s), QStringList { u"5|80"_s });
        // Nobody issued this code, so before the sale it had no row. The save adds one with the
        // new entry as both issuer and user, and this row is what refuses the code the next time.
        QCOMPARE(
            px.rows(u"SELECT GIRISID, KULGIRISID FROM GIRISPROM WHERE GIRISPROMKODU='7000150'"_s),
            QStringList { id + u'|' + id });

        px.messages().clear();
        typeDomestic(s, 1);
        QVERIFY(!s.PromosyonKoduGir(u"7000150"_s));
        QCOMPARE(px.messages(),
            QStringList { px.sdm().ProgramDate().toString(u"dd.MM.yyyy"_s)
                + u" Tarihinde Kullanılmış. GirisID:"_s + id });
        // A refused group code must not leave its agency behind, or the walk-in would be sold at
        // the agency's prices without a valid code.
        QCOMPARE(s.giris.ACENTAID, std::optional<int>(2));
    }

    // The QR code of a web order brings its four tickets into an agency entry of the web
    // agency: the guest's names, an adult, a menu adult and two children; the save uses each
    // ticket once and writes its use. Read again, the order is refused and nothing changes.
    void onlineTicketsReadTwice_data() { engineRows("online tickets"); }
    void onlineTicketsReadTwice()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm));
        px.messages().clear();
        TGirisSatis s(*px.dm, GirisAcenta);
        VP_VERIFY_SQL(s.FormuHazirla());
        bool added = false;
        // Here the result does tell success: true means that the tickets of the order were added,
        // and with them the agency, the guest and the counts, none of which the test sets.
        VP_VERIFY_SQL(added = s.PromosyonKoduGir(QString::fromUtf16(vp::test::WebOrderQr)));
        QVERIFY2(added, qPrintable(px.messages().join(u'\n')));
        QCOMPARE(s.giris.ACENTAID, std::optional<int>(vp::test::AgencyWeb));
        // The voucher number of the entry is the code of the first ticket, although the order has
        // four.
        QCOMPARE(QStringList(
                     { s.giris.AD, s.giris.SOYAD, s.giris.VATNO, s.giris.SEHIR, s.giris.VOUCHER }),
            QStringList({ u"Ayşe"_s, u"Kaya"_s, u"P1234567"_s, u"Antalya"_s, u"GG1Y000L01"_s }));
        const GirisSayilari &c = s.giris.sayilar;
        QCOMPARE(std::tuple(c.TKISI, c.TKISIM, c.TCCK, c.TCCKM), std::tuple(1, 1, 2, 0));
        QCOMPARE(s.tutarlar.TTUTAR, 250.0);
        TKartOkuma cards(*px.dm, s.giris.sayilar);
        QVERIFY(vp::test::readCards(
            cards, { u"10000030"_s, u"30000030"_s, u"20000030"_s, u"20000031"_s }));
        bool saved = false;
        VP_VERIFY_SQL(saved = s.AcentaGirisiKaydet(true, cards));
        QVERIFY2(saved, qPrintable(px.messages().join(u'\n')));
        const QString id = n(s.sonGirisId());

        QCOMPARE(px.rows(u"SELECT ONLINEBILETID, KULLANILAN, KALAN FROM ONLINEBILET "_s
                         u"ORDER BY ONLINEBILETID"_s),
            QStringList({ u"7001|1|0"_s, u"7002|1|0"_s, u"7003|1|0"_s, u"7004|1|0"_s }));
        // arg() replaces every %1 in the text, so one id fills both GIRISID and KULGIRISID. Each
        // ticket has a row of its own but shares the order number 5501.
        QCOMPARE(px.rows(u"SELECT GIRISPROMKODU, GIRISID, KULGIRISID, ONLINEBILETID, WEBORDERSID "_s
                         u"FROM GIRISPROM ORDER BY ONLINEBILETID"_s),
            QStringList({ u"GG1Y000L01|%1|%1|7001|5501"_s.arg(id),
                u"GG1Y000M02|%1|%1|7002|5501"_s.arg(id), u"GG1C000L03|%1|%1|7003|5501"_s.arg(id),
                u"GG1C000L04|%1|%1|7004|5501"_s.arg(id) }));
        QCOMPARE(px.rows(u"SELECT AD, VATNO, VOUCHER, SEHIR, TTUTAR, ACENTAID FROM GIRIS"_s),
            QStringList { u"Ayşe|P1234567|GG1Y000L01|Antalya|250|5"_s });
        QCOMPARE(px.rows(u"SELECT UNVANI, VDNO, TURADI, GTOPLAM FROM OTEL_FATURA"_s),
            QStringList { u"Ayşe Kaya|P1234567|ACENTE|250"_s });
        // The one menu adult brings a surcharge of 10, kept apart from the other 240; together
        // they are the 250 put on credit.
        QCOMPARE(px.rows(u"SELECT DEPT, BORC FROM FOLYOISL ORDER BY COUNTER"_s),
            QStringList({ u"83|10"_s, u"81|240"_s, u"92|-250"_s }));
        // Only the menu card of the four gets a person. The inner join leaves out the collective
        // person, which has no row in REZKISIVIRODORA.
        QCOMPARE(px.rows(u"SELECT K.MKARTNO, V.URUNFREE1 FROM REZKISI K INNER JOIN "_s
                         u"REZKISIVIRODORA V ON V.REZKISIID=K.REZKISIID"_s),
            QStringList { u"30000030|2"_s });

        const QString before = snapshot(px);
        px.messages().clear();
        // A second sale object knows nothing of the first, so the refusal can come only from what
        // the save wrote to the database.
        TGirisSatis again(*px.dm, GirisAcenta);
        VP_VERIFY_SQL(again.FormuHazirla());
        QVERIFY(!again.PromosyonKoduGir(QString::fromUtf16(vp::test::WebOrderQr)));
        QCOMPARE(px.messages(),
            QStringList { u"PromKodu: GG1Y000L01 "_s
                + px.sdm().ProgramDate().toString(u"dd.MM.yyyy"_s)
                + u" tarihinde kullanılmış. GirisID:"_s + id });
        QVERIFY(again.promosyonlar.isEmpty());
        QCOMPARE(again.giris.sayilar.TKISI, 0);
        QCOMPARE(snapshot(px), before);
    }

    // Cards the card dialog refuses, each with its reason; nothing is taken.
    void cardsRefused_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("message");
        // Three cases share this text: a number that is not known, a card of another kind and the
        // range for free persons are all simply not in the list of entry cards.
        const QString listed = u" no'lu Kart Tanımlı GIRIS Kart Listesinde Değil.\r\n Eklenemez."_s;
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "unknown card")
                << QStringList() << u"99990000"_s << u"99990000"_s + listed;
            vp::test::newEngineRow(e, "spending card")
                << QStringList() << u"90000001"_s << u"90000001"_s + listed;
            vp::test::newEngineRow(e, "free person range")
                << QStringList() << u"50000001"_s << u"50000001"_s + listed;
            vp::test::newEngineRow(e, "card in use today")
                << QStringList() << u"10000050"_s
                << u"10000050 no'lu Kart Bugün Kullanımda.\r\nİşlem Yapılamaz.\r\n\r\nKart "_s
                   u"Sisteme Tanıtılmadı."_s;
            vp::test::newEngineRow(e, "lost card")
                << QStringList() << u"10000051"_s
                << u"10000051 no'lu Kart Kayıp Kart Listesinde.\r\n Eklenemez."_s;
            // The card is read once beforehand with a place still open, so it is refused as a
            // duplicate and not because the adults are complete.
            vp::test::newEngineRow(e, "card read twice")
                << QStringList { u"10000001"_s } << u"10000001"_s
                << u"10000001 no'lu Kart Zaten Eklendi."_s;
            vp::test::newEngineRow(e, "too many adult cards") << QStringList { u"10000001"_s,
                u"10000002"_s } << u"10000003"_s << u"Yetişkin Kartın Kişi Sayısı Dolmuştur."_s;
            // The entry has no children, so the places for child cards count as full from the
            // start and the first one is refused.
            vp::test::newEngineRow(e, "child card for adults")
                << QStringList() << u"20000001"_s << u"Çocuk Kartın Kişi Sayısı Dolmuştur."_s;
            // Seven digits instead of eight: the length is refused with its own message and not as
            // an unknown card.
            vp::test::newEngineRow(e, "short number")
                << QStringList() << u"1000001"_s << u"Kart Uzunlugu Yanlış"_s;
        }
    }
    void cardsRefused()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, before);
        QFETCH(QString, card);
        QFETCH(QString, message);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm));
        px.messages().clear();
        // The card counts as in use because a stored row has today between its first and last day;
        // both are set to the program date.
        px.exec(u"INSERT INTO GIRISKART (ILKTARIH, SONTARIH, GIRISID, KARTNO, PUYENO) VALUES "_s
                u"(%1, %1, 77, '10000050', 0)"_s.arg(px.day(px.sdm().ProgramDate())));
        // The lost card lies in the same number run as the adult cards that are accepted, so the
        // entry in KAYIPKART is what refuses it.
        px.exec(u"INSERT INTO KAYIPKART (KARTNO) VALUES ('10000051')"_s);
        // The first value is the number of adults and the rest are 0, so the reader takes two
        // adult cards and no others.
        TKartOkuma cards(*px.dm, GirisSayilari { 2 });
        QVERIFY(vp::test::readCards(cards, before));
        // Reading the earlier cards may already have reported that all are complete, so the list
        // is cleared again and holds only the answer to the card under test.
        px.messages().clear();
        const QString state = snapshot(px);
        QVERIFY(!cards.KartOku(card));
        QCOMPARE(px.messages(), QStringList { message });
        QCOMPARE(cards.kartlar().size(), before.size());
        QCOMPARE(snapshot(px), state);
    }

    // Codes refused when they are read, each with its reason; the promotion list, the entry and
    // the database stay as they were.
    void codesRefused_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("messages");
        const int walkIn = GirisYerliMunferit;
        const int agency = GirisAcenta;
        const QString used = u" Tarihinde Kullanılmış. GirisID:880"_s;
        for (const QString &e : vp::test::testEngines()) {
            // The program date is not known when the rows are built, so the date is written as a
            // mark that the test replaces later.
            vp::test::newEngineRow(e, "used code")
                << walkIn << QStringList { u"111111"_s } << QStringList { u"<day-2>"_s + used };
            vp::test::newEngineRow(e, "code issued today")
                << walkIn << QStringList { u"222222"_s }
                << QStringList { u"222222 Aynı gün içinde Kullanılamaz!"_s };
            // The entry has one adult, and each person may use one code, so the second valid code
            // is one too many.
            vp::test::newEngineRow(e, "one code too many")
                << walkIn << QStringList { u"345678"_s, u"456789"_s }
                << QStringList { u"456789 Kişi Toplamından Fazla Girilemez."_s };
            // With one adult the second reading breaks two rules, the repeated code and the number
            // of persons. The expected message shows that the repetition is checked first.
            vp::test::newEngineRow(e, "code twice")
                << walkIn << QStringList { u"345678"_s, u"345678"_s }
                << QStringList { u"345678 Girildi. Tekrar Girilemez."_s };
            vp::test::newEngineRow(e, "characters outside the alphabet")
                << walkIn << QStringList { u"34'5678"_s }
                << QStringList { u"34'5678 Kodunda Geçersiz Karakter Var."_s };
            vp::test::newEngineRow(e, "longer than its column")
                << agency << QStringList { QString(51, u'7') }
                << QStringList { u"Okutulan Kod En Fazla 50 Karakter Olabilir."_s };
            vp::test::newEngineRow(e, "unknown order") << agency << QStringList { u"OTk5OQ=="_s }
                                                       << QStringList { u"OTk5OQ== Bulunamadı."_s };
            vp::test::newEngineRow(e, "code of no range")
                << agency << QStringList { u"ZZ99"_s }
                << QStringList { u"ZZ99 Promosyon Bileti Acente Bilgisi Bulunamadı."_s };
            vp::test::newEngineRow(e, "unknown ticket of a range")
                << agency << QStringList { u"GG1Y000L55"_s }
                << QStringList { u"Kod Bulunamadı. Başka Kod Var mı?"_s };
            vp::test::newEngineRow(e, "ticket with a payment problem")
                << agency << QStringList { u"GG1Y000L99"_s }
                << QStringList { u"Tahsilat Sorunu"_s };
            // Two messages are expected in this order: the details of the order, which exists but
            // has no tickets, and then the refusal because no agency is found for its number 6600.
            vp::test::newEngineRow(e, "web order without tickets")
                << agency << QStringList { u"NjYwMA=="_s }
                << QStringList { u"ONLINE Bileti Bulunamadı.\r\nAncak 'NjYwMA==' Grup Promosyon "_s
                                 u"Koduna ait\r\nOnline SİPARİŞ bilgisi MEVCUT\r\n\r\nİşlem için "_s
                                 u"Muhasebe Departmanına DANIŞIN.\r\n\r\nSipariş Detayı:\r\nAdı "_s
                                 u"Soyadı___: Can Demir\r\nKişi Sayısı____: 3\r\nÖdeme_______: "_s
                                 u"240.00 TL / EUR / USD\r\n\r\nSipariş Kodu_: 6600"_s,
                       u"6600 Promosyon Bileti Acente Bilgisi Bulunamadı."_s };
        }
    }
    void codesRefused()
    {
        QFETCH(QString, engine);
        QFETCH(int, kind);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, messages);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm));
        px.messages().clear();
        const QDate day = px.sdm().ProgramDate();
        issuedCode(px, u"345678"_s, 10);
        // Entry 902 is dated on the program date, so code 222222, which belongs to it, was issued
        // today. Code 111111 was issued by the older entry 900 and is refused only because it was
        // used two days ago.
        px.exec(u"INSERT INTO GIRIS (GIRISID, DURUM, ILKTARIH) VALUES (902, 'GIRIS', %1)"_s.arg(
            px.day(day)));
        px.exec(u"INSERT INTO GIRISPROM (GIRISPROMID, GIRISID, GIRISPROMKODU) VALUES "_s
                u"(903, 902, '222222')"_s);
        px.exec(u"INSERT INTO GIRISPROM (GIRISPROMID, GIRISID, GIRISPROMKODU, KULTARIH, "_s
                u"KULGIRISID) VALUES (904, 900, '111111', %1, 880)"_s.arg(px.day(day.addDays(-2))));
        // The ticket still has one use left, so its refusal comes from the -99 in GIRISHAKKI and
        // not from being used up.
        px.exec(u"INSERT INTO ONLINEBILET (ONLINEBILETID, PROMKODU, GIRISHAKKI, KULLANILAN, "_s
                u"KALAN, id) VALUES (7101, 'GG1Y000L99', -99, 0, 1, 5599)"_s);
        TGirisSatis s(*px.dm, kind);
        VP_VERIFY_SQL(s.FormuHazirla());
        if (kind == GirisAcenta) {
            s.giris.ACENTAID = vp::test::AgencyDenizTur;
            s.AcentaFiyatlariniAl();
        } else {
            typeDomestic(s, 1);
        }
        // Taken after the rows of this test are in place, so that the comparison shows only what
        // reading the codes changed.
        const QString state = snapshot(px);
        px.messages().clear();
        QList<PromosyonSatiri> kept;
        for (const QString &c : codes) {
            // Both the kept list and the messages start anew for each code. In the cases with two
            // codes the first is accepted, and the checks after the loop concern the last one
            // only.
            kept = s.promosyonlar;
            px.messages().clear();
            // The result is false for an accepted guest's code too, so this line alone does not
            // prove a refusal; the messages and the unchanged list do.
            VP_VERIFY_SQL(QVERIFY(!s.PromosyonKoduGir(c)));
        }
        QStringList expected = messages;
        expected.replaceInStrings(u"<day-2>"_s, day.addDays(-2).toString(u"dd.MM.yyyy"_s));
        QCOMPARE(px.messages(), expected);
        // The last code left the list as it was before it.
        QCOMPARE(s.promosyonlar.size(), kept.size());
        // A refused ticket must add no person: the agency entry stays at 0 and the walk-in at the
        // one adult entered.
        QCOMPARE(s.giris.sayilar.TKISI, kind == GirisAcenta ? 0 : 1);
        QCOMPARE(snapshot(px), state);
    }

    // Sales refused before or inside their save, each with its reason, leave no row and no
    // counter used.
    void salesRefused_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        const QList<std::pair<const char *, QString>> faults {
            { "too few cards", u"Kartların Tümü Okutulmadı."_s },
            { "payment short", u"Alınan Ödeme Tutarı Karşılamıyor."_s },
            { "no daily folio", u"Günlük Folyo Bulunamadı."_s },
            { "percentages", u"Park Kullanım Yüzdesi ile Park Giris Yüzdesi Toplamı yanlış"_s },
            { "identity number", u"T.C. Kimlik No Yanlış."_s },
            { "missing name", u"Lüfen Doldurunuz."_s },
            { "no persons", u"Kişi Sayılarını Giriniz."_s },
            { "counts changed", u"Kişi Sayıları Değişti. Kartları Yeniden Okutunuz."_s },
            { "card sold meanwhile",
                u"10000002 no'lu Kart Bugün Kullanımda.\r\nİşlem Yapılamaz.\r\n\r\nKart Sisteme "_s
                u"Tanıtılmadı."_s },
            { "code used meanwhile", u"<day> Tarihinde Kullanılmış. GirisID:77"_s },
        };
        // Every fault runs on each engine. Its name is also a value of the row, since the test
        // uses it to choose what to disturb.
        for (const QString &e : vp::test::testEngines())
            for (const auto &[name, message] : faults)
                vp::test::newEngineRow(e, name) << QString::fromLatin1(name) << message;
    }
    void salesRefused()
    {
        QFETCH(QString, engine);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm));
        px.messages().clear();
        issuedCode(px, u"345678"_s, 10);
        TGirisSatis s(*px.dm, GirisYerliMunferit);
        VP_VERIFY_SQL(s.FormuHazirla());
        typeDomestic(s, 2);
        // The code lowers the price to 185, and it must be accepted before the fault is set: the
        // cases below change the data behind an entry that was in order until then.
        VP_VERIFY_SQL(s.PromosyonKoduGir(u"345678"_s));
        TKartOkuma cards(*px.dm, s.giris.sayilar);
        QVERIFY(cards.KartOku(u"10000001"_s));
        if (fault != u"too few cards"_s)
            QVERIFY(cards.KartOku(u"10000002"_s));
        // 200 covers the 185 due, so in the other cases the payment is no reason for a refusal.
        // The short payment of 169.99 is below it.
        OdemeBilgisi paid { 200, u"TL"_s };
        const QString day = px.day(px.sdm().ProgramDate());
        if (fault == u"payment short"_s)
            paid.VPARA = 169.99;
        else if (fault == u"no daily folio"_s)
            dmState().GunlukFolyoKno = 0;
        else if (fault == u"percentages"_s)
            dmState().Ayarlar.ParkGirisYuzdesi = 40;
        else if (fault == u"identity number"_s)
            s.giris.VATNO = u"1234567890"_s;
        else if (fault == u"missing name"_s)
            s.giris.AD.clear();
        else if (fault == u"no persons"_s)
            s.giris.sayilar.TKISI = 0;
        else if (fault == u"counts changed"_s)
            s.giris.sayilar.TCCK = 1;
        else if (fault == u"card sold meanwhile"_s)
            px.exec(u"INSERT INTO GIRISKART (ILKTARIH, SONTARIH, GIRISID, KARTNO, PUYENO) "_s
                    u"VALUES (%1, %1, 77, '10000002', 0)"_s.arg(day));
        else if (fault == u"code used meanwhile"_s)
            px.exec(u"UPDATE GIRISPROM SET KULGIRISID=77, KULTARIH=%1 WHERE GIRISPROMID=901"_s.arg(
                day));
        // Taken after the fault is set, because two of the faults write to the database
        // themselves: the card sold under entry 77 and the code used by it.
        const QString state = snapshot(px);
        px.messages().clear();
        // Starts as true so that only a result returned by the save can turn it to false and pass
        // as a refusal.
        bool saved = true;
        VP_VERIFY_SQL(saved = s.MunferitKaydet(paid, u"90"_s, cards));
        QVERIFY(!saved);
        QCOMPARE(px.messages(),
            QStringList { QString(message).replace(
                u"<day>"_s, px.sdm().ProgramDate().toString(u"dd.MM.yyyy"_s)) });
        QCOMPARE(snapshot(px), state);
        // The entry stays as typed for the cashier to put right.
        QCOMPARE(s.promosyonlar.size(), 1);
        // A refused sale clears the active invoice as well, so nothing posted next can be tied to
        // an invoice that was not stored.
        QCOMPARE(dmState().AktifFatId, -1);
    }

    // Each statement of a save made to fail in turn leaves nothing of the sale: a walk-in with a
    // returning guest's code, an invoice and new codes, and an agency entry of online tickets
    // with a menu card and an invoice. The last run saves the sale whole.
    void failingStatements_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("agency");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "walk-in") << false;
            vp::test::newEngineRow(e, "agency online") << true;
        }
    }
    void failingStatements()
    {
        QFETCH(QString, engine);
        QFETCH(bool, agency);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm, voucherFile()));
        px.messages().clear();
        issuedCode(px, u"345678"_s, 10);
        vp::test::RecordingOutputs outputs;
        const QString state = snapshot(px);
        // The counters are kept as rows and not only within the snapshot text, because takeBack
        // has to write them again.
        const QStringList counters
            = px.rows(u"SELECT TABLENAME, SIRANO FROM SAYACLAR ORDER BY TABLENAME"_s);
        const int collective = dmState().GunlukFolyoKisiId;
        // A statement whose failure the write path gets over (a dataset opened again) lets the
        // sale through whole: it is taken back, so that the next statement fails on the same
        // database.
        auto takeBack = [&] {
            // Restores the state before the sale with the ids as the guide: entry 900 and code 901
            // stay, code 901 becomes unused and each ticket has its one use back. The counters are
            // deleted and not updated, because the sale may have added some that were not there
            // before.
            for (const char *sql : { "DELETE FROM GIRISKART", "DELETE FROM REZKISIVIRODORA",
                     "DELETE FROM OTEL_FATISL", "DELETE FROM OTEL_FATURA", "DELETE FROM FOLYOISL",
                     "DELETE FROM GIRIS WHERE GIRISID<>900",
                     "DELETE FROM GIRISPROM WHERE GIRISPROMID<>901",
                     "UPDATE GIRISPROM SET ORAN=NULL, KULTARIH=NULL, KULGIRISID=NULL",
                     "UPDATE ONLINEBILET SET KULLANILAN=0, KALAN=1", "DELETE FROM SAYACLAR" })
                px.exec(QString::fromLatin1(sql));
            // The collective person belongs to the day and not to the sale, so it stays; without
            // it the next run would have no person to post to.
            px.exec(u"DELETE FROM REZKISI WHERE REZKISIID<>"_s + n(collective));
            // Each kept row is the table name and the number joined by '|', so section 0 is the
            // name and section 1 the number.
            for (const QString &c : counters)
                px.exec(u"INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('%1', %2)"_s.arg(
                    c.section(u'|', 0, 0), c.section(u'|', 1)));
            // The open datasets still hold rows that were just deleted by plain SQL. Closing them
            // makes the next save read the tables again.
            for (TDDSet *set : { &px.dm->tFolyoIsl, &px.dm->tOtel_Fatura, &px.dm->tOtel_FatIsl })
                set->close();
        };
        int failAt = 0;
        // The writes among the statements that were made to fail: "INSERT GIRIS", ...
        QSet<QString> writesFailed;
        // Run 0 fails at the first statement, and each further run lets one more through. The loop
        // ends when a sale is saved without the fault having been reached, which means that every
        // statement of the save has had its turn.
        for (;; ++failAt) {
            // Stops the test if the loop would not end, for instance when the fault is reached in
            // every run.
            QVERIFY(failAt < 400);
            // Each run builds the sale and the cards anew, so nothing a failed save left in these
            // objects can help or disturb the next one.
            TGirisSatis s(*px.dm, agency ? GirisAcenta : GirisYerliMunferit);
            s.ciktilar = &outputs;
            VP_VERIFY_SQL(s.FormuHazirla());
            QStringList numbers;
            if (agency) {
                QVERIFY(s.PromosyonKoduGir(QString::fromUtf16(vp::test::WebOrderQr)));
                numbers = { u"10000030"_s, u"30000030"_s, u"20000030"_s, u"20000031"_s };
            } else {
                typeDomestic(s, 2);
                // The result is not checked, since an accepted guest's code returns false; the
                // number of code rows after a save shows that it was used.
                s.PromosyonKoduGir(u"345678"_s);
                numbers = { u"10000001"_s, u"10000002"_s };
            }
            TKartOkuma cards(*px.dm, s.giris.sayilar);
            QVERIFY(vp::test::readCards(cards, numbers));
            bool saved = false;
            bool fired = false;
            QString failed;
            {
                // The block limits the fault to the save. Once it is left, the snapshot and
                // takeBack run on a database that works again, so the outcome is copied out before
                // the end of the block.
                vp::test::FailingStatement failing(px.sdm().DB, failAt);
                // A failed statement may reach the test as an exception or as a result of false.
                // Both count as not saved, and the snapshot below decides whether anything was
                // left.
                try {
                    saved = agency ? s.AcentaGirisiKaydet(true, cards)
                                   : s.MunferitKaydet({ 200, u"TL"_s }, u"90"_s, cards);
                } catch (...) {
                    saved = false;
                }
                fired = failing.fired();
                failed = failing.failedStatement();
            }
            QCOMPARE(dmState().AktifFatId, -1);
            if (saved) {
                // Entry 900 from the preparation and the new one make 2.
                QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRIS"_s), 2);
                QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA"_s), 1);
                QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL"_s), 3);
                QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRISKART"_s), numbers.size());
                // Code row 901 was there before. The agency entry adds one row for each of its
                // four tickets, 5 in all; the walk-in adds the row of the use and two new codes, 4
                // in all.
                QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRISPROM"_s), agency ? 5 : 4);
                if (!fired)
                    break;
                // The fault was reached but the sale came through whole, so its rows have to go
                // before the comparison with the starting state below.
                takeBack();
            } else {
                QVERIFY2(fired, "a save that did not fail must be saved");
                // Takes the kind of write and the table, with or without a bracket before the
                // name. Reads and deletions do not match and are left out; "INSERT INTO" is cut to
                // "INSERT" to fit the list at the end.
                static const QRegularExpression write(u"^(INSERT INTO|UPDATE) \\[?([A-Z_]+)"_s);
                if (const QRegularExpressionMatch m = write.match(failed); m.hasMatch())
                    writesFailed << m.captured(1).section(u' ', 0, 0) + u' ' + m.captured(2);
            }
            const QString now = snapshot(px);
            QVERIFY2(now == state,
                qPrintable(u"failing %1 (%2) left:\n%3"_s.arg(failAt).arg(failed, now)));
        }
        // Every write of the sale was among the statements made to fail.
        QStringList writes { u"INSERT GIRISKART"_s, u"INSERT OTEL_FATURA"_s,
            u"INSERT OTEL_FATISL"_s, u"UPDATE OTEL_FATURA"_s, u"INSERT FOLYOISL"_s,
            u"INSERT GIRIS"_s, u"INSERT GIRISPROM"_s };
        // Only the agency entry has a menu person and online tickets to write, and only the
        // walk-in updates a code issued earlier.
        writes << (agency ? QStringList { u"INSERT REZKISI"_s, u"INSERT REZKISIVIRODORA"_s,
                       u"UPDATE ONLINEBILET"_s }
                          : QStringList { u"UPDATE GIRISPROM"_s });
        // Guards the test itself: if a write no longer went through the statements that can be
        // made to fail, the loop would still pass, but its table would be missing here.
        for (const QString &w : std::as_const(writes))
            QVERIFY2(writesFailed.contains(w), qPrintable(w));
    }

    // The entry screens open only with the day's EURO rate.
    void euroRateNeeded_data() { engineRows("euro rate"); }
    void euroRateNeeded()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        // Only the day is prepared, without the sale data the other tests seed, because those
        // bring the EURO rate with them.
        VP_VERIFY_SQL(px.dm->GunlukHazirlik());
        QVERIFY(!GirisKuruVar(px.sdm()));
        // A rate for the program date in KUR3 is enough to open the screens; the same question is
        // asked before and after, so this row alone makes the difference.
        px.exec(u"INSERT INTO DOVIZISL (TARIH, KODU, KUR3) VALUES (%1, 'EURO', 35.5)"_s.arg(
            px.day(px.sdm().ProgramDate())));
        QVERIFY(GirisKuruVar(px.sdm()));
    }
};

// Runs the tests with a core application and no window system, so they also run on a machine
// without a display. The moc file is included below because the class with Q_OBJECT is defined in
// this source and not in a header.
QTEST_GUILESS_MAIN(TstGirisSatis)
#include "tst_girissatis.moc"
