// Answers to received invoices of the accounting database through the GİB integration service's
// stand-in (the answer travels as an application response in its envelope, checked by the
// official schemas and schematron), on both engines: accept and reject write their state and the
// answer into the invoice's row, an own or an already answered invoice is skipped, a refusal of
// the integrator is kept in the row's log only, and the bar's accept button leaves the purchase
// list read again with the same invoice selected. The application responses fetched through the
// EdokSis stand-in set the state of the sent invoices in the park's and the accounting program's
// rows, and each is marked taken only once both hold it.
#include "core/tabledefs.h"
#include "core/tddset.h"
#include "core/tddsetmodel.h"
#include "core/userinteraction.h"
#include "efvalidation.h"
#include "einvoice/controller/efactions.h"
#include "einvoice/controller/efanswers.h"
#include "einvoice/controller/efpublished.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/edoksis/tefaturaedoksis.h"
#include "einvoice/integrators/gib/tefaturaentegrasyon.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "park/parktables.h"
#include "platform/sql/sqlconnection.h"
#include "tests/einvoice/efimportsupport.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/support/edoksisserver.h"
#include "tests/support/failingstatement.h"
#include "tests/support/gibentegrasyonserver.h"
#include "tests/support/testdatabase.h"

#include <QDate>
#include <QFile>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using vp::test::EdokSisServer;
using vp::test::GibEntegrasyonServer;

