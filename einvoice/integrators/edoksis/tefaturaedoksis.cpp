/*
 * Connects the invoicing engine to the EdokSis service by turning engine invoices into the
 * service's records and its answers back into engine objects. Each operation builds a request with
 * the account block, obtains a fresh client from GetEFaturaService, makes one call and checks
 * basarili() before using the answer. Sending, status queries and answers to invoices turn
 * exceptions into the result's HataMesaji; the other operations let a failed connection or call
 * reach their caller. Incoming invoices and responses are first gathered in the engine's lists,
 * after which the base class's version of the method runs.
 */
#include "einvoice/integrators/edoksis/tefaturaedoksis.h"

#include "einvoice/integrators/integratorframe.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/efutils.h"
#include "platform/soap/soapclient.h"

#include <QRegularExpression>
#include <QUrl>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace vp::edoksis;

namespace {

// Shown as the sender of system responses, in place of a firm's name.
const QString kGib = u"Gelirler İdaresi Başkanlığı"_s;

// The service's text of a refusal; a text of our own when it gives none.
QString refusalText(const Cikti &answer)
{
    // A Mesaj of nothing but blanks counts as missing. The result is therefore never empty, which
    // matters because FaturaGonder takes an empty HataMesaji for success.
    const QString text = answer.Mesaj.value_or(QString()).trimmed();
    return text.isEmpty() ? u"Edoksis servisi isteği kabul etmedi (sonuç kodu %1)."_s.arg(
               answer.Sonuc.value_or(QString()))
                          : text;
}

// Decides by length alone: a Turkish personal identity number has 11 digits, a firm's tax number
// 10. A number of any other length, an empty one included, is treated as a firm.
bool isPerson(const TEFFirmaBilgi &p) { return p.VergiNosu().size() == 11; }

// The fields that sender and receiver records share.
void fillParty(Mukellef &m, const TEFFirmaBilgi &p)
{
    // The name, district and city are not set here, since sender and receiver follow different
    // rules for them. Assigning a QString sets the optional field even when the text is empty, so
    // each of these elements is sent.
    m.KimlikNO = p.VergiNosu();
    m.Tipi = isPerson(p) ? u"GERCEK"_s : u"TUZEL"_s;
    m.WebSitesi = p.WebAdres;
    m.BinaNo = p.BinaNo;
    m.Sokak = p.Cadde;
    m.Ulke = p.Ulke;
    m.PostaKodu = p.PostaKodu;
    m.VergiDairesi = p.VergiDairesi;
    m.Telefon = p.Telefon;
    m.FaxNo = p.Faks;
    m.EMail = p.EMail;
    m.Sube = p.Sube;
    m.IcKapiNo = p.KapiNo;
}

Mukellef senderParty(const TEFFirmaBilgi &p)
{
    Mukellef m;
    fillParty(m, p);
    if (isPerson(p)) {
        const qsizetype blank = p.Unvani.indexOf(u' ');
        m.Adi = blank < 0 ? QString() : p.Unvani.left(blank + 1);
    } else {
        m.Adi = p.Unvani;
    }
    m.BinaAdi = p.Bina;
    m.Ilce = p.Ilce;
    m.Sehir = p.Sehir;
    return m;
}

Taraf receiverParty(const TEFFirmaBilgi &p)
{
    Taraf t;
    fillParty(t, p);
    if (!isPerson(p))
        t.Adi = p.Unvani;
    // District and city must not go out empty for a receiver, so the country stands in for either.
    // A receiver with Ulke "Almanya" and no city gets "Almanya" as Sehir.
    t.Ilce = p.Ilce.isEmpty() ? p.Ulke : p.Ilce;
    t.Sehir = p.Sehir.isEmpty() ? p.Ulke : p.Sehir;
    t.Etiket = p.PostaKutusu;
    return t;
}

// The ISO code of the invoice's currency: the lira travels as "TRY".
QString isoCurrency(const TEFFatura &F)
{
    // Only the engine's old code "TRL" is replaced; every other code passes unchanged. BuildFatura
    // makes the reverse step for incoming invoices.
    const QString code = F.DovizKodu();
    return code == u"TRL"_s ? u"TRY"_s : code;
}

// Reads a tax code that the engine keeps as text: " 0015 " gives 15. Empty or non-numeric text
// throws, which FaturaGonder turns into the result's error before anything is sent.
int taxCode(const QString &text)
{
    bool ok = false;
    const int code = text.trimmed().toInt(&ok);
    if (!ok)
        throw vp::EfError(u"Vergi kodu bir sayı değil: "_s + text);
    return code;
}

// Builds the head of the outgoing invoice. The invoice must already have its UUID, because it is
// copied here both as the ETTN and as the ERP reference. Sender and receiver come as parameters
// and not from F, so that test parties can take their place.
GidenFatura invoiceRecord(const TEFFatura &F, const Mukellef &sender, const Taraf &receiver)
{
    GidenFatura r;
    r.Senaryo = F.FaturaTuruText();
    r.FaturaNo = F.EFaturaNo;
    r.FaturaETTN = F.UUID();
    r.FaturaDuzenlemeZamani = F.Tarih;
    r.FaturaTipi = F.FaturaTipiText();
    r.BelgeParaBirimiKoduDonusmus = r.BelgeParaBirimiKodu = isoCurrency(F);
    VergiToplami total;
    total.ToplamVergiTutari = F.KdvTutar;
    QList<Vergi> subtotals;
    // One subtotal for each entry of the VAT breakdown, while the total above comes from the
    // invoice itself and is not summed up again here.
    for (const TEFKdvDetay &k : F.KdvDetay()) {
        Vergi v;
        v.Matrah = k.Tutar;
        v.VergiOrani = k.KdvOran;
        v.HesaplananVergiTutari = k.KdvTutar;
        v.VergiTipi = VergiTipi { taxCode(k.Kodu), k.Adi, u"KDV"_s };
        v.VergiMuafiyetIstisnaAciklamasi = k.KdvsizlikNedeni;
        subtotals << v;
    }
    total.VergiAraToplamlari = subtotals;
    r.VergiToplamlari = QList<VergiToplami> { total };
    // The discount block is sent just for a positive discount; with 0 the optional stays unset and
    // the element is left out.
    if (F.Indirim > 0) {
        FiyatRevizyon discount;
        discount.Artirim = false;
        discount.Tutar = F.Indirim;
        r.IskontoArtirim = discount;
    }
    r.ToplamVergiTutari = F.KdvTutar;
    r.ToplamTutar = F.Toplam;
    r.VergiMatrahi = F.NetToplam;
    r.ToplamTutarVergiDahil = F.GenelToplam;
    r.YuvarlamaTutari = 0;
    // Equal to the total with tax, which holds as long as the rounding amount above is sent as 0.
    r.OdenecekTutar = F.GenelToplam;
    // In the pattern "\r\n" has to come before the single characters, so that a Windows line end
    // counts as one break: "a\r\nb" gives two notes, not three. The test for empty text is needed
    // because splitting an empty string would yield one empty note.
    r.Notlar = F.Aciklama.isEmpty() ? QStringList()
                                    : F.Aciklama.split(QRegularExpression(u"\r\n|\n|\r"_s));
    r.Satici = sender;
    r.Alici = receiver;
    r.ERPReferansi = QString::number(F.FatId);
    r.ERPFaturaReferansi = F.UUID();
    // An empty QString still sets the optional, so the element is written empty and not left out.
    r.TersKayitFaturaNo = QString();
    r.YaziIleFaturaTutari = F.Yaziyla();
    return r;
}

// Builds one line; n is its number counted from 1. Amounts are taken from the engine as they are,
// except for the discount, which is worked out from price, quantity and line total.
GidenFaturaKalemi lineRecord(const TEFFaturaDetay &d, int n)
{
    GidenFaturaKalemi k;
    k.KalemID = n;
    k.IadeFaturaSiraNo = 0;
    k.Miktar = d.Adet;
    k.OlcuBirimiKoduDonusmus = d.BirimKodu();
    k.ToplamVergiTutari = d.KdvTutar;
    k.BirimFiyat = d.BirimFiyat;
    k.Tutar = d.AraToplam;
    // The line total after discount is also the tax base, so both fields must come from AraToplam.
    k.VergiMatrahi = d.AraToplam;
    Vergi v;
    v.Matrah = d.AraToplam;
    v.VergiOrani = d.KdvOran;
    v.HesaplananVergiTutari = d.KdvTutar;
    // Each line carries exactly one tax entry, always VAT with code 15, unlike the invoice's
    // subtotals, whose codes come from the VAT breakdown.
    v.VergiTipi = VergiTipi { 15, u"Katma Değer Vergisi"_s, u"KDV"_s };
    v.VergiMuafiyetIstisnaAciklamasi = d.KdvsizlikNedeni;
    k.Vergiler = QList<Vergi> { v };
    FiyatRevizyon discount;
    // The amount before any discount. With 10 units at 5, AraToplam 45 and IndirimOran 10, gross
    // is 50 and the block says discount, Tutar 5, Oran 10. With AraToplam 55 and IndirimOran -10
    // it says increase, again with Tutar 5 and Oran 10.
    const double gross = d.BirimFiyat * d.Adet;
    discount.Artirim = d.IndirimOran < 0;
    discount.Tutar = std::abs(gross - d.AraToplam);
    discount.Oran = std::abs(d.IndirimOran);
    discount.UygulananTutar = gross;
    // Set for every line, even one without a discount, whose Tutar and Oran are then 0 when price
    // times quantity equals the line total.
    k.IskontoArtirim = discount;
    k.Aciklama = d.UrunAdi;
    k.Not_ = d.Aciklama;
    k.MalHizmetAdi = d.UrunAdi;
    k.Marka = d.Marka;
    k.Model = d.Model;
    k.AliciTanimlama = d.AliciKodu;
    k.SaticiTanimlama = d.SaticiKodu;
    k.UreticiTanimlama = d.UreticiKodu;
    return k;
}

// Copies a party of the service into an engine firm. Missing fields become empty text, so whatever
// the firm held in these fields before is overwritten.
void fillFirma(TEFFirmaBilgi &f, const Mukellef &m)
{
    const QString adi = m.Adi.value_or(QString());
    // Only the exact type "TUZEL" marks a firm, whose name is all in Adi. A party of any other
    // type, or of none, is named by Adi and Soyadi joined with a blank.
    f.Unvani = m.Tipi.value_or(QString()) == u"TUZEL"_s ? adi
                                                        : adi + u' ' + m.Soyadi.value_or(QString());
    f.VergiDairesi = m.VergiDairesi.value_or(QString());
    f.setVergiNosu(m.KimlikNO.value_or(QString()));
    f.KapiNo = m.IcKapiNo.value_or(QString());
    f.Cadde = m.Sokak.value_or(QString());
    f.Bina = m.BinaAdi.value_or(QString());
    f.BinaNo = m.BinaNo.value_or(QString());
    f.Ilce = m.Ilce.value_or(QString());
    f.Sehir = m.Sehir.value_or(QString());
    f.PostaKodu = m.PostaKodu.value_or(QString());
    f.WebAdres = m.WebSitesi.value_or(QString());
    f.Telefon = m.Telefon.value_or(QString());
    f.Faks = m.FaxNo.value_or(QString());
    f.EMail = m.EMail.value_or(QString());
    f.Sube = m.Sube.value_or(QString());
}

// Credentials travel only over TLS, except to this computer.
void requireTls(const QString &endpoint)
{
    const QUrl url(endpoint);
    const QString host = url.host().toLower();
    // QUrl gives an IPv6 host without its brackets, so "::1" is the form to compare with. Only
    // these exact names count as local; another name for the same computer needs https.
    const bool local = host == u"127.0.0.1"_s || host == u"localhost"_s || host == u"::1"_s;
    // An empty or unreadable address has neither the https scheme nor a local host, so it is
    // refused here as well.
    if (url.scheme().toLower() != u"https"_s && !local)
        throw vp::EfError(u"Edoksis servis adresi güvenli değil (https olmalı): "_s + endpoint);
}

} // namespace

