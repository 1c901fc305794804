// The design built from a report grid for laser and dot-matrix pages: column widths, groups,
// summaries and page texts, as golden prepared pages of the report engine.
#include "platform/report/designfile.h"
#include "platform/report/engine.h"
#include "platform/report/frontend.h"
#include "reports/tool/gridview.h"
#include "reports/tool/tcrvreportdesigner.h"
#include "reports/tool/treporttooldm.h"
#include "tests/core/coresupport.h"
#include "tests/support/testdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::reporttool;
using vp::report::FieldType;

namespace {

// Builds a report design from a grid over four in-memory rows and checks both the design and the
// pages the engine prepares from it. Each test makes its own Builder, adjusts columns or the
// printer link, and calls BuildFastReportTemplate, which leaves the design in dm.frx. From there a
// test reads bands and memo widths directly, or has pages() run the engine with a fixed clock and
// compares the dump with a golden file. The storing path goes through RecordingFrontEnd instead,
// which stands in for a user who edits and saves in the designer.
QByteArray bytesOf(const QString &path)
{
    // Opened without the Text flag, so line ends arrive unchanged. A file that cannot be opened
    // gives an empty array, and a missing golden file therefore compares like an empty one.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Compares with the golden file; VP_UPDATE_GOLDEN=1 writes it first.
void compareGolden(const QByteArray &actual, const QString &relative)
{
    // The macros below return from this helper, not from the calling test, so callers put the
    // golden comparison last.
    const QString path = vp::test::testDataPath(u"reporttool/"_s + relative);
    if (qEnvironmentVariable("VP_UPDATE_GOLDEN") == u"1"_s) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(actual);
    }
    // Read back even after an update, so an updating run passes through the same comparison as a
    // normal one.
    const QByteArray expected = bytesOf(path);
    if (actual == expected)
        return;
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    for (qsizetype i = 0; i < qMax(a.size(), e.size()); ++i)
        if (a.value(i) != e.value(i))
            QFAIL(qPrintable(
                u"%1 line %2\n expected: %3\n   actual: %4"_s.arg(relative).arg(i + 1).arg(
                    QString::fromUtf8(e.value(i)), QString::fromUtf8(a.value(i)))));
}

/// The rows of a sales list: branch, kind, name, amount.
class SalesData : public vp::report::MemoryDataSource, public GridData
{
public:
    SalesData()
        : MemoryDataSource({ u"SUBE"_s, u"TUR"_s, u"AD"_s, u"TUTAR"_s },
            { FieldType::Text, FieldType::Text, FieldType::Text, FieldType::Currency })
    {
        // The rows lie in branch and kind order, so grouping by both meets three runs:
        // Merkez/Bilet with 30.50, Merkez/Yiyecek with 7.25 and Sahil/Bilet with 12.00, together
        // 49.75.
        setRows({ { u"Merkez"_s, u"Bilet"_s, u"Ali"_s, 10.5 },
            { u"Merkez"_s, u"Bilet"_s, u"Ayşe"_s, 20.0 },
            { u"Merkez"_s, u"Yiyecek"_s, u"Can"_s, 7.25 },
            { u"Sahil"_s, u"Bilet"_s, u"Deniz"_s, 12.0 } });
    }
    // The base is named explicitly because an unqualified call would recurse into this override.
    QStringList fieldNames() const override { return MemoryDataSource::fieldNames(); }
    FieldType fieldType(int i) const override { return MemoryDataSource::fieldType(i); }
    bool isOpen() const override { return true; }
    QString displayLabel(const QString &f) const override { return f; }
    // Labels written here are dropped, so displayLabel keeps answering the bare field name and a
    // test sets its captions on the grid column.
    void setDisplayLabel(const QString &, const QString &) override { }
};

/// Records the designer's openings.
class RecordingFrontEnd : public vp::report::ReportFrontEnd
{
public:
    const vp::report::TextMeasurer &textMeasurer() const override { return measurer; }
    void showPreview(const vp::report::PreparedReport &, const PreviewOptions &) override { }
    bool print(const vp::report::PreparedReport &, const vp::report::PrintOptions &) override
    {
        return false;
    }
    bool exportReport(const vp::report::PreparedReport &, vp::report::ExportKind, const QString &,
        QString *) override
    {
        return false;
    }
    // Plays one designer session: notes what it was offered, changes the design and saves it
    // through the caller's callback. The design must already hold a Memo1, since the lookup is
    // used without a null test.
    bool design(vp::report::Report &report, const DesignOptions &options) override
    {
        ++designs;
        // value(0) gives a default entry when no dataset is offered, so the list is then empty
        // instead of the access failing.
        datasets = options.datasets.value(0).fields;
        // The user moves a memo and saves.
        report.findObject(u"Memo1"_s)->left += 1;
        // The callback may be unset. False asks for a plain save; storedAndDesigned passes true
        // for save as.
        if (options.save)
            options.save(report, false, {});
        return true;
    }
    vp::report::FixedTextMeasurer measurer;
    int designs = 0;
    QStringList datasets;
};

// The order of the members matters: sdm is built on ui and definition on sdm, while view and dm
// receive the addresses of data and view. Destruction runs in reverse, so those objects outlive
// their users, and a Builder must stay where it was made.
struct Builder
{
    vp::test::ScriptedInteraction ui;
    TFSDM sdm { ui };
    QTemporaryDir folder;
    SalesData data;
    GridTableView view { GridTableView::Mode::Plain };
    TCrvReportDesigner definition { sdm };
    TfReportToolDM dm;

