/*
 * Translates one T-SQL statement, with some Jet spellings mixed in, for PostgreSQL or SQLite, and
 * writes literals and quoted names for the three engines. SqlDialect::translate hands the text to
 * a Translator, which splits it into tokens, notes which '+' joins texts and where LIKE patterns
 * end, and then rewrites by statement kind, one parenthesis level at a time. Statement handlers
 * leave skip and replacement marks on tokens, and the shared emitter obeys them, so marking has to
 * come before emitting. A construct the translator refuses ends in a DialectError that names it.
 */
#include "platform/sql/sqldialect.h"

#include "platform/sql/sqlsecrets.h"
#include "platform/sql/tsqltokenizer.h"

#include <QVarLengthArray>

#include <utility>

using namespace Qt::StringLiterals;

namespace vp::sql {

// Gives the names that engineFromName reads back, so a changed spelling has to change in both. The
// return behind the switch serves an Engine value outside the enumerators, which a cast could
// produce.
QString engineName(Engine engine)
{
    switch (engine) {
    case Engine::SqlServer:
        return u"SQL Server"_s;
    case Engine::PostgreSQL:
        return u"PostgreSQL"_s;
    case Engine::SQLite:
        return u"SQLite"_s;
    }
    return u"SQL Server"_s;
}

// Matching ignores case and surrounding blanks: " sqlite " gives Engine::SQLite. An unrecognised
// or empty name still yields Engine::SqlServer, so a caller who must tell a real match from that
// default has to pass known.
Engine engineFromName(const QString &name, bool *known)
{
    const QString n = name.trimmed();
    Engine e = Engine::SqlServer;
    bool found = true;
    if (n.compare(u"PostgreSQL"_s, Qt::CaseInsensitive) == 0)
        e = Engine::PostgreSQL;
    else if (n.compare(u"SQLite"_s, Qt::CaseInsensitive) == 0)
        e = Engine::SQLite;
    else if (n.compare(u"SQL Server"_s, Qt::CaseInsensitive) != 0)
        found = false;
    // The pointer is optional. When given, it is written on success and on failure, so the caller
    // need not initialise it.
    if (known)
        *known = found;
    return e;
}

// Replaces a NUL, and a surrogate without its partner, by U+FFFD, one code unit for one, so the
// length and the other positions stay the same. Text without such units comes back as the shared
// original, with no copy of its characters.
QString validSqlText(const QString &text)
{
    const qsizetype n = text.size();
    const QChar *d = text.constData();
    // Reads through d, which points into text and not into out, so a unit already replaced does
    // not change the verdict on its neighbour. In the sequence high, high, low the first unit is
    // bad because no low one follows it, while the other two form a pair and stay.
    auto bad = [&](qsizetype i) {
        const QChar c = d[i];
        if (c.unicode() == 0)
            return true;
        if (c.isHighSurrogate())
            return i + 1 >= n || !d[i + 1].isLowSurrogate();
        if (c.isLowSurrogate())
            return i == 0 || !d[i - 1].isHighSurrogate();
        return false;
    };
    // The first bad unit is located before a copy is made. What lies in front of it is known to be
    // good, so the replacing loop can start there.
    qsizetype first = 0;
    while (first < n && !bad(first))
        ++first;
    if (first == n)
        return text;
    QString out = text;
    for (qsizetype i = first; i < n; ++i) {
        if (bad(i))
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

// Builds the complete literal with its outer quotes: O'Brien becomes 'O''Brien' and empty text
// becomes two quotes. Bad units are replaced first, since PostgreSQL text cannot hold a NUL.
QString quotedSqlText(const QString &text)
{
    QString t = validSqlText(text);
    t.replace(u"'"_s, u"''"_s);
    return u'\'' + t + u'\'';
}

namespace {

    // The sentence is Turkish for "This SQL construct cannot be translated for this database
    // engine". It is turned into UTF-8 because std::runtime_error carries bytes, and
    // DialectError::message() decodes it the same way.
    std::string dialectMessage(const QString &construct)
    {
        return (u"Bu SQL yapısı bu veri tabanı motoru için çevrilemiyor: "_s + construct)
            .toStdString();
    }

    bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

    // PostgreSQL folds unquoted names to lower case in ASCII only; quoted names must match that.
    QString asciiLower(QStringView s)
    {
        // Only A to Z move, by the ASCII distance of 32. ŞUBE becomes Şube here, while
        // QString::toLower would give şube, which is a different name once it stands in quotes.
        QString r = s.toString();
        for (QChar &c : r) {
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        }
        return r;
    }

    // Tells whether a name can be written without quotes: an ASCII letter or underscore first,
    // then those or digits. lowerOnly is for PostgreSQL, where an unquoted Arsiv would be folded
    // to arsiv, so a name with capitals has to be quoted to keep them. An empty name gives false.
    bool isPlainIdentifier(QStringView s, bool lowerOnly)
    {
        if (s.isEmpty() || !(isAsciiLetter(s.front()) || s.front() == u'_'))
            return false;
        for (QChar c : s) {
            const bool ok = isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_';
            if (!ok || (lowerOnly && c >= u'A' && c <= u'Z'))
                return false;
        }
        return true;
    }

    // Lowers the name before quoting it, so that [Ad] and an unquoted Ad reach the same column,
    // "ad". A double quote inside the name is doubled.
    QString pgQuoted(QStringView name)
    {
        QString n = asciiLower(name);
        n.replace(u"\""_s, u"\"\""_s);
        return u'"' + n + u'"';
    }

    // Characters that would fuse, or change their meaning, if two pieces were written side by
    // side. Quotes belong here as well: 'a' directly followed by 'b' would read as one literal
    // with a quote inside it.
    bool wordish(QChar c)
    {
        return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$'
            || c == u'\'' || c == u'"' || c == u']' || c == u'[';
    }

    // Appends, keeping two words apart where a dropped construct stood between them.
    void put(QString &o, QStringView s)
    {
        // A blank is added only where both edges are wordish, so punctuation stays tight: "("
        // after T is written directly, while ILIKE after public.vp_turkish gets its blank. An
        // empty piece or an empty output needs none.
        if (!o.isEmpty() && !s.isEmpty() && wordish(o.back()) && wordish(s.front()))
            o += u' ';
        o += s;
    }

    // Takes away the blank that stood in front of a dropped construct, so that T (NOLOCK) leaves
    // just T behind.
    void trimTrailingSpace(QString &o)
    {
        qsizetype n = o.size();
        while (n > 0 && o.at(n - 1).isSpace())
            --n;
        o.truncate(n);
    }

    // What markConcatenation knows about an operand. Unknown is the careful answer and leaves a
    // '+' as it is. One Text operand is enough to turn the '+' signs of its chain into '||',
    // unless other arithmetic stands in the same chain.
    enum class Type : quint8 { Unknown, Text, Number };

    // Decides whether the target type of a CONVERT or CAST is text. markConcatenation,
    // castExpression and convert share the list, so a name added here changes the '+' decision,
    // the cast and the style formatting together.
    bool isCharTypeName(QStringView n)
    {
        static constexpr QLatin1StringView names[] = { "NVARCHAR"_L1, "VARCHAR"_L1, "NCHAR"_L1,
            "CHAR"_L1, "NTEXT"_L1, "TEXT"_L1, "SYSNAME"_L1 };
        for (QLatin1StringView x : names) {
            if (n.compare(x, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

    // Functions whose result is text whatever their arguments are. CONVERT, CAST and the null
    // functions are judged separately in markConcatenation, because their result depends on the
    // target type or on the arguments.
    bool isTextFunction(QStringView n)
    {
        static constexpr QLatin1StringView names[] = {
            "UPPER"_L1,
            "LOWER"_L1,
            "LTRIM"_L1,
            "RTRIM"_L1,
            "SUBSTRING"_L1,
            "LEFT"_L1,
            "RIGHT"_L1,
            "REPLACE"_L1,
            "REVERSE"_L1,
            "CHAR"_L1,
            "NCHAR"_L1,
            "SPACE"_L1,
            "STR"_L1,
            "ENGCAPITAL"_L1,
            "NEWID"_L1,
        };
        for (QLatin1StringView x : names) {
            if (n.compare(x, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

    // Functions that hand back one of their arguments, so a single text argument is taken as proof
    // that the result is text.
    bool isNullFunction(QStringView n)
    {
        return n.compare("ISNULL"_L1, Qt::CaseInsensitive) == 0
            || n.compare("COALESCE"_L1, Qt::CaseInsensitive) == 0
            || n.compare("IFNULL"_L1, Qt::CaseInsensitive) == 0
            || n.compare("NULLIF"_L1, Qt::CaseInsensitive) == 0;
    }

    // Words that mark a parenthesised group as a table hint. isHintGroup tests just the first word
    // of a group, so (NOLOCK, INDEX(1)) is recognised by NOLOCK and dropped whole.
    bool isTableHint(QStringView w)
    {
        static constexpr QLatin1StringView hints[] = {
            "NOLOCK"_L1,
            "READUNCOMMITTED"_L1,
            "UPDLOCK"_L1,
            "ROWLOCK"_L1,
            "HOLDLOCK"_L1,
            "NOWAIT"_L1,
            "READPAST"_L1,
            "TABLOCK"_L1,
            "TABLOCKX"_L1,
            "PAGLOCK"_L1,
            "XLOCK"_L1,
            "READCOMMITTED"_L1,
            "REPEATABLEREAD"_L1,
            "SERIALIZABLE"_L1,
            "FORCESEEK"_L1,
            "INDEX"_L1,
        };
        for (QLatin1StringView h : hints) {
            if (w.compare(h, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

    // Options in the WITH (...) of an index or key. They count only behind WITH, since a bare
    // group that starts with such a word may be an ordinary column list.
    bool isIndexOption(QStringView w)
    {
        static constexpr QLatin1StringView options[] = {
            "PAD_INDEX"_L1,
            "STATISTICS_NORECOMPUTE"_L1,
            "IGNORE_DUP_KEY"_L1,
            "ALLOW_ROW_LOCKS"_L1,
            "ALLOW_PAGE_LOCKS"_L1,
            "FILLFACTOR"_L1,
            "SORT_IN_TEMPDB"_L1,
            "DROP_EXISTING"_L1,
            "ONLINE"_L1,
            "DATA_COMPRESSION"_L1,
        };
        for (QLatin1StringView h : options) {
            if (w.compare(h, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

    // A T-SQL data type as written: name, optional (n), (MAX) or (p, s).
    struct SqlType
    {
        QString name; // upper case, without brackets
        // Stays -1 when the type has no parentheses or says MAX. For DECIMAL(18,2) it holds the
        // first number, 18.
        int length = -1;
        bool max = false;
        QString args; // "(18,2)" as written, for DECIMAL/NUMERIC
        int end = 0; // the token after the type
    };

    // Instructions for one token, filled by the marking passes and the statement handlers, and
    // read by item() and emitLevel(). item() tests skip before repl, and repl before concat, so a
    // token that is both skipped and replaced disappears.
    struct Mark
    {
        bool concat = false;
        bool skip = false;
        /// The last token of a LIKE pattern without an ESCAPE clause (PostgreSQL).
        bool escapeAfter = false;
        // Index into m_replacements of the text written in place of the token, or -1 for none.
        short repl = -1;
    };

    // LIKE on PostgreSQL as SQL Server's Turkish collation compares: without regard to case under
    // the Turkish rules (the collation the support functions create), and without the backslash
    // escape PostgreSQL would otherwise assume.
    constexpr QStringView TurkishCollate = u"COLLATE public.vp_turkish";

    // State of one parenthesis level while it is being emitted. A subquery gets a Level of its
    // own, so its TOP turns into a LIMIT inside its own parentheses. Only ddl is handed down to
    // nested levels.
    struct Level
    {
        bool ddl = false;
        bool setOperation = false;
        bool hasLimit = false;
        // Token index of the TOP that directly follows SELECT, or SELECT DISTINCT or ALL, on this
        // level. word() refuses a TOP found at another index.
        int topAt = -1;
        QString limit;
    };

    // Serves one statement and one call of run(), because the marks, the replacement texts and the
    // database list are not reset. It keeps a reference to the dialect, which has to outlive it;
    // translate() guarantees that by holding the Translator as a local.
    class Translator
    {
    public:
        Translator(const SqlDialect &dialect, const QString &sql)
            : m_dialect(dialect)
            , m_pg(dialect.engine() == Engine::PostgreSQL)
            , m_t(sql)
        {
            m_marks.resize(m_t.size());
        }

        Translation run();

    private:
        using Range = std::pair<int, int>;

        // Leaves by exception, so a half-written output does not reach the caller. The whole
        // statement goes along, as DialectError needs it to mask the construct.
        [[noreturn]] void fail(const QString &construct) const
        {
            throw DialectError(construct, m_t.text());
        }

        void markConcatenation();
        void markLikePatterns();
        void statement(int first, int end, QString &o);
        void emitLevel(int b, int end, QString &o, bool ddl);
        int item(int i, int end, QString &o, Level &lvl);
        int word(int i, int end, QString &o, Level &lvl);
        int top(int i, int end, Level &lvl);
        int group(int i, QString &o, Level &lvl);
        int function(int name, int open, QString &o, Level &lvl);
        int nameChain(int i, int end, QString &o, Level &lvl);
        int chainEnd(int i) const;
        QString nameText(int k) const;
        void putName(QString &o, int k) const;
        QString databaseTarget(const QString &tsqlName);
        QString text(int b, int end, bool ddl);
        QString arg(const Range &r, bool ddl) { return text(r.first, r.second, ddl); }
        QList<Range> split(int b, int end) const;
        // The ranges between the parentheses of a call, cut at the call's own commas. open has to
        // be the index of the opening parenthesis. A call without arguments gives an empty list,
        // which is how GETDATE() and NEWID() are checked.
        QList<Range> args(int open) const { return split(open + 1, m_t.partner(open)); }
        int lastSignificant(int b, int end) const;
        bool isHintGroup(int open, bool withKeyword) const;
        bool isPrimaryGroupName(int k) const;

        SqlType parseType(int k) const;
        QString ddlType(const SqlType &type) const;
        QString castExpression(const QString &expr, const SqlType &type) const;
        int convert(int open, QString &o, bool ddl);
        int cast(int open, QString &o, bool ddl);
        QString jetDate(int k) const;

        void createTable(int first, int end, QString &o);
        void columnList(int open, QString &o);
        QString columnDefinition(const Range &r, bool alterAdd);
        bool hasIdentity(const Range &r) const;
        bool tableConstraint(const Range &r, const QStringList &identityColumns, QString &piece);
        void alterTable(int first, int end, QString &o);
        void createIndex(int first, int end, QString &o);
        void update(int first, int end, QString &o);
        void selectInto(int first, int into, int end, QString &o);

        // Marks the half-open range from b to end. If it contains an opening parenthesis it should
        // contain the closing one too, because item() jumps from a skipped opening parenthesis
        // straight behind its partner.
        void skip(int b, int end)
        {
            for (int k = b; k < end; ++k)
                m_marks[k].skip = true;
        }
        // Covers token k alone, or the whole group if k is an opening parenthesis. Other tokens
        // that the new text stands for have to be skipped separately, as columnDefinition does
        // with the (1,1) behind IDENTITY.
        void replace(int k, const QString &with)
        {
            m_marks[k].repl = short(m_replacements.size());
            m_replacements.append(with);
        }

        const SqlDialect &m_dialect;
        const bool m_pg;
        TsqlTokens m_t;
        // One mark per token, under the same index as in m_t. Up to 256 of them lie inside the
        // object, which spares shorter statements an allocation.
        QVarLengthArray<Mark, 256> m_marks;
        QStringList m_replacements;
        // Upper-case names of the databases met in three-part names, without repeats. run()
        // returns them beside the SQL.
        QStringList m_databases;
        int m_likePatterns = 0;
    };

    // Finds the token on which a LIKE pattern ends, so that emitLevel can write ESCAPE '' behind
    // it. In Ad LIKE '%' + Kod + '%' AND X = 1 the walk takes three operands, stops at AND and
    // marks the last '%'. A pattern with its own ESCAPE gets no mark, nor does one whose next
    // operand is missing or not recognised.
    void Translator::markLikePatterns()
    {
        const int n = m_t.size();
        auto isNameStart = [this](int k) {
            const Token::Kind kind = m_t.kind(k);
            if (kind == Token::Bracketed || kind == Token::DoubleQuoted)
                return true;
            const Keyword kw = m_t.keyword(k);
            return kind == Token::Word
                && (kw == Keyword::None || kw == Keyword::Left || kw == Keyword::Right);
        };
        auto isArithmetic = [this](int k) {
            for (const QLatin1StringView op : { "+"_L1, "-"_L1, "*"_L1, "/"_L1, "%"_L1 }) {
                if (m_t.isOperator(k, op))
                    return true;
            }
            return false;
        };
        for (int like = 0; like < n; ++like) {
            if (m_t.kind(like) != Token::Word || m_t.keyword(like) != Keyword::Like)
                continue;
            // The pattern: operands joined by arithmetic, as far as the next word that is no
            // operand (AND, THEN, ESCAPE, ...) or anything else.
            int last = -1;
            // Operands and operators have to alternate. A '+' or '-' met while an operand is still
            // due is a sign, so it is passed over and the operand stays due.
            bool needOperand = true;
            bool hasEscape = false;
            int k = m_t.after(like);
            while (k < n) {
                const Token::Kind kind = m_t.kind(k);
                if (needOperand) {
                    if (kind == Token::String || kind == Token::NString || kind == Token::Number
                        || kind == Token::Variable) {
                        last = k;
                    } else if (kind == Token::Open) {
                        last = m_t.partner(k);
                    } else if (isNameStart(k)) {
                        // Follows a dotted name to its last part and then, if '(' comes next, to
                        // the closing parenthesis. In LIKE UPPER(T.Ad) the mark falls on that ')',
                        // because it is the last token of the item emitLevel will have written.
                        int j = k;
                        while (m_t.kind(m_t.after(j)) == Token::Dot
                            && m_t.isName(m_t.after(m_t.after(j))))
                            j = m_t.after(m_t.after(j));
                        if (m_t.kind(m_t.after(j)) == Token::Open)
                            j = m_t.partner(m_t.after(j));
                        last = j;
                    } else if (m_t.isOperator(k, "+"_L1) || m_t.isOperator(k, "-"_L1)) {
                        k = m_t.after(k);
                        continue;
                    } else {
                        break;
                    }
                    needOperand = false;
                    k = m_t.after(last);
                    continue;
                }
                if (isArithmetic(k)) {
                    needOperand = true;
                    k = m_t.after(k);
                    continue;
                }
                hasEscape = kind == Token::Word
                    && m_t.view(k).compare(u"ESCAPE"_s, Qt::CaseInsensitive) == 0;
                break;
            }
            if (last < 0 || needOperand || hasEscape)
                continue;
            // The count lets emitLevel leave out its look-back when the statement has no pattern
            // to complete.
            m_marks[last].escapeAfter = true;
            ++m_likePatterns;
        }
    }

    // The '+' and LIKE marks are set before statement() runs, because item() and emitLevel() read
    // them while writing. Text that holds nothing but blanks and comments is returned unchanged.
    // In front of a statement the blanks are kept and comments are dropped.
    Translation Translator::run()
    {
        Translation result;
        const int n = m_t.size();
        const int first = m_t.nextSignificant(0);
        if (first >= n) {
            result.sql = m_t.text();
            return result;
        }
        // Statements that have no translation are named as such, whatever follows them.
        const Keyword k = m_t.keyword(first);
        const int second = m_t.after(first);
        switch (k) {
        case Keyword::If:
        case Keyword::Declare:
        case Keyword::Exec:
        case Keyword::Execute:
        case Keyword::Begin:
        case Keyword::While:
        case Keyword::Set:
        case Keyword::Go:
        case Keyword::Print:
        case Keyword::Return:
        case Keyword::Use:
            fail(m_t.view(first).toString().toUpper());
        case Keyword::Alter:
            if (m_t.keyword(second) != Keyword::Table)
                fail(u"ALTER "_s + m_t.view(second).toString().toUpper());
            break;
        case Keyword::Create:
        case Keyword::Drop:
            switch (m_t.keyword(second)) {
            case Keyword::Database:
            case Keyword::Procedure:
            case Keyword::Proc:
            case Keyword::Function:
            case Keyword::Trigger:
                fail(m_t.view(first).toString().toUpper() + u' '
                    + m_t.view(second).toString().toUpper());
            default:
                break;
            }
            break;
        default:
            break;
        }
        // One call yields one translated statement, so a significant token behind the first
        // statement's end is refused, and the message names that token.
        const int end = m_t.statementEnd(first);
        const int next = m_t.nextSignificant(end);
        if (next < n)
            fail(u"several statements in one text (%1)"_s.arg(m_t.view(next).toString().toUpper()));
        // This needs a pass of its own over the whole statement, because the text operand may
        // stand behind the '+', as in Ad + ' x', where emission would already have written the
        // sign.
        markConcatenation();
        if (m_pg)
            markLikePatterns();
        QString o;
        o.reserve(m_t.text().size() + 32);
        for (int k = 0; k < first; ++k) {
            if (m_t.kind(k) == Token::Space)
                o += m_t.view(k);
        }
        statement(first, n, o);
        result.sql = std::move(o);
        result.databases = m_databases;
        return result;
    }

    // Decides, for every '+', whether it joins texts: a chain of operands joined by '+' is text
    // when one of its operands is text (a string literal, a text function, ISNULL with a text
    // argument, a CONVERT or CAST to a character type, a parenthesised text expression). Operands
    // of unknown type (columns) leave the '+' numeric.
    void Translator::markConcatenation()
    {
        // One entry per open parenthesis, plus one for the statement itself. plus, text, arith,
        // operands and single describe the current chain of operands; chains, segBroken and
        // lastChain describe the current segment between commas; args collects one type for each
        // finished segment.
        struct ScanLevel
        {
            QVarLengthArray<int, 4> plus;
            bool text = false;
            bool arith = false;
            int operands = 0;
            Type single = Type::Unknown;
            // True while an operand is due. A '+' or '-' met then is a sign and joins nothing; a
            // '*' met then is the star of a column list.
            bool expect = true;
            bool segBroken = false;
            int chains = 0;
            Type lastChain = Type::Unknown;
            QVarLengthArray<Type, 4> args;
            // Token of the function name whose arguments this level holds, or -1 for plain
            // parentheses.
            int func = -1;
            int open = -1;
            // The token behind the latest AS on this level. For CAST(x AS NVARCHAR(10)) that is
            // NVARCHAR, from which the type of the result is judged.
            int asNext = -1;
        };
        QVarLengthArray<ScanLevel, 8> stack;
        stack.append(ScanLevel());

        // Settles a finished chain. Ad + ' ' + Soyad gets both signs marked, since one operand is
        // text; Fiyat + 1 gets none; 'a' + b * 2 gets none either, because '*' has set arith. A
        // chain of one operand passes on that operand's type, so ('x') still counts as text
        // outside its parentheses.
        auto endChain = [this](ScanLevel &l) {
            if (l.operands == 0)
                return;
            const bool concat = !l.plus.isEmpty() && l.text && !l.arith;
            if (concat) {
                for (int p : l.plus)
                    m_marks[p].concat = true;
            }
            l.lastChain = l.operands == 1 ? l.single : (concat ? Type::Text : Type::Unknown);
            ++l.chains;
            l.plus.clear();
            l.text = l.arith = false;
            l.operands = 0;
            l.single = Type::Unknown;
        };
        // A segment has a known type only if it was one unbroken chain. Once a keyword or a
        // comparison has split it, its type is Unknown, even if a text stood in one of the pieces.
        auto endSegment = [&](ScanLevel &l) {
            endChain(l);
            l.args.append(l.chains == 1 && !l.segBroken ? l.lastChain : Type::Unknown);
            l.chains = 0;
            l.segBroken = false;
            l.expect = true;
        };
        auto breaker = [&](ScanLevel &l) {
            endChain(l);
            l.segBroken = true;
            l.expect = true;
        };
        // An operand that arrives when none is due follows another one directly, as an alias does
        // in SELECT Ad Soyad. It closes the previous chain and starts a new one, so the two do not
        // influence each other.
        auto operand = [&](ScanLevel &l, Type type) {
            if (!l.expect) {
                endChain(l);
                l.segBroken = true;
            }
            ++l.operands;
            if (type == Type::Text)
                l.text = true;
            l.single = type;
            l.expect = false;
        };

        const int n = m_t.size();
        for (int i = 0; i < n; ++i) {
            ScanLevel &l = stack.last();
            const Token &tok = m_t.at(i);
            // A name behind a dot continues an operand that is already counted; without this test
            // T.Ad would count as two operands and split its chain.
            const bool afterDot = i > 0 && m_t.kind(i - 1) == Token::Dot;
            switch (tok.kind) {
            case Token::Space:
            case Token::Comment:
            case Token::Dot:
                break;
            case Token::String:
            case Token::NString:
                operand(l, Type::Text);
                break;
            case Token::Number:
                operand(l, Type::Number);
                break;
            case Token::JetDate:
            case Token::Variable:
                operand(l, Type::Unknown);
                break;
            case Token::Bracketed:
            case Token::DoubleQuoted:
                if (!afterDot)
                    operand(l, Type::Unknown);
                break;
            case Token::Word:
                if (afterDot)
                    break;
                if (tok.keyword == Keyword::None || tok.keyword == Keyword::Left
                    || tok.keyword == Keyword::Right || tok.keyword == Keyword::Null) {
                    operand(l, Type::Unknown);
                } else if (tok.keyword == Keyword::End) {
                    // The whole CASE ... END counts as one operand of unknown type for what
                    // follows it. In CASE ... END + 'x' the sign is therefore marked because of
                    // the literal, while chains inside the CASE have been settled apart.
                    breaker(l);
                    operand(l, Type::Unknown);
                } else {
                    if (tok.keyword == Keyword::As)
                        l.asNext = m_t.after(i);
                    breaker(l);
                }
                break;
            case Token::Operator: {
                const QStringView op = m_t.view(i);
                if (op == u"+") {
                    if (!l.expect) {
                        l.plus.append(i);
                        l.expect = true;
                    }
                } else if (op == u"-") {
                    if (!l.expect) {
                        l.arith = true;
                        l.expect = true;
                    }
                } else if (op == u"*") {
                    // Where an operand is due, the star is that of SELECT * or COUNT(*); between
                    // operands it multiplies. A star behind a dot, as in T.*, belongs to the name
                    // and changes nothing.
                    if (l.expect && !afterDot) {
                        operand(l, Type::Unknown);
                    } else if (!afterDot) {
                        l.arith = true;
                        l.expect = true;
                    }
                } else if (op == u"/" || op == u"%" || op == u"&" || op == u"|" || op == u"^") {
                    l.arith = true;
                    l.expect = true;
                } else {
                    breaker(l);
                }
                break;
            }
            case Token::Comma:
                endSegment(l);
                break;
            case Token::Open: {
                const int p = m_t.before(i);
                // A name that has just been counted as an operand makes this parenthesis a call.
                // After a keyword such as LIKE an operand is still due, so the same parenthesis is
                // plain grouping.
                const bool isFunc = p >= 0 && !l.expect && m_t.isName(p)
                    && (m_t.keyword(p) == Keyword::None || m_t.keyword(p) == Keyword::Left
                        || m_t.keyword(p) == Keyword::Right);
                ScanLevel inner;
                inner.func = isFunc ? p : -1;
                inner.open = i;
                stack.append(inner);
                break;
            }
            case Token::Close: {
                if (stack.size() < 2)
                    break;
                // Taken as a copy, because removeLast() destroys the element. endSegment then
                // closes the last argument, which no comma has ended.
                ScanLevel inner = stack.last();
                stack.removeLast();
                endSegment(inner);
                Type type = Type::Unknown;
                if (inner.func >= 0) {
                    const QStringView f = m_t.view(inner.func);
                    if (isTextFunction(f)) {
                        type = Type::Text;
                    } else if (isNullFunction(f)) {
                        for (Type a : inner.args) {
                            if (a == Type::Text)
                                type = Type::Text;
                        }
                    } else if (f.compare("CONVERT"_L1, Qt::CaseInsensitive) == 0) {
                        const int k = m_t.after(inner.open);
                        if (m_t.isName(k) && isCharTypeName(m_t.name(k)))
                            type = Type::Text;
                    } else if (f.compare("CAST"_L1, Qt::CaseInsensitive) == 0) {
                        if (inner.asNext >= 0 && m_t.isName(inner.asNext)
                            && isCharTypeName(m_t.name(inner.asNext)))
                            type = Type::Text;
                    }
                } else if (inner.args.size() == 1) {
                    type = inner.args.first();
                }
                ScanLevel &outer = stack.last();
                // A function name was counted as an operand when it was read, so its call only
                // corrects the type of that operand. Plain parentheses have not been counted yet
                // and become an operand here.
                if (inner.func >= 0) {
                    if (outer.operands > 0)
                        outer.single = type;
                    if (type == Type::Text)
                        outer.text = true;
                } else {
                    operand(outer, type);
                }
                break;
            }
            case Token::Semicolon:
            case Token::Other:
            case Token::End:
                breaker(l);
                break;
            }
        }
        // The end of the text ends the last chain too. Without this, a statement closing with Ad +
        // 'x' would keep its '+' unmarked.
        while (!stack.isEmpty()) {
            endSegment(stack.last());
            stack.removeLast();
        }
    }

    // Index of the last token in the range that is neither blank, comment nor semicolon, or b - 1
    // if there is none. Callers add 1 to get an end, which then gives an empty range. As the
    // semicolon is left out, text inserted at that place stands in front of it.
    int Translator::lastSignificant(int b, int end) const
    {
        int k = end - 1;
        while (k >= b) {
            const Token::Kind kind = m_t.kind(k);
            if (kind != Token::Space && kind != Token::Comment && kind != Token::Semicolon)
                break;
            --k;
        }
        return k;
    }

    // Cuts the range at the commas of its own level: "a, F(b, c)" gives two parts. A comma leaves
    // a part behind it even if that part is empty, as with a comma before a closing parenthesis. A
    // range with nothing significant gives an empty list instead of one empty part.
    QList<Translator::Range> Translator::split(int b, int end) const
    {
        QList<Range> parts;
        int start = b;
        for (int k = b; k < end; ++k) {
            const Token::Kind kind = m_t.kind(k);
            if (kind == Token::Open) {
                k = m_t.partner(k);
            } else if (kind == Token::Comma) {
                parts.append({ start, k });
                start = k + 1;
            }
        }
        parts.append({ start, end });
        if (parts.size() == 1 && m_t.nextSignificant(b) >= end)
            parts.clear();
        return parts;
    }

    // Translates a range into a string of its own, without blanks or comments at its edges, for
    // handlers that reorder or wrap an argument. It starts a new Level, yet marks set on the
    // tokens beforehand still apply.
    QString Translator::text(int b, int end, bool ddl)
    {
        b = m_t.nextSignificant(b);
        end = lastSignificant(b, end) + 1;
        QString o;
        if (b < end)
            emitLevel(b, end, o, ddl);
        return o;
    }

    // Writes one parenthesis level item by item and then adds what belongs at its end. Items may
    // consume several tokens, so the loop follows the index that item() returns.
    void Translator::emitLevel(int b, int end, QString &o, bool ddl)
    {
        Level lvl;
        lvl.ddl = ddl;
        const int last = lastSignificant(b, end);
        qsizetype limitPos = -1;
        for (int i = b; i < end;) {
            const int from = i;
            i = item(i, end, o, lvl);
            if (m_likePatterns > 0) {
                // A pattern ends with the last token of an item on the level of its LIKE.
                int k = i - 1;
                // An item may have swallowed blanks behind it, so the look-back steps over them,
                // but not past the item's first token.
                while (k > from && (m_t.kind(k) == Token::Space || m_t.kind(k) == Token::Comment))
                    --k;
                if (m_marks[k].escapeAfter)
                    o += u" ESCAPE ''"_s;
            }
            // Remembers the output length at the moment the last significant token has been
            // written. SELECT TOP 5 Ad FROM T; therefore gives SELECT Ad FROM T LIMIT 5; with the
            // semicolon still at the end.
            if (limitPos < 0 && i > last)
                limitPos = o.size();
        }
        if (lvl.hasLimit) {
            // A LIMIT at the end of a set operation cuts the combined result, whereas TOP limits
            // just the SELECT it stands in.
            if (lvl.setOperation)
                fail(u"TOP in a UNION"_s);
            if (limitPos < 0)
                limitPos = o.size();
            o.insert(limitPos, u" LIMIT "_s + lvl.limit);
        }
    }

    // Writes the item that starts at token i and returns the index of the first token not yet
    // consumed. That index has to be greater than i, or emitLevel would not get ahead. Marks are
    // obeyed first, and only then does the kind of the token decide.
    int Translator::item(int i, int end, QString &o, Level &lvl)
    {
        const Mark &m = m_marks[i];
        const Token::Kind kind = m_t.kind(i);
        if (m.skip) {
            // Dropping a token between two blanks would leave both, so the one behind goes too if
            // the output already ends with a blank. When the dropped piece was the last on the
            // level, the blank in front of it is removed as well.
            int next = kind == Token::Open ? m_t.partner(i) + 1 : i + 1;
            if (next < end && m_t.kind(next) == Token::Space && (o.isEmpty() || o.back().isSpace()))
                ++next;
            if (next >= end)
                trimTrailingSpace(o);
            return next;
        }
        if (m.repl >= 0) {
            put(o, m_replacements.at(m.repl));
            return kind == Token::Open ? m_t.partner(i) + 1 : i + 1;
        }
        switch (kind) {
        case Token::Space:
            o += m_t.view(i);
            return i + 1;
        case Token::Comment:
            // A comment turns into one blank, unless one is there already, because it may have
            // been all that kept two words apart.
            if (o.isEmpty() || !o.back().isSpace())
                o += u' ';
            return i + 1;
        case Token::String:
        case Token::Number:
            put(o, m_t.view(i));
            return i + 1;
        case Token::NString:
            // Cuts the N prefix; the quoted rest is a valid literal for both target engines as it
            // stands.
            put(o, m_t.view(i).mid(1));
            return i + 1;
        case Token::Variable: {
            const QString so = sqlServerOnlyConstruct(m_t, i);
            // Both ways end the translation: with the name sqlServerOnlyConstruct has for the
            // variable, or else with the variable's own spelling.
            fail(so.isEmpty() ? u"variable "_s + m_t.view(i).toString() : so);
        }
        case Token::JetDate:
            put(o, jetDate(i));
            return i + 1;
        case Token::Operator:
            put(o, m.concat ? QStringView(u"||") : m_t.view(i));
            return i + 1;
        case Token::Open:
            return group(i, o, lvl);
        case Token::Word:
            return word(i, end, o, lvl);
        case Token::Bracketed:
        case Token::DoubleQuoted:
            return nameChain(i, end, o, lvl);
        default:
            o += m_t.view(i);
            return i + 1;
        }
    }

    bool Translator::isPrimaryGroupName(int k) const
    {
        return m_t.isName(k) && m_t.name(k).compare(u"PRIMARY"_s, Qt::CaseInsensitive) == 0;
    }

    // Keywords with a rule of their own come first, the remaining keywords are copied as written,
    // and the rest are names and function calls. LEFT and RIGHT pass on to the last group because
    // they are functions as well as join words: LEFT( goes to function(), while the LEFT of LEFT
    // JOIN is copied by nameChain().
    int Translator::word(int i, int end, QString &o, Level &lvl)
    {
        const Keyword k = m_t.keyword(i);
        switch (k) {
        case Keyword::Select: {
            put(o, m_t.view(i));
            // TOP may stand behind DISTINCT or ALL. Its index is only noted here; the words
            // between are emitted normally, and top() takes over when the loop reaches it.
            int j = m_t.after(i);
            if (m_t.keyword(j) == Keyword::Distinct || m_t.keyword(j) == Keyword::All)
                j = m_t.after(j);
            if (m_t.keyword(j) == Keyword::Top)
                lvl.topAt = j;
            return i + 1;
        }
        case Keyword::Top:
            if (i != lvl.topAt)
                fail(u"TOP"_s);
            return top(i, end, lvl);
        case Keyword::Union:
        case Keyword::Except:
        case Keyword::Intersect:
            lvl.setOperation = true;
            put(o, m_t.view(i));
            return i + 1;
        case Keyword::With: {
            const int j = m_t.after(i);
            // WITH (NOLOCK) and WITH (PAD_INDEX = ...) disappear with the blank in front of them,
            // and so do WITH CHECK and WITH NOCHECK. Another WITH, such as that of a common table
            // expression, is refused.
            if (m_t.kind(j) == Token::Open && isHintGroup(j, true)) {
                trimTrailingSpace(o);
                return m_t.partner(j) + 1;
            }
            if (m_t.keyword(j) == Keyword::Nocheck || m_t.keyword(j) == Keyword::Check) {
                trimTrailingSpace(o);
                return j + 1;
            }
            fail(u"WITH"_s);
        }
        case Keyword::On:
            // ON [PRIMARY] names a SQL Server filegroup, which neither target engine has. The test
            // is limited to table and index definitions, since ON in a query introduces a join
            // condition.
            if (lvl.ddl && isPrimaryGroupName(m_t.after(i))) {
                trimTrailingSpace(o);
                return m_t.after(i) + 1;
            }
            break;
        case Keyword::TextimageOn: {
            const int j = m_t.after(i);
            if (!m_t.isName(j))
                fail(u"TEXTIMAGE_ON"_s);
            trimTrailingSpace(o);
            return j + 1;
        }
        case Keyword::Clustered:
        case Keyword::Nonclustered:
            // In a definition the word describes how SQL Server stores the key and can be left
            // out. In a query it has no known role here, so it is refused.
            if (!lvl.ddl)
                fail(m_t.view(i).toString().toUpper());
            trimTrailingSpace(o);
            return i + 1;
        case Keyword::Collate:
            // columnDefinition skips the COLLATE of a column before emission, so this one stands
            // somewhere else, for example in a comparison, where leaving it out could change which
            // rows match.
            fail(u"COLLATE"_s);
        case Keyword::Not:
            if (m_pg && m_t.keyword(m_t.after(i)) == Keyword::Like) {
                // COLLATE belongs to the left operand and has to be written before NOT: Ad NOT
                // LIKE 'a' becomes Ad COLLATE public.vp_turkish NOT ILIKE 'a' ESCAPE ''. When LIKE
                // is reached, it finds the NOT in front of it and does not write the collation a
                // second time.
                put(o, TurkishCollate);
                put(o, m_t.view(i));
                return i + 1;
            }
            break;
        case Keyword::Like:
            if (m_pg) {
                const int p = m_t.before(i);
                if (!(m_t.kind(p) == Token::Word && m_t.keyword(p) == Keyword::Not))
                    put(o, TurkishCollate);
                put(o, u"ILIKE");
                return i + 1;
            }
            break;
        case Keyword::Identity:
            fail(u"IDENTITY"_s);
        case Keyword::Exec:
        case Keyword::Execute:
        case Keyword::If:
        case Keyword::Declare:
        case Keyword::Begin:
        case Keyword::While:
        case Keyword::Print:
        case Keyword::Return:
        case Keyword::Use:
        case Keyword::Go:
        case Keyword::Output:
            fail(m_t.view(i).toString().toUpper());
        default:
            break;
        }
        if (k != Keyword::None && k != Keyword::Left && k != Keyword::Right) {
            put(o, m_t.view(i));
            return i + 1;
        }
        const QString so = sqlServerOnlyConstruct(m_t, i);
        if (!so.isEmpty())
            fail(so);
        const int j = m_t.after(i);
        if (m_t.kind(j) == Token::Open && m_t.kind(i + 1) != Token::Dot)
            return function(i, j, o, lvl);
        return nameChain(i, end, o, lvl);
    }

    // Reads TOP 5, TOP (5) or TOP 100 PERCENT, stores the count in lvl and writes nothing.
    // emitLevel turns the count into a LIMIT once the level is complete.
    int Translator::top(int i, int end, Level &lvl)
    {
        int v = m_t.after(i);
        QString count;
        int last = v;
        if (m_t.kind(v) == Token::Number) {
            count = m_t.view(v).toString();
        } else if (m_t.kind(v) == Token::Open) {
            const int in = m_t.after(v);
            // Inside the parentheses one number has to stand alone: TOP (5) passes, TOP (2 + 3) is
            // refused.
            if (m_t.kind(in) != Token::Number || m_t.after(in) != m_t.partner(v))
                fail(u"TOP (expression)"_s);
            count = m_t.view(in).toString();
            last = m_t.partner(v);
        } else {
            fail(u"TOP without a number"_s);
        }
        for (QChar c : count) {
            if (c < u'0' || c > u'9')
                fail(u"TOP "_s + count);
        }
        int next = m_t.after(last);
        bool percent = false;
        if (m_t.keyword(next) == Keyword::Percent) {
            // TOP 100 PERCENT keeps the whole result, so it can go without a LIMIT. Another
            // percentage would need the row count and is refused.
            if (count.toLongLong() != 100)
                fail(u"TOP %1 PERCENT"_s.arg(count));
            percent = true;
            last = next;
            next = m_t.after(next);
        }
        // WITH TIES may return more rows than the count, which a plain LIMIT does not do.
        if (m_t.keyword(next) == Keyword::With && m_t.keyword(m_t.after(next)) == Keyword::Ties)
            fail(u"TOP ... WITH TIES"_s);
        if (!percent) {
            // A second TOP on the same level can only belong to another SELECT of a set operation,
            // and one LIMIT cannot serve both.
            if (lvl.hasLimit)
                fail(u"TOP in a UNION"_s);
            lvl.hasLimit = true;
            lvl.limit = QString::number(count.toLongLong());
        }
        // The blank in front of TOP is already written, so the one behind the count is swallowed:
        // SELECT TOP 5 Ad leaves SELECT Ad with a single blank.
        int after = last + 1;
        if (after < end && m_t.kind(after) == Token::Space)
            ++after;
        return after;
    }

    // Judges a group by its first word, which has to be a plain word: a bracketed [INDEX] is a
    // column name and no hint. withKeyword tells that WITH stood in front, and index options are
    // accepted only then.
    bool Translator::isHintGroup(int open, bool withKeyword) const
    {
        const int k = m_t.after(open);
        if (k >= m_t.partner(open) || m_t.kind(k) != Token::Word)
            return false;
        const QStringView w = m_t.view(k);
        return isTableHint(w) || (withKeyword && isIndexOption(w));
    }

    int Translator::group(int i, QString &o, Level &lvl)
    {
        const int close = m_t.partner(i);
        // The old hint form T (NOLOCK) is dropped only behind a name. Behind a keyword the same
        // parentheses are ordinary grouping and are kept.
        if (isHintGroup(i, false)) {
            const int p = m_t.before(i);
            if (p >= 0 && m_t.isName(p) && m_t.keyword(p) == Keyword::None) {
                trimTrailingSpace(o);
                return close + 1;
            }
        }
        put(o, u"(");
        // The content becomes a level of its own, with its own TOP and set operation state; just
        // ddl carries over.
        emitLevel(i + 1, close, o, lvl.ddl);
        o += u')';
        return close + 1;
    }

    // Index of the token behind a dotted name written without blanks. T ends at i + 1, dbo.T at i
    // + 3, DB..T at i + 4 and DB.dbo.T at i + 5. The statement handlers compare these distances to
    // tell the forms apart, so the count for an empty middle part matters.
    int Translator::chainEnd(int i) const
    {
        int j = i + 1;
        const int n = m_t.size();
        while (j + 1 < n && m_t.kind(j) == Token::Dot) {
            if (m_t.kind(j + 1) == Token::Dot) {
                j += 1;
                continue;
            }
            if (m_t.isName(j + 1) || m_t.isOperator(j + 1, "*"_L1)) {
                j += 2;
                continue;
            }
            break;
        }
        return j;
    }

    // The string form of putName(), for names set into newly built text. For SQLite [Ad] is kept,
    // since SQLite reads brackets itself; for PostgreSQL it becomes "ad".
    QString Translator::nameText(int k) const
    {
        switch (m_t.kind(k)) {
        case Token::Bracketed:
        case Token::DoubleQuoted:
            return m_pg ? pgQuoted(m_t.name(k)) : m_t.view(k).toString();
        default:
            return m_t.view(k).toString();
        }
    }

    void Translator::putName(QString &o, int k) const
    {
        const Token::Kind kind = m_t.kind(k);
        const QStringView v = m_t.view(k);
        if (!m_pg || (kind != Token::Bracketed && kind != Token::DoubleQuoted)) {
            put(o, v);
            return;
        }
        // [Name] and "Name" as PostgreSQL's "name", written straight into the output.
        if (!o.isEmpty() && wordish(o.back()))
            o += u' ';
        o += u'"';
        const QChar close = v.back();
        for (qsizetype x = 1; x + 1 < v.size(); ++x) {
            QChar c = v[x];
            // A doubled delimiter stands for one character: [a]]b] is written as "a]b". The bound
            // on x + 2 keeps the closing delimiter from being taken as the second half of such a
            // pair.
            if (c == close && x + 2 < v.size() && v[x + 1] == close)
                ++x; // ]] or "" inside the name
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
            if (c == u'"')
                o += u'"';
            o += c;
        }
        o += u'"';
    }

    // Notes the database for the caller and returns its name on the target engine. The note is in
    // upper case, so Arsiv and ARSIV are listed once. A name that is not plain is quoted as it
    // stands, without lowering: on PostgreSQL a mapped name with capitals would lose them to
    // folding otherwise.
    QString Translator::databaseTarget(const QString &tsqlName)
    {
        const QString upper = tsqlName.toUpper();
        if (!m_databases.contains(upper))
            m_databases.append(upper);
        const QString target = m_dialect.names().target(tsqlName, m_pg);
        if (isPlainIdentifier(target, m_pg))
            return target;
        QString q = target;
        q.replace(u"\""_s, u"\"\""_s);
        return u'"' + q + u'"';
    }

    // Writes a dotted name for the target engine and returns the token behind it. T and A.T keep
    // their parts, dbo.T becomes T, and DB..T and DB.dbo.T both become the mapped database name, a
    // dot and T. The empty middle part of DB..T is held as -1 in parts, so it counts as a part but
    // has no token.
    int Translator::nameChain(int i, int end, QString &o, Level &lvl)
    {
        Q_UNUSED(lvl);
        QVarLengthArray<int, 4> parts;
        parts.append(i);
        int j = i + 1;
        while (j + 1 < end && m_t.kind(j) == Token::Dot) {
            if (m_t.kind(j + 1) == Token::Dot) {
                parts.append(-1);
                j += 1;
                continue;
            }
            if (m_t.isName(j + 1) || m_t.isOperator(j + 1, "*"_L1)) {
                parts.append(j + 1);
                j += 2;
                continue;
            }
            break;
        }
        auto whole = [&]() {
            QString s;
            for (int k = i; k < j; ++k)
                s += m_t.view(k);
            return s;
        };
        for (int p : parts) {
            if (p >= 0 && p != i) {
                const QString so = sqlServerOnlyConstruct(m_t, p);
                if (!so.isEmpty())
                    fail(so);
            }
        }
        // A name before '(' is a function, except where a table name stands (its column list
        // follows).
        const Keyword before = m_t.keyword(m_t.before(i));
        const bool tablePlace = before == Keyword::Into || before == Keyword::Table
            || before == Keyword::On || before == Keyword::References || before == Keyword::Update
            || before == Keyword::From || before == Keyword::Join || before == Keyword::Index
            || before == Keyword::View;
        // Needed because dbo.F(x) and dbo.T (A, B) look alike. Behind INTO or TABLE the
        // parenthesis opens a column list and dropping dbo is right; elsewhere it is a user
        // function, which has no translation apart from ENGCAPITAL.
        const bool call = !tablePlace && m_t.kind(m_t.nextSignificant(j)) == Token::Open;
        auto isDbo = [&](int p) { return p >= 0 && m_t.nameIs(p, "DBO"_L1); };
        if (m_t.kind(i) == Token::Word && m_t.view(i).startsWith(u'#'))
            fail(u"temporary table "_s + m_t.view(i).toString());
        switch (parts.size()) {
        case 1:
            putName(o, i);
            return j;
        case 2: {
            const int last = parts[1];
            if (last < 0)
                fail(u"name "_s + whole());
            if (isDbo(i)) {
                if (call) {
                    if (m_t.nameIs(last, "ENGCAPITAL"_L1)) {
                        put(o, u"engcapital");
                        return j;
                    }
                    fail(u"function "_s + whole());
                }
                putName(o, last);
                return j;
            }
            // These are SQL Server's catalogue views. Even where a target engine has views of
            // similar names, their content differs, so a query on them is not passed through.
            if (m_t.nameIs(i, "SYS"_L1) || m_t.nameIs(i, "INFORMATION_SCHEMA"_L1))
                fail(whole());
            putName(o, i);
            o += u'.';
            if (m_t.kind(last) == Token::Operator)
                o += u'*';
            else
                putName(o, last);
            return j;
        }
        case 3: {
            const int schema = parts[1];
            const int last = parts[2];
            // Only dbo or nothing may stand in the middle, because the schema is lost in the
            // result; another schema could point to a different table of the same name.
            if ((schema >= 0 && !isDbo(schema)) || last < 0 || m_t.kind(last) == Token::Operator)
                fail(u"three-part name "_s + whole());
            const QString db = m_t.name(i);
            static constexpr QLatin1StringView systemDatabases[]
                = { "MASTER"_L1, "TEMPDB"_L1, "MSDB"_L1, "MODEL"_L1 };
            for (QLatin1StringView s : systemDatabases) {
                if (db.compare(s, Qt::CaseInsensitive) == 0)
                    fail(whole());
            }
            if (call)
                fail(u"function "_s + whole());
            put(o, databaseTarget(db));
            o += u'.';
            putName(o, last);
            return j;
        }
        default:
            fail(u"four-part name "_s + whole());
        }
    }

    // Rewrites a call and returns the token behind what it consumed. Branches that change the
    // shape translate the arguments through arg() and return close + 1. Where just the name
    // differs, they write the new name and leave the arguments to group().
    int Translator::function(int name, int open, QString &o, Level &lvl)
    {
        const QStringView f = m_t.view(name);
        const int close = m_t.partner(open);
        auto is = [&](QLatin1StringView n) { return f.compare(n, Qt::CaseInsensitive) == 0; };
        const bool ddl = lvl.ddl;
        const bool sqlite = !m_pg;

        if (is("ISNULL"_L1)) {
            const QList<Range> a = args(open);
            if (a.size() == 2) {
                // Both replacements take the two arguments in the same order, so the group is
                // emitted as it is: ISNULL(Ad, '') becomes IFNULL(Ad, '') on SQLite and
                // COALESCE(Ad, '') on PostgreSQL.
                put(o, sqlite ? u"IFNULL"_s : u"COALESCE"_s);
                return group(open, o, lvl);
            }
            if (a.size() == 1) {
                // Jet's ISNULL(x) is the test, not the replacement.
                put(o, u"(");
                o += arg(a[0], ddl) + u" IS NULL)"_s;
                return close + 1;
            }
            fail(u"ISNULL with %1 arguments"_s.arg(a.size()));
        }
        if (is("GETDATE"_L1)) {
            if (!args(open).isEmpty())
                fail(u"GETDATE with arguments"_s);
            // SQLite's 'now' is in UTC, so 'localtime' is needed to get the local clock that
            // GETDATE reads. LOCALTIMESTAMP likewise carries no time zone.
            put(o, sqlite ? u"datetime('now','localtime')"_s : u"LOCALTIMESTAMP"_s);
            return close + 1;
        }
        if (is("NEWID"_L1)) {
            if (!args(open).isEmpty())
                fail(u"NEWID with arguments"_s);
            // SQLite gets the identifier from 16 random bytes, written as hex in groups of 4, 2,
            // 2, 2 and 6 bytes. That makes 8-4-4-4-12 digits, or 36 characters with the hyphens.
            // hex() writes capitals, and upper() brings PostgreSQL's lower-case text to the same
            // form.
            put(o,
                sqlite ? u"(hex(randomblob(4))||'-'||hex(randomblob(2))||'-'||hex(randomblob(2))||'"
                         u"-'||"
                         "hex(randomblob(2))||'-'||hex(randomblob(6)))"_s
                       : u"upper(CAST(gen_random_uuid() AS TEXT))"_s);
            return close + 1;
        }
        if (is("CHARINDEX"_L1)) {
            const QList<Range> a = args(open);
            if (a.size() != 2)
                fail(u"CHARINDEX with %1 arguments"_s.arg(a.size()));
            put(o, sqlite ? u"instr("_s : u"strpos("_s);
            // CHARINDEX takes the sought text first, instr and strpos take it second:
            // CHARINDEX('-', Kod) becomes instr(Kod, '-') on SQLite.
            o += arg(a[1], ddl) + u", "_s + arg(a[0], ddl) + u')';
            return close + 1;
        }
        if (is("LEN"_L1)) {
            const QList<Range> a = args(open);
            if (a.size() != 1)
                fail(u"LEN with %1 arguments"_s.arg(a.size()));
            // LEN does not count trailing blanks, while length does: for 'ab' followed by two
            // blanks LEN gives 2 and a bare length would give 4.
            put(o, u"length(rtrim(");
            o += arg(a[0], ddl) + u"))"_s;
            return close + 1;
        }
        if (is("SUBSTRING"_L1)) {
            put(o, sqlite ? u"substr"_s : f.toString());
            return group(open, o, lvl);
        }
        if (is("CONVERT"_L1))
            return convert(open, o, ddl);
        if (is("CAST"_L1))
            return cast(open, o, ddl);
        if (is("ENGCAPITAL"_L1)) {
            put(o, u"engcapital");
            return group(open, o, lvl);
        }
        if (is("DATEDIFF"_L1)) {
            const QList<Range> a = args(open);
            if (a.size() != 3)
                fail(u"DATEDIFF with %1 arguments"_s.arg(a.size()));
            // The unit may be a bare word, as in T-SQL, or a string such as 'd', as in Jet, whose
            // quotes are cut off. The check below also refuses a unit argument of more than one
            // token.
            const int u = m_t.nextSignificant(a[0].first);
            const QString unit = m_t.kind(u) == Token::String
                ? m_t.view(u).mid(1, m_t.view(u).size() - 2).toString()
                : m_t.name(u);
            if (lastSignificant(a[0].first, a[0].second) != u
                || !(unit.compare(u"d"_s, Qt::CaseInsensitive) == 0
                    || unit.compare(u"dd"_s, Qt::CaseInsensitive) == 0
                    || unit.compare(u"day"_s, Qt::CaseInsensitive) == 0))
                fail(u"DATEDIFF unit "_s + m_t.view(u).toString());
            const QString from = arg(a[1], ddl);
            const QString to = arg(a[2], ddl);
            // T-SQL counts the midnights between the two moments, so both are cut to their dates
            // first: from 23:00 to 01:00 the next morning is 1 day, although just two hours have
            // passed. The arguments come as start and end, hence the swap to end minus start.
            put(o,
                sqlite
                    ? u"CAST(julianday(date(%1)) - julianday(date(%2)) AS INTEGER)"_s.arg(to, from)
                    : u"(CAST(%1 AS DATE) - CAST(%2 AS DATE))"_s.arg(to, from));
            return close + 1;
        }
        if (is("YEAR"_L1) || is("MONTH"_L1) || is("DAY"_L1)) {
            const QList<Range> a = args(open);
            if (a.size() != 1)
                fail(f.toString().toUpper() + u" with several arguments"_s);
            const QString x = arg(a[0], ddl);
            const QString part = is("YEAR"_L1) ? u"Y"_s : is("MONTH"_L1) ? u"m"_s : u"d"_s;
            const QString pgPart = is("YEAR"_L1) ? u"YEAR"_s
                : is("MONTH"_L1)                 ? u"MONTH"_s
                                                 : u"DAY"_s;
            // In '%%1' the first percent sign stays and %1 is filled, so YEAR(X) gives
            // strftime('%Y', X). The case of the letter matters, as m is the month and M the
            // minute. Both values go into one arg() call, which does not look for place markers
            // inside the expression it has just inserted.
            put(o,
                sqlite
                    ? u"CAST(strftime('%%1', %2) AS INTEGER)"_s.arg(part, x)
                    : u"CAST(EXTRACT(%1 FROM CAST(%2 AS TIMESTAMP)) AS INTEGER)"_s.arg(pgPart, x));
            return close + 1;
        }
        if (is("DATEVALUE"_L1) || is("TIMEVALUE"_L1)) {
            const QList<Range> a = args(open);
            const int s = a.size() == 1 ? m_t.nextSignificant(a[0].first) : -1;
            if (s < 0 || !(m_t.kind(s) == Token::String || m_t.kind(s) == Token::NString)
                || lastSignificant(a[0].first, a[0].second) != s)
                fail(f.toString().toUpper() + u" of an expression"_s);
            QStringView v = m_t.view(s);
            // Starting behind the first quote also passes the N of a national string. The closing
            // quote is cut next, and doubled quotes are undone after that.
            v = v.mid(v.indexOf(u'\'') + 1);
            v.chop(1);
            const QString value = v.toString().replace(u"''"_s, u"'"_s).trimmed();
            if (is("DATEVALUE"_L1)) {
                // The value is parsed here and written as a fixed literal, which is why an
                // expression is refused above. ISO order is tried first, then day.month.year, so
                // 3.4 of a year is read as 3 April.
                QDate d = QDate::fromString(value, Qt::ISODate);
                if (!d.isValid())
                    d = QDate::fromString(value, u"d.M.yyyy"_s);
                if (!d.isValid())
                    fail(u"DATEVALUE('%1')"_s.arg(value));
                put(o, m_dialect.dateLiteral(d));
            } else {
                QTime t = QTime::fromString(value, u"H:mm:ss"_s);
                if (!t.isValid())
                    t = QTime::fromString(value, u"H:mm"_s);
                if (!t.isValid())
                    fail(u"TIMEVALUE('%1')"_s.arg(value));
                put(o, m_dialect.timeLiteral(t));
            }
            return close + 1;
        }
        if (is("CDATE"_L1)) {
            // Jet's CDate(Int(x)): the date part of x, as a date-time.
            const QList<Range> a = args(open);
            const int in = a.size() == 1 ? m_t.nextSignificant(a[0].first) : -1;
            // Only the form CDATE(INT(x)) is known, and INT(...) has to fill the argument
            // completely. INT cuts the time of day off a Jet date, so the result is x at midnight.
            const int inOpen = in >= 0 ? m_t.after(in) : -1;
            if (in < 0 || !m_t.isWord(in, "INT"_L1) || m_t.kind(inOpen) != Token::Open
                || lastSignificant(a[0].first, a[0].second) != m_t.partner(inOpen))
                fail(u"CDATE"_s);
            const QList<Range> inner = args(inOpen);
            if (inner.size() != 1)
                fail(u"CDATE(INT(...))"_s);
            const QString x = arg(inner[0], ddl);
            put(o,
                sqlite ? u"datetime(date(%1))"_s.arg(x)
                       : u"date_trunc('day', CAST(%1 AS TIMESTAMP))"_s.arg(x));
            return close + 1;
        }
        // Any other function (REVERSE, UPPER, COUNT, ...) or a table name before its column list.
        put(o, f);
        return name + 1;
    }

    // Reads a data type that starts at token k. Blanks and comments inside the parentheses are
    // left out, so DECIMAL( 18, 2 ) gives args "(18,2)" and length 18, while NVARCHAR(MAX) sets
    // max and keeps length at -1. Something other than a number or MAX in first place is refused.
    // end lies behind the closing parenthesis, if there is one.
    SqlType Translator::parseType(int k) const
    {
        SqlType type;
        if (!m_t.isName(k))
            fail(u"data type "_s + (k < m_t.size() ? m_t.view(k).toString() : QString()));
        type.name = m_t.name(k).toUpper();
        type.end = k + 1;
        const int open = m_t.after(k);
        if (m_t.kind(open) == Token::Open) {
            const int close = m_t.partner(open);
            QString a;
            for (int x = open; x <= close; ++x) {
                if (m_t.kind(x) != Token::Space && m_t.kind(x) != Token::Comment)
                    a += m_t.view(x);
            }
            type.args = a;
            const QString inner = a.mid(1, a.size() - 2);
            if (inner.compare(u"MAX"_s, Qt::CaseInsensitive) == 0) {
                type.max = true;
            } else {
                bool ok = false;
                const int n = inner.section(u',', 0, 0).toInt(&ok);
                if (!ok)
                    fail(u"data type "_s + type.name + a);
                type.length = n;
            }
            type.end = close + 1;
        }
        return type;
    }

    // Maps T-SQL and Jet types to a column type of the target engine. It compares exactly, so it
    // relies on the upper-case name that parseType() delivers. A type without an entry is refused
    // instead of being copied.
    QString Translator::ddlType(const SqlType &t) const
    {
        const QString &n = t.name;
        const bool sqlite = !m_pg;
        auto any = [&](std::initializer_list<QLatin1StringView> names) {
            for (QLatin1StringView x : names) {
                if (n == x)
                    return true;
            }
            return false;
        };
        if (any({ "INT"_L1, "INTEGER"_L1, "LONG"_L1 }))
            return u"INTEGER"_s;
        if (any({ "SMALLINT"_L1, "SHORT"_L1 }))
            return sqlite ? u"INTEGER"_s : u"SMALLINT"_s;
        if (any({ "TINYINT"_L1, "BYTE"_L1 }))
            return sqlite ? u"INTEGER"_s : u"SMALLINT"_s;
        if (n == "BIGINT"_L1)
            return sqlite ? u"INTEGER"_s : u"BIGINT"_s;
        // Kept as a number on both engines, because booleanLiteral() writes 1 and 0 and PostgreSQL
        // does not accept an integer for a BOOLEAN column.
        if (any({ "BIT"_L1, "YESNO"_L1, "LOGICAL"_L1 }))
            return sqlite ? u"INTEGER"_s : u"SMALLINT"_s;
        // TEXT with a length is Jet's short text and is treated like VARCHAR; TEXT without one
        // falls through to the unlimited types below. SQLite does not enforce a length, so it is
        // left out there.
        if (any({ "NVARCHAR"_L1, "VARCHAR"_L1 }) || (n == "TEXT"_L1 && t.length >= 0)) {
            if (sqlite || t.max)
                return u"TEXT"_s;
            return t.length >= 0 ? u"VARCHAR(%1)"_s.arg(t.length) : u"VARCHAR"_s;
        }
        if (any({ "NCHAR"_L1, "CHAR"_L1 })) {
            if (sqlite)
                return u"TEXT"_s;
            // CHAR without a length means one character in a column definition, and PostgreSQL is
            // told so explicitly.
            return u"CHAR(%1)"_s.arg(t.length >= 0 ? t.length : 1);
        }
        if (any({ "NTEXT"_L1, "TEXT"_L1, "MEMO"_L1, "LONGTEXT"_L1, "SYSNAME"_L1 }))
            return u"TEXT"_s;
        if (any({ "IMAGE"_L1, "VARBINARY"_L1, "BINARY"_L1, "LONGBINARY"_L1 }))
            return sqlite ? u"BLOB"_s : u"BYTEA"_s;
        if (any({ "DATETIME"_L1, "SMALLDATETIME"_L1 }))
            return sqlite ? u"DATETIME"_s : u"TIMESTAMP"_s;
        if (any({ "FLOAT"_L1, "DOUBLE"_L1 }))
            return sqlite ? u"REAL"_s : u"DOUBLE PRECISION"_s;
        if (any({ "REAL"_L1, "SINGLE"_L1 }))
            return u"REAL"_s;
        if (any({ "MONEY"_L1, "SMALLMONEY"_L1, "CURRENCY"_L1 }))
            return sqlite ? u"NUMERIC"_s : u"NUMERIC(19,4)"_s;
        // DECIMAL without arguments means 18 digits and no decimals in T-SQL. PostgreSQL's bare
        // NUMERIC would keep fractions, so the default is written out.
        if (any({ "DECIMAL"_L1, "NUMERIC"_L1 }))
            return sqlite ? u"NUMERIC"_s : u"NUMERIC"_s + (t.args.isEmpty() ? u"(18,0)"_s : t.args);
        if (any({ "UNIQUEIDENTIFIER"_L1, "GUID"_L1 }))
            return sqlite ? u"TEXT"_s : u"VARCHAR(38)"_s;
        fail(u"data type "_s + n + t.args);
    }

    // expr has to be translated already, since it is inserted as it stands. Types without a
    // special case here use the column type from ddlType().
    QString Translator::castExpression(const QString &expr, const SqlType &t) const
    {
        const QString &n = t.name;
        // SQLite would treat CAST(x AS DATETIME) as a cast to a number and keep just the leading
        // digits of the text. datetime() returns the date-time as text instead.
        if (n == "DATETIME"_L1 || n == "SMALLDATETIME"_L1)
            return m_pg ? u"CAST(%1 AS TIMESTAMP)"_s.arg(expr) : u"datetime(%1)"_s.arg(expr);
        // A cast to BIT turns 5 into 1, while a cast to an integer type would leave 5, so there is
        // no plain replacement.
        if (n == "BIT"_L1)
            fail(u"CAST AS BIT"_s);
        if (isCharTypeName(n)) {
            if (m_pg)
                return t.length >= 0 && !t.max
                    ? u"CAST(%1 AS VARCHAR(%2))"_s.arg(expr, QString::number(t.length))
                    : u"CAST(%1 AS TEXT)"_s.arg(expr);
            // SQLite ignores the length in a CAST, so substr does the cutting: NVARCHAR(3) of
            // 'abcde' gives 'abc'. PostgreSQL cuts by itself in a cast to VARCHAR(3).
            return t.length >= 0 && !t.max
                ? u"substr(CAST(%1 AS TEXT), 1, %2)"_s.arg(expr, QString::number(t.length))
                : u"CAST(%1 AS TEXT)"_s.arg(expr);
        }
        return u"CAST(%1 AS %2)"_s.arg(expr, ddlType(t));
    }

    // CONVERT has the type first, then the expression, then an optional style. Without a style it
    // is the same as CAST. With one, the target has to be a character type and the style one of 8,
    // 108 and 126, which describe how a date-time is written as text.
    int Translator::convert(int open, QString &o, bool ddl)
    {
        const int close = m_t.partner(open);
        const QList<Range> a = args(open);
        if (a.size() < 2 || a.size() > 3)
            fail(u"CONVERT with %1 arguments"_s.arg(a.size()));
        const int typeTok = m_t.nextSignificant(a[0].first);
        const SqlType type = parseType(typeTok);
        // Something between the type and the comma would be lost in the output, so it is refused.
        if (m_t.nextSignificant(type.end) < a[0].second)
            fail(u"CONVERT type"_s);
        const QString expr = arg(a[1], ddl);
        if (a.size() == 2) {
            put(o, castExpression(expr, type));
            return close + 1;
        }
        const int styleTok = m_t.nextSignificant(a[2].first);
        if (m_t.kind(styleTok) != Token::Number
            || lastSignificant(a[2].first, a[2].second) != styleTok)
            fail(u"CONVERT style"_s);
        const int style = m_t.view(styleTok).toInt();
        if (!isCharTypeName(type.name))
            fail(u"CONVERT(%1, ..., %2)"_s.arg(type.name).arg(style));
        const int length = type.max ? -1 : type.length;
        QString r;
        if (style == 8 || style == 108) {
            // hh:mi:ss
            r = m_pg ? u"to_char(CAST(%1 AS TIMESTAMP), 'HH24:MI:SS')"_s.arg(expr)
                     : u"strftime('%H:%M:%S', %1)"_s.arg(expr);
            // The time has 8 characters, so only a shorter length needs a cut: NVARCHAR(5) makes
            // 14:30 out of 14:30:05.
            if (length >= 0 && length < 8)
                r = u"substr(%1, 1, %2)"_s.arg(r, QString::number(length));
        } else if (style == 126) {
            // yyyy-mm-ddThh:mi:ss; the Parts cut it to the date with NVARCHAR(10).
            if (length < 0 || length > 19)
                fail(u"CONVERT style 126 longer than 19 characters"_s);
            // At 10 characters just the date is left, which both engines can write without a cut.
            // Lengths above 19 have been refused, since SQL Server may add fractions of a second
            // there.
            if (length == 10) {
                r = m_pg ? u"to_char(CAST(%1 AS TIMESTAMP), 'YYYY-MM-DD')"_s.arg(expr)
                         : u"date(%1)"_s.arg(expr);
            } else {
                // The T stands in double quotes inside the to_char pattern, because DD followed by
                // TH would be read as a day with an English ordinal ending. The full text has 19
                // characters; a length of 16 ends it at the minutes.
                r = m_pg
                    ? u"substr(to_char(CAST(%1 AS TIMESTAMP), 'YYYY-MM-DD\"T\"HH24:MI:SS'), 1, %2)"_s
                          .arg(expr, QString::number(length))
                    : u"substr(strftime('%Y-%m-%dT%H:%M:%S', %1), 1, %2)"_s.arg(
                        expr, QString::number(length));
            }
        } else {
            fail(u"CONVERT style %1"_s.arg(style));
        }
        put(o, r);
        return close + 1;
    }

    // Looks for AS on the level of this CAST and steps over groups, so in CAST(CAST(x AS INT) AS
    // NVARCHAR(5)) the inner AS is not seen. What lies before it is translated as an expression;
    // behind it only the type may stand.
    int Translator::cast(int open, QString &o, bool ddl)
    {
        const int close = m_t.partner(open);
        int as = -1;
        for (int k = open + 1; k < close; ++k) {
            if (m_t.kind(k) == Token::Open)
                k = m_t.partner(k);
            else if (m_t.keyword(k) == Keyword::As)
                as = k;
        }
        if (as < 0)
            fail(u"CAST without AS"_s);
        const SqlType type = parseType(m_t.after(as));
        if (m_t.nextSignificant(type.end) < close)
            fail(u"CAST type"_s);
        put(o, castExpression(text(open + 1, as, ddl), type));
        return close + 1;
    }

    // Turns a Jet date between its delimiters into a literal of the target engine. Jet reads the
    // month first, so 3/4 is 4 March; dots between the parts are accepted as slashes. With a time,
    // given with or without seconds, the result is a date-time literal. A date or time that does
    // not parse is refused.
    QString Translator::jetDate(int k) const
    {
        const QStringView v = m_t.view(k);
        QString inner = v.mid(1, v.size() - 2).toString().trimmed();
        inner.replace(u'.', u'/');
        const QString datePart = inner.section(u' ', 0, 0);
        const QString timePart = inner.section(u' ', 1).trimmed();
        const QDate d = QDate::fromString(datePart, u"M/d/yyyy"_s);
        if (!d.isValid())
            fail(v.toString());
        if (timePart.isEmpty())
            return m_dialect.dateLiteral(d);
        QTime t = QTime::fromString(timePart, u"H:mm:ss"_s);
        if (!t.isValid())
            t = QTime::fromString(timePart, u"H:mm"_s);
        if (!t.isValid())
            fail(v.toString());
        return m_dialect.dateTimeLiteral(QDateTime(d, t));
    }

    // Chooses the handling by the first keyword. The branches set their marks or do their checks
    // first and then call emitLevel() for the text, or a handler that does so. A kind of statement
    // without a branch is refused, while one that opens with a parenthesis is emitted as a query.
    void Translator::statement(int first, int end, QString &o)
    {
        const Keyword k = m_t.keyword(first);
        switch (k) {
        case Keyword::Select: {
            // SELECT ... INTO t FROM ...: a new table from a query.
            for (int i = m_t.after(first); i < end; i = m_t.after(i)) {
                // Groups are stepped over whole, so the search looks only at the outer SELECT. It
                // can stop at FROM, UNION or WHERE, because INTO stands in front of them.
                if (m_t.kind(i) == Token::Open) {
                    i = m_t.partner(i);
                    continue;
                }
                const Keyword w = m_t.keyword(i);
                if (w == Keyword::From || w == Keyword::Union || w == Keyword::Where)
                    break;
                if (w == Keyword::Into) {
                    selectInto(first, i, end, o);
                    return;
                }
            }
            emitLevel(first, end, o, false);
            return;
        }
        case Keyword::Insert:
            // T-SQL allows INSERT without INTO; both target engines require the word. Replacing
            // the INSERT token by two words leaves the other tokens and their marks as they are.
            if (m_t.keyword(m_t.after(first)) != Keyword::Into)
                replace(first, m_t.view(first).toString() + u" INTO"_s);
            emitLevel(first, end, o, false);
            return;
        case Keyword::Update:
            update(first, end, o);
            return;
        case Keyword::Delete: {
            // T-SQL also allows DELETE T, which becomes DELETE FROM T. In both forms x ends up on
            // the table name, so a further FROM behind that name can only introduce a join.
            int x = m_t.after(first);
            if (m_t.keyword(x) == Keyword::From)
                x = m_t.after(x);
            else
                replace(first, m_t.view(first).toString() + u" FROM"_s);
            const int after = m_t.nextSignificant(chainEnd(x));
            if (m_t.keyword(after) == Keyword::From)
                fail(u"DELETE ... FROM (a delete through a join)"_s);
            emitLevel(first, end, o, false);
            return;
        }
        case Keyword::Truncate: {
            const int table = m_t.after(first);
            if (m_t.keyword(table) != Keyword::Table)
                fail(u"TRUNCATE"_s);
            // SQLite has no TRUNCATE. The two words are replaced one for one, so TRUNCATE TABLE T
            // becomes DELETE FROM T and the rest is emitted as usual.
            if (!m_pg) {
                replace(first, u"DELETE"_s);
                replace(table, u"FROM"_s);
            }
            emitLevel(first, end, o, false);
            return;
        }
        case Keyword::Create: {
            int x = m_t.after(first);
            const Keyword what = m_t.keyword(x);
            if (what == Keyword::Table) {
                createTable(first, end, o);
                return;
            }
            if (what == Keyword::View) {
                emitLevel(first, end, o, false);
                return;
            }
            // UNIQUE and CLUSTERED are passed over only to see whether INDEX follows.
            // createIndex() emits from the first token again, and word() drops CLUSTERED there.
            if (what == Keyword::Unique)
                x = m_t.after(x);
            if (m_t.keyword(x) == Keyword::Clustered || m_t.keyword(x) == Keyword::Nonclustered)
                x = m_t.after(x);
            if (m_t.keyword(x) == Keyword::Index) {
                createIndex(first, end, o);
                return;
            }
            if (what == Keyword::Database)
                fail(u"CREATE DATABASE"_s);
            fail(u"CREATE "_s + m_t.view(m_t.after(first)).toString().toUpper());
        }
        case Keyword::Alter: {
            const int x = m_t.after(first);
            if (m_t.keyword(x) != Keyword::Table)
                fail(u"ALTER "_s + (x < m_t.size() ? m_t.view(x).toString().toUpper() : QString()));
            alterTable(first, end, o);
            return;
        }
        case Keyword::Drop: {
            const int x = m_t.after(first);
            const Keyword what = m_t.keyword(x);
            if (what == Keyword::Table || what == Keyword::View) {
                emitLevel(first, end, o, true);
                return;
            }
            if (what == Keyword::Index) {
                // DROP INDEX T.I and DROP INDEX I ON T: indexes are named without their table here.
                const int name = m_t.after(x);
                const int nameEnd = chainEnd(name);
                if (nameEnd == name + 3 && m_t.kind(name + 1) == Token::Dot) {
                    skip(name, name + 2);
                } else if (nameEnd != name + 1) {
                    fail(u"DROP INDEX "_s + m_t.view(name).toString());
                }
                const int on = m_t.nextSignificant(nameEnd);
                if (m_t.keyword(on) == Keyword::On)
                    skip(on, lastSignificant(on, end) + 1);
                emitLevel(first, end, o, true);
                return;
            }
            fail(u"DROP "_s + (x < m_t.size() ? m_t.view(x).toString().toUpper() : QString()));
        }
        case Keyword::None:
            if (m_t.kind(first) == Token::Open) {
                emitLevel(first, end, o, false);
                return;
            }
            [[fallthrough]];
        default: {
            const QString so = sqlServerOnlyConstruct(m_t, first);
            fail(so.isEmpty() ? m_t.view(first).toString().toUpper() : so);
        }
        }
    }

    // Turns SELECT A INTO T FROM S into CREATE TABLE T AS SELECT A FROM S. The table name is
    // translated into its own string first; then INTO and the name are skipped, and the SELECT is
    // emitted behind the new beginning.
    void Translator::selectInto(int first, int into, int end, QString &o)
    {
        const int name = m_t.after(into);
        if (!m_t.isName(name))
            fail(u"SELECT ... INTO"_s);
        const int nameEnd = chainEnd(name);
        QString target;
        Level lvl;
        nameChain(name, nameEnd, target, lvl);
        skip(into, nameEnd);
        o += u"CREATE TABLE "_s + target + u" AS "_s;
        emitLevel(first, end, o, false);
    }

    // The engines are given an UPDATE without FROM. UPDATE T SET A = 1 FROM T (NOLOCK) WHERE B = 2
    // loses the part from FROM up to WHERE and becomes UPDATE T SET A = 1 WHERE B = 2. A statement
    // without FROM is emitted as it is.
    void Translator::update(int first, int end, QString &o)
    {
        const int target = m_t.after(first);
        const int targetEnd = chainEnd(target);
        int set = -1;
        int from = -1;
        int where = end;
        for (int i = targetEnd; i < end; i = m_t.after(i)) {
            // A FROM or WHERE inside a subquery must not be taken for that of the UPDATE, so
            // groups are stepped over whole.
            if (m_t.kind(i) == Token::Open) {
                i = m_t.partner(i);
                continue;
            }
            const Keyword w = m_t.keyword(i);
            if (w == Keyword::Set && set < 0)
                set = i;
            else if (w == Keyword::From && set >= 0 && from < 0)
                from = i;
            else if (w == Keyword::Where && from >= 0) {
                where = i;
                break;
            }
        }
        if (from >= 0) {
            // T-SQL's UPDATE T SET ... FROM T (NOLOCK): the FROM names the target again and only
            // carries a hint; any other FROM would be a join, which the engines spell differently.
            const int name = m_t.after(from);
            const int nameEnd = chainEnd(name);
            int rest = m_t.nextSignificant(nameEnd);
            auto lastPart = [&](int b, int e) {
                int p = e - 1;
                while (p > b && !m_t.isName(p))
                    --p;
                return m_t.name(p);
            };
            // The two names are compared by their last part, without regard to case, and by their
            // number of tokens. T and dbo.T thus count as different, and the statement is refused.
            const bool same = m_t.isName(name)
                && lastPart(name, nameEnd).compare(lastPart(target, targetEnd), Qt::CaseInsensitive)
                    == 0
                && (nameEnd - name) == (targetEnd - target);
            if (m_t.keyword(rest) == Keyword::With && m_t.kind(m_t.after(rest)) == Token::Open)
                rest = m_t.after(m_t.partner(m_t.after(rest)));
            else if (m_t.kind(rest) == Token::Open && isHintGroup(rest, false))
                rest = m_t.after(m_t.partner(rest));
            // Behind the repeated table and its hint the WHERE, the end or a semicolon has to
            // follow. An alias or a second table leaves rest before that point and leads to the
            // refusal.
            const bool onlyHint = rest >= where || m_t.kind(rest) == Token::Semicolon;
            if (!same || !onlyHint)
                fail(u"UPDATE ... FROM (an update through a join)"_s);
            // Without a WHERE the skipped part ends at the last significant token, so that a
            // semicolon stays.
            int stop = where < end ? where : lastSignificant(from, end) + 1;
            skip(from, stop);
        }
        emitLevel(first, end, o, false);
    }

    // Splits the statement in three: the beginning up to the column list, the list, and what
    // follows it. The list is rebuilt definition by definition, since types and constraints
    // change; the rest, such as ON [PRIMARY], goes through the ordinary rules for definitions.
    void Translator::createTable(int first, int end, QString &o)
    {
        int open = -1;
        for (int k = m_t.after(m_t.after(first)); k < end; k = m_t.after(k)) {
            if (m_t.kind(k) == Token::Open) {
                open = k;
                break;
            }
        }
        if (open < 0)
            fail(u"CREATE TABLE without columns"_s);
        emitLevel(first, open, o, true);
        columnList(open, o);
        emitLevel(m_t.partner(open) + 1, end, o, true);
    }

    // Recognises a numbered column by Jet's COUNTER or AUTOINCREMENT as its type, or by the word
    // IDENTITY behind the type. Groups are stepped over, so a default value in parentheses cannot
    // trigger it.
    bool Translator::hasIdentity(const Range &r) const
    {
        const int name = m_t.nextSignificant(r.first);
        if (name >= r.second)
            return false;
        const int type = m_t.after(name);
        if (m_t.isName(type)) {
            const QString t = m_t.name(type);
            if (t.compare(u"COUNTER"_s, Qt::CaseInsensitive) == 0
                || t.compare(u"AUTOINCREMENT"_s, Qt::CaseInsensitive) == 0)
                return true;
        }
        for (int k = type; k < r.second; ++k) {
            if (m_t.kind(k) == Token::Open)
                k = m_t.partner(k);
            else if (m_t.keyword(k) == Keyword::Identity)
                return true;
        }
        return false;
    }

    static bool isConstraintStart(Keyword k)
    {
        return k == Keyword::Constraint || k == Keyword::Primary || k == Keyword::Unique
            || k == Keyword::Foreign || k == Keyword::Check || k == Keyword::Index;
    }

    // Rebuilds the list between the parentheses. For SQLite (ID INT IDENTITY(1,1), AD
    // NVARCHAR(20), CONSTRAINT PK PRIMARY KEY (ID)) becomes (ID INTEGER PRIMARY KEY AUTOINCREMENT,
    // AD TEXT). The identity columns are collected in a first round, because a key constraint is
    // compared with them wherever it stands.
    void Translator::columnList(int open, QString &o)
    {
        const QList<Range> defs = args(open);
        QStringList identityColumns;
        for (const Range &r : defs) {
            const int f = m_t.nextSignificant(r.first);
            if (f < r.second && !isConstraintStart(m_t.keyword(f)) && hasIdentity(r))
                identityColumns << m_t.name(f).toUpper();
        }
        // On SQLite an identity column becomes the table's primary key, and a table can have just
        // one.
        if (!m_pg && identityColumns.size() > 1)
            fail(u"several IDENTITY columns"_s);
        put(o, u"(");
        bool firstOut = true;
        for (const Range &r : defs) {
            const int f = m_t.nextSignificant(r.first);
            if (f >= r.second)
                continue; // SQL Server accepts a comma before the closing parenthesis
            QString piece;
            if (isConstraintStart(m_t.keyword(f))) {
                if (!tableConstraint(r, identityColumns, piece))
                    continue;
            } else {
                piece = columnDefinition(r, false);
            }
            // The comma depends on what has been written and not on the position in the list,
            // because a constraint may have been left out before this piece.
            if (!firstOut)
                o += u',';
            o += piece;
            firstOut = false;
        }
        o += u')';
    }

    // Writes name, type and the rest of one column. Inside the rest, IDENTITY, COLLATE and
    // ROWGUIDCOL are first marked on their tokens, and emitLevel() at the end then honours the
    // marks. On PostgreSQL ID INT IDENTITY(1,1) NOT NULL becomes ID INTEGER GENERATED BY DEFAULT
    // AS IDENTITY NOT NULL. alterAdd tells that the column is added to an existing table.
    QString Translator::columnDefinition(const Range &r, bool alterAdd)
    {
        QString piece;
        const int name = m_t.nextSignificant(r.first);
        for (int k = r.first; k < name; ++k) {
            if (m_t.kind(k) == Token::Space)
                piece += m_t.view(k);
        }
        if (!m_t.isName(name))
            fail(u"column definition"_s);
        const QString so = sqlServerOnlyConstruct(m_t, name);
        if (!so.isEmpty())
            fail(so);
        piece += nameText(name);
        const int typeTok = m_t.after(name);
        if (typeTok >= r.second)
            fail(u"column without a data type"_s);
        if (m_t.keyword(typeTok) == Keyword::As)
            fail(u"computed column"_s);
        const SqlType type = parseType(typeTok);
        const bool counter = type.name == "COUNTER"_L1 || type.name == "AUTOINCREMENT"_L1;
        int identity = -1;
        for (int k = type.end; k < r.second; ++k) {
            const Token::Kind kind = m_t.kind(k);
            if (kind == Token::Open) {
                k = m_t.partner(k);
                continue;
            }
            switch (m_t.keyword(k)) {
            case Keyword::Identity:
                identity = k;
                break;
            case Keyword::Collate:
                // Collations are the connection's business (Turkish folding is done in code).
                skip(k, m_t.after(k) + 1);
                k = m_t.after(k);
                break;
            case Keyword::Rowguidcol:
                skip(k, k + 1);
                break;
            default:
                break;
            }
        }
        const bool isIdentity = counter || identity >= 0;
        // SQLite cannot add a primary key column to an existing table, and an identity column
        // would become one there.
        if (alterAdd && isIdentity && !m_pg)
            fail(u"IDENTITY column added by ALTER TABLE"_s);
        QString typeText;
        if (isIdentity) {
            int seed = 1;
            int step = 1;
            if (identity >= 0) {
                // IDENTITY without arguments counts from 1 in steps of 1, the values seed and step
                // begin with. With two arguments both are read: IDENTITY(100,10) gives START WITH
                // 100 INCREMENT BY 10 on PostgreSQL.
                const int g = m_t.after(identity);
                int identityEnd = identity + 1;
                if (m_t.kind(g) == Token::Open) {
                    const QList<Range> a = args(g);
                    if (a.size() == 2) {
                        seed = text(a[0].first, a[0].second, false).toInt();
                        step = text(a[1].first, a[1].second, false).toInt();
                    } else if (!a.isEmpty()) {
                        fail(u"IDENTITY arguments"_s);
                    }
                    identityEnd = m_t.partner(g) + 1;
                }
                if (m_pg) {
                    replace(identity,
                        seed == 1 && step == 1
                            ? u"GENERATED BY DEFAULT AS IDENTITY"_s
                            : u"GENERATED BY DEFAULT AS IDENTITY (START WITH %1 INCREMENT BY %2)"_s
                                  .arg(seed)
                                  .arg(step));
                    skip(identity + 1, identityEnd);
                } else {
                    skip(identity, identityEnd);
                }
            }
            // AUTOINCREMENT has no place for a start or a step, so on SQLite only the pair 1 and 1
            // passes.
            if (!m_pg && (seed != 1 || step != 1))
                fail(u"IDENTITY(%1,%2)"_s.arg(seed).arg(step));
            if (counter) {
                typeText = m_pg ? u"INTEGER GENERATED BY DEFAULT AS IDENTITY"_s
                                : u"INTEGER PRIMARY KEY AUTOINCREMENT"_s;
            } else if (!m_pg) {
                typeText = u"INTEGER PRIMARY KEY AUTOINCREMENT"_s;
            } else {
                const QString &n = type.name;
                // PostgreSQL allows identity columns only on its three integer types, so an
                // IDENTITY on DECIMAL, for example, is refused.
                if (n == "INT"_L1 || n == "INTEGER"_L1)
                    typeText = u"INTEGER"_s;
                else if (n == "BIGINT"_L1)
                    typeText = u"BIGINT"_s;
                else if (n == "SMALLINT"_L1 || n == "TINYINT"_L1)
                    typeText = u"SMALLINT"_s;
                else
                    fail(u"IDENTITY on "_s + n);
            }
            if (!m_pg) {
                // The rowid alias is the key already.
                for (int k = type.end; k < r.second; k = m_t.after(k)) {
                    if (m_t.keyword(k) == Keyword::Primary
                        && m_t.keyword(m_t.after(k)) == Keyword::Key) {
                        int e = m_t.after(k) + 1;
                        const int c = m_t.after(m_t.after(k));
                        if (m_t.keyword(c) == Keyword::Clustered
                            || m_t.keyword(c) == Keyword::Nonclustered)
                            e = c + 1;
                        // The new type text already contains PRIMARY KEY, and a second one on the
                        // same column would be an error. CLUSTERED or NONCLUSTERED behind it goes
                        // along.
                        skip(k, e);
                    }
                }
            }
        } else {
            typeText = ddlType(type);
        }
        for (int k = name + 1; k < typeTok; ++k) {
            if (m_t.kind(k) == Token::Space)
                piece += m_t.view(k);
        }
        // The type goes in through put(), so it is kept apart from the name even when no blank
        // stood between them, as after a closing bracket.
        put(piece, typeText);
        if (type.end < r.second)
            emitLevel(type.end, r.second, piece, true);
        return piece;
    }

    // Writes a constraint of the table into piece, or returns false when it has to be left out of
    // the list. The leading blanks of the range are kept so that the layout stays.
    bool Translator::tableConstraint(
        const Range &r, const QStringList &identityColumns, QString &piece)
    {
        int k = m_t.nextSignificant(r.first);
        if (m_t.keyword(k) == Keyword::Constraint)
            k = m_t.after(m_t.after(k));
        const Keyword what = m_t.keyword(k);
        if (what == Keyword::Primary || what == Keyword::Unique) {
            // Walks to the column list, past KEY and a possible CLUSTERED. The column names are
            // collected in upper case, like those in identityColumns, so the comparison below
            // ignores case.
            int g = m_t.after(k);
            while (g < r.second && m_t.kind(g) != Token::Open)
                g = m_t.after(g);
            if (g >= r.second)
                fail(u"key without columns"_s);
            QStringList columns;
            for (const Range &c : args(g)) {
                const int name = m_t.nextSignificant(c.first);
                columns << m_t.name(name).toUpper();
                for (int x = m_t.after(name); x < c.second; x = m_t.after(x)) {
                    // PostgreSQL accepts no sort direction inside a key constraint. The index
                    // behind a key can be read both ways, so the word is skipped.
                    if (m_t.keyword(x) == Keyword::Asc || m_t.keyword(x) == Keyword::Desc)
                        skip(x, x + 1);
                }
            }
            if (!m_pg && what == Keyword::Primary && !identityColumns.isEmpty()) {
                // The key has to name exactly the identity column. A key over ID and another
                // column is refused, because SQLite already has ID as its key and a table cannot
                // have two.
                if (columns == identityColumns)
                    return false; // INTEGER PRIMARY KEY AUTOINCREMENT is that key
                fail(u"PRIMARY KEY beside an IDENTITY column"_s);
            }
        }
        const int f = m_t.nextSignificant(r.first);
        for (int x = r.first; x < f; ++x) {
            if (m_t.kind(x) == Token::Space)
                piece += m_t.view(x);
        }
        emitLevel(f, r.second, piece, true);
        return true;
    }

    // The beginning up to the table name is emitted first, then the action by its own rules. T-SQL
    // puts several additions under one ADD and states type and nullability in one ALTER COLUMN;
    // both are spread out for PostgreSQL.
    void Translator::alterTable(int first, int end, QString &o)
    {
        const int name = m_t.after(m_t.after(first));
        int action = m_t.nextSignificant(chainEnd(name));
        if (m_t.keyword(action) == Keyword::With) {
            const int x = m_t.after(action);
            if (m_t.keyword(x) != Keyword::Nocheck && m_t.keyword(x) != Keyword::Check)
                fail(u"ALTER TABLE ... WITH"_s);
            skip(action, x + 1);
            action = m_t.after(x);
        }
        emitLevel(first, action, o, true);
        // When WITH NOCHECK was skipped at the end of this piece, item() has removed the trailing
        // blank, and the action would otherwise stick to the table name.
        if (!o.isEmpty() && !o.back().isSpace())
            o += u' ';
        const int x = m_t.after(action);
        switch (m_t.keyword(action)) {
        case Keyword::Add: {
            int from = x;
            // Decided from the first definition for the whole ADD. SQLite cannot add a constraint
            // to an existing table, so it is refused there.
            const bool constraint
                = isConstraintStart(m_t.keyword(from)) && m_t.keyword(from) != Keyword::Index;
            if (constraint && !m_pg)
                fail(u"ALTER TABLE ADD CONSTRAINT"_s);
            QString head = m_t.view(action).toString();
            if (m_t.keyword(from) == Keyword::Column) {
                head += u" "_s + m_t.view(from).toString();
                from = m_t.after(from);
            }
            const int stop = lastSignificant(from, end) + 1;
            const QList<Range> defs = split(from, stop);
            if (defs.size() > 1 && !m_pg)
                fail(u"ALTER TABLE ADD with several columns"_s);
            for (int d = 0; d < defs.size(); ++d) {
                QString piece;
                if (constraint)
                    tableConstraint(defs[d], {}, piece);
                else
                    piece = columnDefinition(defs[d], true);
                // Each definition gets its own ADD: ADD A INT, B INT becomes ADD A INTEGER, ADD B
                // INTEGER. If COLUMN was written, it is part of head and is repeated too.
                o += d == 0 ? head + u' ' : u", "_s + head + u' ';
                o += piece.trimmed();
            }
            emitLevel(stop, end, o, true);
            return;
        }
        case Keyword::Alter: {
            if (m_t.keyword(x) != Keyword::Column)
                fail(u"ALTER TABLE ... ALTER"_s);
            if (!m_pg)
                fail(u"ALTER TABLE ... ALTER COLUMN"_s);
            const int column = m_t.after(x);
            if (!m_t.isName(column))
                fail(u"ALTER COLUMN"_s);
            const SqlType type = parseType(m_t.after(column));
            bool notNull = false;
            const int stop = lastSignificant(column, end) + 1;
            // Behind the type only NULL, NOT NULL and COLLATE with its name are accepted. The
            // collation is passed over without a trace in the output.
            for (int k = m_t.nextSignificant(type.end); k < stop; k = m_t.after(k)) {
                const Keyword w = m_t.keyword(k);
                if (w == Keyword::Not && m_t.keyword(m_t.after(k)) == Keyword::Null) {
                    notNull = true;
                    k = m_t.after(k);
                } else if (w == Keyword::Collate) {
                    k = m_t.after(k);
                } else if (w != Keyword::Null) {
                    fail(u"ALTER COLUMN ... "_s + m_t.view(k).toString());
                }
            }
            const QString c = nameText(column);
            // PostgreSQL changes type and nullability in separate actions. T-SQL states both at
            // once, and a column without NOT NULL is taken as nullable here, so DROP NOT NULL is
            // written in that case. ALTER COLUMN A INT NOT NULL gives ALTER COLUMN A TYPE INTEGER,
            // ALTER COLUMN A SET NOT NULL.
            o += u"ALTER COLUMN %1 TYPE %2, ALTER COLUMN %1 %3"_s.arg(
                c, ddlType(type), notNull ? u"SET NOT NULL"_s : u"DROP NOT NULL"_s);
            emitLevel(stop, end, o, true);
            return;
        }
        case Keyword::Drop:
            if (m_t.keyword(x) == Keyword::Constraint && !m_pg)
                fail(u"ALTER TABLE DROP CONSTRAINT"_s);
            if (m_t.keyword(x) != Keyword::Column && m_t.keyword(x) != Keyword::Constraint)
                fail(u"ALTER TABLE DROP"_s);
            emitLevel(action, end, o, true);
            return;
        default:
            fail(u"ALTER TABLE "_s
                + (action < m_t.size() ? m_t.view(action).toString().toUpper() : QString()));
        }
    }

    // Emits the statement by the rules for definitions, which drop CLUSTERED, index options and ON
    // [PRIMARY]. INDEX has been found by statement() before the call, and the first loop relies on
    // that.
    void Translator::createIndex(int first, int end, QString &o)
    {
        int x = m_t.after(first);
        while (m_t.keyword(x) != Keyword::Index)
            x = m_t.after(x);
        const int name = m_t.after(x);
        const int on = m_t.nextSignificant(chainEnd(name));
        if (m_t.keyword(on) != Keyword::On)
            fail(u"CREATE INDEX"_s);
        const int table = m_t.after(on);
        const int tableEnd = chainEnd(table);
        if (!m_pg && tableEnd > table + 1) {
            // SQLite names the database on the index, and the table without it.
            const int dots = tableEnd - table;
            // Four tokens or more with a dot behind the first mean DB..T or DB.dbo.T; dbo.T has
            // three and is left to nameChain(). CREATE INDEX I ON DB..T (A) becomes CREATE INDEX,
            // the mapped database name, a dot and I, then ON T (A). Skipping ends before the last
            // token, which is the table.
            if (dots >= 4 && m_t.kind(table + 1) == Token::Dot) {
                const QString db = m_t.name(table);
                replace(name, databaseTarget(db) + u'.' + nameText(name));
                skip(table, tableEnd - 1);
            }
        }
        emitLevel(first, end, o, true);
    }

} // namespace

// what() carries the construct after maskSecretsOf has gone over it with the statement at hand.
// m_construct and m_statement keep the text as it was passed in, so the message is the form meant
// for showing.
DialectError::DialectError(const QString &construct, const QString &statement)
    : std::runtime_error(dialectMessage(maskSecretsOf(construct, statement)))
    , m_construct(construct)
    , m_statement(statement)
{
}

// Undoes the UTF-8 encoding from dialectMessage(), so the Turkish letters come back intact.
QString DialectError::message() const { return QString::fromStdString(what()); }

// Looks the name up in upper case, so the keys of targets have to be in upper case to be found.
// Without an entry the T-SQL name itself is used, in lower case if lowerByDefault is set, as the
// Translator does for PostgreSQL.
QString DatabaseNames::target(const QString &tsqlName, bool lowerByDefault) const
{
    const auto it = targets.constFind(tsqlName.toUpper());
    if (it != targets.constEnd())
        return it.value();
    return lowerByDefault ? tsqlName.toLower() : tsqlName;
}

SqlDialect::SqlDialect(Engine engine, DatabaseNames names)
    : m_engine(engine)
    , m_names(std::move(names))
{
}

// For SQL Server the text is returned untouched and the database list is empty, even if the
// statement names other databases. For the other engines a new Translator is made per call, and a
// DialectError may leave this method.
Translation SqlDialect::translate(const QString &tsql) const
{
    if (m_engine == Engine::SqlServer)
        return { tsql, {} };
    Translator t(*this, tsql);
    return t.run();
}

// The N prefix exists for SQL Server alone, where a literal without it is limited to the
// characters of the database's code page. For the other engines unicode has no effect.
QString SqlDialect::stringLiteral(const QString &text, bool unicode) const
{
    if (m_engine == Engine::SqlServer && unicode)
        return u'N' + quotedSqlText(text);
    return quotedSqlText(text);
}

// An invalid date becomes NULL without quotes, so the result can be put into a statement in either
// case. The three engines get three spellings, and the Translator uses the same method for Jet
// dates and DATEVALUE.
QString SqlDialect::dateLiteral(const QDate &date) const
{
    if (!date.isValid())
        return u"NULL"_s;
    switch (m_engine) {
    case Engine::SqlServer:
        // yyyymmdd is read alike under every DATEFORMAT (a Turkish login reads yyyy-mm-dd as
        // y-d-m).
        return u'\'' + date.toString(u"yyyyMMdd"_s) + u'\'';
    case Engine::SQLite:
        // SQLite keeps date-times as text; a date is the date-time at midnight, as on SQL Server.
        return u'\'' + date.toString(u"yyyy-MM-dd"_s) + u" 00:00:00'"_s;
    case Engine::PostgreSQL:
        break;
    }
    return u'\'' + date.toString(u"yyyy-MM-dd"_s) + u'\'';
}

// On SQL Server the T between date and time makes the reading independent of the login's
// DATEFORMAT. The other engines get a blank, which on SQLite matches the text form of
// dateLiteral(), so that stored values compare correctly as text. Fractions of a second are not
// written.
QString SqlDialect::dateTimeLiteral(const QDateTime &dateTime) const
{
    if (!dateTime.isValid())
        return u"NULL"_s;
    if (m_engine == Engine::SqlServer)
        return u'\'' + dateTime.toString(u"yyyy-MM-ddTHH:mm:ss"_s) + u'\'';
    return u'\'' + dateTime.toString(u"yyyy-MM-dd HH:mm:ss"_s) + u'\'';
}

// SQL Server puts a bare time on its zero day by itself when it is stored as a date-time. For the
// other engines that day is written out, so the same value results.
QString SqlDialect::timeLiteral(const QTime &time) const
{
    if (!time.isValid())
        return u"NULL"_s;
    if (m_engine == Engine::SqlServer)
        return u'\'' + time.toString(u"HH:mm:ss"_s) + u'\'';
    // A time alone is stored on SQL Server's zero day, 1 Jan 1900.
    return u"'1900-01-01 "_s + time.toString(u"HH:mm:ss"_s) + u'\'';
}

// Fits the BIT columns, which ddlType() creates as integers on PostgreSQL and SQLite.
QString SqlDialect::booleanLiteral(bool value) const { return value ? u"1"_s : u"0"_s; }

// Quotes a name for direct use in SQL of the engine. For PostgreSQL the name is lowered as well,
// so it matches tables whose names were created without quotes.
QString SqlDialect::quoteName(const QString &name) const
{
    if (m_engine == Engine::PostgreSQL)
        return pgQuoted(name);
    // SQLite has no way to write a closing bracket inside brackets, so such a name gets double
    // quotes: a]b becomes "a]b". On SQL Server the bracket is doubled instead, which gives [a]]b].
    if (m_engine == Engine::SQLite && name.contains(u']')) {
        QString n = name;
        n.replace(u"\""_s, u"\"\""_s);
        return u'"' + n + u'"';
    }
    QString n = name;
    n.replace(u"]"_s, u"]]"_s);
    return u'[' + n + u']';
}

} // namespace vp::sql
