// Pieces that the UBL writers share: tax numbers with their schemes, the root's declarations, the
// postal address block.
#pragma once

#include <QString>

class QXmlStreamWriter;
class TEFFirmaBilgi;

namespace vp {

/// The party's tax number without blanks.
QString ublTaxNumber(const TEFFirmaBilgi &party);
/// An 11-digit number is a person's (TCKN), any other a company's (VKN).
bool ublIsPerson(const QString &taxNumber);
QString ublScheme(const QString &taxNumber);

/// The root's attributes in their fixed order, with the document's own namespace as the default
/// one and the location of its schema.
void writeUblRootAttributes(
    QXmlStreamWriter &xml, const QString &defaultNamespace, const QString &schemaLocation);

/// The nine-element cac:PostalAddress of the party.
void writeUblPostalAddress(QXmlStreamWriter &xml, const TEFFirmaBilgi &party);

} // namespace vp
