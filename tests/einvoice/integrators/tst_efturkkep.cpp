// The TürkKEP adapter against a stand-in of its service on 127.0.0.1: one login for several
// calls, a new login after the service dropped the session, no token or password in any copy,
// the money of each sent invoice checked by the service, every kind of failure reaching the
// invoice, the states of the status queries, the fetch, the answer, the cancel and the users.
#include "core/tabledefs.h"
#include "efsamples.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/turkkep/tefaturaturkkep.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/util/efutils.h"
#include "platform/sql/adoconnectionstring.h"
#include "platform/sql/sqlconnection.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/support/testdatabase.h"
#include "tests/support/turkkepserver.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using vp::test::TurkKepServer;

namespace {

// The server and the adapter are both given these three values, so a login succeeds when the
// adapter passes them on unchanged. The password is also the text searched for in copies, progress
// lines and log rows.
const QString kNs = u"http://entegrasyon.turkkep.example/"_s;
const QString kUser = u"dalgapark"_s;
const QString kPassword = u"Gizli-Parola-77"_s;

class Adapter : public TEFaturaTurkKEP
{
public:
    // Read each time the adapter asks for a setting, so configure() can fill it after
    // construction. A missing key falls back to the default the adapter passes in.
    QHash<QString, QString> settings;
    Adapter()
    {
        OnReadSetting
            = [this](const QString &key, const QString &def) { return settings.value(key, def); };
    }
};

// Takes the place of the query dialog that FaturaAl() opens. It notes the start number the adapter
// proposes and answers as if the user had pressed OK or Cancel.
class QueryUi : public vp::EfEngineUi
{
public:
    bool accept = true;
    // Stays -1 as long as the dialog has not been asked for, which sets that case apart from a
    // proposed number.
    int baslangicNo = -1;
    bool editQueryParams(QObject &params) override
    {
        baslangicNo = params.property("BaslangicNo").toInt();
        return accept;
    }
};

// Clears the global pointer to the test's dialog even when a failed QVERIFY returns early from the
// function.
struct UiReset
{
    ~UiReset() { vp::setEfEngineUi(nullptr); }
};

std::unique_ptr<TEFFatura> waiting()
{
    auto f = vp::test::makeEfSample(u"ticari-satis-usd"_s);
    f->AddFaturaDetay(vp::test::efSampleLine(u"Yiyecek"_s, 3, 10, 27, 10));
    vp::test::efSampleTotal(*f);
    f->Yon = TEFaturaYon::GIDEN;
    f->Durum = TEFaturaDurum::efdrmBeklemede;
    // The buyer's mailbox is what the send passes on as receiverAlias; sessionAndSend() checks it.
    f->AliciFirma.PostaKutusu = u"urn:mail:defaultpk@alici.example"_s;
    f->setUUID(vp::NewGuidString());
    return f;
}

QStringList progress(const TEFaturaEntegratorBase &a)
{
    return a.ProgressDialog() ? a.ProgressDialog()->flattened() : QStringList();
}

// Every copy the adapter left in Actions_EFatura.
QByteArrayList copies(const QString &folder)
{
    QByteArrayList out;
    // A folder that does not exist gives an empty list rather than an error, so a caller has to
    // check that there are files before trusting a search through them.
    const QDir dir(folder + u"/Actions_EFatura"_s);
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out << f.readAll();
    }
    return out;
}

} // namespace

class TestEfTurkKep : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // Qt Test calls this first and runs the test once per row, here once per database engine. The
    // name given only labels the rows.
    void sessionAndSend_data() { vp::test::engineRows("send"); }
    void sessionAndSend();
    void sendFailures_data();
    void sendFailures();
    void objectFormat();
    void outgoingStatus_data();
    void outgoingStatus();
    void incoming_data() { vp::test::engineRows("incoming"); }
    void incoming();
    void archiveCancel_data() { vp::test::engineRows("cancel"); }
    void archiveCancel();
    void registeredUsers();
    void addresses();
    void fromTheControllerSettings_data() { vp::test::engineRows("controller"); }
    void fromTheControllerSettings();

private:
    // The token is held by the adapter, so a test that starts with a new Adapter also starts with
    // a login. The namespace has to be the one the server was built with.
    void configure(Adapter &a) const
    {
        a.WsdlAdres = m_server->url();
        a.UserName = kUser;
        a.Password = kPassword;
        a.VKN_TCKN = u"1234567890"_s;
        a.Timeout = 60000;
        a.settings.insert(TEFaturaTurkKEP::namespaceKey(), kNs);
    }
    // Counts over the whole run, as the server keeps its calls between tests. Use it as a
    // difference: take the count before a step and compare after it.
    int callsOf(const QString &op) const
    {
        int n = 0;
        for (const TurkKepServer::Call &c : m_server->calls())
            n += c.operation == op;
        return n;
    }

    QTemporaryDir m_folder;
    // One server serves all tests, so its calls, logins and sent invoices accumulate. Tests look
    // at the last entry or at the change in a count.
    std::unique_ptr<TurkKepServer> m_server;
};

