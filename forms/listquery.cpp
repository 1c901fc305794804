/*
 * Builds the SQL conditions and sort order of a list from the user's criteria, sort columns, tab,
 * branch choice and date bar, and hands the result to a dataset. criteriaWhere and sortOrder
 * resolve names against field descriptions such as filterFieldsOf makes; criteriaWhere walks the
 * filter tree with Translator. buildListQuery joins the user filter, date range and tab condition
 * into one text and keeps the branch filter apart. reopenList then applies the query, and an open
 * dataset is queried again only if one of those two texts changed. Values that do not fit their
 * field raise ListQueryError.
 */
#include "forms/listquery.h"

#include "core/sqlquote.h"
#include "core/tfsdm.h"
#include "platform/sql/sqldialect.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    QString bracketed(const QString &name)
    {
        QString n = name.trimmed();
        // A closing bracket inside the name is doubled so that it cannot end the identifier: "A]B"
        // becomes "[A]]B]".
        n.replace(u"]"_s, u"]]"_s);
        return u'[' + n + u']';
    }

    // Lookup keys may name several fields ("A;B").
    QString bracketedList(const QString &names)
    {
        // "A;B" becomes "[A],[B]"; empty parts between semicolons are skipped.
        QStringList out;
        for (const QString &n : names.split(u';', Qt::SkipEmptyParts))
            out << bracketed(n);
        return out.join(u',');
    }

    QString tableText(const QString &table)
    {
        // Only a plain identifier is bracketed. Text such as "dbo.T" goes in as it stands, since
        // brackets around the whole would name one object called "dbo.T"; it must therefore
        // already be valid SQL.
        static const QRegularExpression plain(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
        return plain.match(table).hasMatch() ? bracketed(table) : table;
    }

    bool isTextKind(FieldKind k)
    {
        // These kinds get the prefix search and the length check in Translator::condition.
        return k == FieldKind::Text || k == FieldKind::Memo || k == FieldKind::Guid;
    }

    bool isIntegerKind(FieldKind k)
    {
        return k == FieldKind::SmallInt || k == FieldKind::Integer || k == FieldKind::Word
            || k == FieldKind::Int64 || k == FieldKind::AutoInc;
    }

    bool isFloatKind(FieldKind k)
    {
        return k == FieldKind::Float || k == FieldKind::Currency || k == FieldKind::Bcd;
    }

    bool isDateKind(FieldKind k) { return k == FieldKind::Date || k == FieldKind::DateTime; }

    QString operatorText(FilterOperator op)
    {
        switch (op) {
        case FilterOperator::Equal:
            return u"="_s;
        case FilterOperator::NotEqual:
            return u"<>"_s;
        case FilterOperator::Less:
            return u"<"_s;
        case FilterOperator::LessOrEqual:
            return u"<="_s;
        case FilterOperator::Greater:
            return u">"_s;
        case FilterOperator::GreaterOrEqual:
            return u">="_s;
        case FilterOperator::Like:
            return u"LIKE"_s;
        case FilterOperator::NotLike:
            return u"NOT LIKE"_s;
        case FilterOperator::Between:
            return u"BETWEEN"_s;
        case FilterOperator::NotBetween:
            return u"NOT BETWEEN"_s;
        // These two need no operator text: condition writes IS NULL or IS NOT NULL before it asks
        // for one.
        case FilterOperator::Blank:
        case FilterOperator::NotBlank:
            break;
        }
        return {};
    }

    bool isPair(FilterOperator op)
    {
        return op == FilterOperator::Between || op == FilterOperator::NotBetween;
    }

    bool isEmptyValue(const QVariant &v)
    {
        // Zero and false are values, not empty ones, and neither is a text of blanks, as nothing
        // is trimmed here.
        return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
    }

    // Being noreturn, it can stand as the last statement of functions that return a value, as in
    // dateOf.
    [[noreturn]] void badValue(const QString &field, const QVariant &value, const QString &what)
    {
        throw ListQueryError(
            u"\"%1\" alanı için \"%2\" geçerli bir %3 değil."_s.arg(field, value.toString(), what));
    }

    QString numberText(const FilterField &f, const QVariant &v)
    {
        bool ok = false;
        if (isIntegerKind(f.kind)) {
            // Typed text must be a whole number, so "12.5" is refused; other types go through the
            // variant's own conversion.
            const qlonglong n = v.typeId() == QMetaType::QString
                ? QLocale::c().toLongLong(v.toString().trimmed(), &ok)
                : v.toLongLong(&ok);
            if (!ok)
                badValue(f.name, v, u"tam sayı"_s);
            return QString::number(n);
        }
        double d = 0;
        if (v.typeId() == QMetaType::QString) {
            // Typed amounts come with a decimal comma as often as with a point.
            QString t = v.toString().trimmed();
            // Only one decimal sign can remain: "1,5" is read as 1.5, but "1.234,5" becomes
            // "1.234.5" and is refused.
            t.replace(u',', u'.');
            d = QLocale::c().toDouble(t, &ok);
        } else {
            d = v.toDouble(&ok);
        }
        // "inf" and "nan" parse as numbers but are none in SQL.
        if (!ok || !std::isfinite(d))
            badValue(f.name, v, u"sayı"_s);
        return TFSDM::FloatToSqlStr(d);
    }

    QDate dateOf(const FilterField &f, const QVariant &v)
    {
        if (v.typeId() == QMetaType::QDate)
            return v.toDate();
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        const QString t = v.toString().trimmed();
        // The formats are tried in order and the first valid date wins. Except for the form that
        // starts with the year, the day comes first, so "03/04/2024" is 3 April. Empty text fits
        // none of them and is refused.
        for (const QString &format :
            { u"dd.MM.yyyy"_s, u"d.M.yyyy"_s, u"yyyy-MM-dd"_s, u"dd/MM/yyyy"_s, u"d/M/yyyy"_s }) {
            const QDate d = QDate::fromString(t, format);
            if (d.isValid())
                return d;
        }
        badValue(f.name, v, u"tarih"_s);
    }

    QTime timeOf(const FilterField &f, const QVariant &v)
    {
        if (v.typeId() == QMetaType::QTime)
            return v.toTime();
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().time();
        const QString t = v.toString().trimmed();
        // Each format must match the whole text: "9:05" is taken by the second one, while
        // "9:05:30" fits none and is refused.
        for (const QString &format : { u"HH:mm"_s, u"H:mm"_s, u"HH:mm:ss"_s }) {
            const QTime time = QTime::fromString(t, format);
            if (time.isValid())
                return time;
        }
        badValue(f.name, v, u"saat"_s);
    }

    bool booleanOf(const FilterField &f, const QVariant &v)
    {
        if (v.typeId() == QMetaType::Bool)
            return v.toBool();
        // Turkish lower-casing turns "I" into the dotless "ı", which "HAYIR" needs in order to
        // match "hayır".
        const QString t = QLocale(QLocale::Turkish).toLower(v.toString().trimmed());
        if (t == u"1"_s || t == u"true"_s || t == u"evet"_s || t == u"e"_s)
            return true;
        if (t == u"0"_s || t == u"false"_s || t == u"hayır"_s || t == u"h"_s)
            return false;
        badValue(f.name, v, u"Evet/Hayır değeri"_s);
    }

    bool containsField(const QString &name)
    {
        // In these fields a search may match anywhere in the text, if the options ask for it;
        // others match from the beginning.
        return name.compare(u"MADI1"_s, Qt::CaseInsensitive) == 0
            || name.compare(u"VNO"_s, Qt::CaseInsensitive) == 0;
    }

    // Turns a filter tree into condition text. It keeps references to the fields and the options,
    // so both must outlive it; criteriaWhere uses it within a single expression.
    class Translator
    {
    public:
        Translator(const QList<FilterField> &fields, const CriteriaOptions &options)
            : m_fields(fields)
            , m_options(options)
        {
        }

        // Appends the group's conditions to `a`, which callers pass in empty. Items that yield no
        // text are passed over. The group's own NOT is not applied here; the caller does that with
        // negated.
        void list(const FilterGroup &group, QString &a) const
        {
            const bool orList = group.join == FilterJoin::Or || group.join == FilterJoin::NotOr;
            const QString joiner = orList ? u" OR "_s : u" AND "_s;
            // Tells after the loop whether the last item yielded text, which decides if a trailing
            // joiner has to go.
            bool lastAddedNothing = false;
            const std::size_t n = group.items.size();
            for (std::size_t i = 0; i < n; ++i) {
                const FilterGroup::Item &item = group.items[i];
                if (item.isGroup) {
                    QString nested;
                    list(item.group, nested);
                    // The negation goes around the nested text before it is joined, so it covers
                    // that group alone.
                    nested = negated(item.group, nested);
                    lastAddedNothing = nested.isEmpty();
                    if (nested.isEmpty())
                        continue;
                    // A leading group goes in without parentheses or joiner. The next item
                    // supplies both, by wrapping all the text so far: a group G followed by
                    // condition C in an AND list gives " (G) AND C".
                    if (a.isEmpty())
                        a = nested;
                    else if (a.endsWith(u" AND "_s) || a.endsWith(u" OR "_s))
                        a += u'(' + nested + u')';
                    else
                        a = u'(' + a + u')' + joiner + u'(' + nested + u')';
                    continue;
                }
                const QString piece = condition(item.condition);
                lastAddedNothing = piece.isEmpty();
                if (piece.isEmpty())
                    continue;
                // After a nested list the text has no joiner of its own.
                if (!a.isEmpty() && !a.endsWith(u" OR "_s) && !a.endsWith(u" AND "_s))
                    a = u" ("_s + a + u')' + joiner;
                a += piece;
                // The joiner is written ahead for the next item, so the last one gets none. With A
                // and an empty B the text is "A AND " after the loop, and the check below cuts it
                // back to "A".
                if (i + 1 < n)
                    a += joiner;
            }
            // A last condition that gave nothing must not leave the joiner before it dangling.
            if (lastAddedNothing && a.endsWith(joiner))
                a.chop(joiner.size());
        }

        static QString negated(const FilterGroup &group, const QString &text)
        {
            // An empty text stays empty, as "NOT ()" is not valid SQL.
            if (text.isEmpty()
                || (group.join != FilterJoin::NotAnd && group.join != FilterJoin::NotOr))
                return text;
            return u"NOT"_s + u" ("_s + text + u')';
        }

    private:
        const FilterField &fieldOf(const QString &name) const
        {
            // The first field whose name matches, in either case, is taken. An unknown name
            // throws, so the SQL holds the field's own name and not the one from the criteria.
            for (const FilterField &f : m_fields) {
                if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                    return f;
            }
            throw ListQueryError(u"Filtrelenecek alan bulunamadı: %1"_s.arg(name));
        }

        QString condition(const FilterCondition &c) const
        {
            const FilterField &f = fieldOf(c.fieldName);
            const QString F = bracketed(f.name);
            // Both blank tests end here, before the values are read, so their conditions need no
            // value.
            if (c.op == FilterOperator::Blank)
                return u" ("_s + F + u" IS NULL)"_s;
            if (c.op == FilterOperator::NotBlank)
                return u" ("_s + F + u" IS NOT NULL)"_s;
            if (isPair(c.op) && isEmptyValue(c.value2))
                throw ListQueryError(
                    u"\"%1\" alanının aralık filtresinde ikinci değer eksik."_s.arg(f.name));

            QString O = operatorText(c.op);
            const bool lookup = f.role == FieldRole::Lookup;
            const bool textField = lookup || isTextKind(f.kind);
            QString value = c.value.toString();
            // Typed texts are prefix searches; a comparison or "not equal" keeps the text it was
            // given.
            const bool searchOp = c.op == FilterOperator::Equal || c.op == FilterOperator::Like
                || c.op == FilterOperator::NotLike;
            if (textField && searchOp && !isPair(c.op)) {
                // The text "AB" with Equal becomes LIKE 'AB%'. An empty text gets no "%" and keeps
                // its operator, so Equal then compares with ''. NotLike gets the "%" too but keeps
                // NOT LIKE.
                if (!value.isEmpty() && !value.endsWith(u'%'))
                    value += u'%';
                if (value.endsWith(u'%') && c.op != FilterOperator::NotLike)
                    O = u" LIKE "_s;
            }
            // Both spellings of LIKE occur: the padded one set above, and the plain one from
            // operatorText that remains when the searched text is empty.
            const bool likeOp = O == u" LIKE "_s || O == u"LIKE"_s || O == u"NOT LIKE"_s;
            // For these fields "AB%" becomes "%AB%"; a text that already starts with "%" is left
            // alone.
            if (textField && likeOp && m_options.containsSearch && containsField(f.name)
                && !value.startsWith(u'%'))
                value.prepend(u'%');

            // The check comes after the wildcards are added, so they count towards the limit.
            // Comparisons and ranges are not limited.
            if (textField && likeOp)
                checkSearchLength(f.name, value);

            // The search runs on the looked-up text but the condition is put on the key: the rows
            // whose key is among the lookup rows with a matching result field. Key K, table T with
            // key ID and result NAME give, apart from blanks, ([K] IN (SELECT [ID] FROM [T] WHERE
            // ([NAME] LIKE 'AB%'))).
            if (lookup) {
                // Three brackets opened, three closed.
                return u'(' + bracketedList(f.keyFields) + u" IN "_s + u"(SELECT "_s
                    + bracketedList(f.lookupKeyFields) + u" FROM "_s + tableText(f.lookupTable)
                    + u" WHERE "_s + u" ("_s + bracketed(f.lookupResultField) + u' ' + O + u' '
                    + textValues(c, value) + u" ))) "_s;
            }
            if (isDateKind(f.kind))
                return dateCondition(f, F, O, c);
            if (f.kind == FieldKind::Time) {
                return u" ("_s + F + u' ' + O + u' '
                    + (isPair(c.op) ? m_options.literals.time(timeOf(f, c.value)) + u" AND "_s
                                + m_options.literals.time(timeOf(f, c.value2))
                                    : m_options.literals.time(timeOf(f, c.value)))
                    + u')';
            }
            if (f.kind == FieldKind::Boolean) {
                const bool b = booleanOf(f, c.value);
                if (c.op == FilterOperator::Equal || c.op == FilterOperator::NotEqual) {
                    // Two negatives cancel out: "equal true" and "not equal false" both ask for <>
                    // 0, the other two for = 0. Any value but zero thus counts as true.
                    const bool set = (c.op == FilterOperator::Equal) == b;
                    return u" ("_s + F + (set ? u" <> 0 "_s : u" = 0"_s) + u')';
                }
                return u" ("_s + F + u' ' + O + u' ' + (b ? u"1"_s : u"0"_s) + u')';
            }
            if (isIntegerKind(f.kind) || isFloatKind(f.kind)) {
                // A pattern has no meaning for a number, so LIKE and NOT LIKE are refused instead
                // of being turned into a comparison.
                if (likeOp)
                    throw ListQueryError(
                        u"\"%1\" sayı alanıdır; metin araması yapılamaz."_s.arg(f.name));
                QString v = numberText(f, c.value);
                if (isPair(c.op))
                    v += u" AND "_s + numberText(f, c.value2);
                return u" ("_s + F + u' ' + O + u' ' + v + u')';
            }
            return u" ("_s + F + u' ' + O + u' ' + textValues(c, value) + u')';
        }

        static QString textValues(const FilterCondition &c, const QString &prepared)
        {
            // A range takes both values as they were given, since the wildcards are meant for
            // searches only.
            if (isPair(c.op))
                return SqlQuote(c.value.toString()) + u" AND "_s + SqlQuote(c.value2.toString());
            return SqlQuote(prepared);
        }

        QString dateCondition(const FilterField &f, const QString &F, const QString &O,
            const FilterCondition &c) const
        {
            if (isPair(c.op)) {
                return u" ("_s + F + u' ' + O + u' ' + m_options.literals.date(dateOf(f, c.value))
                    + u" AND "_s + m_options.literals.date(dateOf(f, c.value2)) + u')';
            }
            // A date field shown as HH:MM is compared by its time of day. Style 8 writes hh:mm:ss,
            // and the first five characters are the hours and minutes. The value "00:00" gives no
            // condition at all, which list passes over.
            if (f.displayFormat.compare(u"HH:MM"_s, Qt::CaseInsensitive) == 0) {
                const QString literal = SqlQuote(timeOf(f, c.value).toString(u"HH:mm"_s));
                if (literal == u"'00:00'"_s)
                    return {};
                return u" ( SUBSTRING(CONVERT(NVARCHAR(10),"_s + F + u",8),1,5)"_s + O + u' '
                    + literal + u')';
            }
            const bool empty = isEmptyValue(c.value);
            // The comparison is written first and then corrected for an empty value: "= NULL"
            // becomes " IS NULL" and "<> NULL" becomes " IS NOT NULL ". These replacements rely on
            // the single blank placed after the operator here. An ordering comparison keeps its
            // NULL and is true for no row.
            QString piece = u" ("_s + F + O + u' '
                + (empty ? u"NULL"_s : m_options.literals.date(dateOf(f, c.value))) + u')';
            if (empty && c.op == FilterOperator::Equal)
                piece.replace(u"= NULL"_s, u" IS NULL"_s);
            else if (empty && c.op == FilterOperator::NotEqual)
                piece.replace(u"<> NULL"_s, u" IS NOT NULL "_s);
            return piece;
        }

        const QList<FilterField> &m_fields;
        const CriteriaOptions &m_options;
    };

    // An OR at the outermost level of a WHERE text, outside quotes and parentheses.
    bool hasTopLevelOr(const QString &text)
    {
        // Finds the OR in "A=1 OR B=2", but not in "(A=1 OR B=2)" or "A='X OR Y'". buildListQuery
        // asks this before it joins more conditions by AND.
        int depth = 0;
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QChar ch = text.at(i);
            // Skips to the closing quote. A doubled quote inside a text reads as two literals side
            // by side, which leaves the scan in the right place.
            if (ch == u'\'') {
                ++i;
                while (i < n && text.at(i) != u'\'')
                    ++i;
                continue;
            }
            if (ch == u'(')
                ++depth;
            else if (ch == u')')
                --depth;
            else if (depth == 0 && (ch == u'O' || ch == u'o') && i + 1 < n
                && (text.at(i + 1) == u'R' || text.at(i + 1) == u'r')) {
                // The letters count only as a whole word, so names such as ORAN or COLOR are not
                // taken for an OR.
                const bool startOk
                    = i == 0 || !(text.at(i - 1).isLetterOrNumber() || text.at(i - 1) == u'_');
                const bool endOk
                    = i + 2 >= n || !(text.at(i + 2).isLetterOrNumber() || text.at(i + 2) == u'_');
                if (startOk && endOk)
                    return true;
            }
        }
        return false;
    }

    bool hasField(const QStringList &fields, const QString &name)
    {
        return fields.contains(name, Qt::CaseInsensitive);
    }

    QStringList codesOf(const QString &list)
    {
        QStringList codes;
        // Blanks around codes and empty entries are dropped: "1, ,2" gives 1 and 2.
        for (const QString &c : list.split(u',', Qt::SkipEmptyParts)) {
            const QString t = c.trimmed();
            if (!t.isEmpty())
                codes << t;
        }
        return codes;
    }

} // namespace

