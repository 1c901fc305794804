// Makes one statement of a connection fail, through the connection's execute event, so that a
// test can break an operation at each of its statements in turn.
#pragma once

#include "platform/sql/sqlconnection.h"

#include <functional>

namespace vp::test {

/// While it lives, the statement number `failAt` (counted from 0) that the connection runs
/// fails with an SqlError before it reaches the engine; the events set before it still run.
class FailingStatement
{
public:
    FailingStatement(vp::sql::SqlConnection &connection, int failAt)
        : m_connection(connection)
        , m_previous(connection.onWillExecute)
        , m_failAt(failAt)
    {
        m_connection.onWillExecute = [this](vp::sql::SqlConnection &c, const QString &tsql) {
            if (m_previous)
                m_previous(c, tsql);
            if (m_seen++ == m_failAt) {
                m_failed = tsql;
                throw vp::sql::SqlError(QStringLiteral("Test: statement %1 fails").arg(m_failAt));
            }
        };
    }
    ~FailingStatement() { m_connection.onWillExecute = m_previous; }
    FailingStatement(const FailingStatement &) = delete;
    FailingStatement &operator=(const FailingStatement &) = delete;

    /// True once the statement was reached and made to fail.
    bool fired() const { return m_seen > m_failAt; }
    /// The statement that was made to fail.
    QString failedStatement() const { return m_failed; }

private:
    vp::sql::SqlConnection &m_connection;
    std::function<void(vp::sql::SqlConnection &, const QString &)> m_previous;
    int m_failAt;
    int m_seen = 0;
    QString m_failed;
};

} // namespace vp::test
