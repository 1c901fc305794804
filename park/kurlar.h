// Currencies and daily rates: the rules of the rate entry (old-rate lock, copies to today and to
// the next day, the old-lira conversion) and of the central-bank rate readers (file dates,
// addresses, the rate files of the Turkish, Azerbaijani and Northern Cyprus banks, and the store
// of a day's rates with the park's commission).
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class TFSDM;

namespace vp::park {

// ---------------------------------------------------------------------------------------------
// Rate entry

/// The columns of DOVIZISL that hold rates, in table order.
QStringList dovizislRateColumns();

class RateEntryRules
{
public:
    explicit RateEntryRules(TFSDM &sdm);

    /// True while "Kur Oku"/"Eski Tarihli Kurlar Degistirilemez" is "1" and the date is before
    /// the program date: such a row's rates may not change.
    bool oldRateLocked(const QDate &rowDate);
    /// The lock as the rate entry applies it: "Eski Tarihli Kurlar Değiştirilemez", then a silent
    /// abort.
    void checkOldRate(const QDate &rowDate);

    /// F2: copies the rates of the row's date to the workstation's date after the question; a
    /// row of the program date is refused. False when the user said no.
    bool copyToToday(const QDate &rowDate);
    /// F4: copies the rates of the day to the next day for the currencies that day lacks, after
    /// the question. False when the user said no.
    bool copyToNextDay(const QDate &day);

private:
    TFSDM &m_sdm;
};

/// Old lira to new lira: the amount rounded to whole lira, its last four digits rounded half up
/// to a new kuruş (10,000 old lira).
double tlToYtl(double tl);
double ytlToTl(double ytl);

/// The scratch row of the old-lira conversion dialog (KODU "XXX", TARIH 01.01.1999).
class YtlConversionRow
{
public:
    explicit YtlConversionRow(TFSDM &sdm);
    /// Deletes every scratch row and inserts a new one.
    void olustur();
    /// Writes the two amounts into the scratch row (KUR1 old lira, KUR2 new lira).
    void yaz(double tl, double ytl);
    /// Deletes the scratch rows.
    void sil();

private:
    TFSDM &m_sdm;
};

// ---------------------------------------------------------------------------------------------
// Central-bank readers

/// A rate text to a number: blanks removed, "." or "," as the decimal sign, nothing else but
/// digits and one sign in front. No value for an empty or malformed text.
std::optional<double> KurMetniSayiyaCevir(const QString &text);

/// The file whose rates are those of the chosen day at the given time.
struct RateFile
{
    QDate tarih;
    /// True when today's file ("today", "gunluk") is read instead of a dated one.
    bool bugun = false;
};
RateFile rateFileFor(const QDate &chosen, const QDateTime &now);

/// The four boxes of a currency: foreign-exchange buying and selling, banknote buying and
/// selling, as the file gives them.
using RateBoxes = std::array<QString, 4>;
/// The boxes by the bank's currency code.
using RateTable = QMap<QString, RateBoxes>;

/// The Turkish central bank's XML file: Currency elements with their CurrencyCode. No value
/// when the file is not complete, well-formed XML of that shape.
std::optional<RateTable> parseTcmbXml(const QByteArray &data);
/// The Turkish central bank's HTML page: the first line with code + "/TRY", each rate at its
/// start column (counted from 1) and width. RUB is never read this way.
RateTable parseTcmbHtml(const QString &page, const std::array<int, 4> &starts, int width);
/// The Azerbaijani central bank's XML file: the Valute elements of the second ValType, the
/// Value in all four boxes.
std::optional<RateTable> parseAzXml(const QByteArray &data);

/// One currency of the Northern Cyprus file: fields 1 to 6 of the transformation (code, name,
/// forex buying, forex selling, banknote buying, banknote selling).
struct KktcRate
{
    QString kodu;
    QString adi;
    std::array<QString, 4> kurlar;
};
/// Which elements of the Northern Cyprus file become fields 1 to 6: the installation's
/// transformation file "KKTCMBKurAl.xtr", lines "row=<element>" and "field1=<name>" to
/// "field6=<name>", a name being a child element of the row element or "@" and an attribute.
struct KktcTransform
{
    QString satir;
    std::array<QString, 6> alanlar;
};
/// No value when a line is missing.
std::optional<KktcTransform> parseKktcTransform(const QString &text);
/// The currencies of the file through the transformation; no value for a file that is not
/// complete, well-formed XML.
std::optional<QList<KktcRate>> parseKktcXml(const QByteArray &data, const KktcTransform &donusum);

/// The readers' settings.
struct RateReaderSettings
{
    QString tcmbBaseUrl;
    QString tcmbTodayUrl;
    bool xml = true;
    QString azBaseUrl;
    std::array<int, 4> baslangic { 45, 58, 76, 87 };
    int genislik = 11;
    QString kktcBaseUrl;
    QString kktcTodayUrl;
    QString mainCurrency;

