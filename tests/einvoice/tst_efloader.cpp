// The e-invoice views over the park's and the accounting program's invoices, and the loaders that
// read them into documents the UBL-TR writer turns into invoices the official checks accept.
#include "core/tabledefs.h"
#include "core/userinteraction.h"
#include "efvalidation.h"
#include "einvoice/controller/efloader.h"
#include "einvoice/controller/efpublished.h"
#include "einvoice/controller/efupkeep.h"
#include "einvoice/controller/efviews.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "park/parktables.h"
#include "platform/sql/adoconnectionstring.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The smallest adapter that can stand in a controller: it supplies a name and leaves the rest to
// the base class. adapterSetUp registers it so that the controller's settings can pick it, and
// previewOnALentConnection installs it directly so that the check for an adapter is met.
class DenemeAdapter : public TEFaturaEntegratorBase
{
public:
    QString EntegratorAdi() const override { return u"Deneme"_s; }
};

/// Records messages and gives the answer it was told to every question.
class AnsweringInteraction : public vp::test::RecordingInteraction
{
public:
    // Starts as no, so a question a test did not expect is refused instead of letting the load go
    // on.
    bool answer = false;
    // Kept apart from the recorded messages, so checksBeforeSend can tell a question asked (size
    // 1) from a stop without one (size 0).
    QStringList questions;
    bool confirm(const QString &text) override
    {
        questions.append(text);
        return answer;
    }
};

using vp::test::insertRow;

// Midnight of the given date. The tests compare .date() and .time() apart, so a time part shows up
// in the date columns only where a test puts one there.
QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

/// The accounting program's invoice, line, stock and kind tables.
void createAccountingInvoiceTables(vp::sql::SqlConnection &c)
{
    // FATID is a plain key with no numbering of its own, so the tests choose the ids they later
    // look up. HESAPID is not among the columns; the V3 hotel view needs it and hotelViewsV3 adds
    // it. EFATURADURUM is the state the loader reads, 0 when a row gives none.
    c.execute(
        u"CREATE TABLE FATURA (FATID INT NOT NULL PRIMARY KEY, FATNO NVARCHAR(20), TARIH "
        u"DATETIME, SAAT DATETIME, VADE DATETIME, FISTURID INT, TURADI NVARCHAR(20), SUBEID "
        u"INT, CARIID INT, FISHESAPID INT, MODUL INT, FIPTAL INT, FISDURUMID INT, ACIKLAMA "
        u"NVARCHAR(100), EFATURAACIKLAMA NVARCHAR(1200), EFATURAACIKLAMA2 NVARCHAR(250), UUID "
        u"NVARCHAR(38), EFATNO NVARCHAR(16), EFATURADURUM INT NOT NULL DEFAULT 0, "
        u"EDEVLETDURUM INT, EDEVLET_ILETIMYONTEMI NVARCHAR(20), TOPLAM FLOAT, GTOPLAM FLOAT, "
        u"KDV FLOAT, SIND FLOAT, IND1 FLOAT, IND2 FLOAT, IND3 FLOAT, UNVANI NVARCHAR(200), "
        u"ADRES1 NVARCHAR(200), ADRES2 NVARCHAR(200), ADRES3 NVARCHAR(50), VD NVARCHAR(100), "
        u"VDNO NVARCHAR(50), TEL NVARCHAR(20), FAX NVARCHAR(20), EMAIL NVARCHAR(50), WEB "
        u"NVARCHAR(100), EFATURAZARF NVARCHAR(38), EFATURAINDYOK BIT, EFATURA_LOG "
        u"NVARCHAR(255), EFATURA_SONGONTAR DATETIME, EFATURA_ENTREFNO NVARCHAR(100), "
        u"DOVIZKODU NVARCHAR(5), DOVIZKURU FLOAT, EFATTURU INT, EFATURA_CEVAPACK "
        u"NVARCHAR(150), EFATURA_CEVAPTARIHI DATETIME, EFATURA_CEVAPREFNO NVARCHAR(100), "
        u"EFATURA_CEVAP_UUID NVARCHAR(38), EFATURA_CEVAPNO NVARCHAR(20), KDVACIKLAMA "
        u"NVARCHAR(100), KDVSIZLIKKODU NVARCHAR(20), SIPARISNO NVARCHAR(255), SIPARISTARIHI "
        u"DATETIME, IRSALIYENO NVARCHAR(100), IRSALIYETARIHI DATETIME, EFATURA_PKUTUSU "
        u"NVARCHAR(250), EFATURA_KABULREDNOTU NVARCHAR(250), ONLINE BIT NOT NULL DEFAULT 0, "
        u"ONLINE_WEBADRES NVARCHAR(100), ONLINE_ODEMESEKLI NVARCHAR(50), ONLINE_ODEME_TARIHI "
        u"DATETIME, ONLINE_GONDERIM_TARIHI DATETIME, ONLINE_GONDERIM_TASIYANTURU "
        u"NVARCHAR(50), ONLINE_GONDERIM_TASIYANKIMLIKNO NVARCHAR(50), "
        u"ONLINE_GONDERIM_TASIYANADI NVARCHAR(100))"_s);
    // The tax columns hold different things: KDV and KDV2 are rates in percent, TEVKDV is an
    // amount and TEVORAN a ratio as text such as "9/10". The hotel's older ADET and BFIYAT are
    // added by hotelViewsV3, beside FADET and FBFIYAT here.
    c.execute(
        u"CREATE TABLE FATISL (FATISLID INT NOT NULL PRIMARY KEY, FATID INT, STOKID INT, "
        u"ACIKLAMA NVARCHAR(200), FBIRIM NVARCHAR(50), FADET FLOAT, FBFIYAT FLOAT, KDV FLOAT, "
        u"KDV2 FLOAT, SATIRIND FLOAT, SATIRIND2 FLOAT, ARATOPLAM FLOAT, TEVORAN NVARCHAR(5), "
        u"TEVKDV FLOAT, KDVACIKLAMA NVARCHAR(100), KDVSIZLIKKODU NVARCHAR(20), TEVKANUNKODU "
        u"NVARCHAR(20), TEVKANUNACIKLAMA NVARCHAR(200))"_s);
    c.execute(u"CREATE TABLE STOK (STOKID INT NOT NULL PRIMARY KEY, ADI NVARCHAR(100))"_s);
    // ALANTIPI carries the side of the kind. startAccounting fills it with 51 as ALACAK, used by
    // the purchase, and 52 as BORC, used by the sale.
    c.execute(u"CREATE TABLE QMUH_FISTUR (FISTURID INT NOT NULL PRIMARY KEY, ALANTIPI "
              u"NVARCHAR(10))"_s);
}

/// A database as a host of the controller: the park's (program CORVANAV4, the views of the V4
/// build over OTEL_FATURA) or the accounting program's (KVSV4, with or without its ledger).
struct Fixture
{
    // Members are destroyed in reverse order, so the controller goes before the connection and the
    // connection before the database it points into. Keep db first when adding a member that uses
    // the database.
    std::unique_ptr<vp::test::TestDatabase> db;
    std::unique_ptr<vp::sql::SqlConnection> c;
    std::unique_ptr<TEFaturaEntegrator> ctl;
    AnsweringInteraction ui;
    QTemporaryDir keys;
    vp::test::EngineConnectionsReset reset;

    // The part shared by both hosts: a new database, the three tables common to them, the message
    // recorder and the key file. It makes no controller, which lets hotelViewsV3 and
    // controllerUpkeep build an older schema first. A false result leaves db null, and
    // VP_FIXTURE_START reads that as "engine not available".
    bool open(const QString &engine, QString *whyNot)
    {
        db = vp::test::TestDatabase::create(engine, whyNot);
        if (!db)
            return false;
        c = db->connect();
        vp::ensureTable(*c, vp::tables::config());
        vp::ensureTable(*c, vp::tables::sayaclar());
        vp::ensureTable(*c, vp::tables::subeler());
        // Set before a controller exists, so that whatever its set-up says lands in ui.messages,
        // where failures() looks for it.
        vp::setEfInteraction(&ui);
        // The key file lies in the fixture's temporary folder, so passwords sealed in a test
        // depend on no key of the machine.
        vp::setEfSecretKeyFile(keys.filePath(u"efatura.key"_s));
        return true;
    }

    // Builds the park's schema, then the controller, then the company data that needs columns from
    // the controller's upkeep. The order matters: the views are made over tables that must already
    // be there, and the last UPDATE names columns that the CREATE TABLE of OTEL does not have.
    bool startPark(const QString &engine, QString *whyNot)
    {
        if (!open(engine, whyNot))
            return false;
        vp::ensureTable(*c, vp::park::tables::otelFatura());
        vp::ensureTable(*c, vp::park::tables::otelFatIsl());
        vp::ensureTable(*c, vp::park::tables::depart());
        c->execute(
            u"CREATE TABLE MUH_HESAP (HESAPID INT NOT NULL PRIMARY KEY, KODU NVARCHAR(50))"_s);
        // Deliberately without IL, ILCE and EFATURA_GONETIKET, as an older installation has it.
        // The UPDATE after CreateEntegrator would fail if the upkeep did not add them.
        c->execute(u"CREATE TABLE OTEL (UNVAN NVARCHAR(100), ADRES NVARCHAR(200), VD "
                   u"NVARCHAR(50), VDNO NVARCHAR(20), TSICILNO NVARCHAR(50), MERSISNO "
                   u"NVARCHAR(50), TEL NVARCHAR(20), FAX NVARCHAR(20), EMAIL NVARCHAR(100), WEB "
                   u"NVARCHAR(100), EARSIV_SUBEKODU NVARCHAR(50))"_s);
        // The one company row is the seller of the park's invoices: its VDNO comes back as GVDNO
        // in the header view and as GonderenFirma.VergiNosu() in a loaded invoice.
        insertRow(*c, u"OTEL"_s,
            { { u"UNVAN"_s, u"Dalga Su Parkı Turizm A.Ş."_s }, { u"ADRES"_s, u"Sahil Cad. 12"_s },
                { u"VD"_s, u"Konak"_s }, { u"VDNO"_s, u"1234567890"_s },
                { u"TSICILNO"_s, u"123456"_s }, { u"MERSISNO"_s, u"0123456789000015"_s },
                { u"TEL"_s, u"0232 000 00 00"_s }, { u"EMAIL"_s, u"fatura@dalgapark.example"_s },
                { u"WEB"_s, u"https://dalgapark.example"_s } });
        // For the park the accounting connection string is empty and the database goes in as the
        // host's; startAccounting passes the same two arguments the other way round.
        ctl.reset(CreateEntegrator(nullptr, nullptr, u"CORVANAV4"_s, QString(),
            vp::test::efAdoFor(*db), nullptr, nullptr, u"-1"_s, u"Stok"_s));
        // Here db is set but the controller is null, so VP_FIXTURE_START fails the test with the
        // recorded messages instead of skipping it.
        if (!ctl)
            return false;
        // The company's city and sender label, added by the upkeep.
        c->execute(u"UPDATE OTEL SET IL = ?, ILCE = ?, EFATURA_GONETIKET = ?"_s,
            { u"İzmir"_s, u"Konak"_s, u"urn:mail:defaultgb@dalgapark.example"_s });
        return true;
    }

