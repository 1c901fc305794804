/*
 * Turns central-bank rate files into the day's rows of DOVIZISL and holds the rules for editing,
 * copying and converting rates by hand. An import runs in one direction: RateReaderSettings and
 * rateFileFor give the address, RateDownloader fetches the bytes, a parser turns them into text
 * boxes, and RateStore converts the texts, adds the commission and writes. Parsers keep rates as
 * text, so a malformed number is found only in the store, before its first write. prepareEuroCode
 * has to run before storeTcmb on the same RateStore if the euro is to go under the site's own
 * code. RateStore and YtlConversionRow::olustur write under one database lock, which keeps desks
 * from interleaving their check-then-insert steps.
 */
#include "park/kurlar.h"

#include "core/sqlquote.h"
#include "core/textutils.h"
#include "core/tfsdm.h"
#include "park/tfdm.h"
#include "platform/net/httpget.h"

#include <QRegularExpression>
#include <QThread>
#include <QXmlStreamReader>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vp::park {

namespace {

    // Configuration section of the old-rate lock and of most reader settings; the HTML column
    // positions are in "Kur Oku4" instead.
    const QString KurOku = u"Kur Oku"_s;
    const QString Kur = u"Kur"_s;

    // Dates in the form the user reads in questions. SQL text takes its dates from SqlDateLiteral,
    // never from here.
    QString dayText(const QDate &d) { return d.toString(u"dd.MM.yyyy"_s); }

    /// The lock under which one desk at a time changes the currencies and the day's rates.
    const QString RatesLock = u"DOVIZISL"_s;
    // Shown by storeTcmb for a day that already has rates, and by yaz when the rates turned up
    // between the question and the lock.
    const QString KurZatenVar = u"Bu Tarihte Kur Zaten Var Öncelikle Bu Kayıtları Siliniz!"_s;

    /// Runs the statements of one change in a transaction of the main connection, one desk at a
    /// time: all or none.
    template <typename Body> void inTransaction(TFSDM &sdm, Body body)
    {
        // The transaction has to be open before the lock is taken, because the lock lasts until
        // that transaction ends. If body throws, commit is not reached and nothing of the change
        // stays. A plain return inside body only leaves the lambda, so what was done up to there
        // is still committed.
        vp::sql::ScopedTransaction transaction(sdm.DB);
        sdm.DB.lockUntilTransactionEnds(RatesLock);
        body();
        transaction.commit();
    }

    /// ISO-8859-9 differs from Latin-1 in six letters.
    QString fromLatin5(const QByteArray &data)
    {
        // Latin-1 decoding gives each byte the character of the same number, so the switch below
        // can test the original byte values: byte 0xFD arrives as U+00FD and becomes the dotless
        // i, U+0131.
        QString text = QString::fromLatin1(data);
        for (QChar &c : text) {
            switch (c.unicode()) {
            case 0xD0:
                c = QChar(0x011E);
                break;
            case 0xDD:
                c = QChar(0x0130);
                break;
            case 0xDE:
                c = QChar(0x015E);
                break;
            case 0xF0:
                c = QChar(0x011F);
                break;
            case 0xFD:
                c = QChar(0x0131);
                break;
            case 0xFE:
                c = QChar(0x015F);
                break;
            default:
                break;
            }
        }
        return text;
    }

