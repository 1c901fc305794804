/*
 * Turns a text layout into a finished report by editing its list of lines in place. The run walks
 * the lines from top to bottom: a hand-over marker runs the SQL on the next line and makes its
 * result the detail dataset, a line with braces is repeated for the records of that dataset, and
 * other lines get their printer codes and bracketed header fields filled in. A detail band writes
 * its rows, group headings and totals into a separate list, which is then spliced in before the
 * band's own line. Because lines are inserted and removed on the way, the current index travels by
 * reference and must be moved along with each change. Problems that stop the report are thrown as
 * ReportError.
 */
#include "reports/textlayout.h"

#include "core/loginstate.h"
#include "core/programidentity.h"
#include "core/tddset.h"
#include "core/textutils.h"
#include "core/tfsdm.h"
#include "reports/reportstate.h"

#include <QScopeGuard>

#include <array>
#include <vector>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    const QString HandOverMarker = u">>>>>>>>>>>>>>>"_s;
    // Band fields are numbered from 1, so the arrays of totals need 201 slots for 200 fields. No
    // field writes slot 0, which therefore reads as 0. Raise this limit and the array sizes
    // together.
    constexpr int MaxBandFields = 200;
    // Lifts a sum that binary fractions left just below a rounding edge: 2.675 is stored slightly
    // too low and would print as 2.67 with two decimals, but with the nudge it prints as 2.68.
    // Group and subgroup totals use it, the grand total does not.
    constexpr double TotalNudge = 0.00000000001;

    // Callers subtract widths without checking the result, so a negative count must give an empty
    // text.
    QString blanks(qsizetype n) { return QString(std::max<qsizetype>(n, 0), u' '); }
    QString repeated(QChar c, qsizetype n) { return QString(std::max<qsizetype>(n, 0), c); }

    // Tests only that both braces are present; their order is checked when the band is processed.
    bool isBandLine(const QString &line) { return line.contains(u'{') && line.contains(u'}'); }

    [[noreturn]] void conversionError(const QString &text)
    {
        throw ReportError(u"'%1' geçerli bir tamsayı değildir"_s.arg(text));
    }

    // Surrounding blanks are accepted; an empty text or one with other characters stops the
    // report.
    int toIntOrThrow(const QString &text)
    {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        if (!ok)
            conversionError(text);
        return n;
    }

    /// A band field number of a computed field: two digits name one of the band's fields.
    int operandOrThrow(const QString &text)
    {
        const int n = toIntOrThrow(text);
        // The number later indexes the arrays of totals directly, so this test keeps it inside
        // their 201 slots. Operand 00 passes and stands for the value 0.
        if (n < 0 || n > MaxBandFields)
            throw ReportError(u"Alan numarası sınırların dışında (%1)"_s.arg(n));
        return n;
    }

    /// Cut to the width, aligned, brackets blanked: fields never move the text around them.
    QString fitField(QString value, int width, bool right, bool centre)
    {
        // A value that is too long loses its right end, whatever its alignment. When centring, the
        // odd blank goes to the left: 5 characters in a width of 10 get 3 blanks before and 2
        // after.
        value.truncate(width);
        const qsizetype length = value.size();
        if (right)
            value.prepend(blanks(width - length));
        else if (centre)
            value.prepend(blanks((width - length + 1) / 2));
        value += blanks(width - value.size());
        value.replace(u'[', u' ').replace(u']', u' ');
        return value;
    }

    // Band fields of these kinds are added to the totals and formatted with the locale, integers
    // included.
    bool isNumericKind(FieldKind kind)
    {
        switch (kind) {
        case FieldKind::Float:
        case FieldKind::Currency:
        case FieldKind::Bcd:
        case FieldKind::Integer:
        case FieldKind::SmallInt:
        case FieldKind::Word:
        case FieldKind::Int64:
            return true;
        default:
            return false;
        }
    }

    /// Plain lines count only the floating-point kinds as numbers (an integer prints as it is).
    bool isPlainNumericKind(FieldKind kind)
    {
        return kind == FieldKind::Float || kind == FieldKind::Currency || kind == FieldKind::Bcd;
    }

    // Tries the typed value of a date or time field first, then the text as a date with a time,
    // then as a bare time. "05.03.2024 14:07:30" gives "14:07". A text that fits none of the
    // formats comes back unchanged, so callers cannot count on five characters.
    QString hoursMinutes(const TDDField &field)
    {
        if (field.kind == FieldKind::DateTime || field.kind == FieldKind::Time
            || field.kind == FieldKind::Date) {
            const QDateTime dt = field.AsDateTime();
            if (dt.isValid())
                return dt.toString(u"HH:mm"_s);
        }
        const QString text = field.AsString();
        for (const QString &format : { u"dd.MM.yyyy HH:mm:ss"_s, u"dd.MM.yyyy HH:mm"_s,
                 u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-ddTHH:mm:ss"_s }) {
            const QDateTime dt = QDateTime::fromString(text, format);
            if (dt.isValid())
                return dt.toString(u"HH:mm"_s);
        }
        for (const QString &format : { u"HH:mm:ss"_s, u"HH:mm"_s }) {
            const QTime t = QTime::fromString(text, format);
            if (t.isValid())
                return t.toString(u"HH:mm"_s);
        }
        return text;
    }

    QString balanceMark(double value)
    {
        if (value > 0)
            return u" (B)"_s;
        if (value < 0)
            return u" (A)"_s;
        return u" (-)"_s;
    }

} // namespace

