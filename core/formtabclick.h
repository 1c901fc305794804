// The hook through which the screens' form tab strip answers TFSDM::FormTabClick.
#pragma once

#include <functional>

class TFSDM;

namespace vp {

using FormTabClickHandler = std::function<void(int tabIndex)>;

/// Set by the form tab strip while it lives; an empty handler detaches it. Without a handler
/// FormTabClick does nothing (the logic runs without screens).
void setFormTabClickHandler(TFSDM &module, FormTabClickHandler handler);
bool hasFormTabClickHandler(const TFSDM &module);

} // namespace vp
