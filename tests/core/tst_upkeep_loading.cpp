// The nesting of the loading form: which show opens the window and which hide closes it.
#include "core/loadingstate.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

/// Counts what the controller does to its window.
struct Recorder
{
    // The counts live outside the view because they are read after the controller has destroyed
    // it.
    int created = 0;
    int destroyed = 0;
    int timerStops = 0;
    int pumps = 0;
    QString label;
};

class RecordingView : public vp::LoadingView
{
public:
    explicit RecordingView(Recorder &r)
        : m_r(r)
    {
        ++m_r.created;
    }
    ~RecordingView() override { ++m_r.destroyed; }
    void setMessage(const QString &text) override { m_r.label = text; }
    void showView() override { }
    void stopTimer() override { ++m_r.timerStops; }
    void processPendingEvents() override { ++m_r.pumps; }

private:
    Recorder &m_r;
};

} // namespace

// Each row plays a list of steps against a new controller and compares its state with what the
// recording view saw. No real window is needed.
class TstUpkeepLoading : public QObject
{
    Q_OBJECT

private slots:
    // Each step: "s:<message>" a plain show, "n:<message>" a nested show, "h" a hide.
    void nesting_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("nesting");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("windows");

        QTest::newRow("hide-without-show")
            << QStringList { u"h"_s } << false << 0 << QString() << 0;
        QTest::newRow("show-hide") << QStringList { u"s:a"_s, u"h"_s } << false << 0 << u"a"_s << 1;
        // A plain show opens the form at level 0 and a nested one adds a level: here 0, then 1,
        // and the hide brings it back to 0 and closes.
        QTest::newRow("show-nested-hide-closes")
            << QStringList { u"s:a"_s, u"n:b"_s, u"h"_s } << false << 0 << u"b"_s << 1;
        QTest::newRow("two-nested-one-hide-stays")
            << QStringList { u"n:a"_s, u"n:b"_s, u"h"_s } << true << 1 << u"b"_s << 1;
        QTest::newRow("two-nested-two-hides")
            << QStringList { u"n:a"_s, u"n:b"_s, u"h"_s, u"h"_s } << false << 0 << u"b"_s << 1;
        QTest::newRow("plain-show-while-open-only-changes-message")
            << QStringList { u"n:a"_s, u"s:b"_s } << true << 1 << u"b"_s << 1;
        // The second hide finds no form and must not take the level below 0, or a later nested
        // show would count wrongly.
        QTest::newRow("extra-hide-does-nothing")
            << QStringList { u"s:a"_s, u"h"_s, u"h"_s } << false << 0 << u"a"_s << 1;
        QTest::newRow("show-after-close-starts-anew")
            << QStringList { u"n:a"_s, u"n:b"_s, u"h"_s, u"h"_s, u"s:c"_s, u"h"_s } << false << 0
            << u"c"_s << 2;
    }
    void nesting()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, open);
        QFETCH(int, nesting);
        QFETCH(QString, label);
        QFETCH(int, windows);

        // Declared before the controller and so destroyed after it: a form still open at the end
        // writes its last count here.
        Recorder r;
        // The controller calls this for each new window, so the created count tells a reopened
        // form from a changed message.
        vp::LoadingController c(
            [&](vp::LoadingController &) { return std::make_unique<RecordingView>(r); });
        for (const QString &step : steps) {
            if (step == u"h"_s)
                c.hide();
            else
                c.show(step.mid(2), step.startsWith(u"n:"_s));
        }
        QCOMPARE(c.isShown(), open);
        QCOMPARE(c.nesting(), nesting);
        // The recorder keeps the last label even after the view is gone.
        QCOMPARE(r.label, label);
        QCOMPARE(r.created, windows);
        // An open form has exactly one view not yet destroyed: with one window created, the count
        // is 0.
        QCOMPARE(r.destroyed, open ? windows - 1 : windows);
        const int shows = int(std::count_if(
            steps.cbegin(), steps.cend(), [](const QString &s) { return s != u"h"_s; }));
        // Every show pumps the events once and keeps the timer off.
        QCOMPARE(r.pumps, shows);
        // Hides add to neither count: the six steps of the last row hold three shows, so both are
        // 3.
        QCOMPARE(r.timerStops, shows);
    }
};

QTEST_GUILESS_MAIN(TstUpkeepLoading)
#include "tst_upkeep_loading.moc"
