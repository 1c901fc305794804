// The UBL-TR invoice as UyumSoft's service carries it: an object tree whose classes follow the UBL
// 2.1 schemas in the subset and order of the service, every member optional.
#pragma once

#include "einvoice/integrators/uyumsoft/uyumsoftwire.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

namespace vp::uyumsoft {

// Tells an absent member from a present one with an empty value, a difference that a plain QString
// or double could not hold.
template <typename T> using Opt = std::optional<T>;

// Gives a class its schema type name and namespace as static functions, so they can be asked for
// by type, without an object. The macro is meant for the classes below and is undefined again at
// the end of them.
#define VP_UBL_CLASS(name, ns)                                                                     \
    static QString xmlName() { return QStringLiteral(name); }                                      \
    static QString xmlNs() { return ns; }

// Unqualified data types: the value is the element's text, the rest optional attributes.

struct IdentifierType
{
    // Value is a plain member, so an identifier that exists has a text, possibly an empty one.
    // What kind of number it holds is told by schemeID: the parties use VKN, TCKN, MERSISNO and
    // TICARETSICILNO.
    VP_UBL_CLASS("IdentifierType", kUdtNs)
    QString Value;
    Opt<QString> schemeID, schemeName, schemeAgencyID, schemeAgencyName, schemeVersionID,
        schemeDataURI, schemeURI;
    // One list of calls describes the class to whatever visitor comes, so writing, reading and
    // registering need no lists of their own. It is not const, because a visitor that reads has to
    // fill the members. A new member needs a field and a line here; with the field alone it
    // compiles but is never seen by a visitor.
    template <typename V> void visit(V &v)
    {
        v.text(Value);
        v.attribute(QStringLiteral("schemeID"), schemeID);
        v.attribute(QStringLiteral("schemeName"), schemeName);
        v.attribute(QStringLiteral("schemeAgencyID"), schemeAgencyID);
        v.attribute(QStringLiteral("schemeAgencyName"), schemeAgencyName);
        v.attribute(QStringLiteral("schemeVersionID"), schemeVersionID);
        v.attribute(QStringLiteral("schemeDataURI"), schemeDataURI);
        v.attribute(QStringLiteral("schemeURI"), schemeURI);
    }
};

struct CodeType
{
    // The attributes say which code list the value comes from. BuildUyumSoftInvoice() sets them
    // for the document currency and leaves other codes bare.
    VP_UBL_CLASS("CodeType", kUdtNs)
    QString Value;
    Opt<QString> listID, listAgencyID, listAgencyName, listName, listVersionID, name_, languageID,
        listURI, listSchemeURI;
    template <typename V> void visit(V &v)
    {
        v.text(Value);
        v.attribute(QStringLiteral("listID"), listID);
        v.attribute(QStringLiteral("listAgencyID"), listAgencyID);
        v.attribute(QStringLiteral("listAgencyName"), listAgencyName);
        v.attribute(QStringLiteral("listName"), listName);
        v.attribute(QStringLiteral("listVersionID"), listVersionID);
        // The trailing underscore belongs to the text handed to the visitor as well as to the
        // member.
        v.attribute(QStringLiteral("name_"), name_);
        v.attribute(QStringLiteral("languageID"), languageID);
        v.attribute(QStringLiteral("listURI"), listURI);
        v.attribute(QStringLiteral("listSchemeURI"), listSchemeURI);
    }
};

struct AmountType
{
    // The currency stands on each amount. ReadUyumSoftInvoice() does not compare them: it takes
    // the currency from DocumentCurrencyCode and reads just the values here.
    VP_UBL_CLASS("AmountType", kUdtNs)
    double Value = 0;
    Opt<QString> currencyID, currencyCodeListVersionID;
    template <typename V> void visit(V &v)
    {
        v.text(Value);
        v.attribute(QStringLiteral("currencyID"), currencyID);
        v.attribute(QStringLiteral("currencyCodeListVersionID"), currencyCodeListVersionID);
    }
};

struct QuantityType
{
    // The number means little without unitCode, yet the code is optional, so a reader has to allow
    // for its absence; ReadUyumSoftInvoice() puts an empty text in its place.
    VP_UBL_CLASS("QuantityType", kUdtNs)
    double Value = 0;
    Opt<QString> unitCode, unitCodeListID, unitCodeListAgencyID, unitCodeListAgencyName;
    template <typename V> void visit(V &v)
    {
        v.text(Value);
        v.attribute(QStringLiteral("unitCode"), unitCode);
        v.attribute(QStringLiteral("unitCodeListID"), unitCodeListID);
        v.attribute(QStringLiteral("unitCodeListAgencyID"), unitCodeListAgencyID);
        v.attribute(QStringLiteral("unitCodeListAgencyName"), unitCodeListAgencyName);
    }
};

struct MeasureType
{
    // Has the shape of a quantity but its own type name. It serves the duration of a period and
    // the base unit of a tax subtotal, neither of which BuildUyumSoftInvoice() fills.
    VP_UBL_CLASS("MeasureType", kUdtNs)
    double Value = 0;
    Opt<QString> unitCode, unitCodeListVersionID;
    template <typename V> void visit(V &v)
    {
        v.text(Value);
        v.attribute(QStringLiteral("unitCode"), unitCode);
        v.attribute(QStringLiteral("unitCodeListVersionID"), unitCodeListVersionID);
    }
};

/// NumericType, PercentType, RateType and ValueType: a decimal with an optional format.
struct NumericType
{
    // The scale depends on the member that holds it: a Percent of 18 means eighteen percent, while
    // a MultiplierFactorNumeric of 0.1 means ten percent.
    VP_UBL_CLASS("NumericType", kUdtNs)
    double Value = 0;
    Opt<QString> format;
    template <typename V> void visit(V &v)
    {
        v.text(Value);
        v.attribute(QStringLiteral("format"), format);
    }
};

/// TextType and NameType.
struct TextType
{
    // Names and free texts share this one class, so a member's name, not its type, tells them
    // apart.
    VP_UBL_CLASS("TextType", kUdtNs)
    QString Value;
    Opt<QString> languageID, languageLocaleID;
    template <typename V> void visit(V &v)
    {
        v.text(Value);
        v.attribute(QStringLiteral("languageID"), languageID);
        v.attribute(QStringLiteral("languageLocaleID"), languageLocaleID);
    }
};

struct BinaryObjectType
{
    // Value holds the content of the file itself: the builder puts the bytes it read from disk
    // here, and the reader decodes them straight as UTF-8. The attributes only describe the
    // content, and filename is what identifies a style sheet.
    VP_UBL_CLASS("BinaryObjectType", kUdtNs)
    QByteArray Value;
    Opt<QString> format, mimeCode, encodingCode, characterSetCode, uri, filename;
    template <typename V> void visit(V &v)
    {
        v.text(Value);
        v.attribute(QStringLiteral("format"), format);
        v.attribute(QStringLiteral("mimeCode"), mimeCode);
        v.attribute(QStringLiteral("encodingCode"), encodingCode);
        v.attribute(QStringLiteral("characterSetCode"), characterSetCode);
        v.attribute(QStringLiteral("uri"), uri);
        v.attribute(QStringLiteral("filename"), filename);
    }
};

struct DateType
{
    // A default QDate is null, so a DateType that is present can still hold no valid date; whoever
    // fills it has to choose a fallback first.
    VP_UBL_CLASS("DateType", kUdtNs)
    QDate Value;
    template <typename V> void visit(V &v) { v.text(Value); }
};

struct TimeType
{
    // Kept apart from the date, as UBL has separate date and time elements; one QDateTime of the
    // engine fills both.
    VP_UBL_CLASS("TimeType", kUdtNs)
    QTime Value;
    template <typename V> void visit(V &v) { v.text(Value); }
};

struct IndicatorType
{
    // False unless set, so an indicator that is present without a value given reads as false.
    VP_UBL_CLASS("IndicatorType", kUdtNs)
    bool Value = false;
    template <typename V> void visit(V &v) { v.text(Value); }
};

// Common aggregate components: the members the program fills or reads, in UBL 2.1 order.

struct CountryType
{
    // The builder sets just the name, and readParty() insists on that name once a country is
    // present.
    VP_UBL_CLASS("CountryType", kCacNs)
    Opt<CodeType> IdentificationCode;
    // The underscore is part of the member's name and of the text given to the visitor; here and
    // in the other classes with a Name_ the two have to stay the same.
    Opt<TextType> Name_;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("IdentificationCode"), IdentificationCode, Ns::Cbc);
        v.element(QStringLiteral("Name_"), Name_, Ns::Cbc);
    }
};

