// The enumerations that the whole e-invoice engine shares, with their stored names.
#pragma once

#include <QString>

#include <optional>

// The ordinal of each value is what is stored and compared, so the order of the values is fixed.
enum class TEFaturaYon { GELEN, GIDEN };

enum class TEFFaturaTur { TEMELFATURA, TICARIFATURA, YOLCUBERABERFATURA, EARSIVFATURA };

enum class TEFFaturaTip { ALIS, SATIS, IADE, TEVKIFAT, ISTISNA, OZELMATRAH, IHRACKAYITLI };

enum class TEFaturaDurum {
    efdrmNormal,
    efdrmBeklemede,
    efdrmXMLHazırlandı,
    efdrmYüklendi,
    efdrmGönderildi,
    efdrmKabulEdildi,
    efdrmRedEdildi,
    IptalEdildi
};

enum class TEFUygulamaYaniti { CEVAPSIZ, KABUL, RET, IADE, IPTAL };

enum class TEFaturaYanit { Bekleniyor, Red, Kabul, Iade, KendineSor, Iptal };

namespace vp {

/// The value's name as declared (the UBL code for profiles and types, the log text for states);
/// an empty text for a value outside the enumeration.
QString enumName(TEFaturaYon value);
QString enumName(TEFFaturaTur value);
QString enumName(TEFFaturaTip value);
QString enumName(TEFaturaDurum value);
QString enumName(TEFUygulamaYaniti value);
QString enumName(TEFaturaYanit value);

/// The value whose name equals the text exactly; none for any other text.
std::optional<TEFFaturaTur> faturaTurFromName(QStringView name);
std::optional<TEFFaturaTip> faturaTipFromName(QStringView name);
std::optional<TEFUygulamaYaniti> uygulamaYanitiFromName(QStringView name);

} // namespace vp
