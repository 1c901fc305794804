// Currencies and daily rates: rate texts, file dates and addresses of the central-bank readers,
// the bank files (the Turkish bank's real file served over HTTP on 127.0.0.1), the store with the
// commission in one transaction, the copies of the rate entry, the old-rate lock and the old-lira
// conversion, on SQLite and PostgreSQL.
#include "core/userinteraction.h"
#include "park/kurlar.h"
#include "tests/core/coresupport.h"
#include "tests/park/parkdesks.h"
#include "tests/park/ratefileserver.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using vp::test::engineRows;
using namespace vp::park;

namespace {

// Returns an empty string when the variable is unset or the file is absent. The tests that need
// the real file take that as the sign to skip themselves, so a machine without the reference data
// reports a skip and not a failure.
QString validationFile()
{
    const QString dir = qEnvironmentVariable("VP_VALIDATION_DIR");
    const QString path = dir + u"/tcmb/today-2015-12-04.xml"_s;
    // The folder is tested as well as the file because an unset variable would turn the path into
    // one at the root of the file system, which must not be picked up by chance.
    return !dir.isEmpty() && QFile::exists(path) ? path : QString();
}

// A file that cannot be opened gives an empty array, the same as an empty file. Callers first get
// the path from validationFile, which has already checked that it exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Both helpers read the first value of the query. A null converts to 0, so a check that expects 0
// does not tell a null from a stored zero.
int count(TFSDM &sdm, const QString &sql) { return sdm.DB.scalar(sql).toInt(); }
double value(TFSDM &sdm, const QString &sql) { return sdm.DB.scalar(sql).toDouble(); }

/// DOVIZ and DOVIZISL as text, to tell that nothing changed.
QString snapshot(TFSDM &sdm)
{
    // Both queries are sorted, since SQL promises no row order without it and two snapshots of
    // unchanged tables could otherwise differ as text.
    QString text;
    auto set = sdm.OpenQueryOnConnection(u"SELECT KODU, ADI, TCMBKODU FROM DOVIZ ORDER BY KODU"_s);
    for (int r = 0; r < set->recordCount(); ++r)
        text += set->valueAt(r, 0).toString() + u'|' + set->valueAt(r, 1).toString() + u'\n';
    set = sdm.OpenQueryOnConnection(
        u"SELECT KODU, KUR1, KUR2, KUR3 FROM DOVIZISL ORDER BY KODU, TARIH"_s);
    for (int r = 0; r < set->recordCount(); ++r)
        text += set->valueAt(r, 0).toString() + u'|' + set->valueAt(r, 1).toString() + u'|'
            + set->valueAt(r, 3).toString() + u'\n';
    return text;
}

// Gives the seven rate columns of one currency on one day as a single line with four decimals, so
// a test can compare a whole row at once. The order is that of the SELECT: KUR1 to KUR4, then the
// three bank columns. Nulls appear as 0.0000.
QString rateRow(TFSDM &sdm, const QDate &day, const QString &code)
{
    auto set = sdm.OpenQueryOnConnection(
        u"SELECT KUR1, KUR2, KUR3, KUR4, MBDOVSATIS, MBEFALIS, MBEFSATIS FROM DOVIZISL WHERE TARIH="_s
        + sdm.SqlDateLiteral(day) + u" AND KODU='"_s + code + u'\'');
    // With no row or with duplicates the text becomes, for example, "rows: 2". It can match no
    // expected rate line, and the failed comparison then shows how many rows there were.
    if (set->recordCount() != 1)
        return u"rows: "_s + QString::number(set->recordCount());
    QStringList values;
    for (int c = 0; c < 7; ++c)
        values << QString::number(set->valueAt(0, c).toDouble(), 'f', 4);
    return values.join(u' ');
}

/// The desks of these tests "store" the rates of 2 March 2026 as the Turkish reader's screen
/// does, the question answered yes.
QHash<QString, vp::test::DeskOperation> deskOperations()
{
    // USD and GBP leave the third and fourth boxes empty, which is a valid input, so the operation
    // also runs the path for empty fields. The one scripted answer covers the one question that
    // storeTcmb asks. The reported word is what desksAtOnce counts later.
    return { { u"store"_s, [](vp::test::Desk &d) {
                  RateTable rates;
                  rates.insert(u"USD"_s, { u"30.0000"_s, u"30.1000"_s, u""_s, u""_s });
                  rates.insert(u"EUR"_s, { u"32.5"_s, u"32.7"_s, u"32.4"_s, u"32.9"_s });
                  rates.insert(u"GBP"_s, { u"40.1"_s, u"40.3"_s, u""_s, u""_s });
                  RateStore store(*d.sdm);
                  d.ui.answers = { true };
                  d.report(u"result"_s,
                      store.storeTcmb(QDate(2026, 3, 2), rates) ? u"stored"_s : u"refused"_s);
              } } };
}

} // namespace

