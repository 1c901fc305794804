// UyumSoft's service contract through a stand-in of the service on 127.0.0.1: every called
// operation with its message types, the credentials and the security header, the service's
// failures, requests valid against the service's public description, and masked copies.
#include "efsamples.h"
#include "efvalidation.h"
#include "einvoice/integrators/uyumsoft/uyumsoftcontract.h"
#include "einvoice/integrators/uyumsoft/uyumsoftmapping.h"
#include "einvoice/model/tefaturaentegratorbase.h"
#include "einvoice/util/eferror.h"
#include "tests/support/uyumsoftserver.h"
#include "uyumsoftdescription.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace vp::uyumsoft;
using vp::test::UyumSoftServer;

namespace {

// The user name must not hold a colon, since HTTP Basic ends the name at the first one.
// copiesHideTheSecrets also searches masked requests for this text, so it must not occur elsewhere
// in an IsEInvoiceUser request.
const QString kUser = u"uyumtest"_s;
// Characters that must be escaped in XML and a colon, which HTTP Basic keeps in the password.
const QString kPassword = u"Gi<zli>&:Şifre"_s;

const vp::soap::TypeRegistry &types() { return IntegrationBinding().types; }

// The children of a written invoice element as the service keeps them.
QByteArray invoiceContent(const TEFFatura &inv)
{
    // The wrapper's name and namespace do not reach the result, because only its children are
    // written out below.
    const vp::soap::SoapElement e
        = writeInvoice(types(), *BuildUyumSoftInvoice(inv), u"Invoice"_s, kServiceNamespace);
    QByteArray out;
    // Each child is written on its own and the texts are joined, so the result has as many roots
    // as the invoice has children. It is content to be put inside an element, not a document by
    // itself.
    for (const vp::soap::SoapElement &c : e.children)
        out += vp::soap::writeElement(c).toUtf8();
    return out;
}

// Builds the entry that SendInvoice and SaveAsDraft take. The archive flag picks the scenario and
// also adds the delivery and mail parts, so the two cannot disagree.
InvoiceInfo outgoing(const TEFFatura &inv, bool archive)
{
    InvoiceInfo info;
    info.LocalDocumentId = inv.FaturaNo;
    info.Invoice = *BuildUyumSoftInvoice(inv);
    CustomerInfo customer;
    customer.VknTckn = inv.AliciFirma.VergiNosu();
    customer.Alias = u"urn:mail:defaultpk@egetur.example"_s;
    customer.Title = inv.AliciFirma.Unvani;
    info.TargetCustomer = customer;
    info.Scenario = archive ? InvoiceScenarioChoosen::eArchive : InvoiceScenarioChoosen::eInvoice;
    if (archive) {
        EArchiveInvoiceInformation e;
        e.DeliveryType = InvoiceDeliveryType::Electronic;
        info.EArchiveInvoiceInfo = e;
        MailingInformation mail;
        mail.To_ = inv.AliciFirma.EMail;
        // Assigning an empty string is not the same as leaving the member alone: the assigned one
        // is written as an empty attribute, which sendsAndQueries looks for.
        mail.BodyXsltIdentifier = QString();
        mail.EmailAccountIdentifier = QString();
        mail.Subject = u"Faturanız"_s;
        info.Notification = QList<MailingInformation> { mail };
    }
    return info;
}

} // namespace

class TestUyumSoftContract : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void refusesAnEmptyAddress();
    void sendsAndQueries();
    void fetchesIncomingInvoices_data();
    void fetchesIncomingInvoices();
    void pagesThroughUsers();
    void serviceFailures_data();
    void serviceFailures();
    void wrongAccountIsRefusedByTheService();
    void theServiceRefusesMalformedRequests_data();
    void theServiceRefusesMalformedRequests();
    void callsTheOtherOperations();
    // Has to stay below the tests that add to m_bodies. Run alone it fails at its first check,
    // because nothing has been collected.
    void requestsMatchThePublicDescription();
    void copiesHideTheSecrets();

