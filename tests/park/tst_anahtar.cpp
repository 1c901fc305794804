// Locker keys on SQLite and PostgreSQL: the free keys and their search, a key sold against the
// deposit on a park or a hotel card, its return with the deposit credited back, the key and
// its deposit changing together, sixteen desks selling to one card at once, a hotel guest's key
// and deposit through a desk killed at every step, the key list's sale commands and the block
// summary.
#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "park/anahtar.h"
#include "tests/park/parkdesks.h"
#include "tests/park/parkfixture.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::park::KeySaleResult;
using vp::park::LockerKeyRules;
using vp::test::engineRows;

namespace {

/// Column 0 of every row, joined with commas.
QString column(vp::sql::SqlConnection &c, const QString &sql)
{
    QSqlQuery q = c.query(sql);
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        out << cells.join(u'|');
    }
    return out.join(u',');
}

/// The deposit 10 on department 60; the daily park folio 77.
void keySettings()
{
    dmState().Ayarlar.AnahtarDepozitoUcreti = u"10"_s;
    dmState().Ayarlar.DepartmanKoduDolapAnahtari = u"60"_s;
    dmState().GunlukFolyoKno = 77;
}

/// Keys 101, 102, 110, 201 (block A, B), a closed key 103 and a key out of use 104; a park
/// folio 1 with person 6 (card 20000001) holding `credit` of credit.
void seed(vp::test::ParkFixture &px, double credit)
{
    TFSDM &sdm = px.sdm();
    px.exec(u"INSERT INTO DEPART (KODU, ADI, STDGELIRGRUBU) VALUES ('60', 'Dolap', 'DL')"_s);
    for (const QString &row : { u"'101','A',1,NULL"_s, u"'102','A',1,NULL"_s, u"'110','A',1,''"_s,
             u"'201','B',1,NULL"_s, u"'103','A',0,NULL"_s, u"'104','B',1,'KAYIP'"_s })
        px.exec(
            u"INSERT INTO PANAHTAR (ANAHTARNO, BLOK, SATILABILIR, DURUM) VALUES ("_s + row + u')');
    px.exec(u"INSERT INTO RES (KNO, DURUM, CITARIHI) VALUES (1, 'I', %1)"_s.arg(
        px.day(sdm.ProgramDate())));
    px.exec(u"INSERT INTO REZKISI (REZKISIID, KNO, AD, SOYAD, MKARTNO) "_s
            u"VALUES (6, 1, 'Ali', 'Veli', '20000001')"_s);
    if (credit != 0)
        px.exec(u"INSERT INTO FOLYOISL (RECID, FOLYONO, BORC) VALUES (6, 1, %1)"_s.arg(-credit));
    keySettings();
}

/// The hotel's front office on its own database with the folio tables.
void useHotel(TFSDM &sdm, const vp::sql::DriverSettings &hotel)
{
    sdm.DBEnt.onBeforeConnect = {};
    sdm.DBEnt.onAfterConnect = {};
    sdm.DBEnt.setSettings(hotel);
    sdm.DBEnt.ensureOpen();
    vp::park::ensureParkTables(sdm.DBEnt);
}

int keyId(vp::test::ParkFixture &px, const QString &no)
{
    return px.count(u"SELECT PANAHTARID FROM PANAHTAR WHERE ANAHTARNO="_s + SqlQuote(no));
}

/// A hotel folio 900 (room 214) with guest 31 on card 40000001 and a credit limit.
void seedHotelGuest(TFSDM &sdm, double limit)
{
    sdm.DBEnt.execute(
        u"INSERT INTO RES (KNO, DURUM, ODANO, HLIMITI) VALUES (900, 'I', '214', %1)"_s.arg(limit));
    sdm.DBEnt.execute(u"INSERT INTO REZKISI (REZKISIID, KNO, AD, SOYAD, MKARTNO) "_s
                      u"VALUES (31, 900, 'Otel', 'Misafir', '40000001')"_s);
}

