/*
 * Exports a dataset either to an .xlsx workbook through libxlsxwriter or to a semicolon-separated
 * text file. The two ExportDataSetToExcel functions read the settings, build the path in the
 * export folder from the title and call a writer, which walks the records from first to last. The
 * written file then goes to ReportOutputs for opening, if one was given and the settings ask for
 * it. Failures travel as exceptions, so the wait cursor and the workbook are released by
 * destructors.
 */
#include "reports/excelexport.h"

#include "core/programidentity.h"
#include "core/tddset.h"
#include "core/tfsdm.h"
#include "platform/print/codepage.h"
#include "reports/reportstate.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>

#include <vector>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // These kinds become numeric cells that Excel can add up; the writer puts every other kind
    // into the sheet as text.
    bool isNumberField(const TDDField &f)
    {
        switch (f.kind) {
        case FieldKind::SmallInt:
        case FieldKind::Integer:
        case FieldKind::Word:
        case FieldKind::Int64:
        case FieldKind::Float:
        case FieldKind::Currency:
        case FieldKind::Bcd:
        case FieldKind::AutoInc:
            return true;
        default:
            return false;
        }
    }

    // Owns the libxlsxwriter workbook. workbook_close both writes the file and frees the workbook,
    // so it may run only once for each. The normal path calls close() to learn the result; if an
    // exception leaves the writer earlier, the destructor closes instead and the result is
    // dropped.
    class Workbook
    {
    public:
        explicit Workbook(const QString &path)
            : m_path(path.toUtf8())
        {
            m_book = workbook_new(m_path.constData());
        }
        ~Workbook()
        {
            if (m_book)
                workbook_close(m_book);
        }
        lxw_workbook *get() const { return m_book; }
        lxw_error close()
        {
            const lxw_error e = workbook_close(m_book);
            // The workbook is freed even when closing failed; clearing the pointer keeps the
            // destructor from closing it again.
            m_book = nullptr;
            return e;
        }

    private:
        QByteArray m_path;
        lxw_workbook *m_book = nullptr;
    };

    /// The wait cursor for the export, restored also when the export fails.
    struct WaitCursor
    {
        explicit WaitCursor(TFSDM &module)
            : sdm(module)
        {
            sdm.BeginWaitCursor();
        }
        ~WaitCursor() { sdm.EndWaitCursor(); }
        TFSDM &sdm;
    };

    // Only module codes 1, 16 and 1024 show the hotel code in the second title row; for others
    // that text is empty.
    QString titleLine1Of(TFSDM &sdm)
    {
        const int m = programIdentity().moduleCode;
        return (m == 1 || m == 16 || m == 1024) ? sdm.startup.hotelCode : QString();
    }

} // namespace

// Column letters have no zero digit, hence the n - 1 in both steps. For 28, the remainder of 27 by
// 26 is 1, giving B, and n becomes 1, which puts A in front: "AB". 702 gives "ZZ", the last
// two-letter name.
QString ExcelColumnLetter(int column)
{
    if (column <= 0)
        return u"A"_s;
    if (column > 702)
        return u"ZZ"_s;
    QString letters;
    int n = column;
    while (n > 0) {
        const int r = (n - 1) % 26;
        letters.prepend(QChar(u'A' + r));
        n = (n - 1) / 26;
    }
    return letters;
}

// The result also serves as a file name, so removing the slashes keeps a title from adding folders
// to the path. Excel allows 31 characters in a sheet name. A title made only of removed characters
// comes out empty, and the workbook exports then use "Corvana".
QString excelSheetName(const QString &title)
{
    QString name = title;
    for (QChar c : u",\\/*[]?():\"'"_s)
        name.remove(c);
    return name.left(30);
}

