// The raw-print component: sends one file to one printer as a raw job, byte for byte.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vp::print {

/// True for a printer name that is a file path ("/..." or "file:/..."): jobs go to that file.
bool isFilePrinter(const QString &printerName);
/// The file a file printer writes to.
QString filePrinterPath(const QString &printerName);
/// The printers of the print system (CUPS destinations), the default one first.
QStringList installedPrinters();
/// The print system's default printer; empty when none is set.
QString defaultPrinter();

} // namespace vp::print

/// Sends `FileName` to `PrinterName` as a raw job (no filter, no page layout by the system).
/// A file printer name appends the bytes to that file, as a printer port would receive them.
class TTranPrn
{
public:
    using Event = std::function<void(TTranPrn &sender)>;

    TTranPrn() = default;

    QString FileName;
    QString PrinterName;
    /// The job's name; empty: the file name.
    QString DocumentName;
    /// Errors without a handler are shown through `showMessage`.
    bool DefaultMessage = true;

    Event OnBeforePrint;
    Event OnAfterPrint;
    Event OnAfterReadByte;
    Event OnOpenPrinterError;
    Event OnOpenFileError;
    Event OnStartDocPrinterError;
    Event OnWritePrinterError;

    /// Where DefaultMessage shows its messages (the data module sets the user interaction).
    std::function<void(const QString &message)> showMessage;
    /// Lets the caller keep its window alive while the job is sent.
    std::function<void()> processEvents;

    /// True when the whole file was sent and the job ended.
    bool PrintFile();
    /// The event when it is assigned, else the message when DefaultMessage is set.
    void ReportPrintError(const QString &message, const Event &event);

    /// The last error of PrintFile: the component's text and what the print system said.
    QString LastError() const { return m_lastError; }

private:
    bool fail(const QString &message, const Event &event, const QString &detail = {});
    QString m_lastError;
};