private:
    // Gives a fresh client for each call, so changed headers, timeouts and the last request do not
    // leak from one test into another.
    std::unique_ptr<IIntegration> client(const QString &password = kPassword) const;

    UyumSoftServer m_server;
    // Bodies of well-formed requests, gathered by four tests and validated together in
    // requestsMatchThePublicDescription. The tests that send malformed requests on purpose add
    // nothing here.
    QList<QByteArray> m_bodies;
};

void TestUyumSoftContract::initTestCase()
{
    // The server must listen before client() asks for its address. If this check fails, Qt Test
    // runs none of the test functions.
    QVERIFY(m_server.start());
    m_server.setAccount(kUser, kPassword);
}

void TestUyumSoftContract::init()
{
    // Runs before every test function and every data row, and undoes what serviceFailures and
    // fetchesIncomingInvoices set. The refusals and request bodies are not reset, which is why
    // later tests count from a remembered size.
    m_server.setAnswer(UyumSoftServer::Answer::Success);
    m_server.setUnwrappedLists(false);
}

std::unique_ptr<IIntegration> TestUyumSoftContract::client(const QString &password) const
{
    auto c = std::make_unique<IIntegration>(m_server.url(), kUser, password);
    // Generous for ordinary answers. serviceFailures lowers it to 1500, or its silent row would
    // wait this long.
    c->client().setTimeouts(20000);
    return c;
}

void TestUyumSoftContract::refusesAnEmptyAddress()
{
    // The address is two spaces rather than an empty string, so the constructor has to see that
    // blanks are no address. It must throw before any call is made.
    try {
        IIntegration c(u"  "_s, kUser, kPassword);
        QFAIL("a client without an address was made");
    } catch (const vp::EfError &e) {
        QVERIFY2(e.message().contains(u"servis adresi"), qPrintable(e.message()));
    }
}

