// The write path of TDDSet: new rows, posts, deletes, their audit rows and the column upkeep.
#include "core/sqlquote.h"
#include "core/tddset.h"
#include "core/tddset_p.h"
#include "core/tddtransaction.h"
#include "core/userinteraction.h"
#include "platform/sql/sqlconnection.h"
#include "platform/sql/sqlsecrets.h"

#include <QDateTime>
#include <QMutex>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

using namespace Qt::StringLiterals;
using vp::DataSetState;
using vp::FieldKind;
using vp::FieldRole;
using vp::sql::SqlError;

namespace {

// The audit texts are cut to these lengths in auditInsertSql before they are quoted, so that the
// doubling of a quote character cannot be split by the cut. ICERIK1 has no width here: its content
// goes in whole.
constexpr int LogUserWidth = 15;
constexpr int LogOperationWidth = 50;
constexpr int LogTableWidth = 50;
constexpr int LogKeyWidth = 25;
constexpr int LogChangeWidth = 100;
constexpr int LogTimeWidth = 11;

using vp::detail::isPlainName;
bool isNull(const QVariant &v) { return vp::detail::isNullValue(v); }
using vp::detail::toDateTime;

// What the catalog says of a table, read once per connection and table: opening stays one
// statement, and the first change of a dataset reads it. The names a result has beyond the
// table's columns (expressions of a query) are noted, so that they do not send the next open
// to the catalog again; a column added by this program since (or by another one, which a new
// name in a result shows) does.
struct TableColumns
{
    QList<vp::sql::ColumnInfo> columns;
    /// Upper-case name -> position in columns.
    QHash<QString, qsizetype> byName;
    // Upper-case names that some result had and the table lacks. They count as known in
    // ensureColumnInfo, otherwise a query with one expression column would miss the cache on each
    // check.
    QSet<QString> notInTable;
    // The value of SqlConnection::catalogChanges() when the entry was read; an entry whose number
    // differs from the current one is read again.
    quint64 catalogChanges = 0;
};

// Built on first use and shared by every dataset of the process, so it may be touched only while
// columnCacheLock() is held.
QHash<QString, TableColumns> &columnCache()
{
    static QHash<QString, TableColumns> cache;
    return cache;
}

QMutex &columnCacheLock()
{
    static QMutex lock;
    return lock;
}

// Drops what is known of one table after its columns were altered. The key must come from
// columnCacheKey with the same connection, or the old entry stays in use.
void forgetColumns(const QString &key)
{
    QMutexLocker guard(&columnCacheLock());
    columnCache().remove(key);
}

/// Whether two values of a field are one value: compared as values of the field's kind, as the
/// database keeps them (date-times to the second, as their literals carry them); values that
/// are not of the kind are compared as their text.
bool sameValue(const TDDField &f, const QVariant &a, const QVariant &b)
{
    const bool nullA = isNull(a);
    const bool nullB = isNull(b);
    // NULL equals only NULL. An empty text against NULL therefore counts as a change, unless
    // normaliseFields has turned the empty text into NULL before the comparison.
    if (nullA || nullB)
        return nullA && nullB;
    const int typeA = a.metaType().id();
    const int typeB = b.metaType().id();
    switch (f.kind) {
    case FieldKind::Text:
    case FieldKind::Memo:
    case FieldKind::Guid:
        // Two strings are compared in place, without the copies toString() would make; this runs
        // for each text field of a row at each post. Other type pairs fall through to the text
        // comparison at the end.
        if (typeA == QMetaType::QString && typeB == QMetaType::QString)
            return *static_cast<const QString *>(a.constData())
                == *static_cast<const QString *>(b.constData());
        break;
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::Word:
    case FieldKind::Int64:
    case FieldKind::AutoInc: {
        bool okA = false;
        bool okB = false;
        const qint64 x = a.toLongLong(&okA);
        const qint64 y = b.toLongLong(&okB);
        // Both sides must convert. The text "7" and the number 7 are then one value, while a text
        // that is no number is compared as text below.
        if (okA && okB)
            return x == y;
        break;
    }
    case FieldKind::Float:
    case FieldKind::Currency:
    case FieldKind::Bcd: {
        bool okA = false;
        bool okB = false;
        const double x = a.toDouble(&okA);
        const double y = b.toDouble(&okB);
        if (okA && okB)
            return x == y;
        break;
    }
    case FieldKind::Date:
    case FieldKind::DateTime:
    case FieldKind::Time: {
        const QDateTime x = toDateTime(a);
        const QDateTime y = toDateTime(b);
        if (!x.isValid() || !y.isValid())
            break;
        // Drops the milliseconds: 10:15:30.250 and 10:15:30 are the same, so a value that comes
        // back from the database without its fraction does not look edited.
        const auto seconds = [](const QTime &t) { return QTime(t.hour(), t.minute(), t.second()); };
        if (f.kind == FieldKind::Date)
            return x.date() == y.date();
        if (f.kind == FieldKind::Time)
            return seconds(x.time()) == seconds(y.time());
        return x.date() == y.date() && seconds(x.time()) == seconds(y.time());
    }
    case FieldKind::Blob:
        // A picture's bytes are compared as bytes: their text is only "(BLOB)".
        return a.toByteArray() == b.toByteArray();
    default:
        break;
    }
    return f.textOf(a) == f.textOf(b);
}

// Identifies a table by its connection's name and settings, so that equally named tables of two
// databases do not share an entry. The table name is upper-cased because its spelling may differ
// between datasets, and the control character between the parts keeps neighbouring parts from
// running together.
QString columnCacheKey(const vp::sql::SqlConnection &c, const QString &table)
{
    const vp::sql::DriverSettings &s = c.settings();
    return QStringList { c.name(), s.path, s.host, QString::number(s.port), s.serverDatabase,
        s.database, table.toUpper() }
        .join(u'\x1f');
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Literals and statements

QString TDDSet::literal(const TDDField &f, const QVariant &value) const
{
    // NULL is settled before the kinds, so none of the conversions below has to tell a missing
    // value from a wrong one.
    if (isNull(value))
        return u"NULL"_s;
    const vp::sql::SqlDialect &d = connection()->dialect();
    auto bad = [&]() -> SqlError {
        return SqlError(u"%1 alanına geçersiz değer: \"%2\""_s.arg(
            displayLabel(f.FieldName), value.toString()));
    };
    switch (f.kind) {
    case FieldKind::Boolean: {
        // Text needs its own check because QVariant::toBool() takes nearly any non-empty text as
        // true. Here "1" and "true" give true, "0" and "false" give false, and a text such as
        // "abc" is refused instead of being written as true.
        if (value.metaType().id() == QMetaType::QString) {
            const QString t = value.toString().trimmed();
            if (t == u"1"_s || t.compare(u"true"_s, Qt::CaseInsensitive) == 0)
                return d.booleanLiteral(true);
            if (t == u"0"_s || t.compare(u"false"_s, Qt::CaseInsensitive) == 0)
                return d.booleanLiteral(false);
            throw bad();
        }
        return d.booleanLiteral(value.toBool());
    }
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::Word:
    case FieldKind::Int64:
    case FieldKind::AutoInc: {
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        // A text such as "12.0" is no integer to toLongLong(), so it is read as a double and
        // accepted when nothing is lost: "12.0" gives 12, while "12.5" differs from its whole part
        // and throws.
        if (!ok) {
            const double x = value.toDouble(&ok);
            if (!ok || x != double(qint64(x)))
                throw bad();
            return QString::number(qint64(x));
        }
        return QString::number(n);
    }
    case FieldKind::Float:
    case FieldKind::Currency:
    case FieldKind::Bcd: {
        bool ok = false;
        const double x = value.toDouble(&ok);
        if (!ok || !qIsFinite(x))
            throw bad();
        // The shortest text that reads back as the same double: 0.1 is written as 0.1 and not with
        // its binary rounding tail. QString::number also uses a point whatever the locale, as SQL
        // needs.
        return QString::number(x, 'g', QLocale::FloatingPointShortest);
    }
    case FieldKind::Date:
    case FieldKind::DateTime:
    case FieldKind::Time: {
        const QDateTime dt = toDateTime(value);
        if (!dt.isValid())
            throw bad();
        if (f.kind == FieldKind::Time)
            return d.timeLiteral(dt.time());
        // A QDate in a date-time field is written as a plain date, since it carries no time of its
        // own.
        if (f.kind == FieldKind::Date || value.metaType().id() == QMetaType::QDate)
            return d.dateLiteral(dt.date());
        return d.dateTimeLiteral(dt);
    }
    case FieldKind::Blob:
        throw SqlError(u"%1: ikili alan bu yoldan yazılamaz"_s.arg(f.FieldName));
    default:
        return d.stringLiteral(value.toString(), true);
    }
}

QVariant TDDSet::boundValue(const TDDField &f, const QVariant &value) const
{
    // The value a literal of the field would write, as a value bound to the statement: the
    // same checks, the same stored form (the connection writes dates as the dialect does).
    // A binary column takes a typed NULL: an untyped one is text to some engines.
    if (isNull(value))
        return f.kind == FieldKind::Blob ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant();
    auto bad = [&]() -> SqlError {
        return SqlError(u"%1 alanına geçersiz değer: \"%2\""_s.arg(f.FieldName, value.toString()));
    };
    switch (f.kind) {
    // The same reading of texts as in literal(), but the result is the number 1 or 0 rather than
    // the dialect's literal. The two functions must accept and refuse the same values, so a change
    // to one belongs in the other as well.
    case FieldKind::Boolean: {
        if (value.metaType().id() == QMetaType::QString) {
            const QString t = value.toString().trimmed();
            if (t == u"1"_s || t.compare(u"true"_s, Qt::CaseInsensitive) == 0)
                return 1;
            if (t == u"0"_s || t.compare(u"false"_s, Qt::CaseInsensitive) == 0)
                return 0;
            throw bad();
        }
        return value.toBool() ? 1 : 0;
    }
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::Word:
    case FieldKind::Int64:
    case FieldKind::AutoInc: {
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        // As in literal(): a whole number written with decimals passes, a fraction throws.
        if (!ok) {
            const double x = value.toDouble(&ok);
            if (!ok || x != double(qint64(x)))
                throw bad();
            return qint64(x);
        }
        return n;
    }
    case FieldKind::Float:
    case FieldKind::Currency:
    case FieldKind::Bcd: {
        bool ok = false;
        const double x = value.toDouble(&ok);
        if (!ok || !qIsFinite(x))
            throw bad();
        return x;
    }
    case FieldKind::Date:
    case FieldKind::DateTime:
    case FieldKind::Time: {
        const QDateTime dt = toDateTime(value);
        if (!dt.isValid())
            throw bad();
        if (f.kind == FieldKind::Time)
            return dt.time();
        if (f.kind == FieldKind::Date || value.metaType().id() == QMetaType::QDate)
            return dt.date();
        return dt;
    }
    case FieldKind::Blob:
        // Bound as bytes, which every engine stores unchanged (IMAGE, bytea, BLOB).
        return value.toByteArray();
    default:
        return value.toString();
    }
}

// The name is put between brackets without any escaping, so it has to pass isPlainName first:
// letters, digits and underscores, at most 128 of them, no digit in front. An empty or composed
// name throws here, before a statement is built.
QString TDDSet::quotedTable() const
{
    const QString table = TableNameFind();
    if (!isPlainName(table))
        throw SqlError(u"Kayıt yazılacak tablo belirlenemedi: \"%1\""_s.arg(table));
    return u'[' + table + u']';
}

// Brings the fields in line with the catalog: which of them the table really has, which one the
// server numbers and, for undeclared fields, their kinds and sizes. beginNewRow, edit and
// deleteRecord call it before they touch a row, because the write functions rely on m_inTable and
// on the AutoInc kind.
void TDDSet::ensureColumnInfo()
{
    if (m_columnInfoRead)
        return;
    // Set before the work, so a dataset without a connection or a plain table name is not examined
    // again at each change. WidenColumns and AddMissingColumns clear it after altering the table.
    m_columnInfoRead = true;
    vp::sql::SqlConnection *c = connection();
    const QString table = TableNameFind();
    if (!c || !isPlainName(table))
        return;
    const QString key = columnCacheKey(*c, table);
    // One entry per field, at the same position as in m_fields. Calculated and lookup fields get
    // an empty name, which keeps the positions equal and is passed over in the checks below.
    QStringList names;
    names.reserve(qsizetype(m_fields.size()));
    for (const auto &f : m_fields)
        names << (f->role == FieldRole::Data ? f->FieldName.toUpper() : QString());
    TableColumns columns;
    {
        QMutexLocker guard(&columnCacheLock());
        QHash<QString, TableColumns> &cache = columnCache();
        auto it = cache.find(key);
        // Taken before the catalog is read. If the catalog changes during the read, the entry
        // carries the older number and the next caller reads it again.
        const quint64 changes = vp::sql::SqlConnection::catalogChanges();
        auto known = [&names](const TableColumns &t) {
            return std::all_of(names.begin(), names.end(), [&t](const QString &n) {
                return n.isEmpty() || t.byName.contains(n) || t.notInTable.contains(n);
            });
        };
        // A table made again with other columns since it was read, or a column added since,
        // reads the catalog once more.
        if (it == cache.end() || it->catalogChanges != changes || !known(it.value())) {
            // The catalog query runs without the lock, so other threads can use the cache
            // meanwhile. They may also change it, which is why the entry is looked up afresh after
            // relock() instead of using the old iterator.
            guard.unlock();
            TableColumns read;
            read.columns = c->columnInfo(table);
            read.catalogChanges = changes;
            for (qsizetype i = 0; i < read.columns.size(); ++i)
                read.byName.insert(read.columns.at(i).name.toUpper(), i);
            guard.relock();
            it = cache.find(key);
            // Names noted by other datasets on the same table are carried over. If one query has
            // the expression TOPLAM and another has KALAN, the entry ends up knowing both; without
            // the merge each would push the other's name out and cause a read at every turn.
            if (it != cache.end() && it->catalogChanges == changes)
                read.notInTable = it->notInTable;
            for (const QString &n : std::as_const(names)) {
                if (!n.isEmpty() && !read.byName.contains(n))
                    read.notInTable.insert(n);
            }
            // A name noted as missing may have become a real column since. Such names are gathered
            // first and subtracted afterwards, because the set must not be altered while it is
            // being walked.
            QSet<QString> gone;
            for (const QString &n : std::as_const(read.notInTable)) {
                if (read.byName.contains(n))
                    gone.insert(n);
            }
            read.notInTable.subtract(gone);
            it = cache.insert(key, std::move(read));
        }
        // A copy that shares its data with the cache entry: it costs little, and the fields can be
        // updated after the lock is released even if the entry is replaced.
        columns = it.value();
    }
    // An empty list says nothing about the table, so the fields keep their present marks rather
    // than all being declared missing, which would leave every one of them out of the writes.
    if (columns.columns.isEmpty())
        return;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        TDDField *f = m_fields[i].get();
        if (f->role != FieldRole::Data)
            continue;
        const auto at = columns.byName.constFind(names.at(qsizetype(i)));
        const vp::sql::ColumnInfo *info
            = at == columns.byName.constEnd() ? nullptr : &columns.columns.at(at.value());
        // Fields marked false are left out of INSERT and UPDATE, which would fail on a column the
        // table does not have.
        f->m_inTable = info != nullptr;
        if (!info)
            continue;
        // Applies to declared fields too: a column numbered by the server must not be sent in an
        // INSERT, whatever kind the declaration gave it.
        if (info->autoIncrement)
            f->kind = FieldKind::AutoInc;
        else if (!m_declaredData) {
            // What the driver reports of SQLite's result columns is thin; the catalog knows more.
            const QString t = info->typeName.toLower().section(u'(', 0, 0).trimmed();
            // The type name is compared without its size: "DECIMAL(18,2)" becomes "decimal" and
            // gives Bcd. A type that is in none of these branches leaves the field's kind as it
            // was.
            if (t == u"datetime"_s || t.startsWith(u"timestamp"_s) || t == u"smalldatetime"_s) {
                f->kind = FieldKind::DateTime;
            } else if (t == u"date"_s) {
                f->kind = FieldKind::Date;
            } else if (t == u"real"_s || t == u"float"_s || t == u"double precision"_s) {
                f->kind = FieldKind::Float;
            } else if (t == u"numeric"_s || t == u"decimal"_s || t == u"money"_s) {
                f->kind = FieldKind::Bcd;
            } else if (t == u"ntext"_s
                || (t == u"text"_s && c->settings().engine == vp::sql::Engine::PostgreSQL)) {
                // SQLite writes every text column as TEXT, so there a memo cannot be told apart.
                f->kind = FieldKind::Memo;
            }
            if (f->kind == FieldKind::Text && info->length > 0)
                f->Size = info->length;
        }
    }
}

// Gives the names for the SET list of writeUpdate by comparing each row value with its counterpart
// in old. Columns numbered by the server are left out because they cannot be assigned, and
// expressions because the table lacks them.
QStringList TDDSet::changedDataFields(const Row &row) const
{
    QStringList names;
    for (const auto &f : m_fields) {
        if (f->role != FieldRole::Data || !f->m_inTable || f->kind == FieldKind::AutoInc)
            continue;
        if (!sameValue(*f, row.old.at(f->m_slot), row.values.at(f->m_slot)))
            names << f->FieldName;
    }
    return names;
}

// Sends the row and, when the first field is numbered by the server, stores the new key in
// row.values. It leaves row.old alone: post and forgetPending copy the values there once the write
// stands.
void TDDSet::writeInsert(Row &row)
{
    vp::sql::SqlConnection *c = connection();
    QStringList columns;
    QVariantList values;
    const TDDField *autoKey = nullptr;
    for (const auto &f : m_fields) {
        if (f->role != FieldRole::Data || !f->m_inTable)
            continue;
        if (f->kind == FieldKind::AutoInc) {
            // Only the first field can receive the new key, as it is the one that updates and
            // deletes look the row up by. Other numbered columns are skipped without being read
            // back.
            if (f->m_index == 0)
                autoKey = f.get();
            continue;
        }
        const QVariant &v = row.values.at(f->m_slot);
        // A NULL column is not named in the statement, so the server's default for it takes
        // effect.
        if (isNull(v))
            continue;
        columns << u'[' + f->FieldName + u']';
        values << boundValue(*f, v);
    }
    // The values are bound: rows of the same columns are one statement, which the connection
    // keeps prepared.
    QString sql = u"INSERT INTO "_s + quotedTable();
    // With every value NULL there is no column list to write, and an empty pair of brackets would
    // be a syntax error.
    if (columns.isEmpty()) {
        sql += u" DEFAULT VALUES"_s;
    } else {
        // The first mark is written here and the loop adds the rest, so three values give "VALUES
        // (?, ?, ?)". Columns and values are filled side by side above, which keeps each mark with
        // its column.
        sql += u" ("_s + columns.join(u", "_s) + u") VALUES (?"_s;
        for (qsizetype i = 1; i < values.size(); ++i)
            sql += u", ?"_s;
        sql += u')';
    }
    if (autoKey)
        row.values[autoKey->m_slot]
            = c->insertReturningKey(sql, values, TableNameFind(), autoKey->FieldName);
    else
        c->execute(sql, values);
}

// Writes the named fields of one row, found by its key in the first field. `changed` must not be
// empty, or the SET list would be missing; callers test that first. The names come from
// changedDataFields, so findField finds each of them.
void TDDSet::writeUpdate(const Row &row, const QStringList &changed)
{
    const TDDField &key = *m_fields.front();
    // The key as the server has it. When the user has changed the key itself, the new one stands
    // in the SET list and the old one still finds the row.
    const QVariant oldKey = row.old.at(key.m_slot);
    if (isNull(oldKey))
        throw SqlError(u"%1: anahtar alanı (%2) boş kayıt güncellenemez"_s.arg(
            TableNameFind(), key.FieldName));
    QStringList sets;
    QVariantList values;
    for (const QString &name : changed) {
        const TDDField *f = findField(name);
        sets << u'[' + f->FieldName + u"] = ?"_s;
        values << boundValue(*f, row.values.at(f->m_slot));
    }
    // Added last because its mark follows those of the SET list.
    values << boundValue(key, oldKey);
    const QString sql = u"UPDATE "_s + quotedTable() + u" SET "_s + sets.join(u", "_s)
        + u" WHERE ["_s + key.FieldName + u"] = ?"_s;
    // No row hit means that the key is no longer in the table. The throw keeps the caller from
    // treating the edit as stored.
    if (connection()->execute(sql, values) == 0)
        throw SqlError(
            u"Kayıt bulunamadı; başka bir kullanıcı silmiş ya da anahtarını değiştirmiş olabilir (%1 %2)"_s
                .arg(TableNameFind(), key.textOf(oldKey)));
}

// `key` is the value the server knows, so callers pass it from row.old and not from the current
// values. A NULL key is refused because "= NULL" matches no row.
void TDDSet::writeDelete(const QVariant &key)
{
    const TDDField &k = *m_fields.front();
    if (isNull(key))
        throw SqlError(
            u"%1: anahtar alanı (%2) boş kayıt silinemez"_s.arg(TableNameFind(), k.FieldName));
    const QString sql
        = u"DELETE FROM "_s + quotedTable() + u" WHERE ["_s + k.FieldName + u"] = ?"_s;
    if (connection()->execute(sql, { boundValue(k, key) }) == 0)
        throw SqlError(
            u"Silinecek kayıt bulunamadı; başka bir kullanıcı silmiş olabilir (%1 %2)"_s.arg(
                TableNameFind(), k.textOf(key)));
}

// ---------------------------------------------------------------------------------------------
// Audit rows

bool TDDSet::skipsFieldInAudit(const TDDField &f, const Row &row) const
{
    // Binary and memo contents are kept out of the audit text, and calculated or lookup values are
    // not stored in the table at all.
    if (f.role != FieldRole::Data || f.kind == FieldKind::Blob || f.kind == FieldKind::Memo)
        return true;
    if (vp::sql::isSecretColumn(f.FieldName))
        return true;
    const QString table = TableNameFind();
    // Skips every field of this table. The audit row itself is still written, with its operation
    // and key but without contents.
    if (table.compare(u"QFO4_REZKREDIKARTI"_s, Qt::CaseInsensitive) == 0)
        return true;
    if (table.compare(u"CONFIG"_s, Qt::CaseInsensitive) == 0
        && f.FieldName.compare(u"VALUESTR"_s, Qt::CaseInsensitive) == 0) {
        const TDDField *section = findField(u"SECTIONSTR"_s);
        const TDDField *key = findField(u"KEYNAME"_s);
        auto text = [&row](const TDDField *x, bool old) {
            return x && x->role == FieldRole::Data
                ? (old ? row.old : row.values).at(x->m_slot).toString()
                : QString();
        };
        // Without the setting's name the value cannot be shown to be harmless.
        if (!section || !key)
            return true;
        // Both the new and the old name of the setting are tested. If a row were renamed from a
        // secret setting to an ordinary one, testing the new name alone would put the old secret
        // value into the log.
        return vp::sql::mayHoldSecret(text(section, false), text(key, false))
            || vp::sql::mayHoldSecret(text(section, true), text(key, true));
    }
    return false;
}

// Builds the statement as finished text rather than with bound values, because under cached
// updates it is kept until the group applies it. Date, time and user are therefore those of the
// post or delete, not of the later apply. USER and TABLE are reserved words in T-SQL and need
// their brackets.
QString TDDSet::auditInsertSql(const QString &operation, const QString &key, const QString &change,
    const QString &content) const
{
    const vp::sql::SqlDialect &d = connection()->dialect();
    return u"INSERT INTO LOG (TARIH, SAAT, [USER], ISLEM, [TABLE], KAYITNO, DEGISIKLIK, ICERIK1) VALUES ("_s
        + d.dateLiteral(QDate::currentDate()) + u", "_s
        + SqlQuote(QTime::currentTime().toString(u"HH:mm:ss"_s).left(LogTimeWidth)) + u", "_s
        + SqlQuote(userCode().left(LogUserWidth)) + u", "_s
        + SqlQuote(operation.left(LogOperationWidth)) + u", "_s
        + SqlQuote(TableNameFind().left(LogTableWidth)) + u", "_s + SqlQuote(key.left(LogKeyWidth))
        + u", "_s + SqlQuote(change.left(LogChangeWidth)) + u", "_s + SqlQuote(content) + u')';
}

// Must run before row.old is overwritten, as it compares old and new texts. It returns an empty
// text when no user is known or nothing differs, and the callers then write no audit row.
QString TDDSet::editAuditSql(const Row &row) const
{
    if (userCode().isEmpty())
        return {};
    bool changed = false;
    // This test leaves out only binary fields, so an edit of a memo or a secret column still gives
    // an audit row, although skipsFieldInAudit keeps its contents out of the lines below.
    for (const auto &f : m_fields) {
        if (f->role != FieldRole::Data || f->kind == FieldKind::Blob)
            continue;
        if (f->textOf(row.old.at(f->m_slot)) != f->textOf(row.values.at(f->m_slot))) {
            changed = true;
            break;
        }
    }
    if (!changed)
        return {};
    QString change = u"BP : "_s;
    QString content;
    for (const auto &f : m_fields) {
        if (skipsFieldInAudit(*f, row))
            continue;
        const QString oldText = f->textOf(row.old.at(f->m_slot));
        const QString newText = f->textOf(row.values.at(f->m_slot));
        // For a field ADI changed from Ali to Veli, `change` gains "ADI:Ali->Veli / " and the line
        // reads "ADI", padded to 12 characters, then ": Ali", a tab and "--> Veli". An unchanged
        // field gives just its name and value, so the content shows the whole row.
        QString line = f->FieldName.leftJustified(12, u' ') + u':';
        if (oldText != newText) {
            change += f->FieldName + u':' + oldText + u"->"_s + newText + u" / "_s;
            line += u' ' + oldText + u"\t-->"_s;
        }
        line += u' ' + newText;
        // A line of 1000 characters or more is left out whole instead of being cut.
        if (line.size() < 1000)
            content += line + u'\r';
    }
    // Quotes become spaces one for one, so the text keeps its length after the cut.
    change = change.left(LogChangeWidth);
    change.replace(u'\'', u' ').replace(u'"', u' ');
    content.replace(u'\'', u' ').replace(u'"', u' ');
    return auditInsertSql(u"YENILE"_s,
        m_fields.front()->textOf(row.values.at(m_fields.front()->m_slot)), change, content);
}

// Lists the row's values as they stood before the delete. deleteRecord cancels a running edit
// first, so no half-typed values get in.
QString TDDSet::deleteAuditSql(const Row &row) const
{
    if (userCode().isEmpty())
        return {};
    QString content;
    for (const auto &f : m_fields) {
        if (skipsFieldInAudit(*f, row))
            continue;
        content += f->FieldName.leftJustified(12, u' ') + u": "_s
            + f->textOf(row.values.at(f->m_slot)) + u'\r';
    }
    content.replace(u'\'', u' ');
    return auditInsertSql(u"SIL"_s,
        m_fields.front()->textOf(row.values.at(m_fields.front()->m_slot)), u"BD"_s, content);
}

// Used for changes that have already reached the server at once. A failing audit row is therefore
// only shown to the user and does not stop the post or delete. The cached path executes its audit
// rows directly, where a failure reaches the caller.
void TDDSet::writeAudit(const QString &sql) const
{
    if (sql.isEmpty())
        return;
    try {
        connection()->execute(sql);
    } catch (const SqlError &e) {
        showMessage(u"Log Kaydedilemedi; "_s + e.message());
    }
}

// ---------------------------------------------------------------------------------------------
// New rows

bool TDDSet::firstFieldIsAutoInc() const
{
    return !m_fields.empty() && m_fields.front()->kind == FieldKind::AutoInc;
}

// Decides whether a new row asks the counter procedure for its key: the first field must be an
// integer whose name has its first "ID" at the very end. CARIID qualifies (position 4 of 6
// characters); IDKARTID does not, because its first "ID" is at position 0.
bool TDDSet::firstFieldTakesKey() const
{
    if (m_fields.empty())
        return false;
    const TDDField &f = *m_fields.front();
    if (f.role != FieldRole::Data || f.kind != FieldKind::Integer)
        return false;
    const QString name = f.FieldName.toUpper();
    return name.size() >= 2 && name.indexOf(u"ID"_s) == name.size() - 2;
}

// Runs a small batch that calls the procedure with the table and its first field and then selects
// the output variable, so the key arrives as an ordinary one-row result. No row or a NULL throws,
// since a row with key 0 would be wrong.
int TDDSet::NextTableId()
{
    const QString sql = u"DECLARE @ID INT\rEXEC SPREADID2 "_s + SqlQuote(TableNameFind()) + u','
        + SqlQuote(m_fields.front()->FieldName) + u", @ID OUTPUT\rSELECT @ID"_s;
    QSqlQuery q = connection()->query(sql);
    if (!q.next() || q.isNull(0))
        throw SqlError(u"SPREADID2 değer döndürmedi (%1)"_s.arg(TableNameFind()));
    return q.value(0).toInt();
}

// Fills a row that startRow has just put in place. The order decides who wins: the form's hook
// comes first, then the defaults of a group member, then the key and the branch, and each later
// step overwrites what an earlier one set in the same field.
void TDDSet::newRecordDefaults()
{
    if (OnNewRecord)
        OnNewRecord(*this);
    if (m_transaction) {
        for (auto &f : m_fields) {
            if (f->role != FieldRole::Data || f->DefaultExpression.isEmpty())
                continue;
            QString e = f->DefaultExpression;
            // Servers report defaults wrapped in brackets: "((0))" becomes "0" and "(getdate())"
            // becomes "getdate", which the test below recognises.
            e.remove(u'(').remove(u')');
            f->DefaultExpression = e;
            try {
                if (e.toLower().contains(u"getdate"_s))
                    f->setValue(QDateTime::currentDateTime());
                else if (e.compare(u"NULL"_s, Qt::CaseInsensitive) != 0) {
                    QString text = e.trimmed();
                    // Unwraps a text default: N'A''B' loses its N, then its outer quotes, and the
                    // doubled quote becomes a single one, which gives A'B.
                    if (text.startsWith(u"N'"_s))
                        text.remove(0, 1);
                    if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\''))
                        text = text.mid(1, text.size() - 2).replace(u"''"_s, u"'"_s);
                    f->setValue(text);
                }
            } catch (const SqlError &err) {
                // A default the field cannot take is reported by name, and the remaining fields
                // still get theirs.
                showMessage(f->FieldName + u" : "_s + err.message());
            }
        }
    }
    if (firstFieldTakesKey() && !firstFieldIsAutoInc())
        m_fields.front()->setValue(NextTableId());
    if (eSubeZorunlu && !branchId().isEmpty()) {
        if (TDDField *s = findField(u"SUBEID"_s); s && s->isDataField())
            s->setValue(branchId());
    }
}

