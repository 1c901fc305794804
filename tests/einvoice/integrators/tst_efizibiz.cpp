// The IziBiz adapter against a stand-in of both of the integrator's services on 127.0.0.1 that
// checks each request as the contracts describe them (names, namespaces, order, the header and
// its session, zipped documents): every operation with a login of its own before it, each
// request body valid against the integrator's public service descriptions, the masked copies,
// the statuses mapped, and every kind of failure reaching the invoice as its error text, a
// progress line and a log row.
#include "core/tabledefs.h"
#include "efsamples.h"
#include "efvalidation.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/integratorframe.h"
#include "einvoice/integrators/izibiz/tefaturaizibiz.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/util/efutils.h"
#include "platform/sql/adoconnectionstring.h"
#include "platform/sql/sqlconnection.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/support/izibizserver.h"
#include "tests/support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using vp::test::IziBizServer;

namespace {

// The server is built with this pair and configure() gives it to the adapters, so a test that
// changes one side gets a refused login.
const QString kUser = u"dalgapark"_s;
const QString kPassword = u"Dlg!2024sifre"_s;

// The adapter under test, with its settings served from a hash and its test-mode tax numbers open
// to the tests.
class Adapter : public TEFaturaIziBiz
{
public:
    QHash<QString, QString> settings;
    Adapter()
    {
        // A key missing from the hash gives back the caller's default, so tests that insert
        // nothing see the built-in values. The handler keeps this pointer, so an Adapter must stay
        // where it was built.
        OnReadSetting
            = [this](const QString &key, const QString &def) { return settings.value(key, def); };
    }
    // Both parties get the same number, which is why testModeChangesTheParties() expects one value
    // for sender and receiver.
    void setTestNumbers(const QString &vkn) { m_testGonderenVKN = m_testAliciVKN = vkn; }
};

// The query dialog as the user answers it.
class QueryUi : public vp::EfEngineUi
{
public:
    // False plays the user closing the dialog with cancel; fetch() then expects no request at all.
    bool accept = true;
    bool editQueryParams(QObject &) override { return accept; }
};

// Clears the global pointer when the scope ends. A failed QCOMPARE returns at once, so a plain
// call at the end of the test could be skipped and leave the pointer on a dead local.
struct UiReset
{
    ~UiReset() { vp::setEfEngineUi(nullptr); }
};

// Turns a sample into an outgoing invoice that waits to be sent. The sender's mailbox is replaced,
// while the receiver's is filled in only when the sample has none. The waiting state matters
// later: sendFailures() expects it unchanged, and cancel() expects it to be refused.
std::unique_ptr<TEFFatura> outgoing(const QString &sample)
{
    auto f = vp::test::makeEfSample(sample);
    f->Yon = TEFaturaYon::GIDEN;
    f->Durum = TEFaturaDurum::efdrmBeklemede;
    f->GonderenFirma.PostaKutusu = u"urn:mail:defaultgb@dalgapark.example"_s;
    if (f->AliciFirma.PostaKutusu.isEmpty())
        f->AliciFirma.PostaKutusu = u"urn:mail:defaultpk@alici.example"_s;
    return f;
}

// Reduces the calls to their request names, so that one list comparison checks which requests went
// out, how many and in what order.
QStringList elements(const QList<IziBizServer::Call> &calls)
{
    QStringList names;
    for (const IziBizServer::Call &c : calls)
        names << c.element;
    return names;
}

// A file that cannot be opened reads as empty. A "does not contain" check would pass on that, so
// the tests pair it with a "contains" check on the same copy.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// One server lives for the whole run and keeps its list of calls, so a test notes the number of
// calls before it acts and looks at those added since. Failures are played by switching a server
// operation to another mode, which init() undoes before the next row. Settings, logs and progress
// belong to the adapter, so the tests build their own.
class TestEfIziBiz : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // The rows supply the engine column that the test fetches and hands to VP_TEST_DATABASE, so
    // the log checks run once for each engine row.
    void sendEFatura_data() { vp::test::engineRows("send"); }
    void sendEFatura();
    void testModeChangesTheParties();
    void sendEArsiv_data();
    void sendEArsiv();
    void mailFailureIsAWarning();
    void sendFailures_data();
    void sendFailures();
    void outgoingStatus_data();
    void outgoingStatus();
    void incomingStatus_data();
    void incomingStatus();
    void statusLogged_data() { vp::test::engineRows("status"); }
    void statusLogged();
    void archiveStatus_data();
    void archiveStatus();
    void answer_data() { vp::test::engineRows("answer"); }
    void answer();
    void cancel_data();
    void cancel();
    void fetch_data() { vp::test::engineRows("fetch"); }
    void fetch();
    void registeredUsers();
    void addresses();
    void fromTheControllerSettings_data() { vp::test::engineRows("controller"); }
    void fromTheControllerSettings();

private:
    void configure(Adapter &a) const;
    QString invalidAgainstDescription(const IziBizServer::Call &call);
    void checkValid(const QList<IziBizServer::Call> &calls);
    // The count must be taken directly before the action under test. With 10 calls noted and 12
    // now present, mid(10) gives the two new ones, numbered from 0 again.
    QList<IziBizServer::Call> callsSince(int before) const { return m_server->calls().mid(before); }
    // Without a progress dialog the list is empty.
    QStringList progress(const TEFaturaEntegratorBase &a) const
    {
        return a.ProgressDialog() ? a.ProgressDialog()->flattened() : QStringList();
    }

    QTemporaryDir m_folder;
    QTemporaryDir m_schemas;
    // Set once the schemas of both services are written. While it is false, checkValid() still
    // checks the server's objections and the SOAPAction header, but runs no schema validation.
    bool m_canValidate = false;
    // Numbers the request files, request-1.xml, request-2.xml and so on, so that one check does
    // not overwrite the envelope of another.
    int m_checked = 0;
    std::unique_ptr<IziBizServer> m_server;
};

