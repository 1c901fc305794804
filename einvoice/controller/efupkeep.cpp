// The controller's own upkeep on the host and accounting databases.
#include "einvoice/controller/efupkeep.h"

#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/model/efschema.h"
#include "platform/sql/sqlconnection.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // Brings the host and accounting databases up to the columns, table and indexes the e-invoice
    // code needs, and supplies a default style sheet file. efControllerUpkeep runs the database
    // steps in order: account columns, the shared registered-users table, its indexes, then the
    // widening of the password columns. A step whose connection is null is skipped, so either
    // database may be absent. The password type is built from kEfPasswordColumnWidth, here
    // nvarchar(250), so that new columns and widened ones get the same width.
    const QString password = u"nvarchar(%1)"_s.arg(kEfPasswordColumnWidth);

    // A null connection or a missing table is passed over silently, so callers need not know which
    // tables a database has.
    void addColumns(sql::SqlConnection *c, const QString &table, const QList<EfColumn> &columns)
    {
        if (!c || !c->tableExists(table))
            return;
        for (const EfColumn &column : columns)
            efEnsureColumn(*c, table, column);
    }

    // The account columns every branch row and, for the park, the company row carry.
    QList<EfColumn> accountColumns()
    {
        // Used for OTEL on the host and SUBELER on the accounting side, so a change here reaches
        // both. The host's SUBELER has its own shorter list in efControllerUpkeep.
        return {
            { u"EFATURA_GONETIKET"_s, u"nvarchar(250) null"_s },
            { u"EFATURA_PKUTUSU"_s, u"nvarchar(250) null"_s },
            { u"EFATURA_PREFIKS"_s, u"nvarchar(3) null"_s },
            { u"EFATURA_WSDL"_s, u"nvarchar(250) null"_s },
            { u"EFATURA_KULLANICI"_s, u"nvarchar(50) null"_s },
            { u"EFATURA_PAROLA"_s, password + u" null"_s },
            { u"EFATURA_SUBEKODU"_s, u"nvarchar(50)"_s },
            { u"EFATURA_ONLINE_PREFIKS"_s, u"nvarchar(3) null"_s },
            { u"EARSIV_ONLINE_PREFIKS"_s, u"nvarchar(3) null"_s },
        };
    }

} // namespace

void efWidenPasswordColumns(sql::SqlConnection &c)
{
    for (const QString &table : { u"OTEL"_s, u"SUBELER"_s }) {
        if (!c.tableExists(table))
            continue;
        for (const sql::ColumnInfo &info : c.columnInfo(table)) {
            // Column names are compared without case, as a database may report them in another
            // case than the one written here.
            const bool isPassword = info.name.compare(u"EFATURA_PAROLA"_s, Qt::CaseInsensitive) == 0
                || info.name.compare(u"EARSIV_PAROLA"_s, Qt::CaseInsensitive) == 0;
            // Columns only grow: a length of 50 becomes 250, while 250 or more stays. A negative
            // length is no plain width and is left alone.
            if (isPassword && info.length >= 0 && info.length < kEfPasswordColumnWidth)
                c.widenTextColumn(table, info.name, kEfPasswordColumnWidth);
        }
    }
}

void efControllerUpkeep()
{
    sql::SqlConnection *host = TEFaturaEntegrator::hostConnection();
    sql::SqlConnection *accounting = TEFaturaEntegrator::accountingConnection();
    if (host && TEFaturaEntegrator::hostKind() == 1) {
        QList<EfColumn> otel
            = { { u"IL"_s, u"nvarchar(150) null"_s }, { u"ILCE"_s, u"nvarchar(150) null"_s } };
        otel << accountColumns();
        addColumns(host, u"OTEL"_s, otel);
        addColumns(host, u"SUBELER"_s,
            { { u"SUBEADRES"_s, u"NVARCHAR(250) null"_s },
                { u"EFATURA_SUBEKODU"_s, u"nvarchar(50)"_s },
                { u"EFATURA_ONLINE_PREFIKS"_s, u"nvarchar(3) null"_s },
                { u"EARSIV_ONLINE_PREFIKS"_s, u"nvarchar(3) null"_s } });
    }
    // One registered-users table per server, in the set-up database.
    if (sql::SqlConnection *c = accounting ? accounting : host) {
        // Runs before the index calls below, which need the table. The accounting connection is
        // preferred and the host's serves when there is none.
        efEnsureTable(*c, u"NEMRASETUP..EFATURA_FIRMA"_s, u"ID"_s,
            { { u"ID"_s, u"int IDENTITY(1,1) NOT NULL"_s }, { u"VDNO"_s, u"nvarchar(50) NULL"_s },
                { u"KODU"_s, u"nvarchar(250) NULL"_s }, { u"UNVANI"_s, u"nvarchar(500) NULL"_s },
                { u"TIPI"_s, u"nvarchar(10) NULL"_s }, { u"KAYITTARIHI"_s, u"datetime NULL"_s } });
    }
    if (accounting) {
        efEnsureIndex(
            *accounting, u"NEMRASETUP..EFATURA_FIRMA"_s, u"EFATURA_FIRMA_VDNO"_s, u"VDNO"_s);
        efEnsureIndex(*accounting, u"NEMRASETUP..EFATURA_FIRMA"_s, u"EFATURA_FIRMA_KAYITTARIHI"_s,
            u"KAYITTARIHI"_s);
        // The accounting branches get the full account list, password column included.
        addColumns(accounting, u"SUBELER"_s, accountColumns());
    }
    // Comes after the column steps, so older narrow columns are widened and ones just added
    // already fit. If both pointers name the same database, the second pass finds nothing left to
    // widen.
    for (sql::SqlConnection *c : { host, accounting }) {
        if (c)
            efWidenPasswordColumns(*c);
    }
}

void efEnsureDefaultStyleSheets(const QString &programFolder)
{
    const QDir dir(programFolder);
    const QString target = dir.filePath(u"defaultarsive.xslt"_s);
    const QString source = dir.filePath(u"defaultarsiv.xslt"_s);
    // An existing target is kept, so a style sheet changed on site survives. Without the source
    // nothing happens.
    if (!QFile::exists(target) && QFile::exists(source))
        QFile::copy(source, target);
}

} // namespace vp
