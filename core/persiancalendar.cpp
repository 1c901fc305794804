/*
 * Turns date values into Persian calendar fields and texts, and Persian dates back into Gregorian
 * ones. A QDate, a QDateTime or a floating-point day value first becomes a PersianTimeStamp, which
 * DecodePersianTimeStamp splits into fields and Formatter writes by a format string. The way back,
 * dateFromPersian, adds up year and month lengths instead. Both directions rest on
 * IsPersianLeapYear and DayOffset, so a change to either moves them together. Values that cannot
 * be converted raise PersianConversionError, while dateFromPersian returns an invalid QDate.
 */
#include "core/persiancalendar.h"

#include <QStringView>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The Persian day number of 30 December 1899, which is 9 Dey 1278. Adding it to a count from that
// day gives a count in which 1 Farvardin of year 1 is day 1.
constexpr int DayOffset = 466699;
constexpr qint64 MSecsPerDay = 86400000;
constexpr int MaxInsertionDepth = 4;

const QDate &zeroDate()
{
    static const QDate date(1899, 12, 30);
    return date;
}

// Folds only A to Z, so other letters in a format are never taken for a token.
QChar asciiLower(QChar c) { return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c; }

// Adds the year lengths one by one with the leap rule that DecodePersianTimeStamp subtracts by,
// which keeps the two conversions inverse. Year 1 gives 0.
int daysBeforeYear(int year)
{
    int days = 0;
    for (int y = 1; y < year; ++y)
        days += IsPersianLeapYear(y) ? 366 : 365;
    return days;
}

// Expands one format string for one decoded value. The output and the memory of the last token and
// hour are kept across nested formats, so an object serves a single result. Value and settings are
// held by reference and must outlive it.
class Formatter
{
public:
    Formatter(const vp::PersianDateTime &value, const vp::DateFormatSettings &settings)
        : m_value(value)
        , m_settings(settings)
    {
    }

    void run(QStringView format, int depth)
    {
        qsizetype i = 0;
        while (i < format.size()) {
            const QChar starter = format.at(i);
            const QChar token = asciiLower(starter);
            qsizetype count = 1;
            // Only letters are gathered into a run, whatever their case; other characters are
            // handled one at a time, so "//" writes two separators.
            if (token >= u'a' && token <= u'z') {
                while (i + count < format.size() && asciiLower(format.at(i + count)) == token)
                    ++count;
            }
            switch (token.unicode()) {
            case u'y':
                m_lastToken = token;
                // One or two letters give the year within its century, 1404 as "04"; three or more
                // give four digits.
                if (count <= 2)
                    number(m_value.year % 100, 2);
                else
                    number(m_value.year, 4);
                break;
            case u'm':
                // An m directly after an hour token means minutes: "hh:mm" gives hour and minute,
                // "yyyy/MM" year and month. Separators and quoted text leave m_lastToken alone,
                // which is why the colon between them does no harm.
                if (count <= 2)
                    number(m_lastToken == u'h' ? m_value.minute : m_value.month, int(count));
                else
                    m_out += monthName(count == 3);
                m_lastToken = token;
                break;
            case u'd':
                m_lastToken = token;
                if (count <= 2)
                    number(m_value.day, int(count));
                else if (count == 3)
                    m_out += m_settings.shortDayNames.at(m_value.dayOfWeek % 7);
                else if (count == 4)
                    m_out += m_settings.longDayNames.at(m_value.dayOfWeek % 7);
                else
                    insert(
                        count == 5 ? m_settings.shortDateFormat : m_settings.longDateFormat, depth);
                break;
            case u'h':
                m_lastToken = token;
                // The hour is first written in 24-hour form and its place remembered, because an
                // am/pm token usually comes later and then has to rewrite it.
                m_hourAt = m_out.size();
                m_hourDigits = count >= 2 ? 2 : 1;
                number(m_value.hour, m_hourDigits);
                m_hourLength = m_out.size() - m_hourAt;
                break;
            case u'n':
                m_lastToken = token;
                number(m_value.minute, count >= 2 ? 2 : 1);
                break;
            case u's':
                m_lastToken = token;
                number(m_value.second, count >= 2 ? 2 : 1);
                break;
            case u'z':
                m_lastToken = token;
                // One or two letters write the milliseconds unpadded, 7 as "7"; three or more
                // write "007".
                number(m_value.millisecond, count >= 3 ? 3 : 1);
                break;
            case u't':
                m_lastToken = token;
                insert(count == 1 ? m_settings.shortTimeFormat : m_settings.longTimeFormat, depth);
                break;
            case u'c':
                insert(m_settings.shortDateFormat, depth);
                // Midnight is the date alone; any other time of day is written after it.
                if (m_value.hour != 0 || m_value.minute != 0 || m_value.second != 0) {
                    m_out += u' ';
                    insert(m_settings.longTimeFormat, depth);
                }
                break;
            case u'a':
                // The run length counted above is dropped here, since these tokens mix letters and
                // a slash; amPm tells how many characters it used.
                count = amPm(format.mid(i));
                break;
            case u'\'':
            case u'"': {
                // Only the same kind of quote closes the text, so the other kind may stand inside
                // it. Without a closing quote the rest of the format is literal.
                const qsizetype close = format.indexOf(starter, i + 1);
                const qsizetype end = close < 0 ? format.size() : close;
                m_out += format.mid(i + 1, end - i - 1);
                count = (close < 0 ? end : close + 1) - i;
                break;
            }
            case u'/':
                m_out += m_settings.dateSeparator;
                break;
            case u':':
                m_out += m_settings.timeSeparator;
                break;
            default:
                // A run of letters that is no token is copied unchanged, as is any other
                // character.
                m_out += format.mid(i, count);
                break;
            }
            i += count;
        }
    }

