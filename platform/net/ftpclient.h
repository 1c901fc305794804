// FTP transfers through libcurl: one control connection kept open between the calls, passive mode,
// binary (TYPE I) transfers, IPv4 only, no proxy.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace vp::net {

/// One entry of a remote folder listing.
struct FtpEntry
{
    QString name;
    bool folder = false;
};

struct FtpResult
{
    bool ok = false;
    /// The server's last refusal ("550 No such file or directory.") or the client's own error text.
    QString error;
};

class FtpClient
{
public:
    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    /// Host name or address, optionally followed by ":port" (the standard port otherwise).
    void setHost(const QString &host) { m_host = host; }
    QString host() const { return m_host; }
    void setUserName(const QString &userName) { m_user = userName; }
    void setPassword(const QString &password) { m_password = password; }
    /// Time-out of a server's answer in milliseconds.
    void setReadTimeoutMs(int ms) { m_readTimeoutMs = ms; }

    /// Opens the control connection and logs in.
    FtpResult connectToHost();
    bool connected() const { return m_connected; }
    void disconnect();

    /// Downloads a remote file (path below the login folder, "/" separated) into a new local file.
    FtpResult get(const QString &remotePath, const QString &localPath);
    /// Stores a local file under the remote path, overwriting it.
    FtpResult put(const QString &localPath, const QString &remotePath);
    FtpResult rename(const QString &from, const QString &to);
    FtpResult makeDir(const QString &remotePath);
    /// The entries of a remote folder, "." and ".." left out.
    FtpResult list(const QString &remoteFolder, QList<FtpEntry> &entries);

    /// True when a host text is a plain host name or address with an optional port.
    static bool isValidHost(const QString &host);

private:
    struct Handle;
    FtpResult perform(const QString &path, bool noBody);
    QString url(const QString &path) const;

    std::unique_ptr<Handle> m_handle;
    QString m_host;
    QString m_user;
    QString m_password;
    int m_readTimeoutMs = 15000;
    bool m_connected = false;
};

} // namespace vp::net
