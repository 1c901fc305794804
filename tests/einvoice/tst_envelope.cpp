// The envelope: building one around an invoice or an answer, and reading the documents out of the
// envelopes integrators deliver, the official ones included. The official checks of the envelopes
// written here are in tst_ublvalidation.
#include "efsamples.h"
#include "efvalidation.h"
#include "einvoice/model/teffatura.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/xml/appresponsewriter.h"
#include "einvoice/xml/envelope.h"
#include "einvoice/xml/xmlpath.h"

#include <QDir>
#include <QDirIterator>
#include <QDomElement>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vp;
using vp::test::makeEfSample;

namespace {

// Takes the envelope's party details from a firm on the invoice, so sender and receiver go through
// the same conversion.
TEFZarfBilgi partyOf(const TEFFirmaBilgi &party) { return vp::test::efEnvelopeParty(party); }

// Wraps the invoice's own UBL text as a sender envelope, from the issuing firm to the receiving
// one. The envelope reuses the invoice's UUID as its identifier, which build() checks in
// InstanceIdentifier.
EfXmlDocument invoiceEnvelope(const TEFFatura &inv)
{
    return BuildPackageEnvelope(partyOf(inv.GonderenFirma), partyOf(inv.AliciFirma), u"INVOICE"_s,
        inv.UblDocument(), inv.UUID(), u"SENDERENVELOPE"_s);
}

// An envelope whose element list holds the given children.
EfXmlDocument withList(const QString &children)
{
    // The sample invoice only supplies a complete envelope; its text is cut out and replaced.
    // ElementType stays INVOICE and ElementCount stays 1 whatever the children are, so the rows of
    // list() expect results that follow the children and not these two values.
    const auto inv = makeEfSample(u"temel-satis-tl"_s);
    QString text = invoiceEnvelope(*inv).text();
    // The tag is 13 characters long, so from points at the first character after it and to at the
    // closing tag. Both tags survive the replacement, and empty children leave an empty list.
    const qsizetype from = text.indexOf(u"<ElementList>"_s) + 13;
    const qsizetype to = text.indexOf(u"</ElementList>"_s);
    return EfXmlDocument(text.replace(from, to - from, children));
}

QString readText(const QString &file)
{
    QFile f(file);
    // QVERIFY expands to a bare return, which a function returning a QString can't use, so an
    // unreadable file ends the whole run here.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file));
    return QString::fromUtf8(f.readAll());
}

} // namespace

// Qt Test runs the private slots in the order declared: initTestCase once at the start, init
// before each test function and each data row. A slot ending in _data fills the rows for the slot
// of the same name, so the two names must be changed together.
class TestEnvelope : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void build();
    void buildTwiceDiffersInTheMomentOnly();
    void readsWhatItBuilds();
    void list_data();
    void list();
    void namespacesFromTheEnvelope();
    void officialEnvelopes();
    void brokenEnvelopes_data();
    void brokenEnvelopes();
    void refusedInvoiceFailsTheRead();

private:
    // Lives as long as the test object, so all tests share one folder, and it is removed at the
    // end.
    QTemporaryDir m_folder;
};

// Runs before any test or _data function, so samples are made with the program folder already set
// to the temporary one. If the check fails, Qt Test skips the tests.
void TestEnvelope::initTestCase()
{
    QVERIFY(m_folder.isValid());
    setEfProgramFolder(m_folder.path() + u'/');
}

// mkpath also succeeds when the folder is already there, so repeating this before each row does no
// harm.
void TestEnvelope::init() { QVERIFY(QDir().mkpath(m_folder.path() + u"/Actions_EFatura"_s)); }

