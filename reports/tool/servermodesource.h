// The server-mode data of a report grid: the result is read from the database one page at a
// time, in the order of its key fields or of the grid's sort, as the view scrolls to it.
#pragma once

#include "reports/tool/gridview.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

#include <memory>

class TDDSet;
class TFSDM;

namespace vp::reporttool {

class ServerModeDataSource : public QAbstractTableModel, public GridData
{
    Q_OBJECT
public:
    explicit ServerModeDataSource(TFSDM &module, QObject *parent = nullptr);
    ~ServerModeDataSource() override;

    void setConnection(vp::sql::SqlConnection *connection) { m_connection = connection; }
    vp::sql::SqlConnection *connection() const { return m_connection; }
    /// The report's SQL; the pages are read from it as a derived table.
    void setSql(const QString &sql) { m_sql = sql; }
    QString sql() const { return m_sql; }
    /// The fields that tell the rows apart ("A;B" or "A,B"); they end every order, so that
    /// pages never overlap.
    void setKeyFieldNames(const QString &fields);
    QStringList keyFieldNames() const { return m_keys; }
    /// The grid's sort as an ORDER BY list (GridSortToOrderBy); empty: the key fields.
    void setOrderBy(const QString &order) { m_order = order; }
    void setPageSize(int rows) { m_pageSize = qMax(1, rows); }
    int pageSize() const { return m_pageSize; }
    /// How many pages are kept in memory at most.
    void setCachedPages(int pages) { m_maxPages = qMax(1, pages); }

    /// Reads the first page. Throws vp::sql::SqlError.
    void open();
    void close();
    /// The rows of the whole result (one COUNT statement, asked once per open).
    qint64 totalCount();
    /// The statements that read pages since the last open.
    int pagesRead() const { return m_pagesRead; }
    /// The T-SQL that reads a page (counted from 0).
    QString pageSql(int page) const;

    // GridData.
    QStringList fieldNames() const override { return m_fields; }
    vp::report::FieldType fieldType(int index) const override;
    bool isOpen() const override { return m_open; }
    QString displayLabel(const QString &field) const override;
    void setDisplayLabel(const QString &field, const QString &label) override;

    // The model: the rows read so far; the view asks for more as it scrolls.
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    /// The value of a field in a row of the result; the row's page is read when it is not held.
    QVariant value(int row, int column) const;

private:
    TDDSet *page(int number) const;
    std::unique_ptr<TDDSet> readPage(int number) const;
    /// The page after a full page read in the key's order, found from its last key; empty when
    /// the order is another or a key is NULL.
    QString afterSql(const TDDSet &previous) const;
    QString order() const;

    TFSDM &m_module;
    vp::sql::SqlConnection *m_connection = nullptr;
    QString m_sql;
    QStringList m_keys;
    QString m_order;
    int m_pageSize = 100;
    int m_maxPages = 16;
    bool m_open = false;
    bool m_atEnd = false;
    int m_rows = 0;
    qint64 m_total = -1;
    QStringList m_fields;
    QList<vp::report::FieldType> m_types;
    QHash<QString, QString> m_labels;
    mutable int m_pagesRead = 0;
    mutable QHash<int, std::shared_ptr<TDDSet>> m_pages;
    mutable QList<int> m_recent;
};

} // namespace vp::reporttool
