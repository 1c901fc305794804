// The loading form: a small borderless window with a moving picture and a message, on top.
#pragma once

#include "core/loadingstate.h"

#include <QWidget>

class QLabel;
class QTimer;

namespace vp::gui {

class TFLoadingForm : public QWidget
{
    Q_OBJECT

public:
    explicit TFLoadingForm(vp::LoadingController &controller);

    QLabel *messageLabel() const { return m_label; }
    QTimer *timer() const { return m_timer; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    vp::LoadingController &m_controller;
    QLabel *m_label = nullptr;
    QWidget *m_picture = nullptr;
    QTimer *m_timer = nullptr;
};

/// Makes the program's loading controller show TFLoadingForm windows.
void installLoadingForm();

/// The view factory of a controller that shows TFLoadingForm windows.
vp::LoadingController::ViewFactory loadingFormFactory();

} // namespace vp::gui
