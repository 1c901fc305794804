// The entry sale before its save: the preparation by kind, the agency prices, the price
// computation, the checks of a sale, the cards read, and the promotion codes and online tickets.
#include "park/girissatis.h"

#include "core/sqlquote.h"
#include "core/textutils.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "park/parktables.h"
#include "park/printersettings.h"
#include "park/tfdm.h"
#include "platform/sql/sqlconnection.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace vp::park {

namespace {

    const QString AquaGiris = u"Aqua Giris"_s;
    const QString KodBaslik = u"Giriş"_s;
    const QString KodSorusu = u"Online Kodu Okutunuz"_s;
    /// The width of the columns a code is looked up in (GIRISPROMKODU, PROMKODU, BASLANGIC).
    constexpr int KodUzunlugu = 50;
    /// Codes up to this length may be a ticket's order number in Base64.
    constexpr int KisaKodUzunlugu = 11;

    // An invalid date gives an empty text, so a row whose date column is null still yields a
    // message, only without the date.
    QString shortDate(const QDate &d) { return d.toString(u"dd.MM.yyyy"_s); }

    /// The discount level keys of a walk-in kind: "<kind> <group> <n>. Indirim Tutari".
    QString levelKey(int tur, bool adult, int n)
    {
        // A domestic walk-in, adult, n = 2 gives "Yerli Munferit Yetiskin 2. Indirim Tutari". Any
        // kind but the foreign walk-in counts as domestic here, so the caller has to rule out
        // agency entries first, as FormuHazirla does.
        const QString kind = tur == GirisYabanciMunferit ? u"Yab. Munferit"_s : u"Yerli Munferit"_s;
        return kind + (adult ? u" Yetiskin "_s : u" Cocuk "_s) + QString::number(n)
            + u". Indirim Tutari"_s;
    }

    int settingId(const QString &text)
    {
        // Text that is no whole number, empty text included, gives -1. The agency field then holds
        // a value that is not null, and AcentaFiyatlariniAl does run its query for it.
        bool ok = false;
        const int id = text.trimmed().toInt(&ok);
        return ok ? id : -1;
    }

} // namespace

// ---- cards read in the card dialog ----

TKartOkuma::TKartOkuma(TFDM &dm, const GirisSayilari &sayilar)
    : m_dm(dm)
    , m_sayilar(sayilar)
    , m_sayac(sayilar)
{
}

// The checks go from the text itself over the cards already taken to the card tables. m_kartlar
// and the counter change only after the last check, so a refused card leaves both as they were and
// the cashier can go on with the next one.
bool TKartOkuma::KartOku(const QString &read)
{
    const QString kartNo = read.trimmed();
    if (kartNo.isEmpty())
        return false;
    TFSDM &sdm = m_dm.sdm();
    if (kartNo.length() != KartNoUzunlugu) {
        sdm.ShowMessageForm(u"Kart Uzunlugu Yanlış"_s);
        return false;
    }
    // Cards taken here are not written anywhere yet, so a repeat within the same dialog can only
    // be found in this list.
    for (const OkunanKart &k : std::as_const(m_kartlar)) {
        if (k.KARTNO == kartNo) {
            sdm.ShowMessageForm(kartNo + u" no'lu Kart Zaten Eklendi."_s);
            return false;
        }
    }
    // True means the card is refused; this method adds no message of its own.
    if (m_dm.KartKontrolEkle(kartNo, nullptr))
        return false;
    // The type found from the card's range decides which of the four counters it goes against.
    // kabulEtmez has to be asked before ekle, because ekle counts the card without testing for
    // room.
    const int tur = m_dm.KartTuruBul(kartNo, KartAileGiris);
    if (const QString full = m_sayac.kabulEtmez(tur); !full.isEmpty()) {
        sdm.ShowMessageForm(full);
        return false;
    }
    // ekle has counted the card by the time tamam() is asked, so the final message comes with the
    // last expected card, which is itself still reported as accepted.
    m_kartlar << m_sayac.ekle(kartNo, tur);
    if (m_sayac.tamam())
        sdm.ShowMessageForm(u"Tüm Kartlar Tanımlandı."_s);
    return true;
}

