// Park invoices sent as e-invoices through the GİB integration service's stand-in on 127.0.0.1:
// numbered once from the counters, written back into their rows, a failed send kept with its
// number for the retry, the numbering all or nothing, two desks never sharing a number; the status
// bookkeeping of the answers, the cancel mark and the counter correction.
#include "core/programfolders.h"
#include "core/tabledefs.h"
#include "core/tfsdm.h"
#include "core/userinteraction.h"
#include "efvalidation.h"
#include "einvoice/controller/efactions.h"
#include "einvoice/controller/efloader.h"
#include "einvoice/controller/efsending.h"
#include "einvoice/controller/efstatus.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/gib/tefaturaentegrasyon.h"
#include "einvoice/integrators/kocsistem/tefaturakocsistem.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "park/parktables.h"
#include "platform/sql/adoconnectionstring.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/support/gibentegrasyonserver.h"
#include "tests/support/kocsistemserver.h"
#include "tests/support/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;
using vp::test::GibEntegrasyonServer;

namespace {

const QString kTargetNs = u"http://efatura.dalgapark.example/"_s;
const QString kAccessCode = u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"_s;

/// Records messages; answers questions and password prompts as told.
class ScriptedUi : public vp::test::RecordingInteraction
{
public:
    // Holds confirmations and the captions of password and text prompts in one list, in the order
    // asked, so a test can compare the whole dialogue at once.
    QStringList questions;
    // A queue of typed answers, taken from the front, one per askText call. An empty queue acts as
    // a cancelled prompt, so a test must supply as many answers as the command asks for.
    QStringList texts;
    // A null string, the default, means the user dismissed the prompt. An empty but non-null
    // string still counts as something typed, because askPassword tests isNull and not isEmpty.
    QString password;
    bool yes = false;
    bool confirm(const QString &text) override
    {
        questions.append(text);
        return yes;
    }
    bool askPassword(const QString &caption, QString &typed) override
    {
        questions.append(caption);
        typed = password;
        return !password.isNull();
    }
    bool askText(const QString &caption, const QString &, QString &text) override
    {
        questions.append(caption);
        // Returning here leaves the caller's text untouched, while the caption has already been
        // recorded. A cancelled prompt therefore still shows up in questions.
        if (texts.isEmpty())
            return false;
        text = texts.takeFirst();
        return true;
    }
};

// Builds the server description the controller is given. SQLite is named by its file path, any
// other engine by host, port and database: host db1, port 5432 and database hotel become
// "db1:5432/hotel". The same string is handed to the desk processes, which rebuild their
// configuration from it.
vp::sql::ServerConfig serverOf(const vp::sql::DriverSettings &s)
{
    vp::sql::ServerConfig server;
    server.engine = s.engine;
    server.names = s.names;
    server.serverName = s.engine == vp::sql::Engine::SQLite
        ? s.path
        : u"%1:%2/%3"_s.arg(s.host).arg(s.port).arg(s.serverDatabase);
    return server;
}

// Composes an OLE DB style connection string whose Initial Catalog names the company database.
// SQLite returns early with only its path, as it has no login. For a server engine the Data Source
// comes from serverOf, so the string and the ServerConfig passed to setServer name the same
// server.
QString adoOf(const vp::sql::DriverSettings &s, const QString &database)
{
    QString ado = u"Provider=SQLOLEDB.1;Persist Security Info=True;Initial Catalog="_s + database;
    if (s.engine == vp::sql::Engine::SQLite)
        return ado + u";Data Source="_s + s.path;
    return ado + u";User ID="_s + s.user + u";Password="_s + s.password + u";Data Source="_s
        + serverOf(s).serverName;
}

using vp::test::insertRow;

// An unsent invoice whose varying parts follow from fatId: id 1 gives FATNO "A1" and a UUID ending
// in 0001. The id is padded to four digits, so ids up to 9999 keep the UUID at its normal length.
// The totals must go on adding up (100 + 20 = 120), as the line written by saveParkInvoice repeats
// them.
QVariantMap parkHeader(int fatId, int eDevletDurum = 1)
{
    const QDateTime day(QDate(2024, 3, 15), QTime(0, 0));
    return { { u"FATID"_s, fatId }, { u"FATNO"_s, u"A%1"_s.arg(fatId) }, { u"FISDURUMID"_s, 0 },
        { u"FISTURID"_s, 62 }, { u"CARIID"_s, 7 }, { u"TARIH"_s, day }, { u"SAAT"_s, day },
        { u"VADE"_s, day }, { u"SUBEID"_s, 0 }, { u"EFATURADURUM"_s, 1 },
        { u"EDEVLETDURUM"_s, eDevletDurum }, { u"EFATTURU"_s, 1 },
        { u"UUID"_s, u"3F2504E0-4F89-11D3-9A0C-0305E82C%1"_s.arg(fatId, 4, 10, QChar(u'0')) },
        { u"UNVANI"_s, u"Ege Tur Seyahat Acentası Ltd. Şti."_s },
        { u"ADRES1"_s, u"Cumhuriyet Bulvarı No: 7"_s }, { u"ADRES3"_s, u"Konak/İzmir"_s },
        { u"ULKEKODU"_s, u"Türkiye"_s }, { u"VD"_s, u"Karşıyaka"_s },
        { u"VDNO"_s, u"9876543210"_s }, { u"EMAIL"_s, u"muhasebe@egetur.example"_s },
        { u"EFATURA_PKUTUSU"_s, u"urn:mail:defaultpk@egetur.example"_s }, { u"DOVIZ"_s, u"TL"_s },
        { u"KUR"_s, 1 }, { u"TOPLAM"_s, 100 }, { u"KDV"_s, 20 }, { u"GTOPLAM"_s, 120 } };
}

void saveParkInvoice(vp::sql::SqlConnection &c, int fatId, int eDevletDurum = 1)
{
    // EFATNO is not among the values, so the invoice starts without a number. The single line
    // carries the same 100 and 20 as the header; changing one without the other would make the
    // document's totals disagree with its lines.
    insertRow(c, u"OTEL_FATURA"_s, parkHeader(fatId, eDevletDurum));
    insertRow(c, u"OTEL_FATISL"_s,
        { { u"FATID"_s, fatId }, { u"ACIKLAMA"_s, u"Tam gün giriş"_s }, { u"TUTAR"_s, 100 },
            { u"KDV"_s, 20 }, { u"DEPT"_s, u"GIR"_s } });
}

/// The counter of the park company's e-Fatura numbers of 2024.
const QString kCounter = u"EFATURA_1234567890_DLG2024"_s;

/// The park's database as the controller's host, the GİB integration adapter set up from the
/// settings against the service's stand-in.
struct Park
{
    // Members are destroyed in reverse order of declaration, so the controller goes before the
    // connection, and the connection before the database it is open on. Keep the order when adding
    // members.
    std::unique_ptr<vp::test::TestDatabase> db;
    std::unique_ptr<vp::sql::SqlConnection> c;
    std::unique_ptr<TEFaturaEntegrator> ctl;
    ScriptedUi ui;
    vp::test::EngineConnectionsReset reset;

    // A false result has two meanings, told apart by db. With db still null the engine could not
    // be provided and whyNot says why; with db set, the setup itself went wrong. VP_PARK_START
    // skips in the first case outside CI and fails in the second.
    bool start(const QString &engine, const QString &wsdl, QString *whyNot)
    {
        db = vp::test::TestDatabase::create(engine, whyNot);
        if (!db)
            return false;
        // The fixture's own connection, used to prepare rows and to read results back. The
        // controller works through the connection that hostConnection returns.
        c = db->connect();
        vp::ensureTable(*c, vp::tables::config());
        vp::ensureTable(*c, vp::tables::sayaclar());
        vp::ensureTable(*c, vp::tables::subeler());
        vp::ensureTable(*c, vp::park::tables::otelFatura());
        vp::ensureTable(*c, vp::park::tables::otelFatIsl());
        vp::ensureTable(*c, vp::park::tables::depart());
        c->execute(
            u"CREATE TABLE MUH_HESAP (HESAPID INT NOT NULL PRIMARY KEY, KODU NVARCHAR(50))"_s);
        // The table is made without IL, ILCE, EFATURA_GONETIKET, EFATURA_PKUTUSU and
        // EFATURA_PREFIKS. The UPDATE further down fills those columns, so they have to be added
        // while the controller is created in between.
        c->execute(u"CREATE TABLE OTEL (UNVAN NVARCHAR(100), ADRES NVARCHAR(200), VD "
                   u"NVARCHAR(50), VDNO NVARCHAR(20), TSICILNO NVARCHAR(50), MERSISNO "
                   u"NVARCHAR(50), TEL NVARCHAR(20), FAX NVARCHAR(20), EMAIL NVARCHAR(100), WEB "
                   u"NVARCHAR(100), EARSIV_SUBEKODU NVARCHAR(50))"_s);
        // The tax number given here becomes part of the counter's name: 1234567890 with series DLG
        // and year 2024 makes EFATURA_1234567890_DLG2024, which is kCounter. Changing it means
        // changing the counter names the tests look up.
        insertRow(*c, u"OTEL"_s,
            { { u"UNVAN"_s, u"Dalga Su Parkı Turizm A.Ş."_s }, { u"ADRES"_s, u"Sahil Cad. 12"_s },
                { u"VD"_s, u"Konak"_s }, { u"VDNO"_s, u"1234567890"_s },
                { u"MERSISNO"_s, u"0123456789000015"_s }, { u"TEL"_s, u"0232 000 00 00"_s },
                { u"EMAIL"_s, u"fatura@dalgapark.example"_s } });
        // The interaction and the server are set for the whole process, not for one controller,
        // and must be in place before CreateEntegrator. Two fixtures alive at once would replace
        // each other's.
        vp::setEfInteraction(&ui);
        TEFaturaEntegrator::setServer(serverOf(db->settings()));
        // The park's connection string goes in the second of the two string slots, and the first
        // stays empty. The accounting fixture fills them the other way round.
        ctl.reset(CreateEntegrator(nullptr, nullptr, u"CORVANAV4"_s, QString(),
            adoOf(db->settings(), db->companyDatabase()), nullptr, nullptr, u"-1"_s, u"Stok"_s));
        if (!ctl)
            return false;
        // This has to come after CreateEntegrator, as the columns do not exist in the table
        // created above. The series DLG set here is the one the expected e-invoice numbers start
        // with.
        c->execute(u"UPDATE OTEL SET IL = ?, ILCE = ?, EFATURA_GONETIKET = ?, EFATURA_PKUTUSU = "
                   u"?, EFATURA_PREFIKS = ?"_s,
            { u"İzmir"_s, u"Konak"_s, u"urn:mail:defaultgb@dalgapark.example"_s,
                u"urn:mail:defaultpk@dalgapark.example"_s, u"DLG"_s });
        // The settings are written before SetupIntegrator, which chooses and configures the
        // adapter from them. Changing a setting later needs another SetupIntegrator call to swap
        // the adapter, as the KocSistem test does.
        const QString s = TEFaturaEntegrator::section();
        ctl->SetConfigValue(s, u"Entegrator Kullaniliyor"_s, u"1"_s);
        ctl->SetConfigValue(s, u"Entegrator Firmasi"_s, u"entegrasyon"_s);
        ctl->SetConfigValue(s, u"Entegrator Wsdl Adresi"_s, wsdl);
        ctl->SetConfigValue(s, u"Baglanti timeout"_s, u"180000"_s);
        ctl->SetConfigValue(s, TEFaturaEntegrasyon::erisimKoduKey(), kAccessCode);
        ctl->SetConfigValue(s, TEFaturaEntegrasyon::hedefNamespaceKey(), kTargetNs);
        if (!ctl->SetupIntegrator(true))
            return false;
        // The park works under branch -1, the id CreateEntegrator was also given, with its sender
        // details in OTEL. The accounting fixture leaves this step out, since its invoice names
        // branch 3 itself.
        ctl->ApplyBranch(u"-1"_s);
        return true;
    }

