// Reads received UBL-TR invoices and application responses into the document model.
#pragma once

#include <QString>

#include <memory>

class TEFFatura;
class TEFUygulamaYanit;

namespace vp {

/// The invoice of the XML text of one Invoice element or document. Elements are found by their
/// namespace and local name, whatever prefixes the document uses. Keeps a copy of the document
/// as "Actions_EFatura/Fatura_<number>_<yyyymmdd>.xml" in the engine's folder, replacing an
/// earlier one. Raises EfError for text that a received document may not be (see
/// checkReceivedXml), for a root other than the UBL Invoice, for a missing required element, for
/// a currency the engine does not know, for a number or date that does not parse, for fewer lines
/// than LineCountNumeric counts and when the copy cannot be written.
std::unique_ptr<TEFFatura> ReadUblInvoice(const QString &xml);

/// The answer of the XML text of one ApplicationResponse element or document. Raises EfError for
/// text that a received document may not be, for a root other than the UBL ApplicationResponse,
/// for an answer without a response code and for an issue date and time that do not parse.
TEFUygulamaYanit ReadApplicationResponse(const QString &xml);

/// The file name part that stands for an invoice number in the engine's files: characters other
/// than letters, digits, "-" and "_" become "_", so that a received number cannot lead outside
/// the folder.
QString efSafeFileNamePart(const QString &text);

} // namespace vp
