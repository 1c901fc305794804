/*
 * Turns the head counts, unit prices and rate of an entry sale into its amounts, and those amounts
 * into invoice and folio lines. FiyatHesapla yields TTUTAR, the total times the rate, and TDTUTAR,
 * the same total in the price's own currency; the line builders take both and split them by the
 * percentages in GirisHesaplari. KartSayaci matches the cards read against the same head counts
 * and is the only part here that keeps state between calls. Rates and already issued codes are
 * looked up through callbacks, so nothing here queries a database.
 */
#include "park/girishesap.h"

#include "park/parktables.h"

#include <QRandomGenerator>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vp::park {

// Discounts apply only when munferit is true; otherwise KISIIND and CCKIND stay 0. They are taken
// in the price's currency before the rate. With FKISI 100, TKISI 2, KUR 30 and one code of 20
// percent, the total is 200, KISIIND 20, TDTUTAR 180 and TTUTAR 5400, while promosyonKisiIndirimi
// is already multiplied by the rate: 600.
GirisTutarlari FiyatHesapla(const GirisSayilari &s, const AcentaFiyatlari &f, bool munferit,
    const QList<PromosyonSatiri> &promosyonlar, double kisiIndirimi, double cocukIndirimi,
    double oncekiTTutar)
{
    GirisTutarlari t;
    // A rate of 0 counts as 1; otherwise TTUTAR would become 0 whatever the prices are.
    t.KUR = f.KUR == 0 ? 1 : f.KUR;
    double a = 0;
    double c = 0;
    if (munferit) {
        // A code takes one paying adult, then, once they are all taken, one paying child; codes
        // beyond them are kept on the list but give nothing.
        int adults = s.TKISI;
        int children = s.TCCK;
        // List order decides who gets which percentage. With TKISI 1, TCCK 1 and three codes, the
        // first discounts the adult, the second the child, and the third ends the loop. Persons
        // with a menu take no code, since only TKISI and TCCK are counted down.
        for (const PromosyonSatiri &p : promosyonlar) {
            if (adults >= 1) {
                --adults;
                a += Yuvarla2(f.FKISI * p.INDYUZDE / 100);
            } else if (children >= 1) {
                --children;
                c += Yuvarla2(f.FCCK * p.INDYUZDE / 100);
            } else {
                break;
            }
            t.kodUygulandi = true;
        }
        t.promosyonKisiIndirimi = Yuvarla2(t.KUR * a);
        t.promosyonCocukIndirimi = Yuvarla2(t.KUR * c);
    }
    t.TKISITUTAR = Yuvarla2(f.FKISI * s.TKISI);
    t.TKISIMENU = Yuvarla2(f.FKISIM * s.TKISIM);
    t.TCCKTUTAR = Yuvarla2(f.FCCK * s.TCCK);
    t.TCCKMENU = Yuvarla2(f.FCCKM * s.TCCKM);
    t.TOPKISI = s.TOPKISI();
    t.TOPCCK = s.TOPCCK();
    const double total = Yuvarla2(t.TKISITUTAR + t.TCCKTUTAR + t.TKISIMENU + t.TCCKMENU);
    if (munferit && a + c == 0) {
        // The discount levels count only while no code gives a discount; a code that was
        // applied has set them back to nothing.
        const double kisi = t.kodUygulandi ? 0 : kisiIndirimi;
        const double cocuk = t.kodUygulandi ? 0 : cocukIndirimi;
        // kisiIndirimi and cocukIndirimi are amounts per person in the price's currency, not
        // percentages, and again cover only the persons without a menu.
        a = Yuvarla2(kisi * s.TKISI);
        c = Yuvarla2(cocuk * s.TCCK);
    }
    t.KISIIND = a;
    t.CCKIND = c;
    t.DTUTAR = total;
    t.TDTUTAR = Yuvarla2(total - (a + c));
    // TUTAR carries the total from before this calculation, handed in by the caller; the new one
    // is in TTUTAR.
    t.TUTAR = oncekiTTutar;
    t.TTUTAR = Yuvarla2(t.KUR * t.TDTUTAR);
    return t;
}

