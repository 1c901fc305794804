// The program's application object: the last place where a silent abort is caught.
#pragma once

#include <QApplication>

namespace vp {

/// Every event that Qt hands to the program passes here; a silent abort that a handler did not
/// catch ends that handler's work, never the event loop.
class Application : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace vp
