// Cells of plain data grids drawn in alternating stripes.
#pragma once

#include <QColor>
#include <QStyledItemDelegate>

/// Odd rows on the window colour, even rows light grey (E6E6E6) or the colour given, text in the
/// window-text colour; selected rows keep the view's own selection drawing.
class DrawStripedGridCell : public QStyledItemDelegate
{
public:
    explicit DrawStripedGridCell(QObject *parent = nullptr, QColor even = QColor(0xE6, 0xE6, 0xE6))
        : QStyledItemDelegate(parent)
        , m_even(even)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;

private:
    QColor m_even;
};
