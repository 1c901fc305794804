// The CyberSoft adapter against a stand-in of both of the integrator's services on 127.0.0.1
// that checks each request as the contracts describe them (names, namespaces, order, the
// security token, the documents' digests, the JSON inputs): the connector envelope's rewrite,
// every operation of the adapter, the masked copies, the statuses mapped, and every kind of
// failure reaching the invoice as its error text, a progress line and a log row.
#include "core/tabledefs.h"
#include "efsamples.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/cybersoft/tefaturacybersoft.h"
#include "einvoice/integrators/integratorframe.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/util/efutils.h"
#include "einvoice/xml/envelope.h"
#include "platform/sql/adoconnectionstring.h"
#include "platform/sql/sqlconnection.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/support/cybersoftserver.h"
#include "tests/support/testdatabase.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using vp::test::CyberSoftServer;
using M = vp::test::CyberSoftServer::Mode;

namespace {

// The two services have accounts of their own, so a call made with the wrong one shows in its user
// name. The passwords are texts that the saved request copies must not contain.
const QString kUser = u"dalgapark01"_s;
const QString kPassword = u"Dlg2024xy"_s;
const QString kArsivUser = u"dalgaarsiv1"_s;
const QString kArsivPassword = u"Ars2024zq"_s;

// Stands in for the controller's settings: the hook looks a key up in the map and falls back to
// the default it is given. The tests leave the map empty, so settings read through it take their
// defaults. The hook captures this, so the object must stay where it was built.
class Adapter : public TEFaturaCyberSoft
{
public:
    QHash<QString, QString> settings;
    Adapter()
    {
        OnReadSetting
            = [this](const QString &key, const QString &def) { return settings.value(key, def); };
    }
};

// Answers the fetch query without a window. The flag is set through its property name: dates
// chooses between invoice date and arrival date, and accept set to false plays the user who
// cancels.
class QueryUi : public vp::EfEngineUi
{
public:
    bool accept = true;
    bool dates = true;
    bool editQueryParams(QObject &params) override
    {
        params.setProperty("FaturaTarihineGoreSorgula", dates);
        return accept;
    }
};

// The engine is handed the address of a local QueryUi, so the pointer has to be cleared when the
// test ends, also when a failed check returns early. Declare this after the QueryUi: it is then
// destroyed first, while the object still exists.
struct UiReset
{
    ~UiReset() { vp::setEfEngineUi(nullptr); }
};

// The engine-wide values of the controller, as a CyberSoft set-up leaves them.
struct EngineValues
{
    EngineValues()
    {
        vp::ErpKodu = u"CRV30002"_s;
        vp::BelgeVersiyon = u"1.2"_s;
        vp::AlindiIsaretle = true;
    }
    // These are globals. Left set, they would reach tests that build no EngineValues, such as
    // sendFailures, and make their requests depend on which test ran before.
    ~EngineValues()
    {
        vp::ErpKodu.clear();
        vp::BelgeVersiyon.clear();
        vp::AlindiIsaretle = false;
    }
};

// An invoice as it stands before sending: outgoing and waiting. Tests that need another state,
// such as cancel(), overwrite it afterwards.
std::unique_ptr<TEFFatura> outgoing(const QString &sample)
{
    auto f = vp::test::makeEfSample(sample);
    f->Yon = TEFaturaYon::GIDEN;
    f->Durum = TEFaturaDurum::efdrmBeklemede;
    return f;
}

// Keeps the order of arrival and any repeats, so comparing with an expected list checks which
// calls were made, how many and in what order.
QStringList operations(const QList<CyberSoftServer::Call> &calls)
{
    QStringList names;
    for (const CyberSoftServer::Call &c : calls)
        names << c.operation;
    return names;
}

// A file that cannot be opened reads as empty. The tests therefore look for the user name in a
// copy as well: a missing copy fails there instead of passing the check that the password is
// absent.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One side of the package envelope built in fetch(). Both sides get the same mailbox; the title
// and tax number come from the firm.
TEFZarfBilgi partyOf(const TEFFirmaBilgi &firm)
{
    TEFZarfBilgi p;
    p.PostaKutusu = u"urn:mail:defaultpk@example.com"_s;
    p.Unvani = firm.Unvani;
    p.VergiNosu = firm.VergiNosu();
    return p;
}

} // namespace

class TestEfCyberSoft : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void envelopeRewrite_data();
    void envelopeRewrite();
    void timestamps();
    void sendEFatura_data() { vp::test::engineRows("send"); }
    void sendEFatura();
    void sendOwnFormat();
    void sendEArsiv_data();
    void sendEArsiv();
    void sendFailures_data();
    void sendFailures();
    void outgoingStatus_data();
    void outgoingStatus();
    void outgoingStatusByKind();
    void statusLogged_data() { vp::test::engineRows("status"); }
    void statusLogged();
    void archiveStatus_data();
    void archiveStatus();
    void incomingStatus_data();
    void incomingStatus();
    void answer_data() { vp::test::engineRows("answer"); }
    void answer();
    void cancel_data();
    void cancel();
    void fetch_data() { vp::test::engineRows("fetch"); }
    void fetch();
    void fetchQuery();
    void registeredUsers();
    void registeredByName();
    void fromTheControllerSettings_data() { vp::test::engineRows("controller"); }
    void fromTheControllerSettings();

private:
    void configure(Adapter &a) const;
    QList<CyberSoftServer::Call> callsSince(int before) const
    {
        // With 5 calls noted before and 7 recorded now, mid(5) gives the last two. With nothing
        // new the list is empty.
        return m_server->calls().mid(before);
    }
    void checkValid(const QList<CyberSoftServer::Call> &calls)
    {
        for (const CyberSoftServer::Call &c : calls) {
            QVERIFY2(c.refusal.isEmpty(), qPrintable(c.operation + u": "_s + c.refusal));
            QVERIFY(c.soapActionPresent);
            QVERIFY(c.security);
        }
    }
    QStringList progress(const TEFaturaEntegratorBase &a) const
    {
        // An adapter without a progress dialog reads as having no lines.
        return a.ProgressDialog() ? a.ProgressDialog()->flattened() : QStringList();
    }

    // Serves as the program folder, so the request copies are written below it and removed
    // together with it.
    QTemporaryDir m_folder;
    std::unique_ptr<CyberSoftServer> m_server;
};

void TestEfCyberSoft::initTestCase()
{
    QVERIFY(m_folder.isValid());
    vp::setEfProgramFolder(m_folder.path());
    m_server = std::make_unique<CyberSoftServer>(TEFaturaCyberSoft::connectorNamespaceDefault(),
        TEFaturaCyberSoft::earsivNamespaceDefault(), kUser, kPassword, kArsivUser, kArsivPassword);
    QVERIFY(m_server->start());
}

// Qt Test calls this before each test function and each data row, so a fault or a silence set by
// one row does not leak into the next.
void TestEfCyberSoft::init() { m_server->resetModes(); }

// Gives the adapter both services' addresses and accounts, plus the archive's branch and till
// codes that sendEArsiv() expects to see in the JSON input.
void TestEfCyberSoft::configure(Adapter &a) const
{
    a.WsdlAdres = m_server->connectorWsdlUrl();
    a.ArsivWsdlAdres = m_server->earsivWsdlUrl();
    a.UserName = kUser;
    a.Password = kPassword;
    a.ArsivUserName = kArsivUser;
    a.ArsivPassword = kArsivPassword;
    a.ArsivSubeKodu = u"MERKEZ"_s;
    a.ArsivKasaKodu = u"KASA1"_s;
    // High enough that a slow run is not taken for a time-out. The silent row of sendFailures()
    // lowers the receiving one.
    a.Timeout = 60000;
    a.ReceiveTimeout = 60000;
}

