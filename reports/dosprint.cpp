/*
 * Turns report lines into raw printer jobs, for plain reports and for order bills. PrintDosText
 * and PrintAdisyonText read the settings, have the lines broken into pages and encoded in memory,
 * and only then touch the disk: sendFile writes the bytes to a file in Temp and hands its name to
 * TTranPrn. A bill can also be cut at its form feeds into several jobs with a prompt between them.
 * Page lengths that cannot work raise ReportError, which both entry points turn into a message and
 * false.
 */
#include "reports/dosprint.h"

#include "core/programfolders.h"
#include "core/tfsdm.h"
#include "platform/print/codepage.h"
#include "platform/print/ttranprn.h"
#include "reports/reportstate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    constexpr int MaxPrintFiles = 1000;
    const QChar FormFeed(12);

    // Text that is not a whole number gives 0, which as a page length means printing without page
    // breaks.
    int numberOrZero(const QString &text)
    {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        return ok ? n : 0;
    }

    /// Header detection of step a: the dash line of the column header, from line 3 on.
    void findHeader(const QStringList &lines, int j, QString &h1, QString &h2, bool &found)
    {
        if (found || j < 3)
            return;
        const QString &line = lines.at(j);
        if (line.contains(u"-- --"_s) || line.contains(u"--  --"_s)) {
            h1 = lines.at(j - 1);
            h2 = line;
            found = true;
        }
    }

    QByteArray toBytes(const QStringList &lines)
    {
        // One conversion for the whole document: a converter per line costs more than the lines.
        return print::encode(lines.join(u"\r\n"_s) + u"\r\n"_s, print::OemCodePage);
    }

    bool sendFile(TFSDM &sdm, const QByteArray &bytes, const QString &printerName)
    {
        const QString path = choosePrintFile();
        if (path.isEmpty()) {
            sdm.ui().showMessage(MessageKind::Error,
                u"Yazdırma dosyası oluşturulamadı: %1"_s.arg(dataPath(u"Temp"_s)));
            return false;
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(bytes) != bytes.size()) {
            sdm.ui().showMessage(
                MessageKind::Error, u"Yazdırma dosyası yazılamadı: %1"_s.arg(path));
            return false;
        }
        // Closing flushes the buffered bytes, so the whole text is in the file before the job gets
        // its name.
        file.close();
        TTranPrn job;
        job.DefaultMessage = false;
        job.FileName = path;
        job.PrinterName = printerName;
        job.processEvents = [] { QCoreApplication::processEvents(); };
        sdm.ui().setSqlWaitCursor(true);
        const bool printed = job.PrintFile();
        sdm.ui().setSqlWaitCursor(false);
        if (!printed)
            sdm.ui().showMessage(MessageKind::Error,
                u"Yazıcıya gönderilemedi (%1): %2"_s.arg(printerName, job.LastError()));
        return printed;
    }

} // namespace

DosPrintSettings DosPrintSettings::fromModule(TFSDM &sdm)
{
    DosPrintSettings s;
    s.condensed = sdm.ReadComputerConfigValue(
                      u"Printer"_s, u"DOS Çıktısında Dar Yazı Komutu Gönder"_s, u"1"_s)
        == u"1"_s;
    s.pageLines = numberOrZero(
        sdm.ReadComputerConfigValue(u"Printer"_s, u"DOS Çıktı Satır Sayısı"_s, u"55"_s));
    s.closingFormFeed
        = sdm.ReadComputerConfigValue(u"Printer"_s, u"Sayfa Sonu Komutu Gonder"_s, u"1"_s)
        == u"1"_s;
    // Unreadable text falls back to 40 here, not to 0 as for pageLines, because billPrintBytes
    // rejects a count below 18.
    bool ok = false;
    s.billFirstPageLines
        = sdm.ReadConfigValue(u"Adisyon Basimi"_s, u"1.Sayfada Adisyon kalemleri sayisi"_s, u"40"_s)
              .trimmed()
              .toInt(&ok);
    if (!ok)
        s.billFirstPageLines = 40;
    s.billInParts
        = sdm.ReadComputerConfigValue(u"Adisyon"_s, u"Uzun Adisyonlari 2 sayfada bas"_s, u"1"_s)
        == u"1"_s;
    return s;
}

QString ExpandSlipPrinterCode() { return QString(QChar(27)) + u'c' + u'0' + QChar(4); }