    Builder()
    {
        dm.programFolder = folder.path();
        view.setData(&data);
        // Runs after setData, as the columns are made from the view alone. The tests look them up
        // by field name afterwards.
        RefreshGridColumns(view);
        dm.View = &view;
        definition.setReportCaption(u"SATIŞ LİSTESİ"_s);
        // Cleared after the caption is set, so a later check of Modified sees just what the build
        // did.
        definition.Modified = false;
        // A 210 mm page with 10 mm margins: 19 cm usable, 718 pixels.
        dm.CompPrinterLink1.landscape = false;
        // Margins count in thousandths of a millimetre: 10000 is 10 mm, and 210 - 10 - 10 leaves
        // 190 mm.
        dm.CompPrinterLink1.leftMargin = dm.CompPrinterLink1.rightMargin = 10000;
        dm.CompPrinterLink1.topMargin = dm.CompPrinterLink1.bottomMargin = 10000;
        vp::report::Style header;
        header.name = u"Header"_s;
        header.fill = u"#C0C0C0"_s;
        header.font.bold = true;
        view.styles.insert(header.name, header);
        vp::report::Style even;
        even.name = u"ContentEven"_s;
        even.fill = u"#EEEEEE"_s;
        view.styles.insert(even.name, even);
    }
    // The field must be one of the four in SalesData; the result of the lookup is dereferenced
    // unchecked.
    GridColumn &column(const QString &field) { return *view.columnByField(field); }

    QByteArray pages()
    {
        vp::report::FixedTextMeasurer measurer;
        vp::report::ReportEngine engine(dm.frx, measurer);
        // The name has to match the dataset in the built expressions, such as
        // [MasterDataSet."AD"].
        engine.bindDataSource(u"MasterDataSet"_s, &data);
        engine.setValueProvider(&TfReportToolDM::frxGetValue);
        // The page header prints [Date] [Time], so without a fixed clock the golden pages would
        // differ on each run.
        engine.setNow(QDateTime(QDate(2024, 3, 5), QTime(9, 15)));
        vp::report::PreparedReport out;
        // A failed preparation becomes an empty dump, which then differs from the golden text.
        if (!engine.prepare(out))
            return {};
        return out.dump().toUtf8();
    }
};

// Finds a memo by its exact text; if several carry it, the last one visited counts. The result is
// -1 when none does, which no expected width equals.
double memoWidth(const vp::report::Report &frx, const QString &text)
{
    double width = -1;
    frx.visitObjects([&](vp::report::ReportObject &o) {
        if (o.text == text)
            width = o.width;
    });
    return width;
}

} // namespace

