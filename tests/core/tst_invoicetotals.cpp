// The VAT totals of an invoice: from gross amounts (what was collected stays the total) and from
// typed nets with withholding, rounded to cents once per VAT rate.
#include "core/invoicetotals.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

/// "rate:amount[:withholding]" separated by blanks.
QList<vp::VatLine> lines(const QString &text)
{
    QList<vp::VatLine> out;
    for (const QString &item : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList p = item.split(u':');
        out << vp::VatLine { p.value(0).toDouble(), p.value(1).toDouble(), p.value(2).toDouble() };
    }
    return out;
}

/// Ten significant digits: an unrounded VAT shows, the rest of a binary sum does not.
QString number(double x) { return QString::number(x, 'g', 10); }

/// The groups as "rate:net:vat" and "=" with TOPLAM, KDV and GTOPLAM.
QString text(const vp::InvoiceTotals &t)
{
    QStringList parts;
    for (const vp::VatGroup &g : t.groups)
        parts << number(g.rate) + u':' + number(g.net) + u':' + number(g.vat);
    parts << u"= "_s + number(t.toplam) + u' ' + number(t.kdv) + u' ' + number(t.gtoplam);
    return parts.join(u' ');
}

} // namespace

class TstInvoiceTotals : public QObject
{
    Q_OBJECT

private slots:
    void totals_data()
    {
        QTest::addColumn<bool>("gross");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Three tens at 18 %: one net for the rate, so the total is what was collected.
        QTest::newRow("gross/three tens at 18")
            << true << u"18:10 18:10 18:10"_s << u"18:25.42:4.58 = 25.42 4.58 30"_s;
        QTest::newRow("gross/mixed rates") << true << u"18:118 8:54 18:10 0:5 1:20.20"_s
                                           << u"0:5:0 1:20:0.2 8:50:4 18:108.47:19.53 = "
                                              u"183.47 23.73 207.2"_s;
        QTest::newRow("gross/a return")
            << true << u"18:-10"_s << u"18:-8.47:-1.53 = -8.47 -1.53 -10"_s;
        QTest::newRow("gross/withholding does not apply")
            << true << u"20:120:50"_s << u"20:100:20 = 100 20 120"_s;
        QTest::newRow("gross/no lines") << true << QString() << u"= 0 0 0"_s;
        // Typed nets: the VAT of a rate is rounded once, from the rate's nets.
        QTest::newRow("nets/three nets at 18")
            << false << u"18:8.47 18:8.47 18:8.47"_s << u"18:25.41:4.57 = 25.41 4.57 29.98"_s;
        QTest::newRow("nets/rounded per rate, not per line")
            << false << u"18:0.03 18:0.03 18:0.03"_s << u"18:0.09:0.02 = 0.09 0.02 0.11"_s;
        QTest::newRow("nets/half withheld")
            << false << u"20:1000:50"_s << u"20:1000:100 = 1000 100 1100"_s;
        QTest::newRow("nets/withholding on one line of a rate")
            << false << u"18:100:90 18:50 8:33.33"_s
            << u"8:33.33:2.67 18:150:10.8 = 183.33 13.47 196.8"_s;
    }
    void totals()
    {
        QFETCH(bool, gross);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const vp::InvoiceTotals t = gross ? vp::invoiceTotalsFromGross(lines(input))
                                          : vp::invoiceTotalsFromNets(lines(input));
        QCOMPARE(text(t), expected);
        QCOMPARE(t.gtoplam, t.toplam + t.kdv);
    }
};

QTEST_GUILESS_MAIN(TstInvoiceTotals)
#include "tst_invoicetotals.moc"
