/*
 * Decides whether a text is one reading statement without parsing SQL: it is cut into upper-case
 * words, and the word list is then judged. Comments vanish and quoted parts shrink to a
 * placeholder, so DELETE inside a string does not count, while a bare one anywhere refuses the
 * query. Text with an unclosed quote or block comment is refused too.
 */
#include "platform/report/queryguard.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace vp::report {

namespace {

    // Words of the statement outside literals, quoted names and comments; ";" stands alone.
    QStringList words(const QString &sql, bool &ok)
    {
        QStringList out;
        ok = true;
        qsizetype i = 0;
        const qsizetype n = sql.size();
        while (i < n) {
            const QChar c = sql[i];
            if (c.isSpace()) {
                ++i;
            } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
                while (i < n && sql[i] != u'\n')
                    ++i;
            } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
                const qsizetype end = sql.indexOf(u"*/"_s, i + 2);
                if (end < 0) {
                    ok = false;
                    return out;
                }
                i = end + 2;
            } else if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
                const QChar close = c == u'[' ? u']' : c;
                qsizetype k = i + 1;
                for (;;) {
                    if (k >= n) {
                        ok = false;
                        return out;
                    }
                    if (sql[k] == close) {
                        // A doubled closing character is an escape, so 'it''s' stays one literal.
                        if (k + 1 < n && sql[k + 1] == close) {
                            k += 2;
                            continue;
                        }
                        break;
                    }
                    ++k;
                }
                // The placeholder keeps the literal's position, so a text that opens with a
                // literal cannot pass as opening with SELECT.
                out << u"''"_s;
                i = k + 1;
            } else if (c.isLetter() || c == u'_' || c == u'@' || c == u'#') {
                const qsizetype start = i;
                // Digits and signs stay inside the word: UPDATED_AT is one word and does not match
                // UPDATE.
                while (i < n
                    && (sql[i].isLetterOrNumber() || sql[i] == u'_' || sql[i] == u'@'
                        || sql[i] == u'#' || sql[i] == u'$'))
                    ++i;
                out << sql.mid(start, i - start).toUpper();
            } else {
                out << QString(c);
                ++i;
            }
        }
        return out;
    }

} // namespace

bool isSingleSelect(const QString &sql)
{
    bool ok = false;
    QStringList w = words(sql, ok);
    if (!ok)
        return false;
    // Closing semicolons are harmless; one still left after this stands between statements and
    // refuses the text below.
    while (!w.isEmpty() && w.last() == u";"_s)
        w.removeLast();
    if (w.isEmpty() || (w.first() != u"SELECT"_s && w.first() != u"WITH"_s))
        return false;
    static const QStringList writing { u"INSERT"_s, u"UPDATE"_s, u"DELETE"_s, u"MERGE"_s, u"DROP"_s,
        u"CREATE"_s, u"ALTER"_s, u"TRUNCATE"_s, u"EXEC"_s, u"EXECUTE"_s, u"INTO"_s, u"GRANT"_s,
        u"REVOKE"_s, u"DENY"_s, u"BACKUP"_s, u"RESTORE"_s, u"SHUTDOWN"_s, u"DBCC"_s, u"BULK"_s,
        u"OPENROWSET"_s, u"OPENDATASOURCE"_s, u"XP_CMDSHELL"_s, u"ATTACH"_s, u"DETACH"_s,
        u"PRAGMA"_s, u"COPY"_s };
    for (const QString &word : w)
        if (word == u";"_s || writing.contains(word))
            return false;
    // Needed for WITH, which could otherwise lead into something that is no SELECT.
    return w.contains(u"SELECT"_s);
}

QString refusedQueryMessage(const QString &name)
{
    return u"Rapor sorgusu %1 tek bir SELECT değil; çalıştırılmadı."_s.arg(name);
}

} // namespace vp::report