void TestEfIziBiz::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(m_schemas.isValid());
    // The request and answer copies are later read from Actions_EFatura below this folder, so it
    // must be set before an adapter is used.
    vp::setEfProgramFolder(m_folder.path());
    m_server = std::make_unique<IziBizServer>(TEFaturaIziBiz::namespaceDefault(), kUser, kPassword);
    QVERIFY(m_server->start());

    // The public descriptions' schemas, their imports pointed at the copies beside them (each
    // import by the namespace it names, within the schemas of its own service), and a SOAP
    // envelope whose body must be a valid element of the service.
    const QString from = vp::test::validationFolder() + u"/wsdl/izibiz/"_s;
    const QString xmllint = QStandardPaths::findExecutable(u"xmllint"_s);
    // On CI a missing tool or description is a failure, so validation cannot drop out unnoticed.
    // Elsewhere it is a warning, and the early return leaves m_canValidate false while the tests
    // still run.
    if (!QFileInfo::exists(from) || xmllint.isEmpty()) {
        const QString why = u"the service descriptions or xmllint are missing"_s;
        if (qEnvironmentVariable("CI") == u"true")
            QFAIL(qPrintable(why));
        qWarning("%s", qPrintable(why));
        return;
    }
    const QRegularExpression target(u"targetNamespace=\"([^\"]*)\""_s);
    // Matches self-closing imports with either an xs or an xsd prefix. The tag may span several
    // lines, since the class excludes nothing but the closing bracket.
    const QRegularExpression import(u"<xsd?:import([^>]*)/>"_s);
    const QRegularExpression location(u"schemaLocation=\"[^\"]*\""_s);
    const QRegularExpression ns(u"namespace=\"([^\"]*)\""_s);
    for (const QString &family : { u"EFaturaOIB"_s, u"EFaturaArchive"_s }) {
        const QStringList files = QDir(from).entryList({ family + u"*.xsd"_s }, QDir::Files);
        // Maps a target namespace to the file that declares it, and starts afresh for each service
        // so that an import cannot be pointed at a file of the other one.
        QHash<QString, QString> byNamespace;
        for (const QString &file : files)
            byNamespace.insert(
                target.match(QString::fromUtf8(readFile(from + file))).captured(1), file);
        // A second pass, because a file may import one that comes later in the listing; the map
        // has to be complete before the first rewrite.
        for (const QString &file : files) {
            QString text = QString::fromUtf8(readFile(from + file));
            QString out;
            // Marks how far the text has been copied. For an import at 100 to 160, the characters
            // 0 to 99 are copied as they are, the rewritten tag follows, and at becomes 160; the
            // rest is added after the loop.
            qsizetype at = 0;
            for (auto it = import.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                QString element = m.captured(0);
                const QString local = byNamespace.value(ns.match(element).captured(1));
                // Only a schemaLocation that is already there is replaced; an import without one
                // is copied unchanged.
                element.replace(location, u"schemaLocation=\""_s + local + u'"');
                out += text.mid(at, m.capturedStart() - at) + element;
                at = m.capturedEnd();
            }
            out += text.mid(at);
            QFile f(m_schemas.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(out.toUtf8());
        }
        const QString serviceNs = TEFaturaIziBiz::namespaceDefault()
            + (family == u"EFaturaOIB"_s ? u"/ei/wsdl"_s : u"/ei/wsdl/archive"_s);
        // The envelope schema imports this namespace by file name, so a description that no longer
        // declares it must stop the run here and not surface later as an odd validation error.
        QVERIFY2(byNamespace.contains(serviceNs), qPrintable(serviceNs));
        QFile envelope(m_schemas.filePath(family + u"-envelope.xsd"_s));
        QVERIFY(envelope.open(QIODevice::WriteOnly));
        // The header is lax, so unknown header content passes. The body is strict and takes
        // exactly one element from another namespace, which must be declared in the imported
        // schema; an unknown request name therefore fails as surely as a wrong field. The
        // two-argument arg() fills both places in one pass.
        envelope.write(
            (u"<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
             "targetNamespace=\"http://schemas.xmlsoap.org/soap/envelope/\" "
             "elementFormDefault=\"qualified\"><xs:import namespace=\"%1\" schemaLocation=\"%2\"/>"
             "<xs:element name=\"Envelope\"><xs:complexType><xs:sequence>"
             "<xs:element name=\"Header\" minOccurs=\"0\"><xs:complexType><xs:sequence><xs:any "
             "processContents=\"lax\" minOccurs=\"0\" maxOccurs=\"unbounded\"/></xs:sequence>"
             "</xs:complexType></xs:element><xs:element name=\"Body\"><xs:complexType>"
             "<xs:sequence><xs:any namespace=\"##other\" processContents=\"strict\"/>"
             "</xs:sequence></xs:complexType></xs:element></xs:sequence></xs:complexType>"
             "</xs:element></xs:schema>"_s)
                .arg(serviceNs, byNamespace.value(serviceNs))
                .toUtf8());
    }
    m_canValidate = true;
}

// Qt Test calls this before each row as well as each plain test. The server is shared, so a fault
// set by one row would otherwise hit the next.
void TestEfIziBiz::init() { m_server->resetModes(); }

// Points both services at the test server. Tests that need something else change the adapter
// afterwards: addresses() clears both addresses, and the silence row shortens the timeout.
void TestEfIziBiz::configure(Adapter &a) const
{
    a.WsdlAdres = m_server->invoiceWsdlUrl();
    a.ArsivWsdlAdres = m_server->archiveWsdlUrl();
    a.UserName = kUser;
    a.Password = kPassword;
    a.Timeout = 60000;
}

// Gives an empty string for a valid request, otherwise the reason as text, which checkValid()
// prints. Trouble with the file or the tool is reported the same way, so it cannot pass as valid.
QString TestEfIziBiz::invalidAgainstDescription(const IziBizServer::Call &call)
{
    const QString file = m_schemas.filePath(u"request-%1.xml"_s.arg(++m_checked));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(call.envelope) < 0)
        return u"cannot keep "_s + file;
    // xmllint is another process, so the buffered bytes must be on disk before it starts;
    // otherwise it could read a shortened envelope.
    out.close();
    QProcess lint;
    // xmllint reports its findings on the error channel, and readAll() reads standard output.
    // Merging the two brings the findings into the returned text.
    lint.setProcessChannelMode(QProcess::MergedChannels);
    // The schema follows the service that received the call. The nonet option keeps imports to the
    // local copies, so a wrong location shows up as an error and not as a download.
    lint.start(u"xmllint"_s,
        { u"--noout"_s, u"--nonet"_s, u"--schema"_s,
            m_schemas.filePath(
                (call.archive ? u"EFaturaArchive"_s : u"EFaturaOIB"_s) + u"-envelope.xsd"_s),
            file });
    // A tool that could not be started ends here as well, since waiting for it fails.
    if (!lint.waitForFinished(60000))
        return u"xmllint did not finish"_s;
    return lint.exitCode() == 0 ? QString() : QString::fromUtf8(lint.readAll());
}

// A failed check returns from this helper alone. Qt Test marks the test as failed, but the caller
// carries on with its next line.
void TestEfIziBiz::checkValid(const QList<IziBizServer::Call> &calls)
{
    for (const IziBizServer::Call &c : calls) {
        // The server's own objections come first: they name the broken rule more directly than a
        // schema message does.
        QVERIFY2(c.refusal.isEmpty(), qPrintable(c.element + u": "_s + c.refusal));
        // The header must be sent and be empty. Its presence is checked separately because an
        // empty value alone does not prove that it was there.
        QVERIFY(c.soapActionPresent);
        QCOMPARE(c.soapAction, QString());
        if (m_canValidate) {
            const QString why = invalidAgainstDescription(c);
            QVERIFY2(why.isEmpty(), qPrintable(c.element + u": "_s + why));
        }
    }
}

// Follows one e-invoice through the whole chain: the two requests, the zipped document, the
// returned reference, the progress line, the masked copies and the log row.
void TestEfIziBiz::sendEFatura()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    // Locals are destroyed in reverse order, so c still exists while this object's destructor
    // runs. That matters because the static setters below are given a raw pointer to c.
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    TEFaturaEntegratorBase::SetLogConnection(c.get());
    TEFaturaEntegratorBase::SetConnections(nullptr, c.get());

    Adapter a;
    configure(a);
    auto f = outgoing(u"ticari-satis-usd"_s);
    // An invoice without a UUID gets one before its archive is made.
    f->setUUID(QString());
    const int before = int(m_server->calls().size());
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    const QString uuid = f->UUID();
    // 36 characters are 32 hex digits and 4 hyphens; the form with braces would have 38.
    QCOMPARE(uuid.size(), 36);

    const QList<IziBizServer::Call> calls = callsSince(before);
    QCOMPARE(elements(calls), (QStringList { u"LoginRequest"_s, u"SendInvoiceRequest"_s }));
    checkValid(calls);
    const IziBizServer::Call &login = calls[0];
    // The login must carry the session element but leave it empty, while the send after it must
    // have it filled.
    QVERIFY(login.sessionIdPresent);
    QCOMPARE(login.sessionId, QString());
    QCOMPARE(login.value(u"REQUEST_HEADER/APPLICATION_NAME"_s), u"NEMRA"_s);
    QCOMPARE(login.value(u"REQUEST_HEADER/CLIENT_TXN_ID"_s).size(), 36);
    const IziBizServer::Call &send = calls[1];
    QVERIFY(!send.sessionId.isEmpty());
    QCOMPARE(send.value(u"REQUEST_HEADER/COMPRESSED"_s), u"Y"_s);
    // Outside test mode the parties on the request are the invoice's own;
    // testModeChangesTheParties() checks the opposite case.
    QCOMPARE(send.value(u"SENDER/@vkn"_s), f->GonderenFirma.VergiNosu());
    QCOMPARE(send.value(u"SENDER/@alias"_s), f->GonderenFirma.PostaKutusu);
    QCOMPARE(send.value(u"RECEIVER/@vkn"_s), f->AliciFirma.VergiNosu());
    QCOMPARE(send.value(u"INVOICE/@ID"_s), f->EFaturaNo);
    QCOMPARE(send.value(u"INVOICE/@UUID"_s), uuid);
    // The outer list stands for the archives in the request, the inner one for the entries of an
    // archive: one archive with one entry, named by the UUID without an extension.
    QCOMPARE(send.zipEntries, QList<QStringList> { { uuid } });
    // The reference is the service's transaction number.
    QVERIFY(result->ReferansNo.toLongLong() > 1000);

    QCOMPARE(progress(a).last(), u"  (Gönderildi)"_s);
    // The copies never show the password or a session.
    const QString folder = m_folder.path() + u"/Actions_EFatura/"_s;
    const QByteArray loginCopy = readFile(folder + u"Login_gonderim.xml"_s);
    const QByteArray loginAnswer = readFile(folder + u"İZİBİZ_Login_cevap.xml"_s);
    const QByteArray sendCopy = readFile(folder + u"SendInvoice_gonderim.xml"_s);
    // The element names must be present before the absence of the secret means anything, since a
    // missing copy reads as empty.
    QVERIFY(loginCopy.contains("<PASSWORD") && loginCopy.contains("USER_NAME"));
    QVERIFY(!loginCopy.contains(kPassword.toUtf8()));
    // The session that the login answer brought is the one the send used, so the same value is
    // searched for in both copies.
    QVERIFY(loginAnswer.contains("SESSION_ID") && !loginAnswer.contains(send.sessionId.toUtf8()));
    QVERIFY(sendCopy.contains("SESSION_ID") && !sendCopy.contains(send.sessionId.toUtf8()));
    QVERIFY(QFile::exists(folder + u"İZİBİZ_Fatura.xml"_s));
    // No archive is left in the temporary folder.
    QVERIFY(QDir(vp::efTempFolder()).entryList({ u"*.zip"_s }, QDir::Files).isEmpty());

    QSqlQuery &q = c->query(
        u"SELECT EFATNO, DURUM, ISLEM, HATAMESAJI, ACIKLAMA FROM EFATURA_LOG WHERE UUID = ?"_s,
        { uuid });
    // Together with the last check below this asks for exactly one row: the send is logged once,
    // and neither the login nor the upload adds a row of its own for this UUID.
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), f->EFaturaNo);
    QCOMPARE(q.value(1).toString(), u"Yüklendi"_s);
    QCOMPARE(q.value(2).toString(), u"FaturaGonder"_s);
    QCOMPARE(q.value(3).toString(), QString());
    QCOMPARE(q.value(4).toString(), result->ReferansNo);
    QVERIFY(!q.next());
}

