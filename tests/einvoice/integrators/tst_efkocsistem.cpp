// The KocSistem adapter against a stand-in of its two services on 127.0.0.1: e-invoices sent as
// zipped envelopes and e-archive invoices as files (with the mail), their amounts checked by the
// stand-in; every kind of failure reaching the invoice, a progress line and a log row; the state
// of outgoing and incoming invoices from envelope codes and application responses; the fetch, the
// answer, the cancel and the registered users.
#include "core/tabledefs.h"
#include "efsamples.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/integratorframe.h"
#include "einvoice/integrators/kocsistem/tefaturakocsistem.h"
#include "einvoice/model/teffatura.h"
#include "einvoice/util/effolders.h"
#include "einvoice/util/efutils.h"
#include "einvoice/xml/envelope.h"
#include "platform/sql/adoconnectionstring.h"
#include "platform/sql/sqlconnection.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/support/kocsistemserver.h"
#include "tests/support/testdatabase.h"
#include "tests/support/zipentries.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using vp::test::KocSistemServer;
using M = KocSistemServer::Mode;

namespace {

// The two services get separate accounts, so a call made with the wrong pair can be told from a
// right one. The password texts must stay distinct from everything else in a request, because the
// send tests search the saved copies for them.
const QString kUser = u"dalgapark"_s;
const QString kPassword = u"Gizli-7421"_s;
const QString kArsivUser = u"dalgapark-arsiv"_s;
const QString kArsivPassword = u"Arsiv-9135"_s;

// The real adapter with its settings lookup answered from a hash, so a test sets just the keys it
// needs and the adapter's own defaults serve for the rest.
class Adapter : public TEFaturaKocSistem
{
public:
    QHash<QString, QString> settings;
    Adapter()
    {
        // The lambda holds this and reads the hash at call time, so a key inserted after
        // construction still counts, but the object has to stay where it was built.
        OnReadSetting
            = [this](const QString &key, const QString &def) { return settings.value(key, def); };
    }
};

// Builds a waiting outgoing invoice from a named sample. An eDevlet of 1 takes the e-invoice path,
// 2 the e-archive path, and 0 belongs to neither and is used for the failure row. Tests of
// incoming invoices start here too and turn the direction around afterwards.
std::unique_ptr<TEFFatura> outgoing(const QString &sample, int eDevlet)
{
    auto f = vp::test::makeEfSample(sample);
    f->Yon = TEFaturaYon::GIDEN;
    f->Durum = TEFaturaDurum::efdrmBeklemede;
    f->EDevletDurum = eDevlet;
    // A new UUID per invoice keeps status codes, application responses and log rows apart, since
    // the server and the EFATURA_LOG queries are addressed by it.
    f->setUUID(vp::NewGuidString());
    f->GonderenFirma.PostaKutusu = u"urn:mail:defaultgb@dalgapark.example"_s;
    // The sender's mailbox is overwritten in any case, while the receiver's is filled in just
    // where the sample leaves it empty.
    if (f->AliciFirma.PostaKutusu.isEmpty())
        f->AliciFirma.PostaKutusu = u"urn:mail:defaultpk@alici.example"_s;
    return f;
}

// A file that can't be opened gives an empty array. A check that some text is absent would then
// pass for a missing file, which is why callers first check for a text that must be present.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestEfKocSistem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // The rows supply the engine column that sendEFatura fetches, so the test runs once for each
    // database engine offered.
    void sendEFatura_data() { vp::test::engineRows("e-invoice"); }
    void sendEFatura();
    void sendEArsiv_data();
    void sendEArsiv();
    void sendFailures_data();
    void sendFailures();
    void outgoingStatus_data();
    void outgoingStatus();
    void incomingStatus_data();
    void incomingStatus();
    void archiveStatusAndCancel_data();
    void archiveStatusAndCancel();
    void answer();
    void fetchKeepsTheArchiveInsideTheActionsFolder();
    void registeredUsers();
    void emptyAddressAndPlainHttp();
    void testModeSendsTheTestParties();
    void fromTheControllerSettings_data() { vp::test::engineRows("controller"); }
    void fromTheControllerSettings();

private:
    void configure(Adapter &a);
    // Calls made after a remembered count. A test stores the size of the call list before acting
    // and passes it here, so calls made while preparing don't disturb the indexes: with 3 calls
    // before and 5 now, the result holds the last two.
    QList<KocSistemServer::Call> since(int before) const { return m_server->calls().mid(before); }
    // The progress lines of the adapter, or an empty list while it has no progress dialog. Tests
    // that take last() therefore rely on the action having written at least one line.
    QStringList progress(const TEFaturaEntegratorBase &a) const
    {
        return a.ProgressDialog() ? a.ProgressDialog()->flattened() : QStringList();
    }

    // Declared before the server, so it is destroyed after it and the folder still exists while
    // the server shuts down.
    QTemporaryDir m_folder;
    // One server serves the whole class; init() clears it between rows.
    std::unique_ptr<KocSistemServer> m_server;
};

void TestEfKocSistem::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // The action copies are written below this program folder, in Actions_EFatura, so it has to be
    // set before the first adapter acts.
    vp::setEfProgramFolder(m_folder.path());
    // The server takes its namespaces from the adapter's own defaults, so the two agree by
    // construction. What pins the actual values are the literal SOAP actions and the literal field
    // namespace compared in the send tests.
    m_server = std::make_unique<KocSistemServer>(TEFaturaKocSistem::connectorNamespaceDefault(),
        TEFaturaKocSistem::processNamespaceDefault(),
        TEFaturaKocSistem::dataContractNamespaceDefault(), kUser, kPassword, kArsivUser,
        kArsivPassword);
    QVERIFY(m_server->start());
}

// Qt Test calls this before every data row as well as every test, so a failure mode or status code
// set by one row isn't carried into the next.
void TestEfKocSistem::init() { m_server->reset(); }

// Points both addresses at the local server and gives each service its own account. Tests that
// need a wrong password, an empty address or a short timeout change the field after this call,
// because calling it later would overwrite them.
void TestEfKocSistem::configure(Adapter &a)
{
    a.WsdlAdres = m_server->connectorUrl();
    a.ArsivWsdlAdres = m_server->processUrl();
    a.UserName = kUser;
    a.Password = kPassword;
    a.ArsivUserName = kArsivUser;
    a.ArsivPassword = kArsivPassword;
    a.Timeout = 60000;
    a.ReceiveTimeout = 60000;
}