// ---- the entry screen's rules ----

TGirisSatis::TGirisSatis(TFDM &dm, int girisTuru)
    : m_dm(dm)
    , m_sdm(dm.sdm())
    , m_tur(girisTuru)
{
    // Cancelling and entering only blanks both give an empty text, which the ticket loop takes as
    // the end of input. The function holds this object's address, so a copy of the object would
    // still ask through the original.
    KodOku = [this] {
        QString kod;
        if (!m_sdm.ui().askText(KodBaslik, KodSorusu, kod))
            return QString();
        return kod.trimmed();
    };
    // Five entries, because the levels are chosen by index 0 to 4: item 0 stays at no discount,
    // and FormuHazirla overwrites items 1 to 4 in place, which needs them to exist.
    for (int i = 0; i < 5; ++i) {
        kisiIndirimleri << 0;
        cocukIndirimleri << 0;
    }
}

bool TGirisSatis::munferit() const
{
    return m_tur == GirisYerliMunferit || m_tur == GirisYabanciMunferit;
}

QString TGirisSatis::baslik() const
{
    switch (m_tur) {
    case GirisAcenta:
        return u"Acenta Girişi"_s;
    case GirisYabanciMunferit:
        return u"Yabancı Münferit Girişi"_s;
    default:
        return u"Münferit Girişi"_s;
    }
}

void TGirisSatis::FormuHazirla()
{
    promosyonYazicisi = PrinterSettings(m_sdm).promotionPrinter(promosyonYazicisi);
    if (munferit()) {
        for (int n = 1; n <= 4; ++n) {
            for (const bool adult : { true, false }) {
                const QString key = levelKey(m_tur, adult, n);
                // The fallback text handed over is the level's own number, "3" for level 3.
                const double value = settingAmount(
                    AquaGiris, key, m_sdm.ReadConfigValue(AquaGiris, key, QString::number(n)));
                (adult ? kisiIndirimleri : cocukIndirimleri)[n] = value;
            }
        }
    }
    YeniGiris();
    faturaSatirMetni1 = m_sdm.ReadConfigValue(
        u"Fatura"_s, u"Giris Fatura Satir Aciklamasi1"_s, u"Park Giris Ucreti"_s);
    faturaSatirMetni2 = m_sdm.ReadConfigValue(u"Fatura"_s, u"Giris Fatura Satir Aciklamasi2"_s,
        u"Park Ici Kaydiraklar Kullanim Bedeli"_s);
}

// The reset comes before the prices are fetched and computed, so nothing of the sale before can
// enter the first totals. The discount amounts, line texts and printer are settings of the screen
// and stay.
void TGirisSatis::YeniGiris()
{
    const ParkSettings &a = m_dm.state().Ayarlar;
    giris = GirisKaydi();
    if (m_tur == GirisYabanciMunferit) {
        giris.VATNO
            = m_sdm.ReadConfigValue(AquaGiris, u"Yabanci Munferit VatNo"_s, u"22222222222"_s);
        // Walk-ins start with the agency of their kind from the settings, so the price query below
        // finds their prices without a choice on the screen. An agency entry starts with none.
        giris.ACENTAID = settingId(a.YabanciMunferitAcentaId);
    } else if (m_tur == GirisYerliMunferit) {
        giris.ACENTAID = settingId(a.YerliMunferitAcentaId);
    }
    promosyonlar.clear();
    kisiIndirimSeviyesi = 0;
    cocukIndirimSeviyesi = 0;
    karaListe = false;
    fiyatlar = AcentaFiyatlari();
    // This also sets the TL total to 0, which the computation below receives as the total before
    // it.
    tutarlar = GirisTutarlari();
    AcentaFiyatlariniAl();
    FiyatHesapla();
}

