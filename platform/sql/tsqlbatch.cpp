/*
 * Interprets a T-SQL batch with control flow on the client: the text is split into tokens, parsed
 * into a tree of statements and walked, and every piece of SQL on the path taken goes to a
 * BatchExecutor. The tree holds token indexes rather than text, so parsing, execution and error
 * messages all work on the one token list of the Batch. Variables live in a table beside the tree
 * and are written into the SQL as literals just before it is sent. The whole batch is parsed and
 * its variables checked before the first statement runs. A SELECT that ends the batch is not
 * executed here; its text is returned to the caller.
 */
#include "platform/sql/tsqlbatch.h"

#include "platform/sql/sqldialect.h"
#include "platform/sql/tsqltokenizer.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace vp::sql {

namespace {

    // The test of an IF. Only three shapes exist: EXISTS (SELECT ...), (SELECT ...) compared with
    // a number, and NOT in front of another condition. Ranges are half open: queryBegin is the
    // token after the opening parenthesis and queryEnd the closing one itself.
    struct Condition
    {
        enum Kind { Exists, Compare, Not };
        Kind kind = Exists;
        int queryBegin = 0; // the sub-query's tokens (inside its parentheses)
        int queryEnd = 0;
        QString op;
        double number = 0;
        // Set for Not only, where the query range, op and number stay unused.
        std::unique_ptr<Condition> inner;
    };

    // One node of the parsed batch, covering the tokens from begin up to but not including end.
    // Kind decides which of the other fields mean anything. The owned condition makes a Statement
    // movable but not copyable, so lists of them are moved or passed by reference.
    struct Statement
    {
        enum Kind { Plain, Select, If, Block, Declare, Exec, SetOption, SetVariable, SelectAssign };
        Kind kind = Plain;
        int begin = 0;
        int end = 0;
        std::unique_ptr<Condition> condition;
        std::vector<Statement> children; // If: then [, else]; Block: the statements
        bool hasElse = false;
        // Declare: names; SetVariable and SelectAssign: the variable; Exec: the procedure.
        QStringList names;
        // Runs parallel to names: parseDeclare appends exactly one entry to each per variable, and
        // execute indexes both with the same k.
        QList<int> initials; // Declare: the token of each initial value, -1 for none
        QString procedure;
        struct Argument
        {
            // The literal or variable itself; a minus sign before it is not part of the token and
            // is kept in negative.
            int token = -1;
            bool negative = false;
            bool output = false;
        };
        QList<Argument> arguments;
        int valueToken = -1; // SetVariable: a literal, or the '(' of a sub-query
        int assignVariable = -1; // SelectAssign: the tokens "@v =" that are left out of the query
        int assignEquals = -1;
    };

    // Three values as in SQL, because a comparison with NULL must stay undecided even under NOT.
    enum class Truth { False, True, Unknown };

    // Parser and interpreter for a single batch. An object is meant for one run(), since variable
    // values and the result build up in its members, and the executor is held by reference and has
    // to outlive it.
    class Batch
    {
    public:
        Batch(const QString &tsql, BatchExecutor &executor)
            : m_t(tsql)
            , m_x(executor)
        {
        }

        QString run();

    private:
        // Never returns, which is why switch cases and functions that end in a call of it need no
        // return or break after it.
        [[noreturn]] void fail(const QString &construct) const
        {
            throw DialectError(construct, m_t.text());
        }
        QString upperText(int i) const
        {
            // Lookups often land one past the last token when a batch breaks off early, so the end
            // gets a readable name instead of being read as a token.
            return i < m_t.size() ? m_t.view(i).toString().toUpper() : u"(end)"_s;
        }

        std::vector<Statement> parseList(int &pos, bool untilEnd);
        Statement parseStatement(int pos);
        std::unique_ptr<Condition> parseCondition(int &pos);
        void parseDeclare(Statement &s);
        void parseExec(Statement &s);
        int skipTop(int j) const;
        void checkVariables(const std::vector<Statement> &list);

