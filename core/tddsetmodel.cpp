/*
 * Presents the rows of a dataset to Qt views and turns the views' edits back into dataset
 * operations. The model holds no rows: reads go to the dataset by row and column, and the
 * dataset's signals drive the reset, insert, remove and change notices. setData moves the dataset
 * to the edited row and writes one field; the row is posted later by submit or dropped by revert.
 * For lookup columns, data, setData and flags go through lookupKey, so that what is read for
 * editing and what is written belong to the same key field.
 */
#include "core/tddsetmodel.h"

#include "core/tddset.h"
#include "core/textutils.h"
#include "core/userinteraction.h"
#include "platform/sql/sqlconnection.h"

using namespace Qt::StringLiterals;

namespace {

bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

} // namespace

TDDSetModel::TDDSetModel(TDDSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent)
    , m_set(dataSet)
{
    // Kept as a number so that it changes just inside a reset: between rowsAboutToBeReset and
    // rowsReset the views still get the count they already know.
    m_columns = dataSet && dataSet->isActive() ? dataSet->fieldCount() : 0;
    connect(dataSet, &TDDSet::rowsAboutToBeReset, this, [this]() { beginResetModel(); });
    connect(dataSet, &TDDSet::rowsReset, this, [this]() {
        m_columns = m_set && m_set->isActive() ? m_set->fieldCount() : 0;
        endResetModel();
    });
    connect(dataSet, &TDDSet::rowChanged, this, [this](int row) {
        // Without columns the right-hand index would be column -1, which is no valid cell.
        if (m_columns > 0)
            emit dataChanged(index(row, 0), index(row, m_columns - 1));
    });
    // Rows come and go one at a time in the dataset; a view keeps its place with these.
    // While a row comes or goes the views move their current row, which submits: the row
    // being cancelled or the one being started must not be posted by that.
    connect(dataSet, &TDDSet::rowAboutToBeInserted, this, [this](int row) {
        m_changingRows = true;
        beginInsertRows({}, row, row);
    });
    connect(dataSet, &TDDSet::rowInserted, this, [this]() {
        endInsertRows();
        m_changingRows = false;
    });
    connect(dataSet, &TDDSet::rowAboutToBeRemoved, this, [this](int row) {
        m_changingRows = true;
        beginRemoveRows({}, row, row);
    });
    connect(dataSet, &TDDSet::rowRemoved, this, [this]() {
        endRemoveRows();
        m_changingRows = false;
    });
}

int TDDSetModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent must give 0. The row count is asked live
    // from the dataset, unlike the column count.
    return parent.isValid() || !m_set || !m_set->isActive() ? 0 : m_set->recordCount();
}

int TDDSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant TDDSetModel::data(const QModelIndex &index, int role) const
{
    if (!m_set || !index.isValid() || index.column() >= m_columns)
        return {};
    const QVariant v = m_set->valueAt(index.row(), index.column());
    const TDDField &f = m_set->field(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // Numbers with decimals as a user writes them: the program's decimal sign.
        if (!f.DisplayFormat.isEmpty() && f.isNumber() && !isNull(v))
            return FormatFloat(v.toDouble(), f.DisplayFormat);
        // The display texts come as a pair, the one for true first: "Yes;No" shows "Yes" for true
        // and "No" for false. With any other number of parts the general text below is used.
        if (f.kind == vp::FieldKind::Boolean && !isNull(v)) {
            const QStringList texts = m_set->displayValues(f.FieldName).split(u';');
            if (texts.size() == 2)
                return v.toBool() ? texts[0] : texts[1];
        }
        return f.hasDecimals() && !isNull(v) ? TypedNumberText(v.toDouble()) : f.textOf(v);
    case Qt::EditRole:
        // The editor of a lookup column has to start from the key's value, because that is what
        // setData writes. valueAt wants a column number, so the key is searched by its address.
        if (const TDDField *key = lookupKey(index.column())) {
            for (int c = 0; c < m_set->fieldCount(); ++c)
                if (&m_set->field(c) == key)
                    return m_set->valueAt(index.row(), c);
        }
        // Typed as text, so that the editor takes a comma or a point and every digit.
        return f.hasDecimals() ? QVariant(isNull(v) ? QString() : TypedNumberText(v.toDouble()))
                               : v;
    default:
        return {};
    }
}

bool TDDSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_set || !index.isValid() || role != Qt::EditRole || index.column() >= m_columns)
        return false;
    try {
        // The move is made inside the try: if it throws, the edit ends as a refused one and no
        // field is written to the wrong row.
        if (m_set->currentRow() != index.row())
            m_set->setCurrentRow(index.row());
        TDDField *key = lookupKey(index.column());
        // A lookup column is edited through its key: the value written is the key's.
        TDDField &f = key ? *key : m_set->field(index.column());
        // Text for numbers and dates goes through the field's reading of typed text, the
        // counterpart of the text that data gives for editing. Other values are set as they come.
        const bool typedKind
            = f.isNumber() || f.kind == vp::FieldKind::Date || f.kind == vp::FieldKind::DateTime;
        if (typedKind && value.metaType().id() == QMetaType::QString)
            f.setTypedText(value.toString());
        else
            f.setValue(value);
        return true;
    } catch (const vp::SilentAbort &) {
        // This abort brings no message, so the view just learns that the edit failed; an SqlError
        // also reports its text through writeFailed.
        return false;
    } catch (const vp::sql::SqlError &e) {
        emit writeFailed(e.message());
        return false;
    }
}

QVariant TDDSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_set)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_columns ? QVariant(m_set->displayLabel(m_set->field(section).FieldName))
                                   : QVariant();
    // Row captions count from 1, so section 0 shows 1.
    return section + 1;
}

TDDField *TDDSetModel::lookupKey(int column) const
{
    if (!m_set || column < 0 || column >= m_columns)
        return nullptr;
    const TDDField &f = m_set->field(column);
    // One edited value can fill one key, so a lookup on several key fields, written as "A;B", has
    // no key to edit through.
    if (f.role != vp::FieldRole::Lookup || !f.LookupDataSet || f.KeyFields.contains(u';'))
        return nullptr;
    TDDField *key = m_set->findField(f.KeyFields);
    return key && key->isDataField() ? key : nullptr;
}

Qt::ItemFlags TDDSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !m_set)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The same lookupKey test decides here and in setData, so a cell offered for editing has a
    // field to take the value.
    if (index.column() < m_columns
        && (m_set->field(index.column()).isDataField() || lookupKey(index.column()))
        && m_set->eAllowedUpdateKinds.testFlag(ukModify))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TDDSetModel::submit()
{
    // Nothing to post counts as success; false would tell the view that its submit failed.
    if (!m_set || !m_set->isActive() || m_changingRows)
        return true;
    try {
        m_set->post();
        return true;
    } catch (const vp::SilentAbort &) {
        return false;
    } catch (const vp::sql::SqlError &e) {
        emit writeFailed(e.message());
        return false;
    }
}

void TDDSetModel::revert()
{
    if (m_set && m_set->isActive())
        m_set->cancel();
}
