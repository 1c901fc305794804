// The IngBank adapter against a stand-in of the integrator's e-invoice service on 127.0.0.1 that
// checks each request as the contract describes it (names, namespace, order, required fields,
// SOAPAction, the Basic authorisation): the amounts of a foreign-currency invoice with two VAT
// rates and a discount equal its UBL-TR document's, the statuses mapped, the answers, the fetch and
// the registered users, the masked copies, and every kind of failure reaching the invoice as its
// error text, a progress line and a log row.
#include "core/tabledefs.h"
#include "efsamples.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/ingbank/tefaturaingbank.h"
#include "einvoice/integrators/integratorframe.h"
#include "einvoice/model/efdialogs.h"
#include "einvoice/util/effolders.h"
#include "einvoice/util/efutils.h"
#include "platform/sql/adoconnectionstring.h"
#include "platform/sql/sqlconnection.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/support/ingbankserver.h"
#include "tests/support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <cmath>

using namespace Qt::StringLiterals;
using vp::test::IngBankServer;

namespace {

// Both account values are plain ASCII, so the Latin-1 encoding send() uses for its leak check
// gives the same bytes as any ANSI code page would.
const QString kUser = u"dalgapark"_s;
const QString kPassword = u"Ing!2024sifre"_s;

// Takes its settings from a hash in memory, so a test needs no settings table. The callback
// captures this object, which must therefore stay where it was built; a key missing from the hash
// gives the default the adapter passed in.
class Adapter : public TEFaturaIngBank
{
public:
    QHash<QString, QString> settings;
    Adapter()
    {
        // The namespace has to be the one the test server expects in each request, so it is preset
        // here rather than in every test.
        settings.insert(namespaceKey(), QString::fromLatin1(IngBankServer::Namespace));
        OnReadSetting
            = [this](const QString &key, const QString &def) { return settings.value(key, def); };
    }
};

// Answers the fetch window without showing it: it records the dates proposed by the parameter
// object, changes nothing, and returns accept, where false stands for the user cancelling.
class QueryUi : public vp::EfEngineUi
{
public:
    bool accept = true;
    QDateTime start;
    QDateTime end;
    bool editQueryParams(QObject &params) override
    {
        // The dates are read by property name through the meta-object. A renamed property would
        // give an invalid QDateTime, which the date comparisons in fetch() would catch.
        start = params.property("BaslangicTarihi").toDateTime();
        end = params.property("BitisTarihi").toDateTime();
        return accept;
    }
};

// The engine keeps a bare pointer to the installed ui. Declared after the QueryUi, this guard is
// destroyed first and clears that pointer, also when a failed check leaves the test early.
struct UiReset
{
    ~UiReset() { vp::setEfEngineUi(nullptr); }
};

// A dollar invoice with a 20 % and a 10 % line, the first one discounted.
std::unique_ptr<TEFFatura> moneySample()
{
    auto f = vp::test::makeEfSample(u"ticari-satis-usd"_s);
    f->Yon = TEFaturaYon::GIDEN;
    f->Durum = TEFaturaDurum::efdrmBeklemede;
    f->GonderenFirma.PostaKutusu = u"urn:mail:defaultgb@dalgapark.example"_s;
    f->AliciFirma.PostaKutusu = u"urn:mail:defaultpk@alici.example"_s;
    // The sample's own lines are dropped, so the figures below are the whole invoice.
    f->FaturaDetaylari().clear();
    // 40 × 12.5 is 500 and the line total is 437.5, which leaves a discount of 62.5; send() looks
    // for exactly that amount.
    f->AddFaturaDetay(vp::test::efSampleLine(u"Acenta grup girişi"_s, 40, 12.5, 437.5, 20));
    // 3 × 7.333 is 21.999, a total with three decimals and no discount, so any rounding to cents
    // on the way to the service would show up in send().
    f->AddFaturaDetay(vp::test::efSampleLine(u"Yiyecek"_s, 3, 7.333, 21.999, 10));
    vp::test::efSampleTotal(*f);
    return f;
}

// The amounts of a UBL-TR document under the paths the stand-in names them by.
QMap<QString, double> ublAmounts(const QString &xml)
{
    QMap<QString, double> out;
    QXmlStreamReader r(xml);
    // Names of the open elements, root first, without namespace prefixes. The size of the list is
    // the depth, which tells a document total from a line total of the same name.
    QStringList path;
    // Counters start at 1 for the first element found: line for invoice lines, sub for the
    // document's tax subtotals, lineSub for the subtotals of the current line.
    int line = 0, sub = 0, lineSub = 0;
    // A parse error ends the loop too and leaves a partly filled map. That is why a caller has to
    // check that the last entries it expects are there.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString n = r.name().toString();
            // Size 1 means that only the root is open, so this is a line of the invoice itself.
            // Subtotals are numbered afresh within each line.
            if (n == u"InvoiceLine"_s && path.size() == 1) {
                ++line;
                lineSub = 0;
            }
            // The element is not yet on the path here, so the test looks at its ancestors: inside
            // a line it counts for the line, elsewhere for the document.
            if (n == u"TaxSubtotal"_s)
                path.contains(u"InvoiceLine"_s) ? ++lineSub : ++sub;
            path << n;
        } else if (r.isEndElement()) {
            path.removeLast();
        } else if (r.isCharacters() && !r.isWhitespace() && path.size() >= 2) {
            // Only text directly inside an element at a known depth is kept. For example
            // Invoice/TaxTotal/TaxSubtotal/Percent has size 4, and in the second subtotal becomes
            // "TaxTotal/TaxSubTotal[2]/Percent"; the same leaf under an InvoiceLine has size 5.
            // Note the capital T in "TaxSubTotal", which the keys of the sent amounts use and UBL
            // does not.
            const QString leaf = path.last();
            const QString parent = path.at(path.size() - 2);
            const double v = r.text().toDouble();
            if (parent == u"LegalMonetaryTotal"_s && path.size() == 3)
                out.insert(u"LegalMonetaryTotal/"_s + leaf, v);
            else if (path.size() == 3 && parent == u"TaxTotal"_s && leaf == u"TaxAmount"_s)
                out.insert(u"TaxTotal/TaxAmount"_s, v);
            else if (path.size() == 4 && parent == u"TaxSubtotal"_s)
                out.insert(u"TaxTotal/TaxSubTotal[%1]/%2"_s.arg(sub).arg(leaf), v);
            else if (path.size() == 3 && parent == u"InvoiceLine"_s
                && leaf == u"LineExtensionAmount"_s)
                out.insert(u"InvoiceLine[%1]/LineExtensionAmount"_s.arg(line), v);
            else if (path.size() == 5 && parent == u"TaxSubtotal"_s
                && path.at(1) == u"InvoiceLine"_s)
                out.insert(
                    u"InvoiceLine[%1]/TaxTotal/TaxSubTotal[%2]/%3"_s.arg(line).arg(lineSub).arg(
                        leaf),
                    v);
        }
    }
    return out;
}

