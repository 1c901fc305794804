/*
 * Runs report templates through a TFFastReport3 with no window of its own: prepare() fills the
 * prepared pages, savePrepared() writes whatever pages are there, clear() drops them. Failures are
 * thrown as vp::ReportError.
 */
#include "shell/dayreports.h"

#include "platform/report/gui/widgetfrontend.h"
#include "reports/fastreport/tffastreport3.h"
#include "reports/reportstate.h"

using namespace Qt::StringLiterals;

namespace vp::gui {

// The report gets a bare pointer to the front end, so m_frontEnd is declared first and destroyed
// last.
DayArchiveReportEngine::DayArchiveReportEngine(TFSDM &sdm)
    : m_frontEnd(std::make_unique<vp::report::WidgetReportFrontEnd>())
    , m_report(std::make_unique<TFFastReport3>(sdm, m_frontEnd.get()))
{
}

// Defaulted here because the header only forward-declares the types held by unique_ptr.
DayArchiveReportEngine::~DayArchiveReportEngine() = default;

void DayArchiveReportEngine::prepare(const QString &templateFile)
{
    m_report->prepared().clear();
    QString error;
    if (!m_report->LoadFromFile(templateFile, &error))
        throw vp::ReportError(error);
    // The archive runs without a screen of its own: nothing to follow, nothing to stop.
    vp::report::PrepareOptions options;
    options.progress = [](int) {};
    if (!m_report->PrepareReport(options))
        throw vp::ReportError(templateFile + u" hazırlanamadı"_s);
}

void DayArchiveReportEngine::savePrepared(const QString &preparedFile)
{
    QString error;
    if (!m_report->SavePreparedReport(preparedFile, &error))
        throw vp::ReportError(error);
}

void DayArchiveReportEngine::clear() { m_report->prepared().clear(); }

void installDayArchiveReportEngine(TFSDM *sdm)
{
    if (!sdm) {
        vp::park::setDayReportEngineFactory({});
        return;
    }
    // The factory keeps the bare pointer, so a null call must remove it before the module goes.
    vp::park::setDayReportEngineFactory(
        [sdm] { return std::make_unique<DayArchiveReportEngine>(*sdm); });
}

} // namespace vp::gui
