/*
 * Sends, queries, answers, cancels and fetches Turkish e-invoices through the TurkKEP SOAP
 * service, filling the engine's result objects on the way. The free functions at the top turn
 * invoice data into the service's value names and elements for `BuildInvoice`. Operations get a
 * fresh client from `GetEFaturaService`, which logs in when `m_token` is empty, and then pass that
 * shared token along, so the service must be obtained before the token is read. Errors go through
 * `failed`, which drops an expired token so that the next operation logs in again.
 */
#include "einvoice/integrators/turkkep/tefaturaturkkep.h"

#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/integratorframe.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "platform/soap/soapclient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace vp::turkkep;

namespace {

// Appended to the bare host name from the settings when the constructor builds the test address,
// so it has to begin with a slash.
const QString kTestPath = u"/EFaturaEntegrasyon2.asmx?wsdl"_s;
const QString kSendFailed = u"Fatura gönderilirken bir hata oluştu."_s;

QString dateTimeText(const QDateTime &t) { return t.toString(u"dd.MM.yyyy HH:mm:ss"_s); }

using vp::soap::SoapElement;

QString dec(double v) { return vp::soap::xsdDecimal(v); }
QString boolean(bool v) { return vp::soap::xsdBoolean(v); }
QString stamp(const QDateTime &t) { return vp::soap::xsdDateTime(t); }

// Leaves an empty value out of the request, whereas a plain `add` with an empty string still
// writes the element. Use `opt` for optional members and `add` where the element has to be
// present.
void opt(SoapElement &e, const QString &name, const QString &value)
{
    if (!value.isEmpty())
        e.add(name, value);
}

// Maps a unit to the service's quantity type by the first table row whose text matches apart from
// the case of a to z. "kutu" gives "Kutu"; a unit that is not in the table gives "None".
QString quantityType(const QString &unit)
{
    static const QList<QPair<QString, QString>> table = { { u"NIU"_s, u"Adet"_s },
        { u"PK"_s, u"Paket"_s }, { u"Kutu"_s, u"Kutu"_s }, { u"KG"_s, u"KG"_s },
        { u"Litre"_s, u"Litre"_s }, { u"M"_s, u"M"_s }, { u"CM"_s, u"CM"_s },
        { u"CM3"_s, u"CM3"_s }, { u"CL"_s, u"CL"_s }, { u"GR"_s, u"GR"_s }, { u"MM"_s, u"MM"_s },
        { u"ML"_s, u"ML"_s }, { u"M2"_s, u"M2"_s }, { u"M3"_s, u"M3"_s }, { u"KM"_s, u"KM"_s },
        { u"KWH"_s, u"KWH"_s }, { u"Ton"_s, u"Ton"_s }, { u"kJ"_s, u"kJ"_s },
        { u"Rulo"_s, u"Rulo"_s }, { u"Dakika"_s, u"Dakika"_s }, { u"Saat"_s, u"Saat"_s },
        { u"Saniye"_s, u"Saniye"_s }, { u"Ay"_s, u"Ay"_s }, { u"Yıl"_s, u"Yil"_s },
        { u"Gün"_s, u"Gun"_s }, { u"NetTon"_s, u"NetTon"_s } };
    // Only the letters a to z are upper-cased, as the service's table is compared.
    const auto upper = [](QString t) {
        // `toUpper` would also change the Turkish letters: it turns the dotless ı into I, so "YIL"
        // would then match "Yıl". Here "Yıl" becomes "YıL" and the two stay different.
        for (QChar &c : t)
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - 32);
        return t;
    };
    const QString wanted = upper(unit);
    for (const auto &[text, type] : table)
        if (upper(text) == wanted)
            return type;
    return u"None"_s;
}

// Turns a tax code into the service's tax type; an unknown code gives "None" instead of an error.
QString taxType(const QString &code)
{
    const QString c = code.trimmed();
    if (c == u"0015"_s)
        return u"KDVGercek"_s;
    if (c == u"4080"_s)
        return u"OIV"_s;
    if (c == u"9015"_s)
        return u"KDVTEVKIFAT"_s;
    bool ok = false;
    const int n = c.toInt(&ok);
    // The length test keeps padded codes out: "601" gives "Withholding_601", while "0601" also
    // parses as 601 but has four characters and ends as "None". `ok` rejects text that is not a
    // number.
    if (ok && c.size() == 3 && ((n >= 601 && n <= 623) || n == 650))
        return u"Withholding_"_s + c;
    return u"None"_s;
}

// Looks up the service's currency name. The code is taken by value because the old "TRL" is
// rewritten to "TRY" first, so both give "TurkishLira". The lookup is case-sensitive: "usd" is not
// found and gives "None".
QString currencyType(QString code)
{
    if (code == u"TRL"_s)
        code = u"TRY"_s;
    static const QHash<QString, QString> table
        = { { u"TRY"_s, u"TurkishLira"_s }, { u"EUR"_s, u"Euro"_s }, { u"USD"_s, u"USDollar"_s },
              { u"IRR"_s, u"IranianRial"_s }, { u"IQD"_s, u"IraqiDinar"_s }, { u"JPY"_s, u"Yen"_s },
              { u"GBP"_s, u"PoundSterling"_s }, { u"AUD"_s, u"AustralianDollar"_s },
              { u"CHF"_s, u"SwissFranc"_s }, { u"DKK"_s, u"DanishKrone"_s },
              { u"SEK"_s, u"SwedishKrona"_s }, { u"CAD"_s, u"CanadianDollar"_s },
              { u"KWD"_s, u"KuwaitiDinar"_s }, { u"NOK"_s, u"NorwegianKrone"_s },
              { u"SAR"_s, u"SaudiRiyal"_s }, { u"BGN"_s, u"BulgarianLev"_s },
              { u"RON"_s, u"NewRomanianLeu"_s }, { u"RUB"_s, u"RussianRuble"_s },
              { u"CNY"_s, u"YuanRenminbi"_s }, { u"PKR"_s, u"PakistanRupee"_s } };
    return table.value(code, u"None"_s);
}