// An empty expected column means that the request must come back unchanged.
void TestEfCyberSoft::envelopeRewrite_data()
{
    QTest::addColumn<QString>("addNamespace");
    QTest::addColumn<QString>("findString");
    QTest::addColumn<QString>("expected");
    // Ends before the closing bracket, so that a row can add its own declaration and then the
    // tail.
    const QString env = u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/"
                        "envelope/\""_s;
    const QString tail = u"><SOAP-ENV:Body>"_s;
    // The namespace moves from the operation to the envelope under a prefix: belgeGonderExt
    // becomes ser:belgeGonderExt, while parametreler and belgeNo stay bare and so belong to no
    // namespace.
    QTest::newRow("defaults: the operation prefixed, its fields unqualified")
        << u"ser"_s << TEFaturaCyberSoft::findStringDefault()
        << env + u" xmlns:ser=\"urn:c/\""_s + tail
            + u"<ser:belgeGonderExt><parametreler><belgeNo>belgeGonderExt-1</belgeNo>"
              "</parametreler></ser:belgeGonderExt></SOAP-ENV:Body></SOAP-ENV:Envelope>"_s;
    // Declared as the envelope's default, the namespace is inherited by the bare names, so here
    // parametreler and belgeNo are in urn:c/ too, unlike in the row above.
    QTest::newRow("no prefix: a plain default declaration on the envelope")
        << QString() << TEFaturaCyberSoft::findStringDefault()
        << env + u" xmlns=\"urn:c/\""_s + tail
            + u"<belgeGonderExt><parametreler><belgeNo>belgeGonderExt-1</belgeNo>"
              "</parametreler></belgeGonderExt></SOAP-ENV:Body></SOAP-ENV:Envelope>"_s;
    // The request writes SOAP-ENV:Envelope, so this text is not found in it and nothing may be
    // changed, not even in part.
    QTest::newRow("find string missing: the request as written")
        << u"ser"_s << u"<soap:Envelope"_s << QString();
}

void TestEfCyberSoft::envelopeRewrite()
{
    QFETCH(QString, addNamespace);
    QFETCH(QString, findString);
    QFETCH(QString, expected);
    // The number's value begins with the operation's name. Replacing that name wherever it occurs
    // would turn belgeGonderExt-1 into ser:belgeGonderExt-1, which the expected texts rule out.
    const QByteArray request
        = "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
          "<SOAP-ENV:Body><belgeGonderExt xmlns=\"urn:c/\"><parametreler><belgeNo>"
          "belgeGonderExt-1</belgeNo></parametreler></belgeGonderExt></SOAP-ENV:Body>"
          "</SOAP-ENV:Envelope>";
    // Filled by position with strings: the text to find, the declaration, an empty one and the
    // prefix. A changed order of the fields would still compile.
    const vp::cybersoft::EnvelopeRewrite settings { findString, u"xmlns=\"urn:c/\""_s, QString(),
        addNamespace };
    const QByteArray out = vp::cybersoft::RewriteEnvelope(request, u"belgeGonderExt"_s, settings);
    QCOMPARE(QString::fromUtf8(out), expected.isEmpty() ? QString::fromUtf8(request) : expected);
}

// Seventeen digits run from the year to the milliseconds: 20240301143005123 is 1 March 2024,
// 14:30:05.123. An empty text gives a null time, whereas one of another shape throws, so a caller
// can tell an absent time from a malformed one.
void TestEfCyberSoft::timestamps()
{
    QCOMPARE(vp::cybersoft::ParseTimestamp(u"20240301143005123"_s),
        QDateTime(QDate(2024, 3, 1), QTime(14, 30, 5, 123)));
    QVERIFY(vp::cybersoft::ParseTimestamp(QString()).isNull());
    QVERIFY_THROWS_EXCEPTION(vp::EfError, vp::cybersoft::ParseTimestamp(u"2024-03-01"_s));
}

// Follows one invoice all the way: the parsed fields, the raw envelope, the progress lines, the
// copies on disk and the log row. The other sending tests check just what differs from this path.
void TestEfCyberSoft::sendEFatura()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    // Both connections are static members shared by the adapters, so they are set before the first
    // send. The reset is declared after the connection and is therefore destroyed before it.
    TEFaturaEntegratorBase::SetLogConnection(c.get());
    TEFaturaEntegratorBase::SetConnections(nullptr, c.get());
    EngineValues values;

    Adapter a;
    configure(a);
    // On by default. It selects the UBL document and with it the type FATURA_UBL; sendOwnFormat()
    // switches it off and gets FATURA.
    QVERIFY(a.XMLveUBL_TRCiftDestek);
    auto f = outgoing(u"ticari-satis-usd"_s);
    // Set so that subeKodu travels; an empty branch is left out of the request altogether.
    f->SubeKodu = u"SB01"_s;
    const int before = int(m_server->calls().size());
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    // Only the prefix is fixed here. The complete reference is compared further down, where the
    // log row must hold the same text in ACIKLAMA.
    QVERIFY(result->ReferansNo.startsWith(u"OID-"_s));

    const QList<CyberSoftServer::Call> calls = callsSince(before);
    QCOMPARE(operations(calls), QStringList { u"belgeGonderExt"_s });
    checkValid(calls);
    const CyberSoftServer::Call &send = calls[0];
    QCOMPARE(send.userName, kUser);
    QCOMPARE(send.value(u"parametreler/vergiTcKimlikNo"_s), f->GonderenFirma.VergiNosu());
    QCOMPARE(send.value(u"parametreler/belgeTuru"_s), u"FATURA_UBL"_s);
    QCOMPARE(send.value(u"parametreler/belgeNo"_s), f->EFaturaNo);
    QCOMPARE(send.value(u"parametreler/mimeType"_s), u"application/xml"_s);
    QCOMPARE(send.value(u"parametreler/belgeVersiyon"_s), u"1.2"_s);
    QCOMPARE(send.value(u"parametreler/erpKodu"_s), u"CRV30002"_s);
    QCOMPARE(send.value(u"parametreler/subeKodu"_s), u"SB01"_s);
    // The document is generated a second time and compared with the bytes that arrived, so writing
    // the same invoice twice has to give identical text.
    QCOMPARE(send.documents.value(u"parametreler/veri"_s), f->UblDocument(true, false).toUtf8());
    // The digest is upper-case hex, as the stand-in checks it.
    QVERIFY(
        send.value(u"parametreler/belgeHash"_s).contains(QRegularExpression(u"^[0-9A-F]{32}$"_s)));
    // The rewritten wire form: the prefix on the envelope and on the operation only.
    QVERIFY(send.envelope.contains(
        "xmlns:ser=\"" + TEFaturaCyberSoft::connectorNamespaceDefault().toUtf8() + "\""));
    QVERIFY(send.envelope.contains("<ser:belgeGonderExt>"));
    QVERIFY(send.envelope.contains("</ser:belgeGonderExt>"));
    QVERIFY(send.envelope.contains("<parametreler>"));

    // The outcome has to be the closing line, since the failure tests read the error from that
    // same position.
    QCOMPARE(progress(a).last(), u"  (Gönderildi)"_s);
    const QString folder = m_folder.path() + u"/Actions_EFatura/"_s;
    // The file's name carries the operation and not the invoice, so the copy is read here, ahead
    // of the second send at the end of the test.
    const QByteArray copy = readFile(folder + u"belgeGonderExt_gonderim.xml"_s);
    QVERIFY(copy.contains("<ser:belgeGonderExt>"));
    // Finding the user name shows that the copy includes the account, which is what gives the
    // missing password on the next line its meaning.
    QVERIFY2(copy.contains(kUser.toUtf8()), copy.constData());
    QVERIFY(!copy.contains(kPassword.toUtf8()));
    QVERIFY(QFile::exists(folder + u"eFinans_belgeGonderExt_cevap.xml"_s));
    QVERIFY(QFile::exists(folder + u"eFinans_Fatura.xml"_s));

    QSqlQuery &q = c->query(
        u"SELECT EFATNO, DURUM, ISLEM, HATAMESAJI, ACIKLAMA FROM EFATURA_LOG WHERE UUID = ?"_s,
        { f->UUID() });
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), f->EFaturaNo);
    QCOMPARE(q.value(1).toString(), u"Yüklendi"_s);
    QCOMPARE(q.value(2).toString(), u"FaturaGonder"_s);
    // A null and an empty QString compare equal, so this accepts NULL as well as an empty text.
    QCOMPARE(q.value(3).toString(), QString());
    QCOMPARE(q.value(4).toString(), result->ReferansNo);
    // One send leaves exactly one row for the invoice.
    QVERIFY(!q.next());

    // Every request carries a token id of its own.
    auto again = outgoing(u"temel-satis-tl"_s);
    QVERIFY(a.FaturaGonder(*again));
    QVERIFY(m_server->calls().last().tokenId != send.tokenId);
}

