// The currency and rate screens with the form opener.
#pragma once

namespace vp::gui {

class FormRegistry;

/// Registers the currency list "TFDoviz", the daily rate entry "TFKurGir2", the old-lira
/// conversion "TFYTLCevir" and the central-bank readers "TFWebKurOku" and "TFWebKurOkuKKTC".
void registerCurrencyScreens(FormRegistry &registry);

} // namespace vp::gui