void TDDSet::startRow(bool appendAtEnd)
{
    Row r;
    // Ids are handed out upwards and not reused when a row goes away, so a bookmark of a removed
    // row does not match a later one.
    r.id = m_nextId++;
    // The result can have more columns than there are declared fields, so a new row takes the
    // width of the existing ones. With no rows yet, the highest slot of the data fields decides.
    const int columns = m_rows.isEmpty() ? 0 : int(m_rows.front().values.size());
    int width = columns;
    for (const auto &f : m_fields) {
        if (f->role == FieldRole::Data)
            width = qMax(width, f->m_slot + 1);
    }
    r.values.resize(width);
    r.old.resize(width);
    r.extra.resize(m_extraCount);
    // An insert goes in front of the current row; an append, or an insert without a current row,
    // goes to the end.
    const int at = appendAtEnd || m_current < 0 ? int(m_rows.size()) : m_current;
    emit rowAboutToBeInserted(at);
    m_rows.insert(at, r);
    // A row added at the end moves no other: the index of row positions stays good.
    if (m_rowIndexValid && at == int(m_rows.size()) - 1)
        m_rowIndex.insert(r.id, at);
    else
        m_rowIndexValid = false;
    // Position and state must be set before the defaults run: setValue works on the current row,
    // and in Browse state it would start an edit instead of filling the new row.
    m_current = at;
    m_insertedAt = at;
    m_state = DataSetState::Insert;
    m_eof = m_bof = false;
    emit rowInserted(at);
    emit stateChanged();
    try {
        newRecordDefaults();
    } catch (...) {
        // A failing hook or key request takes the half-made row out again, with the matching
        // signals so that views stay in step, and passes the exception on. SilentAbort from a hook
        // takes the same way.
        emit rowAboutToBeRemoved(at);
        m_rows.removeAt(at);
        m_rowIndexValid = false;
        m_state = DataSetState::Browse;
        m_current = m_rows.isEmpty() ? -1 : qMin(at, int(m_rows.size()) - 1);
        m_insertedAt = -1;
        emit rowRemoved(at);
        emit stateChanged();
        throw;
    }
    if (m_extraCount > 0)
        calculateRow(m_current);
    if (AfterInsert)
        AfterInsert(*this);
}

