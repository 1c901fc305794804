// The viewer's page print: report lines laid out as pages with footers and repeated headers.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QPrinter;

namespace vp {

/// One line as the page print writes it.
struct PrintedLine
{
    QString text;
    bool bold = false;
    /// The page ends after this line.
    bool pageEnd = false;
};

/// The lines of the page print: after a header (a dash line and the line above it) is found,
/// pages of `linesPerPage` lines (in landscape × 210 / 297) close with " ___________" and
/// " Sayfa : n", and the header is repeated on the next page, which is then 3 lines shorter.
/// Module 64 prints account lines ("x100 ...") in bold. 0 lines per page: no pages.
QList<PrintedLine> windowsPrintLines(
    const QStringList &lines, int linesPerPage, bool landscape, int moduleCode);

/// The width that decides the orientation: the longest of the first 16 lines.
int reportWidth(const QStringList &lines);

/// Paints the lines on the printer in the font, a new page after each page end and when the
/// paper is full. False when the printer cannot be started.
bool paintPrintedLines(QPrinter &printer, const QList<PrintedLine> &lines, const QString &fontName,
    int fontSize, bool fixedPitch);

} // namespace vp
