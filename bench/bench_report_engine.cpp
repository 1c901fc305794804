// A list design of 1,000 rows prepared into pages, and prepared and written as a PDF, with the
// screen's font measurer; the process's peak memory is reported with each.
#include "platform/report/datasource.h"
#include "platform/report/engine.h"
#include "platform/report/gui/qttextmeasurer.h"
#include "platform/report/gui/reportoutput.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace vp::report;

namespace {

constexpr int Rows = 1000;

// Places the text at 2 from the band's top with a height of 15, so callers give only the
// horizontal position. The returned reference is to the stored object, which lets a caller still
// set its fill or format.
ReportObject &memo(
    Report &r, Band &b, double left, double width, const QString &text, HAlign align = HAlign::Left)
{
    ReportObject &m = r.addMemo(b, left, 2, width, 15, text);
    m.font.size = 8;
    m.wordWrap = false;
    m.hAlign = align;
    return m;
}

// The reference is taken from the list after the move, because b is empty by then. The band itself
// lives on the heap, so the reference stays good while later bands are added to the page.
Band &band(Page &p, BandKind kind, const QString &name, double top, double height)
{
    auto b = std::make_unique<Band>();
    b->kind = kind;
    b->name = name;
    b->top = top;
    b->height = height;
    p.bands.push_back(std::move(b));
    return *p.bands.back();
}

// What both benchmarks share. The engines are given the design, the measurer and the address of
// the rows, so the fixture must outlive each of them.
struct Fixture
{
    Report design;
    MemoryDataSource rows { { u"KODU"_s, u"ADI"_s, u"BOLGE"_s, u"BORC"_s, u"ALACAK"_s },
        { FieldType::Text, FieldType::Text, FieldType::Text, FieldType::Float, FieldType::Float } };
    QtTextMeasurer measurer;
    QTemporaryDir dir;

    Fixture()
    {
        design.datasets << u"frDB"_s;
        auto page = std::make_unique<Page>();
        page->name = u"Page1"_s;
        // Taken before the pointer moves into the design; the move hands over ownership but leaves
        // the page where it is, so p stays valid.
        Page &p = *page;
        design.pages.push_back(std::move(page));
        Band &title = band(p, BandKind::ReportTitle, u"ReportTitle1"_s, 0, 30);
        design.addMemo(title, 0, 0, 718, 26, u"Cari Listesi"_s).font.size = 12;
        Band &header = band(p, BandKind::Header, u"Header1"_s, 40, 20);
        header.reprintOnNewPage = true;
        // Each column starts 3 after the end of the one before: 83 + 300 + 3 = 386. The last ends
        // at 602 + 116 = 718, the width of the title. The data memos below repeat these numbers,
        // so a column must be changed in both places.
        for (const auto &[left, width, text] : { std::tuple { 0.0, 80.0, u"Kodu"_s },
                 std::tuple { 83.0, 300.0, u"Adı"_s }, std::tuple { 386.0, 100.0, u"Bölge"_s },
                 std::tuple { 489.0, 110.0, u"Borç"_s }, std::tuple { 602.0, 116.0, u"Alacak"_s } })
            memo(design, header, left, width, text).fill = u"#800000"_s;
        Band &group = band(p, BandKind::GroupHeader, u"GroupHeader1"_s, 70, 20);
        group.condition = u"frDB.\"BOLGE\""_s;
        memo(design, group, 0, 718, u"Bölge: [frDB.\"BOLGE\"]"_s);
        Band &data = band(p, BandKind::MasterData, u"MasterData1"_s, 100, 17);
        data.dataset = u"frDB"_s;
        memo(design, data, 0, 80, u"[frDB.\"KODU\"]"_s);
        memo(design, data, 83, 300, u"[frDB.\"ADI\"]"_s);
        memo(design, data, 386, 100, u"[frDB.\"BOLGE\"]"_s);
        for (const auto &[left, width, field] :
            { std::tuple { 489.0, 110.0, u"BORC"_s }, std::tuple { 602.0, 116.0, u"ALACAK"_s } })
            memo(design, data, left, width, u"[frDB.\"%1\"]"_s.arg(field), HAlign::Right).format
                = { DisplayFormat::Kind::Numeric, u"%2.2n"_s, {}, {} };
        Band &groupFooter = band(p, BandKind::GroupFooter, u"GroupFooter1"_s, 130, 20);
        memo(design, groupFooter, 489, 110, u"[SUM(<frDB.\"BORC\">,MasterData1)]"_s, HAlign::Right);
        Band &footer = band(p, BandKind::Footer, u"Footer1"_s, 160, 20);
        memo(design, footer, 489, 110, u"[SUM(<frDB.\"BORC\">,MasterData1)]"_s, HAlign::Right);
        memo(design, footer, 602, 116, u"[SUM(<frDB.\"ALACAK\">,MasterData1)]"_s, HAlign::Right);
        // The total is known only when the last page is laid out, so this text cannot be final
        // while earlier pages are being built.
        Band &pageFooter = band(p, BandKind::PageFooter, u"PageFooter1"_s, 190, 20);
        memo(design, pageFooter, 418, 300, u"Sayfa : [Page#]/[TotalPages#]"_s, HAlign::Right);
        // The integer division keeps equal regions next to each other, which the group band relies
        // on: rows 1 to 49 are region 0, rows 50 to 99 region 1, and row 1000 alone is region 20,
        // which makes 21 groups.
        for (int i = 1; i <= Rows; ++i)
            rows.addRow({ u"C%1"_s.arg(i, 5, 10, QLatin1Char('0')), u"Müşteri Şirketi %1"_s.arg(i),
                u"Bölge %1"_s.arg(i / 50), (i % 700) * 1.25, (i % 300) * 2.5 });
    }
};

std::unique_ptr<Fixture> fixture;

// Built at the first call, which comes after main has made the application that fonts need, and
// before the timed loop, so filling the rows is not measured.
Fixture &data()
{
    if (!fixture)
        fixture = std::make_unique<Fixture>();
    return *fixture;
}

// Linux gives ru_maxrss in kilobytes, so 204800 becomes 200. It is the highest value since the
// process started and never falls, so a later benchmark also carries the peak of an earlier one.
double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_Prepare1000Rows(benchmark::State &state)
{
    Fixture &f = data();
    int pages = 0;
    for (auto _ : state) {
        // A new engine and result for each iteration; building and freeing them is part of the
        // measured time.
        ReportEngine engine(f.design, f.measurer);
        engine.bindDataSource(u"frDB"_s, &f.rows);
        PreparedReport out;
        engine.prepare(out);
        pages = out.pageCount();
        benchmark::DoNotOptimize(out.pages.constData());
    }
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_Prepare1000Rows)->Unit(benchmark::kMillisecond);

void BM_Prepare1000RowsToPdf(benchmark::State &state)
{
    Fixture &f = data();
    qint64 bytes = 0;
    const QString path = f.dir.filePath(u"liste.pdf"_s);
    for (auto _ : state) {
        ReportEngine engine(f.design, f.measurer);
        engine.bindDataSource(u"frDB"_s, &f.rows);
        PreparedReport out;
        engine.prepare(out);
        QString error;
        exportPdf(out, path, &error);
        // Summed over the iterations, as SetBytesProcessed expects the total and divides it by the
        // time itself.
        bytes += QFileInfo(path).size();
    }
    state.SetBytesProcessed(bytes);
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_Prepare1000RowsToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while the application is constructed, so this must come first.
    // A value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Frees the measurer and the temporary folder while the application still exists; left to
    // static destruction, they would go after it.
    fixture.reset();
    return 0;
}
