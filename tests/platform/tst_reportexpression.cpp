// Report expressions and display formats: every form the designs write, resolved by a real run
// of the engine, and the number and date formats with their Turkish separators and names.
#include "platform/report/displayformat.h"
#include "platform/report/expression.h"
#include "reporttestsupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::report;

// Four table-driven tests. The column names and types in a _data() method have to match the QFETCH
// lines of its test, because they are looked up by name at run time.
class TestReportExpression : public QObject
{
    Q_OBJECT
private slots:
    void formats_data();
    void formats();
    void expressions_data();
    void expressions();
    void templateSplitting_data();
    void templateSplitting();
    void parseErrors_data();
    void parseErrors();
};

void TestReportExpression::formats_data()
{
    // A QVariant column lets one table hold numbers, texts, dates and date-times.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("thousand");
    QTest::addColumn<QString>("expected");

    const int num = int(DisplayFormat::Kind::Numeric);
    const int dt = int(DisplayFormat::Kind::DateTime);
    // Day, month, hour and minute all differ, so a format that mixes two of them up shows in the
    // result.
    const QDateTime moment(QDate(2026, 3, 5), QTime(14, 30, 15));
    // With no separators set the format falls back to the Turkish ones, a dot between thousands
    // and a comma before decimals.
    QTest::newRow("%2.2n groups thousands")
        << QVariant(1234.5) << num << u"%2.2n"_s << QString() << QString() << u"1.234,50"_s;
    QTest::newRow("%2.0n") << QVariant(1234567.4) << num << u"%2.0n"_s << QString() << QString()
                           << u"1.234.567"_s;
    // The 2 before the dot is a minimum width: 5 gets one leading space, while the longer number
    // in the row above is not cut.
    QTest::newRow("%2.0n pads to its width")
        << QVariant(5.0) << num << u"%2.0n"_s << QString() << QString() << u" 5"_s;
    QTest::newRow("%2.2n negative")
        << QVariant(-1234.5) << num << u"%2.2n"_s << QString() << QString() << u"-1.234,50"_s;
    QTest::newRow("%2.2f has no groups")
        << QVariant(1234.5) << num << u"%2.2f"_s << QString() << QString() << u"1234,50"_s;
    // 2.5 is exact in binary, so this row really tests the tie. Rounding half to even would give
    // 2.
    QTest::newRow("%2.0f rounds half up")
        << QVariant(2.5) << num << u"%2.0f"_s << QString() << QString() << u" 3"_s;
    // A number held as text is read with a dot as its decimal mark, whatever separators the output
    // uses.
    QTest::newRow("%2.2n of a text number")
        << QVariant(u"1234.5"_s) << num << u"%2.2n"_s << QString() << QString() << u"1.234,50"_s;
    // Text that is no number is passed through unchanged instead of turning into zero or
    // vanishing.
    QTest::newRow("%2.2n of a non-number keeps it")
        << QVariant(u"abc"_s) << num << u"%2.2n"_s << QString() << QString() << u"abc"_s;
    QTest::newRow("#,##0.00 with its separators")
        << QVariant(1234.5) << num << u"#,##0.00"_s << u","_s << u"."_s << u"1.234,50"_s;
    // In the pattern the comma and the dot are only place holders for grouping and decimals. The
    // separators of the format decide what is printed, so the same pattern gives "1.234,50" above
    // and "1,234.50" here.
    QTest::newRow("#,##0.00 with other separators")
        << QVariant(1234.5) << num << u"#,##0.00"_s << u"."_s << u","_s << u"1,234.50"_s;
    // Semicolons divide the pattern into positive, negative and zero sections. The negative
    // section formats the amount without its minus sign, as the parentheses already show it.
    QTest::newRow("negative section")
        << QVariant(-1234.5) << num << u"#,##0.00;(#,##0.00);'Sıfır'"_s << QString() << QString()
        << u"(1.234,50)"_s;
    // The value is not zero, but it rounds to 0,00 at two decimals, and that rounded value picks
    // the zero section.
    QTest::newRow("zero section") << QVariant(0.001) << num << u"#,##0.00;(#,##0.00);'Sıfır'"_s
                                  << QString() << QString() << u"Sıfır"_s;
    // A # after the decimal mark prints a digit only when it is needed, so 3.1 gives "3,1" and not
    // "3,10".
    QTest::newRow("optional decimals")
        << QVariant(3.1) << num << u"0.##"_s << QString() << QString() << u"3,1"_s;
    QTest::newRow("literal suffix") << QVariant(1234.5) << num << u"#,##0.00 'TL'"_s << QString()
                                    << QString() << u"1.234,50 TL"_s;
    QTest::newRow("dd.MM.yyyy") << QVariant(moment) << dt << u"dd.MM.yyyy"_s << QString()
                                << QString() << u"05.03.2026"_s;
    QTest::newRow("dd.MMM.yyyy") << QVariant(moment) << dt << u"dd.MMM.yyyy"_s << QString()
                                 << QString() << u"05.Mar.2026"_s;
    // 5 March 2026 is a Thursday, and both the month and the day name have to be Turkish.
    QTest::newRow("dd.MMMM.yyyy, dddd") << QVariant(moment) << dt << u"dd.MMMM.yyyy, dddd"_s
                                        << QString() << QString() << u"05.Mart.2026, Perşembe"_s;
    QTest::newRow("yyyy-MM-dd") << QVariant(moment.date()) << dt << u"yyyy-MM-dd"_s << QString()
                                << QString() << u"2026-03-05"_s;
    // MM normally means the month, but directly after the hours it means minutes. Read as the
    // month it would give 14:03.
    QTest::newRow("HH:MM is hours and minutes")
        << QVariant(moment) << dt << u"HH:MM"_s << QString() << QString() << u"14:30"_s;
    QTest::newRow("hh:nn:ss") << QVariant(moment) << dt << u"hh:nn:ss"_s << QString() << QString()
                              << u"14:30:15"_s;
    // A date that arrives as ISO text is parsed first and then formatted like a real date.
    QTest::newRow("date format on a text date")
        << QVariant(u"2026-03-05"_s) << dt << u"dd.MM.yyyy"_s << QString() << QString()
        << u"05.03.2026"_s;
    // Kind 0 applies no pattern: the number keeps its own decimals, gets a decimal comma and is
    // not grouped.
    QTest::newRow("no format") << QVariant(1234.5) << 0 << QString() << QString() << QString()
                               << u"1234,5"_s;
}

