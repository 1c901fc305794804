/*
 * Brings the database tables behind e-invoicing up to the state the engine needs, over a host (H),
 * an accounting (A) and a log (L) connection, each of which may be null. EnsureEInvoiceSchema
 * fetches them, switches a guarding trigger off, runs upkeep and switches the trigger on again.
 * The upkeep creates shared tables, adds columns from the lists below, builds the V3 or V4 parts
 * with their views and finally fills empty code maps. Steps look at what exists first, so the run
 * can be repeated. Failures to create a table or index are swallowed, while other SQL errors end
 * the upkeep.
 */
#include "einvoice/model/efschema.h"

#include "core/tabledefs.h"
#include "core/userinteraction.h"
#include "einvoice/model/efcodes.h"
#include "einvoice/model/tefaturaentegratorbase.h"
#include "platform/sql/sqlconnection.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // Does nothing when no interaction is registered, so the upkeep also runs unattended; the text
    // is then lost.
    void notice(const QString &text)
    {
        if (UserInteraction *ui = efInteraction())
            ui->showMessage(MessageKind::Information, text);
    }

    // Unlike a notice, an error still reaches the program's warning output when there is nobody to
    // show it to.
    void failure(const QString &text)
    {
        if (UserInteraction *ui = efInteraction())
            ui->showMessage(MessageKind::Error, text);
        else
            qWarning("%s", qPrintable(text));
    }

    // Accepts a table or a view under the name, and treats a null connection as having neither.
    bool hasObject(sql::SqlConnection *c, const QString &name)
    {
        return c && (c->tableExists(name) || c->viewExists(name));
    }

    // Whether the column allows NULL, read from the engine's catalog.
    bool columnAllowsNull(sql::SqlConnection &c, const QString &table, const QString &column)
    {
        // A column that is not found counts as not nullable, as does an engine without a case. For
        // efRepairEFaturaDurum that means leaving the table alone.
        switch (c.settings().engine) {
        case sql::Engine::SQLite: {
            QSqlQuery q = c.native(u"PRAGMA table_info(\"%1\")"_s.arg(table));
            while (q.next()) {
                if (q.value(1).toString().compare(column, Qt::CaseInsensitive) == 0)
                    return q.value(3).toInt() == 0 && q.value(5).toInt() == 0;
            }
            return false;
        }
        case sql::Engine::PostgreSQL: {
            // PostgreSQL folds unquoted names to lower case and the catalog comparison is exact,
            // so both names are lowered before they are bound.
            QSqlQuery q = c.native(
                u"SELECT is_nullable FROM information_schema.columns WHERE table_schema = "
                "current_schema() AND table_name = ? AND column_name = ?"_s,
                { table.toLower(), column.toLower() });
            return q.next() && q.value(0).toString() == u"YES"_s;
        }
        case sql::Engine::SqlServer: {
            QSqlQuery q = c.query(
                u"SELECT IS_NULLABLE FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = '%1' AND "
                "COLUMN_NAME = '%2'"_s.arg(table, column));
            return q.next() && q.value(0).toString() == u"YES"_s;
        }
        }
        return false;
    }

    const QList<EfColumn> &otelV4Columns()
    {
        // A NOT NULL column can join a table that already has rows only if it brings a default,
        // which is why the bit column carries one. The nullable text column needs none.
        static const QList<EfColumn> columns = {
            { u"EFATURA_SUBEDENOKU"_s, u"bit NOT NULL DEFAULT 0"_s },
            { u"WEBSUBEKODU"_s, u"NVARCHAR(20)"_s },
        };
        return columns;
    }

    // Differs from the V4 list in the name of the branch code column: EFATURA_SUBEKODU here,
    // WEBSUBEKODU there. Only one of the two lists is applied in a run.
    const QList<EfColumn> &otelV3Columns()
    {
        static const QList<EfColumn> columns = {
            { u"EFATURA_SUBEDENOKU"_s, u"bit NOT NULL DEFAULT 0"_s },
            { u"EFATURA_SUBEKODU"_s, u"NVARCHAR(20)"_s },
        };
        return columns;
    }

    // Applied to the host's OTEL table before the version is decided, so these columns are common
    // to V3 and V4. The list is also handed out by otelColumns(), so a change here reaches its
    // callers.
    const QList<EfColumn> &otelColumnsList()
    {
        static const QList<EfColumn> columns = {
            { u"IL"_s, u"nvarchar(150)"_s },
            { u"ILCE"_s, u"nvarchar(150)"_s },
            { u"EFATURA_GONETIKET"_s, u"nvarchar(250)"_s },
            { u"EFATURA_PREFIKS"_s, u"nvarchar(3)"_s },
            { u"EFATURA_ONLINE_PREFIKS"_s, u"nvarchar(3)"_s },
            { u"EFATURA_PKUTUSU"_s, u"nvarchar(250)"_s },
            { u"EFATURA_WSDL"_s, u"nvarchar(250)"_s },
            { u"EFATURA_KULLANICI"_s, u"nvarchar(50)"_s },
            { u"EFATURA_PAROLA"_s, u"nvarchar(250)"_s },
            { u"TSICILNO"_s, u"NVARCHAR(50)"_s },
            { u"MERSISNO"_s, u"NVARCHAR(50)"_s },
            { u"EMAIL"_s, u"NVARCHAR(200)"_s },
            { u"WEB"_s, u"NVARCHAR(100)"_s },
            { u"EARSIV_PREFIKS"_s, u"nvarchar(3)"_s },
            { u"EARSIV_ONLINE_PREFIKS"_s, u"nvarchar(3)"_s },
            { u"EARSIV_KASAKODU"_s, u"nvarchar(250)"_s },
            { u"EARSIV_WSDL"_s, u"nvarchar(250)"_s },
            { u"EARSIV_KULLANICI"_s, u"nvarchar(50)"_s },
            { u"EARSIV_PAROLA"_s, u"nvarchar(250)"_s },
        };
        return columns;
    }

    // Applied to SUBELER on both the accounting and the host side, but upkeep leaves SUBEVDNO and
    // SUBEVD out for a host connection that is not also the accounting one.
    const QList<EfColumn> &subelerColumns()
    {
        static const QList<EfColumn> columns = {
            { u"SUBEVDNO"_s, u"NVARCHAR(20)"_s },
            { u"SUBEVD"_s, u"NVARCHAR(20)"_s },
            { u"SUBEFAX"_s, u"NVARCHAR(20)"_s },
            { u"SUBETEL"_s, u"NVARCHAR(20)"_s },
            { u"SUBEIL"_s, u"NVARCHAR(50)"_s },
            { u"SUBEILCE"_s, u"NVARCHAR(50)"_s },
            { u"SUBEADRES"_s, u"NVARCHAR(250)"_s },
            { u"SUBEPKODU"_s, u"NVARCHAR(10)"_s },
            { u"TSICILNO"_s, u"NVARCHAR(50)"_s },
            { u"MERSISNO"_s, u"NVARCHAR(50)"_s },
            { u"IL"_s, u"NVARCHAR(50)"_s },
            { u"ILCE"_s, u"NVARCHAR(50)"_s },
            { u"EFATURA_GONETIKET"_s, u"nvarchar(250)"_s },
            { u"EFATURA_PKUTUSU"_s, u"nvarchar(250)"_s },
            { u"EFATURA_PREFIKS"_s, u"nvarchar(3)"_s },
            { u"EFATURA_ONLINE_PREFIKS"_s, u"nvarchar(3)"_s },
            { u"EFATURA_WSDL"_s, u"nvarchar(250)"_s },
            { u"EFATURA_KULLANICI"_s, u"nvarchar(50)"_s },
            { u"EFATURA_PAROLA"_s, u"nvarchar(250)"_s },
            { u"WEB"_s, u"nvarchar(200)"_s },
            { u"EMAIL"_s, u"nvarchar(200)"_s },
            { u"EARSIV_PREFIKS"_s, u"nvarchar(3)"_s },
            { u"EARSIV_ONLINE_PREFIKS"_s, u"nvarchar(3)"_s },
            { u"EARSIV_KASAKODU"_s, u"nvarchar(250)"_s },
            { u"EARSIV_WSDL"_s, u"nvarchar(250)"_s },
            { u"EARSIV_KULLANICI"_s, u"nvarchar(50)"_s },
            { u"EARSIV_PAROLA"_s, u"nvarchar(250)"_s },
        };
        return columns;
    }

    // Columns for the V4 host's OTEL_FATURA, also published through otelFaturaV4Columns(). The
    // UUID entry depends on efEnsureColumn recognising the text "(newid())" in its type, so that
    // spelling must stay.
    const QList<EfColumn> &otelFaturaV4ColumnsList()
    {
        static const QList<EfColumn> columns = {
            { u"EFATURADURUM"_s, u"int NOT NULL DEFAULT 0"_s },
            { u"UUID"_s, u"uniqueidentifier NOT NULL DEFAULT (newid())"_s },
            { u"EDEVLETDURUM"_s, u"int"_s },
            { u"EDEVLET_ILETIMYONTEMI"_s, u"nvarchar(20)"_s },
            { u"EFATNO"_s, u"nvarchar(16)"_s },
            { u"EFATURAZARF"_s, u"uniqueidentifier"_s },
            { u"EFATURA_ENTREFNO"_s, u"nvarchar(100)"_s },
            { u"EFATURA_CEVAPREFNO"_s, u"nvarchar(100)"_s },
            { u"EFATURA_CEVAPTARIHI"_s, u"datetime"_s },
            { u"EFATURA_CEVAPACK"_s, u"nvarchar(150)"_s },
            { u"EFATURA_CEVAP_UUID"_s, u"uniqueidentifier"_s },
            { u"EFATURA_CEVAPNO"_s, u"NVARCHAR(20)"_s },
            { u"EFATURAINDYOK"_s, u"bit"_s },
            { u"EFATURA_LOG"_s, u"nvarchar(255)"_s },
            { u"EFATURA_SONGONTAR"_s, u"datetime"_s },
            { u"EFATTURU"_s, u"int"_s },
            { u"KDVACIKLAMA"_s, u"nvarchar(100)"_s },
            { u"KDVSIZLIKKODU"_s, u"nvarchar(20)"_s },
            { u"SIPARISNO"_s, u"nvarchar(255)"_s },
            { u"SIPARISTARIHI"_s, u"DATETIME"_s },
            { u"IRSALIYENO"_s, u"nvarchar(100)"_s },
            { u"IRSALIYETARIHI"_s, u"DATETIME"_s },
            { u"EFATURAACIKLAMA"_s, u"nvarchar(1200)"_s },
            { u"EFATURAACIKLAMA2"_s, u"nvarchar(250)"_s },
            { u"EFATURA_PKUTUSU"_s, u"nvarchar(250)"_s },
            { u"SAAT"_s, u"datetime"_s },
            { u"WEB"_s, u"nvarchar(100)"_s },
            { u"EMAIL"_s, u"nvarchar(50)"_s },
            { u"TEL"_s, u"nvarchar(20)"_s },
            { u"FAX"_s, u"nvarchar(20)"_s },
            { u"YETKILI"_s, u"nvarchar(20)"_s },
            { u"EFATURA_KABULREDNOTU"_s, u"nvarchar(250)"_s },
            { u"ONLINE"_s, u"bit NOT NULL DEFAULT 0"_s },
            { u"ONLINE_WEBADRES"_s, u"nvarchar(100)"_s },
            { u"ONLINE_ODEMESEKLI"_s, u"nvarchar(50)"_s },
            { u"ONLINE_ODEME_TARIHI"_s, u"DATETIME"_s },
            { u"ONLINE_GONDERIM_TARIHI"_s, u"DATETIME"_s },
            { u"ONLINE_GONDERIM_TASIYANTURU"_s, u"nvarchar(50)"_s },
            { u"ONLINE_GONDERIM_TASIYANKIMLIKNO"_s, u"nvarchar(50)"_s },
            { u"ONLINE_GONDERIM_TASIYANADI"_s, u"nvarchar(100)"_s },
        };
        return columns;
    }

    // Added to OTEL_FATISL only, the line table of a V4 host. The V3 counterpart is
    // hostFatIslV3Columns, which has neither KDVACIKLAMA nor TEVKIFATORANI, because the V3 line
    // table receives KDVACIKLAMA through accountingFatIslColumns.
    const QList<EfColumn> &otelFatIslV4Columns()
    {
        static const QList<EfColumn> columns = {
            { u"KDVACIKLAMA"_s, u"nvarchar(100)"_s },
            { u"KDVSIZLIKKODU"_s, u"nvarchar(20)"_s },
            { u"TEVKANUNKODU"_s, u"nvarchar(20)"_s },
            { u"TEVKANUNACIKLAMA"_s, u"nvarchar(20)"_s },
            { u"TEVKIFATORANI"_s, u"FLOAT"_s },
        };
        return columns;
    }

    // First half of what the accounting FATURA receives. Upkeep adds these whenever the table
    // exists; the other half, accountingFaturaBuildColumns, follows from the version build.
    const QList<EfColumn> &accountingFaturaColumns()
    {
        static const QList<EfColumn> columns = {
            { u"EFATURADURUM"_s, u"int NOT NULL DEFAULT 0"_s },
            { u"UUID"_s, u"uniqueidentifier NOT NULL DEFAULT (newid())"_s },
            { u"EFATNO"_s, u"nvarchar(16)"_s },
            { u"EFATURAZARF"_s, u"uniqueidentifier"_s },
            { u"EFATURA_ENTREFNO"_s, u"nvarchar(100)"_s },
            { u"EFATURA_CEVAPREFNO"_s, u"nvarchar(100)"_s },
            { u"EFATURA_CEVAPTARIHI"_s, u"datetime"_s },
            { u"EFATURA_CEVAPACK"_s, u"nvarchar(150)"_s },
            { u"EFATURA_CEVAP_UUID"_s, u"uniqueidentifier"_s },
            { u"EFATURA_CEVAPNO"_s, u"NVARCHAR(20)"_s },
            { u"EFATURAINDYOK"_s, u"bit"_s },
            { u"EFATURA_LOG"_s, u"nvarchar(255)"_s },
            { u"EFATURA_SONGONTAR"_s, u"datetime"_s },
            { u"EFATTURU"_s, u"int"_s },
            { u"KDVACIKLAMA"_s, u"nvarchar(100)"_s },
            { u"SIPARISNO"_s, u"nvarchar(255)"_s },
            { u"SIPARISTARIHI"_s, u"DATETIME"_s },
            { u"IRSALIYENO"_s, u"nvarchar(100)"_s },
            { u"IRSALIYETARIHI"_s, u"DATETIME"_s },
            { u"EFATURAACIKLAMA"_s, u"nvarchar(1200)"_s },
            { u"EFATURAACIKLAMA2"_s, u"nvarchar(250)"_s },
            { u"EFATURA_PKUTUSU"_s, u"nvarchar(250)"_s },
            { u"EFATURA_KABULREDNOTU"_s, u"nvarchar(250)"_s },
            { u"ONLINE"_s, u"bit NOT NULL DEFAULT 0"_s },
        };
        return columns;
    }

    // Added by v4Build for any accounting connection, but by v3Build only where QMUH_FATURA
    // exists. A column needed regardless of that belongs in accountingFaturaColumns instead.
    const QList<EfColumn> &accountingFaturaBuildColumns()
    {
        static const QList<EfColumn> columns = {
            { u"EDEVLETDURUM"_s, u"int"_s },
            { u"EDEVLET_ILETIMYONTEMI"_s, u"nvarchar(20)"_s },
            { u"FISDURUMID"_s, u"int"_s },
            { u"SAAT"_s, u"datetime"_s },
            { u"WEB"_s, u"nvarchar(100)"_s },
            { u"EMAIL"_s, u"nvarchar(50)"_s },
            { u"TEL"_s, u"nvarchar(20)"_s },
            { u"FAX"_s, u"nvarchar(20)"_s },
            { u"YETKILI"_s, u"nvarchar(20)"_s },
            { u"ISLEMTARIHI"_s, u"datetime"_s },
            { u"KDVSIZLIKKODU"_s, u"nvarchar(20)"_s },
            { u"ONLINE_WEBADRES"_s, u"nvarchar(100)"_s },
            { u"ONLINE_ODEMESEKLI"_s, u"nvarchar(50)"_s },
            { u"ONLINE_ODEME_TARIHI"_s, u"DATETIME"_s },
            { u"ONLINE_GONDERIM_TARIHI"_s, u"DATETIME"_s },
            { u"ONLINE_GONDERIM_TASIYANTURU"_s, u"nvarchar(50)"_s },
            { u"ONLINE_GONDERIM_TASIYANKIMLIKNO"_s, u"nvarchar(50)"_s },
            { u"ONLINE_GONDERIM_TASIYANADI"_s, u"nvarchar(100)"_s },
        };
        return columns;
    }

    // Goes to FATISL on both sides despite its name. URETICIKODU, ALICIKODU and SATICIKODU must be
    // present before fatIslCodeIndexes runs, since a failed index is not reported.
    const QList<EfColumn> &accountingFatIslColumns()
    {
        static const QList<EfColumn> columns = {
            { u"KDVACIKLAMA"_s, u"nvarchar(100)"_s },
            { u"URETICIKODU"_s, u"nvarchar(150)"_s },
            { u"ALICIKODU"_s, u"nvarchar(150)"_s },
            { u"SATICIKODU"_s, u"nvarchar(150)"_s },
            { u"KDV2"_s, u"FLOAT"_s },
        };
        return columns;
    }

    // Added to the host's FATURA whichever version is found, provided that table exists. It has no
    // EFATURADURUM, UUID, EFATNO or EFATURAZARF; those come with hostFaturaV3Columns.
    const QList<EfColumn> &hostFaturaColumns()
    {
        static const QList<EfColumn> columns = {
            { u"WEB"_s, u"nvarchar(100)"_s },
            { u"EMAIL"_s, u"nvarchar(50)"_s },
            { u"TEL"_s, u"nvarchar(20)"_s },
            { u"FAX"_s, u"nvarchar(20)"_s },
            { u"YETKILI"_s, u"nvarchar(20)"_s },
            { u"EFATURA_ENTREFNO"_s, u"nvarchar(100)"_s },
            { u"EFATURA_CEVAPREFNO"_s, u"nvarchar(100)"_s },
            { u"EFATURA_CEVAPTARIHI"_s, u"datetime"_s },
            { u"EFATURA_CEVAPACK"_s, u"nvarchar(150)"_s },
            { u"EFATURA_CEVAP_UUID"_s, u"uniqueidentifier"_s },
            { u"EFATURA_CEVAPNO"_s, u"NVARCHAR(20)"_s },
            { u"EFATURA_KABULREDNOTU"_s, u"nvarchar(250)"_s },
            { u"ONLINE"_s, u"bit NOT NULL DEFAULT 0"_s },
            { u"KDVACIKLAMA"_s, u"nvarchar(100)"_s },
            { u"SIPARISNO"_s, u"nvarchar(255)"_s },
            { u"SIPARISTARIHI"_s, u"DATETIME"_s },
            { u"IRSALIYENO"_s, u"nvarchar(100)"_s },
            { u"IRSALIYETARIHI"_s, u"DATETIME"_s },
            { u"EFATURAACIKLAMA"_s, u"nvarchar(1200)"_s },
            { u"EFATURAACIKLAMA2"_s, u"nvarchar(250)"_s },
            { u"EFATURA_PKUTUSU"_s, u"nvarchar(250)"_s },
            { u"EFATURAINDYOK"_s, u"bit"_s },
            { u"EFATURA_LOG"_s, u"nvarchar(255)"_s },
            { u"EFATURA_SONGONTAR"_s, u"datetime"_s },
            { u"EFATTURU"_s, u"int"_s },
        };
        return columns;
    }

    // Completes the host's FATURA in a V3 build. Names that fullFaturaColumns already created,
    // such as SAAT, are passed over; others, such as EDEVLETDURUM and the ONLINE_ columns, are new
    // even to a freshly created table.
    const QList<EfColumn> &hostFaturaV3Columns()
    {
        static const QList<EfColumn> columns = {
            { u"EFATURADURUM"_s, u"int NOT NULL DEFAULT 0"_s },
            { u"UUID"_s, u"uniqueidentifier NOT NULL DEFAULT (newid())"_s },
            { u"EFATNO"_s, u"nvarchar(16)"_s },
            { u"EFATURAZARF"_s, u"uniqueidentifier"_s },
            { u"EDEVLETDURUM"_s, u"int"_s },
            { u"EDEVLET_ILETIMYONTEMI"_s, u"nvarchar(20)"_s },
            { u"SAAT"_s, u"datetime"_s },
            { u"ISLEMTARIHI"_s, u"datetime"_s },
            { u"KDVSIZLIKKODU"_s, u"nvarchar(20)"_s },
            { u"FISDURUMID"_s, u"int"_s },
            { u"ONLINE_WEBADRES"_s, u"nvarchar(100)"_s },
            { u"ONLINE_ODEMESEKLI"_s, u"nvarchar(50)"_s },
            { u"ONLINE_ODEME_TARIHI"_s, u"DATETIME"_s },
            { u"ONLINE_GONDERIM_TARIHI"_s, u"DATETIME"_s },
            { u"ONLINE_GONDERIM_TASIYANTURU"_s, u"nvarchar(50)"_s },
            { u"ONLINE_GONDERIM_TASIYANKIMLIKNO"_s, u"nvarchar(50)"_s },
            { u"ONLINE_GONDERIM_TASIYANADI"_s, u"nvarchar(100)"_s },
        };
        return columns;
    }

    // The whole FATURA table, for a host that has neither it nor OTEL_FATURA. FATID is a plain int
    // without IDENTITY, and EFATURADURUM and UUID are NOT NULL without a default in this
    // definition. Many of the e-invoice columns appear again in hostFaturaColumns and
    // hostFaturaV3Columns, which serve a FATURA that existed before; a new column usually has to
    // go into one of those as well.
    const QList<EfColumn> &fullFaturaColumns()
    {
        static const QList<EfColumn> columns = { { u"FATID"_s, u"int NOT NULL"_s },
            { u"FATNO"_s, u"nvarchar(20)"_s }, { u"TARIH"_s, u"datetime"_s },
            { u"FISDURUMID"_s, u"int"_s }, { u"FISTURID"_s, u"int"_s }, { u"TUR"_s, u"int"_s },
            { u"SUBEID"_s, u"int"_s }, { u"BAYIID"_s, u"int"_s }, { u"SATISTID"_s, u"int"_s },
            { u"DEPOID"_s, u"int"_s }, { u"ISLEMGRUPID1"_s, u"int"_s },
            { u"ISLEMGRUPID2"_s, u"int"_s }, { u"ISLEMGRUPID3"_s, u"int"_s },
            { u"FISHESAPID"_s, u"int"_s }, { u"FISHESAPID2"_s, u"int"_s },
            { u"PROJEID"_s, u"int"_s }, { u"MASMERID"_s, u"int"_s }, { u"YETKIID"_s, u"int"_s },
            { u"MERKEZIFC"_s, u"int"_s }, { u"ADD_USERID"_s, u"int"_s },
            { u"EDIT_USERID"_s, u"int"_s }, { u"DEL_USERID"_s, u"int"_s },
            { u"ACIKLAMA"_s, u"nvarchar(100)"_s }, { u"ACIKLAMA2"_s, u"nvarchar(500)"_s },
            { u"ADRES1"_s, u"nvarchar(200)"_s }, { u"ADRES2"_s, u"nvarchar(200)"_s },
            { u"ADRES3"_s, u"nvarchar(50)"_s }, { u"VD"_s, u"nvarchar(100)"_s },
            { u"VDNO"_s, u"nvarchar(50)"_s }, { u"ULKEKODU"_s, u"nvarchar(5)"_s },
            { u"UNVANI"_s, u"nvarchar(200)"_s }, { u"OZELKOD1"_s, u"nvarchar(20)"_s },
            { u"OZELKOD2"_s, u"nvarchar(20)"_s }, { u"OZELKOD3"_s, u"nvarchar(20)"_s },
            { u"VADE"_s, u"datetime"_s }, { u"SIND"_s, u"float"_s }, { u"EKORAN3"_s, u"float"_s },
            { u"EKORAN2"_s, u"float"_s }, { u"EKORAN1"_s, u"float"_s },
            { u"INDORAN3"_s, u"float"_s }, { u"INDORAN1"_s, u"float"_s },
            { u"INDORAN2"_s, u"float"_s }, { u"IND1"_s, u"float"_s }, { u"IND2"_s, u"float"_s },
            { u"IND3"_s, u"float"_s }, { u"EK1"_s, u"float"_s }, { u"EK2"_s, u"float"_s },
            { u"EK3"_s, u"float"_s }, { u"GTOPLAM"_s, u"float"_s }, { u"TOPLAM"_s, u"float"_s },
            { u"KDV"_s, u"float"_s }, { u"DTOPLAM"_s, u"float"_s },
            { u"DOVIZ"_s, u"nvarchar(5)"_s }, { u"KUR"_s, u"float"_s }, { u"IRSALIYE"_s, u"bit"_s },
            { u"YAZONAY"_s, u"bit"_s }, { u"MUHFC"_s, u"int"_s }, { u"DEPOFISID"_s, u"int"_s },
            { u"MODUL"_s, u"int"_s }, { u"FATSERI"_s, u"nvarchar(5)"_s }, { u"MFATID"_s, u"int"_s },
            { u"AKTARILDI"_s, u"int"_s }, { u"ADD_DATE"_s, u"datetime"_s },
            { u"EDIT_DATE"_s, u"datetime"_s }, { u"DEL_DATE"_s, u"datetime"_s },
            { u"FISNO"_s, u"nvarchar(30)"_s }, { u"FISACIKLAMA"_s, u"nvarchar(250)"_s },
            { u"YEVNO"_s, u"nvarchar(30)"_s }, { u"IPTALACIKLAMA"_s, u"nvarchar(100)"_s },
            { u"ODEMEHESAPID"_s, u"int"_s }, { u"ODEMEORAN"_s, u"float"_s },
            { u"ODENENTUTAR"_s, u"float"_s }, { u"VERGITOPLAM"_s, u"float"_s },
            { u"FISIVAR"_s, u"bit"_s }, { u"BABSHARIC"_s, u"bit"_s }, { u"ALTCARIID"_s, u"int"_s },
            { u"FATKDVDETAYLI"_s, u"bit"_s }, { u"YEVMNO"_s, u"int"_s },
            { u"YEVMTARIH"_s, u"datetime"_s }, { u"YEVMACIKLAMA"_s, u"nvarchar(250)"_s },
            { u"ODENMEYEN"_s, u"float"_s }, { u"ODENMEYEN2"_s, u"float"_s },
            { u"ODENMEYEN3"_s, u"float"_s }, { u"DKAPANAN"_s, u"float"_s },
            { u"CARIID2"_s, u"int"_s }, { u"INDHESAPID"_s, u"int"_s }, { u"EFATTURU"_s, u"int"_s },
            { u"HESAPID"_s, u"int"_s }, { u"FATCOUNTER"_s, u"int"_s },
            { u"KTARIH"_s, u"datetime"_s }, { u"TADET"_s, u"int"_s }, { u"KURUMTIPI"_s, u"int"_s },
            { u"SAAT"_s, u"datetime"_s }, { u"FATTUR"_s, u"nvarchar(15)"_s },
            { u"TFISID"_s, u"int"_s }, { u"TFISNO"_s, u"nvarchar(30)"_s },
            { u"TFISTARIH"_s, u"datetime"_s }, { u"TFISACIKLAMA"_s, u"nvarchar(250)"_s },
            { u"FIPTALACIKLAMA"_s, u"nvarchar(200)"_s },
            { u"FIPTALKULLANICI"_s, u"nvarchar(20)"_s }, { u"FIPTALTARIH"_s, u"datetime"_s },
            { u"USERID"_s, u"int"_s }, { u"FIPTAL"_s, u"int"_s }, { u"ODEMEALTCARIID"_s, u"int"_s },
            { u"MASADURUMID"_s, u"int"_s }, { u"MASANO"_s, u"nvarchar(50)"_s },
            { u"ODEMEHESAPID2"_s, u"int"_s }, { u"ODENENTUTAR2"_s, u"float"_s },
            { u"MERKEZFISID"_s, u"int"_s }, { u"AKTARIMSTATUID"_s, u"int"_s },
            { u"VERGIMASMERATA"_s, u"bit"_s }, { u"EFATURADURUM"_s, u"int NOT NULL"_s },
            { u"WEB"_s, u"nvarchar(100)"_s }, { u"EMAIL"_s, u"nvarchar(50)"_s },
            { u"TEL"_s, u"nvarchar(20)"_s }, { u"FAX"_s, u"nvarchar(20)"_s },
            { u"YETKILI"_s, u"nvarchar(20)"_s }, { u"EFATURAZARF"_s, u"uniqueidentifier"_s },
            { u"UUID"_s, u"uniqueidentifier NOT NULL"_s }, { u"EFATNO"_s, u"nvarchar(16)"_s },
            { u"EFATURA_ENTREFNO"_s, u"nvarchar(100)"_s },
            { u"EFATURA_CEVAPREFNO"_s, u"nvarchar(100)"_s },
            { u"EFATURA_CEVAPTARIHI"_s, u"datetime"_s },
            { u"EFATURA_CEVAPACK"_s, u"nvarchar(150)"_s }, { u"EFATURAINDYOK"_s, u"bit"_s },
            { u"EFATURA_LOG"_s, u"nvarchar(255)"_s }, { u"EFATURA_SONGONTAR"_s, u"datetime"_s },
            { u"KDVACIKLAMA"_s, u"nvarchar(100)"_s }, { u"ODEMEALTCARIID2"_s, u"int"_s },
            { u"EFATURA_CEVAP_UUID"_s, u"uniqueidentifier"_s },
            { u"EFATURA_CEVAPNO"_s, u"nvarchar(20)"_s }, { u"SIPARISNO"_s, u"nvarchar(255)"_s },
            { u"SIPARISTARIHI"_s, u"datetime"_s }, { u"IRSALIYENO"_s, u"nvarchar(100)"_s },
            { u"IRSALIYETARIHI"_s, u"datetime"_s }, { u"EFATURAACIKLAMA"_s, u"nvarchar(1200)"_s },
            { u"EFATURA_PKUTUSU"_s, u"nvarchar(250)"_s },
            { u"EFATURA_KABULREDNOTU"_s, u"nvarchar(255)"_s }, { u"TEVKIFATTOPLAM"_s, u"float"_s },
            { u"EFATURAACIKLAMA2"_s, u"nvarchar(250)"_s } };
        return columns;
    }
    // The line table that goes with fullFaturaColumns, tied to an invoice by FATID. Here the key
    // FATISLID is an IDENTITY column, so SQL Server numbers the lines itself, in contrast to FATID
    // in the invoice table.
    const QList<EfColumn> &fullFatIslColumns()
    {
        static const QList<EfColumn> columns = { { u"FATISLID"_s, u"int IDENTITY(1,1) NOT NULL"_s },
            { u"FATID"_s, u"int"_s }, { u"STOKID"_s, u"int"_s }, { u"BARKOD"_s, u"nvarchar(30)"_s },
            { u"IRSISLID"_s, u"int"_s }, { u"HESAPID"_s, u"int"_s },
            { u"SATINALMAISLID"_s, u"int"_s }, { u"SATISTID"_s, u"int"_s },
            { u"ADET"_s, u"float"_s }, { u"BFIYAT"_s, u"float"_s },
            { u"SKTARIHI"_s, u"datetime"_s }, { u"SATIRIND"_s, u"float"_s },
            { u"SATIRIND2"_s, u"float"_s }, { u"ACIKLAMA"_s, u"nvarchar(200)"_s },
            { u"FBIRIM"_s, u"nvarchar(50)"_s }, { u"FADET"_s, u"float"_s },
            { u"FBFIYAT"_s, u"float"_s }, { u"VADE"_s, u"datetime"_s }, { u"KDV"_s, u"float"_s },
            { u"IRSCOUNTER"_s, u"int"_s }, { u"IRSCOUNTERILK"_s, u"int"_s },
            { u"SGRUPLA"_s, u"int"_s }, { u"SATIRINDT"_s, u"float"_s },
            { u"DEPT"_s, u"nvarchar(5)"_s }, { u"GELIRGRUP"_s, u"nvarchar(5)"_s },
            { u"FBTOPLAM"_s, u"float"_s }, { u"ARATOPLAM"_s, u"float"_s },
            { u"TEVORAN"_s, u"nvarchar(5)"_s }, { u"KODU"_s, u"nvarchar(20)"_s },
            { u"FFARKI"_s, u"int"_s }, { u"RGDEPOID"_s, u"int"_s }, { u"SILINDI"_s, u"int"_s },
            { u"ISLEMGRUPID1"_s, u"int"_s }, { u"ISLEMGRUPID2"_s, u"int"_s },
            { u"ISLEMGRUPID3"_s, u"int"_s }, { u"MASMERID"_s, u"int"_s },
            { u"PROJEID"_s, u"int"_s }, { u"OZELKOD1"_s, u"nvarchar(30)"_s },
            { u"OZELKOD2"_s, u"nvarchar(30)"_s }, { u"OZELKOD3"_s, u"nvarchar(30)"_s },
            { u"DFBFIYAT"_s, u"float"_s }, { u"DBFIYAT"_s, u"float"_s },
            { u"ISLREFID"_s, u"int"_s }, { u"DOVIZ"_s, u"nvarchar(5)"_s }, { u"KUR"_s, u"float"_s },
            { u"DTOPLAM"_s, u"float"_s }, { u"DOVIZKURU"_s, u"float"_s },
            { u"IRSADET"_s, u"float"_s }, { u"KDVTURU"_s, u"nvarchar(5)"_s },
            { u"MUHFC"_s, u"float"_s }, { u"SRMMRKID"_s, u"int"_s },
            { u"DOVIZKODU"_s, u"nvarchar(5)"_s }, { u"TOPLAM"_s, u"float"_s },
            { u"SATIRNO"_s, u"int"_s }, { u"KDVLIFIYAT"_s, u"float"_s }, { u"YAZILDI"_s, u"int"_s },
            { u"DEMID"_s, u"int"_s }, { u"SIPYAZILDI"_s, u"int"_s }, { u"YAZICINO"_s, u"int"_s },
            { u"BMALIYET"_s, u"float"_s }, { u"YEVSATIRSIRANO"_s, u"float"_s },
            { u"KDVACIKLAMA"_s, u"nvarchar(100)"_s }, { u"TEMPITSID"_s, u"int"_s },
            { u"URETICIKODU"_s, u"nvarchar(150)"_s }, { u"ALICIKODU"_s, u"nvarchar(150)"_s },
            { u"SATICIKODU"_s, u"nvarchar(150)"_s } };
        return columns;
    }

    // The order matters: v3Build takes only the first entry, KDVSIZLIKKODU, for the accounting
    // FATISL by calling mid(0, 1). A column inserted in front of it would be added there in its
    // place.
    const QList<EfColumn> &hostFatIslV3Columns()
    {
        static const QList<EfColumn> columns = {
            { u"KDVSIZLIKKODU"_s, u"nvarchar(20)"_s },
            { u"TEVKANUNKODU"_s, u"nvarchar(20)"_s },
            { u"TEVKANUNACIKLAMA"_s, u"nvarchar(20)"_s },
        };
        return columns;
    }

    // FATID may be null, so a row can exist without an invoice. FATIRSID is the key but no
    // IDENTITY column.
    const QList<EfColumn> &irsaliyeColumns()
    {
        static const QList<EfColumn> columns = {
            { u"FATIRSID"_s, u"int NOT NULL"_s },
            { u"FATID"_s, u"int NULL"_s },
            { u"IRSALIYENO"_s, u"nvarchar(50) NULL"_s },
            { u"IRSALIYETARIHI"_s, u"datetime NULL"_s },
        };
        return columns;
    }

    // A missing table is skipped rather than created, which lets callers name tables that only
    // some installations have. An error while adding a column is not caught here and stops the
    // remaining steps.
    void addColumns(sql::SqlConnection *c, const QString &table, const QList<EfColumn> &columns)
    {
        if (!c || !c->tableExists(table))
            return;
        for (const EfColumn &column : columns)
            efEnsureColumn(*c, table, column);
    }

    void fatIslCodeIndexes(sql::SqlConnection *c)
    {
        if (!c || !c->tableExists(u"FATISL"_s))
            return;
        // The index name is built in two stages: this loop passes "FATISL_URETICIKODU", and
        // efEnsureIndex puts "IDX_" in front of it.
        for (const QString &code : { u"URETICIKODU"_s, u"ALICIKODU"_s, u"SATICIKODU"_s })
            efEnsureIndex(*c, u"FATISL"_s, u"FATISL_"_s + code, code);
    }

    // Shared by both version builds and by upkeep, so one run may come here several times for the
    // same database.
    void ensureIrsaliye(sql::SqlConnection *c)
    {
        if (c)
            efEnsureTable(*c, u"FATURAIRSALIYE"_s, u"FATIRSID"_s, irsaliyeColumns());
    }

    void widenAciklama(sql::SqlConnection *c, const QString &table)
    {
        if (!c || !c->tableExists(table))
            return;
        // Only a narrower column is altered: PostgreSQL alters no column that a view reads.
        for (const sql::ColumnInfo &info : c->columnInfo(table)) {
            // With a limit of 1200 a column of length 250 is widened, one of 1200 or more stays as
            // it is, and a negative length is not taken for a narrow column.
            if (info.name.compare(u"EFATURAACIKLAMA"_s, Qt::CaseInsensitive) == 0
                && info.length >= 0 && info.length < 1200)
                c->widenTextColumn(table, u"EFATURAACIKLAMA"_s, 1200);
        }
    }

    // Source and target receive the same literal, so each name first maps to itself: "TRL" gives
    // the row TRL, TRL. Callers fill only an empty table, and a table with a single row is not
    // filled again, so the inserts share one transaction that is committed after the last.
    void fillMap(sql::SqlConnection &c, const QString &table, const QStringList &names)
    {
        sql::ScopedTransaction transaction(c);
        for (const QString &name : names) {
            const QString value = c.dialect().stringLiteral(name, true);
            c.execute(u"INSERT INTO %1 (KAYNAK, HEDEF) VALUES (%2, %2)"_s.arg(table, value));
        }
        transaction.commit();
    }

    // Decides whether a code map gets its initial rows. Entries that were edited later are
    // therefore kept, as long as at least one row is left.
    bool isEmpty(sql::SqlConnection &c, const QString &table)
    {
        return c.scalar(u"SELECT COUNT(*) FROM %1"_s.arg(table)).toInt() == 0;
    }

    // Without an installed builder no views are made and the build still counts as done. The
    // builder receives the connections as they are, so it must cope with a null host or accounting
    // connection.
    void runViews(EfBuild build, sql::SqlConnection *host, sql::SqlConnection *accounting)
    {
        if (const EfViewBuilder &views = efSchemaViewBuilder())
            views(build, host, accounting);
    }

    void v4Build(sql::SqlConnection *H, sql::SqlConnection *A)
    {
        // Two separate databases without OTEL_FATURA on the host indicate a V3 installation, so
        // nothing is changed and a notice points to the other build. If both connections share one
        // database, the missing table does not stop the build.
        if (H && A && !SameDatabase(H, A) && !H->tableExists(u"OTEL_FATURA"_s)) {
            notice(u"Corvana versiyonu V3 olduğu için V3 İçin Oluştur butonunu kullanınız."_s);
            return;
        }
        if (H && H->tableExists(u"OTEL_FATURA"_s)) {
            // Comes before the column list because addColumns checks only whether a name exists:
            // an EFATURADURUM that is present but nullable would be passed over there. If the
            // column is missing, the repair returns at once and addColumns creates it as NOT NULL.
            efRepairEFaturaDurum(*H, u"OTEL_FATURA"_s);
            addColumns(H, u"OTEL"_s, otelV4Columns());
            addColumns(H, u"OTEL_FATURA"_s, otelFaturaV4ColumnsList());
            addColumns(H, u"OTEL_FATISL"_s, otelFatIslV4Columns());
            widenAciklama(H, u"OTEL_FATURA"_s);
            ensureIrsaliye(H);
        }
        // Runs with or without a host, so an installation with accounting alone still gets its
        // columns.
        if (A) {
            addColumns(A, u"FATURA"_s, accountingFaturaBuildColumns());
            ensureIrsaliye(A);
        }
        // Views come last, after the columns they may read have been added and EFATURAACIKLAMA has
        // been widened.
        runViews(EfBuild::V4, H, A);
    }

    void v3Build(sql::SqlConnection *H, sql::SqlConnection *A)
    {
        // OTEL_FATURA marks a V4 host. Stopping before the first change keeps V3 columns and views
        // out of it, on the accounting side too.
        if (H && H->tableExists(u"OTEL_FATURA"_s)) {
            notice(
                u"Corvana versiyonu V4 olduğu için lütfen V4 İçin Oluştur butonunu kullanınız."_s);
            return;
        }
        if (H && H->tableExists(u"FATURA"_s)) {
            efRepairEFaturaDurum(*H, u"FATURA"_s);
            addColumns(H, u"OTEL"_s, otelV3Columns());
            addColumns(H, u"FATURA"_s, hostFaturaV3Columns());
            addColumns(H, u"FATISL"_s, hostFatIslV3Columns());
            // Adding the UUID column does not touch one that already existed and allowed nulls, so
            // rows without a value are filled here. Rows that have a UUID keep it, which matters
            // because a UUID identifies an invoice.
            H->execute(u"UPDATE FATURA SET UUID = NEWID() WHERE UUID IS NULL"_s);
            ensureIrsaliye(H);
        }
        if (A) {
            ensureIrsaliye(A);
            // QMUH_FATURA may be a table or a view. Only where it exists does the accounting side
            // get the additional invoice columns, while FATURAIRSALIYE is ensured either way.
            if (hasObject(A, u"QMUH_FATURA"_s)) {
                addColumns(A, u"FATURA"_s, accountingFaturaBuildColumns());
                addColumns(A, u"FATISL"_s, hostFatIslV3Columns().mid(0, 1));
            }
        }
        runViews(EfBuild::V3, H, A);
    }

    // Called in pairs around the upkeep, first with false and later with true. The statement names
    // one particular trigger at database level, so other triggers keep working.
    void setTrigger(sql::SqlConnection *c, bool enable)
    {
        // A database trigger that guards views and functions exists only on SQL Server.
        if (!c || c->settings().engine != sql::Engine::SqlServer)
            return;
        // IF EXISTS turns a database without the trigger into a silent no-op. An SQL error, for
        // instance from a login that may not alter triggers, is dropped as well, so the upkeep is
        // still attempted.
        try {
            c->execute(
                u"IF EXISTS (SELECT * FROM sys.triggers WHERE parent_class = 0 AND name = "
                "'DBTRG_VIEW_FUNC_SP_DONT_DROP') %1 TRIGGER DBTRG_VIEW_FUNC_SP_DONT_DROP ON DATABASE"_s
                    .arg(enable ? u"ENABLE"_s : u"DISABLE"_s));
        } catch (const sql::SqlError &) {
        }
    }

    // The order of the phases matters: tables come before their columns and indexes, the common
    // columns before the version build, and the code maps last, since they are filled from tables
    // created near the start. An SQL error outside the swallowing helpers leaves the later phases
    // undone; what was completed before is found again by the next run.
    void upkeep(sql::SqlConnection *H, sql::SqlConnection *A, sql::SqlConnection *L)
    {
        static const QList<EfColumn> firma
            = { { u"ID"_s, u"int IDENTITY(1,1) NOT NULL"_s }, { u"VDNO"_s, u"nvarchar(50) NULL"_s },
                  { u"KODU"_s, u"nvarchar(250) NULL"_s }, { u"UNVANI"_s, u"nvarchar(500) NULL"_s },
                  { u"TIPI"_s, u"nvarchar(10) NULL"_s }, { u"KAYITTARIHI"_s, u"datetime NULL"_s } };
        static const QList<EfColumn> postaKutusu = { { u"ID"_s, u"int IDENTITY(1,1) NOT NULL"_s },
            { u"VKN"_s, u"nvarchar(15) NULL"_s }, { u"POSTA_KUTUSU"_s, u"nvarchar(500) NULL"_s },
            { u"VARSAYILAN"_s, u"bit NULL"_s } };
        static const QList<EfColumn> doviz = { { u"ID"_s, u"int IDENTITY(1,1) NOT NULL"_s },
            { u"KAYNAK"_s, u"nvarchar(5) NULL"_s }, { u"HEDEF"_s, u"nvarchar(5) NULL"_s } };
        static const QList<EfColumn> birim = { { u"ID"_s, u"int IDENTITY(1,1) NOT NULL"_s },
            { u"KAYNAK"_s, u"nvarchar(50) NULL"_s }, { u"HEDEF"_s, u"nvarchar(50) NULL"_s } };

        if (H) {
            // The two dots are SQL Server's notation for database, default schema and table, so
            // this table lives in NEMRASETUP and not in the host's own database. efEnsureIndex
            // takes such a name apart for its checks.
            efEnsureTable(*H, u"NEMRASETUP..EFATURA_FIRMA"_s, u"ID"_s, firma);
            efEnsureIndex(*H, u"NEMRASETUP..EFATURA_FIRMA"_s, u"EFATURA_FIRMA_VDNO"_s, u"VDNO"_s);
            efEnsureIndex(*H, u"NEMRASETUP..EFATURA_FIRMA"_s, u"EFATURA_FIRMA_KAYITTARIHI"_s,
                u"KAYITTARIHI"_s);
        }
        // Either connection may be null, hence the test in the loop. If both lead to the same
        // database, the second round asks for a table and an index that the first has already
        // made.
        for (sql::SqlConnection *c : { A, H }) {
            if (!c)
                continue;
            efEnsureTable(*c, u"EFATURA_POSTAKUTUSU"_s, u"ID"_s, postaKutusu);
            efEnsureIndex(*c, u"EFATURA_POSTAKUTUSU"_s, u"EFATURA_POSTAKUTUSU_VKN"_s, u"VKN"_s);
        }
        // On the accounting side this table is not created, only indexed where it is already
        // present.
        if (A && A->tableExists(u"EFATURA_FIRMA"_s)) {
            efEnsureIndex(*A, u"EFATURA_FIRMA"_s, u"EFATURA_FIRMA_VDNO"_s, u"VDNO"_s);
            efEnsureIndex(*A, u"EFATURA_FIRMA"_s, u"EFATURA_FIRMA_KAYITTARIHI"_s, u"KAYITTARIHI"_s);
        }
        if (A)
            efEnsureTable(*A, u"EFATURA_BIRIM"_s, u"ID"_s, birim);
        for (sql::SqlConnection *c : { A, H }) {
            if (c)
                efEnsureTable(*c, u"EFATURA_DOVIZ"_s, u"ID"_s, doviz);
        }
        if (L) {
            efEnsureTable(*L, u"EFATURA_LOG"_s, u"ID"_s, efLogColumns());
            // ONIZLE is in efLogColumns too, so a new table already has it; this call is for a log
            // table that was created without the column.
            efEnsureColumn(*L, u"EFATURA_LOG"_s, { u"ONIZLE"_s, u"ntext NULL"_s });
            efEnsureIndex(*L, u"EFATURA_LOG"_s, u"EFATURA_LOG_UUID"_s, u"UUID"_s);
            efEnsureIndex(*L, u"EFATURA_LOG"_s, u"EFATURA_LOG_ISLEM"_s, u"ISLEM"_s);
            efEnsureIndex(*L, u"EFATURA_LOG"_s, u"EFATURA_LOG_EFATNO"_s, u"EFATNO"_s);
            efEnsureIndex(*L, u"EFATURA_LOG"_s, u"EFATURA_LOG_UUID_ISLEM"_s, u"UUID,ISLEM"_s);
            for (const sql::ColumnInfo &info : L->columnInfo(u"EFATURA_LOG"_s)) {
                // A column of length 16 becomes 50, matching efLogColumns; one that is already 50
                // or longer is not altered.
                if (info.name.compare(u"EFATNO"_s, Qt::CaseInsensitive) == 0 && info.length >= 0
                    && info.length < 50)
                    L->widenTextColumn(u"EFATURA_LOG"_s, u"EFATNO"_s, 50);
            }
        }
        // The accounting invoices are only upgraded, never created here. Nullable states are
        // repaired before the column list is applied, and invoices without a UUID receive one
        // after it, when the column is certain to exist.
        if (A && A->tableExists(u"FATURA"_s)) {
            efRepairEFaturaDurum(*A, u"FATURA"_s);
            addColumns(A, u"FATURA"_s, accountingFaturaColumns());
            addColumns(A, u"FATISL"_s, accountingFatIslColumns());
            fatIslCodeIndexes(A);
            A->execute(u"UPDATE FATURA SET UUID = NEWID() where UUID IS NULL"_s);
            widenAciklama(A, u"FATURA"_s);
        }
        if (H) {
            // A V4 host keeps its invoices in OTEL_FATURA and needs no accounting invoice tables.
            if (!H->tableExists(u"OTEL_FATURA"_s)) {
                // The tables are created before v3Build is reached below. It looks for FATURA on
                // the host, so a host that had no invoice table can receive the V3 columns in the
                // same run.
                efEnsureTable(*H, u"FATURA"_s, u"FATID"_s, fullFaturaColumns());
                efEnsureTable(*H, u"FATISL"_s, u"FATISLID"_s, fullFatIslColumns());
                ensureIrsaliye(H);
            }
            // Stands outside the test for OTEL_FATURA because a V4 host may have a FATURA table as
            // well; if it has none, addColumns and widenAciklama return without effect.
            addColumns(H, u"FATURA"_s, hostFaturaColumns());
            addColumns(H, u"OTEL"_s, otelColumnsList());
            widenAciklama(H, u"FATURA"_s);
            addColumns(H, u"FATISL"_s, accountingFatIslColumns());
            fatIslCodeIndexes(A);
        }
        for (sql::SqlConnection *c : { A, H }) {
            // The comparison is by pointer: if host and accounting are one connection object, both
            // rounds count as accounting and no column is left out.
            const bool accounting = c == A;
            if (!c || !c->tableExists(u"SUBELER"_s))
                continue;
            for (const EfColumn &column : subelerColumns()) {
                if (!accounting && (column.name == u"SUBEVDNO"_s || column.name == u"SUBEVD"_s))
                    continue;
                efEnsureColumn(*c, u"SUBELER"_s, column);
            }
        }
        if (H) {
            // MUH_HESAP counts once as a table and once as a view. A sum of 1 selects V4; 0
            // selects V3, as would 2. The selected build still checks for OTEL_FATURA itself and
            // may decline with a notice.
            const int muhHesap = (H->tableExists(u"MUH_HESAP"_s) ? 1 : 0)
                + (H->viewExists(u"MUH_HESAP"_s) ? 1 : 0);
            if (muhHesap == 1)
                v4Build(H, A);
            else
                v3Build(H, A);
        } else if (A) {
            // With no host there is nothing to tell the versions apart. v4Build then skips its
            // host steps and handles the accounting columns and the views.
            v4Build(H, A);
        }
        if (A && isEmpty(*A, u"EFATURA_BIRIM"_s)) {
            notice(u"Birim cinsler oluşturulacak."_s);
            QStringList names;
            for (int i = 0; i < unitCount(); ++i)
                names << unitName(TEFBirimCins(i));
            fillMap(*A, u"EFATURA_BIRIM"_s, names);
        }
        // Each connection has its own currency map. When both lead to one database, the accounting
        // round finds the rows that the host round inserted and does nothing.
        for (sql::SqlConnection *c : { H, A }) {
            if (!c || !isEmpty(*c, u"EFATURA_DOVIZ"_s))
                continue;
            notice(u'"' + c->name() + u"\" için döviz cinsleri oluşturulacak."_s);
            QStringList names;
            for (int i = 0; i < kDovizCinsCount; ++i)
                names << dovizName(TEFDovizCins(i));
            fillMap(*c, u"EFATURA_DOVIZ"_s, names);
        }
    }

} // namespace

