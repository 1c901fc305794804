// The reporting tool on the screen: a category and a report made in the tree, the report's SQL,
// captions, summary and format designed and saved, run from the tree through the filter dialog
// into the preview, its design page printed to a file and its spreadsheet saved and read back;
// rename, clone, move and delete in the tree; a login without the report's right.
#include "core/loginstate.h"
#include "platform/report/gui/reportpreview.h"
#include "platform/report/gui/widgetfrontend.h"
#include "reports/tool/gui/pagesetupdialog.h"
#include "reports/tool/gui/ribbon.h"
#include "reports/tool/gui/tfreportingtablewizard.h"
#include "reports/tool/gui/tfreportingtoolfilter.h"
#include "reports/tool/gui/tfreportingtoolmain.h"
#include "reports/tool/gui/tfreportingtoolpreview.h"
#include "reports/tool/gui/tfreportingviews.h"
#include "reports/tool/gui/tfrmdesign.h"
#include "reports/tool/gui/tfrmfilter.h"
#include "reports/tool/gui/tfrmtree.h"
#include "reports/tool/servermodesource.h"
#include "tests/park/modalsupport.h"
#include "tests/reporttool/reporttoolsupport.h"
#include "tests/support/localsmtpserver.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <zip.h>

using namespace Qt::StringLiterals;
using vp::reporttool::ReportTreeNode;

namespace {

// Drives the reporting tool's windows through their own actions, buttons and property rows against
// a small SATIS table, and checks the screen, the RT_REPORTS rows and the files written. The
// engineRows data repeat a test per engine, and a test builds its own fixture and SATIS before it
// opens a window. A modal dialog is handled by a callback given to whenModal before the call that
// opens it, because that call does not return until the dialog closes. Answers to prompts are
// queued in fx.ui beforehand; messages gather in fx.ui.messages, so an expected one is taken out
// to keep later emptiness checks meaningful.
const QString Setup = u"NEMRASETUP"_s;

// The tests' expected numbers hang on these three rows: the filter text "a" leaves Ali and Ayşe,
// "Ve" leaves Veli, and "ID > 1" leaves two rows. 10.5, 20 and 30.25 are exact in binary, so they
// can be compared as doubles without a tolerance.
void createSales(vp::sql::SqlConnection &c)
{
    c.execute(u"CREATE TABLE SATIS (ID INT NOT NULL PRIMARY KEY, AD NVARCHAR(30), TUTAR FLOAT)"_s);
    c.execute(u"INSERT INTO SATIS VALUES (1, 'Ali', 10.5)"_s);
    c.execute(u"INSERT INTO SATIS VALUES (2, 'Veli', 20)"_s);
    c.execute(u"INSERT INTO SATIS VALUES (3, 'Ayşe', 30.25)"_s);
}

// A missing archive and a missing entry both give an empty array, so a workbook that was not
// written shows up as failed cell comparisons in the caller and not as a crash here.
QByteArray zipEntry(const QString &path, const char *name)
{
    int error = 0;
    zip_t *archive = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray bytes;
    zip_stat_t st;
    // The stat comes first because it gives the uncompressed size, which the buffer must have
    // before the read.
    if (zip_stat(archive, name, 0, &st) == 0) {
        if (zip_file_t *file = zip_fopen(archive, name, 0)) {
            bytes.resize(qsizetype(st.size));
            const zip_int64_t n = zip_fread(file, bytes.data(), st.size);
            // Cuts the buffer to what was really read; zip_fread returns a negative count on an
            // error, which becomes an empty result.
            bytes.resize(n < 0 ? 0 : qsizetype(n));
            zip_fclose(file);
        }
    }
    zip_close(archive);
    return bytes;
}

/// The texts of the first sheet's cells, by reference.
QMap<QString, QString> sheetCells(const QString &path)
{
    // A workbook stores a text once in a shared list and puts its position in the cell, so the
    // list has to be read, in document order, before the cells can be resolved.
    QStringList shared;
    QDomDocument strings;
    strings.setContent(zipEntry(path, "xl/sharedStrings.xml"));
    const QDomNodeList si = strings.elementsByTagName(u"si"_s);
    for (int i = 0; i < si.size(); ++i)
        shared << si.at(i).toElement().text();
    QDomDocument doc;
    doc.setContent(zipEntry(path, "xl/worksheets/sheet1.xml"));
    QMap<QString, QString> cells;
    const QDomNodeList list = doc.elementsByTagName(u"c"_s);
    for (int i = 0; i < list.size(); ++i) {
        const QDomElement c = list.at(i).toElement();
        const QString v = c.firstChildElement(u"v"_s).text();
        // With t="s" the value is a position: a cell B1 holding 1 gets the second shared text.
        // Otherwise the stored value is returned as it stands, so a number comes as its raw text.
        // A position outside the list gives an empty string.
        cells[c.attribute(u"r"_s)] = c.attribute(u"t"_s) == u"s"_s ? shared.value(v.toInt()) : v;
    }
    return cells;
}

TFReportingToolPreview *openPreview()
{
    // Takes the first visible one in an order Qt does not define, so the result is certain only
    // while a single preview is open. Visibility matters because a closed window can still be in
    // the list until it is deleted.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<TFReportingToolPreview *>(w); p && p->isVisible())
            return p;
    }
    return nullptr;
}

/// The screen front end whose printing tries to close the preview while it prints.
class ClosingFrontEnd : public vp::report::WidgetReportFrontEnd
{
public:
    // Has to be set before print() runs, since print() uses it without a null check.
    QPointer<TFReportingToolPreview> preview;
    // Both flags start at the opposite of what the test expects, so a print that never reaches
    // this front end fails the test.
    bool busyWhilePrinting = false;
    bool closed = true;
    bool print(const vp::report::PreparedReport &, const vp::report::PrintOptions &) override
    {
        // Busy is read before the close attempt, so the answer cannot be affected by it.
        // QWidget::close() returns false when the window refuses the close event, and that is the
        // value kept.
        busyWhilePrinting = preview->busy();
        closed = preview->close();
        return false;
    }
};

/// The ribbon as its user reads it: a line per group of every tab, "tab / group: commands",
/// with a box by its name, a label by its text and a drop-down's commands in brackets.
QStringList ribbonLayout(QTabWidget *ribbon)
{
    // Hidden tabs are walked too, so a tab that is invisible at the moment still has its lines in
    // the result. Pages that are not a RibbonTab are passed over.
    QStringList lines;
    for (int t = 0; t < ribbon->count(); ++t) {
        auto *tab = qobject_cast<vp::reporttool::RibbonTab *>(ribbon->widget(t));
        if (!tab)
            continue;
        for (QToolBar *group : tab->groups()) {
            QStringList items;
            for (QAction *a : group->actions()) {
                if (a->isSeparator())
                    continue;
                QWidget *w = group->widgetForAction(a);
                // A plain command has a text. An action that stands for an inserted widget has
                // none, so a label gives its own text and another widget its object name in
                // brackets, as in "[edPageNo]".
                QString item = a->text();
                if (auto *label = qobject_cast<QLabel *>(w))
                    item = label->text();
                else if (item.isEmpty())
                    item = u'[' + w->objectName() + u']';
                // Menu entries follow the command's text, so a save button with one entry reads
                // "Kaydet [Sunucuya Gönder]".
                if (auto *button = qobject_cast<QToolButton *>(w); button && button->menu()) {
                    QStringList menu;
                    for (QAction *m : button->menu()->actions())
                        menu << m->text();
                    item += u" ["_s + menu.join(u", "_s) + u']';
                }
                items << item;
            }
            // Titles go in untrimmed, which is why the expected lists contain oddly spaced ones
            // such as "Grid /  Rapor : ". A group without a title leaves nothing between the slash
            // and the colon.
            lines << ribbon->tabText(t) + u" / "_s + group->windowTitle() + u": "_s
                    + items.join(u", "_s);
        }
    }
    return lines;
}

/// The button of the command with the caption on the ribbon's tab.
QToolButton *ribbonButton(QTabWidget *ribbon, int tab, const QString &caption)
{
    // The tab has to be named because captions recur: "Kapat" and "Yazdır" are on more than one
    // tab of the preview. Within a tab the first match wins. The result is null when the page is
    // not a RibbonTab, the caption is absent or the command's widget is not a tool button.
    auto *page = qobject_cast<vp::reporttool::RibbonTab *>(ribbon->widget(tab));
    if (!page)
        return nullptr;
    for (QToolBar *group : page->groups()) {
        for (QAction *a : group->actions()) {
            if (a->text() == caption)
                return qobject_cast<QToolButton *>(group->widgetForAction(a));
        }
    }
    return nullptr;
}

/// The texts of the prepared pages.
QStringList preparedTexts(const vp::report::PreparedReport &prepared)
{
    // Texts keep the order of the pages and of the items within a page, so the place of two texts
    // in the list can stand for their order on paper.
    QStringList texts;
    for (const auto &page : prepared.pages) {
        for (const auto &item : page.items)
            texts << item.text;
    }
    return texts;
}

} // namespace

