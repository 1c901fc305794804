// Mail sending of the data module: the SMTP client configured from the MailServer settings.
#include "core/tfsdm.h"
#include "platform/net/smtpclient.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

// Keeps the SMTP client between calls, so a run of mails can share one session. The connected flag
// is this module's own record: ConnectMailServer sets it after configuring the client, and
// SendMailMessage clears it when it disconnects.
struct TFSDM::MailSession
{
    vp::net::SmtpClient client;
    bool connected = false;
};

// Gives the TLS mode in the numbering spelled out in the "SSL Turu" setting's key. Either switch
// being off wins over everything else; next comes an explicit mode, where a number above 3 falls
// back to 2; a negative mode lets the port decide. Port 465 with mode -1 gives 1, port 587 gives 3
// and port 25 gives 2.
int TFSDM::mailTlsUse(int sslTuru, bool tlsKullan, bool sslAktif, int port)
{
    if (!tlsKullan || !sslAktif)
        return 0;
    if (sslTuru >= 0)
        return sslTuru <= 3 ? sslTuru : 2;
    if (port == 465)
        return 1;
    if (port == 587)
        return 3;
    return 2;
}

// Settings are read on each call but reach the client only when the session is not marked
// connected, so changed settings take effect after the flag has been cleared. A missing host is
// the only setting that makes it return false.
bool TFSDM::ConnectMailServer(bool raise)
{
    const QString section = u"MailServer"_s;
    const QString report = u"Rapor Mail"_s;
    const QString sslKey
        = u"SSL Turu (0=utNoTLSSupport,1=utUseImplicitTLS,2=utUseRequireTLS,3=utUseExplicitTLS)"_s;
    vp::net::SmtpSettings s;
    s.host = ReadConfigValue(section, u"Mail Server Host"_s, QString()).trimmed();
    s.port = ReadConfigValue(section, u"Mail Server Port"_s, u"587"_s).toInt();
    s.userName = ReadConfigValue(section, u"Mail Server UserName"_s, QString());
    s.password = ReadConfigValue(section, u"Mail Server Password"_s, QString());
    s.senderAddress = ReadConfigValue(section, u"Standart GÖnderen Email Adresi"_s, QString());
    s.senderName = ReadConfigValue(section, u"Standart GÖnderen Adı"_s, QString());
    bool numeric = false;
    // The MailServer section is looked up first and "Rapor Mail" supplies its default. Text that
    // is not a number becomes -1, because toInt would otherwise yield 0, which means no TLS.
    int sslTuru = ReadConfigValue(section, sslKey, ReadConfigValue(report, sslKey, u"-1"_s))
                      .toInt(&numeric);
    if (!numeric)
        sslTuru = -1;
    // TLS is on unless a site turns it off on purpose.
    const bool sslAktif = ReadConfigValue(section, u"Mail Server SSL Aktif"_s,
                              ReadConfigValue(report, u"Mail Server SSL Aktif"_s, u"1"_s))
        == u"1"_s;
    const bool tlsKullan = ReadConfigValue(section, u"TLS Kullan"_s,
                               ReadConfigValue(report, u"TLS Kullan"_s, u"1"_s))
        == u"1"_s;
    s.tls = static_cast<vp::net::TlsUse>(mailTlsUse(sslTuru, tlsKullan, sslAktif, s.port));
    const auto on
        = [&](const QString &key) { return ReadConfigValue(section, key, u"0"_s) == u"1"_s; };
    // The first switch that is on wins, so with several set the lowest version becomes the
    // minimum. With none set, the settings object keeps its own default.
    if (on(u"Mail Server SSL Method sslvTLSv1 Aktif"_s))
        s.minimumVersion = vp::net::TlsMinimum::Tls10;
    else if (on(u"Mail Server SSL Method sslvTLSv1_1 Aktif"_s))
        s.minimumVersion = vp::net::TlsMinimum::Tls11;
    else if (on(u"Mail Server SSL Method sslvTLSv1_2 Aktif"_s))
        s.minimumVersion = vp::net::TlsMinimum::Tls12;

    if (s.host.isEmpty()) {
        const QString text = u"Mail Ayarlarınızı Yapınız"_s;
        if (raise)
            AbortWithMessage(text);
        m_ui.showMessage(vp::MessageKind::Information, text);
        return false;
    }
    if (!m_mailSession)
        m_mailSession = std::make_shared<MailSession>();
    if (!m_mailSession->connected) {
        m_mailSession->client.configure(s);
        // Runs the event loop whenever the client reports progress, so the windows can repaint
        // during a long transfer.
        m_mailSession->client.progress = [] { QCoreApplication::processEvents(); };
        m_mailSession->connected = true;
    }
    return true;
}

