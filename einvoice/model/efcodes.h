// Currency and unit-of-measure codes of e-invoices, with their text mappings.
#pragma once

#include <QString>

/// Invoice currency: ISO 4217 alphabetic codes of an edition that still lists the Turkish lira as
/// TRL (and has no TRY), in alphabetical order; the ordinal is what is stored.
// clang-format off
enum class TEFDovizCins : int {
    AED, AFN, ALL, AMD, ANG, AOA, ARS, AUD, AWG, AZM, BAM, BBD,
    BDT, BGN, BHD, BIF, BMD, BND, BOB, BRL, BSD, BTN, BWP, BYR,
    BZD, CAD, CDF, CHF, CLP, CNY, COP, CRC, CUP, CVE, CYP, CZK,
    DJF, DKK, DOP, DZD, EEK, EGP, ERN, ETB, EUR, FJD, FKP, GBP,
    GEL, GHC, GIP, GMD, GNF, GTQ, GYD, HKD, HNL, HRK, HTG, HUF,
    IDR, ILS, INR, IQD, IRR, ISK, JMD, JOD, JPY, KES, KGS, KHR,
    KMF, KPW, KRW, KWD, KYD, KZT, LAK, LBP, LKR, LRD, LSL, LTL,
    LVL, LYD, MAD, MDL, MGF, MKD, MMK, MNT, MOP, MRO, MTL, MUR,
    MVR, MWK, MXN, MYR, MZM, NAD, NGN, NIO, NOK, NPR, NZD, OMR,
    PAB, PEN, PGK, PHP, PKR, PLN, PYG, QAR, ROL, RUB, RWF, SAR,
    SBD, SCR, SDD, SEK, SGD, SHP, SIT, SKK, SLL, SOS, SRG, STD,
    SVC, SYP, SZL, THB, TJS, TMM, TND, TOP, TRL, TTD, TWD, TZS,
    UAH, UGX, USD, UYU, UZS, VEB, VND, VUV, WST, XAF, XAG, XAU,
    XCD, XDR, XOF, XPD, XPF, XPT, YER, YUM, ZAR, ZMK, ZWD,
};
// clang-format on

/// Unit of measure: an index into the table of UN/ECE Recommendation 20 codes that the revenue
/// administration accepts (see unitCount()). Only the code is ever stored, never the index, so the
/// table may follow new editions of the code list.
enum class TEFBirimCins : int {};

namespace vp {

inline constexpr int kDovizCinsCount = 167;
/// The currency of an invoice that was never given one: no valid value.
inline constexpr TEFDovizCins kNoCurrency = static_cast<TEFDovizCins>(-1);

/// The currency's name ("TRL" for the lira); empty for a value outside the enumeration.
QString dovizName(TEFDovizCins value);
/// The currency whose name equals the text without regard to case; -1 when none does.
int dovizFromName(QStringView name);
bool isValid(TEFDovizCins value);

int unitCount();
/// The unit's enumeration name: the code, with a leading "_" when it begins with a digit and a
/// trailing "_" for AS, ASM, FAR, IF, ON and SET; empty for an index outside the table.
QString unitName(TEFBirimCins value);
/// The plain code as written into documents (the name without its underscores).
QString unitCode(TEFBirimCins value);
/// The unit whose name or plain code equals the text without regard to case; -1 when none does.
int unitFromName(QStringView name);
bool isValid(TEFBirimCins value);
/// The unit of a code known to be in the table ("NIU", "PK", ...).
TEFBirimCins unitOf(QStringView code);

} // namespace vp
