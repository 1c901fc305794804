/*
 * Lays out a printable design in memory from a title and a list of grid columns. Two small helpers
 * create bands and memos, hand their ownership to the page or band and return a reference for
 * further settings. Orientation and scale are settled first, because the widths placed afterwards
 * depend on them. One walk over the columns then puts each caption and its data cell at the same
 * left edge.
 */
#include "reports/fastreport/griddesign.h"

using namespace Qt::StringLiterals;
using namespace vp::report;

namespace vp::fastreport {

namespace {

    Band &addBand(Page &page, BandKind kind, const QString &name, double height)
    {
        // The page stores pointers, so the returned reference stays valid while further bands are
        // added.
        auto b = std::make_unique<Band>();
        b->kind = kind;
        b->name = name;
        b->height = height;
        page.bands.push_back(std::move(b));
        return *page.bands.back();
    }

    ReportObject &addMemo(Band &band, const QString &name, double left, double width, double height,
        const QString &text)
    {
        auto m = std::make_unique<ReportObject>();
        m->name = name;
        m->left = left;
        m->width = width;
        m->height = height;
        m->text = text;
        m->font.size = 8;
        m->wordWrap = false;
        band.objects.push_back(std::move(m));
        return *band.objects.back();
    }

} // namespace

void BuildGridDesign(Report &design, const QString &title, const QList<GridColumn> &columns)
{
    design.clear();
    design.datasets << u"frDB"_s;
    auto owned = std::make_unique<Page>();
    owned->name = u"Page1"_s;
    // Taken before the move; the page itself stays where it is on the heap, so the reference
    // holds.
    Page &page = *owned;
    design.pages.push_back(std::move(owned));

    double total = 0;
    for (const GridColumn &c : columns)
        total += std::max(c.width, 1);
    if (total > page.bandWidth())
        page.orientation = Orientation::Landscape;
    // bandWidth() is read again because the orientation may just have changed. With a total of
    // 1500 and a band of 1000, a column of 300 becomes 200. An empty list has a total of 0 and
    // keeps the scale 1.
    const double scale = total > page.bandWidth() ? page.bandWidth() / total : 1.0;

    Band &titleBand = addBand(page, BandKind::ReportTitle, u"ReportTitle1"_s, 30);
    ReportObject &heading = addMemo(titleBand, u"Memo1"_s, 0, page.bandWidth(), 26, title);
    heading.font.size = 14;
    heading.font.bold = true;

    Band &header = addBand(page, BandKind::Header, u"Header1"_s, 18);
    header.reprintOnNewPage = true;
    Band &data = addBand(page, BandKind::MasterData, u"MasterData1"_s, 16);
    data.dataset = u"frDB"_s;
    double left = 0;
    int n = 0;
    for (const GridColumn &c : columns) {
        // The same minimum of 1 as in the total, so that the scaled widths add up to no more than
        // the band.
        const double width = std::max(c.width, 1) * scale;
        ++n;
        ReportObject &caption = addMemo(header, u"Baslik%1"_s.arg(n), left, width, 16, c.caption);
        caption.font.bold = true;
        caption.frame.bottom = true;
        caption.hAlign = c.alignRight ? HAlign::Right : HAlign::Left;
        ReportObject &cell = addMemo(
            data, u"Alan%1"_s.arg(n), left, width, 15, u"[frDB.\""_s + c.field + u"\"]"_s);
        cell.hAlign = caption.hAlign;
        left += width;
    }

    Band &footer = addBand(page, BandKind::PageFooter, u"PageFooter1"_s, 20);
    ReportObject &number
        = addMemo(footer, u"Memo36"_s, 0, page.bandWidth(), 16, u"[Page#] / [TotalPages#]"_s);
    number.hAlign = HAlign::Right;
}

} // namespace vp::fastreport
