// The GİB integration adapter against a stand-in of the service on 127.0.0.1 that checks each
// package as the service does (digest, envelope, the official schemas and schematron): an
// invoice, a list and an answer sent; every kind of failure reaching the invoice as its error
// text, a progress line and a log row; the adapter chosen and fed by the controller's settings.
#include "core/tabledefs.h"
#include "efsamples.h"
#include "efvalidation.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/gib/tefaturaentegrasyon.h"
#include "einvoice/integrators/integratorframe.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/util/efutils.h"
#include "platform/sql/adoconnectionstring.h"
#include "platform/sql/sqlconnection.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/support/gibentegrasyonserver.h"
#include "tests/support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using vp::test::GibEntegrasyonServer;

namespace {

const QString kTargetNs = u"http://efatura.dalgapark.example/"_s;
const QString kAccessCode = u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"_s;

// The service signs each document in its extensions block before it checks it; a foreign
// element stands in for the signature.
QByteArray signedStandIn(const QByteArray &document)
{
    // The replacement is done on a copy, so the caller's bytes stay as received.
    QByteArray signedDoc = document;
    const QByteArray standIn = "<ext:ExtensionContent><sig:Signature "
                               "xmlns:sig=\"urn:test:signature\"/></ext:ExtensionContent>";
    // Both spellings of the empty element are handled because the replacement matches plain bytes.
    // The second pass cannot touch what the first one filled in, as the opening tag is then
    // followed by the signature and not by the closing tag.
    signedDoc.replace("<ext:ExtensionContent/>", standIn);
    signedDoc.replace("<ext:ExtensionContent></ext:ExtensionContent>", standIn);
    return signedDoc;
}

// An outgoing e-invoice waiting to be sent, with its own UUID.
std::unique_ptr<TEFFatura> waiting(const QString &sample = u"temel-satis-tl"_s)
{
    auto f = vp::test::makeEfSample(sample);
    f->Yon = TEFaturaYon::GIDEN;
    f->Durum = TEFaturaDurum::efdrmBeklemede;
    // A new id for each call lets a test find its own package and its own log row, and lets
    // sendInvoice demand exactly one row for it.
    f->setUUID(vp::NewGuidString());
    f->GonderenFirma.PostaKutusu = u"urn:mail:defaultgb@dalgapark.example"_s;
    // An address the sample already brings is kept; the fixed one only fills a gap.
    if (f->AliciFirma.PostaKutusu.isEmpty())
        f->AliciFirma.PostaKutusu = u"urn:mail:defaultpk@alici.example"_s;
    return f;
}

// An adapter whose settings come from a hash in memory instead of the controller. The handler
// captures this object's address and looks the key up at each call, so a test may insert or remove
// settings after construction. A key that is not in the hash yields the default the caller passed.
class Adapter : public TEFaturaEntegrasyon
{
public:
    QHash<QString, QString> settings;
    Adapter()
    {
        OnReadSetting
            = [this](const QString &key, const QString &def) { return settings.value(key, def); };
    }
};

} // namespace

class TestEfEntegrasyon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void sendInvoice_data() { vp::test::engineRows("invoice"); }
    void sendInvoice();
    void failures_data();
    void failures();
    void batchGoesOnAfterAFailure();
    void sendList();
    void refusedList_data();
    void refusedList();
    void sendAnswer_data() { vp::test::engineRows("answer"); }
    void sendAnswer();
    void baseRefusalSendsNothing();
    void emptyAddressTakesTheLocalService();
    void registeredUsers();
    void fromTheControllerSettings_data() { vp::test::engineRows("controller"); }
    void fromTheControllerSettings();

private:
    void configure(Adapter &a);
    QString check(const QByteArray &envelope);
    // An adapter that has opened no progress dialog gives an empty list, so first() and last() may
    // only be taken after a call that writes a line.
    QStringList progress(const TEFaturaEntegratorBase &a) const
    {
        return a.ProgressDialog() ? a.ProgressDialog()->flattened() : QStringList();
    }

    vp::test::EfPackages m_packages;
    QTemporaryDir m_folder;
    // Declared after the packages and the folder, so it is destroyed before them; its checker
    // calls back into this object and uses the packages.
    std::unique_ptr<GibEntegrasyonServer> m_server;
    // Numbers the files that check() writes, so that each envelope has a file of its own:
    // received-1.xml, received-2.xml and so on.
    int m_checked = 0;
};

