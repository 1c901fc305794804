// Registers the dictionary editor, the constants editor and the form list with the openers.
#pragma once

#include "forms/gui/formopener.h"
#include "forms/gui/tfformlist.h"
#include "forms/gui/tflangdict.h"
#include "forms/gui/tfsabitler.h"

namespace vp::gui {

/// Registers "TFLangDict", "TFSabitler" and "TFFormList".
inline void registerLanguageScreens(FormRegistry &registry)
{
    registry.add(QStringLiteral("TFLangDict"),
        [](TFSDM *module, vp::TranslationEngine *dictionary) -> TFormML * {
            return module ? new TFLangDict(*module, dictionary) : nullptr;
        });
    registry.add(QStringLiteral("TFSabitler"),
        [](TFSDM *module, vp::TranslationEngine *dictionary) -> TFormML * {
            return module ? new TFSabitler(*module, dictionary) : nullptr;
        });
    registry.add(QStringLiteral("TFFormList"),
        [](TFSDM *module, vp::TranslationEngine *dictionary) -> TFormML * {
            return module ? new TFFormList(*module, dictionary) : nullptr;
        });
}

} // namespace vp::gui