// A file that cannot be opened reads as empty. A check that some text is absent would then pass,
// so callers must first check that an expected text is present.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// All tests share one server, whose recorded calls and bodies pile up over the run. Each test
// therefore notes the count before it acts and looks from that index on, while adapters and
// invoices are built anew each time.
class TestEfIngBank : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // The rows supply the "engine" column, so the test runs once for each database engine listed.
    void send_data() { vp::test::engineRows("send"); }
    void send();
    void testModeKeepsTheInvoiceParties();
    void personPartyAndNotes();
    void authorizationInTheAnsiCodePage();
    void sendFailures_data();
    void sendFailures();
    void outgoingStatus_data();
    void outgoingStatus();
    void incomingStatus_data();
    void incomingStatus();
    void answer_data() { vp::test::engineRows("answer"); }
    void answer();
    void fetch_data() { vp::test::engineRows("fetch"); }
    void fetch();
    void registeredUsers();
    void registeredByName();
    void fromTheControllerSettings_data() { vp::test::engineRows("controller"); }
    void fromTheControllerSettings();

private:
    void configure(Adapter &a) const;
    // Gives an empty list when the adapter has no progress dialog. Callers that take last() rely
    // on at least one line having been written.
    QStringList progress(const TEFaturaEntegratorBase &a) const
    {
        return a.ProgressDialog() ? a.ProgressDialog()->flattened() : QStringList();
    }

    // Serves as the program folder, under which the adapter writes its request and answer copies;
    // it is deleted with the test object.
    QTemporaryDir m_folder;
    std::unique_ptr<IngBankServer> m_server;
};

// The folder is set before any adapter runs, and the server's account must be the one configure()
// gives the adapter. If a check fails here, Qt Test skips the test functions.
void TestEfIngBank::initTestCase()
{
    QVERIFY(m_folder.isValid());
    vp::setEfProgramFolder(m_folder.path());
    m_server = std::make_unique<IngBankServer>();
    m_server->setAccount(kUser, kPassword);
    QVERIFY(m_server->start());
}

// Runs before every data row. Several tests end with a failing answer set, which would otherwise
// carry over to the next one; statuses, users and incoming invoices are not reset.
void TestEfIngBank::init() { m_server->setAnswer(IngBankServer::Answer::Success); }

// Sets what a working call needs. Tests that want a failure or test mode change single fields
// after this call, since calling it later would overwrite them.
void TestEfIngBank::configure(Adapter &a) const
{
    a.WsdlAdres = m_server->url();
    a.UserName = kUser;
    a.Password = kPassword;
    a.PostaKutusu = u"urn:mail:defaultpk@dalgapark.example"_s;
    a.GondericiEtiket = u"urn:mail:defaultgb@dalgapark.example"_s;
    a.VKN_TCKN = u"1234567890"_s;
    // Only the "silence" row of sendFailures() lowers this, because that row has to wait the
    // timeout out.
    a.Timeout = 60000;
}