    // The column name is joined into the SQL text, so it must be a plain column name from the
    // test; only the id is bound as a parameter.
    QVariant value(const QString &column, int fatId)
    {
        return c->scalar(u"SELECT "_s + column + u" FROM OTEL_FATURA WHERE FATID = ?"_s, { fatId });
    }
    // The stored value is the next number to give out, not the last one used: after
    // DLG2024000000001 it reads 2. Where no counter row exists the result is null, which
    // counterCorrection relies on to see that nothing was written.
    QVariant counter(const QString &name = kCounter)
    {
        return c->scalar(u"SELECT SIRANO FROM SAYACLAR WHERE [TABLENAME] = ?"_s, { name });
    }
    // Gathers the fields that numbering and sending may change, followed by the value of kCounter,
    // so a single comparison shows that a command left both the row and the counter alone. Values
    // are compared as text, which makes NULL and an empty string look the same; tests that care
    // about the difference check isNull themselves.
    QStringList snapshot(int fatId)
    {
        QSqlQuery q = c->query(u"SELECT EFATNO, FATNO, UUID, EFATURA_ENTREFNO, EFATURA_LOG, "
                               u"EFATURADURUM, EFATURA_SONGONTAR FROM OTEL_FATURA WHERE FATID = "_s
            + QString::number(fatId));
        QStringList row;
        if (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
        }
        row << counter().toString();
        return row;
    }
};

// This is a macro because the fixture must live in the test's scope and because QSKIP and QFAIL
// return from the function they are expanded in; inside a helper they would end only the helper.
// Setup exceptions become the failure text. A missing engine skips the test on a developer's
// machine but fails it when CI is "true".
#define VP_PARK_START(fx, engine, wsdl)                                                            \
    Park fx;                                                                                       \
    {                                                                                              \
        QString whyNot;                                                                            \
        bool started = false;                                                                      \
        try {                                                                                      \
            started = fx.start(engine, wsdl, &whyNot);                                             \
        } catch (const vp::EfError &e) {                                                           \
            whyNot = e.message();                                                                  \
        } catch (const vp::sql::SqlError &e) {                                                     \
            whyNot = e.message();                                                                  \
        }                                                                                          \
        if (!started) {                                                                            \
            if (!fx.db && qEnvironmentVariable("CI") != QLatin1String("true"))                     \
                QSKIP(qPrintable(whyNot));                                                         \
            QFAIL(qPrintable(whyNot + fx.ui.messages.join(u'\n')));                                \
        }                                                                                          \
    }

/// The accounting program's database as the host (its ledger views over FATURA), with a sale of
/// its branch 3, the GİB integration adapter set up from the settings.
struct Accounting
{
    std::unique_ptr<vp::test::TestDatabase> db;
    std::unique_ptr<vp::sql::SqlConnection> c;
    std::unique_ptr<TEFaturaEntegrator> ctl;
    ScriptedUi ui;
    vp::test::EngineConnectionsReset reset;

