// The report wrapper with the screens' front end: the mail export as a PDF through the mail
// settings (a real SMTP server on 127.0.0.1) or the desktop's mail program, the recipients from
// the datasets' EMAIL fields, OnAfterPrint after printing, a layout shown as a design, and a
// design with its own query prepared into a file that the preview opens again.
#include "core/programfolders.h"
#include "core/tddset.h"
#include "platform/print/codepage.h"
#include "platform/report/designfile.h"
#include "platform/report/gui/reportpreview.h"
#include "platform/report/gui/widgetfrontend.h"
#include "reports/fastreport/tffastreport3.h"
#include "reports/reportstate.h"
#include "tests/core/coresupport.h"
#include "tests/reports/reportsupport.h"
#include "tests/support/localsmtpserver.h"

#include <QFileInfo>
#include <QLabel>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::report;

namespace {

// Shows nothing: records what the preview would have shown.
class RecordingFrontEnd : public WidgetReportFrontEnd
{
public:
    // Both lists grow together, one entry per call, so a test can check how often a preview was
    // asked for and look into the prepared pages without a window being opened.
    void showPreview(const PreparedReport &report, const PreviewOptions &options) override
    {
        shown << report;
        captions << options.caption;
    }
    QList<PreparedReport> shown;
    QStringList captions;
};

// The decoded subject of a mail's raw text.
QString subjectOf(const QString &mail)
{
    // The leading line break ties the match to the start of a header line, so a "Subject: " in the
    // middle of another line is not taken. A mail without such a line gives an empty string.
    const qsizetype at = mail.indexOf(u"\nSubject: "_s);
    if (at < 0)
        return {};
    // The match is 10 characters long, counting its line break. The search for the line's end
    // starts at at + 1 because the match itself begins with a line break. trimmed() drops the
    // carriage return.
    QString value = mail.mid(at + 10, mail.indexOf(u'\n', at + 1) - at - 10).trimmed();
    // The prefix "=?UTF-8?B?" takes 10 characters and the closing "?=" takes 2, so the Base64 part
    // is the length less 12. A subject without this wrapping is returned as it stands.
    if (value.startsWith(u"=?UTF-8?B?"_s, Qt::CaseInsensitive) && value.endsWith(u"?="_s))
        return QString::fromUtf8(
            QByteArray::fromBase64(value.mid(10, value.size() - 12).toLatin1()));
    return value;
}

QString toOf(const QString &mail)
{
    // Works as in subjectOf, but the match "\nTo: " is 5 characters long. The angle brackets
    // around the addresses stay in the result.
    const qsizetype at = mail.indexOf(u"\nTo: "_s);
    return at < 0 ? QString() : mail.mid(at + 5, mail.indexOf(u'\n', at + 1) - at - 5).trimmed();
}

// Call this after the server has started, since the port is known only then, and before the mail
// is sent.
void mailSettings(TFSDM &sdm, int port)
{
    const QString s = u"MailServer"_s;
    sdm.WriteConfigValue(s, u"Mail Server Host"_s, u"127.0.0.1"_s);
    sdm.WriteConfigValue(s, u"Mail Server Port"_s, QString::number(port));
    sdm.WriteConfigValue(s, u"TLS Kullan"_s, u"0"_s);
    sdm.WriteConfigValue(s, u"Standart GÖnderen Email Adresi"_s, u"park@example.com"_s);
}

} // namespace

class TestFastReportScreens : public QObject
{
    Q_OBJECT
private slots:
    void mailRecipients_data();
    void mailRecipients();
    void mailProgram();
    void mailWithoutWay();
    void afterPrint();
    void layoutShownAsDesign();
    void preparedFileOpensInPreview();
};

