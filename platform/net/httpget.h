// Plain HTTP(S) downloads through libcurl: redirects followed, certificates checked.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace vp::net {

struct HttpResponse
{
    /// True when a response arrived (whatever its status).
    bool received = false;
    long status = 0;
    QByteArray body;
    /// What went wrong when no response arrived, or the body was too large.
    QString error;
};

struct HttpGetOptions
{
    /// Time-out of the whole transfer in milliseconds (0: none).
    int timeoutMs = 5000;
    /// A larger body is refused: a rate file is a few kilobytes.
    qint64 maxBytes = 4 * 1024 * 1024;
    /// Called while the transfer waits, so that the window stays alive.
    std::function<void()> progress;
};

/// GET of an http or https address. Redirects are followed to http and https addresses only;
/// TLS certificates and host names are always checked.
HttpResponse httpGet(const QString &url, const HttpGetOptions &options = {});

/// One request of any method with a body (a GET may carry one too) to an http or https address.
/// Redirects are not followed, so that a body with credentials goes nowhere but to `url`; TLS
/// certificates and host names are always checked.
struct HttpRequestOptions : HttpGetOptions
{
    QByteArray method = "POST";
    QByteArray contentType;
};
HttpResponse httpRequest(
    const QString &url, const QByteArray &body, const HttpRequestOptions &options = {});

/// True for an address that may be sent credentials: https, or http to this computer's own
/// loopback address.
bool mayCarryCredentials(const QString &url);

} // namespace vp::net
