// The UyumSoft adapter against a stand-in of its service on 127.0.0.1: e-invoices and e-archive
// invoices sent and written back, their states asked, an e-archive invoice cancelled, an incoming
// invoice answered, incoming invoices fetched and marked taken, the registered users read page by
// page; every kind of failure reaching the invoice as its error text, a progress line and a log
// row, with the request and answer copies keeping the account hidden.
#include "core/tabledefs.h"
#include "efsamples.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/integratorframe.h"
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
#include "uyumsoftdescription.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMetaProperty>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using vp::test::UyumSoftServer;

namespace {

const QString kUser = u"dalgatest"_s;
// Chosen to be awkward in XML: it holds <, >, &, quote-free punctuation and a non-ASCII letter, so
// the login passes the server's check only if the header escapes and encodes it properly. The
// fragment "zli" has no character that XML escapes, so sendQueryCancel can look for it in the
// copies in either form.
const QString kPassword = u"Gi<zli>&:Şifre"_s;

// The adapter under test with its two hooks bound to memory. Both lambdas capture this, so an
// Adapter has to stay where it was built. Tests that leave recordLog() uncalled, such as
// sendQueryCancel and answer, read the log rows from EFATURA_LOG instead.
class Adapter : public TEFaturaUyumSoft
{
public:
    // Read at the moment the adapter asks, so a test may insert or change a key after
    // construction, as addresses() does. A key not in the hash gives back the default the adapter
    // passed in.
    QHash<QString, QString> settings;
    QList<TEFLogInfo> logged;
    Adapter()
    {
        OnReadSetting
            = [this](const QString &key, const QString &def) { return settings.value(key, def); };
    }
    // Diverts the log entries into the list. With it the failure tests can inspect what would be
    // logged without a database for each row.
    void recordLog()
    {
        OnLog = [this](const TEFLogInfo &info) { logged.append(info); };
    }
};

// The query dialog: takes the parameters as they come, or cancels.
class QueryUi : public vp::EfEngineUi
{
public:
    // The answer of the dialog once the typed values are written; false stands for the user
    // pressing cancel.
    bool accept = true;
    QStringList captions;
    // Each property's value is read before a typed one replaces it, so this holds what the dialog
    // offered, not what was sent.
    QHash<QString, QVariant> values;
    /// What the user types, by property name.
    QHash<QString, QVariant> typed;
    // Walks the parameter object by its meta-object, as a generic dialog would: it notes caption
    // and offered value, then writes the typed value if there is one. A value the property cannot
    // take makes write() fail, and the query then ends as if cancelled, so a mistyped entry in a
    // test shows up as no request at all.
    bool editQueryParams(QObject &params) override
    {
        const QMetaObject *meta = params.metaObject();
        // Starting at propertyOffset() leaves out inherited properties such as QObject's
        // objectName, which would otherwise appear among the captions.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            captions << TFaturaAlParams::caption(*meta, p.name());
            values.insert(QString::fromLatin1(p.name()), p.read(&params));
            const auto entry = typed.constFind(QString::fromLatin1(p.name()));
            if (entry != typed.constEnd() && !p.write(&params, *entry))
                return false;
        }
        return accept;
    }
};

// Installs the query dialog for one scope. QVERIFY and QCOMPARE return from the slot when they
// fail, so the global pointer is cleared in the destructor. Declare it after the dialog: it is
// then destroyed first and the engine is not left with a dangling pointer. It sets null and does
// not bring back an earlier dialog.
struct UiReset
{
    explicit UiReset(vp::EfEngineUi *ui) { vp::setEfEngineUi(ui); }
    ~UiReset() { vp::setEfEngineUi(nullptr); }
};

// An outgoing invoice waiting to be sent.
std::unique_ptr<TEFFatura> waiting(const QString &sample = u"temel-satis-tl"_s)
{
    // The sample is turned into an outgoing, unsent invoice. The new GUID matters because the
    // server and its events outlive a single slot: with the sample's own UUID, states and log rows
    // of different tests would mix. The mailbox set here is the Alias that requestForms looks for.
    auto f = vp::test::makeEfSample(sample);
    f->Yon = TEFaturaYon::GIDEN;
    f->Durum = TEFaturaDurum::efdrmBeklemede;
    f->setUUID(vp::NewGuidString());
    f->AliciFirma.PostaKutusu = u"urn:mail:defaultpk@alici.example"_s;
    return f;
}

// The children of an invoice element as the service keeps them.
QByteArray invoiceContent(const TEFFatura &inv)
{
    using namespace vp::uyumsoft;
    // Built with the adapter's own mapping and writer, so the fetch test reads back a document in
    // the service's element types. The Invoice element itself is dropped and its children are
    // joined one after another.
    const vp::soap::SoapElement e = writeInvoice(
        IntegrationBinding().types, *BuildUyumSoftInvoice(inv), u"Invoice"_s, kServiceNamespace);
    QByteArray out;
    for (const vp::soap::SoapElement &c : e.children)
        out += vp::soap::writeElement(c).toUtf8();
    return out;
}

// Reads one column of the log row for an invoice and an operation. The column name goes into the
// SQL text because a placeholder cannot stand for an identifier; the values are bound. The pair is
// not unique after a cancel, which logs a second FaturaGonder row, so sendQueryCancel reads these
// fields before it cancels.
QString logField(
    vp::sql::SqlConnection &c, const QString &uuid, const QString &islem, const QString &column)
{
    return c
        .scalar(u"SELECT %1 FROM EFATURA_LOG WHERE UUID = ? AND ISLEM = ?"_s.arg(column),
            { uuid, islem })
        .toString();
}

} // namespace

// One server and one program folder serve all the slots, and the server's calls, events and
// request bodies pile up across them. Tests therefore remember a count first and compare what came
// after it. Qt Test runs the slots in the order of declaration, which the last one depends on.
class TestEfUyumSoft : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sendQueryCancel_data() { vp::test::engineRows("send"); }
    void sendQueryCancel();
    void requestForms_data();
    void requestForms();
    void sendFailures_data();
    void sendFailures();
    void batchGoesOnAfterAFailure();
    void cancelFailures_data();
    void cancelFailures();
    void baseRefusalCallsNothing();
    void outgoingStatus_data();
    void outgoingStatus();
    void incomingStatus_data();
    void incomingStatus();
    void answer_data() { vp::test::engineRows("answer"); }
    void answer();
    void answerCodes_data();
    void answerCodes();
    void fetchMarksTaken_data() { vp::test::engineRows("fetch"); }
    void fetchMarksTaken();
    void fetchRefusedOrCancelled();
    void registeredUsers();
    void registeredUserFailures();
    void addresses();
    void fromTheControllerSettings_data() { vp::test::engineRows("controller"); }
    void fromTheControllerSettings();
    // Has to stay the last slot, because it checks the request bodies gathered by those before it.
    // Run alone it finds none and fails on its minimum count.
    void requestsMatchThePublicDescription();

private:
    // Gives an adapter the server's address and account. The timeout is generous so that a slow
    // machine does not fail an ordinary call; sendFailures shortens it for the row where the
    // server never answers.
    void configure(Adapter &a) const
    {
        a.WsdlAdres = m_server.url();
        a.UserName = kUser;
        a.Password = kPassword;
        a.Timeout = 30000;
    }
    // The progress lines in the order shown. An adapter that has no progress dialog yields an
    // empty list, so callers can compare without a null check of their own.
    static QStringList progress(const TEFaturaEntegratorBase &a)
    {
        return a.ProgressDialog() ? a.ProgressDialog()->flattened() : QStringList();
    }

    // Receives the request and answer copies and the fetched invoices, and is deleted together
    // with the test object.
    QTemporaryDir m_folder;
    UyumSoftServer m_server;
};

