// The Link adapter against a stand-in of its service on 127.0.0.1 that reads each request as the
// service does: the invoice sent as XML content that the UBL-TR schema takes, with its amounts as
// the engine's document has them; the answer read as the reference or as the reason of a refusal;
// every kind of failure reaching the invoice as its error text, a progress line and a log row; the
// adapter chosen and fed by the controller's settings.
#include "core/tabledefs.h"
#include "efsamples.h"
#include "efvalidation.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/integratorframe.h"
#include "einvoice/integrators/link/linkentservsoap.h"
#include "einvoice/integrators/link/tefaturalink.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/util/efutils.h"
#include "platform/soap/soapclient.h"
#include "platform/sql/adoconnectionstring.h"
#include "platform/sql/sqlconnection.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/support/linkentservserver.h"
#include "tests/support/testdatabase.h"

#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using vp::test::LinkEntServServer;

namespace {

const QString kTargetNs = u"http://entegrasyon.link.example/"_s;

// A foreign-currency invoice waiting to be sent: two VAT rates and a discounted line.
std::unique_ptr<TEFFatura> waiting()
{
    // The added line is 3 times 10, that is 30.00, less a discount of 3.00, so 27.00 net with 10%
    // VAT. efSampleTotal() has to run after it, or the invoice totals would leave the line out.
    auto f = vp::test::makeEfSample(u"ticari-satis-usd"_s);
    f->AddFaturaDetay(vp::test::efSampleLine(u"Yiyecek"_s, 3, 10, 27, 10));
    vp::test::efSampleTotal(*f);
    f->Yon = TEFaturaYon::GIDEN;
    f->Durum = TEFaturaDurum::efdrmBeklemede;
    // A fresh UUID for each call lets a test find its own invoice among the requests the server
    // has gathered and its own row in EFATURA_LOG.
    f->setUUID(vp::NewGuidString());
    return f;
}

class Adapter : public TEFaturaLink
{
public:
    // The hash stands in for the settings store. The handler reads it at the moment the adapter
    // asks, so entries put in after construction still count, and a key that is absent yields the
    // caller's default.
    QHash<QString, QString> settings;
    Adapter()
    {
        OnReadSetting
            = [this](const QString &key, const QString &def) { return settings.value(key, def); };
    }
};

QStringList progress(const TEFaturaEntegratorBase &a)
{
    // An adapter that has shown nothing may have no progress dialog yet. That case gives an empty
    // list, which unwritableInvoiceReachesTheCaller() relies on.
    return a.ProgressDialog() ? a.ProgressDialog()->flattened() : QStringList();
}

} // namespace

class TestEfLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // The rows fill the engine column that the test fetches, so the test runs once for each
    // database engine offered.
    void sendInvoice_data() { vp::test::engineRows("invoice"); }
    void sendInvoice();
    void failures_data();
    void failures();
    void sendsWithoutTheBaseChecks();
    void unwritableInvoiceReachesTheCaller();
    void addresses();
    void fromTheControllerSettings_data() { vp::test::engineRows("controller"); }
    void fromTheControllerSettings();

private:
    // Needs a started server, since the address is read from it. The long timeout keeps a slow
    // machine from failing a send; only the silence row of failures() lowers it.
    void configure(Adapter &a) const
    {
        a.WsdlAdres = m_server->url();
        a.Timeout = 60000;
        a.settings.insert(TEFaturaLink::hedefNamespaceKey(), kTargetNs);
    }

    vp::test::EfPackages m_packages;
    QTemporaryDir m_folder;
    std::unique_ptr<LinkEntServServer> m_server;
};

// Skipping or failing here stops the whole class, as Qt Test then runs none of its test functions.
// On CI missing schema packages count as a failure, so the XSD check cannot drop out unnoticed
// there; on other machines they only skip.
void TestEfLink::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // The adapter writes its copies of requests and answers below this folder, in Actions_EFatura,
    // so they land in the temporary directory where sendInvoice() reads them.
    vp::setEfProgramFolder(m_folder.path());
    QString why;
    if (!m_packages.prepare(&why)) {
        if (qEnvironmentVariable("CI") == u"true")
            QFAIL(qPrintable(why));
        QSKIP(qPrintable(u"the official checks cannot run: "_s + why));
    }
    m_server = std::make_unique<LinkEntServServer>(kTargetNs);
    QVERIFY(m_server->start());
}

