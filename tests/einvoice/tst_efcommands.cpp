// Park invoices sent from the engine's commands through each integrator's stand-in on 127.0.0.1,
// the controller set up from its settings as a workstation would be: the answer written back into
// the invoice row, the status query where the integrator answers one, and a refused send leaving
// the invoice unsent with the service's text as its error.
#include "core/programfolders.h"
#include "core/tabledefs.h"
#include "einvoice/controller/efsending.h"
#include "einvoice/controller/efstatus.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/cybersoft/tefaturacybersoft.h"
#include "einvoice/integrators/edoksis/tefaturaedoksis.h"
#include "einvoice/integrators/ingbank/tefaturaingbank.h"
#include "einvoice/integrators/izibiz/tefaturaizibiz.h"
#include "einvoice/integrators/link/tefaturalink.h"
#include "einvoice/integrators/uyumsoft/tefaturauyumsoft.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "park/parktables.h"
#include "platform/sql/adoconnectionstring.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/support/cybersoftserver.h"
#include "tests/support/edoksisserver.h"
#include "tests/support/ingbankserver.h"
#include "tests/support/izibizserver.h"
#include "tests/support/linkentservserver.h"
#include "tests/support/testdatabase.h"
#include "tests/support/uyumsoftserver.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kUser = u"dalgapark"_s;
const QString kPassword = u"Dlg!2024sifre"_s;
const QString kRefusal = u"Kuyruk dolu"_s;

/// One integrator's service stand-in and the settings that point the controller at it.
class StandIn
{
public:
    virtual ~StandIn() = default;
    virtual bool start() = 0;
    /// The settings of the integrator's section besides the common ones.
    virtual QMap<QString, QString> settings() const = 0;
    /// The next send is refused with `kRefusal` in the service's own way.
    virtual void refuseSend() = 0;
    /// Every operation answers again.
    virtual void reset() = 0;
};

class UyumSoft : public StandIn
{
public:
    vp::test::UyumSoftServer server;
    bool start() override
    {
        server.setAccount(kUser, kPassword);
        return server.start();
    }
    QMap<QString, QString> settings() const override
    {
        return { { u"Entegrator Firmasi"_s, u"uyumsoft"_s },
            { u"Entegrator Wsdl Adresi"_s, server.url() } };
    }
    void refuseSend() override
    {
        server.setAnswerFor(u"SendInvoice"_s, vp::test::UyumSoftServer::Answer::Refusal, kRefusal);
    }
    void reset() override
    {
        server.setAnswer(vp::test::UyumSoftServer::Answer::Success);
        server.setAnswerFor(u"SendInvoice"_s, vp::test::UyumSoftServer::Answer::Success);
    }
};

class IziBiz : public StandIn
{
public:
    vp::test::IziBizServer server { TEFaturaIziBiz::namespaceDefault(), kUser, kPassword };
    bool start() override { return server.start(); }
    QMap<QString, QString> settings() const override
    {
        return { { u"Entegrator Firmasi"_s, u"İZİBİZ"_s },
            { u"Entegrator Wsdl Adresi"_s, server.invoiceWsdlUrl() },
            { u"Entegrator Arsiv Wsdl Adresi"_s, server.archiveWsdlUrl() } };
    }
    void refuseSend() override
    {
        server.setMode(u"SendInvoice"_s, vp::test::IziBizServer::Mode::Fault, kRefusal);
    }
    void reset() override { server.resetModes(); }
};

class CyberSoft : public StandIn
{
public:
    vp::test::CyberSoftServer server { TEFaturaCyberSoft::connectorNamespaceDefault(),
        TEFaturaCyberSoft::earsivNamespaceDefault(), kUser, kPassword, u"dalgaarsiv1"_s,
        u"Ars2024zq"_s };
    bool start() override { return server.start(); }
    QMap<QString, QString> settings() const override
    {
        return { { u"Entegrator Firmasi"_s, u"CyberSoft"_s },
            { u"Entegrator Wsdl Adresi"_s, server.connectorWsdlUrl() } };
    }
    void refuseSend() override
    {
        server.setMode(u"belgeGonderExt"_s, vp::test::CyberSoftServer::Mode::Fault, kRefusal);
    }
    void reset() override
    {
        server.resetModes();
        // Sent to the receiver, its answer awaited.
        vp::test::CyberSoftServer::OutgoingStatus s;
        s.durum = 1;
        s.gonderimDurumu = 3;
        s.belgeNo = u"DLG2024000000001"_s;
        s.ettn = u"3F2504E0-4F89-11D3-9A0C-0305E82C0001"_s;
        s.gonderimTarihi = u"20240315100000000"_s;
        s.gonderimCevabiDetayi = u"Alıcıya ulaştı"_s;
        server.setOutgoingStatus(u"OID"_s, s);
    }
};