// In test mode the request is addressed to the test parties while the document stays as it is. No
// settings are inserted, so the expected mailboxes are the adapter's defaults.
void TestEfIziBiz::testModeChangesTheParties()
{
    Adapter a;
    configure(a);
    a.TestMode = true;
    a.setTestNumbers(u"9000068418"_s);
    auto f = outgoing(u"temel-satis-tl"_s);
    const int before = int(m_server->calls().size());
    auto result = a.FaturaGonder(*f);
    QVERIFY(result && result->HataMesaji.isEmpty());
    // A copy and not a reference, because callsSince() returns a temporary list that is gone after
    // this statement.
    const IziBizServer::Call send = callsSince(before).last();
    QCOMPARE(send.value(u"SENDER/@vkn"_s), u"9000068418"_s);
    QCOMPARE(send.value(u"SENDER/@alias"_s), TEFaturaIziBiz::testGonderenPostaKutusuDefault());
    QCOMPARE(send.value(u"RECEIVER/@vkn"_s), u"9000068418"_s);
    QCOMPARE(send.value(u"RECEIVER/@alias"_s), TEFaturaIziBiz::testAliciPostaKutusuDefault());
    // The document inside keeps the invoice's own parties.
    QVERIFY(send.zipContents.first().contains(f->GonderenFirma.VergiNosu().toUtf8()));
}

// Mailing needs both the MAIL delivery and an address. That row expects four requests, as the mail
// has a login of its own; the others stop after the upload's two, including the paper row that
// does have an address.
void TestEfIziBiz::sendEArsiv_data()
{
    QTest::addColumn<QString>("delivery");
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QStringList>("requests");
    const QStringList upload { u"LoginRequest"_s, u"ArchiveInvoiceExtendedRequest"_s };
    QTest::newRow("by mail")
        << u"MAIL"_s << u"ayse@example.org"_s
        << (upload + QStringList { u"LoginRequest"_s, u"GetEmailEarchiveInvoiceRequest"_s });
    QTest::newRow("by mail, no address") << u"MAIL"_s << QString() << upload;
    QTest::newRow("on paper") << u"KAGIT"_s << u"ayse@example.org"_s << upload;
}

// The requests column drives the test: it fixes the expected sequence, and its length decides
// whether the mail request is examined.
void TestEfIziBiz::sendEArsiv()
{
    QFETCH(QString, delivery);
    QFETCH(QString, mail);
    QFETCH(QStringList, requests);
    Adapter a;
    configure(a);
    auto f = outgoing(u"earsiv-satis-kisi"_s);
    f->IletimYontemi = delivery;
    f->AliciFirma.EMail = mail;
    const QString uuid = f->UUID();
    const int before = int(m_server->calls().size());
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    // The e-archive result carries the service's success text as its reference, unlike the
    // e-invoice send with its transaction number.
    QCOMPARE(result->ReferansNo, u"İşlem Başarılı"_s);
    const QList<IziBizServer::Call> calls = callsSince(before);
    QCOMPARE(elements(calls), requests);
    checkValid(calls);
    // The login is always call 0 here, so the upload is call 1 whether or not a mail follows.
    const IziBizServer::Call &upload = calls[1];
    const QString p = u"ArchiveInvoiceExtendedContent/INVOICE_PROPERTIES/"_s;
    QCOMPARE(upload.value(p + u"EARSIV_FLAG"_s), u"Y"_s);
    QCOMPARE(upload.value(p + u"EARSIV_PROPERTIES/EARSIV_TYPE"_s), u"NORMAL"_s);
    QCOMPARE(upload.value(p + u"EARSIV_PROPERTIES/SUB_STATUS"_s), u"NEW"_s);
    // The flag follows the delivery alone: the row with MAIL but no address still expects Y,
    // although no mail request goes out.
    QCOMPARE(upload.value(p + u"EARSIV_PROPERTIES/EARSIV_EMAIL_FLAG"_s),
        delivery == u"MAIL"_s ? u"Y"_s : u"N"_s);
    // The whole list is compared to tell an empty element from an absent one. MAIL without an
    // address expects one empty value; paper expects no element at all.
    QCOMPARE(upload.values.value(p + u"EARSIV_PROPERTIES/EARSIV_EMAIL"_s),
        delivery == u"MAIL"_s ? QStringList { mail } : QStringList());
    QCOMPARE(upload.value(u"REQUEST_HEADER/COMPRESSED"_s), u"Y"_s);
    QCOMPARE(upload.zipEntries, QList<QStringList> { { uuid } });
    // The e-archive document carries its sending type and no extensions block.
    QVERIFY(upload.zipContents.first().contains("SendingType"));
    QVERIFY(!upload.zipContents.first().contains("UBLExtensions"));
    if (requests.size() == 4) {
        const IziBizServer::Call &sent = calls[3];
        // The mail goes with the session of its own login.
        QVERIFY(sent.sessionId != upload.sessionId);
        QCOMPARE(sent.value(u"FATURA_UUID"_s), uuid);
        QCOMPARE(sent.value(u"FATURA_ID"_s), f->EFaturaNo);
        QCOMPARE(sent.value(u"EMAIL"_s), mail);
        QVERIFY(progress(a).contains(u"Mail Gönderildi :"_s + mail));
    }
    // The mail line comes earlier; the sent line closes the progress in all three rows.
    QCOMPARE(progress(a).last(), u"  (Gönderildi)"_s);
    // The e-archive requests' copies hide the session too.
    const QByteArray copy
        = readFile(m_folder.path() + u"/Actions_EFatura/WriteToArchiveExtended_gonderim.xml"_s);
    QVERIFY(copy.contains("SESSION_ID") && !copy.contains(upload.sessionId.toUtf8()));
}

