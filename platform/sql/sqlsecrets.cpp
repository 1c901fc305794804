/*
 * Replaces passwords and similar values in SQL text and connection strings with asterisks, and
 * collects them so that they can be removed from other text. A statement is cut into tokens, and
 * Scan marks the literals that are compared with a secret column or stand at its place in a VALUES
 * row. maskSecrets rewrites the statement from those marks and secretValues lists the values
 * behind them; both also search the unmarked literals for connection passwords. maskSecretsOf
 * applies the list to a second text. Recognition rests on token patterns and names, not on a full
 * SQL parse.
 */
#include "platform/sql/sqlsecrets.h"

#include <QList>
#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vp::sql {

namespace {

    // Turkish letters folded to ASCII capitals, so that "Şifre", "ŞİFRE" and "Sifre" look alike.
    QString foldedUpper(const QString &text)
    {
        // Turkish upper-casing turns "i" into "İ" and "ı" into "I"; the table below then makes
        // both "I", so "şifre" and "SIFRE" end as the same text.
        QString t = QLocale(QLocale::Turkish).toUpper(text);
        static const QList<QPair<QChar, QChar>> letters = { { u'Ş', u'S' }, { u'İ', u'I' },
            { u'Ğ', u'G' }, { u'Ü', u'U' }, { u'Ö', u'O' }, { u'Ç', u'C' } };
        for (const auto &[from, to] : letters)
            t.replace(from, to);
        return t;
    }

    // A column as a statement names it: [C], "C", T.C, DB..T.C.
    QString columnName(const QString &word)
    {
        // Brackets and quotes go first, then everything up to the last dot: "DB..[T].[Sifre]"
        // gives "SIFRE". The upper-casing is not the Turkish one, so "i" becomes a plain "I" and
        // names such as SECTIONSTR can be compared directly.
        QString n = word;
        n.remove(u'[').remove(u']').remove(u'"');
        const qsizetype dot = n.lastIndexOf(u'.');
        if (dot >= 0)
            n = n.mid(dot + 1);
        return n.toUpper();
    }

