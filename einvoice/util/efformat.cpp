/*
 * Turns numbers and date-times into fixed text, working on decimal digits rather than on doubles.
 * formatFloat reads its picture into digit limits, takes the digits of the magnitude, then rounds,
 * trims and pads them as text and puts the sign on last. efDateText goes through efDate, so the
 * two agree on what an empty date-time means.
 */
#include "einvoice/util/efformat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // Digits of |value| in plain decimal form, shortest text that reads back as the same double.
    QByteArray shortestDecimal(double value)
    {
        // The largest double has 309 digits before the point, so fixed notation fits. No
        // terminator is written; the length comes from res.ptr.
        char buf[400];
        const auto res
            = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
        return QByteArray(buf, int(res.ptr - buf));
    }

} // namespace

QString formatFloat(double value, QStringView picture)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const qsizetype dot = picture.indexOf(u'.');
    const QStringView intPart = dot < 0 ? picture : picture.first(dot);
    const QStringView fracPart = dot < 0 ? QStringView() : picture.sliced(dot + 1);
    const int minInt = int(intPart.count(u'0'));
    const int minDec = int(fracPart.count(u'0'));
    // "###0.00##" gives minInt 1, minDec 2 and maxDec 4, so 1.5 becomes "1.50" and 1.23456 becomes
    // "1.2346".
    const int maxDec = minDec + int(fracPart.count(u'#'));

    QByteArray text = shortestDecimal(value);
    const qsizetype point = text.indexOf('.');
    QByteArray intDigits = point < 0 ? text : text.left(point);
    QByteArray fracDigits = point < 0 ? QByteArray() : text.mid(point + 1);

    if (fracDigits.size() > maxDec) {
        const bool roundUp = fracDigits.at(maxDec) >= '5';
        fracDigits.truncate(maxDec);
        if (roundUp) {
            QByteArray all = intDigits + fracDigits;
            qsizetype i = all.size() - 1;
            for (; i >= 0; --i) {
                if (all[i] == '9') {
                    all[i] = '0';
                } else {
                    all[i] = all[i] + 1;
                    break;
                }
            }
            // The carry ran through every digit: 9.996 with two decimals goes from "999" to "000"
            // and then "1000", which is split again into "10" and "00".
            if (i < 0)
                all.prepend('1');
            intDigits = all.left(all.size() - maxDec);
            fracDigits = all.right(maxDec);
        }
    }
    while (fracDigits.size() > minDec && fracDigits.endsWith('0'))
        fracDigits.chop(1);
    while (fracDigits.size() < minDec)
        fracDigits.append('0');
    while (intDigits.size() > 1 && intDigits.startsWith('0'))
        intDigits.remove(0, 1);
    // Without a '0' before the point, 0.5 is written as ".5".
    if (intDigits == "0" && minInt == 0)
        intDigits.clear();
    while (intDigits.size() < minInt)
        intDigits.prepend('0');

    QByteArray out = intDigits;
    if (!fracDigits.isEmpty())
        out += '.' + fracDigits;
    // Tested on the rounded digits, so -0.001 with two decimals gives "0.00" and not "-0.00".
    const bool zero
        = std::all_of(out.cbegin(), out.cend(), [](char c) { return c == '0' || c == '.'; });
    if (value < 0 && !zero)
        out.prepend('-');
    return QString::fromLatin1(out);
}

QDate efZeroDate() { return QDate(1899, 12, 30); }

QDate efDate(const QDateTime &value) { return value.isValid() ? value.date() : efZeroDate(); }

QString efDateText(const QDateTime &value) { return efDate(value).toString(u"yyyy-MM-dd"); }

QString efTimeText(const QDateTime &value)
{
    return value.isValid() ? value.time().toString(u"HH:mm:ss") : u"00:00:00"_s;
}

} // namespace vp
