/*
 * Prompts for one masked text and reports whether it was confirmed. ask() creates the dialog, runs
 * it and then reads the answer; showing it resets the previous answer, Save stores text and flag,
 * and Cancel clears both.
 */
#include "forms/gui/tfsifregir.h"

#include "forms/gui/uppercaseedit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFSifreGir::TFSifreGir(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(module, dictionary, parent)
{
    setObjectName(u"FSifreGir"_s);
    setWindowTitle(u"Şifre Giriş"_s);
    resize(320, 170);
    Label1 = new QLabel(u"Sistem Şifrenizi Giriniz."_s, Panel3);
    Label1->setObjectName(u"Label1"_s);
    EdSifre = new QLineEdit(Panel3);
    EdSifre->setObjectName(u"EdSifre"_s);
    EdSifre->setEchoMode(QLineEdit::Password);
    Label1->setBuddy(EdSifre);
    auto *layout = new QVBoxLayout(Panel3);
    layout->addWidget(Label1);
    layout->addWidget(EdSifre);
    layout->addStretch();
}

bool TFSifreGir::ask(TFSDM *module, vp::TranslationEngine *dictionary, const QString &caption,
    QString &typed, QWidget *parent, bool upperCase)
{
    TFSifreGir form(module, dictionary, parent);
    // The dialog lives on the stack and is read after exec(), so the flag must be set first:
    // without it TFSimple::FormClose() would ask for the form to be freed.
    form.modalFlag = true;
    if (upperCase)
        vp::gui::upperCaseAsTyped(form.EdSifre);
    if (!caption.isEmpty())
        form.setWindowTitle(caption);
    form.exec();
    typed = form.typedText();
    return form.confirmed();
}

void TFSifreGir::FormShow()
{
    TFSimple::FormShow();
    m_confirmed = false;
    m_typed.clear();
    EdSifre->clear();
    EdSifre->setFocus();
}

void TFSifreGir::BtnPostClick()
{
    // Stored before the inherited handler, which ends the dialog.
    m_typed = EdSifre->text();
    m_confirmed = true;
    TFSimple::BtnPostClick();
}

void TFSifreGir::BtnVazgecClick()
{
    m_confirmed = false;
    m_typed.clear();
    TFSimple::BtnVazgecClick();
}