struct AddressType
{
    // The builder fills the members from Room to Region that the engine's record has, plus
    // Country. ID, Postbox, BlockName and District stay absent on a sent invoice.
    VP_UBL_CLASS("AddressType", kCacNs)
    Opt<IdentifierType> ID;
    Opt<TextType> Postbox, Room, StreetName, BlockName, BuildingName, BuildingNumber,
        CitySubdivisionName, CityName, PostalZone, Region, District;
    Opt<CountryType> Country;
    template <typename V> void visit(V &v)
    {
        // UBL schemas define their content as sequences, so the order of these calls counts and a
        // new member has to go in at its schema position, not at the end.
        v.element(QStringLiteral("ID"), ID, Ns::Cbc);
        v.element(QStringLiteral("Postbox"), Postbox, Ns::Cbc);
        v.element(QStringLiteral("Room"), Room, Ns::Cbc);
        v.element(QStringLiteral("StreetName"), StreetName, Ns::Cbc);
        v.element(QStringLiteral("BlockName"), BlockName, Ns::Cbc);
        v.element(QStringLiteral("BuildingName"), BuildingName, Ns::Cbc);
        v.element(QStringLiteral("BuildingNumber"), BuildingNumber, Ns::Cbc);
        v.element(QStringLiteral("CitySubdivisionName"), CitySubdivisionName, Ns::Cbc);
        v.element(QStringLiteral("CityName"), CityName, Ns::Cbc);
        v.element(QStringLiteral("PostalZone"), PostalZone, Ns::Cbc);
        v.element(QStringLiteral("Region"), Region, Ns::Cbc);
        v.element(QStringLiteral("District"), District, Ns::Cbc);
        // Members with children are in the Cac namespace and those holding a plain value in Cbc.
        // The wrong one gives an element that the schema does not know under that name.
        v.element(QStringLiteral("Country"), Country, Ns::Cac);
    }
};

