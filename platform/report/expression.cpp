/*
 * Turns the text of report expressions into trees and computes their values, and splits memo text
 * into literal and bracketed parts. Text goes through the lexer to a token list, then through a
 * recursive-descent parser whose methods stand for precedence levels, and ends as nodes that
 * evaluate() walks recursively. Names, functions and aggregates are looked up through the scope
 * the caller passes in, so a tree holds no data of the report and can be evaluated again against
 * other values. Problems travel as ExpressionError with a line and column; parseTemplate() catches
 * those of parsing and stores them in the segment concerned.
 */
#include "platform/report/expression.h"

#include "platform/report/displayformat.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace vp::report {

// The base class gets a UTF-8 copy for what(), while the QString is kept so that the error can be
// thrown again with another position without converting the text back.
ExpressionError::ExpressionError(const QString &message, int line, int column)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_line(line)
    , m_column(column)
{
}

namespace detail {

    namespace {

        // Letters are Unicode letters, so names with Turkish characters need no quotes. A digit
        // can continue a name but not start one.
        bool identStart(QChar c) { return c.isLetter() || c == u'_'; }
        bool identPart(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

        // Reads the text once from left to right, with i as the shared cursor. A reading method is
        // entered with i on the first character of its token and must leave i just after the last
        // one, otherwise run() would repeat or lose characters.
        class Lexer
        {
        public:
            explicit Lexer(const QString &text)
                : s(text)
            {
            }

            std::vector<Token> run()
            {
                std::vector<Token> out;
                for (;;) {
                    // Blanks and comments go first so that the position stored below is that of
                    // the token itself and not of the space before it.
                    skipBlanks();
                    Token t;
                    t.line = line;
                    t.column = int(i - lineStart) + 1;
                    // The list ends with a token that carries the position of the end of the text.
                    // The parser looks at tokens without checking the size of the list and relies
                    // on this one to stop it.
                    if (i >= s.size()) {
                        out.push_back(t);
                        return out;
                    }
                    const QChar c = s[i];
                    if (c.isDigit()) {
                        number(t);
                    } else if (c == u'$' && i + 1 < s.size() && isHex(s[i + 1])) {
                        // Hexadecimal integer: the dollar sign is skipped and the digits are read
                        // in base 16, so $1F becomes 31. A dollar sign with no hexadecimal digit
                        // after it goes to symbol(), which rejects it.
                        ++i;
                        const qsizetype start = i;
                        while (i < s.size() && isHex(s[i]))
                            ++i;
                        t.kind = Token::Number;
                        t.value = s.mid(start, i - start).toLongLong(nullptr, 16);
                    } else if (c == u'\''
                        || (c == u'#' && i + 1 < s.size() && s[i + 1].isDigit())) {
                        string(t);
                    } else if (c == u'"') {
                        t.kind = Token::QuotedName;
                        t.text = quoted();
                    } else if (identStart(c)) {
                        t.kind = Token::Ident;
                        t.text = ident();
                    } else if (c == u'<' && reference(t)) {
                        // A reference token.
                    } else {
                        symbol(t);
                    }
                    out.push_back(t);
                }
            }

        private:
            static bool isHex(QChar c)
            {
                return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f');
            }

            [[noreturn]] void fail(const QString &message)
            {
                // The position is where reading stopped, not where the token began, so an unclosed
                // text is reported at the end of its line or of the input.
                throw ExpressionError(message, line, int(i - lineStart) + 1);
            }

            // Must be called while i is still on the line feed: the next line starts one character
            // later, which is why lineStart is i + 1. The caller advances i itself.
            void newline()
            {
                ++line;
                lineStart = i + 1;
            }

            void skipBlanks()
            {
                while (i < s.size()) {
                    const QChar c = s[i];
                    if (c == u'\n') {
                        newline();
                        ++i;
                    } else if (c.isSpace()) {
                        ++i;
                    } else if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'/') {
                        // The line feed is left for the next turn of the loop, which counts the
                        // line.
                        while (i < s.size() && s[i] != u'\n')
                            ++i;
                    } else if (c == u'{') {
                        skipUntil(u"}"_s);
                    } else if (c == u'(' && i + 1 < s.size() && s[i + 1] == u'*') {
                        skipUntil(u"*)"_s);
                    } else {
                        break;
                    }
                }
            }

            // Skips a comment from its opening to just after `end`. Line feeds inside it are
            // counted, so positions after a comment of several lines stay right.
            void skipUntil(const QString &end)
            {
                // Kept because an unclosed comment runs to the end of the text, and the place
                // where it was opened is the useful one to report.
                const int startLine = line;
                const qsizetype startCol = i - lineStart + 1;
                while (i < s.size() && !QStringView(s).mid(i).startsWith(end)) {
                    if (s[i] == u'\n')
                        newline();
                    ++i;
                }
                if (i >= s.size())
                    throw ExpressionError(u"Kapanmayan açıklama"_s, startLine, int(startCol));
                i += end.size();
            }

            // Reads an integer or a decimal number with an optional exponent. The value is a
            // qint64 as long as neither a fraction nor an exponent is present, and a double
            // otherwise; arithmetic() later depends on that difference.
            void number(Token &t)
            {
                const qsizetype start = i;
                while (i < s.size() && s[i].isDigit())
                    ++i;
                bool real = false;
                // The point belongs to the number only when a digit follows, so "1." gives the
                // number 1 and a separate point.
                if (i + 1 < s.size() && s[i] == u'.' && s[i + 1].isDigit()) {
                    real = true;
                    ++i;
                    while (i < s.size() && s[i].isDigit())
                        ++i;
                }
                if (i < s.size() && s[i].toLower() == u'e') {
                    // Looks ahead with k and moves i only once a digit is found. "2e-3" is one
                    // number, while in "2em" the number ends after 2 and "em" becomes a name.
                    qsizetype k = i + 1;
                    if (k < s.size() && (s[k] == u'+' || s[k] == u'-'))
                        ++k;
                    if (k < s.size() && s[k].isDigit()) {
                        real = true;
                        i = k;
                        while (i < s.size() && s[i].isDigit())
                            ++i;
                    }
                }
                t.kind = Token::Number;
                const QString text = s.mid(start, i - start);
                bool ok = false;
                if (!real) {
                    const qint64 v = text.toLongLong(&ok);
                    if (ok) {
                        t.value = v;
                        return;
                    }
                }
                // Also reached by whole numbers too large for qint64: 9223372036854775808 is one
                // past the limit and becomes a double instead of failing.
                t.value = text.toDouble();
            }

            // Joins quoted pieces and character codes that touch each other into one value:
            // 'A'#66'C' gives ABC. The loop ends at the first character that starts neither kind
            // of piece.
            void string(Token &t)
            {
                QString value;
                while (i < s.size()) {
                    if (s[i] == u'\'') {
                        ++i;
                        for (;;) {
                            if (i >= s.size())
                                fail(u"Kapanmayan metin"_s);
                            if (s[i] == u'\n')
                                fail(u"Kapanmayan metin"_s);
                            if (s[i] == u'\'') {
                                // Two quotes in a row stand for one quote in the value, so 'it''s'
                                // reads as it's. A single one closes the piece, and the outer loop
                                // then looks for another directly behind it.
                                if (i + 1 < s.size() && s[i + 1] == u'\'') {
                                    value += u'\'';
                                    i += 2;
                                    continue;
                                }
                                ++i;
                                break;
                            }
                            value += s[i++];
                        }
                    } else if (s[i] == u'#' && i + 1 < s.size() && s[i + 1].isDigit()) {
                        ++i;
                        const qsizetype start = i;
                        while (i < s.size() && s[i].isDigit())
                            ++i;
                        // The decimal code is taken as one UTF-16 unit, so #65 adds the letter A.
                        value += QChar(char16_t(s.mid(start, i - start).toInt()));
                    } else {
                        break;
                    }
                }
                t.kind = Token::String;
                t.value = value;
                t.text = value;
            }

            // Reads a name in double quotes, starting on the opening quote. A doubled quote gives
            // one quote in the name, and a line feed before the closing quote is an error.
            QString quoted()
            {
                ++i;
                QString value;
                for (;;) {
                    if (i >= s.size() || s[i] == u'\n')
                        fail(u"Kapanmayan alan adı"_s);
                    if (s[i] == u'"') {
                        if (i + 1 < s.size() && s[i + 1] == u'"') {
                            value += u'"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        return value;
                    }
                    value += s[i++];
                }
            }

            QString ident()
            {
                const qsizetype start = i;
                while (i < s.size() && identPart(s[i]))
                    ++i;
                // One trailing # is part of the name, so a name such as Page# stays a single
                // token. Nothing can follow it within the name.
                if (i < s.size() && s[i] == u'#')
                    ++i;
                return s.mid(start, i - start);
            }

            // "<name>" or "<ds."F">"; anything else leaves the "<" to be an operator.
            bool reference(Token &t)
            {
                // All looking ahead is done with k; i and the token change only on success. After
                // a false result symbol() can therefore read the same "<" as an operator, as in "a
                // < b", where the blank after it rules out a reference.
                qsizetype k = i + 1;
                QStringList parts;
                for (;;) {
                    if (k >= s.size())
                        return false;
                    if (s[k] == u'"') {
                        const qsizetype end = s.indexOf(u'"', k + 1);
                        if (end < 0)
                            return false;
                        parts << s.mid(k + 1, end - k - 1);
                        k = end + 1;
                    } else if (identStart(s[k])) {
                        const qsizetype start = k;
                        while (k < s.size() && identPart(s[k]))
                            ++k;
                        if (k < s.size() && s[k] == u'#')
                            ++k;
                        parts << s.mid(start, k - start);
                    } else {
                        return false;
                    }
                    if (k < s.size() && s[k] == u'.') {
                        ++k;
                        continue;
                    }
                    if (k < s.size() && s[k] == u'>') {
                        t.kind = Token::Reference;
                        t.parts = parts;
                        // The text keeps the angle brackets for messages, while the parts hold the
                        // bare names: <ds."F"> gives the parts ds and F.
                        t.text = s.mid(i, k + 1 - i);
                        i = k + 1;
                        return true;
                    }
                    return false;
                }
            }

            void symbol(Token &t)
            {
                // Operators of two characters are tried first; otherwise "<=" would be split into
                // "<" and "=".
                static const char16_t *two[] = { u":=", u"<=", u">=", u"<>" };
                for (const char16_t *op : two)
                    if (QStringView(s).mid(i).startsWith(QStringView(op))) {
                        t.kind = Token::Symbol;
                        t.text = QString::fromUtf16(op);
                        i += 2;
                        return;
                    }
                const QChar c = s[i];
                if (QStringView(u"+-*/=<>(),.;:[]").contains(c)) {
                    t.kind = Token::Symbol;
                    t.text = c;
                    ++i;
                    return;
                }
                fail(u"Beklenmeyen karakter: %1"_s.arg(c));
            }

            // Held by reference, so the text must outlive the lexer. tokenize() meets this by
            // finishing the run within one expression.
            const QString &s;
            qsizetype i = 0;
            int line = 1;
            // Index of the first character of the current line. Columns are i - lineStart + 1, so
            // they count from 1.
            qsizetype lineStart = 0;
        };

        // The node takes over the position of its token, which lets errors found during evaluation
        // point into the source text.
        ExprPtr makeNode(ExprNode::Kind kind, const Token &at)
        {
            auto n = std::make_unique<ExprNode>();
            n->kind = kind;
            n->line = at.line;
            n->column = at.column;
            return n;
        }

    } // namespace

