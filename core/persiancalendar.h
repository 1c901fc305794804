// Persian (solar hijri) dates of the program's date-time values, and their texts.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <stdexcept>

namespace vp {

/// The run-time library's format settings: the texts a date-time formatter writes.
struct DateFormatSettings
{
    QString currencyString;
    int currencyFormat = 0;
    int currencyDecimals = 0;
    QString dateSeparator;
    QString timeSeparator;
    QString listSeparator;
    QString shortDateFormat;
    QString longDateFormat;
    QString timeAMString;
    QString timePMString;
    QString shortTimeFormat;
    QString longTimeFormat;
    std::array<QString, 12> shortMonthNames;
    std::array<QString, 12> longMonthNames;
    /// Day names from Saturday (index 0) to Friday (index 6).
    std::array<QString, 7> shortDayNames;
    std::array<QString, 7> longDayNames;
};

/// Day number counted from 1 Farvardin of year 1 as day 1, and milliseconds since midnight.
struct PersianTimeStamp
{
    int date = 0;
    int time = 0;
};

/// A decoded Persian date-time; dayOfWeek 0 is Saturday, 6 Friday.
struct PersianDateTime
{
    quint16 year = 0;
    quint16 month = 0;
    quint16 dayOfWeek = 0;
    quint16 day = 0;
    quint16 hour = 0;
    quint16 minute = 0;
    quint16 second = 0;
    quint16 millisecond = 0;
};

/// A time stamp that names no Persian date ("'%d.%d' is not a valid timestamp").
class PersianConversionError : public std::runtime_error
{
public:
    explicit PersianConversionError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

/// A Persian calendar date.
struct PersianDate
{
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const PersianDate &) const = default;
};

/// The Persian date of a Gregorian date; throws PersianConversionError for an invalid date or
/// one before 1 Farvardin of year 1.
PersianDate persianDateOf(const QDate &date);
/// The Gregorian date of a Persian date; an invalid QDate when the month or day does not exist
/// in that year (Esfand 30 exists only in a leap year).
QDate dateFromPersian(int year, int month, int day);
/// The number of days of a Persian month: 31, 30, or 29/30 for Esfand.
int persianMonthDays(int year, int month);
/// The time stamp of a date and time, counted exactly (no floating-point rounding).
PersianTimeStamp persianTimeStampOf(const QDateTime &value);
PersianTimeStamp persianTimeStampOf(const QDate &date);
/// Formats a date or date-time with the settings (the Persian ones unless others are given);
/// throws PersianConversionError like persianDateOf.
QString formatPersian(const QDateTime &value, const QString &format);
QString formatPersian(
    const QDateTime &value, const QString &format, const DateFormatSettings &settings);
QString formatPersian(const QDate &date, const QString &format);
/// The date's text in the Persian short date format ("1404/01/02").
QString persianDateText(const QDate &date);

} // namespace vp

/// The built-in Persian format settings.
const vp::DateFormatSettings &PersianFormatSettings();

/// The 128-year arithmetic leap rule: ((year × 31 + 1178) mod 128) < 31.
bool IsPersianLeapYear(int year);
/// The integer part of the value plus 466699 as the date, the fraction as milliseconds. A
/// fraction that rounds to a whole day counts as midnight of the next day.
vp::PersianTimeStamp DateTimeToPersianTimeStamp(double value);
/// Throws vp::PersianConversionError for a date of 0 or less or a negative time.
vp::PersianDateTime DecodePersianTimeStamp(const vp::PersianTimeStamp &stamp);
vp::PersianDateTime DecodePersianDateTime(double value);
/// The date-time formatter with the usual tokens (d, m, y, h, n, s, z, t, c, am/pm, a/p, ampm,
/// quoted text, / and :); an empty format means "c", the date followed by the time unless the
/// time is midnight.
QString FormatPersianDecoded(const QString &format, const vp::PersianDateTime &value,
    const vp::DateFormatSettings &settings);
QString PersianFormatDateTime(
    const QString &format, const vp::DateFormatSettings &settings, double value);
QString PersianDateToStrFS(const vp::DateFormatSettings &settings, double value);
QString PersianDateToStr(double value);