// The program folder is set before any adapter runs, so the copies land in the temporary folder.
// The server is started once here, before configure() asks it for its url().
void TestEfUyumSoft::initTestCase()
{
    QVERIFY(m_folder.isValid());
    vp::setEfProgramFolder(m_folder.path());
    QVERIFY(m_server.start());
    m_server.setAccount(kUser, kPassword);
}

// Puts back the answers that a slot may leave changed: sendFailures ends with SendInvoice failing,
// fetchRefusedOrCancelled with GetInboxInvoices, registeredUserFailures with GetEInvoiceUsers.
// Other operations are restored by the tests that change them. Incoming invoices, users and
// statuses are kept, so a test sets the ones it needs.
void TestEfUyumSoft::init()
{
    m_server.setAnswer(UyumSoftServer::Answer::Success);
    for (const QString &op : { u"SendInvoice"_s, u"GetInboxInvoices"_s, u"GetEInvoiceUsers"_s })
        m_server.setAnswerFor(op, UyumSoftServer::Answer::Success);
    m_server.setUnwrappedLists(false);
}

// Every request the adapter made passed the service's checks of the contract: operation,
// SOAPAction, element names, namespaces and order, the security header and the credentials.
void TestEfUyumSoft::cleanup() { QCOMPARE(m_server.refusals(), QStringList()); }

// An e-invoice and an e-archive invoice sent, each written back; the e-invoice's state asked,
// the e-archive invoice's state asked and the invoice cancelled; every step in EFATURA_LOG.
void TestEfUyumSoft::sendQueryCancel()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    // Declared after the connection, so it is destroyed first, while the raw pointer given to the
    // static setters below is still valid. Keep this order when adding locals.
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    // These setters are static: they act on all adapters in the process, not just the one built
    // below. They take a plain pointer, so the connection must outlive the calls that log.
    TEFaturaEntegratorBase::SetLogConnection(c.get());
    TEFaturaEntegratorBase::SetConnections(nullptr, c.get());

    Adapter a;
    configure(a);
    auto invoice = waiting();
    auto archive = waiting(u"earsiv-satis-kisi"_s);
    // A precondition on the sample: 2 is the value that makes the invoice go out as eArchive. Were
    // the sample changed, the later checks would fail far from the cause.
    QCOMPARE(archive->EDevletDurum, 2);
    archive->IletimYontemi = u"MAIL"_s;
    // Earlier slots and engine rows have already made calls on the same server, so only the part
    // of the list after this point belongs to this run.
    const int before = int(m_server.calls().size());
    for (TEFFatura *f : { invoice.get(), archive.get() }) {
        auto result = a.FaturaGonder(*f);
        QVERIFY(result);
        QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
        // The service's id of the invoice is its reference, kept for the status queries.
        QCOMPARE(result->ReferansNo, f->UUID());
        // Besides the result, the invoice itself must carry the reference, since the status
        // queries further down are made with the same object.
        QCOMPARE(f->EntRefNo, f->UUID());
        QCOMPARE(logField(*c, f->UUID(), u"FaturaGonder"_s, u"DURUM"_s), u"Yüklendi"_s);
        QCOMPARE(logField(*c, f->UUID(), u"FaturaGonder"_s, u"ACIKLAMA"_s), f->UUID());
        QCOMPARE(logField(*c, f->UUID(), u"FaturaGonder"_s, u"EFATNO"_s), f->EFaturaNo);
    }
    QCOMPARE(m_server.refusals(), QStringList());
    QCOMPARE(m_server.calls().mid(before), (QStringList { u"SendInvoice"_s, u"SendInvoice"_s }));
    QVERIFY(m_server.events().contains(invoice->UUID() + u" sent as eInvoice"_s));
    QVERIFY(m_server.events().contains(archive->UUID() + u" sent as eArchive"_s));
    QCOMPARE(progress(a),
        (QStringList { invoice->EFaturaNo + u" gönderiliyor..."_s, u"  (Gönderildi)"_s,
            archive->EFaturaNo + u" gönderiliyor..."_s, u"  (Gönderildi)"_s }));
    // The archive invoice was sent second, so the last body is its request. The two checks tie the
    // request to the local record number and to the e-archive wording of the message text.
    const QByteArray sent = m_server.requestBodies().last();
    QVERIFY2(sent.contains("LocalDocumentId=\"" + QByteArray::number(archive->FatId) + '"'),
        sent.constData());
    QVERIFY2(sent.contains((archive->EFaturaNo + u" nolu EArşiv Faturası"_s).toUtf8()),
        sent.constData());

    // The copies keep neither the password nor the security token.
    const QString folder = m_folder.path() + u"/Actions_EFatura/"_s;
    // The file name comes from the operation alone, so both sends write to the same file and what
    // remains is the archive invoice's request. That is why its UUID is looked for, not the
    // e-invoice's.
    QFile copy(folder + u"SendInvoice_gonderim.xml"_s);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    const QByteArray copied = copy.readAll();
    // Proves that the security header is still in the copy. Without this check the two that follow
    // would also pass if the copy had lost its header altogether.
    QVERIFY(copied.contains("UsernameToken"));
    QVERIFY(!copied.contains("zli"));
    QVERIFY(!copied.contains(kUser.toUtf8()));
    QVERIFY(copied.contains(archive->UUID().toUtf8()));
    QFile answerCopy(folder + u"UyumSoft_SendInvoice_cevap.xml"_s);
    QVERIFY(answerCopy.open(QIODevice::ReadOnly));
    QVERIFY(answerCopy.readAll().contains(archive->UUID().toUtf8()));

    // The state is stored under the invoice's UUID, which the send has just made its reference.
    // Approved with code 1300 should come back as efdrmKabulEdildi with the answer Kabul, and the
    // message should end up in the log's ACIKLAMA column.
    m_server.setStatus(invoice->UUID(), u"Approved"_s, 1300, u"Alıcı kabul etti"_s);
    auto state = a.GidenFaturaDurum(*invoice);
    QVERIFY(state);
    QCOMPARE(state->Durum, TEFaturaDurum::efdrmKabulEdildi);
    QCOMPARE(state->YanitDurumu, TEFaturaYanit::Kabul);
    QCOMPARE(state->ReferansNo, invoice->UUID());
    QCOMPARE(logField(*c, invoice->UUID(), u"FaturaDurum"_s, u"DURUM"_s),
        vp::enumName(TEFaturaDurum::efdrmKabulEdildi));
    QCOMPARE(logField(*c, invoice->UUID(), u"FaturaDurum"_s, u"ACIKLAMA"_s), u"Alıcı kabul etti"_s);

    m_server.setStatus(archive->UUID(), u"SentToGib"_s, 1100);
    state = a.GidenArsivDurum(*archive);
    QCOMPARE(state->Durum, TEFaturaDurum::efdrmGönderildi);
    QCOMPARE(state->Aciklama, u"İşlemde"_s);

    // ArsivIptal turns away an invoice that is still efdrmBeklemede, as baseRefusalCallsNothing
    // shows, so the state just asked is put on the invoice before the cancel.
    archive->Durum = state->Durum;
    const qsizetype events = m_server.events().size();
    auto cancelled = a.ArsivIptal(*archive);
    QVERIFY(cancelled);
    QVERIFY2(cancelled->HataMesaji.isEmpty(), qPrintable(cancelled->HataMesaji));
    QCOMPARE(m_server.events().size(), events + 1);
    QVERIFY(m_server.events().last().startsWith(archive->UUID() + u" cancelled "_s));
    QVERIFY(progress(a).contains(u"Fatura İptal Edildi"_s));
    // A cancel is logged under the same operation and state as a send. One row comes from
    // FaturaGonder and one from ArsivIptal, hence two.
    QCOMPARE(c->scalar(u"SELECT COUNT(*) FROM EFATURA_LOG WHERE UUID = ? AND ISLEM = ? AND "
                       u"DURUM = ?"_s,
                  { archive->UUID(), u"FaturaGonder"_s, u"Yüklendi"_s })
                 .toInt(),
        2);
}