    QString result() const { return m_out; }

private:
    void number(int value, int digits)
    {
        m_out += QString::number(value).rightJustified(digits, u'0');
    }

    QString monthName(bool shortName) const
    {
        // Months 1 to 12 become indexes 0 to 11, and the remainder keeps a month of 0 inside the
        // array.
        const int index = (m_value.month + 11) % 12;
        return shortName ? m_settings.shortMonthNames.at(index)
                         : m_settings.longMonthNames.at(index);
    }

    void insert(const QString &format, int depth)
    {
        // A format that names itself (a short date format of "ddddd") must not recurse forever.
        if (depth < MaxInsertionDepth)
            run(format, depth + 1);
    }

    /// Writes an am/pm token at the start of `rest`; the characters it took.
    qsizetype amPm(QStringView rest)
    {
        const bool morning = m_value.hour < 12;
        if (rest.size() >= 5 && rest.left(5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            // The text is cut from the format itself, so its case is kept: "AM/PM" writes "AM" and
            // "am/pm" writes "am".
            m_out += morning ? rest.left(2) : rest.mid(3, 2);
            twelveHourClock();
            return 5;
        }
        if (rest.size() >= 3 && rest.left(3).compare(u"a/p", Qt::CaseInsensitive) == 0) {
            m_out += morning ? rest.left(1) : rest.mid(2, 1);
            twelveHourClock();
            return 3;
        }
        if (rest.size() >= 4 && rest.left(4).compare(u"ampm", Qt::CaseInsensitive) == 0) {
            m_out += morning ? m_settings.timeAMString : m_settings.timePMString;
            twelveHourClock();
            return 4;
        }
        // An "a" that starts none of the three tokens is ordinary text; one character is taken and
        // scanning goes on behind it.
        m_out += rest.left(1);
        return 1;
    }

    /// The hour already written becomes its 12-hour form.
    void twelveHourClock()
    {
        // No hour has been written yet, so there is nothing to replace.
        if (m_hourAt < 0)
            return;
        // Hours 0 and 12 both become 12, and 15 becomes 3.
        const int hour = m_value.hour % 12 == 0 ? 12 : m_value.hour % 12;
        const QString text = QString::number(hour).rightJustified(m_hourDigits, u'0');
        m_out.replace(m_hourAt, m_hourLength, text);
        // The new text can be shorter, "15" becoming "3", so the length is renewed for a further
        // am/pm token to replace exactly the hour.
        m_hourLength = text.size();
    }

    const vp::PersianDateTime &m_value;
    const vp::DateFormatSettings &m_settings;
    QString m_out;
    QChar m_lastToken = u' ';
    qsizetype m_hourAt = -1;
    qsizetype m_hourLength = 0;
    int m_hourDigits = 1;
};

} // namespace