void TestEfTurkKep::initTestCase()
{
    QVERIFY(m_folder.isValid());
    vp::setEfProgramFolder(m_folder.path());
    m_server = std::make_unique<TurkKepServer>(kNs, kUser, kPassword);
    QVERIFY(m_server->start());
}

void TestEfTurkKep::init()
{
    m_server->setMode(TurkKepServer::Mode::Accept);
    // The empty login is a switch of its own, apart from the mode. Without this line the "empty
    // token" row would leave every later login without a token.
    m_server->setEmptyLogin(false);
}

void TestEfTurkKep::sessionAndSend()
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
    // With this flag on, the invoice goes out as a UBL document through UBLFaturaGonder;
    // objectFormat() turns it off to test the other form.
    QVERIFY(a.XMLveUBL_TRCiftDestek);
    QCOMPARE(a.EntegratorAdi(), u"TurkKEP"_s);
    const int logins = m_server->logins();
    auto first = waiting();
    auto second = waiting();
    // A value of 2 sends the invoice as an e-archive one, and MAIL becomes send method 2. The
    // first invoice keeps the sample's values and goes with isEArchiveInvoice false and method 1.
    second->EDevletDurum = 2;
    second->IletimYontemi = u"MAIL"_s;
    const auto r1 = a.FaturaGonder(*first);
    const auto r2 = a.FaturaGonder(*second);
    QVERIFY(r1 && r2);
    QVERIFY2(r1->HataMesaji.isEmpty(), qPrintable(r1->HataMesaji));
    QVERIFY2(r2->HataMesaji.isEmpty(), qPrintable(r2->HataMesaji));
    QVERIFY2(m_server->refusals().isEmpty(), qPrintable(m_server->refusals().join(u'\n')));
    // One login serves both sends.
    QCOMPARE(m_server->logins(), logins + 1);
    const QString token = a.Token();
    QVERIFY(!token.isEmpty());
    const QList<TurkKepServer::Stored> sent = m_server->sent();
    QCOMPARE(r2->ReferansNo, QString::number(sent.last().id));
    QCOMPARE(sent.last().uuid, second->UUID());
    const QList<TurkKepServer::Call> calls = m_server->calls();
    // The only login comes before the first send, so the last two calls are the two sends in their
    // order.
    const TurkKepServer::Call &plain = calls.at(calls.size() - 2);
    const TurkKepServer::Call &archive = calls.last();
    QCOMPARE(archive.soapAction, kNs + u"UBLFaturaGonder"_s);
    QCOMPARE(plain.params.value(u"isEArchiveInvoice"_s), u"false"_s);
    QCOMPARE(plain.params.value(u"eArchiveSendMethod"_s), u"1"_s);
    QCOMPARE(archive.params.value(u"isEArchiveInvoice"_s), u"true"_s);
    QCOMPARE(archive.params.value(u"eArchiveSendMethod"_s), u"2"_s);
    QCOMPARE(archive.params.value(u"isDraft"_s), u"false"_s);
    QCOMPARE(archive.params.value(u"receiverAlias"_s), u"urn:mail:defaultpk@alici.example"_s);
    // The request carries the very token the adapter holds, so the searches for a leaked token
    // further down look for the right text.
    QCOMPARE(archive.params.value(u"token"_s), token);

    // The service drops the session: the send that meets it fails and is not repeated, the next
    // one logs in again first.
    m_server->expireSessions();
    auto third = waiting();
    const auto r3 = a.FaturaGonder(*third);
    QVERIFY(r3->HataMesaji.contains(TurkKepServer::expiredText()));
    QVERIFY(r3->ReferansNo.isEmpty());
    // Dropping the token is what makes the next call log in. Had the adapter kept it, each later
    // send would meet the same expired session.
    QVERIFY(a.Token().isEmpty());
    QCOMPARE(progress(a).last(), u"  Hata:"_s + r3->HataMesaji);
    // Counted after the failed third send, so the check below covers the fourth alone: one login
    // and then one post.
    const int sends = callsOf(u"UBLFaturaGonder"_s);
    auto fourth = waiting();
    const auto r4 = a.FaturaGonder(*fourth);
    QVERIFY2(r4->HataMesaji.isEmpty(), qPrintable(r4->HataMesaji));
    // Two logins in all since the start: one before the first send and one before the fourth. The
    // third made none.
    QCOMPARE(m_server->logins(), logins + 2);
    QCOMPARE(callsOf(u"UBLFaturaGonder"_s), sends + 1);
    // The new token must not be empty for the searches below to work: every string contains the
    // empty string, so they would report a leak in each line.
    QVERIFY(a.Token() != token && !a.Token().isEmpty());

    // No copy, progress line or log row shows a token or the password.
    for (const QString &line : progress(a))
        QVERIFY(!line.contains(token) && !line.contains(a.Token()) && !line.contains(kPassword));
    // All columns of all rows are searched, so a secret in any field shows up, not only in the
    // message columns.
    QSqlQuery &all = c->query(u"SELECT * FROM EFATURA_LOG"_s, {});
    while (all.next()) {
        for (int i = 0; i < all.record().count(); ++i) {
            const QString v = all.value(i).toString();
            QVERIFY(!v.contains(token) && !v.contains(a.Token()) && !v.contains(kPassword));
        }
    }
    const QByteArrayList files = copies(m_folder.path());
    // Without this check the loop below would pass with nothing to look at.
    QVERIFY(!files.isEmpty());
    // The folder is shared by the whole class, so copies left by earlier tests are searched as
    // well.
    for (const QByteArray &text : files) {
        QVERIFY(!text.contains(token.toUtf8()));
        QVERIFY(!text.contains(a.Token().toUtf8()));
        QVERIFY(!text.contains(kPassword.toUtf8()));
    }

    // One send that worked and one that met the expired session. Each must have left a single row,
    // with either a reference or an error text.
    for (const auto &[f, ref, error] : { std::tuple { first.get(), r1->ReferansNo, QString() },
             std::tuple { third.get(), QString(), r3->HataMesaji } }) {
        QSqlQuery &q = c->query(
            u"SELECT ISLEM, HATAMESAJI, ACIKLAMA FROM EFATURA_LOG WHERE UUID = ?"_s, { f->UUID() });
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), u"FaturaGonder"_s);
        QCOMPARE(q.value(1).toString(), error);
        // The failed send has no reference to compare, so its description column is left
        // unchecked.
        if (!ref.isEmpty())
            QCOMPARE(q.value(2).toString(), ref);
        QVERIFY(!q.next());
    }
}

