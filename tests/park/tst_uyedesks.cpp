// Desks that meet on one card or one membership, each its own program on the shared database
// (SQLite and PostgreSQL): four members given the same member card at once, four folio guests
// given the same replacement card at once, and one membership paid at four desks at once; each
// time one desk goes through and the others are refused, with one set of rows written.
#include "core/loginstate.h"
#include "park/parkfolyo.h"
#include "park/uyekart.h"
#include "park/uyelik.h"
#include "tests/park/girissupport.h"
#include "tests/park/parkdaysupport.h"
#include "tests/park/parkdesks.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::park;

namespace {

constexpr int Desks = 4;
const QDate Day(2026, 7, 15);

/// A desk on the day the test prepared: its settings read, its folios as the test found them.
void prepare(vp::test::Desk &d)
{
    d.dm->ReadSeasonAndRateSettings();
    d.dm->ReadDepartmentCodesAndFees();
    ParkRunState &s = d.dm->state();
    s.GunlukFolyoKno = d.args.value(u"daily"_s).toInt();
    s.GunlukFolyoKisiId = d.args.value(u"collective"_s).toInt();
    s.SezonFolyoKno = d.args.value(u"season"_s).toInt();
}

QHash<QString, vp::test::DeskOperation> deskOperations()
{
    return {
        { u"card"_s,
            [](vp::test::Desk &d) {
                prepare(d);
                UyeKarti k(*d.dm);
                k.baslat = [](const QString &, const QStringList &) { return true; };
                const bool done = k.KartBas(
                    d.args.value(u"puyeNo"_s).toInt(), d.args.value(u"card"_s).toString());
                d.report(u"result"_s, done ? u"printed"_s : u"refused"_s);
            } },
        { u"replace"_s,
            [](vp::test::Desk &d) {
                prepare(d);
                const bool done = ParkFolyo(*d.dm).KartDegistir(d.args.value(u"person"_s).toInt(),
                    d.args.value(u"card"_s).toString(), KayipKartNedeni);
                d.report(u"result"_s, done ? u"replaced"_s : u"refused"_s);
            } },
        { u"pay"_s,
            [](vp::test::Desk &d) {
                prepare(d);
                const OdemeBilgisi paid { 2000, u"TL"_s, 1, 0, u"TL"_s };
                const bool done
                    = Uyelikler(*d.dm).OdemeAlAktifEt(d.args.value(u"puyemId"_s).toInt(), &paid);
                d.report(u"result"_s, done ? u"paid"_s : u"refused"_s);
            } },
    };
}

/// The entry-sale day with the member range, and a candidate of group 1 (500 a member) with a
/// spouse and two children: its PUYEMID.
int seed(vp::test::ParkDayFixture &px)
{
    px.setStoredDate(Day);
    vp::test::seedEntrySales(px.sdm(), *px.dm);
    px.exec(u"INSERT INTO KARTLAR (KARTLARID, TUR1, TUR2, BASLANGIC, BITIS) VALUES "_s
            u"(20, 'GIRIS', 'UYELIK', '55000000', '55009999')"_s);
    px.exec(u"INSERT INTO DEPART (KODU, ADI, TUR, STDGELIRGRUBU) VALUES ('78', 'Uyelik', 'B', "_s
            u"'G78')"_s);
    px.exec(u"INSERT INTO GELIRGRUP (KODU, ADI, KDV) VALUES ('G78', N'Üyelik', 18)"_s);
    px.exec(u"INSERT INTO PUYEGRUP (PUYEGRUPID, PUYEGRUP, PUYETIPIID) VALUES (1, 'Aile', 1)"_s);
    for (int kind = 1; kind <= 8; ++kind)
        px.exec(u"INSERT INTO PUYEFIYAT (PUYEFIYATID, PUYETIPIID, PUYEGRUPID, TUR, KISINO, "_s
                u"TUTAR) VALUES (%1, 1, 1, 'x', %1, 500)"_s.arg(kind));
    Uyelikler u(*px.dm);
    UyelikKaydi m = u.yeni();
    m.ADI = u"Ali"_s;
    m.SOYADI = u"Kaya"_s;
    m.PUYEGRUPID = 1;
    m.ES = 1;
    m.CCK1 = 2;
    u.kaydet(m);
    u.UyeKartlariOlustur(m.PUYEMID);
    px.messages().clear();
    return m.PUYEMID;
}

/// The operation's arguments with the day's folios the test prepared.
QJsonObject onDay(QJsonObject args)
{
    args.insert(u"daily"_s, dmState().GunlukFolyoKno);
    args.insert(u"collective"_s, dmState().GunlukFolyoKisiId);
    args.insert(u"season"_s, dmState().SezonFolyoKno);
    return args;
}

QStringList results(const QList<vp::test::DeskEnd> &ends, QStringList &messages)
{
    QStringList out;
    for (const vp::test::DeskEnd &e : ends) {
        if (!e.finished || e.exitCode != 0) {
            qWarning().noquote() << u"desk failed: "_s + e.lines.join(u'\n') + e.errors;
            return { u"desk failed"_s };
        }
        out << e.linesStartingWith(u"result"_s);
        messages << e.linesStartingWith(u"message"_s);
    }
    out.sort();
    return out;
}

} // namespace

