// Skins as Qt styles and palettes: known names change the look, unknown ones keep it, and the
// native style comes back.
#include "core/gui/skins.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstSkins : public QObject
{
    Q_OBJECT

private:
    QString m_startStyle;

private slots:
    void initTestCase() { m_startStyle = QApplication::style()->name(); }

    void skins_data()
    {
        QTest::addColumn<QString>("skin");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("highlight");
        QTest::newRow("Caramel") << u"Caramel"_s << QColor(0xE8DCC4) << QColor(0xA0522D);
        QTest::newRow("Lilian") << u"Lilian"_s << QColor(0xEFE6F2) << QColor(0x8E6BA8);
        QTest::newRow("Office2010Blue")
            << u"Office2010Blue"_s << QColor(0xDCE6F4) << QColor(0x3C78C8);
        QTest::newRow("MoneyTwins") << u"MoneyTwins"_s << QColor(0xD7E3F0) << QColor(0x2E5C8A);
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
        QWidget w;
        QCOMPARE(w.palette().color(QPalette::Window), window);

        // An unknown name keeps the skin in use; native brings the starting style back.
        vp::gui::applySkinToApplication(u"Unknown Skin"_s, false);
        QCOMPARE(QApplication::palette().color(QPalette::Window), window);
        vp::gui::applySkinToApplication(QString(), true);
        QCOMPARE(QApplication::style()->name(), m_startStyle);
        QCOMPARE(QApplication::palette().color(QPalette::Window),
            QApplication::style()->standardPalette().color(QPalette::Window));
    }
};

QTEST_MAIN(TstSkins)
#include "tst_skins.moc"