// Sends one e-invoice and follows its envelope id through the result, the file name, the zip
// entry, the envelope text and the log row, which all have to agree.
void TestEfKocSistem::sendEFatura()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    // Declared after the connection, so it is destroyed before it: the engine's shared connection
    // state is reset while the connection is still alive. Moving it above c would turn that order
    // round.
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    // The log row is written through the same connection that the query at the end reads from, so
    // no second session has to see it.
    TEFaturaEntegratorBase::SetLogConnection(c.get());
    TEFaturaEntegratorBase::SetConnections(nullptr, c.get());

    Adapter a;
    configure(a);
    auto f = outgoing(u"temel-satis-tl"_s, 1);
    const int before = int(m_server->calls().size());
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    // For an e-invoice the reference number is the id of the new envelope, not the invoice's UUID.
    // A GUID without braces has 36 characters: 32 hexadecimal digits and 4 hyphens.
    const QString envelopeId = result->ReferansNo;
    QCOMPARE(envelopeId.size(), 36);

    const auto calls = since(before);
    QCOMPARE(calls.size(), 1);
    const KocSistemServer::Call &s = calls.first();
    QCOMPARE(s.operation, u"sendDocument"_s);
    QVERIFY2(s.refusal.isEmpty(), qPrintable(s.refusal));
    QCOMPARE(s.soapAction, u"http://gib.gov.tr/vedop3/eFatura/sendDocument"_s);
    QCOMPARE(s.userName, kUser);
    QCOMPARE(s.fields.value(u"fileName"_s), envelopeId + u".zip"_s);
    // This service expects fileName without a namespace, in contrast to the e-archive service,
    // whose FileName carries the data contract namespace.
    QCOMPARE(s.fieldNs.value(u"fileName"_s), QString());
    QCOMPARE(s.contentType, u"application/x-zip-compressed"_s);
    // The server computes the hash from the bytes it received. Lowering the sent value makes the
    // comparison independent of the letter case of the hexadecimal digits.
    QCOMPARE(s.fields.value(u"hash"_s).toLower(), s.computedHash);
    QCOMPARE(s.entryNames, QStringList { envelopeId + u".xml"_s });
    // The id names the zip and its entry and also has to stand inside the envelope; the invoice in
    // it keeps its own UUID.
    QVERIFY(s.envelope.contains(envelopeId.toUtf8()));
    QVERIFY(s.envelope.contains("SENDERENVELOPE"));
    QVERIFY(s.invoice.contains(f->UUID().toUtf8()));
    QVERIFY2(s.moneyMismatches.isEmpty(), qPrintable(s.moneyMismatches.join(u"; "_s)));
    // Half of the smallest currency unit is the tolerance: a total of 118.00 read as 118.004
    // passes, while 118.01 fails.
    QVERIFY(qAbs(s.amounts.value(u"LegalMonetaryTotal/PayableAmount"_s) - f->GenelToplam) < 0.005);
    QVERIFY(qAbs(s.amounts.value(u"TaxTotal/TaxAmount"_s) - f->KdvTutar) < 0.005);
    QCOMPARE(progress(a).last(), u"  (Gönderildi)"_s);

    // The copies hide the password; the invoice's document is kept as the action copy.
    const QString folder = m_folder.path() + u"/Actions_EFatura/"_s;
    // The copy has a fixed name in a folder shared by the whole class. Finding the user name first
    // proves that the file was written and holds the credentials block, so the missing password
    // means that it was hidden.
    const QByteArray copy = readFile(folder + u"sendDocument_gonderim.xml"_s);
    QVERIFY(copy.contains(kUser.toUtf8()));
    QVERIFY(!copy.contains(kPassword.toUtf8()));
    QVERIFY(readFile(folder + u"Koç Sistem_Fatura.xml"_s).contains(f->UUID().toUtf8()));

    // Exactly one row is expected for the UUID, hence the second next() at the end. HATAMESAJI may
    // be NULL or empty, as both read as an empty string here, and ACIKLAMA carries the envelope
    // id.
    QSqlQuery &q = c->query(
        u"SELECT ISLEM, HATAMESAJI, ACIKLAMA FROM EFATURA_LOG WHERE UUID = ?"_s, { f->UUID() });
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"FaturaGonder"_s);
    QCOMPARE(q.value(1).toString(), QString());
    QCOMPARE(q.value(2).toString(), envelopeId);
    QVERIFY(!q.next());
}

// The delivery method alone decides the send type: MAIL gives Elektronik, an empty method gives
// Kagit even when the customer has an address. The mail call needs both MAIL and an address, and
// lacking the address is no error, as the third row shows.
void TestEfKocSistem::sendEArsiv_data()
{
    QTest::addColumn<QString>("iletim");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QString>("sendType");
    QTest::newRow("paper") << QString() << u"ali@alici.example"_s
                           << QStringList { u"SendDocument_Ubl21Tr12"_s } << u"Kagit"_s;
    QTest::newRow("mail") << u"MAIL"_s << u"ali@alici.example"_s
                          << QStringList { u"SendDocument_Ubl21Tr12"_s, u"SendMailForInvoice"_s }
                          << u"Elektronik"_s;
    QTest::newRow("mail without an address")
        << u"MAIL"_s << QString() << QStringList { u"SendDocument_Ubl21Tr12"_s } << u"Elektronik"_s;
}

