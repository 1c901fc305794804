/*
 * Collects one field's values from the selected rows of a view into a comma-separated text.
 * Selected indexes are mapped down through any proxy models to record numbers of the data set,
 * where the values are read. The text is emptied first, so a missing selection model, data set or
 * field leaves it empty.
 */
#include "core/gui/gridselection.h"

#include "core/tddset.h"
#include "core/tddsetmodel.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QItemSelectionModel>

#include <algorithm>

using namespace Qt::StringLiterals;

void SelectedFieldValues(const QAbstractItemView &view, const QString &fieldName, QString &text)
{
    text.clear();
    const QItemSelectionModel *selection = view.selectionModel();
    if (!selection)
        return;
    // Only rows selected over their full width are returned here, hence the fallback to single
    // cells.
    QModelIndexList rows = selection->selectedRows();
    if (rows.isEmpty()) {
        // Cell selections still name their rows.
        for (const QModelIndex &cell : selection->selectedIndexes())
            if (std::none_of(rows.cbegin(), rows.cend(),
                    [&](const QModelIndex &seen) { return seen.row() == cell.row(); }))
                rows.append(cell);
    }
    const QAbstractItemModel *model = view.model();
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model))
        model = proxy->sourceModel();
    QList<int> sourceRows;
    sourceRows.reserve(rows.size());
    for (QModelIndex index : rows) {
        // Sorting or filtering proxies number rows differently from the data set, so each index
        // goes down through the same chain as the model above.
        while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model()))
            index = proxy->mapToSource(index);
        if (index.isValid())
            sourceRows.append(index.row());
    }
    const auto *dataModel = qobject_cast<const TDDSetModel *>(model);
    TDDSet *set = dataModel ? dataModel->dataSet() : nullptr;
    if (!set)
        return;
    const TDDField *field = set->findField(fieldName);
    if (!field)
        return;
    int column = -1;
    for (int i = 0; i < set->fieldCount(); ++i)
        if (&set->field(i) == field)
            column = i;
    // The values follow record order, not the order of selecting: rows 5 and 2 are output as 2, 5.
    std::sort(sourceRows.begin(), sourceRows.end());
    QStringList values;
    values.reserve(sourceRows.size());
    // The range check skips rows that the data set does not hold.
    for (int row : std::as_const(sourceRows))
        if (row >= 0 && row < set->recordCount())
            values.append(field->textOf(set->valueAt(row, column)));
    text = values.join(u',');
}