// Writes one tax breakdown row, used both for a line's taxes and for the invoice totals; `name` is
// the element to create under `parent`. The exemption reason is written just when there is one.
void taxSubtotal(SoapElement &parent, const QString &name, const TEFKdvDetay &k)
{
    SoapElement &t = parent.add(name);
    t.add(u"TaxType"_s, taxType(k.Kodu));
    t.add(u"TaxableAmount"_s, dec(k.Tutar));
    t.add(u"TaxAmount"_s, dec(k.KdvTutar));
    t.add(u"CalculationSequenceNo"_s, QString::number(k.SiraNo));
    t.add(u"TaxPercent"_s, dec(k.KdvOran));
    opt(t, u"TaxExemptionReason"_s, k.KdvsizlikNedeni);
}

// Writes a buyer or seller. Whether it is a person or a company is judged by the length of the tax
// number alone: 11 characters is a person, as a Turkish identity number has, and 10 is a company
// tax number.
void party(SoapElement &parent, const QString &name, const TEFFirmaBilgi &f)
{
    SoapElement &p = parent.add(name);
    QString number = f.VergiNosu();
    // Spaces are removed before the length is taken; otherwise a number typed in groups would be
    // counted too long and the party would get the wrong type.
    number.remove(u' ');
    const bool person = number.size() == 11;
    opt(p, u"Name"_s, f.Unvani);
    p.add(u"IsPerson"_s, boolean(person));
    // Both valid lengths give "Ozel"; a number of another length, an empty one included, gives
    // "None" and is treated as a company below.
    p.add(u"PartyType"_s, number.size() == 11 || number.size() == 10 ? u"Ozel"_s : u"None"_s);
    opt(p, u"TaxOrIdNo"_s, number);
    if (!person)
        opt(p, u"CompanyName"_s, f.Unvani);
    opt(p, u"TradeRegistrationNo"_s, f.TicaretSicilNo);
    opt(p, u"MERSISNo"_s, f.MersisNo);
    if (person) {
        const QString title = f.Unvani.trimmed();
        // The last word of the title is the surname and what stands before it is the name: "AA BB
        // CC" gives "AA BB" and "CC". A title of one word becomes the surname, and the then empty
        // `PersonName` is left out. Trimming first guarantees that the surname is the very end of
        // `title`, which the `left` below relies on.
        const QString surname = title.section(u' ', -1, -1, QString::SectionSkipEmpty);
        opt(p, u"PersonName"_s, title.left(title.size() - surname.size()).trimmed());
        opt(p, u"PersonSurname"_s, surname);
    }
    opt(p, u"TaxOffice"_s, f.VergiDairesi);
    opt(p, u"Email"_s, f.EMail);
    opt(p, u"FaxNumber"_s, f.Faks);
    opt(p, u"PhoneNumber"_s, f.Telefon);
    opt(p, u"WebSite"_s, f.WebAdres);
    opt(p, u"City"_s, f.Sehir);
    opt(p, u"CitySubDivision"_s, f.Ilce);
    opt(p, u"Street"_s, f.Cadde);
    opt(p, u"BuildingName"_s, f.Bina);
    opt(p, u"BuildingNo"_s, f.BinaNo);
    opt(p, u"RoomNo"_s, f.KapiNo);
    opt(p, u"ZipCode"_s, f.PostaKodu);
    opt(p, u"Region"_s, f.Bolge);
    opt(p, u"Country"_s, f.Ulke);
}

// Replaces an unset or placeholder date by a usable one. `t` counts only when it is strictly later
// than midnight of 1 January 2000; an invalid date fails that test too, so the despatch and order
// dates fall back to the invoice's own date.
QDateTime laterThan2000(const QDateTime &t, const QDateTime &otherwise)
{
    return t > QDateTime(QDate(2000, 1, 1), QTime(0, 0)) ? t : otherwise;
}

} // namespace

namespace vp::turkkep {

// The default search window runs from the same time yesterday up to `now`; `FaturaAl` later
// extends the end to cover the whole last day.
TTurkKEPFaturaAlParams::TTurkKEPFaturaAlParams(const QDateTime &now)
    : BaslangicTarihi(now.addDays(-1))
    , BitisTarihi(now)
{
}

} // namespace vp::turkkep

// The text is the key under which the setting is stored. Changing it, or that of the other key
// methods below, makes `ReadSetting` miss values saved earlier and use the default.
QString TEFaturaTurkKEP::namespaceKey() { return u"TurkKEP Namespace"_s; }

// The closing slash matters: the SOAPAction is this text followed directly by the operation's
// name, with no separator added.
QString TEFaturaTurkKEP::namespaceDefault() { return u"http://tempuri.org/"_s; }

QString TEFaturaTurkKEP::testHostKey() { return u"TurkKEP Test Sunucusu"_s; }

QString TEFaturaTurkKEP::testHostDefault() { return u"efaturatest.turkkep.com.tr"_s; }

QString TEFaturaTurkKEP::testKullaniciAdiKey() { return u"TurkKEP Test Kullanici Adi"_s; }

QString TEFaturaTurkKEP::testKullaniciAdiDefault() { return u"test"_s; }

QString TEFaturaTurkKEP::testParolaKey() { return u"TurkKEP Test Parola"_s; }

QString TEFaturaTurkKEP::testParolaDefault() { return u"1234"_s; }

QString TEFaturaTurkKEP::testGonderenVknKey() { return u"TurkKEP Test Gonderen VKN"_s; }

QString TEFaturaTurkKEP::testGonderenVknDefault() { return u"1111111111"_s; }

QString TEFaturaTurkKEP::testAliciVknKey() { return u"TurkKEP Test Alici VKN"_s; }

QString TEFaturaTurkKEP::testAliciVknDefault() { return u"2222222222"_s; }

// The service's message for a session that is no longer valid. It is searched for as part of an
// error text in `failed` and in `QueryOutgoingStatus`, so it must match the service's wording
// letter for letter or an expired token would stay in use.
QString TEFaturaTurkKEP::expiredSessionText()
{
    return u"Oturum bilgileri doğrulanmadan web servis yöntemleri çalıştırılamaz"_s;
}

