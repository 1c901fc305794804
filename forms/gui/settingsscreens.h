// The settings editor and the log viewer with the form opener, and the settings commands' way to
// the opener.
#pragma once

class TFSDM;

namespace vp::gui {

class FormRegistry;

/// Registers the settings editor under "TFConfig" and the log viewer under "TFLog".
void registerSettingsScreens(FormRegistry &registry);

/// Lets the data module open screens by class name (EditProgramSettings, EditComputerSettings)
/// through the current form opener (FormOpener::current(), none: nothing opens).
void installFormOpenHook(TFSDM &module);

} // namespace vp::gui
