// The replace-word dialog: its layout in dialog units, and what OK and cancel hand back.
#include "core/gui/replaceworddialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

// Measures the dialog's geometry without running it, then runs it through askReplaceWord with a
// timer playing the user. Horizontal and vertical positions are worked out by the dialog's own
// unit functions from its font, so the checks hold for different fonts, while the gaps between
// rows are plain pixels.
class TstReplaceWordDialog : public QObject
{
    Q_OBJECT

private slots:
    void layout()
    {
        // The prompt is ten letters, a space, 189 letters without a break, and "son", so it needs
        // wrapping and contains a very long word.
        vp::ReplaceWordDialog dialog(
            u"Değiştir"_s, QString(200, u'x').replace(10, 1, u' ') + u" son"_s, u"kelime"_s);
        const QFontMetrics fm(dialog.font());
        auto dx = [&fm](int u) { return vp::ReplaceWordDialog::horizontalUnits(fm, u); };
        auto dy = [&fm](int u) { return vp::ReplaceWordDialog::verticalUnits(fm, u); };
        QCOMPARE(dialog.windowTitle(), u"Değiştir"_s);
        QVERIFY(dialog.isModal());
        QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(dialog.width(), dx(180));

        const QRect prompt = dialog.promptLabel()->geometry();
        QCOMPARE(prompt.topLeft(), QPoint(dx(8), dy(8)));
        // 164 units are the dialog's 180 less a margin of 8 on both sides.
        QVERIFY(prompt.width() <= dx(164));
        QVERIFY(dialog.promptLabel()->wordWrap());
        const QRect edit = dialog.edit()->geometry();
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the first
        // free row before the gap of 5 pixels.
        QCOMPARE(edit.top(), prompt.bottom() + 1 + 5);
        QCOMPARE(edit.width(), dx(164));
        QCOMPARE(dialog.replaceAllBox()->geometry().top(), edit.bottom() + 1 + 5);
        QCOMPARE(dialog.replaceAllBox()->text(), u"Tüm aynı kelimeleri değiştir."_s);
        const QRect ok = dialog.okButton()->geometry();
        // The buttons are centred as a pair: 38 to 88, a gap of 4, then 92 to 142, which leaves 38
        // units of the 180 on the right as well.
        QCOMPARE(ok,
            QRect(dx(38), dialog.replaceAllBox()->geometry().bottom() + 1 + 15, dx(50), dy(14)));
        QCOMPARE(dialog.cancelButton()->geometry(), QRect(dx(92), ok.top(), dx(50), dy(14)));
        QCOMPARE(dialog.height(), ok.bottom() + 1 + 13);
        QCOMPARE(dialog.okButton()->text(), u"Tamam"_s);
        QCOMPARE(dialog.cancelButton()->text(), u"İptal"_s);
        QVERIFY(dialog.okButton()->isDefault());
        QCOMPARE(dialog.edit()->maxLength(), 255);
        // The given word starts out selected; the typing in answers() relies on this to replace
        // it.
        QCOMPARE(dialog.edit()->selectedText(), u"kelime"_s);
    }

    void answers_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("Tamam") << true;
        QTest::newRow("İptal") << false;
    }
    // Both rows type the same word and tick the same box, and only the button differs. After
    // cancel, text and all must therefore still hold "eski" and false, although the fields had
    // changed.
    void answers()
    {
        QFETCH(bool, confirm);
        QString text = u"eski"_s;
        bool all = false;
        // Queued before askReplaceWord, which does not return until a button closes the dialog.
        QTimer::singleShot(0, this, [confirm] {
            auto *dialog = qobject_cast<vp::ReplaceWordDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // The text is selected: typing replaces it.
            QTest::keyClicks(dialog->edit(), u"yeni"_s);
            dialog->replaceAllBox()->setChecked(true);
            QTest::mouseClick(
                confirm ? dialog->okButton() : dialog->cancelButton(), Qt::LeftButton);
        });
        const bool result
            = vp::askReplaceWord(nullptr, u"Değiştir"_s, u"Yeni kelime:"_s, text, all);
        QCOMPARE(result, confirm);
        QCOMPARE(text, confirm ? u"yeni"_s : u"eski"_s);
        QCOMPARE(all, confirm);
    }
};

QTEST_MAIN(TstReplaceWordDialog)
#include "tst_replaceworddialog.moc"
