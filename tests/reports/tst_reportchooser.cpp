// The rules of the list screens' report chooser: one output per selected row with the detail
// read again, copies, deletions and renames that stay in the screen's folder, the fixed printers
// per computer or per design, both mail modes, and the folder's transfers with the upload code.
#include "reports/fastreport/reportchooser.h"
#include "tests/reports/reportsupport.h"
#include "tests/reports/runnersupport.h"
#include "tests/support/localsmtpserver.h"

#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::fastreport;
using namespace vp::report;

namespace {

/// A grid over a dataset: its selection as the test sets it, its focused row.
class Rows : public ReportRowView
{
public:
    explicit Rows(TDDSet *set)
        : m_set(set)
    {
    }
    QList<int> selectedRows() const override { return selected; }
    int focusedRow() const override { return focused; }
    // Appends to the same list the test fills, which lets a test see that the chooser selected a
    // row by itself.
    void selectRow(int row) override { selected << row; }
    // Records the call and really moves the dataset, because the report and the detail filter read
    // the dataset's current row.
    void makeCurrent(int row) override
    {
        current << row;
        m_set->setCurrentRow(row);
    }
    TDDSet *dataSet() const override { return m_set; }

    QList<int> selected;
    // Rows count from 0, so -1 stands for no focused row.
    int focused = -1;
    // The rows made current, in the order of the calls.
    QList<int> current;

private:
    // Not owned: the dataset has to outlive this view.
    TDDSet *m_set;
};

// Dump lines are fields joined by " | ", with the object's name in field 2 and its text in field
// 4, counted from 0. A line "p | q | Memo1 | r | A" gives "A" for Memo1. Lines with fewer than
// five fields are passed over.
QStringList textsOf(const QString &dump, const QString &object)
{
    QStringList texts;
    for (const QString &line : dump.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u" | "_s);
        if (parts.size() >= 5 && parts.at(2) == object)
            texts << parts.at(4);
    }
    return texts;
}

// Ends with a slash, so the tests append file names directly.
QString folderOf() { return TFSDM::RprTsrFolder() + u"FSTOK/"_s; }

/// A design of one list row: its KODU in the title, the row's details in the data band.
void listDesign(TFSDM &sdm, const QString &path)
{
    // The names frDB and frDB2 used in the design have to match those given to bindDataSet, or the
    // texts find no data.
    vp::test::writeDesign(sdm, path, [](Report &r) {
        r.findObject(u"Memo1"_s)->text = u"[frDB.\"KODU\"]"_s;
        r.findBand(u"MasterData1"_s)->dataset = u"frDB2"_s;
        r.findObject(u"Memo4"_s)->text = u"[frDB2.\"N\"]"_s;
    });
}

// K holds the KODU of the list row a detail belongs to, and N is the number that gets printed.
vp::TableDef detailTable()
{
    return { u"STOKDETAY"_s,
        { { u"STOKDETAYID"_s, vp::ColumnKind::Integer }, { u"K"_s, vp::ColumnKind::Text, 10 },
            { u"N"_s, vp::ColumnKind::Integer } } };
}

} // namespace

// Each test builds its own fixture, design folder and chooser, and drives the chooser through its
// public fields. Results are read from the recording host (prints, previews, transfers) and from
// the fixture's user interface, which gives prepared answers and keeps the messages shown.
class TestReportChooser : public QObject
{
    Q_OBJECT
private slots:
    void oneOutputPerRow_data() { engines(); }
    void oneOutputPerRow();
    void copyAndDelete();
    void rename_data();
    void rename();
    void fixedPrinters_data() { engines(); }
    void fixedPrinters();
    void mailModes_data() { engines(); }
    void mailModes();
    void transfers_data() { engines(); }
    void transfers();

private:
    // Shared by the data slots above: one row per database engine, so those tests run once on
    // each.
    static void engines()
    {
        vp::test::addEngineColumn();
        for (const QString &engine : { u"sqlite"_s, u"postgres"_s })
            vp::test::newEngineRow(engine, "chooser");
    }
};

