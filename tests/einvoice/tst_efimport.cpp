// Incoming e-invoices fetched through the UyumSoft service's stand-in and imported into the
// accounting database's FATURA and FATISL, with a general ledger (MUH_HESAP) and without one
// (KVS_CARI, FATTUR), on both engines: the chosen invoices land with their lines, taxes and
// supplier accounts, a failure inside an invoice's transaction leaves nothing of it, does not move
// the last document number and sends no taken mark.
#include "core/tabledefs.h"
#include "core/userinteraction.h"
#include "efsamples.h"
#include "einvoice/controller/efimport.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/uyumsoft/tefaturauyumsoft.h"
#include "einvoice/integrators/uyumsoft/uyumsoftcontract.h"
#include "einvoice/integrators/uyumsoft/uyumsoftmapping.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/util/efutils.h"
#include "platform/soap/soapclient.h"
#include "platform/sql/adoconnectionstring.h"
#include "platform/sql/sqlconnection.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/support/testdatabase.h"
#include "tests/support/uyumsoftserver.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;
using vp::test::UyumSoftServer;

namespace {

const QString kUser = u"dalgatest"_s;
const QString kPassword = u"gelen-parola"_s;
const QString kLastKey = u"FATURA Son Alinan Belge No"_s;

// The children of an invoice element as the service keeps them.
QByteArray invoiceContent(const TEFFatura &inv)
{
    using namespace vp::uyumsoft;
    const vp::soap::SoapElement e = writeInvoice(
        IntegrationBinding().types, *BuildUyumSoftInvoice(inv), u"Invoice"_s, kServiceNamespace);
    QByteArray out;
    for (const vp::soap::SoapElement &c : e.children)
        out += vp::soap::writeElement(c).toUtf8();
    return out;
}

// The query dialog takes its defaults; the received-documents dialog takes the first `take`
// invoices offered (numbered when asked) and remembers what it was offered.
class ChoosingUi : public vp::EfEngineUi
{
public:
    int take = 2;
    QStringList numbers;
    int offered = 0;
    QList<TEFFatura *> chosen;
    bool editQueryParams(QObject &) override { return true; }
    TEFFaturaListesi chooseInvoices(
        TEFaturaEntegratorBase *, const TEFFaturaListesi &list, const TEFFaturaListesi &) override
    {
        offered = int(list.size());
        chosen = list.mid(0, take);
        for (int i = 0; i < chosen.size() && i < numbers.size(); ++i)
            chosen[i]->EntBelgeSiraNo = numbers[i];
        return chosen;
    }
};

struct UiReset
{
    explicit UiReset(vp::EfEngineUi *ui) { vp::setEfEngineUi(ui); }
    ~UiReset() { vp::setEfEngineUi(nullptr); }
};

QVariantMap row(vp::sql::SqlConnection &c, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery &q = c.query(sql, values);
    QVariantMap out;
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            out.insert(r.fieldName(i).toUpper(), r.value(i));
    }
    q.finish();
    return out;
}

/// An accounting database as the controller's only connection, the receiving branch 3 and the
/// UyumSoft adapter pointed at the stand-in.
struct Fixture
{
    std::unique_ptr<vp::test::TestDatabase> db;
    std::unique_ptr<vp::sql::SqlConnection> c;
    std::unique_ptr<TEFaturaEntegrator> ctl;
    vp::test::RecordingInteraction messages;
    QTemporaryDir keys;
    vp::test::EngineConnectionsReset reset;
    QList<TEFLogInfo> logged;
    QStringList chooserCaptions;
    QStringList chooserAnswers;

