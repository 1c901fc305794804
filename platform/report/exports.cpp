/*
 * Turns prepared pages into HTML, XML, RTF, Excel, CSV, plain text and dot-matrix text.
 * writeExport picks the writer by kind; the writers build their bytes in memory and writeFile
 * stores them, except for Excel, whose library writes to the path itself. XML, Excel, CSV and the
 * plain text read a page as the rows of text that rowsOf finds, while HTML and RTF place items by
 * their own boxes. Box coordinates count 96 pixels to the inch, and the scale factors rest on
 * that. No state is kept between calls beyond the constant filter table.
 */
#include "platform/report/exports.h"

#include "platform/print/codepage.h"
#include "platform/print/ttranprn.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <map>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace vp::report {

// The list is built on the first call and lives until the program ends, so references and pointers
// into it stay valid.
const QList<ExportFilter> &exportFilters()
{
    // The last field is true for exactly the kinds that writeExport refuses (PDF, JPEG, BMP); keep
    // the two in step when adding a kind.
    static const QList<ExportFilter> filters {
        { ExportKind::Pdf, u"PDF dosyası"_s, u"pdf"_s, true },
        { ExportKind::Html, u"HTML dosyası"_s, u"html"_s, false },
        { ExportKind::Xlsx, u"Excel dosyası"_s, u"xlsx"_s, false },
        { ExportKind::Xml, u"XML dosyası"_s, u"xml"_s, false },
        { ExportKind::Rtf, u"RTF dosyası"_s, u"rtf"_s, false },
        { ExportKind::Jpeg, u"JPEG resmi"_s, u"jpg"_s, true },
        { ExportKind::Bmp, u"BMP resmi"_s, u"bmp"_s, true },
        { ExportKind::Csv, u"CSV dosyası"_s, u"csv"_s, false },
        { ExportKind::Text, u"Metin dosyası"_s, u"txt"_s, false },
        { ExportKind::DotMatrix, u"Nokta vuruşlu yazıcı metni"_s, u"prn"_s, false },
    };
    return filters;
}

// Gives a pointer into the static list, which the caller must not delete; null when no entry has
// that kind.
const ExportFilter *exportFilter(ExportKind kind)
{
    for (const ExportFilter &f : exportFilters())
        if (f.kind == kind)
            return &f;
    return nullptr;
}

namespace {

    // Blank text counts as no text, so it opens no row, column or cell. exportHtml does not ask
    // this, because an empty item can still show a fill or a border there.
    bool isText(const PreparedItem &it)
    {
        return it.kind == PreparedItem::Kind::Text && !it.text.trimmed().isEmpty();
    }

    // Text items of a page in rows: items whose tops lie within 2 pixels share a row; rows top
    // down, items left to right.
    QList<QList<const PreparedItem *>> rowsOf(const PreparedPage &page)
    {
        // The rows hold pointers into page.items, so the page must outlive the result and its
        // items must not change meanwhile.
        QList<const PreparedItem *> items;
        for (const PreparedItem &it : page.items)
            if (isText(it))
                items << &it;
        // Stable, so items with the same top keep their order on the page.
        std::stable_sort(
            items.begin(), items.end(), [](const PreparedItem *a, const PreparedItem *b) {
                return a->box.top() < b->box.top();
            });
        QList<QList<const PreparedItem *>> rows;
        double rowTop = -1e9;
        for (const PreparedItem *it : items) {
            // The distance is measured from the first item of the row, not from the previous one,
            // so small steps do not add up: with tops 10, 11.5 and 13, the first two share a row
            // and 13 starts another.
            if (rows.isEmpty() || it->box.top() - rowTop > 2) {
                rows.append(QList<const PreparedItem *>());
                rowTop = it->box.top();
            }
            rows.last() << it;
        }
        // Within a row the items are still in order of their tops, so 11.5 may stand before or
        // after its left neighbour until this sort.
        for (auto &row : rows)
            std::stable_sort(
                row.begin(), row.end(), [](const PreparedItem *a, const PreparedItem *b) {
                    return a->box.left() < b->box.left();
                });
        return rows;
    }

    QString htmlEscape(const QString &s) { return s.toHtmlEscaped(); }

