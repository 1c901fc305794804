/*
 * Translates program texts through the LANGDICT table, with two in-memory caches in front of it.
 * Ordinary texts (TYPE 0) are loaded together by LoadLanguageDictionary, and one that is still
 * unknown is entered with an empty translation; messages (TYPE 1) are fetched when first needed.
 * Keys are folded by FoldTurkishLetters before they are looked up, and the caches compare them
 * without regard to ASCII case. Nearly all of it depends on translating(), so with Turkish or no
 * language set, lookups hand the text back and nothing is written.
 */
#include "forms/translationengine.h"

#include "core/loginstate.h"
#include "core/programidentity.h"
#include "core/setuptables.h"
#include "core/sqlquote.h"
#include "core/textutils.h"
#include "core/tfsdm.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // Changes a to z only, so "aş" becomes "Aş". The result depends on no locale, which equality
    // and hashing of keys both rely on.
    QString asciiUpper(const QString &text)
    {
        QString t = text;
        for (QChar &c : t)
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - 32);
        return t;
    }

    // Rotates left. k must lie between 1 and 31, since a shift by 32 is undefined; the calls below
    // pass 4 to 25.
    inline quint32 rot(quint32 x, int k) { return (x << k) | (x >> (32 - k)); }

} // namespace

// Keys are equal when they differ only in ASCII case. This must stay in step with qHash: both go
// through asciiUpper, otherwise equal keys could land in different buckets and not be found.
bool operator==(const DictionaryKey &a, const DictionaryKey &b)
{
    if (a.text == b.text)
        return true;
    if (a.text.isEmpty() || b.text.isEmpty() || a.text.size() != b.text.size())
        return false;
    return asciiUpper(a.text) == asciiUpper(b.text);
}

// The lookup3 hash, read byte by byte with the low byte first, so the result depends neither on
// the alignment of the data nor on the byte order of the machine.
quint32 lookup3Hash(const void *data, size_t length, quint32 initval)
{
    const auto *k = static_cast<const quint8 *>(data);
    quint32 a, b, c;
    a = b = c = 0xdeadbeefu + quint32(length) + initval;
    // Stops at 12 and not at 0, so that the last block, even a full one, goes through the final
    // mixing below instead of this one.
    while (length > 12) {
        a += k[0] + (quint32(k[1]) << 8) + (quint32(k[2]) << 16) + (quint32(k[3]) << 24);
        b += k[4] + (quint32(k[5]) << 8) + (quint32(k[6]) << 16) + (quint32(k[7]) << 24);
        c += k[8] + (quint32(k[9]) << 8) + (quint32(k[10]) << 16) + (quint32(k[11]) << 24);
        a -= c;
        a ^= rot(c, 4);
        c += b;
        b -= a;
        b ^= rot(a, 6);
        a += c;
        c -= b;
        c ^= rot(b, 8);
        b += a;
        a -= c;
        a ^= rot(c, 16);
        c += b;
        b -= a;
        b ^= rot(a, 19);
        a += c;
        c -= b;
        c ^= rot(b, 4);
        b += a;
        length -= 12;
        k += 12;
    }
    // Between 1 and 12 bytes are left, and each case falls through to add the lower ones. A key of
    // 15 characters is 30 bytes: two rounds leave 6, so the entry is case 6, which fills b from
    // k[5] and k[4] and then a from k[3] down to k[0].
    switch (length) {
    case 12:
        c += quint32(k[11]) << 24;
        [[fallthrough]];
    case 11:
        c += quint32(k[10]) << 16;
        [[fallthrough]];
    case 10:
        c += quint32(k[9]) << 8;
        [[fallthrough]];
    case 9:
        c += k[8];
        [[fallthrough]];
    case 8:
        b += quint32(k[7]) << 24;
        [[fallthrough]];
    case 7:
        b += quint32(k[6]) << 16;
        [[fallthrough]];
    case 6:
        b += quint32(k[5]) << 8;
        [[fallthrough]];
    case 5:
        b += k[4];
        [[fallthrough]];
    case 4:
        a += quint32(k[3]) << 24;
        [[fallthrough]];
    case 3:
        a += quint32(k[2]) << 16;
        [[fallthrough]];
    case 2:
        a += quint32(k[1]) << 8;
        [[fallthrough]];
    case 1:
        a += k[0];
        break;
    // Reached only when the data was empty from the start, because the loop never leaves 0 bytes.
    case 0:
        return c;
    }
    c ^= b;
    c -= rot(b, 14);
    a ^= c;
    a -= rot(c, 11);
    b ^= a;
    b -= rot(a, 25);
    c ^= b;
    c -= rot(b, 16);
    a ^= c;
    a -= rot(c, 4);
    b ^= a;
    b -= rot(a, 14);
    c ^= b;
    c -= rot(b, 24);
    return c;
}