    // Prepares the other kind of host: invoices sit in FATURA and FATISL and are read through the
    // QMUH views. The return value follows the same rule as in Park, with a null db meaning that
    // the engine was not available.
    bool start(const QString &engine, const QString &wsdl, QString *whyNot)
    {
        db = vp::test::TestDatabase::create(engine, whyNot);
        if (!db)
            return false;
        c = db->connect();
        vp::ensureTable(*c, vp::tables::config());
        vp::ensureTable(*c, vp::tables::sayaclar());
        vp::ensureTable(*c, vp::tables::subeler());
        c->execute(
            u"CREATE TABLE FATURA (FATID INT NOT NULL PRIMARY KEY, FATNO NVARCHAR(20), TARIH "
            u"DATETIME, SAAT DATETIME, VADE DATETIME, FISTURID INT, TURADI NVARCHAR(20), "
            u"SUBEID INT, CARIID INT, FISHESAPID INT, MODUL INT, FIPTAL INT, FISDURUMID INT, "
            u"ACIKLAMA NVARCHAR(100), EFATURAACIKLAMA NVARCHAR(1200), EFATURAACIKLAMA2 "
            u"NVARCHAR(250), UUID NVARCHAR(38), EFATNO NVARCHAR(16), EFATURADURUM INT NOT NULL "
            u"DEFAULT 0, EDEVLETDURUM INT, EDEVLET_ILETIMYONTEMI NVARCHAR(20), TOPLAM FLOAT, "
            u"GTOPLAM FLOAT, KDV FLOAT, SIND FLOAT, IND1 FLOAT, IND2 FLOAT, IND3 FLOAT, UNVANI "
            u"NVARCHAR(200), ADRES1 NVARCHAR(200), ADRES2 NVARCHAR(200), ADRES3 NVARCHAR(50), "
            u"VD NVARCHAR(100), VDNO NVARCHAR(50), TEL NVARCHAR(20), FAX NVARCHAR(20), EMAIL "
            u"NVARCHAR(50), WEB NVARCHAR(100), EFATURAZARF NVARCHAR(38), EFATURAINDYOK BIT, "
            u"EFATURA_LOG NVARCHAR(255), EFATURA_SONGONTAR DATETIME, EFATURA_ENTREFNO "
            u"NVARCHAR(100), DOVIZKODU NVARCHAR(5), DOVIZKURU FLOAT, EFATTURU INT, "
            u"EFATURA_CEVAPACK NVARCHAR(150), EFATURA_CEVAPTARIHI DATETIME, EFATURA_CEVAPREFNO "
            u"NVARCHAR(100), EFATURA_CEVAP_UUID NVARCHAR(38), EFATURA_CEVAPNO NVARCHAR(20), "
            u"KDVACIKLAMA NVARCHAR(100), KDVSIZLIKKODU NVARCHAR(20), SIPARISNO NVARCHAR(255), "
            u"SIPARISTARIHI DATETIME, IRSALIYENO NVARCHAR(100), IRSALIYETARIHI DATETIME, "
            u"EFATURA_PKUTUSU NVARCHAR(250), EFATURA_KABULREDNOTU NVARCHAR(250), ONLINE BIT NOT "
            u"NULL DEFAULT 0, ONLINE_WEBADRES NVARCHAR(100), ONLINE_ODEMESEKLI NVARCHAR(50), "
            u"ONLINE_ODEME_TARIHI DATETIME, ONLINE_GONDERIM_TARIHI DATETIME, "
            u"ONLINE_GONDERIM_TASIYANTURU NVARCHAR(50), ONLINE_GONDERIM_TASIYANKIMLIKNO "
            u"NVARCHAR(50), ONLINE_GONDERIM_TASIYANADI NVARCHAR(100))"_s);
        c->execute(
            u"CREATE TABLE FATISL (FATISLID INT NOT NULL PRIMARY KEY, FATID INT, STOKID INT, "
            u"ACIKLAMA NVARCHAR(200), FBIRIM NVARCHAR(50), FADET FLOAT, FBFIYAT FLOAT, KDV "
            u"FLOAT, KDV2 FLOAT, SATIRIND FLOAT, SATIRIND2 FLOAT, ARATOPLAM FLOAT, TEVORAN "
            u"NVARCHAR(5), TEVKDV FLOAT, KDVACIKLAMA NVARCHAR(100), KDVSIZLIKKODU NVARCHAR(20), "
            u"TEVKANUNKODU NVARCHAR(20), TEVKANUNACIKLAMA NVARCHAR(200))"_s);
        c->execute(u"CREATE TABLE STOK (STOKID INT NOT NULL PRIMARY KEY, ADI NVARCHAR(100))"_s);
        c->execute(u"CREATE TABLE QMUH_FISTUR (FISTURID INT NOT NULL PRIMARY KEY, ALANTIPI "
                   u"NVARCHAR(10))"_s);
        c->execute(
            u"CREATE TABLE MUH_HESAP (HESAPID INT NOT NULL PRIMARY KEY, KODU NVARCHAR(50), ADI "
            u"NVARCHAR(200))"_s);
        // For the invoice inserted below, SIND and IND1 are NULL, so INDEKTOPLAM is 0 + 0 = 0;
        // NTOPLAM is 120 - 20 = 100, and DOVIZ repeats DOVIZKODU. The outer join takes the
        // customer's title from account 5 and would keep an invoice whose account is missing.
        c->execute(
            u"CREATE VIEW QMUH_FATURA AS SELECT F.*, M.ADI AS FATUNVANI, ISNULL(F.SIND, 0) + "
            u"ISNULL(F.IND1, 0) AS INDEKTOPLAM, F.GTOPLAM - F.KDV AS NTOPLAM, F.DOVIZKODU AS "
            u"DOVIZ FROM FATURA F LEFT OUTER JOIN MUH_HESAP M ON M.HESAPID = F.FISHESAPID"_s);
        // The outer join matters here: the test's line has STOKID -1 and STOK is empty, so STOKADI
        // is NULL, but the line still appears. An inner join would leave the invoice without
        // lines.
        c->execute(
            u"CREATE VIEW QMUH_FATISL AS SELECT L.*, S.ADI AS STOKADI, L.ARATOPLAM AS NTUTAR, "
            u"L.ARATOPLAM AS SATIRNTUTART FROM FATISL L LEFT OUTER JOIN STOK S ON S.STOKID = "
            u"L.STOKID"_s);
        vp::setEfInteraction(&ui);
        TEFaturaEntegrator::setServer(serverOf(db->settings()));
        // The accounting program's string fills the first slot and the park's stays empty, the
        // reverse of the Park fixture.
        ctl.reset(CreateEntegrator(nullptr, nullptr, u"KVSV4"_s,
            adoOf(db->settings(), db->companyDatabase()), QString(), nullptr, nullptr, u"-1"_s,
            u"Stok"_s));
        if (!ctl)
            return false;
        // Branch 3 carries the sender's details here, as OTEL does for the park. Its tax number
        // and the series KVS lead to the counter EFATURA_1234567890_KVS2024, which accountingPath
        // reads.
        insertRow(*c, u"SUBELER"_s,
            { { u"SUBEID"_s, 3 }, { u"SUBEKODU"_s, u"SB3"_s },
                { u"YAZUNVANI"_s, u"Dalga Su Parkı Turizm A.Ş."_s }, { u"SUBEVD"_s, u"Konak"_s },
                { u"SUBEVDNO"_s, u"1234567890"_s }, { u"ADRES1"_s, u"Sahil Cad. 12"_s },
                { u"IL"_s, u"İzmir"_s }, { u"ILCE"_s, u"Konak"_s },
                { u"EFATURA_PREFIKS"_s, u"KVS"_s },
                { u"EFATURA_GONETIKET"_s, u"urn:mail:defaultgb@dalgapark.example"_s },
                { u"EFATURA_PKUTUSU"_s, u"urn:mail:defaultpk@dalgapark.example"_s } });
        // Type 52 is marked BORC and goes with a sale. incomingStatus adds type 51, marked ALACAK,
        // and moves the invoice to it to make the same row a purchase.
        insertRow(*c, u"QMUH_FISTUR"_s, { { u"FISTURID"_s, 52 }, { u"ALANTIPI"_s, u"BORC"_s } });
        insertRow(*c, u"MUH_HESAP"_s,
            { { u"HESAPID"_s, 5 }, { u"KODU"_s, u"120.001"_s },
                { u"ADI"_s, u"Ege Tur Seyahat Acentası Ltd. Şti."_s } });
        const QDateTime day(QDate(2024, 3, 15), QTime(9, 30));
        // The invoice names branch 3 and account 5, both inserted above, and has no EFATNO yet.
        // FATID 10 and its UUID are repeated as literals in accountingPath and incomingStatus, so
        // they have to change together.
        insertRow(*c, u"FATURA"_s,
            { { u"FATID"_s, 10 }, { u"FATNO"_s, u"K10"_s }, { u"TARIH"_s, day }, { u"SAAT"_s, day },
                { u"FISTURID"_s, 52 }, { u"TURADI"_s, u"SATIŞ"_s }, { u"SUBEID"_s, 3 },
                { u"CARIID"_s, 5 }, { u"FISHESAPID"_s, 5 }, { u"MODUL"_s, 0 }, { u"FIPTAL"_s, 0 },
                { u"FISDURUMID"_s, 0 }, { u"EFATURADURUM"_s, 1 }, { u"EDEVLETDURUM"_s, 1 },
                { u"EFATTURU"_s, 1 }, { u"UUID"_s, u"7A2504E0-4F89-11D3-9A0C-0305E82C0010"_s },
                { u"DOVIZKODU"_s, u"TL"_s }, { u"DOVIZKURU"_s, 0 }, { u"EFATURAINDYOK"_s, 0 },
                { u"UNVANI"_s, u"Ege Tur Seyahat Acentası Ltd. Şti."_s },
                { u"ADRES1"_s, u"Cumhuriyet Bulvarı No: 7"_s },
                { u"ADRES2"_s, u"Kadıköy/İstanbul"_s }, { u"VD"_s, u"Kadıköy"_s },
                { u"VDNO"_s, u"9876543210"_s }, { u"EMAIL"_s, u"muhasebe@egetur.example"_s },
                { u"EFATURA_PKUTUSU"_s, u"urn:mail:defaultpk@egetur.example"_s },
                { u"TOPLAM"_s, 100 }, { u"KDV"_s, 20 }, { u"GTOPLAM"_s, 120 } });
        // One piece at 100 gives the line total of 100, equal to the header's TOPLAM, and its KDV
        // of 20 is the whole tax of the invoice.
        insertRow(*c, u"FATISL"_s,
            { { u"FATISLID"_s, 1 }, { u"FATID"_s, 10 }, { u"STOKID"_s, -1 },
                { u"ACIKLAMA"_s, u"Dolap kiralama"_s }, { u"FBIRIM"_s, u"ADET"_s },
                { u"FADET"_s, 1 }, { u"FBFIYAT"_s, 100 }, { u"ARATOPLAM"_s, 100 }, { u"KDV"_s, 20 },
                { u"KDV2"_s, 0 } });
        const QString s = TEFaturaEntegrator::section();
        ctl->SetConfigValue(s, u"Entegrator Kullaniliyor"_s, u"1"_s);
        ctl->SetConfigValue(s, u"Entegrator Firmasi"_s, u"entegrasyon"_s);
        ctl->SetConfigValue(s, u"Entegrator Wsdl Adresi"_s, wsdl);
        ctl->SetConfigValue(s, u"Baglanti timeout"_s, u"180000"_s);
        ctl->SetConfigValue(s, TEFaturaEntegrasyon::erisimKoduKey(), kAccessCode);
        ctl->SetConfigValue(s, TEFaturaEntegrasyon::hedefNamespaceKey(), kTargetNs);
        return ctl->SetupIntegrator(true);
    }
};

// Applies the same rule as VP_PARK_START to the accounting fixture: skip when the engine is
// missing outside CI, fail for any other setup trouble.
#define VP_ACCOUNTING_START(fx, engine, wsdl)                                                      \
    Accounting fx;                                                                                 \
    {                                                                                              \
        QString whyNot;                                                                            \
        bool started = false;                                                                      \
        try {                                                                                      \
            started = fx.start(engine, wsdl, &whyNot);                                             \
        } catch (const vp::EfError &e) {                                                           \
            whyNot = e.message();                                                                  \
        } catch (const vp::sql::SqlError &e) {                                                     \
            whyNot = e.message();                                                                  \
        }                                                                                          \
        if (!started) {                                                                            \
            if (!fx.db && qEnvironmentVariable("CI") != QLatin1String("true"))                     \
                QSKIP(qPrintable(whyNot));                                                         \
            QFAIL(qPrintable(whyNot + fx.ui.messages.join(u'\n')));                                \
        }                                                                                          \
    }

/// Runs a command; the failure that reached the caller, empty when none.
template <typename F> QString attempt(F &&f)
{
    // Turns the ways a command can stop into text a test can compare. A SilentAbort carries no
    // message of its own, so it becomes "(silent)", distinct from the empty string of a normal
    // return. Other exception types pass through. An empty result does not mean the service
    // accepted an invoice, since a refused send is noted in its row and the command returns
    // normally.
    try {
        f();
    } catch (const vp::EfError &e) {
        return e.message();
    } catch (const vp::sql::SqlError &e) {
        return e.message();
    } catch (const vp::SilentAbort &) {
        return u"(silent)"_s;
    }
    return {};
}

// The parent compares times taken by two other processes, so it needs a clock with a common base
// on the machine that does not jump when the wall time is set.
double steadyMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

/// A workstation: its own program with its own controller and connection, sending its invoices
/// when the test says go; it leaves when it was sending in the rendezvous folder.
int deskMain(int argc, char **argv)
{
    // The desk gets everything through VP_EFDESK variables, since it runs the same executable as
    // the tests. It builds its controller, reports ready, waits for the start signal, sends and
    // writes down its time span. Exit code 2 means there was no controller or adapter, 3 a failed
    // send, and 0 success; the text on stdout is what the parent shows when the code is not 0.
    QCoreApplication app(argc, argv);
    vp::setEfProgramFolder(qEnvironmentVariable("VP_EFDESK_FOLDER"));
    vp::setEfSecretKeyFile(qEnvironmentVariable("VP_EFDESK_KEY"));
    vp::sql::ServerConfig server;
    // Any name other than "sqlite" is taken as PostgreSQL, so a further engine would need its own
    // case here as well as in the parent.
    server.engine = qEnvironmentVariable("VP_EFDESK_ENGINE") == u"sqlite"_s
        ? vp::sql::Engine::SQLite
        : vp::sql::Engine::PostgreSQL;
    server.serverName = qEnvironmentVariable("VP_EFDESK_SERVER");
    // The database name map arrives as "key=value" pairs joined by semicolons. Only the first
    // equals sign separates, so "A=b=c" gives key A with target "b=c"; a semicolon inside a name
    // would break the pair in two.
    for (const QString &pair :
        qEnvironmentVariable("VP_EFDESK_NAMES").split(u';', Qt::SkipEmptyParts))
        server.names.targets.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    TEFaturaEntegrator::setServer(server);
    std::unique_ptr<TEFaturaEntegrator> ctl(CreateEntegrator(nullptr, nullptr, u"CORVANAV4"_s,
        QString(), qEnvironmentVariable("VP_EFDESK_ADO"), nullptr, nullptr, u"-1"_s, u"Stok"_s));
    // The desk writes no settings of its own. Its adapter has to come from those the parent's
    // fixture stored in the shared database, so a missing adapter means they were not found or not
    // usable.
    if (!ctl || !ctl->Entegrator()) {
        std::fputs("no controller\n", stdout);
        return 2;
    }
    QList<int> ids;
    for (const QString &id : qEnvironmentVariable("VP_EFDESK_IDS").split(u','))
        ids << id.toInt();
    // Set up: say so, then wait for the signal to start.
    const QString rendezvous = qEnvironmentVariable("VP_EFDESK_DIR");
    const QString desk = qEnvironmentVariable("VP_EFDESK_NUMBER");
    // The mere existence of the file is the signal. It is created only after the controller is
    // ready, so that the time for starting up and connecting does not count as sending time.
    QFile(rendezvous + u"/ready-"_s + desk).open(QIODevice::WriteOnly);
    // The wait has no limit of its own. If the parent's test ends early, the destructor of its
    // QProcess kills a desk still waiting here.
    while (!QFile::exists(rendezvous + u"/go"_s))
        QThread::msleep(5);
    const double started = steadyMs();
    // Only the send lies between the two clock readings, so the overlap the parent checks is an
    // overlap of real sending.
    const QString failure = attempt([&] { vp::efSendSelected(*ctl, ids); });
    const double ended = steadyMs();
    {
        // The span is written even after a failed send. The inner block closes the file, and so
        // flushes it, before the process reports its result. The content is two millisecond values
        // with three decimals, separated by one space, which is the form the parent splits.
        QFile span(rendezvous + u"/span-"_s + desk);
        if (span.open(QIODevice::WriteOnly))
            span.write(
                QByteArray::number(started, 'f', 3) + ' ' + QByteArray::number(ended, 'f', 3));
    }
    if (!failure.isEmpty()) {
        std::fputs(qPrintable(u"failed: "_s + failure + ui.messages.join(u'\n') + u'\n'), stdout);
        return 3;
    }
    return 0;
}

/// An adapter that answers the status queries with the result it is given.
class AnsweringAdapter : public TEFaturaEntegratorBase
{
public:
    // Tests fill this before the query. Each query returns a new copy, because the caller owns and
    // destroys the result it receives, while the adapter must be able to answer again.
    TEFBelgeDurumResult answer;
    QString EntegratorAdi() const override { return u"Deneme"_s; }
    std::unique_ptr<TEFBelgeDurumResult> GidenFaturaDurum(TEFFatura &f) override
    {
        // The base version still runs for whatever it does besides answering; its own result is
        // dropped and the prepared one returned instead. The other two queries work the same way.
        TEFaturaEntegratorBase::GidenFaturaDurum(f);
        return std::make_unique<TEFBelgeDurumResult>(answer);
    }
    std::unique_ptr<TEFBelgeDurumResult> GidenArsivDurum(TEFFatura &f) override
    {
        TEFaturaEntegratorBase::GidenArsivDurum(f);
        return std::make_unique<TEFBelgeDurumResult>(answer);
    }
    std::unique_ptr<TEFBelgeDurumResult> GelenFaturaDurum(TEFFatura &f) override
    {
        TEFaturaEntegratorBase::GelenFaturaDurum(f);
        return std::make_unique<TEFBelgeDurumResult>(answer);
    }
};

} // namespace