    /// The file's text: decoded here when it declares the Turkish 8-bit code page, which the
    /// XML reader does not know; left to the reader otherwise.
    void feed(QXmlStreamReader &reader, const QByteArray &data)
    {
        // Static, so the pattern is compiled once. It accepts either kind of quote, blanks around
        // the equals sign and any letter case.
        static const QRegularExpression declaration(
            u"^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"'](iso-8859-9|windows-1254)[\"']"_s,
            QRegularExpression::CaseInsensitiveOption);
        // The declaration can only stand at the start of the file, so the first 200 bytes are
        // enough and a large file is not decoded just for the test.
        const QByteArray head = data.left(200);
        if (declaration.match(QString::fromLatin1(head)).hasMatch()) {
            QString text = fromLatin5(data);
            // The text is decoded already: its declaration no longer applies.
            const qsizetype end = text.indexOf(u"?>"_s);
            // Without a closing "?>" nothing is cut and the whole text goes to the reader.
            if (end >= 0)
                text.remove(0, end + 2);
            reader.addData(text);
        } else {
            reader.addData(data);
        }
    }

    // Guards the one place where a configured text becomes a column name in SQL, where it cannot
    // be quoted as a value. Blanks and letter case are ignored because yaz trims and upper-cases
    // the name before using it.
    bool isRateColumn(const QString &name)
    {
        for (const QString &c : dovizislRateColumns())
            if (c.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

} // namespace

// The order is a contract: copyToNextDay pairs these names with its own D. list, and yaz pairs
// them with the seven numbers of Satir::kur. A column moved or added here must be moved or added
// in both, and in the value arrays of storeTcmb and storeKktc.
QStringList dovizislRateColumns()
{
    return { u"KUR1"_s, u"KUR2"_s, u"KUR3"_s, u"KUR4"_s, u"MBDOVSATIS"_s, u"MBEFALIS"_s,
        u"MBEFSATIS"_s };
}

// ---------------------------------------------------------------------------------------------
// Rate entry

RateEntryRules::RateEntryRules(TFSDM &sdm)
    : m_sdm(sdm)
{
}

// The lock is on when the setting is absent, and any value other than "1" turns it off. The
// program date itself stays editable, as only earlier dates are locked, and a row without a valid
// date is never locked.
bool RateEntryRules::oldRateLocked(const QDate &rowDate)
{
    if (m_sdm.ReadConfigValue(KurOku, u"Eski Tarihli Kurlar Degistirilemez"_s, u"1"_s) != u"1"_s)
        return false;
    return rowDate.isValid() && rowDate < m_sdm.ProgramDate();
}

void RateEntryRules::checkOldRate(const QDate &rowDate)
{
    if (oldRateLocked(rowDate))
        m_sdm.ShowMessageAndAbort(u"Eski Tarihli Kurlar Değiştirilemez"_s);
}

// Two different dates are involved: the refusal compares the row with the program date, while the
// copy goes to the workstation's current date. Only KUR1 to KUR4 are copied, not the MB columns.
bool RateEntryRules::copyToToday(const QDate &rowDate)
{
    if (!rowDate.isValid())
        return false;
    // No return follows, so the method relies on the abort to leave it before the question is
    // asked.
    if (rowDate == m_sdm.ProgramDate())
        m_sdm.ShowMessageAndAbort(
            m_sdm.TranslateText(u"Kurları almak istediğiniz güne gidiniz!"_s, true));
    if (!m_sdm.ConfirmMessage(
            dayText(rowDate) + u" Tarihli Kurları Bugüne Kopyalamak İstiyor musunuz ?"_s))
        return false;
    // One statement: every currency of the day or none.
    m_sdm.DB.execute(u"INSERT INTO DOVIZISL (TARIH, KODU, KUR1, KUR2, KUR3, KUR4) SELECT "_s
        + m_sdm.SqlDateLiteral(QDate::currentDate())
        + u", KODU, KUR1, KUR2, KUR3, KUR4 FROM DOVIZISL WHERE TARIH="_s
        + m_sdm.SqlDateLiteral(rowDate));
    return true;
}

// True means that the statement ran, not that rows were added: when the next day already has every
// currency, nothing is inserted.
bool RateEntryRules::copyToNextDay(const QDate &day)
{
    if (!day.isValid())
        return false;
    const QDate next = day.addDays(1);
    if (!m_sdm.ConfirmMessage(m_sdm.TranslateText(u"Kurlar Kopyalanacak. "_s, true) + dayText(day)
            + u" >> "_s + dayText(next) + u' ' + m_sdm.TranslateText(u"Emin misiniz?"_s, true)))
        return false;
    const QString columns = dovizislRateColumns().join(u", "_s);
    // NOT EXISTS is tested per currency, so rates already entered for the next day keep their
    // values and pressing the key twice adds nothing. The D. columns must follow the order of
    // dovizislRateColumns.
    m_sdm.DB.execute(u"INSERT INTO DOVIZISL (TARIH, KODU, "_s + columns + u") SELECT "_s
        + m_sdm.SqlDateLiteral(next) + u", D.KODU, "_s
        + u"D.KUR1, D.KUR2, D.KUR3, D.KUR4, D.MBDOVSATIS, D.MBEFALIS, D.MBEFSATIS"_s
        + u" FROM DOVIZISL D WHERE D.TARIH="_s + m_sdm.SqlDateLiteral(day)
        + u" AND NOT EXISTS (SELECT 1 FROM DOVIZISL N WHERE N.TARIH="_s + m_sdm.SqlDateLiteral(next)
        + u" AND N.KODU=D.KODU)"_s);
    return true;
}

// Splits off the last four digits and rounds on them. 1,234,567 leaves r = 4567, so 1,230,000 /
// 1,000,000 gives 1.23; 1,235,000 leaves r = 5000, above 4999, so 0.01 is added and the result is
// 1.24.
double tlToYtl(double tl)
{
    const qint64 n = qint64(std::llround(tl));
    const qint64 r = n % 10000;
    double ytl = std::trunc(tl - double(r)) / 1000000.0;
    if (r > 4999)
        ytl += 0.01;
    // The division and the added 0.01 are binary fractions, so the sum is rounded to two decimals
    // once more.
    return RoundDecimals(2, ytl);
}

// The way back cannot restore the digits tlToYtl rounded off: 1,234,567 becomes 1.23 and returns
// as 1,230,000.
double ytlToTl(double ytl) { return RoundDecimals(2, ytl * 1000000.0); }

YtlConversionRow::YtlConversionRow(TFSDM &sdm)
    : m_sdm(sdm)
{
}

// Call this before yaz, which only updates. Delete and insert share one transaction, so a failed
// insert brings the old scratch row back, and the lock keeps two desks from each adding one.
void YtlConversionRow::olustur()
{
    inTransaction(m_sdm, [&] {
        m_sdm.DB.execute(u"DELETE FROM DOVIZISL WHERE KODU='XXX'"_s);
        m_sdm.DB.execute(u"INSERT INTO DOVIZISL (TARIH, KODU) VALUES ("_s
            + m_sdm.SqlDateLiteral(QDate(1999, 1, 1)) + u", 'XXX')"_s);
    });
}

// Finds the row by KODU alone; when olustur has not made one, the update matches no row and the
// amounts are not kept.
void YtlConversionRow::yaz(double tl, double ytl)
{
    m_sdm.DB.execute(u"UPDATE DOVIZISL SET KUR1="_s + TFSDM::FloatToSqlStr(tl) + u", KUR2="_s
        + TFSDM::FloatToSqlStr(ytl) + u" WHERE KODU='XXX'"_s);
}

void YtlConversionRow::sil() { m_sdm.DB.execute(u"DELETE FROM DOVIZISL WHERE KODU='XXX'"_s); }

// ---------------------------------------------------------------------------------------------
// Central-bank readers

std::optional<double> KurMetniSayiyaCevir(const QString &text)
{
    // Every blank is removed, inner ones too, so "34, 5" reads as 34.5. The pattern allows one
    // decimal sign and no thousands separator: "1.234,56" gives no value rather than a wrong one.
    QString t = text;
    t.remove(QRegularExpression(u"\\s"_s));
    static const QRegularExpression number(u"^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"_s);
    if (!number.match(t).hasMatch())
        return std::nullopt;
    t.replace(u',', u'.');
    bool ok = false;
    const double value = t.toDouble(&ok);
    // A digit string too long for a double passes the pattern but has no finite value, so it is
    // refused here.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Picks the file by date and time of day. A past day uses the file of the day before it, and so
// does today after 15:30; today before 15:30 and later days keep their own date. A past Monday
// first becomes Sunday and then goes back two more days to Friday.
RateFile rateFileFor(const QDate &chosen, const QDateTime &now)
{
    const QDate today = now.date();
    const QTime cut(15, 30);
    QDate day = chosen;
    if ((chosen == today && now.time() > cut) || chosen < today)
        day = chosen.addDays(-1);
    // The weekend step comes after the one-day step, since that step can itself land on a Saturday
    // or Sunday.
    if (day.dayOfWeek() == Qt::Saturday)
        day = day.addDays(-1);
    else if (day.dayOfWeek() == Qt::Sunday)
        day = day.addDays(-2);
    // Comparing with the moved day matters: today, a Saturday at 10:00, has become Friday, so the
    // dated Friday file is read and not today's.
    return { day, day == today && now.time() < cut };
}

// Walks the file in one pass and accepts it only if the root element is Tarih_Date, which turns
// away an error page sent in place of the rates. Boxes the file lacks stay empty strings;
// storeTcmb decides what an empty one means.
std::optional<RateTable> parseTcmbXml(const QByteArray &data)
{
    QXmlStreamReader reader;
    feed(reader, data);
    RateTable table;
    bool root = false;
    static const QStringList boxes { u"ForexBuying"_s, u"ForexSelling"_s, u"BanknoteBuying"_s,
        u"BanknoteSelling"_s };
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (!root) {
            if (reader.name() != u"Tarih_Date"_s)
                return std::nullopt;
            root = true;
            continue;
        }
        if (reader.name() != u"Currency"_s)
            continue;
        const QString code = reader.attributes().value(u"CurrencyCode"_s).toString().trimmed();
        RateBoxes values;
        // Each child has to be consumed whole, by readElementText or skipCurrentElement; otherwise
        // the next readNextStartElement would step into the child instead of on to its sibling.
        while (reader.readNextStartElement()) {
            const qsizetype box = boxes.indexOf(reader.name().toString());
            if (box >= 0)
                values[box] = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            else
                reader.skipCurrentElement();
        }
        // The first element of a code wins; later ones with the same code are dropped.
        if (!code.isEmpty() && !table.contains(code))
            table.insert(code, values);
    }
    // A download cut off in the middle ends with a reader error, so the currencies collected so
    // far are thrown away and no half day is stored.
    if (reader.hasError() || !root)
        return std::nullopt;
    return table;
}

// Columns are counted from the currency code, not from the start of the line. With start 45 and
// width 11, mid(44, 11) takes columns 45 to 55 of the part that begins with "USD/TRY". A currency
// whose key is not on the page is left out of the table, and storeTcmb then treats it as one
// without a rate.
RateTable parseTcmbHtml(const QString &page, const std::array<int, 4> &starts, int width)
{
    RateTable table;
    const QStringList lines = page.split(u'\n');
    for (const TcmbCurrency &d : tcmbCurrencies()) {
        if (d.kodu == u"RUB"_s)
            continue;
        const QString key = d.kodu + u"/TRY"_s;
        for (const QString &line : lines) {
            const qsizetype at = line.indexOf(key);
            if (at < 0)
                continue;
            QString part = line.mid(at, 200).trimmed();
            const qsizetype lf = part.indexOf(u'\n');
            part = part.left(lf >= 0 ? lf : 100);
            RateBoxes values;
            // A start below 1 gives an empty box, and so does one past the end of the text, where
            // mid returns nothing.
            for (int i = 0; i < 4; ++i)
                values[i] = starts[i] >= 1 ? part.mid(starts[i] - 1, width).trimmed() : QString();
            table.insert(d.kodu, values);
            break;
        }
    }
    return table;
}

// The root's name is not checked here; what proves the shape is a second ValType element, without
// which there is no value.
std::optional<RateTable> parseAzXml(const QByteArray &data)
{
    QXmlStreamReader reader;
    feed(reader, data);
    RateTable table;
    int valType = 0;
    bool root = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (!root) {
            root = true;
            continue;
        }
        if (reader.name() != u"ValType"_s)
            continue;
        ++valType;
        // Skipping the whole element keeps the currencies of the other groups out of the table,
        // while the counter still moves on.
        if (valType != 2) {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            if (reader.name() != u"Valute"_s) {
                reader.skipCurrentElement();
                continue;
            }
            const QString code = reader.attributes().value(u"Code"_s).toString().trimmed();
            QString value;
            while (reader.readNextStartElement()) {
                if (reader.name() == u"Value"_s)
                    value = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
                else
                    reader.skipCurrentElement();
            }
            // The file has one rate per currency. Filling all four boxes lets storeTcmb work
            // unchanged, whether the commission is set to use the forex or the banknote boxes.
            if (!code.isEmpty() && !table.contains(code))
                table.insert(code, { value, value, value, value });
        }
    }
    if (reader.hasError() || valType < 2)
        return std::nullopt;
    return table;
}

