// Report design files kept in step with the FTP site: lists of files down and up, a folder tree
// down. The transfer reports every file in a done or a failed list of its window.
#pragma once

#include "platform/net/ftpclient.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

class TFSDM;

namespace vp::remote {

/// The mark of files received from the FTP site (report files run their SQL only as one
/// SELECT): their paths relative to the data folder, one a line in "FtpDosyalari.txt" there.
void markReceivedFromFtp(const QString &path);
bool receivedFromFtp(const QString &path);

/// The slots of a file list, and their width.
inline constexpr int FtpFileSlots = 20;
inline constexpr int FtpFileNameWidth = 100;

/// Splits a ";"-separated list of names into 20 slots (empty slots stay empty; names beyond the
/// twentieth are dropped).
QStringList SplitFtpFileList(const QString &list);

/// The folder of the module on the FTP site.
QString FtpRemoteRoot(int moduleCode, const QString &programName);

/// The local and remote path of one list entry.
struct FtpEntryPaths
{
    QString fileName;
    QString subFolder;
    QString localPath;
    QString remotePath;
    /// False when the entry would leave the program folder or the remote root ("..", absolute).
    bool valid = false;
};
FtpEntryPaths FtpPathsOf(const QString &entry, const QString &defaultFolder,
    const QString &programFolder, const QString &remoteRoot);

/// True when the operating system has a network interface up besides the loopback.
bool IsInternetConnected();

/// The window of a transfer as the logic sees it.
class FtpTransferView
{
public:
    virtual ~FtpTransferView() = default;
    virtual void addDone(const QString &line) = 0;
    virtual void addFailed(const QString &line) = 0;
    virtual void setStatus(const QString &text) = 0;
    /// Lets the window paint itself between the steps.
    virtual void repaint() { }
};

/// Refused operation password: the operation ends with this error at the caller.
class FtpRightError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// One transfer window's FTP work.
class FtpTransfer
{
public:
    FtpTransfer(TFSDM &module, FtpTransferView &view);
    ~FtpTransfer();

    /// Empty arguments take the settings of section "ftp params".
    bool ConnectFtp(
        const QString &host = {}, const QString &userName = {}, const QString &password = {});
    void Disconnect();
    bool Connected() const { return m_ftp.connected(); }

    bool DownloadFile(
        const QString &remoteName, const QString &localName, const QString &subFolder);
    bool UploadFile(const QString &remoteName, const QString &localName, const QString &subFolder);
    bool GetFile(const QString &remotePath, const QString &localPath);
    bool PutFile(const QString &remotePath, const QString &localPath);
    bool GetFolder(const QString &remoteFolder, const QString &localFolder);
    void MakeRemoteDir(const QString &path);

    /// The folder of the program file (ending in "/") and the module's folder on the site, both set
    /// by ConnectFtp.
    QString programFolder() const { return m_programFolder; }
    QString remoteRoot() const { return m_remoteRoot; }
    /// The folder the program's files live in; the program file's folder unless set.
    void setProgramFolder(const QString &folder) { m_programFolderOverride = folder; }
    /// The plain waits between the steps (milliseconds); tests shorten them.
    std::function<void(int)> wait;
    /// Whether the computer is on the Internet; IsInternetConnected unless replaced.
    std::function<bool()> internetConnected = IsInternetConnected;

    FtpTransferView &view() { return m_view; }
    TFSDM &module() { return m_dm; }

private:
    bool getFolderAt(
        const QString &remotePath, const QString &shownName, const QString &localFolder);
    QString tr(const QString &text) const;

    TFSDM &m_dm;
    FtpTransferView &m_view;
    vp::net::FtpClient m_ftp;
    QString m_programFolder;
    QString m_programFolderOverride;
    QString m_remoteRoot;
};

/// A transfer window with its FTP work.
class FtpWindow
{
public:
    virtual ~FtpWindow() = default;
    virtual FtpTransfer &transfer() = 0;
    /// The list download has finished: the close button appears.
    virtual void transferFinished() { }
};

/// Opens the transfer windows of the operations.
class FtpWindowHost
{
public:
    virtual ~FtpWindowHost() = default;
    /// The list download's window: the open one or a new one, its animation started, its lists and
    /// status cleared after the wait, shown; it stays open.
    virtual FtpWindow &listWindow() = 0;
    /// A new window shown for one operation and freed with the returned owner.
    virtual std::unique_ptr<FtpWindow> ownWindow() = 0;
};

bool DownloadFtpFiles(
    TFSDM &module, FtpWindowHost &host, const QString &fileList, const QString &defaultFolder = {});
bool UploadFtpFiles(
    TFSDM &module, FtpWindowHost &host, const QString &fileList, const QString &defaultFolder = {});
bool DownloadFtpFolder(
    TFSDM &module, FtpWindowHost &host, const QString &remoteFolder, const QString &localFolder);

} // namespace vp::remote
