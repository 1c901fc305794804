#include "platform/net/httpget.h"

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
        if (d->limit > 0 && d->data.size() + qint64(n) > d->limit) {
            d->tooLarge = true;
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

    struct CurlGlobal
    {
        CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    };

} // namespace

HttpResponse httpGet(const QString &url, const HttpGetOptions &options)
{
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
    char errorBuffer[CURL_ERROR_SIZE] = { 0 };
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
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
    const CURLcode rc = curl_easy_perform(c);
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

} // namespace vp::net