namespace {

const QString kTargetNs = u"http://efatura.dalgapark.example/"_s;
const QString kAccessCode = u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"_s;
const QString kEdokSisUser = u"dalgapark.edoksis"_s;
const QString kEdokSisPassword = u"Ed0k!sifre"_s;

using vp::test::insertRow;
using vp::test::UiReset;

/// Keeps every progress line the engine shows, also after the dialog was closed.
class ProgressUi : public vp::EfEngineUi
{
public:
    QStringList lines;
    void showProgress(const EfProgress &progress) override { lines = progress.flattened(); }
    void showProgressModal(const EfProgress &progress) override { lines = progress.flattened(); }
};

/// Keeps the progress and takes the first `take` of the responses offered.
class ChoosingUi : public ProgressUi
{
public:
    int take = 2;
    int offered = -1;
    TEFUygulamaYanitiListesi chooseResponses(
        TEFaturaEntegratorBase *, const TEFUygulamaYanitiListesi &all) override
    {
        offered = int(all.size());
        return all.mid(0, take);
    }
};

/// An invoice of branch 3 with one line: a sale (52) to a customer or a purchase (51) from a
/// supplier, with its e-invoice state.
void saveInvoice(
    vp::sql::SqlConnection &c, int fatId, int fisTurId, int state, const QVariantMap &extra = {})
{
    const QDateTime day(QDate(2024, 3, 15), QTime(9, 30));
    const bool purchase = fisTurId == 51;
    QVariantMap row { { u"FATID"_s, fatId }, { u"FATNO"_s, u"K%1"_s.arg(fatId) },
        { u"TARIH"_s, day }, { u"SAAT"_s, day }, { u"FISTURID"_s, fisTurId },
        { u"TURADI"_s, purchase ? u"ALIŞ"_s : u"SATIŞ"_s }, { u"SUBEID"_s, 3 }, { u"CARIID"_s, 5 },
        { u"FISHESAPID"_s, 5 }, { u"MODUL"_s, 0 }, { u"FIPTAL"_s, 0 }, { u"FISDURUMID"_s, 0 },
        { u"EFATURADURUM"_s, state }, { u"EDEVLETDURUM"_s, 1 }, { u"EFATTURU"_s, 1 },
        { u"EFATNO"_s,
            (purchase ? u"TPH2024"_s : u"KVS2024"_s) + u"%1"_s.arg(fatId, 9, 10, QChar(u'0')) },
        { u"UUID"_s, u"7A2504E0-4F89-11D3-9A0C-0305E82C%1"_s.arg(fatId, 4, 10, QChar(u'0')) },
        { u"DOVIZKODU"_s, u"TL"_s }, { u"DOVIZKURU"_s, 0 }, { u"EFATURAINDYOK"_s, 0 },
        { u"UNVANI"_s,
            purchase ? u"Toptan Havlu Tekstil Ltd. Şti."_s
                     : u"Ege Tur Seyahat Acentası Ltd. Şti."_s },
        { u"ADRES1"_s, u"Cumhuriyet Bulvarı No: 7"_s }, { u"ADRES2"_s, u"Kadıköy/İstanbul"_s },
        { u"VD"_s, u"Kadıköy"_s }, { u"VDNO"_s, purchase ? u"1111111111"_s : u"9876543210"_s },
        { u"EFATURA_PKUTUSU"_s,
            purchase ? u"urn:mail:defaultgb@toptanhavlu.example"_s
                     : u"urn:mail:defaultpk@egetur.example"_s },
        { u"TOPLAM"_s, 100 }, { u"KDV"_s, 20 }, { u"GTOPLAM"_s, 120 } };
    row.insert(extra);
    insertRow(c, u"FATURA"_s, row);
    insertRow(c, u"FATISL"_s,
        { { u"FATISLID"_s, fatId }, { u"FATID"_s, fatId }, { u"STOKID"_s, -1 },
            { u"ACIKLAMA"_s, u"Havlu balya"_s }, { u"FBIRIM"_s, u"ADET"_s }, { u"FADET"_s, 1 },
            { u"FBFIYAT"_s, 100 }, { u"ARATOPLAM"_s, 100 }, { u"KDV"_s, 20 }, { u"KDV2"_s, 0 } });
}

/// The accounting database with the GİB integration adapter set up from the settings against
/// the service's stand-in; sales (52) are the ledger's debit kind.
struct Accounting : vp::test::AnswerAccounting
{
    bool start(const QString &engine, const QString &wsdl, QString *whyNot)
    {
        if (!open(engine, whyNot))
            return false;
        insertRow(*c, u"QMUH_FISTUR"_s, { { u"FISTURID"_s, 52 }, { u"ALANTIPI"_s, u"BORC"_s } });
        return setUp({ { u"Entegrator Firmasi"_s, u"entegrasyon"_s },
            { u"Entegrator Wsdl Adresi"_s, wsdl },
            // The service's checks run the official schematron, which takes seconds when loaded.
            { u"Baglanti timeout"_s, u"180000"_s },
            { TEFaturaEntegrasyon::erisimKoduKey(), kAccessCode },
            { TEFaturaEntegrasyon::hedefNamespaceKey(), kTargetNs } });
    }
};

#define VP_ACCOUNTING_START(fx, engine, wsdl) VP_START_FIXTURE(Accounting, fx, engine, wsdl)

/// The sent invoices of three UUIDs in both databases, each row with the state it starts with:
/// the park's (OTEL_FATURA) and the accounting program's (FATURA), all kept in one database
/// that the controller reaches as its host and as its accounting database.
struct SentRow
{
    const char *table;
    int fatId;
    int fisTurId;
    int uuid;
    int state;
};

const QList<SentRow> &sentRows()
{
    static const QList<SentRow> rows { { "OTEL_FATURA", 1, 62, 1, 3 },
        { "OTEL_FATURA", 2, 62, 2, 3 }, { "OTEL_FATURA", 3, 62, 3, 3 },
        // A purchase with an answered invoice's UUID is not a sent invoice.
        { "OTEL_FATURA", 4, 61, 1, 3 }, { "FATURA", 10, 52, 1, 3 }, { "FATURA", 11, 51, 2, 1 },
        { "FATURA", 12, 53, 2, 3 } };
    return rows;
}

QString sentUuid(int n)
{
    return u"3F2504E0-4F89-11D3-9A0C-0305E82C%1"_s.arg(n, 4, 10, QChar(u'0'));
}

/// The park with the accounting program's invoices beside it, the EdokSis adapter set up from
/// the settings against its stand-in.
struct ParkAndAccounts
{
    std::unique_ptr<vp::test::TestDatabase> db;
    std::unique_ptr<vp::sql::SqlConnection> c;
    std::unique_ptr<TEFaturaEntegrator> ctl;
    vp::test::RecordingInteraction ui;
    vp::test::EngineConnectionsReset reset;