// Runs before every test function and every data row. The server is shared, so a mode such as the
// refusal that ends sendInvoice() would otherwise carry over. Only the mode is set back:
// received() and refusals() keep growing, which is why tests compare against counts taken
// beforehand.
void TestEfLink::init() { m_server->setMode(LinkEntServServer::Mode::Accept); }

void TestEfLink::sendInvoice()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    // Declared after the connection, so it is destroyed before it. The static setters below are
    // given a raw pointer to that connection.
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    TEFaturaEntegratorBase::SetLogConnection(c.get());
    TEFaturaEntegratorBase::SetConnections(nullptr, c.get());

    Adapter a;
    configure(a);
    // The account's password is not the service's business.
    a.UserName = u"dalgapark"_s;
    a.Password = u"Gizli-Parola-77"_s;
    auto f = waiting();
    const QString aciklama = f->Aciklama;
    const int before = int(m_server->received().size());
    const int refusedBefore = int(m_server->refusals().size());
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    // The refusals are joined into the failure message, so a request the server would not take
    // shows its reason. The comparison is with the earlier count because the list spans the whole
    // run.
    QVERIFY2(
        m_server->refusals().size() == refusedBefore, qPrintable(m_server->refusals().join(u'\n')));

    const QList<LinkEntServServer::Received> got = m_server->received();
    // Exactly one request for one send: a repeated post would upload the invoice twice.
    QCOMPARE(got.size(), before + 1);
    const LinkEntServServer::Received &r = got.last();
    QCOMPARE(result->ReferansNo, r.reference);
    QCOMPARE(r.soapAction, kTargetNs + u"sendUBLDocument"_s);
    QVERIFY(r.authorization.isEmpty());
    // The amounts reach the service as the UBL-TR document has them: per line without VAT, per
    // rate, the discount, the payable and rounding amounts, in the invoice's currency.
    const std::optional<LinkEntServServer::Invoice> document
        = LinkEntServServer::readInvoice(f->UblDocument(true, false).toUtf8());
    QVERIFY(document);
    // Both sides went through the same readInvoice(), so the comparison is between parsed values
    // and does not depend on how the XML is laid out. The fixed figures that follow catch an error
    // that both sides would share.
    QCOMPARE(r.invoice, *document);
    QCOMPARE(r.invoice.uuid, f->UUID());
    QCOMPARE(r.invoice.currency, u"USD"_s);
    // Each entry is the taxable amount and its VAT by rate: 10% of 27.00 is 2.70 and 20% of 550.00
    // is 110.00.
    QCOMPARE(r.invoice.taxes,
        (QMap<QString, QString> {
            { u"10"_s, u"27.00 USD / 2.70 USD"_s }, { u"20"_s, u"550.00 USD / 110.00 USD"_s } }));
    QCOMPARE(r.invoice.lines.value(u"3"_s), u"27.00 USD"_s);
    QCOMPARE(r.invoice.totals.value(u"AllowanceTotalAmount"_s), u"3.00 USD"_s);
    // The payable amount is the sum of both bases and both taxes: 550.00 + 110.00 + 27.00 + 2.70 =
    // 689.70. The discount is already out of the 27.00 and is not taken off again.
    QCOMPARE(r.invoice.totals.value(u"PayableAmount"_s), u"689.70 USD"_s);
    // The document arrives as the UBL-TR schema takes it (a foreign element stands in for the
    // signature the integrator puts into the extensions block).
    QDomDocument received;
    // Namespace processing must be switched on here, or elementsByTagNameNS() below would find no
    // element.
    QVERIFY(received.setContent(r.document, true));
    const QDomNodeList extensions = received.elementsByTagNameNS(
        u"urn:oasis:names:specification:ubl:schema:xsd:CommonExtensionComponents-2"_s,
        u"ExtensionContent"_s);
    QCOMPARE(extensions.size(), 1);
    extensions.at(0).appendChild(
        received.createElementNS(u"urn:test:signature"_s, u"sig:Signature"_s));
    QFile out(m_packages.workFolder() + u"/received.xml"_s);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // An indent of -1 adds no whitespace, so the schema check sees the text content as it arrived.
    out.write(received.toByteArray(-1));
    // Closing flushes the file before checkXsd() opens it by name.
    out.close();
    const vp::test::CheckResult xsd = m_packages.checkXsd(out.fileName());
    QVERIFY2(xsd.passed, qPrintable(xsd.output));
    // The send adds no notes to the invoice.
    QCOMPARE(f->Aciklama, aciklama);

    QCOMPARE(
        progress(a), (QStringList { f->EFaturaNo + u" gönderiliyor..."_s, u"  (Gönderildi)"_s }));
    const QString folder = m_folder.path() + u"/Actions_EFatura/"_s;
    // The name holds neither invoice number nor UUID, so the search for the UUID in the content is
    // what ties the copy to this invoice.
    QFile copy(folder + u"sendUBLDocument_gonderim.xml"_s);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    const QByteArray copied = copy.readAll();
    QVERIFY(copied.contains(f->UUID().toUtf8()));
    QVERIFY(!copied.contains(a.Password.toUtf8()));
    // The adapter has no display name of its own to put before the answer copy's name.
    QFile answer(folder + u"_sendUBLDocument_cevap.xml"_s);
    QVERIFY(answer.open(QIODevice::ReadOnly));
    QVERIFY(answer.readAll().contains(r.reference.toUtf8()));

    // The UUID is new in this run, so the query can only meet rows of this send, and the last
    // next() shows that there is just one.
    QSqlQuery &q = c->query(u"SELECT EFATNO, DURUM, ISLEM, HATAMESAJI, ACIKLAMA FROM "
                            u"EFATURA_LOG WHERE UUID = ?"_s,
        { f->UUID() });
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), f->EFaturaNo);
    QCOMPARE(q.value(1).toString(), u"Yüklendi"_s);
    QCOMPARE(q.value(2).toString(), u"FaturaGonder"_s);
    // An SQL NULL and an empty text both pass, since a null QString compares equal to an empty
    // one.
    QCOMPARE(q.value(3).toString(), QString());
    QCOMPARE(q.value(4).toString(), r.reference);
    QVERIFY(!q.next());

    // A refusal is logged with its reason and no reference.
    m_server->setMode(LinkEntServServer::Mode::Refuse, u"Alıcı kayıtlı kullanıcı değil."_s);
    auto refused = waiting();
    auto failed = a.FaturaGonder(*refused);
    QVERIFY(failed);
    QCOMPARE(failed->HataMesaji, u"HATA: Alıcı kayıtlı kullanıcı değil."_s);
    QSqlQuery &q2
        = c->query(u"SELECT DURUM, HATAMESAJI, ACIKLAMA FROM EFATURA_LOG WHERE UUID = ?"_s,
            { refused->UUID() });
    QVERIFY(q2.next());
    QCOMPARE(q2.value(0).toString(), u"Hata Olustu"_s);
    QCOMPARE(q2.value(1).toString(), failed->HataMesaji);
    QCOMPARE(q2.value(2).toString(), QString());
}

