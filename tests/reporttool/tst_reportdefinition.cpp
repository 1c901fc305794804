// Report definitions in RT_REPORTS: create, save, load, copy, import from .rpr files, rights,
// and the copy sent to the central report server.
#include "platform/report/designfile.h"
#include "reports/tool/tcrvreportdesigner.h"
#include "tests/reporttool/reporttoolsupport.h"
#include "tests/support/failingstatement.h"
#include "tests/support/testdata.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

using namespace Qt::StringLiterals;
using vp::test::ToolFixture;

namespace {

// Checks stored report definitions by saving them, reading the rows straight from the table, and
// loading them into a second object. A slot named x_data fills the rows for the slot x, and where
// those rows name engines, x builds its own fixture for each of them. fill supplies the content,
// compareRow holds a row against a definition, and compareDefinitions holds two definitions
// against each other. Copying, macro expansion and the reading of .rpr files are tested without a
// database, on a module that has just a scripted user interaction. The sending tests add a second
// database as the central server.
const QString Setup = u"NEMRASETUP"_s;

/// A definition with every stored property set, texts with Turkish letters and quotes.
void fill(TCrvReportDesigner &d)
{
    // The apostrophes here and in the SQL text would end a string literal early if a save put them
    // into its statement unescaped. ReportId and ModuleId are not set by this helper; a definition
    // needs both from its creator.
    d.setReportCaption(u"Günlük Satış 'Özet'"_s);
    d.setMasterGuid(QUuid::fromString(u"{11111111-2222-3333-4444-555555555555}"_s));
    d.setKeyFields(u"ID"_s);
    d.setGridStyleName(u"Standart"_s);
    d.setDefaultReportType(tcrvRTDynLaser);
    d.RprName = u"GUNLUK.RPR"_s;
    d.SetReportSqlText(u"SELECT ID, AD\nFROM KARTLAR\nWHERE AD LIKE 'Ş%'"_s);
    // The layout begins with the UTF-8 byte-order mark. The column holds the text without it, yet
    // a load must give the same bytes back, mark included.
    d.GridDesign = QByteArrayLiteral("\xEF\xBB\xBF[AD]\r\nCaption=Adı\r\n\r\n");
    vp::report::Report design;
    design.datasets = { u"MasterDataSet"_s };
    auto page = std::make_unique<vp::report::Page>();
    page->name = u"Page1"_s;
    design.pages.push_back(std::move(page));
    // The design is written by writeDesignXml itself, so that saveLoadRoundTrip can parse the
    // stored text, write it again and expect identical bytes.
    d.FastReportDesign = vp::report::writeDesignXml(design);
    d.PreviewDesign = "[Page]\r\nOrientation=1\r\n";
    d.PivotDesign = "pivot layout ğüş";
    d.LoadViews = true;
    for (int i = 0; i < 5; ++i) {
        // Each view text is 21 bytes long, clear of the lengths around ten at which short content
        // is dropped on a save or skipped by a copy.
        d.Preview[i] = u"view %1 içeriği ...."_s.arg(i + 1).toUtf8();
        d.PreviewCaption[i] = u"Görünüm %1"_s.arg(i + 1);
    }
}

// A failed QCOMPARE by default returns from this helper alone, and the calling test runs on with
// the failure recorded. New, Modified, DatabaseName, LoadViews and the connections are not
// compared; tests that care about them check them separately.
void compareDefinitions(const TCrvReportDesigner &a, const TCrvReportDesigner &b)
{
    QCOMPARE(a.ReportId, b.ReportId);
    QCOMPARE(a.MasterGuid(), b.MasterGuid());
    QCOMPARE(a.ReportCaption(), b.ReportCaption());
    QCOMPARE(a.KeyFields(), b.KeyFields());
    QCOMPARE(a.GridStyleName(), b.GridStyleName());
    QCOMPARE(a.DefaultReportType(), b.DefaultReportType());
    QCOMPARE(a.RprName, b.RprName);
    QCOMPARE(a.ModuleId, b.ModuleId);
    QCOMPARE(a.ReportSqlText(), b.ReportSqlText());
    QCOMPARE(a.GridDesign, b.GridDesign);
    QCOMPARE(a.FastReportDesign, b.FastReportDesign);
    QCOMPARE(a.PreviewDesign, b.PreviewDesign);
    QCOMPARE(a.PivotDesign, b.PivotDesign);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(a.Preview[i], b.Preview[i]);
        QCOMPARE(a.PreviewCaption[i], b.PreviewCaption[i]);
    }
}

