// The end of day: closing the business day and keeping the day's prepared reports.
#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

class TFDM;
class TFSDM;

namespace vp::park {

/// "Günü Kapat": after the question and the operation password "ViroDora Kontrol", and only once
/// the system date is past the program date, closes the open daily folios and sets PTARIH to
/// today in one transaction, then prepares the new day and refreshes the status line. True when
/// the day was closed.
bool CloseDay(TFDM &dm);

/// The report engine as the archive of the day's reports uses it: one object per run.
class DayReportEngine
{
public:
    virtual ~DayReportEngine() = default;
    /// Loads the template and prepares it, dropping the previous result. Throws on failure.
    virtual void prepare(const QString &templateFile) = 0;
    /// Saves the prepared pages as a prepared report file. Throws on failure.
    virtual void savePrepared(const QString &preparedFile) = 0;
    /// Drops the prepared pages.
    virtual void clear() = 0;
};
using DayReportEngineFactory = std::function<std::unique_ptr<DayReportEngine>()>;

/// The report engine the archive command uses; none until the reports install one.
void setDayReportEngineFactory(DayReportEngineFactory factory);

/// The folder of a day's prepared reports: "NAR" under the data folder, then the day as ddMMyyyy.
QString dayReportFolder(const QDate &programDate);

/// Prepares every "*.fr3" template of the folder in the order the file system lists them and
/// saves each as "<template name>.fp3" in dayReportFolder, which is made before the first save.
/// The first template that fails ends the run (the error propagates); what was saved stays.
void ArchiveDayReports(TFSDM &sdm, const QString &templateFolder, DayReportEngine &engine);

/// "Gün S R a": ArchiveDayReports on the data folder's "NAR" with an engine of the installed
/// factory; an error of the run ends it silently. Without an engine it does nothing.
void ArchiveDayReportsCommand(TFSDM &sdm);

} // namespace vp::park
