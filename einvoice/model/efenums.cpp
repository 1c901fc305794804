/*
 * Maps the shared e-invoice enumerations to their stored names, and three of them back again. Each
 * enumeration has one array whose positions are its ordinals, and two templates do the work in
 * both directions. A new value therefore needs its name at the same position in the array.
 */
#include "einvoice/model/efenums.h"

#include <array>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // A negative value turns into a huge unsigned index, so the single comparison with N catches
    // both ends of the range.
    template <typename E, std::size_t N>
    QString nameOf(E value, const std::array<QStringView, N> &names)
    {
        const auto i = static_cast<std::size_t>(value);
        return i < N ? names[i].toString() : QString();
    }

    // The comparison is case-sensitive: "KABUL" is found in kUygulamaYaniti, "Kabul" is not. E has
    // to be given by the caller, since the arguments do not reveal it.
    template <typename E, std::size_t N>
    std::optional<E> valueOf(QStringView name, const std::array<QStringView, N> &names)
    {
        for (std::size_t i = 0; i < N; ++i) {
            if (names[i] == name)
                return static_cast<E>(i);
        }
        return std::nullopt;
    }

    constexpr std::array<QStringView, 2> kYon { u"GELEN", u"GIDEN" };
    constexpr std::array<QStringView, 4> kTur { u"TEMELFATURA", u"TICARIFATURA",
        u"YOLCUBERABERFATURA", u"EARSIVFATURA" };
    constexpr std::array<QStringView, 7> kTip { u"ALIS", u"SATIS", u"IADE", u"TEVKIFAT", u"ISTISNA",
        u"OZELMATRAH", u"IHRACKAYITLI" };
    constexpr std::array<QStringView, 8> kDurum { u"efdrmNormal", u"efdrmBeklemede",
        u"efdrmXMLHazırlandı", u"efdrmYüklendi", u"efdrmGönderildi", u"efdrmKabulEdildi",
        u"efdrmRedEdildi", u"IptalEdildi" };
    // Ordinals here differ from those of kYanit: KABUL is 1, while Kabul is 2 there, so a cast
    // between the two enumerations would change the meaning.
    constexpr std::array<QStringView, 5> kUygulamaYaniti { u"CEVAPSIZ", u"KABUL", u"RET", u"IADE",
        u"IPTAL" };
    constexpr std::array<QStringView, 6> kYanit { u"Bekleniyor", u"Red", u"Kabul", u"Iade",
        u"KendineSor", u"Iptal" };

} // namespace

QString enumName(TEFaturaYon value) { return nameOf(value, kYon); }
QString enumName(TEFFaturaTur value) { return nameOf(value, kTur); }
QString enumName(TEFFaturaTip value) { return nameOf(value, kTip); }
QString enumName(TEFaturaDurum value) { return nameOf(value, kDurum); }
QString enumName(TEFUygulamaYaniti value) { return nameOf(value, kUygulamaYaniti); }
QString enumName(TEFaturaYanit value) { return nameOf(value, kYanit); }

std::optional<TEFFaturaTur> faturaTurFromName(QStringView name)
{
    return valueOf<TEFFaturaTur>(name, kTur);
}

std::optional<TEFFaturaTip> faturaTipFromName(QStringView name)
{
    return valueOf<TEFFaturaTip>(name, kTip);
}

std::optional<TEFUygulamaYaniti> uygulamaYanitiFromName(QStringView name)
{
    return valueOf<TEFUygulamaYaniti>(name, kUygulamaYaniti);
}

} // namespace vp
