// Amounts in words, rounding, Base64, message formats, letter folding and typed numbers.
#include "core/textutils.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Qt Test runs each slot once per row that the slot of the same name ending in _data has filled,
// so a case is added as a row without touching the check. Rows share no state apart from the
// default QLocale, which the tests of number text change and put back.
class TstTextUtils : public QObject
{
    Q_OBJECT

private slots:
    void amountInWords_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        // Amounts that round to zero or lie below it have no words: the result is an empty text,
        // not a word for zero.
        QTest::newRow("zero") << 0.0 << QString();
        QTest::newRow("negative") << -5.0 << QString();
        QTest::newRow("rounds to zero") << 0.4 << QString();
        // The leading space belongs to the result. Digit words bring their own space in front,
        // while a bare hundred ("yüz") and a single thousand ("Bin") bring none.
        QTest::newRow("rounds to one") << 0.6 << u" bir"_s;
        // 2.5 is exact in binary and so a real tie; it goes to the even 2, where rounding half up
        // would give three.
        QTest::newRow("half to even") << 2.5 << u" iki"_s;
        QTest::newRow("1250") << 1250.0 << u"Bin ikiyüz elli"_s;
        QTest::newRow("2000") << 2000.0 << u" iki bin"_s;
        QTest::newRow("305") << 305.0 << u" üçyüz beş"_s;
        QTest::newRow("one hundred") << 100.0 << u"yüz"_s;
        QTest::newRow("million") << 1000000.0 << u" bir milyon"_s;
        QTest::newRow("trillion") << 1000000000000.0 << u" bir trilyon"_s;
        QTest::newRow("mixed")
            << 2001987654.0
            << u" iki milyar bir milyon dokuzyüz seksen yedi bin altıyüz elli dört"_s;
        // A single thousand is "Bin" without "bir" and without a space, so it joins the word
        // before it. Adding a separator would change this text.
        QTest::newRow("thousand in a million") << 1001000.0 << u" bir milyonBin"_s;
    }
    void amountInWords()
    {
        QFETCH(double, amount);
        QFETCH(QString, words);
        QCOMPARE(AmountInWords(amount), words);
    }

    void amountToWordsTL_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        // The whole part 12 and the fraction 50 are worded separately. The leading space of the
        // words is gone and the first letter is a capital.
        QTest::newRow("12.50") << 12.50 << u"On iki TL- elli KR"_s;
        QTest::newRow("100") << 100.0 << u"Yüz TL"_s;
        // With no whole lira there are no words before TL, so the text starts with the unit
        // itself.
        QTest::newRow("0.25") << 0.25 << u"TL- yirmi beş KR"_s;
        // The amount is rounded to two places before it is split: 9.999 becomes 10.00, which gives
        // ten lira and no KR part. Rounding the fraction alone would leave 100 kuruş beside nine
        // lira.
        QTest::newRow("kurus round up") << 9.999 << u"On TL"_s;
        QTest::newRow("Turkish capital") << 3.0 << u"Üç TL"_s;
    }
    void amountToWordsTL()
    {
        QFETCH(double, amount);
        QFETCH(QString, words);
        QCOMPARE(AmountToWordsTL(amount), words);
    }

    void rounding_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("number");
        QTest::addColumn<double>("rounded");
        // The double nearest to 2.675 lies slightly below it, so this is no tie and 2.67 is right.
        // Rounding the decimal text would give 2.68.
        QTest::newRow("binary 2.675") << 2 << 2.675 << 2.67;
        QTest::newRow("tie to even down") << 0 << 2.5 << 2.0;
        QTest::newRow("tie to even up") << 0 << 3.5 << 4.0;
        QTest::newRow("four places") << 4 << 1.23456 << 1.2346;
        // -1.25 is exact in binary, so the tie goes to the even last digit, -1.2.
        QTest::newRow("negative") << 1 << -1.25 << -1.2;
    }
    void rounding()
    {
        QFETCH(int, decimals);
        QFETCH(double, number);
        QFETCH(double, rounded);
        // QCOMPARE allows doubles a tiny relative difference, far smaller than one step of the
        // last rounded place.
        QCOMPARE(RoundDecimals(decimals, number), rounded);
    }

    void base64_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("decoded");
        QTest::newRow("plain") << QByteArray("TWFu") << QByteArray("Man");
        QTest::newRow("one pad") << QByteArray("TWE=") << QByteArray("Ma");
        QTest::newRow("two pads") << QByteArray("TQ==") << QByteArray("M");
        // Bad input gives an empty array, not the part that could be read: a lenient decoder would
        // turn this unpadded text into "Ma".
        QTest::newRow("too short") << QByteArray("TWE") << QByteArray();
        QTest::newRow("not a multiple of 4") << QByteArray("TWFuTQ") << QByteArray();
        QTest::newRow("outside the alphabet") << QByteArray("TW-u") << QByteArray();
        // In the URL alphabet this would be two bytes of 0xFF; only the standard alphabet with +
        // and / is accepted.
        QTest::newRow("url alphabet") << QByteArray("__8=") << QByteArray();
    }
    void base64()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, decoded);
        QCOMPARE(Base64DecodeAnsi(text), decoded);
        // A refused text decodes to nothing, so it can't be encoded back; only the valid rows make
        // the round trip.
        if (!decoded.isEmpty())
            QCOMPARE(Base64EncodeAnsi(decoded), text);
    }

    void fold()
    {
        // The outer spaces are trimmed and the & is dropped, but the spaces on both sides of it
        // stay, hence two in the middle.
        QCOMPARE(FoldTurkishLetters(u" Şube & Ödeme "_s), u"SUBE  ODEME"_s);
        // All four forms of the Turkish i end as a plain capital I.
        QCOMPARE(FoldTurkishLetters(u"ıiİIğüşöç"_s), u"IIIIGUSOC"_s);
        QCOMPARE(FoldTurkishLetters(u"Kullanıcı Tanımları"_s), u"KULLANICI TANIMLARI"_s);
    }
    void formatWithArgs_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("text");
        QTest::newRow("counts") << u"Dil dosyası aktarılıyor...(%d / %d)"_s
                                << QVariantList { 120, 7 }
                                << u"Dil dosyası aktarılıyor...(120 / 7)"_s;
        QTest::newRow("text and percent")
            << u"%s raporu %%50"_s << QVariantList { u"Kasa"_s } << u"Kasa raporu %50"_s;
        // Without a precision %f writes two decimals, not the six of C, and it takes a whole
        // number as well.
        QTest::newRow("fixed decimals")
            << u"%.3f|%f"_s << QVariantList { 2.5, 1 } << u"2.500|1.00"_s;
        QTest::newRow("width and left")
            << u"[%5d][%-4s]"_s << QVariantList { 42, u"ab"_s } << u"[   42][ab  ]"_s;
        // A precision on %d is the least number of digits, filled with zeros; %x writes capital
        // letters.
        QTest::newRow("zero padded") << u"%.4d %x"_s << QVariantList { 7, 255 } << u"0007 FF"_s;
        QTest::newRow("missing argument kept")
            << u"%s ve %s"_s << QVariantList { u"bir"_s } << u"bir ve %s"_s;
        QTest::newRow("trailing percent") << u"yüzde %"_s << QVariantList {} << u"yüzde %"_s;
    }
    void formatWithArgs()
    {
        QFETCH(QString, format);
        QFETCH(QVariantList, args);
        QFETCH(QString, text);
        QCOMPARE(FormatWithArgs(format, args), text);
    }

    void parseTypedNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("Turkish comma") << u"36,50"_s << true << 36.5;
        QTest::newRow("point") << u"36.50"_s << true << 36.5;
        QTest::newRow("whole") << u" 42 "_s << true << 42.0;
        QTest::newRow("negative") << u"-0,25"_s << true << -0.25;
        // When both signs occur, the last one is the decimal sign and the other groups thousands,
        // whichever country's habit it is.
        QTest::newRow("Turkish thousands") << u"1.234,5"_s << true << 1234.5;
        QTest::newRow("English thousands") << u"1,234.5"_s << true << 1234.5;
        // A sign that repeats can't be a decimal sign, so both points group thousands, and each
        // group after the first needs three digits.
        QTest::newRow("thousands only") << u"1.234.567"_s << true << 1234567.0;
        QTest::newRow("misplaced thousands") << u"1,5.3"_s << false << 0.0;
        QTest::newRow("thousands of two digits") << u"1.23.456"_s << false << 0.0;
        QTest::newRow("two decimal signs") << u"1,2,3"_s << false << 0.0;
        QTest::newRow("letters") << u"36,5a"_s << false << 0.0;
        QTest::newRow("empty") << u"  "_s << false << 0.0;
    }
    void parseTypedNumber()
    {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const std::optional<double> parsed = ParseTypedNumber(typed);
        QCOMPARE(parsed.has_value(), valid);
        // Refused rows carry 0.0 only to fill the column; reading an empty optional would be
        // undefined behaviour.
        if (valid)
            QCOMPARE(*parsed, value);
    }

    void formatFloatPicture_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("text");
        // The picture is written with a comma for groups and a point for decimals whatever the
        // locale. A # shows a digit only where needed, a 0 forces one: 0.5 gives ",5" here.
        const QString rate = u"###,###.####"_s;
        QTest::newRow("rate rounded") << 36.12346 << rate << u"36,1235"_s;
        QTest::newRow("thousands") << 1234567.5 << rate << u"1.234.567,5"_s;
        QTest::newRow("whole rate") << 30.0 << rate << u"30"_s;
        QTest::newRow("below one") << 0.5 << rate << u",5"_s;
        QTest::newRow("zero is empty") << 0.0 << rate << QString();
        QTest::newRow("negative") << -2.25 << rate << u"-2,25"_s;
        // At four decimals the value becomes zero, so neither a digit nor a lone minus sign is
        // shown.
        QTest::newRow("rounds to zero") << -0.00001 << rate << QString();
        QTest::newRow("fixed decimals") << 1234.5 << u"###,##0.00"_s << u"1.234,50"_s;
        QTest::newRow("zero with a digit") << 0.0 << u"#,##0.00"_s << u"0,00"_s;
        QTest::newRow("no grouping") << 1234.5 << u"#####0.##"_s << u"1234,5"_s;
    }
    void formatFloatPicture()
    {
        QFETCH(double, value);
        QFETCH(QString, picture);
        QFETCH(QString, text);
        // A default-constructed QLocale copies the current default. It is put back before the
        // QCOMPARE below, because a failing QCOMPARE leaves the slot at once and later tests would
        // then run in Turkish.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        const QString shown = FormatFloat(value, picture);
        QLocale::setDefault(before);
        QCOMPARE(shown, text);
    }

    void typedNumberTextFollowsTheLocale()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        // The text has the locale's decimal sign but no thousands grouping.
        QCOMPARE(TypedNumberText(1234.5), u"1234,5"_s);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(TypedNumberText(1234.5), u"1234.5"_s);
        QCOMPARE(TypedNumberText(36.0), u"36"_s);
        QLocale::setDefault(before);
    }
};

QTEST_GUILESS_MAIN(TstTextUtils)
#include "tst_textutils.moc"
