/*
 * Converts between numbers, texts and their written forms; the functions keep no state between
 * calls. Amounts are split into groups of three digits, which groupWords puts into words.
 * FormatFloat and TypedNumberText write numbers with the signs of the default locale, while
 * ParseTypedNumber accepts a comma or a point whatever the locale, so that what TypedNumberText
 * puts into an editor can be read back.
 */
#include "core/textutils.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cfenv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Rounding of the program's money and amounts: ties go to the even neighbour.
double roundHalfEven(double value)
{
    // The rounding mode belongs to the running thread, so it is put back for the code that
    // follows. 2.5 gives 2 and 3.5 gives 4.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(mode);
    return r;
}

// Takes a group from 0 to 999; the digits index the tables, whose entry 0 is empty. A hundreds
// digit of 1 is "yüz" without "bir". 250 splits into 2, 5 and 0 and gives " ikiyüz elli".
QString groupWords(int group)
{
    static const char16_t *ones[] = { u"", u" bir", u" iki", u" üç", u" dört", u" beş", u" altı",
        u" yedi", u" sekiz", u" dokuz" };
    static const char16_t *tens[] = { u"", u" on", u" yirmi", u" otuz", u" kırk", u" elli",
        u" altmış", u" yetmiş", u" seksen", u" doksan" };
    const int h = group / 100;
    const int t = group / 10 % 10;
    const int o = group % 10;
    QString words;
    if (h >= 2)
        words += QString::fromUtf16(ones[h]) + u"yüz"_s;
    else if (h == 1)
        words += u"yüz"_s;
    words += QString::fromUtf16(tens[t]);
    words += QString::fromUtf16(ones[o]);
    return words;
}

} // namespace

QString AmountInWords(double amount)
{
    // Written as a negation so that a value that is not a number also leaves here; every
    // comparison with it is false.
    if (!(amount > 0))
        return {};
    const double whole = roundHalfEven(amount);
    QString digits = QString::number(whole, 'f', 0);
    if (digits.size() > 15)
        digits = digits.right(15);
    // The groups are cut at fixed places, so the digits are filled up to fifteen. 1250 becomes
    // 000000000001250, with 001 as the thousands and 250 as the units.
    digits = digits.rightJustified(15, u'0');
    const int trillions = digits.mid(0, 3).toInt();
    const int milliards = digits.mid(3, 3).toInt();
    const int millions = digits.mid(6, 3).toInt();
    const int thousands = digits.mid(9, 3).toInt();
    const int units = digits.mid(12, 3).toInt();
    // Built from the lowest group upwards, each higher one going in front, and empty groups leave
    // no word. One thousand is "Bin" alone, not "bir bin", so 1250 gives "Bin ikiyüz elli".
    QString result = groupWords(units);
    if (thousands != 0)
        result = (thousands == 1 ? u"Bin"_s : groupWords(thousands) + u" bin"_s) + result;
    if (millions != 0)
        result = groupWords(millions) + u" milyon"_s + result;
    if (milliards != 0)
        result = groupWords(milliards) + u" milyar"_s + result;
    if (trillions != 0)
        result = groupWords(trillions) + u" trilyon"_s + result;
    return result;
}