// Gives no value, rather than dividing, for a rate of 0 or below; dovizKarsiligiMetni turns that
// into an empty text.
std::optional<double> dovizKarsiligi(double ttutar, double kur)
{
    if (kur <= 0)
        return std::nullopt;
    return Yuvarla2(ttutar / kur);
}

QString dovizKarsiligiMetni(const std::optional<double> &tutar)
{
    if (!tutar)
        return {};
    QString text = QString::number(*tutar, 'f', 2);
    // Just one trailing zero goes: 12.50 becomes "12.5" and 12.00 becomes "12.0", so one decimal
    // always remains.
    if (text.endsWith(u'0'))
        text.chop(1);
    return text;
}

// Both ends of each band belong to it: day 7 gives 20, day 8 gives 15, day 30 gives 10. A negative
// day or one above 200 gives 0.
double promosyonIndirimYuzdesi(int gun)
{
    if (gun >= 0 && gun <= 7)
        return 20;
    if (gun >= 8 && gun <= 29)
        return 15;
    if (gun >= 30 && gun <= 200)
        return 10;
    return 0;
}

// Returns the refusal text, or an empty string when the code is accepted; an empty code passes
// too. The ranges are spelled out so that only ASCII letters and digits count: a letter such as
// "ş" is refused.
QString kodKontrol(const QString &kod, int enUzun)
{
    if (kod.size() > enUzun)
        return u"Okutulan Kod En Fazla %1 Karakter Olabilir."_s.arg(enUzun);
    for (const QChar ch : kod) {
        const char16_t u = ch.unicode();
        const bool ok = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z')
            || (u >= u'a' && u <= u'z') || u == u'+' || u == u'/' || u == u'=';
        if (!ok)
            return kod + u" Kodunda Geçersiz Karakter Var."_s;
    }
    return {};
}

// Returns adet distinct codes, or none when adet is 0 or less. The codes are not recorded anywhere
// here, so verilmis knows them on a later call only if the caller has stored them.
QStringList yeniPromosyonKodlari(int adet, const std::function<bool(const QString &)> &verilmis)
{
    QStringList codes;
    quint32 bound = 737588;
    // Every number of the range may be taken one day; the draws stop rather than spin.
    int tries = 0;
    while (codes.size() < adet) {
        // The limit counts all draws of the call, not those per code; when it is passed, the codes
        // found so far are lost with the exception.
        if (++tries > 100000)
            throw std::runtime_error("Yeni promosyon kodu üretilemedi");
        // bounded() excludes its limit, so the first draw lies between 150000 and 887587.
        const quint32 n = QRandomGenerator::system()->bounded(bound) + 150000;
        const QString code = QString::number(n);
        // The list is checked as well, because verilmis need not know the codes drawn earlier in
        // this same call.
        if (codes.contains(code) || (verilmis && verilmis(code)))
            continue;
        codes << code;
        // An accepted number sets the range of the next draw: after 200000 the next one lies
        // between 150000 and 349999. It is never below 150000, so the bound cannot reach 0.
        // Rejected draws leave the bound as it was.
        bound = n;
    }
    return codes;
}

// ---- cards ----

namespace {

    // The enum value is the array position. The totals add positions 0 to 3, so a new kind needs
    // larger arrays and a further term in both sums.
    int index(KartCinsi c) { return int(c); }

} // namespace

// Paid and free persons of a kind share one expected number, since a card is accepted by kind
// alone; ekle decides afterwards which of the two it becomes.
KartSayaci::KartSayaci(const GirisSayilari &s)
    : m_sayilar(s)
{
    m_beklenen[index(KartCinsi::Yetiskin)] = s.TKISI + s.TFREEKISI;
    m_beklenen[index(KartCinsi::Cocuk)] = s.TCCK + s.TFREECCK;
    m_beklenen[index(KartCinsi::MenuluYetiskin)] = s.TKISIM + s.TFREEKISIM;
    m_beklenen[index(KartCinsi::MenuluCocuk)] = s.TCCKM + s.TFREECCKM;
}