    QString cssColor(const QString &c, const QString &fallback = {})
    {
        return c.isEmpty() ? fallback : c;
    }

    // The type comes from the leading bytes, as the item carries no format name; data that matches
    // none of the three is labelled JPEG.
    QString imageMime(const QByteArray &b)
    {
        if (b.startsWith("\x89PNG"))
            return u"image/png"_s;
        if (b.startsWith("GIF"))
            return u"image/gif"_s;
        if (b.startsWith("BM"))
            return u"image/bmp"_s;
        return u"image/jpeg"_s;
    }

    QString px(double v) { return numberText(v) + u"px"_s; }

    // Gives one declaration per side that is set, so a frame with just a bottom line works; empty
    // when no side is set. A frame without a colour is black.
    QString borderCss(const Frame &f)
    {
        if (!f.any())
            return {};
        const QString b = u"%1 solid %2"_s.arg(px(f.width), cssColor(f.color, u"#000000"_s));
        QString s;
        if (f.left)
            s += u"border-left:"_s + b + u';';
        if (f.top)
            s += u"border-top:"_s + b + u';';
        if (f.right)
            s += u"border-right:"_s + b + u';';
        if (f.bottom)
            s += u"border-bottom:"_s + b + u';';
        return s;
    }

    // A twip is 1/1440 inch and a pixel 1/96 inch, hence 15 twips to the pixel: 96 pixels give
    // 1440.
    int twips(double pixels) { return int(std::lround(pixels * 15)); }

    QString rtfText(const QString &s)
    {
        QString out;
        for (const QChar c : s) {
            const ushort u = c.unicode();
            if (c == u'\\' || c == u'{' || c == u'}')
                out += u'\\' + QString(c);
            else if (c == u'\n')
                out += u"\\line "_s;
            else if (u < 128)
                out += c;
            else
                out += u"\\u%1?"_s.arg(qint16(u));
        }
        return out;
    }

    // Grid lines of a page: `squeeze` (text export) puts each row of items on its own lines and
    // drops empty lines and columns; otherwise (dot-matrix) every line is 1/6 inch and every column
    // 1/10 inch of the paper.
    QStringList grid(const PreparedPage &page, bool squeeze)
    {
        // At 96 pixels to the inch, 1/10 inch is 9.6 pixels and 1/6 inch is 16. The squeezed form
        // takes 7 pixels per character, as exportXlsx does for its column widths.
        const double colWidth = squeeze ? 7.0 : 9.6;
        const double lineHeight = 16.0;
        // Keyed by line number, so lines may be filled in any order and the highest used line is
        // the last key.
        std::map<int, QString> lines;
        // Widens the line with spaces up to the end of the text, then overwrites those cells;
        // where items overlap, the one placed later wins.
        const auto put = [&](int row, int col, const QString &text) {
            QString &l = lines[row];
            if (l.size() < col + text.size())
                l = l.leftJustified(col + text.size());
            l.replace(col, text.size(), text);
        };
        // The box sets the room in characters, at least one, and each line of text is cut to it: a
        // 70 pixel box holds 10 characters when squeezed and 7 on the dot-matrix grid. Further
        // lines of the text go to the rows below.
        const auto placeItem = [&](const PreparedItem &it, int row) {
            const int col = qMax(0, int(std::lround(it.box.left() / colWidth)));
            const int width = qMax(1, int(std::lround(it.box.width() / colWidth)));
            const QStringList parts = it.text.split(u'\n');
            for (int k = 0; k < parts.size(); ++k) {
                QString t = parts[k].left(width);
                if (it.hAlign == HAlign::Right)
                    t = t.rightJustified(width);
                else if (it.hAlign == HAlign::Center)
                    t = QString(QChar(u' ')).repeated((width - int(t.size())) / 2) + t;
                // Trailing spaces would overwrite what a neighbour has already put to the right,
                // so they go before the text is placed.
                if (it.hAlign == HAlign::Left || it.hAlign == HAlign::Justify)
                    while (t.endsWith(u' '))
                        t.chop(1);
                put(row + k, col, t);
            }
        };
        if (squeeze) {
            int row = 0;
            for (const auto &r : rowsOf(page)) {
                // The tallest item decides where the next row starts: beside a three-line memo, a
                // one-line item still moves the next row down by three, so rows never write into
                // each other.
                int height = 1;
                for (const PreparedItem *it : r) {
                    placeItem(*it, row);
                    height = qMax(height, int(it->text.count(u'\n')) + 1);
                }
                row += height;
            }
        } else {
            for (const PreparedItem &it : page.items)
                if (isText(it))
                    placeItem(it, qMax(0, int(std::floor(it.box.top() / lineHeight + 0.25))));
        }
        QStringList out;
        if (!lines.empty()) {
            const int last = lines.rbegin()->first;
            // Lines without text come out empty rather than missing, as the position on paper
            // depends on the count of lines before.
            for (int r = 0; r <= last; ++r) {
                auto it = lines.find(r);
                out << (it == lines.end() ? QString() : it->second);
            }
        }
        for (QString &l : out)
            while (l.endsWith(u' '))
                l.chop(1);
        if (squeeze)
            out.removeIf([](const QString &l) { return l.trimmed().isEmpty(); });
        return out;
    }

