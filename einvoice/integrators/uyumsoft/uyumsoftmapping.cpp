/*
 * Turns an engine invoice into the UBL object tree sent to UyumSoft, and a received tree back into
 * an engine invoice. For sending, small builders wrap plain values in UBL data types, party(),
 * category() and line() combine them, and BuildUyumSoftInvoice() adds header, taxes and totals.
 * For reading, required() stops with an EfError naming the missing piece, while an absent optional
 * piece leaves the engine's field at its initial value. Both directions share conventions that
 * have to change together: the tax number is the first party identification, and the lira is TRL
 * inside and TRY outside.
 */
#include "einvoice/integrators/uyumsoft/uyumsoftmapping.h"

#include "einvoice/util/eferror.h"
#include "einvoice/util/efformat.h"
#include "einvoice/xml/ublcommon.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vp::uyumsoft {

namespace {

    // An empty scheme leaves schemeID unset instead of setting it to an empty text.
    IdentifierType id(const QString &value, const QString &scheme = {})
    {
        IdentifierType i;
        i.Value = value;
        if (!scheme.isEmpty())
            i.schemeID = scheme;
        return i;
    }

    // An empty string still gives a TextType, so the member assigned from it counts as present
    // with an empty value. A caller that wants the member left out has to test the string first,
    // as category() does for the exemption.
    TextType text(const QString &value)
    {
        TextType t;
        t.Value = value;
        return t;
    }

    // The list attributes stay unset; a caller that needs them adds them afterwards, as is done
    // for the document currency.
    CodeType code(const QString &value)
    {
        CodeType c;
        c.Value = value;
        return c;
    }

    // Each amount carries its own currency, so callers pass the text from currencyOf();
    // DovizKodu() would mark a lira amount as TRL.
    AmountType amount(double value, const QString &currency)
    {
        AmountType a;
        a.Value = value;
        a.currencyID = currency;
        return a;
    }

    NumericType numeric(double value)
    {
        NumericType n;
        n.Value = value;
        return n;
    }

    DateType date(const QDate &value)
    {
        DateType d;
        d.Value = value;
        return d;
    }

    /// The invoice's currency as UBL writes it: the engine keeps the lira as TRL.
    QString currencyOf(const TEFFatura &inv)
    {
        // ReadUyumSoftInvoice() makes the opposite swap, so the two must stay in step.
        const QString c = inv.DovizKodu();
        return c == u"TRL"_s ? u"TRY"_s : c;
    }

    // The date for an order or despatch reference. One that is unset or not later than the start
    // of 2000 counts as not given, and the invoice's date takes its place: an order date in 1899
    // on an invoice of 5 March gives 5 March. Midnight of 1 January 2000 itself also falls back,
    // because the test is strictly greater.
    QDate referenceDate(const QDateTime &when, const TEFFatura &inv)
    {
        static const QDateTime floor(QDate(2000, 1, 1), QTime(0, 0));
        return when.isValid() && when > floor ? when.date() : efDate(inv.Tarih);
    }

