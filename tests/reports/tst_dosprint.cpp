// Print files of receipts and order bills, byte for byte, and the output kind of a receipt run.
#include "core/loginstate.h"
#include "platform/print/codepage.h"
#include "reports/dosprint.h"
#include "reports/reportstate.h"
#include "reports/textreport.h"
#include "tests/reports/reportsupport.h"
#include "tests/support/testdata.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::test;

namespace {

// Layout files are in the Windows code page.
const QByteArray LongReceiptText = "<027015>VIRODORA SU PARKI\r\n"
                                   "Fis No: [FISNO ]\r\n"
                                   "\r\n"
                                   "Ürün       Tutar\r\n"
                                   "---------- ---------\r\n"
                                   "{[ADI      ][$TUTAR   ]}\r\n"
                                   "Toplam: [$TOPLAM   ]\r\n";
// The literal is UTF-8 in the source, so it is decoded first and then encoded to one byte per
// letter. It must stay below LongReceiptText, because globals in one source file are initialised
// in order of definition.
const QByteArray LongReceipt
    = vp::print::encode(QString::fromUtf8(LongReceiptText), vp::print::AnsiCodePage);

// Creates both tables, so it can run only once per database. Row i costs i * 2.5 and the header
// holds the sum: 12 rows give 78 * 2.5 = 195.
void fillReceipt(TFSDM &sdm, int rows)
{
    VP_VERIFY_SQL(sdm.DB.execute(u"CREATE TABLE FISBAS (FISNO NVARCHAR(10), TOPLAM FLOAT)"_s));
    VP_VERIFY_SQL(
        sdm.DB.execute(u"CREATE TABLE FISSAT (SIRA INT, ADI NVARCHAR(20), TUTAR FLOAT)"_s));
    double total = 0;
    // The names carry Turkish letters so that the print files exercise the code page conversion.
    // The index is i % 4 with i starting at 1, so row 1 is "Dolap İçi" and row 4 is "Giriş".
    const QStringList names { u"Giriş"_s, u"Dolap İçi"_s, u"Şezlong"_s, u"Gözlük"_s };
    for (int i = 1; i <= rows; ++i) {
        VP_VERIFY_SQL(
            sdm.DB.execute(u"INSERT INTO FISSAT (SIRA, ADI, TUTAR) VALUES (%1, N'%2', %3)"_s.arg(i)
                               .arg(names.at(i % names.size()))
                               .arg(i * 2.5)));
        total += i * 2.5;
    }
    VP_VERIFY_SQL(
        sdm.DB.execute(u"INSERT INTO FISBAS (FISNO, TOPLAM) VALUES ('F-0042', %1)"_s.arg(total)));
}

// The number is the zero-based index, padded to two digits: "L40" is the 41st line, and index 119
// gives "L119".
QStringList numberedLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << u"L%1"_s.arg(i, 2, 10, QChar(u'0'));
    return lines;
}

} // namespace

