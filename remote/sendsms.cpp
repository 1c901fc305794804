/*
 * Sends one text to one number or a list of numbers over one of four routes: the SOAP service, a
 * URL form, a filled XML template or the default gateway. FormCreate must run first, as it loads
 * the switches and addresses the routes use. BulkSend then fills in the account, asks for credit
 * and originator and calls Send for each number that is not empty, passing the data through the
 * object's public members. Send checks these members, picks the route and hands over to the method
 * that makes the request. Those methods test the address with requireSecureAddress before the
 * request goes out.
 */
#include "remote/sendsms.h"

#include "core/actionlog.h"
#include "core/secretseal.h"
#include "core/tfsdm.h"
#include "platform/net/httpget.h"
#include "remote/service1soap.h"

#include <QDateTime>
#include <QUrl>
#include <QXmlStreamWriter>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vp::remote {

namespace {

    QString setting(const char16_t *text) { return QString::fromUtf16(text); }

    const QPair<const char16_t *, const char16_t *> GatewayCodes[] = { { u"01",
                                                                           u"Hatalı Kullanıcı "
                                                                           u"Adı/Parola" },
        { u"02", u"Yetersiz kredi" }, { u"03", u"Tanımsız Action değeri" },
        { u"04", u"Gelen XML Yok" }, { u"05", u"XML Düğümü eksik ve ya hatalı" },
        { u"06", u"Tanımsız Originator" }, { u"07", u"MsgId yok" },
        { u"08", u"Verilen tarihlerde gönderilmiş rapor yok" },
        { u"09", u"Tarih alanları boş hatalı" }, { u"10", u"SMS gönderilemedi" },
        { u"11", u"Tanımlanamayan hata!!!" },
        { u"12", u"Admin yetkisiyle ulaşılan bir alana Adminden başkası ulaşmaya çalıştı" },
        { u"13", u"Rapor istenen User yok" },
        { u"14", u"Eksik bilgi girişi.Yeni User oluşturulamadı" },
        { u"15", u"Eklenmeye çalışılan User mevcut" }, { u"16", u"User başarıyla eklendi" } };

    /// An answer that is not a success of the HTTP exchange, as the error text of its route.
    QString httpFailure(const vp::net::HttpResponse &r)
    {
        // An empty text stands for success, and the callers test for just that. Without an answer
        // the transport's own error is used; with one, a status of 500 and the body "Down" give
        // "HTTP 500 Down".
        if (!r.received)
            return r.error;
        if (r.status >= 200 && r.status < 300)
            return {};
        // The body may be a whole error page, so the message takes its first 200 characters at
        // most.
        const QString body = QString::fromUtf8(r.body).trimmed().left(200);
        return u"HTTP "_s + QString::number(r.status)
            + (body.isEmpty() ? QString() : u" "_s + body);
    }

    constexpr auto XmlContentType = "text/xml; charset=utf-8";

} // namespace

bool storeSmsPassword(TFSDM &module, const QString &clear)
{
    const QString section = setting(smssettings::AccountSection);
    const QString key = setting(smssettings::Password);
    // Tested before sealing, with the section and key the value will be stored under. The write
    // comes last, so both refusals leave the previously stored password in place.
    if (const QString refusal = sealedSettingTooLong(section, key, clear); !refusal.isEmpty()) {
        module.ShowMessageForm(refusal);
        return false;
    }
    QString stored;
    try {
        stored = storedSettingValue(section, key, clear);
    } catch (const SealError &e) {
        module.ShowMessageForm(e.message());
        return false;
    }
    module.WriteConfigValue(section, key, stored);
    return true;
}

QString storedSmsPassword(TFSDM &module)
{
    // A SealError passes through to the caller; BulkSend catches it and ends the run before
    // anything is sent.
    return openSecret(module.ReadConfigValue(
        setting(smssettings::AccountSection), setting(smssettings::Password), QString()));
}

QString GatewayCodeText(const QString &answer)
{
    // The whole trimmed answer has to equal a code: "02" followed by a line feed is found, while a
    // longer answer that merely starts with 02 is taken as a result.
    const QString code = answer.trimmed();
    for (const auto &[c, text] : GatewayCodes)
        if (code == QString::fromUtf16(c))
            return QString::fromUtf16(text);
    return {};
}