TEFaturaTurkKEP::TEFaturaTurkKEP()
{
    // The engine's setting decides between the UBL-TR text and the service's own object.
    XMLveUBL_TRCiftDestek = true;
    // Incoming and outgoing invoices share one test address and one test account. The test
    // settings are read once, here, so a change to them reaches only objects made afterwards.
    m_testGelenWsdl = m_testGidenWsdl
        = u"https://"_s + ReadSetting(testHostKey(), testHostDefault()) + kTestPath;
    m_testGelenKullaniciAdi = m_testGidenKullaniciAdi
        = ReadSetting(testKullaniciAdiKey(), testKullaniciAdiDefault());
    m_testGelenParola = m_testGidenParola = ReadSetting(testParolaKey(), testParolaDefault());
    m_testGonderenVKN = ReadSetting(testGonderenVknKey(), testGonderenVknDefault());
    m_testAliciVKN = ReadSetting(testAliciVknKey(), testAliciVknDefault());
}

TEFaturaTurkKEP::~TEFaturaTurkKEP() = default;

QString TEFaturaTurkKEP::EntegratorAdi() const { return u"TurkKEP"_s; }

// Adds the login result to the base class's list, which keeps its own entries.
QStringList TEFaturaTurkKEP::SecretElements() const
{
    // The login's answer is the session token itself.
    return TEFaturaEntegratorBase::SecretElements() << u"OturumAcResult"_s;
}

// Makes a service object with its own SOAP client for `address`. The address is checked before
// anything is built, so a refused one raises `EfError` without a connection being opened.
std::unique_ptr<EFaturaEntegrasyon2Soap> TEFaturaTurkKEP::client(const QString &address)
{
    const QUrl url(address);
    // The account and the session token travel in the body: only over TLS, or to this computer.
    if (url.scheme().compare(u"https"_s, Qt::CaseInsensitive) != 0 && url.host() != u"127.0.0.1"_s)
        throw vp::EfError(u"TurkKEP servis adresi güvenli değil: kullanıcı bilgileri yalnızca "
                          "https bağlantısıyla gönderilir ("_s
            + address + u")."_s);
    // The service comes first because the client is built on its description. `setClient` then
    // hands the client over, so one object owns both and the description lasts as long as the
    // client that uses it.
    auto service = std::make_unique<EFaturaEntegrasyon2Soap>(
        ReadSetting(namespaceKey(), namespaceDefault()).trimmed());
    auto rio = CreateFaturaRio(service->description());
    rio->setUrl(address, kEFaturaEntegrasyon2Soap);
    // The service may take long over a big list; the account's own time-out wins when set.
    if (Timeout <= 0)
        rio->receiveTimeout = 1200000;
    service->setClient(std::move(rio));
    return service;
}

// Opens a session through a client of its own and keeps the token. `m_token` is assigned after the
// empty check, so a refused login raises an error and leaves the member as it was.
void TEFaturaTurkKEP::Login()
{
    const QString address
        = vp::efServiceAddress(*this, WsdlAdres, vp::EfEmptyAddress::TestOnly, TestGidenWsdl());
    const QString token = client(address)->OturumAc(UserName, Password);
    if (token.isEmpty())
        throw vp::EfError(u"TürkKEP oturumu açılamadı!"_s);
    m_token = token;
}

// Gives a new service object for the current address while the token is kept between calls. The
// address is resolved on each call, so a changed `WsdlAdres` is picked up, though an existing
// token is then reused. Both the address check and the login can throw, and callers differ in
// whether they catch that.
std::unique_ptr<EFaturaEntegrasyon2Soap> TEFaturaTurkKEP::GetEFaturaService()
{
    const QString address
        = vp::efServiceAddress(*this, WsdlAdres, vp::EfEmptyAddress::TestOnly, TestGidenWsdl());
    // Made before the login so that an address that is refused stops here.
    auto service = client(address);
    if (m_token.isEmpty())
        Login();
    return service;
}

// Turns an exception into text for the user and, as a side effect, forgets an expired token.
// Nothing is repeated: the current operation still fails, and the next `GetEFaturaService` logs
// in. Call it in every handler around a service call, even where the text is not needed.
QString TEFaturaTurkKEP::failed(const std::exception &error)
{
    const QString text = vp::efCallErrorText(error);
    if (text.contains(expiredSessionText()))
        m_token.clear();
    // An empty text would read as success, since callers test `HataMesaji` for emptiness; hence
    // the general message.
    return text.isEmpty() ? u"TürkKEP servisi ile iletişim kurulamadı."_s : text;
}

