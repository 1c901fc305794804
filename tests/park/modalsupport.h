// Driving modal dialogs from a screen test: a step run once a dialog of a class is the one the
// user works in, a watchdog that closes a dialog left open, and a button found by its text.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include <functional>

namespace vp::test {

/// Runs `step` on the modal dialog of class T once it is the one the user works in.
template <typename T> void whenModal(std::function<void(T *)> step)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, step] {
        if (auto *d = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            step(d);
        }
    });
    timer->start();
}

/// Closes whatever modal window is still open after a while, so that a failing step ends the
/// test rather than hanging it.
struct Watchdog
{
    QTimer timer;
    bool fired = false;
    explicit Watchdog(int ms = 60000)
    {
        timer.setInterval(ms);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            fired = true;
            QWidget *w = QApplication::activeModalWidget();
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else if (w)
                w->close();
        });
        timer.start();
    }
};

/// The button among `buttons` whose text is `text`; null when there is none.
inline QPushButton *buttonWithText(const QList<QPushButton *> &buttons, const QString &text)
{
    for (QPushButton *b : buttons)
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace vp::test