    bool start(const QString &engine, bool ledger, const QString &url, QString *whyNot)
    {
        db = vp::test::TestDatabase::create(engine, whyNot);
        if (!db)
            return false;
        c = db->connect();
        vp::ensureTable(*c, vp::tables::config());
        vp::ensureTable(*c, vp::tables::sayaclar());
        vp::ensureTable(*c, vp::tables::subeler());
        vp::setEfInteraction(&messages);
        vp::setEfSecretKeyFile(keys.filePath(u"efatura.key"_s));
        c->execute(u"CREATE TABLE FATURA (FATID INT NOT NULL PRIMARY KEY, KAPALI INT, TURADI "
                   u"NVARCHAR(20), SUBEID INT, TUR INT, KURUMTIPI INT, FISTURID INT, FISDURUMID "
                   u"INT, FISHESAPID INT, CARIID INT, TARIH DATETIME, VADE DATETIME, FATNO "
                   u"NVARCHAR(20), UNVANI NVARCHAR(200), ADRES1 NVARCHAR(200), ADRES3 "
                   u"NVARCHAR(100), VD NVARCHAR(100), VDNO NVARCHAR(50), ULKEKODU NVARCHAR(5), "
                   u"DOVIZ NVARCHAR(5), DOVIZKODU NVARCHAR(5), TOPLAM FLOAT, KDV FLOAT, "
                   u"TEVKIFATTOPLAM FLOAT, GTOPLAM FLOAT, DTOPLAM FLOAT, KUR FLOAT, DOVIZKURU "
                   u"FLOAT, FISIVAR INT, BABSHARIC INT, EFATURAACIKLAMA NVARCHAR(1200), "
                   u"EFATURADURUM INT, EFATNO NVARCHAR(16), UUID NVARCHAR(38), EFATTURU INT, "
                   u"EFATURA_ENTREFNO NVARCHAR(100), SIND FLOAT, SIPARISNO NVARCHAR(255), "
                   u"SIPARISTARIHI DATETIME, IRSALIYENO NVARCHAR(100), IRSALIYETARIHI DATETIME, "
                   u"EDEVLETDURUM INT, DEPOID INT, EFATURAZARF NVARCHAR(38))"_s);
        c->execute(u"CREATE TABLE FATISL (FATISLID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, FATID "
                   u"INT, STOKID INT, KDV FLOAT, TEVKANUNKODU NVARCHAR(20), TEVKANUNACIKLAMA "
                   u"NVARCHAR(200), TEVORAN NVARCHAR(10), ACIKLAMA NVARCHAR(400), ADET FLOAT, "
                   u"FADET FLOAT, FBIRIM NVARCHAR(20), BFIYAT FLOAT, FBFIYAT FLOAT, ARATOPLAM "
                   u"FLOAT, SATIRIND FLOAT, URETICIKODU NVARCHAR(50), ALICIKODU NVARCHAR(50), "
                   u"SATICIKODU NVARCHAR(50))"_s);
        const QString party = u"UNVANI NVARCHAR(200), VD NVARCHAR(100), VDNO NVARCHAR(50), ADRES1 "
                              u"NVARCHAR(200), SEHIR NVARCHAR(50), ULKE NVARCHAR(50), EMAIL "
                              u"NVARCHAR(100), WEB NVARCHAR(100)"_s;
        if (ledger) {
            c->execute(u"CREATE TABLE MUH_HESAP (HESAPID INT NOT NULL PRIMARY KEY, UCHESAP INT, "
                       u"FAALIYETICI INT, HESAPTIPID NVARCHAR(10), ACIKLAMA NVARCHAR(200), KODU "
                       u"NVARCHAR(50), "_s
                + party + u")"_s);
            c->execute(u"CREATE VIEW QMUH_FATURA AS SELECT * FROM FATURA"_s);
            // The supplier of the first invoice is known, its tax number stored with blanks.
            c->execute(u"INSERT INTO MUH_HESAP (HESAPID, KODU, UNVANI, VDNO, ADRES1) VALUES (17, "
                       u"'320.01.001', 'Ege Tur', '987 654 3210', 'Eski adres')"_s);
        } else {
            c->execute(u"CREATE TABLE KVS_CARI (CARIID INT NOT NULL PRIMARY KEY, TIP NVARCHAR(10), "
                       u"KODU NVARCHAR(50), "_s
                + party + u")"_s);
            c->execute(u"CREATE TABLE FATTUR (TURADI NVARCHAR(20) NOT NULL PRIMARY KEY)"_s);
            for (const QString &kind : { u"SATIŞ"_s, u"ALIŞ"_s, u"SATIŞ İADE"_s })
                c->execute(u"INSERT INTO FATTUR (TURADI) VALUES (?)"_s, { kind });
            c->execute(u"INSERT INTO KVS_CARI (CARIID, KODU, UNVANI, VDNO) VALUES (17, '0', 'Ege "
                       u"Tur', '987 654 3210')"_s);
        }
        c->execute(u"INSERT INTO SUBELER (SUBEID, SUBEKODU, SUBEVDNO) VALUES (3, 'SB3', "
                   u"'123 456 7890')"_s);
        ctl.reset(CreateEntegrator(nullptr, nullptr, u"KVSV4"_s, vp::test::efAdoFor(*db), QString(),
            nullptr, nullptr, u"3"_s, u"Stok"_s));
        if (!ctl)
            return false;
        auto a = std::make_unique<TEFaturaUyumSoft>();
        a->WsdlAdres = url;
        a->UserName = kUser;
        a->Password = kPassword;
        a->Timeout = 30000;
        a->OnLog = [this](const TEFLogInfo &info) { logged.append(info); };
        ctl->setEntegrator(std::move(a));
        return true;
    }

