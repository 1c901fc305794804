// Designs from text layouts: the title and the detail band of a layout, its columns, and the
// design built on the template from them.
#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/tfsdm.h"
#include "platform/print/codepage.h"
#include "platform/report/designfile.h"
#include "reports/fastreport/tffastreport3.h"
#include "reports/reportstate.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace vp::report;

namespace vp::fastreport {

// The state outlives a conversion, so whatever is not reset here would carry over into the next
// layout. A lastColumn of -1 means no columns; the first increment then gives index 0.
void LayoutConversion::reset()
{
    columns.fill(AlanR());
    lastColumn = -1;
    title.clear();
    groupField.clear();
    scale = 0;
    lines.clear();
    lastCaptionLine.clear();
}

// One instance for the whole program, created at the first call. The loading, scanning and
// building steps pass their results to each other through it, so two conversions must not overlap.
LayoutConversion &layoutConversion()
{
    static LayoutConversion state;
    return state;
}

namespace {

    // Only a to z change; Turkish letters stay as they are and "i" becomes "I", not "İ". "Listesi"
    // therefore becomes "LISTESI", which the title search still finds through its word "LIST".
    QString asciiUpper(const QString &s)
    {
        QString out = s;
        for (QChar &c : out)
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - 32);
        return out;
    }

    // A plain, case-sensitive substring test, so a word is also found inside a longer one.
    bool containsAny(const QString &text, std::initializer_list<const char16_t *> words)
    {
        for (const char16_t *w : words)
            if (text.contains(QStringView(w)))
                return true;
        return false;
    }

    // The field TOTAL gives frDB."TOTAL"; callers add the square or angle brackets that their use
    // needs.
    QString fieldExpression(const QString &field) { return u"frDB.\"%1\""_s.arg(field); }

} // namespace

} // namespace vp::fastreport

using vp::fastreport::layoutConversion;

// The old lines go first, so a layout that cannot be opened leaves none behind. An empty
// LayoutFile fails in the same way as a missing file, with a ReportError.
void TFFastReport3::LoadLayoutLines()
{
    vp::fastreport::LayoutConversion &c = layoutConversion();
    c.lines.clear();
    const QString path = vp::resolvePathNoCase(TFSDM::TsrFolder(), LayoutFile);
    QFile f(path);
    if (LayoutFile.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw vp::ReportError(path + m_sdm.TranslateText(u" Form Dosyasi Bulunamadi"_s));
    c.lines = vp::print::splitTextLines(vp::print::decodeTextFile(f.readAll()));
}

// Walks the lines once, down to the first one holding the row of ">" signs. A later title match
// replaces an earlier one, and since ParseLayoutBand starts its table afresh, the last band line
// decides the columns. Needs the lines from LoadLayoutLines.
void TFFastReport3::ScanLayoutTitleAndBand()
{
    vp::fastreport::LayoutConversion &c = layoutConversion();
    c.title.clear();
    const QStringList lines = c.lines;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const QString up = vp::fastreport::asciiUpper(line);
        const bool band = line.contains(u'{') && line.contains(u'}');
        if (!band
            && vp::fastreport::containsAny(up,
                { u"LİSTESİ", u"R A P O R U", u"RAPORU", u"L İ S T E S İ", u"L I S T", u"LIST",
                    u"R E P O R T", u"REPORT" }))
            c.title = line;
        if (vp::fastreport::containsAny(
                up, { u"A N A L İ Z İ", u"ANALİZİ", u"A N A L Y ", u"ANALY" }))
            c.title = line;
        c.title = c.title.trimmed();
        // The captions stand two lines above the band: a band at index 5 takes them from index 3.
        // A band at index 0 to 2 uses the caption line already held, which is empty after a reset.
        if (band) {
            if (i >= 3)
                c.lastCaptionLine = lines[i - 2];
            ParseLayoutBand(line, c.lastCaptionLine);
        }
        // Tested last, so the line with the marker has itself still been examined.
        if (line.contains(u">>>>>>>>>"_s))
            break;
    }
}

