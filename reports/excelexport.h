// Export of a dataset to an Excel workbook with its title rows, or to a CSV file.
#pragma once

#include <QString>

class TDDSet;
class TFSDM;

namespace vp {

class ReportOutputs;

/// Excel's letters of a column (from 1): "A" for 0 or less, "ZZ" for 703 and more.
QString ExcelColumnLetter(int column);
/// The sheet name of a title: without ,\/*[]?():"' and cut to 30 characters.
QString excelSheetName(const QString &title);

/// The workbook's layout: the product name, title lines, date and time above the table, whose
/// column titles stand on row 5 and data from row 6.
struct WorkbookTitles
{
    QString titleLine1;
    QString title;
    QString sheetName;
    /// Columns that the title rows span (the date and time stand in the last).
    int columns = 0;
};

/// Writes the dataset as an .xlsx workbook; throws ReportError when it cannot be written.
void writeWorkbook(const QString &path, TDDSet &set, const WorkbookTitles &titles);

/// The full export: a workbook (or a CSV file when the workstation says so) in the export
/// folder, opened with the desktop's program unless it is to be saved without opening.
/// Returns the written file.
QString ExportDataSetToExcel(TFSDM &sdm, TDDSet &set, const QString &title, ReportOutputs *outputs);
/// The quick export of the list screens: sheet "Corvana"; the shared query is closed afterwards.
QString ExportDataSetToExcelSimple(
    TFSDM &sdm, TDDSet &set, const QString &title, ReportOutputs *outputs);

/// The CSV file name: the file name (not its folders) upper-cased, ".XLS" and ".RPR" removed,
/// ".csv" appended.
QString csvFileName(const QString &fileName);
/// Writes every record as "value"; with inner quotes doubled, CR LF, CP1254. Returns the path
/// written; throws vp::FileError when the file cannot be created.
QString ExportDataSetToCsv(const QString &fileName, TDDSet &set);

} // namespace vp
