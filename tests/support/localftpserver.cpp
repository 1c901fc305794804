/*
 * Runs pyftpdlib as a child process on a port from freeLocalPort() and reports success once that
 * port accepts connections. The destructor stops the process.
 */
#include "tests/support/localftpserver.h"

#include "tests/support/localsmtpserver.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace vp::test {

bool LocalFtpServer::start(const QString &folder)
{
    port = freeLocalPort();
    if (port == 0)
        return false;
    root = folder;
    process.start(u"/usr/bin/python3"_s,
        QStringList { u"-m"_s, u"pyftpdlib"_s, u"-i"_s, u"127.0.0.1"_s, u"-p"_s,
            QString::number(port), u"-w"_s, u"-d"_s, folder, u"-u"_s, user, u"-P"_s, password });
    if (!process.waitForStarted(5000))
        return false;
    // Polls for about five seconds, since a started process isn't yet listening; a process that
    // has already exited ends the wait early.
    for (int i = 0; i < 100; ++i) {
        if (acceptsConnections(port))
            return true;
        if (process.state() == QProcess::NotRunning)
            return false;
        QTest::qWait(50);
    }
    return false;
}

QString LocalFtpServer::host() const { return u"127.0.0.1:"_s + QString::number(port); }

LocalFtpServer::~LocalFtpServer()
{
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        // Asks politely first and kills only after three seconds.
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
}

} // namespace vp::test
