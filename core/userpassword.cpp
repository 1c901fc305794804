/*
 * Hashes typed passwords with libsodium's Argon2id and compares them with stored ones. A check
 * rules out an empty value first, then uses the text's prefix to choose between libsodium's
 * verification and a plain comparison with an old value, which is unscrambled first if flagged.
 */
#include "core/userpassword.h"

#include "core/passwordscramble.h"

#include <sodium.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    void ensureSodium()
    {
        // Runs once per process; sodium_init gives 1 when the library is already up, so only a
        // negative result is a failure.
        static const bool ready = sodium_init() >= 0;
        if (!ready)
            throw std::runtime_error("libsodium could not be initialised");
    }

    // Constant-time comparison of two texts, so that old clear values leak nothing by timing.
    bool sameText(const QString &a, const QString &b)
    {
        const QByteArray x = a.toUtf8();
        const QByteArray y = b.toUtf8();
        return x.size() == y.size()
            && sodium_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
    }

} // namespace

QString hashUserPassword(const QString &password)
{
    ensureSodium();
    const QByteArray clear = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Each call draws a new salt, so one password gives different texts: compare through
    // crypto_pwhash_str_verify, never by equality.
    if (crypto_pwhash_str(out, clear.constData(), quint64(clear.size()),
            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool isUserPasswordHash(const QString &stored) { return stored.startsWith(u"$argon2id$"_s); }

PasswordCheck checkUserPassword(const QString &stored, bool scrambled, const QString &typed)
{
    if (stored.isEmpty())
        return PasswordCheck::NoneStored;
    if (isUserPasswordHash(stored)) {
        ensureSodium();
        const QByteArray hash = stored.toLatin1();
        const QByteArray clear = typed.toUtf8();
        return crypto_pwhash_str_verify(hash.constData(), clear.constData(), quint64(clear.size()))
                == 0
            ? PasswordCheck::Match
            : PasswordCheck::Wrong;
    }
    const QString old = scrambled ? UnscramblePassword(stored) : stored;
    // An old value that unscrambles to nothing counts as no password, so an empty input cannot
    // match it.
    if (old.isEmpty())
        return PasswordCheck::NoneStored;
    return sameText(old, typed) ? PasswordCheck::MatchOldForm : PasswordCheck::Wrong;
}

bool verifyUserPassword(const QString &stored, bool scrambled, const QString &typed)
{
    const PasswordCheck c = checkUserPassword(stored, scrambled, typed);
    return c == PasswordCheck::Match || c == PasswordCheck::MatchOldForm;
}

} // namespace vp