void TestEfIngBank::send()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    // The class-wide setters below receive bare pointers to the connection. This object is
    // declared after the connection and so is destroyed before it.
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    TEFaturaEntegratorBase::SetLogConnection(c.get());
    TEFaturaEntegratorBase::SetConnections(nullptr, c.get());

    Adapter a;
    configure(a);
    auto f = moneySample();
    // The positions of this send in the server's running lists of calls and amounts.
    const int before = int(m_server->calls().size());
    const int sentBefore = int(m_server->sentAmounts().size());
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    QVERIFY2(m_server->refusals().isEmpty(), qPrintable(m_server->refusals().join(u'\n')));
    // Comparing the whole tail of the list shows that one send makes exactly one call, with no
    // login or status request around it.
    QCOMPARE(m_server->calls().mid(before), QStringList { u"sendInvoiceList"_s });
    QCOMPARE(result->ReferansNo, u"ING2026000000001"_s);
    QCOMPARE(progress(a).last(), u"  (Gönderildi)"_s);

    // Every amount the service gets is the document's, in the invoice's currency.
    const QMap<QString, QString> sent = m_server->sentAmounts().at(sentBefore);
    // The expected amounts come from the UBL text of the same invoice, so the two formats are
    // checked against each other and not against figures typed in here.
    const QMap<QString, double> ubl = ublAmounts(f->UblDocument(true, false).text());
    // Makes sure both VAT rates and both lines were read; with an empty or cut-off map the loop
    // below would pass without comparing anything.
    QVERIFY2(ubl.contains(u"TaxTotal/TaxSubTotal[2]/Percent"_s), qPrintable(ubl.keys().join(u' ')));
    QVERIFY(ubl.contains(u"InvoiceLine[2]/LineExtensionAmount"_s));
    // Goes from the document to the request, so an amount the request has in addition goes
    // unnoticed here. The checks after the loop cover the rounding and the charge.
    for (auto it = ubl.cbegin(); it != ubl.cend(); ++it) {
        // An ordinal and not an amount; the request need not carry it.
        if (it.key().endsWith(u"CalculationSequenceNumeric"_s))
            continue;
        QVERIFY2(sent.contains(it.key()), qPrintable(it.key()));
        // A sent value reads like "437.5 USD". A percentage has no currency, so it splits into one
        // part, and the currency check is left out for it.
        const QStringList parts = sent.value(it.key()).split(u' ');
        // Compared as numbers, since the two documents may write the same amount with different
        // decimals.
        QVERIFY2(std::abs(parts.first().toDouble() - it.value()) < 1e-9,
            qPrintable(it.key() + u": "_s + sent.value(it.key())));
        if (!it.key().endsWith(u"Percent"_s))
            QCOMPARE(parts.value(1), u"USD"_s);
    }
    // The invoice adds up: no rounding is sent, and no charge.
    QVERIFY(!sent.contains(u"LegalMonetaryTotal/PayableRoundingAmount"_s));
    QVERIFY(!sent.contains(u"LegalMonetaryTotal/ChargeTotalAmount"_s));
    // 500 less the line total of 437.5. The factor sent beside it is 0 although 62.5 is 12.5 % of
    // 500, so the amount cannot be worked out from the factor.
    QCOMPARE(sent.value(u"InvoiceLine[1]/AllowanceCharge/Amount"_s), u"62.5 USD"_s);
    QCOMPARE(sent.value(u"InvoiceLine[1]/AllowanceCharge/MultiplierFactorNumeric"_s), u"0"_s);
    QCOMPARE(sent.value(u"DocumentCurrencyCode"_s), u"USD"_s);
    QCOMPARE(sent.value(u"InvoiceTypeCode"_s), u"SATIS"_s);
    QCOMPARE(sent.value(u"ProfileID"_s), u"TICARIFATURA"_s);

    // The copies keep the account out.
    const QString folder = m_folder.path() + u"/Actions_EFatura/"_s;
    // The copies carry fixed names made from the operation, one for the request and one for the
    // answer.
    const QByteArray copy = readFile(folder + u"sendInvoiceList_gonderim.xml"_s);
    const QByteArray answerCopy = readFile(folder + u"IngBank_sendInvoiceList_cevap.xml"_s);
    // These come before the checks for absence, which a missing file would pass.
    QVERIFY(copy.contains("sendInvoiceListRequest"));
    QVERIFY(answerCopy.contains("ING2026000000001"));
    // The account travels in the Basic header as base64, so the copies are searched for this form
    // as well as for the plain password.
    const QByteArray basic = (kUser + u':' + kPassword).toLatin1().toBase64();
    for (const QByteArray &text : { copy, answerCopy }) {
        QVERIFY(!text.contains(kPassword.toUtf8()));
        QVERIFY(!text.contains(basic));
    }

    QSqlQuery &q
        = c->query(u"SELECT DURUM, ISLEM, HATAMESAJI, ACIKLAMA FROM EFATURA_LOG WHERE UUID = ?"_s,
            { f->UUID() });
    // A row has to be there, and the last check of this test makes sure it is the only one for
    // this UUID. On success the error column is empty and the description holds the service's
    // reference.
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), u"Yüklendi"_s);
    QCOMPARE(q.value(1).toString(), u"FaturaGonder"_s);
    QCOMPARE(q.value(2).toString(), QString());
    QCOMPARE(q.value(3).toString(), result->ReferansNo);
    QVERIFY(!q.next());
}

// In test mode the request carries the test mailboxes and tax number in place of the invoice's
// own, while the invoice object must come back unchanged, because the caller goes on using it.
void TestEfIngBank::testModeKeepsTheInvoiceParties()
{
    Adapter a;
    configure(a);
    a.TestMode = true;
    auto f = moneySample();
    // Copied before the send, so that a change left behind in the invoice can be seen afterwards.
    const QString buyer = f->AliciFirma.Unvani;
    const QString buyerNumber = f->AliciFirma.VergiNosu();
    const int before = int(m_server->requestBodies().size());
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    const QString body = QString::fromUtf8(m_server->requestBodies().at(before));
    QVERIFY(body.contains(TEFaturaIngBank::testGonderenPostaKutusuDefault()));
    QVERIFY(body.contains(TEFaturaIngBank::testAliciPostaKutusuDefault()));
    QVERIFY(body.contains(TEFaturaIngBank::testVknDefault()));
    QVERIFY(!body.contains(buyerNumber));
    QCOMPARE(f->AliciFirma.Unvani, buyer);
    QCOMPARE(f->AliciFirma.VergiNosu(), buyerNumber);
}

