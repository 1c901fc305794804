// The shared report runners: versions and the refresh from the FTP site (a real FTP server on
// 127.0.0.1 too), report rights, the action chooser by right level, a missing design, printing
// directly and page by page, the legacy entry's one transfer, and a design's detail query.
#include "platform/report/queryguard.h"
#include "remote/ftptransfer.h"
#include "tests/reports/runnersupport.h"
#include "tests/support/localftpserver.h"

#include <QFile>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::fastreport;
using namespace vp::report;

namespace {

// Creates the folder first, so callers may name a path whose folder doesn't exist yet. A failing
// QVERIFY returns from this helper only: the failure is recorded, but the calling test goes on.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

/// The texts the named object printed, in page order.
QStringList textsOf(const QString &dump, const QString &object)
{
    QStringList texts;
    for (const QString &line : dump.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u" | "_s);
        // Name in field 2, text in field 4; the size check keeps at(4) within range on shorter
        // lines.
        if (parts.size() >= 5 && parts.at(2) == object)
            texts << parts.at(4);
    }
    return texts;
}

// The transfer windows of the FTP routines, recorded.
struct FtpWindow : vp::remote::FtpWindow, vp::remote::FtpTransferView
{
    vp::remote::FtpTransfer t;
    // The window is also the view its transfer reports to, hence *this. Both live and end
    // together.
    FtpWindow(TFSDM &dm, const QString &programFolder)
        : t(dm, *this)
    {
        t.setProgramFolder(programFolder);
        // Any pause the transfer asks for takes no time in the tests.
        t.wait = [](int) {};
    }
    void addDone(const QString &) override { }
    // Only failures are kept; the test joins them into its failure text.
    void addFailed(const QString &line) override { failed << line; }
    void setStatus(const QString &) override { }
    vp::remote::FtpTransfer &transfer() override { return t; }
    QStringList failed;
};

// Hands out the recorded windows. The list window stays here so that a test can look at its
// failures afterwards, while an own window belongs to the caller.
struct FtpWindows : vp::remote::FtpWindowHost
{
    TFSDM &dm;
    QString folder;
    std::unique_ptr<FtpWindow> list;
    FtpWindows(TFSDM &m, const QString &f)
        : dm(m)
        , folder(f)
    {
    }
    vp::remote::FtpWindow &listWindow() override
    {
        // Each call replaces the window before it, so a reference from an earlier call is no
        // longer valid.
        list = std::make_unique<FtpWindow>(dm, folder);
        return *list;
    }
    std::unique_ptr<vp::remote::FtpWindow> ownWindow() override
    {
        return std::make_unique<FtpWindow>(dm, folder);
    }
};

} // namespace

// The tests write designs into the fixture's folders, start a report through ReportRunners and
// read the outcome from the recording host. Versions and rights live in the database settings, so
// most tests run on both engines; each builds a fixture of its own, so no setting passes from one
// to the next.
class TestReportRunners : public QObject
{
    Q_OBJECT
private slots:
    void replaceFileExt_data();
    void replaceFileExt();
    void refresh_data();
    void refresh();
    void refreshFromFtpSite_data() { engines(); }
    void refreshFromFtpSite();
    void chooserByLevel_data();
    void chooserByLevel();
    void reportRight_data() { engines(); }
    void reportRight();
    void missingDesign_data();
    void missingDesign();
    void printDirectly_data() { engines(); }
    void printDirectly();
    void pageByPage_data();
    void pageByPage();
    void legacyEntry_data() { engines(); }
    void legacyEntry();
    void detailQuery_data() { engines(); }
    void detailQuery();

private:
    // For the tests whose only variable is the engine. Those with more columns add the engine
    // column themselves.
    static void engines()
    {
        vp::test::addEngineColumn();
        for (const QString &engine : { u"sqlite"_s, u"postgres"_s })
            vp::test::newEngineRow(engine, "run");
    }
};

void TestReportRunners::replaceFileExt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("result");
    // The result is in upper case and only what follows the last point is replaced. An empty
    // extension drops the point too, so a.b.rpr becomes A.B.
    QTest::newRow("dropped") << u"a.b.rpr"_s << QString() << u"A.B"_s;
    QTest::newRow("no point") << u"name"_s << u".FR3"_s << u"NAME"_s;
    QTest::newRow("last point") << u"Ab.c.lst"_s << u".fr3"_s << u"AB.C.FR3"_s;
}

