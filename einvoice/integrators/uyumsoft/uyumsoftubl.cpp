/*
 * Registers the UBL classes and converts an invoice to and from XML elements, with each conversion
 * working from the type registry that its caller passes in, so registerUblTypes() belongs before
 * the first of them.
 */
#include "einvoice/integrators/uyumsoft/uyumsoftubl.h"

using namespace Qt::StringLiterals;

namespace vp::uyumsoft {

void registerUblTypes(soap::TypeRegistry &types)
{
    Registrar r(types);
    r.add<InvoiceType>();
    r.add<UyumInv>();
    // Value types that no member reaches under their own name are registered too, so that every
    // unqualified data type of the subset is known.
    r.add<IdentifierType>();
    r.add<CodeType>();
    r.add<AmountType>();
    r.add<QuantityType>();
    r.add<MeasureType>();
    r.add<NumericType>();
    r.add<TextType>();
    r.add<BinaryObjectType>();
    r.add<DateType>();
    r.add<TimeType>();
    r.add<IndicatorType>();
}

soap::SoapElement writeInvoice(const soap::TypeRegistry &types, const InvoiceType &invoice,
    const QString &elementName, const QString &elementNs)
{
    return Writer::write(types, invoice, elementName, elementNs);
}

QByteArray ublDocumentXml(const soap::TypeRegistry &types, const InvoiceType &invoice)
{
    // The copy lets the attribute be cleared while the caller's invoice keeps it. Copying as
    // InvoiceType also drops what a UyumInv adds.
    InvoiceType document = invoice;
    document.schemaLocation.reset();
    const soap::SoapElement root = writeInvoice(types, document, u"Invoice"_s, kUblInvoiceNs);
    // The bytes must be UTF-8 because the declaration in front of them says so.
    return (u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"_s + soap::writeElement(root)).toUtf8();
}

UyumInv readInvoice(const soap::TypeRegistry &types, const soap::SoapElement &element)
{
    UyumInv invoice;
    Reader::read(types, element, invoice);
    invoice.OzgunXML = soap::writeElement(element);
    return invoice;
}

} // namespace vp::uyumsoft
