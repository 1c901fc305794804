/*
 * Translates between the engine's TEFFatura and the invoice objects of the SOAP service, and runs
 * the integrator's operations on top of that. Outgoing data passes through BuildInvoice and
 * incoming data through ReadInvoice; the helpers in the unnamed namespace do parties, tax
 * subtotals and lines for them. Sending, status queries and answers first take a result from the
 * base class and stop if it is null, while fetching calls the base class last, after the received
 * invoices are stored. GetEFaturaService makes a new port with its own client for each operation,
 * so nothing of a connection is kept between calls. Some failures become the result's HataMesaji
 * and others reach the caller, depending on where each method opens its try block.
 */
#include "einvoice/integrators/ingbank/tefaturaingbank.h"

#include "core/textutils.h"
#include "einvoice/integrators/integratorframe.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/efutils.h"
#include "platform/soap/soapclient.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace vp::ingbank;

namespace {

// Joined to the test host by testAdresDefault; an address entered in the settings is used as it
// stands, without this path being added.
const QString kPath = u"/ClientEInvoiceServices/ClientEInvoiceServicesPort.svc"_s;

// The amounts as the UBL-TR document of the invoice writes them: totals with two decimals, line
// amounts with four, tax subtotals with nine.
double round2(double v) { return RoundDecimals(2, v); }
double round4(double v) { return RoundDecimals(4, v); }
double round9(double v) { return RoundDecimals(9, v); }

bool blank(const QString &text) { return text.trimmed().isEmpty(); }

// Blankness is judged on the trimmed text, but the text itself comes back untrimmed: "  " gives
// none, " A1 " gives " A1 ".
std::optional<QString> nonBlank(const QString &text)
{
    return blank(text) ? std::nullopt : std::optional<QString>(text);
}

// Turns a party of the engine into the service's form. The length of the tax number decides
// between a person (11 characters, scheme TCKN, name split in two) and a company (scheme VKN, one
// PartyName). Optional address fields are set even when the source text is empty, so they count as
// present.
PartyType buildParty(const TEFFirmaBilgi &f)
{
    PartyType p;
    p.TaxScheme = TaxSchemeType { f.VergiDairesi, std::nullopt };
    p.Identifier = f.PostaKutusu;
    QString number = f.VergiNosu();
    // Must come before the length test: "123 456 789 01" has 14 characters as typed and only
    // counts as a person's number once its spaces are gone.
    number.remove(u' ');
    const bool person = number.size() == 11;
    p.PartyIdentification.append(
        PartyIdentification { IDType { number, person ? u"TCKN"_s : u"VKN"_s } });
    if (person) {
        const QString title = f.Unvani.trimmed();
        // The last word is the family name and everything before it the first name: "Ali Veli
        // Kaya" gives "Kaya" and "Ali Veli". A title of a single word becomes the family name and
        // leaves the first name empty. The title has to be trimmed first, because the cut below
        // relies on the family name standing at its very end.
        const QString family = title.section(u' ', -1, -1, QString::SectionSkipEmpty);
        Person pe;
        pe.FamilyName = family;
        pe.FirstName = title.left(title.size() - family.size()).trimmed();
        p.Person = pe;
    } else {
        p.PartyName = f.Unvani;
    }
    PostalAddressType &a = p.PostalAddress;
    a.Room = f.KapiNo;
    a.StreetName = f.Cadde;
    a.BuildingName = f.Bina;
    a.BuildingNumber = f.BinaNo;
    a.CitySubdivisionName = f.Ilce;
    a.CityName = f.Sehir;
    a.PostalZone = f.PostaKodu;
    a.Region = f.Bolge;
    a.Country = f.Ulke;
    return p;
}

// Used for the document's tax total and for each line's, so a change here alters both. Callers
// filter out withheld entries beforehand and add the line-only fields, sequence and exemption
// reason, afterwards.
TaxSubTotal subtotal(const TEFKdvDetay &k, const QString &currency)
{
    TaxSubTotal s;
    s.TaxableAmount = AmountType { round9(k.Tutar), currency };
    s.TaxAmount = AmountType { round9(k.KdvTutar), currency };
    s.Percent = k.KdvOran;
    s.TaxCategory.TaxScheme = TaxSchemeType { k.Adi, k.Kodu };
    return s;
}

// Reverses buildParty for the title, number and address. A non-empty company name wins over a
// person's name; with neither, the title already in the target stays. Only the first
// identification is read, and its scheme is not looked at. The tax office and the mailbox are not
// copied.
void readParty(const PartyType &p, TEFFirmaBilgi &f)
{
    if (p.PartyName && !p.PartyName->isEmpty())
        f.Unvani = *p.PartyName;
    else if (p.Person)
        f.Unvani = p.Person->FirstName + u' ' + p.Person->FamilyName;
    if (!p.PartyIdentification.isEmpty())
        f.setVergiNosu(p.PartyIdentification.first().ID.Value);
    const PostalAddressType &a = p.PostalAddress;
    f.KapiNo = a.Room.value_or(QString());
    f.Cadde = a.StreetName.value_or(QString());
    f.Bina = a.BuildingName.value_or(QString());
    f.BinaNo = a.BuildingNumber.value_or(QString());
    f.Ilce = a.CitySubdivisionName;
    f.Sehir = a.CityName;
    f.PostaKodu = a.PostalZone.value_or(QString());
    f.Bolge = a.Region.value_or(QString());
    f.Ulke = a.Country;
}

// Builds a line of the engine from a received one. Price and quantity are taken as sent, while the
// discount rate and the subtotal are worked out from them. Values the service left out keep the
// defaults of a new TEFFaturaDetay.
TEFFaturaDetay readLine(const InvoiceLine &l)
{
    TEFFaturaDetay d;
    d.UrunAdi = l.Item.Name_;
    if (l.Item.BrandName)
        d.Marka = *l.Item.BrandName;
    if (l.Item.ModelName)
        d.Model = *l.Item.ModelName;
    if (l.Item.BuyersItemIdentification)
        d.AliciKodu = l.Item.BuyersItemIdentification->Value;
    if (l.Item.SellersItemIdentification)
        d.SaticiKodu = l.Item.SellersItemIdentification->Value;
    if (l.Item.ManufacturersItemIdentification)
        d.UreticiKodu = l.Item.ManufacturersItemIdentification->Value;
    if (l.Item.Description)
        d.Aciklama = *l.Item.Description;
    // The line's note is read after the item's description and replaces it when both are present.
    // BuildInvoice writes the same text to both places.
    if (l.Note)
        d.Aciklama = *l.Note;
    d.BirimFiyat = l.Price.PriceAmount.Value;
    d.Adet = l.InvoicedQuantity.Value;
    // A negative result means the unit code is unknown; the line then keeps its default unit,
    // since casting the number would give a value outside the enumeration.
    const int unit = TEFFaturaDetay::BirimFromText(l.InvoicedQuantity.unitCode);
    if (unit >= 0)
        d.Birim = static_cast<TEFBirimCins>(unit);
    // Price times quantity before any allowance. With a price of 10, a quantity of 5 and an
    // allowance of 5, gross is 50, the rate 5 * 100 / 50 = 10 and the subtotal 45.
    const double gross = d.BirimFiyat * d.Adet;
    if (l.AllowanceCharge) {
        // A line without a gross amount has no rate of its allowance.
        if (gross != 0)
            d.IndirimOran = l.AllowanceCharge->Amount.Value * 100 / gross;
        d.AraToplam = gross - l.AllowanceCharge->Amount.Value;
    } else {
        // The line amount of the service excludes the tax, as the line's subtotal does.
        d.AraToplam = l.LineExtensionAmount.Value;
    }
    if (l.TaxTotal) {
        int sira = 0;
        // Entries are numbered from 0 in the order received; the service's own
        // CalculationSequenceNumeric is not used.
        for (const TaxSubTotal &s : l.TaxTotal->TaxSubTotal) {
            TEFKdvDetay k;
            k.SiraNo = sira++;
            k.Kodu = s.TaxCategory.TaxScheme.TaxTypeCode.value_or(QString());
            k.Adi = s.TaxCategory.TaxScheme.Name_.value_or(QString());
            if (s.Percent)
                k.KdvOran = *s.Percent;
            k.KdvTutar = s.TaxAmount.Value;
            if (s.TaxableAmount)
                k.Tutar = s.TaxableAmount->Value;
            k.KdvsizlikNedeni = s.TaxCategory.TaxExemptionReason.value_or(QString());
            d.AddKdvDetay(k);
            // The code is compared as a number, so "0015" and "15" both match and a text that is
            // no number counts as 0. The matching entry also supplies the line's own rate and tax
            // amount; if several match, the last one stands.
            if (k.Kodu.trimmed().toInt() == 15) {
                d.KdvOran = k.KdvOran;
                d.KdvTutar = k.KdvTutar;
            }
        }
    }
    return d;
}

} // namespace

