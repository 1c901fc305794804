// What the settings editor adds to editing CONFIG rows: the filters of the settings commands,
// the settings cache after a save, and the values it never shows.
#pragma once

#include <QString>

class TFSDM;

namespace vp {

/// The rows of one program: "PROGNAME=" + the quoted program name.
QString programSettingsFilter(const QString &programName);
/// The rows of one workstation's sections (computer name + "-" + section) of one program. LIKE
/// wildcards in the computer name match only themselves.
QString computerSettingsFilter(const QString &programName, const QString &computerName);

/// A saved CONFIG row: the cache entry of its section and key takes the saved value at once, and
/// the entry of the name it had before (when it was renamed) goes.
void settingsRowPosted(TFSDM &module, const QString &oldSection, const QString &oldKey,
    const QString &section, const QString &key, const QString &value);

/// The text that stands for a masked value.
inline constexpr QStringView MaskedValueText = u"***";

} // namespace vp