class TestTemplateBuilder : public QObject
{
    Q_OBJECT

private slots:
    void columnWidths()
    {
        Builder b;
        b.column(u"SUBE"_s).visible = false;
        b.column(u"TUR"_s).visible = false;
        // The visible widths 100 and 300 are shares of the 718 usable pixels: 718 * 100 / 400 =
        // 179.5 and 718 * 300 / 400 = 538.5. The hidden columns take no share.
        b.column(u"AD"_s).width = 100;
        b.column(u"TUTAR"_s).width = 300;
        b.column(u"TUTAR"_s).caption = u"Tutar"_s;
        b.column(u"TUTAR"_s).properties
            = { u"TcxCurrencyEditProperties"_s, {}, {}, u",0.00"_s, -1, 1 };
        // Kind 1 becomes SUM and kind 4 becomes COUNT, as the footer texts checked below show.
        b.column(u"TUTAR"_s).summary.footerKind = 1;
        b.column(u"AD"_s).summary.footerKind = 4;
        b.column(u"AD"_s).tag = 1;
        VP_VERIFY_SQL(b.dm.BuildFastReportTemplate(b.definition, false, false));
        // 19 / 2.54 * 96 is 718.11, cut to whole pixels.
        QCOMPARE(TfReportToolDM::PixelsFromCm(19), 718);
        QCOMPARE(memoWidth(b.dm.frx, u"[MasterDataSet.\"AD\"]"_s), 179.5);
        QCOMPARE(memoWidth(b.dm.frx, u"[MasterDataSet.\"TUTAR\"]"_s), 538.5);
        QCOMPARE(memoWidth(b.dm.frx, u"[COUNT(MasterData1)]"_s), 179.5);
        QCOMPARE(memoWidth(b.dm.frx, u"[SUM(<MasterDataSet.\"TUTAR\">,MasterData1)]"_s), 538.5);
        // The page texts the link lacked, and the column's own tag kept.
        QCOMPARE(b.dm.CompPrinterLink1.headerRight, u"[Date] [Time]"_s);
        QCOMPARE(b.dm.CompPrinterLink1.footerRight, u"Sayfa : [Page#]/[TotalPages#]"_s);
        QCOMPARE(b.column(u"AD"_s).tag, 1);
        // Without the store flag the definition is left alone.
        QVERIFY(b.definition.FastReportDesign.isEmpty());
        QVERIFY(!b.definition.Modified);
        compareGolden(b.pages(), u"two-columns/pages.txt"_s);
    }