void TDDSet::insert() { beginNewRow(false); }

void TDDSet::append() { beginNewRow(true); }

// The checks and the master's steps come before the new row exists, so a refusal leaves this
// dataset's rows as they were.
void TDDSet::beginNewRow(bool atEnd)
{
    checkActive();
    checkBrowseMode();
    if (readOnlyGroup())
        throw vp::SilentAbort();
    // A detail row needs a master row to belong to. An empty master gets one here, which leaves it
    // in Insert state unless its hooks do otherwise, and the step below then posts it.
    if (m_master && m_master->state() == DataSetState::Browse && m_master->isEmpty())
        m_master->insert();
    if (!eAllowedUpdateKinds.testFlag(ukInsert))
        throw vp::SilentAbort();
    // Posting the master first gives it its final key before the detail row takes over its values.
    if (m_master && m_master->state() == DataSetState::Insert)
        m_master->post();
    if (BeforeInsert)
        BeforeInsert(*this);
    // Comes before startRow because the defaults need to know whether the first field is numbered
    // by the server; if it is, no key is requested.
    ensureColumnInfo();
    startRow(atEnd);
}

// ---------------------------------------------------------------------------------------------
// Edit, post, cancel, delete

void TDDSet::edit()
{
    // Calling this while a row is already being edited or inserted does nothing, so the copy for
    // cancel is not replaced by a half-edited row.
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    if (m_rows.isEmpty() || m_current < 0)
        throw SqlError(u"Düzenlenecek kayıt yok: %1"_s.arg(TableNameFind()));
    if (!eAllowedUpdateKinds.testFlag(ukModify) || readOnlyGroup())
        throw vp::SilentAbort();
    if (BeforeEdit)
        BeforeEdit(*this);
    ensureColumnInfo();
    // Copied after BeforeEdit, so changes the hook makes to the row survive a cancel. row.old is a
    // different thing: the values as last read or posted, which the write path compares with.
    m_saved = m_rows.at(m_current);
    m_state = DataSetState::Edit;
    emit stateChanged();
    if (AfterEdit)
        AfterEdit(*this);
}