    // Columns blank on every line: a run of them shrinks to one, leading ones go.
    void squeezeColumns(QStringList &lines)
    {
        // Lines differ in length, so the widest sets the number of columns; past its end a shorter
        // line counts as blank.
        qsizetype width = 0;
        for (const QString &l : lines)
            width = qMax(width, l.size());
        QList<bool> blank(width, true);
        for (const QString &l : lines)
            for (qsizetype c = 0; c < l.size(); ++c)
                if (l[c] != u' ')
                    blank[c] = false;
        // A blank column stays only right after a non-blank one.
        QList<bool> keep(width, true);
        // Example: with "A   B" over "C   D", columns 1 to 3 are blank on both lines; column 1
        // follows a letter and stays, 2 and 3 go, which gives "A B" and "C D". Column 0 has
        // nothing before it, so it goes when blank.
        for (qsizetype c = 0; c < width; ++c)
            keep[c] = !blank[c] || (c > 0 && !blank[c - 1]);
        for (QString &l : lines) {
            QString s;
            for (qsizetype c = 0; c < l.size(); ++c)
                if (keep[c])
                    s += l[c];
            while (s.endsWith(u' '))
                s.chop(1);
            l = s;
        }
    }

    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves an existing file at the path as it was. `error` may be null and is set only on
    // failure.
    bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
    {
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) < 0 || !f.commit()) {
            if (error)
                *error = path + u" yazılamadı: "_s + f.errorString();
            return false;
        }
        return true;
    }

} // namespace

// Squeezes the columns of this page alone, so two pages may end up with different columns;
// exportText squeezes all pages together instead.
QStringList textGrid(const PreparedPage &page, bool squeeze)
{
    QStringList lines = grid(page, squeeze);
    if (squeeze)
        squeezeColumns(lines);
    return lines;
}

