// Persian dates: the arithmetic conversion, decoding, the formatter's tokens and the settings.
#include "core/persiancalendar.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Checks the Persian calendar in both directions, its leap rule, its refusals, and the text that
// the formatter makes from a decoded date. Gregorian dates become day-count values here, pass
// through DecodePersianDateTime, and are compared field by field with the plain QDate functions.
// The formatter tests skip the conversion and start from hand-built PersianDateTime values, so a
// failure points to one half or the other. Format settings are copied before a test changes them.
double valueOf(const QDate &date, const QTime &time = QTime(0, 0))
{
    // Whole days count from 30 December 1899 and the time is a fraction of a day, so 1 January
    // 2000 at 18:00 is 36526.75. Adding the fraction suits dates from that day on; for negative
    // values it counts away from zero, as -1.25 in timeRounding shows.
    return double(QDate(1899, 12, 30).daysTo(date)) + time.msecsSinceStartOfDay() / 86400000.0;
}

vp::PersianDateTime decoded(int y, int m, int d, int h, int n, int s, int ms = 0)
{
    vp::PersianDateTime v;
    v.year = quint16(y);
    v.month = quint16(m);
    v.day = quint16(d);
    // Fixed at 2 for every value, although 1404/01/02 really converts to weekday 6. The day-names
    // row expects the name of weekday 2, Monday, and so shows that the formatter reads this field
    // and does not work the weekday out again.
    v.dayOfWeek = 2;
    v.hour = quint16(h);
    v.minute = quint16(n);
    v.second = quint16(s);
    v.millisecond = quint16(ms);
    return v;
}

} // namespace

// Qt Test carries column values through the meta type system, so the type must be known there
// before a column can hold it.
Q_DECLARE_METATYPE(vp::PersianDateTime)