void TestReportRunners::replaceFileExt()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(QString, result);
    QCOMPARE(ReplaceFileExt(name, extension), result);
}

// The cases of the refresh decision: is the file there, which version is stored, and is the
// automatic refresh on. An empty stored version means that none was written at all.
void TestReportRunners::refresh_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<bool>("local");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("automatic");
    QTest::addColumn<bool>("downloads");
    QTest::addColumn<QString>("storedAfter");
    for (const QString &engine : { u"sqlite"_s, u"postgres"_s }) {
        // A file that is present without a stored version counts as current: nothing is
        // transferred and 1.0 is noted.
        vp::test::newEngineRow(engine, "first run")
            << true << QString() << u"1"_s << false << u"1.0"_s;
        // Switched off, the older 0.9 neither starts a transfer nor gets overwritten, so the
        // refresh can still happen once it is switched on.
        vp::test::newEngineRow(engine, "switched off")
            << true << u"0.9"_s << u"0"_s << false << u"0.9"_s;
        // 0.9 is below the 1.0 asked for, so the file is fetched and the stored version follows.
        vp::test::newEngineRow(engine, "older version")
            << true << u"0.9"_s << u"1"_s << true << u"1.0"_s;
        // Without a local file a transfer is needed, whatever the stored version.
        vp::test::newEngineRow(engine, "missing")
            << false << QString() << u"1"_s << true << u"1.0"_s;
    }
}

void TestReportRunners::refresh()
{
    QFETCH(QString, engine);
    QFETCH(bool, local);
    QFETCH(QString, stored);
    QFETCH(QString, automatic);
    QFETCH(bool, downloads);
    QFETCH(QString, storedAfter);
    VP_RUNNER_FIXTURE(fx, engine);
    TFSDM &sdm = *fx.sdm;
    const QString file = vp::dataPath(u"FR3\\A.FR3"_s);
    if (local)
        writeFile(file, "old");
    // Writing an empty text would not be the same as having no setting, so this case leaves it
    // out.
    if (!stored.isEmpty())
        sdm.WriteConfigValue(u"Rapor Versiyon"_s, u"A.FR3"_s, stored);
    sdm.WriteConfigValue(u"ftp"_s, u"Raporlari Otomatik ftp sitesinden guncelle"_s, automatic);
    vp::test::RecordingHost host;
    // Stands in for the FTP transfer: it puts the file where the runner looks for it and reports
    // success.
    host.download = [&file](const QString &) {
        writeFile(file, "new");
        return true;
    };
    ReportRunners runners(sdm, host);
    runners.RefreshReportFromFtp(u"A.FR3"_s, u"FR3"_s, u"1.0"_s);
    // The request names the file by its relative path with a backslash, and is made once or not at
    // all.
    QCOMPARE(host.downloads, downloads ? QStringList { u"FR3\\A.FR3"_s } : QStringList());
    // Without this the value could come from the cache rather than from what was written to the
    // database.
    sdm.ClearConfigCache();
    QCOMPARE(sdm.ReadConfigValue(u"Rapor Versiyon"_s, u"A.FR3"_s, u"?"_s), storedAfter);
}