namespace vp::ingbank {

// The default period is the whole of the day before `today`: from its 00:00:00.000 to its
// 23:59:59.999, the end being one millisecond before today's midnight. Today's invoices are
// therefore outside it.
TFaturaAlParams::TFaturaAlParams(const QDate &today)
    : BaslangicTarihi(today.addDays(-1), QTime(0, 0))
    , BitisTarihi(QDateTime(today, QTime(0, 0)).addMSecs(-1))
{
}

} // namespace vp::ingbank

QString TEFaturaIngBank::testAdresDefault()
{
    return u"https://efaturatest.ingbank.com.tr"_s + kPath;
}

// This key and the default below are read together in GetEFaturaService. The other key and default
// pairs that follow are read by FaturaGonder, and only in test mode.
QString TEFaturaIngBank::namespaceKey() { return u"IngBank Sema Namespace"_s; }

QString TEFaturaIngBank::namespaceDefault() { return u"http:/efatura.ingbank.com.tr/eInvoice/"_s; }

QString TEFaturaIngBank::testUnvanKey() { return u"IngBank Test Unvani"_s; }

QString TEFaturaIngBank::testUnvanDefault() { return u"IngBank Test Firması"_s; }

QString TEFaturaIngBank::testVknKey() { return u"IngBank Test VKN"_s; }

