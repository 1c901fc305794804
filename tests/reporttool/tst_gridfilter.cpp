// A report grid's own filter and sort as SQL: the WHERE text of the filter tree and the SQL of
// the grid's query, run on each engine; the grid's own filtering of the rows it holds keeps the
// rows the database keeps.
#include "reports/tool/gridfilter.h"
#include "reports/tool/gridview.h"
#include "tests/reporttool/reporttoolsupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::reporttool;
using vp::report::FieldType;

namespace {

// Checks that a filter tree means the same thing as SQL and in memory. filterOf builds the tree
// for a case name, GridFilterWhere turns it into a WHERE text, GridFilterMatches applies it to
// rows already read, and gridWhere holds both results against one list of IDs from the four rows
// of createData. The case name is the only link between gridWhere_data and filterOf, so the two
// have to be changed together. querySql needs no database and compares generated SQL as text.
const QString Base = u"SELECT ID, AD, TUTAR, TARIH, SAAT, AKTIF FROM GRIDDATA"_s;

void createData(vp::sql::SqlConnection &c)
{
    c.execute(u"CREATE TABLE GRIDDATA (ID INT NOT NULL PRIMARY KEY, AD NVARCHAR(50), TUTAR FLOAT, "
              "TARIH DATETIME, SAAT DATETIME, AKTIF BIT)"_s);
    // The dialect writes the date literals, so the same INSERT statements serve each engine.
    const auto at = [&c](int day, int h, int m) {
        return c.dialect().dateTimeLiteral(QDateTime(QDate(2024, 3, day), QTime(h, m)));
    };
    // Rows 1 and 3 share the time 14:30 on different days, which lets the time case show that the
    // day is ignored.
    c.execute(u"INSERT INTO GRIDDATA VALUES (1, 'abc', 1.5, %1, %2, 1)"_s.arg(
        at(1, 0, 0), at(1, 14, 30)));
    c.execute(
        u"INSERT INTO GRIDDATA VALUES (2, 'abd', 2, %1, %2, 0)"_s.arg(at(2, 0, 0), at(2, 9, 0)));
    c.execute(u"INSERT INTO GRIDDATA VALUES (3, 'xyz', 3.25, %1, %2, 1)"_s.arg(
        at(3, 0, 0), at(3, 14, 30)));
    // A row of blanks: NULL compares to nothing, also under NOT.
    c.execute(u"INSERT INTO GRIDDATA VALUES (4, NULL, NULL, NULL, NULL, NULL)"_s);
}

GridFilterCondition cond(const QString &field, FieldType type, const QString &op,
    const QVariant &value, const QVariant &value2 = {})
{
    GridFilterCondition c;
    c.field = field;
    c.type = type;
    c.op = op;
    c.value = value;
    c.value2 = value2;
    // The second value alone decides whether the condition is a pair, so BETWEEN has to be given a
    // valid value2.
    c.pair = value2.isValid();
    return c;
}

/// The filters of the cases, by name.
GridFilter filterOf(const QString &name)
{
    // A name that matches no branch returns the filter as constructed, so a misspelled case would
    // run with an empty tree.
    GridFilter f;
    GridFilterList &r = f.root;
    if (name == u"text-equal"_s) {
        // Equality on text is a prefix search: 'ab' becomes LIKE 'ab%' and finds both abc and abd.
        r.addCondition(cond(u"AD"_s, FieldType::Text, u"="_s, u"ab"_s));
    } else if (name == u"text-not-equal"_s) {
        r.addCondition(cond(u"AD"_s, FieldType::Text, u"<>"_s, u"abc"_s));
    } else if (name == u"text-less"_s) {
        r.addCondition(cond(u"AD"_s, FieldType::Text, u"<"_s, u"abd"_s));
    } else if (name == u"text-between"_s) {
        r.addCondition(cond(u"AD"_s, FieldType::Text, u"BETWEEN"_s, u"abc"_s, u"abd"_s));
    } else if (name == u"float-range"_s) {
        // The lower bound is text with a decimal comma and the upper one a double; they have to
        // come out as 1.5 and 2.
        r.addCondition(cond(u"TUTAR"_s, FieldType::Float, u"BETWEEN"_s, u"1,5"_s, 2.0));
    } else if (name == u"float-refused"_s) {
        // A value that is no number has to raise an error in both evaluations and must not reach
        // the SQL text.
        r.addCondition(cond(u"TUTAR"_s, FieldType::Float, u"="_s, u"1) OR (1=1"_s));
    } else if (name == u"date-equal"_s) {
        r.addCondition(cond(u"TARIH"_s, FieldType::DateTime, u"="_s, QDate(2024, 3, 2)));
    } else if (name == u"date-range"_s) {
        r.addCondition(cond(
            u"TARIH"_s, FieldType::DateTime, u"BETWEEN"_s, QDate(2024, 3, 2), QDate(2024, 3, 3)));
    } else if (name == u"time"_s || name == u"midnight"_s) {
        // The hh:mm display format makes this a comparison of the time of day. 14:30 fits rows 1
        // and 3, and ID < 3 leaves row 1. With 00:00 the time condition drops out of the SQL
        // altogether, so rows 1 and 2 remain.
        GridFilterCondition c = cond(u"SAAT"_s, FieldType::DateTime, u"="_s,
            QDateTime(QDate(2024, 3, 1), name == u"time"_s ? QTime(14, 30) : QTime(0, 0)));
        c.displayFormat = u"hh:mm"_s;
        r.addCondition(c);
        r.addCondition(cond(u"ID"_s, FieldType::Integer, u"<"_s, 3));
    } else if (name == u"boolean-true"_s) {
        r.addCondition(cond(u"AKTIF"_s, FieldType::Integer, u"="_s, true));
    } else if (name == u"boolean-false"_s) {
        r.addCondition(cond(u"AKTIF"_s, FieldType::Integer, u"="_s, false));
    } else if (name == u"true-typed-by-the-user"_s) {
        // The value resembles a piece of SQL but is plain data: its quotes are doubled, and each
        // row with a non-null AD differs from it.
        r.addCondition(cond(u"AD"_s, FieldType::Text, u"<>"_s, u"= 'True'"_s));
    } else if (name == u"or-root"_s) {
        r.connector = GridFilterConnector::Or;
        r.addCondition(cond(u"ID"_s, FieldType::Integer, u"="_s, 1));
        r.addCondition(cond(u"ID"_s, FieldType::Integer, u"="_s, 3));
    } else if (name == u"not-and-root"_s) {
        // Row 1 fails ID > 1 and row 2 fails AKTIF <> 0, so NOT keeps both. Row 3 meets both
        // conditions and is dropped. For row 4 the AND is unknown because AKTIF is NULL, and NOT
        // of unknown is still unknown, so it is dropped too.
        r.connector = GridFilterConnector::NotAnd;
        r.addCondition(cond(u"ID"_s, FieldType::Integer, u">"_s, 1));
        r.addCondition(cond(u"AKTIF"_s, FieldType::Integer, u"="_s, true));
    } else if (name == u"nested"_s) {
        r.addCondition(cond(u"AKTIF"_s, FieldType::Integer, u"="_s, true));
        // addList returns a reference to the list inside the tree, so what is added to n appears
        // as a bracketed group under the root.
        GridFilterList &n = r.addList(GridFilterConnector::Or);
        n.addCondition(cond(u"ID"_s, FieldType::Integer, u"="_s, 1));
        n.addCondition(cond(u"ID"_s, FieldType::Integer, u"="_s, 2));
    } else if (name == u"blanks"_s) {
        // An expression without a value compares with blank: <> turns into IS NOT NULL, while the
        // >= condition below has no such form and is left out of the SQL.
        GridFilterCondition c = cond(u"AD"_s, FieldType::Text, u"<>"_s, QVariant());
        c.expression = true;
        r.addCondition(c);
        GridFilterCondition relative = cond(u"TARIH"_s, FieldType::DateTime, u">="_s, QVariant());
        relative.expression = true;
        r.addCondition(relative);
    } else if (name == u"inactive"_s) {
        // The condition would keep row 1 alone; with the filter switched off all four rows stay,
        // the row of NULLs included.
        r.addCondition(cond(u"ID"_s, FieldType::Integer, u"="_s, 1));
        f.active = false;
    }
    return f;
}

} // namespace