size_t qHash(const DictionaryKey &key, size_t seed) noexcept
{
    const QString upper = asciiUpper(key.text);
    QByteArray bytes;
    bytes.reserve(upper.size() * 2);
    // Writes each UTF-16 unit low byte first, so "AB" becomes the bytes 41 00 42 00 in hexadecimal
    // on any machine.
    for (const QChar c : upper) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return lookup3Hash(bytes.constData(), size_t(bytes.size()), 0) ^ seed;
}

// The first entry wins: a key already present, also in other ASCII case, keeps its translation and
// the result is false. m_order grows only together with m_values, so each key stands in it once.
bool DictionaryCache::add(const QString &key, const QString &translation)
{
    if (m_values.contains({ key }))
        return false;
    m_values.insert({ key }, translation);
    m_order.append(key);
    return true;
}

// Unlike add, replaces an existing translation. The key keeps its first spelling and its place in
// the order, which decides what keyOf finds.
void DictionaryCache::set(const QString &key, const QString &translation)
{
    if (!add(key, translation))
        m_values[{ key }] = translation;
}

void DictionaryCache::clear()
{
    m_values.clear();
    m_order.clear();
}

// Searches in the order of adding, so when two keys share a translation the earlier one is
// returned. The comparison is exact, including case, and the cost grows with the size of the
// cache.
QString DictionaryCache::keyOf(const QString &translation) const
{
    for (const QString &key : m_order)
        if (m_values.value({ key }) == translation)
            return key;
    return {};
}

TranslationEngine::TranslationEngine(TFSDM &module)
    : m_module(module)
{
    // TranslateText also serves the error routine: a dictionary that cannot be reached must not
    // turn a message into a second failure, so the text is shown as designed and the error traced.
    m_module.setTranslationLookup([this](const QString &text, bool message) {
        // The bool result is not needed: an empty string stands for "no translation", and when
        // translation is off the text itself comes back.
        QString translation;
        try {
            LookupTranslation(text, message, translation);
        } catch (const vp::sql::SqlError &error) {
            m_module.AddSqlTrace(u"Translate : "_s + error.message());
            translation.clear();
        }
        return translation;
    });
}

// The installed function holds this object's address, so it must be taken out before the object
// goes. The module therefore has to outlive the engine.
TranslationEngine::~TranslationEngine() { m_module.setTranslationLookup({}); }

// Picks the APPNAME under which ordinary texts are kept apart per program. A module code not
// listed gives an empty name.
void TranslationEngine::ModuleAppName(QString &name)
{
    switch (vp::programIdentity().moduleCode) {
    case 1:
        name = u"CORVANAV4"_s;
        break;
    case 8:
        name = u"POS"_s;
        break;
    case 16:
        name = u"KVSV4"_s;
        break;
    default:
        name.clear();
    }
}

QString TranslationEngine::language() const
{
    return vp::loginState().language.trimmed().toUpper();
}

// Needs the login flag and a usable code together: the flag with an empty code or with "TR" still
// means no translation.
bool TranslationEngine::translating() const
{
    const QString lang = language();
    return vp::loginState().notTurkish && !lang.isEmpty() && lang != u"TR"_s;
}

// The code becomes a column name, which cannot be written as a quoted value, so its form is
// checked before any query: two or three letters A to Z after upper-casing. The built-in list is
// asked next, and the LANGCODE table only for a code that is not in it.
bool TranslationEngine::isKnownLanguage(const QString &code)
{
    const QString upper = code.toUpper();
    if (upper.size() < 2 || upper.size() > 3)
        return false;
    for (const QChar c : upper)
        if (c < u'A' || c > u'Z')
            return false;
    if (vp::tables::langdictLanguages().contains(upper))
        return true;
    if (!m_module.DBSetup.tableExists(u"LANGCODE"_s))
        return false;
    return m_module.DBSetup
               .scalar(
                   u"SELECT COUNT(*) FROM LANGCODE WHERE UPPER(LANGCODE) = "_s + SqlQuote(upper))
               .toInt()
        > 0;
}

