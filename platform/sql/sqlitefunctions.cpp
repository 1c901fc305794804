/*
 * Gives SQLite text functions written in C++: a reversal, a folding of Turkish keys and a LIKE
 * that compares letters by Turkish rules. SQLite calls the wrappers, which answer NULL for a NULL
 * argument and otherwise convert the arguments, do the work and hand the result back. For LIKE,
 * the pattern is first compiled into items, which are then run over the UTF-8 text; SQLite may
 * keep the compiled pattern from row to row. C++ callers reach the same compiler and matcher
 * through turkishLike, so both sides share one set of rules. Registration has to come before the
 * first statement that uses the functions.
 */
#include "platform/sql/sqlitefunctions.h"

#include <QList>

#include <sqlite3.h>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace vp::sql {

// Goes through the text one UTF-16 unit at a time, the switch taking the Turkish letters and "&",
// toUpper the rest. "Işık&çi" becomes "ISIKCI". The cut to 1000 comes last, so a removed "&" does
// not count towards it.
QString engCapital(const QString &text)
{
    QString r;
    r.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'Ç':
        case u'ç':
            r += u'C';
            break;
        case u'Ş':
        case u'ş':
            r += u'S';
            break;
        case u'Ğ':
        case u'ğ':
            r += u'G';
            break;
        case u'Ö':
        case u'ö':
            r += u'O';
            break;
        case u'Ü':
        case u'ü':
            r += u'U';
            break;
        case u'İ':
        case u'ı':
        case u'i':
            r += u'I';
            break;
        case u'&':
            break;
        default:
            r += c.toUpper();
            break;
        }
    }
    // The server function holds its work text in 1000 characters.
    r.truncate(1000);
    return r;
}

namespace {

    // Gives the form in which two letters are compared. "i" must leave the ASCII branch as U+0130,
    // or it would equal "I"; "ı" becomes the plain "I", which the ASCII branch returns unchanged.
    char32_t turkishFold(char32_t c)
    {
        if (c < 0x80) {
            if (c == U'i')
                return U'\u0130';
            return c >= U'a' && c <= U'z' ? c - 32 : c;
        }
        if (c == U'\u0131')
            return U'I';
        return QChar::toUpper(c);
    }