// Sends one e-archive invoice per row and compares the names of the calls in order, so a mail sent
// ahead of its document would fail as surely as a missing one.
void TestEfKocSistem::sendEArsiv()
{
    QFETCH(QString, iletim);
    QFETCH(QString, email);
    QFETCH(QStringList, operations);
    QFETCH(QString, sendType);
    Adapter a;
    configure(a);
    QList<TEFLogInfo> logged;
    // Catching the log entries through the callback lets the test run without a database; the rows
    // stored in EFATURA_LOG are covered by the tests that open one.
    a.OnLog = [&logged](const TEFLogInfo &info) { logged.append(info); };
    auto f = outgoing(u"earsiv-satis-kisi"_s, 2);
    f->IletimYontemi = iletim;
    f->AliciFirma.EMail = email;
    const int before = int(m_server->calls().size());
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    // The e-archive path makes no envelope, so the reference number is a fixed text instead of an
    // id.
    QCOMPARE(result->ReferansNo, u"EArşiv Gönderildi"_s);
    const auto calls = since(before);
    QStringList ops;
    for (const auto &c : calls)
        ops << c.operation;
    QCOMPARE(ops, operations);
    const KocSistemServer::Call &s = calls.first();
    QVERIFY2(s.refusal.isEmpty(), qPrintable(s.refusal));
    QCOMPARE(s.soapAction, u"http://tempuri.org/IProcess/SendDocument_Ubl21Tr12"_s);
    // The field namespace is written out here, not taken from the adapter, so a change of its
    // default is noticed.
    QCOMPARE(s.fieldNs.value(u"FileName"_s),
        u"http://schemas.datacontract.org/2004/07/KS_eArchive.ProcessingServiceLibrary.Contract."
        "SendDocumentInfoUbl21TR12.OnlineProcessing"_s);
    QCOMPARE(s.fields.value(u"FileName"_s), f->UUID() + u".xml"_s);
    QCOMPARE(s.fields.value(u"EInvoiceId"_s), f->EFaturaNo);
    QCOMPARE(s.fields.value(u"XstlCode"_s), u"defaultarsiv.xslt"_s);
    QCOMPARE(s.fields.value(u"EInvoiceSendTypeEnum"_s), sendType);
    // The document itself goes out as not to be sent by the service in all three rows. When a mail
    // is wanted, the separate mail call carries its own print type.
    QCOMPARE(s.fields.value(u"EInvoicePrintTypeEnum"_s), u"Gonderilmeyecek"_s);
    // A Turkish personal identity number has 11 digits and a company tax number 10, so the length
    // tells a final consumer. The check that follows makes sure the sample really is a person;
    // with a company the comparison would hold for false and prove nothing about this case.
    QCOMPARE(s.fields.value(u"IsFinalConsumer"_s),
        f->AliciFirma.VergiNosu().trimmed().size() == 11 ? u"true"_s : u"false"_s);
    QVERIFY(f->AliciFirma.VergiNosu().trimmed().size() == 11);
    QVERIFY2(s.moneyMismatches.isEmpty(), qPrintable(s.moneyMismatches.join(u"; "_s)));
    QVERIFY(qAbs(s.amounts.value(u"LegalMonetaryTotal/PayableAmount"_s) - f->GenelToplam) < 0.005);
    // The mail call takes its address from the invoice and carries no WcfUserName field, unlike
    // the cancel call of the same service, which does.
    if (operations.size() == 2) {
        const KocSistemServer::Call &m = calls.at(1);
        QCOMPARE(m.fields.value(u"MailRecivereMailAddress"_s), email);
        QCOMPARE(m.fields.value(u"EInvoicePrintTypeEnum"_s), u"EpostaYoluylaEkOlarak"_s);
        QVERIFY(!m.fields.contains(u"WcfUserName"_s));
        QVERIFY(progress(a).contains(u"Mail İletildi :"_s + email));
    }
    const QByteArray copy
        = readFile(m_folder.path() + u"/Actions_EFatura/SendDocument_Ubl21Tr12_gonderim.xml"_s);
    QVERIFY(copy.contains(kArsivUser.toUtf8()));
    QVERIFY(!copy.contains(kArsivPassword.toUtf8()));
    // One log entry covers the whole send, even in the row where two service calls were made.
    QCOMPARE(logged.size(), 1);
    QCOMPARE(logged.first().HataMesaji, QString());
}

// The operation column names the call that is to fail. Two values are special: "password" changes
// the adapter's password instead of the server, and an empty string leaves the server alone. The
// error column is a fragment looked for in the message, not the whole message.
void TestEfKocSistem::sendFailures_data()
{
    QTest::addColumn<int>("eDevlet");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("error");
    const QString send = u"sendDocument"_s;
    const QString arsiv = u"SendDocument_Ubl21Tr12"_s;
    // Each row that sets a mode passes the text "Kuyruk dolu", but just the Fault rows expect to
    // see it. A refusal brings the service's own reason, and the other modes bring messages about
    // the transport or the missing result.
    QTest::newRow("refused") << 1 << send << int(M::Refuse) << u"alıcı etiketi kayıtlı değil"_s;
    QTest::newRow("fault") << 1 << send << int(M::Fault) << u"Kuyruk dolu"_s;
    QTest::newRow("HTTP 500") << 1 << send << int(M::Http500) << u"HTTP 500"_s;
    QTest::newRow("empty answer") << 1 << send << int(M::Empty) << u"SOAP zarfı değil"_s;
    QTest::newRow("no result") << 1 << send << int(M::NoResult) << u"sonuç yok"_s;
    QTest::newRow("silence") << 1 << send << int(M::Silence) << u"Zaman aşımı"_s;
    QTest::newRow("wrong password")
        << 1 << u"password"_s << int(M::Normal) << u"Kullanıcı adı veya şifre hatalı"_s;
    QTest::newRow("e-archive refused") << 2 << arsiv << int(M::Refuse) << u"Fatura reddedildi."_s;
    QTest::newRow("e-archive fault") << 2 << arsiv << int(M::Fault) << u"Kuyruk dolu"_s;
    QTest::newRow("e-archive without a result")
        << 2 << arsiv << int(M::NoResult) << u"EArşiv Faturası Gönderilemedi"_s;
    QTest::newRow("e-archive HTTP 500") << 2 << arsiv << int(M::Http500) << u"HTTP 500"_s;
    // The invoice call succeeds here and the mail call after it fails. The result still carries
    // the error and the log entry still says that a fault occurred, so an error on an e-archive
    // send doesn't prove that the document was not delivered.
    QTest::newRow("mail refused after the invoice")
        << 2 << u"SendMailForInvoice"_s << int(M::Fault) << u"Kuyruk dolu"_s;
    // With an eDevlet of 0 neither path applies. The caller gets a result with an error, not null.
    QTest::newRow("neither e-invoice nor e-archive")
        << 0 << QString() << int(M::Normal) << u"gönderilmedi"_s;
}

void TestEfKocSistem::sendFailures()
{
    QFETCH(int, eDevlet);
    QFETCH(QString, operation);
    QFETCH(int, mode);
    QFETCH(QString, error);
    Adapter a;
    configure(a);
    // Has to follow configure(), which sets the long timeout. Without the shorter limit this row
    // would wait for the full one.
    if (M(mode) == M::Silence)
        a.ReceiveTimeout = 1500;
    // Any operation other than the two special values is passed to the server by name, so the
    // remaining operations keep answering normally. That is what lets the mail row get past its
    // first call.
    if (operation == u"password"_s)
        a.Password = u"yanlis"_s;
    else if (!operation.isEmpty())
        m_server->setMode(M(mode), operation, u"Kuyruk dolu"_s);
    QList<TEFLogInfo> logged;
    a.OnLog = [&logged](const TEFLogInfo &info) { logged.append(info); };
    auto f = outgoing(eDevlet == 2 ? u"earsiv-satis-kisi"_s : u"temel-satis-tl"_s, eDevlet);
    // Set for all rows so that the mail row reaches its second call; the e-invoice rows are not
    // expected to react to it.
    f->IletimYontemi = u"MAIL"_s;
    f->AliciFirma.EMail = u"ali@alici.example"_s;
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.contains(error), qPrintable(result->HataMesaji));
    // The same message has to arrive in three places: the result, the last progress line and the
    // single log entry. The prefix here has a space before the colon, while the e-archive cancel
    // writes its own without one.
    QCOMPARE(progress(a).last(), u"  Hata :"_s + result->HataMesaji);
    QCOMPARE(logged.size(), 1);
    QCOMPARE(logged.first().Durum, u"Hata Olustu"_s);
    QCOMPARE(logged.first().HataMesaji, result->HataMesaji);
}