    vp::EfAccountChoice chooser()
    {
        return [this](const QString &caption, const QString &startCode) {
            chooserCaptions << caption + u" / "_s + startCode;
            return chooserAnswers.isEmpty() ? QString() : chooserAnswers.takeFirst();
        };
    }

    QStringList takenUuids() const
    {
        QStringList out;
        for (const TEFLogInfo &info : logged)
            if (info.Islem == u"FaturaAlindi"_s)
                out << info.UUID;
        return out;
    }

    int count(const QString &sql) { return c->scalar(sql).toInt(); }
    QString lastNumber() { return ctl->GetConfigValue(TEFaturaEntegrator::section(), kLastKey); }
};

} // namespace

class TestEfImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void importsTheChosen_data();
    void importsTheChosen();
    void failureLeavesNothing_data() { vp::test::engineRows("failure"); }
    void failureLeavesNothing();
    void lastNumberStopsBeforeAFailure_data() { vp::test::engineRows("batch"); }
    void lastNumberStopsBeforeAFailure();
    void rules_data();
    void rules();
    void testFile_data();
    void testFile();

private:
    /// Three incoming invoices from two suppliers: a purchase, one with withholding, a return.
    std::vector<std::unique_ptr<TEFFatura>> offer();

    QTemporaryDir m_folder;
    UyumSoftServer m_server;
};

void TestEfImport::initTestCase()
{
    QVERIFY(m_folder.isValid());
    vp::setEfProgramFolder(m_folder.path());
    QVERIFY(m_server.start());
    m_server.setAccount(kUser, kPassword);
}

void TestEfImport::init() { m_server.setAnswer(UyumSoftServer::Answer::Success); }

std::vector<std::unique_ptr<TEFFatura>> TestEfImport::offer()
{
    std::vector<std::unique_ptr<TEFFatura>> out;
    QList<UyumSoftServer::Incoming> incoming;
    for (const QString &name : { u"temel-satis-tl"_s, u"ticari-tevkifat"_s, u"temel-iade"_s }) {
        auto inv = vp::test::makeEfSample(name);
        inv->setUUID(vp::NewGuidString());
        // Sent to the park by a supplier: the sample's parties the other way round.
        std::swap(inv->GonderenFirma, inv->AliciFirma);
        if (name == u"ticari-tevkifat"_s) {
            inv->GonderenFirma.Unvani = u"Ada Gıda Ltd. Şti."_s;
            inv->GonderenFirma.setVergiNosu(u"1111111111"_s);
        }
        incoming << UyumSoftServer::Incoming { u"L-"_s + inv->EFaturaNo, invoiceContent(*inv) };
        out.push_back(std::move(inv));
    }
    m_server.setIncoming(incoming);
    return out;
}

void TestEfImport::importsTheChosen_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<bool>("ledger");
    for (const QString &e : { u"sqlite"_s, u"postgres"_s }) {
        vp::test::newEngineRow(e, "ledger") << true;
        vp::test::newEngineRow(e, "accounts") << false;
    }
}