void TestEfLink::failures_data()
{
    // The address column has three readings in failures(): empty keeps the server's address, the
    // word "namespace" swaps the namespace setting instead, and other text replaces the address.
    // The error column is a part of the message, not the whole of it.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("error");
    using M = LinkEntServServer::Mode;
    QTest::newRow("refusal") << int(M::Refuse) << QString() << u"HATA: Kuyruk dolu"_s;
    QTest::newRow("empty result") << int(M::Blank) << QString()
                                  << u"Link servisi belge için bir referans numarası vermedi."_s;
    QTest::newRow("fault") << int(M::Fault) << QString() << u"Kuyruk dolu"_s;
    QTest::newRow("HTTP 500") << int(M::Http500) << QString() << u"HTTP 500"_s;
    QTest::newRow("empty answer") << int(M::Empty) << QString() << u"SOAP zarfı değil"_s;
    QTest::newRow("silence") << int(M::Silence) << QString() << u"Zaman aşımı"_s;
    // The mode stays Accept because the request never gets to the server. The message has to name
    // the host and port that could not be reached.
    QTest::newRow("unreachable") << int(M::Accept)
                                 << u"http://127.0.0.1:1/XmlAdapter/LinkEntServ.asmx?wsdl"_s
                                 << u"127.0.0.1:1"_s;
    // The address is right but the namespace is not, so the server turns the request down over its
    // SOAPAction.
    QTest::newRow("wrong namespace") << int(M::Accept) << u"namespace"_s << u"SOAPAction"_s;
}