QString TEFaturaIngBank::testVknDefault() { return u"1111111111"_s; }

QString TEFaturaIngBank::testGonderenPostaKutusuKey()
{
    return u"IngBank Test Gonderen Posta Kutusu"_s;
}

QString TEFaturaIngBank::testGonderenPostaKutusuDefault()
{
    return u"urn:mail:defaultgb@ingbank.com.tr"_s;
}

QString TEFaturaIngBank::testAliciPostaKutusuKey() { return u"IngBank Test Alici Posta Kutusu"_s; }

QString TEFaturaIngBank::testAliciPostaKutusuDefault()
{
    return u"urn:mail:defaultpk@ingbank.com.tr"_s;
}

// Incoming and outgoing operations share one endpoint, so both test addresses start out equal.
// GetEFaturaService asks for the outgoing one whichever direction it serves.
TEFaturaIngBank::TEFaturaIngBank()
{
    // The defaults of the engine's test settings; the test account itself is entered there.
    m_testGelenWsdl = m_testGidenWsdl = testAdresDefault();
}

TEFaturaIngBank::~TEFaturaIngBank() = default;

QString TEFaturaIngBank::EntegratorAdi() const { return u"IngBank"_s; }

// A fault of the service speaks for itself through its own text; anything else goes through the
// common error text. The last fallback matters because callers take an empty HataMesaji as
// success, so an error without a text would otherwise be reported as sent.
QString TEFaturaIngBank::failureText(const std::exception &error) const
{
    if (const auto *fault = dynamic_cast<const IngBankFault *>(&error))
        return fault->text();
    const QString text = vp::efCallErrorText(error);
    return text.isEmpty() ? u"IngBank servisi ile iletişim kurulamadı."_s : text;
}

// Resolves the address, checks it, then builds the port and gives it a client carrying the
// account. The port comes first because the client is created from its description; it then owns
// the client. Throws EfError for an address it refuses, before any request is made.
std::unique_ptr<ClientEInvoiceServicesPort> TEFaturaIngBank::GetEFaturaService()
{
    // An empty address reaches the test endpoint in test mode only; real invoices never go to
    // an address nobody entered.
    const QString address
        = vp::efServiceAddress(*this, WsdlAdres, vp::EfEmptyAddress::TestOnly, TestGidenWsdl());
    const QUrl url(address);
    // The account travels in every request's header: only over TLS, or to this computer.
    if (url.scheme().compare(u"https"_s, Qt::CaseInsensitive) != 0 && url.host() != u"127.0.0.1"_s)
        throw vp::EfError(u"IngBank servis adresi güvenli değil: kullanıcı bilgileri yalnızca "
                          "https bağlantısıyla gönderilir ("_s
            + address + u")."_s);
    // Blanks around the setting are cut off, since they would otherwise become part of the
    // namespace, which has to match the service's exactly.
    auto service = std::make_unique<ClientEInvoiceServicesPort>(
        ReadSetting(namespaceKey(), namespaceDefault()).trimmed());
    auto client = CreateFaturaRio(service->description());
    client->setUrl(address, kClientEInvoiceServicesPort);
    service->setClient(std::move(client), UserName, Password);
    return service;
}