void TestReportExpression::formats()
{
    QFETCH(QVariant, value);
    QFETCH(int, kind);
    QFETCH(QString, spec);
    QFETCH(QString, decimal);
    QFETCH(QString, thousand);
    QFETCH(QString, expected);
    DisplayFormat f;
    f.kind = DisplayFormat::Kind(kind);
    f.spec = spec;
    f.decimalSeparator = decimal;
    f.thousandSeparator = thousand;
    QCOMPARE(formatValue(value, f), expected);
}

void TestReportExpression::expressions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("notice");

    QTest::newRow("literal") << u"Merhaba"_s << u"Merhaba"_s << QString();
    QTest::newRow("field") << u"[frDB.\"AD\"]"_s << u"Şezlong"_s << QString();
    // Both the dataset name and the field name are matched without regard to case.
    QTest::newRow("names are case-insensitive") << u"[FRDB.\"ad\"]"_s << u"Şezlong"_s << QString();
    QTest::newRow("literal and field")
        << u"Tutar: [frDB.\"TUTAR\"] TL"_s << u"Tutar: 1234,5 TL"_s << QString();
    QTest::newRow("reference in arithmetic") << u"[<frDB.\"ADET\"> * 2]"_s << u"6"_s << QString();
    QTest::newRow("precedence") << u"[1 + 2 * 3] [(1 + 2) * 3]"_s << u"7 9"_s << QString();
    // div and mod work on whole numbers, while / gives a fraction even for two integers: 7 / 2 is
    // 3,5.
    QTest::newRow("div and mod") << u"[7 div 2] [7 mod 2] [7 / 2]"_s << u"3 1 3,5"_s << QString();
    QTest::newRow("strings") << u"['O''Neil' + ' ' + 'a']"_s << u"O'Neil a"_s << QString();
    // "<" both opens a reference and compares. After a finished reference it has to be read as
    // less-than; ADET is 3 in the first row, and 3 < 4 holds.
    QTest::newRow("less-than after a reference")
        << u"[<frDB.\"ADET\"> <4]"_s << u"True"_s << QString();
    QTest::newRow("less-than between numbers") << u"[1<2]"_s << u"True"_s << QString();
    // In Pascal "and" binds tighter than "=", so the first form groups as (1 = (1 and 2)) = 2 and
    // gives False. The parentheses in the second form give the True a reader might expect from
    // both.
    QTest::newRow("Pascal precedence of and")
        << u"[1 = 1 and 2 = 2] [(1 = 1) and (2 = 2)]"_s << u"False True"_s << QString();
    QTest::newRow("not") << u"[not (1 = 2)]"_s << u"True"_s << QString();
    // The title prints before any record, so the line number is still 0, and 0 mod 2 = 0 holds.
    QTest::newRow("line number") << u"[LINE#] [<Line> mod 2 = 0]"_s << u"0 True"_s << QString();
    // Both values come from the moment that expressions() gives to setNow(), not from the clock.
    QTest::newRow("Date and Time") << u"[Date] [Time]"_s << u"05.03.2026 14:30:15"_s << QString();
    QTest::newRow("Date-1") << u"[Date-1]"_s << u"04.03.2026"_s << QString();
    QTest::newRow("IncMonth") << u"[IncMonth(Date,-1)]"_s << u"05.02.2026"_s << QString();
    QTest::newRow("EncodeDate and YearOf")
        << u"[EncodeDate(YearOf(Date),1,1)]"_s << u"01.01.2026"_s << QString();
    QTest::newRow("FormatDateTime")
        << u"[FormatDateTime('dd.MMMM.yyyy', Date)]"_s << u"05.Mart.2026"_s << QString();
    QTest::newRow("FormatFloat") << u"[FormatFloat('#,##0.00', frDB.\"TUTAR\")]"_s << u"1.234,50"_s
                                 << QString();
    // Copy counts characters from 1, so start 2 and length 3 take "erh" out of "Merhaba".
    QTest::newRow("Copy and IIF") << u"[Copy('Merhaba', 2, 3)] [IIF(1 > 2, 'evet', 'hayır')]"_s
                                  << u"erh hayır"_s << QString();
    QTest::newRow("design variable") << u"[V1]"_s << u"abc"_s << QString();
    QTest::newRow("host value") << u"[USER]"_s << u"KASA1"_s << QString();
    QTest::newRow("Turkish name from the host") << u"[FirmaUnvanı]"_s << u"ViroDora"_s << QString();
    // The name goes from the band to the dataset it prints, which has two rows in expressions().
    QTest::newRow("record count of a band's dataset")
        << u"[MasterData1.Dataset.RecordCount]"_s << u"2"_s << QString();
    // The title is laid out before the number of pages is known, so the total can only be settled
    // once the whole report has been laid out.
    QTest::newRow("page numbers") << u"Sayfa : [Page#]/[TotalPages#]"_s << u"Sayfa : 1/1"_s
                                  << QString();
    // An unknown name does not stop the report: it reads as empty, the text around it stays, and a
    // notice names it.
    QTest::newRow("unknown name reads empty")
        << u"<[Bilinmeyen]>"_s << u"<>"_s << u"Raporda bilinmeyen ad: Bilinmeyen"_s;
    // An expression that fails prints nothing, and its notice gives the memo, the source text and
    // the reason. Division by zero below takes the same route.
    QTest::newRow("unknown function")
        << u"[Yok(1)]"_s << QString() << u"Memo1 nesnesinde [Yok(1)]: Bilinmeyen işlev: Yok"_s;
    QTest::newRow("division by zero")
        << u"[1/0]"_s << QString() << u"Memo1 nesnesinde [1/0]: Sıfıra bölme"_s;
    QTest::newRow("unclosed bracket is literal") << u"a [b"_s << u"a [b"_s << QString();
}