// Covers two levels. Some tests call the byte-building functions directly with numbered lines; the
// others run PrintTextReport() on a database, with a layout in the data folder and a plain file
// standing in as the printer.
class TestDosPrint : public QObject
{
    Q_OBJECT
private slots:
    void longReceiptPrintFile()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        fillReceipt(*fx.sdm, 12);
        // The receipt of twelve rows is longer than eight lines, so the recorded file includes
        // page breaks.
        fx.sdm->WriteComputerConfigValue(u"Printer"_s, u"DOS Çıktı Satır Sayısı"_s, u"8"_s);
        putLayout(u"FISUZUN.RPF"_s, LongReceipt);
        auto header = openSet(*fx.sdm, u"SELECT * FROM FISBAS"_s);
        auto lines = openSet(*fx.sdm, u"SELECT * FROM FISSAT ORDER BY SIRA"_s);
        QTemporaryDir out;
        // The printer is given as a file path, so the bytes sent to it can be read back.
        const QString printer = out.filePath(u"yazici.prn"_s);
        vp::reportState() = vp::ReportState();
        RecordingOutputs outputs;
        QVERIFY(vp::PrintTextReport(
            *fx.sdm, outputs, u"FISUZUN.RPF"_s, header.get(), lines.get(), printer));
        QCOMPARE(outputs.viewerShows, 0);
        const QByteArray expected
            = readAll(vp::test::testDataPath(u"reports/print/long-receipt.prn"_s));
        const QByteArray actual = readAll(printer);
        // The expected bytes were read before this point, so a run that rewrites the recorded file
        // still compares with the old content. It fails if the output changed, and the next run
        // passes.
        if (qEnvironmentVariableIsSet("VP_WRITE_GOLDEN")) {
            QFile f(vp::test::testDataPath(u"reports/print/long-receipt.prn"_s));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(actual);
        }
        QCOMPARE(actual, expected);
        // The same bytes stay behind in the print file of the data folder's Temp.
        QCOMPARE(readAll(vp::dataFolder() + u"/Temp/Dokum0.Txt"_s), expected);
    }

    void pageBreaks_data()
    {
        QTest::addColumn<int>("pageLines");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<QList<int>>("feedsAfter");
        // The first page takes L00 to L54, indexes 0 to 54. The next begins with the two titles at
        // 55 and 56 and has room for 52 more lines, so its feed falls at index 108. The remaining
        // 13 lines don't fill a third page.
        QTest::newRow("P55-first-feed-after-line-54") << 55 << 120 << QList<int> { 54, 108 };
        // One line short of a full page, so the closing feed is the only one.
        QTest::newRow("P-1-lines-no-inner-feed") << 55 << 54 << QList<int> {};
        QTest::newRow("P0-no-breaks") << 0 << 120 << QList<int> {};
    }
    void pageBreaks()
    {
        QFETCH(int, pageLines);
        QFETCH(int, lineCount);
        QFETCH(QList<int>, feedsAfter);
        vp::DosPrintSettings s;
        // Keeps the condensed-print code out, so the pieces can be compared as plain text.
        s.condensed = false;
        s.pageLines = pageLines;
        const QByteArray bytes
            = vp::dosPrintBytes(numberedLines(lineCount), u"BASLIK1"_s, u"BASLIK2"_s, s);
        QList<QByteArray> lines = bytes.split('\n');
        // The bytes end in "\f\r\n", so splitting at '\n' leaves an empty piece and before it
        // "\f\r". Both are taken off here, and the loop then sees only the feeds between pages.
        QCOMPARE(lines.takeLast(), QByteArray());
        QCOMPARE(lines.takeLast(), QByteArray("\f\r"));
        QList<int> feeds;
        for (qsizetype k = 0; k < lines.size(); ++k) {
            if (lines.at(k).endsWith("\f\r")) {
                feeds << int(k);
                // value() gives an empty array past the end where at() would assert, so a missing
                // title shows up as a failed comparison.
                QCOMPARE(lines.value(k + 1), QByteArray("BASLIK1\r"));
                QCOMPARE(lines.value(k + 2), QByteArray("BASLIK2\r"));
            }
        }
        QCOMPARE(feeds, feedsAfter);
    }

    void headerFromDocument_data()
    {
        QTest::addColumn<int>("dashLine");
        QTest::addColumn<bool>("repeated");
        // The number is the zero-based index of the dash line. Here the titles sit at indexes 2
        // and 3, and are expected again at the top of page two.
        QTest::newRow("dash-line-on-line-3") << 3 << true;
        // With the titles at indexes 0 and 1 they are not repeated, so page two goes straight on
        // with L06.
        QTest::newRow("dash-line-on-line-1-not-taken") << 1 << false;
    }
    void headerFromDocument()
    {
        QFETCH(int, dashLine);
        QFETCH(bool, repeated);
        QStringList lines = numberedLines(12);
        lines[dashLine - 1] = u"Ad    Tutar"_s;
        lines[dashLine] = u"----- -- ---"_s;
        vp::DosPrintSettings s;
        s.condensed = false;
        s.pageLines = 6;
        // No titles are passed in, so the repeated ones can come only from the document's own
        // lines.
        const QList<QByteArray> out = vp::dosPrintBytes(lines, {}, {}, s).split('\n');
        QCOMPARE(out.at(5), QByteArray("L05\f\r"));
        // One comparison serves both rows: the two title lines must be there together when
        // `repeated` is true, and must not both be there when it is false.
        QCOMPARE(out.at(6) == "Ad    Tutar\r" && out.at(7) == "----- -- ---\r", repeated);
    }

    void oemCodePage()
    {
        // `condensed` keeps its default here, and the expected bytes carry 0x0F, the usual
        // condensed-print control code, before the line end. The euro sign comes out as '?'. With
        // no pages and no closing feed, nothing else is added.
        vp::DosPrintSettings s;
        s.pageLines = 0;
        s.closingFormFeed = false;
        QCOMPARE(vp::dosPrintBytes({ u"ŞşİıĞğÜüÖöÇç €"_s }, {}, {}, s),
            QByteArray("\x9E\x9F\x98\x8D\xA6\xA7\x9A\x81\x99\x94\x80\x87 ?\x0F\r\n"));
    }

    void orderBill()
    {
        vp::DosPrintSettings s;
        s.condensed = false;
        s.billFirstPageLines = 40;
        const QByteArray bytes = vp::billPrintBytes(numberedLines(70), {}, {}, s);
        // The literal is cut after \x1b because a hex escape takes in all the hex digits that
        // follow, and 'c' and '0' would be read as part of it.
        const QByteArray slip = "\f\x1b"
                                "c0\x04\r\n";
        // The first page holds L00 to L40 and the next one L41 to L60. The last nine lines end
        // with the closing feed, which makes three feeds in all.
        QVERIFY(bytes.contains("L40" + slip + "L41"));
        QVERIFY(bytes.contains("L60" + slip + "L61"));
        QCOMPARE(bytes.count('\f'), 3);

        // The cut falls right after each form feed, so a part ends with its own feed and the next
        // one starts with the escape sequence.
        const QList<QByteArray> parts = vp::billPrintParts(bytes);
        QCOMPARE(parts.size(), 3);
        QVERIFY(parts.at(0).startsWith("L00\r\n"));
        QVERIFY(parts.at(0).endsWith("L40\f"));
        // The eleven empty lines come from billPrintParts(): in the uncut bytes checked above, L41
        // follows the escape sequence directly.
        QVERIFY(parts.at(1).startsWith("\x1b"
                                       "c0\x04\r\n"
            + QByteArray("\r\n").repeated(11) + "L41\r\n"));
        QVERIFY(parts.at(2).endsWith("L69\r\n\f"));
    }

    void refusedPageLengths_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const QString pageMessage
            = u"DOS Çıktı Satır Sayısı 0 (sayfasız) ya da en az 4 olmalı; ayarı düzeltiniz."_s;
        // The bill rows below use 15 and 17, the latter being the largest value still refused.
        const QString billMessage
            = u"1.Sayfada Adisyon kalemleri sayisi en az 18 olmalı; ayarı düzeltiniz."_s;
        QTest::newRow("page-of-one-line")
            << u"FIS.RPF"_s << u"Printer"_s << u"DOS Çıktı Satır Sayısı"_s << u"1"_s << pageMessage;
        // Three is the largest refused page length other than zero, which means no pages. The two
        // repeated titles would leave hardly any room on such a page.
        QTest::newRow("page-of-three-lines-repeats-header-forever")
            << u"FIS.RPF"_s << u"Printer"_s << u"DOS Çıktı Satır Sayısı"_s << u"3"_s << pageMessage;
        QTest::newRow("bill-first-page-15")
            << u"ADISYON.RPF"_s << u"Adisyon Basimi"_s << u"1.Sayfada Adisyon kalemleri sayisi"_s
            << u"15"_s << billMessage;
        QTest::newRow("bill-first-page-17")
            << u"ADISYON.RPF"_s << u"Adisyon Basimi"_s << u"1.Sayfada Adisyon kalemleri sayisi"_s
            << u"17"_s << billMessage;
    }
    void refusedPageLengths()
    {
        QFETCH(QString, layout);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, message);
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        fillReceipt(*fx.sdm, 3);
        // Written for the receipt rows too, though it is there for the bill layout, whose
        // first-page length is under test.
        fx.sdm->WriteComputerConfigValue(
            u"Adisyon"_s, u"Epson TMU Printerda Uzun Adisyon Bas"_s, u"1"_s);
        // The page length is a setting of the computer, while the bill's first-page length goes
        // into the general settings, so each needs its own write call.
        if (section == u"Printer"_s)
            fx.sdm->WriteComputerConfigValue(section, key, value);
        else
            fx.sdm->WriteConfigValue(section, key, value);
        putLayout(layout, LongReceipt);
        auto header = openSet(*fx.sdm, u"SELECT * FROM FISBAS"_s);
        auto lines = openSet(*fx.sdm, u"SELECT * FROM FISSAT ORDER BY SIRA"_s);
        QTemporaryDir out;
        const QString printer = out.filePath(u"yazici.prn"_s);
        RecordingOutputs outputs;
        QVERIFY(!vp::PrintTextReport(*fx.sdm, outputs, layout, header.get(), lines.get(), printer));
        QVERIFY2(fx.ui.messages.contains(message), qPrintable(fx.ui.messages.join(u'\n')));
        // A refusal has to come before any output, so the printer file must not even have been
        // created.
        QVERIFY(!QFile::exists(printer));
    }

    void longBillInTwoJobs()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        // Fifty rows plus the titles and the total make the bill too long for one page.
        fillReceipt(*fx.sdm, 50);
        fx.sdm->WriteComputerConfigValue(
            u"Adisyon"_s, u"Epson TMU Printerda Uzun Adisyon Bas"_s, u"1"_s);
        putLayout(u"ADISYON.RPF"_s, LongReceipt);
        auto header = openSet(*fx.sdm, u"SELECT * FROM FISBAS"_s);
        auto lines = openSet(*fx.sdm, u"SELECT * FROM FISSAT ORDER BY SIRA"_s);
        QTemporaryDir out;
        const QString printer = out.filePath(u"yazici.prn"_s);
        RecordingOutputs outputs;
        QVERIFY(vp::PrintTextReport(
            *fx.sdm, outputs, u"ADISYON.RPF"_s, header.get(), lines.get(), printer));
        // The prompt to insert the second sheet appears once, between the two jobs, and not before
        // the first.
        QCOMPARE(fx.ui.messages.count(u"2. Adisyonu Taktiktan Sonra TAMAM a basiniz..."_s), 1);
        const QByteArray job = readAll(printer);
        // Each job ends with one feed. Both are in the same file, so the second job must not
        // overwrite the first.
        QCOMPARE(job.count('\f'), 2);
        // The feed closing the first job stands directly before the escape sequence of the second.
        // After the eleven empty lines comes "Ürün" in the printer's code page, the start of the
        // repeated column titles.
        QVERIFY(job.contains("\f\x1b"
                             "c0\x04\r\n"
            + QByteArray("\r\n").repeated(11)
            + "\x9A"
              "r\x81n"));
    }

    void receiptOutputKind_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("direct");
        QTest::addColumn<int>("listKind");
        QTest::addColumn<bool>("printed");
        for (const QString &engine : vp::test::testEngines()) {
            // The direct setting wins over the list reports' kind: the receipt is printed although
            // that kind is 0.
            vp::test::newEngineRow(engine, "direct-to-printer") << u"1"_s << 0 << true;
            vp::test::newEngineRow(engine, "direct-off-viewer") << u"0"_s << 2 << false;
            // With the direct setting off, kind 9 still goes to the printer, while kind 2 in the
            // row above opens the viewer.
            vp::test::newEngineRow(engine, "printer-kind-kept") << u"0"_s << 9 << true;
        }
    }
    void receiptOutputKind()
    {
        QFETCH(QString, engine);
        QFETCH(QString, direct);
        QFETCH(int, listKind);
        QFETCH(bool, printed);
        VP_CORE_FIXTURE(fx, engine);
        fillReceipt(*fx.sdm, 2);
        fx.sdm->WriteConfigValue(
            u"Yazici"_s, u"Siparis ve Adisyon Direk Dos Ciktisi Ver"_s, direct);
        putLayout(u"KREDI.RPF"_s, LongReceipt);
        auto header = openSet(*fx.sdm, u"SELECT * FROM FISBAS"_s);
        auto lines = openSet(*fx.sdm, u"SELECT * FROM FISSAT ORDER BY SIRA"_s);
        vp::reportState() = vp::ReportState();
        // Marked as initialised together with the kind, so that the run starts from `listKind`.
        vp::reportState().initialised = true;
        vp::reportState().ReportOutputKind = listKind;
        QTemporaryDir out;
        const QString printer = out.filePath(u"yazici.prn"_s);
        RecordingOutputs outputs;
        QVERIFY(vp::PrintTextReport(
            *fx.sdm, outputs, u"KREDI.RPF"_s, header.get(), lines.get(), printer));
        QCOMPARE(QFile::exists(printer), printed);
        // The two outputs exclude each other: a printed receipt opens no viewer, and a viewed one
        // leaves no printer file.
        QCOMPARE(outputs.viewerShows, printed ? 0 : 1);
        if (!printed)
            QCOMPARE(outputs.viewerCaption, u"KREDI.RPF"_s);
        // The receipt's kind was its own: the list reports keep theirs.
        QCOMPARE(vp::reportState().ReportOutputKind, listKind);
    }

    void folioLayoutSetting()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        fillReceipt(*fx.sdm, 2);
        // The choices in brackets are part of the key, so the text must match to the letter. The
        // value 3 selects Excel.
        fx.sdm->WriteComputerConfigValue(u"Printer"_s,
            u"Folyo ve Fatura Çıktısı (0:Ekran 1:DOS 2:Windows 3:Excel 4 :Dosya)"_s, u"3"_s);
        putLayout(u"TCIN.RPF"_s, LongReceipt);
        auto header = openSet(*fx.sdm, u"SELECT * FROM FISBAS"_s);
        auto lines = openSet(*fx.sdm, u"SELECT * FROM FISSAT ORDER BY SIRA"_s);
        vp::reportState() = vp::ReportState();
        // The printer path passed below lies in a folder that isn't expected to exist, so the run
        // can succeed only by leaving the printer alone.
        RecordingOutputs outputs;
        QVERIFY(vp::PrintTextReport(
            *fx.sdm, outputs, u"TCIN.RPF"_s, header.get(), lines.get(), u"/yok/yazici"_s));
        QCOMPARE(outputs.viewerShows, 0);
        // The workbook's name is the full layout name with .xlsx added, so the .RPF stays in it.
        // It must be the one file handed to the desktop.
        const QString workbook = QDir(TFSDM::ExportFolder()).filePath(u"TCIN.RPF.xlsx"_s);
        QVERIFY(QFile::exists(workbook));
        QCOMPARE(outputs.opened, QStringList { workbook });
    }

    void failedPrintIsReported()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        fillReceipt(*fx.sdm, 2);
        putLayout(u"KREDI.RPF"_s, LongReceipt);
        auto header = openSet(*fx.sdm, u"SELECT * FROM FISBAS"_s);
        auto lines = openSet(*fx.sdm, u"SELECT * FROM FISSAT ORDER BY SIRA"_s);
        vp::reportState() = vp::ReportState();
        RecordingOutputs outputs;
        // The folder in the path doesn't exist, so the printer file can't be opened. The run must
        // return false and name the path in its message.
        QVERIFY(!vp::PrintTextReport(*fx.sdm, outputs, u"KREDI.RPF"_s, header.get(), lines.get(),
            u"/yok/klasor/yazici.prn"_s));
        QVERIFY2(fx.ui.messages.join(u'\n').contains(
                     u"Yazıcıya gönderilemedi (/yok/klasor/yazici.prn): Error:OpenPrinter!"_s),
            qPrintable(fx.ui.messages.join(u'\n')));
    }
};

// Starts a QCoreApplication without a GUI, so the tests need no display. The moc include after it
// is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDosPrint)
#include "tst_dosprint.moc"