// An empty deliveryType means that no EArchiveInvoiceInfo element may be written at all. The
// notice column says whether the request asks for a mail notification.
void TestEfUyumSoft::requestForms_data()
{
    QTest::addColumn<int>("eDevlet");
    QTest::addColumn<QString>("delivery");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("deliveryType");
    QTest::addColumn<bool>("notice");
    QTest::newRow("e-invoice by mail") << 1 << u"MAIL"_s << u"eInvoice"_s << QString() << false;
    // State 0 takes the same path as 1: anything but 2 in these rows goes out as eInvoice.
    QTest::newRow("paper invoice") << 0 << QString() << u"eInvoice"_s << QString() << false;
    QTest::newRow("e-archive by mail")
        << 2 << u"MAIL"_s << u"eArchive"_s << u"Electronic"_s << true;
    // The delivery method is compared with case: "MAIL" gives Electronic with a notification,
    // while "mail" falls through to Paper without one, just like "KAGIT".
    QTest::newRow("e-archive, lower-case mail")
        << 2 << u"mail"_s << u"eArchive"_s << u"Paper"_s << false;
    QTest::newRow("e-archive on paper") << 2 << u"KAGIT"_s << u"eArchive"_s << u"Paper"_s << false;
}

void TestEfUyumSoft::requestForms()
{
    QFETCH(int, eDevlet);
    QFETCH(QString, delivery);
    QFETCH(QString, scenario);
    QFETCH(QString, deliveryType);
    QFETCH(bool, notice);
    Adapter a;
    configure(a);
    // The e-archive sample is used for state 2 alone; the state is then set explicitly, so that
    // row "paper invoice" can reuse the e-invoice sample with 0.
    auto f = waiting(eDevlet == 2 ? u"earsiv-satis-kisi"_s : u"temel-satis-tl"_s);
    f->EDevletDurum = eDevlet;
    f->IletimYontemi = delivery;
    auto result = a.FaturaGonder(*f);
    // The message is read only when there is a result, since the second argument would otherwise
    // dereference a null pointer while reporting the failure.
    QVERIFY2(result && result->HataMesaji.isEmpty(), result ? qPrintable(result->HataMesaji) : "");
    const QByteArray body = m_server.requestBodies().last();
    // Matching from the local name up to the closing tag leaves the namespace prefix out of the
    // comparison, so a different prefix would not break the test.
    QVERIFY2(body.contains("Scenario>" + scenario.toUtf8() + "</"), body.constData());
    QCOMPARE(body.contains("EArchiveInvoiceInfo"), !deliveryType.isEmpty());
    if (!deliveryType.isEmpty())
        QVERIFY2(body.contains("DeliveryType=\"" + deliveryType.toUtf8() + '"'), body.constData());
    QCOMPARE(body.contains("Notification"), notice);
    // The notification goes to the buyer's own address. The flag and the two identifiers must be
    // present even though they are false or empty, so the exact attribute text is checked, not
    // just the element.
    if (notice) {
        QVERIFY2(body.contains("To=\"" + f->AliciFirma.EMail.toUtf8() + '"'), body.constData());
        QVERIFY(body.contains("EnableNotification=\"false\""));
        QVERIFY(body.contains("BodyXsltIdentifier=\"\""));
        QVERIFY(body.contains("EmailAccountIdentifier=\"\""));
    }
    QVERIFY(body.contains((u"VknTckn=\""_s + f->AliciFirma.VergiNosu() + u'"').toUtf8()));
    QVERIFY(body.contains("Alias=\"urn:mail:defaultpk@alici.example\""));
}

// The first two rows expect the text given to the server, so the service's own words must reach
// the user. The others have no such text, and the expected words name the kind of failure: HTTP
// status, an answer that is no SOAP envelope, an envelope without a result, a timeout.
void TestEfUyumSoft::sendFailures_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("error");
    using A = UyumSoftServer::Answer;
    QTest::newRow("refusal") << int(A::Refusal) << u"Kontör yetersiz"_s;
    QTest::newRow("fault") << int(A::Fault) << u"Kontör yetersiz"_s;
    QTest::newRow("HTTP 500") << int(A::Http500) << u"500"_s;
    QTest::newRow("empty answer") << int(A::Empty) << u"SOAP zarfı değil"_s;
    QTest::newRow("no result") << int(A::NoResult) << u"cevabında sonuç yok"_s;
    QTest::newRow("silence") << int(A::Silence) << u"Zaman aşımı"_s;
}

// Each failure stays with the invoice: its error text, a progress line and a log row; the invoice
// keeps waiting to be sent again.
void TestEfUyumSoft::sendFailures()
{
    QFETCH(int, answer);
    QFETCH(QString, error);
    m_server.setAnswerFor(u"SendInvoice"_s, UyumSoftServer::Answer(answer), u"Kontör yetersiz"_s);
    Adapter a;
    configure(a);
    // Cuts the wait for the silent server; with the value from configure() this row would hold up
    // the run for twenty times as long, 30000 against 1500.
    if (UyumSoftServer::Answer(answer) == UyumSoftServer::Answer::Silence)
        a.Timeout = 1500;
    a.recordLog();
    auto f = waiting();
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.contains(error), qPrintable(result->HataMesaji));
    QVERIFY(result->ReferansNo.isEmpty());
    // The send writes "Hata :" with a space before the colon, while cancel, status and answer
    // write "Hata:". The lines are compared whole, so the two spellings must be kept apart.
    QCOMPARE(progress(a).last(), u"  Hata :"_s + result->HataMesaji);
    QCOMPARE(a.logged.size(), 1);
    QCOMPARE(a.logged.first().Durum, u"Hata Olustu"_s);
    QCOMPARE(a.logged.first().Islem, u"FaturaGonder"_s);
    QCOMPARE(a.logged.first().HataMesaji, result->HataMesaji);
    // State and reference must both stay untouched. FaturaGonder refuses an invoice already marked
    // as sent, so a state changed by a failed send would block the retry.
    QCOMPARE(f->Durum, TEFaturaDurum::efdrmBeklemede);
    QVERIFY(f->EntRefNo.isEmpty());
}

void TestEfUyumSoft::batchGoesOnAfterAFailure()
{
    Adapter a;
    configure(a);
    a.recordLog();
    std::vector<std::unique_ptr<TEFFatura>> batch;
    for (int i = 0; i < 3; ++i)
        batch.push_back(waiting());
    QStringList errors;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        // The answer is set anew before each send, so that only the middle one fails: i = 0
        // succeeds, i = 1 gets the fault, i = 2 succeeds again with the same adapter.
        m_server.setAnswerFor(u"SendInvoice"_s,
            i == 1 ? UyumSoftServer::Answer::Fault : UyumSoftServer::Answer::Success,
            u"Servis meşgul"_s);
        auto result = a.FaturaGonder(*batch[i]);
        QVERIFY(result);
        errors << result->HataMesaji;
    }
    // Compared for equality, not by contains: a fault's text arrives without prefix or code, and
    // the third result carries nothing over from the second.
    QCOMPARE(errors, (QStringList { QString(), u"Servis meşgul"_s, QString() }));
    const QStringList lines = progress(a);
    // Two lines for each invoice, the announcement and the outcome. Index 3 is thus the outcome of
    // the second invoice and index 5 that of the third.
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[3], u"  Hata :Servis meşgul"_s);
    QCOMPARE(lines[5], u"  (Gönderildi)"_s);
    QCOMPARE(a.logged.size(), 3);
    QCOMPARE(batch[2]->EntRefNo, batch[2]->UUID());
    QVERIFY(batch[1]->EntRefNo.isEmpty());
}

