/*
 * Serves a query result to a Qt view page by page, so that a limited number of pages stays in
 * memory. open() reads page 0, takes the field names and types from it, and starts the row count
 * that fetchMore() then extends by one page at a time. Cells go through value() to page(), which
 * answers from a cache or calls readPage(). Connection, SQL, keys, order and page size must be set
 * before open(), since page numbers are worked out from them. The cache and the read counter are
 * mutable because const model calls may read pages.
 */
#include "reports/tool/servermodesource.h"

#include "core/tddset.h"
#include "core/tfsdm.h"
#include "platform/sql/sqlconnection.h"

using namespace Qt::StringLiterals;

namespace vp::reporttool {

ServerModeDataSource::ServerModeDataSource(TFSDM &module, QObject *parent)
    : QAbstractTableModel(parent)
    , m_module(module)
{
}

ServerModeDataSource::~ServerModeDataSource() = default;

// Splits at commas and semicolons alike and drops blank names: "A; B,,C" gives A, B and C.
void ServerModeDataSource::setKeyFieldNames(const QString &fields)
{
    m_keys.clear();
    for (QString f : QString(fields).replace(u';', u',').split(u',', Qt::SkipEmptyParts)) {
        f = f.trimmed();
        if (!f.isEmpty())
            m_keys << f;
    }
}

// Ends the sort with the keys it does not name yet, comparing names without regard to case: sort
// "ADI DESC" with keys KOD and ADI gives "ADI DESC, KOD".
QString ServerModeDataSource::order() const
{
    QStringList parts;
    QStringList named;
    for (const QString &p : m_order.split(u',', Qt::SkipEmptyParts)) {
        parts << p.trimmed();
        named << p.trimmed().section(u' ', 0, 0).toUpper();
    }
    // Without keys the first field takes their place; before the first open no field is known, so
    // the order can be empty.
    QStringList keys = m_keys;
    if (keys.isEmpty() && !m_fields.isEmpty())
        keys << m_fields.first();
    for (const QString &k : keys) {
        if (!named.contains(k.toUpper()))
            parts << k;
    }
    return parts.join(u", "_s);
}

QString ServerModeDataSource::pageSql(int page) const
{
    const QString orderBy = order();
    if (page == 0)
        return u"SELECT TOP %1 * FROM (%2) T%3"_s.arg(m_pageSize)
            .arg(m_sql, orderBy.isEmpty() ? QString() : u" ORDER BY "_s + orderBy);
    // With 100 rows a page, page 2 starts after row 200 and takes VP_ROW_NO 201 to 300.
    const qint64 from = qint64(page) * m_pageSize;
    return u"SELECT * FROM (SELECT T.*, ROW_NUMBER() OVER (ORDER BY %1) AS VP_ROW_NO FROM (%2) T) "
           "P WHERE VP_ROW_NO > %3 AND VP_ROW_NO <= %4 ORDER BY VP_ROW_NO"_s.arg(orderBy, m_sql)
               .arg(from)
               .arg(from + m_pageSize);
}

QString ServerModeDataSource::afterSql(const TDDSet &previous) const
{
    // Pages in the key's own order follow the last row of the page before them, which the
    // server finds through the key instead of counting every row up to the page.
    if (!m_order.isEmpty() || m_keys.isEmpty() || previous.recordCount() < m_pageSize)
        return {};
    const int last = previous.recordCount() - 1;
    const vp::sql::SqlDialect &dialect = m_connection->dialect();
    QStringList literals;
    for (const QString &key : m_keys) {
        TDDField *f = previous.findField(key);
        if (!f)
            return {};
        const QVariant v = previous.valueAt(last, m_fields.indexOf(f->FieldName));
        // One NULL key ends the attempt, because a comparison with NULL is never true in SQL and
        // would lose rows; readPage() then falls back to row numbers.
        if (v.isNull() || !v.isValid())
            return {};
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            literals << QString::number(v.toLongLong());
            break;
        case QMetaType::Double:
            literals << TFSDM::FloatToSqlStr(v.toDouble());
            break;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            literals << dialect.dateTimeLiteral(v.toDateTime());
            break;
        default:
            literals << dialect.stringLiteral(v.toString(), true);
        }
    }
    // Spells out "greater than the last key" for several fields: keys A and B with last values 5
    // and 7 give (A > 5) OR (A = 5 AND B > 7).
    QStringList alternatives;
    for (qsizetype i = 0; i < m_keys.size(); ++i) {
        QStringList parts;
        for (qsizetype j = 0; j < i; ++j)
            parts << m_keys[j] + u" = "_s + literals[j];
        parts << m_keys[i] + u" > "_s + literals[i];
        alternatives << u'(' + parts.join(u" AND "_s) + u')';
    }
    return u"SELECT TOP %1 * FROM (%2) T WHERE (%3) ORDER BY %4"_s.arg(m_pageSize)
        .arg(m_sql, alternatives.join(u" OR "_s), m_keys.join(u", "_s));
}