// Reads "key=value" lines, ignoring letter case in the key, lines that start with "#" and lines
// without a key before the "=". When a key is repeated the last line wins.
std::optional<KktcTransform> parseKktcTransform(const QString &text)
{
    KktcTransform d;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(u'=');
        if (line.startsWith(u'#') || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == u"row"_s)
            d.satir = value;
        for (int i = 0; i < 6; ++i)
            if (key == u"field"_s + QString::number(i + 1))
                d.alanlar[i] = value;
    }
    if (d.satir.isEmpty())
        return std::nullopt;
    // A bare "@" names no attribute, so it counts as missing just like an empty field.
    for (const QString &f : d.alanlar)
        if (f.isEmpty() || f == u"@"_s)
            return std::nullopt;
    return d;
}

// The transformation drives the reading: each element named like its row becomes one KktcRate. A
// file without any such element gives an empty list, which is different from no value.
std::optional<QList<KktcRate>> parseKktcXml(const QByteArray &data, const KktcTransform &donusum)
{
    QXmlStreamReader reader;
    feed(reader, data);
    QList<KktcRate> rows;
    bool root = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        root = true;
        if (reader.name() != donusum.satir)
            continue;
        std::array<QString, 6> values;
        // Attributes belong to the row's own start tag, so they have to be taken before the loop
        // below moves the reader to the children.
        for (int i = 0; i < 6; ++i)
            if (donusum.alanlar[i].startsWith(u'@'))
                values[i]
                    = reader.attributes().value(donusum.alanlar[i].mid(1)).toString().trimmed();
        while (reader.readNextStartElement()) {
            const auto &fields = donusum.alanlar;
            const QString name = reader.name().toString();
            if (std::find(fields.begin(), fields.end(), name) == fields.end()) {
                reader.skipCurrentElement();
                continue;
            }
            const QString text
                = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            // No break here, because the transformation may name the same element for several
            // fields, and then each of them gets the text.
            for (int i = 0; i < 6; ++i)
                if (fields[i] == name)
                    values[i] = text;
        }
        rows << KktcRate { values[0], values[1], { values[2], values[3], values[4], values[5] } };
    }
    if (reader.hasError() || !root)
        return std::nullopt;
    return rows;
}