// Checks that the chooser makes each row current and reads its details again before output. With
// details read only once, all three prints would show the same numbers.
void TestReportChooser::oneOutputPerRow()
{
    QFETCH(QString, engine);
    VP_RUNNER_FIXTURE(fx, engine);
    TFSDM &sdm = *fx.sdm;
    vp::ensureTable(sdm.DB, detailTable());
    // A has one detail, B two and C one; B's pair shows that the whole group is read, not just its
    // first row.
    VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO STOKDETAY (STOKDETAYID, K, N) VALUES "
                                 u"(1, 'A', 10), (2, 'B', 20), (3, 'B', 21), (4, 'C', 30)"_s));
    auto list = vp::test::codes(sdm, { u"A"_s, u"B"_s, u"C"_s });
    TDDSet detail(nullptr, &sdm);
    detail.eTableName = u"STOKDETAY"_s;
    detail.eOrder = u"N"_s;
    detail.setMaster(list.get());
    // :KODU takes its value from the master's current row, so moving the list to B leaves the
    // details 20 and 21, in the order of N.
    detail.eMasterDetayFilter = u"K = :KODU"_s;
    listDesign(sdm, folderOf() + u"Etiket.fr3"_s);

    vp::test::RecordingHost host;
    TFFastReport3 report(sdm, host.frontEnd());
    report.bindDataSet(u"frDB"_s, list.get());
    report.bindDataSet(u"frDB2"_s, &detail);
    ReportChooser chooser(sdm, report, folderOf());
    Rows master(list.get());
    Rows details(&detail);
    // The chooser gets plain pointers to these local views, which live until the test ends.
    chooser.master = &master;
    chooser.detail = &details;
    chooser.chosenFile = u"Etiket.fr3"_s;

    // Three selected rows: three prints, each with its row current and its own details.
    master.selected = { 0, 1, 2 };
    chooser.printReports(u"Depo"_s);
    QCOMPARE(master.current, (QList<int> { 0, 1, 2 }));
    QCOMPARE(host.screens.prints.size(), 3);
    // The expected N values for A, B and C, in list order.
    const QList<QStringList> details3 { { u"10"_s }, { u"20"_s, u"21"_s }, { u"30"_s } };
    for (int i = 0; i < 3; ++i) {
        const auto &p = host.screens.prints.at(i);
        QCOMPARE(p.options.printerName, u"Depo"_s);
        QVERIFY(!p.options.showDialog);
        // u'A' + i gives A, B and C for i = 0, 1 and 2.
        QCOMPARE(textsOf(p.dump, u"Memo1"_s), QStringList { QString(QChar(u'A' + i)) });
        QCOMPARE(textsOf(p.dump, u"Memo4"_s), details3.at(i));
    }
    QCOMPARE(vp::reportState().CurrentReportName, folderOf() + u"Etiket.fr3"_s);

    // Nothing selected: the focused row is taken; no printer asks for the dialog.
    master.selected.clear();
    master.current.clear();
    // Row 1 is B, the one with two details.
    master.focused = 1;
    chooser.printReports(QString());
    // The chooser selected the focused row through selectRow, so the choice also shows in the
    // grid.
    QCOMPARE(master.selected, QList<int> { 1 });
    // The three earlier prints plus this one.
    QCOMPARE(host.screens.prints.size(), 4);
    QVERIFY(host.screens.prints.last().options.showDialog);
    QCOMPARE(
        textsOf(host.screens.prints.last().dump, u"Memo4"_s), (QStringList { u"20"_s, u"21"_s }));

    // The preview: one per selected row too.
    master.selected = { 2, 0 };
    chooser.showReports();
    QCOMPARE(host.screens.previews.size(), 2);
    // Output follows the order of the selection, not of the list: row 2, which is C, comes first
    // with its 30.
    QCOMPARE(textsOf(host.screens.previews.at(0), u"Memo4"_s), QStringList { u"30"_s });

    // No chosen file: nothing happens.
    chooser.chosenFile.clear();
    chooser.printReports(u"Depo"_s);
    // Still the four prints from before.
    QCOMPARE(host.screens.prints.size(), 4);
}

