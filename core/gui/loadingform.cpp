/*
 * Builds the small loading window and adapts it to the controller that decides when it opens and
 * closes. The installed factory makes a FormView, which owns a TFLoadingForm and turns the
 * controller's calls into calls on that window. Control also runs back: a double click on the form
 * goes to the controller's hide(), which may end in the destruction of the FormView. The window
 * therefore has to outlive its view until the event in progress is done.
 */
#include "core/gui/loadingform.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vp::gui {

namespace {

    /// A turning ring of dots: the form's moving picture, drawn so that no picture file is needed.
    class SpinnerWidget : public QWidget
    {
    public:
        explicit SpinnerWidget(QWidget *parent)
            : QWidget(parent)
        {
            setFixedSize(50, 50);
            auto *tick = new QTimer(this);
            // Twelve steps of 80 ms make one turn in 960 ms, but the ring moves only while events
            // are processed; a busy main thread holds it still.
            connect(tick, &QTimer::timeout, this, [this] {
                m_step = (m_step + 1) % 12;
                update();
            });
            tick->start(80);
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(width() / 2.0, height() / 2.0);
            for (int i = 0; i < 12; ++i) {
                QColor c = palette().color(QPalette::Highlight);
                // The dots fade along the ring and the strongest one advances with m_step. At step
                // 0 dot 0 has 1/12 and dot 11 full strength; at step 1 dot 0 gets (0 + 12 - 1) %
                // 12 + 1 = 12, so full strength. Adding 12 keeps the remainder from going
                // negative.
                c.setAlphaF(((i + 12 - m_step) % 12 + 1) / 12.0);
                p.setBrush(c);
                p.setPen(Qt::NoPen);
                p.drawEllipse(QPointF(0, -17), 3.5, 3.5);
                p.rotate(30);
            }
        }

    private:
        int m_step = 0;
    };

    /// Hides the window without deleting it from inside its own event handler.
    class FormView : public vp::LoadingView
    {
    public:
        explicit FormView(vp::LoadingController &controller)
            : m_form(new TFLoadingForm(controller))
        {
        }
        ~FormView() override
        {
            if (m_form) {
                m_form->hide();
                // The form may be in its own double-click handler now, so its deletion waits for
                // the event loop.
                m_form->deleteLater();
            }
        }
        void setMessage(const QString &text) override
        {
            if (m_form)
                m_form->messageLabel()->setText(text);
        }
        void showView() override
        {
            if (!m_form)
                return;
            // Without a screen the form is still shown, just not centred.
            if (const QScreen *screen = QGuiApplication::primaryScreen())
                m_form->move(screen->availableGeometry().center() - m_form->rect().center());
            m_form->show();
        }
        void stopTimer() override
        {
            if (m_form)
                m_form->timer()->stop();
        }
        void processPendingEvents() override { QCoreApplication::processEvents(); }

    private:
        // Turns null when the form is deleted elsewhere, which is why the methods using it test it
        // first.
        QPointer<TFLoadingForm> m_form;
    };

} // namespace

TFLoadingForm::TFLoadingForm(vp::LoadingController &controller)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
    , m_controller(controller)
{
    setObjectName(u"FLoadingForm"_s);
    setFixedSize(324, 53);
    auto *box = new QGroupBox(this);
    box->setGeometry(rect());
    m_picture = new SpinnerWidget(box);
    m_picture->move(2, 2);
    m_label = new QLabel(u"..."_s, box);
    m_label->move(70, 20);
    m_label->resize(324 - 70 - 4, 20);
    m_timer = new QTimer(this);
    m_timer->setInterval(2000);
    // The children cover the form and receive the mouse events first, so the filter sits on them.
    for (QObject *o : { static_cast<QObject *>(box), static_cast<QObject *>(m_label),
             static_cast<QObject *>(m_picture) })
        o->installEventFilter(this);
}

bool TFLoadingForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Counts as one hide: with two nested shows open, the form stays until another hide.
        m_controller.hide();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

vp::LoadingController::ViewFactory loadingFormFactory()
{
    return [](vp::LoadingController &controller) -> std::unique_ptr<vp::LoadingView> {
        return std::make_unique<FormView>(controller);
    };
}

void installLoadingForm() { vp::loadingController().setViewFactory(loadingFormFactory()); }

} // namespace vp::gui
