// The preview window (pages, zoom, exports, prepared report files, mail and edit hand-offs) and
// the designer (insert a memo, move it with the mouse, set its text, save through the host,
// load the saved file again and preview it).
#include "platform/report/gui/qttextmeasurer.h"
#include "platform/report/gui/reportdesigner.h"
#include "platform/report/gui/reportpreview.h"
#include "reporttestsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::report;
using vp::test::addBand;
using vp::test::addListPage;
using vp::test::fileBytes;

namespace {

// The order of the addMemo calls matters: the title's memo comes first and is the one found later
// as Memo1, and the row's memo follows it, so the first memo the designer test inserts is Memo3.
// The small paper, 100 by 80 mm, makes 40 rows run to three pages while 2 rows stay on one.
std::unique_ptr<Report> listDesign()
{
    auto r = std::make_unique<Report>();
    r->datasets << u"frDB"_s;
    Page &p = addListPage(*r);
    p.paperWidth = 100;
    p.paperHeight = 80;
    Band &title = addBand(p, BandKind::ReportTitle, u"ReportTitle1"_s, 24);
    r->addMemo(title, 0, 0, 300, 20, u"Liste"_s);
    Band &data = addBand(p, BandKind::MasterData, u"MasterData1"_s, 16, u"frDB"_s);
    r->addMemo(data, 0, 0, 200, 16, u"[frDB.\"ADI\"]"_s);
    return r;
}

// Runs the design over rows named "Satır 1" up to the given count and returns the pages by value.
// The data source, the measurer and the engine end with this function, so a caller keeps nothing
// but the result.
PreparedReport prepare(const Report &design, int rows)
{
    MemoryDataSource d({ u"ADI"_s });
    for (int i = 1; i <= rows; ++i)
        d.addRow({ u"Satır %1"_s.arg(i) });
    const QtTextMeasurer measurer;
    ReportEngine engine(design, measurer);
    // The engine gets the address of d, so d has to live until prepare() is done. The name has to
    // be the one the data band was given, frDB.
    engine.bindDataSource(u"frDB"_s, &d);
    PreparedReport out;
    engine.prepare(out);
    return out;
}

// Walks all descendants of the widget and returns the first action whose text matches exactly, or
// null if there is none. Callers trigger the result at once, so their captions have to follow the
// window's Turkish texts letter by letter.
QAction *actionNamed(QWidget *w, const QString &text)
{
    for (QAction *a : w->findChildren<QAction *>())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Delivers the event at once instead of queueing it, so its effect can be checked on the next
// line. The left button is named as the cause in each event, while the buttons argument is what is
// held down afterwards: the left button for a press or a drag, none for a release.
void mouse(QWidget *target, QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
        Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls zoomText once for each
// row of zoomText_data. The two window tests build their own designs and temporary folders, so
// neither depends on what the other left behind.
class TestReportPreview : public QObject
{
    Q_OBJECT
private slots:
    void zoomText_data();
    void zoomText();
    void previewWindow();
    void designer();
};

void TestReportPreview::zoomText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("valid");
    QTest::newRow("150 %") << u"150 %"_s << 1.5 << true;
    QTest::newRow("75%") << u"75%"_s << 0.75 << true;
    QTest::newRow("bare number") << u"200"_s << 2.0 << true;
    // The comma is read as the decimal sign: "12,5 %" is 12.5 divided by 100, so 0.125.
    QTest::newRow("decimal comma") << u"12,5 %"_s << 0.125 << true;
    QTest::newRow("text") << u"büyük"_s << 0.0 << false;
    // Zero is a readable number but no usable zoom, so it is refused like plain text. The 0.0 in
    // the refused rows only fills the column.
    QTest::newRow("zero") << u"0 %"_s << 0.0 << false;
}

void TestReportPreview::zoomText()
{
    QFETCH(QString, text);
    QFETCH(double, factor);
    QFETCH(bool, valid);
    double actual = 0;
    QCOMPARE(ReportPreviewWidget::parseZoom(text, actual), valid);
    // For refused text only the return value counts; what parseZoom leaves in the output is not
    // part of the check.
    if (valid)
        QCOMPARE(actual, factor);
}

void TestReportPreview::previewWindow()
{
    const auto design = listDesign();
    const PreparedReport report = prepare(*design, 40);
    QCOMPARE(report.pageCount(), 3);

    int mailed = 0;
    int edited = 0;
    ReportFrontEnd::PreviewOptions options;
    // Adding up page counts instead of calls also shows which report was handed over: the
    // three-page report brings the sum to 3.
    options.mail = [&](const PreparedReport &r) { mailed += r.pageCount(); };
    options.edit = [&] { ++edited; };
    ReportPreviewWindow w(report, options);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    QCOMPARE(w.preview()->pageCount(), 3);
    QCOMPARE(w.statusLabel()->text(), u"Hazır - 1 / 3"_s);
    actionNamed(&w, u"Sonraki Sayfa"_s)->trigger();
    QCOMPARE(w.statusLabel()->text(), u"Hazır - 2 / 3"_s);
    actionNamed(&w, u"Son Sayfa"_s)->trigger();
    QCOMPARE(w.statusLabel()->text(), u"Hazır - 3 / 3"_s);

    w.zoomBox()->setEditText(u"150 %"_s);
    // Setting the text from code does not emit editingFinished, which normally comes with Enter or
    // when the field loses the focus, so the test emits it to make the window take the new zoom.
    emit w.zoomBox()->lineEdit()->editingFinished();
    QCOMPARE(w.preview()->zoom(), 1.5);
    actionNamed(&w, u"Yakınlaştır"_s)->trigger();
    // One step is 0.25: 1.5 becomes 1.75, and the two steps back below end at 1.25. The box has to
    // follow the zoom as well, hence 175 %.
    QCOMPARE(w.preview()->zoom(), 1.75);
    QCOMPARE(w.zoomBox()->currentText(), u"175 %"_s);
    actionNamed(&w, u"Uzaklaştır"_s)->trigger();
    actionNamed(&w, u"Uzaklaştır"_s)->trigger();
    QCOMPARE(w.preview()->zoom(), 1.25);
    actionNamed(&w, u"Sayfa Genişliği"_s)->trigger();
    QCOMPARE(w.preview()->view()->zoomMode(), QPrintPreviewWidget::FitToWidth);
    actionNamed(&w, u"Tam Sayfa"_s)->trigger();
    QCOMPARE(w.preview()->view()->zoomMode(), QPrintPreviewWidget::FitInView);

    // Exports and the prepared report file through the window's file choice.
    QTemporaryDir dir;
    QString next;
    QStringList errors;
    // The function captures next by reference, so each block below sets the path first and then
    // triggers the action that asks for it.
    w.chooseFile = [&](const QString &, const QString &, bool) { return next; };
    w.showError = [&](const QString &text) { errors << text; };
    next = dir.filePath(u"liste.csv"_s);
    w.exportAction(ExportKind::Csv)->trigger();
    // The title comes first and the first row, "Satır 1", follows after a CR LF. The comparison
    // stops before the ı, whose bytes depend on the encoding.
    QVERIFY(fileBytes(next).startsWith("Liste\r\nSat"));
    next = dir.filePath(u"liste.pdf"_s);
    w.exportAction(ExportKind::Pdf)->trigger();
    QVERIFY(fileBytes(next).startsWith("%PDF-"));
    // The folder "yok" is never created, so the file cannot be written. A count of exactly one
    // error also shows that the CSV and PDF exports reported none.
    next = dir.filePath(u"yok/liste.html"_s);
    w.exportAction(ExportKind::Html)->trigger();
    QCOMPARE(errors.size(), 1);

    next = dir.filePath(u"liste.fp3"_s);
    w.saveAction()->trigger();
    // Two rows fit on one page, so the page count tells which file the window has open: 1 for this
    // one, 3 for liste.fp3 saved just before.
    PreparedReport small = prepare(*design, 2);
    QVERIFY(small.saveFile(dir.filePath(u"kisa.fp3"_s), nullptr));
    next = dir.filePath(u"kisa.fp3"_s);
    w.openAction()->trigger();
    QCOMPARE(w.preview()->pageCount(), 1);
    QCOMPARE(w.statusLabel()->text(), u"Hazır - 1 / 1"_s);
    next = dir.filePath(u"liste.fp3"_s);
    w.openAction()->trigger();
    QCOMPARE(w.preview()->pageCount(), 3);
    // A CSV file is no prepared report. Opening it has to add a second error and leave the three
    // pages already shown in place.
    next = dir.filePath(u"liste.csv"_s);
    w.openAction()->trigger();
    QCOMPARE(errors.size(), 2);
    QCOMPARE(w.preview()->pageCount(), 3);

    QVERIFY(w.mailAction()->isVisible());
    w.mailAction()->trigger();
    QCOMPARE(mailed, 3);
    // "Düzenle" only where the setting allows it.
    QVERIFY(!w.editAction()->isVisible());
    ReportFrontEnd::PreviewOptions editable = options;
    editable.allowEdit = true;
    ReportPreviewWindow w2(report, editable);
    QVERIFY(w2.editAction()->isVisible());
    w2.editAction()->trigger();
    QCOMPARE(edited, 1);
    ReportPreviewWindow w3(report);
    QVERIFY(!w3.mailAction()->isVisible());
}

void TestReportPreview::designer()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Liste.fr3"_s);
    auto design = listDesign();
    QString error;
    // The design goes through a file before it is edited, so the designer works on a loaded report
    // and the save handler has an existing file to write over.
    QVERIFY(saveDesignFile(*design, path, &error));
    Report edited;
    QVERIFY(loadDesignFile(edited, path, &error));

    FunctionRegistry functions;
    functions.add({ u"Yaziyla"_s, u"Corvana"_s, u"function Yaziyla(Sayi:Extended):string"_s,
        u"Sayıyı yazıya çevirir."_s, {} });
    PreparedReport previewed;
    int saves = 0;
    ReportFrontEnd::DesignOptions options;
    options.datasets = { { u"frDB"_s, { u"ADI"_s, u"TUTAR"_s } } };
    options.functions = &functions;
    // Refuses "save as" before touching the file, so only a plain save can succeed. The counter
    // goes up in either case, which lets the test tell one save from several.
    options.save = [&](const Report &r, bool saveAs, const QString &) {
        ++saves;
        return !saveAs && saveDesignFile(r, path, &error);
    };
    options.preview = [&](const Report &r) { previewed = prepare(r, 2); };
    ReportDesigner d(edited, options);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));

    // The tree: fields with what a drag drops, variables, the functions with their texts.
    QTreeWidget *tree = d.dataTree();
    const QList<QTreeWidgetItem *> fields = tree->findItems(u"TUTAR"_s, Qt::MatchRecursive);
    QCOMPARE(fields.size(), 1);
    // The item carries the complete expression, brackets and dataset included, not just the field
    // name shown in the tree.
    QCOMPARE(fields[0]->data(0, Qt::UserRole).toString(), u"[frDB.\"TUTAR\"]"_s);
    const QList<QTreeWidgetItem *> fn = tree->findItems(u"Yaziyla"_s, Qt::MatchRecursive);
    QCOMPARE(fn.size(), 1);
    QCOMPARE(fn[0]->parent()->text(0), u"Corvana"_s);
    QCOMPARE(fn[0]->text(1), u"Sayıyı yazıya çevirir."_s);
    QCOMPARE(fn[0]->toolTip(0), u"function Yaziyla(Sayi:Extended):string"_s);

    // Insert a memo on the data band and drag it 30 pixels right and 5 down: it lands on the
    // 4-pixel grid.
    d.selectBand(u"MasterData1"_s);
    d.action(u"insertMemo"_s)->trigger();
    const QString name = d.selectedObject();
    QCOMPARE(name, u"Memo3"_s);
    QCOMPARE(edited.bandOf(edited.findObject(name))->name, u"MasterData1"_s);
    QGraphicsView *view = d.view();
    // The events go to the viewport, and mapFromScene gives positions in its coordinates. Starting
    // at the memo's centre makes sure that the press hits it.
    const QPoint from = view->mapFromScene(d.objectSceneRect(name).center());
    QWidget *port = view->viewport();
    mouse(port, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(port, QEvent::MouseMove, from + QPoint(15, 2), Qt::LeftButton);
    mouse(port, QEvent::MouseMove, from + QPoint(30, 5), Qt::LeftButton);
    mouse(port, QEvent::MouseButtonRelease, from + QPoint(30, 5), Qt::NoButton);
    const ReportObject *memo = edited.findObject(name);
    // The memo starts at 4, 4. The drag of 30 counts as 32 and the drag of 5 as 4, the nearest
    // multiples of the grid, which gives left 36 and top 8.
    QCOMPARE(memo->left, 4.0 + 32);
    QCOMPARE(memo->top, 4.0 + 4);

    // The property editor: a cell edit takes effect once the editor's signal is done.
    QTableWidget *props = d.properties();
    // Column 0 holds the property's name and column 1 its value. Finding the row by name keeps the
    // test free of the order of the properties, and -1 stays if there is no such row.
    int textRow = -1;
    for (int r = 0; r < props->rowCount(); ++r)
        if (props->item(r, 0)->text() == u"text"_s)
            textRow = r;
    QVERIFY(textRow >= 0);
    props->item(textRow, 1)->setText(u"Tutar: [frDB.\"ADI\"]"_s);
    // The change arrives later through the event loop, which QTRY_COMPARE keeps running while it
    // waits; a plain comparison would come too early.
    QTRY_COMPARE(memo->text, u"Tutar: [frDB.\"ADI\"]"_s);
    QVERIFY(!d.setProperty(u"width"_s, u"geniş"_s));
    QVERIFY(d.setProperty(u"font.bold"_s, u"1"_s));
    QVERIFY(edited.findObject(name)->font.bold);
    d.undo();
    // Looks the object up by name again, so the check does not rest on the earlier pointer still
    // being good after undo().
    QVERIFY(!edited.findObject(name)->font.bold);

    // A second memo deleted again; the text editor seam.
    d.editText = [](QString &text) {
        text = u"Değişti"_s;
        return true;
    };
    d.selectObject(u"Memo1"_s);
    d.editObjectText(edited.findObject(u"Memo1"_s));
    QCOMPARE(edited.findObject(u"Memo1"_s)->text, u"Değişti"_s);
    const QString extra = d.insertObject(ObjectKind::Line);
    QVERIFY(edited.findObject(extra));
    // The delete action works on the selection, and nothing is selected in between, so
    // insertObject has to leave the new line selected.
    d.action(u"delete"_s)->trigger();
    QVERIFY(!edited.findObject(extra));

    d.scriptEditor()->setPlainText(u"begin\n  Memo1.Text := 'Betikten'\nend."_s);
    d.action(u"save"_s)->trigger();
    QCOMPARE(saves, 1);
    QVERIFY(d.saved());

    Report reloaded;
    QVERIFY(loadDesignFile(reloaded, path, &error));
    const ReportObject *again = reloaded.findObject(name);
    QVERIFY(again);
    // These are the dragged position and the edited text from above, now read from the file rather
    // than from the report in memory.
    QCOMPARE(again->left, 36.0);
    QCOMPARE(again->top, 8.0);
    QCOMPARE(again->text, u"Tutar: [frDB.\"ADI\"]"_s);
    QCOMPARE(reloaded.script, u"begin\n  Memo1.Text := 'Betikten'\nend."_s);

    d.action(u"preview"_s)->trigger();
    QCOMPARE(previewed.pageCount(), 1);
    QStringList texts;
    for (const PreparedItem &it : previewed.pages[0].items)
        texts << it.text;
    // Preview prepares two rows, so the second row's text proves that the edited memo is filled
    // from the data. "Betikten" can only come from the script, since Memo1 itself was last set to
    // "Değişti".
    QVERIFY2(texts.contains(u"Tutar: Satır 2"_s), qPrintable(texts.join(u" | "_s)));
    QVERIFY(texts.contains(u"Betikten"_s));

    // Page set-up through its seam.
    d.editPage = [](Page &p) {
        p.orientation = Orientation::Landscape;
        return true;
    };
    d.action(u"pageSetup"_s)->trigger();
    QCOMPARE(edited.pages[0]->orientation, Orientation::Landscape);
}

// The macro supplies the application object that widgets need. The .moc file is included below it
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestReportPreview)
#include "tst_gui_reportpreview.moc"