QString formatLayoutNumber(const QLocale &locale, double value, int decimals)
{
    // A small negative value can round to nothing but zeros: -0.004 with two decimals would come
    // out as a negative zero, so the sign is dropped below when no other digit is present.
    QString text = locale.toString(value, 'f', decimals);
    // A total nudged away from zero must not print as "-0".
    if (text.startsWith(locale.negativeSign())) {
        bool allZero = true;
        for (QChar c : text)
            if (c.isDigit() && c != u'0')
                allZero = false;
        if (allZero)
            text.remove(0, locale.negativeSign().size());
    }
    return text;
}

// The extension may stand anywhere in the name and in any case; .RPF is tested before .LST, and a
// name with neither counts as a report.
LayoutFamily layoutFamily(const QString &layoutName)
{
    const QString upper = layoutName.toUpper();
    if (upper.contains(u".RPF"_s))
        return LayoutFamily::Form;
    if (upper.contains(u".LST"_s))
        return LayoutFamily::List;
    return LayoutFamily::Report;
}

TextLayoutEnvironment TextLayoutEnvironment::fromModule(TFSDM &sdm)
{
    TextLayoutEnvironment env;
    env.programDate = sdm.ProgramDate();
    env.now = QDateTime::currentDateTime();
    env.userCode = loginState().userCode;
    env.moduleCode = programIdentity().moduleCode;
    const int m = env.moduleCode;
    env.titleLine1 = (m == 1 || m == 16 || m == 1024) ? sdm.startup.hotelCode : QString();
    env.titleLine2 = sdm.startup.reportTitleLine2;
    const QString database = TFSDM::ConnectionDatabaseName(sdm.DB);
    env.reportTitle = sdm.ReadConfigValue(u"Rapor Baslik"_s, database, database);
    env.trialBalanceDifferences = sdm.startup.trialBalanceDifferences;
    // Switches are stored as text and only "1" turns them on. Without a stored value bold printing
    // is off, while the count of listed rows is on.
    env.boldByFontField
        = sdm.ReadComputerConfigValue(u"Printer"_s, u"FONT Alanina Göre Koyu Yaz"_s, u"0"_s)
        == u"1"_s;
    // A stored text that is no number gives code 0 here, without an error.
    env.boldOnCode
        = sdm.ReadComputerConfigValue(u"Printer"_s, u"Dos Çıktısında Koyu Yazı Modu"_s, u"71"_s)
              .toInt();
    env.boldOffCode = sdm.ReadComputerConfigValue(
                             u"Printer"_s, u"Dos Çıktısında Koyu Yazı Modu İptali"_s, u"72"_s)
                          .toInt();
    env.writeListedCount
        = sdm.ReadComputerConfigValue(u"Rapor Ciktisi"_s, u"Listelenen Kismi Yazsin"_s, u"1"_s)
        == u"1"_s;
    sdm.ProgramDateLiteral(env.programDateLiteral);
    // The callbacks below keep this pointer, so the module must outlive the environment and every
    // copy of it.
    TFSDM *module = &sdm;
    env.showMessage
        = [module](const QString &text) { module->ui().showMessage(MessageKind::Warning, text); };
    env.askYesNo = [module](const QString &text) { return module->ui().confirm(text); };
    env.translate = [module](const QString &text) { return module->TranslateText(text); };
    env.handOverSql = [module](const QString &sql) -> TDDSet * {
        // The error routine has shown or filed the error; the band must not print stale rows.
        if (!module->RunSqlWithTimeout(sql))
            throw ReportError(u"Raporun SQL cümlesi çalıştırılamadı; rapor hazırlanmadı."_s);
        // The band reads the module's shared query itself, not a copy of the rows. Nothing else
        // may reuse that query until the band has been written.
        return &module->q;
    };
    return env;
}

TextLayoutRun::TextLayoutRun(
    const TextLayoutEnvironment &env, const QString &layoutName, TDDSet *header, TDDSet *detail)
    : m_env(env)
    , m_layoutName(layoutName)
    , m_upperName(layoutName.toUpper())
    , m_family(layoutFamily(layoutName))
    , m_header(header)
    , m_detail(detail)
{
}

// The date literal goes in before the condition, so a BUGUN inside the condition is left alone.
// The condition follows each upper-case WHERE, subqueries included: with B=2, "WHERE A=1" becomes
// "WHERE (B=2) AND A=1". Lower-case keywords are not matched.
QString TextLayoutRun::prepareHandOverSql(
    const QString &sql, const QString &dateLiteral, const QString &condition)
{
    QString text = sql;
    text.replace(u"BUGUN"_s, dateLiteral);
    const QString cond = condition.trimmed();
    if (cond.isEmpty())
        return text;
    // Parenthesised, so that an OR in the criteria cannot loosen the statement's own condition.
    const QString join = u" ("_s + cond + u") AND"_s;
    qsizetype at = 0;
    while ((at = text.indexOf(u"WHERE"_s, at, Qt::CaseSensitive)) >= 0) {
        at += 5;
        text.insert(at, join);
        // Stepping over the inserted text keeps a WHERE inside the condition from being extended
        // again, which would never end.
        at += join.size();
    }
    return text;
}