    // Builds one side of the invoice from a company record. The tax number decides the shape: a
    // person's number is marked TCKN and brings a Person, any other is marked VKN and brings a
    // PartyName. The supplier flag adds the registry numbers, which the customer side leaves out.
    PartyType party(const TEFFirmaBilgi &f, bool supplier)
    {
        PartyType p;
        p.WebsiteURI = id(f.WebAdres);
        const QString taxNumber = ublTaxNumber(f);
        const bool person = ublIsPerson(taxNumber);
        PartyIdentificationType first;
        first.ID = id(taxNumber, person ? u"TCKN"_s : u"VKN"_s);
        // The tax number must stay the first entry, because readParty() takes the first
        // identification as the tax number without looking at its scheme.
        p.PartyIdentification.append(first);
        if (supplier && !f.MersisNo.isEmpty()) {
            PartyIdentificationType mersis;
            mersis.ID = id(f.MersisNo, u"MERSISNO"_s);
            p.PartyIdentification.append(mersis);
        }
        if (supplier && !f.TicaretSicilNo.isEmpty()) {
            PartyIdentificationType sicil;
            sicil.ID = id(f.TicaretSicilNo, u"TICARETSICILNO"_s);
            p.PartyIdentification.append(sicil);
        }
        if (!person) {
            PartyNameType name;
            name.Name_ = text(f.Unvani);
            p.PartyName = name;
        }
        // The address is set even when the record's address fields are all empty. readParty()
        // depends on that, as it refuses a party without a PostalAddress.
        AddressType a;
        a.Room = text(f.KapiNo);
        a.StreetName = text(f.Cadde);
        a.BuildingName = text(f.Bina);
        a.BuildingNumber = text(f.BinaNo);
        a.CitySubdivisionName = text(f.Ilce);
        a.CityName = text(f.Sehir);
        a.PostalZone = text(f.PostaKodu);
        a.Region = text(f.Bolge);
        CountryType country;
        country.Name_ = text(f.Ulke);
        a.Country = country;
        p.PostalAddress = a;
        // Here the scheme's name holds the party's tax office, while category() uses the same
        // class for the name and code of a tax.
        TaxSchemeType scheme;
        scheme.Name_ = text(f.VergiDairesi);
        PartyTaxSchemeType taxScheme;
        taxScheme.TaxScheme = scheme;
        p.PartyTaxScheme = taxScheme;
        ContactType contact;
        contact.Telephone = text(f.Telefon);
        contact.Telefax = text(f.Faks);
        contact.ElectronicMail = text(f.EMail);
        p.Contact = contact;
        if (person) {
            // The same split as the engine's own documents: an empty first name is refused by the
            // receiving side, so a one-word title stands for both names.
            const UblPersonName name = ublPersonName(f.Unvani);
            PersonType per;
            per.FirstName = text(name.first);
            per.FamilyName = text(name.family);
            p.Person = per;
        }
        return p;
    }

    // The exemption flag says whether a reason may be written: VAT entries pass true, withholding
    // entries pass false.
    TaxCategoryType category(const TEFKdvDetay &k, bool exemption)
    {
        TaxSchemeType scheme;
        scheme.Name_ = text(k.Adi);
        scheme.TaxTypeCode = code(k.Kodu);
        TaxCategoryType c;
        // The reason text decides for both members, so they go out together or not at all. The
        // reading side relies on the pair and raises an error for a reason that has no code.
        if (exemption && !k.KdvsizlikNedeni.isEmpty()) {
            c.TaxExemptionReasonCode = code(k.KdvsizlikKodu);
            c.TaxExemptionReason = text(k.KdvsizlikNedeni);
        }
        c.TaxScheme = scheme;
        return c;
    }

