// The criteria of the report filter: the WHERE text of fields, values, ranges, the free
// condition and the hotel codes, run on each engine; default values, editors and copies.
#include "reports/tool/gridview.h"
#include "reports/tool/reportfilter.h"
#include "reports/tool/tcrvreportdesigner.h"
#include "tests/reporttool/reporttoolsupport.h"

#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::reporttool;

namespace {

// The order of these columns is also the order in which fieldsPlacementAndDefaults expects the
// chooser's entries.
const QString ReportSql = u"SELECT ID, AD, ADET, TUTAR, TARIH, AKTIF, OTEL FROM RAPORDATA"_s;

// Each section is named after a column of ReportSql. A Caption replaces the column name in the
// chooser, so AD is chosen as Adı, while AKTIF has no Caption and ID, ADET and OTEL have no
// section, and all four keep their own names. Tag=1 puts AD and TARIH in the first rows. The TARIH
// defaults are expressions to be evaluated: the second is January 31 plus one day, February 1.
const QByteArray Design
    = "\xEF\xBB\xBF"
      "[AD]\r\nCaption=Adı\r\nTag=1\r\n\r\n"
      "[TARIH]\r\nCaption=Tarih\r\nTag=1\r\nProperties=TcxDateEditProperties\r\n"
      "DefaultValue1=EncodeDate(2024, 1, 31)\r\nDefaultValue2=EncodeDate(2024, 1, 31) + 1\r\n\r\n"
      "[TUTAR]\r\nCaption=Tutar\r\nProperties=TcxCurrencyEditProperties\r\n\r\n"
      "[AKTIF]\r\nProperties=TcxCheckBoxProperties\r\n\r\n";

// The expected row numbers of the cases rest on these four rows, so a changed value here changes
// the results of several cases.
void createData(vp::sql::SqlConnection &c)
{
    c.execute(u"CREATE TABLE RAPORDATA (ID INT NOT NULL PRIMARY KEY, AD NVARCHAR(50), ADET INT, "
              "TUTAR FLOAT, TARIH DATETIME, AKTIF BIT, OTEL NVARCHAR(10))"_s);
    // Engines write date and time literals differently, so the connection's dialect builds them.
    // The times matter: row 1 lies in the middle of January 31 and row 2 exactly at midnight of
    // February 1, which shows whether a day's end is left out.
    const auto d = [&c](int y, int m, int day, int h, int min) {
        return c.dialect().dateTimeLiteral(QDateTime(QDate(y, m, day), QTime(h, min)));
    };
    c.execute(u"INSERT INTO RAPORDATA VALUES (1, 'Ali', 5, 10.5, %1, 1, 'A')"_s.arg(
        d(2024, 1, 31, 14, 30)));
    c.execute(u"INSERT INTO RAPORDATA VALUES (2, 'Ayşe', 7, 20.25, %1, 0, 'B')"_s.arg(
        d(2024, 2, 1, 0, 0)));
    c.execute(u"INSERT INTO RAPORDATA VALUES (3, 'O''Brien', 5, 2.5, %1, 1, 'C')"_s.arg(
        d(2024, 2, 15, 9, 0)));
    // Every column but ID and OTEL stays NULL, so this row is found only without a filter or by
    // its hotel code.
    c.execute(u"INSERT INTO RAPORDATA (ID, OTEL) VALUES (4, 'A')"_s);
}

/// "{d:yyyy-MM-dd}" stands for the engine's date literal.
QString expand(const QString &text, const vp::sql::SqlDialect &dialect)
{
    static const QRegularExpression date(u"\\{d:(\\d{4}-\\d{2}-\\d{2})\\}"_s);
    QString out = text;
    QRegularExpressionMatch m;
    // The search starts again from the beginning after each replacement, so a text may hold
    // several dates. It ends when no placeholder is left.
    while ((m = date.match(out)).hasMatch())
        out.replace(m.capturedStart(), m.capturedLength(),
            dialect.dateLiteral(QDate::fromString(m.captured(1), u"yyyy-MM-dd"_s)));
    return out;
}

// Runs the report's SQL as a subquery, which therefore must not end in its own ORDER BY. The outer
// ORDER BY makes the list comparable with the expected one on every engine.
QList<int> ids(vp::sql::SqlConnection &c, const QString &sql)
{
    QSqlQuery q = c.query(u"SELECT ID FROM (%1) X ORDER BY ID"_s.arg(sql));
    QList<int> list;
    while (q.next())
        list << q.value(0).toInt();
    return list;
}

/// One row of a case: the row number, the chooser's text and its two values.
struct Criterion
{
    int row;
    QString field;
    QVariant first;
    // Left out, it is an invalid QVariant, which stands for a single value instead of a range.
    QVariant second = {};
    QString connector = u"AND"_s;
};

} // namespace