void TestEnvelope::build()
{
    const auto inv = makeEfSample(u"ticari-satis-usd"_s);
    const QString invoice = inv->UblDocument().text();
    const QString text = invoiceEnvelope(*inv).text();
    // Compared as literal text, so the order of the attributes and the prefixes count too.
    // Starting at the root tag also means that the envelope has no XML declaration of its own.
    QVERIFY(text.startsWith(
        u"<sh:StandardBusinessDocument xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:ef=\"http://www.efatura.gov.tr/package-namespace\" "
        "xmlns:sh=\"http://www.unece.org/cefact/namespaces/StandardBusinessDocumentHeader\" "
        "xsi:schemaLocation=\"http://www.unece.org/cefact/namespaces/"
        "StandardBusinessDocumentHeader "
        "PackageProxy_1_2.xsd\"><sh:StandardBusinessDocumentHeader><sh:HeaderVersion>1.0"
        "</sh:HeaderVersion><sh:Sender><sh:Identifier>urn:mail:defaultgb@dalgapark.example"
        "</sh:Identifier><sh:ContactInformation><sh:Contact>Dalga Su Parkı Turizm A.Ş."
        "</sh:Contact><sh:ContactTypeIdentifier>UNVAN</sh:ContactTypeIdentifier>"
        "</sh:ContactInformation><sh:ContactInformation><sh:Contact>1234567890</sh:Contact>"
        "<sh:ContactTypeIdentifier>VKN_TCKN</sh:ContactTypeIdentifier></sh:ContactInformation>"
        "</sh:Sender>"_s));
    // The payload must sit directly between the list tags, unchanged and with no whitespace added
    // around it.
    QVERIFY(text.contains(u"<ef:Package><Elements><ElementType>INVOICE</ElementType>"
                          "<ElementCount>1</ElementCount><ElementList>"_s
        + invoice + u"</ElementList></Elements></ef:Package></sh:StandardBusinessDocument>"_s));
    // The second argument turns on namespace processing; the paths below start under the root and
    // name their steps without the sh prefix.
    QDomDocument doc;
    QVERIFY(doc.setContent(text, true));
    const QDomElement root = doc.documentElement();
    const auto at
        = [&root](const QString &path) { return FindXmlNodeByPath(root, path).toElement().text(); };
    QCOMPARE(at(u"StandardBusinessDocumentHeader/Receiver/Identifier"_s),
        u"urn:mail:defaultpk@egetur.example"_s);
    QCOMPARE(at(u"StandardBusinessDocumentHeader/DocumentIdentification/InstanceIdentifier"_s),
        inv->UUID());
    QCOMPARE(
        at(u"StandardBusinessDocumentHeader/DocumentIdentification/Type"_s), u"SENDERENVELOPE"_s);
    QCOMPARE(at(u"StandardBusinessDocumentHeader/DocumentIdentification/TypeVersion"_s), u"1.2"_s);
    // The pattern has no time zone, so the value is read as local time, on the same clock as
    // currentDateTime below.
    const QDateTime created = QDateTime::fromString(
        at(u"StandardBusinessDocumentHeader/DocumentIdentification/CreationDateAndTime"_s),
        u"yyyy-MM-dd'T'HH:mm:ss"_s);
    QVERIFY(qAbs(created.secsTo(QDateTime::currentDateTime())) < 60);

    // A payload with a declaration loses it inside the envelope.
    const QString declared = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"_s + invoice;
    const QString wrapped
        = BuildPackageEnvelope(partyOf(inv->GonderenFirma), partyOf(inv->AliciFirma), u"INVOICE"_s,
            EfXmlDocument(declared), inv->UUID(), u"SENDERENVELOPE"_s)
              .text();
    QCOMPARE(wrapped.count(u"<?xml"_s), 0);
    // The line break after the declaration must go as well: the invoice follows the opening tag at
    // once.
    QVERIFY(wrapped.contains(u"<ElementList>"_s + invoice + u"</ElementList>"_s));
    // The first 200 characters leave the invoice's elements unclosed. Such a payload has to fail
    // while the envelope is being built, not later at the reader.
    QVERIFY_THROWS_EXCEPTION(EfError,
        BuildPackageEnvelope(partyOf(inv->GonderenFirma), partyOf(inv->AliciFirma), u"INVOICE"_s,
            EfXmlDocument(invoice.first(200)), inv->UUID(), u"SENDERENVELOPE"_s));
}

