// What the e-invoice dialogs share: where their messages go and how a handler runs.
#pragma once

#include "core/userinteraction.h"

namespace vp {

/// The engine's messages when the host set them, else the program's.
UserInteraction *efDialogInteraction();

/// Runs a handler of an e-invoice dialog; an error is shown as the program shows errors.
template <typename Body> bool runEfDialogAction(Body &&body)
{
    if (UserInteraction *ui = efDialogInteraction())
        return runUserAction(*ui, std::forward<Body>(body));
    return runAbortable(std::forward<Body>(body));
}

} // namespace vp
