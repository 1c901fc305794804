// A form's window state, size and position read from and given back to its widget.
#pragma once

#include "core/tfsdm.h"

class QWidget;

namespace vp::gui {

/// The placement of a top-level widget under its class name.
TFSDM::FormPlacement placementOf(const QWidget &form);
/// Gives the widget a stored placement.
void applyPlacement(QWidget &form, const TFSDM::FormPlacement &placement);
/// Stores the widget's placement in FORMLAR.
void SaveFormPlacement(TFSDM &module, const QWidget &form);

} // namespace vp::gui
