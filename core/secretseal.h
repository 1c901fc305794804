// Passwords kept sealed where the settings are stored: sealed with a key held in a file outside
// the database, readable by the program's user only, so that the database alone gives none away.
#pragma once

#include <QString>

#include <stdexcept>

namespace vp {

/// Why a value could not be sealed or opened; message() is the system's own text.
class SealError : public std::runtime_error
{
public:
    enum class Kind {
        /// The encryption library could not be started.
        Library,
        /// The key file is there but is no key.
        KeyBroken,
        /// A new key could not be written.
        KeyNotWritten,
        /// The value was sealed with another key, or was altered.
        NotOpened
    };
    SealError(Kind kind, const QString &keyFile);
    Kind kind() const { return m_kind; }
    QString keyFile() const { return m_keyFile; }
    QString message() const;

private:
    Kind m_kind;
    QString m_keyFile;
};

/// The key file; by default "efatura.key" in the user's application configuration folder (the
/// name it had when only the e-invoice passwords were sealed, so that their values still open).
QString secretKeyFile();
void setSecretKeyFile(const QString &path);

/// Whether a stored value is in the sealed form.
bool isSealed(const QString &stored);

/// The stored form of a password: "ENC1:" + base64 of nonce and sealed text; empty stays empty.
/// The key is made on first use: workstations that make it at the same moment end up with one.
QString sealSecret(const QString &clear);

/// The length of the stored form of `clear`, to check it against the column that keeps it.
qsizetype sealedLength(const QString &clear);

/// The password again; a value not in the sealed form (typed in by hand) is given as it is.
/// Throws SealError when the value was sealed with another key or was altered.
QString openSecret(const QString &stored);

/// The settings this program keeps sealed in CONFIG: the SMS account's password.
bool isSealedSetting(const QString &section, const QString &key);

/// The value a settings row of `section` and `key` is stored with: sealed for a sealed setting
/// (unless it is empty or sealed already), else as it is.
QString storedSettingValue(const QString &section, const QString &key, const QString &value);

/// The refusal of a value of a sealed setting that would not fit CONFIG.VALUESTR once sealed
/// (a cut sealed value opens no more); empty when it fits.
QString sealedSettingTooLong(const QString &section, const QString &key, const QString &value);

} // namespace vp
