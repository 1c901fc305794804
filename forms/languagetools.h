// The switches of the language tools and the rebuild of the language tables, without a screen.
#pragma once

class TFSDM;

namespace vp {

/// "Sistem"/"Use Google Translation" is "1" (default "0").
bool googleTranslationOn(TFSDM &module);
/// Writes "1" or "0" to "Sistem"/"Use Google Translation" and drops its cached value.
void setGoogleTranslation(TFSDM &module, bool on);

/// "LANG"/"Textlerin Tercumesini Onaylat" is "1" (default "0").
bool translationApprovalOn(TFSDM &module);
/// "Mesajların Tercümesini Onaylat": the cached value is dropped, the setting read and written
/// back as "1" when it was "0", else as "0". True when it is now "1".
bool toggleTranslationApproval(TFSDM &module);

/// "Dil Tablolarini Yeniden Yarat": "Guncelleme"/"LANG Tablolari Eklendi" = "0", then the language
/// tables are prepared again. False when they could not be.
bool rebuildLanguageTables(TFSDM &module);

} // namespace vp
