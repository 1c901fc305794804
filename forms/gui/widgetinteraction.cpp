/*
 * Carries out what the data modules ask or tell the user by opening the program's dialogs, so that
 * code without widgets can reach the user through vp::UserInteraction. The methods that open the
 * program's own forms pass on the module and dictionary stored by attach, which are null until it
 * is called. Answers come back as a return value, and texts through the reference parameters. The
 * wait cursor is the one thing whose state is tracked here between calls.
 */
#include "forms/gui/widgetinteraction.h"

#include "core/gui/filedialogs.h"
#include "core/gui/replaceworddialog.h"
#include "core/gui/waitform.h"
#include "core/textutils.h"
#include "forms/gui/tfbilgisor.h"
#include "forms/gui/tfconfirmmsgform.h"
#include "forms/gui/tflcsecim.h"
#include "forms/gui/tfmailform.h"
#include "forms/gui/tfsifregir.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace vp::gui {

// The override cursor belongs to the whole application and would outlast this object if it were
// still on. When the application object is already gone, setSqlWaitCursor returns without touching
// Qt.
WidgetInteraction::~WidgetInteraction() { setSqlWaitCursor(false); }

void WidgetInteraction::attach(TFSDM *module, vp::TranslationEngine *dictionary)
{
    // Both pointers are kept but not owned: nothing here deletes them, so they must stay valid for
    // as long as dialogs can be opened.
    m_module = module;
    m_dictionary = dictionary;
}

void WidgetInteraction::showMessage(vp::MessageKind kind, const QString &text)
{
    switch (kind) {
    case vp::MessageKind::Information:
        TFConfirmMsgForm::ShowInfo(m_module, m_dictionary, text);
        break;
    case vp::MessageKind::Warning:
        TFConfirmMsgForm::ShowWarning(m_module, m_dictionary, text);
        break;
    case vp::MessageKind::Error:
        // The caller ends its operation itself (AbortWithMessage throws after this).
        TFConfirmMsgForm::ShowError(m_module, m_dictionary, text);
        break;
    case vp::MessageKind::Confirmation:
        // The answer is dropped, as this method returns nothing; a caller that needs it uses
        // confirm.
        TFConfirmMsgForm::AskYesNo(m_module, m_dictionary, text);
        break;
    }
}

bool WidgetInteraction::confirm(const QString &text)
{
    return TFConfirmMsgForm::AskYesNo(m_module, m_dictionary, text);
}

void WidgetInteraction::showMessageFmt(
    vp::MessageKind kind, const QString &format, const QVariantList &args)
{
    // The arguments are put in by the dialog through this function, not beforehand, so that the
    // dialog still receives the unfilled format as its message. args is held by reference, which
    // is enough only while this call runs.
    const auto fill = [&args](const QString &f) { return FormatWithArgs(f, args); };
    switch (kind) {
    case vp::MessageKind::Information:
        TFConfirmMsgForm::ShowInfoFmt(m_module, m_dictionary, format, fill);
        break;
    case vp::MessageKind::Warning:
        TFConfirmMsgForm::ShowWarningFmt(m_module, m_dictionary, format, fill);
        break;
    case vp::MessageKind::Error:
        TFConfirmMsgForm::ShowErrorFmt(m_module, m_dictionary, format, fill);
        break;
    case vp::MessageKind::Confirmation:
        TFConfirmMsgForm::AskYesNoFmt(m_module, m_dictionary, format, fill);
        break;
    }
}

bool WidgetInteraction::confirmFmt(const QString &format, const QVariantList &args)
{
    return TFConfirmMsgForm::AskYesNoFmt(m_module, m_dictionary, format,
        [&args](const QString &f) { return FormatWithArgs(f, args); });
}

vp::DialogAnswer WidgetInteraction::askYesNoCancel(const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Question, caption, text,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QApplication::activeWindow());
    box.setObjectName(u"FYesNoCancel"_s);
    // Escape and closing the box therefore count as Cancel and never as No, which the caller may
    // treat as a decision.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return vp::DialogAnswer::Yes;
    case QMessageBox::No:
        return vp::DialogAnswer::No;
    default:
        return vp::DialogAnswer::Cancel;
    }
}

