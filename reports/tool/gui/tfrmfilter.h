// The filter frame of the reporting tool: seven rows of a field and its first and last value, a
// free condition and the hotel codes, over the report's filter criteria.
#pragma once

#include "reports/tool/reportfilter.h"

#include <QFrame>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class TCrvReportDesigner;
class TFSDM;

class TfrmFilter : public QFrame
{
    Q_OBJECT
public:
    explicit TfrmFilter(TFSDM &module, QWidget *parent = nullptr);
    ~TfrmFilter() override;

    vp::reporttool::ReportFilter &filter() { return m_filter; }

    /// Binds the frame to the definition and builds its rows anew.
    void InitFilter(TCrvReportDesigner &definition);
    /// The WHERE text of what the frame shows; throws vp::sql::SqlError for bad values.
    QString BuildFilterWhere();
    /// Takes the choices of another frame of the same report.
    void CopyFilterFrom(TfrmFilter &source);
    void ReleaseFilter();

    /// The chooser, a value panel (second: "Son Değer") and the editor in it of a row.
    QComboBox *chooser(int row) const { return m_rows[size_t(row)].chooser; }
    QWidget *panel(int row, bool second) const;
    QWidget *editor(int row, bool second) const;

    QLabel *lblReportTitle;
    QLineEdit *txtEkKosul;
    QPushButton *cxButton1;
    QLineEdit *txtOtelAdi;
    QToolButton *SpeedButton1;
    QProgressBar *mnuProgress;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row
    {
        QComboBox *chooser = nullptr;
        QWidget *first = nullptr;
        QWidget *second = nullptr;
        QPushButton *copy = nullptr;
        QPushButton *op = nullptr;
    };
    void repFieldsPropertiesEditValueChanged(int row);
    void buildEditors(int row);
    QWidget *makeEditor(int row, int which);
    void showValue(int row, int which);
    void takeValue(int row, int which);
    void takeAll();

    TFSDM &m_module;
    vp::reporttool::ReportFilter m_filter;
    std::array<Row, vp::reporttool::ReportFilter::RowCount> m_rows;
    bool m_filling = false;
};
