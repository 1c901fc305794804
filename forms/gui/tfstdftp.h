// The FTP transfer window: what came and what did not, the step under way, and the three
// transfers of report design files that open it.
#pragma once

#include "forms/gui/tformml.h"
#include "remote/ftptransfer.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace vp::gui {

class TFStdFtp : public TFormML, public vp::remote::FtpWindow, public vp::remote::FtpTransferView
{
    Q_OBJECT

public:
    TFStdFtp(TFSDM *module, vp::TranslationEngine *dictionary, QWidget *parent = nullptr);
    ~TFStdFtp() override;

    QPlainTextEdit *mmGeldi = nullptr;
    QPlainTextEdit *mmGelmedi = nullptr;
    QLabel *pnlStatus = nullptr;
    QPushButton *btnKapat = nullptr;
    /// The moving picture of a list download.
    QProgressBar *Image1 = nullptr;

    vp::remote::FtpTransfer &ftp() { return m_transfer; }
    void btnKapatClick();
    void FormDestroy() override;
    void startAnimation();
    /// Empties both lists and the status line.
    void clearLists();

    vp::remote::FtpTransfer &transfer() override { return m_transfer; }
    void transferFinished() override;
    void addDone(const QString &line) override;
    void addFailed(const QString &line) override;
    void setStatus(const QString &text) override;
    void repaint() override;

private:
    vp::remote::FtpTransfer m_transfer;
};

/// Opens the transfer windows: the list download's window is found by its name "FStdFtp" among
/// the open windows and stays open; the others are made for one operation.
class FtpTransferWindows : public vp::remote::FtpWindowHost
{
public:
    FtpTransferWindows(TFSDM &module, vp::TranslationEngine *dictionary);
    vp::remote::FtpWindow &listWindow() override;
    std::unique_ptr<vp::remote::FtpWindow> ownWindow() override;
    /// The program folder of the windows' transfers; the program file's folder when empty.
    QString programFolder;
    /// The waits between the steps; the standard waits when empty.
    std::function<void(int)> wait;

private:
    void prepare(TFStdFtp &window);
    TFSDM &m_module;
    vp::TranslationEngine *m_dictionary;
};

/// The report screens' three transfers (see vp::remote): false only when the connection failed;
/// a refused operation password throws vp::remote::FtpRightError.
bool DownloadFtpFiles(TFSDM &module, vp::TranslationEngine *dictionary, const QString &fileList,
    const QString &defaultFolder = {});
bool UploadFtpFiles(TFSDM &module, vp::TranslationEngine *dictionary, const QString &fileList,
    const QString &defaultFolder = {});
bool DownloadFtpFolder(TFSDM &module, vp::TranslationEngine *dictionary,
    const QString &remoteFolder, const QString &localFolder);

} // namespace vp::gui
