// The report engine of the day's archive: each template loaded, prepared and saved as a
// prepared report that the preview opens again.
#pragma once

#include "park/gunsonu.h"

#include <memory>

class TFFastReport3;
class TFSDM;

namespace vp::report {
class WidgetReportFrontEnd;
}

namespace vp::gui {

class DayArchiveReportEngine : public vp::park::DayReportEngine
{
public:
    explicit DayArchiveReportEngine(TFSDM &sdm);
    ~DayArchiveReportEngine() override;

    void prepare(const QString &templateFile) override;
    void savePrepared(const QString &preparedFile) override;
    void clear() override;

private:
    // Measures as the preview paints; nothing is shown.
    std::unique_ptr<vp::report::WidgetReportFrontEnd> m_frontEnd;
    std::unique_ptr<TFFastReport3> m_report;
};

/// Installs the engine of the day's archive for the module (none when `sdm` is null).
void installDayArchiveReportEngine(TFSDM *sdm);

} // namespace vp::gui