// The same sample that sendEArsiv() creates through faturaOlustur goes out through belgeGonderExt
// here: with the flag off, the document travels in the integrator's own format and the archive
// service is not called.
void TestEfCyberSoft::sendOwnFormat()
{
    EngineValues values;
    // Has to follow the EngineValues above, whose constructor fills the code in.
    vp::ErpKodu.clear();
    Adapter a;
    configure(a);
    a.XMLveUBL_TRCiftDestek = false;
    // Without an account no security token travels.
    auto f = outgoing(u"earsiv-satis-kisi"_s);
    const int before = int(m_server->calls().size());
    auto result = a.FaturaGonder(*f);
    QVERIFY(result && result->HataMesaji.isEmpty());
    const auto calls = callsSince(before);
    QCOMPARE(operations(calls), QStringList { u"belgeGonderExt"_s });
    QCOMPARE(calls[0].value(u"parametreler/belgeTuru"_s), u"FATURA"_s);
    QVERIFY(calls[0].documents.value(u"parametreler/veri"_s).contains("<fatura"));
    // An empty ERP code and branch are not sent.
    QVERIFY(!calls[0].values.contains(u"parametreler/erpKodu"_s));
    QVERIFY(!calls[0].values.contains(u"parametreler/subeKodu"_s));
}

// The calls column lists the expected operations in order. A mail follows the creation only when
// the method is exactly MAIL and there is an address; dropping either condition breaks one of the
// rows.
void TestEfCyberSoft::sendEArsiv_data()
{
    QTest::addColumn<QString>("iletim");
    QTest::addColumn<QString>("mail");
    QTest::addColumn<int>("mailMode");
    QTest::addColumn<QStringList>("calls");
    const QStringList both { u"faturaOlustur"_s, u"ePostaGonder"_s };
    const QStringList create { u"faturaOlustur"_s };
    QTest::newRow("by mail") << u"MAIL"_s << u"alici@example.com"_s << int(M::Answer) << both;
    QTest::newRow("by mail, no address") << u"MAIL"_s << QString() << int(M::Answer) << create;
    QTest::newRow("lower-case mail is no mail")
        << u"mail"_s << u"alici@example.com"_s << int(M::Answer) << create;
    QTest::newRow("on paper") << u"KAGIT"_s << u"alici@example.com"_s << int(M::Answer) << create;
    // Both calls are still expected: the fault comes after the archive has already taken the
    // invoice.
    QTest::newRow("mail fails: a warning")
        << u"MAIL"_s << u"alici@example.com"_s << int(M::Fault) << both;
}

// Sends through the archive service: the invoice is created first and then, where the row asks for
// it, mailed. The two steps are judged apart, so the result reports the creation while trouble
// with the mail ends up among the progress lines.
void TestEfCyberSoft::sendEArsiv()
{
    QFETCH(QString, iletim);
    QFETCH(QString, mail);
    QFETCH(int, mailMode);
    QFETCH(QStringList, calls);
    EngineValues values;
    Adapter a;
    configure(a);
    // Changes the mail operation alone; faturaOlustur keeps answering normally.
    m_server->setMode(u"ePostaGonder"_s, M(mailMode), u"Posta sunucusu yanıt vermiyor"_s);
    auto f = outgoing(u"earsiv-satis-kisi"_s);
    // Becomes the first part of islemId: the id, an underscore and the UUID, so here 57_ followed
    // by the UUID.
    f->FatId = 57;
    f->IletimYontemi = iletim;
    f->AliciFirma.EMail = mail;
    const int before = int(m_server->calls().size());
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    // Accepted by the archive: a failed mail does not make it a failed invoice.
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    // An archived invoice gets this fixed text as its reference, not a number with the OID- prefix
    // as in sendEFatura().
    QCOMPARE(result->ReferansNo, u"EArşiv Gönderildi"_s);
    const auto sent = callsSince(before);
    QCOMPARE(operations(sent), calls);
    if (M(mailMode) == M::Answer)
        checkValid(sent);
    const CyberSoftServer::Call &create = sent[0];
    QVERIFY(create.earsiv);
    // The archive has its own account, so the connector's user name would be wrong here.
    QCOMPARE(create.userName, kArsivUser);
    QCOMPARE(create.input.value(u"islemId"_s).toString(), u"57_"_s + f->UUID());
    QCOMPARE(create.input.value(u"kasa"_s).toString(), u"KASA1"_s);
    QCOMPARE(create.input.value(u"sube"_s).toString(), u"MERKEZ"_s);
    QCOMPARE(create.input.value(u"vkn"_s).toString(), f->GonderenFirma.VergiNosu());
    QCOMPARE(create.input.value(u"erpKodu"_s).toString(), u"CRV30002"_s);
    QCOMPARE(create.value(u"fatura/belgeFormati"_s), u"UBL"_s);
    const QByteArray document = create.documents.value(u"fatura/belgeIcerigi"_s);
    // The second argument is true for the archive and false in sendEFatura(), so the two services
    // are compared with differently requested documents.
    QCOMPARE(document, f->UblDocument(true, true).toUtf8());
    if (calls.size() == 2) {
        const CyberSoftServer::Call &post = sent[1];
        // The list comparison makes the order of the elements part of the check, not just their
        // presence.
        QCOMPARE(
            post.fields, (QStringList { u"input"_s, u"ilaveeposta"_s, u"tanimliadresegonder"_s }));
        QCOMPARE(post.value(u"ilaveeposta"_s), mail);
        QCOMPARE(post.value(u"tanimliadresegonder"_s), u"1"_s);
        QCOMPARE(post.input.value(u"faturaNo"_s).toString(), f->EFaturaNo);
        QCOMPARE(post.input.value(u"faturaUuid"_s).toString(), f->UUID());
    }
    if (M(mailMode) != M::Answer)
        QVERIFY2(progress(a).join(u'\n').contains(u"Posta sunucusu yanıt vermiyor"_s),
            qPrintable(progress(a).join(u'\n')));
    // The e-archive copies hide the account's password too.
    const QByteArray copy
        = readFile(m_folder.path() + u"/Actions_EFatura/faturaOlustur_gonderim.xml"_s);
    QVERIFY(copy.contains(kArsivUser.toUtf8()) && !copy.contains(kArsivPassword.toUtf8()));
}