// Covers the parts of the request that depend on the invoice's content: a person as buyer, a
// surcharge, the type code and the notes. One request is built and its body is searched as text.
void TestEfIngBank::personPartyAndNotes()
{
    Adapter a;
    configure(a);
    auto f = vp::test::makeEfSample(u"earsiv-satis-kisi"_s);
    f->Yon = TEFaturaYon::GIDEN;
    f->Durum = TEFaturaDurum::efdrmBeklemede;
    // A withholding invoice is still expected to go out under the type code SATIS, as checked
    // below.
    f->FaturaTipi = TEFFaturaTip::TEVKIFAT;
    // Three lines, the middle one holding only spaces, which must give two notes and no empty one.
    f->Aciklama = u"Grup girişi: 4 kişi\r\n  \r\nRezervasyon 2024/117"_s;
    // Eleven digits mark a person's number (TCKN), ten a company's (VKN). The checks on the name
    // and the schemeID below rest on the sample having the former.
    QCOMPARE(f->AliciFirma.VergiNosu().size(), 11);
    // A surcharge of 10 % on the first line.
    TEFFaturaDetay &first = f->FaturaDetaylari().first();
    // A negative discount rate means a surcharge. Rate and line total are set together: the
    // request is expected to show the factor 0.1 and the amount 54, so quantity × price is 540 and
    // the total 594.
    first.IndirimOran = -10;
    first.AraToplam = first.Adet * first.BirimFiyat * 1.1;
    const int before = int(m_server->requestBodies().size());
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    const QString body = QString::fromUtf8(m_server->requestBodies().at(before));
    // Only the buyer's part is cut out, since the check that no PartyName is present would be
    // upset by one in another party.
    const qsizetype customer = body.indexOf(u"<AccountingCustomerParty>"_s);
    const QString party
        = body.mid(customer, body.indexOf(u"</AccountingCustomerParty>"_s) - customer);
    // The last word of the name becomes the family name and all before it the first name; fetch()
    // checks the way back, where the two are joined.
    QVERIFY2(party.contains(u"<FirstName>Ayşe Nur</FirstName><FamilyName>Yılmaz</FamilyName>"_s),
        qPrintable(party));
    QVERIFY(party.contains(u"schemeID=\"TCKN\""_s));
    QVERIFY(!party.contains(u"<PartyName>"_s));
    QVERIFY(body.contains(u"<InvoiceTypeCode>SATIS</InvoiceTypeCode>"_s));
    QVERIFY2(body.contains(u"<AllowanceCharge><ChargeIndicator>true</ChargeIndicator>"
                           "<MultiplierFactorNumeric>0.1</MultiplierFactorNumeric><Amount "
                           "currencyID=\"TRY\">54</Amount></AllowanceCharge>"_s),
        qPrintable(body));
    // The amount in words first, then the description's lines that are not blank (with the note
    // the send adds to an e-archive invoice).
    const qsizetype notes = body.indexOf(u"<Note>"_s);
    // One unbroken string is searched for, so the order of the notes is checked and also that
    // nothing stands between them or before the currency code. The amount in words is escaped as
    // it would be in the XML.
    QVERIFY2(body.contains(u"<Note>Yalnız : "_s + f->Yaziyla().toHtmlEscaped()
                 + u"</Note><Note>Grup girişi: 4 kişi</Note><Note>Rezervasyon 2024/117</Note>"
                   "<Note>Gönderim Şekli: ELEKTRONIK</Note><DocumentCurrencyCode>"_s),
        qPrintable(body.mid(notes, body.indexOf(u"<DocumentCurrencyCode>"_s) - notes)));
}

// As UTF-8 each of the two letters would take two bytes, and the header would differ. The literal
// is broken after the first FD because a hex escape goes on through any hex digit, and the next
// letter is "c"; the "i" after FE is not one and needs no break.
void TestEfIngBank::authorizationInTheAnsiCodePage()
{
    // "ı" and "ş" are single bytes of the Turkish Windows code page.
    QCOMPARE(vp::ingbank::basicAuthorization(u"kullanıcı"_s, u"şifre"_s),
        "Basic "
            + QByteArray("kullan\xFD"
                         "c\xFD:\xFEifre")
                  .toBase64());
    // ASCII text gives the same header in every code page.
    QCOMPARE(vp::ingbank::basicAuthorization(u"user"_s, u"pass"_s), "Basic dXNlcjpwYXNz");
}

void TestEfIngBank::sendFailures_data()
{
    // The enum travels as int, so it needs no registration as a Qt meta type.
    QTest::addColumn<int>("answer");
    // Empty keeps the test server's address, "-" clears it, and "password" leaves it alone but
    // gives a wrong password; anything else is used as the address.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("error");
    using A = IngBankServer::Answer;
    // This row and the next bring the same message by two routes, a refusal within a normal answer
    // and a SOAP fault, and the user must see the same text.
    QTest::newRow("refusal") << int(A::Refusal) << QString() << u"Fatura numarası kullanılmış"_s;
    QTest::newRow("fault") << int(A::Fault) << QString() << u"Fatura numarası kullanılmış"_s;
    QTest::newRow("HTTP 500") << int(A::Http500) << QString() << u"HTTP 500"_s;
    QTest::newRow("empty answer") << int(A::Empty) << QString() << u"SOAP zarfı değil"_s;
    QTest::newRow("silence") << int(A::Silence) << QString() << u"Zaman aşımı"_s;
    QTest::newRow("account in clear")
        << int(A::Success) << u"http://efatura.example.com/ClientEInvoiceServicesPort.svc"_s
        << u"güvenli değil"_s;
    QTest::newRow("no address in production")
        << int(A::Success) << u"-"_s << u"servis adresi tanımlı değil"_s;
    // The server is set to succeed, yet it checks the account first, so the error is its HTTP 400.
    QTest::newRow("wrong account") << int(A::Success) << u"password"_s << u"HTTP 400"_s;
}

