/*
 * Turns a tree of grid conditions into SQL text and, for rows already held in memory, judges the
 * same tree against a row's values. Both paths walk the tree recursively: FilterToSqlWhere asks
 * conditionText for each leaf and joins the pieces, while listTruth asks conditionTruth and folds
 * the verdicts. The two leaf functions take their cases in the same order, so a change to one
 * needs its counterpart in the other. Neither walk applies the root list's own negation;
 * GridFilterWhere and GridFilterMatches add it last. DataBoundQuerySql wraps a base SQL with a
 * finished WHERE and order text.
 */
#include "reports/tool/gridfilter.h"

#include "core/textutils.h"
#include "core/tfsdm.h"
#include "platform/sql/sqldialect.h"
#include "platform/sql/sqlitefunctions.h"
#include "reports/tool/gridview.h"

#include <QDateTime>

using namespace Qt::StringLiterals;
using vp::report::FieldType;

namespace vp::reporttool {

namespace {

    bool isDateClass(FieldType t)
    {
        return t == FieldType::Date || t == FieldType::DateTime || t == FieldType::Time;
    }

    bool isFloatClass(FieldType t) { return t == FieldType::Float || t == FieldType::Currency; }

    bool isText(const QVariant &v) { return v.typeId() == QMetaType::QString; }

    // Adds the wildcard behind a non-empty text that lacks it, so "AB" becomes "AB%" and "AB%"
    // stays. Empty texts and values of other types come back unchanged.
    QVariant completed(const QVariant &v, QChar wildcard)
    {
        if (isText(v) && !v.toString().isEmpty() && !v.toString().endsWith(wildcard))
            return QVariant(v.toString() + wildcard);
        return v;
    }

    // Gives the joining word alone. The negation in NotAnd and NotOr has to be written around the
    // whole list by whoever encloses it.
    QString connectorWord(GridFilterConnector c)
    {
        return c == GridFilterConnector::Or || c == GridFilterConnector::NotOr ? u"OR"_s : u"AND"_s;
    }

    // Brings dates and times to one comparable type: a bare date becomes its midnight, and a bare
    // time is placed on a fixed day, so that two times compare by the clock alone.
    QDateTime dateOf(const QVariant &v)
    {
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().startOfDay();
        if (v.typeId() == QMetaType::QTime)
            return QDateTime(QDate(1900, 1, 1), v.toTime());
        return v.toDateTime();
    }

    // Goes by the stored type, so a text such as "12" is no number here and has to be parsed by
    // the caller.
    bool isNumber(const QVariant &v)
    {
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        default:
            return false;
        }
    }

    /// The condition's value as a number; a value that is none is refused with the field.
    double numberOf(const GridFilterCondition &c, const QVariant &v)
    {
        // A stored number is used directly; other values go through their trimmed text, and only
        // these can throw.
        if (isNumber(v))
            return v.toDouble();
        const std::optional<double> parsed = ::ParseTypedNumber(v.toString().trimmed());
        if (!parsed)
            throw vp::sql::SqlError(
                u"%1 alanına bir sayı yazılmalıdır: %2"_s.arg(c.field, v.toString()));
        return *parsed;
    }

    QString decimalText(const GridFilterCondition &c, const QVariant &v)
    {
        return TFSDM::FloatToSqlStr(numberOf(c, v));
    }

    QString quoted(const vp::sql::SqlDialect &d, const QVariant &v)
    {
        return d.stringLiteral(v.toString(), true);
    }

