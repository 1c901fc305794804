// The nesting of the loading form: which show opens it, which hide closes it.
#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace vp {

/// The window of the loading form as the controller drives it; the screens provide it.
class LoadingView
{
public:
    virtual ~LoadingView() = default;
    virtual void setMessage(const QString &text) = 0;
    virtual void showView() = 0;
    /// The form's timer is kept off at every show.
    virtual void stopTimer() { }
    /// Lets the window paint while the main thread goes on with its work.
    virtual void processPendingEvents() { }
};

class LoadingController
{
public:
    using ViewFactory = std::function<std::unique_ptr<LoadingView>(LoadingController &)>;

    /// Without a factory the nesting is kept and no window appears (no screen).
    explicit LoadingController(ViewFactory factory = {});

    void show(const QString &message, bool nested);
    /// Closes the form when no nested show is left to hide; without a show nothing happens.
    void hide();

    bool isShown() const { return m_shown; }
    int nesting() const { return m_nesting; }
    QString message() const { return m_message; }
    void setViewFactory(ViewFactory factory) { m_factory = std::move(factory); }

private:
    ViewFactory m_factory;
    std::unique_ptr<LoadingView> m_view;
    bool m_shown = false;
    int m_nesting = 0;
    QString m_message;
};

/// The program's one controller (main thread only).
LoadingController &loadingController();

} // namespace vp