// Lets the upload succeed and the mail request fail in three ways: a SOAP fault, an error block
// and an HTTP error. The outcome must be the same for all of them.
void TestEfIziBiz::mailFailureIsAWarning()
{
    using M = IziBizServer::Mode;
    for (const M mode : { M::Fault, M::ErrorType, M::Http500 }) {
        m_server->setMode(u"GetEmailEarchiveInvoice"_s, mode, u"Posta sunucusu yok"_s);
        // A new adapter in each round gives fresh progress lines, so the position checked below
        // does not depend on earlier rounds.
        Adapter a;
        configure(a);
        QList<TEFLogInfo> logged;
        // Catches the log entries in memory, so this test needs no database.
        a.OnLog = [&logged](const TEFLogInfo &info) { logged.append(info); };
        auto f = outgoing(u"earsiv-satis-kisi"_s);
        f->IletimYontemi = u"MAIL"_s;
        auto result = a.FaturaGonder(*f);
        QVERIFY(result);
        // The invoice is in the archive: it must not be sent again.
        QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
        QCOMPARE(result->ReferansNo, u"İşlem Başarılı"_s);
        // One entry, and a successful one: the failed mail neither adds an entry nor turns the
        // upload's entry into an error.
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged.first().Durum, u"Yüklendi"_s);
        const QStringList lines = progress(a);
        // The warning stands directly before the closing sent line: with five lines it is index 3.
        // The size is tested first so that the index cannot go below zero.
        QVERIFY2(
            lines.size() >= 2 && lines[lines.size() - 2].startsWith(u"Hata : Mail İletilemedi! "),
            qPrintable(lines.join(u'\n')));
    }
}

void TestEfIziBiz::sendFailures_data()
{
    QTest::addColumn<QString>("sample");
    // Holds the server operation to disturb, or "password" for a change on the adapter's side, or
    // nothing when no fault is to be played.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("mode");
    // A part of the message is enough, as sendFailures() looks for it with contains().
    QTest::addColumn<QString>("error");
    using M = IziBizServer::Mode;
    const QString ef = u"temel-satis-tl"_s;
    const QString ea = u"earsiv-satis-kisi"_s;
    // The e-invoice service's own description is the long one; the e-archive send reports the
    // short one.
    QTest::newRow("fault") << ef << u"SendInvoice"_s << int(M::Fault)
                           << u"Kuyruk dolu (ayrıntılı)"_s;
    QTest::newRow("error block") << ef << u"SendInvoice"_s << int(M::ErrorType)
                                 << u"Kuyruk dolu (ayrıntılı)"_s;
    QTest::newRow("HTTP 500") << ef << u"SendInvoice"_s << int(M::Http500) << u"HTTP 500"_s;
    QTest::newRow("empty answer") << ef << u"SendInvoice"_s << int(M::Empty)
                                  << u"SOAP zarfı değil"_s;
    QTest::newRow("silence") << ef << u"SendInvoice"_s << int(M::Silence) << u"Zaman aşımı"_s;
    // A failed login stops the send before the document goes out, and its text reaches the invoice
    // just like an error of the send itself.
    QTest::newRow("login refused")
        << ef << u"Login"_s << int(M::Fault) << u"Kuyruk dolu (ayrıntılı)"_s;
    QTest::newRow("login error block")
        << ef << u"Login"_s << int(M::ErrorType) << u"Kuyruk dolu (ayrıntılı)"_s;
    // The server stays in its normal mode here and refuses by itself, because the adapter logs in
    // with another password.
    QTest::newRow("wrong password")
        << ef << u"password"_s << int(M::Answer) << u"Kullanıcı adı veya şifre hatalı"_s;
    QTest::newRow("e-archive fault")
        << ea << u"WriteToArchiveExtended"_s << int(M::Fault) << u"Kuyruk dolu"_s;
    QTest::newRow("e-archive error block")
        << ea << u"WriteToArchiveExtended"_s << int(M::ErrorType) << u"Kuyruk dolu"_s;
    QTest::newRow("e-archive empty answer")
        << ea << u"WriteToArchiveExtended"_s << int(M::Empty) << u"SOAP zarfı değil"_s;
    // "none" is not a sample name: sendFailures() loads an ordinary one and clears the field that
    // makes it an e-invoice or an e-archive invoice.
    QTest::newRow("neither kind") << u"none"_s << QString() << int(M::Answer)
                                  << u"işaretli değil; gönderilmedi"_s;
}

// Whatever goes wrong, FaturaGonder() must return a result and not throw. The same error text has
// to appear in the result, the last progress line and the single log entry.
void TestEfIziBiz::sendFailures()
{
    QFETCH(QString, sample);
    QFETCH(QString, operation);
    QFETCH(int, mode);
    QFETCH(QString, error);
    Adapter a;
    configure(a);
    // The server never answers in this row, so the test lasts as long as the timeout; the usual
    // 60000 would make it very slow.
    if (IziBizServer::Mode(mode) == IziBizServer::Mode::Silence)
        a.Timeout = 1500;
    // The password row is handled first because "password" is not an operation the server could be
    // switched on.
    if (operation == u"password")
        a.Password = u"yanlis-sifre"_s;
    else if (!operation.isEmpty())
        m_server->setMode(operation, IziBizServer::Mode(mode), u"Kuyruk dolu"_s);
    QList<TEFLogInfo> logged;
    a.OnLog = [&logged](const TEFLogInfo &info) { logged.append(info); };
    auto f = outgoing(sample == u"none"_s ? u"temel-satis-tl"_s : sample);
    // With 0 the invoice is neither kind, and the adapter must refuse it before it contacts the
    // service.
    if (sample == u"none"_s)
        f->EDevletDurum = 0;
    const int before = int(m_server->calls().size());
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.contains(error), qPrintable(result->HataMesaji));
    // The short text is also the beginning of the long one, so contains() alone would accept
    // either. This check makes sure that the e-archive send reports the short one.
    if (sample == u"earsiv-satis-kisi"_s)
        QVERIFY(!result->HataMesaji.contains(u"(ayrıntılı)"));
    QCOMPARE(progress(a).last(), u"  Hata :"_s + result->HataMesaji);
    QCOMPARE(logged.size(), 1);
    QCOMPARE(logged.first().Durum, u"Hata Olustu"_s);
    QCOMPARE(logged.first().HataMesaji, result->HataMesaji);
    // The invoice keeps its waiting state after a failure, so it can be sent again.
    QCOMPARE(f->Durum, TEFaturaDurum::efdrmBeklemede);
    // Not even a login may go out for an invoice of neither kind.
    if (sample == u"none"_s)
        QCOMPARE(m_server->calls().size(), before);
}

// Each service status is mapped to a state, an answer state and up to three texts. An error
// excludes a detail in these rows, and the sentence is filled from the point where the invoice
// counts as sent.
void TestEfIziBiz::outgoingStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("durum");
    QTest::addColumn<int>("yanit");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("sentence");
    using D = TEFaturaDurum;
    using Y = TEFaturaYanit;
    const int waiting = int(Y::Bekleniyor);
    // A failed load or send puts the invoice back to waiting. The two error texts are compared
    // exactly and differ in their dash: a hyphen here, an en dash in the next row.
    QTest::newRow("load failed") << u"LOAD - FAILED"_s << int(D::efdrmBeklemede) << waiting
                                 << u"Fatura Yükleme - Başarısız Oldu"_s << QString() << QString();
    QTest::newRow("send failed") << u"SEND - FAILED"_s << int(D::efdrmBeklemede) << waiting
                                 << u"Fatura Gönderimi – Başarısız Oldu"_s << QString()
                                 << QString();
    QTest::newRow("loaded") << u"LOAD - SUCCEED"_s << int(D::efdrmYüklendi) << waiting << QString()
                            << u"Fatura Yükleme Başarılı"_s << QString();
    // A packaging failure is not an error of the invoice: the service tries again by itself, so
    // the state stays loaded and the text goes to the detail.
    QTest::newRow("package failed")
        << u"PACKAGE - FAILED"_s << int(D::efdrmYüklendi) << waiting << QString()
        << u"Fatura paketleme sırasında hata oluştu.  Sistem tarafından tekrar paketle işlemi "
           "yapılarak gönderilecektir."_s
        << QString();
    QTest::newRow("sending") << u"SEND - PROCESSING"_s << int(D::efdrmYüklendi) << waiting
                             << QString() << u"Fatura Gönderimi Yapılıyor"_s << QString();
    // A basic invoice needs no answer, so it counts as accepted as soon as it is sent.
    QTest::newRow("sent, basic") << u"SEND - SUCCEED"_s << int(D::efdrmGönderildi) << int(Y::Kabul)
                                 << QString() << u"Temel Fatura Gönderimi Başarılı"_s
                                 << u"Yanıt Gerekmiyor"_s;
    QTest::newRow("waiting for the answer")
        << u"SEND - WAIT_APPLICATION_RESPONSE"_s << int(D::efdrmGönderildi) << waiting << QString()
        << u"Ticari Fatura Alıcıdan Cevap Bekliyor"_s << u"Alıcıdan Cevap Bekleniyor"_s;
    // No error and no detail here, so the progress falls back to the state's own text.
    QTest::newRow("rejected") << u"SEND - REJECTED"_s << int(D::efdrmGönderildi) << int(Y::Red)
                              << QString() << QString() << u"Alıcı Reddetti"_s;
    QTest::newRow("accepted") << u"SEND - ACCEPTED"_s << int(D::efdrmGönderildi) << int(Y::Kabul)
                              << QString() << QString() << u"Alıcı Kabul Etti"_s;
}

