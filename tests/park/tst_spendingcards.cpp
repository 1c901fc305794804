// The spending-card desk through its rules on SQLite and PostgreSQL: a guest's day (entry card,
// spending card, first credit, a product, the refund with the spending invoice) with every row
// and balance worked out by hand and the receipts against golden print files; credit in EURO,
// by card, typed and loaded again; a hotel guest's credit and purchase in the hotel database; a
// lost card replaced with its credit moved and a card sold to a new person; a balance too low
// for a product; an agency guest who types the names; the cards, amounts, prices and refunds
// refused with nothing written; the unbilled-spending view and what the refund links; and every
// statement of each operation made to fail in turn.
#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "park/creditloading.h"
#include "park/creditrefund.h"
#include "park/lostcardsale.h"
#include "park/productsale.h"
#include "park/spendingcarddesk.h"
#include "tests/park/parkdaysupport.h"
#include "tests/park/spendingcardsupport.h"
#include "tests/reports/reportsupport.h"
#include "tests/support/failingstatement.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace vp::park;

namespace {

void engineRows(const char *name)
{
    vp::test::addEngineColumn();
    for (const QString &e : vp::test::testEngines())
        vp::test::newEngineRow(e, name);
}

QString n(qint64 v) { return QString::number(v); }

const QString GuestCard = QString::fromUtf16(vp::test::GuestSpendingCard);
const QString EntryCard = QString::fromUtf16(vp::test::GuestEntryCard);

/// The balance of a person and of the daily park folio, as "person|folio".
QString balances(vp::test::ParkDayFixture &px, int person)
{
    auto sum = [&px](const QString &where) {
        return px.rows(u"SELECT ISNULL(SUM(BORC),0) FROM FOLYOISL WHERE "_s + where).value(0);
    };
    return sum(u"RECID="_s + n(person)) + u'|' + sum(u"FOLYONO="_s + n(dmState().GunlukFolyoKno));
}

/// The postings of a person, in order: department, amount, currency and its amount, sale kind,
/// person number, account, folio, refund mark, note and invoice.
QStringList lines(vp::test::ParkDayFixture &px, int person)
{
    return px.rows(u"SELECT DEPT, GELIRGRUBU, BORC, DOVIZKODU, DOVIZTUTAR, IT, KISINO, CARIID, "_s
                   u"FOLYONO, IADE, NOTE, FATID FROM FOLYOISL WHERE RECID="_s
        + n(person) + u" ORDER BY COUNTER"_s);
}

/// What the operations of the desk write, row by row, with the counters.
QString snapshot(vp::test::ParkDayFixture &px)
{
    QStringList parts;
    const QList<std::pair<const char *, const char *>> tables { { "FOLYOISL", "COUNTER" },
        { "REZKISI", "REZKISIID" }, { "REZKISIVIRODORA", "REZKISIAQUPARKID" },
        { "GIRISKART", "GIRISKARTID" }, { "KAYIPKART", "KAYIPKARTID" }, { "OTEL_FATURA", "FATID" },
        { "OTEL_FATISL", "FATISLID" }, { "SAYACLAR", "TABLENAME" } };
    for (const auto &[table, key] : tables)
        parts << QString::fromLatin1(table) + u":\n"_s
                + px.rows(u"SELECT * FROM %1 ORDER BY %2"_s.arg(
                              QString::fromLatin1(table), QString::fromLatin1(key)))
                      .join(u'\n');
    return parts.join(u'\n');
}

} // namespace

class TstSpendingCards : public QObject
{
    Q_OBJECT

    QTemporaryDir m_out;
    QString printFile() const { return m_out.filePath(u"kredi.prn"_s); }

    /// The day's fixture: the stored day, the seed, the receipts into the print file.
    void prepare(vp::test::ParkDayFixture &px)
    {
        px.setStoredDate(vp::test::SpendingDay);
        vp::test::seedSpendingCards(px.sdm(), *px.dm, printFile());
        QFile::remove(printFile());
        px.messages().clear();
    }

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    void init()
    {
        vp::test::loginCashier();
        QFile::remove(printFile());
    }

    // The guest's day: the walk-in's entry card read at the desk, the blank spending card given
    // to it, a first credit of 100 TL, a hat of 25 TL bought against it, and the refund of the
    // 75 TL left at the exit with the hat invoiced; each step's rows and balances as worked
    // out by hand, each receipt as its golden print file.
    void guestDay_data() { engineRows("guest day"); }
    void guestDay()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(prepare(px));
        vp::test::RecordingOutputs outputs;
        int entry = 0;
        VP_VERIFY_SQL(entry = vp::test::sellGuestEntry(*px.dm));
        QCOMPARE(entry, 1);
        const int kno = dmState().GunlukFolyoKno;
        const int collective = dmState().GunlukFolyoKisiId;
        px.messages().clear();

        // The entry card at the desk: the guest's data from the entry, the spending card next.
        SpendingCardDesk desk(*px.dm);
        DeskCardRead read = DeskCardRead::Refused;
        VP_VERIFY_SQL(read = desk.readCard(EntryCard));
        QCOMPARE(read, DeskCardRead::EntryCard);
        QCOMPARE(desk.record.ADI, u"Ayşe"_s);
        QCOMPARE(desk.record.SOYAD, u"Yılmaz"_s);
        QCOMPARE(desk.record.VATNO, u"12345678901"_s);
        QCOMPARE(desk.record.GIRISTURID, int(GirisYerliMunferit));
        QVERIFY(!desk.kimlikYazilir());
        const int sira = px.count(u"SELECT MAX(SIRA) FROM REZKISI WHERE KNO="_s + n(kno)) + 1;

        bool issued = false;
        VP_VERIFY_SQL(issued = desk.readSpendingCard(GuestCard));
        QVERIFY2(issued, qPrintable(px.messages().join(u'\n')));
        const int person = desk.record.REZKISIID;
        QCOMPARE(dmState().AktifKisiId, person);
        QCOMPARE(desk.folyoNo(), kno);
        QCOMPARE(px.rows(u"SELECT KARTNO, GKARTNO, GIRISID FROM GIRISKART"_s),
            QStringList { GuestCard + u'|' + EntryCard + u"|1"_s });
        QCOMPARE(px.rows(u"SELECT SIRA, KNO, MKARTNO, AD, SOYAD, CITARIHI, COUTTARIHI, KYAPAN, "_s
                         u"ADD_USERID FROM REZKISI WHERE REZKISIID="_s
                     + n(person)),
            QStringList { n(sira) + u'|' + n(kno) + u'|' + GuestCard
                + u"|Ayşe|Yılmaz|2026-07-15|2026-07-15|Kasa Bir|12"_s });
        QCOMPARE(px.rows(u"SELECT V.GIRISID, V.GKARTNO, V.VATNO, V.PFOLYOTURID, "_s
                         u"CASE WHEN V.GIRISKARTID=K.GIRISKARTID THEN 1 ELSE 0 END "_s
                         u"FROM REZKISIVIRODORA V, GIRISKART K WHERE V.REZKISIID="_s
                     + n(person)),
            QStringList { u"1|"_s + EntryCard + u"|12345678901|1|1"_s });
        QCOMPARE(balances(px, person), u"0|0"_s);