void writeWorkbook(const QString &path, TDDSet &set, const WorkbookTitles &titles)
{
    Workbook book(path);
    if (!book.get())
        throw ReportError(u"Excel dosyası oluşturulamadı: %1"_s.arg(path));
    const QByteArray sheetName
        = (titles.sheetName.isEmpty() ? u"Corvana"_s : titles.sheetName).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(book.get(), sheetName.constData());
    if (!sheet)
        throw ReportError(u"Excel sayfası oluşturulamadı: %1"_s.arg(titles.sheetName));

    // The formats belong to the workbook and are freed with it, so none is released here.
    lxw_format *small = workbook_add_format(book.get());
    format_set_font_size(small, 8);
    lxw_format *smallRight = workbook_add_format(book.get());
    format_set_font_size(smallRight, 8);
    format_set_align(smallRight, LXW_ALIGN_RIGHT);
    lxw_format *big = workbook_add_format(book.get());
    format_set_font_size(big, 14);
    format_set_font_color(big, 0x000080);
    format_set_align(big, LXW_ALIGN_CENTER);
    lxw_format *head = workbook_add_format(book.get());
    format_set_font_name(head, "Arial");
    format_set_bold(head);
    format_set_font_color(head, LXW_COLOR_WHITE);
    format_set_bg_color(head, 0x004080);
    format_set_border(head, LXW_BORDER_THIN);
    lxw_format *data = workbook_add_format(book.get());
    format_set_font_name(data, "Arial");
    format_set_font_size(data, 8);
    format_set_bg_color(data, 0xFFFFCC);
    format_set_border(data, LXW_BORDER_THIN);

    // Rows 1 to 3 from A to Z carry the title fonts, whatever the table's width.
    worksheet_set_row(sheet, 0, LXW_DEF_ROW_HEIGHT, small);
    worksheet_set_row(sheet, 1, LXW_DEF_ROW_HEIGHT, small);
    worksheet_set_row(sheet, 2, 18, big);

    // At least one column is assumed, because lxw_col_t is unsigned and a count of 0 would turn
    // columns - 1 into a huge column number.
    const int columns = std::max(titles.columns, 1);
    const lxw_col_t last = lxw_col_t(columns - 1);
    const QDateTime now = QDateTime::currentDateTime();
    worksheet_write_string(sheet, 0, 0, "Corvana", small);
    worksheet_write_string(sheet, 1, 0, titles.titleLine1.toUtf8().constData(), small);
    worksheet_write_string(
        sheet, 0, last, now.date().toString(u"dd.MM.yyyy"_s).toUtf8().constData(), smallRight);
    worksheet_write_string(
        sheet, 1, last, now.time().toString(u"HH:mm:ss"_s).toUtf8().constData(), smallRight);
    const QByteArray title = titles.title.trimmed().toUtf8();
    // libxlsxwriter refuses to merge a single cell, so a table of one column gets its title as a
    // plain cell.
    if (last > 0)
        worksheet_merge_range(sheet, 2, 0, 2, last, title.constData(), big);
    else
        worksheet_write_string(sheet, 2, 0, title.constData(), big);

    std::vector<int> widths;
    const int fieldCount = set.fieldCount();
    for (int c = 0; c < fieldCount; ++c) {
        const QString name = set.field(c).FieldName;
        worksheet_write_string(sheet, 4, lxw_col_t(c), name.toUtf8().constData(), head);
        widths.push_back(int(name.size()));
    }
    if (!set.isActive())
        set.open();
    // Remembers the caller's current record, since the loop below moves the dataset to its end;
    // the bookmark brings it back afterwards.
    const QByteArray bookmark = set.bookmark();
    set.first();
    lxw_row_t row = 5;
    while (!set.atEnd() && set.recordCount() > 0) {
        for (int c = 0; c < fieldCount; ++c) {
            const TDDField &f = set.field(c);
            const QString text = f.AsString();
            // Null is tested before the kind, so an empty number stays a blank cell with the
            // table's format and does not show as 0.
            if (f.IsNull())
                worksheet_write_blank(sheet, row, lxw_col_t(c), data);
            else if (isNumberField(f))
                worksheet_write_number(sheet, row, lxw_col_t(c), f.AsFloat(), data);
            else
                worksheet_write_string(sheet, row, lxw_col_t(c), text.toUtf8().constData(), data);
            widths[size_t(c)] = std::max(widths[size_t(c)], int(text.size()));
        }
        ++row;
        set.next();
    }
    if (!bookmark.isEmpty())
        set.gotoBookmark(bookmark);
    // Each column is as wide as its longest text, field name included, plus 2, and at most 80: a
    // longest text of 12 characters gives 14, one of 200 gives 80.
    for (int c = 0; c < fieldCount; ++c)
        worksheet_set_column(
            sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[size_t(c)] + 2, 80), nullptr);

    // libxlsxwriter creates the file only on closing, so a folder that is missing or a file that
    // is locked shows up here and not when the workbook was made.
    const lxw_error e = book.close();
    if (e != LXW_NO_ERROR)
        throw ReportError(
            u"Excel dosyası yazılamadı: %1 (%2)"_s.arg(path, QString::fromUtf8(lxw_strerror(e))));
}