void TestEfTurkKep::sendFailures_data()
{
    // A mode of -1 is no server mode but asks for a login that returns an empty token. The text
    // column is what the server puts in its fault, and an empty expected text means that some
    // error must be reported, whatever its wording.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The service answers with the id 0 and no reason, so the adapter has to supply a message of
    // its own.
    QTest::newRow("id 0") << int(TurkKepServer::Mode::Refuse) << QString()
                          << u"Fatura gönderilirken bir hata oluştu."_s;
    QTest::newRow("fault") << int(TurkKepServer::Mode::Fault) << u"Alıcı etiketi geçersiz"_s
                           << u"Alıcı etiketi geçersiz"_s;
    QTest::newRow("HTTP 500") << int(TurkKepServer::Mode::Http500) << QString() << QString();
    QTest::newRow("empty") << int(TurkKepServer::Mode::Empty) << QString() << QString();
    QTest::newRow("silence") << int(TurkKepServer::Mode::Silence) << QString() << QString();
    QTest::newRow("empty token") << -1 << QString() << u"TürkKEP oturumu açılamadı!"_s;
}

void TestEfTurkKep::sendFailures()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    Adapter a;
    configure(a);
    // The -1 is sorted out before the cast, so no value outside the enum reaches setMode().
    if (mode < 0) {
        m_server->setEmptyLogin(true);
    } else {
        m_server->setMode(TurkKepServer::Mode(mode), text);
        // The silent server never answers, so the long timeout from configure() would hold this
        // row up; 1500 is enough to show the failure.
        if (TurkKepServer::Mode(mode) == TurkKepServer::Mode::Silence)
            a.Timeout = 1500;
    }
    auto f = waiting();
    const int count = int(m_server->sent().size());
    const auto r = a.FaturaGonder(*f);
    QVERIFY(r);
    QVERIFY(!r->HataMesaji.isEmpty());
    // Compared in full where a text is given: a fault reaches the invoice word for word, with
    // nothing added around it.
    if (!expected.isEmpty())
        QCOMPARE(r->HataMesaji, expected);
    QVERIFY(r->ReferansNo.isEmpty());
    QCOMPARE(progress(a).last(), u"  Hata:"_s + r->HataMesaji);
    // No failure may leave an invoice at the service, or sending it again would store it twice.
    QCOMPARE(m_server->sent().size(), count);
    if (mode < 0)
        QVERIFY(a.Token().isEmpty());
}