        // The first credit: 100 TL cash on the cash department, a negative debit.
        CreditLoading credit(*px.dm, GuestCard, IlkKrediFisi, false);
        credit.simdi = [] { return vp::test::ReceiptTime; };
        VP_VERIFY_SQL(credit.prepare(desk.folyoNo(), desk.record.ADI, desk.record.SOYAD));
        QCOMPARE(credit.t.KARTBAKIYE, 0.0);
        credit.setAmount(100);
        QCOMPARE(credit.t.KPARA, 100.0);
        QVERIFY(credit.KrediOnayla());
        bool saved = false;
        VP_VERIFY_SQL(saved = credit.save());
        QVERIFY(saved);
        QVERIFY(credit.printReceipt(&outputs));
        QCOMPARE(credit.t.SONKREDI, -100.0);
        vp::test::compareWithGolden(printFile(), u"guest-day/PIlkKredi.prn"_s);
        QFile::remove(printFile());
        const QString folio = n(kno);
        QCOMPARE(lines(px, person),
            QStringList { u"90|G90|-100|TL|-100|1|1|-1|"_s + folio
                + u"|-|KartNo:90000001 Kredi Yukleme Islemi|-"_s });
        QCOMPARE(balances(px, person), u"-100|-100"_s);

        // A hat of 25 TL on its department, the person number of park cards.
        ProductSale sale(*px.dm);
        sale.outputs = &outputs;
        VP_VERIFY_SQL(QVERIFY(sale.readCard(GuestCard)));
        QCOMPARE(sale.kartTuru(), int(SubePark));
        const ProductButton hat = productButtons().at(5);
        QCOMPARE(hat.caption, u"Şapka"_s);
        QCOMPARE(sale.hint(hat), u"54,25"_s);
        px.core.ui.answers = { true };
        VP_VERIFY_SQL(saved = sale.sell(hat.caption, sale.hint(hat)));
        QVERIFY(saved);
        QVERIFY(!sale.cardRead());
        vp::test::compareWithGolden(printFile(), u"guest-day/PUrunSatis.prn"_s);
        QFile::remove(printFile());
        QCOMPARE(
            lines(px, person).value(1), u"54|G54|25|TL|25|1|4|0|"_s + folio + u"|-|Şapka |-"_s);
        QCOMPARE(balances(px, person), u"-75|-75"_s);

