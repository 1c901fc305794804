// Sends mail over SMTP through libcurl, with TLS unless the settings turn it off.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vp::net {

enum class TlsUse { None, Implicit, Required, Explicit };
/// The oldest TLS version offered; SSL 2 and 3 are never offered.
enum class TlsMinimum { Default, Tls10, Tls11, Tls12 };

struct SmtpSettings
{
    QString host;
    int port = 587;
    QString userName;
    QString password;
    TlsUse tls = TlsUse::Explicit;
    TlsMinimum minimumVersion = TlsMinimum::Default;
    QString senderAddress;
    QString senderName;
};

struct MailMessage
{
    QStringList to;
    QStringList cc;
    QString subject;
    QString body;
    bool html = false;
    /// A file attached under its own name; empty for none.
    QString attachmentPath;
};

/// The recipients of a comma- or semicolon-separated list, trimmed, empties dropped.
QStringList splitAddresses(const QString &text);
/// A header word in RFC 2047 form when it holds anything but printable ASCII.
QByteArray encodeHeaderWord(const QString &text);
/// The MIME text of the message: UTF-8 body, the attachment in base64 with an RFC 2231 file name.
QByteArray composeMime(const SmtpSettings &settings, const MailMessage &message,
    const QByteArray &boundary = "=_vp_part_boundary");

/// One SMTP session that libcurl keeps open between mails while the settings stay the same.
class SmtpClient
{
public:
    SmtpClient();
    ~SmtpClient();
    SmtpClient(const SmtpClient &) = delete;
    SmtpClient &operator=(const SmtpClient &) = delete;

    void configure(const SmtpSettings &settings);
    const SmtpSettings &settings() const { return m_settings; }
    /// Drops the open connection; the next mail opens a new one.
    void disconnect();
    /// Called while the transfer runs; lets the caller keep its event loop alive.
    std::function<void()> progress;
    /// Sends the message; the error text, empty on success.
    QString send(const MailMessage &message);

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    SmtpSettings m_settings;
};

} // namespace vp::net