        void execute(const std::vector<Statement> &list, bool tail);
        void execute(const Statement &s, bool tail);
        Truth evaluate(const Condition &c);
        QString substitute(int b, int e) const;
        QVariant literalValue(int token, bool negative) const;
        static QString literal(const QVariant &v);
        // Variable names ignore letter case, so @Id and @ID share one entry. Each access to
        // m_values and to the declared names has to go through this key.
        static QString variableKey(QStringView name) { return name.toString().toUpper(); }

        TsqlTokens m_t;
        BatchExecutor &m_x;
        // Current values by variableKey. An invalid QVariant, or no entry at all, stands for NULL
        // when the value is written into SQL.
        QHash<QString, QVariant> m_values;
        QString m_result;
    };

    QString Batch::run()
    {
        // Refuse what cannot run anywhere but SQL Server before anything runs.
        for (int i = 0; i < m_t.size(); ++i) {
            // Only words and variables are examined, so a construct merely mentioned in a string
            // or a comment does not stop the batch.
            const Token::Kind k = m_t.kind(i);
            if (k == Token::Word || k == Token::Variable) {
                const QString so = sqlServerOnlyConstruct(m_t, i);
                if (!so.isEmpty())
                    fail(so);
            }
        }
        // Parsing and checking come before execute, so a construct the parser refuses in the last
        // statement is reported while the database is still untouched.
        int pos = 0;
        const std::vector<Statement> list = parseList(pos, false);
        checkVariables(list);
        execute(list, true);
        return m_result;
    }

    std::vector<Statement> Batch::parseList(int &pos, bool untilEnd)
    {
        // Collects statements up to the end of the text or, with untilEnd, up to the END that
        // closes a block. In that case pos is left on END, not past it, and the Block case steps
        // over it. Stray semicolons between statements are skipped.
        std::vector<Statement> list;
        const int n = m_t.size();
        for (;;) {
            pos = m_t.nextSignificant(pos);
            while (pos < n && m_t.kind(pos) == Token::Semicolon)
                pos = m_t.after(pos);
            if (pos >= n) {
                if (untilEnd)
                    fail(u"BEGIN without END"_s);
                return list;
            }
            if (untilEnd && m_t.keyword(pos) == Keyword::End)
                return list;
            // Without untilEnd, an END is passed on to parseStatement, which refuses it as having
            // no BEGIN.
            list.push_back(parseStatement(pos));
            pos = list.back().end;
        }
    }

    int Batch::skipTop(int j) const
    {
        // Gives the first token after a TOP clause, or j unchanged when there is none. For "TOP
        // (5) PERCENT NAME" it jumps from the parenthesis to its partner, then over PERCENT, and
        // returns the index of NAME.
        if (m_t.keyword(j) != Keyword::Top)
            return j;
        int v = m_t.after(j);
        if (m_t.kind(v) == Token::Open)
            v = m_t.partner(v);
        v = m_t.after(v);
        if (m_t.keyword(v) == Keyword::Percent)
            v = m_t.after(v);
        return v;
    }