QList<Secenek> TGirisSatis::acentaListesi()
{
    const vp::sql::SqlDialect &d = m_sdm.DB.dialect();
    QString filter;
    // An agency whose walk-in flag was never set is a real agency.
    if (m_tur == GirisAcenta)
        filter = u" WHERE (ISMUNF = "_s + d.booleanLiteral(false) + u" OR ISMUNF IS NULL)"_s;
    else if (m_tur == GirisYerliMunferit)
        filter = u" WHERE ISMUNF = "_s + d.booleanLiteral(true);
    QSqlQuery q = m_sdm.DB.query(
        u"SELECT ACENTAID, UNVANI FROM PACENTA WITH(NOLOCK)"_s + filter + u" ORDER BY UNVANI"_s);
    QList<Secenek> out;
    while (q.next())
        out << Secenek { q.value(0).toInt(), q.value(1).toString() };
    return out;
}

QList<Secenek> TGirisSatis::ulkeListesi()
{
    QSqlQuery q = m_sdm.DB.query(u"SELECT UYRUKID, ADI FROM UYRUK WITH(NOLOCK) ORDER BY ADI"_s);
    QList<Secenek> out;
    while (q.next())
        out << Secenek { q.value(0).toInt(), q.value(1).toString() };
    return out;
}

bool TGirisSatis::AcentaFiyatlariniAl()
{
    // The test is for a missing value, not for 0 or -1. Without an agency the prices, the rate and
    // karaListe all stay as they are.
    if (!giris.ACENTAID)
        return true;
    karaListe = false;
    QSqlQuery q = m_sdm.DB.query(u"SELECT TOP 1 ISNULL(KARALISTE,0), ISNULL(GKISIUCRET,0), "_s
                                 u"ISNULL(GCCKUCRET,0), ISNULL(GMKISIUCRET,0), "_s
                                 u"ISNULL(GMCCKUCRET,0), DOVIZ FROM PACENTA WITH(NOLOCK) "_s
                                 u"WHERE ACENTAID="_s
        + QString::number(*giris.ACENTAID));
    const bool found = q.next();
    // The id of -1 still counts as filled in for GirisKontrol's required fields, so it is
    // karaListe that makes GirisKontrol refuse the sale.
    if (found && q.value(0).toInt() == 1) {
        m_sdm.ShowMessageForm(u"Acenta Kara Listededir. "_s);
        karaListe = true;
        giris.ACENTAID = -1;
        return false;
    }
    // Cleared before filling, so an id without a row ends with prices of 0 and no currency instead
    // of the prices of the agency before.
    fiyatlar = AcentaFiyatlari();
    if (found) {
        fiyatlar.FKISI = q.value(1).toDouble();
        fiyatlar.FCCK = q.value(2).toDouble();
        fiyatlar.FKISIM = q.value(3).toDouble();
        fiyatlar.FCCKM = q.value(4).toDouble();
        fiyatlar.DOVIZ = q.value(5).toString().trimmed();
    }
    fiyatlar.KUR = KurGetir(m_sdm, fiyatlar.DOVIZ, m_dm.state().Ayarlar.GirisKurKolonu);
    return true;
}

void TGirisSatis::FiyatHesapla()
{
    // value() gives 0 for an index outside the list, so a level of -1 means no discount.
    const double kisi = kisiIndirimleri.value(kisiIndirimSeviyesi);
    const double cocuk = cocukIndirimleri.value(cocukIndirimSeviyesi);
    // The qualified name is needed to reach the free function, as the plain name would find this
    // method. The old TTUTAR is read before the result replaces it: after totals of 100 and then
    // 150, the second result receives 100 as the total before.
    tutarlar = vp::park::FiyatHesapla(
        giris.sayilar, fiyatlar, munferit(), promosyonlar, kisi, cocuk, tutarlar.TTUTAR);
    // The levels go back only after the computation, and item 0 holds an amount of 0. If the codes
    // are deleted later, the next computation therefore starts without a level discount.
    if (tutarlar.kodUygulandi) {
        kisiIndirimSeviyesi = 0;
        cocukIndirimSeviyesi = 0;
    }
}

