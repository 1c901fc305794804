/*
 * Shows the progress of a file transfer in a window and supplies such windows to the transfer
 * functions of vp::remote. The three free functions at the end each make a short-lived
 * FtpTransferWindows and hand it to the remote function of the same name, which gets its window
 * through listWindow or ownWindow. A window owns its FtpTransfer and is passed to it as the view,
 * whose calls fill the two lists, the status line and the moving bar. Closing by the button,
 * FormDestroy and the destructor each disconnect the transfer.
 */
#include "forms/gui/tfstdftp.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vp::gui {

// The module comes as a pointer but is dereferenced to build m_transfer, so it must not be null.
TFStdFtp::TFStdFtp(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent)
    : TFormML(module, dictionary, parent)
    , m_transfer(*module, *this)
{
    setWindowTitle(u"ftp bağlantısı"_s);
    resize(640, 420);
    auto *layout = new QVBoxLayout(this);
    mmGeldi = new QPlainTextEdit(this);
    mmGeldi->setObjectName(u"mmGeldi"_s);
    mmGeldi->setReadOnly(true);
    mmGeldi->setStyleSheet(u"QPlainTextEdit { background: #ccffcc; }"_s);
    mmGeldi->setMaximumHeight(140);
    mmGelmedi = new QPlainTextEdit(this);
    mmGelmedi->setObjectName(u"mmGelmedi"_s);
    mmGelmedi->setReadOnly(true);
    mmGelmedi->setStyleSheet(u"QPlainTextEdit { background: #ffcccc; }"_s);
    Image1 = new QProgressBar(this);
    Image1->setObjectName(u"Image1"_s);
    Image1->setTextVisible(false);
    Image1->setRange(0, 1);
    auto *status = new QHBoxLayout;
    pnlStatus = new QLabel(this);
    pnlStatus->setObjectName(u"pnlStatus"_s);
    btnKapat = new QPushButton(u"&Kapat"_s, this);
    btnKapat->setObjectName(u"btnKapat"_s);
    btnKapat->hide();
    status->addWidget(pnlStatus, 1);
    status->addWidget(btnKapat);
    layout->addWidget(mmGeldi);
    layout->addWidget(mmGelmedi, 1);
    layout->addWidget(Image1);
    layout->addLayout(status);
    connect(btnKapat, &QPushButton::clicked, this, &TFStdFtp::btnKapatClick);
    // Centring uses the size set by resize above, so it has to come after it. Without a screen the
    // window stays where it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFStdFtp::~TFStdFtp() { m_transfer.Disconnect(); }

void TFStdFtp::btnKapatClick()
{
    // Disconnected first, because close() deletes the window, and m_transfer with it, when
    // WA_DeleteOnClose is set. The destructor then disconnects once more, so Disconnect has to
    // bear repeated calls.
    m_transfer.Disconnect();
    close();
}

void TFStdFtp::FormDestroy() { m_transfer.Disconnect(); }

// A range whose ends are both 0 makes QProgressBar show its busy movement; transferFinished stops
// it by going back to 0 to 1.
void TFStdFtp::startAnimation() { Image1->setRange(0, 0); }

void TFStdFtp::clearLists()
{
    mmGeldi->clear();
    mmGelmedi->clear();
    pnlStatus->clear();
}

void TFStdFtp::transferFinished()
{
    Image1->setRange(0, 1);
    btnKapat->show();
}

void TFStdFtp::addDone(const QString &line) { mmGeldi->appendPlainText(line); }

void TFStdFtp::addFailed(const QString &line) { mmGelmedi->appendPlainText(line); }

void TFStdFtp::setStatus(const QString &text) { pnlStatus->setText(text); }

void TFStdFtp::repaint()
{
    // Named in full, since a bare repaint() would call this method again. The processEvents after
    // it lets waiting events, clicks included, be handled before the caller goes on.
    QWidget::repaint();
    QCoreApplication::processEvents();
}

FtpTransferWindows::FtpTransferWindows(TFSDM &module, vp::TranslationEngine *dictionary)
    : m_module(module)
    , m_dictionary(dictionary)
{
}

void FtpTransferWindows::prepare(TFStdFtp &window)
{
    if (!programFolder.isEmpty())
        window.ftp().setProgramFolder(programFolder);
    if (wait)
        window.ftp().wait = wait;
}

vp::remote::FtpWindow &FtpTransferWindows::listWindow()
{
    // The name alone is not enough: the cast gives null for a widget of another class, and the
    // search then goes on.
    TFStdFtp *window = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == u"FStdFtp"_s && (window = qobject_cast<TFStdFtp *>(w)))
            break;
    if (!window) {
        window = new TFStdFtp(&m_module, m_dictionary);
        window->setObjectName(u"FStdFtp"_s);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    prepare(*window);
    // A window found again may still show the button and the lines of its last transfer. The wait
    // comes before clearLists, so those lines stay readable until it is over.
    window->btnKapat->hide();
    window->startAnimation();
    window->ftp().wait(2000);
    window->clearLists();
    window->show();
    return *window;
}

std::unique_ptr<vp::remote::FtpWindow> FtpTransferWindows::ownWindow()
{
    // WA_DeleteOnClose is not set here, because the unique_ptr already owns the window and it
    // would be deleted twice.
    auto window = std::make_unique<TFStdFtp>(&m_module, m_dictionary);
    prepare(*window);
    window->show();
    return window;
}

bool DownloadFtpFiles(TFSDM &module, vp::TranslationEngine *dictionary, const QString &fileList,
    const QString &defaultFolder)
{
    FtpTransferWindows windows(module, dictionary);
    return vp::remote::DownloadFtpFiles(module, windows, fileList, defaultFolder);
}

bool UploadFtpFiles(TFSDM &module, vp::TranslationEngine *dictionary, const QString &fileList,
    const QString &defaultFolder)
{
    FtpTransferWindows windows(module, dictionary);
    return vp::remote::UploadFtpFiles(module, windows, fileList, defaultFolder);
}

bool DownloadFtpFolder(TFSDM &module, vp::TranslationEngine *dictionary,
    const QString &remoteFolder, const QString &localFolder)
{
    FtpTransferWindows windows(module, dictionary);
    return vp::remote::DownloadFtpFolder(module, windows, remoteFolder, localFolder);
}

} // namespace vp::gui