QString FillSmsTemplate(const QString &xmlTemplate, const QList<QPair<QString, QString>> &values)
{
    QString xml = xmlTemplate;
    // Escaping keeps a value from breaking the XML around it: "A & B" goes in as "A &amp; B". A
    // placeholder the template does not contain is passed over without an error.
    for (const auto &[placeholder, value] : values)
        xml.replace(placeholder, value.toHtmlEscaped(), Qt::CaseSensitive);
    return xml;
}

QString SmsLogFileName(const QDateTime &start)
{
    // Counted on the local calendar, as the moment's own date and time read.
    const qint64 days = QDate(1899, 12, 30).daysTo(start.date());
    // Noon on 31 December 1899 is day 1 plus 43200000 ms, in all 129600000 ms; divided by 86400
    // that is 1500, so the name is SMS1500.Txt. Two starts within the same 86.4 seconds share a
    // name.
    const qint64 ms = days * 86400000 + start.time().msecsSinceStartOfDay();
    // Thousandths of a day: 86400 ms each.
    return u"SMS"_s + QString::number(ms / 86400) + u".Txt"_s;
}

SmsSending::SmsSending(TFSDM &module)
    : m_sdm(module)
{
    // The lambda holds this object's address, so a copy of the object would still open its log
    // through the original. The caller may put in another function, or an empty one to have
    // BulkSend skip the opening.
    openLog = [this](const QString &path) { m_sdm.OpenInNotepad(path); };
}

// Until this has run, both post switches are off and the addresses are empty, so the default
// gateway route would stop at its address test. Settings changed later take effect at the next
// call, except the provider, which Send reads itself.
void SmsSending::FormCreate()
{
    user.clear();
    password.clear();
    company.clear();
    gsmNumber.clear();
    credit.clear();
    messageLines.clear();
    originators.clear();
    originator.clear();
    const QString section = setting(smssettings::Section);
    auto read = [&](const char16_t *key, const QString &defaultValue) {
        return m_sdm.ReadConfigValue(section, setting(key), defaultValue);
    };
    // A switch is on for the exact text "1"; other values and a missing setting count as off.
    m_urlPostOn = read(smssettings::UrlPostOn, u"0"_s) == u"1"_s;
    m_xmlPostOn = read(smssettings::XmlPostOn, u"0"_s) == u"1"_s;
    m_urlPostAddress = read(smssettings::UrlPostAddress, setting(smssettings::DefaultApiAddress));
    m_urlCreditAddress
        = read(smssettings::UrlCreditAddress, setting(smssettings::DefaultApiAddress));
    m_messageTemplate
        = read(smssettings::MessageTemplate, setting(smssettings::DefaultMessageTemplate));
    m_creditTemplate
        = read(smssettings::CreditTemplate, setting(smssettings::DefaultCreditTemplate));
    m_serviceAddress
        = read(smssettings::ServiceAddress, setting(smssettings::DefaultServiceAddress));
    m_gatewayAddress
        = read(smssettings::GatewayAddress, setting(smssettings::DefaultGatewayAddress));
}

QString SmsSending::messageText() const
{
    QString text;
    // The last line gets its CR LF too: the lines "a" and "b" give "a\r\nb\r\n".
    for (const QString &line : messageLines)
        text += line + u"\r\n"_s;
    return text;
}

void SmsSending::requireSecureAddress(const QString &address)
{
    // The account's password never travels in clear, except to this computer.
    if (!vp::net::mayCarryCredentials(address))
        m_sdm.AbortWithMessage(
            u"Kullanıcı bilgileri yalnızca güvenli (https) adreslere gönderilir: "_s + address);
}

void SmsSending::log(const QString &line)
{
    // Without a bulk send there is no file name yet, and a single Send then leaves no line here.
    if (!logFileName.isEmpty())
        WriteActionLog(logFileName, line);
}