std::optional<double> TGirisSatis::dovizToplami(const QString &doviz)
{
    // Converts the total of the last computation and does not recompute, so FiyatHesapla has to
    // run after any change of the counts.
    return dovizKarsiligi(
        tutarlar.TTUTAR, KurGetir(m_sdm, doviz, m_dm.state().Ayarlar.GirisKurKolonu));
}

bool TGirisSatis::GirisKontrol(QString *alan)
{
    // Returns true so that each check can tell the message, name the field and report the refusal
    // in one statement.
    auto refuse = [&](const QString &message, const QString &field) {
        m_sdm.ShowMessageForm(message);
        if (alan)
            *alan = field;
        return true;
    };
    if (karaListe)
        return refuse(u"Acenta Kara Listededir."_s, u"ACENTAID"_s);
    // Stands before the required fields, so an empty number is told as a wrong number and not as a
    // field to fill in. The length is taken without surrounding blanks.
    if (m_tur == GirisYerliMunferit && giris.VATNO.trimmed().size() != 11)
        return refuse(u"T.C. Kimlik No Yanlış."_s, u"VATNO"_s);
    QList<std::pair<QString, QString>> required;
    // The agency is a number and the loop below tests texts, so "x" stands for any chosen agency
    // and an empty text for none.
    required << std::pair { u"ACENTAID"_s, giris.ACENTAID ? u"x"_s : QString() };
    switch (m_tur) {
    case GirisAcenta:
        required << std::pair { u"VOUCHER"_s, giris.VOUCHER };
        break;
    case GirisYerliMunferit:
        required << std::pair { u"AD"_s, giris.AD } << std::pair { u"SOYAD"_s, giris.SOYAD }
                 << std::pair { u"VATNO"_s, giris.VATNO } << std::pair { u"ADRES"_s, giris.ADRES };
        break;
    default:
        required << std::pair { u"AD"_s, giris.AD } << std::pair { u"SOYAD"_s, giris.SOYAD };
        break;
    }
    // The first empty field in list order gets the message and the focus: with both AD and ADRES
    // empty, AD is named.
    for (const auto &[field, value] : required) {
        if (value.trimmed().isEmpty())
            return refuse(u"Lüfen Doldurunuz."_s, field);
    }
    return false;
}

bool TGirisSatis::SatisaHazir(QString *alan, bool yuzdelerle)
{
    // Recomputed first, since the person total tested below comes from tutarlar and has to match
    // the counts as they are now.
    FiyatHesapla();
    // GirisKontrol and ParkYuzdeKontrol return true for a refusal, the opposite of this method.
    if (GirisKontrol(alan))
        return false;
    if (tutarlar.toplamKisi() == 0) {
        m_sdm.ShowMessageForm(u"Kişi Sayılarını Giriniz."_s);
        if (alan)
            *alan = u"TKISI"_s;
        return false;
    }
    // The income of a sale is split by the two percentages: a split that is not the whole
    // would post a sale that does not add up, so the sale stops before any card is read.
    if (yuzdelerle && m_dm.ParkYuzdeKontrol())
        return false;
    // Both numbers of the day's folio have to be positive. This refusal and the one for the
    // percentages leave alan untouched, as no editor of the entry is at fault.
    const ParkRunState &s = m_dm.state();
    if (s.GunlukFolyoKno <= 0 || s.GunlukFolyoKisiId <= 0) {
        m_sdm.ShowMessageForm(u"Günlük Folyo Bulunamadı."_s);
        return false;
    }
    return true;
}

