// What the controller keeps up on the host's databases before it works: the e-invoice account
// columns of the company and its branches, the shared registered-users table and its indexes.
#pragma once

#include <QString>

namespace vp::sql {
class SqlConnection;
}

namespace vp {

/// The width of the account password columns: a sealed password ("ENC1:" and its base64 text)
/// of up to 100 bytes fits.
inline constexpr int kEfPasswordColumnWidth = 250;

/// Widens EFATURA_PAROLA and EARSIV_PAROLA of OTEL and SUBELER on the connection where they are
/// narrower than a sealed password.
void efWidenPasswordColumns(sql::SqlConnection &c);

/// The controller's upkeep on its connections: the account columns of OTEL and SUBELER (OTEL only
/// for the park host), NEMRASETUP..EFATURA_FIRMA with its indexes, the password columns widened.
/// Column additions raise their errors; the index statements swallow theirs.
void efControllerUpkeep();

/// The default style sheets in the program folder: "defaultarsive.xslt" copied from
/// "defaultarsiv.xslt" when it is missing. This program holds no built-in "Default.xslt".
void efEnsureDefaultStyleSheets(const QString &programFolder);

} // namespace vp