// Returns a reference to one shared object, so the view code installs itself by assigning to the
// result. That has to happen before EnsureEInvoiceSchema runs, or the build makes no views.
EfViewBuilder &efSchemaViewBuilder()
{
    static EfViewBuilder builder;
    return builder;
}

bool SameDatabase(const sql::SqlConnection *host, const sql::SqlConnection *accounting)
{
    if (!host || !accounting)
        return false;
    const sql::DriverSettings &a = host->settings();
    const sql::DriverSettings &b = accounting->settings();
    return a.engine == b.engine && a.host.toUpper() == b.host.toUpper() && a.port == b.port
        && a.path == b.path && a.database.toUpper() == b.database.toUpper();
}

// Translates the column list into a TableDef with the given key and asks for an existing table to
// be kept. An SQL error is swallowed, so a caller cannot conclude from the return that the table
// exists; code that depends on it has to check.
void efEnsureTable(
    sql::SqlConnection &c, const QString &table, const QString &key, const QList<EfColumn> &columns)
{
    TableDef def { table, {}, {}, key };
    for (const EfColumn &column : columns)
        def.columns << ColumnDef { .name = column.name, .typeSql = column.type };
    try {
        ensureTable(c, def, ExistingTable::Keep);
    } catch (const sql::SqlError &) {
    }
}

