// Report scripts: the Pascal subset this engine runs (main block, procedures, var, assignment,
// calls, if/then/else, begin/end). A script with anything beyond it is not run at all.
#pragma once

#include "platform/report/expression.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace vp::report {

/// What a running script reaches beyond its own variables.
class ScriptHost : public ExpressionScope
{
public:
    /// An assignment to a name or path the script did not declare (Sonuc, a design variable,
    /// Memo1.Text, Memo1.Visible, Memo1.Color, a band's Visible); false when nothing takes it.
    virtual bool assign(const QStringList &target, const QVariant &value) = 0;
};

class ReportScript
{
public:
    ReportScript();
    ~ReportScript();
    ReportScript(ReportScript &&) noexcept;
    ReportScript &operator=(ReportScript &&) noexcept;

    /// Reads the script. A construct outside the subset or a syntax error leaves it not runnable
    /// with one message that names the construct (or the error) and the line.
    static ReportScript parse(const QString &text);

    bool isRunnable() const { return m_refusal.isEmpty(); }
    /// Why the script does not run; empty when it runs.
    QString refusal() const { return m_refusal; }
    /// The refused construct ("while", ...) or empty for a syntax error.
    QString refusedConstruct() const { return m_construct; }
    int refusalLine() const { return m_line; }
    int refusalColumn() const { return m_column; }
    /// Whether the main block has statements.
    bool hasMain() const;
    bool hasProcedure(const QString &name) const;
    QStringList procedureNames() const;

    /// Runs the main block; throws ExpressionError when a statement fails.
    void runMain(ScriptHost &host) const;
    /// Calls a declared procedure; false when the script declares none of that name.
    bool callProcedure(const QString &name, const QVariantList &args, ScriptHost &host) const;
    /// The value the script left in a variable of its own (after runMain).
    QVariant globalValue(const QString &name) const;

    struct Program;

private:
    std::unique_ptr<Program> m_program;
    QString m_refusal;
    QString m_construct;
    int m_line = 0;
    int m_column = 0;
};

/// A value script of the form "begin Sonuc := <expr> end.": runs it and gives Sonuc; a
/// refused or failing script gives false with its message.
bool evaluateResultScript(
    const QString &script, ScriptHost &host, QVariant &result, QString *error);

} // namespace vp::report
