/*
 * Turns a grid's captions and cells into one of four outputs and writes it to a path. A workbook
 * is built by libxlsxwriter, which writes the file itself; the text, HTML and XML forms are first
 * built whole in memory and then saved in one step. The text form is the same string the clipboard
 * gets. Rows and columns are matched by index across the table's lists, and a failed write ends in
 * a ReportError.
 */
#include "reports/gridexport.h"

#include "reports/reportstate.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // Decides which stored values become numeric cells. Other types, such as booleans, dates and
    // numbers held as strings, return false and are written as their shown text.
    bool isNumber(const QVariant &v)
    {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
        }
    }

    // The shown texts set the extent of the sheet; the stored values only decide what each cell
    // holds. The workbook must reach workbook_close on each path, because that call both writes
    // the file and frees the book.
    void writeWorkbookTable(const QString &path, const GridTable &table, bool shownValues)
    {
        const QByteArray file = QFile::encodeName(path);
        lxw_workbook *book = workbook_new(file.constData());
        if (!book)
            throw ReportError(u"Excel dosyası oluşturulamadı: %1"_s.arg(path));
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        if (!sheet) {
            // Closing here releases the book before the exception leaves the function.
            workbook_close(book);
            throw ReportError(u"Excel dosyası oluşturulamadı: %1"_s.arg(path));
        }
        lxw_format *head = workbook_add_format(book);
        format_set_bold(head);
        for (int c = 0; c < table.captions.size(); ++c)
            worksheet_write_string(
                sheet, 0, lxw_col_t(c), table.captions.at(c).toUtf8().constData(), head);
        for (int r = 0; r < table.texts.size(); ++r) {
            const QStringList &texts = table.texts.at(r);
            // value() gives an empty list or a null variant when stored values run short, so with
            // shownValues off such a cell stays blank even if it has a text.
            const QVariantList values = table.values.value(r);
            for (int c = 0; c < texts.size(); ++c) {
                const QVariant v = values.value(c);
                // Row 0 holds the captions, so table row 0 goes to sheet row 1, which Excel
                // numbers as 2.
                const auto row = lxw_row_t(r + 1);
                if (!shownValues && v.isNull())
                    worksheet_write_blank(sheet, row, lxw_col_t(c), nullptr);
                else if (!shownValues && isNumber(v))
                    worksheet_write_number(sheet, row, lxw_col_t(c), v.toDouble(), nullptr);
                else
                    worksheet_write_string(
                        sheet, row, lxw_col_t(c), texts.at(c).toUtf8().constData(), nullptr);
            }
        }
        // The file is assembled only now, so an unwritable path shows up here and not at
        // workbook_new. The book is freed even on error and must not be used afterwards.
        const lxw_error e = workbook_close(book);
        if (e != LXW_NO_ERROR)
            throw ReportError(u"Excel dosyası yazılamadı: %1 (%2)"_s.arg(
                path, QString::fromUtf8(lxw_strerror(e))));
    }

    QString htmlEscaped(const QString &text) { return text.toHtmlEscaped(); }

    QString htmlTable(const GridTable &table)
    {
        QString out
            = u"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n<table border=\"1\">\n<tr>"_s;
        for (const QString &c : table.captions)
            out += u"<th>"_s + htmlEscaped(c) + u"</th>"_s;
        out += u"</tr>\n"_s;
        for (const QStringList &row : table.texts) {
            out += u"<tr>"_s;
            for (const QString &t : row)
                out += u"<td>"_s + htmlEscaped(t) + u"</td>"_s;
            out += u"</tr>\n"_s;
        }
        out += u"</table>\n</body></html>\n"_s;
        return out;
    }

    // Writes the shown texts, not the stored values, as one ROW element per grid row; the stream
    // writer escapes them and declares the encoding.
    QByteArray xmlRows(const GridTable &table)
    {
        QByteArray data;
        QXmlStreamWriter w(&data);
        w.setAutoFormatting(true);
        w.writeStartDocument();
        w.writeStartElement(u"ROWDATA"_s);
        for (const QStringList &row : table.texts) {
            w.writeStartElement(u"ROW"_s);
            for (int c = 0; c < row.size(); ++c) {
                // An element name is the field name when it is a plain name, else the column's
                // number.
                QString name = table.fieldNames.value(c);
                static const QRegularExpression plain(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
                // A short fieldNames list yields an empty name, which fails the match too. For
                // example, the third column (c = 2) with the field name "2ND" becomes COL3.
                if (!plain.match(name).hasMatch())
                    name = u"COL"_s + QString::number(c + 1);
                w.writeTextElement(name, row.at(c));
            }
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndDocument();
        return data;
    }

} // namespace

QString gridExportExtension(GridExportKind kind)
{
    switch (kind) {
    case GridExportKind::Excel:
        return u".xlsx"_s;
    case GridExportKind::Text:
        return u".txt"_s;
    case GridExportKind::Html:
        return u".html"_s;
    case GridExportKind::Xml:
        return u".xml"_s;
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn when a new kind is not handled.
    return {};
}

// The caption line is written even without rows. Captions A and B with one row 1 and 2 give two
// lines, each with one tab and a closing newline.
QString gridClipboardText(const GridTable &table)
{
    QString out = table.captions.join(u'\t') + u'\n';
    for (const QStringList &row : table.texts)
        out += row.join(u'\t') + u'\n';
    return out;
}

void writeGridExport(
    const QString &path, GridExportKind kind, const GridTable &table, bool shownValues)
{
    // libxlsxwriter opens the path itself, so this kind returns before the shared save below.
    if (kind == GridExportKind::Excel) {
        writeWorkbookTable(path, table, shownValues);
        return;
    }
    QByteArray data;
    if (kind == GridExportKind::Text)
        data = gridClipboardText(table).toUtf8();
    else if (kind == GridExportKind::Html)
        data = htmlTable(table).toUtf8();
    else
        data = xmlRows(table);
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failure in
    // open, write or commit leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw ReportError(u"Dosya yazılamadı: %1 (%2)"_s.arg(path, file.errorString()));
}

} // namespace vp
