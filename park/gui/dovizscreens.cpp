/*
 * Ties each currency and rate form class to a registry name spelled like the class; renaming a
 * class does not change the name it is registered under.
 */
#include "park/gui/dovizscreens.h"

#include "forms/gui/formopener.h"
#include "park/gui/tfdoviz.h"
#include "park/gui/tfwebkuroku.h"
#include "park/gui/tfwebkurokukktc.h"

using namespace Qt::StringLiterals;

namespace vp::gui {

void registerCurrencyScreens(FormRegistry &registry)
{
    addModuleForm<TFDoviz>(registry, u"TFDoviz"_s);
    addModuleForm<TFKurGir2>(registry, u"TFKurGir2"_s);
    addModuleForm<TFYTLCevir>(registry, u"TFYTLCevir"_s);
    addModuleForm<TFWebKurOku>(registry, u"TFWebKurOku"_s);
    addModuleForm<TFWebKurOkuKKTC>(registry, u"TFWebKurOkuKKTC"_s);
}

} // namespace vp::gui
