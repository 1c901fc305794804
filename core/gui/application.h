// The program's application object: the last place where an error of a handler is caught.
#pragma once

#include <QApplication>

#include <functional>

namespace vp {

/// Every event that Qt hands to the program passes here; a silent abort that a handler did not
/// catch ends that handler's work, never the event loop, and so does any other error, which is
/// shown first.
class Application : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;

    /// Shows the message of an error that reached the application; the program hands in its
    /// message dialog. Without one the message goes to the warning log.
    void setErrorDisplay(std::function<void(const QString &message)> display)
    {
        m_errorDisplay = std::move(display);
    }

private:
    void showError(const QString &message);

    std::function<void(const QString &)> m_errorDisplay;
};

} // namespace vp
