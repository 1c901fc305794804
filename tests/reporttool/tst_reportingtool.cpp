// The reporting tool's entries and its preview's data: a report to run by GUID (rights, SQL,
// standard reports only as one SELECT), by .rpr name from the central server, the download of
// the standard reports, the table wizard's SQL, and a preview over a million rows that reads
// one page.
#include "core/tddset.h"
#include "platform/report/prepared.h"
#include "platform/report/textmeasurer.h"
#include "reports/tool/reportingtool.h"
#include "reports/tool/reportpreviewdata.h"
#include "reports/tool/servermodesource.h"
#include "tests/reporttool/reporttoolsupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using vp::reporttool::ReportPreviewData;

namespace {

// Checks the report tool's entry points and the preview's data by seeding report rows with direct
// SQL, calling one function and comparing its result, the messages shown and the rows left behind.
// Local definitions live in NEMRASETUP and are reached through the fixture's `sdm->DB`; standard
// ones live in STD_REPORTS behind a second, central connection. Answers to questions are queued in
// `fx.ui.answers` before a call, and messages are taken from `fx.ui.messages` after it. The
// preview tests fill SATIR with computable values, so the expected rows follow from arithmetic on
// ID.
const QString Setup = u"NEMRASETUP"_s;

// The database name goes into the text because an identifier cannot be bound; all report values
// are bound, so quotes and Turkish letters need no escaping. Each row gets REPORTTYPE 1 and
// MODULEID 8, so a test that needs another module has to update the row afterwards.
void insertReport(vp::sql::SqlConnection &c, const QString &database, const QString &guid,
    const QString &title, const QString &sql, const QString &master = {},
    const QString &rprName = {}, const QVariant &gridDesign = QVariant())
{
    c.execute(u"INSERT INTO %1..RT_REPORTS ([GUID], TITLE, [SQL], MASTERGUID, RPRNAME, "
              "GRIDDESIGN, REPORTTYPE, MODULEID) VALUES (?, ?, ?, ?, ?, ?, 1, 8)"_s.arg(database),
        { guid, title, sql, master, rprName, gridDesign });
}

// The same GUID inserted in both databases stands for one report with a local and a central row;
// that pairing is what the load and download tests depend on.
const QString G1 = u"{10000000-0000-0000-0000-000000000001}"_s;
const QString G2 = u"{10000000-0000-0000-0000-000000000002}"_s;

/// SATIR with `rows` rows: ID 1..rows, GRUP ID mod 7, TUTAR ID / 4.
void createRows(vp::sql::SqlConnection &c, int rows)
{
    // The column order matters: the wizard test expects ID, GRUP, TUTAR in just this order.
    c.execute(u"CREATE TABLE SATIR (ID INT NOT NULL PRIMARY KEY, GRUP INT, TUTAR FLOAT)"_s);
    if (c.settings().engine == vp::sql::Engine::PostgreSQL) {
        // Dividing by 4.0 keeps fractions: IDs 30, 29 and 28 give 7.5, 7.25 and 7.0. Integer
        // division would give 7 for all three, and the descending sort test would have no defined
        // order.
        c.native(u"INSERT INTO satir SELECT g, g % 7, g / 4.0 FROM generate_series(1, %1) g"_s.arg(
            rows));
    } else {
        // The recursion starts at 1 and adds a row while X is below the limit, so 3 gives 1, 2, 3.
        // It yields one row even for a limit of 0, where generate_series yields none; callers must
        // pass at least 1 to get the same table on both engines.
        c.native(u"WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < %1) "
                 "INSERT INTO SATIR SELECT X, X % 7, X / 4.0 FROM N"_s.arg(rows));
    }
}

} // namespace