    /// The accounting program's invoice tables; with the ledger, QMUH_FATURA and QMUH_FATISL are
    /// its views over FATURA/FATISL and the accounts of MUH_HESAP, without one the accounts are
    /// KVS_CARI rows and the kinds FATTUR rows.
    bool startAccounting(const QString &engine, bool ledger, QString *whyNot)
    {
        // The invoice tables, the ledger or accounts and the views over them all come before
        // CreateEntegrator, which makes the e-invoice views on top of them. accountingInvoicesLoad
        // checks that the controller's HasAccountingLedger() agrees with the flag given here.
        if (!open(engine, whyNot))
            return false;
        createAccountingInvoiceTables(*c);
        if (ledger) {
            c->execute(u"CREATE TABLE MUH_HESAP (HESAPID INT NOT NULL PRIMARY KEY, KODU "
                       u"NVARCHAR(50), ADI NVARCHAR(200))"_s);
            // The discount adds two columns that may be null: the sale has IND1 10 and no SIND, so
            // INDEKTOPLAM is 10. NTOPLAM is the total less VAT, 228 - 38 = 190. The outer join
            // keeps an invoice whose account has no MUH_HESAP row.
            c->execute(u"CREATE VIEW QMUH_FATURA AS SELECT F.*, M.ADI AS FATUNVANI, "
                       u"ISNULL(F.SIND, 0) + ISNULL(F.IND1, 0) AS INDEKTOPLAM, F.GTOPLAM - F.KDV "
                       u"AS NTOPLAM, F.DOVIZKODU AS DOVIZ FROM FATURA F LEFT OUTER JOIN MUH_HESAP "
                       u"M ON M.HESAPID = F.FISHESAPID"_s);
            // The outer join matters for service lines: their STOKID is -1, which matches no STOK
            // row, and an inner join would drop them from the invoice.
            c->execute(u"CREATE VIEW QMUH_FATISL AS SELECT L.*, S.ADI AS STOKADI, L.ARATOPLAM AS "
                       u"NTUTAR, L.ARATOPLAM AS SATIRNTUTART FROM FATISL L LEFT OUTER JOIN STOK S "
                       u"ON S.STOKID = L.STOKID"_s);
        } else {
            c->execute(u"CREATE TABLE KVS_CARI (CARIID INT NOT NULL PRIMARY KEY, UNVANI "
                       u"NVARCHAR(200))"_s);
            c->execute(u"CREATE TABLE FATTUR (TURADI NVARCHAR(20) NOT NULL PRIMARY KEY)"_s);
            // Without a ledger the line's VAT amount is worked out here from net and rate: 90 * 20
            // / 100.0 = 18 for the sale's second line.
            c->execute(u"CREATE VIEW QKVS_FATISL AS SELECT FATISLID, FADET, FBFIYAT, KDV, "
                       u"ARATOPLAM * KDV / 100.0 AS NSATISKDV, ARATOPLAM AS SATIRNTUTART FROM "
                       u"FATISL"_s);
        }
        // The database goes in as the accounting connection and the host's string stays empty, the
        // reverse of startPark.
        ctl.reset(CreateEntegrator(nullptr, nullptr, u"KVSV4"_s, vp::test::efAdoFor(*db), QString(),
            nullptr, nullptr, u"-1"_s, u"Stok"_s));
        if (!ctl)
            return false;
        // The branch is the company's own side of both invoices. Its tax number is written with
        // blanks, and the loaded invoice must give 1234567890. The two mailboxes differ so that
        // the tests can tell them apart: the sender label is used when the branch sells,
        // EFATURA_PKUTUSU when it buys.
        insertRow(*c, u"SUBELER"_s,
            { { u"SUBEID"_s, 3 }, { u"SUBEKODU"_s, u"SB3"_s },
                { u"YAZUNVANI"_s, u"Dalga Su Parkı Turizm A.Ş."_s }, { u"SUBEVD"_s, u"Konak"_s },
                { u"SUBEVDNO"_s, u"123 456 7890"_s }, { u"ADRES1"_s, u"Sahil Cad. 12"_s },
                { u"IL"_s, u"İzmir"_s }, { u"ILCE"_s, u"Konak"_s },
                { u"EFATURA_GONETIKET"_s, u"urn:mail:defaultgb@dalgapark.example"_s },
                { u"EFATURA_PKUTUSU"_s, u"urn:mail:defaultpk@dalgapark.example"_s } });
        insertRow(*c, u"QMUH_FISTUR"_s, { { u"FISTURID"_s, 51 }, { u"ALANTIPI"_s, u"ALACAK"_s } });
        insertRow(*c, u"QMUH_FISTUR"_s, { { u"FISTURID"_s, 52 }, { u"ALANTIPI"_s, u"BORC"_s } });
        return true;
    }

    /// What the upkeep said beyond its notices of the rows it fills.
    QStringList failures() const
    {
        // A message with "oluşturulacak" in it is a notice of rows about to be filled and is let
        // through; any other text counts as a failure. The list covers everything recorded so far,
        // so it is meant to be asked right after a set-up step.
        QStringList failures;
        for (const QString &m : ui.messages) {
            if (!m.contains(u"oluşturulacak"_s))
                failures << m;
        }
        return failures;
    }
};

// A macro because QSKIP and QFAIL return from the function they stand in, which has to be the test
// itself. The call is pasted behind "fx." and may name the macro's own whyNot. A null db skips the
// test, except where CI is "true"; a failure after the database was made fails it everywhere, with
// the recorded messages added because whyNot may then be empty.
#define VP_FIXTURE_START(fx, call)                                                                 \
    Fixture fx;                                                                                    \
    {                                                                                              \
        QString whyNot;                                                                            \
        if (!fx.call) {                                                                            \
            if (!fx.db && qEnvironmentVariable("CI") != QLatin1String("true"))                     \
                QSKIP(qPrintable(whyNot));                                                         \
            QFAIL(qPrintable(whyNot + fx.ui.messages.join(u'\n')));                                \
        }                                                                                          \
        QVERIFY2(fx.failures().isEmpty(), qPrintable(fx.failures().join(u'\n')));                  \
    }

/// A park invoice as the invoice screen saves it: totals of the lines after the discount, the VAT
/// of a withholding line net of what is withheld.
struct ParkInvoice
{
    // Column names to values, inserted as they stand; a column left out of the map keeps the
    // table's default or null.
    QVariantMap header;
    QList<QVariantMap> lines;
};

// A complete invoice that loads as it is; tests override single columns with insert(), which
// replaces the value of a key already there. The id is padded to four digits at the end of the
// UUID, so 1 gives ...82C0001; an id above 9999 would make the UUID too long. SUBEID 0 stands for
// no branch and comes out of the view as -1.
QVariantMap parkHeader(int fatId, const QString &eFatNo)
{
    return { { u"FATID"_s, fatId }, { u"FATNO"_s, u"A%1"_s.arg(fatId) }, { u"FISDURUMID"_s, 0 },
        { u"FISTURID"_s, 62 }, { u"CARIID"_s, 7 }, { u"TARIH"_s, day(2024, 3, 15) },
        { u"SAAT"_s, QDateTime(QDate(2024, 3, 15), QTime(14, 5)) }, { u"VADE"_s, day(2024, 4, 15) },
        { u"SUBEID"_s, 0 }, { u"EFATURADURUM"_s, 1 }, { u"EDEVLETDURUM"_s, 1 },
        { u"EFATTURU"_s, 0 }, { u"EFATNO"_s, eFatNo },
        { u"UUID"_s, u"3F2504E0-4F89-11D3-9A0C-0305E82C%1"_s.arg(fatId, 4, 10, QChar(u'0')) },
        { u"UNVANI"_s, u"Ege Tur Seyahat Acentası Ltd. Şti."_s },
        { u"ADRES1"_s, u"Cumhuriyet Bulvarı No: 7"_s }, { u"ADRES2"_s, u"Alsancak"_s },
        { u"ADRES3"_s, u"Konak/İzmir"_s }, { u"ULKEKODU"_s, u"Türkiye"_s },
        { u"VD"_s, u"Karşıyaka"_s }, { u"VDNO"_s, u"9876543210"_s },
        { u"EMAIL"_s, u"muhasebe@egetur.example"_s },
        { u"EFATURA_PKUTUSU"_s, u"urn:mail:defaultpk@egetur.example"_s }, { u"DOVIZ"_s, u"TL"_s },
        { u"KUR"_s, 1 } };
}

// TUTAR is the amount before the invoice's discount and KDV the rate in percent, not an amount.
// The department GIR matters just to summarisedLines, which overrides it for the spending lines.
QVariantMap parkLine(int fatId, const QString &name, double tutar, double kdv)
{
    return { { u"FATID"_s, fatId }, { u"ACIKLAMA"_s, name }, { u"TUTAR"_s, tutar },
        { u"KDV"_s, kdv }, { u"DEPT"_s, u"GIR"_s } };
}

// Header and lines are tied by the FATID each of them carries; nothing here checks that they
// agree, so the case must use one id for all.
void saveParkInvoice(vp::sql::SqlConnection &c, const ParkInvoice &inv)
{
    insertRow(c, u"OTEL_FATURA"_s, inv.header);
    for (const QVariantMap &line : inv.lines)
        insertRow(c, u"OTEL_FATISL"_s, line);
}

// One row of the park test: how to build the invoice, what the loaded document must hold, and
// whether it is checked as an e-archive invoice. The test calls make more than once, so it has to
// return the same values each time.
struct ParkCase
{
    // Used as the test row's name and, through checkOfficial, as part of a file name.
    const char *name;
    std::function<ParkInvoice()> make;
    // The QCOMPAREs inside return from this function alone, so the caller must ask
    // QTest::currentTestFailed() afterwards.
    std::function<void(const TEFFatura &)> check;
    bool eArsiv = false;
};