void TestEfTurkKep::objectFormat()
{
    Adapter a;
    configure(a);
    // The engine's setting asks for the service's own object.
    a.XMLveUBL_TRCiftDestek = false;
    auto f = waiting();
    f->EDevletDurum = 2;
    f->IletimYontemi = u"MAIL"_s;
    f->DovizKuru = 32.5;
    // The spaces have to be gone on the way out. What remains is 11 digits, the length of a
    // personal identity number, and the buyer is therefore sent as a person, not as a company.
    f->AliciFirma.setVergiNosu(u"123 456 789 01"_s);
    // The last word becomes the surname and all words before it the given name, so a name of three
    // words shows where the split falls. Name still carries the whole text.
    f->AliciFirma.Unvani = u"Ayşe Nur Yılmaz"_s;
    const int before = int(m_server->sent().size());
    const auto r = a.FaturaGonder(*f);
    QVERIFY2(r->HataMesaji.isEmpty(), qPrintable(r->HataMesaji));
    QVERIFY2(m_server->refusals().isEmpty(), qPrintable(m_server->refusals().join(u'\n')));
    QCOMPARE(m_server->sent().size(), before + 1);
    const TurkKepServer::Stored got = m_server->sent().last();
    QCOMPARE(r->ReferansNo, QString::number(got.id));
    const QMap<QString, QString> &m = got.members;
    // The order of the members is checked as well as their values, because the elements of such a
    // SOAP object are read in sequence.
    QCOMPARE(got.order.mid(0, 3), (QStringList { u"InvoiceId"_s, u"NoteList"_s, u"Lines"_s }));
    QVERIFY(got.order.indexOf(u"InvoiceType"_s) < got.order.indexOf(u"Profile"_s));
    QVERIFY(got.order.indexOf(u"CustomerParty"_s) < got.order.indexOf(u"SupplierParty"_s));
    QCOMPARE(m.value(u"UUID"_s), f->UUID());
    QCOMPARE(m.value(u"Profile"_s), u"TICARIFATURA"_s);
    QCOMPARE(m.value(u"InvoiceType"_s), u"SATIS"_s);
    // The object names currencies by the service's own words, not by ISO codes: USD goes out as
    // USDollar, and the lira below as TurkishLira.
    QCOMPARE(m.value(u"DocumentCurrency"_s), u"USDollar"_s);
    QCOMPARE(m.value(u"PricingExchangeRate"_s).toDouble(), 32.5);
    QCOMPARE(m.value(u"CustomerParty/IsPerson"_s), u"true"_s);
    QCOMPARE(m.value(u"CustomerParty/PartyType"_s), u"Ozel"_s);
    QCOMPARE(m.value(u"CustomerParty/TaxOrIdNo"_s), u"12345678901"_s);
    QCOMPARE(m.value(u"CustomerParty/PersonName"_s), u"Ayşe Nur"_s);
    QCOMPARE(m.value(u"CustomerParty/PersonSurname"_s), u"Yılmaz"_s);
    QCOMPARE(m.value(u"CustomerParty/Name"_s), u"Ayşe Nur Yılmaz"_s);
    QVERIFY(!m.contains(u"CustomerParty/CompanyName"_s));
    QCOMPARE(m.value(u"Archived"_s), u"true"_s);
    QCOMPARE(m.value(u"DeliveryType"_s), u"A"_s);
    // The same MAIL that was send method 2 in the UBL call is the word ELEKTRONIK here, while
    // KAGIT goes out unchanged.
    QCOMPARE(m.value(u"SendMethod"_s), u"ELEKTRONIK"_s);
    // The first note is the amount in words, put in by the adapter.
    QCOMPARE(m.value(u"NoteList/string[1]"_s), u"Yalnız : "_s + f->Yaziyla());
    // The rounding is the rounding, not the grand total.
    QCOMPARE(m.value(u"TotalPayableRoundingAmount"_s).toDouble(), 0.0);
    // The member arrives as text and is turned back into a number, so the check does not hang on
    // how many decimals were written.
    QCOMPARE(m.value(u"TotalPayableAmount"_s).toDouble(), f->GenelToplam);
    // The unit code NIU maps to Adet and another code to None; the expected value follows the unit
    // of the sample's first line.
    QCOMPARE(m.value(u"Lines/InvoiceLine[1]/QuantityType"_s),
        f->FaturaDetaylari().first().BirimKodu() == u"NIU"_s ? u"Adet"_s : u"None"_s);
    QCOMPARE(m.value(u"TaxSubtotals/TaxSubtotal[1]/TaxType"_s), u"KDVGercek"_s);

    // Lira: no exchange rate; paper delivery; a profile the object has no room for ends the
    // object after the invoice type.
    auto lira = waiting();
    lira->Doviz = TEFDovizCins::TRL;
    lira->EDevletDurum = 2;
    lira->IletimYontemi = u"KAGIT"_s;
    QVERIFY2(
        a.FaturaGonder(*lira)->HataMesaji.isEmpty(), qPrintable(m_server->refusals().join(u'\n')));
    const QMap<QString, QString> l = m_server->sent().last().members;
    QCOMPARE(l.value(u"DocumentCurrency"_s), u"TurkishLira"_s);
    QVERIFY(!l.contains(u"PricingExchangeRate"_s));
    QCOMPARE(l.value(u"SendMethod"_s), u"KAGIT"_s);
    auto other = waiting();
    other->FaturaTuru = TEFFaturaTur::EARSIVFATURA;
    // The result is not looked at: this case is only about the shape of the object that arrived.
    a.FaturaGonder(*other);
    const QStringList order = m_server->sent().last().order;
    QCOMPARE(order.last(), u"InvoiceType"_s);
}