// Builds the service's own invoice object, sent when `XMLveUBL_TRCiftDestek` is off. Every
// reference returned by `add` is filled completely before its parent gets the next child; keep to
// that when inserting members, so that the code does not depend on a reference outliving a later
// `add`.
vp::soap::SoapElement TEFaturaTurkKEP::BuildInvoice(const TEFFatura &F)
{
    SoapElement inv(QString(), u"invoice"_s);
    inv.add(u"InvoiceId"_s, QString::number(F.FatId));
    SoapElement &notes = inv.add(u"NoteList"_s);
    // The amount in words is the first note, followed by the lines of the description. Trimming
    // also removes the carriage return that Windows line ends leave after the split.
    notes.add(u"string"_s, u"Yalnız : "_s + F.Yaziyla());
    for (const QString &line : F.Aciklama.split(u'\n', Qt::SkipEmptyParts))
        notes.add(u"string"_s, line.trimmed());
    SoapElement &lines = inv.add(u"Lines"_s);
    int order = 0;
    for (const TEFFaturaDetay &d : F.FaturaDetaylari()) {
        SoapElement &l = lines.add(u"InvoiceLine"_s);
        l.add(u"LineOrderNo"_s, QString::number(++order));
        opt(l, u"Note"_s, d.Aciklama);
        l.add(u"QuantityType"_s, quantityType(d.BirimKodu()));
        l.add(u"InvoicedQuantity"_s, dec(d.Adet));
        // The sign of the rate picks the indicator, and the factor and amount below are sent
        // without sign. Rate 10, price 50, quantity 2 and line total 90 give "N", 0.1 and |100 -
        // 90| = 10; rate -10 with a total of 110 gives "Y" with the same 0.1 and 10. A rate of
        // zero counts as "N".
        l.add(u"AllowanceChargeIndicator"_s, d.IndirimOran >= 0 ? u"N"_s : u"Y"_s);
        // The element name goes into the request exactly as written here, as do `Extention` and
        // `TotalTaxExlusiveAmount` further down; tidying the spelling would send a different
        // element.
        l.add(u"AllowanceChagreMultiplierFactor"_s, dec(std::abs(d.IndirimOran) / 100));
        l.add(u"AllowanceChargeAmount"_s, dec(std::abs(d.BirimFiyat * d.Adet - d.AraToplam)));
        opt(l, u"ItemName"_s, d.UrunAdi);
        opt(l, u"ItemDescription"_s, d.Aciklama);
        opt(l, u"ItemBrandName"_s, d.Marka);
        opt(l, u"ItemModelName"_s, d.Model);
        opt(l, u"BuyersItemId"_s, d.AliciKodu);
        opt(l, u"SellersItemId"_s, d.SaticiKodu);
        opt(l, u"ManufacturersItemId"_s, d.UreticiKodu);
        l.add(u"ItemPrice"_s, dec(d.BirimFiyat));
        SoapElement &taxes = l.add(u"TaxSubtotals"_s);
        for (const TEFKdvDetay &k : d.KdvDagilim)
            taxSubtotal(taxes, u"TaxSubtotal"_s, k);
        l.add(u"ItemCurrency"_s, u"None"_s);
    }
    SoapElement &taxes = inv.add(u"TaxSubtotals"_s);
    for (const TEFKdvDetay &k : F.KdvDetay())
        taxSubtotal(taxes, u"TaxSubtotal"_s, k);
    // The whole block is left out without a despatch number. A number without a usable date takes
    // the invoice's date.
    if (!F.IrsaliyeNo.trimmed().isEmpty()) {
        SoapElement &n = inv.add(u"DespatchNotes"_s).add(u"DespatchNote"_s);
        n.add(u"DespatchNumber"_s, F.IrsaliyeNo);
        n.add(u"DespatchDate"_s, stamp(laterThan2000(F.IrsaliyeTarih, F.Tarih)));
    }
    if (!F.FaturaEkleri().isEmpty()) {
        SoapElement &docs = inv.add(u"Attachments"_s);
        for (const TEFFaturaEki &e : F.FaturaEkleri()) {
            QFile file(e.DosyaAdi);
            const QFileInfo info(e.DosyaAdi);
            SoapElement &d = docs.add(u"Document"_s);
            d.add(u"Data"_s,
                vp::soap::xsdBase64(
                    file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()));
            d.add(u"Name"_s, info.fileName());
            // The suffix is sent with its dot and is what follows the last one: "a.pdf" gives
            // ".pdf" and "a.tar.gz" gives ".gz". A name without a suffix gives an empty element.
            d.add(u"Extention"_s, info.suffix().isEmpty() ? QString() : u"."_s + info.suffix());
        }
    }
    opt(inv, u"InvoiceReference"_s, F.EFaturaNo);
    inv.add(u"CopyIndicator"_s, boolean(false));
    // The date is sent as midnight of the invoice's day; the time of day travels in `IssueTime`,
    // which carries the full moment.
    inv.add(u"IssueDate"_s, stamp(QDateTime(F.Tarih.date(), QTime(0, 0))));
    inv.add(u"IssueTime"_s, stamp(F.Tarih));
    opt(inv, u"UUID"_s, F.UUID());
    const QString type = F.FaturaTipiText();
    // Three special types pass through under their own name; any other type text is sent as an
    // ordinary sale, "SATIS".
    inv.add(u"InvoiceType"_s,
        type == u"IADE"_s || type == u"TEVKIFAT"_s || type == u"ISTISNA"_s ? type : u"SATIS"_s);
    const QString profile = F.FaturaTuruText();
    // With another profile the element ends here, without currency, totals or parties. Members
    // that such an invoice also needs have to be added above this line.
    if (profile != u"TEMELFATURA"_s && profile != u"TICARIFATURA"_s)
        return inv;
    inv.add(u"Profile"_s, profile);
    // The old code is replaced before the comparison below, so neither "TRL" nor "TRY" produces an
    // exchange rate; a rate is sent for foreign currencies alone.
    const QString currency = F.DovizKodu() == u"TRL"_s ? u"TRY"_s : F.DovizKodu();
    inv.add(u"DocumentCurrency"_s, currencyType(currency));
    if (currency != u"TRY"_s)
        inv.add(u"PricingExchangeRate"_s, dec(F.DovizKuru));
    inv.add(u"TotalTaxAmount"_s, dec(F.KdvTutar));
    inv.add(u"PeriodDuration"_s, u"0"_s);
    if (!F.SiparisNo.trimmed().isEmpty()) {
        inv.add(u"OrderId"_s, F.SiparisNo);
        inv.add(u"OrderDate"_s, stamp(laterThan2000(F.SiparisTarih, F.Tarih)));
    }
    party(inv, u"CustomerParty"_s, F.AliciFirma);
    inv.add(u"PenaltyAmount"_s, dec(0));
    inv.add(u"AllowanceChargeIndicator"_s, boolean(false));
    inv.add(u"AllowanceChargeReason"_s, QString());
    inv.add(u"AllowanceChargeMultiplierFactor"_s, dec(0));
    inv.add(u"TotalAllowanceChargeAmount"_s, dec(F.Indirim));
    inv.add(u"AllowanceChargeBaseAmount"_s, dec(0));
    inv.add(u"TotalLineExtensionAmount"_s, dec(F.Toplam));
    inv.add(u"TotalTaxExlusiveAmount"_s, dec(F.NetToplam));
    inv.add(u"TotalTaxInclusiveAmount"_s, dec(F.GenelToplam));
    inv.add(u"AllowanceTotalAmount"_s, dec(F.Indirim > 0 ? F.Indirim : 0));
    inv.add(u"ChargeTotalAmount"_s, dec(F.Indirim < 0 ? F.Indirim : 0));
    // The rounding is what the payable amount differs from the tax inclusive one by; the
    // invoice's grand total is both, so nothing is rounded.
    inv.add(u"TotalPayableRoundingAmount"_s, dec(0));
    inv.add(u"TotalPayableAmount"_s, dec(F.GenelToplam));
    opt(inv, u"SenderAlias"_s, F.GonderenFirma.PostaKutusu);
    opt(inv, u"PostboxAlias"_s, F.AliciFirma.PostaKutusu);
    opt(inv, u"XSLTName"_s, F.XSLT);
    inv.add(u"ERPInvoiceNo"_s, QString::number(F.FatId));
    const bool arsiv = F.EDevletDurum == 2;
    inv.add(u"Archived"_s, boolean(arsiv));
    inv.add(u"Status"_s, u"0"_s);
    if (arsiv) {
        inv.add(u"DeliveryType"_s, u"A"_s);
        // "MAIL" means electronic delivery and any other value paper. `FaturaGonder` makes the
        // same choice with the numbers 2 and 1 for the UBL route, so change the two together.
        inv.add(u"SendMethod"_s, F.IletimYontemi == u"MAIL"_s ? u"ELEKTRONIK"_s : u"KAGIT"_s);
    }
    inv.add(u"EnvelopeDate"_s, stamp(F.Tarih));
    party(inv, u"SupplierParty"_s, F.GonderenFirma);
    return inv;
}

