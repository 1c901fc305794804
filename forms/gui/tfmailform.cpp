/*
 * Collects the parts of a mail in a dialog built on TFSimple, whose post button is relabelled for
 * sending. Nothing is sent here: the fields are public for the caller to read.
 */
#include "forms/gui/tfmailform.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

TFMailForm::TFMailForm(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFSimple(module, dictionary, parent)
{
    setObjectName(u"FMailForm"_s);
    setWindowTitle(u"Mail Form"_s);
    BtnPost->setText(u"&Gönder"_s);

    const auto edit = [this](const QString &name) {
        auto *e = new QLineEdit(Panel3);
        e->setObjectName(name);
        return e;
    };
    eKime = edit(u"eKime"_s);
    eCC = edit(u"eCC"_s);
    eKonu = edit(u"eKonu"_s);
    eIcerik = new QPlainTextEdit(Panel3);
    eIcerik->setObjectName(u"eIcerik"_s);

    auto *layout = new QFormLayout(Panel3);
    // Makes a captioned row; the buddy ties the label to its field, so a shortcut in the caption
    // would move the focus there.
    const auto row = [&](const QString &name, const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption, Panel3);
        label->setObjectName(name);
        label->setBuddy(field);
        layout->addRow(label, field);
    };
    row(u"Label1"_s, u"Kime"_s, eKime);
    row(u"Label2"_s, u"CC"_s, eCC);
    row(u"Label3"_s, u"Konu"_s, eKonu);
    row(u"Label4"_s, u"İçerik"_s, eIcerik);
}

// While the text has the focus each key skips the base form's handling, not just Enter, and false
// leaves it to the editor.
bool TFMailForm::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    if (QApplication::focusWidget() == eIcerik)
        return false;
    return TFSimple::FormKeyDown(key, shift);
}