void TestEfCyberSoft::sendFailures_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    const QString ef = u"temel-satis-tl"_s;
    const QString ea = u"earsiv-satis-kisi"_s;
    const QString op = u"belgeGonderExt"_s;
    QTest::newRow("refused") << ef << op << int(M::Refusal) << u"Belge daha önce gönderilmiş"_s
                             << u"Belge daha önce gönderilmiş"_s;
    QTest::newRow("fault") << ef << op << int(M::Fault) << u"Kuyruk dolu"_s << u"Kuyruk dolu"_s;
    QTest::newRow("HTTP 500") << ef << op << int(M::Http500) << QString() << u"HTTP 500"_s;
    QTest::newRow("empty answer") << ef << op << int(M::Empty) << QString()
                                  << u"SOAP zarfı değil"_s;
    QTest::newRow("silence") << ef << op << int(M::Silence) << QString() << u"Zaman aşımı"_s;
    QTest::newRow("wrong password") << ef << u"password"_s << int(M::Answer) << QString()
                                    << u"Kullanıcı adı veya şifre hatalı"_s;
    QTest::newRow("e-archive refused")
        << ea << u"faturaOlustur"_s << int(M::Refusal) << u"Fatura numarası kullanılmış"_s
        << u"Fatura numarası kullanılmış"_s;
    // Two blanks count as no text, so the adapter's own sentence takes their place.
    QTest::newRow("e-archive refused without a text")
        << ea << u"faturaOlustur"_s << int(M::Refusal) << u"  "_s
        << u"EArşiv Faturası Gönderilemedi"_s;
    // The archive path replaces a fault's text with its own sentence, while the connector path
    // passes it on: "Kuyruk dolu" is given in both fault rows but expected in one of them.
    QTest::newRow("e-archive fault") << ea << u"faturaOlustur"_s << int(M::Fault)
                                     << u"Kuyruk dolu"_s << u"EArşiv Faturası Gönderilemedi"_s;
    QTest::newRow("e-archive without a result") << ea << u"faturaOlustur"_s << int(M::NoResult)
                                                << QString() << u"EArşiv Faturası Gönderilemedi"_s;
}

// However the service fails, the outcome has one shape: a result that is present, holds the error
// and has no reference, the same error as the closing progress line, and a single log entry.
void TestEfCyberSoft::sendFailures()
{
    QFETCH(QString, sample);
    QFETCH(QString, operation);
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QString, error);
    Adapter a;
    configure(a);
    // The silent row has to sit out the whole wait, so it gets a short one. The other rows keep
    // the long one and cannot time out by accident.
    if (M(mode) == M::Silence)
        a.ReceiveTimeout = 1500;
    if (operation == u"password"_s)
        a.Password = u"yanlis"_s;
    else
        m_server->setMode(operation, M(mode), text);
    QList<TEFLogInfo> logged;
    // The log entries are caught by this hook, so the failures can be checked without a database.
    a.OnLog = [&logged](const TEFLogInfo &info) { logged.append(info); };
    auto f = outgoing(sample);
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    // Uses contains() because the column may hold just the telling part of the message. The lines
    // below then compare the complete message.
    QVERIFY2(result->HataMesaji.contains(error), qPrintable(result->HataMesaji));
    QVERIFY(result->ReferansNo.isEmpty());
    QCOMPARE(progress(a).last(), u"  Hata:"_s + result->HataMesaji);
    QCOMPARE(logged.size(), 1);
    QCOMPARE(logged.first().Durum, u"Hata Olustu"_s);
    QCOMPARE(logged.first().HataMesaji, result->HataMesaji);
}

// The columns durum, gonderim and yanit are the service's numbers; state and answer are what they
// must be mapped to. The rows also fix which number wins when they disagree.
void TestEfCyberSoft::outgoingStatus_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("durum");
    QTest::addColumn<int>("gonderim");
    QTest::addColumn<int>("yanit");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("answer");
    using D = TEFaturaDurum;
    using Y = TEFaturaYanit;
    const QString v1 = u"gidenBelgeDurum"_s;
    // With durum 1 the pair 3 and 2 means accepted, as outgoingStatusByKind() shows. Durum 2
    // overrides both, so the invoice is still waiting.
    QTest::newRow("waiting whatever else")
        << v1 << 2 << 3 << 2 << int(D::efdrmBeklemede) << int(Y::Bekleniyor);
    QTest::newRow("sent, answer awaited")
        << v1 << 1 << 3 << 0 << int(D::efdrmGönderildi) << int(Y::Bekleniyor);
    // Differs from the row above in yanit alone: 0 still waits for an answer, while -1 needs none
    // and counts as accepted.
    QTest::newRow("sent, no answer needed")
        << v1 << 1 << 3 << -1 << int(D::efdrmKabulEdildi) << int(Y::Kabul);
    QTest::newRow("rejected") << v1 << 3 << 2 << 1 << int(D::efdrmRedEdildi) << int(Y::Red);
    // With gonderim at 0 the invoice has not gone further than the integrator, so the 7 in yanit
    // must not be read as an answer.
    QTest::newRow("loaded only") << v1 << 1 << 0 << 7 << int(D::efdrmYüklendi)
                                 << int(Y::Bekleniyor);
    QTest::newRow("a later version, read as the first")
        << u"gidenBelgeDurumv4"_s << 1 << 4 << 2 << int(D::efdrmKabulEdildi) << int(Y::Kabul);
}

// Asks for an invoice that already has the integrator's reference, so the first kind of query
// answers and one call is enough.
void TestEfCyberSoft::outgoingStatus()
{
    QFETCH(QString, type);
    QFETCH(int, durum);
    QFETCH(int, gonderim);
    QFETCH(int, yanit);
    QFETCH(int, state);
    QFETCH(int, answer);
    CyberSoftServer::OutgoingStatus s;
    s.type = type;
    s.durum = durum;
    s.gonderimDurumu = gonderim;
    s.yanitDurumu = yanit;
    s.belgeNo = u"DLG2024000000099"_s;
    s.ettn = u"6A2C1B38-8D0F-4C1E-9B0B-2F3C4D5E6F70"_s;
    s.alimTarihi = u"20240301143005123"_s;
    s.gonderimTarihi = u"20240301140000000"_s;
    s.yanitTarihi = u"20240302"_s;
    s.gonderimCevabiDetayi = u"Alıcıya ulaştı"_s;
    m_server->setOutgoingStatus(u"OID"_s, s);
    Adapter a;
    configure(a);
    auto f = outgoing(u"temel-satis-tl"_s);
    // This reference is what the query sends as belgeNo.
    f->EntRefNo = u"OID-1"_s;
    const int before = int(m_server->calls().size());
    auto r = a.GidenFaturaDurum(*f);
    QVERIFY(r);
    const auto calls = callsSince(before);
    QCOMPARE(operations(calls), QStringList { u"gidenBelgeDurumSorgulaExt"_s });
    checkValid(calls);
    QCOMPARE(calls[0].value(u"vergiTcKimlikNo"_s), f->GonderenFirma.VergiNosu());
    QCOMPARE(calls[0].value(u"parametreler/belgeNo"_s), u"OID-1"_s);
    // A query names the document FATURA, although the same kind of invoice is sent as FATURA_UBL.
    QCOMPARE(calls[0].value(u"parametreler/belgeTuru"_s), u"FATURA"_s);
    QCOMPARE(calls[0].value(u"parametreler/donusTipiVersiyon"_s), u"2.0"_s);
    QVERIFY2(r->HataMesaji.isEmpty(), qPrintable(r->HataMesaji));
    QCOMPARE(int(r->Durum), state);
    QCOMPARE(int(r->YanitDurumu), answer);
    QCOMPARE(r->AlimTarihi, QDateTime(QDate(2024, 3, 1), QTime(14, 30, 5, 123)));
    QCOMPARE(r->GonderimDurumu, gonderim);
    QCOMPARE(r->ReferansNo, u"OID-1"_s);
    // The integrator's number becomes the invoice's.
    QCOMPARE(f->EFaturaNo, u"DLG2024000000099"_s);
    // The line joins the service's detail text with alimTarihi, without its milliseconds. The
    // sending time, 14:00:00 here, is not the one shown.
    QVERIFY(progress(a).contains(u"Alıcıya ulaştı - 01.03.2024 14:30:05"_s));
}