    std::vector<Token> tokenize(const QString &text) { return Lexer(text).run(); }

    // Reports the token the parser stands on, so it has to be called before that token is taken.
    void ExpressionParser::fail(const QString &message) const
    {
        const Token &t = m_tokens[m_pos];
        throw ExpressionError(message, t.line, t.column);
    }

    // Lowest precedence level: comparisons of simple() operands, grouped from the left. Since
    // "and" and "or" bind tighter, "a = 1 and b = 2" is read as (a = (1 and b)) = 2, and
    // conditions joined that way need parentheses. Brackets and call arguments come back to this
    // method.
    ExprPtr ExpressionParser::parse()
    {
        ExprPtr left = simple();
        for (;;) {
            const Token &t = peek();
            if (t.kind == Token::Symbol
                && (t.text == u"="_s || t.text == u"<>"_s || t.text == u"<"_s || t.text == u">"_s
                    || t.text == u"<="_s || t.text == u">="_s)) {
                const Token op = take();
                auto n = makeNode(ExprNode::Kind::Binary, op);
                n->op = op.text;
                n->args.push_back(std::move(left));
                n->args.push_back(simple());
                left = std::move(n);
            } else {
                return left;
            }
        }
    }

    // Handles +, -, "or" and "xor" on one level, grouped from the left, so 10 - 4 - 3 is (10 - 4)
    // - 3.
    ExprPtr ExpressionParser::simple()
    {
        ExprPtr left;
        const Token &first = peek();
        // A leading sign covers the whole first term but not what is added to it: -a * b + c is
        // read as (-(a * b)) + c.
        if (first.isSymbol(u"-") || first.isSymbol(u"+")) {
            const Token op = take();
            auto n = makeNode(ExprNode::Kind::Unary, op);
            n->op = op.text;
            n->args.push_back(term());
            left = std::move(n);
        } else {
            left = term();
        }
        for (;;) {
            const Token &t = peek();
            const bool additive
                = t.isSymbol(u"+") || t.isSymbol(u"-") || t.isWord(u"or") || t.isWord(u"xor");
            if (!additive)
                return left;
            const Token op = take();
            auto n = makeNode(ExprNode::Kind::Binary, op);
            // Word operators are recognised in the text as written, but evaluate() compares with
            // lower-case names, so the spelling is unified here.
            n->op = op.text.toLower();
            n->args.push_back(std::move(left));
            n->args.push_back(term());
            left = std::move(n);
        }
    }

