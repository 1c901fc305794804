/*
 * Runs a small HTTP/1.1 server on a thread with its own event loop. Bytes from each socket gather
 * in a buffer until takeRequest() finds a whole request, which is logged under m_mutex and passed
 * to the handler; the reply is written and the connection closed. start() returns only when the
 * port is known, and the destructor ends the loop and joins the thread.
 */
#include "tests/support/localhttpserver.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <future>

using namespace Qt::StringLiterals;

namespace vp::test {

QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        // The stored names were lowered by takeRequest(), so lowering the argument makes the
        // lookup case-insensitive. The first of repeated headers wins.
        if (h.first == name.toLower())
            return h.second;
    }
    return {};
}

namespace {

    // Parses a complete request from the buffer; false while bytes are still missing.
    bool takeRequest(QByteArray &buffer, HttpRequest &request)
    {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        HttpRequest r;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.path = first.value(1);
        // Without a Content-Length header the body counts as empty.
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            r.headers.append({ name, value });
            if (name == "content-length")
                length = value.toLongLong();
        }
        // The 4 is the blank-line separator. With headers ending at offset 100 and a length of 50,
        // 154 bytes are needed; until then the buffer is left untouched for the next read.
        if (buffer.size() < end + 4 + length)
            return false;
        r.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        request = std::move(r);
        return true;
    }

} // namespace

LocalHttpServer::LocalHttpServer() = default;

LocalHttpServer::~LocalHttpServer()
{
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    }
}

bool LocalHttpServer::start(Handler handler)
{
    m_handler = std::move(handler);
    std::promise<int> listening;
    auto port = listening.get_future();
    m_thread = QThread::create([this, &listening] {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            // Port 0 reports the failure; without a value start() would wait forever.
            listening.set_value(0);
            return;
        }
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                // A request may arrive in several pieces, so each connection has a buffer that its
                // readyRead handler keeps alive between calls.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    HttpRequest request;
                    if (!takeRequest(*buffer, request))
                        return;
                    {
                        // Released before the handler runs, so requests() doesn't have to wait for
                        // a slow answer.
                        QMutexLocker lock(&m_mutex);
                        m_requests.append(request);
                    }
                    const HttpReply reply = m_handler(request);
                    if (reply.never)
                        return;
                    QByteArray text = "HTTP/1.1 " + QByteArray::number(reply.status)
                        + (reply.status == 200 ? " OK" : " Error")
                        + "\r\nContent-Type: " + reply.contentType
                        + "\r\nContent-Length: " + QByteArray::number(reply.body.size())
                        + "\r\nConnection: close\r\n\r\n" + reply.body;
                    socket->write(text);
                    socket->disconnectFromHost();
                });
            }
        });
        // Set only after the server listens and its signal is connected, so a client may connect
        // as soon as start() returns.
        listening.set_value(server.serverPort());
        // QThread::quit() ends every event loop running on the thread.
        QEventLoop loop;
        loop.exec();
    });
    m_thread->start();
    // Blocks until the thread has set the port, which also keeps the promise it refers to in scope
    // until then.
    m_port = port.get();
    return m_port != 0;
}

QString LocalHttpServer::url(const QString &path) const
{
    return u"http://127.0.0.1:%1%2"_s.arg(m_port).arg(path);
}

QList<HttpRequest> LocalHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

} // namespace vp::test