void TextLayoutRun::process(QStringList &lines)
{
    // The page header lines belong to one run; each band sets them anew, so after the run those of
    // the last band remain.
    m_pageHeader1.clear();
    m_pageHeader2.clear();
    for (int i = 0; i < lines.size(); ++i) {
        // The marker and the SQL line after it are both removed, so i then points at the next
        // layout line, which may be another marker. A marker on the last line has no SQL and is
        // refused. The dataset stays the detail of all later bands until another hand-over
        // replaces it.
        while (i < lines.size() && lines.at(i).contains(HandOverMarker)) {
            lines.removeAt(i);
            if (i >= lines.size())
                throw ReportError(u"Liste indeksi sınırların dışında (%1)"_s.arg(i));
            const QString sql
                = prepareHandOverSql(lines.at(i), m_env.programDateLiteral, m_criteriaCondition);
            lines.removeAt(i);
            if (!m_env.handOverSql)
                throw ReportError(u"Raporun SQL cümlesi çalıştırılamadı; rapor hazırlanmadı."_s);
            m_detail = m_env.handOverSql(sql);
        }
        if (i >= lines.size())
            break;
        if (isBandLine(lines.at(i))) {
            // Moves i on to the blank line that closes the band, so the rows just written are not
            // read as layout.
            ProcessLayoutLine(lines, i);
            continue;
        }
        // Printer codes are converted before the fields are filled, so a "<" in a field's value is
        // never taken for a code.
        lines[i] = ExpandLayoutFields(ConvertPrinterCodes(lines.at(i)));
    }
}

// Reads the digits between "<" and ">" in groups of three, each the number of one character:
// "<027015>" gives characters 27 and 15. Blanks between the digits are ignored, and a "<" without
// a closing ">" stays as it is.
QString TextLayoutRun::ConvertPrinterCodes(const QString &input) const
{
    QString line = input;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = line.indexOf(u'<', from);
        if (open < 0)
            break;
        const qsizetype close = line.indexOf(u'>', open);
        if (close < 0)
            break;
        QString codes = line.mid(open, close - open + 1);
        // The span is blanked, not removed, and the control characters are put in front of it. The
        // text behind therefore keeps its printed column although the line grows by the number of
        // codes.
        for (qsizetype k = open; k <= close; ++k)
            line[k] = u' ';
        codes.remove(u'<').remove(u'>').remove(u' ');
        QString characters;
        for (qsizetype k = 0; k < codes.size(); k += 3) {
            bool ok = false;
            const int code = codes.mid(k, 3).toInt(&ok);
            // A bad group drops the rest of its span, but the characters before it are still
            // inserted and the line goes on.
            if (!ok) {
                if (m_env.showMessage)
                    m_env.showMessage(
                        u"Yazıcı Komutları Hatalı; Formatı <027015> Şeklinde Olmalı"_s);
                break;
            }
            characters += QChar(char16_t(code));
        }
        line.insert(open, characters);
        // Inserted codes are never read as a new span.
        from = open + characters.size();
    }
    return line;
}