// Tries Dokum0.Txt up to Dokum999.Txt and takes the first that opens for writing. The probe
// empties an existing file and closes on return, so sendFile can open it again.
QString choosePrintFile()
{
    const QString folder = dataPath(u"Temp"_s);
    if (!QDir().mkpath(folder))
        return {};
    for (int n = 0; n < MaxPrintFiles; ++n) {
        const QString path = QDir(folder).filePath(u"Dokum%1.Txt"_s.arg(n));
        QFile probe(path);
        if (probe.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return path;
    }
    return {};
}

// Works on its own copy of the lines, as headers are inserted into it. With pageLines 55 a break
// falls where the index divides by 54: index 54 ends a first page of 55 lines, the header lines
// take indexes 55 and 56, and index 108 ends the next page after 52 new lines.
QByteArray dosPrintBytes(QStringList lines, const QString &header1, const QString &header2,
    const DosPrintSettings &settings)
{
    if (lines.isEmpty())
        return {};
    const int p = settings.pageLines;
    // Below 4 lines a page would end again on the header lines repeated after a break (or divide
    // by zero at 1): the print would never end.
    if (p != 0 && p < 4)
        throw ReportError(
            u"DOS Çıktı Satır Sayısı 0 (sayfasız) ya da en az 4 olmalı; ayarı düzeltiniz."_s);
    // Character 15 switches Epson-compatible printers to condensed type. It stands at the end of
    // the first line, so that line itself comes before the switch.
    if (settings.condensed)
        lines[0] += QChar(15);
    QString h1 = header1, h2 = header2;
    bool found = !h1.isEmpty();
    for (int j = 0; j < lines.size(); ++j) {
        findHeader(lines, j, h1, h2, found);
        // Inserted headers count as printed lines. The last line gets no break, which leaves the
        // end of the document to closingFormFeed.
        if (p != 0 && j != 0 && j % (p - 1) == 0 && j != lines.size() - 1) {
            lines[j] += FormFeed;
            if (!h1.isEmpty()) {
                lines.insert(j + 1, h1);
                lines.insert(j + 2, h2);
            }
        }
    }
    if (settings.closingFormFeed)
        lines << QString(FormFeed);
    return toBytes(lines);
}

// Here pageLines only switches page breaks on or off; the lengths come from billFirstPageLines.
// With 40 the first break is at index 40. From then on a is 15 and breaks fall where j + 15
// divides by 25: at 60, 85, 110 and so on, repeated headers included.
QByteArray billPrintBytes(QStringList lines, const QString &header1, const QString &header2,
    const DosPrintSettings &settings)
{
    if (lines.isEmpty())
        return {};
    const int n = settings.billFirstPageLines;
    // Later pages hold N - 15 lines: at 15 or less the break divides by zero or goes backwards,
    // and below 3 it falls on the repeated header lines again and never ends.
    if (n < 18)
        throw ReportError(
            u"1.Sayfada Adisyon kalemleri sayisi en az 18 olmalı; ayarı düzeltiniz."_s);
    if (settings.condensed)
        lines[0] += QChar(15);
    const QString slip = ExpandSlipPrinterCode();
    QString h1 = header1, h2 = header2;
    bool found = !h1.isEmpty();
    int a = 0;
    for (int j = 0; j < lines.size(); ++j) {
        findHeader(lines, j, h1, h2, found);
        if (settings.pageLines != 0 && j != 0 && (j + a) % (n - a) == 0 && j != lines.size() - 1) {
            // The slip command follows the form feed directly, so billPrintParts, which cuts after
            // the feed, leaves it on the first line of the next part.
            lines[j] += FormFeed + slip;
            if (!h1.isEmpty()) {
                lines.insert(j + 1, h1);
                lines.insert(j + 2, h2);
            }
            a = 15;
        }
    }
    if (settings.closingFormFeed)
        lines << QString(FormFeed);
    return toBytes(lines);
}

QList<QByteArray> billPrintParts(const QByteArray &text)
{
    QList<QByteArray> parts;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype ff = text.indexOf('\f', start);
        QByteArray part = ff < 0 ? text.mid(start) : text.mid(start, ff - start + 1);
        start = ff < 0 ? text.size() : ff + 1;
        // Drops a part holding nothing but line ends, such as the CR LF that toBytes puts after
        // the closing form feed; it would otherwise become a job with its own prompt.
        QByteArray rest = part;
        rest.replace("\r", "").replace("\n", "");
        if (rest.isEmpty())
            continue;
        if (!parts.isEmpty()) {
            // In later parts of a bill the first line is the slip command, so the 11 empty lines
            // go in after it and before the repeated header.
            const qsizetype eol = part.indexOf("\r\n");
            const QByteArray gap = QByteArray("\r\n").repeated(11);
            if (eol < 0)
                part += "\r\n" + gap;
            else
                part.insert(eol + 2, gap);
        }
        parts << part;
    }
    return parts;
}

bool PrintDosText(TFSDM &sdm, const QStringList &lines, const QString &header1,
    const QString &header2, const QString &printerName)
{
    if (lines.isEmpty())
        return true;
    QByteArray bytes;
    try {
        bytes = dosPrintBytes(lines, header1, header2, DosPrintSettings::fromModule(sdm));
    } catch (const ReportError &e) {
        sdm.ui().showMessage(MessageKind::Error, e.message());
        return false;
    }
    return sendFile(sdm, bytes, printerName);
}

bool PrintAdisyonText(TFSDM &sdm, const QStringList &lines, const QString &header1,
    const QString &header2, const QString &printerName)
{
    if (lines.isEmpty())
        return true;
    const DosPrintSettings settings = DosPrintSettings::fromModule(sdm);
    QByteArray bytes;
    try {
        bytes = billPrintBytes(lines, header1, header2, settings);
    } catch (const ReportError &e) {
        sdm.ui().showMessage(MessageKind::Error, e.message());
        return false;
    }
    if (!settings.billInParts)
        return sendFile(sdm, bytes, printerName);
    const QList<QByteArray> parts = billPrintParts(bytes);
    for (qsizetype k = 0; k < parts.size(); ++k) {
        // A bill that fits on one page yields one part and no prompt. When a later part fails, the
        // parts before it have already been sent although the result is false.
        if (k > 0)
            sdm.ui().showMessage(MessageKind::Information,
                sdm.TranslateText(u"2. Adisyonu Taktiktan Sonra TAMAM a basiniz..."_s));
        if (!sendFile(sdm, parts.at(k), printerName))
            return false;
    }
    return true;
}

} // namespace vp
