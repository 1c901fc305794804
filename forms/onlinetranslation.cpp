/*
 * Translates phrases through two web services and fills the dictionary column of the login
 * language. translatePhrase picks the service for a single phrase, while translateDictionaryRow
 * goes straight to Google. For both services the host and key come from the settings, the key is
 * sent only to a host that mayCarryCredential accepts, and the translation is taken out of the
 * answer as plain text. They differ on failure: the Google path returns an empty text, the
 * Microsoft path throws TranslationXmlError.
 */
#include "forms/onlinetranslation.h"

#include "core/loginstate.h"
#include "core/tddset.h"
#include "core/tfsdm.h"
#include "platform/net/httpget.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUrl>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    QString encoded(const QString &value)
    {
        return QString::fromLatin1(QUrl::toPercentEncoding(value));
    }

    QString setting(TFSDM &module, const char16_t *key, const QString &defaultValue = {})
    {
        return module.ReadConfigValue(QString::fromUtf16(translationsettings::Section),
            QString::fromUtf16(key), defaultValue);
    }

    QString hostOf(TFSDM &module, const char16_t *key, const char16_t *defaultValue)
    {
        QString host = setting(module, key, QString::fromUtf16(defaultValue)).trimmed();
        // The request paths begin with a slash, so "host//" is cut to "host" to avoid a double
        // one.
        while (host.endsWith(u'/'))
            host.chop(1);
        return host;
    }

    QByteArray httpBody(const QString &url)
    {
        net::HttpGetOptions options;
        options.timeoutMs = 30000;
        const net::HttpResponse response = net::httpGet(url, options);
        // A failed request and an empty answer look the same to callers: both are empty bytes.
        return response.received ? response.body : QByteArray();
    }

} // namespace

QString HttpGetText(const QString &url) { return QString::fromUtf8(httpBody(url)); }

void HttpGetToStream(const QString &url, QIODevice &stream)
{
    const QByteArray body = httpBody(url);
    if (!body.isEmpty())
        stream.write(body);
}

// Decides whether a key may be sent to this host: https to any host, plain http only to this
// computer. The setting must include its scheme; a bare "localhost" parses with an empty host and
// is refused.
bool mayCarryCredential(const QString &host)
{
    const QUrl url(host);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0)
        return true;
    if (url.scheme().compare(u"http"_s, Qt::CaseInsensitive) != 0)
        return false;
    const QString name = url.host();
    if (name.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    // Anchored at both ends, so a longer domain name that merely starts with 127 does not count as
    // this computer.
    static const QRegularExpression loopback(u"^127\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"_s);
    return name == u"::1"_s || loopback.match(name).hasMatch();
}

QString googleTranslateRequest(
    const QString &key, const QString &source, const QString &target, const QString &text)
{
    QString phrase = text;
    phrase.remove(u'%');
    // The languages are encoded too: a code can never add keys to the query.
    return u"/language/translate/v2?format=text&key="_s + encoded(key) + u"&source="_s
        + encoded(source) + u"&target="_s + encoded(target) + u"&q="_s + encoded(phrase);
}

QString googleTranslationFromAnswer(const QString &answer)
{
    // The answer is searched as text, not parsed as JSON, so the marker must match down to the
    // single space after the colon. From "translatedText": "Hallo" the result is Hallo; without
    // the marker it is empty.
    static const QString marker = u"\"translatedText\": \""_s;
    const qsizetype at = answer.indexOf(marker);
    if (at < 0)
        return {};
    const qsizetype from = at + marker.size();
    const qsizetype end = answer.indexOf(u'"', from);
    return end < 0 ? answer.mid(from) : answer.mid(from, end - from);
}

QString GoogleTranslateText(
    TFSDM &module, const QString &source, const QString &target, const QString &text)
{
    if (source.isEmpty() || target.isEmpty() || text.trimmed().isEmpty())
        return {};
    // Settings, trace and request all sit inside the try, so a standard exception from them ends
    // as an empty result.
    try {
        const QString host = hostOf(
            module, translationsettings::GoogleHost, translationsettings::DefaultGoogleHost);
        const QString key = setting(module, translationsettings::GoogleKey);
        // Traced with an empty key, so the request can be followed without the key landing in the
        // trace.
        module.AddSqlTrace(host + googleTranslateRequest({}, source, target, text));
        // The key never travels in the clear to another computer.
        if (!mayCarryCredential(host))
            return {};
        return googleTranslationFromAnswer(
            HttpGetText(host + googleTranslateRequest(key, source, target, text)));
    } catch (const std::exception &) {
        return {};
    }
}

TranslationXmlError::TranslationXmlError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

QString msTranslateRequest(
    const QString &appId, const QString &text, const QString &source, const QString &target)
{
    return u"/v2/Http.svc/Translate?appId="_s + encoded(appId) + u"&text="_s + encoded(text)
        + u"&from="_s + encoded(source) + u"&to="_s + encoded(target);
}