QByteArray exportHtml(const PreparedReport &report)
{
    QString h;
    h += u"<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>"_s
        + htmlEscape(report.name) + u"</title>\n"_s;
    // Items are placed absolutely inside their page, which is why the page is position:relative.
    // With border-box, padding and borders count inside the given width and height, so a box keeps
    // its designed size.
    h += u"<style>\n.page{position:relative;overflow:hidden;margin:0 auto 16px auto;"
         u"background:#ffffff;border:1px solid #c0c0c0}\n.page div{position:absolute;"
         u"overflow:hidden;box-sizing:border-box;padding:2px}\n.page img{position:absolute}\n"
         u"</style>\n</head>\n<body>\n"_s;
    for (const PreparedPage &p : report.pages) {
        h += u"<div class=\"page\" style=\"width:%1;height:%2\">\n"_s.arg(
            px(p.widthPx()), px(p.heightPx()));
        for (const PreparedItem &it : p.items) {
            const QString pos = u"left:%1;top:%2;width:%3;height:%4;"_s.arg(
                px(it.box.left()), px(it.box.top()), px(it.box.width()), px(it.box.height()));
            switch (it.kind) {
            case PreparedItem::Kind::Text: {
                QString style = pos;
                style += u"font-family:'%1';font-size:%2pt;"_s.arg(
                    it.font.name, numberText(it.font.size));
                if (it.font.bold)
                    style += u"font-weight:bold;"_s;
                if (it.font.italic)
                    style += u"font-style:italic;"_s;
                if (it.font.underline)
                    style += u"text-decoration:underline;"_s;
                if (!it.font.color.isEmpty())
                    style += u"color:"_s + it.font.color + u';';
                if (!it.fill.isEmpty())
                    style += u"background:"_s + it.fill + u';';
                style += borderCss(it.frame);
                // Indexed by the number of the HAlign value, so the order here must follow the
                // enum; exportRtf has a table with the same order.
                const char16_t *align[] = { u"left", u"right", u"center", u"justify" };
                style += u"text-align:"_s + QString::fromUtf16(align[int(it.hAlign)]) + u';';
                // Both values keep line breaks and runs of spaces; only pre-wrap also breaks long
                // lines at the box edge.
                style += it.wordWrap ? u"white-space:pre-wrap;"_s : u"white-space:pre;"_s;
                // Both values go into one arg() call, so a "%1" inside the report's text is not
                // taken for a placeholder.
                h += u"<div style=\"%1\">%2</div>\n"_s.arg(style, htmlEscape(it.text));
                break;
            }
            // The line is the top border of an otherwise empty box; padding:0 cancels the 2 pixels
            // of the style sheet, which would make the box taller.
            case PreparedItem::Kind::Line:
                h += u"<div style=\"%1padding:0;border-top:%2 solid %3\"></div>\n"_s.arg(
                    pos, px(it.frame.width), cssColor(it.frame.color, u"#000000"_s));
                break;
            case PreparedItem::Kind::Rect:
                h += u"<div style=\"%1border:1px dashed #808080\">%2</div>\n"_s.arg(
                    pos, htmlEscape(it.text));
                break;
            // The picture is embedded as base64, so the HTML needs no files beside it.
            case PreparedItem::Kind::Image:
                h += u"<img style=\"%1\" src=\"data:%2;base64,%3\">\n"_s.arg(
                    pos, imageMime(it.image), QString::fromLatin1(it.image.toBase64()));
                break;
            }
        }
        h += u"</div>\n"_s;
    }
    h += u"</body>\n</html>\n"_s;
    return h.toUtf8();
}

