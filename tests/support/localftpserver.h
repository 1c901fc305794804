// An FTP server on 127.0.0.1 for the tests of the FTP transfer (Debian's python3-pyftpdlib).
#pragma once

#include <QProcess>
#include <QString>

namespace vp::test {

/// Serves a folder to one user with write rights; stopped when it goes.
struct LocalFtpServer
{
    QProcess process;
    int port = 0;
    QString root;
    QString user = QStringLiteral("tasarim");
    QString password = QStringLiteral("gizli-1");

    bool start(const QString &folder);
    /// "127.0.0.1:<port>"
    QString host() const;
    ~LocalFtpServer();
};

} // namespace vp::test