    // Handles multiplication, division, "and" and the shifts on one level, which makes "a or b and
    // c" mean a or (b and c).
    ExprPtr ExpressionParser::term()
    {
        ExprPtr left = factor();
        for (;;) {
            const Token &t = peek();
            const bool multiplicative = t.isSymbol(u"*") || t.isSymbol(u"/") || t.isWord(u"div")
                || t.isWord(u"mod") || t.isWord(u"and") || t.isWord(u"shl") || t.isWord(u"shr");
            if (!multiplicative)
                return left;
            const Token op = take();
            auto n = makeNode(ExprNode::Kind::Binary, op);
            n->op = op.text.toLower();
            n->args.push_back(std::move(left));
            n->args.push_back(factor());
            left = std::move(n);
        }
    }

    // Reads one operand: a literal, a name or call, a bracketed expression, or a sign or "not"
    // with its own operand. A literal's value or a name's parts are copied into the node before
    // the token is taken.
    ExprPtr ExpressionParser::factor()
    {
        const Token &t = peek();
        switch (t.kind) {
        case Token::Number:
        case Token::String: {
            auto n = makeNode(ExprNode::Kind::Literal, t);
            n->value = t.value;
            take();
            return n;
        }
        case Token::Reference: {
            auto n = makeNode(ExprNode::Kind::Name, t);
            n->path = t.parts;
            n->reference = true;
            take();
            return n;
        }
        case Token::Symbol:
            if (t.isSymbol(u"(")) {
                take();
                ExprPtr inner = parse();
                // Brackets leave no node of their own; the grouping is expressed by the shape of
                // the tree.
                if (!peek().isSymbol(u")"))
                    fail(u"\")\" bekleniyordu"_s);
                take();
                return inner;
            }
            if (t.isSymbol(u"-") || t.isSymbol(u"+")) {
                const Token op = take();
                auto n = makeNode(ExprNode::Kind::Unary, op);
                n->op = op.text;
                // A sign inside a term applies to the next factor alone, which is what allows 2 *
                // -3.
                n->args.push_back(factor());
                return n;
            }
            break;
        case Token::Ident:
            if (t.isWord(u"not")) {
                const Token op = take();
                auto n = makeNode(ExprNode::Kind::Unary, op);
                n->op = u"not"_s;
                // "not" takes a single factor and so binds tighter than a comparison: "not a = b"
                // is (not a) = b.
                n->args.push_back(factor());
                return n;
            }
            if (t.isWord(u"true") || t.isWord(u"false")) {
                auto n = makeNode(ExprNode::Kind::Literal, t);
                n->value = t.isWord(u"true");
                take();
                return n;
            }
            if (t.isWord(u"nil")) {
                // The value stays unset, so evaluation yields whatever an untouched node holds.
                auto n = makeNode(ExprNode::Kind::Literal, t);
                take();
                return n;
            }
            return parseDesignator();
        case Token::QuotedName:
            // Quoted names skip the keyword tests above, so a field called "not" or "true" can be
            // reached by quoting it.
            return parseDesignator();
        case Token::End:
            fail(u"İfade eksik"_s);
        }
        // Reached by symbols that cannot start an operand, such as ")" or ",".
        fail(u"Beklenmeyen \"%1\""_s.arg(t.text));
    }

