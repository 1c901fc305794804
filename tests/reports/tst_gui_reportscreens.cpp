// The report screens on the offscreen platform: a list screen's "Yazdır" opens the report
// chooser on the screen's folder and prints the selected rows on the chosen printer, the file
// buttons follow the right level, TFRSor answers with its buttons, and "Gönder" previews the grid.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "forms/gui/formopener.h"
#include "forms/gui/listgrid.h"
#include "forms/gui/tfstddev.h"
#include "platform/report/gui/reportpreview.h"
#include "reports/fastreport/tffastreport3.h"
#include "reports/gui/screenreportoutputs.h"
#include "reports/gui/tfraporsec.h"
#include "reports/gui/tfrsor.h"
#include "reports/gui/tprncombobox.h"
#include "reports/reportstate.h"
#include "tests/core/coresupport.h"
#include "tests/reports/reportsupport.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Used both to create the table and to give the screen its fields, so the two cannot disagree.
vp::TableDef musteriTable()
{
    using C = vp::ColumnKind;
    return { u"MUSTERI"_s,
        { { u"MUSTERIID"_s, C::Integer, 0 }, { u"KODU"_s, C::Text, 10 },
            { u"ADI"_s, C::Text, 30 } } };
}

// The smallest list screen that can print: one table, a fixed order and one field label. The
// window title and the label are the texts that gridPreview looks for.
class TFMusteri : public TFStdDev
{
    Q_OBJECT
public:
    explicit TFMusteri(TFSDM &module)
        : TFStdDev(module, nullptr)
    {
        setObjectName(u"FMusteri"_s);
        setWindowTitle(u"Müşteri Listesi"_s);
        tDBG.eTableName = u"MUSTERI"_s;
        // Ordering by the key makes the rows predictable: 0 is Ali, 1 is Veli, 2 is Ayşe.
        tDBG.eOrder = u"MUSTERIID"_s;
        tDBG.addFields(musteriTable());
        setFieldLabel(u"KODU"_s, u"Müşteri Kodu"_s);
    }
};

// Must run before a form is built on the database: it creates the program tables and the customer
// table, then adds three customers.
void fill(TCorvanaDB &db)
{
    for (const vp::TableDef &t : { vp::tables::formlar(), vp::tables::userd(),
             vp::tables::sayaclar(), vp::tables::subeler(), musteriTable() })
        vp::ensureTable(db, t);
    for (const QString &r : { u"1,'M1','Ali'"_s, u"2,'M2','Veli'"_s, u"3,'M3','Ayşe'"_s })
        db.execute(u"INSERT INTO MUSTERI (MUSTERIID,KODU,ADI) VALUES ("_s + r + u')');
}

/// Acts on the modal dialog of that kind once it is shown (the report's progress may come
/// first), then closes it.
template <typename Dialog, typename Act> void onModal(Act act)
{
    QTimer::singleShot(10, qApp, [act] {
        const QPointer<QWidget> modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<Dialog *>(modal.data());
        // With no modal widget, or one of another kind, the same act is queued again 10 ms later,
        // so the act itself never gets null.
        if (!dialog) {
            onModal<Dialog>(act);
            return;
        }
        act(dialog);
        QTimer::singleShot(0, qApp, [modal] {
            if (auto *d = qobject_cast<QDialog *>(modal.data()); d && d->isVisible())
                d->done(-1);
        });
    });
}

// Logs a test user in for one test. A failing QCOMPARE returns from the test at once, and the
// destructor still puts the global login back.
struct LoginScope
{
    explicit LoginScope(int level)
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"TEST"_s;
        vp::loginState().rightsCode = u"TEST"_s;
        vp::loginState().rightLevel = level;
        // Must follow the change of level, or rights worked out for an earlier login could still
        // be answered.
        ClearRightsCache();
        vp::reportState() = vp::ReportState();
    }
    ~LoginScope()
    {
        vp::loginState().reset();
        ClearRightsCache();
    }
};

} // namespace

// The tests go through the screen's own actions where they can. Login, rights and report state are
// global, so a test that opens the list screen holds a LoginScope for its whole length.
class TestReportScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { vp::gui::registerReportScreens(vp::gui::formRegistry()); }
    void listPrint_data();
    void listPrint();
    void actionChooser_data();
    void actionChooser();
    void gridPreview();
};

// The two levels on either side of the limit: the file buttons appear from 5 on.
void TestReportScreens::listPrint_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("fileButtons");
    QTest::newRow("level 4") << 4 << false;
    QTest::newRow("level 5") << 5 << true;
}

