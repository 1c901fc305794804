/*
 * Converts between a widget's window state and geometry and the placement record that the module
 * stores, with 0 for normal, 1 for minimised and 2 for maximised.
 */
#include "core/gui/formplacement.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace vp::gui {

TFSDM::FormPlacement placementOf(const QWidget &form)
{
    // A maximised or minimised form keeps the size it had when it was normal.
    const QRect normal
        = form.isMaximized() || form.isMinimized() ? form.normalGeometry() : form.geometry();
    // Minimised is tested first because a window can carry both states at once.
    const int state = form.isMinimized() ? 1 : form.isMaximized() ? 2 : 0;
    return { QString::fromLatin1(form.metaObject()->className()), state, normal.width(),
        normal.height(), normal.x(), normal.y() };
}

void applyPlacement(QWidget &form, const TFSDM::FormPlacement &placement)
{
    // The geometry is set before the state so that the form has a normal size to return to. A
    // placement without a positive size leaves size and position alone.
    if (placement.width > 0 && placement.height > 0)
        form.setGeometry(placement.left, placement.top, placement.width, placement.height);
    if (placement.windowState == 2)
        form.setWindowState(form.windowState() | Qt::WindowMaximized);
    else if (placement.windowState == 1)
        form.setWindowState(form.windowState() | Qt::WindowMinimized);
}

void SaveFormPlacement(TFSDM &module, const QWidget &form)
{
    module.SaveFormPlacement(placementOf(form));
}

} // namespace vp::gui