QString TEFaturaEdokSis::testHostKey() { return u"Edoksis Test Sunucusu"_s; }
// A bare host name: GetEFaturaService and the constructor put the scheme in front and the service
// path behind it. A value entered in the settings must have the same form.
QString TEFaturaEdokSis::testHostDefault() { return u"efaturatest.edoksis.net"_s; }
QString TEFaturaEdokSis::namespaceKey() { return u"Edoksis Servis Namespace"_s; }
// An XML namespace is an identifier compared as text, not an address that is opened, so its scheme
// has nothing to do with requireTls. Changing even one character gives different element names and
// a different SOAPAction.
QString TEFaturaEdokSis::namespaceDefault() { return u"http://efatura.edoksis.net"_s; }
QString TEFaturaEdokSis::testGonderenUnvanKey() { return u"Edoksis Test Gonderen Unvan"_s; }
QString TEFaturaEdokSis::testGonderenUnvanDefault() { return u"Edoksis Test Gönderici A.Ş."_s; }
QString TEFaturaEdokSis::testGonderenPostaKutusuKey()
{
    return u"Edoksis Test Gonderen Posta Kutusu"_s;
}
QString TEFaturaEdokSis::testGonderenPostaKutusuDefault()
{
    return u"urn:mail:defaultgb@edoksis.net"_s;
}
QString TEFaturaEdokSis::testAliciUnvanKey() { return u"Edoksis Test Alici Unvan"_s; }
QString TEFaturaEdokSis::testAliciUnvanDefault() { return u"Edoksis Test Alıcı A.Ş."_s; }
QString TEFaturaEdokSis::testAliciPostaKutusuKey() { return u"Edoksis Test Alici Posta Kutusu"_s; }
QString TEFaturaEdokSis::testAliciPostaKutusuDefault()
{
    return u"urn:mail:defaultpk@edoksis.net"_s;
}

