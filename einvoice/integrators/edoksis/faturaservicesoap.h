// The SOAP contract of the EdokSis integrator's e-invoice service (`FaturaServiceSoap`): its own
// record model instead of UBL documents. Every request record carries the account in a `Kimlik`
// block and travels as the single child "Girdi" of the operation's element; every answer record
// opens with `Sonuc` ("1" for success) and `Mesaj`, and comes back as "<operation>Result" inside
// "<operation>Response". Document/literal, wrapped; every element is in the service namespace;
// the SOAPAction is the namespace, "/" and the operation's name. A field held in std::optional is
// written only when set; the others are always written.
#pragma once

#include "platform/soap/soapclient.h"
#include "platform/soap/soapservice.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vp::edoksis {

// These are the WSDL service and port names; the integrator passes both to setWsdlLocation
// together with the WSDL address, so they must match the names in that WSDL exactly.
inline const QString kFaturaService = QStringLiteral("FaturaService");
inline const QString kFaturaServiceSoap = QStringLiteral("FaturaServiceSoap");

using OptText = std::optional<QString>;

// The account block of a request. An unset Sistem leaves the element out, which is not the same as
// sending an empty one; the integrator sets it just for the operations that act for one mailbox.
struct Kimlik
{
    OptText Sistem;
    OptText Kullanici;
    OptText Sifre;
};

/// The fields of every answer record.
struct Cikti
{
    OptText Sonuc;
    OptText Mesaj;
    // A missing Sonuc counts as failure, because the fallback is empty text. Blanks around the
    // code are tolerated: " 1 " succeeds, while "01" or "0" does not.
    bool basarili() const { return Sonuc.value_or(QString()).trimmed() == QStringLiteral("1"); }
};

struct TarafKimlikleri
{
    OptText KimlikTipi;
    OptText KimlikNo;
};

/// A party: a firm ("TUZEL") or a person ("GERCEK").
struct Mukellef
{
    // Text fields are optional one by one. Assigning an empty QString still sets the field, so an
    // empty element is sent; leave the field unassigned to drop it.
    OptText KimlikNO, Tipi, Adi, Soyadi, WebSitesi, BinaNo, BinaAdi, Sokak, Ilce, Sehir, Ulke,
        PostaKodu, VergiDairesi, Telefon, FaxNo, EMail, Sube, Mahalle, IcKapiNo, SabitTanimlamaNo;
    // The type is written with its full namespace because the member has the same name; an
    // unqualified name would change its meaning inside the struct, which the language does not
    // allow. The same holds for the other members qualified like this.
    std::optional<QList<vp::edoksis::TarafKimlikleri>> TarafKimlikleri;
    OptText NACEKodu, BlokAdi, Kasaba;
};

// A party that can also be addressed by mailbox. It derives from Mukellef so that one routine can
// fill the shared fields of both kinds.
struct Taraf : Mukellef
{
    // On an outgoing invoice this holds the receiver's mailbox; the sender's travels in
    // Kimlik::Sistem instead.
    OptText Etiket;
};

// The integrator fills this struct by position, { code, name, short name }, so the order of the
// fields must stay as it is.
struct VergiTipi
{
    int Kodu = 0;
    OptText VergiAdi;
    OptText Kisaltma;
};

// One tax on one base. The plain numbers are always written, so a field nobody fills goes out as
// 0; the optional texts are left out.
struct Vergi
{
    double Matrah = 0;
    double HesaplananVergiTutari = 0;
    double HesaplamaSiraNo = 0;
    double HesaplananVergiTutariBPB = 0;
    double VergiOrani = 0;
    double VergilemeOlcuTarifesi = 0;
    OptText VergilemeOlcuBirimi;
    double VergilemeTutarTarifesi = 0;
    OptText VergiMuafiyetIstisnaAciklamasi;
    std::optional<vp::edoksis::VergiTipi> VergiTipi;
    OptText Matrah_ParaBirimi, HesaplananVergiTutari_ParaBirimi, VergilemeTutarTarifesi_ParaBirimi,
        VergiMuafiyetIstisnaKodu;
};