// Collects the settings once, so the address methods need no database access. Numbers that do not
// parse fall back to their defaults instead of stopping the import.
RateReaderSettings RateReaderSettings::read(TFSDM &sdm)
{
    RateReaderSettings s;
    s.tcmbBaseUrl = sdm.ReadConfigValue(
        KurOku, u"TCMB Gunluk Kur Ana Url"_s, u"https://www.tcmb.gov.tr/kurlar/"_s);
    s.tcmbTodayUrl = sdm.ReadConfigValue(
        KurOku, u"TCMB Gunluk Kur Web Sayfasi"_s, u"https://www.tcmb.gov.tr/kurlar/today.html"_s);
    s.xml = sdm.ReadConfigValue(KurOku, u"Kurlari XML Olarak Cek"_s, u"1"_s) == u"1"_s;
    s.azBaseUrl = sdm.ReadConfigValue(
        KurOku, u"AZMB Gunluk Kur Ana Url"_s, u"https://www.cbar.az/currencies/"_s);
    static const char *defaults[] = { "45", "58", "76", "87" };
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int v = sdm.ReadConfigValue(u"Kur Oku4"_s, u"Kur %1 Baslangic"_s.arg(i + 1),
                             QString::fromLatin1(defaults[i]))
                          .trimmed()
                          .toInt(&ok);
        // Only the number format is checked; parseTcmbHtml deals with a start below 1.
        s.baslangic[i] = ok ? v : QString::fromLatin1(defaults[i]).toInt();
    }
    bool ok = false;
    const int width = sdm.ReadConfigValue(u"Kur Oku4"_s, u"Kur Karakter Sayisi"_s, u"11"_s)
                          .trimmed()
                          .toInt(&ok);
    // A width of zero or less would leave no text to cut out, so it falls back to 11.
    s.genislik = ok && width > 0 ? width : 11;
    s.kktcBaseUrl = sdm.ReadConfigValue(
        KurOku, u"KKTCTCMB Gunluk Kur Web Sayfasi"_s, u"https://www.kktcmerkezbankasi.org"_s);
    s.kktcTodayUrl = sdm.ReadConfigValue(KurOku, u"KKTCTCMB Gunluk Kur Web Sayfa"_s,
        u"https://www.kktcmerkezbankasi.org/kur/gunluk.xml"_s);
    s.mainCurrency = sdm.ReadConfigValue(u"TL"_s, u"Ana Para Birimi"_s, u"TL"_s);
    return s;
}

