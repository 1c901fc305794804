// A report grid's own filter and sort carried out by the database: the filter tree of the grid's
// columns as a WHERE text, the sort as an ORDER BY list, and the SQL the grid's query opens.
#pragma once

#include "platform/report/datasource.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace vp::sql {
class SqlDialect;
}

namespace vp::reporttool {

class GridTableView;

enum class GridFilterConnector { And, Or, NotAnd, NotOr };

/// One condition of the grid's filter on a column.
struct GridFilterCondition
{
    QString field;
    vp::report::FieldType type = vp::report::FieldType::Text;
    /// The field's display format ("hh:mm" compares times).
    QString displayFormat;
    /// The operator's SQL: "=", "<>", "<", "<=", ">", ">=", "LIKE", "NOT LIKE", "BETWEEN",
    /// "NOT BETWEEN".
    QString op = QStringLiteral("=");
    /// A condition the grid writes as an expression (blanks, value lists, relative dates).
    bool expression = false;
    QVariant value;
    /// The other end of a range.
    QVariant value2;
    bool pair = false;
};

struct GridFilterList;

struct GridFilterItem
{
    std::unique_ptr<GridFilterList> list;
    GridFilterCondition condition;
};

struct GridFilterList
{
    GridFilterConnector connector = GridFilterConnector::And;
    std::vector<GridFilterItem> items;

    GridFilterCondition &addCondition(const GridFilterCondition &condition);
    GridFilterList &addList(GridFilterConnector connector);
};

/// The grid's filter: a tree of conditions, its wildcard and whether it applies.
struct GridFilter
{
    GridFilterList root;
    bool active = true;
    QChar wildcard = QLatin1Char('%');
};

/// Appends the list's WHERE text. A condition that writes nothing (a relative date, midnight
/// in a time column) is left out with its connector, and nested lists are enclosed. A value
/// that must be a number and is none throws vp::sql::SqlError.
void FilterToSqlWhere(const GridFilterList &list, QString &where,
    const vp::sql::SqlDialect &dialect, QChar wildcard = QLatin1Char('%'));
/// The grid WHERE of the filter; empty when it has no condition or is not active.
QString GridFilterWhere(const GridFilter &filter, const vp::sql::SqlDialect &dialect);
/// Whether a row passes the filter as the database judges the filter's WHERE text: the grid's
/// own filtering of the rows it holds while it is not in grid mode. `value` gives the row's
/// value of a field. A comparison with NULL is unknown (the row does not pass, also under NOT);
/// conditions that write nothing are left out; a value that must be a number and is none throws
/// vp::sql::SqlError as FilterToSqlWhere does.
bool GridFilterMatches(
    const GridFilter &filter, const std::function<QVariant(const QString &field)> &value);
/// The order of two values of a column as the grid sorts its rows itself: NULL first, numbers
/// and dates by their value, texts without regard to case; negative, zero or positive.
int CompareGridValues(const QVariant &a, const QVariant &b);
/// The grid ORDER: the sorted columns' fields joined by ",", " DESC" behind descending ones.
QString GridSortOrderList(const GridTableView &view);
/// The SQL the grid's data-bound query opens with: the base SQL wrapped with the grid WHERE and
/// the grid ORDER, or the base SQL followed by one blank.
QString DataBoundQuerySql(
    const QString &baseSql, const QString &gridWhere, const QString &gridOrder);

} // namespace vp::reporttool
