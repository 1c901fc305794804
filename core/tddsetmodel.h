// A table model over a TDDSet, so that a Qt view shows and edits the dataset's rows in place.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class TDDField;
class TDDSet;

/// One row per dataset row, one column per field. Editing a cell moves the dataset to that row
/// and sets the field (the dataset goes into edit); submit() posts, revert() cancels, as views
/// call them when the current row changes. A lookup column shows the looked-up value and is
/// edited through its key field.
class TDDSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TDDSetModel(TDDSet *dataSet, QObject *parent = nullptr);

    TDDSet *dataSet() const { return m_set; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    /// The key field a lookup column is edited through (a lookup field on one data field);
    /// null for any other column.
    TDDField *lookupKey(int column) const;

public slots:
    bool submit() override;
    void revert() override;

signals:
    /// A change the dataset refused or the server rejected, with its message.
    void writeFailed(const QString &message);

private:
    QPointer<TDDSet> m_set;
    int m_columns = 0;
    bool m_changingRows = false;
};