void TestEfLink::failures()
{
    QFETCH(int, mode);
    QFETCH(QString, address);
    QFETCH(QString, error);
    m_server->setMode(LinkEntServServer::Mode(mode), u"Kuyruk dolu"_s);
    Adapter a;
    configure(a);
    if (LinkEntServServer::Mode(mode) == LinkEntServServer::Mode::Silence)
        a.Timeout = 1500;
    if (address == u"namespace"_s)
        a.settings.insert(TEFaturaLink::hedefNamespaceKey(), u"http://tempuri.org/"_s);
    else if (!address.isEmpty())
        a.WsdlAdres = address;
    QList<TEFLogInfo> logged;
    // No log connection is set in this test; the handler collects the entries, so it needs no
    // database.
    a.OnLog = [&logged](const TEFLogInfo &info) { logged.append(info); };
    auto f = waiting();
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.contains(error), qPrintable(result->HataMesaji));
    QVERIFY(result->ReferansNo.isEmpty());
    QCOMPARE(progress(a).last(), u"  Hata :"_s + result->HataMesaji);
    QCOMPARE(logged.size(), 1);
    QCOMPARE(logged.first().Durum, u"Hata Olustu"_s);
    QCOMPARE(logged.first().Islem, u"FaturaGonder"_s);
    QCOMPARE(logged.first().HataMesaji, result->HataMesaji);
    QCOMPARE(logged.first().Aciklama, QString());
    // A failed send leaves the invoice waiting, as it was before the call.
    QCOMPARE(f->Durum, TEFaturaDurum::efdrmBeklemede);
}

// The adapter keeps no checks of its own: an incoming or an already sent invoice goes again.
void TestEfLink::sendsWithoutTheBaseChecks()
{
    Adapter a;
    configure(a);
    auto incoming = waiting();
    incoming->Yon = TEFaturaYon::GELEN;
    auto sent = waiting();
    sent->Durum = TEFaturaDurum::efdrmGönderildi;
    for (TEFFatura *f : { incoming.get(), sent.get() }) {
        auto result = a.FaturaGonder(*f);
        QVERIFY(result);
        QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
        // Each invoice has its own UUID, so matching the last request shows that this pass of the
        // loop sent something, not the one before it.
        QCOMPARE(m_server->received().last().invoice.uuid, f->UUID());
    }
}

// The document is written before anything is sent: an invoice that cannot be written raises, and
// nothing is sent, shown or logged. The registered-user check, the base's, calls nothing either.
void TestEfLink::unwritableInvoiceReachesTheCaller()
{
    Adapter a;
    configure(a);
    QList<TEFLogInfo> logged;
    a.OnLog = [&logged](const TEFLogInfo &info) { logged.append(info); };
    auto f = waiting();
    // U+0001 is not a legal character in XML 1.0, not even as a character reference, so a buyer
    // name that holds it cannot be written into the document.
    f->AliciFirma.Unvani += QChar(0x01);
    const int before = int(m_server->received().size());
    const int refusedBefore = int(m_server->refusals().size());
    QVERIFY_THROWS_EXCEPTION(vp::EfError, a.FaturaGonder(*f));
    QVERIFY(!a.KayitliKullaniciMi(f->AliciFirma.VergiNosu()));
    QCOMPARE(m_server->received().size(), before);
    QCOMPARE(m_server->refusals().size(), refusedBefore);
    QVERIFY(logged.isEmpty());
    QVERIFY(progress(a).isEmpty());
}

