// Report expressions: Pascal operators, calls, property paths and field references, and memo
// texts made of literal parts and [expressions].
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vp::report {

/// An expression or script that cannot be read or run; the text names the place.
class ExpressionError : public std::runtime_error
{
public:
    ExpressionError(const QString &message, int line = 0, int column = 0);
    QString message() const { return m_message; }
    int line() const { return m_line; }
    int column() const { return m_column; }

private:
    QString m_message;
    int m_line;
    int m_column;
};

struct ExprNode
{
    enum class Kind { Literal, Name, Call, Unary, Binary };
    Kind kind = Kind::Literal;
    QVariant value;
    /// Name: the parts of the path (`frDB."F"` gives frDB, F); Call: the function name first.
    QStringList path;
    /// Written as a reference, `<Line>` or `<frDB."F">`.
    bool reference = false;
    /// Operators in lower case: + - * / div mod and or xor not shl shr = <> < > <= >=.
    QString op;
    std::vector<std::unique_ptr<ExprNode>> args;
    /// The engine's slot of an aggregate call.
    mutable int slot = -1;
    int line = 1;
    int column = 1;

    QString name() const { return path.value(0); }
};
using ExprPtr = std::unique_ptr<ExprNode>;

/// What names and functions mean while an expression is evaluated.
class ExpressionScope
{
public:
    virtual ~ExpressionScope() = default;
    /// The value of a name or property path; false when the name is unknown here.
    virtual bool resolve(const QStringList &path, QVariant &value) = 0;
    /// A call of a function other than the aggregates; false when there is no such function.
    virtual bool call(const QString &upperName, const QVariantList &args, QVariant &result) = 0;
    /// The current value of an aggregate call (SUM, MIN, MAX, AVG, COUNT).
    virtual QVariant aggregate(const ExprNode &call)
    {
        Q_UNUSED(call);
        return {};
    }
    /// A name that nothing resolves; it then reads as an empty text.
    virtual void unknownName(const QString &name) { Q_UNUSED(name); }
};

/// The expression tree of the text; throws ExpressionError with line and column.
ExprPtr parseExpression(const QString &text);
QVariant evaluate(const ExprNode &node, ExpressionScope &scope);
/// Conditions: booleans as they are, numbers not 0, texts "True" or "1".
bool isTrue(const QVariant &value);
/// SUM, MIN, MAX, AVG and COUNT.
bool isAggregateName(const QString &name);
/// Every node of the tree, depth first.
void visitNodes(const ExprNode &node, const std::function<void(const ExprNode &)> &visit);
/// Whether the expression reads the name (compared without regard to case).
bool usesName(const ExprNode &node, const QString &name);

/// One part of a memo text: a literal, or an expression written in square brackets.
struct TemplateSegment
{
    QString literal;
    ExprPtr expression;
    /// The text between the brackets.
    QString source;
    /// Why the expression could not be read (then it prints nothing).
    QString error;
    bool isExpression() const { return !source.isNull(); }
};

struct MemoTemplate
{
    std::vector<TemplateSegment> segments;
    bool hasExpressions() const;
};

/// A memo text: without "[" all literal; "[...]" up to the next "]" outside quotes is an
/// expression (no nesting).
MemoTemplate parseTemplate(const QString &text);

namespace detail {

    struct Token
    {
        enum Kind { End, Number, String, QuotedName, Ident, Reference, Symbol };
        Kind kind = End;
        QString text;
        QVariant value;
        QStringList parts; // Reference
        int line = 1;
        int column = 1;
        bool isSymbol(const char16_t *s) const { return kind == Symbol && text == QStringView(s); }
        /// Identifiers compared as Pascal keywords (without regard to case).
        bool isWord(const char16_t *w) const
        {
            return kind == Ident && text.compare(QStringView(w), Qt::CaseInsensitive) == 0;
        }
    };

    /// Pascal tokens with comments skipped; throws ExpressionError on a bad character.
    std::vector<Token> tokenize(const QString &text);

    /// The expression grammar over tokens, shared with the script reader.
    class ExpressionParser
    {
    public:
        ExpressionParser(const std::vector<Token> &tokens, size_t &pos)
            : m_tokens(tokens)
            , m_pos(pos)
        {
        }
        ExprPtr parse();
        /// A designator: a name, a path or a call (the left side of an assignment, a procedure
        /// call).
        ExprPtr parseDesignator();

    private:
        const Token &peek() const { return m_tokens[m_pos]; }
        const Token &take() { return m_tokens[m_pos++]; }
        ExprPtr simple();
        ExprPtr term();
        ExprPtr factor();
        [[noreturn]] void fail(const QString &message) const;

        const std::vector<Token> &m_tokens;
        size_t &m_pos;
    };

} // namespace detail

} // namespace vp::report