    // Maps one invoice line. The position counts from 1, becomes the line's ID and names the line
    // in the error about missing VAT. The whole invoice is passed just to learn whether it has a
    // withheld amount.
    InvoiceLineType line(
        const TEFFaturaDetay &d, int position, const TEFFatura &inv, const QString &currency)
    {
        InvoiceLineType l;
        l.ID = id(QString::number(position));
        l.Note.append(text(d.Aciklama));
        QuantityType q;
        q.Value = d.Adet;
        q.unitCode = d.BirimKodu();
        l.InvoicedQuantity = q;
        l.LineExtensionAmount = amount(d.AraToplam, currency);

        // An entry is added even for a rate of zero. The sign of the rate picks the direction, and
        // factor and amount go out as absolute values: 10 pieces at 20 with a rate of 10 and an
        // AraToplam of 180 give charge false, factor 0.1, base 200 and amount 20. A rate of -10
        // with an AraToplam of 220 gives charge true and again an amount of 20.
        AllowanceChargeType discount;
        IndicatorType charge;
        charge.Value = d.IndirimOran < 0;
        discount.ChargeIndicator = charge;
        discount.MultiplierFactorNumeric = numeric(std::fabs(d.IndirimOran) / 100.0);
        // Taken from the difference to AraToplam and not from the rate, so it agrees with the line
        // total even where that total was rounded.
        discount.Amount = amount(std::fabs(d.BirimFiyat * d.Adet - d.AraToplam), currency);
        discount.BaseAmount = amount(d.Adet * d.BirimFiyat, currency);
        l.AllowanceCharge.append(discount);

        TaxTotalType tax;
        double lineTax = 0;
        // KdvDagilim mixes two kinds of entry. Tevkifat 0 is the line's VAT, gathered here;
        // Tevkifat 1 is withholding, gathered further down; an entry with another value lands in
        // neither.
        for (const TEFKdvDetay &k : d.KdvDagilim) {
            if (k.Tevkifat != 0)
                continue;
            TaxSubtotalType s;
            s.TaxableAmount = amount(k.Tutar, currency);
            s.TaxAmount = amount(k.KdvTutar, currency);
            s.CalculationSequenceNumeric = numeric(k.SiraNo);
            s.Percent = numeric(k.KdvOran);
            s.TaxCategory = category(k, true);
            s.PerUnitAmount = amount(k.KdvOran / 100.0, currency);
            tax.TaxSubtotal.append(s);
            // The line's tax is the sum of the entries kept here, so total and subtotals agree:
            // entries of 18 and 2 give 20.
            lineTax += k.KdvTutar;
        }
        if (tax.TaxSubtotal.isEmpty()) {
            throw EfError(u"Faturanın %1. satırında (%2) KDV bilgisi yok; fatura UyumSoft'a "
                          u"gönderilemez."_s.arg(position)
                              .arg(d.UrunAdi));
        }
        tax.TaxAmount = amount(lineTax, currency);
        l.TaxTotal = tax;

        // The test is on the invoice and not on the line: once the invoice has a withheld amount,
        // each of its lines gets a withholding total, even a line with no withholding entry of its
        // own. The header block in BuildUyumSoftInvoice() tests the invoice type instead.
        if (inv.TevkifatTutar > 0) {
            TaxTotalType withholding;
            withholding.TaxAmount = amount(d.TevkifatTutar, currency);
            for (const TEFKdvDetay &k : d.KdvDagilim) {
                if (k.Tevkifat != 1)
                    continue;
                TaxSubtotalType s;
                s.TaxableAmount = amount(k.Tutar, currency);
                s.TaxAmount = amount(k.KdvTutar, currency);
                s.Percent = numeric(k.KdvOran);
                s.TaxCategory = category(k, false);
                withholding.TaxSubtotal.append(s);
            }
            l.WithholdingTaxTotal.append(withholding);
        }

        ItemType item;
        item.Description = text(d.Aciklama);
        item.Name_ = text(d.UrunAdi);
        item.BrandName = text(d.Marka);
        item.ModelName = text(d.Model);
        ItemIdentificationType buyers, sellers, makers;
        buyers.ID = id(d.AliciKodu);
        sellers.ID = id(d.SaticiKodu);
        makers.ID = id(d.UreticiKodu);
        item.BuyersItemIdentification = buyers;
        item.SellersItemIdentification = sellers;
        item.ManufacturersItemIdentification = makers;
        l.Item = item;
        PriceType price;
        price.PriceAmount = amount(d.BirimFiyat, currency);
        l.Price = price;
        return l;
    }

} // namespace