/// Every column a save writes, as the row must hold it.
void compareRow(const QVariantMap &row, const TCrvReportDesigner &d)
{
    // This has to come first: value() on an empty map gives invalid variants, which convert to
    // empty text and zero and could pass for the fields of an empty definition.
    QVERIFY(!row.isEmpty());
    // GUID columns are text, so both sides use the form GuidText gives, which is also the key by
    // which the tests look rows up.
    QCOMPARE(row.value(u"GUID"_s).toString(), GuidText(d.ReportId));
    QCOMPARE(row.value(u"MASTERGUID"_s).toString(), GuidText(d.MasterGuid()));
    QCOMPARE(row.value(u"TITLE"_s).toString(), d.ReportCaption());
    QCOMPARE(row.value(u"KEYFIELDS"_s).toString(), d.KeyFields());
    QCOMPARE(row.value(u"MODULEID"_s).toInt(), d.ModuleId);
    QCOMPARE(row.value(u"SQL"_s).toString(), d.ReportSqlText());
    // The report type is compared with a constant, not with a property of the definition: each row
    // checked here must hold 1.
    QCOMPARE(row.value(u"REPORTTYPE"_s).toInt(), 1);
    QCOMPARE(row.value(u"RPRNAME"_s).toString(), d.RprName);
    // The layout's byte-order mark is no part of the column's text.
    QCOMPARE("\xEF\xBB\xBF" + row.value(u"GRIDDESIGN"_s).toString().toUtf8(), d.GridDesign);
    // A NULL column reads as empty text and so equals an empty design. The layout above is
    // different: the mark is put in front of the column's text, so a definition passed here needs
    // a GridDesign that begins with one.
    QCOMPARE(row.value(u"FRDESIGN"_s).toString().toUtf8(), d.FastReportDesign);
    QCOMPARE(row.value(u"PAGEDESIGN"_s).toString().toUtf8(), d.PreviewDesign);
    QCOMPARE(row.value(u"PIVOTDESIGN"_s).toString().toUtf8(), d.PivotDesign);
    QCOMPARE(row.value(u"STYLESNAME"_s).toString(), d.GridStyleName());
    QCOMPARE(row.value(u"DEFAULTFORMAT"_s).toInt(), int(d.DefaultReportType()));
    for (int i = 0; i < 5; ++i) {
        // Views count from 0 in the definition and from 1 in the column names: Preview[2] belongs
        // to VIEW3.
        QCOMPARE(row.value(u"VIEW%1"_s.arg(i + 1)).toString().toUtf8(), d.Preview[i]);
        QCOMPARE(row.value(u"VIEW%1_TITLE"_s.arg(i + 1)).toString(), d.PreviewCaption[i]);
    }
}

// Writes the lines as UTF-8 with a byte-order mark and CRLF line ends, the last line included. The
// QFile closes on return, so the content is complete before an import opens the path. If the file
// cannot be created the result is an empty path, which ImportRprFile refuses.
QString writeRpr(const QTemporaryDir &dir, const QString &name, const QStringList &lines)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("\xEF\xBB\xBF" + lines.join(u"\r\n"_s).toUtf8() + "\r\n");
    return path;
}

} // namespace

class TestReportDefinition : public QObject
{
    Q_OBJECT

private slots:
    void saveLoadRoundTrip_data() { vp::test::engineRows("round-trip"); }
    void saveLoadRoundTrip()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        auto d = fx.newDefinition(u"ilk"_s);
        QVERIFY(d->New);
        // The caption given to newDefinition does not count as a change; the setters called by
        // fill do.
        QVERIFY(!d->Modified);
        fill(*d);
        QVERIFY(d->Modified);
        VP_VERIFY_SQL(d->SaveReport());
        QVERIFY(!d->New);
        QVERIFY(!d->Modified);
        // Reading the table directly keeps a save and a load that both lose the same field from
        // hiding each other.
        compareRow(vp::test::reportRow(fx.sdm->DB, Setup, GuidText(d->ReportId)), *d);

        // A separate object is used, so whatever it holds afterwards came from the row and not
        // from the definition that was saved.
        TCrvReportDesigner loaded(*fx.sdm);
        loaded.Cnn = &fx.sdm->DB;
        loaded.CnnList = &fx.sdm->DB;
        QVERIFY(loaded.LoadReport(GuidText(d->ReportId), true));
        QVERIFY(!loaded.Modified);
        QVERIFY(!loaded.New);
        compareDefinitions(loaded, *d);
        QVERIFY(fx.ui.messages.isEmpty());

        // The design comes back as the same design.
        vp::report::Report design;
        QVERIFY(loaded.PrepareFastReport(design));
        QCOMPARE(vp::report::writeDesignXml(design), d->FastReportDesign);

