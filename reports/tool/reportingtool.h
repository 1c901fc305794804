// The reporting tool's entries without a screen: a report loaded to run by its GUID or found by
// its legacy .rpr name, the copy of the standard reports from the central server, the SQL of
// the table wizard and the date literals of report SQL.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class TCrvReportDesigner;
class TFSDM;

namespace vp::sql {
class SqlConnection;
}

namespace vp::reporttool {

inline constexpr QStringView SetupDatabase = u"NEMRASETUP";
inline constexpr QStringView StandardDatabase = u"STD_REPORTS";

/// The date without its time as an SQL string literal 'yyyy-MM-dd'.
QString SqlIsoDateLiteral(const QDateTime &date);
/// The date in the format as an SQL string literal (inner quotes doubled).
QString SqlFormattedDate(const QDateTime &date, const QString &format);

/// Throws vp::sql::SqlError ("... tek bir SELECT değil; çalıştırılmadı.") when the SQL of a
/// definition of the standard reports server is not one SELECT: it comes from another server
/// and may only read on ours.
void CheckStandardReportSql(const TCrvReportDesigner &definition);

/// A definition to run: loaded with its views by the GUID on the data connection, read through
/// the list connection (STD_REPORTS when that is another server), for the login's rights code.
/// None, with the system's message shown, when it cannot be loaded, the rights code may not run
/// it, it has no SQL ("Raporun Sql i yok!"), or it comes from the standard reports server and
/// its SQL is not one SELECT.
std::unique_ptr<TCrvReportDesigner> LoadReportToRun(TFSDM &module, const QString &guidText,
    vp::sql::SqlConnection &data, vp::sql::SqlConnection *list, const QString &rightsCode);

/// The definition whose RPRNAME is the file name: the local one, else (with `tryCentral`) the
/// central server's, saved locally under the same GUID (refused when its SQL is not one
/// SELECT). None when neither has it.
std::unique_ptr<TCrvReportDesigner> LoadReportByName(TFSDM &module, vp::sql::SqlConnection &program,
    vp::sql::SqlConnection *central, const QString &rprName, bool tryCentral);

/// Copies the module's standard definitions from STD_REPORTS of the source into NEMRASETUP of
/// the target after the question "Tüm raporlar sunucudan güncellenecek. Emin misiniz ?": a
/// definition missing locally is inserted with every column the two tables share (empty
/// large texts left NULL); an existing one only takes the central MASTERGUID. One transaction.
/// A definition whose SQL is not one SELECT is not taken; their titles are shown. Returns the
/// rows inserted, -1 when not confirmed.
int DownloadStandardReports(
    TFSDM &module, vp::sql::SqlConnection &source, vp::sql::SqlConnection &target, int moduleId);

/// The table wizard's SELECT over the table with the fields (a name with a blank, a comma or a
/// double quote put in double quotes) and the sort fields that are set.
QString TableWizardSql(
    const QString &table, const QStringList &fields, const QStringList &sortFields);
/// The tables and views of the connection's database for the wizard, sorted.
QStringList WizardTableNames(vp::sql::SqlConnection &connection);
/// The field names of a table or view of the wizard's list; empty for a name not in the list.
QStringList WizardFieldNames(vp::sql::SqlConnection &connection, const QString &table);

} // namespace vp::reporttool
