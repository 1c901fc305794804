// The choosers around the text reports: the printer list and its setting, the printer choice,
// the output chooser, the print settings form and the layout chooser.
#include "core/programfolders.h"
#include "platform/print/ttranprn.h"
#include "reports/gui/tfcikti.h"
#include "reports/gui/tfdoscikti.h"
#include "reports/gui/tflcturu.h"
#include "reports/gui/tfprnsetup.h"
#include "reports/gui/tfrpfsec.h"
#include "reports/gui/tprncombobox.h"
#include "reports/reportstate.h"
#include "tests/core/coresupport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Used for both seeding and reading back the computer settings, so the two cannot drift apart.
const QString Printer = u"Printer"_s;

// Call this before the dialog is opened: exec() blocks the test, and the zero timer then fires
// inside the dialog's own event loop. The act gets null when the active modal widget is of another
// type or there is none, so each act checks for that first. Whatever the act captures by reference
// must live until the dialog has returned.
template <typename Dialog, typename Act> void onModal(Act act)
{
    QTimer::singleShot(0, qApp, [act] {
        // A guarded pointer, because the act may end the dialog and it may be destroyed before the
        // second timer runs.
        const QPointer<QWidget> modal = QApplication::activeModalWidget();
        act(qobject_cast<Dialog *>(modal.data()));
        // Queued rather than run at once, so that a click in the act can finish closing the
        // dialog. One that is still visible then is ended with -1, a result no data row here
        // expects, so the test fails instead of hanging.
        QTimer::singleShot(0, qApp, [modal] {
            if (auto *d = qobject_cast<QDialog *>(modal.data()); d && d->isVisible())
                d->done(-1);
        });
    });
}

} // namespace