void TestUyumSoftContract::sendsAndQueries()
{
    auto c = client();
    // One number is registered. The other number asked for below is still answered normally, with
    // a false Value instead of an error.
    m_server.setRegistered({ u"9876543210"_s });
    std::unique_ptr<FlagResponse> user = c->IsEInvoiceUser(u"9876543210"_s, QString());
    QVERIFY(user);
    QVERIFY(user->IsSucceded);
    QVERIFY(user->Value);
    // The empty alias still travels.
    QVERIFY2(c->client().lastRequest().contains("<alias></alias>")
            || c->client().lastRequest().contains("<alias/>"),
        c->client().lastRequest().constData());
    QVERIFY(!c->IsEInvoiceUser(u"1111111111"_s, QString())->Value);

    auto invoice = vp::test::makeEfSample(u"temel-satis-tl"_s);
    auto archive = vp::test::makeEfSample(u"earsiv-satis-kisi"_s);
    std::unique_ptr<InvoiceIdentitiesResponse> sent = c->SendInvoice({ outgoing(*invoice, false) });
    QVERIFY(sent && sent->IsSucceded);
    QCOMPARE(sent->Value.size(), 1);
    QCOMPARE(sent->Value[0].Id, invoice->UUID());
    QCOMPARE(sent->Value[0].Number, invoice->EFaturaNo);
    sent = c->SendInvoice({ outgoing(*archive, true) });
    QCOMPARE(sent->Value[0].InvoiceScenario, InvoiceScenarioType::eArchive);
    // Copied now, because the client's last request is replaced by the next call.
    const QByteArray archiveRequest = c->client().lastRequest();
    // Members marked "always" travel unassigned; optional ones assigned empty travel empty.
    QVERIFY2(archiveRequest.contains("EnableNotification=\"false\""), archiveRequest.constData());
    QVERIFY2(archiveRequest.contains("BodyXsltIdentifier=\"\""), archiveRequest.constData());
    QVERIFY2(archiveRequest.contains("DeliveryType=\"Electronic\""), archiveRequest.constData());
    QVERIFY2(archiveRequest.contains("To=\"ayse@example.org\""), archiveRequest.constData());

    m_server.setStatus(invoice->UUID(), u"Declined"_s, 1200, u"Alıcı reddetti"_s);
    std::unique_ptr<InvoiceStatusResponse> status
        = c->QueryOutboxInvoiceStatus({ invoice->UUID() });
    QVERIFY(status && status->IsSucceded);
    QCOMPARE(status->Value.size(), 1);
    QCOMPARE(status->Value[0].Status, InvoiceStatus::Declined);
    QCOMPARE(status->Value[0].StatusCode, 1200);
    QCOMPARE(status->Value[0].Message_, u"Alıcı reddetti"_s);
    QCOMPARE(
        c->QueryInboxInvoiceStatus({ u"GELEN-1"_s })->Value[0].Status, InvoiceStatus::Approved);
    // A state outside the contract's list is an error of the call, not a draft.
    m_server.setStatus(u"GELEN-2"_s, u"NotPrepared"_s, 0);
    // The answer arrives intact and fails while it is being read into the enum. The message must
    // name the type, the member and the offending value, so that the cause can be found from the
    // text alone.
    try {
        c->QueryInboxInvoiceStatus({ u"GELEN-2"_s });
        QFAIL("an unknown state was read");
    } catch (const vp::soap::SoapError &e) {
        QCOMPARE(e.kind(), vp::soap::SoapError::Kind::Malformed);
        QVERIFY2(e.message().contains(u"InvoiceStatusInfo.Status: 'NotPrepared'"),
            qPrintable(e.message()));
    }

    DocumentResponseInfo answer;
    answer.InvoiceId = u"GELEN-1"_s;
    answer.ResponseStatus = DocumentResponseStatus::Declined;
    answer.Reason = u"Miktar hatalı"_s;
    std::unique_ptr<FlagResponse> answered = c->SendDocumentResponse({ answer });
    QVERIFY(answered && answered->IsSucceded && answered->Value);

    EArchiveCancelInvoiceContext cancel;
    cancel.InvoiceId = archive->UUID();
    // The offset is given in seconds: 3 * 3600 is 10800, which is +03:00. The event list below
    // therefore expects 2024-03-16T09:30:00+03:00, with neither a shift to UTC nor a lost offset.
    cancel.CancelDate = QDateTime(QDate(2024, 3, 16), QTime(9, 30), QTimeZone(3 * 3600));
    std::unique_ptr<FlagResponse> cancelled = c->CancelEArchiveInvoice(cancel);
    QVERIFY(cancelled && cancelled->IsSucceded && cancelled->Value);

    // Compares the whole list, so no earlier test may have caused a refusal.
    QCOMPARE(m_server.refusals(), QStringList());
    // Also the whole list, in order. Of the nine calls above, the two sends, the response and the
    // cancellation leave an event, while the queries leave none. A test that sends something and
    // is placed before this one would break the comparison.
    QCOMPARE(m_server.events(),
        QStringList({ invoice->UUID() + u" sent as eInvoice"_s,
            archive->UUID() + u" sent as eArchive"_s, u"GELEN-1 Declined Miktar hatalı"_s,
            archive->UUID() + u" cancelled 2024-03-16T09:30:00+03:00"_s }));
    // Takes every body the server has received so far, not just those of one call.
    m_bodies += m_server.requestBodies();
}

void TestUyumSoftContract::fetchesIncomingInvoices_data()
{
    QTest::addColumn<bool>("unwrapped");
    QTest::addColumn<int>("count");
    QTest::newRow("three in their holder") << false << 3;
    QTest::newRow("three repeated as the description has them") << true << 3;
    QTest::newRow("one repeated") << true << 1;
    // An empty holder must still give an assigned list with no entries. The check on Items below
    // would fail if it were read as a missing list.
    QTest::newRow("none in an empty holder") << false << 0;
}

