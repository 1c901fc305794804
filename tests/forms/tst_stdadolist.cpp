// The grid form's rules without a screen: layout values, value tabs, the filter row's
// conditions, the SELECT, the record counter and the search limits.
#include "core/tddset.h"
#include "forms/stdadolist.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::stdado;

namespace {

// The columns the filter tests look their cells up in. Between them they cover the four field
// kinds and the three roles; a cell naming a column outside this list, such as YOK, is expected to
// give no condition.
QList<vp::FilterField> fields()
{
    // The role defaults to Data, so just the calculated and lookup columns have to name one.
    auto f = [](const QString &name, vp::FieldKind kind, vp::FieldRole role = vp::FieldRole::Data) {
        vp::FilterField x;
        x.name = name;
        x.kind = kind;
        x.role = role;
        return x;
    };
    QList<vp::FilterField> list { f(u"ADI"_s, vp::FieldKind::Text),
        f(u"MIKTAR"_s, vp::FieldKind::Integer), f(u"FIYAT"_s, vp::FieldKind::Float),
        f(u"TARIH"_s, vp::FieldKind::DateTime), f(u"MADI1"_s, vp::FieldKind::Text),
        f(u"KODU"_s, vp::FieldKind::Text),
        f(u"HESAPKODU"_s, vp::FieldKind::Text, vp::FieldRole::Calculated),
        f(u"TOPLAM"_s, vp::FieldKind::Float, vp::FieldRole::Calculated) };
    // A lookup column shows a text kept in another table, so its condition is a subselect built
    // from these four names: keyFields stands before IN, lookupKeyFields is selected from
    // lookupTable, and lookupResultField is compared with the typed text.
    vp::FilterField lookup = f(u"GRUPADI"_s, vp::FieldKind::Text, vp::FieldRole::Lookup);
    lookup.keyFields = u"GRUPID"_s;
    lookup.lookupTable = u"GRUP"_s;
    lookup.lookupKeyFields = u"GRUPID"_s;
    lookup.lookupResultField = u"ADI"_s;
    list << lookup;
    return list;
}

} // namespace