void TestEnvelope::buildTwiceDiffersInTheMomentOnly()
{
    const auto inv = makeEfSample(u"temel-satis-tl"_s);
    static const QRegularExpression moment(
        u"<sh:CreationDateAndTime>[^<]*</sh:CreationDateAndTime>"_s);
    QString first = invoiceEnvelope(*inv).text();
    // The stamp counts whole seconds, so a wait of over one second always lands in another one:
    // 10:00:00.950 becomes 10:00:02.050. Without it both envelopes could carry the same moment and
    // the next check would fail.
    QTest::qWait(1100);
    QString second = invoiceEnvelope(*inv).text();
    QVERIFY(first != second);
    // With the stamps removed the texts must be equal, so nothing else, such as a fresh
    // identifier, may vary between two builds.
    QCOMPARE(first.replace(moment, QString()), second.replace(moment, QString()));
}

void TestEnvelope::readsWhatItBuilds()
{
    const auto inv = makeEfSample(u"ticari-satis-usd"_s);
    const EfXmlDocument envelope = invoiceEnvelope(*inv);
    const auto invoices = ReadEnvelopeInvoices(envelope);
    QCOMPARE(invoices.size(), size_t(1));
    QCOMPARE(invoices.front()->EFaturaNo, inv->EFaturaNo);
    // OzgunXML has to equal the text that went in, character for character, not just describe the
    // same invoice.
    QCOMPARE(invoices.front()->OzgunXML, inv->UblDocument().text());
    const auto first = ReadEnvelopeFirstInvoice(envelope.text());
    QVERIFY(first);
    QCOMPARE(first->UUID(), inv->UUID());
    QCOMPARE(first->OzgunXML, inv->UblDocument().text());

    inv->UygulamaYaniti().UygulamaYanitiNo = u"DLG2024000000042"_s;
    inv->UygulamaYaniti().YanitKodu = TEFUygulamaYaniti::IADE;
    // The answer travels the other way: the invoice's receiver is now the sender, and the type is
    // POSTBOXENVELOPE.
    const EfXmlDocument answer = BuildPackageEnvelope(partyOf(inv->AliciFirma),
        partyOf(inv->GonderenFirma), u"APPLICATIONRESPONSE"_s, BuildApplicationResponse(*inv),
        inv->UUID(), u"POSTBOXENVELOPE"_s);
    const QList<TEFUygulamaYanit> answers = ReadEnvelopeResponses(answer);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().UygulamaYanitiNo, u"DLG2024000000042"_s);
    QCOMPARE(answers.first().YanitKodu, TEFUygulamaYaniti::IADE);
    // An envelope holding only an answer is no error for the invoice readers: one gives an empty
    // list, the other a null result.
    QVERIFY(ReadEnvelopeInvoices(answer).empty());
    QVERIFY(!ReadEnvelopeFirstInvoice(answer.text()));
}

// The columns are the list's children, the number of invoices and of answers expected, and whether
// ReadEnvelopeFirstInvoice finds an invoice.
void TestEnvelope::list_data()
{
    QTest::addColumn<QString>("children");
    QTest::addColumn<int>("invoices");
    QTest::addColumn<int>("answers");
    QTest::addColumn<bool>("first");
    const QString one = makeEfSample(u"temel-satis-tl"_s)->UblDocument().text();
    const QString two = makeEfSample(u"ticari-satis-usd"_s)->UblDocument().text();
    auto inv = makeEfSample(u"ticari-satis-usd"_s);
    inv->UygulamaYaniti().YanitKodu = TEFUygulamaYaniti::KABUL;
    const QString answer = BuildApplicationResponse(*inv).text();
    // The invoice's own declarations go with the prefix, so that its elements stay where they are.
    QString prefixed = one;
    // The space after the name limits the match to the root tag, so a longer name such as
    // InvoiceLine is left alone. Opening and closing tag must change together, or the text is no
    // longer well-formed.
    prefixed
        .replace(u"<Invoice "_s,
            u"<inv:Invoice xmlns:inv=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "_s)
        .replace(u"</Invoice>"_s, u"</inv:Invoice>"_s);
    // Keeps the element name Invoice but moves it to another default namespace, so the name alone
    // must not be enough to count as an invoice.
    QString foreign = one;
    foreign.replace(u"xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\""_s,
        u"xmlns=\"urn:example:other-invoice\""_s);
    QTest::newRow("two invoices") << one + u"\n  "_s + two << 2 << 0 << true;
    // The first element decides what the list holds: the invoice behind the answer is not counted,
    // and no first invoice is found.
    QTest::newRow("answer first") << answer + one << 0 << 1 << false;
    QTest::newRow("comment between invoices") << one + u"<!-- ara -->"_s + two << 2 << 0 << true;
    QTest::newRow("comment first") << u"<!-- ara -->"_s + one << 1 << 0 << true;
    QTest::newRow("prefixed invoice") << prefixed << 1 << 0 << true;
    // A valid invoice follows the foreign one, yet nothing is read, again because the first
    // element decides.
    QTest::newRow("invoice of another namespace") << foreign + one << 0 << 0 << false;
    QTest::newRow("empty list") << QString() << 0 << 0 << false;
    QTest::newRow("two answers") << answer + answer << 0 << 2 << false;
}

