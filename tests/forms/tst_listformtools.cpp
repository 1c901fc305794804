// The rules of the list screens' tools: date periods, the layout file, the editors' filters,
// export names, the key repair's condition and rows pasted from a spreadsheet.
#include "forms/listformtools.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Lets the enum travel in a QVariant, which the test table's columns and QFETCH need.
Q_DECLARE_METATYPE(vp::DatePeriod)

class TstListFormTools : public QObject
{
    Q_OBJECT

private slots:
    void periods_data()
    {
        QTest::addColumn<vp::DatePeriod>("period");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        using P = vp::DatePeriod;
        QTest::newRow("today") << P::Today << QDate(2026, 3, 15) << QDate(2026, 3, 15)
                               << QDate(2026, 3, 15);
        // 15 March 2026 is a Sunday: the week began on Monday the 9th.
        QTest::newRow("week on sunday")
            << P::ThisWeek << QDate(2026, 3, 15) << QDate(2026, 3, 9) << QDate(2026, 3, 15);
        // 1 April 2026 is a Wednesday, so its week runs from Monday 30 March to Sunday 5 April.
        // The range always spans whole weeks and is not cut at the month's end.
        QTest::newRow("week over a month end")
            << P::ThisWeek << QDate(2026, 4, 1) << QDate(2026, 3, 30) << QDate(2026, 4, 5);
        QTest::newRow("month") << P::ThisMonth << QDate(2026, 2, 10) << QDate(2026, 2, 1)
                               << QDate(2026, 2, 28);
        QTest::newRow("last month in march")
            << P::LastMonth << QDate(2026, 3, 15) << QDate(2026, 2, 1) << QDate(2026, 2, 28);
        // February has no 31st, so the range cannot be found by moving today's date back and
        // keeping its day; it must end on the 29th.
        QTest::newRow("last month in a leap year")
            << P::LastMonth << QDate(2024, 3, 31) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        // The step back from January also has to change the year.
        QTest::newRow("last month in january")
            << P::LastMonth << QDate(2026, 1, 5) << QDate(2025, 12, 1) << QDate(2025, 12, 31);
        QTest::newRow("year") << P::ThisYear << QDate(2026, 7, 4) << QDate(2026, 1, 1)
                              << QDate(2026, 12, 31);
    }
    // The current day is passed in, so the results do not depend on the clock.
    void periods()
    {
        QFETCH(vp::DatePeriod, period);
        QFETCH(QDate, today);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QCOMPARE(vp::datePeriodRange(period, today), (vp::DateRange { first, last }));
    }

