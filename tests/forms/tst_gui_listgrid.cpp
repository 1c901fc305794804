// The list grid on screen: the filter row and the header ask for a reopened query and the
// reopened rows show; multi-select, footers, the new-item row and the column chooser hook.
#include "core/tddsetmodel.h"
#include "forms/gui/listgrid.h"
#include "forms/listquery.h"
#include "tests/core/coresupport.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The field order is shared with the Column enum and with the value lists in fill(); a change in
// one has to be made in all three.
vp::TableDef listTable()
{
    using C = vp::ColumnKind;
    return { u"TLISTE"_s,
        { { u"LISTEID"_s, C::Integer, 0 }, { u"ADI"_s, C::Text, 30 }, { u"TUTAR"_s, C::Float, 0 },
            { u"ADET"_s, C::Integer, 0 } } };
}

// These numbers serve as column indexes in the table view, in the footers and in the group tree.
enum Column { IdColumn, NameColumn, AmountColumn, CountColumn };

// The expected results rest on these rows: TUTAR adds up to 147.5, ADET to 13, and just two names
// begin with "Ka".
void fill(TCorvanaDB &db)
{
    vp::ensureTable(db, listTable());
    const QStringList rows { u"1, 'Kaan', 10, 1"_s, u"2, 'Kamil', 12.5, 3"_s, u"3, 'Ali', 20, 2"_s,
        u"4, 'Ayla', 5, 1"_s, u"5, 'Veli', 100, 2"_s, u"6, 'Nur', 0, 4"_s };
    for (const QString &r : rows)
        db.execute(u"INSERT INTO TLISTE (LISTEID, ADI, TUTAR, ADET) VALUES ("_s + r + u')');
}

/// What the list form does with the grid's requests: the query rebuilt, the list reopened.
struct Owner
{
    TDDSet &list;
    // Kept between requests, so that a new sort order is applied with the last accepted filter
    // still in force.
    vp::ListQueryInput input;
    QStringList errors;
    // Each request is recorded before it is translated, so refused filters are counted here too.
    QList<vp::FilterGroup> criteria;

    // The handlers hold this object by pointer, so it must outlive the grid; the fixture declares
    // it first for that reason.
    void connect(vp::ListGrid &grid)
    {
        QObject::connect(
            &grid, &vp::ListGrid::filterChanged, &grid, [this](const vp::FilterGroup &c) {
                criteria << c;
                try {
                    // If the criteria cannot be translated, the exception comes before the
                    // assignment and the reopening, so both the former filter and the rows stay.
                    input.userFilter = vp::criteriaWhere(c, vp::filterFieldsOf(list));
                    vp::reopenList(vp::buildListQuery(input), list);
                } catch (const vp::ListQueryError &e) {
                    errors << e.message();
                }
            });
        QObject::connect(
            &grid, &vp::ListGrid::sortChanged, &grid, [this](const QList<vp::SortColumn> &columns) {
                // The list is closed before its order changes and then reopened from the kept
                // input.
                list.close();
                list.eOrder = vp::sortOrder(columns, vp::filterFieldsOf(list));
                vp::reopenList(vp::buildListQuery(input), list);
            });
    }
};

// Reads the display text from the view's model, so the tests compare what is shown, in the order
// it is shown.
QStringList column(const vp::ListGrid &grid, int c)
{
    QStringList values;
    const QAbstractItemModel *m = grid.view()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        values << m->index(r, c).data().toString();
    return values;
}

// Old text is selected and removed first, so the new text replaces it; Return then commits the
// filter.
void type(QLineEdit *editor, const QString &text)
{
    editor->setFocus();
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

void clickHeader(vp::ListGrid &grid, int c, Qt::KeyboardModifiers modifiers = {})
{
    // The middle of the section keeps the click away from the section's edges, where a drag would
    // resize the column. The position is relative to the viewport, so it stays right when the
    // header is scrolled.
    QHeaderView *h = grid.view()->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, modifiers,
        QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, 4));
}

void clickRow(vp::ListGrid &grid, int r, Qt::KeyboardModifiers modifiers = {})
{
    QTableView *v = grid.view();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, modifiers,
        v->visualRect(v->model()->index(r, NameColumn)).center());
}

} // namespace