void TestEnvelope::list()
{
    QFETCH(QString, children);
    QFETCH(int, invoices);
    QFETCH(int, answers);
    QFETCH(bool, first);
    const EfXmlDocument envelope = withList(children);
    const auto read = ReadEnvelopeInvoices(envelope);
    QCOMPARE(int(read.size()), invoices);
    // Each invoice keeps its own text.
    if (invoices == 2) {
        // The rows with two invoices put temel-satis-tl first and ticari-satis-usd second, so the
        // number checked at index 1 also fixes that the list order is kept.
        QVERIFY(read[0]->OzgunXML != read[1]->OzgunXML);
        QVERIFY(read[0]->OzgunXML.startsWith(u"<Invoice "_s));
        QVERIFY(read[1]->OzgunXML.endsWith(u"</Invoice>"_s));
        QCOMPARE(read[1]->EFaturaNo, makeEfSample(u"ticari-satis-usd"_s)->EFaturaNo);
    }
    QCOMPARE(ReadEnvelopeResponses(envelope).size(), answers);
    QCOMPARE(bool(ReadEnvelopeFirstInvoice(envelope.text())), first);
}

// An invoice that takes its prefixes from the envelope gets them declared on its own text.
void TestEnvelope::namespacesFromTheEnvelope()
{
    // The invoice uses inv and cbc, but both are declared only on the envelope's root, so its text
    // cut out as it stands would not parse alone.
    const QString xml
        = u"<sh:StandardBusinessDocument xmlns:sh=\"urn:sh\" "
          "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\" "
          "xmlns:inv=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\">"
          "<sh:StandardBusinessDocumentHeader/><ef:Package xmlns:ef=\"urn:ef\"><Elements>"
          "<ElementList><inv:Invoice><cbc:ProfileID>TEMELFATURA</"
          "cbc:ProfileID><cbc:ID>ABC2024000000001"
          "</cbc:ID><cbc:UUID>8D3F0C36-6C0E-4F8B-9E33-3C1B7B2D8A10</cbc:UUID><cbc:IssueDate>"
          "2024-02-03</cbc:IssueDate><cbc:InvoiceTypeCode>SATIS</cbc:InvoiceTypeCode>"
          "<cbc:DocumentCurrencyCode>TRY</cbc:DocumentCurrencyCode></inv:Invoice></ElementList>"
          "</Elements></ef:Package></sh:StandardBusinessDocument>"_s;
    const auto inv = ReadEnvelopeFirstInvoice(xml);
    QVERIFY(inv);
    QCOMPARE(inv->EFaturaNo, u"ABC2024000000001"_s);
    // The declarations are added in the root's order, and sh is among them although the invoice
    // doesn't use it.
    QVERIFY(inv->OzgunXML.startsWith(u"<inv:Invoice xmlns:sh=\"urn:sh\" xmlns:cbc="_s));
    QDomDocument doc;
    // A namespace-aware parse fails on an undeclared prefix, so this shows that the stored text
    // stands on its own.
    QVERIFY(doc.setContent(inv->OzgunXML, true));
}

