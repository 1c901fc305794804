/*
 * Opens the settings editor, the form TFConfig, filtered to the settings of this program or of
 * this computer, once the system password is accepted. The form is opened through m_formOpenHook.
 */
#include "core/programidentity.h"
#include "core/settingseditor.h"
#include "core/tfsdm.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

int TFSDM::openFormByClassName(
    const QString &className, int mode, bool modal, const QString &filter)
{
    // Without a hook no form opens and the result is 0.
    return m_formOpenHook ? m_formOpenHook(className, mode, modal, filter) : 0;
}

void TFSDM::editSettings(const QString &filter)
{
    if (!AskSystemPassword())
        return;
    // However the editor ends, what it changed is read from the table from now on.
    const auto clear = qScopeGuard([this] { ClearConfigCache(); });
    openFormByClassName(u"TFConfig"_s, 0, true, filter);
}

void TFSDM::EditProgramSettings()
{
    editSettings(vp::programSettingsFilter(vp::programIdentity().programName));
}

void TFSDM::EditComputerSettings()
{
    editSettings(
        vp::computerSettingsFilter(vp::programIdentity().programName, GetLocalComputerName()));
}