// ---- promotion codes and online tickets ----

bool TGirisSatis::listedeVar(const QString &kod) const
{
    // The comparison is exact, upper and lower case included; in Base64 codes the case carries
    // meaning.
    for (const PromosyonSatiri &p : promosyonlar) {
        if (p.PROMOSYONKODU == kod)
            return true;
    }
    return false;
}

void TGirisSatis::PromosyonSil(int satir)
{
    if (satir < 0 || satir >= promosyonlar.size())
        return;
    promosyonlar.removeAt(satir);
    FiyatHesapla();
}

bool TGirisSatis::PromosyonKoduGir(const QString &read)
{
    const QString kod = read.trimmed();
    if (kod.isEmpty())
        return false;
    // Comes before every lookup, because the code becomes part of the query text further on.
    if (const QString refused = kodKontrol(kod, KodUzunlugu); !refused.isEmpty()) {
        m_sdm.ShowMessageForm(refused);
        return false;
    }
    if (listedeVar(kod)) {
        m_sdm.ShowMessageForm(kod + u" Girildi. Tekrar Girilemez."_s);
        return false;
    }
    // A walk-in may hold one code per paying person without menu; menu and free persons do not
    // count. With 2 adults and 1 child the fourth code is refused, and with no persons typed yet
    // even the first one is, so the counts have to be entered before the codes.
    if (munferit() && promosyonlar.size() >= giris.sayilar.TKISI + giris.sayilar.TCCK) {
        m_sdm.ShowMessageForm(kod + u" Kişi Toplamından Fazla Girilemez."_s);
        return false;
    }
    // cozulenId stays 0 unless the code turns out to be a web order's number; alindi is set only
    // when a returning guest's code was put on the list.
    int cozulenId = 0;
    bool alindi = false;
    const QString resolved
        = munferit() ? PromosyonKoduKontrol(kod, alindi) : OnlineBiletKoduAl(kod, cozulenId);
    // A returning guest's code is on the list now; looked up as a group code as well it would
    // be counted twice.
    if (resolved.isEmpty() || alindi)
        return false;
    return GrupPromosyonKoduOku(resolved, cozulenId);
}

// There are three outcomes. An unknown code comes back unchanged with alindi false, so the caller
// tries it as a group code. A used code or one of the same day gives an empty text after its
// message. A valid one is added and sets alindi, which ends the caller's work.
QString TGirisSatis::PromosyonKoduKontrol(const QString &kod, bool &alindi)
{
    // A used code may have two rows (the issuing one and the one of its use): a row that says
    // it was used comes first.
    QSqlQuery q = m_sdm.DB.query(
        u"SELECT TOP 1 P.GIRISPROMID, ISNULL(P.KULGIRISID,0), P.KULTARIH, G.ILKTARIH "_s
        u"FROM GIRISPROM P WITH(NOLOCK) INNER JOIN GIRIS G WITH(NOLOCK) ON G.GIRISID=P.GIRISID "_s
        u"WHERE P.GIRISPROMKODU="_s
        + SqlQuote(kod) + u" ORDER BY ISNULL(P.KULGIRISID,0) DESC, P.GIRISPROMID"_s);
    if (!q.next())
        return kod;
    if (q.value(1).toInt() >= 1) {
        m_sdm.ShowMessageForm(shortDate(q.value(2).toDateTime().date())
            + u" Tarihinde Kullanılmış. GirisID:"_s + QString::number(q.value(1).toInt()));
        return {};
    }
    const QDate issued = q.value(3).toDateTime().date();
    // The days count from the first date of the entry that issued the code to the program date,
    // not the computer's clock. Issued on 1 June and used on 11 June gives 10 days and so 15
    // percent. A missing date also counts as 0 days and is refused below.
    const int gun = int(issued.daysTo(m_sdm.ProgramDate()));
    if (gun == 0) {
        m_sdm.ShowMessageForm(kod + u" Aynı gün içinde Kullanılamaz!"_s);
        return {};
    }
    PromosyonSatiri p;
    p.GIRISPROMID = q.value(0).toInt();
    p.PROMOSYONKODU = kod;
    p.VTARIHI = issued;
    p.GUN = gun;
    p.INDYUZDE = promosyonIndirimYuzdesi(gun);
    promosyonlar << p;
    alindi = true;
    // Recomputed here because the caller returns as soon as alindi is set.
    FiyatHesapla();
    return kod;
}