class TestGridFilter : public QObject
{
    Q_OBJECT

private slots:
    void gridWhere_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("where");
        QTest::addColumn<QList<int>>("rows");
        for (const QString &e : vp::test::testEngines()) {
            const auto row
                = [&e](const char *name) -> QTestData & { return vp::test::newEngineRow(e, name); };
            // The texts are compared character by character, so the leading and doubled blanks are
            // part of the expectation.
            row("text-equal") << u" (AD  LIKE  'ab%')"_s << QList<int> { 1, 2 };
            row("text-not-equal") << u" (AD <> 'abc')"_s << QList<int> { 2, 3 };
            row("text-less") << u" (AD < 'abd')"_s << QList<int> { 1 };
            row("text-between") << u" (AD BETWEEN 'abc' AND 'abd')"_s << QList<int> { 1, 2 };
            row("float-range") << u" (TUTAR BETWEEN 1.5 AND 2)"_s << QList<int> { 1, 2 };
            // An empty WHERE text is the mark that lets gridWhere accept an error; the inactive
            // case has one too but expects rows.
            row("float-refused") << QString() << QList<int> {};
            // The {d:...} marks are placeholders that gridWhere replaces with the date literal of
            // the engine under test.
            row("date-equal") << u" (TARIH= {d:2024-03-02})"_s << QList<int> { 2 };
            row("date-range") << u" (TARIH BETWEEN {d:2024-03-02} AND {d:2024-03-03})"_s
                              << QList<int> { 2, 3 };
            // CONVERT with style 8 gives hh:mm:ss, and the first five characters of that are the
            // 14:30 compared here.
            row("time")
                << u" ( SUBSTRING(CONVERT(NVARCHAR(10),SAAT,8),1,5)= '14:30') AND  (ID < '3')"_s
                << QList<int> { 1 };
            row("midnight") << u" (ID < '3')"_s << QList<int> { 1, 2 };
            row("boolean-true") << u" (AKTIF <> 0)"_s << QList<int> { 1, 3 };
            row("boolean-false") << u" (AKTIF = 0)"_s << QList<int> { 2 };
            row("true-typed-by-the-user") << u" (AD <> '= ''True''')"_s << QList<int> { 1, 2, 3 };
            row("or-root") << u" (ID = '1') OR  (ID = '3')"_s << QList<int> { 1, 3 };
            row("not-and-root") << u"NOT ( (ID > '1') AND  (AKTIF <> 0))"_s << QList<int> { 1, 2 };
            row("nested") << u" (AKTIF <> 0) AND  ( (ID = '1') OR  (ID = '2'))"_s
                          << QList<int> { 1 };
            row("blanks") << u" (AD IS NOT NULL)"_s << QList<int> { 1, 2, 3 };
            row("inactive") << QString() << QList<int> { 1, 2, 3, 4 };
        }
    }
    void gridWhere()
    {
        QFETCH(QString, engine);
        QFETCH(QString, where);
        QFETCH(QList<int>, rows);
        VP_TEST_DATABASE(db, engine);
        auto c = db->connect();
        VP_VERIFY_SQL(createData(*c));
        // The data tag carries the engine before the first slash; what follows is the name
        // filterOf knows.
        const QString name = QString::fromLatin1(QTest::currentDataTag()).section(u'/', 1);
        const GridFilter filter = filterOf(name);
        // Every row as the grid holds it out of grid mode, filtered by the grid itself.
        QList<QVariantMap> held;
        {
            QSqlQuery all;
            VP_VERIFY_SQL(all = c->query(Base + u" ORDER BY ID"_s));
            while (all.next()) {
                QVariantMap row;
                // Keys are upper-cased because the filters name their fields that way and
                // QVariantMap looks them up case-sensitively.
                for (int i = 0; i < all.record().count(); ++i)
                    row.insert(all.record().fieldName(i).toUpper(), all.value(i));
                held << row;
            }
        }
        QCOMPARE(held.size(), 4);
        QList<int> kept;
        // The message is kept instead of failing at once, because the refused case needs both
        // evaluations to throw the same text.
        QString refused;
        try {
            for (const QVariantMap &row : held) {
                if (GridFilterMatches(
                        filter, [&row](const QString &field) { return row.value(field); }))
                    kept << row.value(u"ID"_s).toInt();
            }
        } catch (const vp::sql::SqlError &e) {
            refused = e.message();
        }
        QString built;
        try {
            built = GridFilterWhere(filter, c->dialect());
        } catch (const vp::sql::SqlError &e) {
            // Only a case without an expected WHERE text may end here, and the exact message then
            // singles out the refused number.
            QVERIFY2(where.isEmpty(), qPrintable(e.message()));
            QCOMPARE(e.message(), u"TUTAR alanına bir sayı yazılmalıdır: 1) OR (1=1"_s);
            QCOMPARE(refused, e.message());
            return;
        }
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        // The grid's own filtering keeps the rows that the database keeps.
        QCOMPARE(kept, rows);
        QString expected = where;
        expected.replace(u"{d:2024-03-02}"_s, c->dialect().dateLiteral(QDate(2024, 3, 2)));
        expected.replace(u"{d:2024-03-03}"_s, c->dialect().dateLiteral(QDate(2024, 3, 3)));
        QCOMPARE(built, expected);
        QSqlQuery q;
        // Ordering by ID lets the IDs found be compared with the expected list position by
        // position.
        VP_VERIFY_SQL(q = c->query(DataBoundQuerySql(Base, built, u"ID"_s)));
        QList<int> found;
        while (q.next())
            found << q.value(0).toInt();
        QCOMPARE(found, rows);
    }

    void querySql()
    {
        // Without filter and sort the statement is not wrapped, but a trailing blank remains.
        // Either one of them is enough to wrap it as T.
        QCOMPARE(DataBoundQuerySql(u"SELECT 1"_s, QString(), QString()), u"SELECT 1 "_s);
        QCOMPARE(DataBoundQuerySql(u"SELECT 1"_s, QString(), u"A,B DESC"_s),
            u"SELECT TOP 100 PERCENT * FROM (SELECT 1) T  ORDER BY A,B DESC"_s);
        QCOMPARE(DataBoundQuerySql(u"SELECT 1"_s, u" (A = '1')"_s, QString()),
            u"SELECT TOP 100 PERCENT * FROM (SELECT 1) T WHERE 1=1 AND  (A = '1') "_s);
        QCOMPARE(DataBoundQuerySql(u"SELECT 1"_s, u" (A = '1')"_s, u"A"_s),
            u"SELECT TOP 100 PERCENT * FROM (SELECT 1) T WHERE 1=1 AND  (A = '1')  ORDER BY A"_s);

        GridTableView view(GridTableView::Mode::Plain);
        GridColumn &a = view.createColumn(u"A"_s);
        GridColumn &b = view.createColumn(u"B"_s);
        // The sort index decides the order, not the position of the column: B has index 0 and
        // comes before A, which was created first.
        b.sortOrder = GridSortOrder::Descending;
        b.sortIndex = 0;
        a.sortOrder = GridSortOrder::Ascending;
        a.sortIndex = 1;
        QCOMPARE(GridSortOrderList(view), u"B DESC,A"_s);
        QCOMPARE(ReplaceDateMacro(u"T>=BUGUN"_s), u"T>=(SELECT MAX(P.TARIH) FROM PTARIH AS P)"_s);
    }
};

QTEST_GUILESS_MAIN(TestGridFilter)
#include "tst_gridfilter.moc"
