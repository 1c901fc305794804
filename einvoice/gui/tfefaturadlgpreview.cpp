/*
 * Renders an e-document file to a page and shows it in a modal dialog that can print it, save the
 * page or save the XML behind it. ShowEInvoicePreview resolves the file name, creates the dialog
 * and calls Navigate, which must come before printing or saving because it sets the page and file
 * name they use. The browser gets its pictures from data URLs or from the resource folder the
 * rendering named. Failed prints and saves are thrown as EfError inside runAction.
 * registerEInvoiceDialogs makes the preview reachable through the invoice hooks.
 */
#include "einvoice/gui/tfefaturadlgpreview.h"

#include "core/gui/filedialogs.h"
#include "einvoice/gui/efdialogsupport.h"
#include "einvoice/model/teffatura.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// A static inside a function is created on first use, so it does not depend on the initialisation
// order of other statics. The reference serves both writing and reading.
QString &lastPreviewFile()
{
    static QString file;
    return file;
}

// The page shows what the style sheet made and nothing else it names: pictures written into the
// page, and files of the folder the rendering allowed (the program's own sheets' pictures).
QByteArray dataUrlBytes(const QUrl &url)
{
    // For "data:image/png;base64,QUJD" the text is "image/png;base64,QUJD"; the part before the
    // comma names the encoding and "QUJD" decodes to the bytes "ABC". Without a comma there is no
    // payload and the result is empty.
    const QByteArray text = url.toEncoded(QUrl::RemoveScheme);
    const qsizetype comma = text.indexOf(',');
    if (comma < 0)
        return {};
    // Percent escapes are undone first, since base64 characters such as "+" may arrive as "%2B".
    const QByteArray payload = QByteArray::fromPercentEncoding(text.mid(comma + 1));
    return text.left(comma).endsWith(";base64") ? QByteArray::fromBase64(payload) : payload;
}

class PreviewBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

    // While empty, no file is loaded at all. It must be in canonical form, because loadResource
    // compares it with the start of a canonical path.
    QString resourceFolder;

    QVariant loadResource(int type, const QUrl &name) override
    {
        if (name.scheme() == u"data")
            return dataUrlBytes(name);
        // A name with another scheme, such as http, gets an empty answer, so its picture stays
        // missing.
        if (resourceFolder.isEmpty() || (!name.isRelative() && !name.isLocalFile()))
            return {};
        const QString path
            = name.isLocalFile() ? name.toLocalFile() : QDir(resourceFolder).filePath(name.path());
        // Links and ".." are resolved before the comparison, so "../a.png" is judged by where it
        // leads. A file that does not exist gives an empty path and is refused.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (canonical.isEmpty() || !canonical.startsWith(resourceFolder))
            return {};
        return QTextBrowser::loadResource(type, QUrl::fromLocalFile(canonical));
    }
};

void writeNewFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed or short
    // write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw vp::EfError(u"\"%1\" dosyası yazılamadı: %2"_s.arg(
            QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace

TFEFaturaDlgPreview::TFEFaturaDlgPreview(QWidget *parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
{
    setObjectName(u"FEFaturaDlgPreview"_s);
    setWindowTitle(u"E-Fatura Önizle"_s);
    resize(900, 700);

    dxBarManager1Bar1 = new QToolBar(this);
    dxBarManager1Bar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    dxBarButton1 = dxBarManager1Bar1->addAction(u"Kapat"_s);
    dxBarButton1->setObjectName(u"dxBarButton1"_s);
    dxBarButton7 = dxBarManager1Bar1->addAction(u"Yazdır"_s);
    dxBarButton7->setObjectName(u"dxBarButton7"_s);

    auto *saveMenu = new QMenu(this);
    dxBarButton3 = saveMenu->addAction(u"Sayfayı Kaydet"_s);
    dxBarButton3->setObjectName(u"dxBarButton3"_s);
    dxBarButton4 = saveMenu->addAction(u"XML'i Kaydet"_s);
    dxBarButton4->setObjectName(u"dxBarButton4"_s);
    dxBarSubItem1 = new QToolButton(this);
    dxBarSubItem1->setObjectName(u"dxBarSubItem1"_s);
    dxBarSubItem1->setText(u"Sayfayı Kaydet"_s);
    dxBarSubItem1->setMenu(saveMenu);
    dxBarSubItem1->setPopupMode(QToolButton::InstantPopup);
    dxBarManager1Bar1->addWidget(dxBarSubItem1);

    WebBrowser1 = new PreviewBrowser(this);
    WebBrowser1->setObjectName(u"WebBrowser1"_s);
    // The page is what the style sheet made of the document; nothing it links to is fetched.
    WebBrowser1->setOpenLinks(false);
    WebBrowser1->setSearchPaths({});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(dxBarManager1Bar1);
    layout->addWidget(WebBrowser1, 1);

    connect(dxBarButton1, &QAction::triggered, this, [this] { dxBarButton1Click(); });
    connect(dxBarButton7, &QAction::triggered, this, [this] { dxBarButton7Click(); });
    connect(dxBarButton3, &QAction::triggered, this, [this] { dxBarButton3Click(); });
    connect(dxBarButton4, &QAction::triggered, this, [this] { dxBarButton4Click(); });
}

void TFEFaturaDlgPreview::Navigate(const QString &fileName)
{
    m_page = vp::efRenderDocumentFile(fileName, vp::efProgramFolder());
    m_file = fileName;
    // The cast holds because the constructor creates a PreviewBrowser. The folder must be set
    // before setHtml, which can already ask for the page's pictures.
    static_cast<PreviewBrowser *>(WebBrowser1)->resourceFolder = m_page.resourceFolder;
    WebBrowser1->setHtml(m_page.html);
}

template <typename Body> void TFEFaturaDlgPreview::runAction(Body &&body)
{
    vp::runEfDialogAction(std::forward<Body>(body));
}

void TFEFaturaDlgPreview::dxBarButton1Click() { close(); }

void TFEFaturaDlgPreview::dxBarButton7Click()
{
    runAction([this] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(windowTitle());
        QPrintDialog dialog(&printer, this);
        dialog.setObjectName(u"PrintDialog"_s);
        if (dialog.exec() == QDialog::Accepted)
            printPage(printer);
    });
    // Stands outside the action, so the preview also closes after a cancelled print dialog.
    close();
}