int KartSayaci::beklenen(KartCinsi cins) const { return m_beklenen[index(cins)]; }

int KartSayaci::okunan(KartCinsi cins) const { return m_okunan[index(cins)]; }

int KartSayaci::toplamBeklenen() const
{
    return m_beklenen[0] + m_beklenen[1] + m_beklenen[2] + m_beklenen[3];
}

int KartSayaci::toplamOkunan() const
{
    return m_okunan[0] + m_okunan[1] + m_okunan[2] + m_okunan[3];
}

// The paid and the free type of a person fall into the same kind. An unknown type gives no value,
// which kabulEtmez reports as unsuitable.
std::optional<KartCinsi> KartSayaci::cinsi(int kartTuru)
{
    switch (kartTuru) {
    case KisiYetiskin:
    case KisiFreeYetiskin:
        return KartCinsi::Yetiskin;
    case KisiCocuk:
    case KisiFreeCocuk:
        return KartCinsi::Cocuk;
    case KisiMenuluYetiskin:
    case KisiFreeMenuluYetiskin:
        return KartCinsi::MenuluYetiskin;
    case KisiMenuluCocuk:
    case KisiFreeMenuluCocuk:
        return KartCinsi::MenuluCocuk;
    default:
        return std::nullopt;
    }
}

// Empty means the card may be added. Nothing is counted here; only ekle raises the number read.
QString KartSayaci::kabulEtmez(int kartTuru) const
{
    const std::optional<KartCinsi> c = cinsi(kartTuru);
    if (!c)
        return u"Girilen Kart Tipi Uygun değil"_s;
    if (okunan(*c) < beklenen(*c))
        return {};
    switch (*c) {
    case KartCinsi::Yetiskin:
        return u"Yetişkin Kartın Kişi Sayısı Dolmuştur."_s;
    case KartCinsi::Cocuk:
        return u"Çocuk Kartın Kişi Sayısı Dolmuştur."_s;
    case KartCinsi::MenuluYetiskin:
        return u"Menülü Yetişkin Kartın Kişi Sayısı Dolmuştur."_s;
    case KartCinsi::MenuluCocuk:
        return u"Menülü Çocuk Kartın Kişi Sayısı Dolmuştur."_s;
    }
    // The four cases above all return, so only a value outside them gets here.
    return {};
}

// Call it only after kabulEtmez has returned empty for the same type: the kind is dereferenced
// unchecked, and the limit is not tested again. Whether kartTuru itself was a paid or a free type
// is ignored. With TKISI 2 and TFREEKISI 1, the first two adult cards become KisiYetiskin and the
// third KisiFreeYetiskin.
OkunanKart KartSayaci::ekle(const QString &kartNo, int kartTuru)
{
    const KartCinsi c = *cinsi(kartTuru);
    const int read = ++m_okunan[index(c)];
    OkunanKart k;
    k.KARTNO = kartNo;
    // The first cards of a kind up to its paid number are paid persons, the further ones free.
    switch (c) {
    case KartCinsi::Yetiskin:
        k.KISI = 1;
        k.KISITIP = read <= m_sayilar.TKISI ? KisiYetiskin : KisiFreeYetiskin;
        break;
    case KartCinsi::Cocuk:
        k.CCK = 1;
        k.KISITIP = read <= m_sayilar.TCCK ? KisiCocuk : KisiFreeCocuk;
        break;
    case KartCinsi::MenuluYetiskin:
        k.KISI = 1;
        k.MENU = 1;
        k.KISITIP = read <= m_sayilar.TKISIM ? KisiMenuluYetiskin : KisiFreeMenuluYetiskin;
        break;
    case KartCinsi::MenuluCocuk:
        k.CCK = 1;
        k.MENU = 1;
        k.KISITIP = read <= m_sayilar.TCCKM ? KisiMenuluCocuk : KisiFreeMenuluCocuk;
        break;
    }
    return k;
}

