// The message and confirmation procedures of the data module and the SQL panel's trace.
#include "core/programidentity.h"
#include "core/tfsdm.h"
#include "platform/sql/sqlsecrets.h"

using namespace Qt::StringLiterals;

void TFSDM::ShowMessageForm(const QString &text)
{
    m_ui.showMessage(vp::MessageKind::Information, text);
}

void TFSDM::ShowMessageFmt(const QString &format, const QVariantList &args)
{
    m_ui.showMessageFmt(vp::MessageKind::Information, format, args);
}

void TFSDM::ShowWarningMessage(const QString &text)
{
    m_ui.showMessage(vp::MessageKind::Warning, text);
}

void TFSDM::ShowMessageAndAbort(const QString &text)
{
    m_ui.showMessage(vp::MessageKind::Error, text);
    throw vp::SilentAbort();
}

bool TFSDM::ConfirmMessage(const QString &text) { return m_ui.confirm(text); }

bool TFSDM::ConfirmMessageFmt(const QString &format, const QVariantList &args)
{
    return m_ui.confirmFmt(format, args);
}

bool TFSDM::AskYesNoCancel(const QString &text)
{
    // The system's box has no dictionary of its own, unlike the program's message dialog.
    return m_ui.askYesNoCancel(vp::ApplicationTitle.toString(), TranslateText(text, true))
        == vp::DialogAnswer::Yes;
}

void TFSDM::AddSqlTrace(const QString &text, bool error)
{
    if (!sqlPanelActive)
        return;
    sqlPanel.add(vp::sql::maskSecrets(text), error, QTime::currentTime());
}