    // Parses the one statement that starts at pos and sets its end, from which the caller goes on.
    // IF and BEGIN recurse and take their end from what they contain; the other kinds rely on
    // statementEnd. Whatever is not recognised as control flow becomes Plain and is sent to the
    // executor as text.
    Statement Batch::parseStatement(int pos)
    {
        Statement s;
        s.begin = pos;
        const Keyword k = m_t.keyword(pos);
        switch (k) {
        case Keyword::If: {
            s.kind = Statement::If;
            int p = m_t.after(pos);
            s.condition = parseCondition(p);
            // A condition is a single test, so AND or OR behind it is refused here; otherwise it
            // would be taken for the start of the branch statement.
            const int next = m_t.nextSignificant(p);
            if (m_t.keyword(next) == Keyword::And || m_t.keyword(next) == Keyword::Or)
                fail(u"IF ... "_s + upperText(next));
            if (next >= m_t.size())
                fail(u"IF without a statement"_s);
            // A branch is exactly one statement, and several need BEGIN ... END. As the recursive
            // call looks for its own ELSE first, in "IF a IF b X ELSE Y" the ELSE belongs to "IF
            // b".
            s.children.push_back(parseStatement(next));
            s.end = s.children.back().end;
            const int e = m_t.nextSignificant(s.end);
            if (m_t.keyword(e) == Keyword::Else) {
                const int elseStatement = m_t.after(e);
                if (elseStatement >= m_t.size())
                    fail(u"ELSE without a statement"_s);
                s.children.push_back(parseStatement(elseStatement));
                s.hasElse = true;
                s.end = s.children.back().end;
            }
            return s;
        }
        case Keyword::Begin: {
            const int next = m_t.after(pos);
            // BEGIN TRAN shares its first word with a block but has no END, so it must be told
            // apart before parseList goes looking for one.
            if (m_t.isWord(next, "TRAN"_L1) || m_t.isWord(next, "TRANSACTION"_L1))
                fail(u"BEGIN TRANSACTION in a batch"_s);
            s.kind = Statement::Block;
            int p = next;
            std::vector<Statement> inner = parseList(p, true);
            s.children = std::move(inner);
            s.end = p + 1; // past END
            return s;
        }
        case Keyword::Declare:
            s.kind = Statement::Declare;
            s.end = m_t.statementEnd(pos);
            parseDeclare(s);
            return s;
        case Keyword::Exec:
        case Keyword::Execute:
            s.kind = Statement::Exec;
            s.end = m_t.statementEnd(pos);
            parseExec(s);
            return s;
        case Keyword::Set: {
            s.end = m_t.statementEnd(pos);
            const int next = m_t.after(pos);
            if (m_t.kind(next) == Token::Variable) {
                s.kind = Statement::SetVariable;
                s.names << m_t.view(next).toString();
                const int eq = m_t.after(next);
                if (!m_t.isOperator(eq, "="_L1))
                    fail(u"SET "_s + m_t.view(next).toString());
                int v = m_t.after(eq);
                const Token::Kind vk = m_t.kind(v);
                // last becomes the final token of the value, whatever its form: the closing
                // parenthesis of a sub-query, the number after a minus sign, or the literal
                // itself.
                int last = v;
                if (vk == Token::Open) {
                    if (m_t.keyword(m_t.after(v)) != Keyword::Select)
                        fail(u"SET @variable = expression"_s);
                    last = m_t.partner(v);
                } else if (m_t.isOperator(v, "-"_L1) && m_t.kind(m_t.after(v)) == Token::Number) {
                    last = m_t.after(v);
                } else if (!(vk == Token::String || vk == Token::NString || vk == Token::Number
                               || m_t.keyword(v) == Keyword::Null)) {
                    fail(u"SET @variable = expression"_s);
                }
                s.valueToken = v;
                // Nothing may follow the value. In "SET @N = 1 + 2" last is the 1 and rest the
                // plus sign, so the statement is refused rather than storing 1.
                const int rest = m_t.after(last);
                if (rest < s.end && m_t.kind(rest) != Token::Semicolon)
                    fail(u"SET @variable = expression"_s);
                return s;
            }
            // Session options of SQL Server that have no counterpart here.
            if (m_t.isWord(next, "ANSI_WARNINGS"_L1) || m_t.isWord(next, "NOCOUNT"_L1)) {
                const int value = m_t.after(next);
                if (m_t.keyword(value) == Keyword::On || m_t.isWord(value, "OFF"_L1)) {
                    s.kind = Statement::SetOption;
                    return s;
                }
            }
            fail(u"SET "_s + upperText(next));
        }
        case Keyword::Select: {
            s.end = m_t.statementEnd(pos);
            int j = m_t.after(pos);
            if (m_t.keyword(j) == Keyword::Distinct || m_t.keyword(j) == Keyword::All)
                j = m_t.after(j);
            j = skipTop(j);
            // DISTINCT, ALL and TOP may stand before the assignment, so they are stepped over
            // first. Without that, "SELECT TOP 1 @v = NAME FROM T" would pass for an ordinary
            // query.
            if (m_t.kind(j) == Token::Variable && m_t.isOperator(m_t.after(j), "="_L1)) {
                s.kind = Statement::SelectAssign;
                s.names << m_t.view(j).toString();
                s.assignVariable = j;
                s.assignEquals = m_t.after(j);
                // Looks through the select list for a second assignment. Parentheses are jumped
                // over whole, so the comma in "@a = F(X, @b)" does not count, while the one in "@a
                // = X, @b = Y" is refused. The search stops at FROM, where the list ends.
                for (int k2 = m_t.after(s.assignEquals); k2 < s.end; k2 = m_t.after(k2)) {
                    if (m_t.kind(k2) == Token::Open) {
                        k2 = m_t.partner(k2);
                    } else if (m_t.kind(k2) == Token::Comma
                        && m_t.kind(m_t.after(k2)) == Token::Variable) {
                        fail(u"SELECT assigning several variables"_s);
                    } else if (m_t.keyword(k2) == Keyword::From) {
                        break;
                    }
                }
                return s;
            }
            s.kind = Statement::Select;
            // Only an INTO at the outer level and before FROM counts; jumping over parentheses
            // keeps the FROM of a sub-query in the select list from ending the search early.
            for (int k2 = j; k2 < s.end; k2 = m_t.after(k2)) {
                if (m_t.kind(k2) == Token::Open) {
                    k2 = m_t.partner(k2);
                } else if (m_t.keyword(k2) == Keyword::Into) {
                    s.kind = Statement::Plain; // SELECT ... INTO makes a table: a statement, not a
                                               // result
                    break;
                } else if (m_t.keyword(k2) == Keyword::From) {
                    break;
                }
            }
            return s;
        }
        case Keyword::Else:
        case Keyword::End:
        case Keyword::Go:
        case Keyword::While:
        case Keyword::Print:
        case Keyword::Return:
        case Keyword::Use:
            // ELSE and END get here only when no IF or BEGIN has claimed them; the other words
            // have no counterpart in this interpreter.
            fail(upperText(pos));
        default:
            s.kind = Statement::Plain;
            s.end = m_t.statementEnd(pos);
            return s;
        }
    }