// The code column is the envelope's state and appCalls tells how many times the answer is then
// asked for: none while the envelope is waiting or its code is unknown, once in the basic row and
// twice in the commercial ones. An empty response together with an empty faultDetail leaves the
// server's default answer in place.
void TestEfKocSistem::outgoingStatus_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("response");
    QTest::addColumn<QString>("faultDetail");
    QTest::addColumn<int>("durum");
    QTest::addColumn<int>("yanit");
    QTest::addColumn<QString>("answerText");
    QTest::addColumn<int>("appCalls");
    QTest::addColumn<QString>("error");
    using D = TEFaturaDurum;
    using Y = TEFaturaYanit;
    const int temel = int(TEFFaturaTur::TEMELFATURA);
    const int ticari = int(TEFFaturaTur::TICARIFATURA);
    // Code 10073 leads to one question for the answer, which comes back as a fault. Its message
    // starts with 10124, not a commercial invoice, and that counts as acceptance: the state
    // becomes efdrmKabulEdildi and no error is reported. The number stands inside the message
    // here, while the last row gives it in an ErrorNumber element.
    QTest::newRow("basic invoice accepted, not commercial")
        << temel << u"10073"_s << QString()
        << u"<Error><ErrorMessage>10124:FATURA_TICARI_FATURA_DEGIL</ErrorMessage></Error>"_s
        << int(D::efdrmKabulEdildi) << int(Y::Kabul) << u"Fatura ticari değil"_s << 1 << QString();
    QTest::newRow("commercial invoice refused")
        << ticari << u"1300"_s << u"RET"_s << QString() << int(D::efdrmRedEdildi) << int(Y::Red)
        << u"Alıcı Reddetti"_s << 2 << QString();
    QTest::newRow("commercial invoice accepted")
        << ticari << u"1300"_s << u"KABUL"_s << QString() << int(D::efdrmKabulEdildi)
        << int(Y::Kabul) << u"Alıcı Kabul Etti"_s << 2 << QString();
    // The envelope was delivered but no answer exists, so the invoice stays at sent with the
    // answer awaited. Both questions are asked and neither counts as an error.
    QTest::newRow("commercial invoice without an answer yet")
        << ticari << u"1300"_s << QString() << QString() << int(D::efdrmGönderildi)
        << int(Y::Bekleniyor) << u"Alıcıdan Cevap Bekleniyor"_s << 2 << QString();
    QTest::newRow("waiting envelope")
        << ticari << u"1110"_s << QString() << QString() << int(D::efdrmBeklemede)
        << int(Y::Bekleniyor) << QString() << 0 << QString();
    // A code the adapter doesn't know gives efdrmNormal and an awaited answer, without an error
    // and without asking for the application response.
    QTest::newRow("unknown code") << temel << u"99999"_s << QString() << QString()
                                  << int(D::efdrmNormal) << int(Y::Bekleniyor) << QString() << 0
                                  << QString();
    // A commercial invoice whose answer question fails: the fault's number gives the state and
    // its message stays the error.
    QTest::newRow("commercial invoice, answer question refused")
        << ticari << u"1300"_s << QString()
        << u"<Error><ErrorMessage>Yanit sorgulanamadi</ErrorMessage><ErrorNumber>10085"
           "</ErrorNumber></Error>"_s
        << int(D::efdrmRedEdildi) << int(Y::Red) << u"Alıcı Reddetti"_s << 2
        << u"Yanit sorgulanamadi"_s;
}

// An application response in an envelope, for the status answer.
static QString responseEnvelope(const TEFFatura &invoice, const QString &code)
{
    // A second invoice object with the same UUID, number, date and parties, seen as the buyer's
    // commercial purchase, so that it can produce an application response without changing the
    // invoice under test.
    TEFFatura f;
    f.setUUID(invoice.UUID());
    f.EFaturaNo = invoice.EFaturaNo;
    f.Tarih = invoice.Tarih;
    f.FaturaTipi = TEFFaturaTip::ALIS;
    f.FaturaTuru = TEFFaturaTur::TICARIFATURA;
    f.GonderenFirma = invoice.GonderenFirma;
    f.AliciFirma = invoice.AliciFirma;
    // A text other than RET or KABUL becomes CEVAPSIZ, a response without a decision, instead of
    // failing.
    f.UygulamaYaniti().YanitKodu = code == u"RET" ? TEFUygulamaYaniti::RET
        : code == u"KABUL"                        ? TEFUygulamaYaniti::KABUL
                                                  : TEFUygulamaYaniti::CEVAPSIZ;
    // outgoingStatus compares this time as "20.12.2026 14:30" and the explanation below it word
    // for word, so they have to be changed together.
    f.UygulamaYaniti().YanitTarihi = QDateTime(QDate(2026, 12, 20), QTime(14, 30));
    f.UygulamaYaniti().UygulamaYanitiAciklama = u"Fiyat farkı"_s;
    f.UygulamaYaniti().UygulamaYanitiUUID = vp::NewGuidString();
    f.UygulamaYaniti().UygulamaYanitiNo = u"YNT2026000000001"_s;
    TEFZarfBilgi s, r;
    // The envelope's direction is the reverse of the invoice's: the buyer answers, so the
    // envelope's sender is the invoice's receiver and its receiver is the invoice's sender.
    s.PostaKutusu = invoice.AliciFirma.PostaKutusu;
    s.Unvani = invoice.AliciFirma.Unvani;
    s.VergiNosu = invoice.AliciFirma.VergiNosu();
    r.PostaKutusu = invoice.GonderenFirma.PostaKutusu;
    r.Unvani = invoice.GonderenFirma.Unvani;
    r.VergiNosu = invoice.GonderenFirma.VergiNosu();
    return vp::BuildPackageEnvelope(s, r, u"APPLICATIONRESPONSE"_s, f.ApplicationResponseDocument(),
        vp::NewGuidString(), u"POSTBOXENVELOPE"_s)
        .text();
}

