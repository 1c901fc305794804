#include "park/gui/parksetupscreens.h"

#include "forms/gui/formopener.h"
#include "park/gui/parklistforms.h"
#include "park/gui/tfdepartman.h"
#include "park/gui/tfyazici.h"

using namespace Qt::StringLiterals;

namespace vp::gui {

namespace {

    template <typename Form> void add(FormRegistry &registry, const QString &className)
    {
        registry.add(className, [](TFSDM *module, vp::TranslationEngine *dictionary) -> TFormML * {
            return module ? new Form(*module, dictionary) : nullptr;
        });
    }

} // namespace

void registerParkSetupScreens(FormRegistry &registry)
{
    add<TFYazici>(registry, u"TFYazici"_s);
    add<TFDepartman>(registry, u"TFDepartman"_s);
    add<TFPFatTur>(registry, u"TFPFatTur"_s);
    add<TFPFolyoTur>(registry, u"TFPFolyoTur"_s);
    add<TFMISLTUR>(registry, u"TFMISLTUR"_s);
    add<TFParkAcenta>(registry, u"TFParkAcenta"_s);
    add<TFKayipKart>(registry, u"TFKayipKart"_s);
    add<TFKartlar>(registry, u"TFKartlar"_s);
    add<TFPKartTipleri>(registry, u"TFPKartTipleri"_s);
    add<TFPromTanim>(registry, u"TFPromTanim"_s);
    add<TFAcMenu>(registry, u"TFAcMenu"_s);
    add<TFAcPiknikMenu>(registry, u"TFAcPiknikMenu"_s);
    add<TFPDepGGMuh>(registry, u"TFPDepGGMuh"_s);
}

} // namespace vp::gui
