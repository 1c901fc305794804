/*
 * Runs aiosmtpd as a child process that files mail in a Maildir, and reads the mails back from
 * disk. The two port helpers pick a port before the launch and then probe it until the server
 * answers.
 */
#include "tests/support/localsmtpserver.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vp::test {

int freeLocalPort()
{
    // The port field stays zero, so bind() lets the kernel choose and getsockname() tells which.
    // The socket is closed again because the server must bind the port itself; 0 means failure.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

bool acceptsConnections(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    // The connection is only a probe and is closed at once without sending anything.
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

bool LocalSmtpServer::start(const QString &folder, const QStringList &tls)
{
    port = freeLocalPort();
    if (port == 0)
        return false;
    maildir = folder + u"/Maildir"_s;
    // The TLS list is certificate first, then key; with any other count the server starts without
    // TLS.
    process.start(u"/usr/bin/python3"_s,
        QStringList { u"-m"_s, u"aiosmtpd"_s, u"-n"_s, u"-l"_s,
            u"127.0.0.1:"_s + QString::number(port), u"-c"_s, u"aiosmtpd.handlers.Mailbox"_s,
            maildir }
            + (tls.size() == 2 ? QStringList { u"--tlscert"_s, tls.at(0), u"--tlskey"_s, tls.at(1) }
                               : QStringList {}));
    if (!process.waitForStarted(5000))
        return false;
    // Up to 100 tries, 50 ms apart, give the server about five seconds to listen.
    for (int i = 0; i < 100; ++i) {
        if (acceptsConnections(port))
            return true;
        QTest::qWait(50);
    }
    return false;
}

QStringList LocalSmtpServer::mails() const
{
    QStringList out;
    // A Maildir holds finished deliveries in "new" and unfinished ones in "tmp", so half-written
    // mails aren't picked up.
    const QDir dir(maildir + u"/new"_s);
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out << QString::fromLatin1(f.readAll());
    }
    return out;
}

LocalSmtpServer::~LocalSmtpServer()
{
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
}

} // namespace vp::test
