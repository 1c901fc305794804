// Locale-independent number, date and time texts of e-invoice documents.
#pragma once

#include <QDateTime>
#include <QString>

namespace vp {

/// The number in a picture such as "###0.00##": the '0's after the point are decimals always
/// written, the '#'s decimals written only when not zero; decimal point ".", no grouping. The
/// number is rounded half away from zero on its shortest decimal form, so 2.675 gives "2.68".
QString formatFloat(double value, QStringView picture);

/// "yyyy-MM-dd"; an empty date-time stands for the zero date 1899-12-30.
QString efDateText(const QDateTime &value);
/// "HH:mm:ss" of the time of day; an empty date-time gives "00:00:00".
QString efTimeText(const QDateTime &value);

/// The zero date of date-time values: what an empty date-time means.
QDate efZeroDate();
/// The date part, the zero date for an empty date-time.
QDate efDate(const QDateTime &value);

} // namespace vp