// A tax total with the subtotals it is made of. The same shape also serves as Tevkifat through the
// alias further down.
struct VergiToplami
{
    double ToplamVergiTutari = 0;
    std::optional<QList<Vergi>> VergiAraToplamlari;
    OptText ToplamVergiTutari_ParaBirimi;
};

// A price change in either direction: Artirim true is an increase, false a discount. The
// integrator keeps Tutar and Oran free of a sign, so the direction is carried by the flag alone.
// For a line of 10 units at 5 sold for 45, UygulananTutar is 50 and Tutar is 5.
struct FiyatRevizyon
{
    bool Artirim = false;
    double Tutar = 0;
    OptText Nedeni;
    double Oran = 0;
    double UygulananTutar = 0;
    OptText Tutar_ParaBirimi, UygulananTutar_ParaBirimi;
};

struct IskontoArttirim : FiyatRevizyon
{
    double SiraNumarasi = 0;
    double IskontoAdedi = 0;
};

using Tevkifat = VergiToplami;

// The two dates are not optional, so a period that is present always carries both; leave out the
// whole Donem when there is no period to tell.
struct Donem
{
    QDateTime BaslangicTarihi;
    QDateTime BitisTarihi;
    double Suresi = 0;
    int SureBirimi = 0;
    OptText Aciklamasi;
};

struct OdemeKosulu
{
    OptText Aciklamasi;
    double GecikmeCezaOrani = 0;
    double GecikmeCezaTutari = 0;
    double Tutar = 0;
    QDateTime SonOdemeTarihi;
};

struct FaturaOdemeSekli
{
    OptText OdemeSekliKodu, OdemeSekliKoduDonusmus;
    QDateTime SonOdemeGunu;
    OptText Aciklamasi, HesapNumarasi, HesapAciklamasi, HesapParaBirimiKodu,
        HesapParaBirimiKoduDonusmus;
};

// A free key and value pair, for both the invoice and its lines.
struct Genisletme
{
    OptText Anahtar;
    OptText Deger;
};

struct AltKalem
{
    double Miktar = 0;
    OptText OlcuBirimiKodu, KalemID, UrunAdi;
    double BirimTutar = 0;
    double ToplamTutar = 0;
};

struct SertifikaBilgisi
{
    QDateTime GecerlilikTarihi;
    OptText Numarasi;
    OptText Ismi;
};

// The address fields of a party without its identity, for places where just a location is needed,
// such as ports and delivery addresses.
struct Adres
{
    OptText BinaNo, BinaAdi, Sokak, Ilce, Sehir, Ulke, PostaKodu, SabitTanimlamaNo, IcKapiNo,
        Mahalle, BlokAdi, Kasaba;
};

struct Iletisim
{
    OptText Telefon, FaksNo, EPosta;
};

struct TeslimatKosulu
{
    OptText KosulID, Kosullar;
    double Tutar = 0;
};

struct Irsaliye
{
    OptText ID;
    QDateTime GonderimTarihi;
    OptText Aciklama;
    std::optional<Mukellef> GonderiTarafi;
    std::optional<Adres> GonderiTarafiAdresi;
    std::optional<vp::edoksis::Iletisim> Iletisim;
    std::optional<Donem> TeslimAlisDonemi;
};

struct SevkiyatGonderi
{
    OptText ID, Kodu, Aciklamalari;
    double BrutAgirlik = 0, NetAgirlik = 0, BrutHacim = 0, NetHacim = 0, Miktar = 0,
           ToplamTasimaUnitesi = 0, SigortaTutari = 0, GumrukTutari = 0, NavlunTutari = 0,
           GTIPDegeri = 0, FOBDegeri = 0;
    OptText OzelTalimatlar, UniteBilgisi;
    std::optional<Adres> IadeAdresi, IlkUlasimLimani, SonCikisLimani;
    OptText BrutAgirlikBirimi, NetAgirlikBirimi, BrutHacimBirimi, NetHacimBirimi;
};

