// Excel workbooks read back from the file, CSV bytes, column letters and sheet names.
#include "reports/excelexport.h"
#include "tests/reports/reportsupport.h"
#include "tests/reports/xlsxsupport.h"

#include <QMap>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::test;

namespace {

// K1 carries embedded quotes and a Ş, K2 has Ç, ğ and ı and a whole amount. The same two rows so
// cover quote doubling, the code page and number text in the CSV tests and plain cell values in
// the workbook tests. The expected cells and bytes below are tied to these values.
void fillSales(TFSDM &sdm)
{
    VP_VERIFY_SQL(
        sdm.DB.execute(u"CREATE TABLE SATIS (KODU NVARCHAR(10), ADI NVARCHAR(30), TUTAR FLOAT)"_s));
    VP_VERIFY_SQL(sdm.DB.execute(
        u"INSERT INTO SATIS (KODU, ADI, TUTAR) VALUES ('K1', N'Ali \"Usta\" Şen', 12.5)"_s));
    VP_VERIFY_SQL(
        sdm.DB.execute(u"INSERT INTO SATIS (KODU, ADI, TUTAR) VALUES ('K2', N'Çağrı', 7)"_s));
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT
private slots:
    void columnLetters_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("letters");
        // Numbers below 1 are held at A and numbers above 702 at ZZ, so a caller gets a usable
        // letter for either.
        QTest::newRow("zero") << 0 << u"A"_s;
        QTest::newRow("negative") << -3 << u"A"_s;
        QTest::newRow("first") << 1 << u"A"_s;
        QTest::newRow("last-single") << 26 << u"Z"_s;
        // Letters count without a zero digit: 26 is Z, 27 = 26 + 1 gives AA, 52 = 26 + 26 gives AZ
        // and 53 starts BA. Two letters end at 26 + 26 * 26 = 702.
        QTest::newRow("first-double") << 27 << u"AA"_s;
        QTest::newRow("az") << 52 << u"AZ"_s;
        QTest::newRow("ba") << 53 << u"BA"_s;
        QTest::newRow("28-columns-date-column") << 28 << u"AB"_s;
        QTest::newRow("last-double") << 702 << u"ZZ"_s;
        QTest::newRow("beyond") << 800 << u"ZZ"_s;
    }
    void columnLetters()
    {
        QFETCH(int, column);
        QFETCH(QString, letters);
        QCOMPARE(vp::ExcelColumnLetter(column), letters);
    }