        // The refund at the exit: 75 TL paid back in cash, the hat invoiced.
        desk.refundTab = true;
        VP_VERIFY_SQL(read = desk.readCard(GuestCard));
        QCOMPARE(read, DeskCardRead::Refund);
        QCOMPARE(dmState().AktifIslemTuru, int(IslemCikisIade));
        CreditRefund refund(*px.dm);
        refund.simdi = [] { return vp::test::ReceiptTime; };
        RefundStart start = RefundStart::NoBalance;
        VP_VERIFY_SQL(start = refund.start(desk.record));
        QCOMPARE(start, RefundStart::Ready);
        QCOMPARE(refund.t.IADETUTARI, -75.0);
        QCOMPARE(refund.t.NAKITY, 100.0);
        QCOMPARE(refund.t.VISAY, 0.0);
        px.core.ui.answers = { true };
        QVERIFY(refund.confirm());
        VP_VERIFY_SQL(saved = refund.refund());
        QVERIFY2(saved, qPrintable(px.messages().join(u'\n')));
        QVERIFY(refund.printReceipt(&outputs));
        vp::test::compareWithGolden(printFile(), u"guest-day/PIadeKredi.prn"_s);
        const QString fat = n(refund.invoiceId());
        QVERIFY(refund.invoiceId() > 0);
        QCOMPARE(refund.t.FATBORC, 25.0);
        QCOMPARE(px.rows(u"SELECT TURADI, PFATTURID, UNVANI, ADRES1, VDNO, PGIRISID, PACENTAID, "_s
                         u"CARIID, PUYEMID, VADE, TOPLAM, KDV, GTOPLAM, DOVIZ, KUR FROM "_s
                         u"OTEL_FATURA WHERE FATID="_s
                     + fat),
            QStringList {
                u"Harcama|2|Ayşe Yılmaz|Konyaaltı|12345678901|1|2|2|-1|2026-07-15|21.19|3.81|25|TL|1"_s });
        QCOMPARE(px.rows(u"SELECT ACIKLAMA, DEPT, GELIRGRUP, KDV, TUTAR, DOVIZ, KUR, DTUTAR "_s
                         u"FROM OTEL_FATISL WHERE FATID="_s
                     + fat),
            QStringList { u"Şapka|54|G54|18|21.19|TL|1|0"_s });
        QCOMPARE(lines(px, person),
            QStringList({ u"90|G90|-100|TL|-100|1|1|-1|"_s + folio
                    + u"|-|KartNo:90000001 Kredi Yukleme Islemi|"_s + fat,
                u"54|G54|25|TL|25|1|4|0|"_s + folio + u"|-|Şapka |"_s + fat,
                u"90|G90|75|TL|75|3|1|0|"_s + folio + u"|E|Para Iadesi|"_s + fat }));
        QCOMPARE(balances(px, person), u"0|0"_s);
        // The entry's own lines are on the collective person, with the entry's invoice.
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE RECID="_s + n(collective)), 3);
        QCOMPARE(dmState().AktifFatId, -1);
        QCOMPARE(dmState().AktifIslemTuru, int(IslemYok));
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM QAQ_FATURALANMAMIS_HARCAMALAR"_s), 0);
    }

    // Credit in a currency at the day's rate of the credit column, by card at 1, an amount typed
    // with the decimal comma, and credit loaded again on a card with credit, with its receipt.
    void currencies_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("doviz");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "10 EURO at 35")
                << u"EURO"_s << u"10"_s << u"90|-350|EURO|-10"_s;
            vp::test::newEngineRow(e, "20 by card") << u"VISA"_s << u"20"_s << u"91|-20|TL|-20"_s;
            vp::test::newEngineRow(e, "12,5 USD at 32")
                << u"USD"_s << u"12,5"_s << u"90|-400|USD|-12.5"_s;
        }
    }
    void currencies()
    {
        QFETCH(QString, engine);
        QFETCH(QString, doviz);
        QFETCH(QString, typed);
        QFETCH(QString, line);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(prepare(px));
        SpendingCardDesk desk(*px.dm);
        int person = 0;
        VP_VERIFY_SQL(person = vp::test::issueGuestCard(*px.dm, desk));
        QVERIFY(person > 0);
        CreditLoading c(*px.dm, GuestCard, IlkKrediFisi, false);
        VP_VERIFY_SQL(c.prepare(desk.folyoNo(), desk.record.ADI, desk.record.SOYAD));
        c.setDoviz(doviz);
        c.setAmountText(typed);
        QVERIFY(c.KrediOnayla());
        QCOMPARE(c.t.DOVIZKODU, doviz);
        VP_VERIFY_SQL(QVERIFY(c.save()));
        QCOMPARE(px.rows(u"SELECT DEPT, BORC, DOVIZKODU, DOVIZTUTAR FROM FOLYOISL WHERE RECID="_s
                     + n(person)),
            QStringList { line });

        // Read again on the credit tab: further credit, and its receipt.
        px.messages().clear();
        QCOMPARE(desk.readCard(GuestCard), DeskCardRead::MoreCredit);
        QCOMPARE(dmState().AktifIslemTuru, int(IslemEkKredi));
        vp::test::RecordingOutputs outputs;
        const double before = c.t.SONKREDI;
        VP_VERIFY_SQL(
            QVERIFY(vp::test::loadCredit(desk, GuestCard, 30, u"TL"_s, &outputs, EkKrediFisi)));
        QCOMPARE(px.rows(u"SELECT IT, BORC FROM FOLYOISL WHERE RECID="_s + n(person)
                       + u" ORDER BY COUNTER"_s)
                     .value(1),
            u"2|-30"_s);
        QCOMPARE(px.value(u"SELECT SUM(BORC) FROM FOLYOISL WHERE RECID="_s + n(person)).toDouble(),
            before - 30);
        if (doviz == u"EURO"_s)
            vp::test::compareWithGolden(printFile(), u"further-credit/PEkKredi.prn"_s);
    }

    // A hotel guest's card: the credit and a purchase are posted in the hotel database on the
    // guest's folio and person number, against the folio's credit limit; the park's postings
    // are not touched, and the posting dataset is back on the park database.
    void hotelGuest_data() { engineRows("hotel guest"); }
    void hotelGuest()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_TEST_DATABASE(hotelDb, engine);
        VP_VERIFY_SQL(prepare(px));
        VP_VERIFY_SQL(vp::test::useHotel(px.sdm(), hotelDb->settings(), 100));
        vp::sql::SqlConnection &hotel = px.sdm().DBEnt;
        const int parkLines = px.count(u"SELECT COUNT(*) FROM FOLYOISL"_s);
        dmState().AktifIslemTuru = IslemEkKredi;

        vp::test::RecordingOutputs outputs;
        CreditLoading c(*px.dm, u"40000001"_s, OtelKrediFisi, true);
        c.simdi = [] { return vp::test::ReceiptTime; };
        VP_VERIFY_SQL(QVERIFY(c.prepareHotel()));
        QCOMPARE(c.t.AD, u"Otel"_s);
        QCOMPARE(c.t.REZKISIID, 31);
        QCOMPARE(dmState().AktifKisiId, 31);
        c.setAmount(50);
        QVERIFY(c.KrediOnayla());
        VP_VERIFY_SQL(QVERIFY(c.save()));
        QVERIFY(c.printReceipt(&outputs));
        vp::test::compareWithGolden(printFile(), u"hotel-credit/OtelKrediYukleme.prn"_s);
        auto hotelLines = [&hotel] {
            QSqlQuery q = hotel.query(u"SELECT DEPT, BORC, DOVIZKODU, KISINO, CARIID, FOLYONO, "_s
                                      u"RECID, IT, NOTE FROM FOLYOISL ORDER BY COUNTER"_s);
            QStringList out;
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < 9; ++i)
                    cells << q.value(i).toString();
                out << cells.join(u'|');
            }
            return out;
        };
        QCOMPARE(hotelLines(),
            QStringList { u"98|-50|TL|1|-1|900|31|2|KartNo:40000001 Kredi Yukleme Islemi-AQUA"_s });

        // The credit limit of 100 and the credit of 50: a purchase of 150 passes, 1 more not.
        ProductSale sale(*px.dm);
        VP_VERIFY_SQL(QVERIFY(sale.readCard(u"40000001"_s)));
        QCOMPARE(sale.kartTuru(), int(SubeOtel));
        px.core.ui.answers = { true };
        VP_VERIFY_SQL(QVERIFY(sale.sell(u"Yiyecek / İçecek"_s, u"56,150"_s)));
        QCOMPARE(hotelLines().value(1), u"56|150|TL|1|0|900|31|2|Yiyecek / İçecek "_s);
        px.messages().clear();
        VP_VERIFY_SQL(QVERIFY(sale.readCard(u"40000001"_s)));
        px.core.ui.answers = { true };
        VP_VERIFY_SQL(QVERIFY(!sale.sell(u"Şapka"_s, u"54,1"_s)));
        QCOMPARE(px.messages().last(), u"Bakiye Yetersiz"_s);
        QCOMPARE(hotelLines().size(), 2);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL"_s), parkLines);
        QCOMPARE(
            px.dm->tFolyoIsl.connection(), static_cast<vp::sql::SqlConnection *>(&px.sdm().DB));
    }

    // A lost card replaced: its credit of 40 pays the fee of 5, so nothing is collected; the
    // person, its day card row and its credit move to the new card and the lost card is listed.
    // A card sold to a new person collects the fee at the desk, in TL or in EURO.
    void lostCard_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QString>("paid");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "lost card with credit") << true << QString();
            vp::test::newEngineRow(e, "new person paying TL") << false << u"TL"_s;
            vp::test::newEngineRow(e, "new person paying EURO") << false << u"EURO"_s;
        }
    }
    void lostCard()
    {
        QFETCH(QString, engine);
        QFETCH(bool, lost);
        QFETCH(QString, paid);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(prepare(px));
        SpendingCardDesk desk(*px.dm);
        int person = 0;
        VP_VERIFY_SQL(person = vp::test::issueGuestCard(*px.dm, desk));
        VP_VERIFY_SQL(QVERIFY(vp::test::loadCredit(desk, GuestCard, 40)));
        const int kno = dmState().GunlukFolyoKno;
        px.messages().clear();

        LostCardSale l(*px.dm);
        QCOMPARE(l.fee(), 5.0);
        const QString newCard = lost ? u"95000001"_s : u"95000002"_s;
        if (lost) {
            VP_VERIFY_SQL(QVERIFY(l.setLostCard(GuestCard)));
            QCOMPARE(l.lostBalance(), -40.0);
        }
        VP_VERIFY_SQL(QVERIFY(l.setNewCard(newCard)));
        QCOMPARE(l.paymentNeeded(), !lost);
        GuestRecord guest = l.newGuest();
        QCOMPARE(guest.MKARTNO, newCard);
        QCOMPARE(guest.KNO, kno);
        guest.AD = u"Can"_s;
        guest.SOYAD = u"Demir"_s;
        guest.VATNO = u"98765432109"_s;
        const OdemeBilgisi payment { paid == u"EURO"_s ? 1.0 : 5.0, paid, 1, 0, paid };
        bool sold = false;
        VP_VERIFY_SQL(sold = l.sell(lost ? nullptr : &guest, lost ? nullptr : &payment));
        QVERIFY2(sold, qPrintable(px.messages().join(u'\n')));
        QCOMPARE(px.messages().last(), u"İşlem Tamamlandı."_s);
        if (lost) {
            QCOMPARE(px.rows(u"SELECT KARTNO, YETKILI, ACIKLAMA FROM KAYIPKART"_s),
                QStringList { GuestCard + u"|Kasa Bir|Yeni Kart No:95000001"_s });
            QCOMPARE(px.rows(u"SELECT MKARTNO FROM REZKISI WHERE REZKISIID="_s + n(person)),
                QStringList { newCard });
            QCOMPARE(px.rows(u"SELECT KARTNO, IPTALKARTNO, GKARTNO FROM GIRISKART"_s),
                QStringList { newCard + u'|' + GuestCard + u'|' + EntryCard });
            QCOMPARE(lines(px, person).value(1),
                u"50|G50|5|TL|5|4|3|-1|"_s + n(kno) + u"|-|95000001 Kayip Kart Bedeli|-"_s);
            QCOMPARE(lines(px, person).size(), 2);
            QCOMPARE(balances(px, person).section(u'|', 0, 0), u"-35"_s);
            // The new card carries the credit at the desk; the lost one is refused.
            QCOMPARE(desk.readCard(newCard), DeskCardRead::MoreCredit);
            QCOMPARE(desk.readCard(GuestCard), DeskCardRead::Refused);
            QCOMPARE(px.messages().last(),
                GuestCard + u" nolu Kart Kayıp Kart Listesinde. İşlem Yapılamaz."_s);
            return;
        }
        const int newPerson = dmState().AktifKisiId;
        QVERIFY(newPerson != person);
        QCOMPARE(px.rows(u"SELECT K.KNO, K.MKARTNO, K.AD, K.SOYAD, K.CITARIHI, K.KYAPAN, V.VATNO "_s
                         u"FROM REZKISI K INNER JOIN REZKISIVIRODORA V ON "_s
                         u"V.REZKISIID=K.REZKISIID WHERE K.REZKISIID="_s
                     + n(newPerson)),
            QStringList { n(kno) + u"|95000002|Can|Demir|2026-07-15|Kasa Bir|98765432109"_s });
        QCOMPARE(px.count(u"SELECT SIRA FROM REZKISI WHERE REZKISIID="_s + n(newPerson)),
            px.count(u"SELECT SIRA FROM REZKISI WHERE REZKISIID="_s + n(person)) + 1);
        const QString collection = paid == u"EURO"_s
            ? u"90|G90|-5|EURO|-0.142857142857143|4|3|-1|"_s
            : u"90|G90|-5|TL|-5|4|3|-1|"_s;
        const QStringList got = lines(px, newPerson);
        QCOMPARE(got.size(), 2);
        QCOMPARE(got.value(0).section(u'|', 0, 3), collection.section(u'|', 0, 3));
        QCOMPARE(px.value(u"SELECT DOVIZTUTAR FROM FOLYOISL WHERE RECID="_s + n(newPerson)
                       + u" AND BORC<0"_s)
                     .toDouble(),
            paid == u"EURO"_s ? -5.0 / 35 : -5.0);
        QCOMPARE(got.value(0).section(u'|', 5),
            u"4|3|-1|"_s + n(kno) + u"|-|95000002 Kayip Kart Tahsilatı|-"_s);
        QCOMPARE(got.value(1),
            u"50|G50|5|TL|5|4|3|-1|"_s + n(kno) + u"|-|95000002 Kayip Kart Bedeli|-"_s);
        QCOMPARE(balances(px, newPerson).section(u'|', 0, 0), u"0"_s);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM KAYIPKART"_s), 0);
    }

    // A card with 5 credit buys a product of 5 (balance and price add up to 0) but not one of 6;
    // the refused sale writes nothing and the card must be read again.
    void lowBalance_data() { engineRows("low balance"); }
    void lowBalance()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(prepare(px));
        SpendingCardDesk desk(*px.dm);
        int person = 0;
        VP_VERIFY_SQL(person = vp::test::issueGuestCard(*px.dm, desk));
        VP_VERIFY_SQL(QVERIFY(vp::test::loadCredit(desk, GuestCard, 11)));
        ProductSale sale(*px.dm);
        VP_VERIFY_SQL(QVERIFY(sale.readCard(GuestCard)));
        px.core.ui.answers = { true };
        VP_VERIFY_SQL(QVERIFY(sale.sell(u"Şapka"_s, u"54,6"_s)));
        const QString state = snapshot(px);
        px.messages().clear();
        px.core.ui.answers = { true };
        VP_VERIFY_SQL(QVERIFY(!sale.sell(u"Şapka"_s, u"54,5"_s)));
        QVERIFY(px.messages().isEmpty());
        VP_VERIFY_SQL(QVERIFY(sale.readCard(GuestCard)));
        px.core.ui.answers = { true };
        VP_VERIFY_SQL(QVERIFY(!sale.sell(u"Şapka"_s, u"54,6"_s)));
        QCOMPARE(px.messages(), QStringList({ u"Şapka Satışı Yapılacak"_s, u"Bakiye Yetersiz"_s }));
        QCOMPARE(snapshot(px), state);
        QVERIFY(!sale.cardRead());
        VP_VERIFY_SQL(QVERIFY(sale.readCard(GuestCard)));
        px.core.ui.answers = { true };
        VP_VERIFY_SQL(QVERIFY(sale.sell(u"Şapka"_s, u"54,5"_s)));
        QCOMPARE(balances(px, person).section(u'|', 0, 0), u"0"_s);
        // A card no open folio holds, and a number of another length, sell nothing.
        px.messages().clear();
        VP_VERIFY_SQL(QVERIFY(!sale.readCard(u"90000099"_s)));
        QCOMPARE(px.messages(), QStringList { u"Kart Bulunamadı"_s });
        QVERIFY(!sale.readCard(u"9000001"_s));
        QCOMPARE(px.messages().size(), 1);
        QVERIFY(!sale.sell(u"Şapka"_s, u"54,1"_s));
    }

    // The prices of the product buttons: the department before the first comma, the whole text
    // after it as the price; a hint that gives no department or no price above 0 is refused.
    void productHints_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("dept");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("problem");
        const QString noDept = u"Departman Kodu Hatalı. Parametrelerden Düzeltiniz."_s;
        const QString noPrice = u"Ürün Fiyatı Hatalı. Parametrelerden Düzeltiniz."_s;
        QTest::newRow("default") << u"54,1"_s << u"54"_s << 1.0 << QString();
        QTest::newRow("four digits") << u"51,1500"_s << u"51"_s << 1500.0 << QString();
        QTest::newRow("decimal comma") << u"56,12,50"_s << u"56"_s << 12.5 << QString();
        QTest::newRow("decimal point") << u"56,7.25"_s << u"56"_s << 7.25 << QString();
        QTest::newRow("no comma") << u"54"_s << QString() << 0.0 << noDept;
        QTest::newRow("no department") << u",5"_s << QString() << 0.0 << noDept;
        QTest::newRow("no number") << u"54,beş"_s << QString() << 0.0 << noPrice;
        QTest::newRow("empty price") << u"54,"_s << QString() << 0.0 << noPrice;
        QTest::newRow("zero") << u"54,0"_s << QString() << 0.0 << noPrice;
        QTest::newRow("negative") << u"54,-5"_s << QString() << 0.0 << noPrice;
    }
    void productHints()
    {
        QFETCH(QString, hint);
        QFETCH(QString, dept);
        QFETCH(double, price);
        QFETCH(QString, problem);
        QString why;
        const std::optional<ProductPrice> p = ProductSale::parseHint(hint, &why);
        QCOMPARE(why, problem);
        QCOMPARE(p.has_value(), problem.isEmpty());
        if (p) {
            QCOMPARE(p->dept, dept);
            QCOMPARE(p->price, price);
        }
    }

    // An agency guest has no data of its own from the entry: the names and an 11-character
    // identity number are typed before the spending card is given; a person without postings
    // read later starts the first credit again, and the names typed then are saved on it.
    void agencyGuest_data() { engineRows("agency guest"); }
    void agencyGuest()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(prepare(px));
        VP_VERIFY_SQL(QVERIFY(vp::test::sellGuestEntry(*px.dm, EntryCard, GirisAcenta) > 0));
        px.messages().clear();
        SpendingCardDesk desk(*px.dm);
        QCOMPARE(desk.readCard(EntryCard), DeskCardRead::EntryCardNeedsPerson);
        QVERIFY(desk.kimlikYazilir());
        QVERIFY(desk.kimlikGosterilir());
        QVERIFY(desk.record.ADI.isEmpty());
        QVERIFY(!desk.KisiBilgileriKontrol(PersonField::Name));
        desk.record.ADI = u"Mehmet"_s;
        QVERIFY(desk.KisiBilgileriKontrol(PersonField::Name));
        QVERIFY(!desk.KisiBilgileriKontrol(PersonField::Surname));
        desk.record.SOYAD = u"Öz"_s;
        desk.record.VATNO = u"1234567890"_s;
        QVERIFY(!desk.KisiBilgileriKontrol(PersonField::Identity));
        desk.record.VATNO = u"12345678901"_s;
        QVERIFY(desk.KisiBilgileriKontrol(PersonField::Identity));
        QCOMPARE(px.messages(),
            QStringList(
                { u"Ad Giriniz"_s, u"Soyad Giriniz"_s, u"TCKimlik No 11 karakter olmalıdır."_s }));
        VP_VERIFY_SQL(QVERIFY(desk.readSpendingCard(GuestCard)));
        const int person = desk.record.REZKISIID;
        QCOMPARE(px.rows(u"SELECT K.AD, K.SOYAD, V.VATNO, V.PFOLYOTURID FROM REZKISI K "_s
                         u"INNER JOIN REZKISIVIRODORA V ON V.REZKISIID=K.REZKISIID "_s
                         u"WHERE K.REZKISIID="_s
                     + n(person)),
            QStringList { u"Mehmet|Öz|12345678901|2"_s });

        // The first credit dialog was given up: read again, the card starts the first credit,
        // and the names changed at the desk are written on the person.
        QCOMPARE(desk.readCard(GuestCard), DeskCardRead::FirstCredit);
        QCOMPARE(desk.record.GIRISTURID, int(GirisAcenta));
        QCOMPARE(desk.record.VATNO, u"12345678901"_s);
        desk.record.ADI = u"Ahmet"_s;
        VP_VERIFY_SQL(QVERIFY(desk.IlkKrediYukle()));
        QCOMPARE(dmState().AktifIslemTuru, int(IslemIlkKredi));
        QCOMPARE(px.rows(u"SELECT AD FROM REZKISI WHERE REZKISIID="_s + n(person)),
            QStringList { u"Ahmet"_s });
        // Without an identity number the names are typed first.
        px.exec(u"UPDATE REZKISIVIRODORA SET VATNO=NULL WHERE REZKISIID="_s + n(person));
        QCOMPARE(desk.readCard(GuestCard), DeskCardRead::FirstCredit);
        QVERIFY(!desk.IlkKrediYukle());
        QVERIFY(desk.record.ADI.isEmpty());
        QVERIFY(desk.record.SOYAD.isEmpty());
    }

    // Cards the desk refuses, each with its reason, without writing anything: at the top of the
    // desk and as the blank spending card.
    void cardsRefused_data() { engineRows("cards refused"); }
    void cardsRefused()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(prepare(px));
        SpendingCardDesk desk(*px.dm);
        VP_VERIFY_SQL(QVERIFY(vp::test::issueGuestCard(*px.dm, desk) > 0));
        VP_VERIFY_SQL(QVERIFY(vp::test::sellGuestEntry(*px.dm, u"10000002"_s) > 0));
        const QString day = px.day(vp::test::SpendingDay);
        const int kno = dmState().GunlukFolyoKno;
        px.exec(u"INSERT INTO KAYIPKART (KARTNO) VALUES ('10000005')"_s);
        px.exec(u"INSERT INTO KAYIPKART (KARTNO) VALUES ('90000005')"_s);
        px.exec(
            u"INSERT INTO REZKISI (SIRA, KNO, MKARTNO, AD) VALUES (90, %1, '90000007', 'B')"_s.arg(
                kno));
        px.exec(u"INSERT INTO REZKISIVIRODORA (REZKISIID, BLOKE) SELECT REZKISIID, 1 FROM "_s
                u"REZKISI WHERE MKARTNO='90000007'"_s);
        px.exec(u"INSERT INTO GIRISKART (ILKTARIH, SONTARIH, GIRISID, KARTNO, PUYENO, CIKTI) "_s
                u"VALUES (%1, %1, 1, '10000006', 0, 1)"_s.arg(day));
        px.exec(u"INSERT INTO GIRIS (GIRISID, DURUM, GIRISTURID, ILKTARIH, SONTARIH) VALUES "_s
                u"(77, 'GIRIS', 2, %1, %1)"_s.arg(px.day(vp::test::SpendingDay.addDays(-1))));
        px.exec(u"INSERT INTO GIRISKART (ILKTARIH, SONTARIH, GIRISID, KARTNO, PUYENO, CIKTI) "_s
                u"VALUES (%1, %1, 77, '10000008', 0, 0)"_s.arg(
                    px.day(vp::test::SpendingDay.addDays(-1))));
        const QString state = snapshot(px);

        const QList<std::pair<QString, QString>> top {
            { EntryCard,
                EntryCard
                    + u" nolu Giriş Kartına Daha Önce Harcama Kartı Verilmiş!\r\n\r\nAd:Ayşe "_s
                      u"Soyad:Yılmaz Kart No:90000001"_s },
            { u"10000009"_s, u"10000009 nolu Kart bulunamadı!"_s },
            { u"10000008"_s, u"10000008 nolu Kart bulunamadı!"_s },
            { u"10000005"_s, u"10000005 nolu Kart Kayıp Kart Listesinde. İşlem Yapılamaz."_s },
            { u"90000007"_s, u"90000007 nolu Kart Blokeli. İşlem Yapılamaz."_s },
            { u"77777777"_s, u"77777777 nolu Kart Tanımlı Değil. İşlem Yapılamaz."_s },
            { u"10000006"_s, u"10000006 nolu Çıkış Yapmış. İşlem Yapılamaz."_s },
        };
        for (const auto &[card, message] : top) {
            px.messages().clear();
            desk.record.ADI = u"Eski"_s;
            DeskCardRead read = DeskCardRead::EntryCard;
            VP_VERIFY_SQL(read = desk.readCard(card));
            QVERIFY2(read == DeskCardRead::Refused, qPrintable(card));
            QCOMPARE(px.messages(), QStringList { message });
            QVERIFY(desk.record.ADI.isEmpty());
        }

        // The second guest's entry card, then spending cards the desk does not give.
        QCOMPARE(desk.readCard(u"10000002"_s), DeskCardRead::EntryCard);
        const QList<std::pair<QString, QString>> spending {
            { u"9000002"_s, u"Kart Uzunluğu Yanlış"_s },
            { u"900000021"_s, u"Kart Uzunluğu Yanlış"_s },
            { GuestCard, GuestCard + u" Numaralı Kart Kullanımda. İşlem Yapılamaz."_s },
            { u"90000005"_s, u"90000005 KayıpKart Listesindedir. İşlem Yapılamaz."_s },
            { u"90000007"_s, u"90000007 Nolu Kart Blokelidir. İşlem Yapılamaz."_s },
            { u"10000003"_s, u"10000003 Harcama Kartı Değildir. İşlem Yapılamaz."_s },
            { u"95000001"_s, u"95000001 Harcama Kartı Değildir. İşlem Yapılamaz."_s },
        };
        for (const auto &[card, message] : spending) {
            px.messages().clear();
            bool given = true;
            VP_VERIFY_SQL(given = desk.readSpendingCard(card));
            QVERIFY2(!given, qPrintable(card));
            QCOMPARE(px.messages(), QStringList { message });
        }
        QCOMPARE(snapshot(px), state);
    }

    // Amounts the credit dialog does not take, each told, with nothing posted: no number, zero,
    // negative, and a currency without a credit rate for the day.
    void amountsRefused_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("doviz");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString amount = u"Lütfen Geçerli Bir Tutar Giriniz."_s;
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "no number") << u"TL"_s << u"yüz"_s << amount;
            vp::test::newEngineRow(e, "empty") << u"TL"_s << QString() << amount;
            vp::test::newEngineRow(e, "zero") << u"TL"_s << u"0"_s << amount;
            vp::test::newEngineRow(e, "negative") << u"EURO"_s << u"-10"_s << amount;
            vp::test::newEngineRow(e, "no rate")
                << u"GBP"_s << u"10"_s << u"Döviz Kurları Girilmemiş"_s;
        }
    }
    void amountsRefused()
    {
        QFETCH(QString, engine);
        QFETCH(QString, doviz);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(prepare(px));
        SpendingCardDesk desk(*px.dm);
        VP_VERIFY_SQL(QVERIFY(vp::test::issueGuestCard(*px.dm, desk) > 0));
        px.exec(u"UPDATE DOVIZISL SET KUR1=NULL WHERE KODU='GBP'"_s);
        const QString state = snapshot(px);
        px.messages().clear();
        CreditLoading c(*px.dm, GuestCard, IlkKrediFisi, false);
        VP_VERIFY_SQL(c.prepare(desk.folyoNo(), desk.record.ADI, desk.record.SOYAD));
        c.setDoviz(doviz);
        c.setAmountText(typed);
        QVERIFY(!c.KrediOnayla());
        QCOMPARE(px.messages(), QStringList { message });
        VP_VERIFY_SQL(QVERIFY(!c.save()));
        QCOMPARE(snapshot(px), state);
    }

    // Refunds that pay nothing, each told: a card whose credit is all spent, a person without
    // postings, a guest who still holds a locker key and goes to the key return first; the
    // key kept and the refund made all the same shows the key is not returned.
    void refundsRefused_data() { engineRows("refunds refused"); }
    void refundsRefused()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(prepare(px));
        SpendingCardDesk desk(*px.dm);
        int person = 0;
        VP_VERIFY_SQL(person = vp::test::issueGuestCard(*px.dm, desk));
        desk.refundTab = true;

        // No posting yet.
        px.messages().clear();
        QCOMPARE(desk.readCard(GuestCard), DeskCardRead::Refund);
        CreditRefund r(*px.dm);
        QCOMPARE(r.start(desk.record), RefundStart::NoBalance);
        QCOMPARE(px.messages(), QStringList { u"Bakiye Bulunamadı"_s });

        // All spent: the dialog shows 0 and the refund pays nothing.
        desk.refundTab = false;
        QVERIFY(desk.readCard(GuestCard) == DeskCardRead::FirstCredit);
        VP_VERIFY_SQL(QVERIFY(vp::test::loadCredit(desk, GuestCard, 25)));
        ProductSale sale(*px.dm);
        QVERIFY(sale.readCard(GuestCard));
        px.core.ui.answers = { true };
        VP_VERIFY_SQL(QVERIFY(sale.sell(u"Şapka"_s, u"54,25"_s)));
        desk.refundTab = true;
        QCOMPARE(desk.readCard(GuestCard), DeskCardRead::Refund);
        const QString state = snapshot(px);
        px.messages().clear();
        QCOMPARE(r.start(desk.record), RefundStart::Ready);
        QCOMPARE(r.t.IADETUTARI, 0.0);
        px.core.ui.answers = { true };
        QVERIFY(r.confirm());
        VP_VERIFY_SQL(QVERIFY(!r.refund()));
        QCOMPARE(px.messages().last(), u"Kartta İade Edilecek Kredi Yok."_s);
        QCOMPARE(snapshot(px), state);

        // A locker key still held: "No" goes to the key return on the park's keys.
        px.exec(u"INSERT INTO PANAHTAR (ANAHTARNO, BLOK, SATILABILIR, REZKISIID, PSUBEID) "_s
                u"VALUES ('101', 'A', 1, %1, 1)"_s.arg(person));
        dmState().AnahtarSubeId = SubeOtel;
        px.core.ui.answers = { false };
        QCOMPARE(r.start(desk.record), RefundStart::ToKeyReturn);
        QCOMPARE(px.messages().last(), u"Anahtar İade Edilmemiş. Devam Edilsin mi"_s);
        QCOMPARE(dmState().AnahtarSubeId, int(SubePark));
        px.core.ui.answers = { true };
        QCOMPARE(r.start(desk.record), RefundStart::Ready);
        QVERIFY(r.keyNotReturned());
        QCOMPARE(snapshot(px), state);
    }

    // Lost-card sales refused before anything is written: a lost card no open park folio holds,
    // and new cards of the wrong length, in use today or outside the replacement range.
    void lostCardsRefused_data() { engineRows("lost cards refused"); }
    void lostCardsRefused()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(prepare(px));
        SpendingCardDesk desk(*px.dm);
        VP_VERIFY_SQL(QVERIFY(vp::test::issueGuestCard(*px.dm, desk) > 0));
        px.exec(u"INSERT INTO REZKISI (SIRA, KNO, MKARTNO, CITARIHI) VALUES (50, %1, "_s
                u"'95000007', %2)"_s.arg(dmState().GunlukFolyoKno)
                    .arg(px.day(vp::test::SpendingDay)));
        px.exec(u"INSERT INTO GIRISKART (ILKTARIH, SONTARIH, GIRISID, KARTNO) VALUES "_s
                u"(%1, %1, 1, '95000008')"_s.arg(px.day(vp::test::SpendingDay)));
        const QString state = snapshot(px);
        LostCardSale l(*px.dm);
        px.messages().clear();
        QVERIFY(!l.setLostCard(u"90000099"_s));
        QCOMPARE(px.messages(), QStringList { u"90000099 nolu harcama kartı bulunamadı."_s });
        const QList<std::pair<QString, QString>> cards {
            { u"9500001"_s, u"Kart Uzunluğu Yanlış"_s },
            { u"95000007"_s, u"Kart Kullanımda"_s },
            { u"95000008"_s, u"Kart Kullanımda İşlem Yapılamaz."_s },
            { u"90000002"_s, u"Kart No Yanlış"_s },
        };
        for (const auto &[card, message] : cards) {
            px.messages().clear();
            QVERIFY2(!l.setNewCard(card), qPrintable(card));
            QCOMPARE(px.messages(), QStringList { message });
        }
        // A person of the dialog without the names, or an identity number too short.
        GuestRecord g;
        g.AD = u"Can"_s;
        g.SOYAD = u"D"_s;
        g.VATNO = u"12345678901"_s;
        px.messages().clear();
        QVERIFY(!guestRecordComplete(px.sdm(), g));
        g.SOYAD = u"Demir"_s;
        g.VATNO = u"123456789"_s;
        QVERIFY(!guestRecordComplete(px.sdm(), g));
        g.VATNO = u"1234567890"_s;
        QVERIFY(guestRecordComplete(px.sdm(), g));
        QCOMPARE(px.messages(), QStringList({ u"Lütfen Doldurunuz"_s, u"Lütfen Doldurunuz"_s }));
        QCOMPARE(snapshot(px), state);
    }

    // The unbilled spending of a card holder, one row per department, income group and VAT
    // rate with a positive sum; collections, billed postings, amounts below a cent, postings
    // without an income group and the hotel's own cards are left out. The refund bills those
    // rows and links the collections with them; a spending posting it does not bill stays
    // unbilled.
    void unbilledSpending_data() { engineRows("unbilled spending"); }
    void unbilledSpending()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(prepare(px));
        SpendingCardDesk desk(*px.dm);
        int person = 0;
        VP_VERIFY_SQL(person = vp::test::issueGuestCard(*px.dm, desk));
        const int kno = dmState().GunlukFolyoKno;
        px.exec(u"INSERT INTO DEPART (KODU, ADI, TUR, STDGELIRGRUBU) VALUES ('57', 'Yeni', 'B', "_s
                u"'G57')"_s);
        const QString line
            = u"INSERT INTO FOLYOISL (FOLYONO, RECID, DEPT, GELIRGRUBU, BORC, FATID) VALUES ("_s
            + n(kno) + u", %1, '%2', '%3', %4, %5)"_s;
        auto post = [&](int who, const char *dept, const char *group, double borc, int fat) {
            px.exec(line.arg(who)
                        .arg(QString::fromLatin1(dept), QString::fromLatin1(group))
                        .arg(borc)
                        .arg(fat > 0 ? n(fat) : u"NULL"_s));
        };
        post(person, "90", "G90", -200, 0);
        post(person, "91", "G91", -30, 0);
        post(person, "54", "G54", 25, 0);
        post(person, "54", "G54", 10, 0);
        post(person, "56", "G56", 21.6, 0);
        post(person, "54", "G54", 40, 99);
        post(person, "51", "G51", 0.004, 0);
        post(person, "52", "G52", 10, 0);
        post(person, "52", "G52", -10, 0);
        post(person, "57", "G57", 12, 0);
        // A card of the hotel's range is no guest of the park's invoices.
        px.exec(u"INSERT INTO REZKISI (SIRA, KNO, MKARTNO, AD) VALUES (60, %1, '21900001', "_s
                u"'Otel')"_s.arg(kno));
        const int hotelCard = px.count(u"SELECT REZKISIID FROM REZKISI WHERE MKARTNO='21900001'"_s);
        post(hotelCard, "54", "G54", 15, 0);

        QCOMPARE(px.rows(u"SELECT PFOLYOTURID, TURADI, REZKISIID, MKARTNO, GIRISID, ACENTAID, "_s
                         u"UNVANI, VATNO, ADRES, DEPT, ADI, KDV, FATBORC, "_s
                         u"VISATAHSILAT, TARIH FROM QAQ_FATURALANMAMIS_HARCAMALAR "_s
                         u"ORDER BY REZKISIID, DEPT"_s),
            QStringList({ u"1|MÜNFERİT|"_s + n(person)
                    + u"|90000001|1|2|Ayşe Yılmaz|12345678901|Konyaaltı|54|Şapka|18|35|30|"_s
                      u"2026-07-15"_s,
                u"1|MÜNFERİT|"_s + n(person)
                    + u"|90000001|1|2|Ayşe Yılmaz|12345678901|Konyaaltı|56|Yiyecek İçecek|8|"_s
                      u"21.6|30|2026-07-15"_s }));

        desk.refundTab = true;
        QCOMPARE(desk.readCard(GuestCard), DeskCardRead::Refund);
        CreditRefund r(*px.dm);
        QCOMPARE(r.start(desk.record), RefundStart::Ready);
        QCOMPARE(r.t.IADETUTARI, -121.396);
        QCOMPARE(r.t.NAKITY, 200.0);
        QCOMPARE(r.t.VISAY, 30.0);
        px.core.ui.answers = { true };
        r.confirm();
        VP_VERIFY_SQL(QVERIFY(r.refund()));
        const QString fat = n(r.invoiceId());
        QCOMPARE(r.t.FATBORC, 56.6);
        QCOMPARE(px.rows(u"SELECT ACIKLAMA, DEPT, KDV, TUTAR FROM OTEL_FATISL WHERE FATID="_s + fat
                     + u" ORDER BY DEPT"_s),
            QStringList({ u"Şapka|54|18|29.66"_s, u"Yiyecek İçecek|56|8|20"_s }));
        QCOMPARE(px.rows(u"SELECT TOPLAM, KDV, GTOPLAM FROM OTEL_FATURA WHERE FATID="_s + fat),
            QStringList { u"49.66|6.94|56.6"_s });
        // Billed: the collections, the refund and the spending on the invoice; not billed: the
        // spending the invoice does not hold.
        QStringList billed;
        {
            QSqlQuery q = px.sdm().DB.query(u"SELECT DEPT, BORC, FATID FROM FOLYOISL WHERE RECID="_s
                + n(person) + u" ORDER BY COUNTER"_s);
            while (q.next())
                billed << q.value(0).toString() + u'|'
                        + QString::number(qRound64(q.value(1).toDouble() * 1000) / 1000.0) + u'|'
                        + (q.value(2).isNull()                        ? u"-"_s
                                : q.value(2).toInt() == r.invoiceId() ? u"F"_s
                                                                      : q.value(2).toString());
        }
        QCOMPARE(billed,
            QStringList({ u"90|-200|F"_s, u"91|-30|F"_s, u"54|25|F"_s, u"54|10|F"_s, u"56|21.6|F"_s,
                u"54|40|99"_s, u"51|0.004|-"_s, u"52|10|-"_s, u"52|-10|-"_s, u"57|12|-"_s,
                u"90|121.396|F"_s }));
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM QAQ_FATURALANMAMIS_HARCAMALAR WHERE REZKISIID="_s
                     + n(hotelCard)),
            0);
    }

    // Each statement of each operation made to fail in turn leaves the database as it was: the
    // card given, a credit, a product sale, a lost card replaced, a card sold to a new person and
    // a refund with its invoice. The last run of each goes through whole.
    void failingStatements_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("operation");
        for (const QString &e : vp::test::testEngines())
            for (const char *op : { "issue", "credit", "product", "lost", "new", "refund" })
                vp::test::newEngineRow(e, op) << QString::fromLatin1(op);
    }
    void failingStatements()
    {
        QFETCH(QString, engine);
        QFETCH(QString, operation);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(prepare(px));
        SpendingCardDesk desk(*px.dm);
        int person = 0;
        if (operation == u"issue"_s) {
            VP_VERIFY_SQL(QVERIFY(vp::test::sellGuestEntry(*px.dm) > 0));
        } else {
            VP_VERIFY_SQL(person = vp::test::issueGuestCard(*px.dm, desk));
            VP_VERIFY_SQL(QVERIFY(vp::test::loadCredit(desk, GuestCard, 100)));
            ProductSale sale(*px.dm);
            QVERIFY(sale.readCard(GuestCard));
            px.core.ui.answers = { true };
            VP_VERIFY_SQL(QVERIFY(sale.sell(u"Şapka"_s, u"54,25"_s)));
        }
        vp::test::RecordingOutputs outputs;
        const QString state = snapshot(px);
        const QStringList counters
            = px.rows(u"SELECT TABLENAME, SIRANO FROM SAYACLAR ORDER BY TABLENAME"_s);
        auto maxOf = [&px](const char *key, const char *table) {
            return px.count(u"SELECT ISNULL(MAX(%1),0) FROM %2"_s.arg(
                QString::fromLatin1(key), QString::fromLatin1(table)));
        };
        const int lastLine = maxOf("COUNTER", "FOLYOISL");
        const int lastPerson = maxOf("REZKISIID", "REZKISI");
        const int lastRecord = maxOf("REZKISIAQUPARKID", "REZKISIVIRODORA");
        const int lastLost = maxOf("KAYIPKARTID", "KAYIPKART");
        const int lastInvoice = maxOf("FATID", "OTEL_FATURA");
        const int lastInvoiceLine = maxOf("FATISLID", "OTEL_FATISL");
        // An operation that got over a failed statement (a dataset opened again) went through
        // whole: it is taken back, so that the next statement fails on the same database.
        auto takeBack = [&] {
            px.exec(u"DELETE FROM FOLYOISL WHERE COUNTER>"_s + n(lastLine));
            px.exec(u"UPDATE FOLYOISL SET FATID=NULL WHERE FATID>"_s + n(lastInvoice));
            px.exec(u"DELETE FROM OTEL_FATISL WHERE FATISLID>"_s + n(lastInvoiceLine));
            px.exec(u"DELETE FROM OTEL_FATURA WHERE FATID>"_s + n(lastInvoice));
            px.exec(u"DELETE FROM REZKISIVIRODORA WHERE REZKISIAQUPARKID>"_s + n(lastRecord));
            px.exec(u"DELETE FROM REZKISI WHERE REZKISIID>"_s + n(lastPerson));
            px.exec(u"DELETE FROM KAYIPKART WHERE KAYIPKARTID>"_s + n(lastLost));
            if (operation == u"issue"_s)
                px.exec(u"UPDATE GIRISKART SET KARTNO='%1', GKARTNO=NULL WHERE KARTNO='%2'"_s.arg(
                    EntryCard, GuestCard));
            if (operation == u"lost"_s) {
                px.exec(u"UPDATE GIRISKART SET KARTNO='%1', IPTALKARTNO=NULL WHERE "_s
                        u"KARTNO='95000001'"_s.arg(GuestCard));
                px.exec(
                    u"UPDATE REZKISI SET MKARTNO='%1' WHERE MKARTNO='95000001'"_s.arg(GuestCard));
            }
            px.exec(u"DELETE FROM SAYACLAR"_s);
            for (const QString &c : counters)
                px.exec(u"INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('%1', %2)"_s.arg(
                    c.section(u'|', 0, 0), c.section(u'|', 1)));
            for (TDDSet *set : { &px.dm->tFolyoIsl, &px.dm->tOtel_Fatura, &px.dm->tOtel_FatIsl })
                set->close();
        };
        // One run of the operation as the desk makes it; true when it went through.
        const auto run = [&]() -> bool {
            if (operation == u"issue"_s) {
                SpendingCardDesk d(*px.dm);
                if (d.readCard(EntryCard) != DeskCardRead::EntryCard)
                    return false;
                return d.readSpendingCard(GuestCard);
            }
            dmState().AktifKisiId = person;
            if (operation == u"credit"_s) {
                CreditLoading c(*px.dm, GuestCard, EkKrediFisi, false);
                c.prepare(desk.folyoNo(), desk.record.ADI, desk.record.SOYAD);
                c.setDoviz(u"EURO"_s);
                c.setAmount(2);
                if (!c.KrediOnayla() || !c.save())
                    return false;
                // A receipt that does not print is told; the credit stands.
                c.printReceipt(&outputs);
                return true;
            }
            if (operation == u"product"_s) {
                ProductSale sale(*px.dm);
                sale.outputs = &outputs;
                if (!sale.readCard(GuestCard))
                    return false;
                px.core.ui.answers = { true };
                return sale.sell(u"Şapka"_s, u"54,25"_s);
            }
            if (operation == u"lost"_s || operation == u"new"_s) {
                LostCardSale l(*px.dm);
                const bool lost = operation == u"lost"_s;
                if ((lost && !l.setLostCard(GuestCard))
                    || !l.setNewCard(lost ? u"95000001"_s : u"95000002"_s))
                    return false;
                GuestRecord g = l.newGuest();
                g.AD = u"Can"_s;
                g.SOYAD = u"Demir"_s;
                g.VATNO = u"98765432109"_s;
                const OdemeBilgisi paid { 5, u"TL"_s, 1, 0, u"TL"_s };
                return l.sell(lost ? nullptr : &g, lost ? nullptr : &paid);
            }
            CreditRefund r(*px.dm);
            if (r.start(desk.record) != RefundStart::Ready)
                return false;
            px.core.ui.answers = { true };
            r.confirm();
            if (!r.refund())
                return false;
            r.printReceipt(&outputs);
            return true;
        };

        QSet<QString> writesFailed;
        for (int failAt = 0;; ++failAt) {
            QVERIFY(failAt < 300);
            bool done = false;
            bool fired = false;
            QString failed;
            {
                vp::test::FailingStatement failing(px.sdm().DB, failAt);
                try {
                    done = run();
                } catch (...) {
                    done = false;
                }
                fired = failing.fired();
                failed = failing.failedStatement();
            }
            QCOMPARE(dmState().AktifFatId, -1);
            if (done) {
                if (!fired)
                    break;
                takeBack();
            } else {
                QVERIFY2(fired, "an operation that did not fail must go through");
                static const QRegularExpression write(u"^(INSERT INTO|UPDATE) \\[?([A-Z_]+)"_s);
                if (const QRegularExpressionMatch m = write.match(failed.trimmed()); m.hasMatch())
                    writesFailed << m.captured(1).section(u' ', 0, 0) + u' ' + m.captured(2);
            }
            const QString now = snapshot(px);
            QVERIFY2(now == state,
                qPrintable(u"failing %1 (%2) left:\n%3"_s.arg(failAt).arg(failed, now)));
        }
        const QHash<QString, QStringList> writes {
            { u"issue"_s,
                { u"UPDATE GIRISKART"_s, u"INSERT REZKISI"_s, u"INSERT REZKISIVIRODORA"_s } },
            { u"credit"_s, { u"INSERT FOLYOISL"_s } },
            { u"product"_s, { u"INSERT FOLYOISL"_s } },
            { u"lost"_s,
                { u"INSERT KAYIPKART"_s, u"INSERT FOLYOISL"_s, u"UPDATE REZKISI"_s,
                    u"UPDATE GIRISKART"_s } },
            { u"new"_s,
                { u"INSERT REZKISI"_s, u"INSERT REZKISIVIRODORA"_s, u"INSERT FOLYOISL"_s } },
            { u"refund"_s,
                { u"INSERT FOLYOISL"_s, u"INSERT OTEL_FATURA"_s, u"INSERT OTEL_FATISL"_s,
                    u"UPDATE OTEL_FATURA"_s, u"UPDATE FOLYOISL"_s } },
        };
        for (const QString &w : writes.value(operation))
            QVERIFY2(writesFailed.contains(w),
                qPrintable(w + u" among "_s + QStringList(writesFailed.values()).join(u", "_s)));
        // The last run went through: its rows are there.
        QVERIFY(snapshot(px) != state);
    }
};

QTEST_GUILESS_MAIN(TstSpendingCards)
#include "tst_spendingcards.moc"