// Sends one invoice by one of two routes and reports the outcome in the result: `ReferansNo` on
// success, `HataMesaji` on failure. A null result from the base class ends the method before
// anything is sent. Errors while building, logging in or sending are caught, so both routes reach
// the closing progress line and the log.
std::unique_ptr<TEFBelgeResult> TEFaturaTurkKEP::FaturaGonder(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::FaturaGonder(F);
    if (!result)
        return nullptr;
    const bool arsiv = F.EDevletDurum == 2;
    if (!XMLveUBL_TRCiftDestek) {
        try {
            // Built before the service is asked for, so an invoice that cannot be built causes no
            // login.
            const SoapElement invoice = BuildInvoice(F);
            auto service = GetEFaturaService();
            const qint64 id = service->FaturaGonder(m_token, invoice, false);
            // An id of 0 means that the service took nothing although no error was raised, so it
            // has to be reported as a failure.
            if (id != 0)
                result->ReferansNo = QString::number(id);
            else
                result->HataMesaji = kSendFailed;
        } catch (const std::exception &e) {
            result->HataMesaji = failed(e);
        }
    } else {
        try {
            const vp::EfXmlDocument document = F.UblDocument(true, arsiv);
            // Saved before the login and the send, so the document is on disk even when either of
            // them fails.
            SaveActionXml(u"Fatura.xml"_s, document);
            const qint64 method = F.IletimYontemi == u"MAIL"_s ? 2 : 1;
            auto service = GetEFaturaService();
            const qint64 id = service->UBLFaturaGonder(
                m_token, document.text(), F.AliciFirma.PostaKutusu, false, arsiv, method);
            if (id != 0)
                result->ReferansNo = QString::number(id);
            else
                result->HataMesaji = kSendFailed;
        } catch (const std::exception &e) {
            result->HataMesaji = failed(e);
        }
    }
    ShowProgress(
        result->HataMesaji.isEmpty() ? u"(Gönderildi)"_s : u"Hata:"_s + result->HataMesaji, true);
    LogFaturaGonder(F, *result);
    return result;
}