void TestEfEntegrasyon::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // Set before any adapter runs, because sendInvoice later looks for the request and answer
    // copies under this folder.
    vp::setEfProgramFolder(m_folder.path());
    QString why;
    if (!m_packages.prepare(&why)) {
        // On the CI machine missing packages are a failure, so the checks cannot drop out
        // unnoticed. Elsewhere the skip, coming from initTestCase, makes Qt Test pass over the
        // whole class.
        if (qEnvironmentVariable("CI") == u"true")
            QFAIL(qPrintable(why));
        QSKIP(qPrintable(u"the official checks cannot run: "_s + why));
    }
    m_server = std::make_unique<GibEntegrasyonServer>(
        kTargetNs, TEFaturaEntegrasyon::gibNamespaceDefault(), kAccessCode);
    // The checker is in place before the server starts, so no request can arrive without it.
    m_server->setChecker([this](const QByteArray &envelope) { return check(envelope); });
    QVERIFY(m_server->start());
}

// Qt Test calls this before every test function and every data row. It puts back the checking
// mode, since failures() and sendList() leave the shared server in a failing one.
void TestEfEntegrasyon::init()
{
    if (m_server)
        m_server->setMode(GibEntegrasyonServer::Mode::Check);
}

// The envelope schemas with the package schema (which take each document against its UBL-TR
// schema), then the schematron over the envelope and its documents.
QString TestEfEntegrasyon::check(const QByteArray &envelope)
{
    const QString file = m_packages.workFolder() + u"/received-%1.xml"_s.arg(++m_checked);
    QFile out(file);
    // A file that cannot be written counts as a refusal, so an envelope that was not checked is
    // not taken for a good one.
    if (!out.open(QIODevice::WriteOnly) || out.write(signedStandIn(envelope)) < 0)
        return u"cannot keep "_s + file;
    // Closing flushes the data; the checks below open the file by its name and would otherwise see
    // it incomplete.
    out.close();
    const vp::test::CheckResult xsd
        = m_packages.checkXsd(file, m_packages.schemaFile(u"PackageProxy_1_2.xsd"_s));
    // A document that breaks the schema is refused here, and the schematron is not run on it.
    if (!xsd.passed)
        return u"Şema hatası: "_s + xsd.output.trimmed();
    const vp::test::CheckResult sch = m_packages.checkSchematron(file);
    // A schematron that did not run is refused just like one that found errors. The prefix of this
    // text is what failures() and batchGoesOnAfterAFailure() look for in the invoice's error.
    if (!sch.ran || !sch.passed)
        return u"Şematron hatası: "_s + sch.output.trimmed();
    return {};
}

void TestEfEntegrasyon::configure(Adapter &a)
{
    a.WsdlAdres = m_server->wsdlUrl();
    // The service's checks run the official schematron, which takes seconds on a loaded machine.
    a.Timeout = 180000;
    a.settings.insert(TEFaturaEntegrasyon::erisimKoduKey(), kAccessCode);
    a.settings.insert(TEFaturaEntegrasyon::hedefNamespaceKey(), kTargetNs);
}

