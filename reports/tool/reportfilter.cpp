/*
 * Turns the rows of a report filter into WHERE text. InitFilter comes first: it borrows a report
 * definition, opens its SQL for one row to learn the fields and their types, and fills rows from
 * the marked columns. Choosing an entry gives a row its field, editor kind and default values,
 * which the setters may then change. BuildFilterWhere goes through the rows, writes the values as
 * SQL literals fitting the field type, and adds the free condition and the hotel codes. A value
 * that does not fit its field ends in an SqlError naming the field's entry.
 */
#include "reports/tool/reportfilter.h"

#include "core/tddset.h"
#include "core/textutils.h"
#include "core/tfsdm.h"
#include "platform/report/functions.h"
#include "platform/report/queryguard.h"
#include "platform/report/script.h"
#include "platform/sql/sqlconnection.h"
#include "reports/tool/gridview.h"
#include "reports/tool/tcrvreportdesigner.h"

#include <QDateTime>

using namespace Qt::StringLiterals;
using vp::report::FieldType;
using vp::sql::SqlError;

namespace vp::reporttool {

namespace {

    /// Default values run with the report functions (Date, IncMonth, EncodeDate, ...).
    class DefaultValueHost : public vp::report::ScriptHost
    {
    public:
        bool resolve(const QStringList &path, QVariant &value) override
        {
            // A name without arguments may be a function (Date, Now).
            if (path.size() != 1)
                return false;
            return call(path[0].toUpper(), {}, value);
        }
        // Gives false for a name the registry does not know, leaving the result untouched.
        bool call(const QString &upperName, const QVariantList &args, QVariant &result) override
        {
            const vp::report::ReportFunction *f = m_functions.find(upperName);
            if (!f || !f->call)
                return false;
            result = f->call(args);
            return true;
        }
        // Refuses all targets, so a default expression can compute a value but set nothing through
        // the host.
        bool assign(const QStringList &target, const QVariant &value) override
        {
            Q_UNUSED(target);
            Q_UNUSED(value);
            return false;
        }

    private:
        vp::report::FunctionRegistry m_functions;
    };

    // Zero and false are not empty, as their texts are "0" and "false": an unticked check box
    // still makes a condition.
    bool isEmptyValue(const QVariant &v)
    {
        return !v.isValid() || v.isNull() || v.toString().isEmpty();
    }

    bool isNumberType(FieldType t)
    {
        return t == FieldType::Integer || t == FieldType::Float || t == FieldType::Currency;
    }

    bool isDateType(FieldType t)
    {
        return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime;
    }