class EdokSis : public StandIn
{
public:
    vp::test::EdokSisServer server { TEFaturaEdokSis::namespaceDefault(), kUser, kPassword };
    bool start() override { return server.start(); }
    QMap<QString, QString> settings() const override
    {
        return { { u"Entegrator Firmasi"_s, u"EDOKSİS"_s },
            { u"Entegrator Wsdl Adresi"_s, server.wsdlUrl() } };
    }
    void refuseSend() override
    {
        server.setMode(u"ZarfGonder"_s, vp::test::EdokSisServer::Mode::Refusal, kRefusal);
    }
    void reset() override { server.reset(); }
};

class IngBank : public StandIn
{
public:
    vp::test::IngBankServer server;
    bool start() override
    {
        server.setAccount(kUser, kPassword);
        return server.start();
    }
    QMap<QString, QString> settings() const override
    {
        return { { u"Entegrator Firmasi"_s, u"INGBANK"_s },
            { u"Entegrator Wsdl Adresi"_s, server.url() },
            { TEFaturaIngBank::namespaceKey(),
                QString::fromLatin1(vp::test::IngBankServer::Namespace) } };
    }
    void refuseSend() override
    {
        server.setAnswerFor(
            u"sendInvoiceList"_s, vp::test::IngBankServer::Answer::Refusal, kRefusal);
    }
    void reset() override
    {
        server.setAnswer(vp::test::IngBankServer::Answer::Success);
        server.setAnswerFor(u"sendInvoiceList"_s, vp::test::IngBankServer::Answer::Success);
    }
};

class Link : public StandIn
{
public:
    vp::test::LinkEntServServer server { u"http://entegrasyon.link.example/"_s };
    bool start() override { return server.start(); }
    QMap<QString, QString> settings() const override
    {
        return { { u"Entegrator Firmasi"_s, u"link"_s },
            { u"Entegrator Wsdl Adresi"_s, server.url() },
            { TEFaturaLink::hedefNamespaceKey(), u"http://entegrasyon.link.example/"_s } };
    }
    void refuseSend() override
    {
        server.setMode(vp::test::LinkEntServServer::Mode::Refuse, kRefusal);
    }
    void reset() override { server.setMode(vp::test::LinkEntServServer::Mode::Accept); }
};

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

QString adoOf(const vp::sql::DriverSettings &s, const QString &database)
{
    QString ado = u"Provider=SQLOLEDB.1;Persist Security Info=True;Initial Catalog="_s + database;
    if (s.engine == vp::sql::Engine::SQLite)
        return ado + u";Data Source="_s + s.path;
    return ado + u";User ID="_s + s.user + u";Password="_s + s.password + u";Data Source="_s
        + serverOf(s).serverName;
}

void insertRow(vp::sql::SqlConnection &c, const QString &table, const QVariantMap &values)
{
    QStringList marks(values.size(), u"?"_s);
    c.execute(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
                  table, values.keys().join(u", "_s), marks.join(u", "_s)),
        values.values());
}

void saveParkInvoice(vp::sql::SqlConnection &c, int fatId)
{
    const QDateTime day(QDate(2024, 3, 15), QTime(0, 0));
    insertRow(c, u"OTEL_FATURA"_s,
        { { u"FATID"_s, fatId }, { u"FATNO"_s, u"A%1"_s.arg(fatId) }, { u"FISDURUMID"_s, 0 },
            { u"FISTURID"_s, 62 }, { u"CARIID"_s, 7 }, { u"TARIH"_s, day }, { u"SAAT"_s, day },
            { u"VADE"_s, day }, { u"SUBEID"_s, 0 }, { u"EFATURADURUM"_s, 1 },
            { u"EDEVLETDURUM"_s, 1 }, { u"EFATTURU"_s, 1 },
            { u"UUID"_s, u"3F2504E0-4F89-11D3-9A0C-0305E82C%1"_s.arg(fatId, 4, 10, QChar(u'0')) },
            { u"UNVANI"_s, u"Ege Tur Seyahat Acentası Ltd. Şti."_s },
            { u"ADRES1"_s, u"Cumhuriyet Bulvarı No: 7"_s }, { u"ADRES3"_s, u"Konak/İzmir"_s },
            { u"ULKEKODU"_s, u"Türkiye"_s }, { u"VD"_s, u"Karşıyaka"_s },
            { u"VDNO"_s, u"9876543210"_s }, { u"EMAIL"_s, u"muhasebe@egetur.example"_s },
            { u"EFATURA_PKUTUSU"_s, u"urn:mail:defaultpk@egetur.example"_s },
            { u"DOVIZ"_s, u"TL"_s }, { u"KUR"_s, 1 }, { u"TOPLAM"_s, 100 }, { u"KDV"_s, 20 },
            { u"GTOPLAM"_s, 120 } });
    insertRow(c, u"OTEL_FATISL"_s,
        { { u"FATID"_s, fatId }, { u"ACIKLAMA"_s, u"Tam gün giriş"_s }, { u"TUTAR"_s, 100 },
            { u"KDV"_s, 20 }, { u"DEPT"_s, u"GIR"_s } });
}