void TestEfKocSistem::outgoingStatus()
{
    QFETCH(int, type);
    QFETCH(QString, code);
    QFETCH(QString, response);
    QFETCH(QString, faultDetail);
    QFETCH(int, durum);
    QFETCH(int, yanit);
    QFETCH(QString, answerText);
    QFETCH(int, appCalls);
    QFETCH(QString, error);
    Adapter a;
    configure(a);
    QList<TEFLogInfo> logged;
    a.OnLog = [&logged](const TEFLogInfo &info) { logged.append(info); };
    auto f = outgoing(u"temel-satis-tl"_s, 1);
    // The sample is a basic invoice; the row's type replaces it, so one sample serves both
    // profiles.
    f->FaturaTuru = TEFFaturaTur(type);
    // Made different from the UUID on purpose of the checks below: the service has to be asked
    // with the UUID, while the result has to return this number.
    f->EntRefNo = u"ENT-"_s + f->UUID();
    m_server->setStatusCode(f->UUID(), code);
    // The fault wins when a row gives both. The application response is built from this very
    // invoice, because its UUID is new in every row.
    if (!faultDetail.isEmpty())
        m_server->setApplicationResponseFault(f->UUID(), faultDetail);
    else if (!response.isEmpty())
        m_server->setApplicationResponse(f->UUID(), responseEnvelope(*f, response));
    const int before = int(m_server->calls().size());
    auto r = a.GidenFaturaDurum(*f);
    QVERIFY(r);
    QCOMPARE(int(r->Durum), durum);
    QCOMPARE(int(r->YanitDurumu), yanit);
    int calls = 0;
    // Goes through all calls of the query to check that each asked for this invoice. The
    // comparison adds 1 for an application response question and 0 for the status question.
    for (const auto &c : since(before)) {
        QCOMPARE(c.fields.value(u"instanceIdentifier"_s), f->UUID());
        calls += c.operation == u"getApplicationResponse"_s;
    }
    QCOMPARE(calls, appCalls);
    // Where no answer is expected, no progress line may speak of the buyer at all, which also
    // catches a wrong answer text.
    if (answerText.isEmpty()) {
        for (const QString &line : progress(a))
            QVERIFY2(!line.contains(u"Alıcı"_s), qPrintable(line));
    } else {
        QVERIFY2(progress(a).join(u'\n').contains(answerText), qPrintable(progress(a).join(u'\n')));
    }
    // The date and explanation are read from the response document, so they are compared in the
    // row that has such a refusal.
    if (response == u"RET"_s) {
        QCOMPARE(r->YanitTarihi, u"20.12.2026 14:30"_s);
        QCOMPARE(r->YanitDetayi, u"Fiyat farkı"_s);
    }
    // Checked for the two final states only; the waiting, sent and unknown rows make no demand on
    // the reference number.
    if (durum == int(TEFaturaDurum::efdrmKabulEdildi)
        || durum == int(TEFaturaDurum::efdrmRedEdildi))
        QCOMPARE(r->ReferansNo, f->EntRefNo);
    QCOMPARE(r->HataMesaji, error);
    QCOMPARE(logged.size(), 1);
}

// Code 10038 means different things by profile: a commercial invoice waits for our answer, a basic
// one needs none and counts as accepted. Another code such as 1300 leaves the decision at
// KendineSor with no text for the user.
void TestEfKocSistem::incomingStatus_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("yanit");
    QTest::addColumn<QString>("answerText");
    const int temel = int(TEFFaturaTur::TEMELFATURA);
    const int ticari = int(TEFFaturaTur::TICARIFATURA);
    QTest::newRow("commercial awaits us") << ticari << u"10038"_s << int(TEFaturaYanit::Bekleniyor)
                                          << u"Sizin Cevap Vermeniz Bekleniyor"_s;
    QTest::newRow("basic needs no answer")
        << temel << u"10038"_s << int(TEFaturaYanit::Kabul) << u"Temel Fatura Yanıt Gerekmiyor."_s;
    QTest::newRow("other code") << ticari << u"1300"_s << int(TEFaturaYanit::KendineSor)
                                << QString();
}

void TestEfKocSistem::incomingStatus()
{
    QFETCH(int, type);
    QFETCH(QString, code);
    QFETCH(int, yanit);
    QFETCH(QString, answerText);
    Adapter a;
    configure(a);
    auto f = outgoing(u"temel-satis-tl"_s, 1);
    f->Yon = TEFaturaYon::GELEN;
    f->FaturaTuru = TEFFaturaTur(type);
    // An incoming invoice is asked about by its reference number, so the status code is stored
    // under that and not under the UUID. Asking with the UUID, as for outgoing invoices, would
    // miss it.
    f->EntRefNo = vp::NewGuidString();
    m_server->setStatusCode(f->EntRefNo, code);
    auto r = a.GelenFaturaDurum(*f);
    QVERIFY(r);
    QCOMPARE(int(r->YanitDurumu), yanit);
    QCOMPARE(r->ReferansNo, f->EntRefNo);
    const QString lines = progress(a).join(u'\n');
    QCOMPARE(r->Aciklama, vp::EnvelopeStatusText(code.toInt()));
    // An exact count shows that no answer line was added, where searching for the known texts
    // would overlook a new one.
    if (answerText.isEmpty())
        QCOMPARE(progress(a).size(), 2); // the query and the document number
    else
        QVERIFY2(lines.contains(answerText), qPrintable(lines));
}

void TestEfKocSistem::archiveStatusAndCancel_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("error");
    QTest::newRow("accepted") << int(M::Normal) << QString();
    QTest::newRow("refused") << int(M::Refuse) << u"Belge bulunamadı."_s;
    QTest::newRow("no result") << int(M::NoResult) << u"İletişim Sağlanamıyor"_s;
    QTest::newRow("fault") << int(M::Fault) << u"Kuyruk dolu"_s;
}