void checkSearchLength(const QString &fieldName, const QString &text)
{
    // A text of exactly MaxSearchLength characters is still accepted.
    if (text.size() > MaxSearchLength)
        throw SearchTooLongError(
            u"\"%1\" alanında aranan metin çok uzun; en fazla %2 karakter aranabilir."_s
                .arg(fieldName)
                .arg(MaxSearchLength));
}

QList<FilterField> filterFieldsOf(const TDDSet &dataSet)
{
    QList<FilterField> fields;
    fields.reserve(dataSet.fieldCount());
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        const TDDField &d = dataSet.field(i);
        FilterField f;
        f.name = d.FieldName;
        f.kind = d.kind;
        f.role = d.role;
        if (d.role == FieldRole::Lookup) {
            f.keyFields = d.KeyFields;
            // A lookup field without a dataset gets an empty table name, so the field is described
            // even though there is no table to search.
            f.lookupTable = d.LookupDataSet ? d.LookupDataSet->eTableName : QString();
            f.lookupKeyFields = d.LookupKeyFields;
            f.lookupResultField = d.LookupResultField;
        }
        fields << f;
    }
    return fields;
}

SqlLiterals SqlLiterals::of(const vp::sql::SqlDialect &dialect)
{
    const vp::sql::SqlDialect d = dialect;
    // The functions hold their own copy of the dialect, so they stay usable after the caller's is
    // gone.
    return { [d](const QDate &date) { return d.dateLiteral(date); },
        [d](const QTime &time) { return d.timeLiteral(time); } };
}