    /// A value of a number field as SQL text: parsed first, never the typed text itself.
    QString numberText(const FilterField &field, const QVariant &v)
    {
        double number = 0;
        switch (v.typeId()) {
        case QMetaType::Bool:
            // A check box on a number column (a BIT kept as a small integer).
            return v.toBool() ? u"1"_s : u"0"_s;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return QString::number(v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            number = v.toDouble();
            break;
        default: {
            // The text is replaced by the parsed number, so what goes into the SQL is written by
            // the program; text that is no number throws.
            const std::optional<double> parsed = ::ParseTypedNumber(v.toString().trimmed());
            if (!parsed)
                throw SqlError(
                    u"%1 alanına bir sayı yazılmalıdır: %2"_s.arg(field.entry, v.toString()));
            number = *parsed;
        }
        }
        // An integer field gets a whole number without decimals, 12.0 as "12"; 12.5 keeps its
        // fraction through FloatToSqlStr.
        if (field.type == FieldType::Integer && number == double(qint64(number)))
            return QString::number(qint64(number));
        return TFSDM::FloatToSqlStr(number);
    }

    // Brings a date, a time or typed text to one QDateTime, or throws with the field's entry and
    // the text.
    QDateTime dateValue(const FilterField &field, const QVariant &v)
    {
        QDateTime dt;
        if (v.typeId() == QMetaType::QDate)
            dt = v.toDate().startOfDay();
        else if (v.typeId() == QMetaType::QDateTime)
            dt = v.toDateTime();
        else if (v.typeId() == QMetaType::QTime)
            dt = QDateTime(QDate(1900, 1, 1), v.toTime());
        else {
            const QString text = v.toString().trimmed();
            // The first format that fits wins, and a bare time is put on the first day of 1900:
            // "08:15" becomes 08:15 on that day. Callers take just the date or the time from the
            // result.
            for (const QString &format : { u"dd.MM.yyyy"_s, u"yyyy-MM-dd"_s, u"dd.MM.yyyy HH:mm"_s,
                     u"HH:mm"_s, u"HH:mm:ss"_s }) {
                dt = QDateTime::fromString(text, format);
                if (dt.isValid())
                    break;
                const QTime t = QTime::fromString(text, format);
                if (t.isValid()) {
                    dt = QDateTime(QDate(1900, 1, 1), t);
                    break;
                }
            }
        }
        if (!dt.isValid())
            throw SqlError(
                u"%1 alanına geçerli bir tarih yazılmalıdır: %2"_s.arg(field.entry, v.toString()));
        return dt;
    }

    // Gives a script result the type that the row's editor works with. The conversions do not
    // fail: text that is no number becomes 0 for Spin.
    QVariant editorValue(FilterEditorKind kind, const QVariant &v)
    {
        switch (kind) {
        case FilterEditorKind::Date:
            if (v.typeId() == QMetaType::QDateTime)
                return v.toDateTime().date();
            return v.toDate();
        case FilterEditorKind::Spin:
            return v.toLongLong();
        case FilterEditorKind::Currency:
            return v.toDouble();
        case FilterEditorKind::CheckBox:
            return v.toBool();
        default:
            return v.toString();
        }
    }

} // namespace

// BuildFilterWhere puts the condition between brackets, so it must not close a bracket it has not
// opened. "A=1) or (B=2" has as many of both, yet depth falls to -1 at the first one and it is
// refused. Brackets inside quotes do not count, and a doubled quote flips the state twice and so
// changes nothing.
bool isSingleCondition(const QString &condition)
{
    int depth = 0;
    bool quoted = false;
    for (QChar c : condition) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && c == u'(')
            ++depth;
        else if (!quoted && c == u')' && --depth < 0)
            return false;
    }
    if (quoted || depth != 0)
        return false;
    // The bracket count says nothing about further statements, so the condition is also judged as
    // part of a whole SELECT.
    return vp::report::isSingleSelect(u"SELECT 1 AS X WHERE ("_s + condition + u')');
}

ReportFilter::ReportFilter(TFSDM &module)
    : m_module(module)
{
}

ReportFilter::~ReportFilter() = default;

QString ReportFilter::reportTitle() const
{
    return m_definition ? m_definition->ReportCaption() : QString();
}

QStringList ReportFilter::fieldEntries() const
{
    QStringList entries;
    for (const FilterField &f : m_fields)
        entries << f.entry;
    return entries;
}

// Opens the report's SQL as an inner table cut to the given number of rows: one is enough for the
// field list, browsing needs more.
void ReportFilter::openProbe(int rows)
{
    m_probe->close();
    m_probe->setConnection(m_definition->Cnn);
    m_probe->eTableName = TDDSet::TableNameFromSql(m_definition->ExpandDateMacros());
    // The row count is filled in first and the SQL last, so a "%1" inside the SQL is not taken for
    // a placeholder.
    m_probe->setCommandText(
        u"--- filtre hazırlığı toplam 1 kayıt \rSELECT TOP %1 * FROM (%2) T"_s.arg(rows).arg(
            m_definition->ExpandDateMacros()));
    m_probeRows = rows;
    m_probe->open();
}