// The setting may still name the HTML page while XML is chosen. The five characters of ".html" are
// then replaced, so "today.html" becomes "today.xml"; an address with another ending is used as it
// is.
QString RateReaderSettings::tcmbTodayAddress() const
{
    if (azerbaijan())
        return azBaseUrl + QDate::currentDate().toString(u"dd.MM.yyyy"_s) + u".xml"_s;
    QString url = tcmbTodayUrl;
    if (xml && url.endsWith(u".html"_s, Qt::CaseInsensitive))
        url = url.left(url.size() - 5) + u".xml"_s;
    return url;
}

// The Azerbaijani test comes first because that bank's address always carries the file's date,
// even when bugun is set. The Turkish dated address has a folder of year and month and then the
// full day.
QString RateReaderSettings::tcmbAddress(const RateFile &file) const
{
    if (azerbaijan())
        return azBaseUrl + file.tarih.toString(u"dd.MM.yyyy"_s) + u".xml"_s;
    if (file.bugun)
        return tcmbTodayAddress();
    return tcmbBaseUrl + file.tarih.toString(u"yyyyMM"_s) + u'/'
        + file.tarih.toString(u"ddMMyyyy"_s) + (xml ? u".xml"_s : u".html"_s);
}

QString RateReaderSettings::kktcAddress(const RateFile &file) const
{
    if (file.bugun)
        return kktcTodayUrl;
    return kktcBaseUrl + u"/kur"_s + file.tarih.toString(u"yyyy"_s) + u"/kur"_s
        + file.tarih.toString(u"ddMMyyyy"_s) + u".xml"_s;
}

// The percentage goes through KurMetniSayiyaCevir, so "2,5" and "2.5" both work here, and
// unreadable text counts as 3. Decimal places outside 0 to 10 become 4.
CommissionSettings CommissionSettings::read(TFSDM &sdm)
{
    CommissionSettings s;
    const std::optional<double> rate = KurMetniSayiyaCevir(
        sdm.ReadConfigValue(Kur, u"Doviz Kurları Alıs ve Satis Komisyon Oranı Yuzdesi"_s, u"3"_s));
    s.oran = rate.value_or(3);
    s.efektif = sdm.ReadConfigValue(Kur, u"Komisyon Uygulanacak Kur Efektif"_s, u"0"_s) != u"0"_s;
    s.dahil = sdm.ReadConfigValue(Kur, u"Komisyon Dahil Orani Kullan"_s, u"1"_s) == u"1"_s;
    bool ok = false;
    const int n = sdm.ReadConfigValue(Kur, u"Yuvarlama Virgulden Sonraki Basamak Sayisi"_s, u"4"_s)
                      .trimmed()
                      .toInt(&ok);
    s.basamak = ok && n >= 0 && n <= 10 ? n : 4;
    s.rate3Instead = sdm.ReadConfigValue(Kur, u"KUR3 Yerine Kullanılacak Kur Tipi"_s, QString());
    return s;
}

