// The reporting tool's grid on the screen: the visible columns of a grid view, in their order and
// with their captions, over server-mode pages or every row of a dataset.
#pragma once

#include <QAbstractTableModel>
#include <QList>

#include <functional>

class TDDSet;

namespace vp::reporttool {

class GridTableView;
class ServerModeDataSource;
struct GridColumn;

class GridViewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridViewModel(QObject *parent = nullptr);
    ~GridViewModel() override;

    /// The view and its rows: the server-mode pages, else the dataset, of which only the held
    /// rows in their order when given; none owned.
    void setView(GridTableView *view, ServerModeDataSource *pages, TDDSet *rows,
        const QList<int> *held = nullptr);
    /// Takes the view's columns again (after a change of visibility, order or caption).
    void refresh();
    GridTableView *view() const { return m_view; }
    /// The view's column shown at the model's column.
    GridColumn *column(int section) const;
    int sectionOf(const GridColumn *column) const;
    /// How a column's caption is shown in the header (as it stands when unset); the view's
    /// caption itself stays untouched.
    void setCaptionText(std::function<QString(const QString &)> text)
    {
        m_captionText = std::move(text);
    }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    int sourceField(const GridColumn *column) const;

    GridTableView *m_view = nullptr;
    ServerModeDataSource *m_pages = nullptr;
    TDDSet *m_rows = nullptr;
    const QList<int> *m_held = nullptr;
    QList<GridColumn *> m_columns;
    std::function<QString(const QString &)> m_captionText;
    QList<int> m_fields;
};

} // namespace vp::reporttool
