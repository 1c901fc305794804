#include "platform/sql/sqlitefunctions.h"

#include <sqlite3.h>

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
}

} // namespace vp::sql