// Asks for the state of a sent invoice and translates it into the engine's status, answer and
// sending state. The service is obtained outside the `try`, so an address or login failure goes up
// to `outgoingStatus`; errors of the query itself are handled and logged here.
void TEFaturaTurkKEP::QueryOutgoingStatus(TEFFatura &F, TEFBelgeDurumResult &r)
{
    auto service = GetEFaturaService();
    QString state;
    try {
        // Without a reference number the invoice is looked up by its UUID. The number found is
        // written back to `F.EntRefNo` further down, so a later query on the same invoice goes by
        // number.
        const Invoice a = F.EntRefNo.trimmed().isEmpty()
            ? service->GidenFaturaOkuByUUID(m_token, F.UUID())
            : service->GidenFaturaDurumSorgula(m_token, F.EntRefNo.trimmed().toLongLong());
        r.Aciklama = a.ResponseDescription;
        if (a.ReceiptDate.isValid())
            r.AlimTarihi = a.ReceiptDate;
        r.BelgeNo = a.InvoiceReference;
        // An answer without an invoice number must not wipe the one the invoice already has.
        if (!a.InvoiceReference.isEmpty())
            F.EFaturaNo = a.InvoiceReference;
        ShowProgress(a.InvoiceReference, true);
        r.YanitDetayi = a.ApplicationResponseDescription;
        QString error;
        // A negative `gonderim` leaves `GonderimDurumu` as the base class set it; status 3 uses
        // this.
        const auto set = [&r](TEFaturaDurum durum, TEFaturaYanit yanit, int gonderim) {
            r.Durum = durum;
            r.YanitDurumu = yanit;
            if (gonderim >= 0)
                r.GonderimDurumu = gonderim;
        };
        // `state` collects the text for a normal outcome and `error` the one for a problem. An
        // `error` that is not empty decides below what is shown and fills `HataMesaji`.
        switch (a.Status) {
        case 0:
        case 1:
        case 2:
        case 12:
            set(TEFaturaDurum::efdrmYüklendi, TEFaturaYanit::Bekleniyor, 1);
            state = a.Status == 0 ? u"Taslak"_s
                : a.Status == 1   ? u"Kuyrukta"_s
                : a.Status == 2   ? u"İşlemde"_s
                                  : u"İmport"_s;
            break;
        case 3:
            set(TEFaturaDurum::efdrmBeklemede, TEFaturaYanit::Bekleniyor, -1);
            error = a.ResponseDescription;
            break;
        case 4:
        case 5:
        case 6:
        case 11:
            // A basic invoice gets no reply from the buyer, so it counts as accepted once sent.
            // For other profiles the buyer's answer is still open: 4 and 5 show as in process, 6
            // and 11 as waiting for the buyer.
            if (a.Profile == u"TEMELFATURA"_s) {
                set(TEFaturaDurum::efdrmGönderildi, TEFaturaYanit::Kabul, 1);
                state = u"Yanıt Gerekmiyor"_s;
            } else {
                set(TEFaturaDurum::efdrmGönderildi, TEFaturaYanit::Bekleniyor, 1);
                state = a.Status <= 5 ? u"İşlemde"_s : u"Alıcıdan Cevap Bekleniyor"_s;
            }
            break;
        case 7:
            set(TEFaturaDurum::efdrmKabulEdildi, TEFaturaYanit::Kabul, 2);
            state = u"Alıcı Kabul Etti"_s;
            break;
        case 8:
            set(TEFaturaDurum::efdrmRedEdildi, TEFaturaYanit::Red, 2);
            state = u"Alıcı Reddetti"_s;
            break;
        case 9:
            set(TEFaturaDurum::efdrmBeklemede, TEFaturaYanit::Bekleniyor, 1);
            error = u"Gönderilemedi - "_s + a.ResponseDescription;
            break;
        case 10:
        case 15:
            set(TEFaturaDurum::IptalEdildi, TEFaturaYanit::Iptal, 2);
            state = a.ResponseDescription;
            break;
        default:
            set(TEFaturaDurum::efdrmBeklemede, TEFaturaYanit::Bekleniyor, 1);
            error = u"Giden faturanın durumu uygun değil - "_s + a.ResponseDescription;
            break;
        }
        r.UUID = a.UUID;
        r.ReferansNo = F.EntRefNo = QString::number(a.InvoiceId);
        if (!error.isEmpty()) {
            r.HataMesaji = error;
            ShowProgress(u"Hata:"_s + error, true);
        } else {
            ShowProgress(r.DurumText(), true);
            if (!state.isEmpty())
                ShowProgress(state, true);
            if (!r.YanitDetayi.isEmpty())
                ShowProgress(u"Alıcı Notu : "_s + r.YanitDetayi
                        + (r.AlimTarihi.isValid() ? u" - "_s + dateTimeText(r.AlimTarihi)
                                                  : QString()),
                    true);
        }
    } catch (const std::exception &e) {
        // `failed` must run before the test below, because that test looks at whether the token
        // has just been cleared.
        const QString text = failed(e);
        // False just for an expired session. That says nothing about the invoice, so its status
        // fields stay untouched and only the error is reported; any other error also becomes the
        // answer detail.
        if (!m_token.isEmpty() || !text.contains(expiredSessionText())) {
            ShowProgress(text, true);
            state.clear();
            r.YanitDetayi = text;
            // These fragments of the service's messages mark an invoice that is missing or faulty
            // on the portal, and set it back to waiting. They are compared with case and Turkish
            // letters as written.
            if (text.contains(u"fatura bulunamadı"_s) || text.contains(u"faturanın durumu: 3"_s)
                || text.contains(u"si bulunamadı"_s)) {
                r.Durum = TEFaturaDurum::efdrmBeklemede;
                r.YanitDurumu = TEFaturaYanit::Bekleniyor;
                r.GonderimDurumu = 1;
                r.Aciklama = F.EFaturaNo + u" no'lu fatura Portalda Sorunlu"_s;
            }
        }
        r.UUID = F.UUID();
        r.ReferansNo = F.EntRefNo;
        r.HataMesaji = text;
        ShowProgress(u"Hata:"_s + text, true);
    }
    // The service's own description has priority; the state text fills in when there is none.
    if (r.Aciklama.isEmpty())
        r.Aciklama = state;
    LogFaturaDurum(r);
}

// Shared by the e-invoice and e-archive queries, which differ in the base call that prepares
// `result`. `QueryOutgoingStatus` writes its own log entry, so the handler here logs only for
// failures that came before it.
std::unique_ptr<TEFBelgeDurumResult> TEFaturaTurkKEP::outgoingStatus(
    TEFFatura &F, std::unique_ptr<TEFBelgeDurumResult> result)
{
    if (!result)
        return nullptr;
    try {
        QueryOutgoingStatus(F, *result);
    } catch (const std::exception &e) {
        // The client or the login failed before the query: the result carries the reason.
        result->HataMesaji = failed(e);
        ShowProgress(u"Hata:"_s + result->HataMesaji, true);
        LogFaturaDurum(*result);
    }
    return result;
}

std::unique_ptr<TEFBelgeDurumResult> TEFaturaTurkKEP::GidenFaturaDurum(TEFFatura &F)
{
    return outgoingStatus(F, TEFaturaEntegratorBase::GidenFaturaDurum(F));
}

std::unique_ptr<TEFBelgeDurumResult> TEFaturaTurkKEP::GidenArsivDurum(TEFFatura &F)
{
    return outgoingStatus(F, TEFaturaEntegratorBase::GidenArsivDurum(F));
}

