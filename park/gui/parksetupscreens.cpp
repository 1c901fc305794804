/*
 * Registers the park's setup forms with the form opener. TFYazici and TFDepartman have headers of
 * their own, while the remaining forms are the single-table lists of parklistforms.h. A list added
 * there cannot be opened by name until it gets a line here.
 */
#include "park/gui/parksetupscreens.h"

#include "forms/gui/formopener.h"
#include "park/gui/parklistforms.h"
#include "park/gui/tfdepartman.h"
#include "park/gui/tfyazici.h"

using namespace Qt::StringLiterals;

namespace vp::gui {

void registerParkSetupScreens(FormRegistry &registry)
{
    addModuleForm<TFYazici>(registry, u"TFYazici"_s);
    addModuleForm<TFDepartman>(registry, u"TFDepartman"_s);
    addModuleForm<TFPFatTur>(registry, u"TFPFatTur"_s);
    addModuleForm<TFPFolyoTur>(registry, u"TFPFolyoTur"_s);
    addModuleForm<TFMISLTUR>(registry, u"TFMISLTUR"_s);
    addModuleForm<TFParkAcenta>(registry, u"TFParkAcenta"_s);
    addModuleForm<TFKayipKart>(registry, u"TFKayipKart"_s);
    addModuleForm<TFKartlar>(registry, u"TFKartlar"_s);
    addModuleForm<TFPKartTipleri>(registry, u"TFPKartTipleri"_s);
    addModuleForm<TFPromTanim>(registry, u"TFPromTanim"_s);
    addModuleForm<TFAcMenu>(registry, u"TFAcMenu"_s);
    addModuleForm<TFAcPiknikMenu>(registry, u"TFAcPiknikMenu"_s);
    addModuleForm<TFPDepGGMuh>(registry, u"TFPDepGGMuh"_s);
}

} // namespace vp::gui
