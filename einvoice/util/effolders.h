// Where the e-invoice engine keeps its files: style sheets, previews, Actions_EFatura and Temp.
#pragma once

#include <QString>

namespace vp {

/// The engine's folder with a trailing "/". The host sets it to its data folder; until then it is
/// the program's own folder.
QString efProgramFolder();
void setEfProgramFolder(const QString &folder);
/// The engine's temporary folder ("Temp" in the engine's folder), created when missing.
QString efTempFolder();

} // namespace vp