bool SmsSending::BulkSend(const QStringList &numbers)
{
    if (messageLines.isEmpty()) {
        m_sdm.ShowMessageForm(u"Lütfen mesajınızı giriniz"_s);
        return false;
    }
    if (!m_sdm.ConfirmMessage(u"Mesaj Seçili Tüm Kişilere Gönderilecektir"_s))
        return false;
    const QString account = setting(smssettings::AccountSection);
    // The account in the settings replaces whatever the form's user and company fields held.
    user = m_sdm.ReadConfigValue(
        account, setting(smssettings::User), setting(smssettings::DefaultUser));
    company = m_sdm.ReadConfigValue(
        account, setting(smssettings::Company), setting(smssettings::DefaultCompany));
    QString typed;
    try {
        typed = storedSmsPassword(m_sdm);
    } catch (const SealError &e) {
        // Entering the password again helps when the stored one cannot be opened, so only that
        // kind gets this advice; other kinds show their own text.
        m_sdm.ShowMessageForm(e.kind() == SealError::Kind::NotOpened
                ? u"Kayıtlı SMS şifresi çözülemedi; şifreyi yeniden girin."_s
                : e.message());
        return false;
    }
    // No stored password: the user types one for this run. It goes into the password member and is
    // not written to the settings. Cancelling ends the run before any request.
    if (typed.isEmpty()) {
        const QString caption = m_sdm.TranslateText(u"Şifre"_s);
        if (!m_sdm.ui().askPassword(caption, typed))
            return false;
    }
    password = typed;
    // Has to stand after the account is filled and before the loop: on the default gateway Send
    // refuses while credit or originator is empty, and this call takes both from the answer.
    GetCreditOriginator();
    // One name serves the whole run, so the numbers are logged below the message text written
    // next. The member keeps its value afterwards, and later single sends log to the same file.
    logFileName = SmsLogFileName(QDateTime::currentDateTime());
    WriteActionLog(logFileName, messageText());
    for (const QString &number : numbers) {
        if (number.isEmpty())
            continue;
        gsmNumber = number;
        Send();
    }
    if (openLog)
        openLog(vp::actionLogPath(logFileName));
    return true;
}

QString SmsSending::credentialsBody(const QString &root, int action) const
{
    QString xml;
    QXmlStreamWriter w(&xml);
    w.writeStartElement(root);
    // User and company travel as one value: user "ab" with company "12" is sent as "ab-12".
    w.writeTextElement(u"UserName"_s, user + u'-' + company);
    w.writeTextElement(u"PassWord"_s, password);
    w.writeTextElement(u"Action"_s, QString::number(action));
    // Action 0 is the send and needs the message elements; the credit query passes 4 and gets just
    // the account and the action. The writer escapes the texts, so they are passed in unescaped.
    if (action == 0) {
        w.writeTextElement(u"Mesgbody"_s, messageText());
        w.writeTextElement(u"Numbers"_s, gsmNumber);
        // The account's own originator is used: the element stays empty.
        w.writeTextElement(u"Originator"_s, QString());
        w.writeTextElement(u"SDate"_s, QString());
    }
    w.writeEndElement();
    return xml;
}

