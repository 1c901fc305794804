/*
 * Computes the date ranges, file names, filter texts and error readings that list screens need,
 * and turns pasted text or rowset rows into data. Most functions depend on their arguments alone
 * and touch no dataset. The exception is appendRowsetRows, which converts every value through
 * rowsetValue before it changes the dataset, then appends the rows and undoes them by rollback if
 * the dataset posts at once.
 */
#include "forms/listformtools.h"

#include "core/sqlquote.h"
#include "core/tddset.h"
#include "forms/langdictionary.h"
#include "platform/sql/sqlconnection.h"

#include <QDir>
#include <QRegularExpression>

#include <optional>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // Day zero of the OLE date count; presetPeriodRange returns it for codes that preset nothing.
    const QDate ZeroDate(1899, 12, 30);

    QDate firstOfMonth(const QDate &d) { return QDate(d.year(), d.month(), 1); }
    QDate lastOfMonth(const QDate &d) { return QDate(d.year(), d.month(), d.daysInMonth()); }

    /// A LIKE pattern that matches texts beginning with `prefix` literally.
    QString likePrefix(const QString &prefix, bool &escaped)
    {
        QString text = prefix;
        escaped = text.contains(u'%') || text.contains(u'_') || text.contains(u'[')
            || text.contains(u'\\');
        if (escaped) {
            // The backslash is doubled first; done later, it would also double the backslashes put
            // before the other signs. "50%" becomes "50\%", and the "%" added at the end stays a
            // wildcard.
            text.replace(u"\\"_s, u"\\\\"_s);
            text.replace(u"%"_s, u"\\%"_s);
            text.replace(u"_"_s, u"\\_"_s);
            text.replace(u"["_s, u"\\["_s);
        }
        return SqlQuote(text + u'%') + (escaped ? u" ESCAPE '\\'"_s : QString());
    }

} // namespace

QStringList datePeriodCaptions()
{
    return { u"Bugün"_s, u"Bu Hafta"_s, u"Bu Ay"_s, u"Geçen Ay"_s, u"Bu Yıl"_s };
}

DateRange datePeriodRange(DatePeriod period, const QDate &today)
{
    switch (period) {
    case DatePeriod::Today:
        return { today, today };
    case DatePeriod::ThisWeek: {
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back 2 days and a
        // Sunday 6.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        return { monday, monday.addDays(6) };
    }
    case DatePeriod::ThisMonth:
        return { firstOfMonth(today), lastOfMonth(today) };
    case DatePeriod::LastMonth: {
        // The day before the first of this month is the last day of the previous one, also across
        // the year: 15 January 2024 gives 1 to 31 December 2023.
        const QDate previous = firstOfMonth(today).addDays(-1);
        return { firstOfMonth(previous), previous };
    }
    case DatePeriod::ThisYear:
        return { QDate(today.year(), 1, 1), QDate(today.year(), 12, 31) };
    }
    return { today, today };
}

DateRange presetPeriodRange(int code, const QDate &today)
{
    switch (code) {
    case 1:
        return { today, today };
    case 2:
        return { firstOfMonth(today), lastOfMonth(today) };
    case 3:
        return { QDate(today.year(), 1, 1), QDate(today.year(), 12, 31) };
    case 4:
        return { today, lastOfMonth(today) };
    default:
        return { ZeroDate, ZeroDate };
    }
}

QString layoutFilePath(
    const QString &programFolder, const QString &formName, bool perUser, const QString &userName)
{
    QString folder = QDir(programFolder).filePath(u"Tnm"_s);
    if (perUser) {
        QString user = userName.trimmed();
        // Without separators the user name stays a single folder: "a/b" becomes "a_b". An empty
        // name, "." and ".." get a leading "_", as they would otherwise mean the Tnm folder itself
        // or its parent.
        user.replace(u'/', u'_').replace(u'\\', u'_');
        if (user.isEmpty() || user == u"."_s || user == u".."_s)
            user = u"_"_s + user;
        folder = QDir(folder).filePath(user);
    }
    return QDir(folder).filePath(formName + u"2.tnm"_s);
}

