/*
 * Composes mails as MIME text and sends them over SMTP with libcurl. SmtpClient holds one curl
 * handle, made when send first needs it and reused by later calls, so the connection can stay
 * open; configure and disconnect drop it. Each send resets the handle's options, sets them from
 * the stored settings, has composeMime build the whole mail in memory and feeds it to libcurl
 * through readBody. It blocks until the transfer ends, calling progress meanwhile.
 */
#include "platform/net/smtpclient.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include <cstring>
#include <curl/curl.h>

using namespace Qt::StringLiterals;

namespace vp::net {

namespace {

    bool isPlainAscii(const QString &text)
    {
        // Control characters count as not plain, so a subject with a line break gets encoded and
        // cannot begin a new header line.
        for (QChar c : text)
            if (c.unicode() < 0x20 || c.unicode() > 0x7e)
                return false;
        return true;
    }

    QByteArray angle(const QString &address) { return '<' + address.trimmed().toUtf8() + '>'; }

    QByteArray wrapBase64(const QByteArray &data)
    {
        const QByteArray b64 = data.toBase64();
        QByteArray out;
        // MIME allows at most 76 characters in a base64 line. 100 bytes give 136 characters, so
        // one line of 76 and one of 60, each with its own line end.
        for (qsizetype i = 0; i < b64.size(); i += 76)
            out += b64.mid(i, 76) + "\r\n";
        return out;
    }

    // RFC 2231: the file name as percent-encoded UTF-8, so Turkish letters survive every client.
    QByteArray fileNameParameter(const QString &name)
    {
        // A quote or backslash would need escaping in the quoted form, so such names take the
        // encoded one too. "ş.pdf" becomes filename*=UTF-8''%C5%9F.pdf.
        if (isPlainAscii(name) && !name.contains(u'"') && !name.contains(u'\\'))
            return "filename=\"" + name.toLatin1() + '"';
        return "filename*=UTF-8''" + QUrl::toPercentEncoding(name);
    }

    struct Upload
    {
        QByteArray data;
        qsizetype offset = 0;
    };

    size_t readBody(char *buffer, size_t size, size_t count, void *user)
    {
        auto *u = static_cast<Upload *>(user);
        const size_t room = size * count;
        const size_t left = size_t(u->data.size() - u->offset);
        const size_t n = left < room ? left : room;
        std::memcpy(buffer, u->data.constData() + u->offset, n);
        u->offset += qsizetype(n);
        // Returning 0, once nothing is left, tells libcurl that the mail is complete.
        return n;
    }

    int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto *callback = static_cast<std::function<void()> *>(user);
        if (*callback)
            (*callback)();
        return 0;
    }

    struct CurlGlobal
    {
        CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    };

} // namespace

