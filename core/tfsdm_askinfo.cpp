#include "core/tfsdm.h"

void TFSDM::AskInfoText(const QString &caption, QString &text)
{
    // The prompt may hand back its own text even when given up; only a confirmed answer counts.
    QString typed = text;
    if (m_ui.askText(caption, QString(), typed))
        text = typed;
}
