/*
 * Runs HTTP and HTTPS requests through libcurl, one blocking transfer per call on a fresh handle.
 * httpGet and httpRequest pass transfer a callback with the options of their kind; transfer sets
 * the shared ones, performs the request and turns the outcome into an HttpResponse. Reply bytes
 * collect in a Download through the write callback, and request bytes leave an Upload through the
 * read callback. mayCarryCredentials stands apart: it judges an address, and no request here
 * consults it.
 */
#include "platform/net/httpget.h"

#include <QStringList>
#include <QUrl>

#include <curl/curl.h>

namespace vp::net {

namespace {

    struct Download
    {
        QByteArray data;
        qint64 limit = 0;
        bool tooLarge = false;
        std::function<void()> *progress = nullptr;
    };

    size_t writeBody(char *buffer, size_t size, size_t count, void *user)
    {
        auto *d = static_cast<Download *>(user);
        const size_t n = size * count;
        // An exact fit passes. With a limit of 4194304 and 4194000 bytes held, a chunk of 1000
        // would make 4195000, so the flag is set and nothing is appended. A limit of 0 or less
        // takes any size.
        if (d->limit > 0 && d->data.size() + qint64(n) > d->limit) {
            d->tooLarge = true;
            // A count other than n makes libcurl abort with a write error; tooLarge then tells
            // transfer which message to give.
            return 0;
        }
        d->data.append(buffer, qsizetype(n));
        return n;
    }

    int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto *d = static_cast<Download *>(user);
        if (d->progress && *d->progress)
            (*d->progress)();
        return 0;
    }

    struct Upload
    {
        const QByteArray *data = nullptr;
        qsizetype at = 0;
    };

    size_t readBody(char *buffer, size_t size, size_t count, void *user)
    {
        auto *u = static_cast<Upload *>(user);
        // Hands out no more than libcurl's buffer holds; once all bytes are sent n is 0, which
        // ends the body.
        const qsizetype n = std::min(qsizetype(size * count), u->data->size() - u->at);
        memcpy(buffer, u->data->constData() + u->at, size_t(n));
        u->at += n;
        return size_t(n);
    }

    struct CurlGlobal
    {
        CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    };

} // namespace

namespace {

    // One transfer over http or https with the certificate checked, the body collected within
    // its limit and the window kept alive; `configure` adds what the kind of request needs.
    HttpResponse transfer(const QString &url, const HttpGetOptions &options,
        const std::function<void(CURL *)> &configure)
    {
        // Set up once, on the first transfer, because libcurl's global initialisation has to come
        // before the handles.
        static CurlGlobal global;
        HttpResponse response;
        CURL *c = curl_easy_init();
        if (!c) {
            response.error = QStringLiteral("HTTP istemcisi başlatılamadı");
            return response;
        }
        std::function<void()> progress = options.progress;
        Download download;
        download.limit = options.maxBytes;
        download.progress = &progress;
        const QByteArray address = url.toUtf8();
        // libcurl keeps a pointer to this buffer, so it must outlive the handle. It starts empty
        // so that a failure without detail falls back to curl_easy_strerror.
        char errorBuffer[CURL_ERROR_SIZE] = { 0 };
        curl_easy_setopt(c, CURLOPT_URL, address.constData());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &download);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &download);
        if (options.timeoutMs > 0)
            curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(options.timeoutMs));
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
        configure(c);
        const CURLcode rc = curl_easy_perform(c);
        // This judges the transfer, not the status: a 404 also counts as received, with its status
        // and body filled in.
        if (rc == CURLE_OK) {
            response.received = true;
            curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
            response.body = download.data;
        } else if (download.tooLarge) {
            response.error = QStringLiteral("Yanıt çok büyük");
        } else {
            const QString detail = QString::fromUtf8(errorBuffer).trimmed();
            response.error = detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : detail;
        }
        curl_easy_cleanup(c);
        return response;
    }

} // namespace

HttpResponse httpGet(const QString &url, const HttpGetOptions &options)
{
    return transfer(url, options, [](CURL *c) {
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    });
}

HttpResponse httpRequest(
    const QString &url, const QByteArray &body, const HttpRequestOptions &options)
{
    Upload upload { &body, 0 };
    const QByteArray type = "Content-Type: "
        + (options.contentType.isEmpty() ? QByteArray("application/octet-stream")
                                         : options.contentType);
    curl_slist *headers = nullptr;
    headers = curl_slist_append(headers, type.constData());
    // The empty value removes a header libcurl may add by itself, which would make it wait for a
    // 100 Continue reply.
    headers = curl_slist_append(headers, "Expect:");
    HttpResponse response = transfer(url, options, [&](CURL *c) {
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        // The body is sent with its length whatever the method, as a GET with a body needs it
        // too.
        curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
        // Has to follow the UPLOAD line, which sets the method back to GET. As no POSTFIELDS are
        // given, the body comes from readBody.
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, readBody);
        curl_easy_setopt(c, CURLOPT_READDATA, &upload);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        // Replaces only the method word of the request; the body is still sent the way a POST
        // sends it.
        if (options.method != "POST")
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, options.method.constData());
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    });
    // libcurl does not copy the list, so it is freed only after transfer has cleaned up its
    // handle.
    curl_slist_free_all(headers);
    return response;
}

bool mayCarryCredentials(const QString &url)
{
    const QUrl u(url);
    if (!u.isValid())
        return false;
    const QString scheme = u.scheme().toLower();
    if (scheme == QStringLiteral("https"))
        return !u.host().isEmpty();
    if (scheme != QStringLiteral("http"))
        return false;
    // Only a loopback address written as such: a name could resolve anywhere.
    const QString host = u.host();
    if (host == QStringLiteral("::1"))
        return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts.first() != QStringLiteral("127"))
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok || n < 0 || n > 255)
            return false;
    }
    return true;
}

} // namespace vp::net