/// The park's database as the controller's host, the integrator set up from the settings.
struct Park
{
    std::unique_ptr<vp::test::TestDatabase> db;
    std::unique_ptr<vp::sql::SqlConnection> c;
    std::unique_ptr<TEFaturaEntegrator> ctl;
    vp::test::RecordingInteraction ui;
    vp::test::EngineConnectionsReset reset;

    bool start(const QString &engine, const StandIn &standIn, QString *whyNot)
    {
        db = vp::test::TestDatabase::create(engine, whyNot);
        if (!db)
            return false;
        c = db->connect();
        vp::ensureTable(*c, vp::tables::config());
        vp::ensureTable(*c, vp::tables::sayaclar());
        vp::ensureTable(*c, vp::tables::subeler());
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
        TEFaturaEntegrator::setServer(serverOf(db->settings()));
        ctl.reset(CreateEntegrator(nullptr, nullptr, u"CORVANAV4"_s, QString(),
            adoOf(db->settings(), db->companyDatabase()), nullptr, nullptr, u"-1"_s, u"Stok"_s));
        if (!ctl)
            return false;
        c->execute(u"UPDATE OTEL SET IL = ?, ILCE = ?, EFATURA_GONETIKET = ?, EFATURA_PKUTUSU = "
                   u"?, EFATURA_PREFIKS = ?"_s,
            { u"İzmir"_s, u"Konak"_s, u"urn:mail:defaultgb@dalgapark.example"_s,
                u"urn:mail:defaultpk@dalgapark.example"_s, u"DLG"_s });
        const QString s = TEFaturaEntegrator::section();
        ctl->SetConfigValue(s, u"Entegrator Kullaniliyor"_s, u"1"_s);
        ctl->SetConfigValue(s, u"Kullanici Adi"_s, kUser);
        ctl->SetConfigValue(s, u"Parola"_s, kPassword);
        ctl->SetConfigValue(s, u"Baglanti timeout"_s, u"30000"_s);
        const QMap<QString, QString> own = standIn.settings();
        for (auto it = own.cbegin(); it != own.cend(); ++it)
            ctl->SetConfigValue(s, it.key(), it.value());
        if (!ctl->SetupIntegrator(true))
            return false;
        ctl->ApplyBranch(u"-1"_s);
        return true;
    }

    QVariant value(const QString &column, int fatId)
    {
        return c->scalar(u"SELECT "_s + column + u" FROM OTEL_FATURA WHERE FATID = ?"_s, { fatId });
    }
};

/// Runs a command; the failure that reached the caller, empty when none.
template <typename F> QString attempt(F &&f)
{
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

} // namespace

class TestEfCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void sendAndRefusal_data();
    void sendAndRefusal();

private:
    StandIn &standIn(const QString &name) { return *m_standIns.at(name); }

    QTemporaryDir m_folder;
    QTemporaryDir m_keys;
    std::map<QString, std::unique_ptr<StandIn>> m_standIns;
};

void TestEfCommands::initTestCase()
{
    QVERIFY(m_folder.isValid());
    vp::setEfProgramFolder(m_folder.path());
    vp::setEfSecretKeyFile(m_keys.filePath(u"efatura.key"_s));
    // The program's default style sheets, which go with every document sent.
    for (const QString &name : { u"default.xslt"_s, u"defaultarsiv.xslt"_s }) {
        QFile sheet(m_folder.filePath(name));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write("<xsl:stylesheet version=\"1.0\" "
                    "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                    "<xsl:template match=\"/\"><html/></xsl:template></xsl:stylesheet>");
    }
    m_standIns[u"UyumSoft"_s] = std::make_unique<UyumSoft>();
    m_standIns[u"IziBiz"_s] = std::make_unique<IziBiz>();
    m_standIns[u"CyberSoft"_s] = std::make_unique<CyberSoft>();
    m_standIns[u"EdokSis"_s] = std::make_unique<EdokSis>();
    m_standIns[u"IngBank"_s] = std::make_unique<IngBank>();
    m_standIns[u"Link"_s] = std::make_unique<Link>();
    for (auto &[name, s] : m_standIns)
        QVERIFY2(s->start(), qPrintable(name));
}