// Three fetched, two chosen: each lands with its lines; the known supplier is found by its tax
// number stored with blanks, the other is created (on the ledger from the code typed in the
// picker); both are marked taken, the third is not.
void TestEfImport::importsTheChosen()
{
    QFETCH(QString, engine);
    QFETCH(bool, ledger);
    Fixture fx;
    QString whyNot;
    if (!fx.start(engine, ledger, m_server.url(), &whyNot)) {
        if (qEnvironmentVariable("CI") == u"true"_s)
            QFAIL(qPrintable(whyNot));
        QSKIP(qPrintable(whyNot));
    }
    const auto sent = offer();
    ChoosingUi ui;
    UiReset uiReset(&ui);
    fx.chooserAnswers = { u"KD:320.01.'005"_s };

    const QList<int> ids = vp::GelenFaturalariAl(*fx.ctl, fx.chooser());
    QCOMPARE(ui.offered, 3);
    QCOMPARE(ids.size(), 2);
    QCOMPARE(fx.ctl->RememberedIds, ids);
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATURA"_s), 2);
    QCOMPARE(fx.takenUuids(), (QStringList { sent[0]->UUID(), sent[1]->UUID() }));
    QCOMPARE(fx.chooserCaptions,
        ledger ? QStringList { u"Lütfen Ada Gıda Ltd. Şti. için bir kod oluşturun. / 320"_s }
               : QStringList());

    // The supplier accounts.
    const QString accountTable = ledger ? u"MUH_HESAP"_s : u"KVS_CARI"_s;
    const QString idColumn = ledger ? u"HESAPID"_s : u"CARIID"_s;
    const QVariantMap created
        = row(*fx.c, u"SELECT * FROM %1 WHERE VDNO = '1111111111'"_s.arg(accountTable));
    QVERIFY(!created.isEmpty());
    QCOMPARE(created.value(u"UNVANI"_s).toString(), u"Ada Gıda Ltd. Şti."_s);
    QCOMPARE(created.value(u"VD"_s).toString(), ui.chosen[1]->GonderenFirma.VergiDairesi);
    QCOMPARE(created.value(u"ULKE"_s).toString(), u"Türkiye"_s);
    if (ledger) {
        QCOMPARE(created.value(u"KODU"_s).toString(), u"320.01.005"_s);
        QCOMPARE(created.value(u"HESAPTIPID"_s).toString(), u"320"_s);
        QCOMPARE(created.value(u"ACIKLAMA"_s).toString(), u"Ada Gıda Ltd. Şti."_s);
        QCOMPARE(created.value(u"UCHESAP"_s).toInt(), 1);
    } else {
        QCOMPARE(created.value(u"KODU"_s).toString(), u"0"_s);
        QCOMPARE(created.value(u"TIP"_s).toString(), u"CARI"_s);
    }
    const int createdId = created.value(idColumn).toInt();
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM %1"_s.arg(accountTable)), 2);

    // The invoices, field by field against what was fetched.
    for (int i = 0; i < 2; ++i) {
        const TEFFatura &f = *ui.chosen[i];
        QCOMPARE(f.UUID(), sent[i]->UUID());
        QCOMPARE(f.GenelToplam, sent[i]->GenelToplam);
        const QVariantMap h = row(*fx.c, u"SELECT * FROM FATURA WHERE FATID = ?"_s, { ids[i] });
        QVERIFY(!h.isEmpty());
        QCOMPARE(h.value(u"UUID"_s).toString(), sent[i]->UUID());
        QCOMPARE(h.value(u"FATNO"_s).toString(), sent[i]->EFaturaNo);
        QCOMPARE(h.value(u"EFATNO"_s).toString(), sent[i]->EFaturaNo);
        QCOMPARE(h.value(u"SUBEID"_s).toInt(), 3);
        QCOMPARE(h.value(u"TUR"_s).toInt(), 1);
        QCOMPARE(h.value(u"EFATURADURUM"_s).toInt(), 1);
        QCOMPARE(h.value(u"TARIH"_s).toDateTime().date(), sent[i]->Tarih.date());
        QCOMPARE(h.value(u"UNVANI"_s).toString(), sent[i]->GonderenFirma.Unvani);
        QCOMPARE(h.value(u"VDNO"_s).toString(), sent[i]->GonderenFirma.VergiNosu());
        QCOMPARE(h.value(u"ADRES1"_s).toString(), f.GonderenFirma.AdresText());
        QCOMPARE(h.value(u"TOPLAM"_s).toDouble(), f.Toplam);
        QCOMPARE(h.value(u"KDV"_s).toDouble(), f.KdvTutar);
        QCOMPARE(h.value(u"GTOPLAM"_s).toDouble(), f.GenelToplam);
        QCOMPARE(h.value(u"EFATURA_ENTREFNO"_s).toString(), f.EntRefNo);
        QCOMPARE(h.value(u"EFATTURU"_s).toInt(), static_cast<int>(sent[i]->FaturaTuru));
        QVERIFY(h.value(u"VADE"_s).isNull() == (f.Vade.date().year() <= 2000));
        const int account = i == 0 ? 17 : createdId;
        if (ledger) {
            QCOMPARE(h.value(u"FISHESAPID"_s).toInt(), account);
            QCOMPARE(h.value(u"FISTURID"_s).toInt(), 51);
            QCOMPARE(h.value(u"FISDURUMID"_s).toInt(), 0);
            QCOMPARE(h.value(u"ULKEKODU"_s).toString(), u"052"_s);
            QCOMPARE(h.value(u"DOVIZ"_s).toString(), u"TRL"_s);
            QCOMPARE(h.value(u"TEVKIFATTOPLAM"_s).toDouble(), f.TevkifatTutar);
        } else {
            QCOMPARE(h.value(u"CARIID"_s).toInt(), account);
            QCOMPARE(h.value(u"TURADI"_s).toString(), u"ALIŞ"_s);
            QCOMPARE(h.value(u"DOVIZKODU"_s).toString(), u"TRL"_s);
            QCOMPARE(h.value(u"KAPALI"_s).toInt(), 0);
        }
        const TEF_ArrayOfFaturaDetay &lines = f.FaturaDetaylari();
        QCOMPARE(lines.size(), sent[i]->FaturaDetaylari().size());
        QSqlQuery &q
            = fx.c->query(u"SELECT * FROM FATISL WHERE FATID = ? ORDER BY FATISLID"_s, { ids[i] });
        int n = 0;
        while (q.next()) {
            QVERIFY(n < lines.size());
            const TEFFaturaDetay &l = lines[n++];
            QCOMPARE(q.value(u"STOKID"_s).toInt(), -1);
            QCOMPARE(q.value(u"FADET"_s).toDouble(), l.Adet);
            QCOMPARE(q.value(u"ADET"_s).toDouble(), l.Adet);
            QCOMPARE(q.value(u"FBFIYAT"_s).toDouble(), l.BirimFiyat);
            QCOMPARE(q.value(u"ARATOPLAM"_s).toDouble(), l.AraToplam);
            QCOMPARE(q.value(u"KDV"_s).toDouble(), l.KdvOran);
            QVERIFY(q.value(u"ACIKLAMA"_s).toString().startsWith(l.UrunAdi));
            QVERIFY(!q.value(u"FBIRIM"_s).toString().isEmpty());
            QCOMPARE(q.value(u"TEVKANUNKODU"_s).toString(), l.TevkifatKodu);
            if (l.TevkifatOran > 0)
                QCOMPARE(q.value(u"TEVORAN"_s).toString(),
                    QString::number(l.TevkifatOran / 10) + u"/10"_s);
        }
        q.finish();
        QCOMPARE(n, lines.size());
    }

    // The same invoices fetched again are found in the books: nothing new, nothing marked.
    fx.logged.clear();
    ui.take = 1;
    const QList<int> again = vp::GelenFaturalariAl(*fx.ctl, fx.chooser());
    QCOMPARE(again.size(), 1);
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATURA"_s), 2);
    QVERIFY(fx.takenUuids().isEmpty());
}