// Built once and kept for the whole run, so the reference a test holds to one case stays valid and
// the index stored in a data row keeps its meaning.
const QList<ParkCase> &parkCases()
{
    static const QList<ParkCase> cases {
        { "lira company discounted",
            [] {
                ParkInvoice p;
                p.header = parkHeader(1, u"PRK2024000000001"_s);
                // The discount is 15 of 150, so every line shrinks to nine tenths: 100 becomes 90
                // with 18 VAT, 50 becomes 45 with 4.5 VAT, which gives the 22.5 and 135 + 22.5 =
                // 157.5 stored here. EFATURAACIKLAMA2 holds three name=value lines; the one
                // without a name and the one without a value must be dropped, leaving MUSTERINO
                // alone.
                p.header.insert({ { u"EFATTURU"_s, 1 }, { u"TOPLAM"_s, 150 }, { u"INDTUTAR"_s, 15 },
                    { u"KDV"_s, 22.5 }, { u"GTOPLAM"_s, 157.5 },
                    { u"ACIKLAMA"_s, u"Grup girişi"_s }, { u"ODEMESEKLI"_s, u"Nakit"_s },
                    { u"EFATURAACIKLAMA2"_s, u"MUSTERINO=4711\r\n=yalnız değer\r\nADSIZ="_s },
                    { u"SIPARISNO"_s, u"SP-117"_s } });
                p.lines = { parkLine(1, u"Tam gün giriş"_s, 100, 20),
                    parkLine(1, u"Havlu kiralama"_s, 50, 10) };
                return p;
            },
            [](const TEFFatura &f) {
                QCOMPARE(f.FatId, 1);
                // The seller is the company row, not a branch, so the saved SUBEID 0 arrives as
                // -1. branchSellerAndTestNumbers shows the other case.
                QCOMPARE(f.SubeId, -1);
                QCOMPARE(f.Yon, TEFaturaYon::GIDEN);
                QCOMPARE(f.FaturaTuru, TEFFaturaTur::TICARIFATURA);
                QCOMPARE(f.FaturaTipi, TEFFaturaTip::SATIS);
                QCOMPARE(f.EFaturaNo, u"PRK2024000000001"_s);
                QCOMPARE(f.FaturaNo, u"A1"_s);
                QCOMPARE(f.UUID(), u"3F2504E0-4F89-11D3-9A0C-0305E82C0001"_s);
                QCOMPARE(f.Tarih.date(), QDate(2024, 3, 15));
                QCOMPARE(f.Saat.time(), QTime(14, 5));
                QCOMPARE(f.Vade.date(), QDate(2024, 4, 15));
                QCOMPARE(f.SiparisNo, u"SP-117"_s);
                // The row says "TL" and the document needs the code TRL. A lira invoice carries no
                // rate, so the saved KUR 1 must come out as 0.
                QCOMPARE(f.DovizKodu(), u"TRL"_s);
                QCOMPARE(f.DovizKuru, 0.0);
                QCOMPARE(f.Toplam, 150.0);
                QCOMPARE(f.Indirim, 15.0);
                QCOMPARE(f.KdvTutar, 22.5);
                QCOMPARE(f.GenelToplam, 157.5);
                QCOMPARE(f.NetToplam, 135.0);
                // The payment form comes first, then the note, joined by a line break;
                // parkViewRules goes through all the combinations.
                QCOMPARE(f.Aciklama, u"Nakit\r\nGrup girişi"_s);
                QCOMPARE(f.AliciFirma.Unvani, u"Ege Tur Seyahat Acentası Ltd. Şti."_s);
                QCOMPARE(f.AliciFirma.VergiNosu(), u"9876543210"_s);
                QCOMPARE(f.AliciFirma.VergiDairesi, u"Karşıyaka"_s);
                QCOMPARE(f.AliciFirma.Cadde, u"Cumhuriyet Bulvarı No: 7"_s);
                // ADRES2 "Alsancak" and the part of ADRES3 "Konak/İzmir" before the slash together
                // make the district; the part after the slash is the city.
                QCOMPARE(f.AliciFirma.Ilce, u"Alsancak Konak"_s);
                QCOMPARE(f.AliciFirma.Sehir, u"İzmir"_s);
                QCOMPARE(f.AliciFirma.Ulke, u"Türkiye"_s);
                QCOMPARE(f.AliciFirma.PostaKutusu, u"urn:mail:defaultpk@egetur.example"_s);
                QCOMPARE(f.AliciFirma.FirmaOzelListesi.size(), 1);
                QCOMPARE(f.AliciFirma.FirmaOzelListesi[0].schemeID, u"MUSTERINO"_s);
                QCOMPARE(f.AliciFirma.FirmaOzelListesi[0].Value, u"4711"_s);
                QCOMPARE(f.GonderenFirma.Unvani, u"Dalga Su Parkı Turizm A.Ş."_s);
                QCOMPARE(f.GonderenFirma.VergiNosu(), u"1234567890"_s);
                QCOMPARE(f.GonderenFirma.Sehir, u"İzmir"_s);
                QCOMPARE(f.GonderenFirma.Ilce, u"Konak"_s);
                QCOMPARE(f.GonderenFirma.Ulke, u"Türkiye"_s);
                QCOMPARE(f.GonderenFirma.Cadde, u"Sahil Cad. 12"_s);
                QCOMPARE(f.GonderenFirma.MersisNo, u"0123456789000015"_s);
                QCOMPARE(f.GonderenFirma.PostaKutusu, u"urn:mail:defaultgb@dalgapark.example"_s);
                QCOMPARE(f.FaturaDetaylari().size(), 2);
                const TEFFaturaDetay &l = f.FaturaDetaylari()[0];
                QCOMPARE(l.UrunAdi, u"Tam gün giriş"_s);
                QCOMPARE(l.Adet, 1.0);
                QCOMPARE(l.BirimKodu(), u"NIU"_s);
                QCOMPARE(l.BirimFiyat, 100.0);
                // The line's share of the invoice discount is already taken off here, 100 * 0.9,
                // while BirimFiyat keeps 100. IndirimOran therefore stays 0; a ratio as well would
                // count the discount twice.
                QCOMPARE(l.AraToplam, 90.0);
                QCOMPARE(l.IndirimOran, 0.0);
                QCOMPARE(l.KdvOran, 20.0);
                QCOMPARE(l.KdvTutar, 18.0);
                QCOMPARE(l.KdvDagilim.size(), 1);
                QCOMPARE(l.KdvDagilim[0].Kodu, u"0015"_s);
                QCOMPARE(l.KdvDagilim[0].Tutar, 90.0);
                QCOMPARE(f.FaturaDetaylari()[1].AraToplam, 45.0);
                QCOMPARE(f.FaturaDetaylari()[1].KdvTutar, 4.5);
            } },
        { "euro person e-archive online",
            [] {
                ParkInvoice p;
                p.header = parkHeader(2, u"PRA2024000000001"_s);
                // Covers what e-archive changes: EDEVLETDURUM 2 outranks EFATTURU 1, which alone
                // would give TICARIFATURA. The buyer is a person with an eleven-digit number, no
                // tax office and no mailbox. ADRES3 "Bursa/" has nothing behind the slash, so the
                // city is empty, and "Nilüfer-Merkez" is cut at the dash.
                p.header.insert({ { u"EDEVLETDURUM"_s, 2 }, { u"EFATTURU"_s, 1 },
                    { u"EDEVLET_ILETIMYONTEMI"_s, u"MAIL"_s }, { u"DOVIZ"_s, u"EUR"_s },
                    { u"KUR"_s, 35.5 }, { u"TOPLAM"_s, 1000 }, { u"KDV"_s, 200 },
                    { u"GTOPLAM"_s, 1200 }, { u"UNVANI"_s, u"Ayşe Nur Yılmaz"_s },
                    { u"VDNO"_s, u"12345678901"_s }, { u"VD"_s, QVariant() },
                    { u"EFATURA_PKUTUSU"_s, QVariant() }, { u"ADRES3"_s, u"Bursa/"_s },
                    { u"ADRES2"_s, u"Nilüfer-Merkez"_s }, { u"ONLINE"_s, 1 },
                    { u"ONLINE_WEBADRES"_s, u"https://dalgapark.example"_s },
                    { u"ONLINE_ODEMESEKLI"_s, u"KREDIKARTI/BANKAKARTI"_s },
                    { u"ONLINE_GONDERIM_TARIHI"_s, day(2024, 3, 16) } });
                p.lines = { parkLine(2, u"Yıllık abonelik"_s, 1000, 20) };
                return p;
            },
            [](const TEFFatura &f) {
                QCOMPARE(f.EDevletDurum, 2);
                QCOMPARE(f.FaturaTuru, TEFFaturaTur::EARSIVFATURA);
                QCOMPARE(f.IletimYontemi, u"MAIL"_s);
                QCOMPARE(f.DovizKuru, 35.5);
                // The amounts of a park invoice are in lira even when its currency is EUR; the
                // rate is kept in DovizKuru and the foreign total appears in the note.
                QCOMPARE(f.DovizKodu(), u"TRL"_s);
                QVERIFY(f.Online);
                // The row gives no payment date, so the invoice's own date, 15 March, takes its
                // place, here and in the note below.
                QCOMPARE(f.ONLINE_ODEME_TARIHI.date(), QDate(2024, 3, 15));
                QCOMPARE(f.ONLINE_GONDERIM_TARIHI.date(), QDate(2024, 3, 16));
                // The foreign total is 1200 / 35.5 = 33.80, written with a decimal comma. There is
                // no note of the invoice itself, which leaves the empty line between the rate and
                // the online sale's details.
                QCOMPARE(f.Aciklama,
                    u" DÖVİZ KURU:35,5 DÖVİZ TOPLAMI: 33,80 EUR\r\n\r\nWeb "
                    u"Adresi:https://dalgapark.example\r\nÖdeme "
                    u"Şekli:KREDIKARTI/BANKAKARTI\r\nÖdeme "
                    u"Tarihi:15.03.2024\r\nGönderim Tarihi:16.03.2024"_s);
                QCOMPARE(f.AliciFirma.VergiNosu(), u"12345678901"_s);
                QCOMPARE(f.AliciFirma.Ilce, u"Nilüfer"_s);
                QCOMPARE(f.AliciFirma.Sehir, u""_s);
            },
            true },
        { "exempt with a zero total",
            [] {
                ParkInvoice p;
                p.header = parkHeader(3, u"PRK2024000000003"_s);
                // A discount over a zero total: the lines keep their amounts.
                p.header.insert({ { u"TOPLAM"_s, 0 }, { u"INDTUTAR"_s, 5 }, { u"KDV"_s, 0 },
                    { u"GTOPLAM"_s, 3000 }, { u"KDVSIZLIKKODU"_s, u"350"_s },
                    { u"KDVACIKLAMA"_s, u"Diğer İstisnalar"_s } });
                // With a total of 0 there is no ratio to spread the discount of 5 by, so this
                // amount must come out as 3000, neither zero nor an error from dividing by zero.
                QVariantMap line = parkLine(3, u"Okul grubu girişi"_s, 3000, 0);
                // The exemption stands on both the header and the line, because the check reads it
                // from both; the code makes the invoice ISTISNA.
                line.insert({ { u"KDVSIZLIKKODU"_s, u"350"_s },
                    { u"KDVACIKLAMA"_s, u"Diğer İstisnalar"_s } });
                p.lines = { line };
                return p;
            },
            [](const TEFFatura &f) {
                QCOMPARE(f.FaturaTipi, TEFFaturaTip::ISTISNA);
                QCOMPARE(f.KdvsizlikKodu, u"350"_s);
                const TEFFaturaDetay &l = f.FaturaDetaylari()[0];
                QCOMPARE(l.AraToplam, 3000.0);
                QCOMPARE(l.KdvOran, 0.0);
                QCOMPARE(l.KdvsizlikKodu, u"350"_s);
                QCOMPARE(l.KdvDagilim[0].KdvsizlikNedeni, u"Diğer İstisnalar"_s);
            } },
        { "withholding",
            [] {
                ParkInvoice p;
                p.header = parkHeader(4, u"PRK2024000000004"_s);
                // The header stores VAT net of what is withheld: 20% of 10000 is 2000, of which
                // 90% or 1800 is withheld, leaving 200 and a total of 10200.
                p.header.insert({ { u"EFATTURU"_s, 1 }, { u"TOPLAM"_s, 10000 }, { u"KDV"_s, 200 },
                    { u"GTOPLAM"_s, 10200 } });
                QVariantMap line = parkLine(4, u"Temizlik hizmeti"_s, 10000, 20);
                line.insert({ { u"TEVKIFATORANI"_s, 90 }, { u"TEVKANUNKODU"_s, u"602"_s },
                    { u"TEVKANUNACIKLAMA"_s, u"Etüt, plan-proje, danışmanlık"_s } });
                p.lines = { line };
                return p;
            },
            [](const TEFFatura &f) {
                QCOMPARE(f.FaturaTipi, TEFFaturaTip::TEVKIFAT);
                QCOMPARE(f.TevkifatTutar, 1800.0);
                QCOMPARE(f.NetToplam, 10000.0);
                const TEFFaturaDetay &l = f.FaturaDetaylari()[0];
                // The line gives the full VAT of 2000 again, although the header was saved with
                // 200. The withheld part becomes a second share whose base is the VAT itself:
                // Tutar 2000, KdvTutar 1800.
                QCOMPARE(l.KdvTutar, 2000.0);
                QCOMPARE(l.TevkifatOran, 90.0);
                QCOMPARE(l.KdvDagilim.size(), 2);
                QCOMPARE(l.KdvDagilim[1].Tevkifat, 1);
                QCOMPARE(l.KdvDagilim[1].Kodu, u"602"_s);
                QCOMPARE(l.KdvDagilim[1].KdvTutar, 1800.0);
                QCOMPARE(l.KdvDagilim[1].Tutar, 2000.0);
            } },
    };
    return cases;
}

// Serves both schemas: CARIID and FISHESAPID hold the same 5, so the buyer is found as an account
// or in the ledger. The e-invoice number pads the id to nine digits, 10 giving KVS2024000000010,
// exactly the 16 characters the EFATNO column takes. The kind is given as a number and as a name,
// because the views differ in which one they read.
QVariantMap accountingHeader(int fatId, int fisTurId, const QString &turAdi)
{
    return { { u"FATID"_s, fatId }, { u"FATNO"_s, u"K%1"_s.arg(fatId) },
        { u"TARIH"_s, day(2024, 3, 15) },
        { u"SAAT"_s, QDateTime(QDate(2024, 3, 15), QTime(9, 30)) }, { u"FISTURID"_s, fisTurId },
        { u"TURADI"_s, turAdi }, { u"SUBEID"_s, 3 }, { u"CARIID"_s, 5 }, { u"FISHESAPID"_s, 5 },
        { u"MODUL"_s, 0 }, { u"FIPTAL"_s, 0 }, { u"FISDURUMID"_s, 0 }, { u"EFATURADURUM"_s, 1 },
        { u"EDEVLETDURUM"_s, 1 }, { u"EFATTURU"_s, 1 },
        { u"EFATNO"_s, u"KVS2024%1"_s.arg(fatId, 9, 10, QChar(u'0')) },
        { u"UUID"_s, u"7A2504E0-4F89-11D3-9A0C-0305E82C%1"_s.arg(fatId, 4, 10, QChar(u'0')) },
        { u"DOVIZKODU"_s, u"TL"_s }, { u"DOVIZKURU"_s, 0 }, { u"EFATURAINDYOK"_s, 0 } };
}

// STOKID -1 means a line without stock, whose name is then ACIKLAMA. net is what remains after the
// line's discount and is given apart from adet * price, so a test can make the two differ; kdv is
// a rate.
QVariantMap accountingLine(
    int id, int fatId, const QString &name, double adet, double price, double net, double kdv)
{
    return { { u"FATISLID"_s, id }, { u"FATID"_s, fatId }, { u"STOKID"_s, -1 },
        { u"ACIKLAMA"_s, name }, { u"FBIRIM"_s, u"ADET"_s }, { u"FADET"_s, adet },
        { u"FBFIYAT"_s, price }, { u"ARATOPLAM"_s, net }, { u"KDV"_s, kdv }, { u"KDV2"_s, 0 } };
}

