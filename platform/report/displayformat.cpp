/*
 * Turns report values into display text and reads numbers and dates back out of variants.
 * formatValue picks the path: numeric formats go through toNumber to formatNumber, which handles
 * either a printf-like "%" spec or a picture such as "#,##0.00", and other kinds go through
 * toDateTime to formatDateTime. A value that is null, has no format or does not convert falls back
 * to valueText, so text in a numeric column still prints as itself. Both number paths take their
 * rounded digits from splitDigits, which drops the sign, so each caller adds the minus itself. The
 * one piece of shared state is a constant Turkish locale, used for day and month names and for
 * parsing numbers.
 */
#include "platform/report/displayformat.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vp::report {

namespace {

    // Built once on first use, so names and number parsing stay Turkish whatever the system locale
    // is.
    const QLocale &turkish()
    {
        static const QLocale l(QLocale::Turkish, QLocale::Turkey);
        return l;
    }

    // The absolute value rounded half away from zero to `decimals` places, as integer digits and
    // fraction digits.
    void splitDigits(double value, int decimals, QString &whole, QString &fraction)
    {
        // The sign is lost here on purpose of the split: callers must test the original value to
        // decide on a minus.
        const double a = std::abs(value);
        const double scale = std::pow(10.0, decimals);
        QString text;
        // Below this bound the scaled value still fits a double's exact integer range (about
        // 9.007e15), so its digits can be cut as an integer. Larger values are printed directly
        // with the wanted number of decimals.
        if (a * scale < 9e15) {
            // A little nudge keeps values like 2.675 (stored just below) rounding as written.
            const double scaled = std::round(a * scale * (1 + 1e-15));
            text = QString::number(scaled, 'f', 0);
            if (decimals > 0) {
                // Leaves at least one digit before the decimal point: 0.05 at 2 decimals scales to
                // "5", is padded to "005" and splits into "0" and "05".
                while (text.size() <= decimals)
                    text.prepend(u'0');
                whole = text.left(text.size() - decimals);
                fraction = text.right(decimals);
                return;
            }
            whole = text;
            fraction.clear();
            return;
        }
        text = QString::number(a, 'f', decimals);
        const qsizetype dot = text.indexOf(u'.');
        whole = dot < 0 ? text : text.left(dot);
        fraction = dot < 0 ? QString() : text.mid(dot + 1);
    }

    // Expects bare integer digits, without sign or fraction, because the groups are counted from
    // the right end. An empty separator turns grouping off.
    QString group(const QString &digits, const QString &thousand)
    {
        if (thousand.isEmpty())
            return digits;
        QString out;
        const qsizetype n = digits.size();
        for (qsizetype i = 0; i < n; ++i) {
            // A separator goes in wherever a multiple of three digits remains; "1234567" gets one
            // before the 2 and one before the 5. The test on i prevents a leading separator when
            // the length itself divides by three.
            if (i > 0 && (n - i) % 3 == 0)
                out += thousand;
            out += digits[i];
        }
        return out;
    }

