// Functions that the program's SQL calls and PostgreSQL lacks, installed once per database.
#pragma once

#include <QStringList>

namespace vp::sql {

/// Statements that create (or replace) in the schema public what the dialect's rewriting leaves
/// to functions: engcapital(text). Each statement is one DO block that takes an advisory lock
/// first, so that several programs connecting at once do not collide.
QStringList postgresSupportFunctions();

} // namespace vp::sql
