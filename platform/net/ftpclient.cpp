/*
 * Runs FTP operations over one libcurl handle that stays alive between calls, so the login can be
 * reused. Each operation sets its own options on the handle and then calls perform, which adds the
 * common ones, runs the request, resets the operation's options and turns the outcome into an
 * FtpResult. connectToHost must succeed first: without a handle, perform returns an error and
 * touches nothing. The callbacks at the top move data between libcurl and local files or buffers
 * and record the server's last reply for error texts.
 */
#include "platform/net/ftpclient.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <cstdio>
#include <curl/curl.h>

using namespace Qt::StringLiterals;

namespace vp::net {

namespace {

    struct CurlGlobal
    {
        CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    };

    // A return value other than the size offered makes libcurl abort the transfer, so a full disk
    // ends the download with an error.
    size_t toFile(char *buffer, size_t size, size_t count, void *user)
    {
        auto *f = static_cast<QFile *>(user);
        return size_t(f->write(buffer, qint64(size * count)));
    }

    // Zero tells libcurl that the upload data has ended, so a read error needs the separate abort
    // code.
    size_t fromFile(char *buffer, size_t size, size_t count, void *user)
    {
        auto *f = static_cast<QFile *>(user);
        const qint64 n = f->read(buffer, qint64(size * count));
        return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
    }

    size_t toBytes(char *buffer, size_t size, size_t count, void *user)
    {
        static_cast<QByteArray *>(user)->append(buffer, qsizetype(size * count));
        return size * count;
    }

    size_t discard(char *, size_t size, size_t count, void *) { return size * count; }

    // Keeps the server's last answer line, so that a refusal is reported in the server's words.
    int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *user)
    {
        // Server replies arrive here only while CURLOPT_VERBOSE is on. The data is not
        // null-terminated, hence the explicit size.
        if (type == CURLINFO_HEADER_IN) {
            const QString line = QString::fromLatin1(data, qsizetype(size)).trimmed();
            if (!line.isEmpty())
                *static_cast<QString *>(user) = line;
        }
        return 0;
    }

    // Every path segment percent-encoded, the "/" between them kept.
    QString encodePath(const QString &path)
    {
        // A name such as "a b#1" becomes "a%20b%231"; an unencoded "#" would end the path part of
        // the URL.
        QStringList parts = path.split(u'/');
        for (QString &p : parts)
            p = QString::fromLatin1(QUrl::toPercentEncoding(p));
        return parts.join(u'/');
    }

} // namespace

