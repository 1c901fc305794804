// The screen and printer settings of this workstation: viewer font, Windows and DOS print.
#pragma once

#include "forms/gui/tfsimple.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QToolButton;

class TFPrnSetup : public TFSimple
{
    Q_OBJECT

public:
    TFPrnSetup(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    void FormShow() override;
    void BtnPostClick() override;
    /// The viewer's font dialog into the screen font controls; only while a viewer is open.
    void SpeedButton1Click();
    /// The same into the Windows print font controls.
    void SpeedButton2Click();

    QLineEdit *EkranFontName;
    QComboBox *EkranFontSize;
    QToolButton *SpeedButton1;
    QComboBox *WinSatS;
    QLineEdit *WinFontName;
    QComboBox *WinFontSize;
    QToolButton *SpeedButton2;
    QComboBox *DosSatS;
    QLineEdit *DosDar;
    QLineEdit *DosKoyu;
    QGroupBox *RGCikti;
    QButtonGroup *RGCiktiItems;

private:
    void fontIntoControls(QLineEdit *name, QComboBox *size);
};