// The adapter asks by its kinds of number in turn, OID, ETTN and then YEREL, and stops at the
// first that answers. Three rounds cover a second kind that answers, none that answers, and an
// answer without content.
void TestEfCyberSoft::outgoingStatusByKind()
{
    Adapter a;
    configure(a);
    auto f = outgoing(u"temel-satis-tl"_s);
    f->EntRefNo = u"OID-9"_s;
    // Known by its UUID only: the first kind fails with a fault, the second answers.
    m_server->setMode(u"gidenBelgeDurumSorgulaExt"_s, M::Fault, u"Belge bulunamadı"_s, u"OID"_s);
    CyberSoftServer::OutgoingStatus s;
    s.durum = 1;
    s.gonderimDurumu = 3;
    s.yanitDurumu = 2;
    m_server->setOutgoingStatus(u"ETTN"_s, s);
    int before = int(m_server->calls().size());
    auto r = a.GidenFaturaDurum(*f);
    QVERIFY(r && r->HataMesaji.isEmpty());
    QCOMPARE(r->Durum, TEFaturaDurum::efdrmKabulEdildi);
    auto calls = callsSince(before);
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[1].value(u"parametreler/belgeNoTipi"_s), u"ETTN"_s);
    QCOMPARE(calls[1].value(u"parametreler/belgeNo"_s), f->UUID());
    // The failed first attempt stays visible in the progress lines even though the query as a
    // whole succeeded and its result holds no error.
    const QStringList lines = progress(a);
    QVERIFY(lines.contains(u"Hata: Entegratör Referans No'ya göre Durum Sorgulanamadı."_s));
    QVERIFY(lines.contains(u"  Sebebi: Belge bulunamadı"_s));
    QVERIFY(lines.contains(u"UUID'ye göre belge sorgulanıyor: "_s + f->UUID()));

    // No kind answers: the result says so, the state stays.
    m_server->resetModes();
    // The mode is set for each kind separately, so the order of the attempts can be read from the
    // requests.
    for (const QString &kind : { u"OID"_s, u"ETTN"_s, u"YEREL"_s })
        m_server->setMode(u"gidenBelgeDurumSorgulaExt"_s, M::Http500, QString(), kind);
    before = int(m_server->calls().size());
    auto none = a.GidenFaturaDurum(*f);
    QVERIFY(none);
    QCOMPARE(operations(callsSince(before)).size(), 3);
    QCOMPARE(callsSince(before).last().value(u"parametreler/belgeNoTipi"_s), u"YEREL"_s);
    QVERIFY(none->HataMesaji.contains(u"sorgulanamadı"_s));
    // The result carries efdrmNormal when nothing was learnt, so its error has to be looked at
    // before its state.
    QCOMPARE(none->Durum, TEFaturaDurum::efdrmNormal);

    // An answer without a status ends the query with its error.
    m_server->resetModes();
    before = int(m_server->calls().size());
    auto empty = a.GidenFaturaDurum(*f);
    // One call: an answer without a status still ends the search, and the other kinds are not
    // tried.
    QCOMPARE(callsSince(before).size(), 1);
    QCOMPARE(empty->HataMesaji, u"CyberSoft Belge Durumu boş!"_s);
}

// Runs one status query through each service and reads the rows both leave under FaturaDurum. The
// connector's query succeeds and the archive's is refused, so a logged state and a logged error
// are both covered.
void TestEfCyberSoft::statusLogged()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    TEFaturaEntegratorBase::SetLogConnection(c.get());
    TEFaturaEntegratorBase::SetConnections(nullptr, c.get());
    CyberSoftServer::OutgoingStatus s;
    s.durum = 1;
    s.gonderimDurumu = 3;
    s.yanitDurumu = 0;
    m_server->setOutgoingStatus(u"OID"_s, s);
    Adapter a;
    configure(a);
    auto sent = outgoing(u"temel-satis-tl"_s);
    sent->EntRefNo = u"OID-7"_s;
    QVERIFY(a.GidenFaturaDurum(*sent)->HataMesaji.isEmpty());
    m_server->setMode(u"faturaSorgula"_s, M::Refusal, u"Fatura bulunamadı"_s);
    auto archived = outgoing(u"earsiv-satis-kisi"_s);
    auto failed = a.GidenArsivDurum(*archived);
    QCOMPARE(failed->HataMesaji, u"Fatura bulunamadı"_s);
    QSqlQuery &q = c->query(u"SELECT UUID, DURUM, HATAMESAJI FROM EFATURA_LOG "
                            u"WHERE ISLEM = ? ORDER BY ID"_s,
        { u"FaturaDurum"_s });
    QStringList rows;
    // Joined with bars, a row is compared as one text and empty columns stay visible: the first
    // row has nothing on either side of its state.
    while (q.next())
        rows << QStringList { q.value(0).toString(), q.value(1).toString(), q.value(2).toString() }
                    .join(u'|');
    // Ordered by ID, the rows must come in the order of the queries. The refused one keeps
    // efdrmBeklemede next to its error.
    QCOMPARE(rows,
        (QStringList {
            u"|efdrmGönderildi|"_s, archived->UUID() + u"|efdrmBeklemede|Fatura bulunamadı"_s }));
}

// The code tells whether the archive has the invoice, and a blank text is replaced by the
// adapter's own. Only the first two rows move the state; the failures leave it at waiting.
void TestEfCyberSoft::archiveStatus_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("aciklama");
    QTest::addColumn<int>("state");
    using D = TEFaturaDurum;
    QTest::newRow("accepted") << int(M::Answer) << u"AE00000"_s << QString() << false << QString()
                              << u"Yanıt Gerekmiyor"_s << int(D::efdrmGönderildi);
    // Has the same code as the accepted row: the cancellation is recognised by the extra
    // iptalTarihi field, not by the code.
    QTest::newRow("cancelled") << int(M::Answer) << u"AE00000"_s << QString() << true << QString()
                               << u"Fatura İPTAL edilmiş"_s << int(D::IptalEdildi);
    QTest::newRow("not loaded, blank text")
        << int(M::Answer) << u"AE00009"_s << u" "_s << false << u"Belge Yüklenmemiş"_s
        << u"Belge Yüklenmemiş"_s << int(D::efdrmBeklemede);
    QTest::newRow("no result") << int(M::NoResult) << QString() << QString() << false
                               << u"İletişim Sağlanamıyor"_s << QString() << int(D::efdrmBeklemede);
    QTest::newRow("fault") << int(M::Fault) << QString() << u"Servis kapalı"_s << false
                           << u"Servis kapalı"_s << QString() << int(D::efdrmBeklemede);
}

void TestEfCyberSoft::archiveStatus()
{
    QFETCH(int, mode);
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(bool, cancelled);
    QFETCH(QString, error);
    QFETCH(QString, aciklama);
    QFETCH(int, state);
    m_server->setMode(u"faturaSorgula"_s, M(mode), text);
    QList<QPair<QString, QString>> extra;
    if (cancelled)
        extra.append({ u"iptalTarihi"_s, u"20240305"_s });
    m_server->setArchiveResult(u"faturaSorgula"_s, code, text, extra);
    Adapter a;
    configure(a);
    auto f = outgoing(u"earsiv-satis-kisi"_s);
    const int before = int(m_server->calls().size());
    auto r = a.GidenArsivDurum(*f);
    QVERIFY(r);
    const auto calls = callsSince(before);
    QCOMPARE(operations(calls), QStringList { u"faturaSorgula"_s });
    QCOMPARE(calls[0].input.value(u"faturaNo"_s).toString(), f->EFaturaNo);
    QCOMPARE(calls[0].input.value(u"faturaUuid"_s).toString(), f->UUID());
    QCOMPARE(r->HataMesaji, error);
    QCOMPARE(r->Aciklama, aciklama);
    QCOMPARE(int(r->Durum), state);
    if (cancelled) {
        QCOMPARE(r->YanitDurumu, TEFaturaYanit::Iptal);
        // Kept as the text that was sent, unlike AlimTarihi in outgoingStatus(), which is turned
        // into a date and time.
        QCOMPARE(r->YanitTarihi, u"20240305"_s);
    }
    // Only a successful query makes the invoice number the reference, in the result and in the
    // invoice alike.
    if (error.isEmpty()) {
        QCOMPARE(r->ReferansNo, f->EFaturaNo);
        QCOMPARE(f->EntRefNo, f->EFaturaNo);
    } else {
        QVERIFY(progress(a).contains(u"  Hata:"_s + error));
    }
    // Written after the error as well, so a failure is not the last line here. For a fault the
    // part after the colon is empty.
    QCOMPARE(progress(a).last(), u"  Sonuç:"_s + r->Aciklama);
}

