/*
 * Cuts a T-SQL text into tokens and answers questions about them, so that later code can work by
 * token index instead of searching raw text. The constructor runs the whole scan: one pass forms
 * the tokens, then two passes over the token list store each token's next significant neighbour
 * and pair up the parentheses. The const methods rest on those links; statementEnd, for example,
 * jumps over a whole subquery through its parenthesis partner. Tokens hold only offsets into the
 * stored text, so quotes and letter case stay as written until a caller asks for a name.
 * sqlServerOnlyConstruct uses the finished tokens to report a construct that belongs to SQL Server
 * alone.
 */
#include "platform/sql/tsqltokenizer.h"

#include "platform/sql/sqldialect.h"

#include <QVarLengthArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vp::sql {

namespace {

    // A new entry must be in upper case, stand next to the others with its first letter, and have
    // 2 to 12 characters, because keywordOf rejects other lengths before it looks here.
    struct KeywordName
    {
        QLatin1StringView name;
        Keyword keyword;
    };

    // Sorted by name (ASCII upper case), for a binary search.
    constexpr KeywordName keywordNames[] = {
        { "ADD"_L1, Keyword::Add },
        { "ALL"_L1, Keyword::All },
        { "ALTER"_L1, Keyword::Alter },
        { "AND"_L1, Keyword::And },
        { "AS"_L1, Keyword::As },
        { "ASC"_L1, Keyword::Asc },
        { "BEGIN"_L1, Keyword::Begin },
        { "BETWEEN"_L1, Keyword::Between },
        { "BY"_L1, Keyword::By },
        { "CASE"_L1, Keyword::Case },
        { "CHECK"_L1, Keyword::Check },
        { "CLUSTERED"_L1, Keyword::Clustered },
        { "COLLATE"_L1, Keyword::Collate },
        { "COLUMN"_L1, Keyword::Column },
        { "CONSTRAINT"_L1, Keyword::Constraint },
        { "CREATE"_L1, Keyword::Create },
        { "DATABASE"_L1, Keyword::Database },
        { "DECLARE"_L1, Keyword::Declare },
        { "DEFAULT"_L1, Keyword::Default },
        { "DELETE"_L1, Keyword::Delete },
        { "DESC"_L1, Keyword::Desc },
        { "DISTINCT"_L1, Keyword::Distinct },
        { "DROP"_L1, Keyword::Drop },
        { "ELSE"_L1, Keyword::Else },
        { "END"_L1, Keyword::End },
        { "EXCEPT"_L1, Keyword::Except },
        { "EXEC"_L1, Keyword::Exec },
        { "EXECUTE"_L1, Keyword::Execute },
        { "EXISTS"_L1, Keyword::Exists },
        { "FOREIGN"_L1, Keyword::Foreign },
        { "FROM"_L1, Keyword::From },
        { "FUNCTION"_L1, Keyword::Function },
        { "GO"_L1, Keyword::Go },
        { "GROUP"_L1, Keyword::Group },
        { "HAVING"_L1, Keyword::Having },
        { "IDENTITY"_L1, Keyword::Identity },
        { "IF"_L1, Keyword::If },
        { "IN"_L1, Keyword::In },
        { "INDEX"_L1, Keyword::Index },
        { "INNER"_L1, Keyword::Inner },
        { "INSERT"_L1, Keyword::Insert },
        { "INTERSECT"_L1, Keyword::Intersect },
        { "INTO"_L1, Keyword::Into },
        { "IS"_L1, Keyword::Is },
        { "JOIN"_L1, Keyword::Join },
        { "KEY"_L1, Keyword::Key },
        { "LEFT"_L1, Keyword::Left },
        { "LIKE"_L1, Keyword::Like },
        { "NOCHECK"_L1, Keyword::Nocheck },
        { "NONCLUSTERED"_L1, Keyword::Nonclustered },
        { "NOT"_L1, Keyword::Not },
        { "NULL"_L1, Keyword::Null },
        { "ON"_L1, Keyword::On },
        { "OR"_L1, Keyword::Or },
        { "ORDER"_L1, Keyword::Order },
        { "OUTER"_L1, Keyword::Outer },
        { "OUTPUT"_L1, Keyword::Output },
        { "PERCENT"_L1, Keyword::Percent },
        { "PRIMARY"_L1, Keyword::Primary },
        { "PRINT"_L1, Keyword::Print },
        { "PROC"_L1, Keyword::Proc },
        { "PROCEDURE"_L1, Keyword::Procedure },
        { "REFERENCES"_L1, Keyword::References },
        { "RETURN"_L1, Keyword::Return },
        { "RIGHT"_L1, Keyword::Right },
        { "ROWGUIDCOL"_L1, Keyword::Rowguidcol },
        { "SELECT"_L1, Keyword::Select },
        { "SET"_L1, Keyword::Set },
        { "TABLE"_L1, Keyword::Table },
        { "TEXTIMAGE_ON"_L1, Keyword::TextimageOn },
        { "THEN"_L1, Keyword::Then },
        { "TIES"_L1, Keyword::Ties },
        { "TOP"_L1, Keyword::Top },
        { "TRIGGER"_L1, Keyword::Trigger },
        { "TRUNCATE"_L1, Keyword::Truncate },
        { "UNION"_L1, Keyword::Union },
        { "UNIQUE"_L1, Keyword::Unique },
        { "UPDATE"_L1, Keyword::Update },
        { "USE"_L1, Keyword::Use },
        { "VALUES"_L1, Keyword::Values },
        { "VIEW"_L1, Keyword::View },
        { "WHEN"_L1, Keyword::When },
        { "WHERE"_L1, Keyword::Where },
        { "WHILE"_L1, Keyword::While },
        { "WITH"_L1, Keyword::With },
    };