// Turns each "[...]" of the band into one column. The character after the bracket chooses
// alignment, format and summing, the rest is stripped down to the field name, and the caption is
// cut from the same position of the caption line. For example "[$TOTAL ]" gives the field TOTAL,
// width 9, right-aligned, format "###,###.##", summed.
void TFFastReport3::ParseLayoutBand(const QString &bandLine, const QString &captionLine)
{
    vp::fastreport::LayoutConversion &c = layoutConversion();
    c.lastColumn = -1;
    c.groupField.clear();
    const qsizetype open = bandLine.indexOf(u'{');
    const qsizetype close = bandLine.indexOf(u'}', open + 1);
    // Without a complete pair of braces the table stays empty, as it was cleared above.
    if (open < 0 || close < 0)
        return;
    // Both lines are cut at the same offsets, so an index in the band points to the caption
    // standing above it.
    QString band = bandLine.mid(open, close - open + 1);
    QString caption = captionLine.mid(open, close - open + 1);
    vp::report::DataSource *data = dataSource(u"frDB"_s);
    qsizetype pos = 0;
    for (;;) {
        const qsizetype s = band.indexOf(u'[', pos);
        if (s < 0)
            break;
        const qsizetype e = band.indexOf(u']', s);
        if (e < 0)
            break;
        // The span includes both brackets; it becomes the column's width in characters.
        QString text = band.mid(s, e - s + 1);
        const int span = int(text.size());
        qsizetype start = 0;
        // A caption may begin left of its field, so the search goes back to the nearest space.
        // With the field at 10 and a space at 7 the caption starts at 8; with no space it starts
        // at 0. The minimum keeps the index inside a caption line shorter than the band.
        for (qsizetype k = qMin(s, caption.size()) - 1; k >= 0; --k)
            if (caption[k] == u' ') {
                start = k + 1;
                break;
            }
        AlanR column;
        column.caption = caption.mid(start, e - start + 1);
        column.width = span;
        column.alignment = u"Left"_s;
        const QChar kind = text.size() > 1 ? text[1] : QChar();
        const QChar digit = text.size() > 2 ? text[2] : QChar();
        // The digit after "~" or "|" sets the decimals: "[~3RATE ]" gives "###,###.###". Other
        // characters than 1, 3 and 4, or none, give two decimals.
        const auto decimals = [&] {
            if (digit == u'1')
                return u"###,###.#"_s;
            if (digit == u'3')
                return u"###,###.###"_s;
            if (digit == u'4')
                return u"###,###.####"_s;
            return u"###,###.##"_s;
        };
        bool group = false;
        switch (kind.unicode()) {
        case u'$':
            // The whole column is replaced, so the caption is carried over from the old value.
            // "$", "+" and "~" columns are summed; "€", ">" and "|" are their counterparts without
            // a total.
            column = { column.caption, {}, u"Right"_s, u"###,###.##"_s, span, true };
            break;
        case u'€':
            column = { column.caption, {}, u"Right"_s, u"###,###.##"_s, span, false };
            break;
        case u'+':
            column = { column.caption, {}, u"Right"_s, u"###,###"_s, span, true };
            break;
        case u'>':
            column = { column.caption, {}, u"Right"_s, u"###,###"_s, span, false };
            break;
        case u'~':
            column = { column.caption, {}, u"Right"_s, decimals(), span, true };
            break;
        case u'|':
            column = { column.caption, {}, u"Right"_s, decimals(), span, false };
            break;
        // Only remembered here, because the field name is not known until the text has been
        // stripped. The column keeps its left alignment and still takes a place in the table.
        case u'^':
            group = true;
            break;
        default:
            break;
        }
        // Drops the decimals digit so that it does not end up in the name: "[~3RATE ]" becomes
        // "[~RATE ]". It has to run while the bracket and the mark are still there, since it
        // relies on position 2.
        if ((text.contains(u'~') || text.contains(u'|')) && text.size() > 2 && text[2] >= u'1'
            && text[2] <= u'9')
            text.remove(2, 1);
        // Removes leading underscores only, with or without the bracket before them: "[__NAME]"
        // becomes "[NAME]", while "[ROOM_NO]" is unchanged.
        while (!text.isEmpty() && (text[0] == u'_' || (text.size() > 1 && text[1] == u'_')))
            text.remove(text[0] == u'_' ? 0 : 1, 1);
        for (const QChar symbol : QStringView(u"$€>~|^+ []"))
            text.remove(symbol);
        // Each colon goes together with the character after it, so "NAME:5" becomes "NAME".
        for (qsizetype k; (k = text.indexOf(u':')) >= 0;)
            text.remove(k, 2);
        // A leading point means a field by its zero-based number, at most two digits: ".3" is the
        // fourth field of frDB. No readable number counts as 0. A number out of range, or no data
        // source, leaves the name empty and the column is not drawn.
        if (text.startsWith(u'.')) {
            bool ok = false;
            int index = text.mid(1, 2).toInt(&ok);
            if (!ok)
                index = 0;
            const QStringList fields = data ? data->fieldNames() : QStringList();
            column.fieldName = index >= 0 && index < fields.size() ? fields[index] : QString();
        } else {
            column.fieldName = text;
        }
        if (group)
            c.groupField = column.fieldName;
        // Cut or filled to exactly the span, so replacing the bracketed text does not shift the
        // positions of the fields to the right.
        const QString padded = column.fieldName.leftJustified(span, u' ', true);
        band.replace(s, span, padded);
        // A short caption line is lengthened first, so that the replacement covers a full span.
        // The caption search of a later column then meets the padded name here instead of the old
        // caption.
        if (caption.size() < s + span)
            caption = caption.leftJustified(s + span);
        caption.replace(s, span, padded);
        // The table has 51 places; further fields of a band line are left out.
        if (c.lastColumn + 1 < vp::fastreport::LayoutConversion::Capacity)
            c.columns[++c.lastColumn] = column;
        pos = s + span;
    }
}

