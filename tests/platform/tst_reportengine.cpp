// The page engine: prepared pages of designs made in code, dumped one line per item with the
// fixed text measurer and compared with golden files; page breaks, groups, totals per band,
// page numbers, stretching, the script subset, query datasets, progress and stopping.
#include "platform/report/queryguard.h"
#include "reporttestsupport.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace vp::report;
using vp::test::addBand;
using vp::test::addListPage;
using vp::test::addMemo;
using vp::test::addPageMemo;

namespace {

// A fixed moment, because the designs print [Date] and [Time] and the golden files must not change
// from day to day.
const QDateTime Moment(QDate(2026, 3, 5), QTime(14, 30, 15));

// A small page (100 x 120 mm, margins 10 mm: 302 x 378 printable pixels) so that short lists
// need more than one page.
Page &smallPage(Report &r)
{
    // At 96 pixels per inch the printable 80 mm make 80 / 25.4 * 96 = 302 pixels and the 100 mm
    // make 378. Memo positions in the designs below are laid out for the width of 302.
    Page &p = addListPage(r);
    p.paperWidth = 100;
    p.paperHeight = 120;
    return p;
}

// Gives 24 rows with each region in one unbroken run, in an order that is not alphabetical. n runs
// on across the regions, so the product names never repeat: Ege has 1 to 9, Akdeniz 10 to 17,
// Karadeniz 18 to 24.
std::unique_ptr<MemoryDataSource> salesRows()
{
    auto d = std::make_unique<MemoryDataSource>(QStringList { u"BOLGE"_s, u"ADI"_s, u"TUTAR"_s },
        QList<FieldType> { FieldType::Text, FieldType::Text, FieldType::Float });
    const QStringList regions { u"Ege"_s, u"Akdeniz"_s, u"Karadeniz"_s };
    const int counts[] = { 9, 8, 7 };
    int n = 0;
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < counts[g]; ++i) {
            ++n;
            // Row 4 would be 42 but is 0, to give hideZeros something to hide. The amounts add up
            // to 430.5 for Ege, 1134 for Akdeniz and 1543.5 for Karadeniz, 3108 in all.
            d->addRow({ regions[g], u"Ürün %1"_s.arg(n), n == 4 ? 0.0 : n * 10.5 });
        }
    return d;
}