// libcurl holds the addresses of lastReply and errorBuffer, so both must live as long as the curl
// handle. The destructor body runs before the members are destroyed, so replies during the cleanup
// still find lastReply.
struct FtpClient::Handle
{
    CURL *curl = nullptr;
    QString lastReply;
    char errorBuffer[CURL_ERROR_SIZE] = { 0 };
    ~Handle()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

// Handle is a complete type at this point, which the owning smart pointer needs in order to delete
// it.
FtpClient::FtpClient() = default;
FtpClient::~FtpClient() = default;

// The host goes into the URL unencoded, so characters that would change its structure, such as "@"
// and "/", are refused. A port of one to five digits may follow, as in "sunucu:2121".
bool FtpClient::isValidHost(const QString &host)
{
    static const QRegularExpression re(
        u"^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]{1,5})?$"_s);
    return re.match(host).hasMatch();
}

QString FtpClient::url(const QString &path) const
{
    // The path is relative to the login folder: "ftp://host/a/b" means a/b below it.
    return u"ftp://"_s + m_host + u"/"_s + encodePath(path);
}

FtpResult FtpClient::connectToHost()
{
    // Initialises libcurl once per process, before the first handle is created.
    static CurlGlobal global;
    disconnect();
    FtpResult r;
    if (!isValidHost(m_host)) {
        r.error = u"Geçersiz FTP sunucu adı: "_s + m_host;
        return r;
    }
    m_handle = std::make_unique<Handle>();
    m_handle->curl = curl_easy_init();
    if (!m_handle->curl) {
        m_handle.reset();
        r.error = u"FTP istemcisi başlatılamadı"_s;
        return r;
    }
    // An empty path without a body logs in and transfers no file, which checks host, user and
    // password together. After a failure the handle is dropped, so later operations report a
    // missing connection.
    r = perform(QString(), true);
    m_connected = r.ok;
    if (!r.ok)
        m_handle.reset();
    return r;
}

void FtpClient::disconnect()
{
    m_handle.reset();
    m_connected = false;
}

FtpResult FtpClient::perform(const QString &path, bool noBody)
{
    FtpResult r;
    if (!m_handle) {
        r.error = u"FTP bağlantısı yok"_s;
        return r;
    }
    CURL *c = m_handle->curl;
    const QByteArray address = url(path).toUtf8();
    const QByteArray user = m_user.toUtf8();
    const QByteArray password = m_password.toUtf8();
    // Cleared so that a refusal from an earlier call is not reported for this one.
    m_handle->lastReply.clear();
    m_handle->errorBuffer[0] = 0;
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(m_readTimeoutMs));
    // This option takes whole seconds, so the milliseconds are rounded up: 1500 gives 2, and 400
    // gives 1 where plain division would give 0.
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long((m_readTimeoutMs + 999) / 1000));
    // Binary mode keeps line endings and bytes unchanged. Without an FTPPORT the transfer is
    // passive: the client opens the data connection too.
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 1L);
    curl_easy_setopt(c, CURLOPT_FTPPORT, nullptr);
    curl_easy_setopt(c, CURLOPT_NOBODY, noBody ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &m_handle->lastReply);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_handle->errorBuffer);
    // The handle may still carry the WRITEDATA of an earlier get or list, whose local object is
    // gone; a call without a body replaces it. Calls with a body rely on the write function their
    // caller has set.
    if (noBody) {
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, nullptr);
    }
    const CURLcode rc = curl_easy_perform(c);
    // The options of one call do not reach the next.
    curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 0L);
    curl_easy_setopt(c, CURLOPT_IGNORE_CONTENT_LENGTH, 0L);
    if (rc == CURLE_OK) {
        r.ok = true;
        return r;
    }
    // The server's own 4xx or 5xx reply comes first, then libcurl's detailed message, then the
    // general text of the result code.
    const QString &reply = m_handle->lastReply;
    if (!reply.isEmpty() && (reply.startsWith(u'4') || reply.startsWith(u'5')))
        r.error = reply;
    else {
        const QString detail = QString::fromUtf8(m_handle->errorBuffer).trimmed();
        r.error = detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : detail;
    }
    // Only failures of the connection or login clear the flag; a refusal such as a 550 for a
    // missing file leaves the session marked as connected.
    if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_OPERATION_TIMEDOUT || rc == CURLE_SEND_ERROR
        || rc == CURLE_RECV_ERROR || rc == CURLE_LOGIN_DENIED || rc == CURLE_COULDNT_RESOLVE_HOST)
        m_connected = false;
    return r;
}

FtpResult FtpClient::get(const QString &remotePath, const QString &localPath)
{
    QFile f(localPath);
    // NewOnly fails when the local file already exists, so a download never overwrites one, and
    // the removal after a failed transfer can only delete the file created here.
    if (!f.open(QIODevice::NewOnly | QIODevice::WriteOnly))
        return { false, f.errorString() + u": "_s + localPath };
    FtpResult r;
    if (m_handle) {
        curl_easy_setopt(m_handle->curl, CURLOPT_WRITEFUNCTION, toFile);
        curl_easy_setopt(m_handle->curl, CURLOPT_WRITEDATA, &f);
        // Straight to RETR, so that a missing file is told in the server's answer to RETR.
        curl_easy_setopt(m_handle->curl, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    }
    r = perform(remotePath, false);
    f.close();
    if (!r.ok)
        f.remove();
    return r;
}

FtpResult FtpClient::put(const QString &localPath, const QString &remotePath)
{
    QFile f(localPath);
    if (!f.open(QIODevice::ReadOnly))
        return { false, f.errorString() + u": "_s + localPath };
    if (!m_handle)
        return perform(remotePath, false);
    CURL *c = m_handle->curl;
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, fromFile);
    curl_easy_setopt(c, CURLOPT_READDATA, &f);
    // With the size announced, libcurl can report an upload that ended short as an error.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(f.size()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
    return perform(remotePath, false);
}