void SmsSending::GetCreditOriginator()
{
    if (user.isEmpty() || password.isEmpty() || company.isEmpty()) {
        m_sdm.ShowMessageForm(
            u"Bağlantı parametreleri eksik.Lütfen bilgilerinizi kontrol ediniz"_s);
        return;
    }
    // The URL switch is tested before the XML one, in the same order as in Send, so that the query
    // and the send agree when both are on.
    if (m_urlPostOn) {
        credit
            = PostUrlForm({ { u"apiNo"_s, u"2"_s }, { u"user"_s, user }, { u"pass"_s, password } });
        return;
    }
    if (m_xmlPostOn) {
        credit = PostXmlRequest(
            FillSmsTemplate(m_creditTemplate, { { u"[UNAME]"_s, user }, { u"[PWD]"_s, password } }),
            m_urlCreditAddress);
        return;
    }
    // Holds the text for the abort below and is changed once the answer has arrived, so that the
    // message tells a failed request from a failed reading.
    QString step = u"Sunucudan bilgi alınamıyor. (393)"_s;
    try {
        const QString result = SendGatewayRequest(credentialsBody(u"MainReportRoot"_s, 4));
        step = u"Rapor bilgisi işlenemiyor. (397)"_s;
        if (result.isEmpty())
            return;
        // The first line is the credit and each further line an originator. "250\nFIRM\nSHOP\n"
        // gives the credit 250, then reading goes on at position 4 and finds FIRM and SHOP. An
        // answer without a line feed is all credit, and the loop does not run.
        const qsizetype lf = result.indexOf(u'\n');
        credit = lf < 0 ? result : result.left(lf);
        qsizetype at = lf < 0 ? result.size() : lf + 1;
        while (at < result.size()) {
            const qsizetype next = result.indexOf(u'\n', at);
            // Text after the last line feed is no complete item.
            if (next < 0)
                break;
            originators << result.mid(at, next - at);
            at = next + 1;
        }
        // The first originator becomes the chosen one, which Send requires outside the XML route.
        if (!originators.isEmpty())
            originator = originators.first();
    } catch (const std::exception &) {
        m_sdm.AbortWithMessage(step);
    }
}

void SmsSending::Send()
{
    // The XML route does without company, credit and originator; user and password are needed on
    // every route.
    if (user.isEmpty() || password.isEmpty() || (!m_xmlPostOn && company.isEmpty())) {
        m_sdm.ShowMessageForm(u"Lütfen kullanıcı bilgilerinizi tam olarak giriniz"_s);
        return;
    }
    if (!m_xmlPostOn && (credit.isEmpty() || originator.isEmpty())) {
        m_sdm.ShowMessageForm(u"Lütfen \"Bilgileri İste\" butonuna basarak\n"_s
                              u"Kredi ve Originator bilgilerinizi ayarlayınız"_s);
        return;
    }
    if (messageLines.isEmpty()) {
        m_sdm.ShowMessageForm(u"Lütfen mesajınızı giriniz"_s);
        return;
    }
    if (gsmNumber.isEmpty()) {
        m_sdm.ShowMessageForm(u"Lütfen telefon numarasını giriniz"_s);
        return;
    }
    const QString message = messageText();
    // Read at each send and tested before the two post switches, so this provider wins over both.
    if (m_sdm.ReadConfigValue(
            setting(smssettings::Section), setting(smssettings::Provider), QString())
        == u"ttmesaj"_s) {
        // The number and the answer share one log line; after a refusal SendTtMesaj returns an
        // empty text and only the number and a space remain.
        log(gsmNumber + u' ' + SendTtMesaj(message, gsmNumber));
        return;
    }
    if (m_urlPostOn) {
        PostUrlForm({ { u"apiNo"_s, u"1"_s }, { u"user"_s, user }, { u"pass"_s, password },
            { u"mesaj"_s, message }, { u"numaralar"_s, gsmNumber }, { u"baslik"_s, originator } });
        return;
    }
    if (m_xmlPostOn) {
        PostXmlRequest(
            FillSmsTemplate(m_messageTemplate,
                { { u"[UNAME]"_s, user }, { u"[PWD]"_s, password }, { u"[KONU]"_s, company },
                    { u"[MESAJ]"_s, message }, { u"[TELNO]"_s, gsmNumber } }),
            m_urlPostAddress);
        log(gsmNumber);
        return;
    }
    try {
        SendGatewayRequest(credentialsBody(u"MainmsgBody"_s, 0));
    } catch (const std::exception &) {
        m_sdm.AbortWithMessage(QString());
    }
    log(gsmNumber);
}

QString SmsSending::SendTtMesaj(const QString &message, const QString &number)
{
    requireSecureAddress(m_serviceAddress);
    // Created for this one message; no client is passed in, so the service makes and owns its own
    // and both go when the method ends.
    std::unique_ptr<Service1Soap> service = GetService1Soap(false, m_serviceAddress);
    const QString answer
        = service->sendSingleSMS(user, password, number, message, company, u"0"_s, u"0"_s);
    if (answer.startsWith(u"WP:"_s)) {
        // A refusal: the number is logged without a result, and the user is told.
        m_sdm.ShowMessageForm(u"SMS gönderilemedi: "_s + number + u" "_s + answer);
        return {};
    }
    // The success mark is removed and the rest is kept for the log: "*OK*123" becomes "123".
    return QString(answer).remove(u"*OK*"_s);
}

