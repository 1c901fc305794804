// Amounts in Turkish words, rounding, Base64, message formats, the folding of Turkish letters,
// typed capitals and typed numbers.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <optional>

/// The whole part of a positive amount in Turkish words, with its leading blank; empty for
/// zero or a negative amount ("Bin ikiyüz elli" for 1250).
QString AmountInWords(double amount);
/// Lira and kuruş in words with " TL" and " KR", first letter upper case ("On iki TL- elli KR").
QString AmountToWordsTL(double amount);
/// The number rounded to `decimals` places, ties to the even neighbour.
double RoundDecimals(int decimals, double number);
/// Standard Base64 of 8-bit text, without line breaks.
QByteArray Base64EncodeAnsi(const QByteArray &text);
/// The bytes of a Base64 text; empty for a text that is not Base64.
QByteArray Base64DecodeAnsi(const QByteArray &text);
/// Trimmed, Turkish letters folded to ASCII, "&" removed and upper-cased: keys and comparisons.
QString FoldTurkishLetters(const QString &text);
/// A message format with its arguments, as the message texts write them: %s, %d, %u, %x, %f,
/// %n (thousands separated), %e, %g with optional "-", width and ".precision", and %% for a
/// percent sign. A specifier without an argument stays in the text as it is.
QString FormatWithArgs(const QString &format, const QVariantList &args);
/// Typed letters in capitals as the system writes them: a Turkish system gives "İ" for "i".
/// User codes and passwords are typed this way in every field that takes them.
QString UpperCaseAsTyped(const QString &text);
/// A number as a user types it into a field: a comma or a point is the decimal sign; when both
/// appear, the last one is, and the other separates thousands (as does a sign that appears more
/// than once). None for an empty text or one that is no number.
std::optional<double> ParseTypedNumber(const QString &text);
/// A number as a field shows it: the decimal sign of the program's locale, no thousands
/// separators, as many decimals as the value needs.
QString TypedNumberText(double value);
/// A number in a display picture such as "###,###.####": a ',' in the whole part groups the
/// thousands, '0's are digits always shown and '#'s digits shown only when not zero (so zero in
/// an all-'#' picture is empty); the separators are those of the program's locale.
QString FormatFloat(double value, const QString &picture);