void TestEfKocSistem::archiveStatusAndCancel()
{
    QFETCH(int, mode);
    QFETCH(QString, error);
    // The empty operation name applies the mode to every operation, so the status query and the
    // cancel below fail in the same way.
    m_server->setMode(M(mode), QString(), u"Kuyruk dolu"_s);
    Adapter a;
    configure(a);
    QList<TEFLogInfo> logged;
    a.OnLog = [&logged](const TEFLogInfo &info) { logged.append(info); };
    auto f = outgoing(u"earsiv-satis-kisi"_s, 2);
    // outgoing() leaves the invoice waiting; both actions here are about a document that has
    // already been sent.
    f->Durum = TEFaturaDurum::efdrmGönderildi;
    const int before = int(m_server->calls().size());
    auto s = a.GidenArsivDurum(*f);
    QVERIFY(s);
    // An empty error column demands an empty message, because contains() with an empty string
    // would be true for any message.
    QVERIFY2(error.isEmpty() ? s->HataMesaji.isEmpty() : s->HataMesaji.contains(error),
        qPrintable(s->HataMesaji));
    if (error.isEmpty())
        QCOMPARE(s->YanitDurumu, TEFaturaYanit::Kabul);
    // The cancel runs on the same invoice even when the status query before it failed, so an
    // earlier error must not block it.
    auto c = a.ArsivIptal(*f);
    QVERIFY(c);
    QVERIFY2(error.isEmpty() ? c->HataMesaji.isEmpty() : c->HataMesaji.contains(error),
        qPrintable(c->HataMesaji));
    QCOMPARE(progress(a).last(),
        error.isEmpty() ? u"Fatura İptal Edildi"_s : u"  Hata:"_s + c->HataMesaji);
    // Two calls in every row, including the failing ones, show that neither action repeats its
    // request. The status query comes first, so the cancel is at index 1.
    const auto calls = since(before);
    QCOMPARE(calls.size(), 2);
    const KocSistemServer::Call &cancel = calls.at(1);
    QCOMPARE(cancel.operation, u"CancelDocument"_s);
    QCOMPARE(cancel.fields.value(u"EInvoiceUuid"_s), f->UUID());
    // The field takes the total before tax, Toplam, not GenelToplam. QCOMPARE allows doubles a
    // small relative difference, which absorbs the trip through text.
    QCOMPARE(cancel.fields.value(u"EInvoiceTotalWithOutTax"_s).toDouble(), f->Toplam);
    QCOMPARE(cancel.fields.value(u"WcfUserName"_s), kArsivUser);
    QCOMPARE(logged.size(), 2);
    QCOMPARE(logged.last().HataMesaji, c->HataMesaji);
}

// Answers an incoming invoice three times: a refusal that succeeds, an undecided answer that is
// turned away before sending, and an acceptance that the service rejects with a fault.
void TestEfKocSistem::answer()
{
    Adapter a;
    configure(a);
    QList<TEFLogInfo> logged;
    a.OnLog = [&logged](const TEFLogInfo &info) { logged.append(info); };
    auto f = outgoing(u"temel-satis-tl"_s, 1);
    f->Yon = TEFaturaYon::GELEN;
    f->FaturaTipi = TEFFaturaTip::ALIS;
    f->UygulamaYaniti().YanitKodu = TEFUygulamaYaniti::RET;
    f->UygulamaYaniti().UygulamaYanitiNotu = u"Miktar eksik"_s;
    const int before = int(m_server->calls().size());
    auto r = a.FaturaCevap(*f);
    QVERIFY(r);
    QVERIFY2(r->HataMesaji.isEmpty(), qPrintable(r->HataMesaji));
    const auto calls = since(before);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().operation, u"setAcceptanceStatusAndDescriptionByUUID"_s);
    QCOMPARE(calls.first().fields.value(u"uuid"_s), f->UUID());
    // The code RET of the model is sent as RED, the word this service uses, and the note of the
    // answer becomes the description.
    QCOMPARE(calls.first().fields.value(u"acceptanceStatus"_s), u"RED"_s);
    QCOMPARE(calls.first().fields.value(u"description"_s), u"Miktar eksik"_s);
    QCOMPARE(progress(a).last(), u"  (Yanıt Gönderildi.)"_s);

    // A refusal of the base part sends nothing; a fault reaches the result and the log.
    f->UygulamaYaniti().YanitKodu = TEFUygulamaYaniti::CEVAPSIZ;
    // An undecided answer returns null instead of a result with an error, so callers have to test
    // the pointer before reading the message.
    QVERIFY(!a.FaturaCevap(*f));
    f->UygulamaYaniti().YanitKodu = TEFUygulamaYaniti::KABUL;
    m_server->setMode(M::Fault, QString(), u"Yanıt zaten verilmiş"_s);
    auto failed = a.FaturaCevap(*f);
    QVERIFY(failed);
    QVERIFY(failed->HataMesaji.contains(u"Yanıt zaten verilmiş"_s));
    // One call for the refusal and one for the failed acceptance make two; the undecided answer
    // adds none. The log count below follows the same sum, so the one turned away leaves no entry
    // either.
    QCOMPARE(m_server->calls().size(), before + 2);
    QCOMPARE(logged.size(), 2);
}

