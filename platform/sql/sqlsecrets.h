// The one list of secret names, and the masking of secrets in every copy of SQL text.
#pragma once

#include <QString>
#include <QStringList>

namespace vp::sql {

/// Columns that hold passwords: SIFRE, SIFRESI, names ending in PAROLA and names holding
/// PASSWORD, PASSWD or PSWD (Turkish letters and letter case aside; brackets and table names
/// ignored).
bool isSecretColumn(const QString &name);

/// CONFIG settings known to hold a password or a code: a section or key that names a password, a
/// code or a key of a service, and the operation passwords of this program whose titles do not
/// say so. The settings editor and the trace of values read show them masked.
bool isSecretSetting(const QString &section, const QString &key);

/// Settings whose values stay out of copies of SQL text and of the audit: the secret ones, and
/// every value of section "Sistem", where an operation password is kept under its operation's
/// title (which need not read like a password).
bool mayHoldSecret(const QString &section, const QString &key);

/// The SQL text with secret values replaced by '***': values written to or compared with a secret
/// column, VALUESTR of a CONFIG row unless the statement names a setting that cannot hold a secret
/// (mayHoldSecret), and the passwords inside connection strings. The rest is kept as it stands.
QString maskSecrets(const QString &sql);

/// A connection string as it may be shown: the value of each password key ("Password=",
/// "Pwd=") replaced by "***".
QString maskConnectionString(const QString &text);

/// The values that maskSecrets hides in a statement, as the database holds them.
QStringList secretValues(const QString &sql);

/// A text written about a statement (the driver's error, a log line) with every secret value of
/// the statement replaced by "***", then masked as SQL text itself.
QString maskSecretsOf(const QString &text, const QString &statement);

} // namespace vp::sql
