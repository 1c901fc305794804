// Plain logs of operations on files and outside services, one INI file per subject.
#pragma once

#include <QDateTime>
#include <QString>

/// Appends one entry to the action file `fileName` in the folder "Actions" of the data folder,
/// under section "Liste", keyed by the date and time and a number from 10 to 98. Two events of
/// one second never share a key: the next free number is taken. Errors are ignored.
void WriteActionLog(const QString &fileName, const QString &text);

namespace vp {
/// The same at a given moment (tests).
void writeActionLogAt(const QString &fileName, const QString &text, const QDateTime &when);
/// The path of an action file: "/" becomes ".", folders in the name are dropped.
QString actionLogPath(const QString &fileName);
} // namespace vp
