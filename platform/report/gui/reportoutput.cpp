/*
 * Turns a prepared report into PDF files, pictures or printed sheets, drawing each page in report
 * pixels through paintPage. exportReport picks the route by kind: PDF and pictures are painted
 * here, other kinds go to writeExport. printReport prepares a QPrinter, may let the print dialog
 * change it, and hands it to paintOnPrinter. The PDF and printer paths follow the same order: set
 * the page layout, start the page, then scale from report pixels to device dots.
 */
#include "platform/report/gui/reportoutput.h"

#include "platform/print/ttranprn.h"
#include "platform/report/gui/reportpainter.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

namespace vp::report {

namespace {

    // QPageLayout wants the size in portrait form and the orientation separately, so a 297 x 210
    // mm page becomes 210 x 297 plus Landscape. A square page counts as portrait.
    QPageLayout layoutOf(const PreparedPage &page)
    {
        const bool landscape = page.widthMm > page.heightMm;
        const QSizeF portrait
            = landscape ? QSizeF(page.heightMm, page.widthMm) : QSizeF(page.widthMm, page.heightMm);
        return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
            landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    }

} // namespace

bool exportPdf(const PreparedReport &report, const QString &path, QString *error)
{
    // The layout below takes pages.first(), which needs at least one page.
    if (report.isEmpty()) {
        if (error)
            *error = u"Raporda sayfa yok"_s;
        return false;
    }
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setTitle(report.name);
    writer.setCreator(u"ViroDora"_s);
    // Set before the painter begins, because begin() opens the first PDF page with the layout in
    // force.
    writer.setPageLayout(layoutOf(report.pages.first()));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = path + u" yazılamadı"_s;
        return false;
    }
    const double scale = writer.resolution() / PixelsPerInch;
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            // The new layout applies to the page that newPage() starts, so it comes first. Page 0
            // was already opened by begin(); calling newPage() for it would leave a blank sheet in
            // front.
            writer.setPageLayout(layoutOf(report.pages[i]));
            writer.newPage();
        }
        // Saving and restoring around each page keeps the scale from multiplying from one page to
        // the next.
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, report.pages[i], &writer);
        painter.restore();
    }
    // Ending the painter finishes the document, so the check below sees the final file on disk.
    painter.end();
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0) {
        if (error)
            *error = path + u" yazılamadı"_s;
        return false;
    }
    return true;
}

bool exportImages(
    const PreparedReport &report, ExportKind kind, const QString &path, QString *error)
{
    const char *format = kind == ExportKind::Bmp ? "BMP" : "JPEG";
    const QFileInfo info(path);
    for (int i = 0; i < report.pages.size(); ++i) {
        QString file = path;
        // For "a.b.jpg" with several pages the files are "a.b_1.jpg", "a.b_2.jpg" and so on. The
        // extension comes from the path while the picture format comes from the kind.
        if (report.pages.size() > 1)
            file = info.path() + u'/' + info.completeBaseName() + u'_' + QString::number(i + 1)
                + u'.' + info.suffix();
        // Stops at the first page that cannot be written; pictures of earlier pages stay on disk.
        if (!renderPage(report.pages[i]).save(file, format, 95)) {
            if (error)
                *error = file + u" yazılamadı"_s;
            return false;
        }
    }
    return true;
}

bool exportReport(
    const PreparedReport &report, ExportKind kind, const QString &path, QString *error)
{
    switch (kind) {
    case ExportKind::Pdf:
        return exportPdf(report, path, error);
    case ExportKind::Jpeg:
    case ExportKind::Bmp:
        return exportImages(report, kind, path, error);
    default:
        return writeExport(report, kind, path, error);
    }
}

void paintOnPrinter(const PreparedReport &report, QPrinter &printer, int fromPage, int toPage)
{
    // Zero or negative bounds mean an open end. With 5 pages, from 2 to 9 becomes 2 to 5.
    const int first = fromPage > 0 ? fromPage : 1;
    const int last = toPage > 0 ? qMin(toPage, report.pageCount()) : report.pageCount();
    // Also covers an empty report, where first is 1 and last is 0.
    if (first > last)
        return;
    // Puts the origin at the paper's corner instead of the printable area, matching the zero
    // margins of layoutOf. This and the layout are set before the painter opens the first page.
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(report.pages[first - 1]));
    QPainter painter(&printer);
    const double scale = printer.resolution() / PixelsPerInch;
    for (int i = first; i <= last; ++i) {
        if (i > first) {
            printer.setPageLayout(layoutOf(report.pages[i - 1]));
            printer.newPage();
        }
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, report.pages[i - 1], &printer);
        painter.restore();
    }
    painter.end();
}

// A cancelled dialog returns false and leaves the error untouched; callers can tell it from a
// failure by the empty text.
bool printReport(
    const PreparedReport &report, const PrintOptions &options, QWidget *parent, QString *error)
{
    if (report.isEmpty()) {
        if (error)
            *error = u"Raporda sayfa yok"_s;
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    const QString name = options.printerName.trimmed();
    const bool toFile = vp::print::isFilePrinter(name);
    if (toFile) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(vp::print::filePrinterPath(name));
    } else if (!name.isEmpty() && name.compare(u"Default"_s, Qt::CaseInsensitive) != 0) {
        // A name that is neither a file path nor "Default" must belong to an installed printer. An
        // empty name or "Default" leaves the printer QPrinter chose itself.
        if (QPrinterInfo::printerInfo(name).isNull()) {
            if (error)
                *error = name + u" yazıcısı bulunamadı"_s;
            return false;
        }
        printer.setPrinterName(name);
    }
    printer.setCopyCount(qMax(1, options.copies));
    printer.setDocName(report.name);
    int from = options.fromPage;
    int to = options.toPage;
    // Without an installed printer the dialog appears even if it was not asked for, unless the
    // output goes to a file.
    const bool noPrinter = !toFile && QPrinterInfo::availablePrinters().isEmpty();
    if (options.showDialog || noPrinter) {
        QPrintDialog dialog(&printer, parent);
        dialog.setMinMax(1, report.pageCount());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // The dialog replaces the page bounds only when the user chose a page range; otherwise
        // those of the options stay.
        if (printer.printRange() == QPrinter::PageRange) {
            from = printer.fromPage();
            to = printer.toPage();
        }
    }
    paintOnPrinter(report, printer, from, to);
    return true;
}

} // namespace vp::report