// The server is given "Fatura bulunamadı" in all rows, but that text is expected only for the
// fault. A plain refusal reads "Belge Yüklenmemiş" and an answer without result "İletişim
// Sağlanamıyor", so the cancel does not word its errors as the send does.
void TestEfUyumSoft::cancelFailures_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("error");
    using A = UyumSoftServer::Answer;
    QTest::newRow("not cancelled") << int(A::Refusal) << u"Belge Yüklenmemiş"_s;
    QTest::newRow("no result") << int(A::NoResult) << u"İletişim Sağlanamıyor"_s;
    QTest::newRow("fault") << int(A::Fault) << u"Fatura bulunamadı"_s;
    QTest::newRow("HTTP 500") << int(A::Http500) << u"500"_s;
}

void TestEfUyumSoft::cancelFailures()
{
    QFETCH(int, mode);
    QFETCH(QString, error);
    m_server.setAnswerFor(
        u"CancelEArchiveInvoice"_s, UyumSoftServer::Answer(mode), u"Fatura bulunamadı"_s);
    Adapter a;
    configure(a);
    a.recordLog();
    auto f = waiting(u"earsiv-satis-kisi"_s);
    // The invoice has to count as sent, or the base would refuse the cancel and the failure under
    // test would never be reached.
    f->Durum = TEFaturaDurum::efdrmGönderildi;
    auto result = a.ArsivIptal(*f);
    // Restored before the first check: a failing check leaves the slot at once, and init() does
    // not reset this operation, so later slots would inherit the failure.
    m_server.setAnswerFor(u"CancelEArchiveInvoice"_s, UyumSoftServer::Answer::Success);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.contains(error), qPrintable(result->HataMesaji));
    QCOMPARE(progress(a).last(), u"  Hata:"_s + result->HataMesaji);
    QCOMPARE(a.logged.size(), 1);
    // The cancel logs its failures under the send's operation name too, matching the two
    // FaturaGonder rows counted in sendQueryCancel.
    QCOMPARE(a.logged.first().Islem, u"FaturaGonder"_s);
    QCOMPARE(a.logged.first().Durum, u"Hata Olustu"_s);
}

// What the base refuses is neither asked of the service nor logged.
void TestEfUyumSoft::baseRefusalCallsNothing()
{
    // A refusal by the base is told apart from a failed call by the null result: a failed call
    // returns a result with HataMesaji and a log entry, a refusal leaves just a progress line.
    Adapter a;
    configure(a);
    a.recordLog();
    auto sent = waiting();
    sent->Durum = TEFaturaDurum::efdrmGönderildi;
    auto unsent = waiting(u"earsiv-satis-kisi"_s);
    auto unanswered = vp::test::makeEfAnsweredSample(TEFUygulamaYaniti::CEVAPSIZ);
    // Set to a purchase invoice so that the empty answer is what stops it, giving the message
    // about entering a suitable answer.
    unanswered->FaturaTipi = TEFFaturaTip::ALIS;
    const qsizetype calls = m_server.calls().size();
    QVERIFY(!a.FaturaGonder(*sent));
    QVERIFY(!a.ArsivIptal(*unsent));
    QVERIFY(!a.FaturaCevap(*unanswered));
    QCOMPARE(m_server.calls().size(), calls);
    QVERIFY(a.logged.isEmpty());
    QCOMPARE(progress(a),
        (QStringList { sent->EFaturaNo + u" zaten gönderilmiş görünüyor."_s,
            unsent->EFaturaNo + u" Arsiv Iptal Edilemez"_s,
            unanswered->EFaturaNo + u" Lütfen uygun bir cevap girin ve daha sonra gönderin."_s }));
}

// Two spellings are special: an @ in the expected texts is replaced by the invoice's number at run
// time, and the status "fault" makes the call fail instead of setting a state. The server's
// message is "Şema hatası" in all other rows, even successful ones, to show where it is and is not
// treated as an error.
void TestEfUyumSoft::outgoingStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("archive");
    QTest::addColumn<int>("durum");
    QTest::addColumn<int>("yanit");
    QTest::addColumn<int>("gonderim");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("aciklama");
    QTest::addColumn<QStringList>("lines");
    using D = TEFaturaDurum;
    using Y = TEFaturaYanit;
    QTest::newRow("approved") << u"Approved"_s << 1300 << false << int(D::efdrmKabulEdildi)
                              << int(Y::Kabul) << 2 << QString() << u"Şema hatası"_s
                              << QStringList { u"  Şema hatası - "_s, u"  Alıcı Kabul Etti - "_s };
    // The code outweighs the state: Approved with 2000 becomes an error and puts the invoice back
    // to waiting, whereas Approved with 1300 in the row above is an acceptance.
    QTest::newRow("error code over an approved state")
        << u"Approved"_s << 2000 << false << int(D::efdrmBeklemede) << int(Y::Bekleniyor) << 1
        << u"Şema hatası"_s << u"Şema hatası"_s << QStringList { u"  Hata:Şema hatası"_s };
    QTest::newRow("declined") << u"Declined"_s << 1200 << false << int(D::efdrmRedEdildi)
                              << int(Y::Red) << 2 << QString() << u"Şema hatası"_s
                              << QStringList { u"  Şema hatası - "_s, u"  Alıcı Reddetti - "_s,
                                     u"  Alıcı Notu : Reddedildi"_s };
    // A cancelled e-invoice is an error that may be sent again. The prefix "İptal: " goes into the
    // error text and not into Aciklama, which keeps the service's message as it came.
    QTest::newRow("cancelled") << u"Canceled"_s << 1400 << false << int(D::efdrmBeklemede)
                               << int(Y::Bekleniyor) << 1 << u"İptal: Şema hatası"_s
                               << u"Şema hatası"_s
                               << QStringList { u"  Hata:İptal: Şema hatası"_s };
    // In contrast to a cancelled e-invoice, this is a final state without error: IptalEdildi,
    // answer Iptal, sending state 7, and a buyer's note line.
    QTest::newRow("e-archive cancelled")
        << u"EArchivedCanceled"_s << 1500 << true << int(D::IptalEdildi) << int(Y::Iptal) << 7
        << QString() << u"Şema hatası"_s
        << QStringList { u"  Şema hatası - "_s, u"  EArşiv İptal Edildi - "_s,
               u"  Alıcı Notu : İptal Edildi"_s };
    // The result keeps its initial values, Normal, Bekleniyor and 0, so a caller can see that the
    // query brought no new state; only the message is passed on.
    QTest::newRow("draft leaves the state")
        << u"Draft"_s << 0 << false << int(D::efdrmNormal) << int(Y::Bekleniyor) << 0 << QString()
        << u"Şema hatası"_s << QStringList { u"  Şema hatası - "_s };
    QTest::newRow("unknown to the service")
        << QString() << 0 << false << int(D::efdrmNormal) << int(Y::Bekleniyor) << 0
        << u"@ numaralı fatura entegratörde bulunamadı!"_s << QString()
        << QStringList { u"  Hata:@ numaralı fatura entegratörde bulunamadı!"_s };
    QTest::newRow("fault") << u"fault"_s << 0 << false << int(D::efdrmNormal) << int(Y::Bekleniyor)
                           << 0 << u"Kuyruk dolu"_s << QString()
                           << QStringList { u"  Hata:Kuyruk dolu"_s };
}