    void sheetNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        // Forbidden characters are dropped, not replaced by a blank, so "A"/B closes up to AB
        // while the blanks between words stay.
        QTest::newRow("forbidden-characters")
            << u"Satış: Raporu (Günlük) \"A\"/B [x]?*,\\'"_s << u"Satış Raporu Günlük AB x"_s;
        // Forty digits go in and the first thirty come out.
        QTest::newRow("cut-to-30")
            << u"1234567890123456789012345678901234567890"_s << u"123456789012345678901234567890"_s;
    }
    void sheetNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(vp::excelSheetName(title), name);
    }

    void workbook_data()
    {
        vp::test::addEngineColumn();
        for (const QString &engine : vp::test::testEngines())
            vp::test::newEngineRow(engine, "saved-without-opening");
    }
    void workbook()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        fillSales(*fx.sdm);
        // With this setting at 1 the file is written but not handed to the outputs, which is why
        // outputs.opened has to stay empty.
        fx.sdm->WriteComputerConfigValue(u"Excel"_s, u"Exceli acmadan kaydet"_s, u"1"_s);
        auto set = openSet(*fx.sdm, u"SELECT KODU, ADI, TUTAR FROM SATIS ORDER BY KODU"_s);
        RecordingOutputs outputs;
        // The title has outer blanks and a colon on purpose. File name and sheet name lose the
        // colon but keep the blanks; the heading in A3 keeps the colon and loses the blanks.
        const QString path
            = vp::ExportDataSetToExcel(*fx.sdm, *set, u" Günlük: Satış "_s, &outputs);
        QCOMPARE(path, QDir(TFSDM::ExportFolder()).filePath(u" Günlük Satış .xlsx"_s));
        QVERIFY(outputs.opened.isEmpty());
        const Sheet sheet = readSheet(path);
        QCOMPARE(sheet.name, u" Günlük Satış "_s);
        QCOMPARE(sheet.cells.value(u"A1"_s), u"Corvana"_s);
        QCOMPARE(sheet.cells.value(u"C1"_s), QDate::currentDate().toString(u"dd.MM.yyyy"_s));
        QVERIFY(sheet.cells.value(u"C2"_s).contains(u':'));
        // The heading is merged over as many columns as the query has, here three, A to C. Row 4
        // stays empty, row 5 holds the captions and data starts in row 6.
        QCOMPARE(sheet.merged, QStringList { u"A3:C3"_s });
        QCOMPARE(sheet.cells.value(u"A3"_s), u"Günlük: Satış"_s);
        // Captions are compared in upper case, so the test does not fix the case in which they are
        // written.
        QCOMPARE(sheet.cells.value(u"A5"_s).toUpper(), u"KODU"_s);
        QCOMPARE(sheet.cells.value(u"C5"_s).toUpper(), u"TUTAR"_s);
        QVERIFY(!sheet.cells.contains(u"A4"_s));
        QCOMPARE(sheet.cells.value(u"A6"_s), u"K1"_s);
        QCOMPARE(sheet.cells.value(u"B6"_s), u"Ali \"Usta\" Şen"_s);
        QCOMPARE(sheet.cells.value(u"C6"_s).toDouble(), 12.5);
        QCOMPARE(sheet.cells.value(u"B7"_s), u"Çağrı"_s);
        QCOMPARE(sheet.cells.value(u"C7"_s).toDouble(), 7.0);
        QVERIFY(!sheet.cells.contains(u"A8"_s));
        // The export reads both rows, yet the caller's set must stand on row 0 afterwards.
        QCOMPARE(set->currentRow(), 0);
    }

    void simpleExportOpensAndClosesSharedQuery()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        fillSales(*fx.sdm);
        // This variant takes the shared query q, which has to be run before the call and is no
        // longer active after it.
        QVERIFY(fx.sdm->RunSqlWithTimeout(u"SELECT KODU, ADI, TUTAR FROM SATIS ORDER BY KODU"_s));
        RecordingOutputs outputs;
        const QString path
            = vp::ExportDataSetToExcelSimple(*fx.sdm, fx.sdm->q, u"Liste"_s, &outputs);
        // Without the save-only setting the written file is opened once, under the path that is
        // returned.
        QCOMPARE(outputs.opened, QStringList { path });
        QVERIFY(!fx.sdm->q.isActive());
        const Sheet sheet = readSheet(path);
        // The title passed in does not reach the sheet name here. Data rows lie as in the other
        // export: K1 in row 6, K2 in row 7.
        QCOMPARE(sheet.name, u"Corvana"_s);
        QCOMPARE(sheet.cells.value(u"A7"_s), u"K2"_s);
    }

    void csvBytes()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        fillSales(*fx.sdm);
        auto set = openSet(*fx.sdm, u"SELECT KODU, ADI, TUTAR FROM SATIS ORDER BY KODU"_s);
        QTemporaryDir dir;
        const QString written = vp::ExportDataSetToCsv(dir.filePath(u"gunluk.rpr"_s), *set);
        // The extension is replaced and the base name put in upper case: gunluk.rpr becomes
        // GUNLUK.csv in the same folder.
        QCOMPARE(written, dir.filePath(u"GUNLUK.csv"_s));
        // Each field is quoted and followed by a semicolon, the last one too, and lines end in CR
        // LF. Letters are single bytes of Windows-1254, such as DE for Ş. The literals are split
        // after \xDE and \xC7 because the next letter, e or a, would be read as another hex digit.
        QCOMPARE(readAll(written),
            QByteArray("\"KODU\";\"ADI\";\"TUTAR\";\r\n"
                       "\"K1\";\"Ali \"\"Usta\"\" \xDE"
                       "en\";\"12.5\";\r\n"
                       "\"K2\";\"\xC7"
                       "a\xF0r\xFD\";\"7\";\r\n"));
    }

    void csvInsteadOfWorkbook()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        fillSales(*fx.sdm);
        // This setting turns the workbook call into a CSV export. The returned path shows it, and
        // the file is not opened although the save-only setting is not made here.
        fx.sdm->WriteComputerConfigValue(u"Excel"_s, u"CSV formatinda kaydet"_s, u"1"_s);
        auto set = openSet(*fx.sdm, u"SELECT KODU FROM SATIS ORDER BY KODU"_s);
        RecordingOutputs outputs;
        const QString path = vp::ExportDataSetToExcel(*fx.sdm, *set, u"gunluk.rpr"_s, &outputs);
        QCOMPARE(path, QDir(TFSDM::ExportFolder()).filePath(u"GUNLUK.csv"_s));
        QCOMPARE(readAll(path), QByteArray("\"KODU\";\r\n\"K1\";\r\n\"K2\";\r\n"));
        QVERIFY(outputs.opened.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