void TestEfEntegrasyon::sendInvoice()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    // The connections are set on the class and not on one adapter, so they are given before the
    // adapter is built. The log row read at the end of the test comes through the same connection.
    TEFaturaEntegratorBase::SetLogConnection(c.get());
    TEFaturaEntegratorBase::SetConnections(nullptr, c.get());

    Adapter a;
    configure(a);
    auto f = waiting();
    const QString uuid = f->UUID();
    const int before = int(m_server->received().size());
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    // For a single invoice the reference is the invoice's own UUID, which also names the package,
    // its one entry and the envelope. An answer and a list get a new id instead.
    QCOMPARE(result->ReferansNo, uuid);

    const QList<GibEntegrasyonServer::Received> got = m_server->received();
    QCOMPARE(got.size(), before + 1);
    const GibEntegrasyonServer::Received &r = got.last();
    QVERIFY2(r.refusal.isEmpty(), qPrintable(r.refusal));
    QCOMPARE(r.soapAction, kTargetNs + u"BelgeGonder"_s);
    QCOMPARE(r.accessCode, kAccessCode);
    QCOMPARE(r.fileName, uuid + u".zip"_s);
    QCOMPARE(r.entryNames, QStringList { uuid + u".xml"_s });
    QCOMPARE(r.contentType, u"application/x-zip-compressed"_s);
    // Only the received digest is lowered, so the adapter may send its hexadecimal digits in
    // either case.
    QCOMPARE(r.hash.toLower(), r.computedHash);
    QCOMPARE(r.instanceIdentifier, uuid);
    QCOMPARE(r.elementType, u"INVOICE"_s);
    QCOMPARE(r.envelopeType, u"SENDERENVELOPE"_s);
    QCOMPARE(r.documentUuids, QStringList { uuid });

    // The whole list is compared, so an extra line fails as well: one line on starting an invoice
    // and one with its outcome.
    QCOMPARE(
        progress(a), (QStringList { f->EFaturaNo + u" gönderiliyor..."_s, u"  (Gönderildi)"_s }));
    // The request copy hides the access code; the answer copy is kept under the display name.
    const QString folder = m_folder.path() + u"/Actions_EFatura/"_s;
    QFile copy(folder + u"BelgeGonder_gonderim.xml"_s);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    const QByteArray copied = copy.readAll();
    // Finding a known element first shows that the copy holds the real request; without it an
    // empty file would pass the check for the missing access code.
    QVERIFY(copied.contains("hashCode"));
    QVERIFY(!copied.contains(kAccessCode.toUtf8()));
    QVERIFY(QFile::exists(folder + u"GİB Entegrasyon_BelgeGonder_cevap.xml"_s));
    // No package is left behind in the temporary folder.
    QDir temp(vp::efTempFolder());
    QVERIFY2(temp.entryList({ u"*.zip"_s }, QDir::Files).isEmpty(),
        qPrintable(temp.entryList().join(u' ')));

    QSqlQuery &q = c->query(u"SELECT EFATNO, UUID, DURUM, ISLEM, HATAMESAJI, ACIKLAMA FROM "
                            u"EFATURA_LOG WHERE UUID = ?"_s,
        { uuid });
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), f->EFaturaNo);
    QCOMPARE(q.value(2).toString(), u"Yüklendi"_s);
    QCOMPARE(q.value(3).toString(), u"FaturaGonder"_s);
    // A null QString equals an empty one, so the column may hold either NULL or an empty text.
    QCOMPARE(q.value(4).toString(), QString());
    QCOMPARE(q.value(5).toString(), uuid);
    // A second row for the same UUID would mean that one send was logged twice.
    QVERIFY(!q.next());
}

void TestEfEntegrasyon::failures_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("error");
    using M = GibEntegrasyonServer::Mode;
    QTest::newRow("fault") << int(M::Fault) << QString() << u"Kuyruk dolu"_s;
    QTest::newRow("HTTP 500") << int(M::Http500) << QString() << u"HTTP 500"_s;
    QTest::newRow("empty answer") << int(M::Empty) << QString() << u"SOAP zarfı değil"_s;
    QTest::newRow("silence") << int(M::Silence) << QString() << u"Zaman aşımı"_s;
    QTest::newRow("wrong access code") << int(M::Check) << u"code"_s << u"Erişim kodu geçersiz."_s;
    QTest::newRow("no access code")
        << int(M::Check) << u"no code"_s << u"GİB Entegrasyon erişim kodu tanımlı değil"_s;
    QTest::newRow("schematron error") << int(M::Check) << u"number"_s << u"Şematron hatası"_s;
    // Nothing is expected to listen on port 1, so the connection itself fails, and the error must
    // name the address that was tried.
    QTest::newRow("unreachable") << int(M::Check) << u"address"_s << u"127.0.0.1:1"_s;
}