// Qt Test runs a slot once per row that its _data partner supplies. The fixture belongs to a
// single run, but vp::loginState() is shared by the whole process, so a test that depends on the
// user's rights sets rightsCode itself before it opens anything.
class TestGuiReportingTool : public QObject
{
    Q_OBJECT

private slots:
    void designRunAndPreview_data() { vp::test::engineRows("tool"); }
    void designRunAndPreview()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        VP_VERIFY_SQL(createSales(fx.sdm->DB));
        std::unique_ptr<vp::sql::SqlConnection> other;
        // A second connection of its own reads the rows back, so the checks see what reached the
        // table and not what the window's connection or its objects still hold.
        VP_VERIFY_SQL(other = fx.db->connect());
        vp::loginState().rightsCode = u"MUDUR"_s;
        // Must exist before the first modal dialog: a callback that failed to close its dialog
        // would otherwise leave the test waiting in that dialog's event loop.
        vp::test::Watchdog watchdog;
        QTemporaryDir folder;

        TFReportingToolMain window(*fx.sdm);
        window.setUp(fx.sdm->DB, 8, Setup, nullptr, u"MUDUR"_s);
        window.show();
        QCOMPARE(window.windowTitle(), u"Raporlama Aracı"_s);
        TfrmTree *tree = window.frmTree1;

        // A category and a report in it, each in the table once named.
        tree->ATreeNewNode->trigger();
        QTreeWidgetItem *item = tree->TTree->currentItem();
        QVERIFY(item);
        // The change of the item's text is itself what stores the title; no save action follows.
        item->setText(0, u"Satış Raporları"_s);
        // The node pointer is kept for the whole test and compared again after the moves further
        // down.
        ReportTreeNode *category = tree->focusedNode();
        QCOMPARE(vp::test::reportRow(*other, Setup, category->guid).value(u"TITLE"_s).toString(),
            u"Satış Raporları"_s);
        tree->ATreeNewReport->trigger();
        // The new report is the current item and lies under the category that had the focus when
        // it was made.
        tree->TTree->currentItem()->setText(0, u"Günlük Satış"_s);
        ReportTreeNode *report = tree->focusedNode();
        QCOMPARE(report->parent, category);
        const QString guid = report->guid;
        QVariantMap row = vp::test::reportRow(*other, Setup, guid);
        // 1 is the stored type of a report; a category carries 0, which the ribbon test checks on
        // its node.
        QCOMPARE(row.value(u"REPORTTYPE"_s).toInt(), 1);
        QCOMPARE(row.value(u"MASTERGUID"_s).toString(), category->guid);

        // The search box finds the report by the beginning of its title and marks it.
        tree->TTree->setCurrentItem(nullptr);
        // The current item was cleared, so the focus checked next can come from the search alone.
        // A small "g" has to find "Günlük Satış", so case must not matter, and the category does
        // not match because it begins with "S".
        QTest::keyClicks(tree->txtSearch, u"g"_s);
        QCOMPARE(tree->focusedNode(), report);
        // Drawing the tree while the search is active runs the painting of the mark; the picture
        // itself is not compared.
        QVERIFY(!tree->TTree->grab().isNull());
        tree->btnSearchClear->click();