void TestEfUyumSoft::outgoingStatus()
{
    QFETCH(QString, status);
    QFETCH(int, code);
    QFETCH(bool, archive);
    QFETCH(int, durum);
    QFETCH(int, yanit);
    QFETCH(int, gonderim);
    QFETCH(QString, error);
    QFETCH(QString, aciklama);
    QFETCH(QStringList, lines);
    Adapter a;
    configure(a);
    a.recordLog();
    auto f = waiting();
    // Deliberately different from the invoice's UUID. The server knows the state under this
    // reference alone, so a query made with the UUID would come back as not found.
    f->EntRefNo = vp::NewGuidString();
    error.replace(u'@', f->EFaturaNo);
    for (QString &l : lines)
        l.replace(u'@', f->EFaturaNo);
    if (status == u"fault")
        m_server.setAnswerFor(
            u"QueryOutboxInvoiceStatus"_s, UyumSoftServer::Answer::Fault, u"Kuyruk dolu"_s);
    else
        m_server.setStatus(f->EntRefNo, status, code, u"Şema hatası"_s);
    // Both queries must map the same service states; the archive flag picks the entry point. The
    // answer is restored right after the call, before a failing check can leave the slot.
    auto result = archive ? a.GidenArsivDurum(*f) : a.GidenFaturaDurum(*f);
    m_server.setAnswerFor(u"QueryOutboxInvoiceStatus"_s, UyumSoftServer::Answer::Success);
    QVERIFY(result);
    QCOMPARE(int(result->Durum), durum);
    QCOMPARE(int(result->YanitDurumu), yanit);
    QCOMPARE(result->GonderimDurumu, gonderim);
    QCOMPARE(result->HataMesaji, error);
    QCOMPARE(result->Aciklama, aciklama);
    QStringList shown = progress(a);
    // The query's own line (twice for an e-archive invoice) comes first.
    shown.removeAll(f->EFaturaNo + u" nolu belge sorgulanıyor..."_s);
    QCOMPARE(shown, lines);
    // One entry for one question, even for the e-archive query, which announces itself twice.
    QCOMPARE(a.logged.size(), 1);
    QCOMPARE(a.logged.first().Islem, u"FaturaDurum"_s);
    QCOMPARE(a.logged.first().HataMesaji, error);
    QCOMPARE(m_server.refusals(), QStringList());
}

// For incoming invoices the message goes into YanitDetayi and Aciklama holds a sentence addressed
// to the user. Declined replaces the message with "Reddedildi"; Error puts "Not" into both the
// error and the detail and leaves Aciklama empty.
void TestEfUyumSoft::incomingStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("durum");
    QTest::addColumn<int>("yanit");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("aciklama");
    QTest::addColumn<QString>("detail");
    using D = TEFaturaDurum;
    using Y = TEFaturaYanit;
    QTest::newRow("waiting for you")
        << u"WaitingForAprovement"_s << int(D::efdrmGönderildi) << int(Y::Bekleniyor) << QString()
        << u"Sizin Cevap Vermeniz Bekleniyor"_s << u"Not"_s;
    QTest::newRow("declined") << u"Declined"_s << int(D::efdrmRedEdildi) << int(Y::Red) << QString()
                              << u"Reddettiniz"_s << u"Reddedildi"_s;
    QTest::newRow("error") << u"Error"_s << int(D::efdrmBeklemede) << int(Y::Bekleniyor) << u"Not"_s
                           << QString() << u"Not"_s;
    // A return is not mapped to an answer: the invoice counts as uploaded and its answer is still
    // awaited.
    QTest::newRow("return keeps uploaded")
        << u"Return"_s << int(D::efdrmYüklendi) << int(Y::Bekleniyor) << QString() << QString()
        << u"Not"_s;
    QTest::newRow("refusal") << u"refusal"_s << int(D::efdrmNormal) << int(Y::Bekleniyor)
                             << u"Yetkisiz"_s << QString() << QString();
}

void TestEfUyumSoft::incomingStatus()
{
    QFETCH(QString, status);
    QFETCH(int, durum);
    QFETCH(int, yanit);
    QFETCH(QString, error);
    QFETCH(QString, aciklama);
    QFETCH(QString, detail);
    Adapter a;
    configure(a);
    a.recordLog();
    auto f = vp::test::makeEfSample(u"ticari-satis-usd"_s);
    f->EntRefNo = f->UUID();
    // The code is 1300 in all the rows that set a state, so the different outcomes come from the
    // status text alone. A refusal is an answer from the service and ends in the result; the fault
    // further down is thrown.
    if (status == u"refusal")
        m_server.setAnswerFor(
            u"QueryInboxInvoiceStatus"_s, UyumSoftServer::Answer::Refusal, u"Yetkisiz"_s);
    else
        m_server.setStatus(f->EntRefNo, status, 1300, u"Not"_s);
    auto result = a.GelenFaturaDurum(*f);
    m_server.setAnswerFor(u"QueryInboxInvoiceStatus"_s, UyumSoftServer::Answer::Success);
    QVERIFY(result);
    QCOMPARE(int(result->Durum), durum);
    QCOMPARE(int(result->YanitDurumu), yanit);
    QCOMPARE(result->HataMesaji, error);
    QCOMPARE(result->Aciklama, aciklama);
    QCOMPARE(result->YanitDetayi, detail);
    if (error.isEmpty()) {
        QCOMPARE(result->UUID, f->UUID());
        QCOMPARE(result->AlimTarihi.date(), QDate::currentDate());
    } else {
        QCOMPARE(progress(a).last(), u"  Hata:"_s + error);
    }
    QCOMPARE(a.logged.size(), 1);

    // A failed call is not the invoice's state: it reaches the caller and logs nothing.
    m_server.setAnswerFor(
        u"QueryInboxInvoiceStatus"_s, UyumSoftServer::Answer::Fault, u"Kuyruk dolu"_s);
    // The outgoing query turns the same fault into an error text in its result; this one lets the
    // exception out, so callers need a handler for it.
    QVERIFY_THROWS_EXCEPTION(vp::soap::SoapError, a.GelenFaturaDurum(*f));
    m_server.setAnswerFor(u"QueryInboxInvoiceStatus"_s, UyumSoftServer::Answer::Success);
    QCOMPARE(a.logged.size(), 1);
}

void TestEfUyumSoft::answer()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    vp::test::EngineConnectionsReset reset;
    TEFaturaEntegratorBase::SetLogConnection(c.get());
    TEFaturaEntegratorBase::SetConnections(nullptr, c.get());

    Adapter a;
    configure(a);
    auto f = vp::test::makeEfAnsweredSample(TEFUygulamaYaniti::KABUL);
    // The sample has to be a purchase invoice, since it is an incoming one that is being answered.
    f->FaturaTipi = TEFFaturaTip::ALIS;
    f->UygulamaYaniti().UygulamaYanitiNotu = u"Teslim alındı"_s;
    const qsizetype events = m_server.events().size();
    auto result = a.FaturaCevap(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    // Unlike a send, an answer has no id to return, so the reference holds the service's word for
    // success, and the log's ACIKLAMA repeats it.
    QCOMPARE(result->ReferansNo, u"başarılı"_s);
    // The event shows what the service understood: KABUL arrived as Approved, under the invoice's
    // UUID and with the note unchanged.
    QCOMPARE(
        m_server.events().mid(events), QStringList { f->UUID() + u" Approved Teslim alındı"_s });
    QCOMPARE(logField(*c, f->UUID(), u"FaturaCevap"_s, u"DURUM"_s), u"KABUL"_s);
    QCOMPARE(logField(*c, f->UUID(), u"FaturaCevap"_s, u"ACIKLAMA"_s), u"başarılı"_s);
    QCOMPARE(logField(*c, f->UUID(), u"FaturaCevap"_s, u"HATAMESAJI"_s), QString());
}

// The sent column is the service's word for the answer and is used only where no error is
// expected.
void TestEfUyumSoft::answerCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("error");
    using A = UyumSoftServer::Answer;
    QTest::newRow("reject") << int(TEFUygulamaYaniti::RET) << int(A::Success) << u"Declined"_s
                            << QString();
    // RET and IADE are separate answers: Declined and Return. Folding the second into Approved
    // would accept an invoice the user wants to give back.
    QTest::newRow("return is not an acceptance")
        << int(TEFUygulamaYaniti::IADE) << int(A::Success) << u"Return"_s << QString();
    // The server is set to succeed, so the error can only come from the adapter itself. In
    // contrast to a refusal by the base, it still gives a result and a log entry.
    QTest::newRow("cancel is not sent")
        << int(TEFUygulamaYaniti::IPTAL) << int(A::Success) << QString() << u"İPTAL cevabı"_s;
    QTest::newRow("refused") << int(TEFUygulamaYaniti::KABUL) << int(A::Refusal) << QString()
                             << u"Fatura bulunamadı"_s;
    QTest::newRow("fault") << int(TEFUygulamaYaniti::RET) << int(A::Fault) << QString()
                           << u"Fatura bulunamadı"_s;
    QTest::newRow("no result") << int(TEFUygulamaYaniti::RET) << int(A::NoResult) << QString()
                               << u"cevabında sonuç yok"_s;
}

