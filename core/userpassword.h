// Users' passwords kept as salted slow hashes, with the old stored forms accepted once.
#pragma once

#include <QString>

namespace vp {

/// Characters a stored password hash needs in [USER].SIFRESI.
constexpr int userPasswordColumnWidth = 128;

/// An Argon2id hash of the password in its self-describing text form (salt and costs included).
QString hashUserPassword(const QString &password);
/// True when the stored value is one of our hashes rather than an old clear or scrambled text.
bool isUserPasswordHash(const QString &stored);

/// How a typed password compares with a stored value.
enum class PasswordCheck {
    /// No password is stored: nobody logs in until one is set.
    NoneStored,
    Wrong,
    /// Matches a hash.
    Match,
    /// Matches an old clear or scrambled value, which the caller replaces by its hash.
    MatchOldForm,
};

/// Compares the typed password with SIFRESI; `scrambled` is SIFRESIFRELI of the row, which
/// matters only for values stored before hashes.
PasswordCheck checkUserPassword(const QString &stored, bool scrambled, const QString &typed);
/// True for Match and MatchOldForm.
bool verifyUserPassword(const QString &stored, bool scrambled, const QString &typed);

} // namespace vp