// Fills the bracketed fields of a plain line, from the keywords or the current record of the
// header dataset. The brackets count towards the width. In "[~3TUTAR]" the "~" aligns right, the 3
// sets three decimals, the name left over is TUTAR, and the value gets 9 columns.
QString TextLayoutRun::ExpandLayoutFields(const QString &input)
{
    QString line = input;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = line.indexOf(u'[', from);
        if (open < 0)
            break;
        const qsizetype close = line.indexOf(u']', open);
        if (close < 0)
            break;
        QString s = line.mid(open, close - open + 1);
        const int width = int(s.size());
        s[0] = u' ';
        s[width - 1] = u' ';
        bool multiply = false, divide = false, words = false, right = false, centre = false;
        int decimals = 0;
        qsizetype at = s.indexOf(u"*M"_s);
        if (at >= 0) {
            multiply = true;
            s[at] = s[at + 1] = u' ';
        }
        at = s.indexOf(u"/M"_s);
        if (at >= 0) {
            divide = true;
            s[at] = s[at + 1] = u' ';
        }
        const QChar p2 = width > 1 ? s.at(1) : QChar();
        if (p2 == u'%') {
            words = true;
            s[1] = u' ';
        } else if (p2 == u'>' || p2 == u'~' || p2 == u'$' || p2 == u'€') {
            right = true;
            if (p2 == u'~') {
                if (width > 2 && s.at(2).isDigit()) {
                    decimals = s.at(2).digitValue();
                    s[2] = u' ';
                } else {
                    decimals = 2;
                }
            } else if (p2 != u'>') {
                decimals = 2;
            }
            s[1] = u' ';
        } else if (p2 == u':') {
            centre = true;
            s[1] = u' ';
        }
        // A colon and the letter after it are a suffix, not part of the name: "TUTAR:N" looks up
        // TUTAR. A centring colon was blanked above, so it is not found here. The width was taken
        // earlier, so shortening the text does not narrow the field.
        at = s.indexOf(u':');
        if (at >= 0)
            s.remove(at, 2);
        QString name = s;
        name.remove(u' ');

        QString value;
        bool numeric = false;
        bool currency = false;
        bool keyword = true;
        // Keywords win over a dataset field of the same name. "BUGUN+7" is the program date plus
        // seven days, so 28 February 2023 gives 7 March 2023; anything but a whole number after
        // the plus stops the report.
        if (name == u"PYETKILI"_s)
            value = m_env.userCode;
        else if (name == u"GTARIH"_s)
            value = m_env.now.date().toString(m_env.shortDateFormat);
        else if (name == u"BUGUN"_s)
            value = m_env.programDate.toString(m_env.shortDateFormat);
        else if (name.startsWith(u"BUGUN+"_s))
            value = m_env.programDate.addDays(toIntOrThrow(name.mid(6)))
                        .toString(m_env.shortDateFormat);
        else if (name == u"FILITRE"_s)
            value.clear();
        else if (name.compare(u"UNVAN1"_s, Qt::CaseInsensitive) == 0)
            value = m_env.titleLine1;
        else if (name == u"UNVAN2"_s)
            value = m_env.titleLine2;
        else if (name == u"BUSAAT"_s)
            value = m_env.now.time().toString(m_env.longTimeFormat);
        else if (name.compare(u"CORVANA"_s, Qt::CaseInsensitive) == 0)
            value = m_env.reportTitle;
        else
            keyword = false;

        if (!keyword) {
            TDDField *field = nullptr;
            // A dot marks a field by position, counted from 0: "[.3]" is the fourth field of the
            // header. A position out of range, or any position without a header, stops the report,
            // whereas an unknown name only prints UNDEFINED.
            if (name.contains(u'.')) {
                const int n = toIntOrThrow(QString(name).remove(u'.'));
                if (!m_header || n < 0 || n >= m_header->fieldCount())
                    throw ReportError(u"Alan numarası sınırların dışında (%1)"_s.arg(n));
                field = &m_header->field(n);
            } else {
                field = m_header ? m_header->findField(name) : nullptr;
                if (name.contains(u'$') || name.contains(u"€"_s))
                    currency = true;
            }
            if (!field) {
                value = u"UNDEFINED"_s;
            } else {
                numeric = isPlainNumericKind(field->kind);
                currency = currency || field->kind == FieldKind::Currency;
                const QString upper = name.toUpper();
                // Takes five characters starting two before the first colon, so "giris 14:07 den"
                // still yields "14:07". A text without a colon gives its first five characters.
                if (upper.contains(u"SAAT"_s) || upper.contains(u"TIME"_s)) {
                    const QString text = hoursMinutes(*field);
                    const qsizetype colon = text.indexOf(u':');
                    value
                        = colon < 0 ? text.left(5) : text.mid(std::max<qsizetype>(colon - 2, 0), 5);
                    numeric = false;
                } else if (words) {
                    value = AmountToWordsTL(field->AsFloat());
                    numeric = false;
                } else {
                    value = field->AsString();
                }
            }
            // An empty value stays empty instead of printing as 0. A currency mark makes even a
            // text field count as a number; its text must then parse with a decimal point, or the
            // report stops.
            const bool numberText = !value.isEmpty() && (numeric || (field && currency && !words));
            if (numberText) {
                bool ok = true;
                double number = numeric ? field->AsFloat() : value.toDouble(&ok);
                if (!ok)
                    throw ReportError(u"'%1' geçerli bir sayı değildir"_s.arg(value));
                if (multiply)
                    number *= 1000000.0;
                if (divide)
                    number /= 1000000.0;
                // Zero means that no decimals were given, so "~0" on a currency field also prints
                // two.
                if (currency && decimals == 0)
                    decimals = 2;
                value = formatLayoutNumber(m_env.locale, number, decimals);
            }
        }
        const QString filled = fitField(value, width, right, centre);
        line.replace(open, width, filled);
        from = open + width;
    }
    return line;
}

/// One detail band: its field forms, its four arrays of totals and the blocks it writes.
class DetailBand
{
public:
    // Parts of a subgroup block to leave out; the subgroup's sums and row count are reset in every
    // case.
    enum class BlockOption { None, NoTotal, NoHeading };

    // One bracketed field of the band. The start and width count characters of the template and
    // stay valid for each row, because values are always fitted to the width. The operands a and b
    // are field numbers from 1, while number is a dataset position from 0, or -1 when the field is
    // found by name.
    struct Field
    {
        qsizetype start = 0;
        int width = 0;
        QString text;
        bool right = false, totalled = false, centre = false, group = false, subGroup = false;
        bool rowNumber = false, computed = false, running = false, balanceMark = false;
        bool multiply = false, divide = false, currencyPrefix = false, tildeWithoutDigit = false;
        bool tilde = false;
        int decimals = 0;
        QChar op;
        int a = 0, b = 0;
        QString name;
        int number = -1;
        bool timeName = false;
        TDDField *field = nullptr;
        bool currency = false;
    };

    DetailBand(TextLayoutRun &run, QStringList &out)
        : m_run(run)
        , m_out(out)
    {
    }

    void expand(const QString &bandLine, int minimumRows);

private:
    void parseFields();
    QString totalLine(const std::array<double, 201> &values, const std::array<double, 201> *less,
        double nudge, bool marks) const;
    int totalDecimals(const Field &f) const;
    void insertSplit(const QString &line, bool capSecond = false);
    void writeTotalBlock(const QString &newGroupValue, bool atEnd);
    void writeSubGroupBlock(BlockOption option, bool atEnd);
    QString boldWrap(const QString &text) const;

    TextLayoutRun &m_run;
    QStringList &m_out;
    QString m_template;
    qsizetype m_length = 0;
    qsizetype m_braceColumn = 0;
    qsizetype m_eColumn = -1;
    std::vector<Field> m_fields;