    static RateReaderSettings read(TFSDM &sdm);
    /// The address of the Turkish (or Azerbaijani) reader for the file.
    QString tcmbAddress(const RateFile &file) const;
    QString tcmbTodayAddress() const;
    QString kktcAddress(const RateFile &file) const;
    bool azerbaijan() const { return mainCurrency == QStringLiteral("AZN"); }
};

/// The commission settings of the store.
struct CommissionSettings
{
    double oran = 3;
    bool efektif = false;
    bool dahil = true;
    int basamak = 4;
    QString rate3Instead;

    static CommissionSettings read(TFSDM &sdm);
    double alis(double rate) const;
    double satis(double rate) const;
};

/// The currencies of the Turkish reader in the order they are stored, with their DOVIZ names.
struct TcmbCurrency
{
    QString kodu;
    QString adi;
};
QList<TcmbCurrency> tcmbCurrencies();

/// Downloads: `UrlReachable` and `SayfaGetir` over HTTP(S). Tests and the screens replace the
/// pause between attempts and the message of a failed page through the hooks.
class RateDownloader
{
public:
    explicit RateDownloader(TFSDM &sdm);
    /// Up to 11 attempts 100 ms apart; true as soon as the status is 200 or 302.
    bool UrlReachable(const QString &url);
    /// The page's bytes; empty after "<address> Sayfa Açılamadı." was shown.
    QByteArray SayfaGetir(const QString &url);
    /// Runs while a transfer waits (the screens let the window repaint).
    std::function<void()> progress;
    /// The pause between attempts of UrlReachable.
    std::function<void(int ms)> pause;

private:
    TFSDM &m_sdm;
};

/// Writes a day's rates into DOVIZ and DOVIZISL.
class RateStore
{
public:
    explicit RateStore(TFSDM &sdm);

    /// The first DOVIZ code beginning with "EUR"; a row "EURO" (TCMBKODU "EUR") is inserted
    /// when there is none.
    QString prepareEuroCode();
    /// True when DOVIZISL has rows other than 'TL' on the day.
    bool hasRates(const QDate &day);

    /// The Turkish reader's store: refused when the day has rates, asked, then every rate of the
    /// day in one transaction; the main currency's row of the program date after it. False when
    /// nothing was stored (refused, declined or failed, each with its message).
    bool storeTcmb(const QDate &day, const RateTable &rates);
    /// The Northern Cyprus reader's store: asked, then every currency without a row that day,
    /// in one transaction.
    bool storeKktc(const QDate &day, const QList<KktcRate> &rates);
    /// The main currency's DOVIZ row ("Türk Lirası") and its row of the program date with rate 1.
    void prepareMainCurrency();
    /// Reopens the shared currency lists of the data modules.
    void reloadCurrencyLists();

private:
    struct Satir
    {
        QString kodu;
        QString adi;
        double kur[7] {};
        /// False for a currency whose DOVIZ row is made sure of without a rate to store.
        bool kurlu = true;
    };
    /// `dayMustBeEmpty`: refused, with the message of a day that has rates, when another desk has
    /// stored the day's rates meanwhile.
    bool yaz(
        const QDate &day, const QList<Satir> &rows, bool rate3Instead, bool dayMustBeEmpty = false);
    QString m_euro;
    TFSDM &m_sdm;
};

} // namespace vp::park
