// Functions that the program's SQL calls and SQLite lacks, registered on each open connection.
#pragma once

#include <QString>

struct sqlite3;

namespace vp::sql {

/// Registers on an open SQLite connection what the dialect's rewriting leaves to functions:
/// reverse(text), engcapital(text) and like(pattern, text[, escape]), which the LIKE operator
/// calls (turkishLike). Registrations belong to the connection: call again after every open.
void registerSqliteFunctions(sqlite3 *db);

/// LIKE as SQL Server's Turkish collation reads it: letters compared without regard to case under
/// the Turkish rules (i and İ are one letter, ı and I another), "%" any run of characters, "_" one
/// character, the escape character (none when null) making the next character plain. A pattern
/// that ends with its escape character matches nothing.
bool turkishLike(QStringView pattern, QStringView text, QChar escape = QChar());

/// ENGCAPITAL, the server-side folding of Turkish keys: Ç→C, Ş→S, Ğ→G, Ö→O, Ü→U, İ, ı and i → I,
/// every "&" removed, the rest upper-cased, at most 1000 characters.
QString engCapital(const QString &text);

} // namespace vp::sql