// One shipment of an invoice. The nested blocks are optional and left out unless set, while Miktar
// and the two delivery dates are always written.
struct Sevkiyat
{
    OptText SevkiyatID;
    double Miktar = 0;
    QDateTime TeslimTarihi;
    QDateTime SonTeslimTarihi;
    OptText TakipNumarasi;
    std::optional<Adres> DigerTeslimatAdresi;
    std::optional<Donem> TahminiTeslimDonemi;
    std::optional<Mukellef> TasiyiciTaraf;
    std::optional<Adres> TeslimatAdresi;
    std::optional<Mukellef> AliciTaraf;
    std::optional<vp::edoksis::Irsaliye> Irsaliye;
    std::optional<SevkiyatGonderi> Gonderi;
    std::optional<QList<TeslimatKosulu>> TeslimatKosullari;
};

// Additional invoice fields grouped in one optional block, so an invoice that needs none of them
// sends no trace of it, not even ToplamIskonto.
struct FaturaUBLTR12
{
    OptText FaturaTipiOzel;
    std::optional<Mukellef> VergiTarafi, HizmetVerenTaraf, HizmetAlanTaraf;
    std::optional<QList<Tevkifat>> Tevkifatlar;
    std::optional<QList<Sevkiyat>> Sevkiyatlar;
    std::optional<QList<IskontoArttirim>> IskontoArtirimlar;
    double ToplamIskonto = 0;
};

// An exchange rate with its date. When an incoming invoice is read, DovizKuru and KurTarihi are
// taken from the payment rate.
struct Kur
{
    OptText ParaBirimiKodu, ParaBirimiKoduDonusmus;
    QDateTime KurTarihi;
    double DovizKuru = 0;
    OptText HedefParaBirimiKoduDonusmus;
};

// A document attached to an invoice. An attachment whose BelgeTipi is "XSLT" holds the invoice's
// style sheet, as Base64 of UTF-8 text in DokumanBASE64.
struct FaturaDokumanlari
{
    OptText DokumanID;
    int DokumanTipiID = 0;
    OptText BelgeTipi;
    QDateTime DuzenlemeTarihi;
    OptText DosyaAdi;
    OptText DokumanBASE64;
    std::optional<Donem> GecerlilikDonemi;
    std::optional<Mukellef> Yayinlayan;
};

/// The fields that outgoing and incoming invoices share.
struct Fatura
{
    OptText Senaryo, FaturaNo;
    /// Written as an empty element when empty.
    QString FaturaETTN;
    OptText IadeEdilenFaturaNo;
    QDateTime IadeEdilenFaturaOlusturmaZamani;
    QDateTime FaturaDuzenlemeZamani;
    // An outgoing invoice carries the same ISO currency code in both fields; on an incoming one
    // the integrator reads BelgeParaBirimiKoduDonusmus.
    OptText FaturaTipi, BelgeParaBirimiKodu, BelgeParaBirimiKoduDonusmus;
    std::optional<Kur> VergiKuru, OdemeKuru, AlternatifOdemeKuru, FiyatlandirmaKuru;
    std::optional<Donem> FaturaDonemi;
    std::optional<vp::edoksis::OdemeKosulu> OdemeKosulu;
    std::optional<QList<FaturaOdemeSekli>> OdemeSekilleri;
    std::optional<QList<VergiToplami>> VergiToplamlari;
    std::optional<FiyatRevizyon> IskontoArtirim;
    // The totals hang together: the tax base is the total with tax less the tax. With ToplamTutar
    // 100, tax 18 and 108 with tax, the base is 90 and the invoice discount 10. They are plain
    // numbers, so one that is not filled is sent as 0.
    double ToplamVergiTutari = 0;
    double ToplamTutar = 0;
    double VergiMatrahi = 0;
    double ToplamTutarVergiDahil = 0;
    double YuvarlamaTutari = 0;
    double OdenecekTutar = 0;
    std::optional<QList<FaturaDokumanlari>> Dokumanlar;
    std::optional<QList<Genisletme>> Genisletmeler;
    // One entry for each line of the note. A set but empty list differs from an unset one, which
    // is left out.
    std::optional<QStringList> Notlar;
    OptText ToplamVergiTutari_ParaBirimi, ToplamTutar_ParaBirimi, VergiMatrahi_ParaBirimi,
        ToplamTutarVergiDahil_ParaBirimi, YuvarlamaTutari_ParaBirimi, OdenecekTutar_ParaBirimi;
    std::optional<FaturaUBLTR12> UBLTR12YeniAlanlar;
};

