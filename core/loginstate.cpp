/*
 * Builds the shared login state on first use, for all callers.
 */
#include "core/loginstate.h"

namespace vp {

LoginState &loginState()
{
    static LoginState state;
    return state;
}

} // namespace vp