// Lets a list of criteria be a QTest column and be fetched again. The macro has to stand at global
// scope, outside the namespace.
Q_DECLARE_METATYPE(QList<Criterion>)

class TestReportFilter : public QObject
{
    Q_OBJECT

private slots:
    void whereTexts_data()
    {
        // The engine comes first and is already filled in by the row helper, so the values
        // streamed in each case begin with the criteria and must follow the order of the columns
        // below.
        vp::test::addEngineColumn();
        QTest::addColumn<QList<Criterion>>("criteria");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("hotels");
        // The exact text, spaces included, with dates as placeholders. Empty means that no filter
        // is built and the report's SQL stays as it is.
        QTest::addColumn<QString>("where");
        QTest::addColumn<QList<int>>("rows");
        // When set, BuildFilterWhere must throw with this message, and the case's where and rows
        // are not looked at.
        QTest::addColumn<QString>("error");
        using L = QList<Criterion>;
        for (const QString &e : vp::test::testEngines()) {
            const auto row
                = [&e](const char *name) -> QTestData & { return vp::test::newEngineRow(e, name); };
            row("empty") << L {} << QString() << QString() << QString() << QList<int> { 1, 2, 3, 4 }
                         << QString();
            row("text-like") << L { { 0, u"Adı"_s, u"A%"_s } } << QString() << QString()
                             << u"  ( 1=1  and (AD like 'A%') )"_s << QList<int> { 1, 2 }
                             << QString();
            row("text-quote") << L { { 0, u"Adı"_s, u"O'Brien"_s } } << QString() << QString()
                              << u"  ( 1=1  and (AD like 'O''Brien') )"_s << QList<int> { 3 }
                              << QString();
            row("text-range") << L { { 0, u"Adı"_s, u"A"_s, u"B"_s } } << QString() << QString()
                              << u"  ( 1=1  and (AD between 'A' and 'B') )"_s << QList<int> { 1, 2 }
                              << QString();
            row("integer-typed") << L { { 0, u"ADET"_s, u"5"_s } } << QString() << QString()
                                 << u"  ( 1=1  and (ADET = 5) )"_s << QList<int> { 1, 3 }
                                 << QString();
            row("integer-range") << L { { 0, u"ADET"_s, u"5"_s, u"6"_s } } << QString() << QString()
                                 << u"  ( 1=1  and (ADET between 5 and 6) )"_s
                                 << QList<int> { 1, 3 } << QString();
            // The decimal comma of the input becomes a point in the SQL: 2,5 is written as 2.5.
            row("float-decimal-comma")
                << L { { 0, u"Tutar"_s, u"2,5"_s } } << QString() << QString()
                << u"  ( 1=1  and (TUTAR = 2.5) )"_s << QList<int> { 3 } << QString();
            row("number-refused") << L { { 0, u"ADET"_s, u"5 OR 1=1"_s } } << QString() << QString()
                                  << QString() << QList<int> {}
                                  << u"ADET alanına bir sayı yazılmalıdır: 5 OR 1=1"_s;
            // A single day becomes a half-open range, because the column holds times too: 14:30 on
            // January 31 is found, midnight of February 1 is not. A plain equality would miss row
            // 1.
            row("date-day")
                << L { { 0, u"Tarih"_s, QDate(2024, 1, 31) } } << QString() << QString()
                << u"  ( 1=1  and (TARIH >= {d:2024-01-31} and TARIH < {d:2024-02-01}) )"_s
                << QList<int> { 1 } << QString();
            // The last day counts in full, so the upper bound is the day after it: February 1
            // becomes "before February 2".
            row("date-range")
                << L { { 0, u"Tarih"_s, QDate(2024, 1, 31), QDate(2024, 2, 1) } } << QString()
                << QString()
                << u"  ( 1=1  and (TARIH >= {d:2024-01-31} and TARIH < {d:2024-02-02}) )"_s
                << QList<int> { 1, 2 } << QString();
            row("check-box") << L { { 0, u"AKTIF"_s, true } } << QString() << QString()
                             << u"  ( 1=1  and (AKTIF = 1) )"_s << QList<int> { 1, 3 } << QString();
            // Row 0 adds its condition with a fixed lower-case "and", the later rows with their
            // own connector, hence the different spacing and case.
            row("only-row-3") << L { { 3, u"ADET"_s, 7 } } << QString() << QString()
                              << u"  ( 1=1 AND (ADET = 7) )"_s << QList<int> { 2 } << QString();
            // AND binds tighter than OR, so this reads as (1=1 and Ali) or ADET = 7 and finds rows
            // 1 and 2.
            row("or-connector") << L { { 0, u"Adı"_s, u"Ali"_s }, { 1, u"ADET"_s, 7, {}, u"OR"_s } }
                                << QString() << QString()
                                << u"  ( 1=1  and (AD like 'Ali')OR (ADET = 7) )"_s
                                << QList<int> { 1, 2 } << QString();
            // A second value alone makes no criterion; the row is passed over without an error.
            row("first-value-empty")
                << L { { 2, u"ADET"_s, QString(), u"5"_s } } << QString() << QString() << QString()
                << QList<int> { 1, 2, 3, 4 } << QString();
            row("no-such-entry") << L { { 0, u"YOK"_s, u"x"_s } } << QString() << QString()
                                 << QString() << QList<int> { 1, 2, 3, 4 } << QString();
            row("extra-only") << L {} << u"ADET > 5"_s << QString()
                              << u"  ( 1=1  AND  (ADET > 5) )"_s << QList<int> { 2 } << QString();
            row("extra-after-row") << L { { 0, u"Adı"_s, u"A%"_s } } << u"ADET > 5"_s << QString()
                                   << u"  ( 1=1  and (AD like 'A%') AND (ADET > 5) )"_s
                                   << QList<int> { 2 } << QString();
            // The parentheses balance in number, but the first one would close the pair put around
            // the condition and split it in two. Counting them is therefore not enough to accept
            // the text.
            row("extra-breaking-out")
                << L {} << u"1=1) OR (1=1"_s << QString() << QString() << QList<int> {}
                << u"Özel filtre tek bir koşul olmalıdır: 1=1) OR (1=1"_s;
            row("extra-second-statement")
                << L {} << u"1=1; DELETE FROM RAPORDATA"_s << QString() << QString()
                << QList<int> {}
                << u"Özel filtre tek bir koşul olmalıdır: 1=1; DELETE FROM RAPORDATA"_s;
            // The list ends in a comma, which must not add an empty code to the IN list.
            row("hotels") << L {} << QString() << u"A,C,"_s
                          << u"  ( 1=1  AND ( OTEL IN('A','C') ) )"_s << QList<int> { 1, 3, 4 }
                          << QString();
            // The quote belongs to the code and is doubled inside the literal. No hotel has the
            // code A', so only B matches.
            row("hotel-with-quote")
                << L {} << QString() << u"A',B,"_s << u"  ( 1=1  AND ( OTEL IN('A''','B') ) )"_s
                << QList<int> { 2 } << QString();
        }
    }
    void whereTexts()
    {
        QFETCH(QString, engine);
        QFETCH(QList<Criterion>, criteria);
        QFETCH(QString, extra);
        QFETCH(QString, hotels);
        QFETCH(QString, where);
        QFETCH(QList<int>, rows);
        QFETCH(QString, error);
        VP_TOOL_FIXTURE(fx, engine);
        VP_VERIFY_SQL(createData(fx.sdm->DB));
        auto d = fx.newDefinition(u"Satışlar"_s);
        d->SetReportSqlText(ReportSql);
        d->GridDesign = Design;
        ReportFilter filter(*fx.sdm);
        filter.InitFilter(*d);
        QCOMPARE(fx.ui.messages, QStringList());
        // InitFilter has placed the tagged fields with their default dates. Without emptying the
        // rows, that date range would turn up in every expected text.
        for (int n = 0; n < ReportFilter::RowCount; ++n)
            filter.setChooserText(n, QString());
        for (const Criterion &c : criteria) {
            // The chooser's text goes first, since choosing a field loads its default values. Both
            // values are then set, the second even when empty; otherwise date-day would keep the
            // default February 1 and become a range.
            filter.setChooserText(c.row, c.field);
            filter.setValue(c.row, 0, c.first);
            filter.setValue(c.row, 1, c.second);
            if (c.connector != filter.row(c.row).connector)
                filter.toggleConnector(c.row);
        }
        filter.extraCondition = extra;
        filter.hotelList = hotels;
        QString built;
        try {
            built = filter.BuildFilterWhere();
        } catch (const vp::sql::SqlError &e) {
            // A throw in a case without an expected error fails here too, as the message is then
            // compared with an empty text.
            QCOMPARE(e.message(), error);
            return;
        }
        QVERIFY2(error.isEmpty(), qPrintable(built));
        QCOMPARE(built, expand(where, fx.sdm->DB.dialect()));
        const QString sql = ApplyFilterToSql(d->ExpandDateMacros(), filter);
        // The SQL may stay unchanged only when no filter is expected, and must change whenever one
        // is.
        QCOMPARE(sql == d->ExpandDateMacros(), where.isEmpty());
        QList<int> found;
        VP_VERIFY_SQL(found = ids(fx.sdm->DB, sql));
        QCOMPARE(found, rows);
    }