    // Reads one condition and leaves pos just past its last token. NOT and plain parentheses
    // recurse; parentheses add no node of their own, as the nested condition is returned in their
    // place.
    std::unique_ptr<Condition> Batch::parseCondition(int &pos)
    {
        auto c = std::make_unique<Condition>();
        pos = m_t.nextSignificant(pos);
        if (m_t.keyword(pos) == Keyword::Not) {
            c->kind = Condition::Not;
            pos = m_t.after(pos);
            c->inner = parseCondition(pos);
            return c;
        }
        if (m_t.keyword(pos) == Keyword::Exists) {
            const int open = m_t.after(pos);
            if (m_t.kind(open) != Token::Open || m_t.keyword(m_t.after(open)) != Keyword::Select)
                fail(u"EXISTS without a sub-query"_s);
            c->kind = Condition::Exists;
            c->queryBegin = open + 1;
            c->queryEnd = m_t.partner(open);
            pos = m_t.partner(open) + 1;
            return c;
        }
        if (m_t.kind(pos) == Token::Open) {
            const int close = m_t.partner(pos);
            const int inner = m_t.after(pos);
            // A parenthesis that opens a SELECT is the left side of a comparison; any other one
            // merely groups. In "((SELECT COUNT(*) FROM T) > 0)" the outer pair takes the grouping
            // path and the recursive call finds the comparison.
            if (m_t.keyword(inner) == Keyword::Select) {
                c->kind = Condition::Compare;
                c->queryBegin = pos + 1;
                c->queryEnd = close;
                const int op = m_t.after(close);
                static constexpr QLatin1StringView ops[]
                    = { "="_L1, "<>"_L1, "!="_L1, "<"_L1, ">"_L1, "<="_L1, ">="_L1 };
                bool known = false;
                for (QLatin1StringView o : ops) {
                    if (m_t.isOperator(op, o))
                        known = true;
                }
                if (!known)
                    fail(u"IF (SELECT ...) "_s + upperText(op));
                c->op = m_t.view(op).toString();
                int num = m_t.after(op);
                bool negative = false;
                if (m_t.isOperator(num, "-"_L1)) {
                    negative = true;
                    num = m_t.after(num);
                }
                if (m_t.kind(num) != Token::Number)
                    fail(u"IF (SELECT ...) compared with "_s + upperText(num));
                // The sign is a token of its own, so "> -1" is read as the number 1 times -1.
                c->number = m_t.view(num).toDouble() * (negative ? -1 : 1);
                pos = num + 1;
                return c;
            }
            int p = inner;
            std::unique_ptr<Condition> nested = parseCondition(p);
            // The nested condition must fill the parentheses completely, which also refuses AND
            // and OR inside them.
            if (m_t.nextSignificant(p) != close)
                fail(u"IF ( ... "_s + upperText(m_t.nextSignificant(p)));
            pos = close + 1;
            return nested;
        }
        const QString so = pos < m_t.size() ? sqlServerOnlyConstruct(m_t, pos) : QString();
        fail(u"IF "_s + (so.isEmpty() ? upperText(pos) : so));
    }

