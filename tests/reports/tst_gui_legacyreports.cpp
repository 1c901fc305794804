// The screens of the file-based reports: the query form with its rows, keys, pages and
// commands.
#include "core/loginstate.h"
#include "core/programfolders.h"
#include "forms/gui/formopener.h"
#include "forms/gui/listgrid.h"
#include "forms/gui/tfalansec.h"
#include "platform/print/codepage.h"
#include "reports/legacy/gui/legacyscreens.h"
#include "reports/legacy/gui/tffilitre.h"
#include "reports/legacy/gui/tfgrafik.h"
#include "reports/legacy/gui/tfraportas.h"
#include "reports/reportstate.h"
#include "tests/core/coresupport.h"
#include "tests/park/modalsupport.h"
#include "tests/reports/reportsupport.h"
#include "tests/reports/runnersupport.h"

#include <QAbstractButton>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfWriter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::test;
using vp::gui::TFAlanSec;
using vp::gui::TFFilitre;
using vp::gui::TFGrafik;
using vp::gui::TFRaporTas;

namespace {

// The first line is the SQL behind a UTF-8 byte order mark, the second the output kind, and the
// rest the layout with its row template in braces. The hex escape ends before "SELECT" because S
// is no hex digit; a text starting with a digit or A to F would be drawn into the escape.
const QByteArray SalesReport
    = "\xEF\xBB\xBFSELECT KODU, ADI, TARIH, TUTAR FROM SATIS WHERE 1=1 ORDER BY KODU\r\n"
      "0\r\n"
      "            SATIŞ RAPORU\r\n"
      " Kodu       Adı                  Tarih      Tutar\r\n"
      " ---------- -------------------- ---------- ----------\r\n"
      "{[KODU    ] [ADI               ] [TARIH:D ] [~2TUTAR:N]}\r\n";

// An existing report of that name is overwritten. The bytes go out unchanged, so the caller
// decides on encoding and line ends.
void putReport(const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(vp::dataFolder() + u"/RPR"_s);
    QFile f(vp::dataFolder() + u"/RPR/"_s + name);
    // QVERIFY in a helper records the failure but leaves only this function; the calling test goes
    // on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Many expected values in the tests rest on these rows. Branch 1 has Ahmet with 10.5 and Ayşe with
// 4.25, branch 2 has Can with 7. Changing a row means going through the counts, sums and
// percentages below.
void fillSales(TFSDM &sdm)
{
    VP_VERIFY_SQL(sdm.DB.execute(u"CREATE TABLE SATIS (SUBEID INT, KODU NVARCHAR(20), "
                                 u"ADI NVARCHAR(30), TARIH DATETIME, TUTAR FLOAT)"_s));
    // By code the amounts run 10.5, 4.25, 7, which is not their order by size, so sorting by code
    // and sorting by amount give different results.
    const struct
    {
        int branch;
        QString kodu, adi;
        QDate day;
        double tutar;
    } rows[] = {
        { 1, u"A1"_s, u"Ahmet"_s, QDate(2024, 1, 5), 10.5 },
        { 1, u"B2"_s, u"Ayşe"_s, QDate(2024, 1, 20), 4.25 },
        { 2, u"C3"_s, u"Can"_s, QDate(2024, 2, 2), 7 },
    };
    for (const auto &r : rows)
        VP_VERIFY_SQL(sdm.DB.execute(
            u"INSERT INTO SATIS (SUBEID, KODU, ADI, TARIH, TUTAR) VALUES (?, ?, ?, ?, ?)"_s,
            { r.branch, r.kodu, r.adi, QDateTime(r.day, QTime(0, 0)), r.tutar }));
}

// The key goes straight to the given widget, so the test does not depend on which window has the
// focus.
void pressKey(QWidget *w, int key) { QTest::keyClick(w, Qt::Key(key)); }

} // namespace

class TstGuiLegacyReports : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. The screens are registered here because the designer opens the
    // query form as a further screen.
    void initTestCase()
    {
        vp::setThisProgramIdentity();
        vp::gui::registerLegacyReportScreens(vp::gui::formRegistry());
    }
    // Runs before each test and each data row. Report and login state are shared by the whole
    // process, so a branch set in one test would otherwise lock a row in the next.
    void init()
    {
        vp::reportState() = vp::ReportState();
        vp::loginState().reset();
    }