QString TGirisSatis::OnlineBiletKoduAl(const QString &kod, int &cozulenId)
{
    // Longer codes skip the decoding and go on as they are, with cozulenId still 0.
    if (kod.size() > KisaKodUzunlugu)
        return kod;
    return OnlineBiletBul(kod, cozulenId);
}

QString TGirisSatis::OnlineBiletBul(const QString &kod, int &cozulenId)
{
    // A short code may be the number of a web order in Base64; only a whole number counts as
    // one, so nothing but digits of it reaches a query.
    const QString decoded = QString::fromLatin1(Base64DecodeAnsi(kod.toLatin1())).trimmed();
    // "MTIz" decodes to "123" and becomes order 123. toInt writes its success into the same flag,
    // so digits too large for an int, such as "9999999999", are no order number either. Such codes
    // come back unchanged and without a message, to be looked up as ordinary codes.
    bool number = !decoded.isEmpty();
    for (const QChar ch : decoded)
        number = number && ch.isDigit() && ch.unicode() < 128;
    const int id = number ? decoded.toInt(&number) : 0;
    if (!number || id <= 0)
        return kod;
    const QString order = QString::number(id);
    // Both results are needed later: the ticket's PROMKODU finds the agency by its code range, and
    // the order number in cozulenId selects all tickets of the order.
    const QVariant code
        = m_sdm.DB.scalar(u"SELECT TOP 1 PROMKODU FROM ONLINEBILET WITH(NOLOCK) WHERE id="_s + order
            + u" ORDER BY ONLINEBILETID"_s);
    if (code.isValid() && !code.toString().isEmpty()) {
        cozulenId = id;
        return code.toString();
    }
    // Reached when no ticket code is found for the order. If the web order itself exists, its
    // details are shown and the order number goes on as the code.
    QSqlQuery w = m_sdm.DB.query(u"SELECT TOP 1 name, surname, num_guests, price FROM WEBORDERS "_s
                                 u"WITH(NOLOCK) WHERE id="_s
        + order);
    if (w.next()) {
        const QString price = QString::number(w.value(3).toDouble(), 'f', 2);
        const QStringList lines { u"ONLINE Bileti Bulunamadı."_s,
            u"Ancak '"_s + kod + u"' Grup Promosyon Koduna ait"_s,
            u"Online SİPARİŞ bilgisi MEVCUT"_s, QString(),
            u"İşlem için Muhasebe Departmanına DANIŞIN."_s, QString(), u"Sipariş Detayı:"_s,
            u"Adı Soyadı___: "_s + w.value(0).toString() + u' ' + w.value(1).toString(),
            u"Kişi Sayısı____: "_s + QString::number(w.value(2).toInt()),
            u"Ödeme_______: "_s + price + u" TL / EUR / USD"_s, QString(),
            u"Sipariş Kodu_: "_s + order };
        m_sdm.ui().showMessage(vp::MessageKind::Error, lines.join(u"\r\n"_s));
        cozulenId = id;
        return order;
    }
    // The code did decode to a number, but neither table knows it, so it ends here instead of
    // going on as an ordinary code.
    m_sdm.ShowMessageForm(kod + u" Bulunamadı."_s);
    return {};
}