// The two ways differ slightly. At 3 percent a rate of 103 becomes 103 / 1.03 = 100 with dahil,
// and 103 * 0.97 = 99.91 without it. The first is the exact reverse of satis, which turns 100 into
// 103.
double CommissionSettings::alis(double rate) const
{
    const double v = dahil ? rate / (1 + oran / 100) : rate * (1 - oran / 100);
    return RoundDecimals(basamak, v);
}

double CommissionSettings::satis(double rate) const
{
    return RoundDecimals(basamak, rate * (1 + oran / 100));
}

// EUR has no name here because yaz names a new euro row after the code it is stored under.
QList<TcmbCurrency> tcmbCurrencies()
{
    return { { u"USD"_s, u"AMERIKAN DOLARI"_s }, { u"EUR"_s, QString() },
        { u"GBP"_s, u"INGILIZ STERLINI"_s }, { u"CHF"_s, u"ISVICRE FRANGI"_s },
        { u"DKK"_s, u"DANIMARKA KRONU"_s }, { u"NOK"_s, u"NORVEC KRONU"_s },
        { u"SEK"_s, u"ISVEC KRONU"_s }, { u"SAR"_s, u"SUUDI ARABISTAN RIYALI"_s },
        { u"RUB"_s, u"RUS RUBLESI"_s } };
}

// ---------------------------------------------------------------------------------------------
// Downloads

RateDownloader::RateDownloader(TFSDM &sdm)
    : m_sdm(sdm)
{
}

// Pauses only between attempts, so an address that never answers costs ten pauses, about one
// second, on top of the transfers themselves.
bool RateDownloader::UrlReachable(const QString &url)
{
    vp::net::HttpGetOptions options;
    options.progress = progress;
    for (int attempt = 0; attempt < 11; ++attempt) {
        const vp::net::HttpResponse r = vp::net::httpGet(url, options);
        if (r.received && (r.status == 200 || r.status == 302))
            return true;
        if (attempt < 10) {
            if (pause)
                pause(100);
            else
                QThread::msleep(100);
        }
    }
    return false;
}

// Stricter than UrlReachable: only status 200 with a body counts. An empty result therefore means
// failure, and the user has already seen the message.
QByteArray RateDownloader::SayfaGetir(const QString &url)
{
    vp::net::HttpGetOptions options;
    options.timeoutMs = 5000;
    options.progress = progress;
    const vp::net::HttpResponse r = vp::net::httpGet(url, options);
    if (r.received && r.status == 200 && !r.body.isEmpty())
        return r.body;
    m_sdm.ShowMessageForm(u"<"_s + url + u"> Sayfa Açılamadı."_s);
    return {};
}

// ---------------------------------------------------------------------------------------------
// Store

RateStore::RateStore(TFSDM &sdm)
    : m_sdm(sdm)
{
}

// Search and insert run under the lock, so two desks cannot both find no euro and both add one.
// The code is also kept in m_euro, where yaz looks it up.
QString RateStore::prepareEuroCode()
{
    inTransaction(m_sdm, [&] {
        m_euro = m_sdm.DB.scalar(u"SELECT MIN(KODU) FROM DOVIZ WHERE KODU LIKE 'EUR%'"_s)
                     .toString()
                     .trimmed();
        if (!m_euro.isEmpty())
            return;
        m_sdm.DB.execute(
            u"INSERT INTO DOVIZ (KODU, ADI, TCMBKODU) VALUES ('EURO', 'EURO', 'EUR')"_s);
        m_euro = u"EURO"_s;
    });
    return m_euro;
}

// 'TL' is left out because prepareMainCurrency can write that row with rate 1 on its own; counting
// it would make a day without bank rates look filled.
bool RateStore::hasRates(const QDate &day)
{
    return m_sdm.DB
               .scalar(u"SELECT COUNT(*) FROM DOVIZISL WHERE TARIH="_s + m_sdm.SqlDateLiteral(day)
                   + u" AND KODU<>'TL'"_s)
               .toInt()
        > 0;
}

