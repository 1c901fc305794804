/*
 * Turns a party record into the pieces of UBL that several documents need: a blank-free tax number
 * with its scheme, a split person name, an address block and the root's declarations. Person and
 * scheme are decided by the length of the number alone, so callers pass the result of
 * ublTaxNumber. The writing functions work on the caller's open stream writer and close what they
 * open.
 */
#include "einvoice/xml/ublcommon.h"

#include "einvoice/model/teffatura.h"

#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace vp {

QString ublTaxNumber(const TEFFirmaBilgi &party)
{
    QString number = party.VergiNosu();
    number.remove(u' ');
    return number;
}

bool ublIsPerson(const QString &taxNumber) { return taxNumber.size() == 11; }

QString ublScheme(const QString &taxNumber)
{
    return ublIsPerson(taxNumber) ? u"TCKN"_s : u"VKN"_s;
}

UblPersonName ublPersonName(const QString &title)
{
    const QString trimmed = title.trimmed();
    // The title is trimmed first, so the last blank always has a word behind it: "Ali Veli Kaya"
    // has it at 8 and gives "Ali Veli" and "Kaya".
    const qsizetype blank = trimmed.lastIndexOf(u' ');
    if (blank < 0)
        return { trimmed, trimmed };
    return { trimmed.first(blank).trimmed(), trimmed.sliced(blank + 1) };
}

void writeUblPerson(QXmlStreamWriter &xml, const TEFFirmaBilgi &party)
{
    const UblPersonName name = ublPersonName(party.Unvani);
    xml.writeStartElement(u"cac:Person"_s);
    xml.writeTextElement(u"cbc:FirstName"_s, name.first);
    xml.writeTextElement(u"cbc:FamilyName"_s, name.family);
    xml.writeEndElement();
}

void writeUblRootAttributes(
    QXmlStreamWriter &xml, const QString &defaultNamespace, const QString &schemaLocation)
{
    // Must run directly after the root's start tag, before any text or child. The prefixes are
    // plain text to the stream writer, so one that the document uses has to be declared here.
    xml.writeAttribute(u"xmlns:n4"_s, u"http://www.example.com/samplexml/other-namespace"_s);
    xml.writeAttribute(u"xsi:schemaLocation"_s, schemaLocation);
    xml.writeAttribute(u"xmlns:cbc"_s, kUblCbcNamespace);
    xml.writeAttribute(u"xmlns:xades"_s, u"http://uri.etsi.org/01903/v1.3.2#"_s);
    xml.writeAttribute(u"xmlns:ds"_s, u"http://www.w3.org/2000/09/xmldsig#"_s);
    xml.writeAttribute(u"xmlns:ext"_s,
        u"urn:oasis:names:specification:ubl:schema:xsd:CommonExtensionComponents-2"_s);
    xml.writeAttribute(u"xmlns:cac"_s, kUblCacNamespace);
    xml.writeAttribute(u"xmlns:xsi"_s, u"http://www.w3.org/2001/XMLSchema-instance"_s);
    xml.writeAttribute(u"xmlns"_s, defaultNamespace);
}

void writeUblPostalAddress(QXmlStreamWriter &xml, const TEFFirmaBilgi &party)
{
    xml.writeStartElement(u"cac:PostalAddress"_s);
    xml.writeTextElement(u"cbc:Room"_s, party.KapiNo);
    xml.writeTextElement(u"cbc:StreetName"_s, party.Cadde);
    xml.writeTextElement(u"cbc:BuildingName"_s, party.Bina);
    xml.writeTextElement(u"cbc:BuildingNumber"_s, party.BinaNo);
    xml.writeTextElement(u"cbc:CitySubdivisionName"_s, party.Ilce);
    xml.writeTextElement(u"cbc:CityName"_s, party.Sehir);
    xml.writeTextElement(u"cbc:PostalZone"_s, party.PostaKodu);
    xml.writeTextElement(u"cbc:Region"_s, party.Bolge);
    xml.writeStartElement(u"cac:Country"_s);
    xml.writeTextElement(u"cbc:Name"_s, party.Ulke);
    xml.writeEndElement();
    xml.writeEndElement();
}

} // namespace vp