struct PartyIdentificationType
{
    // Wraps one number; a party with several numbers has several of these, each told apart by the
    // scheme of its ID.
    VP_UBL_CLASS("PartyIdentificationType", kCacNs)
    Opt<IdentifierType> ID;
    template <typename V> void visit(V &v) { v.element(QStringLiteral("ID"), ID, Ns::Cbc); }
};

struct PartyNameType
{
    // Used for companies. A party that is a person carries its name in PersonType instead.
    VP_UBL_CLASS("PartyNameType", kCacNs)
    Opt<TextType> Name_;
    template <typename V> void visit(V &v) { v.element(QStringLiteral("Name_"), Name_, Ns::Cbc); }
};

struct TaxSchemeType
{
    // Serves two ends. Under a party Name_ is the tax office and TaxTypeCode stays absent; under a
    // tax category the pair names the tax and gives its code.
    VP_UBL_CLASS("TaxSchemeType", kCacNs)
    Opt<TextType> Name_;
    Opt<CodeType> TaxTypeCode;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("Name_"), Name_, Ns::Cbc);
        v.element(QStringLiteral("TaxTypeCode"), TaxTypeCode, Ns::Cbc);
    }
};

struct PartyTaxSchemeType
{
    // Adds a level that UBL puts between the party and its tax scheme; the builder reaches the tax
    // office through it.
    VP_UBL_CLASS("PartyTaxSchemeType", kCacNs)
    Opt<TaxSchemeType> TaxScheme;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("TaxScheme"), TaxScheme, Ns::Cac);
    }
};

struct ContactType
{
    // The first three members come from the company record. They are sent but not read back by
    // readParty().
    VP_UBL_CLASS("ContactType", kCacNs)
    Opt<TextType> Telephone, Telefax, ElectronicMail, Note;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("Telephone"), Telephone, Ns::Cbc);
        v.element(QStringLiteral("Telefax"), Telefax, Ns::Cbc);
        v.element(QStringLiteral("ElectronicMail"), ElectronicMail, Ns::Cbc);
        v.element(QStringLiteral("Note"), Note, Ns::Cbc);
    }
};

struct PersonType
{
    // Present when the tax number is a person's. For the engine's title to be rebuilt, both
    // FirstName and FamilyName are needed; readParty() does not use one without the other.
    VP_UBL_CLASS("PersonType", kCacNs)
    Opt<TextType> FirstName, FamilyName, Title, MiddleName, NameSuffix;
    Opt<IdentifierType> NationalityID;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("FirstName"), FirstName, Ns::Cbc);
        v.element(QStringLiteral("FamilyName"), FamilyName, Ns::Cbc);
        v.element(QStringLiteral("Title"), Title, Ns::Cbc);
        v.element(QStringLiteral("MiddleName"), MiddleName, Ns::Cbc);
        v.element(QStringLiteral("NameSuffix"), NameSuffix, Ns::Cbc);
        v.element(QStringLiteral("NationalityID"), NationalityID, Ns::Cbc);
    }
};

struct PartyType
{
    // Describes supplier, customer and signatory alike, with different members filled: the
    // signatory has just a number and an address, the other two the full set. PartyName and Person
    // exclude each other in what the builder writes.
    VP_UBL_CLASS("PartyType", kCacNs)
    Opt<IdentifierType> WebsiteURI;
    Opt<CodeType> IndustryClassificationCode;
    // Order carries meaning: the first entry is taken as the tax number, and the registry numbers
    // follow it.
    QList<PartyIdentificationType> PartyIdentification;
    Opt<PartyNameType> PartyName;
    Opt<AddressType> PostalAddress;
    Opt<PartyTaxSchemeType> PartyTaxScheme;
    Opt<ContactType> Contact;
    Opt<PersonType> Person;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("WebsiteURI"), WebsiteURI, Ns::Cbc);
        v.element(
            QStringLiteral("IndustryClassificationCode"), IndustryClassificationCode, Ns::Cbc);
        v.element(QStringLiteral("PartyIdentification"), PartyIdentification, Ns::Cac);
        v.element(QStringLiteral("PartyName"), PartyName, Ns::Cac);
        v.element(QStringLiteral("PostalAddress"), PostalAddress, Ns::Cac);
        v.element(QStringLiteral("PartyTaxScheme"), PartyTaxScheme, Ns::Cac);
        v.element(QStringLiteral("Contact"), Contact, Ns::Cac);
        v.element(QStringLiteral("Person"), Person, Ns::Cac);
    }
};