// Without a function from setDatabaseChoice the result is false, the same as a choice that
// reported false.
bool WidgetInteraction::chooseDatabase() { return m_chooseDatabase ? m_chooseDatabase() : false; }

bool WidgetInteraction::isFormOpen(const QString &formName) const
{
    // Forms are told apart by object name alone. Qt lists hidden top-level windows too, so a form
    // that exists but is not visible counts as open.
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget *w : windows)
        if (w->objectName() == formName)
            return true;
    return false;
}

void WidgetInteraction::setSqlWaitCursor(bool on)
{
    // The cursor is set, not stacked: one "off" ends any number of "on".
    if (on == m_waitCursor || !qApp)
        return;
    // Qt itself stacks override cursors, so the early return above is what keeps the count right:
    // on, on, off makes one set and one restore. Without it the second "on" would leave a wait
    // cursor behind.
    m_waitCursor = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool WidgetInteraction::askReplaceWord(
    const QString &caption, const QString &prompt, QString &text, bool &replaceAll)
{
    return vp::askReplaceWord(QApplication::activeWindow(), caption, prompt, text, replaceAll);
}

// The namespace is needed: inside the class the bare name means this method, which would then call
// itself without end. The same holds for the next two methods and for askReplaceWord above.
void WidgetInteraction::showWaitForm(const QString &text) { vp::gui::showWaitForm(text); }

void WidgetInteraction::setWaitFormText(const QString &text) { vp::gui::setWaitFormText(text); }

void WidgetInteraction::hideWaitForm() { vp::gui::hideWaitForm(); }

bool WidgetInteraction::askPassword(const QString &caption, QString &typed)
{
    return TFSifreGir::ask(m_module, m_dictionary, caption, typed, QApplication::activeWindow());
}

bool WidgetInteraction::askUserPassword(const QString &caption, QString &typed)
{
    // The final true is the only difference from askPassword; it asks for the field that makes
    // capitals of typed letters.
    return TFSifreGir::ask(
        m_module, m_dictionary, caption, typed, QApplication::activeWindow(), true);
}

bool WidgetInteraction::askText(const QString &caption, const QString &label, QString &text)
{
    // Without a label the caption is the question; with one, the label is and the caption
    // titles the window.
    if (label.isEmpty())
        return TFBilgiSor::ask(m_module, m_dictionary, caption, text, QApplication::activeWindow());
    return TFBilgiSor::ask(
        m_module, m_dictionary, label, text, QApplication::activeWindow(), caption);
}

bool WidgetInteraction::askSaveFileName(
    const QString &title, const QString &filter, QString &fileName)
{
    // fileName goes into the dialog and is replaced only by a choice; an empty result leaves the
    // caller's name as it was.
    const QString chosen = SelectSaveFile(filter, title, QApplication::activeWindow(), fileName);
    if (chosen.isEmpty())
        return false;
    fileName = chosen;
    return true;
}

bool WidgetInteraction::composeMail(vp::MailDraft &draft)
{
    // The form lives on the stack, so its fields can still be read after exec() has returned and
    // the window is gone from the screen.
    TFMailForm form(m_module, m_dictionary, QApplication::activeWindow());
    form.modalFlag = true;
    form.eKime->setText(draft.to);
    form.eCC->setText(draft.cc);
    form.eKonu->setText(draft.subject);
    form.eIcerik->setPlainText(draft.body);
    // Any other ending leaves the draft untouched. On acceptance the two address fields are
    // trimmed, while subject and body are taken exactly as typed.
    if (form.exec() != TFSimple::mrOk)
        return false;
    draft.to = form.eKime->text().trimmed();
    draft.cc = form.eCC->text().trimmed();
    draft.subject = form.eKonu->text();
    draft.body = form.eIcerik->toPlainText();
    return true;
}

bool WidgetInteraction::pickFromList(const QStringList &rows, QList<bool> &ticks)
{
    return TFLCSecim::pick(m_module, m_dictionary, rows, ticks);
}

} // namespace vp::gui