// Fills the tree section by section and hands its ownership to the caller. When an attachment or a
// line raises an error, the partial tree is released with the unique_ptr. The currency is worked
// out once and passed on, so header, taxes and lines carry the same code.
std::unique_ptr<UyumInv> BuildUyumSoftInvoice(const TEFFatura &inv)
{
    auto out = std::make_unique<UyumInv>();
    UyumInv &u = *out;
    const QString currency = currencyOf(inv);

    u.schemaLocation = soap::kXsiNs;
    u.UBLVersionID = id(u"2.1"_s, kCbcNs);
    u.CustomizationID = id(u"TR1.2"_s, kCbcNs);
    u.ProfileID = id(inv.FaturaTuruText());
    u.ID = id(inv.EFaturaNo);
    IndicatorType copy;
    copy.Value = false;
    u.CopyIndicator = copy;
    u.UUID = id(inv.UUID());
    u.IssueDate = date(efDate(inv.Tarih));
    // An invalid Tarih still yields a time, midnight.
    TimeType time;
    time.Value = inv.Tarih.isValid() ? inv.Tarih.time() : QTime(0, 0);
    u.IssueTime = time;
    // Each type travels as itself: a special-base or export-registered sale sent as a plain sale
    // is refused for its exemption.
    u.InvoiceTypeCode = code(inv.FaturaTipiText());
    u.Note.append(text(u"Yalnız : "_s + inv.Yaziyla()));
    if (!inv.Aciklama.isEmpty()) {
        QString notes = inv.Aciklama;
        // Line breaks are brought to one form before splitting, the CR LF pair first. Were the
        // lone CR replaced first, A CR LF B would become three notes with an empty one in the
        // middle. Blank lines of the description do stay as empty notes.
        notes.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
        for (const QString &note : notes.split(u'\n'))
            u.Note.append(text(note));
    }
    CodeType documentCurrency = code(currency);
    documentCurrency.listID = u"ISO 4217 Alpha"_s;
    documentCurrency.listAgencyName = u"United Nations Economic Commission for Europe"_s;
    documentCurrency.listName = u"Currency"_s;
    documentCurrency.listVersionID = u"2001"_s;
    u.DocumentCurrencyCode = documentCurrency;
    // Has to equal the number of InvoiceLine entries, which the loop at the end builds from the
    // same list.
    u.LineCountNumeric = numeric(inv.FaturaDetaylari().size());

    // Trimming serves the test alone: a number made of blanks gives no reference, while a real one
    // is sent as stored.
    if (!inv.SiparisNo.trimmed().isEmpty()) {
        OrderReferenceType order;
        order.ID = id(inv.SiparisNo);
        order.IssueDate = date(referenceDate(inv.SiparisTarih, inv));
        u.OrderReference = order;
    }
    if (!inv.IrsaliyeNo.trimmed().isEmpty()) {
        DocumentReferenceType despatch;
        despatch.ID = id(inv.IrsaliyeNo);
        despatch.IssueDate = date(referenceDate(inv.IrsaliyeTarih, inv));
        u.DespatchDocumentReference.append(despatch);
    }
    // Each attachment is read whole into memory. One that cannot be opened ends the build, so the
    // invoice does not go out without a file it lists.
    for (const TEFFaturaEki &ek : inv.FaturaEkleri()) {
        QFile file(ek.DosyaAdi);
        if (!file.open(QIODevice::ReadOnly)) {
            throw EfError(u"Fatura eki okunamadı: %1 (%2)"_s.arg(ek.DosyaAdi, file.errorString()));
        }
        BinaryObjectType object;
        object.Value = file.readAll();
        object.characterSetCode = u"UTF-8"_s;
        object.encodingCode = u"Base64"_s;
        // The path is cut to the file name, which keeps local folders out of the document. The
        // reading side goes by the ending of this name to find the style sheet.
        object.filename = QFileInfo(ek.DosyaAdi).fileName();
        object.mimeCode = u"application/xml"_s;
        AttachmentType attachment;
        attachment.EmbeddedDocumentBinaryObject = object;
        DocumentReferenceType reference;
        // Number and date are those of the invoice, not of the attached file.
        reference.ID = id(inv.EFaturaNo);
        reference.IssueDate = date(efDate(inv.Tarih));
        reference.Attachment = attachment;
        u.AdditionalDocumentReference.append(reference);
    }

    // The signatory of the invoice, which UBL-TR asks for: the supplier, whose signature the
    // integrator puts into the extensions.
    const QString supplierNumber = ublTaxNumber(inv.GonderenFirma);
    SignatureType signature;
    // The signature itself has the fixed scheme VKN_TCKN, whereas the party inside it names the
    // scheme that ublScheme() gives for the number.
    signature.ID = id(supplierNumber, u"VKN_TCKN"_s);
    PartyType signatory;
    PartyIdentificationType signatoryId;
    signatoryId.ID = id(supplierNumber, ublScheme(supplierNumber));
    signatory.PartyIdentification.append(signatoryId);
    signatory.PostalAddress = party(inv.GonderenFirma, true).PostalAddress;
    signature.SignatoryParty = signatory;
    // The URI is a fragment, which points to an id inside the same document: invoice number X
    // gives #Signature_X.
    ExternalReferenceType where;
    where.URI = id(u"#Signature_"_s + inv.EFaturaNo);
    AttachmentType attachment;
    attachment.ExternalReference = where;
    signature.DigitalSignatureAttachment = attachment;
    u.Signature.append(signature);

    SupplierPartyType supplier;
    supplier.Party = party(inv.GonderenFirma, true);
    u.AccountingSupplierParty = supplier;
    CustomerPartyType customer;
    customer.Party = party(inv.AliciFirma, false);
    u.AccountingCustomerParty = customer;

    // A document outside the lira carries its rate, so that its amounts, taxes included, can be
    // told in lira.
    if (currency != u"TRY"_s) {
        // The invoice's currency is the source and the lira the target. Rounding works by scaling:
        // 32.12345678 times 1e6 rounds to 32123457, which divided back gives 32.123457.
        ExchangeRateType rate;
        rate.SourceCurrencyCode = code(currency);
        rate.TargetCurrencyCode = code(u"TRY"_s);
        // The rate may carry six decimals.
        rate.CalculationRate = numeric(std::round(inv.DovizKuru * 1e6) / 1e6);
        // Without a valid rate date the invoice date stands in.
        rate.Date = date(efDate(inv.KurTarihi.isValid() ? inv.KurTarihi : inv.Tarih));
        u.PricingExchangeRate = rate;
    }

    // One breakdown serves two passes, split by Tevkifat just as in line().
    const TEF_ArrayOfKdvDetay taxes = inv.KdvDetay();
    TaxTotalType tax;
    // The stored KdvTutar is sent as it stands; line(), in contrast, adds up its own entries.
    tax.TaxAmount = amount(inv.KdvTutar, currency);
    for (const TEFKdvDetay &k : taxes) {
        if (k.Tevkifat != 0)
            continue;
        TaxSubtotalType s;
        s.TaxAmount = amount(k.KdvTutar, currency);
        s.Percent = numeric(k.KdvOran);
        s.TaxCategory = category(k, true);
        tax.TaxSubtotal.append(s);
    }
    u.TaxTotal.append(tax);
    if (inv.FaturaTipi == TEFFaturaTip::TEVKIFAT) {
        TaxTotalType withholding;
        withholding.TaxAmount = amount(inv.TevkifatTutar, currency);
        for (const TEFKdvDetay &k : taxes) {
            if (k.Tevkifat != 1)
                continue;
            TaxSubtotalType s;
            s.TaxableAmount = amount(k.Tutar, currency);
            s.TaxAmount = amount(k.KdvTutar, currency);
            s.Percent = numeric(k.KdvOran);
            s.TaxCategory = category(k, false);
            withholding.TaxSubtotal.append(s);
        }
        u.WithholdingTaxTotal.append(withholding);
    }

    MonetaryTotalType total;
    total.LineExtensionAmount = amount(inv.Toplam, currency);
    total.TaxExclusiveAmount = amount(inv.NetToplam, currency);
    total.TaxInclusiveAmount = amount(inv.GenelToplam, currency);
    total.AllowanceTotalAmount = amount(inv.Indirim, currency);
    // Holds the same GenelToplam as TaxInclusiveAmount, so the reader gets one total from either.
    total.PayableAmount = amount(inv.GenelToplam, currency);
    u.LegalMonetaryTotal = total;

    int position = 0;
    for (const TEFFaturaDetay &d : inv.FaturaDetaylari())
        u.InvoiceLine.append(line(d, ++position, inv, currency));
    return out;
}

