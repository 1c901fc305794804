// The password change "Şifre Değiştirme": user code, old password and the new one twice.
#pragma once

#include "core/login.h"
#include "forms/gui/tfsimple.h"

class QLineEdit;

/// Collects the fields and hands them to the login's password change, which checks, asks and
/// stores; the dialog closes once the password is changed.
class TFSifreD : public TFSimple
{
    Q_OBJECT

public:
    TFSifreD(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);

    void FormShow() override;
    /// Enter moves to the next field, Shift+Enter to the previous one.
    bool FormKeyDown(int key, Qt::KeyboardModifiers shift) override;
    /// "&Değiştir".
    void BtnPostClick() override;

    bool changed() const { return m_changed; }

    QLineEdit *EdKodu;
    QLineEdit *EdEskiSifre;
    QLineEdit *EdYeniSifre;
    QLineEdit *EdYeniSifreTekrar;

private:
    vp::Login m_login;
    bool m_changed = false;
};
