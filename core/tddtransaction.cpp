/*
 * Groups datasets so that their held changes are written together or given back together. Members
 * are kept as guarded pointers in the order they were added, and that order decides the order of
 * writing. Cached updates work by switching the members to batch-optimistic locking; applyUpdates
 * then collects their pending rows, writes them inside database transactions and forgets them
 * after the commits. cancelUpdates drops them by reading the members again.
 */
#include "core/tddtransaction.h"

#include "core/tddset.h"
#include "platform/sql/sqlconnection.h"

using namespace Qt::StringLiterals;

TDDTransaction::TDDTransaction(QObject *owner)
    : QObject(owner)
{
}

TDDTransaction::~TDDTransaction()
{
    // The list is emptied first and a copy is walked. Each dataset still alive loses its pointer
    // to this object, which would otherwise outlive it.
    const QList<QPointer<TDDSet>> sets = m_sets;
    m_sets.clear();
    for (const QPointer<TDDSet> &s : sets) {
        if (s)
            s->m_transaction = nullptr;
    }
}

QList<TDDSet *> TDDTransaction::datasets() const
{
    QList<TDDSet *> list;
    for (const QPointer<TDDSet> &s : m_sets) {
        if (s)
            list << s.data();
    }
    return list;
}

void TDDTransaction::add(TDDSet *set)
{
    if (!set || m_sets.contains(QPointer<TDDSet>(set)))
        return;
    m_sets << QPointer<TDDSet>(set);
    if (m_cachedUpdates)
        set->setLockType(vp::LockType::BatchOptimistic);
}

void TDDTransaction::remove(TDDSet *set) { m_sets.removeAll(QPointer<TDDSet>(set)); }

void TDDTransaction::setCachedUpdates(bool cached)
{
    if (cached == m_cachedUpdates)
        return;
    m_cachedUpdates = cached;
    // Switching off changes just the members that have batch-optimistic locking; one that was
    // given another lock type meanwhile keeps it.
    for (TDDSet *s : datasets()) {
        if (cached)
            s->setLockType(vp::LockType::BatchOptimistic);
        else if (s->lockType() == vp::LockType::BatchOptimistic)
            s->setLockType(vp::LockType::Optimistic);
    }
}

bool TDDTransaction::hasPendingUpdates() const
{
    for (TDDSet *s : datasets()) {
        if (s->isActive() && s->hasPendingUpdates())
            return true;
    }
    return false;
}

void TDDTransaction::applyUpdates()
{
    const QList<TDDSet *> sets = datasets();
    // Edits still open are finished before the pending rows are collected, so that they are among
    // them. This stands outside the try: if it throws, no transaction has begun and nothing needs
    // restoring.
    for (TDDSet *s : sets) {
        if (s->isActive())
            s->checkBrowseMode();
    }
    QList<vp::sql::SqlConnection *> begun;
    // What a failed apply gives back: the held rows as they were (writing them fills in keys).
    QList<QList<TDDSet::Row>> saved;
    for (TDDSet *s : sets) {
        QList<TDDSet::Row> held;
        for (int i : s->pendingRowIndexes())
            held << s->m_rows.at(i);
        saved << held;
    }
    try {
        for (TDDSet *s : sets) {
            vp::sql::SqlConnection *c = s->isActive() ? s->connection() : nullptr;
            // Datasets may share a connection, which is begun once. A connection already in a
            // transaction is left to whoever began it: it is neither committed nor rolled back
            // here.
            if (!c || begun.contains(c) || c->inTransaction())
                continue;
            c->beginTransaction();
            begun << c;
        }
        // Details go before their masters when rows are deleted, after them when rows are written.
        for (qsizetype i = sets.size() - 1; i >= 0; --i) {
            // With a master added first and its detail second, this backward walk deletes the
            // detail's rows first, and the forward walk below writes the master's first.
            if (sets[i]->isActive())
                sets[i]->applyPendingDeletes();
        }
        for (TDDSet *s : sets) {
            if (s->isActive())
                s->applyPending();
        }
        for (vp::sql::SqlConnection *c : begun)
            c->commit();
        begun.clear();
    } catch (...) {
        for (vp::sql::SqlConnection *c : begun) {
            try {
                c->rollback();
            } catch (const vp::sql::SqlError &) {
                // The connection may already have lost the transaction with the error itself.
            }
        }
        // Rows are found again by their id, since their positions may have shifted; one that is no
        // longer there is passed over. The reset signals around it make the views read the
        // restored values.
        for (qsizetype i = 0; i < sets.size(); ++i) {
            emit sets[i]->rowsAboutToBeReset();
            for (const TDDSet::Row &r : std::as_const(saved[i])) {
                const int at = sets[i]->indexOfRow(r.id);
                if (at >= 0)
                    sets[i]->m_rows[at] = r;
            }
            emit sets[i]->rowsReset();
        }
        throw;
    }
    // The pending marks go after the commits, so that a failure before this point leaves the
    // changes to be applied again.
    for (TDDSet *s : sets) {
        if (s->isActive())
            s->forgetPending();
    }
}

void TDDTransaction::cancelUpdates()
{
    for (TDDSet *s : datasets()) {
        if (!s->isActive())
            continue;
        // An edit still open is dropped first; closing and opening then reads the rows afresh.
        s->cancel();
        s->close();
        s->open();
    }
}
