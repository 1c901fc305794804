// The error file Errors/ErrorLog.Txt, where the error routine files what it does not show.
#pragma once

#include <QDateTime>
#include <QString>

namespace vp {

/// The path of the error file in the data folder (the folder is created when missing).
QString errorLogPath();

/// Writes one entry: section = the date in the system's short form, key = the time + " : " +
/// the user code, value = the text. A second entry of that key gets " (2)", " (3)", ... so none
/// is lost. When the file cannot be written it is moved aside to the dated name (the date with
/// "/" as ".", then "ErrorLog.Txt") so that the next error starts a new file; false then.
bool writeErrorLogAt(const QString &text, const QString &userCode, const QDateTime &when);

/// The name a failing error file is moved to on that day.
QString movedErrorLogName(const QDate &day);

} // namespace vp
