// T-SQL batches with control flow, run step by step on engines that have no T-SQL.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace vp::sql {

/// What a batch needs of the connection that runs it. Every text handed over is plain T-SQL of
/// one statement; the connection translates it as it translates any other statement.
class BatchExecutor
{
public:
    virtual ~BatchExecutor() = default;
    /// Runs a query; true when it returns at least one row.
    virtual bool exists(const QString &tsqlQuery) = 0;
    /// Runs a query; the first column of its first row (an invalid QVariant when there is none).
    virtual QVariant scalar(const QString &tsqlQuery) = 0;
    /// Runs a statement that returns no rows.
    virtual void execute(const QString &tsql) = 0;
    /// Calls a stored procedure; returns the value of its OUTPUT parameter (invalid when none).
    virtual QVariant callProcedure(const QString &name, const QVariantList &arguments) = 0;
};

/// True when the text is a batch of control flow (IF ..., DECLARE ...) rather than one statement.
bool isControlFlowBatch(const QString &tsql);

/// Runs a batch through the executor. When the batch ends in a SELECT, that SELECT is not run:
/// it is returned as T-SQL with every variable replaced by its value as a literal, so the caller
/// runs it as an ordinary query and gets a real result set. Otherwise the result is empty.
/// Throws DialectError for a construct the runner does not know.
QString runControlFlowBatch(const QString &tsql, BatchExecutor &executor);

} // namespace vp::sql