namespace {

    // Being noreturn, it lets required() dereference right after its test.
    [[noreturn]] void missing(const QString &what)
    {
        throw EfError(u"Alınan faturada %1 yok; fatura okunamadı."_s.arg(what));
    }

    // Returns a reference into the optional and makes no copy, so the result is good only while
    // the received tree lives unchanged.
    template <typename T> const T &required(const std::optional<T> &value, const QString &what)
    {
        if (!value)
            missing(what);
        return *value;
    }

    // Fills a company record from a received party; the role opens the error texts. Tax number and
    // address are demanded but the name is not: without a PartyName or a Person holding both
    // names, Unvani keeps its value.
    void readParty(const std::optional<PartyType> &source, TEFFirmaBilgi &f, const QString &role)
    {
        const PartyType &p = required(source, role);
        if (p.PartyName && p.PartyName->Name_)
            f.Unvani = p.PartyName->Name_->Value;
        else if (p.Person && p.Person->FirstName && p.Person->FamilyName)
            f.Unvani = p.Person->FirstName->Value + u' ' + p.Person->FamilyName->Value;
        // Tested first because first() must not be called on an empty list.
        if (p.PartyIdentification.isEmpty())
            missing(role + u" vergi numarası"_s);
        f.setVergiNosu(
            required(p.PartyIdentification.first().ID, role + u" vergi numarası"_s).Value);
        const AddressType &a = required(p.PostalAddress, role + u" adresi"_s);
        if (a.Room)
            f.KapiNo = a.Room->Value;
        if (a.StreetName)
            f.Cadde = a.StreetName->Value;
        if (a.BuildingName)
            f.Bina = a.BuildingName->Value;
        if (a.BuildingNumber)
            f.BinaNo = a.BuildingNumber->Value;
        if (a.CitySubdivisionName)
            f.Ilce = a.CitySubdivisionName->Value;
        if (a.CityName)
            f.Sehir = a.CityName->Value;
        if (a.PostalZone)
            f.PostaKodu = a.PostalZone->Value;
        if (a.Region)
            f.Bolge = a.Region->Value;
        // The country may be absent, but one that is present must have a name.
        if (a.Country)
            f.Ulke = required(a.Country->Name_, role + u" ülke adı"_s).Value;
    }

