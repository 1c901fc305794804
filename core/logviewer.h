// What the log viewer does with the audit rows of LOG: a deleted record put back into its table
// from the content logged when it was deleted, the SQL text for the report designer, and the
// texts it shows with passwords masked.
#pragma once

#include <QString>

class TFSDM;

namespace vp {

/// "Silinen Kayıdı Geri Al" for a LOG row (its ISLEM, TABLOADI and ICERIK1): after the system
/// password, the logged fields of a "SIL" row are inserted into the table again, each written by
/// the type of the table's field; autoincrement fields and fields without a value are left to
/// the table. The outcome is shown; true when the record is back. A table that cannot be read
/// goes to the error routine (which may end the operation with vp::SilentAbort).
bool restoreDeletedRecord(
    TFSDM &module, const QString &operation, const QString &table, const QString &content);

/// The INSERT that puts the record back, without running it; empty with the reason in `error`
/// when it cannot be built. The table must have been checked to exist.
QString deletedRecordInsertSql(
    TFSDM &module, const QString &table, const QString &content, QString &error);

/// The logged SQL of a row whose ISLEM is "SQL" as it goes to the report designer: every double
/// quote becomes a single quote. Empty for any other row.
QString designerSqlText(const QString &operation, const QString &content);

/// A LOG text (ICERIK1 or DEGISIKLIK) as the viewer shows it: values of password columns, of
/// masked settings in CONFIG rows and of passwords in SQL text are replaced by "***". The
/// setting of a CONFIG row is read from `rowContent` (the row's ICERIK1) when given.
QString maskedLogText(const QString &table, const QString &text, const QString &rowContent = {});

} // namespace vp
