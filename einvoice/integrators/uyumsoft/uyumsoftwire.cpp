/*
 * Converts single values between C++ and XML text, in one overload per type, so that the member
 * templates pick the conversion from the member's type alone. Writer puts the result of valueText
 * into elements and attributes; Reader hands received text to parseValue and records the first
 * refusal as malformed. The functions share no state and can be called in any order.
 */
#include "einvoice/integrators/uyumsoft/uyumsoftwire.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace vp::uyumsoft {

QString wireDecimal(double value)
{
    // NaN and infinity have no decimal notation, so they travel as zero.
    if (!std::isfinite(value))
        return u"0"_s;
    QString text = QString::number(value, 'g', 15);
    if (text.contains(u'e')) {
        // Far from one the short form turns to an exponent, which a decimal may not carry.
        // The short form's value, so that a large number keeps 15 digits and zeros after them.
        const double rounded = text.toDouble();
        // Zero never gets here, as its short form has no exponent, so the logarithm is finite.
        const int exponent = int(std::floor(std::log10(std::fabs(rounded))));
        // 0.00001234 gives exponent -5, hence 19 decimals, trimmed below to "0.00001234"; 1e15
        // gives none.
        text = QString::number(rounded, 'f', std::max(0, 14 - exponent));
        // Without this check the zeros of a whole number would go too, turning 1000000000000000
        // into 1.
        if (text.contains(u'.')) {
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(u'.'))
                text.chop(1);
        }
    }
    if (text == u"-0"_s)
        text = u"0"_s;
    return text;
}

QString valueText(const QString &v) { return v; }
QString valueText(bool v) { return soap::xsdBoolean(v); }
QString valueText(int v) { return QString::number(v); }
QString valueText(qint64 v) { return QString::number(v); }
QString valueText(double v) { return wireDecimal(v); }
QString valueText(QDate v) { return soap::xsdDate(v); }
QString valueText(QTime v) { return soap::xsdTime(v); }
QString valueText(const QDateTime &v) { return soap::xsdDateTime(v); }
QString valueText(const QByteArray &v) { return soap::xsdBase64(v); }

// Kept untrimmed, since blanks may belong to the string.
bool parseValue(const QString &text, QString &out)
{
    out = text;
    return true;
}

bool parseValue(const QString &text, bool &out)
{
    const std::optional<bool> v = soap::parseXsdBoolean(text.trimmed());
    if (v)
        out = *v;
    return v.has_value();
}

// Empty or out-of-range text fails and leaves out untouched, so the member keeps its default.
bool parseValue(const QString &text, int &out)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        out = v;
    return ok;
}

bool parseValue(const QString &text, qint64 &out)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (ok)
        out = v;
    return ok;
}

bool parseValue(const QString &text, double &out)
{
    const std::optional<double> v = soap::parseXsdDecimal(text.trimmed());
    if (v)
        out = *v;
    return v.has_value();
}

bool parseValue(const QString &text, QDate &out)
{
    const std::optional<QDate> v = soap::parseXsdDate(text.trimmed());
    if (v)
        out = *v;
    return v.has_value();
}

bool parseValue(const QString &text, QTime &out)
{
    const std::optional<QTime> v = soap::parseXsdTime(text.trimmed());
    if (v)
        out = *v;
    return v.has_value();
}

bool parseValue(const QString &text, QDateTime &out)
{
    const std::optional<QDateTime> v = soap::parseXsdDateTime(text.trimmed());
    if (v)
        out = *v;
    return v.has_value();
}

bool parseValue(const QString &text, QByteArray &out)
{
    out = soap::parseXsdBase64(text.trimmed());
    return true;
}

// Registrar asks only for Cbc and Cac; it stores Own as empty, which Writer resolves to the
// class's namespace.
QString nsUri(Ns ns, const QString &own)
{
    switch (ns) {
    case Ns::Cbc:
        return kCbcNs;
    case Ns::Cac:
        return kCacNs;
    case Ns::Own:
        break;
    }
    return own;
}

} // namespace vp::uyumsoft