// Every statement of an invoice's transaction made to fail in turn: nothing of the invoice is in
// FATURA or FATISL, the last document number stays and the integrator is not told; the run where
// nothing fails imports it, marks it taken and moves the number.
void TestEfImport::failureLeavesNothing()
{
    QFETCH(QString, engine);
    Fixture fx;
    QString whyNot;
    if (!fx.start(engine, true, m_server.url(), &whyNot)) {
        if (qEnvironmentVariable("CI") == u"true"_s)
            QFAIL(qPrintable(whyNot));
        QSKIP(qPrintable(whyNot));
    }
    const auto sent = offer();
    ChoosingUi ui;
    ui.take = 1;
    ui.numbers = { u"41"_s };
    UiReset uiReset(&ui);
    fx.ctl->SetConfigValue(TEFaturaEntegrator::section(), kLastKey, u"40"_s);
    vp::sql::SqlConnection *acc = TEFaturaEntegrator::accountingConnection();
    QVERIFY(acc);
    int failAt = 0;
    for (;; ++failAt) {
        int seen = 0;
        acc->onWillExecute = [&](vp::sql::SqlConnection &c, const QString &) {
            if (c.inTransaction() && seen++ == failAt)
                throw vp::sql::SqlError(u"Test: statement %1 fails"_s.arg(failAt));
        };
        fx.logged.clear();
        vp::GelenFaturalariAl(*fx.ctl, fx.chooser());
        acc->onWillExecute = nullptr;
        if (seen <= failAt)
            break;
        QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATURA"_s), 0);
        QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATISL"_s), 0);
        QCOMPARE(fx.lastNumber(), u"40"_s);
        QVERIFY(fx.takenUuids().isEmpty());
    }
    // The header and, for each line, its stock lookup and its insert.
    QCOMPARE(failAt, 1 + 2 * int(sent[0]->FaturaDetaylari().size()));
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATURA"_s), 1);
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATISL"_s), int(sent[0]->FaturaDetaylari().size()));
    QCOMPARE(fx.lastNumber(), u"41"_s);
    QCOMPARE(fx.takenUuids(), QStringList { sent[0]->UUID() });
}