namespace vp {

PersianConversionError::PersianConversionError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

PersianTimeStamp persianTimeStampOf(const QDateTime &value)
{
    if (!value.isValid())
        throw PersianConversionError(u"Geçersiz tarih"_s);
    // Whole days are counted on the value's own calendar date and the time is its own clock time,
    // with no time zone conversion. Days before the base date come out negative.
    const qint64 days = zeroDate().daysTo(value.date());
    return { int(days + DayOffset), value.time().msecsSinceStartOfDay() };
}

PersianTimeStamp persianTimeStampOf(const QDate &date)
{
    if (!date.isValid())
        throw PersianConversionError(u"Geçersiz tarih"_s);
    return { int(zeroDate().daysTo(date) + DayOffset), 0 };
}

PersianDate persianDateOf(const QDate &date)
{
    const PersianDateTime decoded = DecodePersianTimeStamp(persianTimeStampOf(date));
    return { decoded.year, decoded.month, decoded.day };
}

int persianMonthDays(int year, int month)
{
    if (month >= 1 && month <= 6)
        return 31;
    if (month >= 7 && month <= 11)
        return 30;
    if (month == 12)
        return IsPersianLeapYear(year) ? 30 : 29;
    // A month outside 1 to 12 has no days, which dateFromPersian relies on to refuse it.
    return 0;
}

QDate dateFromPersian(int year, int month, int day)
{
    if (year < 1 || day < 1 || day > persianMonthDays(year, month))
        return {};
    // The first six months have 31 days, 186 together, and the later ones are counted in thirties:
    // 1 Mehr is day 187.
    const int dayOfYear = month <= 6 ? (month - 1) * 31 + day : 186 + (month - 7) * 30 + day;
    // For 1 Farvardin 1400 this is 510974 + 1 - 466699 = 44276 days after the base date, 21 March
    // 2021.
    return zeroDate().addDays(qint64(daysBeforeYear(year)) + dayOfYear - DayOffset);
}

QString formatPersian(const QDateTime &value, const QString &format)
{
    return formatPersian(value, format, PersianFormatSettings());
}

QString formatPersian(
    const QDateTime &value, const QString &format, const DateFormatSettings &settings)
{
    return FormatPersianDecoded(
        format, DecodePersianTimeStamp(persianTimeStampOf(value)), settings);
}

QString formatPersian(const QDate &date, const QString &format)
{
    return FormatPersianDecoded(
        format, DecodePersianTimeStamp(persianTimeStampOf(date)), PersianFormatSettings());
}

QString persianDateText(const QDate &date)
{
    const DateFormatSettings &settings = PersianFormatSettings();
    return FormatPersianDecoded(
        settings.shortDateFormat, DecodePersianTimeStamp(persianTimeStampOf(date)), settings);
}

} // namespace vp

const vp::DateFormatSettings &PersianFormatSettings()
{
    // Built on the first call and then shared by reference for the rest of the run.
    static const vp::DateFormatSettings settings = [] {
        vp::DateFormatSettings s;
        s.currencyString = u"\u0631\u064A\u0627\u0644"_s;
        s.currencyFormat = 2;
        s.currencyDecimals = 2;
        s.dateSeparator = u"/"_s;
        s.timeSeparator = u":"_s;
        s.listSeparator = u"\u061B"_s;
        s.shortDateFormat = u"yyyy/MM/dd"_s;
        s.longDateFormat = u"yyyy/MM/dd"_s;
        s.timeAMString = u"\u0642.\u0638"_s;
        s.timePMString = u"\u0628.\u0638"_s;
        s.shortTimeFormat = u"hh:mm AMPM"_s;
        s.longTimeFormat = u"hh:mm:ss AMPM"_s;
        s.longMonthNames = { u"\u0641\u0631\u0648\u0631\u062F\u064A\u0646"_s,
            u"\u0627\u0631\u062F\u064A\u0628\u0647\u0634\u062A"_s,
            u"\u062E\u0631\u062F\u0627\u062F"_s, u"\u062A\u064A\u0631"_s,
            u"\u0645\u0631\u062F\u0627\u062F"_s, u"\u0634\u0647\u0631\u064A\u0648\u0631"_s,
            u"\u0645\u0647\u0631"_s, u"\u0622\u0628\u0627\u0646"_s, u"\u0622\u0630\u0631"_s,
            u"\u062F\u064A"_s, u"\u0628\u0647\u0645\u0646"_s, u"\u0627\u0633\u0641\u0646\u062F"_s };
        // Cuts the long names to three characters, so it has to follow their assignment.
        for (int m = 0; m < 12; ++m)
            s.shortMonthNames[m] = s.longMonthNames[m].left(3);
        // The order must start at Saturday, because dayOfWeek is used directly as the index.
        s.longDayNames = { u"\u0634\u0646\u0628\u0647"_s,
            u"\u064A\u0643\u200C\u200C\u0634\u0646\u0628\u0647"_s,
            u"\u062F\u0648\u0634\u0646\u0628\u0647"_s,
            u"\u0633\u0647\u200C\u200C\u0634\u0646\u0628\u0647"_s,
            u"\u0686\u0647\u0627\u0631\u0634\u0646\u0628\u0647"_s,
            u"\u067E\u0646\u062C\u200C\u200C\u0634\u0646\u0628\u0647"_s,
            u"\u062C\u0645\u0639\u0647"_s };
        s.shortDayNames = { u"\u0634"_s, u"\u064A"_s, u"\u062F"_s, u"\u0633"_s, u"\u0686"_s,
            u"\u067E"_s, u"\u062C"_s };
        return s;
    }();
    return settings;
}

