// A silent abort never crosses the event loop: caught by the slot helper, and by the application
// object for a handler that has none; any other error reaching the application is shown.
#include "core/gui/application.h"
#include "core/userinteraction.h"
#include "platform/sql/sqlconnection.h"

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

/// Throws the error it was given from its event handler, as a handler without a catch does.
class FailingObject : public QObject
{
public:
    std::function<void()> fail;
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            fail();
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

    void errorsAreShown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("database error") << 0 << u"no such table: PMENU"_s;
        QTest::newRow("dialect error") << 1 << u"OPENQUERY"_s;
        QTest::newRow("other error") << 2 << u"Geçersiz ayar: Dolap Depozito Ücreti"_s;
    }
    void errorsAreShown()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        auto *app = static_cast<vp::Application *>(QCoreApplication::instance());
        QStringList shown;
        app->setErrorDisplay([&shown](const QString &text) { shown << text; });
        FailingObject target;
        target.fail = [&] {
            if (kind == 0)
                throw vp::sql::SqlError(message);
            if (kind == 1)
                throw vp::sql::DialectError(message, u"SELECT * FROM OPENQUERY(X, 'Y')"_s);
            throw std::runtime_error(message.toStdString());
        };
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        bool ranAfter = false;
        QTimer::singleShot(0, [&] { ranAfter = true; });
        QTRY_VERIFY(ranAfter);
        app->setErrorDisplay({});
        QCOMPARE(shown.size(), 1);
        if (kind == 1)
            QCOMPARE(shown.first(), vp::sql::DialectError(message, QString()).message());
        else
            QCOMPARE(shown.first(), message);
    }
};

int main(int argc, char *argv[])
{
    vp::Application app(argc, argv);
    TstSilentAbort test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_silentabort.moc"
