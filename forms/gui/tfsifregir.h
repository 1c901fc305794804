// The password prompt of guarded operations: one masked field under "Sistem Şifrenizi Giriniz.".
#pragma once

#include "forms/gui/tfsimple.h"

class QLabel;
class QLineEdit;

/// Save confirms with the typed text; Cancel, Esc and closing give no text.
class TFSifreGir : public TFSimple
{
    Q_OBJECT

public:
    TFSifreGir(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    /// Shows the prompt modally under `caption` (the dialog's own caption when empty); true with
    /// the typed text when the user saved, false with an empty text otherwise. With
    /// `upperCase` typed letters become capitals, as for a user's login password.
    static bool ask(TFSDM *module, vp::TranslationEngine *dictionary, const QString &caption,
        QString &typed, QWidget *parent = nullptr, bool upperCase = false);

    bool confirmed() const { return m_confirmed; }
    QString typedText() const { return m_confirmed ? m_typed : QString(); }

    void FormShow() override;
    void BtnPostClick() override;
    void BtnVazgecClick() override;

    QLabel *Label1;
    QLineEdit *EdSifre;

private:
    bool m_confirmed = false;
    QString m_typed;
};