    // A half-open range [start, end) of the statement. A Literal includes its quotes and any N
    // prefix, a Symbol is one character, and white space belongs to no token.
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
                // A literal is tested before a word; otherwise the N of N'x' would become a word
                // of its own and separate the value from its column.
                ++i;
            } else if (c == u'\''
                || ((c == u'N' || c == u'n') && i + 1 < n && s.at(i + 1) == u'\'')) {
                const qsizetype start = i;
                i += c == u'\'' ? 1 : 2;
                while (i < n) {
                    if (s.at(i) == u'\'') {
                        // A doubled quote is part of the value, so 'O''B' stays one token. A
                        // literal without a closing quote runs to the end of the text.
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
                // Dots are part of a word, so T.C is one token. A bracketed name is taken whole,
                // spaces included, up to its "]" or, without one, to the end of the text.
                while (i < n) {
                    const QChar d = s.at(i);
                    if (d == u'[') {
                        const qsizetype close = s.indexOf(u']', i);
                        i = close < 0 ? n : close + 1;
                    } else if (d.isLetterOrNumber() || d == u'_' || d == u'.' || d == u'@'
                        || d == u'"') {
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

    // The value of a literal as the database holds it: without N, quotes and doubled quotes.
    QString literalValue(QStringView literal)
    {
        // A literal token begins with a quote or with N and a quote, so a leading N can only be
        // the prefix: N'O''B' gives O'B, and 'Name' keeps its N.
        if (literal.startsWith(u'N') || literal.startsWith(u'n'))
            literal = literal.mid(1);
        literal = literal.mid(1);
        // The closing quote is missing when the statement ended inside the literal.
        if (literal.endsWith(u'\''))
            literal.chop(1);
        return literal.toString().replace(u"''"_s, u"'"_s);
    }

    const QStringList &connectionPasswordKeys()
    {
        static const QStringList keys = { u"password="_s, u"pwd="_s };
        return keys;
    }

    /// Where the passwords of connection strings stand inside a literal: [from, to) pairs.
    QList<std::pair<qsizetype, qsizetype>> connectionPasswords(const QString &literal)
    {
        QList<std::pair<qsizetype, qsizetype>> spans;
        for (const QString &key : connectionPasswordKeys()) {
            qsizetype at = 0;
            while ((at = literal.indexOf(key, at, Qt::CaseInsensitive)) >= 0) {
                const qsizetype valueStart = at + key.size();
                qsizetype valueEnd = literal.indexOf(u';', valueStart);
                // Without a ";" the value runs up to the closing quote. The max keeps the span
                // from ending before it starts when nothing follows the key.
                if (valueEnd < 0)
                    valueEnd = std::max(valueStart, literal.size() - 1); // before the closing quote
                spans.append({ valueStart, valueEnd });
                at = valueEnd;
            }
        }
        // The keys are searched one after the other, so the spans are not yet in text order;
        // callers that replace from the back depend on that order.
        std::sort(spans.begin(), spans.end());
        return spans;
    }

    /// The secrets of one statement: which literal tokens hide their whole value.
    class Scan
    {
    public:
        explicit Scan(const QString &sql)
            : m_sql(sql)
            , m_tokens(tokenize(sql))
            , m_mask(m_tokens.size(), false)
        {
            // Both passes only set marks and never clear them, so their order does not matter and
            // a literal found by either stays hidden.
            comparisons();
            valueLists();
        }

        const QList<Token> &tokens() const { return m_tokens; }
        bool masked(qsizetype i) const { return m_mask.at(i); }
        QString text(qsizetype i) const
        {
            return m_sql.mid(m_tokens[i].start, m_tokens[i].end - m_tokens[i].start);
        }

    private:
        bool isSymbol(qsizetype i, QStringView s) const
        {
            return m_tokens[i].kind == Token::Symbol && text(i) == s;
        }

        // name = 'value', name <> 'value', name LIKE 'value'
        void comparisons()
        {
            // Section names, key names and setting values are gathered over the whole statement
            // and judged after the loop, because VALUESTR may come before the names that tell what
            // it holds.
            QStringList sections, keys;
            QList<qsizetype> settingValues;
            for (qsizetype i = 0; i < m_tokens.size(); ++i) {
                if (m_tokens[i].kind != Token::Word)
                    continue;
                qsizetype j = i + 1;
                // Skips the operator, which may be several symbols, as in "<>". Stopping at
                // parentheses and commas keeps a word from being paired with a literal of another
                // list item or argument.
                while (j < m_tokens.size() && m_tokens[j].kind == Token::Symbol
                    && !isSymbol(j, u"(") && !isSymbol(j, u",") && !isSymbol(j, u")"))
                    ++j;
                if (j < m_tokens.size() && m_tokens[j].kind == Token::Word
                    && text(j).compare(u"LIKE"_s, Qt::CaseInsensitive) == 0)
                    ++j;
                // j must have moved past at least one operator or LIKE. A literal directly after a
                // word, as in SELECT 'x', is not a comparison.
                if (!(j < m_tokens.size() && j > i + 1 && m_tokens[j].kind == Token::Literal))
                    continue;
                const QString name = columnName(text(i));
                if (isSecretColumn(name))
                    m_mask[j] = true;
                else if (name == u"SECTIONSTR"_s)
                    sections << literalValue(text(j));
                else if (name == u"KEYNAME"_s)
                    keys << literalValue(text(j));
                else if (name == u"VALUESTR"_s)
                    settingValues << j;
            }
            if (settingValues.isEmpty())
                return;
            // Without the setting's name the value cannot be shown to be harmless.
            bool secret = sections.isEmpty() || keys.isEmpty();
            for (const QString &section : sections) {
                for (const QString &key : keys)
                    secret = secret || mayHoldSecret(section, key);
            }
            if (secret) {
                for (qsizetype j : settingValues)
                    m_mask[j] = true;
            }
        }

        // INSERT INTO t (a, SIFRESI, ...) VALUES (x, 'secret', ...), (...): the positions of
        // the column list in every row of values.
        void valueLists()
        {
            for (qsizetype i = 1; i < m_tokens.size(); ++i) {
                // Only a VALUES right after a ")" has a column list in front of it to take
                // positions from.
                if (m_tokens[i].kind != Token::Word
                    || text(i).compare(u"VALUES"_s, Qt::CaseInsensitive) != 0
                    || !isSymbol(i - 1, u")"))
                    continue;
                // i - 1 is the ")" of the column list; the search goes back from there to the
                // nearest "(".
                qsizetype open = i - 2;
                while (open >= 0 && !isSymbol(open, u"("))
                    --open;
                if (open < 0)
                    continue;
                QStringList columns;
                for (qsizetype k = open + 1; k < i - 1; ++k) {
                    if (m_tokens[k].kind == Token::Word)
                        columns << columnName(text(k));
                }
                // Each index is -1 when the list lacks that column, which row reads as an unknown
                // name or as no setting value at all.
                const qsizetype value = columns.indexOf(u"VALUESTR"_s);
                const qsizetype section = columns.indexOf(u"SECTIONSTR"_s);
                const qsizetype key = columns.indexOf(u"KEYNAME"_s);
                QList<bool> secretAt;
                for (const QString &c : columns)
                    secretAt << isSecretColumn(c);
                if (!secretAt.contains(true) && value < 0)
                    continue;
                // row returns the index of the comma before the next row, and adding 1 lands on
                // its "(". For ('a'), ('b') starting at token 5, the ")" is 7, the comma 8 and the
                // next "(" 9. After the last row the returned token count ends the loop.
                qsizetype k = i + 1;
                while (k < m_tokens.size() && isSymbol(k, u"("))
                    k = row(k, secretAt, value, section, key) + 1;
            }
        }

        // One row of values from its "(": the index of its ")"; the next "(" after a comma
        // comes back to the caller through the returned index.
        qsizetype row(qsizetype open, const QList<bool> &secretAt, qsizetype value,
            qsizetype section, qsizetype key)
        {
            // One list of literal indexes per column, since a value may be an expression holding
            // several literals or none.
            QList<QList<qsizetype>> literals(secretAt.size());
            int depth = 0;
            qsizetype position = 0;
            qsizetype k = open + 1;
            for (; k < m_tokens.size(); ++k) {
                if (isSymbol(k, u"(")) {
                    ++depth;
                } else if (isSymbol(k, u")")) {
                    // At depth 0 this is the row's own ")"; otherwise it closes an inner
                    // parenthesis and depth goes down by one.
                    if (depth-- == 0)
                        break;
                } else if (isSymbol(k, u",") && depth == 0) {
                    // Commas inside a call do not move the position: in (1, LEFT('ab', 1), 'c')
                    // the literal 'ab' belongs to column 1 and 'c' to column 2.
                    ++position;
                } else if (m_tokens[k].kind == Token::Literal && position < literals.size()) {
                    literals[position] << k;
                }
            }
            for (qsizetype p = 0; p < literals.size(); ++p) {
                if (secretAt[p]) {
                    for (qsizetype t : literals[p])
                        m_mask[t] = true;
                }
            }
            if (value >= 0) {
                // A name counts as known when its column is listed and its value holds exactly one
                // literal. With a parameter or a joined expression the name stays unknown, and the
                // setting's value is hidden.
                auto only = [&](qsizetype p, QString &out) {
                    if (p < 0 || literals[p].size() != 1)
                        return false;
                    out = literalValue(text(literals[p].first()));
                    return true;
                };
                QString s, n;
                const bool named = only(section, s) && only(key, n);
                if (!named || mayHoldSecret(s, n)) {
                    for (qsizetype t : literals[value])
                        m_mask[t] = true;
                }
            }
            // A further row follows a comma.
            if (k + 2 < m_tokens.size() && isSymbol(k + 1, u",") && isSymbol(k + 2, u"("))
                return k + 1;
            return m_tokens.size();
        }

        // Held by reference, so the statement must outlive the Scan. The members are initialised
        // in the order declared: tokens are cut from m_sql, and m_mask takes its size from them,
        // one flag per token.
        const QString &m_sql;
        QList<Token> m_tokens;
        QList<bool> m_mask;
    };

} // namespace

// Takes the name as a statement writes it, with brackets or a table prefix. The shorter words must
// match whole or at the end, the English ones anywhere: "MAILPAROLA" and "OLDPASSWORD2" count,
// "SIFRELI" does not.
bool isSecretColumn(const QString &name)
{
    const QString n = foldedUpper(columnName(name));
    return n == u"SIFRESI"_s || n == u"SIFRE"_s || n.endsWith(u"PAROLA"_s)
        || n.contains(u"PASSWORD"_s) || n.contains(u"PASSWD"_s) || n.contains(u"PSWD"_s);
}

bool isSecretSetting(const QString &section, const QString &key)
{
    static const QStringList words
        = { u"SIFRE"_s, u"PAROLA"_s, u"PASSWORD"_s, u"PASSWD"_s, u"PSWD"_s, u"SERVIS KODU"_s,
              u"GUVENLIK KODU"_s, u"LISANS KODU"_s, u"TOKEN"_s, u"API KEY"_s, u"APP ID"_s };
    // Section and key are searched as one text, so a phrase may span both: section "Api" with key
    // "Key" gives "API KEY". The word list must stay in folded capitals to match.
    const QString text = foldedUpper(section) + u' ' + foldedUpper(key);
    for (const QString &word : words) {
        if (text.contains(word))
            return true;
    }
    // Operation passwords are kept under the operation's title, which need not name a password.
    static const QStringList operationTitles = { u"SQL Goster"_s, u"ViroDora Kontrol"_s,
        u"Liste Çıktı Tasarımı"_s, u"Giris Islemleri"_s };
    if (section == u"Sistem"_s && operationTitles.contains(key))
        return true;
    // The company code of the SMS account opens the account together with its password.
    return foldedUpper(section) == u"SMS"_s && foldedUpper(key) == u"SMS SIRKET"_s;
}

// Wider than isSecretSetting: everything under "Sistem" counts, whatever its key, because
// operation titles there need not reveal a password. Scan uses this one when it decides what to
// hide.
bool mayHoldSecret(const QString &section, const QString &key)
{
    return isSecretSetting(section, key)
        || section.trimmed().compare(u"Sistem"_s, Qt::CaseInsensitive) == 0;
}

QString maskSecrets(const QString &sql)
{
    const Scan scan(sql);
    const QList<Token> &tokens = scan.tokens();
    QString out;
    qsizetype last = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Literal)
            continue;
        // Copies the text since the previous literal unchanged, which carries over words, symbols
        // and spacing.
        out += QStringView(sql).mid(last, tokens[i].start - last);
        if (scan.masked(i)) {
            // The token includes an N prefix, so N'abc' becomes '***' and the length of the value
            // does not show.
            out += u"'***'"_s;
        } else {
            QString literal = scan.text(i);
            const auto spans = connectionPasswords(literal);
            // Replaced from the back, because "***" may differ in length from the value and would
            // shift the offsets of the spans after it.
            for (auto it = spans.crbegin(); it != spans.crend(); ++it)
                literal.replace(it->first, it->second - it->first, u"***"_s);
            out += literal;
        }
        last = tokens[i].end;
    }
    out += QStringView(sql).mid(last);
    return out;
}

QString maskConnectionString(const QString &text)
{
    // The spans are found as inside a quoted literal.
    QString literal = u'\'' + text + u'\'';
    const auto spans = connectionPasswords(literal);
    for (auto it = spans.crbegin(); it != spans.crend(); ++it)
        literal.replace(it->first, it->second - it->first, u"***"_s);
    return literal.mid(1, literal.size() - 2);
}

// Gives the values as the database would hold them, with doubled quotes made single, so that they
// can be found in text that is not SQL.
QStringList secretValues(const QString &sql)
{
    const Scan scan(sql);
    const QList<Token> &tokens = scan.tokens();
    QStringList values;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Literal)
            continue;
        const QString literal = scan.text(i);
        if (scan.masked(i)) {
            values << literalValue(literal);
            continue;
        }
        for (const auto &[from, to] : connectionPasswords(literal))
            values << literal.mid(from, to - from).replace(u"''"_s, u"'"_s);
    }
    // An empty value must go: maskSecretsOf replaces each entry, and an empty search text would
    // match between all characters.
    values.removeAll(QString());
    values.removeDuplicates();
    return values;
}

// Meant for text that may repeat values of the statement, such as an error message: the statement
// supplies the secrets, and they are replaced wherever they occur in the text.
QString maskSecretsOf(const QString &text, const QString &statement)
{
    QString out = text;
    QStringList values = secretValues(statement);
    // The longer first, so that a value inside another is not left half shown.
    std::sort(values.begin(), values.end(),
        [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &v : values) {
        // The SQL spelling is replaced before the plain one. For the value ab' the plain form also
        // occurs within ab'', and replacing it first would leave a stray quote behind.
        QString doubled = v;
        doubled.replace(u"'"_s, u"''"_s);
        out.replace(doubled, u"***"_s);
        out.replace(v, u"***"_s);
    }
    // The text may itself contain SQL or a connection string in quotes, with secrets the statement
    // did not have.
    return maskSecrets(out);
}

} // namespace vp::sql
