#include "core/gui/application.h"

#include "core/userinteraction.h"

namespace vp {

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const SilentAbort &) {
        // The message that ended the operation has been given; the event counts as handled.
        return true;
    }
}

} // namespace vp