/// A sale to a company with a stock line and a discounted service line, and a purchase with the
/// special communication tax, withholding, a zero quantity and a free line.
void saveAccountingInvoices(vp::sql::SqlConnection &c, bool ledger)
{
    const QString buyer = u"Ege Tur Seyahat Acentası Ltd. Şti."_s;
    const QString supplier = u"Toptan Havlu Tekstil Ltd. Şti."_s;
    // Both branches use the ids 5 and 6 for buyer and supplier, so the invoices below need no
    // difference between the schemas.
    if (ledger) {
        insertRow(c, u"MUH_HESAP"_s,
            { { u"HESAPID"_s, 5 }, { u"KODU"_s, u"120.001"_s }, { u"ADI"_s, buyer } });
        insertRow(c, u"MUH_HESAP"_s,
            { { u"HESAPID"_s, 6 }, { u"KODU"_s, u"320.001"_s }, { u"ADI"_s, supplier } });
    } else {
        insertRow(c, u"KVS_CARI"_s, { { u"CARIID"_s, 5 }, { u"UNVANI"_s, buyer } });
        insertRow(c, u"KVS_CARI"_s, { { u"CARIID"_s, 6 }, { u"UNVANI"_s, supplier } });
        insertRow(c, u"FATTUR"_s, { { u"TURADI"_s, u"SATIŞ"_s } });
        insertRow(c, u"FATTUR"_s, { { u"TURADI"_s, u"ALIŞ"_s } });
    }
    insertRow(c, u"STOK"_s, { { u"STOKID"_s, 1 }, { u"ADI"_s, u"Havlu"_s } });

    // The totals follow from the two lines: net 100 + 90 = 190, which is 200 less the discount of
    // 10; VAT 20 + 18 = 38; together 228.
    QVariantMap sale = accountingHeader(10, 52, u"SATIŞ"_s);
    sale.insert({ { u"UNVANI"_s, buyer }, { u"ADRES1"_s, u"Cumhuriyet Bulvarı No: 7"_s },
        { u"ADRES2"_s, u"Kadıköy/İstanbul"_s }, { u"VD"_s, u"Kadıköy"_s },
        { u"VDNO"_s, u"9876543210"_s }, { u"EMAIL"_s, u"muhasebe@egetur.example"_s },
        { u"EFATURA_PKUTUSU"_s, u"urn:mail:defaultpk@egetur.example"_s }, { u"TOPLAM"_s, 200 },
        { u"IND1"_s, 10 }, { u"KDV"_s, 38 }, { u"GTOPLAM"_s, 228 },
        { u"ACIKLAMA"_s, u"Sezon siparişi"_s },
        { u"EFATURAACIKLAMA2"_s, u"MUSTERINO=120.001"_s } });
    insertRow(c, u"FATURA"_s, sale);
    // A quantity of 0 and the text "kalem" are there to be replaced: the loader must give a
    // quantity of 1 and, since STOKID is set to 1 next, the stock's name "Havlu".
    QVariantMap stock = accountingLine(1, 10, u"kalem"_s, 0, 100, 100, 20);
    stock[u"STOKID"_s] = 1;
    insertRow(c, u"FATISL"_s, stock);
    // Gross is 2 * 50 = 100 against a net of 90, so the loaded line must show a discount of 10
    // percent.
    QVariantMap boxes = accountingLine(2, 10, u"Dolap kiralama"_s, 2, 50, 90, 20);
    // A unit that has to go through the unit table, "kutu" becoming BX;
    // missingInvoiceCurrencyOrUnit uses one that has no entry there.
    boxes[u"FBIRIM"_s] = u"kutu"_s;
    insertRow(c, u"FATISL"_s, boxes);

    QVariantMap purchase = accountingHeader(11, 51, u"ALIŞ"_s);
    // The supplier 6 replaces the default account 5. State 6 loads as an accepted invoice together
    // with its answer, whose UUID is stored in braces and must come back without them. The total
    // is 100 + 18 VAT + 7.5 special communication tax = 125.5.
    purchase.insert({ { u"FISHESAPID"_s, 6 }, { u"CARIID"_s, 6 }, { u"UNVANI"_s, supplier },
        { u"ADRES1"_s, u"Organize Sanayi 3. Cad."_s }, { u"VD"_s, u"Bursa"_s },
        { u"VDNO"_s, u"1111111111"_s }, { u"EFATURADURUM"_s, 6 },
        { u"EFATURA_CEVAPNO"_s, u"GIB2024000000007"_s },
        { u"EFATURA_CEVAP_UUID"_s, u"{5B0C9D2E-6A4F-4E0B-8C7D-1F2E3A4B5C6D}"_s },
        { u"TOPLAM"_s, 100 }, { u"KDV"_s, 18 }, { u"GTOPLAM"_s, 125.5 } });
    insertRow(c, u"FATURA"_s, purchase);
    QVariantMap taxed = accountingLine(3, 11, u"Havlu balya"_s, 0, 100, 100, 18);
    // TEVKDV 18 and TEVORAN "9/10" disagree on purpose: 18 of 18 is 100 percent, 9/10 is 90
    // percent or 16.2. The loaded ratio thus shows which of the two columns a schema's view used.
    taxed.insert({ { u"KDV2"_s, 7.5 }, { u"TEVKDV"_s, 18 }, { u"TEVORAN"_s, u"9/10"_s },
        { u"TEVKANUNKODU"_s, u"627"_s }, { u"TEVKANUNACIKLAMA"_s, u"Demir-Çelik"_s } });
    insertRow(c, u"FATISL"_s, taxed);
    // Price and net are both 0, so the discount ratio would divide by zero if the loader did not
    // guard it.
    insertRow(c, u"FATISL"_s, accountingLine(4, 11, u"Numune"_s, 1, 0, 0, 18));
    // This table is made by neither createAccountingInvoiceTables nor startAccounting; it comes
    // with the controller's set-up, so these rows can be inserted only once the fixture has
    // started.
    insertRow(c, u"FATURAIRSALIYE"_s,
        { { u"FATIRSID"_s, 1 }, { u"FATID"_s, 11 }, { u"IRSALIYENO"_s, u"IRS-1"_s },
            { u"IRSALIYETARIHI"_s, day(2024, 3, 12) } });
    insertRow(c, u"FATURAIRSALIYE"_s,
        { { u"FATIRSID"_s, 2 }, { u"FATID"_s, 11 }, { u"IRSALIYENO"_s, u"IRS-2"_s },
            { u"IRSALIYETARIHI"_s, day(2024, 3, 13) } });
}

} // namespace

// Each test runs per engine on a database of its own, except defaultStyleSheets, which needs none.
// The packages of the official checks are shared by all tests and prepared once.
class TestEfLoader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void parkInvoiceLoadsAndPasses_data();
    void parkInvoiceLoadsAndPasses();
    void accountingInvoicesLoad_data();
    void accountingInvoicesLoad();
    void parkViewRules_data() { vp::test::engineRows("rules"); }
    void parkViewRules();
    void summarisedLines_data() { vp::test::engineRows("summarised"); }
    void summarisedLines();
    void hotelViewsV3_data() { vp::test::engineRows("v3"); }
    void hotelViewsV3();
    void accountingFindByUuid_data() { vp::test::engineRows("find"); }
    void accountingFindByUuid();
    void accountingViewsV3_data() { accountingInvoicesLoad_data(); }
    void accountingViewsV3();
    void missingInvoiceCurrencyOrUnit_data() { vp::test::engineRows("missing"); }
    void missingInvoiceCurrencyOrUnit();
    void checksBeforeSend_data();
    void checksBeforeSend();
    void branchSellerAndTestNumbers_data() { vp::test::engineRows("branch"); }
    void branchSellerAndTestNumbers();
    void adapterSetUp_data() { vp::test::engineRows("adapter"); }
    void adapterSetUp();
    void controllerUpkeep_data() { vp::test::engineRows("upkeep"); }
    void controllerUpkeep();
    void defaultStyleSheets();
    void previewOnALentConnection_data() { vp::test::engineRows("preview"); }
    void previewOnALentConnection();

private:
    // Sends a loaded invoice through the schema and then the Schematron rules. A failure returns
    // from this helper alone, so a caller with more to do has to ask QTest::currentTestFailed().
    void checkOfficial(const TEFFatura &f, bool eArsiv);

    vp::test::EfPackages m_packages;
    // False lets the loader's own comparisons run without the official packages; checkOfficial
    // then warns and returns.
    bool m_checks = false;
    QString m_noChecks;
};

void TestEfLoader::initTestCase()
{
    // Where CI is "true" the official checks may not drop out unnoticed, so packages that cannot
    // be prepared fail the whole run. Elsewhere the reason is kept for the warning.
    m_checks = m_packages.prepare(&m_noChecks);
    if (!m_checks && qEnvironmentVariable("CI") == u"true")
        QFAIL(qPrintable(m_noChecks));
}

void TestEfLoader::checkOfficial(const TEFFatura &f, bool eArsiv)
{
    if (!m_checks) {
        qWarning("official checks skipped: %s", qPrintable(m_noChecks));
        return;
    }
    // The row's name becomes the file name. Slashes and blanks turn into dashes, since a slash
    // would point into a folder that does not exist.
    QString name = QString::fromLatin1(QTest::currentDataTag());
    name.replace(u'/', u'-').replace(u' ', u'-');
    const QString file = m_packages.workFolder() + u'/' + name + u".xml"_s;
    // The schema wants an element inside ExtensionContent, where the signature of a sent invoice
    // goes. The unsigned document has it empty, so an empty test element is put in; the
    // replacement takes effect only while the writer spells the empty tag exactly like this.
    QByteArray signedDoc = f.UblDocument(true, eArsiv).toUtf8();
    signedDoc.replace("<ext:ExtensionContent/>",
        "<ext:ExtensionContent><sig:Signature "
        "xmlns:sig=\"urn:test:signature\"/></ext:ExtensionContent>");
    {
        // The inner block closes the file, and with it writes out the buffer, before the checker
        // opens it by name.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(signedDoc);
    }
    const vp::test::CheckResult xsd = m_packages.checkXsd(file);
    QVERIFY2(xsd.passed, qPrintable(xsd.output));
    {
        // Overwrites the same file with the document without the signature element, which is the
        // form the Schematron check gets.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(f.UblDocument(false, eArsiv).toUtf8());
    }
    // E-archive invoices are checked under their own profile; an empty name selects the ordinary
    // one.
    const vp::test::CheckResult sch
        = m_packages.checkSchematron(file, eArsiv ? u"earchive"_s : QString());
    // Asked before passed, so a checker that could not run is reported as that and not as a faulty
    // invoice.
    QVERIFY2(sch.ran, qPrintable(sch.output));
    QVERIFY2(sch.passed, qPrintable(sch.output));
}

void TestEfLoader::parkInvoiceLoadsAndPasses_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<int>("index");
    // Every engine gets every case. The row carries just the index, since the functions of a
    // ParkCase are not a type the data table knows.
    for (const QString &e : vp::test::testEngines()) {
        for (int i = 0; i < parkCases().size(); ++i)
            vp::test::newEngineRow(e, parkCases()[i].name) << i;
    }
}

void TestEfLoader::parkInvoiceLoadsAndPasses()
{
    QFETCH(QString, engine);
    QFETCH(int, index);
    const ParkCase &pc = parkCases()[index];
    VP_FIXTURE_START(fx, startPark(engine, &whyNot));
    saveParkInvoice(*fx.c, pc.make());
    std::unique_ptr<TEFFatura> f;
    try {
        // The last argument asks for an exception when the invoice is not there; with false the
        // loader returns null, as missingInvoiceCurrencyOrUnit shows. The errors are caught so
        // that the test log shows their text.
        f = VW_EFATURAOku(*fx.ctl, pc.make().header.value(u"FATID"_s).toInt(), {}, true);
    } catch (const vp::EfError &e) {
        QFAIL(qPrintable(e.message()));
    } catch (const vp::sql::SqlError &e) {
        QFAIL(qPrintable(e.message()));
    }
    QVERIFY(f);
    pc.check(*f);
    // A failed comparison in check has only left the lambda. Without this the official checks
    // would run on a document already known to be wrong.
    if (QTest::currentTestFailed())
        return;
    checkOfficial(*f, pc.eArsiv);
}

void TestEfLoader::accountingInvoicesLoad_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<bool>("ledger");
    for (const QString &e : vp::test::testEngines()) {
        // The same expectations run over the ledger's views and over the plain accounts' views;
        // accountingViewsV3 uses these rows too.
        vp::test::newEngineRow(e, "ledger") << true;
        vp::test::newEngineRow(e, "accounts") << false;
    }
}

