/*
 * Turns plain report lines into printable pages and paints them. windowsPrintLines decides on bold
 * type, footers and repeated headers and marks where pages end; paintPrintedLines then follows
 * those marks and also breaks when the paper runs out.
 */
#include "reports/gui/windowsprint.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // True when the line holds the mark and otherwise only blanks. With needBlank, "--- ---"
    // passes but an unbroken "-------" does not.
    bool madeOf(const QString &line, QChar mark, bool needBlank)
    {
        bool hasMark = false, hasBlank = false;
        for (QChar c : line) {
            if (c == mark)
                hasMark = true;
            else if (c == u' ')
                hasBlank = true;
            else
                return false;
        }
        return hasMark && (hasBlank || !needBlank);
    }

    bool accountLine(const QString &line)
    {
        if (line.size() < 5 || line.at(4) != u' ')
            return false;
        const QString code = line.mid(1, 3);
        return code >= u"100"_s && code <= u"999"_s;
    }

    // Multiplies before dividing, as whole numbers: 66 lines become 13860 / 297 = 46 in landscape.
    int pageLength(int linesPerPage, bool landscape)
    {
        return landscape ? linesPerPage * 210 / 297 : linesPerPage;
    }

} // namespace

int reportWidth(const QStringList &lines)
{
    int width = 0;
    for (qsizetype i = 0; i < lines.size() && i < 16; ++i)
        width = std::max(width, int(lines.at(i).size()));
    return width;
}

QList<PrintedLine> windowsPrintLines(
    const QStringList &lines, int linesPerPage, bool landscape, int moduleCode)
{
    QList<PrintedLine> out;
    int l = pageLength(linesPerPage, landscape);
    // Everything up to and including the first header's dash line prints bold. Later a line of "="
    // switches bold on again, until the next dash line or page break.
    bool bold = true;
    bool headerKnown = false;
    QString header1, header2;
    int page = 1;
    const auto footer = [&](int number, bool formFeed) {
        out << PrintedLine { u" ___________"_s, true, false }
            << PrintedLine { u" Sayfa : "_s + QString::number(number), true, formFeed };
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // Testing l > 0 first keeps the remainder from dividing by zero. With 60 lines per page
        // the first break comes before index 60 and closes page 1; l is then 57, so the next comes
        // before index 114, and 113 / 57 + 1 gives page 2.
        if (headerKnown && l > 0 && i != 0 && i % l == 0) {
            out << PrintedLine { QString(), true, false };
            page = int((i - 1) / l) + 1;
            footer(page, true);
            ++page;
            if (i != lines.size() - 1) {
                out << PrintedLine {} << PrintedLine {} << PrintedLine {};
                out << PrintedLine { header1, false, false }
                    << PrintedLine { header2, false, false };
            }
            bold = false;
            l = pageLength(linesPerPage, landscape) - 3;
        }
        if (headerKnown && madeOf(line, u'=', false))
            bold = true;
        if (bold)
            out << PrintedLine { line, true, false };
        else
            out << PrintedLine { line, moduleCode == 64 && accountLine(line), false };
        // Each such line replaces the header, so later pages repeat the latest one.
        if (madeOf(line, u'-', true)) {
            header1 = i > 0 ? lines.at(i - 1) : QString();
            header2 = line;
            headerKnown = true;
            bold = false;
        }
    }
    if (headerKnown && l > 3) {
        const int onPage = int(lines.size() % l);
        if (onPage < l - 3) {
            // Fills the last page so the footer lands at its bottom: with l = 60 and 50 lines, 8
            // blanks and 2 footer lines make 60.
            for (int k = onPage; k < l - 2; ++k)
                out << PrintedLine {};
            footer(page, false);
        }
    }
    return out;
}

bool paintPrintedLines(QPrinter &printer, const QList<PrintedLine> &lines, const QString &fontName,
    int fontSize, bool fixedPitch)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QFont normal(fontName, fontSize);
    normal.setFixedPitch(fixedPitch);
    if (fixedPitch)
        normal.setStyleHint(QFont::TypeWriter);
    QFont boldFont = normal;
    boldFont.setBold(true);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Taken from the normal font for bold lines too, which keeps the line spacing even.
    const int height = QFontMetrics(normal, &printer).lineSpacing();
    int y = 0;
    for (const PrintedLine &line : lines) {
        if (y + height > page.height()) {
            printer.newPage();
            y = 0;
        }
        painter.setFont(line.bold ? boldFont : normal);
        // drawText expects the baseline, so the ascent is added to the top of the line.
        painter.drawText(0, y + QFontMetrics(painter.font(), &printer).ascent(), line.text);
        y += height;
        if (line.pageEnd) {
            printer.newPage();
            y = 0;
        }
    }
    return painter.end();
}

} // namespace vp
