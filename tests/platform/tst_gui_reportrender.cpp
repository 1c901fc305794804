// Painting prepared pages: a page at 96 dpi against a golden picture (within a tolerance, with
// probes at known points), the PDF's pages, sizes and embedded fonts, JPEG and BMP pictures,
// printing to a printer that is a file, and the screen's text measurer.
#include "platform/report/gui/qttextmeasurer.h"
#include "platform/report/gui/reportoutput.h"
#include "platform/report/gui/reportpainter.h"
#include "reporttestsupport.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::report;
using vp::test::addBand;
using vp::test::addListPage;
using vp::test::fileBytes;

namespace {

// Fonts named by their installed face, so that the picture does not depend on what a machine
// puts in place of Arial.
const QString Face = u"DejaVu Sans"_s;

// Margins of 5 mm leave 70 by 50 mm, about 264 by 189 pixels at 96 dpi, which is why the title and
// the rule are 264 wide. Three rows need 30 + 3 * 20 + 10 = 100 pixels and fit on one page; twelve
// need 280 and take two.
PreparedReport sample(const TextMeasurer &measurer, int rows = 3)
{
    Report r;
    r.datasets << u"frDB"_s;
    Page &p = addListPage(r);
    p.paperWidth = 80;
    p.paperHeight = 60;
    p.leftMargin = p.rightMargin = p.topMargin = p.bottomMargin = 5;
    Band &title = addBand(p, BandKind::ReportTitle, u"ReportTitle1"_s, 30);
    ReportObject &t = r.addMemo(title, 0, 0, 264, 26, u"Günlük Satış"_s);
    t.font = { Face, 14, true, false, false, u"#FFFFFF"_s };
    t.fill = u"#800000"_s;
    t.hAlign = HAlign::Center;
    t.vAlign = VAlign::Center;
    Band &data = addBand(p, BandKind::MasterData, u"MasterData1"_s, 20, u"frDB"_s);
    ReportObject &name = r.addMemo(data, 0, 0, 160, 20, u"[frDB.\"ADI\"]"_s);
    name.font = { Face, 9, false, false, false, {} };
    name.frame.bottom = true;
    // Starts 4 pixels after the name column and ends at 264, flush with the title and the rule, so
    // the bottom frames of a row show a small gap between the columns.
    ReportObject &amount = r.addMemo(data, 164, 0, 100, 20, u"[frDB.\"TUTAR\"]"_s);
    // Reads name after another memo has been added, so the reference from the first addMemo has to
    // stay valid while the report grows.
    amount.font = name.font;
    amount.hAlign = HAlign::Right;
    amount.format = { DisplayFormat::Kind::Numeric, u"%2.2n"_s, {}, {} };
    amount.frame.bottom = true;
    Band &footer = addBand(p, BandKind::Footer, u"Footer1"_s, 10);
    ReportObject &line = r.addObject(footer, ObjectKind::Line, u"Line"_s);
    line.left = 0;
    // Four pixels below the top of the footer; pagePicture adds the same 4 when it works out where
    // to look for the rule.
    line.top = 4;
    line.width = 264;
    line.frame.width = 2;
    line.frame.color = u"#0000FF"_s;
    MemoryDataSource d({ u"ADI"_s, u"TUTAR"_s }, { FieldType::Text, FieldType::Float });
    for (int i = 1; i <= rows; ++i)
        d.addRow({ u"Şezlong %1"_s.arg(i), i * 1250.5 });
    ReportEngine engine(r, measurer);
    engine.bindDataSource(u"frDB"_s, &d);
    PreparedReport out;
    out.name = u"Satış"_s;
    engine.prepare(out);
    return out;
}

// Counts the page objects in the raw bytes. The [^s] leaves out the page tree: "/Type /Page"
// followed by a line break counts, "/Type /Pages" does not. Latin-1 turns each byte into one
// character, so the binary parts of the file do no harm.
int countPages(const QByteArray &pdf)
{
    static const QRegularExpression re(u"/Type\\s*/Page[^s]"_s);
    return int(QString::fromLatin1(pdf).count(re));
}

} // namespace

