#include "platform/sql/sqlitefunctions.h"

#include <QList>

#include <sqlite3.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace vp::sql {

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

    char32_t turkishFold(char32_t c)
    {
        if (c == U'i')
            return U'\u0130';
        if (c == U'\u0131')
            return U'I';
        return QChar::toUpper(c);
    }

    struct PatternItem
    {
        enum Kind : quint8 { Plain, One, Any };
        Kind kind;
        char32_t c;
    };

} // namespace

bool turkishLike(QStringView pattern, QStringView text, QChar escape)
{
    std::vector<PatternItem> p;
    p.reserve(size_t(pattern.size()));
    const QList<uint> pc = pattern.toUcs4();
    for (qsizetype k = 0; k < pc.size(); ++k) {
        const char32_t c = pc.at(k);
        if (!escape.isNull() && c == escape.unicode()) {
            if (++k >= pc.size())
                return false;
            p.push_back({ PatternItem::Plain, turkishFold(pc.at(k)) });
        } else if (c == U'%') {
            if (p.empty() || p.back().kind != PatternItem::Any)
                p.push_back({ PatternItem::Any, 0 });
        } else if (c == U'_') {
            p.push_back({ PatternItem::One, 0 });
        } else {
            p.push_back({ PatternItem::Plain, turkishFold(c) });
        }
    }
    const QList<uint> t = text.toUcs4();
    // The last "%" is the one place to go back to: linear in text times pattern, never more.
    size_t ti = 0, pi = 0;
    size_t star = size_t(-1), mark = 0;
    const size_t tn = size_t(t.size()), pn = p.size();
    while (ti < tn) {
        if (pi < pn
            && (p[pi].kind == PatternItem::One
                || (p[pi].kind == PatternItem::Plain && p[pi].c == turkishFold(t.at(ti))))) {
            ++ti;
            ++pi;
        } else if (pi < pn && p[pi].kind == PatternItem::Any) {
            star = pi++;
            mark = ti;
        } else if (star != size_t(-1)) {
            pi = star + 1;
            ti = ++mark;
        } else {
            return false;
        }
    }
    while (pi < pn && p[pi].kind == PatternItem::Any)
        ++pi;
    return pi == pn;
}

namespace {

    QString argumentText(sqlite3_value *v)
    {
        const auto *data = static_cast<const QChar *>(sqlite3_value_text16(v));
        const int bytes = sqlite3_value_bytes16(v);
        return QString(data, bytes / int(sizeof(QChar)));
    }

    void resultText(sqlite3_context *ctx, const QString &s)
    {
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
        if (sqlite3_value_bytes(argv[0]) > limit) {
            sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
            return;
        }
        QChar escape;
        if (argc == 3) {
            const QString e = argumentText(argv[2]);
            if (e.size() != 1) {
                sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
                return;
            }
            escape = e.at(0);
        }
        sqlite3_result_int(
            ctx, turkishLike(argumentText(argv[0]), argumentText(argv[1]), escape) ? 1 : 0);
    }

} // namespace

void registerSqliteFunctions(sqlite3 *db)
{
    if (!db)
        return;
    const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(
        db, "reverse", 1, flags, nullptr, reverseFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(
        db, "engcapital", 1, flags, nullptr, engCapitalFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(
        db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(
        db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
}

} // namespace vp::sql