TEFaturaEdokSis::TEFaturaEdokSis()
{
    // The defaults of the engine's test settings (over TLS, like every address that receives
    // the credentials); the test accounts themselves are entered there.
    m_testGelenWsdl = m_testGidenWsdl
        = u"https://"_s + testHostDefault() + u"/FaturaService.asmx?WSDL"_s;
    // Both default test numbers have ten digits, so isPerson takes the test parties for firms and
    // their names go out whole as "TUZEL".
    m_testAliciVKN = u"1234567801"_s;
    m_testGonderenVKN = u"1234567802"_s;
    m_uygulamaYanitiAlModu = true;
}

TEFaturaEdokSis::~TEFaturaEdokSis() = default;

QString TEFaturaEdokSis::EntegratorAdi() const { return u"Edoksis"_s; }

// Makes a service ready for calls, new for every operation, so changed settings take effect with
// the next one. Throws when an address is not allowed; callers that want this as an error text
// must call it inside their try block.
std::unique_ptr<FaturaServiceSoap> TEFaturaEdokSis::GetEFaturaService()
{
    const QString test = u"https://"_s + ReadSetting(testHostKey(), testHostDefault()).trimmed()
        + u"/FaturaService.asmx?WSDL"_s;
    const QString address
        = vp::efServiceAddress(*this, WsdlAdres, vp::EfEmptyAddress::TestOnly, test);
    // Checked before the client is given the address, so that no request is made to one that is
    // refused.
    requireTls(address);
    auto service = std::make_unique<FaturaServiceSoap>(
        ReadSetting(namespaceKey(), namespaceDefault()).trimmed());
    // The client is made on the description inside the service object. Moving the unique_ptr on
    // return does not move that object, so the description stays where the client expects it.
    auto client = CreateFaturaRio(service->description());
    client->setWsdlLocation(address, kFaturaService, kFaturaServiceSoap);
    // The endpoint is a separate address from that of the WSDL, and it is the one that the
    // requests with the password use. It is known only after setWsdlLocation, hence this second
    // check.
    requireTls(client->endpoint());
    service->setClient(std::move(client));
    return service;
}