void TestEfCommands::init()
{
    for (auto &[name, s] : m_standIns)
        s->reset();
}

void TestEfCommands::sendAndRefusal_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<QString>("integrator");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("log");
    const QString uuid = u"3F2504E0-4F89-11D3-9A0C-0305E82C0001"_s;
    // The send command queries the status of what it sent: the state and text of each
    // service's answer.
    const struct
    {
        const char *name;
        vp::EfRowState state;
        QString reference;
        QString log;
    } rows[] = {
        { "CyberSoft", vp::EfRowState::Answered, u"^OID-\\d+$"_s, u"Alıcıya ulaştı"_s },
        { "EdokSis", vp::EfRowState::Answered, u"^"_s + uuid + u'$', QString() },
        { "IngBank", vp::EfRowState::Delivered, u"^ING\\d{13}$"_s, QString() },
        { "IziBiz", vp::EfRowState::Accepted, u"^\\d+$"_s, u"-"_s },
        { "Link", vp::EfRowState::Delivered, u"^LNK\\d{8}$"_s, QString() },
        { "UyumSoft", vp::EfRowState::Accepted, u"^"_s + uuid + u'$', u"-"_s },
    };
    for (const auto &row : rows) {
        for (const QString &e : vp::test::testEngines())
            vp::test::newEngineRow(e, row.name)
                << QString::fromLatin1(row.name) << int(row.state) << row.reference << row.log;
    }
}

// A park e-invoice sent from the command and its answer written back; the next one refused by the
// service stays unsent with the service's text, under the number it got.
void TestEfCommands::sendAndRefusal()
{
    QFETCH(QString, engine);
    QFETCH(QString, integrator);
    QFETCH(int, state);
    QFETCH(QString, reference);
    QFETCH(QString, log);
    StandIn &service = standIn(integrator);
    Park fx;
    {
        QString whyNot;
        bool started = false;
        try {
            started = fx.start(engine, service, &whyNot);
        } catch (const vp::EfError &e) {
            whyNot = e.message();
        }
        if (!started) {
            if (!fx.db && qEnvironmentVariable("CI") != QLatin1String("true"))
                QSKIP(qPrintable(whyNot));
            QFAIL(qPrintable(whyNot + fx.ui.messages.join(u'\n')));
        }
    }
    saveParkInvoice(*fx.c, 1);
    saveParkInvoice(*fx.c, 2);

    QCOMPARE(attempt([&] { vp::efSendSelected(*fx.ctl, { 1 }); }), QString());
    QCOMPARE(fx.value(u"EFATNO"_s, 1).toString(), u"DLG2024000000001"_s);
    QCOMPARE(fx.value(u"UUID"_s, 1).toString(), u"3F2504E0-4F89-11D3-9A0C-0305E82C0001"_s);
    QCOMPARE(fx.value(u"EFATURA_SONGONTAR"_s, 1).toDate(), QDate::currentDate());
    const QString ref = fx.value(u"EFATURA_ENTREFNO"_s, 1).toString();
    QVERIFY2(QRegularExpression(reference).match(ref).hasMatch(), qPrintable(ref));
    QCOMPARE(fx.value(u"EFATURADURUM"_s, 1).toInt(), state);
    QCOMPARE(fx.value(u"EFATURA_LOG"_s, 1).toString(), log);
    QCOMPARE(fx.value(u"FATNO"_s, 1).toString(), u"A1"_s);

    service.refuseSend();
    QCOMPARE(attempt([&] { vp::efSendSelected(*fx.ctl, { 2 }); }), QString());
    QCOMPARE(fx.value(u"EFATNO"_s, 2).toString(), u"DLG2024000000002"_s);
    const QString error = fx.value(u"EFATURA_LOG"_s, 2).toString();
    QVERIFY2(error.contains(kRefusal), qPrintable(error));
    QCOMPARE(fx.value(u"EFATURADURUM"_s, 2).toInt(), 1);
    QVERIFY(fx.value(u"EFATURA_ENTREFNO"_s, 2).toString().isEmpty());
}

QTEST_GUILESS_MAIN(TestEfCommands)
#include "tst_efcommands.moc"