void TestEfLoader::accountingInvoicesLoad()
{
    QFETCH(QString, engine);
    QFETCH(bool, ledger);
    VP_FIXTURE_START(fx, startAccounting(engine, ledger, &whyNot));
    QCOMPARE(fx.ctl->HasAccountingLedger(), ledger);
    saveAccountingInvoices(*fx.c, ledger);
    std::unique_ptr<TEFFatura> sale;
    std::unique_ptr<TEFFatura> purchase;
    try {
        // The two invoices take the two ways in: the sale by its id, the purchase by UUID with -1
        // for the id. The UUID ends in 0011 because accountingHeader pads the decimal id 11.
        sale = QMUH_EFATURAOku(*fx.ctl, 10, {}, true);
        purchase = LoadInvoice(*fx.ctl, -1, u"7A2504E0-4F89-11D3-9A0C-0305E82C0011"_s, true);
    } catch (const vp::EfError &e) {
        QFAIL(qPrintable(e.message()));
    } catch (const vp::sql::SqlError &e) {
        QFAIL(qPrintable(e.message()));
    }
    QVERIFY(sale && purchase);
    QCOMPARE(TEFaturaEntegrator::hostKind(), 0);

    const TEFFatura &f = *sale;
    QCOMPARE(f.Yon, TEFaturaYon::GIDEN);
    QCOMPARE(f.FaturaTipi, TEFFaturaTip::SATIS);
    QCOMPARE(f.FaturaTuru, TEFFaturaTur::TICARIFATURA);
    QCOMPARE(f.SubeId, 3);
    QCOMPARE(f.EFaturaNo, u"KVS2024000000010"_s);
    QCOMPARE(f.DovizKodu(), u"TRL"_s);
    QCOMPARE(f.DovizKuru, 0.0);
    QCOMPARE(f.Toplam, 200.0);
    QCOMPARE(f.Indirim, 10.0);
    QCOMPARE(f.KdvTutar, 38.0);
    QCOMPARE(f.GenelToplam, 228.0);
    QCOMPARE(f.NetToplam, 190.0);
    QCOMPARE(f.Aciklama, u"Sezon siparişi"_s);
    QCOMPARE(f.AliciFirma.Unvani, u"Ege Tur Seyahat Acentası Ltd. Şti."_s);
    QCOMPARE(f.AliciFirma.VergiNosu(), u"9876543210"_s);
    // There is no ADRES3 here, so "Kadıköy/İstanbul" in ADRES2 alone has to give both the district
    // and the city.
    QCOMPARE(f.AliciFirma.Ilce, u"Kadıköy"_s);
    QCOMPARE(f.AliciFirma.Sehir, u"İstanbul"_s);
    QCOMPARE(f.AliciFirma.Ulke, u"Türkiye"_s);
    QCOMPARE(f.AliciFirma.FirmaOzelListesi.size(), 1);
    QCOMPARE(f.GonderenFirma.Unvani, u"Dalga Su Parkı Turizm A.Ş."_s);
    QCOMPARE(f.GonderenFirma.VergiNosu(), u"1234567890"_s);
    QCOMPARE(f.GonderenFirma.PostaKutusu, u"urn:mail:defaultgb@dalgapark.example"_s);
    QCOMPARE(f.FaturaDetaylari().size(), 2);
    const TEFFaturaDetay &stock = f.FaturaDetaylari()[0];
    QCOMPARE(stock.UrunAdi, u"Havlu"_s);
    // The saved quantity was 0; the loader makes it 1, so that quantity times price agrees with
    // the line's 100.
    QCOMPARE(stock.Adet, 1.0);
    QCOMPARE(stock.BirimKodu(), u"NIU"_s);
    QCOMPARE(stock.IndirimOran, 0.0);
    QCOMPARE(stock.KdvTutar, 20.0);
    const TEFFaturaDetay &boxes = f.FaturaDetaylari()[1];
    QCOMPARE(boxes.UrunAdi, u"Dolap kiralama"_s);
    QCOMPARE(boxes.Adet, 2.0);
    QCOMPARE(boxes.BirimKodu(), u"BX"_s);
    QCOMPARE(boxes.BirimFiyat, 50.0);
    QCOMPARE(boxes.AraToplam, 90.0);
    QCOMPARE(boxes.IndirimOran, 10.0);
    QCOMPARE(boxes.KdvTutar, 18.0);
    // Only the sale goes to the official checks, because the company issues it; the purchase below
    // is compared field by field.
    checkOfficial(f, false);
    if (QTest::currentTestFailed())
        return;

    const TEFFatura &p = *purchase;
    QCOMPARE(p.FatId, 11);
    // The direction turns the parties round: the account is now the sender and the company's
    // branch the receiver, which is why the branch shows its defaultpk mailbox here and defaultgb
    // in the sale.
    QCOMPARE(p.Yon, TEFaturaYon::GELEN);
    QCOMPARE(p.FaturaTipi, TEFFaturaTip::TEVKIFAT);
    QCOMPARE(p.GonderenFirma.Unvani, u"Toptan Havlu Tekstil Ltd. Şti."_s);
    QCOMPARE(p.GonderenFirma.VergiNosu(), u"1111111111"_s);
    QCOMPARE(p.GonderenFirma.Ilce, QString());
    QCOMPARE(p.AliciFirma.Unvani, u"Dalga Su Parkı Turizm A.Ş."_s);
    QCOMPARE(p.AliciFirma.PostaKutusu, u"urn:mail:defaultpk@dalgapark.example"_s);
    // Built from EFATURADURUM 6 and the answer columns of the header. The UUID has lost the braces
    // it was stored with.
    QCOMPARE(p.Durum, TEFaturaDurum::efdrmKabulEdildi);
    QCOMPARE(p.UygulamaYaniti().YanitKodu, TEFUygulamaYaniti::KABUL);
    QCOMPARE(p.UygulamaYaniti().UygulamaYanitiNo, u"GIB2024000000007"_s);
    QCOMPARE(p.UygulamaYaniti().UygulamaYanitiUUID, u"5B0C9D2E-6A4F-4E0B-8C7D-1F2E3A4B5C6D"_s);
    QCOMPARE(p.FaturaIrsaliye().size(), 2);
    QCOMPARE(p.FaturaIrsaliye()[1].IrsaliyeNo, u"IRS-2"_s);
    QCOMPARE(p.FaturaIrsaliye()[1].IrsaliyeTarih.date(), QDate(2024, 3, 13));
    QCOMPARE(p.FaturaDetaylari().size(), 2);
    const TEFFaturaDetay &taxed = p.FaturaDetaylari()[0];
    QCOMPARE(taxed.Adet, 1.0);
    QCOMPARE(taxed.KdvOran2, 7.5);
    QCOMPARE(taxed.KdvTutar2, 7.5);
    // The ledger's line view gives the withheld share of the VAT, the accounts' its ratio text.
    QCOMPARE(taxed.TevkifatOran, ledger ? 100.0 : 90.0);
    QCOMPARE(taxed.TevkifatTutar, ledger ? 18.0 : 16.2);
    // The second tax comes first with SiraNo 1, the VAT follows with 2, and the withheld part
    // stands last, marked by Tevkifat.
    QCOMPARE(taxed.KdvDagilim.size(), 3);
    QCOMPARE(taxed.KdvDagilim[0].Kodu, u"4080"_s);
    QCOMPARE(taxed.KdvDagilim[0].SiraNo, 1);
    QCOMPARE(taxed.KdvDagilim[1].Kodu, u"0015"_s);
    QCOMPARE(taxed.KdvDagilim[1].SiraNo, 2);
    QCOMPARE(taxed.KdvDagilim[2].Tevkifat, 1);
    // A free line has no gross amount to take a discount ratio of.
    QCOMPARE(p.FaturaDetaylari()[1].IndirimOran, 0.0);
    QCOMPARE(p.FaturaDetaylari()[1].AraToplam, 0.0);
}

// The district and city from the address lines, the note from its three parts, the rows by their
// e-invoice kind.
// The accounting program's invoice of a UUID in braces, found through the controller's property
// by its name; an unknown UUID leaves none.
void TestEfLoader::accountingFindByUuid()
{
    QFETCH(QString, engine);
    VP_FIXTURE_START(fx, startAccounting(engine, true, &whyNot));
    saveAccountingInvoices(*fx.c, true);
    // Takes the controller over from the fixture, so fx.ctl is null from here on. Being declared
    // after fx, it is destroyed first, while the database is still there.
    EfPublishedController c(std::move(fx.ctl));
    // Drops the notices of the set-up, so the checks for an empty list below see just what the two
    // searches say.
    fx.ui.messages.clear();
    // Writing the property runs the search, and its result is read from AktifFatura. The stored
    // UUID has no braces, so they must be taken off before comparing.
    QVERIFY(c.setProperty("FindKvsFatura", u"{7A2504E0-4F89-11D3-9A0C-0305E82C0011}"_s));
    QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'\n')));
    const TEFFatura *f = c.property("AktifFatura").value<TEFFatura *>();
    QVERIFY(f);
    QCOMPARE(f->FatId, 11);
    QCOMPARE(f->Yon, TEFaturaYon::GELEN);
    // setProperty still returns true, because the property was written; that nothing was found
    // shows in AktifFatura, which must be null instead of keeping the purchase from the first
    // search, and no message may appear.
    QVERIFY(c.setProperty("FindKvsFatura", u"7A2504E0-4F89-11D3-9A0C-0305E82C0099"_s));
    QVERIFY(!c.property("AktifFatura").value<TEFFatura *>());
    QVERIFY(fx.ui.messages.isEmpty());
}

void TestEfLoader::parkViewRules()
{
    QFETCH(QString, engine);
    VP_FIXTURE_START(fx, startPark(engine, &whyNot));
    struct Address
    {
        QVariant adres2, adres3;
        QString ilce, sehir;
    };
    // In order: district from both lines; a "-Merkez" ending cut and no city behind the slash;
    // blanks round the slash trimmed; no slash, so ADRES3 is the city; no ADRES3, so ADRES2 "Moda
    // Kadıköy" is split at the blank; both null, giving empty texts.
    const QList<Address> addresses {
        { u"Osmangazi"_s, u"Merkez/Bursa"_s, u"Osmangazi Merkez"_s, u"Bursa"_s },
        { u"Nilüfer-Merkez"_s, u"Bursa/"_s, u"Nilüfer"_s, u""_s },
        { u""_s, u"Merkez / Bursa"_s, u"Merkez"_s, u"Bursa"_s },
        { u"Çankaya"_s, u"Ankara"_s, u"Çankaya"_s, u"Ankara"_s },
        { u"Moda Kadıköy"_s, QVariant(), u"Moda"_s, u"Kadıköy"_s },
        { QVariant(), QVariant(), u""_s, u""_s },
    };
    struct Note
    {
        QVariant aciklama, efatura, odeme;
        QString expected;
    };
    // Every part set or unset, eight rows. The order is payment form, e-invoice note, invoice
    // note. Null and the empty text both count as unset and must leave no line break behind, as in
    // "O\r\nA" when the middle part is empty.
    const QList<Note> notes {
        { QVariant(), QVariant(), QVariant(), u""_s },
        { QVariant(), u"E"_s, QVariant(), u"E"_s },
        { u""_s, QVariant(), u"O"_s, u"O"_s },
        { QVariant(), u"E"_s, u"O"_s, u"O\r\nE"_s },
        { u"A"_s, QVariant(), QVariant(), u"A"_s },
        { u"A"_s, u""_s, u"O"_s, u"O\r\nA"_s },
        { u"A"_s, u"E"_s, QVariant(), u"E\r\nA"_s },
        { u"A"_s, u"E"_s, u"O"_s, u"O\r\nE\r\nA"_s },
    };
    // The counter is raised before use, so addresses get 101 onwards and notes 201 onwards; the
    // loops below read them back as 101 + i and 201 + i.
    int id = 100;
    for (const Address &a : addresses) {
        QVariantMap h = parkHeader(++id, {});
        h.insert({ { u"ADRES2"_s, a.adres2 }, { u"ADRES3"_s, a.adres3 } });
        insertRow(*fx.c, u"OTEL_FATURA"_s, h);
    }
    id = 200;
    for (const Note &n : notes) {
        QVariantMap h = parkHeader(++id, {});
        h.insert({ { u"ACIKLAMA"_s, n.aciklama }, { u"EFATURAACIKLAMA"_s, n.efatura },
            { u"ODEMESEKLI"_s, n.odeme } });
        insertRow(*fx.c, u"OTEL_FATURA"_s, h);
    }
    QVariantMap paper = parkHeader(301, {});
    // Without an e-document state the invoice is on paper, and the view must leave it out although
    // the rest of the row is complete. State 2, the e-archive row after it, must stay in.
    paper[u"EDEVLETDURUM"_s] = QVariant();
    insertRow(*fx.c, u"OTEL_FATURA"_s, paper);
    QVariantMap archive = parkHeader(302, {});
    archive[u"EDEVLETDURUM"_s] = 2;
    insertRow(*fx.c, u"OTEL_FATURA"_s, archive);

    // The column name is joined into the statement because a name cannot be bound as a parameter;
    // the id is bound.
    auto column = [&](int fatId, const QString &name) {
        return fx.c->scalar(u"SELECT "_s + name + u" FROM VW_EFATURA WHERE FATID = ?"_s, { fatId });
    };
    for (int i = 0; i < addresses.size(); ++i) {
        const QString tag = u"address %1"_s.arg(i);
        // The tag is added to both sides, so a failed comparison names the address row it came
        // from.
        QCOMPARE(column(101 + i, u"FATURAILCE"_s).toString() + u" | "_s + tag,
            addresses[i].ilce + u" | "_s + tag);
        QCOMPARE(column(101 + i, u"FATURASEHIR"_s).toString() + u" | "_s + tag,
            addresses[i].sehir + u" | "_s + tag);
    }
    for (int i = 0; i < notes.size(); ++i)
        QCOMPARE(column(201 + i, u"ACIKLAMA"_s).toString(), notes[i].expected);
    QCOMPARE(fx.c->scalar(u"SELECT COUNT(*) FROM VW_EFATURA WHERE FATID = 301"_s).toInt(), 0);
    QCOMPARE(column(302, u"EDEVLETDURUM"_s).toInt(), 2);
    QCOMPARE(column(302, u"SUBEID"_s).toInt(), -1);
    QCOMPARE(column(302, u"GVDNO"_s).toString(), u"1234567890"_s);
    QCOMPARE(column(302, u"KUR"_s).toDouble(), 1.0);
}