    // Formats by a spec whose first character is already known to be "%". `ok` turns true only
    // once a supported type letter has been handled; otherwise the result is empty and the caller
    // decides what to show. Text after the type letter is appended unchanged, so 1234.5 with "%.2n
    // TL" gives "1.234,50 TL" under the usual Turkish separators.
    QString percentFormat(double value, const QString &spec, const QString &decimal,
        const QString &thousand, bool &ok)
    {
        // %[-][width][.precision]type
        ok = false;
        qsizetype i = 1;
        bool leftJustify = false;
        if (i < spec.size() && spec[i] == u'-') {
            leftJustify = true;
            ++i;
        }
        int width = 0;
        while (i < spec.size() && spec[i].isDigit())
            width = width * 10 + spec[i++].digitValue();
        // -1 marks a missing precision, which differs from an explicit 0: "%f" prints two
        // decimals, "%.0f" prints none.
        int precision = -1;
        if (i < spec.size() && spec[i] == u'.') {
            ++i;
            precision = 0;
            while (i < spec.size() && spec[i].isDigit())
                precision = precision * 10 + spec[i++].digitValue();
        }
        if (i >= spec.size())
            return {};
        const QChar type = spec[i].toLower();
        const QString rest = spec.mid(i + 1);
        QString text;
        const bool negative = value < 0;
        QString whole;
        QString fraction;
        switch (type.unicode()) {
        case 'd': {
            // A fractional value is rounded, not truncated, so 2.5 gives "3". Precision here means
            // minimum digits: 42 with "%.5d" becomes "00042".
            splitDigits(value, 0, whole, fraction);
            if (precision > 0)
                whole = whole.rightJustified(precision, u'0');
            text = whole;
            break;
        }
        case 'f':
        case 'n':
        case 'm': {
            splitDigits(value, precision < 0 ? 2 : precision, whole, fraction);
            // Of the fixed-point types, only "n" and "m" group thousands; "f" prints the integer
            // digits unbroken.
            if (type != u'f')
                whole = group(whole, thousand);
            text = fraction.isEmpty() ? whole : whole + decimal + fraction;
            break;
        }
        case 'g':
        case 'e': {
            // The default of 15 significant digits hides binary noise, and an explicit 0 is raised
            // to 1.
            text = QString::number(
                std::abs(value), type == u'g' ? 'g' : 'e', precision < 0 ? 15 : qMax(precision, 1));
            text.replace(u'.', decimal);
            break;
        }
        default:
            return {};
        }
        // Looks at the rounded text rather than the value, so -0.004 with "%.2f" prints "0,00" and
        // not "-0,00".
        const bool nonZero = std::any_of(
            text.cbegin(), text.cend(), [](QChar c) { return c.isDigit() && c != u'0'; });
        if (negative && nonZero)
            text.prepend(u'-');
        // Padding comes after the minus is added, so the sign counts towards the width; the
        // trailing text does not.
        if (text.size() < width)
            text = leftJustify ? text.leftJustified(width) : text.rightJustified(width);
        ok = true;
        return text + rest;
    }

    // Splits a picture at semicolons outside quotes. The quotes stay in the pieces because
    // pictureSection needs them to tell literals from placeholders. Empty pieces are kept, and
    // there is at least one piece even for an empty spec, which lets pictureFormat index the first
    // without a check.
    QStringList sections(const QString &spec)
    {
        QStringList out;
        QString cur;
        QChar quote;
        for (const QChar c : spec) {
            if (!quote.isNull()) {
                cur += c;
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == u'\'' || c == u'"') {
                quote = c;
                cur += c;
            } else if (c == u';') {
                out << cur;
                cur.clear();
            } else {
                cur += c;
            }
        }
        out << cur;
        return out;
    }

