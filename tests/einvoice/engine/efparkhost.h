// A park database as the e-invoice controller's host, shared by the tests and benchmarks that
// drive the engine's commands: the controller made as a workstation makes it, on the test
// database's connection, and the park's waiting invoices.
#pragma once

#include "core/tabledefs.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "park/parktables.h"
#include "platform/sql/adoconnectionstring.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/support/testdatabase.h"

#include <QMap>
#include <QStringList>

#include <memory>

namespace vp::test {

using namespace Qt::StringLiterals;

// Puts an e-invoice controller on a park database and feeds it invoices. ParkHost::start creates
// the tables, registers the server built here, creates the controller with the string from adoOf,
// completes the company row, stores the settings and sets up the integrator, and that order
// matters. The server name made here is also the data source in adoOf, so the two always agree.
// Tests then add invoices with saveParkInvoice and read single columns back through
// ParkHost::value.
inline vp::sql::ServerConfig serverOf(const vp::sql::DriverSettings &s)
{
    vp::sql::ServerConfig server;
    server.engine = s.engine;
    server.names = s.names;
    server.serverName = s.engine == vp::sql::Engine::SQLite
        ? s.path
        : u"%1:%2/%3"_s.arg(s.host).arg(s.port).arg(s.serverDatabase);
    return server;
}

inline QString adoOf(const vp::sql::DriverSettings &s, const QString &database)
{
    QString ado = u"Provider=SQLOLEDB.1;Persist Security Info=True;Initial Catalog="_s + database;
    // SQLite needs only the file path. The other form adds the user and password, and its data
    // source reads like localhost:5432/name.
    if (s.engine == vp::sql::Engine::SQLite)
        return ado + u";Data Source="_s + s.path;
    return ado + u";User ID="_s + s.user + u";Password="_s + s.password + u";Data Source="_s
        + serverOf(s).serverName;
}

/// A waiting park e-invoice (2: e-archive invoice) of 100 TL and 20 % VAT (one line), its UUID
/// numbered by `fatId`.
inline void saveParkInvoice(vp::sql::SqlConnection &c, int fatId, int eDevletDurum = 1)
{
    const QDateTime day(QDate(2024, 3, 15), QTime(0, 0));
    // The number is padded to four digits to complete the twelve-digit last group of the UUID: 7
    // gives 0305E82C0007. From 10000 on the group would be too long, so `fatId` should stay
    // between 0 and 9999.
    insertRow(c, u"OTEL_FATURA"_s,
        { { u"FATID"_s, fatId }, { u"FATNO"_s, u"A%1"_s.arg(fatId) }, { u"FISDURUMID"_s, 0 },
            { u"FISTURID"_s, 62 }, { u"CARIID"_s, 7 }, { u"TARIH"_s, day }, { u"SAAT"_s, day },
            { u"VADE"_s, day }, { u"SUBEID"_s, 0 }, { u"EFATURADURUM"_s, 1 },
            { u"EDEVLETDURUM"_s, eDevletDurum }, { u"EFATTURU"_s, 1 },
            { u"UUID"_s, u"3F2504E0-4F89-11D3-9A0C-0305E82C%1"_s.arg(fatId, 4, 10, QChar(u'0')) },
            { u"UNVANI"_s, u"Ege Tur Seyahat Acentası Ltd. Şti."_s },
            { u"ADRES1"_s, u"Cumhuriyet Bulvarı No: 7"_s }, { u"ADRES3"_s, u"Konak/İzmir"_s },
            { u"ULKEKODU"_s, u"Türkiye"_s }, { u"VD"_s, u"Karşıyaka"_s },
            { u"VDNO"_s, u"9876543210"_s }, { u"EMAIL"_s, u"muhasebe@egetur.example"_s },
            { u"EFATURA_PKUTUSU"_s, u"urn:mail:defaultpk@egetur.example"_s },
            { u"DOVIZ"_s, u"TL"_s }, { u"KUR"_s, 1 }, { u"TOPLAM"_s, 100 }, { u"KDV"_s, 20 },
            { u"GTOPLAM"_s, 120 } });
    // The single line carries the same 100 and 20 as the invoice's TOPLAM and KDV, with GTOPLAM
    // 120 as their sum. Change the amounts in both places together.
    insertRow(c, u"OTEL_FATISL"_s,
        { { u"FATID"_s, fatId }, { u"ACIKLAMA"_s, u"Tam gün giriş"_s }, { u"TUTAR"_s, 100 },
            { u"KDV"_s, 20 }, { u"DEPT"_s, u"GIR"_s } });
}

/// Records messages; gives the password it is told to prompts for one.
class ParkInteraction : public RecordingInteraction
{
public:
    QString password;
    bool askPassword(const QString &, QString &typed) override
    {
        typed = password;
        // A password that was never set is null and counts as a cancelled prompt. One set to an
        // empty but non-null string is still given as an answer.
        return !password.isNull();
    }
};

/// The park's database as the controller's host, with the park company and its e-invoice
/// series "DLG", the integrator set up from the settings given.
struct ParkHost
{
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<vp::sql::SqlConnection> c;
    std::unique_ptr<TEFaturaEntegrator> ctl;
    ParkInteraction ui;
    // Last of the members, so it clears the engine's static pointers before `ui`, the controller
    // and the connection are destroyed.
    EngineConnectionsReset reset;

