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
    addModuleForm<TFLangDict>(registry, QStringLiteral("TFLangDict"));
    addModuleForm<TFSabitler>(registry, QStringLiteral("TFSabitler"));
    addModuleForm<TFFormList>(registry, QStringLiteral("TFFormList"));
}

} // namespace vp::gui
