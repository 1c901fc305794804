/*
 * Moves report design files between the program folder and an FTP site, from a password-checked
 * request down to single files. A request passes the operation password and a confirmation before
 * a window is opened and its transfer connects. Connecting also fixes the local and remote root
 * folders that later paths are built on, so it must come before them. List entries are split into
 * slots, turned into a pair of paths and checked before they are transferred, while a folder
 * request walks the remote tree recursively. A download replaces its target only once it is
 * complete, and is then recorded in a text file in the data folder.
 */
#include "remote/ftptransfer.h"

#include "core/programfolders.h"
#include "core/programidentity.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QThread>

using namespace Qt::StringLiterals;

namespace vp::remote {

namespace {

    const QString Section = u"ftp params"_s;
    // The maker's site and account, both settings.
    const QString DefaultHost = u"ftp.virodora.com.tr"_s;
    const QString DefaultUser = u"tasarim@virodora.com.tr"_s;

    // An empty folder stays empty instead of becoming "/", so it adds nothing when put between a
    // root and a file name.
    QString withSlash(const QString &folder)
    {
        return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
    }

    // A relative path that stays below its root: no "..", no root or drive, no empty segment
    // tricks.
    bool staysBelow(const QString &path)
    {
        // A leading slash would make the path absolute, and a colon covers drive forms such as
        // "C:/x". Callers turn backslashes into slashes first, because only "/" is treated as a
        // separator here.
        if (path.startsWith(u'/') || path.contains(u':'))
            return false;
        // Empty segments are skipped, so "a//b" passes, while "a/../b" fails on its middle
        // segment. An empty path has no segments and counts as below the root.
        const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
        for (const QString &p : parts)
            if (p == u".."_s || p == u"."_s)
                return false;
        return true;
    }

    // Accepts one path segment only. Because both kinds of slash and the colon are refused,
    // appending an accepted name to a folder can only address something directly in that folder.
    bool plainName(const QString &name)
    {
        return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/')
            && !name.contains(u'\\') && !name.contains(u':');
    }

} // namespace

// The result has exactly FtpFileSlots items whatever the input. "a;;b" gives "a", "", "b" and
// seventeen empty slots; an empty list gives twenty empty ones.
QStringList SplitFtpFileList(const QString &list)
{
    QStringList fileSlots;
    QString rest = list;
    while (fileSlots.size() < FtpFileSlots) {
        const qsizetype p = rest.indexOf(u';');
        // Without a further separator the remainder is the last name, so a list needs no closing
        // ";".
        if (p < 0) {
            fileSlots << rest.left(FtpFileNameWidth);
            break;
        }
        fileSlots << rest.left(p).left(FtpFileNameWidth);
        // What is left after each separator is cut to 1000 characters, so text further along a
        // very long list is not looked at.
        rest = rest.mid(p + 1).left(1000);
    }
    while (fileSlots.size() < FtpFileSlots)
        fileSlots << QString();
    return fileSlots;
}

QString FtpRemoteRoot(int moduleCode, const QString &programName)
{
    QString root;
    switch (moduleCode) {
    case 1:
        root = u"CorvanaV4/"_s;
        break;
    case 4:
    case 8:
        root = u"Tesma/Tesma/"_s;
        break;
    case 16:
        root = u"KVSv4/KVSv4/"_s;
        break;
    case 128:
        root = u"Ziroziva/Ziroziva/"_s;
        break;
    case 1024:
        root = u"RAZe3/RAZe3/"_s;
        break;
    default:
        root = programName;
        break;
    }
    // Tested after the switch so that this program name wins over the module code: with code 4 the
    // root is the one set here, not "Tesma/Tesma/".
    if (programName == u"RADOVA"_s)
        root = u"ZivozoRizova/ZivozoRizova/"_s;
    return root;
}

// A folder written in the entry itself takes precedence over the default folder. With default
// "Rapor", the entry "Ek\a.txt" gives sub-folder "Ek/" and file "a.txt", while plain "a.txt" gives
// "Rapor/". The paths are filled in even for a refused entry, so callers must look at `valid`
// before using them.
FtpEntryPaths FtpPathsOf(const QString &entry, const QString &defaultFolder,
    const QString &programFolder, const QString &remoteRoot)
{
    FtpEntryPaths p;
    const QString name = QString(entry).replace(u'\\', u'/');
    const qsizetype cut = name.lastIndexOf(u'/');
    // When there is no slash, `cut` is -1 and this takes the whole name from position 0.
    p.fileName = name.mid(cut + 1);
    p.subFolder = cut >= 0 ? name.left(cut + 1) : QString(defaultFolder).replace(u'\\', u'/');
    p.subFolder = withSlash(p.subFolder);
    p.localPath = programFolder + p.subFolder + p.fileName;
    p.remotePath = remoteRoot + p.subFolder + p.fileName;
    // The default folder is held to the same rule as one from the entry. An entry ending in a
    // slash has an empty file name and is invalid.
    p.valid = !p.fileName.isEmpty() && plainName(p.fileName) && staysBelow(p.subFolder);
    return p;
}

// Looks only at local interfaces and sends nothing. One that is up, running, not the loopback and
// has an address is enough, so a true result does not mean that the FTP site can be reached.
bool IsInternetConnected()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : interfaces) {
        const auto flags = i.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)
            && !flags.testFlag(QNetworkInterface::IsLoopBack) && !i.addressEntries().isEmpty())
            return true;
    }
    return false;
}