// Title, page header, a column header printed again on each page, a group per region with its
// sums, the rows with a running number, zeros hidden and every other row highlighted, the
// footer, the summary and a page footer with the page count; the time on the page itself.
std::unique_ptr<Report> groupedList()
{
    auto r = std::make_unique<Report>();
    r->datasets << u"frDB"_s;
    // The references to the page and its bands stay good while more bands are added, since the
    // bands are held by pointer.
    Page &p = smallPage(*r);
    // Stands on the page and not on a band; 200 + 102 ends it at the right edge of 302.
    addPageMemo(*r, p, 200, 0, 102, 12, u"[Date] [Time]"_s).hAlign = HAlign::Right;
    Band &title = addBand(p, BandKind::ReportTitle, u"ReportTitle1"_s, 30);
    addMemo(*r, title, 0, 12, 302, 18, u"Satış Listesi"_s).align = BandAlign::Center;
    Band &pageHeader = addBand(p, BandKind::PageHeader, u"PageHeader1"_s, 20);
    addMemo(*r, pageHeader, 0, 0, 302, 18, u"Bölgelere göre"_s);
    Band &header = addBand(p, BandKind::Header, u"Header1"_s, 20);
    header.reprintOnNewPage = true;
    addMemo(*r, header, 0, 2, 30, 16, u"Sıra"_s);
    // The three columns run from 0 to 30, 33 to 183 and 186 to 302. The data memos use the same
    // left edges and widths, so a change here has to be made there too.
    addMemo(*r, header, 33, 2, 150, 16, u"Ürün"_s);
    addMemo(*r, header, 186, 2, 116, 16, u"Tutar"_s).hAlign = HAlign::Right;
    Band &group = addBand(p, BandKind::GroupHeader, u"GroupHeader1"_s, 20);
    group.condition = u"frDB.\"BOLGE\""_s;
    addMemo(*r, group, 0, 2, 302, 16, u"Bölge: [frDB.\"BOLGE\"]"_s).font.bold = true;
    Band &data = addBand(p, BandKind::MasterData, u"MasterData1"_s, 15, u"frDB"_s);
    addMemo(*r, data, 0, 0, 30, 15, u"[LINE#]"_s);
    addMemo(*r, data, 33, 0, 150, 15, u"[frDB.\"ADI\"]"_s);
    ReportObject &amount = addMemo(*r, data, 186, 0, 116, 15, u"[frDB.\"TUTAR\"]"_s);
    amount.hAlign = HAlign::Right;
    amount.hideZeros = true;
    amount.format = { DisplayFormat::Kind::Numeric, u"%2.2n"_s, {}, {} };
    // True for even lines. Row 4 is both even and zero, so the highlight and the hidden zero meet
    // in one memo.
    amount.highlight.condition = u"<Line> mod 2 = 0"_s;
    amount.highlight.fill = u"#E0E0E0"_s;
    Band &footer = addBand(p, BandKind::Footer, u"Footer1"_s, 20);
    ReportObject &total
        = addMemo(*r, footer, 186, 2, 116, 16, u"[SUM(<frDB.\"TUTAR\">,MasterData1)]"_s);
    total.hAlign = HAlign::Right;
    total.format = { DisplayFormat::Kind::Numeric, u"%2.2n"_s, {}, {} };
    Band &groupFooter = addBand(p, BandKind::GroupFooter, u"GroupFooter1"_s, 20);
    addMemo(*r, groupFooter, 0, 2, 150, 16, u"[COUNT(MasterData1)] satır"_s);
    // The same expression as in Footer1, but on another band, so the dump shows whether each total
    // counts the rows that belong to its band. The format differs as well, "%2.2f" against
    // "%2.2n".
    ReportObject &sub
        = addMemo(*r, groupFooter, 186, 2, 116, 16, u"[SUM(<frDB.\"TUTAR\">,MasterData1)]"_s);
    sub.hAlign = HAlign::Right;
    sub.format = { DisplayFormat::Kind::Numeric, u"%2.2f"_s, {}, {} };
    Band &summary = addBand(p, BandKind::ReportSummary, u"ReportSummary1"_s, 20);
    // Over all 24 rows the count is 24, the largest amount 24 * 10.5 = 252 and the average 3108 /
    // 24 = 129.5, with the zero row counted in.
    addMemo(*r, summary, 0, 2, 302, 16,
        u"Listelenen [MasterData1.Dataset.RecordCount], en büyük "
        u"[MAX(<frDB.\"TUTAR\">,MasterData1)], ortalama [AVG(<frDB.\"TUTAR\">,MasterData1)]"_s);
    Band &pageFooter = addBand(p, BandKind::PageFooter, u"PageFooter1"_s, 20);
    // The number of pages is not known while the first page is being made, so this text can be
    // completed only after the last one.
    addMemo(*r, pageFooter, 152, 2, 150, 16, u"Sayfa : [Page#]/[TotalPages#]"_s).hAlign
        = HAlign::Right;
    return r;
}

// Memos that grow with their text: a band that stretches, a row too tall for what is left of a
// page, a row taller than a whole page, a memo that sizes itself and one over the band's width.
std::unique_ptr<Report> stretchingRows()
{
    auto r = std::make_unique<Report>();
    r->datasets << u"frDB"_s;
    Page &p = smallPage(*r);
    Band &title = addBand(p, BandKind::ReportTitle, u"ReportTitle1"_s, 20);
    ReportObject &sized = addMemo(*r, title, 0, 0, 10, 18, u"Notlar"_s);
    // The width of 10 is too small for the text on purpose; the memo has to take its width from
    // the text before it can be centred.
    sized.autoWidth = true;
    sized.align = BandAlign::Center;
    // An empty memo with only a bottom frame makes a rule under the title. Its left of 50 and
    // width of 10 must give way to the width of the band.
    ReportObject &wide = addMemo(*r, title, 50, 0, 10, 2, QString());
    wide.align = BandAlign::Width;
    wide.frame.bottom = true;
    Band &data = addBand(p, BandKind::MasterData, u"MasterData1"_s, 16, u"frDB"_s);
    data.stretch = true;
    addMemo(*r, data, 0, 0, 40, 16, u"[LINE#]"_s);
    // Begins where the line number ends and fills the rest, 40 + 262 = 302. Only this memo is set
    // to stretch; the line number beside it is not.
    ReportObject &note = addMemo(*r, data, 40, 0, 262, 16, u"[frDB.\"NOT\"]"_s);
    note.stretch = true;
    note.wordWrap = true;
    return r;
}

