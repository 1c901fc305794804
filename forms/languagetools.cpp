/*
 * Reads and switches the language settings, stored as the texts "1" and "0", and refills the
 * set-up database's two language tables from a central connection. downloadLanguageTables runs
 * copyTable for the language codes and then for the dictionary, each in a transaction of its own,
 * so a failure in the second leaves the first table already replaced. Progress goes out through
 * the optional step callback, which copyTable reaches by way of a per-row function.
 */
#include "forms/languagetools.h"

#include "core/setupdatabase.h"
#include "core/setuptables.h"
#include "core/sqlquote.h"
#include "core/tfsdm.h"
#include "platform/sql/sqlconnection.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

using namespace Qt::StringLiterals;

namespace vp {

namespace {
    const QString GoogleSection = u"Sistem"_s;
    const QString GoogleKey = u"Use Google Translation"_s;
    const QString ApprovalSection = u"LANG"_s;
    const QString ApprovalKey = u"Textlerin Tercumesini Onaylat"_s;
}

bool googleTranslationOn(TFSDM &module)
{
    return module.ReadConfigValue(GoogleSection, GoogleKey, u"0"_s) == u"1"_s;
}

void setGoogleTranslation(TFSDM &module, bool on)
{
    module.WriteConfigValue(GoogleSection, GoogleKey, on ? u"1"_s : u"0"_s);
    module.RemoveConfigCacheEntry(GoogleSection, GoogleKey);
}

bool translationApprovalOn(TFSDM &module)
{
    return module.ReadConfigValue(ApprovalSection, ApprovalKey, u"0"_s) == u"1"_s;
}

bool toggleTranslationApproval(TFSDM &module)
{
    // The cached value goes first, so the decision rests on the setting as read anew. A missing
    // setting reads as "0" and is switched on; a stored text other than "0" counts as on and
    // becomes "0".
    module.RemoveConfigCacheEntry(ApprovalSection, ApprovalKey);
    const bool wasOff = module.ReadConfigValue(ApprovalSection, ApprovalKey, u"0"_s) == u"0"_s;
    module.WriteConfigValue(ApprovalSection, ApprovalKey, wasOff ? u"1"_s : u"0"_s);
    return wasOff;
}

bool rebuildLanguageTables(TFSDM &module)
{
    // The order matters: written after the preparation, the "0" would be what remains in the
    // setting.
    module.WriteConfigValue(u"Guncelleme"_s, u"LANG Tablolari Eklendi"_s, u"0"_s);
    return PrepareLanguageTables(module);
}

bool backupLanguageDatabase(TFSDM &module)
{
    const QString path = TFSDM::LangFolder() + u"NEMRASETUP.BCK"_s;
    if (!module.ConfirmMessage(u"Backup To :"_s + path))
        return false;
    // SQL Server opens the path itself, so it names a place as the server sees it. WITH INIT
    // overwrites the backup sets already in the file, and BACKUP is refused inside an open
    // transaction.
    module.DB.execute(
        u"BACKUP DATABASE NEMRASETUP TO DISK = "_s + SqlQuote(path) + u" WITH INIT "_s);
    return true;
}

namespace {

    // Integer kinds are written as bare digits; everything else goes out as quoted text that the
    // server converts to the column's type.
    QString literal(const vp::ColumnDef &column, const QVariant &value)
    {
        if (value.isNull())
            return u"NULL"_s;
        switch (column.kind) {
        case ColumnKind::Integer:
        case ColumnKind::SmallInt:
        case ColumnKind::Word:
            return QString::number(value.toLongLong());
        default:
            return SqlQuote(value.toString());
        }
    }

    /// Replaces the local table with the central rows; `row` is told of each row before it is
    /// copied.
    void copyTable(TFSDM &module, vp::sql::SqlConnection &central, const vp::TableDef &table,
        const std::function<void(int row, int count, const QSqlRecord &record)> &row)
    {
        // The central rows are held in memory before the local transaction starts, so it does not
        // stay open while they are fetched.
        QSqlQuery source = central.query(u"SELECT * FROM "_s + table.name);
        QList<QSqlRecord> rows;
        while (source.next())
            rows.append(source.record());
        vp::sql::SqlConnection &local = module.DBSetup;
        vp::sql::ScopedTransaction transaction(local);
        local.execute(u"TRUNCATE TABLE "_s + table.name);
        for (int i = 0; i < rows.size(); ++i) {
            const QSqlRecord &r = rows[i];
            if (row)
                row(i + 1, int(rows.size()), r);
            QStringList columns;
            QStringList values;
            for (const vp::ColumnDef &c : table.columns) {
                // Key columns are left out, so the local database numbers the rows itself.
                if (c.kind == ColumnKind::AutoInc)
                    continue;
                // A column the central row lacks is left out of the INSERT, and the local table
                // gives it its default.
                for (int f = 0; f < r.count(); ++f) {
                    if (r.fieldName(f).compare(c.name, Qt::CaseInsensitive) == 0) {
                        columns << (c.name == u"TYPE"_s ? u"[TYPE]"_s : c.name);
                        values << literal(c, r.value(f));
                        break;
                    }
                }
            }
            local.execute(u"INSERT INTO "_s + table.name + u" ("_s + columns.join(u", "_s)
                + u") VALUES ("_s + values.join(u", "_s) + u')');
        }
        transaction.commit();
    }

} // namespace

void downloadLanguageTables(
    TFSDM &module, vp::sql::SqlConnection &central, const DownloadStep &step)
{
    auto show = [&](const QString &status, int position) {
        if (step)
            step(status, position);
    };
    show(u"Diller için bağlantı kuruluyor..."_s, -1);
    copyTable(module, central, tables::langcode(), [&](int row, int, const QSqlRecord &r) {
        show(u"Diller : "_s + r.value(u"LANGCODE"_s).toString(), row);
        QThread::msleep(10);
    });
    show(u"Objeler için bağlantı kuruluyor..."_s, -1);
    copyTable(module, central, tables::langdict(), [&](int row, int count, const QSqlRecord &r) {
        // The position is a percentage here, row 50 of 200 giving 25, while the languages above
        // report the plain row number. The count cannot be zero, as this runs only for an existing
        // row.
        show(u"Objeler : "_s + r.value(u"TR"_s).toString(), row * 100 / count);
    });
    show(u"Tamamlandı."_s, -1);
}

} // namespace vp