// The day is checked before the question to spare the user a useless answer, and again in yaz
// under the lock. The main currency and the list reload come last and do not change the result:
// once yaz has succeeded, this returns true.
bool RateStore::storeTcmb(const QDate &day, const RateTable &rates)
{
    if (hasRates(day)) {
        m_sdm.ShowMessageForm(KurZatenVar);
        return false;
    }
    if (!m_sdm.ConfirmMessage(dayText(day)
            + m_sdm.TranslateText(u" Tarihli Kurlar Aktarılacaktır; Onaylayınız."_s, true)))
        return false;
    const CommissionSettings k = CommissionSettings::read(m_sdm);
    // Every text is converted before anything is written: a bad rate stores nothing.
    QList<Satir> rows;
    for (const TcmbCurrency &d : tcmbCurrencies()) {
        const RateBoxes boxes = rates.value(d.kodu);
        // An empty forex buying box marks a currency without a rate that day. It still goes into
        // the rows, so that its DOVIZ row is created.
        if (boxes[0].trimmed().isEmpty()) {
            Satir missing;
            missing.kodu = d.kodu;
            missing.adi = d.adi;
            missing.kurlu = false;
            rows << missing;
            continue;
        }
        double r[4] {};
        for (int i = 0; i < 4; ++i) {
            if (boxes[i].trimmed().isEmpty())
                continue;
            const std::optional<double> v = KurMetniSayiyaCevir(boxes[i]);
            if (!v || *v < 0) {
                m_sdm.ShowMessageForm(u"'"_s + boxes[i] + u"' geçerli bir kur değil ("_s + d.kodu
                    + u"). Kurlar aktarılmadı."_s);
                return false;
            }
            r[i] = RoundDecimals(k.basamak, *v);
        }
        const double buy = k.efektif ? r[2] : r[0];
        const double sell = k.efektif ? r[3] : r[1];
        Satir s;
        s.kodu = d.kodu;
        s.adi = d.adi;
        // Order of dovizislRateColumns. With boxes 34.5 and 34.6, 3 percent, dahil and four
        // decimals, KUR1 is 34.5 / 1.03 = 33.4951 and KUR2 is 34.6 * 1.03 = 35.638; KUR3 and KUR4
        // take the plain buying rate.
        const double values[7] = { k.alis(buy), k.satis(sell), r[0], r[0], r[1], r[2], r[3] };
        std::copy(std::begin(values), std::end(values), s.kur);
        rows << s;
    }
    if (!yaz(day, rows, true, true))
        return false;
    prepareMainCurrency();
    reloadCurrencyLists();
    return true;
}

// Unlike storeTcmb it accepts a day that already has rates: yaz skips the currencies that have a
// row and adds the others. One bad code or rate refuses the whole file before anything is written.
bool RateStore::storeKktc(const QDate &day, const QList<KktcRate> &rates)
{
    if (!m_sdm.ConfirmMessage(dayText(day)
            + m_sdm.TranslateText(u" Tarihli Kurlar Aktarılacaktır; Onaylayınız."_s, true)))
        return false;
    bool whole = false;
    const int c
        = m_sdm
              .ReadConfigValue(Kur, u"Doviz Kurları Alıs ve Satis Komisyon Oranı Yuzdesi"_s, u"3"_s)
              .trimmed()
              .toInt(&whole);
    CommissionSettings k = CommissionSettings::read(m_sdm);
    // The percentage counts only as a whole number here: "2,5" fails toInt and gives 3, where
    // storeTcmb would use 2.5. The buying side always divides, whatever the dahil setting says.
    k.oran = whole ? c : 3;
    k.dahil = true;
    QList<Satir> rows;
    for (const KktcRate &rate : rates) {
        const QString code = rate.kodu.trimmed();
        if (code.isEmpty() || code.size() > 5) {
            m_sdm.ShowMessageForm(
                u"'"_s + code + u"' geçerli bir döviz kodu değil. Kurlar aktarılmadı."_s);
            return false;
        }
        double r[4] {};
        for (int i = 0; i < 4; ++i) {
            // An empty field is 0, as in the Turkish bank's file: the bank leaves the banknote
            // rates of some currencies empty.
            if (rate.kurlar[i].trimmed().isEmpty())
                continue;
            const std::optional<double> v = KurMetniSayiyaCevir(rate.kurlar[i]);
            if (!v || *v < 0) {
                m_sdm.ShowMessageForm(u"'"_s + rate.kurlar[i] + u"' geçerli bir kur değil ("_s
                    + code + u"). Kurlar aktarılmadı."_s);
                return false;
            }
            r[i] = RoundDecimals(k.basamak, *v);
        }
        Satir s;
        s.kodu = code;
        s.adi = rate.adi.trimmed().left(25);
        // Same column order as in storeTcmb, but the commission is always taken on the forex
        // rates; efektif is not consulted.
        const double values[7] = { k.alis(r[0]), k.satis(r[1]), r[0], r[0], r[1], r[2], r[3] };
        std::copy(std::begin(values), std::end(values), s.kur);
        rows << s;
    }
    if (!yaz(day, rows, false))
        return false;
    reloadCurrencyLists();
    return true;
}