SqlLiterals SqlLiterals::sqlServer() { return of(vp::sql::SqlDialect(vp::sql::Engine::SqlServer)); }

QString criteriaWhere(
    const FilterGroup &criteria, const QList<FilterField> &fields, const CriteriaOptions &options)
{
    QString a;
    Translator(fields, options).list(criteria, a);
    // list leaves out the negation of the group it is given, so the outermost group gets its NOT
    // here, as nested groups do inside list.
    return Translator::negated(criteria, a);
}

QString sortOrder(const QList<SortColumn> &columns, const QList<FilterField> &fields)
{
    QStringList parts;
    for (const SortColumn &c : columns) {
        for (const FilterField &f : fields) {
            if (f.name.compare(c.fieldName, Qt::CaseInsensitive) != 0)
                continue;
            // Only data fields are sorted by; other roles and unknown names are passed over
            // without an error. The result has no ORDER BY and is empty when nothing remains.
            if (f.role == FieldRole::Data)
                parts << bracketed(f.name) + (c.descending ? u" DESC"_s : QString());
            break;
        }
    }
    return parts.join(u',');
}

QString tabCondition(const QString &caption, const QString &groupField, const SqlLiterals &literals)
{
    QString text = caption;
    // The caption's first word is dropped, then everything from the separator on: "Grup 12:: 5"
    // leaves "12".
    const qsizetype blank = text.indexOf(u' ');
    if (blank >= 0)
        text.remove(0, blank + 1);
    // ":: " has to be cut first. It contains ": ", so the other order would leave "12:" in the
    // example.
    for (const QString &cut : { u":: "_s, u": "_s }) {
        const qsizetype at = text.indexOf(cut);
        if (at >= 0)
            text.truncate(at);
    }
    const QString upper = text.toUpper();
    // A tab for all rows sets no condition. The comparison stops before the last letter of
    // "HEPSİ", whose capital may be written with or without the dot.
    if (upper.startsWith(u"HEPS"_s) || upper.startsWith(u"ALL"_s))
        return {};
    if (groupField.compare(u"TARIH"_s, Qt::CaseInsensitive) == 0) {
        // dateOf reads only the name from this field, for its error message; the kind plays no
        // part in the parsing.
        FilterField f;
        f.name = groupField;
        f.kind = FieldKind::Date;
        return groupField + u'=' + literals.date(dateOf(f, text));
    }
    if (caption.contains(u"::"_s)) {
        // A number written as SQL writes one stays a number ("inf", "nan" and "1,5" do not);
        // anything else is quoted, whatever the caption says.
        static const QRegularExpression number(
            u"^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"_s);
        if (number.match(text.trimmed()).hasMatch())
            return groupField + u'=' + text.trimmed();
    }
    return groupField + u'=' + SqlQuote(text);
}

