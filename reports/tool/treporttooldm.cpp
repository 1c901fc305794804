/*
 * Turns the visible columns, groups and summaries of a grid into a banded report design and keeps
 * the result as XML in a report definition. BuildFastReportTemplate stores its arguments in the
 * module, clears the old design and hands over to Build, whose run() sets up the page, works out
 * the column scale and then appends the bands from title to page footer. Build reads the view,
 * page settings and definition through the module, so these must be set before it runs. When
 * storing is asked for, the design goes into the definition first and is then opened in the
 * designer, whose save writes back through the same module.
 */
#include "reports/tool/treporttooldm.h"

#include "core/programfolders.h"
#include "platform/ini/inifile.h"
#include "platform/report/designfile.h"
#include "platform/report/frontend.h"
#include "platform/report/textmeasurer.h"
#include "platform/sql/sqldialect.h"
#include "reports/tool/tcrvreportdesigner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

using namespace Qt::StringLiterals;
using vp::report::Band;
using vp::report::BandAlign;
using vp::report::BandKind;
using vp::report::DisplayFormat;
using vp::report::FieldType;
using vp::report::HAlign;
using vp::report::ReportObject;
using vp::report::VAlign;

namespace vp::reporttool {

// State of one build. The field y is the top given to the next band; band() reads it but does not
// move it, so whoever adds a band must advance y afterwards or the next band gets the same top.
// columnLeft is filled while the data columns are laid out and read later by the group footers.
struct TfReportToolDM::Build
{
    TfReportToolDM &dm;
    vp::report::Report &frx;
    vp::report::Page *page = nullptr;
    double y = 0;
    double pageWide = 0;
    /// The left edge of each printed column, by column name.
    QHash<QString, double> columnLeft;

    double step(double laser, double dotMatrix) const { return dm.DotMatrix ? dotMatrix : laser; }

    // Appends a band at the current y and returns a reference to it. The page owns each band
    // through its own pointer, so the reference stays valid while further bands are added; run()
    // relies on this for the captions, data and footer bands.
    Band &band(BandKind kind, const QString &prefix, double height)
    {
        auto b = std::make_unique<Band>();
        b->kind = kind;
        b->name = frx.uniqueName(prefix);
        b->top = y;
        b->height = height;
        page->bands.push_back(std::move(b));
        return *page->bands.back();
    }

    // Adds a text object and copies fill and font from the named style of the view; an unknown or
    // empty style name leaves the defaults.
    ReportObject &memo(Band &b, double left, double top, double width, double height,
        const QString &text, const QString &style = {})
    {
        ReportObject &m = frx.addMemo(b, left, top, width, height, text);
        m.wordWrap = false;
        if (!style.isEmpty()) {
            if (const vp::report::Style *s = dm.View->style(style)) {
                m.fill = s->fill;
                m.font = s->font;
            }
        }
        // The size is forced after the style's font is copied, so a style cannot change it.
        // Callers that need another size, such as the report caption with 16, must set it on the
        // returned object.
        m.font.size = 8;
        return m;
    }

    // A column without data or without a matching field counts as text, which makes fieldAlign put
    // it on the left.
    FieldType fieldType(const GridColumn &c) const
    {
        GridData *data = dm.View->data();
        const int i = data ? data->fieldIndex(c.fieldName) : -1;
        return i >= 0 ? data->fieldType(i) : FieldType::Text;
    }

    // Decides whether a column is printed. Without a data object the field cannot be looked up, so
    // a non-empty field name is enough.
    bool bound(const GridColumn &c) const
    {
        GridData *data = dm.View->data();
        return !c.fieldName.isEmpty() && (!data || data->hasField(c.fieldName));
    }

    HAlign fieldAlign(const GridColumn &c) const
    {
        const FieldType t = fieldType(c);
        return t == FieldType::Integer || t == FieldType::Float || t == FieldType::Currency
            ? HAlign::Right
            : HAlign::Left;
    }

    static HAlign editorAlign(int alignment)
    {
        return alignment == 1 ? HAlign::Right : alignment == 2 ? HAlign::Center : HAlign::Left;
    }