// Builds the service's invoice without changing F. The parties come as separate arguments rather
// than from F, which lets FaturaGonder put the test parties in their place.
Invoice TEFaturaIngBank::BuildInvoice(
    const TEFFatura &F, const TEFFirmaBilgi &Gonderen, const TEFFirmaBilgi &Alici) const
{
    // The engine's TRL travels as TRY; every other code goes unchanged. ReadInvoice makes the
    // opposite replacement, so the two have to be kept in step.
    const QString code = F.DovizKodu();
    const QString currency = code == u"TRL" ? u"TRY"_s : code;
    const auto money = [&currency](double v) { return AmountType { round2(v), currency }; };
    Invoice inv;
    inv.UUID = F.UUID();
    inv.ProfileID = F.FaturaTuruText();
    inv.CopyIndicator = false;
    inv.Extensions = Extensions();
    inv.Extensions->CustInvID = F.EFaturaNo;
    inv.IssueDate = F.Tarih.date();
    // Each attachment becomes a document reference that carries the invoice's own number and date.
    // A file that no longer exists on disk is passed over without an error, and the invoice goes
    // out without it.
    for (const TEFFaturaEki &ek : F.FaturaEkleri()) {
        if (!QFileInfo::exists(ek.DosyaAdi))
            continue;
        DocumentReferenceType ref;
        ref.ID = F.EFaturaNo;
        ref.IssueDate = F.Tarih.date();
        EmbeddedDocumentBinaryObjectType b;
        b.Value = vp::LoadFileBytes(ek.DosyaAdi);
        b.mimeCode = ek.MimeTipi;
        b.filename = QFileInfo(ek.DosyaAdi).fileName();
        b.encodingCode = u"Base64"_s;
        b.characterSetCode = u"UTF-8"_s;
        ref.Attachment = Attachment { std::nullopt, b };
        inv.AdditionalDocumentReference.append(ref);
    }
    switch (F.FaturaTipi) {
    case TEFFaturaTip::ALIS:
        inv.InvoiceTypeCode = u"ALIS"_s;
        break;
    case TEFFaturaTip::IADE:
        inv.InvoiceTypeCode = u"IADE"_s;
        break;
    // Every type other than the two above is sent as SATIS.
    default:
        inv.InvoiceTypeCode = u"SATIS"_s;
        break;
    }
    // The first note is always the amount in words; the invoice's own explanation follows it, one
    // note for each line that is not blank.
    inv.Note.append(u"Yalnız : "_s + F.Yaziyla());
    if (!blank(F.Aciklama)) {
        // "\r\n" stands first among the alternatives so that a Windows line end is matched as one
        // break, not as two with an empty line between them.
        for (const QString &line : F.Aciklama.split(QRegularExpression(u"\r\n|\r|\n"_s))) {
            if (!blank(line))
                inv.Note.append(line);
        }
    }
    inv.DocumentCurrencyCode = currency;
    inv.TaxCurrencyCode = inv.PricingCurrencyCode = inv.PaymentCurrencyCode = currency;
    inv.LineCountNumeric = F.FaturaDetaylari().size();
    inv.AccountingSupplierParty = buildParty(Gonderen);
    inv.AccountingCustomerParty = buildParty(Alici);
    // The document's allowance is sent even when it is zero, always as a deduction and without a
    // rate.
    inv.AllowanceCharge
        = AllowanceChargeType { false, std::nullopt, std::nullopt, money(F.Indirim), std::nullopt };

    TaxTotalType tax;
    tax.TaxAmount = money(F.KdvTutar);
    for (const TEFKdvDetay &k : F.KdvDetay()) {
        // The withheld part of a tax is no VAT subtotal of the document.
        if (k.Tevkifat == 0)
            tax.TaxSubTotal.append(subtotal(k, currency));
    }
    inv.TaxTotal.append(tax);

    // The totals of the document: the amount with the whole VAT is the payable amount and what
    // was withheld of it; the rounding is what the payable amount differs from the sum of its
    // parts, sent only when there is one.
    const double withheld = F.TevkifatTutar > 0 ? F.TevkifatTutar : 0;
    // With a net of 1000, a tax of 200 and 100 withheld, GenelToplam is 1100: the tax-inclusive
    // amount is sent as 1100 + 100 = 1200 and the payable amount as 1100. A negative withheld
    // figure counts as zero.
    LegalMonetaryTotal &m = inv.LegalMonetaryTotal;
    m.LineExtensionAmount = money(F.Toplam);
    m.TaxExclusiveAmount = money(F.NetToplam);
    m.TaxInclusiveAmount = money(F.GenelToplam + withheld);
    m.AllowanceTotalAmount = money(F.Indirim);
    // Each figure is rounded before the subtraction, so the difference is that of the amounts as
    // sent: 1100.01 - (1000 + 200 - 100) gives 0.01. The outer rounding clears the tiny remainders
    // of binary fractions, without which the test against zero below would report a rounding that
    // does not exist.
    const double rounding = round2(
        round2(F.GenelToplam) - (round2(F.NetToplam) + round2(F.KdvTutar) - round2(withheld)));
    if (rounding != 0)
        m.PayableRoundingAmount = money(rounding);
    m.PayableAmount = money(F.GenelToplam);

    int i = 0;
    for (const TEFFaturaDetay &d : F.FaturaDetaylari()) {
        InvoiceLine l;
        l.ID = QString::number(++i);
        l.Item.Description = d.Aciklama;
        l.Item.Name_ = d.UrunAdi;
        l.Item.BrandName = d.Marka;
        l.Item.ModelName = d.Model;
        // The three item codes are set only when they hold something, so a blank code is left out
        // of the line instead of being sent empty.
        if (const auto c = nonBlank(d.AliciKodu))
            l.Item.BuyersItemIdentification = IDType { *c, std::nullopt };
        if (const auto c = nonBlank(d.SaticiKodu))
            l.Item.SellersItemIdentification = IDType { *c, std::nullopt };
        if (const auto c = nonBlank(d.UreticiKodu))
            l.Item.ManufacturersItemIdentification = IDType { *c, std::nullopt };
        // The amount is the distance between gross and subtotal, not rate times gross. For 5
        // pieces at 10 with a subtotal of 45 and a rate of 10, the factor is 0.1 and the amount 5.
        // A negative rate marks a surcharge: at -10 with a subtotal of 55 the same 0.1 and 5 go
        // out with ChargeIndicator true, the sign being carried by that flag alone.
        AllowanceChargeType a;
        a.ChargeIndicator = d.IndirimOran < 0;
        a.MultiplierFactorNumeric = std::abs(d.IndirimOran) / 100;
        a.Amount = AmountType { round4(std::abs(d.BirimFiyat * d.Adet - d.AraToplam)), currency };
        l.AllowanceCharge = a;
        l.Price.PriceAmount = AmountType { round4(d.BirimFiyat), currency };
        // Underscores are taken out of the unit code, so a code held as "_5B" would travel as
        // "5B".
        l.InvoicedQuantity = QuantityType { d.Adet, d.BirimKodu().remove(u'_') };
        l.Note = d.Aciklama;
        TaxTotalType lt;
        // Both tax amounts of the line are added first and rounded once, to two decimals, while
        // the subtotals below keep nine.
        lt.TaxAmount = money(d.KdvTutar + d.KdvTutar2);
        for (const TEFKdvDetay &k : d.KdvDagilim) {
            if (k.Tevkifat != 0)
                continue;
            TaxSubTotal s = subtotal(k, currency);
            s.CalculationSequenceNumeric = k.SiraNo;
            // An exemption reason belongs only to an entry that bears no tax; for a taxed entry
            // the field stays unset even if the engine holds a text.
            if (k.KdvTutar == 0)
                s.TaxCategory.TaxExemptionReason = k.KdvsizlikNedeni;
            lt.TaxSubTotal.append(s);
        }
        l.TaxTotal = lt;
        // The line amount is the line's subtotal without its VAT, as the document has it.
        l.LineExtensionAmount = AmountType { round4(d.AraToplam), currency };
        inv.InvoiceLine.append(l);
    }
    return inv;
}

