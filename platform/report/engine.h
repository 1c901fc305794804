// The report engine: a design and its datasets become prepared pages (bands, groups, totals,
// stretching memos, page breaks, page numbers), with progress and a way to stop.
#pragma once

#include "platform/report/datasource.h"
#include "platform/report/functions.h"
#include "platform/report/prepared.h"
#include "platform/report/reportmodel.h"
#include "platform/report/textmeasurer.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace vp::report {

struct PrepareOptions
{
    /// Told the number of each page as it starts; may let the event loop run.
    std::function<void(int page)> progress;
    /// Asked once per row; true stops the run.
    std::function<bool()> cancelled;
};

class ReportEngine
{
public:
    /// The engine keeps a reference to the measurer, not to the design: it works on a copy.
    ReportEngine(const Report &design, const TextMeasurer &measurer);
    ~ReportEngine();
    ReportEngine(const ReportEngine &) = delete;
    ReportEngine &operator=(const ReportEngine &) = delete;

    /// The dataset the design knows by that name (compared without regard to case); null unbinds.
    void bindDataSource(const QString &name, DataSource *source);
    DataSource *dataSource(const QString &name) const;

    /// Opens a query dataset of the design's data page on the host's connection; the engine
    /// calls it only for a single SELECT. The host keeps the result alive during the run.
    using QueryRunner = std::function<DataSource *(const QString &name, const QString &sql)>;
    void setQueryRunner(QueryRunner runner);
    /// Values of names the design does not define (USER, FirmaUnvanı, ...).
    using ValueProvider = std::function<bool(const QString &name, QVariant &value)>;
    void setValueProvider(ValueProvider provider);
    FunctionRegistry &functions();
    /// The moment Date, Time and Now give; by default the start of each run.
    void setNow(const QDateTime &now);

    /// Prepares the pages into `out`; false, with `out` empty, when the run was stopped.
    /// What could not be done as designed is in notices() (and in out.notices).
    bool prepare(PreparedReport &out, const PrepareOptions &options = {});
    QStringList notices() const;
    /// The notices the user must be told: a script that was not run, a query that was refused.
    QStringList refusals() const;

    /// Calls a procedure that the design's script declares (OnAfterPrint after printing);
    /// false when the script has none or does not run.
    bool callScriptProcedure(const QString &name, const QVariantList &args);

    /// The design as the last run saw it, after its script ran.
    const Report &design() const;

    class Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace vp::report
