/*
 * Holds the rules of a list screen as functions that mostly take values and return text, numbers
 * or rights. The typed filter cells become conditions in filterCellCondition(), filterRowWhere()
 * joins them with AND, fullFilter() adds the fixed and extra parts, and listSelect() puts a
 * condition into the SELECT of a data set. Beside that path stand the column layout and its file,
 * the tab captions, the record counter and the search for a row. The button and menu rights come
 * from a USERD row when there is one and otherwise from the user's level.
 */
#include "forms/stdadolist.h"

#include "core/programfolders.h"
#include "core/sqlquote.h"
#include "core/tddset.h"
#include "core/textutils.h"
#include "core/tfsdm.h"
#include "platform/ini/inifile.h"

#include <QDir>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace vp::stdado {

namespace {

    // Doubling "]" keeps a name from closing its own bracket: "A]B" becomes "[A]]B]".
    QString bracketed(const QString &name)
    {
        QString n = name.trimmed();
        n.replace(u"]"_s, u"]]"_s);
        return u'[' + n + u']';
    }

    bool isWholeNumberKind(FieldKind k)
    {
        return k == FieldKind::SmallInt || k == FieldKind::Integer || k == FieldKind::Word
            || k == FieldKind::Int64 || k == FieldKind::AutoInc || k == FieldKind::Boolean
            || k == FieldKind::Float || k == FieldKind::Currency || k == FieldKind::Bcd;
    }

    bool isDateKind(FieldKind k) { return k == FieldKind::Date || k == FieldKind::DateTime; }

    // The first format that fits wins, and the day comes before the month unless the year leads:
    // "01.02.2024" is 1 February. Without a fit the result is an invalid QDate, which callers must
    // test.
    QDate readDate(const QString &text)
    {
        const QString t = text.trimmed();
        for (const QString &format :
            { u"dd.MM.yyyy"_s, u"d.M.yyyy"_s, u"dd/MM/yyyy"_s, u"d/M/yyyy"_s, u"yyyy-MM-dd"_s }) {
            const QDate d = QDate::fromString(t, format);
            if (d.isValid())
                return d;
        }
        return {};
    }

    // The pointer leads into the caller's list and holds only as long as that list is neither
    // changed nor destroyed.
    const FilterField *fieldNamed(const QList<FilterField> &fields, const QString &name)
    {
        for (const FilterField &f : fields) {
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return &f;
        }
        return nullptr;
    }

    // No operator counts as equality, so "5" typed on a number column asks for exactly 5.
    FilterOperator operatorOf(const QString &op)
    {
        if (op == u">="_s)
            return FilterOperator::GreaterOrEqual;
        if (op == u"<="_s)
            return FilterOperator::LessOrEqual;
        if (op == u"<>"_s)
            return FilterOperator::NotEqual;
        if (op == u"<"_s)
            return FilterOperator::Less;
        if (op == u">"_s)
            return FilterOperator::Greater;
        return FilterOperator::Equal;
    }

    // A date on a column that holds times: the day as a half-open range, so that every engine
    // compares the pure date and an index on the column still serves.
    QString dayCondition(
        const QString &column, const QString &op, const QDate &day, const SqlLiterals &lit)
    {
        // For 5 March the bounds are 5 March and 6 March, both at the start of the day. So ">"
        // becomes ">= 6 March" and "<=" becomes "< 6 March", which keeps a row of 5 March 14:30
        // out of the first and inside the second.
        const QString from = lit.date(day);
        const QString to = lit.date(day.addDays(1));
        if (op == u">="_s)
            return u" ("_s + column + u" >= "_s + from + u')';
        if (op == u">"_s)
            return u" ("_s + column + u" >= "_s + to + u')';
        if (op == u"<"_s)
            return u" ("_s + column + u" < "_s + from + u')';
        if (op == u"<="_s)
            return u" ("_s + column + u" < "_s + to + u')';
        // Serves "=" and a missing operator as it is, and "<>" when negated.
        const QString inDay = column + u" >= "_s + from + u" AND "_s + column + u" < "_s + to;
        if (op == u"<>"_s)
            return u" (NOT ("_s + inDay + u"))"_s;
        return u" ("_s + inDay + u')';
    }

} // namespace