class TestEfSending : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void sendWritesBackAndRetries_data() { vp::test::engineRows("send"); }
    void sendWritesBackAndRetries();
    void emptyPostBoxStops_data() { vp::test::engineRows("postbox"); }
    void emptyPostBoxStops();
    void accountingPath_data() { vp::test::engineRows("accounting"); }
    void accountingPath();
    void incomingStatus_data();
    void incomingStatus();
    void numberingIsAllOrNothing_data() { vp::test::engineRows("numbering"); }
    void numberingIsAllOrNothing();
    void numberRules_data();
    void numberRules();
    void twoDesksNeverShareANumber_data() { vp::test::engineRows("desks"); }
    void twoDesksNeverShareANumber();
    void statusWrite_data();
    void statusWrite();
    void cancel_data() { vp::test::engineRows("cancel"); }
    void cancel();
    void counterCorrection_data() { vp::test::engineRows("counter"); }
    void counterCorrection();
    void kocSistemRefusalReachesTheInvoice_data() { vp::test::engineRows("kocsistem"); }
    void kocSistemRefusalReachesTheInvoice();
    void responseNumber_data() { vp::test::engineRows("response number"); }
    void responseNumber();

private:
    QString check(const QByteArray &envelope);

    vp::test::EfPackages m_packages;
    // False when the schema packages could not be prepared; check then accepts each envelope
    // unseen, and the tests still cover numbering and write-back.
    bool m_checks = false;
    QString m_noChecks;
    QTemporaryDir m_folder;
    QTemporaryDir m_keys;
    std::unique_ptr<GibEntegrasyonServer> m_server;
    // Numbers the saved envelopes, so each checked one keeps its own file for the whole run.
    int m_checked = 0;
};

void TestEfSending::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // The program folder and the key file are set before any fixture exists, as the controllers
    // depend on them. The desk processes are later given the same two paths.
    vp::setEfProgramFolder(m_folder.path());
    vp::setEfSecretKeyFile(m_keys.filePath(u"efatura.key"_s));
    m_checks = m_packages.prepare(&m_noChecks);
    // Without the schema packages a local run goes on with no envelope check, but in CI this is a
    // failure, so the check cannot silently drop out there.
    if (!m_checks && qEnvironmentVariable("CI") == u"true")
        QFAIL(qPrintable(m_noChecks));
    m_server = std::make_unique<GibEntegrasyonServer>(
        kTargetNs, TEFaturaEntegrasyon::gibNamespaceDefault(), kAccessCode);
    QVERIFY(m_server->start());
}

// A test may leave the service in fault mode or with a checker installed, even when it stops
// halfway. Resetting before each test, and not at the end of one, covers that case too.
void TestEfSending::init()
{
    m_server->setMode(GibEntegrasyonServer::Mode::Check);
    m_server->setChecker({});
}

// The service takes an envelope whose documents pass the official schemas; the signature it adds
// is stood in for.
QString TestEfSending::check(const QByteArray &envelope)
{
    // The return value is the service's verdict: an empty string accepts the envelope, any text
    // refuses it and becomes the recorded refusal.
    if (!m_checks)
        return {};
    const QString file = m_packages.workFolder() + u"/received-%1.xml"_s.arg(++m_checked);
    QFile out(file);
    QByteArray signedDoc = envelope;
    const QByteArray standIn = "<ext:ExtensionContent><sig:Signature "
                               "xmlns:sig=\"urn:test:signature\"/></ext:ExtensionContent>";
    // An empty element can be written self-closed or as an opening and closing pair. They mean the
    // same in XML but differ as bytes, so both spellings are replaced.
    signedDoc.replace("<ext:ExtensionContent/>", standIn);
    signedDoc.replace("<ext:ExtensionContent></ext:ExtensionContent>", standIn);
    if (!out.open(QIODevice::WriteOnly) || out.write(signedDoc) < 0)
        return u"cannot keep "_s + file;
    // The schema check reads the file by its path, so the data has to be flushed and the file
    // closed first.
    out.close();
    const vp::test::CheckResult xsd
        = m_packages.checkXsd(file, m_packages.schemaFile(u"PackageProxy_1_2.xsd"_s));
    return xsd.passed ? QString() : u"Şema hatası: "_s + xsd.output.trimmed();
}

