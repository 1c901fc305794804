// Runs a text report: loads the layout, fills it, and hands the lines to the run's output.
#pragma once

#include "core/tddset.h"

#include <QString>
#include <QStringList>

class TFSDM;

namespace vp {

class ReportOutputs;

/// The full path of a layout in the Tsr folder (found without regard to letter case).
QString layoutFilePath(const QString &layoutName);
/// The layout's lines; throws ReportError "<path> Form Dosyasi Bulunamadi" when it is missing.
QStringList LoadLayoutFile(const QString &layoutName);

/// The output kind that a run of this layout uses: receipts (.RPF) go to the screen unless the
/// printer was chosen, and in this program straight to the printer while "Siparis ve Adisyon
/// Direk Dos Ciktisi Ver" is "1". The program-wide kind is left as it is.
int runOutputKind(TFSDM &sdm, const QString &layoutName);

/// The lines of a layout filled from the datasets (loading, hand-over, fields, bands), without
/// any output. The page header lines go to reportState(); `fedBand` gets the dataset that fed
/// the band (the shared query after a hand-over).
QStringList RenderTextReport(TFSDM &sdm, const QString &layoutName, TDDSet *header, TDDSet *detail,
    TDDSet **fedBand = nullptr);

/// Runs one report and hands it to its output. True when the output was produced (or the user
/// cancelled a dialog); false after a message when printing or writing failed. Errors of the
/// layout are thrown as ReportError.
bool PrintTextReport(TFSDM &sdm, ReportOutputs &outputs, const QString &layoutName, TDDSet *header,
    TDDSet *detail, const QString &printerName);

/// One column of a list grid, as the list layout is built from it.
struct GridLayoutColumn
{
    QString fieldName;
    QString caption;
    int pixelWidth = 0;
    FieldKind kind = FieldKind::Text;
};

/// Writes the list layout of a grid under the name in Tsr unless that file exists (a layout
/// edited by hand survives). True when it was written.
bool BuildGridTextLayout(
    const QList<GridLayoutColumn> &columns, const QString &layoutName, const QString &title);

/// Writes the lines as a CP1254 text file with CR LF; throws vp::FileError when it cannot.
void writeTextReportFile(const QString &path, const QStringList &lines);
/// The dataset in the rowset XML of the persistence format, to the file; throws on failure.
void SaveDataSetAsXml(TDDSet &set, const QString &path);

} // namespace vp
