/*
 * Shows a caught exception to the user as an error, worded by the SQL layer.
 */
#include "core/userinteraction.h"

#include "platform/sql/sqlconnection.h"

namespace vp {

void showActionError(UserInteraction &ui, const std::exception &error)
{
    ui.showMessage(MessageKind::Error, vp::sql::errorMessage(error));
}

} // namespace vp