// A park e-invoice is numbered once, sent, written back and its status written; a refused send
// keeps the invoice unsent with its number and the error text, and the retry sends it under that
// number.
void TestEfSending::sendWritesBackAndRetries()
{
    QFETCH(QString, engine);
    VP_PARK_START(fx, engine, m_server->wsdlUrl());
    m_server->setChecker([this](const QByteArray &envelope) { return check(envelope); });
    saveParkInvoice(*fx.c, 1);
    saveParkInvoice(*fx.c, 2);
    // Earlier rows have used the same service, so the count is taken now and the send is expected
    // to add exactly one.
    const int before = int(m_server->received().size());

    QCOMPARE(attempt([&] { vp::efSendSelected(*fx.ctl, { 1 }); }), QString());
    QCOMPARE(fx.value(u"EFATNO"_s, 1).toString(), u"DLG2024000000001"_s);
    // The counter was created by this send: number 1 was given out and the stored value is the
    // next one, 2.
    QCOMPARE(fx.counter().toInt(), 2);
    QList<GibEntegrasyonServer::Received> got = m_server->received();
    QCOMPARE(got.size(), before + 1);
    QVERIFY2(got.last().refusal.isEmpty(), qPrintable(got.last().refusal));
    QCOMPARE(got.last().documentUuids, QStringList { u"3F2504E0-4F89-11D3-9A0C-0305E82C0001"_s });
    QCOMPARE(fx.value(u"EFATURA_ENTREFNO"_s, 1).toString(), got.last().instanceIdentifier);
    QCOMPARE(fx.value(u"EFATURA_SONGONTAR"_s, 1).toDate(), QDate::currentDate());
    // The service answers no status: what the base gives, delivered and waiting for an answer.
    QCOMPARE(fx.value(u"EFATURADURUM"_s, 1).toInt(), 3);
    QVERIFY(fx.value(u"EFATURA_LOG"_s, 1).isNull());
    QCOMPARE(fx.value(u"FATNO"_s, 1).toString(), u"A1"_s);

    // This text has 314 characters, more than the 254 that statusWrite finds kept of a long error,
    // so the log can hold only its beginning. The assertion therefore looks for the opening words,
    // not the full text.
    const QString longFault = u"Sunucu meşgul "_s + QString(300, u'x');
    m_server->setMode(GibEntegrasyonServer::Mode::Fault, longFault);
    // The service fails, yet the command returns normally: the error belongs to the invoice and is
    // kept in its row, while the number assigned before the send stays.
    QCOMPARE(attempt([&] { vp::efSendSelected(*fx.ctl, { 2 }); }), QString());
    QCOMPARE(fx.value(u"EFATNO"_s, 2).toString(), u"DLG2024000000002"_s);
    const QString log = fx.value(u"EFATURA_LOG"_s, 2).toString();
    QVERIFY2(log.contains(u"Sunucu meşgul"_s), qPrintable(log));
    QVERIFY(fx.value(u"EFATURA_ENTREFNO"_s, 2).toString().isEmpty());
    QCOMPARE(fx.value(u"EFATURADURUM"_s, 2).toInt(), 1);

    m_server->setMode(GibEntegrasyonServer::Mode::Check);
    // Switched on only for the retry, so both behaviours are seen: the first invoice kept its own
    // FATNO "A1", while the second has FATNO replaced by the e-invoice number.
    fx.ctl->SetConfigValue(
        TEFaturaEntegrator::section(), u"Gonderimde Fatura No Guncellensin"_s, u"1"_s);
    QCOMPARE(attempt([&] { vp::efSendSelected(*fx.ctl, { 2 }); }), QString());
    QCOMPARE(fx.value(u"EFATNO"_s, 2).toString(), u"DLG2024000000002"_s);
    QCOMPARE(fx.value(u"FATNO"_s, 2).toString(), u"DLG2024000000002"_s);
    // Two invoices were numbered and the counter went 1, 2, 3. A value of 4 here would mean that
    // the retry had drawn a new number and left a gap.
    QCOMPARE(fx.counter().toInt(), 3);
    QCOMPARE(fx.value(u"EFATURADURUM"_s, 2).toInt(), 3);
    QVERIFY(!fx.value(u"EFATURA_ENTREFNO"_s, 2).toString().isEmpty());
    got = m_server->received();
    QVERIFY2(got.last().refusal.isEmpty(), qPrintable(got.last().refusal));
    QCOMPARE(got.last().documentUuids, QStringList { u"3F2504E0-4F89-11D3-9A0C-0305E82C0002"_s });

    // An invoice sent already is not sent again; nothing else changes.
    const QStringList sent = fx.snapshot(2);
    const int calls = int(m_server->received().size());
    QCOMPARE(attempt([&] { vp::efSendSelected(*fx.ctl, { 2 }); }), QString());
    QCOMPARE(int(m_server->received().size()), calls);
    // The snapshot includes the counter and the day of the last query, so this also shows that no
    // number was used up and that the row was not written again.
    QCOMPARE(fx.snapshot(2), sent);
}

// A receiver without a post box: the user may stop the command before anything is numbered or
// sent.
void TestEfSending::emptyPostBoxStops()
{
    QFETCH(QString, engine);
    VP_PARK_START(fx, engine, m_server->wsdlUrl());
    saveParkInvoice(*fx.c, 1);
    fx.c->execute(u"UPDATE OTEL_FATURA SET EFATURA_PKUTUSU = NULL WHERE FATID = 1"_s);
    const QStringList before = fx.snapshot(1);
    const int calls = int(m_server->received().size());
    // The question asks whether to stop, so yes is the answer that ends the command. It stops
    // through SilentAbort, since the user already knows why.
    fx.ui.yes = true;
    QCOMPARE(attempt([&] { vp::efSendSelected(*fx.ctl, { 1 }); }), u"(silent)"_s);
    QCOMPARE(fx.ui.questions,
        QStringList { u"Alıcı posta kutusu boş görünüyor. İşlem durdurulsun mu ?"_s });
    QCOMPARE(fx.snapshot(1), before);
    QCOMPARE(int(m_server->received().size()), calls);
}

// The accounting program's sale: numbered with its branch's series, sent, and the answer written
// into FATURA under its ledger view.
void TestEfSending::accountingPath()
{
    QFETCH(QString, engine);
    VP_ACCOUNTING_START(fx, engine, m_server->wsdlUrl());
    vp::sql::SqlConnection *c = fx.c.get();
    TEFaturaEntegrator *ctl = fx.ctl.get();
    const int calls = int(m_server->received().size());
    QCOMPARE(attempt([&] { vp::efSendSelected(*ctl, { 10 }); }), QString());
    QCOMPARE(int(m_server->received().size()), calls + 1);
    // Reads the FATURA table itself and not the view, to see that the answer was stored in the
    // base row.
    const auto value = [&](const QString &column) {
        return c->scalar(u"SELECT "_s + column + u" FROM FATURA WHERE FATID = 10"_s, {});
    };
    QCOMPARE(value(u"EFATNO"_s).toString(), u"KVS2024000000001"_s);
    QCOMPARE(c->scalar(u"SELECT SIRANO FROM SAYACLAR WHERE [TABLENAME] = ?"_s,
                  { u"EFATURA_1234567890_KVS2024"_s })
                 .toInt(),
        2);
    QCOMPARE(
        value(u"EFATURA_ENTREFNO"_s).toString(), m_server->received().last().instanceIdentifier);
    QCOMPARE(value(u"EFATURADURUM"_s).toInt(), 3);
    QCOMPARE(value(u"EFATURA_SONGONTAR"_s).toDate(), QDate::currentDate());
}

void TestEfSending::incomingStatus_data()
{
    // Row values are streamed in the order the columns are added. The engine column has to come
    // first because newEngineRow fills it before the rest is appended.
    vp::test::addEngineColumn();
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("log");
    // The last two columns are what FATURA must hold after the query. A basic invoice goes to 6
    // with the invoice's own date in the log. A commercial one follows the user's logged answer:
    // RET gives 5, KABUL gives 6, and no answer leaves 1 with the adapter's description. An error
    // leaves the state at 1 and becomes the log text.
    for (const QString &e : vp::test::testEngines()) {
        auto row = [&](const char *name) { return &vp::test::newEngineRow(e, name); };
        *row("basic") << int(TEFFaturaTur::TEMELFATURA) << QString() << QString() << 6
                      << u"15.03.2024-Temel faturada yanıt gerekmiyor."_s;
        *row("rejected-by-us") << int(TEFFaturaTur::TICARIFATURA) << QString() << u"RET"_s << 5
                               << u"01.04.2024 10:00-fiyat hatalı"_s;
        *row("accepted-by-us") << int(TEFFaturaTur::TICARIFATURA) << QString() << u"KABUL"_s << 6
                               << u"01.04.2024 10:00-fiyat hatalı"_s;
        *row("not-answered") << int(TEFFaturaTur::TICARIFATURA) << QString() << QString() << 1
                             << u"kuyrukta"_s;
        *row("error") << int(TEFFaturaTur::TEMELFATURA) << u"Servis yanıt vermedi"_s << QString()
                      << 1 << u"Servis yanıt vermedi"_s;
    }
}

// An incoming invoice: a basic one needs no answer; a commercial one waits for the user's own
// answer, which the log keeps.
void TestEfSending::incomingStatus()
{
    QFETCH(QString, engine);
    QFETCH(int, profile);
    QFETCH(QString, error);
    QFETCH(QString, logged);
    QFETCH(int, state);
    QFETCH(QString, log);
    VP_ACCOUNTING_START(fx, engine, m_server->wsdlUrl());
    auto owned = std::make_unique<AnsweringAdapter>();
    // With no error the adapter answers KendineSor, which sends the program to its own log for the
    // user's answer; that is how the rows with RET and KABUL reach 5 and 6.
    owned->answer.HataMesaji = error;
    owned->answer.YanitDurumu
        = error.isEmpty() ? TEFaturaYanit::KendineSor : TEFaturaYanit::Bekleniyor;
    owned->answer.Aciklama = u"kuyrukta"_s;
    // The controller takes ownership and uses this adapter in place of the one built from the
    // settings, so no status query goes to the service.
    fx.ctl->setEntegrator(std::move(owned));
    insertRow(*fx.c, u"QMUH_FISTUR"_s, { { u"FISTURID"_s, 51 }, { u"ALANTIPI"_s, u"ALACAK"_s } });
    // Makes the fixture's sale a purchase by changing its type and its name together. The
    // reference and the number are filled in as they would be for a document that came from a
    // sender.
    fx.c->execute(u"UPDATE FATURA SET FISTURID = 51, TURADI = ?, EFATTURU = ?, "
                  u"EFATURA_ENTREFNO = 'R9', EFATNO = 'TED2024000000004' WHERE FATID = 10"_s,
        { u"ALIŞ"_s, profile });
    const QString uuid = u"7A2504E0-4F89-11D3-9A0C-0305E82C0010"_s;
    // EFATURA_LOG is a table here, though FATURA also has a column of that name. The answer is
    // found by the invoice's UUID, and the expected log joins its date and note: 01.04.2024 10:00
    // and "fiyat hatalı" give "01.04.2024 10:00-fiyat hatalı".
    if (!logged.isEmpty())
        insertRow(*fx.c, u"EFATURA_LOG"_s,
            { { u"ISLEM"_s, u"FaturaCevap"_s }, { u"UUID"_s, uuid }, { u"DURUM"_s, logged },
                { u"TARIH"_s, QDateTime(QDate(2024, 4, 1), QTime(10, 0)) },
                { u"ACIKLAMA"_s, u"fiyat hatalı"_s } });
    std::unique_ptr<TEFFatura> f = QMUH_EFATURAOku(*fx.ctl, 10, {}, true);
    // Confirms the invoice was loaded as incoming before the query is tried; otherwise the state
    // below would not be testing the incoming rules.
    QCOMPARE(f->Yon, TEFaturaYon::GELEN);
    QCOMPARE(attempt([&] { vp::QueryIncomingOne(*fx.ctl, *f, 10); }), QString());
    QCOMPARE(
        fx.c->scalar(u"SELECT EFATURADURUM FROM FATURA WHERE FATID = 10"_s, {}).toInt(), state);
    QCOMPARE(
        fx.c->scalar(u"SELECT EFATURA_LOG FROM FATURA WHERE FATID = 10"_s, {}).toString(), log);
}