    /// The text of one condition, empty when it writes nothing.
    QString conditionText(
        const GridFilterCondition &c, const vp::sql::SqlDialect &d, QChar wildcard)
    {
        const QString &f = c.field;
        // The trimmed upper-case copy serves the decisions; the text written further down still
        // uses c.op as it came.
        const QString op = c.op.trimmed().toUpper();
        // For an expression only the two null tests can be written. Other operators give an empty
        // text, except NOT LIKE, which goes on to the ordinary value handling below.
        if (c.expression && op != u"NOT LIKE"_s) {
            if (op == u"="_s)
                return u" ("_s + f + u" IS NULL)"_s;
            if (op == u"<>"_s)
                return u" ("_s + f + u" IS NOT NULL)"_s;
            return {};
        }
        if (c.type == FieldType::Boolean || c.value.typeId() == QMetaType::Bool) {
            // The grid's own true and false, never a text the user typed.
            const bool on = c.value.toBool();
            const bool equal = op != u"<>"_s;
            // Operator and flag reduce to one test: "= true" and "<> false" both give "<> 0",
            // while "= false" and "<> true" both give "= 0".
            return u" ("_s + f + (on == equal ? u" <> 0"_s : u" = 0"_s) + u')';
        }
        // "=" and LIKE on a text make a prefix match; comparisons, ranges and "<>" keep their
        // operator and the value as it is.
        const bool textValue = isText(c.value) && !c.value.toString().isEmpty();
        // An empty text does not count as a prefix, so its operator is kept; with the wildcard
        // added it would match every text that is not null.
        const bool prefix = textValue && (op == u"="_s || op == u"LIKE"_s);
        const QString opText = prefix ? u" LIKE "_s : c.op;
        // The date cases return before opText is used, so a date that arrives as text keeps its
        // own operator instead of becoming a LIKE.
        if (isDateClass(c.type)) {
            if (c.pair)
                return u" ("_s + f + u' ' + c.op + u' ' + d.dateLiteral(dateOf(c.value).date())
                    + u" AND "_s + d.dateLiteral(dateOf(c.value2).date()) + u')';
            // Style 8 gives hh:mm:ss and the first five characters leave hh:mm. The fixed width
            // makes the order of these texts the order of the times, so "<" and ">" work on them
            // as well.
            if (c.displayFormat.toUpper() == u"HH:MM"_s) {
                const QString time = dateOf(c.value).time().toString(u"HH:mm"_s);
                if (time == u"00:00"_s)
                    return {};
                return u" ( SUBSTRING(CONVERT(NVARCHAR(10),"_s + f + u",8),1,5)"_s + c.op + u' '
                    + vp::sql::quotedSqlText(time) + u')';
            }
            return u" ("_s + f + c.op + u' ' + d.dateLiteral(dateOf(c.value).date()) + u')';
        }
        QString text = u" ("_s + f + u' ' + opText + u' ';
        if (isFloatClass(c.type)) {
            text += decimalText(c, c.value);
            if (c.pair)
                text += u" AND "_s + decimalText(c, c.value2);
            return text + u')';
        }
        if (prefix) {
            text += quoted(d, completed(c.value, wildcard));
            if (c.pair)
                text += u" AND "_s + quoted(d, completed(c.value2, wildcard));
            return text + u')';
        }
        text += quoted(d, c.value);
        if (c.pair)
            text += u" AND "_s + quoted(d, c.value2);
        return text + u')';
    }

} // namespace

// The reference points into the vector, so a later addCondition or addList on the same list may
// move the storage and invalidate it. Finish with it before adding more.
GridFilterCondition &GridFilterList::addCondition(const GridFilterCondition &condition)
{
    items.emplace_back();
    items.back().condition = condition;
    return items.back().condition;
}

// Unlike the reference from addCondition, this one survives later additions: the nested list lives
// on the heap and only its pointer moves when the vector grows.
GridFilterList &GridFilterList::addList(GridFilterConnector connector)
{
    items.emplace_back();
    items.back().list = std::make_unique<GridFilterList>();
    items.back().list->connector = connector;
    return *items.back().list;
}

void FilterToSqlWhere(
    const GridFilterList &list, QString &where, const vp::sql::SqlDialect &dialect, QChar wildcard)
{
    // The texts are collected first and joined at the end, so a condition that writes nothing
    // leaves no stray connector: A, an empty text and B in an Or list give A OR B.
    QStringList parts;
    for (const GridFilterItem &item : list.items) {
        QString text;
        // A set pointer marks the item as a nested list; its condition member is then not read.
        if (item.list) {
            FilterToSqlWhere(*item.list, text, dialect, wildcard);
            // The brackets are added only around a text that exists, since an empty nested list
            // would otherwise leave "()" in the SQL.
            if (!text.trimmed().isEmpty()) {
                const bool negated = item.list->connector == GridFilterConnector::NotAnd
                    || item.list->connector == GridFilterConnector::NotOr;
                text = (negated ? u" NOT ("_s : u" ("_s) + text + u')';
            }
        } else {
            text = conditionText(item.condition, dialect, wildcard);
        }
        if (!text.trimmed().isEmpty())
            parts << text;
    }
    where += parts.join(u' ' + connectorWord(list.connector) + u' ');
}

