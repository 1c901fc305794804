// The values of one field over the selected rows of a grid, through proxy models and in row order.
#include "core/gui/gridselection.h"
#include "core/tabledefs.h"
#include "core/tddset.h"
#include "core/tddsetmodel.h"
#include "tests/support/testdatabase.h"

#include <QSortFilterProxyModel>
#include <QTableView>
#include <QtTest>

using namespace Qt::StringLiterals;

// Fills a small table, shows it through a model and a sorting proxy in a view, and asks
// SelectedFieldValues for a comma-separated list. The proxy makes view rows and data rows differ,
// so the result shows which order is used. The same string is passed to each call, so what an
// earlier call left in it must be overwritten.
class TstGridSelection : public QObject
{
    Q_OBJECT

private slots:
    void selectedValues()
    {
        VP_TEST_DATABASE(db, u"sqlite"_s);
        std::unique_ptr<vp::sql::SqlConnection> c = db->connect();
        vp::ensureTable(*c,
            { u"FATURA"_s,
                { { u"FATURAID"_s, vp::ColumnKind::Integer },
                    { u"NO"_s, vp::ColumnKind::Text, 10 } } });
        // Both %1 markers take the same number, so 11 gives the row (11, 'F11').
        for (int id : { 11, 12, 13, 14 })
            VP_VERIFY_SQL(
                c->execute(u"INSERT INTO FATURA (FATURAID, NO) VALUES (%1, 'F%1')"_s.arg(id)));
        // The set gets a bare pointer to the connection, which c still owns. Locals are destroyed
        // in reverse order, so view, proxy, model and set go before the connection.
        TDDSet set;
        set.setConnection(c.get());
        set.eTableName = u"FATURA"_s;
        set.eOrder = u"FATURAID"_s;
        VP_VERIFY_SQL(set.open());
        TDDSetModel model(&set);
        // Shown newest first, so the selection's order differs from the rows'.
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.sort(0, Qt::DescendingOrder);
        QTableView view;
        view.setModel(&proxy);
        view.setSelectionMode(QAbstractItemView::MultiSelection);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);

        // With no row selected the old text has to be cleared, not left alone.
        QString text = u"stale"_s;
        SelectedFieldValues(view, u"FATURAID"_s, text);
        QCOMPARE(text, QString());

        // The proxy shows 14, 13, 12, 11, so its rows 0 and 2 are 14 and 12; the expected 12,14
        // follows the order of the data.
        for (int row : { 0, 2 })
            view.selectionModel()->select(
                proxy.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        SelectedFieldValues(view, u"FATURAID"_s, text);
        QCOMPARE(text, u"12,14"_s);
        // The field name is matched without regard to case: "no" finds NO.
        SelectedFieldValues(view, u"no"_s, text);
        QCOMPARE(text, u"F12,F14"_s);
        // An unknown field gives an empty text although two rows are still selected.
        SelectedFieldValues(view, u"YOK"_s, text);
        QCOMPARE(text, QString());
    }
};

QTEST_MAIN(TstGridSelection)
#include "tst_gridselection.moc"