// Asks for the status of one outgoing invoice and checks the result's fields, then rebuilds the
// expected progress lines from the row's columns.
void TestEfIziBiz::outgoingStatus()
{
    QFETCH(QString, status);
    QFETCH(int, durum);
    QFETCH(int, yanit);
    QFETCH(QString, error);
    QFETCH(QString, detail);
    QFETCH(QString, sentence);
    m_server->setInvoiceStatus(status, u"Durum açıklaması"_s, u"Alıcının notu"_s);
    Adapter a;
    configure(a);
    auto f = outgoing(u"ticari-satis-usd"_s);
    const QString number = f->EFaturaNo;
    const int before = int(m_server->calls().size());
    auto r = a.GidenFaturaDurum(*f);
    QVERIFY(r);
    const QList<IziBizServer::Call> calls = callsSince(before);
    QCOMPARE(elements(calls), (QStringList { u"LoginRequest"_s, u"GetInvoiceStatusRequest"_s }));
    checkValid(calls);
    QCOMPARE(calls[1].value(u"INVOICE/@ID"_s), number);
    QCOMPARE(calls[1].value(u"INVOICE/@UUID"_s), f->UUID());
    QCOMPARE(int(r->Durum), durum);
    QCOMPARE(int(r->YanitDurumu), yanit);
    QCOMPARE(r->HataMesaji, error);
    QCOMPARE(r->GonderimCevabiDetayi, detail);
    // The service's description and the receiver's note are passed on unchanged, whatever the
    // status is.
    QCOMPARE(r->Aciklama, u"Durum açıklaması"_s);
    QCOMPARE(r->YanitDetayi, u"Alıcının notu"_s);
    QCOMPARE(r->BelgeNo, number);
    QCOMPARE(r->UUID, f->UUID());
    // Builds the expected lines: the number, then one line chosen in the order error, detail,
    // state text, then the sentence with the note when there is one. A loaded invoice gives two
    // lines; a rejected one gives four, with the state text second.
    QStringList closing { u"  "_s + number };
    closing << u"  "_s
            + (!error.isEmpty()         ? u"Hata:"_s + error
                    : !detail.isEmpty() ? detail
                                        : r->DurumText());
    if (!sentence.isEmpty())
        closing << u"  "_s + sentence << u"  Alıcı Notu : Alıcının notu"_s;
    // The first progress line is left out of the comparison.
    QCOMPARE(progress(a).mid(1), closing);
}

// For incoming invoices the status names our own answer, so the same service field leads to other
// states than in outgoingStatus_data().
void TestEfIziBiz::incomingStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("durum");
    QTest::addColumn<int>("yanit");
    QTest::addColumn<QString>("sentence");
    using D = TEFaturaDurum;
    using Y = TEFaturaYanit;
    QTest::newRow("basic received")
        << u"RECEIVE - SUCCEED"_s << int(D::efdrmKabulEdildi) << int(Y::Kabul)
        << u"Temel Fatura Alımı Başarılı - Yanıt Gerekmiyor"_s;
    QTest::newRow("commercial received")
        << u"RECEIVE - WAIT_APPLICATION_RESPONSE"_s << int(D::efdrmBeklemede) << int(Y::Bekleniyor)
        << u"Ticari Fatura Alımı Başarılı - Yanıt Vermeniz Gerekiyor"_s;
    // A failed acceptance returns to waiting with no answer given, so the user can answer again.
    QTest::newRow("accept failed")
        << u"ACCEPT - FAILED"_s << int(D::efdrmBeklemede) << int(Y::Bekleniyor)
        << u"Onaylanan Ticari fatura cevabı gönderiminden hata oluştu.  Bu fatura tekrar "
           "onaylanabilir."_s;
    QTest::newRow("accepted") << u"ACCEPT - SUCCEED"_s << int(D::efdrmKabulEdildi) << int(Y::Kabul)
                              << u"Kabul Ettiniz"_s;
    QTest::newRow("rejected") << u"REJECT - SUCCEED"_s << int(D::efdrmRedEdildi) << int(Y::Red)
                              << u"Reddetiniz"_s;
    // An unknown status changes nothing: efdrmNormal is the state the test sets beforehand, and no
    // sentence is added.
    QTest::newRow("unknown") << u"ARCHIVED"_s << int(D::efdrmNormal) << int(Y::Bekleniyor)
                             << QString();
}

void TestEfIziBiz::incomingStatus()
{
    QFETCH(QString, status);
    QFETCH(int, durum);
    QFETCH(int, yanit);
    QFETCH(QString, sentence);
    // The note is filled on purpose. An outgoing query would show it in YanitDetayi, so the empty
    // field expected below proves that the incoming path leaves it out.
    m_server->setInvoiceStatus(status, QString(), u"GİB notu"_s);
    Adapter a;
    configure(a);
    auto f = vp::test::makeEfAnsweredSample(TEFUygulamaYaniti::KABUL);
    // A known starting state makes it visible whether the status changed it.
    f->Durum = TEFaturaDurum::efdrmNormal;
    const QString number = f->EFaturaNo;
    auto r = a.GelenFaturaDurum(*f);
    QVERIFY(r);
    QVERIFY2(r->HataMesaji.isEmpty(), qPrintable(r->HataMesaji));
    QCOMPARE(int(r->Durum), durum);
    QCOMPARE(int(r->YanitDurumu), yanit);
    // An incoming invoice's own fields stay; the answer sentence is the note.
    QCOMPARE(r->YanitDetayi, QString());
    QCOMPARE(f->EFaturaNo, number);
    QCOMPARE(r->Aciklama, sentence);
    if (!sentence.isEmpty())
        QCOMPARE(progress(a).last(), u"  "_s + sentence);
}

// Runs three queries on one adapter, a success, a refusal and an answer without a status, and then
// expects three log rows in that order.
void TestEfIziBiz::statusLogged()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    TEFaturaEntegratorBase::SetLogConnection(c.get());
    TEFaturaEntegratorBase::SetConnections(nullptr, c.get());
    Adapter a;
    configure(a);
    auto sent = outgoing(u"temel-satis-tl"_s);
    // No status is set for this query; it relies on the one the server has after init() and
    // expects it to mean sent.
    auto r = a.GidenFaturaDurum(*sent);
    QVERIFY(r && r->HataMesaji.isEmpty());
    // A query the service refuses is the result's error, logged under the invoice's UUID; the
    // invoice keeps its state.
    m_server->setMode(u"GetInvoiceStatus"_s, IziBizServer::Mode::Fault, u"Fatura bulunamadı"_s);
    auto failing = outgoing(u"ticari-satis-usd"_s);
    auto failed = a.GidenFaturaDurum(*failing);
    QVERIFY(failed);
    QCOMPARE(failed->HataMesaji, u"Fatura bulunamadı (ayrıntılı)"_s);
    QCOMPARE(failed->Durum, TEFaturaDurum::efdrmBeklemede);
    QCOMPARE(progress(a).last(), u"  Hata:Fatura bulunamadı (ayrıntılı)"_s);
    // The service's status answer without its status is an error too.
    m_server->resetModes();
    m_server->setInvoiceStatus(QString(), QString(), QString(), false);
    auto none = a.GidenFaturaDurum(*failing);
    QVERIFY(none && !none->HataMesaji.isEmpty());

    // The order by ID keeps the rows in the order they were written, which the list comparison
    // needs because two of them share a UUID.
    QSqlQuery &q = c->query(u"SELECT UUID, DURUM, ISLEM, HATAMESAJI FROM EFATURA_LOG "
                            u"WHERE ISLEM = ? ORDER BY ID"_s,
        { u"FaturaDurum"_s });
    QStringList rows;
    while (q.next())
        rows << QStringList { q.value(0).toString(), q.value(1).toString(), q.value(3).toString() }
                    .join(u'|');
    // The state is logged by its enum name, not by its display text. The two failed queries keep
    // efdrmBeklemede and add their error.
    QCOMPARE(rows,
        (QStringList { sent->UUID() + u"|efdrmGönderildi|"_s,
            failing->UUID() + u"|efdrmBeklemede|Fatura bulunamadı (ayrıntılı)"_s,
            failing->UUID() + u"|efdrmBeklemede|"_s + none->HataMesaji }));
}

