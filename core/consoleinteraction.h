// Messages of the start-up written to the terminal, for the runs that have no screen yet.
#pragma once

#include "core/userinteraction.h"

namespace vp {

class ConsoleInteraction : public UserInteraction
{
public:
    void showMessage(MessageKind kind, const QString &text) override;
    bool confirm(const QString &text) override;
    /// Answers Cancel: the terminal run takes no decision for the user.
    DialogAnswer askYesNoCancel(const QString &caption, const QString &text) override;
    void setStatusText(const QString &text) override;
    /// Says that the database choice would open; records that it was asked for.
    bool chooseDatabase() override;

    bool databaseChoiceAsked() const { return m_choiceAsked; }

private:
    bool m_choiceAsked = false;
};

} // namespace vp