void ReportFilter::InitFilter(TCrvReportDesigner &definition)
{
    m_definition = &definition;
    // Rows hold indexes into m_fields, and fields hold pointers into m_columns, so both are
    // emptied before the columns are replaced.
    m_fields.clear();
    m_rows = {};
    if (!m_probe)
        m_probe = std::make_unique<TDDSet>(nullptr, &m_module);
    m_probe->close();
    m_probeRows = 0;
    if (!definition.ExpandDateMacros().trimmed().isEmpty()) {
        try {
            openProbe(1);
        } catch (const std::exception &e) {
            // A query that does not open is reported here and not thrown; the filter then has its
            // columns but no fields.
            m_module.ui().showMessage(vp::MessageKind::Error, vp::sql::errorMessage(e));
        }
    }
    // The columns must be loaded before the fields are read below, which take their entries and
    // the preselection from them.
    m_columns = CreateServerModeView();
    LoadGridDesign(m_columns.get(), definition);
    OpenLookupColumns(*m_columns, definition);

    int placed = 0;
    if (!m_probe->isActive())
        return;
    for (int i = 0; i < m_probe->fieldCount(); ++i) {
        FilterField f;
        f.name = m_probe->field(i).FieldName;
        f.type = fieldTypeOf(*m_probe, i);
        f.column = m_columns->columnByField(f.name);
        f.entry = f.column ? f.column->caption : f.name;
        // Has to precede setChooserText, which looks the entry up in m_fields.
        m_fields << f;
        // Columns with tag 1 take the rows from the top in field order; once the rows are used up,
        // further ones are left to the user.
        if (f.column && f.column->tag == 1 && placed < RowCount)
            setChooserText(placed++, f.entry);
    }
}

// The free condition and the hotel codes are not touched and stay for the next report.
void ReportFilter::ReleaseFilter()
{
    m_columns.reset();
    m_probe.reset();
    m_fields.clear();
    m_rows = {};
    m_definition = nullptr;
}

// The column's own editor settings decide first. Without them the field type does: dates and times
// get Date, integers Spin, and the rest, floats included, Text.
FilterEditorKind ReportFilter::editorFor(const FilterField &field)
{
    if (!field.column)
        return FilterEditorKind::Text;
    const GridEditorProperties &p = field.column->properties;
    if (!p.isSet()) {
        if (isDateType(field.type))
            return FilterEditorKind::Date;
        if (field.type == FieldType::Integer)
            return FilterEditorKind::Spin;
        return FilterEditorKind::Text;
    }
    if (p.isDate())
        return FilterEditorKind::Date;
    if (p.isCheckBox())
        return FilterEditorKind::CheckBox;
    if (p.isCurrency())
        return FilterEditorKind::Currency;
    if (p.isLookup())
        return FilterEditorKind::Lookup;
    return FilterEditorKind::Text;
}

// Starts the row over: its old values are dropped even if the same entry is chosen again, while
// the connector stays. If two fields share an entry, the first is taken.
void ReportFilter::setChooserText(int n, const QString &text)
{
    if (n < 0 || n >= RowCount)
        return;
    FilterRow &r = m_rows[size_t(n)];
    r.chooserText = text;
    r.field = -1;
    r.editor = FilterEditorKind::None;
    r.first = r.second = QVariant();
    if (text.isEmpty())
        return;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].entry == text) {
            r.field = int(i);
            break;
        }
    }
    // An unknown entry keeps its text but has no field, so it adds nothing to the WHERE text.
    if (r.field < 0)
        return;
    r.editor = editorFor(m_fields[r.field]);
    evaluateDefaults(n);
}

// Needs a row whose field is already set, since it indexes m_fields without a check.
void ReportFilter::evaluateDefaults(int n)
{
    FilterRow &r = m_rows[size_t(n)];
    const FilterField &f = m_fields[r.field];
    if (!m_definition)
        return;
    const QMap<QString, QString> *lists[]
        = { &m_definition->DefaultValues1, &m_definition->DefaultValues2 };
    for (int which = 0; which < 2; ++which) {
        // The defaults are kept by field name, not by the caption the chooser shows.
        const QString expression = lists[which]->value(f.name).trimmed();
        if (expression.isEmpty())
            continue;
        DefaultValueHost host;
        QVariant result;
        QString error;
        // The expression becomes the body of a small script: "Date" turns into "Sonuc := Date",
        // and the value of Sonuc is the result. If it fails, that value stays empty and the other
        // one is still tried.
        if (!vp::report::evaluateResultScript(
                u"begin\n  Sonuc := "_s + expression + u"\nend."_s, host, result, &error)) {
            m_module.ui().showMessage(vp::MessageKind::Error, error);
            continue;
        }
        (which == 0 ? r.first : r.second) = editorValue(r.editor, result);
    }
}

