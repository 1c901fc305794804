// Keeps passwords out of the copies of SQL text that logs and the trace keep.
#pragma once

#include <QString>

namespace vp {

/// The SQL text with the values of password columns (SIFRESI, *PAROLA, PASSWORD, PSWD) and
/// the passwords inside connection strings replaced by "***".
QString maskSecrets(const QString &sql);

} // namespace vp