// Each statement of the numbering fails in turn: the counter and the row stay as they were; a
// number another invoice holds stops the command and moves the counter past it.
void TestEfSending::numberingIsAllOrNothing()
{
    QFETCH(QString, engine);
    VP_PARK_START(fx, engine, m_server->wsdlUrl());
    saveParkInvoice(*fx.c, 1);
    // Warm: the settings the numbering reads exist, so a run writes only what it numbers.
    {
        saveParkInvoice(*fx.c, 9);
        std::unique_ptr<TEFFatura> w = VW_EFATURAOku(*fx.ctl, 9, {}, true);
        vp::NumberInvoice(*fx.ctl, *w);
        // Clearing the counter makes the real numbering start at 1 again, while the settings
        // created by the trial run stay. Invoice 9 is removed so that its number cannot clash.
        fx.c->execute(u"DELETE FROM SAYACLAR"_s);
        fx.c->execute(u"DELETE FROM OTEL_FATISL WHERE FATID = 9"_s);
        fx.c->execute(u"DELETE FROM OTEL_FATURA WHERE FATID = 9"_s);
    }
    // The hook must sit on the controller's connection, the one the numbering runs on. On the
    // fixture's connection it would see none of its statements.
    vp::sql::SqlConnection *host = TEFaturaEntegrator::hostConnection();
    QVERIFY(host);
    const QStringList before = fx.snapshot(1);
    int failAt = 0;
    // Each round lets failAt statements through and breaks the next. If the numbering runs four
    // statements in its transaction, rounds 0 to 3 fail and round 4 completes and ends the loop,
    // so the test adapts when statements are added.
    for (;; ++failAt) {
        // Loaded anew each round, because a failed attempt may have left values in the object that
        // the database never kept.
        std::unique_ptr<TEFFatura> f = VW_EFATURAOku(*fx.ctl, 1, {}, true);
        int seen = 0;
        bool inside = false;
        host->onWillExecute = [&](vp::sql::SqlConnection &c, const QString &) {
            if (c.inTransaction())
                inside = true;
            // Only statements inside the transaction are counted; reads before it opens do not
            // shift the position. The post-increment means that a round which throws ends with
            // seen greater than failAt.
            if (c.inTransaction() && seen++ == failAt)
                throw vp::sql::SqlError(u"Test: statement %1 fails"_s.arg(failAt));
        };
        const QString failure = attempt([&] { vp::NumberInvoice(*fx.ctl, *f); });
        // The hook refers to variables of this round, so it is removed before they go out of scope
        // and before other statements use the connection.
        host->onWillExecute = nullptr;
        QVERIFY(inside);
        // Fewer statements ran than were needed to reach the failing one, so nothing was thrown.
        // This is the successful run, and it must have returned without an error.
        if (seen <= failAt) {
            QCOMPARE(failure, QString());
            break;
        }
        QVERIFY2(failure.contains(u"statement %1 fails"_s.arg(failAt)), qPrintable(failure));
        QCOMPARE(fx.snapshot(1), before);
    }
    // Guards against a loop that proves nothing: with fewer than three statements in the
    // transaction, part of the numbering would be happening outside it.
    QVERIFY2(failAt >= 3, qPrintable(QString::number(failAt)));
    QCOMPARE(fx.value(u"EFATNO"_s, 1).toString(), u"DLG2024000000001"_s);
    QCOMPARE(fx.counter().toInt(), 2);

    // Another invoice holds the next number already (typed by hand).
    saveParkInvoice(*fx.c, 2);
    saveParkInvoice(*fx.c, 3);
    // The counter stands at 2, so the next number drawn is exactly the one now held by invoice 3.
    fx.c->execute(u"UPDATE OTEL_FATURA SET EFATNO = 'DLG2024000000002' WHERE FATID = 3"_s);
    std::unique_ptr<TEFFatura> f = VW_EFATURAOku(*fx.ctl, 2, {}, true);
    fx.ui.messages.clear();
    // The user gets a message naming the holder, and the command then stops silently. The row
    // stays unnumbered, but the counter's step from 2 to 3 is kept; without that, each retry would
    // meet the same taken number.
    QCOMPARE(attempt([&] { vp::NumberInvoice(*fx.ctl, *f); }), u"(silent)"_s);
    QCOMPARE(fx.ui.messages.size(), 1);
    QVERIFY2(fx.ui.messages[0].startsWith(
                 u"EFatura Numarası Kullanılmış !\r\n15.03.2024 Tarihli 3 ID li"_s),
        qPrintable(fx.ui.messages[0]));
    QVERIFY(fx.value(u"EFATNO"_s, 2).toString().isEmpty());
    QCOMPARE(fx.counter().toInt(), 3);
    f = VW_EFATURAOku(*fx.ctl, 2, {}, true);
    QCOMPARE(attempt([&] { vp::NumberInvoice(*fx.ctl, *f); }), QString());
    QCOMPARE(fx.value(u"EFATNO"_s, 2).toString(), u"DLG2024000000003"_s);
}

void TestEfSending::numberRules_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("onlinePre");
    QTest::addColumn<QString>("expected");
    // The online series applies only to an internet sale and only if it is not blank: "WEB" gives
    // WEB2024000000001, while a single space falls back to DLG. Kind 2 takes its series from the
    // e-Arşiv setting, and kind 0 gets no number and stops silently.
    for (const QString &e : vp::test::testEngines()) {
        auto row = [&](const char *name) { return &vp::test::newEngineRow(e, name); };
        *row("efatura") << 1 << false << u"WEB"_s << u"DLG2024000000001"_s;
        *row("online-own-series") << 1 << true << u"WEB"_s << u"WEB2024000000001"_s;
        *row("online-blank-series") << 1 << true << u" "_s << u"DLG2024000000001"_s;
        *row("earsiv-from-setting") << 2 << false << QString() << u"FYA2024000000001"_s;
        *row("paper") << 0 << false << QString() << u"(silent)"_s;
    }
}

// The series by kind and internet sale, the year and the nine-digit sequence.
void TestEfSending::numberRules()
{
    QFETCH(QString, engine);
    QFETCH(int, kind);
    QFETCH(bool, online);
    QFETCH(QString, onlinePre);
    QFETCH(QString, expected);
    VP_PARK_START(fx, engine, m_server->wsdlUrl());
    fx.ctl->FaturaOnlinePre = onlinePre;
    // With the field empty, the e-Arşiv series has to come from the setting written next, whose
    // name ends in the sender's tax number.
    fx.ctl->ArsivPre.clear();
    fx.ctl->SetConfigValue(TEFaturaEntegrator::section(), u"Arsiv prefiks 1234567890"_s, u"FYA"_s);
    QString number;
    const QString failure
        = attempt([&] { number = vp::AssignEInvoiceNumber(*fx.ctl, u"2024"_s, kind, online); });
    QCOMPARE(failure.isEmpty() ? number : failure, expected);
    if (failure.isEmpty()) {
        // The first seven characters of the number are the series and year, so DLG2024000000001
        // leads to the counter ending in DLG2024. Kind 1 and kind 2 use different name stems,
        // which keeps their sequences apart even for equal series.
        const QString counter
            = (kind == 1 ? u"EFATURA_1234567890_"_s : u"EARSIV_1234567890_"_s) + expected.left(7);
        QCOMPARE(fx.counter(counter).toInt(), 2);
    }
    // Without a tax number no counter can be named, so the assignment must stop with a message and
    // not count under an incomplete name.
    fx.ctl->Entegrator()->VKN_TCKN.clear();
    QCOMPARE(attempt([&] { vp::AssignEInvoiceNumber(*fx.ctl, u"2024"_s, 1, false); }),
        u"Çalışılan şube belirtilmemiş."_s);
}