// Does the writing for both banks in one transaction. rate3Instead switches on the Turkish extras:
// the site's own euro code and the configured replacement for KUR3, which is applied to all rows
// of the day after the inserts. Messages are shown only after inTransaction has been left, so the
// lock is not held while a user reads one.
bool RateStore::yaz(
    const QDate &day, const QList<Satir> &rows, bool rate3Instead, bool dayMustBeEmpty)
{
    const QString date = m_sdm.SqlDateLiteral(day);
    const CommissionSettings k = CommissionSettings::read(m_sdm);
    // Another desk may have stored the day while this one asked its question: under the lock
    // it is seen, and refused as before the question.
    bool stored = false;
    try {
        inTransaction(m_sdm, [&] {
            stored = dayMustBeEmpty && hasRates(day);
            if (stored)
                return;
            for (const Satir &s : rows) {
                QString code = s.kodu;
                QString name = s.adi.isEmpty() ? code : s.adi;
                // Stays the bank's code even when the euro is stored under another one, so
                // TCMBKODU still links the row to the bank's file.
                QString bankCode = s.kodu;
                if (rate3Instead && s.kodu == u"EUR"_s) {
                    // The euro is kept under the site's own code; a missing one is "EUR".
                    code = m_euro.isEmpty() ? u"EUR"_s : m_euro;
                    name = code;
                }
                if (m_sdm.DB.scalar(u"SELECT COUNT(*) FROM DOVIZ WHERE KODU="_s + SqlQuote(code))
                        .toInt()
                    == 0)
                    m_sdm.DB.execute(u"INSERT INTO DOVIZ (KODU, ADI, TCMBKODU) VALUES ("_s
                        + SqlQuote(code) + u", "_s + SqlQuote(name) + u", "_s + SqlQuote(bankCode)
                        + u')');
                // The DOVIZ row is made sure of before this test, so a currency without a rate
                // still gets it. A rate row that already exists is kept as it is, never
                // overwritten.
                if (!s.kurlu
                    || m_sdm.DB
                            .scalar(u"SELECT COUNT(*) FROM DOVIZISL WHERE TARIH="_s + date
                                + u" AND KODU="_s + SqlQuote(code))
                            .toInt()
                        > 0)
                    continue;
                QString values;
                for (double v : s.kur)
                    values += u", "_s + TFSDM::FloatToSqlStr(v);
                m_sdm.DB.execute(u"INSERT INTO DOVIZISL (TARIH, KODU, "_s
                    + dovizislRateColumns().join(u", "_s) + u") VALUES ("_s + date + u", "_s
                    + SqlQuote(code) + values + u')');
            }
            // Only a rate column of the table may stand in for KUR3.
            if (rate3Instead && !k.rate3Instead.trimmed().isEmpty() && isRateColumn(k.rate3Instead))
                m_sdm.DB.execute(u"UPDATE DOVIZISL SET KUR3="_s + k.rate3Instead.trimmed().toUpper()
                    + u" WHERE TARIH="_s + date);
        });
    } catch (const vp::sql::SqlError &e) {
        m_sdm.ShowMessageForm(e.message());
        return false;
    }
    if (stored) {
        m_sdm.ShowMessageForm(KurZatenVar);
        return false;
    }
    return true;
}

// Writes for the program date, which need not be the day just imported. It has its own
// transaction: a failure here is shown but leaves the imported rates in place. Rows that already
// exist are not touched.
void RateStore::prepareMainCurrency()
{
    const QString code = SqlQuote(m_sdm.ReadConfigValue(u"TL"_s, u"Ana Para Birimi"_s, u"TL"_s));
    try {
        inTransaction(m_sdm, [&] {
            if (m_sdm.DB.scalar(u"SELECT COUNT(*) FROM DOVIZ WHERE KODU="_s + code).toInt() == 0)
                m_sdm.DB.execute(
                    u"INSERT INTO DOVIZ (KODU, ADI) VALUES ("_s + code + u", N'Türk Lirası')"_s);
            const QString date = m_sdm.SqlDateLiteral(m_sdm.ProgramDate());
            if (m_sdm.DB
                    .scalar(u"SELECT COUNT(*) FROM DOVIZISL WHERE TARIH="_s + date + u" AND KODU="_s
                        + code)
                    .toInt()
                == 0)
                m_sdm.DB.execute(u"INSERT INTO DOVIZISL (TARIH, KODU, KUR1, KUR2, KUR3, KUR4) "_s
                                 u"VALUES ("_s
                    + date + u", "_s + code + u", 1, 1, 1, 1)"_s);
        });
    } catch (const vp::sql::SqlError &e) {
        m_sdm.ShowMessageForm(e.message());
    }
}

// Reopens only lists that are already open, so that they show currencies just added; a closed one
// stays closed. FDM is tested first because it can be null.
void RateStore::reloadCurrencyLists()
{
    if (m_sdm.tDoviz.isActive())
        TDDSet::ReopenDataSet(m_sdm.tDoviz);
    if (FDM && FDM->tDoviz.isActive())
        TDDSet::ReopenDataSet(FDM->tDoviz);
}

} // namespace vp::park