bool TGirisSatis::GrupPromosyonKoduOku(const QString &kod, int cozulenId)
{
    const QString quoted = SqlQuote(kod);
    // The range is compared as text, where "5" lies between "100" and "900"; the equal length
    // keeps such a code out. Of several matching ranges the lowest PROMID wins, and no match gives
    // 0.
    const int acentaId
        = m_sdm.DB
              .scalar(u"SELECT TOP 1 ACENTAID FROM PROMOSYON WITH(NOLOCK) WHERE ACENTAID>0 AND "_s
                      u"BASLANGIC<="_s
                  + quoted + u" AND BITIS>="_s + quoted + u" AND LEN(BASLANGIC)="_s
                  + QString::number(kod.size()) + u" ORDER BY PROMID"_s)
              .toInt();
    if (acentaId <= 0) {
        if (!munferit())
            m_sdm.ShowMessageForm(kod + u" Promosyon Bileti Acente Bilgisi Bulunamadı."_s);
        return false;
    }
    // The group code replaces the walk-in's agency, so the entry takes that agency's prices. The
    // row's own percentage stays 0. The result is false although the code was taken, since true is
    // kept for tickets that added persons.
    if (munferit()) {
        giris.ACENTAID = acentaId;
        AcentaFiyatlariniAl();
        PromosyonSatiri p;
        p.PROMOSYONKODU = kod;
        p.VTARIHI = m_sdm.ProgramDate();
        promosyonlar << p;
        FiyatHesapla();
        return false;
    }

    // The ticket loop: the tickets of one order, read one code after the other, or all at once
    // when the code was the order's number.
    bool added = false;
    // Off for the first pass only, as that code was read and checked by the caller. Every continue
    // below therefore leads to a new question, and an empty answer is the way out.
    bool ask = false;
    int grup = 0;
    int taken = 0;
    QString code = kod;
    for (;;) {
        if (ask) {
            // A code typed now is looked up as itself, not as the order read before.
            cozulenId = 0;
            code = KodOku ? KodOku().trimmed() : QString();
            if (code.isEmpty())
                break;
            if (const QString refused = kodKontrol(code, KodUzunlugu); !refused.isEmpty()) {
                m_sdm.ShowMessageForm(refused);
                continue;
            }
        }
        // Asking again after a code on the list already: the same code would come round for
        // ever.
        ask = true;
        // Also stops the first pass when an order number was resolved to a ticket code that is
        // already listed.
        if (listedeVar(code)) {
            m_sdm.ShowMessageForm(u"Bu Kod Eklendi"_s);
            continue;
        }
        // The same condition serves both queries below, so the ticket checked and the tickets
        // added come from the same order or code.
        const QString key = cozulenId > 0 ? u"id="_s + QString::number(cozulenId)
                                          : u"PROMKODU="_s + SqlQuote(code);
        QSqlQuery t = m_sdm.DB.query(
            u"SELECT TOP 1 ONLINEBILETID, PROMKODU, ISNULL(GIRISHAKKI,0), ISNULL(KALAN,0), "_s
            u"ISNULL(id,0), name, surname, tcno_passport, address, city FROM ONLINEBILET "_s
            u"WITH(NOLOCK) WHERE "_s
            + key + u" ORDER BY ONLINEBILETID"_s);
        if (!t.next()) {
            if (!m_sdm.ConfirmMessage(u"Kod Bulunamadı. Başka Kod Var mı?"_s))
                break;
            continue;
        }
        const int order = t.value(4).toInt();
        // The order is fixed only once a ticket was really added. If the first code belongs to
        // order 41 but is used up, taken is still 0 and a code of order 42 is accepted next.
        if (taken > 0 && order != grup) {
            m_sdm.ShowMessageForm(u"Kod Aynı grup içinde değil."_s);
            continue;
        }
        grup = order;
        // Ends the reading, but tickets added in earlier passes stay on the entry and the result
        // stays true for them.
        if (t.value(2).toInt() == OnlineBiletOdemeSorunu) {
            m_sdm.ShowMessageForm(u"Tahsilat Sorunu"_s);
            break;
        }
        const int ticketId = t.value(0).toInt();
        const QString ticketCode = t.value(1).toString();
        // No entries are left on the ticket: the message names its latest use, found by the
        // highest GIRISID, and nothing is added.
        if (t.value(3).toInt() < 1) {
            QSqlQuery u = m_sdm.DB.query(u"SELECT TOP 1 ILKTARIH, GIRISID FROM QAQ_ONLINEBILET "_s
                                         u"WITH(NOLOCK) WHERE ONLINEBILETID="_s
                + QString::number(ticketId) + u" ORDER BY GIRISID DESC"_s);
            const bool used = u.next();
            m_sdm.ShowMessageForm(u"PromKodu: "_s + ticketCode + u' '
                + (used ? shortDate(u.value(0).toDateTime().date()) : QString())
                + u" tarihinde kullanılmış. GirisID:"_s
                + (used ? QString::number(u.value(1).toInt()) : QString()));
        } else {
            // The agency found for the first code serves all further ones. If it is blacklisted
            // the reading still goes on, and GirisKontrol refuses the sale later through
            // karaListe. The guest's name and address are those of the last ticket read.
            giris.ACENTAID = acentaId;
            AcentaFiyatlariniAl();
            giris.AD = t.value(5).toString();
            giris.SOYAD = t.value(6).toString();
            giris.VATNO = t.value(7).toString();
            giris.ADRES = t.value(8).toString();
            giris.SEHIR = t.value(9).toString();
            // One row per ticket: the view repeats a ticket once per use.
            QSqlQuery rows = m_sdm.DB.query(
                u"SELECT DISTINCT ONLINEBILETID, PROMKODU, ISNULL(KALAN,0) AS KALAN, "_s
                u"ISNULL(id,0) AS WEBID, KISI, KISIM, CCK, CCKM FROM QAQ_ONLINEBILET "_s
                u"WITH(NOLOCK) WHERE "_s
                + key + u" ORDER BY ONLINEBILETID"_s);
            while (rows.next()) {
                const QString rowCode = rows.value(1).toString();
                // Used up and already listed tickets are passed over one by one: of an order with
                // three tickets, one of them used, two are added.
                if (rows.value(2).toInt() <= 0 || listedeVar(rowCode))
                    continue;
                ++taken;
                PromosyonSatiri p;
                p.PROMOSYONKODU = rowCode;
                p.ONLINEBILETID = rows.value(0).toInt();
                p.WEBORDERSID = rows.value(3).toInt();
                promosyonlar << p;
                GirisSayilari &s = giris.sayilar;
                // The persons are added to the counts already there: 2 adults typed and a ticket
                // for 3 give 5. The free counts are not touched.
                s.TKISI += rows.value(4).toInt();
                s.TKISIM += rows.value(5).toInt();
                s.TCCK += rows.value(6).toInt();
                s.TCCKM += rows.value(7).toInt();
                // Takes the code that was read or resolved, not the row's own, and so fills the
                // VOUCHER that GirisKontrol requires of an agency entry. The last code that adds a
                // ticket stays.
                giris.VOUCHER = code;
                added = true;
            }
            // One computation after all rows, when the counts are complete.
            FiyatHesapla();
        }
        // The order's number stands for all of its tickets.
        if (cozulenId > 0 || !m_sdm.ConfirmMessage(u"Başka Kod Var mı?"_s))
            break;
    }
    return added;
}

// ---- small routines ----

bool GirisKuruVar(TFSDM &sdm)
{
    // Takes the rate column from dmState(), as no TFDM is passed in. A rate of 0 counts as
    // missing.
    return KurGetir(sdm, u"EURO"_s, dmState().Ayarlar.GirisKurKolonu) != 0;
}

} // namespace vp::park