// Marks the row with branch, user and time before a post. Without a branch or with user number 0
// the matching fields stay untouched.
void TDDSet::stampOwner(bool inserting)
{
    const int user = userId();
    // A name the dataset lacks, or has only as a calculated or lookup field, is passed over, so
    // tables without these columns need no special care. With onlyWhileNull a value already
    // present stays.
    auto set = [this](const QString &name, const QVariant &v, bool onlyWhileNull) {
        TDDField *f = findField(name);
        if (!f || !f->isDataField())
            return;
        if (onlyWhileNull && !f->IsNull())
            return;
        f->setValue(v);
    };
    if (eSubeZorunlu && !branchId().isEmpty())
        set(u"SUBEID"_s, branchId(), true);
    if (user == 0)
        return;
    if (inserting) {
        set(u"ADD_USERID"_s, user, true);
        set(u"ADD_DATE"_s, QDateTime::currentDateTime(), false);
    } else {
        set(u"EDIT_USERID"_s, user, true);
        set(u"EDIT_DATE"_s, QDateTime::currentDateTime(), false);
    }
}

// Brings the current row to the stored form before it is compared and written. eNotSetNumFZero
// turns off both steps, the one for texts as well as the one for numbers.
void TDDSet::normaliseFields()
{
    if (eNotSetNumFZero)
        return;
    Row &row = m_rows[m_current];
    for (const auto &f : m_fields) {
        if (f->role != FieldRole::Data)
            continue;
        QVariant &v = row.values[f->m_slot];
        if (f->isText()) {
            // An empty number becomes 0, except where the name contains "ID": an empty TUTAR is
            // stored as 0, while an empty CARIID stays NULL, because 0 would look like a reference
            // to a row.
            if (eEmptyStringsToNull && !isNull(v) && v.toString().isEmpty())
                v = QVariant();
        } else if (f->isNumeric() && isNull(v) && !f->FieldName.contains(u"ID"_s)) {
            v = 0;
        }
    }
}