    // Slot k+1 belongs to the field at index k in each array. The first holds the current record,
    // filled from left to right; the others collect since the last subgroup heading, since the
    // last group heading and over the whole band.
    std::array<double, 201> m_row {};
    std::array<double, 201> m_sub {};
    std::array<double, 201> m_group {};
    std::array<double, 201> m_grand {};
    int m_bandRows = 0;
    int m_groupRows = 0;
    int m_subRows = 0;
    QString m_prevGroup;
    QString m_prevSub;
    QString m_curSub;
    bool m_hasGroup = false;
    bool m_hasSub = false;
    bool m_asked = false;
};

// Reads each field's form from fixed columns: the prefix right after the bracket, then "#" or "&".
// "[+&01-02]" is right-aligned and totalled and shows field 1 minus field 2 of the record;
// "[+&&01-02]" has its operands one column further on and works on the running totals.
void DetailBand::parseFields()
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = m_template.indexOf(u'[', from);
        if (open < 0)
            break;
        const qsizetype close = m_template.indexOf(u']', open);
        if (close < 0)
            break;
        if (int(m_fields.size()) >= MaxBandFields)
            throw ReportError(u"Bir bant satırında en fazla %1 alan olabilir"_s.arg(MaxBandFields));
        Field f;
        f.start = open;
        QString s = m_template.mid(open, close - open + 1);
        f.width = int(s.size());
        f.text = s;
        s[0] = u' ';
        s[s.size() - 1] = u' ';
        // Blanked rather than removed, because the marks and operands below are read by column.
        qsizetype at = s.indexOf(u"*M"_s);
        if (at >= 0) {
            f.multiply = true;
            s[at] = s[at + 1] = u' ';
        }
        at = s.indexOf(u"/M"_s);
        if (at >= 0) {
            f.divide = true;
            s[at] = s[at + 1] = u' ';
        }
        const auto charAt = [&s](int pos) { return pos < s.size() ? s.at(pos) : QChar(); };
        const QChar p2 = charAt(1);
        bool prefix = true;
        // Unlike in plain lines, "~" and the currency signs also ask for a total here; "|" gives
        // right alignment and decimals without one.
        if (p2 == u'>') {
            f.right = true;
        } else if (p2 == u'+') {
            f.right = f.totalled = true;
        } else if (p2 == u'~') {
            f.right = f.totalled = f.tilde = true;
            if (charAt(2).isDigit()) {
                f.decimals = charAt(2).digitValue();
                s[2] = u' ';
            } else {
                f.tildeWithoutDigit = true;
            }
        } else if (p2 == u'|') {
            f.right = true;
            if (charAt(2).isDigit()) {
                f.decimals = charAt(2).digitValue();
                s[2] = u' ';
            }
        } else if (p2 == u'$' || p2 == u'€') {
            f.right = f.totalled = f.currencyPrefix = true;
            f.decimals = 2;
        } else if (p2 == u':') {
            f.centre = true;
        } else if (p2 == u'^') {
            f.group = true;
        } else if (p2 == u'_') {
            f.subGroup = true;
        } else {
            // With no known prefix the character belongs to the name and must not be blanked.
            prefix = false;
        }
        if (prefix)
            s[1] = u' ';
        const QChar p3 = charAt(2);
        if (p3 == u'#') {
            f.rowNumber = true;
        } else if (p3 == u'&') {
            if (charAt(3) == u'&') {
                f.running = true;
                f.a = operandOrThrow(s.mid(4, 2));
                f.op = charAt(6);
                f.b = operandOrThrow(s.mid(7, 2));
            } else {
                f.computed = true;
                f.a = operandOrThrow(s.mid(3, 2));
                f.op = charAt(5);
                f.b = operandOrThrow(s.mid(6, 2));
            }
            f.balanceMark = s.contains(u"BA"_s);
        }
        if (!f.rowNumber && !f.computed && !f.running) {
            QString name = s;
            name.remove(u' ');
            at = name.indexOf(u':');
            if (at >= 0)
                name.remove(at, 2);
            if (name.contains(u'.')) {
                f.number = toIntOrThrow(QString(name).remove(u'.'));
            }
            f.name = name;
            const QString upper = name.toUpper();
            f.timeName = upper.contains(u"SAAT"_s) || upper.contains(u"TIME"_s);
            if (name.contains(u'$') || name.contains(u"€"_s))
                f.currencyPrefix = true;
        }
        m_fields.push_back(f);
        from = close + 1;
    }
}

// Totals choose their decimals apart from the rows. A field with "+" and no currency totals
// without decimals, and a "~" without a digit prints its rows with none but its totals with two.
int DetailBand::totalDecimals(const Field &f) const
{
    if (f.currencyPrefix || f.currency || f.computed || f.running)
        return 2;
    if (f.tilde)
        return f.tildeWithoutDigit ? 2 : f.decimals;
    return 0;
}

// Reuses the band's template, so the fixed text and the columns match the rows; fields without a
// total become blanks. The array passed as less is taken off each sum, which removes what the
// current record has already added.
QString DetailBand::totalLine(const std::array<double, 201> &values,
    const std::array<double, 201> *less, double nudge, bool marks) const
{
    QString line = m_template;
    for (size_t k = 0; k < m_fields.size(); ++k) {
        const Field &f = m_fields[k];
        const size_t v = k + 1;
        QString value;
        if (f.totalled) {
            const double amount = values[v] - (less ? (*less)[v] : 0.0) + nudge;
            value = formatLayoutNumber(m_run.m_env.locale, amount, totalDecimals(f));
            if (marks && f.balanceMark && (f.computed || f.running))
                value += balanceMark(amount);
            value = fitField(value, f.width, true, false);
        } else {
            value = blanks(f.width);
        }
        line.replace(f.start, f.width, value);
    }
    return line;
}