// The same refresh with nothing faked in between: settings, FTP transfer, file and report all take
// part. The site and the local folder hold different texts in Memo4, so the preview shows which
// design was used.
void TestReportRunners::refreshFromFtpSite()
{
    QFETCH(QString, engine);
    // The local server needs this Python package; without it the test is skipped rather than
    // failed.
    if (!QFile::exists(u"/usr/lib/python3/dist-packages/pyftpdlib"_s))
        QSKIP("python3-pyftpdlib is not installed");
    VP_RUNNER_FIXTURE(fx, engine);
    TFSDM &sdm = *fx.sdm;
    QTemporaryDir serverDir;
    vp::test::LocalFtpServer server;
    QVERIFY(server.start(serverDir.path()));
    // The transfer reads its site and login from these settings, so they have to be written before
    // the report is started.
    sdm.WriteConfigValue(u"ftp params"_s, u"host II"_s, server.host());
    sdm.WriteConfigValue(u"ftp params"_s, u"username II"_s, server.user);
    sdm.WriteConfigValue(u"ftp params"_s, u"password II"_s, server.password);
    // The site's design prints its own text; the local copy is an older one.
    const QString site = serverDir.path() + u"/Tesma/Tesma/FR3/AQ1001.FR3"_s;
    QDir().mkpath(QFileInfo(site).path());
    vp::test::writeDesign(
        sdm, site, [](Report &r) { r.findObject(u"Memo4"_s)->text = u"sitedeki tasarım"_s; });
    vp::test::writeDesign(sdm, sdm.Fr3Folder() + u"AQ1001.FR3"_s,
        [](Report &r) { r.findObject(u"Memo4"_s)->text = u"eski tasarım"_s; });
    // Older than the 1.0 the run asks for, which is what sets off the refresh.
    sdm.WriteConfigValue(u"Rapor Versiyon"_s, u"AQ1001.FR3"_s, u"0.9"_s);

    vp::test::RecordingHost host;
    FtpWindows windows(sdm, vp::dataFolder() + u'/');
    // Hands the runner's request to the real transfer routine, with the recording windows in place
    // of the screen.
    host.download
        = [&](const QString &list) { return vp::remote::DownloadFtpFiles(sdm, windows, list); };
    fx.ui.answers = { true }; // the transfer's confirmation
    auto rows = vp::test::codes(sdm, { u"A"_s });
    ReportRunners runners(sdm, host);
    runners.RunFastReport(u"AQ1001.FR3"_s, rows.get());
    // A null list means that the list window was never asked for, so no transfer took place;
    // otherwise the failed lines are shown.
    QVERIFY2(windows.list && windows.list->failed.isEmpty(),
        qPrintable(windows.list ? windows.list->failed.join(u'|') : u"no transfer"_s));
    QCOMPARE(host.screens.previews.size(), 1);
    // The new text in the first preview proves that the transfer was finished before the design
    // was loaded.
    QCOMPARE(
        textsOf(host.screens.previews.first(), u"Memo4"_s), QStringList { u"sitedeki tasarım"_s });
    sdm.ClearConfigCache();
    QCOMPARE(sdm.ReadConfigValue(u"Rapor Versiyon"_s, u"AQ1001.FR3"_s, u"?"_s), u"1.0"_s);
}

// Each row gives the right level and the action the user picks, then how often the chooser, the
// preview and the designer should appear.
void TestReportRunners::chooserByLevel_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("choices");
    QTest::addColumn<int>("previews");
    QTest::addColumn<int>("designs");
    for (const QString &engine : { u"sqlite"_s, u"postgres"_s }) {
        // Below level 6 the chooser isn't shown, so the action is not used and the preview opens
        // directly.
        vp::test::newEngineRow(engine, "level 5 previews at once")
            << 5 << int(ActionNothing) << 0 << 1 << 0;
        vp::test::newEngineRow(engine, "level 6 show") << 6 << int(ActionShow) << 1 << 1 << 0;
        // At level 6 the print choice ends in a preview; printDirectly shows that the same choice
        // prints at level 7.
        vp::test::newEngineRow(engine, "level 6 print shows")
            << 6 << int(ActionPrint) << 1 << 1 << 0;
        // The chooser is shown once, and cancelling produces neither a preview nor a designer.
        vp::test::newEngineRow(engine, "level 6 Vazgeç") << 6 << int(ActionNothing) << 1 << 0 << 0;
        vp::test::newEngineRow(engine, "level 6 design") << 6 << int(ActionDesign) << 1 << 0 << 1;
    }
}

