// A silent abort never crosses the event loop: caught by the slot helper, and by the application
// object for a handler that has none.
#include "core/gui/application.h"
#include "core/userinteraction.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

/// Throws from its event handler, as a screen's handler does after its message.
class AbortingObject : public QObject
{
public:
    int events = 0;
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User) {
            ++events;
            throw vp::SilentAbort();
        }
        return QObject::event(event);
    }
};

} // namespace

class TstSilentAbort : public QObject
{
    Q_OBJECT

private slots:
    void slotHelper()
    {
        QPushButton button;
        int before = 0;
        int after = 0;
        QObject::connect(&button, &QPushButton::clicked, &button, vp::abortable([&](bool) {
            ++before;
            throw vp::SilentAbort();
            ++after;
        }));
        button.click();
        button.click();
        QCOMPARE(before, 2);
        QCOMPARE(after, 0);
        QVERIFY(vp::runAbortable([] {}));
        QVERIFY(!vp::runAbortable([] { throw vp::SilentAbort(); }));
    }

    void applicationBackstop()
    {
        AbortingObject target;
        QEvent sent(QEvent::User);
        QVERIFY(QCoreApplication::sendEvent(&target, &sent));
        QCOMPARE(target.events, 1);

        // Posted: thrown from inside the event loop, which goes on running.
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        bool ranAfter = false;
        QTimer::singleShot(0, [&] { ranAfter = true; });
        QTRY_VERIFY(ranAfter);
        QCOMPARE(target.events, 2);
    }
};

int main(int argc, char *argv[])
{
    vp::Application app(argc, argv);
    TstSilentAbort test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_silentabort.moc"
