// The field chooser's moves between its lists, and the column chooser on a view's columns.
#include "forms/gui/tfkolond.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::gui::TFAlanSec;
using vp::gui::TFKolonD;

namespace {

// Texts from top to bottom, so that a comparison checks the order as well as the content.
QStringList namesOf(const QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Gives the selected texts in list order, whatever order they were selected in.
QStringList selectedOf(const QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            names << list->item(i)->text();
    return names;
}

// Replaces the selection by the rows whose text is in `names`. Texts that are not in the list are
// skipped, and an empty list just clears.
void select(QListWidget *list, const QStringList &names)
{
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i)
        if (names.contains(list->item(i)->text()))
            list->item(i)->setSelected(true);
}

} // namespace

// Tests of the two choosers. Both are driven through their real buttons and lists, and are run
// modally only where the closing result matters.
class TstGuiTFKolonD : public QObject
{
    Q_OBJECT

private slots:
    // A row holds both lists and their selections before the click, the object name of the button,
    // and both lists and selections after it.
    void moves_data()
    {
        QTest::addColumn<QStringList>("source");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("selectSource");
        QTest::addColumn<QStringList>("selectChosen");
        QTest::addColumn<QStringList>("sourceAfter");
        QTest::addColumn<QStringList>("chosenAfter");
        QTest::addColumn<QStringList>("sourceSelected");
        QTest::addColumn<QStringList>("chosenSelected");
        // Not in alphabetical order, so that keeping the list order can be told apart from
        // sorting.
        const QStringList abcd { u"ADI"_s, u"SOYADI"_s, u"TEL"_s, u"ADRES"_s };
        // The selection is named backwards, yet the fields arrive as SOYADI, ADRES, as they stood
        // in the list. TEL is selected afterwards because it moved up to row 1, where SOYADI, the
        // first to leave, had been.
        QTest::newRow("include keeps list order")
            << abcd << QStringList() << u"IncludeBtn"_s << QStringList { u"ADRES"_s, u"SOYADI"_s }
            << QStringList() << QStringList { u"ADI"_s, u"TEL"_s }
            << QStringList { u"SOYADI"_s, u"ADRES"_s } << QStringList { u"TEL"_s } << QStringList();
        // ADRES leaves row 3 and no row follows it, so the selection falls back to the new last
        // row, TEL. The field is appended behind the NOT already chosen.
        QTest::newRow("include at the end selects the last")
            << abcd << QStringList { u"NOT"_s } << u"IncludeBtn"_s << QStringList { u"ADRES"_s }
            << QStringList() << QStringList { u"ADI"_s, u"SOYADI"_s, u"TEL"_s }
            << QStringList { u"NOT"_s, u"ADRES"_s } << QStringList { u"TEL"_s } << QStringList();
        // The "all" buttons need no selection, and they leave none in either list.
        QTest::newRow("include all")
            << abcd << QStringList() << u"IncAllBtn"_s << QStringList() << QStringList()
            << QStringList() << abcd << QStringList() << QStringList();
        // The same rule in the other direction: TEL goes to the end of the source list, and ADRES
        // moves up into its row 0 and is selected.
        QTest::newRow("exclude") << QStringList { u"ADI"_s } << QStringList { u"TEL"_s, u"ADRES"_s }
                                 << u"ExcludeBtn"_s << QStringList() << QStringList { u"TEL"_s }
                                 << QStringList { u"ADI"_s, u"TEL"_s } << QStringList { u"ADRES"_s }
                                 << QStringList() << QStringList { u"ADRES"_s };
        QTest::newRow("exclude all")
            << QStringList() << abcd << u"ExAllBtn"_s << QStringList() << QStringList() << abcd
            << QStringList() << QStringList() << QStringList();
        // TEL goes from row 2 to row 1 and stays selected, so that a further click would move it
        // on.
        QTest::newRow("up") << QStringList() << abcd << u"UpBtn"_s << QStringList()
                            << QStringList { u"TEL"_s } << QStringList()
                            << QStringList { u"ADI"_s, u"TEL"_s, u"SOYADI"_s, u"ADRES"_s }
                            << QStringList() << QStringList { u"TEL"_s };
        QTest::newRow("first down swaps with the second")
            << QStringList() << abcd << u"DownBtn"_s << QStringList() << QStringList { u"ADI"_s }
            << QStringList() << QStringList { u"SOYADI"_s, u"ADI"_s, u"TEL"_s, u"ADRES"_s }
            << QStringList() << QStringList { u"ADI"_s };
        // At either end of the list a move has no effect, and the item keeps its selection.
        QTest::newRow("last down stays")
            << QStringList() << abcd << u"DownBtn"_s << QStringList() << QStringList { u"ADRES"_s }
            << QStringList() << abcd << QStringList() << QStringList { u"ADRES"_s };
        QTest::newRow("first up stays")
            << QStringList() << abcd << u"UpBtn"_s << QStringList() << QStringList { u"ADI"_s }
            << QStringList() << abcd << QStringList() << QStringList { u"ADI"_s };
        // Of two selected rows only the upper one moves: SOYADI goes from row 1 to row 0. ADRES
        // stays at row 3 and loses its selection.
        QTest::newRow("up moves the first selected")
            << QStringList() << abcd << u"UpBtn"_s << QStringList()
            << QStringList { u"SOYADI"_s, u"ADRES"_s } << QStringList()
            << QStringList { u"SOYADI"_s, u"ADI"_s, u"TEL"_s, u"ADRES"_s } << QStringList()
            << QStringList { u"SOYADI"_s };
    }
    // Fills the form, makes the row's selection, clicks its button and compares both lists.
    void moves()
    {
        QFETCH(QStringList, source);
        QFETCH(QStringList, chosen);
        QFETCH(QString, button);
        QFETCH(QStringList, selectSource);
        QFETCH(QStringList, selectChosen);
        TFAlanSec form(nullptr, nullptr);
        for (const QString &n : source)
            form.addAvailable(n);
        for (const QString &n : chosen)
            form.addChosen(n);
        // Selections are made after show(), and select() clears first, so whatever the form
        // selects while opening has no influence on the row.
        form.show();
        select(form.SrcList, selectSource);
        select(form.DstList, selectChosen);
        // The lookup goes by object name, so the texts in the "button" column must match the names
        // of the form's buttons.
        form.findChild<QPushButton *>(button)->click();
        // QTEST compares with the column of that name in the current row, which is why the
        // expected values are not fetched above.
        QTEST(namesOf(form.SrcList), "sourceAfter");
        QTEST(namesOf(form.DstList), "chosenAfter");
        QTEST(selectedOf(form.SrcList), "sourceSelected");
        QTEST(selectedOf(form.DstList), "chosenSelected");
        // The moving buttons follow what their source list holds.
        QCOMPARE(form.IncludeBtn->isEnabled(), form.SrcList->count() > 0);
        QCOMPARE(form.IncAllBtn->isEnabled(), form.SrcList->count() > 0);
        // "include all", for instance, empties the source list, so both buttons that take from it
        // are off while these two are on.
        QCOMPARE(form.ExcludeBtn->isEnabled(), form.DstList->count() > 0);
        QCOMPARE(form.ExAllBtn->isEnabled(), form.DstList->count() > 0);
    }