// ---- invoice and postings ----

GirisFaturaTuru girisFaturaTuru(int girisTuru)
{
    switch (girisTuru) {
    case GirisAcenta:
        return { u"ACENTE"_s, 6 };
    case GirisYabanciMunferit:
        return { u"Y.MÜNFERİT"_s, 10 };
    // Any type other than the two above is invoiced as an individual entry.
    default:
        return { u"MÜNFERİT"_s, 5 };
    }
}

GirisHesaplari GirisHesaplari::from(
    const ParkSettings &a, const QString &metin1, const QString &metin2)
{
    GirisHesaplari h;
    h.yuzdeler = { a.ParkGirisYuzdesi, a.ParkKullanimYuzdesi };
    h.satirMetni1 = metin1;
    h.satirMetni2 = metin2;
    h.deptMunferitGiris = a.DepartmanKoduMunferitGiris;
    h.deptMunferitPark = a.DepartmanKoduMunferitPark;
    h.deptYMunferitGiris = a.DepartmanKoduYMunferitGiris;
    h.deptYMunferitPark = a.DepartmanKoduYMunferitPark;
    h.deptAcentaGiris = a.DepartmanKoduAcentaGiris;
    h.deptAcentaMenu = a.DepartmanKoduAcentaMenu;
    h.deptKredi = a.DepartmanKoduKredi;
    return h;
}

// When y.tamam() holds, the share is what the entry percentage leaves over: 200 with giris 70
// gives 60. Otherwise it is the kullanim percentage itself: 200 with 25 gives 50.
double parkPayi(double amount, const GirisYuzdeleri &y)
{
    return y.tamam() ? Yuvarla2(amount - amount * y.giris / 100.0)
                     : Yuvarla2(amount * y.kullanim / 100.0);
}

// Splits both totals by the same percentages: 1000 at 60 and 40 gives lines of 600 and 400. A
// percentage below 1 produces no line, so the list can be empty.
QList<ParkInvoiceLine> girisFaturaSatirlari(
    double ttutar, double tdtutar, double kur, const QString &doviz, const GirisHesaplari &h)
{
    QList<ParkInvoiceLine> lines;
    const GirisYuzdeleri &y = h.yuzdeler;
    if (y.giris >= 1)
        lines << ParkInvoiceLine { h.satirMetni1, h.deptMunferitGiris, 18,
            Yuvarla2(ttutar * y.giris / 100.0), Yuvarla2(tdtutar * y.giris / 100.0), kur, doviz };
    if (y.kullanim >= 1)
        lines << ParkInvoiceLine { h.satirMetni2, h.deptMunferitPark, 18, parkPayi(ttutar, y),
            parkPayi(tdtutar, y), kur, doviz };
    return lines;
}

// The payment is booked negative and the two revenue shares positive, so with percentages of 60
// and 40 they cancel out. For 3000 paid in a currency at rate 30 the lines are -3000 (-100), 1800
// (60) and 1200 (40), the currency amount in brackets. A total of 0 posts nothing.
QList<FolyoSatiri> munferitTahsilatSatirlari(int girisId, int girisTuru, double ttutar,
    const QString &vdoviz, double vkur, const QString &tahsilatDept, const GirisHesaplari &h)
{
    if (ttutar == 0)
        return {};
    const double amount = ttutar;
    // A card payment is booked in TL; a currency at the rate it was taken at.
    const bool tl = vdoviz == DovizVisa || vdoviz == DovizTL || vkur <= 0;
    const QString doviz = vdoviz == DovizVisa ? DovizTL : vdoviz;
    const double inCurrency = tl ? amount : Yuvarla2(amount / vkur);
    const bool foreign = girisTuru == GirisYabanciMunferit;
    const QString gid = u"GID:"_s + QString::number(girisId);
    const GirisYuzdeleri &y = h.yuzdeler;
    return {
        { tahsilatDept, gid + u" Münferit Giris Tahsilati"_s, -amount, doviz, -inCurrency },
        { foreign ? h.deptYMunferitGiris : h.deptMunferitGiris,
            gid + u" Münferit "_s + h.satirMetni1, Yuvarla2(y.giris / 100.0 * amount), doviz,
            Yuvarla2(y.giris / 100.0 * inCurrency) },
        { foreign ? h.deptYMunferitPark : h.deptMunferitPark, gid + u" Münferit "_s + h.satirMetni2,
            parkPayi(amount, y), doviz, parkPayi(inCurrency, y) },
    };
}

