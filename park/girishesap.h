// The rules of an entry sale that need no database: the prices and discounts of an entry, the
// cards it expects, its invoice lines and postings, the payment at the desk and the promotion
// codes.
#pragma once

#include "park/tfdm.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vp::park {

/// The eight person counts of an entry (GIRIS.TKISI ... TFREECCKM).
struct GirisSayilari
{
    int TKISI = 0;
    int TCCK = 0;
    int TKISIM = 0;
    int TCCKM = 0;
    int TFREEKISI = 0;
    int TFREECCK = 0;
    int TFREEKISIM = 0;
    int TFREECCKM = 0;

    /// All adults and all children, free and with menu included.
    int TOPKISI() const { return TKISI + TKISIM + TFREEKISI + TFREEKISIM; }
    int TOPCCK() const { return TCCK + TCCKM + TFREECCK + TFREECCKM; }
};

/// The entry prices of an agency in its currency (PACENTA) and the rate of that currency on the
/// program date.
struct AcentaFiyatlari
{
    double FKISI = 0;
    double FCCK = 0;
    double FKISIM = 0;
    double FCCKM = 0;
    QString DOVIZ = {};
    double KUR = 0;
};

/// One code of a sale's promotion list.
struct PromosyonSatiri
{
    /// The issuing GIRISPROM row of a returning guest's code; 0 for group codes and tickets.
    int GIRISPROMID = 0;
    QString PROMOSYONKODU = {};
    /// The day the code was issued (walk-ins).
    QDate VTARIHI = {};
    double INDYUZDE = 0;
    int GUN = 0;
    int ONLINEBILETID = 0;
    int WEBORDERSID = 0;
};

/// What the price computation gives: the GIRIS columns of the totals, the discounts and what the
/// promotion labels show.
struct GirisTutarlari
{
    double TKISITUTAR = 0;
    double TCCKTUTAR = 0;
    double TKISIMENU = 0;
    double TCCKMENU = 0;
    /// The total in the entry currency before the discounts.
    double DTUTAR = 0;
    double KISIIND = 0;
    double CCKIND = 0;
    /// The total in the entry currency after the discounts.
    double TDTUTAR = 0;
    /// The rate used (a rate of 0 counts as 1).
    double KUR = 1;
    /// The total in TL.
    double TTUTAR = 0;
    /// The TL total of the computation before this one.
    double TUTAR = 0;
    int TOPKISI = 0;
    int TOPCCK = 0;
    /// The promotion discounts in TL, as the labels show them.
    double promosyonKisiIndirimi = 0;
    double promosyonCocukIndirimi = 0;
    /// A code of the list took a person: both discount levels go back to item 0.
    bool kodUygulandi = false;

    int toplamKisi() const { return TOPKISI + TOPCCK; }
};

/// The prices and totals of an entry. Walk-ins (`munferit`) take their discounts from the codes
/// of the promotion list, one code per paying adult and then per paying child, or, while no
/// code applies, from the discount levels (an amount per paying adult and child in the entry
/// currency). `oncekiTTutar` is the TL total of the computation before.
GirisTutarlari FiyatHesapla(const GirisSayilari &sayilar, const AcentaFiyatlari &fiyatlar,
    bool munferit, const QList<PromosyonSatiri> &promosyonlar, double kisiIndirimi,
    double cocukIndirimi, double oncekiTTutar);

/// The TL total in a foreign currency at its rate; none when the currency has no rate.
std::optional<double> dovizKarsiligi(double ttutar, double kur);
/// The foreign amount as the screen writes it ("0.0#" with a decimal point); empty without one.
QString dovizKarsiligiMetni(const std::optional<double> &tutar);

/// The discount of a returning guest's code, in percent, by the days since it was issued:
/// 0 to 7 days 20, 8 to 29 days 15, 30 to 200 days 10, otherwise 0.
double promosyonIndirimYuzdesi(int gun);

/// Refuses a code read at the desk before it reaches SQL: only letters, digits and the signs of
/// Base64 ("+", "/", "="), at most `enUzun` characters. Empty when the code may be looked up,
/// otherwise the message.
QString kodKontrol(const QString &kod, int enUzun = 50);

/// Draws `adet` new promotion codes: a secure random number below a bound, plus 150000; the
/// bound is 737588 for the first code and the code before for each further one. A code for
/// which `verilmis` says it was issued already is drawn again.
QStringList yeniPromosyonKodlari(int adet, const std::function<bool(const QString &)> &verilmis);

// ---- cards ----

/// The four kinds of entry cards, by the range of the physical card.
enum class KartCinsi { Yetiskin, Cocuk, MenuluYetiskin, MenuluCocuk };