    // Compares a word with an upper-case ASCII name, folding only ASCII letters of the word.
    int compareUpper(QStringView word, QLatin1StringView upper)
    {
        // Only the shared length is compared character by character; a tie is settled by length
        // below, so AS sorts before ASC.
        const qsizetype n = std::min(word.size(), upper.size());
        for (qsizetype i = 0; i < n; ++i) {
            char16_t c = word[i].unicode();
            if (c >= u'a' && c <= u'z')
                c = char16_t(c - 32);
            // The step through uchar keeps a byte of 0x80 or above from being sign-extended where
            // plain char is signed.
            const char16_t d = char16_t(uchar(upper.data()[i]));
            if (c != d)
                return c < d ? -1 : 1;
        }
        if (word.size() == upper.size())
            return 0;
        return word.size() < upper.size() ? -1 : 1;
    }

    // The keywords by first letter: the names are sorted, so each letter's are one run.
    struct KeywordIndex
    {
        // Half-open ranges into keywordNames, indexed by letter minus 'A'. A letter with no
        // keyword keeps 0 and 0, an empty range, so the lookup loop does not run for it.
        int begin[26] = {};
        int end[26] = {};
        KeywordIndex()
        {
            // The backward loop leaves the lowest index of each letter in begin, since the last
            // write wins, and the forward loop leaves the highest index plus one in end. With ADD
            // to ASC at 0 to 5, A gets 0 and 6; BEGIN, BETWEEN and BY then give B 6 and 9.
            const int n = int(std::size(keywordNames));
            for (int k = n - 1; k >= 0; --k)
                begin[keywordNames[k].name.front().toLatin1() - 'A'] = k;
            for (int k = 0; k < n; ++k)
                end[keywordNames[k].name.front().toLatin1() - 'A'] = k + 1;
        }
    };

    // Classifies a word in any letter case. It narrows by length, then by first letter, and
    // compares only the few names left, as most words in a statement are not keywords.
    Keyword keywordOf(QStringView word)
    {
        // The shortest names in the table, such as AS, have 2 characters and the longest,
        // NONCLUSTERED and TEXTIMAGE_ON, have 12. A longer keyword needs a higher limit here or it
        // will not be found.
        if (word.size() < 2 || word.size() > 12)
            return Keyword::None;
        char16_t f = word.front().unicode();
        if (f >= u'a' && f <= u'z')
            f = char16_t(f - 32);
        // This check also guards the array index below: a word that starts with '_', '#' or a
        // non-ASCII letter would fall outside the 26 slots.
        if (f < u'A' || f > u'Z')
            return Keyword::None;
        // Built once, on the first call that gets this far; C++ makes that initialization
        // thread-safe.
        static const KeywordIndex index;
        for (int k = index.begin[f - u'A']; k < index.end[f - u'A']; ++k) {
            const KeywordName &kw = keywordNames[k];
            if (kw.name.size() == word.size() && compareUpper(word, kw.name) == 0)
                return kw.keyword;
        }
        return Keyword::None;
    }

