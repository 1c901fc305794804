// The screens' answer to what the data modules ask or tell the user: the program's dialogs.
#pragma once

#include "core/userinteraction.h"

#include <functional>

class TFSDM;

namespace vp {
class TranslationEngine;
}

namespace vp::gui {

/// Messages and questions through TFConfirmMsgForm, prompts through input dialogs, the wait
/// form and the wait cursor. It exists before the data module (which is made with it), so the
/// module and the dictionary are attached once they exist.
class WidgetInteraction : public vp::UserInteraction
{
public:
    WidgetInteraction() = default;
    ~WidgetInteraction() override;

    void attach(TFSDM *module, vp::TranslationEngine *dictionary);

    void showMessage(vp::MessageKind kind, const QString &text) override;
    bool confirm(const QString &text) override;
    /// The dialog translates the format as a message and fills the arguments into what it shows.
    void showMessageFmt(
        vp::MessageKind kind, const QString &format, const QVariantList &args) override;
    bool confirmFmt(const QString &format, const QVariantList &args) override;
    /// The only question in the system's message box.
    vp::DialogAnswer askYesNoCancel(const QString &caption, const QString &text) override;
    /// The database choice form is handed in by the program; without one nothing opens.
    bool chooseDatabase() override;
    void setDatabaseChoice(std::function<bool()> choose) { m_chooseDatabase = std::move(choose); }
    bool isFormOpen(const QString &formName) const override;
    void setSqlWaitCursor(bool on) override;
    bool askReplaceWord(
        const QString &caption, const QString &prompt, QString &text, bool &replaceAll) override;
    void showWaitForm(const QString &text) override;
    void setWaitFormText(const QString &text) override;
    void hideWaitForm() override;
    /// The password prompt TFSifreGir under the caption.
    bool askPassword(const QString &caption, QString &typed) override;
    /// The same prompt with a field that turns typed letters into capitals.
    bool askUserPassword(const QString &caption, QString &typed) override;
    /// The question TFBilgiSor: the label is the question (the caption when there is none).
    bool askText(const QString &caption, const QString &label, QString &text) override;
    /// The program's file-save dialog (SelectSaveFile).
    bool askSaveFileName(const QString &title, const QString &filter, QString &fileName) override;
    /// The mail form TFMailForm with the draft's subject and text filled in.
    bool composeMail(vp::MailDraft &draft) override;
    /// The check-list chooser TFLCSecim; false when the user closed it without taking over.
    bool pickFromList(const QStringList &rows, QList<bool> &ticks) override;

    bool waitCursorOn() const { return m_waitCursor; }

private:
    TFSDM *m_module = nullptr;
    vp::TranslationEngine *m_dictionary = nullptr;
    std::function<bool()> m_chooseDatabase;
    bool m_waitCursor = false;
};

} // namespace vp::gui
