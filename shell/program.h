// The program's start as a window: the data module, the dictionary, the screens' interaction,
// TFMain.
#pragma once

#include "forms/gui/widgetinteraction.h"

#include <QPointer>

#include <functional>

class QLabel;

namespace vp::gui {

class FormRegistry;
class TFDYSec;
class TFLogin2;
class TFMain;

/// The screens' interaction of the running program: what reaches the main window (status bar,
/// size, skins, pop-up notices) goes to TFMain once it exists.
class ProgramInteraction : public WidgetInteraction
{
public:
    ~ProgramInteraction() override;

    void setMainWindow(TFMain *window);
    TFMain *mainWindow() const;

    void setStatusText(const QString &text) override;
    void setStatusPanelText(int panel, const QString &text) override;
    QSize mainWindowSize() const override;
    bool rightToLeft() const override;
    void applySkin(const QString &skinName, bool nativeStyle) override;
    void showHint(
        const QPoint &at, const QString &caption, int maxWidth, const QString &text) override;
    void hideHint() override;
    /// Records that the database choice was asked for; WidgetInteraction opens it when it has one.
    /// Once the user gave it up, it is not opened again.
    bool chooseDatabase() override;

    bool databaseChoiceAsked() const { return m_choiceAsked; }

private:
    QPointer<TFMain> m_mainWindow;
    QPointer<QLabel> m_hint;
    bool m_choiceAsked = false;
    bool m_choiceGivenUp = false;
};

/// Where a caller may look into a run of the program; the shipped program sets none.
struct ProgramHooks
{
    /// The application exists; nothing of the program yet.
    std::function<void()> applicationStarted;
    /// The database choice is shown (no company database is configured yet, or the configured
    /// one cannot be opened).
    std::function<void(TFDYSec &choice)> databaseChoiceShown;
    /// A login window is shown and waits for its user.
    std::function<void(TFLogin2 &login)> loginShown;
    /// The main window is shown and set up after the first login.
    std::function<void(TFMain &window)> mainWindowReady;
};

/// Registers every screen of the program in `registry`.
void registerProgramScreens(FormRegistry &registry);

/// The whole run: the application, the identity, the data module's creation, the version guard,
/// then TFMain maximised until the program ends. The process's exit code.
int runProgram(int argc, char **argv, const ProgramHooks &hooks = {});

} // namespace vp::gui