// Qt Test calls each `_data` slot before its test and runs the test once per row, which is where
// QFETCH finds the engine. Each run builds its own fixture, and the absolute row counts compared
// below hold only if its report table starts empty.
class TestReportingTool : public QObject
{
    Q_OBJECT

private slots:
    void reportToRun_data() { vp::test::engineRows("run"); }
    void reportToRun()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        auto &c = fx.sdm->DB;
        VP_VERIFY_SQL(insertReport(c, Setup, G1, u"Satış"_s, u"SELECT 1 AS N"_s));
        // A query of one blank must count as no SQL at all, just as an empty one would.
        VP_VERIFY_SQL(insertReport(c, Setup, G2, u"Boş"_s, u" "_s));
        // Rights refer to a report by REPORTID, not by GUID, so the number the database assigned
        // has to be read back first.
        const int id
            = c.scalar(u"SELECT REPORTID FROM NEMRASETUP..RT_REPORTS WHERE [GUID] = ?"_s, { G1 })
                  .toInt();
        // RIGHTS 0 is the denial. MUDUR gets no row at all, and the load below shows that a
        // missing row does not deny.
        VP_VERIFY_SQL(c.execute(u"INSERT INTO NEMRASETUP..RT_USERRIGHTS (USERCODE, RIGHTS, "
                                "REPORTID) VALUES ('KASA', 0, ?)"_s,
            { id }));

        auto d = vp::reporttool::LoadReportToRun(*fx.sdm, G1, c, nullptr, u"MUDUR"_s);
        QVERIFY(d);
        QCOMPARE(d->ReportCaption(), u"Satış"_s);
        // A rights code hidden from the report cannot run it by its GUID either.
        QVERIFY(!vp::reporttool::LoadReportToRun(*fx.sdm, G1, c, nullptr, u"KASA"_s));
        // Taking the message out of the list keeps a later check from passing on text left by an
        // earlier call.
        QCOMPARE(fx.ui.messages.takeLast(), u"Bu raporu çalıştırma yetkiniz yok."_s);
        // KASA has no rights row for this report, so the refusal can only come from its blank SQL.
        QVERIFY(!vp::reporttool::LoadReportToRun(*fx.sdm, G2, c, nullptr, u"KASA"_s));
        QCOMPARE(fx.ui.messages.takeLast(), u"Raporun Sql i yok!"_s);

