// The grid of list screens: a view over a dataset with a filter row, multi-select, footers, a
// new-item row and a column chooser hook; filters and sorts go back to the owner as requests.
#pragma once

#include "forms/filtercriteria.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTreeView;
class TDDSet;
class TDDSetModel;

namespace vp {

class ListGridHeader;
class ListGridView;

/// What a column's footer shows for the rows of the list.
enum class FooterKind { None, Sum, Count };

/// How a column's title and cells look and how its cells are typed; an invalid colour or an
/// unset font leaves the grid's own.
struct ColumnLook
{
    QColor titleBackground;
    QColor titleColor;
    QFont titleFont;
    bool hasTitleFont = false;
    Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    /// The cells' colour on every row.
    QColor color;
    /// The input mask of the cell editor (QLineEdit syntax); empty: no mask.
    QString editMask;
    /// The current cell shows an ellipsis button that emits editButtonClicked.
    bool editButton = false;
};

/// The list never filters or sorts in memory: a filter-row edit emits filterChanged with the
/// criteria, a header click emits sortChanged with the columns, and the owner reopens the
/// dataset's query; the grid then shows the rows the dataset holds.
class ListGrid : public QWidget
{
    Q_OBJECT
public:
    explicit ListGrid(QWidget *parent = nullptr);
    ~ListGrid() override;

    /// Shows the dataset through a TDDSetModel owned by the grid.
    void setDataSet(TDDSet *dataSet);
    TDDSet *dataSet() const;
    TDDSetModel *dataModel() const { return m_model; }
    QTableView *view() const;

    // Filter row: one editor per column; what is typed in a column is a condition on its field.
    void setFilterRowVisible(bool visible);
    bool isFilterRowVisible() const { return m_filterRow; }
    /// The editor of a column (null when there is none).
    QLineEdit *filterEditor(int column) const;
    /// The conditions typed in the filter row, joined by AND.
    vp::FilterGroup filterCriteria() const;
    /// Empties the filter row; emits filterChanged when it held conditions.
    void clearFilter();

    /// The columns sorted by the header clicks, in sort order.
    QList<vp::SortColumn> sortColumns() const { return m_sort; }

    // New-item row: a click appends a row to the dataset when inserting is allowed.
    void setNewItemRowVisible(bool visible);
    bool isNewItemRowVisible() const { return m_newItemRow; }
    void setInsertingAllowed(bool allowed) { m_insertingAllowed = allowed; }
    QPushButton *newItemButton() const { return m_newItem; }

    // Footers.
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    void setFooterKind(const QString &fieldName, FooterKind kind);
    /// The footer text of a column ("" when it has none).
    QString footerText(int column) const;

    // Grouping: the rows gathered under one group row per value of the grouped field, shown
    // as a tree whose group rows open and close; the grouped column leaves the columns.
    void setGroupByBoxVisible(bool visible);
    bool isGroupByBoxVisible() const;
    /// Groups the rows by the field (a further field groups inside the groups before it).
    void groupBy(const QString &fieldName);
    /// Ends the grouping; the grouped columns are shown again.
    void clearGrouping();
    QStringList groupFields() const { return m_groupFields; }
    /// The tree of the grouped rows (hidden while nothing is grouped).
    QTreeView *groupView() const { return m_groupView; }
    /// Group footers: under each group's rows, the column summaries of those rows.
    void setGroupFootersVisible(bool visible);
    bool isGroupFootersVisible() const { return m_groupFooters; }
    /// Grid mode: the list is shown as a plain grid without totals over its rows.
    void setGridMode(bool on) { m_gridMode = on; }
    bool isGridMode() const { return m_gridMode; }

    /// The selected rows (dataset row numbers) in ascending order.
    QList<int> selectedRows() const;
    /// Runs `start`, which inserts or appends a row into the dataset, and moves the view onto
    /// the new row without posting it.
    void startNewRow(const std::function<void()> &start);
    void selectAllRows();

    /// A lookup column: edited through a drop-down of the looked-up rows, writing the key field.
    bool isLookupColumn(int column) const;
    /// Opens the cell's editor with its drop-down list shown (as Alt+Down does); false when the
    /// cell is no editable lookup cell.
    bool openLookupList(const QModelIndex &index, bool sorted = false);
    void clearSelectedRows();

    /// A column's look, kept by field name across reopenings.
    void setColumnLook(const QString &fieldName, const ColumnLook &look);
    ColumnLook columnLook(const QString &fieldName) const;
    ColumnLook columnLookAt(int column) const;
    void clearColumnLooks();
    /// Where the ellipsis button of an edit-button cell is (empty when the cell has none).
    QRect editButtonRect(const QModelIndex &index) const;
    /// Entering this column (by field name) in a row whose lookup value is empty opens its
    /// drop-down, sorted by the looked-up text; empty: no such column.
    void setAutoOpenColumn(const QString &fieldName);
    QString autoOpenColumn() const { return m_autoOpen; }

    /// The header's context-menu action that asks for the column chooser.
    QAction *columnChooserAction() const { return m_chooser; }

    QString emptyText() const { return m_emptyText; }

signals:
    void filterChanged(const vp::FilterGroup &criteria);
    void sortChanged(const QList<vp::SortColumn> &columns);
    /// A row was appended through the new-item row; it is the dataset's current row.
    void newRowStarted(int row);
    /// The dataset could not start the row (e.g. no new key); the list is as it was.
    void newRowFailed(const QString &message);
    void columnChooserRequested();
    /// The ellipsis button of an edit-button cell was pressed.
    void editButtonClicked(const QModelIndex &index);
    /// A value typed into a cell that the dataset refused, with its message.
    void writeFailed(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildColumns();
    void updateColumnDelegates();
    void layoutStrips();
    void updateFooters();
    void rebuildGroups();
    QString summaryText(int column, const QList<int> &rows) const;
    void filterEdited();
    void headerClicked(int section);
    void currentCellChanged(const QModelIndex &current, const QModelIndex &previous);
    void newItemClicked();
    QString fieldNameOf(int column) const;
    QStringList filterTexts() const;

    ListGridView *m_view = nullptr;
    ListGridHeader *m_header = nullptr;
    QPointer<TDDSet> m_set;
    TDDSetModel *m_model = nullptr;
    QList<QLineEdit *> m_editors;
    QPushButton *m_newItem = nullptr;
    QWidget *m_footer = nullptr;
    QLabel *m_groupBox = nullptr;
    QTreeView *m_groupView = nullptr;
    QStandardItemModel *m_groupModel = nullptr;
    QStringList m_groupFields;
    bool m_groupFooters = false;
    bool m_gridMode = true;
    QList<QLabel *> m_footerLabels;
    QAction *m_chooser = nullptr;
    QHash<QString, FooterKind> m_footerKinds;
    QList<vp::SortColumn> m_sort;
    QStringList m_fieldNames;
    QStringList m_emittedTexts;
    bool m_filterRow = true;
    bool m_newItemRow = false;
    bool m_insertingAllowed = false;
    QString m_emptyText;
    QHash<QString, ColumnLook> m_looks;
    QString m_autoOpen;
};

} // namespace vp
