// The envelope (a Standard Business Document around the e-invoice package) in which invoices and
// application responses travel between the revenue administration, integrators and the business.
#pragma once

#include "einvoice/xml/efxmldocument.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class TEFFatura;
class TEFUygulamaYanit;

/// One party of an envelope: its post-box label (e-invoice alias), title and tax number.
class TEFZarfBilgi
{
public:
    QString PostaKutusu;
    QString Unvani;
    QString VergiNosu;
};

namespace vp {

/// The envelope of one document made by the invoice or response writer. The element type and
/// envelope type go in pairs: "INVOICE" with "SENDERENVELOPE", "APPLICATIONRESPONSE" with
/// "POSTBOXENVELOPE". Raises EfError when the payload is not a well-formed document.
EfXmlDocument BuildPackageEnvelope(const TEFZarfBilgi &sender, const TEFZarfBilgi &receiver,
    const QString &elementType, const EfXmlDocument &payload, const QString &instanceId,
    const QString &envelopeType);
/// The envelope of several documents of one element type, in order (ElementCount = their number).
EfXmlDocument BuildPackageEnvelope(const TEFZarfBilgi &sender, const TEFZarfBilgi &receiver,
    const QString &elementType, const QList<EfXmlDocument> &payloads, const QString &instanceId,
    const QString &envelopeType);

/// The invoices of the envelope's element list, read from the first child element while the
/// elements are UBL invoices (namespace and local name, whatever the prefix; comments between
/// them are passed over); each keeps its own text in OzgunXML. An envelope without the list gives
/// none. Raises EfError for text that a received document may not be (see checkReceivedXml) and
/// for an invoice the reader refuses.
std::vector<std::unique_ptr<TEFFatura>> ReadEnvelopeInvoices(const EfXmlDocument &envelope);

/// The envelope's first invoice, none when the element list's first element is not a UBL
/// invoice.
std::unique_ptr<TEFFatura> ReadEnvelopeFirstInvoice(const QString &envelopeXml);

/// The application responses of the envelope's element list, read as the invoices are.
QList<TEFUygulamaYanit> ReadEnvelopeResponses(const EfXmlDocument &envelope);

} // namespace vp