        // Its SQL, run; the amount's caption, format and footer sum; saved.
        window.ARaporDuzenle->trigger();
        // Page 1 of PC is the design page and page 0 the tree.
        QCOMPARE(window.PC->currentIndex(), 1);
        TfrmDesign *design = window.frmDesign1;
        QVERIFY(design->definition());
        design->FMemo->setPlainText(u"SELECT ID, AD, TUTAR FROM SATIS"_s);
        design->cbKeyFields->setEditText(u"ID"_s);
        design->AExecuteQuery->trigger();
        // Errors end up in the message list, so an empty list means the statement ran; on failure
        // the joined messages are printed as the reason.
        QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'|')));
        QCOMPARE(design->view()->columnCount(), 3);
        QCOMPARE(design->data()->rowCount(), 3);
        // The property rows act on the focused column, so the focus has to be set before a
        // property is read or written.
        design->focusColumn(design->view()->columnByField(u"TUTAR"_s));
        QCOMPARE(design->propertyValue(u"Alan Adı"_s), u"TUTAR"_s);
        design->setPropertyValue(u"Başlık"_s, u"Tutar (TL)"_s);
        // The type goes first because the rows on offer depend on it; the format row is looked for
        // before it is written.
        design->setPropertyValue(u"Tip"_s, u"Sayı"_s);
        QVERIFY(design->propertyRows().contains(u"GörüntüBiçimi"_s));
        design->setPropertyValue(u"GörüntüBiçimi"_s, u"#,##0.00"_s);
        design->setPropertyValue(u"FiltredeOtomatikGörünür"_s, u"Evet"_s);
        // 1 selects the kind shown as "Toplam" and acts on the focused column, here TUTAR.
        design->mnuToplamClick(1);
        QCOMPARE(design->definition()->SumItems.size(), 1);
        QCOMPARE(design->propertyValue(u"DipHesaplama"_s), u"Toplam"_s);
        design->focusColumn(design->view()->columnByField(u"AD"_s));
        design->setPropertyValue(u"Başlık"_s, u"Müşteri"_s);
        // Columns stand in the order of the SELECT, so section 1 is AD, between ID and TUTAR.
        QCOMPARE(design->cxGrid1->model()->headerData(1, Qt::Horizontal).toString(), u"Müşteri"_s);
        // A column's width is the header's.
        design->cxGrid1->setColumnWidth(1, 157);
        // Resizing the header has to reach the column object, because the saved grid design takes
        // the width from there and is expected to contain "Width=157".
        QCOMPARE(design->view()->columnByField(u"AD"_s)->width, 157);
        design->txtReportTitle->setText(u"Günlük Satış Listesi"_s);
        QVERIFY(design->ASaveReport->isEnabled());
        design->ASaveReport->trigger();
        QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'|')));
        // Read again after the save: the row map fetched earlier is a copy and would still show
        // the old title and no SQL.
        row = vp::test::reportRow(*other, Setup, guid);
        QCOMPARE(row.value(u"SQL"_s).toString(), u"SELECT ID, AD, TUTAR FROM SATIS"_s);
        QCOMPARE(row.value(u"TITLE"_s).toString(), u"Günlük Satış Listesi"_s);
        QCOMPARE(row.value(u"KEYFIELDS"_s).toString(), u"ID"_s);
        QVERIFY(row.value(u"GRIDDESIGN"_s).toString().contains(u"Tutar (TL)"_s));
        QVERIFY(row.value(u"GRIDDESIGN"_s).toString().contains(u"#,##0.00"_s));
        QVERIFY(row.value(u"GRIDDESIGN"_s).toString().contains(u"Width=157"_s));

        // Run from the tree through the filter dialog into the preview.
        window.Ribbon->setCurrentIndex(TFReportingToolMain::rTabTreeMain);
        // Choosing the ribbon's tree tab turns the page as well; the design page is left without a
        // call of its own.
        QCOMPARE(window.PC->currentIndex(), 0);
        tree->focusNode(tree->tree().findByGuid(guid));
        QPointer<TFReportingToolPreview> preview;
        // Registered before mnuRaporla is triggered, because the callback has to run inside the
        // dialog's own event loop.
        vp::test::whenModal<TFReportingToolFilter>([&](TFReportingToolFilter *dialog) {
            QVERIFY(dialog->pnlReportFormats->isVisibleTo(dialog));
            // Kind 0 is the grid output, which the preview shows on its page 0.
            dialog->setChosenKind(0);
            dialog->btnShowReport->click();
            // The preview is picked up while the filter dialog is still open, and it has to
            // outlive that dialog. The QPointer turns null if it does not, and the check after the
            // trigger then reports the collected messages.
            preview = openPreview();
            dialog->btnClose->click();
        });
        window.mnuRaporla->trigger();
        QVERIFY(!watchdog.fired);
        QVERIFY2(preview, qPrintable(fx.ui.messages.join(u'|')));
        QCOMPARE(preview->windowTitle(), u"Günlük Satış Listesi"_s);
        QCOMPARE(preview->PC->currentIndex(), 0);
        QCOMPARE(preview->cxGrid1->model()->rowCount(), 3);
        QCOMPARE(
            preview->cxGrid1->model()->headerData(2, Qt::Horizontal).toString(), u"Tutar (TL)"_s);
        // Row 2 is Ayşe's. The column's format has taken effect, and the decimal sign shown is a
        // comma; the workbook further down holds the same value as a plain number.
        QCOMPARE(preview->cxGrid1->model()->index(2, 2).data().toString(), u"30,25"_s);
        // The report has the key field ID, so its rows are read page by page from the database,
        // and three rows fit into the first page.
        QCOMPARE(preview->data().serverData()->pagesRead(), 1);

        // The design page, printed to a file.
        preview->PC->setCurrentIndex(2);
        QVERIFY2(!preview->prepared().pages.empty(), qPrintable(fx.ui.messages.join(u'|')));
        const QString pdf = folder.filePath(u"rapor.pdf"_s);
        vp::report::PrintOptions options;
        // The output path stands in the place of a printer name, and the job is written to that
        // file.
        options.printerName = pdf;
        preview->print(options);
        QVERIFY(QFileInfo(pdf).size() > 0);

        // The spreadsheet page, saved as a workbook and read back.
        preview->PC->setCurrentIndex(3);
        // The sheet widget keeps the captions in its header, so it counts three data rows, while
        // the workbook has them in row 1. The third data row is therefore row 4 there, hence B4
        // and C4 below.
        QCOMPARE(preview->dxSpreadSheet1->rowCount(), 3);
        const QString book = folder.filePath(u"satis.xls"_s);
        // The name given ends in .xls, but the workbook is written in the newer format under the
        // extension .xlsx, and that name has to be opened afterwards.
        preview->saveSheet(book);
        const QMap<QString, QString> cells = sheetCells(folder.filePath(u"satis.xlsx"_s));
        QCOMPARE(cells.value(u"B1"_s), u"Müşteri"_s);
        QCOMPARE(cells.value(u"C1"_s), u"Tutar (TL)"_s);
        QCOMPARE(cells.value(u"B4"_s), u"Ayşe"_s);
        // Compared as a number since the cell keeps the raw value with a point, not the formatted
        // "30,25" of the grid.
        QCOMPARE(cells.value(u"C4"_s).toDouble(), 30.25);
        preview->close();
        QVERIFY(fx.ui.messages.isEmpty());

        // Rename, clone, move and delete, each in the table at once.
        tree->focusNode(tree->tree().findByGuid(guid));
        tree->TTree->currentItem()->setText(0, u"Günlük Satış (Yeni)"_s);
        QCOMPARE(vp::test::reportRow(*other, Setup, guid).value(u"TITLE"_s).toString(),
            u"Günlük Satış (Yeni)"_s);
        // The answer for the title prompt has to be queued before the trigger, as the prompt is
        // answered during it.
        fx.ui.textAnswers << u"Kopya Rapor"_s;
        tree->ATreeCloneReport->trigger();
        QCOMPARE(fx.ui.messages.takeLast(), u"Kopya rapor oluşturuldu!"_s);
        QSqlQuery copy = other->query(
            u"SELECT [SQL], RPRNAME FROM NEMRASETUP..RT_REPORTS WHERE TITLE = 'Kopya Rapor'"_s);
        QVERIFY(copy.next());
        QCOMPARE(copy.value(0).toString(), u"SELECT ID, AD, TUTAR FROM SATIS"_s);
        // Ends the open result before the same connection is used for the next lookup.
        copy.finish();
        // A drop onto a report is refused; onto a category it moves the node there.
        ReportTreeNode *moved = tree->focusedNode();
        tree->ATreeNewNode->trigger();
        tree->TTree->currentItem()->setText(0, u"Kasa Raporları"_s);
        // This category is created while the report inside "Satış Raporları" has the focus and so
        // lands in "Satış Raporları" too. That makes a chain of two levels for the moves below.
        ReportTreeNode *cash = tree->focusedNode();
        tree->focusNode(moved);
        // Here the target is the dragged report itself.
        QVERIFY(!tree->dropOn(moved));
        QVERIFY(tree->dropOn(cash));
        QCOMPARE(
            vp::test::reportRow(*other, Setup, guid).value(u"MASTERGUID"_s).toString(), cash->guid);
        tree->focusNode(moved);
        // Moving left puts the node beside its present parent. From "Kasa Raporları" it first
        // comes to "Satış Raporları", and the second time to the top level, where the parent is
        // null and MASTERGUID is empty.
        tree->ATreeMoveLeft->trigger();
        QCOMPARE(tree->focusedNode()->parent, category);
        tree->ATreeMoveLeft->trigger();
        QCOMPARE(tree->focusedNode()->parent, nullptr);
        QCOMPARE(
            vp::test::reportRow(*other, Setup, guid).value(u"MASTERGUID"_s).toString(), QString());
        // Queues a yes for the confirmation; the question itself is recorded among the messages
        // and taken out below.
        fx.ui.answers << true;
        tree->ATreeDeleteNode->trigger();
        QCOMPARE(
            fx.ui.messages.takeLast(), u"Rapor kaydını silmek istediğinizden emin misiniz ?"_s);
        QVERIFY(vp::test::reportRow(*other, Setup, guid).isEmpty());
        // The node must be gone from the tree in memory as well as from the table.
        QVERIFY(!tree->tree().findByGuid(guid));
        QVERIFY(fx.ui.messages.isEmpty());
    }

    void aLoginWithoutTheRight_data() { vp::test::engineRows("rights"); }
    void aLoginWithoutTheRight()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        VP_VERIFY_SQL(createSales(fx.sdm->DB));
        auto d = fx.newDefinition(u"Gizli Rapor"_s);
        d->SetReportSqlText(u"SELECT ID FROM SATIS"_s);
        // Saved before the insert below, which takes the report's REPORTID from its row; without
        // the row the SELECT would insert nothing and no right would be withheld.
        VP_VERIFY_SQL(d->SaveReport());
        const QString guid = GuidText(d->ReportId);
        // RIGHTS 0 for the user KASA withholds this one report. The GUID is the link between the
        // definition in memory and its row.
        VP_VERIFY_SQL(fx.sdm->DB.execute(
            u"INSERT INTO NEMRASETUP..RT_USERRIGHTS (USERCODE, RIGHTS, REPORTID) SELECT 'KASA', 0, "
            "REPORTID FROM NEMRASETUP..RT_REPORTS WHERE [GUID] = ?"_s,
            { guid }));
        vp::loginState().rightsCode = u"KASA"_s;

        TFReportingToolMain window(*fx.sdm);
        window.setUp(fx.sdm->DB, 8, Setup, nullptr, u"KASA"_s);
        // The fixture's only report is the withheld one, so KASA gets an empty tree and not a
        // greyed entry.
        QVERIFY(window.frmTree1->tree().topLevel().empty());
        // Run by its GUID: refused before any dialog opens (a dialog left open would be closed
        // by the watchdog).
        vp::test::Watchdog watchdog(5000);
        // Runs without the tree, so the refusal has to come from the run itself and not from the
        // report being missing in the list.
        RunReport(*fx.sdm, guid);
        QVERIFY(!watchdog.fired);
        QCOMPARE(fx.ui.messages, QStringList { u"Bu raporu çalıştırma yetkiniz yok."_s });

        // A second setUp on the same window loads the tree again for the other user. The report
        // comes back, as the test stored a restriction for KASA alone.
        vp::loginState().rightsCode = u"MUDUR"_s;
        window.setUp(fx.sdm->DB, 8, Setup, nullptr, u"MUDUR"_s);
        QCOMPARE(window.frmTree1->tree().topLevel().size(), size_t(1));
    }

    void designFrameRows_data() { vp::test::engineRows("design"); }
    void designFrameRows()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        VP_VERIFY_SQL(createSales(fx.sdm->DB));
        auto d = fx.newDefinition(u"Satışlar"_s);
        d->SetReportSqlText(u"SELECT ID, AD, TUTAR FROM SATIS"_s);
        // Given a file name so that the copy made later can be seen to drop it.
        d->RprName = u"SATIS.RPR"_s;
        VP_VERIFY_SQL(d->SaveReport());
        TfrmDesign design(*fx.sdm);
        design.show();
        // The frame works on this very definition, not on a copy: the test reads Modified and
        // SumItems from d after editing in the frame. d stays owned by the test and is declared
        // before the frame, so it outlives it.
        design.ShowDesign(d.get());
        // Showing a definition must not count as an edit, otherwise the check after the first
        // property change would prove nothing.
        QVERIFY(!d->Modified);
        using vp::reporttool::GridColumn;
        GridColumn *id = design.view()->columnByField(u"ID"_s);
        GridColumn *name = design.view()->columnByField(u"AD"_s);
        // Without a caption of its own the column derives one from the field name, AD becoming
        // "Ad".
        QCOMPARE(name->caption, u"Ad"_s);

        // One edit on two selected columns.
        design.selectColumns({ id, name });
        design.setPropertyValue(u"FiltredeOtomatikGörünür"_s, u"Evet"_s);
        // The yes/no row is kept in the column's tag, with 1 for "Evet".
        QCOMPARE(id->tag, 1);
        QCOMPARE(name->tag, 1);
        QVERIFY(d->Modified);

        // The type's rows follow the type.
        design.selectColumns({ name });
        design.setPropertyValue(u"Tip"_s, u"Tarih"_s);
        QStringList rows = design.propertyRows();
        // The comparison starts at "Tip", because the rows after it are the ones that change with
        // the type; the rows before it are left out.
        QCOMPARE(rows.mid(rows.indexOf(u"Tip"_s)),
            (QStringList { u"Tip"_s, u"Hizalama"_s, u"GörüntüBiçimi"_s, u"Tür"_s }));
        // A drop-down list loses the format row and gains three rows for its query, key field and
        // listed field.
        design.setPropertyValue(u"Tip"_s, u"Açılan Liste"_s);
        rows = design.propertyRows();
        QCOMPARE(rows.mid(rows.indexOf(u"Tip"_s)),
            (QStringList {
                u"Tip"_s, u"Hizalama"_s, u"Sorgu"_s, u"AnahtarAlan"_s, u"ListelenecekAlan"_s }));
        design.setPropertyValue(u"Hizalama"_s, u"Ortalı"_s);
        // "Ortalı" is stored as 2.
        QCOMPARE(name->properties.alignment, 2);

        // "Yok" takes the footer summary out of the definition; "Toplam" puts a new one back.
        design.selectColumns({ id });
        design.mnuToplamClick(1);
        QCOMPARE(d->SumItems.size(), 1);
        design.mnuToplamClick(0);
        QVERIFY(d->SumItems.isEmpty());
        // The property row and the menu have to write the same thing: one sum item of kind 1 at
        // position 0.
        design.setPropertyValue(u"DipHesaplama"_s, u"Toplam"_s);
        QCOMPARE(d->SumItems.size(), 1);
        QCOMPARE(d->SumItems.first().Kind, 1);
        QCOMPARE(d->SumItems.first().Position, 0);

        // "Yapıştır" only for the tool's own copy text.
        QApplication::clipboard()->setText(u"başka bir metin"_s);
        // The state of the paste command is worked out on demand, so it has to be refreshed after
        // a clipboard change before it is read.
        design.updateActions();
        QVERIFY(!design.mnuYapistir->isEnabled());
        design.mnuKopyala->trigger();
        design.updateActions();
        QVERIFY(design.mnuYapistir->isEnabled());

        // The copy: a new GUID, the typed title, no .rpr name, the rest of the row.
        fx.ui.textAnswers << u"Kopyası - Satışlar"_s;
        design.ACloneReport->trigger();
        QCOMPARE(fx.ui.messages.takeLast(), u"Kopya rapor oluşturuldu!"_s);
        QCOMPARE(fx.ui.textPrompts.takeLast(),
            u"Rapor Çoğalt/Yeni oluşacak rapor için başlık yazınız"_s);
        QSqlQuery copy
            = fx.sdm->DB.query(u"SELECT [GUID], RPRNAME, [SQL] FROM "
                               "NEMRASETUP..RT_REPORTS WHERE TITLE = 'Kopyası - Satışlar'"_s);
        QVERIFY(copy.next());
        QVERIFY(copy.value(0).toString() != GuidText(d->ReportId));
        // NULL and not a copied "SATIS.RPR": a file name leads to one definition when a query
        // form's file is opened, so two reports must not carry it.
        QVERIFY(copy.value(1).isNull());
        QCOMPARE(copy.value(2).toString(), d->ReportSqlText());
        copy.finish();

        // The page settings, kept with the definition on its save.
        vp::test::whenModal<PageSetupDialog>([](PageSetupDialog *dialog) {
            dialog->landscape->setChecked(false);
            dialog->margins[0]->setValue(12);
            dialog->texts[1]->setText(u"Günlük"_s);
            dialog->btnOk->click();
        });
        // The page settings go into the definition in memory; the save that follows is what writes
        // them to PAGEDESIGN.
        design.APageSetup->trigger();
        design.ASaveReport->trigger();
        vp::reporttool::GridPageSettings page;
        QVERIFY(page.load(vp::test::reportRow(fx.sdm->DB, Setup, GuidText(d->ReportId))
                              .value(u"PAGEDESIGN"_s)
                              .toString()
                              .toUtf8()));
        QVERIFY(!page.landscape);
        // The dialog's margin is kept in thousandths: 12 in the first box is 12000 in the stored
        // settings. The second text box is the middle of the header.
        QCOMPARE(page.leftMargin, 12000);
        QCOMPARE(page.headerCenter, u"Günlük"_s);

        // A failing SQL is the server's error; an empty one leaves no columns.
        design.FMemo->setPlainText(u"SELECT YOKALAN FROM SATIS"_s);
        design.AExecuteQuery->trigger();
        // Exactly one message, then the list is cleared, so the run with the empty SQL can be seen
        // to add none.
        QCOMPARE(fx.ui.messages.size(), 1);
        fx.ui.messages.clear();
        design.FMemo->setPlainText(QString());
        design.AExecuteQuery->trigger();
        QCOMPARE(design.view()->columnCount(), 0);
        QVERIFY(fx.ui.messages.isEmpty());
    }

    void previewStatusZoomAndCaptions_data() { vp::test::engineRows("status"); }
    void previewStatusZoomAndCaptions()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        VP_VERIFY_SQL(createSales(fx.sdm->DB));
        vp::test::Watchdog watchdog;
        // A guard object: the login state outlives the test, and the destructor resets it even
        // when a failed check returns early. Without it the following tests would run in English.
        struct English
        {
            English()
            {
                vp::loginState().language = u"en"_s;
                vp::loginState().notTurkish = true;
            }
            ~English() { vp::loginState().reset(); }
        } const english;
        // Only AD has a translation and is matched in either case, as the caption is "Ad" while
        // the field is "AD"; other texts get an empty answer.
        fx.sdm->setTranslationLookup([](const QString &text, bool) {
            return text.compare(u"AD"_s, Qt::CaseInsensitive) == 0 ? u"Name"_s : QString();
        });
        auto d = fx.newDefinition(u"Satışlar"_s);
        d->SetReportSqlText(u"SELECT ID, AD, TUTAR FROM SATIS"_s);
        VP_VERIFY_SQL(d->SaveReport());
        TfrmFilter frame(*fx.sdm);
        frame.InitFilter(*d);
        QPointer<TFReportingToolPreview> preview = ShowReportPreview(*d, frame, tcrvRTDynLaser);
        QVERIFY2(preview, qPrintable(fx.ui.messages.join(u'|')));
        ClosingFrontEnd screen;
        screen.preview = preview;
        // The preview works with the test's own front end object through this pointer, so screen
        // has to stay alive for as long as the preview may print.
        preview->setFrontEnd(&screen);

        // Column captions go through the dictionary on the grid, the sheet and the design
        // page; the grid design keeps the caption as it was written.
        const int ad = 1;
        QCOMPARE(preview->cxGrid1->model()->headerData(ad, Qt::Horizontal).toString(), u"Name"_s);
        // The column object must still hold the untranslated caption; if the translation were
        // written there, the next save would put it into the design.
        QVERIFY(
            preview->data().view()->column(ad).caption.compare(u"AD"_s, Qt::CaseInsensitive) == 0);
        // The grid's print carries its page number and the date it was printed on.
        bool translated = false, untranslated = false, pageNo = false, dated = false;
        // The print may carry the date either as dd.MM.yyyy or in the short form of the current
        // locale, so both are accepted.
        const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
        // The flags gather over all pages and items and are judged after the loop, since a
        // caption, the page number and the date stand in different items.
        for (const auto &page : preview->prepared().pages) {
            for (const auto &item : page.items) {
                translated |= item.text == u"Name"_s;
                untranslated |= item.text.compare(u"AD"_s, Qt::CaseInsensitive) == 0;
                // The text depends on the number of pages prepared: with a single page it has to
                // read "Sayfa : 1/1".
                pageNo |= item.text == u"Sayfa : 1/%1"_s.arg(preview->prepared().pages.size());
                dated |= item.text.contains(QDate::currentDate().toString(u"dd.MM.yyyy"_s))
                    || item.text.contains(today);
                // A bracket left in a text would mean that an expression was printed as it was
                // written and not replaced by its value.
                QVERIFY2(!item.text.contains(u'['), qPrintable(item.text));
            }
        }
        QVERIFY(translated);
        QVERIFY(!untranslated);
        QVERIFY(pageNo);
        QVERIFY(dated);
        preview->PC->setCurrentIndex(3);
        QCOMPARE(preview->dxSpreadSheet1->horizontalHeaderItem(ad)->text(), u"Name"_s);
        preview->PC->setCurrentIndex(2);

        // The status bar tells the page of the design page; the page box follows it.
        const int pages = preview->frxPreview1->pageCount();
        QVERIFY(pages >= 1);
        // Both the status text and the page box count pages from 1.
        QCOMPARE(preview->stState->text(), u"Hazır - 1 / %1"_s.arg(pages));
        QCOMPARE(preview->edPageNo->value(), 1);
        QVERIFY(!preview->stProgress->isVisibleTo(preview));

        // A typed zoom with its blank, a chosen one, and the zoom buttons in quarters.
        struct
        {
            QString typed;
            double zoom;
        } const zooms[] = { { u"150 %"_s, 1.5 }, { u" 75%"_s, 0.75 }, { u"200"_s, 2.0 } };
        // The three spellings cover a blank before the sign, a blank before the number and no sign
        // at all; they all come back as a plain "150%", "75%" or "200%".
        for (const auto &z : zooms) {
            preview->cbZoom->setEditText(z.typed);
            // Setting the edit text from code does not raise editingFinished, so the signal is
            // sent by hand to stand for the user leaving the box.
            emit preview->cbZoom->lineEdit()->editingFinished();
            QCOMPARE(preview->frxPreview1->zoom(), z.zoom);
            // The zoom is in force at once, but the box gets its tidied text only after pending
            // events have run.
            QCoreApplication::processEvents();
            QCOMPARE(preview->cbZoom->currentText(), u"%1%"_s.arg(qRound(z.zoom * 100)));
        }
        preview->AFRZoomOut->trigger();
        // The last zoom typed was 2.0, and one step down takes a quarter off: 1.75.
        QCOMPARE(preview->frxPreview1->zoom(), 1.75);
        QCOMPARE(preview->cbZoom->currentText(), u"175%"_s);
        // Text that is no number leaves the zoom alone, and the box returns to the zoom in force.
        preview->cbZoom->setEditText(u"yüzde"_s);
        emit preview->cbZoom->lineEdit()->editingFinished();
        QCOMPARE(preview->frxPreview1->zoom(), 1.75);
        QCoreApplication::processEvents();
        QCOMPARE(preview->cbZoom->currentText(), u"175%"_s);

        // While the page is printing the window refuses to close; afterwards it closes.
        vp::report::PrintOptions options;
        // ClosingFrontEnd::print() is called inside this call and tries to close the window there.
        // It returns false and prints nothing, which must leave neither a message nor a busy mark
        // behind.
        preview->print(options);
        QVERIFY(screen.busyWhilePrinting);
        QVERIFY(!screen.closed);
        QVERIFY(preview && preview->isVisible());
        QVERIFY(!preview->busy());
        QVERIFY(!preview->stProgress->isVisibleTo(preview));
        QVERIFY(fx.ui.messages.isEmpty());
        preview->close();
        // The window is deleted through the event loop after it closes, so the pointer has to be
        // waited for.
        QTRY_VERIFY(!preview);
        QVERIFY(!watchdog.fired);
    }

    void previewKindsAndViews_data() { vp::test::engineRows("kinds"); }
    void previewKindsAndViews()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        VP_VERIFY_SQL(createSales(fx.sdm->DB));
        vp::test::Watchdog watchdog;
        auto d = fx.newDefinition(u"Satışlar"_s);
        d->SetReportSqlText(u"SELECT ID, AD, TUTAR FROM SATIS"_s);
        // Saved as the pivot kind, for which the filter dialog has no output to preselect.
        d->setDefaultReportType(tcrvRTPivot);
        VP_VERIFY_SQL(d->SaveReport());
        TfrmFilter frame(*fx.sdm);
        frame.InitFilter(*d);

        // No output preselected for a pivot default; "&Raporla" twice opens two previews.
        QList<QPointer<TFReportingToolPreview>> previews;
        vp::test::whenModal<TFReportingToolFilter>([&](TFReportingToolFilter *dialog) {
            // -1 means that no output is chosen.
            QCOMPARE(dialog->chosenKind(), -1);
            dialog->setChosenKind(3);
            // The dialog stays open after a run, so a second click opens a second window and does
            // not reuse the first. Both are collected here while the dialog is up.
            dialog->btnShowReport->click();
            dialog->btnShowReport->click();
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *p = qobject_cast<TFReportingToolPreview *>(w); p && p->isVisible())
                    previews << p;
            }
            dialog->btnClose->click();
        });
        // Leaving the dialog with its close button gives false, although reports were opened from
        // it.
        QVERIFY(!ShowFilterDialog(frame, true));
        QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'|')));
        QCOMPARE(previews.size(), 2);
        TFReportingToolPreview *preview = previews.first();
        // A dynamic laser run on the design page; no own design, so "Özel Tasarım" is off.
        QCOMPARE(preview->PC->currentIndex(), 2);
        QVERIFY(!preview->prepared().pages.empty());
        QVERIFY(!preview->AShowFR->isEnabled());
        QVERIFY(!preview->PC->isTabVisible(1));

        // A view slot never saved is hidden; saving into slot 2 shows it.
        preview->PC->setCurrentIndex(0);
        // AView counts from 0, so index 1 is the second view slot; row 1 of the views grid below
        // is the same slot, and its title is stored in VIEW2_TITLE.
        QVERIFY(!preview->AView[1]->isVisible());
        vp::test::whenModal<TFReportingViews>([](TFReportingViews *views) {
            views->grid->setCurrentCell(1, 0);
            views->btnOk->click();
        });
        preview->ASave->trigger();
        QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'|')));
        QVERIFY(preview->AView[1]->isVisible());
        QVERIFY(preview->AView[1]->isChecked());
        QCOMPARE(vp::test::reportRow(fx.sdm->DB, Setup, GuidText(d->ReportId))
                     .value(u"VIEW2_TITLE"_s)
                     .toString(),
            u"Görünüm 2"_s);

        // Refiltered through the dialog without the output choice.
        vp::test::whenModal<TFReportingToolFilter>([](TFReportingToolFilter *dialog) {
            QVERIFY(!dialog->pnlReportFormats->isVisibleTo(dialog));
            QTest::keyClicks(dialog->frmFilter1->txtEkKosul, u"ID > 1"_s);
            dialog->btnOk->click();
        });
        // "ID > 1" drops Ali, so two of the three rows are left. The text is typed into the dialog
        // that the refresh opens, which is why its callback was registered first.
        preview->ARefresh->trigger();
        QCOMPARE(preview->cxGrid1->model()->rowCount(), 2);
        // A header click sorts through the database, a second one the other way; the header's
        // filter keeps the rows that begin with the typed text.
        QAbstractItemModel *model = preview->cxGrid1->model();
        preview->sortColumn(0);
        // Ascending over the rows with ID 2 and 3 puts 2 first; the second call on the same column
        // turns the order round.
        QCOMPARE(model->index(0, 0).data().toString(), u"2"_s);
        preview->sortColumn(0);
        QCOMPARE(model->index(0, 0).data().toString(), u"3"_s);
        // Column filtering asks for its text through a prompt, so the answer has to wait in the
        // queue.
        fx.ui.textAnswers << u"Ve"_s;
        preview->filterColumn(1);
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->index(0, 1).data().toString(), u"Veli"_s);
        preview->clearGridFilter();
        // Two rows and not three: clearing the header filter leaves the condition typed in the
        // filter dialog in place.
        QCOMPARE(model->rowCount(), 2);
        QVERIFY(fx.ui.messages.isEmpty());
        // The pointers are tested because a window may already have been deleted, which sets its
        // QPointer to null.
        for (auto &p : previews) {
            if (p)
                p->close();
        }
        QVERIFY(!watchdog.fired);
    }

    void previewGridMode_data() { vp::test::engineRows("gridmode"); }
    void previewGridMode()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        VP_VERIFY_SQL(createSales(fx.sdm->DB));
        vp::test::Watchdog watchdog;
        auto d = fx.newDefinition(u"Satışlar"_s);
        d->SetReportSqlText(u"SELECT ID, AD, TUTAR FROM SATIS"_s);
        VP_VERIFY_SQL(d->SaveReport());
        TfrmFilter frame(*fx.sdm);
        frame.InitFilter(*d);

        QPointer<TFReportingToolPreview> preview = ShowReportPreview(*d, frame, tcrvRTGrid);
        QVERIFY2(preview, qPrintable(fx.ui.messages.join(u'|')));
        // The query belongs to the preview's own definition, not to d. Its record count tells how
        // many rows were read from the database, whereas the model tells how many the grid shows;
        // the difference shows who did the filtering.
        TDDSet *read = preview->data().definition().AdoQuery();
        QAbstractItemModel *model = preview->cxGrid1->model();
        // Captures the model by reference because the variable is pointed at another preview's
        // model later; a captured copy would go on reading the deleted one.
        const auto ids = [&model] {
            QStringList list;
            for (int r = 0; r < model->rowCount(); ++r)
                list << model->index(r, 0).data().toString();
            return list;
        };
        QToolButton *mode = ribbonButton(preview->Ribbon, 0, u"Grid Mod"_s);
        QVERIFY(mode);
        QVERIFY(mode->isVisibleTo(preview));
        // Without summaries the grid starts in grid mode: the database keeps the rows.
        QVERIFY(mode->isChecked());
        fx.ui.textAnswers << u"a"_s;
        preview->filterColumn(1);
        // "a" matches Ali and Ayşe. The query holds two records as well, so the database left Veli
        // out.
        QCOMPARE(ids(), (QStringList { u"1"_s, u"3"_s }));
        QCOMPARE(read->recordCount(), 2);

        // Out of grid mode every row is read and the grid keeps the same rows itself; its sort
        // reads nothing again.
        mode->click();
        QVERIFY(!mode->isChecked());
        QVERIFY(!preview->data().gridMode());
        // All three rows are now read while the grid still shows two, so the filter has moved from
        // the database to the grid and was not lost.
        QCOMPARE(read->recordCount(), 3);
        QCOMPARE(ids(), (QStringList { u"1"_s, u"3"_s }));
        // The statement is kept so that sorting can be shown to leave it alone. The first sort
        // gives 1, 3 and the second turns it to 3, 1.
        const QString sql = read->CommandText();
        preview->sortColumn(0);
        preview->sortColumn(0);
        QCOMPARE(ids(), (QStringList { u"3"_s, u"1"_s }));
        QCOMPARE(read->CommandText(), sql);
        QCOMPARE(read->recordCount(), 3);
        // A saved view brings its sort back onto the rows.
        vp::test::whenModal<TFReportingViews>([](TFReportingViews *views) {
            views->grid->setCurrentCell(0, 0);
            views->btnOk->click();
        });
        preview->ASave->trigger();
        // The saved view holds the descending order; this sort turns the grid back to ascending,
        // so that calling up the view has something to restore.
        preview->sortColumn(0);
        QCOMPARE(ids(), (QStringList { u"1"_s, u"3"_s }));
        preview->AView[0]->trigger();
        QCOMPARE(ids(), (QStringList { u"3"_s, u"1"_s }));
        // The spreadsheet and the design page show the grid's rows in the grid's order.
        preview->PC->setCurrentIndex(3);
        // Page and ribbon tab follow each other both ways: here the page was set and the tab has
        // to follow, and a few lines below the tab is set and the page follows.
        QCOMPARE(preview->Ribbon->currentIndex(), 3);
        QCOMPARE(preview->dxSpreadSheet1->rowCount(), 2);
        QCOMPARE(preview->dxSpreadSheet1->item(0, 0)->text(), u"3"_s);
        preview->Ribbon->setCurrentIndex(2);
        QCOMPARE(preview->PC->currentIndex(), 2);
        const QStringList texts = preparedTexts(preview->prepared());
        QVERIFY2(
            texts.contains(u"Ayşe"_s) && texts.contains(u"Ali"_s), qPrintable(texts.join(u'|')));
        QVERIFY(!texts.contains(u"Veli"_s));
        // Compares places in the list of printed texts: in descending order Ayşe, ID 3, must come
        // before Ali, ID 1.
        QVERIFY(texts.indexOf(u"Ayşe"_s) < texts.indexOf(u"Ali"_s));

        // Back in grid mode the database filters and sorts the same way.
        preview->Ribbon->setCurrentIndex(0);
        mode->click();
        QVERIFY(mode->isChecked());
        // Switching back runs the query again with the filter and the sort that the grid had taken
        // over, so two records are read and the order stays 3, 1.
        QCOMPARE(read->recordCount(), 2);
        QCOMPARE(ids(), (QStringList { u"3"_s, u"1"_s }));
        QVERIFY(fx.ui.messages.isEmpty());
        preview->close();
        QTRY_VERIFY(!preview);

        // A report with summaries starts out of grid mode: a filter reads nothing again.
        d->SumItems << NewGridSumItem(u"TUTAR"_s, QString(), 1, 0);
        preview = ShowReportPreview(*d, frame, tcrvRTGrid);
        QVERIFY2(preview, qPrintable(fx.ui.messages.join(u'|')));
        // Query and model have to be fetched again, since those of the first preview went with its
        // window.
        read = preview->data().definition().AdoQuery();
        model = preview->cxGrid1->model();
        QVERIFY(!preview->AGridMode->isChecked());
        fx.ui.textAnswers << u"Ve"_s;
        preview->filterColumn(1);
        QCOMPARE(ids(), QStringList { u"2"_s });
        QCOMPARE(read->recordCount(), 3);
        // A value that does not fit its column is refused and the filter stays as it was.
        fx.ui.textAnswers << u"on"_s;
        // "on" cannot be turned into a number for the TUTAR column. The exception has to leave
        // before the new condition is kept, so the root still holds one item, the "Ve" filter on
        // AD.
        QVERIFY_THROWS_EXCEPTION(vp::sql::SqlError, preview->filterColumn(2));
        QCOMPARE(preview->data().gridFilter.root.items.size(), size_t(1));
        QCOMPARE(ids(), QStringList { u"2"_s });
        preview->close();
        QTRY_VERIFY(!preview);

        // A report with key fields reads its pages from the database: no grid mode to switch.
        d->SumItems.clear();
        // The sum items are cleared first, so that the key field alone decides about grid mode
        // here.
        d->setKeyFields(u"ID"_s);
        preview = ShowReportPreview(*d, frame, tcrvRTGrid);
        QVERIFY2(preview, qPrintable(fx.ui.messages.join(u'|')));
        // The button is still on the ribbon and is found by its caption; it is merely hidden.
        QVERIFY(!ribbonButton(preview->Ribbon, 0, u"Grid Mod"_s)->isVisibleTo(preview));
        preview->close();
        QTRY_VERIFY(!preview);
        QVERIFY(!watchdog.fired);
    }

    void previewMailMarkedBusy_data() { vp::test::engineRows("mail"); }
    void previewMailMarkedBusy()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        VP_VERIFY_SQL(createSales(fx.sdm->DB));
        vp::test::Watchdog watchdog;
        vp::test::LocalSmtpServer server;
        QVERIFY(server.start(fx.dataDir.path()));
        TFSDM &sdm = *fx.sdm;
        const QString section = u"MailServer"_s;
        // Host and port point the program's sending at the test's own server, so they can be
        // written only after the server has started and has its port.
        sdm.WriteConfigValue(section, u"Mail Server Host"_s, u"127.0.0.1"_s);
        sdm.WriteConfigValue(section, u"Mail Server Port"_s, QString::number(server.port));
        sdm.WriteConfigValue(section, u"TLS Kullan"_s, u"0"_s);
        sdm.WriteConfigValue(section, u"Standart GÖnderen Email Adresi"_s, u"park@example.com"_s);
        fx.ui.mailAnswer
            = vp::MailDraft { u"mudur@example.com"_s, QString(), u"Satışlar"_s, QString() };
        // The mail goes through the program's own sending, not a desktop mail program.
        const QByteArray path = qgetenv("PATH");
        // With PATH narrowed to the fixture's folder no desktop mail program can be found there.
        // The guard puts the old value back on an early return too; it refers to path, which is
        // declared before it and so outlives it.
        qputenv("PATH", fx.dataDir.path().toLocal8Bit());
        const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });

        auto d = fx.newDefinition(u"Satışlar"_s);
        d->SetReportSqlText(u"SELECT ID, AD, TUTAR FROM SATIS"_s);
        VP_VERIFY_SQL(d->SaveReport());
        TfrmFilter frame(*fx.sdm);
        frame.InitFilter(*d);
        QPointer<TFReportingToolPreview> preview = ShowReportPreview(*d, frame, tcrvRTDynLaser);
        QVERIFY2(preview, qPrintable(fx.ui.messages.join(u'|')));
        // Kept to compare with after the mail, when the status text has to be back as it was.
        const QString ready = preview->stState->text();
        QVERIFY(ready.startsWith(u"Hazır - 1 / "_s));
        QToolButton *mail = ribbonButton(preview->Ribbon, 2, u"Mail Gönder"_s);
        QVERIFY(mail);

        // While the mail waits on its server the window is busy: it says it is exporting,
        // refuses to close, and neither a second mail, a refilter nor a design starts.
        struct Seen
        {
            // The starting values are the opposite of what is expected, so a timer that never
            // fires fails the checks.
            bool busy = false;
            bool closed = true;
            QString progress;
            bool designs = true;
        };
        const auto watch = [&preview](Seen &seen) {
            // A zero timer set before the click fires once the event loop turns, which happens
            // while the click waits on the mail server. The preview as context drops the call if
            // the window is gone, and seen has to live until the timer has fired.
            QTimer::singleShot(0, preview, [&preview, &seen] {
                seen.busy = preview->busy();
                seen.progress = preview->stProgress->isVisibleTo(preview)
                    ? preview->stProgress->text()
                    : QString();
                seen.designs = preview->ACreateFRDesing->isEnabled()
                    || preview->ACreateFRDesingDM->isEnabled();
                // Both commands are triggered although the window is busy. A mail that started
                // anyway would raise the server's count, which is read at the end.
                preview->AFRExpMail->trigger();
                preview->ARefresh->trigger();
                seen.closed = preview->close();
            });
        };
        for (const bool refused : { false, true }) {
            // A server without STARTTLS gets no mail from a sender that asks for TLS.
            sdm.WriteConfigValue(section, u"TLS Kullan"_s, refused ? u"1"_s : u"0"_s);
            // A fresh record per round, so the second round cannot pass on what the first one saw.
            Seen seen;
            watch(seen);
            // Returns after the sending has succeeded or failed; until then the timer's callback
            // is what looks at the window.
            mail->click();
            QVERIFY(seen.busy);
            QCOMPARE(seen.progress, u"Dışa Aktarılıyor..."_s);
            QVERIFY(!seen.designs);
            QVERIFY(!seen.closed);
            // Afterwards, sent or failed, the window is as it was.
            QVERIFY(preview);
            QVERIFY(preview->isVisible());
            QVERIFY(!preview->busy());
            QVERIFY(!preview->stProgress->isVisibleTo(preview));
            // The same restoration holds for both rounds, as a failed sending must not leave the
            // window marked busy or its design commands switched off.
            QCOMPARE(preview->stState->text(), ready);
            QVERIFY(preview->ACreateFRDesing->isEnabled());
            QVERIFY(preview->ACreateFRDesingDM->isEnabled());
            if (refused) {
                QCOMPARE(fx.ui.messages.size(), 1);
                QVERIFY2(fx.ui.messages.constFirst().startsWith(u"Mail Gönderilemedi. Nedeni:"_s),
                    qPrintable(fx.ui.messages.constFirst()));
            } else {
                QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'|')));
                QTRY_COMPARE_WITH_TIMEOUT(server.mails().size(), 1, 5000);
                QVERIFY(server.mails().constFirst().contains(u"JVBERi0"_s)); // "%PDF-"
            }
        }
        // Gives a late mail time to arrive. The count must stay at 1, which covers the second
        // trigger during the sending as well as the refused round.
        QTest::qWait(200);
        QCOMPARE(server.mails().size(), 1);
        preview->close();
        QTRY_VERIFY(!preview);
        QVERIFY(!watchdog.fired);
    }

    void ribbonLayouts_data() { vp::test::engineRows("ribbon"); }
    void ribbonLayouts()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        VP_VERIFY_SQL(createSales(fx.sdm->DB));
        vp::test::Watchdog watchdog;
        auto d = fx.newDefinition(u"Satışlar"_s);
        d->SetReportSqlText(u"SELECT ID, AD, TUTAR FROM SATIS"_s);
        VP_VERIFY_SQL(d->SaveReport());
        TfrmFilter frame(*fx.sdm);
        frame.InitFilter(*d);
        QPointer<TFReportingToolPreview> preview = ShowReportPreview(*d, frame, tcrvRTGrid);
        QVERIFY2(preview, qPrintable(fx.ui.messages.join(u'|')));
        // Compared as a whole, order and blanks included, so adding, renaming or moving a command
        // means changing this list.
        QCOMPARE(ribbonLayout(preview->Ribbon),
            (QStringList {
                u"Grid /  Rapor : Filtrele"_s,
                u"Grid /  Eylem : Önizle, Yazdır, Excel'e Gönder, Web Sayfası, PDF"_s,
                u"Grid / Seçenekler: Sayfa Ayarları"_s,
                u"Grid / Görünümler: Görünümü Kaydet, Görünüm 1, Görünüm 2, Görünüm 3, "
                "Görünüm 4, Görünüm 5"_s,
                u"Grid / Kapat: Kapat"_s,
                u"Grid / : Grid Mod, Tüm Sütunları Gizle, Tüm Sütunları Göster, "
                "En Uygun Genişlik"_s,
                u"Fast-Report / Rapor: Filtrele, Özel Tasarım, Dinamik (Lazer), "
                "Dinamik (Nokta Vuruşlu)"_s,
                u"Fast-Report / Eylem: Yazdır, Mail Gönder, Excel'e Gönder, PDF"_s,
                u"Fast-Report / Sayfa: İlk Sayfa, Önceki Sayfa, [edPageNo], Sonraki Sayfa, "
                "Son Sayfa, Küçült, [cbZoom], Büyüt"_s,
                u"Fast-Report /  Kapat : Kapat"_s,
                u"Corvana Excel / Excel: Yeniden Yükle, Kaydet"_s,
                u"Corvana Excel /   Rapor  : Önizle, Yazdır, PDF"_s,
            }));
        // The pivot tab is never shown, the pages' own tabs neither; "Tasarla" is the
        // application button; every command of the window is on the ribbon.
        QVERIFY(!preview->Ribbon->isTabVisible(1));
        QVERIFY(!preview->PC->tabBar()->isVisibleTo(preview));
        auto *application
            = qobject_cast<QToolButton *>(preview->Ribbon->cornerWidget(Qt::TopLeftCorner));
        QVERIFY(application);
        QCOMPARE(application->defaultAction(), preview->ADesign);
        QCOMPARE(application->text(), u"Tasarla"_s);
        // The ending comma and blank let the last command match like the others, and keep a
        // caption from matching the mere beginning of a longer one.
        const QString layout = ribbonLayout(preview->Ribbon).join(u", "_s) + u", "_s;
        // Looks at the window's own named actions. ADesign is left out because it is the corner
        // button and stands in no group.
        for (QAction *a : preview->findChildren<QAction *>(Qt::FindDirectChildrenOnly)) {
            if (a != preview->ADesign && !a->objectName().isEmpty())
                QVERIFY2(layout.contains(a->text() + u", "_s), qPrintable(a->text()));
        }
        // A command found by its caption runs from its button: "Sayfa" moves the design page.
        preview->Ribbon->setCurrentIndex(2);
        QVERIFY(preview->frxPreview1->pageCount() >= 1);
        ribbonButton(preview->Ribbon, 2, u"Son Sayfa"_s)->click();
        QCOMPARE(preview->frxPreview1->currentPage(), preview->frxPreview1->pageCount());
        // The tab index matters here, as "Kapat" is on the grid tab as well.
        ribbonButton(preview->Ribbon, 2, u"Kapat"_s)->click();
        QTRY_VERIFY(!preview);

        TFReportingToolMain window(*fx.sdm);
        window.setUp(fx.sdm->DB, 8, Setup, nullptr, u"MUDUR"_s);
        // The list includes tabs that are hidden at this moment. Two tabs are both called
        // "Tasarım", so the checks below go by the rTab constants and not by the caption.
        QCOMPARE(ribbonLayout(window.Ribbon),
            (QStringList {
                u"Tasarım / Rapor: Raporla, Rapor Ekle, Rapor Düzenle, Rapor Sil, Çoğalt"_s,
                u"Tasarım / Rapor Ağacı Tasarımı: Yeni Kategori, Yeni Alt Kategori, "
                "Kategori Sil, Genişlet, Daralt, Yukarı Taşı, Aşağı Taşı, "
                "Üst Kategoriye Taşı, Sıralamayı Düzenle, İsim Değiştir"_s,
                u"Tasarım / : Nemra Sunucudan Raporları İndir"_s,
                u"Ağaç Tasarım / Rapor Ağacı Tasarımı: Yeni Kategori, Yeni Rapor Ekle"_s,
                u"Tasarım / Tasarım: Kaydet [Sunucuya Gönder], Çoğalt, Sunucudan Güncelle, "
                "Rpr Dosyası Aç..., Çalıştır"_s,
                u"Tasarım / Yardımcı: Sql Sihirbazı, En Uygun Genişlik"_s,
                u"Tasarım /   Raporlama  : Sayfa Ayarları, "_s
                    + window.frmDesign1->ACreateFRDesing->text() + u", "_s
                    + window.frmDesign1->ACreateFRDesingDM->text()
                    + u", FastReport Tasarımını Aç..., FastReport Tasarımını Temizle, "
                      "FastReport Olarak Göster, Varsayılan Rapor Çıktısı, [dxBarListItem1]"_s,
                u"Tasarım / Sonuç: Raporu Göster"_s,
                u"Grid Tasarım / Liste Tasarımı: Tüm Sütunları Göster, Tüm Sütunları Gizle, "
                "Sütunları Sıfırla, Sütun Başlığı, [txtColumnCaption], Önceki Sütun, "
                "Sonraki Sütun, Sola Taşı, Sağa Taşı"_s,
                u"Servis / : Bakım Yap"_s,
            }));
        // The tree window shows its tree tab; the service tab and the two context tabs are
        // hidden; a category made from the ribbon's button.
        using Main = TFReportingToolMain;
        QVERIFY(window.Ribbon->isTabVisible(Main::rTabTreeMain));
        for (const int hidden :
            { Main::rTabDesign, Main::rTabServis, Main::rTabTreeDesign, Main::rTabGridTasarim })
            QVERIFY2(!window.Ribbon->isTabVisible(hidden), qPrintable(QString::number(hidden)));
        QCOMPARE(window.Ribbon->tabToolTip(Main::rTabTreeDesign), u"Tasarım Yardımcısı"_s);
        QCOMPARE(window.Ribbon->tabToolTip(Main::rTabGridTasarim), u"Tasarım Yardımcısı"_s);
        // A tool bar without enough room moves its widgets out of sight, and the caption box has
        // to be visible to take the focus later.
        window.resize(1800, 900);
        window.show();
        // Focus changes take effect only in an active window, and the context tabs below react to
        // the focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ribbonButton(window.Ribbon, Main::rTabTreeMain, u"Yeni Kategori"_s)->click();
        QVERIFY(window.frmTree1->focusedNode());
        QCOMPARE(window.frmTree1->focusedNode()->reportType, 0);

        // "Ağaç Tasarım" while the tree has the focus.
        window.frmTree1->TTree->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(window.Ribbon->isTabVisible(Main::rTabTreeDesign));
        // Moves the focus to a control outside the tree, which has to hide the tree's context tab
        // again.
        window.cxButton1->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(!window.Ribbon->isTabVisible(Main::rTabTreeDesign));

        // "Grid Tasarım" while the design grid has the focus, kept while the column caption is
        // typed on it; leaving for another control hides it and brings the design tab back.
        window.Ribbon->setCurrentIndex(Main::rTabDesign);
        window.frmDesign1->cxGrid1->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(window.Ribbon->isTabVisible(Main::rTabGridTasarim));
        // The caption box sits on this tab, so the tab has to be in front before the box can be
        // shown and focused.
        window.Ribbon->setCurrentIndex(Main::rTabGridTasarim);
        QTRY_VERIFY(window.txtColumnCaption->isVisible());
        window.txtColumnCaption->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(window.txtColumnCaption->hasFocus());
        // The focus is now on the ribbon and no longer in the grid. If the tab went by the grid's
        // focus alone, it would vanish as soon as its own box was clicked.
        QVERIFY(window.Ribbon->isTabVisible(Main::rTabGridTasarim));
        window.frmDesign1->cxGrid1->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(window.frmDesign1->cxGrid1->hasFocus());
        window.frmDesign1->txtReportTitle->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(!window.Ribbon->isTabVisible(Main::rTabGridTasarim));
        // Hiding the current tab would by itself leave the choice of the next one to the tab
        // widget; it has to be the design tab that the user came from.
        QCOMPARE(window.Ribbon->currentIndex(), int(Main::rTabDesign));
        QVERIFY(fx.ui.messages.isEmpty());
        QVERIFY(!watchdog.fired);
    }

    void designFromTheFilterDialog_data() { vp::test::engineRows("redesign"); }
    void designFromTheFilterDialog()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        VP_VERIFY_SQL(createSales(fx.sdm->DB));
        vp::test::Watchdog watchdog;
        vp::loginState().rightsCode = u"MUDUR"_s;
        auto d = fx.newDefinition(u"Satışlar"_s);
        d->SetReportSqlText(u"SELECT ID, AD FROM SATIS"_s);
        VP_VERIFY_SQL(d->SaveReport());
        const QString guid = GuidText(d->ReportId);

        // "&Tasarla" opens the design window on the report; after it the report runs afresh
        // with the edited definition.
        QString titleAfter;
        vp::test::whenModal<TFReportingToolFilter>([&](TFReportingToolFilter *dialog) {
            // The callbacks nest in the order in which the windows open: the one for the design
            // window has to be in place before btnDesign is clicked.
            vp::test::whenModal<TFReportingToolMain>([&](TFReportingToolMain *window) {
                QCOMPARE(window->PC->currentIndex(), 1);
                window->frmDesign1->txtReportTitle->setText(u"Satış Özeti"_s);
                window->frmDesign1->ASaveReport->trigger();
                // Registered before the design window closes, because the filter dialog opens
                // again right after that. It reads the caption from the definition which that new
                // run has loaded.
                vp::test::whenModal<TFReportingToolFilter>([&](TFReportingToolFilter *again) {
                    titleAfter = again->frmFilter1->filter().definition()->ReportCaption();
                    again->btnClose->click();
                });
                window->close();
            });
            dialog->btnDesign->click();
        });
        // Returns when the whole chain of dialogs is done, so titleAfter, filled by reference in
        // the innermost callback, can be read afterwards.
        RunReport(*fx.sdm, guid);
        QVERIFY(!watchdog.fired);
        QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'|')));
        QCOMPARE(titleAfter, u"Satış Özeti"_s);
        QCOMPARE(vp::test::reportRow(fx.sdm->DB, Setup, guid).value(u"TITLE"_s).toString(),
            u"Satış Özeti"_s);
    }

    // "Yeni Rapor Formatı" of the query form: a file without a definition of its name opens
    // for design as a new one (nothing saved yet); once a definition carries the name, the
    // file runs it by its GUID through the filter dialog.
    void aQueryFormFileGoesToTheTool_data() { vp::test::engineRows("rprfile"); }
    void aQueryFormFileGoesToTheTool()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        VP_VERIFY_SQL(createSales(fx.sdm->DB));
        vp::test::Watchdog watchdog;
        vp::loginState().rightsCode = u"MUDUR"_s;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"SATIS.RPR"_s);
        {
            // The inner block closes the file, so its content is on disk before the tool opens it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("SELECT ID, AD FROM SATIS\r\n");
        }
        // Counted before and after opening the file, to show that designing from it stores no row
        // until the user saves.
        const auto reports = [&] {
            return fx.sdm->DB.scalar(u"SELECT COUNT(*) FROM NEMRASETUP..RT_REPORTS"_s).toInt();
        };
        const int before = reports();

        QString designed;
        vp::test::whenModal<TFReportingToolMain>([&](TFReportingToolMain *window) {
            QCOMPARE(window->PC->currentIndex(), 1);
            // Trimmed because the file's line break comes along into the editor.
            designed = window->frmDesign1->FMemo->toPlainText().trimmed();
            window->close();
        });
        OpenRprInReportingTool(*fx.sdm, path);
        QVERIFY(!watchdog.fired);
        QCOMPARE(designed, u"SELECT ID, AD FROM SATIS"_s);
        QCOMPARE(reports(), before);

        auto d = fx.newDefinition(u"Satışlar"_s);
        d->SetReportSqlText(u"SELECT ID, AD FROM SATIS"_s);
        // The stored name equals the file's name without its folder, and by this the file finds
        // its definition.
        d->RprName = u"SATIS.RPR"_s;
        VP_VERIFY_SQL(d->SaveReport());
        QString ran;
        vp::test::whenModal<TFReportingToolFilter>([&](TFReportingToolFilter *dialog) {
            ran = dialog->frmFilter1->filter().definition()->ReportCaption();
            dialog->btnClose->click();
        });
        // The call is the same as the one above; the definition saved in between is what turns it
        // from designing into running.
        OpenRprInReportingTool(*fx.sdm, path);
        QVERIFY(!watchdog.fired);
        QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'|')));
        QCOMPARE(ran, u"Satışlar"_s);
    }

    void tableWizard_data() { vp::test::engineRows("wizard"); }
    void tableWizard()
    {
        QFETCH(QString, engine);
        VP_TOOL_FIXTURE(fx, engine);
        VP_VERIFY_SQL(createSales(fx.sdm->DB));
        TFReportingTableWizard wizard(*fx.sdm, fx.sdm->DB);
        // A foreign entry is put into the sort box first, to show that choosing a table refills
        // the box and clears the old choice.
        wizard.txtSort[0]->addItem(u"YOK"_s);
        wizard.txtSort[0]->setCurrentText(u"YOK"_s);
        wizard.txtTables->setCurrentText(u"SATIS"_s);
        // One entry for "* (Tümü)" and three for the fields, so item 0 is all, 1 is ID, 2 is AD
        // and 3 is TUTAR.
        QCOMPARE(wizard.lstFields->count(), 4);
        QCOMPARE(wizard.txtSort[0]->currentText(), QString());
        // "* (Tümü)" lists every field and greys the single ones; unticking it leaves the
        // fields ticked one by one.
        wizard.lstFields->item(2)->setCheckState(Qt::Checked);
        wizard.lstFields->item(0)->setCheckState(Qt::Checked);
        QCOMPARE(wizard.lstVisibleFlds->count(), 3);
        QVERIFY(!(wizard.lstFields->item(1)->flags() & Qt::ItemIsEnabled));
        wizard.lstFields->item(0)->setCheckState(Qt::Unchecked);
        // AD was ticked before "all" was, so it is the one that remains.
        QCOMPARE(wizard.lstVisibleFlds->count(), 1);
        QCOMPARE(wizard.lstVisibleFlds->item(0)->text(), u"AD"_s);
        wizard.lstFields->item(3)->setCheckState(Qt::Checked);
        wizard.lstVisibleFlds->setCurrentRow(1);
        // TUTAR was ticked last and stands in row 1; moving it up puts it ahead of AD, and the
        // SELECT has to follow that order and not the table's.
        wizard.AUp->trigger();
        wizard.txtSort[0]->setCurrentText(u"ID"_s);
        QCOMPARE(wizard.sql(),
            u"SELECT TOP 100 PERCENT \r\n     TUTAR, AD  \r\nFROM SATIS\r\nORDER BY ID"_s);
        // The scalar is the first column of the first row: sorted by ID that is Ali's TUTAR, 10.5.
        // It shows that the generated text runs, sorting by a field that is not selected.
        QCOMPARE(fx.sdm->DB.scalar(wizard.sql()).toDouble(), 10.5);
    }
};

// The test class is declared in this source, so its moc output has to be included below, or the
// class's meta-object would be undefined at link time.
QTEST_MAIN(TestGuiReportingTool)
#include "tst_gui_reportingtool.moc"