// The name is given without its prefix: "EFATURA_FIRMA_VDNO" becomes IDX_EFATURA_FIRMA_VDNO.
// Several columns are passed as one comma-separated text, as in "UUID,ISLEM". A missing table and
// an existing index both end the call quietly, and so does an SQL error, because an index affects
// speed and not results.
void efEnsureIndex(
    sql::SqlConnection &c, const QString &table, const QString &name, const QString &columns)
{
    // For "NEMRASETUP..EFATURA_FIRMA" the dots are at 10, so the database is the first 10
    // characters and the table starts at 12. A name without dots leaves the database empty. CREATE
    // INDEX below uses the full name again.
    const qsizetype dots = table.indexOf(u".."_s);
    const QString database = dots < 0 ? QString() : table.left(dots);
    const QString plain = dots < 0 ? table : table.mid(dots + 2);
    try {
        if (!c.tableExists(plain, database) || c.indexExists(plain, u"IDX_"_s + name, database))
            return;
        c.execute(u"CREATE INDEX IDX_%1 ON %2 (%3)"_s.arg(name, table, columns));
    } catch (const sql::SqlError &) {
    }
}

// Only the name is compared. A changed type in a list does not reach a column that already exists;
// that takes a step of its own, such as widenAciklama or efRepairEFaturaDurum. SQL errors pass
// through to the caller, unlike those of the table and index helpers.
void efEnsureColumn(sql::SqlConnection &c, const QString &table, const EfColumn &column)
{
    if (c.columnExists(table, column.name))
        return;
    QString type = column.type;
    // The test looks for the default's exact text, parentheses included, in any case. The other
    // defaults in the lists are constants, which SQLite accepts when a column is added.
    const bool newGuid = type.contains(u"(newid())"_s, Qt::CaseInsensitive);
    if (newGuid && c.settings().engine == sql::Engine::SQLite) {
        // SQLite adds no column whose default is computed: the column comes nullable and its rows
        // get their UUIDs at once.
        c.addColumn(table, column.name, u"uniqueidentifier NULL"_s);
        c.execute(u"UPDATE %1 SET %2 = NEWID() WHERE %2 IS NULL"_s.arg(table, column.name));
        return;
    }
    c.addColumn(table, column.name, type);
}