// Places the text in a title memo of a small report and runs the whole engine on it, so parsing,
// name lookup and formatting are tested together.
void TestReportExpression::expressions()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, notice);

    Report r;
    r.datasets << u"frDB"_s;
    r.setVariable(u"V1"_s, u"abc"_s);
    Page &page = vp::test::addListPage(r);
    Band &title = vp::test::addBand(page, BandKind::ReportTitle, u"ReportTitle1"_s, 20);
    // The memo is wide and wrapping is off, so the result stays one piece of text that can be
    // compared whole.
    r.addMemo(title, 0, 0, 700, 20, text).wordWrap = false;
    vp::test::addBand(page, BandKind::MasterData, u"MasterData1"_s, 20, u"frDB"_s);

    MemoryDataSource data({ u"AD"_s, u"TUTAR"_s, u"ADET"_s },
        { FieldType::Text, FieldType::Float, FieldType::Integer });
    data.addRow({ u"Şezlong"_s, 1234.5, 3 });
    data.addRow({ u"Havlu"_s, 10.0, 1 });
    FixedTextMeasurer measurer;
    ReportEngine engine(r, measurer);
    engine.bindDataSource(u"frDB"_s, &data);
    engine.setNow(QDateTime(QDate(2026, 3, 5), QTime(14, 30, 15)));
    // The provider answers true when it has set a value. False means that the host does not know
    // the name either, which leads to the unknown-name notice.
    engine.setValueProvider([](const QString &name, QVariant &value) {
        if (name.compare(u"USER"_s, Qt::CaseInsensitive) == 0)
            value = u"KASA1"_s;
        else if (name == u"FirmaUnvanı"_s)
            value = u"ViroDora"_s;
        else
            return false;
        return true;
    });
    PreparedReport out;
    QVERIFY(engine.prepare(out));
    QCOMPARE(out.pageCount(), 1);
    // The title prints before the data band, on the dataset's first row.
    QCOMPARE(out.pages[0].items.value(0).text, expected);
    // An empty notice column means that the run must produce no notices at all, so an unexpected
    // one fails the row too.
    if (notice.isEmpty())
        QCOMPARE(out.notices, QStringList());
    else
        QCOMPARE(out.notices, QStringList { notice });
}

