// The output chooser of list reports: the output kind of the next text report.
#pragma once

#include "forms/gui/tformml.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;

class TFLCTuru : public vp::gui::TFormML
{
    Q_OBJECT

public:
    enum ModalResult { mrOk = 1, mrCancel = 2 };

    TFLCTuru(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    void FormShow() override;
    void RaporlaClick();
    void VazgecClick();
    /// Esc: the cancel path, so that the caller sees Cancel.
    void reject() override;

    QGroupBox *RGCiktiTuru;
    /// The items by index (= output kind 0 to 5).
    QButtonGroup *RGCiktiTuruItems;
    QPushButton *Raporla;
    QPushButton *Vazgec;
};
