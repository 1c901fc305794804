// The day's archive through the program's report engine: each template of NAR, with its own
// query on the test database, becomes a prepared report under NAR\<day> that the preview opens.
#include "core/programfolders.h"
#include "park/gunsonu.h"
#include "platform/report/gui/reportpreview.h"
#include "reports/fastreport/tffastreport3.h"
#include "shell/dayreports.h"
#include "tests/core/coresupport.h"

#include <QDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::report;

// Runs the day archive from template files to preview on a test database. It saves two templates
// into NAR, installs the report engine, calls the archive command for a fixed program date and
// loads the resulting files again. The engine must be installed before the command and removed
// before the module goes.
class TestDayReports : public QObject
{
    Q_OBJECT
private slots:
    void archive_data()
    {
        vp::test::addEngineColumn();
        for (const QString &engine : { u"sqlite"_s, u"postgres"_s })
            vp::test::newEngineRow(engine, "two templates");
    }
    void archive();
};

void TestDayReports::archive()
{
    QFETCH(QString, engine);
    VP_CORE_FIXTURE(fx, engine);
    TFSDM &sdm = *fx.sdm;
    // Leaves one row in PTARIH, so the program date is known and with it the folder name.
    VP_VERIFY_SQL(sdm.DB.execute(u"DELETE FROM PTARIH"_s));
    VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO PTARIH (TARIH) VALUES ('2026-03-05 00:00:00')"_s));
    QCOMPARE(sdm.ProgramDate(), QDate(2026, 3, 5));

    const QString templates = vp::dataPath(u"NAR"_s);
    QDir().mkpath(templates);
    for (const QString &name : { u"KASA"_s, u"SATIS"_s }) {
        TFFastReport3 form(sdm);
        // The query returns the template's own name, so the prepared text shows which template and
        // query made it.
        form.fr.queries.append({ u"Q1"_s, u"SELECT '"_s + name + u"' AS AD"_s, {} });
        Band *data = form.fr.findBand(u"MasterData1"_s);
        data->dataset = u"Q1"_s;
        form.fr.findObject(u"Memo4"_s)->text = u"[Q1.\"AD\"]"_s;
        QString error;
        QVERIFY2(form.SaveToFile(templates + u'/' + name + u".fr3"_s, &error), qPrintable(error));
    }

    vp::gui::installDayArchiveReportEngine(&sdm);
    // The engine was given a pointer to this module; the guard withdraws it even when a check
    // returns early.
    const auto uninstall = qScopeGuard([] { vp::gui::installDayArchiveReportEngine(nullptr); });
    vp::park::ArchiveDayReportsCommand(sdm);

    // The folder is day, month, year without separators: 5 March 2026 gives 05032026.
    const QString day = vp::dataPath(u"NAR\\05032026"_s);
    QCOMPARE(QDir(day).entryList({ u"*.fp3"_s }, QDir::Files, QDir::Name),
        (QStringList { u"KASA.fp3"_s, u"SATIS.fp3"_s }));
    for (const QString &name : { u"KASA"_s, u"SATIS"_s }) {
        PreparedReport prepared;
        QString error;
        QVERIFY2(prepared.loadFile(day + u'/' + name + u".fp3"_s, &error), qPrintable(error));
        QVERIFY(prepared.dump().contains(u"| Memo4 | "_s));
        QVERIFY(prepared.dump().contains(u" | "_s + name + u"\n"_s));
        ReportPreviewWidget preview;
        preview.setReport(prepared);
        QCOMPARE(preview.pageCount(), 1);
        QCOMPARE(preview.statusText(), u"Hazır - 1 / 1"_s);
    }
}

QTEST_MAIN(TestDayReports)
#include "tst_gui_dayreports.moc"
