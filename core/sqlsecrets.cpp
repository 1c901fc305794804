/*
 * Replaces passwords in SQL text with '***' and leaves the rest as it was. maskSecrets() splits
 * the text into tokens, marks the literals that belong to a password column, first in comparisons
 * and assignments and then in INSERT lists, and rebuilds the text from the token positions.
 * Literals left unmarked are still searched for connection-string passwords. This is pattern
 * matching on tokens, not a parse of the SQL.
 */
#include "core/sqlsecrets.h"

#include <QList>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

// Only the last part of a qualified name counts, without brackets or quotes: u.[Sifresi] becomes
// SIFRESI. Two names must match whole; the others match by ending or by a part.
bool isSecretName(const QString &name)
{
    QString n = name.toUpper();
    n.remove(u'[').remove(u']').remove(u'"');
    const qsizetype dot = n.lastIndexOf(u'.');
    if (dot >= 0)
        n = n.mid(dot + 1);
    return n == u"SIFRESI"_s || n.endsWith(u"PAROLA"_s) || n.contains(u"PASSWORD"_s)
        || n.contains(u"PSWD"_s) || n == u"SIFRE"_s;
}

// Positions in the original text, with `end` just past the last character, so that everything
// between literals can be copied unchanged.
struct Token
{
    enum Kind { Word, Literal, Symbol } kind;
    qsizetype start;
    qsizetype end;
};

QList<Token> tokenize(const QString &s)
{
    QList<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'\'' || ((c == u'N' || c == u'n') && i + 1 < n && s.at(i + 1) == u'\'')) {
            const qsizetype start = i;
            // Skips the opening quote, and the N before it in N'...'. This branch comes before the
            // word branch, which would otherwise take the N as a name.
            i += c == u'\'' ? 1 : 2;
            while (i < n) {
                if (s.at(i) == u'\'') {
                    // A doubled quote belongs to the text: 'O''Neil' is one literal.
                    if (i + 1 < n && s.at(i + 1) == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            tokens.append({ Token::Literal, start, i });
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'[' || c == u'@' || c == u'"') {
            const qsizetype start = i;
            while (i < n) {
                const QChar d = s.at(i);
                if (d == u'[') {
                    // A bracketed name is taken whole, spaces included, and a dot continues the
                    // word, so [dbo].[My Table] is one token. Without a closing bracket the word
                    // runs to the end.
                    const qsizetype close = s.indexOf(u']', i);
                    i = close < 0 ? n : close + 1;
                } else if (d.isLetterOrNumber() || d == u'_' || d == u'.' || d == u'@' || d == u'"') {
                    ++i;
                } else {
                    break;
                }
            }
            tokens.append({ Token::Word, start, i });
        } else {
            tokens.append({ Token::Symbol, i, i + 1 });
            ++i;
        }
    }
    return tokens;
}

QString maskConnectionPasswords(QString literal)
{
    static const QStringList keys = { u"password="_s, u"pwd="_s };
    for (const QString &key : keys) {
        qsizetype at = 0;
        while ((at = literal.indexOf(key, at, Qt::CaseInsensitive)) >= 0) {
            const qsizetype valueStart = at + key.size();
            qsizetype valueEnd = literal.indexOf(u';', valueStart);
            if (valueEnd < 0)
                valueEnd = literal.size() - 1; // before the closing quote
            literal.replace(valueStart, valueEnd - valueStart, u"***"_s);
            // Moves past the three asterisks, so the search goes on behind the replaced value.
            at = valueStart + 3;
        }
    }
    return literal;
}

} // namespace

QString maskSecrets(const QString &sql)
{
    const QList<Token> tokens = tokenize(sql);
    QList<bool> mask(tokens.size(), false);
    auto text = [&](qsizetype i) { return sql.mid(tokens[i].start, tokens[i].end - tokens[i].start); };
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Word || !isSecretName(text(i)))
            continue;
        // name = 'value', name <> 'value', name LIKE 'value'
        qsizetype j = i + 1;
        // Each symbol is a token of its own, so <> takes two steps. A parenthesis or comma ends
        // the search, as what follows no longer belongs to this name.
        while (j < tokens.size() && tokens[j].kind == Token::Symbol && text(j) != u"("_s && text(j) != u","_s
               && text(j) != u")"_s)
            ++j;
        if (j < tokens.size() && tokens[j].kind == Token::Word && text(j).compare(u"LIKE"_s, Qt::CaseInsensitive) == 0)
            ++j;
        // At least one operator or LIKE must stand between name and literal.
        if (j < tokens.size() && j > i + 1 && tokens[j].kind == Token::Literal)
            mask[j] = true;
    }
    // INSERT INTO t (a, SIFRESI, ...) VALUES (x, 'secret', ...): match positions of the two lists.
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Word || text(i).compare(u"VALUES"_s, Qt::CaseInsensitive) != 0)
            continue;
        qsizetype close = i - 1;
        if (close < 0 || text(close) != u")"_s)
            continue;
        QList<bool> secretAt;
        qsizetype open = close - 1;
        while (open >= 0 && text(open) != u"("_s)
            --open;
        if (open < 0)
            continue;
        // Commas are symbols and are passed over, so the index in secretAt is the column's
        // position in the list.
        for (qsizetype k = open + 1; k < close; ++k) {
            if (tokens[k].kind == Token::Word)
                secretAt.append(isSecretName(text(k)));
        }
        if (!secretAt.contains(true))
            continue;
        qsizetype k = i + 1;
        while (k < tokens.size() && text(k) != u"("_s)
            ++k;
        // Commas inside nested parentheses do not advance the position. For (A, SIFRESI) VALUES
        // (CONVERT(int, 5), 'x'), the comma in CONVERT is at depth 1 and ignored, the next makes
        // the position 1, and 'x' is masked.
        int depth = 0;
        int position = 0;
        for (++k; k < tokens.size(); ++k) {
            const QString t = text(k);
            if (tokens[k].kind == Token::Symbol && t == u"("_s) {
                ++depth;
            } else if (tokens[k].kind == Token::Symbol && t == u")"_s) {
                // At depth 0 this is the parenthesis that closes the value list.
                if (depth-- == 0)
                    break;
            } else if (tokens[k].kind == Token::Symbol && t == u","_s && depth == 0) {
                ++position;
            } else if (tokens[k].kind == Token::Literal && position < secretAt.size() && secretAt[position]) {
                mask[k] = true;
            }
        }
    }
    QString out;
    qsizetype last = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Literal)
            continue;
        out += sql.mid(last, tokens[i].start - last);
        // A masked N'...' loses its N, since the token includes it.
        out += mask[i] ? u"'***'"_s : maskConnectionPasswords(text(i));
        last = tokens[i].end;
    }
    out += sql.mid(last);
    return out;
}

} // namespace vp
