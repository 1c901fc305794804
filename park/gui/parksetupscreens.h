// The park's setup screens with the form opener.
#pragma once

namespace vp::gui {

class FormRegistry;

/// Registers the printer settings "TFYazici", the department list "TFDepartman" and the lists
/// "TFPFatTur", "TFPFolyoTur" and "TFMISLTUR".
void registerParkSetupScreens(FormRegistry &registry);

} // namespace vp::gui