// Makes the account block from the current user name and password. Without withSistem the first
// argument is ignored and Sistem stays unset, so the element is left out and not sent empty.
Kimlik TEFaturaEdokSis::kimlik(const QString &sistem, bool withSistem) const
{
    Kimlik k;
    k.Kullanici = UserName;
    k.Sifre = Password;
    if (withSistem)
        k.Sistem = sistem;
    return k;
}

// Sends one invoice in an envelope of its own. Returns null only when the base class gives no
// result; otherwise a failure of any later step ends up in HataMesaji and is logged. F can be
// changed: it receives a UUID if it had none.
std::unique_ptr<TEFBelgeResult> TEFaturaEdokSis::FaturaGonder(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::FaturaGonder(F);
    if (!result)
        return nullptr;
    // Covers building the records as well as the call, since a non-numeric tax code or a refused
    // address also throws.
    try {
        auto service = GetEFaturaService();
        // Must come before the records are built, because they copy the UUID. It is stored in the
        // invoice itself, so a second attempt with the same object sends the same ETTN.
        if (F.UUID().isEmpty())
            F.setUUID(vp::NewGuidString());
        // Test mode sends the test parties; the engine's invoice keeps its own.
        TEFFirmaBilgi sender = F.GonderenFirma;
        // Both parties are copies, which is what lets test mode replace their fields below without
        // touching the invoice.
        TEFFirmaBilgi receiver = F.AliciFirma;
        if (TestMode) {
            sender.setVergiNosu(TestGonderenVKN());
            sender.Unvani = ReadSetting(testGonderenUnvanKey(), testGonderenUnvanDefault());
            sender.PostaKutusu
                = ReadSetting(testGonderenPostaKutusuKey(), testGonderenPostaKutusuDefault());
            receiver.setVergiNosu(TestAliciVKN());
            receiver.Unvani = ReadSetting(testAliciUnvanKey(), testAliciUnvanDefault());
            receiver.PostaKutusu
                = ReadSetting(testAliciPostaKutusuKey(), testAliciPostaKutusuDefault());
        }
        const Mukellef gonderen = senderParty(sender);
        const Taraf alici = receiverParty(receiver);
        ZarfGonderGirdi girdi;
        // Sistem is the sender's mailbox, read after the test replacement, so in test mode it is
        // the test mailbox.
        girdi.Kimlik = kimlik(sender.PostaKutusu, true);
        // The envelope takes the invoice's UUID as its own ETTN, which works because an envelope
        // sent here holds exactly one invoice.
        girdi.Zarf = GidenZarf { F.UUID(), gonderen, alici };
        GidenFaturaComplex complex;
        complex.Fatura = invoiceRecord(F, gonderen, alici);
        QList<GidenFaturaKalemi> lines;
        // Raised before use, so the first line gets number 1.
        int n = 0;
        for (const TEFFaturaDetay &d : F.FaturaDetaylari())
            lines << lineRecord(d, ++n);
        complex.Kalemler = lines;
        girdi.Faturalar = QList<GidenFaturaComplex> { complex };
        const ZarfGonderCikti answer = service->ZarfGonder(girdi);
        if (answer.basarili())
            result->ReferansNo = girdi.Zarf->ZarfETTN;
        else
            result->HataMesaji = refusalText(answer);
    } catch (const std::exception &e) {
        result->HataMesaji = vp::efCallErrorText(e);
    }
    ShowProgress(
        result->HataMesaji.isEmpty() ? u"(Gönderildi)"_s : u"Hata :"_s + result->HataMesaji, true);
    // Runs after the try block, so refused and failed attempts are logged too.
    LogFaturaGonder(F, *result);
    return result;
}