// A failed send does not throw: the result is still returned, with the error text and no
// reference. The same text must appear in the result, in the last progress line and in exactly one
// log entry, here caught through OnLog without a database.
void TestEfIngBank::sendFailures()
{
    QFETCH(int, answer);
    QFETCH(QString, address);
    QFETCH(QString, error);
    Adapter a;
    configure(a);
    if (address == u"password"_s)
        a.Password = u"yanlis-sifre"_s;
    else if (address == u"-"_s)
        a.WsdlAdres.clear();
    else if (!address.isEmpty())
        a.WsdlAdres = address;
    // Shortened so that the row which gets no answer ends soon.
    if (IngBankServer::Answer(answer) == IngBankServer::Answer::Silence)
        a.Timeout = 1500;
    m_server->setAnswer(IngBankServer::Answer(answer), u"Fatura numarası kullanılmış"_s);
    QList<TEFLogInfo> logs;
    a.OnLog = [&logs](const TEFLogInfo &e) { logs << e; };
    auto f = moneySample();
    const int before = int(m_server->calls().size());
    auto result = a.FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.contains(error), qPrintable(result->HataMesaji));
    QVERIFY(result->ReferansNo.isEmpty());
    QCOMPARE(progress(a).last(), u"  Hata :"_s + result->HataMesaji);
    QCOMPARE(logs.size(), 1);
    QCOMPARE(logs.first().Durum, u"Hata Olustu"_s);
    QCOMPARE(logs.first().HataMesaji, result->HataMesaji);
    // The stand-in took no request: an address refused, or an account it does not know.
    if (!address.isEmpty())
        QCOMPARE(m_server->calls().size(), before);
}

// The invoice kind matters for code 90: a commercial invoice still waits for the buyer's answer,
// while a basic one needs none and counts as accepted at once. An empty sentence means the last
// progress line is not checked.
void TestEfIngBank::outgoingStatus_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("tur");
    QTest::addColumn<int>("durum");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<int>("yanit");
    QTest::addColumn<QString>("error");
    using D = TEFaturaDurum;
    using Y = TEFaturaYanit;
    const int ticari = int(TEFFaturaTur::TICARIFATURA);
    const int temel = int(TEFFaturaTur::TEMELFATURA);
    QTest::newRow("90 commercial") << u"90"_s << ticari << int(D::efdrmGönderildi) << QString()
                                   << int(Y::Bekleniyor) << QString();
    QTest::newRow("90 basic") << u"90"_s << temel << int(D::efdrmKabulEdildi)
                              << u"Yanıt Gerekmiyor"_s << int(Y::Kabul) << QString();
    QTest::newRow("10 uploaded") << u"10"_s << ticari << int(D::efdrmYüklendi)
                                 << u"Alıcıdan Cevap Bekleniyor"_s << int(Y::Bekleniyor)
                                 << QString();
    QTest::newRow("110 waiting") << u"110"_s << ticari << int(D::efdrmBeklemede) << QString()
                                 << int(Y::Bekleniyor) << QString();
    QTest::newRow("120 accepted") << u"120"_s << ticari << int(D::efdrmKabulEdildi)
                                  << u"Alıcı Kabul Etti"_s << int(Y::Kabul) << QString();
    QTest::newRow("130 refused") << u"130"_s << ticari << int(D::efdrmRedEdildi)
                                 << u"Alıcı Reddetti"_s << int(Y::Red) << QString();
    // A number outside the known codes is no error; it leaves the status at normal. Text that is
    // not a number, as in the next row, gives the same status but with an error message.
    QTest::newRow("unknown code") << u"55"_s << ticari << int(D::efdrmNormal) << QString()
                                  << int(Y::Bekleniyor) << QString();
    QTest::newRow("not a number") << u"X1"_s << ticari << int(D::efdrmNormal) << QString()
                                  << int(Y::Bekleniyor) << u"sayı değil: X1"_s;
}

void TestEfIngBank::outgoingStatus()
{
    QFETCH(QString, code);
    QFETCH(int, tur);
    QFETCH(int, durum);
    QFETCH(QString, sentence);
    QFETCH(int, yanit);
    QFETCH(QString, error);
    Adapter a;
    configure(a);
    QList<TEFLogInfo> logs;
    a.OnLog = [&logs](const TEFLogInfo &e) { logs << e; };
    auto f = moneySample();
    f->FaturaTuru = TEFFaturaTur(tur);
    // A new UUID for each row, so that a status set on the shared server by an earlier row cannot
    // be found for this one.
    f->setUUID(vp::NewGuidString());
    f->EntRefNo = u"ING2026000000077"_s;
    m_server->setStatus(f->UUID(), { code, u"Durum açıklaması"_s, u"2026-12-20T10:11:12"_s });
    const int before = int(m_server->requestBodies().size());
    auto r = a.GidenFaturaDurum(*f);
    QVERIFY(r);
    const QString body = QString::fromUtf8(m_server->requestBodies().at(before));
    QVERIFY(body.contains(u"<Type>OUTBOUND</Type>"_s));
    // An outgoing invoice is asked for under the sender's label, not under the receiver's mailbox.
    QVERIFY(body.contains(u"<Identifier>"_s + a.GondericiEtiket));
    QCOMPARE(int(r->Durum), durum);
    QCOMPARE(int(r->YanitDurumu), yanit);
    QCOMPARE(logs.size(), 1);
    // With an error the remaining fields are not expected to be filled, so the checks end here.
    // The prefix is "Hata:" without a space, whereas a failed send writes "Hata :".
    if (!error.isEmpty()) {
        QVERIFY2(r->HataMesaji.contains(error), qPrintable(r->HataMesaji));
        QCOMPARE(progress(a).last(), u"  Hata:"_s + r->HataMesaji);
        return;
    }
    QCOMPARE(r->HataMesaji, QString());
    QCOMPARE(r->ReferansNo, f->EntRefNo);
    // From 2026-12-20T10:11:12 the result keeps the date alone, while the progress line has the
    // time down to the seconds.
    QCOMPARE(r->YanitTarihi, u"20.12.2026"_s);
    QCOMPARE(r->GonderimCevabiDetayi, u"Durum açıklaması"_s);
    QVERIFY(progress(a).contains(u"  Durum açıklaması - 20.12.2026 10:11:12"_s));
    // The sentence for the mapped status follows the line with the service's own description.
    if (!sentence.isEmpty())
        QCOMPARE(progress(a).last(), u"  "_s + sentence);
}

