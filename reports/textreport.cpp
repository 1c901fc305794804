/*
 * Turns a text layout and its datasets into finished lines and delivers them to the screen, a
 * printer, a text file, Excel, XML or a stored design. PrintTextReport drives this: it works out
 * the output kind, handles the outputs that need no rendered text, calls RenderTextReport for the
 * rest and then picks a destination by layout family. RenderTextReport leaves the page-header
 * lines in the shared report state, where the printing step reads them, so it has to run before
 * printing. The remaining functions write the files: plain text, a dataset as XML, and a starting
 * layout made from grid columns.
 */
#include "reports/textreport.h"

#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/programidentity.h"
#include "core/tfsdm.h"
#include "platform/print/codepage.h"
#include "platform/print/ttranprn.h"
#include "reports/dosprint.h"
#include "reports/excelexport.h"
#include "reports/reportstate.h"
#include "reports/textlayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    bool holds(const QString &upper, QStringView what) { return upper.contains(what); }

    // Resolves a requested name to a printer: a file printer is returned without looking at the
    // installed list, then an exact match is tried, then a partial one, and last the user is
    // asked. An empty result means no printer was chosen, and printToDos then prints nothing.
    QString choosePrinterFor(ReportOutputs &outputs, const QString &printerName)
    {
        if (print::isFilePrinter(printerName))
            return printerName;
        const QStringList printers = print::installedPrinters();
        QString selected;
        if (!printerName.isEmpty()) {
            if (printers.contains(printerName)) {
                selected = printerName;
            } else {
                // The loop does not stop at the first hit, so the last match wins: "LASER" with
                // "LASER A" and "LASER B" installed gives "LASER B". The comparison is
                // case-sensitive.
                for (const QString &p : printers)
                    if (p.contains(printerName))
                        selected = p;
            }
        }
        if (!selected.isEmpty())
            return selected;
        return outputs.choosePrinter(printers, QString());
    }

    // Returns true even when no printer was chosen, so a cancelled choice does not count as a
    // failure. The page-header lines come from the report state, which RenderTextReport must
    // already have filled for these same lines.
    bool printToDos(TFSDM &sdm, ReportOutputs &outputs, const QString &upper,
        const QStringList &lines, const QString &printerName)
    {
        const QString printer = choosePrinterFor(outputs, printerName);
        if (printer.isEmpty())
            return true;
        const ReportState &state = reportState();
        // The special slip routine needs all three conditions: the module, the exact layout name
        // and the computer's setting. Otherwise the general routine prints the lines.
        if (programIdentity().moduleCode == 8 && upper == u"ADISYON.RPF"_s
            && sdm.ReadComputerConfigValue(
                   u"Adisyon"_s, u"Epson TMU Printerda Uzun Adisyon Bas"_s, u"0"_s)
                == u"1"_s)
            return PrintAdisyonText(
                sdm, lines, state.PageHeaderLine1, state.PageHeaderLine2, printer);
        return PrintDosText(sdm, lines, state.PageHeaderLine1, state.PageHeaderLine2, printer);
    }

    // An empty path means nothing is to be saved and counts as success. False is returned only
    // after a FileError, whose message the user has already been shown, so callers need not report
    // it again.
    bool saveToFile(TFSDM &sdm, ReportOutputs &outputs, const QStringList &lines)
    {
        const QString folder = TFSDM::ProgramSubFolder(u"Text"_s);
        const QString path = outputs.chooseTextFile(folder);
        if (path.isEmpty())
            return true;
        try {
            writeTextReportFile(path, lines);
        } catch (const FileError &e) {
            sdm.ui().showMessage(MessageKind::Error, e.message());
            return false;
        }
        return true;
    }

    // Without a dataset nothing is exported and the result is still true.
    bool exportExcel(TFSDM &sdm, ReportOutputs &outputs, TDDSet *detail, const QString &layoutName)
    {
        if (!detail)
            return true;
        ExportDataSetToExcel(sdm, *detail, layoutName, &outputs);
        return true;
    }

} // namespace

