// What the e-invoice engine tests share: recorded messages and a database as the engine's
// connections.
#pragma once

#include "core/userinteraction.h"
#include "einvoice/model/tefaturaentegratorbase.h"

#include <QStringList>

namespace vp::test {

/// Records every message; answers no to every question.
class RecordingInteraction : public vp::UserInteraction
{
public:
    QStringList messages;
    void showMessage(vp::MessageKind, const QString &text) override { messages.append(text); }
    bool confirm(const QString &) override { return false; }
    bool chooseDatabase() override { return false; }
};

/// Clears the engine-wide connections when it goes, so that no row leaves them to the next.
struct EngineConnectionsReset
{
    ~EngineConnectionsReset()
    {
        TEFaturaEntegratorBase::SetLogConnection(nullptr);
        TEFaturaEntegratorBase::SetConnections(nullptr, nullptr);
        vp::setEfInteraction(nullptr);
    }
};

} // namespace vp::test