// Splits at the first comma: "Name,120" gives the caption "Name" and width 120, "120" alone gives
// a width without caption, and a width that is no number becomes 30.
ColumnLayout parseColumnValue(const QString &value)
{
    ColumnLayout c;
    const qsizetype comma = value.indexOf(u',');
    const QString width = comma >= 0 ? value.mid(comma + 1) : value;
    c.caption = comma >= 0 ? value.left(comma) : QString();
    bool ok = false;
    const int w = width.trimmed().toInt(&ok);
    c.width = ok ? w : 30;
    return c;
}

QString columnValue(const QString &caption, int width)
{
    return caption + u',' + QString::number(width);
}

// For a grid of 639 and k = 3 the share is (639 - 39) / 3 = 200, and the last column takes the
// rest, 639 - 400 - 45 = 194. Above 15 columns the share is a twentieth, so 16 to 19 columns get
// equal shares with no remainder column, and no more than 20 widths are returned. With k = 0 the
// divisor 1 avoids a division by zero and the list is empty.
QList<int> chosenColumnWidths(int gridWidth, int k)
{
    const int p = k == 0 ? 1 : k > 15 ? 20 : k;
    const int share = (gridWidth - 39) / p;
    QList<int> widths;
    int used = 0;
    for (int i = 0; i < k && i < p; ++i) {
        if (i < p - 1) {
            widths << share;
            used += share;
        } else {
            widths << gridWidth - used - 45;
        }
    }
    return widths;
}

// Names that agree in their first eight characters get the same base name, and with it the same
// layout file.
QString layoutBaseName(const QString &componentName, const QString &caption)
{
    const QString name = componentName == u"FGeneric"_s ? caption : componentName;
    return name.left(8);
}

// Asking for the path also creates the folder "Tnm". A base name that is not a plain path
// component gives an empty path before the disk is touched.
QString layoutFilePath(const QString &baseName)
{
    if (!vp::isPlainPathComponent(baseName))
        return {};
    const QString folder = vp::dataPath(u"Tnm"_s);
    QDir().mkpath(folder);
    return vp::findFileNoCase(folder, baseName + u".Tnm"_s);
}

// The value at index i lands on tab i + 1, because tab 0 stands for no choice: "A", "B" give "&0
// HEPSI", "&1 A", "&2 B".
QStringList tabCaptions(const QStringList &values)
{
    QStringList tabs { u"&0 HEPSI"_s };
    for (qsizetype i = 0; i < values.size(); ++i)
        tabs << u'&' + QString::number(i + 1) + u' ' + values[i];
    return tabs;
}

// Gaps close up: with only the keys "1" and "3" filled, the value of "3" comes second in the list.
QStringList fixedTabValues(const std::function<QString(const QString &key)> &valueOf)
{
    QStringList values;
    for (int n = 1; n <= 100; ++n) {
        const QString v = valueOf(QString::number(n));
        if (!v.isEmpty())
            values << v;
    }
    return values;
}

QString tabFilter(const QString &caption, const QString &tabField, const SqlLiterals &literals)
{
    // The tab field is bracketed by the shared rule only when it is a plain name; the text of
    // the condition is that of the list form.
    return vp::tabCondition(caption, tabField, literals);
}