// The expected line is compared in full after its two leading spaces. For KABUL and RED it ends
// after the dash, without a date; the other codes show the time to the minute, without seconds.
void TestEfIngBank::incomingStatus_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("durum");
    QTest::addColumn<QString>("line");
    using D = TEFaturaDurum;
    const int ok = int(IngBankServer::Answer::Success);
    QTest::newRow("waiting") << u"10"_s << ok << int(D::efdrmBeklemede)
                             << u"Sizin Cevap Vermeniz Bekleniyor - 20.12.2026 10:11"_s;
    QTest::newRow("accepted") << u"KABUL"_s << ok << int(D::efdrmKabulEdildi)
                              << u"Kabul Ettiniz - "_s;
    QTest::newRow("refused") << u"RED"_s << ok << int(D::efdrmRedEdildi) << u"Reddettiniz - "_s;
    // A code with no wording of its own stays waiting and shows the description the service sent.
    QTest::newRow("other") << u"40"_s << ok << int(D::efdrmBeklemede)
                           << u"Durum açıklaması - 20.12.2026 10:11"_s;
    QTest::newRow("fault") << u"10"_s << int(IngBankServer::Answer::Refusal) << int(D::efdrmNormal)
                           << u"Hata:Servis meşgul"_s;
}

void TestEfIngBank::incomingStatus()
{
    QFETCH(QString, code);
    QFETCH(int, answer);
    QFETCH(int, durum);
    QFETCH(QString, line);
    Adapter a;
    configure(a);
    QList<TEFLogInfo> logs;
    a.OnLog = [&logs](const TEFLogInfo &e) { logs << e; };
    auto f = moneySample();
    // moneySample() makes an outgoing invoice, so the direction is turned round for this call.
    f->Yon = TEFaturaYon::GELEN;
    f->setUUID(vp::NewGuidString());
    m_server->setStatus(f->UUID(), { code, u"Durum açıklaması"_s, u"2026-12-20T10:11:12"_s });
    m_server->setAnswer(IngBankServer::Answer(answer), u"Servis meşgul"_s);
    auto r = a.GelenFaturaDurum(*f);
    QVERIFY(r);
    QCOMPARE(int(r->Durum), durum);
    QCOMPARE(progress(a).last(), u"  "_s + line);
    QCOMPARE(logs.size(), 1);
}

void TestEfIngBank::answer()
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

    auto accepted = vp::test::makeEfAnsweredSample(TEFUygulamaYaniti::RET);
    accepted->FaturaTipi = TEFFaturaTip::ALIS;
    auto result = a.FaturaCevap(*accepted);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    // The rejection (RET) is sent under the service's word RED, together with the reason.
    QCOMPARE(m_server->answers().last(), accepted->UUID() + u" RED Lütfen yeni fatura kesiniz"_s);
    QCOMPARE(
        accepted->UygulamaYaniti().UygulamaYanitiUUID, u"7d1f0e3c-2b9a-4c4e-8f61-5a2b3c4d5e6f"_s);

    // An answer the service cannot carry is not sent.
    auto returned = vp::test::makeEfAnsweredSample(TEFUygulamaYaniti::IADE);
    returned->FaturaTipi = TEFFaturaTip::ALIS;
    // Sharing the UUID lets one query below find the log rows of both answers.
    returned->setUUID(accepted->UUID());
    const int before = int(m_server->calls().size());
    auto refused = a.FaturaCevap(*returned);
    QVERIFY(refused);
    QVERIFY2(refused->HataMesaji.contains(u"KABUL veya RED"_s), qPrintable(refused->HataMesaji));
    // The adapter turns the return (IADE) down itself, before any request, and reports it in the
    // result instead of throwing.
    QCOMPARE(m_server->calls().size(), before);

    // Ordered by ID to read the rows as they were written: first the sent answer with an empty
    // error, then the one turned down, which is logged although nothing was sent.
    QSqlQuery &q = c->query(
        u"SELECT HATAMESAJI FROM EFATURA_LOG WHERE UUID = ? ORDER BY ID"_s, { accepted->UUID() });
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString());
    QVERIFY(q.next());
    QVERIFY(q.value(0).toString().contains(u"KABUL veya RED"_s));
}

