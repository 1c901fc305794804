// Cells of plain data grids drawn in alternating stripes.
#pragma once

#include <QStyledItemDelegate>

/// Odd rows on the window colour, even rows light grey (E6E6E6), text in the window-text
/// colour; selected rows keep the view's own selection drawing.
class DrawStripedGridCell : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
};