// Finds the column, strips a leading operator from the text, then lets the role and kind of the
// column choose the form of the condition. An empty result means the cell does not restrict the
// list.
QString filterCellCondition(
    const FilterCell &cell, const QList<FilterField> &fields, const FilterRowOptions &options)
{
    QString t = cell.text;
    if (t.isEmpty())
        return {};
    QString name = cell.fieldName;
    if (name.compare(u"HESAPKODU"_s, Qt::CaseInsensitive) == 0)
        name = u"KODU"_s;
    const FilterField *found = fieldNamed(fields, name);
    // HESAPKODU is looked up as KODU first; its own name counts only when the list has no KODU.
    if (!found && cell.fieldName.compare(u"HESAPKODU"_s, Qt::CaseInsensitive) == 0)
        found = fieldNamed(fields, cell.fieldName);
    if (!found)
        return {};
    FilterField f = *found;
    // A calculated field has no column in the table to compare with, so it gives no condition.
    // HESAPKODU is the exception: the copy f is turned into the data field KODU below.
    if (f.role == FieldRole::Calculated
        && cell.fieldName.compare(u"HESAPKODU"_s, Qt::CaseInsensitive) != 0)
        return {};
    if (f.role == FieldRole::Calculated) {
        f.name = u"KODU"_s;
        f.role = FieldRole::Data;
    }

    QString op;
    // The two-character operators are tried first, otherwise ">=5" would be read as ">" followed
    // by the text "=5".
    for (const QString &pair : { u">="_s, u"<="_s, u"<>"_s }) {
        if (t.startsWith(pair)) {
            op = pair;
            t.remove(0, 2);
            break;
        }
    }
    for (const QString &single : { u"<"_s, u"="_s, u">"_s }) {
        if (t.startsWith(single)) {
            op = single;
            t.remove(0, 1);
            break;
        }
    }
    // An operator typed without a value does not filter yet.
    if (t.isEmpty())
        return {};

    CriteriaOptions criteria;
    criteria.containsSearch = false;
    criteria.literals = options.literals;
    // criteriaWhere() gets the adjusted copy, not the caller's list, so that a condition on KODU
    // meets a field of that name and role.
    const QList<FilterField> one { f };
    const bool lookup = f.role == FieldRole::Lookup;

    // Lookup fields skip the number and date branches because their text is compared with the
    // result column of the other table, not with the key held here.
    if (!lookup && isWholeNumberKind(f.kind)) {
        bool ok = false;
        QLocale::c().toLongLong(t, &ok);
        // Text that is not a whole number, such as "abc" or "12.5", gives no condition.
        if (!ok)
            return {};
        FilterGroup g;
        g.add(FilterCondition { f.name, operatorOf(op), t, {} });
        return criteriaWhere(g, one, criteria);
    }
    if (!lookup && isDateKind(f.kind)) {
        // A date must be typed whole; a shorter text names no day.
        if (t.trimmed().size() < 6)
            return {};
        const QDate day = readDate(t);
        if (!day.isValid())
            return {};
        // Just the column that the options name as holding times gets the day range; another date
        // column is compared with the date itself.
        if (options.dateFieldHasTime && f.name.compare(options.dateField, Qt::CaseInsensitive) == 0)
            return dayCondition(bracketed(f.name), op, day, options.literals);
        FilterGroup g;
        g.add(FilterCondition { f.name, operatorOf(op), day, {} });
        return criteriaWhere(g, one, criteria);
    }

    // Without an operator the text is a search by beginning, and its length is checked with the
    // added "%" included.
    const bool like = op.isEmpty();
    if (like)
        checkSearchLength(f.name, t + u'%');
    // "ali" looks for '%ali%' in MADI1 and MADI2. With an operator, as in "=ali", the cell falls
    // through to the ordinary comparison on MADI1.
    if (like && f.name.compare(u"MADI1"_s, Qt::CaseInsensitive) == 0 && options.searchBothNames) {
        // Either person's name, anywhere in it.
        const QString pattern = SqlQuote(u'%' + t + u'%');
        return u"(([MADI1] LIKE "_s + pattern + u") OR ([MADI2] LIKE "_s + pattern + u"))"_s;
    }
    // The typed text belongs to the other table, so the keys are found there first. Key K, table T
    // with key ID and result column AD give "([K] IN (SELECT [ID] FROM [T] WHERE [AD] LIKE ...))".
    if (lookup) {
        QStringList keys, lookupKeys;
        for (const QString &k : f.keyFields.split(u';', Qt::SkipEmptyParts))
            keys << bracketed(k);
        for (const QString &k : f.lookupKeyFields.split(u';', Qt::SkipEmptyParts))
            lookupKeys << bracketed(k);
        const QString condition = like ? u"LIKE "_s + SqlQuote(t + u'%') : op + u' ' + SqlQuote(t);
        return u'(' + keys.join(u',') + u" IN (SELECT "_s + lookupKeys.join(u',') + u" FROM "_s
            + bracketed(f.lookupTable) + u" WHERE "_s + bracketed(f.lookupResultField) + u' '
            + condition + u"))"_s;
    }
    if (like) {
        // Typed text matches the start of the column; a "%" typed matches anything.
        return u" ("_s + bracketed(f.name) + u" LIKE "_s + SqlQuote(t + u'%') + u')';
    }
    return u" ("_s + bracketed(f.name) + u' ' + op + u' ' + SqlQuote(t) + u')';
}