void TestEfLink::addresses()
{
    // In test mode an empty address is the integrator's host, the service's path posted to.
    Adapter test;
    test.TestMode = true;
    test.settings.insert(TEFaturaLink::sunucuKey(), u"efatura.link.example"_s);
    auto service = test.GetEFaturaService(QString());
    QCOMPARE(service->client().url(),
        u"https://efatura.link.example/XmlAdapter/LinkEntServ.asmx?wsdl"_s);
    QCOMPARE(service->client().port(), u"LinkEntServSoap"_s);
    // This adapter was never passed to configure(), so no namespace setting exists and the
    // built-in default shows in the SOAPAction.
    QCOMPARE(service->description().soapAction(u"sendUBLDocument"_s),
        u"http://tempuri.org/sendUBLDocument"_s);
    // An address that is given wins, although test mode is on and a host is set.
    QCOMPARE(test.GetEFaturaService(m_server->url())->client().url(), m_server->url());

    // In production, and in test mode without a host, an empty address is refused and nothing
    // is sent.
    const int before = int(m_server->received().size());
    // The first pass is production with a host set, which must not be used there; the second is
    // test mode with no host, as configure() sets none.
    for (const bool testMode : { false, true }) {
        Adapter a;
        configure(a);
        a.TestMode = testMode;
        a.WsdlAdres.clear();
        if (!testMode)
            a.settings.insert(TEFaturaLink::sunucuKey(), u"127.0.0.1"_s);
        auto f = waiting();
        auto result = a.FaturaGonder(*f);
        QVERIFY(result);
        QVERIFY2(result->HataMesaji.startsWith(u"Entegratör servis adresi tanımlı değil."_s),
            qPrintable(result->HataMesaji));
        QCOMPARE(progress(a).last(), u"  Hata :"_s + result->HataMesaji);
    }
    QCOMPARE(m_server->received().size(), before);
}

void TestEfLink::fromTheControllerSettings()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    vp::ensureTable(*c, vp::tables::config());
    vp::ensureTable(*c, vp::tables::sayaclar());
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    QTemporaryDir keys;
    vp::setEfSecretKeyFile(keys.filePath(u"efatura.key"_s));
    const QString ado = vp::test::efAdoFor(*db);
    std::unique_ptr<TEFaturaEntegrator> ctl(CreateEntegrator(
        nullptr, nullptr, u"CORVANAV4"_s, QString(), ado, nullptr, nullptr, u"-1"_s, u"Stok"_s));
    QVERIFY2(ctl, qPrintable(ui.messages.join(u'\n')));
    const QString section = TEFaturaEntegrator::section();
    ctl->SetConfigValue(section, u"Entegrator Kullaniliyor"_s, u"1"_s);
    ctl->SetConfigValue(section, u"Entegrator Firmasi"_s, u"link"_s);
    ctl->SetConfigValue(section, u"Entegrator Wsdl Adresi"_s, m_server->url());
    ctl->SetConfigValue(section, u"Baglanti timeout"_s, u"60000"_s);
    ctl->SetConfigValue(section, TEFaturaLink::hedefNamespaceKey(), kTargetNs);

    // The settings have to be stored before this call, which builds the adapter from them.
    QVERIFY(ctl->SetupIntegrator(true));
    // The adapter belongs to the controller and is only borrowed here. configure() is not called
    // on it, so the address and namespace it sends with can only come from the stored settings.
    auto *a = dynamic_cast<TEFaturaLink *>(ctl->Entegrator());
    QVERIFY(a);
    QCOMPARE(ctl->EntegratorAdi(), QString());
    auto f = waiting();
    auto result = a->FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    QCOMPARE(m_server->received().last().invoice.uuid, f->UUID());
    // This test sets no log connection of its own, so the row is written through what the
    // controller set up. It must carry the state and the reference together.
    QCOMPARE(c->scalar(u"SELECT COUNT(*) FROM EFATURA_LOG WHERE UUID = ? AND DURUM = ? AND "
                       u"ACIKLAMA = ?"_s,
                  { f->UUID(), u"Yüklendi"_s, result->ReferansNo })
                 .toInt(),
        1);
}

QTEST_GUILESS_MAIN(TestEfLink)
#include "tst_eflink.moc"
