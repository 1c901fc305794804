/*
 * Turns a Pascal-like script into a statement tree and runs it by walking that tree. parse() cuts
 * the text into tokens, refuses it if a word of an unsupported construct occurs, and otherwise
 * builds a Program; a failure leaves a message and no program. A Runner then executes the
 * statements, keeping procedure variables in frames and globals in the Program, and turns to the
 * ScriptHost for names it does not hold. runMain() sets up the globals, so it belongs before
 * callProcedure() and globalValue().
 */
#include "platform/report/script.h"

#include <QHash>

#include <map>

using namespace Qt::StringLiterals;

namespace vp::report {

using detail::Token;

namespace {

    // One node for all statement kinds. An Assign uses target and value, a Call only target, an If
    // has its condition in value, and body belongs to blocks. The position is kept for errors
    // raised while running.
    struct Stmt
    {
        enum class Kind { Empty, Assign, Call, If, Block };
        Kind kind = Kind::Empty;
        ExprPtr target;
        ExprPtr value;
        std::vector<std::unique_ptr<Stmt>> body;
        std::unique_ptr<Stmt> thenPart;
        std::unique_ptr<Stmt> elsePart;
        int line = 0;
        int column = 0;
    };
    using StmtPtr = std::unique_ptr<Stmt>;

    struct Procedure
    {
        QString name;
        QStringList params;
        QStringList locals;
        StmtPtr body;
    };

    // Constructs this engine does not run; meeting one refuses the whole script.
    constexpr const char16_t *RefusedWords[]
        = { u"for", u"while", u"repeat", u"until", u"case", u"with", u"try", u"except", u"finally",
              u"raise", u"function", u"class", u"object", u"record", u"array", u"uses", u"type",
              u"const", u"label", u"goto", u"interface", u"implementation", u"asm" };

    // Thrown apart from ExpressionError so that parse() can name the construct instead of
    // reporting a syntax error.
    struct Refusal
    {
        QString construct;
        int line;
        int column;
    };

    // Script names ignore case: variables and procedures are stored and looked up in this form,
    // which is also the form call() receives.
    QString key(const QString &name) { return name.toUpper(); }

} // namespace

struct ReportScript::Program
{
    QStringList globals;
    std::map<QString, Procedure> procedures;
    // Names as spelled and in source order, neither of which the map keeps.
    QStringList procedureOrder;
    // Null when the script consists of declarations only.
    StmtPtr main;
    // Mutable because the run methods are const. The values outlive a run, so procedures called
    // later and globalValue() see what the main block left behind.
    mutable QHash<QString, QVariant> globalValues;
};

namespace {

    // Recursive descent over a token list it only refers to, so the list must outlive the parser.
    // Expressions are handed to ExpressionParser, which works on the same pos and leaves it behind
    // what it has read.
    class ScriptParser
    {
    public:
        explicit ScriptParser(const std::vector<Token> &tokens)
            : t(tokens)
        {
        }

        std::unique_ptr<ReportScript::Program> program()
        {
            auto p = std::make_unique<ReportScript::Program>();
            if (peek().isWord(u"program")) {
                take();
                expectIdent();
                expect(u";");
            }
            // Variable sections and procedures may alternate in any order and number before the
            // main block.
            for (;;) {
                if (peek().isWord(u"var")) {
                    take();
                    varSection(p->globals);
                } else if (peek().isWord(u"procedure")) {
                    take();
                    Procedure proc = procedure();
                    const QString k = key(proc.name);
                    p->procedureOrder << proc.name;
                    // A later procedure of the same name replaces the earlier one.
                    p->procedures[k] = std::move(proc);
                } else {
                    break;
                }
            }
            if (peek().kind == Token::End)
                return p;
            p->main = block();
            if (peek().isSymbol(u"."))
                take();
            if (peek().kind != Token::End)
                fail(u"Betiğin sonundan sonra \"%1\""_s.arg(peek().text));
            return p;
        }

    private:
        // There is no bounds check: the list has to close with an End token, and the rules here
        // take a token only after checking what it is.
        const Token &peek() const { return t[pos]; }
        const Token &take() { return t[pos++]; }
        // The position reported is that of the next unread token, which is why the expect
        // functions test before they take.
        [[noreturn]] void fail(const QString &message) const
        {
            throw ExpressionError(message, peek().line, peek().column);
        }
        void expect(const char16_t *symbol)
        {
            if (!peek().isSymbol(symbol))
                fail(u"\"%1\" bekleniyordu"_s.arg(QString::fromUtf16(symbol)));
            take();
        }
        void expectWord(const char16_t *word)
        {
            if (!peek().isWord(word))
                fail(u"\"%1\" bekleniyordu"_s.arg(QString::fromUtf16(word)));
            take();
        }
        QString expectIdent()
        {
            if (peek().kind != Token::Ident)
                fail(u"Ad bekleniyordu"_s);
            return take().text;
        }