void TestEfTurkKep::outgoingStatus_data()
{
    // The first two columns are what the server is told to report, the next four and the error
    // what the adapter must make of it. The enum values travel as int and are cast back in the
    // comparison.
    QTest::addColumn<qint64>("status");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("durum");
    QTest::addColumn<int>("yanit");
    QTest::addColumn<int>("gonderim");
    QTest::addColumn<QString>("aciklama");
    QTest::addColumn<QString>("error");
    using D = TEFaturaDurum;
    using Y = TEFaturaYanit;
    QTest::newRow("queued") << qint64(1) << u"TICARIFATURA"_s << int(D::efdrmYüklendi)
                            << int(Y::Bekleniyor) << 1 << u"açıklama"_s << QString();
    QTest::newRow("6 commercial") << qint64(6) << u"TICARIFATURA"_s << int(D::efdrmGönderildi)
                                  << int(Y::Bekleniyor) << 1 << u"açıklama"_s << QString();
    // The same status 6 as the row above with another profile: a commercial invoice still waits
    // for the buyer's answer, while a basic one counts as accepted at once.
    QTest::newRow("6 basic") << qint64(6) << u"TEMELFATURA"_s << int(D::efdrmGönderildi)
                             << int(Y::Kabul) << 1 << u"açıklama"_s << QString();
    // The expected GonderimDurumu is 2 for the accepted, refused and cancelled rows and 1 for the
    // others.
    QTest::newRow("accepted") << qint64(7) << u"TICARIFATURA"_s << int(D::efdrmKabulEdildi)
                              << int(Y::Kabul) << 2 << u"açıklama"_s << QString();
    QTest::newRow("refused") << qint64(8) << u"TICARIFATURA"_s << int(D::efdrmRedEdildi)
                             << int(Y::Red) << 2 << u"açıklama"_s << QString();
    // The invoice goes back to waiting and the description appears twice: alone in Aciklama and
    // behind a prefix in the error text.
    QTest::newRow("not sent") << qint64(9) << u"TICARIFATURA"_s << int(D::efdrmBeklemede)
                              << int(Y::Bekleniyor) << 1 << u"açıklama"_s
                              << u"Gönderilemedi - açıklama"_s;
    QTest::newRow("cancelled") << qint64(15) << u"TICARIFATURA"_s << int(D::IptalEdildi)
                               << int(Y::Iptal) << 2 << u"açıklama"_s << QString();
    // A number the adapter has no state for must not pass as a success: the invoice stays waiting
    // and the error says that its state does not fit.
    QTest::newRow("unknown") << qint64(42) << u"TICARIFATURA"_s << int(D::efdrmBeklemede)
                             << int(Y::Bekleniyor) << 1 << u"açıklama"_s
                             << u"Giden faturanın durumu uygun değil - açıklama"_s;
}

void TestEfTurkKep::outgoingStatus()
{
    QFETCH(qint64, status);
    QFETCH(QString, profile);
    QFETCH(int, durum);
    QFETCH(int, yanit);
    QFETCH(int, gonderim);
    QFETCH(QString, aciklama);
    QFETCH(QString, error);
    Adapter a;
    configure(a);
    auto f = waiting();
    // A real send comes first, because the server can only report the status of an invoice it has
    // stored.
    const auto sent = a.FaturaGonder(*f);
    QVERIFY2(sent->HataMesaji.isEmpty(), qPrintable(sent->HataMesaji));
    // The reference is copied over by hand; the query reads EntRefNo to decide whether to ask by
    // id or by UUID.
    f->EntRefNo = sent->ReferansNo;
    m_server->setStatus(sent->ReferansNo.toLongLong(), status, profile, u"açıklama"_s);
    const auto r = a.GidenFaturaDurum(*f);
    QVERIFY(r);
    QCOMPARE(int(r->Durum), durum);
    QCOMPARE(int(r->YanitDurumu), yanit);
    QCOMPARE(r->GonderimDurumu, gonderim);
    QCOMPARE(r->Aciklama, aciklama);
    QCOMPARE(r->HataMesaji, error);
    QCOMPARE(r->UUID, f->UUID());
    QCOMPARE(r->ReferansNo, sent->ReferansNo);
    QCOMPARE(m_server->calls().last().operation, u"GidenFaturaDurumSorgula"_s);

    // Without a stored id the invoice is asked for by its UUID; one the service does not know
    // is reported as a problem of the portal.
    f->EntRefNo.clear();
    const auto byUuid = a.GidenArsivDurum(*f);
    QCOMPARE(m_server->calls().last().operation, u"GidenFaturaOkuByUUID"_s);
    QCOMPARE(int(byUuid->Durum), durum);
    // An id that no send in this test was given, so the server answers that there is no such
    // invoice.
    f->EntRefNo = u"999999"_s;
    const auto missing = a.GidenFaturaDurum(*f);
    QVERIFY(missing->HataMesaji.contains(u"fatura bulunamadı"_s));
    QCOMPARE(missing->Durum, TEFaturaDurum::efdrmBeklemede);
    QCOMPARE(missing->Aciklama, f->EFaturaNo + u" no'lu fatura Portalda Sorunlu"_s);
}