void TestEfKocSistem::fetchKeepsTheArchiveInsideTheActionsFolder()
{
    Adapter a;
    configure(a);
    // Two envelope files, one invoice each: the invoices of both come back, the first file's
    // first.
    std::vector<std::unique_ptr<TEFFatura>> sent;
    QByteArray archive;
    QList<vp::test::ZipEntry> entries;
    // Two samples in different currencies go into entries zarf-1.xml and zarf-2.xml. The order of
    // the entries is what the UUID comparisons later depend on.
    for (int i = 0; i < 2; ++i) {
        auto f = outgoing(i == 0 ? u"temel-satis-tl"_s : u"ticari-satis-usd"_s, 1);
        TEFZarfBilgi s, r;
        s.PostaKutusu = f->GonderenFirma.PostaKutusu;
        s.VergiNosu = f->GonderenFirma.VergiNosu();
        s.Unvani = f->GonderenFirma.Unvani;
        r.PostaKutusu = f->AliciFirma.PostaKutusu;
        r.VergiNosu = f->AliciFirma.VergiNosu();
        r.Unvani = f->AliciFirma.Unvani;
        entries.append({ u"zarf-%1.xml"_s.arg(i + 1),
            vp::BuildPackageEnvelope(
                s, r, u"INVOICE"_s, f->UblDocument(), vp::NewGuidString(), u"SENDERENVELOPE"_s)
                .toUtf8() });
        // The invoices are kept because their UUIDs are compared after the fetch. The move comes
        // last in the loop, since the envelope above still reads from f.
        sent.push_back(std::move(f));
    }
    archive = vp::test::zipEntries(entries);
    const QString outside = m_folder.path() + u"/disarida.zip"_s;
    // Removes a leftover, so that the later check speaks about this fetch alone.
    QFile::remove(outside);
    // The service chooses the file name, here one with parent folders and backslashes. Only its
    // last part, disarida.zip, may be used, and the archive has to land in the actions folder.
    m_server->setIncoming(u"..\\..\\disarida.zip"_s, archive);
    TEFFaturaListesi list;
    a.FaturaAl(QString(), QString(), list, false);
    QVERIFY(!QFile::exists(outside));
    QVERIFY(QFile::exists(m_folder.path() + u"/Actions_EFatura/disarida.zip"_s));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0)->UUID(), sent.at(0)->UUID());
    QCOMPARE(list.at(1)->UUID(), sent.at(1)->UUID());

    // Marking one taken hands its UUID to the service and keeps the service's answer.
    m_server->setDocumentResponseText(u"ALINDI-1"_s);
    // Counted again after the fetch, so the first call since then is the one that marks the
    // invoice as taken.
    const int before = int(m_server->calls().size());
    auto taken = a.FaturaAlindi(*list.at(0));
    QVERIFY(taken);
    QCOMPARE(taken->ReferansNo, u"ALINDI-1"_s);
    QCOMPARE(since(before).first().operation, u"setDocumentResponse"_s);
    QCOMPARE(since(before).first().fields.value(u"invoiceUUID"_s), list.at(0)->UUID());

    // An answer that is no archive: a line with the reason, the caller's list not filled.
    m_server->setIncoming(u"bozuk.zip"_s, "bu bir zip değil");
    TEFFaturaListesi broken;
    a.FaturaAl(QString(), QString(), broken, false);
    QVERIFY(broken.isEmpty());
    QVERIFY2(progress(a).last().contains(u"Zip"_s), qPrintable(progress(a).last()));

    // A failure of the question reaches the caller.
    m_server->setMode(M::Fault, u"getDocument"_s, u"Bakımda"_s);
    TEFFaturaListesi none;
    QVERIFY_THROWS_EXCEPTION(std::exception, a.FaturaAl(QString(), QString(), none, false));
    QVERIFY(none.isEmpty());
}

void TestEfKocSistem::registeredUsers()
{
    Adapter a;
    configure(a);
    // The first user's time equals the limit given below, the second is one second later and the
    // third weeks later. That makes the boundary visible: the filter is strictly later than the
    // limit, so two of three remain.
    m_server->setUsers({ { u"1234567801"_s, u"urn:mail:pk@a.example"_s, u"A Ltd"_s, u"kamu"_s,
                             u"2026-01-10T09:00:00"_s },
        { u"1234567802"_s, u"urn:mail:pk@b.example"_s, u"B AŞ"_s, u"ozel"_s,
            u"2026-01-10T09:00:01"_s },
        { u"1234567803"_s, u"urn:mail:pk@c.example"_s, u"C AŞ"_s, u"Kamu"_s,
            u"2026-03-01T00:00:00"_s } });
    TEFKayitliKullaniciListesi list;
    a.KayitliKullanicilar(list, QDateTime(QDate(2026, 1, 10), QTime(9, 0)));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).VergiTcKimlikNo, u"1234567802"_s);
    QCOMPARE(list.at(0).Etiket, u"urn:mail:pk@b.example"_s);
    // The filter compares the full time, but the stored value keeps the day alone: 09:00:01 on 10
    // January becomes midnight of that day.
    QCOMPARE(list.at(0).KayitZamani, QDateTime(QDate(2026, 1, 10), QTime(0, 0)));
    // This is the third user, whose type is "Kamu" with a capital letter. The comparison with
    // "kamu" is exact, so the user doesn't count as a public body.
    QVERIFY(!list.at(1).KamuKurulusu);
    // The total reports what the service returned, before the filter by date.
    QVERIFY(progress(a).contains(u"Toplam 3 adet kullanıcı bulundu"_s));
    // The number has to match exactly: a number one digit short and one with a leading space are
    // both unknown.
    QVERIFY(a.KayitliKullaniciMi(u"1234567801"_s));
    QVERIFY(!a.KayitliKullaniciMi(u"123456780"_s));
    QVERIFY(!a.KayitliKullaniciMi(u" 1234567801"_s));

    // An unreadable date or a failed question leaves the list as it was.
    m_server->setUsers({ { u"1"_s, u"a"_s, u"t"_s, u"ozel"_s, u"dün"_s } });
    // The date text can't be parsed and the call throws. The two entries from the earlier query
    // have to survive, so the new list may replace the old one only after all of it has been read.
    QVERIFY_THROWS_EXCEPTION(
        std::exception, a.KayitliKullanicilar(list, QDateTime(QDate(2026, 1, 1), QTime())));
    QCOMPARE(list.size(), 2);
    m_server->setMode(M::Http500, u"getUserList"_s);
    QVERIFY_THROWS_EXCEPTION(std::exception, a.KayitliKullaniciMi(u"1"_s));
}

void TestEfKocSistem::emptyAddressAndPlainHttp()
{
    QList<TEFLogInfo> logged;
    {
        Adapter a;
        configure(a);
        a.WsdlAdres.clear();
        a.OnLog = [&logged](const TEFLogInfo &info) { logged.append(info); };
        auto f = outgoing(u"temel-satis-tl"_s, 1);
        const int before = int(m_server->calls().size());
        auto r = a.FaturaGonder(*f);
        QVERIFY(r);
        QVERIFY2(r->HataMesaji.contains(u"adresi tanımlı değil"_s), qPrintable(r->HataMesaji));
        // The missing address is noticed before anything is sent, so the server sees no call.
        QCOMPARE(m_server->calls().size(), before);
    }
    {
        Adapter a;
        configure(a);
        // Plain http to a host that isn't the local machine is refused with a message. The name
        // ends in .example, which is reserved and belongs to no real host.
        a.ArsivWsdlAdres = u"http://earsiv.example/OnlineProcessingService/Process.svc"_s;
        auto f = outgoing(u"earsiv-satis-kisi"_s, 2);
        auto r = a.FaturaGonder(*f);
        QVERIFY(r);
        QVERIFY2(r->HataMesaji.contains(u"güvenli değil"_s), qPrintable(r->HataMesaji));
    }
    Adapter t;
    QVERIFY(t.TestGidenWsdl().startsWith(u"https://"_s));
    QVERIFY(t.TestGidenWsdl().endsWith(u"/ERPConnector?wsdl"_s));
    QVERIFY(t.TestGidenArsivWsdl().endsWith(u"/OnlineProcessingService/Process.svc?wsdl"_s));
    QVERIFY(t.YanittaBilgiDoldur);
    // The adapters have to be registered before the lookup by name can find one. The created
    // object is a temporary that lives to the end of the statement, long enough for the cast to be
    // tested against null.
    vp::registerIntegratorAdapters();
    QVERIFY(dynamic_cast<TEFaturaKocSistem *>(CreateIntegratorByName(u"KOCSISTEM"_s).get()));
}