// Whatever the cause, the outcome has one shape: a result that is not null, carries the error and
// still has the invoice's UUID as its reference, then one progress line and one log record with
// the same text.
void TestEfEntegrasyon::failures()
{
    QFETCH(int, mode);
    QFETCH(QString, change);
    QFETCH(QString, error);
    m_server->setMode(GibEntegrasyonServer::Mode(mode), u"Kuyruk dolu"_s);
    Adapter a;
    configure(a);
    // Only the silent row waits for its timeout to run out, so 1.5 seconds keeps it short. The
    // other rows keep the long limit, because the schematron row needs the time for the real
    // check.
    if (GibEntegrasyonServer::Mode(mode) == GibEntegrasyonServer::Mode::Silence)
        a.Timeout = 1500;
    QList<TEFLogInfo> logged;
    // The records are caught in memory here, so these rows need no database.
    a.OnLog = [&logged](const TEFLogInfo &info) { logged.append(info); };
    if (change == u"code")
        a.settings.insert(
            TEFaturaEntegrasyon::erisimKoduKey(), u"{00000000-0000-0000-0000-0000000000AA}"_s);
    else if (change == u"no code")
        a.settings.remove(TEFaturaEntegrasyon::erisimKoduKey());
    else if (change == u"address")
        a.WsdlAdres = u"http://127.0.0.1:1/EFatura.asmx?WSDL"_s;
    auto f = waiting();
    // The envelope still passes the schemas with this invoice number, and the refusal comes from
    // the schematron, as the expected text shows.
    if (change == u"number")
        f->EFaturaNo = u"DLG24-1"_s;
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    // Only a part is compared, because the rest of the message may come from the network layer or
    // the schematron's output.
    QVERIFY2(result->HataMesaji.contains(error), qPrintable(result->HataMesaji));
    QCOMPARE(result->ReferansNo, f->UUID());
    QCOMPARE(progress(a).last(), u"  Hata :"_s + result->HataMesaji);
    QCOMPARE(logged.size(), 1);
    QCOMPARE(logged.first().Durum, u"Hata Olustu"_s);
    QCOMPARE(logged.first().Islem, u"FaturaGonder"_s);
    QCOMPARE(logged.first().HataMesaji, result->HataMesaji);
    // A failed send leaves the invoice as it was, waiting to be sent again.
    QCOMPARE(f->Durum, TEFaturaDurum::efdrmBeklemede);
}

// One adapter sends three invoices of which the middle one is refused. The failure must stay with
// its own result and not stop or mark the third.
void TestEfEntegrasyon::batchGoesOnAfterAFailure()
{
    Adapter a;
    configure(a);
    std::vector<std::unique_ptr<TEFFatura>> batch;
    for (int i = 0; i < 3; ++i)
        batch.push_back(waiting());
    batch[1]->EFaturaNo = u"DLG24-2"_s;
    QStringList errors;
    for (auto &f : batch) {
        auto result = a.FaturaGonder(*f);
        QVERIFY(result);
        errors << result->HataMesaji;
    }
    QVERIFY(errors[0].isEmpty());
    QVERIFY2(errors[1].contains(u"Şematron hatası"), qPrintable(errors[1]));
    QVERIFY(errors[2].isEmpty());
    const QStringList lines = progress(a);
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[3], u"  Hata :"_s + errors[1]);
    QCOMPARE(lines[5], u"  (Gönderildi)"_s);
}