void TestEfTurkKep::incoming()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction messages;
    vp::setEfInteraction(&messages);
    TEFaturaEntegratorBase::SetLogConnection(c.get());
    TEFaturaEntegratorBase::SetConnections(nullptr, c.get());
    UiReset uiReset;
    QueryUi ui;
    // The pointer is global, which is why uiReset has to stand guard before it is set.
    vp::setEfEngineUi(&ui);

    auto source = waiting();
    TurkKepServer::Stored in;
    // The server keeps its incoming invoices between rows, so the id grows with the number of
    // calls made so far. After 40 calls, for example, it is 940, and the next engine's row gets a
    // higher one.
    in.id = 900 + int(m_server->calls().size());
    in.uuid = source->UUID();
    in.reference = source->EFaturaNo;
    in.profile = u"TICARIFATURA"_s;
    in.status = 0;
    in.issueDate = QDateTime(QDate(2026, 12, 26), QTime(10, 0));
    in.supplierTaxNo = u"9876543210"_s;
    // The text is kept so that the fetched invoice can be compared with it character by character.
    in.xml = source->UblDocument(true, false).text();
    m_server->addIncoming(in);

    Adapter a;
    configure(a);
    TEFFaturaListesi list;
    // A cancelled dialog fetches nothing.
    ui.accept = false;
    const int calls = int(m_server->calls().size());
    a.FaturaAl(a.VKN_TCKN, u"900"_s, list, false);
    // The number passed in is the last one already fetched, so the dialog is offered the next: 900
    // gives 901.
    QCOMPARE(ui.baslangicNo, 901);
    // Not even a login is made before the user has accepted the dialog.
    QCOMPARE(m_server->calls().size(), calls);
    QVERIFY(list.isEmpty());

    ui.accept = true;
    // One below the id makes the proposed start number the id itself, so this invoice falls inside
    // the range asked for.
    a.FaturaAl(a.VKN_TCKN, QString::number(in.id - 1), list, false);
    const QString wanted = in.uuid;
    TEFFatura *got = nullptr;
    // Invoices added for earlier engine rows may be in the list too, so the wanted one is picked
    // by its UUID and not by its position.
    for (TEFFatura *f : std::as_const(list))
        if (f->UUID() == wanted)
            got = f;
    QVERIFY2(got, qPrintable(progress(a).join(u'\n')));
    QCOMPARE(got->EntRefNo, QString::number(in.id));
    QCOMPARE(got->EntBelgeSiraNo, QString::number(in.id));
    QCOMPARE(got->OzgunXML, in.xml);
    // The list entry is built from the fetched XML, so an equal total shows that its amounts were
    // read back.
    QCOMPARE(got->GenelToplam, source->GenelToplam);
    // Sought anywhere in the call list, so the test does not depend on which calls surround the
    // search.
    bool searched = false;
    for (const TurkKepServer::Call &call : m_server->calls())
        if (call.operation == u"GelenFaturaAra"_s && call.params.value(u"kimlikNo"_s) == u"-1"_s)
            searched = true;
    QVERIFY(searched);

    // Its state, the answer and the received mark.
    const auto state = a.GelenFaturaDurum(*got);
    QCOMPARE(state->Durum, TEFaturaDurum::efdrmBeklemede);
    QCOMPARE(state->YanitDurumu, TEFaturaYanit::Bekleniyor);
    QCOMPARE(state->Aciklama, u"Sizin Cevap Vermeniz Bekleniyor"_s);
    // The engine's RET goes over the wire as RED; the parameter check below pins that wording.
    got->UygulamaYaniti().YanitKodu = TEFUygulamaYaniti::RET;
    got->UygulamaYaniti().UygulamaYanitiNotu = u"Tutar hatalı"_s;
    const auto answer = a.FaturaCevap(*got);
    QVERIFY(answer);
    QVERIFY2(answer->HataMesaji.isEmpty(), qPrintable(answer->HataMesaji));
    // An answer yields no id, so the reference holds the text the service replied with.
    QCOMPARE(answer->ReferansNo, u"başarılı"_s);
    const TurkKepServer::Call yanit = m_server->calls().last();
    QCOMPARE(yanit.operation, u"GelenFaturaYanitla"_s);
    // The parameter is called faturaNo but carries the service's id, not the printed invoice
    // number.
    QCOMPARE(yanit.params.value(u"faturaNo"_s), QString::number(in.id));
    QCOMPARE(yanit.params.value(u"faturaYaniti"_s), u"RED"_s);
    QCOMPARE(yanit.params.value(u"yanitAciklamasi"_s), u"Tutar hatalı"_s);
    QSqlQuery &q = c->query(
        u"SELECT ISLEM FROM EFATURA_LOG WHERE UUID = ? ORDER BY ISLEM"_s, { got->UUID() });
    QStringList islem;
    while (q.next())
        islem << q.value(0).toString();
    QVERIFY2(islem.size() >= 2, qPrintable(islem.join(u',')));
    QCOMPARE(m_server->logins() > 0, true);
}

