#include "reports/tool/gridfilter.h"

#include "core/textutils.h"
#include "core/tfsdm.h"
#include "platform/sql/sqldialect.h"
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

    QVariant completed(const QVariant &v, QChar wildcard)
    {
        if (isText(v) && !v.toString().isEmpty() && !v.toString().endsWith(wildcard))
            return QVariant(v.toString() + wildcard);
        return v;
    }

    QString connectorWord(GridFilterConnector c)
    {
        return c == GridFilterConnector::Or || c == GridFilterConnector::NotOr ? u"OR"_s : u"AND"_s;
    }

    QDateTime dateOf(const QVariant &v)
    {
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().startOfDay();
        if (v.typeId() == QMetaType::QTime)
            return QDateTime(QDate(1900, 1, 1), v.toTime());
        return v.toDateTime();
    }

    QString decimalText(const GridFilterCondition &c, const QVariant &v)
    {
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int
            || v.typeId() == QMetaType::LongLong)
            return TFSDM::FloatToSqlStr(v.toDouble());
        const std::optional<double> parsed = ::ParseTypedNumber(v.toString().trimmed());
        if (!parsed)
            throw vp::sql::SqlError(
                u"%1 alanına bir sayı yazılmalıdır: %2"_s.arg(c.field, v.toString()));
        return TFSDM::FloatToSqlStr(*parsed);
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
        const QString op = c.op.trimmed().toUpper();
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
            return u" ("_s + f + (on == equal ? u" <> 0"_s : u" = 0"_s) + u')';
        }
        // "=" and LIKE on a text make a prefix match; comparisons, ranges and "<>" keep their
        // operator and the value as it is.
        const bool textValue = isText(c.value) && !c.value.toString().isEmpty();
        const bool prefix = textValue && (op == u"="_s || op == u"LIKE"_s);
        const QString opText = prefix ? u" LIKE "_s : c.op;
        if (isDateClass(c.type)) {
            if (c.pair)
                return u" ("_s + f + u' ' + c.op + u' ' + d.dateLiteral(dateOf(c.value).date())
                    + u" AND "_s + d.dateLiteral(dateOf(c.value2).date()) + u')';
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

GridFilterCondition &GridFilterList::addCondition(const GridFilterCondition &condition)
{
    items.emplace_back();
    items.back().condition = condition;
    return items.back().condition;
}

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
    QStringList parts;
    for (const GridFilterItem &item : list.items) {
        QString text;
        if (item.list) {
            FilterToSqlWhere(*item.list, text, dialect, wildcard);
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
    if (filter.root.connector == GridFilterConnector::NotAnd
        || filter.root.connector == GridFilterConnector::NotOr)
        w = u"NOT"_s + u" ("_s + w + u')';
    return w;
}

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
    if (!gridWhere.isEmpty())
        return u"SELECT TOP 100 PERCENT * FROM ("_s + baseSql + u") T WHERE 1=1 AND "_s + gridWhere
            + u' ' + order;
    if (!gridOrder.isEmpty())
        return u"SELECT TOP 100 PERCENT * FROM ("_s + baseSql + u") T "_s + order;
    return baseSql + u' ';
}

} // namespace vp::reporttool
