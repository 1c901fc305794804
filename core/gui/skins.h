// The skins of the user interface as Qt styles and palettes.
#pragma once

#include <QPalette>
#include <QString>

#include <optional>

namespace vp::gui {

/// What a skin looks like: a Qt style and a palette for it.
struct SkinLook
{
    QString styleName;
    QPalette palette;
};

/// The look of a skin name (compared without regard to case); none for a name we do not know.
std::optional<SkinLook> skinLook(const QString &skinName);

/// Applies a skin to the application. With `nativeStyle` the style the application started with
/// and its palette come back; an unknown skin name keeps the look the application has.
void applySkinToApplication(const QString &skinName, bool nativeStyle);

} // namespace vp::gui