QString AmountToWordsTL(double amount)
{
    // Truncated, not rounded, so that the fraction stays for the kuruş: 12.5 gives 12 lira and 0.5
    // * 100 = 50 kuruş.
    double lira = std::trunc(amount);
    double kurus = roundHalfEven((amount - lira) * 100);
    // Rounding can fill up a whole lira: 12.999 leaves 99.9 kuruş, which rounds to 100 and becomes
    // 13 lira with no kuruş part.
    if (kurus >= 100) {
        lira += 1;
        kurus = 0;
    }
    const QString kurusPart = kurus > 0 ? u"-"_s + AmountInWords(kurus) + u" KR"_s : QString();
    // Trimmed before the capital is set; otherwise the first character would be the blank that
    // AmountInWords leaves in front.
    QString text = (AmountInWords(lira) + u" TL"_s + kurusPart).trimmed();
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

// Scales, rounds to a whole number and scales back: 0.125 to two places is 12.5, then 12, then
// 0.12, while 0.375 is 37.5, then 38, then 0.38. Zero or negative decimals round to a whole
// number.
double RoundDecimals(int decimals, double number)
{
    // The product is taken in extended precision, so that the binary value of the number
    // decides (2.675 is stored a little below it and rounds to 2.67).
    const long double factor = decimals > 0 ? std::pow(10.0L, decimals) : 1.0L;
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double r = std::nearbyintl(static_cast<long double>(number) * factor);
    std::fesetround(mode);
    return static_cast<double>(r / factor);
}

QByteArray Base64EncodeAnsi(const QByteArray &text) { return text.toBase64(); }

QByteArray Base64DecodeAnsi(const QByteArray &text)
{
    // Padded Base64 comes in blocks of four characters, so another length is refused before
    // decoding. An empty text gives empty bytes too, and a caller cannot tell the two apart.
    if (text.size() < 4 || text.size() % 4 != 0)
        return {};
    // With this option a character outside the alphabet fails the decoding; by default Qt would
    // skip it.
    const auto result
        = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return {};
    return *result;
}

QString FoldTurkishLetters(const QString &text)
{
    QString s = text.trimmed();
    // The two strings are read in parallel: a letter's place in the first gives its replacement in
    // the second. They must stay equally long and in the same order.
    static const QString from = u"çÇşŞıİğĞüÜöÖ"_s;
    static const QString to = u"cCsSiIgGuUoO"_s;
    for (QChar &c : s) {
        const qsizetype i = from.indexOf(c);
        if (i >= 0)
            c = to.at(i);
    }
    s.remove(u'&');
    // Just a to z are raised, by the fixed distance of 32 in ASCII, so that "i" becomes "I"
    // whatever the locale and keys compare equal on every system. " Çiğ&Şık " gives "CIGSIK".
    // Blanks beside a removed "&" stay, since trimming came first.
    for (QChar &c : s) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return s;
}

QString FormatWithArgs(const QString &format, const QVariantList &args)
{
    QString out;
    out.reserve(format.size() + 16);
    // The argument the next specifier takes. It moves on just when a specifier has been written
    // out, so "%%" and unknown letters use up none.
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != u'%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        if (format.at(i + 1) == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        const bool left = format.at(j) == u'-';
        if (left)
            ++j;
        int width = 0;
        while (j < format.size() && format.at(j).isDigit())
            width = width * 10 + format.at(j++).digitValue();
        int precision = -1;
        if (j < format.size() && format.at(j) == u'.') {
            precision = 0;
            ++j;
            while (j < format.size() && format.at(j).isDigit())
                precision = precision * 10 + format.at(j++).digitValue();
        }
        // The text ended inside the specifier or the arguments are used up: the piece is copied as
        // it stands and reading goes on behind it.
        if (j >= format.size() || next >= args.size()) {
            out += format.mid(i, j - i + 1);
            i = j;
            continue;
        }
        const QChar type = format.at(j).toLower();
        const QVariant &arg = args.at(next);
        QString text;
        switch (type.unicode()) {
        case u's':
            text = arg.toString();
            if (precision >= 0)
                text.truncate(precision);
            break;
        case u'd':
        case u'u':
            text = QString::number(arg.toLongLong());
            // For whole numbers the precision is a least number of digits. The sign is set aside
            // so that the zeros go behind it: -5 under "%.3d" gives "-005".
            if (precision > 0 && text.size() < precision) {
                const bool negative = text.startsWith(u'-');
                text = (negative ? u"-"_s : QString())
                    + text.mid(negative ? 1 : 0).rightJustified(precision, u'0');
            }
            break;
        case u'x':
            text = QString::number(arg.toULongLong(), 16).toUpper();
            if (precision > 0)
                text = text.rightJustified(precision, u'0');
            break;
        // Without a precision two decimals are written, with a point in any locale; %n below
        // differs by taking the locale's signs.
        case u'f':
            text = QString::number(arg.toDouble(), 'f', precision < 0 ? 2 : precision);
            break;
        case u'n':
            text = QLocale().toString(arg.toDouble(), 'f', precision < 0 ? 2 : precision);
            break;
        case u'e':
            text = QString::number(arg.toDouble(), 'e', precision < 0 ? 15 : precision).toUpper();
            break;
        case u'g':
            text = QString::number(arg.toDouble(), 'g', precision < 0 ? 15 : precision);
            break;
        default:
            // The continue leaves the switch for the next turn of the loop, passing over the
            // counting of the argument, which stays for the next specifier.
            out += format.mid(i, j - i + 1);
            i = j;
            continue;
        }
        ++next;
        // The width fills up with blanks and does not cut: "%-5s" with "ab" gives "ab" and three
        // blanks, and a longer text stays whole.
        if (text.size() < width)
            text = left ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
        i = j;
    }
    return out;
}