QString branchCondition(const BranchChoice &choice)
{
    const bool ks = hasField(choice.tableFields, u"KSKODU"_s);
    const bool s = hasField(choice.tableFields, u"SKODU"_s);
    // SUBEID counts only when the choice says the table is bound to a branch.
    const bool id = hasField(choice.tableFields, u"SUBEID"_s) && choice.branchBound;
    if (choice.pickerVisible && !codesOf(choice.pickerCodes).isEmpty()) {
        const QStringList codes = codesOf(choice.pickerCodes);
        // An empty list of allowed codes means no restriction. Otherwise one code outside it
        // refuses the whole choice, and the message names all such codes.
        if (!choice.allowedCodes.isEmpty()) {
            QStringList refused;
            for (const QString &c : codes) {
                if (!choice.allowedCodes.contains(c))
                    refused << c;
            }
            if (!refused.isEmpty())
                throw ListQueryError(
                    u"Görmeye yetkili olmadığınız şube seçildi: %1"_s.arg(refused.join(u", "_s)));
        }
        // The filter builders get the codes with a comma on both ends, as in ",1,2,".
        const QString list = u',' + codes.join(u',') + u',';
        // Only one condition survives, the later test replacing the earlier: SUBEID before SKODU
        // before KSKODU. With none of these fields the result is empty.
        QString condition;
        if (ks)
            condition = TFSDM::BuildLikeListFilter(list, u"KSKODU"_s);
        if (s)
            condition = TFSDM::BuildLikeListFilter(list, u"SKODU"_s);
        if (id)
            condition = TFSDM::BranchCodeListFilter(list);
        return condition;
    }
    // Without picked codes the allowed ones apply, and here every branch field present must match,
    // not just one.
    if (choice.allowedCodes.isEmpty())
        return {};
    const QString list = u',' + choice.allowedCodes.join(u',') + u',';
    QStringList parts;
    if (ks)
        parts << TFSDM::BuildLikeListFilter(list, u"KSKODU"_s);
    if (s)
        parts << TFSDM::BuildLikeListFilter(list, u"SKODU"_s);
    if (id)
        parts << TFSDM::BranchCodeListFilter(list);
    // A single list needs no parentheses. With no branch field in the table the join below returns
    // an empty text.
    if (parts.size() == 1)
        return parts.first();
    // The LIKE lists are OR chains: joined by AND they need their own parentheses.
    for (QString &p : parts)
        p = u'(' + p + u')';
    return parts.join(u" AND "_s);
}