// Builds an engine invoice from an incoming head and its lines. A missing optional field becomes
// empty text or leaves the engine's default in place; nothing here rejects an incomplete record.
std::unique_ptr<TEFFatura> TEFaturaEdokSis::BuildFatura(
    const GelenFatura &r, const QList<GelenFaturaKalemi> &kalemler)
{
    auto F = std::make_unique<TEFFatura>();
    if (r.Alici)
        fillFirma(F->AliciFirma, *r.Alici);
    if (r.Satici)
        fillFirma(F->GonderenFirma, *r.Satici);
    const QString senaryo = r.Senaryo.value_or(QString()).trimmed();
    // The position in this list is cast straight to TEFFaturaTur, so the order must match the
    // enumerators' values. "ticarifatura" is found at 1 after toUpper and becomes the enumerator
    // with value 1.
    const QStringList scenarios { u"TEMELFATURA"_s, u"TICARIFATURA"_s, u"YOLCUBERABERFATURA"_s,
        u"EARSIVFATURA"_s };
    const qsizetype at = scenarios.indexOf(senaryo.toUpper());
    // A scenario of none of the four names is taken for a basic invoice.
    F->FaturaTuru = at < 0 ? TEFFaturaTur::TEMELFATURA : static_cast<TEFFaturaTur>(at);
    F->EFaturaNo = r.FaturaNo.value_or(QString());
    F->setUUID(r.FaturaETTN);
    F->Tarih = r.FaturaDuzenlemeZamani;
    for (const FaturaDokumanlari &d : r.Dokumanlar.value_or(QList<FaturaDokumanlari>())) {
        if (d.BelgeTipi.value_or(QString()).toUpper() != u"XSLT"_s)
            continue;
        QString xslt = QString::fromUtf8(
            QByteArray::fromBase64(d.DokumanBASE64.value_or(QString()).toLatin1()))
                           .trimmed();
        // Drops one stray character in front of the markup: "x<xsl" becomes "<xsl". The size test
        // keeps at(1) within the string.
        if (xslt.size() > 1 && xslt.at(1) == u'<')
            xslt.remove(0, 1);
        // Each XSLT attachment overwrites the one before it, so the last in the list wins.
        F->XSLT = xslt;
    }
    // Every type the engine knows is taken by its name; any other text is a return.
    const QString tip = r.FaturaTipi.value_or(QString()).trimmed();
    F->FaturaTipi = vp::faturaTipFromName(tip).value_or(TEFFaturaTip::IADE);
    const QString doviz = r.BelgeParaBirimiKoduDonusmus.value_or(QString()).trimmed();
    // The engine names the lira TRL, so "TRY" is matched here in any letter case and other codes
    // go through DovizFromText. A negative result means no match, and the invoice then keeps its
    // default currency.
    const int currency = doviz.compare(u"TRY"_s, Qt::CaseInsensitive) == 0
        ? int(TEFDovizCins::TRL)
        : TEFFatura::DovizFromText(doviz);
    if (currency >= 0)
        F->Doviz = static_cast<TEFDovizCins>(currency);
    if (r.OdemeKuru) {
        F->DovizKuru = r.OdemeKuru->DovizKuru;
        F->KurTarihi = r.OdemeKuru->KurTarihi;
    }
    QString notes;
    // Every note ends with a carriage return, the last one included: "a" and "b" become "a\rb\r".
    for (const QString &note : r.Notlar.value_or(QStringList()))
        notes += note + u'\r';
    F->Aciklama = notes;
    for (const GelenFaturaKalemi &k : kalemler) {
        TEFFaturaDetay d;
        d.UrunAdi = k.MalHizmetAdi.value_or(QString());
        d.Marka = k.Marka.value_or(QString());
        d.Model = k.Model.value_or(QString());
        d.AliciKodu = k.AliciTanimlama.value_or(QString());
        d.SaticiKodu = k.SaticiTanimlama.value_or(QString());
        d.UreticiKodu = k.UreticiTanimlama.value_or(QString());
        d.Aciklama = k.Aciklama.value_or(QString());
        d.Adet = k.Miktar;
        d.Birim = static_cast<TEFBirimCins>(
            TEFFaturaDetay::BirimFromText(k.OlcuBirimiKoduDonusmus.value_or(QString())));
        d.BirimFiyat = k.BirimFiyat;
        d.KdvTutar = k.ToplamVergiTutari;
        // The rates of all taxes on the line are added up, in keeping with KdvTutar, which is the
        // line's total tax. Rates of 8 and 10 give 18; a line without taxes gives 0.
        double rate = 0;
        for (const Vergi &v : k.Vergiler.value_or(QList<Vergi>()))
            rate += v.VergiOrani;
        d.KdvOran = rate;
        // Only a discount supplies a rate. An increase or a missing block gives 0, while its
        // effect remains in AraToplam.
        d.IndirimOran = k.IskontoArtirim && !k.IskontoArtirim->Artirim ? k.IskontoArtirim->Oran : 0;
        d.AraToplam = k.Tutar;
        F->AddFaturaDetay(d);
    }
    F->Toplam = r.ToplamTutar;
    F->KdvTutar = r.ToplamVergiTutari;
    F->GenelToplam = r.ToplamTutarVergiDahil;
    // Net and discount are derived, so the amounts above must be set first. With a total of 100,
    // tax 18 and 108 with tax, net is 90 and the discount 10. If increases outweigh the discounts,
    // Indirim comes out negative.
    F->NetToplam = F->GenelToplam - F->KdvTutar;
    F->Indirim = F->Toplam - F->NetToplam;
    return F;
}

// Fetches incoming invoices for one tax number. The connection and the call happen before the try
// block, so their exceptions reach the caller; a refusal or an error while reading the records is
// only shown as progress.
void TEFaturaEdokSis::FaturaAl(const QString &VKN, const QString &SonAlinanBelgeNo,
    TEFFaturaListesi &AFaturalar, bool ShowDialog)
{
    auto service = GetEFaturaService();
    GelenFaturaListelemeGirdi girdi;
    girdi.Kimlik = kimlik();
    Mukellef m;
    m.KimlikNO = VKN;
    girdi.Mukellef = m;
    ShowProgress(u"Faturalar sorgulanıyor...<Edoksis>"_s);
    const GelenFaturaListelemeCikti answer = service->GelenFaturaListeleme(girdi);
    try {
        if (!answer.basarili()) {
            ShowProgress(refusalText(answer));
            return;
        }
        // Cleared only once the service has accepted the query, so a refused one leaves the
        // invoices gathered earlier in place.
        ClearGelenFaturalar();
        for (const GelenFaturaListelemeYapisi &item : answer.Faturalar) {
            const GelenFatura record = item.Fatura.value_or(GelenFatura());
            ShowProgress(record.FaturaNo.value_or(QString()) + u" nolu fatura alınıyor"_s);
            auto F = BuildFatura(record, item.Kalemler);
            F->EFaturaNo = record.FaturaNo.value_or(QString());
            F->Tarih = record.FaturaDuzenlemeZamani;
            F->setUUID(record.FaturaETTN);
            // status() later asks by this envelope ETTN, so without it the state of the invoice
            // could not be queried.
            F->EntRefNo = item.ZarfETTN;
            AddGelenFatura(std::move(F));
            ShowProgress(u"  (Alındı)"_s, true);
        }
        // Runs after every record has been added. If a record throws, this call is skipped, though
        // the invoices added before it stay in the engine's list.
        TEFaturaEntegratorBase::FaturaAl(VKN, SonAlinanBelgeNo, AFaturalar, ShowDialog);
    } catch (const std::exception &e) {
        ShowProgress(vp::efCallErrorText(e));
    }
}

