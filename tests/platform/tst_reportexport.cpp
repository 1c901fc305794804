// Exports of prepared pages that need no painting: CSV, text and dot-matrix bytes against golden
// files, the workbook read back from its zip, HTML, XML and RTF, the prepared report file, and
// the dot-matrix text through the raw printing path to a file printer.
#include "platform/print/codepage.h"
#include "platform/report/exports.h"
#include "platform/report/gzip.h"
#include "reporttestsupport.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <zip.h>

using namespace Qt::StringLiterals;
using namespace vp::report;
using vp::test::addBand;
using vp::test::addListPage;
using vp::test::addMemo;
using vp::test::fileBytes;

namespace {

// Reads one entry of a zip archive into memory. An archive that does not open and a name that is
// not in it both give an empty array, so the caller notices either one at its content checks.
QByteArray zipEntry(const QString &path, const char *name)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z)
        return {};
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        zip_file_t *f = zip_fopen(z, name, 0);
        // zip_stat reports the uncompressed size, so the buffer is made that large before the read
        // and takes the entry in one call.
        out.resize(qsizetype(st.size));
        zip_fread(f, out.data(), st.size);
        zip_fclose(f);
    }
    zip_close(z);
    return out;
}

// A stock list over two small pages: Turkish letters, a text with ";" and quotes, a right
// aligned amount column, a total and the page number.
PreparedReport stockList()
{
    Report r;
    r.datasets << u"frDB"_s;
    Page &p = addListPage(r);
    // The small page makes the 18 rows run over to a second page. The page count in initTestCase()
    // and the row, page and form feed counts in the tests depend on these two sizes.
    p.paperWidth = 120;
    p.paperHeight = 100;
    Band &title = addBand(p, BandKind::ReportTitle, u"ReportTitle1"_s, 20);
    addMemo(r, title, 0, 0, 300, 16, u"Stok Listesi - Şişe ve Çay"_s);
    Band &header = addBand(p, BandKind::Header, u"Header1"_s, 16);
    header.reprintOnNewPage = true;
    addMemo(r, header, 0, 0, 60, 16, u"Kodu"_s).frame.bottom = true;
    addMemo(r, header, 70, 0, 160, 16, u"Adı"_s).frame.bottom = true;
    ReportObject &h = addMemo(r, header, 240, 0, 100, 16, u"Tutar"_s);
    h.hAlign = HAlign::Right;
    h.frame.bottom = true;
    Band &data = addBand(p, BandKind::MasterData, u"MasterData1"_s, 16, u"frDB"_s);
    addMemo(r, data, 0, 0, 60, 16, u"[frDB.\"KODU\"]"_s);
    addMemo(r, data, 70, 0, 160, 16, u"[frDB.\"ADI\"]"_s);
    ReportObject &a = addMemo(r, data, 240, 0, 100, 16, u"[frDB.\"TUTAR\"]"_s);
    a.hAlign = HAlign::Right;
    // No separators are set here, and 1234.5 still has to come out as "1.234,50", the text
    // workbook() looks for.
    a.format = { DisplayFormat::Kind::Numeric, u"%2.2n"_s, {}, {} };
    Band &footer = addBand(p, BandKind::Footer, u"Footer1"_s, 16);
    ReportObject &t = addMemo(r, footer, 240, 0, 100, 16, u"[SUM(<frDB.\"TUTAR\">,MasterData1)]"_s);
    t.hAlign = HAlign::Right;
    t.format = a.format;
    Band &pageFooter = addBand(p, BandKind::PageFooter, u"PageFooter1"_s, 16);
    addMemo(r, pageFooter, 0, 0, 340, 16, u"Sayfa [Page#]/[TotalPages#]"_s).hAlign = HAlign::Center;

    MemoryDataSource rows({ u"KODU"_s, u"ADI"_s, u"TUTAR"_s },
        { FieldType::Text, FieldType::Text, FieldType::Float });
    rows.addRow({ u"S-01"_s, u"Şişe su; 0,5 lt"_s, 1234.5 });
    rows.addRow({ u"S-02"_s, u"Çay \"demlik\""_s, 12.0 });
    // Together with the two rows above this makes 18 records. For i = 3 the code is padded to
    // "S-03" and the amount is 4.5; the whole column adds up to 1498.5.
    for (int i = 3; i <= 18; ++i)
        rows.addRow({ u"S-%1"_s.arg(i, 2, 10, QLatin1Char('0')), u"Ürün %1"_s.arg(i), i * 1.5 });
    FixedTextMeasurer measurer;
    ReportEngine engine(r, measurer);
    // The engine gets the address of the row source, so the source has to be bound before
    // prepare() and stay alive until it returns.
    engine.bindDataSource(u"frDB"_s, &rows);
    PreparedReport out;
    out.name = u"Stok"_s;
    engine.prepare(out);
    return out;
}

} // namespace

