// A group of datasets that post together: cached updates applied in one database transaction.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class TDDSet;

/// Members register through TDDSet::seteTransaction. Under CachedUpdates their posts and deletes
/// stay in memory until applyUpdates() writes them all or, on any error, none.
class TDDTransaction : public QObject
{
    Q_OBJECT
public:
    explicit TDDTransaction(QObject *owner = nullptr);
    /// Detaches the members: their eTransaction becomes empty.
    ~TDDTransaction() override;

    int DatasetCount() const { return int(m_sets.size()); }
    QList<TDDSet *> datasets() const;

    bool CachedUpdates() const { return m_cachedUpdates; }
    /// Members get batch-optimistic locking (true) or, where they had it, optimistic (false).
    void setCachedUpdates(bool cached);
    bool ReadOnly() const { return m_readOnly; }
    /// Members then refuse edits, inserts and deletes.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    /// Posts pending edits, then writes every member's held changes inside one transaction on
    /// each connection. On an error everything is rolled back, the members keep their held
    /// changes as they were, and the error reaches the caller.
    void applyUpdates();
    /// Drops the held changes: every member is read again from the server.
    void cancelUpdates();
    bool hasPendingUpdates() const;

private:
    friend class TDDSet;
    void add(TDDSet *set);
    void remove(TDDSet *set);

    QList<QPointer<TDDSet>> m_sets;
    bool m_cachedUpdates = false;
    bool m_readOnly = false;
};