bool IsPersianLeapYear(int year)
{
    // Truncating division: a negative left side leaves a negative remainder, which counts as leap.
    return (qint64(year) * 31 + 1178) % 128 < 31;
}

vp::PersianTimeStamp DateTimeToPersianTimeStamp(double value)
{
    // The bound keeps the day number, DayOffset included, within an int; infinities and NaN are
    // refused too.
    if (!std::isfinite(value) || std::fabs(value) > 2.0e9)
        throw vp::PersianConversionError(u"Geçersiz tarih"_s);
    const double whole = std::trunc(value);
    qint64 date = std::llround(whole + DayOffset);
    // The fraction counts forward from midnight even for a negative value: -1.25 is day -1 at
    // 06:00, not 18:00 of the day before.
    qint64 time = std::llround(std::fabs(value - whole) * double(MSecsPerDay));
    // 23:59:59.9996 rounds to the end of its day, which is the next day's midnight.
    if (time >= MSecsPerDay) {
        time -= MSecsPerDay;
        ++date;
    }
    return { int(date), int(time) };
}

vp::PersianDateTime DecodePersianTimeStamp(const vp::PersianTimeStamp &stamp)
{
    qint64 time = stamp.time;
    // A time of a day or more is reduced to a time of day, and the date stays as given.
    while (time > MSecsPerDay - 1)
        time -= MSecsPerDay;
    if (stamp.date <= 0 || time < 0)
        throw vp::PersianConversionError(
            u"'%1.%2' is not a valid timestamp"_s.arg(stamp.date).arg(stamp.time));

    int year = 1;
    int c = stamp.date;
    // Removes whole years until at most 365 days remain. The last day of a leap year, day 366, is
    // also removed and leaves 0 with the year one too far, which the next step takes back.
    while (c > 365) {
        c -= IsPersianLeapYear(year) ? 366 : 365;
        ++year;
    }
    if (c == 0)
        --year;
    // Day 365 ends a common year and joins the leap case at 0, so both take the last day of month
    // 12 below. In a leap year it is 29 Esfand and goes through the general formula.
    if (c == 365 && !IsPersianLeapYear(year))
        c = 0;

    vp::PersianDateTime d;
    d.year = quint16(year);
    if (c == 0) {
        d.month = 12;
        // Day 187 still takes the 31-day branch, where 186 / 31 + 1 gives month 7, day 1. Day 188
        // takes this one and gives month 7, day 2.
        d.day = IsPersianLeapYear(year) ? 30 : 29;
    } else if (c - 1 > 186) {
        d.month = quint16((c - 187) / 30 + 7);
        d.day = quint16((c - 187) % 30 + 1);
    } else {
        d.month = quint16((c - 1) / 31 + 1);
        d.day = quint16((c - 1) % 31 + 1);
    }
    // The 5 aligns the count with Saturday as 0: day 510975, 21 March 2021, gives 1, a Sunday.
    d.dayOfWeek = quint16((stamp.date + 5) % 7);
    d.hour = quint16(time / 3600000);
    d.minute = quint16(time % 3600000 / 60000);
    d.second = quint16(time % 60000 / 1000);
    d.millisecond = quint16(time % 1000);
    return d;
}

vp::PersianDateTime DecodePersianDateTime(double value)
{
    return DecodePersianTimeStamp(DateTimeToPersianTimeStamp(value));
}

QString FormatPersianDecoded(
    const QString &format, const vp::PersianDateTime &value, const vp::DateFormatSettings &settings)
{
    Formatter formatter(value, settings);
    formatter.run(format.isEmpty() ? u"c"_s : format, 0);
    return formatter.result();
}

QString PersianFormatDateTime(
    const QString &format, const vp::DateFormatSettings &settings, double value)
{
    return FormatPersianDecoded(format, DecodePersianDateTime(value), settings);
}

QString PersianDateToStrFS(const vp::DateFormatSettings &settings, double value)
{
    // The settings supply both the format and the separators and names it is written with.
    return PersianFormatDateTime(settings.shortDateFormat, settings, value);
}

QString PersianDateToStr(double value)
{
    return PersianDateToStrFS(PersianFormatSettings(), value);
}