// With "Faturalar Ozet Hazirlansin" the invoice has one line per VAT rate and line kind: stays
// (departments of kind 0) and spending.
void TestEfLoader::summarisedLines()
{
    QFETCH(QString, engine);
    VP_FIXTURE_START(fx, startPark(engine, &whyNot));
    // The setting decides the text of the view, and the controller made its views in startPark,
    // before this row existed. They have to be made again for the summary to take effect.
    insertRow(*fx.c, u"CONFIG"_s,
        { { u"PROGNAME"_s, u"HOTEL"_s }, { u"SECTIONSTR"_s, u"EFatura"_s },
            { u"KEYNAME"_s, u"Faturalar Ozet Hazirlansin"_s }, { u"VALUESTR"_s, u"1"_s } });
    vp::efCreateEInvoiceViews(vp::EfBuild::V4, fx.c.get(), nullptr);
    QVERIFY2(fx.failures().isEmpty(), qPrintable(fx.failures().join(u'\n')));
    insertRow(*fx.c, u"DEPART"_s, { { u"KODU"_s, u"GIR"_s }, { u"ISLEMTURU"_s, u"0"_s } });
    insertRow(*fx.c, u"DEPART"_s, { { u"KODU"_s, u"YIY"_s }, { u"ISLEMTURU"_s, u"1"_s } });
    QVariantMap h = parkHeader(5, u"PRK2024000000005"_s);
    h.insert({ { u"TOPLAM"_s, 150 }, { u"KDV"_s, 22 }, { u"GTOPLAM"_s, 172 } });
    insertRow(*fx.c, u"OTEL_FATURA"_s, h);
    // Stay and spending lines are saved alternately, so they can come out as two lines only by
    // grouping: 60 + 40 = 100 at 20 percent and 20 + 30 = 50 at 10 percent.
    insertRow(*fx.c, u"OTEL_FATISL"_s, parkLine(5, u"Tam gün"_s, 60, 20));
    QVariantMap food = parkLine(5, u"Tost"_s, 20, 10);
    food[u"DEPT"_s] = u"YIY"_s;
    insertRow(*fx.c, u"OTEL_FATISL"_s, food);
    insertRow(*fx.c, u"OTEL_FATISL"_s, parkLine(5, u"Yarım gün"_s, 40, 20));
    QVariantMap drink = parkLine(5, u"Çay"_s, 30, 10);
    // No DEPART row has this code. Such a line must count as spending; an inner join to DEPART
    // would lose its 30.
    drink[u"DEPT"_s] = u"YOK"_s;
    insertRow(*fx.c, u"OTEL_FATISL"_s, drink);
    const std::unique_ptr<TEFFatura> f = VW_EFATURAOku(*fx.ctl, 5, {}, true);
    QVERIFY(f);
    QCOMPARE(f->FaturaDetaylari().size(), 2);
    // Looked up by name, so the comparisons do not depend on the order of the lines; the map's
    // sorted keys also make the check of the names below fixed.
    QMap<QString, const TEFFaturaDetay *> byKind;
    for (const TEFFaturaDetay &l : f->FaturaDetaylari())
        byKind.insert(l.UrunAdi, &l);
    QCOMPARE(byKind.keys(), (QStringList { u"HARCAMA"_s, u"KONAKLAMA"_s }));
    QCOMPARE(byKind[u"KONAKLAMA"_s]->BirimFiyat, 100.0);
    QCOMPARE(byKind[u"KONAKLAMA"_s]->KdvOran, 20.0);
    QCOMPARE(byKind[u"HARCAMA"_s]->BirimFiyat, 50.0);
    QCOMPARE(byKind[u"HARCAMA"_s]->KdvTutar, 5.0);
    // Summary lines have no single stored line behind them, so their ids are numbers of the view's
    // own: consecutive, with the stay first.
    QCOMPARE(byKind[u"KONAKLAMA"_s]->FatislId + 1, byKind[u"HARCAMA"_s]->FatislId);
}

// The hotel program's older database keeps its invoices in FATURA: its header view takes the
// invoice kinds of sales, its line view the stock's name.
void TestEfLoader::hotelViewsV3()
{
    QFETCH(QString, engine);
    // Just the common part of the fixture: a controller would make the newer views, and this test
    // builds the older schema by hand.
    VP_FIXTURE_START(fx, open(engine, &whyNot));
    vp::sql::SqlConnection &c = *fx.c;
    createAccountingInvoiceTables(c);
    // The older views read HESAPID for the account and ADET and BFIYAT for quantity and price, so
    // these must exist before the views are made.
    c.execute(u"ALTER TABLE FATURA ADD HESAPID INT"_s);
    c.execute(u"ALTER TABLE FATISL ADD ADET FLOAT"_s);
    c.execute(u"ALTER TABLE FATISL ADD BFIYAT FLOAT"_s);
    c.execute(u"CREATE TABLE OTEL (VDNO NVARCHAR(20), EFATURA_SUBEDENOKU BIT)"_s);
    c.execute(u"CREATE TABLE FATURAIRSALIYE (FATIRSID INT NOT NULL PRIMARY KEY, FATID INT, "
              u"IRSALIYENO NVARCHAR(50), IRSALIYETARIHI DATETIME)"_s);
    // With EFATURA_SUBEDENOKU set the view passes on the invoice's own branch, the 3 expected in
    // the rows below.
    insertRow(c, u"OTEL"_s, { { u"VDNO"_s, u"1234567890"_s }, { u"EFATURA_SUBEDENOKU"_s, 1 } });
    vp::efCreateEInvoiceViews(vp::EfBuild::V3, &c, nullptr);
    QVERIFY2(fx.failures().isEmpty(), qPrintable(fx.failures().join(u'\n')));
    // Id, kind and cancelled flag. A sale and the return of a purchase go out to the other company
    // and stay; the plain purchase and the cancelled sale must drop out, leaving ids 1 and 2.
    const QList<std::tuple<int, QString, int>> invoices { { 1, u"SATIŞ"_s, 0 },
        { 2, u"ALIŞ İADE"_s, 0 }, { 3, u"ALIŞ"_s, 0 }, { 4, u"SATIŞ"_s, 1 } };
    for (const auto &[id, kind, cancelled] : invoices) {
        QVariantMap h = accountingHeader(id, 0, kind);
        // HESAPID 41 and 42 must come out as CARIID in place of the stored 5, and IND1 + IND3 = 3
        // as the discount. FISTURID is saved as 0, so the 52 and 53 expected below are worked out
        // from the kind's name.
        h.insert({ { u"FIPTAL"_s, cancelled }, { u"HESAPID"_s, 40 + id }, { u"DOVIZKURU"_s, 2.5 },
            { u"IND1"_s, 1 }, { u"IND3"_s, 2 } });
        insertRow(c, u"FATURA"_s, h);
    }
    QSqlQuery q = c.query(u"SELECT FATID, FISTURID, CARIID, SUBEID, KUR, FATURAINDIRIM FROM "
                          u"VW_EFATURA ORDER BY FATID"_s);
    QList<QList<double>> rows;
    while (q.next())
        rows << QList<double> { q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(),
            q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toDouble() };
    QCOMPARE(rows, (QList<QList<double>> { { 1, 52, 41, 3, 2.5, 3 }, { 2, 53, 42, 3, 2.5, 3 } }));
    insertRow(c, u"STOK"_s, { { u"STOKID"_s, 8 }, { u"ADI"_s, u"Havlu"_s } });
    QVariantMap stock = accountingLine(1, 1, u"kalem"_s, 2, 0, 0, 20);
    // ADET 2 * BFIYAT 50 at 20 percent gives the VAT of 20; FBFIYAT is 0, so a view reading the
    // newer price column would show 0.
    stock.insert({ { u"STOKID"_s, 8 }, { u"ADET"_s, 2 }, { u"BFIYAT"_s, 50 } });
    insertRow(c, u"FATISL"_s, stock);
    QVariantMap service = accountingLine(2, 1, u"Dolap"_s, 1, 0, 0, 10);
    // ADET stays null here, and the view must still give a quantity of 1, with a VAT amount of 0.
    // The null unit is shown as ADET.
    service.insert({ { u"FBIRIM"_s, QVariant() }, { u"BFIYAT"_s, 30 } });
    insertRow(c, u"FATISL"_s, service);
    q = c.query(u"SELECT SATIRACIKLAMA, SATIRADET, SATIRKDVTUTAR, FBIRIM FROM VW_EFATURAISL "
                u"ORDER BY SATIRNO"_s);
    QStringList lines;
    while (q.next())
        lines << u"%1 %2 %3 %4"_s.arg(q.value(0).toString())
                     .arg(q.value(1).toDouble())
                     .arg(q.value(2).toDouble())
                     .arg(q.value(3).toString());
    QCOMPARE(lines, (QStringList { u"Havlu 2 20 ADET"_s, u"Dolap 1 0 ADET"_s }));
    QVERIFY(c.viewExists(u"QMUH_EFATIRS"_s));
}

// The older build's accounting views: the ledger's by its e-invoice state, the accounts' by the
// invoice kinds of that build; their lines as the newer build gives them.
void TestEfLoader::accountingViewsV3()
{
    QFETCH(QString, engine);
    QFETCH(bool, ledger);
    VP_FIXTURE_START(fx, startAccounting(engine, ledger, &whyNot));
    // Replaces the newer views that the controller made in startAccounting; only the accounting
    // connection is given, so the host's views are left alone.
    vp::efCreateEInvoiceViews(vp::EfBuild::V3, nullptr, fx.c.get());
    QVERIFY2(fx.failures().isEmpty(), qPrintable(fx.failures().join(u'\n')));
    saveAccountingInvoices(*fx.c, ledger);
    // The two extra invoices separate the schemas. GUEST with state 0 must appear in both views,
    // since 0 is a state and not null; the cancelled one must appear in the ledger's view alone.
    QVariantMap guest = accountingHeader(12, 0, u"GUEST"_s);
    guest[u"EDEVLETDURUM"_s] = 0;
    insertRow(*fx.c, u"FATURA"_s, guest);
    QVariantMap cancelled = accountingHeader(13, 0, u"SATIS"_s);
    cancelled[u"FIPTAL"_s] = 1;
    insertRow(*fx.c, u"FATURA"_s, cancelled);
    QSqlQuery q = fx.c->query(u"SELECT FATID, FISTURID, ONLINE FROM QMUH_EFATURA ORDER BY FATID"_s);
    QList<int> ids;
    while (q.next())
        ids << q.value(0).toInt();
    // The ledger's view has every invoice with a state; the accounts' only the sales kinds that
    // are not cancelled.
    QCOMPARE(ids, ledger ? (QList<int> { 10, 11, 12, 13 }) : (QList<int> { 10, 11, 12 }));
    q = fx.c->query(u"SELECT SATIRNO, SATIRACIKLAMA, ARATOPLAM, TEV_ORAN FROM QMUH_EFATISL WHERE "
                    u"FATID = 10 ORDER BY SATIRNO"_s);
    QStringList lines;
    while (q.next())
        lines << u"%1 %2 %3 %4"_s.arg(q.value(0).toInt())
                     .arg(q.value(1).toString())
                     .arg(q.value(2).toDouble())
                     .arg(q.value(3).toDouble());
    QCOMPARE(lines, (QStringList { u"1 Havlu 100 0"_s, u"2 Dolap kiralama 90 0"_s }));
}