    // A date format takes precedence over a currency one, and a column that is neither keeps the
    // object's default format. For currency, ",0.00" inside the display format becomes "#,##0.00",
    // so ",0.00 TL" turns into "#,##0.00 TL".
    static void setFormat(ReportObject &m, const GridColumn &c, bool separators)
    {
        const GridEditorProperties &p = c.properties;
        if (p.isDate()) {
            m.format = { DisplayFormat::Kind::DateTime, p.displayFormat, {}, {} };
        } else if (p.isCurrency()) {
            m.format = { DisplayFormat::Kind::Numeric,
                QString(p.displayFormat).replace(u",0.00"_s, u"#,##0.00"_s),
                separators ? u","_s : QString(), separators ? u"."_s : QString() };
        }
    }

    // Builds the aggregate expression over the rows of the given data band. Kind 4 counts the
    // band's rows and needs no field; a kind outside 1 to 5 gives an empty text. Both arguments go
    // in through one arg() call, so a "%2" inside a field name is not replaced.
    QString summaryText(int kind, const QString &field, const QString &bandName) const
    {
        switch (kind) {
        case 1:
            return u"[SUM(<MasterDataSet.\"%1\">,%2)]"_s.arg(field, bandName);
        case 2:
            return u"[MIN(<MasterDataSet.\"%1\">,%2)]"_s.arg(field, bandName);
        case 3:
            return u"[MAX(<MasterDataSet.\"%1\">,%2)]"_s.arg(field, bandName);
        case 4:
            return u"[COUNT(%1)]"_s.arg(bandName);
        case 5:
            return u"[AVG(<MasterDataSet.\"%1\">,%2)]"_s.arg(field, bandName);
        default:
            return {};
        }
    }

    void title()
    {
        Band &b = band(BandKind::ReportTitle, u"ReportTitle"_s, 50);
        b.stretch = true;
        double captionTop = 0;
        const QString logo
            = vp::findFileNoCase(vp::findFileNoCase(dm.programFolder, u"logo"_s), u"logo.jpg"_s);
        QFile logoFile(logo);
        // A logo that is missing or cannot be opened leads to the firm name line instead. With a
        // logo 60 high the band grows from 50 to 110 and the caption starts at 62; without one the
        // band is 70 high and the caption starts at 0.
        if (QFileInfo(logo).isFile() && logoFile.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = logoFile.readAll();
            const QSizeF size = vp::report::FixedTextMeasurer().imageSize(bytes);
            ReportObject &p = frx.addObject(b, vp::report::ObjectKind::Picture, u"Picture"_s);
            p.picture = bytes;
            p.autoSize = true;
            p.left = 0;
            p.top = 0;
            p.width = size.width();
            p.height = size.height();
            b.height += size.height();
            captionTop = size.height() + 2;
        } else {
            ReportObject &firm = memo(b, 0, 49, pageWide, 20, u"[FirmaUnvanı]"_s);
            firm.align = BandAlign::Center;
            firm.stretch = true;
            b.height += 20;
        }
        const QString right = dm.CompPrinterLink1.headerRight.isEmpty()
            ? u"[Date] [Time]"_s
            : dm.CompPrinterLink1.headerRight;
        // Takes the band's height, so it has to come after the logo or the firm line has enlarged
        // the band.
        ReportObject &when = memo(b, 0, 0, pageWide, b.height, right);
        when.hAlign = HAlign::Right;
        when.font.bold = true;
        ReportObject &caption
            = memo(b, 0, captionTop, pageWide, 32, dm.Definition->ReportCaption(), u"Background"_s);
        caption.autoWidth = true;
        caption.align = BandAlign::Center;
        caption.hAlign = HAlign::Center;
        caption.vAlign = VAlign::Center;
        caption.font.bold = true;
        caption.font.size = 16;
        ReportObject &filter = memo(b, 0, 27, pageWide, 20, u"[ReportFilterText]"_s);
        filter.stretch = true;
        // The step is fixed and does not follow the band's real height.
        y += step(105, 53);
    }

