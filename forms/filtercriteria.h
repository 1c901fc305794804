// The filter criteria a list grid builds, and its sort, as plain data for the list query.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

namespace vp {

/// The comparison of one condition.
enum class FilterOperator {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Like,
    NotLike,
    Between,
    NotBetween,
    /// The field holds no value.
    Blank,
    /// The field holds a value.
    NotBlank
};

/// How the items of a criteria list are joined.
enum class FilterJoin { And, Or, NotAnd, NotOr };

/// One condition on a column: `value`, and `value2` for the BETWEEN operators. A text value of a
/// text field is a prefix search unless it already ends with the wildcard "%".
struct FilterCondition
{
    QString fieldName;
    FilterOperator op = FilterOperator::Equal;
    QVariant value;
    QVariant value2;
};

/// A criteria list: conditions and nested lists, in order, joined by `join`.
struct FilterGroup
{
    FilterJoin join = FilterJoin::And;
    /// Each item is either a condition (`isGroup` false) or a nested list.
    struct Item;
    std::vector<Item> items;

    FilterGroup &add(FilterCondition condition);
    FilterGroup &add(FilterGroup group);
    bool isEmpty() const { return items.empty(); }
};

struct FilterGroup::Item
{
    bool isGroup = false;
    FilterCondition condition;
    FilterGroup group;
};

inline FilterGroup &FilterGroup::add(FilterCondition condition)
{
    items.push_back(Item { false, std::move(condition), {} });
    return *this;
}

inline FilterGroup &FilterGroup::add(FilterGroup group)
{
    items.push_back(Item { true, {}, std::move(group) });
    return *this;
}

/// One sorted column of a grid, in sort order.
struct SortColumn
{
    QString fieldName;
    bool descending = false;

    friend bool operator==(const SortColumn &, const SortColumn &) = default;
};

} // namespace vp
