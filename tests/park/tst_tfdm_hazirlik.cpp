// The daily preparation on SQLite and PostgreSQL: the day's turnover (lost cards, archive, member
// cards, old daily folios), the daily and season folios, the collective person, the card person
// types, the date guard, a failure that leaves the turnover undone, and sixteen desks preparing
// the same day at once.
#include "tests/park/parkdaysupport.h"
#include "tests/park/parkdesks.h"

using namespace Qt::StringLiterals;
using vp::test::engineRows;

namespace {

const QDate D(2026, 7, 10);

void addEntry(vp::test::ParkDayFixture &px, int id, const QString &durum, const QDate &day)
{
    px.exec(u"INSERT INTO GIRIS (GIRISID, DURUM, ILKTARIH, SONTARIH) VALUES (%1, '%2', %3, %3)"_s
                .arg(id)
                .arg(durum, px.day(day)));
}

void addCard(vp::test::ParkDayFixture &px, int girisId, const QString &kartNo, const QDate &day,
    int cikti, int puyeNo, int kisi = 1, int cck = 0)
{
    px.exec(u"INSERT INTO GIRISKART (ILKTARIH, SONTARIH, GIRISID, KARTNO, GIRDI, CIKTI, KISI, "_s
            u"CCK, PUYENO) VALUES (%1, %1, %2, '%3', 1, %4, %5, %6, %7)"_s.arg(px.day(day))
                .arg(girisId)
                .arg(kartNo)
                .arg(cikti)
                .arg(kisi)
                .arg(cck)
                .arg(puyeNo));
}

void addFolio(vp::test::ParkDayFixture &px, int kno, const QString &odaNo, const QString &durum,
    const QDate &day)
{
    px.exec(u"INSERT INTO RES (KNO, DURUM, ODANO, CITARIHI, COUTTARIHI) VALUES (%1, '%2', '%3', "_s
            u"%4, %4)"_s.arg(kno)
                .arg(durum, odaNo, px.day(day)));
}

/// Everything the preparation may write, as text, to see that a call changed nothing.
QStringList snapshot(vp::test::ParkDayFixture &px)
{
    QStringList all;
    all << px.rows(u"SELECT KARTNO, YETKILI FROM KAYIPKART ORDER BY KARTNO"_s)
        << px.rows(u"SELECT GIRISID, DURUM FROM GIRIS ORDER BY GIRISID"_s)
        << px.rows(u"SELECT KARTNO, ILKTARIH, GIRISID FROM GIRISKART ORDER BY KARTNO, ILKTARIH"_s)
        << px.rows(u"SELECT KNO, ODANO, DURUM, CITARIHI FROM RES ORDER BY KNO"_s)
        << px.rows(u"SELECT REZKISIID, KNO, SIRA, AD FROM REZKISI ORDER BY REZKISIID"_s)
        << px.rows(u"SELECT PKARTTIPID, KARTTIPADI FROM PKARTTIP ORDER BY PKARTTIPID"_s);
    return all;
}

/// The desks of these tests "prepare" the day and report the folios and the person they found.
QHash<QString, vp::test::DeskOperation> deskOperations()
{
    return { { u"prepare"_s,
        [](vp::test::Desk &d) {
            d.dm->GunlukHazirlik();
            const ParkRunState &s = d.dm->state();
            d.report(u"result"_s,
                u"%1 %2 %3"_s.arg(s.GunlukFolyoKno).arg(s.SezonFolyoKno).arg(s.GunlukFolyoKisiId));
        } } };
}

} // namespace

