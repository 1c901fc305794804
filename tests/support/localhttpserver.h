// An HTTP server on 127.0.0.1 for the tests of SOAP and HTTP clients, run on a thread of its own so
// that a blocking client call gets its answer.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

class QThread;

namespace vp::test {

struct HttpRequest
{
    QByteArray method;
    QByteArray path;
    /// Header names in lower case.
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QByteArray header(const QByteArray &name) const;
};

struct HttpReply
{
    int status = 200;
    QByteArray contentType = "text/xml; charset=utf-8";
    QByteArray body;
    /// Leaves the connection open without an answer (for time-outs).
    bool never = false;
};

class LocalHttpServer
{
public:
    using Handler = std::function<HttpReply(const HttpRequest &)>;
    LocalHttpServer();
    ~LocalHttpServer();
    /// Starts listening on a free port of 127.0.0.1; the handler runs on the server's thread.
    bool start(Handler handler);
    int port() const { return m_port; }
    QString url(const QString &path) const;
    /// The requests received so far.
    QList<HttpRequest> requests() const;

private:
    QThread *m_thread = nullptr;
    int m_port = 0;
    mutable QMutex m_mutex;
    QList<HttpRequest> m_requests;
    Handler m_handler;
    friend struct HttpServerWorker;
};

} // namespace vp::test