void TestReportRunners::chooserByLevel()
{
    QFETCH(QString, engine);
    QFETCH(int, level);
    QFETCH(int, action);
    QFETCH(int, choices);
    QFETCH(int, previews);
    QFETCH(int, designs);
    VP_RUNNER_FIXTURE(fx, engine);
    TFSDM &sdm = *fx.sdm;
    vp::test::writeDesign(sdm, sdm.Fr3Folder() + u"KASA.FR3"_s, vp::test::printsKodu);
    vp::loginState().rightLevel = level;
    // The text set here has to show up in the report's Kosullar object, and be gone from the
    // shared state once the run is over.
    vp::reportState().ReportCriteriaText = u"Tarih: bugün"_s;
    vp::reportState().ReportHeadingText = u"Kasa"_s;
    vp::test::RecordingHost host;
    host.action = action;
    auto rows = vp::test::codes(sdm, { u"K1"_s, u"K2"_s });
    ReportRunners runners(sdm, host);
    // The local file runs at its first version, without a transfer.
    runners.RunFastReport(u"KASA.FR3"_s, rows.get());
    // KASA.FR3 is there and has no stored version, the case that refresh calls a first run.
    QVERIFY(host.downloads.isEmpty());
    QCOMPARE(host.choices, choices);
    QCOMPARE(host.screens.previews.size(), previews);
    QCOMPARE(host.screens.designs.size(), designs);
    // Rows that cancel or open the designer have no preview, and first() on an empty list is not
    // allowed.
    if (previews) {
        const QString dump = host.screens.previews.first();
        QCOMPARE(textsOf(dump, u"Memo4"_s), (QStringList { u"K1"_s, u"K2"_s }));
        QCOMPARE(textsOf(dump, u"Kosullar"_s), QStringList { u"Tarih: bugün"_s });
        QCOMPARE(textsOf(dump, u"Yetkili"_s), QStringList { u"Ayşe Kasa"_s });
    }
    // Every path clears the criteria and the heading, and leaves no wrapper behind.
    QCOMPARE(vp::reportState().ReportCriteriaText, QString());
    QCOMPARE(vp::reportState().ReportHeadingText, QString());
    // Unlike the two texts above, the report's name stays after the run.
    QCOMPARE(vp::reportState().CurrentReportName, u"KASA.FR3"_s);
    // The runner holds its wrapper only while a report runs.
    QCOMPARE(runners.FFastReport3, nullptr);
}

// The right is checked only when the setting asks for it. The same report is therefore started
// before and after the setting is switched on, and a second report with the right shows that not
// everything is blocked.
void TestReportRunners::reportRight()
{
    QFETCH(QString, engine);
    VP_RUNNER_FIXTURE(fx, engine);
    TFSDM &sdm = *fx.sdm;
    vp::test::writeDesign(sdm, sdm.Fr3Folder() + u"KASA.FR3"_s, vp::test::printsKodu);
    vp::test::writeDesign(sdm, sdm.Fr3Folder() + u"GUN.FR3"_s, vp::test::printsKodu);
    // The group may list GUN.FR3 and not KASA.FR3.
    VP_VERIFY_SQL(
        sdm.DB.execute(u"INSERT INTO USERD (KODU, FORM, LISTE) VALUES ('KASA', 'KASA.FR3', 0)"_s));
    VP_VERIFY_SQL(
        sdm.DB.execute(u"INSERT INTO USERD (KODU, FORM, LISTE) VALUES ('KASA', 'GUN.FR3', 1)"_s));
    vp::test::RecordingHost host;
    ReportRunners runners(sdm, host);
    // runAbortable gives true when the call ran to its end and false when it was aborted. The
    // setting is not written yet, so LISTE 0 has no effect.
    QVERIFY(vp::runAbortable([&] { runners.RunFastReport(u"KASA.FR3"_s, nullptr); }));
    QCOMPARE(host.screens.previews.size(), 1);
    sdm.WriteConfigValue(u"Raporlar"_s, u"Menudeki Raporlar Liste Yetkisi Ile Sinirli"_s, u"1"_s);
    // The refusal aborts the run before any output, so the number of previews below stays at 1.
    QVERIFY(!vp::runAbortable([&] { runners.RunFastReport(u"KASA.FR3"_s, nullptr); }));
    QCOMPARE(fx.ui.messages.last(), u"KASA.FR3 raporunu almaya yetkili degilsiniz."_s);
    QCOMPARE(host.screens.previews.size(), 1);
    QVERIFY(vp::runAbortable([&] { runners.RunFastReport(u"GUN.FR3"_s, nullptr); }));
    QCOMPARE(host.screens.previews.size(), 2);
    // The entry with the logo applies the same right; otherwise it would be a way round the check.
    QVERIFY(!vp::runAbortable(
        [&] { runners.RunFastReportWithLogo(u"KASA.FR3"_s, {}, false, QString()); }));
    QVERIFY(host.screens.prints.isEmpty());
}