    bool start(const QString &engine, const QMap<QString, QString> &settings, QString *whyNot)
    {
        if (!vp::test::openEfDatabase(engine, db, c, whyNot))
            return false;
        vp::ensureTable(*c, vp::park::tables::otelFatura());
        vp::ensureTable(*c, vp::park::tables::otelFatIsl());
        vp::ensureTable(*c, vp::park::tables::depart());
        c->execute(
            u"CREATE TABLE MUH_HESAP (HESAPID INT NOT NULL PRIMARY KEY, KODU NVARCHAR(50))"_s);
        c->execute(u"CREATE TABLE OTEL (UNVAN NVARCHAR(100), ADRES NVARCHAR(200), VD "
                   u"NVARCHAR(50), VDNO NVARCHAR(20), TSICILNO NVARCHAR(50), MERSISNO "
                   u"NVARCHAR(50), TEL NVARCHAR(20), FAX NVARCHAR(20), EMAIL NVARCHAR(100), WEB "
                   u"NVARCHAR(100), EARSIV_SUBEKODU NVARCHAR(50))"_s);
        insertRow(*c, u"OTEL"_s,
            { { u"UNVAN"_s, u"Dalga Su Parkı Turizm A.Ş."_s }, { u"ADRES"_s, u"Sahil Cad. 12"_s },
                { u"VD"_s, u"Konak"_s }, { u"VDNO"_s, u"1234567890"_s },
                { u"MERSISNO"_s, u"0123456789000015"_s }, { u"TEL"_s, u"0232 000 00 00"_s },
                { u"EMAIL"_s, u"fatura@dalgapark.example"_s } });
        vp::setEfInteraction(&ui);
        // adoOf only builds text, unlike efAdoFor, which also registers the server. The settings
        // must therefore be handed over here, before the controller is created.
        TEFaturaEntegrator::setServer(serverOf(db->settings()));
        ctl.reset(CreateEntegrator(nullptr, nullptr, u"CORVANAV4"_s, QString(),
            adoOf(db->settings(), db->companyDatabase()), nullptr, nullptr, u"-1"_s, u"Stok"_s));
        if (!ctl)
            return false;
        // None of these columns is in the CREATE TABLE for OTEL above, so this update can only
        // work once the controller has been created. Moved before that, it would fail on unknown
        // columns.
        c->execute(u"UPDATE OTEL SET IL = ?, ILCE = ?, EFATURA_GONETIKET = ?, EFATURA_PKUTUSU = "
                   u"?, EFATURA_PREFIKS = ?"_s,
            { u"İzmir"_s, u"Konak"_s, u"urn:mail:defaultgb@dalgapark.example"_s,
                u"urn:mail:defaultpk@dalgapark.example"_s, u"DLG"_s });
        const QString s = TEFaturaEntegrator::section();
        ctl->SetConfigValue(s, u"Entegrator Kullaniliyor"_s, u"1"_s);
        // These can override the switch set just above, and all must be stored before
        // SetupIntegrator runs.
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            ctl->SetConfigValue(s, it.key(), it.value());
        if (!ctl->SetupIntegrator(true))
            return false;
        // Uses the same "-1" the controller was created with, and only after the integrator has
        // been set up successfully.
        ctl->ApplyBranch(u"-1"_s);
        return true;
    }

    QVariant value(const QString &column, int fatId)
    {
        return c->scalar(u"SELECT "_s + column + u" FROM OTEL_FATURA WHERE FATID = ?"_s, { fatId });
    }
};

} // namespace vp::test
