// The e-invoice preview dialog: reached from an invoice's preview, closed, printed to a PDF file,
// its page and its document saved.
#include "efsamples.h"
#include "einvoice/gui/tfefaturadlgpreview.h"
#include "einvoice/model/teffatura.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/park/modalsupport.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace vp;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program's default sheet: the invoice number and the buyer, in the sheet's own encoding.
const QByteArray kDefaultSheet
    = "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
      "xmlns:i=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
      "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">"
      "<xsl:output method=\"html\" encoding=\"ISO-8859-9\"/>"
      "<xsl:template match=\"/\"><html><body><h1>E-Fatura Görüntüsü</h1>"
      "<p id=\"no\"><xsl:value-of select=\"/i:Invoice/cbc:ID\"/></p></body></html>"
      "</xsl:template></xsl:stylesheet>";

QByteArray png()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestPreviewDialog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    vp::test::RecordingInteraction m_ui;

    QString program() const { return m_folder->path() + u'/'; }

    std::unique_ptr<TEFFatura> invoice() const
    {
        std::unique_ptr<TEFFatura> inv = vp::test::makeEfSample(u"temel-satis-tl"_s);
        inv->EDevletDurum = 1;
        inv->EFaturaNo = u"VPK2026000000077"_s;
        return inv;
    }

    // A dialog on the invoice's preview file, as the engine opens it.
    std::unique_ptr<TFEFaturaDlgPreview> openedDialog() const
    {
        const QString file = invoice()->BuildPreviewFile();
        auto dialog = std::make_unique<TFEFaturaDlgPreview>();
        dialog->Navigate(efProgramFolder() + file);
        dialog->show();
        return dialog;
    }

    // What the user types into the name field: selectFile() leaves a focused field alone, and
    // a file the list selected once it was read (the proposed one) counts before the field
    // unless typing, with the field focused, let it go.
    static void typeFileName(QFileDialog *d, const QString &name)
    {
        auto *edit = d->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(edit);
        for (QAbstractItemView *view : d->findChildren<QAbstractItemView *>())
            view->clearSelection();
        edit->setText(name);
    }

    static void answerSaveDialog(const QString &name)
    {
        vp::test::whenModal<QFileDialog>([name](QFileDialog *d) {
            if (name.isEmpty()) {
                d->reject();
                return;
            }
            typeFileName(d, name);
            static_cast<QDialog *>(d)->accept();
        });
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        setEfProgramFolder(m_folder->path());
        writeFile(program() + u"default.xslt"_s, kDefaultSheet);
        registerEInvoiceDialogs();
        m_ui.messages.clear();
        setEfInteraction(&m_ui);
    }

    void cleanup()
    {
        setEfInteraction(nullptr);
        QVERIFY2(m_ui.messages.isEmpty(), qPrintable(m_ui.messages.join(u'|')));
        efInvoiceHooks().showPreview = {};
        setEfProgramFolder(QString());
        m_folder.reset();
    }

    // The invoice's preview opens the dialog on the rendered page; Escape and "Kapat" close it.
    void previewOfAnInvoice_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("escape") << true;
        QTest::newRow("kapat") << false;
    }

    void previewOfAnInvoice()
    {
        QFETCH(bool, byEscape);
        vp::test::Watchdog watchdog;
        QString shown;
        QString title;
        bool closed = false;
        vp::test::whenModal<TFEFaturaDlgPreview>([&](TFEFaturaDlgPreview *d) {
            title = d->windowTitle();
            shown = d->WebBrowser1->toPlainText();
            if (byEscape)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->dxBarButton1->trigger();
            closed = !d->isVisible();
        });
        invoice()->ShowPreview();
        QVERIFY(!watchdog.fired);
        QVERIFY(closed);
        QCOMPARE(title, u"E-Fatura Önizle"_s);
        QVERIFY2(shown.contains(u"E-Fatura Görüntüsü"_s), qPrintable(shown));
        QVERIFY(shown.contains(u"VPK2026000000077"_s));
        QCOMPARE(LastEInvoicePreviewFile(), program() + u"inv.xml"_s);
    }

    // A document that cannot be shown safely gives the reason and opens no dialog.
    void refusedDocument()
    {
        writeFile(program() + u"default.xslt"_s,
            "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
            "<xsl:template match=\"/\"><p><xsl:value-of select=\"document('/etc/hostname')\"/>"
            "</p></xsl:template></xsl:stylesheet>");
        bool opened = false;
        vp::test::whenModal<TFEFaturaDlgPreview>([&](TFEFaturaDlgPreview *d) {
            opened = true;
            d->reject();
        });
        QString error;
        try {
            invoice()->ShowPreview();
        } catch (const EfError &e) {
            error = e.message();
        }
        QCOMPARE(error, u"Stil sayfasının \"/etc/hostname\" dosyasını okumasına izin verilmedi."_s);
        QVERIFY(!opened);
    }

    void pictures_data()
    {
        QTest::addColumn<bool>("ownSheet");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("shown");
        const QString outside
            = QFileInfo(QDir::tempPath() + u"/vp-outside.png"_s).absoluteFilePath();
        const QString data = u"data:image/png;base64,"_s + QString::fromLatin1(png().toBase64());
        QTest::newRow("own-sheet-folder-picture") << true << u"logo.png"_s << true;
        QTest::newRow("own-sheet-picture-outside") << true << u"../vp-outside.png"_s << false;
        QTest::newRow("own-sheet-absolute-outside") << true << outside << false;
        QTest::newRow("own-sheet-file-url-outside")
            << true << QUrl::fromLocalFile(outside).toString() << false;
        QTest::newRow("own-sheet-network") << true << u"http://127.0.0.1:9/logo.png"_s << false;
        QTest::newRow("own-sheet-data") << true << data << true;
        QTest::newRow("received-sheet-folder-picture") << false << u"logo.png"_s << false;
        QTest::newRow("received-sheet-data") << false << data << true;
    }

    // The page shows the pictures written into it, and files of the program folder only when
    // the program's own sheet names them.
    void pictures()
    {
        QFETCH(bool, ownSheet);
        QFETCH(QString, source);
        QFETCH(bool, shown);
        writeFile(program() + u"logo.png"_s, png());
        writeFile(QDir::tempPath() + u"/vp-outside.png"_s, png());
        std::unique_ptr<TEFFatura> inv = invoice();
        if (!ownSheet)
            inv->XSLT = QString::fromLatin1(kDefaultSheet);
        auto dialog = std::make_unique<TFEFaturaDlgPreview>();
        dialog->Navigate(efProgramFolder() + inv->BuildPreviewFile());
        const QVariant picture
            = dialog->WebBrowser1->loadResource(QTextDocument::ImageResource, QUrl(source));
        QCOMPARE(picture.isValid() && !picture.toByteArray().isEmpty(), shown);
    }

    void printToPdf()
    {
        vp::test::Watchdog watchdog;
        const QString pdf = program() + u"fatura.pdf"_s;
        auto dialog = openedDialog();
        vp::test::whenModal<QPrintDialog>([pdf](QPrintDialog *d) {
            // The user's way here: the file printer with a file name typed in.
            auto *printers = d->findChild<QComboBox *>(u"printers"_s);
            QVERIFY(printers);
            printers->setCurrentIndex(printers->findText(u"Print to File (PDF)"_s));
            auto *fileName = d->findChild<QLineEdit *>(u"filename"_s);
            QVERIFY(fileName);
            fileName->setText(pdf);
            static_cast<QDialog *>(d)->accept();
        });
        dialog->dxBarButton7->trigger();
        QVERIFY(!watchdog.fired);
        QVERIFY(readFile(pdf).startsWith("%PDF"));
        QVERIFY(!dialog->isVisible());
    }

    void savePage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("proposed-name") << u"E-Belge.html"_s << u"E-Belge.html"_s;
        QTest::newRow("without-extension") << u"Fatura-77"_s << u"Fatura-77.html"_s;
        QTest::newRow("other-extension") << u"Fatura.txt"_s << u"Fatura.txt.html"_s;
        QTest::newRow("upper-case-extension") << u"FATURA.HTML"_s << u"FATURA.HTML"_s;
    }

    // "Sayfayı Kaydet" proposes E-Belge.html in XML/<form>/ and writes the page as the sheet
    // wrote it.
    void savePage()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        vp::test::Watchdog watchdog;
        auto dialog = openedDialog();
        const QString folder = program() + u"XML/FEFaturaDlgPreview/"_s;
        QString proposedFolder;
        QString proposedName;
        vp::test::whenModal<QFileDialog>([&](QFileDialog *d) {
            proposedFolder = d->directory().absolutePath();
            proposedName = d->selectedFiles().value(0);
            typeFileName(d, typed);
            static_cast<QDialog *>(d)->accept();
        });
        dialog->dxBarButton3->trigger();
        QVERIFY(!watchdog.fired);
        QCOMPARE(proposedFolder + u'/', folder);
        QCOMPARE(QFileInfo(proposedName).fileName(), u"E-Belge.html"_s);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList { written });
        const QByteArray page = readFile(folder + written);
        QCOMPARE(page, dialog->page().bytes);
        QVERIFY(page.contains("G\xF6r\xFCnt\xFCs\xFC")); // the sheet's own encoding
        QVERIFY(dialog->isVisible());
    }

    void saveCancelled()
    {
        auto dialog = openedDialog();
        answerSaveDialog(QString());
        dialog->dxBarButton3->trigger();
        QVERIFY(QDir(program() + u"XML/FEFaturaDlgPreview"_s).isEmpty());
    }

    // "XML'i Kaydet" saves the document itself, starting in the program folder.
    void saveDocument()
    {
        vp::test::Watchdog watchdog;
        auto dialog = openedDialog();
        QString proposed;
        vp::test::whenModal<QFileDialog>([&](QFileDialog *d) {
            proposed = d->selectedFiles().value(0);
            typeFileName(d, u"kopya.xml"_s);
            static_cast<QDialog *>(d)->accept();
        });
        dialog->dxBarButton4->trigger();
        QVERIFY(!watchdog.fired);
        QCOMPARE(proposed, program() + u"inv.xml"_s);
        QCOMPARE(readFile(program() + u"kopya.xml"_s), readFile(program() + u"inv.xml"_s));
    }
};

QTEST_MAIN(TestPreviewDialog)
#include "tst_gui_tfefaturadlgpreview.moc"