        // A loaded definition saves into its own row.
        loaded.setReportCaption(u"ikinci"_s);
        // Of the views just this one changes. The stored VIEW3 then differs from what fill wrote,
        // and the last part of the test uses it to see whether a save without views left it alone.
        loaded.Preview[2] = "değişen görünüm";
        VP_VERIFY_SQL(loaded.SaveReport());
        // The count stays at 1 because the loaded definition is not new: its save updates the row
        // with its GUID instead of inserting another.
        QCOMPARE(vp::test::reportRows(fx.sdm->DB, Setup), 1);
        compareRow(vp::test::reportRow(fx.sdm->DB, Setup, GuidText(d->ReportId)), loaded);

        // Without views a load leaves them, and a save does not write them.
        TCrvReportDesigner plain(*fx.sdm);
        plain.Cnn = plain.CnnList = &fx.sdm->DB;
        QVERIFY(plain.LoadReport(GuidText(d->ReportId), false));
        QVERIFY(plain.Preview[2].isEmpty());
        VP_VERIFY_SQL(plain.SaveReport());
        // Preview[2] of plain is empty at its save, so had the save written the views, VIEW3 would
        // now have lost the text stored from loaded.
        QCOMPARE(vp::test::reportRow(fx.sdm->DB, Setup, GuidText(d->ReportId))
                     .value(u"VIEW3"_s)
                     .toString()
                     .toUtf8(),
            loaded.Preview[2]);
    }

    void streamsAndGuids_data() { vp::test::engineRows("streams"); }
    void streamsAndGuids()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        auto d = fx.newDefinition(u"akış"_s);
        // Nine bytes against ten, one on each side of the limit: the row must hold NULL for the
        // nine and the full text for the ten. A design below ten bytes therefore counts as no
        // design.
        d->GridDesign = "123456789";
        d->FastReportDesign = "1234567890";
        VP_VERIFY_SQL(d->SaveReport());
        const QVariantMap row = vp::test::reportRow(fx.sdm->DB, Setup, GuidText(d->ReportId));
        QVERIFY(row.value(u"GRIDDESIGN"_s).isNull());
        QCOMPARE(row.value(u"FRDESIGN"_s).toString(), u"1234567890"_s);
        QVERIFY(row.value(u"PAGEDESIGN"_s).isNull());
        // A definition without a master stores the zero GUID as text, not NULL.
        QCOMPARE(
            row.value(u"MASTERGUID"_s).toString(), u"{00000000-0000-0000-0000-000000000000}"_s);

        // An empty MASTERGUID loads as the all-zero GUID.
        fx.sdm->DB.execute(u"UPDATE NEMRASETUP..RT_REPORTS SET MASTERGUID = ''"_s);
        TCrvReportDesigner loaded(*fx.sdm);
        loaded.Cnn = loaded.CnnList = &fx.sdm->DB;
        // A random GUID is set first, so the null one found after the load can come only from the
        // load and is not a leftover default.
        loaded.setMasterGuid(QUuid::createUuid());
        QVERIFY(loaded.LoadReport(GuidText(d->ReportId), false));
        QVERIFY(loaded.MasterGuid().isNull());
        QVERIFY(loaded.GridDesign.isEmpty());

        // Bytes that are no text are refused, not altered; the row stays.
        loaded.GridDesign = QByteArray("\xFF\xFE\x00\x01 not text", 14);
        try {
            loaded.SaveReport();
            QFAIL("a stream that is no text was saved");
        } catch (const vp::sql::SqlError &e) {
            // The message begins with the column's name, which tells the user which of the streams
            // was refused.
            QCOMPARE(e.message(), u"GRIDDESIGN metin olarak saklanamıyor."_s);
        }
        QVERIFY(vp::test::reportRow(fx.sdm->DB, Setup, GuidText(d->ReportId))
                    .value(u"GRIDDESIGN"_s)
                    .isNull());
    }

    void failures_data() { vp::test::engineRows("failures"); }
    void failures()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        TCrvReportDesigner d(*fx.sdm);
        d.Cnn = d.CnnList = &fx.sdm->DB;
        // ModuleId has not been set yet, and a save without a module must stop with its own
        // message.
        try {
            d.SaveReport();
            QFAIL("saved without a module");
        } catch (const vp::sql::SqlError &e) {
            QCOMPARE(e.message(), u"Aktif modül atanmamış."_s);
        }
        d.ModuleId = 8;
        // Module and GUID are now given but New is still false, so the save expects an existing
        // row and must report its absence instead of inserting one.
        d.ReportId = QUuid::createUuid();
        try {
            d.SaveReport();
            QFAIL("a definition that is not new saved without its row");
        } catch (const vp::sql::SqlError &e) {
            QCOMPARE(e.message(), u"Rapor yüklemedi. (Rapor Yok)"_s);
        }
        QCOMPARE(vp::test::reportRows(fx.sdm->DB, Setup), 0);

        // A missing row: the message, and the definition keeps its content.
        d.setReportCaption(u"kalır"_s);
        // A load reports a missing row through the user interaction and returns false, whereas the
        // save above throws an SqlError with the same text.
        QVERIFY(!d.LoadReport(GuidText(QUuid::createUuid()), true));
        QCOMPARE(fx.ui.messages, QStringList { u"Rapor yüklemedi. (Rapor Yok)"_s });
        QCOMPARE(d.ReportCaption(), u"kalır"_s);
    }

    void saveIsOneTransaction_data() { vp::test::engineRows("atomic"); }
    void saveIsOneTransaction()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        auto d = fx.newDefinition(u"önce"_s);
        VP_VERIFY_SQL(d->SaveReport());
        // The whole row is kept, so a change to any column by a half-done save shows in the
        // comparison.
        const QVariantMap before = vp::test::reportRow(fx.sdm->DB, Setup, GuidText(d->ReportId));
        // Each round lets a later statement of the save fail, until a round ends without the
        // failure having fired. If a save ran three statements, rounds 0, 1 and 2 would fail and
        // round 3 would end the loop, so the test needs no change when a save gains a statement.
        for (int failAt = 0;; ++failAt) {
            // Content and caption are set again in each round, so there is something to write that
            // differs from the snapshot.
            fill(*d);
            d->setReportCaption(u"sonra %1"_s.arg(failAt));
            bool fired = false;
            {
                // The guard lives in its own block so that it is gone before the row is read back;
                // its result is copied to fired while it still exists. The empty catch is enough,
                // since fired tells whether the round hit a statement.
                vp::test::FailingStatement failing(fx.sdm->DB, failAt);
                try {
                    d->SaveReport();
                } catch (const vp::sql::SqlError &) {
                }
                fired = failing.fired();
            }
            if (!fired)
                break;
            QCOMPARE(vp::test::reportRow(fx.sdm->DB, Setup, GuidText(d->ReportId)), before);
            // After a rollback the definition still counts as changed, so its content is not taken
            // for saved.
            QVERIFY(d->Modified);
        }
    }

    void listConnectionStaysAsItWas_data() { vp::test::engineRows("list-connection"); }
    void listConnectionStaysAsItWas()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        auto d = fx.newDefinition(u"bağlantı"_s);
        VP_VERIFY_SQL(d->SaveReport());
        // A second connection of its own is needed here: elsewhere Cnn and CnnList are the same
        // object, and a change to the list connection's state could not be told apart.
        auto list = fx.db->connect();
        TCrvReportDesigner loaded(*fx.sdm);
        loaded.Cnn = &fx.sdm->DB;
        loaded.CnnList = list.get();
        // With the list connection closed the load must still succeed and leave it closed; the
        // second half expects one that was open to stay open.
        list->close();
        QVERIFY(loaded.LoadReport(GuidText(d->ReportId), false));
        QVERIFY(!list->isOpen());
        list->open();
        QVERIFY(loaded.LoadReport(GuidText(d->ReportId), false));
        QVERIFY(list->isOpen());
    }

    // RIGHTS 0 refuses both loading and saving, 1 allows loading alone, and 3 allows both. A user
    // without a row is not limited.
    void rights_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QVariant>("rights");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("saves");
        for (const QString &e : vp::test::testEngines()) {
            // An invalid QVariant means that no rights row is inserted. It differs from
            // QVariant(0), which is valid and gives a row with RIGHTS 0.
            vp::test::newEngineRow(e, "no-row") << QVariant() << true << true;
            vp::test::newEngineRow(e, "hidden") << QVariant(0) << false << false;
            vp::test::newEngineRow(e, "run") << QVariant(1) << true << false;
            vp::test::newEngineRow(e, "design") << QVariant(3) << true << true;
        }
    }
    void rights()
    {
        QFETCH(QString, engine);
        QFETCH(QVariant, rights);
        QFETCH(bool, loads);
        QFETCH(bool, saves);
        VP_TOOL_FIXTURE(fx, engine);
        auto d = fx.newDefinition(u"yetkili"_s);
        VP_VERIFY_SQL(d->SaveReport());
        // The rights table refers to a report by its number, not its GUID, so the report has to be
        // saved before a rights row can name it.
        const int reportId
            = fx.sdm->DB
                  .scalar(u"SELECT REPORTID FROM NEMRASETUP..RT_REPORTS WHERE [GUID] = '%1'"_s.arg(
                      GuidText(d->ReportId)))
                  .toInt();
        // A row of another code never limits this one.
        fx.sdm->DB.execute(u"INSERT INTO NEMRASETUP..RT_USERRIGHTS (USERCODE, RIGHTS, REPORTID) "
                           "VALUES ('BASKA', 0, %1)"_s.arg(reportId));
        if (rights.isValid())
            fx.sdm->DB.execute(u"INSERT INTO NEMRASETUP..RT_USERRIGHTS (USERCODE, RIGHTS, "
                               "REPORTID) VALUES ('KASA', %1, %2)"_s.arg(rights.toInt())
                                   .arg(reportId));

        TCrvReportDesigner loaded(*fx.sdm);
        loaded.Cnn = loaded.CnnList = &fx.sdm->DB;
        // RightsCode selects whose row applies. It is set on this object alone so far; d was saved
        // above without a code.
        loaded.RightsCode = u"KASA"_s;
        QCOMPARE(loaded.LoadReport(GuidText(d->ReportId), false), loads);
        if (!loads) {
            QCOMPARE(fx.ui.messages.value(0), u"Bu raporu çalıştırma yetkiniz yok."_s);
            // A refused load must not leave parts of the report in the definition.
            QVERIFY(loaded.ReportCaption().isEmpty());
        }
        // Saving is tested on d and not on loaded, because in the hidden case loaded has no
        // content to save.
        d->RightsCode = u"KASA"_s;
        d->setReportCaption(u"değişti"_s);
        bool saved = true;
        try {
            d->SaveReport();
        } catch (const vp::sql::SqlError &e) {
            saved = false;
            QCOMPARE(e.message(), u"Bu raporu tasarlama yetkiniz yok."_s);
        }
        QCOMPARE(saved, saves);
        // The title in the row confirms the outcome apart from the exception: a refused save must
        // leave the old text.
        QCOMPARE(vp::test::reportRow(fx.sdm->DB, Setup, GuidText(d->ReportId))
                     .value(u"TITLE"_s)
                     .toString(),
            saves ? u"değişti"_s : u"yetkili"_s);
    }

    void copy()
    {
        vp::test::ScriptedInteraction ui;
        TFSDM module(ui);
        TCrvReportDesigner source(module);
        fill(source);
        source.ModuleId = 8;
        source.ReportId = QUuid::createUuid();
        source.PivotDesign = "12345678901"; // 11 bytes: taken over
        source.PreviewDesign = "1234567890"; // 10 bytes: the target keeps its own
        // Default values and sum items are given to the source so that the checks at the end can
        // show they stay behind.
        source.DefaultValues1.insert(u"AD"_s, u"'A%'"_s);
        source.SumItems << NewGridSumItem(u"ViewTUTAR"_s, u"0.00"_s, 1, 0);
        TCrvReportDesigner target(module);
        target.PreviewDesign = "own page settings";
        // The target comes first. It takes over the source's ReportId as well, so both definitions
        // then stand for the same row.
        CopyReportDesigner(target, source);
        QCOMPARE(target.PreviewDesign, QByteArray("own page settings"));
        // The page settings, which the copy skipped at ten bytes, and the view captions are set by
        // hand here, so that compareDefinitions can judge the remaining fields.
        target.PreviewDesign = source.PreviewDesign;
        for (int i = 0; i < 5; ++i)
            target.PreviewCaption[i] = source.PreviewCaption[i];
        compareDefinitions(target, source);
        QCOMPARE(target.Modified, source.Modified);
        QVERIFY(target.DefaultValues1.isEmpty());
        QVERIFY(target.SumItems.isEmpty());
    }

    void dateMacros_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expanded");
        // The word BUGUN becomes this subquery depending on its direct neighbours: an operator or
        // opening parenthesis before it, or a closing parenthesis after it.
        const QString date = u"(SELECT MAX(P.TARIH) FROM PTARIH AS P)"_s;
        QTest::newRow("equals") << u"T=BUGUN"_s << u"T="_s + date;
        QTest::newRow("less-equal") << u"T<=BUGUN"_s << u"T<="_s + date;
        // The blank after the operator keeps the word as it is. In the closing row a blank stands
        // before the word too, but there the parenthesis behind it brings the replacement.
        QTest::newRow("greater-blank") << u"T>= BUGUN"_s << u"T>= BUGUN"_s;
        QTest::newRow("parentheses") << u"(BUGUN - 1)"_s << u"("_s + date + u" - 1)"_s;
        QTest::newRow("closing") << u"IN (1, BUGUN)"_s << u"IN (1, "_s + date + u")"_s;
        // The double quotes are replaced together with the word; none remain around the subquery.
        QTest::newRow("quoted") << u"X = \"BUGUN\""_s << u"X = "_s + date;
        QTest::newRow("lower-case") << u"T=bugun"_s << u"T=bugun"_s;
    }
    void dateMacros()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expanded);
        vp::test::ScriptedInteraction ui;
        TFSDM module(ui);
        TCrvReportDesigner d(module);
        d.SetReportSqlText(sql);
        QCOMPARE(d.ExpandDateMacros(), expanded);
        // The expanded text is only returned. The definition keeps the macro, so a later save does
        // not store the subquery in its place.
        QCOMPARE(d.ReportSqlText(), sql);
    }

    void importRpr_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("layout");
        // The lines are SQL, title, headings, dashes and fields. ORDER BY is cut off, but the
        // blank before it stays. The dash groups start at positions 2 and 11, where the headings
        // Adı and Tutarı start too. [^AD   ] gives AD without the caret and padding, while
        // [>TUTAR:2] keeps its > and loses :2. Index and ID equal the position of their own line
        // in the layout counted from 0: with six lines to a column, the second has 7 and 8.
        QTest::newRow("order-by-and-two-columns")
            << QStringList { u"SELECT AD, TUTAR FROM SATIS ORDER BY AD"_s,
                   u"  GÜNLÜK SATIŞ RAPORU"_s, u"  Adı      Tutarı"_s, u"  -------- ----------"_s,
                   u"  [^AD   ] [>TUTAR:2]"_s }
            << u"SELECT AD, TUTAR FROM SATIS "_s << u"GÜNLÜK SATIŞ RAPORU"_s
            << QStringList { u"[AD]"_s, u"Index=1"_s, u"ID=2"_s, u"Caption=Adı"_s,
                   u"FieldName=AD"_s, u"Visible=1"_s, u"[>TUTAR]"_s, u"Index=7"_s, u"ID=8"_s,
                   u"Caption=Tutarı"_s, u"FieldName=>TUTAR"_s, u"Visible=1"_s };
        // Without a line of dashes there are no columns to read: the SQL and title are still taken
        // and the layout stays empty.
        QTest::newRow("no-header")
            << QStringList { u"SELECT * FROM T"_s, u"KART LISTESI"_s, u"yalnız metin"_s }
            << u"SELECT * FROM T"_s << u"KART LISTESI"_s << QStringList();
        // The line after the SQL stands directly above the dashes here, and the import yields
        // neither a caption nor a layout, just the SQL.
        QTest::newRow("blank-under-dashes")
            << QStringList { u"SELECT 1"_s, u"Başlık"_s, u"-----"_s, u"     "_s } << u"SELECT 1"_s
            << QString() << QStringList();
    }
    void importRpr()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, sql);
        QFETCH(QString, caption);
        QFETCH(QStringList, layout);
        vp::test::ScriptedInteraction ui;
        TFSDM module(ui);
        QTemporaryDir dir;
        const QString path = writeRpr(dir, u"GUNLUK.rpr"_s, lines);
        auto d = ImportRprFile(module, 8, path, u"{11111111-2222-3333-4444-555555555555}"_s);
        QVERIFY(d);
        QCOMPARE(d->ReportSqlText(), sql);
        QCOMPARE(d->ReportCaption(), caption);
        // The name is kept without its folder and in the case the file has.
        QCOMPARE(d->RprName, u"GUNLUK.rpr"_s);
        // Both flags are on although nothing has been edited, so the first save inserts the report
        // as a new row.
        QVERIFY(d->New);
        QVERIFY(d->Modified);
        QCOMPARE(d->ModuleId, 8);
        QVERIFY(!d->ReportId.isNull());
        QCOMPARE(d->MasterGuid(), QUuid::fromString(u"{11111111-2222-3333-4444-555555555555}"_s));
        // No columns means no bytes at all, not a lone byte-order mark.
        const QByteArray expected = layout.isEmpty()
            ? QByteArray()
            : "\xEF\xBB\xBF" + (layout.join(u"\r\n"_s) + u"\r\n"_s).toUtf8();
        QCOMPARE(d->GridDesign, expected);
    }

    void importRefusals()
    {
        vp::test::ScriptedInteraction ui;
        TFSDM module(ui);
        QTemporaryDir dir;
        // Each refusal gives a null result instead of an exception: an empty path, an extension
        // other than .rpr, and a file that does not exist. The last call shows that the extension
        // may be in capitals.
        QVERIFY(!ImportRprFile(module, 8, QString()));
        QVERIFY(!ImportRprFile(module, 8, writeRpr(dir, u"A.txt"_s, { u"SELECT 1"_s })));
        QVERIFY(!ImportRprFile(module, 8, dir.filePath(u"YOK.rpr"_s)));
        QVERIFY(ImportRprFile(module, 8, writeRpr(dir, u"B.RPR"_s, { u"SELECT 1"_s })));
    }

    void importSaveAndFind_data() { vp::test::engineRows("import"); }
    void importSaveAndFind()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        QTemporaryDir dir;
        const QString path = writeRpr(dir, u"KASA.RPR"_s,
            { u"SELECT KOD, ACIKLAMA FROM KASA"_s, u"KASA LİSTESİ"_s, u"Kod  Açıklama"_s,
                u"---- ----------"_s, u"[KOD][ACIKLAMA ]"_s });
        auto d = ImportRprFile(*fx.sdm, 8, path);
        QVERIFY(d);
        // The import was given no connection, so both are set here before the save.
        d->Cnn = d->CnnList = &fx.sdm->DB;
        VP_VERIFY_SQL(d->SaveReport());
        compareRow(vp::test::reportRow(fx.sdm->DB, Setup, GuidText(d->ReportId)), *d);

        auto found = FindReportByRprName(*fx.sdm, fx.sdm->DB, true, Setup, u"KASA.RPR"_s);
        QVERIFY(found);
        QCOMPARE(found->DatabaseName, Setup);
        QCOMPARE(found->Cnn, &fx.sdm->DB);
        found->LoadViews = d->LoadViews;
        compareDefinitions(*found, *d);
        // The apostrophe in the name would break the query if it were not escaped. A name that is
        // not found gives null and, unlike LoadReport with an unknown GUID, no message.
        QVERIFY(!FindReportByRprName(*fx.sdm, fx.sdm->DB, true, Setup, u"YOK'.RPR"_s));
        QVERIFY(fx.ui.messages.isEmpty());
    }

    void sendToServer_data() { vp::test::engineRows("send"); }
    void sendToServer()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        vp::test::CentralServer central(fx);
        QVERIFY(central.connection);
        auto d = fx.newDefinition(u"merkeze"_s);
        fill(*d);
        VP_VERIFY_SQL(d->SaveReport());
        // The change is made after the save and is not saved, so the central row can match only if
        // the send takes the definition's present content and not the site's row.
        d->setReportCaption(u"gönderilen"_s);
        QVERIFY(d->Modified);
        // Switched on before the sends, because the statement trace is searched at the end of the
        // test.
        fx.sdm->sqlPanelActive = true;

        // Cancelled or a wrong password: nothing is sent.
        QVERIFY(!d->SendReportToServer());
        fx.ui.passwordAnswer = u"1234"_s;
        QVERIFY(!d->SendReportToServer());
        QCOMPARE(fx.ui.messages.last(), u"Hatalı şifre girildi!"_s);
        QCOMPARE(vp::test::reportRows(*central.connection, u"STD_REPORTS"_s), 0);
        QCOMPARE(fx.ui.passwordCaptions.value(0), u"Rapor Şifresi"_s);

        fx.ui.passwordAnswer = u"5817"_s;
        VP_VERIFY_SQL(QVERIFY(d->SendReportToServer()));
        compareRow(
            vp::test::reportRow(*central.connection, u"STD_REPORTS"_s, GuidText(d->ReportId)), *d);
        QVERIFY(d->ExistsOnServer());
        // The definition is the site's again, flags as they were.
        QCOMPARE(d->DatabaseName, Setup);
        // A send points the definition at the central database for a while. Unless everything is
        // put back, the next ordinary save would go there instead of to the site.
        QCOMPARE(d->Cnn, &fx.sdm->DB);
        QCOMPARE(d->CnnList, &fx.sdm->DB);
        QVERIFY(!d->New);
        // Sending is not saving: the caption changed above is still missing from the site's own
        // row, so the flag must stay on.
        QVERIFY(d->Modified);

        // A second send updates the central row.
        d->setReportCaption(u"yeniden"_s);
        VP_VERIFY_SQL(QVERIFY(d->SendReportToServer()));
        QCOMPARE(vp::test::reportRows(*central.connection, u"STD_REPORTS"_s), 1);
        QCOMPARE(vp::test::reportRow(*central.connection, u"STD_REPORTS"_s, GuidText(d->ReportId))
                     .value(u"TITLE"_s)
                     .toString(),
            u"yeniden"_s);

        // The send password is a protected setting: never in the trace.
        QVERIFY(!fx.sdm->sqlTrace.join(u'\n').contains(u"5817"_s));
        for (const QString &m : std::as_const(fx.ui.messages))
            QVERIFY(!m.contains(u"5817"_s));

        auto other = fx.newDefinition(u"yok"_s);
        QVERIFY(!other->ExistsOnServer());
    }

    void sendFailureRestores_data() { vp::test::engineRows("send-failure"); }
    void sendFailureRestores()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        // No central database: the open fails and the definition stays the site's.
        fx.sdm->WriteConfigValue(vp::reporttool::SettingsSection.toString(),
            vp::reporttool::CentralServerKey.toString(),
            engine == u"sqlite"_s ? fx.dataDir.filePath(u"YOK"_s) : u"127.0.0.1:1/yok"_s);
        auto d = fx.newDefinition(u"gitmez"_s);
        // Set by hand because newDefinition gives an unmodified definition. With New and Modified
        // both true, a failed send that cleared either one would be noticed.
        d->Modified = true;
        fx.ui.passwordAnswer = u"5817"_s;
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, d->SendReportToServer());
        QCOMPARE(d->DatabaseName, Setup);
        QCOMPARE(d->Cnn, &fx.sdm->DB);
        QCOMPARE(d->CnnList, &fx.sdm->DB);
        QVERIFY(d->New);
        QVERIFY(d->Modified);
    }

    void twoSitesSendAtOnce_data() { vp::test::engineRows("concurrent-send"); }
    void twoSitesSendAtOnce()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        vp::test::CentralServer central(fx);
        QVERIFY(central.connection);
        // The settings are read before the threads start; each thread then opens a connection of
        // its own, so the two saves meet in the database and not in a shared object.
        const vp::sql::DriverSettings settings = central.connection->settings();
        const QUuid guid = QUuid::createUuid();
        std::atomic<int> ready { 0 };
        // Two empty texts, one slot for each thread. The slots need no lock as long as the list is
        // not resized or copied while the threads run.
        QStringList errors(2);
        const auto send = [&](int desk) {
            try {
                vp::sql::SqlConnection c(u"vptest-desk-%1"_s.arg(desk));
                c.setSettings(settings);
                c.open();
                TCrvReportDesigner d(*fx.sdm);
                d.Cnn = d.CnnList = &c;
                d.DatabaseName = u"STD_REPORTS"_s;
                d.ModuleId = 8;
                // Both desks use the same GUID and leave New false. In the central database a
                // missing row is inserted all the same, while the test named failures expects a
                // site's save to refuse it.
                d.ReportId = guid;
                d.setReportCaption(u"masa %1"_s.arg(desk));
                ++ready;
                // Each thread waits here until the other is ready too, so the saves start as close
                // together as possible and both may find the row missing.
                while (ready < 2)
                    QThread::yieldCurrentThread();
                d.SaveReport();
            } catch (const vp::sql::SqlError &e) {
                errors[desk] = e.message();
            }
        };
        std::unique_ptr<QThread> a(QThread::create(send, 0));
        std::unique_ptr<QThread> b(QThread::create(send, 1));
        a->start();
        b->start();
        a->wait();
        b->wait();
        // Two empty texts mean that neither desk got an error: the one that comes second must cope
        // with the row the first has made.
        QCOMPARE(errors, QStringList(2));
        // Which caption the row ends up with depends on timing, so just the number of rows is
        // checked.
        QCOMPARE(vp::test::reportRows(*central.connection, u"STD_REPORTS"_s), 1);
    }

    void createReportTables_data() { vp::test::engineRows("tables"); }
    void createReportTables()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        // The tables exist as soon as the fixture is built, so the call at the end is a repeated
        // one.
        QVERIFY(fx.sdm->DB.tableExists(u"RT_REPORTS"_s, Setup));
        QVERIFY(fx.sdm->DB.tableExists(u"RT_USERRIGHTS"_s, Setup));
        QVERIFY(fx.sdm->DB.columnExists(u"RT_REPORTS"_s, u"RPRNAME"_s, Setup));
        // Again on existing tables: nothing happens.
        VP_VERIFY_SQL(CreateReportTables(fx.sdm->DB));
    }
};

// The guiless main creates a QCoreApplication, so these tests run without a display; user prompts
// go through the scripted interaction.
QTEST_GUILESS_MAIN(TestReportDefinition)
#include "tst_reportdefinition.moc"