// Builds a new invoice of the engine, which the caller owns. Missing optional texts become empty
// strings, and profiles or currencies it does not know leave the defaults in place.
std::unique_ptr<TEFFatura> TEFaturaIngBank::ReadInvoice(const InvoiceType &v)
{
    auto F = std::make_unique<TEFFatura>();
    // Only the date is taken; the time of day is midnight even when the service sends an
    // IssueTime.
    F->Tarih = QDateTime(v.IssueDate, QTime(0, 0));
    F->setUUID(v.UUID.value_or(QString()));
    F->EFaturaNo = v.ID.value_or(QString());
    // Looks for the stylesheet that displays the invoice and ignores the other references. The
    // type is compared without regard to case, and if several stylesheets are attached the last
    // one is kept.
    for (const DocumentReferenceType &ref : v.AdditionalDocumentReference) {
        if (ref.DocumentType.value_or(QString()).toUpper() != u"XSLT"_s || !ref.Attachment
            || !ref.Attachment->EmbeddedDocumentBinaryObject)
            continue;
        QString sheet = QString::fromUtf8(ref.Attachment->EmbeddedDocumentBinaryObject->Value);
        // A single character ahead of the opening '<', such as a byte order mark, is dropped,
        // because an XML declaration has to stand at the very start of the text.
        if (sheet.size() > 1 && sheet.at(1) == u'<')
            sheet.remove(0, 1);
        F->XSLT = sheet;
    }
    // The position in this list is cast straight to TEFFaturaTur below, so the order must stay
    // that of the enumeration; inserting or moving a name would give invoices the wrong profile.
    const QStringList profiles
        = { u"TEMELFATURA"_s, u"TICARIFATURA"_s, u"YOLCUBERABERFATURA"_s, u"EARSIVFATURA"_s };
    for (int i = 0; i < profiles.size(); ++i) {
        if (v.ProfileID.trimmed().compare(profiles.at(i), Qt::CaseInsensitive) == 0)
            F->FaturaTuru = static_cast<TEFFaturaTur>(i);
    }
    if (v.InvoiceTypeCode == u"SATIS"_s)
        F->FaturaTipi = TEFFaturaTip::SATIS;
    else if (v.InvoiceTypeCode == u"ALIS"_s)
        F->FaturaTipi = TEFFaturaTip::ALIS;
    else
        F->FaturaTipi = TEFFaturaTip::IADE;
    QStringList notes;
    for (const QString &note : v.Note)
        notes << note;
    F->Aciklama = notes.join(u"\r\n"_s);
    // "TRY", the lira's code in every document, is the enumeration's TRL, as the UBL reader
    // takes it; left unset, the import could not map the invoice's currency.
    const int currency
        = v.DocumentCurrencyCode.trimmed().compare(u"TRY"_s, Qt::CaseInsensitive) == 0
        ? static_cast<int>(TEFDovizCins::TRL)
        : TEFFatura::DovizFromText(v.DocumentCurrencyCode);
    // A negative value means the code is unknown, and the currency is then left as it was.
    if (currency >= 0)
        F->Doviz = static_cast<TEFDovizCins>(currency);
    readParty(v.AccountingSupplierParty, F->GonderenFirma);
    readParty(v.AccountingCustomerParty, F->AliciFirma);
    for (const InvoiceLine &l : v.InvoiceLine)
        F->AddFaturaDetay(readLine(l));
    const LegalMonetaryTotal &m = v.LegalMonetaryTotal;
    F->Toplam = m.LineExtensionAmount.Value;
    F->NetToplam = m.TaxExclusiveAmount.Value;
    F->GenelToplam = m.TaxInclusiveAmount.Value;
    if (m.AllowanceTotalAmount)
        F->Indirim = m.AllowanceTotalAmount->Value;
    F->GenelToplam = m.PayableAmount.Value;
    // The tax is derived, not read from the service's TaxTotal: a payable amount of 1180 and a net
    // of 1000 give 180. It has to follow the assignment of the payable amount above, and whatever
    // was withheld or rounded is contained in the difference.
    F->KdvTutar = F->GenelToplam - F->NetToplam;
    return F;
}

