// What a new company database may be called, before the name reaches SQL text or a file name.
#pragma once

#include "platform/sql/sqldialect.h"

#include <QString>

namespace vp {

/// Characters a company database name may have (a company's SIRKETADI holds 50).
constexpr int companyDatabaseNameLength = 50;

/// True for a name of ASCII letters and digits that begins with a letter and fits
/// companyDatabaseNameLength: it is the same catalog, file name and schema on every engine.
bool isValidDatabaseName(const QString &name);

/// The message for a name that isValidDatabaseName refuses.
QString invalidDatabaseNameMessage();

/// The connection string that reaches a server itself: its master database on SQL Server, no
/// database on the other engines. Values are quoted, so a password cannot add keys.
QString serverConnectionString(
    vp::sql::Engine engine, const QString &server, const QString &user, const QString &password);

} // namespace vp