void TestUyumSoftContract::fetchesIncomingInvoices()
{
    QFETCH(bool, unwrapped);
    QFETCH(int, count);
    m_server.setUnwrappedLists(unwrapped);
    QList<UyumSoftServer::Incoming> incoming;
    QStringList uuids;
    // The order matters: the second sample is the one in US dollars, and the currency check below
    // looks at index 1. A row's count may be 3 at most, since first(count) takes that many names
    // from here.
    const QStringList samples { u"temel-satis-tl"_s, u"ticari-satis-usd"_s, u"temel-iade"_s };
    for (const QString &name : samples.first(count)) {
        auto inv = vp::test::makeEfSample(name);
        // The row's tag goes into the id, so the same sample has a different id in each row and
        // cannot be mistaken for one taken in an earlier row.
        incoming << UyumSoftServer::Incoming { QString::fromLatin1(QTest::currentDataTag()) + u' '
                + inv->EFaturaNo,
            invoiceContent(*inv) };
        uuids << inv->UUID();
    }
    m_server.setIncoming(incoming);
    // The server remembers taken invoices across rows, so the check below measures growth: 3, 3, 1
    // and 0 for the four rows.
    const qsizetype takenBefore = m_server.taken().size();

    auto c = client();
    InboxInvoiceQueryModel query;
    query.PageIndex = 1;
    query.PageSize = 25;
    query.SetTaken = true;
    query.ExecutionStartDate = QDateTime(QDate(2024, 3, 14), QTime(0, 0));
    // Assigned but empty, which makes the holder appear in the request. ExecutionEndDate is left
    // unassigned and so travels as nil.
    query.InvoiceIds = QStringList();
    std::unique_ptr<InvoicesResponse> page = c->GetInboxInvoices(query);
    QVERIFY(page && page->IsSucceded);
    QVERIFY(page->Value && page->Value->Items);
    const QList<InvoiceInfo> &items = *page->Value->Items;
    QCOMPARE(items.size(), count);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(items[i].LocalDocumentId, incoming[i].id);
        QVERIFY(items[i].Invoice);
        QCOMPARE(items[i].Invoice->UUID->Value, uuids[i]);
        // The invoice is checked in three forms: the typed member, the XML text kept beside it,
        // and the program's own model read back through the mapping. All three must carry the same
        // UUID.
        QVERIFY(items[i].Invoice->OzgunXML.contains(uuids[i]));
        QCOMPARE(ReadUyumSoftInvoice(*items[i].Invoice)->UUID(), uuids[i]);
    }
    if (count > 1)
        QCOMPARE(items[1].Invoice->DocumentCurrencyCode->Value, u"USD"_s);
    // A nil date travels as such; the empty list as an empty holder.
    const QByteArray request = c->client().lastRequest();
    QVERIFY2(request.contains("<ExecutionEndDate xsi:nil=\"true\"/>"), request.constData());
    QVERIFY2(request.contains("<InvoiceIds/>"), request.constData());
    QVERIFY2(request.contains("SetTaken=\"true\""), request.constData());
    QCOMPARE(m_server.taken().size() - takenBefore, count);
    QCOMPARE(m_server.refusals(), QStringList());
    // The last body is this row's query, so each row adds one.
    m_bodies += m_server.requestBodies().last();
}

void TestUyumSoftContract::pagesThroughUsers()
{
    QList<UyumSoftServer::User> users;
    // The number is padded to two digits: i = 4 gives 9876543204. The date has room for a single
    // digit, so i + 1 must stay below 10.
    for (int i = 0; i < 5; ++i)
        users << UyumSoftServer::User { u"98765432%1"_s.arg(i, 2, 10, QChar(u'0')),
            u"urn:mail:pk%1@example.org"_s.arg(i), u"Firma %1"_s.arg(i), u"Kurum"_s,
            u"2024-01-0%1T10:00:00"_s.arg(i + 1) };
    m_server.setUsers(users);
    auto c = client();
    QStringList seen;
    // Starts at 1 so that the first page is asked for. The answer's TotalPages then sets the real
    // bound: five users in pages of two make three pages, holding 2, 2 and 1.
    int pages = 1;
    for (int index = 0; index < pages; ++index) {
        PagedQueryContext ask;
        ask.PageIndex = index;
        ask.PageSize = 2;
        std::unique_ptr<SystemUsersResponse> page = c->GetEInvoiceUsers(ask);
        QVERIFY(page && page->IsSucceded && page->Value);
        pages = page->Value->TotalPages;
        QCOMPARE(page->Value->TotalCount, 5);
        for (const SystemUser &u : page->Value->Items) {
            QCOMPARE(u.Type_, u"Kurum"_s);
            seen << *u.Identifier + u' ' + *u.PostboxAlias + u' ' + *u.Title;
        }
    }
    QCOMPARE(pages, 3);
    QCOMPARE(seen.size(), 5);
    // The last user is the single entry of page index 2, so this also shows that the pages were
    // joined in order.
    QCOMPARE(seen[4], u"9876543204 urn:mail:pk4@example.org Firma 4"_s);
    m_bodies += m_server.requestBodies().last();
}