void TestEfIziBiz::archiveStatus_data()
{
    // Says how the answer is disturbed: by a missing part, by an error block or by a fault. Empty
    // means that the status and the code alone decide.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("durum");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("detail");
    using D = TEFaturaDurum;
    // The state the invoice has before the query; a failed query must leave it alone.
    const int kept = int(D::efdrmGönderildi);
    QTest::newRow("reported") << QString() << u"150"_s << 0 << int(D::efdrmGönderildi) << QString()
                              << u"Arşiv Gönderimi Başarılı"_s;
    QTest::newRow("cancelled") << QString() << u"201"_s << 0 << int(D::IptalEdildi) << QString()
                               << u"Arşiv Fatura İPTAL edilmiş"_s;
    // For 200 the error is the text the server sends along, not one of the adapter's own.
    QTest::newRow("refused") << QString() << u"200"_s << 0 << kept << u"Şema hatası"_s << QString();
    // The status would mean success, but a return code other than 0 wins: 150 with code 3 is an
    // error, 150 with code 0 is not.
    QTest::newRow("return code") << QString() << u"150"_s << 3 << kept << u"eArşiv Yüklenememiş"_s
                                 << QString();
    QTest::newRow("no invoice") << u"no invoice"_s << QString() << 0 << kept
                                << u"eArşiv İletişim Kurulamadı"_s << QString();
    QTest::newRow("no return") << u"no return"_s << u"150"_s << 0 << kept
                               << u"eArşiv Yüklenememiş"_s << QString();
    // The error block gives the short description and the fault the long one, so the two ways of
    // failing must not share their expected text.
    QTest::newRow("error block") << u"error block"_s << QString() << 0 << kept << u"Arşivde yok"_s
                                 << QString();
    QTest::newRow("fault") << u"fault"_s << QString() << 0 << kept << u"Arşivde yok (ayrıntılı)"_s
                           << QString();
}

void TestEfIziBiz::archiveStatus()
{
    QFETCH(QString, change);
    QFETCH(QString, status);
    QFETCH(int, code);
    QFETCH(int, durum);
    QFETCH(QString, error);
    QFETCH(QString, detail);
    // The answer is prepared for each row, but in the last two rows the mode set below makes the
    // operation fail instead.
    m_server->setArchiveStatus(
        status, u"Şema hatası"_s, code, change != u"no invoice"_s, change != u"no return"_s);
    if (change == u"error block")
        m_server->setMode(
            u"GetEArchiveInvoiceStatus"_s, IziBizServer::Mode::ErrorType, u"Arşivde yok"_s);
    else if (change == u"fault")
        m_server->setMode(
            u"GetEArchiveInvoiceStatus"_s, IziBizServer::Mode::Fault, u"Arşivde yok"_s);
    Adapter a;
    configure(a);
    auto f = outgoing(u"earsiv-satis-kisi"_s);
    // Sent is also what the successful "reported" row expects, so there it is the detail and not
    // the state that proves the answer was read.
    f->Durum = TEFaturaDurum::efdrmGönderildi;
    const int before = int(m_server->calls().size());
    auto r = a.GidenArsivDurum(*f);
    QVERIFY(r);
    const QList<IziBizServer::Call> calls = callsSince(before);
    QCOMPARE(
        elements(calls), (QStringList { u"LoginRequest"_s, u"GetEArchiveInvoiceStatusRequest"_s }));
    checkValid(calls);
    // The list must hold the one UUID and nothing more, so the query cannot ask for other invoices
    // as well.
    QCOMPARE(calls[1].values.value(u"UUID"_s), QStringList { f->UUID() });
    QCOMPARE(r->HataMesaji, error);
    QCOMPARE(r->GonderimCevabiDetayi, detail);
    QCOMPARE(int(r->Durum), durum);
    if (!error.isEmpty())
        QCOMPARE(progress(a).last(), u"  Hata:"_s + error);
}

// Rejects an incoming invoice twice, first with success and then with the service refusing it, and
// checks that both attempts are logged.
void TestEfIziBiz::answer()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    TEFaturaEntegratorBase::SetLogConnection(c.get());
    TEFaturaEntegratorBase::SetConnections(nullptr, c.get());
    Adapter a;
    configure(a);
    // This is off for the adapter checked in the frame's test and on for this one.
    QVERIFY(a.YanittaBilgiDoldur);
    auto f = vp::test::makeEfAnsweredSample(TEFUygulamaYaniti::RET);
    f->FaturaTipi = TEFFaturaTip::ALIS;
    const int before = int(m_server->calls().size());
    auto result = a.FaturaCevap(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    const QList<IziBizServer::Call> calls = callsSince(before);
    QCOMPARE(elements(calls), (QStringList { u"LoginRequest"_s, u"SendInvoiceResponseRequest"_s }));
    checkValid(calls);
    QCOMPARE(calls[1].value(u"REQUEST_HEADER/COMPRESSED"_s), u"Y"_s);
    QCOMPARE(calls[1].zipEntries, QList<QStringList> { { f->UUID() } });
    // Proves that the answer document was packed and not the invoice itself, since both would use
    // the same UUID as the entry name.
    QVERIFY(calls[1].zipContents.first().contains("ApplicationResponse"));
    QVERIFY(result->ReferansNo.toLongLong() > 1000);
    QVERIFY(QFile::exists(m_folder.path() + u"/Actions_EFatura/İZİBİZ_FaturaResponse.xml"_s));

    // A refused answer is the result's error with a line.
    m_server->setMode(u"SendInvoiceResponse"_s, IziBizServer::Mode::Fault, u"Süre doldu"_s);
    auto refused = a.FaturaCevap(*f);
    QVERIFY(refused);
    QCOMPARE(refused->HataMesaji, u"Süre doldu (ayrıntılı)"_s);
    QCOMPARE(progress(a).last(), u"  Hata:Süre doldu (ayrıntılı)"_s);

    // Both attempts share the UUID, so the order by ID tells them apart. The state column holds
    // the answer, RET, and not the invoice's state.
    QSqlQuery &q = c->query(u"SELECT DURUM, ISLEM, HATAMESAJI, ACIKLAMA FROM EFATURA_LOG WHERE "
                            u"UUID = ? ORDER BY ID"_s,
        { f->UUID() });
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"RET"_s);
    QCOMPARE(q.value(1).toString(), u"FaturaCevap"_s);
    QCOMPARE(q.value(2).toString(), QString());
    QCOMPARE(q.value(3).toString(), result->ReferansNo);
    QVERIFY(q.next());
    QCOMPARE(q.value(2).toString(), refused->HataMesaji);
    QVERIFY(!q.next());
}

// A return code other than 0 and a missing return part end in the same text, while an error block
// and a fault pass on the service's own.
void TestEfIziBiz::cancel_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("error");
    QTest::newRow("cancelled") << QString() << QString();
    QTest::newRow("return code") << u"code"_s << u"eArşiv Yüklenememiş"_s;
    QTest::newRow("no return") << u"no return"_s << u"eArşiv Yüklenememiş"_s;
    QTest::newRow("error block") << u"error block"_s << u"İptal süresi geçti"_s;
    QTest::newRow("fault") << u"fault"_s << u"İptal süresi geçti (ayrıntılı)"_s;
}

