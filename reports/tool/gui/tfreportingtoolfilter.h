// The filter dialog of the reporting tool ("Raporu Yenile"): a report's criteria in a filter
// frame, confirmed for a refilter, or run with a chosen output kind.
#pragma once

#include "forms/gui/tformml.h"

class QButtonGroup;
class QFrame;
class QPushButton;
class QRadioButton;
class TfrmFilter;

class TFReportingToolFilter : public vp::gui::TFormML
{
    Q_OBJECT
public:
    explicit TFReportingToolFilter(TFSDM &module, QWidget *parent = nullptr);

    TfrmFilter *frmFilter1;
    QFrame *Panel1;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QFrame *pnlReportFormats;
    /// "Çıktı Şekli": the items by their value (the output kind).
    QButtonGroup *rbOption;
    QPushButton *btnDesign;
    QPushButton *btnShowReport;
    QPushButton *btnClose;

    /// The output kind chosen, -1 when none is.
    int chosenKind() const;
    void setChosenKind(int kind);

    void btnRType1Click();
    void btnDesignClick();
};

/// Shows the dialog modally for the frame's report: with the output choice the report runs from
/// it; without it the criteria are confirmed. On "Tamam" the criteria go back into the frame.
bool ShowFilterDialog(TfrmFilter &frame, bool withOutputChoice, QWidget *parent = nullptr);
