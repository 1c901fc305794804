// Skins as Qt styles and palettes: known names change the look, unknown ones keep it, and the
// native style comes back; a disabled command is drawn greyed.
#include "core/gui/skins.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

// Applies skins to the whole application and checks the result at three levels: style name,
// palette colours and drawn pixels. Style and palette are shared by the process, so what one test
// row sets is still there for the next; both tests therefore end by going back to the native look.
// The skin table serves both of them.
class TstSkins : public QObject
{
    Q_OBJECT

private:
    QString m_startStyle;

private slots:
    // Qt Test calls this once before the first test, while no skin is applied yet; taken later,
    // the name could already be that of a skin's style.
    void initTestCase() { m_startStyle = QApplication::style()->name(); }

    void skins_data()
    {
        QTest::addColumn<QString>("skin");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("highlight");
        // A plain number given to QColor is read as 0xRRGGBB, so 0xE8DCC4 is red 232, green 220,
        // blue 196.
        QTest::newRow("Caramel") << u"Caramel"_s << QColor(0xE8DCC4) << QColor(0xA0522D);
        QTest::newRow("Lilian") << u"Lilian"_s << QColor(0xEFE6F2) << QColor(0x8E6BA8);
        QTest::newRow("Office2010Blue")
            << u"Office2010Blue"_s << QColor(0xDCE6F4) << QColor(0x3C78C8);
        QTest::newRow("MoneyTwins") << u"MoneyTwins"_s << QColor(0xD7E3F0) << QColor(0x2E5C8A);
        // The name is given in lower case and must still find the skin.
        QTest::newRow("Xmas2008Blue, other case")
            << u"xmas2008blue"_s << QColor(0xD4E2F4) << QColor(0x1E4E9C);
    }
    void skins()
    {
        QFETCH(QString, skin);
        QFETCH(QColor, window);
        QFETCH(QColor, highlight);
        vp::gui::applySkinToApplication(skin, false);
        QCOMPARE(QApplication::style()->name().toLower(), u"fusion"_s);
        QCOMPARE(QApplication::palette().color(QPalette::Window), window);
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), highlight);
        // A widget created after the change takes up the application's palette without being told
        // about the skin.
        QWidget w;
        QCOMPARE(w.palette().color(QPalette::Window), window);

        // An unknown name keeps the skin in use; native brings the starting style back.
        vp::gui::applySkinToApplication(u"Unknown Skin"_s, false);
        QCOMPARE(QApplication::palette().color(QPalette::Window), window);
        // With the second argument true, an empty skin name is enough: the starting style returns
        // and the window colour is again that of its standard palette, so no skin colour is left
        // over.
        vp::gui::applySkinToApplication(QString(), true);
        QCOMPARE(QApplication::style()->name(), m_startStyle);
        QCOMPARE(QApplication::palette().color(QPalette::Window),
            QApplication::style()->standardPalette().color(QPalette::Window));
    }

    // Reuses the skin table; the window and highlight columns are filled but not fetched by this
    // test.
    void disabledCommandsLookDisabled_data() { skins_data(); }
    void disabledCommandsLookDisabled()
    {
        QFETCH(QString, skin);
        // The look is optional because a name may be unknown; the check returns from the test
        // before an empty one could be dereferenced.
        const std::optional<vp::gui::SkinLook> look = vp::gui::skinLook(skin);
        QVERIFY(look);
        for (QPalette::ColorRole role :
            { QPalette::WindowText, QPalette::ButtonText, QPalette::Text })
            QVERIFY(look->palette.color(QPalette::Disabled, role)
                != look->palette.color(QPalette::Active, role));

        // On the screen: a disabled menu command and button are drawn with the disabled colour,
        // never with the text colour of an enabled one.
        vp::gui::applySkinToApplication(skin, false);
        // Both colours are read after the skin is applied, so they are the ones the widgets below
        // are drawn with.
        const QColor disabled
            = QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
        const QColor enabled
            = QApplication::palette().color(QPalette::Active, QPalette::ButtonText);
        // Counts the pixels close to a colour: the differences in red, green and blue are added
        // and must stay below 24. For (60, 120, 200), the pixel (70, 125, 205) differs by 20 and
        // counts, while (70, 130, 205) differs by 25 and does not. The tolerance takes in pixels
        // that smoothing has shifted slightly.
        const auto near = [](const QImage &image, const QColor &colour) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor p = image.pixelColor(x, y);
                    if (qAbs(p.red() - colour.red()) + qAbs(p.green() - colour.green())
                            + qAbs(p.blue() - colour.blue())
                        < 24)
                        ++n;
                }
            return n;
        };
        QMenu menu;
        QAction *command = menu.addAction(u"Kapalı Komut MMMM"_s);
        command->setEnabled(false);
        menu.show();
        // Waits until the window system has really shown the menu, so the picture is taken of a
        // window that is on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const QImage menuImage = menu.grab().toImage();
        QPushButton button(u"Kapalı Düğme MMMM"_s);
        button.setEnabled(false);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        const QImage buttonImage = button.grab().toImage();
        for (const QImage &image : { menuImage, buttonImage }) {
            // One close pixel is enough for the disabled colour, as smoothed text has few pure
            // ones, but a single pixel near the enabled colour fails the test.
            QVERIFY(near(image, disabled) > 0);
            QCOMPARE(near(image, enabled), 0);
        }
        // Puts the native look back, so the next row starts from it and not from this skin.
        vp::gui::applySkinToApplication(QString(), true);
    }
};

QTEST_MAIN(TstSkins)
#include "tst_skins.moc"
