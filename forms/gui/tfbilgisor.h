// The one-line question "Bilgi Sor": a group box carrying the question over one text field.
#pragma once

#include "forms/gui/tformml.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

/// "&Onayla" refuses an empty answer and otherwise closes with the dialog accepted; "&Vazgeç",
/// Esc and closing give it up.
class TFBilgiSor : public vp::gui::TFormML
{
    Q_OBJECT

public:
    TFBilgiSor(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// Asks `question` modally, the field starting with `text`; true with the typed text on
    /// "&Onayla", false with `text` as it was. `title` replaces the caption "Bilgi Sor".
    static bool ask(TFSDM *module, vp::TranslationEngine *dictionary, const QString &question,
        QString &text, QWidget *parent = nullptr, const QString &title = QString());

    void FormShow() override;
    void BtnOnaylaClick();
    void BtnVazgecClick();

    QGroupBox *GroupBox1;
    QLineEdit *Edit1;
    QPushButton *BtnVazgec;
    QPushButton *BtnOnayla;
};
