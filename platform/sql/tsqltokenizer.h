// The words, names, literals and signs of a T-SQL text, kept in place so the text can be written
// again.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace vp::sql {

/// The T-SQL keywords the dialect layer acts on; every other word is a name (or a function).
enum class Keyword : quint8 {
    None,
    Add,
    All,
    Alter,
    And,
    As,
    Asc,
    Begin,
    Between,
    By,
    Case,
    Check,
    Clustered,
    Collate,
    Column,
    Constraint,
    Create,
    Database,
    Declare,
    Default,
    Delete,
    Desc,
    Distinct,
    Drop,
    Else,
    End,
    Except,
    Exec,
    Execute,
    Exists,
    Foreign,
    From,
    Function,
    Go,
    Group,
    Having,
    Identity,
    If,
    In,
    Index,
    Inner,
    Insert,
    Intersect,
    Into,
    Is,
    Join,
    Key,
    Left,
    Like,
    Nocheck,
    Nonclustered,
    Not,
    Null,
    On,
    Or,
    Order,
    Outer,
    Output,
    Percent,
    Primary,
    Print,
    Proc,
    Procedure,
    References,
    Return,
    Right,
    Rowguidcol,
    Select,
    Set,
    Table,
    TextimageOn,
    Then,
    Ties,
    Top,
    Trigger,
    Truncate,
    Union,
    Unique,
    Update,
    Use,
    Values,
    View,
    When,
    Where,
    While,
    With,
};

struct Token
{
    enum Kind : quint8 {
        Space,
        Comment,
        Word, ///< a name or keyword, also `#temp`
        Bracketed, ///< [name]
        DoubleQuoted, ///< "name"
        String, ///< 'text'
        NString, ///< N'text'
        Number,
        Variable, ///< @name, @@name
        JetDate, ///< #mm/dd/yyyy#
        Operator,
        Open,
        Close,
        Comma,
        Dot,
        Semicolon,
        Other,
        End, ///< what kind() gives past either end
    };
    Kind kind = Other;
    Keyword keyword = Keyword::None;
    qint32 start = 0;
    qint32 length = 0;
    qint32 next = 0; ///< the next significant token at or after this one
    qint32 partner = -1; ///< the other parenthesis of a pair
};

/// A tokenized T-SQL text. Whitespace and comments are tokens too, so that joining every token's
/// text gives the input back. Throws DialectError for an unterminated literal, name or comment and
/// for unbalanced parentheses.
class TsqlTokens
{
public:
    explicit TsqlTokens(const QString &sql);

    const QString &text() const { return m_text; }
    int size() const { return int(m_tokens.size()); }
    const Token &at(int i) const { return m_tokens.at(size_t(i)); }
    QStringView view(int i) const
    {
        if (i < 0 || i >= size())
            return {};
        const Token &t = m_tokens[size_t(i)];
        return QStringView(m_text.constData() + t.start, t.length);
    }
    Token::Kind kind(int i) const
    {
        return i >= 0 && i < size() ? m_tokens[size_t(i)].kind : Token::End;
    }
    Keyword keyword(int i) const
    {
        return i >= 0 && i < size() ? m_tokens[size_t(i)].keyword : Keyword::None;
    }
    /// True for a word (not a quoted name) equal to `upper` without regard to case.
    bool isWord(int i, QLatin1StringView upper) const;
    /// True for an operator token with exactly this text.
    bool isOperator(int i, QLatin1StringView op) const;
    /// Word, [name] or "name".
    bool isName(int i) const;
    /// A name without its quotes ([a]]b] gives a]b).
    QString name(int i) const;
    /// True for a name (quoted or not) equal to `upper` without regard to case.
    bool nameIs(int i, QLatin1StringView upper) const;

    /// The next token at or after i that is neither whitespace nor a comment (size() at the end).
    int nextSignificant(int i) const { return i >= size() ? size() : m_tokens[size_t(i)].next; }
    /// The next significant token after i.
    int after(int i) const { return nextSignificant(i + 1); }
    /// The last significant token before i (-1 at the start).
    int before(int i) const;
    /// For an opening or closing parenthesis: the index of its partner.
    int partner(int i) const { return m_tokens.at(size_t(i)).partner; }
    /// Where the statement that begins at the significant token `from` ends: the first token of
    /// the next statement (a statement keyword at depth 0 that does not belong to this one), or
    /// size(). A semicolon belongs to the statement it ends.
    int statementEnd(int from) const;

private:
    void scan();
    [[noreturn]] void fail(const QString &construct) const;

    QString m_text;
    std::vector<Token> m_tokens;
};

/// The construct at token i (a word or name) that only SQL Server has and that no text rewriting
/// can carry over: system catalogs (sysobjects, sys.*, INFORMATION_SCHEMA, master..), catalog
/// functions (OBJECT_ID, OBJECTPROPERTY, ...), temporary tables (#T), GO. Empty when there is none.
QString sqlServerOnlyConstruct(const TsqlTokens &tokens, int i);

} // namespace vp::sql