    void fieldsPlacementAndDefaults_data() { vp::test::engineRows("init"); }
    void fieldsPlacementAndDefaults()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        VP_VERIFY_SQL(createData(fx.sdm->DB));
        auto d = fx.newDefinition(u"Satışlar"_s);
        d->SetReportSqlText(ReportSql);
        d->GridDesign = Design;
        ReportFilter filter(*fx.sdm);
        filter.InitFilter(*d);
        QCOMPARE(filter.reportTitle(), u"Satışlar"_s);
        QCOMPARE(filter.fieldEntries(),
            (QStringList {
                u"ID"_s, u"Adı"_s, u"ADET"_s, u"Tutar"_s, u"Tarih"_s, u"AKTIF"_s, u"OTEL"_s }));
        // The design's filter fields (tag 1) take the first rows, with their default values.
        QCOMPARE(filter.row(0).chooserText, u"Adı"_s);
        QCOMPARE(filter.row(0).editor, FilterEditorKind::Text);
        QCOMPARE(filter.row(1).chooserText, u"Tarih"_s);
        QCOMPARE(filter.row(1).editor, FilterEditorKind::Date);
        QCOMPARE(filter.row(1).first, QVariant(QDate(2024, 1, 31)));
        QCOMPARE(filter.row(1).second, QVariant(QDate(2024, 2, 1)));
        QVERIFY(!filter.row(2).hasEditors());
        // Row 0 has a field but no value and adds nothing, so the text begins with the connector
        // of row 1. The default end of February 1 gives the bound February 2.
        QCOMPARE(filter.BuildFilterWhere(),
            expand(u"  ( 1=1 AND (TARIH >= {d:2024-01-31} and TARIH < {d:2024-02-02}) )"_s,
                fx.sdm->DB.dialect()));

