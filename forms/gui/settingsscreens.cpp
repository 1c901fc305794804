/*
 * Ties the settings screens to the form opener from both ends: the forms are registered under
 * their class names, and the data module gets a callback that opens a form by such a name.
 */
#include "forms/gui/settingsscreens.h"

#include "core/tfsdm.h"
#include "forms/gui/formopener.h"
#include "forms/gui/tfconfig.h"
#include "forms/gui/tflog.h"

using namespace Qt::StringLiterals;

namespace vp::gui {

void registerSettingsScreens(FormRegistry &registry)
{
    addModuleForm<TFConfig>(registry, u"TFConfig"_s);
    addModuleForm<TFLog>(registry, u"TFLog"_s);
}

void installFormOpenHook(TFSDM &module)
{
    module.setFormOpenHook(
        [](const QString &className, int mode, bool modal, const QString &filter) {
            // Looked up at each call, so the hook may be installed before an opener exists.
            FormOpener *opener = FormOpener::current();
            if (!opener)
                return 0;
            QPointer<TFormML> reference;
            return opener->OpenForm(className, reference, mode, nullptr, modal, filter);
        });
}

} // namespace vp::gui
