// The check-list chooser: "Aktar" hands back the ticks, "Kapat" and Esc leave them as they were,
// and the screens' user interaction asks through it.
#include "forms/gui/tflcsecim.h"
#include "forms/gui/widgetinteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::gui::TFLCSecim;

namespace {

// Queues `act` for the next modal dialog, so it must be called before the one that blocks. `act`
// gets null if the active dialog is no TFLCSecim and has to check for that.
template <typename Act> void onModal(Act act)
{
    QTimer::singleShot(0, qApp, [act] {
        // Guarded, because the dialog may be gone by the time the second timer below looks at it.
        const QPointer<QDialog> modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        act(qobject_cast<TFLCSecim *>(modal.data()));
        // A form the act left open is closed, so that a failing test ends.
        QTimer::singleShot(0, qApp, [modal] {
            // The result -1 is neither that of accept() nor that of reject().
            if (modal && modal->isVisible())
                modal->done(-1);
        });
    });
}

} // namespace

class TstGuiTFLCSecim : public QObject
{
    Q_OBJECT

private slots:
    // All rows make the same changes to the ticks and differ in how the form is closed, so
    // `before` can come back only if the changes are dropped.
    void endings_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QList<bool>>("ticksAfter");
        const QList<bool> before { true, false, false };
        QTest::newRow("aktar takes the ticks over")
            << u"aktar"_s << true << QList<bool> { false, true, false };
        QTest::newRow("kapat cancels") << u"kapat"_s << false << before;
        QTest::newRow("escape cancels") << u"escape"_s << false << before;
    }
    void endings()
    {
        QFETCH(QString, ending);
        QFETCH(bool, taken);
        QFETCH(QList<bool>, ticksAfter);
        // Through the screens' user interaction, as the data module's list picking asks.
        vp::gui::WidgetInteraction ui;
        const QStringList rows { u"01 Merkez"_s, u"02 Şube"_s, u"03 Depo"_s };
        // Passed in and out: the starting ticks go to the form, and the result is written here
        // only when taken over.
        QList<bool> ticks { true, false, false };
        QStringList shownRows;
        QString caption;
        onModal([&](TFLCSecim *form) {
            if (!form)
                return;
            caption = form->windowTitle();
            for (int i = 0; i < form->CLB->count(); ++i)
                shownRows << form->CLB->item(i)->text();
            // The first tick moves to the second row before any ending, which makes { false, true,
            // false } the result for "aktar".
            form->CLB->item(0)->setCheckState(Qt::Unchecked);
            form->CLB->item(1)->setCheckState(Qt::Checked);
            if (ending == u"aktar"_s)
                form->BtnAktar->click();
            else if (ending == u"kapat"_s)
                form->BtnKapat->click();
            else
                QTest::keyClick(form->CLB, Qt::Key_Escape);
        });
        // The lambda above runs inside this call, so `caption` and `shownRows` are filled when it
        // returns.
        QCOMPARE(ui.pickFromList(rows, ticks), taken);
        QCOMPARE(caption, u"Liste"_s);
        QCOMPARE(shownRows, rows);
        QCOMPARE(ticks, ticksAfter);
    }

    void tickAll()
    {
        TFLCSecim form(nullptr, nullptr);
        // Two ticks for three items: an item without a given tick starts unticked.
        form.setItems({ u"A"_s, u"B"_s, u"C"_s }, { false, true });
        QCOMPARE(form.ticks(), (QList<bool> { false, true, false }));
        // From a mixed state the first click ticks every item instead of inverting them; the next
        // one clears them all.
        form.CheckBox1->click();
        QCOMPARE(form.ticks(), (QList<bool> { true, true, true }));
        form.CheckBox1->click();
        QCOMPARE(form.ticks(), (QList<bool> { false, false, false }));
    }
};

QTEST_MAIN(TstGuiTFLCSecim)
#include "tst_gui_tflcsecim.moc"