void TestFastReportScreens::mailRecipients_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("standardSubject");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("subject");

    // With no recipient given, the address has to come from the dataset. EMAIL is empty and EMAIL3
    // is a blank, so both are skipped and EMAIL2 is left. The default subject carries the report's
    // file name.
    QTest::newRow("EMAIL empty, EMAIL2 set") << QString() << QString() << u"<ikinci@example.com>"_s
                                             << u"Corvana PUyelikFormu.FR3 Çıktısı"_s;
    // A given recipient does not replace the dataset's addresses: it comes first and EMAIL2
    // follows after a comma.
    QTest::newRow("given recipient and standard subject")
        << u"mudur@example.com"_s << u"Üyelik formu"_s
        << u"<mudur@example.com>, <ikinci@example.com>"_s << u"Üyelik formu"_s;
}

void TestFastReportScreens::mailRecipients()
{
    QFETCH(QString, given);
    QFETCH(QString, standardSubject);
    QFETCH(QString, to);
    QFETCH(QString, subject);
    VP_CORE_FIXTURE(fx, u"sqlite"_s);
    vp::test::LocalSmtpServer server;
    QVERIFY(server.start(fx.dataDir.path()));
    TFSDM &sdm = *fx.sdm;
    mailSettings(sdm, server.port);
    // The setting is written just for the row that has a standard subject. In the other row it
    // stays absent, which leads to the default subject.
    if (!standardSubject.isEmpty())
        sdm.WriteConfigValue(u"EMail Export"_s, u"Standart Konu Bilgisi"_s, standardSubject);
    // The report name is shared state outside the form. It supplies the default subject and the
    // attachment's name: PUyelikFormu.FR3 becomes PUyelikFormu.pdf.
    vp::reportState().CurrentReportName = u"PUyelikFormu.FR3"_s;

    MemoryDataSource member({ u"ADI"_s, u"EMAIL"_s, u"EMAIL2"_s, u"EMAIL3"_s });
    member.addRow({ u"Ayşe"_s, QString(), u"ikinci@example.com"_s, u" "_s });
    RecordingFrontEnd frontEnd;
    TFFastReport3 form(sdm, &frontEnd);
    // Without a desktop mail program the SMTP settings are the one way left, so the test cannot
    // start a program of the machine it runs on.
    form.mailProgram.clear();
    form.bindDataSource(u"frDB"_s, &member);
    form.fr.findObject(u"Memo4"_s)->text = u"[frDB.\"ADI\"]"_s;
    // "." stands for "not set". Giving it for the subject and the text keeps the standard subject
    // in force while the recipient is replaced.
    if (!given.isEmpty())
        form.ApplyMailExportInfo(given, u"."_s, u"."_s);
    QVERIFY(form.PrepareReport());
    QCOMPARE(form.MailPreparedReport(), 0);
    QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'|')));
    // The server's list is polled for up to 5 seconds while events are processed, because the
    // received mail need not be there yet when the send call returns.
    QTRY_COMPARE_WITH_TIMEOUT(server.mails().size(), 1, 5000);
    const QString mail = server.mails().constFirst();
    QCOMPARE(toOf(mail), to);
    QCOMPARE(subjectOf(mail), subject);
    QVERIFY(mail.contains(u"filename=\"PUyelikFormu.pdf\""_s));
    QVERIFY(mail.contains(u"JVBERi0"_s)); // "%PDF-" in Base64
    // The export's values go back to "not set" after the mail.
    QCOMPARE(form.frxMailExport1.address, u"."_s);
    QCOMPARE(form.frxMailExport1.subject, u"."_s);
}