void TestReportChooser::copyAndDelete()
{
    VP_RUNNER_FIXTURE(fx, u"sqlite"_s);
    TFSDM &sdm = *fx.sdm;
    vp::test::RecordingHost host;
    TFFastReport3 report(sdm, host.frontEnd());
    ReportChooser chooser(sdm, report, folderOf());
    const QString x = folderOf() + u"X.fr3"_s;
    vp::test::writeDesign(sdm, x, vp::test::printsKodu);
    chooser.chosenFile = u"X.fr3"_s;
    // The suffix goes after the extension and takes the next free number: the second copy finds
    // Kopya 1 taken and becomes Kopya 2.
    QCOMPARE(chooser.copyChosen(), x + u" Kopya 1"_s);
    QCOMPARE(chooser.copyChosen(), x + u" Kopya 2"_s);
    QCOMPARE(vp::test::readAll(x + u" Kopya 2"_s), vp::test::readAll(x));

    // The answers are used up in order, one per question: the first deletion is declined, the next
    // two are confirmed.
    fx.ui.answers = { false, true, true };
    // A declined deletion returns an empty text and leaves the file in place.
    QCOMPARE(chooser.deleteChosen(), QString());
    QCOMPARE(fx.ui.messages.last(), x + u" Silinecektir; Emin misiniz?"_s);
    QVERIFY(QFileInfo::exists(x));
    // Deleting moves the design to the SIL sub-folder under a numbered name, and the return value
    // is its new path.
    QCOMPARE(chooser.deleteChosen(), folderOf() + u"SIL/X.fr3 Sil-1"_s);
    // The previous deletion moved X.fr3 away, so it is written and chosen again. Sil-1 is now
    // taken, which makes this one Sil-2.
    vp::test::writeDesign(sdm, x, vp::test::printsKodu);
    chooser.chosenFile = u"X.fr3"_s;
    QCOMPARE(chooser.deleteChosen(), folderOf() + u"SIL/X.fr3 Sil-2"_s);
    QVERIFY(!QFileInfo::exists(x));
    // The copies are listed although their names no longer end in .fr3; the designs in SIL are
    // not.
    QCOMPARE(chooser.files(), (QStringList { u"X.fr3 Kopya 1"_s, u"X.fr3 Kopya 2"_s }));
}

// Only the plain name may pass. The other rows try to leave the folder, use a separator or a drive
// letter, begin with a blank, or change nothing.
void TestReportChooser::rename_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("renamed");
    QTest::newRow("plain name") << u"Stok Etiketi.fr3"_s << true;
    QTest::newRow("parent folder") << u"../Disari.fr3"_s << false;
    QTest::newRow("parent itself") << u".."_s << false;
    QTest::newRow("sub-folder") << u"SIL/Y.fr3"_s << false;
    QTest::newRow("backslash") << u"..\\Y.fr3"_s << false;
    // There is no slash in this name, so the colon alone has to get it refused.
    QTest::newRow("drive") << u"C:Y.fr3"_s << false;
    QTest::newRow("root") << u"/tmp/Y.fr3"_s << false;
    QTest::newRow("blank around") << u" Y.fr3"_s << false;
    QTest::newRow("same name") << u"X.fr3"_s << false;
}

void TestReportChooser::rename()
{
    QFETCH(QString, typed);
    QFETCH(bool, renamed);
    VP_RUNNER_FIXTURE(fx, u"sqlite"_s);
    TFSDM &sdm = *fx.sdm;
    vp::test::RecordingHost host;
    TFFastReport3 report(sdm, host.frontEnd());
    ReportChooser chooser(sdm, report, folderOf());
    vp::test::writeDesign(sdm, folderOf() + u"X.fr3"_s, vp::test::printsKodu);
    chooser.chosenFile = u"X.fr3"_s;
    // The prepared answer to the question for the new name.
    fx.ui.texts = { typed };
    QCOMPARE(chooser.renameChosen(), renamed);
    // Recorded as title, prompt and preset text; the preset is the present file name.
    QCOMPARE(fx.ui.textQuestions, QStringList { u"Nemra|Yeni adı|X.fr3"_s });
    // Exactly one file in both cases: a rename leaves no copy under the old name, and a refusal
    // leaves the old file alone.
    QCOMPARE(chooser.files(), QStringList { renamed ? typed : u"X.fr3"_s });
    // The choice follows the file, so a later action on the chooser finds it under its new name.
    QCOMPARE(chooser.chosenFile, renamed ? typed : u"X.fr3"_s);
    // Nothing appeared outside the folder.
    QCOMPARE(QDir(TFSDM::RprTsrFolder()).entryList(QDir::Files), QStringList());
    // Counts only for the row that typed this path, so a file of that name left in /tmp by
    // something else can't fail the other rows.
    QVERIFY(!QFileInfo::exists(u"/tmp/Y.fr3"_s) || typed != u"/tmp/Y.fr3"_s);
    // The unchanged name is refused without a message, so it is left out here.
    if (!renamed && typed != u"X.fr3"_s)
        QVERIFY(fx.ui.messages.last().contains(u"geçerli bir dosya adı değil"_s));
}