// Turns an EFATURADURUM that allows NULL into a NOT NULL column with default 0. If the column is
// missing or already strict, nothing happens, so the calls at the start of each build cost only
// catalog reads in the normal case.
void efRepairEFaturaDurum(sql::SqlConnection &c, const QString &table)
{
    if (!c.columnExists(table, u"EFATURADURUM"_s) || !columnAllowsNull(c, table, u"EFATURADURUM"_s))
        return;
    // The rows keep their states: only the empty ones become 0 before the column is made not null.
    c.execute(u"UPDATE %1 SET EFATURADURUM = 0 WHERE EFATURADURUM IS NULL"_s.arg(table));
    switch (c.settings().engine) {
    // On SQLite the repair ends with the filled rows and the declaration stays nullable. The next
    // run therefore gets past the check again and repeats the update.
    case sql::Engine::SQLite:
        break;
    case sql::Engine::PostgreSQL:
        // Default and NOT NULL are set in one statement, so neither takes effect without the
        // other. The lower-case column name matches the way PostgreSQL stores unquoted names.
        c.native(
            u"ALTER TABLE %1 ALTER COLUMN efaturadurum SET DEFAULT 0, ALTER COLUMN efaturadurum SET NOT NULL"_s
                .arg(table.toLower()));
        break;
    case sql::Engine::SqlServer:
        // SQL Server allows one default per column, so the constraint is added only when the
        // catalog shows none, whatever that one is called. Its name comes from the table: for
        // FATURA it is DF_FATURA_EFATURADURUM.
        c.execute(u"IF NOT EXISTS (SELECT * FROM SYS.default_constraints WHERE parent_object_id = "
                  u"OBJECT_ID('%1') "
                  "AND COL_NAME(parent_object_id, parent_column_id) = 'EFATURADURUM') ALTER TABLE "
                  "[%1] ADD "
                  "CONSTRAINT [DF_%1_EFATURADURUM] DEFAULT 0 FOR [EFATURADURUM]"_s.arg(table));
        // NOT NULL needs a statement of its own here, since ALTER COLUMN cannot set a default
        // along with it.
        c.execute(u"ALTER TABLE [%1] ALTER COLUMN [EFATURADURUM] int NOT NULL"_s.arg(table));
        break;
    }
}