// The only thing that varies is the answer to the offer to create the missing design.
void TestReportRunners::missingDesign_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<bool>("create");
    for (const QString &engine : { u"sqlite"_s, u"postgres"_s }) {
        vp::test::newEngineRow(engine, "declined") << false;
        vp::test::newEngineRow(engine, "created") << true;
    }
}

void TestReportRunners::missingDesign()
{
    QFETCH(QString, engine);
    QFETCH(bool, create);
    VP_RUNNER_FIXTURE(fx, engine);
    TFSDM &sdm = *fx.sdm;
    sdm.WriteConfigValue(u"ftp"_s, u"Raporlari Otomatik ftp sitesinden guncelle"_s, u"0"_s);
    fx.ui.answers = { create };
    vp::test::RecordingHost host;
    ReportRunners runners(sdm, host);
    runners.RunFastReport(u"AQ1001.FR3"_s, nullptr);
    // The first message is the question itself; the hint checked further down comes only after a
    // yes.
    QCOMPARE(
        fx.ui.messages.first(), u"FR3 dizaynı bulunmadı; şimdi siz oluşturmak ister misiniz ? "_s);
    const QString path = sdm.Fr3Folder() + u"AQ1001.FR3"_s;
    // A declined offer leaves no empty design behind.
    QCOMPARE(QFileInfo::exists(path), create);
    // A new design goes to the designer and is not previewed in the same run.
    QCOMPARE(host.screens.designs.size(), create ? 1 : 0);
    QVERIFY(host.screens.previews.isEmpty());
    if (create) {
        QCOMPARE(fx.ui.messages.last(),
            u"Dizayn Dosyası Yaratıldı ; Rapor İçin FSDM.q tablosunu kullanınız..."_s);
        // Loaded again through a fresh wrapper, so the check reads what is on disk and not what
        // the designer had in memory.
        TFFastReport3 saved(sdm);
        QVERIFY(saved.LoadFromFile(path));
        QVERIFY(saved.fr.findObject(u"Memo4"_s));
    }
}

// Compares the entry's direct-print flag with the normal way through the chooser, on the same
// design and row.
void TestReportRunners::printDirectly()
{
    QFETCH(QString, engine);
    VP_RUNNER_FIXTURE(fx, engine);
    TFSDM &sdm = *fx.sdm;
    vp::test::writeDesign(sdm, sdm.Fr3Folder() + u"UYE.FR3"_s, vp::test::printsKodu);
    // At this level the chooser would be shown, so a choice count of 0 below comes from the flag
    // and not from the level.
    vp::loginState().rightLevel = 7;
    vp::test::RecordingHost host;
    auto rows = vp::test::codes(sdm, { u"U1"_s });
    ReportRunners runners(sdm, host);
    runners.RunFastReportSets(u"UYE.FR3"_s, { rows.get() }, true, false);
    QCOMPARE(host.choices, 0);
    QCOMPARE(host.screens.prints.size(), 1);
    // No printer was named, so the user gets the print dialog.
    QVERIFY(host.screens.prints.first().options.showDialog);
    QCOMPARE(textsOf(host.screens.prints.first().dump, u"Memo4"_s), QStringList { u"U1"_s });
    // Without the flag the chooser decides: "Yazdır" prints as well.
    host.action = ActionPrint;
    runners.RunFastReportSets(u"UYE.FR3"_s, { rows.get() }, false, false);
    QCOMPARE(host.choices, 1);
    // One print from the flag and one from the chooser.
    QCOMPARE(host.screens.prints.size(), 2);
    QVERIFY(host.screens.previews.isEmpty());
}

// One design name is printed a page at a time with a prompt for each sheet, any other in a single
// job. A page of 0 in the expected list stands for a job without a page range.
void TestReportRunners::pageByPage_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QList<int>>("pages");
    for (const QString &engine : { u"sqlite"_s, u"postgres"_s }) {
        vp::test::newEngineRow(engine, "ADISYON.FR3")
            << u"ADISYON.FR3"_s
            << QStringList { u"1/3 sayfayı takınız."_s, u"2/3 sayfayı takınız."_s,
                   u"3/3 sayfayı takınız."_s }
            << QList<int> { 1, 2, 3 };
        vp::test::newEngineRow(engine, "another name")
            << u"FIS.FR3"_s << QStringList() << QList<int> { 0 };
    }
}