// A macro and not a function, because the tests use its local variables and its checks must return
// from the test itself. The order counts: the list is opened before the grid receives it, and list
// and owner are declared before the grid so that they are destroyed after it.
#define VP_LIST_FIXTURE(engine)                                                                    \
    VP_CORE_FIXTURE(fx, engine);                                                                   \
    VP_VERIFY_SQL(fill(fx.sdm->DB));                                                               \
    TDDSet list(nullptr, fx.sdm.get());                                                            \
    list.eTableName = u"TLISTE"_s;                                                                 \
    list.eOrder = u"LISTEID"_s;                                                                    \
    list.addFields(listTable());                                                                   \
    Owner owner { list, {}, {}, {} };                                                              \
    owner.input.maxRows = u"1000"_s;                                                               \
    owner.input.literals = vp::SqlLiterals::of(fx.sdm->DB.dialect());                              \
    VP_VERIFY_SQL(vp::reopenList(vp::buildListQuery(owner.input), list));                          \
    vp::ListGrid grid;                                                                             \
    grid.resize(700, 400);                                                                         \
    grid.setDataSet(&list);                                                                        \
    owner.connect(grid);                                                                           \
    grid.show();                                                                                   \
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

// Most steps go through real mouse and key events. The grid only asks by signal, Owner reopens the
// list, and the result is read back from the grid.
class TstGuiListGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    void filterRowReopensTheList_data() { vp::test::engineRows("filter-row"); }
    void filterRowReopensTheList()
    {
        QFETCH(QString, engine);
        VP_LIST_FIXTURE(engine);
        QCOMPARE(column(grid, NameColumn).size(), 6);

        type(grid.filterEditor(NameColumn), u"Ka"_s);
        QCOMPARE(owner.criteria.size(), 1);
        QCOMPARE(owner.criteria.last().items.size(), std::size_t(1));
        QCOMPARE(owner.criteria.last().items[0].condition.fieldName.toUpper(), u"ADI"_s);
        // "Ka" becomes a prefix search that finds Kaan and Kamil. Both sides are compared in upper
        // case, so only the form of the condition is checked. With a filter set, the row limit is
        // dropped.
        QCOMPARE(list.eFilterUser.toUpper(), u" ([ADI]  LIKE  'KA%')"_s);
        QCOMPARE(list.eTop, QString());
        QCOMPARE(column(grid, NameColumn), (QStringList { u"Kaan"_s, u"Kamil"_s }));

        // A second column narrows the list further; leaving an editor unchanged asks nothing.
        type(grid.filterEditor(CountColumn), u"3"_s);
        QCOMPARE(column(grid, NameColumn), QStringList { u"Kamil"_s });
        grid.filterEditor(NameColumn)->setFocus();
        grid.filterEditor(CountColumn)->setFocus();
        QCOMPARE(owner.criteria.size(), 2);

        // A number column refuses letters: the message, and the list as it was.
        type(grid.filterEditor(AmountColumn), u"on"_s);
        QCOMPARE(owner.errors.size(), 1);
        QVERIFY(owner.errors.first().contains(u"geçerli bir sayı değil"_s));
        QCOMPARE(column(grid, NameColumn), QStringList { u"Kamil"_s });

        // Clearing also goes out as a filter request, with no items; the owner then builds an
        // unfiltered query and the limit of 1000 returns.
        grid.clearFilter();
        QCOMPARE(owner.criteria.last().items.size(), std::size_t(0));
        QCOMPARE(list.eTop, u"1000"_s);
        QCOMPARE(column(grid, NameColumn).size(), 6);
    }

    void headerClickAsksForAnOrder()
    {
        VP_LIST_FIXTURE(u"sqlite"_s);
        // A second listener beside the owner, which keeps the requests in the order they came.
        QList<QList<vp::SortColumn>> asked;
        connect(&grid, &vp::ListGrid::sortChanged, this,
            [&asked](const QList<vp::SortColumn> &c) { asked << c; });

        // A first click sorts ascending: the amounts 0, 5, 10, 12.5, 20, 100 belong to the ids 6,
        // 4, 1, 2, 3, 5.
        clickHeader(grid, AmountColumn);
        QCOMPARE(asked.last(), (QList<vp::SortColumn> { { u"TUTAR"_s, false } }));
        QCOMPARE(list.eOrder, u"[TUTAR]"_s);
        QCOMPARE(column(grid, IdColumn),
            (QStringList { u"6"_s, u"4"_s, u"1"_s, u"2"_s, u"3"_s, u"5"_s }));

        // A second click on the same column turns the order round, so id 5 with 100 comes first.
        clickHeader(grid, AmountColumn);
        QCOMPARE(list.eOrder, u"[TUTAR] DESC"_s);
        QCOMPARE(column(grid, IdColumn).first(), u"5"_s);

        // A plain click replaces the earlier order, a click with Shift adds to it. ADET 1 gives
        // Ayla and Kaan, ADET 2 gives Ali and Veli, each pair sorted by name.
        clickHeader(grid, CountColumn);
        clickHeader(grid, NameColumn, Qt::ShiftModifier);
        QCOMPARE(list.eOrder, u"[ADET],[ADI]"_s);
        QCOMPARE(column(grid, NameColumn),
            (QStringList { u"Ayla"_s, u"Kaan"_s, u"Ali"_s, u"Veli"_s, u"Kamil"_s, u"Nur"_s }));
        QCOMPARE(asked.size(), 4);
    }

    void multiSelect()
    {
        VP_LIST_FIXTURE(u"sqlite"_s);
        clickRow(grid, 0);
        clickRow(grid, 2, Qt::ControlModifier);
        QCOMPARE(grid.selectedRows(), (QList<int> { 0, 2 }));
        // Shift extends from the row last clicked, 2, up to 4, and row 0 stays selected from
        // before.
        clickRow(grid, 4, Qt::ShiftModifier);
        QCOMPARE(grid.selectedRows(), (QList<int> { 0, 2, 3, 4 }));
        grid.selectAllRows();
        QCOMPARE(grid.selectedRows().size(), 6);
        grid.clearSelectedRows();
        QCOMPARE(grid.selectedRows(), QList<int>());
    }

    void footersFollowTheReopenedRows()
    {
        VP_LIST_FIXTURE(u"sqlite"_s);
        grid.setFooterVisible(true);
        grid.setFooterKind(u"TUTAR"_s, vp::FooterKind::Sum);
        grid.setFooterKind(u"ADI"_s, vp::FooterKind::Count);
        grid.setFooterKind(u"ADET"_s, vp::FooterKind::Sum);
        // A float sum shows two decimals after a comma, an integer sum none, and a column without
        // a footer kind stays empty.
        QCOMPARE(grid.footerText(AmountColumn), u"147,50"_s);
        QCOMPARE(grid.footerText(NameColumn), u"6"_s);
        QCOMPARE(grid.footerText(CountColumn), u"13"_s);
        QCOMPARE(grid.footerText(IdColumn), QString());

        // The footers are worked out again from the rows left: 10 + 12.5 = 22.5 for Kaan and
        // Kamil.
        type(grid.filterEditor(NameColumn), u"Ka"_s);
        QCOMPARE(grid.footerText(AmountColumn), u"22,50"_s);
        QCOMPARE(grid.footerText(NameColumn), u"2"_s);
    }

    void groupingAndGroupFooters()
    {
        VP_LIST_FIXTURE(u"sqlite"_s);
        grid.setFooterKind(u"TUTAR"_s, vp::FooterKind::Sum);
        grid.setFooterKind(u"ADI"_s, vp::FooterKind::Count);
        QHeaderView *h = grid.view()->horizontalHeader();
        QAction *byColumn = nullptr;
        for (QAction *a : h->actions())
            if (a->objectName() == u"groupByColumn"_s)
                byColumn = a;
        QVERIFY(byColumn);
        // The header's command groups only while the group-by box is shown.
        h->setProperty("vpMenuSection", int(CountColumn));
        byColumn->trigger();
        QVERIFY(grid.groupFields().isEmpty());
        grid.setGroupByBoxVisible(true);
        byColumn->trigger();
        QCOMPARE(grid.groupFields(), QStringList { u"ADET"_s });
        QVERIFY(h->isSectionHidden(CountColumn));
        QVERIFY(grid.groupView()->isVisible());
        QVERIFY(!grid.view()->isVisible());

        // One group row per value, in the order of the list; the rows under it.
        const QAbstractItemModel *tree = grid.groupView()->model();
        // The model pointer is taken once and used to the end of the test, so the grid must keep
        // the same tree model when the list is reopened.
        const auto groups = [tree] {
            QStringList texts;
            for (int r = 0; r < tree->rowCount(); ++r)
                texts << tree->index(r, 0).data().toString();
            return texts;
        };
        // Groups come in the order their value first appears, not by size: ids 1 to 6 carry ADET
        // 1, 3, 2, 1, 2, 4. The number in brackets is the row count.
        QCOMPARE(groups(),
            QStringList(
                { u"ADET : 1 (2)"_s, u"ADET : 3 (1)"_s, u"ADET : 2 (2)"_s, u"ADET : 4 (1)"_s }));
        // The grouped column is left out of the tree. As it is the last one, the other enum values
        // still fit.
        QCOMPARE(tree->columnCount(), 3);
        const QModelIndex ones = tree->index(0, 0);
        QCOMPARE(tree->rowCount(ones), 2);
        QCOMPARE(tree->index(1, NameColumn, ones).data().toString(), u"Ayla"_s);
        grid.groupView()->expand(ones);
        grid.groupView()->setCurrentIndex(tree->index(1, NameColumn, ones));
        // Choosing Ayla in the tree moves the list to her row, the fourth, counted from 0.
        QCOMPARE(list.currentRow(), 3);

        // Group footers: the summaries of each group's own rows, under them.
        grid.setGroupFootersVisible(true);
        // The index is fetched anew after the footers are switched on, as a plain model index must
        // not be kept across a change of the model. The footer is one more child: rows 0 and 1 are
        // Ali and Veli, row 2 shows 20 + 100.
        const QModelIndex twos = tree->index(2, 0);
        QCOMPARE(tree->rowCount(twos), 3);
        QCOMPARE(tree->index(2, AmountColumn, twos).data().toString(), u"120,00"_s);
        QCOMPARE(tree->index(2, NameColumn, twos).data().toString(), u"2"_s);
        QCOMPARE(tree->index(2, IdColumn, twos).data().toString(), QString());

        // A reopened list keeps its grouping over the rows it now holds.
        type(grid.filterEditor(NameColumn), u"Ka"_s);
        QCOMPARE(groups(), QStringList({ u"ADET : 1 (1)"_s, u"ADET : 3 (1)"_s }));
        // Only Kaan is left in the first group, so its footer moves up to row 1.
        QCOMPARE(tree->index(1, AmountColumn, tree->index(0, 0)).data().toString(), u"10,00"_s);
        grid.setGroupFootersVisible(false);
        QCOMPARE(tree->rowCount(tree->index(0, 0)), 1);

        grid.clearGrouping();
        QVERIFY(grid.groupFields().isEmpty());
        QVERIFY(!h->isSectionHidden(CountColumn));
        QVERIFY(grid.view()->isVisible());
        QVERIFY(!grid.groupView()->isVisible());
    }

    void newItemRow()
    {
        VP_LIST_FIXTURE(u"sqlite"_s);
        grid.setNewItemRowVisible(true);
        QVERIFY(grid.newItemButton()->isVisible());
        QList<int> started;
        connect(&grid, &vp::ListGrid::newRowStarted, this, [&started](int r) { started << r; });

        // Inserting is off by default in a list.
        QTest::mouseClick(grid.newItemButton(), Qt::LeftButton);
        QCOMPARE(list.recordCount(), 6);
        QVERIFY(started.isEmpty());

        // Without the key counter the row cannot start: a message, and the list as it was.
        QStringList failures;
        connect(&grid, &vp::ListGrid::newRowFailed, this,
            [&failures](const QString &m) { failures << m; });
        // Inserting is allowed now but the counter table does not exist yet, so the start fails;
        // the list must be back in Browse with no half-made row.
        grid.setInsertingAllowed(true);
        QTest::mouseClick(grid.newItemButton(), Qt::LeftButton);
        QCOMPARE(failures.size(), 1);
        QCOMPARE(list.recordCount(), 6);
        QCOMPARE(list.state(), vp::DataSetState::Browse);

        VP_VERIFY_SQL(vp::ensureTable(fx.sdm->DB, vp::tables::sayaclar()));
        QTest::mouseClick(grid.newItemButton(), Qt::LeftButton);
        QCOMPARE(list.state(), vp::DataSetState::Insert);
        QCOMPARE(list.recordCount(), 7);
        // The new row comes after the six existing ones, so its index is 6; cancelling takes it
        // away again.
        QCOMPARE(started, QList<int> { 6 });
        QCOMPARE(grid.view()->currentIndex().row(), 6);
        QCOMPARE(grid.view()->model()->rowCount(), 7);
        list.cancel();
        QCOMPARE(grid.view()->model()->rowCount(), 6);
    }

    // No data set is needed: the action only has to sit on the header and pass the request on as a
    // signal.
    void columnChooserHook()
    {
        vp::ListGrid grid;
        int asked = 0;
        connect(&grid, &vp::ListGrid::columnChooserRequested, this, [&asked]() { ++asked; });
        QVERIFY(grid.view()->horizontalHeader()->actions().contains(grid.columnChooserAction()));
        grid.columnChooserAction()->trigger();
        QCOMPARE(asked, 1);
    }
};

// The class is declared in a source file, so the moc output has to be included below for its
// signals and slots to link.
QTEST_MAIN(TstGuiListGrid)
#include "tst_gui_listgrid.moc"
