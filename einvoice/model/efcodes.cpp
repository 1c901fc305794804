/*
 * Translates currency and unit ordinals into text and back. Currency names come from a fixed array
 * in the order of TEFDovizCins, unit texts from an external code array whose position is the
 * unit's value. The reverse lookups go through hashes keyed by upper-cased text, built on first
 * use and constant afterwards. Ordinal to text passes isValid first and gives an empty string when
 * out of range; text to ordinal gives -1 when nothing matches.
 */
#include "einvoice/model/efcodes.h"

#include <QHash>

#include <array>

using namespace Qt::StringLiterals;

namespace vp {

namespace detail {
    // The count bounds the loop and the range checks below, so it must equal the number of entries
    // in kUnitCodes.
    extern const char *const kUnitCodes[];
    extern const int kUnitCodeCount;
} // namespace detail

namespace {

    // clang-format off
constexpr std::array<const char *, kDovizCinsCount> kDoviz {
    "AED", "AFN", "ALL", "AMD", "ANG", "AOA", "ARS", "AUD", "AWG", "AZM", "BAM", "BBD",
    "BDT", "BGN", "BHD", "BIF", "BMD", "BND", "BOB", "BRL", "BSD", "BTN", "BWP", "BYR",
    "BZD", "CAD", "CDF", "CHF", "CLP", "CNY", "COP", "CRC", "CUP", "CVE", "CYP", "CZK",
    "DJF", "DKK", "DOP", "DZD", "EEK", "EGP", "ERN", "ETB", "EUR", "FJD", "FKP", "GBP",
    "GEL", "GHC", "GIP", "GMD", "GNF", "GTQ", "GYD", "HKD", "HNL", "HRK", "HTG", "HUF",
    "IDR", "ILS", "INR", "IQD", "IRR", "ISK", "JMD", "JOD", "JPY", "KES", "KGS", "KHR",
    "KMF", "KPW", "KRW", "KWD", "KYD", "KZT", "LAK", "LBP", "LKR", "LRD", "LSL", "LTL",
    "LVL", "LYD", "MAD", "MDL", "MGF", "MKD", "MMK", "MNT", "MOP", "MRO", "MTL", "MUR",
    "MVR", "MWK", "MXN", "MYR", "MZM", "NAD", "NGN", "NIO", "NOK", "NPR", "NZD", "OMR",
    "PAB", "PEN", "PGK", "PHP", "PKR", "PLN", "PYG", "QAR", "ROL", "RUB", "RWF", "SAR",
    "SBD", "SCR", "SDD", "SEK", "SGD", "SHP", "SIT", "SKK", "SLL", "SOS", "SRG", "STD",
    "SVC", "SYP", "SZL", "THB", "TJS", "TMM", "TND", "TOP", "TRL", "TTD", "TWD", "TZS",
    "UAH", "UGX", "USD", "UYU", "UZS", "VEB", "VND", "VUV", "WST", "XAF", "XAG", "XAU",
    "XCD", "XDR", "XOF", "XPD", "XPF", "XPT", "YER", "YUM", "ZAR", "ZMK", "ZWD",
};
    // clang-format on

    // Case-insensitive lookups from upper-cased text to ordinal, built once.
    struct UnitTable
    {
        QList<QString> names;
        QList<QString> codes;
        QHash<QString, int> byText;

        // Both lists grow together, so position i is the same unit in each. The hash gets two keys
        // per unit where the spellings differ: "AS" and "AS_" lead to one ordinal. A code must not
        // be empty, because its first character is examined.
        UnitTable()
        {
            static const QStringList reserved { u"AS"_s, u"ASM"_s, u"FAR"_s, u"IF"_s, u"ON"_s,
                u"SET"_s };
            names.reserve(detail::kUnitCodeCount);
            for (int i = 0; i < detail::kUnitCodeCount; ++i) {
                const QString code = QString::fromLatin1(detail::kUnitCodes[i]);
                QString name = code;
                if (code.at(0).isDigit())
                    name.prepend(u'_');
                else if (reserved.contains(code))
                    name.append(u'_');
                codes.append(code);
                names.append(name);
                byText.insert(name.toUpper(), i);
                byText.insert(code.toUpper(), i);
            }
        }
    };

    const UnitTable &unitTable()
    {
        static const UnitTable table;
        return table;
    }

    // The array position becomes the ordinal ("AED" is 0, "AFN" is 1), so kDoviz must keep the
    // order of the enumeration.
    const QHash<QString, int> &dovizIndex()
    {
        static const QHash<QString, int> index = [] {
            QHash<QString, int> h;
            for (int i = 0; i < kDovizCinsCount; ++i)
                h.insert(QString::fromLatin1(kDoviz[i]), i);
            return h;
        }();
        return index;
    }

} // namespace

bool isValid(TEFDovizCins value)
{
    const int i = static_cast<int>(value);
    return i >= 0 && i < kDovizCinsCount;
}

QString dovizName(TEFDovizCins value)
{
    return isValid(value) ? QString::fromLatin1(kDoviz[static_cast<int>(value)]) : QString();
}

int dovizFromName(QStringView name) { return dovizIndex().value(name.toString().toUpper(), -1); }

int unitCount() { return detail::kUnitCodeCount; }

bool isValid(TEFBirimCins value)
{
    const int i = static_cast<int>(value);
    return i >= 0 && i < detail::kUnitCodeCount;
}

QString unitName(TEFBirimCins value)
{
    return isValid(value) ? unitTable().names.at(static_cast<int>(value)) : QString();
}

QString unitCode(TEFBirimCins value)
{
    return isValid(value) ? unitTable().codes.at(static_cast<int>(value)) : QString();
}

int unitFromName(QStringView name)
{
    return unitTable().byText.value(name.toString().toUpper(), -1);
}

// Meant for codes fixed in the program. The assertion vanishes in release builds, where an unknown
// code comes back as the value -1, which isValid rejects. Text from outside belongs in
// unitFromName, whose result can be tested.
TEFBirimCins unitOf(QStringView code)
{
    const int i = unitFromName(code);
    Q_ASSERT(i >= 0);
    return static_cast<TEFBirimCins>(i);
}

} // namespace vp
