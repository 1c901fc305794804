// What the data modules need to ask or tell the user; screens implement it, tests answer it.
#pragma once

#include "core/textutils.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <exception>
#include <utility>

namespace vp {

enum class MessageKind { Information, Warning, Error, Confirmation };
/// The buttons of the three-way question.
enum class DialogAnswer { Yes, No, Cancel };

/// What the mail form asks for a mail: recipients and copy recipients (comma-separated lists),
/// subject and text.
struct MailDraft
{
    QString to;
    QString cc;
    QString subject;
    QString body;
};

class UserInteraction
{
public:
    virtual ~UserInteraction() = default;
    /// Shows a message and waits until the user has read it.
    virtual void showMessage(MessageKind kind, const QString &text) = 0;
    /// Asks a yes/no question; true for yes.
    virtual bool confirm(const QString &text) = 0;
    /// A message whose text is a format filled with arguments (FormatWithArgs): the dialog
    /// translates the format, not the filled text.
    virtual void showMessageFmt(MessageKind kind, const QString &format, const QVariantList &args)
    {
        showMessage(kind, FormatWithArgs(format, args));
    }
    virtual bool confirmFmt(const QString &format, const QVariantList &args)
    {
        return confirm(FormatWithArgs(format, args));
    }
    /// The operating system's message box with Yes, No and Cancel and the question icon.
    /// Without a screen to ask on, the answer is Cancel.
    virtual DialogAnswer askYesNoCancel(const QString &caption, const QString &text)
    {
        Q_UNUSED(caption);
        Q_UNUSED(text);
        return DialogAnswer::Cancel;
    }
    /// The first panel of the main window's status line.
    virtual void setStatusText(const QString &text) { Q_UNUSED(text); }
    /// Opens the database choice modally; true when it configured and opened the main connection.
    virtual bool chooseDatabase() = 0;
    /// Whether a form of that component name is open.
    virtual bool isFormOpen(const QString &formName) const
    {
        Q_UNUSED(formName);
        return false;
    }
    /// The SQL-wait cursor while a shared SQL routine works; off restores the default cursor.
    virtual void setSqlWaitCursor(bool on) { Q_UNUSED(on); }
    /// The check-list chooser: the rows with their ticks; true when the user confirmed them.
    virtual bool pickFromList(const QStringList &rows, QList<bool> &ticks)
    {
        Q_UNUSED(rows);
        Q_UNUSED(ticks);
        return false;
    }
    /// Asks for a replacement word; true with the edited text and the replace-all choice.
    virtual bool askReplaceWord(
        const QString &caption, const QString &prompt, QString &text, bool &replaceAll)
    {
        Q_UNUSED(caption);
        Q_UNUSED(prompt);
        Q_UNUSED(text);
        Q_UNUSED(replaceAll);
        return false;
    }
    /// A panel of the main window's status bar (0: messages, 1: the login line).
    virtual void setStatusPanelText(int panel, const QString &text)
    {
        if (panel == 0)
            setStatusText(text);
    }
    /// The main window's size; invalid while there is no main window.
    virtual QSize mainWindowSize() const { return {}; }
    /// Shows a pop-up notice at a point of the main window until hideHint().
    virtual void showHint(
        const QPoint &at, const QString &caption, int maxWidth, const QString &text)
    {
        Q_UNUSED(at);
        Q_UNUSED(caption);
        Q_UNUSED(maxWidth);
        Q_UNUSED(text);
    }
    virtual void hideHint() { }
    /// Whether the application lays out right to left (then the native style is kept).
    virtual bool rightToLeft() const { return false; }
    /// Applies a skin to the application; with `nativeStyle` the platform's own style instead.
    virtual void applySkin(const QString &skinName, bool nativeStyle)
    {
        Q_UNUSED(skinName);
        Q_UNUSED(nativeStyle);
    }
    /// The wait form "Lütfen Bekleyiniz..." with a message; the screens own the window.
    virtual void showWaitForm(const QString &text) { Q_UNUSED(text); }
    virtual void setWaitFormText(const QString &text) { Q_UNUSED(text); }
    virtual void hideWaitForm() { }
    /// Asks for a password in a masked field; true with the typed text when the user confirmed.
    virtual bool askPassword(const QString &caption, QString &typed)
    {
        Q_UNUSED(caption);
        Q_UNUSED(typed);
        return false;
    }
    /// Asks for a user's own login password: what is typed comes in capitals, as the login's
    /// password field takes it (UpperCaseAsTyped).
    virtual bool askUserPassword(const QString &caption, QString &typed)
    {
        if (!askPassword(caption, typed))
            return false;
        typed = UpperCaseAsTyped(typed);
        return true;
    }
    /// The mail form: recipients, copy recipients, subject and text of a mail; true with the
    /// typed fields when the user sent it.
    virtual bool composeMail(MailDraft &draft)
    {
        Q_UNUSED(draft);
        return false;
    }
    /// Asks one line of text under a label; true with the typed text when the user confirmed.
    virtual bool askText(const QString &caption, const QString &label, QString &text)
    {
        Q_UNUSED(caption);
        Q_UNUSED(label);
        Q_UNUSED(text);
        return false;
    }
    /// The file-save dialog under the title with the filter ("Metin|*.txt"), proposing
    /// `fileName`; true with the chosen file's name. Without a screen to ask on, cancelled.
    virtual bool askSaveFileName(const QString &title, const QString &filter, QString &fileName)
    {
        Q_UNUSED(title);
        Q_UNUSED(filter);
        Q_UNUSED(fileName);
        return false;
    }
};

/// Ends an operation after its own message, so that no second message follows. Caught at every
/// place where Qt calls into the program; it never crosses the event loop.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "silent abort"; }
};

/// Runs the body of a slot or handler that Qt calls: a silent abort ends the body there, as the
/// message that caused it has been given. True when the body ran to its end.
template <typename Body> bool runAbortable(Body &&body)
{
    try {
        body();
        return true;
    } catch (const SilentAbort &) {
        return false;
    }
}

/// Shows the message of an error that ended a user's action (vp::sql::errorMessage) as an error.
void showActionError(UserInteraction &ui, const std::exception &error);

/// The one guard of what a user starts (a slot, an event handler, a menu command): a silent
/// abort ends the body after its own message; any other error ends it too and is shown through
/// `ui`. True when the body ran to its end.
template <typename Body> bool runUserAction(UserInteraction &ui, Body &&body)
{
    try {
        body();
        return true;
    } catch (const SilentAbort &) {
        return false;
    } catch (const std::exception &error) {
        showActionError(ui, error);
        return false;
    }
}

/// A slot for connect() that runs `body` through runAbortable.
template <typename Body> auto abortable(Body body)
{
    return [body = std::move(body)](auto &&...args) {
        runAbortable([&] { body(std::forward<decltype(args)>(args)...); });
    };
}

} // namespace vp