// Two workstations send their own invoices at the same time: every invoice gets its own number
// and the counter has moved once per invoice.
void TestEfSending::twoDesksNeverShareANumber()
{
    QFETCH(QString, engine);
    VP_PARK_START(fx, engine, m_server->wsdlUrl());
    constexpr int perDesk = 6;
    QList<QStringList> deskIds(2);
    // Ids 10 to 21 are dealt out in turn: desk 0 gets the even ones and desk 1 the odd ones.
    // Neither has an invoice of the other, so the counter is what they compete for.
    for (int i = 0; i < 2 * perDesk; ++i) {
        saveParkInvoice(*fx.c, 10 + i);
        deskIds[i % 2] << QString::number(10 + i);
    }
    const vp::sql::DriverSettings s = fx.db->settings();
    QStringList names;
    for (auto it = s.names.targets.cbegin(); it != s.names.targets.cend(); ++it)
        names << it.key() + u'=' + it.value();
    QTemporaryDir rendezvous;
    std::vector<std::unique_ptr<QProcess>> desks;
    for (int d = 0; d < 2; ++d) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only the presence of this variable matters: it makes main run deskMain in place of the
        // tests. The rest of the environment is passed on, so the child finds its libraries and
        // settings as this process does.
        env.insert(u"VP_EFDESK"_s, u"1"_s);
        env.insert(u"VP_EFDESK_FOLDER"_s, m_folder.path());
        // The desks read settings this process stored, some of them sealed, so they have to work
        // with the same key file.
        env.insert(u"VP_EFDESK_KEY"_s, m_keys.filePath(u"efatura.key"_s));
        env.insert(u"VP_EFDESK_ENGINE"_s, engine);
        env.insert(u"VP_EFDESK_SERVER"_s, serverOf(s).serverName);
        env.insert(u"VP_EFDESK_NAMES"_s, names.join(u';'));
        env.insert(u"VP_EFDESK_ADO"_s, adoOf(s, fx.db->companyDatabase()));
        env.insert(u"VP_EFDESK_IDS"_s, deskIds[d].join(u','));
        env.insert(u"VP_EFDESK_DIR"_s, rendezvous.path());
        env.insert(u"VP_EFDESK_NUMBER"_s, QString::number(d));
        p->setProcessEnvironment(env);
        // Both output streams are joined, so a single readAll gives everything a failed desk
        // printed for the message below.
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(p->waitForStarted());
        desks.push_back(std::move(p));
    }
    // Both have set up before either starts sending.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return QFile::exists(rendezvous.filePath(u"ready-0"_s))
                && QFile::exists(rendezvous.filePath(u"ready-1"_s));
        },
        240000));
    // One file releases both desks together, and each notices it within a few milliseconds.
    // Without this common start the faster one could finish before the other begins.
    QFile(rendezvous.filePath(u"go"_s)).open(QIODevice::WriteOnly);
    for (auto &p : desks) {
        QVERIFY(p->waitForFinished(600000));
        const QString out = QString::fromUtf8(p->readAll());
        QVERIFY2(p->exitCode() == 0, qPrintable(out));
    }
    // Rows and distinct numbers are counted separately: a missing number lowers rows, while a
    // shared one lowers only the size of the set. Both must be 12, and the counter must stand at
    // 13.
    QSqlQuery q
        = fx.c->query(u"SELECT EFATNO FROM OTEL_FATURA WHERE FATID >= 10 AND EFATNO IS NOT NULL"_s);
    QSet<QString> numbers;
    int rows = 0;
    while (q.next()) {
        numbers.insert(q.value(0).toString());
        ++rows;
    }
    QCOMPARE(rows, 2 * perDesk);
    QCOMPARE(int(numbers.size()), 2 * perDesk);
    QCOMPARE(fx.counter().toInt(), 2 * perDesk + 1);
    // The two desks were sending at the same time.
    QList<QList<double>> spans;
    for (int d = 0; d < 2; ++d) {
        QFile span(rendezvous.filePath(u"span-%1"_s.arg(d)));
        QVERIFY(span.open(QIODevice::ReadOnly));
        const QList<QByteArray> parts = span.readAll().split(' ');
        spans.append({ parts.value(0).toDouble(), parts.value(1).toDouble() });
    }
    // Two spans overlap when each starts before the other ends. Spans 100 to 300 and 250 to 400
    // pass; 100 to 200 and 250 to 400 fail, as desks working one after the other would not test
    // the competition.
    QVERIFY(spans[0][0] < spans[1][1] && spans[1][0] < spans[0][1]);
    // With the counts already checked, finding each number from DLG2024000000001 to
    // DLG2024000000012 shows that the series has no gaps either.
    for (int n = 1; n <= 2 * perDesk; ++n)
        QVERIFY(numbers.contains(u"DLG2024%1"_s.arg(n, 9, 10, QChar(u'0'))));
}

void TestEfSending::statusWrite_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<int>("eDevletDurum");
    QTest::addColumn<QString>("entRefNo");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("durum");
    QTest::addColumn<int>("yanit");
    QTest::addColumn<int>("state");
    QTest::addColumn<QVariant>("log");
    using D = TEFaturaDurum;
    using Y = TEFaturaYanit;
    const QString y = u"01.04.2024 10:00"_s;
    // Without a reference nothing is asked and the old log stays. An error leaves the state alone
    // and becomes the log, cut to 254 characters. For e-invoices the answer then decides: Red
    // gives 5, Kabul 6 and Iptal 7, each with its date in the log, while no answer gives 1, 3 or 4
    // by delivery. An e-Arşiv invoice gets 6 even with Red and 7 only when cancelled. An empty
    // QVariant stands for NULL.
    for (const QString &e : vp::test::testEngines()) {
        auto row = [&](const char *name) { return &vp::test::newEngineRow(e, name); };
        *row("no-reference") << 1 << QString() << QString() << int(D::efdrmNormal)
                             << int(Y::Bekleniyor) << 1 << QVariant(u"önceki hata"_s);
        *row("error") << 1 << u"R1"_s << u"Bağlantı yok"_s << int(D::efdrmNormal)
                      << int(Y::Bekleniyor) << 1 << QVariant(u"Bağlantı yok"_s);
        *row("error-cut") << 1 << u"R1"_s << QString(300, u'e') << int(D::efdrmNormal)
                          << int(Y::Bekleniyor) << 1 << QVariant(QString(254, u'e'));
        *row("waiting") << 1 << u"R1"_s << QString() << int(D::efdrmBeklemede) << int(Y::Bekleniyor)
                        << 1 << QVariant(u"kuyrukta"_s);
        *row("delivered") << 1 << u"R1"_s << QString() << int(D::efdrmNormal) << int(Y::Bekleniyor)
                          << 3 << QVariant();
        *row("rejected") << 1 << u"R1"_s << QString() << int(D::efdrmGönderildi) << int(Y::Red) << 5
                         << QVariant(y + u"-yanıt"_s);
        *row("accepted") << 1 << u"R1"_s << QString() << int(D::efdrmGönderildi) << int(Y::Kabul)
                         << 6 << QVariant(y + u"-yanıt"_s);
        *row("cancelled") << 1 << u"R1"_s << QString() << int(D::efdrmGönderildi) << int(Y::Iptal)
                          << 7 << QVariant(y + u"-yanıt"_s);
        *row("answer-awaited") << 1 << u"R1"_s << QString() << int(D::efdrmGönderildi)
                               << int(Y::Bekleniyor) << 4 << QVariant(u"teslim edildi"_s);
        *row("earsiv") << 2 << u"R1"_s << QString() << int(D::efdrmBeklemede) << int(Y::Red) << 6
                       << QVariant(u"yanıt"_s);
        *row("earsiv-cancelled") << 2 << u"R1"_s << QString() << int(D::efdrmNormal)
                                 << int(Y::Iptal) << 7 << QVariant(y + u"-yanıt"_s);
    }
}

// The integrator's answer decides the state code and the log; the stored number is kept and the
// day of the query written.
void TestEfSending::statusWrite()
{
    QFETCH(QString, engine);
    QFETCH(int, eDevletDurum);
    QFETCH(QString, entRefNo);
    QFETCH(QString, error);
    QFETCH(int, durum);
    QFETCH(int, yanit);
    QFETCH(int, state);
    QFETCH(QVariant, log);
    VP_PARK_START(fx, engine, m_server->wsdlUrl());
    auto owned = std::make_unique<AnsweringAdapter>();
    AnsweringAdapter &a = *owned;
    // Each text field gets different words, so the stored log shows which field of the answer it
    // was taken from.
    a.answer.HataMesaji = error;
    a.answer.Durum = TEFaturaDurum(durum);
    a.answer.YanitDurumu = TEFaturaYanit(yanit);
    a.answer.YanitTarihi = u"01.04.2024 10:00"_s;
    a.answer.YanitDetayi = u"yanıt"_s;
    a.answer.Aciklama = u"kuyrukta"_s;
    a.answer.GonderimCevabiDetayi = u"teslim edildi"_s;
    fx.ctl->setEntegrator(std::move(owned));
    saveParkInvoice(*fx.c, 1, eDevletDurum);
    // The row starts with an old error, an old query date and a fixed number, so it is visible
    // afterwards which of them the query replaced.
    fx.c->execute(u"UPDATE OTEL_FATURA SET EFATNO = 'DLG2024000000007', EFATURA_ENTREFNO = ?, "
                  u"EFATURA_LOG = 'önceki hata', EFATURA_SONGONTAR = ? WHERE FATID = 1"_s,
        { entRefNo, QDateTime(QDate(2024, 3, 15), QTime(0, 0)) });
    std::unique_ptr<TEFFatura> f = VW_EFATURAOku(*fx.ctl, 1, {}, true);
    // The number in memory is made to differ from the stored one. If the status write copied it
    // into the row, the EFATNO check below would find 99 in place of 7.
    f->EFaturaNo = u"DLG2024000000099"_s;
    QCOMPARE(attempt([&] { vp::QueryOutgoingOne(*fx.ctl, *f, 1); }), QString());
    QCOMPARE(fx.value(u"EFATURADURUM"_s, 1).toInt(), state);
    const QVariant stored = fx.value(u"EFATURA_LOG"_s, 1);
    // NULL and an empty text both read as "" through toString, so nullness is compared first; the
    // delivered case must clear the log to NULL.
    QCOMPARE(stored.isNull(), log.isNull());
    if (!log.isNull())
        QCOMPARE(stored.toString(), log.toString());
    QCOMPARE(fx.value(u"EFATNO"_s, 1).toString(), u"DLG2024000000007"_s);
    // This holds for each row of the table, including the one without a reference, where no answer
    // came in at all.
    QCOMPARE(fx.value(u"EFATURA_SONGONTAR"_s, 1).toDate(), QDate::currentDate());

    // The selection is kept for the list's reload and given back once.
    QCOMPARE(attempt([&] { vp::FaturaSorgula(*fx.ctl, { 1 }); }), QString());
    QCOMPARE(vp::Reselect(*fx.ctl), QList<int> { 1 });
    QCOMPARE(vp::Reselect(*fx.ctl), QList<int>());
}

