// The functions that report expressions and scripts can call: the engine's own and those a
// program registers, each with its category, declaration and description for the designer.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace vp::report {

struct ReportFunction
{
    QString name;
    QString category;
    /// As the designer shows it, e.g. "function Yaziyla(Sayi:Extended):string".
    QString declaration;
    QString description;
    std::function<QVariant(const QVariantList &)> call;
};

class FunctionRegistry
{
public:
    /// The engine's functions (a run answers Date and Now with its start): Date, Now, IncMonth,
    /// EncodeDate, YearOf, FormatDateTime, FormatFloat, Copy, IIF, and the aggregates (listed, run
    /// by the engine).
    FunctionRegistry();

    /// Adds a function, or replaces the one of the same name.
    void add(const ReportFunction &function);
    /// The function of that name, compared without regard to case; null when none.
    const ReportFunction *find(const QString &name) const;
    const QList<ReportFunction> &functions() const { return m_functions; }
    QStringList categories() const;

private:
    QList<ReportFunction> m_functions;
};

} // namespace vp::report
