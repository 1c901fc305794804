/*
 * Shows one message window while the main thread is busy. No pointer to it is kept: the functions
 * find it among the top-level widgets by object name, so the name set in the constructor is what
 * ties them together. Messages are painted at once, because the event loop may not run until the
 * work is done.
 */
#include "core/gui/waitform.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace vp::gui {

namespace {

    /// An hourglass drawn in the palette's colours, so that no picture file is needed.
    class HourglassPicture : public QWidget
    {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF r = QRectF(rect()).adjusted(width() * 0.35, 10, -width() * 0.35, -10);
            // The outline passes through the centre twice, which makes two triangles meeting at
            // their tips.
            const QPolygonF glass { r.topLeft(), r.topRight(), r.center(), r.bottomRight(),
                r.bottomLeft(), r.center() };
            p.setPen(QPen(palette().color(QPalette::WindowText), 3));
            p.setBrush(palette().color(QPalette::Highlight));
            p.drawPolygon(glass);
        }
    };

} // namespace

TFBekle::TFBekle(QWidget *parent)
    : QWidget(parent, Qt::Dialog)
{
    // findWaitForm() looks for exactly this name; a form under another name would not be found
    // again.
    setObjectName(u"FBekle"_s);
    setWindowTitle(u"Lütfen Bekleyiniz..."_s);
    setFixedSize(427, 270);
    auto *picture = new HourglassPicture(this);
    picture->setGeometry((427 - 257) / 2, 20, 257, 161);
    m_label = new QLabel(u"..."_s, this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setGeometry(0, 270 - 45, 427, 45);
}

TFBekle *findWaitForm()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w->objectName() == u"FBekle"_s)
            if (auto *form = qobject_cast<TFBekle *>(w))
                return form;
    }
    return nullptr;
}

void showWaitForm(const QString &text)
{
    TFBekle *form = findWaitForm();
    if (!form) {
        form = new TFBekle;
        // Closing also frees the form, which has no parent to do so.
        form->setAttribute(Qt::WA_DeleteOnClose);
        // Only a new form is centred, so a later message leaves it where the user moved it.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            form->move(screen->availableGeometry().center() - form->rect().center());
    }
    form->show();
    form->messageLabel()->setText(text);
    // repaint() draws immediately, where update() would wait for the event loop.
    form->messageLabel()->repaint();
}

void setWaitFormText(const QString &text)
{
    if (TFBekle *form = findWaitForm()) {
        form->messageLabel()->setText(text);
        form->messageLabel()->repaint();
    }
}

void hideWaitForm()
{
    if (TFBekle *form = findWaitForm()) {
        // Renamed first, so that a show right after the hide opens a new form.
        form->setObjectName(QString());
        form->close();
    }
}

} // namespace vp::gui
