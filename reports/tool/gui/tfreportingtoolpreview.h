// The report preview of the reporting tool: the result in a grid (pages read as the grid
// scrolls for a report with key fields), the report design page, and the grid as a spreadsheet
// saved as a workbook; refilter, print, export, mail, saved views and the report's design.
#pragma once

#include "forms/gui/tformml.h"
#include "platform/report/frontend.h"
#include "platform/report/prepared.h"
#include "reports/tool/reportpreviewdata.h"

#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QSpinBox;
class QStatusBar;
class QLabel;
class QTabWidget;
class QTableView;
class QTableWidget;
class TfrmFilter;

namespace vp::report {
class ReportFrontEnd;
class ReportPreviewWidget;
}
namespace vp::reporttool {
class GridViewModel;
}

class TFReportingToolPreview : public vp::gui::TFormML
{
    Q_OBJECT
public:
    explicit TFReportingToolPreview(TFSDM &module, QWidget *parent = nullptr);
    ~TFReportingToolPreview() override;

    /// Starts on a copy of the definition with a copy of the frame's criteria; the ribbon's tab
    /// of the output kind. Throws vp::sql::SqlError when the SQL does not open.
    void start(const TCrvReportDesigner &definition, TfrmFilter &frame, TCrvReportTypes kind);
    /// Runs the output kind's action (grid, print preview, design, export).
    void runKind(TCrvReportTypes kind);

    vp::reporttool::ReportPreviewData &data() { return m_data; }
    TfrmFilter *ownFilter() const { return m_frame; }

    /// Where files are asked for (a file dialog by default) and how a written file is opened
    /// (the desktop's program by default); tests replace them.
    std::function<QString(const QString &caption, const QString &filter)> chooseSaveFile;
    std::function<void(const QString &path)> openFile;
    /// The screens of previews and printing; the program's widgets by default.
    vp::report::ReportFrontEnd *frontEnd();
    void setFrontEnd(vp::report::ReportFrontEnd *frontEnd) { m_frontEnd = frontEnd; }

    /// The ribbon: the tabs "Grid", "Çapraz" (hidden), "Fast-Report" and "Corvana Excel" with
    /// their groups; the active tab decides the page shown. "Tasarla" is its application button.
    QTabWidget *Ribbon;
    QTabWidget *PC;
    QLabel *lblTitle;
    QLabel *lblTitle2;
    QTableView *cxGrid1;
    vp::report::ReportPreviewWidget *frxPreview1;
    QTableWidget *dxSpreadSheet1;

    QAction *ARefresh;
    QAction *AShowGridPreview;
    QAction *APageSetup;
    QAction *AFRPrint;
    QAction *AFRExpPDF;
    QAction *AFRExpEXCEL;
    QAction *Action1;
    QAction *AFRExpMail;
    QAction *AShowFR;
    QAction *ACreateFRDesing;
    QAction *ACreateFRDesingDM;
    /// Grid mode of a report without key fields: pressed while the database filters and sorts.
    QAction *AGridMode;
    QAction *AHideAll;
    QAction *AShowAll;
    QAction *ABestFit;
    QAction *ASave;
    std::array<QAction *, 5> AView;
    QAction *mnuClose;
    QAction *AReloadSheet;
    QAction *ASaveSheet;
    QAction *ADesign;
    QAction *AFRFirst;
    QAction *AFRPrior;
    QAction *AFRNext;
    QAction *AFRLast;
    QAction *AFRZoomIn;
    QAction *AFRZoomOut;
    /// The design page's page number and zoom ("150 %", "Sayfa Genişliği", "Tam Sayfa").
    QSpinBox *edPageNo;
    QComboBox *cbZoom;
    /// The design page's state ("Hazır - page / pages") and, while busy, what is being done.
    QStatusBar *StatusBar;
    QLabel *stState;
    QLabel *stProgress;
    /// True while the design page prepares, exports or prints; the window does not close then.
    bool busy() const { return m_busy; }

    /// The design page's report for the kind (custom, laser, dot-matrix), shown in the preview.
    void showDesign(TCrvReportTypes kind);
    const vp::report::PreparedReport &prepared() const { return m_prepared; }
    /// The spreadsheet page: the workbook of the grid in the temporary folder, made when asked
    /// or missing, and its cells shown.
    void loadSheet(bool rebuild);
    QString sheetPath() const;
    /// Saves the workbook under the name (its extension made ".xlsx").
    void saveSheet(const QString &path);
    /// Prints the page shown (the grid through its laser design) with the options.
    void print(const vp::report::PrintOptions &options);
    void refilter();
    /// A header click: the grid sorted by the column (ascending, then descending).
    void sortColumn(int section);
    /// The header's "Filtrele...": the typed value as a condition of the grid's filter on the
    /// column (texts as a beginning, other fields equal).
    void filterColumn(int section);
    void clearGridFilter();
    void saveView();
    void restoreView(int slot);
    void updateActions();

protected:
    void FormClose(CloseAction &action) override;

private:
    void buildRibbon();
    void tabChanged(int index);
    void refreshGrid();
    bool gridDesign(vp::report::PreparedReport &out);
    void exportGrid(bool html);
    template <typename Body> void guarded(Body &&body);
    template <typename Body> void whileBusy(const QString &text, Body &&body);
    void applyZoomText();
    void showPageState();

    vp::reporttool::ReportPreviewData m_data;
    TfrmFilter *m_frame = nullptr;
    vp::reporttool::GridViewModel *m_model = nullptr;
    vp::report::PreparedReport m_prepared;
    TCrvReportTypes m_designKind = tcrvRTDynLaser;
    vp::report::ReportFrontEnd *m_frontEnd = nullptr;
    std::unique_ptr<vp::report::ReportFrontEnd> m_ownFrontEnd;
    vp::GridTable m_sheet;
    bool m_sheetLoaded = false;
    int m_view = 0;
    bool m_busy = false;
};

/// Opens a preview on a copy of the definition with the frame's criteria and the output kind;
/// the window frees itself when it closes. Null when the report could not be opened (the
/// reason is shown).
TFReportingToolPreview *ShowReportPreview(
    const TCrvReportDesigner &definition, TfrmFilter &frame, TCrvReportTypes kind);
