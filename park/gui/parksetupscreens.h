// The park's setup screens with the form opener.
#pragma once

namespace vp::gui {

class FormRegistry;

/// Registers the printer settings "TFYazici", the department list "TFDepartman" and the lists
/// "TFPFatTur", "TFPFolyoTur" and "TFMISLTUR", and the park's definition lists: "TFParkAcenta",
/// "TFKayipKart", "TFKartlar", "TFPKartTipleri", "TFPromTanim", "TFAcMenu", "TFAcPiknikMenu" and
/// "TFPDepGGMuh".
void registerParkSetupScreens(FormRegistry &registry);

} // namespace vp::gui