    /// A page header or footer band of the link's texts; null when all are blank.
    /// The right header text is printed in the title, so a page header shows only the others.
    Band *pageTexts(BandKind kind, const QString &prefix, int distance, const QString &left,
        const QString &center, const QString &right, bool printRight)
    {
        if (left.trimmed().isEmpty() && center.trimmed().isEmpty() && right.trimmed().isEmpty())
            return nullptr;
        // The first division is between integers: a distance of 1350 gives 13 and then a height of
        // 6.5, of which the later step of y uses only 6. The texts are 20 high, so the band is
        // allowed to stretch.
        const double height = (distance / 100) / 2.0;
        Band &b = band(kind, prefix, height);
        b.stretch = true;
        const struct
        {
            const QString &text;
            HAlign align;
        } texts[]
            = { { left, HAlign::Left }, { center, HAlign::Center }, { right, HAlign::Right } };
        // The texts all span the full page width and differ only in alignment, so they share one
        // line.
        for (const auto &t : texts) {
            if (t.text.isEmpty() || (t.align == HAlign::Right && !printRight))
                continue;
            ReportObject &m = memo(b, 0, 0, pageWide, 20, t.text);
            m.hAlign = t.align;
            m.font.bold = true;
        }
        y += int(height) + step(105, 53);
        return &b;
    }