void TFEFaturaDlgPreview::printPage(QPrinter &printer) const
{
    WebBrowser1->document()->print(&printer);
    // print() returns nothing, so a failure has to be read from the printer's state afterwards.
    if (printer.printerState() == QPrinter::Error)
        throw vp::EfError(u"E-fatura yazıcıya gönderilemedi."_s);
}

void TFEFaturaDlgPreview::dxBarButton3Click()
{
    runAction([this] {
        // The parts are joined as plain text, which relies on the program folder ending in a
        // separator. The object name gives the subfolder "XML/FEFaturaDlgPreview/".
        const QString folder = vp::efProgramFolder() + u"XML/"_s + objectName() + u'/';
        if (!QDir().mkpath(folder))
            throw vp::EfError(
                u"\"%1\" klasörü oluşturulamadı."_s.arg(QDir::toNativeSeparators(folder)));
        QString name = chooseSaveFile(
            folder, u"Web Sayfası|*.html"_s, u"html"_s, folder + u"E-Belge.html"_s);
        if (name.isEmpty())
            return;
        // The dialog adds its suffix just to names that have none. Here "fatura.htm" becomes
        // "fatura.htm.html", while "fatura.HTML" is kept.
        if (!name.endsWith(u".html"_s, Qt::CaseInsensitive))
            name += u".html"_s;
        // Writes the bytes the rendering delivered, not the text shown in the browser.
        writeNewFile(name, m_page.bytes);
    });
}

void TFEFaturaDlgPreview::dxBarButton4Click()
{
    runAction([this] {
        const QString folder = vp::efProgramFolder();
        const QString name = chooseSaveFile(
            folder, u"XML|*.xml"_s, u"xml"_s, folder + QFileInfo(m_file).fileName());
        if (name.isEmpty())
            return;
        // The XML is read again at the moment of saving and copied byte for byte, so the source
        // file must still be there.
        QFile source(m_file);
        if (!source.open(QIODevice::ReadOnly))
            throw vp::EfError(u"\"%1\" dosyası okunamadı: %2"_s.arg(
                QDir::toNativeSeparators(m_file), source.errorString()));
        writeNewFile(name, source.readAll());
    });
}

// Returns true when the key was used up. keyPressEvent then stops, and other keys go on to
// QDialog.
bool TFEFaturaDlgPreview::FormKeyPress(int key)
{
    if (key != Qt::Key_Escape)
        return false;
    close();
    return true;
}

void TFEFaturaDlgPreview::keyPressEvent(QKeyEvent *event)
{
    if (FormKeyPress(event->key()))
        return;
    QDialog::keyPressEvent(event);
}

QString TFEFaturaDlgPreview::chooseSaveFile(
    const QString &folder, const QString &filter, const QString &suffix, const QString &proposed)
{
    QFileDialog dialog(this, QString(), folder, vp::qtFileFilter(filter));
    dialog.setObjectName(u"SaveDialog1"_s);
    // The program's own dialog: the same on every desktop, and one that tests can answer.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(proposed);
    // Cancelling gives an empty name, which the callers take as the wish not to save.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void ShowEInvoicePreview(const QString &fileName)
{
    // Keeps the name as it was given, before the path is resolved, and keeps it even if rendering
    // fails.
    lastPreviewFile() = fileName;
    // A relative name is looked up in the program folder and not in the current directory.
    const QString path
        = QFileInfo(fileName).isAbsolute() ? fileName : vp::efProgramFolder() + fileName;
    TFEFaturaDlgPreview dialog;
    dialog.Navigate(path);
    dialog.exec();
}

// Empty until a preview has been asked for.
QString LastEInvoicePreviewFile() { return lastPreviewFile(); }

// Stores the address of a plain function, so calling this again changes nothing.
void registerEInvoiceDialogs() { vp::efInvoiceHooks().showPreview = &ShowEInvoicePreview; }
