#include "core/formtabclick.h"
#include "core/tfsdm.h"

#include <QHash>

namespace {

QHash<const TFSDM *, vp::FormTabClickHandler> &handlers()
{
    static QHash<const TFSDM *, vp::FormTabClickHandler> map;
    return map;
}

} // namespace

namespace vp {

void setFormTabClickHandler(TFSDM &module, FormTabClickHandler handler)
{
    if (handler)
        handlers().insert(&module, std::move(handler));
    else
        handlers().remove(&module);
}

bool hasFormTabClickHandler(const TFSDM &module) { return handlers().contains(&module); }

} // namespace vp

void TFSDM::FormTabClick(int tabIndex)
{
    // A copy: the handler may drop the strip, and with it its own entry.
    const vp::FormTabClickHandler handler = handlers().value(this);
    if (handler)
        handler(tabIndex);
}
