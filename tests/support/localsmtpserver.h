// A mail server on 127.0.0.1 for the tests that send mail (Debian's python3-aiosmtpd).
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace vp::test {

/// A port of 127.0.0.1 that nothing listens on right now: the kernel's pick for port 0.
int freeLocalPort();
/// True when something accepts connections on the port of 127.0.0.1.
bool acceptsConnections(int port);

/// An SMTP server that keeps every mail it receives in a Maildir; stopped when it goes.
struct LocalSmtpServer
{
    QProcess process;
    int port = 0;
    QString maildir;

    /// With a certificate and key the server offers STARTTLS and takes no mail without it.
    bool start(const QString &folder, const QStringList &tls = {});
    /// The mails received so far, as their raw text.
    QStringList mails() const;
    ~LocalSmtpServer();
};

} // namespace vp::test
