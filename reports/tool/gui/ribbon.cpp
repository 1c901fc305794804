/*
 * Lays out ribbon pages as a row of framed tool bars and gives a tool button a drop-down of
 * further actions. addRibbonTab creates a page, its addGroup calls append groups from left to
 * right, and addDropDown then works on a tool bar that addGroup returned.
 */
#include "reports/tool/gui/ribbon.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vp::reporttool {

RibbonTab::RibbonTab(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(4);
    // This stretch stays the last item of the row and keeps the groups packed to the left;
    // addGroup relies on it being there.
    row->addStretch(1);
}

QToolBar *RibbonTab::addGroup(const QString &caption)
{
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(0);
    auto *bar = new QToolBar(caption, frame);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    column->addWidget(bar, 1);
    auto *label = new QLabel(caption.trimmed(), frame);
    label->setAlignment(Qt::AlignCenter);
    // A group without a caption, or with one of blanks only, shows no label.
    label->setVisible(!caption.trimmed().isEmpty());
    column->addWidget(label);
    auto *row = static_cast<QHBoxLayout *>(layout());
    // Inserts before the trailing stretch: with two groups the row counts 3 items, so the new
    // frame goes to index 2.
    row->insertWidget(row->count() - 1, frame);
    m_groups << bar;
    return bar;
}

RibbonTab *addRibbonTab(QTabWidget *ribbon, const QString &caption)
{
    auto *tab = new RibbonTab(ribbon);
    ribbon->addTab(tab, caption);
    return tab;
}

void addDropDown(QToolBar *group, QAction *action, const QList<QAction *> &menu)
{
    group->addAction(action);
    auto *button = qobject_cast<QToolButton *>(group->widgetForAction(action));
    // The button exists only once the action is in the tool bar, hence addAction comes first.
    if (!button)
        return;
    auto *list = new QMenu(button);
    list->addActions(menu);
    button->setMenu(list);
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

} // namespace vp::reporttool
