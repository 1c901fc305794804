/*
 * Loads report definitions to run, copies definitions from the central database into the local
 * one, and builds SQL text for the table wizard and for dates. A definition from STD_REPORTS has
 * to be a single SELECT before it is run or stored: LoadReportToRun and LoadReportByName test that
 * through CheckStandardReportSql, DownloadStandardReports tests it row by row.
 * CheckStandardReportSql goes by the definition's DatabaseName, so that name must be set before
 * the check and rewritten only after it. The wizard's field list answers only for names found in
 * its table list. Nothing is remembered between calls.
 */
#include "reports/tool/reportingtool.h"

#include "core/tfsdm.h"
#include "platform/report/queryguard.h"
#include "platform/sql/sqlconnection.h"
#include "reports/tool/tcrvreportdesigner.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;
using vp::sql::SqlConnection;
using vp::sql::SqlError;

namespace vp::reporttool {

QString SqlIsoDateLiteral(const QDateTime &date)
{
    // The time is cut off before formatting, so 5 March 2024 14:30 gives '2024-03-05'. An invalid
    // date formats to an empty text.
    return vp::sql::quotedSqlText(date.date().toString(u"yyyy-MM-dd"_s));
}

QString SqlFormattedDate(const QDateTime &date, const QString &format)
{
    // The time stays available to the format: dd.MM.yyyy HH:mm turns the same moment into
    // '05.03.2024 14:30'. Case matters, as MM is the month and mm the minute.
    return vp::sql::quotedSqlText(date.toString(format));
}

void CheckStandardReportSql(const TCrvReportDesigner &definition)
{
    if (definition.DatabaseName.compare(StandardDatabase.toString(), Qt::CaseInsensitive) != 0)
        return;
    const QString sql = definition.ReportSqlText();
    // Blank SQL is no error here; LoadReportToRun turns it away earlier with its own message.
    if (!sql.trimmed().isEmpty() && !vp::report::isSingleSelect(sql))
        throw SqlError(vp::report::refusedQueryMessage(definition.ReportCaption()));
}

std::unique_ptr<TCrvReportDesigner> LoadReportToRun(TFSDM &module, const QString &guidText,
    SqlConnection &data, SqlConnection *list, const QString &rightsCode)
{
    auto d = std::make_unique<TCrvReportDesigner>(module);
    d->Cnn = &data;
    d->CnnList = list ? list : &data;
    d->RightsCode = rightsCode;
    // A list connection counts as the standard server only when it is another object and its
    // database name differs. The check further down depends on this mark and does nothing without
    // it.
    if (list && list != &data && list->settings().database != data.settings().database)
        d->DatabaseName = StandardDatabase.toString();
    if (!d->LoadReport(guidText, true))
        return nullptr;
    if (d->ExpandDateMacros().trimmed().isEmpty()) {
        module.ShowMessageForm(u"Raporun Sql i yok!"_s);
        return nullptr;
    }
    // The refusal becomes a message and a null result here, while LoadReportByName lets the same
    // exception reach its caller.
    try {
        CheckStandardReportSql(*d);
    } catch (const SqlError &e) {
        module.ui().showMessage(vp::MessageKind::Error, e.message());
        return nullptr;
    }
    return d;
}

std::unique_ptr<TCrvReportDesigner> LoadReportByName(TFSDM &module, SqlConnection &program,
    SqlConnection *central, const QString &rprName, bool tryCentral)
{
    if (auto local = FindReportByRprName(module, program, true, SetupDatabase.toString(), rprName))
        return local;
    if (!tryCentral || !central)
        return nullptr;
    auto found = FindReportByRprName(module, *central, true, StandardDatabase.toString(), rprName);
    if (!found)
        return nullptr;
    // The check has to run before DatabaseName is rewritten below: once that reads NEMRASETUP, it
    // would return at once whatever the SQL is. Since it throws ahead of SaveReport, a refused
    // definition is not stored.
    CheckStandardReportSql(*found);
    found->Cnn = &program;
    found->CnnList = &program;
    found->DatabaseName = SetupDatabase.toString();
    found->New = true;
    found->SaveReport();
    return found;
}

int DownloadStandardReports(
    TFSDM &module, SqlConnection &source, SqlConnection &target, int moduleId)
{
    // -1 sets a declined question apart from 0, which is a confirmed run that inserted nothing.
    if (!module.ui().confirm(u"Tüm raporlar sunucudan güncellenecek. Emin misiniz ?"_s))
        return -1;
    QStringList targetColumns;
    for (const QString &c : target.tableColumns(u"RT_REPORTS"_s, SetupDatabase.toString()))
        targetColumns << c.toUpper();
    struct Row
    {
        QStringList names;
        QVariantList values;
        QString guid;
        QString master;
        QString title;
        QString sql;
    };
    // The source rows are read into memory and their query finished first, so the target's
    // transaction is not held open while the central server is being read.
    QList<Row> rows;
    {
        QSqlQuery &q = source.query(
            u"SELECT * FROM STD_REPORTS..RT_REPORTS WHERE MODULEID = ? ORDER BY REPORTID"_s,
            { moduleId });
        while (q.next()) {
            const QSqlRecord r = q.record();
            Row row;
            for (int i = 0; i < r.count(); ++i) {
                const QString name = r.fieldName(i).toUpper();
                const QVariant v = q.value(i);
                // These four texts are picked out before the skip test below, so the later steps
                // have them even when the target lacks the column.
                if (name == u"GUID")
                    row.guid = v.toString();
                if (name == u"MASTERGUID")
                    row.master = v.toString();
                if (name == u"TITLE")
                    row.title = v.toString();
                if (name == u"SQL")
                    row.sql = v.toString();
                // The identity is the target's own; an empty text stays NULL.
                if (name == u"REPORTID" || !targetColumns.contains(name) || v.isNull()
                    || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                    continue;
                // Names and values grow together, so the nth name belongs to the nth value. Rows
                // can differ in length, which is why the INSERT text is built anew for each one.
                row.names << u'[' + name + u']';
                row.values << v;
            }
            rows << row;
        }
        q.finish();
    }
    int inserted = 0;
    QStringList refused;
    target.tableExists(u"RT_REPORTS"_s, SetupDatabase.toString());
    vp::sql::ScopedTransaction transaction(target);
    for (const Row &row : rows) {
        // Taken in, the SQL would run as one of our own reports.
        if (!row.sql.trimmed().isEmpty() && !vp::report::isSingleSelect(row.sql)) {
            refused << row.title;
            continue;
        }
        QSqlQuery &existing = target.query(
            u"SELECT MASTERGUID FROM NEMRASETUP..RT_REPORTS WHERE [GUID] = ?"_s, { row.guid });
        const bool found = existing.next();
        // The value is copied out before finish(), after which the query stands on no row. A
        // missing row and a NULL MASTERGUID both give an empty text, so found has to tell them
        // apart.
        const QString master = found ? existing.value(0).toString() : QString();
        existing.finish();
        if (!found) {
            QStringList marks;
            // One mark per value: three values give VALUES (?, ?, ?).
            for (qsizetype i = 0; i < row.values.size(); ++i)
                marks << u"?"_s;
            target.execute(u"INSERT INTO NEMRASETUP..RT_REPORTS (%1) VALUES (%2)"_s.arg(
                               row.names.join(u", "_s), marks.join(u", "_s)),
                row.values);
            ++inserted;
        } else if (master != row.master) {
            // An empty central MASTERGUID is written as NULL. NULL and an empty text compare equal
            // above, so that difference alone causes no update.
            target.execute(u"UPDATE NEMRASETUP..RT_REPORTS SET MASTERGUID = ? WHERE [GUID] = ?"_s,
                { row.master.isEmpty() ? QVariant() : QVariant(row.master), row.guid });
        }
    }
    transaction.commit();
    // Shown after the commit, so the transaction does not wait for the user to close the message.
    if (!refused.isEmpty()) {
        module.ui().showMessage(vp::MessageKind::Warning,
            u"Sorgusu tek bir SELECT olmayan raporlar alınmadı: %1"_s.arg(refused.join(u", "_s)));
    }
    return inserted;
}

QString TableWizardSql(
    const QString &table, const QStringList &fields, const QStringList &sortFields)
{
    QStringList names;
    for (const QString &f : fields) {
        // The fields ID and Oda No give ID, "Oda No"; a double quote inside a name is doubled, so
        // A"B becomes "A""B".
        if (f.contains(u' ') || f.contains(u',') || f.contains(u'"'))
            names << u'"' + QString(f).replace(u"\""_s, u"\"\""_s) + u'"';
        else
            names << f;
    }
    // SQL Server accepts ORDER BY in a derived table only together with TOP or a similar clause,
    // so TOP 100 PERCENT lets this text be wrapped in an outer SELECT.
    QString sql
        = u"SELECT TOP 100 PERCENT \r\n     "_s + names.join(u", "_s) + u"  \r\nFROM "_s + table;
    QStringList sorts;
    for (const QString &s : sortFields) {
        if (!s.trimmed().isEmpty())
            sorts << s.trimmed();
    }
    if (!sorts.isEmpty())
        sql += u"\r\nORDER BY "_s + sorts.join(u", "_s);
    return sql;
}

QStringList WizardTableNames(SqlConnection &connection)
{
    connection.ensureOpen();
    QSqlQuery q;
    switch (connection.settings().engine) {
    case vp::sql::Engine::SQLite:
        q = connection.native(u"SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                              "AND name NOT LIKE 'sqlite_%'"_s);
        break;
    case vp::sql::Engine::PostgreSQL:
        q = connection.native(u"SELECT table_name FROM information_schema.tables WHERE "
                              "table_schema = current_schema()"_s);
        break;
    case vp::sql::Engine::SqlServer:
        q = connection.native(u"SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES"_s);
        break;
    }
    QStringList names;
    while (q.next())
        names << q.value(0).toString().toUpper();
    names.sort();
    return names;
}

QStringList WizardFieldNames(SqlConnection &connection, const QString &table)
{
    // The list holds upper-case names, so the lookup ignores the case of the given name. The
    // catalog is read again on each call.
    if (!WizardTableNames(connection).contains(table.toUpper()))
        return {};
    QStringList names;
    for (const QString &c : connection.tableColumns(table))
        names << c.toUpper();
    return names;
}

} // namespace vp::reporttool