void TestEfEntegrasyon::sendList()
{
    Adapter a;
    configure(a);
    // The list holds plain pointers, so the invoices are owned here and must outlive the call.
    std::vector<std::unique_ptr<TEFFatura>> owned;
    owned.push_back(waiting());
    owned.push_back(waiting(u"ticari-satis-usd"_s));
    TEFFaturaListesi list { owned[0].get(), owned[1].get() };
    QList<TEFLogInfo> logged;
    a.OnLog = [&logged](const TEFLogInfo &info) { logged.append(info); };
    const int before = int(m_server->received().size());
    a.TopluFaturaGonder(list);
    const QList<GibEntegrasyonServer::Received> got = m_server->received();
    QCOMPARE(got.size(), before + 1);
    const GibEntegrasyonServer::Received &r = got.last();
    QVERIFY2(r.refusal.isEmpty(), qPrintable(r.refusal));
    // One envelope of its own id holding both invoices as elements of its list.
    QCOMPARE(r.instanceIdentifier.size(), 36);
    QCOMPARE(r.fileName, r.instanceIdentifier + u".zip"_s);
    QCOMPARE(r.elementCount, 2);
    QCOMPARE(r.elements, (QStringList { u"Invoice"_s, u"Invoice"_s }));
    // The order of the list is kept in the envelope.
    QCOMPARE(r.documentUuids, (QStringList { owned[0]->UUID(), owned[1]->UUID() }));
    QCOMPARE(progress(a),
        (QStringList { r.instanceIdentifier + u"Zarf Oluşturuldu."_s,
            owned[0]->EFaturaNo + u" gönderilebilir..."_s,
            owned[1]->EFaturaNo + u" gönderilebilir..."_s, u"  (Gönderildi)"_s }));
    // Unlike FaturaGonder, sending a list raises no log record, neither here nor in the failing
    // send below.
    QVERIFY(logged.isEmpty());

    // A list the service does not take is told in the progress dialog only.
    m_server->setMode(GibEntegrasyonServer::Mode::Fault, u"Kuyruk dolu"_s);
    // A new adapter starts with an empty progress list, so its last line can only come from this
    // send. It takes over the same log handler, so a record from either send would land in the
    // same list.
    Adapter again;
    configure(again);
    again.OnLog = a.OnLog;
    auto third = waiting();
    TEFFaturaListesi one { third.get() };
    again.TopluFaturaGonder(one);
    QCOMPARE(progress(again).last(), u"  Hata :Kuyruk dolu"_s);
    QVERIFY(logged.isEmpty());
}

void TestEfEntegrasyon::refusedList_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line");
    // The text starts with a space because the test puts the invoice number in front of it.
    QTest::newRow("already sent") << u"sent"_s << u" zaten gönderilmiş görünüyor."_s;
    QTest::newRow("incoming") << u"incoming"_s << u" giden fatura olmadığından gönderilemez."_s;
}

// One unfit invoice refuses the whole list: the good one stands first, yet nothing may reach the
// service.
void TestEfEntegrasyon::refusedList()
{
    QFETCH(QString, kind);
    QFETCH(QString, line);
    Adapter a;
    configure(a);
    auto good = waiting();
    auto bad = waiting(u"ticari-satis-usd"_s);
    if (kind == u"sent")
        bad->Durum = TEFaturaDurum::efdrmGönderildi;
    else
        bad->Yon = TEFaturaYon::GELEN;
    TEFFaturaListesi list { good.get(), bad.get() };
    const int before = int(m_server->received().size());
    QVERIFY_THROWS_EXCEPTION(vp::EfError, a.TopluFaturaGonder(list));
    // The macro above catches the exception itself, so the list is sent a second time to read its
    // message. The count below therefore covers both attempts.
    try {
        a.TopluFaturaGonder(list);
    } catch (const vp::EfError &e) {
        QCOMPARE(e.message(), u"Gönderimde hata oluştu. Lütfen her bir koşulu denetleyin."_s);
    }
    QCOMPARE(m_server->received().size(), before);
    QVERIFY(progress(a).contains(bad->EFaturaNo + line));
    // An empty list sends nothing and says nothing.
    TEFFaturaListesi none;
    Adapter quiet;
    configure(quiet);
    quiet.TopluFaturaGonder(none);
    QCOMPARE(m_server->received().size(), before);
    QVERIFY(!quiet.ProgressDialog());
}