// The order matters: the link to the master and the stamps are set first, normaliseFields then
// sees them, and BeforePost comes last so that the hook sees the values about to be written. A
// throw from the hook leaves the row in its editing state.
void TDDSet::beforePostSteps()
{
    const bool inserting = m_state == DataSetState::Insert;
    const QString masterDetail = eMasterDetayFilter.trimmed();
    if (!masterDetail.isEmpty() && m_master) {
        QString t = masterDetail;
        // Reads the two names from a filter such as "(CARIID = :ID)". Without brackets and blanks
        // it is "CARIID=:ID", so the text before the sign is the child field, and the two
        // characters skipped from there are the sign and the colon, leaving ID for the master.
        t.remove(u'(').remove(u')').remove(u' ');
        const qsizetype eq = t.indexOf(u'=');
        if (eq > 0) {
            const QString child = t.left(eq).trimmed();
            const QString parent = t.mid(eq + 2).trimmed();
            TDDField *c = findField(child);
            TDDField *p = m_master->findField(parent);
            if (!child.isEmpty() && !parent.isEmpty() && c && p && c->isDataField())
                c->setValue(p->Value());
        }
    }
    if (connection())
        stampOwner(inserting);
    // Kept because post notes an edited row under this bookmark in the change lists.
    m_beforePostBookmark = bookmark();
    try {
        normaliseFields();
    } catch (const std::exception &e) {
        showMessage(u"Null to Zero "_s + QString::fromUtf8(e.what()));
    }
    if (BeforePost)
        BeforePost(*this);
}