QString saleName(KeySaleResult r)
{
    switch (r) {
    case KeySaleResult::Given:
        return u"sold"_s;
    case KeySaleResult::LowBalance:
        return u"short"_s;
    default:
        return u"other "_s + QString::number(int(r));
    }
}

/// What the desks of these tests do: "sell" the keys of `keys` ([id, number] pairs) one after
/// the other to `card`; "return" the key `id`/`no` of `card` as the return form does.
QHash<QString, vp::test::DeskOperation> deskOperations()
{
    return {
        { u"sell"_s,
            [](vp::test::Desk &d) {
                keySettings();
                LockerKeyRules k(*d.dm);
                const QString card = d.args.value(u"card"_s).toString();
                for (const QJsonValue &v : d.args.value(u"keys"_s).toArray()) {
                    const QJsonArray key = v.toArray();
                    try {
                        d.report(u"result"_s,
                            saleName(k.AnahtarVer(
                                u"Ver"_s, key.at(0).toInt(), key.at(1).toString(), card)));
                    } catch (const vp::sql::SqlError &e) {
                        d.report(u"error"_s, e.message());
                    }
                }
            } },
        { u"return"_s,
            [](vp::test::Desk &d) {
                keySettings();
                LockerKeyRules k(*d.dm);
                const int id = d.args.value(u"id"_s).toInt();
                const QString no = d.args.value(u"no"_s).toString();
                k.AnahtarVer(u"Iade"_s, id, no, d.args.value(u"card"_s).toString());
                d.ui.answers = { true };
                d.report(u"result"_s, k.returnKey(id, no, k.folioNo()) ? u"returned"_s : u"kept"_s);
            } },
    };
}

/// The key's holder and branch, and the deposit and refund lines of key 201 where its holder's
/// postings go.
struct KeyAndDeposit
{
    int holder = 0;
    int sube = 0;
    int sales = 0;
    int refunds = 0;
    double balance = 0;
    /// The last of the key's deposit and refund lines is a deposit.
    bool charged = false;
};
KeyAndDeposit keyAndDeposit(TFSDM &sdm, int id)
{
    KeyAndDeposit k;
    QSqlQuery q = sdm.DB.query(
        u"SELECT ISNULL(REZKISIID,0), ISNULL(PSUBEID,0) FROM PANAHTAR WHERE PANAHTARID="_s
        + QString::number(id));
    if (q.next()) {
        k.holder = q.value(0).toInt();
        k.sube = q.value(1).toInt();
    }
    const QString lines = u" FROM FOLYOISL WHERE RECID=31 AND FOLYONO=900 AND NOTE="_s;
    k.sales
        = sdm.DBEnt.scalar(u"SELECT COUNT(*)"_s + lines + u"'201 Dolap Anahtar Alimi'"_s).toInt();
    k.refunds
        = sdm.DBEnt.scalar(u"SELECT COUNT(*)"_s + lines + u"'201 Dolap Anahtari Iadesi'"_s).toInt();
    k.balance = sdm.DBEnt.scalar(u"SELECT ISNULL(SUM(BORC),0) FROM FOLYOISL WHERE FOLYONO=900"_s)
                    .toDouble();
    k.charged = k.sales > k.refunds;
    return k;
}

} // namespace