void TestEfLoader::missingInvoiceCurrencyOrUnit()
{
    QFETCH(QString, engine);
    VP_FIXTURE_START(fx, startAccounting(engine, false, &whyNot));
    TEFaturaEntegrator &ctl = *fx.ctl;
    // A header view that gives the invoice's own currency: a known one through the currency
    // rows, an unknown one refused (replaced before the connection keeps its statements).
    QVERIFY(vp::efCreateView(*fx.c, u"QMUH_EFATURA"_s,
        vp::efAccountingHeaderView(vp::EfBuild::V4, false)
            .replace(u"'TL' AS DOVIZ"_s, u"F.DOVIZKODU AS DOVIZ"_s)));
    // Runs a load and returns the text of its error, or an empty string when it went through.
    // Other kinds of exception are not caught and fail the test.
    auto failure = [&](const std::function<void()> &load) {
        try {
            load();
        } catch (const vp::EfError &e) {
            return e.message();
        }
        return QString();
    };
    // These run before any invoice is saved, so nothing can be found. With the last argument true
    // the absence is an error that names the id.
    QCOMPARE(failure([&] { QMUH_EFATURAOku(ctl, 99, {}, true); }),
        u"99 kayıt nolu fatura bulunamadı!"_s);
    // A search by UUID has no id to name, so the text shows the -1 that was passed in.
    QCOMPARE(failure([&] { LoadInvoice(ctl, -1, u"0000"_s, true); }),
        u"-1 kayıt nolu fatura bulunamadı!"_s);
    // The same search with false: null instead of an exception. GetFaturaByUUID below behaves like
    // this too, leaving its pointer empty.
    QVERIFY(!QMUH_EFATURAOku(ctl, 99, {}, false));
    std::unique_ptr<TEFFatura> byUuid;
    GetFaturaByUUID(ctl, u"0000"_s, byUuid);
    QVERIFY(!byUuid);

    saveAccountingInvoices(*fx.c, false);
    // Only a line of invoice 10 gets the unknown unit, which leaves invoice 11 loadable for the
    // currency checks below.
    fx.c->execute(u"UPDATE FATISL SET FBIRIM = 'KOLI' WHERE FATISLID = 2"_s);
    QCOMPARE(failure([&] { QMUH_EFATURAOku(ctl, 10, {}, true); }),
        u"KOLI birim tanımı için hedef tanım bulunamadı"_s);

    // EUR is among the currency rows, so the code is kept. The note's foreign total is 125.5 /
    // 35.5 = 3.535, rounded to 3,54.
    fx.c->execute(u"UPDATE FATURA SET DOVIZKODU = 'EUR', DOVIZKURU = 35.5 WHERE FATID = 11"_s);
    const std::unique_ptr<TEFFatura> euro = QMUH_EFATURAOku(ctl, 11, {}, true);
    QCOMPARE(euro->DovizKodu(), u"EUR"_s);
    QCOMPARE(euro->DovizKuru, 35.5);
    QVERIFY(euro->Aciklama.startsWith(u" DÖVİZ KURU: 35,5\r\n DÖVİZ TOPLAMI: 3,54 EUR"_s));
    // The same invoice with a code that has no currency row: the load must refuse it and not fall
    // back to lira.
    fx.c->execute(u"UPDATE FATURA SET DOVIZKODU = 'XYZ' WHERE FATID = 11"_s);
    QCOMPARE(failure([&] { QMUH_EFATURAOku(ctl, 11, {}, true); }),
        u"XYZ döviz tanımı için hedef tanım bulunamadı"_s);
}

void TestEfLoader::checksBeforeSend_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<QString>("check");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("answer");
    // Empty means the load goes on, "abort" that it ends with a SilentAbort, and any other text is
    // the message the user must get.
    QTest::addColumn<QString>("outcome");
    // The ids 31 and 32 in these two texts are those of the rows that checksBeforeSend inserts;
    // change them together.
    const QString older
        = u"15.03.2024 Tarihli 31 ID li Gönderilmemiş Bir EFatura Faturanız Mevcut!"_s;
    const QString larger
        = u"15.03.2024 Tarihli 32 ID li EFaturanosu Aktif Sıradan Büyük Bir EFatura Faturanız "
          u"Mevcut!"_s;
    for (const QString &e : vp::test::testEngines()) {
        vp::test::newEngineRow(e, "older stops") << u"older"_s << true << false << older;
        vp::test::newEngineRow(e, "older asked, go on") << u"older"_s << false << true << u""_s;
        vp::test::newEngineRow(e, "older asked, no") << u"older"_s << false << false << u"abort"_s;
        vp::test::newEngineRow(e, "larger stops") << u"larger"_s << true << false << u"abort"_s;
        vp::test::newEngineRow(e, "larger asked, go on") << u"larger"_s << false << true << u""_s;
        // The same settings as "larger stops", where answer plays no part; this row compares the
        // text of the message as well, the other one the number of questions.
        vp::test::newEngineRow(e, "larger message") << u"larger"_s << true << true << larger;
    }
}

// An earlier invoice not sent yet, or sent with a larger number, stops the load or asks first.
void TestEfLoader::checksBeforeSend()
{
    QFETCH(QString, engine);
    QFETCH(QString, check);
    QFETCH(bool, stop);
    QFETCH(bool, answer);
    QFETCH(QString, outcome);
    VP_FIXTURE_START(fx, startPark(engine, &whyNot));
    TEFaturaEntegrator &ctl = *fx.ctl;
    const QString s = TEFaturaEntegrator::section();
    const bool older = check == u"older"_s;
    // Exactly one of the two checks is switched on per row, so a stop can come only from the check
    // being tested.
    ctl.SetConfigValue(s, u"EFaturalarda Onceki Tarihli Gonderilmemis Fatura Kontrolu Yapilsin"_s,
        older ? u"1"_s : u"0"_s);
    ctl.SetConfigValue(s, u"EFaturalarda Onceki Tarihli Gonderilmemis Fatura Varsa Durdur"_s,
        stop ? u"1"_s : u"0"_s);
    ctl.SetConfigValue(s, u"EFaturalarda Onceki Tarihli Buyuk EFaturanosu Kontrolu Yapilsin"_s,
        older ? u"0"_s : u"1"_s);
    ctl.SetConfigValue(
        s, u"EFaturalarda Onceki Tarihli Buyuk EFaturanosu Varsa Durdur"_s, stop ? u"1"_s : u"0"_s);
    fx.ui.answer = answer;
    // An earlier invoice of the year not sent, one sent with a larger number, one of the year
    // before and an e-archive invoice, which the checks leave alone.
    QVariantMap unsent = parkHeader(31, {});
    // The states make just one of invoices 31 and 32 a hit: in "older" rows 31 waits unsent with
    // state 1 and 32 has 0, in "larger" rows 31 has 0 and 32 is sent with state 3.
    unsent[u"EFATURADURUM"_s] = older ? 1 : 0;
    insertRow(*fx.c, u"OTEL_FATURA"_s, unsent);
    QVariantMap sent = parkHeader(32, u"PRK2024000000009"_s);
    sent[u"EFATURADURUM"_s] = older ? 0 : 3;
    insertRow(*fx.c, u"OTEL_FATURA"_s, sent);
    // Dated 30 December 2023 with a number far above the current one. If the checks did not keep
    // to the invoice's own year, it would be reported in place of the expected id.
    QVariantMap lastYear = parkHeader(33, u"PRK2024000000099"_s);
    lastYear[u"TARIH"_s] = day(2023, 12, 30);
    insertRow(*fx.c, u"OTEL_FATURA"_s, lastYear);
    QVariantMap archive = parkHeader(34, u"PRK2024000000098"_s);
    // As early as the others and with a larger number too, but e-archive invoices are numbered
    // apart, so the checks must pass over it.
    archive[u"EDEVLETDURUM"_s] = 2;
    insertRow(*fx.c, u"OTEL_FATURA"_s, archive);
    QVariantMap current = parkHeader(35, u"PRK2024000000005"_s);
    // Five days after the other invoices of the year, with number 5 against the 9 of invoice 32,
    // so that both checks have something to find.
    current[u"TARIH"_s] = day(2024, 3, 20);
    insertRow(*fx.c, u"OTEL_FATURA"_s, current);
    insertRow(*fx.c, u"OTEL_FATISL"_s, parkLine(35, u"Tam gün"_s, 100, 20));
    // The set-up has already left notices in the list; the last comparison takes just what was
    // added after this point.
    const int messagesBefore = int(fx.ui.messages.size());

    QString result;
    std::unique_ptr<TEFFatura> f;
    try {
        f = VW_EFATURAOku(ctl, 35, {}, true);
    } catch (const vp::EfError &e) {
        result = e.message();
    } catch (const vp::SilentAbort &) {
        result = u"abort"_s;
    }
    if (outcome == u"abort"_s || outcome.isEmpty()) {
        QCOMPARE(result, outcome);
        // An invoice comes back exactly when the load went on; after an abort the pointer must
        // still be null.
        QCOMPARE(bool(f), outcome.isEmpty());
        // With the stop setting the user is not asked at all; without it there is one question,
        // whatever the answer.
        QCOMPARE(fx.ui.questions.size(), stop ? 0 : 1);
    } else if (older) {
        // The older check puts its text in the exception itself, unlike the larger-number check
        // below, which shows a message and then aborts silently.
        QCOMPARE(result, outcome);
    } else {
        // The larger number is told in a message, then the command stops without another.
        QCOMPARE(result, u"abort"_s);
        QCOMPARE(fx.ui.messages.mid(messagesBefore), QStringList { outcome });
    }
}

// When every branch is its own e-invoice company the seller is the invoice's branch; in test mode
// both tax numbers are the test accounts'.
void TestEfLoader::branchSellerAndTestNumbers()
{
    QFETCH(QString, engine);
    VP_FIXTURE_START(fx, startPark(engine, &whyNot));
    TEFaturaEntegrator &ctl = *fx.ctl;
    // This column is not in the fixture's CREATE TABLE; the upkeep added it. Set to 1 it makes the
    // loader take the seller from SUBELER by the invoice's SUBEID instead of from OTEL.
    fx.c->execute(u"UPDATE OTEL SET EFATURA_SUBEDENOKU = 1"_s);
    insertRow(*fx.c, u"SUBELER"_s,
        { { u"SUBEID"_s, 3 }, { u"YAZUNVANI"_s, u"Dalga Çeşme Şubesi"_s },
            { u"ADRES1"_s, u"Liman Cad."_s }, { u"ADRES2"_s, u"No: 4"_s },
            { u"SUBEVD"_s, u"Çeşme"_s }, { u"SUBEVDNO"_s, u"5555555555"_s },
            { u"IL"_s, u"İzmir"_s }, { u"ILCE"_s, u"Çeşme"_s } });
    QVariantMap h = parkHeader(6, u"PRK2024000000006"_s);
    h.insert({ { u"SUBEID"_s, 3 }, { u"TOPLAM"_s, 100 }, { u"KDV"_s, 20 }, { u"GTOPLAM"_s, 120 } });
    insertRow(*fx.c, u"OTEL_FATURA"_s, h);
    insertRow(*fx.c, u"OTEL_FATISL"_s, parkLine(6, u"Tam gün"_s, 100, 20));

    std::unique_ptr<TEFFatura> f = VW_EFATURAOku(ctl, 6, {}, true);
    // The branch number is kept now, where the park cases, with the setting off, get -1.
    QCOMPARE(f->SubeId, 3);
    QCOMPARE(f->GonderenFirma.Unvani, u"Dalga Çeşme Şubesi"_s);
    // A branch has its street in two columns, which are joined with a blank.
    QCOMPARE(f->GonderenFirma.Cadde, u"Liman Cad. No: 4"_s);
    QCOMPARE(f->GonderenFirma.VergiNosu(), u"5555555555"_s);
    QCOMPARE(f->GonderenFirma.Ilce, u"Çeşme"_s);
    QCOMPARE(f->AliciFirma.VergiNosu(), u"9876543210"_s);

    const QString t = TEFaturaEntegrator::testSection();
    // Switched on only after the first load, so the real numbers 5555555555 and 9876543210 were
    // seen first and the change below can come from the test mode alone.
    ctl.SetConfigValue(t, u"Test Devrede"_s, u"1"_s);
    ctl.SetConfigValue(t, u"Test Entegrator Alici Vergi No"_s, u"1111111111"_s);
    ctl.SetConfigValue(t, u"Test Entegrator Satici Vergi No"_s, u"2222222222"_s);
    // Loads the same invoice again into the same pointer. The numbers are replaced while loading,
    // for buyer and seller alike; the stored row is not touched.
    GetFaturaByUUID(ctl, h.value(u"UUID"_s).toString(), f);
    QVERIFY(f);
    QCOMPARE(f->FatId, 6);
    QCOMPARE(f->AliciFirma.VergiNosu(), u"1111111111"_s);
    QCOMPARE(f->GonderenFirma.VergiNosu(), u"2222222222"_s);
}