// The stored printer hangs on printerKey, so the test checks both the key's text and which files
// and folders share a value through it.
void TestReportChooser::fixedPrinters()
{
    QFETCH(QString, engine);
    VP_RUNNER_FIXTURE(fx, engine);
    TFSDM &sdm = *fx.sdm;
    vp::test::RecordingHost host;
    TFFastReport3 report(sdm, host.frontEnd());
    ReportChooser chooser(sdm, report, folderOf());
    const QString computer = sdm.GetLocalComputerName();

    // One printer for the whole computer.
    chooser.chosenFile = u"A.fr3"_s;
    // Neither file nor folder is part of this key, which is why B.fr3 and the chooser of another
    // folder read the same printer below.
    QCOMPARE(chooser.printerKey(), computer + u" Std Yazıcı"_s);
    chooser.fixPrinter(u"Kasa Yazıcısı"_s);
    chooser.chosenFile = u"B.fr3"_s;
    QCOMPARE(chooser.storedPrinter(), u"Kasa Yazıcısı"_s);
    ReportChooser other(sdm, report, TFSDM::RprTsrFolder() + u"FCARI/"_s);
    QCOMPARE(other.storedPrinter(), u"Kasa Yazıcısı"_s);

    // Per design: each file keeps its own.
    sdm.WriteConfigValue(u"Rapor Seç"_s, u"Form Adı bazinda Yazici Sabitlensin"_s, u"1"_s);
    chooser.chosenFile = u"A.fr3"_s;
    // The folder occurs twice, once alone and once in the design's full path. For a computer PC
    // the key reads: PC, folder, folder plus A.fr3, Std Yazıcı, joined by single blanks.
    QCOMPARE(chooser.printerKey(),
        computer + u' ' + folderOf() + u' ' + folderOf() + u"A.fr3 Std Yazıcı"_s);
    chooser.fixPrinter(u"Etiket Yazıcısı"_s);
    chooser.chosenFile = u"B.fr3"_s;
    // The computer's printer is still stored under the other key, but there is no fallback to it:
    // a design without its own printer gives an empty name.
    QCOMPARE(chooser.storedPrinter(), QString());
    chooser.chosenFile = u"A.fr3"_s;
    QCOMPARE(chooser.storedPrinter(), u"Etiket Yazıcısı"_s);
}

