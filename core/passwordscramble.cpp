/*
 * Writes a text as three decimal digits per UTF-8 byte and reads it back. Both directions take
 * their shift from shiftAt, so changing it makes digits already stored unreadable.
 */
#include "core/passwordscramble.h"

#include <QByteArray>

namespace {

// Each byte is shifted by a position-dependent amount, so equal characters give unequal digits.
int shiftAt(qsizetype i)
{
    static const int shifts[] = { 91, 17, 203, 58, 140, 7, 226, 119, 36, 181, 72, 249, 13 };
    return shifts[i % qsizetype(std::size(shifts))] + int(i * 31 % 256);
}

} // namespace

QString ScramblePassword(const QString &password)
{
    const QByteArray bytes = password.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int v = (quint8(bytes.at(i)) + shiftAt(i)) % 256;
        out += QString::number(v).rightJustified(3, u'0');
    }
    return out;
}

QString UnscramblePassword(const QString &scrambled)
{
    if (scrambled.size() % 3 != 0)
        return {};
    QByteArray bytes;
    bytes.reserve(scrambled.size() / 3);
    for (qsizetype i = 0; i < scrambled.size(); i += 3) {
        bool ok = false;
        const int v = scrambled.mid(i, 3).toInt(&ok);
        // The isDigit test refuses groups such as "-12" or "+12", which toInt accepts.
        if (!ok || v > 255 || !scrambled.at(i).isDigit())
            return {};
        // Adding 512 keeps the remainder from going negative: 10 with a shift of 91 gives 431,
        // then 175.
        bytes.append(char((v - shiftAt(i / 3) % 256 + 512) % 256));
    }
    return QString::fromUtf8(bytes);
}
