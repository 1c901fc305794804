// Entry sales at several desks at once, each desk a program of its own on the shared database,
// on SQLite and PostgreSQL: every sale gets an entry, cards and an invoice number of its own;
// one card, one promotion code, one group code or one web order's tickets meeting at two desks
// are sold once and the other desk is told why.
#include "core/loginstate.h"
#include "core/sqlquote.h"
#include "park/girissatis.h"
#include "tests/park/girissupport.h"
#include "tests/park/parkdesks.h"
#include "tests/park/parkfixture.h"

#include <QSqlQuery>
#include <QtTest>

#include <set>

using namespace Qt::StringLiterals;
using namespace vp::park;

namespace {

/// The desk's sales, one after the other: each has its cards and, when it has one, a code
/// read into it; "agency" sales are agency entries of the web agency with an invoice.
void sell(vp::test::Desk &d)
{
    TFDM &dm = *d.dm;
    dm.GunlukHazirlik();
    const bool agency = d.args.value(u"agency"_s).toBool();
    for (const QJsonValue &v : d.args.value(u"sales"_s).toArray()) {
        const QJsonObject sale = v.toObject();
        TGirisSatis s(dm, agency ? GirisAcenta : GirisYerliMunferit);
        s.FormuHazirla();
        if (!agency) {
            s.giris.AD = u"Masa"_s;
            s.giris.SOYAD = u"Misafir"_s;
            s.giris.VATNO = u"12345678901"_s;
            s.giris.ADRES = u"Lara"_s;
            s.giris.sayilar.TKISI = 2;
            s.FiyatHesapla();
        }
        const QString code = sale.value(u"code"_s).toString();
        if (!code.isEmpty()) {
            const int before = int(s.promosyonlar.size());
            s.PromosyonKoduGir(code);
            if (s.promosyonlar.size() == before) {
                d.report(u"result"_s, u"refused"_s);
                continue;
            }
        }
        TKartOkuma cards(dm, s.giris.sayilar);
        bool read = true;
        for (const QJsonValue &c : sale.value(u"cards"_s).toArray())
            read = cards.KartOku(c.toString()) && read;
        if (!read) {
            d.report(u"result"_s, u"refused"_s);
            continue;
        }
        const bool saved = agency ? s.AcentaGirisiKaydet(true, cards)
                                  : s.MunferitKaydet({ 200, u"TL"_s }, u"90"_s, cards);
        d.report(u"result"_s, saved ? u"saved "_s + QString::number(s.sonGirisId()) : u"refused"_s);
    }
}

QHash<QString, vp::test::DeskOperation> deskOperations() { return { { u"sell"_s, sell } }; }

QJsonArray cards(const QStringList &numbers)
{
    QJsonArray a;
    for (const QString &n : numbers)
        a.append(n);
    return a;
}

} // namespace