        void varSection(QStringList &names)
        {
            // Keywords arrive as identifiers too; without the second test the "begin" after "var
            // a: Integer;" would be read as another variable.
            while (peek().kind == Token::Ident && !isKeyword(peek())) {
                QStringList list { expectIdent() };
                while (peek().isSymbol(u",")) {
                    take();
                    list << expectIdent();
                }
                expect(u":");
                // The type is required but dropped, since variables hold whatever is assigned to
                // them.
                expectIdent();
                expect(u";");
                names << list;
            }
        }

        static bool isKeyword(const Token &tok)
        {
            return tok.isWord(u"begin") || tok.isWord(u"procedure") || tok.isWord(u"var")
                || tok.isWord(u"end");
        }

        Procedure procedure()
        {
            Procedure p;
            p.name = expectIdent();
            if (peek().isSymbol(u"(")) {
                take();
                // Each round reads one group of names: "(a, b: Integer; c: String)" gives the
                // parameters a, b and c. The order matters, as arguments are matched by position.
                while (!peek().isSymbol(u")")) {
                    if (peek().isWord(u"var"))
                        take();
                    QStringList list { expectIdent() };
                    while (peek().isSymbol(u",")) {
                        take();
                        list << expectIdent();
                    }
                    if (peek().isSymbol(u":")) {
                        take();
                        expectIdent();
                    }
                    p.params << list;
                    if (peek().isSymbol(u";"))
                        take();
                    else
                        break;
                }
                expect(u")");
            }
            expect(u";");
            while (peek().isWord(u"var")) {
                take();
                varSection(p.locals);
            }
            p.body = block();
            expect(u";");
            return p;
        }

        // Semicolons separate statements, so the last one before "end" is optional, while a
        // missing one between two statements is an error.
        StmtPtr block()
        {
            auto s = std::make_unique<Stmt>();
            s->kind = Stmt::Kind::Block;
            s->line = peek().line;
            expectWord(u"begin");
            for (;;) {
                if (peek().isWord(u"end")) {
                    take();
                    return s;
                }
                s->body.push_back(statement());
                if (peek().isSymbol(u";")) {
                    take();
                    continue;
                }
                if (!peek().isWord(u"end"))
                    fail(u"\";\" bekleniyordu"_s);
            }
        }

        StmtPtr statement()
        {
            const Token &first = peek();
            // An empty statement, as in ";;" or "if x then end". The token is left for the caller,
            // which needs it to go on or to close its block.
            if (first.isSymbol(u";") || first.isWord(u"end")) {
                auto s = std::make_unique<Stmt>();
                s->line = first.line;
                return s;
            }
            if (first.isWord(u"begin"))
                return block();
            if (first.isWord(u"if")) {
                auto s = std::make_unique<Stmt>();
                s->kind = Stmt::Kind::If;
                s->line = first.line;
                s->column = first.column;
                take();
                s->value = expression();
                expectWord(u"then");
                s->thenPart = statement();
                // The inner statement has already had its chance at an "else", so it belongs to
                // the nearest "if": in "if a then if b then X else Y", Y goes with b.
                if (peek().isWord(u"else")) {
                    take();
                    s->elsePart = statement();
                }
                return s;
            }
            auto s = std::make_unique<Stmt>();
            s->line = first.line;
            s->column = first.column;
            // Assignments and calls begin alike, so the left side is read first and ":=" decides
            // which it was.
            detail::ExpressionParser ep(t, pos);
            s->target = ep.parseDesignator();
            if (peek().isSymbol(u":=")) {
                take();
                // Only a plain or dotted name can be assigned to; something like "f(1) := 2" is
                // refused while parsing.
                if (s->target->kind != ExprNode::Kind::Name)
                    fail(u"Atanamayan ifade"_s);
                s->kind = Stmt::Kind::Assign;
                s->value = expression();
            } else {
                s->kind = Stmt::Kind::Call;
            }
            return s;
        }

        ExprPtr expression()
        {
            detail::ExpressionParser ep(t, pos);
            return ep.parse();
        }

        const std::vector<Token> &t;
        size_t pos = 0;
    };

    // Executes one main block or procedure call. It is itself the scope its expressions are
    // evaluated in, so they see script variables first and the host's names after them.
    class Runner : public ExpressionScope
    {
    public:
        Runner(const ReportScript::Program &program, ScriptHost &host)
            : p(program)
            , host(host)
        {
        }

