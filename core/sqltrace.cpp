/*
 * Files each trace line in the memo whose page is showing, drops a line whose page or memo is
 * hidden, and tells the listener once the line is stored.
 */
#include "core/sqltrace.h"

using namespace Qt::StringLiterals;

namespace vp {

std::optional<SqlTracePanel::Memo> SqlTracePanel::targetOf(bool error) const
{
    if (!m_pageControl)
        return Memo::Sql;
    if (m_activePage == 0 && !error)
        return Memo::Sql;
    if (m_activePage == 1 && error)
        return Memo::SqlError;
    return std::nullopt;
}

std::optional<SqlTracePanel::Memo> SqlTracePanel::add(
    const QString &text, bool error, const QTime &now)
{
    const std::optional<Memo> target = targetOf(error);
    if (!target || !m_visible[index(*target)])
        return std::nullopt;
    QStringList &memo = m_lines[index(*target)];
    // The test runs before the insert, so a memo can reach 5001 lines; the next entry empties it
    // and stands alone.
    if (memo.size() > LineLimit)
        memo.clear();
    memo.prepend(timeText(now) + u" : "_s + text);
    if (m_listener)
        m_listener(*target);
    return target;
}

QString SqlTracePanel::timeText(const QTime &time) { return time.toString(u"HH:mm:ss"_s); }

} // namespace vp