    // All rows are taken on 10 February 2026. Code 4 differs from code 2 in its start: it begins
    // today instead of on the 1st, and both end on the 28th. A code without a period gives 30
    // December 1899 at both ends; that is a valid QDate, so isValid() does not reveal it.
    void presetCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("1 today") << 1 << QDate(2026, 2, 10) << QDate(2026, 2, 10);
        QTest::newRow("2 month") << 2 << QDate(2026, 2, 1) << QDate(2026, 2, 28);
        QTest::newRow("3 year") << 3 << QDate(2026, 1, 1) << QDate(2026, 12, 31);
        QTest::newRow("4 rest of month") << 4 << QDate(2026, 2, 10) << QDate(2026, 2, 28);
        QTest::newRow("0 zero date") << 0 << QDate(1899, 12, 30) << QDate(1899, 12, 30);
        QTest::newRow("7 zero date") << 7 << QDate(1899, 12, 30) << QDate(1899, 12, 30);
    }
    void presetCodes()
    {
        QFETCH(int, code);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QCOMPARE(vp::presetPeriodRange(code, QDate(2026, 2, 10)), (vp::DateRange { first, last }));
    }

    // The user's name matters only with perUser set. It becomes exactly one folder name, so
    // whatever it holds, the file stays under Tnm.
    void layoutFile_data()
    {
        QTest::addColumn<bool>("perUser");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("path");
        QTest::newRow("shared") << false << u"AYSE"_s << u"/p/Tnm/FREHBER2.tnm"_s;
        QTest::newRow("per user") << true << u"AYSE"_s << u"/p/Tnm/AYSE/FREHBER2.tnm"_s;
        // Each slash turns into an underscore while the dots stay: "../x/y" becomes ".._x_y".
        QTest::newRow("separators stay inside")
            << true << u"../x/y"_s << u"/p/Tnm/.._x_y/FREHBER2.tnm"_s;
        // A name of two dots holds no separator to replace, yet would mean the parent folder, so
        // an underscore is put in front.
        QTest::newRow("dot dot") << true << u".."_s << u"/p/Tnm/_../FREHBER2.tnm"_s;
    }
    void layoutFile()
    {
        QFETCH(bool, perUser);
        QFETCH(QString, user);
        QFETCH(QString, path);
        QCOMPARE(vp::layoutFilePath(u"/p"_s, u"FREHBER"_s, perUser, user), path);
    }

    void editorFilters()
    {
        QCOMPARE(vp::recordHistoryFilter(u"12"_s, u"REHBER"_s),
            u"KAYITNO='12' AND [TABLOADI]='REHBER'"_s);
        // A quote in the key stays inside the literal.
        QCOMPARE(vp::recordHistoryFilter(u"O'N"_s, u"T"_s), u"KAYITNO='O''N' AND [TABLOADI]='T'"_s);
        QCOMPARE(vp::formSettingsFilter(u"PARK"_s, u"Telefon Rehberi"_s),
            u"PROGNAME='PARK' AND SECTIONSTR LIKE 'Telefon Rehberi%'"_s);
        // The caption's own % and _ are escaped so that they match literally, and the ESCAPE
        // clause appears only when something was escaped. The doubled backslashes are C++
        // spelling; the SQL has single ones.
        QCOMPARE(vp::formSettingsFilter(u"PARK"_s, u"%50_A"_s),
            u"PROGNAME='PARK' AND SECTIONSTR LIKE '\\%50\\_A%' ESCAPE '\\'"_s);
        QCOMPARE(vp::formRightsFilter(u"Rehber"_s), u"(FORM='Rehber' OR FORM='Rehber Menu')"_s);
    }

    void exportNames()
    {
        const QDate day(2026, 3, 5);
        // Day and number are joined without a separator: day 5 and number 7 end the name as "57".
        // Both slashes become underscores.
        QCOMPARE(vp::gridExportBaseName(u"Alış/Satış\\Liste"_s, true, day, 7),
            u"Alış_Satış_Liste_2026_3_57"_s);
        // The caption is cut to 25 characters, here just after the T of "The", before the date
        // part is added.
        QCOMPARE(vp::gridExportBaseName(u"A Very Long Caption For The List"_s, true, day, 42),
            u"A Very Long Caption For T_2026_3_542"_s);
        // With the flag off, day and number are ignored, but separators are still replaced.
        QCOMPARE(vp::gridExportBaseName(u"Rehber"_s, false, day, 1), u"Rehber"_s);
        QCOMPARE(vp::gridExportBaseName(u"../x"_s, false, day, 1), u".._x"_s);
    }

    // Two conditions must hold: the field is an integer, and the error concerns the key itself.
    void keyRepair_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("integer");
        QTest::addColumn<bool>("offered");
        QTest::newRow("sql server")
            << u"Violation of PRIMARY KEY constraint 'PK_KISI'"_s << u"KISIID"_s << true << true;
        QTest::newRow("sqlite") << u"UNIQUE constraint failed: KISI.KISIID"_s << u"KISIID"_s << true
                                << true;
        // This message names a constraint and no column, so it cannot be recognised by looking for
        // KISIID in it.
        QTest::newRow("postgres")
            << u"duplicate key value violates unique constraint \"kisi_pkey\""_s << u"KISIID"_s
            << true << true;
        QTest::newRow("text key KODU")
            << u"Violation of PRIMARY KEY constraint"_s << u"KODU"_s << false << false;
        // A name ending in ID is not enough; the column's type decides.
        QTest::newRow("text key ending ID")
            << u"Violation of PRIMARY KEY constraint"_s << u"KARTID"_s << false << false;
        // The message names ADI, so a new KISIID would not remove the duplicate.
        QTest::newRow("other unique index")
            << u"UNIQUE constraint failed: KISI.ADI"_s << u"KISIID"_s << true << false;
        QTest::newRow("not a key error")
            << u"NOT NULL constraint failed"_s << u"KISIID"_s << true << false;
    }
    void keyRepair()
    {
        QFETCH(QString, error);
        QFETCH(QString, field);
        QFETCH(bool, integer);
        QFETCH(bool, offered);
        QCOMPARE(vp::offersKeyRepair(error, field, integer), offered);
    }

    void missingValue()
    {
        // The field name is taken from between the quotes; a message of another form gives an
        // empty string.
        QCOMPARE(vp::missingValueField(u"Field 'ADI' must have a value"_s), u"ADI"_s);
        QCOMPARE(vp::missingValueField(u"Other error"_s), QString());
    }

    void pastedRows()
    {
        const QString long200 = QString(200, u'x');
        // Both line endings occur in the input, the blank line yields no row, and the final
        // newline adds none. That leaves the header and two rows, the second with its 200
        // characters cut to 100.
        const vp::PastedRows p
            = vp::parsePastedRows(u"Adı\tTel\r\nAli\t555\r\n\r\n"_s + long200 + u"\t1\n"_s, true);
        QCOMPARE(p.headers, QStringList({ u"Adı"_s, u"Tel"_s }));
        QCOMPARE(p.rows.size(), 2);
        QCOMPARE(p.rows.at(0), QStringList({ u"Ali"_s, u"555"_s }));
        QCOMPARE(p.rows.at(1).at(0).size(), 100);

        // Without headers every line is a row; cells past the limits are dropped.
        QStringList many;
        for (int i = 0; i < 120; ++i)
            many << QString::number(i);
        const vp::PastedRows q = vp::parsePastedRows(many.join(u'\t'), false);
        QVERIFY(q.headers.isEmpty());
        QCOMPARE(q.rows.size(), 1);
        QCOMPARE(q.rows.at(0).size(), 100);
        // The header line has its own, lower limit: of the same 120 cells, 50 remain as headers
        // where 100 remain in a row.
        QCOMPARE(vp::parsePastedRows(many.join(u'\t'), true).headers.size(), 50);
    }
};

// Nothing here needs a window, so the tests run without a QApplication.
QTEST_GUILESS_MAIN(TstListFormTools)
#include "tst_listformtools.moc"