// Three chosen invoices numbered 41 to 43, the second refused by the database: the first and the
// third land and are marked taken, the last number received stops at 41 so that the second is
// fetched again.
void TestEfImport::lastNumberStopsBeforeAFailure()
{
    QFETCH(QString, engine);
    Fixture fx;
    QString whyNot;
    if (!fx.start(engine, true, m_server.url(), &whyNot)) {
        if (qEnvironmentVariable("CI") == u"true"_s)
            QFAIL(qPrintable(whyNot));
        QSKIP(qPrintable(whyNot));
    }
    const auto sent = offer();
    ChoosingUi ui;
    ui.take = 3;
    ui.numbers = { u"41"_s, u"42"_s, u"43"_s };
    UiReset uiReset(&ui);
    fx.chooserAnswers = { u"KD:320.01.005"_s };
    vp::sql::SqlConnection *acc = TEFaturaEntegrator::accountingConnection();
    int headers = 0;
    acc->onWillExecute = [&](vp::sql::SqlConnection &, const QString &sql) {
        if (sql.startsWith(u"INSERT INTO FATURA "_s) && ++headers == 2)
            throw vp::sql::SqlError(u"Test: the second invoice fails"_s);
    };
    const QList<int> ids = vp::GelenFaturalariAl(*fx.ctl, fx.chooser());
    acc->onWillExecute = nullptr;
    QCOMPARE(ids.size(), 3);
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATURA"_s), 2);
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATISL WHERE FATID = %1"_s.arg(ids[1])), 0);
    QCOMPARE(fx.takenUuids(), (QStringList { sent[0]->UUID(), sent[2]->UUID() }));
    QCOMPARE(fx.lastNumber(), u"41"_s);
}

void TestEfImport::rules_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<QString>("fisTur");
    QTest::addColumn<bool>("iade");
    QTest::addColumn<int>("kind");
    for (const QString &e : { u"sqlite"_s, u"postgres"_s }) {
        vp::test::newEngineRow(e, "goods return") << u"Stok"_s << true << 53;
        vp::test::newEngineRow(e, "services purchase") << u"Hizmet"_s << false << 61;
    }
}

