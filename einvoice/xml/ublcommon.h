// Pieces that the UBL writers and readers share: the namespaces, tax numbers with their schemes,
// person names, the root's declarations, the postal address block.
#pragma once

#include <QString>

class QXmlStreamWriter;
class TEFFirmaBilgi;

namespace vp {

inline const QString kUblInvoiceNamespace
    = QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:Invoice-2");
inline const QString kUblApplicationResponseNamespace
    = QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:ApplicationResponse-2");
inline const QString kUblCbcNamespace
    = QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2");
inline const QString kUblCacNamespace
    = QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2");

/// The party's tax number without blanks.
QString ublTaxNumber(const TEFFirmaBilgi &party);
/// An 11-digit number is a person's (TCKN), any other a company's (VKN).
bool ublIsPerson(const QString &taxNumber);
QString ublScheme(const QString &taxNumber);

/// A person's names made from a title: the family name is its last word, the first name what
/// stands in front of it. A one-word title is used for both names, since an empty first name is
/// refused by the receiving side.
struct UblPersonName
{
    QString first;
    QString family;
};
UblPersonName ublPersonName(const QString &title);

/// cac:Person with the first and family names of the party's title.
void writeUblPerson(QXmlStreamWriter &xml, const TEFFirmaBilgi &party);

/// The root's attributes in their fixed order, with the document's own namespace as the default
/// one and the location of its schema.
void writeUblRootAttributes(
    QXmlStreamWriter &xml, const QString &defaultNamespace, const QString &schemaLocation);

/// The nine-element cac:PostalAddress of the party.
void writeUblPostalAddress(QXmlStreamWriter &xml, const TEFFirmaBilgi &party);

} // namespace vp
