// The printer settings of this workstation: the promotion-slip printer and the credit and
// product receipt printer.
#pragma once

#include "forms/gui/tformml.h"

class QLabel;
class QPushButton;
class TPrnComboBox;

class TFYazici : public vp::gui::TFormML
{
    Q_OBJECT
public:
    TFYazici(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// Lists the printers of the output mode and selects the stored ones.
    void FormShow() override;
    /// Asks, writes both printers to the settings and closes.
    void BtnKaydetClick();

    TPrnComboBox *CBPromosyonPrn = nullptr;
    TPrnComboBox *CBKrediPrn = nullptr;
    QLabel *LblMod = nullptr;
    QPushButton *BtnKaydet = nullptr;
    QPushButton *BtnCik = nullptr;

private:
    TFSDM &m_sdm;
};