std::unique_ptr<TDDSet> ServerModeDataSource::readPage(int number) const
{
    if (!m_connection)
        throw vp::sql::SqlError(u"Raporun veri bağlantısı yok."_s);
    auto set = std::make_unique<TDDSet>(nullptr, &m_module);
    set->setConnection(m_connection);
    // The catalog of the report's own table gives the fields their kinds on SQLite.
    set->eTableName = TDDSet::TableNameFromSql(m_sql);
    QString sql;
    if (number > 0) {
        const auto previous = m_pages.constFind(number - 1);
        if (previous != m_pages.constEnd())
            sql = afterSql(*previous.value());
    }
    set->setCommandText(sql.isEmpty() ? pageSql(number) : sql);
    set->open();
    // Counted after open() so that a read that throws is not included.
    ++m_pagesRead;
    return set;
}

void ServerModeDataSource::open()
{
    close();
    m_pagesRead = 0;
    // Read before the model reset begins: if this throws, the model stays closed and empty and no
    // reset is left unfinished.
    std::unique_ptr<TDDSet> first = readPage(0);
    beginResetModel();
    m_fields.clear();
    m_types.clear();
    for (int i = 0; i < first->fieldCount(); ++i) {
        m_fields << first->field(i).FieldName;
        m_types << fieldTypeOf(*first, i);
    }
    m_rows = first->recordCount();
    // A short page proves the end. A result of exactly 100 rows with 100 a page is not known to be
    // over until the next fetch brings no rows.
    m_atEnd = m_rows < m_pageSize;
    m_pages.insert(0, std::shared_ptr<TDDSet>(first.release()));
    m_recent = { 0 };
    m_open = true;
    endResetModel();
}

void ServerModeDataSource::close()
{
    if (!m_open && m_pages.isEmpty())
        return;
    beginResetModel();
    m_open = false;
    m_pages.clear();
    m_recent.clear();
    m_rows = 0;
    m_total = -1;
    m_atEnd = false;
    endResetModel();
}

qint64 ServerModeDataSource::totalCount()
{
    if (!m_open)
        return 0;
    if (m_total < 0)
        m_total = m_connection->scalar(u"SELECT COUNT(*) FROM (%1) T"_s.arg(m_sql)).toLongLong();
    return m_total;
}

// The returned set belongs to the cache and a later call may drop it, so use it before asking for
// another page. m_recent runs from the longest unused page to the latest one.
TDDSet *ServerModeDataSource::page(int number) const
{
    std::shared_ptr<TDDSet> held = m_pages.value(number);
    if (!held) {
        held = std::shared_ptr<TDDSet>(readPage(number).release());
        m_pages.insert(number, held);
        // The new page is not in m_recent yet, so it cannot be the one removed here.
        while (m_pages.size() > m_maxPages && !m_recent.isEmpty())
            m_pages.remove(m_recent.takeFirst());
    } else {
        m_recent.removeOne(number);
    }
    m_recent.append(number);
    return held.get();
}

QVariant ServerModeDataSource::value(int row, int column) const
{
    if (!m_open || row < 0 || column < 0 || column >= m_fields.size())
        return {};
    // Row 250 with 100 rows a page is row 50 of page 2.
    TDDSet *p = page(row / m_pageSize);
    const int inPage = row % m_pageSize;
    if (inPage >= p->recordCount())
        return {};
    return p->valueAt(inPage, column);
}

vp::report::FieldType ServerModeDataSource::fieldType(int index) const
{
    return m_types.value(index, vp::report::FieldType::Other);
}

// Labels are kept under the upper-case name, so lookups ignore case; a field without one shows its
// own name.
QString ServerModeDataSource::displayLabel(const QString &field) const
{
    return m_labels.value(field.toUpper(), field);
}

void ServerModeDataSource::setDisplayLabel(const QString &field, const QString &label)
{
    m_labels.insert(field.toUpper(), label);
}

int ServerModeDataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int ServerModeDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant ServerModeDataSource::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    try {
        return value(index.row(), index.column());
    } catch (const std::exception &) {
        // A page that cannot be read again shows empty cells; the next open reports the error.
        return {};
    }
}

QVariant ServerModeDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= m_fields.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return displayLabel(m_fields[section]);
}

bool ServerModeDataSource::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_open && !m_atEnd;
}

void ServerModeDataSource::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // While m_atEnd is false the pages so far were full, so the division is exact: 200 rows give
    // page 2.
    const int number = m_rows / m_pageSize;
    TDDSet *p = nullptr;
    try {
        p = page(number);
    } catch (const std::exception &e) {
        // The view asked from the event loop: the error is shown and scrolling stops there.
        m_atEnd = true;
        m_module.ui().showMessage(vp::MessageKind::Error, vp::sql::errorMessage(e));
        return;
    }
    const int added = p->recordCount();
    m_atEnd = added < m_pageSize;
    if (added == 0)
        return;
    beginInsertRows({}, m_rows, m_rows + added - 1);
    m_rows += added;
    endInsertRows();
}

} // namespace vp::reporttool