class TstPersianCalendar : public QObject
{
    Q_OBJECT

private slots:
    void conversion_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("dayOfWeek");
        // Weekdays count from Saturday as 0 to Friday as 6. This date has the value 0 and is a
        // Saturday.
        QTest::newRow("zero-date") << QDate(1899, 12, 30) << 1278 << 10 << 9 << 0;
        QTest::newRow("2000-01-01") << QDate(2000, 1, 1) << 1378 << 10 << 11 << 0;
        // 1403 is a common year under this rule, so 1404 starts on 20 March 2025.
        QTest::newRow("2025-03-20") << QDate(2025, 3, 20) << 1404 << 1 << 1 << 5;
        QTest::newRow("2025-03-21") << QDate(2025, 3, 21) << 1404 << 1 << 2 << 6;
        // Months 1 to 6 have 31 days and months 7 to 11 have 30, so this row and the next one sit
        // on either side of the change.
        QTest::newRow("last-of-month-6") << QDate(2025, 9, 21) << 1404 << 6 << 31 << 1;
        QTest::newRow("first-of-month-7") << QDate(2025, 9, 22) << 1404 << 7 << 1 << 2;
        // 1404 is leap under the rule: its Esfand has 30 days, and 1405 starts a day later.
        QTest::newRow("leap-esfand-30") << QDate(2026, 3, 20) << 1404 << 12 << 30 << 6;
        QTest::newRow("after-leap") << QDate(2026, 3, 21) << 1405 << 1 << 1 << 0;
        QTest::newRow("common-esfand-29") << QDate(2027, 3, 20) << 1405 << 12 << 29 << 0;
        QTest::newRow("after-common") << QDate(2027, 3, 21) << 1406 << 1 << 1 << 1;
    }
    void conversion()
    {
        QFETCH(QDate, date);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(int, dayOfWeek);

        // The uneven time shows that the day fraction survives the trip through a double down to
        // the millisecond, and that it does not shift the date.
        const vp::PersianDateTime d = DecodePersianDateTime(valueOf(date, QTime(13, 5, 7, 250)));
        QCOMPARE(int(d.year), year);
        QCOMPARE(int(d.month), month);
        QCOMPARE(int(d.day), day);
        QCOMPARE(int(d.dayOfWeek), dayOfWeek);
        QCOMPARE(int(d.hour), 13);
        QCOMPARE(int(d.minute), 5);
        QCOMPARE(int(d.second), 7);
        QCOMPARE(int(d.millisecond), 250);

        // The plain API agrees with the value route, and goes back to the same day.
        const vp::PersianDate p = vp::persianDateOf(date);
        QCOMPARE(p, (vp::PersianDate { year, month, day }));
        QCOMPARE(vp::dateFromPersian(year, month, day), date);
    }

    void roundTripOverYears()
    {
        // Every day of seventy years goes to a Persian date and back, one day after another.
        QDate date(1990, 1, 1);
        // Starts with the day before the range, so that the first day already has a neighbour to
        // be compared with.
        vp::PersianDate previous = vp::persianDateOf(date.addDays(-1));
        for (; date < QDate(2060, 1, 1); date = date.addDays(1)) {
            const vp::PersianDate p = vp::persianDateOf(date);
            // Consecutive days may step in three ways only: to the next day of the month, to day 1
            // of the next month, or to 1/1 of the next year. The last two also demand that the
            // previous day was the last of its month, so 1404/12/30 may lead to 1405/01/01 but
            // 1404/12/29 may not.
            const bool nextDay = p.day == previous.day + 1 && p.month == previous.month;
            const bool nextMonth = p.day == 1 && p.month == previous.month + 1
                && previous.day == vp::persianMonthDays(previous.year, previous.month);
            const bool nextYear = p.day == 1 && p.month == 1 && p.year == previous.year + 1
                && previous.month == 12 && previous.day == vp::persianMonthDays(previous.year, 12);
            if (!(nextDay || nextMonth || nextYear)
                || vp::dateFromPersian(p.year, p.month, p.day) != date)
                QFAIL(qPrintable(date.toString(Qt::ISODate) + u" -> "_s + QString::number(p.year)
                    + u'/' + QString::number(p.month) + u'/' + QString::number(p.day)));
            previous = p;
        }
    }

    void leapYears_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("leap");
        // The gaps differ: 1395 to 1399 is four years, 1399 to 1404 is five. A plain test for
        // every fourth year would fail here.
        for (int y : { 1395, 1399, 1404, 1408 })
            QTest::newRow(qPrintable(QString::number(y))) << y << true;
        for (int y : { 1396, 1400, 1403, 1405 })
            QTest::newRow(qPrintable(QString::number(y))) << y << false;
    }
    void leapYears()
    {
        QFETCH(int, year);
        QFETCH(bool, leap);
        QCOMPARE(IsPersianLeapYear(year), leap);
        // Day 30 of month 12 exists only in a leap year, so the reverse conversion must agree with
        // IsPersianLeapYear.
        QCOMPARE(vp::dateFromPersian(year, 12, 30).isValid(), leap);
    }

    void invalidInput()
    {
        // Going from Persian to Gregorian, a bad date comes back as an invalid QDate. The other
        // direction throws PersianConversionError, as the checks below show.
        QVERIFY(!vp::dateFromPersian(1403, 12, 30).isValid());
        QVERIFY(!vp::dateFromPersian(1404, 13, 1).isValid());
        QVERIFY(!vp::dateFromPersian(1404, 7, 31).isValid());
        QVERIFY(!vp::dateFromPersian(0, 1, 1).isValid());
        try {
            // Stamp days count from 1, so day 0 is refused. The text of the error joins day and
            // milliseconds with a dot, which makes '0.5' out of 0 and 5; the try block is there to
            // read that text.
            DecodePersianTimeStamp({ 0, 5 });
            QFAIL("a day 0 stamp was decoded");
        } catch (const vp::PersianConversionError &e) {
            QCOMPARE(e.message(), u"'0.5' is not a valid timestamp"_s);
        }
        // A negative time is refused, unlike one that is too large, which is brought back into the
        // day.
        QVERIFY_THROWS_EXCEPTION(vp::PersianConversionError, DecodePersianTimeStamp({ 10, -1 }));
        QVERIFY_THROWS_EXCEPTION(vp::PersianConversionError, vp::persianDateOf(QDate()));
        QVERIFY_THROWS_EXCEPTION(vp::PersianConversionError, DecodePersianDateTime(qQNaN()));
        // A stamp's time beyond the day is brought back into the day; the date stays.
        const vp::PersianDateTime d = DecodePersianTimeStamp({ 466699, 86400000 + 60000 });
        QCOMPARE(int(d.day), 9);
        // 86460000 ms is one day and one minute, which leaves 00:01. Carrying the extra day over
        // would have made the date the 10th.
        QCOMPARE(int(d.minute), 1);
    }

    void timeRounding()
    {
        // 23:59:59.9999 is the next day's midnight, not the start of its own day.
        const double value = valueOf(QDate(2025, 3, 21)) + 0.9999999999;
        // The fraction comes to 86399999.99 ms, which rounds to a full day. The date must then
        // move from 1404/01/02 to the 3rd, or the result would lie almost 24 hours too early.
        const vp::PersianDateTime d = DecodePersianDateTime(value);
        QCOMPARE(int(d.day), 3);
        QCOMPARE(int(d.hour), 0);
        QCOMPARE(int(d.millisecond), 0);
        // A value before 30 December 1899 keeps its fraction as the time of its day.
        const vp::PersianDateTime before = DecodePersianDateTime(-1.25);
        // The whole part -1 is the day before 1278/10/09 and 0.25 of a day is 06:00. Rounding down
        // to -2 would give the 7th at 18:00 instead.
        QCOMPARE(int(before.day), 8);
        QCOMPARE(int(before.hour), 6);
    }

    void tokens_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<vp::PersianDateTime>("value");
        QTest::addColumn<QString>("expected");
        // The two sample values cover both halves of the day; the morning one has hour 0, which a
        // twelve-hour clock must show as 12.
        const auto afternoon = decoded(1404, 1, 2, 13, 5, 9, 7);
        const auto morning = decoded(1404, 11, 2, 0, 7, 3, 45);
        const QString pm = u"\u0628.\u0638"_s;
        const QString am = u"\u0642.\u0638"_s;
        QTest::newRow("short-date") << u"yyyy/MM/dd"_s << afternoon << u"1404/01/02"_s;
        // A single y still gives two digits, while the other single letters drop the leading zero.
        QTest::newRow("numbers-without-zero")
            << u"y m d h n s z"_s << afternoon << u"04 1 2 13 5 9 7"_s;
        QTest::newRow("numbers-with-zero")
            << u"yy mm dd hh nn ss zzz"_s << afternoon << u"04 01 02 13 05 09 007"_s;
        QTest::newRow("letters-any-case") << u"YYYY-Mm-DD"_s << afternoon << u"1404-01-02"_s;
        // An m that follows an hour means minutes. After dd it means the month again, so the same
        // format yields 05 and then 01.
        QTest::newRow("m-after-hour-is-minute")
            << u"hh:mm dd.mm"_s << afternoon << u"13:05 02.01"_s;
        // Quoted text between the hour and the m does not break that link.
        QTest::newRow("m-after-quoted-hour") << u"h 'x' m"_s << afternoon << u"13 x 5"_s;
        QTest::newRow("month-names")
            << u"mmm|mmmm"_s << morning << u"\u0628\u0647\u0645|\u0628\u0647\u0645\u0646"_s;
        QTest::newRow("dey-short-name")
            << u"mmm"_s << decoded(1404, 10, 1, 0, 0, 0) << u"\u062F\u064A"_s;
        QTest::newRow("day-names")
            << u"ddd dddd"_s << afternoon << u"\u062F \u062F\u0648\u0634\u0646\u0628\u0647"_s;
        QTest::newRow("quoted") << u"'yyyy'\"dd\""_s << afternoon << u"yyyydd"_s;
        // A quote without its partner runs to the end of the format.
        QTest::newRow("unclosed-quote") << u"dd 'rest"_s << afternoon << u"02 rest"_s;
        QTest::newRow("separators") << u"d/m h:n"_s << afternoon << u"2/1 13:5"_s;
        QTest::newRow("other-characters") << u"dd-xq"_s << afternoon << u"02-xq"_s;
        // The marker switches hours to the twelve-hour clock even though it stands after them, so
        // 13 is already written as 01.
        QTest::newRow("ampm-pm") << u"hh:mm AMPM"_s << afternoon << u"01:05 "_s + pm;
        QTest::newRow("ampm-midnight") << u"h:nn ampm"_s << morning << u"12:07 "_s + am;
        // These forms print the letters as typed in the format, case included, and not the Persian
        // marks.
        QTest::newRow("am/pm-as-written") << u"h am/pm"_s << afternoon << u"1 pm"_s;
        QTest::newRow("AM/PM-as-written") << u"hh AM/PM"_s << morning << u"12 AM"_s;
        QTest::newRow("a/p") << u"h a/p"_s << afternoon << u"1 p"_s;
        // An a that starts no marker is copied as plain text.
        QTest::newRow("lone-a") << u"a dd"_s << afternoon << u"a 02"_s;
        QTest::newRow("short-time") << u"t"_s << afternoon << u"01:05 "_s + pm;
        QTest::newRow("long-time") << u"tt"_s << morning << u"12:07:03 "_s + am;
        QTest::newRow("ddddd") << u"ddddd"_s << afternoon << u"1404/01/02"_s;
        QTest::newRow("dddddd") << u"dddddd"_s << afternoon << u"1404/01/02"_s;
        QTest::newRow("c-with-time") << u"c"_s << afternoon << u"1404/01/02 01:05:09 "_s + pm;
        // The time is printed as soon as the hour, minute or second is not zero; here the hour
        // alone is enough.
        QTest::newRow("c-at-ten-o-clock")
            << u"c"_s << decoded(1404, 1, 2, 10, 0, 0) << u"1404/01/02 10:00:00 "_s + am;
        // The 500 ms do not count: with hour, minute and second all zero, c writes just the date.
        QTest::newRow("c-at-midnight")
            << u"c"_s << decoded(1404, 1, 2, 0, 0, 0, 500) << u"1404/01/02"_s;
        QTest::newRow("empty-is-c") << QString() << decoded(1404, 1, 2, 0, 0, 0) << u"1404/01/02"_s;
    }
    void tokens()
    {
        QFETCH(QString, format);
        QFETCH(vp::PersianDateTime, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatPersianDecoded(format, value, PersianFormatSettings()), expected);
    }

    void selfNamingFormatEnds()
    {
        vp::DateFormatSettings settings = PersianFormatSettings();
        // The short date format names itself, so expanding ddddd would never end without a limit
        // on the depth.
        settings.shortDateFormat = u"[ddddd]"_s;
        const QString text
            = FormatPersianDecoded(u"ddddd"_s, decoded(1404, 1, 2, 0, 0, 0), settings);
        // Four levels each write their pair of brackets, and the innermost ddddd adds nothing
        // more.
        QCOMPARE(text, u"[[[[]]]]"_s);
    }

    void settingsAndTexts()
    {
        const vp::DateFormatSettings &s = PersianFormatSettings();
        QCOMPARE(s.listSeparator, u"\u061B"_s);
        QCOMPARE(s.currencyString, u"\u0631\u064A\u0627\u0644"_s);
        QCOMPARE(s.shortMonthNames.at(0), u"\u0641\u0631\u0648"_s);
        // Sunday, Tuesday and Thursday carry two zero-width non-joiners between their parts.
        QCOMPARE(s.longDayNames.at(1), u"\u064A\u0643\u200C\u200C\u0634\u0646\u0628\u0647"_s);
        QCOMPARE(s.longDayNames.at(1).count(u'\u200C'), 2);
        QCOMPARE(s.longDayNames.at(2).count(u'\u200C'), 0);

        // The time of 18:00 leaves no trace in the date text.
        QCOMPARE(PersianDateToStr(valueOf(QDate(2025, 3, 21), QTime(18, 0))), u"1404/01/02"_s);
        QCOMPARE(vp::persianDateText(QDate(2000, 1, 1)), u"1378/10/11"_s);
        QCOMPARE(PersianFormatDateTime(u"dd mmmm yyyy"_s, s, valueOf(QDate(1899, 12, 30))),
            u"09 \u062F\u064A 1278"_s);
        QCOMPARE(
            vp::formatPersian(QDateTime(QDate(2025, 3, 21), QTime(13, 5)), u"yyyy/mm/dd hh:nn"_s),
            u"1404/01/02 13:05"_s);
        // A changed copy proves that the function uses the settings it is given, while the shared
        // ones keep their slashes.
        vp::DateFormatSettings dashes = s;
        dashes.shortDateFormat = u"dd-mm-yyyy"_s;
        QCOMPARE(PersianDateToStrFS(dashes, valueOf(QDate(2025, 3, 21))), u"02-01-1404"_s);
    }
};

QTEST_GUILESS_MAIN(TstPersianCalendar)
#include "tst_persiancalendar.moc"