void TestEfIziBiz::cancel()
{
    QFETCH(QString, change);
    QFETCH(QString, error);
    // Any row but "return code" gets 0, which means success; 7 is used there as a code other than
    // 0.
    m_server->setCancelReturnCode(change == u"code"_s ? 7 : 0, change != u"no return"_s);
    if (change == u"error block")
        m_server->setMode(
            u"CancelEArchiveInvoice"_s, IziBizServer::Mode::ErrorType, u"İptal süresi geçti"_s);
    else if (change == u"fault")
        m_server->setMode(
            u"CancelEArchiveInvoice"_s, IziBizServer::Mode::Fault, u"İptal süresi geçti"_s);
    Adapter a;
    configure(a);
    QList<TEFLogInfo> logged;
    a.OnLog = [&logged](const TEFLogInfo &info) { logged.append(info); };
    auto f = outgoing(u"earsiv-satis-kisi"_s);
    // The invoice must count as sent to be cancelled; the waiting one at the end shows what
    // happens otherwise.
    f->Durum = TEFaturaDurum::efdrmGönderildi;
    const int before = int(m_server->calls().size());
    auto result = a.ArsivIptal(*f);
    QVERIFY(result);
    const QList<IziBizServer::Call> calls = callsSince(before);
    QCOMPARE(
        elements(calls), (QStringList { u"LoginRequest"_s, u"CancelEArchiveInvoiceRequest"_s }));
    checkValid(calls);
    QCOMPARE(calls[1].value(u"CancelEArsivInvoiceContent/FATURA_UUID"_s), f->UUID());
    QCOMPARE(result->HataMesaji, error);
    QCOMPARE(progress(a).last(), error.isEmpty() ? u"Fatura İptal Edildi"_s : u"  Hata:"_s + error);
    // One entry for success and failure alike. A cancellation is logged under the same operation
    // name as a send.
    QCOMPARE(logged.size(), 1);
    QCOMPARE(logged.first().Islem, u"FaturaGonder"_s);
    // An invoice the base does not let one cancel is neither sent nor logged.
    auto waiting = outgoing(u"earsiv-satis-kisi"_s);
    QVERIFY(!a.ArsivIptal(*waiting));
    // The count is still the login and the cancel request of the first invoice, so the second was
    // refused before any contact. The null result tells the caller the same.
    QCOMPARE(m_server->calls().size(), before + 2);
    QCOMPARE(logged.size(), 1);
}

// The server offers four invoices: two good ones, one without a document and one that was taken
// before. The test follows how they are sorted out, then a cancelled query and a failed one.
void TestEfIziBiz::fetch()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction messages;
    vp::setEfInteraction(&messages);
    TEFaturaEntegratorBase::SetLogConnection(c.get());
    TEFaturaEntegratorBase::SetConnections(nullptr, c.get());
    QueryUi ui;
    // Declared after ui, so it is destroyed first and the global pointer is cleared while ui still
    // exists.
    UiReset uiReset;
    vp::setEfEngineUi(&ui);
    auto first = vp::test::makeEfSample(u"ticari-satis-usd"_s);
    auto second = vp::test::makeEfSample(u"temel-satis-tl"_s);
    auto taken = vp::test::makeEfSample(u"temel-iade"_s);
    // The second entry has no document. It must be passed over without stopping the two behind it.
    m_server->setIncoming({ { u"GLN2024000000001"_s, first->UUID(), first->UblDocument().toUtf8() },
        { u"GLN2024000000002"_s, vp::NewGuidString(), {} },
        { u"GLN2024000000003"_s, second->UUID(), second->UblDocument().toUtf8() },
        { u"GLN2024000000004"_s, taken->UUID(), taken->UblDocument().toUtf8() } });
    Adapter a;
    configure(a);
    // An invoice the log says was taken already is not offered again.
    TEFLogInfo log;
    log.UUID = taken->UUID();
    log.EFaturaNo = u"GLN2024000000004"_s;
    log.Islem = u"FaturaAlindi"_s;
    log.Durum = u"Alindi"_s;
    // Must be written before the fetch, because the fetch decides from the log which invoices were
    // already taken.
    a.DoLog(log);
    TEFFaturaListesi list;
    const int before = int(m_server->calls().size());
    a.FaturaAl(u"1234567890"_s, QString(), list, false);
    const QList<IziBizServer::Call> calls = callsSince(before);
    QCOMPARE(elements(calls), (QStringList { u"LoginRequest"_s, u"GetInvoiceRequest"_s }));
    checkValid(calls);
    // The default query: the unread invoices of yesterday, every field sent.
    const IziBizServer::Call &get = calls[1];
    const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    // Start and end are the same day, so the default range covers one day.
    QCOMPARE(get.value(u"INVOICE_SEARCH_KEY/START_DATE"_s), yesterday);
    QCOMPARE(get.value(u"INVOICE_SEARCH_KEY/END_DATE"_s), yesterday);
    QCOMPARE(get.value(u"INVOICE_SEARCH_KEY/READ_INCLUDED"_s), u"false"_s);
    QCOMPARE(get.value(u"INVOICE_SEARCH_KEY/LIMIT"_s), u"0"_s);
    // These fields are empty in the default query, so their presence is checked and not their
    // value.
    for (const QString &field : { u"ID"_s, u"UUID"_s, u"FROM"_s, u"TO"_s })
        QVERIFY(get.values.contains(u"INVOICE_SEARCH_KEY/"_s + field));
    QVERIFY(!get.values.contains(u"HEADER_ONLY"_s));

    // Two of four: number 2 has no document and number 4 is already in the log.
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0]->EFaturaNo, u"GLN2024000000001"_s);
    QCOMPARE(list[0]->UUID(), first->UUID());
    QCOMPARE(list[0]->EntRefNo, first->UUID());
    QCOMPARE(list[0]->OzgunXML, first->UblDocument().text());
    QCOMPARE(list[1]->EFaturaNo, u"GLN2024000000003"_s);
    // Number 2 has its first line but no received line after it. Number 4 does get one, because it
    // is downloaded before it is held back from the list.
    QCOMPARE(progress(a),
        (QStringList { u"GLN2024000000001 nolu fatura alınıyor"_s, u"    (Alındı)"_s,
            u"GLN2024000000002 nolu fatura alınıyor"_s, u"GLN2024000000003 nolu fatura alınıyor"_s,
            u"    (Alındı)"_s, u"GLN2024000000004 nolu fatura alınıyor"_s, u"    (Alındı)"_s }));
    // The adapter itself keeps three, as it counts number 4, which the caller's list leaves out.
    QCOMPARE(a.GelenFaturalar().size(), 3);

    // A query the user cancels asks nothing; a failed fetch is raised after its line.
    ui.accept = false;
    a.FaturaAl(u"1234567890"_s, QString(), list, false);
    QCOMPARE(m_server->calls().size(), before + 2);
    ui.accept = true;
    m_server->setMode(u"GetInvoice"_s, IziBizServer::Mode::Http500);
    // Unlike a send, a fetch has no result object to carry the error, so the caller gets the
    // exception.
    QVERIFY_THROWS_EXCEPTION(std::exception, a.FaturaAl(u"1234567890"_s, QString(), list, false));
    QVERIFY(progress(a).last().startsWith(u"  Hata :HTTP 500"));
}