void TestUyumSoftContract::serviceFailures_data()
{
    // Both enums travel through the data table as plain int and are cast back or compared as int
    // in the test. The negative kinds mark rows where the call returns instead of throwing.
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    using A = UyumSoftServer::Answer;
    using K = vp::soap::SoapError::Kind;
    // kind -1: a result that carries the refusal; -2: no result at all.
    QTest::newRow("refusal") << int(A::Refusal) << -1 << u"Fatura numarası kullanılmış"_s;
    QTest::newRow("no result") << int(A::NoResult) << -2 << QString();
    QTest::newRow("fault") << int(A::Fault) << int(K::Fault) << u"Kullanıcı yetkisiz"_s;
    QTest::newRow("HTTP 500") << int(A::Http500) << int(K::Http) << u"HTTP 500"_s;
    QTest::newRow("empty answer") << int(A::Empty) << int(K::Malformed) << u"SOAP zarfı değil"_s;
    QTest::newRow("silence") << int(A::Silence) << int(K::Timeout) << u"Zaman aşımı"_s;
}

void TestUyumSoftContract::serviceFailures()
{
    QFETCH(int, answer);
    QFETCH(int, kind);
    QFETCH(QString, message);
    m_server.setAnswer(UyumSoftServer::Answer(answer), message);
    auto c = client();
    c->client().setTimeouts(1500);
    auto inv = vp::test::makeEfSample(u"temel-satis-tl"_s);
    try {
        std::unique_ptr<InvoiceIdentitiesResponse> sent = c->SendInvoice({ outgoing(*inv, false) });
        // Reaching this line means the call returned. That is right for the two negative kinds and
        // a failure for the others.
        QVERIFY2(kind < 0, "the failure was not raised");
        if (kind == -2) {
            QVERIFY(!sent);
        } else {
            QVERIFY(sent);
            QVERIFY(!sent->IsSucceded);
            QCOMPARE(sent->Message_, message);
        }
    } catch (const vp::soap::SoapError &e) {
        // The reverse check: a row that expects a returned result must not end in an exception.
        QVERIFY2(kind >= 0, qPrintable(e.message()));
        QCOMPARE(int(e.kind()), kind);
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        // A fault is a kind of SoapError that also carries the service's detail element. The
        // message must be found there as well as in the exception's text.
        if (const auto *fault = dynamic_cast<const vp::soap::SoapFault *>(&e))
            QCOMPARE(fault->detail().find(u"ServiceFault/Message")->text, message);
    }
    // The request itself was sound in every row and only the answer was bad. This also needs the
    // list to be still empty, so the test must run before wrongAccountIsRefusedByTheService.
    QCOMPARE(m_server.refusals(), QStringList());
}

void TestUyumSoftContract::wrongAccountIsRefusedByTheService()
{
    // Counts from here, so the check asks for one new refusal whatever came before.
    const qsizetype before = m_server.refusals().size();
    auto c = client(u"yanlış"_s);
    QVERIFY_THROWS_EXCEPTION(vp::soap::SoapFault, c->IsEInvoiceUser(u"1"_s, QString()));
    QCOMPARE(m_server.refusals().size(), before + 1);
    QCOMPARE(m_server.refusals().last(), u"HTTP Basic credentials"_s);
}

