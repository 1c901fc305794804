// Reads received UBL-TR invoices and application responses into the document model.
#pragma once

#include <QString>

#include <memory>

class TEFFatura;
class TEFUygulamaYanit;

namespace vp {

/// The invoice of the XML text of one Invoice element or document. Keeps a copy of the document
/// as "Actions_EFatura/Fatura_<number>_<yyyymmdd>.xml" in the engine's folder, replacing an
/// earlier one. Raises EfError for text that is not well-formed XML, for a missing required
/// element, for a number or date that does not parse and when the copy cannot be written.
std::unique_ptr<TEFFatura> ReadUblInvoice(const QString &xml);

/// The answer of the XML text of one ApplicationResponse element or document. Raises EfError for
/// text that is not well-formed XML and for an issue date and time that do not parse.
TEFUygulamaYanit ReadApplicationResponse(const QString &xml);

/// The file name part that stands for an invoice number in the engine's files: characters other
/// than letters, digits, "-" and "_" become "_", so that a received number cannot lead outside
/// the folder.
QString efSafeFileNamePart(const QString &text);

} // namespace vp
