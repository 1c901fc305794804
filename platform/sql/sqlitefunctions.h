// Functions that the program's SQL calls and SQLite lacks, registered on each open connection.
#pragma once

#include <QString>

struct sqlite3;

namespace vp::sql {

/// Registers on an open SQLite connection what the dialect's rewriting leaves to functions:
/// reverse(text) and engcapital(text). Registrations belong to the connection: call again after
/// every open.
void registerSqliteFunctions(sqlite3 *db);

/// ENGCAPITAL, the server-side folding of Turkish keys: Ç→C, Ş→S, Ğ→G, Ö→O, Ü→U, İ, ı and i → I,
/// every "&" removed, the rest upper-cased, at most 1000 characters.
QString engCapital(const QString &text);

} // namespace vp::sql