QString filterRowWhere(const QList<FilterCell> &cells, const QList<FilterField> &fields,
    const FilterRowOptions &options)
{
    QStringList parts;
    for (const FilterCell &c : cells) {
        QString piece;
        try {
            piece = filterCellCondition(c, fields, options);
        } catch (const SearchTooLongError &) {
            // A search text that is too long stops the whole filter and reaches the caller, unlike
            // the errors below, which cost just their own cell.
            throw;
        } catch (const ListQueryError &) {
            // A value that does not fit its column is left out; the others still apply.
            piece.clear();
        }
        if (!piece.trimmed().isEmpty())
            parts << piece.trimmed();
    }
    return parts.join(u" AND "_s);
}

// The brackets keep an OR inside one part: "A=1 OR B=2" and "C=3" give "(A=1 OR B=2) AND (C=3)".
// Blank parts drop out, and three blank parts give an empty text.
QString fullFilter(const QString &fixed, const QString &conditions, const QString &extra)
{
    QStringList parts;
    for (const QString &p : { fixed, conditions, extra }) {
        if (!p.trimmed().isEmpty())
            parts << u'(' + p.trimmed() + u')';
    }
    return parts.join(u" AND "_s);
}

// The table and the sort column are bracketed here, but eColumns, eOrder, eTop and the condition
// go in as SQL text and must be valid as they stand. A sort column replaces eOrder rather than
// preceding it.
QString listSelect(const TDDSet &dataSet, const QString &where, const QString &sortColumn)
{
    QString sql = dataSet.eDistinct ? u"SELECT DISTINCT "_s : u"SELECT "_s;
    if (!dataSet.eTop.trimmed().isEmpty())
        sql += u"TOP "_s + dataSet.eTop.trimmed() + u' ';
    const QString table = bracketed(dataSet.eTableName);
    if (!dataSet.eColumns.trimmed().isEmpty())
        sql += dataSet.eColumns + u" FROM "_s + table;
    else
        sql += u" * FROM "_s + table;
    if (!where.trimmed().isEmpty())
        sql += u" WHERE "_s + where;
    if (!sortColumn.isEmpty())
        sql += u" ORDER BY "_s + bracketed(sortColumn) + u' ';
    else if (!dataSet.eOrder.trimmed().isEmpty())
        sql += u" ORDER BY "_s + dataSet.eOrder + u' ';
    return sql;
}

QString recordCounterText(int rows, const QString &top, bool turkish,
    const std::function<QString(const QString &)> &translate)
{
    bool ok = false;
    const int limit = top.trimmed().toInt(&ok);
    // As many rows as the TOP limit suggests that more exist, so with 100 rows and top "100" the
    // text speaks of the first 100 instead of a total. A top that is empty or no number leads to
    // the total.
    if (rows != 0 && ok && rows == limit)
        return translate(u"İlk "_s) + top.trimmed()
            + translate(u" Kayıt ... Hepsi İçin % İle Filitreleyiniz... "_s);
    // Thousands are grouped the Turkish way in both languages: 1234 shows as "1.234".
    const QString n = QLocale(QLocale::Turkish).toString(rows);
    return turkish ? u"Toplam : "_s + n + u" Kayıt"_s : u"Total : "_s + n + u" Records"_s;
}

// A setting that is a number wins, zero included; the defaults apply when it is empty or not a
// number.
int autoSearchLimit(bool pickMode, const QString &settingValue)
{
    bool ok = false;
    const int n = settingValue.trimmed().toInt(&ok);
    if (ok)
        return n;
    return pickMode ? 2500 : 100;
}

// The length decides how the text is read: "05.03" is a day of the current year and ten characters
// are a full date. Other lengths give an invalid date, so a half-typed date finds no row.
QDate searchDate(const QString &text)
{
    if (text.size() == 5)
        return QDate::fromString(
            text + u'.' + QString::number(QDate::currentDate().year()), u"dd.MM.yyyy"_s);
    if (text.size() == 10)
        return readDate(text);
    return {};
}