QStringList splitAddresses(const QString &text)
{
    QStringList out;
    // Works on a copy, as replace changes its string in place. "a; b,,c" gives a, b and c.
    for (const QString &part : QString(text).replace(u';', u',').split(u','))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

QByteArray encodeHeaderWord(const QString &text)
{
    if (isPlainAscii(text))
        return text.toLatin1();
    // The text travels as base64 of its UTF-8 bytes: "ş" becomes =?UTF-8?B?xZ8=?=.
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

QByteArray composeMime(
    const SmtpSettings &settings, const MailMessage &message, const QByteArray &boundary)
{
    QByteArray from = angle(settings.senderAddress);
    if (!settings.senderName.isEmpty())
        from = encodeHeaderWord(settings.senderName) + ' ' + from;
    QByteArray m;
    m += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    m += "From: " + from + "\r\n";
    QList<QByteArray> to;
    for (const QString &a : message.to)
        to << angle(a);
    m += "To: " + to.join(", ") + "\r\n";
    if (!message.cc.isEmpty()) {
        QList<QByteArray> cc;
        for (const QString &a : message.cc)
            cc << angle(a);
        m += "Cc: " + cc.join(", ") + "\r\n";
    }
    m += "Subject: " + encodeHeaderWord(message.subject) + "\r\n";
    m += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@'
        + settings.host.toUtf8() + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    const QByteArray textType = message.html ? "text/html" : "text/plain";
    const QByteArray body = wrapBase64(message.body.toUtf8());
    if (message.attachmentPath.isEmpty()) {
        m += "Content-Type: " + textType + "; charset=UTF-8\r\n";
        m += "Content-Transfer-Encoding: base64\r\n\r\n" + body;
        return m;
    }
    QFile f(message.attachmentPath);
    QByteArray content;
    if (f.open(QIODevice::ReadOnly))
        content = f.readAll();
    const QString name = QFileInfo(message.attachmentPath).fileName();
    // The delimiter lines cannot occur inside a part: they start with two hyphens, and both parts
    // are base64, whose alphabet has no hyphen.
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "--" + boundary + "\r\n";
    m += "Content-Type: " + textType + "; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n" + body;
    m += "--" + boundary + "\r\n";
    m += "Content-Type: application/octet-stream\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    m += "Content-Disposition: attachment; " + fileNameParameter(name) + "\r\n\r\n";
    m += wrapBase64(content);
    // wrapBase64 closes its last line, so this delimiter starts on a line of its own; the two
    // hyphens after it end the multipart.
    m += "--" + boundary + "--\r\n";
    return m;
}

struct SmtpClient::Handle
{
    CURL *curl = nullptr;
    ~Handle()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

SmtpClient::SmtpClient()
    : m_handle(std::make_unique<Handle>())
{
    static CurlGlobal global;
}

// Defined here because unique_ptr needs the complete Handle type to destroy it.
SmtpClient::~SmtpClient() = default;

void SmtpClient::configure(const SmtpSettings &settings)
{
    // An open connection was logged in under the old settings and must not carry mail for the new
    // ones.
    disconnect();
    m_settings = settings;
}

void SmtpClient::disconnect()
{
    if (m_handle->curl) {
        curl_easy_cleanup(m_handle->curl);
        // Null makes the next send create a new handle and keeps ~Handle from freeing this one
        // twice.
        m_handle->curl = nullptr;
    }
}

QString SmtpClient::send(const MailMessage &message)
{
    if (m_settings.host.isEmpty())
        return u"SMTP sunucusu tanımlı değil"_s;
    if (message.to.isEmpty())
        return u"Alıcı yok"_s;
    if (!m_handle->curl)
        m_handle->curl = curl_easy_init();
    CURL *c = m_handle->curl;
    if (!c)
        return u"libcurl başlatılamadı"_s;
    // Clears the options, including pointers to the previous call's locals, but keeps the live
    // connection.
    curl_easy_reset(c);

    const bool implicit = m_settings.tls == TlsUse::Implicit;
    const QByteArray url = (implicit ? "smtps://" : "smtp://") + QUrl::toAce(m_settings.host) + ':'
        + QByteArray::number(m_settings.port);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // CURLUSESSL_ALL makes the send fail when the server cannot switch to TLS, rather than go on
    // in plain text. Implicit does not need it, as smtps starts with TLS.
    if (m_settings.tls == TlsUse::Required || m_settings.tls == TlsUse::Explicit)
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // These constants set the lowest version accepted, not the only one: Tls11 also admits TLS
    // 1.2.
    long version = CURL_SSLVERSION_TLSv1;
    switch (m_settings.minimumVersion) {
    case TlsMinimum::Tls10:
        version = CURL_SSLVERSION_TLSv1_0;
        break;
    case TlsMinimum::Tls11:
        version = CURL_SSLVERSION_TLSv1_1;
        break;
    case TlsMinimum::Tls12:
        version = CURL_SSLVERSION_TLSv1_2;
        break;
    case TlsMinimum::Default:
        break;
    }
    curl_easy_setopt(c, CURLOPT_SSLVERSION, version);

    const QByteArray user = m_settings.userName.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    const QByteArray from = angle(m_settings.senderAddress);
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    QList<QByteArray> recipients;
    curl_slist *rcpt = nullptr;
    // Delivery follows this envelope list, so the Cc addresses must be in it; the Cc header only
    // shows them.
    for (const QString &a : message.to + message.cc) {
        recipients << angle(a);
        rcpt = curl_slist_append(rcpt, recipients.last().constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);

    Upload upload { composeMime(m_settings, message), 0 };
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readBody);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &progress);
    // The 30 seconds cover the connection phase only, so sending a large attachment may take
    // longer.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);

    const CURLcode rc = curl_easy_perform(c);
    // libcurl holds only a pointer to the list, so it has to last until the transfer is over.
    curl_slist_free_all(rcpt);
    if (rc == CURLE_OK)
        return {};
    const QString detail = QString::fromUtf8(errorBuffer);
    return detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : detail;
}

} // namespace vp::net