// The default wait handles pending events once and then blocks the thread for the given time.
// Events can therefore run in the middle of a transfer, at each wait.
FtpTransfer::FtpTransfer(TFSDM &module, FtpTransferView &view)
    : wait([](int ms) {
        QCoreApplication::processEvents();
        QThread::msleep(ulong(ms));
    })
    , m_dm(module)
    , m_view(view)
{
    m_ftp.setReadTimeoutMs(15000);
}

FtpTransfer::~FtpTransfer() { Disconnect(); }

QString FtpTransfer::tr(const QString &text) const { return m_dm.TranslateText(text); }

void FtpTransfer::Disconnect()
{
    if (m_ftp.connected())
        m_ftp.disconnect();
}

// Returns whether the login worked; both outcomes are also shown in the view. The folder given to
// setProgramFolder is read here, so a later change takes effect only at the next connect.
bool FtpTransfer::ConnectFtp(const QString &host, const QString &userName, const QString &password)
{
    // An empty function counts as no connection. On this early return the two root folders keep
    // their former values, which are empty on a new object.
    if (!internetConnected || !internetConnected()) {
        m_dm.ShowMessageForm(u"Internet bağlantısı yok."_s);
        return false;
    }
    const QString hostSetting = m_dm.ReadConfigValue(Section, u"host II"_s, DefaultHost);
    const QString userSetting = m_dm.ReadConfigValue(Section, u"username II"_s, DefaultUser);
    const QString passwordSetting = m_dm.ReadConfigValue(Section, u"password II"_s, QString());
    // Both roots are set before the connection is tried, so they are available even when it fails.
    m_programFolder
        = withSlash(m_programFolderOverride.isEmpty() ? QCoreApplication::applicationDirPath()
                                                      : m_programFolderOverride);
    const ProgramIdentity &id = programIdentity();
    m_remoteRoot = FtpRemoteRoot(id.moduleCode, id.programName);
    const QString usedHost = host.isEmpty() ? hostSetting : host;
    m_ftp.setHost(usedHost);
    m_ftp.setUserName(userName.isEmpty() ? userSetting : userName);
    m_ftp.setPassword(password.isEmpty() ? passwordSetting : password);

    m_view.setStatus(u"Ftp Server a bağlanılıyor..."_s);
    m_view.repaint();
    const vp::net::FtpResult r = m_ftp.connectToHost();
    if (!r.ok)
        m_view.addFailed(
            tr(u"FTP ye bağlanılamadı....Nedeni: "_s) + r.error + u" "_s + m_remoteRoot);
    m_view.setStatus(usedHost + u" FTP Server\""_s
        + (m_ftp.connected() ? u"ına Bağlanıldı. "_s : u"ına Bağlanılamadı. "_s));
    return r.ok;
}

// The same sub-folder is put under both roots, which keeps the local tree and the remote tree
// alike. The roots come from ConnectFtp, and transferSlots checks the names before calling this.
bool FtpTransfer::DownloadFile(
    const QString &remoteName, const QString &localName, const QString &subFolder)
{
    const QString sub = withSlash(QString(subFolder).replace(u'\\', u'/'));
    return GetFile(m_remoteRoot + sub + remoteName, m_programFolder + sub + localName);
}

bool FtpTransfer::UploadFile(
    const QString &remoteName, const QString &localName, const QString &subFolder)
{
    const QString sub = withSlash(QString(subFolder).replace(u'\\', u'/'));
    return PutFile(m_remoteRoot + sub + remoteName, m_programFolder + sub + localName);
}

namespace {

    QString receivedListPath() { return QDir(vp::dataFolder()).filePath(u"FtpDosyalari.txt"_s); }