    bool start(const QString &engine, const QString &wsdl, QString *whyNot)
    {
        if (!vp::test::openEfDatabase(engine, db, c, whyNot))
            return false;
        vp::ensureTable(*c, vp::park::tables::otelFatura());
        vp::ensureTable(*c, vp::park::tables::otelFatIsl());
        vp::ensureTable(*c, vp::park::tables::depart());
        vp::test::createAnswerTables(*c);
        c->execute(u"CREATE TABLE OTEL (UNVAN NVARCHAR(100), ADRES NVARCHAR(200), VD "
                   u"NVARCHAR(50), VDNO NVARCHAR(20), TSICILNO NVARCHAR(50), MERSISNO "
                   u"NVARCHAR(50), TEL NVARCHAR(20), FAX NVARCHAR(20), EMAIL NVARCHAR(100), WEB "
                   u"NVARCHAR(100), EARSIV_SUBEKODU NVARCHAR(50))"_s);
        insertRow(*c, u"OTEL"_s,
            { { u"UNVAN"_s, u"Dalga Su Parkı Turizm A.Ş."_s }, { u"ADRES"_s, u"Sahil Cad. 12"_s },
                { u"VD"_s, u"Konak"_s }, { u"VDNO"_s, u"1234567890"_s } });
        vp::setEfInteraction(&ui);
        const QString ado = vp::test::efAdoFor(*db);
        ctl.reset(CreateEntegrator(
            nullptr, nullptr, u"CORVANAV4"_s, ado, ado, nullptr, nullptr, u"-1"_s, u"Stok"_s));
        if (!ctl)
            return false;
        const QDateTime day(QDate(2024, 3, 15), QTime(0, 0));
        for (const SentRow &r : sentRows()) {
            const QString table = QString::fromLatin1(r.table);
            QVariantMap row { { u"FATID"_s, r.fatId }, { u"FATNO"_s, u"A%1"_s.arg(r.fatId) },
                { u"FISTURID"_s, r.fisTurId }, { u"TARIH"_s, day }, { u"SUBEID"_s, 0 },
                { u"EFATURADURUM"_s, r.state }, { u"EDEVLETDURUM"_s, 1 }, { u"EFATTURU"_s, 1 },
                { u"UUID"_s, sentUuid(r.uuid) }, { u"UNVANI"_s, u"Ege Tur"_s },
                { u"VDNO"_s, u"9876543210"_s }, { u"TOPLAM"_s, 100 }, { u"KDV"_s, 20 },
                { u"GTOPLAM"_s, 120 } };
            if (table == u"FATURA"_s)
                row.insert({ { u"TURADI"_s, u"SATIŞ"_s }, { u"DOVIZKODU"_s, u"TL"_s } });
            else
                row.insert({ { u"DOVIZ"_s, u"TL"_s }, { u"KUR"_s, 1 }, { u"FISDURUMID"_s, 0 } });
            insertRow(*c, table, row);
        }
        const QString s = TEFaturaEntegrator::section();
        ctl->SetConfigValue(s, u"Entegrator Kullaniliyor"_s, u"1"_s);
        ctl->SetConfigValue(s, u"Entegrator Firmasi"_s, u"EDOKSİS"_s);
        ctl->SetConfigValue(s, u"Entegrator Wsdl Adresi"_s, wsdl);
        ctl->SetConfigValue(s, u"Kullanici Adi"_s, kEdokSisUser);
        ctl->SetConfigValue(s, u"Parola"_s, kEdokSisPassword);
        ctl->SetConfigValue(s, u"Baglanti timeout"_s, u"60000"_s);
        return ctl->SetupIntegrator(true);
    }

    /// Every row's state, in the order of sentRows().
    QList<int> states()
    {
        QList<int> out;
        for (const SentRow &r : sentRows())
            out << c->scalar(u"SELECT EFATURADURUM FROM "_s + QString::fromLatin1(r.table)
                            + u" WHERE FATID = ?"_s,
                        { r.fatId })
                       .toInt();
        return out;
    }
    void restoreStates()
    {
        for (const SentRow &r : sentRows())
            c->execute(u"UPDATE "_s + QString::fromLatin1(r.table)
                    + u" SET EFATURADURUM = ? WHERE FATID = ?"_s,
                { r.state, r.fatId });
    }
};

#define VP_PARK_START(fx, engine, wsdl) VP_START_FIXTURE(ParkAndAccounts, fx, engine, wsdl)

/// Two answers of the buyer: one rejects the first invoice, one accepts the second and the
/// third.
QList<EdokSisServer::Response> buyerResponses()
{
    const QDateTime created(QDate(2024, 4, 2), QTime(10, 0), QTimeZone::utc());
    return { { u"AAAAAAAA-0000-4000-8000-000000000001"_s, u"Ege Tur"_s, created,
                 { { sentUuid(1), created, u"RED"_s, { u"Miktar hatalı"_s }, {} } } },
        { u"BBBBBBBB-0000-4000-8000-000000000002"_s, u"Ege Tur"_s, created,
            { { sentUuid(2), created, u"KABUL"_s, {}, {} },
                { sentUuid(3), created, u"KABUL"_s, {}, {} } } } };
}

QStringList marks(const QList<EdokSisServer::Call> &calls, QStringList *operations = nullptr)
{
    QStringList ettns;
    for (const EdokSisServer::Call &call : calls) {
        if (operations)
            *operations << call.operation;
        if (call.operation == u"UygulamaYanitiAlindi"_s)
            ettns << call.value(u"UygulamaYanitiETTN"_s);
    }
    return ettns;
}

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

QByteArray signedStandIn(QByteArray document)
{
    const QByteArray standIn = "<ext:ExtensionContent><sig:Signature "
                               "xmlns:sig=\"urn:test:signature\"/></ext:ExtensionContent>";
    document.replace("<ext:ExtensionContent/>", standIn);
    document.replace("<ext:ExtensionContent></ext:ExtensionContent>", standIn);
    return document;
}

} // namespace

class TestEfAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void answers_data();
    void answers();
    void refusalKeepsTheInvoiceUnanswered_data() { vp::test::engineRows("refusal"); }
    void refusalKeepsTheInvoiceUnanswered();
    void testModeAnswersWithTheIncomingAccount_data() { vp::test::engineRows("test mode"); }
    void testModeAnswersWithTheIncomingAccount();
    void acceptFromTheBar_data() { vp::test::engineRows("bar"); }
    void acceptFromTheBar();
    void responsesWriteBothDatabases_data() { vp::test::engineRows("responses"); }
    void responsesWriteBothDatabases();
    void responsesInTestMode_data() { vp::test::engineRows("test mode"); }
    void responsesInTestMode();
    void markOnlyAfterTheWrite_data();
    void markOnlyAfterTheWrite();

private:
    /// The service's check of an envelope: the envelope and package schemas with the documents'
    /// UBL-TR schemas, then the schematron.
    QString check(const QByteArray &envelope);

    vp::test::EfPackages m_packages;
    bool m_checks = false;
    QString m_noChecks;
    QTemporaryDir m_folder;
    QTemporaryDir m_keys;
    std::unique_ptr<GibEntegrasyonServer> m_gib;
    std::unique_ptr<EdokSisServer> m_edoksis;
    int m_checked = 0;
};

void TestEfAnswers::initTestCase()
{
    QVERIFY(m_folder.isValid());
    vp::setEfProgramFolder(m_folder.path());
    vp::setEfSecretKeyFile(m_keys.filePath(u"efatura.key"_s));
    m_checks = m_packages.prepare(&m_noChecks);
    if (!m_checks && qEnvironmentVariable("CI") == u"true")
        QFAIL(qPrintable(m_noChecks));
    m_gib = std::make_unique<GibEntegrasyonServer>(
        kTargetNs, TEFaturaEntegrasyon::gibNamespaceDefault(), kAccessCode);
    QVERIFY(m_gib->start());
    m_edoksis = std::make_unique<EdokSisServer>(
        TEFaturaEdokSis::namespaceDefault(), kEdokSisUser, kEdokSisPassword);
    QVERIFY(m_edoksis->start());
}

void TestEfAnswers::init()
{
    m_gib->setMode(GibEntegrasyonServer::Mode::Check);
    m_gib->setChecker({});
    m_edoksis->reset();
}

QString TestEfAnswers::check(const QByteArray &envelope)
{
    if (!m_checks)
        return {};
    const QString file = m_packages.workFolder() + u"/received-%1.xml"_s.arg(++m_checked);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(signedStandIn(envelope)) < 0)
        return u"cannot keep "_s + file;
    out.close();
    const vp::test::CheckResult xsd
        = m_packages.checkXsd(file, m_packages.schemaFile(u"PackageProxy_1_2.xsd"_s));
    if (!xsd.passed)
        return u"Şema hatası: "_s + xsd.output.trimmed();
    const vp::test::CheckResult sch = m_packages.checkSchematron(file);
    if (!sch.ran || !sch.passed)
        return u"Şematron hatası: "_s + sch.output.trimmed();
    return {};
}

void TestEfAnswers::answers_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("fill");
    QTest::addColumn<bool>("numbered");
    QTest::addColumn<int>("state");
    for (const QString &e : vp::test::testEngines()) {
        vp::test::newEngineRow(e, "accept filled")
            << int(vp::EfAnswer::Kabul) << true << false << 6;
        vp::test::newEngineRow(e, "reject numbered before")
            << int(vp::EfAnswer::Ret) << true << true << 5;
        vp::test::newEngineRow(e, "accept unfilled")
            << int(vp::EfAnswer::Kabul) << false << false << 6;
    }
}