class TstStdAdoList : public QObject
{
    Q_OBJECT

private slots:
    void columnValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("width");
        QTest::newRow("caption and width") << u"Adı Soyadı,120"_s << u"Adı Soyadı"_s << 120;
        // 30 is the width whenever the part meant as a width does not read as a number; the
        // caption is kept all the same.
        QTest::newRow("width not a number") << u"Adı,geniş"_s << u"Adı"_s << 30;
        QTest::newRow("no comma") << u"Adi"_s << QString() << 30;
        // Without a comma the whole text is tried as the width and the caption stays empty, so 75
        // gives a width where Adi falls back to 30.
        QTest::newRow("no comma, a number") << u"75"_s << QString() << 75;
        // The split is at the first comma. What follows is "1,2", which is not a number, so the
        // width is 30 and not 1 or 2.
        QTest::newRow("second comma in width") << u"A,1,2"_s << u"A"_s << 30;
    }
    void columnValues()
    {
        QFETCH(QString, value);
        QFETCH(QString, caption);
        QFETCH(int, width);
        const ColumnLayout c = parseColumnValue(value);
        QCOMPARE(c.caption, caption);
        QCOMPARE(c.width, width);
        // columnValue must write what parseColumnValue reads back. This check does not depend on
        // the data row.
        QCOMPARE(parseColumnValue(columnValue(u"Kodu"_s, 44)).width, 44);
    }

    void chooserWidths_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QList<int>>("widths");
        // 539 wide: 500 to share.
        QTest::newRow("one column takes the width less 45") << 1 << QList<int> { 494 };
        // 500 / 3 gives 166 for each column but the last, which takes what is left less 45: 539 -
        // 2 * 166 - 45 = 162.
        QTest::newRow("three") << 3 << QList<int> { 166, 166, 162 };
        QTest::newRow("none") << 0 << QList<int> {};
        QList<int> sixteen(16, 25);
        // With this many columns the share is no longer 500 / 16 = 31 but a fixed twentieth, 500 /
        // 20 = 25, and the sixteenth column gets the same 25 instead of the remainder.
        QTest::newRow("sixteen: twentieths, no last") << 16 << sixteen;
        QList<int> twenty(19, 25);
        // The twentieth column takes the remainder again: 539 - 475 - 45 = 19. Columns 21 and 22
        // get no width at all, so the result is shorter than the number chosen.
        twenty << 539 - 19 * 25 - 45;
        QTest::newRow("twenty-two: the first twenty") << 22 << twenty;
    }
    void chooserWidths()
    {
        QFETCH(int, chosen);
        QFETCH(QList<int>, widths);
        QCOMPARE(chosenColumnWidths(539, chosen), widths);
    }

    void layoutNames()
    {
        // The name is the first eight characters of the form's class name; the caption is ignored
        // here.
        QCOMPARE(layoutBaseName(u"FManualList"_s, u"Kılavuz"_s), u"FManualL"_s);
        // A generic form is named after its caption, blanks included.
        QCOMPARE(layoutBaseName(u"FGeneric"_s, u"Kasa Hareketleri"_s), u"Kasa Har"_s);
        // Just eight characters of the caption count, so two generic forms whose captions begin
        // alike get the same base name.
        QCOMPARE(layoutBaseName(u"FGeneric"_s, u"Kasa Harcamaları"_s), u"Kasa Har"_s);
    }

    void tabs()
    {
        // Key 2 is left out on purpose. The tabs are numbered by their position and not by their
        // key, so the value of key 3 becomes tab &2.
        const QHash<QString, QString> file { { u"1"_s, u"Ali"_s }, { u"3"_s, u"3:: Üç"_s } };
        const QStringList values
            = fixedTabValues([&file](const QString &k) { return file.value(k); });
        QCOMPARE(tabCaptions(values), (QStringList { u"&0 HEPSI"_s, u"&1 Ali"_s, u"&2 3:: Üç"_s }));
        const vp::SqlLiterals lit = vp::SqlLiterals::sqlServer();
        // The HEPSI tab, which tabCaptions puts first, sets no condition. For the others the "&1 "
        // prefix is taken off before the value is compared.
        QCOMPARE(tabFilter(u"&0 HEPSI"_s, u"ADI"_s, lit), QString());
        QCOMPARE(tabFilter(u"&1 Ali"_s, u"ADI"_s, lit), u"ADI='Ali'"_s);
        // Two colons give the value as it is, a number without quotes.
        QCOMPARE(tabFilter(u"&2 3:: Üç"_s, u"GRUPID"_s, lit), u"GRUPID=3"_s);
    }

    // Each row gives one cell and the whole condition expected from it. An empty condition means
    // the cell is left out of the filter, not that it matches nothing.
    void filterCells_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("condition");
        QTest::newRow("text starts with") << u"ADI"_s << u"Al"_s << u"([ADI] LIKE 'Al%')"_s;
        // The closing percent is added even when the user typed one in front, so %li searches
        // anywhere in the text.
        QTest::newRow("percent anywhere") << u"ADI"_s << u"%li"_s << u"([ADI] LIKE '%li%')"_s;
        QTest::newRow("equals exact") << u"ADI"_s << u"=Ali"_s << u"([ADI] = 'Ali')"_s;
        QTest::newRow("quote doubled") << u"ADI"_s << u"=O'Neil"_s << u"([ADI] = 'O''Neil')"_s;
        QTest::newRow("not equal text") << u"ADI"_s << u"<>Ali"_s << u"([ADI] <> 'Ali')"_s;
        // Without an operator a number is compared for equality, while a text is searched by its
        // beginning.
        QTest::newRow("integer default") << u"MIKTAR"_s << u"5"_s << u"([MIKTAR] = 5)"_s;
        QTest::newRow("integer at least") << u"MIKTAR"_s << u">=5"_s << u"([MIKTAR] >= 5)"_s;
        QTest::newRow("integer not a number") << u"MIKTAR"_s << u"beş"_s << QString();
        // The whole text has to read as a number. This one begins with a digit, but nothing of it
        // reaches the SQL.
        QTest::newRow("integer injection ignored") << u"MIKTAR"_s << u"1 OR 1=1"_s << QString();
        QTest::newRow("float needs a whole number") << u"FIYAT"_s << u"5.5"_s << QString();
        // The typed day.month.year is turned into a yyyymmdd literal. Date conditions have no
        // blank before the operator, and the comparison is exact about that.
        QTest::newRow("date") << u"TARIH"_s << u"05.03.2026"_s << u"([TARIH]= '20260305')"_s;
        QTest::newRow("date after") << u"TARIH"_s << u">05.03.2026"_s << u"([TARIH]> '20260305')"_s;
        QTest::newRow("date unreadable") << u"TARIH"_s << u"31.02.2026"_s << QString();
        QTest::newRow("date too short") << u"TARIH"_s << u"12:30"_s << QString();
        // HESAPKODU is calculated like TOPLAM, yet it is not dropped: its text is searched in the
        // KODU column.
        QTest::newRow("account code filters KODU")
            << u"HESAPKODU"_s << u"12"_s << u"([KODU] LIKE '12%')"_s;
        QTest::newRow("calculated column left out") << u"TOPLAM"_s << u"5"_s << QString();
        QTest::newRow("lookup")
            << u"GRUPADI"_s << u"Su"_s
            << u"([GRUPID] IN (SELECT [GRUPID] FROM [GRUP] WHERE [ADI] LIKE 'Su%'))"_s;
        QTest::newRow("lookup exact")
            << u"GRUPADI"_s << u"=Su"_s
            << u"([GRUPID] IN (SELECT [GRUPID] FROM [GRUP] WHERE [ADI] = 'Su'))"_s;
        QTest::newRow("unknown column") << u"YOK"_s << u"1"_s << QString();
    }
    void filterCells()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, condition);
        QCOMPARE(filterCellCondition({ field, text }, fields(), {}).trimmed(), condition);
    }

    void filterRowJoinsAndSpecialRules()
    {
        FilterRowOptions o;
        // The FIYAT cell between the two others gives no condition, and it must not leave an empty
        // pair of brackets or a second AND behind.
        QCOMPARE(filterRowWhere(
                     { { u"ADI"_s, u"A"_s }, { u"FIYAT"_s, u"x"_s }, { u"MIKTAR"_s, u"<3"_s } },
                     fields(), o),
            u"([ADI] LIKE 'A%') AND ([MIKTAR] < 3)"_s);
        // Both persons' names, anywhere in them.
        o.searchBothNames = true;
        // The outer brackets keep the OR together when other cells are joined to it with AND.
        // MADI2 comes from the rule itself, as fields() has no such column.
        QCOMPARE(filterCellCondition({ u"MADI1"_s, u"ay"_s }, fields(), o),
            u"(([MADI1] LIKE '%ay%') OR ([MADI2] LIKE '%ay%'))"_s);
        // A date column holding times is compared by the whole day.
        o.dateField = u"TARIH"_s;
        o.dateFieldHasTime = true;
        // Equality with '20260305' would match midnight alone. The range from that day up to, but
        // not including, the next one also takes in a row of 14:30.
        QCOMPARE(filterCellCondition({ u"TARIH"_s, u"05.03.2026"_s }, fields(), o).trimmed(),
            u"([TARIH] >= '20260305' AND [TARIH] < '20260306')"_s);
        // "At most" this day becomes "before the next day", otherwise rows later on the 5th would
        // be lost.
        QCOMPARE(filterCellCondition({ u"TARIH"_s, u"<=05.03.2026"_s }, fields(), o).trimmed(),
            u"([TARIH] < '20260306')"_s);
    }

    void longSearchIsRefused()
    {
        // A text that does not fit its column is left out; a search the engines cannot take is
        // refused with its message, whatever else the row holds.
        const QList<FilterCell> cells { { u"FIYAT"_s, u"x"_s }, { u"ADI"_s, QString(4001, u'a') } };
        QVERIFY_THROWS_EXCEPTION(vp::SearchTooLongError, filterRowWhere(cells, fields(), {}));
        // 3999 characters and the added percent make a pattern of 4000, which is still accepted.
        QVERIFY(filterRowWhere({ { u"ADI"_s, QString(3999, u'a') } }, fields(), {})
                    .contains(QString(3999, u'a') + u"%'"_s));
    }

    void selectText()
    {
        QCOMPARE(fullFilter(QString(), QString(), QString()), QString());
        // Each part gets its own brackets; without them AND would bind tighter than the OR inside
        // the first part and change its meaning.
        QCOMPARE(fullFilter(u"A=1 OR B=2"_s, u"C=3"_s, QString()), u"(A=1 OR B=2) AND (C=3)"_s);
        QCOMPARE(fullFilter(QString(), QString(), u"X>0"_s), u"(X>0)"_s);
        TDDSet set;
        set.eTableName = u"URUN"_s;
        set.eTop = u"500"_s;
        set.eOrder = u"ADI"_s;
        // No columns means *. The two blanks after 500 and the one at the end belong to the
        // expected text.
        QCOMPARE(listSelect(set, QString(), QString()),
            u"SELECT TOP 500  * FROM [URUN] ORDER BY ADI "_s);
        set.eTop.clear();
        set.eDistinct = true;
        set.eColumns = u"ADI,KODU"_s;
        // The order passed in takes the place of eOrder, which is still ADI here, and it is put in
        // square brackets while eOrder is used as written.
        QCOMPARE(listSelect(set, u"(K=1)"_s, u"KODU"_s),
            u"SELECT DISTINCT ADI,KODU FROM [URUN] WHERE (K=1) ORDER BY [KODU] "_s);
    }

    void counterAndSearchLimits()
    {
        // Stands in for the translator and returns its text unchanged, so the expected values are
        // the untranslated texts.
        const auto same = [](const QString &t) { return t; };
        QCOMPARE(recordCounterText(3, u"500"_s, true, same), u"Toplam : 3 Kayıt"_s);
        // The limit "0" equals the count but means no limit, so the plain total is shown.
        QCOMPARE(recordCounterText(0, u"0"_s, false, same), u"Total : 0 Records"_s);
        // A count that reaches the limit means there may be more rows, so the text speaks of the
        // first 500 instead of a total.
        QCOMPARE(recordCounterText(500, u"500"_s, true, same),
            u"İlk 500 Kayıt ... Hepsi İçin % İle Filitreleyiniz... "_s);
        // Large counts keep their digits.
        QCOMPARE(recordCounterText(1234567, QString(), true, same), u"Toplam : 1.234.567 Kayıt"_s);
        QCOMPARE(autoSearchLimit(true, u"2000"_s), 2000);
        // A stored limit that is not a number gives 2500; with the switch off the limit is 100.
        QCOMPARE(autoSearchLimit(true, u"çok"_s), 2500);
        QCOMPARE(autoSearchLimit(false, u""_s), 100);
    }

    void searchDates()
    {
        QCOMPARE(searchDate(u"05.03.2026"_s), QDate(2026, 3, 5));
        // A date without a year is taken in the current year, so the expected value is worked out
        // at run time.
        QCOMPARE(searchDate(u"05.03"_s), QDate(QDate::currentDate().year(), 3, 5));
        QVERIFY(!searchDate(u"5.3.26"_s).isValid());
        QVERIFY(!searchDate(u"31.02.2026"_s).isValid());
    }

    void levelRights()
    {
        // The rights grow with the level: 2 may add but not change, 3 may do everything checked
        // here but delete, and 4 may delete too.
        const ButtonRights r3 = levelButtonRights(3);
        QVERIFY(r3.add && r3.update && r3.choose && r3.copy && r3.print && r3.report && r3.detail);
        QVERIFY(!r3.remove);
        QVERIFY(levelButtonRights(4).remove);
        const ButtonRights r2 = levelButtonRights(2);
        QVERIFY(r2.add && !r2.update);
        QVERIFY(!levelButtonRights(1).add);
    }
};

QTEST_GUILESS_MAIN(TstStdAdoList)
#include "tst_stdadolist.moc"