    // ASCII first: almost every character of a statement is ASCII.
    bool isAsciiLetter(char16_t u) { return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'); }

    // '#' may start a word so that #temp is one token. scan tests for a Jet date first, so '#'
    // followed by a digit does not get here.
    bool isWordStart(QChar c)
    {
        const char16_t u = c.unicode();
        if (u < 128)
            return isAsciiLetter(u) || u == u'_' || u == u'#';
        return c.isLetter();
    }

    // Allows digits, '$' and '@' as well, which may continue a name but not start one. The
    // Variable branch relies on '@' being here to read @@NAME as one token.
    bool isWordPart(QChar c)
    {
        const char16_t u = c.unicode();
        if (u < 128)
            return isAsciiLetter(u) || (u >= u'0' && u <= u'9') || u == u'_' || u == u'#'
                || u == u'$' || u == u'@';
        return c.isLetterOrNumber();
    }

    // The range 9 to 13 covers tab, line feed, vertical tab, form feed and carriage return; other
    // Unicode blanks are left to Qt.
    bool isSpace(QChar c)
    {
        const char16_t u = c.unicode();
        if (u < 128)
            return u == u' ' || (u >= 9 && u <= 13);
        return c.isSpace();
    }

    bool isOperatorChar(char16_t u)
    {
        switch (u) {
        case u'+':
        case u'-':
        case u'*':
        case u'/':
        case u'%':
        case u'=':
        case u'<':
        case u'>':
        case u'!':
        case u'&':
        case u'|':
        case u'^':
        case u'~':
        case u':':
            return true;
        default:
            return false;
        }
    }

    bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

// Scanning inside the constructor means an object exists only if the whole text was tokenized; a
// bad text throws and leaves nothing half-built to query.
TsqlTokens::TsqlTokens(const QString &sql)
    : m_text(sql)
{
    scan();
}

// Sends the whole text along with the construct, so the error can show the statement it came from.
// It does not return, so scan can go on after a check as if the check had passed.
void TsqlTokens::fail(const QString &construct) const { throw DialectError(construct, m_text); }

void TsqlTokens::scan()
{
    const QChar *s = m_text.constData();
    const qsizetype n = m_text.size();
    // Offsets and lengths are stored as qint32 and token indexes are int; this bound keeps them
    // all well within range.
    if (n > 0x3fffffff)
        fail(u"statement too long"_s);
    // Reserves for about one token per three characters, to avoid repeated growth. It is only an
    // estimate; the vector still grows if there are more.
    m_tokens.reserve(size_t(n / 3 + 4));
    qsizetype i = 0;
    auto add = [this](Token::Kind kind, qsizetype start, qsizetype end) {
        Token t;
        t.kind = kind;
        t.start = qint32(start);
        t.length = qint32(end - start);
        m_tokens.push_back(t);
    };
    // The order of the branches matters, since several share a first character. Each branch moves
    // i forward by at least one and adds exactly the text it passed, so the tokens cover the input
    // without gaps or overlaps.
    while (i < n) {
        const QChar c = s[i];
        const qsizetype start = i;
        if (isSpace(c)) {
            while (i < n && isSpace(s[i]))
                ++i;
            add(Token::Space, start, i);
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            // Stops before the line break, which becomes part of the following Space token.
            // Dropping the comment token alone therefore does not join two lines.
            while (i < n && s[i] != u'\n' && s[i] != u'\r')
                ++i;
            add(Token::Comment, start, i);
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            int depth = 0;
            while (i < n) {
                if (s[i] == u'/' && i + 1 < n && s[i + 1] == u'*') {
                    ++depth;
                    i += 2;
                } else if (s[i] == u'*' && i + 1 < n && s[i + 1] == u'/') {
                    i += 2;
                    if (--depth == 0)
                        break;
                } else {
                    ++i;
                }
            }
            // A depth above zero here means the text ran out before the last comment was closed.
            if (depth != 0)
                fail(u"unterminated comment"_s);
            add(Token::Comment, start, i);
        } else if (c == u'\'' || ((c == u'N' || c == u'n') && i + 1 < n && s[i + 1] == u'\'')) {
            // The N prefix belongs to the literal, so it is skipped with the opening quote. This
            // branch must come before the word branch, which would take the N as a name.
            const bool national = c != u'\'';
            i += national ? 2 : 1;
            bool closed = false;
            while (i < n) {
                if (s[i] == u'\'') {
                    // A doubled quote is one quote inside the text and does not close it: 'it''s'
                    // is a single token. The token keeps both quotes as written.
                    if (i + 1 < n && s[i + 1] == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                ++i;
            }
            if (!closed)
                fail(u"unterminated string literal"_s);
            add(national ? Token::NString : Token::String, start, i);
        } else if (c == u'[') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == u']') {
                    // Only the closing bracket is doubled as an escape; a '[' inside the name is
                    // an ordinary character.
                    if (i + 1 < n && s[i + 1] == u']') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                ++i;
            }
            if (!closed)
                fail(u"unterminated [name]"_s);
            add(Token::Bracketed, start, i);
        } else if (c == u'"') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == u'"') {
                    if (i + 1 < n && s[i + 1] == u'"') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                ++i;
            }
            if (!closed)
                fail(u"unterminated \"name\""_s);
            add(Token::DoubleQuoted, start, i);
        } else if (c == u'#' && i + 1 < n && isDigit(s[i + 1])) {
            // Jet's #mm/dd/yyyy [hh:mm:ss]#: digits, separators and blanks up to the closing '#'.
            qsizetype j = i + 1;
            while (j < n
                && (isDigit(s[j]) || s[j] == u'/' || s[j] == u'.' || s[j] == u':' || s[j] == u' '
                    || s[j] == u'-'))
                ++j;
            // Without a closing '#' the text is refused, not read again as a word, so a temporary
            // table name that starts with a digit throws here.
            if (j < n && s[j] == u'#') {
                i = j + 1;
                add(Token::JetDate, start, i);
            } else {
                fail(u"Jet date literal"_s);
            }
        } else if (c == u'@') {
            ++i;
            while (i < n && isWordPart(s[i]))
                ++i;
            add(Token::Variable, start, i);
        } else if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(s[i + 1]))) {
            // For a number such as .5 this loop takes nothing and the next step takes the point
            // and the digits.
            while (i < n && isDigit(s[i]))
                ++i;
            if (i < n && s[i] == u'.') {
                ++i;
                while (i < n && isDigit(s[i]))
                    ++i;
            }
            if (i < n && (s[i] == u'e' || s[i] == u'E')) {
                // Looks ahead with j and moves i only once a digit confirms the exponent. 1e-5 is
                // one number, while 2elements gives the number 2 and the word elements.
                qsizetype j = i + 1;
                if (j < n && (s[j] == u'+' || s[j] == u'-'))
                    ++j;
                if (j < n && isDigit(s[j])) {
                    i = j;
                    while (i < n && isDigit(s[i]))
                        ++i;
                }
            }
            add(Token::Number, start, i);
        } else if (isWordStart(c)) {
            ++i;
            while (i < n && isWordPart(s[i]))
                ++i;
            add(Token::Word, start, i);
            // Only plain words get a keyword. [Select] and "Select" keep Keyword::None, so
            // statementEnd reads them as names.
            m_tokens.back().keyword = keywordOf(QStringView(s + start, i - start));
        } else if (c == u'(') {
            ++i;
            add(Token::Open, start, i);
        } else if (c == u')') {
            ++i;
            add(Token::Close, start, i);
        } else if (c == u',') {
            ++i;
            add(Token::Comma, start, i);
        } else if (c == u'.') {
            ++i;
            add(Token::Dot, start, i);
        } else if (c == u';') {
            ++i;
            add(Token::Semicolon, start, i);
        } else if (isOperatorChar(c.unicode())) {
            ++i;
            if (i < n) {
                const QChar d = s[i];
                // Joins only the listed pairs. In a<-1 the '<' and the '-' stay separate tokens,
                // so the sign is not swallowed by the comparison.
                if ((c == u'<' && (d == u'>' || d == u'=')) || (c == u'>' && d == u'=')
                    || (c == u'!' && (d == u'=' || d == u'<' || d == u'>'))
                    || (c == u'|' && d == u'|'))
                    ++i;
            }
            add(Token::Operator, start, i);
        } else {
            ++i;
            // Takes any character no branch knows as a token of its own, so joining the tokens
            // still gives the input back.
            add(Token::Other, start, i);
        }
    }

    const int count = int(m_tokens.size());
    int next = count;
    for (int k = count - 1; k >= 0; --k) {
        const Token::Kind kind = m_tokens[size_t(k)].kind;
        if (kind != Token::Space && kind != Token::Comment)
            next = k;
        m_tokens[size_t(k)].next = next;
    }
    // A stack of the parentheses still open, so a closing one pairs with the nearest. In "((a)b)"
    // token 3 pairs with 1 and token 5 with 0. Parentheses inside literals and comments do not
    // count, as they are not tokens.
    QVarLengthArray<int, 16> open;
    for (int k = 0; k < count; ++k) {
        const Token::Kind kind = m_tokens[size_t(k)].kind;
        if (kind == Token::Open) {
            open.append(k);
        } else if (kind == Token::Close) {
            if (open.isEmpty())
                fail(u"unbalanced parentheses"_s);
            const int o = open.last();
            open.removeLast();
            m_tokens[size_t(o)].partner = k;
            m_tokens[size_t(k)].partner = o;
        }
    }
    // Once this passes, every parenthesis has a partner; statementEnd follows partners without
    // checking for -1.
    if (!open.isEmpty())
        fail(u"unbalanced parentheses"_s);
}