struct SupplierPartyType
{
    // The supplier differs from the customer by this wrapper alone. Party is optional too, so a
    // reader has to test two levels before it reaches any data.
    VP_UBL_CLASS("SupplierPartyType", kCacNs)
    Opt<PartyType> Party;
    template <typename V> void visit(V &v) { v.element(QStringLiteral("Party"), Party, Ns::Cac); }
};

struct CustomerPartyType
{
    // The same shape as the supplier's wrapper but a separate class, because the schema type names
    // differ.
    VP_UBL_CLASS("CustomerPartyType", kCacNs)
    Opt<PartyType> Party;
    template <typename V> void visit(V &v) { v.element(QStringLiteral("Party"), Party, Ns::Cac); }
};

struct PeriodType
{
    // Carried for invoice and validity periods. The builder and reader of this program's invoices
    // leave it alone, so it travels only when other code fills it.
    VP_UBL_CLASS("PeriodType", kCacNs)
    Opt<DateType> StartDate;
    Opt<TimeType> StartTime;
    Opt<DateType> EndDate;
    Opt<TimeType> EndTime;
    Opt<MeasureType> DurationMeasure;
    Opt<TextType> Description;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("StartDate"), StartDate, Ns::Cbc);
        v.element(QStringLiteral("StartTime"), StartTime, Ns::Cbc);
        v.element(QStringLiteral("EndDate"), EndDate, Ns::Cbc);
        v.element(QStringLiteral("EndTime"), EndTime, Ns::Cbc);
        v.element(QStringLiteral("DurationMeasure"), DurationMeasure, Ns::Cbc);
        v.element(QStringLiteral("Description"), Description, Ns::Cbc);
    }
};

struct ExternalReferenceType
{
    // Points at content by URI and does not hold it. The invoice's signature uses it with a
    // fragment that starts with #Signature_.
    VP_UBL_CLASS("ExternalReferenceType", kCacNs)
    Opt<IdentifierType> URI;
    template <typename V> void visit(V &v) { v.element(QStringLiteral("URI"), URI, Ns::Cbc); }
};

struct AttachmentType
{
    // Content is either embedded or pointed at. The builder uses the embedded object for invoice
    // attachments and the external reference for the signature, and sets one of them at a time.
    VP_UBL_CLASS("AttachmentType", kCacNs)
    Opt<BinaryObjectType> EmbeddedDocumentBinaryObject;
    Opt<ExternalReferenceType> ExternalReference;
    template <typename V> void visit(V &v)
    {
        v.element(
            QStringLiteral("EmbeddedDocumentBinaryObject"), EmbeddedDocumentBinaryObject, Ns::Cbc);
        v.element(QStringLiteral("ExternalReference"), ExternalReference, Ns::Cac);
    }
};

struct DocumentReferenceType
{
    // One class stands for despatch notes and attached files alike, and the list that holds the
    // entry tells which it is. A despatch reference has number and date; an attached file also has
    // Attachment.
    VP_UBL_CLASS("DocumentReferenceType", kCacNs)
    Opt<IdentifierType> ID;
    Opt<DateType> IssueDate;
    Opt<CodeType> DocumentTypeCode;
    Opt<TextType> DocumentType;
    // A list, unlike its neighbours, so an empty one takes the place of an absent member.
    QList<TextType> DocumentDescription;
    Opt<AttachmentType> Attachment;
    Opt<PeriodType> ValidityPeriod;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("ID"), ID, Ns::Cbc);
        v.element(QStringLiteral("IssueDate"), IssueDate, Ns::Cbc);
        v.element(QStringLiteral("DocumentTypeCode"), DocumentTypeCode, Ns::Cbc);
        v.element(QStringLiteral("DocumentType"), DocumentType, Ns::Cbc);
        v.element(QStringLiteral("DocumentDescription"), DocumentDescription, Ns::Cbc);
        v.element(QStringLiteral("Attachment"), Attachment, Ns::Cac);
        v.element(QStringLiteral("ValidityPeriod"), ValidityPeriod, Ns::Cac);
    }
};

/// The cac Signature: who signs the invoice and where the signature stands.
struct SignatureType
{
    // The signatory's party repeats the supplier's number and address. DigitalSignatureAttachment
    // leads to the signature by reference and does not contain it.
    VP_UBL_CLASS("SignatureType", kCacNs)
    Opt<IdentifierType> ID;
    Opt<PartyType> SignatoryParty;
    Opt<AttachmentType> DigitalSignatureAttachment;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("ID"), ID, Ns::Cbc);
        v.element(QStringLiteral("SignatoryParty"), SignatoryParty, Ns::Cac);
        v.element(
            QStringLiteral("DigitalSignatureAttachment"), DigitalSignatureAttachment, Ns::Cac);
    }
};