void TestEfEntegrasyon::sendAnswer()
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
    // For an answer the roles turn: the buyer, AliciFirma, sends and the seller receives. That is
    // why the buyer's address is the one looked for in the envelope's identifier below.
    auto f = vp::test::makeEfAnsweredSample(TEFUygulamaYaniti::KABUL);
    // A purchase as the host records it: the kind of invoice the base lets one answer.
    f->FaturaTipi = TEFFaturaTip::ALIS;
    f->AliciFirma.PostaKutusu = u"urn:mail:defaultpk@dalgapark.example"_s;
    f->GonderenFirma.PostaKutusu = u"urn:mail:defaultgb@egetur.example"_s;
    const int before = int(m_server->received().size());
    auto result = a.FaturaCevap(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    const QList<GibEntegrasyonServer::Received> got = m_server->received();
    QCOMPARE(got.size(), before + 1);
    const GibEntegrasyonServer::Received &r = got.last();
    QVERIFY2(r.refusal.isEmpty(), qPrintable(r.refusal));
    QCOMPARE(r.elementType, u"APPLICATIONRESPONSE"_s);
    QCOMPARE(r.envelopeType, u"POSTBOXENVELOPE"_s);
    // The answer travels in an envelope of its own: a new id without braces, not the invoice's.
    QCOMPARE(result->ReferansNo, r.instanceIdentifier);
    QVERIFY(r.instanceIdentifier != f->UUID());
    QCOMPARE(r.instanceIdentifier.size(), 36);
    QVERIFY(!r.instanceIdentifier.contains(u'{'));
    QCOMPARE(progress(a).last(), u"  (Gönderildi)"_s);
    // From the buyer who answers to the seller.
    QVERIFY(r.envelope.contains("<sh:Identifier>urn:mail:defaultpk@dalgapark.example"));

    // The log row is found by the invoice's UUID although the envelope has an id of its own, which
    // goes into ACIKLAMA. DURUM holds the answer given, not the "Yüklendi" of a sent invoice.
    QSqlQuery &q = c->query(
        u"SELECT DURUM, ISLEM, ACIKLAMA FROM EFATURA_LOG WHERE UUID = ?"_s, { f->UUID() });
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"KABUL"_s);
    QCOMPARE(q.value(1).toString(), u"FaturaCevap"_s);
    QCOMPARE(q.value(2).toString(), r.instanceIdentifier);
}

// A refusal before sending gives a null result, unlike a failed send, which gives a result with an
// error text. Callers have to tell the two apart. Neither the service nor the log sees such a
// call; the reason stands in the progress dialog only.
void TestEfEntegrasyon::baseRefusalSendsNothing()
{
    Adapter a;
    configure(a);
    QList<TEFLogInfo> logged;
    a.OnLog = [&logged](const TEFLogInfo &info) { logged.append(info); };
    auto sent = waiting();
    sent->Durum = TEFaturaDurum::efdrmGönderildi;
    auto unanswered = vp::test::makeEfAnsweredSample(TEFUygulamaYaniti::CEVAPSIZ);
    const int before = int(m_server->received().size());
    QVERIFY(!a.FaturaGonder(*sent));
    QVERIFY(!a.FaturaCevap(*unanswered));
    QCOMPARE(m_server->received().size(), before);
    QVERIFY(logged.isEmpty());
    QCOMPARE(progress(a).first(), sent->EFaturaNo + u" zaten gönderilmiş görünüyor."_s);
}

void TestEfEntegrasyon::emptyAddressTakesTheLocalService()
{
    Adapter a;
    configure(a);
    a.WsdlAdres.clear();
    a.settings.insert(TEFaturaEntegrasyon::yerelServisKey(), m_server->wsdlUrl());
    auto f = waiting();
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    QCOMPARE(m_server->received().last().instanceIdentifier, f->UUID());
    // Without a setting the built-in location is the service on this computer.
    Adapter plain;
    // This adapter has no settings, so its handler hands back the default it is given, and the
    // comparison pins the built-in address.
    QCOMPARE(plain.ReadSetting(
                 TEFaturaEntegrasyon::yerelServisKey(), TEFaturaEntegrasyon::yerelServisDefault()),
        u"http://localhost:26631/EFatura.asmx?WSDL"_s);
}

