// The online translation services: the Google Translate REST service (v2) and the Microsoft
// Translator HTTP service (v2), the rules of the translation window "Auto Translate" and the
// machine translation of dictionary rows.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <stdexcept>

class QIODevice;
class TDDSet;
class TFSDM;

namespace vp {

/// Where the services live and how they are reached; all of it settings of section "Sistem".
/// The credentials are secret settings: their values never reach a trace.
namespace translationsettings {
    inline constexpr char16_t Section[] = u"Sistem";
    inline constexpr char16_t GoogleHost[] = u"Google Translate Host";
    inline constexpr char16_t GoogleKey[] = u"Google Translate API Key";
    inline constexpr char16_t MsHost[] = u"Microsoft Translator Host";
    inline constexpr char16_t MsAppId[] = u"Microsoft Translator App Id";
    inline constexpr char16_t DefaultGoogleHost[] = u"https://translation.googleapis.com";
    inline constexpr char16_t DefaultMsHost[] = u"https://api.microsofttranslator.com";
}

/// The body of an HTTP GET decoded as UTF-8; empty when nothing arrives.
QString HttpGetText(const QString &url);
/// Writes the body of an HTTP GET into the stream (nothing when nothing arrives).
void HttpGetToStream(const QString &url, QIODevice &stream);

/// True when a credential may be sent to the host: an https address, or one on this computer.
bool mayCarryCredential(const QString &host);

/// The Google request's path and query; `key` is left out of the traced copy by passing it empty.
QString googleTranslateRequest(
    const QString &key, const QString &source, const QString &target, const QString &text);
/// The translation in a Google answer: what follows the first `"translatedText": "` up to the next
/// double quote, as it stands; empty without the marker.
QString googleTranslationFromAnswer(const QString &answer);

/// Translates the text with the Google service; empty when a language is empty, the text is blank,
/// or the request or its answer fails.
QString GoogleTranslateText(
    TFSDM &module, const QString &source, const QString &target, const QString &text);

/// The answer of the Microsoft service was not XML.
class TranslationXmlError : public std::runtime_error
{
public:
    explicit TranslationXmlError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

/// The Microsoft request's path and query, every value percent-encoded.
QString msTranslateRequest(
    const QString &appId, const QString &text, const QString &source, const QString &target);
/// The text content of the answer's root element; throws TranslationXmlError with the translated
/// "Error in Xml Data %s" when the answer is not XML.
QString msTranslationFromAnswer(TFSDM &module, const QString &answer);
/// Translates the text with the Microsoft service; throws TranslationXmlError when the answer is
/// not XML (a failed connection gives an empty answer, which is not).
QString MsTranslateText(
    TFSDM &module, const QString &text, const QString &source, const QString &target);

// ---------------------------------------------------------------------------------------------
// The window "Auto Translate"

/// The translator chosen in the window.
enum class Translator { Google = 0, Bind = 1 };

/// The languages of LANGCODE in the set-up database: code and name, by name.
QList<QPair<QString, QString>> translationLanguages(TFSDM &module);
/// Adds LANGCODE "TR", "TURKISH" when no code begins with "TR". True when the row was added.
bool ensureTurkishLanguage(TFSDM &module);

/// "Translate ->": what goes to the translation box. An empty phrase gives an empty text and
/// nothing is asked; a missing language stops with its message (vp::SilentAbort). "Bind" always
/// translates from "TR"; `status` gets the status text before the request. An empty result
/// gives the phrase itself.
QString translatePhrase(TFSDM &module, Translator translator, const QString &phrase,
    const QString &source, const QString &target,
    const std::function<void(const QString &)> &status = {});

// ---------------------------------------------------------------------------------------------
// The dictionary

/// Abandons the machine translation of the dictionary with "Login olurken lütfen yabancı bir dil
/// seçiniz" while the login language is empty or "TR".
void requireTranslationLanguage(TFSDM &module);

/// "Seçili Olanları Google'dan Çevir" for the current row of the dictionary: when its column of
/// the login language is empty, the Google translation of its TR (from "TR") is written there.
/// True when the row was written; nothing is asked in Turkish.
bool translateDictionaryRow(TFSDM &module, TDDSet &dictionary);

} // namespace vp