struct OrderReferenceType
{
    // An invoice has at most one of these, while despatch references form a list.
    VP_UBL_CLASS("OrderReferenceType", kCacNs)
    Opt<IdentifierType> ID, SalesOrderID;
    Opt<DateType> IssueDate;
    Opt<CodeType> OrderTypeCode;
    // Held by value inside an optional, which needs the complete type. That is why
    // DocumentReferenceType is defined above, and the same goes for the other classes: parts come
    // before the classes that hold them.
    Opt<DocumentReferenceType> DocumentReference;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("ID"), ID, Ns::Cbc);
        v.element(QStringLiteral("SalesOrderID"), SalesOrderID, Ns::Cbc);
        v.element(QStringLiteral("IssueDate"), IssueDate, Ns::Cbc);
        v.element(QStringLiteral("OrderTypeCode"), OrderTypeCode, Ns::Cbc);
        v.element(QStringLiteral("DocumentReference"), DocumentReference, Ns::Cac);
    }
};

struct AllowanceChargeType
{
    // The direction lies in ChargeIndicator, false for a discount and true for a surcharge, and
    // Amount is written without a sign. For a discount of ten percent on 200 the factor is 0.1,
    // BaseAmount 200 and Amount 20.
    VP_UBL_CLASS("AllowanceChargeType", kCacNs)
    Opt<IndicatorType> ChargeIndicator;
    Opt<TextType> AllowanceChargeReason;
    Opt<NumericType> MultiplierFactorNumeric, SequenceNumeric;
    Opt<AmountType> Amount, BaseAmount, PerUnitAmount;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("ChargeIndicator"), ChargeIndicator, Ns::Cbc);
        v.element(QStringLiteral("AllowanceChargeReason"), AllowanceChargeReason, Ns::Cbc);
        v.element(QStringLiteral("MultiplierFactorNumeric"), MultiplierFactorNumeric, Ns::Cbc);
        v.element(QStringLiteral("SequenceNumeric"), SequenceNumeric, Ns::Cbc);
        v.element(QStringLiteral("Amount"), Amount, Ns::Cbc);
        v.element(QStringLiteral("BaseAmount"), BaseAmount, Ns::Cbc);
        v.element(QStringLiteral("PerUnitAmount"), PerUnitAmount, Ns::Cbc);
    }
};

struct ExchangeRateType
{
    // Multiplying an amount in the source currency by CalculationRate gives the target currency:
    // at a rate of 30, an amount of 100 is 3000 lira. The builder adds it for invoices outside the
    // lira.
    VP_UBL_CLASS("ExchangeRateType", kCacNs)
    Opt<CodeType> SourceCurrencyCode, TargetCurrencyCode;
    Opt<NumericType> CalculationRate;
    Opt<DateType> Date;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("SourceCurrencyCode"), SourceCurrencyCode, Ns::Cbc);
        v.element(QStringLiteral("TargetCurrencyCode"), TargetCurrencyCode, Ns::Cbc);
        v.element(QStringLiteral("CalculationRate"), CalculationRate, Ns::Cbc);
        v.element(QStringLiteral("Date"), Date, Ns::Cbc);
    }
};

struct TaxCategoryType
{
    // The two exemption members belong together. A reason that comes without its code makes
    // ReadUyumSoftInvoice() raise an error, so code that fills one has to fill the other.
    VP_UBL_CLASS("TaxCategoryType", kCacNs)
    Opt<TextType> Name_;
    Opt<CodeType> TaxExemptionReasonCode;
    Opt<TextType> TaxExemptionReason;
    Opt<TaxSchemeType> TaxScheme;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("Name_"), Name_, Ns::Cbc);
        v.element(QStringLiteral("TaxExemptionReasonCode"), TaxExemptionReasonCode, Ns::Cbc);
        v.element(QStringLiteral("TaxExemptionReason"), TaxExemptionReason, Ns::Cbc);
        v.element(QStringLiteral("TaxScheme"), TaxScheme, Ns::Cac);
    }
};

struct TaxSubtotalType
{
    // One tax at one rate. With a taxable amount of 200 and a Percent of 18, TaxAmount is 36.
    VP_UBL_CLASS("TaxSubtotalType", kCacNs)
    Opt<AmountType> TaxableAmount, TaxAmount;
    // Typed as a decimal like other numerics, although it is a counting number; the reader rounds
    // it to an int.
    Opt<NumericType> CalculationSequenceNumeric;
    Opt<AmountType> TransactionCurrencyTaxAmount;
    Opt<NumericType> Percent;
    Opt<MeasureType> BaseUnitMeasure;
    Opt<AmountType> PerUnitAmount;
    Opt<TaxCategoryType> TaxCategory;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("TaxableAmount"), TaxableAmount, Ns::Cbc);
        v.element(QStringLiteral("TaxAmount"), TaxAmount, Ns::Cbc);
        v.element(
            QStringLiteral("CalculationSequenceNumeric"), CalculationSequenceNumeric, Ns::Cbc);
        v.element(
            QStringLiteral("TransactionCurrencyTaxAmount"), TransactionCurrencyTaxAmount, Ns::Cbc);
        v.element(QStringLiteral("Percent"), Percent, Ns::Cbc);
        v.element(QStringLiteral("BaseUnitMeasure"), BaseUnitMeasure, Ns::Cbc);
        v.element(QStringLiteral("PerUnitAmount"), PerUnitAmount, Ns::Cbc);
        v.element(QStringLiteral("TaxCategory"), TaxCategory, Ns::Cac);
    }
};