// Confirms one invoice as received, naming it by its ETTN. A refusal is returned in HataMesaji,
// while exceptions from the connection or the call go to the caller.
std::unique_ptr<TEFBelgeResult> TEFaturaEdokSis::FaturaAlindi(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::FaturaAlindi(F);
    FaturaAlindiGirdi girdi;
    girdi.FaturaETTN = F.UUID();
    girdi.Kimlik = kimlik(F.GonderenFirma.PostaKutusu, true);
    auto service = GetEFaturaService();
    const FaturaAlindiCikti answer = service->FaturaAlindi(girdi);
    // The answer carries no reference of its own, so a fixed text marks success.
    if (answer.basarili())
        result->ReferansNo = u"Ok"_s;
    else
        result->HataMesaji = refusalText(answer);
    return result;
}

// The common body of both status queries; outgoing picks the base method and how the code is
// interpreted. The question is put by EntRefNo, the envelope's ETTN, so that must be set on the
// invoice. Errors are returned in HataMesaji, and the result is logged in either case.
std::unique_ptr<TEFBelgeDurumResult> TEFaturaEdokSis::status(TEFFatura &F, bool outgoing)
{
    auto result = outgoing ? TEFaturaEntegratorBase::GidenFaturaDurum(F)
                           : TEFaturaEntegratorBase::GelenFaturaDurum(F);
    TEFBelgeDurumResult &r = *result;
    try {
        auto service = GetEFaturaService();
        FaturaSorgulamaGirdi girdi;
        girdi.ZarfETTN = F.EntRefNo;
        girdi.Kimlik = kimlik();
        const FaturaSorgulamaCikti answer = service->FaturaSorgulama(girdi);
        if (!answer.basarili()) {
            r.HataMesaji = refusalText(answer);
            // A refused query about an incoming invoice also sets the answer state; for an
            // outgoing one it is left as the base class gave it.
            if (!outgoing)
                r.YanitDurumu = TEFaturaYanit::KendineSor;
            ShowProgress(u"Hata:"_s + r.HataMesaji, true);
        } else {
            bool ok = false;
            const QString text = answer.Durum.value_or(QString()).trimmed();
            const int code = text.toInt(&ok);
            // The exception is caught below, so a state that can't be read becomes an error text
            // and Durum is not set from it.
            if (!ok)
                throw vp::EfError(u"Edoksis servisinin verdiği durum bir sayı değil: "_s + text);
            r.BelgeNo = F.EntRefNo;
            if (!outgoing) {
                // Incoming invoices keep the service's own explanation, while outgoing ones get
                // the engine's text for the code.
                r.Aciklama = answer.Aciklama.value_or(QString());
                ShowProgress(r.BelgeNo, true);
                r.Durum = vp::EnvelopeStatusToDurum(code);
            } else {
                r.Durum = vp::EnvelopeStatusToDurum(code);
                r.Aciklama = vp::EnvelopeStatusText(code);
                ShowProgress(r.BelgeNo, true);
                QString note;
                // A delivered invoice of a profile that is never answered is accepted; an
                // envelope that is merely uploaded, or was refused, keeps its state.
                const bool delivered = r.Durum == TEFaturaDurum::efdrmGönderildi
                    || r.Durum == TEFaturaDurum::efdrmKabulEdildi;
                // Compares by the order of the TEFaturaDurum enumerators: states up to and
                // including efdrmBeklemede leave the answer state alone. Reordering that enum
                // would change the result here.
                if (r.Durum > TEFaturaDurum::efdrmBeklemede) {
                    // Example: a delivered TEMELFATURA ends as accepted with answer Kabul, while a
                    // delivered TICARIFATURA keeps its state and gets KendineSor, as the buyer may
                    // still answer it.
                    if (delivered
                        && (F.FaturaTuru == TEFFaturaTur::TEMELFATURA
                            || F.FaturaTuru == TEFFaturaTur::EARSIVFATURA)) {
                        r.Durum = TEFaturaDurum::efdrmKabulEdildi;
                        r.YanitDetayi = u"Fatura yanıtı gerekmiyor."_s;
                        r.YanitDurumu = TEFaturaYanit::Kabul;
                        r.GonderimDurumu = 3;
                        note = u"Fatura ticari değil"_s;
                    } else {
                        r.YanitDurumu = TEFaturaYanit::KendineSor;
                    }
                }
                r.UUID = F.EntRefNo;
                r.ReferansNo = F.EntRefNo;
                ShowProgress(r.DurumText() + u"-"_s + r.Aciklama, true);
                if (!note.isEmpty()) {
                    ShowProgress(note + u" - "_s + r.YanitTarihi, true);
                    ShowProgress(u"Alıcı Notu : "_s + r.YanitDetayi, true);
                }
            }
        }
    } catch (const std::exception &e) {
        r.HataMesaji = vp::efCallErrorText(e);
        ShowProgress(u"Hata:"_s + r.HataMesaji, true);
    }
    LogFaturaDurum(r);
    return result;
}