QString GridFilterWhere(const GridFilter &filter, const vp::sql::SqlDialect &dialect)
{
    if (!filter.active)
        return {};
    QString w;
    FilterToSqlWhere(filter.root, w, dialect, filter.wildcard);
    if (w.trimmed().isEmpty())
        return {};
    // No enclosing list exists to write the root's NOT, so it is added here, after the test for an
    // empty text: a negated root without conditions gives no WHERE rather than "NOT ()".
    if (filter.root.connector == GridFilterConnector::NotAnd
        || filter.root.connector == GridFilterConnector::NotOr)
        w = u"NOT"_s + u" ("_s + w + u')';
    return w;
}

namespace {

    /// A row's verdict on a condition or list: Skip for what writes no text.
    enum class Truth { False, True, Unknown, Skip };

    Truth truth(bool b) { return b ? Truth::True : Truth::False; }

    // Unknown and Skip pass through: NOT of an unknown is still unknown in SQL, and a list that
    // wrote nothing has nothing to negate.
    Truth negate(Truth t)
    {
        return t == Truth::True ? Truth::False : t == Truth::False ? Truth::True : t;
    }

    // Applies an operator to a three-way order in which a negative number means that the row's
    // value is the smaller one. An operator not named here is judged as "=".
    bool compared(const QString &op, int order)
    {
        if (op == u"<>"_s)
            return order != 0;
        if (op == u"<"_s)
            return order < 0;
        if (op == u"<="_s)
            return order <= 0;
        if (op == u">"_s)
            return order > 0;
        if (op == u">="_s)
            return order >= 0;
        return order == 0;
    }

