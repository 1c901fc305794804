/*
 * Sends a file's bytes unchanged to a CUPS queue or appends them to a file; the printer name
 * decides which. PrintFile opens the target, then the source, copies block by block and closes the
 * job. An error at one of these steps goes through fail, which records the text and then calls the
 * event handler or shows a message. The CUPS destination and job are held in local variables, so
 * an early return has to release what it holds.
 */
#include "platform/print/ttranprn.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cups/cups.h>

using namespace Qt::StringLiterals;

namespace vp::print {

bool isFilePrinter(const QString &printerName)
{
    return printerName.startsWith(u'/') || printerName.startsWith(u"file:"_s);
}

QString filePrinterPath(const QString &printerName)
{
    if (printerName.startsWith(u"file:"_s))
        return QUrl(printerName).toLocalFile();
    return printerName;
}

QStringList installedPrinters()
{
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(dests[i].name);
        if (dests[i].is_default)
            names.prepend(name);
        else
            names << name;
    }
    cupsFreeDests(count, dests);
    return names;
}

QString defaultPrinter()
{
    // With a null name CUPS looks up the default destination. The caller owns the result, so the
    // name is copied before it is freed.
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest)
        return {};
    const QString name = QString::fromUtf8(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

} // namespace vp::print

namespace {

constexpr qint64 ChunkSize = 4096;

QString cupsError() { return QString::fromUtf8(cupsLastErrorString()); }

} // namespace

// A handler takes the place of the message, even when DefaultMessage is set.
void TTranPrn::ReportPrintError(const QString &message, const Event &event)
{
    if (event)
        event(*this);
    else if (DefaultMessage && showMessage)
        showMessage(message);
}

// m_lastError is set before the handler runs, so the handler can read LastError. The detail goes
// there alone; the message shown is the short text.
bool TTranPrn::fail(const QString &message, const Event &event, const QString &detail)
{
    m_lastError = detail.isEmpty() ? message : message + u' ' + detail;
    ReportPrintError(message, event);
    return false;
}

bool TTranPrn::PrintFile()
{
    m_lastError.clear();
    if (OnBeforePrint)
        OnBeforePrint(*this);
    // Read after OnBeforePrint, so a handler may still change the file, printer or document name.
    const QString jobName = DocumentName.isEmpty() ? FileName : DocumentName;
    const bool toFile = vp::print::isFilePrinter(PrinterName);

    QFile device(toFile ? vp::print::filePrinterPath(PrinterName) : QString());
    cups_dest_t *dest = nullptr;
    if (toFile) {
        if (!device.open(QIODevice::WriteOnly | QIODevice::Append))
            return fail(u"Error:OpenPrinter!"_s, OnOpenPrinterError, device.errorString());
    } else {
        // A missing queue would fail later with a misleading error: ask for it first.
        dest = PrinterName.isEmpty()
            ? nullptr
            : cupsGetNamedDest(CUPS_HTTP_DEFAULT, PrinterName.toUtf8().constData(), nullptr);
        if (!dest)
            return fail(u"Error:OpenPrinter!"_s, OnOpenPrinterError, PrinterName);
    }

    QFile source(FileName);
    if (!source.open(QIODevice::ReadOnly)) {
        if (dest)
            cupsFreeDests(1, dest);
        return fail(u"Error:OpenFile!"_s, OnOpenFileError, source.errorString());
    }

    const QByteArray printer = PrinterName.toUtf8();
    const QByteArray title = jobName.toUtf8();
    int jobId = 0;
    // From here on dest serves as the marker for a CUPS job: it is freed once the job is created
    // and must not be dereferenced after that.
    if (dest) {
        cups_option_t *options = nullptr;
        int optionCount = cupsAddOption("raw", "true", 0, &options);
        jobId = cupsCreateJob(
            CUPS_HTTP_DEFAULT, printer.constData(), title.constData(), optionCount, options);
        cupsFreeOptions(optionCount, options);
        cupsFreeDests(1, dest);
        if (jobId == 0)
            return fail(u"Error:StartDocPrinter!"_s, OnStartDocPrinterError, cupsError());
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer.constData(), jobId, title.constData(),
                CUPS_FORMAT_RAW, 1)
            != HTTP_STATUS_CONTINUE) {
            // The text is taken before the cancel request, which would replace the last CUPS
            // error.
            const QString why = cupsError();
            cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.constData(), jobId, 0);
            return fail(u"Error:StartDocPrinter!"_s, OnStartDocPrinterError, why);
        }
    }

    // Bytes go out in blocks: one request per byte would make an HTTP chunk of every byte.
    while (!source.atEnd()) {
        if (processEvents)
            processEvents();
        const QByteArray block = source.read(ChunkSize);
        // The event fires once per byte although the bytes travel in blocks, so a handler that
        // counts calls counts bytes.
        if (OnAfterReadByte) {
            for (qsizetype i = 0; i < block.size(); ++i)
                OnAfterReadByte(*this);
        }
        bool written = false;
        if (dest)
            written
                = cupsWriteRequestData(CUPS_HTTP_DEFAULT, block.constData(), size_t(block.size()))
                == HTTP_STATUS_CONTINUE;
        else
            written = device.write(block) == block.size();
        if (!written) {
            const QString why = dest ? cupsError() : device.errorString();
            if (dest) {
                cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData());
                cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.constData(), jobId, 0);
            }
            return fail(u"Error:WritePrinter!"_s, OnWritePrinterError, why);
        }
    }
    source.close();

    bool ended = true;
    QString why;
    if (dest) {
        // The server's answer to the whole document arrives here, so the job can still fail after
        // the writes went through. A file target is flushed for the same reason: buffered bytes
        // can still fail.
        ended = cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData()) == IPP_STATUS_OK;
        if (!ended)
            why = cupsError();
    } else {
        ended = device.flush();
        if (!ended)
            why = device.errorString();
        device.close();
    }
    if (!ended)
        return fail(u"Error:EndDocPrinter!"_s, OnWritePrinterError, why);
    if (OnAfterPrint)
        OnAfterPrint(*this);
    return true;
}