    // Builds the form in which a file is stored and looked up: relative to the data folder and in
    // upper case, so different spellings of case match. "Rapor/a.txt" below the data folder
    // becomes "RAPOR/A.TXT". Writing and searching must both go through this function.
    QString receivedKey(const QString &path)
    {
        return QDir(vp::dataFolder())
            .relativeFilePath(QFileInfo(path).absoluteFilePath())
            .toUpper();
    }

    // A list that cannot be opened, as before the first download, reads as empty.
    QStringList receivedList()
    {
        QFile f(receivedListPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

} // namespace

void markReceivedFromFtp(const QString &path)
{
    const QString key = receivedKey(path);
    // Keeps each path to one line, however often the same file is downloaded.
    if (receivedList().contains(key))
        return;
    QFile f(receivedListPath());
    // Append mode creates the file when it does not exist yet and leaves earlier lines in place.
    if (f.open(QIODevice::Append))
        f.write((key + u'\n').toUtf8());
}

bool receivedFromFtp(const QString &path) { return receivedList().contains(receivedKey(path)); }

// Downloads into "temp_<name>" beside the target and swaps it in afterwards, so a failed transfer
// leaves the existing file as it was. The previous file is kept under its name plus a time stamp.
// Failures are reported in the view and returned as false, not thrown.
bool FtpTransfer::GetFile(const QString &remotePath, const QString &localPath)
{
    const QString remote = QString(remotePath).replace(u'\\', u'/');
    const QFileInfo local(localPath);
    const QString fileName = local.fileName();
    m_view.setStatus(fileName + u" ftp sitesinden indiriliyor."_s);
    m_view.repaint();
    const QString temp = local.path() + u"/temp_"_s + fileName;
    // Clears what an earlier attempt may have left; the rename further down needs this name to
    // hold the new download only.
    QFile::remove(temp);
    wait(100);
    vp::net::FtpResult r = m_ftp.get(remote, temp);
    if (r.ok) {
        const QString stamp = QDateTime::currentDateTime().toString(u"dd_MM_yyyy__hh_mm_ss"_s);
        // QFile::rename does not overwrite, so the old file has to leave its name before the new
        // one can take it. "a.txt" becomes, for example, "a.txt_05_03_2024__14_07_09".
        if (QFile::exists(localPath)) {
            const QString aside = localPath + u"_"_s + stamp;
            // When renaming is refused, the old file is copied to the stamped name and then
            // deleted. If the deletion fails too, the user is told, and the rename of the new file
            // below fails and is reported as well.
            if (!QFile::rename(localPath, aside)) {
                m_dm.CopyFileByStream(localPath, aside);
                if (!QFile::remove(localPath))
                    m_dm.ShowMessageForm(u"Eski tasarım silinemedi !"_s);
            }
        }
        wait(100);
        if (QFile::rename(temp, localPath)) {
            // Recorded only after the file has its final name, since the key is made from that
            // path.
            markReceivedFromFtp(localPath);
            wait(100);
            m_view.addDone(localPath + tr(u" dosyasi indirildi."_s));
            return true;
        }
        // The download itself succeeded, so the result is turned into a failure by hand to share
        // the reporting below.
        r.ok = false;
        r.error = u"temp_"_s + fileName + u" dosyası "_s + localPath + u" olarak taşınamadı"_s;
    }
    // A missing file is recognised by the wording of the error text, so a site that words it
    // differently gets the general message with its own reason.
    if (r.error.contains(u"No such file or directory"_s)) {
        m_view.addFailed(localPath + tr(u" alınamadı..Nedeni: FTP sitesinde bu dosya yok "_s));
        if (QFile::exists(temp))
            QFile::remove(temp);
    } else {
        m_view.addFailed(localPath + tr(u" alınamadı..Nedeni: "_s) + r.error);
    }
    // Each failed file costs this pause. With the default wait, a list of twenty missing files
    // takes at least 20 × 3.1 = 62 seconds.
    wait(3000);
    return false;
}

// "A/B/" makes "A" and then "A/B". A leading slash is lost in the split, so the levels are
// relative to the current folder of the connection.
void FtpTransfer::MakeRemoteDir(const QString &path)
{
    // Every level in turn, so that a new sub-folder of a new root can be made; errors are ignored.
    const QStringList parts = QString(path).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    QString made;
    for (const QString &p : parts) {
        made += made.isEmpty() ? p : u"/"_s + p;
        m_ftp.makeDir(made);
    }
}

// Makes the folder, moves the existing remote file aside and then stores the new one. This order
// matters: the upload needs the folder, and the old file must be renamed before its name is used
// again.
bool FtpTransfer::PutFile(const QString &remotePath, const QString &localPath)
{
    const QString remote = QString(remotePath).replace(u'\\', u'/');
    m_view.setStatus(localPath + u" internete gönderiliyor."_s);
    m_view.repaint();
    const QString stamp = QDateTime::currentDateTime().toString(u"_dd_MM_yyyy__hh_mm_ss"_s);
    // "R/Ek/a.txt" splits into "R/Ek/" and "a.txt". Without a slash the folder is empty and the
    // name is the whole path.
    const qsizetype cut = remote.lastIndexOf(u'/');
    const QString folder = remote.left(cut + 1);
    const QString name = remote.mid(cut + 1);
    MakeRemoteDir(folder);
    // The previous file stays beside the new one, in its own folder, under SIL_<name><stamp>; the
    // list download skips such names.
    m_ftp.rename(remote, folder + u"SIL_"_s + name + stamp);
    const vp::net::FtpResult r = m_ftp.put(localPath, remote);
    if (r.ok) {
        m_view.addDone(localPath + tr(u" dosyasi yüklendi."_s));
        return true;
    }
    m_view.addFailed(localPath + tr(u" gönderilemedi.Nedeni: "_s) + r.error);
    return false;
}

// Trailing slashes are removed because getFolderAt adds its own between a folder and a child. A
// path of slashes alone becomes empty, which getFolderAt handles separately.
bool FtpTransfer::GetFolder(const QString &remoteFolder, const QString &localFolder)
{
    QString remote = QString(remoteFolder).replace(u'\\', u'/');
    while (remote.endsWith(u'/'))
        remote.chop(1);
    return getFolderAt(remote, remote, QString(localFolder).replace(u'\\', u'/'));
}

// Handles one folder level and calls itself for sub-folders. True means that this folder was made
// and listed; files or sub-folders that failed inside it appear only in the failed list. Errors
// are caught at the level where they arise, so one unreadable sub-folder does not stop its
// siblings.
bool FtpTransfer::getFolderAt(
    const QString &remotePath, const QString &shownName, const QString &localFolder)
{
    try {
        if (!m_ftp.connected())
            m_dm.AbortWithMessage(u"Bağlı Değil"_s);
        m_view.setStatus(shownName + u" dizini indiriliyor."_s);
        m_view.repaint();
        // mkpath makes missing parents too and succeeds when the folder already exists, so a
        // repeated download passes.
        if (!QDir().mkpath(localFolder))
            throw std::runtime_error((u"Dizin oluşturulamadı: "_s + localFolder).toStdString());
        QList<vp::net::FtpEntry> entries;
        const vp::net::FtpResult r = m_ftp.list(remotePath, entries);
        if (!r.ok)
            throw std::runtime_error(r.error.toStdString());
        for (const vp::net::FtpEntry &e : entries) {
            // A name from the site never leaves the local folder.
            if (!plainName(e.name)) {
                m_view.addFailed(e.name + tr(u" indirilemedi"_s));
                continue;
            }
            const QString remoteChild
                = remotePath.isEmpty() ? e.name : remotePath + u"/"_s + e.name;
            const QString localChild = localFolder + u"/"_s + e.name;
            // The result is not needed, because the inner call has already reported its own
            // failure.
            if (e.folder)
                getFolderAt(remoteChild, e.name, localChild);
            else if (!GetFile(remoteChild, localChild))
                m_view.addFailed(e.name + tr(u" indirilemedi"_s));
        }
        return true;
    } catch (const vp::SilentAbort &) {
        m_view.addFailed(shownName + tr(u" alınamadı...Nedeni: "_s) + u"Bağlı Değil"_s);
    } catch (const std::exception &e) {
        m_view.addFailed(
            shownName + tr(u" alınamadı...Nedeni: "_s) + QString::fromStdString(e.what()));
    }
    return false;
}

namespace {

    QString confirmText(const QString &question, const QString &list)
    {
        return question + u"\r\n"_s + list;
    }

    // Works through the slots one after another on a connected transfer. A failed file does not
    // stop the rest, and the outcome of each file is visible only in the view's lists.
    void transferSlots(
        FtpTransfer &t, const QStringList &fileSlots, const QString &defaultFolder, bool download)
    {
        for (const QString &entry : fileSlots) {
            if (entry.isEmpty())
                continue;
            const FtpEntryPaths p
                = FtpPathsOf(entry, defaultFolder, t.programFolder(), t.remoteRoot());
            // Names containing this mark belong to former versions that PutFile set aside, so they
            // are passed over without a line in either list.
            if (download && p.fileName.contains(u"SIL_"_s))
                continue;
            if (!p.valid) {
                t.view().addFailed(
                    entry + t.module().TranslateText(u" geçersiz dosya adı, aktarılmadı."_s));
                continue;
            }
            if (download)
                t.DownloadFile(p.fileName, p.fileName, p.subFolder);
            else
                t.UploadFile(p.fileName, p.fileName, p.subFolder);
        }
    }

} // namespace

// A refused password throws, and an answer of no returns true like a finished run; false is left
// for a failed connection. Single failed files do not change the result.
bool DownloadFtpFiles(
    TFSDM &module, FtpWindowHost &host, const QString &fileList, const QString &defaultFolder)
{
    if (!module.AskOperationPassword(u"İnternetten Güncelleme Şifreniz"_s, QString()))
        throw FtpRightError("Tasarım Degistirme Yetkiniz Sistemde Bulunamadı.");
    const QStringList fileSlots = SplitFtpFileList(fileList);
    if (!module.ConfirmMessage(
            confirmText(u"ftp sitesinden dosyalar indirilecek. Emin misiniz?"_s, fileList)))
        return true;
    FtpWindow &window = host.listWindow();
    FtpTransfer &t = window.transfer();
    if (!t.ConnectFtp()) {
        t.view().setStatus(u"FTP ye bağlanılamadı"_s);
        // Called on this path as well as after the transfer, because the list window stays open
        // and has to learn that the work is over.
        window.transferFinished();
        return false;
    }
    transferSlots(t, fileSlots, defaultFolder, true);
    t.view().setStatus(u"Aktarım Bitti"_s);
    window.transferFinished();
    return true;
}

bool UploadFtpFiles(
    TFSDM &module, FtpWindowHost &host, const QString &fileList, const QString &defaultFolder)
{
    if (!module.AskOperationPassword(u"İnternete Yükleme Şifreniz"_s, QString()))
        throw FtpRightError("Tasarım Degistirme Yetkiniz Sistemde Bulunamadı.");
    const QStringList fileSlots = SplitFtpFileList(fileList);
    if (!module.ConfirmMessage(
            confirmText(u"ftp sitesine dosyalar yüklecek. Emin misiniz?"_s, fileList)))
        return true;
    // The window owns the transfer used below, so `t` is valid only while this pointer lives. Both
    // end on return, and the closing message is therefore shown through the module.
    const std::unique_ptr<FtpWindow> window = host.ownWindow();
    FtpTransfer &t = window->transfer();
    if (!t.ConnectFtp()) {
        module.ShowMessageForm(u"ftp sitesine bağlanılamadı."_s);
        return false;
    }
    transferSlots(t, fileSlots, defaultFolder, false);
    module.ShowMessageForm(u"Dosyalar başarı ile yüklendi."_s);
    return true;
}

bool DownloadFtpFolder(
    TFSDM &module, FtpWindowHost &host, const QString &remoteFolder, const QString &localFolder)
{
    if (!module.AskOperationPassword(u"İnternetten Güncelleme Şifreniz"_s, QString()))
        throw FtpRightError("Dizin Indirme Yetkiniz Sistemde Bulunamadı.");
    if (!module.ConfirmMessage(
            u"ftp sitesinden "_s + remoteFolder + u" dizini indirilecek. Emin misiniz?"_s))
        return true;
    const std::unique_ptr<FtpWindow> window = host.ownWindow();
    FtpTransfer &t = window->transfer();
    if (!t.ConnectFtp()) {
        module.ShowMessageForm(u"ftp sitesine bağlanılamadı."_s);
        return false;
    }
    const QString local = QString(localFolder).replace(u'\\', u'/');
    // A made-up file name "x" is added so that the folder goes through the same check as a list
    // entry. "Rapor" becomes "Rapor/x" and passes; "../A" fails, and so does an empty folder,
    // since "/x" is absolute.
    const FtpEntryPaths check = FtpPathsOf(local + u"/x"_s, {}, {}, {});
    const QString remote = QString(remoteFolder).replace(u'\\', u'/');
    if (!check.valid || !FtpPathsOf(remote + u"/x"_s, {}, {}, {}).valid) {
        t.view().addFailed(
            remoteFolder + t.module().TranslateText(u" geçersiz dizin adı, aktarılmadı."_s));
        return true;
    }
    // Both roots are filled in by ConnectFtp, so these paths can be built only after it has
    // succeeded.
    t.GetFolder(t.remoteRoot() + remote, t.programFolder() + local);
    return true;
}

} // namespace vp::remote