std::unique_ptr<MemoryDataSource> noteRows()
{
    auto d = std::make_unique<MemoryDataSource>(QStringList { u"NOT"_s });
    // 16 characters with the closing blank, which trimmed() takes off the end. The repeated rows
    // are therefore 6 * 16 - 1 = 95, 639 and 2239 characters long.
    const QString words = u"kısa söz dizisi "_s;
    d->addRow({ u"Tek satır"_s });
    d->addRow({ words.repeated(6).trimmed() });
    // Two lines by its own line break, not by wrapping.
    d->addRow({ u"İki\nsatır"_s });
    d->addRow({ words.repeated(40).trimmed() });
    d->addRow({ words.repeated(140).trimmed() });
    // A short row after the tallest one shows where printing goes on once a row has been split
    // over pages.
    d->addRow({ u"Son"_s });
    return d;
}

using DesignMaker = std::function<std::unique_ptr<Report>()>;
using DataMaker = std::function<std::unique_ptr<MemoryDataSource>()>;

} // namespace

// Makes the two function types known to QVariant, so that they can be columns of a test table. The
// macro specialises a Qt template and has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(DesignMaker)
Q_DECLARE_METATYPE(DataMaker)

class TestReportEngine : public QObject
{
    Q_OBJECT
private slots:
    void pages_data();
    void pages();
    void progressAndStop();
    void queryDatasets_data();
    void queryDatasets();
    void script_data();
    void script();
};

// The table holds functions and not finished designs: a unique_ptr cannot be copied into a column,
// and this way a row builds its own design and data.
void TestReportEngine::pages_data()
{
    QTest::addColumn<DesignMaker>("design");
    QTest::addColumn<DataMaker>("data");
    QTest::addColumn<int>("pageCount");

    // The row's name is also the folder of its golden file, as in engine/grouped-list/pages.txt,
    // so renaming a row means moving that folder.
    QTest::newRow("grouped-list") << DesignMaker(groupedList) << DataMaker(salesRows) << 2;
    QTest::newRow("stretching-rows") << DesignMaker(stretchingRows) << DataMaker(noteRows) << 3;
}

void TestReportEngine::pages()
{
    QFETCH(DesignMaker, design);
    QFETCH(DataMaker, data);
    QFETCH(int, pageCount);
    const auto r = design();
    const auto rows = data();
    FixedTextMeasurer measurer;
    ReportEngine engine(*r, measurer);
    // The engine gets a bare pointer. rows is declared before the engine and so is destroyed after
    // it.
    engine.bindDataSource(u"frDB"_s, rows.get());
    engine.setNow(Moment);
    PreparedReport out;
    QVERIFY(engine.prepare(out));
    // Checked before the dump, so that a problem the engine reports is seen as such and not as a
    // long difference in the golden file.
    QCOMPARE(out.notices, QStringList());
    QCOMPARE(out.pageCount(), pageCount);
    VP_COMPARE_GOLDEN(out.dump().toUtf8(),
        u"engine/%1/pages.txt"_s.arg(QString::fromLatin1(QTest::currentDataTag())));

    // A second run of the same engine gives the same pages (totals and numbers start afresh).
    PreparedReport again;
    // The data source was read to its end by the first run, so the engine must also go back to the
    // first row.
    QVERIFY(engine.prepare(again));
    QCOMPARE(again.dump(), out.dump());
}

void TestReportEngine::progressAndStop()
{
    const auto r = groupedList();
    const auto rows = salesRows();
    FixedTextMeasurer measurer;
    ReportEngine engine(*r, measurer);
    engine.bindDataSource(u"frDB"_s, rows.get());

    QList<int> pages;
    PrepareOptions options;
    // Page numbers come from 1, once per page and in order: 1, 2 for this list.
    options.progress = [&](int page) { pages << page; };
    PreparedReport out;
    QVERIFY(engine.prepare(out, options));
    QCOMPARE(pages, (QList<int> { 1, 2 }));

    int asked = 0;
    // Answers no 30 times and yes from the 31st question on, so the run is stopped part of the way
    // through and not at its start.
    options.cancelled = [&] { return ++asked > 30; };
    QVERIFY(!engine.prepare(out, options));
    // out still held the two pages of the first run. A stopped run must leave neither those nor
    // its own half-made pages.
    QVERIFY(out.isEmpty());
}