QString UpperCaseAsTyped(const QString &text)
{
    // The operating system's language decides, not the program's default locale. The plain toUpper
    // used otherwise follows no locale and gives "I" for "i".
    return QLocale::system().language() == QLocale::Turkish
        ? QLocale(QLocale::Turkish).toUpper(text)
        : text.toUpper();
}

std::optional<double> ParseTypedNumber(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The last places of both signs settle their roles: in "1.234,5" the comma comes later and is
    // the decimal sign. A single sign alone is decimal, so "1.234" is a little over one, while
    // "1.234.567" can only have thousands.
    const qsizetype comma = t.lastIndexOf(u',');
    const qsizetype point = t.lastIndexOf(u'.');
    QChar decimal;
    QChar thousands;
    if (comma >= 0 && point >= 0) {
        decimal = comma > point ? u',' : u'.';
        thousands = comma > point ? u'.' : u',';
    } else if (comma >= 0 || point >= 0) {
        const QChar sign = comma >= 0 ? u',' : u'.';
        if (t.count(sign) == 1)
            decimal = sign;
        else
            thousands = sign;
    }
    if (!thousands.isNull()) {
        // Thousands come before the decimal sign only.
        const qsizetype at = decimal.isNull() ? t.size() : t.lastIndexOf(decimal);
        if (t.indexOf(thousands, at) >= 0)
            return std::nullopt;
        // ... in groups of three digits.
        const QStringList groups = t.left(at).split(thousands);
        // The first group is not measured, so "1.234,5" passes with one digit in front, while the
        // two digits after the point in "1.23,4" refuse it.
        for (qsizetype i = 1; i < groups.size(); ++i)
            if (groups.at(i).size() != 3)
                return std::nullopt;
        t.remove(thousands);
    }
    if (!decimal.isNull()) {
        // The groups alone do not catch a repeated decimal sign: in "1,2.3.4" the group "2.3" has
        // three characters, but two points are left.
        if (t.count(decimal) != 1)
            return std::nullopt;
        t.replace(decimal, u'.');
    }
    static const QRegularExpression form(u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"_s);
    if (!form.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString FormatFloat(double value, const QString &picture)
{
    const qsizetype point = picture.indexOf(u'.');
    const QString whole = point < 0 ? picture : picture.left(point);
    const QString fraction = point < 0 ? QString() : picture.mid(point + 1);
    // The zeros and '#'s of the picture are counted, not placed. "#,##0.0#" gives at least one
    // whole digit, at most two decimals and at least one, so 1234.5 is first "1234.50", then
    // "1,234.5" with English signs.
    const int minWhole = int(whole.count(u'0'));
    const int maxDecimals = int(fraction.count(u'0') + fraction.count(u'#'));
    int minDecimals = 0;
    // The last '0' of the fraction fixes the least number of decimals, and a '#' before it counts
    // as well: "#0#" shows at least two.
    for (qsizetype i = fraction.size() - 1; i >= 0; --i) {
        if (fraction[i] == u'0') {
            minDecimals = int(fraction.left(i + 1).count(u'0') + fraction.left(i + 1).count(u'#'));
            break;
        }
    }
    QString digits = QString::number(std::abs(value), 'f', maxDecimals);
    QString intDigits = digits.section(u'.', 0, 0);
    QString decDigits = digits.section(u'.', 1, 1);
    while (decDigits.size() > minDecimals && decDigits.endsWith(u'0'))
        decDigits.chop(1);
    // A picture without a '0' in its whole part shows no leading zero: 0.5 under "#.#" is ".5",
    // and zero is an empty text.
    if (intDigits == u"0"_s && minWhole == 0)
        intDigits.clear();
    while (intDigits.size() < minWhole)
        intDigits.prepend(u'0');
    const QLocale locale;
    if (whole.contains(u',')) {
        // From the right to the left, so that a separator put in does not shift the places still
        // to come: 1234567 gets one at 4, then at 1.
        for (qsizetype at = intDigits.size() - 3; at > 0; at -= 3)
            intDigits.insert(at, locale.groupSeparator());
    }
    QString text = intDigits;
    if (!decDigits.isEmpty())
        text += locale.decimalPoint() + decDigits;
    // The sign follows the rounded digits: -0.001 with two decimals has the digits "0.00" and is
    // shown without a minus.
    const bool zero = std::all_of(
        digits.cbegin(), digits.cend(), [](QChar c) { return c == u'0' || c == u'.'; });
    if (value < 0 && !zero)
        text.prepend(u'-');
    return text;
}

QString TypedNumberText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // The shortest form that reads back as the same value. Group separators are left out because
    // ParseTypedNumber would take a single one for the decimal sign.
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}