QList<FolyoSatiri> acentaGirisSatirlari(int girisId, const AcentaFiyatlari &f,
    const GirisSayilari &s, double kur, double ttutar, double tdtutar, const GirisHesaplari &h)
{
    // The menu surcharge: what the menu persons pay above the plain price. A menu cheaper than
    // the plain price makes no surcharge, so that the lines still add up to 0.
    double d = (f.FKISIM - f.FKISI) * s.TKISIM + (f.FCCKM - f.FCCK) * s.TCCKM;
    double m = Yuvarla2(kur * d);
    if (m <= 0) {
        m = 0;
        // The surcharge in currency is cleared together with m, because it is subtracted from
        // tdtutar below; left in, it would shift the currency amounts without a menu line to
        // balance them.
        d = 0;
    }
    const QString gid = u"GID:"_s + QString::number(girisId);
    QList<FolyoSatiri> lines;
    if (m > 0)
        lines << FolyoSatiri { h.deptAcentaMenu, gid + u" Acenta Park Geliri"_s, m, f.DOVIZ,
            Yuvarla2(d) };
    // The entry revenue is the remainder after the surcharge. With FKISI 10, FKISIM 15, two menu
    // adults and rate 30, d is 10 and m 300; of the total 900 (30) the lines are 300 (10), 600
    // (20) and -900 (-30).
    lines << FolyoSatiri { h.deptAcentaGiris, gid + u" Acenta Giris Geliri"_s, Yuvarla2(ttutar - m),
        f.DOVIZ, Yuvarla2(tdtutar - d) };
    lines << FolyoSatiri { h.deptKredi, gid + u" Acenta Giris Kredi"_s, -ttutar, f.DOVIZ,
        -tdtutar };
    return lines;
}

// ---- payment at the desk ----

OdemeSonucu odemeHesapla(double ttutar, double vpara, const QString &doviz,
    const QString &paraUstuDovizi, const std::function<double(const QString &)> &kur)
{
    // A card payment counts in TL at rate 1, and so does change given "in VISA".
    auto asTl = [](const QString &c) { return c == DovizVisa || c.isEmpty() ? DovizTL : c; };
    // The callback is asked only for currencies other than DovizTL; without a callback their rate
    // is 0.
    auto rate = [&kur](const QString &c) { return c == DovizTL ? 1.0 : (kur ? kur(c) : 0.0); };
    OdemeSonucu r;
    const double due = Yuvarla2(ttutar);
    const double paid = Yuvarla2(vpara);
    r.VKUR = rate(asTl(doviz));
    r.odenenTL = Yuvarla2(paid * r.VKUR);
    // Negative when the payment falls short. With 900 due and 50 paid at rate 30, odenenTL is 1500
    // and the change 600.
    r.PUSTU = Yuvarla2(r.odenenTL - due);
    r.PDOVIZ = DovizTL;
    // VKUR stays the rate of the currency paid in, which the postings convert the amount at;
    // the change has a rate of its own. Without a rate of the day the change cannot be given in
    // that currency: it stays in TL.
    const QString change = asTl(paraUstuDovizi);
    if (change != DovizTL) {
        if (const double k = rate(change); k > 0) {
            // Continuing that example, change in a currency at rate 25 is 24.
            r.PUSTU = Yuvarla2(r.PUSTU / k);
            r.PDOVIZ = change;
        }
    }
    // Compared in TL on rounded amounts, so the currency chosen for the change has no influence,
    // and paying the exact sum is enough.
    r.karsilar = r.odenenTL >= due;
    return r;
}

} // namespace vp::park