    // Renders one section and ignores the sign of `value`. With "#,##0.00", 1234.5 splits into
    // "1234" and "50", the integer part is grouped, and the result is "1.234,50" when the
    // separators are "." and ",".
    QString pictureSection(
        double value, const QString &section, const QString &decimal, const QString &thousand)
    {
        // Prefix and suffix literals around the digit placeholders; the placeholders decide the
        // digits, the decimal point and the grouping.
        QString prefix;
        QString suffix;
        QString pattern;
        bool seenDigit = false;
        QChar quote;
        QString pendingLiteral;
        for (const QChar c : section) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                else
                    pendingLiteral += c;
                continue;
            }
            if (c == u'\'' || c == u'"') {
                quote = c;
                continue;
            }
            const bool placeholder = c == u'0' || c == u'#' || c == u'.' || c == u',';
            if (placeholder) {
                if (!seenDigit) {
                    prefix += pendingLiteral;
                    pendingLiteral.clear();
                }
                seenDigit = true;
                pattern += c;
            } else {
                pendingLiteral += c;
            }
        }
        // A section without placeholders is pure literal text, so the number itself is not shown.
        if (!seenDigit)
            return prefix + pendingLiteral;
        suffix = pendingLiteral;

        const qsizetype dot = pattern.indexOf(u'.');
        const QString intPattern = dot < 0 ? pattern : pattern.left(dot);
        const QString fracPattern = dot < 0 ? QString() : pattern.mid(dot + 1).remove(u',');
        const bool grouping = intPattern.contains(u',');
        const QString intDigits = QString(intPattern).remove(u',');
        const qsizetype firstZero = intDigits.indexOf(u'0');
        // Every position from the first "0" to the decimal point is required: "#,##0" needs one
        // integer digit, "000" needs three, and "#" needs none.
        const int minInt = firstZero < 0 ? 0 : int(intDigits.size() - firstZero);
        int minFrac = 0;
        for (const QChar c : fracPattern) {
            if (c != u'0')
                break;
            ++minFrac;
        }
        // Zeros after a "#" still count as required digits up to the last "0".
        const qsizetype lastZero = fracPattern.lastIndexOf(u'0');
        minFrac = qMax(minFrac, int(lastZero + 1));
        const int maxFrac = int(fracPattern.size());

        QString whole;
        QString fraction;
        splitDigits(value, maxFrac, whole, fraction);
        // Rounding has already used the full pattern length, so this removes just the optional
        // trailing zeros: 1.5 with "0.0##" becomes "1,5".
        while (fraction.size() > minFrac && fraction.endsWith(u'0'))
            fraction.chop(1);
        // With no required integer digit the lone zero disappears, so 0.5 with "#.##" prints as
        // ",5".
        if (whole == u"0"_s && minInt == 0)
            whole.clear();
        // Padding must precede grouping so that the added zeros are grouped too: 5 with "0,000"
        // becomes "0005" and then "0.005".
        while (whole.size() < minInt)
            whole.prepend(u'0');
        if (grouping)
            whole = group(whole, thousand);
        QString number = whole;
        if (!fraction.isEmpty())
            number += decimal + fraction;
        return prefix + number + suffix;
    }

    // Chooses among the positive, negative and zero sections, in that order in the spec. A missing
    // or empty section falls back to the first one.
    QString pictureFormat(
        double value, const QString &spec, const QString &decimal, const QString &thousand)
    {
        const QStringList parts = sections(spec);
        QString whole;
        QString fraction;
        // Zero after rounding to the first section's decimals chooses the zero section.
        const qsizetype dot = parts[0].indexOf(u'.');
        const int decimals = dot < 0 ? 0 : int(parts[0].size() - dot - 1);
        splitDigits(value, decimals, whole, fraction);
        const bool zero = QString(whole + fraction).count(u'0') == (whole + fraction).size();
        // Tested before the sign, so a tiny negative that rounds to zero uses the zero section:
        // -0.001 with "0.00;(0.00);'-'" prints "-".
        if (zero && parts.size() >= 3 && !parts[2].isEmpty())
            return pictureSection(0, parts[2], decimal, thousand);
        // The negative section supplies its own marking, so no minus is added: -5 with
        // "0.00;(0.00)" gives "(5,00)".
        if (value < 0 && parts.size() >= 2 && !parts[1].isEmpty())
            return pictureSection(-value, parts[1], decimal, thousand);
        const QString text = pictureSection(value, parts[0], decimal, thousand);
        // Without a negative section the minus goes before the whole text, including any literal
        // prefix, and is dropped when the value rounded to zero.
        return value < 0 && !zero ? u"-"_s + text : text;
    }

} // namespace

// The first character of the spec selects the syntax. A "%" spec that cannot be understood is
// returned as the text itself, which makes the mistake visible in the output.
QString formatNumber(
    double value, const QString &spec, const QString &decimal, const QString &thousand)
{
    if (spec.startsWith(u'%')) {
        bool ok = false;
        const QString text = percentFormat(value, spec, decimal, thousand, ok);
        if (ok)
            return text;
        return spec;
    }
    if (spec.isEmpty())
        return valueText(value);
    return pictureFormat(value, spec, decimal, thousand);
}