    // The form on a report: rows offered from the layout, the branch row locked, the title,
    // and a run with a criterion and the extra condition into the text viewer.
    void queryFormRuns_data()
    {
        // The column has to exist before the rows are added. Each engine available to the tests
        // gives one run.
        vp::test::addEngineColumn();
        for (const QString &engine : vp::test::testEngines())
            vp::test::newEngineRow(engine, "run");
    }
    void queryFormRuns()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        fillSales(*fx.sdm);
        putReport(u"SUBE.RPR"_s,
            "\xEF\xBB\xBFSELECT SUBEID, KODU, ADI, TUTAR FROM SATIS WHERE 1=1 ORDER BY KODU\r\n"
            "0\r\n  ŞUBE SATIŞ RAPORU\r\n{[KODU    ] [ADI     ] [~2TUTAR:N]}\r\n");
        // The branch has to be set before the form is shown, since showing it builds the rows and
        // locks the first one to this branch.
        vp::loginState().branchId = u"1"_s;
        RecordingOutputs outputs;
        TFFilitre form(*fx.sdm, nullptr);
        form.ReportFileName = u"SUBE.RPR"_s;
        form.setOutputs(&outputs);
        form.show();
        QCOMPARE(form.Panel1->text(), u"ŞUBE SATIŞ RAPORU"_s);
        QCOMPARE(form.TableCB.at(0)->currentText(), u"SUBEID"_s);
        QVERIFY(!form.TableCB.at(0)->isEnabled());
        QVERIFY(!form.EDeger.at(0)->isEnabled());
        QCOMPARE(form.EDeger.at(0)->text(), u"1"_s);
        // Where the platform gives no window the focus, focusWidget() is null, and the check
        // accepts that too.
        QVERIFY(form.TableCB.at(1)->hasFocus() || !QApplication::focusWidget());
        QStringList offered;
        // Counting starts at 1 to pass over the list's first entry. SUBEID must be absent from the
        // second row, or the user could choose the branch field there.
        for (int i = 1; i < form.TableCB.at(1)->count(); ++i)
            offered << form.TableCB.at(1)->itemText(i);
        QCOMPARE(offered, QStringList({ u"KODU"_s, u"ADI"_s, u"TUTAR"_s }));

        // The criterion alone would drop Ayşe, whose 4.25 is below 5. The extra "OR 1=1" brings
        // her back, while Can has to stay out because he belongs to branch 2.
        form.TableCB.at(1)->setEditText(u"TUTAR"_s);
        form.EDeger.at(1)->setText(u"5"_s);
        form.EkWhere->setText(u"OR 1=1"_s);
        form.outputButtons->button(0)->click();
        // The line count is stored as a setting of this computer by the run. The check below reads
        // it with the default 75, so getting 60 proves that it was written.
        form.ESS->setText(u"60"_s);
        form.Raporla->click();
        QCOMPARE(outputs.viewerShows, 1);
        // The typed OR opens the user's own condition, never the branch.
        QCOMPARE(outputs.viewerLines.filter(u"Ahmet"_s).size(), 1);
        QCOMPARE(outputs.viewerLines.filter(u"Ayşe"_s).size(), 1);
        QCOMPARE(outputs.viewerLines.filter(u"Can"_s).size(), 0);
        QCOMPARE(fx.sdm->ReadComputerConfigValue(
                     u"Printer"_s, u"Windows Çıktısında Satır Sayısı"_s, u"75"_s),
            u"60"_s);