    /// The next code point of UTF-8 text; a broken sequence counts as one U+FFFD.
    char32_t nextCodePoint(const unsigned char *&p, const unsigned char *end)
    {
        const unsigned c = *p++;
        if (c < 0x80)
            return c;
        // The lead byte tells how many continuation bytes follow. A continuation byte in the lead
        // position (0x80 to 0xBF) has none and becomes U+FFFD by itself.
        const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra == 0)
            return U'\uFFFD';
        // Keeps the payload bits of the lead byte. For "ş" (C5 9F), extra is 1: 0xC5 & 0x1F is 5,
        // and 5 shifted left by 6 with 0x1F added gives U+015F.
        char32_t cp = c & (0x3F >> extra);
        for (int k = 0; k < extra; ++k) {
            // The byte that breaks the sequence is not consumed and starts the next code point.
            // The lead byte is already behind p, so loops over the text still advance.
            if (p >= end || (*p & 0xC0) != 0x80)
                return U'\uFFFD';
            cp = (cp << 6) | (*p++ & 0x3F);
        }
        return cp;
    }

    struct PatternItem
    {
        enum Kind : quint8 { Plain, One, Any };
        Kind kind;
        // The folded character of a Plain item; 0 for the wildcards.
        char32_t c;
    };

    /// A LIKE pattern read once: plain characters folded, runs of "%" joined. Not valid when it
    /// ends with its escape character (it then matches nothing).
    struct LikePattern
    {
        std::vector<PatternItem> items;
        // The escape character the pattern was compiled with, 0 for none. likeFunction compares it
        // before using a kept pattern again.
        char32_t escape = 0;
        bool valid = true;
    };

    // With "!" as escape, "a!%%%" becomes Plain A, Plain %, Any: the escaped "%" is an ordinary
    // character and the two after it join into one item.
    LikePattern compilePattern(const std::u32string &pattern, char32_t escape)
    {
        LikePattern p;
        p.escape = escape;
        p.items.reserve(pattern.size());
        for (size_t k = 0; k < pattern.size(); ++k) {
            const char32_t c = pattern[k];
            // Tested before the wildcards, so that "%" or "_" can itself serve as the escape
            // character. The comparison is exact, without folding.
            if (escape != 0 && c == escape) {
                if (++k >= pattern.size()) {
                    p.valid = false;
                    return p;
                }
                p.items.push_back({ PatternItem::Plain, turkishFold(pattern[k]) });
            } else if (c == U'%') {
                if (p.items.empty() || p.items.back().kind != PatternItem::Any)
                    p.items.push_back({ PatternItem::Any, 0 });
            } else if (c == U'_') {
                p.items.push_back({ PatternItem::One, 0 });
            } else {
                p.items.push_back({ PatternItem::Plain, turkishFold(c) });
            }
        }
        return p;
    }

    std::u32string codePoints(const unsigned char *text, int bytes)
    {
        std::u32string out;
        const unsigned char *p = text;
        const unsigned char *end = text + bytes;
        while (p < end)
            out.push_back(nextCodePoint(p, end));
        return out;
    }

    // Greedy matching with one fallback point. For "%ab" on "aab", the first "a" matches, the
    // second fails against "b", so "%" takes the first "a" and matching restarts at the second,
    // which succeeds. An empty pattern matches only empty text.
    bool matches(const LikePattern &pattern, const unsigned char *text, int bytes)
    {
        if (!pattern.valid)
            return false;
        const std::vector<PatternItem> &p = pattern.items;
        const size_t pn = p.size();
        const unsigned char *t = text;
        const unsigned char *end = text + bytes;
        // The last "%" is the one place to go back to: text times pattern at worst, never more.
        size_t pi = 0;
        size_t star = size_t(-1);
        const unsigned char *mark = nullptr;
        while (t < end) {
            const unsigned char *next = t;
            const char32_t c = nextCodePoint(next, end);
            if (pi < pn
                && (p[pi].kind == PatternItem::One
                    || (p[pi].kind == PatternItem::Plain && p[pi].c == turkishFold(c)))) {
                t = next;
                ++pi;
            } else if (pi < pn && p[pi].kind == PatternItem::Any) {
                // "%" first stands for an empty run. Its item and the text position are
                // remembered, and t stays where it is.
                star = pi++;
                mark = t;
            } else if (star != size_t(-1)) {
                // A mismatch after a "%": that "%" takes one more whole code point, and the items
                // behind it are tried again from there.
                pi = star + 1;
                nextCodePoint(mark, end);
                t = mark;
            } else {
                return false;
            }
        }
        // The text is used up, and a "%" left over can still match nothing: "a%" matches "a",
        // while "a_" does not.
        while (pi < pn && p[pi].kind == PatternItem::Any)
            ++pi;
        return pi == pn;
    }

} // namespace

bool turkishLike(QStringView pattern, QStringView text, QChar escape)
{
    const QList<uint> pc = pattern.toUcs4();
    // A null QChar has the code 0, which compilePattern reads as no escape character.
    const LikePattern p = compilePattern(std::u32string(pc.cbegin(), pc.cend()), escape.unicode());
    const QByteArray t = text.toUtf8();
    return matches(p, reinterpret_cast<const unsigned char *>(t.constData()), int(t.size()));
}

namespace {

    QString argumentText(sqlite3_value *v)
    {
        // The text is requested before its length, because this call may convert the value to
        // UTF-16 and the byte count must belong to the converted form.
        const auto *data = static_cast<const QChar *>(sqlite3_value_text16(v));
        const int bytes = sqlite3_value_bytes16(v);
        return QString(data, bytes / int(sizeof(QChar)));
    }

