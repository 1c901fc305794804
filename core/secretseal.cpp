/*
 * Seals passwords with libsodium's secret box and opens them again, using a key kept in a file.
 * Sealing and opening fetch the key through secretKey(), which reads the file anew at each call
 * and makes it when it cannot be opened. The settings functions at the end pick the CONFIG rows to
 * seal and hand their values to sealSecret(). The path of the key file is shared state guarded by
 * a mutex; failures leave as SealError.
 */
#include "core/secretseal.h"

#include "core/tabledefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <sodium.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    const QString sealedPrefix = u"ENC1:"_s;
    // 24 bytes of nonce and 16 of authentication tag, so before base64 a sealed value is 40 bytes
    // longer than its UTF-8 text.
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;

    QMutex keyFileMutex;
    QString keyFilePath;

    // An empty result means that the file could not be opened. A file of the wrong size, even an
    // empty one, throws instead, so a damaged key is never replaced by a new one.
    QByteArray readKey(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray key = file.readAll();
        if (key.size() != crypto_secretbox_KEYBYTES)
            throw SealError(SealError::Kind::KeyBroken, path);
        return key;
    }

    QByteArray secretKey()
    {
        const QString path = secretKeyFile();
        if (sodium_init() < 0)
            throw SealError(SealError::Kind::Library, path);
        if (QByteArray key = readKey(path); !key.isEmpty())
            return key;
        // A new key is written to a file of its own and then linked under the key's name,
        // which fails when another program made the key meanwhile: then that key is used, so
        // two workstations started at once never seal with different keys.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
        crypto_secretbox_keygen(reinterpret_cast<unsigned char *>(key.data()));
        // The temporary file lies beside the key because a hard link cannot cross file systems.
        // Its own name goes when `out` is destroyed, while the linked name keeps the content.
        QTemporaryFile out(path + u".XXXXXX"_s);
        // The permissions are narrowed before the key is written, and the flush comes before the
        // link, so that whoever finds the key's name finds all 32 bytes.
        if (!out.open() || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || out.write(key) != key.size() || !out.flush())
            throw SealError(SealError::Kind::KeyNotWritten, path);
        const QByteArray from = QFile::encodeName(out.fileName());
        const QByteArray to = QFile::encodeName(path);
        if (::link(from.constData(), to.constData()) == 0)
            return key;
        // A key file that exists but cannot be opened also gets here: the second read is empty
        // again and KeyNotWritten is thrown, with the file left untouched.
        if (errno == EEXIST)
            if (QByteArray theirs = readKey(path); !theirs.isEmpty())
                return theirs;
        throw SealError(SealError::Kind::KeyNotWritten, path);
    }

} // namespace

SealError::SealError(Kind kind, const QString &keyFile)
    : std::runtime_error("sealed value")
    , m_kind(kind)
    , m_keyFile(keyFile)
{
}

QString SealError::message() const
{
    switch (m_kind) {
    case Kind::Library:
        return u"Şifreleme kitaplığı başlatılamadı."_s;
    case Kind::KeyBroken:
        return u"Şifre anahtarı bozuk: "_s + m_keyFile;
    case Kind::KeyNotWritten:
        return u"Şifre anahtarı yazılamadı: "_s + m_keyFile;
    case Kind::NotOpened:
        break;
    }
    return u"Kayıtlı şifre çözülemedi; şifreyi yeniden girin."_s;
}

QString secretKeyFile()
{
    {
        const QMutexLocker lock(&keyFileMutex);
        if (!keyFilePath.isEmpty())
            return keyFilePath;
    }
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(u"efatura.key"_s);
}

void setSecretKeyFile(const QString &path)
{
    const QMutexLocker lock(&keyFileMutex);
    // An empty path brings the default location back.
    keyFilePath = path;
}

bool isSealed(const QString &stored) { return stored.startsWith(sealedPrefix); }

QString sealSecret(const QString &clear)
{
    if (clear.isEmpty())
        return {};
    const QByteArray key = secretKey();
    const QByteArray message = clear.toUtf8();
    QByteArray sealed(overhead + message.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    // The nonce is random for each call, so the same password sealed twice gives two different
    // texts; stored forms cannot be compared to find equal passwords.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
        reinterpret_cast<const unsigned char *>(message.constData()),
        static_cast<unsigned long long>(message.size()), nonce,
        reinterpret_cast<const unsigned char *>(key.constData()));
    return sealedPrefix + QString::fromLatin1(sealed.toBase64());
}

qsizetype sealedLength(const QString &clear)
{
    if (clear.isEmpty())
        return 0;
    const qsizetype bytes = overhead + clear.toUtf8().size();
    // Base64 makes 4 characters of each started group of 3 bytes. A password of 8 ASCII letters
    // has 48 bytes: 50 / 3 * 4 = 64, and 69 with the prefix.
    return sealedPrefix.size() + (bytes + 2) / 3 * 4;
}

QString openSecret(const QString &stored)
{
    if (!isSealed(stored))
        return stored;
    const QByteArray sealed = QByteArray::fromBase64(stored.mid(sealedPrefix.size()).toLatin1());
    const QByteArray key = secretKey();
    if (sealed.size() < overhead)
        throw SealError(SealError::Kind::NotOpened, secretKeyFile());
    QByteArray clear(sealed.size() - overhead, Qt::Uninitialized);
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    // The length passed counts the tag but not the nonce. The result is non-zero when the tag does
    // not match, and nothing decrypted is returned then.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(clear.data()),
            nonce + crypto_secretbox_NONCEBYTES,
            static_cast<unsigned long long>(sealed.size() - crypto_secretbox_NONCEBYTES), nonce,
            reinterpret_cast<const unsigned char *>(key.constData()))
        != 0)
        throw SealError(SealError::Kind::NotOpened, secretKeyFile());
    return QString::fromUtf8(clear);
}

bool isSealedSetting(const QString &section, const QString &key)
{
    // Letter case aside, as SQL Server's Turkish collation finds the row.
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    return turkish.toUpper(section) == u"SMS"_s && turkish.toUpper(key) == u"SMS ŞİFRE"_s;
}

QString storedSettingValue(const QString &section, const QString &key, const QString &value)
{
    if (!isSealedSetting(section, key) || value.isEmpty() || isSealed(value))
        return value;
    return sealSecret(value);
}

QString sealedSettingTooLong(const QString &section, const QString &key, const QString &value)
{
    if (!isSealedSetting(section, key) || value.isEmpty() || isSealed(value))
        return {};
    // Stays 0 when the column is not found, and then every value still to be sealed is refused.
    int width = 0;
    for (const ColumnDef &c : tables::config().columns) {
        if (c.name == u"VALUESTR"_s)
            width = c.length;
    }
    if (sealedLength(value) <= width)
        return {};
    return u"Şifre çok uzun: şifrelenmiş hali %1 karakterlik Değeri alanına sığmıyor."_s.arg(width);
}

} // namespace vp