// The stand-in's own checks bite: what the contract does not allow is refused with its reason.
void TestUyumSoftContract::theServiceRefusesMalformedRequests_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("reason");
    // The reason lists the parameter names in the order they arrived, so swapping the two gives
    // alias,vknTckn.
    QTest::newRow("parameters out of order") << 0 << u"has the parameters alias,vknTckn"_s;
    QTest::newRow("no security header") << 1 << u"no WS-Security header"_s;
    QTest::newRow("another password in the token")
        << 2 << u"wrong account in the security header"_s;
    QTest::newRow("list items of another name") << 3 << u"not string items"_s;
}

void TestUyumSoftContract::theServiceRefusesMalformedRequests()
{
    QFETCH(int, change);
    QFETCH(QString, reason);
    auto c = client();
    vp::soap::SoapClient &s = c->client();
    QString operation = u"IsEInvoiceUser"_s;
    // Built by hand and sent through call(), because the typed IsEInvoiceUser takes its arguments
    // by position and leaves no way to swap the elements. Each case below spoils one thing in an
    // otherwise valid request.
    QList<vp::soap::SoapElement> parameters { s.element(u"vknTckn"_s, u"1"_s),
        s.element(u"alias"_s) };
    switch (change) {
    case 0:
        std::swap(parameters[0], parameters[1]);
        break;
    case 1:
        s.headers.clear();
        break;
    case 2:
        // Only the token in the header gets another password. The HTTP Basic credentials stay
        // right, so the refusal must come from the header check.
        s.headers = { std::make_shared<eFatura_Security>(kUser, u"başka"_s) };
        break;
    case 3: {
        // Needs an operation that takes a list. Its items are named id here, while the service
        // accepts items named string.
        operation = u"QueryOutboxInvoiceStatus"_s;
        vp::soap::SoapElement ids = s.element(u"invoiceIds"_s);
        ids.children.append(s.element(u"id"_s, u"X"_s));
        parameters = { ids };
        break;
    }
    }
    const qsizetype before = m_server.refusals().size();
    // The caller sees just a fault, whatever was wrong. The server's refusal list tells which
    // check failed, so the reason is read from there.
    QVERIFY_THROWS_EXCEPTION(vp::soap::SoapFault, c->call(operation, parameters));
    QCOMPARE(m_server.refusals().size(), before + 1);
    QVERIFY2(m_server.refusals().last().contains(reason), qPrintable(m_server.refusals().last()));
}

