// Grid cells that show a masked text in place of their value, with a password field as editor.
#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace vp::gui {

class MaskedColumnDelegate : public QStyledItemDelegate
{
public:
    /// `shown` gives the cell's text for a row; `masked` whether its value is a secret (then
    /// the editor hides what is typed).
    MaskedColumnDelegate(std::function<QString(int row)> shown, std::function<bool(int row)> masked,
        QObject *parent = nullptr);

    /// The text the cells of the row show.
    QString textFor(int row) const { return m_shown ? m_shown(row) : QString(); }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    std::function<QString(int row)> m_shown;
    std::function<bool(int row)> m_masked;
};

} // namespace vp::gui