// One invoice imported directly: its kind, a zero due date, the note cut after its quotes are
// removed, the line texts, the withholding ratio without a table row, and an existing account
// chosen in the picker, whose address is kept.
void TestEfImport::rules()
{
    QFETCH(QString, engine);
    QFETCH(QString, fisTur);
    QFETCH(bool, iade);
    QFETCH(int, kind);
    Fixture fx;
    QString whyNot;
    if (!fx.start(engine, true, m_server.url(), &whyNot)) {
        if (qEnvironmentVariable("CI") == u"true"_s)
            QFAIL(qPrintable(whyNot));
        QSKIP(qPrintable(whyNot));
    }
    fx.ctl->FisTurID = fisTur;
    auto inv = vp::test::makeEfSample(u"temel-satis-tl"_s);
    inv->setUUID(vp::NewGuidString());
    std::swap(inv->GonderenFirma, inv->AliciFirma);
    inv->GonderenFirma.setVergiNosu(u"2222222222"_s);
    inv->GonderenFirma.Sehir = u"Manisa"_s;
    inv->FaturaTipi = iade ? TEFFaturaTip::IADE : TEFFaturaTip::ALIS;
    inv->Vade = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    inv->Aciklama = u"'"_s + QString(1300, u'a');
    TEF_ArrayOfFaturaDetay &lines = inv->FaturaDetaylari();
    QVERIFY(!lines.isEmpty());
    TEFFaturaDetay coded = lines[0];
    coded.UrunAdi = u"KOD-9"_s;
    coded.SaticiKodu = u" KOD-9 "_s;
    coded.Aciklama = u"  "_s;
    coded.TevkifatOran = 70;
    coded.TevkifatKodu = u"601"_s;
    TEFFaturaDetay described = lines[0];
    described.UrunAdi = u"Havlu"_s;
    described.SaticiKodu.clear();
    described.Aciklama = u"Beyaz"_s;
    lines = { coded, described };
    fx.chooserAnswers = { QString(), u"ID:'17"_s };

    QCOMPARE(vp::GelenFaturaAktar(*fx.ctl, *inv, fx.chooser()), vp::EfImportOutcome::Imported);
    // A cancelled picker asks again after its message.
    QCOMPARE(fx.chooserCaptions.size(), 2);
    QCOMPARE(fx.messages.messages.count(
                 u"Lütfen "_s + inv->GonderenFirma.Unvani + u" için bir kod oluşturun."_s),
        1);
    const int id = fx.ctl->RememberedIds.value(0);
    const QVariantMap h = row(*fx.c,
        u"SELECT FISTURID, FISHESAPID, VADE, EFATURAACIKLAMA FROM FATURA WHERE FATID = ?"_s,
        { id });
    QCOMPARE(h.value(u"FISTURID"_s).toInt(), kind);
    QCOMPARE(h.value(u"FISHESAPID"_s).toInt(), 17);
    QVERIFY(h.value(u"VADE"_s).isNull());
    QCOMPARE(h.value(u"EFATURAACIKLAMA"_s).toString(), QString(1200, u'a'));
    const QVariantMap account = row(*fx.c, u"SELECT * FROM MUH_HESAP WHERE HESAPID = 17"_s);
    QCOMPARE(account.value(u"VDNO"_s).toString(), u"2222222222"_s);
    QCOMPARE(account.value(u"ADRES1"_s).toString(), u"Eski adres"_s);
    QCOMPARE(account.value(u"SEHIR"_s).toString(), u"Manisa"_s);
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM MUH_HESAP"_s), 1);

    QSqlQuery &q
        = fx.c->query(u"SELECT ACIKLAMA, TEVORAN, TEVKANUNKODU, SATICIKODU FROM FATISL WHERE "
                      u"FATID = ? ORDER BY FATISLID"_s,
            { id });
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"KOD-9"_s);
    QCOMPARE(q.value(1).toString(), u"7/10"_s);
    QCOMPARE(q.value(2).toString(), u"601"_s);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"Havlu Beyaz"_s);
    QVERIFY(q.value(2).isNull());
    QVERIFY(q.value(3).isNull());
    q.finish();
    QCOMPARE(fx.takenUuids(), QStringList { inv->UUID() });
}

void TestEfImport::testFile_data() { importsTheChosen_data(); }