        // The editors by type and column.
        const QList<QPair<QString, FilterEditorKind>> kinds { { u"ID"_s, FilterEditorKind::Text },
            { u"Tutar"_s, FilterEditorKind::Currency },
            { u"AKTIF"_s, FilterEditorKind::CheckBox } };
        for (const auto &[entry, kind] : kinds) {
            filter.setChooserText(2, entry);
            QCOMPARE(filter.row(2).editor, kind);
        }

        // A default value that does not run: its message, and the editor stays empty.
        d->DefaultValues1.insert(u"TARIH"_s, u"EncodeDate(2024, 13"_s);
        fx.ui.messages.clear();
        // The default was changed after InitFilter, so the row has to read it from the definition
        // at the moment the field is chosen.
        filter.setChooserText(3, u"Tarih"_s);
        QCOMPARE(fx.ui.messages.size(), 1);
        QVERIFY(filter.row(3).first.isNull());
        // The two defaults are evaluated separately: the failure of the first does not stop the
        // second.
        QCOMPARE(filter.row(3).second, QVariant(QDate(2024, 2, 1)));

        // The copy button and the keys of the editors.
        filter.copyValue(3);
        // The first value is copied over the second even when it is empty, so February 1 is gone.
        QCOMPARE(filter.row(3).second, QVariant());
        QCOMPARE(ReportFilter::stepDate(QDate(2024, 12, 31), true), QDate(2025, 1, 1));
        QCOMPARE(ReportFilter::stepDate(QDate(2024, 3, 1), false), QDate(2024, 2, 29));
        filter.setChooserText(4, u"Adı"_s);
        // With false the column's values come in ascending order, with true in descending order.
        // The change of direction starts again from the far end: after Ayşe comes O'Brien, not
        // Ali.
        QCOMPARE(filter.browseValue(4, false).toString(), u"Ali"_s);
        QCOMPARE(filter.browseValue(4, false).toString(), u"Ayşe"_s);
        QCOMPARE(filter.browseValue(4, true).toString(), u"O'Brien"_s);
        QCOMPARE(filter.browseValue(4, true).toString(), u"Ayşe"_s);