// Every caller here tests translating() first, so the code is not empty. An unknown code throws
// SqlError, which the lookup function set in the constructor catches; direct callers must expect
// it.
QString TranslationEngine::languageColumn()
{
    const QString lang = language();
    if (lang != m_checkedLanguage) {
        if (!isKnownLanguage(lang))
            throw vp::sql::SqlError(u"Bilinmeyen dil kodu : "_s + lang);
        // Remembered only after the check succeeded, so a good code is checked once until the
        // language changes, while an unknown one fails on each call.
        m_checkedLanguage = lang;
    }
    return u'[' + lang + u']';
}

QString TranslationEngine::literal(const QString &text) const
{
    // Without the N prefix SQL Server stores the text in the database's code page.
    const bool unicode = m_module.DBSetup.dialect().engine() == vp::sql::Engine::SqlServer;
    return (unicode ? u"N"_s : QString()) + SqlQuote(text);
}

void TranslationEngine::LoadLanguageDictionary()
{
    if (!translating())
        return;
    const QString column = languageColumn();
    TCorvanaDB &c = m_module.DBSetup;
    // languageColumn() has already accepted the code, so a new language gets its column here,
    // before the SELECT below names it.
    if (!c.columnExists(u"LANGDICT"_s, language()))
        c.addColumn(u"LANGDICT"_s, language(), u"NVARCHAR(500)"_s);

    QString app;
    ModuleAppName(app);
    m_texts.clear();
    // Takes this program's rows and those without APPNAME, leaving out empty translations. The
    // sort matters: when two TR values fold to the same key, add keeps the one that comes first.
    QSqlQuery q = c.query(u"SELECT TR, "_s + column + u" FROM LANGDICT WHERE (APPNAME = "_s
        + literal(app) + u" OR APPNAME IS NULL) AND [TYPE] = 0 AND ISNULL("_s + column
        + u",'') <> '' ORDER BY TR"_s);
    while (q.next()) {
        const QString tr = q.value(0).toString();
        const QVariant translation = q.value(1);
        // A NULL would arrive as a valid but null QVariant; an invalid one means the value could
        // not be read, so the load stops and names the row's text.
        if (!translation.isValid())
            throw vp::sql::SqlError(q.lastError().text() + u'\r' + tr);
        m_texts.add(FoldTurkishLetters(tr), translation.toString());
    }
    // Messages may belong to the previous language, so they are dropped and fetched again on
    // demand.
    m_messages.clear();
}

// Looks in the cache first, then treats the kinds differently: a message is queried, an ordinary
// text is recorded as missing. True means that a translation that is not blank was found; on
// false, translation holds the text itself only when translation is off.
bool TranslationEngine::LookupTranslation(const QString &text, bool message, QString &translation)
{
    translation = text;
    if (!translating())
        return false;
    translation.clear();
    const QString key = FoldTurkishLetters(text);
    if (key.isEmpty())
        return false;
    DictionaryCache &cache = cacheOf(message);
    // An entry with an empty translation also ends the search here, which keeps a known but
    // untranslated text from reaching the database on every display.
    if (cache.contains(key)) {
        translation = cache.value(key);
        return !translation.trimmed().isEmpty();
    }
    if (message) {
        // There is no APPNAME condition, so messages are shared between programs. One without a
        // translation is neither cached nor entered, and the next call asks again.
        const QString column = languageColumn();
        QSqlQuery q = m_module.DBSetup.query(u"SELECT TR, "_s + column
            + u" FROM LANGDICT WHERE TR = "_s + literal(key) + u" AND [TYPE] = 1 AND ISNULL("_s
            + column + u",'') <> '' ORDER BY TR"_s);
        while (q.next()) {
            const QString tr = q.value(0).toString();
            if (m_messages.add(tr, q.value(1).toString()))
                translation = q.value(1).toString();
        }
        return !translation.trimmed().isEmpty();
    }
    m_module.AddSqlTrace(SqlQuote(key) + u" no in dictionary !"_s);
    // Enters the text with an empty translation and caches that, so the next lookup of the same
    // text stops at the cache.
    AddTranslation(key, false, QString());
    return false;
}