// The operations the program does not call travel with the same forms.
void TestUyumSoftContract::callsTheOtherOperations()
{
    auto c = client();
    auto inv = vp::test::makeEfSample(u"ticari-satis-usd"_s);
    const qsizetype before = m_server.requestBodies().size();
    // Earlier tests have left five refusals: one for the wrong account and four from the malformed
    // requests. The check at the end looks past them.
    const qsizetype refusedBefore = m_server.refusals().size();
    QVERIFY(c->ValidateInvoice(*BuildUyumSoftInvoice(*inv))->Value);
    QVERIFY(c->SetInvoicesTaken({ u"G-1"_s, u"G-2"_s })->Value);
    InvoiceQueryModel query;
    query.PageIndex = 0;
    query.PageSize = 10;
    query.ExecutionEndDate = QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59), QTimeZone::utc());
    query.InvoiceIds = QStringList { u"A"_s };
    const auto outbox = c->GetOutboxInvoices(query);
    QVERIFY(outbox && outbox->IsSucceded && outbox->Value);
    // A result without a list leaves Items unassigned. fetchesIncomingInvoices covers the other
    // case, an empty list that is present.
    QVERIFY(!outbox->Value->Items);
    QCOMPARE(c->SaveAsDraft({ outgoing(*inv, false) })->Value[0].Id, inv->UUID());
    QVERIFY(c->SendDraft({ inv->UUID() })->Value);
    QVERIFY(c->CancelDraft({ inv->UUID() })->Value);
    QVERIFY(c->RetrySendInvoices({ inv->UUID() })->IsSucceded);
    QVERIFY(c->ChangeInvoiceArchiveStatus({ inv->UUID() }, true, false)->Value);
    // The braces hold pointers to members of one type, so a loop can only group operations with
    // the same signature. One with other arguments or another result needs its own loop.
    for (const auto &byId : { &IIntegration::GetInboxInvoice, &IIntegration::GetOutboxInvoice })
        QVERIFY(((*c).*byId)(u"X"_s)->IsSucceded);
    for (const auto &data :
        { &IIntegration::GetInboxInvoiceData, &IIntegration::GetOutboxInvoiceData,
            &IIntegration::GetInboxInvoicePdf, &IIntegration::GetOutboxInvoicePdf }) {
        const auto answer = ((*c).*data)(u"X"_s);
        QCOMPARE(answer->Value->InvoiceId, u"X"_s);
        QCOMPARE(answer->Value->Data, QByteArray("%PDF-1.4"));
    }
    for (const auto &view : { &IIntegration::GetInboxInvoiceView,
             &IIntegration::GetOutboxInvoiceView, &IIntegration::GetOutboxInvoiceResponseView })
        QVERIFY(((*c).*view)(u"X"_s)->IsSucceded);
    for (const auto &logs : { &IIntegration::GetInboxInvoiceStatusWithLogs,
             &IIntegration::GetOutboxInvoiceStatusWithLogs }) {
        const auto answer = ((*c).*logs)({ u"X"_s });
        QCOMPARE(answer->Value.size(), 1);
        QCOMPARE(answer->Value[0].Status, InvoiceStatus::Approved);
        QCOMPARE(answer->Value[0].LocalDocumentId, u"L-X"_s);
        QCOMPARE(answer->Value[0].Logs.size(), 1);
        QCOMPARE(answer->Value[0].Logs[0].Message_, u"Alıcıya ulaştı"_s);
        QCOMPARE(answer->Value[0].Logs[0].CreateDateUtc,
            QDateTime(QDate(2024, 3, 15), QTime(10, 0), QTimeZone::utc()));
    }
    QVERIFY(c->GetUserAliasses(u"9876543210"_s)->IsSucceded);
    QVERIFY(c->QueryDocumentResponseStatus({ u"X"_s })->IsSucceded);
    QVERIFY(c->CloneInvoices({ u"X"_s })->IsSucceded);
    InboxInvoiceQueryModel inboxQuery;
    inboxQuery.PageSize = 5;
    QVERIFY(c->GetInboxInvoicesData(inboxQuery)->IsSucceded);
    QVERIFY(c->GetOutboxInvoicesData(query)->IsSucceded);
    BinaryRequestData zip;
    zip.Hash = u"ABC"_s;
    // Just the leading bytes of a ZIP file, and the hash is not computed from them. These calls
    // test how the two members travel, not the archive's content.
    zip.Data = QByteArray("PK\x03\x04");
    QVERIFY(c->CompressedSaveAsDraft(zip)->IsSucceded);
    QVERIFY(c->CompressedSendInvoice(zip)->IsSucceded);
    QVERIFY(c->SetXsltView(u"Invoice"_s, u"<xsl:stylesheet/>"_s)->Value);
    InboxInvoiceListQueryModel inboxList;
    inboxList.PageSize = 20;
    inboxList.InvoiceIds = { u"A"_s, u"B"_s };
    inboxList.SortMode = u"Descending"_s;
    const auto inboxItems = c->GetInboxInvoiceList(inboxList);
    QCOMPARE(inboxItems->Value->Items.size(), 1);
    const InboxInvoiceListItem &item = inboxItems->Value->Items[0];
    QCOMPARE(item.InvoiceId, u"L-1"_s);
    // In the list operations the status is plain text, compared as a string, unlike the
    // InvoiceStatus enum in the status answers. A value such as NotSend therefore passes through
    // as it is.
    QCOMPARE(item.Status, u"NotSend"_s);
    QCOMPARE(item.Message_, u"Gönderilmedi"_s);
    QVERIFY(!item.ExecutionDate);
    QCOMPARE(item.PayableAmount, 118.5);
    OutboxInvoiceListQueryModel outboxList;
    outboxList.Scenario = InvoiceScenarioType::eArchive;
    QCOMPARE(c->GetOutboxInvoiceList(outboxList)->Value->Items[0].Type_, u"BaseInvoice"_s);
    // Any operation by name.
    const vp::soap::SoapAnswer view
        = c->call(u"GetOutboxInvoiceView"_s, { c->client().element(u"invoiceId"_s, u"X"_s) });
    // call() gives back the raw result element, not a typed response, so IsSucceded is read as an
    // attribute and compared as text.
    QVERIFY(view.result());
    QCOMPARE(view.result()->attribute(u"IsSucceded"), u"true"_s);
    QCOMPARE(m_server.refusals().mid(refusedBefore), QStringList());
    m_bodies += m_server.requestBodies().mid(before);
}

