// The rules of the report chooser of list screens: the screen's design files, their outputs
// once per selected row, the file management inside the screen's folder, the fixed printers and
// the folder's transfers with the FTP site.
#pragma once

#include <QString>
#include <QStringList>

class TDDSet;
class TFFastReport3;
class TFSDM;

namespace vp::fastreport {

class ReportRunnerHost;

/// A grid of the calling screen as the chooser walks its rows.
class ReportRowView
{
public:
    virtual ~ReportRowView() = default;
    /// The selected rows in the order they were selected.
    virtual QList<int> selectedRows() const = 0;
    /// The focused row; -1 when none.
    virtual int focusedRow() const = 0;
    virtual void selectRow(int row) = 0;
    /// Makes the row the current record of the grid's dataset.
    virtual void makeCurrent(int row) = 0;
    virtual TDDSet *dataSet() const = 0;
    /// Grid mode (all rows loaded); the other data mode shows one report for the whole list.
    virtual bool gridMode() const { return true; }
};

/// A typed file name is one plain name inside the folder: no separator, no "." or "..", no
/// drive and no root.
bool isPlainReportFileName(const QString &name);

class ReportChooser
{
public:
    /// `folder`: the screen's report folder (created when missing).
    ReportChooser(TFSDM &sdm, TFFastReport3 &report, const QString &folder);

    TFFastReport3 &report() { return m_report; }
    /// The folder with a trailing "/".
    QString folder() const { return m_folder; }
    /// The folder below the program folder with Windows separators ("RPRTSR\FSTOK"): the FTP
    /// path of the folder.
    QString relativeFolder() const;
    /// The design files of the folder (plain files, sorted by name).
    QStringList files() const;

    /// The chosen file's name; empty: none chosen.
    QString chosenFile;
    QString chosenPath() const;

    /// The grids of the calling screen; either may be absent.
    ReportRowView *master = nullptr;
    ReportRowView *detail = nullptr;

    /// Clears CurrentReportName; false without a chosen file or when it does not load. Loads
    /// it, names it the current report and fills the first page's standard objects.
    bool LoadSelectedReport();

    /// "Ekran": the preview once per selected row (grid mode), else once.
    void showReports();
    /// "Yazıcı": prints once per selected row on the printer; the print dialog when it is empty.
    void printReports(const QString &printer);
    /// "E-Mail": once per selected row, by "Fast Report Mail"/"Standart Bir Mail Programi
    /// Kullaniliyor": "1" the wrapper's mail export, else a PDF in EXPORT sent to the EMAIL of
    /// frDB through the program's mail.
    void mailReports(const QString &printer);

    /// "Tasarla": the designer on the chosen file; false when nothing was loaded.
    bool design();
    /// "Yeni Rapor": the designer on an empty design that saves into the folder.
    void newDesign();
    /// "Kopyala": "<path> Kopya n" with the first free n; the new path, empty when none.
    QString copyChosen();
    /// "Rapor Sil": after the question, moves the file to SIL\"<name> Sil-n"; the new path.
    QString deleteChosen();
    /// "Ad Değiştir": asks the new name; a name that would leave the folder is refused with a
    /// message. True when the file was renamed.
    bool renameChosen();
    /// Renames to a given name (the rules of renameChosen, without the question).
    bool renameTo(const QString &newName);

    /// "Güncelle": the folder from the FTP site into the same folder.
    void downloadFolder(ReportRunnerHost &host);
    /// "Upload": after the upload code, the chosen file to the site.
    void uploadChosen(ReportRunnerHost &host);

    // Fixed printers of this computer.
    /// "Rapor Seç"/"Form Adı bazinda Yazici Sabitlensin" is "1".
    bool perReportPrinters();
    /// The key the fixed printer is stored under (section "StdPrinter" of this computer).
    QString printerKey();
    QString storedPrinter();
    /// "Seçilen Yazıcıyı Sabitle".
    void fixPrinter(const QString &printer);

private:
    /// Runs `output` once per selected row of the master grid (or once without one).
    template <typename Output> void forEachRow(bool showing, Output output);
    bool prepare();

    TFSDM &m_sdm;
    TFFastReport3 &m_report;
    QString m_folder;
};

} // namespace vp::fastreport
