// The program's built-in design: what a new design starts from and what a layout conversion
// fills when there is no Sablon.FR3.
#include "reports/fastreport/tffastreport3.h"

using namespace Qt::StringLiterals;
using namespace vp::report;

namespace vp::fastreport {

namespace {

    // Report pixels of the styles, as points.
    constexpr double Px13 = 9.75;
    // A pixel is 0.75 point at 96 pixels per inch, so 16 pixels are 12 points and 13 are 9.75.
    constexpr double Px16 = 12;
    const QString Maroon = u"#800000"_s;

    Style style(const QString &name, double size, bool bold, const QString &color = {})
    {
        Style s;
        s.name = name;
        s.font.size = size;
        s.font.bold = bold;
        s.font.color = color;
        return s;
    }

    // The page owns the band. Its list holds pointers, so the returned reference stays valid while
    // further bands are added.
    Band &band(Page &page, BandKind kind, const QString &name, double top, double height)
    {
        auto b = std::make_unique<Band>();
        b->kind = kind;
        b->name = name;
        b->top = top;
        b->height = height;
        page.bands.push_back(std::move(b));
        return *page.bands.back();
    }

    // The position counts from the band's own corner, not from the page. Every memo starts at 9.75
    // points, and callers change the size through the returned reference.
    ReportObject &memo(Band &b, const QString &name, double left, double top, double width,
        double height, const QString &text = {})
    {
        auto m = std::make_unique<ReportObject>();
        m->name = name;
        m->left = left;
        m->top = top;
        m->width = width;
        m->height = height;
        m->text = text;
        m->font.size = Px13;
        b.objects.push_back(std::move(m));
        return *b.objects.back();
    }

} // namespace

// Whatever the report held before is dropped first. Bands are stacked from top to bottom with a
// gap of 20: the title covers 0 to 60 and the page header starts at 80, ends at 100, and the group
// header follows at 120. A band that grows must push down those below it to keep that gap.
void LoadBuiltInDesign(Report &r)
{
    r.clear();
    r.compressed = true;
    r.script = u"begin\n\nend."_s;
    r.datasets << u"frDB"_s;
    // The fill is set before the style is added, because the list takes a copy. Memos refer to
    // styles by name, so a renamed style must be renamed there too.
    Style title = style(u"Title"_s, Px16, true, u"#FFFFFF"_s);
    title.fill = Maroon;
    r.styles << title << style(u"Header"_s, Px13, true, Maroon)
             << style(u"Group header"_s, Px13, true) << style(u"Data"_s, Px13, false)
             << style(u"Group footer"_s, Px13, true);
    Style line = style(u"Header line"_s, Px13, false);
    line.frame.bottom = true;
    line.frame.width = 2;
    r.styles << line;

    auto page = std::make_unique<Page>();
    page->name = u"Page1"_s;
    // This reference is taken before the pointer is moved into the report, after which page itself
    // is empty.
    Page &p = *page;
    r.pages.push_back(std::move(page));
    const double width = 718; // 190 mm of an A4 page with 10 mm margins

    Band &reportTitle = band(p, BandKind::ReportTitle, u"ReportTitle1"_s, 0, 60);
    ReportObject &unvan = memo(reportTitle, u"Unvan1"_s, 0, 0, 248, 32, u"Corvana"_s);
    unvan.font.size = 8;
    ReportObject &heading = memo(reportTitle, u"Memo1"_s, 0, 32, width, 26, u"Report"_s);
    heading.style = u"Title"_s;
    heading.hAlign = HAlign::Center;
    heading.vAlign = VAlign::Center;

    Band &pageHeader = band(p, BandKind::PageHeader, u"PageHeader1"_s, 80, 20);
    memo(pageHeader, u"Kosullar"_s, 0, 0, width, 18);

    Band &groupHeader = band(p, BandKind::GroupHeader, u"GroupHeader1"_s, 120, 22);
    memo(groupHeader, u"GMemo"_s, 0, 2, width, 18).style = u"Group header"_s;

    band(p, BandKind::Header, u"Header1"_s, 162, 20);

    Band &data = band(p, BandKind::MasterData, u"MasterData1"_s, 202, 18);
    // The same name as in the report's dataset list above; both must change together.
    data.dataset = u"frDB"_s;
    ReportObject &row = memo(data, u"Memo4"_s, 0, 0, width, 18);
    row.style = u"Data"_s;
    row.hideZeros = true;
    row.highlight.condition = u"<Line> mod 2 = 0"_s;
    row.highlight.hasFont = true;
    row.highlight.font.size = Px13;
    row.highlight.font.color = u"#FF0000"_s;

    Band &footer = band(p, BandKind::Footer, u"Footer1"_s, 240, 22);
    ReportObject &total = memo(footer, u"Memo3"_s, 0, 0, width, 20);
    total.frame.top = true;
    total.frame.width = 2;

    Band &groupFooter = band(p, BandKind::GroupFooter, u"GroupFooter1"_s, 282, 22);
    memo(groupFooter, u"Memo2"_s, 0, 0, width, 20).frame.top = true;

    Band &pageFooter = band(p, BandKind::PageFooter, u"PageFooter1"_s, 324, 26);
    // Built by hand because memo() does not set the object's kind.
    auto rule = std::make_unique<ReportObject>();
    rule->kind = ObjectKind::Line;
    rule->name = u"Memo34"_s;
    rule->width = width;
    rule->frame.width = 2;
    pageFooter.objects.push_back(std::move(rule));
    memo(pageFooter, u"Yetkili"_s, 0, 4, 300, 18, u"Yetkili"_s).font.size = 8;
    // Left 418 plus width 300 ends at 718, the right edge of the full-width memos.
    ReportObject &number = memo(pageFooter, u"Memo36"_s, 418, 4, 300, 18, u"[Page#]"_s);
    number.hAlign = HAlign::Right;
    number.font.size = 8;

    // The stamp is added to the page itself and not to a band. It also ends at 718, and wrapping
    // is off to keep date and time on one line.
    auto stamp = std::make_unique<ReportObject>();
    stamp->name = u"Memo5"_s;
    stamp->left = 518;
    stamp->width = 200;
    stamp->height = 16;
    stamp->text = u"[Date] [Time]"_s;
    stamp->hAlign = HAlign::Right;
    stamp->wordWrap = false;
    stamp->font.size = 8;
    p.objects.push_back(std::move(stamp));
}

} // namespace vp::fastreport