// Of a sale, an unanswered and an answered purchase only the unanswered one is answered: its
// application response reaches the service, its row gets the state and the answer; the others
// keep their rows and say why in the progress.
void TestEfAnswers::answers()
{
    QFETCH(QString, engine);
    QFETCH(int, answer);
    QFETCH(bool, fill);
    QFETCH(bool, numbered);
    QFETCH(int, state);
    VP_ACCOUNTING_START(fx, engine, m_gib->wsdlUrl());
    ProgressUi progress;
    UiReset uiReset(&progress);
    // Without a number of its own the answer cannot pass the revenue administration's rules.
    if (fill)
        m_gib->setChecker([this](const QByteArray &envelope) { return check(envelope); });
    fx.ctl->Entegrator()->YanittaBilgiDoldur = fill;
    const QString keptUuid = u"5B0C9D2E-6A4F-4E0B-8C7D-1F2E3A4B5C6D"_s;
    saveInvoice(*fx.c, 10, 52, 3);
    saveInvoice(*fx.c, 11, 51, 1,
        numbered ? QVariantMap { { u"EFATURA_CEVAPNO"_s, u"GIB2024000000007"_s },
            { u"EFATURA_CEVAP_UUID"_s, keptUuid } }
                 : QVariantMap {});
    saveInvoice(*fx.c, 12, 51, 6,
        { { u"EFATURA_CEVAPNO"_s, u"GIB2024000000003"_s },
            { u"EFATURA_CEVAPREFNO"_s, u"eski"_s } });
    fx.c->execute(
        u"UPDATE FATURA SET EFATURA_KABULREDNOTU = ? WHERE FATID = 11"_s, { u"Teslimat eksik"_s });
    const QStringList sale = fx.answerRow(10);
    const QStringList answered = fx.answerRow(12);
    const int before = int(m_gib->received().size());
    const int checked = m_checked;

    QCOMPARE(attempt([&] {
        vp::AnswerSelected(*fx.ctl, { 10, 11, 12 }, vp::EfAnswer(answer));
    }),
        QString());
    QVERIFY2(progress.lines.contains(u"KVS2024000000010 kendi faturanız cevaplanmaz."_s),
        qPrintable(progress.lines.join(u'\n')));
    QVERIFY2(progress.lines.contains(u"TPH2024000000012 numaralı fatura zaten cevaplanmış."_s),
        qPrintable(progress.lines.join(u'\n')));
    QVERIFY(!progress.lines.join(u'\n').contains(u"Hata:"_s));
    QCOMPARE(fx.answerRow(10), sale);
    QCOMPARE(fx.answerRow(12), answered);

    const QList<GibEntegrasyonServer::Received> got = m_gib->received();
    QCOMPARE(got.size(), before + 1);
    const GibEntegrasyonServer::Received &r = got.last();
    QVERIFY2(r.refusal.isEmpty(), qPrintable(r.refusal));
    QCOMPARE(r.elementType, u"APPLICATIONRESPONSE"_s);
    QCOMPARE(r.elementCount, 1);
    QCOMPARE(m_checked, checked + (fill && m_checks ? 1 : 0));

    QCOMPARE(fx.value(u"EFATURADURUM"_s, 11).toInt(), state);
    QVERIFY(fx.value(u"EFATURA_LOG"_s, 11).isNull());
    QCOMPARE(fx.value(u"EFATURA_CEVAPREFNO"_s, 11).toString(), r.instanceIdentifier);
    QCOMPARE(fx.value(u"EFATURA_CEVAPTARIHI"_s, 11).toDateTime().date(), QDate::currentDate());
    QCOMPARE(fx.value(u"EFATURA_KABULREDNOTU"_s, 11).toString(), u"Teslimat eksik"_s);
    const QVariant number = fx.value(u"EFATURA_CEVAPNO"_s, 11);
    const QVariant uuid = fx.value(u"EFATURA_CEVAP_UUID"_s, 11);
    if (numbered) {
        QCOMPARE(number.toString(), u"GIB2024000000007"_s);
        QCOMPARE(uuid.toString(), keptUuid);
    } else if (fill) {
        QCOMPARE(number.toString(),
            u"GIB"_s + QString::number(QDate::currentDate().year()) + u"000000001"_s);
        QVERIFY(QRegularExpression(u"^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"_s,
            QRegularExpression::CaseInsensitiveOption)
                    .match(uuid.toString())
                    .hasMatch());
    } else {
        QVERIFY(number.isNull());
        QVERIFY(uuid.isNull());
    }
    // The response that went out is the one the row keeps.
    if (!uuid.isNull())
        QCOMPARE(r.documentUuids, QStringList { uuid.toString() });
}

