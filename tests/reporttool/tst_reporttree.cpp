// The report tree: categories and reports from RT_REPORTS, hidden by report rights, and every
// change (new, rename, move, reorder, delete, clone) in the table at once, as a second
// connection sees it.
#include "reports/tool/reporttree.h"
#include "tests/reporttool/reporttoolsupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using vp::reporttool::ReportTree;
using vp::reporttool::ReportTreeNode;

namespace {

const QString Setup = u"NEMRASETUP"_s;

QString guid(int n) { return u"{00000000-0000-0000-0000-%1}"_s.arg(n, 12, 10, QChar(u'0')); }

void addRow(vp::sql::SqlConnection &c, int n, const QString &title, int type, int master = 0,
    int order = 0, int module = 8)
{
    c.execute(u"INSERT INTO NEMRASETUP..RT_REPORTS ([GUID], TITLE, REPORTTYPE, MASTERGUID, "
              "ORDERNO, MODULEID, [SQL], RPRNAME) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
        { guid(n), title, type, master ? guid(master) : QString(), order, module,
            u"SELECT %1 AS N"_s.arg(n), u"R%1.RPR"_s.arg(n) });
}

int reportId(vp::sql::SqlConnection &c, int n)
{
    return c.scalar(u"SELECT REPORTID FROM NEMRASETUP..RT_REPORTS WHERE [GUID] = ?"_s, { guid(n) })
        .toInt();
}

void addRight(vp::sql::SqlConnection &c, const QString &code, int rights, const QVariant &id)
{
    c.execute(
        u"INSERT INTO NEMRASETUP..RT_USERRIGHTS (USERCODE, RIGHTS, REPORTID) VALUES (?, ?, ?)"_s,
        { code, rights, id });
}

/// The tree as text: titles depth first, a child indented by two blanks per level.
QString shape(const ReportTree &tree)
{
    QStringList out;
    for (ReportTreeNode *n : tree.depthFirst()) {
        int depth = 0;
        for (ReportTreeNode *p = n->parent; p; p = p->parent)
            ++depth;
        out << QString(depth * 2, u' ') + n->title;
    }
    return out.join(u'|');
}

/// A category "Satış" (1) with the reports "Günlük" (2) and "Aylık" (3), a category "Kasa" (4)
/// and a report "Yetim" (5) whose parent is no row.
void createTree(vp::sql::SqlConnection &c)
{
    addRow(c, 1, u"Satış"_s, 0, 0, 0);
    addRow(c, 2, u"Günlük"_s, 1, 1, 1);
    addRow(c, 3, u"Aylık"_s, 1, 1, 2);
    addRow(c, 4, u"Kasa"_s, 0, 0, 3);
    addRow(c, 5, u"Yetim"_s, 1, 99, 4);
}

QVariantMap row(vp::sql::SqlConnection &c, const QString &g)
{
    return vp::test::reportRow(c, Setup, g);
}

} // namespace

class TestReportTree : public QObject
{
    Q_OBJECT

private slots:
    void rightsHideReports_data() { vp::test::engineRows("tree"); }
    void rightsHideReports()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        auto &c = fx.sdm->DB;
        VP_VERIFY_SQL(createTree(c));
        VP_VERIFY_SQL(addRow(c, 6, u"Başka Modül"_s, 1, 0, 5, 9));
        // Günlük hidden from KASA; Aylık may only be run; a rights row without a report and
        // another code's denial hide nothing.
        VP_VERIFY_SQL(addRight(c, u"KASA"_s, 0, reportId(c, 2)));
        VP_VERIFY_SQL(addRight(c, u"KASA"_s, 1, reportId(c, 3)));
        VP_VERIFY_SQL(addRight(c, u"KASA"_s, 0, QVariant()));
        VP_VERIFY_SQL(addRight(c, u"MUDUR"_s, 0, reportId(c, 4)));

        ReportTree tree(*fx.sdm);
        VP_VERIFY_SQL(tree.open(c, Setup, u"KASA"_s, 8));
        QCOMPARE(shape(tree), u"Satış|  Aylık|Kasa|Yetim"_s);
        VP_VERIFY_SQL(tree.open(c, Setup, u"MUDUR"_s, 8));
        QCOMPARE(shape(tree), u"Satış|  Günlük|  Aylık|Yetim"_s);
        QVERIFY(tree.findByGuid(guid(2))->isReport());
        QVERIFY(!tree.findByGuid(guid(1))->isReport());