bool TsqlTokens::isWord(int i, QLatin1StringView upper) const
{
    // The range check comes first so that callers can pass what before() and after() give at the
    // edges, -1 or size(), and simply get false.
    return i >= 0 && i < size() && m_tokens[size_t(i)].kind == Token::Word
        && compareUpper(view(i), upper) == 0;
}

bool TsqlTokens::isOperator(int i, QLatin1StringView op) const
{
    return i >= 0 && i < size() && m_tokens[size_t(i)].kind == Token::Operator && view(i) == op;
}

bool TsqlTokens::isName(int i) const
{
    if (i < 0 || i >= size())
        return false;
    const Token::Kind k = m_tokens[size_t(i)].kind;
    return k == Token::Word || k == Token::Bracketed || k == Token::DoubleQuoted;
}

QString TsqlTokens::name(int i) const
{
    if (i < 0 || i >= size())
        return {};
    // A quoted token has at least its two quotes, since scan refuses an unclosed one, so the
    // length minus two is not negative. Tokens of other kinds are returned as written.
    const QStringView v = view(i);
    switch (m_tokens[size_t(i)].kind) {
    case Token::Bracketed: {
        QString s = v.mid(1, v.size() - 2).toString();
        s.replace(u"]]"_s, u"]"_s);
        return s;
    }
    case Token::DoubleQuoted: {
        QString s = v.mid(1, v.size() - 2).toString();
        s.replace(u"\"\""_s, u"\""_s);
        return s;
    }
    default:
        return v.toString();
    }
}