// The tests share sample() and differ in where its pages go: an image, a PDF, picture files or a
// printer. The row count picks the case, 3 rows for one page and 12 for two.
class TestReportRender : public QObject
{
    Q_OBJECT
private slots:
    void pagePicture();
    void pdf();
    void pictures_data();
    void pictures();
    void printToFile();
    void measurer();
};

void TestReportRender::pagePicture()
{
    const QtTextMeasurer measurer;
    const PreparedReport r = sample(measurer);
    QCOMPARE(r.pageCount(), 1);
    const QImage image = renderPage(r.pages[0]);
    // 80 mm at 96 dpi is 302.4 pixels and 60 mm is 226.8, rounded to 302 and 227.
    QCOMPARE(image.size(), QSize(302, 227));

    // Probes: the paper, the title's fill, the rows' bottom frames and the blue rule.
    QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
    // The title begins at the 5 mm margin, about 18.9 pixels, so this point lies just inside its
    // corner and well left of the centred text.
    QCOMPARE(image.pixelColor(22, 22), QColor(0x80, 0x00, 0x00));
    // The bottom of the first row: 18.9 + 30 + 20 is 68.9, rounded to 69. The thin frame may fall
    // on either side of that edge, so one dark pixel out of the two is enough.
    const int frameY = qRound(pixelsFromMm(5) + 30 + 20);
    QVERIFY(image.pixelColor(60, frameY - 1).lightness() < 128
        || image.pixelColor(60, frameY).lightness() < 128);
    // The rule lies below the title and three rows: 18.9 + 30 + 60 + 4 is 112.9, rounded to 113.
    const int ruleY = qRound(pixelsFromMm(5) + 30 + 3 * 20 + 4);
    QCOMPARE(image.pixelColor(100, ruleY).blue(), 255);
    // White paper has full blue too, so only the low red value tells the rule from an empty page.
    QVERIFY(image.pixelColor(100, ruleY).red() < 64);

    const QString golden = vp::test::reportData(u"render/sample-page.png"_s);
    // With the variable set to 1 the golden picture is replaced first and the comparison below
    // then reads the new file, so in such a run only the probes above judge the page.
    if (qEnvironmentVariable("VP_UPDATE_GOLDEN") == u"1"_s)
        image.save(golden);
    const QImage expected(golden);
    // Has to come before the loop, which reads both images at the same coordinates. A golden
    // picture that cannot be loaded has size 0 by 0 and stops the test here.
    QCOMPARE(expected.size(), image.size());
    int differing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor a = image.pixelColor(x, y);
            const QColor b = expected.pixelColor(x, y);
            // The channel that differs most decides, and a pixel counts only above 64. One percent
            // of 302 * 227 pixels is 685, so up to 684 such pixels pass.
            const int d = qMax(qAbs(a.red() - b.red()),
                qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
            if (d > 64)
                ++differing;
        }
    // Anti-aliasing may differ a little between font rasterisers; the layout may not.
    QVERIFY2(differing < image.width() * image.height() / 100,
        qPrintable(u"%1 pixels differ"_s.arg(differing)));
}

void TestReportRender::pdf()
{
    const QtTextMeasurer measurer;
    const PreparedReport r = sample(measurer, 12);
    QCOMPARE(r.pageCount(), 2);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"satis.pdf"_s);
    QString error;
    QVERIFY2(exportPdf(r, path, &error), qPrintable(error));
    const QByteArray pdf = fileBytes(path);
    QVERIFY(pdf.startsWith("%PDF-"));
    QCOMPARE(countPages(pdf), 2);
    // 80 x 60 mm in whole points.
    static const QRegularExpression mediaBox(u"/MediaBox \\[0 0 227(\\.0+)? 170(\\.0+)?\\]"_s);
    QCOMPARE(QString::fromLatin1(pdf).count(mediaBox), 2);
    // FontFile2 is the PDF key for an embedded TrueType font, so the text does not depend on the
    // fonts of the reader's machine.
    QVERIFY(pdf.contains("/FontFile2"));
    QVERIFY(pdf.contains("DejaVuSans"));

    // A report without pages has to be refused instead of giving an empty PDF.
    QVERIFY(!exportPdf(PreparedReport(), dir.filePath(u"bos.pdf"_s), &error));
}