// Here the answer is the user's own, so the wording addresses the user. Both -1 and 2 end as
// accepted and are told apart by their description alone.
void TestEfCyberSoft::incomingStatus_data()
{
    QTest::addColumn<int>("yanit");
    QTest::addColumn<QString>("aciklama");
    QTest::addColumn<int>("state");
    using D = TEFaturaDurum;
    QTest::newRow("-1") << -1 << u"Yanıt Gerekmiyor"_s << int(D::efdrmKabulEdildi);
    QTest::newRow("1") << 1 << u"Reddettiniz"_s << int(D::efdrmRedEdildi);
    QTest::newRow("2") << 2 << u"Kabul Ettiniz"_s << int(D::efdrmKabulEdildi);
    QTest::newRow("0") << 0 << u"Sizin Cevap Vermeniz Bekleniyor"_s << int(D::efdrmBeklemede);
}

// The mirror of outgoingStatus(): the query goes by UUID, and our side is the receiver.
void TestEfCyberSoft::incomingStatus()
{
    QFETCH(int, yanit);
    QFETCH(QString, aciklama);
    QFETCH(int, state);
    CyberSoftServer::IncomingStatus s;
    s.yanitDurumu = yanit;
    s.belgeNo = u"ABC2024000000001"_s;
    s.alimTarihi = u"20240301080000000"_s;
    s.yanitGonderimTarihi = u"20240302"_s;
    m_server->setIncomingStatus(s);
    Adapter a;
    configure(a);
    auto f = vp::test::makeEfSample(u"temel-satis-tl"_s);
    f->Yon = TEFaturaYon::GELEN;
    f->EntRefNo = f->UUID();
    const int before = int(m_server->calls().size());
    auto r = a.GelenFaturaDurum(*f);
    const auto calls = callsSince(before);
    checkValid(calls);
    QCOMPARE(calls[0].value(u"ettn"_s), f->UUID());
    // The account's own firm is the receiving one for an incoming invoice; the outgoing query
    // sends the sender's number instead.
    QCOMPARE(calls[0].value(u"vergiTcKimlikNo"_s), f->AliciFirma.VergiNosu());
    QCOMPARE(calls[0].value(u"belgeTuru"_s), u"FATURA"_s);
    QVERIFY(r && r->HataMesaji.isEmpty());
    QCOMPARE(r->Aciklama, aciklama);
    QCOMPARE(int(r->Durum), state);
    QCOMPARE(r->YanitTarihi, u"20240302"_s);
    QVERIFY(progress(a).contains(u"  ABC2024000000001 - 01.03.2024 08:00:00"_s));

    // A fault is the result's error.
    m_server->setMode(u"gelenBelgeDurumSorgula"_s, M::Fault, u"Belge yok"_s);
    auto failed = a.GelenFaturaDurum(*f);
    QCOMPARE(failed->HataMesaji, u"Belge yok"_s);
    QCOMPARE(progress(a).last(), u"  Hata:Belge yok"_s);
}

// Answers an incoming invoice twice, once accepted by the service and once refused, and expects
// one log row for each attempt.
void TestEfCyberSoft::answer()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    TEFaturaEntegratorBase::SetLogConnection(c.get());
    TEFaturaEntegratorBase::SetConnections(nullptr, c.get());
    EngineValues values;
    Adapter a;
    configure(a);
    // The sample already carries its answer, a rejection; FaturaCevap delivers it.
    auto f = vp::test::makeEfAnsweredSample(TEFUygulamaYaniti::RET);
    f->FaturaTipi = TEFFaturaTip::ALIS;
    const int before = int(m_server->calls().size());
    auto result = a.FaturaCevap(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    QVERIFY(result->ReferansNo.startsWith(u"OID-"_s));
    const auto calls = callsSince(before);
    checkValid(calls);
    // An answer uses the same operation as an invoice, belgeGonderExt, so this type is what sets
    // the two apart.
    QCOMPARE(calls[0].value(u"parametreler/belgeTuru"_s), u"UYGULAMA_YANITI"_s);
    QCOMPARE(calls[0].value(u"parametreler/vergiTcKimlikNo"_s), f->AliciFirma.VergiNosu());
    QCOMPARE(calls[0].value(u"parametreler/belgeNo"_s), f->EFaturaNo);
    QVERIFY(calls[0].documents.value(u"parametreler/veri"_s).contains("uygulamaYaniti"));
    QCOMPARE(progress(a).last(), u"  Yanıt Gönderildi."_s);

    m_server->setMode(u"belgeGonderExt"_s, M::Fault, u"Yanıt süresi geçmiş"_s);
    auto refused = a.FaturaCevap(*f);
    QCOMPARE(refused->HataMesaji, u"Yanıt süresi geçmiş"_s);
    QCOMPARE(progress(a).last(), u"  Hata:Yanıt süresi geçmiş"_s);

    QSqlQuery &q
        = c->query(u"SELECT HATAMESAJI FROM EFATURA_LOG WHERE UUID = ? AND ISLEM = ? ORDER BY ID"_s,
            { f->UUID(), u"FaturaCevap"_s });
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    // The rows come in the order they were written: the delivered answer without an error, then
    // the refused one with the service's text.
    QCOMPARE(rows, (QStringList { QString(), u"Yanıt süresi geçmiş"_s }));
}

// An empty error column stands for success. The refusal without a text and the missing result have
// to end in two different sentences of the adapter.
void TestEfCyberSoft::cancel_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("cancelled") << int(M::Answer) << QString() << QString();
    QTest::newRow("refused") << int(M::Refusal) << u"İptal süresi geçti"_s
                             << u"İptal süresi geçti"_s;
    QTest::newRow("refused without a text") << int(M::Refusal) << u""_s << u"Belge Yüklenmemiş"_s;
    QTest::newRow("no result") << int(M::NoResult) << QString() << u"İletişim Sağlanamıyor"_s;
    QTest::newRow("HTTP 500") << int(M::Http500) << QString() << u"HTTP 500"_s;
}

// Cancels one archived invoice for each row and checks the result, the closing progress line and
// the log entry against each other.
void TestEfCyberSoft::cancel()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QString, error);
    m_server->setMode(u"faturaIptalEt"_s, M(mode), text);
    Adapter a;
    configure(a);
    QList<TEFLogInfo> logged;
    a.OnLog = [&logged](const TEFLogInfo &info) { logged.append(info); };
    auto f = outgoing(u"earsiv-satis-kisi"_s);
    // A precondition of the cancellation: the check at the end puts the invoice back to waiting,
    // and then nothing is sent.
    f->Durum = TEFaturaDurum::efdrmGönderildi;
    const int before = int(m_server->calls().size());
    auto result = a.ArsivIptal(*f);
    QVERIFY(result);
    const auto calls = callsSince(before);
    QCOMPARE(operations(calls), QStringList { u"faturaIptalEt"_s });
    QCOMPARE(calls[0].input.value(u"faturaUuid"_s).toString(), f->UUID());
    QVERIFY2(result->HataMesaji.contains(error), qPrintable(result->HataMesaji));
    // Needed beside the check above, because contains() is true for an empty text: in the
    // successful row only this line would notice an unexpected error.
    QCOMPARE(result->HataMesaji.isEmpty(), error.isEmpty());
    QCOMPARE(progress(a).last(),
        error.isEmpty() ? u"Fatura İptal Edildi"_s : u"  Hata:"_s + result->HataMesaji);
    QCOMPARE(logged.size(), 1);
    QCOMPARE(logged[0].Islem, u"FaturaGonder"_s);
    QCOMPARE(logged[0].HataMesaji, result->HataMesaji);

    // An invoice that may not be cancelled goes nowhere.
    f->Durum = TEFaturaDurum::efdrmBeklemede;
    const int now = int(m_server->calls().size());
    // No result object comes back, so callers have to test the pointer before reading an error
    // from it.
    QVERIFY(!a.ArsivIptal(*f));
    QCOMPARE(int(m_server->calls().size()), now);
}