// The test command imports test.xml of the engine's folder after deleting the earlier copies of
// read invoices there; without the file it says so, a hostile file is refused; neither writes.
void TestEfImport::testFile()
{
    QFETCH(QString, engine);
    QFETCH(bool, ledger);
    Fixture fx;
    QString whyNot;
    if (!fx.start(engine, ledger, m_server.url(), &whyNot)) {
        if (qEnvironmentVariable("CI") == u"true"_s)
            QFAIL(qPrintable(whyNot));
        QSKIP(qPrintable(whyNot));
    }
    vp::ensureTable(*fx.c, vp::tables::depo());
    for (const auto &[depo, main, sube] : { std::tuple { 5, 1, 9 }, { 6, 0, 3 }, { 7, 1, 3 } })
        fx.c->execute(
            u"INSERT INTO DEPO (DEPOID, ANADEPO, SUBEID) VALUES (?, ?, ?)"_s, { depo, main, sube });
    QTemporaryDir folder;
    vp::setEfProgramFolder(folder.path());
    const QString file = folder.filePath(u"test.xml"_s);

    QCOMPARE(vp::TestFaturaAktar(*fx.ctl, fx.chooser()), std::nullopt);
    QVERIFY(fx.messages.messages.contains(u"test.xml Dosyasi dll ile ayni klasörde değil"_s));

    QVERIFY(QDir(folder.path()).mkpath(u"Actions_EFatura"_s));
    const QString stale = folder.filePath(u"Actions_EFatura/Fatura_ESKI_20240101.xml"_s);
    const QString other = folder.filePath(u"Actions_EFatura/Baska.xml"_s);
    for (const QString &path : { stale, other }) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const auto writeTest = [&](const QByteArray &text) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    writeTest("<?xml version=\"1.0\"?><!DOCTYPE Invoice [<!ENTITY x SYSTEM "
              "\"file:///etc/passwd\">]><Invoice>&x;</Invoice>");
    QVERIFY_THROWS_EXCEPTION(vp::EfError, vp::TestFaturaAktar(*fx.ctl, fx.chooser()));
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATURA"_s), 0);

    auto inv = vp::test::makeEfSample(u"temel-satis-tl"_s);
    inv->setUUID(vp::NewGuidString());
    std::swap(inv->GonderenFirma, inv->AliciFirma);
    inv->Vade = QDateTime();
    writeTest(inv->UblDocument().toUtf8().replace("><", ">\r\n<"));
    fx.logged.clear();
    QCOMPARE(vp::TestFaturaAktar(*fx.ctl, fx.chooser()), vp::EfImportOutcome::Imported);
    vp::setEfProgramFolder(m_folder.path());
    QVERIFY(!QFile::exists(stale));
    QVERIFY(QFile::exists(other));
    QCOMPARE(fx.takenUuids(), QStringList { inv->UUID() });
    const int id = fx.ctl->RememberedIds.value(0);
    const QVariantMap h = row(*fx.c,
        u"SELECT UUID, DEPOID, TARIH, VADE, EFATURADURUM, EFATNO, SUBEID FROM FATURA WHERE FATID "
        u"= ?"_s,
        { id });
    QCOMPARE(h.value(u"UUID"_s).toString(), inv->UUID());
    QCOMPARE(h.value(u"EFATNO"_s).toString(), inv->EFaturaNo);
    QCOMPARE(h.value(u"SUBEID"_s).toInt(), 3);
    QCOMPARE(h.value(u"DEPOID"_s).toInt(), ledger ? 7 : 5);
    QCOMPARE(h.value(u"EFATURADURUM"_s).toInt(), 0);
    if (ledger)
        QCOMPARE(h.value(u"VADE"_s).toDateTime(), h.value(u"TARIH"_s).toDateTime());
    else
        QVERIFY(h.value(u"VADE"_s).isNull());
    QSqlQuery &q
        = fx.c->query(u"SELECT ACIKLAMA FROM FATISL WHERE FATID = ? ORDER BY FATISLID"_s, { id });
    for (const TEFFaturaDetay &l : inv->FaturaDetaylari()) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), l.UrunAdi);
    }
    QVERIFY(!q.next());
    q.finish();
}

QTEST_GUILESS_MAIN(TestEfImport)
#include "tst_efimport.moc"