void TestReportRender::pictures_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArray>("signature");
    // The signature is how the file begins, so the test sees that the format follows the kind and
    // not just the extension in the name.
    QTest::newRow("jpeg") << int(ExportKind::Jpeg) << u"jpg"_s << QByteArray("\xFF\xD8");
    QTest::newRow("bmp") << int(ExportKind::Bmp) << u"bmp"_s << QByteArray("BM");
}

void TestReportRender::pictures()
{
    QFETCH(int, kind);
    QFETCH(QString, extension);
    QFETCH(QByteArray, signature);
    const QtTextMeasurer measurer;
    QTemporaryDir dir;
    QString error;

    const PreparedReport one = sample(measurer);
    const QString single = dir.filePath(u"tek."_s + extension);
    QVERIFY2(exportReport(one, ExportKind(kind), single, &error), qPrintable(error));
    QVERIFY(fileBytes(single).startsWith(signature));
    // A single page keeps the given file name and has the same pixel size as renderPage gives in
    // pagePicture.
    QCOMPARE(QImage(single).size(), QSize(302, 227));

    const PreparedReport two = sample(measurer, 12);
    QVERIFY(exportReport(two, ExportKind(kind), dir.filePath(u"iki."_s + extension), &error));
    // With more than one page each gets its own file, numbered from 1 before the extension:
    // iki.jpg becomes iki_1.jpg and iki_2.jpg.
    QVERIFY(QFile::exists(dir.filePath(u"iki_1."_s + extension)));
    QVERIFY(QFile::exists(dir.filePath(u"iki_2."_s + extension)));
}

void TestReportRender::printToFile()
{
    const QtTextMeasurer measurer;
    const PreparedReport r = sample(measurer, 12);
    QTemporaryDir dir;
    QString error;
    PrintOptions options;
    // A file path in place of a printer name sends the job to that file as a PDF, so its pages can
    // be counted without a real printer.
    options.printerName = dir.filePath(u"yazici.pdf"_s);
    QVERIFY2(printReport(r, options, nullptr, &error), qPrintable(error));
    QCOMPARE(countPages(fileBytes(options.printerName)), 2);

    options.printerName = dir.filePath(u"sayfa2.pdf"_s);
    // Pages count from 1 and both ends belong to the range, so 2 to 2 prints one page of the two.
    options.fromPage = 2;
    options.toPage = 2;
    QVERIFY(printReport(r, options, nullptr, &error));
    QCOMPARE(countPages(fileBytes(options.printerName)), 1);

    options.printerName = u"Olmayan Yazıcı"_s;
    QVERIFY(!printReport(r, options, nullptr, &error));
    // The message has to contain the name that was asked for, so that the user can tell which
    // printer is missing.
    QCOMPARE(error, u"Olmayan Yazıcı yazıcısı bulunamadı"_s);
}

void TestReportRender::measurer()
{
    const QtTextMeasurer m;
    const Font font { Face, 10, false, false, false, {} };
    const double narrow = m.textWidth(font, u"iii"_s);
    const double wide = m.textWidth(font, u"WWW"_s);
    QVERIFY(narrow > 0 && wide > narrow);
    Font bold = font;
    bold.bold = true;
    QVERIFY(m.textWidth(bold, u"WWW"_s) > wide);
    // 10 pt at 96 dpi: a line somewhat above 13 pixels.
    QVERIFY(m.lineHeight(font) > 13 && m.lineHeight(font) < 20);
    const QStringList lines = m.breakLines(font, u"bir iki üç dört beş altı"_s, 60, true);
    QVERIFY(lines.size() > 1);
    // Joining the lines with single spaces gives the text back, so breaks fall only between words
    // and lose nothing but the space there. Without wrapping, the next check, the same text stays
    // one line although it is wider than 60.
    QCOMPARE(lines.join(u' '), u"bir iki üç dört beş altı"_s);
    QCOMPARE(m.breakLines(font, u"bir iki üç dört beş altı"_s, 60, false).size(), 1);
}

QTEST_MAIN(TestReportRender)
#include "tst_gui_reportrender.moc"
