// Plain data grids drawn in stripes: odd rows on the window colour, even rows light grey.
#include "core/gui/stripedgriddelegate.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

// Paints a four-row, one-column table for each data row, once with the delegate's built-in stripe
// colour and once with a colour passed to its constructor, then reads pixels back from a grab of
// the viewport. Rows 0 and 2 must show the palette's base colour, row 1 the stripe, and the
// selected row 3 anything but the stripe.
class TstStripedGrid : public QObject
{
    Q_OBJECT

private slots:
    void stripes_data()
    {
        QTest::addColumn<QColor>("even");
        QTest::addColumn<bool>("given");
        QTest::newRow("plain grid") << QColor(0xE6, 0xE6, 0xE6) << false;
        // The grid form's record grid.
        QTest::newRow("record grid") << QColor(0xFE, 0xEB, 0xF0) << true;
    }

    void stripes()
    {
        QFETCH(QColor, even);
        QFETCH(bool, given);
        QStandardItemModel model(4, 1);
        // The items carry no text, so the pixel sampled at a cell's centre is background and not
        // part of a letter.
        for (int r = 0; r < 4; ++r)
            model.setItem(r, 0, new QStandardItem());
        QTableView view;
        view.setModel(&model);
        view.setItemDelegate(
            given ? new DrawStripedGridCell(&view, even) : new DrawStripedGridCell(&view));
        view.resize(200, 200);
        view.show();
        view.selectRow(3);
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage image = view.viewport()->grab().toImage();
        auto colourOf = [&](int row) {
            const QRect r = view.visualRect(model.index(row, 0));
            return image.pixelColor(r.center());
        };
        QCOMPARE(colourOf(0), view.palette().color(QPalette::Base));
        QCOMPARE(colourOf(1), even);
        QCOMPARE(colourOf(2), view.palette().color(QPalette::Base));
        // The selected row keeps the view's own drawing.
        QVERIFY(colourOf(3) != even);
    }
};

QTEST_MAIN(TstStripedGrid)
#include "tst_stripedgrid.moc"