// Ends an edit or insert. Without a group in batch mode the row is written at once; otherwise it
// is only marked and applyPending writes it later. The state changes after the write, so when the
// server refuses it the row is still being edited and can be corrected or cancelled.
void TDDSet::post()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    const bool inserting = m_state == DataSetState::Insert;
    beforePostSteps();
    // Taken after beforePostSteps, since a hook that adds or removes rows would leave an earlier
    // reference pointing nowhere.
    Row &row = m_rows[m_current];
    // Both conditions are needed: a batch dataset that belongs to no group has nobody to apply its
    // rows later, so it writes at once.
    const bool cached = m_transaction && m_lockType == vp::LockType::BatchOptimistic;
    QStringList changed;
    if (cached) {
        for (const auto &f : m_fields) {
            if (f->role != FieldRole::Data)
                continue;
            if (!sameValue(*f, row.old.at(f->m_slot), row.values.at(f->m_slot)))
                changed << f->FieldName;
        }
    }
    // The audit row is written only once the change has reached the server.
    const QString audit = inserting ? QString() : editAuditSql(row);
    if (cached) {
        // row.old is left alone in this branch. A second edit before the apply is therefore
        // compared with the server's values again, and its audit text replaces the first one and
        // covers both edits.
        if (inserting)
            row.pendingInsert = true;
        else if (!audit.isEmpty())
            m_pendingAudits.insert(row.id, audit);
        if (!m_pendingRows.contains(row.id))
            m_pendingRows << row.id;
    } else if (inserting) {
        writeInsert(row);
        row.old = row.values;
    } else {
        // An edit that changed nothing sends no UPDATE.
        const QStringList fields = changedDataFields(row);
        if (!fields.isEmpty())
            writeUpdate(row, fields);
        writeAudit(audit);
        // From here on the posted values are the base for the next comparison and hold the key for
        // the next WHERE.
        row.old = row.values;
    }
    m_state = DataSetState::Browse;
    m_insertedAt = -1;
    if (m_transaction) {
        if (cached) {
            const QByteArray bm = bookmark();
            if (!changed.isEmpty())
                m_changedFields.insert(bm, changed.join(u','));
        }
        // A row counts either as inserted or as modified: editing a row that was inserted earlier
        // adds nothing to m_modified.
        if (inserting) {
            if (!m_inserted.contains(bookmark()))
                m_inserted << bookmark();
        } else if (!m_inserted.contains(m_beforePostBookmark)
            && !m_modified.contains(m_beforePostBookmark)) {
            m_modified << m_beforePostBookmark;
        }
    }
    m_beforePostBookmark.clear();
    if (m_extraCount > 0)
        calculateRow(m_current);
    emit rowChanged(m_current);
    emit stateChanged();
    if (AfterPost)
        AfterPost(*this);
    refreshDetails();
}