void TestEfTurkKep::archiveCancel()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction messages;
    vp::setEfInteraction(&messages);
    TEFaturaEntegratorBase::SetLogConnection(c.get());
    TEFaturaEntegratorBase::SetConnections(nullptr, c.get());

    Adapter a;
    configure(a);
    auto f = waiting();
    f->EDevletDurum = 2;
    const auto sent = a.FaturaGonder(*f);
    QVERIFY2(sent->HataMesaji.isEmpty(), qPrintable(sent->HataMesaji));
    // The cancel finds the invoice at the service by this reference, so it must be set before
    // ArsivIptal() is called.
    f->EntRefNo = sent->ReferansNo;
    f->Durum = TEFaturaDurum::efdrmGönderildi;
    const auto r = a.ArsivIptal(*f);
    QVERIFY(r);
    QVERIFY2(r->HataMesaji.isEmpty(), qPrintable(r->HataMesaji));
    QVERIFY(m_server->cancelled().contains(sent->ReferansNo));
    QVERIFY(progress(a).contains(u"Fatura İptal Edildi"_s));

    // A refused cancel reaches the invoice and its log row.
    m_server->setMode(TurkKepServer::Mode::Fault, u"Fatura iptal edilemez"_s);
    const auto refused = a.ArsivIptal(*f);
    QCOMPARE(refused->HataMesaji, u"Fatura iptal edilemez"_s);
    // The send has already logged a row under this UUID, so the error text is part of the
    // condition to single out the refused cancel.
    QSqlQuery &q
        = c->query(u"SELECT ISLEM, HATAMESAJI FROM EFATURA_LOG WHERE UUID = ? AND HATAMESAJI = ?"_s,
            { f->UUID(), u"Fatura iptal edilemez"_s });
    QVERIFY(q.next());
    // A cancel is logged under the same operation name as a send, so the name alone does not tell
    // the two apart in the log.
    QCOMPARE(q.value(0).toString(), u"FaturaGonder"_s);
}

