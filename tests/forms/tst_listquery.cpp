// The list query: grid criteria, sort, dates, group tab and branch choice to the WHERE, ORDER BY
// and TOP of the list, and the same lists opened on every engine.
#include "forms/listquery.h"
#include "tests/core/coresupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using vp::FilterCondition;
using vp::FilterGroup;
using vp::FilterJoin;
using vp::FilterOperator;

// Both types are used as columns of the test tables, which store their values as QVariant.
Q_DECLARE_METATYPE(vp::FilterGroup)
Q_DECLARE_METATYPE(QList<vp::SortColumn>)

namespace {

// A value left out is an invalid QVariant, which differs from an empty string: the Between row
// without a second value relies on that to be reported as incomplete.
FilterCondition cond(
    const QString &field, FilterOperator op, const QVariant &v = {}, const QVariant &v2 = {})
{
    return { field, op, v, v2 };
}

// Builds a flat group in the order given. Despite the name the join can be Or, NotAnd or NotOr as
// well; further groups are nested by calling add() on the result.
FilterGroup all(
    std::initializer_list<FilterCondition> conditions, FilterJoin join = FilterJoin::And)
{
    FilterGroup g;
    g.join = join;
    for (const FilterCondition &c : conditions)
        g.add(c);
    return g;
}

vp::FilterField field(
    const QString &name, vp::FieldKind kind, vp::FieldRole role = vp::FieldRole::Data)
{
    vp::FilterField f;
    f.name = name;
    f.kind = kind;
    f.role = role;
    return f;
}

// The columns of a list grid: texts, numbers, dates, a time-of-day column, a flag, a column
// named like a keyword, a lookup and a calculated column.
QList<vp::FilterField> gridFields()
{
    using K = vp::FieldKind;
    // The assignments below address fields by position: 6 is SAAT and 9 is GRUPADI. A field
    // inserted before them shifts both.
    QList<vp::FilterField> f { field(u"ADI"_s, K::Text), field(u"MADI1"_s, K::Text),
        field(u"VNO"_s, K::Text), field(u"TUTAR"_s, K::Float), field(u"ADET"_s, K::Integer),
        field(u"TARIH"_s, K::DateTime), field(u"SAAT"_s, K::DateTime),
        field(u"AKTIF"_s, K::Boolean), field(u"NOT"_s, K::Text),
        field(u"GRUPADI"_s, K::Text, vp::FieldRole::Lookup),
        field(u"HESAP"_s, K::Float, vp::FieldRole::Calculated) };
    // SAAT has the same kind as TARIH. This format is the one thing that sets it apart and makes
    // its criteria compare times instead of dates.
    f[6].displayFormat = u"HH:MM"_s;
    // GRUPID is the key in the list and also in GRUPLAR, and ADI is the text shown. The criteria
    // need all four settings to turn a search on the shown text into a condition on the key.
    f[9].keyFields = u"GRUPID"_s;
    f[9].lookupTable = u"GRUPLAR"_s;
    f[9].lookupKeyFields = u"GRUPID"_s;
    f[9].lookupResultField = u"ADI"_s;
    return f;
}

// LISTEID has to stay first, because openedLists() reads the ids from column 0. The third value is
// the length of a text column and 0 for the other kinds.
vp::TableDef listTable()
{
    using C = vp::ColumnKind;
    return { u"TLISTE"_s,
        { { u"LISTEID"_s, C::Integer, 0 }, { u"ADI"_s, C::Text, 30 }, { u"MADI1"_s, C::Text, 30 },
            { u"TUTAR"_s, C::Float, 0 }, { u"ADET"_s, C::Integer, 0 },
            { u"TARIH"_s, C::DateTime, 0 }, { u"AKTIF"_s, C::Boolean, 0 },
            { u"NOT"_s, C::Text, 10 }, { u"KSKODU"_s, C::Text, 30 } } };
}

} // namespace

class TstListQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    // The expected texts are compared character by character, so the leading and doubled spaces
    // are part of them. With default literals no database is needed here.
    void criteria_data()
    {
        QTest::addColumn<FilterGroup>("criteria");
        QTest::addColumn<bool>("contains");
        QTest::addColumn<QString>("expected");
        using O = FilterOperator;
        const QDate d1(2026, 3, 1), d2(2026, 3, 31);

        QTest::newRow("typed-text-is-prefix-search")
            << all({ cond(u"ADI"_s, O::Equal, u"ab"_s) }) << true << u" ([ADI]  LIKE  'ab%')"_s;
        // A text that brings its own wildcard is used as typed; no second % is added.
        QTest::newRow("wildcard-kept")
            << all({ cond(u"ADI"_s, O::Like, u"a%"_s) }) << true << u" ([ADI]  LIKE  'a%')"_s;
        QTest::newRow("guest-name-contains") << all({ cond(u"MADI1"_s, O::Equal, u"ab"_s) }) << true
                                             << u" ([MADI1]  LIKE  '%ab%')"_s;
        // The field is found without regard to letter case, and the SQL uses the field's own
        // spelling. VNO is searched anywhere in the text, like MADI1.
        QTest::newRow("vno-contains-lower-case-name")
            << all({ cond(u"vno"_s, O::Like, u"12"_s) }) << true << u" ([VNO]  LIKE  '%12%')"_s;
        // With containsSearch off, MADI1 falls back to the prefix search of the other texts.
        QTest::newRow("guest-name-setting-off") << all({ cond(u"MADI1"_s, O::Equal, u"ab"_s) })
                                                << false << u" ([MADI1]  LIKE  'ab%')"_s;
        QTest::newRow("not-like") << all({ cond(u"ADI"_s, O::NotLike, u"ab"_s) }) << true
                                  << u" ([ADI] NOT LIKE 'ab%')"_s;
        // Of the comparisons on text, Equal becomes a search, while <> and > keep the exact
        // literal without a wildcard.
        QTest::newRow("not-equal-keeps-text")
            << all({ cond(u"ADI"_s, O::NotEqual, u"ab"_s) }) << true << u" ([ADI] <> 'ab')"_s;
        QTest::newRow("greater-keeps-text")
            << all({ cond(u"ADI"_s, O::Greater, u"M"_s) }) << true << u" ([ADI] > 'M')"_s;
        // The quote is doubled, so everything typed after it remains inside the literal, and the %
        // still goes at the very end.
        QTest::newRow("quote-doubled")
            << all({ cond(u"ADI"_s, O::Equal, u"x'); DELETE FROM T; --"_s) }) << true
            << u" ([ADI]  LIKE  'x''); DELETE FROM T; --%')"_s;
        QTest::newRow("keyword-column-bracketed")
            << all({ cond(u"NOT"_s, O::Equal, u"a"_s) }) << true << u" ([NOT]  LIKE  'a%')"_s;
        QTest::newRow("text-between") << all({ cond(u"ADI"_s, O::Between, u"A"_s, u"C"_s) }) << true
                                      << u" ([ADI] BETWEEN 'A' AND 'C')"_s;
        // A decimal comma is accepted as input, but SQL needs a point: "12,5" becomes 12.5.
        QTest::newRow("float-with-comma")
            << all({ cond(u"TUTAR"_s, O::Greater, u"12,5"_s) }) << true << u" ([TUTAR] > 12.5)"_s;
        // The surrounding blanks are dropped and the number is written without quotes, which is
        // why badValues() demands that it parses completely.
        QTest::newRow("integer-unquoted")
            << all({ cond(u"ADET"_s, O::Equal, u" 3 "_s) }) << true << u" ([ADET] = 3)"_s;
        QTest::newRow("integer-between")
            << all({ cond(u"ADET"_s, O::Between, 1, 5) }) << true << u" ([ADET] BETWEEN 1 AND 5)"_s;
        // A QDate and a text in day.month.year order may be mixed; both end up in the same
        // year-month-day form.
        QTest::newRow("date-between") << all({ cond(u"TARIH"_s, O::Between, d1, u"31.03.2026"_s) })
                                      << true << u" ([TARIH] BETWEEN '20260301' AND '20260331')"_s;
        QTest::newRow("date-single") << all({ cond(u"TARIH"_s, O::Equal, u"05.03.2026"_s) }) << true
                                     << u" ([TARIH]= '20260305')"_s;
        // An empty text on a date column asks for missing dates, since there is no date literal
        // for it.
        QTest::newRow("date-empty-is-null")
            << all({ cond(u"TARIH"_s, O::Equal, QString()) }) << true << u" ([TARIH] IS NULL)"_s;
        QTest::newRow("date-empty-not-equal") << all({ cond(u"TARIH"_s, O::NotEqual, QString()) })
                                              << true << u" ([TARIH] IS NOT NULL )"_s;
        // Style 8 gives hh:mm:ss, and the first five characters of that are compared, so 10:30:45
        // also matches 10:30.
        QTest::newRow("time-of-day")
            << all({ cond(u"SAAT"_s, O::Equal, u"10:30"_s) }) << true
            << u" ( SUBSTRING(CONVERT(NVARCHAR(10),[SAAT],8),1,5)= '10:30')"_s;
        // A time of 00:00 counts as no condition. Its AND must vanish with it, or the WHERE would
        // end in a dangling joiner.
        QTest::newRow("midnight-adds-nothing-and-no-joiner")
            << all({ cond(u"ADI"_s, O::Equal, u"ab"_s), cond(u"SAAT"_s, O::Equal, u"00:00"_s) })
            << true << u" ([ADI]  LIKE  'ab%')"_s;
        QTest::newRow("blank") << all({ cond(u"ADI"_s, O::Blank) }) << true
                               << u" ([ADI] IS NULL)"_s;
        QTest::newRow("not-blank")
            << all({ cond(u"ADI"_s, O::NotBlank) }) << true << u" ([ADI] IS NOT NULL)"_s;
        // True is written as "not zero" instead of "= 1", so any non-zero stored value counts as
        // set.
        QTest::newRow("boolean-true")
            << all({ cond(u"AKTIF"_s, O::Equal, u"True"_s) }) << true << u" ([AKTIF] <> 0 )"_s;
        QTest::newRow("boolean-false")
            << all({ cond(u"AKTIF"_s, O::Equal, false) }) << true << u" ([AKTIF] = 0)"_s;
        // "Evet" is read as true, and not-equal-to-true turns into "= 0".
        QTest::newRow("boolean-not-true")
            << all({ cond(u"AKTIF"_s, O::NotEqual, u"Evet"_s) }) << true << u" ([AKTIF] = 0)"_s;
        // The words True and False are converted for boolean columns only; in a text column they
        // remain ordinary literals.
        QTest::newRow("text-true-stays-text") << all(
            { cond(u"ADI"_s, O::NotEqual, u"True"_s), cond(u"ADI"_s, O::NotEqual, u"False"_s) })
                                              << true
                                              << u" ([ADI] <> 'True') AND  ([ADI] <> 'False')"_s;
        // The list table has no GRUPADI column. The search therefore runs on ADI in GRUPLAR, and
        // the list keeps the rows whose GRUPID is among the keys found.
        QTest::newRow("lookup")
            << all({ cond(u"GRUPADI"_s, O::Equal, u"su"_s) }) << true
            << u"([GRUPID] IN (SELECT [GRUPID] FROM [GRUPLAR] WHERE  ([ADI]  LIKE  'su%' ))) "_s;
        QTest::newRow("and-root") << all(
            { cond(u"ADI"_s, O::Equal, u"ab"_s), cond(u"ADET"_s, O::Equal, 3) })
                                  << true << u" ([ADI]  LIKE  'ab%') AND  ([ADET] = 3)"_s;
        QTest::newRow("or-root") << all(
            { cond(u"ADI"_s, O::Equal, u"ab"_s), cond(u"ADET"_s, O::Equal, 3) }, FilterJoin::Or)
                                 << true << u" ([ADI]  LIKE  'ab%') OR  ([ADET] = 3)"_s;
        // NOT must cover the whole group, so it gets parentheses of its own; without them it would
        // negate the first condition alone.
        QTest::newRow("not-and-root") << all(
            { cond(u"ADI"_s, O::Equal, u"ab"_s), cond(u"ADET"_s, O::Equal, 3) }, FilterJoin::NotAnd)
                                      << true << u"NOT ( ([ADI]  LIKE  'ab%') AND  ([ADET] = 3))"_s;

        // Shared by the nested cases below. It mixes OR into an AND list, so lost parentheses
        // would change which rows match.
        const FilterGroup ones
            = all({ cond(u"ADET"_s, O::Equal, 1), cond(u"ADET"_s, O::Equal, 2) }, FilterJoin::Or);
        FilterGroup after = all({ cond(u"ADI"_s, O::Equal, u"ab"_s) });
        after.add(ones);
        QTest::newRow("nested-after-condition")
            << after << true << u" ([ADI]  LIKE  'ab%') AND ( ([ADET] = 1) OR  ([ADET] = 2))"_s;
        FilterGroup before;
        // The order of the add() calls is the order in the SQL: here the nested group is written
        // first and the condition after it.
        before.add(ones).add(cond(u"ADI"_s, O::Equal, u"ab"_s));
        QTest::newRow("nested-first")
            << before << true << u" ( ([ADET] = 1) OR  ([ADET] = 2)) AND  ([ADI]  LIKE  'ab%')"_s;
        FilterGroup two;
        two.add(ones).add(all({ cond(u"ADI"_s, O::Blank) }));
        QTest::newRow("two-nested")
            << two << true << u"( ([ADET] = 1) OR  ([ADET] = 2)) AND ( ([ADI] IS NULL))"_s;
        // A copy of the same two groups with the outer join changed, to show that the joiner
        // between nested groups comes from the parent and not from the groups.
        FilterGroup orOfGroups = two;
        orOfGroups.join = FilterJoin::Or;
        QTest::newRow("or-list-of-nested-lists-joins-with-or")
            << orOfGroups << true << u"( ([ADET] = 1) OR  ([ADET] = 2)) OR ( ([ADI] IS NULL))"_s;
        // A negated group inside another is wrapped twice, once for its NOT and once as a member
        // of the outer list.
        FilterGroup notNested = all({ cond(u"ADI"_s, O::Blank) });
        FilterGroup inner = ones;
        inner.join = FilterJoin::NotOr;
        notNested.add(inner);
        QTest::newRow("nested-not-kept")
            << notNested << true
            << u" ([ADI] IS NULL) AND (NOT ( ([ADET] = 1) OR  ([ADET] = 2)))"_s;
        // No criteria give an empty string rather than a condition that is always true;
        // buildListQuery() treats an empty filter as unfiltered and applies the row limit.
        QTest::newRow("empty") << FilterGroup() << true << QString();
    }
    void criteria()
    {
        QFETCH(FilterGroup, criteria);
        QFETCH(bool, contains);
        QFETCH(QString, expected);
        vp::CriteriaOptions options;
        options.containsSearch = contains;
        QCOMPARE(vp::criteriaWhere(criteria, gridFields(), options), expected);
    }

    // Each row must be refused with its exact message, which names the field and, where a value is
    // at fault, quotes it. Numbers reach the SQL without quotes, so text that merely begins with a
    // number may not pass.
    void badValues_data()
    {
        QTest::addColumn<FilterGroup>("criteria");
        QTest::addColumn<QString>("message");
        using O = FilterOperator;
        QTest::newRow("letters-for-a-number")
            << all({ cond(u"ADET"_s, O::Equal, u"1 OR 1=1"_s) })
            << u"\"ADET\" alanı için \"1 OR 1=1\" geçerli bir tam sayı değil."_s;
        QTest::newRow("letters-for-an-amount")
            << all({ cond(u"TUTAR"_s, O::Equal, u"12,5;"_s) })
            << u"\"TUTAR\" alanı için \"12,5;\" geçerli bir sayı değil."_s;
        // Well formed but not in the calendar: February has no 31st.
        QTest::newRow("not-a-date")
            << all({ cond(u"TARIH"_s, O::Equal, u"31.02.2026"_s) })
            << u"\"TARIH\" alanı için \"31.02.2026\" geçerli bir tarih değil."_s;
        QTest::newRow("not-a-time") << all({ cond(u"SAAT"_s, O::Equal, u"25:00"_s) })
                                    << u"\"SAAT\" alanı için \"25:00\" geçerli bir saat değil."_s;
        QTest::newRow("not-a-flag")
            << all({ cond(u"AKTIF"_s, O::Equal, u"belki"_s) })
            << u"\"AKTIF\" alanı için \"belki\" geçerli bir Evet/Hayır değeri değil."_s;
        QTest::newRow("text-search-on-number")
            << all({ cond(u"ADET"_s, O::Like, u"1"_s) })
            << u"\"ADET\" sayı alanıdır; metin araması yapılamaz."_s;
        // cond() leaves the second value invalid, and a range with one end is refused rather than
        // treated as open.
        QTest::newRow("between-without-second")
            << all({ cond(u"ADET"_s, O::Between, 1) })
            << u"\"ADET\" alanının aralık filtresinde ikinci değer eksik."_s;
        QTest::newRow("unknown-field")
            << all({ cond(u"YOK"_s, O::Equal, u"a"_s) }) << u"Filtrelenecek alan bulunamadı: YOK"_s;
        // Qt's number parsing accepts "inf" and "nan", but neither is a number literal in SQL, so
        // they have to be refused separately.
        QTest::newRow("infinite-amount")
            << all({ cond(u"TUTAR"_s, O::Equal, u"inf"_s) })
            << u"\"TUTAR\" alanı için \"inf\" geçerli bir sayı değil."_s;
        QTest::newRow("nan-amount") << all({ cond(u"TUTAR"_s, O::Less, u"nan"_s) })
                                    << u"\"TUTAR\" alanı için \"nan\" geçerli bir sayı değil."_s;
        // The limit covers the finished pattern, not the typed text: 4000 letters plus the added %
        // make 4001 and are refused.
        const QString tooLong = u"\"ADI\" alanında aranan metin çok uzun; en fazla 4000 karakter "
                                u"aranabilir."_s;
        QTest::newRow("search-too-long")
            << all({ cond(u"ADI"_s, O::Equal, QString(4000, u'a')) }) << tooLong;
        QTest::newRow("not-like-too-long")
            << all({ cond(u"ADI"_s, O::NotLike, QString(4001, u'a')) }) << tooLong;
    }
    void badValues()
    {
        QFETCH(FilterGroup, criteria);
        QFETCH(QString, message);
        try {
            vp::criteriaWhere(criteria, gridFields());
            // Reached only when nothing was thrown; without it, a value wrongly accepted would
            // pass the test unnoticed.
            QFAIL("no error");
        } catch (const vp::ListQueryError &e) {
            QCOMPARE(e.message(), message);
        }
    }

    // The order of the list is the order of the sort keys, so the first entry sorts first.
    void sortOrder_data()
    {
        QTest::addColumn<QList<vp::SortColumn>>("columns");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << QList<vp::SortColumn> { { u"ADI"_s, false } } << u"[ADI]"_s;
        QTest::newRow("in-sort-order-with-desc") << QList<vp::SortColumn> { { u"TARIH"_s, true },
            { u"ADI"_s, false } } << u"[TARIH] DESC,[ADI]"_s;
        // Lookup and calculated fields are not columns of the table and cannot be sorted by in
        // SQL. Skipping them must leave no stray comma before NOT.
        QTest::newRow("lookup-and-calculated-skipped") << QList<vp::SortColumn> {
            { u"GRUPADI"_s, false }, { u"HESAP"_s, true }, { u"NOT"_s, true }
        } << u"[NOT] DESC"_s;
        QTest::newRow("nothing") << QList<vp::SortColumn> {} << QString();
    }
    void sortOrder()
    {
        QFETCH(QList<vp::SortColumn>, columns);
        QFETCH(QString, expected);
        QCOMPARE(vp::sortOrder(columns, gridFields()), expected);
    }

    // A caption is an accelerator such as "&3", a blank, and then the value. A text before a
    // double colon is the key and what follows it is for display; a single colon cuts the text.
    void tab_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("groupField");
        QTest::addColumn<QString>("expected");
        // The tab for everything gives no condition, whatever the group field is.
        QTest::newRow("all-tab") << u"&0 HEPSI"_s << u"GRUP"_s << QString();
        QTest::newRow("all-tab-english") << u"&0 ALL"_s << u"GRUP"_s << QString();
        QTest::newRow("date-tab") << u"&3 05.03.2026"_s << u"TARIH"_s << u"TARIH='20260305'"_s;
        QTest::newRow("text-quoted") << u"&2 Havuz"_s << u"GRUP"_s << u"GRUP='Havuz'"_s;
        QTest::newRow("text-cut-at-colon")
            << u"&4 Kafe: iç mekan"_s << u"GRUP"_s << u"GRUP='Kafe'"_s;
        // The key 3 is a plain number and stays unquoted, while "Kategori" is dropped.
        QTest::newRow("number-after-double-colon")
            << u"&1 3:: Kategori"_s << u"GRUPID"_s << u"GRUPID=3"_s;
        // The key starts with a digit but is not a number as a whole, so it is quoted and compared
        // as one text.
        QTest::newRow("text-after-double-colon-quoted")
            << u"&1 0 OR 1=1:: x"_s << u"GRUPID"_s << u"GRUPID='0 OR 1=1'"_s;
        QTest::newRow("quote-doubled") << u"&5 O'Hara"_s << u"GRUP"_s << u"GRUP='O''Hara'"_s;
        // Texts that parse as numbers without being numbers in SQL are quoted.
        QTest::newRow("inf-quoted") << u"&1 inf:: x"_s << u"GRUPID"_s << u"GRUPID='inf'"_s;
        QTest::newRow("nan-quoted") << u"&1 nan:: x"_s << u"GRUPID"_s << u"GRUPID='nan'"_s;
        // Unlike a typed criterion, a tab key with a decimal comma is not converted but quoted as
        // it stands.
        QTest::newRow("comma-quoted") << u"&1 1,5:: x"_s << u"GRUPID"_s << u"GRUPID='1,5'"_s;
        QTest::newRow("decimal-number") << u"&1 -2.5:: x"_s << u"GRUPID"_s << u"GRUPID=-2.5"_s;
    }
    void tab()
    {
        QFETCH(QString, caption);
        QFETCH(QString, groupField);
        QFETCH(QString, expected);
        QCOMPARE(vp::tabCondition(caption, groupField), expected);
    }
    // The function receives the field's name and not its kind. The same word makes a normal
    // condition for GRUP, but TARIH demands a date and throws.
    void tabNotADate()
    {
        QVERIFY_THROWS_EXCEPTION(vp::ListQueryError, vp::tabCondition(u"&1 Havuz"_s, u"TARIH"_s));
    }

    // The five inputs stand in the order of the aggregate that branch() builds. The picker counts
    // only while visible, and an empty list of allowed branches means no restriction.
    void branch_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<QString>("expected");
        // KSKODU holds codes between commas, as in ",A,B,". Searching for ",A," with both commas
        // keeps A from matching a longer code such as AB. A row without codes belongs to every
        // branch.
        const QString ksA = u"(KSKODU LIKE '%,A,%') OR  ISNULL(KSKODU,'')=''"_s;
        const QString idA
            = u" (SUBEID IN (SELECT SUBEID FROM SUBELER WHERE SUBEKODU IN ('A') )) "_s;
        // ID is in both lists to show that a field which is not a branch field adds nothing.
        const QStringList ks { u"ID"_s, u"KSKODU"_s };
        const QStringList sub { u"ID"_s, u"SUBEID"_s };
        QTest::newRow("picker-on-ks-field")
            << true << u"A"_s << QStringList() << ks << false << ksA;
        // Commas around the picked code are ignored, so ",A," gives the same condition as "A".
        QTest::newRow("picker-on-skodu")
            << true << u",A,"_s << QStringList() << QStringList { u"SKODU"_s } << false
            << u"(SKODU LIKE '%,A,%') OR  ISNULL(SKODU,'')=''"_s;
        QTest::newRow("picker-on-bound-branch-id")
            << true << u"A"_s << QStringList { u"A"_s, u"B"_s } << sub << true << idA;
        // SUBEID is used only when it is bound; otherwise not even a picked branch makes a
        // condition.
        QTest::newRow("branch-id-not-bound")
            << true << u"A"_s << QStringList() << sub << false << QString();
        QTest::newRow("empty-picker-login-branches")
            << true << QString() << QStringList { u"A"_s } << ks << false << ksA;
        // The hidden picker still says B, but the login's branch A decides.
        QTest::newRow("hidden-picker-still-restricts")
            << false << u"B"_s << QStringList { u"A"_s } << ks << false << ksA;
        QTest::newRow("every-branch-allowed")
            << false << QString() << QStringList() << ks << false << QString();
        // Both fields restrict, so the two conditions are joined with AND. Each is bracketed
        // because the first has an OR at its top level, which AND would otherwise split.
        QTest::newRow("login-branches-on-both-fields")
            << false << QString() << QStringList { u"A"_s }
            << QStringList { u"KSKODU"_s, u"SUBEID"_s } << true
            << u"("_s + ksA + u") AND ("_s + idA + u')';
        QTest::newRow("quote-in-code")
            << true << u"A'B"_s << QStringList() << sub << true
            << u" (SUBEID IN (SELECT SUBEID FROM SUBELER WHERE SUBEKODU IN ('A''B') )) "_s;
    }
    void branch()
    {
        QFETCH(bool, visible);
        QFETCH(QString, picker);
        QFETCH(QStringList, allowed);
        QFETCH(QStringList, fields);
        QFETCH(bool, bound);
        QFETCH(QString, expected);
        QCOMPARE(vp::branchCondition({ visible, picker, allowed, fields, bound }), expected);
    }
    // The user may see A and B and typed A and C. The permitted A does not save the query: it is
    // refused as a whole, and the message names C, the code that is not allowed.
    void typedBranchOutsideTheUsersIsRefused()
    {
        try {
            vp::branchCondition({ true, u"A,C"_s, { u"A"_s, u"B"_s }, { u"KSKODU"_s }, false });
            QFAIL("no error");
        } catch (const vp::ListQueryError &e) {
            QCOMPARE(e.message(), u"Görmeye yetkili olmadığınız şube seçildi: C"_s);
        }
    }

    // The previous date condition is what an earlier query returned in dateCondition. A caller
    // hands it back, so a list keeps its period when the date bar gives no new one. The first date
    // is always 1 March.
    void listQuery_data()
    {
        QTest::addColumn<QString>("userFilter");
        QTest::addColumn<bool>("dateBar");
        QTest::addColumn<QDate>("second");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("dateCondition");
        const QString march = u"(TARIH BETWEEN '20260301' AND '20260331')"_s;
        const QString january = u"(TARIH BETWEEN '20260101' AND '20260131')"_s;
        const QString filter = u" ([ADI]  LIKE  'ab%')"_s;
        const QDate end(2026, 3, 31);
        QTest::newRow("unfiltered-list-is-limited")
            << QString() << false << end << QString() << QString() << QString() << u"1000"_s
            << QString();
        // The user's filter lifts the row limit, so a search covers the whole table.
        QTest::newRow("filtered-list-has-no-limit")
            << filter << false << end << QString() << QString() << filter << QString() << QString();
        // A complete new range replaces January; the two are not combined. A date condition lifts
        // the limit as a filter does.
        QTest::newRow("date-range")
            << QString() << true << end << january << QString() << march << QString() << march;
        // A null QDate for the end makes the range unusable, so January stays in force and is
        // returned again for the next query.
        QTest::newRow("emptied-second-date-keeps-previous")
            << QString() << true << QDate() << january << QString() << january << QString()
            << january;
        QTest::newRow("hidden-date-bar-keeps-previous")
            << QString() << false << end << january << QString() << january << QString() << january;
        // The parts are joined in a fixed order: filter, dates, tab.
        QTest::newRow("filter-date-and-tab")
            << filter << true << end << QString() << u"GRUP='Havuz'"_s
            << filter + u" AND "_s + march + u" AND GRUP='Havuz'"_s << QString() << march;
        // AND binds tighter than OR, so without the added parentheses the tab would restrict only
        // the ADET part.
        QTest::newRow("or-filter-parenthesised")
            << u" ([ADI]  LIKE  'a%') OR  ([ADET] = 3)"_s << false << end << QString()
            << u"GRUP='Havuz'"_s << u"( ([ADI]  LIKE  'a%') OR  ([ADET] = 3)) AND GRUP='Havuz'"_s
            << QString() << QString();
        // The OR belongs to the searched text. Looking for the word without regard to quotes would
        // add needless parentheses here.
        QTest::newRow("or-inside-quotes-not-parenthesised")
            << u" ([ADI]  LIKE  'a OR b%')"_s << false << end << QString() << u"GRUP='X'"_s
            << u" ([ADI]  LIKE  'a OR b%') AND GRUP='X'"_s << QString() << QString();
    }
    void listQuery()
    {
        QFETCH(QString, userFilter);
        QFETCH(bool, dateBar);
        QFETCH(QDate, second);
        QFETCH(QString, previous);
        QFETCH(QString, tab);
        QFETCH(QString, where);
        QFETCH(QString, top);
        QFETCH(QString, dateCondition);
        vp::ListQueryInput in;
        in.userFilter = userFilter;
        in.dateField = u"TARIH"_s;
        in.dateBarVisible = dateBar;
        in.firstDate = QDate(2026, 3, 1);
        in.secondDate = second;
        in.previousDateCondition = previous;
        in.tabCondition = tab;
        // The limit is passed as text and comes back unchanged in q.top when nothing filters the
        // list.
        in.maxRows = u"1000"_s;
        const vp::ListQuery q = vp::buildListQuery(in);
        QCOMPARE(q.where, where);
        QCOMPARE(q.top, top);
        QCOMPARE(q.dateCondition, dateCondition);
    }

    // The same lists opened through the dataset on each engine.
    void lookupConditionRuns_data()
    {
        vp::test::addEngineColumn();
        for (const QString &e : vp::test::testEngines())
            vp::test::newEngineRow(e, "lookup");
    }
    // Proves that the subquery for a lookup field is accepted and selects correctly on each
    // engine, where criteria() checks its text alone. Group 1 is "Su" and products 10 and 12
    // belong to it; 11 is in group 2.
    void lookupConditionRuns()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TCorvanaDB &db = fx.sdm->DB;
        using C = vp::ColumnKind;
        VP_VERIFY_SQL(vp::ensureTable(
            db, { u"GRUPLAR"_s, { { u"GRUPID"_s, C::Integer, 0 }, { u"ADI"_s, C::Text, 30 } } }));
        VP_VERIFY_SQL(vp::ensureTable(db,
            { u"TURUN"_s, { { u"URUNID"_s, C::Integer, 0 }, { u"GRUPID"_s, C::Integer, 0 } } }));
        for (const QString &row : { u"1, 'Su'"_s, u"2, 'Yemek'"_s })
            VP_VERIFY_SQL(db.execute(u"INSERT INTO GRUPLAR (GRUPID, ADI) VALUES ("_s + row + u')'));
        for (const QString &row : { u"10, 1"_s, u"11, 2"_s, u"12, 1"_s })
            VP_VERIFY_SQL(
                db.execute(u"INSERT INTO TURUN (URUNID, GRUPID) VALUES ("_s + row + u')'));
        vp::CriteriaOptions options;
        // The literals have to follow the dialect of the connection the text will run on, not the
        // defaults that criteria() uses.
        options.literals = vp::SqlLiterals::of(db.dialect());
        const QString where = vp::criteriaWhere(
            all({ cond(u"GRUPADI"_s, FilterOperator::Equal, u"Su"_s) }), gridFields(), options);
        QList<int> ids;
        // The macro takes one expression, so the query and its loop are wrapped in a lambda that
        // is called on the spot. The query object is also gone when it returns.
        VP_VERIFY_SQL([&] {
            QSqlQuery q
                = db.query(u"SELECT URUNID FROM TURUN WHERE "_s + where + u" ORDER BY URUNID"_s);
            while (q.next())
                ids << q.value(0).toInt();
        }());
        QCOMPARE(ids, QList<int>({ 10, 12 }));
    }

    // Each case lists the ids expected from the seven rows in openedLists(), in the order shown.
    // The row limit there is 2, so a case without filter, date or tab returns two rows at most.
    void openedLists_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<FilterGroup>("criteria");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("tabField");
        QTest::addColumn<bool>("pickerVisible");
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QList<vp::SortColumn>>("sort");
        QTest::addColumn<QList<int>>("ids");
        using O = FilterOperator;
        const QStringList anyBranch;
        // An empty sort makes openedLists() order by LISTEID.
        const QList<vp::SortColumn> byId;
        // Kaan and Kamil both begin with K, but Kamil's ADET is 3, so only row 1 fulfils the
        // nested OR.
        FilterGroup nested = all({ cond(u"ADI"_s, O::Equal, u"K"_s) });
        nested.add(
            all({ cond(u"ADET"_s, O::Equal, 1), cond(u"ADET"_s, O::Equal, 2) }, FilterJoin::Or));
        // The cases are aggregates, so their values must follow this order of members.
        struct Case
        {
            const char *name;
            FilterGroup criteria;
            QDate first;
            QString tab, tabField;
            bool pickerVisible;
            QString picker;
            QStringList allowed;
            QList<vp::SortColumn> sort;
            QList<int> ids;
        };
        // Some results by the rows: "an" is inside Hakan, Canan and Sinan Er, giving 1, 2 and 4.
        // Amounts above 4 in falling order are 100, 20, 12.5, 10 and 5, giving 5, 3, 2, 1, 4. Rows
        // 6 and 7 have no flag and appear neither as set nor as clear. For picker A rows 1, 3 and
        // 4 qualify, 4 because its branches are NULL, and the limit of 2 cuts it off.
        const QList<Case> cases {
            { "unfiltered-top", {}, {}, {}, {}, false, {}, anyBranch, byId, { 1, 2 } },
            { "prefix-search", all({ cond(u"ADI"_s, O::Equal, u"Ka"_s) }), {}, {}, {}, false, {},
                anyBranch, byId, { 1, 2 } },
            { "guest-name-contains", all({ cond(u"MADI1"_s, O::Equal, u"an"_s) }), {}, {}, {},
                false, {}, anyBranch, byId, { 1, 2, 4 } },
            { "quote-in-text", all({ cond(u"ADI"_s, O::Equal, u"O'B"_s) }), {}, {}, {}, false, {},
                anyBranch, byId, { 5 } },
            { "keyword-column", all({ cond(u"NOT"_s, O::Equal, u"x"_s) }), {}, {}, {}, false, {},
                anyBranch, byId, { 1, 3 } },
            { "amount-with-comma", all({ cond(u"TUTAR"_s, O::GreaterOrEqual, u"12,5"_s) }), {}, {},
                {}, false, {}, anyBranch, byId, { 2, 3, 5 } },
            { "flag-set", all({ cond(u"AKTIF"_s, O::Equal, u"True"_s) }), {}, {}, {}, false, {},
                anyBranch, byId, { 1, 3, 5 } },
            { "flag-clear", all({ cond(u"AKTIF"_s, O::Equal, false) }), {}, {}, {}, false, {},
                anyBranch, byId, { 2, 4 } },
            { "blank", all({ cond(u"MADI1"_s, O::Blank) }), {}, {}, {}, false, {}, anyBranch, byId,
                { 5 } },
            { "date-between",
                all({ cond(u"TARIH"_s, O::Between, u"01.03.2026"_s, u"02.03.2026"_s) }), {}, {}, {},
                false, {}, anyBranch, byId, { 1, 2 } },
            { "nested-or", nested, {}, {}, {}, false, {}, anyBranch, byId, { 1 } },
            { "date-range-and-tab", {}, QDate(2026, 3, 1), u"&1 Ali"_s, u"ADI"_s, false, {},
                anyBranch, byId, { 3 } },
            { "date-tab", {}, {}, u"&3 05.03.2026"_s, u"TARIH"_s, false, {}, anyBranch, byId,
                { 3, 4 } },
            { "branch-picker", {}, {}, {}, {}, true, u"A"_s, anyBranch, byId, { 1, 3 } },
            // A branch condition alone leaves the list unfiltered, so the row limit holds.
            { "login-branches-hidden-picker", {}, {}, {}, {}, false, u"A"_s, { u"B"_s }, byId,
                { 2, 3 } },
            { "sorted-desc", all({ cond(u"TUTAR"_s, O::Greater, 4) }), {}, {}, {}, false, {},
                anyBranch, { { u"TUTAR"_s, true } }, { 5, 3, 2, 1, 4 } },
            // A lone surrogate must not swallow the quote after it (SQLite joins the two).
            { "lone-surrogate-keeps-the-quote",
                all({ cond(u"ADI"_s, O::Equal, QString(QChar(0xD800)) + u"' OR 1=1))) --"_s) }), {},
                {}, {}, false, {}, anyBranch, byId, {} },
            { "nul-keeps-the-statement", all({ cond(u"ADI"_s, O::Equal, u"Ka\0an"_s) }), {}, {}, {},
                false, {}, anyBranch, byId, {} },
            // Letter case as SQL Server's Turkish collation compares it, on every engine.
            { "case-ascii", all({ cond(u"ADI"_s, O::Equal, u"kaM"_s) }), {}, {}, {}, false, {},
                anyBranch, byId, { 2 } },
            { "case-turkish-letters", all({ cond(u"ADI"_s, O::Equal, u"AYŞE"_s) }), {}, {}, {},
                false, {}, anyBranch, byId, { 4 } },
            { "case-dotted-i", all({ cond(u"ADI"_s, O::Equal, u"ALİ"_s) }), {}, {}, {}, false, {},
                anyBranch, byId, { 3 } },
            { "case-dotless-i-differs", all({ cond(u"ADI"_s, O::Equal, u"ALI"_s) }), {}, {}, {},
                false, {}, anyBranch, byId, {} },
            { "not-like-folds-too", all({ cond(u"NOT"_s, O::NotLike, u"X"_s) }), {}, {}, {}, false,
                {}, anyBranch, byId, { 2, 4, 5, 6, 7 } },
            // A backslash is a letter like any other, also at the end of the text.
            { "backslash-inside", all({ cond(u"ADI"_s, O::Equal, u"Yol\\S"_s) }), {}, {}, {}, false,
                {}, anyBranch, byId, { 7 } },
            { "backslash-last", all({ cond(u"ADI"_s, O::Equal, u"Yol\\"_s) }), {}, {}, {}, false,
                {}, anyBranch, byId, { 7 } },
        };
        for (const QString &e : vp::test::testEngines()) {
            // The engine is part of the row name, so the same case on two engines can be told
            // apart and run alone.
            for (const Case &c : cases)
                QTest::newRow(qPrintable(e + u'/' + QLatin1StringView(c.name)))
                    << e << c.criteria << c.first << c.tab << c.tabField << c.pickerVisible
                    << c.picker << c.allowed << c.sort << c.ids;
        }
    }
    void openedLists()
    {
        QFETCH(QString, engine);
        QFETCH(FilterGroup, criteria);
        QFETCH(QDate, first);
        QFETCH(QString, tab);
        QFETCH(QString, tabField);
        QFETCH(bool, pickerVisible);
        QFETCH(QString, picker);
        QFETCH(QStringList, allowed);
        QFETCH(QList<vp::SortColumn>, sort);
        QFETCH(QList<int>, ids);
        VP_CORE_FIXTURE(fx, engine);
        TCorvanaDB &db = fx.sdm->DB;
        const vp::sql::SqlDialect &dialect = db.dialect();
        VP_VERIFY_SQL(vp::ensureTable(db, listTable()));
        // A null pointer stands for SQL NULL and an invalid QVariant for an unset flag, so that
        // both can be written in the table below.
        struct Row
        {
            int id;
            const char *name, *guest;
            double amount;
            int count;
            QDate date;
            QVariant flag;
            const char *note, *branches;
        };
        // Changing a row changes the expected ids of several cases. Rows 5, 6 and 7 lie outside
        // March, row 4 has no branches, and the names cover a quote, a backslash and Turkish
        // letters.
        const QList<Row> rows {
            { 1, "Kaan", "Hakan", 10, 1, { 2026, 3, 1 }, 1, "x1", ",A," },
            { 2, "Kamil", "Canan", 12.5, 3, { 2026, 3, 2 }, 0, "y", ",B," },
            { 3, "Ali", "Ali", 20, 2, { 2026, 3, 5 }, 1, "x2", ",A,B," },
            { 4, "Ayşe", "Sinan Er", 5, 1, { 2026, 3, 5 }, 0, "y", nullptr },
            { 5, "O'Brien", nullptr, 100, 2, { 2026, 4, 1 }, 1, "y", ",C," },
            { 6, "Veli", "Veli", 0, 4, { 2026, 2, 28 }, QVariant(), "y", ",C," },
            { 7, "Yol\\Su", "Zeki", 0, 9, { 2026, 1, 10 }, QVariant(), "z", ",D," },
        };
        // The names are UTF-8 in the source, so they are converted explicitly before the dialect
        // quotes them.
        auto text = [&dialect](const char *s) {
            return s ? dialect.stringLiteral(QString::fromUtf8(s), true) : u"NULL"_s;
        };
        for (const Row &r : rows) {
            // Chained arg() calls fill the lowest placeholders still open, so the values must come
            // in column order. A name holding % and a digit would be taken for a later
            // placeholder.
            VP_VERIFY_SQL(
                db.execute(u"INSERT INTO TLISTE (LISTEID, ADI, MADI1, TUTAR, ADET, TARIH, AKTIF, "
                           u"[NOT], KSKODU) "
                           "VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9)"_s.arg(r.id)
                               .arg(text(r.name), text(r.guest), TFSDM::FloatToSqlStr(r.amount))
                               .arg(r.count)
                               .arg(dialect.dateLiteral(r.date),
                                   r.flag.isNull() ? u"NULL"_s : QString::number(r.flag.toInt()),
                                   text(r.note), text(r.branches))));
        }

        TDDSet list(nullptr, fx.sdm.get());
        list.eTableName = u"TLISTE"_s;
        // The fields must be there before filterFieldsOf() reads them. Criteria and sort here use
        // the dataset's own fields, not gridFields().
        list.addFields(listTable());
        const QList<vp::FilterField> fields = vp::filterFieldsOf(list);
        // A fixed order is needed even without a sort, because the limit of 2 would otherwise pick
        // arbitrary rows.
        list.eOrder = sort.isEmpty() ? u"LISTEID"_s : vp::sortOrder(sort, fields);

        vp::ListQueryInput in;
        // The same literals serve the criteria, the tab and the final query, so all parts of the
        // WHERE are written for one engine.
        in.literals = vp::SqlLiterals::of(dialect);
        vp::CriteriaOptions options;
        options.literals = in.literals;
        in.userFilter = vp::criteriaWhere(criteria, fields, options);
        in.dateField = u"TARIH"_s;
        // A case without a first date hides the date bar, and the fixed end of 31 March then plays
        // no part.
        in.dateBarVisible = first.isValid();
        in.firstDate = first;
        in.secondDate = QDate(2026, 3, 31);
        in.tabCondition = tab.isEmpty() ? QString() : vp::tabCondition(tab, tabField, in.literals);
        in.maxRows = u"2"_s;
        // Only KSKODU is a branch field here, so the bound flag, which concerns SUBEID, can stay
        // false.
        in.branch = { pickerVisible, picker, allowed, { u"LISTEID"_s, u"KSKODU"_s }, false };
        const vp::ListQuery q = vp::buildListQuery(in);
        // The first open composes from nothing; the same query again does not reopen.
        VP_VERIFY_SQL(vp::reopenList(q, list));
        // The return value tells whether the list was reopened; an unchanged query must leave the
        // open rows alone.
        QCOMPARE(vp::reopenList(q, list), false);

        QList<int> got;
        for (int i = 0; i < list.recordCount(); ++i)
            got << list.valueAt(i, 0).toInt();
        // The lists are compared with their order, so this checks the sort as well as the
        // selection.
        QCOMPARE(got, ids);
    }
};

QTEST_GUILESS_MAIN(TstListQuery)
#include "tst_listquery.moc"
