// The check that a design's query is one SELECT statement: designs arrive from the FTP site,
// so their SQL may only read.
#pragma once

#include <QString>

namespace vp::report {

/// True when the text is exactly one SELECT (a WITH ... SELECT included): one statement, no
/// statement that writes, creates, runs procedures or selects INTO a table.
bool isSingleSelect(const QString &sql);
/// "Rapor sorgusu <name> tek bir SELECT değil; çalıştırılmadı."
QString refusedQueryMessage(const QString &name);

} // namespace vp::report
