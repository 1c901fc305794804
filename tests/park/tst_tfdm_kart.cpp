// The card checks of the park module on SQLite and PostgreSQL: card ranges and person types,
// lost, blocked and in-use cards, cards read twice, with the messages the cashier sees, and the
// error dialog of a check that cannot read its list.
#include "core/loginstate.h"
#include "tests/park/parkfixture.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The expected texts are compared as whole strings, so their line breaks must be the same two
// characters that the checks put into their messages.
const QString CRLF = u"\r\n"_s;

/// Card ranges: the eight person types of the entry cards, member cards and spending cards; an
/// open and a closed folio with blocked persons; today's and yesterday's cards; lost cards.
void fillCards(vp::test::ParkFixture &px)
{
    // The ids matter as much as the bounds: cardTypes expects ids 1 to 8 back as the person type
    // and 0 for ids 9 and 10. Both bounds belong to a range, so 10003999 is still id 4 and
    // 10004000 is already id 5. The numbers from 10008000 to 10008999 lie in no range, and
    // cardTypes needs that gap.
    const QList<std::tuple<int, QString, QString, QString, QString>> ranges {
        { 1, u"GIRIS"_s, u"NORMAL"_s, u"00000000"_s, u"10000999"_s },
        { 2, u"GIRIS"_s, u"NORMAL"_s, u"10001000"_s, u"10001999"_s },
        { 3, u"GIRIS"_s, u"NORMAL"_s, u"10002000"_s, u"10002999"_s },
        { 4, u"GIRIS"_s, u"NORMAL"_s, u"10003000"_s, u"10003999"_s },
        { 5, u"GIRIS"_s, u"NORMAL"_s, u"10004000"_s, u"10004999"_s },
        { 6, u"GIRIS"_s, u"NORMAL"_s, u"10005000"_s, u"10005999"_s },
        { 7, u"GIRIS"_s, u"NORMAL"_s, u"10006000"_s, u"10006999"_s },
        { 8, u"GIRIS"_s, u"NORMAL"_s, u"10007000"_s, u"10007999"_s },
        { 9, u"GIRIS"_s, u"UYELIK"_s, u"10009000"_s, u"10009999"_s },
        { 10, u"HARCAMA"_s, u"NORMAL"_s, u"20000000"_s, u"20999999"_s }
    };
    // The id fills %1 first; the four strings then go in together as %2 to %5. For id 9 this gives
    // (9, 'GIRIS', 'UYELIK', '10009000', '10009999').
    for (const auto &[id, tur1, tur2, from, to] : ranges)
        px.exec(u"INSERT INTO KARTLAR (KARTLARID, TUR1, TUR2, BASLANGIC, BITIS) "_s
                u"VALUES (%1, '%2', '%3', '%4', '%5')"_s.arg(id)
                    .arg(tur1, tur2, from, to));
    // Both lost cards lie inside range 1, so a refusal of 10000100 comes from the lost-card list
    // and not from an unknown range.
    px.exec(u"INSERT INTO KAYIPKART (KARTNO) VALUES ('10000100')"_s);
    px.exec(u"INSERT INTO KAYIPKART (KARTNO) VALUES ('00000000')"_s);

    // All dates are counted from the program date, so that "today" and "yesterday" here mean the
    // same days as in the tests, whatever the clock says.
    const QDate today = px.sdm().ProgramDate();
    px.exec(u"INSERT INTO RES (KNO, DURUM, ODANO, CITARIHI) VALUES (1, 'I', 'TKARTGUN', %1)"_s.arg(
        px.day(today)));
    px.exec(u"INSERT INTO RES (KNO, DURUM, ODANO, CITARIHI) VALUES (2, 'O', 'TKARTGUN', %1)"_s.arg(
        px.day(today.addDays(-1))));
    // Blocked on the open folio; blocked on the closed folio only; not blocked on the open one.
    px.exec(u"INSERT INTO REZKISI (REZKISIID, KNO, MKARTNO) VALUES (11, 1, '10000200')"_s);
    // Card 10000300 is held by two persons: 12, blocked on closed folio 2, and 13, not blocked on
    // open folio 1. A check that looked for the card among blocked persons without regard to the
    // folio's state would wrongly refuse it.
    px.exec(u"INSERT INTO REZKISI (REZKISIID, KNO, MKARTNO) VALUES (12, 2, '10000300')"_s);
    px.exec(u"INSERT INTO REZKISI (REZKISIID, KNO, MKARTNO) VALUES (13, 1, '10000300')"_s);
    px.exec(u"INSERT INTO REZKISIVIRODORA (REZKISIID, BLOKE) VALUES (11, 1)"_s);
    px.exec(u"INSERT INTO REZKISIVIRODORA (REZKISIID, BLOKE) VALUES (12, 1)"_s);
    px.exec(u"INSERT INTO REZKISIVIRODORA (REZKISIID, BLOKE) VALUES (13, 0)"_s);

    px.exec(
        u"INSERT INTO GIRISKART (ILKTARIH, KARTNO, GKARTNO) VALUES (%1, '10000400', NULL)"_s.arg(
            px.day(today)));
    // This row carries two numbers, and 10000500 appears only as GKARTNO. The in-use check must
    // look at both columns to find it; the row above covers an empty GKARTNO.
    px.exec(
        u"INSERT INTO GIRISKART (ILKTARIH, KARTNO, GKARTNO) VALUES (%1, '10000401', '10000500')"_s
            .arg(px.day(today)));
    // Yesterday's pair must not count as in use today, but singleChecks finds 10000601 when it
    // asks for yesterday.
    px.exec(
        u"INSERT INTO GIRISKART (ILKTARIH, KARTNO, GKARTNO) VALUES (%1, '10000600', '10000601')"_s
            .arg(px.day(today.addDays(-1))));
}

} // namespace