void TestFastReportScreens::mailProgram()
{
    // No mail server is configured here, so the mail goes through the program named in
    // mailProgram.
    VP_CORE_FIXTURE(fx, u"sqlite"_s);
    vp::reportState().CurrentReportName = u"FATURA.FR3"_s;
    RecordingFrontEnd frontEnd;
    TFFastReport3 form(*fx.sdm, &frontEnd);
    MemoryDataSource invoice({ u"EMAIL"_s });
    invoice.addRow({ u"cari@example.com"_s });
    form.bindDataSource(u"frDB"_s, &invoice);
    QStringList ran;
    form.mailProgram = u"/usr/bin/xdg-email"_s;
    // This stands in for starting the process. The program and its arguments land in one flat
    // list, and the 0 returned is taken as success.
    form.runMailProgram = [&](const QString &program, const QStringList &arguments) {
        ran << program << arguments;
        return 0;
    };
    QVERIFY(form.PrepareReport());
    form.ApplyMailExportInfo(u"."_s, u"Fatura"_s, u"Faturanız ektedir."_s);
    QCOMPARE(form.MailPreparedReport(), 0);
    const QString pdf = vp::dataPath(u"Temp"_s) + u"/FATURA.pdf"_s;
    // The order matters: the options come first, each followed by its value, and the recipient is
    // the last argument.
    QCOMPARE(ran,
        (QStringList { u"/usr/bin/xdg-email"_s, u"--subject"_s, u"Fatura"_s, u"--body"_s,
            u"Faturanız ektedir."_s, u"--attach"_s, pdf, u"cari@example.com"_s }));
    // The PDF must still be on disk after the program has returned.
    QVERIFY(vp::test::readAll(pdf).startsWith("%PDF-"));

    // An exit code other than 0 is passed on to the caller and shown in the message, here 3 in
    // both places.
    form.runMailProgram = [](const QString &, const QStringList &) { return 3; };
    QCOMPARE(form.MailPreparedReport(), 3);
    QCOMPARE(fx.ui.messages.last(), u"Error sending mail (3)."_s);
}

void TestFastReportScreens::mailWithoutWay()
{
    VP_CORE_FIXTURE(fx, u"sqlite"_s);
    RecordingFrontEnd frontEnd;
    TFFastReport3 form(*fx.sdm, &frontEnd);
    // With no mail program and no mail server configured, sending ends with -1, both as the result
    // and in the message.
    form.mailProgram.clear();
    QVERIFY(form.PrepareReport());
    QCOMPARE(
        form.SendMapiMail(u"Konu"_s, QString(), QString(), { u"a@example.com"_s }, u" "_s), -1);
    QCOMPARE(fx.ui.messages, QStringList { u"Error sending mail (-1)."_s });
}

void TestFastReportScreens::afterPrint()
{
    VP_CORE_FIXTURE(fx, u"sqlite"_s);
    RecordingFrontEnd frontEnd;
    TFFastReport3 form(*fx.sdm, &frontEnd);
    form.fr.script = u"procedure OnAfterPrint(S: string);\nbegin\n  SetMailExportInfo('basildi' "
                     u"+ S + '@example.com', '', '', '')\nend;\n\nbegin\nend."_s;
    QVERIFY(form.PrepareReport());
    // Preparing the report must not run the handler, so the address is still "not set" at this
    // point.
    QCOMPARE(form.frxMailExport1.address, u"."_s);
    QTemporaryDir dir;
    PrintOptions options;
    // The printer name is a file path ending in .pdf. Printing then writes a PDF to that path, and
    // the test needs no real printer.
    options.printerName = dir.filePath(u"yazici.pdf"_s);
    QVERIFY(form.Print(options));
    QVERIFY(vp::test::readAll(options.printerName).startsWith("%PDF-"));
    QCOMPARE(form.frxMailExport1.address, u"basildi@example.com"_s);
}

