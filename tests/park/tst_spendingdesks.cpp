// Two desks at once on one spending card, each desk a program of its own on the shared database,
// on SQLite and PostgreSQL: two credits both count, two refunds pay the credit once, and a
// product sale meeting a refund never leaves the card owing after its credit was paid out.
#include "park/creditloading.h"
#include "park/creditrefund.h"
#include "park/productsale.h"
#include "park/spendingcarddesk.h"
#include "tests/park/parkdaysupport.h"
#include "tests/park/parkdesks.h"
#include "tests/park/spendingcardsupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::park;

namespace {

const QString Card = QString::fromUtf16(vp::test::GuestSpendingCard);

/// One operation of the desk on the guest's card: "credit" loads `amount` TL, "refund" pays the
/// credit left back, "product" sells a hat for `amount`.
void onCard(vp::test::Desk &d)
{
    TFDM &dm = *d.dm;
    dm.GunlukHazirlik();
    const QString what = d.args.value(u"what"_s).toString();
    const double amount = d.args.value(u"amount"_s).toDouble();
    bool done = false;
    if (what == u"product"_s) {
        ProductSale sale(dm);
        d.ui.answers = { true };
        done = sale.readCard(Card) && sale.sell(u"Şapka"_s, u"54,"_s + QString::number(amount));
    } else {
        SpendingCardDesk desk(dm);
        desk.refundTab = what == u"refund"_s;
        const DeskCardRead read = desk.readCard(Card);
        if (what == u"credit"_s && read == DeskCardRead::MoreCredit) {
            CreditLoading c(dm, Card, EkKrediFisi, false);
            c.prepare(desk.folyoNo(), desk.record.ADI, desk.record.SOYAD);
            c.setAmount(amount);
            done = c.KrediOnayla() && c.save();
        } else if (what == u"refund"_s && read == DeskCardRead::Refund) {
            CreditRefund r(dm);
            if (r.start(desk.record) == RefundStart::Ready) {
                d.ui.answers = { true };
                done = r.confirm() && r.refund();
            }
        }
    }
    d.report(u"result"_s, done ? what : u"refused"_s);
}

QHash<QString, vp::test::DeskOperation> deskOperations() { return { { u"card"_s, onCard } }; }

} // namespace

class TstSpendingDesks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    void init() { vp::test::loginCashier(); }

    // The guest has 100 TL credit and a hat of 25 TL; two desks act on the card at the same
    // moment. `outcomes` lists what may come out as "desk1,desk2" results sorted, `balances`
    // the balances of the card the database may be left with.
    void sameCard_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("outcomes");
        QTest::addColumn<QStringList>("balances");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "two credits")
                << u"credit"_s << u"credit"_s << QStringList { u"credit,credit"_s }
                << QStringList { u"-175"_s };
            vp::test::newEngineRow(e, "two refunds")
                << u"refund"_s << u"refund"_s << QStringList { u"refund,refused"_s }
                << QStringList { u"0"_s };
            // The sale first: the refund pays what is left, or is told the balance changed.
            // The refund first: the sale finds no credit.
            vp::test::newEngineRow(e, "product and refund")
                << u"product"_s << u"refund"_s
                << QStringList { u"product,refund"_s, u"product,refused"_s, u"refund,refused"_s }
                << QStringList { u"0"_s, u"-5"_s };
        }
    }
    void sameCard()
    {
        QFETCH(QString, engine);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, outcomes);
        QFETCH(QStringList, balances);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(px.setStoredDate(vp::test::SpendingDay));
        VP_VERIFY_SQL(vp::test::seedSpendingCards(px.sdm(), *px.dm, QString()));
        SpendingCardDesk desk(*px.dm);
        int person = 0;
        VP_VERIFY_SQL(person = vp::test::issueGuestCard(*px.dm, desk));
        QVERIFY(person > 0);
        VP_VERIFY_SQL(QVERIFY(vp::test::loadCredit(desk, Card, 100)));
        ProductSale sale(*px.dm);
        VP_VERIFY_SQL(QVERIFY(sale.readCard(Card)));
        px.core.ui.answers = { true };
        VP_VERIFY_SQL(QVERIFY(sale.sell(u"Şapka"_s, u"54,25"_s)));

        QList<vp::test::DeskStart> desks;
        for (const auto &[n, what] : { std::pair { 0, first }, { 1, second } }) {
            const double amount = what == u"credit"_s ? 50 : what == u"product"_s ? 70 : 0;
            vp::test::DeskStart d = vp::test::deskOn(
                px.core, n, u"card"_s, { { u"what"_s, what }, { u"amount"_s, amount } });
            d.pauseMs = 3;
            desks << d;
        }
        const QList<vp::test::DeskEnd> ends = vp::test::runDesks(desks);
        QStringList results;
        for (const vp::test::DeskEnd &e : ends) {
            QVERIFY2(e.finished && e.exitCode == 0, qPrintable(e.lines.join(u'\n') + e.errors));
            results << e.linesStartingWith(u"result"_s);
        }
        results.sort();
        QVERIFY2(outcomes.contains(results.join(u',')), qPrintable(results.join(u',')));

        const QString id = QString::number(person);
        const QString balance
            = px.rows(u"SELECT SUM(BORC) FROM FOLYOISL WHERE RECID="_s + id).value(0);
        QVERIFY2(balances.contains(balance), qPrintable(balance));
        // Credit is paid out once and only as it stood: after a refund nothing is left on the
        // card, and the refund is what the credit was at that moment.
        const int refunds
            = px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE IADE='E' AND RECID="_s + id);
        QCOMPARE(refunds, int(results.contains(u"refund"_s)));
        if (refunds == 1)
            QCOMPARE(balance, u"0"_s);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE DEPT='54' AND RECID="_s + id),
            1 + int(results.contains(u"product"_s)));
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE IT=2 AND RECID="_s + id),
            int(results.count(u"credit"_s)));
    }
};

VP_TEST_MAIN_WITH_DESKS(TstSpendingDesks, deskOperations)
#include "tst_spendingdesks.moc"