void TestEfTurkKep::registeredUsers()
{
    // One user registered before the date asked for below and one after it. The second one's type
    // is in lower case with a leading space, and must still be recognised as a public body.
    m_server->setUsers({ { u"1111111111"_s, u"urn:mail:a@a.example"_s, u"Eski Firma"_s, u"OZEL"_s,
                             QDateTime(QDate(2020, 1, 1), QTime(0, 0)) },
        { u"2222222222"_s, u"urn:mail:b@b.example"_s, u"Belediye"_s, u" kamu idaresi"_s,
            QDateTime(QDate(2026, 6, 1), QTime(0, 0)) } });
    Adapter a;
    configure(a);
    TEFKayitliKullaniciListesi list;
    a.KayitliKullanicilar(list, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    QCOMPARE(list.size(), 2);
    // The user from 2020 lies before the start date of 2026-01-01: the entry is in the list but
    // has no registration time, and the progress line counts only the other one.
    QVERIFY(!list.at(0).KayitZamani.isValid());
    QVERIFY(!list.at(0).KamuKurulusu);
    QCOMPARE(list.at(1).KayitZamani, QDateTime(QDate(2026, 6, 1), QTime(0, 0)));
    QVERIFY(list.at(1).KamuKurulusu);
    QCOMPARE(list.at(1).VergiTcKimlikNo, u"2222222222"_s);
    QVERIFY(progress(a).contains(u"Toplam 1 adet kullanıcı bulundu."_s));
    // The question is about the number given, not the company's own.
    QVERIFY(a.KayitliKullaniciMi(u"2222222222"_s));
    // The company's own number is not among the two users, so a query made with it by mistake
    // would answer wrongly in one of these two checks.
    QVERIFY(!a.KayitliKullaniciMi(a.VKN_TCKN));
    // A failed list leaves the one at hand as it was.
    m_server->setMode(TurkKepServer::Mode::Http500);
    a.KayitliKullanicilar(list, QDateTime());
    QCOMPARE(list.size(), 2);
}

void TestEfTurkKep::addresses()
{
    Adapter a;
    configure(a);
    auto f = waiting();
    // Taken once for both refusals below: an unchanged count at the end shows that the account was
    // not sent to the server in either.
    const int logins = m_server->logins();
    // No address in production: refused, nothing reaches the test system.
    a.WsdlAdres.clear();
    a.TestMode = false;
    auto r = a.FaturaGonder(*f);
    QVERIFY2(r->HataMesaji.contains(u"servis adresi tanımlı değil"_s), qPrintable(r->HataMesaji));
    // The account travels only over TLS, except to this computer.
    a.WsdlAdres = u"http://efatura.turkkep.example/EFaturaEntegrasyon2.asmx?wsdl"_s;
    r = a.FaturaGonder(*f);
    QVERIFY2(r->HataMesaji.contains(u"https"_s), qPrintable(r->HataMesaji));
    QCOMPARE(m_server->logins(), logins);
    // The test service is only a default of the test address, over TLS.
    QVERIFY(a.TestGidenWsdl().startsWith(u"https://"_s));
    QVERIFY(a.TestGidenWsdl().endsWith(u"/EFaturaEntegrasyon2.asmx?wsdl"_s));
}

void TestEfTurkKep::fromTheControllerSettings()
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
    // Keeps the key file in a temporary folder, so the test neither reads nor changes one that
    // belongs to an installation.
    vp::setEfSecretKeyFile(keys.filePath(u"efatura.key"_s));
    const vp::sql::DriverSettings s = db->settings();
    vp::sql::ServerConfig server;
    server.engine = s.engine;
    server.names = s.names;
    // The provider part is the same for every engine, so the string does not tell which one is
    // meant. The engine goes separately, through the ServerConfig given to setServer().
    QString ado = u"Provider=SQLOLEDB.1;Persist Security Info=True;Initial Catalog="_s + s.database;
    if (s.engine == vp::sql::Engine::SQLite) {
        // For SQLite the server name is the path of the database file; for the other engines it is
        // built as host:port/database.
        server.serverName = s.path;
        ado += u";Data Source="_s + s.path;
    } else {
        server.serverName = u"%1:%2/%3"_s.arg(s.host).arg(s.port).arg(s.serverDatabase);
        ado += u";User ID="_s + s.user + u";Password="_s + s.password + u";Data Source="_s
            + server.serverName;
    }
    // Has to come before CreateEntegrator(), which receives the ADO string but no engine.
    TEFaturaEntegrator::setServer(server);
    std::unique_ptr<TEFaturaEntegrator> ctl(CreateEntegrator(
        nullptr, nullptr, u"CORVANAV4"_s, QString(), ado, nullptr, nullptr, u"-1"_s, u"Stok"_s));
    QVERIFY2(ctl, qPrintable(ui.messages.join(u'\n')));
    const QString section = TEFaturaEntegrator::section();
    ctl->SetConfigValue(section, u"Entegrator Kullaniliyor"_s, u"1"_s);
    ctl->SetConfigValue(section, u"Entegrator Firmasi"_s, u"TÜRKKEP"_s);
    ctl->SetConfigValue(section, u"Entegrator Wsdl Adresi"_s, m_server->url());
    ctl->SetConfigValue(section, u"Kullanici Adi"_s, kUser);
    ctl->SetConfigValue(section, u"Parola"_s, kPassword);
    ctl->SetConfigValue(section, TEFaturaTurkKEP::namespaceKey(), kNs);
    // Reads the settings stored above, so it must follow them. Nothing is set on the adapter
    // directly: a login can only work if address, account and namespace have come through the
    // configuration.
    QVERIFY(ctl->SetupIntegrator(true));
    auto *a = dynamic_cast<TEFaturaTurkKEP *>(ctl->Entegrator());
    QVERIFY(a);
    QCOMPARE(ctl->EntegratorAdi(), u"TurkKEP"_s);
    const int logins = m_server->logins();
    auto f = waiting();
    auto result = a->FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    f->EntRefNo = result->ReferansNo;
    m_server->setStatus(result->ReferansNo.toLongLong(), 7, u"TICARIFATURA"_s);
    const auto state = a->GidenFaturaDurum(*f);
    QCOMPARE(state->Durum, TEFaturaDurum::efdrmKabulEdildi);
    // The send and the status query share one login, as two sends do in sessionAndSend().
    QCOMPARE(m_server->logins(), logins + 1);
    // A status query that meets a dropped session reports it and is not repeated; the next one
    // logs in again.
    m_server->expireSessions();
    const auto expired = a->GidenFaturaDurum(*f);
    QVERIFY(expired->HataMesaji.contains(TurkKepServer::expiredText()));
    QVERIFY(a->Token().isEmpty());
    // Still one login: the failed query only dropped its token, and the new login waits for the
    // next call.
    QCOMPARE(m_server->logins(), logins + 1);
    // The status set earlier is still stored at the server, so the same answer comes back once the
    // new login is made.
    QCOMPARE(a->GidenFaturaDurum(*f)->Durum, TEFaturaDurum::efdrmKabulEdildi);
    QCOMPARE(m_server->logins(), logins + 2);
    // Counted at the very end, so it also shows that the status queries added no second row with
    // this state and reference.
    QCOMPARE(c->scalar(u"SELECT COUNT(*) FROM EFATURA_LOG WHERE UUID = ? AND DURUM = ? AND "
                       u"ACIKLAMA = ?"_s,
                  { f->UUID(), u"Yüklendi"_s, result->ReferansNo })
                 .toInt(),
        1);
}

QTEST_GUILESS_MAIN(TestEfTurkKep)
#include "tst_efturkkep.moc"