// Loads the template and fills it from the scanned title, group field and columns, so the scan
// must have run. Bands and objects are looked up by name, and one that the template lacks is
// passed over.
void TFFastReport3::BuildDesignFromColumns()
{
    vp::fastreport::LayoutConversion &c = layoutConversion();
    // The template; when it cannot be used the design in memory stays.
    const QString templatePath = vp::resolvePathNoCase(m_sdm.Fr3Folder(), u"Sablon.FR3"_s);
    // A missing template is first written from the built-in design, so the load below goes through
    // the file in both cases.
    if (!QFileInfo::exists(templatePath)) {
        vp::report::Report builtIn;
        vp::fastreport::LoadBuiltInDesign(builtIn);
        saveDesignFile(builtIn, templatePath, nullptr);
    }
    LoadFromFile(templatePath);

    if (!c.groupField.isEmpty()) {
        if (Band *g = fr.findBand(u"GroupHeader1"_s))
            g->condition = vp::fastreport::fieldExpression(c.groupField);
        if (ReportObject *g = fr.findObject(u"GMemo"_s))
            g->text = u'[' + vp::fastreport::fieldExpression(c.groupField) + u']';
    } else {
        // Without a group field both group bands go, which also makes the search for GroupFooter1
        // below return null.
        fr.removeBand(u"GroupHeader1"_s);
        fr.removeBand(u"GroupFooter1"_s);
    }

    int sum = 0;
    for (int i = 0; i < c.columnCount(); ++i)
        if (!c.columns[i].fieldName.isEmpty())
            sum += c.columns[i].width;
    // Besides telling the user, this keeps the division by the sum below from dividing by zero.
    if (sum == 0)
        throw vp::ReportError(
            LayoutFile + u" düzeninde alan içeren sütun bulunamadı; tasarım oluşturulamadı."_s);
    if (sum > 139)
        if (Page *page = fr.findPage(u"Page1"_s))
            page->orientation = Orientation::Landscape;
    // The columns share the page width left after gaps of 3 between them. With 11 columns of 100
    // characters together the scale is (718 - 30) / 100 = 6.88, and a column of 20 becomes 137.6,
    // rounded to 138. From 140 characters on the landscape width 1060 applies, matching the
    // orientation set above.
    c.scale = (sum < 140 ? 718.0 - 3.0 * c.lastColumn : 1060.0 - 3.0 * c.lastColumn) / sum;

    const vp::LoginState &login = vp::loginState();
    if (ReportObject *m = fr.findObject(u"Memo1"_s))
        m->text = c.title;
    if (ReportObject *m = fr.findObject(u"Yetkili"_s))
        m->text = m_sdm.TranslateText(u"Yetkili:"_s) + login.userCode;
    if (ReportObject *m = fr.findObject(u"YetkiliAdi"_s))
        m->text = m_sdm.TranslateText(u"Yetkili:"_s) + login.userName;
    // Empty criteria leave the text that the template has.
    if (ReportObject *m = fr.findObject(u"Kosullar"_s);
        m && !vp::reportState().ReportCriteriaText.isEmpty())
        m->text = vp::reportState().ReportCriteriaText;

    ReportObject *unvan = fr.findObject(u"Unvan1"_s);
    Band *title = fr.findBand(u"ReportTitle1"_s);
    // A template without this object gets one in its title band, so the heading lines below have a
    // place.
    if (!unvan && title) {
        unvan = &fr.addMemo(*title, 0, 0, 400, 32);
        unvan->name = u"Unvan1"_s;
        unvan->font.size = 8;
        unvan->wordWrap = false;
    }
    if (unvan) {
        QString hotel;
        m_sdm.ReadHotelCode(hotel);
        unvan->setLines({ u"Corvana "_s, hotel });
    }

    Band *header = fr.findBand(u"Header1"_s);
    Band *data = fr.findBand(u"MasterData1"_s);
    Band *footer = fr.findBand(u"Footer1"_s);
    Band *groupFooter = fr.findBand(u"GroupFooter1"_s);
    vp::report::DataSource *frDB = dataSource(u"frDB"_s);
    double left = 0;
    for (int i = 0; i < c.columnCount(); ++i) {
        const AlanR &col = c.columns[i];
        // Skipped before the left edge moves, so a column without a field leaves no hole.
        if (col.fieldName.isEmpty())
            continue;
        // Halves to the even neighbour, as the width scale has always been rounded.
        const double width = std::nearbyint(col.width * c.scale);
        const bool right = col.alignment == u"Right"_s;
        const bool isFloat = frDB && frDB->isFloatField(col.fieldName);
        const bool hasFormat = !col.displayFormat.isEmpty();
        const QString expression = vp::fastreport::fieldExpression(col.fieldName);
        if (header) {
            ReportObject &h = fr.addMemo(*header, left, 1, width, 16, col.caption);
            h.fill = u"#800000"_s;
            h.font.color = u"#FFFFFF"_s;
            h.font.size = 8;
            h.wordWrap = false;
        }
        if (data) {
            // The field "#" is no field of the dataset; it prints the running line number.
            ReportObject &d = fr.addMemo(*data, left, 2, width, 15,
                col.fieldName == u"#"_s ? u"[LINE#]"_s : u'[' + expression + u']');
            if (frDB && frDB->isDateTimeField(col.fieldName)) {
                d.format.kind = DisplayFormat::Kind::DateTime;
                const QString &n = col.fieldName;
                const bool time
                    = n.contains(u"TIME"_s) || n.contains(u"Time"_s) || n.contains(u"SAAT"_s);
                const bool date
                    = n.contains(u"Date"_s) || n.contains(u"Tarih"_s) || n.contains(u"Tarıh"_s);
                // The name decides, with case counting: CHECKTIME prints as HH:MM, while
                // ArrivalDateTime holds both words and keeps the empty spec.
                if (time && !date)
                    d.format.spec = u"HH:MM"_s;
            }
            // The column's format counts for float fields only, and only by whether it has a
            // point: "###,###.##" gives two decimals, "###,###" none.
            if (hasFormat && isFloat) {
                d.format.kind = DisplayFormat::Kind::Numeric;
                d.format.spec = col.displayFormat.contains(u'.') ? u"%2.2n"_s : u"%2.0n"_s;
            }
            d.wordWrap = false;
            d.font.size = 8;
            d.hAlign = right ? HAlign::Right : HAlign::Left;
        }
        // Adds the sum under the current column, at its left edge and width. Both footers use the
        // same expression, such as [SUM(<frDB."TOTAL">,MasterData1)]; the band it stands in is
        // what differs.
        const auto total = [&](Band &band, const QString &spec) {
            ReportObject &t = fr.addMemo(
                band, left, 2, width, 16, u"[SUM(<"_s + expression + u">,MasterData1)]"_s);
            if (isFloat && hasFormat)
                t.format = { DisplayFormat::Kind::Numeric, spec, {}, {} };
            t.font.size = 8;
            t.hAlign = right ? HAlign::Right : HAlign::Left;
        };
        if (col.summed && footer)
            total(*footer, col.displayFormat.contains(u'.') ? u"%2.2f"_s : u"%2.0f"_s);
        if (col.summed && !c.groupField.isEmpty() && groupFooter)
            total(*groupFooter, u"%2.2f"_s);
        // The gap of 3 is the one the scale allowed for; the two must change together.
        left += width + 3;
    }
}

// The order is fixed: the scan needs the lines and the builder needs the columns. The criteria
// text is cleared only at the end because BuildDesignFromColumns prints it.
void TFFastReport3::BuildFromLayout()
{
    layoutConversion().reset();
    LoadLayoutLines();
    ScanLayoutTitleAndBand();
    BuildDesignFromColumns();
    vp::reportState().ReportCriteriaText.clear();
    vp::reportState().ReportHeadingText.clear();
}