    void run(TCrvReportDesigner &definition)
    {
        GridTableView &view = *dm.View;
        GridPageSettings &link = dm.CompPrinterLink1;
        auto p = std::make_unique<vp::report::Page>();
        p->name = u"Page1"_s;
        p->kind = dm.DotMatrix ? vp::report::PageKind::DotMatrix : vp::report::PageKind::Report;
        p->paperWidth = link.paperWidth;
        p->paperHeight = link.paperHeight;
        p->orientation = link.landscape ? vp::report::Orientation::Landscape
                                        : vp::report::Orientation::Portrait;
        // The link keeps margins in thousandths of a millimetre: 12700 becomes 12.7 mm.
        p->leftMargin = link.leftMargin / 1000.0;
        p->rightMargin = link.rightMargin / 1000.0;
        p->topMargin = link.topMargin / 1000.0;
        p->bottomMargin = link.bottomMargin / 1000.0;
        frx.pages.push_back(std::move(p));
        page = frx.pages.back().get();
        // Width for titles, page texts and group headings, taking 4 pixels off per millimetre of
        // margin. The columns are fitted to usablePx instead.
        pageWide = vp::report::pixelsFromMm(page->widthMm())
            - 4 * (page->leftMargin + page->rightMargin);

        const QList<GridColumn *> visible = view.visibleColumns();
        double totalWidth = 0;
        for (const GridColumn *c : visible)
            totalWidth += c->width;
        // Guards the division that gives the scale. By now the design has been cleared and holds
        // an empty page, but the definition's stored design is still untouched.
        if (totalWidth <= 0)
            throw vp::sql::SqlError(u"Tasarım için genişliği olan görünür bir sütun yok."_s);
        const double usablePx
            = PixelsFromCm((page->widthMm() - page->leftMargin - page->rightMargin) / 10.0);
        // Stretches or shrinks the columns to the usable width: 700 pixels for a total of 1000
        // give 0.7, so a column of 200 prints 140 wide. The total includes visible columns that
        // are not bound and therefore not printed; their share of the width stays empty at the
        // right.
        const double scale = usablePx / totalWidth;

        title();
        // Written into the module's own page settings, so the default text stays there for later
        // builds. As the right text is now never empty, pageTexts returns no page header only when
        // that text is just blanks and the other two are blank as well.
        if (link.headerRight.isEmpty())
            link.headerRight = u"[Date] [Time]"_s;
        Band *pageHeader = pageTexts(BandKind::PageHeader, u"PageHeader"_s, link.headerDistance,
            link.headerLeft, link.headerCenter, link.headerRight, false);
        // Moves the column captions below the 20 pixel line of the left and center texts. The
        // right text does not count because it is printed in the title.
        const double captionTop
            = pageHeader && (!link.headerLeft.isEmpty() || !link.headerCenter.isEmpty()) ? 20 : 0;

        const QList<GridColumn *> groups = view.groupedColumns();
        for (const GridColumn *g : groups) {
            Band &b = band(BandKind::GroupHeader, u"GroupHeader"_s, step(30, 40));
            // A new group starts when the value of this expression changes; the headers follow the
            // view's grouping order, outermost first as listed there.
            b.condition = u"MasterDataSet.\"%1\""_s.arg(g->fieldName);
            ReportObject &m = memo(b, 0, 2, pageWide / 2, b.height - 8,
                g->caption + u" : [MasterDataSet.\"%1\"]"_s.arg(g->fieldName), u"Group"_s);
            m.vAlign = VAlign::Center;
            m.font.bold = true;
            y += step(30, 50);
        }

        // Column captions share the page header when there is one; otherwise they get a header
        // band of their own.
        Band *captions = pageHeader;
        if (!captions) {
            captions = &band(BandKind::Header, u"Header"_s, step(24, 44));
            y += step(27, 50);
        }
        Band &master = band(BandKind::MasterData, u"MasterData"_s, 20);
        master.dataset = u"MasterDataSet"_s;
        y += 23;
        Band &footer = band(BandKind::Footer, u"Footer"_s, step(20, 40));
        ReportObject &line = frx.addObject(footer, vp::report::ObjectKind::Line, u"Line"_s);
        line.width = usablePx;
        line.height = 0;

        QList<GridColumn *> printed;
        for (GridColumn *c : visible) {
            if (bound(*c))
                printed << c;
        }
        double x = 0;
        for (qsizetype i = 0; i < printed.size(); ++i) {
            const GridColumn &c = *printed[i];
            const bool firstColumn = i == 0;
            const bool lastColumn = i + 1 == printed.size();
            const double width = c.width * scale;
            // Leaves a gap between the lines under neighbouring captions: with columns 100 wide
            // the first caption covers 0 to 98 and a middle one 102 to 200.
            ReportObject &cap = memo(*captions, x + (firstColumn ? 0 : 2), captionTop,
                width - (lastColumn ? 0 : 2), 20, c.caption, u"Header"_s);
            cap.vAlign = VAlign::Center;
            cap.font.bold = true;
            cap.frame.bottom = true;
            // Only printed columns are entered, with the left edge cut to whole pixels. The group
            // footers use this both as position and as the test for whether a column is printed.
            columnLeft.insert(c.name, double(int(x)));

            ReportObject &data
                = memo(master, x, 0, width, 20, u"[MasterDataSet.\"%1\"]"_s.arg(c.fieldName),
                    view.style(u"ContentOdd"_s) ? u"ContentOdd"_s : u"Content"_s);
            // Rows with an even line number switch to the even style. The highlight has its own
            // font, so the size of 8 must be set again to match the odd rows.
            if (const vp::report::Style *even = view.style(u"ContentEven"_s)) {
                data.highlight.condition = u"<Line> mod 2 = 0"_s;
                data.highlight.hasFont = true;
                data.highlight.font = even->font;
                data.highlight.font.size = 8;
                data.highlight.fill = even->fill;
            }
            // An alignment from the column's editor wins over the one derived from the field type;
            // the summaries below use the field type only.
            data.hAlign
                = c.properties.isSet() ? editorAlign(c.properties.alignment) : fieldAlign(c);
            data.vAlign = VAlign::Center;
            setFormat(data, c, true);

            const int kind = c.summary.footerKind;
            if (kind >= 1 && kind <= 5) {
                // On dot-matrix pages the footer is 40 high and the sum sits in its lower half, at
                // 20; on laser pages it starts at the top.
                ReportObject &sum = memo(footer, x, dm.DotMatrix ? footer.height - 20 : 0, width,
                    20, summaryText(kind, c.fieldName, master.name), u"Footer"_s);
                sum.hAlign = fieldAlign(c);
                sum.font.bold = true;
                sum.frame.top = true;
                setFormat(sum, c, false);
            }
            x += width;
        }
        y += 23;

        // Adds one footer for each group header, all with the same summaries. The loop covers
        // hidden columns too, and the lookup in columnLeft drops those that were not printed.
        for (qsizetype level = 0; level < groups.size(); ++level) {
            Band &b = band(BandKind::GroupFooter, u"GroupFooter"_s, 20);
            for (int i = 0; i < view.columnCount(); ++i) {
                const GridColumn &c = view.column(i);
                const int kind = c.summary.groupFooterKind;
                if (kind < 1 || kind > 5 || !columnLeft.contains(c.name))
                    continue;
                // The band name is fixed text here and in the record count below, so both depend
                // on the data band being named MasterData1; renaming its prefix would break these
                // expressions.
                ReportObject &m
                    = memo(b, columnLeft.value(c.name), 0, usablePx / totalWidth * c.width, 20,
                        summaryText(kind, c.fieldName, u"MasterData1"_s),
                        u"GroupFooterSortedSummary"_s);
                m.hAlign = fieldAlign(c);
                m.font.bold = true;
                m.frame.top = true;
                setFormat(m, c, true);
            }
            y += 23;
        }

        const double summaryHeight = (link.footerDistance / 100) / 2.0;
        Band &summary = band(BandKind::ReportSummary, u"ReportSummary"_s, summaryHeight);
        summary.stretch = true;
        ReportObject &count
            = memo(summary, 0, 0, pageWide, 20, u"Listelenen [MasterData1.Dataset.RecordCount]"_s);
        count.font.bold = true;
        y += int(summaryHeight) + step(105, 53);

        if (link.footerRight.isEmpty())
            link.footerRight = u"Sayfa : [Page#]/[TotalPages#]"_s;
        pageTexts(BandKind::PageFooter, u"PageFooter"_s, link.footerDistance, link.footerLeft,
            link.footerCenter, link.footerRight, true);
        Q_UNUSED(definition);
    }
};

TfReportToolDM::TfReportToolDM()
    : programFolder(vp::dataFolder())
{
}

TfReportToolDM::~TfReportToolDM() = default;

void TfReportToolDM::BuildFastReportTemplate(
    TCrvReportDesigner &definition, bool dotMatrix, bool store)
{
    if (!View)
        throw vp::sql::SqlError(u"Tasarım için bir liste görünümü yok."_s);
    // Both must be set before run(), since step() reads the page kind and title() reads the
    // caption through the module.
    DotMatrix = dotMatrix;
    Definition = &definition;
    frx2.clear();
    const QString sablon = vp::findFileNoCase(programFolder, u"sablon.fr3"_s);
    if (QFileInfo(sablon).isFile()) {
        QString ignored;
        // A template that cannot be read does not stop the build; the message is dropped, and
        // Build takes nothing from frx2.
        vp::report::loadDesignFile(frx2, sablon, &ignored);
    }
    frx.clear();
    frx.datasets = { u"MasterDataSet"_s };
    Build build { *this, frx, nullptr, 0, 0, {} };
    build.run(definition);

    if (!store)
        return;
    definition.FastReportDesign = vp::report::writeDesignXml(frx);
    definition.Modified = true;
    if (frontEnd) {
        vp::report::ReportFrontEnd::DesignOptions options;
        options.caption = definition.ReportCaption();
        options.datasets
            = { { u"MasterDataSet"_s, View->data() ? View->data()->fieldNames() : QStringList() } };
        options.folder = programFolder;
        // The save goes to the definition set in the module at that moment, not to the one passed
        // in here, so a SetDefinition call in between redirects it.
        options.save = [this](const vp::report::Report &design, bool saveAs, const QString &) {
            return frxDesigner1SaveReport(design, saveAs);
        };
        frontEnd->design(frx, options);
    }
}

// Stores the design in memory only; the report's row changes when SaveReport runs. Without a
// definition nothing is stored and the result is false, as for save-as.
bool TfReportToolDM::frxDesigner1SaveReport(const vp::report::Report &report, bool saveAs)
{
    if (saveAs || !Definition)
        return false;
    Definition->FastReportDesign = vp::report::writeDesignXml(report);
    Definition->Modified = true;
    return true;
}

bool TfReportToolDM::frxGetValue(const QString &name, QVariant &value)
{
    QString upper = name;
    for (QChar &c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    if (upper == u"REPORTFILTERTEXT"_s || upper == u"FIRMAUNVANı"_s) {
        value = QString();
        return true;
    }
    return false;
}

} // namespace vp::reporttool
