// The text viewer: the report's lines, saving and opening them, the raw print to a file printer,
// the page print's layout and orientation questions, the keys, and mailing the report.
#include "core/programfolders.h"
#include "forms/gui/tfmailform.h"
#include "reports/gui/screenreportoutputs.h"
#include "reports/gui/tfcikti.h"
#include "reports/gui/tfdoscikti.h"
#include "reports/gui/tprncombobox.h"
#include "reports/gui/windowsprint.h"
#include "reports/reportstate.h"
#include "reports/textreport.h"
#include "tests/core/coresupport.h"
#include "tests/support/localsmtpserver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The "Ş" makes the encoding visible: it must become 0xDE in a saved file and 0x9E in a raw print
// job.
const QStringList Report { u"Kasa Raporu"_s, u"Şube 1"_s, u"Tutar   125,50"_s };

/// Runs `act` on the modal dialog that the code under test opens next; a dialog the act left
/// open is closed, so that a failing test ends.
template <typename Dialog, typename Act> void onModal(Act act)
{
    // Queued before the dialog exists and run by the dialog's own event loop, since the call that
    // opens it blocks the test. The act gets null if another kind of widget, or none, is modal.
    QTimer::singleShot(0, qApp, [act] {
        const QPointer<QWidget> modal = QApplication::activeModalWidget();
        act(qobject_cast<Dialog *>(modal.data()));
        // Runs after the act's own clicks have been handled; the guarded pointer covers a dialog
        // that is already gone.
        QTimer::singleShot(0, qApp, [modal] {
            if (auto *d = qobject_cast<QDialog *>(modal.data()); d && d->isVisible())
                d->reject();
        });
    });
}

// Queue this before the call that opens the file dialog. It serves saving and opening alike.
void answerFileDialog(const QString &path)
{
    onModal<QFileDialog>([path](QFileDialog *d) {
        if (!d)
            return;
        d->selectFile(path);
        // accept() is protected in QFileDialog but public in QDialog, hence the cast.
        static_cast<QDialog *>(d)->accept();
    });
}

/// Chooses `printer` in the printer dialog and prints, or cancels when it is empty.
void answerPrinterDialog(const QString &printer)
{
    onModal<TFDosCikti>([printer](TFDosCikti *d) {
        if (!d)
            return;
        if (printer.isEmpty()) {
            d->BtnVazgec->click();
            return;
        }
        // The tests pass a file path here, so the print job lands in a file that can be compared
        // byte by byte.
        d->PCB->setPrinterName(printer);
        d->BitBtn1->click();
    });
}

