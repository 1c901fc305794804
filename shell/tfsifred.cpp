/*
 * Gathers a user code, the old password and the new one twice, and passes all four to
 * vp::Login::changePassword. The result steers the dialog: a success is recorded and goes on to
 * the base class's post, while a refusal puts the cursor on the field to correct. FormShow resets
 * the fields and the record, so one instance can be shown repeatedly.
 */
#include "shell/tfsifred.h"

#include "core/loginstate.h"
#include "forms/gui/uppercaseedit.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

QLineEdit *field(QWidget *parent, const QString &name, bool masked)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    vp::gui::upperCaseAsTyped(edit);
    return edit;
}

} // namespace

TFSifreD::TFSifreD(TFSDM &module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(&module, dictionary, parent)
    , m_login(module)
{
    setObjectName(u"FSifreD"_s);
    setWindowTitle(u"Şifre Değiştirme"_s);
    resize(360, 240);
    BtnPost->setText(u"&Değiştir"_s);

    // The edits are created in reading order because Qt derives the Tab order from it, and
    // focusPreviousChild follows that order backwards.
    EdKodu = field(Panel3, u"EdKodu"_s, false);
    EdKodu->setMaxLength(15);
    EdEskiSifre = field(Panel3, u"EdEskiSifre"_s, true);
    EdYeniSifre = field(Panel3, u"EdYeniSifre"_s, true);
    EdYeniSifreTekrar = field(Panel3, u"EdYeniSifreTekrar"_s, true);
    auto *form = new QFormLayout(Panel3);
    form->addRow(new QLabel(u"Kullanıcı Kodu"_s, Panel3), EdKodu);
    form->addRow(new QLabel(u"Eski Şifre"_s, Panel3), EdEskiSifre);
    form->addRow(new QLabel(u"Yeni Şifre"_s, Panel3), EdYeniSifre);
    form->addRow(new QLabel(u"Yeni Şifre Tekrar"_s, Panel3), EdYeniSifreTekrar);
}

void TFSifreD::FormShow()
{
    TFSimple::FormShow();
    // Cleared on each show, so changed() speaks only of the latest one.
    m_changed = false;
    EdKodu->setText(vp::loginState().userCode);
    EdEskiSifre->clear();
    EdYeniSifre->clear();
    EdYeniSifreTekrar->clear();
    if (EdKodu->text().isEmpty())
        EdKodu->setFocus();
    else
        EdEskiSifre->setFocus();
}

bool TFSifreD::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && (shift & Qt::ShiftModifier)
        && !(shift & (Qt::ControlModifier | Qt::AltModifier))) {
        // With the focus in another window, or nowhere, the key is left unhandled instead of
        // moving this dialog's focus.
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus->window() != this)
            return false;
        focusPreviousChild();
        return true;
    }
    return TFSimple::FormKeyDown(key, shift);
}

void TFSifreD::BtnPostClick()
{
    const QString newPassword = EdYeniSifre->text();
    const vp::Login::ChangeResult r = m_login.changePassword(
        EdKodu->text(), EdEskiSifre->text(), newPassword, EdYeniSifreTekrar->text());
    if (r.changed) {
        m_changed = true;
        TFSimple::BtnPostClick();
        return;
    }
    switch (r.focus) {
    case vp::LoginField::UserCode:
        EdKodu->setFocus();
        break;
    case vp::LoginField::Password: {
        // A refused new password is corrected where it was typed; otherwise the old one was wrong.
        const bool newRefused = newPassword.isEmpty() || newPassword != EdYeniSifreTekrar->text();
        // New "ABC" repeated as "ABD" selects EdYeniSifre; "ABC" typed twice selects EdEskiSifre.
        QLineEdit *edit = newRefused ? EdYeniSifre : EdEskiSifre;
        edit->setFocus();
        // The masked text can't be read, so it is selected for the next keystroke to replace.
        edit->selectAll();
        break;
    }
    case vp::LoginField::None:
        break;
    }
}