void TFSDM::mailFailure(bool raise, const QString &reason)
{
    const QString text = u"Mail Gönderilemedi. Nedeni:"_s + reason;
    if (raise)
        AbortWithMessage(text);
    m_ui.showMessage(vp::MessageKind::Information, text);
}

// Sends one mail of a possible series, where runningNumber is its position and decides when the
// session is renewed. Non-empty bodyLines take precedence over body, and html counts only when it
// is exactly 1.
void TFSDM::SendMailMessage(const QString &recipients, const QString &subject, const QString &body,
    const QStringList &bodyLines, bool raise, int runningNumber, const QString &attachmentPath,
    int html)
{
    // The guard takes the wait form down on each way out, including an early return or an
    // exception.
    const auto close = qScopeGuard([this] { HideWaitForm(); });
    ShowWaitForm(u"Mail Gönderimi Başlıyor."_s);

    int max = ReadConfigValue(u"MailServer"_s, u"Mail Server Max Mail Sayısı"_s, u"25"_s).toInt();
    if (max <= 0)
        max = 25;
    // With a limit of 25 the session is renewed at mails 1, 26 and 51. A limit of 1 needs its own
    // test, since a remainder of division by 1 is 0 and would not match.
    const bool renew = max == 1 || runningNumber % max == 1;
    if (renew || !m_mailSession || !m_mailSession->connected) {
        // The old session has to be closed and its flag cleared before ConnectMailServer runs, or
        // that method would leave the client as it is.
        if (m_mailSession && m_mailSession->connected) {
            m_mailSession->client.disconnect();
            m_mailSession->connected = false;
        }
        SetWaitFormText(u"Sunucuya bağlanılıyor."_s);
        if (!ConnectMailServer(raise))
            return;
        SetWaitFormText(u"Sunucuya bağlandı."_s);
    }

    vp::net::MailMessage message;
    message.to = vp::net::splitAddresses(recipients);
    message.subject = subject;
    message.body = bodyLines.isEmpty() ? body : bodyLines.join(u"\r\n"_s);
    message.html = html == 1;
    // A path that names no existing file is not attached, and the mail goes out without it.
    if (!attachmentPath.isEmpty() && QFileInfo(attachmentPath).isFile())
        message.attachmentPath = attachmentPath;
    if (recipients.trimmed().isEmpty()) {
        // No recipients given: the mail form asks for them; given up, nothing is sent.
        vp::MailDraft draft { QString(), QString(), subject, message.body };
        if (!m_ui.composeMail(draft))
            return;
        message.to = vp::net::splitAddresses(draft.to);
        if (message.to.isEmpty())
            AbortWithMessage(u"Gönderilecek Kişi Bilgisi Mevcut Değil!"_s);
        message.cc = vp::net::splitAddresses(draft.cc);
        message.subject = draft.subject;
        message.body = draft.body;
    }
    // Catches recipients text that is not blank yet yields no address after splitting; blank text
    // has been dealt with by the mail form above.
    if (message.to.isEmpty())
        AbortWithMessage(u"Gönderilecek Kişi Bilgisi Mevcut Değil!"_s);

    SetWaitFormText(u"Mesaj Gönderiliyor."_s);
    const QString error = m_mailSession->client.send(message);
    if (!error.isEmpty()) {
        // After a failed send the session is dropped, so the next mail connects afresh whatever
        // its running number.
        m_mailSession->client.disconnect();
        m_mailSession->connected = false;
        mailFailure(raise, error);
        return;
    }
    SetWaitFormText(u"Mesaj Gönderildi."_s);
}