void TestFastReportScreens::layoutShownAsDesign()
{
    VP_CORE_FIXTURE(fx, u"sqlite"_s);
    TFSDM &sdm = *fx.sdm;
    // The layout is stored as ANSI bytes, as the encode call shows, so its Turkish letters also
    // test the decoding.
    vp::test::putLayout(u"KASA.LST"_s,
        vp::print::encode(u"KASA LİSTESİ\r\n\r\n Kodu      Tutar\r\n\r\n{[KODU ][$TUTAR   ]}\r\n"_s,
            vp::print::AnsiCodePage));
    // The set is handed on as a plain pointer and is used for both calls below, so it has to live
    // until the end of the test.
    auto set = vp::test::openSet(sdm, u"SELECT 'K1' AS KODU, 125.5 AS TUTAR"_s);
    RecordingFrontEnd frontEnd;
    vp::fastreport::ShowLayoutInFastReport(sdm, frontEnd, u"KASA.LST"_s, set.get());
    QCOMPARE(frontEnd.shown.size(), 1);
    QStringList texts;
    for (const PreparedItem &it : frontEnd.shown[0].pages[0].items)
        texts << it.text;
    QVERIFY2(texts.contains(u"KASA LİSTESİ"_s), qPrintable(texts.join(u'|')));
    // The $ field prints 125.5 with two decimals and a decimal comma.
    QVERIFY(texts.contains(u"125,50"_s));
    const QString saved = sdm.Fr3Folder() + u"KASA.FR3"_s;
    Report design;
    QString error;
    QVERIFY2(loadDesignFile(design, saved, &error), qPrintable(error));
    QVERIFY(design.findObject(u"Memo1"_s)->text == u"KASA LİSTESİ"_s);

    // An existing design of that name is left as it is.
    design.findObject(u"Memo1"_s)->text = u"Elle değişti"_s;
    // The changed text is saved first, so a design generated again from the layout would differ
    // from these bytes.
    QVERIFY(saveDesignFile(design, saved, &error));
    const QByteArray before = vp::test::readAll(saved);
    vp::fastreport::ShowLayoutInFastReport(sdm, frontEnd, u"KASA.LST"_s, set.get());
    QCOMPARE(vp::test::readAll(saved), before);
    // Keeping the existing file must not suppress the preview, so the second call shows a report
    // too.
    QCOMPARE(frontEnd.shown.size(), 2);
}

void TestFastReportScreens::preparedFileOpensInPreview()
{
    VP_CORE_FIXTURE(fx, u"sqlite"_s);
    TFSDM &sdm = *fx.sdm;
    sdm.DB.execute(u"CREATE TABLE GUNSATIS (ADI NVARCHAR(20), TUTAR FLOAT)"_s);
    // 80 rows with a memo 16 units high add up to 1280 units, which has to run over at least two
    // pages for the page check below.
    for (int i = 1; i <= 80; ++i)
        sdm.DB.execute(
            u"INSERT INTO GUNSATIS (ADI, TUTAR) VALUES ('Satış %1', %2)"_s.arg(i).arg(i));
    // A design of the day's archive: no dataset bound, its own query.
    Report nar;
    vp::fastreport::LoadBuiltInDesign(nar);
    // The name "Satis" has to agree in three places: the query, the band's dataset and the memo's
    // expressions.
    nar.queries = { { u"Satis"_s, u"SELECT ADI, TUTAR FROM GUNSATIS ORDER BY TUTAR"_s, {} } };
    Band *data = nar.findBand(u"MasterData1"_s);
    data->dataset = u"Satis"_s;
    nar.addMemo(*data, 0, 0, 300, 16, u"[Satis.\"ADI\"] [Satis.\"TUTAR\"]"_s);
    QTemporaryDir dir;
    QString error;
    QVERIFY(saveDesignFile(nar, dir.filePath(u"Satis.fr3"_s), &error));

    RecordingFrontEnd frontEnd;
    TFFastReport3 form(sdm, &frontEnd);
    QVERIFY(form.LoadFromFile(dir.filePath(u"Satis.fr3"_s), &error));
    QVERIFY(form.PrepareReport());
    QVERIFY(form.prepared().pageCount() >= 2);
    // The subfolder does not exist in the new temporary directory, so saving has to create it.
    const QString fp3 = dir.filePath(u"05032026/Satis.fp3"_s);
    QVERIFY2(form.SavePreparedReport(fp3, &error), qPrintable(error));

    // The preview gets the report read back from the file, not the form's own, so the page counts
    // compare both sides of the round trip.
    PreparedReport loaded;
    QVERIFY(loaded.loadFile(fp3, &error));
    ReportPreviewWindow window(loaded);
    QCOMPARE(window.preview()->pageCount(), form.prepared().pageCount());
    QCOMPARE(window.statusLabel()->text(), u"Hazır - 1 / %1"_s.arg(form.prepared().pageCount()));
}

QTEST_MAIN(TestFastReportScreens)
#include "tst_gui_fastreport.moc"
