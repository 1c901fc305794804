// Painted outputs of prepared reports: PDF (fonts embedded), JPEG and BMP pictures, printers.
#pragma once

#include "platform/report/exports.h"
#include "platform/report/frontend.h"
#include "platform/report/prepared.h"

#include <QString>

class QPrinter;
class QWidget;

namespace vp::report {

/// A PDF file with one page per prepared page, the page sizes kept and the fonts embedded.
/// Qt's writer has no quality setting: pictures go in as they are.
bool exportPdf(const PreparedReport &report, const QString &path, QString *error);
/// One picture per page: the path itself for a single page, "<name>_<n>.<ext>" for more.
bool exportImages(
    const PreparedReport &report, ExportKind kind, const QString &path, QString *error);
/// Any export of the preview's list, painted or not.
bool exportReport(
    const PreparedReport &report, ExportKind kind, const QString &path, QString *error);

/// Prints on a printer: the named one, the default one ("" or "Default"), a PDF file for a
/// printer name that is a path; the print dialog first when asked or when no printer exists.
/// False when the user cancelled or the printer could not be opened.
bool printReport(
    const PreparedReport &report, const PrintOptions &options, QWidget *parent, QString *error);
/// Draws the pages from..to (counted from 1; 0 for every page) on an opened printer.
void paintOnPrinter(
    const PreparedReport &report, QPrinter &printer, int fromPage = 0, int toPage = 0);

} // namespace vp::report