// Gives an empty array when the file is missing or cannot be opened. The print rows that expect no
// job rely on this.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test builds its own fixture and viewer. Dialogs are answered by acts queued beforehand,
// while the questions and messages of the program go through the fixture's ui, which hands out
// prepared answers and records each text.
class TstGuiTFCikti : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    // Runs before each data row, so an output kind set by one test does not reach the next.
    void init() { vp::reportState() = vp::ReportState(); }

    // Here the outputs object opens the viewer itself, so its caption and text are copied inside
    // the act and compared after it has closed.
    void outputsShowTheReportInTheViewer()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        vp::gui::ScreenReportOutputs outputs(*fx.sdm, nullptr);
        QString caption, text;
        bool readOnly = false;
        onModal<TFCikti>([&](TFCikti *viewer) {
            if (!viewer)
                return;
            caption = viewer->windowTitle();
            text = viewer->M->toPlainText();
            readOnly = viewer->M->isReadOnly();
            viewer->ToolButton2->click();
        });
        outputs.showTextReport(u"KASA.LST"_s, Report);
        QCOMPARE(caption, u"KASA.LST"_s);
        QCOMPARE(text, Report.join(u'\n'));
        QVERIFY(readOnly);
    }

    // Follows a layout file from the data folder through the printer choice to the finished job.
    void outputsPrintThroughThePrinterChoice()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        QDir().mkpath(vp::dataFolder() + u"/Tsr"_s);
        QFile layout(vp::dataFolder() + u"/Tsr/KASA.RPR"_s);
        QVERIFY(layout.open(QIODevice::WriteOnly));
        layout.write("Kasa Raporu\r\n");
        layout.close();
        // With this kind the report goes to the printer choice instead of the viewer, so the
        // answer queued below is a printer dialog's.
        vp::reportState().ReportOutputKind = vp::OutputPrinter;
        vp::reportState().initialised = true;
        QTemporaryDir out;
        const QString printer = out.filePath(u"yazici.prn"_s);
        vp::gui::ScreenReportOutputs outputs(*fx.sdm, nullptr);
        answerPrinterDialog(printer);
        QVERIFY(vp::PrintTextReport(*fx.sdm, outputs, u"KASA.RPR"_s, nullptr, nullptr, QString()));
        // The single line gets 0x0f before its line end, and the job closes with a form feed on a
        // line of its own.
        QCOMPARE(readAll(printer), QByteArray("Kasa Raporu\x0f\r\n\x0c\r\n"));
    }

    void save_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes saves") << true;
        QTest::newRow("no keeps the disk as it was") << false;
    }
    // Saves through the file dialog and the question that follows, then reads the file back in a
    // second viewer.
    void save()
    {
        QFETCH(bool, yes);
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        TFCikti viewer(fx.sdm.get(), nullptr);
        viewer.setReport(u"KASA.LST"_s, Report);
        viewer.show();
        // Given without an extension, so that the added ".TXT" can be checked in the question and
        // on the disk.
        const QString path = vp::dataFolder() + u"/Text/kasa"_s;
        // Both answers must be ready before the click, because the file dialog and the question
        // come up within that one call.
        fx.ui.threeWayAnswers << (yes ? vp::DialogAnswer::Yes : vp::DialogAnswer::No);
        answerFileDialog(path);
        QCOMPARE(viewer.ToolButton6Click(), yes);
        // The default extension is added; the question names the file.
        QCOMPARE(fx.ui.messages.constLast(),
            QDir::toNativeSeparators(path + u".TXT"_s) + u" Kaydedilsin mi ?"_s);
        QCOMPARE(QFile::exists(path + u".TXT"_s), yes);
        // With "no" there is no file to compare or to open again.
        if (!yes)
            return;
        // CP1254 with CR LF, as the report files of the program are.
        QCOMPARE(readAll(path + u".TXT"_s),
            QByteArray("Kasa Raporu\r\n\xde"
                       "ube 1\r\nTutar   125,50\r\n"));

        // A saved report opens again in the text.
        TFCikti other(fx.sdm.get(), nullptr);
        // Starts empty, so the lines compared below come from the file alone. They must equal the
        // original three: the "Ş" is decoded back, and the last line end does not add an empty
        // fourth line.
        other.show();
        answerFileDialog(path + u".TXT"_s);
        other.ToolButton1Click();
        QCOMPARE(other.reportLines(), Report);
    }

    // "%1" stands for the temporary folder, whose path is known only when the row runs.
    void dosPrint_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<QByteArray>("job");
        QTest::newRow("file printer gets the job")
            << u"%1/yazici.prn"_s << true
            << QByteArray("Kasa Raporu\x0f\r\n\x9eube 1\r\nTutar   125,50\r\n\x0c\r\n");
        QTest::newRow("cancelled prints nothing") << QString() << false << QByteArray();
        // The folder "yok" is never created, so the job file cannot be opened and the print fails.
        QTest::newRow("failed print is no print")
            << u"%1/yok/yazici.prn"_s << false << QByteArray();
    }
    void dosPrint()
    {
        QFETCH(QString, printer);
        QFETCH(bool, printed);
        QFETCH(QByteArray, job);
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        QTemporaryDir out;
        // The cancelled row has no placeholder to fill, and arg() would only warn about that.
        if (!printer.isEmpty())
            printer = printer.arg(out.path());
        TFCikti viewer(fx.sdm.get(), nullptr);
        viewer.setReport(u"KASA.LST"_s, Report);
        viewer.show();
        answerPrinterDialog(printer);
        // F5 runs the DOS print; its result is what the print gave.
        QCOMPARE(viewer.ToolButton4Click(), printed);
        // In the cancelled and failed rows the expected job is empty, which is what readAll gives
        // when there is no file.
        QCOMPARE(readAll(printer), job);
        // A failed print is shown; a cancelled one says nothing.
        QCOMPARE(fx.ui.messages.isEmpty(), printed || printer.isEmpty());
    }

    // Keys and modifiers are kept as int in the table and turned back into Qt's types when they
    // are sent.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("visible");
        QTest::newRow("F6 only tells")
            << int(Qt::Key_F6) << int(Qt::NoModifier)
            << u"Filitreleme Ekranindayken Cikti Turu Olarak Excel Seciniz"_s << true;
        // The same key with a modifier must not count as plain F6, so no message may appear.
        QTest::newRow("Alt+F6 runs nothing")
            << int(Qt::Key_F6) << int(Qt::AltModifier) << QString() << true;
        QTest::newRow("F9 closes") << int(Qt::Key_F9) << int(Qt::NoModifier) << QString() << false;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, message);
        QFETCH(bool, visible);
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        TFCikti viewer(fx.sdm.get(), nullptr);
        viewer.setReport(u"KASA.LST"_s, Report);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        // Sent to the text widget and not to the window, as when someone is reading the report;
        // the viewer must still act on it.
        QTest::keyClick(viewer.M, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(fx.ui.messages, message.isEmpty() ? QStringList() : QStringList { message });
        QCOMPARE(viewer.isVisible(), visible);
    }

    void pageEstimate_data()
    {
        QTest::addColumn<QString>("pageLines");
        QTest::addColumn<QString>("message");
        // Three report lines on pages of five come to one page.
        QTest::newRow("lines and pages") << u"5"_s << u"Satir Sayisi:3  Yaklaşık Sayfa Sayısı:1"_s;
        QTest::newRow("no number")
            << u"abc"_s
            << u"'abc' geçerli bir DOS Çıktı Satır Sayısı değil; sayfa sayısı hesaplanamadı."_s;
        // A valid number, yet it is refused with the same message as text that is no number.
        QTest::newRow("two lines would divide by zero")
            << u"2"_s
            << u"'2' geçerli bir DOS Çıktı Satır Sayısı değil; sayfa sayısı hesaplanamadı."_s;
    }
    void pageEstimate()
    {
        QFETCH(QString, pageLines);
        QFETCH(QString, message);
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        // Stored before the viewer is made, so the viewer finds it whenever it reads the setting.
        fx.sdm->WriteComputerConfigValue(u"Printer"_s, u"DOS Çıktı Satır Sayısı"_s, pageLines);
        TFCikti viewer(fx.sdm.get(), nullptr);
        viewer.setReport(u"KASA.LST"_s, Report);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        // Two pixels from the right edge, to hit the tool bar itself and not one of its buttons.
        QTest::mouseDClick(
            viewer.ToolBar1, Qt::LeftButton, {}, QPoint(viewer.ToolBar1->width() - 2, 2));
        QCOMPARE(fx.ui.messages, QStringList { message });
    }

    void pagePrintLayout_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QList<int>>("pageEndsBefore");
        QTest::newRow("portrait: 75, then every 72") << 230 << false << QList<int> { 75, 144, 216 };
        // 75 x 210 / 297 is 53.03, cut to 53. Later breaks fall at multiples of 50, again three
        // less: 100, while 150 is past the 120 lines.
        QTest::newRow("landscape: 75 x 210 / 297 = 53, then 50")
            << 120 << true << QList<int> { 53, 100 };
    }
    // Checks the layout as a list of lines, without a printer: where pages break, how they are
    // numbered, and that the column header is repeated.
    void pagePrintLayout()
    {
        QFETCH(int, lineCount);
        QFETCH(bool, landscape);
        QFETCH(QList<int>, pageEndsBefore);
        QStringList lines { u"Başlık"_s, u"Kod   Ad"_s, u"----  ----------"_s };
        // Starts at 3 because the title and the two header lines take 0 to 2, so each line carries
        // its own index in the report. The number is padded to four characters, which the reading
        // below depends on.
        for (int i = 3; i < lineCount; ++i)
            lines << u"%1  satır"_s.arg(i, 4);
        const QList<vp::PrintedLine> printed = vp::windowsPrintLines(lines, 75, landscape, 8);
        // Where each page ends: the report line that follows the footer, and the page number.
        QList<int> ends;
        QStringList numbers;
        // Only a footer with another page after it may be marked as a page end. The footer that
        // closes the last page must not be, or it would add a number too many and the header check
        // would read past the end of the list.
        for (qsizetype k = 0; k < printed.size(); ++k) {
            if (!printed.at(k).pageEnd)
                continue;
            numbers << printed.at(k).text;
            // Empty lines and the repeated header stand between the footer and the next report
            // line, so the search goes on to the first line that ends in "satır".
            for (qsizetype n = k + 1; n < printed.size(); ++n)
                if (printed.at(n).text.endsWith(u"satır"_s)) {
                    // The first four characters hold the padded number: "  75  satır" gives 75.
                    ends << printed.at(n).text.left(4).trimmed().toInt();
                    break;
                }
            // The header comes again after three empty lines.
            QCOMPARE(printed.at(k + 4).text, u"Kod   Ad"_s);
            QCOMPARE(printed.at(k + 5).text, u"----  ----------"_s);
        }
        QCOMPARE(ends, pageEndsBefore);
        QStringList expected;
        // Page numbers start at 1 and there is one for each break; the closing footer is checked
        // apart below.
        for (int p = 1; p <= pageEndsBefore.size(); ++p)
            expected << u" Sayfa : "_s + QString::number(p);
        QCOMPARE(numbers, expected);
        // The title above the header is bold, the lines after the header are not.
        QVERIFY(printed.at(0).bold);
        QVERIFY(!printed.at(3).bold);
        // The last page is filled and closed with the next page number.
        QCOMPARE(
            printed.constLast().text, u" Sayfa : "_s + QString::number(pageEndsBefore.size() + 1));
    }

    // The result tells whether to print in landscape. "landscape" is the orientation before the
    // question, and "yes" is the answer to it.
    void orientation_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("result");
        QTest::newRow("wide report, yes: landscape")
            << 120 << false << 9 << true
            << u"120 : Rapor genişliği çok fazla, yatay baskı yapılsın mı ?"_s << true;
        QTest::newRow("wide report, no: portrait")
            << 120 << false << 9 << false
            << u"120 : Rapor genişliği çok fazla, yatay baskı yapılsın mı ?"_s << false;
        // "Yes" accepts what the question offers, here portrait, so the result is false.
        QTest::newRow("narrow report in landscape, yes: portrait")
            << 80 << true << 9 << true
            << u"80 : Rapor genişliği dikey baskı için uygun , dikey baskı yapılsın mı ? "_s
            << false;
        // One point larger than the row above, and nothing is asked: the report stays in
        // landscape.
        QTest::newRow("narrow report, large font: no question")
            << 80 << true << 10 << true << QString() << true;
        QTest::newRow("narrow report in portrait: no question")
            << 80 << false << 9 << true << QString() << false;
    }
    void orientation()
    {
        QFETCH(int, width);
        QFETCH(bool, landscape);
        QFETCH(int, fontSize);
        QFETCH(bool, yes);
        QFETCH(QString, question);
        QFETCH(bool, result);
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        // Queued in every row, even where no question may come. There the result must be the
        // orientation passed in, and the empty message list shows that the answer was not used.
        fx.ui.threeWayAnswers << (yes ? vp::DialogAnswer::Yes : vp::DialogAnswer::No);
        // The widths 120 and 80 lie on either side of the 105 passed here.
        QCOMPARE(TFCikti::chooseLandscape(*fx.sdm, width, 105, landscape, fontSize), result);
        QCOMPARE(fx.ui.messages, question.isEmpty() ? QStringList() : QStringList { question });
    }

    // Prints on a printer object that the test sets up itself, so no dialog appears and the pages
    // can be counted in the PDF file.
    void pagePrintToPdf()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        QTemporaryDir out;
        TFCikti viewer(fx.sdm.get(), nullptr);
        QStringList lines { u"Başlık"_s, u"Kod   Ad"_s, u"----  ----------"_s };
        for (int i = 3; i < 160; ++i)
            lines << u"%1  satır"_s.arg(i, 4);
        viewer.setReport(u"KASA.LST"_s, lines);
        viewer.show();
        // A size whose 75 lines fit an A4 page whichever fixed-pitch font the system has.
        viewer.EFB->setText(u"7"_s);
        QPrinter printer(QPrinter::HighResolution);
        // Size, format and file name are set before printing, since the page layout and the target
        // depend on them.
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath(u"kasa.pdf"_s));
        QVERIFY(viewer.printLines(printer));
        // Pages are counted by "/Type /Page" together with the character after it; without that
        // character the page tree's "/Type /Pages" would be counted too.
        const QByteArray pdf = readAll(out.filePath(u"kasa.pdf"_s));
        QVERIFY(pdf.startsWith("%PDF"));
        // 160 lines at 75, then 72, per page: three pages.
        QCOMPARE(
            pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 3);
    }

    // Sends the report through a mail server on this machine and checks what arrived there.
    void mail()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        vp::test::LocalSmtpServer server;
        // Must start before the settings are written, because the port stored below is the one the
        // server got.
        QVERIFY(server.start(fx.dataDir.path()));
        TFSDM &sdm = *fx.sdm;
        const QString s = u"MailServer"_s;
        // Host, port, plain connection and sender address are what this test stores; the
        // recipients are typed into the form.
        sdm.WriteConfigValue(s, u"Mail Server Host"_s, u"127.0.0.1"_s);
        sdm.WriteConfigValue(s, u"Mail Server Port"_s, QString::number(server.port));
        sdm.WriteConfigValue(s, u"TLS Kullan"_s, u"0"_s);
        sdm.WriteConfigValue(s, u"Standart GÖnderen Email Adresi"_s, u"park@example.com"_s);

        TFCikti viewer(&sdm, nullptr);
        viewer.setReport(u"KASA.LST"_s, Report);
        viewer.show();
        QString subject;
        onModal<TFMailForm>([&](TFMailForm *form) {
            if (!form)
                return;
            // The subject is read before anything is filled in: it must be the report's name.
            subject = form->eKonu->text();
            form->eKime->setText(u"mudur@example.com"_s);
            form->eCC->setText(u"muhasebe@example.com"_s);
            form->eIcerik->setPlainText(u"Günün raporu ektedir."_s);
            form->BtnPost->click();
        });
        viewer.ToolButton11Click();
        QCOMPARE(subject, u"KASA.LST"_s);
        // Checked before waiting for the mail, so a failed sending shows its own message instead
        // of a plain timeout.
        QVERIFY2(!fx.ui.messages.join(u'|').contains(u"Gönderilemedi"_s),
            qPrintable(fx.ui.messages.join(u'|')));
        // The server may take the mail a little later than the form closes, so the count is tried
        // again for up to five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(server.mails().size(), 1, 5000);
        const QString mail = server.mails().constFirst();
        QVERIFY(mail.contains(u"mudur@example.com"_s));
        QVERIFY(mail.contains(u"muhasebe@example.com"_s));
        // The attachment is named after the report, with its extension changed to ".txt".
        QVERIFY(mail.contains(u"filename=\"KASA.txt\""_s));
        // An empty line ends the headers of a mail part. Searching from the file name on skips the
        // empty lines of the mail's own header and of the message text.
        const qsizetype start = mail.indexOf(u"\n\n"_s, mail.indexOf(u"filename="_s));
        // The two dashes at its end mark the closing boundary, so the attachment must be the last
        // part.
        const qsizetype end = mail.indexOf(u"--=_vp_part_boundary--"_s);
        QVERIFY(start > 0 && end > start);
        QString b64 = mail.mid(start, end - start);
        // Base64 in a mail is broken into lines; the breaks are taken out before decoding.
        b64.remove(u'\r').remove(u'\n');
        // The attachment has the same bytes as a report saved to disk: CP1254, with CR LF after
        // every line.
        QCOMPARE(QByteArray::fromBase64(b64.toLatin1()),
            QByteArray("Kasa Raporu\r\n\xde"
                       "ube 1\r\nTutar   125,50\r\n"));
        // The attachment was the mail's own copy.
        QVERIFY(!QFile::exists(vp::dataFolder() + u"/Temp/KASA.txt"_s));
    }

    // No mail server is set up in this test on purpose, so an attempt to send would have to show
    // up as a message.
    void mailCancelledSendsNothing()
    {
        VP_CORE_FIXTURE(fx, u"sqlite"_s);
        TFCikti viewer(fx.sdm.get(), nullptr);
        viewer.setReport(u"KASA.LST"_s, Report);
        viewer.show();
        // If no mail form opens, the act does nothing.
        onModal<TFMailForm>([](TFMailForm *form) {
            if (form)
                form->BtnVazgec->click();
        });
        viewer.ToolButton11Click();
        // Not even the missing mail settings are mentioned: nothing was sent.
        QCOMPARE(fx.ui.messages, QStringList());
    }
};

QTEST_MAIN(TstGuiTFCikti)
#include "tst_gui_tfcikti.moc"
