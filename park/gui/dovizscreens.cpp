#include "park/gui/dovizscreens.h"

#include "forms/gui/formopener.h"
#include "park/gui/tfdoviz.h"
#include "park/gui/tfwebkuroku.h"
#include "park/gui/tfwebkurokukktc.h"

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

void registerCurrencyScreens(FormRegistry &registry)
{
    add<TFDoviz>(registry, u"TFDoviz"_s);
    add<TFKurGir2>(registry, u"TFKurGir2"_s);
    add<TFYTLCevir>(registry, u"TFYTLCevir"_s);
    add<TFWebKurOku>(registry, u"TFWebKurOku"_s);
    add<TFWebKurOkuKKTC>(registry, u"TFWebKurOkuKKTC"_s);
}

} // namespace vp::gui
