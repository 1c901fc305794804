// Code-page conversion of printer and layout text (iconv), and reading of ANSI text files.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vp::print {

/// The Turkish DOS code page of receipt and dot-matrix printers.
inline constexpr const char *OemCodePage = "CP857";
/// The Turkish Windows code page of layout files, text reports and CSV files.
inline constexpr const char *AnsiCodePage = "CP1254";

/// The text in the code page. A character the code page lacks (the euro sign in CP857) becomes
/// `replacement`; control characters pass unchanged.
QByteArray encode(const QString &text, const char *codePage, char replacement = '?');
/// Bytes of the code page as text; bytes the code page leaves undefined are skipped.
QString decode(const QByteArray &bytes, const char *codePage);

/// The text of a file as the Windows text loader reads it: a byte-order mark (UTF-8, UTF-16)
/// decides the encoding, otherwise the bytes are CP1254.
QString decodeTextFile(const QByteArray &bytes);
/// The lines of such text; CR LF, LF and CR all end a line, and a last line end adds no line.
QStringList splitTextLines(const QString &text);

} // namespace vp::print