std::unique_ptr<TEFBelgeDurumResult> TEFaturaEdokSis::GidenFaturaDurum(TEFFatura &F)
{
    return status(F, true);
}

std::unique_ptr<TEFBelgeDurumResult> TEFaturaEdokSis::GelenFaturaDurum(TEFFatura &F)
{
    return status(F, false);
}

// Fetches the answers to sent invoices and adds one engine object per answered document. As in
// FaturaAl, failures of the connection or the call reach the caller, and later ones are shown as
// progress.
void TEFaturaEdokSis::UygulamaYanitiAl(
    const QString &VKN, const QString &Unused, TEFUygulamaYanitiListesi &AYanitlar, bool ShowDialog)
{
    auto service = GetEFaturaService();
    UygulamaYanitiListelemeGirdi girdi;
    girdi.Kimlik = kimlik();
    Mukellef m;
    m.KimlikNO = VKN;
    girdi.Mukellef = m;
    ShowProgress(u"Uygulama yanıtları sorgulanıyor..."_s);
    const UygulamaYanitiListelemeCikti answer = service->UygulamaYanitiListeleme(girdi);
    try {
        if (!answer.basarili()) {
            ShowProgress(refusalText(answer));
            return;
        }
        // Done after the refusal check, so the responses gathered earlier survive a refused query.
        ClearGelenYanitlar();
        for (const UygulamaYaniti &response : answer.UygulamaYanitlari) {
            // A response that covers three documents yields three objects, all with the same
            // YanitETTN but each with its own invoice reference.
            for (const BelgeYaniti &item : response.BelgeYanitlari) {
                const QString reference = item.ReferansBelgeNo.value_or(QString());
                std::unique_ptr<TEFFatura> invoice;
                // The handler is optional and may find nothing, so invoice can be null from here
                // on and has to be tested before use.
                if (OnGetFaturaByUUID)
                    OnGetFaturaByUUID(reference, invoice);
                ShowProgress(reference + u" nolu yanıt alınıyor"_s);
                auto y = std::make_unique<TEFUygulamaYanıtı>();
                y->YanitETTN = response.BelgeETTN;
                y->FaturaUUID = reference;
                y->FaturaTarihi = item.ReferansBelgeTarihi;
                y->FirmaUnvani
                    = response.Alici ? response.Alici->Adi.value_or(QString()) : QString();
                y->YanitTarihi = response.OlusturmaZamani;
                QString texts;
                const Yanit tekil = item.TekilYanit.value_or(Yanit());
                for (const QString &t : tekil.Aciklamalar)
                    texts += t + u'\r';
                y->Aciklama = texts;
                const QString code = tekil.YanitKodu.value_or(QString()).trimmed();
                // A system response and not the buyer's decision, so the authority's name replaces
                // the firm's name set above.
                if (code == u"S_APR"_s) {
                    y->FirmaUnvani = kGib;
                    // Both lists are tested before first() is called, which must not be used on an
                    // empty list. Only the first answer of the first line is looked at.
                    const bool hasLine = !item.YanitSatirlari.isEmpty()
                        && !item.YanitSatirlari.first().Yanitlar.isEmpty();
                    // A system response without a line carries no code: it stays as it came.
                    if (hasLine) {
                        const QString lineCode = item.YanitSatirlari.first()
                                                     .Yanitlar.first()
                                                     .YanitKodu.value_or(QString())
                                                     .trimmed();
                        bool ok = false;
                        const int value = lineCode.toInt(&ok);
                        // This ends the whole run, not just this response: the catch is outside
                        // the loops, so the remaining responses and the base class call are
                        // skipped.
                        if (!ok)
                            throw vp::EfError(
                                u"Edoksis sistem yanıtının kodu bir sayı değil: "_s + lineCode);
                        // With code 1200 a basic or e-archive invoice is accepted at once, since
                        // nobody answers it. Any other profile, or an invoice that was not found,
                        // is marked as delivered and waiting for an answer. Other codes set
                        // neither field and leave just SistemYaniti and the text.
                        if (value == 1200) {
                            const bool basic = invoice
                                && (invoice->FaturaTuru == TEFFaturaTur::TEMELFATURA
                                    || invoice->FaturaTuru == TEFFaturaTur::EARSIVFATURA);
                            y->FaturaYaniti
                                = basic ? TEFaturaYanit::Kabul : TEFaturaYanit::Bekleniyor;
                            y->FaturaDurum = basic ? TEFaturaDurum::efdrmKabulEdildi
                                                   : TEFaturaDurum::efdrmGönderildi;
                        }
                        y->SistemYaniti = value;
                        // Replaces the explanations collected above with the engine's text for the
                        // code.
                        y->Aciklama = vp::EnvelopeStatusText(value);
                    }
                } else if (code == u"RED"_s) {
                    y->FaturaYaniti = TEFaturaYanit::Red;
                    y->FaturaDurum = TEFaturaDurum::efdrmRedEdildi;
                } else if (code == u"KABUL"_s) {
                    y->FaturaYaniti = TEFaturaYanit::Kabul;
                    y->FaturaDurum = TEFaturaDurum::efdrmKabulEdildi;
                } else {
                    y->FaturaDurum = vp::EnvelopeStatusToDurum(y->SistemYaniti);
                }
                // Hands the invoice over, which leaves the local pointer null, so its profile has
                // to be read before this point.
                y->Fatura = std::move(invoice);
                AddGelenYanit(std::move(y));
                ShowProgress(u"  (Alındı)"_s, true);
            }
        }
        TEFaturaEntegratorBase::UygulamaYanitiAl(VKN, Unused, AYanitlar, ShowDialog);
    } catch (const std::exception &e) {
        ShowProgress(vp::efCallErrorText(e));
    }
}