        // A standard report from the central server runs only as one SELECT.
        vp::test::CentralServer central(fx);
        auto &s = *central.connection;
        VP_VERIFY_SQL(insertReport(s, u"STD_REPORTS"_s, G1, u"Standart"_s,
            u"SELECT 1 AS N; DELETE FROM NEMRASETUP..RT_REPORTS"_s));
        // G1 now exists in both databases and its local row is runnable, so a null result shows
        // that the central row is the one judged and that there is no fall back to the local one.
        // The count of 2 afterwards shows that the DELETE was not run.
        QVERIFY(!vp::reporttool::LoadReportToRun(*fx.sdm, G1, c, &s, QString()));
        QVERIFY(fx.ui.messages.takeLast().contains(u"SELECT"_s));
        QCOMPARE(vp::test::reportRows(c, Setup), 2);
        VP_VERIFY_SQL(s.execute(u"UPDATE STD_REPORTS..RT_REPORTS SET [SQL] = 'SELECT 2 AS N'"_s));
        // Only the SQL text differs from the refused call, which ties the refusal to the second
        // statement. DatabaseName then tells which of the two G1 rows was loaded.
        d = vp::reporttool::LoadReportToRun(*fx.sdm, G1, c, &s, QString());
        QVERIFY(d);
        QCOMPARE(d->DatabaseName, u"STD_REPORTS"_s);
    }

    void centralReportsComeLocal_data() { vp::test::engineRows("central"); }
    void centralReportsComeLocal()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        vp::test::CentralServer central(fx);
        auto &c = fx.sdm->DB;
        auto &s = *central.connection;
        const QString g3 = u"{10000000-0000-0000-0000-000000000003}"_s;
        VP_VERIFY_SQL(insertReport(s, u"STD_REPORTS"_s, G1, u"Kasa"_s, u"SELECT 1 AS N"_s,
            u"{M1}"_s, u"KASA.RPR"_s, u""_s));
        VP_VERIFY_SQL(insertReport(
            s, u"STD_REPORTS"_s, G2, u"Merkez Başlığı"_s, u"SELECT 2 AS N"_s, u"{M2}"_s));
        // G2 differs from its central row in title, SQL and master. After the download only
        // MASTERGUID has the central value {M2}; the local title and SQL must survive.
        VP_VERIFY_SQL(insertReport(c, Setup, G2, u"Yerel Başlık"_s, u"SELECT 3 AS N"_s, u"{M0}"_s));
        VP_VERIFY_SQL(insertReport(s, u"STD_REPORTS"_s, g3, u"Başka"_s, u"SELECT 4 AS N"_s));
        // Moves the third report out of module 8, so the download for module 8 has to pass it
        // over.
        VP_VERIFY_SQL(s.execute(
            u"UPDATE STD_REPORTS..RT_REPORTS SET MODULEID = 9 WHERE [GUID] = ?"_s, { g3 }));
        // A standard report whose SQL is not one SELECT is never taken in.
        VP_VERIFY_SQL(insertReport(s, u"STD_REPORTS"_s, u"{10000000-0000-0000-0000-000000000004}"_s,
            u"Kötü"_s, u"SELECT 1 AS N; DELETE FROM NEMRASETUP..RT_REPORTS"_s, {}, u"KOTU.RPR"_s));

        // Not confirmed: nothing changes.
        QCOMPARE(vp::reporttool::DownloadStandardReports(*fx.sdm, s, c, 8), -1);
        QCOMPARE(vp::test::reportRows(c, Setup), 1);
        // Both later downloads run on these two answers; nothing is queued between them.
        fx.ui.answers << true << true;
        int inserted = 0;
        VP_VERIFY_SQL(inserted = vp::reporttool::DownloadStandardReports(*fx.sdm, s, c, 8));
        // Only G1 counts: G2 was already there and is merely updated, the third report belongs to
        // module 9, and the one with two statements is refused.
        QCOMPARE(inserted, 1);
        QCOMPARE(
            fx.ui.messages.takeLast(), u"Sorgusu tek bir SELECT olmayan raporlar alınmadı: Kötü"_s);
        QVariantMap row = vp::test::reportRow(c, Setup, G1);
        QCOMPARE(row.value(u"TITLE"_s).toString(), u"Kasa"_s);
        QCOMPARE(row.value(u"RPRNAME"_s).toString(), u"KASA.RPR"_s);
        QVERIFY(row.value(u"GRIDDESIGN"_s).isNull());
        row = vp::test::reportRow(c, Setup, G2);
        QCOMPARE(row.value(u"MASTERGUID"_s).toString(), u"{M2}"_s);
        QCOMPARE(row.value(u"TITLE"_s).toString(), u"Yerel Başlık"_s);
        QCOMPARE(row.value(u"SQL"_s).toString(), u"SELECT 3 AS N"_s);
        // A repeat finds G1 by its GUID and inserts nothing, so downloading twice makes no
        // duplicates.
        VP_VERIFY_SQL(inserted = vp::reporttool::DownloadStandardReports(*fx.sdm, s, c, 8));
        QCOMPARE(inserted, 0);
        QCOMPARE(vp::test::reportRows(c, Setup), 2);
        // Loading by name reports a refused query by throwing, unlike LoadReportToRun, which
        // returns null and shows a message. The count after it shows that no row was saved before
        // the throw.
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError,
            vp::reporttool::LoadReportByName(*fx.sdm, c, &s, u"KOTU.RPR"_s, true));
        QCOMPARE(vp::test::reportRows(c, Setup), 2);

        // A definition only the central server holds is saved locally under its GUID; the next
        // lookup finds the local copy.
        VP_VERIFY_SQL(c.execute(u"DELETE FROM NEMRASETUP..RT_REPORTS WHERE [GUID] = ?"_s, { G1 }));
        std::unique_ptr<TCrvReportDesigner> d;
        // The two calls differ only in the last argument: with false a report missing locally
        // stays missing although the central connection is given, with true it is fetched and
        // saved.
        VP_VERIFY_SQL(d = vp::reporttool::LoadReportByName(*fx.sdm, c, &s, u"KASA.RPR"_s, false));
        QVERIFY(!d);
        VP_VERIFY_SQL(d = vp::reporttool::LoadReportByName(*fx.sdm, c, &s, u"KASA.RPR"_s, true));
        QVERIFY(d);
        QCOMPARE(GuidText(d->ReportId), G1);
        QCOMPARE(d->DatabaseName, Setup);
        QCOMPARE(vp::test::reportRow(c, Setup, G1).value(u"TITLE"_s).toString(), u"Kasa"_s);
        // With the central table empty, the next hit can only come from the local row.
        VP_VERIFY_SQL(s.execute(u"DELETE FROM STD_REPORTS..RT_REPORTS"_s));
        VP_VERIFY_SQL(d = vp::reporttool::LoadReportByName(*fx.sdm, c, &s, u"KASA.RPR"_s, true));
        QVERIFY(d);
    }

    void wizardSql_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("sorts");
        QTest::addColumn<QString>("sql");
        // The comparison is exact, including the CRLF pairs and the two blanks after the field
        // list. Without sorts there is no ORDER BY line.
        QTest::newRow("plain") << QStringList { u"ID"_s, u"AD"_s } << QStringList()
                               << u"SELECT TOP 100 PERCENT \r\n     ID, AD  \r\nFROM SATIS"_s;
        // Names with a blank, a comma or a quote are put in double quotes and an inner quote is
        // doubled, so X"Y becomes "X""Y"; plain names such as ID stay bare.
        QTest::newRow("quoted names")
            << QStringList { u"MUSTERI ADI"_s, u"A,B"_s, u"X\"Y"_s } << QStringList()
            << u"SELECT TOP 100 PERCENT \r\n     \"MUSTERI ADI\", \"A,B\", \"X\"\"Y\"  \r\nFROM "
               "SATIS"_s;
        // Empty sort entries are skipped and the rest keep their order. AD is sorted by though it
        // is not among the selected fields.
        QTest::newRow("sorted")
            << QStringList { u"ID"_s } << QStringList { QString(), u"AD"_s, QString(), u"ID"_s }
            << u"SELECT TOP 100 PERCENT \r\n     ID  \r\nFROM SATIS\r\nORDER BY AD, ID"_s;
    }
    void wizardSql()
    {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, sorts);
        QFETCH(QString, sql);
        QCOMPARE(vp::reporttool::TableWizardSql(u"SATIS"_s, fields, sorts), sql);
    }

    void wizardTables_data() { vp::test::engineRows("wizard"); }
    void wizardTables()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        VP_VERIFY_SQL(createRows(fx.sdm->DB, 3));
        QStringList tables;
        VP_VERIFY_SQL(tables = vp::reporttool::WizardTableNames(fx.sdm->DB));
        QVERIFY(tables.contains(u"SATIR"_s));
        QCOMPARE(vp::reporttool::WizardFieldNames(fx.sdm->DB, u"SATIR"_s),
            (QStringList { u"ID"_s, u"GRUP"_s, u"TUTAR"_s }));
        // An unknown table gives an empty list, not an exception.
        QVERIFY(vp::reporttool::WizardFieldNames(fx.sdm->DB, u"YOK"_s).isEmpty());
        // Runs the generated text, TOP clause included, on each engine; sorted by ID, the first
        // value is 1.
        QCOMPARE(
            fx.sdm->DB.scalar(vp::reporttool::TableWizardSql(u"SATIR"_s, { u"ID"_s }, { u"ID"_s }))
                .toInt(),
            1);
    }

    void millionRowsReadOnePage_data() { vp::test::engineRows("million"); }
    void millionRowsReadOnePage()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        VP_VERIFY_SQL(createRows(fx.sdm->DB, 1000000));
        auto d = fx.newDefinition(u"Satırlar"_s);
        d->SetReportSqlText(u"SELECT ID, GRUP, TUTAR FROM SATIR"_s);
        // The key field is what puts the preview into server mode; the tests that leave it empty
        // get all rows at once.
        d->setKeyFields(u"ID"_s);
        ReportPreviewData preview(*fx.sdm);
        VP_VERIFY_SQL(preview.start(ReportPreviewData::copyOf(*d), d.get(), u" GRUP = 3 "_s));
        QVERIFY(preview.serverMode());
        vp::reporttool::ServerModeDataSource *pages = preview.serverData();
        QCOMPARE(pages->pagesRead(), 1);
        // IDs with GRUP 3 are 3, 10, 17 and so on, 142857 rows in all, yet the row count equals
        // one page: it tells what has been loaded, not what matches.
        QCOMPARE(pages->rowCount(), pages->pageSize());
        QCOMPARE(pages->value(0, 0).toInt(), 3);
        QCOMPARE(pages->value(1, 0).toInt(), 10);
        QCOMPARE(preview.view()->columnCount(), 3);
        // The filter's WHERE changes what the pages read.
        VP_VERIFY_SQL(preview.refilter(u" ID > 999990 "_s));
        QCOMPARE(pages->pagesRead(), 1);
        QCOMPARE(pages->rowCount(), 10);
    }

    void gridSortAndFilter_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("keys");
        // Each engine runs twice, without a key field for all rows and with ID for pages, because
        // sort and filter must give the same result in both modes.
        for (const char *engine : { "sqlite", "postgres" }) {
            QTest::newRow(qPrintable(u"%1/all rows"_s.arg(QLatin1String(engine))))
                << QString::fromLatin1(engine) << QString();
            QTest::newRow(qPrintable(u"%1/pages"_s.arg(QLatin1String(engine))))
                << QString::fromLatin1(engine) << u"ID"_s;
        }
    }
    void gridSortAndFilter()
    {
        QFETCH(QString, engine);
        QFETCH(QString, keys);
        VP_TOOL_FIXTURE(fx, engine);
        VP_VERIFY_SQL(createRows(fx.sdm->DB, 30));
        auto d = fx.newDefinition(u"Satırlar"_s);
        d->SetReportSqlText(u"SELECT ID, GRUP, TUTAR FROM SATIR"_s);
        d->setKeyFields(keys);
        ReportPreviewData preview(*fx.sdm);
        VP_VERIFY_SQL(preview.start(ReportPreviewData::copyOf(*d), nullptr, u" ID > 5 "_s));
        // Reads whichever store is in use; `serverData()` is null when all rows are held. In page
        // mode only loaded rows are seen, so the row count here has to fit in one page.
        const auto ids = [&] {
            QList<int> out;
            if (auto *pages = preview.serverData()) {
                for (int r = 0; r < pages->rowCount(); ++r)
                    out << pages->value(r, 0).toInt();
            } else {
                TDDSet *rows = preview.allRows();
                for (int r = 0; r < rows->recordCount(); ++r)
                    out << rows->valueAt(r, 0).toInt();
            }
            return out;
        };
        // Sorted by the database, within the criteria.
        VP_VERIFY_SQL(preview.sortBy(u"TUTAR"_s, vp::reporttool::GridSortOrder::Descending));
        // TUTAR is ID / 4, so its descending order is that of ID; the criteria leave IDs 6 to 30,
        // which is 25 rows.
        QCOMPARE(ids().mid(0, 3), (QList<int> { 30, 29, 28 }));
        QCOMPARE(ids().size(), 25);
        // Filtered by the database; the sort stays.
        vp::reporttool::GridFilterCondition group;
        group.field = u"GRUP"_s;
        group.type = vp::report::FieldType::Integer;
        group.value = 2;
        // Adding a condition changes only the filter tree; the rows follow when `applyGrid` runs.
        preview.gridFilter.root.addCondition(group);
        VP_VERIFY_SQL(preview.applyGrid());
        // IDs with remainder 2 by 7 are 2, 9, 16, 23 and 30; the criteria ID > 5 still hold and
        // drop the 2.
        QCOMPARE(ids(), (QList<int> { 30, 23, 16, 9 }));
        // A value that is no number for a number column is refused; the rows stay.
        vp::reporttool::GridFilterCondition bad = group;
        bad.field = u"TUTAR"_s;
        bad.type = vp::report::FieldType::Float;
        bad.value = u"on iki"_s;
        // The refused condition stays in the filter tree after the throw; what is kept is the
        // rows, and in page mode the page count too.
        preview.gridFilter.root.addCondition(bad);
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, preview.applyGrid());
        QCOMPARE(ids(), (QList<int> { 30, 23, 16, 9 }));
        if (preview.serverData())
            QCOMPARE(preview.serverData()->pagesRead(), 1);
    }

    void viewsAndDesigns_data() { vp::test::engineRows("views"); }
    void viewsAndDesigns()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        VP_VERIFY_SQL(createRows(fx.sdm->DB, 20));
        auto d = fx.newDefinition(u"Gruplar"_s);
        d->SetReportSqlText(u"SELECT ID, GRUP, TUTAR FROM SATIR"_s);
        // The array counts from 0 and the view slots from 1, so index 2 is slot 3. The old caption
        // is there to be overwritten.
        d->PreviewCaption[2] = u"Eski Adı"_s;
        d->LoadViews = true;
        // The definition needs its row in RT_REPORTS before a view is saved, since the view's
        // title is later read back from that row.
        VP_VERIFY_SQL(d->SaveReport());
        ReportPreviewData preview(*fx.sdm);
        // The preview works on a copy and also gets the original, which is how `saveView` can
        // update the caption in `d`. GRUP = 1 matches IDs 1, 8 and 15 of the 20.
        VP_VERIFY_SQL(preview.start(ReportPreviewData::copyOf(*d), d.get(), u" GRUP = 1 "_s));
        QVERIFY(!preview.serverMode());
        QCOMPARE(preview.allRows()->recordCount(), 3);

        // Saving into slot 3 names it "Görünüm 3" in both definitions and in the table.
        QVERIFY(!preview.viewSaved(3));
        preview.view()->columnByField(u"GRUP"_s)->visible = false;
        preview.view()->columnByField(u"TUTAR"_s)->caption = u"Tutar"_s;
        preview.pageSettings.landscape = false;
        VP_VERIFY_SQL(preview.saveView(3));
        QVERIFY(preview.viewSaved(3));
        QCOMPARE(d->PreviewCaption[2], u"Görünüm 3"_s);
        QCOMPARE(vp::test::reportRow(fx.sdm->DB, Setup, GuidText(d->ReportId))
                     .value(u"VIEW3_TITLE"_s)
                     .toString(),
            u"Görünüm 3"_s);
        // Every saved setting is turned to another value first, so the restore has to bring each
        // one back to pass.
        preview.view()->columnByField(u"GRUP"_s)->visible = true;
        preview.view()->columnByField(u"TUTAR"_s)->caption = u"Başka"_s;
        preview.pageSettings.landscape = true;
        QVERIFY(preview.restoreView(3));
        QVERIFY(!preview.view()->columnByField(u"GRUP"_s)->visible);
        QCOMPARE(preview.view()->columnByField(u"TUTAR"_s)->caption, u"Tutar"_s);
        QVERIFY(!preview.pageSettings.landscape);
        // Slot 1 was never saved, so restoring it reports false.
        QVERIFY(!preview.restoreView(1));

        // The design page: a built laser design over the filtered rows; no own design yet.
        vp::report::FixedTextMeasurer measurer;
        vp::report::PreparedReport out;
        QString error;
        QVERIFY2(preview.prepareDesign(tcrvRTDynLaser, measurer, out, &error), qPrintable(error));
        QVERIFY(!out.pages.empty());
        QVERIFY(out.dump().contains(u"Tutar"_s));
        QVERIFY(!preview.prepareDesign(tcrvRTCustom, measurer, out, &error));
        const vp::GridTable table = preview.gridTable();
        // The table follows the restored view: the hidden GRUP is left out and TUTAR carries its
        // saved caption.
        QCOMPARE(table.captions, (QStringList { u"ID"_s, u"Tutar"_s }));
        QCOMPARE(table.values.size(), 3);
    }
};

// The guiless main starts no GUI application, so nothing reached from these tests may need fonts
// or windows; the layout test passes in its own text measurer.
QTEST_GUILESS_MAIN(TestReportingTool)
#include "tst_reportingtool.moc"
