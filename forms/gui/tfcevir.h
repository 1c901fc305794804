// The translation window "Auto Translate": one word or phrase at a time, with the Google service
// or the Microsoft one ("Bind"), between the languages of LANGCODE.
#pragma once

#include "forms/gui/tformml.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vp::gui {
class FormRegistry;
}

class TFCevir : public vp::gui::TFormML
{
    Q_OBJECT
public:
    TFCevir(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// "Translate ->".
    void btncevirClick();
    /// "Close": hides the window.
    void SpeedButton1Click();
    /// Adds the Turkish row when the list lacks it and fills the choosers.
    void FormShow() override;
    /// The list is read again each time the window is activated.
    void FormActivate();

    QLineEdit *edKelime = nullptr;
    QComboBox *cbKaynak = nullptr;
    QComboBox *cbHedef = nullptr;
    QLineEdit *edCeviri = nullptr;
    QRadioButton *rbGoogle = nullptr;
    QRadioButton *rbBind = nullptr;
    QButtonGroup *Cevirici = nullptr;
    QPushButton *btncevir = nullptr;
    QPushButton *SpeedButton1 = nullptr;
    QLabel *lbDurum = nullptr;

protected:
    bool event(QEvent *event) override;

private:
    void fillChoosers();
    TFSDM &m_module;
};

namespace vp::gui {
/// Registers "TFCevir" with the registry.
void registerTranslationScreen(FormRegistry &registry);
}