// An outgoing invoice. The receiver is the Taraf with a mailbox and the sender a plain Mukellef;
// in GelenFatura the two types are the other way round.
struct GidenFatura : Fatura
{
    std::optional<Mukellef> Satici;
    std::optional<Taraf> Alici;
    OptText ERPReferansi, ERPFaturaReferansi, XSLTRumuzu, TersKayitFaturaNo, YaziIleFaturaTutari;
};

// An incoming invoice, where the mailbox belongs to the sender. Code that handles both directions
// can't rely on Satici or Alici having one type.
struct GelenFatura : Fatura
{
    std::optional<Mukellef> Alici;
    std::optional<Taraf> Satici;
    std::optional<SertifikaBilgisi> Sertifika;
    bool IadeEdilecek = false;
    OptText PKEtiketi;
};

// One line of an invoice, the same record for both directions through the aliases below.
struct FaturaKalemi
{
    // Numbered from 1 in the order of the engine's invoice lines.
    int KalemID = 0;
    int IadeFaturaSiraNo = 0;
    double Miktar = 0;
    // Outgoing lines fill OlcuBirimiKoduDonusmus alone, and incoming lines are read from that
    // field too.
    OptText OlcuBirimiKodu, OlcuBirimiKoduDonusmus;
    double ToplamVergiTutari = 0;
    double BirimFiyat = 0;
    double Tutar = 0;
    double VergiMatrahi = 0;
    std::optional<FiyatRevizyon> IskontoArtirim;
    /// The element "Not".
    OptText Not_;
    OptText Aciklama, MalHizmetAdi, Marka, Model, AliciTanimlama, SaticiTanimlama, UreticiTanimlama,
        EmtiaSiniflandirmaBilgisi;
    std::optional<QList<Vergi>> Vergiler;
    std::optional<QList<Genisletme>> Genisletmeler;
    OptText ToplamVergiTutari_ParaBirimi, BirimFiyat_ParaBirimi, Tutar_ParaBirimi,
        VergiMatrahi_ParaBirimi;
    std::optional<QList<AltKalem>> AltKalemler;
    std::optional<QList<IskontoArttirim>> IskontoArtirimlar;
    std::optional<QList<Tevkifat>> Tevkifatlar;
};
using GidenFaturaKalemi = FaturaKalemi;
using GelenFaturaKalemi = FaturaKalemi;

// The envelope is filled by position, { ETTN, sender, receiver }, so a new field must not be put
// between these.
struct GidenZarf
{
    /// Written as an empty element when empty.
    QString ZarfETTN;
    std::optional<Mukellef> Gonderen;
    std::optional<Taraf> Alici;
};

// Pairs an invoice's head with its lines; the head record itself holds no lines.
struct GidenFaturaComplex
{
    std::optional<GidenFatura> Fatura;
    std::optional<QList<GidenFaturaKalemi>> Kalemler;
};

// An answer to an invoice as carried inside an envelope. An answer sent on its own uses
// TekilCevapGirdi, which names the invoice by its ETTN.
struct CevapGirdi
{
    std::optional<vp::edoksis::Kimlik> Kimlik;
    std::optional<Taraf> Satici;
    std::optional<Mukellef> Alici;
    OptText FaturaNo;
    QDateTime FaturaDuzenlemeTarihi;
    OptText Cevap;
    OptText Aciklama;
};