        bool resolve(const QStringList &path, QVariant &value) override
        {
            if (path.size() == 1) {
                const QString k = key(path[0]);
                // Searches from the innermost frame outwards, so a procedure also sees the locals
                // of its callers, then the globals. Assignments search in the same order, which
                // makes reads and writes meet the same variable.
                for (auto it = frames.rbegin(); it != frames.rend(); ++it)
                    if (it->contains(k)) {
                        value = it->value(k);
                        return true;
                    }
                if (p.globalValues.contains(k)) {
                    value = p.globalValues.value(k);
                    return true;
                }
            }
            return host.resolve(path, value);
        }

        bool call(const QString &upperName, const QVariantList &args, QVariant &result) override
        {
            // The script's procedures take precedence over host functions of the same name. They
            // return nothing, so used in an expression they yield a null value.
            if (auto it = p.procedures.find(upperName); it != p.procedures.end()) {
                run(it->second, args);
                result = QVariant();
                return true;
            }
            return host.call(upperName, args, result);
        }

        QVariant aggregate(const ExprNode &node) override { return host.aggregate(node); }
        void unknownName(const QString &name) override { host.unknownName(name); }

        void run(const Procedure &proc, const QVariantList &args)
        {
            // Stops endless recursion with a script error before the program's own stack runs out:
            // with 64 calls open, the next one is refused.
            if (frames.size() >= 64)
                throw ExpressionError(u"Yordamlar çok derin çağrıldı: %1"_s.arg(proc.name));
            QHash<QString, QVariant> frame;
            // Missing arguments become null values, and surplus ones are ignored.
            for (int i = 0; i < proc.params.size(); ++i)
                frame.insert(key(proc.params[i]), args.value(i));
            for (const QString &local : proc.locals)
                frame.insert(key(local), QVariant());
            frames.push_back(frame);
            // Removes the frame also when the body throws, so each push has its pop.
            struct Pop
            {
                std::vector<QHash<QString, QVariant>> &f;
                ~Pop() { f.pop_back(); }
            } pop { frames };
            exec(*proc.body);
        }

        void exec(const Stmt &s)
        {
            switch (s.kind) {
            case Stmt::Kind::Empty:
                return;
            case Stmt::Kind::Block:
                for (const auto &b : s.body)
                    exec(*b);
                return;
            case Stmt::Kind::If:
                if (isTrue(evaluate(*s.value, *this)))
                    exec(*s.thenPart);
                else if (s.elsePart)
                    exec(*s.elsePart);
                return;
            case Stmt::Kind::Call: {
                const ExprNode &n = *s.target;
                if (n.kind == ExprNode::Kind::Call) {
                    evaluate(n, *this);
                    return;
                }
                // A bare "Foo;" has no argument list and parses as a name, so it is called here
                // without arguments. Dotted names are not tried and end in the error below.
                QVariant ignored;
                if (n.path.size() == 1 && call(key(n.name()), {}, ignored))
                    return;
                throw ExpressionError(
                    u"Bilinmeyen yordam: %1"_s.arg(n.path.join(u'.')), s.line, s.column);
            }
            case Stmt::Kind::Assign: {
                // Evaluated before the target is looked up: a call on the right side may push
                // frames and move the vector, which would invalidate an iterator already found.
                const QVariant v = evaluate(*s.value, *this);
                const QStringList &path = s.target->path;
                if (path.size() == 1) {
                    const QString k = key(path[0]);
                    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
                        if (it->contains(k)) {
                            it->insert(k, v);
                            return;
                        }
                    // Tests the declared names, not the stored values, so a global can be assigned
                    // even if runMain() has not registered it yet.
                    if (p.globals.contains(path[0], Qt::CaseInsensitive)) {
                        p.globalValues.insert(k, v);
                        return;
                    }
                }
                if (!host.assign(path, v))
                    throw ExpressionError(
                        u"Atanamayan: %1"_s.arg(path.join(u'.')), s.line, s.column);
                return;
            }
            }
        }