// Fetches two invoices, marks them as taken, and then lets the fetch itself fail. The steps build
// on each other: marking uses the list that the first fetch filled, and the last fetch has to
// empty it.
void TestEfCyberSoft::fetch()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction messages;
    vp::setEfInteraction(&messages);
    TEFaturaEntegratorBase::SetLogConnection(c.get());
    TEFaturaEntegratorBase::SetConnections(nullptr, c.get());
    EngineValues values;
    QueryUi ui;
    UiReset uiReset;
    vp::setEfEngineUi(&ui);
    auto first = vp::test::makeEfSample(u"ticari-satis-usd"_s);
    auto second = vp::test::makeEfSample(u"temel-satis-tl"_s);
    // Wraps an invoice the way it arrives from a sender: its UBL inside a package envelope between
    // the two firms, as UTF-8 bytes.
    const auto envelope = [](const TEFFatura &inv) {
        return vp::BuildPackageEnvelope(partyOf(inv.GonderenFirma), partyOf(inv.AliciFirma),
            u"INVOICE"_s, inv.UblDocument(), inv.UUID(), u"SENDERENVELOPE"_s)
            .toUtf8();
    };
    // Each entry gives the number, the sequence number, the date, the UUID, the sender's tax
    // number, the envelope number and the content. The checks on the list below expect these
    // values back.
    m_server->setDocuments({ { u"ABC2024000000001"_s, u"11"_s, u"20240301"_s, first->UUID(),
                                 first->GonderenFirma.VergiNosu(), u"Z-1"_s, envelope(*first) },
        { u"ABC2024000000002"_s, u"12"_s, u"20240302"_s, second->UUID(),
            second->GonderenFirma.VergiNosu(), u"Z-2"_s, envelope(*second) } });
    Adapter a;
    configure(a);
    TEFFaturaListesi list;
    const int before = int(m_server->calls().size());
    a.FaturaAl(u"1234567890"_s, QString(), list, false);
    const auto calls = callsSince(before);
    QCOMPARE(operations(calls), QStringList { u"gelenBelgeleriAlExt"_s });
    checkValid(calls);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0]->EFaturaNo, u"ABC2024000000001"_s);
    QCOMPARE(list[0]->UUID(), first->UUID());
    // A fetched invoice takes its UUID as reference; incomingStatus() sets its sample up the same
    // way.
    QCOMPARE(list[0]->EntRefNo, first->UUID());
    QCOMPARE(list[0]->ZarfNo, u"Z-1"_s);
    QCOMPARE(list[0]->EntBelgeSiraNo, u"11"_s);
    QCOMPARE(list[0]->Tarih.date(), QDate(2024, 3, 1));
    // The original text kept is the complete envelope, not just the invoice taken out of it.
    QVERIFY(list[0]->OzgunXML.contains(u"SENDERENVELOPE"_s));
    QCOMPARE(progress(a).first(), u"Faturalar sorgulanıyor..."_s);
    QVERIFY(progress(a).contains(u"ABC2024000000002 nolu fatura alınıyor"_s));

    // Marking one as taken tells the integrator, and the log keeps it.
    int now = int(m_server->calls().size());
    QVERIFY(a.FaturaAlindi(*list[0]));
    auto marked = callsSince(now);
    QCOMPARE(operations(marked), QStringList { u"belgelerAlindi"_s });
    checkValid(marked);
    QCOMPARE(marked[0].values.value(u"ettn"_s), QStringList { first->UUID() });
    QSqlQuery &q = c->query(u"SELECT COUNT(*) FROM EFATURA_LOG WHERE UUID = ? AND ISLEM = ?"_s,
        { first->UUID(), u"FaturaAlindi"_s });
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    // Releases the open result before the adapter writes to the log over the same connection
    // again.
    q.finish();
    // Switched off, nothing is told; a failure of the mark reaches the caller.
    vp::AlindiIsaretle = false;
    now = int(m_server->calls().size());
    // Switched off, marking still reports success, so the caller cannot tell from the return value
    // that nothing was sent.
    QVERIFY(a.FaturaAlindi(*list[1]));
    QCOMPARE(int(m_server->calls().size()), now);
    vp::AlindiIsaretle = true;
    m_server->setMode(u"belgelerAlindi"_s, M::Fault, u"İşaretlenemedi"_s);
    // Marking throws, whereas sending, answering and cancelling return their error in a result.
    // Code that calls it has to be ready for the exception.
    QVERIFY_THROWS_EXCEPTION(vp::soap::SoapFault, a.FaturaAlindi(*list[1]));

    // A failed call is one line; nothing is fetched.
    m_server->setMode(u"gelenBelgeleriAlExt"_s, M::Fault, u"Servis bakımda"_s);
    // Starts the progress lines afresh, so the line looked for below belongs to the failed fetch.
    a.CloseProgress();
    a.FaturaAl(u"1234567890"_s, QString(), list, false);
    // The list held two invoices from the first fetch, so a failure must clear it and not leave
    // the old ones behind.
    QVERIFY(list.isEmpty());
    QVERIFY(progress(a).contains(u"Faturalar Alınamıyor.Sebebi: Servis bakımda"_s));
}

// Looks at the question rather than the answer: the range by invoice date, the range by arrival,
// and the query that the user cancels.
void TestEfCyberSoft::fetchQuery()
{
    EngineValues values;
    QueryUi ui;
    UiReset uiReset;
    vp::setEfEngineUi(&ui);
    Adapter a;
    configure(a);
    TEFFaturaListesi list;
    const QDate yesterday = QDate::currentDate().addDays(-1);
    int before = int(m_server->calls().size());
    // A second argument is passed here, and still the request carries neither an ettn nor a last
    // sequence number, as the list of absent fields below confirms.
    a.FaturaAl(u"1234567890"_s, u"ABC2024000000001"_s, list, false);
    auto calls = callsSince(before);
    QCOMPARE(calls.size(), 1);
    const CyberSoftServer::Call &byDate = calls[0];
    const QString p = u"parametreler/"_s;
    // Unless changed, the period is a single day, yesterday, at both of its ends.
    QCOMPARE(byDate.value(p + u"faturaTarihiBaslangic"_s), yesterday.toString(u"yyyyMMdd"_s));
    QCOMPARE(byDate.value(p + u"faturaTarihiBitis"_s), yesterday.toString(u"yyyyMMdd"_s));
    QCOMPARE(byDate.value(p + u"belgeFormati"_s), u"UBL"_s);
    QCOMPARE(byDate.value(p + u"onayDurum"_s), u"HEPSI"_s);
    QCOMPARE(byDate.value(p + u"donusTipiVersiyon"_s), u"2.0"_s);
    QCOMPARE(byDate.value(p + u"vergiTcKimlikNo"_s), u"1234567890"_s);
    // Conditions that are not set must be missing from the request, not sent as empty elements.
    for (const QString &absent : { u"ettn"_s, u"alanEtiket"_s, u"gonderenEtiket"_s, u"subeKodu"_s,
             u"gelisTarihiBaslangic"_s, u"sonAlinanBelgeSiraNumarasi"_s })
        QVERIFY2(!byDate.values.contains(p + absent), qPrintable(absent));

    ui.dates = false;
    before = int(m_server->calls().size());
    a.FaturaAl(u"1234567890"_s, QString(), list, false);
    // value(0) gives an empty call when nothing was sent, so the comparisons below fail in an
    // orderly way instead of reading past the end.
    const CyberSoftServer::Call byArrival = callsSince(before).value(0);
    // Arrival is asked to the millisecond, so a day needs both of its ends: 1 March 2024 would run
    // from 20240301000000000 to 20240301235959999.
    QCOMPARE(byArrival.value(p + u"gelisTarihiBaslangic"_s),
        yesterday.toString(u"yyyyMMdd"_s) + u"000000000"_s);
    QCOMPARE(byArrival.value(p + u"gelisTarihiBitis"_s),
        yesterday.toString(u"yyyyMMdd"_s) + u"235959999"_s);
    // The two ranges exclude each other; sent together they would narrow the query.
    QVERIFY(!byArrival.values.contains(p + u"faturaTarihiBaslangic"_s));

    // Cancelled by the user: two lines, nothing asked, the list empty.
    ui.accept = false;
    // Without this the lines of the two earlier queries would still be there, and the exact
    // comparison below would fail.
    a.CloseProgress();
    before = int(m_server->calls().size());
    a.FaturaAl(u"1234567890"_s, QString(), list, false);
    QCOMPARE(int(m_server->calls().size()), before);
    QCOMPARE(progress(a),
        (QStringList {
            u"HATA: Faturalar Alınmadı."_s, u"Sebebi: Kullanıcı Tarafından İptal Edildi..."_s }));
    QVERIFY(a.GelenFaturalar().isEmpty());
}

