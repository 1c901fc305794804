#include "park/gunsonu.h"

#include "core/programfolders.h"
#include "core/sqlquote.h"
#include "core/tfsdm.h"
#include "park/parktables.h"
#include "park/tfdm.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vp::park {

namespace {

    DayReportEngineFactory &engineFactory()
    {
        static DayReportEngineFactory factory;
        return factory;
    }

} // namespace

bool CloseDay(TFDM &dm)
{
    TFSDM &m = dm.sdm();
    if (!m.ConfirmMessage(u"Gün Kapatılacak, Emin misiniz?"_s))
        return false;
    if (!m.AskOperationPassword(u"ViroDora Kontrol"_s, QString()))
        return false;
    const QDate today = QDate::currentDate();
    if (m.ProgramDate() >= today) {
        m.ShowMessageForm(u"Saat 24.00 dan önce Gün Kapatılamaz !"_s);
        return false;
    }

    // The daily folio is closed and the date moved together: a day is never left closed on the
    // old date, nor moved on with its folio still open. One desk closes the day: another that
    // asked its questions at the same time waits here, then finds the date moved and is refused
    // like any desk on a day that is not over, rather than closing the folio the first one has
    // just opened for the new day.
    const QString room
        = dm.state().GunlukOdaKodu.isEmpty() ? GunlukOdaKoduText : dm.state().GunlukOdaKodu;
    bool closedMeanwhile = false;
    {
        vp::sql::ScopedTransaction transaction(m.DB);
        m.DB.lockUntilTransactionEnds(GunIslemiKilidi);
        closedMeanwhile = m.ProgramDate() >= today;
        if (!closedMeanwhile) {
            if (!m.RunSqlWithTimeout(u"UPDATE RES SET DURUM='O' WHERE ODANO="_s + SqlQuote(room)
                    + u" AND DURUM='I' "_s)
                || !m.RunSqlWithTimeout(u"UPDATE PTARIH SET TARIH="_s + m.SqlDateLiteral(today)))
                return false;
            transaction.commit();
        }
    }
    if (closedMeanwhile) {
        m.ShowMessageForm(u"Saat 24.00 dan önce Gün Kapatılamaz !"_s);
        return false;
    }
    m.ShowMessageForm(u"Gün Kapatıldı."_s);
    dm.GunlukHazirlik();
    m.RefreshStatusLine();
    return true;
}

void setDayReportEngineFactory(DayReportEngineFactory factory)
{
    engineFactory() = std::move(factory);
}

QString dayReportFolder(const QDate &programDate)
{
    return vp::dataPath(u"NAR\\"_s + programDate.toString(u"ddMMyyyy"_s));
}

void ArchiveDayReports(TFSDM &sdm, const QString &templateFolder, DayReportEngine &engine)
{
    const QString target = dayReportFolder(sdm.ProgramDate());
    const QDir templates(templateFolder);
    // Matched without regard to case, as the file system of the workstations does.
    const QStringList files = templates.entryList({ u"*.fr3"_s }, QDir::Files, QDir::Unsorted);
    for (const QString &file : files) {
        engine.prepare(templates.filePath(file));
        if (!QDir().mkpath(target))
            throw std::runtime_error(
                (u"Klasör oluşturulamadı: "_s + QDir::toNativeSeparators(target)).toStdString());
        engine.savePrepared(QDir(target).filePath(QFileInfo(file).completeBaseName() + u".fp3"_s));
        engine.clear();
    }
}

void ArchiveDayReportsCommand(TFSDM &sdm)
{
    const DayReportEngineFactory &factory = engineFactory();
    if (!factory)
        return;
    try {
        std::unique_ptr<DayReportEngine> engine = factory();
        if (engine)
            ArchiveDayReports(sdm, vp::dataPath(u"NAR"_s) + u'/', *engine);
    } catch (...) {
        // The first failing template ends the run; what was saved before it stays.
    }
}

} // namespace vp::park