        // Saving on the design page and loading again keeps one branch row.
        form.PC->setCurrentWidget(form.Tasarim);
        // The same button serves both pages: on the design page it saves instead of running the
        // report, and its caption follows the page.
        QCOMPARE(form.Raporla->text(), u"Kayde&t"_s);
        QVERIFY(form.btnNewReportStyle->isVisibleTo(&form));
        // The replacement touches the title only. SUBEID in the SQL is spelt with a plain S and so
        // does not match ŞUBE.
        form.MMTasarim->setPlainText(form.MMTasarim->toPlainText().replace(u"ŞUBE"_s, u"BÖLGE"_s));
        // Supplies the yes for the question asked while saving.
        fx.ui.answers = { true };
        form.Raporla->click();
        QCOMPARE(fx.ui.messages.last(), u"Yaptığınız Değişiklikler Kaydedildi."_s);
        QCOMPARE(form.Panel1->text(), u"BÖLGE SATIŞ RAPORU"_s);
        // Saving loads the report again. The rows have to be rebuilt then, not added to, or the
        // locked branch row would appear twice.
        int branchRows = 0;
        for (QComboBox *c : form.TableCB)
            branchRows += c->currentText() == u"SUBEID"_s ? 1 : 0;
        QCOMPARE(branchRows, 1);
        // The file is read as well, because the title in the form alone would not prove that the
        // change reached the disk.
        QVERIFY(vp::print::decodeTextFile(readAll(vp::dataFolder() + u"/RPR/SUBE.RPR"_s))
                    .contains(u"BÖLGE SATIŞ RAPORU"_s));
        form.close();
    }

    // The arrow keys: dates step from today with the weekday shown; text fields walk the
    // report's own result.
    void valueKeys()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        fillSales(*fx.sdm);
        putReport(u"SATIS.RPR"_s, SalesReport);
        TFFilitre form(*fx.sdm, nullptr);
        form.ReportFileName = u"SATIS.RPR"_s;
        form.show();
        // The chosen field decides what the arrow keys do: with the date field TARIH they step by
        // days. From an empty value, Down gives tomorrow.
        form.TableCB.at(0)->setEditText(u"TARIH"_s);
        pressKey(form.EDeger.at(0), Qt::Key_Down);
        const QDate tomorrow = QDate::currentDate().addDays(1);
        QCOMPARE(form.EDeger.at(0)->text(), tomorrow.toString(u"dd.MM.yyyy"_s));
        static const QStringList days { u"Pazartesi"_s, u"Salı"_s, u"Çarşamba"_s, u"Perşembe"_s,
            u"Cuma"_s, u"Cumartesi"_s, u"Pazar"_s };
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so 1 is taken off to index the list.
        QCOMPARE(form.EDegerAdi.at(0)->text(),
            tomorrow.toString(u"dd.MM.yyyy"_s) + u' ' + days.at(tomorrow.dayOfWeek() - 1));
        // A date already typed is the starting point instead of today: Up leads from 03.03.2024 to
        // 02.03.2024, a Saturday.
        form.EDeger.at(0)->setText(u"03.03.2024"_s);
        pressKey(form.EDeger.at(0), Qt::Key_Up);
        QCOMPARE(form.EDeger.at(0)->text(), u"02.03.2024"_s);
        QCOMPARE(form.EDegerAdi.at(0)->text(), u"02.03.2024 Cumartesi"_s);
        // After a typed letter the weekday text no longer belongs to the value, so it has to be
        // cleared.
        pressKey(form.EDeger.at(0), Qt::Key_A);
        QVERIFY(form.EDegerAdi.at(0)->text().isEmpty());

        form.TableCB.at(1)->setEditText(u"KODU"_s);
        form.EDegerS.at(1)->setText(u"B2"_s);
        // The report is sorted by KODU, so the row before B2 is A1, and Down leads back to B2. The
        // label beside the field shows the name from the same row, here Ahmet.
        pressKey(form.EDegerS.at(1), Qt::Key_Up);
        QCOMPARE(form.EDegerS.at(1)->text(), u"A1"_s);
        QCOMPARE(form.EDegerSAdi.at(1)->text(), u"Ahmet"_s);
        pressKey(form.EDegerS.at(1), Qt::Key_Down);
        QCOMPARE(form.EDegerS.at(1)->text(), u"B2"_s);
        form.BtnCopy.at(1)->click();
        // The copy button carries the first value over to the second field and replaces what stood
        // there.
        form.EDeger.at(1)->setText(u"X"_s);
        form.BtnCopy.at(1)->click();
        QCOMPARE(form.EDegerS.at(1)->text(), u"X"_s);
        form.close();
    }

    // A value that is no number stops the run with the system's message; nothing is shown.
    void badValueStops()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        fillSales(*fx.sdm);
        putReport(u"SATIS.RPR"_s, SalesReport);
        RecordingOutputs outputs;
        TFFilitre form(*fx.sdm, nullptr);
        form.ReportFileName = u"SATIS.RPR"_s;
        form.setOutputs(&outputs);
        form.show();
        form.TableCB.at(0)->setEditText(u"TUTAR"_s);
        // The text is refused before the report is run, so the viewer count stays at 0. The
        // message names both the field and the text typed.
        form.EDeger.at(0)->setText(u"on"_s);
        form.Raporla->click();
        QCOMPARE(outputs.viewerShows, 0);
        QCOMPARE(fx.ui.messages.last(),
            u"TUTAR alanına girilen \"on\" bir sayı değil; rapor alınmadı."_s);
        form.close();
    }

    // A report file that cannot be read: the message, and the form closes.
    void missingReportCloses()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        // exec() blocks until the form closes itself. The watchdog is there for the case that it
        // does not, and it must not have fired.
        Watchdog watchdog;
        TFFilitre form(*fx.sdm, nullptr);
        form.ReportFileName = u"YOK.RPR"_s;
        QCOMPARE(form.exec(), 2);
        QVERIFY(!watchdog.fired);
        // Only the end of the message is compared, because other text can stand before the file
        // name.
        QVERIFY2(fx.ui.messages.last().endsWith(u"YOK.RPR Rapor Dosyasi Bulunamadi"_s),
            qPrintable(fx.ui.messages.last()));
    }

    // Line 1 " 7 " with the twin design chooses "&8 Fast Report3" and shows "&Dizayn"; the
    // design page asks the service code when the reports are locked.
    void outputKindAndLockedDesignPage()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        // The blanks around the 7 must not keep it from being read as a number.
        putReport(u"FR.RPR"_s, "SELECT 1 AS A\r\n 7 \r\n{[A]}\r\n");
        QDir().mkpath(vp::dataFolder() + u"/FR3"_s);
        // An empty file is enough, since the choice of the kind depends on the twin being there.
        // Without it, a report with 7 in its second line falls back to kind 2, as designTwin
        // shows.
        QFile twin(vp::dataFolder() + u"/FR3/FR.FR3"_s);
        QVERIFY(twin.open(QIODevice::WriteOnly));
        twin.close();
        // The lock has to be set before the page is changed. No password answer is queued, so
        // access is refused.
        fx.sdm->WriteConfigValue(u"Yetkilendirme"_s, u"Raporlama Sistemi Sifreli"_s, u"1"_s);
        TFFilitre form(*fx.sdm, nullptr);
        form.ReportFileName = u"FR.RPR"_s;
        form.show();
        QCOMPARE(form.outputKind(), 7);
        QVERIFY(form.BDizayn->isVisibleTo(&form));
        form.PC->setCurrentWidget(form.Tasarim);
        // The page change is undone after the refusal, and the button keeps the caption for
        // running the report.
        QCOMPARE(form.PC->currentWidget(), form.Rapor);
        QCOMPARE(fx.ui.messages.last(), u"Yetkili Değilsiniz. Bu Modulu Kullanamazsınız..."_s);
        QCOMPARE(form.Raporla->text(), u"&Raporla"_s);
        form.close();
    }

    // The upload code is asked masked and compared with the setting; a wrong code sends nothing.
    void uploadCode()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        putReport(u"SATIS.RPR"_s, SalesReport);
        fx.sdm->WriteConfigValue(u"Raporlar"_s, u"Rapor Upload Şifresi"_s, u"9911"_s);
        RecordingHost host;
        vp::fastreport::ReportRunners runners(*fx.sdm, host);
        // The current runner is a shared pointer to a local object. It is set back to null before
        // the test ends, or it would point to a destroyed runner.
        vp::fastreport::ReportRunners::setCurrent(&runners);
        TFFilitre form(*fx.sdm, nullptr);
        form.ReportFileName = u"SATIS.RPR"_s;
        form.show();
        // The answers are used in order: the first is wrong, the second matches the setting. The
        // first click must therefore leave the upload list empty.
        fx.ui.passwordAnswers = { u"5817"_s, u"9911"_s };
        form.btnUpload->click();
        QVERIFY(host.uploads.isEmpty());
        form.btnUpload->click();
        // The upload is named by its path relative to the data folder, written with a backslash.
        QCOMPARE(host.uploads, QStringList({ u"RPR\\SATIS.RPR"_s }));
        QCOMPARE(fx.ui.passwordCaptions.first(), u"ftp upload şifresi"_s);
        vp::fastreport::ReportRunners::setCurrent(nullptr);
        form.close();
    }

    // The designer's road: a table, its fields, the run, the layout, the preview in the query
    // form, the save, and the saved report run again in the query form.
    void designerRoad_data()
    {
        vp::test::addEngineColumn();
        for (const QString &engine : vp::test::testEngines())
            vp::test::newEngineRow(engine, "road");
    }
    void designerRoad()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        fillSales(*fx.sdm);
        Watchdog watchdog;
        TFRaporTas form(*fx.sdm, nullptr);
        form.show();
        // MatchFixedString ignores case, so the table is found even if an engine reports its name
        // in other letters. The expected SQL below uses the name as the list gives it.
        const int table = form.tableCB->findText(u"SATIS"_s, Qt::MatchFixedString);
        QVERIFY(table >= 0);
        form.tableCB->setCurrentIndex(table);
        const QString tableName = form.tableCB->currentText();
        // Takes the place of the field dialog. The order of the picks becomes the order of the
        // fields in the SELECT, so KODU, ADI and TUTAR are fields 0, 1 and 2 from here on.
        form.runPicker = [](TFAlanSec &picker) {
            for (const QString &name : { u"KODU"_s, u"ADI"_s, u"TUTAR"_s }) {
                const auto items = picker.SrcList->findItems(name, Qt::MatchFixedString);
                if (items.isEmpty())
                    return false;
                // Clearing the selection first makes sure that just the field found now is moved
                // by the include button.
                picker.SrcList->clearSelection();
                items.first()->setSelected(true);
                picker.IncludeBtnClick();
            }
            picker.cbSiralama->setCurrentIndex(
                picker.cbSiralama->findText(u"KODU"_s, Qt::MatchFixedString));
            return true;
        };
        RecordingOutputs preview;
        // This has to be set up before SQLOlutur2Click, because that call opens the query form
        // modally and does not return until the form is closed. The handler runs the report into
        // the preview outputs and then closes it.
        whenModal<TFFilitre>([&preview](TFFilitre *query) {
            query->setOutputs(&preview);
            query->Raporla->click();
            query->done(2);
        });
        fx.ui.answers = { true, true, true };
        form.SQLOlutur2Click();
        QVERIFY(!watchdog.fired);
        const QStringList lines = form.MM->toPlainText().split(u'\n');
        const QString picked = form.q()->field(0).FieldName;
        // The two blanks before ORDER BY are part of the expected text. The first picked field is
        // also the sort field.
        QCOMPARE(lines.first(),
            u"SELECT "_s + picked + u","_s + form.q()->field(1).FieldName + u","_s
                + form.q()->field(2).FieldName + u" FROM "_s + tableName
                + u" WHERE 1=1  ORDER BY "_s + picked);
        QCOMPARE(form.RCLABEL->text(), u" Listelenen  : 3"_s);
        QVERIFY2(lines.last().startsWith(u"{ ["_s), qPrintable(lines.last()));
        // A numeric field gets the $ mark and the :N format in the generated row template.
        QVERIFY(lines.last().contains(u"$"_s + form.q()->field(2).FieldName + u":N"_s));
        QCOMPARE(preview.viewerShows, 1);
        QCOMPARE(preview.viewerLines.filter(u"Ayşe"_s).size(), 1);
        QCOMPARE(fx.ui.messages.last(),
            u"Gerekli Değişiklikleri Yaptıktan Sonra Tasarımı Kaydetmeyi Unutmayınız"_s);

        // Replaces the file dialog: a save gets YENI.RPR in the folder offered, an open gets an
        // empty name.
        form.chooseFile = [](const QString &folder, const QString &, bool save) {
            return save ? QDir(folder).filePath(u"YENI.RPR"_s) : QString();
        };
        form.N4RaporTasarmnKaydet1Click();
        QVERIFY(QFileInfo::exists(fx.sdm->RprFolder() + u"YENI.RPR"_s));

        RecordingOutputs outputs;
        // A new query form reads the report from disk, so nothing can come from the designer's
        // memory.
        TFFilitre query(*fx.sdm, nullptr);
        query.ReportFileName = u"YENI.RPR"_s;
        query.setOutputs(&outputs);
        query.show();
        query.TableCB.at(0)->setEditText(picked);
        // "B" is the lower limit for the code. A1 sorts before it and drops out, while B2 and C3
        // stay.
        query.EDeger.at(0)->setText(u"B"_s);
        query.outputButtons->button(0)->click();
        query.Raporla->click();
        QCOMPARE(outputs.viewerShows, 1);
        QCOMPARE(outputs.viewerLines.filter(u"Ahmet"_s).size(), 0);
        QCOMPARE(outputs.viewerLines.filter(u"Ayşe"_s).size(), 1);
        QCOMPARE(outputs.viewerLines.filter(u"Can"_s).size(), 1);
        query.close();
        form.close();
    }

    // Column widths of the grid give the template's field widths; a statement other than a
    // query runs and is reported; the forbidden tables are refused.
    void designerTemplateAndGuards()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        fillSales(*fx.sdm);
        TFRaporTas form(*fx.sdm, nullptr);
        form.show();
        // The same number column is taken twice under two names, so the two template fields can
        // differ only through their names and widths.
        form.MM->setPlainText(u"SELECT SUBEID AS A, SUBEID AS B FROM SATIS"_s);
        form.N2RaporuYkle1Click();
        // The widths must be set after the statement has run, as the columns come from its result.
        // The column of 80 pixels becomes a field of 10 characters with its brackets, and the one
        // of 200 pixels a wider field.
        form.cxStdGrid->view()->setColumnWidth(0, 80);
        form.cxStdGrid->view()->setColumnWidth(1, 200);
        form.TasarmHazrla1Click();
        const QStringList lines = form.MM->toPlainText().split(u'\n');
        QCOMPARE(lines.last(), u"{ [>A:N    ] [>B:N              ]}"_s);
        // The heading stands two lines above the row template and is padded to the same field
        // widths, so the blanks at its end count as well.
        QCOMPARE(lines.at(lines.size() - 3), u"  A          B                   "_s);
        QCOMPARE(lines.at(3), QString(78, u' ') + u"Tarih       : [BUGUN   ]"_s);

        form.MM->setPlainText(u"DELETE FROM FOLYOISL"_s);
        // The list is emptied so that last() can only be a message of the calls that follow.
        fx.ui.messages.clear();
        // runAbortable returns false when the action was broken off, which is how the refusal
        // shows here.
        QVERIFY(!vp::runAbortable([&] { form.N2RaporuYkle1Click(); }));
        QCOMPARE(fx.ui.messages.last(), u"Bu tablolarla bu islemler yapilamaz"_s);
        form.MM->setPlainText(u"DELETE FROM SATIS WHERE KODU='C3'"_s);
        form.N2RaporuYkle1Click();
        QCOMPARE(fx.ui.messages.last(), u"İşlem Başarıyla Tamamlandı"_s);
        // One of the three rows is gone, which proves that the statement really ran.
        QCOMPARE(openSet(*fx.sdm, u"SELECT * FROM SATIS"_s)->recordCount(), 2);
        // The date word is replaced by the text given, followed by a blank.
        QCOMPARE(TFRaporTas::expandDesignerDate(u"SELECT * FROM T WHERE TARIH=BUGUN"_s, u"D"_s),
            u"SELECT * FROM T WHERE TARIH=D "_s);
        form.close();
    }

    // The grid design keeps the SQL and the columns; a title that would leave the folder is
    // refused.
    void gridDesign()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        fillSales(*fx.sdm);
        TFRaporTas form(*fx.sdm, nullptr);
        form.show();
        form.MM->setPlainText(u"SELECT KODU, ADI FROM SATIS ORDER BY KODU"_s);
        form.N2RaporuYkle1Click();
        form.cxStdGrid->view()->setColumnWidth(1, 150);
        // The title becomes the file name, so "../" would lead one folder up. Saving has to be
        // broken off, and nothing may appear at the path checked below.
        form.EBaslik->setText(u"../disari"_s);
        fx.ui.answers = { true };
        QVERIFY(!vp::runAbortable([&] { form.AKaydetExecute(); }));
        QVERIFY(!QFileInfo::exists(vp::dataFolder() + u"/disari"_s));
        form.EBaslik->setText(u"Satışlar"_s);
        fx.ui.answers = { true };
        form.AKaydetExecute();
        // The design is stored under the title itself, with no extension added.
        const QString path = TFSDM::ProgramSubFolder(u"RprX"_s) + u"Satışlar"_s;
        QVERIFY(QFileInfo::exists(path));
        // A second form loads the design, so the SQL, width and title checked below must come from
        // the file. Loading also runs the query, hence the 3 rows.
        TFRaporTas again(*fx.sdm, nullptr);
        again.show();
        again.chooseFile = [&](const QString &, const QString &, bool) { return path; };
        again.AYukleExecute();
        QCOMPARE(again.MM->toPlainText(), u"SELECT KODU, ADI FROM SATIS ORDER BY KODU"_s);
        QCOMPARE(again.q()->recordCount(), 3);
        QCOMPARE(again.cxStdGrid->view()->columnWidth(1), 150);
        QCOMPARE(again.EBaslik->text(), u"Satışlar"_s);
        again.close();
        form.close();
    }

    // The grid print holds the grid's rows on A4 landscape pages, every page footed
    // "Page n of m".
    void gridPrintFooter()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        fillSales(*fx.sdm);
        // The codes run from Z000 to Z119, padded to three digits so that they sort as text in
        // number order. Together with the three sales rows the grid has 123 rows, enough for more
        // than one page.
        for (int i = 0; i < 120; ++i)
            VP_VERIFY_SQL(fx.sdm->DB.execute(
                u"INSERT INTO SATIS (SUBEID, KODU, ADI, TUTAR) VALUES (1, ?, 'Ek', 1)"_s,
                { u"Z%1"_s.arg(i, 3, 10, QChar(u'0')) }));
        TFRaporTas form(*fx.sdm, nullptr);
        form.show();
        form.MM->setPlainText(u"SELECT KODU, ADI FROM SATIS ORDER BY KODU"_s);
        form.N2RaporuYkle1Click();
        // The angle brackets have to be escaped, or the title would be read as a tag in the HTML.
        form.EBaslik->setText(u"Satış <Liste>"_s);
        const QString html = form.gridPrintHtml();
        QVERIFY(html.contains(u"Satış &lt;Liste&gt;"_s));
        // Z119 is the last row by code, so finding it shows that the list was not cut off.
        QVERIFY(html.contains(u"<td>Z119</td>"_s));
        QTemporaryDir dir;
        QPdfWriter pdf(dir.filePath(u"grid.pdf"_s));
        // Size and orientation are set before painting, because the page breaks depend on them.
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        // The list has one footer per page. Each holds the total, so the number of pages must be
        // known before the first footer is drawn.
        const QStringList footers = vp::gui::paintGridPrint(pdf, html);
        QVERIFY2(footers.size() > 1, qPrintable(footers.join(u',')));
        for (int page = 0; page < footers.size(); ++page)
            QCOMPARE(footers.at(page), u"Page %1 of %2"_s.arg(page + 1).arg(footers.size()));
        QVERIFY(QFileInfo(dir.filePath(u"grid.pdf"_s)).size() > 0);
        form.close();
    }

    // The chart holds the result's values: bars over dates with "dd MMM" labels, a pie over
    // texts, and the summary per X value.
    void chartSeries_data()
    {
        vp::test::addEngineColumn();
        for (const QString &engine : vp::test::testEngines())
            vp::test::newEngineRow(engine, "chart");
    }
    void chartSeries()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        fillSales(*fx.sdm);
        // This fourth row repeats the name Ahmet with a later date. It gives the bars a fourth day
        // and the summary two rows to add up.
        VP_VERIFY_SQL(fx.sdm->DB.execute(u"INSERT INTO SATIS (SUBEID, KODU, ADI, TARIH, TUTAR) "
                                         u"VALUES (1, 'A1', 'Ahmet', ?, 1.5)"_s,
            { QDateTime(QDate(2024, 3, 5), QTime(0, 0)) }));
        // The query sorts by amount, which gives 1.5, 4.25, 7, 10.5. The bars are expected as
        // 10.5, 4.25, 7, 1.5, which is the order of the dates, so the chart has to sort by its X
        // value.
        auto dates = openSet(*fx.sdm, u"SELECT TARIH, TUTAR FROM SATIS ORDER BY TUTAR"_s);
        TFGrafik chart(*fx.sdm, nullptr);
        chart.setResultSet(dates.get());
        chart.show();
        // Just one of the two series is attached to the chart: the bars for a date field, the pie
        // for a text field further down.
        QCOMPARE(chart.GChart->chart()->series(), QList<QAbstractSeries *>({ chart.Series1 }));
        QCOMPARE(chart.Series1->barSets().size(), 1);
        QBarSet *bars = chart.Series1->barSets().first();
        QCOMPARE(bars->count(), 4);
        QCOMPARE(bars->at(0), 10.5);
        QCOMPARE(bars->at(1), 4.25);
        QCOMPARE(bars->at(2), 7.0);
        QCOMPARE(bars->at(3), 1.5);
        auto *axis = qobject_cast<QBarCategoryAxis *>(
            chart.GChart->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(axis);
        QCOMPARE(axis->categories().last(), u"05 Mar"_s);
        QVERIFY(!chart.GChart->chart()->legend()->isVisible());
        chart.close();

        auto names = openSet(
            *fx.sdm, u"SELECT ADI, TUTAR FROM SATIS WHERE SUBEID = 1 ORDER BY TUTAR DESC"_s);
        TFGrafik pie(*fx.sdm, nullptr);
        pie.setResultSet(names.get());
        pie.show();
        QCOMPARE(pie.GChart->chart()->series(), QList<QAbstractSeries *>({ pie.Series2 }));
        QCOMPARE(pie.Series2->count(), 3);
        // The query gives the largest amount first, but the smallest is expected as the first
        // slice and 10.5 as the last.
        QCOMPARE(pie.Series2->slices().at(0)->value(), 1.5);
        // The three amounts 10.5, 4.25 and 1.5 add up to 16.25, and 1.5 of that is 9.2 percent.
        QVERIFY2(pie.Series2->slices().at(0)->label().startsWith(u"Ahmet 9.2%"_s),
            qPrintable(pie.Series2->slices().at(0)->label()));
        QCOMPARE(pie.Series2->slices().at(2)->value(), 10.5);

        // The second tab shows the summary. It wraps the report's own SQL as a subquery and leaves
        // out its ORDER BY; the blank before the bracket is what remains of the cut.
        pie.tcDetayOzet->setCurrentIndex(1);
        QCOMPARE(pie.shownData()->CommandText(),
            u"SELECT ADI,SUM(TUTAR) AS TUTAR FROM (SELECT ADI, TUTAR FROM SATIS WHERE SUBEID = "
            u"1 ) AS TBL1 GROUP BY ADI"_s);
        QCOMPARE(pie.Series2->count(), 2);
        // The grouped query has no sort order, so the slice is found by its label and not by its
        // position. The two Ahmet rows give 10.5 + 1.5 = 12.
        double ahmet = 0;
        for (QPieSlice *slice : pie.Series2->slices())
            if (slice->label().startsWith(u"Ahmet"_s))
                ahmet = slice->value();
        QCOMPARE(ahmet, 12.0);
        // Going back to the first tab has to bring the single rows back, three slices instead of
        // two.
        pie.tcDetayOzet->setCurrentIndex(0);
        QCOMPARE(pie.Series2->count(), 3);
        pie.close();
    }

    // "&Dizayn" writes the twin design from the built-in one when it is missing, says so, and
    // opens the designer on it.
    void designTwin()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        fillSales(*fx.sdm);
        putReport(u"IKIZ.RPR"_s, "SELECT KODU, TUTAR FROM SATIS\r\n7\r\n{[KODU] [TUTAR:N]}\r\n");
        RecordingHost host;
        vp::fastreport::ReportRunners runners(*fx.sdm, host);
        vp::fastreport::ReportRunners::setCurrent(&runners);
        TFFilitre form(*fx.sdm, nullptr);
        form.ReportFileName = u"IKIZ.RPR"_s;
        form.show();
        // Without its twin the report runs to Excel; the design command makes the twin.
        QCOMPARE(form.outputKind(), 2);
        // The first call writes the twin, reports it and opens the designer. The second finds the
        // file and opens the designer without a message, so the design count goes from 1 to 2.
        form.BDizaynClick();
        QVERIFY(QFileInfo::exists(fx.sdm->Fr3Folder() + u"IKIZ.FR3"_s));
        QCOMPARE(fx.ui.messages.last(),
            u"Dizayn Dosyası Yaratıldı ; Rapor İçin FSDM.q tablosunu kullanınız..."_s);
        QCOMPARE(host.screens.designs.size(), 1);
        fx.ui.messages.clear();
        form.BDizaynClick();
        QVERIFY(fx.ui.messages.isEmpty());
        QCOMPARE(host.screens.designs.size(), 2);
        vp::fastreport::ReportRunners::setCurrent(nullptr);
        form.close();
    }

    // The result grid holds the report's result, one column per field, exactly while the
    // Excel output is written; it is detached before and after, also for the text outputs.
    void resultGridForExcel()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        fillSales(*fx.sdm);
        putReport(u"SATIS.RPR"_s, SalesReport);
        // With this setting the Excel file is saved first and then opened through openWithDesktop,
        // the call in which the grid is examined.
        fx.sdm->WriteComputerConfigValue(
            u"Excel"_s, u"Excel Ciktisini Once Kaydedip Sonra Goster"_s, u"1"_s);
        vp::loginState().userFolder = vp::dataFolder() + u"/Users/U1/"_s;
        // Looks at the form's grid from inside the output, the moment when the result should be
        // attached. The value -1 means that no model was seen.
        struct GridOutputs : RecordingOutputs
        {
            TFFilitre *form = nullptr;
            int columns = -1;
            int rows = -1;
            void openWithDesktop(const QString &path) override
            {
                // The base class still records the path, which the check on opened relies on.
                RecordingOutputs::openWithDesktop(path);
                if (QAbstractItemModel *model = form->cxStdGrid->view()->model()) {
                    columns = model->columnCount();
                    rows = model->rowCount();
                }
            }
        } outputs;
        TFFilitre form(*fx.sdm, nullptr);
        // The outputs are declared before the form and so outlive it; the pointer back to the form
        // can therefore be set only now.
        outputs.form = &form;
        form.ReportFileName = u"SATIS.RPR"_s;
        form.setOutputs(&outputs);
        form.show();
        QVERIFY(!form.cxStdGrid->isVisible());
        QVERIFY(form.cxStdGrid->isFilterRowVisible());
        QCOMPARE(form.cxStdGrid->view()->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(form.cxStdGrid->view()->editTriggers(), QAbstractItemView::NoEditTriggers);
        form.setOutputKind(vp::legacy::KindExcel);
        form.RaporlaClick();
        QCOMPARE(outputs.opened.size(), 1);
        // SalesReport selects four fields, and the table has three rows.
        QCOMPARE(outputs.columns, 4);
        QCOMPARE(outputs.rows, 3);
        QVERIFY(!form.cxStdGrid->dataSet());
        QVERIFY(!form.cxStdGrid->view()->model());
        // A text output leaves it detached.
        form.setOutputKind(vp::legacy::KindScreen);
        // Set back to -1, because the 4 from the Excel run would otherwise hide whether the grid
        // was examined again.
        outputs.columns = -1;
        form.RaporlaClick();
        QVERIFY(!form.cxStdGrid->dataSet());
        QCOMPARE(outputs.columns, -1);
        vp::loginState().userFolder.clear();
        form.close();
    }

    // "&Dizayn" binds the twin's detail query as the run does: frDB2 offers the detail's fields;
    // a design without "MFIELD" or "DFIELD" says which is missing and still opens.
    void designTwinDetails_data()
    {
        // Each engine gets three rows: a complete link, one without the master field and one
        // without the detail field. In no row are both missing.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("master");
        QTest::addColumn<bool>("detail");
        for (const QString &engine : vp::test::testEngines()) {
            const QByteArray e = engine.toLatin1();
            QTest::newRow(e + " linked") << engine << true << true;
            QTest::newRow(e + " no master") << engine << false << true;
            QTest::newRow(e + " no detail") << engine << true << false;
        }
    }
    void designTwinDetails()
    {
        QFETCH(QString, engine);
        QFETCH(bool, master);
        QFETCH(bool, detail);
        VP_CORE_FIXTURE(fx, engine);
        fillSales(*fx.sdm);
        putReport(u"DETAY.RPR"_s, "SELECT KODU, TUTAR FROM SATIS\r\n7\r\n{[KODU] [TUTAR:N]}\r\n");
        QDir().mkpath(fx.sdm->Fr3Folder());
        writeDesign(*fx.sdm, fx.sdm->Fr3Folder() + u"DETAY.FR3"_s, [&](vp::report::Report &r) {
            // SQLD holds the detail query. MFIELD names the field in the report's own result and
            // DFIELD the one in the detail, so KODU is linked to its alias K.
            r.setVariable(u"SQLD"_s, u"SELECT KODU AS K, TUTAR AS N FROM SATIS"_s);
            if (master)
                r.setVariable(u"MFIELD"_s, u"KODU"_s);
            if (detail)
                r.setVariable(u"DFIELD"_s, u"K"_s);
        });
        RecordingHost host;
        vp::fastreport::ReportRunners runners(*fx.sdm, host);
        vp::fastreport::ReportRunners::setCurrent(&runners);
        TFFilitre form(*fx.sdm, nullptr);
        form.ReportFileName = u"DETAY.RPR"_s;
        form.show();
        // The whole list is compared below, so messages from showing the form must not remain in
        // it.
        fx.ui.messages.clear();
        form.BDizaynClick();
        vp::fastreport::ReportRunners::setCurrent(nullptr);
        QCOMPARE(host.screens.designDatasets.size(), 1);
        QStringList detailFields;
        // Engines can differ in the case of the names they return, so the dataset's name is
        // compared without case and the fields are raised to capitals.
        for (const vp::report::DesignDataset &set : host.screens.designDatasets.first())
            if (set.name.compare(u"frDB2"_s, Qt::CaseInsensitive) == 0)
                for (const QString &field : set.fields)
                    detailFields << field.toUpper();
        // This holds for all three rows: the detail's fields are offered even when the link is
        // incomplete.
        QCOMPARE(detailFields, (QStringList { u"K"_s, u"N"_s }));
        // For the linked row the list stays empty, which means that no message may appear at all.
        QStringList expected;
        if (!master)
            expected << u"Detay SQL İçin Master Field Tanımlayınız : MFIELD ?"_s;
        if (!detail)
            expected << u"Detay SQL İçin Detay Field Tanımlayınız  : DFIELD ?"_s;
        QCOMPARE(fx.ui.messages, expected);
        form.close();
    }

    // Adds the open report to the user's menu file as a line "title=file". The title is the
    // layout's first line without its leading blanks, so SalesReport gives "SATIŞ
    // RAPORU=SATIS.RPR".
    void menuEntry()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        putReport(u"SATIS.RPR"_s, SalesReport);
        // The path has to be set before the button is pressed, as this is the file that gets the
        // new line.
        fx.sdm->startup.reportMenuFile = vp::dataFolder() + u"/MNU/U.MNU"_s;
        TFFilitre form(*fx.sdm, nullptr);
        form.ReportFileName = u"SATIS.RPR"_s;
        form.show();
        // Supplies the yes for the question asked before the entry is added.
        fx.ui.answers = { true };
        form.BitBtn1->click();
        QCOMPARE(vp::print::decodeTextFile(readAll(fx.sdm->startup.reportMenuFile)),
            u"SATIŞ RAPORU=SATIS.RPR\r\n"_s);
        QCOMPARE(fx.ui.messages.last(), u"Seçtiğiniz Rapor Raporlar Menüsüne Eklendi."_s);
        form.close();
    }
};

// Creates the application object that the widgets need and runs the slots. The .moc file comes
// after the class because its Q_OBJECT code belongs to this .cpp file.
QTEST_MAIN(TstGuiLegacyReports)
#include "tst_gui_legacyreports.moc"