bool TsqlTokens::nameIs(int i, QLatin1StringView upper) const
{
    switch (kind(i)) {
    case Token::Word:
        return compareUpper(view(i), upper) == 0;
    case Token::Bracketed:
    case Token::DoubleQuoted: {
        // Compares inside the quotes without building a string, so a doubled closing quote within
        // the name is compared as two characters.
        const QStringView v = view(i);
        return compareUpper(v.mid(1, v.size() - 2), upper) == 0;
    }
    default:
        return false;
    }
}

int TsqlTokens::before(int i) const
{
    // Searches backward step by step, as tokens store a link to the next significant token but
    // none to the previous one. The min lets before(size()) find the last significant token of the
    // text.
    for (int k = std::min(i, size()) - 1; k >= 0; --k) {
        const Token::Kind kind = m_tokens[size_t(k)].kind;
        if (kind != Token::Space && kind != Token::Comment)
            return k;
    }
    return -1;
}

// T-SQL needs no semicolon between statements, so the end is found by keywords. The scan starts
// after the first token and stops at a keyword that can start a statement, unless the context
// shows it is a clause of the current one. For IF EXISTS (...) PRINT 'x' it stops at PRINT, so the
// range from IF holds just the condition.
int TsqlTokens::statementEnd(int from) const
{
    const int n = size();
    if (from >= n)
        return n;
    const Keyword first = keyword(from);
    const bool alterTable = first == Keyword::Alter && keyword(after(from)) == Keyword::Table;
    // These two flags let one SELECT serve an INSERT and one SET serve an UPDATE; the next one
    // starts a new statement.
    bool insertHasSource = false;
    bool updateHasSet = false;
    int caseDepth = 0;
    int prev = from;
    int i = after(from);
    // A statement may start with a parenthesis, as in (SELECT 1) UNION SELECT 2; the scan then
    // begins behind the pair.
    if (kind(from) == Token::Open)
        i = after(partner(from));
    while (i < n) {
        const Token &t = m_tokens[size_t(i)];
        if (t.kind == Token::Open) {
            // Jumps over the whole pair, so keywords in subqueries, column lists and function
            // arguments cannot end the statement. prev becomes the closing parenthesis, which
            // counts as no keyword in the checks below.
            prev = partner(i);
            i = after(prev);
            continue;
        }
        if (t.kind == Token::Semicolon)
            return after(i);
        // A word right after a dot is part of a qualified name: in T.Values the last word is a
        // column.
        if (t.kind == Token::Word && t.keyword != Keyword::None
            && m_tokens[size_t(prev)].kind != Token::Dot) {
            const Keyword pk = m_tokens[size_t(prev)].kind == Token::Word
                ? m_tokens[size_t(prev)].keyword
                : Keyword::None;
            switch (t.keyword) {
            case Keyword::Case:
                ++caseDepth;
                break;
            case Keyword::End:
                // An END with no open CASE closes an enclosing BEGIN block, so it is not part of
                // this statement. The same test on ELSE tells the branch of a CASE from the one of
                // an IF.
                if (caseDepth == 0)
                    return i;
                --caseDepth;
                break;
            case Keyword::Else:
                if (caseDepth == 0)
                    return i;
                break;
            case Keyword::Select:
                // A SELECT after a set operator continues the query; ALL is listed because in
                // UNION ALL SELECT it is the word just before.
                if (pk == Keyword::Union || pk == Keyword::All || pk == Keyword::Except
                    || pk == Keyword::Intersect)
                    break;
                // In INSERT INTO T SELECT a FROM U the SELECT supplies the rows. In INSERT INTO T
                // VALUES (1) SELECT 2 the flag is already set by VALUES, so the statement ends at
                // SELECT.
                if (first == Keyword::Insert && !insertHasSource) {
                    insertHasSource = true;
                    break;
                }
                // The body of a CREATE VIEW V AS SELECT ... belongs to the CREATE.
                if (first == Keyword::Create && pk == Keyword::As)
                    break;
                return i;
            case Keyword::Values:
                if (first == Keyword::Insert)
                    insertHasSource = true;
                break;
            case Keyword::Set:
                // In UPDATE T SET a = 1 SET @b = 2 the first SET is taken as the clause and the
                // second ends the statement.
                if (first == Keyword::Update && !updateHasSet) {
                    updateHasSet = true;
                    break;
                }
                return i;
            case Keyword::Update:
            case Keyword::Delete:
                // ON DELETE and ON UPDATE are actions of a foreign key, not new statements.
                if (pk == Keyword::On)
                    break;
                return i;
            case Keyword::Alter:
                // ALTER TABLE T ALTER COLUMN is one statement; the DROP case likewise keeps DROP
                // COLUMN and DROP CONSTRAINT with their ALTER TABLE.
                if (alterTable && keyword(after(i)) == Keyword::Column)
                    break;
                return i;
            case Keyword::Drop:
                if (alterTable
                    && (keyword(after(i)) == Keyword::Column
                        || keyword(after(i)) == Keyword::Constraint))
                    break;
                return i;
            case Keyword::Insert:
            case Keyword::Create:
            case Keyword::Exec:
            case Keyword::Execute:
            case Keyword::If:
            case Keyword::Declare:
            case Keyword::Begin:
            case Keyword::Truncate:
            case Keyword::Go:
            case Keyword::While:
            case Keyword::Print:
            case Keyword::Return:
            case Keyword::Use:
                return i;
            default:
                break;
            }
        }
        prev = i;
        i = after(i);
    }
    return n;
}