// An inserted row disappears and an edited one gets its saved copy back. Nothing is sent to the
// server, and a browsing dataset is left as it is.
void TDDSet::cancel()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    if (BeforeCancel)
        BeforeCancel(*this);
    if (m_state == DataSetState::Insert) {
        const int at = m_current;
        emit rowAboutToBeRemoved(at);
        m_rows.removeAt(at);
        m_rowIndexValid = false;
        // The row that moves up into the gap becomes current, or the last one when the end was
        // removed: with three rows and position 2 removed, the new position is 1. An empty list
        // gives -1.
        m_current = m_rows.isEmpty() ? -1 : qMin(at, int(m_rows.size()) - 1);
        m_state = DataSetState::Browse;
        emit rowRemoved(at);
    } else {
        m_rows[m_current] = m_saved;
        m_state = DataSetState::Browse;
        emit rowChanged(m_current);
    }
    m_insertedAt = -1;
    m_beforePostBookmark.clear();
    emit stateChanged();
    if (AfterCancel)
        AfterCancel(*this);
}

void TDDSet::deleteRecord()
{
    checkActive();
    // A row still being inserted has not been posted, so cancelling it is the whole delete and the
    // delete hooks do not run.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    // Puts back the stored values first, so that key and audit text describe the row as it was
    // posted.
    if (m_state == DataSetState::Edit)
        cancel();
    if (m_rows.isEmpty() || m_current < 0)
        throw SqlError(u"Silinecek kayıt yok: %1"_s.arg(TableNameFind()));
    if (!eAllowedUpdateKinds.testFlag(ukDelete) || readOnlyGroup())
        throw vp::SilentAbort();
    if (BeforeDelete)
        BeforeDelete(*this);
    ensureColumnInfo();
    const int at = m_current;
    // A copy, because the row is taken out of m_rows before the last use of its data.
    const Row row = m_rows.at(at);
    const QVariant key = row.values.value(m_fields.front()->m_slot);
    const QByteArray bm = bookmark();
    const QString audit = deleteAuditSql(row);
    const bool cached = m_transaction && m_lockType == vp::LockType::BatchOptimistic;
    if (cached) {
        // A row that was inserted and not yet applied is unknown to the server, so no delete is
        // held for it. Its place among the pending rows is given up in either case; otherwise
        // applyPending would try to write it.
        if (!row.pendingInsert)
            m_pendingDeletes << PendingDelete { row.old.value(m_fields.front()->m_slot), audit };
        m_pendingAudits.remove(row.id);
        m_pendingRows.removeAll(row.id);
    } else {
        // The server comes first: if the delete fails, the exception leaves the row in memory and
        // on the screen.
        writeDelete(row.old.value(m_fields.front()->m_slot));
        writeAudit(audit);
    }
    emit rowAboutToBeRemoved(at);
    m_rows.removeAt(at);
    m_rowIndexValid = false;
    m_current = m_rows.isEmpty() ? -1 : qMin(at, int(m_rows.size()) - 1);
    m_eof = m_rows.isEmpty();
    emit rowRemoved(at);
    if (m_transaction) {
        m_inserted.removeAll(bm);
        m_modified.removeAll(bm);
        m_changedFields.remove(bm);
        bool ok = false;
        const int k = key.toInt(&ok);
        // Only keys that read as whole numbers are listed, each one once.
        if (!isNull(key) && ok && !m_deletedKeys.contains(k))
            m_deletedKeys << k;
    }
    if (AfterDelete)
        AfterDelete(*this);
    refreshDetails();
}

// ---------------------------------------------------------------------------------------------
// Cached updates

bool TDDSet::hasPendingUpdates() const
{
    if (!m_pendingDeletes.isEmpty())
        return true;
    // A posted row whose values were changed back to the original ones does not count as pending,
    // since applyPending would write nothing for it.
    for (int i : pendingRowIndexes()) {
        const Row &r = m_rows.at(i);
        if (r.pendingInsert || !changedDataFields(r).isEmpty())
            return true;
    }
    return false;
}

QList<int> TDDSet::pendingRowIndexes() const
{
    QList<int> at;
    at.reserve(m_pendingRows.size());
    for (int id : m_pendingRows) {
        const int i = indexOfRow(id);
        // An id whose row is no longer in memory is passed over.
        if (i >= 0)
            at << i;
    }
    std::sort(at.begin(), at.end());
    return at;
}

// Deletes each held row and then writes its audit row. The list is not emptied here, nor is
// anything by applyPending; forgetPending does that as a separate step, so the held changes are
// still there if a statement throws halfway.
void TDDSet::applyPendingDeletes()
{
    for (const PendingDelete &d : std::as_const(m_pendingDeletes)) {
        writeDelete(d.key);
        if (!d.auditSql.isEmpty())
            connection()->execute(d.auditSql);
    }
}