// Walks the spec letter by letter, ignoring case; the length of a run of the same letter picks the
// form, such as "d" for 5, "dd" for 05 and "ddd" for the short day name. Hours are on the 24-hour
// clock.
QString formatDateTime(const QDateTime &value, const QString &spec)
{
    const QLocale &tr = turkish();
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    // Resolves the double meaning of "m". It survives separators and quoted text but is cleared by
    // the other date and time letters, so in "dd.mm.yyyy hh:mm" the first "mm" is the month and
    // the second the minutes.
    bool lastWasHour = false;
    qsizetype i = 0;
    const qsizetype n = spec.size();
    const auto run = [&](QChar c) {
        qsizetype k = i;
        while (k < n && spec[k].toLower() == c)
            ++k;
        return int(k - i);
    };
    const auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
    while (i < n) {
        const QChar c = spec[i];
        const QChar lc = c.toLower();
        if (c == u'\'' || c == u'"') {
            // Quoted text is copied without its quotes; if the closing quote is absent, the rest
            // of the spec is taken as literal.
            const qsizetype end = spec.indexOf(c, i + 1);
            out += spec.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        int len = 1;
        switch (lc.unicode()) {
        case 'd':
            len = run(lc);
            if (len == 1)
                out += QString::number(d.day());
            else if (len == 2)
                out += two(d.day());
            else if (len == 3)
                out += tr.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else if (len == 4)
                out += tr.dayName(d.dayOfWeek(), QLocale::LongFormat);
            else if (len == 5)
                out += d.toString(u"dd.MM.yyyy"_s);
            else
                out += tr.toString(d, QLocale::LongFormat);
            lastWasHour = false;
            break;
        case 'm':
            len = run(lc);
            // Three or more letters mean a month name even right after an hour. Minutes without a
            // preceding hour need "n".
            if (lastWasHour && len <= 2) {
                out += len == 1 ? QString::number(t.minute()) : two(t.minute());
            } else if (len == 1) {
                out += QString::number(d.month());
            } else if (len == 2) {
                out += two(d.month());
            } else if (len == 3) {
                out += tr.monthName(d.month(), QLocale::ShortFormat);
            } else {
                out += tr.monthName(d.month(), QLocale::LongFormat);
            }
            lastWasHour = false;
            break;
        case 'y':
            len = run(lc);
            out += len <= 2 ? two(d.year() % 100) : QString::number(d.year());
            lastWasHour = false;
            break;
        case 'h':
            len = run(lc);
            out += len == 1 ? QString::number(t.hour()) : two(t.hour());
            lastWasHour = true;
            break;
        case 'n':
            len = run(lc);
            out += len == 1 ? QString::number(t.minute()) : two(t.minute());
            lastWasHour = false;
            break;
        case 's':
            len = run(lc);
            out += len == 1 ? QString::number(t.second()) : two(t.second());
            lastWasHour = false;
            break;
        case 'z':
            len = run(lc);
            out += len < 3 ? QString::number(t.msec())
                           : QString::number(t.msec()).rightJustified(3, u'0');
            lastWasHour = false;
            break;
        case 't':
            len = run(lc);
            out += t.toString(len == 1 ? u"HH:mm"_s : u"HH:mm:ss"_s);
            lastWasHour = false;
            break;
        case 'c':
            out += d.toString(u"dd.MM.yyyy"_s);
            // Midnight is treated as "no time given" and left out, as valueText does.
            if (t != QTime(0, 0))
                out += u' ' + t.toString(u"HH:mm:ss"_s);
            lastWasHour = false;
            break;
        case '/':
            out += u'.';
            break;
        default:
            out += c;
            break;
        }
        // Skips the whole run just handled; characters that are not counted as a run advance by
        // one.
        i += len;
    }
    return out;
}

// Booleans and numeric strings are excluded; toNumber converts those separately.
bool isNumeric(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isDateLike(const QVariant &value)
{
    const int t = value.typeId();
    return t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
}

// Returns 0 when conversion fails, so a caller that must tell failure from a real zero has to pass
// `ok`, which may be null.
double toNumber(const QVariant &value, bool *ok)
{
    if (ok)
        *ok = true;
    if (isNumeric(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (value.typeId() == QMetaType::QString) {
        QString s = value.toString().trimmed();
        bool good = false;
        // The plain form with a decimal point is tried first, so "1.234" reads as 1.234 and not as
        // 1234. Turkish notation comes next and reads "1.234,50" as 1234.5.
        double d = s.toDouble(&good);
        if (!good) {
            d = turkish().toDouble(s, &good);
        }
        if (!good && s.contains(u',') && !s.contains(u'.')) {
            s.replace(u',', u'.');
            d = s.toDouble(&good);
        }
        if (ok)
            *ok = good;
        return good ? d : 0;
    }
    if (ok)
        *ok = false;
    return 0;
}

// Gives an invalid QDateTime for anything it cannot convert, numbers included; callers must check
// isValid.
QDateTime toDateTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        // A time alone needs some date to form a valid QDateTime. Date letters in a format would
        // print this fixed day.
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    case QMetaType::QString: {
        const QString s = value.toString().trimmed();
        // Each pattern must match the whole trimmed string, so a text with a time part is not cut
        // down to its date. Date-only patterns give midnight.
        for (const QString &f : { u"dd.MM.yyyy HH:mm:ss"_s, u"dd.MM.yyyy HH:mm"_s, u"dd.MM.yyyy"_s,
                 u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-ddTHH:mm:ss"_s, u"yyyy-MM-dd"_s }) {
            const QDateTime dt = QDateTime::fromString(s, f);
            if (dt.isValid())
                return dt;
        }
        return {};
    }
    default:
        return {};
    }
}

QString valueText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Whole numbers, within a tiny tolerance, print without decimals or exponent; the upper
        // bound keeps the cast within qint64.
        if (std::abs(d - std::round(d)) < 1e-12 && std::abs(d) < 1e15)
            return QString::number(qint64(std::round(d)));
        // Fifteen significant digits drop binary noise: 0.1 + 0.2 prints as "0,3".
        QString s = QString::number(d, 'g', 15);
        s.replace(u'.', u',');
        return s;
    }
    case QMetaType::Bool:
        return value.toBool() ? u"True"_s : u"False"_s;
    case QMetaType::QDate:
        return value.toDate().toString(u"dd.MM.yyyy"_s);
    case QMetaType::QTime:
        return value.toTime().toString(u"HH:mm:ss"_s);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(u"dd.MM.yyyy"_s);
        return dt.toString(u"dd.MM.yyyy HH:mm:ss"_s);
    }
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

QString formatValue(const QVariant &value, const DisplayFormat &format)
{
    if (!format.isSet() || value.isNull() || !value.isValid())
        return valueText(value);
    if (format.kind == DisplayFormat::Kind::Numeric) {
        bool ok = true;
        const double d = toNumber(value, &ok);
        // Unparsable text and dates in a numeric format are shown as they are instead of as 0.
        if (!ok || isDateLike(value))
            return valueText(value);
        // Empty settings get defaults here, so an empty thousand separator means "." and does not
        // turn grouping off.
        return formatNumber(d, format.spec.isEmpty() ? u"%g"_s : format.spec,
            format.decimalSeparator.isEmpty() ? u","_s : format.decimalSeparator,
            format.thousandSeparator.isEmpty() ? u"."_s : format.thousandSeparator);
    }
    const QDateTime dt = toDateTime(value);
    if (!dt.isValid())
        return valueText(value);
    if (format.spec.isEmpty())
        return valueText(value);
    return formatDateTime(dt, format.spec);
}

// Numeric text counts, so "0,00" is zero; a false boolean, a date or unparsable text is not.
bool isZeroValue(const QVariant &value)
{
    if (isNumeric(value))
        return value.toDouble() == 0;
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = toNumber(value, &ok);
        return ok && d == 0;
    }
    return false;
}

} // namespace vp::report