// Adds without overwriting: a row found by the count stays as it is, and the cache entry is
// likewise made only when the key is new.
void TranslationEngine::AddTranslation(
    const QString &text, bool message, const QString &translation)
{
    if (text.isEmpty() || !translating())
        return;
    if (text.contains(u"Ekle"_s))
        m_module.AddSqlTrace(text);
    const QString key = FoldTurkishLetters(text);
    m_module.AddSqlTrace(u"Add Translation :"_s + key);
    if (key.trimmed().isEmpty())
        return;
    const QString column = languageColumn();
    const QString type = message ? u"1"_s : u"0"_s;
    QString app;
    ModuleAppName(app);
    TCorvanaDB &c = m_module.DBSetup;
    // Checked first and inserted then: the same steps run on every engine.
    QString exists;
    QString insert;
    if (message) {
        // A message also counts as present when it equals a stored translation, so a message
        // passed in already translated makes no second row.
        exists = u"SELECT COUNT(*) FROM [LANGDICT] WHERE [TYPE]="_s + type + u" AND ([TR] = "_s
            + literal(key) + u" OR "_s + column + u"="_s + literal(key) + u')';
        insert = u"INSERT INTO [LANGDICT] ([TYPE],TR,"_s + column + u") VALUES ("_s + type + u','
            + literal(key) + u',' + literal(translation) + u')';
    } else {
        exists = u"SELECT COUNT(*) FROM [LANGDICT] WHERE [APPNAME] = "_s + literal(app)
            + u" AND [TYPE]="_s + type + u" AND [TR] = "_s + literal(key);
        insert = u"INSERT INTO [LANGDICT] (APPNAME,[TYPE],TR,"_s + column + u") VALUES ("_s
            + literal(app) + u',' + type + u',' + literal(key) + u',' + literal(translation) + u')';
    }
    // The order of the two conditions matters: the INSERT runs only when the count is 0.
    if (c.scalar(exists).toInt() == 0 && c.execute(insert) > 0)
        m_module.AddSqlTrace(u"Add Translation :"_s + key);
    cacheOf(message).add(key, translation);
}

// The overwriting counterpart of AddTranslation: it inserts or updates the row and replaces the
// cached value. A blank translation is ignored, so this cannot be used to erase one.
void TranslationEngine::SaveTranslation(
    const QString &text, bool message, const QString &translation)
{
    if (text.isEmpty() || !translating())
        return;
    if (text.contains(u"Ekle"_s))
        m_module.AddSqlTrace(text);
    const QString key = FoldTurkishLetters(text);
    if (translation.trimmed().isEmpty() || key.trimmed().isEmpty())
        return;
    const QString column = languageColumn();
    const QString type = message ? u"1"_s : u"0"_s;
    QString app;
    ModuleAppName(app);
    const QString k = literal(key);
    const QString t = literal(translation);
    // Ends in AND so that it can be put in front of the TYPE condition in both statements below;
    // for messages it is empty, as their rows are written without an APPNAME.
    const QString appCondition
        = message ? QString() : u"[APPNAME] = "_s + literal(app) + u" AND "_s;
    TCorvanaDB &c = m_module.DBSetup;
    int affected = 0;
    const bool exists
        = c.scalar(u"SELECT COUNT(*) FROM [LANGDICT] WHERE "_s + appCondition + u"[TYPE]="_s + type
               + u" AND ([TR] = "_s + k + u" OR "_s + column + u"="_s + k + u')')
              .toInt()
        > 0;
    if (!exists)
        affected = c.execute(message ? u"INSERT INTO [LANGDICT] ([TYPE],TR,"_s + column
                    + u") VALUES ("_s + type + u',' + k + u',' + t + u')'
                                     : u"INSERT INTO [LANGDICT] (APPNAME,[TYPE],TR,"_s + column
                    + u") VALUES ("_s + literal(app) + u',' + type + u',' + k + u',' + t + u')');
    else
        affected = c.execute(u"UPDATE LANGDICT SET "_s + column + u" = "_s + t + u" WHERE "_s
            + appCondition + u"[TYPE]="_s + type + u" AND TR = "_s + k);
    if (affected > 0)
        m_module.AddSqlTrace(u"Add Translation :"_s + key);
    cacheOf(message).set(key, translation);
}

// Goes back from a displayed text to its dictionary key, among the ordinary texts only. The key
// found is the folded form, not the text as designed; without a match, key holds the displayed
// text.
bool TranslationEngine::FindDictionaryKey(const QString &displayed, QString &key) const
{
    key = displayed;
    if (!translating())
        return false;
    const QString found = m_texts.keyOf(displayed);
    if (found.isEmpty())
        return false;
    key = found;
    return true;
}

} // namespace vp
