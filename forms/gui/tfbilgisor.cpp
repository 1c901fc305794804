/*
 * Asks for one line of text in a modal dialog. The static ask builds the form for a single
 * question, fills it, runs it and copies the text back when the dialog was accepted.
 * BtnOnaylaClick decides whether an answer is good enough to close with, and keeps the dialog open
 * while the field holds nothing but blanks.
 */
#include "forms/gui/tfbilgisor.h"

#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "forms/gui/tfconfirmmsgform.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFBilgiSor::TFBilgiSor(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFormML(module, dictionary, parent)
{
    setObjectName(u"FBilgiSor"_s);
    setWindowTitle(u"Bilgi Sor"_s);
    resize(360, 130);

    GroupBox1 = new QGroupBox(u"Adını Giriniz"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(u"Edit1"_s);
    auto *field = new QVBoxLayout(GroupBox1);
    field->addWidget(Edit1);

    BtnVazgec = new QPushButton(u"&Vazgeç"_s, this);
    BtnVazgec->setObjectName(u"BtnVazgec"_s);
    BtnVazgec->setAutoDefault(false);
    BtnOnayla = new QPushButton(u"&Onayla"_s, this);
    BtnOnayla->setObjectName(u"BtnOnayla"_s);
    // Enter in the field confirms the answer.
    BtnOnayla->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnVazgec);
    buttons->addWidget(BtnOnayla);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);

    connect(BtnOnayla, &QPushButton::clicked, this,
        [this] { vp::runAbortable([this] { BtnOnaylaClick(); }); });
    connect(BtnVazgec, &QPushButton::clicked, this,
        [this] { vp::runAbortable([this] { BtnVazgecClick(); }); });
}

bool TFBilgiSor::ask(TFSDM *module, vp::TranslationEngine *dictionary, const QString &question,
    QString &text, QWidget *parent, const QString &title)
{
    TFBilgiSor form(module, dictionary, parent);
    // An empty question or title keeps the text set by the constructor.
    if (!question.isEmpty())
        form.GroupBox1->setTitle(question);
    if (!title.isEmpty())
        form.setWindowTitle(title);
    form.Edit1->setText(text);
    if (form.exec() != QDialog::Accepted)
        return false;
    // The answer is handed over as typed, with any outer blanks; trimming serves the check for an
    // empty answer alone.
    text = form.Edit1->text();
    return true;
}

void TFBilgiSor::FormShow()
{
    TFormML::FormShow();
    Edit1->setFocus();
    // The starting text is selected, so typing replaces it and Enter accepts it as it is.
    Edit1->selectAll();
}

void TFBilgiSor::BtnOnaylaClick()
{
    // Blanks alone name nothing, so they are refused like an empty field.
    if (Edit1->text().trimmed().isEmpty()) {
        const QString message = u"Lütfen Veritabanı Adını Giriniz."_s;
        // The form also works without a module; the message form is then shown directly, with this
        // form's dictionary.
        if (TFSDM *sdm = module())
            sdm->ShowMessageForm(message);
        else
            vp::gui::TFConfirmMsgForm::ShowInfo(nullptr, dictionary(), message);
        Edit1->setFocus();
        return;
    }
    done(QDialog::Accepted);
}

void TFBilgiSor::BtnVazgecClick() { done(QDialog::Rejected); }