// Sends one invoice. The base class supplies the result to fill in; errors in building the
// invoice, in the address or in the call itself all end in HataMesaji, so the outcome is shown and
// logged either way.
std::unique_ptr<TEFBelgeResult> TEFaturaIngBank::FaturaGonder(TEFFatura &F)
{
    // Test mode sends the test parties in the service's objects; the engine's invoice keeps its
    // own.
    TEFFirmaBilgi gonderen = F.GonderenFirma;
    TEFFirmaBilgi alici = F.AliciFirma;
    // Both test parties get the same title and tax number; only their mailboxes differ.
    if (TestMode) {
        const QString unvan = ReadSetting(testUnvanKey(), testUnvanDefault());
        const QString vkn = ReadSetting(testVknKey(), testVknDefault());
        gonderen.Unvani = alici.Unvani = unvan;
        gonderen.setVergiNosu(vkn);
        alici.setVergiNosu(vkn);
        gonderen.PostaKutusu
            = ReadSetting(testGonderenPostaKutusuKey(), testGonderenPostaKutusuDefault());
        alici.PostaKutusu = ReadSetting(testAliciPostaKutusuKey(), testAliciPostaKutusuDefault());
    }
    auto result = TEFaturaEntegratorBase::FaturaGonder(F);
    if (!result)
        return nullptr;
    try {
        sendInvoiceListRequest request;
        request.Invoice.append(BuildInvoice(F, gonderen, alici));
        auto service = GetEFaturaService();
        const sendInvoiceListResponse answer = service->sendInvoiceList(request);
        // One invoice was sent, so the first entry is the one that answers it.
        if (!answer.isEmpty())
            result->ReferansNo = answer.first().ID;
    } catch (const std::exception &e) {
        result->HataMesaji = failureText(e);
    }
    ShowProgress(
        result->HataMesaji.isEmpty() ? u"(Gönderildi)"_s : u"Hata :"_s + result->HataMesaji, true);
    LogFaturaGonder(F, *result);
    return result;
}

// Asks for the period, queries the service for it and stores the invoices received. Nothing
// happens if the user gives up the question. SonAlinanBelgeNo does not narrow the query; it is
// only passed on to the base class.
void TEFaturaIngBank::FaturaAl(const QString &VKN, const QString &SonAlinanBelgeNo,
    TEFFaturaListesi &AFaturalar, bool ShowDialog)
{
    TFaturaAlParams params;
    if (!AskQueryParams(params))
        return;
    getInvoiceListRequest request;
    request.Identifier = PostaKutusu;
    request.VKN_TCKN = VKN;
    request.FromDate = params.BaslangicTarihi;
    request.ToDate = params.BitisTarihi;
    ShowProgress(u"Faturalar sorgulanıyor...<Ing>"_s);
    auto service = GetEFaturaService();
    // A failure of the call itself reaches the caller.
    const getInvoiceListResponse answer = service->getInvoiceList(request);
    try {
        // The old list is cleared only once the query has succeeded, so a failed call leaves the
        // invoices of the previous one in place. If reading stops half-way, those already added
        // remain, the base class is not called and the error is only shown.
        ClearGelenFaturalar();
        for (const InvoiceType &invoice : answer.InvoiceList) {
            ShowProgress(invoice.ID.value_or(QString()) + u" nolu fatura alınıyor"_s);
            // The list takes over the invoice; the pointer it returns is used here for the fields
            // that follow.
            TEFFatura *F = AddGelenFatura(ReadInvoice(invoice));
            F->EFaturaNo = invoice.ID.value_or(QString());
            F->Tarih = QDateTime(invoice.IssueDate, QTime(0, 0));
            F->setUUID(invoice.UUID.value_or(QString()));
            // The UUID is stored a second time as EntRefNo, which ReadInvoice does not fill.
            F->EntRefNo = invoice.UUID.value_or(QString());
            ShowProgress(u"  (Alındı)"_s, true);
        }
        TEFaturaEntegratorBase::FaturaAl(VKN, SonAlinanBelgeNo, AFaturalar, ShowDialog);
    } catch (const std::exception &e) {
        ShowProgress(failureText(e));
    }
}

// Shows one line for the state: the error if there is one, else the service's description with its
// date, else the name of the state. The sentence and the buyer's note come after it, and without a
// sentence the note is not shown either.
void TEFaturaIngBank::statusLines(const TEFBelgeDurumResult &r, const QString &sentence)
{
    if (!r.HataMesaji.isEmpty())
        ShowProgress(u"Hata:"_s + r.HataMesaji, true);
    else if (!r.GonderimCevabiDetayi.isEmpty())
        ShowProgress(
            r.GonderimCevabiDetayi + u" - "_s + r.AlimTarihi.toString(u"dd.MM.yyyy HH:mm:ss"_s),
            true);
    else
        ShowProgress(r.DurumText(), true);
    if (!sentence.isEmpty()) {
        ShowProgress(sentence, true);
        if (!r.YanitDetayi.isEmpty())
            ShowProgress(u"Alıcı Notu : "_s + r.YanitDetayi, true);
    }
}