// A row without editors takes no value. Zero means the first value; anything else means the
// second.
void ReportFilter::setValue(int n, int which, const QVariant &value)
{
    if (n < 0 || n >= RowCount || !m_rows[size_t(n)].hasEditors())
        return;
    (which == 0 ? m_rows[size_t(n)].first : m_rows[size_t(n)].second) = value;
}

// A filled end value turns the condition into a range, so the row then asks for between X and X.
void ReportFilter::copyValue(int n)
{
    if (n < 0 || n >= RowCount || !m_rows[size_t(n)].hasEditors())
        return;
    m_rows[size_t(n)].second = m_rows[size_t(n)].first;
}

void ReportFilter::toggleConnector(int n)
{
    if (n < 0 || n >= RowCount)
        return;
    QString &c = m_rows[size_t(n)].connector;
    c = c == u"AND"_s ? u"OR"_s : u"AND"_s;
}

// Expects a first value that is not empty; an empty second one means a single value and not a
// range. An empty result tells the caller to leave the row out.
QString ReportFilter::conditionText(const vp::sql::SqlDialect &dialect, const FilterField &field,
    const QVariant &first, const QVariant &second)
{
    const QString &f = field.name;
    const bool range = !isEmptyValue(second);
    if (field.type == FieldType::Text) {
        const QString v1 = dialect.stringLiteral(first.toString(), true);
        if (range)
            return f + u" between "_s + v1 + u" and "_s
                + dialect.stringLiteral(second.toString(), true);
        return f + u" like "_s + v1;
    }
    if (isNumberType(field.type) || field.type == FieldType::Other) {
        // For a type not otherwise known, text that is no number gives no condition, where a
        // number field would throw.
        if (field.type == FieldType::Other
            && !::ParseTypedNumber(first.toString().trimmed()).has_value()
            && first.typeId() != QMetaType::Double && first.typeId() != QMetaType::LongLong)
            return {};
        const QString v1 = numberText(field, first);
        if (range)
            return f + u" between "_s + v1 + u" and "_s + numberText(field, second);
        return f + u" = "_s + v1;
    }
    // A second value has no meaning here. Of typed texts "1" and "true" in any case count as on,
    // all others as off.
    if (field.type == FieldType::Boolean) {
        const QString v = first.toString().toLower();
        const bool on
            = first.typeId() == QMetaType::Bool ? first.toBool() : (v == u"1"_s || v == u"true"_s);
        return f + u" = "_s + dialect.booleanLiteral(on);
    }
    if (field.type == FieldType::DateTime) {
        // A day chosen in a date editor stands for the whole day, whatever time a row holds.
        const QDate d1 = dateValue(field, first).date();
        // The end is the day after the last one and is itself excluded: the 5th to the 7th gives
        // >= 5th and < 8th, and the 5th alone gives < 6th.
        const QDate d2 = range ? dateValue(field, second).date() : d1;
        return f + u" >= "_s + dialect.dateLiteral(d1) + u" and "_s + f + u" < "_s
            + dialect.dateLiteral(d2.addDays(1));
    }
    if (field.type == FieldType::Time) {
        const QString v1 = dialect.timeLiteral(dateValue(field, first).time());
        if (range)
            return f + u" between "_s + v1 + u" and "_s
                + dialect.timeLiteral(dateValue(field, second).time());
        return f + u" = "_s + v1;
    }
    // The remaining case is a plain date; a time of day in the value is dropped.
    const QString v1 = dialect.dateLiteral(dateValue(field, first).date());
    if (range)
        return f + u" between "_s + v1 + u" and "_s
            + dialect.dateLiteral(dateValue(field, second).date());
    return f + u" = "_s + v1;
}

