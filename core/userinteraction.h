// What the data modules need to ask or tell the user; screens implement it, tests answer it.
#pragma once

#include <QString>

#include <exception>

namespace vp {

enum class MessageKind { Information, Warning, Error, Confirmation };

class UserInteraction
{
public:
    virtual ~UserInteraction() = default;
    /// Shows a message and waits until the user has read it.
    virtual void showMessage(MessageKind kind, const QString &text) = 0;
    /// Asks a yes/no question; true for yes.
    virtual bool confirm(const QString &text) = 0;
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
};

/// Ends an operation after its own message, so that no second message follows. Caught at every
/// place where Qt calls into the program; it never crosses the event loop.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "silent abort"; }
};

} // namespace vp