QString recordHistoryFilter(const QString &recordKey, const QString &tableName)
{
    return u"KAYITNO="_s + SqlQuote(recordKey) + u" AND [TABLOADI]="_s + SqlQuote(tableName);
}

QString formSettingsFilter(const QString &programName, const QString &formCaption)
{
    // likePrefix needs a place for this flag, but nothing here reads it, since the ESCAPE clause
    // already comes with the pattern.
    bool escaped = false;
    return u"PROGNAME="_s + SqlQuote(programName) + u" AND SECTIONSTR LIKE "_s
        + likePrefix(formCaption, escaped);
}

QString formRightsFilter(const QString &formCaption)
{
    // The parentheses keep the OR together when the filter is joined to others by AND.
    return u"(FORM="_s + SqlQuote(formCaption) + u" OR FORM="_s + SqlQuote(formCaption + u" Menu"_s)
        + u')';
}

QString gridExportBaseName(const QString &caption, bool excel, const QDate &day, int random)
{
    QString name = caption;
    if (excel) {
        name.replace(u'/', u'_').replace(u'\\', u'_');
        // The random number follows the day with no separator: "Stok" on 5 March 2024 with 7 gives
        // "Stok_2024_3_57". Numbers outside 0 to 99 are clamped.
        name = name.left(25) + u'_' + QString::number(day.year()) + u'_'
            + QString::number(day.month()) + u'_' + QString::number(day.day())
            + QString::number(qBound(0, random, 99));
    } else {
        // The caption names a file in the export folder and nothing beside it.
        name.replace(u'/', u'_').replace(u'\\', u'_');
    }
    if (name.isEmpty() || name == u"."_s || name == u".."_s)
        name = u"_"_s + name;
    return name;
}

bool offersKeyRepair(const QString &errorText, const QString &firstFieldName, bool integerField)
{
    // Both texts are compared in upper case, so the engine's spelling of its message and of the
    // column does not matter. For SQLite, "UNIQUE constraint failed: T.ID" matches the field "ID"
    // through ".ID".
    const QString text = errorText.toUpper();
    const QString field = firstFieldName.toUpper();
    // SQL Server names the primary key; SQLite names the key column, PostgreSQL the key's
    // constraint, which is the table's name and "_pkey".
    const bool keyConflict = text.contains(u"PRIMARY KEY"_s)
        || (text.contains(u"UNIQUE CONSTRAINT FAILED"_s) && text.contains(u'.' + field))
        || (text.contains(u"DUPLICATE KEY"_s) && text.contains(u"_PKEY"_s));
    return keyConflict && field.endsWith(u"ID"_s) && integerField;
}

QString missingValueField(const QString &errorText)
{
    const QString phrase = u" must have a value"_s;
    const int at = errorText.indexOf(phrase);
    if (at < 0)
        return {};
    // "Field 'NAME' must have a value": the name starts at the sixth character.
    return errorText.mid(5, qMax(0, at - 5)).trimmed().remove(u'\'');
}

PastedRows parsePastedRows(const QString &clipboardText, bool firstLineHeaders)
{
    // "\r\n" stands first among the alternatives, so a Windows line end counts as one break.
    static const QRegularExpression lineEnd(u"\r\n|\n|\r"_s);
    PastedRows out;
    QStringList lines = clipboardText.split(lineEnd);
    // Blank lines go before the counting starts, so the headers come from the first line with
    // content. A line of tabs alone is blank too.
    lines.removeIf([](const QString &l) { return l.trimmed().isEmpty(); });
    auto cells = [](const QString &line, int limit) {
        QStringList list = line.split(u'\t');
        if (list.size() > limit)
            list = list.mid(0, limit);
        // The cut to 100 characters comes before the headers are trimmed; data cells keep their
        // outer blanks.
        for (QString &c : list)
            c = c.left(100);
        return list;
    };
    for (int i = 0; i < lines.size(); ++i) {
        if (i == 0 && firstLineHeaders) {
            out.headers = cells(lines.at(i), 50);
            for (QString &h : out.headers)
                h = h.trimmed();
        } else {
            out.rows << cells(lines.at(i), 100);
        }
    }
    return out;
}