class TstAnahtar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    void init()
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"KASA1"_s;
        vp::loginState().userId = 12;
    }

    // Free keys: no holder, sellable and without status, by number; the search box keeps the
    // numbers that begin with the typed text, quoted.
    void freeKeys_data() { engineRows("free keys"); }
    void freeKeys()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        seed(px, 0);
        px.exec(u"UPDATE PANAHTAR SET REZKISIID=9, PSUBEID=1 WHERE ANAHTARNO='102'"_s);
        auto keys = [&](const QString &typed) {
            return column(px.sdm().DB,
                u"SELECT ANAHTARNO FROM ("_s
                    + LockerKeyRules::freeKeysSql(typed).replace(
                        u" ORDER BY ANAHTARNO"_s, QString())
                    + u") K ORDER BY ANAHTARNO"_s);
        };
        QCOMPARE(keys({}), u"101,110,201"_s);
        QCOMPARE(keys(u"1"_s), u"101,110"_s);
        QCOMPARE(keys(u"2"_s), u"201"_s);
        QCOMPARE(keys(u"1' OR '1'='1"_s), QString());
        QSqlQuery q = px.sdm().DB.query(LockerKeyRules::freeKeysSql(u"1"_s));
        QVERIFY(q.next());
        QCOMPARE(q.value(u"ANAHTARNO"_s).toString(), u"101"_s);
    }

    // A sale needs the deposit in credit (exactly the deposit is enough); it charges the
    // deposit on the holder's folio and marks the key held; the return credits it back, frees
    // the key and the two postings cancel each other.
    void saleAndReturn_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("credit");
        QTest::addColumn<bool>("sold");
        for (const QString &e : vp::test::testEngines()) {
            QTest::addRow("%s/exact deposit", qPrintable(e)) << e << 10.0 << true;
            QTest::addRow("%s/more credit", qPrintable(e)) << e << 25.5 << true;
            QTest::addRow("%s/short by a cent", qPrintable(e)) << e << 9.99 << false;
            QTest::addRow("%s/no credit", qPrintable(e)) << e << 0.0 << false;
        }
    }
    void saleAndReturn()
    {
        QFETCH(QString, engine);
        QFETCH(double, credit);
        QFETCH(bool, sold);
        VP_PARK_FIXTURE(px, engine);
        seed(px, credit);
        LockerKeyRules k(*px.dm);
        const int id = keyId(px, u"101"_s);

        KeySaleResult r = KeySaleResult::Cancelled;
        VP_VERIFY_SQL(r = k.AnahtarVer(u"Ver"_s, id, u"101"_s, u"20000001"_s));
        QCOMPARE(px.dm->tFolyoIsl.connection(), &px.sdm().DB);
        if (!sold) {
            QCOMPARE(r, KeySaleResult::LowBalance);
            QCOMPARE(
                px.messages(), QStringList { u"Bakiye Yetersiz! Lütfen Önce Kredi Yükletiniz."_s });
            QCOMPARE(px.count(u"SELECT COUNT(*) FROM PANAHTAR WHERE ISNULL(REZKISIID,0)<>0"_s), 0);
            QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE DEPT='60'"_s), 0);
            return;
        }
        QCOMPARE(r, KeySaleResult::Given);
        QVERIFY(px.messages().isEmpty());
        QCOMPARE(dmState().AktifKisiId, 6);
        QCOMPARE(dmState().AnahtarSubeId, 1);
        QCOMPARE(column(px.sdm().DB,
                     u"SELECT REZKISIID, PSUBEID FROM PANAHTAR WHERE PANAHTARID="_s
                         + QString::number(id)),
            u"6|1"_s);
        QCOMPARE(column(px.sdm().DB,
                     u"SELECT RECID, FOLYONO, CARIID, KISINO, NOTE, BORC, DOVIZKODU, DOVIZTUTAR, "_s
                     u"ISNULL(IADE,''), ISNULL(FATID,0) FROM FOLYOISL WHERE DEPT='60'"_s),
            u"6|1|-1|1|101 Dolap Anahtar Alimi|10|TL|10||0"_s);
        QCOMPARE(
            column(px.sdm().DB, LockerKeyRules::personKeysSql(6, 1)).section(u'|', 1, 1), u"101"_s);

        // Returned onto the folio the caller hands over.
        px.core.ui.answers = { true };
        bool returned = false;
        VP_VERIFY_SQL(returned = k.returnKey(id, u"101"_s, 1));
        QVERIFY(returned);
        QCOMPARE(
            px.messages(), QStringList { u"101 nolu Anahtar Iade Edilecek. Devam Edilsin mi?"_s });
        QCOMPARE(column(px.sdm().DB,
                     u"SELECT ISNULL(REZKISIID,-1), ISNULL(PSUBEID,-1) FROM PANAHTAR WHERE "_s
                     u"PANAHTARID="_s
                         + QString::number(id)),
            u"0|0"_s);
        QCOMPARE(column(px.sdm().DB,
                     u"SELECT RECID, FOLYONO, CARIID, NOTE, BORC, IADE, IT FROM FOLYOISL "_s
                     u"WHERE DEPT='60' AND BORC<0"_s),
            u"6|1|0|101 Dolap Anahtari Iadesi|-10|E|1"_s);
        QCOMPARE(px.value(u"SELECT SUM(BORC) FROM FOLYOISL WHERE DEPT='60'"_s).toDouble(), 0.0);
        QCOMPARE(dmState().AktifIslemTuru, -1);
        QCOMPARE(column(px.sdm().DB, LockerKeyRules::personKeysSql(6, 1)), QString());
    }

    // No card, a card on no open folio, the return request, and a declined return.
    void refusals_data() { engineRows("refusals"); }
    void refusals()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        VP_TEST_DATABASE(hotelDb, engine);
        VP_VERIFY_SQL(useHotel(px.sdm(), hotelDb->settings()));
        seed(px, 50);
        LockerKeyRules k(*px.dm);
        const int id = keyId(px, u"101"_s);
        QCOMPARE(k.AnahtarVer(u"Ver"_s, id, u"101"_s, QString()), KeySaleResult::Cancelled);
        KeySaleResult r = KeySaleResult::Cancelled;
        VP_VERIFY_SQL(r = k.AnahtarVer(u"Ver"_s, id, u"101"_s, u"99999999"_s));
        QCOMPARE(r, KeySaleResult::NoCard);
        QCOMPARE(px.messages(), QStringList { u"Kart Bulunamadı"_s });
        VP_VERIFY_SQL(r = k.AnahtarVer(u"Iade"_s, id, u"101"_s, u"20000001"_s));
        QCOMPARE(r, KeySaleResult::ReturnForm);
        QCOMPARE(k.folioNo(), 1);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE DEPT='60'"_s), 0);

        VP_VERIFY_SQL(k.AnahtarVer(u"Ver"_s, id, u"101"_s, u"20000001"_s));
        px.core.ui.answers = { false };
        QVERIFY(!k.returnKey(id, u"101"_s, 1));
        QCOMPARE(
            px.count(u"SELECT REZKISIID FROM PANAHTAR WHERE PANAHTARID="_s + QString::number(id)),
            6);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE DEPT='60'"_s), 1);
        // Without a folio handed over (the exit refund) the daily park folio takes the refund.
        px.core.ui.answers = { true };
        QVERIFY(k.returnKey(id, u"101"_s, 0));
        QCOMPARE(px.count(u"SELECT FOLYONO FROM FOLYOISL WHERE DEPT='60' AND BORC<0"_s), 77);
    }

    // The key and its deposit change together: a failed posting leaves the key free, and a
    // key that another desk sold meanwhile is not charged again.
    void allOrNothing_data() { engineRows("all or nothing"); }
    void allOrNothing()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        seed(px, 50);
        LockerKeyRules k(*px.dm);
        const int id = keyId(px, u"101"_s);
        // The posting fails after the key was taken: its department has no revenue lookup.
        px.exec(u"DROP TABLE DEPART"_s);
        QVERIFY_THROWS_EXCEPTION(
            vp::sql::SqlError, k.AnahtarVer(u"Ver"_s, id, u"101"_s, u"20000001"_s));
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM PANAHTAR WHERE ISNULL(REZKISIID,0)<>0"_s), 0);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL"_s), 1);
        QCOMPARE(px.dm->tFolyoIsl.connection(), &px.sdm().DB);
        vp::park::ensureParkTables(px.sdm().DB);
        px.exec(u"INSERT INTO DEPART (KODU, ADI, STDGELIRGRUBU) VALUES ('60', 'Dolap', 'DL')"_s);

        px.exec(u"UPDATE PANAHTAR SET REZKISIID=9, PSUBEID=1 WHERE PANAHTARID="_s
            + QString::number(id));
        QVERIFY_THROWS_EXCEPTION(
            vp::sql::SqlError, k.AnahtarVer(u"Ver"_s, id, u"101"_s, u"20000001"_s));
        QCOMPARE(
            px.count(u"SELECT REZKISIID FROM PANAHTAR WHERE PANAHTARID="_s + QString::number(id)),
            9);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL"_s), 1);
    }

    // A hotel guest's card: the deposit is posted in the hotel database, the key is held under
    // branch 2 and returned there.
    void hotelCard_data() { engineRows("hotel card"); }
    void hotelCard()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        VP_TEST_DATABASE(hotelDb, engine);
        TFSDM &sdm = px.sdm();
        seed(px, 0);
        VP_VERIFY_SQL(useHotel(sdm, hotelDb->settings()));
        sdm.DBEnt.execute(
            u"INSERT INTO RES (KNO, DURUM, ODANO, HLIMITI) VALUES (900, 'I', '214', 500)"_s);
        sdm.DBEnt.execute(u"INSERT INTO REZKISI (REZKISIID, KNO, AD, SOYAD, MKARTNO) "_s
                          u"VALUES (31, 900, 'Otel', 'Misafir', '40000001')"_s);
        LockerKeyRules k(*px.dm);
        const int id = keyId(px, u"201"_s);
        KeySaleResult r = KeySaleResult::Cancelled;
        VP_VERIFY_SQL(r = k.AnahtarVer(u"Ver"_s, id, u"201"_s, u"40000001"_s));
        QCOMPARE(r, KeySaleResult::Given);
        QCOMPARE(dmState().AnahtarSubeId, 2);
        QCOMPARE(sdm.DBEnt.scalar(u"SELECT SUM(BORC) FROM FOLYOISL WHERE FOLYONO=900"_s).toDouble(),
            10.0);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE DEPT='60'"_s), 0);
        QCOMPARE(px.dm->tFolyoIsl.connection(), &sdm.DB);
        QCOMPARE(
            column(sdm.DB, LockerKeyRules::personKeysSql(31, 2)).section(u'|', 1, 1), u"201"_s);
        QCOMPARE(column(sdm.DB, LockerKeyRules::personKeysSql(31, 1)), QString());

        px.core.ui.answers = { true };
        VP_VERIFY_SQL(k.returnKey(id, u"201"_s, 900));
        QCOMPARE(sdm.DBEnt.scalar(u"SELECT SUM(BORC) FROM FOLYOISL WHERE FOLYONO=900"_s).toDouble(),
            0.0);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE DEPT='60'"_s), 0);
        QCOMPARE(px.count(u"SELECT ISNULL(REZKISIID,0) FROM PANAHTAR WHERE PANAHTARID="_s
                     + QString::number(id)),
            0);
    }

    // Sixteen desks sell keys to one card at the same moment, five each: as many keys go out
    // as its credit pays for, each charged once, and every other sale is refused with the
    // message. A park card holds its credit, a hotel guest's folio its credit limit.
    void desksAtOnce_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("hotel");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "park card") << false;
            vp::test::newEngineRow(e, "hotel card") << true;
        }
    }
    void desksAtOnce()
    {
        QFETCH(QString, engine);
        QFETCH(bool, hotel);
        VP_PARK_FIXTURE(px, engine);
        VP_TEST_DATABASE(hotelDb, engine);
        TFSDM &sdm = px.sdm();
        constexpr int Desks = 16;
        constexpr int SalesEach = 5;
        constexpr int Paid = 3;
        seed(px, hotel ? 0 : Paid * 10);
        VP_VERIFY_SQL(useHotel(sdm, hotelDb->settings()));
        if (hotel)
            VP_VERIFY_SQL(seedHotelGuest(sdm, Paid * 10));
        QList<vp::test::DeskStart> desks;
        for (int n = 0; n < Desks; ++n) {
            QJsonArray keys;
            for (int i = 0; i < SalesEach; ++i) {
                const QString no = u"K%1"_s.arg(n * SalesEach + i, 2, 10, QChar(u'0'));
                px.exec(u"INSERT INTO PANAHTAR (ANAHTARNO, BLOK, SATILABILIR) VALUES ("_s
                    + SqlQuote(no) + u", 'C', 1)"_s);
                keys.append(QJsonArray { keyId(px, no), no });
            }
            vp::test::DeskStart d = vp::test::deskOn(px.core, n, u"sell"_s,
                { { u"card"_s, hotel ? u"40000001"_s : u"20000001"_s }, { u"keys"_s, keys } });
            d.hotel = hotelDb->settings();
            desks << d;
        }

        const QList<vp::test::DeskEnd> ends = vp::test::runDesks(desks);
        QStringList results;
        for (const vp::test::DeskEnd &e : ends) {
            QVERIFY2(e.finished && e.exitCode == 0, qPrintable(e.lines.join(u'\n') + e.errors));
            QCOMPARE(e.linesStartingWith(u"error"_s), QStringList());
            results << e.linesStartingWith(u"result"_s);
        }
        QCOMPARE(results.size(), Desks * SalesEach);
        QCOMPARE(results.count(u"sold"_s), Paid);
        QCOMPARE(results.count(u"short"_s), Desks * SalesEach - Paid);

        const int person = hotel ? 31 : 6;
        const int sube = hotel ? 2 : 1;
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM PANAHTAR WHERE ISNULL(REZKISIID,0)<>0"_s), Paid);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM PANAHTAR WHERE REZKISIID=%1 AND PSUBEID=%2"_s
                              .arg(person)
                              .arg(sube)),
            Paid);
        vp::sql::SqlConnection &postings = hotel ? sdm.DBEnt : sdm.DB;
        QCOMPARE(postings
                     .scalar(u"SELECT COUNT(*) FROM FOLYOISL WHERE DEPT='60' AND RECID="_s
                         + QString::number(person))
                     .toInt(),
            Paid);
        // Every credit is spent, none overdrawn.
        const QString balance = hotel ? u"SELECT SUM(BORC) - 30 FROM FOLYOISL WHERE FOLYONO=900"_s
                                      : u"SELECT SUM(BORC) FROM FOLYOISL WHERE RECID=6"_s;
        QCOMPARE(postings.scalar(balance).toDouble(), 0.0);
    }

    // A hotel guest's key lives in the park database, its deposit in the hotel's. A desk killed
    // at any step of a sale (or a return) never leaves the key free while its deposit stands
    // charged; the same sale (or return) done again finishes it with one deposit (or one
    // refund), and doing it once more posts nothing.
    void hotelKeyKilled_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("sale");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "sale") << true;
            vp::test::newEngineRow(e, "return") << false;
        }
    }
    void hotelKeyKilled()
    {
        QFETCH(QString, engine);
        QFETCH(bool, sale);
        VP_PARK_FIXTURE(px, engine);
        VP_TEST_DATABASE(hotelDb, engine);
        TFSDM &sdm = px.sdm();
        seed(px, 0);
        VP_VERIFY_SQL(useHotel(sdm, hotelDb->settings()));
        VP_VERIFY_SQL(seedHotelGuest(sdm, 100));
        const int id = keyId(px, u"201"_s);
        LockerKeyRules k(*px.dm);
        auto repeat = [&] {
            if (sale) {
                QCOMPARE(k.AnahtarVer(u"Ver"_s, id, u"201"_s, u"40000001"_s), KeySaleResult::Given);
                return;
            }
            QCOMPARE(
                k.AnahtarVer(u"Iade"_s, id, u"201"_s, u"40000001"_s), KeySaleResult::ReturnForm);
            px.core.ui.answers = { true };
            try {
                QVERIFY(k.returnKey(id, u"201"_s, k.folioNo()));
            } catch (const vp::sql::SqlError &e) {
                // The return was done: the key is free already.
                QCOMPARE(e.message(), u"Anahtar Durumu Değişmiş."_s);
            }
        };

        bool heldWithoutDeposit = false;
        int point = 1;
        for (;; ++point) {
            QVERIFY2(point < 200, "the operation never ended");
            // The starting state: the key free, or sold with its deposit.
            px.exec(u"UPDATE PANAHTAR SET REZKISIID=0, PSUBEID=0 WHERE PANAHTARID="_s
                + QString::number(id));
            VP_VERIFY_SQL(sdm.DBEnt.execute(u"DELETE FROM FOLYOISL"_s));
            if (!sale)
                VP_VERIFY_SQL(QCOMPARE(
                    k.AnahtarVer(u"Ver"_s, id, u"201"_s, u"40000001"_s), KeySaleResult::Given));

            vp::test::DeskStart d = vp::test::deskOn(px.core, 0, sale ? u"sell"_s : u"return"_s,
                { { u"card"_s, u"40000001"_s },
                    { u"keys"_s, QJsonArray { QJsonArray { id, u"201"_s } } }, { u"id"_s, id },
                    { u"no"_s, u"201"_s } });
            d.hotel = hotelDb->settings();
            d.killAt = point;
            const vp::test::DeskEnd end = vp::test::runDesk(d);

            const KeyAndDeposit after = keyAndDeposit(sdm, id);
            const QByteArray where = "kill point " + QByteArray::number(point);
            QVERIFY2(after.holder != 0 || !after.charged,
                where + ": the key is free, its deposit charged");
            QVERIFY2(after.sales <= 1 && after.refunds <= 1, where + ": posted twice");
            if (after.holder != 0 && !after.charged)
                heldWithoutDeposit = true;

            VP_VERIFY_SQL(repeat());
            VP_VERIFY_SQL(repeat());
            const KeyAndDeposit done = keyAndDeposit(sdm, id);
            QCOMPARE(done.sales, 1);
            if (sale) {
                QCOMPARE(done.holder, 31);
                QCOMPARE(done.sube, 2);
                QCOMPARE(done.refunds, 0);
                QCOMPARE(done.balance, 10.0);
            } else {
                QCOMPARE(done.holder, 0);
                QCOMPARE(done.refunds, 1);
                QCOMPARE(done.balance, 0.0);
            }
            if (end.finished) {
                QVERIFY2(end.exitCode == 0, qPrintable(end.lines.join(u'\n') + end.errors));
                break;
            }
        }
        // The steps between the two databases' commits were among the kill points.
        QVERIFY(heldWithoutDeposit);
        QVERIFY(point > 5);
    }

    // The key list opens or closes every listed key for sale; the block summary counts keys,
    // sellable, held and free ones per block.
    void listAndSummary_data() { engineRows("list and summary"); }
    void listAndSummary()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        seed(px, 0);
        px.exec(u"UPDATE PANAHTAR SET REZKISIID=9, PSUBEID=1 WHERE ANAHTARNO='102'"_s);
        VP_VERIFY_SQL(vp::park::ensureParkViews(px.sdm()));
        QCOMPARE(column(px.sdm().DB,
                     u"SELECT BLOK, KAPASITE, SATILABILIR, DOLU, BOS FROM QAQ_PANAHTAR_DURUM "_s
                     u"ORDER BY BLOK"_s),
            u"A|4|3|1|2,B|2|2|0|2"_s);

        TDDSet keys(nullptr, &px.sdm());
        keys.eTableName = u"PANAHTAR"_s;
        keys.eFilter = u"BLOK='A'"_s;
        VP_VERIFY_SQL(keys.open());
        VP_VERIFY_SQL(LockerKeyRules::setSellable(keys, 0));
        QCOMPARE(column(px.sdm().DB,
                     u"SELECT BLOK, SUM(SATILABILIR) FROM PANAHTAR GROUP BY BLOK ORDER BY BLOK"_s),
            u"A|0,B|2"_s);
        VP_VERIFY_SQL(LockerKeyRules::setSellable(keys, 1));
        QCOMPARE(px.count(u"SELECT SUM(SATILABILIR) FROM PANAHTAR WHERE BLOK='A'"_s), 4);
        QVERIFY(!LockerKeyRules::holderIdValid(5));
        QVERIFY(LockerKeyRules::holderIdValid(0));
    }
};

VP_TEST_MAIN_WITH_DESKS(TstAnahtar, deskOperations)
#include "tst_anahtar.moc"