// One envelope with its content. Invoices and answers are separate optional lists, so sending an
// invoice leaves Cevaplar out of the request.
struct ZarfGonderGirdi
{
    std::optional<vp::edoksis::Kimlik> Kimlik;
    std::optional<GidenZarf> Zarf;
    std::optional<QList<GidenFaturaComplex>> Faturalar;
    std::optional<QList<CevapGirdi>> Cevaplar;
};

struct OlusanFaturaNumarasi
{
    QString FaturaETTN;
    OptText FaturaNo;
};

struct ZarfGonderCikti : Cikti
{
    QList<OlusanFaturaNumarasi> SistemTarafindanVerilenFaturaNumaralari;
    OptText ImzaliFaturaBelgesi;
    OptText URL;
};

// The two dates and SubelerideIslemle are always written, even when the caller fills just the
// account and the tax number.
struct GelenFaturaListelemeGirdi
{
    std::optional<vp::edoksis::Kimlik> Kimlik;
    std::optional<vp::edoksis::Mukellef> Mukellef;
    QDateTime FaturaDuzenlemeTarihiBaslangic;
    QDateTime FaturaDuzenlemeTarihiBitis;
    bool SubelerideIslemle = false;
    OptText KullaniciGrubu, FaturaETTN, TarihFormati;
};

struct GelenFaturaListelemeYapisi
{
    std::optional<GelenFatura> Fatura;
    QList<GelenFaturaKalemi> Kalemler;
    // The key for later status queries, since FaturaSorgulama asks by envelope and not by invoice;
    // the integrator keeps it as the invoice's EntRefNo.
    QString ZarfETTN;
    QDateTime OlusturmaZamani;
    OptText Durum;
};

struct GelenFaturaListelemeCikti : Cikti
{
    /// Empty when the answer leaves the list out.
    QList<GelenFaturaListelemeYapisi> Faturalar;
};

struct UygulamaYanitiListelemeGirdi
{
    std::optional<vp::edoksis::Kimlik> Kimlik;
    std::optional<vp::edoksis::Mukellef> Mukellef;
    bool SubelerideIslemle = false;
    QDateTime UygulamaYanitiDuzenlemeTarihiBaslangic;
    QDateTime UygulamaYanitiDuzenlemeTarihiBitis;
    OptText TarihFormati;
};

// YanitKodu is text with two kinds of content: a word such as "KABUL", "RED" or "S_APR" for a
// whole document, or a number within a line of a system response.
struct Yanit
{
    OptText YanitETTN;
    OptText YanitKodu;
    QStringList Aciklamalar;
};

struct SatirYaniti
{
    int SatirReferansi = 0;
    QList<Yanit> Yanitlar;
};

// The answer to one document. TekilYanit holds the verdict on the whole document; for a system
// response the numeric code sits in YanitSatirlari instead. Both can be missing, so check before
// taking a first element.
struct BelgeYaniti
{
    OptText ReferansBelgeNo;
    QDateTime ReferansBelgeTarihi;
    std::optional<Yanit> TekilYanit;
    QList<SatirYaniti> YanitSatirlari;
};

// One response can answer several documents, each with its own entry in BelgeYanitlari, and all of
// them share BelgeETTN.
struct UygulamaYaniti
{
    std::optional<Taraf> Alici;
    QString BelgeETTN;
    QStringList Notlar;
    QDateTime OlusturmaZamani;
    QList<BelgeYaniti> BelgeYanitlari;
    OptText PKEtiketi;
};

struct UygulamaYanitiListelemeCikti : Cikti
{
    QList<UygulamaYaniti> UygulamaYanitlari;
};

// Confirms receipt of an invoice named by its ETTN. The integrator leaves Satici and Giden unset,
// so neither element is sent.
struct FaturaAlindiGirdi
{
    std::optional<vp::edoksis::Kimlik> Kimlik;
    std::optional<Mukellef> Satici;
    QString FaturaETTN;
    bool TersIslem = false;
    OptText Giden;
};
using FaturaAlindiCikti = Cikti;