    // Fills names and initials side by side: "DECLARE @A INT, @S VARCHAR(20) = 'x'" gives -1 for
    // @A and the token of 'x' for @S. The type is checked to be a name and then dropped, so values
    // are not converted to it.
    void Batch::parseDeclare(Statement &s)
    {
        int p = m_t.after(s.begin);
        for (;;) {
            if (m_t.kind(p) != Token::Variable)
                fail(u"DECLARE "_s + upperText(p));
            s.names << m_t.view(p).toString();
            int type = m_t.after(p);
            if (m_t.keyword(type) == Keyword::As)
                type = m_t.after(type);
            if (!m_t.isName(type) || m_t.keyword(type) == Keyword::Table)
                fail(u"DECLARE ... "_s + upperText(type));
            int next = m_t.after(type);
            if (m_t.kind(next) == Token::Open)
                next = m_t.after(m_t.partner(next));
            int initial = -1;
            if (m_t.isOperator(next, "="_L1)) {
                // Only a bare literal or NULL is accepted; a minus sign is refused here, whereas
                // SET takes one.
                initial = m_t.after(next);
                const Token::Kind ik = m_t.kind(initial);
                if (!(ik == Token::String || ik == Token::NString || ik == Token::Number
                        || m_t.keyword(initial) == Keyword::Null))
                    fail(u"DECLARE ... = expression"_s);
                next = m_t.after(initial);
            }
            s.initials << initial;
            if (m_t.kind(next) == Token::Comma) {
                p = m_t.after(next);
                continue;
            }
            if (next < s.end && m_t.kind(next) != Token::Semicolon)
                fail(u"DECLARE ... "_s + upperText(next));
            return;
        }
    }