// Each test builds its own fixture per engine row and fills it through fillCards, so rows do not
// depend on each other. The methods under test answer true for a refused card, and the fixture
// collects the messages they show, which the tests compare word for word.
class TstTfdmKart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    // Qt Test calls this before every data row, so each row starts with the same cashier even if
    // the row before changed the login state.
    void init()
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"KASA1"_s;
        vp::loginState().rightLevel = 7;
    }

    // One card per row: what the entry-card checks (KartKontrolEkle, with 10000700 already read
    // into the entry) and the general check (KartKontrol) say about it; empty means accepted.
    void cardChecks_data()
    {
        // The columns must be added in the order in which the rows fill them: the engine comes
        // from newEngineRow, then card, ekle and kontrol.
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("ekle");
        QTest::addColumn<QString>("kontrol");
        // These endings follow the card number in the message, so the leading space is part of the
        // expected text.
        const QString notEntry
            = u" no'lu Kart Tanımlı GIRIS Kart Listesinde Değil."_s + CRLF + u" Eklenemez."_s;
        const QString inUse = u" no'lu Kart Bugün Kullanımda."_s + CRLF + u"İşlem Yapılamaz."_s
            + CRLF + CRLF + u"Kart Sisteme Tanıtılmadı."_s;
        const QString length = u"Kart Uzunlugu Yanlış"_s;
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "seven characters") << u"1000001"_s << length << length;
            vp::test::newEngineRow(e, "nine characters") << u"100000011"_s << length << length;
            vp::test::newEngineRow(e, "unknown range") << u"30000001"_s << u"30000001"_s + notEntry
                                                       << u"30000001 no'lu Kart Tanımlı Değil"_s;
            // The number has eight characters on purpose: it passes the length check and reaches
            // the range lookup, where the quote must count as part of the number and end in the
            // ordinary "not defined" answer instead of an SQL error.
            vp::test::newEngineRow(e, "quote in the number")
                << u"3000'001"_s << u"3000'001"_s + notEntry
                << u"3000'001 no'lu Kart Tanımlı Değil"_s;
            // The number is in a defined range, id 10, so the general check accepts it, while the
            // entry refuses it for belonging to the HARCAMA family.
            vp::test::newEngineRow(e, "spending card")
                << u"20000001"_s << u"20000001"_s + notEntry << QString();
            vp::test::newEngineRow(e, "adult") << u"10000001"_s << QString() << QString();
            vp::test::newEngineRow(e, "child") << u"10001001"_s << QString() << QString();
            vp::test::newEngineRow(e, "menu adult") << u"10002001"_s << QString() << QString();
            vp::test::newEngineRow(e, "menu child") << u"10003999"_s << QString() << QString();
            // Range 5 has the same TUR1 and TUR2 as ranges 1 to 4, yet the entry refuses it. The
            // two kinds of card therefore cannot be told apart by those columns alone; 10003999
            // above and 10004000 here mark the border.
            vp::test::newEngineRow(e, "free adult")
                << u"10004000"_s << u"10004000"_s + notEntry << QString();
            vp::test::newEngineRow(e, "free menu child")
                << u"10007001"_s << u"10007001"_s + notEntry << QString();
            vp::test::newEngineRow(e, "member card")
                << u"10009001"_s << u"10009001"_s + notEntry << QString();
            vp::test::newEngineRow(e, "lost")
                << u"10000100"_s
                << u"10000100 no'lu Kart Kayıp Kart Listesinde."_s + CRLF + u" Eklenemez."_s
                << u"10000100 no'lu Kart KAYIP Kart olarak işaretlenmiş"_s;
            // A lost-card row of zeros reads as no card for the entry; it is still a listed row.
            vp::test::newEngineRow(e, "lost as zeros")
                << u"00000000"_s << QString()
                << u"00000000 no'lu Kart KAYIP Kart olarak işaretlenmiş"_s;
            vp::test::newEngineRow(e, "blocked on an open folio")
                << u"10000200"_s
                << u"10000200no'lu Kart BLOKE Kart Listesinde"_s + CRLF + u"İşlem Yapılamaz."_s
                    + CRLF + CRLF + u"Kart Sisteme Tanıtılmadı."_s
                << u"10000200 no'lu Kart BLOKE Kart olarak işaretlenmiş"_s;
            vp::test::newEngineRow(e, "blocked on a closed folio only")
                << u"10000300"_s << QString() << QString();
            // Use on the same day stops only the entry; the general check still accepts the card,
            // as it does one that was already read into the entry.
            vp::test::newEngineRow(e, "in use today")
                << u"10000400"_s << u"10000400"_s + inUse << QString();
            vp::test::newEngineRow(e, "second number of today's card")
                << u"10000500"_s << u"10000500"_s + inUse << QString();
            vp::test::newEngineRow(e, "used yesterday") << u"10000600"_s << QString() << QString();
            vp::test::newEngineRow(e, "already read into the entry")
                << u"10000700"_s << u"10000700 no'lu Kart Zaten Eklendi."_s << QString();
        }
    }
    void cardChecks()
    {
        QFETCH(QString, engine);
        QFETCH(QString, card);
        QFETCH(QString, ekle);
        QFETCH(QString, kontrol);
        VP_PARK_FIXTURE(px, engine);
        VP_VERIFY_SQL(fillCards(px));
        TFDM &dm = *px.dm;

        // The cards read so far into the entry: the dialog's own list of card rows.
        TDDTransaction held;
        // The transaction is declared before the dataset that keeps a pointer to it, so it is
        // destroyed after the dataset.
        held.setCachedUpdates(true);
        TDDSet read(nullptr, &px.sdm());
        read.seteTransaction(&held);
        read.eTableName = u"GIRISKART"_s;
        // A condition that is never true opens the list without the GIRISKART rows from fillCards,
        // so it holds just the two cards appended below.
        read.eFilter = u"1=0"_s;
        VP_VERIFY_SQL(read.open());
        // 10000700 goes in second and the list is then set back to its first row. The check has to
        // search beyond the current row to find the card, and a position it failed to restore
        // would show up as row 1 below.
        for (const QString &c : { u"10000701"_s, u"10000700"_s }) {
            read.append();
            read.fieldByName(u"KARTNO"_s).setValue(c);
            read.post();
        }
        read.first();

        bool refused = false;
        VP_VERIFY_SQL(refused = dm.KartKontrolEkle(card, &read));
        QCOMPARE(refused, !ekle.isEmpty());
        // A refused card gives exactly one message, so the first check that refuses must end the
        // run; an accepted card gives none.
        QCOMPARE(px.messages(), ekle.isEmpty() ? QStringList() : QStringList { ekle });
        // The caller's list stays on its row.
        QCOMPARE(read.currentRow(), 0);
        // Only the texts are cleared, so that the next comparison sees the general check's message
        // alone. The kinds are left, and the loop at the end covers both calls.
        px.messages().clear();

        VP_VERIFY_SQL(refused = dm.KartKontrol(card));
        QCOMPARE(refused, !kontrol.isEmpty());
        QCOMPARE(px.messages(), kontrol.isEmpty() ? QStringList() : QStringList { kontrol });
        for (vp::MessageKind kind : px.core.ui.kinds)
            QCOMPARE(kind, vp::MessageKind::Information);
    }

    // The single checks on their own: without a list of read cards nothing counts as read, the
    // range check without a family takes any family, the in-use check looks at the day given.
    void singleChecks_data() { vp::test::engineRows("single checks"); }
    // The first five calls accept their card and must stay silent; the last three refuse and give
    // the three messages counted below. The HARCAMA call has to stay last, because its text is
    // read with last().
    void singleChecks()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        VP_VERIFY_SQL(fillCards(px));
        TFDM &dm = *px.dm;
        const QDate today = px.sdm().ProgramDate();
        QVERIFY(!dm.KartKontrolYeniEklenen(u"10000700"_s, nullptr));
        QVERIFY(!dm.KartKontrolTanımlı(u"20000001"_s));
        QVERIFY(!dm.KartKontrolTanımlı(u"10004000"_s));
        QVERIFY(!dm.KartKontrolTanımlı(u"20000001"_s, u"HARCAMA"_s));
        // The card was used today, so asking about yesterday finds nothing; the same card without
        // a day is found two lines below.
        QVERIFY(!dm.KartKontrolİçerde(u"10000400"_s, today.addDays(-1)));
        QVERIFY(dm.KartKontrolİçerde(u"10000601"_s, today.addDays(-1)));
        QVERIFY(dm.KartKontrolİçerde(u"10000400"_s));
        // 10000001 is a defined card, but of the GIRIS family. The message must name the family
        // that was asked for, not the card's own.
        QVERIFY(dm.KartKontrolTanımlı(u"10000001"_s, u"HARCAMA"_s));
        QCOMPARE(px.messages().size(), 3);
        QCOMPARE(px.messages().last(),
            u"10000001 no'lu Kart Tanımlı HARCAMA Kart Listesinde Değil."_s + CRLF
                + u" Eklenemez."_s);
    }

    // The person type of a card and the use of a range.
    void cardTypes_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("type");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "adult") << u"10000001"_s << u"GIRIS"_s << 1;
            vp::test::newEngineRow(e, "child") << u"10001500"_s << u"GIRIS"_s << 2;
            vp::test::newEngineRow(e, "menu child") << u"10003000"_s << u"GIRIS"_s << 4;
            vp::test::newEngineRow(e, "free adult") << u"10004000"_s << u"GIRIS"_s << 5;
            vp::test::newEngineRow(e, "free menu child") << u"10007999"_s << u"GIRIS"_s << 8;
            vp::test::newEngineRow(e, "member range above 8") << u"10009001"_s << u"GIRIS"_s << 0;
            vp::test::newEngineRow(e, "other family") << u"20000001"_s << u"GIRIS"_s << 0;
            // This card gives 0 in both families for different reasons: under GIRIS its range is
            // not considered, under HARCAMA its range is found but has id 10, above the eight
            // person types.
            vp::test::newEngineRow(e, "spending range above 8")
                << u"20000001"_s << u"HARCAMA"_s << 0;
            vp::test::newEngineRow(e, "outside every range") << u"10008000"_s << u"GIRIS"_s << 0;
        }
    }
    void cardTypes()
    {
        QFETCH(QString, engine);
        QFETCH(QString, card);
        QFETCH(QString, family);
        QFETCH(int, type);
        VP_PARK_FIXTURE(px, engine);
        VP_VERIFY_SQL(fillCards(px));
        // For example 10001500 lies between 10001000 and 10001999, the range with id 2, and so
        // gives type 2.
        QCOMPARE(px.dm->KartTuruBul(card, family), type);
        // These two calls ignore the row's family and run for every card, so each row also proves
        // that cards of other ranges are turned down, and without a message.
        QCOMPARE(px.dm->KartTuruKontrol(u"GIRIS"_s, u"UYELIK"_s, card), card == u"10009001"_s);
        QCOMPARE(px.dm->KartTuruKontrol(u"HARCAMA"_s, u"NORMAL"_s, card), card == u"20000001"_s);
        QVERIFY(px.messages().isEmpty());
    }

    // A check that cannot read its list shows the error dialog with its own lines and counts
    // the card as refused: a lost card is never let through because the list is unreadable.
    void checkErrors_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("general");
        // 10000001 passes every check while the tables are there, as the "adult" row of cardChecks
        // shows, so a refusal here can only come from the table that is dropped.
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "lost-card list")
                << u"KAYIPKART"_s << u"10000001"_s
                << u"Kayıp Kart Kontrol sırasında HATA oluştu\r\nKart Kayıp Kabul edildi."_s
                << u"Method = function TFDM.KartKontrolKayıp ( aKartNo: String ): Boolean;"_s
                << false;
            vp::test::newEngineRow(e, "today's cards")
                << u"GIRISKART"_s << u"10000001"_s
                << u"Kullanımdaki Kart Kontrol sırasında HATA oluştu\r\nKart Kullanımda Kabul edildi."_s
                << u"Method = function TFDM.KartKontrolİçerde ( aKartNo: String; aDate: TDateTime = 0 ): Boolean;"_s
                << false;
            vp::test::newEngineRow(e, "park persons")
                << u"REZKISIVIRODORA"_s << u"10000001"_s
                << u"Bloke Kart Kontrol sırasında HATA oluştu\r\nKart Bloke Kabul edildi."_s
                << u"Method = function TFDM.KartKontrolBloke ( aKartNo: String ): Boolean;"_s
                << false;
            vp::test::newEngineRow(e, "card ranges")
                << u"KARTLAR"_s << u"10000001"_s
                << u"Tanımlı Kart Kontrol sırasında HATA oluştu\r\nKart Tanımsız Kabul edildi."_s
                << u"Method = function TFDM.KartKontrolTanımlı ( aKartNo: String; aTur: String = ' ): Boolean;"_s
                << false;
            // The same table is missing as in the first row, but the general check must report
            // under its own method and with its own single line, not with those of the lost-card
            // check.
            vp::test::newEngineRow(e, "general check")
                << u"KAYIPKART"_s << u"10000001"_s << u"Kart Kontrol sırasında HATA oluştu"_s
                << u"Method = TFDM.KartKontrol( kartNo: String ): Boolean;"_s << true;
        }
    }
    void checkErrors()
    {
        QFETCH(QString, engine);
        QFETCH(QString, table);
        QFETCH(QString, card);
        QFETCH(QString, lines);
        QFETCH(QString, method);
        QFETCH(bool, general);
        VP_PARK_FIXTURE(px, engine);
        VP_VERIFY_SQL(fillCards(px));
        // The drop has to follow fillCards, which inserts into all these tables.
        px.exec(u"DROP TABLE "_s + table);
        bool refused = false;
        // No list of read cards is passed: KartKontrolEkle then treats no card as already read, so
        // only the database checks can refuse.
        VP_VERIFY_SQL(
            refused = general ? px.dm->KartKontrol(card) : px.dm->KartKontrolEkle(card, nullptr));
        QVERIFY(refused);
        // One dialog only: after the first check that cannot read its table, no later check may
        // add a message of its own.
        QCOMPARE(px.messages().size(), 1);
        QCOMPARE(px.core.ui.kinds, QList<vp::MessageKind> { vp::MessageKind::Error });
        const QString text = px.messages().first();
        // The engine's own error text differs between SQLite and PostgreSQL, so only the fixed
        // beginning and end are compared exactly, with the table name looked for in between.
        QVERIFY2(text.startsWith(lines
                     + u"\r\n\r\nException class   = vp::sql::SqlError\r\n"
                       u"Exception message = "_s),
            qPrintable(text));
        // PostgreSQL folds unquoted names to lower case and may report kayipkart for KAYIPKART, so
        // case is ignored.
        QVERIFY2(text.contains(table, Qt::CaseInsensitive), qPrintable(text));
        QVERIFY2(text.endsWith(u"\r\n\r\nModul  = DM\r\n"_s + method), qPrintable(text));
    }
};

// The guiless main starts a QCoreApplication, so the test needs no display. The moc file is
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TstTfdmKart)
#include "tst_tfdm_kart.moc"