void TestReportEngine::queryDatasets_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("runs");

    // DROP stands inside a quoted text, so it is no keyword. The next two rows are accepted
    // although they hold a ";": one ends the statement, the other is inside a comment.
    QTest::newRow("select") << u"SELECT ADI FROM STOK WHERE ADI <> 'DROP'"_s << true;
    QTest::newRow("with select") << u"WITH A AS (SELECT 1 AS X) SELECT * FROM A;"_s << true;
    QTest::newRow("a comment is no statement") << u"SELECT 1 -- ; DELETE FROM STOK"_s << true;
    QTest::newRow("delete") << u"DELETE FROM STOK"_s << false;
    QTest::newRow("two statements") << u"SELECT 1; DROP TABLE STOK"_s << false;
    // Begins with SELECT but creates a table, so looking at the first word is not enough. The last
    // row hides an UPDATE in the same way.
    QTest::newRow("select into") << u"SELECT * INTO KOPYA FROM STOK"_s << false;
    QTest::newRow("procedure") << u"EXEC SP_REZKISI 1"_s << false;
    QTest::newRow("update inside a select") << u"SELECT 1 FROM (UPDATE STOK SET A=1) X"_s << false;
}

void TestReportEngine::queryDatasets()
{
    QFETCH(QString, sql);
    QFETCH(bool, runs);
    // The check is tested by itself first and then through the engine, which must obey it.
    QCOMPARE(isSingleSelect(sql), runs);

    Report r;
    r.queries.append({ u"Q1"_s, sql, {} });
    Page &p = addListPage(r);
    Band &data = addBand(p, BandKind::MasterData, u"MasterData1"_s, 15, u"Q1"_s);
    addMemo(r, data, 0, 0, 100, 15, u"[Q1.\"ADI\"]"_s);
    // The runner returns the address of this local object, so it has to outlive the engine. Its
    // single row is the answer to every query, as no database is involved.
    MemoryDataSource result({ u"ADI"_s });
    result.addRow({ u"Havlu"_s });
    QStringList ran;
    FixedTextMeasurer measurer;
    ReportEngine engine(r, measurer);
    engine.setQueryRunner([&](const QString &name, const QString &text) -> DataSource * {
        ran << name + u": "_s + text;
        return &result;
    });
    PreparedReport out;
    QVERIFY(engine.prepare(out));
    if (runs) {
        // The text reaches the runner unchanged, with its closing ";" or comment still there, and
        // is run exactly once.
        QCOMPARE(ran, QStringList { u"Q1: "_s + sql });
        QCOMPARE(out.pages[0].items.value(0).text, u"Havlu"_s);
    } else {
        // A refused query never reaches the runner, yet prepare() succeeds: the report has its
        // page with no items on it, and a notice naming the query.
        QCOMPARE(ran, QStringList());
        QVERIFY(out.notices.contains(refusedQueryMessage(u"Q1"_s)));
        QCOMPARE(out.pages[0].items.size(), 0);
    }
}

