/*
 * Presents the visible columns of a grid view as a Qt table model, with rows taken from the
 * server-mode pages when there are any, else from a dataset. setView() builds two parallel lists,
 * the columns and the source field number of each, and data() goes through them from a model index
 * to a value. With pages, fetching is handed on to them, and their row inserts and resets are
 * repeated as this model's own, so attached views follow.
 */
#include "reports/tool/gui/gridviewmodel.h"

#include "core/tddset.h"
#include "platform/report/displayformat.h"
#include "reports/tool/gridview.h"
#include "reports/tool/servermodesource.h"

namespace vp::reporttool {

GridViewModel::GridViewModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

GridViewModel::~GridViewModel() = default;

void GridViewModel::setView(
    GridTableView *view, ServerModeDataSource *pages, TDDSet *rows, const QList<int> *held)
{
    beginResetModel();
    // refresh() comes through here with the same pages, so the old connections must go first;
    // otherwise each page insert would be announced twice.
    if (m_pages)
        disconnect(m_pages, nullptr, this, nullptr);
    m_view = view;
    m_pages = pages;
    m_rows = rows;
    // Only the pointer is kept: the list must outlive its use here, and a change to it needs a
    // reset through refresh().
    m_held = held;
    if (m_pages) {
        // The pages grow as the view scrolls; the rows they add are this model's rows too.
        connect(m_pages, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { beginInsertRows({}, first, last); });
        connect(m_pages, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
        connect(
            m_pages, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        // The field order may differ after a reset, so the columns and field numbers are taken
        // again before the views are told to read.
        connect(m_pages, &QAbstractItemModel::modelReset, this, [this] {
            m_columns.clear();
            m_fields.clear();
            if (m_view) {
                for (GridColumn *c : m_view->visibleColumns()) {
                    m_columns << c;
                    m_fields << sourceField(c);
                }
            }
            endResetModel();
        });
    }
    // The pointers lead into the view's own columns; once a column is removed there, call
    // refresh() before this model is read again.
    m_columns.clear();
    m_fields.clear();
    if (m_view) {
        for (GridColumn *c : m_view->visibleColumns()) {
            m_columns << c;
            m_fields << sourceField(c);
        }
    }
    endResetModel();
}

void GridViewModel::refresh() { setView(m_view, m_pages, m_rows, m_held); }

int GridViewModel::sourceField(const GridColumn *column) const
{
    const QStringList names = m_pages ? m_pages->fieldNames()
        : m_view && m_view->data()    ? m_view->data()->fieldNames()
                                      : QStringList();
    // With fields ID, NAME, CITY a column on "name" gives 1; a column whose field is absent gives
    // -1 and stays in the grid with empty cells.
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(column->fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

GridColumn *GridViewModel::column(int section) const { return m_columns.value(section); }

int GridViewModel::sectionOf(const GridColumn *column) const
{
    return int(m_columns.indexOf(const_cast<GridColumn *>(column)));
}

int GridViewModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    if (m_pages)
        return m_pages->rowCount();
    if (!m_rows || !m_rows->isActive())
        return 0;
    return m_held ? int(m_held->size()) : m_rows->recordCount();
}

int GridViewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_fields.size())
        return {};
    const int field = m_fields[index.column()];
    if (field < 0)
        return {};
    const GridColumn *c = m_columns[index.column()];
    if (role == Qt::TextAlignmentRole) {
        switch (c->properties.alignment) {
        case 1:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case 2:
            return int(Qt::AlignCenter);
        case 0:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
        }
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // With held rows {4, 1}, model row 0 reads dataset row 4 and model row 1 reads dataset row 1.
    const QVariant v = m_pages
        ? m_pages->value(index.row(), field)
        : m_rows->valueAt(m_held ? m_held->value(index.row()) : index.row(), field);
    // Editors get the raw value, and a null skips the formatting below.
    if (role == Qt::EditRole || v.isNull())
        return v;
    if (!c->properties.displayFormat.isEmpty()) {
        vp::report::DisplayFormat format;
        format.kind = vp::report::isDateLike(v) ? vp::report::DisplayFormat::Kind::DateTime
                                                : vp::report::DisplayFormat::Kind::Numeric;
        format.spec = c->properties.displayFormat;
        return vp::report::formatValue(v, format);
    }
    return vp::report::valueText(v);
}

QVariant GridViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_captionText ? m_captionText(m_columns[section]->caption)
                             : m_columns[section]->caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool GridViewModel::canFetchMore(const QModelIndex &parent) const
{
    return m_pages && m_pages->canFetchMore(parent);
}

void GridViewModel::fetchMore(const QModelIndex &parent)
{
    if (m_pages)
        m_pages->fetchMore(parent);
}

} // namespace vp::reporttool