// Asks for the state of a sent invoice in two stages: the call, whose errors are thrown to the
// caller, and the reading of the answer, whose errors go to HataMesaji and are logged.
std::unique_ptr<TEFBelgeDurumResult> TEFaturaIngBank::GidenFaturaDurum(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::GidenFaturaDurum(F);
    if (!result)
        return nullptr;
    TEFBelgeDurumResult &r = *result;
    InvoiceStatusRequestType item;
    item.UUID = F.UUID();
    item.Identifier = GondericiEtiket;
    item.VKN_TCKN = VKN_TCKN;
    item.Type_ = u"OUTBOUND"_s;
    auto service = GetEFaturaService();
    // A failure of the call itself reaches the caller; nothing is logged then.
    const getInvoiceStatusResponse answer = service->getInvoiceStatus({ item });
    QString sentence;
    try {
        if (!answer.isEmpty()) {
            const InvoiceStatusResponseType &s = answer.first();
            bool ok = false;
            // An empty code fails here as well. The exception comes before any field is filled, so
            // the result keeps the state the base class gave it.
            const int code = s.StatusCode.trimmed().toInt(&ok);
            if (!ok)
                throw vp::EfError(
                    u"IngBank servisinin verdiği durum kodu sayı değil: "_s + s.StatusCode);
            // A code outside the service's table leaves the state as the query began.
            if (const auto durum = outboundStatus(code))
                r.Durum = *durum;
            r.Aciklama = r.GonderimCevabiDetayi = s.StatusDescription;
            r.BelgeNo = r.ReferansNo = F.EntRefNo;
            r.AlimTarihi = s.StatusDate;
            r.YanitTarihi = s.StatusDate.toString(u"dd.MM.yyyy"_s);
            r.UUID = s.UUID;
            ShowProgress(s.UUID, true);
        }
        // Runs on the state whether it came from the service or, with an empty answer, from the
        // base class.
        switch (r.Durum) {
        case TEFaturaDurum::efdrmGönderildi:
            // These two profiles expect no answer from the buyer, so a delivered invoice counts as
            // accepted at once. Changing the state here does not enter the next case, so the
            // sentence still says that no answer is needed. Under other profiles a delivered
            // invoice gets no sentence.
            if (F.FaturaTuru == TEFFaturaTur::TEMELFATURA
                || F.FaturaTuru == TEFFaturaTur::EARSIVFATURA) {
                sentence = u"Yanıt Gerekmiyor"_s;
                r.YanitDurumu = TEFaturaYanit::Kabul;
                r.Durum = TEFaturaDurum::efdrmKabulEdildi;
            }
            break;
        case TEFaturaDurum::efdrmKabulEdildi:
            sentence = u"Alıcı Kabul Etti"_s;
            r.YanitDurumu = TEFaturaYanit::Kabul;
            break;
        case TEFaturaDurum::efdrmRedEdildi:
            sentence = u"Alıcı Reddetti"_s;
            r.YanitDurumu = TEFaturaYanit::Red;
            break;
        case TEFaturaDurum::efdrmYüklendi:
            sentence = u"Alıcıdan Cevap Bekleniyor"_s;
            r.YanitDurumu = TEFaturaYanit::Bekleniyor;
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        r.HataMesaji = failureText(e);
        sentence.clear();
    }
    statusLines(r, sentence);
    // The service's description takes precedence; the sentence only fills an explanation that is
    // still empty.
    if (r.Aciklama.isEmpty())
        r.Aciklama = sentence;
    LogFaturaDurum(r);
    return result;
}

// Asks for the state of a received invoice under the mailbox's identifier. Unlike
// GidenFaturaDurum, the call itself lies within the try block, so a lost connection also ends in
// HataMesaji and is logged. An empty answer leaves the state as the base class set it.
std::unique_ptr<TEFBelgeDurumResult> TEFaturaIngBank::GelenFaturaDurum(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::GelenFaturaDurum(F);
    if (!result)
        return nullptr;
    TEFBelgeDurumResult &r = *result;
    QString sentence;
    try {
        InvoiceStatusRequestType item;
        item.UUID = F.UUID();
        item.Identifier = PostaKutusu;
        item.VKN_TCKN = VKN_TCKN;
        item.Type_ = u"INBOUND"_s;
        auto service = GetEFaturaService();
        const getInvoiceStatusResponse answer = service->getInvoiceStatus({ item });
        if (!answer.isEmpty()) {
            const InvoiceStatusResponseType &s = answer.first();
            const QString code = s.StatusCode.trimmed();
            if (code == u"KABUL"_s) {
                r.Durum = TEFaturaDurum::efdrmKabulEdildi;
                r.YanitDurumu = TEFaturaYanit::Kabul;
                sentence = u"Kabul Ettiniz"_s;
            } else if (code == u"RED"_s) {
                r.Durum = TEFaturaDurum::efdrmRedEdildi;
                r.YanitDurumu = TEFaturaYanit::Red;
                sentence = u"Reddettiniz"_s;
            } else {
                // Anything but KABUL or RED means the invoice still waits for this side's answer.
                // Code "10" gets a fixed sentence, other codes the service's own description. Only
                // this branch sets the date shown with the sentence.
                r.Durum = TEFaturaDurum::efdrmBeklemede;
                r.YanitDurumu = TEFaturaYanit::Bekleniyor;
                sentence
                    = code == u"10"_s ? u"Sizin Cevap Vermeniz Bekleniyor"_s : s.StatusDescription;
                r.YanitTarihi = s.StatusDate.toString(u"dd.MM.yyyy HH:mm"_s);
            }
        }
    } catch (const std::exception &e) {
        r.HataMesaji = failureText(e);
        ShowProgress(u"Hata:"_s + r.HataMesaji, true);
        sentence.clear();
    }
    if (!sentence.isEmpty()) {
        ShowProgress(sentence + u" - "_s + r.YanitTarihi, true);
        if (!r.YanitDetayi.isEmpty())
            ShowProgress(u"Alıcı Notu : "_s + r.YanitDetayi, true);
    }
    if (r.Aciklama.isEmpty())
        r.Aciklama = sentence;
    LogFaturaDurum(r);
    return result;
}

// Sends this side's answer to a received invoice. A kind of answer the service does not take is
// turned into an error before a connection is made, and it is shown and logged like a failed call.
std::unique_ptr<TEFBelgeResult> TEFaturaIngBank::FaturaCevap(TEFFatura &F)
{
    auto result = TEFaturaEntegratorBase::FaturaCevap(F);
    if (!result)
        return nullptr;
    try {
        // The service takes an acceptance or a refusal only; any other answer is not sent.
        const TEFUygulamaYaniti code = F.UygulamaYaniti().YanitKodu;
        if (code != TEFUygulamaYaniti::KABUL && code != TEFUygulamaYaniti::RET)
            throw vp::EfError(u"IngBank'a yalnızca KABUL veya RED yanıtı gönderilebilir; "
                              "faturanın yanıtı: "_s
                + vp::enumName(code));
        sendARRequest request;
        request.UUID = F.UUID();
        request.Identifier = PostaKutusu;
        request.VKN_TCKN = VKN_TCKN;
        // The engine's RET is the service's "RED"; the check above guarantees that nothing but
        // these two reaches this line.
        request.AR = code == TEFUygulamaYaniti::KABUL ? u"KABUL"_s : u"RED"_s;
        request.Note = QStringList { F.UygulamaYaniti().UygulamaYanitiNotu };
        auto service = GetEFaturaService();
        const sendARResponse answer = service->sendAR(request);
        // Kept on the invoice only after the call has succeeded; on a failure the earlier value
        // stays.
        F.UygulamaYaniti().UygulamaYanitiUUID = answer.EnvUUID;
    } catch (const std::exception &e) {
        result->HataMesaji = failureText(e);
    }
    ShowProgress(
        result->HataMesaji.isEmpty() ? u"(Gönderildi)"_s : u"Hata :"_s + result->HataMesaji, true);
    LogFaturaCevap(F, *result);
    return result;
}

void TEFaturaIngBank::KayitliKullanicilar(
    TEFKayitliKullaniciListesi &AListe, const QDateTime &KayitTarihi)
{
    // The values follow the order of the struct's members, Identifier, VKN_TCKN and Role;
    // reordering those would silently swap them, as all three are strings.
    getUserListRequest request { PostaKutusu, VKN_TCKN, u"PK"_s };
    auto service = GetEFaturaService();
    const getUserListResponse users = service->getUserList(request);
    TEFKayitliKullaniciListesi list;
    for (const UserType &u : users) {
        // Users registered before the given time are left out; one registered exactly at it is
        // kept.
        if (u.RegisterTime < KayitTarihi)
            continue;
        TEFKayitliKullanici k;
        k.VergiTcKimlikNo = u.Identifier;
        k.Unvani = u.Title;
        k.Etiket = u.Alias;
        k.KayitZamani = u.RegisterTime;
        k.KamuKurulusu = u.Type_ == u"kamu"_s;
        ShowProgress(u.Title);
        list.append(k);
    }
    // The caller's list is replaced only here, after the whole answer has been read, so an
    // exception on the way leaves it untouched.
    AListe = list;
}

// Fetches the full list on each call and compares the numbers as trimmed text, so checking many
// numbers this way repeats the whole query. An error is thrown to the caller; false therefore
// means that the number was not in the list, not that the query failed.
bool TEFaturaIngBank::KayitliKullaniciMi(const QString &VKN)
{
    // The service has no question of its own: the mailbox users' list answers it.
    getUserListRequest request { GondericiEtiket, VKN_TCKN, u"PK"_s };
    auto service = GetEFaturaService();
    const QString wanted = VKN.trimmed();
    for (const UserType &u : service->getUserList(request)) {
        if (u.Identifier.trimmed() == wanted)
            return true;
    }
    return false;
}