// Covers the full user list, the list from a given time on, and the question about a single
// number.
void TestEfIziBiz::registeredUsers()
{
    // Two mailboxes share one tax number. The kinds are written in mixed case, pk, GB and PK, and
    // one entry has no registration time.
    m_server->setUsers({ { u"1234567890"_s, u"urn:mail:defaultpk@a.example"_s, u"A A.Ş."_s,
                             u"Özel"_s, u"2016-03-01T10:11:12.345+03:00"_s, u"pk"_s },
        { u"1234567890"_s, u"urn:mail:defaultgb@a.example"_s, u"A A.Ş."_s, u"Özel"_s,
            u"2016-03-01T10:11:12"_s, u"GB"_s },
        { u"2222222222"_s, u"urn:mail:pk@kamu.example"_s, u"Kurum"_s, u"Kamu"_s, QString(),
            u"PK"_s } });
    Adapter a;
    configure(a);
    TEFKayitliKullaniciListesi list;
    int before = int(m_server->calls().size());
    // This early date stands for the full list: no start time is sent for it, while the date in
    // 2024 further down is.
    a.KayitliKullanicilar(list, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    QList<IziBizServer::Call> calls = callsSince(before);
    QCOMPARE(elements(calls), (QStringList { u"LoginRequest"_s, u"GetUserListRequest"_s }));
    checkValid(calls);
    QVERIFY(!calls[1].values.contains(u"REGISTER_TIME_START"_s));
    // The line counts all three entries received, although the list keeps two: the GB mailbox is
    // left out, and "pk" is accepted in either case.
    QCOMPARE(progress(a).last(), u"Toplam 3 adet kullanıcı bulundu"_s);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].VergiTcKimlikNo, u"1234567890"_s);
    QCOMPARE(list[0].Etiket, u"urn:mail:defaultpk@a.example"_s);
    // The time of day is dropped: 10:11:12.345 on 1 March 2016 becomes midnight of that day.
    QCOMPARE(list[0].KayitZamani, QDateTime(QDate(2016, 3, 1), QTime(0, 0)));
    QVERIFY(!list[0].KamuKurulusu);
    QVERIFY(list[1].KamuKurulusu);
    // An empty registration time gives an invalid date and does not cost the entry its place in
    // the list.
    QVERIFY(!list[1].KayitZamani.isValid());

    before = int(m_server->calls().size());
    a.KayitliKullanicilar(list, QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
    calls = callsSince(before);
    checkValid(calls);
    // Only the beginning is compared, which leaves open what follows the seconds.
    QVERIFY(calls[1].value(u"REGISTER_TIME_START"_s).startsWith(u"2024-05-01T08:00:00"));

    QVERIFY(a.KayitliKullaniciMi(u"2222222222"_s));
    QVERIFY(!a.KayitliKullaniciMi(u"3333333333"_s));
    // The two questions made four calls; the last two are the login and the check for the second
    // number.
    calls = m_server->calls().mid(int(m_server->calls().size()) - 2);
    checkValid(calls);
    QCOMPARE(calls[1].value(u"USER/IDENTIFIER"_s), u"3333333333"_s);
    // Collects what was sent below USER, to prove that the identifier goes alone, without empty
    // fields beside it.
    QStringList userFields;
    for (const QString &key : calls[1].values.keys()) {
        if (key.startsWith(u"USER/"))
            userFields << key;
    }
    QCOMPARE(userFields, QStringList { u"USER/IDENTIFIER"_s });
    // A question that fails is never a "no".
    m_server->setMode(u"CheckUser"_s, IziBizServer::Mode::ErrorType, u"Servis bakımda"_s);
    // The number was answered with yes above, so returning false here would be wrong and not
    // merely vague; the caller has to see the exception.
    QVERIFY_THROWS_EXCEPTION(std::exception, a.KayitliKullaniciMi(u"2222222222"_s));
}

void TestEfIziBiz::addresses()
{
    // Empty addresses: the production e-invoice service of the settings; the e-archive test
    // service only in test mode, refused in production.
    Adapter a;
    configure(a);
    a.WsdlAdres.clear();
    a.ArsivWsdlAdres.clear();
    // The two settings differ in kind: the first is a production address and may be used outside
    // test mode, the second is a test address and may not.
    a.settings.insert(TEFaturaIziBiz::canliWsdlKey(), m_server->invoiceWsdlUrl());
    a.settings.insert(TEFaturaIziBiz::testArsivWsdlKey(), m_server->archiveWsdlUrl());
    auto ef = outgoing(u"temel-satis-tl"_s);
    auto sent = a.FaturaGonder(*ef);
    QVERIFY2(sent && sent->HataMesaji.isEmpty(), qPrintable(sent->HataMesaji));
    const int before = int(m_server->calls().size());
    auto ea = outgoing(u"earsiv-satis-kisi"_s);
    // The login succeeds because it uses the e-invoice service, whose address is known. The
    // e-archive address is looked up only for the upload, and the refusal comes there.
    auto refused = a.FaturaGonder(*ea);
    QVERIFY(refused);
    QVERIFY2(refused->HataMesaji.contains(u"test sistemine gönderim yapılmaz"),
        qPrintable(refused->HataMesaji));
    // Only the login went out.
    QCOMPARE(elements(callsSince(before)), QStringList { u"LoginRequest"_s });
    // The same invoice is sent again with nothing but test mode changed, so the success comes from
    // the mode alone.
    a.TestMode = true;
    auto test = a.FaturaGonder(*ea);
    QVERIFY2(test && test->HataMesaji.isEmpty(), qPrintable(test->HataMesaji));
    // The built-in defaults of the settings.
    Adapter plain;
    QCOMPARE(plain.EntegratorAdi(), u"İZİBİZ"_s);
    QVERIFY(plain.TestGidenArsivWsdl().endsWith(u":2443/EIArchiveWS/EFaturaArchive?wsdl"));
    QVERIFY(plain.TestGidenWsdl().endsWith(u":2443/EFaturaOIB?wsdl"));
    QVERIFY(TEFaturaIziBiz::canliWsdlDefault().endsWith(u":2443/EFaturaOIB?wsdl"));
    // The adapter is chosen by its name.
    vp::registerIntegratorAdapters();
    QCOMPARE(vp::IntegratorClassName(u"izibiz"_s), u"TEFaturaIziBiz"_s);
    QVERIFY(dynamic_cast<TEFaturaIziBiz *>(NewIntegrator(u"TEFaturaIziBiz"_s).get()));
}

// Takes the way of the real program: the settings go into the database, the controller creates the
// adapter from them, and that adapter sends an invoice.
void TestEfIziBiz::fromTheControllerSettings()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    // The tables must exist before the controller is created and settings are written.
    vp::ensureTable(*c, vp::tables::config());
    vp::ensureTable(*c, vp::tables::sayaclar());
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    QTemporaryDir keys;
    vp::setEfSecretKeyFile(keys.filePath(u"efatura.key"_s));
    // The controller opens its own connection from this string, to the same database that c reads,
    // so c can check what it wrote.
    const QString ado = vp::test::efAdoFor(*db);
    std::unique_ptr<TEFaturaEntegrator> ctl(CreateEntegrator(
        nullptr, nullptr, u"CORVANAV4"_s, QString(), ado, nullptr, nullptr, u"-1"_s, u"Stok"_s));
    QVERIFY2(ctl, qPrintable(ui.messages.join(u'\n')));
    const QString section = TEFaturaEntegrator::section();
    // The settings must be in place before SetupIntegrator(), which picks and fills the adapter
    // from them.
    ctl->SetConfigValue(section, u"Entegrator Kullaniliyor"_s, u"1"_s);
    ctl->SetConfigValue(section, u"Entegrator Firmasi"_s, u"İZİBİZ"_s);
    ctl->SetConfigValue(section, u"Entegrator Wsdl Adresi"_s, m_server->invoiceWsdlUrl());
    ctl->SetConfigValue(section, u"Entegrator Arsiv Wsdl Adresi"_s, m_server->archiveWsdlUrl());
    ctl->SetConfigValue(section, u"Kullanici Adi"_s, kUser);
    ctl->SetConfigValue(section, u"Parola"_s, kPassword);
    QVERIFY(ctl->SetupIntegrator(true));
    // The cast proves that the configured name led to this adapter class and not to another one.
    auto *a = dynamic_cast<TEFaturaIziBiz *>(ctl->Entegrator());
    QVERIFY(a);
    QCOMPARE(ctl->EntegratorAdi(), u"İZİBİZ"_s);
    auto f = outgoing(u"earsiv-satis-kisi"_s);
    // Delivery on paper keeps the mail request out, so the send needs nothing beyond the login and
    // the upload.
    f->IletimYontemi = u"KAGIT"_s;
    auto result = a->FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    // A setting the adapter read for the first time is written with its default.
    QCOMPARE(ctl->GetConfigValue(section, TEFaturaIziBiz::namespaceKey()),
        TEFaturaIziBiz::namespaceDefault());
    // This test sets no log connection itself, so the row shows that the controller connected the
    // adapter to the log.
    QCOMPARE(c->scalar(u"SELECT COUNT(*) FROM EFATURA_LOG WHERE UUID = ? AND DURUM = ?"_s,
                  { f->UUID(), u"Yüklendi"_s })
                 .toInt(),
        1);
}

QTEST_GUILESS_MAIN(TestEfIziBiz)
#include "tst_efizibiz.moc"