// Reads an incoming invoice and works out whether the user still has to answer it. Unlike the
// outgoing queries, a failed login is logged and then thrown on to the caller, whereas a failure
// of the read itself is returned in `HataMesaji`.
std::unique_ptr<TEFBelgeDurumResult> TEFaturaTurkKEP::GelenFaturaDurum(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::GelenFaturaDurum(F);
    if (!result)
        return nullptr;
    TEFBelgeDurumResult &r = *result;
    std::unique_ptr<EFaturaEntegrasyon2Soap> service;
    try {
        service = GetEFaturaService();
    } catch (const std::exception &e) {
        r.HataMesaji = failed(e);
        ShowProgress(u"Hata:"_s + r.HataMesaji, true);
        LogFaturaDurum(r);
        throw;
    }
    QString state;
    try {
        const Invoice a = service->GelenFaturaOku(m_token, F.EntRefNo.trimmed().toLongLong());
        if (a.ReceiptDate.isValid())
            r.AlimTarihi = a.ReceiptDate;
        r.BelgeNo = a.InvoiceReference;
        // A provisional value: each branch below replaces it through `set`.
        r.Durum = TEFaturaDurum::efdrmYüklendi;
        r.UUID = a.UUID;
        r.ReferansNo = F.EntRefNo;
        r.YanitDetayi = a.ApplicationResponseDescription;
        ShowProgress(a.InvoiceReference
                + (a.ReceiptDate.isValid() ? u" - "_s + dateTimeText(a.ReceiptDate) : QString()),
            true);
        const auto set
            = [&r, &state](const QString &text, TEFaturaYanit yanit, TEFaturaDurum durum) {
                  state = text;
                  r.YanitDurumu = yanit;
                  r.Durum = durum;
              };
        // The order of the tests decides. A status of 5 or more is unsuitable whatever the
        // profile, and a basic invoice needs no answer whatever its lower status: "TEMELFATURA"
        // with status 3 shows "Yanıt Gerekmiyor", not "Kabul Ettiniz".
        if (a.Status >= 5)
            set(u"Faturanın durumu uygun değil"_s, TEFaturaYanit::KendineSor,
                TEFaturaDurum::efdrmBeklemede);
        else if (a.Profile == u"TEMELFATURA"_s)
            set(u"Yanıt Gerekmiyor"_s, TEFaturaYanit::Kabul, TEFaturaDurum::efdrmKabulEdildi);
        else if (a.Status == 3)
            set(u"Kabul Ettiniz"_s, TEFaturaYanit::Kabul, TEFaturaDurum::efdrmKabulEdildi);
        else if (a.Status == 4)
            set(u"Reddettiniz"_s, TEFaturaYanit::Red, TEFaturaDurum::efdrmRedEdildi);
        else
            set(u"Sizin Cevap Vermeniz Bekleniyor"_s, TEFaturaYanit::Bekleniyor,
                TEFaturaDurum::efdrmBeklemede);
        ShowProgress(state, true);
        ShowProgress(r.YanitDetayi.isEmpty() ? r.DurumText() : r.YanitDetayi, true);
    } catch (const std::exception &e) {
        r.HataMesaji = failed(e);
        ShowProgress(u"Hata:"_s + r.HataMesaji, true);
    }
    if (r.Aciklama.isEmpty())
        r.Aciklama = state;
    LogFaturaDurum(r);
    return result;
}

// Tells the service that an incoming invoice has arrived, if `AlindiIsaretle` is on. A failed call
// is shown as progress and leaves the result unchanged, but a failed login is thrown to the
// caller. The base class's result is passed back as it is, null included.
std::unique_ptr<TEFBelgeResult> TEFaturaTurkKEP::FaturaAlindi(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::FaturaAlindi(F);
    if (!vp::AlindiIsaretle)
        return result;
    auto service = GetEFaturaService();
    try {
        service->YeniGelenFaturaAlindiByUUID(m_token, F.UUID());
    } catch (const std::exception &e) {
        ShowProgress(failed(e), true);
    }
    return result;
}

// Sends the user's acceptance or rejection. Since the login stands outside the `try`, its failure
// leaves the method as an exception, with no result and no log entry from here.
std::unique_ptr<TEFBelgeResult> TEFaturaTurkKEP::FaturaCevap(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::FaturaCevap(F);
    if (!result)
        return nullptr;
    const TEFUygulamaYaniti code = F.UygulamaYaniti().YanitKodu;
    // The service's word for a rejection is "RED", not the engine's RET. A code other than these
    // two is sent as an empty answer.
    const QString answer = code == TEFUygulamaYaniti::KABUL ? u"KABUL"_s
        : code == TEFUygulamaYaniti::RET                    ? u"RED"_s
                                                            : QString();
    auto service = GetEFaturaService();
    try {
        service->GelenFaturaYanitla(m_token, F.EntRefNo.trimmed().toLongLong(), answer,
            F.UygulamaYaniti().UygulamaYanitiNotu);
        // The call returns no number, so this fixed text marks success in the result.
        result->ReferansNo = u"başarılı"_s;
    } catch (const std::exception &e) {
        result->HataMesaji = failed(e);
        ShowProgress(u"Hata:"_s + result->HataMesaji, true);
    }
    LogFaturaCevap(F, *result);
    return result;
}

// Cancels an e-archive invoice by its reference number. A failed login is logged and thrown on; a
// failed cancel comes back in `HataMesaji`. Success adds nothing to the result, so an empty
// `HataMesaji` is what tells it.
std::unique_ptr<TEFBelgeResult> TEFaturaTurkKEP::ArsivIptal(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::ArsivIptal(F);
    if (!result)
        return nullptr;
    std::unique_ptr<EFaturaEntegrasyon2Soap> service;
    try {
        service = GetEFaturaService();
    } catch (const std::exception &e) {
        result->HataMesaji = failed(e);
        ShowProgress(u"Hata:"_s + result->HataMesaji, true);
        LogFaturaGonder(F, *result);
        throw;
    }
    try {
        service->EarsivFaturaIptalEt(m_token, F.EntRefNo.trimmed().toLongLong());
        ShowProgress(u"Fatura İptal Edildi"_s);
    } catch (const std::exception &e) {
        result->HataMesaji = failed(e);
        ShowProgress(u"Hata:"_s + result->HataMesaji, true);
    }
    LogFaturaGonder(F, *result);
    return result;
}

