// The run-time translation of texts and messages from the set-up database's dictionary.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TFSDM;

namespace vp {

/// A dictionary key: equal to another when both are the same text, or both are non-empty and
/// equal without regard to ASCII letter case.
struct DictionaryKey
{
    QString text;
    friend bool operator==(const DictionaryKey &a, const DictionaryKey &b);
};
/// lookup3 (seed 0) of the UTF-16 bytes of the key with its ASCII letters upper-cased.
size_t qHash(const DictionaryKey &key, size_t seed = 0) noexcept;
/// Bob Jenkins' lookup3 hashlittle of a byte buffer.
quint32 lookup3Hash(const void *data, size_t length, quint32 initval);

/// A cache of key -> translation that remembers the order its keys came in.
class DictionaryCache
{
public:
    bool contains(const QString &key) const { return m_values.contains({ key }); }
    QString value(const QString &key) const { return m_values.value({ key }); }
    /// Adds the pair when the key is absent; true when it was added.
    bool add(const QString &key, const QString &translation);
    void set(const QString &key, const QString &translation);
    void clear();
    int size() const { return int(m_values.size()); }
    /// The first key, in the order of arrival, whose translation is exactly the text.
    QString keyOf(const QString &translation) const;

private:
    QHash<DictionaryKey, QString> m_values;
    QStringList m_order;
};

/// The translation engine of a shared data module. While it lives, the module's TranslateText
/// looks texts up through it. Every dictionary statement runs on the module's set-up connection.
class TranslationEngine
{
public:
    explicit TranslationEngine(TFSDM &module);
    ~TranslationEngine();
    TranslationEngine(const TranslationEngine &) = delete;
    TranslationEngine &operator=(const TranslationEngine &) = delete;

    /// The program name of the dictionary rows: "CORVANAV4", "POS" or "KVSV4" by module code.
    static void ModuleAppName(QString &name);
    /// True when the code is a language code that may name a dictionary column: letters only,
    /// and one of the dictionary's languages or a row of LANGCODE.
    bool isKnownLanguage(const QString &code);

    /// At login: adds the language's column when missing and fills the text cache. Throws
    /// vp::sql::SqlError (with the key of the row being read) when a row cannot be read, and for
    /// a language code that is not known.
    void LoadLanguageDictionary();
    /// The translation of a text (or a message); empty when there is none. A missing text is
    /// recorded in the dictionary once per run; a missing message is not.
    bool LookupTranslation(const QString &text, bool message, QString &translation);
    /// Records the text with the translation when it is not yet in the dictionary.
    void AddTranslation(const QString &text, bool message, const QString &translation);
    /// Inserts or updates the translation of a text.
    void SaveTranslation(const QString &text, bool message, const QString &translation);
    /// The folded key whose cached translation is the displayed text; the text itself otherwise.
    bool FindDictionaryKey(const QString &displayed, QString &key) const;

    const DictionaryCache &textCache() const { return m_texts; }
    const DictionaryCache &messageCache() const { return m_messages; }
    TFSDM &module() { return m_module; }

private:
    QString language() const;
    bool translating() const;
    /// The language as a column name, checked before it reaches SQL text.
    QString languageColumn();
    QString literal(const QString &text) const;
    DictionaryCache &cacheOf(bool message) { return message ? m_messages : m_texts; }

    TFSDM &m_module;
    DictionaryCache m_texts;
    DictionaryCache m_messages;
    QString m_checkedLanguage;
};

} // namespace vp