void TestReportRunners::pageByPage()
{
    QFETCH(QString, engine);
    QFETCH(QString, name);
    QFETCH(QStringList, messages);
    QFETCH(QList<int>, pages);
    VP_RUNNER_FIXTURE(fx, engine);
    TFSDM &sdm = *fx.sdm;
    // One row a page: the data band is taller than half a page.
    vp::test::writeDesign(sdm, sdm.Fr3Folder() + name, [](Report &r) {
        // Called first, so that the height set next is the one that holds.
        vp::test::printsKodu(r);
        // Two bands of 700 don't fit on one page, so three rows make three pages.
        r.findBand(u"MasterData1"_s)->height = 700;
    });
    vp::test::RecordingHost host;
    auto rows = vp::test::codes(sdm, { u"S1"_s, u"S2"_s, u"S3"_s });
    ReportRunners runners(sdm, host);
    runners.RunFastReportWithLogo(name, { rows.get() }, true, u"Mutfak"_s);
    // Compared as a whole list, so the prompts must come in page order, and the second design must
    // show no message at all.
    QCOMPARE(fx.ui.messages, messages);
    QList<int> printed;
    for (const auto &p : host.screens.prints) {
        printed << p.options.fromPage;
        // A job covers a single page, or has 0 on both sides when the whole report goes out.
        QCOMPARE(p.options.toPage, p.options.fromPage);
        QCOMPARE(p.options.printerName, u"Mutfak"_s);
        QVERIFY(!p.options.showDialog);
        // Each job holds the complete three-page report; only the range picks the page to print.
        QCOMPARE(p.pages, 3);
    }
    QCOMPARE(printed, pages);
}

// Follows one file through three runs: a transfer that brings nothing, one that succeeds, and a
// run that needs none.
void TestReportRunners::legacyEntry()
{
    QFETCH(QString, engine);
    VP_RUNNER_FIXTURE(fx, engine);
    TFSDM &sdm = *fx.sdm;
    // This switches off the automatic refresh only: a missing file is still asked for, as the
    // first run shows.
    sdm.WriteConfigValue(u"ftp"_s, u"Raporlari Otomatik ftp sitesinden guncelle"_s, u"0"_s);
    vp::test::RecordingHost host;
    ReportRunners runners(sdm, host);
    QVERIFY(!vp::runAbortable([&] { runners.RaporHazirla(u"X.RPR"_s, u"2.0"_s); }));
    // One request carries both files, separated by a semicolon: the RPR file and the FR3 design of
    // the same base name.
    QCOMPARE(host.downloads, QStringList { u"RPR\\X.RPR;FR3\\X.FR3"_s });
    QCOMPARE(fx.ui.messages.last(), sdm.RprFolder() + u"X.RPR Dosyası Bulunamadı"_s);
    sdm.ClearConfigCache();
    // The question mark is the default, so no version was stored. A stored 2.0 would make the
    // missing file look up to date.
    QCOMPARE(sdm.ReadConfigValue(u"Rapor Versiyon"_s, u"X.RPR"_s, u"?"_s), u"?"_s);

    // Once there, the file is at the version asked, and an equal version needs no transfer.
    host.download = [](const QString &) {
        writeFile(vp::dataPath(u"RPR\\X.RPR"_s), "SELECT 1\r\n");
        return true;
    };
    QVERIFY(vp::runAbortable([&] { runners.RaporHazirla(u"X.RPR"_s, u"2.0"_s); }));
    sdm.ClearConfigCache();
    QCOMPARE(sdm.ReadConfigValue(u"Rapor Versiyon"_s, u"X.RPR"_s, u"?"_s), u"2.0"_s);
    QVERIFY(vp::runAbortable([&] { runners.RaporHazirla(u"X.RPR"_s, u"2.0"_s); }));
    // The failed first run and the successful second one each made a request; the third found 2.0
    // stored and made none.
    QCOMPARE(host.downloads.size(), 2);
}

