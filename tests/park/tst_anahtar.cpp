// Locker keys on SQLite and PostgreSQL: the free keys and their search, a key sold against the
// deposit on a park or a hotel card, its return with the deposit credited back, the key and
// its deposit changing together, the key list's sale commands and the block summary.
#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "park/anahtar.h"
#include "tests/park/parkfixture.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::park::AnahtarVerSonuc;
using vp::park::TAnahtarIslem;

namespace {

void engineRows(const char *name)
{
    vp::test::addEngineColumn();
    for (const QString &e : vp::test::testEngines())
        vp::test::newEngineRow(e, name);
}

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
    dmState().Ayarlar.AnahtarDepozitoUcreti = u"10"_s;
    dmState().Ayarlar.DepartmanKoduDolapAnahtari = u"60"_s;
    dmState().GunlukFolyoKno = 77;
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
                    + TAnahtarIslem::BosAnahtarSql(typed).replace(
                        u" ORDER BY ANAHTARNO"_s, QString())
                    + u") K ORDER BY ANAHTARNO"_s);
        };
        QCOMPARE(keys({}), u"101,110,201"_s);
        QCOMPARE(keys(u"1"_s), u"101,110"_s);
        QCOMPARE(keys(u"2"_s), u"201"_s);
        QCOMPARE(keys(u"1' OR '1'='1"_s), QString());
        QSqlQuery q = px.sdm().DB.query(TAnahtarIslem::BosAnahtarSql(u"1"_s));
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
        TAnahtarIslem k(*px.dm);
        const int id = keyId(px, u"101"_s);

        AnahtarVerSonuc r = AnahtarVerSonuc::Vazgecildi;
        VP_VERIFY_SQL(r = k.AnahtarVer(u"Ver"_s, id, u"101"_s, u"20000001"_s));
        QCOMPARE(px.dm->tFolyoIsl.connection(), &px.sdm().DB);
        if (!sold) {
            QCOMPARE(r, AnahtarVerSonuc::BakiyeYetersiz);
            QCOMPARE(
                px.messages(), QStringList { u"Bakiye Yetersiz! Lütfen Önce Kredi Yükletiniz."_s });
            QCOMPARE(px.count(u"SELECT COUNT(*) FROM PANAHTAR WHERE ISNULL(REZKISIID,0)<>0"_s), 0);
            QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE DEPT='60'"_s), 0);
            return;
        }
        QCOMPARE(r, AnahtarVerSonuc::Verildi);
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
            column(px.sdm().DB, TAnahtarIslem::KisiAnahtarSql(6, 1)).section(u'|', 1, 1), u"101"_s);

        // Returned onto the folio the caller hands over.
        px.core.ui.answers = { true };
        bool returned = false;
        VP_VERIFY_SQL(returned = k.AnahtarIade(id, u"101"_s, 1));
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
        QCOMPARE(column(px.sdm().DB, TAnahtarIslem::KisiAnahtarSql(6, 1)), QString());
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
        TAnahtarIslem k(*px.dm);
        const int id = keyId(px, u"101"_s);
        QCOMPARE(k.AnahtarVer(u"Ver"_s, id, u"101"_s, QString()), AnahtarVerSonuc::Vazgecildi);
        AnahtarVerSonuc r = AnahtarVerSonuc::Vazgecildi;
        VP_VERIFY_SQL(r = k.AnahtarVer(u"Ver"_s, id, u"101"_s, u"99999999"_s));
        QCOMPARE(r, AnahtarVerSonuc::KartYok);
        QCOMPARE(px.messages(), QStringList { u"Kart Bulunamadı"_s });
        VP_VERIFY_SQL(r = k.AnahtarVer(u"Iade"_s, id, u"101"_s, u"20000001"_s));
        QCOMPARE(r, AnahtarVerSonuc::IadeFormu);
        QCOMPARE(k.FolyoNo(), 1);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE DEPT='60'"_s), 0);

        VP_VERIFY_SQL(k.AnahtarVer(u"Ver"_s, id, u"101"_s, u"20000001"_s));
        px.core.ui.answers = { false };
        QVERIFY(!k.AnahtarIade(id, u"101"_s, 1));
        QCOMPARE(
            px.count(u"SELECT REZKISIID FROM PANAHTAR WHERE PANAHTARID="_s + QString::number(id)),
            6);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE DEPT='60'"_s), 1);
        // Without a folio handed over (the exit refund) the daily park folio takes the refund.
        px.core.ui.answers = { true };
        QVERIFY(k.AnahtarIade(id, u"101"_s, 0));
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
        TAnahtarIslem k(*px.dm);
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
        TAnahtarIslem k(*px.dm);
        const int id = keyId(px, u"201"_s);
        AnahtarVerSonuc r = AnahtarVerSonuc::Vazgecildi;
        VP_VERIFY_SQL(r = k.AnahtarVer(u"Ver"_s, id, u"201"_s, u"40000001"_s));
        QCOMPARE(r, AnahtarVerSonuc::Verildi);
        QCOMPARE(dmState().AnahtarSubeId, 2);
        QCOMPARE(sdm.DBEnt.scalar(u"SELECT SUM(BORC) FROM FOLYOISL WHERE FOLYONO=900"_s).toDouble(),
            10.0);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE DEPT='60'"_s), 0);
        QCOMPARE(px.dm->tFolyoIsl.connection(), &sdm.DB);
        QCOMPARE(
            column(sdm.DB, TAnahtarIslem::KisiAnahtarSql(31, 2)).section(u'|', 1, 1), u"201"_s);
        QCOMPARE(column(sdm.DB, TAnahtarIslem::KisiAnahtarSql(31, 1)), QString());

        px.core.ui.answers = { true };
        VP_VERIFY_SQL(k.AnahtarIade(id, u"201"_s, 900));
        QCOMPARE(sdm.DBEnt.scalar(u"SELECT SUM(BORC) FROM FOLYOISL WHERE FOLYONO=900"_s).toDouble(),
            0.0);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE DEPT='60'"_s), 0);
        QCOMPARE(px.count(u"SELECT ISNULL(REZKISIID,0) FROM PANAHTAR WHERE PANAHTARID="_s
                     + QString::number(id)),
            0);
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
        VP_VERIFY_SQL(TAnahtarIslem::SatisDurumu(keys, 0));
        QCOMPARE(column(px.sdm().DB,
                     u"SELECT BLOK, SUM(SATILABILIR) FROM PANAHTAR GROUP BY BLOK ORDER BY BLOK"_s),
            u"A|0,B|2"_s);
        VP_VERIFY_SQL(TAnahtarIslem::SatisDurumu(keys, 1));
        QCOMPARE(px.count(u"SELECT SUM(SATILABILIR) FROM PANAHTAR WHERE BLOK='A'"_s), 4);
        QVERIFY(!TAnahtarIslem::RezKisiIdGecerli(5));
        QVERIFY(TAnahtarIslem::RezKisiIdGecerli(0));
    }
};

QTEST_GUILESS_MAIN(TstAnahtar)
#include "tst_anahtar.moc"