// Each test drives a chooser through its public widgets, as a user would. The modal ones are
// answered by an act queued with onModal, the others are shown and clicked directly.
class TstGuiReportChoosers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    // Runs before each data row. The report state is global and several tests change the output
    // kind, so without the reset one row would start with the result of the row before.
    void init() { vp::reportState() = vp::ReportState(); }

    // The first half compares with whatever printers the machine has, even none; the second half
    // uses fixed names.
    void printerList()
    {
        TPrnComboBox combo;
        QStringList system = vp::print::installedPrinters();
        // The combo leaves this name out, so the expected list must too, or the counts would
        // differ by one on a machine that reports it.
        system.removeAll(u"Rendering Subsystem"_s);
        QCOMPARE(combo.count(), system.size());
        if (const QString def = vp::print::defaultPrinter(); !def.isEmpty())
            QCOMPARE(combo.currentText(), def);

        // Three names go in and two are kept; the first kept one becomes current.
        combo.setPrinters({ u"Rendering Subsystem"_s, u"Kasa"_s, u"Mutfak"_s });
        QCOMPARE(combo.count(), 2);
        QCOMPARE(combo.currentText(), u"Kasa"_s);
        // An unknown printer is refused and the selection stays where it was.
        QVERIFY(!combo.setPrinterName(u"Yok"_s));
        QCOMPARE(combo.currentText(), u"Kasa"_s);
        // A printer that names a file is taken as it is: the jobs go to that file.
        QVERIFY(combo.setPrinterName(u"/tmp/fis.prn"_s));
        QCOMPARE(combo.currentText(), u"/tmp/fis.prn"_s);
        // The path was added as an entry of its own: two printers and one file.
        QCOMPARE(combo.count(), 3);
    }

    void printerSetting_data()
    {
        vp::test::addEngineColumn();
        vp::test::newEngineRow(u"sqlite"_s, "kept");
        vp::test::newEngineRow(u"postgres"_s, "kept");
    }
    void printerSetting()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        QTemporaryDir out;
        const QString file = out.filePath(u"kredi.prn"_s);
        // Written before binding, since binding reads the stored value. The path is not among the
        // printers, so it can only be selected through the rule for file printers.
        fx.sdm->WriteComputerConfigValue(Printer, u"Kredi Yazıcısı"_s, file);
        TPrnComboBox combo;
        combo.setPrinters({ u"Kasa"_s });
        combo.bindSetting(*fx.sdm, Printer, u"Kredi Yazıcısı"_s);
        QCOMPARE(combo.currentText(), file);
        // Only the user's choice is written, not the selection made when binding.
        combo.show();
        // The key below needs a window that is really on the screen and has the focus.
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        combo.setFocus();
        // The file was added after "Kasa", so Up moves from the second entry to the first. A key
        // press counts as the user's choice, which a selection set from code would not.
        QTest::keyClick(&combo, Qt::Key_Up);
        QCOMPARE(combo.currentText(), u"Kasa"_s);
        QCOMPARE(
            fx.sdm->ReadComputerConfigValue(Printer, u"Kredi Yazıcısı"_s, QString()), u"Kasa"_s);
    }

    // "print" tells which button is clicked, and an empty "chosen" stands for no choice at all.
    void printerChoice_data()
    {
        QTest::addColumn<QStringList>("printers");
        QTest::addColumn<QString>("preselected");
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("printEnabled");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("preselected printer")
            << QStringList { u"Kasa"_s, u"Mutfak"_s } << u"Mutfak"_s << true << true << u"Mutfak"_s;
        QTest::newRow("unknown preselection keeps the first")
            << QStringList { u"Kasa"_s } << u"Yok"_s << true << true << u"Kasa"_s;
        QTest::newRow("cancel") << QStringList { u"Kasa"_s } << u"Kasa"_s << false << true
                                << QString();
        // Clicking a disabled button does nothing, so here the dialog stays open until onModal
        // ends it, and no printer comes back.
        QTest::newRow("no printer: nothing to print on")
            << QStringList {} << QString() << true << false << QString();
    }
    void printerChoice()
    {
        QFETCH(QStringList, printers);
        QFETCH(QString, preselected);
        QFETCH(bool, print);
        QFETCH(bool, printEnabled);
        QFETCH(QString, chosen);
        bool enabled = false;
        // choosePrinter builds its dialog itself, so this act is the only place where the test can
        // reach its widgets.
        onModal<TFDosCikti>([&](TFDosCikti *d) {
            if (!d)
                return;
            // The test's printers only: the print system's list is replaced.
            d->PCB->setPrinters(printers);
            d->PCB->setPrinterName(preselected);
            // Read before the click, while the dialog still exists. The flag starts as false, so
            // the rows that expect true also prove that the act ran.
            enabled = d->BitBtn1->isEnabled();
            (print ? d->BitBtn1 : d->BtnVazgec)->click();
        });
        const std::optional<QString> result
            = TFDosCikti::choosePrinter(nullptr, nullptr, { u"x"_s }, QString());
        QCOMPARE(enabled, printEnabled);
        QCOMPARE(result.value_or(QString()), chosen);
        // A cancelled choice must be an absent value, not an empty name; the comparison above
        // cannot tell the two apart.
        QCOMPARE(result.has_value(), !chosen.isEmpty());
    }

    // "kind" is stored beforehand, "shown" is the button checked on opening, and a "pick" of -1
    // leaves it alone.
    void outputChooser_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("pick");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("kindAfter");
        QTest::newRow("report on Excel") << 0 << 0 << u"report"_s << 2 << 1 << 2;
        // Kind 9 is shown as button 5, and confirming without a pick stores 5, so the 9 does not
        // survive.
        QTest::newRow("printer shows the last item") << 9 << 5 << u"report"_s << -1 << 1 << 5;
        // Button 1 is clicked, yet 3 stays stored: a pick counts only once the report is asked
        // for.
        QTest::newRow("close keeps the kind") << 3 << 3 << u"close"_s << 1 << 2 << 3;
        QTest::newRow("escape is close") << 1 << 1 << u"escape"_s << 4 << 2 << 1;
    }
    void outputChooser()
    {
        QFETCH(int, kind);
        QFETCH(int, shown);
        QFETCH(QString, action);
        QFETCH(int, pick);
        QFETCH(int, result);
        QFETCH(int, kindAfter);
        vp::reportState().ReportOutputKind = kind;
        TFLCTuru chooser(nullptr, nullptr);
        // A button group answers -1 when nothing is checked, so -2 can only mean that the act
        // never ran.
        int shownIndex = -2;
        onModal<TFLCTuru>([&](TFLCTuru *d) {
            if (!d)
                return;
            shownIndex = d->RGCiktiTuruItems->checkedId();
            if (pick >= 0)
                d->RGCiktiTuruItems->button(pick)->click();
            if (action == u"report"_s)
                d->Raporla->click();
            else if (action == u"close"_s)
                d->Vazgec->click();
            else
                QTest::keyClick(d, Qt::Key_Escape);
        });
        QCOMPARE(chooser.exec(), result);
        QCOMPARE(shownIndex, shown);
        QCOMPARE(vp::reportState().ReportOutputKind, kindAfter);
    }

    void printSettings_data()
    {
        vp::test::addEngineColumn();
        vp::test::newEngineRow(u"sqlite"_s, "written");
        vp::test::newEngineRow(u"postgres"_s, "written");
    }
    // Stored values must show up in the form, and posting must write the settings, change the
    // report state and update an open viewer.
    void printSettings()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        // The fallback "-" tells a missing setting from one stored as empty, which the check of
        // the emptied printer command needs.
        const auto read
            = [&](const QString &key) { return sdm.ReadComputerConfigValue(Printer, key, u"-"_s); };
        // Only these two are seeded; the font name, the print font size and the margins checked
        // below are the form's defaults.
        sdm.WriteComputerConfigValue(Printer, u"Windows Çıktısında Satır Sayısı"_s, u"60"_s);
        sdm.WriteComputerConfigValue(Printer, u"Ekran Çıktı Font Büyüklüğü"_s, u"11"_s);
        vp::reportState().ReportOutputKind = 9;
        vp::reportState().initialised = true;

        TFPrnSetup setup(&sdm, nullptr);
        setup.modalFlag = true;
        // Shown without exec(), so the test keeps control and can open a viewer beside the form.
        setup.show();
        QCOMPARE(setup.WinSatS->currentText(), u"60"_s);
        QCOMPARE(setup.EkranFontSize->currentText(), u"11"_s);
        QCOMPARE(setup.EkranFontName->text(), u"Courier New"_s);
        QCOMPARE(setup.WinFontSize->currentText(), u"8"_s);
        QCOMPARE(setup.DosDar->text(), u"027015"_s);
        // The printer is no choice here: "Dosya" is shown.
        QCOMPARE(setup.RGCiktiItems->checkedId(), 3);

        // An open viewer takes the new font and print values.
        TFCikti viewer(&sdm, nullptr);
        viewer.show();
        // An emptied line count is not written: the stored 60 stays, and the viewer gets 60 as
        // well.
        setup.WinSatS->setCurrentText(QString());
        setup.EkranFontSize->setCurrentText(u"14"_s);
        setup.WinFontSize->setCurrentText(u"10"_s);
        setup.DosSatS->setCurrentText(u"47"_s);
        setup.DosKoyu->clear();
        setup.BtnPost->click();
        QVERIFY(!setup.isVisible());

        QCOMPARE(read(u"Windows Çıktısında Satır Sayısı"_s), u"60"_s);
        QCOMPARE(read(u"Ekran Çıktı Font Büyüklüğü"_s), u"14"_s);
        QCOMPARE(read(u"Windows Çıktısındaki Font Büyüklüğü"_s), u"10"_s);
        QCOMPARE(read(u"DOS Çıktı Satır Sayısı"_s), u"47"_s);
        // The two printer commands are written even when emptied.
        QCOMPARE(read(u"DOS Çıktı Koyu Yazı Komutu"_s), QString());
        // Posting stores the choice as shown, so 9 becomes 3 although nobody touched the buttons.
        QCOMPARE(vp::reportState().ReportOutputKind, 3);
        QCOMPARE(viewer.M->font().pointSize(), 14);
        QCOMPARE(viewer.ESS->text(), u"60"_s);
        QCOMPARE(viewer.EFB->text(), u"10"_s);
    }

    void layoutChooser_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("prepare the chosen one") << u"prepare"_s << 11 << u"liste.lst"_s;
        QTest::newRow("double click prepares") << u"double"_s << 11 << u"liste.lst"_s;
        // The selection outlives a cancel, so a caller must go by the result, 11 or 10, and not by
        // the selected name.
        QTest::newRow("cancel prints nothing") << u"cancel"_s << 10 << u"liste.lst"_s;
        // The act returns before it moves the row, so the first layout is still selected.
        QTest::newRow("escape prints nothing") << u"escape"_s << 10 << u"KASA.RPF"_s;
    }
    void layoutChooser()
    {
        QFETCH(QString, action);
        QFETCH(int, result);
        QFETCH(QString, chosen);
        QTemporaryDir folder;
        // Three names have a layout extension in mixed case; the other two must be left out,
        // "KASA.RPF.bak" because only the last extension counts.
        for (const QString &name :
            { u"KASA.RPF"_s, u"liste.lst"_s, u"Rapor.Rpr"_s, u"not.txt"_s, u"KASA.RPF.bak"_s }) {
            QFile f(folder.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // A folder with a fitting extension must not be listed as a layout.
        QDir(folder.path()).mkdir(u"ESKI.LST"_s);
        const QStringList layouts = TFRPFSec::layoutFiles(folder.path());
        // The order ignores case: by character codes "Rapor.Rpr" would come before "liste.lst".
        QCOMPARE(layouts, QStringList({ u"KASA.RPF"_s, u"liste.lst"_s, u"Rapor.Rpr"_s }));

        TFRPFSec chooser(nullptr, nullptr);
        chooser.modalFlag = true;
        chooser.setReports(layouts);
        QString first;
        onModal<TFRPFSec>([&](TFRPFSec *d) {
            if (!d)
                return;
            // Read before any key or click: the first layout is selected on opening.
            first = d->selectedReport();
            if (action == u"escape"_s) {
                QTest::keyClick(d->LB, Qt::Key_Escape);
                return;
            }
            d->LB->setCurrentRow(1);
            if (action == u"prepare"_s)
                d->BtnPost->click();
            else if (action == u"cancel"_s)
                d->BtnVazgec->click();
            else
                emit d->LB->itemDoubleClicked(d->LB->currentItem());
        });
        QCOMPARE(chooser.exec(), result);
        QCOMPARE(first, u"KASA.RPF"_s);
        QCOMPARE(chooser.selectedReport(), chosen);
    }
};

// Provides a main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstGuiReportChoosers)
#include "tst_gui_reportchoosers.moc"