void TDDSet::applyPending()
{
    // Only the rows posted since the last apply are written: the rows read or applied before
    // are not looked at again, however many the dataset holds.
    for (int i : pendingRowIndexes()) {
        Row &r = m_rows[i];
        if (r.pendingInsert) {
            // A new row writes no audit row, not even when it was edited again between its post
            // and the apply.
            writeInsert(r);
            continue;
        }
        const QStringList fields = changedDataFields(r);
        if (fields.isEmpty())
            continue;
        writeUpdate(r, fields);
        // Executed directly and not through writeAudit, so a failing audit row stops the apply.
        const QString audit = m_pendingAudits.value(r.id);
        if (!audit.isEmpty())
            connection()->execute(audit);
    }
}

// To be called once the held changes stand in the database: it makes the current values the new
// base and empties the pending lists. Calling it earlier would lose the changes, because the rows
// would then no longer differ from their old values. The lists of inserted, modified and deleted
// rows are kept.
void TDDSet::forgetPending()
{
    for (int i : pendingRowIndexes()) {
        Row &r = m_rows[i];
        r.pendingInsert = false;
        r.old = r.values;
    }
    m_pendingRows.clear();
    m_pendingDeletes.clear();
    m_pendingAudits.clear();
    // Both signals come after the work because the rows themselves stay in place; they make views
    // read the values again, such as keys the server has given.
    emit rowsAboutToBeReset();
    emit rowsReset();
}

// Empties the memory without a statement to the server. m_nextId goes on counting, so bookmarks
// from before do not match rows added later, and the keys of deleted rows stay listed.
void TDDSet::ForgetRows()
{
    checkActive();
    if (m_state != DataSetState::Browse || hasPendingUpdates())
        throw SqlError(
            u"%1: kaydedilmemiş değişiklikler varken kayıtlar bırakılamaz"_s.arg(TableNameFind()));
    emit rowsAboutToBeReset();
    m_rows.clear();
    m_rowIndexValid = false;
    m_pendingRows.clear();
    m_current = -1;
    m_eof = m_bof = true;
    m_inserted.clear();
    m_modified.clear();
    m_changedFields.clear();
    emit rowsReset();
    emit stateChanged();
}

// ---------------------------------------------------------------------------------------------
// Column upkeep

void TDDSet::WidenColumns()
{
    vp::sql::SqlConnection *c = connection();
    if (!c)
        throw SqlError(u"Veri kümesinin bağlantısı yok: %1"_s.arg(eTableName));
    const QList<vp::sql::ColumnInfo> columns = c->columnInfo(eTableName);
    bool widened = false;
    for (const auto &f : m_fields) {
        // Only text fields with a known size can ask for more room.
        if (f->role != FieldRole::Data || f->kind != FieldKind::Text || f->Size <= 0)
            continue;
        for (const vp::sql::ColumnInfo &ci : columns) {
            if (ci.name.compare(f->FieldName, Qt::CaseInsensitive) != 0)
                continue;
            // Columns grow and are not shrunk: a field of 50 widens a column of 20, while a field
            // of 20 leaves a column of 50 alone. A length of 0 or less gives no limit to compare
            // with.
            if (ci.length > 0 && f->Size > ci.length) {
                c->widenTextColumn(eTableName, f->FieldName, f->Size);
                widened = true;
            }
        }
    }
    // Without this the cached lengths would remain those from before the change.
    if (widened)
        forgetColumns(columnCacheKey(*c, eTableName));
    m_columnInfoRead = false;
    open();
}

// Adds a column for each data field the table lacks, with a type chosen from the field's kind, and
// then opens the dataset. Existing columns are not altered, and names are compared without regard
// to case.
void TDDSet::AddMissingColumns()
{
    vp::sql::SqlConnection *c = connection();
    if (!c)
        throw SqlError(u"Veri kümesinin bağlantısı yok: %1"_s.arg(eTableName));
    const bool jet = c->settings().localFile;
    const QStringList existing = c->tableColumns(eTableName);
    // A table without columns is taken as missing, and the error comes before any column is added.
    if (existing.isEmpty())
        throw SqlError(u"Tablo bulunamadı: %1"_s.arg(eTableName));
    for (const auto &f : m_fields) {
        if (f->role != FieldRole::Data || existing.contains(f->FieldName, Qt::CaseInsensitive))
            continue;
        QString type;
        switch (f->kind) {
        case FieldKind::Guid:
            type = u"uniqueidentifier"_s;
            break;
        case FieldKind::Text:
            // A text field of unknown size gets 20 characters.
            type = (jet ? u"Text ("_s : u"NVarChar ("_s)
                + QString::number(f->Size > 0 ? f->Size : 20) + u')';
            break;
        case FieldKind::Memo:
            type = jet ? u"Text"_s : u"NText"_s;
            break;
        case FieldKind::Blob:
            type = jet ? u"Text"_s : u"IMAGE"_s;
            break;
        case FieldKind::AutoInc:
            type = jet ? u"COUNTER"_s : u" INT IDENTITY(1,1) NOT NULL "_s;
            break;
        // The smaller whole numbers share one column type, which can hold the values of all three.
        case FieldKind::SmallInt:
        case FieldKind::Integer:
        case FieldKind::Word:
            type = u"INTEGER"_s;
            break;
        case FieldKind::Float:
        case FieldKind::Currency:
            type = u"FLOAT"_s;
            break;
        case FieldKind::Date:
        case FieldKind::Time:
        case FieldKind::DateTime:
            type = u"DATETIME"_s;
            break;
        case FieldKind::Boolean:
            type = u"BIT"_s;
            break;
        case FieldKind::Bcd:
            type = u"DECIMAL(18,2)"_s;
            break;
        case FieldKind::Int64:
            break;
        }
        // A kind that was given no type above, such as Int64, is reported and passed over, and the
        // other missing columns are still added.
        if (type.isEmpty()) {
            showMessage(u"Bu Alan Tipi Bulunamadı; Field Name :"_s + f->FieldName);
            continue;
        }
        c->addColumn(eTableName, f->FieldName, type);
    }
    forgetColumns(columnCacheKey(*c, eTableName));
    m_columnInfoRead = false;
    open();
}

// Opens the dataset and repairs its table when that fails. True means that opening and widening
// went through. False is given for a dataset that was already open, and also after the repair,
// although the dataset has then been opened by AddMissingColumns.
bool TDDSet::OpenAndUpgrade()
{
    if (isActive())
        return false;
    try {
        open();
        WidenColumns();
        return true;
    } catch (const SqlError &) {
    }
    // Reached when opening or widening threw, for instance because a declared column is missing.
    // The dataset may be open by then, so it is closed before the columns are added. An error in
    // the second attempt is not caught and reaches the caller.
    close();
    AddMissingColumns();
    return false;
}