int findRowStartingWith(const TDDSet &dataSet, const QString &fieldName, const QString &text)
{
    const TDDField *f = dataSet.findField(fieldName);
    if (!f || !dataSet.isActive())
        return -1;
    int column = 0;
    // The loop has no bound of its own; it ends because f is a field of this same data set.
    while (&dataSet.field(column) != f)
        ++column;
    if (isDateKind(f->kind)) {
        const QDate day = searchDate(text);
        if (!day.isValid())
            return -1;
        for (int r = 0; r < dataSet.recordCount(); ++r) {
            const QVariant v = dataSet.valueAt(r, column);
            // Compares the day alone, so a value with a time of day is found as well.
            if (v.toDateTime().date() == day || v.toDate() == day)
                return r;
        }
        return -1;
    }
    for (int r = 0; r < dataSet.recordCount(); ++r) {
        if (dataSet.valueAt(r, column).toString().startsWith(text, Qt::CaseInsensitive))
            return r;
    }
    return -1;
}

// Rights build up with the level: below 2 none, from 2 adding and the five rights of the last
// assignment, from 3 updating, from 4 deleting.
ButtonRights levelButtonRights(int level)
{
    ButtonRights r;
    r.add = level >= 2;
    r.update = level >= 3;
    r.remove = level >= 4;
    r.choose = r.copy = r.print = r.report = r.detail = level >= 2;
    return r;
}

namespace {

    // flag() reads its answers from sdm.qRapor after this call, so no other report query may be
    // opened in between.
    bool readRightsRow(TFSDM &sdm, const QString &userCode, const QString &form)
    {
        return sdm.OpenReportQueryOn(
            u"SELECT KODU,FORM,LISTE,EKLE,YENILE,SIL,SEC,COGALT,YAZDIR,RAPOR,DETAY FROM USERD WHERE KODU="_s
            + SqlQuote(userCode) + u" AND FORM="_s + SqlQuote(form));
    }

    // A missing column or a NULL counts as no right.
    bool flag(TFSDM &sdm, const char16_t *name)
    {
        const TDDField *f = sdm.qRapor.findField(QString::fromUtf16(name));
        return f && !f->IsNull() && f->AsInteger() != 0;
    }

    // Rows of USERD are found only when their FORM holds the caption in this folded, upper-case
    // spelling.
    QString formKey(const QString &caption) { return ::FoldTurkishLetters(caption).toUpper(); }

} // namespace

// A row replaces the level completely: a user of level 4 whose row has SIL = 0 may not delete.
ButtonRights formButtonRights(
    TFSDM &sdm, const QString &userCode, const QString &caption, int level)
{
    if (!readRightsRow(sdm, userCode, formKey(caption)))
        return levelButtonRights(level);
    ButtonRights r;
    r.add = flag(sdm, u"EKLE");
    r.update = flag(sdm, u"YENILE");
    r.remove = flag(sdm, u"SIL");
    r.choose = flag(sdm, u"SEC");
    r.copy = flag(sdm, u"COGALT");
    r.print = flag(sdm, u"YAZDIR");
    r.report = flag(sdm, u"RAPOR");
    r.detail = flag(sdm, u"DETAY");
    return r;
}

QList<bool> formMenuRights(
    TFSDM &sdm, const QString &userCode, const QString &caption, int level, int items)
{
    QList<bool> rights;
    // The menu has a row of its own, named after the form plus " MENU". Without it each item
    // depends on level 2 alone.
    if (!readRightsRow(sdm, userCode, formKey(caption) + u" MENU"_s)) {
        for (int i = 0; i < items; ++i)
            rights << (level >= 2);
        return rights;
    }
    static const char16_t *const columns[] = { u"LISTE", u"EKLE", u"YENILE", u"SIL", u"SEC",
        u"COGALT", u"YAZDIR", u"RAPOR", u"DETAY" };
    // The first nine items follow the columns in order; from the tenth item on RAPOR decides,
    // which also keeps the index inside the array.
    for (int i = 0; i < items; ++i)
        rights << flag(sdm, i < 9 ? columns[i] : u"RAPOR");
    return rights;
}

} // namespace vp::stdado