void TestEfIngBank::fetch()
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
    UiReset uiReset;
    vp::setEfEngineUi(&ui);
    const QString uuid = u"1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e5f"_s;
    // The figures fit together: 4 × 25 is 100, less 20 is 80, 20 % VAT on it is 16, and 96 is
    // payable. The seller is a person without a PartyName, the profile is in lower case, and the
    // line gives its discount as an amount without a rate.
    m_server->setIncoming({ (u"<UUID>"_s + uuid
        + u"</UUID><ID>GLN2026000000009</ID><ProfileID>ticarifatura</ProfileID>"
          "<CopyIndicator>false</CopyIndicator><IssueDate>2026-12-26</IssueDate>"
          "<InvoiceTypeCode>SATIS</InvoiceTypeCode><Note>Yalnız : Yüz TL</Note>"
          "<DocumentCurrencyCode>EUR</DocumentCurrencyCode><LineCountNumeric>1</LineCountNumeric>"
          "<AccountingSupplierParty><PartyIdentification><ID schemeID=\"TCKN\">12345678901</ID>"
          "</PartyIdentification><PostalAddress><CitySubdivisionName>Konak</CitySubdivisionName>"
          "<CityName>İzmir</CityName><Country>Türkiye</Country></PostalAddress><Person>"
          "<FirstName>Ayşe Nur</FirstName><FamilyName>Yılmaz</FamilyName></Person>"
          "</AccountingSupplierParty><AccountingCustomerParty><PartyIdentification>"
          "<ID schemeID=\"VKN\">1234567890</ID></PartyIdentification>"
          "<PartyName>Dalga Park A.Ş.</PartyName><PostalAddress><CitySubdivisionName>Bornova"
          "</CitySubdivisionName><CityName>İzmir</CityName><Country>Türkiye</Country>"
          "</PostalAddress></AccountingCustomerParty><TaxTotal><TaxAmount currencyID=\"EUR\">16"
          "</TaxAmount></TaxTotal><LegalMonetaryTotal><LineExtensionAmount currencyID=\"EUR\">80"
          "</LineExtensionAmount><TaxExclusiveAmount currencyID=\"EUR\">80</TaxExclusiveAmount>"
          "<TaxInclusiveAmount currencyID=\"EUR\">96</TaxInclusiveAmount><AllowanceTotalAmount "
          "currencyID=\"EUR\">20</AllowanceTotalAmount><PayableAmount currencyID=\"EUR\">96"
          "</PayableAmount></LegalMonetaryTotal><InvoiceLine><ID>1</ID><InvoicedQuantity "
          "unitCode=\"NIU\">4</InvoicedQuantity><LineExtensionAmount currencyID=\"EUR\">80"
          "</LineExtensionAmount><AllowanceCharge><ChargeIndicator>false</ChargeIndicator>"
          "<Amount currencyID=\"EUR\">20</Amount></AllowanceCharge><TaxTotal><TaxAmount "
          "currencyID=\"EUR\">16</TaxAmount><TaxSubTotal><TaxableAmount currencyID=\"EUR\">80"
          "</TaxableAmount><TaxAmount currencyID=\"EUR\">16</TaxAmount><Percent>20</Percent>"
          "<TaxCategory><TaxScheme><Name>KDV</Name><TaxTypeCode>0015</TaxTypeCode></TaxScheme>"
          "</TaxCategory></TaxSubTotal></TaxTotal><Item><Name>Giriş</Name></Item><Price>"
          "<PriceAmount currencyID=\"EUR\">25</PriceAmount></Price></InvoiceLine>"_s)
                                .toUtf8() });
    Adapter a;
    configure(a);
    TEFFaturaListesi list;
    const int before = int(m_server->requestBodies().size());
    a.FaturaAl(u"1234567890"_s, QString(), list, false);
    // The default window is the whole previous day.
    const QDate today = QDate::currentDate();
    // The window runs from midnight to the last millisecond of the day, so both ends belong to the
    // day.
    QCOMPARE(ui.start, QDateTime(today.addDays(-1), QTime(0, 0)));
    QCOMPARE(ui.end, QDateTime(today.addDays(-1), QTime(23, 59, 59, 999)));
    const QString body = QString::fromUtf8(m_server->requestBodies().at(before));
    QVERIFY(body.contains(u"<VKN_TCKN>1234567890</VKN_TCKN>"_s));
    QVERIFY(body.contains(u"<FromDate>"_s) && body.contains(u"<ToDate>"_s));
    QCOMPARE(list.size(), 1);
    const TEFFatura &f = *list.first();
    QCOMPARE(f.UUID(), uuid);
    // The reference kept for later calls is the UUID, not the invoice number.
    QCOMPARE(f.EntRefNo, uuid);
    QCOMPARE(f.EFaturaNo, u"GLN2026000000009"_s);
    // Matched although the service wrote the profile in lower case.
    QCOMPARE(f.FaturaTuru, TEFFaturaTur::TICARIFATURA);
    QCOMPARE(f.DovizKodu(), u"EUR"_s);
    // Put together from the first and family names, since a person has no PartyName.
    QCOMPARE(f.GonderenFirma.Unvani, u"Ayşe Nur Yılmaz"_s);
    QCOMPARE(f.GonderenFirma.VergiNosu(), u"12345678901"_s);
    QCOMPARE(f.AliciFirma.Unvani, u"Dalga Park A.Ş."_s);
    QCOMPARE(f.GenelToplam, 96.0);
    QCOMPARE(f.KdvTutar, 16.0);
    QCOMPARE(f.Indirim, 20.0);
    QCOMPARE(f.FaturaDetaylari().size(), 1);
    const TEFFaturaDetay &l = f.FaturaDetaylari().first();
    QCOMPARE(l.AraToplam, 80.0);
    // Worked out, as the XML holds no rate: 20 off a gross of 100 is 20 %.
    QCOMPARE(l.IndirimOran, 20.0);
    QCOMPARE(l.KdvOran, 20.0);
    QCOMPARE(l.KdvTutar, 16.0);

    // A cancelled window fetches nothing; a failed call reaches the caller.
    ui.accept = false;
    // Counted after the first fetch; the cancelled one must leave it unchanged.
    const int calls = int(m_server->calls().size());
    a.FaturaAl(u"1234567890"_s, QString(), list, false);
    QCOMPARE(m_server->calls().size(), calls);
    // Needed for the next check: with the window still cancelled there would be no call and so
    // nothing to throw.
    ui.accept = true;
    m_server->setAnswer(IngBankServer::Answer::Http500);
    // Unlike a failed send, a failed fetch has no result object to carry the error, so it reaches
    // the caller as an exception.
    QVERIFY_THROWS_EXCEPTION(std::exception, a.FaturaAl(u"1234567890"_s, QString(), list, false));
}