    void resultText(sqlite3_context *ctx, const QString &s)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text at once; the string usually dies as soon as
        // the calling wrapper returns.
        sqlite3_result_text16(ctx, s.constData(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }

    void reverseFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
    {
        if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString s = argumentText(argv[0]);
        QString r;
        r.reserve(s.size());
        // By code point, so that a surrogate pair stays in order.
        for (qsizetype i = s.size(); i > 0;) {
            --i;
            // The pair is written high half first and i steps over both units. A surrogate without
            // its partner is moved like any other unit.
            if (i > 0 && s.at(i).isLowSurrogate() && s.at(i - 1).isHighSurrogate()) {
                r += s.at(i - 1);
                r += s.at(i);
                --i;
            } else {
                r += s.at(i);
            }
        }
        resultText(ctx, r);
    }

    void engCapitalFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
    {
        if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        resultText(ctx, engCapital(argumentText(argv[0])));
    }

    // SQLite calls this when it drops the pattern handed to sqlite3_set_auxdata.
    void deletePattern(void *p) { delete static_cast<LikePattern *>(p); }

    // SQLite turns "X LIKE Y ESCAPE Z" into like(Y, X, Z), so the pattern is argument 0 and the
    // text argument 1.
    void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
    {
        for (int k = 0; k < argc; ++k) {
            if (sqlite3_value_type(argv[k]) == SQLITE_NULL) {
                sqlite3_result_null(ctx);
                return;
            }
        }
        // The engine's own limit on patterns stays in force.
        const int limit
            = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
        // The pattern's length is measured in UTF-8 bytes. The -1 above reads the limit without
        // changing it.
        if (sqlite3_value_bytes(argv[0]) > limit) {
            sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
            return;
        }
        char32_t escape = 0;
        if (argc == 3) {
            const std::u32string e
                = codePoints(sqlite3_value_text(argv[2]), sqlite3_value_bytes(argv[2]));
            // Counted in code points, so "ş" is accepted although it takes two bytes; an empty
            // escape is an error.
            if (e.size() != 1) {
                sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
                return;
            }
            escape = e.front();
        }
        // A pattern that stays the same for every row is read once.
        auto *pattern = static_cast<LikePattern *>(sqlite3_get_auxdata(ctx, 0));
        // The kept pattern is tied to argument 0 alone. The escape may differ from row to row,
        // which would change the meaning of the same pattern, hence the second test.
        if (!pattern || pattern->escape != escape) {
            pattern = new LikePattern(compilePattern(
                codePoints(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0])), escape));
            sqlite3_set_auxdata(ctx, 0, pattern, deletePattern);
            // SQLite owns the pattern from the call above and may already have deleted it, so the
            // pointer is fetched again and not reused.
            pattern = static_cast<LikePattern *>(sqlite3_get_auxdata(ctx, 0));
            if (!pattern) {
                sqlite3_result_error_nomem(ctx);
                return;
            }
        }
        const unsigned char *text = sqlite3_value_text(argv[1]);
        sqlite3_result_int(ctx, matches(*pattern, text, sqlite3_value_bytes(argv[1])) ? 1 : 0);
    }

} // namespace

void registerSqliteFunctions(sqlite3 *db)
{
    if (!db)
        return;
    // The wrappers for these functions work on QString, so UTF-16 is the preferred encoding.
    // Deterministic lets SQLite reuse a result for equal arguments.
    const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(
        db, "reverse", 1, flags, nullptr, reverseFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(
        db, "engcapital", 1, flags, nullptr, engCapitalFunction, nullptr, nullptr, nullptr);
    // LIKE reads the text as the database keeps it (UTF-8), without a copy per row.
    const int utf8 = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Replaces the built-in LIKE on this connection. Both argument counts are needed: two for a
    // plain LIKE, three for one with ESCAPE.
    sqlite3_create_function_v2(
        db, "like", 2, utf8, nullptr, likeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(
        db, "like", 3, utf8, nullptr, likeFunction, nullptr, nullptr, nullptr);
}

} // namespace vp::sql
