// The exports of the plug-in library: the controller's factory under its fixed name, and the
// hand-over of the host's server and messages to this copy of the module.
#include "einvoice/controller/efpublished.h"
#include "einvoice/gui/efscreens.h"

namespace {
QString text(const char16_t *s) { return s ? QString::fromUtf16(s) : QString(); }
} // namespace

extern "C" Q_DECL_EXPORT void SetEntegratorHost(const vp::EfModuleHost *host)
{
    if (host)
        vp::efSetModuleHost(*host);
    vp::gui::installEInvoiceScreens();
}

extern "C" Q_DECL_EXPORT QObject *CreateEntegrator(QObject *App, QObject *Sender,
    const char16_t *AProgram, const char16_t *AKVSDB, const char16_t *AOTELDB, QObject *AAlisGrid,
    QObject *ASatisGrid, const char16_t *ASubeID, const char16_t *AFisTurID)
{
    return CreatePublishedEntegrator(App, Sender, text(AProgram), text(AKVSDB), text(AOTELDB),
        AAlisGrid, ASatisGrid, text(ASubeID), text(AFisTurID));
}

// The exports keep the types the host resolves them as.
static_assert(std::is_same_v<decltype(&CreateEntegrator), EfCreateEntegratorExport>);
static_assert(std::is_same_v<decltype(&SetEntegratorHost), EfSetEntegratorHostExport>);
