// The query form "Sorgu" of the file-based reports: criteria rows, extra condition, grouping,
// ordering and the output kind on the report page; the whole .RPR file on the design page.
#pragma once

#include "forms/gui/tformml.h"
#include "reports/legacy/legacyreport.h"

#include <QList>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace vp {
class ListGrid;
class ReportOutputs;
}

namespace vp::gui {

class TFFilitre : public TFormML
{
    Q_OBJECT
    Q_PROPERTY(QString ReportFileName MEMBER ReportFileName)

public:
    static constexpr int RowCount = 7;

    TFFilitre(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFFilitre() override;

    /// The report file: a name of the report folder or a full path.
    QString ReportFileName;
    /// Where the text outputs go; the program's screens unless a caller sets its own.
    void setOutputs(vp::ReportOutputs *outputs) { m_outputs = outputs; }
    vp::legacy::LegacyReport &report() { return *m_report; }

    void FormShow() override;
    void FormClose(CloseAction &action) override;
    void LoadRprFile();
    void RaporlaClick();
    void RGCiktiTuruClick();
    void PCChange();
    void BDizaynClick();
    void GroupBox7Click();
    void SpeedButton1Click();
    void BitBtn1Click();
    void btnDownloadClick();
    void btnUploadClick();
    void btnNewReportStyleClick();
    void BtnCopyClick(int row);
    void TableCB0Change();
    /// The arrow keys of a value edit; true when the key was taken.
    bool EDegerKeyDown(QLineEdit *edit, int key);
    /// The chosen output kind (0 to 7).
    int outputKind() const;
    void setOutputKind(int kind);

    QLabel *Panel1;
    QPushButton *SpeedButton1;
    QPushButton *btnDownload;
    QPushButton *btnUpload;
    QCheckBox *cb1;
    QPushButton *Raporla;
    QPushButton *Vazgec;
    QPushButton *BitBtn1;
    QPushButton *BDizayn;
    QPushButton *btnNewReportStyle;
    QTabWidget *PC;
    QWidget *Rapor;
    QWidget *Tasarim;
    QComboBox *OrderByEdit;
    QLineEdit *ESS;
    QComboBox *GruplaE;
    QGroupBox *GroupBox7;
    QLineEdit *EkWhere;
    QGroupBox *RGCiktiTuru;
    QButtonGroup *outputButtons;
    QList<QComboBox *> TableCB;
    QList<QLineEdit *> EDeger;
    QList<QLineEdit *> EDegerS;
    QList<QLabel *> EDegerAdi;
    QList<QLabel *> EDegerSAdi;
    QList<QPushButton *> BtnCopy;
    QList<QComboBox *> RGBaglac;
    QLabel *NRaporAdi;
    QPlainTextEdit *MMTasarim;
    /// The result list of the grid outputs: read-only, multi-select, with a filter row; bound
    /// to the result only while an Excel output is written.
    vp::ListGrid *cxStdGrid;
    /// The DEPADI values laid over the criteria (null while none is shown).
    QWidget *depList = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    vp::legacy::RprQueryInput queryInput() const;
    void saveDesignText();
    QString twinPath() const;

    TFSDM &m_sdm;
    std::unique_ptr<vp::legacy::LegacyReport> m_report;
    std::unique_ptr<vp::ReportOutputs> m_ownOutputs;
    vp::ReportOutputs *m_outputs = nullptr;
    bool m_designPage = false;
    bool m_fileHadBom = false;
};

} // namespace vp::gui