    void Batch::parseExec(Statement &s)
    {
        int p = m_t.after(s.begin);
        if (!m_t.isName(p))
            fail(u"EXEC "_s + upperText(p));
        // [dbo].[NAME], dbo.NAME or NAME: the procedure's own name is the last part.
        int last = p;
        while (m_t.kind(last + 1) == Token::Dot && m_t.isName(last + 2))
            last += 2;
        // Each further name part adds two tokens, so a distance of 2 means schema and name, and 4
        // or more means a database or server in front, which is refused.
        if (last - p > 2)
            fail(u"EXEC "_s + m_t.view(p).toString());
        if (last > p && m_t.name(p).compare(u"dbo"_s, Qt::CaseInsensitive) != 0)
            fail(u"EXEC "_s + m_t.view(p).toString() + u'.' + m_t.view(last).toString());
        s.procedure = m_t.name(last);
        int a = m_t.after(last);
        const int stop = s.end;
        // Arguments are positional, separated by commas, and each is one literal, variable or NULL
        // with an optional minus sign. An expression such as "1 + 2" fails at the plus sign, where
        // a comma or the end is expected.
        while (a < stop && m_t.kind(a) != Token::Semicolon) {
            Statement::Argument arg;
            if (m_t.isOperator(a, "-"_L1)) {
                arg.negative = true;
                a = m_t.after(a);
            }
            const Token::Kind k = m_t.kind(a);
            if (k == Token::Variable && m_t.isOperator(m_t.after(a), "="_L1))
                fail(u"EXEC with named arguments"_s);
            if (!(k == Token::String || k == Token::NString || k == Token::Number
                    || k == Token::Variable || m_t.keyword(a) == Keyword::Null))
                fail(u"EXEC argument "_s + upperText(a));
            arg.token = a;
            int next = m_t.after(a);
            if (m_t.keyword(next) == Keyword::Output || m_t.isWord(next, "OUT"_L1)) {
                if (k != Token::Variable)
                    fail(u"OUTPUT"_s);
                arg.output = true;
                next = m_t.after(next);
            }
            s.arguments << arg;
            if (m_t.kind(next) == Token::Comma) {
                a = m_t.after(next);
                continue;
            }
            if (next < stop && m_t.kind(next) != Token::Semicolon)
                fail(u"EXEC ... "_s + upperText(next));
            break;
        }
    }

    void Batch::checkVariables(const std::vector<Statement> &list)
    {
        // Declarations are gathered from the whole tree, branches and blocks included, because a
        // T-SQL variable belongs to the batch and not to the block that declares it. The second
        // pass then goes over all tokens, so variables inside plain SQL and sub-queries are
        // checked as well.
        QHash<QString, bool> declared;
        std::function<void(const std::vector<Statement> &)> collect
            = [&](const std::vector<Statement> &l) {
                  for (const Statement &s : l) {
                      if (s.kind == Statement::Declare) {
                          for (const QString &name : s.names)
                              declared.insert(variableKey(name), true);
                      }
                      collect(s.children);
                  }
              };
        collect(list);
        for (int i = 0; i < m_t.size(); ++i) {
            if (m_t.kind(i) == Token::Variable && !declared.contains(variableKey(m_t.view(i))))
                fail(u"variable "_s + m_t.view(i).toString() + u" (not declared)"_s);
        }
    }

    // Turns a token into a value. Anything that is not a string, number or variable gives an
    // invalid QVariant, which is NULL.
    QVariant Batch::literalValue(int token, bool negative) const
    {
        const Token::Kind k = m_t.kind(token);
        if (k == Token::String || k == Token::NString) {
            QStringView v = m_t.view(token);
            // Cuts at the first quote, which drops an N prefix too, then removes the closing quote
            // and undoubles the inner ones: N'it''s' becomes it's.
            v = v.mid(v.indexOf(u'\'') + 1);
            v.chop(1);
            return v.toString().replace(u"''"_s, u"'"_s);
        }
        if (k == Token::Number) {
            const QStringView v = m_t.view(token);
            bool ok = false;
            // Whole numbers stay integers, so 42 is written back as 42; 1.5, or a number too large
            // for 64 bits, falls through to double.
            const qlonglong n = v.toLongLong(&ok);
            if (ok)
                return negative ? -n : n;
            const double d = v.toDouble();
            return negative ? -d : d;
        }
        if (k == Token::Variable)
            return m_values.value(variableKey(m_t.view(token)));
        return QVariant();
    }

