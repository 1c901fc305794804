#include "forms/gui/settingsscreens.h"

#include "core/tfsdm.h"
#include "forms/gui/formopener.h"
#include "forms/gui/tfconfig.h"
#include "forms/gui/tflog.h"

using namespace Qt::StringLiterals;

namespace vp::gui {

void registerSettingsScreens(FormRegistry &registry)
{
    registry.add(u"TFConfig"_s, [](TFSDM *module, vp::TranslationEngine *dictionary) -> TFormML * {
        return module ? new TFConfig(*module, dictionary) : nullptr;
    });
    registry.add(u"TFLog"_s, [](TFSDM *module, vp::TranslationEngine *dictionary) -> TFormML * {
        return module ? new TFLog(*module, dictionary) : nullptr;
    });
}

void installFormOpenHook(TFSDM &module)
{
    module.setFormOpenHook(
        [](const QString &className, int mode, bool modal, const QString &filter) {
            FormOpener *opener = FormOpener::current();
            if (!opener)
                return 0;
            QPointer<TFormML> reference;
            return opener->OpenForm(className, reference, mode, nullptr, modal, filter);
        });
}

} // namespace vp::gui
