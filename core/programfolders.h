// Where the files that the program keeps beside itself live.
#pragma once

#include <QString>

namespace vp {

/// The data folder: the program folder when it is writable (a portable installation), else the
/// user's application data folder. Tests and the start-up may set it explicitly.
QString dataFolder();
void setDataFolder(const QString &folder);

/// A path below the data folder given with Windows separators ("DB\CORVANA.MDB"); every
/// component is found without regard to letter case and keeps its spelling when missing.
QString dataPath(const QString &relativePath);
QString resolvePathNoCase(const QString &base, const QString &relativePath);

} // namespace vp
