/*
 * Holds the one report state the whole program shares, fills it a single time from the data
 * module's start-up values, and supplies the report error and the default way to open a written
 * file.
 */
#include "reports/reportstate.h"

#include "core/tfsdm.h"

#include <QProcess>

using namespace Qt::StringLiterals;

namespace vp {

ReportState &reportState()
{
    static ReportState state;
    return state;
}

void initReportState(TFSDM &sdm)
{
    ReportState &s = reportState();
    if (s.initialised)
        return;
    s.ReportOutputKind = sdm.startup.listOutputKind;
    s.initialised = true;
}

ReportError::ReportError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

void ReportOutputs::openWithDesktop(const QString &path)
{
    QProcess::startDetached(u"xdg-open"_s, { path });
}

} // namespace vp