// Takes one design from the screen's folder through the chooser to a PDF file.
void TestReportScreens::listPrint()
{
    QFETCH(int, level);
    QFETCH(bool, fileButtons);
    VP_CORE_FIXTURE(fx, u"sqlite"_s);
    VP_VERIFY_SQL(fill(fx.sdm->DB));
    // Comes before the form, so that the form is built with the rights of this level.
    LoginScope login(level);
    fx.sdm->startup.windowedForms = false;
    TFMusteri form(*fx.sdm);
    form.resize(700, 500);
    form.show();
    QCOMPARE(form.tDBG.recordCount(), 3);
    // A design of one row: the customer's name in its title.
    {
        // Saved into the form's own report folder before the chooser opens, where it must be the
        // single entry. The block ends the design object before printing starts.
        TFFastReport3 design(*fx.sdm);
        design.fr.findObject(u"Memo1"_s)->text = u"[frDB.\"ADI\"]"_s;
        // Without the detail band only the title carries the customer's name.
        design.fr.findBand(u"MasterData1"_s)->visible = false;
        QVERIFY(design.SaveToFile(form.reportFolder() + u"Kart.fr3"_s));
    }
    QTableView *view = form.DBG->view();
    // Select without Clear adds to the selection, so rows 0 and 2 end up selected together and row
    // 1 stays out.
    for (int row : { 0, 2 })
        view->selectionModel()->select(
            view->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    QAction *print = form.action(u"AYazdir"_s);
    QVERIFY(print->isEnabled());
    QTemporaryDir out;
    const QString pdf = out.filePath(u"kart.pdf"_s);
    // Shows that the chooser really opened. A QCOMPARE that fails inside the act leaves only the
    // act, though the failure is still recorded.
    bool seen = false;
    onModal<TFRaporSec>([&](TFRaporSec *chooser) {
        seen = true;
        QCOMPARE(chooser->windowTitle(), u"Rapor Seç"_s);
        QCOMPARE(chooser->RFLB->count(), 1);
        QCOMPARE(chooser->RFLB->currentItem()->text(), u"Kart.fr3"_s);
        QCOMPARE(chooser->TasPanel->isVisible(), fileButtons);
        QVERIFY(chooser->chooser()->relativeFolder().startsWith(u"RPRTSR\\"_s));
        // A path typed in place of a printer name sends the output to that file, so the test needs
        // no printer.
        chooser->CBPrinter->setEditText(pdf);
        chooser->SBYazdir->click();
    });
    // Returns after the chooser has closed, which is why the act had to be queued first.
    print->trigger();
    QVERIFY(seen);
    QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'|')));
    // Checks the signature that opens a PDF file, so an empty or missing file fails as well.
    QVERIFY(vp::test::readAll(pdf).startsWith("%PDF-"));
    QCOMPARE(vp::reportState().CurrentReportName, form.reportFolder() + u"Kart.fr3"_s);
}

// Each row pairs a button's object name with the result that the dialog must return for it.
void TestReportScreens::actionChooser_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("Ekranda Göster") << u"btnEkran"_s << 11;
    QTest::newRow("Vazgeç") << u"BtnVazgec"_s << 12;
    QTest::newRow("Dizayn") << u"BtnDizayn"_s << 13;
    QTest::newRow("Yazdır") << u"SBYazdir"_s << 14;
    QTest::newRow("E-Mail") << u"SBMail"_s << 15;
}

void TestReportScreens::actionChooser()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    VP_CORE_FIXTURE(fx, u"sqlite"_s);
    vp::reportState().CurrentReportName = u"AQ1001.FR3"_s;
    TFRSor chooser(fx.sdm.get(), nullptr);
    QString hint;
    // The dialog is a local object, so no search for the modal widget is needed; the timer fires
    // once exec() runs its event loop.
    QTimer::singleShot(0, &chooser, [&] {
        hint = chooser.BtnDizayn->toolTip();
        chooser.findChild<QPushButton *>(button)->click();
    });
    QCOMPARE(chooser.exec(), result);
    QCOMPARE(hint, u"AQ1001.FR3"_s);
}

// Previews the whole grid and checks that the title, the column label and all three customers are
// in the report.
void TestReportScreens::gridPreview()
{
    VP_CORE_FIXTURE(fx, u"sqlite"_s);
    VP_VERIFY_SQL(fill(fx.sdm->DB));
    LoginScope login(7);
    fx.sdm->startup.windowedForms = false;
    TFMusteri form(*fx.sdm);
    form.resize(700, 500);
    form.show();
    // Set to the middle row so that the last check means something: the preview needs every row,
    // yet must leave the current one at 1.
    form.tDBG.setCurrentRow(1);
    QString dump;
    onModal<vp::report::ReportPreviewWindow>([&](vp::report::ReportPreviewWindow *window) {
        // The text is copied while the preview is open, because onModal closes the window right
        // after the act.
        dump = window->preview()->report().dump();
    });
    form.action(u"AListele"_s)->trigger();
    QVERIFY(dump.contains(u"| Memo1 | "_s));
    // The line break in the pattern pins the end of the text, so a longer text that merely begins
    // this way does not pass.
    QVERIFY(dump.contains(u"| Müşteri Listesi\n"_s));
    QVERIFY(dump.contains(u"| Müşteri Kodu\n"_s));
    for (const QString &name : { u"Ali"_s, u"Veli"_s, u"Ayşe"_s })
        QVERIFY2(dump.contains(u"| "_s + name + u'\n'), qPrintable(name));
    QCOMPARE(form.tDBG.currentRow(), 1);
}

// The moc file below serves both Q_OBJECT classes of this source, the test and the customer
// screen.
QTEST_MAIN(TestReportScreens)
#include "tst_gui_reportscreens.moc"