    int sign(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

    /// A plain text as a LIKE pattern that matches only itself.
    QString plainPattern(const QString &text)
    {
        QString p;
        for (const QChar ch : text) {
            // Escapes the characters that have a meaning in a LIKE pattern, so "5%" becomes "5\%".
            // The backslash itself needs it too, or it would escape whatever follows.
            if (ch == u'%' || ch == u'_' || ch == u'\\')
                p += u'\\';
            p += ch;
        }
        return p;
    }

    bool likeText(const QString &pattern, const QString &text, QChar wildcard)
    {
        QString p = pattern;
        // A filter may use another wildcard, which must become the "%" of SQL before matching:
        // with "*", the pattern "AB*" turns into "AB%".
        if (wildcard != u'%')
            p.replace(wildcard, u'%');
        return vp::sql::turkishLike(p, text);
    }

    /// The column's value against a text of the condition: numbers by value when the column
    /// holds numbers, texts without regard to case.
    int compareText(const GridFilterCondition &c, const QVariant &field, const QVariant &value)
    {
        // The type of the row's value decides, not that of the condition. With a number in the
        // row, the condition's text must parse as one, or numberOf throws.
        if (isNumber(field))
            return sign(field.toDouble(), numberOf(c, value));
        const QString a = field.toString();
        const QString b = value.toString();
        // Equality rests on this match alone, the same function that judges LIKE. The comparison
        // below only picks a side: even a tie there yields 1, not 0.
        if (vp::sql::turkishLike(plainPattern(b), a, u'\\'))
            return 0;
        return a.compare(b, Qt::CaseInsensitive) < 0 ? -1 : 1;
    }

    QDateTime fieldDate(const QVariant &v)
    {
        // A date can arrive from the query as text. The blank between date and time becomes the
        // "T" that the ISO form expects.
        if (v.typeId() == QMetaType::QString)
            return QDateTime::fromString(v.toString().trimmed().replace(u' ', u'T'), Qt::ISODate);
        return dateOf(v);
    }

    Truth conditionTruth(const GridFilterCondition &c, const QVariant &field, QChar wildcard)
    {
        const QString op = c.op.trimmed().toUpper();
        if (c.expression && op != u"NOT LIKE"_s) {
            if (op == u"="_s)
                return truth(field.isNull());
            if (op == u"<>"_s)
                return truth(!field.isNull());
            return Truth::Skip;
        }
        // Covers NOT LIKE and NOT BETWEEN; the plain comparison operators carry their sense into
        // compared().
        const bool negated = op.startsWith(u"NOT "_s);
        if (c.type == FieldType::Boolean || c.value.typeId() == QMetaType::Bool) {
            if (field.isNull())
                return Truth::Unknown;
            // A flag held as number or text is set when it parses to something other than 0, in
            // line with the "<> 0" of the SQL. A text that does not parse counts as not set.
            const bool set = field.typeId() == QMetaType::Bool
                ? field.toBool()
                : ::ParseTypedNumber(field.toString()).value_or(0) != 0;
            const bool equal = op != u"<>"_s;
            return truth(c.value.toBool() == equal ? set : !set);
        }
        const bool textValue = isText(c.value) && !c.value.toString().isEmpty();
        const bool prefix = textValue && (op == u"="_s || op == u"LIKE"_s);
        if (isDateClass(c.type)) {
            const bool clock = !c.pair && c.displayFormat.toUpper() == u"HH:MM"_s;
            // This must come before the null test: a condition that writes no text may not make
            // the row unknown.
            if (clock && dateOf(c.value).time().toString(u"HH:mm"_s) == u"00:00"_s)
                return Truth::Skip;
            if (field.isNull())
                return Truth::Unknown;
            const QDateTime at = fieldDate(field);
            if (c.pair) {
                // Both ends are taken at midnight, as conditionText writes only their dates.
                const QDateTime from = dateOf(c.value).date().startOfDay();
                const QDateTime to = dateOf(c.value2).date().startOfDay();
                const bool between = from <= at && at <= to;
                return truth(negated ? !between : between);
            }
            if (clock) {
                const QString time = dateOf(c.value).time().toString(u"HH:mm"_s);
                return truth(compared(op, at.time().toString(u"HH:mm"_s).compare(time)));
            }
            const QDateTime day = dateOf(c.value).date().startOfDay();
            return truth(compared(op, at < day ? -1 : (at > day ? 1 : 0)));
        }
        if (isFloatClass(c.type)) {
            // The condition's numbers are read before the null test, so one that does not parse
            // throws whatever the row holds, just as building the SQL text does.
            const double first = numberOf(c, c.value);
            const double second = c.pair ? numberOf(c, c.value2) : 0;
            if (field.isNull())
                return Truth::Unknown;
            const double x = isNumber(field) ? field.toDouble()
                                             : ::ParseTypedNumber(field.toString()).value_or(0);
            if (c.pair) {
                const bool between = first <= x && x <= second;
                return truth(negated ? !between : between);
            }
            return truth(compared(op, sign(x, first)));
        }
        if (field.isNull())
            return Truth::Unknown;
        if (prefix)
            return truth(
                likeText(completed(c.value, wildcard).toString(), field.toString(), wildcard));
        // LIKE gets this far only with an empty text or a value that is no text. NOT LIKE uses its
        // pattern as given, without an added wildcard.
        if (op == u"LIKE"_s || op == u"NOT LIKE"_s) {
            const bool like = likeText(c.value.toString(), field.toString(), wildcard);
            return truth(negated ? !like : like);
        }
        if (c.pair) {
            const bool between
                = compareText(c, field, c.value) >= 0 && compareText(c, field, c.value2) <= 0;
            return truth(negated ? !between : between);
        }
        return truth(compared(op, compareText(c, field, c.value)));
    }

    Truth listTruth(const GridFilterList &list,
        const std::function<QVariant(const QString &)> &value, QChar wildcard)
    {
        const bool any = list.connector == GridFilterConnector::Or
            || list.connector == GridFilterConnector::NotOr;
        // Starting from Skip, a list whose items all skip stays Skip, and its parent passes over
        // it in turn.
        Truth result = Truth::Skip;
        for (const GridFilterItem &item : list.items) {
            Truth t = item.list
                ? listTruth(*item.list, value, wildcard)
                : conditionTruth(item.condition, value(item.condition.field), wildcard);
            // The nested call leaves its own negation to this level, as FilterToSqlWhere does.
            if (item.list
                && (item.list->connector == GridFilterConnector::NotAnd
                    || item.list->connector == GridFilterConnector::NotOr))
                t = negate(t);
            if (t == Truth::Skip)
                continue;
            if (result == Truth::Skip) {
                result = t;
            } else if (any) {
                // One True settles an OR; failing that, Unknown outweighs False, so False,
                // Unknown, False gives Unknown.
                result = result == Truth::True || t == Truth::True    ? Truth::True
                    : result == Truth::Unknown || t == Truth::Unknown ? Truth::Unknown
                                                                      : Truth::False;
            } else {
                // One False settles an AND, even beside an Unknown, and an enclosing NOT can then
                // turn it into True. True beside Unknown stays Unknown, also under NOT.
                result = result == Truth::False || t == Truth::False  ? Truth::False
                    : result == Truth::Unknown || t == Truth::Unknown ? Truth::Unknown
                                                                      : Truth::True;
            }
        }
        return result;
    }

} // namespace

bool GridFilterMatches(
    const GridFilter &filter, const std::function<QVariant(const QString &field)> &value)
{
    if (!filter.active)
        return true;
    Truth t = listTruth(filter.root, value, filter.wildcard);
    if (filter.root.connector == GridFilterConnector::NotAnd
        || filter.root.connector == GridFilterConnector::NotOr)
        t = negate(t);
    // Skip passes because a filter without text puts no WHERE on the query. The negation must be
    // done by now: applied to this result instead, it would let unknown rows pass.
    return t == Truth::True || t == Truth::Skip;
}

int CompareGridValues(const QVariant &a, const QVariant &b)
{
    // Two nulls are equal and a single one goes first, so the comparisons below have a value on
    // both sides.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (isNumber(a) && isNumber(b))
        return sign(a.toDouble(), b.toDouble());
    const bool dates = a.typeId() == QMetaType::QDateTime || a.typeId() == QMetaType::QDate
        || a.typeId() == QMetaType::QTime;
    if (dates) {
        const QDateTime x = dateOf(a);
        const QDateTime y = dateOf(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // False sorts before true, since 0 - 1 is negative.
    if (a.typeId() == QMetaType::Bool && b.typeId() == QMetaType::Bool)
        return int(a.toBool()) - int(b.toBool());
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

// The columns come in order of their sort index, which becomes their precedence: A ascending, then
// B descending, give "A,B DESC". Without sorted columns the text is empty, which DataBoundQuerySql
// takes as no order.
QString GridSortOrderList(const GridTableView &view)
{
    QStringList parts;
    for (const GridColumn *c : view.sortedColumns())
        parts << c->fieldName
                + (c->sortOrder == GridSortOrder::Descending ? u" DESC"_s : QString());
    return parts.join(u',');
}

QString DataBoundQuerySql(
    const QString &baseSql, const QString &gridWhere, const QString &gridOrder)
{
    const QString order = gridOrder.isEmpty() ? QString() : u" ORDER BY "_s + gridOrder;
    // The base SQL becomes a derived table, so filter and sort can name its result columns
    // whatever clauses it contains. An OR at the top of gridWhere needs no brackets: 1=1 AND A OR
    // B still means A OR B.
    if (!gridWhere.isEmpty())
        return u"SELECT TOP 100 PERCENT * FROM ("_s + baseSql + u") T WHERE 1=1 AND "_s + gridWhere
            + u' ' + order;
    if (!gridOrder.isEmpty())
        return u"SELECT TOP 100 PERCENT * FROM ("_s + baseSql + u") T "_s + order;
    return baseSql + u' ';
}

} // namespace vp::reporttool
