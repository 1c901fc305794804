// The DOS page writer and the order-bill writer: report lines become a raw print job.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TFSDM;

namespace vp {

/// The print-file settings of this workstation, read once per print.
struct DosPrintSettings
{
    bool condensed = true;
    /// Lines per page; 0: no page breaks.
    int pageLines = 55;
    bool closingFormFeed = true;
    /// Lines on the first page of an order bill.
    int billFirstPageLines = 40;
    bool billInParts = true;

    static DosPrintSettings fromModule(TFSDM &sdm);
};

/// The lines of a page-broken document as the printer gets them: page breaks, repeated header
/// lines, CP857, CR LF. An empty text when there are no lines. Throws ReportError for a page
/// length of 1 to 3 lines, where the repeated header would break again without end.
QByteArray dosPrintBytes(QStringList lines, const QString &header1, const QString &header2,
    const DosPrintSettings &settings);
/// The same for an order bill: the first page ends after N lines, the later ones carry the slip
/// printer's paper command. Throws ReportError for N below 18.
QByteArray billPrintBytes(QStringList lines, const QString &header1, const QString &header2,
    const DosPrintSettings &settings);
/// An order bill's text cut after each form feed into its jobs; every job after the first gets 11
/// empty lines after its first line (where the next sheet is inserted).
QList<QByteArray> billPrintParts(const QByteArray &text);

/// ESC "c" "0" 4: the paper choice of slip printers.
QString ExpandSlipPrinterCode();

/// A free print file "Dokum<n>.Txt" in the data folder's Temp; empty when none can be made.
QString choosePrintFile();

/// Writes the print file and sends it to the printer as a raw job. False, after a message in
/// the system's words, when the print failed; nothing is then taken as printed.
bool PrintDosText(TFSDM &sdm, const QStringList &lines, const QString &header1,
    const QString &header2, const QString &printerName);
/// The same for order bills, page by page as separate jobs when the workstation says so.
bool PrintAdisyonText(TFSDM &sdm, const QStringList &lines, const QString &header1,
    const QString &header2, const QString &printerName);

} // namespace vp