struct TaxTotalType
{
    // A total with its breakdown. The same class is used for VAT and for withholding, and the
    // member that holds it says which one is meant. Nothing here checks that the subtotals add up
    // to TaxAmount; that is up to the code that fills it.
    VP_UBL_CLASS("TaxTotalType", kCacNs)
    Opt<AmountType> TaxAmount;
    QList<TaxSubtotalType> TaxSubtotal;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("TaxAmount"), TaxAmount, Ns::Cbc);
        v.element(QStringLiteral("TaxSubtotal"), TaxSubtotal, Ns::Cac);
    }
};

struct MonetaryTotalType
{
    // An example of how the builder's members relate: lines of 200 with 36 of tax give a
    // TaxExclusiveAmount of 200 and 236 in both TaxInclusiveAmount and PayableAmount. The charge
    // and rounding amounts stay absent, which is not the same as zero.
    VP_UBL_CLASS("MonetaryTotalType", kCacNs)
    Opt<AmountType> LineExtensionAmount, TaxExclusiveAmount, TaxInclusiveAmount,
        AllowanceTotalAmount, ChargeTotalAmount, PayableRoundingAmount, PayableAmount;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("LineExtensionAmount"), LineExtensionAmount, Ns::Cbc);
        v.element(QStringLiteral("TaxExclusiveAmount"), TaxExclusiveAmount, Ns::Cbc);
        v.element(QStringLiteral("TaxInclusiveAmount"), TaxInclusiveAmount, Ns::Cbc);
        v.element(QStringLiteral("AllowanceTotalAmount"), AllowanceTotalAmount, Ns::Cbc);
        v.element(QStringLiteral("ChargeTotalAmount"), ChargeTotalAmount, Ns::Cbc);
        v.element(QStringLiteral("PayableRoundingAmount"), PayableRoundingAmount, Ns::Cbc);
        v.element(QStringLiteral("PayableAmount"), PayableAmount, Ns::Cbc);
    }
};

struct ItemIdentificationType
{
    // Wraps one product code. Whose code it is follows from the member of ItemType that holds it,
    // not from anything inside.
    VP_UBL_CLASS("ItemIdentificationType", kCacNs)
    Opt<IdentifierType> ID;
    template <typename V> void visit(V &v) { v.element(QStringLiteral("ID"), ID, Ns::Cbc); }
};

struct ItemType
{
    // The buyer's, the seller's and the maker's codes for the product have a member each. The
    // builder sets all three even when the engine's code is empty, so presence alone does not show
    // that a code exists.
    VP_UBL_CLASS("ItemType", kCacNs)
    Opt<TextType> Description, Name_, Keyword, BrandName, ModelName;
    Opt<ItemIdentificationType> BuyersItemIdentification, SellersItemIdentification,
        ManufacturersItemIdentification;
    QList<ItemIdentificationType> AdditionalItemIdentification;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("Description"), Description, Ns::Cbc);
        v.element(QStringLiteral("Name_"), Name_, Ns::Cbc);
        v.element(QStringLiteral("Keyword"), Keyword, Ns::Cbc);
        v.element(QStringLiteral("BrandName"), BrandName, Ns::Cbc);
        v.element(QStringLiteral("ModelName"), ModelName, Ns::Cbc);
        v.element(QStringLiteral("BuyersItemIdentification"), BuyersItemIdentification, Ns::Cac);
        v.element(QStringLiteral("SellersItemIdentification"), SellersItemIdentification, Ns::Cac);
        v.element(QStringLiteral("ManufacturersItemIdentification"),
            ManufacturersItemIdentification, Ns::Cac);
        v.element(
            QStringLiteral("AdditionalItemIdentification"), AdditionalItemIdentification, Ns::Cac);
    }
};

struct PriceType
{
    // The price of one unit before any discount; the discount stands in the line's
    // AllowanceCharge.
    VP_UBL_CLASS("PriceType", kCacNs)
    Opt<AmountType> PriceAmount;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("PriceAmount"), PriceAmount, Ns::Cbc);
    }
};