    // The reverse of literalValue: a value as SQL text that can stand where the variable stood.
    // Types not listed go out as quoted Unicode strings.
    QString Batch::literal(const QVariant &v)
    {
        if (!v.isValid() || v.isNull())
            return u"NULL"_s;
        switch (v.typeId()) {
        case QMetaType::Bool:
            return v.toBool() ? u"1"_s : u"0"_s;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            return v.toString();
        case QMetaType::Double:
        case QMetaType::Float:
            // 17 significant digits are enough for a double to be read back as exactly the same
            // value.
            return QString::number(v.toDouble(), 'g', 17);
        case QMetaType::QDate:
            return u'\'' + v.toDate().toString(u"yyyy-MM-dd"_s) + u" 00:00:00'"_s;
        case QMetaType::QDateTime:
            return u'\'' + v.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s) + u'\'';
        default:
            return u'N' + quotedSqlText(v.toString());
        }
    }

    // Builds the SQL for the tokens from b up to e, with each variable replaced by its current
    // value as a literal. It has to be called at the moment of execution, since earlier statements
    // may have changed the values. Spaces, comments and semicolons at the end are cut off; those
    // in between stay.
    QString Batch::substitute(int b, int e) const
    {
        b = m_t.nextSignificant(b);
        while (e > b) {
            const Token::Kind k = m_t.kind(e - 1);
            if (k != Token::Space && k != Token::Comment && k != Token::Semicolon)
                break;
            --e;
        }
        QString o;
        for (int i = b; i < e; ++i) {
            if (m_t.kind(i) == Token::Variable)
                o += literal(m_values.value(variableKey(m_t.view(i))));
            else
                o += m_t.view(i);
        }
        return o;
    }

    // Runs the sub-query of the condition through the executor. Unknown passes through NOT
    // unchanged, so for a NULL result neither "IF (SELECT ...) = 0" nor its negation takes the
    // first branch.
    Truth Batch::evaluate(const Condition &c)
    {
        switch (c.kind) {
        case Condition::Not: {
            const Truth t = evaluate(*c.inner);
            return t == Truth::Unknown ? t : (t == Truth::True ? Truth::False : Truth::True);
        }
        case Condition::Exists:
            return m_x.exists(substitute(c.queryBegin, c.queryEnd)) ? Truth::True : Truth::False;
        case Condition::Compare: {
            const QVariant v = m_x.scalar(substitute(c.queryBegin, c.queryEnd));
            if (!v.isValid() || v.isNull())
                return Truth::Unknown; // a comparison with NULL is neither true nor false
            // The comparison is made on doubles, so a result that cannot be read as a number stops
            // the batch instead of counting as 0.
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok)
                fail(u"IF (SELECT ...) that gives no number"_s);
            bool r = false;
            if (c.op == u"=")
                r = d == c.number;
            else if (c.op == u"<>" || c.op == u"!=")
                r = d != c.number;
            else if (c.op == u"<")
                r = d < c.number;
            else if (c.op == u">")
                r = d > c.number;
            else if (c.op == u"<=")
                r = d <= c.number;
            else if (c.op == u">=")
                r = d >= c.number;
            return r ? Truth::True : Truth::False;
        }
        }
        return Truth::Unknown;
    }

    void Batch::execute(const std::vector<Statement> &list, bool tail)
    {
        // Only the last statement of a list can end the batch, and only if the list itself stands
        // at the end. The flag travels down through IF and blocks, so the closing SELECT may sit
        // in a branch, as in "IF ... BEGIN ... SELECT ... END".
        for (size_t k = 0; k < list.size(); ++k)
            execute(list[k], tail && k + 1 == list.size());
    }

    void Batch::execute(const Statement &s, bool tail)
    {
        switch (s.kind) {
        case Statement::Plain:
            m_x.execute(substitute(s.begin, s.end));
            return;
        case Statement::Select:
            if (!tail)
                fail(u"SELECT before the end of a batch"_s);
            // Kept as text with the variable values already filled in, so the caller can run it
            // without knowing the variables.
            m_result = substitute(s.begin, s.end);
            return;
        case Statement::If: {
            // Unknown goes the way of False: the ELSE branch runs, or nothing if there is none.
            const Truth t = evaluate(*s.condition);
            if (t == Truth::True)
                execute(s.children[0], tail);
            else if (s.hasElse)
                execute(s.children[1], tail);
            return;
        }
        case Statement::Block:
            execute(s.children, tail);
            return;
        case Statement::Declare:
            for (qsizetype k = 0; k < s.names.size(); ++k)
                m_values.insert(variableKey(s.names[k]),
                    s.initials[k] >= 0 ? literalValue(s.initials[k], false) : QVariant());
            return;
        case Statement::Exec: {
            // An OUTPUT variable is not passed on; it receives what callProcedure returns. "EXEC P
            // 'A', @N OUTPUT" calls P with the single argument A and stores the result in @N.
            QVariantList arguments;
            QString output;
            for (const Statement::Argument &a : s.arguments) {
                if (a.output)
                    output = variableKey(m_t.view(a.token));
                else
                    arguments << literalValue(a.token, a.negative);
            }
            const QVariant result = m_x.callProcedure(s.procedure, arguments);
            if (!output.isEmpty())
                m_values.insert(output, result);
            return;
        }
        case Statement::SetOption:
            return;
        case Statement::SetVariable: {
            const int v = s.valueToken;
            QVariant value;
            if (m_t.kind(v) == Token::Open) {
                value = m_x.scalar(substitute(v + 1, m_t.partner(v)));
            } else if (m_t.isOperator(v, "-"_L1)) {
                value = literalValue(m_t.after(v), true);
            } else {
                value = literalValue(v, false);
            }
            // A sub-query without a value sets the variable to NULL, unlike SELECT @v = ..., which
            // keeps the old value when there is no row.
            m_values.insert(variableKey(s.names.first()), value.isValid() ? value : QVariant());
            return;
        }
        case Statement::SelectAssign: {
            // Leaves "@v =" out to get an ordinary query: "SELECT TOP 1 @v = NAME FROM T" becomes
            // "SELECT TOP 1 NAME FROM T". The space between the halves is needed because
            // substitute trims the end of the first.
            const QString query = substitute(s.begin, s.assignVariable) + u' '
                + substitute(s.assignEquals + 1, s.end);
            const QVariant value = m_x.scalar(query);
            if (value.isValid()) // no row leaves the variable as it was
                m_values.insert(variableKey(s.names.first()), value);
            return;
        }
        }
    }

} // namespace