namespace {
    struct SList
    {
        curl_slist *list = nullptr;
        ~SList() { curl_slist_free_all(list); }
        // curl_slist_append copies the text, so the temporary byte array may end with the
        // statement.
        void add(const QString &s) { list = curl_slist_append(list, s.toUtf8().constData()); }
    };
} // namespace

FtpResult FtpClient::rename(const QString &from, const QString &to)
{
    // FTP commands end at a line break, so a name containing one would send its remainder as a
    // further command.
    if (from.contains(u'\n') || to.contains(u'\n') || from.contains(u'\r') || to.contains(u'\r'))
        return { false, u"Geçersiz dosya adı"_s };
    // RNFR must directly precede RNTO, and libcurl stops at the first refused command. These names
    // are sent as plain UTF-8, not percent-encoded as in a URL. The list outlives perform, which
    // detaches it from the handle before it is freed.
    SList q;
    q.add(u"RNFR "_s + from);
    q.add(u"RNTO "_s + to);
    if (m_handle)
        curl_easy_setopt(m_handle->curl, CURLOPT_QUOTE, q.list);
    return perform(QString(), true);
}

FtpResult FtpClient::makeDir(const QString &remotePath)
{
    if (remotePath.contains(u'\n') || remotePath.contains(u'\r'))
        return { false, u"Geçersiz dizin adı"_s };
    SList q;
    q.add(u"MKD "_s + remotePath);
    if (m_handle)
        curl_easy_setopt(m_handle->curl, CURLOPT_QUOTE, q.list);
    return perform(QString(), true);
}

FtpResult FtpClient::list(const QString &remoteFolder, QList<FtpEntry> &entries)
{
    entries.clear();
    QByteArray text;
    if (m_handle) {
        curl_easy_setopt(m_handle->curl, CURLOPT_CUSTOMREQUEST, "MLSD");
        curl_easy_setopt(m_handle->curl, CURLOPT_WRITEFUNCTION, toBytes);
        curl_easy_setopt(m_handle->curl, CURLOPT_WRITEDATA, &text);
    }
    QString folder = remoteFolder;
    // The trailing slash makes libcurl treat the path as a folder to list; without it the last
    // segment would be requested as a file. An empty path lists the login folder.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    const FtpResult r = perform(folder, false);
    if (!r.ok)
        return r;
    // MLSD lines: "type=dir;size=0;modify=...; name"
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).remove(u'\r');
        // The first blank ends the facts, so later blanks belong to the name: "type=dir;size=0;
        // Yeni Klasör" gives the folder "Yeni Klasör".
        const qsizetype space = line.indexOf(u' ');
        if (space < 0)
            continue;
        // Facts are compared in lower case because servers may write "Type=Dir". The cdir and pdir
        // entries stand for the listed folder and its parent, and an entry without "type=dir"
        // counts as a file.
        const QString facts = line.left(space).toLower();
        const QString name = line.mid(space + 1);
        if (name.isEmpty() || name == u"."_s || name == u".."_s || facts.contains(u"type=cdir"_s)
            || facts.contains(u"type=pdir"_s))
            continue;
        entries.append({ name, facts.contains(u"type=dir"_s) });
    }
    return r;
}

} // namespace vp::net
