/*
 * Chooses the message target of the e-invoice dialogs, null when neither the engine nor FSDM
 * exists.
 */
#include "einvoice/gui/efdialogsupport.h"

#include "core/tfsdm.h"
#include "einvoice/model/tefaturaentegratorbase.h"

namespace vp {

UserInteraction *efDialogInteraction()
{
    if (UserInteraction *ui = efInteraction())
        return ui;
    return FSDM ? &FSDM->ui() : nullptr;
}

} // namespace vp