void TestEnvelope::officialEnvelopes()
{
    const QString zip = vp::test::validationFolder() + u"/gib/e-FaturaPaketi-20231228.zip"_s;
    // The packages are optional test data, so their absence skips the test instead of failing it.
    if (!QFileInfo::exists(zip))
        QSKIP("the official packages are not beside the checkout");
    QTemporaryDir dir;
    QString why;
    QVERIFY2(vp::test::unzipAll(zip, dir.path(), &why), qPrintable(why));
    int invoices = 0;
    int answers = 0;
    QDirIterator it(dir.path(), { u"*_ZARF.xml"_s }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString text = readText(file);
        const EfXmlDocument envelope(text);
        const auto read = ReadEnvelopeInvoices(envelope);
        for (const auto &inv : read) {
            // The stored text is the envelope's own, byte for byte: its signature still holds.
            QVERIFY2(text.contains(inv->OzgunXML), qPrintable(file));
            QVERIFY(inv->OzgunXML.contains(u"SignatureValue"_s));
            QVERIFY(!inv->EFaturaNo.isEmpty());
        }
        invoices += int(read.size());
        const QList<TEFUygulamaYanit> responses = ReadEnvelopeResponses(envelope);
        // CEVAPSIZ would mean that an answer was read without its response code being recognised.
        for (const TEFUygulamaYanit &answer : responses)
            QVERIFY(answer.YanitKodu != TEFUygulamaYaniti::CEVAPSIZ);
        answers += int(responses.size());
        // Only envelopes marked as carrying invoices must give a first one; those with answers
        // rightly give null.
        if (text.contains(u"<ElementType>INVOICE<"_s))
            QVERIFY2(ReadEnvelopeFirstInvoice(text), qPrintable(file));
    }
    // The totals run over all files. Without these lower bounds the test would pass with no file
    // matched or with readers that return nothing.
    QVERIFY(invoices >= 5);
    QVERIFY(answers >= 2);
}

void TestEnvelope::brokenEnvelopes_data()
{
    QTest::addColumn<QString>("xml");
    const QString good = invoiceEnvelope(*makeEfSample(u"temel-satis-tl"_s)).text();
    // The cuts go from inside the root's opening tag to almost the end. The closing root tag is 30
    // characters long, so the last cut leaves the root unclosed although the invoice is whole, and
    // that must be refused too.
    for (int cut : { 10, 500, 2000, int(good.size()) - 30 })
        QTest::newRow(qPrintable(u"truncated at %1"_s.arg(cut))) << good.first(cut);
    // The envelope itself is good and never refers to the entity, so declaring it must be enough
    // for the refusal.
    QTest::newRow("entity in the header")
        << u"<!DOCTYPE sh [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"_s + good;
    QTest::newRow("not XML") << u"{\"envelope\": true}"_s;
}

// Broken envelopes raise the error; no part of them is read.
void TestEnvelope::brokenEnvelopes()
{
    QFETCH(QString, xml);
    // The document is constructed inside the macro, so the error may come from EfXmlDocument or
    // from the reader.
    QVERIFY_THROWS_EXCEPTION(EfError, ReadEnvelopeInvoices(EfXmlDocument(xml)));
    QVERIFY_THROWS_EXCEPTION(EfError, ReadEnvelopeResponses(EfXmlDocument(xml)));
    QVERIFY_THROWS_EXCEPTION(EfError, ReadEnvelopeFirstInvoice(xml));
}

// An invoice the reader refuses fails the whole read: no list read so far comes back.
void TestEnvelope::refusedInvoiceFailsTheRead()
{
    const QString one = makeEfSample(u"temel-satis-tl"_s)->UblDocument().text();
    // A good invoice comes first, then a well-formed one in the right namespace that holds nothing
    // but an ID.
    const EfXmlDocument envelope = withList(one
        + u"<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\">"
          "<ID>1</ID></Invoice>"_s);
    QVERIFY_THROWS_EXCEPTION(EfError, ReadEnvelopeInvoices(envelope));
    // The single reader stops at the first invoice, so the refused one behind it doesn't matter
    // here.
    QVERIFY(ReadEnvelopeFirstInvoice(envelope.text()));
}

// Creates a QCoreApplication only, so the test runs without a display. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestEnvelope)
#include "tst_envelope.moc"