class TstTfdmHazirlik : public QObject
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

    // A new day: the cards of the day before the stored date that were not returned are filed as
    // lost once, the earlier entries archived, member cards carried to the new day once, old
    // daily folios closed; the day's folio, the season folio, the collective person and the card
    // person types are made. A second call that day, and a new run on the same day, add nothing.
    void newDay_data() { engineRows("new day"); }
    void newDay()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        TFDM &dm = *px.dm;
        const QDate prev = D.addDays(-1);
        px.setStoredDate(D);
        addEntry(px, 1, u"GIRIS"_s, prev);
        addEntry(px, 2, u"GIRIS"_s, D);
        addEntry(px, 3, u"GIRIS"_s, D.addDays(-5));
        addEntry(px, 4, u"ARSIV"_s, prev);
        addCard(px, 1, u"10000001"_s, prev, 0, 0); // not returned: lost
        addCard(px, 1, u"10000002"_s, prev, 1, 0); // returned
        addCard(px, 1, u"10000003"_s, prev, 0, 0); // already lost
        addCard(px, 3, u"10000004"_s, D.addDays(-5), 0, 0); // older than the day before
        addCard(px, 4, u"10000005"_s, prev, 0, 0); // its entry is no longer current
        addCard(px, 1, u"20000001"_s, prev, 0, 7, 0, 1); // member card, carried
        addCard(px, 1, u"20000002"_s, prev, 0, 8); // member already on the new day
        addCard(px, 0, u"20000002"_s, D, 0, 8);
        addCard(px, 0, u"20000003"_s, D.addDays(-3), 0, 9); // not carried across the gap
        px.exec(u"INSERT INTO KAYIPKART (KARTNO, YETKILI) VALUES ('10000003', 'ESKI')"_s);
        addFolio(px, 500, u"TKARTGUN"_s, u"I"_s, prev);
        addFolio(px, 501, u"101"_s, u"I"_s, prev);
        px.exec(
            u"INSERT INTO PKARTTIP (PKARTTIPID, KARTTIPID, KARTTIPADI) VALUES (2, 2, 'Eski')"_s);
        px.sdm().WriteConfigValue(u"Uye"_s, u"Sezon Sonu Tarihi"_s, u"31.10.2026"_s);

        VP_VERIFY_SQL(dm.GunlukHazirlik());

        QCOMPARE(px.rows(u"SELECT KARTNO, YETKILI FROM KAYIPKART ORDER BY KARTNO, YETKILI"_s),
            QStringList({ u"10000001|KASA1"_s, u"10000003|ESKI"_s }));
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM KAYIPKART WHERE TARIH IS NULL OR SAAT IS NULL"_s),
            1); // only the row the test wrote
        QCOMPARE(px.rows(u"SELECT GIRISID, DURUM FROM GIRIS ORDER BY GIRISID"_s),
            QStringList({ u"1|ARSIV"_s, u"2|GIRIS"_s, u"3|ARSIV"_s, u"4|ARSIV"_s }));
        QCOMPARE(px.rows(u"SELECT KARTNO, SONTARIH, GIRISID, GIRDI, CIKTI, KISI, CCK, PUYENO "_s
                         u"FROM GIRISKART WHERE PUYENO>0 AND ILKTARIH="_s
                     + px.day(D) + u" ORDER BY KARTNO"_s),
            QStringList(
                { u"20000001|2026-07-10|0|0|0|0|1|7"_s, u"20000002|2026-07-10|0|1|0|1|0|8"_s }));
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRISKART"_s), 10);
        QCOMPARE(px.rows(u"SELECT KNO, DURUM FROM RES WHERE KNO>=500 ORDER BY KNO"_s),
            QStringList({ u"500|O"_s, u"501|I"_s }));

        // The day's folio and the season folio take the next folio numbers of counter RES.
        const ParkRunState &s = dm.state();
        QCOMPARE(s.GunlukOdaKodu, u"TKARTGUN"_s);
        QCOMPARE(s.SezonOdaKodu, u"TKARTSEZON"_s);
        QCOMPARE(s.GunlukFolyoKno, 1);
        QCOMPARE(s.SezonFolyoKno, 2);
        QCOMPARE(
            px.rows(u"SELECT KNO, DURUM, ACENTAID, CITARIHI, COUTTARIHI, KISI, PAN, ODANO, "_s
                    u"FIYATKODU, DOVIZKURU, KONAKLAMA, KYAPAN, FTIPI, ODA, MADI1, "_s
                    u"FIYATTIPIID, COALESCE(FOLYOIND, 0) FROM RES WHERE KNO<500 ORDER BY KNO"_s),
            QStringList({ u"1|I|0|2026-07-10|2026-07-10|0|AI|TKARTGUN|1|1|SOLD|KASA1|1|0|PARK GUNLUK|1|0"_s,
                u"2|I|0|2026-07-10|2026-10-31|0|AI|TKARTSEZON|1|1|SOLD|KASA1|1|0|PARK SEZONLUK|1|25"_s }));
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM RES WHERE KTARIHI IS NULL"_s), 2); // the test's
        QCOMPARE(px.rows(u"SELECT REZKISIID, SIRA, KNO, CITARIHI, COUTTARIHI, KYAPAN, AD, SOYAD "_s
                         u"FROM REZKISI"_s),
            QStringList({ QString::number(s.GunlukFolyoKisiId)
                + u"|0|1|2026-07-10|2026-07-10|KASA1|PARK|GUNLUK"_s }));
        QVERIFY(s.GunlukFolyoKisiId > 0);
        QCOMPARE(
            px.rows(u"SELECT PKARTTIPID, KARTTIPID, KARTTIPADI FROM PKARTTIP ORDER BY KARTTIPID"_s),
            QStringList({ u"1|1|Yetişkin"_s, u"2|2|Eski"_s, u"3|3|Menülü Yetişkin"_s,
                u"4|4|Menülü Çocuk"_s, u"5|5|Free Yetişkin"_s, u"6|6|Free Çocuk"_s,
                u"7|7|Free Menülü Yetişkin"_s, u"8|8|Free Menülü Çocuk"_s }));
        QCOMPARE(px.core.ui.messages,
            QStringList({ u"GUNLUK FOLYO Oluşturuldu."_s, u"SEZONLUK FOLYO Oluşturuldu."_s }));
        QCOMPARE(s.SonHazirlikTarihi, D);
        QCOMPARE(s.Ayarlar.ParkKullanimYuzdesi, 70);
        QCOMPARE(s.Ayarlar.DepartmanKoduKredi, u"92"_s);

        // Another park screen opened the same day.
        const QStringList before = snapshot(px);
        px.core.ui.messages.clear();
        VP_VERIFY_SQL(dm.GunlukHazirlik());
        QCOMPARE(snapshot(px), before);
        QCOMPARE(px.core.ui.messages, QStringList());

        // A new run on the same day finds the day's rows and adds none.
        dmState().reset();
        VP_VERIFY_SQL(dm.GunlukHazirlik());
        QCOMPARE(snapshot(px), before);
        QCOMPARE(px.core.ui.messages, QStringList());
        QCOMPARE(dm.state().GunlukFolyoKno, 1);
        QCOMPARE(dm.state().SezonFolyoKno, 2);
        QCOMPARE(dm.state().GunlukFolyoKisiId, s.GunlukFolyoKisiId);
    }

    // The collective person takes the daily folio's largest SIRA, even when another person
    // already has it; percentages that do not add up to 100 are reported and the day is
    // prepared all the same.
    void personAndPercentages_data() { engineRows("person"); }
    void personAndPercentages()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        TFDM &dm = *px.dm;
        px.setStoredDate(D);
        addFolio(px, 40, u"TKARTGUN"_s, u"I"_s, D);
        px.exec(
            u"INSERT INTO REZKISI (SIRA, KNO, CITARIHI, AD, SOYAD) VALUES (3, 40, %1, 'A', 'B')"_s
                .arg(px.day(D)));
        addFolio(px, 41, u"TKARTSEZON"_s, u"I"_s, D.addDays(-30));
        px.sdm().WriteConfigValue(u"Park Giris"_s, u"Folyo Islem Park Kullanim Yuzdesi"_s, u"60"_s);
        VP_VERIFY_SQL(dm.GunlukHazirlik());
        QCOMPARE(dm.state().GunlukFolyoKno, 40);
        QCOMPARE(dm.state().SezonFolyoKno, 41);
        QCOMPARE(px.rows(u"SELECT SIRA, AD FROM REZKISI WHERE KNO=40 ORDER BY REZKISIID"_s),
            QStringList({ u"3|A"_s, u"3|PARK"_s }));
        QCOMPARE(px.core.ui.messages,
            QStringList({ u"Park Kullanım Yüzdesi ile Park Giris Yüzdesi Toplamı yanlış"_s }));
        QCOMPARE(dm.state().SonHazirlikTarihi, D);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM RES"_s), 2);
    }

    // When the program date follows the system date, the lost cards, member cards and old
    // folios still work from the date kept in PTARIH; the archive and the folios from the
    // program date.
    void storedDateDiffers_data() { engineRows("stored date"); }
    void storedDateDiffers()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        TFDM &dm = *px.dm;
        px.sdm().Settings.ProgramDateFromTable = false;
        const QDate today = QDate::currentDate();
        px.setStoredDate(D);
        addEntry(px, 1, u"GIRIS"_s, D.addDays(-1));
        addEntry(px, 2, u"GIRIS"_s, today.addDays(-1));
        addCard(px, 1, u"10000001"_s, D.addDays(-1), 0, 0);
        addCard(px, 2, u"10000002"_s, today.addDays(-1), 0, 0);
        addCard(px, 1, u"20000001"_s, D.addDays(-1), 0, 7);
        VP_VERIFY_SQL(dm.GunlukHazirlik());
        QCOMPARE(px.rows(u"SELECT KARTNO FROM KAYIPKART"_s), QStringList({ u"10000001"_s }));
        QCOMPARE(px.rows(u"SELECT GIRISID, DURUM FROM GIRIS ORDER BY GIRISID"_s),
            QStringList({ u"1|ARSIV"_s, u"2|ARSIV"_s }));
        QCOMPARE(px.rows(u"SELECT ILKTARIH, SONTARIH FROM GIRISKART WHERE GIRISID=0"_s),
            QStringList({ D.toString(Qt::ISODate) + u'|' + today.toString(Qt::ISODate) }));
        QCOMPARE(px.rows(u"SELECT CITARIHI FROM RES WHERE ODANO='TKARTGUN'"_s),
            QStringList({ today.toString(Qt::ISODate) }));
        QCOMPARE(dm.state().SonHazirlikTarihi, today);
    }

    // A failure in the middle of the turnover leaves every row of it as it was, and the day is
    // not counted as prepared: the next call runs it again.
    void turnoverAllOrNothing_data() { engineRows("all or nothing"); }
    void turnoverAllOrNothing()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        TFDM &dm = *px.dm;
        px.setStoredDate(D);
        addEntry(px, 1, u"GIRIS"_s, D.addDays(-1));
        addCard(px, 1, u"10000001"_s, D.addDays(-1), 0, 0);
        addCard(px, 1, u"20000001"_s, D.addDays(-1), 0, 7);
        // The old daily folios cannot be closed: the folio table is missing.
        px.exec(u"DROP TABLE RES"_s);
        const QStringList kayip = px.rows(u"SELECT KARTNO FROM KAYIPKART"_s);
        QVERIFY_THROWS_EXCEPTION(std::exception, dm.GunlukHazirlik());
        QCOMPARE(px.rows(u"SELECT KARTNO FROM KAYIPKART"_s), kayip);
        QCOMPARE(px.rows(u"SELECT DURUM FROM GIRIS"_s), QStringList({ u"GIRIS"_s }));
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRISKART"_s), 2);
        QVERIFY(!dm.state().SonHazirlikTarihi.isValid());

        vp::park::ensureParkTables(px.sdm().DB);
        VP_VERIFY_SQL(dm.GunlukHazirlik());
        QCOMPARE(px.rows(u"SELECT KARTNO FROM KAYIPKART"_s), QStringList({ u"10000001"_s }));
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRISKART"_s), 3);
        QCOMPARE(dm.state().SonHazirlikTarihi, D);
    }

    // Sixteen desks prepare the same new day at once: one of them turns the day over and makes
    // its rows and says so, the others wait for it and find the same folios and person.
    void desksAtOnce_data() { engineRows("desks at once"); }
    void desksAtOnce()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        constexpr int Desks = 16;
        const QDate prev = D.addDays(-1);
        px.setStoredDate(D);
        addEntry(px, 1, u"GIRIS"_s, prev);
        for (int i = 1; i <= 3; ++i)
            addCard(px, 1, u"1000000%1"_s.arg(i), prev, 0, 0); // not returned
        addCard(px, 1, u"20000001"_s, prev, 0, 7); // member card
        addFolio(px, 500, u"TKARTGUN"_s, u"I"_s, prev);
        px.sdm().WriteConfigValue(u"Uye"_s, u"Sezon Sonu Tarihi"_s, u"31.10.2026"_s);

        QList<vp::test::DeskStart> desks;
        for (int n = 0; n < Desks; ++n) {
            desks << vp::test::deskOn(px.core, n, u"prepare"_s);
            desks.last().pauseMs = 2;
        }
        const QList<vp::test::DeskEnd> ends = vp::test::runDesks(desks);
        QStringList found;
        QStringList messages;
        for (const vp::test::DeskEnd &e : ends) {
            QVERIFY2(e.finished && e.exitCode == 0, qPrintable(e.lines.join(u'\n') + e.errors));
            found << e.linesStartingWith(u"result"_s);
            messages << e.linesStartingWith(u"message"_s);
        }

        QCOMPARE(px.rows(u"SELECT KARTNO FROM KAYIPKART ORDER BY KARTNO"_s),
            QStringList({ u"10000001"_s, u"10000002"_s, u"10000003"_s }));
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRISKART WHERE PUYENO=7"_s), 2);
        QCOMPARE(px.rows(u"SELECT DURUM, CITARIHI FROM RES WHERE ODANO='TKARTGUN' ORDER BY KNO"_s),
            QStringList({ u"I|2026-07-10"_s, u"O|2026-07-09"_s }));
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM RES WHERE ODANO='TKARTSEZON'"_s), 1);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM REZKISI WHERE AD='PARK' AND SOYAD='GUNLUK'"_s), 1);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM PKARTTIP"_s), 8);
        const QString same
            = px.value(u"SELECT KNO FROM RES WHERE ODANO='TKARTGUN' AND DURUM='I'"_s).toString()
            + u' ' + px.value(u"SELECT KNO FROM RES WHERE ODANO='TKARTSEZON'"_s).toString() + u' '
            + px.value(u"SELECT REZKISIID FROM REZKISI WHERE AD='PARK'"_s).toString();
        QCOMPARE(found, QStringList(Desks, same));
        QCOMPARE(messages.count(u"GUNLUK FOLYO Oluşturuldu."_s), 1);
        QCOMPARE(messages.count(u"SEZONLUK FOLYO Oluşturuldu."_s), 1);
        QCOMPARE(messages.size(), 2);
    }

    // With two daily folios on the day (left from before), the one with the lowest number is the
    // day's folio, whatever order the engine reads them in.
    void firstDailyFolio_data() { engineRows("first folio"); }
    void firstDailyFolio()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        px.setStoredDate(D);
        addFolio(px, 41, u"TKARTGUN"_s, u"I"_s, D);
        addFolio(px, 40, u"TKARTGUN"_s, u"I"_s, D);
        dmState().GunlukOdaKodu = u"TKARTGUN"_s;
        QCOMPARE(GunlukFolyoBul(px.sdm(), D), 40);
        VP_VERIFY_SQL(px.dm->GunlukHazirlik());
        QCOMPARE(px.dm->state().GunlukFolyoKno, 40);
        QCOMPARE(px.count(u"SELECT KNO FROM REZKISI WHERE AD='PARK'"_s), 40);
    }

    // Years of entries, cards and folios are reached through their indexes: no statement of the
    // preparation reads a whole table of them. SQLite's planner shows it on small tables.
    void usesIndexes()
    {
        VP_PARK_DAY_FIXTURE(px, u"sqlite"_s);
        px.setStoredDate(D);
        vp::sql::SqlConnection &c = px.sdm().DB;
        QStringList statements;
        auto previous = c.onWillExecute;
        c.onWillExecute = [&](vp::sql::SqlConnection &conn, const QString &tsql) {
            statements << tsql;
            if (previous)
                previous(conn, tsql);
        };
        VP_VERIFY_SQL(px.dm->GunlukHazirlik());
        c.onWillExecute = previous;
        const QStringList big { u"GIRIS"_s, u"GIRISKART"_s, u"KAYIPKART"_s, u"RES"_s, u"REZKISI"_s,
            u"K"_s, u"G"_s, u"L"_s, u"N"_s };
        int checked = 0;
        for (const QString &tsql : std::as_const(statements)) {
            const QString head = tsql.trimmed().left(6).toUpper();
            if (head != u"INSERT"_s && head != u"UPDATE"_s && head != u"SELECT"_s)
                continue;
            if (!tsql.contains(u"GIRIS"_s) && !tsql.contains(u"RES"_s)
                && !tsql.contains(u"KAYIPKART"_s) && !tsql.contains(u"REZKISI"_s))
                continue;
            QSqlQuery q;
            VP_VERIFY_SQL(q = c.native(u"EXPLAIN QUERY PLAN "_s + c.dialect().translate(tsql).sql));
            while (q.next()) {
                const QString step = q.value(3).toString();
                const QStringList words = step.split(u' ');
                const bool fullScan = words.value(0) == u"SCAN"_s && !step.contains(u"USING"_s)
                    && big.contains(words.value(1));
                QVERIFY2(!fullScan, qPrintable(step + u" in "_s + tsql));
            }
            ++checked;
        }
        QVERIFY(checked >= 10);
    }

    // A season end that is not a date stops the preparation with a message naming the setting;
    // the day is prepared once the setting is mended.
    void badSeasonEnd_data() { engineRows("season end"); }
    void badSeasonEnd()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        TFDM &dm = *px.dm;
        px.setStoredDate(D);
        px.sdm().WriteConfigValue(u"Uye"_s, u"Sezon Sonu Tarihi"_s, u"31/10/2026"_s);
        try {
            dm.GunlukHazirlik();
            QFAIL("the preparation went on");
        } catch (const std::invalid_argument &e) {
            QVERIFY(QString::fromUtf8(e.what()).contains(u"Sezon Sonu Tarihi"_s));
        }
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM RES WHERE ODANO='TKARTSEZON'"_s), 0);
        QVERIFY(!dm.state().SonHazirlikTarihi.isValid());
        px.sdm().WriteConfigValue(u"Uye"_s, u"Sezon Sonu Tarihi"_s, u"31.10.2026"_s);
        VP_VERIFY_SQL(dm.GunlukHazirlik());
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM RES WHERE ODANO='TKARTSEZON'"_s), 1);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM RES WHERE ODANO='TKARTGUN'"_s), 1);
        QCOMPARE(dm.state().SonHazirlikTarihi, D);
    }
};

VP_TEST_MAIN_WITH_DESKS(TstTfdmHazirlik, deskOperations)
#include "tst_tfdm_hazirlik.moc"
