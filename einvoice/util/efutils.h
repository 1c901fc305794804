// Integrator-independent e-invoice services: files, zip packages, status codes, Turkish words.
#pragma once

#include "einvoice/model/efenums.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

namespace vp {

/// A new GUID: 36 characters with hyphens, upper-case hexadecimal digits, no braces.
QString NewGuidString();

/// MD5 of the device's content from its current position to its end, 32 upper-case hex digits.
QString StreamMD5Hex(QIODevice &stream);

/// The whole content of the file; raises EfError when it cannot be read.
QByteArray LoadFileBytes(const QString &fileName);
/// Creates or overwrites the file with exactly the bytes; raises EfError when it cannot be written.
void SaveBytesToFile(const QByteArray &bytes, const QString &fileName);
/// Writes the decoded form of Base64 text to the file.
void SaveBase64BytesToFile(const QByteArray &base64, const QString &fileName);
/// The file's bytes as Base64 with CR LF after every 76 characters.
QString FileToBase64(const QString &fileName);
/// Base64 of the bytes with CR LF after every 76 characters (also at the end of a full line).
QString Base64Lines(const QByteArray &bytes);

/// A name that does not exist yet in the engine's temporary folder, beginning with "~~" and
/// ending in the extension (given with or without its dot).
QString TempFileNameWithExt(const QString &extension);
/// Deletes the files (not folders) of the folder whose names match the wildcard mask.
void DeleteFilesByMask(const QString &folder, const QString &mask);

/// Creates (or replaces) a zip archive with one entry holding the device's whole content.
void ZipStreamToFile(const QString &archiveFileName, const QString &entryName, QIODevice &stream);
/// The content of the archive's first file entry; an empty list when it has none.
QList<QByteArray> UnzipToStreams(const QString &archiveFileName);
/// The contents of all the archive's file entries, in entry order.
QList<QByteArray> UnzipAllToStreams(const QString &archiveFileName);
/// The XML texts of a zipped document, each followed by CR LF. Clears the old "Fatura_*.xml"
/// files of Actions_EFatura first.
QString UnzipInvoiceXmlText(const QByteArray &zipBytes);

/// The invoice state that an envelope status code means.
TEFaturaDurum EnvelopeStatusToDurum(int code);
/// The symbolic text of an envelope status code; "Bilinmeyen hata! " and the code for others.
QString EnvelopeStatusText(int code);
/// The number of entries of the status text table.
int envelopeStatusTextCount();

/// A non-negative whole number in Turkish words written together ("BinİkiYüzElli"); empty for 0
/// and for negative numbers; only the last fifteen digits count.
QString NumberToTurkishWords(double number);

} // namespace vp