void TestReportExpression::templateSplitting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");

    QTest::newRow("no bracket") << u"Yetkili"_s << QStringList { u"L:Yetkili"_s };
    QTest::newRow("expression") << u"[frDB.\"F\"]"_s << QStringList { u"E:frDB.\"F\""_s };
    // The first "]" belongs to a quoted field name and must not end the expression; the one after
    // the closing quote does.
    QTest::newRow("bracket inside a quoted field name")
        << u"a [frDB.\"F]\"] b"_s << QStringList { u"L:a "_s, u"E:frDB.\"F]\""_s, u"L: b"_s };
    QTest::newRow("aggregate with references")
        << u"[SUM(<frDB.\"T\">,MasterData1)]"_s
        << QStringList { u"E:SUM(<frDB.\"T\">,MasterData1)"_s };
    // The blank between two expressions is a literal segment of its own and has to survive the
    // splitting.
    QTest::newRow("two expressions")
        << u"[Date] [Time]"_s << QStringList { u"E:Date"_s, u"L: "_s, u"E:Time"_s };
}

void TestReportExpression::templateSplitting()
{
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    const MemoTemplate t = parseTemplate(text);
    QStringList actual;
    // Each segment is written as one string, E: for an expression without its brackets and L: for
    // literal text, so one comparison covers kind, content and order.
    for (const TemplateSegment &s : t.segments)
        actual << (s.isExpression() ? u"E:"_s + s.source : u"L:"_s + s.literal);
    QCOMPARE(actual, parts);
}

void TestReportExpression::parseErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");

    // Columns count from 1. An error at the end of the text points just past its last character:
    // "1 +" has three characters, so the missing operand is at column 4.
    QTest::newRow("missing operand") << u"1 +"_s << 4;
    QTest::newRow("unclosed parenthesis") << u"(1 + 2"_s << 7;
    // The error is placed where the text ends, not at the quote that opened the string.
    QTest::newRow("unclosed string") << u"'abc"_s << 5;
    // The text ends at no fault of its own here: the second number starts at column 3, and that is
    // where the unexpected token is reported.
    QTest::newRow("stray token") << u"1 2"_s << 3;
}

void TestReportExpression::parseErrors()
{
    QFETCH(QString, text);
    QFETCH(int, column);
    try {
        parseExpression(text);
        // QFAIL does not raise an ExpressionError, so the handler below cannot swallow this
        // failure.
        QFAIL("no error");
    } catch (const ExpressionError &e) {
        QCOMPARE(e.line(), 1);
        QCOMPARE(e.column(), column);
    }
}

QTEST_GUILESS_MAIN(TestReportExpression)
#include "tst_reportexpression.moc"