// The service refuses the answer: its reason, cut to the column, is the row's log; the state and
// the answer columns stay as they were.
void TestEfAnswers::refusalKeepsTheInvoiceUnanswered()
{
    QFETCH(QString, engine);
    VP_ACCOUNTING_START(fx, engine, m_gib->wsdlUrl());
    ProgressUi progress;
    UiReset uiReset(&progress);
    fx.ctl->Entegrator()->YanittaBilgiDoldur = true;
    saveInvoice(*fx.c, 11, 51, 1);
    QStringList expected = fx.answerRow(11);
    const QString longFault = u"Sunucu meşgul "_s + QString(300, u'x');
    m_gib->setMode(GibEntegrasyonServer::Mode::Fault, longFault);

    QCOMPARE(attempt([&] { vp::AnswerSelected(*fx.ctl, { 11 }, vp::EfAnswer::Ret); }), QString());
    const QString log = fx.value(u"EFATURA_LOG"_s, 11).toString();
    QCOMPARE(log.size(), 255);
    QVERIFY2(log.contains(u"Sunucu meşgul"_s), qPrintable(log));
    expected[1] = log;
    QCOMPARE(fx.answerRow(11), expected);

    // A missing invoice ends the command as a line of its progress.
    m_gib->setMode(GibEntegrasyonServer::Mode::Check);
    QCOMPARE(attempt([&] { vp::AnswerSelected(*fx.ctl, { 99 }, vp::EfAnswer::Kabul); }), QString());
    QVERIFY2(progress.lines.contains(u"Hata:99 kayıt nolu fatura bulunamadı!"_s),
        qPrintable(progress.lines.join(u'\n')));
}

// In test mode the answer goes with the incoming test account, also when the invoice's branch
// puts that branch's (outgoing) test account into the adapter first.
void TestEfAnswers::testModeAnswersWithTheIncomingAccount()
{
    QFETCH(QString, engine);
    VP_ACCOUNTING_START(fx, engine, m_gib->wsdlUrl());
    ProgressUi progress;
    UiReset uiReset(&progress);
    const QString nowhere = u"http://127.0.0.1:9/EFatura.asmx?WSDL"_s;
    fx.ctl->SetConfigValue(TEFaturaEntegrator::section(), u"Entegrator Wsdl Adresi"_s, nowhere);
    const QString t = TEFaturaEntegrator::testSection();
    fx.ctl->SetConfigValue(t, u"Test Devrede"_s, u"1"_s);
    fx.ctl->SetConfigValue(t, u"Test Entegrator Giden Wsdl Adresi"_s, nowhere);
    fx.ctl->SetConfigValue(t, u"Test Entegrator Gelen Wsdl Adresi"_s, m_gib->wsdlUrl());
    saveInvoice(*fx.c, 11, 51, 1);
    const int before = int(m_gib->received().size());

    QCOMPARE(attempt([&] { vp::AnswerSelected(*fx.ctl, { 11 }, vp::EfAnswer::Kabul); }), QString());
    QCOMPARE(int(m_gib->received().size()), before + 1);
    QVERIFY2(fx.value(u"EFATURA_LOG"_s, 11).isNull(),
        qPrintable(fx.value(u"EFATURA_LOG"_s, 11).toString()));
    QCOMPARE(fx.value(u"EFATURADURUM"_s, 11).toInt(), 6);
    QCOMPARE(fx.ctl->Entegrator()->WsdlAdres, m_gib->wsdlUrl());
}

// The accept button of the bar over a purchase list: the selected invoice is accepted, the list
// is read again and the same invoice is selected in it.
void TestEfAnswers::acceptFromTheBar()
{
    QFETCH(QString, engine);
    VP_ACCOUNTING_START(fx, engine, m_gib->wsdlUrl());
    saveInvoice(*fx.c, 11, 51, 1);
    saveInvoice(*fx.c, 13, 51, 1);
    EfPublishedController bar(std::move(fx.ctl));
    TEFaturaEntegrator &ctl = bar.controller();

    QObject list;
    TDDSet rows(&list);
    rows.setConnection(TEFaturaEntegrator::accountingConnection());
    rows.eTableName = u"FATURA"_s;
    rows.eColumns = u"FATID, EFATURADURUM"_s;
    rows.eFilter = u"FISTURID = 51"_s;
    rows.eOrder = u"FATID"_s;
    TDDSetModel model(&rows);
    QItemSelectionModel selection(&model, &list);
    VP_VERIFY_SQL(rows.open());
    QCOMPARE(rows.recordCount(), 2);
    selection.select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ctl.AlisGrid = &list;
    const int before = int(m_gib->received().size());

    fx.ui.messages.clear();
    bar.DispatchAction(u"AKabulEt"_s);
    QVERIFY2(fx.ui.messages.isEmpty(), qPrintable(fx.ui.messages.join(u'\n')));
    QCOMPARE(int(m_gib->received().size()), before + 1);
    QCOMPARE(fx.value(u"EFATURADURUM"_s, 13).toInt(), 6);
    QCOMPARE(fx.value(u"EFATURADURUM"_s, 11).toInt(), 1);
    // The list holds what the database holds now, with the answered invoice selected.
    QVERIFY(rows.locate(u"FATID"_s, 13));
    QCOMPARE(rows.fieldByName(u"EFATURADURUM"_s).AsInteger(), 6);
    QCOMPARE(vp::efSelectedIds(&list), QList<int> { 13 });
}