// The report is prepared once and shared by the tests. A test must leave m_report as it found it,
// because the others export it again or compare against it.
class TestReportExport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void textExports_data();
    void textExports();
    void workbook();
    void markup();
    void preparedFile();
    void dotMatrixPrinter();

private:
    PreparedReport m_report;
};

void TestReportExport::initTestCase()
{
    m_report = stockList();
    QCOMPARE(m_report.pageCount(), 2);
}

void TestReportExport::textExports_data()
{
    // The enum travels through the data table as an int and is cast back in textExports().
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("golden");
    QTest::addColumn<QByteArray>("codePage");

    QTest::newRow("csv") << int(ExportKind::Csv) << u"exports/stock.csv"_s
                         << QByteArray(vp::print::AnsiCodePage);
    QTest::newRow("text") << int(ExportKind::Text) << u"exports/stock.txt"_s
                          << QByteArray(vp::print::AnsiCodePage);
    // The dot-matrix bytes are expected in the OEM code page, while CSV and plain text use the
    // ANSI one, so the same Turkish word is looked up as different bytes.
    QTest::newRow("dot-matrix") << int(ExportKind::DotMatrix) << u"exports/stock.prn"_s
                                << QByteArray(vp::print::OemCodePage);
}

void TestReportExport::textExports()
{
    QFETCH(int, kind);
    QFETCH(QString, golden);
    QFETCH(QByteArray, codePage);
    QTemporaryDir dir;
    // The file name has no extension, so the kind argument alone decides the format.
    const QString path = dir.filePath(u"out"_s);
    QString error;
    QVERIFY2(writeExport(m_report, ExportKind(kind), path, &error), qPrintable(error));
    const QByteArray bytes = fileBytes(path);
    VP_COMPARE_GOLDEN(bytes, golden);
    // The Turkish letters in the code page of the export.
    QVERIFY(bytes.contains(vp::print::encode(u"Şişe"_s, codePage.constData())));
    // A form feed ends both pages, the last one included. The RTF export differs: it has a break
    // only between pages.
    if (ExportKind(kind) == ExportKind::DotMatrix)
        QCOMPARE(bytes.count('\f'), 2);
}

void TestReportExport::workbook()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"stok.xlsx"_s);
    QString error;
    QVERIFY2(writeExport(m_report, ExportKind::Xlsx, path, &error), qPrintable(error));
    const QString strings = QString::fromUtf8(zipEntry(path, "xl/sharedStrings.xml"));
    QVERIFY(strings.contains(u"Stok Listesi - Şişe ve Çay"_s));
    // The amount is found among the shared strings, so the workbook carries it as formatted text
    // and not as a bare number.
    QVERIFY(strings.contains(u"1.234,50"_s));
    const QByteArray sheet = zipEntry(path, "xl/worksheets/sheet1.xml");
    QXmlStreamReader r(sheet);
    int rows = 0;
    QStringList firstRowCells;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"row"_s)
            ++rows;
        // The counter goes up at the start of a row, so it still reads 3 while the cells of the
        // third row pass. That row is the first record, after the title and the header.
        if (r.isStartElement() && r.name() == u"c"_s && rows == 3)
            firstRowCells << r.attributes().value(u"r"_s).toString();
    }
    // Title, header and footer rows, the header again on page 2, the 18 rows, the total and
    // both page footers.
    QCOMPARE(rows, 1 + 2 + 18 + 1 + 2);
    // The memos of the report start at the left edges 0, 70 and 240, which gives the three columns
    // A, B and C.
    QCOMPARE(firstRowCells, (QStringList { u"A3"_s, u"B3"_s, u"C3"_s }));
    // The folder "yok" does not exist, so the export has to answer false.
    QCOMPARE(writeExport(m_report, ExportKind::Xlsx, dir.filePath(u"yok/x.xlsx"_s), &error), false);
}

