// The report chooser of list screens: one of the screen's designs shown, printed or mailed once
// per selected row, the screen's design files managed, a printer fixed for this computer.
#pragma once

#include "forms/gui/listreportrequest.h"
#include "forms/gui/tfsimple.h"
#include "reports/fastreport/reportchooser.h"

#include <memory>

class QListWidget;
class QPushButton;
class QToolButton;
class TFFastReport3;
class TPrnComboBox;

namespace vp::gui {
class ScreenReportRunnerHost;
}

/// The rows of a list grid as the chooser walks them.
class ListGridRows : public vp::fastreport::ReportRowView
{
public:
    explicit ListGridRows(vp::ListGrid *grid)
        : m_grid(grid)
    {
    }
    QList<int> selectedRows() const override;
    int focusedRow() const override;
    void selectRow(int row) override;
    void makeCurrent(int row) override;
    TDDSet *dataSet() const override;

private:
    vp::ListGrid *m_grid;
};

class TFRaporSec : public TFSimple, public vp::gui::ListReportTarget
{
    Q_OBJECT

public:
    TFRaporSec(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFRaporSec() override;

    /// A new wrapper on the list screen's datasets, the folder and the grids.
    void receiveListReport(const vp::gui::ListReportRequest &request) override;

    QListWidget *RFLB;
    QPushButton *btnekran;
    QPushButton *SBYazdir;
    QPushButton *SBMail;
    QWidget *TasPanel;
    QPushButton *btnyeni;
    QPushButton *btntasarla;
    QPushButton *btnkopyala;
    QPushButton *btnraporsil;
    QPushButton *btnaddegistir;
    QPushButton *btnguncelle;
    QPushButton *btnUpload;
    TPrnComboBox *CBPrinter;
    QToolButton *SpeedButton1;

    vp::fastreport::ReportChooser *chooser() const { return m_chooser.get(); }
    TFFastReport3 *report() const { return m_report.get(); }
    vp::gui::ScreenReportRunnerHost *host() const { return m_host.get(); }

    /// The chooser's virtual operation: loads the chosen design (see ReportChooser).
    virtual bool LoadSelectedReport();

    void FormShow() override;
    void RFLBChange();
    void btnekranClick();
    void SBYazdirClick();
    void SBMailClick();
    void BtnVazgecClick() override;
    void TasarimExecute();
    void YeniRaporExecute();
    void KopyalaExecute();
    void RaporSilExecute();
    void YenidenAdlandirExecute();
    void btnguncelleClick();
    void btnUploadClick();
    void PrnYaziciSabitleExecute();
    /// Lists the folder's files again, keeping the chosen one when it is still there.
    void refreshFiles();

private:
    void selectStoredPrinter();
    void run(void (TFRaporSec::*handler)());

    std::unique_ptr<vp::gui::ScreenReportRunnerHost> m_host;
    std::unique_ptr<TFFastReport3> m_report;
    std::unique_ptr<vp::fastreport::ReportChooser> m_chooser;
    std::unique_ptr<ListGridRows> m_master;
    std::unique_ptr<ListGridRows> m_detail;
};