void TestEfUyumSoft::answerCodes()
{
    QFETCH(int, code);
    QFETCH(int, mode);
    QFETCH(QString, sent);
    QFETCH(QString, error);
    Adapter a;
    configure(a);
    a.recordLog();
    auto f = vp::test::makeEfAnsweredSample(TEFUygulamaYaniti(code));
    f->FaturaTipi = TEFFaturaTip::ALIS;
    f->UygulamaYaniti().UygulamaYanitiNotu = u"Miktar eksik"_s;
    m_server.setAnswerFor(
        u"SendDocumentResponse"_s, UyumSoftServer::Answer(mode), u"Fatura bulunamadı"_s);
    // Remembered so that the error rows can show that the service recorded no answer, and the
    // others that it recorded exactly one.
    const qsizetype events = m_server.events().size();
    auto result = a.FaturaCevap(*f);
    m_server.setAnswerFor(u"SendDocumentResponse"_s, UyumSoftServer::Answer::Success);
    QVERIFY(result);
    if (error.isEmpty()) {
        QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
        QCOMPARE(m_server.events().mid(events),
            QStringList { f->UUID() + u' ' + sent + u" Miktar eksik"_s });
    } else {
        QVERIFY2(result->HataMesaji.contains(error), qPrintable(result->HataMesaji));
        QCOMPARE(progress(a).last(), u"  Hata:"_s + result->HataMesaji);
        QCOMPARE(m_server.events().size(), events);
    }
    QCOMPARE(a.logged.size(), 1);
    QCOMPARE(a.logged.first().Islem, u"FaturaCevap"_s);
    QCOMPARE(a.logged.first().HataMesaji, result->HataMesaji);
}

// Three incoming invoices fetched with the dialog's defaults and marked taken by the service; the
// engine's receipt of each one is logged, so a second fetch offers none of them again.
void TestEfUyumSoft::fetchMarksTaken()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    vp::test::EngineConnectionsReset reset;
    TEFaturaEntegratorBase::SetLogConnection(c.get());
    TEFaturaEntegratorBase::SetConnections(nullptr, c.get());
    QueryUi ui;
    UiReset uiReset(&ui);

    QList<UyumSoftServer::Incoming> incoming;
    QStringList uuids, numbers;
    for (const QString &name : { u"temel-satis-tl"_s, u"ticari-satis-usd"_s, u"temel-iade"_s }) {
        auto inv = vp::test::makeEfSample(name);
        inv->setUUID(vp::NewGuidString());
        // The service's list id is made different from the UUID on purpose. The invoice's EntRefNo
        // must be the UUID, while the taken mark is kept under the list id, so a mix-up of the two
        // would show.
        incoming << UyumSoftServer::Incoming { u"L-"_s + inv->EFaturaNo, invoiceContent(*inv) };
        uuids << inv->UUID();
        numbers << inv->EFaturaNo;
    }
    m_server.setIncoming(incoming);
    // Both list forms of the answer are read: the contract's holder and the description's
    // repeated items.
    m_server.setUnwrappedLists(engine.startsWith(u'p', Qt::CaseInsensitive));

    Adapter a;
    configure(a);
    TEFFaturaListesi got;
    a.FaturaAl(u"1234567890"_s, QString(), got, false);
    // The captions come in the order of the properties' declaration and with Turkish letters,
    // while the property names used in typed are plain ASCII. Reordering the properties changes
    // the dialog and breaks this check.
    QCOMPARE(ui.captions,
        (QStringList { u"YeniİşaretiniKaldır"_s, u"SadeceYeniFaturalar"_s, u"Başlangıç"_s,
            u"Bitiş"_s, u"FaturaNoları"_s, u"SayfaNo"_s, u"SayfaSayısı"_s }));
    QCOMPARE(got.size(), 3);
    // The order of the answer is kept, which lets the numbers be compared by index. Each invoice
    // also keeps its original XML and is written to the incoming folder under its number.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(got[i]->EFaturaNo, numbers[i]);
        QCOMPARE(got[i]->UUID(), uuids[i]);
        QCOMPARE(got[i]->EntRefNo, uuids[i]);
        QVERIFY(got[i]->OzgunXML.contains(uuids[i]));
        QVERIFY(QFile::exists(
            m_folder.path() + u"/Actions_EFatura/GelenFatura/"_s + numbers[i] + u".xml"_s));
    }
    // Index 1 is the ticari-satis-usd sample; its currency shows that the document was really
    // parsed and not filled with defaults.
    QCOMPARE(got[1]->Doviz, TEFDovizCins::USD);
    QStringList ids;
    for (const UyumSoftServer::Incoming &inv : std::as_const(incoming))
        ids << inv.id;
    for (const QString &id : std::as_const(ids))
        QVERIFY(m_server.taken().contains(id));
    const QStringList lines = progress(a);
    QCOMPARE(lines.first(), u"Faturalar sorgulanıyor...<UyumSoft>"_s);
    QCOMPARE(lines[1], ids[0] + u" nolu fatura alınıyor"_s);
    QCOMPARE(lines[2], u"    (Alındı)"_s);

    // The defaults: marked taken, yesterday from its start to the end of today, page 1 of 25.
    const QByteArray body = m_server.requestBodies().last();
    QVERIFY2(body.contains("SetTaken=\"true\""), body.constData());
    QVERIFY(body.contains("OnlyNewestInvoices=\"false\""));
    QVERIFY(body.contains("PageIndex=\"1\""));
    QVERIFY(body.contains("PageSize=\"25\""));
    const QDate today = QDate::currentDate();
    QVERIFY2(body.contains((u"ExecutionStartDate>"_s + today.addDays(-1).toString(Qt::ISODate)
                 + u"T00:00:00"_s)
                               .toUtf8()),
        body.constData());
    // The odd .998 follows from the default. The dialog offers yesterday 23:59:59.999 as the end,
    // and one day less a millisecond is added: that gives today 23:59:59.998. A day typed as
    // midnight gets the same addition and ends at 23:59:59.999, as fetchRefusedOrCancelled checks.
    QVERIFY2(
        body.contains(
            (u"ExecutionEndDate>"_s + today.toString(Qt::ISODate) + u"T23:59:59.998"_s).toUtf8()),
        body.constData());

    // Stands in for the engine, which confirms an invoice once it has stored it. Fetching alone
    // does not write these rows.
    for (TEFFatura *f : std::as_const(got))
        QVERIFY(a.FaturaAlindi(*f));
    QCOMPARE(
        c->scalar(u"SELECT COUNT(*) FROM EFATURA_LOG WHERE ISLEM = 'FaturaAlindi'"_s).toInt(), 3);
    // A new adapter, so nothing remembered by the first one can hide the invoices; the
    // FaturaAlindi rows in the database must do it.
    Adapter again;
    configure(again);
    TEFFaturaListesi second;
    again.FaturaAl(u"1234567890"_s, QString(), second, false);
    // The service still hands over all three and the adapter holds them, but the list for the
    // caller stays empty because the receipts filter them out.
    QCOMPARE(again.GelenFaturalar().size(), 3);
    QVERIFY(second.isEmpty());
    QCOMPARE(m_server.refusals(), QStringList());
}