void TestReportEngine::script_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("footerShown");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("afterPrint");

    QTest::newRow("empty main block")
        << u"begin\n\nend."_s << u"Başlık"_s << true << QString() << QString();
    // N is 2, so the first branch runs. Kosul is not declared in the script; it is the report
    // variable set to "evet" in script(), which gives "Yeni evet".
    QTest::newRow("assignments and if")
        << u"var N: Integer;\nbegin\n  N := 2;\n  if N > 1 then\n    Memo1.Text := 'Yeni ' + "
           u"Kosul\n  else\n    Memo1.Text := 'Hayır';\n  PageFooter1.Visible := False;\nend."_s
        << u"Yeni evet"_s << false << QString() << QString();
    // The main block is empty, so printing changes nothing. The procedure runs only when called by
    // name, and its argument "!" makes Kosul "basıldı!".
    QTest::newRow("procedure called after printing")
        << u"procedure OnAfterPrint(S: string);\nbegin\n  Kosul := 'basıldı' + S\nend;\n\n"
           u"begin\nend."_s
        << u"Başlık"_s << true << QString() << u"basıldı!"_s;
    // The title stays "Başlık" though the assignment stands before the loop: an unsupported word
    // anywhere keeps the whole script from running.
    QTest::newRow("loop is not run")
        << u"var I: Integer;\nbegin\n  Memo1.Text := 'X';\n  while I < 3 do I := I + 1;\nend."_s
        << u"Başlık"_s << true
        << u"Rapor betiği çalıştırılmadı: \"while\" (satır 4) bu programda desteklenmiyor."_s
        << QString();
    QTest::newRow("function declaration is not run")
        << u"function F: Integer;\nbegin\nend;\nbegin\nend."_s << u"Başlık"_s << true
        << u"Rapor betiği çalıştırılmadı: \"function\" (satır 1) bu programda desteklenmiyor."_s
        << QString();
    // Column 17 counts from 1: two blanks, ten characters of Memo1.Text, a blank, ":=" and a blank
    // come before the ";".
    QTest::newRow("syntax error")
        << u"begin\n  Memo1.Text := ;\nend."_s << u"Başlık"_s << true
        << u"Rapor betiği okunamadı: Beklenmeyen \";\" (satır 2, sütun 17)."_s << QString();
    // Unlike an unsupported word, an unknown procedure is noticed only when its line is reached,
    // so the assignment before it has taken effect and the title is "X".
    QTest::newRow("unknown procedure")
        << u"begin\n  Memo1.Text := 'X';\n  Yok;\nend."_s << u"X"_s << true
        << u"Rapor betiği çalışırken hata: Bilinmeyen yordam: Yok (satır 3)."_s << QString();
}

void TestReportEngine::script()
{
    QFETCH(QString, script);
    QFETCH(QString, title);
    QFETCH(bool, footerShown);
    QFETCH(QString, notice);
    QFETCH(QString, afterPrint);

    Report r;
    // The scripts reach the objects by name. The title memo is the first one added and so becomes
    // Memo1; the footer band is named PageFooter1 below.
    r.script = script;
    r.setVariable(u"Kosul"_s, u"evet"_s);
    Page &p = addListPage(r);
    Band &band = addBand(p, BandKind::ReportTitle, u"ReportTitle1"_s, 20);
    addMemo(r, band, 0, 0, 300, 20, u"Başlık"_s);
    Band &footer = addBand(p, BandKind::PageFooter, u"PageFooter1"_s, 20);
    addMemo(r, footer, 0, 0, 300, 20, u"[Kosul]"_s);
    FixedTextMeasurer measurer;
    ReportEngine engine(r, measurer);
    PreparedReport out;
    // Succeeds for every row, since a script that cannot be read or run costs the report a notice
    // and not its pages.
    QVERIFY(engine.prepare(out));
    QCOMPARE(out.pages[0].items.value(0).text, title);
    // The title and the footer make two items; a band hidden by the script leaves none.
    QCOMPARE(out.pages[0].items.size(), footerShown ? 2 : 1);
    QCOMPARE(out.notices, notice.isEmpty() ? QStringList() : QStringList { notice });
    // Called after prepare(), as a program would after printing. It returns true only when the
    // script has such a procedure, which is one row of the table.
    QCOMPARE(engine.callScriptProcedure(u"OnAfterPrint"_s, { u"!"_s }), !afterPrint.isEmpty());
    if (!afterPrint.isEmpty())
        QCOMPARE(engine.design().variable(u"Kosul"_s), afterPrint);
    // The design itself keeps its script and texts whatever the run did.
    QCOMPARE(r.script, script);
    // In the "assignments and if" row the page showed "Yeni evet" while r still holds "Başlık", so
    // the same design can be prepared again from its own texts.
    QCOMPARE(r.findObject(u"Memo1"_s)->text, u"Başlık"_s);
}

// No GUI application is needed, because FixedTextMeasurer takes the place of real fonts; the
// golden files therefore do not depend on the fonts of the machine.
QTEST_GUILESS_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
