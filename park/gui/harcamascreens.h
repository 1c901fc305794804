// The spending-card screens, registered by one function of the folder.
#pragma once

namespace vp::gui {
class FormRegistry;

/// TFPMHarcamaKarti, TFPKrediYukleme, TFUrunSatis, TFKrediIade and TFRezKisi2.
void registerSpendingScreens(FormRegistry &registry);
} // namespace vp::gui