/// One card read for an entry, as it goes into GIRISKART.
struct OkunanKart
{
    QString KARTNO = {};
    int KISI = 0;
    int CCK = 0;
    int MENU = 0;
    /// The card person type 1-8: the first cards of a kind up to its paid number are paid.
    int KISITIP = 0;
};

/// The cards an entry expects per kind and those read so far; decides the person type of each
/// card read.
class KartSayaci
{
public:
    explicit KartSayaci(const GirisSayilari &sayilar);

    int beklenen(KartCinsi cins) const;
    int okunan(KartCinsi cins) const;
    int toplamBeklenen() const;
    int toplamOkunan() const;
    bool tamam() const { return toplamOkunan() == toplamBeklenen(); }

    /// The kind of a card type of the "GIRIS" ranges (1-8); none for any other type.
    static std::optional<KartCinsi> cinsi(int kartTuru);
    /// Empty when a card of the type fits; otherwise the message that refuses it.
    QString kabulEtmez(int kartTuru) const;
    /// Counts the card (which kabulEtmez accepted) and gives its row.
    OkunanKart ekle(const QString &kartNo, int kartTuru);

private:
    GirisSayilari m_sayilar;
    int m_beklenen[4] = {};
    int m_okunan[4] = {};
};

// ---- invoice and postings ----

/// The two park percentages of a walk-in entry: the part booked as entry income and the part
/// booked as park usage.
struct GirisYuzdeleri
{
    int giris = 30;
    int kullanim = 70;
    bool tamam() const { return giris + kullanim == 100; }
};

/// The park usage part of an amount: what the entry part leaves when the percentages add up to
/// 100, so that the two parts are the amount to the cent.
double parkPayi(double amount, const GirisYuzdeleri &y);

/// TURADI and PFATTURID of an entry invoice by the entry kind.
struct GirisFaturaTuru
{
    QString turAdi = {};
    int fatTurId = 0;
};
GirisFaturaTuru girisFaturaTuru(int girisTuru);

/// The departments and line texts an entry sale books on.
struct GirisHesaplari
{
    GirisYuzdeleri yuzdeler;
    QString satirMetni1 = {};
    QString satirMetni2 = {};
    QString deptMunferitGiris = {};
    QString deptMunferitPark = {};
    QString deptYMunferitGiris = {};
    QString deptYMunferitPark = {};
    QString deptAcentaGiris = {};
    QString deptAcentaMenu = {};
    QString deptKredi = {};

    static GirisHesaplari from(const ParkSettings &a, const QString &metin1, const QString &metin2);
};

/// The one or two lines of an entry invoice: the entry part and the park usage part of the TL
/// total, at 18 % VAT, on the walk-in departments for every entry kind.
QList<ParkInvoiceLine> girisFaturaSatirlari(
    double ttutar, double tdtutar, double kur, const QString &doviz, const GirisHesaplari &h);

/// One folio line of a sale, as FolyoIslemEkle takes it.
struct FolyoSatiri
{
    QString dept = {};
    QString note = {};
    double borc = 0;
    QString doviz = {};
    double dovizTutar = 0;
};

/// The three postings of a paid walk-in sale: the collection in the paid currency (VISA in TL)
/// and the entry and park income. None when the amount is 0.
QList<FolyoSatiri> munferitTahsilatSatirlari(int girisId, int girisTuru, double ttutar,
    const QString &vdoviz, double vkur, const QString &tahsilatDept, const GirisHesaplari &h);

/// The postings of an agency entry: the menu income (when the menu prices are above the plain
/// ones), the entry income and the agency's credit, adding up to 0.
QList<FolyoSatiri> acentaGirisSatirlari(int girisId, const AcentaFiyatlari &fiyatlar,
    const GirisSayilari &sayilar, double kur, double ttutar, double tdtutar,
    const GirisHesaplari &h);

// ---- payment at the desk ----

/// What the payment dialog shows for a payment: the rate of the paid currency (VKUR), the change
/// in the change currency and whether the payment covers the amount due.
struct OdemeSonucu
{
    double VKUR = 0;
    double odenenTL = 0;
    double PUSTU = 0;
    QString PDOVIZ = {};
    bool karsilar = false;
};

/// The payment of `vpara` in `doviz` for `ttutar` TL, the change given in `paraUstuDovizi`.
/// VISA counts as TL at rate 1; `kur` gives the rate of a currency on the program date (0 when it
/// has none), and a change currency without a rate leaves the change in TL.
OdemeSonucu odemeHesapla(double ttutar, double vpara, const QString &doviz,
    const QString &paraUstuDovizi, const std::function<double(const QString &)> &kur);

} // namespace vp::park