        // Another filter of the same report takes the choices over, connectors excepted.
        filter.setValue(0, 0, u"Al%"_s);
        // Turns row 1 to OR here, so that the AND expected in the copy shows the connector was not
        // taken over.
        filter.toggleConnector(1);
        filter.extraCondition = u"ADET > 1"_s;
        filter.hotelList = u"A,"_s;
        ReportFilter copy(*fx.sdm);
        copy.InitFilter(*d);
        copy.CopyFilterFrom(filter);
        // Row 3 has a date field with both values empty, so the copy must end up with these empty
        // values and not with the field's defaults.
        for (int n = 0; n < ReportFilter::RowCount; ++n) {
            QCOMPARE(copy.row(n).chooserText, filter.row(n).chooserText);
            QCOMPARE(copy.row(n).first, filter.row(n).first);
            QCOMPARE(copy.row(n).second, filter.row(n).second);
        }
        QCOMPARE(copy.row(1).connector, u"AND"_s);
        QCOMPARE(copy.extraCondition, filter.extraCondition);
        QCOMPARE(copy.hotelList, filter.hotelList);
    }

    void sqlThatDoesNotOpen_data() { vp::test::engineRows("bad-sql"); }
    void sqlThatDoesNotOpen()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        auto d = fx.newDefinition(u"Hatalı"_s);
        d->SetReportSqlText(u"SELECT * FROM YOK_TABLO"_s);
        ReportFilter filter(*fx.sdm);
        filter.InitFilter(*d);
        // The failed query is reported as one message and not thrown, so the filter object stays
        // usable without fields.
        QCOMPARE(fx.ui.messages.size(), 1);
        QVERIFY(filter.fields().isEmpty());
        // With no fields the text matches no entry, so the row gets no editors and adds no
        // condition.
        filter.setChooserText(0, u"AD"_s);
        QVERIFY(!filter.row(0).hasEditors());
        QCOMPARE(filter.BuildFilterWhere(), QString());
    }
};

// The tests need an event loop but no windows, so they also run where there is no display.
QTEST_GUILESS_MAIN(TestReportFilter)
#include "tst_reportfilter.moc"