    void groupsAndSummaries_data()
    {
        QTest::addColumn<bool>("dotMatrix");
        QTest::newRow("laser") << false;
        QTest::newRow("dot-matrix") << true;
    }
    void groupsAndSummaries()
    {
        QFETCH(bool, dotMatrix);
        Builder b;
        // Group index 0 is the outer level and 1 the inner one, so TUR must supply the condition
        // of GroupHeader2.
        b.column(u"SUBE"_s).groupIndex = 0;
        b.column(u"SUBE"_s).caption = u"Şube"_s;
        b.column(u"TUR"_s).groupIndex = 1;
        b.column(u"TUR"_s).caption = u"Tür"_s;
        b.column(u"TUTAR"_s).summary.groupFooterKind = 1;
        b.column(u"AD"_s).summary.groupFooterKind = 4;
        b.column(u"TUTAR"_s).summary.footerKind = 5;
        b.dm.CompPrinterLink1.headerLeft = u"Günlük"_s;
        b.dm.CompPrinterLink1.footerCenter = u"Su Parkı"_s;
        VP_VERIFY_SQL(b.dm.BuildFastReportTemplate(b.definition, dotMatrix, false));
        QStringList bands;
        for (const auto &band : b.dm.frx.pages.front()->bands)
            bands << band->name;
        // This is the order of the bands in the page's list, not on paper: both group footers
        // follow Footer1, outer level first. Laser and dot-matrix designs share it.
        QCOMPARE(bands,
            (QStringList { u"ReportTitle1"_s, u"PageHeader1"_s, u"GroupHeader1"_s,
                u"GroupHeader2"_s, u"MasterData1"_s, u"Footer1"_s, u"GroupFooter1"_s,
                u"GroupFooter2"_s, u"ReportSummary1"_s, u"PageFooter1"_s }));
        QCOMPARE(b.dm.frx.findBand(u"GroupHeader2"_s)->condition, u"MasterDataSet.\"TUR\""_s);
        QCOMPARE(b.dm.frx.pages.front()->kind,
            dotMatrix ? vp::report::PageKind::DotMatrix : vp::report::PageKind::Report);
        compareGolden(b.pages(), (dotMatrix ? u"dot-matrix"_s : u"two-groups"_s) + u"/pages.txt"_s);
    }

    void storedAndDesigned()
    {
        Builder b;
        RecordingFrontEnd front;
        b.dm.frontEnd = &front;
        // Shows that the design compared later comes from this build alone.
        QVERIFY(b.dm.frx.pages.empty());
        VP_VERIFY_SQL(b.dm.BuildFastReportTemplate(b.definition, false, true));
        QCOMPARE(front.designs, 1);
        QCOMPARE(front.datasets, (QStringList { u"SUBE"_s, u"TUR"_s, u"AD"_s, u"TUTAR"_s }));
        QVERIFY(b.definition.Modified);
        // The designer's save went into the definition.
        vp::report::Report saved;
        QVERIFY(b.definition.PrepareFastReport(saved));
        // The front end moved Memo1 before saving, so equality means that the definition holds the
        // edited design and not the one first built.
        QCOMPARE(vp::report::writeDesignXml(saved), vp::report::writeDesignXml(b.dm.frx));
        QCOMPARE(saved.findObject(u"Memo1"_s)->left, b.dm.frx.findObject(u"Memo1"_s)->left);
        // Save as is the designer's own.
        b.definition.FastReportDesign = "kept design";
        // False tells that the module did not handle the save, and the stored design must survive
        // the call.
        QVERIFY(!b.dm.frxDesigner1SaveReport(saved, true));
        QCOMPARE(b.definition.FastReportDesign, QByteArray("kept design"));

        QVariant v;
        QVERIFY(TfReportToolDM::frxGetValue(u"FirmaUnvanı"_s, v));
        // Lower case on purpose: the lookup has to know the name in this spelling too.
        QVERIFY(TfReportToolDM::frxGetValue(u"reportfiltertext"_s, v));
        QCOMPARE(v, QVariant(QString()));
        QVERIFY(!TfReportToolDM::frxGetValue(u"USER"_s, v));
    }

    // With no visible column the widths add up to nothing that could be shared out. The build must
    // throw before storing, even though the store flag is set.
    void noWidthIsRefused()
    {
        Builder b;
        for (int i = 0; i < b.view.columnCount(); ++i)
            b.view.column(i).visible = false;
        QVERIFY_THROWS_EXCEPTION(
            vp::sql::SqlError, b.dm.BuildFastReportTemplate(b.definition, false, true));
        QVERIFY(b.definition.FastReportDesign.isEmpty());
    }
};

// Runs on QCoreApplication, without a window system, so these tests cannot create widgets.
QTEST_GUILESS_MAIN(TestTemplateBuilder)
#include "tst_templatebuilder.moc"