// The definition used when upkeep creates EFATURA_LOG. TARIH has the current time as its default,
// so an insert may omit it, and the history can rely on it for sorting because it is never null.
// ID is numbered by the database and is what efInvoiceLogXml searches for.
const QList<EfColumn> &efLogColumns()
{
    static const QList<EfColumn> columns = {
        { u"ID"_s, u"int IDENTITY(1,1) NOT NULL"_s },
        { u"EFATNO"_s, u"nvarchar(50) NULL"_s },
        { u"UUID"_s, u"nvarchar(50) NULL"_s },
        { u"DURUM"_s, u"nvarchar(25) NULL"_s },
        { u"TARIH"_s, u"DATETIME NOT NULL DEFAULT (getdate())"_s },
        { u"ISLEM"_s, u"NVARCHAR(25) NULL"_s },
        { u"HATAMESAJI"_s, u"NVARCHAR(255) NULL"_s },
        { u"ACIKLAMA"_s, u"NVARCHAR(250) NULL"_s },
        { u"XML"_s, u"ntext NULL"_s },
        { u"ONIZLE"_s, u"ntext NULL"_s },
    };
    return columns;
}

const QList<EfColumn> &otelFaturaV4Columns() { return otelFaturaV4ColumnsList(); }

const QList<EfColumn> &otelColumns() { return otelColumnsList(); }

} // namespace vp

// Entry point for the whole upkeep. It returns nothing and does not pass SQL errors on: the first
// one that ends the upkeep is reported through failure(), and the schema keeps whatever was
// finished by then.
void EnsureEInvoiceSchema()
{
    using namespace vp;
    sql::SqlConnection *H = efHostConnection();
    sql::SqlConnection *A = efAccountingConnection();
    sql::SqlConnection *L = efLogConnection();
    // The trigger has to be off before the first change, since the version builds may replace
    // views that it guards. Null connections are accepted, as setTrigger returns at once for them.
    setTrigger(H, false);
    setTrigger(A, false);
    try {
        upkeep(H, A, L);
    } catch (const sql::SqlError &e) {
        failure(e.message());
    }
    // Placed after the handler, so the triggers come back on after an SQL error as well as after a
    // complete run.
    setTrigger(H, true);
    setTrigger(A, true);
}