void TestEfUyumSoft::fetchRefusedOrCancelled()
{
    QueryUi ui;
    UiReset uiReset(&ui);
    Adapter a;
    configure(a);
    auto kept = vp::test::makeEfSample(u"temel-satis-tl"_s);
    // The list holds a plain pointer to an invoice owned by kept, so kept must live as long as the
    // list is used. It serves as a marker for whether a fetch touched the list.
    TEFFaturaListesi list { kept.get() };

    // Cancelled in the dialog: nothing is asked.
    ui.accept = false;
    const qsizetype calls = m_server.calls().size();
    a.FaturaAl(QString(), QString(), list, false);
    QCOMPARE(m_server.calls().size(), calls);
    QCOMPARE(list.size(), 1);

    // A refusal is one line; the list stays as it was.
    ui.accept = true;
    m_server.setAnswerFor(
        u"GetInboxInvoices"_s, UyumSoftServer::Answer::Refusal, u"Oturum süresi doldu"_s);
    a.FaturaAl(QString(), QString(), list, false);
    QCOMPARE(progress(a).last(), u"Oturum süresi doldu"_s);
    // Compares the pointer, not just the size, so a list that was cleared and filled again would
    // be noticed.
    QCOMPARE(list, TEFFaturaListesi { kept.get() });

    // What the user typed is asked: a day picked without its time covers the whole day.
    m_server.setAnswerFor(u"GetInboxInvoices"_s, UyumSoftServer::Answer::Success);
    m_server.setIncoming({});
    // Keys are the property names, not the captions. Both days are given at midnight; the start
    // goes out unchanged and the end is moved to the last millisecond of 15 March.
    ui.typed = { { u"YeniIsaretiniKaldir"_s, false }, { u"SadeceYeniFaturalar"_s, true },
        { u"Baslangic"_s, QDateTime(QDate(2024, 3, 1), QTime(0, 0)) },
        { u"Bitis"_s, QDateTime(QDate(2024, 3, 15), QTime(0, 0)) },
        { u"FaturaNolari"_s, QStringList { u"DLG2024000000007"_s, u"DLG2024000000009"_s } },
        { u"SayfaNo"_s, 2 }, { u"SayfaSayisi"_s, 10 } };
    a.FaturaAl(QString(), QString(), list, false);
    ui.typed.clear();
    const QByteArray body = m_server.requestBodies().last();
    for (const QByteArray &part : { QByteArray("SetTaken=\"false\""),
             QByteArray("OnlyNewestInvoices=\"true\""), QByteArray("PageIndex=\"2\""),
             QByteArray("PageSize=\"10\""), QByteArray("ExecutionStartDate>2024-03-01T00:00:00"),
             QByteArray("ExecutionEndDate>2024-03-15T23:59:59.999"),
             QByteArray("string>DLG2024000000007</"), QByteArray("string>DLG2024000000009</") })
        QVERIFY2(body.contains(part), body.constData());
    // A successful fetch replaces the list, even with nothing. The marker is then put back so that
    // the failed call below has something it could wrongly remove.
    QVERIFY(list.isEmpty());
    list = { kept.get() };

    // A failed call reaches the engine.
    m_server.setAnswerFor(u"GetInboxInvoices"_s, UyumSoftServer::Answer::Http500);
    // A refusal by the service ended as a progress line, but a transport failure is thrown. The
    // list must be intact in both cases.
    QVERIFY_THROWS_EXCEPTION(vp::soap::SoapError, a.FaturaAl(QString(), QString(), list, false));
    QCOMPARE(list.size(), 1);
}

// 301 users in pages of 150 make three pages: pages 0 to 3 are asked, the fourth only to end the
// loop; users registered before the date are left out.
void TestEfUyumSoft::registeredUsers()
{
    QList<UyumSoftServer::User> users;
    for (int i = 0; i < 301; ++i) {
        // User 0 is registered one second before the limit passed below and is the one to be left
        // out, so 300 of the 301 remain.
        const QString created = i == 0 ? u"2015-02-28T23:59:59"_s : u"2015-03-01T10:00:00"_s;
        // Users 1 and 2 differ only in the case of "Kamu". The checks expect the first to be a
        // public body and the second not, so the comparison is case-sensitive.
        users << UyumSoftServer::User { u"%1"_s.arg(1000000000 + i),
            u"urn:mail:u%1@x.example"_s.arg(i), u"Firma %1"_s.arg(i),
            i == 1       ? u"Kamu"_s
                : i == 2 ? u"kamu"_s
                         : u"Ozel"_s,
            created };
    }
    m_server.setUsers(users);
    Adapter a;
    configure(a);
    // A leftover entry, to prove that the call empties the list before filling it.
    TEFKayitliKullaniciListesi list { TEFKayitliKullanici { u"eski"_s, {}, {}, {}, false } };
    const qsizetype calls = m_server.calls().size();
    a.KayitliKullanicilar(list, QDateTime(QDate(2015, 3, 1), QTime(0, 0)));
    QCOMPARE(m_server.calls().mid(calls), QStringList(4, u"GetEInvoiceUsers"_s));
    QCOMPARE(list.size(), 300);
    QCOMPARE(list.first().VergiTcKimlikNo, u"1000000001"_s);
    QVERIFY(list.first().KamuKurulusu);
    QVERIFY(!list[1].KamuKurulusu);
    // The time of day is dropped: 10:00 on 1 March becomes midnight. That equals the limit
    // exactly, and the user is kept, so the limit is inclusive.
    QCOMPARE(list.first().KayitZamani, QDateTime(QDate(2015, 3, 1), QTime(0, 0)));
    QCOMPARE(list.first().Etiket, u"urn:mail:u1@x.example"_s);
    QCOMPARE(list.first().Unvani, u"Firma 1"_s);
    QCOMPARE(list.last().VergiTcKimlikNo, u"1000000300"_s);
    // The counter shows the zero-based index of the last user read on each page: 149, then 299,
    // then 300 of 301. The fourth, empty page adds no line.
    QCOMPARE(progress(a),
        (QStringList { u"Kullanıcı listesi talep ediliyor..."_s,
            u"Toplam 150 adet kullanıcı bulundu"_s, u"**  149/301"_s,
            u"Toplam 150 adet kullanıcı bulundu"_s, u"**  299/301"_s,
            u"Toplam 1 adet kullanıcı bulundu"_s, u"**  300/301"_s }));
    QVERIFY(m_server.requestBodies().last().contains("PageIndex=\"3\""));
    QVERIFY(m_server.requestBodies().last().contains("PageSize=\"150\""));

    // An empty first page asks one page.
    m_server.setUsers({});
    const qsizetype before = m_server.calls().size();
    // A null date sets no limit. The list filled above must come back empty, and the first empty
    // page ends the loop after one call.
    a.KayitliKullanicilar(list, QDateTime());
    QCOMPARE(m_server.calls().size(), before + 1);
    QVERIFY(list.isEmpty());

    m_server.setRegistered({ u"9876543210"_s });
    QVERIFY(a.KayitliKullaniciMi(u"9876543210"_s));
    QVERIFY(!a.KayitliKullaniciMi(u"1111111111"_s));
}