struct UygulamaYanitiAlindiGirdi
{
    std::optional<vp::edoksis::Kimlik> Kimlik;
    std::optional<Mukellef> Alici;
    QString UygulamaYanitiETTN;
};
using UygulamaYanitiAlindiCikti = Cikti;

// Asks by the envelope's ETTN; the invoice's own ETTN is the same value just for invoices this
// integrator sent.
struct FaturaSorgulamaGirdi
{
    std::optional<vp::edoksis::Kimlik> Kimlik;
    QString ZarfETTN;
};

struct FaturaSorgulamaCikti : Cikti
{
    // A number sent as text; the integrator treats text that is not a number as an error.
    OptText Durum;
    OptText Aciklama;
};

// Cevap is "KABUL" or "RED" when the integrator fills it, and is left out for any other decision.
struct TekilCevapGirdi
{
    std::optional<vp::edoksis::Kimlik> Kimlik;
    QString FaturaETTN;
    OptText Cevap;
    OptText Aciklama;
};

struct CevapCikti : Cikti
{
    QString ZarfETTN;
};

struct EFaturaFirmalariGirdi
{
    std::optional<vp::edoksis::Kimlik> Kimlik;
    QDateTime SorgulamaZamani;
};

// A registered user of the e-invoice system, with Identifier as the tax number and Alias as the
// mailbox. Type_ tells public bodies apart by the word "KAMU".
struct EFaturaFirma
{
    OptText Identifier, Alias, Title;
    /// The element "Type".
    OptText Type_;
    QDateTime RegisterTime;
};

struct EFaturaFirmalariCikti : Cikti
{
    QList<EFaturaFirma> Firmalar;
};

/// The dateTime text of a value; the schema's least value for a value that was never set.
QString dateTimeText(const QDateTime &value);

/// The service interface `FaturaServiceSoap` in the namespace given; the caller makes the client
/// on its description and keeps this object alive as long as the client. Each call raises
/// SoapFault for the service's fault and SoapError for the transport, a time-out, an HTTP failure
/// and an answer without its result.
class FaturaServiceSoap
{
public:
    explicit FaturaServiceSoap(const QString &serviceNamespace);
    ~FaturaServiceSoap();

    // Returns a reference into this object, which is why the service has to outlive a client made
    // on it. The order is: construct the service, make the client on this description, then hand
    // it over with setClient.
    const soap::ServiceDescription &description() const { return m_description; }
    void setClient(std::unique_ptr<soap::SoapClient> client);
    // Dereferences the pointer without a check, so setClient must have been called with a client
    // first.
    soap::SoapClient &client() const { return *m_client; }

    EFaturaFirmalariCikti EFaturaFirmalari(const EFaturaFirmalariGirdi &Girdi);
    ZarfGonderCikti ZarfGonder(const ZarfGonderGirdi &Girdi);
    CevapCikti CevapVer(const TekilCevapGirdi &Girdi);
    GelenFaturaListelemeCikti GelenFaturaListeleme(const GelenFaturaListelemeGirdi &Girdi);
    UygulamaYanitiListelemeCikti UygulamaYanitiListeleme(const UygulamaYanitiListelemeGirdi &Girdi);
    FaturaAlindiCikti FaturaAlindi(const FaturaAlindiGirdi &Girdi);
    UygulamaYanitiAlindiCikti UygulamaYanitiAlindi(const UygulamaYanitiAlindiGirdi &Girdi);
    FaturaSorgulamaCikti FaturaSorgulama(const FaturaSorgulamaGirdi &Girdi);

private:
    soap::SoapElement girdi(const std::optional<Kimlik> &kimlik) const;
    soap::SoapElement call(const QString &operation, const soap::SoapElement &girdi);

    QString m_ns;
    soap::ServiceDescription m_description;
    // Declared after m_description on purpose of order: members are destroyed in reverse, so the
    // client goes before the description it was made on.
    std::unique_ptr<soap::SoapClient> m_client;
};

} // namespace vp::edoksis