// Gives an empty text if nothing is set. Otherwise the parts follow a leading 1=1, so that the
// first of them can begin with its connector.
QString ReportFilter::BuildFilterWhere() const
{
    const vp::sql::SqlDialect fallback(vp::sql::Engine::SqlServer);
    const vp::sql::SqlDialect &dialect
        = m_definition && m_definition->Cnn ? m_definition->Cnn->dialect() : fallback;
    QString w;
    for (int n = 0; n < RowCount; ++n) {
        const FilterRow &r = m_rows[size_t(n)];
        // A row with just an end value is left out too.
        if (r.chooserText.isEmpty() || r.field < 0 || isEmptyValue(r.first))
            continue;
        // A check box has no range: its second state is no end value.
        const QVariant second = r.editor == FilterEditorKind::CheckBox ? QVariant() : r.second;
        const QString condition = conditionText(dialect, m_fields[r.field], r.first, second);
        if (condition.isEmpty())
            continue;
        // With A = 1 in the first row, B = 2 in the second and OR between them, the text is " and
        // (A = 1)OR (B = 2)".
        w += (n == 0 ? u" and"_s : r.connector) + u" ("_s + condition + u')';
    }
    if (!extraCondition.isEmpty()) {
        // A free condition that does not pass is refused with an error; dropping it quietly would
        // show more rows than were asked for.
        if (!isSingleCondition(extraCondition))
            throw SqlError(u"Özel filtre tek bir koşul olmalıdır: %1"_s.arg(extraCondition));
        if (!w.trimmed().isEmpty())
            w += u' ' + extraConnector;
        else
            w = u" AND "_s;
        w += u" ("_s + extraCondition + u')';
    }
    if (!hotelList.isEmpty()) {
        // The list has to end with a comma, as its last character is cut off: "01,02," becomes
        // '01,02' and then '01','02'.
        const QString codes = vp::sql::quotedSqlText(hotelList.left(hotelList.size() - 1))
                                  .replace(u","_s, u"','"_s);
        w += u" AND ( OTEL IN("_s + codes + u") )"_s;
    }
    if (!w.trimmed().isEmpty())
        return u"  ( 1=1 "_s + w + u" )"_s;
    return w;
}

// Entries go first, because choosing one clears the values and runs the defaults. The second pass
// then overwrites these with the source's values, empty ones included; an entry this report lacks
// takes none.
void ReportFilter::CopyFilterFrom(const ReportFilter &source)
{
    for (int n = 0; n < RowCount; ++n)
        setChooserText(n, source.m_rows[size_t(n)].chooserText);
    hotelList = source.hotelList;
    extraCondition = source.extraCondition;
    for (int n = 0; n < RowCount; ++n) {
        FilterRow &r = m_rows[size_t(n)];
        if (!r.hasEditors())
            continue;
        r.first = source.m_rows[size_t(n)].first;
        r.second = source.m_rows[size_t(n)].second;
    }
}

QVariant ReportFilter::browseValue(int n, bool up)
{
    if (n < 0 || n >= RowCount || !m_definition || !m_probe)
        return {};
    const FilterRow &r = m_rows[size_t(n)];
    if (r.field < 0)
        return {};
    // The probe from InitFilter holds one row, too few to step through. It is opened again at the
    // first browse and then kept, so later calls go on from the current position.
    if (m_probeRows == 1)
        openProbe(50000);
    if (!m_probe->isActive() || m_probe->isEmpty())
        return {};
    // Read before the cursor moves: a call gives the current record's value and steps for the next
    // call. All filter rows share this cursor.
    const QVariant v = m_probe->fieldByName(m_fields[r.field].name).Value();
    if (up)
        m_probe->prior();
    else
        m_probe->next();
    return v;
}

} // namespace vp::reporttool
