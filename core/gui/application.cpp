#include "core/gui/application.h"

#include "core/userinteraction.h"
#include "platform/sql/sqlconnection.h"

namespace vp {

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const SilentAbort &) {
        // The message that ended the operation has been given; the event counts as handled.
        return true;
    } catch (const std::exception &e) {
        showError(vp::sql::errorMessage(e));
        return true;
    }
}

void Application::showError(const QString &message)
{
    if (!m_errorDisplay) {
        qWarning("%s", qUtf8Printable(message));
        return;
    }
    // The message dialog runs its own events; an error of its own must not come back here.
    try {
        m_errorDisplay(message);
    } catch (const std::exception &e) {
        qWarning("%s", e.what());
    }
}

} // namespace vp
