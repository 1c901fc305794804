/*
 * Paints the stripe under a cell before the base class draws its content, as the reverse order
 * would cover the text. Row 0 is record 1 and gets the Base colour, row 1 gets m_even.
 */
#include "core/gui/stripedgriddelegate.h"

#include <QPainter>

void DrawStripedGridCell::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (option.state & QStyle::State_Selected) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem o = option;
    // The record number counts from 1: the first row is odd.
    const bool odd = (index.row() + 1) % 2 == 1;
    const QColor fill = odd ? option.palette.color(QPalette::Base) : m_even;
    painter->fillRect(option.rect, fill);
    o.backgroundBrush = fill;
    o.palette.setColor(QPalette::Text, option.palette.color(QPalette::WindowText));
    QStyledItemDelegate::paint(painter, o, index);
}