// The responses the user picks set the state of the sent invoices of their UUIDs in both
// databases, sales and returns only; each is marked taken; the one left out stays unanswered.
void TestEfAnswers::responsesWriteBothDatabases()
{
    QFETCH(QString, engine);
    VP_PARK_START(fx, engine, m_edoksis->wsdlUrl());
    ChoosingUi ui;
    UiReset uiReset(&ui);
    m_edoksis->setResponses(buyerResponses());
    const int before = int(m_edoksis->calls().size());

    QCOMPARE(attempt([&] { vp::FetchResponses(*fx.ctl); }), QString());
    QCOMPARE(ui.offered, 3);
    QCOMPARE(fx.states(), (QList<int> { 5, 6, 3, 3, 5, 1, 6 }));
    const QList<EdokSisServer::Call> calls = m_edoksis->calls().mid(before);
    for (const EdokSisServer::Call &call : calls) {
        QVERIFY2(call.refusal.isEmpty(), qPrintable(call.operation + u": "_s + call.refusal));
        QVERIFY(call.authenticated);
    }
    QCOMPARE(calls.first().operation, u"UygulamaYanitiListeleme"_s);
    QCOMPARE(calls.first().value(u"Mukellef/KimlikNO"_s), u"1234567890"_s);
    QCOMPARE(marks(calls),
        (QStringList { u"AAAAAAAA-0000-4000-8000-000000000001"_s,
            u"BBBBBBBB-0000-4000-8000-000000000002"_s }));

    // A refused mark is said under its response; the rows keep the state, the response comes
    // again and is written again.
    fx.restoreStates();
    m_edoksis->setMode(u"UygulamaYanitiAlindi"_s, EdokSisServer::Mode::Refusal, u"Yanıt yok"_s);
    QCOMPARE(attempt([&] { vp::FetchResponses(*fx.ctl); }), QString());
    QVERIFY2(
        ui.lines.contains(sentUuid(1) + u" Hata : Yanıt yok"_s), qPrintable(ui.lines.join(u'\n')));
    QVERIFY(ui.lines.contains(sentUuid(2) + u" Hata : Yanıt yok"_s));
    QCOMPARE(fx.states(), (QList<int> { 5, 6, 3, 3, 5, 1, 6 }));

    // Nothing more to take: said so, nothing written.
    m_edoksis->setResponses({});
    fx.restoreStates();
    QCOMPARE(attempt([&] { vp::FetchResponses(*fx.ctl); }), QString());
    QVERIFY2(
        ui.lines.contains(u"Hiç gelen uygulama yanıtı yok."_s), qPrintable(ui.lines.join(u'\n')));
    QCOMPARE(fx.states(), (QList<int> { 3, 3, 3, 3, 3, 1, 3 }));
}