    // Reads a name and decides by what follows: "(" makes it a call, points add further parts to
    // the path. A call is recognised directly after the first name only, not after a path with
    // points.
    ExprPtr ExpressionParser::parseDesignator()
    {
        const Token &first = peek();
        if (first.kind != Token::Ident && first.kind != Token::QuotedName)
            fail(u"Ad bekleniyordu"_s);
        auto n = makeNode(ExprNode::Kind::Name, first);
        n->path << take().text;
        if (peek().isSymbol(u"(")) {
            n->kind = ExprNode::Kind::Call;
            take();
            // The test allows a call without arguments. After a comma another expression is
            // required, so "F(a,)" fails on the bracket.
            if (!peek().isSymbol(u")")) {
                for (;;) {
                    n->args.push_back(parse());
                    if (peek().isSymbol(u",")) {
                        take();
                        continue;
                    }
                    break;
                }
            }
            if (!peek().isSymbol(u")"))
                fail(u"\")\" bekleniyordu"_s);
            take();
            return n;
        }
        while (peek().isSymbol(u".")) {
            // Looking one token further stays inside the list because the current token is a point
            // and not the closing end token. If no name follows, the point is left unread for the
            // caller to deal with.
            const Token &next = m_tokens[m_pos + 1];
            if (next.kind != Token::Ident && next.kind != Token::QuotedName)
                break;
            take();
            n->path << take().text;
        }
        return n;
    }

} // namespace detail

// ---- evaluation ----------------------------------------------------------------------------

namespace {