// The design itself carries the detail query in its variables. The test checks how the details are
// grouped under their master rows, and then what happens to a query that isn't a plain read.
void TestReportRunners::detailQuery()
{
    QFETCH(QString, engine);
    VP_RUNNER_FIXTURE(fx, engine);
    TFSDM &sdm = *fx.sdm;
    // Writes a design with the given query and adds a detail band, since the base design has no
    // place to print the rows of frDB2.
    const auto design = [&](const QString &name, const QString &sql) {
        vp::test::writeDesign(sdm, sdm.Fr3Folder() + name, [&](Report &r) {
            vp::test::printsKodu(r);
            r.setVariable(u"SQLD"_s, sql);
            // MFIELD names the field of the master row and DFIELD the field of the query that has
            // to equal it: here KODU against K.
            r.setVariable(u"MFIELD"_s, u"KODU"_s);
            r.setVariable(u"DFIELD"_s, u"K"_s);
            Page &page = *r.pages.front();
            auto detail = std::make_unique<Band>();
            detail->kind = BandKind::DetailData;
            detail->name = u"DetailData1"_s;
            detail->dataset = u"frDB2"_s;
            detail->height = 15;
            auto memo = std::make_unique<ReportObject>();
            memo->name = u"Detay"_s;
            memo->width = 100;
            memo->height = 15;
            memo->text = u"[frDB2.\"N\"]"_s;
            // The memo goes into the band before the band itself is moved into the page; after
            // that move the pointer detail is empty.
            detail->objects.push_back(std::move(memo));
            auto at = std::find_if(page.bands.begin(), page.bands.end(),
                [](const auto &b) { return b->name == u"MasterData1"_s; });
            // Right behind the master band, so that the details belong to it and print after each
            // of its rows.
            page.bands.insert(at + 1, std::move(detail));
        });
    };
    // Two details for A, one for B and none for C, sorted by N.
    design(u"DETAY.FR3"_s,
        u"SELECT 'A' AS K, 1 AS N UNION ALL SELECT 'A', 2 UNION ALL SELECT 'B', 3 ORDER BY 2"_s);
    sdm.q.setCommandText(u"SELECT 'A' AS KODU UNION ALL SELECT 'B' UNION ALL SELECT 'C' "
                         u"ORDER BY 1"_s);
    sdm.q.open();
    vp::test::RecordingHost host;
    ReportRunners runners(sdm, host);
    runners.RunFastReport(u"DETAY.FR3"_s, &sdm.q);
    QCOMPARE(host.screens.previews.size(), 1);
    QStringList order;
    for (const QString &line : host.screens.previews.first().split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u" | "_s);
        // value() gives an empty text for a missing field, so short lines need no size check here.
        if (parts.value(2) == u"Memo4"_s || parts.value(2) == u"Detay"_s)
            order << parts.value(4);
    }
    // Each master is followed by its own details, and C is printed although it has none.
    QCOMPARE(order, (QStringList { u"A"_s, u"1"_s, u"2"_s, u"B"_s, u"3"_s, u"C"_s }));

    // A detail query that writes is not run; the report goes on without it.
    design(u"YAZAR.FR3"_s, u"DELETE FROM CONFIG"_s);
    // A count of the settings, with -1 if no row comes back.
    const auto configRows = [&sdm] {
        QSqlQuery q = sdm.DB.query(u"SELECT COUNT(*) FROM CONFIG"_s);
        return q.next() ? q.value(0).toInt() : -1;
    };
    const int before = configRows();
    runners.RunFastReport(u"YAZAR.FR3"_s, &sdm.q);
    // The refusal names the design's variable, SQLD, so the user can tell which query was meant.
    QVERIFY(fx.ui.messages.contains(refusedQueryMessage(u"SQLD"_s)));
    // Reading the run's settings may add rows; none went.
    QVERIFY(configRows() >= before);
    // The refused query costs the report only its details: the preview still opens, as the second
    // one of this test.
    QCOMPARE(host.screens.previews.size(), 2);
}

QTEST_GUILESS_MAIN(TestReportRunners)
#include "tst_reportrunners.moc"