// A wrong cancel code cancels nothing; a cancelled e-Arşiv invoice is marked 7 with an empty log,
// its stored number kept.
void TestEfSending::cancel()
{
    QFETCH(QString, engine);
    VP_PARK_START(fx, engine, m_server->wsdlUrl());
    saveParkInvoice(*fx.c, 1, 2);
    fx.c->execute(u"UPDATE OTEL_FATURA SET EFATNO = 'DLA2024000000001', EFATURADURUM = 6, "
                  u"EFATURA_ENTREFNO = 'R1', EFATURA_LOG = 'gönderildi' WHERE FATID = 1"_s);
    const QStringList before = fx.snapshot(1);
    fx.ui.password = u"1234"_s;
    // A wrong code is no error to the caller. The refusal is told through the progress dialog, and
    // the row stays as it was.
    QCOMPARE(attempt([&] { vp::efCancelSelected(*fx.ctl, { 1 }); }), QString());
    QCOMPARE(fx.snapshot(1), before);
    QCOMPARE(fx.ctl->Entegrator()->ProgressDialog()->flattened(),
        (QStringList {
            u"İptal Yetkiniz Mevcut Değil(Geçersiz Şifre)"_s, u"İşlem İptal Edildi"_s }));
    // The code is kept sealed like the passwords.
    const QString stored = fx.c->scalar(u"SELECT VALUESTR FROM CONFIG WHERE KEYNAME = ?"_s,
                                   { u"E-Arsiv Iptal Sifresi"_s })
                               .toString();
    // The test never wrote this setting, so the row was stored by the cancel command itself, and
    // already in sealed form.
    QVERIFY2(stored.startsWith(u"ENC1:"_s), qPrintable(stored));

    std::unique_ptr<TEFFatura> f = VW_EFATURAOku(*fx.ctl, 1, {}, true);
    // Called directly to test the marking by itself, without the cancel code and the service. The
    // log becomes an empty string and not NULL, unlike after a delivered status query, so both
    // toString and isNull are checked.
    QCOMPARE(attempt([&] { vp::MarkCancelled(*fx.ctl, *f); }), QString());
    QCOMPARE(fx.value(u"EFATURADURUM"_s, 1).toInt(), 7);
    QCOMPARE(fx.value(u"EFATURA_LOG"_s, 1).toString(), u""_s);
    QVERIFY(!fx.value(u"EFATURA_LOG"_s, 1).isNull());
    QCOMPARE(fx.value(u"EFATNO"_s, 1).toString(), u"DLA2024000000001"_s);
    QCOMPARE(fx.value(u"EFATURA_ENTREFNO"_s, 1).toString(), u"R1"_s);
}

// The counter correction asks the system password; the last number entered plus one is stored.
void TestEfSending::counterCorrection()
{
    QFETCH(QString, engine);
    VP_PARK_START(fx, engine, m_server->wsdlUrl());
    QTemporaryDir data;
    // The order counts: the data folder is set, the connection file is written into it, and the
    // database names are given before the module opens its connection. The system password can be
    // stored only after that.
    vp::setDataFolder(data.path());
    fx.db->writeConnectionFile(data.path());
    TFSDM sdm(fx.ui);
    sdm.setDatabaseNames(fx.db->settings().names);
    sdm.DB.ensureOpen();
    sdm.WriteConfigValue(u"Sistem"_s, u"Sistem Şifresi"_s, u"S1st"_s);

    fx.ui.password = u"yanlış"_s;
    // The year and the last number used, in the order the command asks for them. They are queued
    // already for the attempt with the wrong password, which must not store anything.
    fx.ui.texts = { u"2024"_s, u"41"_s };
    QCOMPARE(attempt([&] { vp::efCorrectCounter(*fx.ctl, sdm, 1); }), QString());
    QVERIFY(fx.counter().isNull());

    fx.ui.password = u"S1st"_s;
    fx.ui.messages.clear();
    // The texts are not queued again, so this works only because the refused attempt left them
    // untouched: the password is asked before the year and the number. The 41 entered is the last
    // number used, so 42 is stored as the next.
    QCOMPARE(attempt([&] { vp::efCorrectCounter(*fx.ctl, sdm, 1); }), QString());
    QCOMPARE(fx.counter().toInt(), 42);
    QCOMPARE(fx.ui.messages, QStringList { u"Yeni eFatura no 42 olarak düzeltildi."_s });

    // The year is valid but the number is a word. The command must stop with its message before it
    // writes, so the counter keeps 42.
    fx.ui.texts = { u"2024"_s, u"kırk"_s };
    QVERIFY(attempt([&] { vp::efCorrectCounter(*fx.ctl, sdm, 1); }).startsWith(u"Geçerli"_s));
    QCOMPARE(fx.counter().toInt(), 42);
}

// The numbers of application responses: the series and year with a counter of their own, the
// first number 1; another series counts from 1 again.
void TestEfSending::responseNumber()
{
    QFETCH(QString, engine);
    VP_PARK_START(fx, engine, m_server->wsdlUrl());
    // Response numbers use the year of the day they are made, not an invoice's year, so the
    // expected values are built from the current date.
    const QString year = QString::number(QDate::currentDate().year());
    QCOMPARE(vp::ResponseNumber(*fx.ctl), u"GIB"_s + year + u"000000001"_s);
    QCOMPARE(vp::ResponseNumber(*fx.ctl), u"GIB"_s + year + u"000000002"_s);
    // Two numbers were given out, so the next is 3. The counter's name contains the series, which
    // is why the change to DLY below starts from 1 without disturbing this one.
    QCOMPARE(fx.counter(u"EFATURAYANIT_GIB"_s + year).toInt(), 3);
    fx.ctl->SetConfigValue(TEFaturaEntegrator::section(), u"Uygulama yaniti prefiks"_s, u"DLY"_s);
    QCOMPARE(vp::ResponseNumber(*fx.ctl), u"DLY"_s + year + u"000000001"_s);
}

int main(int argc, char **argv)
{
    // Decided before any application object is made, because deskMain creates its own and a Qt
    // process may have only one at a time.
    if (qEnvironmentVariableIsSet("VP_EFDESK"))
        return deskMain(argc, argv);
    QCoreApplication app(argc, argv);
    TestEfSending test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

// Through the KocSistem adapter: a sent park invoice keeps the envelope id as its reference; one
// the connector refuses stays unsent with the refusal as its error text.
void TestEfSending::kocSistemRefusalReachesTheInvoice()
{
    QFETCH(QString, engine);
    vp::test::KocSistemServer ks(TEFaturaKocSistem::connectorNamespaceDefault(),
        TEFaturaKocSistem::processNamespaceDefault(),
        TEFaturaKocSistem::dataContractNamespaceDefault(), u"dalgapark"_s, u"Gizli-7421"_s,
        u"dalgapark-arsiv"_s, u"Arsiv-9135"_s);
    QVERIFY(ks.start());
    // The fixture first comes up with the GİB adapter, merely pointed at this server's address.
    // The settings changed below and the second SetupIntegrator put the KocSistem adapter in its
    // place, and the cast confirms the exchange.
    VP_PARK_START(fx, engine, ks.connectorUrl());
    const QString s = TEFaturaEntegrator::section();
    fx.ctl->SetConfigValue(s, u"Entegrator Firmasi"_s, u"kocsistem"_s);
    fx.ctl->SetConfigValue(s, u"Kullanici Adi"_s, u"dalgapark"_s);
    fx.ctl->SetConfigValue(s, u"Parola"_s, u"Gizli-7421"_s);
    QVERIFY(fx.ctl->SetupIntegrator(true));
    QVERIFY(dynamic_cast<TEFaturaKocSistem *>(fx.ctl->Entegrator()));
    saveParkInvoice(*fx.c, 1);
    saveParkInvoice(*fx.c, 2);

    QCOMPARE(attempt([&] { vp::efSendSelected(*fx.ctl, { 1 }); }), QString());
    // The send, then the status query the command makes after it.
    const QList<vp::test::KocSistemServer::Call> calls = ks.calls();
    QVERIFY(!calls.isEmpty());
    const vp::test::KocSistemServer::Call &sent = calls.first();
    QCOMPARE(sent.operation, u"sendDocument"_s);
    QVERIFY2(sent.refusal.isEmpty(), qPrintable(sent.refusal));
    QVERIFY2(sent.moneyMismatches.isEmpty(), qPrintable(sent.moneyMismatches.join(u"; "_s)));
    // The payable amount the service read from the document is the invoice's 100 plus 20 tax, so
    // the totals survived the trip through the adapter's format.
    QCOMPARE(sent.amounts.value(u"LegalMonetaryTotal/PayableAmount"_s), 120.0);
    // The stored reference is the sent file's name without its ending, so the invoice can be
    // matched to its envelope later.
    QCOMPARE(fx.value(u"EFATURA_ENTREFNO"_s, 1).toString() + u".zip"_s,
        sent.fields.value(u"fileName"_s));
    QStringList operations;
    for (const auto &c : calls)
        operations << c.operation;
    // Only the first two calls are compared; the order matters, as the status can be asked for
    // only once the document has been sent.
    QCOMPARE(operations.mid(0, 2), (QStringList { u"sendDocument"_s, u"getDocumentStatus"_s }));
    QVERIFY2(fx.value(u"EFATURADURUM"_s, 1).toInt() != 1,
        qPrintable(fx.value(u"EFATURADURUM"_s, 1).toString() + u" "_s + operations.join(u", "_s)));

    // Only sendDocument is refused, so the other operations of the service keep answering as
    // before.
    ks.setMode(vp::test::KocSistemServer::Mode::Refuse, u"sendDocument"_s);
    QCOMPARE(attempt([&] { vp::efSendSelected(*fx.ctl, { 2 }); }), QString());
    // The refusal is the send's log row; the invoice stays unsent without a reference.
    QCOMPARE(fx.c->scalar(u"SELECT HATAMESAJI FROM EFATURA_LOG WHERE UUID = ? AND ISLEM = ?"_s,
                     { u"3F2504E0-4F89-11D3-9A0C-0305E82C0002"_s, u"FaturaGonder"_s })
                 .toString(),
        u"Zarf reddedildi: alıcı etiketi kayıtlı değil."_s);
    QVERIFY(!fx.value(u"EFATURA_LOG"_s, 2).toString().isEmpty());
    QVERIFY(fx.value(u"EFATURA_ENTREFNO"_s, 2).toString().isEmpty());
    QCOMPARE(fx.value(u"EFATURADURUM"_s, 2).toInt(), 1);
}

#include "tst_efsending.moc"