class TstKurlar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    // Point and comma are both accepted as the decimal sign, and blanks are dropped even inside
    // the number, so " 3 ,15 " is 3.15. Thousands separators are refused, because "1.234,56" has
    // two signs. Exponents and letters are refused too, which keeps the accepted texts to plain
    // decimals.
    void rateTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("number");
        QTest::newRow("point") << u"2.8921"_s << true << 2.8921;
        QTest::newRow("comma") << u"2,8921"_s << true << 2.8921;
        QTest::newRow("blanks") << u" 3 ,15 "_s << true << 3.15;
        QTest::newRow("whole") << u"12"_s << true << 12.0;
        QTest::newRow("empty") << u""_s << false << 0.0;
        QTest::newRow("two signs") << u"1.234,56"_s << false << 0.0;
        QTest::newRow("letters") << u"2.89x"_s << false << 0.0;
        QTest::newRow("sql") << u"1);DROP TABLE DOVIZ"_s << false << 0.0;
        QTest::newRow("exponent") << u"1e300"_s << false << 0.0;
    }
    void rateTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, number);
        // An empty optional means the text is no rate. The empty text belongs there as well:
        // treating an empty box as 0 is left to the stores, not to this conversion.
        const std::optional<double> v = KurMetniSayiyaCevir(text);
        QCOMPARE(v.has_value(), valid);
        if (valid)
            QCOMPARE(*v, number);
    }

    void fileDates_data()
    {
        QTest::addColumn<QDate>("chosen");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("file");
        QTest::addColumn<bool>("today");
        // The dates are fixed: 18 December 2026 is a Friday, the 20th a Sunday and the 22nd a
        // Tuesday, so the weekend cases do not depend on the day the test runs.
        const QDate fri(2026, 12, 18);
        const QDate sun(2026, 12, 20);
        const QDate tue(2026, 12, 22);
        QTest::newRow("today morning: today's file")
            << tue << QDateTime(tue, QTime(10, 0)) << tue << true;
        // From the afternoon on, today's rates come from the dated file of the day before, here
        // Monday the 21st, and the today flag is off although the chosen day is today.
        QTest::newRow("today afternoon: yesterday's dated file")
            << tue << QDateTime(tue, QTime(16, 0)) << tue.addDays(-1) << false;
        // The day before Sunday is Saturday, and a weekend day is stepped back to Friday. The time
        // of day makes no difference here, as the next row shows.
        QTest::newRow("sunday afternoon: friday")
            << sun << QDateTime(sun, QTime(16, 0)) << fri << false;
        QTest::newRow("sunday morning: friday")
            << sun << QDateTime(sun, QTime(9, 0)) << fri << false;
        QTest::newRow("an earlier day: the day before")
            << fri << QDateTime(tue, QTime(9, 0)) << fri.addDays(-1) << false;
        // One day back from Monday the 21st is Sunday the 20th, which is moved on to Friday the
        // 18th.
        QTest::newRow("monday from tuesday: friday")
            << QDate(2026, 12, 21) << QDateTime(tue, QTime(9, 0)) << fri << false;
    }
    void fileDates()
    {
        QFETCH(QDate, chosen);
        QFETCH(QDateTime, now);
        QFETCH(QDate, file);
        QFETCH(bool, today);
        const RateFile f = rateFileFor(chosen, now);
        QCOMPARE(f.tarih, file);
        QCOMPARE(f.bugun, today);
    }

    // Checks pure address building; nothing is downloaded. The dated file of 4 December 2015
    // serves for each bank, so the different date patterns can be compared side by side.
    void addresses()
    {
        RateReaderSettings s;
        s.tcmbBaseUrl = u"https://bank.example/kurlar/"_s;
        s.tcmbTodayUrl = u"https://bank.example/kurlar/today.html"_s;
        s.azBaseUrl = u"https://az.example/currencies/"_s;
        s.kktcBaseUrl = u"https://kktc.example"_s;
        s.kktcTodayUrl = u"https://kktc.example/kur/gunluk.xml"_s;
        s.mainCurrency = u"TL"_s;
        const RateFile dated { QDate(2015, 12, 4), false };
        s.xml = true;
        // The folder is year and month, the file name day, month and year: 201512/04122015. The
        // base address ends in a slash and the path is appended to it.
        QCOMPARE(s.tcmbAddress(dated), u"https://bank.example/kurlar/201512/04122015.xml"_s);
        // For today's file in XML the date is ignored and a fixed name under the base address is
        // used, not tcmbTodayUrl, which serves the HTML form below.
        QCOMPARE(s.tcmbAddress({ QDate::currentDate(), true }),
            u"https://bank.example/kurlar/today.xml"_s);
        s.xml = false;
        QCOMPARE(s.tcmbAddress(dated), u"https://bank.example/kurlar/201512/04122015.html"_s);
        QCOMPARE(s.tcmbTodayAddress(), u"https://bank.example/kurlar/today.html"_s);
        // This base address has no slash at its end, unlike the other two, so the slash before the
        // year folder comes from kktcAddress.
        QCOMPARE(s.kktcAddress(dated), u"https://kktc.example/kur2015/kur04122015.xml"_s);
        QCOMPARE(s.kktcAddress({ QDate::currentDate(), true }), s.kktcTodayUrl);
        // With the manat as main currency the same call turns to the other bank's address and date
        // pattern. It gives an .xml name although xml is still false from the lines above.
        s.mainCurrency = u"AZN"_s;
        QCOMPARE(s.tcmbAddress(dated), u"https://az.example/currencies/04.12.2015.xml"_s);
    }

    // The bank's real file: the nine currencies' boxes; a cut or foreign file gives nothing.
    void tcmbFile()
    {
        const QString path = validationFile();
        if (path.isEmpty())
            QSKIP("the reference rate file is not present (VP_VALIDATION_DIR)");
        const QByteArray data = readFile(path);
        const std::optional<RateTable> t = parseTcmbXml(data);
        QVERIFY(t);
        // The four boxes keep the file's own text, so "2.8921" is compared as a string. Turning it
        // into a number happens when the rates are stored.
        QCOMPARE(
            t->value(u"USD"_s), (RateBoxes { u"2.8921"_s, u"2.8973"_s, u"2.8901"_s, u"2.9016"_s }));
        QCOMPARE(t->value(u"EUR"_s)[0], u"3.1464"_s);
        QCOMPARE(t->value(u"GBP"_s)[3], u"4.3925"_s);
        // Checks the table against the program's own currency list, so a currency added there must
        // also occur in the reference file for this test to pass.
        for (const TcmbCurrency &d : tcmbCurrencies())
            QVERIFY2(t->contains(d.kodu), qPrintable(d.kodu));

        // Half a file still holds complete currency elements at its start. The parser must give
        // nothing rather than those, or a broken download would be stored as a day with some
        // currencies missing.
        QVERIFY(!parseTcmbXml(data.left(data.size() / 2)));
        // A well-formed page without rates, such as a maintenance notice, is refused as well;
        // being readable as markup is not enough.
        QVERIFY(!parseTcmbXml("<html><body>Bakım</body></html>"));
        QVERIFY(!parseTcmbXml(QByteArray()));
    }

    void htmlAndAzerbaijaniFiles()
    {
        // Columns 5, 12, 19, 26 with a width of 6.
        const QString page = u"<pre>\nxx\nUSD/TRY 2.8921 2.8973 2.8901 2.9016 ABD\n"_s
                             u"EUR/TRY 3.1464 3.1520        3.1567\nRUB/TRY 0.0424\n</pre>"_s;
        // The starts count from 1: "USD/TRY " fills eight characters, so the first rate begins at
        // 9, and each next one is seven further, six for the number and one blank.
        const RateTable t = parseTcmbHtml(page, { 9, 16, 23, 30 }, 6);
        QCOMPARE(
            t.value(u"USD"_s), (RateBoxes { u"2.8921"_s, u"2.8973"_s, u"2.8901"_s, u"2.9016"_s }));
        // The euro row is blank at column 23, and the rate at column 30 stays in the fourth box.
        // Splitting the row at blanks would have moved 3.1567 into the third.
        QCOMPARE(t.value(u"EUR"_s), (RateBoxes { u"3.1464"_s, u"3.1520"_s, u""_s, u"3.1567"_s }));
        // The rouble row holds a first rate and nothing more, and it gives no entry at all instead
        // of one with three empty boxes.
        QVERIFY(!t.contains(u"RUB"_s));

        // The euro entry has no Nominal on purpose, to show that the parser can do without it. The
        // metal entry stands in a group of another type and must not come out as a currency.
        const QByteArray az = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ValCurs>"
                              "<ValType Type=\"Bank metallari\"><Valute Code=\"XAU\"><Value>3000"
                              "</Value></Valute></ValType><ValType Type=\"Xarici valyutalar\">"
                              "<Valute Code=\"USD\"><Nominal>1</Nominal><Value>1.7</Value></Valute>"
                              "<Valute Code=\"EUR\"><Value>1.8512</Value></Valute></ValType>"
                              "</ValCurs>";
        const std::optional<RateTable> a = parseAzXml(az);
        QVERIFY(a);
        QVERIFY(!a->contains(u"XAU"_s));
        // This bank states one value per currency, and the parser copies it into all four boxes so
        // that the stores can treat every table alike.
        QCOMPARE(a->value(u"USD"_s), (RateBoxes { u"1.7"_s, u"1.7"_s, u"1.7"_s, u"1.7"_s }));
        QCOMPARE(a->value(u"EUR"_s)[2], u"1.8512"_s);
        // The last 20 bytes are exactly the two closing tags, so each currency is still complete
        // in what remains. The file is refused all the same.
        QVERIFY(!parseAzXml(az.left(az.size() - 20)));
    }

    // The installation's transformation names the row element and the six fields.
    void kktcFile()
    {
        // A name with @ is read from an attribute of the row element, one without it from a child
        // element. Field 1 is the code, field 2 the name and fields 3 to 6 the four rates; the
        // line starting with # is skipped.
        const std::optional<KktcTransform> d = parseKktcTransform(
            u"# KKTC\nrow=KUR\nfield1=@KOD\nfield2=ADI\nfield3=DA\nfield4=DS\nfield5=EA\nfield6=ES\n"_s);
        QVERIFY(d);
        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><KURLAR>"
                               "<KUR KOD=\"USD\"><ADI>ABD DOLARI</ADI><DA>30.0000</DA>"
                               "<DS>30.1000</DS><EA>29.9</EA><ES>30.2</ES></KUR>"
                               "<KUR KOD=\"GBP\"><ADI>STERLIN</ADI><DA>40</DA><DS>40.2</DS>"
                               "<EA>39.9</EA><ES>40.3</ES><X>1</X></KUR></KURLAR>";
        const std::optional<QList<KktcRate>> rows = parseKktcXml(xml, *d);
        QVERIFY(rows);
        QCOMPARE(rows->size(), 2);
        QCOMPARE(rows->at(0).kodu, u"USD"_s);
        QCOMPARE(rows->at(0).adi, u"ABD DOLARI"_s);
        // The second row has an extra element that the transformation does not name, and the rates
        // around it are unaffected.
        QCOMPARE(rows->at(1).kurlar,
            (std::array<QString, 4> { u"40"_s, u"40.2"_s, u"39.9"_s, u"40.3"_s }));
        // Removing ten bytes takes the closing root tag and the last character of the final row's
        // end tag, so the first row is intact but the result is still nothing.
        QVERIFY(!parseKktcXml(xml.left(xml.size() - 10), *d));
        // Two of the six fields are named here. A transformation with gaps is refused as a whole,
        // before any file is read with it.
        QVERIFY(!parseKktcTransform(u"row=KUR\nfield1=@KOD\nfield2=ADI"_s));
    }

    // With the commission included, buying is the rate divided by 1.03: 30 / 1.03 = 29.1262. With
    // it deducted, buying is 30 * 0.97 = 29.1. Selling is 30 * 1.03 = 30.9 in both cases, so the
    // flag affects buying alone.
    void commission_data()
    {
        QTest::addColumn<bool>("included");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("buying");
        QTest::addColumn<double>("selling");
        QTest::newRow("included") << true << 30.0 << 29.1262 << 30.9;
        QTest::newRow("deducted") << false << 30.0 << 29.1 << 30.9;
        QTest::newRow("selling 30.1") << true << 30.1 << 29.2233 << 31.003;
    }
    void commission()
    {
        QFETCH(bool, included);
        QFETCH(double, rate);
        QFETCH(double, buying);
        QFETCH(double, selling);
        CommissionSettings k;
        k.oran = 3;
        k.dahil = included;
        // Results are rounded to this many decimals, which is why 29.12621... is expected as
        // 29.1262.
        k.basamak = 4;
        QCOMPARE(k.alis(rate), buying);
        QCOMPARE(k.satis(rate), selling);
    }

    // One million old lira make one new lira, rounded to two decimals with a half going up:
    // 1235000 gives 1.235 and so 1.24, while 1234999 stays at 1.23.
    void oldLira_data()
    {
        QTest::addColumn<double>("tl");
        QTest::addColumn<double>("ytl");
        QTest::newRow("rounded down") << 1234567.0 << 1.23;
        QTest::newRow("rounded up") << 1235000.0 << 1.24;
        QTest::newRow("just below half") << 1234999.0 << 1.23;
        QTest::newRow("whole") << 2500000.0 << 2.5;
    }
    void oldLira()
    {
        QFETCH(double, tl);
        QFETCH(double, ytl);
        QCOMPARE(tlToYtl(tl), ytl);
        QCOMPARE(ytlToTl(2.5), 2500000.0);
    }

    // The reader's way: the dated file over HTTP, parsed and stored with the commission; today's
    // file when the dated one is missing; a second store of the day is refused as a whole.
    void storeFromServer_data() { engineRows("store"); }
    void storeFromServer()
    {
        QFETCH(QString, engine);
        const QString path = validationFile();
        if (path.isEmpty())
            QSKIP("the reference rate file is not present (VP_VALIDATION_DIR)");
        vp::test::RateFileServer server;
        server.put(u"kurlar/201512/04122015.xml"_s, readFile(path));
        QVERIFY(server.start());
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;

        // The settings are read as the program reads them, and then the base address alone is
        // pointed at the local server, so tcmbAddress still builds the path that the server was
        // given.
        RateReaderSettings s = RateReaderSettings::read(sdm);
        s.tcmbBaseUrl = server.url(u"kurlar/"_s);
        const QString url = s.tcmbAddress({ QDate(2015, 12, 4), false });
        RateDownloader downloads(sdm);
        int pauses = 0;
        // The wait between attempts is replaced by a counter. The test then runs without real
        // delays and can tell how often the downloader tried.
        downloads.pause = [&](int) { ++pauses; };
        QVERIFY(downloads.UrlReachable(url));
        QVERIFY(!downloads.UrlReachable(server.url(u"kurlar/201512/05122015.xml"_s)));
        // The reachable address adds no pause, and the missing one accounts for all ten, so
        // reachability is given up after a fixed number of attempts.
        QCOMPARE(pauses, 10);
        // A failed download shows a message and returns an empty array. It does not throw, and
        // parseTcmbXml turns such an array into no table.
        QVERIFY(downloads.SayfaGetir(server.url(u"yok.xml"_s)).isEmpty());
        QCOMPARE(
            fx.ui.messages.last(), u"<"_s + server.url(u"yok.xml"_s) + u"> Sayfa Açılamadı."_s);
        const QByteArray data = downloads.SayfaGetir(url);
        const std::optional<RateTable> rates = parseTcmbXml(data);
        QVERIFY(rates);

        const QDate day(2015, 12, 4);
        RateStore store(sdm);
        // The bank calls the euro EUR while this database keeps it as EURO. The call returns the
        // code in use, and the rates stored below are expected under that code.
        VP_VERIFY_SQL(QCOMPARE(store.prepareEuroCode(), u"EURO"_s));
        // Declined: nothing is written.
        fx.ui.answers = { false };
        // Taken after prepareEuroCode, so that anything the preparation writes does not count as a
        // change made by the declined store.
        const QString before = snapshot(sdm);
        QVERIFY(!store.storeTcmb(day, *rates));
        QCOMPARE(snapshot(sdm), before);

        fx.ui.answers = { true };
        VP_VERIFY_SQL(QVERIFY(store.storeTcmb(day, *rates)));
        QCOMPARE(
            fx.ui.messages.last(), u"04.12.2015 Tarihli Kurlar Aktarılacaktır; Onaylayınız."_s);
        // Buying 2.8921 / 1.03, selling 2.8973 * 1.03, then the bank's four rates.
        QCOMPARE(
            rateRow(sdm, day, u"USD"_s), u"2.8079 2.9842 2.8921 2.8921 2.8973 2.8901 2.9016"_s);
        QCOMPARE(
            rateRow(sdm, day, u"EURO"_s), u"3.0548 3.2466 3.1464 3.1464 3.1520 3.1442 3.1567"_s);
        // A row under the bank's own code would give the euro two sets of rates for the same day.
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM DOVIZISL WHERE KODU='EUR'"_s), 0);
        QCOMPARE(count(sdm,
                     u"SELECT COUNT(*) FROM DOVIZ WHERE KODU IN ('USD','EURO','GBP','CHF',"
                     "'DKK','NOK','SEK','SAR','RUB')"_s),
            9);
        QCOMPARE(sdm.DB.scalar(u"SELECT ADI FROM DOVIZ WHERE KODU='CHF'"_s).toString(),
            u"ISVICRE FRANGI"_s);
        // The nine are the bank's currencies. The main currency gets its row on the program date,
        // not on this day in 2015, and so is not counted here.
        QCOMPARE(
            count(sdm, u"SELECT COUNT(*) FROM DOVIZISL WHERE TARIH="_s + sdm.SqlDateLiteral(day)),
            9);
        // The main currency is worth 1 of itself. The first 27 characters are four numbers of six
        // characters and the three blanks between them, which leaves the bank columns out of the
        // comparison.
        QCOMPARE(
            rateRow(sdm, sdm.ProgramDate(), u"TL"_s).left(27), u"1.0000 1.0000 1.0000 1.0000"_s);

        // The second store of the day is refused before the question.
        const QString stored = snapshot(sdm);
        // An answer is laid ready but must stay unused. Its presence in the list after the call
        // proves that no question was asked before the refusal.
        fx.ui.answers = { true };
        QVERIFY(!store.storeTcmb(day, *rates));
        QCOMPARE(
            fx.ui.messages.last(), u"Bu Tarihte Kur Zaten Var Öncelikle Bu Kayıtları Siliniz!"_s);
        QCOMPARE(fx.ui.answers.size(), 1);
        QCOMPARE(snapshot(sdm), stored);
    }

    // A bad rate text or a failing insert in the middle leaves both tables as they were.
    void storeIsAllOrNothing_data() { engineRows("atomic"); }
    void storeIsAllOrNothing()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        const QDate day(2026, 3, 2);
        RateTable rates;
        rates.insert(u"USD"_s, { u"30.0000"_s, u"30.1000"_s, u""_s, u""_s });
        rates.insert(u"EUR"_s, { u"32.5"_s, u"32.7"_s, u"32.4"_s, u"32.9"_s });
        // The buying rate with a comma is valid, so it is the selling text that stops the store.
        // The message must name GBP, which tells the user which currency to look at.
        rates.insert(u"GBP"_s, { u"40,1"_s, u"40.3;DELETE FROM DOVIZ"_s, u""_s, u""_s });
        RateStore store(sdm);
        const QString before = snapshot(sdm);
        fx.ui.answers = { true };
        QVERIFY(!store.storeTcmb(day, rates));
        QVERIFY(fx.ui.messages.last().contains(u"GBP"_s));
        QCOMPARE(snapshot(sdm), before);

        // GBP's currency row cannot be inserted: USD and EUR, written before it, go too.
        rates[u"GBP"_s][1] = u"40.3"_s;
        // The index makes currency names unique and the row below takes the name that the store
        // would give GBP. The text checks now pass, so the failure comes from the database in the
        // middle of the writing and only a rollback can restore the tables.
        VP_VERIFY_SQL(sdm.DB.execute(u"CREATE UNIQUE INDEX UX_DOVIZ_ADI ON DOVIZ (ADI)"_s));
        VP_VERIFY_SQL(
            sdm.DB.execute(u"INSERT INTO DOVIZ (KODU, ADI) VALUES ('XGBP', 'INGILIZ STERLINI')"_s));
        // A new snapshot is needed because the XGBP row was added by the test itself and has to
        // survive the failed store.
        const QString withIndex = snapshot(sdm);
        fx.ui.answers = { true };
        QVERIFY(!store.storeTcmb(day, rates));
        QCOMPARE(snapshot(sdm), withIndex);

        // With the rate file in order the day is stored, the commission on the stated rates.
        VP_VERIFY_SQL(sdm.DB.execute(u"DELETE FROM DOVIZ WHERE KODU='XGBP'"_s));
        // The setting names the column whose value goes into KUR3. USD then gets its selling rate
        // 30.1000 there, where the buying rate 30.0000 stands without the setting.
        sdm.WriteConfigValue(u"Kur"_s, u"KUR3 Yerine Kullanılacak Kur Tipi"_s, u"MBDOVSATIS"_s);
        fx.ui.answers = { true };
        VP_VERIFY_SQL(QVERIFY(store.storeTcmb(day, rates)));
        QCOMPARE(rateRow(sdm, day, u"USD"_s),
            u"29.1262 31.0030 30.1000 30.0000 30.1000 0.0000 0.0000"_s);
        // This test never calls prepareEuroCode, and the euro stays under EUR, unlike in
        // storeFromServer.
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM DOVIZISL WHERE KODU='EUR'"_s), 1);
    }

    // The column named to stand in for KUR3 must be a rate column.
    void kur3StandInIsARateColumn_data() { engineRows("kur3"); }
    void kur3StandInIsARateColumn()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // The value is no column name, so it must not reach the UPDATE or INSERT text. The store
        // ignores it and still succeeds.
        sdm.WriteConfigValue(
            u"Kur"_s, u"KUR3 Yerine Kullanılacak Kur Tipi"_s, u"KUR3=0, KODU='X' WHERE 1=1 --"_s);
        RateTable rates;
        rates.insert(u"USD"_s, { u"30"_s, u"30.1"_s, u""_s, u""_s });
        RateStore store(sdm);
        fx.ui.answers = { true };
        VP_VERIFY_SQL(QVERIFY(store.storeTcmb(QDate(2026, 3, 2), rates)));
        // Picks the third value, KUR3. It is the buying rate 30.0000, the same as when nothing is
        // set.
        QCOMPARE(rateRow(sdm, QDate(2026, 3, 2), u"USD"_s).section(u' ', 2, 2), u"30.0000"_s);
    }

    // Sixteen desks store the same day's rates at once: one stores them, every other is refused
    // with the program's message (not an error of the engine), and each rate is there once.
    void desksAtOnce_data() { engineRows("desks at once"); }
    void desksAtOnce()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        constexpr int Desks = 16;
        QList<vp::test::DeskStart> desks;
        for (int n = 0; n < Desks; ++n) {
            // Each desk runs the "store" operation from deskOperations with the same day and
            // rates, so all of them compete for the same rows.
            desks << vp::test::deskOn(fx, n, u"store"_s);
            desks.last().pauseMs = 5;
        }
        QStringList results;
        QStringList messages;
        for (const vp::test::DeskEnd &e : vp::test::runDesks(desks)) {
            QVERIFY2(e.finished && e.exitCode == 0, qPrintable(e.lines.join(u'\n') + e.errors));
            results << e.linesStartingWith(u"result"_s);
            const QStringList shown = e.linesStartingWith(u"message"_s);
            QVERIFY(!shown.isEmpty());
            // The last message is compared, not the first: a desk that got its question before
            // another one stored the day shows the question and then the refusal.
            if (e.linesStartingWith(u"result"_s) == QStringList { u"refused"_s })
                QCOMPARE(
                    shown.last(), u"Bu Tarihte Kur Zaten Var Öncelikle Bu Kayıtları Siliniz!"_s);
            messages << shown;
        }
        QCOMPARE(results.count(u"stored"_s), 1);
        QCOMPARE(results.count(u"refused"_s), Desks - 1);
        // These are the two texts a desk may show. An error message from the database engine, such
        // as one about a lock or a duplicate key, would be a third and fails the test.
        const QStringList ours { u"02.03.2026 Tarihli Kurlar Aktarılacaktır; Onaylayınız."_s,
            u"Bu Tarihte Kur Zaten Var Öncelikle Bu Kayıtları Siliniz!"_s };
        for (const QString &m : std::as_const(messages))
            QVERIFY2(ours.contains(m), qPrintable(m));
        const QString day = sdm.SqlDateLiteral(QDate(2026, 3, 2));
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM DOVIZISL WHERE TARIH="_s + day), 3);
        // Counting the distinct codes next to the rows shows that the three rows are three
        // currencies, not one currency stored twice with another lost.
        QCOMPARE(count(sdm,
                     u"SELECT COUNT(*) FROM (SELECT KODU FROM DOVIZISL WHERE TARIH="_s + day
                         + u" GROUP BY KODU) K"_s),
            3);
        // The bank's currencies and the main one.
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM DOVIZ"_s), int(tcmbCurrencies().size()) + 1);
        // Every desk may find the main currency's rate missing at the same moment, yet one row for
        // it must remain.
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM DOVIZISL WHERE KODU='TL'"_s), 1);
    }

    // The Northern Cyprus store skips every currency the day already has.
    void kktcStore_data() { engineRows("kktc"); }
    void kktcStore()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        const QDate day(2026, 3, 2);
        const QList<KktcRate> rates { { u"USD"_s, u"ABD DOLARI"_s,
                                          { u"30.0000"_s, u"30.1000"_s, u"29.9"_s, u"30.2"_s } },
            { u"TRY"_s, u"TÜRK LİRASI"_s, { u"1"_s, u"1"_s, u"1"_s, u"1"_s } } };
        RateStore store(sdm);
        fx.ui.answers = { true };
        // Unlike storeTcmb, this store does not refuse a day that has rates. The second call below
        // also returns true and leaves the existing rows untouched.
        VP_VERIFY_SQL(QVERIFY(store.storeKktc(day, rates)));
        QCOMPARE(rateRow(sdm, day, u"USD"_s),
            u"29.1262 31.0030 30.0000 30.0000 30.1000 29.9000 30.2000"_s);
        QCOMPARE(sdm.DB.scalar(u"SELECT ADI FROM DOVIZ WHERE KODU='TRY'"_s).toString(),
            u"TÜRK LİRASI"_s);
        const QString stored = snapshot(sdm);
        fx.ui.answers = { true };
        VP_VERIFY_SQL(QVERIFY(store.storeKktc(day, rates)));
        QCOMPARE(snapshot(sdm), stored);
    }

    // An empty field of the Northern Cyprus file is 0, as in the Turkish bank's file, and the
    // day is stored; a field that is no rate still stores nothing.
    void kktcEmptyField_data() { engineRows("kktc empty"); }
    void kktcEmptyField()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        const QDate day(2026, 3, 2);
        QList<KktcRate> rates { { u"USD"_s, u"ABD DOLARI"_s,
                                    { u"30.0000"_s, u"30.1000"_s, u""_s, u"30.2"_s } },
            { u"GBP"_s, u"STERLIN"_s, { u"40"_s, u"40.2"_s, u" "_s, u""_s } } };
        RateStore store(sdm);
        // The list starts with two kinds of empty field, "" and a single blank. This text is put
        // over one of them first, so the refused case runs before the day has any rates.
        rates[1].kurlar[3] = u"yok"_s;
        const QString before = snapshot(sdm);
        fx.ui.answers = { true };
        QVERIFY(!store.storeKktc(day, rates));
        QCOMPARE(snapshot(sdm), before);

        // A null string counts as empty just like "" and the blank in the third box, and all of
        // them are stored as 0.
        rates[1].kurlar[3] = QString();
        fx.ui.answers = { true };
        VP_VERIFY_SQL(QVERIFY(store.storeKktc(day, rates)));
        QCOMPARE(rateRow(sdm, day, u"USD"_s),
            u"29.1262 31.0030 30.0000 30.0000 30.1000 0.0000 30.2000"_s);
        // Buying is 40 / 1.03 = 38.8350 and selling 40.2 * 1.03 = 41.4060. The empty boxes leave
        // zeros in the last two columns without affecting these.
        QCOMPARE(rateRow(sdm, day, u"GBP"_s),
            u"38.8350 41.4060 40.0000 40.0000 40.2000 0.0000 0.0000"_s);
    }

    // F2 copies every rate of the row's day to today (again when done before); F4 only the
    // currencies the next day lacks; the lock refuses rows before the program date.
    void copiesAndLock_data() { engineRows("copies"); }
    void copiesAndLock()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // The dates are relative to the real day because the program date of a new database is the
        // current date, which is checked further down before the rules are used.
        const QDate today = QDate::currentDate();
        const QDate earlier = today.addDays(-3);
        // Apart from KUR1 the columns get the fixed values 2, 3, 4 and 5, so a copied row shows
        // which columns were carried over.
        auto insert = [&](const QDate &d, const QString &code, double rate) {
            sdm.DB.execute(u"INSERT INTO DOVIZISL (TARIH, KODU, KUR1, KUR2, KUR3, KUR4, "
                           "MBDOVSATIS) VALUES ("_s
                + sdm.SqlDateLiteral(d) + u", '"_s + code + u"', "_s + QString::number(rate)
                + u", 2, 3, 4, 5)"_s);
        };
        VP_VERIFY_SQL(insert(earlier, u"USD"_s, 30));
        VP_VERIFY_SQL(insert(earlier, u"EURO"_s, 32));
        VP_VERIFY_SQL(insert(earlier.addDays(1), u"USD"_s, 31));
        QCOMPARE(sdm.ProgramDate(), today);
        RateEntryRules rules(sdm);

        // F2.
        fx.ui.answers = { false };
        QVERIFY(!rules.copyToToday(earlier));
        QCOMPARE(fx.ui.messages.last(),
            earlier.toString(u"dd.MM.yyyy"_s)
                + u" Tarihli Kurları Bugüne Kopyalamak İstiyor musunuz ?"_s);
        // Two answers for two calls, as each copy asks its own question.
        fx.ui.answers = { true, true };
        VP_VERIFY_SQL(QVERIFY(rules.copyToToday(earlier)));
        VP_VERIFY_SQL(QVERIFY(rules.copyToToday(earlier)));
        const QString onToday
            = u"SELECT COUNT(*) FROM DOVIZISL WHERE TARIH="_s + sdm.SqlDateLiteral(today);
        // Two currencies copied twice give four rows: this copy does not look for rates that today
        // already has.
        QCOMPARE(count(sdm, onToday), 4);
        // KUR4 arrives as 4 while MBDOVSATIS stays null, so this copy carries the four KUR columns
        // and not the bank's selling rate.
        QCOMPARE(count(sdm, onToday + u" AND MBDOVSATIS IS NULL AND KUR4=4"_s), 4);
        // Copying a day onto itself is stopped by an exception after the message, not by a false
        // result, which is kept for a declined question.
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, rules.copyToToday(today));
        QCOMPARE(fx.ui.messages.last(), u"Kurları almak istediğiniz güne gidiniz!"_s);

        // F4: the next day has USD already.
        fx.ui.answers = { true };
        VP_VERIFY_SQL(QVERIFY(rules.copyToNextDay(earlier)));
        QCOMPARE(fx.ui.messages.last(),
            u"Kurlar Kopyalanacak. "_s + earlier.toString(u"dd.MM.yyyy"_s) + u" >> "_s
                + earlier.addDays(1).toString(u"dd.MM.yyyy"_s) + u" Emin misiniz?"_s);
        const QString next
            = u" FROM DOVIZISL WHERE TARIH="_s + sdm.SqlDateLiteral(earlier.addDays(1));
        QCOMPARE(count(sdm, u"SELECT COUNT(*)"_s + next), 2);
        // The next day's own USD rate of 31 is kept and not replaced by the 30 of the day before;
        // the second row counted above is the added EURO.
        QCOMPARE(value(sdm, u"SELECT KUR1"_s + next + u" AND KODU='USD'"_s), 31.0);
        // This copy does take the bank's selling rate along, unlike the copy to today.
        QCOMPARE(value(sdm, u"SELECT MBDOVSATIS"_s + next + u" AND KODU='EURO'"_s), 5.0);

        // The lock.
        QVERIFY(rules.oldRateLocked(today.addDays(-1)));
        QVERIFY(!rules.oldRateLocked(today));
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, rules.checkOldRate(today.addDays(-1)));
        QCOMPARE(fx.ui.messages.last(), u"Eski Tarihli Kurlar Değiştirilemez"_s);
        // Writing 0 turns the lock off, and the same rules object sees it at the next call, so the
        // setting is not held from its construction.
        sdm.WriteConfigValue(u"Kur Oku"_s, u"Eski Tarihli Kurlar Degistirilemez"_s, u"0"_s);
        QVERIFY(!rules.oldRateLocked(today.addDays(-1)));
    }

    // The conversion dialog's scratch row lives only between create and delete.
    void scratchRow_data() { engineRows("scratch"); }
    void scratchRow()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        YtlConversionRow row(sdm);
        VP_VERIFY_SQL(row.olustur());
        // Creating the row a second time must not leave two, for instance when an earlier dialog
        // ended without deleting its row.
        VP_VERIFY_SQL(row.olustur());
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM DOVIZISL WHERE KODU='XXX'"_s), 1);
        // The caller passes both amounts, as the row does no conversion of its own. The new-lira
        // value lands in KUR2, here 1.24 for 1235000.
        VP_VERIFY_SQL(row.yaz(1235000, tlToYtl(1235000)));
        QCOMPARE(value(sdm, u"SELECT KUR2 FROM DOVIZISL WHERE KODU='XXX'"_s), 1.24);
        VP_VERIFY_SQL(row.sil());
        QCOMPARE(count(sdm, u"SELECT COUNT(*) FROM DOVIZISL WHERE KODU='XXX'"_s), 0);
    }
};

// The operations are handed to the program's entry point because the desks look up "store" by name
// in this table; a name used in a test but missing here would have nothing to run.
VP_TEST_MAIN_WITH_DESKS(TstKurlar, deskOperations)
#include "tst_kurlar.moc"
