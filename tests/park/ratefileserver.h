// The rate files of the central banks served over HTTP on 127.0.0.1 for the reader tests.
#pragma once

#include "tests/support/localhttpserver.h"

#include <QHash>
#include <QString>

namespace vp::test {

/// Answers the files put into it by their path and 404 for anything else. Files are put before
/// start, while the server's thread does not read them yet.
struct RateFileServer
{
    LocalHttpServer http;
    QHash<QByteArray, QByteArray> files;

    void put(const QString &path, const QByteArray &data)
    {
        files.insert('/' + path.toUtf8(), data);
    }
    bool start()
    {
        return http.start([this](const HttpRequest &request) {
            HttpReply reply;
            const auto found = files.constFind(request.path);
            if (found == files.constEnd()) {
                reply.status = 404;
                reply.body = "not found";
            } else {
                reply.body = *found;
            }
            return reply;
        });
    }
    QString url(const QString &path) const { return http.url(QLatin1Char('/') + path); }
};

} // namespace vp::test
