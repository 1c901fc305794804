/*
 * Both callbacks are asked by row, for the shown text and for each new editor, so a cell follows
 * what its row holds at that moment. Either callback may be empty; the base delegate's behaviour
 * then stands.
 */
#include "forms/gui/maskedcolumndelegate.h"

#include <QLineEdit>

namespace vp::gui {

MaskedColumnDelegate::MaskedColumnDelegate(
    std::function<QString(int row)> shown, std::function<bool(int row)> masked, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_shown(std::move(shown))
    , m_masked(std::move(masked))
{
}

QWidget *MaskedColumnDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The echo mode is chosen once, when the editor opens.
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && m_masked && m_masked(index.row()))
        line->setEchoMode(QLineEdit::Password);
    return editor;
}

void MaskedColumnDelegate::initStyleOption(
    QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (m_shown)
        option->text = m_shown(index.row());
}

} // namespace vp::gui