void TestReportExport::markup()
{
    const QString html = QString::fromUtf8(exportHtml(m_report));
    // The pattern stops before the closing bracket of the tag, so the page element may carry more
    // attributes.
    QCOMPARE(html.count(u"<div class=\"page\""_s), 2);
    QVERIFY(html.contains(u"Çay &quot;demlik&quot;"_s));
    // The title memo is at 0,0 in the design, so the offset comes from the page. A CSS pixel is
    // 1/96 inch: 37.8 / 96 = 0.39375 inch.
    QVERIFY(html.contains(u"left:37.8px;top:37.8px;width:300px;height:16px;"_s));

    QXmlStreamReader x(exportXml(m_report));
    int pages = 0;
    QStringList row;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"page"_s)
            ++pages;
        // Four cells are the title and the three header texts. readElementText() also moves the
        // reader to the end of the cell.
        if (x.isStartElement() && x.name() == u"cell"_s && pages == 1 && row.size() < 4)
            row << x.readElementText();
    }
    // atEnd() is true after a parse error as well, so without this check a document that breaks
    // off could look complete.
    QVERIFY(!x.hasError());
    QCOMPARE(pages, 2);
    QCOMPARE(
        row, (QStringList { u"Stok Listesi - Şişe ve Çay"_s, u"Kodu"_s, u"Adı"_s, u"Tutar"_s }));

    const QByteArray rtf = exportRtf(m_report);
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1254"));
    QCOMPARE(rtf.count("\\page\n"), 1);
    // RTF positions are in twips, 1/1440 inch: 567 / 1440 = 0.39375 inch, the same place as in the
    // HTML.
    QVERIFY(rtf.contains("\\posx567\\posy567"));
    // 350 and 351 are the code points of "Ş" and "ş". The question mark after each is what a
    // reader without Unicode support shows instead.
    QVERIFY(rtf.contains("\\u350?i\\u351?e"));
}

void TestReportExport::preparedFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"05032026/Stok.fp3"_s);
    QDir().mkpath(dir.filePath(u"05032026"_s));
    QString error;
    QVERIFY2(m_report.saveFile(path, &error), qPrintable(error));
    QVERIFY(isGzip(fileBytes(path)));
    PreparedReport loaded;
    QVERIFY2(loaded.loadFile(path, &error), qPrintable(error));
    QCOMPARE(loaded.name, u"Stok"_s);
    // The dump compares the content and save() the serialised form, so a loaded report must also
    // write itself out again unchanged.
    QCOMPARE(loaded.dump(), m_report.dump());
    QCOMPARE(loaded.save(), m_report.save());

    // A refused load must not leave a half-filled report behind: the dump afterwards is still that
    // of the report loaded before.
    QVERIFY(!loaded.load(QByteArray("<report version=\"1\"/>")));
    QCOMPARE(loaded.dump(), m_report.dump());
    QVERIFY(!loaded.loadFile(dir.filePath(u"yok.fp3"_s), &error));
    QCOMPARE(error, dir.filePath(u"yok.fp3"_s) + u" hazır rapor dosyası okunamadı"_s);
}

void TestReportExport::dotMatrixPrinter()
{
    QTemporaryDir dir;
    const QString printer = dir.filePath(u"lpt1.prn"_s);
    QString error;
    QVERIFY2(printDotMatrix(m_report, printer, &error), qPrintable(error));
    // Here the printer is a file path. The raw printing path must pass the export's bytes on
    // unchanged, with nothing added before or after them.
    QCOMPARE(fileBytes(printer), exportDotMatrix(m_report));
    QVERIFY(!printDotMatrix(m_report, u"Olmayan Yazıcı"_s, &error));
    QVERIFY(!error.isEmpty());
}

// This main creates a QCoreApplication without a GUI, so the tests cannot rely on fonts;
// FixedTextMeasurer supplies the text sizes for the layout.
QTEST_GUILESS_MAIN(TestReportExport)
#include "tst_reportexport.moc"