namespace {

    /// The value a field takes from the text of a rowset file; throws SqlError naming the field.
    QVariant rowsetValue(const TDDField &f, const QString &text)
    {
        // Empty text becomes NULL for every kind of field, text fields included. A field missing
        // from a row arrives here as empty text as well.
        if (text.isEmpty())
            return {};
        const auto bad = [&f] {
            return vp::sql::SqlError(
                u"\""_s + f.FieldName + u"\" alanına dosyadaki değer uymuyor."_s);
        };
        switch (f.kind) {
        case FieldKind::Date:
        case FieldKind::DateTime:
        case FieldKind::Time: {
            const QDateTime at = QDateTime::fromString(text, Qt::ISODate);
            if (!at.isValid())
                throw bad();
            return at;
        }
        case FieldKind::Boolean: {
            const QString t = text.trimmed().toLower();
            if (t == u"true"_s || t == u"1"_s || t == u"-1"_s)
                return true;
            if (t == u"false"_s || t == u"0"_s)
                return false;
            throw bad();
        }
        default:
            break;
        }
        if (f.isNumber()) {
            QString t = text.trimmed();
            // Only the decimal sign is translated: "1,5" is read as 1.5, while "1.234,5" turns
            // into "1.234.5" and is refused.
            t.replace(u',', u'.');
            bool ok = false;
            const double d = t.toDouble(&ok);
            if (!ok)
                throw bad();
            if (f.hasDecimals())
                return d;
            // Whole numbers are parsed again from the text, so large ones keep all their digits,
            // and "3.0" is refused for a field without decimals.
            const qint64 whole = t.toLongLong(&ok);
            if (!ok)
                throw bad();
            return whole;
        }
        return text;
    }

} // namespace

int appendRowsetRows(TDDSet &set, const RowsetFile &file)
{
    // Every value is read first: a file that does not fit leaves the dataset untouched.
    QList<QList<QPair<QString, QVariant>>> rows;
    for (const QHash<QString, QString> &row : file.rows) {
        QList<QPair<QString, QVariant>> values;
        for (const QString &name : file.fields) {
            const TDDField *f = set.findField(name);
            // Fields that are unknown, not data or not in the table are skipped, and so are
            // counters, whose values the file must not dictate.
            if (!f || !f->isDataField() || !f->isInTable() || f->kind == FieldKind::AutoInc)
                continue;
            values.append({ f->FieldName, rowsetValue(*f, row.value(name)) });
        }
        rows.append(values);
    }
    if (!set.isActive())
        set.open();
    // A dataset that posts at once writes all rows or none.
    const bool batch = set.lockType() == LockType::BatchOptimistic;
    std::optional<vp::sql::ScopedTransaction> transaction;
    // A batch dataset only collects its posts, so the transaction is opened just for the other
    // lock types.
    if (!batch)
        transaction.emplace(*set.connection());
    try {
        for (const auto &values : std::as_const(rows)) {
            set.append();
            for (const auto &[name, value] : values)
                set.fieldByName(name).setValue(value);
            set.post();
        }
        if (transaction)
            transaction->commit();
    } catch (...) {
        // A row still being edited is cancelled first, so the dataset is back in browse state
        // before it is reopened.
        if (set.state() != DataSetState::Browse)
            set.cancel();
        if (transaction) {
            // Destroying the uncommitted transaction rolls it back. The reopening must follow, to
            // drop rows from the dataset that the database no longer has.
            transaction.reset();
            TDDSet::ReopenDataSet(set);
        }
        throw;
    }
    return int(rows.size());
}

} // namespace vp