// Covers the complete list of registered users and the question about a single number. The first
// turns a failure into a progress line, the second throws.
void TestEfCyberSoft::registeredUsers()
{
    // The second user has a blank registration time and is a public body, so one list covers both
    // values of that flag and the case without a date.
    m_server->setUsers({ { u"urn:mail:defaultpk@a.example"_s, u"20150301120000"_s, u"A Ticaret"_s,
                             u"1111111111"_s, false },
        { u"urn:mail:defaultpk@b.example"_s, u"  "_s, u"B Belediyesi"_s, u"2222222222"_s, true } });
    Adapter a;
    configure(a);
    TEFKayitliKullaniciListesi users;
    const int before = int(m_server->calls().size());
    a.KayitliKullanicilar(users, QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
    const auto calls = callsSince(before);
    checkValid(calls);
    // Day, month and year in this order: 1 January 1990 is 01011990. The fetch query writes its
    // dates with the year first.
    QCOMPARE(calls[0].value(u"kayitZamani"_s), u"01011990"_s);
    QCOMPARE(users.size(), 2);
    QCOMPARE(users[0].VergiTcKimlikNo, u"1111111111"_s);
    QCOMPARE(users[0].Etiket, u"urn:mail:defaultpk@a.example"_s);
    QCOMPARE(users[0].Unvani, u"A Ticaret"_s);
    QCOMPARE(users[0].KayitZamani.date(), QDate(2015, 3, 1));
    QVERIFY(!users[0].KamuKurulusu);
    QVERIFY(users[1].KamuKurulusu);
    // A blank time becomes a null one instead of an exception; the entry itself is kept.
    QVERIFY(users[1].KayitZamani.isNull());
    QCOMPARE(progress(a).last(), u"Toplam 2 adet kullanıcı bulundu"_s);

    // A failure is a line; the list stays as it was.
    m_server->setMode(u"eFaturaKayitliKullaniciListele"_s, M::Empty);
    a.KayitliKullanicilar(users, QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
    QCOMPARE(users.size(), 2);
    QVERIFY(progress(a).last().contains(u"SOAP zarfı değil"_s));

    // The question of one number: its answer, and a failure is never a "no".
    QVERIFY(a.KayitliKullaniciMi(u"1111111111"_s));
    QCOMPARE(m_server->calls().last().value(u"vergiTcKimlikNo"_s), u"1111111111"_s);
    m_server->setRegistered(false);
    QVERIFY(!a.KayitliKullaniciMi(u"3333333333"_s));
    m_server->setMode(u"efaturaKullanicisi"_s, M::NoResult);
    QVERIFY_THROWS_EXCEPTION(vp::soap::SoapError, a.KayitliKullaniciMi(u"3333333333"_s));
}

// The adapters have to be registered before one can be created by name. The name is in capitals
// here and in mixed case in the controller's settings below; both must lead to this class.
void TestEfCyberSoft::registeredByName()
{
    vp::registerIntegratorAdapters();
    auto adapter = CreateIntegratorByName(u"CYBERSOFT"_s);
    QVERIFY(adapter);
    QVERIFY(dynamic_cast<TEFaturaCyberSoft *>(adapter.get()));
    // The adapter calls itself by another name than the one it is registered under, so the two
    // cannot be used in each other's place.
    QCOMPARE(adapter->EntegratorAdi(), u"eFinans"_s);
    QVERIFY(adapter->TestGidenWsdl().contains(u":8043/efatura/ws/connectorService?wsdl"_s));
    QVERIFY(adapter->TestGelenWsdl().contains(u":8443/efatura/ws/connectorService?wsdl"_s));
}

// The engine chooses the adapter by the integrator's name and feeds it its settings: the ERP
// code and document version reach the request, and the rewrite's settings are written with their
// defaults on first use.
void TestEfCyberSoft::fromTheControllerSettings()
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
    // A key file of the test's own, in a folder that disappears with it.
    vp::setEfSecretKeyFile(keys.filePath(u"efatura.key"_s));
    const QString ado = vp::test::efAdoFor(*db);
    // One connection string is left empty: the controller has to start on the other alone.
    std::unique_ptr<TEFaturaEntegrator> ctl(CreateEntegrator(
        nullptr, nullptr, u"CORVANAV4"_s, QString(), ado, nullptr, nullptr, u"-1"_s, u"Stok"_s));
    QVERIFY2(ctl, qPrintable(ui.messages.join(u'\n')));
    const QString section = TEFaturaEntegrator::section();
    // The settings are written before SetupIntegrator, which chooses and fills the adapter from
    // them. Only the connector's address and account are given, since the test sends an e-invoice.
    ctl->SetConfigValue(section, u"Entegrator Kullaniliyor"_s, u"1"_s);
    ctl->SetConfigValue(section, u"Entegrator Firmasi"_s, u"CyberSoft"_s);
    ctl->SetConfigValue(section, u"Entegrator Wsdl Adresi"_s, m_server->connectorWsdlUrl());
    ctl->SetConfigValue(section, u"Kullanici Adi"_s, kUser);
    ctl->SetConfigValue(section, u"Parola"_s, kPassword);
    QVERIFY(ctl->SetupIntegrator(true));
    auto *a = dynamic_cast<TEFaturaCyberSoft *>(ctl->Entegrator());
    QVERIFY(a);
    QVERIFY(a->XMLveUBL_TRCiftDestek);
    // Applied to the adapter that the set-up has just made, so it has to come after it.
    a->ReceiveTimeout = 60000;
    auto f = outgoing(u"temel-satis-tl"_s);
    const int before = int(m_server->calls().size());
    auto result = a->FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    const auto calls = callsSince(before);
    checkValid(calls);
    // This test builds no EngineValues, so the code and the version can only have come from the
    // controller.
    QCOMPARE(calls[0].value(u"parametreler/erpKodu"_s), u"CRV30002"_s);
    QCOMPARE(calls[0].value(u"parametreler/belgeVersiyon"_s), u"1.2"_s);
    // The test never wrote these two keys; reading them back shows that the set-up stored the
    // defaults.
    QCOMPARE(ctl->GetConfigValue(section, TEFaturaCyberSoft::addNamespaceKey()), u"ser"_s);
    QCOMPARE(ctl->GetConfigValue(section, TEFaturaCyberSoft::findStringKey()),
        TEFaturaCyberSoft::findStringDefault());
    // The test sets no log connection itself, so the row also shows that the controller gave the
    // adapter one.
    QCOMPARE(c->scalar(u"SELECT COUNT(*) FROM EFATURA_LOG WHERE UUID = ? AND DURUM = ?"_s,
                  { f->UUID(), u"Yüklendi"_s })
                 .toInt(),
        1);
}

QTEST_GUILESS_MAIN(TestEfCyberSoft)
#include "tst_efcybersoft.moc"