QString SmsSending::PostUrlForm(const QList<QPair<QString, QString>> &fields)
{
    const QString address = m_urlPostAddress;
    requireSecureAddress(address);
    QByteArray body;
    for (const auto &[name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        // Names and values are encoded separately, so that an & or = in the message cannot start
        // another field: "a&b" is sent as a%26b.
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    vp::net::HttpRequestOptions options;
    options.timeoutMs = 5000;
    options.contentType = "application/x-www-form-urlencoded; charset=utf-8";
    const vp::net::HttpResponse r = vp::net::httpRequest(address, body, options);
    const QString failure = httpFailure(r);
    if (!failure.isEmpty())
        m_sdm.AbortWithMessage(u"<"_s + address + u"> Sayfa Açılamadı."_s + failure);
    return QString::fromUtf8(r.body);
}

QString SmsSending::PostXmlRequest(const QString &xml, const QString &address)
{
    requireSecureAddress(address);
    const QString logName = u"Sms_"_s + QDate::currentDate().toString(u"dd.MM.yy"_s) + u".log"_s;
    // The copy keeps neither the password nor the company code that opens the account with it.
    QString copy = xml;
    // The template holds the values in escaped form, so the search must use that form as well: the
    // password "a&b" stands there as "a&amp;b" and becomes seven asterisks. The request itself is
    // sent from xml, which stays unchanged.
    for (const QString &secret : { password, company }) {
        const QString escaped = secret.toHtmlEscaped();
        if (!escaped.isEmpty())
            copy.replace(escaped, QString(escaped.size(), u'*'));
    }
    // Written before the request, so that a send that fails still leaves its trace.
    WriteActionLog(logName, u"Gönderilen :"_s + copy);
    vp::net::HttpRequestOptions options;
    options.timeoutMs = 0;
    options.contentType = XmlContentType;
    const vp::net::HttpResponse r = vp::net::httpRequest(address, xml.toUtf8(), options);
    const QString failure = httpFailure(r);
    // Unlike the other routes, a failure leaves here as a runtime_error with the address and the
    // reason, which neither Send nor GetCreditOriginator catches on the XML route.
    if (!failure.isEmpty())
        throw std::runtime_error((address + u": "_s + failure).toStdString());
    const QString answer = QString::fromUtf8(r.body);
    WriteActionLog(logName, u"Sms Sonuç:"_s + answer);
    return answer;
}

QString SmsSending::SendGatewayRequest(const QString &xml)
{
    if (!QUrl(m_gatewayAddress).isValid() || m_gatewayAddress.isEmpty())
        m_sdm.AbortWithMessage(u"HTTP isteği yapılamadı. (283)"_s);
    requireSecureAddress(m_gatewayAddress);
    vp::net::HttpRequestOptions options;
    options.timeoutMs = 0;
    // The gateway takes its message as the body of a GET.
    options.method = "GET";
    options.contentType = XmlContentType;
    const vp::net::HttpResponse r = vp::net::httpRequest(m_gatewayAddress, xml.toUtf8(), options);
    // A missing answer and a bad status have messages of their own, so this test must come before
    // httpFailure, which reports both.
    if (!r.received)
        m_sdm.AbortWithMessage(u"Sorgu bilgisi gönderilemedi. (285)"_s);
    if (!httpFailure(r).isEmpty())
        m_sdm.AbortWithMessage(u"Dönüş bilgisi alınamadı. (287)"_s);
    const QString answer = QString::fromUtf8(r.body);
    const QString codeText = GatewayCodeText(answer);
    // A code is shown to the user and turned into an empty result, on which GetCreditOriginator
    // stops without touching credit or originators.
    if (!codeText.isEmpty()) {
        m_sdm.ShowMessageForm(codeText);
        return {};
    }
    return answer;
}

} // namespace vp::remote
