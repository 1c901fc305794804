/*
 * Registers the five spending-card forms with the form opener, one class and one name per line;
 * the forms themselves live in their own headers, so a further form needs an include and a line
 * here.
 */
#include "park/gui/harcamascreens.h"

#include "forms/gui/formopener.h"
#include "park/gui/tfkrediiade.h"
#include "park/gui/tfpkrediyukleme.h"
#include "park/gui/tfpmharcamakarti.h"
#include "park/gui/tfrezkisi2.h"
#include "park/gui/tfurunsatis.h"

using namespace Qt::StringLiterals;

namespace vp::gui {

void registerSpendingScreens(FormRegistry &registry)
{
    addModuleForm<TFPMHarcamaKarti>(registry, u"TFPMHarcamaKarti"_s);
    addModuleForm<TFPKrediYukleme>(registry, u"TFPKrediYukleme"_s);
    addModuleForm<TFUrunSatis>(registry, u"TFUrunSatis"_s);
    addModuleForm<TFKrediIade>(registry, u"TFKrediIade"_s);
    addModuleForm<TFRezKisi2>(registry, u"TFRezKisi2"_s);
}

} // namespace vp::gui