// The service's public description differs from the contract the program follows in three places
// that a request meets: the query's invoice ids, which the contract sends in one holder; the
// creation date of an invoice entry, which the description asks for and the contract leaves out;
// and the invoice parameter of ValidateInvoice, which the contract puts in the UBL Invoice
// namespace.
// Its extra "userInfo" parameter is optional. Its XML Signature schema, which no request reaches
// and which xmllint cannot compile (its content models are not deterministic), stands in as the
// one element the extensions refer to. Everything else is checked as it stands.
void TestUyumSoftContract::requestsMatchThePublicDescription()
{
    // Guards against a check that passes because there was nothing to check. sendsAndQueries alone
    // gives nine bodies, fetchesIncomingInvoices four and pagesThroughUsers one, before the other
    // operations add theirs.
    QVERIFY(m_bodies.size() >= 10);
    QTemporaryDir dir;
    QString why;
    const QString schema = vp::test::writeUyumSoftRequestSchema(dir.path(), &why);
    if (schema.isEmpty()) {
        // A schema that cannot be prepared fails the test when the CI variable is "true".
        // Elsewhere the test is skipped with the reason.
        if (qEnvironmentVariable("CI") == u"true")
            QFAIL(qPrintable(why));
        QSKIP(qPrintable(why));
    }
    const QString failed = vp::test::checkUyumSoftRequests(dir.path(), schema, m_bodies);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    vp::test::EfPackages checker;
    // The patched description still refuses parameters out of their order.
    const QString swapped = dir.filePath(u"swapped.xml"_s);
    QFile f(swapped);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<IsEInvoiceUser xmlns=\"http://tempuri.org/\"><alias/><vknTckn>1</vknTckn>"
            "</IsEInvoiceUser>");
    // Closing writes out the buffered text. The checker reads the file by its path and would
    // otherwise find it empty or cut short.
    f.close();
    const vp::test::CheckResult refused = checker.checkXsd(swapped, schema);
    // Both parts are needed: a checker that did not run has not passed either, and must not count
    // as a refusal.
    QVERIFY2(refused.ran && !refused.passed, qPrintable(refused.output));
}

void TestUyumSoftContract::copiesHideTheSecrets()
{
    auto c = client();
    c->IsEInvoiceUser(u"9876543210"_s, QString());
    const QByteArray request = c->client().lastRequest();
    // Makes sure the password is in the request at all, escaped or not. Without this the masking
    // checks below would pass on a request that never held it.
    QVERIFY(request.contains("Gi&lt;zli&gt;&amp;:Şifre") || request.contains(kPassword.toUtf8()));
    // Each list of names has to hide the account by itself, so the request is masked afresh from
    // the original for each.
    for (const QStringList &names :
        { IntegrationSecretElements(), vp::efDefaultSecretElements() }) {
        const QByteArray copy = vp::soap::maskElementTexts(request, names);
        // This piece of the password has no character that XML escapes, so it is found whichever
        // way the password was written.
        QVERIFY2(!copy.contains("zli"), copy.constData());
        QVERIFY2(!copy.contains(kUser.toUtf8()), copy.constData());
        // Masking must not go too far: the header's attribute and the ordinary parameter have to
        // stay readable.
        QVERIFY2(copy.contains("mustUnderstand=\"1\""), copy.constData());
        QVERIFY2(copy.contains("<vknTckn>9876543210</vknTckn>"), copy.constData());
    }
}

// Makes a QCoreApplication instead of a GUI application, so the test runs on machines without a
// display.
QTEST_GUILESS_MAIN(TestUyumSoftContract)
#include "tst_uyumsoftcontract.moc"