void TestEfUyumSoft::registeredUserFailures()
{
    QList<UyumSoftServer::User> users;
    // 200 users make two pages. The faulty date is at index 160, the eleventh on the second page,
    // so the first page has been fully read when it turns up.
    for (int i = 0; i < 200; ++i)
        users << UyumSoftServer::User { u"%1"_s.arg(2000000000 + i), {}, {}, u"Ozel"_s,
            i == 160 ? u"01.03.2015"_s : u"2016-01-01T00:00:00"_s };
    m_server.setUsers(users);
    Adapter a;
    configure(a);
    TEFKayitliKullaniciListesi list;
    // A date the service should not send ends the list with its message; what was read stays.
    try {
        a.KayitliKullanicilar(list, QDateTime());
        QFAIL("a wrong date was read");
    } catch (const vp::EfError &e) {
        QVERIFY2(e.message().contains(u"01.03.2015"), qPrintable(e.message()));
    }
    // Users 0 to 159 came before the faulty one and stay in the list, so after an exception the
    // caller holds a partial list.
    QCOMPARE(list.size(), 160);

    m_server.setAnswerFor(
        u"GetEInvoiceUsers"_s, UyumSoftServer::Answer::Refusal, u"Yetkisiz kullanıcı"_s);
    try {
        a.KayitliKullanicilar(list, QDateTime());
        QFAIL("a refusal was taken as a list");
    } catch (const vp::EfError &e) {
        QCOMPARE(e.message(), u"Yetkisiz kullanıcı"_s);
    }
    // For a single number a refusal must be thrown as well; returning false would tell the user
    // that the company is not registered.
    m_server.setAnswerFor(
        u"IsEInvoiceUser"_s, UyumSoftServer::Answer::Refusal, u"Yetkisiz kullanıcı"_s);
    QVERIFY_THROWS_EXCEPTION(vp::EfError, a.KayitliKullaniciMi(u"9876543210"_s));
    m_server.setAnswerFor(u"IsEInvoiceUser"_s, UyumSoftServer::Answer::Success);
}

// In production an empty address is refused; the test endpoint is a setting taken in test mode.
void TestEfUyumSoft::addresses()
{
    // The adapters have to be registered before one can be made by name. The name is found in
    // lower case, while EntegratorAdi() returns the spelling for display.
    vp::registerIntegratorAdapters();
    std::unique_ptr<TEFaturaEntegratorBase> made = CreateIntegratorByName(u"uyumsoft"_s);
    QVERIFY(dynamic_cast<TEFaturaUyumSoft *>(made.get()));
    QCOMPARE(made->EntegratorAdi(), u"UyumSoft"_s);
    QVERIFY(made->TestGidenWsdl().isEmpty());
    QVERIFY(made->TestGelenKullaniciAdi().isEmpty());

    Adapter a;
    configure(a);
    // With TestMode off an empty address must not fall back to a test system. The send ends with
    // an error result and a log entry, and the server sees no call.
    a.WsdlAdres.clear();
    a.recordLog();
    const qsizetype calls = m_server.calls().size();
    auto f = waiting();
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.contains(u"Canlı kullanımda test sistemine gönderim yapılmaz"),
        qPrintable(result->HataMesaji));
    QCOMPARE(m_server.calls().size(), calls);
    QCOMPARE(a.logged.size(), 1);

    QVERIFY(a.testEndpoint().isEmpty());
    // The setting holds the bare host; the adapter adds the https scheme and the service path.
    // Without the setting the test endpoint is empty.
    a.settings.insert(TEFaturaUyumSoft::testSunucuKey(), u"efatura-test.example"_s);
    QCOMPARE(a.testEndpoint(), u"https://efatura-test.example/Services/Integration?wsdl"_s);
    a.TestMode = true;
    // The hash is read again for the next send, so replacing the host is enough. The failed
    // connection names its target, which shows that WsdlAdres was not used.
    a.settings.insert(TEFaturaUyumSoft::testSunucuKey(), u"127.0.0.1:1"_s);
    auto g = waiting();
    result = a.FaturaGonder(*g);
    // The test endpoint is the one asked (nothing listens there).
    QVERIFY2(result->HataMesaji.contains(u"127.0.0.1:1"), qPrintable(result->HataMesaji));

    // The parameters' defaults.
    TFaturaAlParams p;
    QCOMPARE(p.property("SayfaSayisi").toInt(), 25);
    QCOMPARE(p.property("YeniIsaretiniKaldir").toBool(), true);
    // The offered end is yesterday's last millisecond; the adapter moves it on by a day before
    // asking, which is how the default query comes to include today.
    QCOMPARE(p.Bitis, QDateTime(QDate::currentDate().addDays(-1), QTime(23, 59, 59, 999)));
}

// The integrator setting chooses the adapter; the controller's account and address reach every
// call, and the password is kept sealed.
void TestEfUyumSoft::fromTheControllerSettings()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    // The controller keeps its settings in these tables, so they must exist before it is created.
    vp::ensureTable(*c, vp::tables::config());
    vp::ensureTable(*c, vp::tables::sayaclar());
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    QTemporaryDir keys;
    // Puts the key that seals the password into a temporary folder for this run. It must be set
    // before Parola is stored, since storing is what seals it.
    vp::setEfSecretKeyFile(keys.filePath(u"efatura.key"_s));
    const QString ado = vp::test::efAdoFor(*db);
    std::unique_ptr<TEFaturaEntegrator> ctl(CreateEntegrator(
        nullptr, nullptr, u"CORVANAV4"_s, QString(), ado, nullptr, nullptr, u"-1"_s, u"Stok"_s));
    QVERIFY2(ctl, qPrintable(ui.messages.join(u'\n')));
    const QString section = TEFaturaEntegrator::section();
    // Stored through the controller as a user would save them, all as text. They must be in place
    // before SetupIntegrator reads them and builds the adapter.
    ctl->SetConfigValue(section, u"Entegrator Kullaniliyor"_s, u"1"_s);
    ctl->SetConfigValue(section, u"Entegrator Firmasi"_s, u"uyumsoft"_s);
    ctl->SetConfigValue(section, u"Entegrator Wsdl Adresi"_s, m_server.url());
    ctl->SetConfigValue(section, u"Kullanici Adi"_s, kUser);
    ctl->SetConfigValue(section, u"Parola"_s, kPassword);
    ctl->SetConfigValue(section, u"Baglanti timeout"_s, u"30000"_s);
    const QString stored
        = c->scalar(u"SELECT VALUESTR FROM CONFIG WHERE KEYNAME = ?"_s, { u"Parola"_s }).toString();
    // Read straight from the table, past the controller, which would hand back the plain password.
    // The prefix marks a sealed value.
    QVERIFY2(stored.startsWith(u"ENC1:"_s), qPrintable(stored));

    QVERIFY(ctl->SetupIntegrator(true));
    auto *a = dynamic_cast<TEFaturaUyumSoft *>(ctl->Entegrator());
    QVERIFY(a);
    QCOMPARE(ctl->EntegratorAdi(), u"UyumSoft"_s);
    auto f = waiting();
    // The server checks the credentials, so a successful send also proves that the sealed password
    // was opened again correctly, special characters included.
    auto result = a->FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    // No log connection was set by this test, so the row can only have arrived through the one the
    // controller set up from its ADO string.
    QCOMPARE(c->scalar(u"SELECT COUNT(*) FROM EFATURA_LOG WHERE UUID = ? AND DURUM = ?"_s,
                  { f->UUID(), u"Yüklendi"_s })
                 .toInt(),
        1);
}

// Every body the adapter sent, as the public description (made to follow the contract where the
// two differ) takes it.
void TestEfUyumSoft::requestsMatchThePublicDescription()
{
    const QList<QByteArray> bodies = m_server.requestBodies();
    // A lower bound that keeps the check from passing on an empty or nearly empty list.
    QVERIFY(bodies.size() >= 20);
    QTemporaryDir dir;
    QString why;
    const QString schema = vp::test::writeUyumSoftRequestSchema(dir.path(), &why);
    if (schema.isEmpty()) {
        // Where the schema cannot be written, a developer's machine skips the test with the
        // reason, but a CI run fails, so the check cannot drop out there unnoticed.
        if (qEnvironmentVariable("CI") == u"true")
            QFAIL(qPrintable(why));
        QSKIP(qPrintable(why));
    }
    const QString failed = vp::test::checkUyumSoftRequests(dir.path(), schema, bodies);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

QTEST_GUILESS_MAIN(TestEfUyumSoft)
#include "tst_efuyumsoft.moc"