// Tells whether a text needs the interpreter: it starts with a control word, holds more than one
// statement or uses a local variable. A single ordinary statement, an empty text and one that
// cannot be split into tokens give false.
bool isControlFlowBatch(const QString &tsql)
{
    // Filled inside the try because the constructor may throw, yet needed after it.
    std::optional<TsqlTokens> tokens;
    try {
        tokens.emplace(tsql);
    } catch (const DialectError &) {
        return false; // the translation reports it
    }
    const TsqlTokens &t = *tokens;
    const int first = t.nextSignificant(0);
    if (first >= t.size())
        return false;
    switch (t.keyword(first)) {
    case Keyword::If:
    case Keyword::Declare:
    case Keyword::Begin:
    case Keyword::Exec:
    case Keyword::Execute:
    case Keyword::Set:
    // WHILE counts as control flow although parseStatement refuses it, so such a batch ends in a
    // DialectError that names the construct.
    case Keyword::While:
        return true;
    default:
        break;
    }
    const int end = t.statementEnd(first);
    if (t.nextSignificant(end) < t.size())
        return true;
    for (int i = first; i < t.size(); ++i) {
        // Names with @@ are system values rather than variables of the batch, so they alone do not
        // call for the interpreter.
        if (t.kind(i) == Token::Variable && !t.view(i).startsWith(u"@@"))
            return true;
    }
    return false;
}

// Returns the text of the closing SELECT for the caller to run, or a null string when the path
// taken ends without one. Constructs that are not supported throw DialectError. Each call makes a
// new Batch, so no variable survives from one call to the next.
QString runControlFlowBatch(const QString &tsql, BatchExecutor &executor)
{
    Batch batch(tsql, executor);
    return batch.run();
}

} // namespace vp::sql