    void chooserStartsAndCloses()
    {
        TFAlanSec form(nullptr, nullptr);
        form.addAvailable(u"ADI"_s);
        form.show();
        QCOMPARE(form.windowTitle(), u"Alan Seçimi"_s);
        // No button was clicked yet: the states already have to fit the lists when the form opens.
        QVERIFY(form.IncludeBtn->isEnabled());
        QVERIFY(!form.ExcludeBtn->isEnabled());
        QVERIFY(!form.ExAllBtn->isEnabled());
        // A double click works as ">".
        QListWidgetItem *item = form.SrcList->item(0);
        // A double click with the mouse selects the row before its signal comes; as the signal is
        // emitted by hand here, the selection is too.
        item->setSelected(true);
        emit form.SrcList->itemDoubleClicked(item);
        QCOMPARE(namesOf(form.DstList), QStringList { u"ADI"_s });

        // exec() blocks, so the click is queued first. The same form is then run a second time and
        // closed with Esc, which must give the cancel result rather than the earlier OK.
        QTimer::singleShot(0, &form, [&] { form.OkBtn->click(); });
        QCOMPARE(form.exec(), int(TFAlanSec::mrOk));
        QTimer::singleShot(0, &form, [&] { QTest::keyClick(&form, Qt::Key_Escape); });
        QCOMPARE(form.exec(), int(TFAlanSec::mrCancel));
    }

    // Takes a header's columns into the chooser, rearranges them and puts them back on the same
    // header.
    void columnsOfAView()
    {
        QStandardItemModel model(2, 4);
        model.setHorizontalHeaderLabels({ u"Adı"_s, u"Soyadı"_s, u"Telefon"_s, u"Adres"_s });
        QTableView view;
        view.setModel(&model);
        QHeaderView *header = view.horizontalHeader();
        // hideSection() takes the logical index and hides Telefon. moveSection() takes visual
        // positions and brings Adres to the front, so the visible order becomes Adres, Adı,
        // Soyadı.
        header->hideSection(2);
        header->moveSection(3, 0);

        TFKolonD form(nullptr, nullptr);
        form.fillFromHeader(*header);
        form.show();
        QCOMPARE(form.windowTitle(), u"Kolon Dizayn"_s);
        QVERIFY(form.cbSiralama->isHidden());
        QVERIFY(form.Hepsi->isHidden());
        QVERIFY(form.lblSiralama->isHidden());
        // Hidden columns are the available ones; the visible ones are chosen, in the order seen on
        // the screen and not in that of the model.
        QCOMPARE(namesOf(form.SrcList), QStringList { u"Telefon"_s });
        QCOMPARE(namesOf(form.DstList), (QStringList { u"Adres"_s, u"Adı"_s, u"Soyadı"_s }));

        // Telefon is appended, giving Adres, Adı, Soyadı, Telefon. Taking Adres out leaves Adı,
        // Soyadı, Telefon, and moving Telefon up puts it before Soyadı.
        select(form.SrcList, { u"Telefon"_s });
        form.IncludeBtn->click();
        select(form.DstList, { u"Adres"_s });
        form.ExcludeBtn->click();
        select(form.DstList, { u"Telefon"_s });
        form.UpBtn->click();
        QCOMPARE(form.chosenNames(), (QStringList { u"Adı"_s, u"Telefon"_s, u"Soyadı"_s }));

        QTimer::singleShot(0, &form, [&] { form.OkBtn->click(); });
        QCOMPARE(form.exec(), int(TFAlanSec::mrOk));
        // The lists reach the header through this call, which the caller makes after the dialog
        // has ended with OK.
        form.applyToHeader(*header);
        QVERIFY(header->isSectionHidden(3));
        QVERIFY(!header->isSectionHidden(2));
        // logicalIndex() takes a visual position: the first column is Adı (0), then Telefon (2),
        // then Soyadı (1), matching the chosen list.
        QCOMPARE(header->logicalIndex(0), 0);
        QCOMPARE(header->logicalIndex(1), 2);
        QCOMPARE(header->logicalIndex(2), 1);
    }
};

QTEST_MAIN(TstGuiTFKolonD)
#include "tst_gui_tfkolond.moc"
