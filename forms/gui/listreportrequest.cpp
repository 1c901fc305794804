/*
 * Shares one replaceable factory with all callers by reference.
 */
#include "forms/gui/listreportrequest.h"

namespace vp::gui {

ReportOutputsFactory &reportOutputsFactory()
{
    // Starts empty; calling it unassigned throws std::bad_function_call.
    static ReportOutputsFactory factory;
    return factory;
}

} // namespace vp::gui