struct InvoiceLineType
{
    // ID is the line's position counted from 1. Quantity times price, less the discount, gives
    // LineExtensionAmount: 10 at 20 less 20 is 180.
    VP_UBL_CLASS("InvoiceLineType", kCacNs)
    Opt<IdentifierType> ID;
    QList<TextType> Note;
    Opt<QuantityType> InvoicedQuantity;
    Opt<AmountType> LineExtensionAmount;
    QList<AllowanceChargeType> AllowanceCharge;
    // A single optional here, while the invoice has a list of them, so code that handles both
    // levels cannot treat them alike. Withholding is a list at both levels.
    Opt<TaxTotalType> TaxTotal;
    QList<TaxTotalType> WithholdingTaxTotal;
    // The reader demands Item, Price and InvoicedQuantity, although the type lets them be absent.
    Opt<ItemType> Item;
    Opt<PriceType> Price;
    template <typename V> void visit(V &v)
    {
        v.element(QStringLiteral("ID"), ID, Ns::Cbc);
        v.element(QStringLiteral("Note"), Note, Ns::Cbc);
        v.element(QStringLiteral("InvoicedQuantity"), InvoicedQuantity, Ns::Cbc);
        v.element(QStringLiteral("LineExtensionAmount"), LineExtensionAmount, Ns::Cbc);
        v.element(QStringLiteral("AllowanceCharge"), AllowanceCharge, Ns::Cac);
        v.element(QStringLiteral("TaxTotal"), TaxTotal, Ns::Cac);
        v.element(QStringLiteral("WithholdingTaxTotal"), WithholdingTaxTotal, Ns::Cac);
        v.element(QStringLiteral("Item"), Item, Ns::Cac);
        v.element(QStringLiteral("Price"), Price, Ns::Cac);
    }
};

/// The invoice document. On the wire it travels as the element of the member or parameter that
/// holds it; its members are in the UBL namespaces.
struct InvoiceType
{
    // Optional members say nothing about what an invoice needs. The required pieces are checked
    // while reading, by required(), and not by this class.
    VP_UBL_CLASS("InvoiceType", kUblInvoiceNs)
    /// An unqualified attribute of the service's own schema (not of UBL 2.1).
    Opt<QString> schemaLocation;
    Opt<IdentifierType> UBLVersionID, CustomizationID, ProfileID, ID;
    Opt<IndicatorType> CopyIndicator;
    Opt<IdentifierType> UUID;
    Opt<DateType> IssueDate;
    Opt<TimeType> IssueTime;
    Opt<CodeType> InvoiceTypeCode;
    QList<TextType> Note;
    // Just DocumentCurrencyCode is filled and read by the mapping. The others allow for tax,
    // pricing or payment in a different currency and stay absent on the invoices it builds.
    Opt<CodeType> DocumentCurrencyCode, TaxCurrencyCode, PricingCurrencyCode, PaymentCurrencyCode,
        PaymentAlternativeCurrencyCode;
    Opt<TextType> AccountingCost;
    Opt<NumericType> LineCountNumeric;
    Opt<PeriodType> InvoicePeriod;
    Opt<OrderReferenceType> OrderReference;
    // These five lists share one class, so the list an entry is put into is what gives it its
    // meaning: despatch numbers go to the first, embedded files to the last.
    QList<DocumentReferenceType> DespatchDocumentReference, ReceiptDocumentReference,
        OriginatorDocumentReference, ContractDocumentReference, AdditionalDocumentReference;
    QList<SignatureType> Signature;
    Opt<SupplierPartyType> AccountingSupplierParty;
    Opt<CustomerPartyType> AccountingCustomerParty, BuyerCustomerParty;
    Opt<SupplierPartyType> SellerSupplierParty;
    Opt<PartyType> TaxRepresentativeParty;
    QList<AllowanceChargeType> AllowanceCharge;
    // The builder sets PricingExchangeRate alone, and just for a document that is not in lira.
    Opt<ExchangeRateType> TaxExchangeRate, PricingExchangeRate, PaymentExchangeRate,
        PaymentAlternativeExchangeRate;
    // The builder appends one VAT total to the first list, and one withholding total to the second
    // when the invoice type calls for it.
    QList<TaxTotalType> TaxTotal, WithholdingTaxTotal;
    Opt<MonetaryTotalType> LegalMonetaryTotal;
    QList<InvoiceLineType> InvoiceLine;

