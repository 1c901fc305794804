// The loading and wait forms on the screen: their windows, messages and closing.
#include "core/gui/loadingform.h"
#include "core/gui/waitform.h"

#include <QLabel>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

// Drives the two message windows from outside and looks at what is on the screen. The loading form
// belongs to a nesting counter: each show adds a level, a hide or a double click takes one away,
// and the window goes at zero. The wait form has no counter: one hide closes it however often it
// was shown.
class TstLoadingForm : public QObject
{
    Q_OBJECT

private:
    // Finds the form among the application's top-level widgets, since these tests take no pointer
    // from the controller. Hidden forms are skipped, so one that is closed but not yet deleted
    // counts as gone.
    static vp::gui::TFLoadingForm *openForm()
    {
        const auto forms = QApplication::topLevelWidgets();
        for (QWidget *w : forms) {
            if (auto *f = qobject_cast<vp::gui::TFLoadingForm *>(w); f && f->isVisible())
                return f;
        }
        return nullptr;
    }

private slots:
    void showsAndNests()
    {
        vp::LoadingController c(vp::gui::loadingFormFactory());
        c.show(u"Yükleniyor"_s, true);
        vp::gui::TFLoadingForm *form = openForm();
        QVERIFY(form);
        QVERIFY(form->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(form->size(), QSize(324, 53));
        QVERIFY(!form->timer()->isActive());
        c.show(u"Kayıtlar okunuyor"_s, true);
        // The second show reuses the window and only changes its message.
        QCOMPARE(openForm(), form);
        QCOMPARE(form->messageLabel()->text(), u"Kayıtlar okunuyor"_s);
        // Two shows need two hides: the first brings the level from 2 to 1, and the window stays.
        c.hide();
        QCOMPARE(openForm(), form);
        c.hide();
        QVERIFY(!openForm());
    }

    // The window closes itself from its own event handler; the caller's later hide finds no
    // form and nothing is freed twice.
    void doubleClickClosesEarly()
    {
        vp::LoadingController c(vp::gui::loadingFormFactory());
        c.show(u"a"_s, true);
        c.show(u"b"_s, true);
        vp::gui::TFLoadingForm *form = openForm();
        QVERIFY(form);
        QTest::mouseDClick(form->messageLabel(), Qt::LeftButton);
        // A double click takes off one level, from 2 to 1, so the second click is the one that
        // closes the window.
        QCOMPARE(c.nesting(), 1);
        QTest::mouseDClick(form->messageLabel(), Qt::LeftButton);
        QVERIFY(!c.isShown());
        QVERIFY(!openForm());
        c.hide();
        QVERIFY(!c.isShown());
    }

    void waitFormOpensOnceAndCloses()
    {
        QVERIFY(!vp::gui::findWaitForm());
        // Setting a text must not create a form when none is open.
        vp::gui::setWaitFormText(u"nothing open"_s);
        QVERIFY(!vp::gui::findWaitForm());
        vp::gui::showWaitForm(u"Hesaplanıyor"_s);
        vp::gui::TFBekle *form = vp::gui::findWaitForm();
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), u"Lütfen Bekleyiniz..."_s);
        vp::gui::showWaitForm(u"İkinci"_s);
        QCOMPARE(vp::gui::findWaitForm(), form);
        vp::gui::setWaitFormText(u"Bitiyor"_s);
        QCOMPARE(form->messageLabel()->text(), u"Bitiyor"_s);
        // The guarded pointer turns null when the form is destroyed, which a plain pointer could
        // not show.
        QPointer<vp::gui::TFBekle> watch(form);
        vp::gui::hideWaitForm();
        QVERIFY(!vp::gui::findWaitForm());
        // The form can no longer be found right after hiding, but its deletion may wait for the
        // event loop, which this macro keeps running. From here on, form must not be used.
        QTRY_VERIFY(watch.isNull());
        vp::gui::hideWaitForm();
    }
};

QTEST_MAIN(TstLoadingForm)
#include "tst_loadingform.moc"
