// The SQL trace of the main window's SQL panel: its two memos as lines, newest first.
#pragma once

#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <functional>
#include <optional>

namespace vp {

/// What the SQL panel shows, kept as data so that the window only draws it. A memo holding more
/// than LineLimit lines is emptied before its next line.
class SqlTracePanel
{
public:
    static constexpr int LineLimit = 5000;
    enum class Memo { Sql, SqlError };
    /// Told after a memo changed, so that the window can redraw it.
    using Listener = std::function<void(Memo memo)>;

    /// Whether the main window has the page control "PCMain"; without it every line goes to
    /// the SQL memo.
    void setPageControl(bool present) { m_pageControl = present; }
    /// The active page of "PCMain": 0 shows the SQL memo, 1 the error memo.
    void setActivePage(int page) { m_activePage = page; }
    void setMemoVisible(Memo memo, bool visible) { m_visible[index(memo)] = visible; }
    void setListener(Listener listener) { m_listener = std::move(listener); }

    /// The memo that takes an entry: none when the page shown does not match its kind.
    std::optional<Memo> targetOf(bool error) const;
    /// Puts "<time> : <text>" on top of the target memo when it is visible; the memo that took
    /// it, or none when the line was dropped.
    std::optional<Memo> add(const QString &text, bool error, const QTime &now);

    const QStringList &lines(Memo memo) const { return m_lines[index(memo)]; }
    /// The time as the trace writes it in front of a line.
    static QString timeText(const QTime &time);

private:
    static int index(Memo memo) { return memo == Memo::Sql ? 0 : 1; }

    bool m_pageControl = false;
    int m_activePage = 0;
    std::array<bool, 2> m_visible { true, true };
    std::array<QStringList, 2> m_lines;
    Listener m_listener;
};

} // namespace vp