    template <typename V> void visit(V &v)
    {
        // An attribute of the element itself, unlike the members that follow, and optional, which
        // is how ublDocumentXml() can take it out by resetting it.
        v.attribute(QStringLiteral("schemaLocation"), schemaLocation);
        // From here on the calls follow the order of UBL's Invoice, from header to references,
        // parties, taxes, totals and lines. A receiver that validates against the schema refuses
        // elements that are out of place.
        v.element(QStringLiteral("UBLVersionID"), UBLVersionID, Ns::Cbc);
        v.element(QStringLiteral("CustomizationID"), CustomizationID, Ns::Cbc);
        v.element(QStringLiteral("ProfileID"), ProfileID, Ns::Cbc);
        v.element(QStringLiteral("ID"), ID, Ns::Cbc);
        v.element(QStringLiteral("CopyIndicator"), CopyIndicator, Ns::Cbc);
        v.element(QStringLiteral("UUID"), UUID, Ns::Cbc);
        v.element(QStringLiteral("IssueDate"), IssueDate, Ns::Cbc);
        v.element(QStringLiteral("IssueTime"), IssueTime, Ns::Cbc);
        v.element(QStringLiteral("InvoiceTypeCode"), InvoiceTypeCode, Ns::Cbc);
        v.element(QStringLiteral("Note"), Note, Ns::Cbc);
        v.element(QStringLiteral("DocumentCurrencyCode"), DocumentCurrencyCode, Ns::Cbc);
        v.element(QStringLiteral("TaxCurrencyCode"), TaxCurrencyCode, Ns::Cbc);
        v.element(QStringLiteral("PricingCurrencyCode"), PricingCurrencyCode, Ns::Cbc);
        v.element(QStringLiteral("PaymentCurrencyCode"), PaymentCurrencyCode, Ns::Cbc);
        v.element(QStringLiteral("PaymentAlternativeCurrencyCode"), PaymentAlternativeCurrencyCode,
            Ns::Cbc);
        v.element(QStringLiteral("AccountingCost"), AccountingCost, Ns::Cbc);
        v.element(QStringLiteral("LineCountNumeric"), LineCountNumeric, Ns::Cbc);
        v.element(QStringLiteral("InvoicePeriod"), InvoicePeriod, Ns::Cac);
        v.element(QStringLiteral("OrderReference"), OrderReference, Ns::Cac);
        v.element(QStringLiteral("DespatchDocumentReference"), DespatchDocumentReference, Ns::Cac);
        v.element(QStringLiteral("ReceiptDocumentReference"), ReceiptDocumentReference, Ns::Cac);
        v.element(
            QStringLiteral("OriginatorDocumentReference"), OriginatorDocumentReference, Ns::Cac);
        v.element(QStringLiteral("ContractDocumentReference"), ContractDocumentReference, Ns::Cac);
        v.element(
            QStringLiteral("AdditionalDocumentReference"), AdditionalDocumentReference, Ns::Cac);
        v.element(QStringLiteral("Signature"), Signature, Ns::Cac);
        v.element(QStringLiteral("AccountingSupplierParty"), AccountingSupplierParty, Ns::Cac);
        v.element(QStringLiteral("AccountingCustomerParty"), AccountingCustomerParty, Ns::Cac);
        v.element(QStringLiteral("BuyerCustomerParty"), BuyerCustomerParty, Ns::Cac);
        v.element(QStringLiteral("SellerSupplierParty"), SellerSupplierParty, Ns::Cac);
        v.element(QStringLiteral("TaxRepresentativeParty"), TaxRepresentativeParty, Ns::Cac);
        v.element(QStringLiteral("AllowanceCharge"), AllowanceCharge, Ns::Cac);
        v.element(QStringLiteral("TaxExchangeRate"), TaxExchangeRate, Ns::Cac);
        v.element(QStringLiteral("PricingExchangeRate"), PricingExchangeRate, Ns::Cac);
        v.element(QStringLiteral("PaymentExchangeRate"), PaymentExchangeRate, Ns::Cac);
        v.element(QStringLiteral("PaymentAlternativeExchangeRate"), PaymentAlternativeExchangeRate,
            Ns::Cac);
        v.element(QStringLiteral("TaxTotal"), TaxTotal, Ns::Cac);
        v.element(QStringLiteral("WithholdingTaxTotal"), WithholdingTaxTotal, Ns::Cac);
        v.element(QStringLiteral("LegalMonetaryTotal"), LegalMonetaryTotal, Ns::Cac);
        v.element(QStringLiteral("InvoiceLine"), InvoiceLine, Ns::Cac);
    }
};

/// The invoice of the contract's `InvoiceInfo`: the UBL document and, on a received invoice, the
/// XML text of its whole element as the service sent it.
struct UyumInv : InvoiceType
{
    // Hides the function of the base class and does not override it, as static functions are
    // chosen at compile time. Code that holds the object as an InvoiceType therefore gets the
    // base's name and namespace.
    static QString xmlName() { return QStringLiteral("UyumInv"); }
    static QString xmlNs() { return kServiceNamespace; }
    // Filled by readInvoice(); an invoice from BuildUyumSoftInvoice() leaves it empty. Nothing
    // keeps it in step with the members, so it does not follow later changes to them. The base has
    // no virtual destructor, so a UyumInv made on the heap has to be owned and deleted as a
    // UyumInv.
    QString OzgunXML;
    // OzgunXML is the program's own and never travels: it is filled from the element's text.
    template <typename V> void visit(V &v) { InvoiceType::visit(v); }
};

#undef VP_UBL_CLASS

/// Registers the UBL classes, their members' namespaces and wire names in the registry.
void registerUblTypes(soap::TypeRegistry &types);

/// The invoice as a standalone UBL 2.1 document (root "Invoice" in the UBL Invoice namespace), as
/// the service keeps it. The service's own `schemaLocation` attribute is not part of UBL and is
/// left out.
QByteArray ublDocumentXml(const soap::TypeRegistry &types, const InvoiceType &invoice);

/// The invoice element as it travels inside a message.
soap::SoapElement writeInvoice(const soap::TypeRegistry &types, const InvoiceType &invoice,
    const QString &elementName, const QString &elementNs);
/// A received invoice element; `OzgunXML` receives the element's whole XML text.
UyumInv readInvoice(const soap::TypeRegistry &types, const soap::SoapElement &element);

} // namespace vp::uyumsoft