    bool isIntegral(const QVariant &v)
    {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            return true;
        default:
            return false;
        }
    }

    bool isText(const QVariant &v) { return v.typeId() == QMetaType::QString; }
    bool isBool(const QVariant &v) { return v.typeId() == QMetaType::Bool; }

    // Tells whether a value can take part as a number. Null and booleans count, and other values
    // count when toNumber() reports success.
    bool numberLike(const QVariant &v)
    {
        if (isNumeric(v) || isBool(v) || v.isNull() || !v.isValid())
            return true;
        bool ok = false;
        toNumber(v, &ok);
        return ok;
    }

    // A plain date moved by whole days stays a plain date. Other cases become a date with time and
    // are moved in milliseconds, so 1.5 days add 129600000.
    QVariant dateAdd(const QVariant &date, double days)
    {
        if (date.typeId() == QMetaType::QDate && days == std::floor(days))
            return date.toDate().addDays(qint64(days));
        QDateTime dt = toDateTime(date);
        return dt.addMSecs(qint64(std::llround(days * 86400000.0)));
    }

    // Returns a negative, zero or positive result, choosing the kind of comparison in order:
    // dates, numbers, number against numeric text, then plain text. The number 10 is above the
    // text '9', but the text '10' sorts before the text '9' because characters are compared.
    int compareValues(const QVariant &a, const QVariant &b)
    {
        if (isDateLike(a) || isDateLike(b)) {
            const QDateTime x = toDateTime(a);
            const QDateTime y = toDateTime(b);
            // If one side cannot be read as a date, the choice goes on with the rules below
            // instead of failing.
            if (x.isValid() && y.isValid())
                return x < y ? -1 : (x > y ? 1 : 0);
        }
        if ((isNumeric(a) || isBool(a) || a.isNull())
            && (isNumeric(b) || isBool(b) || b.isNull())) {
            const double x = toNumber(a);
            const double y = toNumber(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        if ((isNumeric(a) && numberLike(b)) || (isNumeric(b) && numberLike(a))) {
            const double x = toNumber(a);
            const double y = toNumber(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        return valueText(a).compare(valueText(b));
    }

    // The kinds of the operands choose the operation, and the order of the tests matters: text
    // joining and date steps come before numbers. So '5' + '3' joins the texts, while '5' - '3'
    // falls through to toNumber().
    QVariant arithmetic(const QString &op, const QVariant &a, const QVariant &b)
    {
        if (op == u"+"_s) {
            if (isText(a) || isText(b)) {
                // A date plus numeric text is still a date step; without this test the two would
                // be joined as text.
                if (isDateLike(a) && numberLike(b))
                    return dateAdd(a, toNumber(b));
                return valueText(a) + valueText(b);
            }
            if (isDateLike(a))
                return dateAdd(a, toNumber(b));
            if (isDateLike(b))
                return dateAdd(b, toNumber(a));
        }
        if (op == u"-"_s) {
            if (isDateLike(a) && isDateLike(b))
                return double(toDateTime(b).msecsTo(toDateTime(a))) / 86400000.0;
            if (isDateLike(a))
                return dateAdd(a, -toNumber(b));
        }
        // Null counts as an integer here, so adding null to an integer keeps the result an
        // integer.
        const bool ints = (isIntegral(a) || a.isNull()) && (isIntegral(b) || b.isNull());
        if (op == u"div"_s || op == u"mod"_s || op == u"shl"_s || op == u"shr"_s) {
            // Operands are cut towards zero first, so 7.9 div 2 is 3. The remainder takes the sign
            // of the left operand: -7 mod 2 is -1.
            const qint64 x = qint64(std::trunc(toNumber(a)));
            const qint64 y = qint64(std::trunc(toNumber(b)));
            if ((op == u"div"_s || op == u"mod"_s) && y == 0)
                throw ExpressionError(u"Sıfıra bölme"_s);
            if (op == u"div"_s)
                return x / y;
            if (op == u"mod"_s)
                return x % y;
            // The mask keeps the shift count within 0 to 63, as C++ leaves larger or negative
            // counts undefined. 1 shl 65 therefore shifts by 1 and gives 2.
            return op == u"shl"_s ? (x << (y & 63)) : (x >> (y & 63));
        }
        // Division with "/" is excluded so that it gives a fraction even for integers: 7 / 2 is
        // 3.5, while 7 div 2 is 3.
        if (ints && op != u"/"_s) {
            const qint64 x = a.toLongLong();
            const qint64 y = b.toLongLong();
            if (op == u"+"_s)
                return x + y;
            if (op == u"-"_s)
                return x - y;
            if (op == u"*"_s)
                return x * y;
        }
        const double x = toNumber(a);
        const double y = toNumber(b);
        if (op == u"+"_s)
            return x + y;
        if (op == u"-"_s)
            return x - y;
        if (op == u"*"_s)
            return x * y;
        if (op == u"/"_s) {
            if (y == 0)
                throw ExpressionError(u"Sıfıra bölme"_s);
            return x / y;
        }
        return {};
    }

    // Two integers are combined bit by bit, so 6 and 3 gives 2. With other operands the truth
    // values are combined and the result is a boolean.
    QVariant logical(const QString &op, const QVariant &a, const QVariant &b)
    {
        if (isIntegral(a) && isIntegral(b)) {
            const qint64 x = a.toLongLong();
            const qint64 y = b.toLongLong();
            if (op == u"and"_s)
                return x & y;
            if (op == u"or"_s)
                return x | y;
            return x ^ y;
        }
        const bool x = isTrue(a);
        const bool y = isTrue(b);
        if (op == u"and"_s)
            return x && y;
        if (op == u"or"_s)
            return x || y;
        return x != y;
    }

} // namespace

// Numbers are true when not zero. Text is true for "true" in either case or "1", with blanks
// around it ignored; other text and the remaining kinds of value are false.
bool isTrue(const QVariant &value)
{
    if (isBool(value))
        return value.toBool();
    if (isNumeric(value))
        return value.toDouble() != 0;
    if (isText(value)) {
        const QString t = value.toString().trimmed();
        return t.compare(u"true"_s, Qt::CaseInsensitive) == 0 || t == u"1"_s;
    }
    return false;
}

bool isAggregateName(const QString &name)
{
    const QString u = name.toUpper();
    return u == u"SUM"_s || u == u"MIN"_s || u == u"MAX"_s || u == u"AVG"_s || u == u"COUNT"_s;
}

// Computes the value of a node from those of its children, depth first. It throws ExpressionError
// for unknown functions and for division by zero.
QVariant evaluate(const ExprNode &node, ExpressionScope &scope)
{
    switch (node.kind) {
    case ExprNode::Kind::Literal:
        return node.value;
    case ExprNode::Kind::Name: {
        QVariant v;
        if (scope.resolve(node.path, v))
            return v;
        // An unknown name is reported to the scope, and if that returns, evaluation goes on with
        // an empty text in its place.
        scope.unknownName(node.path.join(u'.'));
        return QString();
    }
    case ExprNode::Kind::Call: {
        if (isAggregateName(node.name()))
            return scope.aggregate(node);
        QVariantList args;
        for (const auto &a : node.args)
            args << evaluate(*a, scope);
        QVariant result;
        // Function names are passed in upper case, so a scope has to compare with upper-case
        // names. A false return means that the function is unknown.
        if (!scope.call(node.name().toUpper(), args, result))
            throw ExpressionError(
                u"Bilinmeyen işlev: %1"_s.arg(node.name()), node.line, node.column);
        return result;
    }
    case ExprNode::Kind::Unary: {
        const QVariant v = evaluate(*node.args[0], scope);
        if (node.op == u"not"_s)
            return isIntegral(v) ? QVariant(~v.toLongLong()) : QVariant(!isTrue(v));
        if (node.op == u"-"_s)
            return isIntegral(v) ? QVariant(-v.toLongLong()) : QVariant(-toNumber(v));
        return v;
    }
    case ExprNode::Kind::Binary: {
        const QString &op = node.op;
        // Both sides are evaluated before the operator is looked at, so "and" and "or" do not skip
        // the right side. This also happens outside the try block, which lets errors from inside
        // the operands keep their own positions.
        const QVariant a = evaluate(*node.args[0], scope);
        const QVariant b = evaluate(*node.args[1], scope);
        try {
            if (op == u"="_s)
                return compareValues(a, b) == 0;
            if (op == u"<>"_s)
                return compareValues(a, b) != 0;
            if (op == u"<"_s)
                return compareValues(a, b) < 0;
            if (op == u">"_s)
                return compareValues(a, b) > 0;
            if (op == u"<="_s)
                return compareValues(a, b) <= 0;
            if (op == u">="_s)
                return compareValues(a, b) >= 0;
            if (op == u"and"_s || op == u"or"_s || op == u"xor"_s)
                return logical(op, a, b);
            return arithmetic(op, a, b);
        } catch (const ExpressionError &e) {
            // The helpers do not know the node they work for, so their errors are thrown again
            // with the position of the operator.
            throw ExpressionError(e.message(), node.line, node.column);
        }
    }
    }
    return {};
}

// Visits a node before its children and the children from left to right, including the arguments
// of calls.
void visitNodes(const ExprNode &node, const std::function<void(const ExprNode &)> &visit)
{
    visit(node);
    for (const auto &a : node.args)
        visitNodes(*a, visit);
}

bool usesName(const ExprNode &node, const QString &name)
{
    bool found = false;
    visitNodes(node, [&](const ExprNode &n) {
        if (n.kind == ExprNode::Kind::Name && n.path.size() == 1
            && n.path[0].compare(name, Qt::CaseInsensitive) == 0)
            found = true;
    });
    return found;
}

ExprPtr parseExpression(const QString &text)
{
    const std::vector<detail::Token> tokens = detail::tokenize(text);
    size_t pos = 0;
    // The parser advances this very pos, so after parse() it shows the first token that was not
    // used.
    detail::ExpressionParser p(tokens, pos);
    ExprPtr e = p.parse();
    // The whole text must be one expression: "1 2" parses the 1 and is then rejected at the 2.
    if (tokens[pos].kind != detail::Token::End)
        throw ExpressionError(
            u"Fazladan \"%1\""_s.arg(tokens[pos].text), tokens[pos].line, tokens[pos].column);
    return e;
}

bool MemoTemplate::hasExpressions() const
{
    for (const TemplateSegment &s : segments)
        if (s.isExpression())
            return true;
    return false;
}

// Splits memo text at square brackets: "Total: [SUM(x)] TL" gives a literal, an expression and a
// literal. A faulty expression does not make it throw.
MemoTemplate parseTemplate(const QString &text)
{
    MemoTemplate t;
    QString literal;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (text[i] != u'[') {
            literal += text[i++];
            continue;
        }
        // The closing bracket outside quotes.
        qsizetype k = i + 1;
        // Holds the quote character that is open, or null outside quotes. A closing bracket within
        // quotes is thus passed over, as in [a + ']'].
        QChar quote;
        for (; k < n; ++k) {
            const QChar c = text[k];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'\'' || c == u'"') {
                quote = c;
            } else if (c == u']') {
                break;
            }
        }
        // Without a closing bracket the rest of the text, including the opening one, is plain text
        // and is stored after the loop.
        if (k >= n) {
            literal += text.mid(i);
            break;
        }
        // The text collected so far goes in first to keep the segments in order. Two expressions
        // side by side get no empty literal between them.
        if (!literal.isEmpty()) {
            TemplateSegment s;
            s.literal = literal;
            t.segments.push_back(std::move(s));
            literal.clear();
        }
        TemplateSegment s;
        s.source = text.mid(i + 1, k - i - 1);
        // Empty brackets still get a source that is not null, unlike literal segments, whose
        // source is not set here.
        if (s.source.isNull())
            s.source = u""_s;
        try {
            s.expression = parseExpression(s.source);
        } catch (const ExpressionError &e) {
            // The error stays with its own segment, so the other expressions of the memo remain
            // usable.
            s.error = e.message();
        }
        t.segments.push_back(std::move(s));
        i = k + 1;
    }
    if (!literal.isEmpty()) {
        TemplateSegment s;
        s.literal = literal;
        t.segments.push_back(std::move(s));
    }
    return t;
}

} // namespace vp::report