        // Without the design right nothing of the report changes, and the table stays.
        VP_VERIFY_SQL(tree.open(c, Setup, u"KASA"_s, 8));
        ReportTreeNode *monthly = tree.findByGuid(guid(3));
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, tree.rename(monthly, u"Yeni Ad"_s));
        QCOMPARE(monthly->title, u"Aylık"_s);
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, tree.moveLeft(monthly));
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, tree.cloneReport(monthly, u"Kopya"_s));
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, tree.deleteNode(monthly));
        QCOMPARE(shape(tree), u"Satış|  Aylık|Kasa|Yetim"_s);
        QCOMPARE(row(c, guid(3)).value(u"TITLE"_s).toString(), u"Aylık"_s);
        QCOMPARE(row(c, guid(3)).value(u"MASTERGUID"_s).toString(), guid(1));
        QCOMPARE(vp::test::reportRows(c, Setup), 6);
    }

    void changesReachTheTableAtOnce_data() { vp::test::engineRows("tree"); }
    void changesReachTheTableAtOnce()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        VP_VERIFY_SQL(createTree(fx.sdm->DB));
        std::unique_ptr<vp::sql::SqlConnection> other;
        VP_VERIFY_SQL(other = fx.db->connect());

        ReportTree tree(*fx.sdm);
        VP_VERIFY_SQL(tree.open(fx.sdm->DB, Setup, u"KASA"_s, 8));
        ReportTreeNode *sales = tree.findByGuid(guid(1));
        ReportTreeNode *daily = tree.findByGuid(guid(2));

        // A new sub-category with a report focused stands beside the report; it is written on
        // its first rename.
        ReportTreeNode *sub = tree.newCategory(daily, true);
        QCOMPARE(sub->parent, sales);
        QVERIFY(row(*other, sub->guid).isEmpty());
        VP_VERIFY_SQL(tree.rename(sub, u"Özet 'Raporlar'"_s));
        QVariantMap r = row(*other, sub->guid);
        QCOMPARE(r.value(u"TITLE"_s).toString(), u"Özet 'Raporlar'"_s);
        QCOMPARE(r.value(u"MASTERGUID"_s).toString(), guid(1));
        QCOMPARE(r.value(u"REPORTTYPE"_s).toInt(), 0);
        QCOMPARE(r.value(u"MODULEID"_s).toInt(), 8);
        QCOMPARE(r.value(u"ORDERNO"_s).toInt(), 3);

        ReportTreeNode *report = tree.newReport(sub);
        QCOMPARE(report->parent, sub);
        VP_VERIFY_SQL(tree.rename(report, u"Haftalık"_s));
        QCOMPARE(row(*other, report->guid).value(u"REPORTTYPE"_s).toInt(), 1);

        // Moves: the first child does not go up, the last not down; every place that changed
        // is in the table.
        QVERIFY(!tree.moveUp(daily));
        ReportTreeNode *kasa = tree.findByGuid(guid(4));
        ReportTreeNode *orphan = tree.findByGuid(guid(5));
        QVERIFY(!tree.moveDown(orphan));
        VP_VERIFY_SQL(QVERIFY(tree.moveDown(daily)));
        QCOMPARE(
            shape(tree), u"Satış|  Aylık|  Günlük|  Özet 'Raporlar'|    Haftalık|Kasa|Yetim"_s);
        VP_VERIFY_SQL(QVERIFY(tree.moveLeft(report)));
        QCOMPARE(report->parent, sales);
        QCOMPARE(row(*other, report->guid).value(u"MASTERGUID"_s).toString(), guid(1));
        VP_VERIFY_SQL(QVERIFY(tree.moveLeft(report)));
        QCOMPARE(report->parent, nullptr);
        QCOMPARE(row(*other, report->guid).value(u"MASTERGUID"_s).toString(), QString());
        QVERIFY(!tree.dropOnto(kasa, orphan));
        QVERIFY(!tree.dropOnto(sales, sub));
        VP_VERIFY_SQL(QVERIFY(tree.dropOnto(orphan, kasa)));
        QCOMPARE(row(*other, guid(5)).value(u"MASTERGUID"_s).toString(), guid(4));
        VP_VERIFY_SQL(QVERIFY(tree.moveUp(kasa)));

        const QString expected = shape(tree);
        ReportTree again(*fx.sdm);
        VP_VERIFY_SQL(again.open(*other, Setup, u"KASA"_s, 8));
        QCOMPARE(shape(again), expected);

        // "Sıralamayı Düzenle" numbers every row depth first in one sequence.
        VP_VERIFY_SQL(tree.reorderAll());
        const auto all = tree.depthFirst();
        for (size_t i = 0; i < all.size(); ++i)
            QCOMPARE(row(*other, all[i]->guid).value(u"ORDERNO"_s).toInt(), int(i));

        // A clone: new GUID, typed title, no .rpr name, the rest of the row.
        QString copy;
        VP_VERIFY_SQL(copy = tree.cloneReport(daily, u"Kopyası - Günlük"_s));
        const QVariantMap source = row(*other, guid(2));
        const QVariantMap cloned = row(*other, copy);
        QCOMPARE(cloned.value(u"TITLE"_s).toString(), u"Kopyası - Günlük"_s);
        QVERIFY(cloned.value(u"RPRNAME"_s).isNull());
        QVERIFY(cloned.value(u"REPORTID"_s) != source.value(u"REPORTID"_s));
        for (const QString &column : { u"SQL"_s, u"MASTERGUID"_s, u"REPORTTYPE"_s, u"MODULEID"_s })
            QCOMPARE(cloned.value(column), source.value(column));
        QVERIFY(!tree.findByGuid(copy));

        // Deleting a category takes its children out of the view; their rows stay and show at
        // the top when the tree is read again.
        VP_VERIFY_SQL(tree.deleteNode(sales));
        QVERIFY(row(*other, guid(1)).isEmpty());
        QVERIFY(!row(*other, guid(3)).isEmpty());
        QVERIFY(!tree.findByGuid(guid(3)));
        VP_VERIFY_SQL(tree.reopen());
        QCOMPARE(tree.findByGuid(guid(3))->parent, nullptr);
        QCOMPARE(tree.findByGuid(copy)->parent, nullptr);
    }

    void aFailedMoveLeavesTheTable_data() { vp::test::engineRows("tree"); }
    void aFailedMoveLeavesTheTable()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        VP_VERIFY_SQL(createTree(fx.sdm->DB));
        const auto snapshot = [&] {
            QStringList rows;
            QSqlQuery q = fx.sdm->DB.query(
                u"SELECT [GUID], MASTERGUID, ORDERNO FROM NEMRASETUP..RT_REPORTS ORDER BY [GUID]"_s);
            while (q.next())
                rows << q.value(0).toString() + q.value(1).toString() + q.value(2).toString();
            return rows;
        };
        const QStringList before = snapshot();
        // Each statement on the report table fails in turn; the program's own reads around a
        // transaction (its log setting) are left alone.
        for (int failAt = 0;; ++failAt) {
            ReportTree tree(*fx.sdm);
            VP_VERIFY_SQL(tree.open(fx.sdm->DB, Setup, QString(), 8));
            int seen = 0;
            fx.sdm->DB.onWillExecute = [&](vp::sql::SqlConnection &, const QString &tsql) {
                if (tsql.contains(u"RT_REPORTS"_s) && seen++ == failAt)
                    throw vp::sql::SqlError(u"Test: statement %1 fails"_s.arg(failAt));
            };
            bool thrown = false;
            try {
                // Kasa to the top: every row before it changes its place.
                tree.moveUp(tree.findByGuid(guid(4)));
            } catch (const vp::sql::SqlError &) {
                thrown = true;
            }
            fx.sdm->DB.onWillExecute = nullptr;
            if (seen <= failAt) {
                QVERIFY(!thrown);
                QVERIFY(failAt >= 8);
                break;
            }
            QVERIFY(thrown);
            QCOMPARE(snapshot(), before);
        }
    }

    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("found");
        QTest::newRow("prefix") << u"gün"_s << 0 << false << 2;
        QTest::newRow("wildcard") << u"%ık"_s << 0 << false << 3;
        QTest::newRow("from the focused node") << u"%"_s << 4 << false << 4;
        QTest::newRow("next after the focused") << u"%m"_s << 3 << true << 5;
        QTest::newRow("next wraps to the top") << u"Satış"_s << 3 << true << 1;
        QTest::newRow("nothing") << u"Yok"_s << 2 << true << 0;
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(int, from);
        QFETCH(bool, next);
        QFETCH(int, found);
        VP_TOOL_FIXTURE(fx, u"sqlite"_s);
        VP_VERIFY_SQL(createTree(fx.sdm->DB));
        ReportTree tree(*fx.sdm);
        VP_VERIFY_SQL(tree.open(fx.sdm->DB, Setup, QString(), 8));
        ReportTreeNode *start = from ? tree.findByGuid(guid(from)) : nullptr;
        ReportTreeNode *hit = next ? tree.searchNext(typed, start) : tree.search(typed, start);
        QCOMPARE(hit ? hit->guid : QString(), found ? guid(found) : QString());
    }
};

QTEST_GUILESS_MAIN(TestReportTree)
#include "tst_reporttree.moc"