    TEFFaturaTip faturaTipi(const QString &typeCode)
    {
        // Every type the engine knows maps to itself; a code it does not know is taken for a
        // return, as before.
        return faturaTipFromName(typeCode).value_or(TEFFaturaTip::IADE);
    }

} // namespace

// Works through header, attachments, parties, lines and totals in turn. The first missing required
// piece ends the read, and the half-filled invoice is dropped with its unique_ptr.
std::unique_ptr<TEFFatura> ReadUyumSoftInvoice(const UyumInv &r)
{
    auto out = std::make_unique<TEFFatura>();
    TEFFatura &f = *out;
    // The position in this list is cast straight to TEFFaturaTur, so the order must match the
    // values of the enum. TICARIFATURA is found at 1 and becomes value 1; an unlisted profile
    // gives -1 and leaves FaturaTuru at its initial value.
    static const QStringList profiles { u"TEMELFATURA"_s, u"TICARIFATURA"_s,
        u"YOLCUBERABERFATURA"_s, u"EARSIVFATURA"_s };
    const qsizetype profile
        = profiles.indexOf(required(r.ProfileID, u"ProfileID"_s).Value.toUpper());
    if (profile >= 0)
        f.FaturaTuru = static_cast<TEFFaturaTur>(profile);
    f.FaturaNo = required(r.ID, u"fatura numarası (ID)"_s).Value;
    f.setUUID(required(r.UUID, u"ETTN (UUID)"_s).Value);
    f.Tarih = QDateTime(required(r.IssueDate, u"fatura tarihi (IssueDate)"_s).Value, QTime(0, 0));
    f.FaturaTipi
        = faturaTipi(required(r.InvoiceTypeCode, u"fatura tipi (InvoiceTypeCode)"_s).Value);
    // A carriage return follows each note, the last one included: notes A and B become A CR B CR.
    for (const TextType &note : r.Note)
        f.Aciklama += note.Value + u'\r';
    const QString currency = required(r.DocumentCurrencyCode, u"para birimi"_s).Value.trimmed();
    f.Doviz = static_cast<TEFDovizCins>(TEFFatura::DovizFromText(
        currency.compare(u"TRY"_s, Qt::CaseInsensitive) == 0 ? u"TRL"_s : currency));

    // Finds the style sheet by its .xslt ending, whatever the case of the letters. When several
    // match, the last one wins.
    for (const DocumentReferenceType &ref : r.AdditionalDocumentReference) {
        if (!ref.Attachment || !ref.Attachment->EmbeddedDocumentBinaryObject)
            continue;
        const BinaryObjectType &object = *ref.Attachment->EmbeddedDocumentBinaryObject;
        if (object.filename.value_or(QString()).toLower().endsWith(u".xslt"_s))
            f.XSLT = QString::fromUtf8(object.Value);
    }

    readParty(required(r.AccountingSupplierParty, u"gönderen (AccountingSupplierParty)"_s).Party,
        f.GonderenFirma, u"gönderen"_s);
    readParty(required(r.AccountingCustomerParty, u"alıcı (AccountingCustomerParty)"_s).Party,
        f.AliciFirma, u"alıcı"_s);

    int position = 0;
    for (const InvoiceLineType &l : r.InvoiceLine) {
        // Raised before use so that error texts count lines from 1; the line's own ID is not
        // consulted.
        ++position;
        const QString where = u"%1. satırın "_s.arg(position);
        TEFFaturaDetay d;
        const ItemType &item = required(l.Item, where + u"ürünü (Item)"_s);
        if (item.Description)
            d.Aciklama = item.Description->Value;
        if (item.Name_)
            d.UrunAdi = item.Name_->Value;
        if (item.BrandName)
            d.Marka = item.BrandName->Value;
        if (item.ModelName)
            d.Model = item.ModelName->Value;
        if (item.BuyersItemIdentification && item.BuyersItemIdentification->ID)
            d.AliciKodu = item.BuyersItemIdentification->ID->Value;
        if (item.SellersItemIdentification && item.SellersItemIdentification->ID)
            d.SaticiKodu = item.SellersItemIdentification->ID->Value;
        if (item.ManufacturersItemIdentification && item.ManufacturersItemIdentification->ID)
            d.UreticiKodu = item.ManufacturersItemIdentification->ID->Value;
        // Price and PriceAmount are checked one after the other, so the error tells which of them
        // is missing.
        d.BirimFiyat = required(required(l.Price, where + u"fiyatı (Price)"_s).PriceAmount,
            where + u"fiyatı (PriceAmount)"_s)
                           .Value;
        const QuantityType &q = required(l.InvoicedQuantity, where + u"miktarı"_s);
        d.Adet = q.Value;
        // Goes from code to engine text to enum value. A quantity without a unit code is looked up
        // as an empty text.
        d.Birim = static_cast<TEFBirimCins>(
            TEFFaturaDetay::BirimFromText(UnitTextFromUblCode(q.unitCode.value_or(QString()))));
        // The rate is worked back from the first entry's amount: 20 off 10 pieces at 20 gives 20 *
        // 100 / 200 = 10. A price or quantity of zero gives a rate of 0, which avoids a division
        // by zero.
        if (!l.AllowanceCharge.isEmpty()) {
            const double discount
                = l.AllowanceCharge.first().Amount ? l.AllowanceCharge.first().Amount->Value : 0.0;
            d.IndirimOran
                = d.BirimFiyat > 0 && d.Adet > 0 ? discount * 100.0 / (d.BirimFiyat * d.Adet) : 0.0;
        }
        // Runs after the item was read, so a line note replaces the item's description. line()
        // writes the same text to both places.
        if (!l.Note.isEmpty())
            d.Aciklama = l.Note.first().Value;
        if (l.LineExtensionAmount)
            d.AraToplam = l.LineExtensionAmount->Value;
        if (l.TaxTotal) {
            for (const TaxSubtotalType &s : l.TaxTotal->TaxSubtotal) {
                TEFKdvDetay k;
                if (s.TaxableAmount)
                    k.Tutar = s.TaxableAmount->Value;
                if (s.TaxAmount)
                    k.KdvTutar = s.TaxAmount->Value;
                // Rounding, not cutting, keeps a double such as 2.9999999 from becoming 2.
                if (s.CalculationSequenceNumeric)
                    k.SiraNo = int(std::lround(s.CalculationSequenceNumeric->Value));
                if (s.Percent)
                    k.KdvOran = s.Percent->Value;
                if (s.TaxCategory) {
                    const TaxCategoryType &c = *s.TaxCategory;
                    // A reason without its code is refused; a code without a reason is ignored.
                    if (c.TaxExemptionReason) {
                        k.KdvsizlikKodu = required(c.TaxExemptionReasonCode,
                            where + u"muafiyet kodu (TaxExemptionReasonCode)"_s)
                                              .Value;
                        k.KdvsizlikNedeni = c.TaxExemptionReason->Value;
                    }
                    if (c.TaxScheme && c.TaxScheme->Name_)
                        k.Adi = c.TaxScheme->Name_->Value;
                    if (c.TaxScheme && c.TaxScheme->TaxTypeCode)
                        k.Kodu = c.TaxScheme->TaxTypeCode->Value;
                }
                d.AddKdvDetay(k);
                // The entry with type code 0015 also sets the line's own rate and exemption, and
                // the last such entry decides. Entries with other codes stay in the breakdown
                // alone.
                if (k.Kodu == u"0015"_s) {
                    d.KdvOran = k.KdvOran;
                    d.KdvsizlikNedeni = k.KdvsizlikNedeni;
                    d.KdvsizlikKodu = k.KdvsizlikKodu;
                }
            }
        }
        f.AddFaturaDetay(d);
    }

    // Without this block the totals keep their initial values; they are not added up from the
    // lines.
    if (r.LegalMonetaryTotal) {
        const MonetaryTotalType &t = *r.LegalMonetaryTotal;
        if (t.LineExtensionAmount)
            f.Toplam = t.LineExtensionAmount->Value;
        if (t.TaxExclusiveAmount)
            f.NetToplam = t.TaxExclusiveAmount->Value;
        if (t.TaxInclusiveAmount)
            f.GenelToplam = t.TaxInclusiveAmount->Value;
        if (t.AllowanceTotalAmount)
            f.Indirim = t.AllowanceTotalAmount->Value;
        // Comes after TaxInclusiveAmount and so overrides it when both are present.
        if (t.PayableAmount)
            f.GenelToplam = t.PayableAmount->Value;
        // Derived from the two totals and not read from TaxTotal: 236 payable less 200 before tax
        // gives 36. It has to follow the assignments above.
        f.KdvTutar = f.GenelToplam - f.NetToplam;
    }
    return out;
}

// Spaces and letter case are ignored for the match alone: a code of niu with blanks around it
// gives ADET, while another code comes back with its spaces.
QString UnitTextFromUblCode(const QString &code)
{
    return code.trimmed().toUpper() == u"NIU"_s ? u"ADET"_s : code;
}

} // namespace vp::uyumsoft