// Appends the service's registered users to `AListe`. Failures, the login's included, end as a
// progress message and are not thrown.
void TEFaturaTurkKEP::KayitliKullanicilar(
    TEFKayitliKullaniciListesi &AListe, const QDateTime &KayitTarihi)
{
    try {
        ShowProgress(u"Kullanıcı listesi talep ediliyor..."_s);
        auto service = GetEFaturaService();
        const QList<EFaturaMukellef> users = service->KayitliMukellefListele(m_token);
        // The work is done on a copy that is assigned back at the end, so an error on the way
        // leaves the caller's list as it was.
        TEFKayitliKullaniciListesi list = AListe;
        int count = 0;
        for (const EFaturaMukellef &u : users) {
            // Tells whether the user registered on or after `KayitTarihi`. Older users are still
            // added, but without `KayitZamani` and without being counted: of 100 users with 3 new
            // ones, 100 are appended and the message says 3.
            const bool since
                = u.IlkOlusturulmaZamani.isValid() && u.IlkOlusturulmaZamani >= KayitTarihi;
            if (since)
                ++count;
            TEFKayitliKullanici k;
            k.Etiket = u.Etiket;
            // Compares the first four letters whatever their case, so a longer type text that
            // begins with "Kamu" also marks a public body.
            k.KamuKurulusu = u.Tip.trimmed().left(4).toUpper() == u"KAMU"_s;
            if (since)
                k.KayitZamani = u.IlkOlusturulmaZamani;
            k.Unvani = u.Unvan;
            k.VergiTcKimlikNo = u.KimlikNo;
            list.append(k);
        }
        ShowProgress(u"Toplam "_s + QString::number(count) + u" adet kullanıcı bulundu."_s);
        AListe = list;
    } catch (const std::exception &e) {
        ShowProgress(failed(e));
    }
}

// Fetches the whole user list and searches it for one number, so each question costs a full
// download. False can mean either not registered or that the list could not be read; a failed
// login is thrown.
bool TEFaturaTurkKEP::KayitliKullaniciMi(const QString &VKN)
{
    auto service = GetEFaturaService();
    QList<EFaturaMukellef> users;
    try {
        users = service->KayitliMukellefListele(m_token);
    } catch (const std::exception &e) {
        // Called for its side effect of clearing an expired token; the text is not used.
        failed(e);
    }
    // The question is about the number asked for, not the company's own.
    const QString wanted = VKN.trimmed();
    for (const EFaturaMukellef &u : std::as_const(users)) {
        if (!wanted.isEmpty() && u.KimlikNo.trimmed() == wanted)
            return true;
    }
    return false;
}

// Fetches incoming invoices in two passes, first a search for the list and then a full read of
// each invoice, and leaves them to the base class to import. Cancelling the question or a failed
// read returns before that import. After a failed search the base class still runs, with no
// invoices collected.
void TEFaturaTurkKEP::FaturaAl(const QString &VKN, const QString &SonAlinanBelgeNo,
    TEFFaturaListesi &AFaturalar, bool ShowDialog)
{
    TTurkKEPFaturaAlParams params;
    // Continues after the last invoice taken: "41" starts at 42. Text that is not a number
    // converts to 0 and so starts at 1.
    if (!SonAlinanBelgeNo.trimmed().isEmpty())
        params.BaslangicNo = SonAlinanBelgeNo.trimmed().toInt() + 1;
    if (!AskQueryParams(params))
        return;
    if (params.KimlikNo.isEmpty())
        params.KimlikNo = u"-1"_s;
    // Removes the invoice files of earlier runs. This comes after the question, so cancelling
    // keeps them.
    const QDir actions(vp::efProgramFolder() + u"Actions_EFatura"_s);
    for (const QString &name : actions.entryList({ u"Fatura_*.xml"_s }, QDir::Files))
        QFile::remove(actions.filePath(name));

    ShowProgress(u"Faturalar sorgulanıyor..."_s);
    TEFBelgeListesi found;
    try {
        auto service = GetEFaturaService();
        // The end is midnight after the chosen last day, so that day counts in full: an end on the
        // 5th at 14:30 becomes the 6th at 00:00.
        const QDateTime end(params.BitisTarihi.date().addDays(1), QTime(0, 0));
        for (const Invoice &inv : service->GelenFaturaAra(
                 m_token, params.BaslangicNo, params.KimlikNo, params.BaslangicTarihi, end)) {
            TEFBelge b;
            b.BelgeNo = inv.InvoiceReference;
            b.belgeSiraNo = QString::number(inv.InvoiceId);
            b.belgeTarihi = inv.IssueDate.toString(u"yyyyMMdd"_s);
            b.belgeTuru = u"FATURA"_s;
            b.BelgeXML = inv.XMLContent;
            b.UUID = inv.UUID;
            b.gonderenEtiket = inv.SenderAlias;
            b.GonderenVergiNo = inv.SupplierTaxOrIdNo;
            found.append(b);
        }
    } catch (const std::exception &e) {
        ShowProgress(u"Faturalar Alınamıyor.Sebebi: "_s + failed(e));
        // A search that broke off is treated as having found nothing, so no partial list is read.
        found.clear();
    }
    // Drops invoices left from an earlier fetch before new ones are added, also when the search
    // found none.
    ClearGelenFaturalar();
    if (!found.isEmpty()) {
        // Asked for again because the first service object ended with its `try` block; the token
        // is reused if it is still there.
        auto service = GetEFaturaService();
        for (const TEFBelge &b : std::as_const(found)) {
            ShowProgress(b.BelgeNo.value_or(QString()) + u" nolu fatura alınıyor"_s);
            std::unique_ptr<TEFFatura> F;
            try {
                const Invoice inv = service->GelenFaturaOku(
                    m_token, b.belgeSiraNo.value_or(QString()).toLongLong());
                F = FaturaXmlOku(inv.XMLContent);
                F->OzgunXML = inv.XMLContent;
            } catch (const std::exception &e) {
                ShowProgress(u"Fatura alınırken bir hata oluştu. Hata:"_s + failed(e), true);
                // Nothing of a fetch that could not be read whole is imported.
                ClearGelenFaturalar();
                return;
            }
            // The service's invoice id becomes the reference number that the status query and the
            // answer later convert back to a number.
            F->EntRefNo = F->EntBelgeSiraNo = b.belgeSiraNo.value_or(QString());
            AddGelenFatura(std::move(F));
            ShowProgress(u"  (Alındı)"_s, true);
        }
    }
    // Reached with the collected invoices complete or with none.
    TEFaturaEntegratorBase::FaturaAl(VKN, SonAlinanBelgeNo, AFaturalar, ShowDialog);
}
