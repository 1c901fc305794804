/*
 * Works on the text of change-log rows: it puts a deleted record back into its table, hands out
 * logged SQL, and masks secrets in a copy of the text. A restore runs from the password prompt
 * through the checks on operation and table name to an INSERT built from "name:value" lines, which
 * then runs on the module's main database. Masking touches no database and keeps no state. A
 * restore needs the raw content, because a masked text would be written back as if it were the
 * value.
 */
#include "core/logviewer.h"

#include "core/settingseditor.h"
#include "core/sqlquote.h"
#include "core/tfsdm.h"
#include "platform/sql/sqlsecrets.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <memory>

using namespace Qt::StringLiterals;
using vp::FieldKind;

namespace {

// The zero date that time-only values carry in the delete dump.
constexpr QStringView ZeroDateText = u"30.12.1899";
// Longer values are cut to their first 1000 characters before they are converted.
constexpr int MaxValueLength = 1000;

const QString NotDeletedRow = u"Sadece Silinen LOG kayıtları için kullanılabilir."_s;
const QString Restored = u"Silinen kayıt tabloya tekrar eklendi."_s;
const QString NotRestored = u"Silinen kayıt tabloya tekrar eklenemedi. Nedeni : "_s;

// Accepts ASCII letters, digits and underscores, with no digit first. "STOK_1" passes; "dbo.STOK",
// "1STOK" and a name with a bracket or a space do not.
bool isPlainTableName(const QString &name)
{
    static const QRegularExpression plain(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    return plain.match(name).hasMatch();
}

QStringList contentLines(const QString &content)
{
    return content.split(QRegularExpression(u"[\r\n]"_s), Qt::SkipEmptyParts);
}

enum class ValueKind { Number, Boolean, DateTime, Text, Skip };

// The kind a value is written as: the catalog's type where it tells (SQLite reports little of
// a result's columns), else the kind the query gave the field.
ValueKind valueKindOf(const TDDField &field, const vp::sql::ColumnInfo *info)
{
    // The order of the tests matters: an auto-increment column is skipped before its type is
    // looked at, since the database numbers the new row itself. The length is cut off first, so
    // "numeric(18,2)" is compared as "numeric". A type that no test knows falls through to the
    // field's own kind.
    if (info) {
        if (info->autoIncrement)
            return ValueKind::Skip;
        const QString t = info->typeName.toLower().section(u'(', 0, 0).trimmed();
        if (t == u"bit"_s || t == u"boolean"_s || t == u"bool"_s)
            return ValueKind::Boolean;
        if (t.contains(u"int"_s) || t == u"real"_s || t == u"float"_s || t == u"double precision"_s
            || t == u"numeric"_s || t == u"decimal"_s || t == u"money"_s)
            return ValueKind::Number;
        if (t.contains(u"date"_s) || t.contains(u"time"_s))
            return ValueKind::DateTime;
        if (t.contains(u"char"_s) || t.contains(u"text"_s) || t == u"uuid"_s
            || t == u"uniqueidentifier"_s)
            return ValueKind::Text;
    }
    switch (field.kind) {
    case FieldKind::AutoInc:
        return ValueKind::Skip;
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::Word:
    case FieldKind::Int64:
    case FieldKind::Float:
    case FieldKind::Currency:
    case FieldKind::Bcd:
        return ValueKind::Number;
    case FieldKind::Boolean:
        return ValueKind::Boolean;
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime:
        return ValueKind::DateTime;
    default:
        return ValueKind::Text;
    }
}

// TRUE and FALSE in any case as 1 and 0; nothing for another text.
std::optional<QString> booleanText(const QString &value)
{
    if (value.compare(u"TRUE"_s, Qt::CaseInsensitive) == 0)
        return u"1"_s;
    if (value.compare(u"FALSE"_s, Qt::CaseInsensitive) == 0)
        return u"0"_s;
    return std::nullopt;
}

QString numberText(const QString &value)
{
    // A switch kept in an integer column (SQLite and PostgreSQL have no bit type) was logged
    // as TRUE or FALSE.
    if (const auto b = booleanText(value))
        return *b;
    bool ok = false;
    // Whole numbers are tried first because a double holds integers exactly only up to 2^53; a
    // large 64-bit id would otherwise lose its last digits.
    const qlonglong whole = value.toLongLong(&ok);
    if (ok)
        return QString::number(whole);
    double d = QLocale::c().toDouble(value, &ok);
    // A decimal comma fails in the C locale, so "12,5" is read again as "12.5". Text that still is
    // no number is written as 0.
    if (!ok)
        d = QLocale::c().toDouble(QString(value).replace(u',', u'.'), &ok);
    return TFSDM::FloatToSqlStr(ok ? d : 0);
}

} // namespace

namespace vp {

// Returns the INSERT for one dumped record, or an empty string. An empty result with an empty
// error means the table could not be opened and the failure was already reported. The table name
// goes between the brackets unchecked, so the caller must have validated it.
QString deletedRecordInsertSql(
    TFSDM &module, const QString &table, const QString &content, QString &error)
{
    auto owned = std::make_unique<TDDSet>(nullptr, &module);
    TDDSet *structure = owned.get();
    // The query fetches no rows; it is opened only to learn which fields the table has now.
    module.OpenSqlDataSet(structure, u"SELECT TOP 0 * FROM ["_s + table + u']');
    // A failure went to the error routine.
    if (!owned->isActive())
        return {};
    const QList<vp::sql::ColumnInfo> catalog = module.DB.columnInfo(table);
    QString columns;
    QString values;
    for (const QString &line : contentLines(content)) {
        // Only the first colon separates name and value, so "SAAT:14:30:00" keeps its time whole.
        // A line without a colon is ignored.
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString name = line.left(colon).trimmed();
        QString value = line.mid(colon + 1).trimmed().left(MaxValueLength);
        // A time dumped as "30.12.1899 14:30:00" shrinks to "14:30:00" here, which the time branch
        // below expects. A bare zero date becomes empty and is left out.
        value.remove(ZeroDateText.toString());
        value = value.trimmed();
        // A column without a value is not named in the INSERT, so the database gives it its
        // default or NULL.
        if (value.isEmpty() || name.isEmpty())
            continue;
        const TDDField *field = owned->findField(name);
        // Columns dropped from the table since the record was logged are passed over, and the rest
        // can still be restored.
        if (!field || !field->isDataField())
            continue;
        const vp::sql::ColumnInfo *info = nullptr;
        for (const vp::sql::ColumnInfo &c : catalog) {
            if (c.name.compare(field->FieldName, Qt::CaseInsensitive) == 0)
                info = &c;
        }
        QString literal;
        switch (valueKindOf(*field, info)) {
        case ValueKind::Skip:
            continue;
        case ValueKind::Number:
            literal = numberText(value);
            break;
        case ValueKind::Boolean:
            // Any other text stays a value, never SQL of its own: a number as it is, else quoted.
            if (const auto b = booleanText(value)) {
                literal = *b;
            } else {
                bool ok = false;
                value.toLongLong(&ok);
                literal = ok ? value : SqlQuote(value);
            }
            break;
        case ValueKind::DateTime:
            // A colon at index 2 marks a time such as "14:30"; in "05.03.2024 14:30:00" the first
            // colon comes much later, so that goes to the date branch.
            if (value.indexOf(u':') == 2) {
                const QTime t = QTime::fromString(value, u"HH:mm:ss"_s).isValid()
                    ? QTime::fromString(value, u"HH:mm:ss"_s)
                    : QTime::fromString(value, u"HH:mm"_s);
                if (t.isValid())
                    module.TimeSqlLiteral(u"HH:MM:SS"_s, t, literal);
                else
                    literal = SqlQuote(value);
            } else {
                // The full date and time is tried first, then the day alone, with or without
                // leading zeros: "05.03.2024" or "5.3.2024".
                const QDateTime at = QDateTime::fromString(value, u"dd.MM.yyyy HH:mm:ss"_s);
                QDate day = QDate::fromString(value, u"dd.MM.yyyy"_s);
                if (!day.isValid())
                    day = QDate::fromString(value, u"d.M.yyyy"_s);
                if (at.isValid()) {
                    literal = module.SqlDateTimeLiteral(at);
                } else if (day.isValid()) {
                    literal = module.SqlDateLiteral(day);
                } else {
                    // One unreadable date gives up the whole record; no partial INSERT is
                    // returned.
                    error = u"'"_s + value + u"' geçerli bir tarih değil ("_s + field->FieldName
                        + u')';
                    return {};
                }
            }
            break;
        case ValueKind::Text:
            literal = SqlQuote(value);
            break;
        }
        // The name comes from the table's field, not from the log line, so log text never becomes
        // a column name. Both lists grow together, which keeps each value under its column.
        columns += u'[' + field->FieldName + u"],"_s;
        values += literal + u',';
    }
    if (columns.isEmpty()) {
        error = u"Kayıt içeriğinde tabloya yazılacak alan yok"_s;
        return {};
    }
    columns.chop(1);
    values.chop(1);
    return u" INSERT INTO ["_s + table + u"]("_s + columns + u") VALUES ("_s + values + u") "_s;
}

// Returns true only after the INSERT ran. The password is asked before anything else, and each
// later refusal shows its own message, except where the table's opening has already reported one.
bool restoreDeletedRecord(
    TFSDM &module, const QString &operation, const QString &table, const QString &content)
{
    if (!module.AskSystemPassword())
        return false;
    if (operation != u"SIL"_s) {
        module.ui().showMessage(MessageKind::Error, NotDeletedRow);
        return false;
    }
    // The name comes from a row of the table; it goes into SQL only as a plain table name.
    const QString name = table.trimmed();
    if (!isPlainTableName(name)) {
        module.ui().showMessage(
            MessageKind::Error, NotRestored + u"Geçersiz tablo adı: "_s + table);
        return false;
    }
    QString error;
    const QString sql = deletedRecordInsertSql(module, name, content, error);
    if (sql.isEmpty()) {
        if (!error.isEmpty())
            module.ui().showMessage(MessageKind::Error, NotRestored + error);
        return false;
    }
    try {
        // Both error types end here as a message and false, so neither reaches the caller.
        module.DB.execute(sql);
    } catch (const vp::sql::SqlError &e) {
        module.ui().showMessage(MessageKind::Error, NotRestored + e.message());
        return false;
    } catch (const vp::sql::DialectError &e) {
        module.ui().showMessage(MessageKind::Error, NotRestored + e.message());
        return false;
    }
    module.ui().showMessage(MessageKind::Information, Restored);
    return true;
}

// Gives text only for rows with the operation "SQL", with every double quote turned into a single
// one: "KODU=\"A1\"" becomes "KODU='A1'".
QString designerSqlText(const QString &operation, const QString &content)
{
    if (operation != u"SQL"_s)
        return {};
    QString text = content;
    text.replace(u'"', u'\'');
    return text;
}

// Masks in three passes: whole "name: value" lines, then "field:old->new" changes, then the
// general secret filter. For CONFIG rows, rowContent supplies the section and key when the text
// itself may lack them; if it is empty, the text is searched instead.
QString maskedLogText(const QString &table, const QString &text, const QString &rowContent)
{
    static const QRegularExpression secretColumn(
        u"^(SIFRESI|SIFRE|.*PAROLA|.*PASSWORD.*|.*PSWD.*)$"_s,
        QRegularExpression::CaseInsensitiveOption);
    const bool config = table.trimmed().compare(u"CONFIG"_s, Qt::CaseInsensitive) == 0;
    // Lines end with CR in the dumps; other writers may use LF. The line ends are kept as they are.
    QStringList lines;
    QStringList ends;
    // The loop runs one step past the end so that the last piece is kept too. "a\r\nb" gives the
    // lines "a", "" and "b" with the ends CR, LF and none; both lists stay equally long, which the
    // rejoining below relies on.
    for (qsizetype i = 0, start = 0; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i) == u'\r' || text.at(i) == u'\n') {
            lines << text.mid(start, i - start);
            ends << (i < text.size() ? QString(text.at(i)) : QString());
            start = i + 1;
        }
    }
    QString section;
    QString key;
    if (config) {
        const QStringList names
            = (rowContent.isEmpty() ? text : rowContent).split(QRegularExpression(u"[\r\n]"_s));
        for (const QString &line : names) {
            const qsizetype colon = line.indexOf(u':');
            const QString name = line.left(colon).trimmed().toUpper();
            // An edit shows "old --> new"; the name the row has now is the one that counts.
            QString value = line.mid(colon + 1).section(u"-->"_s, -1).trimmed();
            if (colon > 0 && name == u"SECTIONSTR"_s)
                section = value;
            else if (colon > 0 && name == u"KEYNAME"_s)
                key = value;
        }
    }
    // Whether VALUESTR is secret depends on the row's section and key, which may stand after it,
    // so both are collected before any line is masked.
    const bool maskedRow = config && vp::sql::isSecretSetting(section, key);
    for (QString &line : lines) {
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0)
            continue;
        const QString name = line.left(colon).trimmed();
        if (secretColumn.match(name).hasMatch()
            || (maskedRow && name.compare(u"VALUESTR"_s, Qt::CaseInsensitive) == 0))
            line = line.left(colon + 1) + u' ' + MaskedValueText.toString();
    }
    QString shown;
    for (qsizetype i = 0; i < lines.size(); ++i)
        shown += lines.at(i) + ends.at(i);
    // The change text of an edit: "BP : FIELD:old->new / ...".
    if (maskedRow || shown.contains(u"->"_s)) {
        // The new value ends before " / ", a line end or the end of the text. The lookahead leaves
        // that separator out of the match, so it survives the masking.
        static const QRegularExpression change(
            u"(\\b[A-Za-z_0-9]+):([^/\\r\\n]*?)->([^\\r\\n]*?)(?= / |\\r|\\n|$)"_s);
        QString out;
        qsizetype last = 0;
        auto it = change.globalMatch(shown);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString field = m.captured(1);
            // A harmless change is skipped without moving "last", so it is copied unchanged with
            // the next gap or the tail. "SIFRESI:ab->cd / ADI:x->y" becomes "SIFRESI:***->*** /
            // ADI:x->y".
            if (!secretColumn.match(field).hasMatch()
                && !(maskedRow && field.compare(u"VALUESTR"_s, Qt::CaseInsensitive) == 0))
                continue;
            out += shown.mid(last, m.capturedStart() - last) + field + u":***->***"_s;
            last = m.capturedEnd();
        }
        shown = out + shown.mid(last);
    }
    return vp::sql::maskSecrets(shown);
}

} // namespace vp