// The first "é" cuts a row into two printed lines and is itself dropped, so one wide band can
// print "AéB" as "A" above "B". Totals cap the second line at 255 characters.
void DetailBand::insertSplit(const QString &line, bool capSecond)
{
    const qsizetype at = line.indexOf(u'é');
    if (at < 0) {
        m_out << line;
        return;
    }
    m_out << line.left(at);
    QString second = line.mid(at + 1);
    if (capSecond)
        second.truncate(255);
    m_out << second;
}

// Both codes are sent as an escape character followed by the configured code.
QString DetailBand::boldWrap(const QString &text) const
{
    const TextLayoutEnvironment &env = m_run.m_env;
    return QString(QChar(27)) + QChar(char16_t(env.boldOnCode)) + text + QChar(27)
        + QChar(char16_t(env.boldOffCode));
}

// Closes the running group and, unless the band is at its end, writes the heading of the next one.
// It must run before the new group value is stored: an empty previous value means that there is
// nothing to close, as on the first record or in a band without groups.
void DetailBand::writeTotalBlock(const QString &newGroupValue, bool atEnd)
{
    // Width follows the first printed line. With "é" at column 80 the base is 81, and a blank, 78
    // underscores and one more make 80 characters.
    const qsizetype base = m_eColumn >= 0 ? m_eColumn + 1 : m_length;
    const QString underline = repeated(u'_', base - 3);
    const bool hadGroup = !m_prevGroup.isEmpty();
    if (hadGroup)
        m_out << u" "_s + underline + u"_"_s;
    // The new group is noticed in the middle of a record, when fields to the left of the group
    // field are already summed. With 100 in the old group and 5 from the new record the sum is
    // 105; taking off the record's 5 prints 100.
    QString line = totalLine(m_group, &m_row, TotalNudge, true);
    if (hadGroup) {
        if (line.size() < 12)
            line += blanks(12 - line.size());
        // The label takes 8 characters and the count 4, which cover the first 12 columns,
        // including a total that stands there. The line was padded so that these columns exist.
        line.replace(0, 12, u" Adet : %1"_s.arg(m_groupRows, 4));
        insertSplit(line, true);
        m_out << QString();
    }
    if (!atEnd) {
        QString heading;
        if (m_run.m_upperName.contains(u"YEVDEF"_s)) {
            heading = u" "_s + newGroupValue.left(std::max<qsizetype>(m_length - 4, 0));
            if (m_run.m_env.boldByFontField)
                heading = boldWrap(heading);
        } else {
            heading = u" Grup : "_s + newGroupValue.left(std::max<qsizetype>(m_length - 12, 0));
        }
        m_out << heading << u" "_s + repeated(u'.', heading.size() - 1);
    }
    // The new group starts with what the current record has added so far, not with zero; its
    // remaining fields are added afterwards.
    m_group = m_row;
    m_groupRows = 0;
}

void DetailBand::writeSubGroupBlock(BlockOption option, bool atEnd)
{
    const bool hadSub = !m_prevSub.isEmpty();
    if (option != BlockOption::NoTotal && hadSub) {
        const QString underline = u"  "_s + repeated(u'.', m_length - 3 - 2);
        m_out << u" "_s + underline + u"."_s;
        QString line = totalLine(m_sub, &m_row, TotalNudge, false);
        if (line.size() < 12)
            line += blanks(12 - line.size());
        line.replace(0, 12, u"   Adet:%1"_s.arg(m_subRows, 4));
        insertSplit(line, true);
        m_out << QString();
    }
    if (!atEnd && option != BlockOption::NoHeading) {
        QString heading = u"   Alt Grup : "_s + m_curSub.left(std::max<qsizetype>(m_length - 6, 0));
        if (heading.size() < m_length - 1)
            heading += repeated(u'.', m_length - 1 - heading.size());
        m_out << heading;
    }
    // As with groups, the current record already belongs to the new subgroup, so its amounts carry
    // over while the row count starts at 0.
    m_sub = m_row;
    m_subRows = 0;
}