void TestEfIngBank::registeredUsers()
{
    Adapter a;
    configure(a);
    // One user a second before the cut-off of 10:00, one exactly on it and one after it. Two must
    // come back, so the limit itself is included.
    m_server->setUsers({ { u"1111111111"_s, u"urn:mail:pk@a.example"_s, u"Erken A.Ş."_s, u"ozel"_s,
                             u"2026-01-01T09:59:59"_s },
        { u"2222222222"_s, u"urn:mail:pk@b.example"_s, u"Tam Zamanında Ltd."_s, u"kamu"_s,
            u"2026-01-01T10:00:00"_s },
        { u"3333333333"_s, u"urn:mail:pk@c.example"_s, u"Geç A.Ş."_s, u"ozel"_s,
            u"2026-06-01T00:00:00"_s } });
    // The list starts with an old entry, which must be gone afterwards: the call replaces the
    // content and does not add to it.
    TEFKayitliKullaniciListesi list { TEFKayitliKullanici { u"9"_s, {}, {}, {}, false } };
    a.KayitliKullanicilar(list, QDateTime(QDate(2026, 1, 1), QTime(10, 0)));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).VergiTcKimlikNo, u"2222222222"_s);
    // The type "kamu" marks a public body, "ozel" a private one.
    QVERIFY(list.at(0).KamuKurulusu);
    QCOMPARE(list.at(0).Etiket, u"urn:mail:pk@b.example"_s);
    QCOMPARE(list.at(1).Unvani, u"Geç A.Ş."_s);
    QVERIFY(!list.at(1).KamuKurulusu);
    QVERIFY(m_server->requestBodies().last().contains("<Role>PK</Role>"));

    QVERIFY(a.KayitliKullaniciMi(u"3333333333"_s));
    QVERIFY(!a.KayitliKullaniciMi(u"4444444444"_s));
    m_server->setAnswer(IngBankServer::Answer::Fault, u"Servis meşgul"_s);
    // A failed call must throw, because a plain false would read as "not registered".
    QVERIFY_THROWS_EXCEPTION(std::exception, a.KayitliKullaniciMi(u"3333333333"_s));
}

// Follows the path from the integrator's name in the settings to the class name and on to a new
// adapter. Registration has to come before these lookups.
void TestEfIngBank::registeredByName()
{
    vp::registerIntegratorAdapters();
    QCOMPARE(vp::IntegratorClassName(u"INGBANK"_s), u"TEFaturaIngBank"_s);
    auto adapter = NewIntegrator(u"TEFaturaIngBank"_s);
    QVERIFY(adapter);
    QCOMPARE(adapter->EntegratorAdi(), u"IngBank"_s);
    // The fetch window's editors carry the names the users know.
    const QList<vp::EfQueryParamRow> rows = vp::efQueryParamRows(vp::ingbank::TFaturaAlParams());
    QCOMPARE(rows.size(), 2);
    // These are display names with Turkish letters; the properties behind them are spelled in
    // ASCII, as QueryUi reads them.
    QCOMPARE(rows.at(0).name, u"BaslangıçTarihi"_s);
    QCOMPARE(rows.at(1).name, u"BitişTarihi"_s);
}

// Goes the whole way a running program does: settings are stored through the controller, which
// builds the adapter from them, and that adapter sends. No Adapter or configure() is involved, so
// a setting stored under a wrong key would show here.
void TestEfIngBank::fromTheControllerSettings()
{
    QFETCH(QString, engine);
    VP_TEST_DATABASE(db, engine);
    auto c = db->connect();
    // The tables must exist before the controller is created and its settings are written.
    vp::ensureTable(*c, vp::tables::config());
    vp::ensureTable(*c, vp::tables::sayaclar());
    vp::test::EngineConnectionsReset reset;
    vp::test::RecordingInteraction ui;
    vp::setEfInteraction(&ui);
    QTemporaryDir keys;
    // Set before the password is stored, and in a temporary folder declared ahead of the
    // controller, so the folder outlives it.
    vp::setEfSecretKeyFile(keys.filePath(u"efatura.key"_s));
    const QString ado = vp::test::efAdoFor(*db);
    std::unique_ptr<TEFaturaEntegrator> ctl(CreateEntegrator(
        nullptr, nullptr, u"CORVANAV4"_s, QString(), ado, nullptr, nullptr, u"-1"_s, u"Stok"_s));
    // A null controller is the sign of failure; the reason is in the recorded messages.
    QVERIFY2(ctl, qPrintable(ui.messages.join(u'\n')));
    const QString section = TEFaturaEntegrator::section();
    ctl->SetConfigValue(section, u"Entegrator Kullaniliyor"_s, u"1"_s);
    ctl->SetConfigValue(section, u"Entegrator Firmasi"_s, u"INGBANK"_s);
    ctl->SetConfigValue(section, u"Entegrator Wsdl Adresi"_s, m_server->url());
    ctl->SetConfigValue(section, u"Kullanici Adi"_s, kUser);
    ctl->SetConfigValue(section, u"Parola"_s, kPassword);
    // The same key that Adapter fills in memory, this time through the stored settings.
    ctl->SetConfigValue(
        section, TEFaturaIngBank::namespaceKey(), QString::fromLatin1(IngBankServer::Namespace));
    // Comes after all the settings, since the adapter is set up from the values stored by then.
    QVERIFY(ctl->SetupIntegrator(true));
    // The controller keeps the adapter, so this pointer must not be deleted or used after the
    // controller is gone. The cast gives null if the name led to another class.
    auto *a = dynamic_cast<TEFaturaIngBank *>(ctl->Entegrator());
    QVERIFY(a);
    auto f = moneySample();
    auto result = a->FaturaGonder(*f);
    QVERIFY(result);
    QVERIFY2(result->HataMesaji.isEmpty(), qPrintable(result->HataMesaji));
    // The test sets no log connection itself, so the row must have come through the controller's
    // own; it is read here over a separate connection to the same database.
    QCOMPARE(c->scalar(u"SELECT COUNT(*) FROM EFATURA_LOG WHERE UUID = ? AND DURUM = ?"_s,
                  { f->UUID(), u"Yüklendi"_s })
                 .toInt(),
        1);
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestEfIngBank)
#include "tst_efingbank.moc"