QString layoutFilePath(const QString &layoutName) { return dataPath(u"Tsr\\"_s + layoutName); }

// Throws ReportError whenever the file cannot be opened, whether it is absent or merely
// unreadable; the message is the same for both.
QStringList LoadLayoutFile(const QString &layoutName)
{
    const QString path = layoutFilePath(layoutName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(u"%1 Form Dosyasi Bulunamadi"_s.arg(QDir::toNativeSeparators(path)));
    return print::splitTextLines(print::decodeTextFile(file.readAll()));
}

// Reads the output kind from the report state but narrows it for forms: anything other than the
// printer becomes the screen, and in module 8 a setting of "1" then forces the printer. Lists and
// reports keep the stored kind. The shared state itself is not changed.
int runOutputKind(TFSDM &sdm, const QString &layoutName)
{
    initReportState(sdm);
    int kind = reportState().ReportOutputKind;
    if (layoutFamily(layoutName) == LayoutFamily::Form) {
        if (kind != OutputPrinter)
            kind = OutputScreen;
        if (programIdentity().moduleCode == 8
            && sdm.ReadConfigValue(
                   u"Yazici"_s, u"Siparis ve Adisyon Direk Dos Ciktisi Ver"_s, u"1"_s)
                == u"1"_s)
            kind = OutputPrinter;
    }
    return kind;
}

QStringList RenderTextReport(
    TFSDM &sdm, const QString &layoutName, TDDSet *header, TDDSet *detail, TDDSet **fedBand)
{
    initReportState(sdm);
    ReportState &state = reportState();
    // Cleared before loading, so if the layout cannot be read or processing throws, header lines
    // of an earlier report do not stay behind.
    state.PageHeaderLine1.clear();
    state.PageHeaderLine2.clear();
    QStringList lines = LoadLayoutFile(layoutName);
    // The run keeps a reference to this environment, so it must live as long as the run does.
    const TextLayoutEnvironment env = TextLayoutEnvironment::fromModule(sdm);
    TextLayoutRun run(env, layoutName, header, detail);
    // The criteria text is passed on every time, but the SQL condition only while the query form
    // is open; otherwise a stored condition would still restrict the handed-over SQL.
    const bool queryFormOpen = sdm.ui().isFormOpen(u"FFilitre"_s);
    run.setCriteria(
        state.ReportCriteriaText, queryFormOpen ? state.ReportCriteriaCondition : QString());
    run.process(lines);
    // Results are copied back only after process() has finished. The criteria text returns as the
    // band shortened it, so a later render starts from the shortened text.
    state.ReportCriteriaText = run.criteriaText();
    state.PageHeaderLine1 = run.pageHeaderLine1();
    state.PageHeaderLine2 = run.pageHeaderLine2();
    // Gives the caller the dataset that really fed the band, which differs from the one passed in
    // when the layout handed over SQL. If rendering throws, the caller's pointer stays as it was.
    if (fedBand)
        *fedBand = run.detail();
    return lines;
}

// Returns false only when writing the text or XML file failed. Cancelled choices and output kinds
// without a case return true, while ReportError from loading or from a bad setting reaches the
// caller.
bool PrintTextReport(TFSDM &sdm, ReportOutputs &outputs, const QString &layoutName, TDDSet *header,
    TDDSet *detail, const QString &printerName)
{
    const QString upper = layoutName.toUpper();
    const LayoutFamily family = layoutFamily(layoutName);
    const int kind = runOutputKind(sdm, layoutName);
    reportState().CurrentReportName = layoutName;

    // If the password is refused, control carries on to the rendering below instead of returning.
    if (family != LayoutFamily::Report && kind == OutputEditLayout) {
        if (sdm.AskOperationPassword(u"Liste Çıktı Tasarımı"_s, QString())) {
            sdm.OpenInNotepad(layoutFilePath(layoutName));
            return true;
        }
    }
    // For reports, Excel and the design view return before rendering, so no SQL hand-over runs and
    // the export uses the caller's dataset. Lists reach their Excel case after rendering and
    // export the dataset that fed the band.
    if (family == LayoutFamily::Report && kind == OutputExcel)
        return exportExcel(sdm, outputs, detail, layoutName);
    if (family == LayoutFamily::Report && kind == OutputScreenDesign) {
        outputs.showLayoutDesign(layoutName, header);
        return true;
    }

    TDDSet *data = detail;
    const QStringList lines = RenderTextReport(sdm, layoutName, header, detail, &data);

    // Layouts whose name contains one of these take their destination from a per-computer setting
    // instead of the output kind. A name with a prefix matches as well.
    if (holds(upper, u"TCIN.RPF") || holds(upper, u"FFATURA.RPF") || holds(upper, u"OZFAT.RPF")) {
        const QString setting = sdm.ReadComputerConfigValue(u"Printer"_s,
            u"Folyo ve Fatura Çıktısı (0:Ekran 1:DOS 2:Windows 3:Excel 4 :Dosya)"_s, u"0"_s);
        bool ok = false;
        // Surrounding blanks are accepted, so " 3 " selects Excel. Empty or non-numeric text
        // throws, and a number without a case, such as 7, produces no output and returns true.
        const int choice = setting.trimmed().toInt(&ok);
        if (!ok)
            throw ReportError(u"'%1' geçerli bir tamsayı değildir"_s.arg(setting));
        switch (choice) {
        case 0:
        case 2:
            outputs.showTextReport(layoutName, lines);
            return true;
        case 1:
            return printToDos(sdm, outputs, upper, lines, printerName);
        case 3:
            return exportExcel(sdm, outputs, data, layoutName);
        case 4:
            return saveToFile(sdm, outputs, lines);
        default:
            return true;
        }
    }

    switch (family) {
    case LayoutFamily::Form:
        switch (kind) {
        case OutputScreen:
        case OutputScreenDesign:
            outputs.showTextReport(layoutName, lines);
            return true;
        case OutputExcel:
            return exportExcel(sdm, outputs, data, layoutName);
        case OutputFile:
            return saveToFile(sdm, outputs, lines);
        case OutputPrinter:
            return printToDos(sdm, outputs, upper, lines, printerName);
        default:
            return true;
        }
    case LayoutFamily::List:
        switch (kind) {
        case OutputScreen:
            outputs.showTextReport(layoutName, lines);
            return true;
        case OutputScreenDesign:
            outputs.showLayoutDesign(layoutName, header);
            return true;
        case OutputExcel:
            return exportExcel(sdm, outputs, data, layoutName);
        case OutputFile:
            return saveToFile(sdm, outputs, lines);
        case OutputXmlOrDesign:
            // The design name comes from the upper-cased layout name, so the extension is found in
            // any case: "stok.lst" becomes "STOK.FR3".
            outputs.runStoredDesign(QString(upper).replace(u".LST"_s, u".FR3"_s), data);
            return true;
        default:
            return true;
        }
    case LayoutFamily::Report:
        switch (kind) {
        case OutputScreen:
            outputs.showTextReport(layoutName, lines);
            return true;
        case OutputScreenDesign:
            outputs.showLayoutDesign(layoutName, header);
            return true;
        case OutputExcel:
            return exportExcel(sdm, outputs, data, layoutName);
        case OutputFile:
            return saveToFile(sdm, outputs, lines);
        case OutputXmlOrDesign:
            if (data) {
                try {
                    // The file name is fixed, so each XML output replaces the one before it.
                    // Without a dataset this is skipped and the result is true.
                    SaveDataSetAsXml(*data, QDir(dataFolder()).filePath(u"XMLDosya.XML"_s));
                } catch (const FileError &e) {
                    sdm.ui().showMessage(MessageKind::Error, e.message());
                    return false;
                }
            }
            return true;
        case OutputPrinter:
            return printToDos(sdm, outputs, upper, lines, printerName);
        default:
            return true;
        }
    }
    return true;
}

// Creates a starting layout for a grid and never overwrites: false means a file of that name
// already exists, so a layout edited by hand survives. True means it was written; a write failure
// throws FileError.
bool BuildGridTextLayout(
    const QList<GridLayoutColumn> &columns, const QString &layoutName, const QString &title)
{
    const QString path = layoutFilePath(layoutName);
    if (QFileInfo::exists(path))
        return false;
    QDir().mkpath(QFileInfo(path).path());
    const bool turkish = !loginState().notTurkish;
    const QString dateLabel = turkish ? u"Tarih : "_s : u"Date  : "_s;
    const QString timeLabel = turkish ? u"Saat  : "_s : u"Time  : "_s;
    const QString userLabel = turkish ? u"Yetki.: "_s : u"User  : "_s;
    // The padded name plus brackets takes 85 characters, and with a blank on either side 87, the
    // width to which the first heading line is padded. The three labels, 8 characters each,
    // therefore line up in one column.
    const auto wideField
        = [](const QString &name) { return u"["_s + name.leftJustified(83, u' ') + u"]"_s; };
    QStringList lines;
    lines << QString();
    lines << (u" Corvana Veritak"_s.leftJustified(87, u' ') + dateLabel + u"[BUGUN   ]"_s);
    lines << (u" "_s + wideField(u"UNVAN1"_s) + u" "_s + timeLabel + u"[>BUSAAT ]"_s);
    lines << (u" "_s + wideField(u"UNVAN2"_s) + u" "_s + userLabel + u"[PYETKILI]"_s);
    lines << u" "_s + title << QString();
    QString captions, dashes, fields;
    for (const GridLayoutColumn &c : columns) {
        bool numeric = false;
        switch (c.kind) {
        case FieldKind::SmallInt:
        case FieldKind::Integer:
        case FieldKind::Word:
        case FieldKind::Boolean:
        case FieldKind::Float:
        case FieldKind::Currency:
        case FieldKind::Bcd:
        case FieldKind::AutoInc:
        case FieldKind::Int64:
            numeric = true;
            break;
        default:
            break;
        }
        // The marker in front of a numeric field is part of the bracketed text, so it counts
        // towards the column width below.
        const QString text = (numeric ? (turkish ? u">"_s : u"|"_s) : QString()) + c.fieldName;
        // About 8 pixels count as one character, but the column never gets narrower than the field
        // text and its two brackets. A numeric TUTAR 60 pixels wide gives 7 from the pixels and 6
        // + 2 = 8 from the text, so 8 is used.
        int width = std::max(c.pixelWidth / 8, int(text.size()) + 2);
        const QString upper = c.fieldName.toUpper();
        if (upper == u"TARIH"_s || upper == u"TARİH"_s)
            width = std::max(width, 10);
        captions += u" "_s + c.caption.left(width).leftJustified(width, u' ');
        dashes += u" "_s + QString(width, u'-');
        // Padding to width - 2 leaves room for the brackets, so caption, dashes and field all take
        // the same width and stay aligned.
        fields += u" ["_s + text.leftJustified(width - 2, u' ') + u"]"_s;
    }
    // The opening brace replaces the leading blank of the first field, which keeps the fields
    // under their captions.
    lines << captions << dashes << u"{"_s + fields.mid(1) + u"}"_s;
    writeTextReportFile(path, lines);
    return true;
}

// Replaces any existing file. Lines are separated by CR LF and the last one is terminated too, so
// an empty list still writes one line end. A failed open or a short write throws FileError.
void writeTextReportFile(const QString &path, const QStringList &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(u"Dosya oluşturulamadı: %1 (%2)"_s.arg(path, file.errorString()));
    const QByteArray bytes = print::encode(lines.join(u"\r\n"_s) + u"\r\n"_s, print::AnsiCodePage);
    if (file.write(bytes) != bytes.size())
        throw FileError(u"Dosya yazılamadı: %1 (%2)"_s.arg(path, file.errorString()));
}

// Writes the dataset as an ADO-style rowset: first a schema describing the fields, then one row
// element per record. The dataset is opened if necessary and its cursor is moved; it ends on the
// first record, not where the caller had it.
void SaveDataSetAsXml(TDDSet &set, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(u"Dosya oluşturulamadı: %1 (%2)"_s.arg(path, file.errorString()));
    QXmlStreamWriter xml(&file);
    xml.writeStartElement(u"xml"_s);
    xml.writeAttribute(u"xmlns:s"_s, u"uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882"_s);
    xml.writeAttribute(u"xmlns:dt"_s, u"uuid:C2F41010-65B3-11d1-A29F-00AA00C14882"_s);
    xml.writeAttribute(u"xmlns:rs"_s, u"urn:schemas-microsoft-com:rowset"_s);
    xml.writeAttribute(u"xmlns:z"_s, u"#RowsetSchema"_s);
    xml.writeStartElement(u"s:Schema"_s);
    xml.writeAttribute(u"id"_s, u"RowsetSchema"_s);
    xml.writeStartElement(u"s:ElementType"_s);
    xml.writeAttribute(u"name"_s, u"row"_s);
    xml.writeAttribute(u"content"_s, u"eltOnly"_s);
    for (int c = 0; c < set.fieldCount(); ++c) {
        const TDDField &f = set.field(c);
        xml.writeStartElement(u"s:AttributeType"_s);
        xml.writeAttribute(u"name"_s, f.FieldName);
        xml.writeAttribute(u"rs:number"_s, QString::number(c + 1));
        xml.writeAttribute(u"rs:nullable"_s, u"true"_s);
        // Attributes written after an empty element belong to it, so the type and length below
        // land on the datatype. It needs no end call; the one at the end of the loop closes the
        // surrounding AttributeType.
        xml.writeEmptyElement(u"s:datatype"_s);
        // Kinds without a case below stay "string", and only strings with a positive size get a
        // maximum length.
        QString type = u"string"_s;
        switch (f.kind) {
        case FieldKind::SmallInt:
            type = u"i2"_s;
            break;
        case FieldKind::Integer:
        case FieldKind::AutoInc:
        case FieldKind::Word:
            type = u"int"_s;
            break;
        case FieldKind::Int64:
            type = u"i8"_s;
            break;
        case FieldKind::Float:
            type = u"float"_s;
            break;
        case FieldKind::Currency:
        case FieldKind::Bcd:
            type = u"number"_s;
            break;
        case FieldKind::Boolean:
            type = u"boolean"_s;
            break;
        case FieldKind::Date:
        case FieldKind::DateTime:
        case FieldKind::Time:
            type = u"dateTime"_s;
            break;
        default:
            break;
        }
        xml.writeAttribute(u"dt:type"_s, type);
        if (type == u"string"_s && f.Size > 0)
            xml.writeAttribute(u"dt:maxLength"_s, QString::number(f.Size));
        xml.writeEndElement();
    }
    xml.writeEmptyElement(u"s:extends"_s);
    xml.writeAttribute(u"type"_s, u"rs:rowbase"_s);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement(u"rs:data"_s);
    if (!set.isActive())
        set.open();
    set.first();
    while (!set.atEnd() && set.recordCount() > 0) {
        xml.writeEmptyElement(u"z:row"_s);
        for (int c = 0; c < set.fieldCount(); ++c) {
            const TDDField &f = set.field(c);
            // A null field is left out of the row, which keeps it distinct from an empty string,
            // written as an empty attribute.
            if (f.IsNull())
                continue;
            QString text = f.AsString();
            // Dates use a fixed ISO pattern, so the file does not depend on how AsString formats
            // them.
            if (f.kind == FieldKind::DateTime || f.kind == FieldKind::Date)
                text = f.AsDateTime().toString(u"yyyy-MM-ddTHH:mm:ss"_s);
            xml.writeAttribute(f.FieldName, text);
        }
        set.next();
    }
    set.first();
    xml.writeEndElement();
    xml.writeEndElement();
    // The XML writer does not throw on a failed write, so the device is checked once at the end.
    // An incomplete file may remain on disk when this throws.
    if (file.error() != QFileDevice::NoError)
        throw FileError(u"Dosya yazılamadı: %1 (%2)"_s.arg(path, file.errorString()));
}

} // namespace vp