// Sends the same two rows twice, first over SMTP to a local server and then through the mail
// program. The setting written with 0 and later with 1 switches between the two.
void TestReportChooser::mailModes()
{
    QFETCH(QString, engine);
    VP_RUNNER_FIXTURE(fx, engine);
    TFSDM &sdm = *fx.sdm;
    vp::test::LocalSmtpServer server;
    QVERIFY(server.start(fx.dataDir.path()));
    const QString s = u"MailServer"_s;
    sdm.WriteConfigValue(s, u"Mail Server Host"_s, u"127.0.0.1"_s);
    sdm.WriteConfigValue(s, u"Mail Server Port"_s, QString::number(server.port));
    // The local server is spoken to in plain text, so TLS is switched off.
    sdm.WriteConfigValue(s, u"TLS Kullan"_s, u"0"_s);
    sdm.WriteConfigValue(s, u"Standart GÖnderen Email Adresi"_s, u"park@example.com"_s);
    sdm.WriteConfigValue(
        u"Fast Report Mail"_s, u"Standart Bir Mail Programi Kullaniliyor"_s, u"0"_s);

    auto list = std::make_unique<TDDSet>(nullptr, &sdm);
    // Sorted by the first column, so row 0 is A and row 1 is B on both engines.
    list->setCommandText(u"SELECT 'A' AS KODU, 'a@example.com' AS EMAIL UNION ALL "
                         u"SELECT 'B', 'b@example.com' ORDER BY 1"_s);
    list->open();
    // The design walks the whole list: each mail still goes to its own row's address.
    vp::test::writeDesign(sdm, folderOf() + u"Ekstre.fr3"_s, vp::test::printsKodu);
    vp::test::RecordingHost host;
    TFFastReport3 report(sdm, host.frontEnd());
    report.bindDataSet(u"frDB"_s, list.get());
    ReportChooser chooser(sdm, report, folderOf());
    Rows master(list.get());
    master.selected = { 0, 1 };
    chooser.master = &master;
    chooser.chosenFile = u"Ekstre.fr3"_s;
    chooser.mailReports(QString());
    // A failure to send would have left a message, and its text becomes the failure text here.
    QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'|')));
    // The server takes the mails in on its own time, so the count is polled for up to five
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(server.mails().size(), 2, 5000);
    QStringList to;
    for (const QString &mail : server.mails()) {
        to << mail.section(u"\nTo: "_s, 1).section(u'\n', 0, 0).trimmed();
        QVERIFY(mail.contains(u"filename=\"Ekstre.fr3_"_s));
    }
    // Sorted because the order in which the mails arrive is not part of the check.
    to.sort();
    QCOMPARE(to, (QStringList { u"<a@example.com>"_s, u"<b@example.com>"_s }));
    // The PDF stays in the export folder after sending. Its name is the design's name followed by
    // three two-digit groups, as in Ekstre.fr3_01_02_03.pdf.
    const QStringList pdfs = QDir(TFSDM::ExportFolder()).entryList({ u"Ekstre.fr3_*.pdf"_s });
    QVERIFY(!pdfs.isEmpty());
    QVERIFY(QRegularExpression(u"^Ekstre\\.fr3_\\d\\d_\\d\\d_\\d\\d\\.pdf$"_s)
                .match(pdfs.first())
                .hasMatch());

    // The other mode hands each report to the wrapper's mail export (the mail program).
    sdm.WriteConfigValue(
        u"Fast Report Mail"_s, u"Standart Bir Mail Programi Kullaniliyor"_s, u"1"_s);
    QStringList ran;
    report.mailProgram = u"/usr/bin/xdg-email"_s;
    // Replaces the start of the real program, so nothing is launched. The recipient is the last
    // argument, and that is all the test keeps.
    report.runMailProgram = [&ran](const QString &, const QStringList &arguments) {
        ran << arguments.last();
        return 0;
    };
    chooser.mailReports(QString());
    // Rows 0 and 1 are still selected from the first part, so each address occurs once, in row
    // order.
    QCOMPARE(ran, (QStringList { u"a@example.com"_s, u"b@example.com"_s }));
}

// Covers the folder's download and the code asked before an upload; the host only records what it
// was asked to transfer.
void TestReportChooser::transfers()
{
    QFETCH(QString, engine);
    VP_RUNNER_FIXTURE(fx, engine);
    TFSDM &sdm = *fx.sdm;
    vp::test::RecordingHost host;
    TFFastReport3 report(sdm, host.frontEnd());
    ReportChooser chooser(sdm, report, folderOf());
    // Transfer paths are relative and use backslashes, although the local folder is built with
    // slashes.
    QCOMPARE(chooser.relativeFolder(), u"RPRTSR\\FSTOK"_s);
    chooser.downloadFolder(host);
    // The host records both sides of the transfer, joined by ">"; they are the same relative
    // folder.
    QCOMPARE(host.folders, QStringList { u"RPRTSR\\FSTOK>RPRTSR\\FSTOK"_s });

    sdm.sqlPanelActive = true;
    chooser.chosenFile = u"Etiket.fr3"_s;
    // Two uploads, two answers: the first is refused, the second is the code that holds while the
    // setting has not been written.
    fx.ui.passwords = { u"1234"_s, u"5817"_s };
    chooser.uploadChosen(host);
    QVERIFY(host.uploads.isEmpty());
    chooser.uploadChosen(host);
    QCOMPARE(host.uploads, QStringList { u"RPRTSR\\FSTOK\\Etiket.fr3"_s });
    QCOMPARE(fx.ui.passwordCaptions.first(), u"ftp upload şifresi"_s);
    // The code is a setting: a changed code is the one asked.
    sdm.WriteConfigValue(u"Raporlar"_s, u"Rapor Upload Şifresi"_s, u"9000"_s);
    // The code that was right before is now refused and the new one accepted, so two calls add
    // just one upload and the total is 2.
    fx.ui.passwords = { u"5817"_s, u"9000"_s };
    chooser.uploadChosen(host);
    chooser.uploadChosen(host);
    QCOMPARE(host.uploads.size(), 2);
    // Neither the code nor what was typed shows in the trace.
    for (const QString &line : sdm.sqlTrace)
        QVERIFY2(!line.contains(u"5817"_s) && !line.contains(u"9000"_s), qPrintable(line));
}

QTEST_GUILESS_MAIN(TestReportChooser)
#include "tst_reportchooser.moc"
