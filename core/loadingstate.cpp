/*
 * Counts nested shows and owns the view from the show that opens it to the hide that closes it. A
 * plain show adds nothing to the count, so two nested shows need two hides, while a plain show
 * followed by one nested show closes at the first hide.
 */
#include "core/loadingstate.h"

namespace vp {

LoadingController::LoadingController(ViewFactory factory)
    : m_factory(std::move(factory))
{
}

void LoadingController::show(const QString &message, bool nested)
{
    m_message = message;
    if (m_shown) {
        if (m_view) {
            m_view->setMessage(message);
            m_view->processPendingEvents();
        }
    } else {
        m_shown = true;
        // The factory is asked only here, so a new one takes effect at the next opening.
        if (m_factory)
            m_view = m_factory(*this);
        if (m_view) {
            m_view->setMessage(message);
            m_view->showView();
            m_view->processPendingEvents();
        }
        m_nesting = 0;
    }
    if (m_view)
        m_view->stopTimer();
    if (nested)
        ++m_nesting;
}

void LoadingController::hide()
{
    if (!m_shown)
        return;
    if (m_nesting > 0) {
        --m_nesting;
        if (m_nesting > 0)
            return;
    }
    // The view may be the caller (a double click on the form): it is released last.
    std::unique_ptr<LoadingView> view = std::move(m_view);
    m_shown = false;
    m_nesting = 0;
    m_message.clear();
}

LoadingController &loadingController()
{
    static LoadingController controller;
    return controller;
}

} // namespace vp