// The adapter is not configured, as no service is needed. The caller's list keeps its single
// entry, and even a tax number standing in that list is not reported as registered; the dialog
// gets a line about it instead.
void TestEfEntegrasyon::registeredUsers()
{
    Adapter a;
    TEFKayitliKullaniciListesi list { TEFKayitliKullanici {
        u"1234567890"_s, u"Kayıtlı"_s, u"urn:mail:a@b.example"_s, QDateTime(), false } };
    a.KayitliKullanicilar(list, QDateTime::currentDateTime());
    QCOMPARE(list.size(), 1);
    QVERIFY(!a.KayitliKullaniciMi(u"1234567890"_s));
    QVERIFY(progress(a).first().startsWith(u"1234567890 için"_s));
}

// The same send as in sendInvoice, but with the settings stored in the database by the controller,
// which then picks and feeds the adapter itself.
void TestEfEntegrasyon::fromTheControllerSettings()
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
    // The key file lies in a temporary folder of this test and is set before the controller seals
    // the access code.
    vp::setEfSecretKeyFile(keys.filePath(u"efatura.key"_s));
    const QString ado = vp::test::efAdoFor(*db);
    std::unique_ptr<TEFaturaEntegrator> ctl(CreateEntegrator(
        nullptr, nullptr, u"CORVANAV4"_s, QString(), ado, nullptr, nullptr, u"-1"_s, u"Stok"_s));
    // If no controller is made, the messages it showed are the only hint of the reason, so they
    // are printed.
    QVERIFY2(ctl, qPrintable(ui.messages.join(u'\n')));
    const QString section = TEFaturaEntegrator::section();
    ctl->SetConfigValue(section, u"Entegrator Kullaniliyor"_s, u"1"_s);
    // This value selects the adapter; the cast and the display name checked below prove which one
    // was built.
    ctl->SetConfigValue(section, u"Entegrator Firmasi"_s, u"entegrasyon"_s);
    ctl->SetConfigValue(section, u"Entegrator Wsdl Adresi"_s, m_server->wsdlUrl());
    ctl->SetConfigValue(section, u"Baglanti timeout"_s, u"180000"_s);
    ctl->SetConfigValue(section, TEFaturaEntegrasyon::erisimKoduKey(), kAccessCode);
    ctl->SetConfigValue(section, TEFaturaEntegrasyon::hedefNamespaceKey(), kTargetNs);
    // The access code is kept sealed like the passwords.
    const QString stored = c->scalar(u"SELECT VALUESTR FROM CONFIG WHERE KEYNAME = ?"_s,
                                { TEFaturaEntegrasyon::erisimKoduKey() })
                               .toString();
    QVERIFY2(stored.startsWith(u"ENC1:"_s), qPrintable(stored));
    QVERIFY(!stored.contains(kAccessCode));

    // Comes after all the settings are written, so that the adapter is set up from them.
    QVERIFY(ctl->SetupIntegrator(true));
    auto *a = dynamic_cast<TEFaturaEntegrasyon *>(ctl->Entegrator());
    QVERIFY(a);
    QCOMPARE(ctl->EntegratorAdi(), u"GİB Entegrasyon"_s);
    QCOMPARE(a->ReadSetting(TEFaturaEntegrasyon::erisimKoduKey()), kAccessCode);
    auto f = waiting();
    auto result = a->FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    QCOMPARE(m_server->received().last().accessCode, kAccessCode);
    // A setting the adapter read for the first time is written with its default.
    QCOMPARE(ctl->GetConfigValue(section, TEFaturaEntegrasyon::gibNamespaceKey()),
        TEFaturaEntegrasyon::gibNamespaceDefault());
    QCOMPARE(c->scalar(u"SELECT COUNT(*) FROM EFATURA_LOG WHERE UUID = ? AND DURUM = ?"_s,
                  { f->UUID(), u"Yüklendi"_s })
                 .toInt(),
        1);
}

// Runs on a QCoreApplication without a GUI, so nothing used here may need a widget. The moc file
// is included below because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestEfEntegrasyon)
#include "tst_efentegrasyon.moc"