// Looks at one token and its neighbours, so a caller has to ask for each token in turn. The result
// is a text naming the construct, and the checks run from the cheapest to the most costly.
QString sqlServerOnlyConstruct(const TsqlTokens &t, int i)
{
    const Token::Kind kind = t.kind(i);
    if (kind == Token::Variable && t.view(i).startsWith(u"@@"))
        return t.view(i).toString();
    if (kind != Token::Word)
        return {};
    const QStringView w = t.view(i);
    if (w.startsWith(u'#'))
        return u"temporary table "_s + w.toString();
    if (t.keyword(i) == Keyword::Go)
        return u"GO"_s;
    // Every name below starts with one of these letters: most words leave here.
    switch (w.front().unicode()) {
    case u'S':
    case u's':
    case u'I':
    case u'i':
    case u'M':
    case u'm':
    case u'T':
    case u't':
    case u'O':
    case u'o':
    case u'C':
    case u'c':
    case u'D':
    case u'd':
        break;
    default:
        return {};
    }
    // Names such as MASTER or MODEL count as catalogs only when a dot follows; alone they may be
    // ordinary columns.
    const bool qualified = i + 1 < t.size() && t.kind(i + 1) == Token::Dot;
    if (qualified) {
        if (t.isWord(i, "SYS"_L1) || t.isWord(i, "INFORMATION_SCHEMA"_L1)
            || t.isWord(i, "MASTER"_L1) || t.isWord(i, "TEMPDB"_L1) || t.isWord(i, "MSDB"_L1)
            || t.isWord(i, "MODEL"_L1)) {
            QString s = w.toString();
            int k = i + 1;
            // Collects the rest of the dotted name, so that master..sysobjects is reported whole
            // and not just as master.
            while (k < t.size() && (t.kind(k) == Token::Dot || t.isName(k)))
                s += t.view(k++);
            return s;
        }
    }
    // Tells T.SYSTYPES, a column, from dbo.sysobjects, a catalog. A double dot, as in
    // pubs..sysobjects, leaves out the owner and also goes on to the catalog check.
    if (i > 0 && t.kind(i - 1) == Token::Dot && !(i > 1 && t.kind(i - 2) == Token::Dot)) {
        // The last part of a qualified name (T.NAME) is a column of that table, not a catalog.
        const int owner = i - 2;
        const bool dbo = t.nameIs(owner, "DBO"_L1);
        if (!dbo)
            return {};
    }
    static constexpr QLatin1StringView catalogs[] = {
        "SYSOBJECTS"_L1,
        "SYSCOLUMNS"_L1,
        "SYSDATABASES"_L1,
        "SYSINDEXES"_L1,
        "SYSTYPES"_L1,
        "SYSUSERS"_L1,
        "SYSCOMMENTS"_L1,
        "SYSPROCESSES"_L1,
        "SYSFILES"_L1,
        "SYSCONSTRAINTS"_L1,
        "SYSFOREIGNKEYS"_L1,
        "SYSINDEXKEYS"_L1,
        "SYSREFERENCES"_L1,
        "SYSDEPENDS"_L1,
    };
    // A quick test on length and prefix, so that the list is walked only for words that begin with
    // SYS.
    if (w.size() >= 6 && compareUpper(w.left(3), "SYS"_L1) == 0) {
        for (QLatin1StringView c : catalogs) {
            if (t.isWord(i, c))
                return w.toString();
        }
    }
    // These names count only as calls, so a column called DB_NAME passes. Blanks before the
    // parenthesis are allowed: object_id ('T') is reported as OBJECT_ID().
    if (t.kind(t.after(i)) == Token::Open) {
        static constexpr QLatin1StringView functions[] = {
            "OBJECT_ID"_L1,
            "OBJECTPROPERTY"_L1,
            "OBJECT_NAME"_L1,
            "OBJECTPROPERTYEX"_L1,
            "COL_LENGTH"_L1,
            "COL_NAME"_L1,
            "COLUMNPROPERTY"_L1,
            "INDEXPROPERTY"_L1,
            "DB_NAME"_L1,
            "DB_ID"_L1,
            "SCHEMA_ID"_L1,
            "TYPE_ID"_L1,
            "SCOPE_IDENTITY"_L1,
            "IDENT_CURRENT"_L1,
            "DATABASEPROPERTYEX"_L1,
        };
        for (QLatin1StringView f : functions) {
            if (t.isWord(i, f))
                return w.toString().toUpper() + u"()"_s;
        }
    }
    return {};
}

} // namespace vp::sql