ListQuery buildListQuery(const ListQueryInput &input)
{
    ListQuery q;
    // The earlier date condition stays in force unless the date bar is visible, a date field is
    // set and both dates are valid.
    q.dateCondition = input.previousDateCondition;
    if (!input.dateField.isEmpty() && input.dateBarVisible && input.firstDate.isValid()
        && input.secondDate.isValid())
        q.dateCondition = u'(' + input.dateField + u" BETWEEN "_s
            + input.literals.date(input.firstDate) + u" AND "_s
            + input.literals.date(input.secondDate) + u')';

    q.where = input.userFilter;
    // Joins a condition to the text so far; blank ones are ignored. "A=1 OR B=2" with "C=3"
    // becomes "(A=1 OR B=2) AND C=3". Only the text so far is checked for an OR, so an added
    // condition must bring its own parentheses.
    auto add = [&q](const QString &condition) {
        if (condition.trimmed().isEmpty())
            return;
        if (q.where.trimmed().isEmpty()) {
            q.where = condition;
            return;
        }
        // An OR-joined filter would otherwise give its last term alone to the AND.
        if (hasTopLevelOr(q.where))
            q.where = u'(' + q.where + u')';
        q.where += u" AND "_s + condition;
    };
    add(q.dateCondition);
    add(input.tabCondition);
    // The row limit applies only to a list without conditions. The branch filter is not looked at,
    // so a list narrowed by branch alone keeps its limit.
    q.top = q.where.trimmed().isEmpty() ? input.maxRows : QString();
    q.branchFilter = branchCondition(input.branch);
    return q;
}

bool applyListQuery(const ListQuery &query, TDDSet &dataSet)
{
    // The limit is written in either case but is not counted as a change, so a new limit alone
    // does not make reopenList query an open dataset again.
    dataSet.eTop = query.top;
    if (query.where == dataSet.eFilterUser && query.branchFilter == dataSet.eFilterSube)
        return false;
    dataSet.eFilterUser = query.where;
    dataSet.eFilterSube = query.branchFilter;
    return true;
}

bool reopenList(const ListQuery &query, TDDSet &dataSet)
{
    if (applyListQuery(query, dataSet)) {
        TDDSet::ReopenDataSet(dataSet);
        return true;
    }
    // A closed dataset is opened even when its filters are unchanged. The result is still false,
    // as it reports changed filters and not the opening.
    if (!dataSet.isActive())
        dataSet.open();
    return false;
}

} // namespace vp