QString msTranslationFromAnswer(TFSDM &module, const QString &answer)
{
    QXmlStreamReader reader(answer);
    QString text;
    bool root = false;
    while (!reader.atEnd()) {
        reader.readNext();
        // Stopping here keeps entity declarations from being used; the raised error becomes the
        // exception below.
        if (reader.isDTD()) {
            reader.raiseError(u"DTD is not allowed"_s);
            break;
        }
        if (reader.isStartElement() && !root) {
            root = true;
            // Takes the text of the root and its children and leaves the reader at the root's end
            // tag. The loop then runs on, so broken XML after the root is still reported.
            text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    if (!reader.hasError() && !root)
        reader.raiseError(u"No root element"_s);
    if (reader.hasError()) {
        const QString error = reader.errorString() + u" (line "_s
            + QString::number(reader.lineNumber()) + u", column "_s
            + QString::number(reader.columnNumber()) + u')';
        throw TranslationXmlError(module.TranslateFormat(u"Error in Xml Data %s"_s, { error }));
    }
    return text;
}

QString MsTranslateText(
    TFSDM &module, const QString &text, const QString &source, const QString &target)
{
    const QString host
        = hostOf(module, translationsettings::MsHost, translationsettings::DefaultMsHost);
    // Stays empty when the host is refused or the request fails. An empty answer is not
    // well-formed XML, so the parse below throws instead of returning an empty translation.
    QString answer;
    if (mayCarryCredential(host)) {
        const QString appId = setting(module, translationsettings::MsAppId);
        QBuffer stream;
        stream.open(QIODevice::WriteOnly);
        HttpGetToStream(host + msTranslateRequest(appId, text, source, target), stream);
        answer = QString::fromUtf8(stream.data());
    }
    return msTranslationFromAnswer(module, answer);
}

QList<QPair<QString, QString>> translationLanguages(TFSDM &module)
{
    QList<QPair<QString, QString>> languages;
    QSqlQuery q
        = module.DBSetup.query(u"SELECT LANGCODE, LANGNAME FROM LANGCODE ORDER BY LANGNAME"_s);
    while (q.next())
        languages.append({ q.value(0).toString().trimmed(), q.value(1).toString() });
    return languages;
}

bool ensureTurkishLanguage(TFSDM &module)
{
    // The prefix match is case-sensitive: a code such as TR-TR also counts, and then nothing is
    // inserted.
    for (const auto &language : translationLanguages(module))
        if (language.first.startsWith(u"TR"_s))
            return false;
    module.DBSetup.execute(u"INSERT INTO LANGCODE (LANGCODE, LANGNAME) VALUES ('TR', 'TURKISH')"_s);
    return true;
}

QString translatePhrase(TFSDM &module, Translator translator, const QString &phrase,
    const QString &source, const QString &target,
    const std::function<void(const QString &)> &status)
{
    if (phrase.isEmpty())
        return {};
    if (source.isEmpty())
        module.ShowMessageAndAbort(u"Hangi Dilden Çevirileceğini Seçiniz!"_s);
    if (target.isEmpty())
        module.ShowMessageAndAbort(u"Hangi Dile Çevirileceğini Seçiniz!"_s);
    QString result;
    if (translator == Translator::Bind) {
        if (status)
            status(u"İnternetten çevriliyor..."_s);
        // Mind the argument order: here the phrase comes before the languages, in the Google call
        // after them.
        result = MsTranslateText(module, phrase, u"TR"_s, target);
    } else {
        result = GoogleTranslateText(module, source, target, phrase);
    }
    // An empty result gives the phrase back, so a failed Google request leaves the text as it was.
    return result.isEmpty() ? phrase : result;
}

void requireTranslationLanguage(TFSDM &module)
{
    const QString language = loginState().language.trimmed();
    if (language.isEmpty() || language.compare(u"TR"_s, Qt::CaseInsensitive) == 0)
        module.AbortWithMessage(u"Login olurken lütfen yabancı bir dil seçiniz"_s);
}

bool translateDictionaryRow(TFSDM &module, TDDSet &dictionary)
{
    const QString language = loginState().language.trimmed().toUpper();
    if (language.isEmpty() || language == u"TR"_s)
        return false;
    // Dictionary columns are named by language code, DE for example. Only a null or empty column
    // is filled, so a translation already entered is kept.
    TDDField *column = dictionary.findField(language);
    if (!column || !(column->IsNull() || column->AsString().isEmpty()))
        return false;
    const QString translation = GoogleTranslateText(
        module, u"TR"_s, language, dictionary.fieldByName(u"TR"_s).AsString());
    if (translation.isEmpty())
        return false;
    // Editing starts only once there is a translation, so a failed request leaves the row
    // untouched.
    dictionary.edit();
    dictionary.findField(language)->setValue(translation);
    dictionary.post();
    return true;
}

} // namespace vp
