// Display formats of report values: numbers ("%2.2n", "#,##0.00") and dates ("dd.MM.yyyy",
// "HH:MM") with Turkish separators and names, and the plain text of a value.
#pragma once

#include "platform/report/reportmodel.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace vp::report {

/// A number by a "%[-][width][.precision]type" format (types d, f, n, m, g, e) or a picture
/// pattern with "0", "#", "," and "." and up to three ";" sections (positive, negative, zero).
/// The separators of the result are `decimal` and `thousand`.
QString formatNumber(double value, const QString &spec,
    const QString &decimal = QStringLiteral(","), const QString &thousand = QStringLiteral("."));
/// A moment by a date-time pattern: d dd ddd dddd, m mm mmm mmmm (minutes right after an hour),
/// yy yyyy, h hh, n nn, s ss, z zzz, "/" and ":" separators, quoted literals.
QString formatDateTime(const QDateTime &value, const QString &spec);

/// The text of a value without a format: numbers with a decimal comma, dates as dd.MM.yyyy,
/// times as HH:mm:ss.
QString valueText(const QVariant &value);
/// The text of a value by the memo's format; values the format does not fit keep their text.
QString formatValue(const QVariant &value, const DisplayFormat &format);

/// Whether the value is a number (or a text of one) equal to zero.
bool isZeroValue(const QVariant &value);
/// Whether the value is a number of any numeric type.
bool isNumeric(const QVariant &value);
bool isDateLike(const QVariant &value);
/// A value as a number: numbers as they are, texts read with "." or ",", others 0.
double toNumber(const QVariant &value, bool *ok = nullptr);
QDateTime toDateTime(const QVariant &value);

} // namespace vp::report