        const ReportScript::Program &p;
        ScriptHost &host;
        std::vector<QHash<QString, QVariant>> frames;
    };

} // namespace

ReportScript::ReportScript() = default;
ReportScript::~ReportScript() = default;
ReportScript::ReportScript(ReportScript &&) noexcept = default;
ReportScript &ReportScript::operator=(ReportScript &&) noexcept = default;

// Both exception types end here as a refusal with a position; the caller receives an object in
// either case.
ReportScript ReportScript::parse(const QString &text)
{
    ReportScript s;
    std::vector<Token> tokens;
    try {
        tokens = detail::tokenize(text);
        // Looks at identifiers only, so a refused word inside a string does no harm, but one used
        // as a variable name refuses the script. This runs before parsing, which would otherwise
        // stop at the same place with a vaguer message.
        for (const Token &tok : tokens) {
            if (tok.kind != Token::Ident)
                continue;
            for (const char16_t *w : RefusedWords)
                if (tok.isWord(w))
                    throw Refusal { tok.text.toLower(), tok.line, tok.column };
        }
        ScriptParser parser(tokens);
        s.m_program = parser.program();
    } catch (const Refusal &r) {
        s.m_construct = r.construct;
        s.m_line = r.line;
        s.m_column = r.column;
        s.m_refusal = u"Rapor betiği çalıştırılmadı: \"%1\" (satır %2) bu programda "
                      u"desteklenmiyor."_s.arg(r.construct)
                          .arg(r.line);
    } catch (const ExpressionError &e) {
        s.m_program.reset();
        s.m_line = e.line();
        s.m_column = e.column();
        s.m_refusal = u"Rapor betiği okunamadı: %1 (satır %2, sütun %3)."_s.arg(e.message())
                          .arg(e.line())
                          .arg(e.column());
    }
    // A refusal and a program never exist together; the methods below rely on that and test only
    // the program.
    if (!s.m_refusal.isEmpty())
        s.m_program.reset();
    return s;
}

// False for "begin end." too, since an empty block has nothing to run.
bool ReportScript::hasMain() const
{
    return m_program && m_program->main && !m_program->main->body.empty();
}

bool ReportScript::hasProcedure(const QString &name) const
{
    return m_program && m_program->procedures.count(key(name)) > 0;
}

QStringList ReportScript::procedureNames() const
{
    return m_program ? m_program->procedureOrder : QStringList();
}

void ReportScript::runMain(ScriptHost &host) const
{
    if (!m_program)
        return;
    // Drops what an earlier run left, then registers each global as null. Being registered, a
    // global hides a host name of the same spelling even before its first assignment. This happens
    // without a main block too, so procedures start from fresh globals.
    m_program->globalValues.clear();
    for (const QString &g : m_program->globals)
        m_program->globalValues.insert(key(g), QVariant());
    if (!m_program->main)
        return;
    Runner r(*m_program, host);
    r.exec(*m_program->main);
}

// Leaves the globals alone, so values carry over from one call to the next. Errors in the body
// reach the caller as ExpressionError; false only means there is no such procedure.
bool ReportScript::callProcedure(
    const QString &name, const QVariantList &args, ScriptHost &host) const
{
    if (!hasProcedure(name))
        return false;
    Runner r(*m_program, host);
    r.run(m_program->procedures.at(key(name)), args);
    return true;
}

QVariant ReportScript::globalValue(const QString &name) const
{
    return m_program ? m_program->globalValues.value(key(name)) : QVariant();
}

// Runs the script's main block and hands back what it assigned to Sonuc. On false, result is
// unchanged and error, if given, holds the message.
bool evaluateResultScript(const QString &script, ScriptHost &host, QVariant &result, QString *error)
{
    // Keeps Sonuc as a variable of its own and passes other names to the real host. The runner
    // asks the host last, so the script must not declare a global called Sonuc, or its assignments
    // would not arrive here.
    class ResultHost : public ScriptHost
    {
    public:
        explicit ResultHost(ScriptHost &inner)
            : inner(inner)
        {
        }
        bool resolve(const QStringList &path, QVariant &value) override
        {
            if (path.size() == 1 && path[0].compare(u"Sonuc"_s, Qt::CaseInsensitive) == 0) {
                value = sonuc;
                return true;
            }
            return inner.resolve(path, value);
        }
        bool call(const QString &upperName, const QVariantList &args, QVariant &r) override
        {
            return inner.call(upperName, args, r);
        }
        bool assign(const QStringList &target, const QVariant &value) override
        {
            if (target.size() == 1 && target[0].compare(u"Sonuc"_s, Qt::CaseInsensitive) == 0) {
                sonuc = value;
                return true;
            }
            return inner.assign(target, value);
        }
        void unknownName(const QString &name) override { inner.unknownName(name); }
        ScriptHost &inner;
        QVariant sonuc;
    } wrapped(host);

    const ReportScript s = ReportScript::parse(script);
    if (!s.isRunnable()) {
        if (error)
            *error = s.refusal();
        return false;
    }
    try {
        s.runMain(wrapped);
    } catch (const ExpressionError &e) {
        if (error)
            *error = u"Rapor betiği çalışırken hata: %1 (satır %2, sütun %3)."_s.arg(e.message())
                         .arg(e.line())
                         .arg(e.column());
        return false;
    }
    // A script that never assigns Sonuc still succeeds, with a null result.
    result = wrapped.sonuc;
    return true;
}

} // namespace vp::report
