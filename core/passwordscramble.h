// The reversible scrambling of the database password kept in the connection file.
#pragma once

#include <QString>

/// The password as a string of decimal digits, three per byte of its UTF-8 text.
QString ScramblePassword(const QString &password);
/// The password back from its digits; empty for a text that is not such a digit string.
QString UnscramblePassword(const QString &scrambled);
