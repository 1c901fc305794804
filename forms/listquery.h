// The list query of a list form: grid criteria, sort, date range, group tab and branch choice
// turned into the WHERE, ORDER BY and TOP of the list dataset (T-SQL, translated when run).
#pragma once

#include "core/tddset.h"
#include "forms/filtercriteria.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <stdexcept>

namespace vp::sql {
class SqlDialect;
}

namespace vp {

/// Input the user gave that cannot become a condition; the message is shown as it is.
class ListQueryError : public std::runtime_error
{
public:
    explicit ListQueryError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

/// A typed search longer than the engines take as a LIKE pattern; the search is refused, not
/// left out, whatever else the filter holds.
class SearchTooLongError : public ListQueryError
{
public:
    using ListQueryError::ListQueryError;
};

/// The longest text a LIKE search may hold: SQL Server's limit on a pattern (8000 bytes of
/// NVARCHAR), which PostgreSQL and SQLite take too.
constexpr int MaxSearchLength = 4000;

/// Throws SearchTooLongError, naming the field, for a search text longer than MaxSearchLength.
void checkSearchLength(const QString &fieldName, const QString &text);

/// What the translation needs to know of a grid column.
struct FilterField
{
    QString name;
    FieldKind kind = FieldKind::Text;
    FieldRole role = FieldRole::Data;
    /// "HH:MM" on a date-time field compares the time of day only.
    QString displayFormat;
    // A lookup column: its value is `lookupResultField` of the row of `lookupTable` whose
    // `lookupKeyFields` equal this table's `keyFields`.
    QString keyFields;
    QString lookupTable;
    QString lookupKeyFields;
    QString lookupResultField;
};

/// The columns of a dataset as the translation sees them (lookup tables from their datasets).
QList<FilterField> filterFieldsOf(const TDDSet &dataSet);

/// Date and time literals of the engine that runs the list (SQL Server's by default).
struct SqlLiterals
{
    std::function<QString(const QDate &)> date;
    std::function<QString(const QTime &)> time;

    static SqlLiterals of(const vp::sql::SqlDialect &dialect);
    static SqlLiterals sqlServer();
};

struct CriteriaOptions
{
    /// The setting that makes texts typed for the guest name (MADI1) and VNO contains searches.
    bool containsSearch = true;
    SqlLiterals literals = SqlLiterals::sqlServer();
};

/// The WHERE text of a criteria tree; empty for no criteria. Field names are bracketed, texts
/// quoted, numbers and dates written only after they parse. Throws ListQueryError for a value
/// that does not fit its field, or a field the grid does not have.
QString criteriaWhere(const FilterGroup &criteria, const QList<FilterField> &fields,
    const CriteriaOptions &options = {});

/// The ORDER BY text of a grid sort: data fields only, bracketed, " DESC" where descending.
QString sortOrder(const QList<SortColumn> &columns, const QList<FilterField> &fields);

/// The condition of a group tab from its caption as shown ("&3 05.03.2026"); empty for the
/// "all" tab. Throws ListQueryError for a TARIH tab that is not a date.
QString tabCondition(const QString &caption, const QString &groupField,
    const SqlLiterals &literals = SqlLiterals::sqlServer());

/// The branch choice of the list.
struct BranchChoice
{
    bool pickerVisible = false;
    /// The picker's comma list of branch codes.
    QString pickerCodes;
    /// The branch codes of the login; empty when the user may see every branch.
    QStringList allowedCodes;
    /// Fields of the list table (KSKODU, SKODU, SUBEID decide the condition).
    QStringList tableFields;
    /// The list dataset is branch-bound (eSubeZorunlu).
    bool branchBound = false;
};

/// The branch condition (eFilterSube). Throws ListQueryError for a typed branch the user may
/// not see.
QString branchCondition(const BranchChoice &choice);

/// Everything the list form keeps for its query.
struct ListQueryInput
{
    QString userFilter;
    /// FORMLAR TARIHALANI; no date range without it.
    QString dateField;
    /// The date bar and both date combos are shown.
    bool dateBarVisible = false;
    QDate firstDate;
    QDate secondDate;
    /// The date condition of the previous run, kept when the range is incomplete.
    QString previousDateCondition;
    QString tabCondition;
    /// FORMLAR MAXKAYIT: the row limit of an unfiltered list.
    QString maxRows;
    BranchChoice branch;
    SqlLiterals literals = SqlLiterals::sqlServer();
};

struct ListQuery
{
    QString where;
    QString branchFilter;
    QString top;
    /// The date condition to keep for the next run.
    QString dateCondition;
};

ListQuery buildListQuery(const ListQueryInput &input);

/// Puts the query into the list dataset; true when its WHERE or branch condition changed, so
/// that the list must be reopened.
bool applyListQuery(const ListQuery &query, TDDSet &dataSet);

/// Applies the query, reopens the list when it changed and opens it when it is closed; true
/// when it reopened a changed query.
bool reopenList(const ListQuery &query, TDDSet &dataSet);

} // namespace vp