// Confirms one response as received, by the response's own ETTN and not the invoice's. It works
// like FaturaAlindi, except that the account block carries no Sistem.
std::unique_ptr<TEFBelgeResult> TEFaturaEdokSis::UygulamaYanitiAlindi(TEFUygulamaYanıtı &Y)
{
    auto result = TEFaturaEntegratorBase::UygulamaYanitiAlindi(Y);
    UygulamaYanitiAlindiGirdi girdi;
    girdi.UygulamaYanitiETTN = Y.YanitETTN;
    girdi.Kimlik = kimlik();
    auto service = GetEFaturaService();
    const UygulamaYanitiAlindiCikti answer = service->UygulamaYanitiAlindi(girdi);
    if (answer.basarili())
        result->ReferansNo = u"Ok"_s;
    else
        result->HataMesaji = refusalText(answer);
    return result;
}

// Sends the buyer's decision on an incoming invoice. Returns null only when the base class gives
// no result; exceptions become HataMesaji, and the outcome is logged either way.
std::unique_ptr<TEFBelgeResult> TEFaturaEdokSis::FaturaCevap(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::FaturaCevap(F);
    if (!result)
        return nullptr;
    try {
        TekilCevapGirdi girdi;
        girdi.FaturaETTN = F.UUID();
        girdi.Kimlik = kimlik(F.GonderenFirma.PostaKutusu, true);
        const TEFUygulamaYanit &yanit = F.UygulamaYaniti();
        girdi.Aciklama = yanit.UygulamaYanitiNotu;
        // The engine's RET travels as "RED", the same word that UygulamaYanitiAl reads back. Any
        // other code leaves Cevap unset, so the element is not sent.
        if (yanit.YanitKodu == TEFUygulamaYaniti::KABUL)
            girdi.Cevap = u"KABUL"_s;
        else if (yanit.YanitKodu == TEFUygulamaYaniti::RET)
            girdi.Cevap = u"RED"_s;
        auto service = GetEFaturaService();
        const CevapCikti answer = service->CevapVer(girdi);
        if (answer.basarili()) {
            result->ReferansNo = u"başarılı"_s;
        } else {
            result->HataMesaji = refusalText(answer);
            ShowProgress(u"Hata:"_s + result->HataMesaji, true);
        }
    } catch (const std::exception &e) {
        result->HataMesaji = vp::efCallErrorText(e);
        ShowProgress(u"Hata:"_s + result->HataMesaji, true);
    }
    LogFaturaCevap(F, *result);
    return result;
}

// Fetches the registered users, passing KayitTarihi on as the query time. Exceptions reach the
// caller.
void TEFaturaEdokSis::KayitliKullanicilar(
    TEFKayitliKullaniciListesi &AListe, const QDateTime &KayitTarihi)
{
    ShowProgress(u"Kullanıcı listesi talep ediliyor..."_s);
    auto service = GetEFaturaService();
    EFaturaFirmalariGirdi girdi;
    girdi.SorgulamaZamani = KayitTarihi;
    girdi.Kimlik = kimlik();
    const EFaturaFirmalariCikti answer = service->EFaturaFirmalari(girdi);
    if (!answer.basarili()) {
        ShowProgress(u"Hata :"_s + refusalText(answer), true);
        return;
    }
    // Collected in a local list and assigned at the end, so AListe keeps its old content when the
    // service refuses or a call throws.
    TEFKayitliKullaniciListesi list;
    for (const EFaturaFirma &f : answer.Firmalar) {
        TEFKayitliKullanici k;
        k.Etiket = f.Alias.value_or(QString());
        // Letter case and surrounding blanks don't matter: " Kamu " counts as a public body. A
        // missing type does not.
        k.KamuKurulusu = f.Type_.value_or(QString()).trimmed().toUpper() == u"KAMU"_s;
        k.KayitZamani = f.RegisterTime;
        k.Unvani = f.Title.value_or(QString());
        k.VergiTcKimlikNo = f.Identifier.value_or(QString());
        list.append(k);
    }
    AListe = list;
    ShowProgress(u"Toplam "_s + QString::number(list.size()) + u" adet kullanıcı bulundu"_s);
}

// Makes no call to the service. False here means that the question can't be put, not that the
// number is unregistered, so callers must not draw the latter from it.
bool TEFaturaEdokSis::KayitliKullaniciMi(const QString &VKN)
{
    ShowProgress(VKN + u" için kayıtlı kullanıcı sorgusu Edoksis servisinde yapılamaz."_s);
    return false;
}