// In test mode the fetch goes with the outgoing test account and the test seller's tax number,
// and the adapter gets the e-Arşiv test account.
void TestEfAnswers::responsesInTestMode()
{
    QFETCH(QString, engine);
    VP_PARK_START(fx, engine, m_edoksis->wsdlUrl());
    ProgressUi ui;
    UiReset uiReset(&ui);
    const QString t = TEFaturaEntegrator::testSection();
    fx.ctl->SetConfigValue(t, u"Test Devrede"_s, u"1"_s);
    fx.ctl->SetConfigValue(t, u"Test Entegrator Giden Wsdl Adresi"_s, m_edoksis->wsdlUrl());
    fx.ctl->SetConfigValue(t, u"Test Entegrator Giden Kullanici Adi"_s, kEdokSisUser);
    fx.ctl->SetConfigValue(t, u"Test Entegrator Giden Parola"_s, kEdokSisPassword);
    fx.ctl->SetConfigValue(t, u"Test Entegrator Satici Vergi No"_s, u"3333333333"_s);
    fx.ctl->SetConfigValue(
        t, u"Test Entegrator Arsiv Giden Wsdl Adresi"_s, u"https://arsiv.test.example/"_s);
    fx.ctl->SetConfigValue(t, u"Test Entegrator Arsiv Giden Kullanici Adi"_s, u"arsiv-test"_s);
    fx.ctl->SetConfigValue(t, u"Test Entegrator Arsiv Giden Parola"_s, u"arsiv-parola"_s);
    // The production account the stand-in does not know.
    TEFaturaEntegratorBase &a = *fx.ctl->Entegrator();
    a.UserName = u"canli-kullanici"_s;
    a.Password = u"canli-parola"_s;
    a.ArsivUserName = u"canli-arsiv"_s;
    m_edoksis->setResponses(buyerResponses());
    const int before = int(m_edoksis->calls().size());

    QCOMPARE(attempt([&] { vp::FetchResponses(*fx.ctl); }), QString());
    const QList<EdokSisServer::Call> calls = m_edoksis->calls().mid(before);
    QVERIFY(!calls.isEmpty());
    for (const EdokSisServer::Call &call : calls)
        QVERIFY2(call.authenticated, qPrintable(call.operation));
    QCOMPARE(calls.first().value(u"Mukellef/KimlikNO"_s), u"3333333333"_s);
    QCOMPARE(a.ArsivWsdlAdres, u"https://arsiv.test.example/"_s);
    QCOMPARE(a.ArsivUserName, u"arsiv-test"_s);
    QCOMPARE(a.ArsivPassword, u"arsiv-parola"_s);
    QCOMPARE(fx.states(), (QList<int> { 5, 6, 6, 3, 5, 1, 6 }));
}

void TestEfAnswers::markOnlyAfterTheWrite_data()
{
    vp::test::addEngineColumn();
    QTest::addColumn<bool>("host");
    for (const QString &e : vp::test::testEngines()) {
        vp::test::newEngineRow(e, "host") << true;
        vp::test::newEngineRow(e, "accounting") << false;
    }
}

// Each statement of the fetch on one of the two connections fails in turn: a response is marked
// taken only when the rows of both databases hold its state, so one that was not written comes
// again; a run that fails nowhere takes them all.
void TestEfAnswers::markOnlyAfterTheWrite()
{
    QFETCH(QString, engine);
    QFETCH(bool, host);
    VP_PARK_START(fx, engine, m_edoksis->wsdlUrl());
    ProgressUi ui;
    UiReset uiReset(&ui);
    vp::sql::SqlConnection *target
        = host ? TEFaturaEntegrator::hostConnection() : TEFaturaEntegrator::accountingConnection();
    QVERIFY(target);
    QVERIFY(target != TEFaturaEntegrator::accountingConnection() || !host);
    // The states each response sets, by the rows of sentRows(), in the order they come; the
    // second answer carries two of them under one ETTN, each marked on its own.
    const QList<QList<int>> written { { 5, -1, -1, -1, 5, -1, -1 }, { -1, 6, -1, -1, -1, -1, 6 },
        { -1, -1, 6, -1, -1, -1, -1 } };
    bool completed = false;
    for (int failAt = 0; !completed; ++failAt) {
        fx.restoreStates();
        m_edoksis->setResponses(buyerResponses());
        const int before = int(m_edoksis->calls().size());
        QString failure;
        {
            vp::test::FailingStatement failing(*target, failAt);
            failure = attempt([&] { vp::FetchResponses(*fx.ctl); });
            completed = !failing.fired();
        }
        const QStringList marked = marks(m_edoksis->calls().mid(before));
        const QList<int> states = fx.states();
        QVERIFY(marked.size() <= written.size());
        for (int j = 0; j < marked.size(); ++j) {
            for (int i = 0; i < written[j].size(); ++i) {
                if (written[j][i] >= 0)
                    QVERIFY2(states[i] == written[j][i],
                        qPrintable(u"statement %1: response %2 marked, row %3 is %4"_s.arg(failAt)
                                       .arg(j)
                                       .arg(i)
                                       .arg(states[i])));
            }
        }
        if (completed) {
            QCOMPARE(failure, QString());
            QCOMPARE(marked.size(), 3);
        } else if (!failure.isEmpty()) {
            QVERIFY2(marked.size() < 3, qPrintable(failure));
        }
        QVERIFY2(failAt < 200, "the fetch never ran to its end");
    }
}

QTEST_GUILESS_MAIN(TestEfAnswers)
#include "tst_efanswers.moc"