QByteArray exportXml(const PreparedReport &report)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(u"report"_s);
    if (!report.name.isEmpty())
        w.writeAttribute(u"name"_s, report.name);
    for (int p = 0; p < report.pages.size(); ++p) {
        w.writeStartElement(u"page"_s);
        w.writeAttribute(u"number"_s, QString::number(p + 1));
        for (const auto &row : rowsOf(report.pages[p])) {
            // Attributes must be written before any text or child of their element, and each start
            // element is closed in reverse order.
            w.writeStartElement(u"row"_s);
            w.writeAttribute(u"top"_s, numberText(row.first()->box.top()));
            for (const PreparedItem *it : row) {
                w.writeStartElement(u"cell"_s);
                w.writeAttribute(u"left"_s, numberText(it->box.left()));
                w.writeAttribute(u"width"_s, numberText(it->box.width()));
                w.writeAttribute(u"object"_s, it->object);
                w.writeCharacters(it->text);
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QByteArray exportRtf(const PreparedReport &report)
{
    // First pass: fonts and colours are gathered before any text, because RTF wants its tables in
    // the header and the text refers to them by index. Blank text items are gathered too, which
    // does no harm; what matters is that every item written later is found.
    QStringList fonts;
    QStringList colors { u"#000000"_s };
    for (const PreparedPage &p : report.pages)
        for (const PreparedItem &it : p.items) {
            if (it.kind != PreparedItem::Kind::Text)
                continue;
            if (!fonts.contains(it.font.name))
                fonts << it.font.name;
            // Compared in upper case, so #ff0000 and #FF0000 share an entry; the lookup below must
            // use upper case too.
            if (!it.font.color.isEmpty() && !colors.contains(it.font.color.toUpper()))
                colors << it.font.color.toUpper();
        }
    if (fonts.isEmpty())
        fonts << u"Arial"_s;
    QString r = u"{\\rtf1\\ansi\\ansicpg1254\\deff0{\\fonttbl"_s;
    for (int i = 0; i < fonts.size(); ++i)
        r += u"{\\f%1\\fcharset162 %2;}"_s.arg(i).arg(rtfText(fonts[i]));
    // The semicolon right after colortbl is entry 0, the reader's default colour, so colour i of
    // the list has index i + 1.
    r += u"}{\\colortbl;"_s;
    for (const QString &c : colors) {
        // The leading # is skipped and the rest read as hexadecimal: #FF8000 gives red 255, green
        // 128, blue 0.
        const uint v = c.mid(1).toUInt(nullptr, 16);
        r += u"\\red%1\\green%2\\blue%3;"_s.arg((v >> 16) & 0xFF)
                 .arg((v >> 8) & 0xFF)
                 .arg(v & 0xFF);
    }
    r += u"}\n"_s;
    for (int p = 0; p < report.pages.size(); ++p) {
        const PreparedPage &page = report.pages[p];
        if (p == 0)
            r += u"\\paperw%1\\paperh%2\\margl0\\margr0\\margt0\\margb0\n"_s
                     .arg(twips(page.widthPx()))
                     .arg(twips(page.heightPx()));
        else
            r += u"\\page\n"_s;
        for (const PreparedItem &it : page.items) {
            if (!isText(it))
                continue;
            const char16_t *align[] = { u"\\ql", u"\\qr", u"\\qc", u"\\qj" };
            // No colour means entry 1, the black that was put in the list first.
            const qsizetype color
                = it.font.color.isEmpty() ? 1 : colors.indexOf(it.font.color.toUpper()) + 1;
            // Each item is a paragraph frame placed from the page edge (\pvpg, \phpg), which is
            // why the margins are zero. The minus before the height makes it exact rather than a
            // minimum, and \fs counts half points, so size 10.5 gives 21.
            r += u"{\\pard\\pvpg\\phpg\\posx%1\\posy%2\\absw%3\\absh-%4%5\\f%6\\fs%7\\cf%8"_s
                     .arg(twips(it.box.left()))
                     .arg(twips(it.box.top()))
                     .arg(twips(it.box.width()))
                     .arg(twips(it.box.height()))
                     .arg(QString::fromUtf16(align[int(it.hAlign)]))
                     .arg(fonts.indexOf(it.font.name))
                     .arg(int(std::lround(it.font.size * 2)))
                     .arg(color);
            if (it.font.bold)
                r += u"\\b"_s;
            if (it.font.italic)
                r += u"\\i"_s;
            if (it.font.underline)
                r += u"\\ul"_s;
            r += u' ' + rtfText(it.text) + u"\\par}\n"_s;
        }
    }
    r += u"}\n"_s;
    return r.toLatin1();
}

bool exportXlsx(const PreparedReport &report, const QString &path, QString *error)
{
    // Columns: the distinct lefts of all text items (within 2 pixels); rows: one per row of
    // items, the pages one after the other.
    QList<double> lefts;
    for (const PreparedPage &p : report.pages)
        for (const PreparedItem &it : p.items)
            if (isText(it))
                lefts << it.box.left();
    std::sort(lefts.begin(), lefts.end());
    QList<double> columns;
    for (double l : lefts)
        if (columns.isEmpty() || l - columns.last() > 2)
            columns << l;
    // Takes the nearest column, and the left one on a tie: lefts 100, 101.5 and 103 make columns
    // 100 and 103, and 101.5 goes to 100. It is called for text items only, so there is at least
    // one column by then.
    const auto columnOf = [&](double left) {
        int best = 0;
        for (int c = 0; c < columns.size(); ++c)
            if (std::abs(columns[c] - left) < std::abs(columns[best] - left))
                best = c;
        return best;
    };
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new(file.constData());
    if (!wb) {
        if (error)
            *error = path + u" yazılamadı"_s;
        return false;
    }
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Rapor");
    QList<double> widths(columns.size(), 0);
    // Not reset between pages, so a page continues below the previous one on the same sheet.
    lxw_row_t row = 0;
    for (const PreparedPage &p : report.pages) {
        for (const auto &items : rowsOf(p)) {
            for (const PreparedItem *it : items) {
                const int c = columnOf(it->box.left());
                widths[c] = qMax(widths[c], it->box.width());
                // Written as a string whatever the text looks like, so "0012" keeps its zeros and
                // amounts keep their printed form.
                worksheet_write_string(
                    ws, row, lxw_col_t(c), it->text.toUtf8().constData(), nullptr);
            }
            ++row;
        }
    }
    // Excel measures column width in characters: the widest item of the column at 7 pixels each,
    // but at least 4, so 70 pixels give 10 and 14 pixels give 4.
    for (int c = 0; c < columns.size(); ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), qMax(4.0, widths[c] / 7.0), nullptr);
    // The file is written here, so disk errors show up only now. Closing also frees the workbook
    // and its sheet, even on failure; neither may be used afterwards.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        if (error)
            *error = path + u" yazılamadı: "_s + QString::fromUtf8(lxw_strerror(rc));
        return false;
    }
    return true;
}

QByteArray exportCsv(const PreparedReport &report)
{
    QString out;
    for (const PreparedPage &p : report.pages)
        for (const auto &row : rowsOf(p)) {
            QStringList cells;
            for (const PreparedItem *it : row) {
                QString v = it->text;
                // A cell with a separator, quote or line break is quoted and its inner quotes
                // doubled: a"b becomes "a""b".
                if (v.contains(u';') || v.contains(u'"') || v.contains(u'\n') || v.contains(u'\r'))
                    v = u'"' + v.replace(u"\""_s, u"\"\""_s) + u'"';
                cells << v;
            }
            out += cells.join(u';') + u"\r\n"_s;
        }
    return print::encode(out, print::AnsiCodePage);
}

QByteArray exportText(const PreparedReport &report)
{
    // One column layout for the whole report, so that the pages line up.
    QStringList lines;
    for (const PreparedPage &p : report.pages)
        lines << grid(p, true);
    squeezeColumns(lines);
    QString out;
    for (const QString &l : lines)
        out += l + u"\r\n"_s;
    return print::encode(out, print::AnsiCodePage);
}

QByteArray exportDotMatrix(const PreparedReport &report)
{
    QString out;
    for (const PreparedPage &p : report.pages) {
        // Lines stop at the last one with text and the form feed skips the rest of the sheet. A
        // page without text still sends its form feed, so the page count holds.
        for (const QString &l : grid(p, false))
            out += l + u"\r\n"_s;
        out += u'\f';
    }
    return print::encode(out, print::OemCodePage);
}

bool printDotMatrix(const PreparedReport &report, const QString &printerName, QString *error)
{
    // The file is deleted when this function returns, so PrintFile must be done with it by then.
    QTemporaryFile file(QDir::tempPath() + u"/rapor-XXXXXX.prn"_s);
    if (!file.open()) {
        if (error)
            *error = u"Yazdırma dosyası açılamadı"_s;
        return false;
    }
    file.write(exportDotMatrix(report));
    // The job opens the file by name, so bytes still in the buffer have to be on disk first.
    file.flush();
    TTranPrn job;
    job.FileName = file.fileName();
    job.PrinterName = printerName;
    job.DocumentName = report.name;
    job.DefaultMessage = false;
    if (!job.PrintFile()) {
        if (error)
            *error = job.LastError();
        return false;
    }
    return true;
}

bool writeExport(const PreparedReport &report, ExportKind kind, const QString &path, QString *error)
{
    switch (kind) {
    case ExportKind::Html:
        return writeFile(path, exportHtml(report), error);
    case ExportKind::Xml:
        return writeFile(path, exportXml(report), error);
    case ExportKind::Rtf:
        return writeFile(path, exportRtf(report), error);
    case ExportKind::Xlsx:
        return exportXlsx(report, path, error);
    case ExportKind::Csv:
        return writeFile(path, exportCsv(report), error);
    case ExportKind::Text:
        return writeFile(path, exportText(report), error);
    case ExportKind::DotMatrix:
        return writeFile(path, exportDotMatrix(report), error);
    // These kinds need the pages painted, so they end in the message below and false, and nothing
    // is written.
    case ExportKind::Pdf:
    case ExportKind::Jpeg:
    case ExportKind::Bmp:
        break;
    }
    if (error)
        *error = u"Bu çıktı ekranda çizilerek yazılır"_s;
    return false;
}

} // namespace vp::report
