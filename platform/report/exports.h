// Exports of prepared reports that need no painting: HTML, XML, RTF, XLSX, CSV, plain text and
// dot-matrix text (also straight to a printer as a raw job).
#pragma once

#include "platform/report/prepared.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vp::report {

enum class ExportKind { Pdf, Html, Xlsx, Xml, Rtf, Jpeg, Bmp, Csv, Text, DotMatrix };

struct ExportFilter
{
    ExportKind kind;
    QString caption;
    /// Without the point.
    QString extension;
    /// Whether it is drawn (PDF, JPEG, BMP: the GUI library writes these).
    bool painted;
};
/// The exports the preview offers, in the order of its menu.
const QList<ExportFilter> &exportFilters();
const ExportFilter *exportFilter(ExportKind kind);

/// Positioned blocks per page, pictures as data: addresses.
QByteArray exportHtml(const PreparedReport &report);
/// Pages of rows of cells.
QByteArray exportXml(const PreparedReport &report);
/// Positioned frames (\posx \posy) per page.
QByteArray exportRtf(const PreparedReport &report);
/// A workbook with the items' texts in cells by their tops and lefts (libxlsxwriter).
bool exportXlsx(const PreparedReport &report, const QString &path, QString *error);
/// Rows of ";"-separated cells, quoted when needed, CR LF, CP1254.
QByteArray exportCsv(const PreparedReport &report);
/// A character grid per page without frames, empty lines removed and runs of empty columns
/// reduced to one, CR LF, CP1254.
QByteArray exportText(const PreparedReport &report);
/// A character grid per page as the page lays it out, CR LF, a form feed after each page,
/// CP857 (the printers' code page).
QByteArray exportDotMatrix(const PreparedReport &report);
/// The dot-matrix text sent to the printer as a raw job; false with the reason.
bool printDotMatrix(const PreparedReport &report, const QString &printerName, QString *error);

/// The lines of a page's character grid: for the text export (`squeeze`) one line per row of
/// items with empty lines and runs of empty columns dropped, for dot-matrix printers cells of
/// 1/10 x 1/6 inch as the paper has them.
QStringList textGrid(const PreparedPage &page, bool squeeze);

/// Writes an export that needs no painting to the file; false for PDF, JPEG and BMP.
bool writeExport(
    const PreparedReport &report, ExportKind kind, const QString &path, QString *error);

} // namespace vp::report
