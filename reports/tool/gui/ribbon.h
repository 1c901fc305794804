// The reporting tool's ribbon: a tab widget whose pages hold groups of commands side by side,
// each group a tool bar with its caption under it.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QTabWidget;
class QToolBar;

namespace vp::reporttool {

/// One tab of a ribbon: its groups from left to right.
class RibbonTab : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonTab(QWidget *parent = nullptr);

    /// A new last group; its tool bar carries the caption as its window title.
    QToolBar *addGroup(const QString &caption);
    QList<QToolBar *> groups() const { return m_groups; }

private:
    QList<QToolBar *> m_groups;
};

/// A new last tab of the ribbon.
RibbonTab *addRibbonTab(QTabWidget *ribbon, const QString &caption);
/// The group's button of the action shows the menu's actions under its arrow.
void addDropDown(QToolBar *group, QAction *action, const QList<QAction *> &menu);

} // namespace vp::reporttool