class TstGirisDesks : public QObject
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

    // Four desks sell three walk-in sales each at once: twelve entries with ids, invoice numbers
    // and new codes of their own, each card on its own entry.
    void distinctSales_data()
    {
        vp::test::addEngineColumn();
        for (const QString &e : vp::test::testEngines())
            vp::test::newEngineRow(e, "four desks");
    }
    void distinctSales()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm));
        constexpr int Desks = 4;
        constexpr int SalesEach = 3;
        QList<vp::test::DeskStart> desks;
        for (int n = 0; n < Desks; ++n) {
            QJsonArray sales;
            for (int i = 0; i < SalesEach; ++i)
                sales.append(QJsonObject { { u"cards"_s,
                    cards(vp::test::cardRun(10000100 + (n * SalesEach + i) * 2, 2)) } });
            vp::test::DeskStart d
                = vp::test::deskOn(px.core, n, u"sell"_s, { { u"sales"_s, sales } });
            d.pauseMs = 2;
            desks << d;
        }
        const QList<vp::test::DeskEnd> ends = vp::test::runDesks(desks);
        QStringList results;
        for (const vp::test::DeskEnd &e : ends) {
            QVERIFY2(e.finished && e.exitCode == 0, qPrintable(e.lines.join(u'\n') + e.errors));
            results << e.linesStartingWith(u"result"_s);
        }
        constexpr int Sales = Desks * SalesEach;
        QCOMPARE(results.filter(u"saved"_s).size(), Sales);

        std::set<int> ids;
        std::set<int> numbers;
        QSqlQuery q = px.sdm().DB.query(
            u"SELECT G.GIRISID, F.FATNO FROM GIRIS G INNER JOIN OTEL_FATURA F ON F.FATID=G.FATID"_s);
        while (q.next()) {
            ids.insert(q.value(0).toInt());
            numbers.insert(q.value(1).toInt());
        }
        QCOMPARE(int(ids.size()), Sales);
        QCOMPARE(*ids.rbegin(), Sales);
        QCOMPARE(int(numbers.size()), Sales);
        QCOMPARE(px.count(u"SELECT COUNT(DISTINCT KARTNO) FROM GIRISKART"_s), Sales * 2);
        // Each entry holds its own two cards, three postings and two new codes.
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRIS G WHERE (SELECT COUNT(*) FROM GIRISKART K "_s
                          u"WHERE K.GIRISID=G.GIRISID)<>2 OR (SELECT COUNT(*) FROM FOLYOISL F "_s
                          u"WHERE F.CARIID=G.GIRISID)<>3"_s),
            0);
        QCOMPARE(px.count(u"SELECT COUNT(DISTINCT GIRISPROMKODU) FROM GIRISPROM"_s), Sales * 2);
        QCOMPARE(px.value(u"SELECT SUM(BORC) FROM FOLYOISL"_s).toDouble(), 0.0);
    }

    // Two desks meet on one card, one returning guest's code, one agency group code or one web
    // order: one sale is saved, the other desk is told and saves nothing.
    void sameAtTwoDesks_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("agency");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("sameCards");
        QTest::addColumn<QString>("told");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "one card")
                << false << QString() << true << u" no'lu Kart Bugün Kullanımda."_s;
            vp::test::newEngineRow(e, "one promotion code")
                << false << u"345678"_s << false << u" Tarihinde Kullanılmış. GirisID:"_s;
            vp::test::newEngineRow(e, "one group code")
                << false << u"7000150"_s << false << u" Tarihinde Kullanılmış. GirisID:"_s;
            vp::test::newEngineRow(e, "one web order")
                << true << QString::fromUtf16(vp::test::WebOrderQr) << false
                << u" tarihinde kullanılmış. GirisID:"_s;
        }
    }
    void sameAtTwoDesks()
    {
        QFETCH(QString, engine);
        QFETCH(bool, agency);
        QFETCH(QString, code);
        QFETCH(bool, sameCards);
        QFETCH(QString, told);
        VP_PARK_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::test::seedEntrySales(px.sdm(), *px.dm));
        const QString issued = px.day(px.sdm().ProgramDate().addDays(-10));
        px.exec(u"INSERT INTO GIRIS (GIRISID, DURUM, ILKTARIH) VALUES (900, 'ARSIV', %1)"_s.arg(
            issued));
        px.exec(u"INSERT INTO GIRISPROM (GIRISPROMID, GIRISID, GIRISPROMKODU) VALUES "_s
                u"(901, 900, '345678')"_s);
        QList<vp::test::DeskStart> desks;
        for (int n = 0; n < 2; ++n) {
            const int first = sameCards ? 0 : n * 10;
            const QStringList numbers = agency ? QStringList { QString::number(10000700 + first),
                QString::number(30000700 + first), QString::number(20000700 + first),
                QString::number(20000701 + first) }
                                               : vp::test::cardRun(10000700 + first, 2);
            const QJsonObject sale { { u"cards"_s, cards(numbers) }, { u"code"_s, code } };
            vp::test::DeskStart d = vp::test::deskOn(px.core, n, u"sell"_s,
                { { u"agency"_s, agency }, { u"sales"_s, QJsonArray { sale } } });
            d.pauseMs = 5;
            desks << d;
        }
        const QList<vp::test::DeskEnd> ends = vp::test::runDesks(desks);
        QStringList results;
        QStringList messages;
        for (const vp::test::DeskEnd &e : ends) {
            QVERIFY2(e.finished && e.exitCode == 0, qPrintable(e.lines.join(u'\n') + e.errors));
            results << e.linesStartingWith(u"result"_s);
            messages << e.linesStartingWith(u"message"_s);
        }
        QCOMPARE(results.filter(u"saved"_s).size(), 1);
        QCOMPARE(results.count(u"refused"_s), 1);
        QVERIFY2(!messages.filter(told).isEmpty(), qPrintable(messages.join(u'\n')));
        const QString id = results.filter(u"saved"_s).first().section(u' ', 1);
        // Only the saved sale is in the database.
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRIS WHERE GIRISID<>900"_s), 1);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRISKART WHERE GIRISID<>"_s + id), 0);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE CARIID<>"_s + id), 0);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA"_s), 1);
        if (agency)
            QCOMPARE(px.count(u"SELECT SUM(KULLANILAN) FROM ONLINEBILET"_s), 4);
        else if (!code.isEmpty())
            QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRISPROM WHERE GIRISPROMKODU="_s
                         + SqlQuote(code) + u" AND KULGIRISID="_s + id),
                code == u"345678"_s ? 2 : 1);
    }
};

VP_TEST_MAIN_WITH_DESKS(TstGirisDesks, deskOperations)
#include "tst_girisdesks.moc"