class TstUyeDesks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    // Four members of an active membership given card 55000001 at four desks at once: one
    // card is printed, the others are told the card is another member's.
    void sameMemberCard_data() { vp::test::engineRows("same member card"); }
    void sameMemberCard()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        px.exec(u"UPDATE PUYEM SET DURUM='AKTİF'"_s);
        px.exec(u"UPDATE PUYE SET DURUM='AKTİF'"_s);
        QList<vp::test::DeskStart> desks;
        int n = 0;
        for (const QString &line : px.rows(u"SELECT PUYENO FROM PUYE ORDER BY PUYENO"_s))
            desks << vp::test::deskOn(px.core, n++, u"card"_s,
                onDay({ { u"puyeNo"_s, line.toInt() }, { u"card"_s, u"55000001"_s } }));
        QCOMPARE(desks.size(), Desks);
        QStringList messages;
        const QStringList r = results(vp::test::runDesks(desks), messages);
        QCOMPARE(r, (QStringList { u"printed"_s, u"refused"_s, u"refused"_s, u"refused"_s }));
        QCOMPARE(messages.count(u"55000001 nolu Kart Başka Bir Üyeye Verilmiş."_s), 3);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM PUYE WHERE KARTNO='55000001' AND BASILDI=1"_s), 1);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRISKART WHERE KARTNO='55000001'"_s), 1);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM REZKISI WHERE MKARTNO='55000001'"_s), 1);
    }

    // Four guests of the daily folio given replacement card 90000009 at four desks at once:
    // one holds it, the others are told another guest does.
    void sameReplacementCard_data() { vp::test::engineRows("same replacement card"); }
    void sameReplacementCard()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        const int kno = dmState().GunlukFolyoKno;
        QList<vp::test::DeskStart> desks;
        for (int i = 0; i < Desks; ++i) {
            px.exec(u"INSERT INTO REZKISI (SIRA, KNO, MKARTNO, AD) VALUES (%1, %2, '9000000%1', "_s
                    u"'Misafir')"_s.arg(i + 1)
                        .arg(kno));
            const int person
                = px.count(u"SELECT REZKISIID FROM REZKISI WHERE MKARTNO='9000000%1'"_s.arg(i + 1));
            desks << vp::test::deskOn(px.core, i, u"replace"_s,
                onDay({ { u"person"_s, person }, { u"card"_s, u"90000009"_s } }));
        }
        QStringList messages;
        const QStringList r = results(vp::test::runDesks(desks), messages);
        QCOMPARE(r, (QStringList { u"refused"_s, u"refused"_s, u"refused"_s, u"replaced"_s }));
        for (const QString &m : messages)
            QCOMPARE(m, u"90000009 nolu Kart Başka Bir Misafirde Kullanımda."_s);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM REZKISI WHERE MKARTNO='90000009'"_s), 1);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM KAYIPKART"_s), 1);
    }

    // One membership paid at four desks at once: one invoice, two postings, the others told it
    // was paid.
    void samePayment_data() { vp::test::engineRows("same payment"); }
    void samePayment()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        int id = 0;
        VP_VERIFY_SQL(id = seed(px));
        QList<vp::test::DeskStart> desks;
        for (int i = 0; i < Desks; ++i)
            desks << vp::test::deskOn(px.core, i, u"pay"_s, onDay({ { u"puyemId"_s, id } }));
        QStringList messages;
        const QStringList r = results(vp::test::runDesks(desks), messages);
        QCOMPARE(r, (QStringList { u"paid"_s, u"refused"_s, u"refused"_s, u"refused"_s }));
        for (const QString &m : messages)
            QCOMPARE(m, u"Üyelik Ödemesi Daha Önce Alınmış."_s);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA"_s), 1);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL"_s), 2);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM PUYEM WHERE FATID > 0"_s), 1);
    }
};

VP_TEST_MAIN_WITH_DESKS(TstUyeDesks, deskOperations)
#include "tst_uyedesks.moc"