// Setting the adapter up runs the controller's upkeep and lets the adapter find an invoice by its
// UUID through the loader.
void TestEfLoader::adapterSetUp()
{
    QFETCH(QString, engine);
    // Registered before the set-up, which makes the adapter by class name from the "Entegrator
    // Firmasi" setting given below.
    vp::RegisterIntegratorClass(
        u"TEFaturaIziBiz"_s, [] { return std::make_unique<DenemeAdapter>(); });
    VP_FIXTURE_START(fx, startPark(engine, &whyNot));
    TEFaturaEntegrator &ctl = *fx.ctl;
    // Shows that CreateEntegrator has not added this column, so finding it after SetupIntegrator
    // proves that the upkeep ran there.
    QVERIFY(!fx.c->columnExists(u"OTEL"_s, u"EFATURA_SUBEKODU"_s));
    ctl.SetConfigValue(TEFaturaEntegrator::section(), u"Entegrator Kullaniliyor"_s, u"1"_s);
    ctl.SetConfigValue(TEFaturaEntegrator::section(), u"Entegrator Firmasi"_s, u"izibiz"_s);
    QVERIFY(ctl.SetupIntegrator(true));
    QVERIFY(fx.c->columnExists(u"OTEL"_s, u"EFATURA_SUBEKODU"_s));
    saveParkInvoice(*fx.c, parkCases()[0].make());
    // Borrowed from the controller, which owns the adapter; it is valid only as long as that
    // adapter stays installed.
    TEFaturaEntegratorBase *a = ctl.Entegrator();
    QVERIFY(a && a->OnGetFaturaByUUID);
    std::unique_ptr<TEFFatura> f;
    a->OnGetFaturaByUUID(u"3F2504E0-4F89-11D3-9A0C-0305E82C0001"_s, f);
    QVERIFY(f);
    QCOMPARE(f->FatId, 1);
    // f still holds the invoice of the first call, so the null checked next shows that an unknown
    // UUID clears the pointer.
    a->OnGetFaturaByUUID(u"3F2504E0-4F89-11D3-9A0C-0305E82C9999"_s, f);
    QVERIFY(!f);
}

// An older installation's password columns are too narrow for a sealed password: the controller's
// upkeep widens them, adds the account columns and makes the shared registered-users table.
void TestEfLoader::controllerUpkeep()
{
    QFETCH(QString, engine);
    Fixture fx;
    {
        QString whyNot;
        if (!fx.open(engine, &whyNot)) {
            if (qEnvironmentVariable("CI") != u"true"_s)
                QSKIP(qPrintable(whyNot));
            QFAIL(qPrintable(whyNot));
        }
    }
    vp::sql::SqlConnection &c = *fx.c;
    // Password columns of 50 characters, as an older installation has them. The table is made
    // before the controller, whose upkeep must change it rather than find it already right.
    c.execute(u"CREATE TABLE OTEL (UNVAN NVARCHAR(100), VDNO NVARCHAR(20), EFATURA_PAROLA "
              u"NVARCHAR(50), EARSIV_PAROLA NVARCHAR(50))"_s);
    // Rows are put in first, so that the widening is tried on tables with data, and the UPDATEs
    // below have a row to write to.
    insertRow(c, u"SUBELER"_s, { { u"SUBEID"_s, 3 } });
    insertRow(c, u"OTEL"_s, { { u"UNVAN"_s, u"Dalga"_s } });
    fx.ctl.reset(CreateEntegrator(nullptr, nullptr, u"CORVANAV4"_s, QString(),
        vp::test::efAdoFor(*fx.db), nullptr, nullptr, u"-1"_s, u"Stok"_s));
    QVERIFY(fx.ctl);
    // The upkeep runs at each start of a program, so a second run over a finished schema must go
    // through without an error.
    for (int run = 0; run < 2; ++run) {
        try {
            vp::efControllerUpkeep();
        } catch (const vp::sql::SqlError &e) {
            QFAIL(qPrintable(e.message()));
        }
    }
    for (const auto &[table, column] : { std::pair { u"OTEL"_s, u"IL"_s },
             { u"OTEL"_s, u"EFATURA_SUBEKODU"_s }, { u"OTEL"_s, u"EARSIV_ONLINE_PREFIKS"_s },
             { u"SUBELER"_s, u"SUBEADRES"_s }, { u"SUBELER"_s, u"EFATURA_ONLINE_PREFIKS"_s } })
        QVERIFY2(c.columnExists(table, column), qPrintable(table + u'.' + column));
    QVERIFY(c.tableExists(u"EFATURA_FIRMA"_s, u"NEMRASETUP"_s));
    // SQLite does not enforce a declared text length, so there is no width to compare on that
    // engine.
    if (engine != u"sqlite"_s) {
        for (const QString &table : { u"OTEL"_s, u"SUBELER"_s }) {
            for (const vp::sql::ColumnInfo &info : c.columnInfo(table)) {
                if (info.name.endsWith(u"_PAROLA"_s, Qt::CaseInsensitive))
                    QCOMPARE(info.length, vp::kEfPasswordColumnWidth);
            }
        }
    }
    // The longest password the account screens take, in Turkish letters, sealed.
    const QString password = QString(u"ğüşiöç"_s).repeated(9).left(50);
    // The password is 50 letters, cut from 6 * 9 = 54. Sealed it must be longer than the old 50,
    // or the test would prove nothing about the widening, and still fit the new width.
    const QString sealed = vp::efProtect(password);
    QVERIFY(sealed.size() > 50);
    QVERIFY(sealed.size() <= vp::kEfPasswordColumnWidth);
    // Writing to all four columns is the real proof: on an engine that enforces the width, a
    // column left narrow would refuse the value or cut it.
    VP_VERIFY_SQL(
        c.execute(u"UPDATE OTEL SET EFATURA_PAROLA = ?, EARSIV_PAROLA = ?"_s, { sealed, sealed }));
    VP_VERIFY_SQL(c.execute(
        u"UPDATE SUBELER SET EFATURA_PAROLA = ?, EARSIV_PAROLA = ?"_s, { sealed, sealed }));
    // Reads the value back and opens it, which would fail if the column had shortened the sealed
    // text.
    QCOMPARE(
        vp::efUnprotect(c.scalar(u"SELECT EARSIV_PAROLA FROM SUBELER"_s).toString()), password);
    QCOMPARE(vp::efUnprotect(c.scalar(u"SELECT EFATURA_PAROLA FROM OTEL"_s).toString()), password);
}

// "defaultarsive.xslt" (e-archive by mail) starts as a copy of "defaultarsiv.xslt"; a sheet the
// company changed is kept.
void TestEfLoader::defaultStyleSheets()
{
    QTemporaryDir dir;
    auto write = [&](const QString &name, const QByteArray &text) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    auto read = [&](const QString &name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // With no sheet to copy from, nothing may be created, not even an empty file.
    vp::efEnsureDefaultStyleSheets(dir.path());
    QVERIFY(QDir(dir.path()).isEmpty());
    write(u"defaultarsiv.xslt"_s, "<arsiv/>");
    vp::efEnsureDefaultStyleSheets(dir.path());
    QCOMPARE(read(u"defaultarsive.xslt"_s), QByteArray("<arsiv/>"));
    // Differs from the source on purpose: a further run that copied again would bring back
    // "<arsiv/>".
    write(u"defaultarsive.xslt"_s, "<eposta/>");
    vp::efEnsureDefaultStyleSheets(dir.path());
    QCOMPARE(read(u"defaultarsive.xslt"_s), QByteArray("<eposta/>"));
}

// The preview by id: a controller of its own reads the invoice on a connection lent by the host
// program and shows it; the module's own connections are neither closed nor replaced.
void TestEfLoader::previewOnALentConnection()
{
    QFETCH(QString, engine);
    VP_FIXTURE_START(fx, startPark(engine, &whyNot));
    const ParkCase &pc = parkCases().first();
    saveParkInvoice(*fx.c, pc.make());
    const int fatId = pc.make().header.value(u"FATID"_s).toInt();
    // Kept as a pointer to compare with later; the test wants the very same connection back, not
    // an equal one.
    vp::sql::SqlConnection *own = TEFaturaEntegrator::hostConnection();
    QVERIFY(own);
    QStringList shown;
    // Stands in for the program's viewer and just collects the file names. It refers to the local
    // list, so it has to be taken out again before the test ends.
    vp::efInvoiceHooks().showPreview = [&](const QString &file) { shown << file; };
    QTemporaryDir folder;
    vp::setEfProgramFolder(folder.path());
    {
        // In this block single is declared before lent, so at its end the lent connection is
        // handed back first and the controller goes after it.
        TEFaturaEntegrator single;
        // Tells this second controller to leave the module's connections open when it is
        // destroyed; the fixture's controller goes on using them.
        single.keepModuleConnections();
        // From here until the end of the block both ways of asking for the host connection give
        // the lent one.
        const EfLentHostConnection lent(*fx.c);
        QCOMPARE(TEFaturaEntegrator::hostConnection(), fx.c.get());
        QCOMPARE(vp::efHostConnection(), fx.c.get());
        const std::unique_ptr<TEFFatura> invoice = VW_EFATURAOku(single, fatId, {}, false);
        QVERIFY(invoice);
        invoice->ShowPreview();
        // An unknown id returns null, since the last argument is false, and adds nothing to the
        // list: its size is still 1 below.
        QVERIFY(!VW_EFATURAOku(single, 999, {}, false));
    }
    QCOMPARE(shown.size(), 1);
    QVERIFY(QFileInfo(shown.first()).isFile());
    // The module's own connection is back and still open.
    QCOMPARE(TEFaturaEntegrator::hostConnection(), own);
    QCOMPARE(vp::efHostConnection(), own);
    QVERIFY(own->isOpen());
    // A query on top of the pointer and isOpen(), to show that the connection still works after
    // the other controller is gone.
    QCOMPARE(
        own->scalar(u"SELECT COUNT(*) FROM OTEL_FATURA WHERE FATID = ?"_s, { fatId }).toInt(), 1);

    // Showing an invoice: the texts without one and without an adapter, then the outgoing
    // invoice rendered with its style sheet.
    auto failure = [&](const std::function<void()> &show) {
        try {
            show();
        } catch (const vp::EfError &e) {
            return e.message();
        }
        return QString();
    };
    const std::unique_ptr<TEFFatura> invoice = VW_EFATURAOku(*fx.ctl, fatId, {}, true);
    // With the adapter taken out both errors are possible, and the first check below shows which
    // wins: no invoice is reported before no adapter.
    fx.ctl->setEntegrator(nullptr);
    QCOMPARE(failure([&] { ShowInvoiceView(*fx.ctl, nullptr, false); }), u"Fatura bulunamadı!"_s);
    QCOMPARE(failure([&] { ShowInvoiceView(*fx.ctl, invoice.get(), false); }),
        u"Entegratör ayarlarınızı kontrol ediniz!"_s);
    fx.ctl->setEntegrator(std::make_unique<DenemeAdapter>());
    QCOMPARE(invoice->Yon, TEFaturaYon::GIDEN);
    // An outgoing invoice is rendered here from its own data, so an adapter that has nothing but a
    // name is enough.
    QCOMPARE(failure([&] { ShowInvoiceView(*fx.ctl, invoice.get(), false); }), QString());
    QCOMPARE(shown.size(), 2);
    // The hook and the program folder are shared by the whole process; both are put back because
    // the list and the temporary folder they refer to end with this test.
    vp::efInvoiceHooks().showPreview = {};
    vp::setEfProgramFolder(QString());
}

// A main without a GUI application: the tests need the event loop and core classes but no display,
// so they also run on a machine without one.
QTEST_GUILESS_MAIN(TestEfLoader)
#include "tst_efloader.moc"