// Writes the whole band: rows with their group blocks, the last totals, the rule, the grand total
// and the filling lines. The line must contain "{" with a "}" after it, and the run must have a
// detail dataset; the caller has checked both.
void DetailBand::expand(const QString &bandLine, int minimumRows)
{
    TDDSet *set = m_run.m_detail;
    const TextLayoutEnvironment &env = m_run.m_env;
    m_length = bandLine.size();
    m_template = bandLine;
    m_braceColumn = m_template.indexOf(u'{');
    // Braces become blanks so that every field keeps its column.
    m_template[m_braceColumn] = u' ';
    m_template[m_template.indexOf(u'}')] = u' ';
    m_eColumn = m_template.indexOf(u'é');
    parseFields();

    const QString upper = m_run.m_upperName;
    static const QStringList mizanLayouts { u"FMIZAN.LST"_s, u"FMIZAN0.LST"_s, u"FMIZAN1.LST"_s,
        u"FMIZANKUM0.LST"_s, u"FMIZAN2.LST"_s, u"FMIZAN3.LST"_s, u"FMIZANX.LST"_s,
        u"FMUHFISI.RPF"_s, u"YEVDEF.RPR"_s };
    const bool mizan = mizanLayouts.contains(upper);

    // The dataset is back on its first record on every exit of the band.
    const auto firstRecord = qScopeGuard([set] {
        if (set && set->isActive())
            set->first();
    });
    if (!set->isActive())
        set->open();
    set->first();
    // Fields are looked up once, after the dataset is open, and read the current record as the
    // loop moves on. A position out of range is treated like an unknown name.
    for (Field &f : m_fields) {
        if (f.rowNumber || f.computed || f.running)
            continue;
        if (f.number >= 0)
            f.field = f.number < set->fieldCount() ? &set->field(f.number) : nullptr;
        else
            f.field = set->findField(f.name);
        if (f.field)
            f.currency = f.currencyPrefix || f.field->kind == FieldKind::Currency;
    }
    TDDField *kodu = mizan ? set->findField(u"KODU"_s) : nullptr;
    TDDField *font = env.boldByFontField ? set->findField(u"Font"_s) : nullptr;

    bool firstRow = true;
    while (!set->atEnd() && set->recordCount() > 0) {
        QString row = m_template;
        m_row.fill(0.0);
        // The order from left to right matters: computed fields read values stored earlier in this
        // loop, and a group change separates the amounts already added from those still to come.
        for (size_t k = 0; k < m_fields.size(); ++k) {
            Field &f = m_fields[k];
            const size_t v = k + 1;
            QString value;
            if (f.rowNumber) {
                value = QString::number(m_bandRows + 1);
            } else if (f.computed || f.running) {
                double shown = 0;
                if (f.computed) {
                    // Only fields further left have a value for this record; an operand to the
                    // right, or one that is text, reads as 0. With 1500 in field 1 and 400 in
                    // field 2, "01-02" gives 1100, which is also added to all three sums.
                    const double a = m_row[size_t(f.a)];
                    const double b = m_row[size_t(f.b)];
                    double r = 0;
                    if (f.op == u'+')
                        r = a + b;
                    else if (f.op == u'-')
                        r = a - b;
                    else if (f.op == u'*')
                        r = a * b;
                    else if (f.op == u'/')
                        r = b != 0 ? a / b : 0;
                    m_row[v] = r;
                    m_grand[v] += r;
                    m_group[v] += r;
                    m_sub[v] += r;
                    shown = r;
                } else {
                    // Derived anew from the sums on each record instead of being added up. It
                    // shows the innermost level the band uses, so it starts again with each
                    // subgroup, or with each group when there are no subgroups.
                    const size_t a = size_t(f.a), b = size_t(f.b);
                    m_grand[v] = m_grand[a] - m_grand[b];
                    m_group[v] = m_group[a] - m_group[b];
                    m_sub[v] = m_sub[a] - m_sub[b];
                    shown = m_hasSub ? m_sub[v] : m_hasGroup ? m_group[v] : m_grand[v];
                }
                double scaled = shown;
                if (f.multiply)
                    scaled *= 1000000.0;
                if (f.divide)
                    scaled /= 1000000.0;
                value = formatLayoutNumber(env.locale, scaled, 2);
                if (f.balanceMark)
                    value += balanceMark(shown);
            } else if (!f.field) {
                // On the first record the user is asked about each missing field, and later
                // records print it blank without asking again. Names starting with 3 are left
                // blank without a question. A refusal, or no way to ask, stops the report.
                if (!f.name.startsWith(u'3') && (firstRow || !m_asked)) {
                    m_asked = true;
                    const QString question = f.name
                        + (env.translate
                                ? env.translate(u" isimli alan hatali ; Devam Edilsin mi ?"_s)
                                : u" isimli alan hatali ; Devam Edilsin mi ?"_s);
                    if (!env.askYesNo || !env.askYesNo(question))
                        throw ReportError(u"%1 isimli alan bulunamadı"_s.arg(f.name));
                }
            } else {
                TDDField &field = *f.field;
                const bool numeric = isNumericKind(field.kind);
                if (f.timeName) {
                    value = hoursMinutes(field);
                } else {
                    value = field.AsString();
                }
                if (numeric && !value.isEmpty() && !f.timeName) {
                    const double number = field.AsFloat();
                    // In the layouts listed above only records whose KODU has exactly three
                    // characters count in the group and grand totals. Others are printed but leave
                    // the record's value at 0, also for computed fields; without a KODU field
                    // nothing is added.
                    if (!mizan) {
                        m_grand[v] += number;
                        m_group[v] += number;
                        m_sub[v] += number;
                        m_row[v] = number;
                    } else if (kodu && kodu->AsString().size() == 3) {
                        m_grand[v] += number;
                        m_group[v] += number;
                        m_row[v] = number;
                    }
                    double scaled = number;
                    if (f.multiply)
                        scaled *= 1000000.0;
                    if (f.divide)
                        scaled /= 1000000.0;
                    value = formatLayoutNumber(env.locale, scaled, f.currency ? 2 : f.decimals);
                }
            }
            const QString shownValue = value;
            row.replace(
                f.start, f.width, fitField(value, f.width, f.right || f.totalled, f.centre));
            if (f.group) {
                m_hasGroup = true;
                if (shownValue != m_prevGroup) {
                    // The old group's last subgroup is closed first, so that its total stands
                    // above the group's. Its heading is left out because the new subgroup's value
                    // may not have been read yet.
                    if (m_hasSub && m_subRows > 0)
                        writeSubGroupBlock(BlockOption::NoHeading, false);
                    writeTotalBlock(shownValue, false);
                    // Forgetting the old subgroup makes the check after the loop write a heading
                    // again, even if the new group starts with the same subgroup value.
                    if (m_hasSub)
                        m_prevSub.clear();
                }
                m_prevGroup = shownValue;
            } else if (f.subGroup) {
                m_hasSub = true;
                m_curSub = shownValue;
            }
        }
        // Done after all fields, so a group change in the same record has already written its
        // blocks. No rows in the group yet means that the previous subgroup was closed there and
        // only a heading is due.
        if (m_hasSub && m_curSub != m_prevSub) {
            writeSubGroupBlock(m_groupRows == 0 ? BlockOption::NoTotal : BlockOption::None, false);
            m_prevSub = m_curSub;
        }
        if (font && font->AsFloat() == 1)
            row = boldWrap(row);
        insertSplit(row);
        // Counted after the row is written, because the blocks above it report the rows before it.
        ++m_bandRows;
        ++m_groupRows;
        ++m_subRows;
        firstRow = false;
        set->next();
    }

    // No new record is waiting now, so nothing may be taken off the last totals. The subgroup
    // closes before the group, as it does during the loop.
    m_row.fill(0.0);
    if (m_hasSub && m_subRows > 0)
        writeSubGroupBlock(BlockOption::None, true);
    writeTotalBlock(QString(), true);

    if (m_eColumn >= 0)
        m_out << u" "_s + repeated(u'=', m_eColumn);
    else
        m_out << blanks(m_braceColumn + 1) + repeated(u'=', m_length - m_braceColumn - 1);

    static const QStringList balanceLayouts { u"FMIZAN.LST"_s, u"FMIZAN2.LST"_s,
        u"FMIZANKUM0.LST"_s, u"FMIZAN3.LST"_s, u"FMIZANX.LST"_s };
    if (env.trialBalanceDifferences && balanceLayouts.contains(upper)) {
        // Replaces the sums of fields 5 and 6 by the difference between the totals of fields 3 and
        // 4, put on the side that is larger: 900 and 650 give 250 and 0.
        m_grand[5] = std::max(m_grand[3] - m_grand[4], 0.0);
        m_grand[6] = std::max(m_grand[4] - m_grand[3], 0.0);
    }
    insertSplit(totalLine(m_grand, nullptr, 0.0, true), true);

    // Only records count towards the minimum, not headings or totals: 7 records with a minimum of
    // 10 add 3 empty lines.
    for (int k = m_bandRows; k < minimumRows; ++k)
        m_out << QString();

    if (env.writeListedCount && m_run.m_family != LayoutFamily::Form) {
        const QString label = env.translate ? env.translate(u" Listelenen"_s) : u" Listelenen"_s;
        m_out << u" "_s << u" _______________"_s << label + u"%1"_s.arg(m_bandRows, 5);
    }
}