QString ExportDataSetToExcel(TFSDM &sdm, TDDSet &set, const QString &title, ReportOutputs *outputs)
{
    const QString sheet = excelSheetName(title);
    if (sdm.ReadComputerConfigValue(u"Excel"_s, u"CSV formatinda kaydet"_s, u"0"_s) == u"1"_s) {
        const QString path = ExportDataSetToCsv(QDir(TFSDM::ExportFolder()).filePath(sheet), set);
        if (outputs
            && sdm.ReadComputerConfigValue(
                   u"Excel"_s, u"CSV formatini Open Office ile ac"_s, u"0"_s)
                == u"1"_s)
            outputs->openWithDesktop(path);
        return path;
    }
    // The setting asks for saving without opening, so "0", also the default, means open. The CSV
    // branch above has its own setting, which must be "1" to open the file.
    const bool open
        = sdm.ReadComputerConfigValue(u"Excel"_s, u"Exceli acmadan kaydet"_s, u"0"_s) == u"0"_s;
    const QString path = QDir(TFSDM::ExportFolder())
                             .filePath((sheet.isEmpty() ? u"Corvana"_s : sheet) + u".xlsx"_s);
    WorkbookTitles titles { titleLine1Of(sdm), title, sheet, set.fieldCount() };
    {
        // The inner block ends the wait cursor before the desktop's program is started.
        WaitCursor cursor(sdm);
        writeWorkbook(path, set, titles);
    }
    if (open && outputs)
        outputs->openWithDesktop(path);
    return path;
}

// Differs from the full export in that it has no CSV branch and reads its setting with
// ReadConfigValue. The title still names the file, while the sheet is always "Corvana".
QString ExportDataSetToExcelSimple(
    TFSDM &sdm, TDDSet &set, const QString &title, ReportOutputs *outputs)
{
    // The guard closes sdm.q on every way out, also when writeWorkbook throws.
    const auto closeShared = qScopeGuard([&sdm] { sdm.q.close(); });
    const bool open = sdm.ReadConfigValue(u"Excel"_s, u"Exceli Açmadan Kaydet"_s, u"0"_s) == u"0"_s;
    const QString sheet = excelSheetName(title);
    const QString path = QDir(TFSDM::ExportFolder())
                             .filePath((sheet.isEmpty() ? u"Corvana"_s : sheet) + u".xlsx"_s);
    WorkbookTitles titles { titleLine1Of(sdm), title, u"Corvana"_s, set.fieldCount() };
    {
        WaitCursor cursor(sdm);
        writeWorkbook(path, set, titles);
    }
    if (open && outputs)
        outputs->openWithDesktop(path);
    return path;
}

// Upper-casing comes first, so the endings are found in any case: "Satis.xls" becomes "SATIS.XLS"
// and then "SATIS.csv". A name without a slash stays bare, as QFileInfo would give "." for its
// folder.
QString csvFileName(const QString &fileName)
{
    const QFileInfo info(fileName);
    QString name = info.fileName().toUpper();
    name.remove(u".XLS"_s).remove(u".RPR"_s);
    name += u".csv"_s;
    const QString folder = fileName.contains(u'/') ? info.path() : QString();
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

// The file is created before any record is read, so a path that cannot be written fails early. The
// text is gathered in memory and encoded once. Unlike writeWorkbook, this leaves the dataset at
// its end.
QString ExportDataSetToCsv(const QString &fileName, TDDSet &set)
{
    const QString path = csvFileName(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(u"Dosya oluşturulamadı: %1 (%2)"_s.arg(path, file.errorString()));
    // The semicolon follows each value, the last one too, so every line ends with one. The value
    // a"b is written as "a""b"; with its inner quote doubled.
    const auto quoted
        = [](QString text) { return u"\""_s + text.replace(u"\""_s, u"\"\""_s) + u"\";"_s; };
    QString header;
    for (int c = 0; c < set.fieldCount(); ++c)
        header += quoted(set.field(c).FieldName);
    QString text = header + u"\r\n"_s;
    if (!set.isActive())
        set.open();
    set.first();
    while (!set.atEnd() && set.recordCount() > 0) {
        for (int c = 0; c < set.fieldCount(); ++c)
            text += quoted(set.field(c).AsString());
        text += u"\r\n"_s;
        set.next();
    }
    const QByteArray bytes = print::encode(text, print::AnsiCodePage);
    if (file.write(bytes) != bytes.size())
        throw FileError(u"Dosya yazılamadı: %1 (%2)"_s.arg(path, file.errorString()));
    return path;
}

} // namespace vp