void TestEfKocSistem::testModeSendsTheTestParties()
{
    Adapter a;
    configure(a);
    a.TestMode = true;
    a.settings.insert(TEFaturaKocSistem::testDomainKey(), u"ks.example"_s);
    auto f = outgoing(u"temel-satis-tl"_s, 1);
    const int before = int(m_server->calls().size());
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    const QList<KocSistemServer::Call> calls = since(before);
    QCOMPARE(calls.size(), 1);
    const KocSistemServer::Call &s = calls.first();
    QVERIFY(s.envelope.contains("urn:mail:gb_sr@ks.example"));
    QVERIFY(s.envelope.contains("urn:mail:pk_sr2@ks.example"));
    QVERIFY(s.invoice.contains(TEFaturaKocSistem::testKullanici1Default().toUtf8()));
    QVERIFY(s.invoice.contains(TEFaturaKocSistem::testKullanici2Default().toUtf8()));
    // The test parties are written into the caller's own invoice and not just into the sent
    // document. After a test send the object no longer holds the real customer's tax number, so it
    // must not be saved as if it did.
    QCOMPARE(f->AliciFirma.VergiNosu(), TEFaturaKocSistem::testVknDefault());
}

// The engine's command path: the adapter chosen by the integrator's name and fed by the stored
// settings; a send and a status query leave their rows in EFATURA_LOG.
void TestEfKocSistem::fromTheControllerSettings()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    // The controller reads and writes its settings through tables in this database, so these two
    // have to exist before it is created.
    vp::ensureTable(*c, vp::tables::config());
    vp::ensureTable(*c, vp::tables::sayaclar());
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    QTemporaryDir keys;
    // Set before any setting is stored, and kept in a temporary folder so that the test touches no
    // key of the machine.
    vp::setEfSecretKeyFile(keys.filePath(u"efatura.key"_s));
    const vp::sql::DriverSettings s = db->settings();
    vp::sql::ServerConfig server;
    server.engine = s.engine;
    server.names = s.names;
    QString ado = u"Provider=SQLOLEDB.1;Persist Security Info=True;Initial Catalog="_s + s.database;
    // A SQLite database is its file, so the path serves as server name and data source and no
    // login is given. The other engines are addressed as host:port/database and add a user and
    // password.
    if (s.engine == vp::sql::Engine::SQLite) {
        server.serverName = s.path;
        ado += u";Data Source="_s + s.path;
    } else {
        server.serverName = u"%1:%2/%3"_s.arg(s.host).arg(s.port).arg(s.serverDatabase);
        ado += u";User ID="_s + s.user + u";Password="_s + s.password + u";Data Source="_s
            + server.serverName;
    }
    // Static state that CreateEntegrator depends on, so it has to be set first.
    TEFaturaEntegrator::setServer(server);
    // A null controller means that the creation failed; the messages recorded by ui then give the
    // reason.
    std::unique_ptr<TEFaturaEntegrator> ctl(CreateEntegrator(
        nullptr, nullptr, u"CORVANAV4"_s, QString(), ado, nullptr, nullptr, u"-1"_s, u"Stok"_s));
    QVERIFY2(ctl, qPrintable(ui.messages.join(u'\n')));
    const QString section = TEFaturaEntegrator::section();
    ctl->SetConfigValue(section, u"Entegrator Kullaniliyor"_s, u"1"_s);
    // Written in lower case here and in capitals in the direct lookup by name, and both find the
    // adapter, so the letter case of the stored name doesn't matter. The display name checked
    // below is a third form.
    ctl->SetConfigValue(section, u"Entegrator Firmasi"_s, u"kocsistem"_s);
    ctl->SetConfigValue(section, u"Entegrator Wsdl Adresi"_s, m_server->connectorUrl());
    ctl->SetConfigValue(section, u"Entegrator Giden Wsdl Adresi"_s, m_server->connectorUrl());
    ctl->SetConfigValue(section, u"Entegrator Arsiv Wsdl Adresi"_s, m_server->processUrl());
    ctl->SetConfigValue(section, u"Kullanici Adi"_s, kUser);
    ctl->SetConfigValue(section, u"Parola"_s, kPassword);
    ctl->SetConfigValue(section, u"Kullanici Adi Arsiv"_s, kArsivUser);
    ctl->SetConfigValue(section, u"Parola Arsiv"_s, kArsivPassword);
    // Builds the adapter from the stored settings, so all of them have to be written before this
    // call.
    QVERIFY(ctl->SetupIntegrator(true));
    // A plain pointer to the adapter held by the controller; it may be used while ctl lives and
    // must not be deleted here.
    auto *a = dynamic_cast<TEFaturaKocSistem *>(ctl->Entegrator());
    QVERIFY(a);
    QCOMPARE(ctl->EntegratorAdi(), u"Koç Sistem"_s);

    auto f = outgoing(u"temel-satis-tl"_s, 1);
    f->EntRefNo = u"ENT-"_s + f->UUID();
    auto result = a->FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    QCOMPARE(m_server->calls().last().userName, kUser);
    // The same path as the accepted commercial row of outgoingStatus: a delivered envelope
    // followed by an application response with KABUL.
    m_server->setStatusCode(f->UUID(), u"1300"_s);
    m_server->setApplicationResponse(f->UUID(), responseEnvelope(*f, u"KABUL"_s));
    auto status = a->GidenFaturaDurum(*f);
    QVERIFY(status);
    QCOMPARE(status->Durum, TEFaturaDurum::efdrmKabulEdildi);
    // The send is found by its action name and the status query by the state it reached. Each
    // count has to be exactly 1, so a doubled row fails too, as would a send already logged as
    // accepted.
    QCOMPARE(c->scalar(u"SELECT COUNT(*) FROM EFATURA_LOG WHERE UUID = ? AND ISLEM = ?"_s,
                  { f->UUID(), u"FaturaGonder"_s })
                 .toInt(),
        1);
    QCOMPARE(c->scalar(u"SELECT COUNT(*) FROM EFATURA_LOG WHERE UUID = ? AND DURUM = ?"_s,
                  { f->UUID(), vp::enumName(TEFaturaDurum::efdrmKabulEdildi) })
                 .toInt(),
        1);
}

// Runs the tests with an event loop but without a GUI. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestEfKocSistem)
#include "tst_efkocsistem.moc"
