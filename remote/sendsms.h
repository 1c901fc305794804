// Sending one SMS text to mobile numbers through the SMS provider: the account, the credit and
// originator query, the four routes of a send and the send logs.
#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class TFSDM;

namespace vp::remote {

namespace smssettings {
    inline constexpr auto Section = u"CRMSMS";
    inline constexpr auto UrlPostOn = u"URL Post SMS Aktif";
    inline constexpr auto XmlPostOn = u"XML Post SMS Aktif";
    inline constexpr auto UrlPostAddress = u"URL Post SMS Adresi";
    inline constexpr auto UrlCreditAddress = u"URL Bakiye SMS Adresi";
    inline constexpr auto MessageTemplate = u"SMS Mesaj XML Sablon";
    inline constexpr auto CreditTemplate = u"SMS Get Kredit XML Sablon";
    inline constexpr auto Provider = u"SMS Firma";
    /// The addresses of the provider's SOAP service and of the default gateway.
    inline constexpr auto ServiceAddress = u"SMS Servis Adresi";
    inline constexpr auto GatewayAddress = u"SMS Ag Gecidi Adresi";
    inline constexpr auto AccountSection = u"SMS";
    inline constexpr auto User = u"SMS Kullanıcı Kodu";
    inline constexpr auto Company = u"SMS Şirket";
    inline constexpr auto Password = u"SMS Şifre";

    inline constexpr auto DefaultApiAddress = u"https://api.sms.example/api";
    inline constexpr auto DefaultServiceAddress = u"https://soap.sms.example/service1.asmx";
    inline constexpr auto DefaultGatewayAddress = u"https://gateway.sms.example/com.mobilus";
    inline constexpr auto DefaultUser = u"CORVANA";
    inline constexpr auto DefaultCompany = u"000000";
    inline constexpr auto DefaultMessageTemplate
        = u"<SMS><oturum><kullanici>[UNAME]</kullanici><sifre>[PWD]</sifre></oturum><mesaj>"
          u"<baslik>[KONU]</baslik><metin>[MESAJ]</metin><alicilar>[TELNO]</alicilar></mesaj>"
          u"</SMS>";
    inline constexpr auto DefaultCreditTemplate
        = u"<RAPOR><oturum><kullanici>[UNAME]</kullanici><sifre>[PWD]</sifre></oturum></RAPOR>";
} // namespace smssettings

/// "SMS Şifre" stored sealed (empty clears it); false after the reason when it would not fit
/// the settings row once sealed, and nothing is written.
bool storeSmsPassword(TFSDM &module, const QString &clear);

/// The stored "SMS Şifre" opened; a value typed into the settings by hand is read as it stands.
/// Throws SealError when it was sealed with another key or was altered.
QString storedSmsPassword(TFSDM &module);

/// The texts the default gateway answers with a code instead of a result; empty for any other
/// answer.
QString GatewayCodeText(const QString &answer);

/// The template with every placeholder replaced by its value written as XML text.
QString FillSmsTemplate(const QString &xmlTemplate, const QList<QPair<QString, QString>> &values);

/// The name of a bulk send's log file: "SMS" and the moment in thousandths of a day since 30
/// December 1899, then ".Txt".
QString SmsLogFileName(const QDateTime &start);

/// The SMS form's work without its widgets: the form's fields are members that the screen
/// fills before a command and shows after it.
class SmsSending
{
public:
    explicit SmsSending(TFSDM &module);

    // The fields of the form.
    QString user;
    QString password;
    QString company;
    QString gsmNumber;
    QString credit;
    QStringList originators;
    QString originator;
    QStringList messageLines;

    /// Empties the fields and reads the route settings (read once per form).
    void FormCreate();

    /// The message as every route sends it: its lines, each followed by CR LF.
    QString messageText() const;

    /// The bulk send to the numbers (empty ones skipped) after the checks and the confirmation;
    /// true when it ran to its end and the form closes. A failure that leaves a send ends the
    /// whole run by an exception: the remaining numbers are not sent and the log is not opened.
    bool BulkSend(const QStringList &numbers);
    /// Asks the provider for the account's credit and originators.
    void GetCreditOriginator();
    /// Sends the message to gsmNumber by the route the settings choose; the checks' messages
    /// end it without sending.
    void Send();

    QString SendTtMesaj(const QString &message, const QString &number);
    QString PostUrlForm(const QList<QPair<QString, QString>> &fields);
    QString PostXmlRequest(const QString &xml, const QString &address);
    QString SendGatewayRequest(const QString &xml);

    /// The log file of the last bulk send (empty before the first).
    QString logFileName;
    /// Opens the log file at the end of a bulk send; the configured text editor by default.
    std::function<void(const QString &path)> openLog;

    bool urlPostOn() const { return m_urlPostOn; }
    bool xmlPostOn() const { return m_xmlPostOn; }

private:
    void requireSecureAddress(const QString &address);
    void log(const QString &line);
    QString credentialsBody(const QString &root, int action) const;

    TFSDM &m_sdm;
    bool m_urlPostOn = false;
    bool m_xmlPostOn = false;
    QString m_urlPostAddress;
    QString m_urlCreditAddress;
    QString m_messageTemplate;
    QString m_creditTemplate;
    QString m_serviceAddress;
    QString m_gatewayAddress;
};

} // namespace vp::remote
