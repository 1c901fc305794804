/*
 * Lays out and runs the word replacement dialog by hand, without Qt layouts. The constructor
 * places the controls from top to bottom, each below the real bottom of the one before, so a
 * prompt that wraps pushes the rest down and makes the dialog taller. Widths come from the
 * dialog's font through the unit helpers. askReplaceWord() runs it and copies the answers out only
 * after it was accepted.
 */
#include "core/gui/replaceworddialog.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // At least 1, so that a font without usable metrics does not shrink every width to 0.
    int averageLetterWidth(const QFontMetrics &metrics)
    {
        static const QString letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_s;
        return qMax(1, metrics.horizontalAdvance(letters) / 52);
    }

} // namespace

int ReplaceWordDialog::horizontalUnits(const QFontMetrics &metrics, int units)
{
    // Multiplied before dividing to keep the fraction: 8 units at an average width of 7 give 56 /
    // 4 = 14, while 7 / 4 first would give 8.
    return units * averageLetterWidth(metrics) / 4;
}

int ReplaceWordDialog::verticalUnits(const QFontMetrics &metrics, int units)
{
    return units * metrics.height() / 8;
}

ReplaceWordDialog::ReplaceWordDialog(
    const QString &caption, const QString &prompt, const QString &text, QWidget *parent)
    : QDialog(parent)
    , m_prompt(new QLabel(prompt, this))
    , m_edit(new QLineEdit(this))
    , m_all(new QCheckBox(u"Tüm aynı kelimeleri değiştir."_s, this))
    , m_ok(new QPushButton(u"Tamam"_s, this))
    , m_cancel(new QPushButton(u"İptal"_s, this))
{
    setWindowTitle(caption);
    setModal(true);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    const QFontMetrics fm(font());
    auto dx = [&fm](int units) { return horizontalUnits(fm, units); };
    auto dy = [&fm](int units) { return verticalUnits(fm, units); };

    m_prompt->setWordWrap(true);
    // A short prompt keeps its own width and a long one wraps at 164 units; the height is then
    // asked for that width.
    const int promptWidth = qMax(1, qMin(dx(164), m_prompt->sizeHint().width()));
    m_prompt->setGeometry(
        dx(8), dy(8), promptWidth, qMax(0, m_prompt->heightForWidth(promptWidth)));

    m_edit->setMaxLength(255);
    m_edit->setText(text);
    // Must follow setText(), which clears the selection.
    m_edit->selectAll();
    m_edit->setGeometry(
        dx(8), m_prompt->geometry().bottom() + 1 + 5, dx(164), m_edit->sizeHint().height());

    m_all->setGeometry(
        dx(8), m_edit->geometry().bottom() + 1 + 5, dx(164), m_all->sizeHint().height());

    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first free row and 15
    // is the true gap.
    const int buttonsTop = m_all->geometry().bottom() + 1 + 15;
    m_ok->setGeometry(dx(38), buttonsTop, dx(50), dy(14));
    m_ok->setDefault(true);
    m_cancel->setGeometry(dx(92), buttonsTop, dx(50), dy(14));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // 180 units are the 164 of the edit box with 8 on both sides.
    setFixedSize(dx(180), m_ok->geometry().bottom() + 1 + 13);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    m_edit->setFocus();
}

QString ReplaceWordDialog::text() const { return m_edit->text(); }

bool ReplaceWordDialog::replaceAll() const { return m_all->isChecked(); }

bool askReplaceWord(
    QWidget *parent, const QString &caption, const QString &prompt, QString &text, bool &replaceAll)
{
    ReplaceWordDialog dialog(caption, prompt, text, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.text();
    replaceAll = dialog.replaceAll();
    return true;
}

} // namespace vp
