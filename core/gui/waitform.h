// The wait form "Lütfen Bekleyiniz...": a picture and a message while the main thread works.
#pragma once

#include <QWidget>

class QLabel;

namespace vp::gui {

class TFBekle : public QWidget
{
    Q_OBJECT

public:
    explicit TFBekle(QWidget *parent = nullptr);
    QLabel *messageLabel() const { return m_label; }

private:
    QLabel *m_label = nullptr;
};

/// The open wait form, found by its name "FBekle"; null when none is open.
TFBekle *findWaitForm();
/// Opens the wait form when none is open and shows the message on it.
void showWaitForm(const QString &text);
/// Changes the message of an open wait form; without one nothing happens.
void setWaitFormText(const QString &text);
/// Closes and frees the wait form when it is open.
void hideWaitForm();

} // namespace vp::gui