void TextLayoutRun::ProcessLayoutLine(QStringList &lines, int &index)
{
    QString band = lines.at(index);
    const qsizetype close = band.indexOf(u'}');
    // The row template stands between "{" and the "}" after it.
    if (close < band.indexOf(u'{'))
        throw ReportError(u"Detay Satırı Hatalı; Formatı {[ALAN1][ALAN2]} Şeklinde Olmalı"_s);
    int minimumRows = 0;
    // The two characters after "}" give the minimum number of rows, so "}12" asks for 12. A single
    // character is ignored, and two that are no number count as 0.
    if (band.size() - close - 1 >= 2) {
        bool ok = false;
        minimumRows = band.mid(close + 1, 2).toInt(&ok);
        if (!ok)
            minimumRows = 0;
    }
    band.truncate(close + 1);

    if (index >= 2) {
        m_pageHeader1 = lines.at(index - 2);
        m_pageHeader2 = lines.at(index - 1);
    } else {
        m_pageHeader1.clear();
        m_pageHeader2.clear();
    }

    if (m_family != LayoutFamily::Form && !m_criteriaText.isEmpty()) {
        m_criteriaText
            = (u" "_s + m_criteriaText.trimmed()).left(std::max<qsizetype>(band.size() - 1, 0));
        // The criteria and an empty line go above the two column header lines. For a band at index
        // 10 they land at 8 and 9, the headers move to 10 and 11 and the band to 12, hence the
        // step of 2. A band nearer the top puts them at the start.
        const int at = std::max(index - 2, 0);
        lines.insert(at, QString());
        lines.insert(at, m_criteriaText);
        index += 2;
    }

    // The band's definition never prints: even without a dataset a blank line takes its place.
    lines[index] = u" "_s;
    if (!m_detail)
        return;
    QStringList out;
    DetailBand detailBand(*this, out);
    detailBand.expand(band, minimumRows);
    // One splice, however many rows the band produced.
    QStringList spliced = lines.mid(0, index);
    spliced.reserve(lines.size() + out.size());
    spliced += out;
    spliced += lines.mid(index);
    lines = std::move(spliced);
    // The rows were put before the blank line, so the index must follow it: 40 lines written at
    // index 12 leave it at 52, and the run goes on with the line after.
    index += int(out.size());
}

} // namespace vp
