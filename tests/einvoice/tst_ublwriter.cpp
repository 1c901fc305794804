// The UBL-TR invoice text: element order and exact texts against golden files, and the rules of
// single elements on small variations of the samples.
#include "efsamples.h"
#include "einvoice/model/teffatura.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/efutils.h"
#include "einvoice/xml/ublinvoicewriter.h"
#include "einvoice/xml/xmlpath.h"

#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace vp;
using vp::test::makeEfSample;

namespace {

// VP_EINVOICE_DATA must be defined by the build as a string literal; each golden case has a folder
// of its own below it.
QString dataFolder() { return QStringLiteral(VP_EINVOICE_DATA); }

// One element per line, so that a difference shows where it is.
QStringList tagLines(const QString &xml)
{
    // "<a><b>1</b></a>" becomes the three lines <a>, <b>1</b> and </a>, so a text stays on one
    // line with its element.
    QString split = xml;
    split.replace(u"><"_s, u">\n<"_s);
    return split.split(u'\n');
}

// Compares the two texts line by line and reports the place where they part, with a few lines
// around it. Lines marked - come from the golden file and lines marked + from the writer.
QString firstDifference(const QString &actual, const QString &expected)
{
    const QStringList a = tagLines(actual), e = tagLines(expected);
    qsizetype i = 0;
    while (i < a.size() && i < e.size() && a[i] == e[i])
        ++i;
    QString report = u"first difference at element line %1:\n"_s.arg(i + 1);
    // Up to three equal lines before the difference. The lower bound of 0 matters when the
    // difference is in the first three lines: with i at 1 a single line is shown.
    for (qsizetype k = qMax<qsizetype>(0, i - 3); k < i; ++k)
        report += u"    "_s + a[k] + u'\n';
    // The upper bound keeps the index inside the list when fewer than three lines are left, or
    // none.
    for (qsizetype k = i; k < qMin(i + 3, e.size()); ++k)
        report += u"  - "_s + e[k] + u'\n';
    for (qsizetype k = i; k < qMin(i + 3, a.size()); ++k)
        report += u"  + "_s + a[k] + u'\n';
    return report;
}

QString textAt(const QDomDocument &doc, const QString &path)
{
    const QDomNode node = FindXmlNodeByPath(doc.documentElement(), path);
    return node.isNull() ? u"<none>"_s : node.toElement().text();
}

// One sample, at most one change to it, and one value read back from the written document. A
// failing row thus points at a single rule of the writer.
struct Variation
{
    const char *name;
    const char *sample;
    // May be null: the sample is then written as it is.
    std::function<void(TEFFatura &)> change;
    const char *path; // below Invoice; "@attr" at the end reads an attribute
    const char *expected; // "<none>" when the element must be missing
};

// Reads an element's text or, when the path holds an "@", one of its attributes.
QString valueAt(const QDomDocument &doc, const QString &path)
{
    const qsizetype at = path.indexOf(u'@');
    if (at < 0)
        return textAt(doc, path);
    // Drops the slash before the "@" as well: "InvoiceLine/Price/PriceAmount/@currencyID" is split
    // into the element path "InvoiceLine/Price/PriceAmount" and the name "currencyID". An
    // attribute path therefore needs an element and a slash before the "@".
    const QDomNode node = FindXmlNodeByPath(doc.documentElement(), path.first(at - 1));
    return node.isNull() ? u"<none>"_s
                         : node.toElement().attribute(path.sliced(at + 1), u"<none>"_s);
}

// The withholding rows belong together: 10000.00 plus the whole VAT of 2000.00 is 12000.00, and 90
// percent of that VAT, 1800.00, is held back, which leaves 10200.00 payable. The discount rows
// remove the first line, so that the path reaches the line with the discount: 10.00 of 100.00 is
// the rate 0.1.
const QList<Variation> &variationTable()
{
    // The two tax rows show different rounding. The document's tax amount 218.123456 is cut to
    // 218.12, while the subtotal keeps its decimals: 200.123456789 from the first line and 18 from
    // the rest give 218.123456789.
    static const QList<Variation> list {
        { "IHRACKAYITLI keeps its type", "temel-satis-tl",
            [](TEFFatura &f) { f.FaturaTipi = TEFFaturaTip::IHRACKAYITLI; }, "InvoiceTypeCode",
            "IHRACKAYITLI" },
        { "received purchase is written as it came", "temel-satis-tl",
            [](TEFFatura &f) {
                // The direction decides here. The same type on the sample as it stands is refused,
                // as the "purchase type" row of refusalTable() shows.
                f.Yon = TEFaturaYon::GELEN;
                f.FaturaTipi = TEFFaturaTip::ALIS;
            },
            "InvoiceTypeCode", "ALIS" },
        { "lira document has no exchange rate", "temel-satis-tl", nullptr, "TaxExchangeRate",
            "<none>" },
        { "lira currency attributes", "temel-satis-tl", nullptr,
            "LegalMonetaryTotal/PayableAmount/@currencyID", "TRY" },
        { "foreign source is the lira", "ticari-satis-usd", nullptr,
            "TaxExchangeRate/SourceCurrencyCode", "TRY" },
        { "foreign target", "ticari-satis-usd", nullptr, "TaxExchangeRate/TargetCurrencyCode",
            "USD" },
        { "foreign tax rate keeps seven decimals", "ticari-satis-usd", nullptr,
            "TaxExchangeRate/CalculationRate", "30.8765432" },
        { "pricing rate keeps six decimals", "ticari-satis-usd", nullptr,
            "PricingExchangeRate/CalculationRate", "30.876543" },
        { "pricing rate from the document currency", "ticari-satis-usd", nullptr,
            "PricingExchangeRate/SourceCurrencyCode", "USD" },
        { "foreign currency attributes", "ticari-satis-usd", nullptr,
            "InvoiceLine/Price/PriceAmount/@currencyID", "USD" },
        { "person buyer scheme", "earsiv-satis-kisi", nullptr,
            "AccountingCustomerParty/Party/PartyIdentification/ID/@schemeID", "TCKN" },
        { "person buyer has no party name", "earsiv-satis-kisi", nullptr,
            "AccountingCustomerParty/Party/PartyName", "<none>" },
        { "person first names", "earsiv-satis-kisi", nullptr,
            "AccountingCustomerParty/Party/Person/FirstName", "Ayşe Nur" },
        { "person family name", "earsiv-satis-kisi", nullptr,
            "AccountingCustomerParty/Party/Person/FamilyName", "Yılmaz" },
        { "one-word title is also the first name", "earsiv-tek-isim", nullptr,
            "AccountingCustomerParty/Party/Person/FirstName", "Mehmet" },
        { "company buyer has no person", "temel-satis-tl", nullptr,
            "AccountingCustomerParty/Party/Person", "<none>" },
        { "company buyer scheme", "temel-satis-tl", nullptr,
            "AccountingCustomerParty/Party/PartyIdentification/ID/@schemeID", "VKN" },
        { "zero due date: no payment means", "temel-satis-tl", [](TEFFatura &f) { f.Vade = {}; },
            "PaymentMeans", "<none>" },
        { "due date of 2000: no payment means", "temel-satis-tl",
            [](TEFFatura &f) { f.Vade = QDateTime(QDate(2000, 12, 31), QTime()); }, "PaymentMeans",
            "<none>" },
        { "blank order number: no order reference", "temel-satis-tl",
            [](TEFFatura &f) { f.SiparisNo = u"   "_s; }, "OrderReference", "<none>" },
        { "order without date carries the invoice date", "temel-satis-tl",
            [](TEFFatura &f) { f.SiparisTarih = {}; }, "OrderReference/IssueDate", "2024-03-15" },
        { "despatch list replaces the header's note", "temel-satis-tl",
            [](TEFFatura &f) {
                // The sample has a despatch note of its own in the header. Reading IRS-77 at this
                // path shows that the list took its place instead of being added after it.
                f.AddFaturaIrsaliye({ u"IRS-77"_s, QDateTime(QDate(2024, 3, 1), QTime()) });
            },
            "DespatchDocumentReference/ID", "IRS-77" },
        { "e-archive sent on paper", "earsiv-tek-isim", nullptr,
            "AdditionalDocumentReference/DocumentType", "KAGIT" },
        { "document tax amount has two decimals", "temel-satis-tl",
            [](TEFFatura &f) { f.KdvTutar = 218.123456; }, "TaxTotal/TaxAmount", "218.12" },
        { "subtotal amounts keep their decimals", "temel-satis-tl",
            [](TEFFatura &f) { f.FaturaDetaylari()[0].KdvDagilim[0].KdvTutar = 200.123456789; },
            "TaxTotal/TaxSubtotal/TaxAmount", "218.123456789" },
        { "line discount base", "temel-satis-tl",
            [](TEFFatura &f) { f.FaturaDetaylari().removeFirst(); },
            "InvoiceLine/AllowanceCharge/BaseAmount", "100.00" },
        { "line discount amount", "temel-satis-tl",
            [](TEFFatura &f) { f.FaturaDetaylari().removeFirst(); },
            "InvoiceLine/AllowanceCharge/Amount", "10.00" },
        { "line discount rate", "temel-satis-tl",
            [](TEFFatura &f) { f.FaturaDetaylari().removeFirst(); },
            "InvoiceLine/AllowanceCharge/MultiplierFactorNumeric", "0.1" },
        { "line without discount still has its allowance", "temel-satis-tl", nullptr,
            "InvoiceLine/AllowanceCharge/MultiplierFactorNumeric", "0" },
        { "free line: no rate", "temel-satis-tl",
            [](TEFFatura &f) { f.FaturaDetaylari()[0].BirimFiyat = 0; },
            "InvoiceLine/AllowanceCharge/MultiplierFactorNumeric", "0" },
        { "line tax is the whole tax of its subtotals", "ticari-tevkifat", nullptr,
            "InvoiceLine/TaxTotal/TaxAmount", "2000.00" },
        { "withholding: amount without VAT", "ticari-tevkifat", nullptr,
            "LegalMonetaryTotal/TaxExclusiveAmount", "10000.00" },
        { "withholding: amount with the whole VAT", "ticari-tevkifat", nullptr,
            "LegalMonetaryTotal/TaxInclusiveAmount", "12000.00" },
        { "withholding: payable after withholding", "ticari-tevkifat", nullptr,
            "LegalMonetaryTotal/PayableAmount", "10200.00" },
        { "the host's net total is written as it is", "temel-satis-tl",
            [](TEFFatura &f) { f.NetToplam = 1089.99; }, "LegalMonetaryTotal/TaxExclusiveAmount",
            "1089.99" },
        { "quantity keeps its decimals", "temel-satis-tl",
            [](TEFFatura &f) {
                // The line's amount is changed along with the quantity to keep the two in step:
                // 1.125 times the unit price of 250 is 281.25.
                f.FaturaDetaylari()[0].Adet = 1.125;
                f.FaturaDetaylari()[0].AraToplam = 281.25;
            },
            "InvoiceLine/InvoicedQuantity", "1.125" },
        { "quantity times price is the line's amount", "temel-satis-tl",
            [](TEFFatura &f) {
                // The same numbers as in the row above, read this time from the allowance. Its
                // base is the amount before any discount, so it must equal quantity times price.
                f.FaturaDetaylari()[0].Adet = 1.125;
                f.FaturaDetaylari()[0].AraToplam = 281.25;
            },
            "InvoiceLine/AllowanceCharge/BaseAmount", "281.25" },
        { "line withholding", "ticari-tevkifat", nullptr,
            "InvoiceLine/WithholdingTaxTotal/TaxSubtotal/Percent", "90" },
        { "digit unit code loses its underscore", "temel-satis-tl",
            [](TEFFatura &f) {
                // A C++ name cannot begin with a digit, so this unit is looked up with an
                // underscore in front, which the document must not show.
                f.FaturaDetaylari()[0].Birim
                    = static_cast<TEFBirimCins>(TEFFaturaDetay::BirimFromText(u"_05"_s));
            },
            "InvoiceLine/InvoicedQuantity/@unitCode", "05" },
        { "reserved-word unit code loses its underscore", "temel-satis-tl",
            [](TEFFatura &f) {
                f.FaturaDetaylari()[0].Birim
                    = static_cast<TEFBirimCins>(TEFFaturaDetay::BirimFromText(u"SET"_s));
            },
            "InvoiceLine/InvoicedQuantity/@unitCode", "SET" },
        { "unset unit is NIU", "temel-satis-tl",
            [](TEFFatura &f) { f.FaturaDetaylari()[0].Birim = static_cast<TEFBirimCins>(-1); },
            "InvoiceLine/InvoicedQuantity/@unitCode", "NIU" },
        { "exempt total with its code", "temel-istisna", nullptr,
            "TaxTotal/TaxSubtotal/TaxCategory/TaxExemptionReasonCode", "350" },
        { "exempt return without a reason writes no reason", "temel-istisna",
            [](TEFFatura &f) {
                // The type makes the difference. With the sample's own type a blank reason is
                // refused, see "zero VAT with a blank reason" in refusalTable(); a return is
                // written, and the blank reason must not leave an empty element behind.
                f.FaturaTipi = TEFFaturaTip::IADE;
                f.KdvsizlikNedeni = u" "_s;
                f.KdvsizlikKodu.clear();
            },
            "TaxTotal/TaxSubtotal/TaxCategory/TaxExemptionReason", "<none>" },
        { "taxed total writes no exemption", "temel-satis-tl",
            [](TEFFatura &f) { f.KdvsizlikKodu = u"350"_s; },
            "TaxTotal/TaxSubtotal/TaxCategory/TaxExemptionReasonCode", "<none>" },
        { "line exemption comes from the line", "temel-istisna",
            [](TEFFatura &f) { f.FaturaDetaylari()[0].KdvsizlikKodu = u"301"_s; },
            "InvoiceLine/TaxTotal/TaxSubtotal/TaxCategory/TaxExemptionReasonCode", "301" },
        { "no agent party without a branch code", "temel-satis-tl",
            [](TEFFatura &f) { f.SubeKodu.clear(); }, "AccountingSupplierParty/Party/AgentParty",
            "<none>" },
        { "missing attachment is left out", "temel-satis-tl",
            [](TEFFatura &f) {
                // The path names no file. The invoice is written all the same, without the
                // reference, so an attachment that cannot be found is not an error.
                f.AddFaturaEki(u"/yok/boyle/bir/dosya.xslt"_s, u"application/xml"_s);
            },
            "AdditionalDocumentReference", "<none>" },
    };
    return list;
}

// One sample with one thing made wrong, and the words by which the refusal is recognised.
struct Refusal
{
    const char *name;
    const char *sample;
    // Called without a check for null, so each row must bring a change.
    std::function<void(TEFFatura &)> change;
    const char *message; // part of the message
};

const QList<Refusal> &refusalTable()
{
    // The texts are parts of the program's own messages, so rewording a message means changing its
    // row. An empty and a blank exemption reason have a row each and must give the same message,
    // while a reason without its code must give another.
    static const QList<Refusal> list {
        { "no lines", "temel-satis-tl", [](TEFFatura &f) { f.FaturaDetaylari().clear(); },
            "faturada satır yok" },
        { "purchase type", "temel-satis-tl",
            [](TEFFatura &f) { f.FaturaTipi = TEFFaturaTip::ALIS; }, "ALIS tipindeki fatura" },
        { "return under the commercial profile", "ticari-satis-usd",
            [](TEFFatura &f) { f.FaturaTipi = TEFFaturaTip::IADE; },
            "IADE tipindeki fatura TICARIFATURA senaryosunda" },
        { "passenger export without its parties", "temel-satis-tl",
            [](TEFFatura &f) { f.FaturaTuru = TEFFaturaTur::YOLCUBERABERFATURA; },
            "YOLCUBERABERFATURA senaryosu" },
        { "zero VAT without exemption reason", "temel-istisna",
            [](TEFFatura &f) { f.KdvsizlikNedeni.clear(); }, "KDV muafiyet sebebi girilmeli" },
        { "zero VAT with a blank reason", "temel-istisna",
            [](TEFFatura &f) { f.KdvsizlikNedeni = u"  "_s; }, "KDV muafiyet sebebi girilmeli" },
        { "exemption reason without its code", "temel-istisna",
            [](TEFFatura &f) { f.KdvsizlikKodu.clear(); }, "muafiyet kodu da girilmeli" },
        { "foreign currency with rate 0", "ticari-satis-usd", [](TEFFatura &f) { f.DovizKuru = 0; },
            "USD faturasında döviz kuru girilmemiş" },
        { "currency never set", "temel-satis-tl", [](TEFFatura &f) { f.Doviz = kNoCurrency; },
            "para birimi belirtilmemiş" },
    };
    return list;
}

} // namespace

// The class has no fields and each test builds its own invoices, so the tests do not depend on
// their order. What could leak from one to the next is Qt's default locale, which
// numbersIgnoreTheLocale() puts back.
class TestUblWriter : public QObject
{
    Q_OBJECT

private slots:
    void golden_data();
    void golden();
    void variations_data();
    void variations();
    void rootAttributesInOrder();
    void notesSkipEmptyLines();
    void supplierIdentificationsOnceEachTime();
    void invoiceIsOnlyRead();
    void numbersIgnoreTheLocale();
    void unknownTypeIsRefused();
    void refusedBeforeWriting_data();
    void refusedBeforeWriting();
    void totalsAgreeWithTheWords();
    void textXmlCannotCarryIsRefused();
};

void TestUblWriter::golden_data()
{
    QTest::addColumn<QString>("folder");
    for (const QString &name : vp::test::efSampleNames())
        QTest::newRow(qPrintable(name)) << name;
    // Not the name of a sample but of a folder; golden() builds this case from temel-satis-tl.
    QTest::newRow("uzantili-ekli") << u"uzantili-ekli"_s;
}

// Compares the whole text with the stored one, character by character. A deliberate change of the
// writer therefore needs new golden files.
void TestUblWriter::golden()
{
    QFETCH(QString, folder);
    const QString caseFolder = dataFolder() + u'/' + folder;
    std::unique_ptr<TEFFatura> invoice;
    bool extensions = false, eArsiv = false;
    if (folder == u"uzantili-ekli") {
        invoice = makeEfSample(u"temel-satis-tl"_s);
        // The attachment is read from the case's own folder. It must be there before the golden
        // file is updated, because a missing attachment is left out without an error.
        invoice->AddFaturaEki(caseFolder + u"/ek.xslt"_s, u"text/xsl"_s);
        extensions = true;
    } else {
        invoice = makeEfSample(folder);
        eArsiv = vp::test::efSampleOptions(folder).eArsivReference;
    }
    const QString actual = invoice->UblDocument(extensions, eArsiv).text();
    const QString goldenFile = caseFolder + u"/invoice.xml"_s;
    // Rewrites the golden file from the present output and then reads it back, so the comparison
    // below has little left to find. Look through the changed files before keeping them.
    if (qEnvironmentVariable("VP_UPDATE_GOLDEN") == u"1") {
        // Makes the folder for a new sample and does no harm when it exists.
        QDir().mkpath(caseFolder);
        SaveBytesToFile(actual.toUtf8(), goldenFile);
    }
    const QString expected = QString::fromUtf8(LoadFileBytes(goldenFile));
    if (actual != expected)
        QFAIL(qPrintable(firstDifference(actual, expected)));
}

void TestUblWriter::variations_data()
{
    QTest::addColumn<int>("index");
    // The row carries the position in the table, and variations() fetches the entry with it.
    for (int i = 0; i < variationTable().size(); ++i)
        QTest::newRow(variationTable()[i].name) << i;
}

void TestUblWriter::variations()
{
    QFETCH(int, index);
    const Variation &v = variationTable()[index];
    auto invoice = makeEfSample(QString::fromLatin1(v.sample));
    // An empty std::function throws when called, and many rows have no change.
    if (v.change)
        v.change(*invoice);
    // The e-archive setting is taken from the sample's options, while the extensions block is left
    // out because no row reads from it.
    const QDomDocument doc
        = invoice
              ->UblDocument(
                  false, vp::test::efSampleOptions(QString::fromLatin1(v.sample)).eArsivReference)
              .dom();
    QVERIFY(!doc.isNull());
    // Paths and expected values are read as UTF-8, since some expected texts hold Turkish letters,
    // such as "Ayşe Nur".
    QCOMPARE(valueAt(doc, QString::fromUtf8(v.path)), QString::fromUtf8(v.expected));
}

// Works on the text, because attribute order has no meaning in XML and cannot be relied on after
// parsing. The expected start runs on to UBLVersionID, so it also fixes the empty extensions block
// as the first child.
void TestUblWriter::rootAttributesInOrder()
{
    const QString text = makeEfSample(u"temel-satis-tl"_s)->UblDocument(true, false).text();
    QVERIFY2(
        text.startsWith(
            u"<Invoice xmlns:n4=\"http://www.example.com/samplexml/other-namespace\" "
            "xsi:schemaLocation=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2 "
            "..\\xsdrt\\maindoc\\UBL-Invoice-2.1.xsd\" "
            "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\" "
            "xmlns:xades=\"http://uri.etsi.org/01903/v1.3.2#\" "
            "xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\" "
            "xmlns:ext=\"urn:oasis:names:specification:ubl:schema:xsd:CommonExtensionComponents-"
            "2\" "
            "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-"
            "2\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\">"
            "<ext:UBLExtensions><ext:UBLExtension><ext:ExtensionContent/></ext:UBLExtension></"
            "ext:UBLExtensions>"
            "<cbc:UBLVersionID>2.1</cbc:UBLVersionID>"_s),
        qPrintable(text.left(900)));
    // An XML declaration may stand only at the very start of a document, and this text is also
    // placed inside envelopes.
    QVERIFY(!text.contains(u"<?xml"));
}

void TestUblWriter::notesSkipEmptyLines()
{
    auto invoice = makeEfSample(u"temel-satis-tl"_s);
    // The two line breaks in a row make an empty line in the middle, which must not become a note.
    invoice->Aciklama = u"Birinci satır\r\n\r\nÜçüncü satır"_s;
    const QDomDocument doc = invoice->UblDocument().dom();
    QStringList notes;
    // Walks the direct children of the root, so notes deeper in the document are not counted.
    for (QDomElement n = doc.documentElement().firstChildElement(u"Note"_s); !n.isNull();
         n = n.nextSiblingElement(u"Note"_s))
        notes << n.text();
    // The amount in words follows the invoice's own notes: 1308 is written as BinÜçYüzSekiz.
    QCOMPARE(notes,
        (QStringList { u"Birinci satır"_s, u"Üçüncü satır"_s, u"Yalnız : BinÜçYüzSekiz TL"_s }));
}

// Writing an invoice must not add to the supplier's list of identifications, or a second writing
// would repeat them.
void TestUblWriter::supplierIdentificationsOnceEachTime()
{
    auto invoice = makeEfSample(u"temel-satis-tl"_s);
    invoice->GonderenFirma.AddFirmaOzel(u"HIZMETNO"_s, u"77"_s);
    const QString first = invoice->UblDocument().text();
    // The same invoice is written again; anything the first writing had added to it would show up
    // here.
    QCOMPARE(invoice->UblDocument().text(), first);
    // Still the one entry added above, although four identifications are written: the other three
    // come from elsewhere in the invoice.
    QCOMPARE(invoice->GonderenFirma.FirmaOzelListesi.size(), 1);
    const QDomElement party = FindXmlNodeByPath(
        invoice->UblDocument().dom().documentElement(), u"AccountingSupplierParty/Party"_s)
                                  .toElement();
    QStringList schemes;
    for (QDomElement id = party.firstChildElement(u"PartyIdentification"_s); !id.isNull();
         id = id.nextSiblingElement(u"PartyIdentification"_s))
        schemes << id.firstChildElement(u"ID"_s).attribute(u"schemeID"_s);
    QCOMPARE(
        schemes, (QStringList { u"VKN"_s, u"HIZMETNO"_s, u"MERSISNO"_s, u"TICARETSICILNO"_s }));
}

void TestUblWriter::invoiceIsOnlyRead()
{
    auto invoice = makeEfSample(u"temel-istisna"_s);
    // A code put where the writer might be tempted to store the line's exemption. It must survive
    // the writing, whatever the document shows.
    invoice->FaturaDetaylari()[0].KdvDagilim[0].KdvsizlikKodu = u"999"_s;
    invoice->UblDocument();
    QCOMPARE(invoice->FaturaDetaylari()[0].KdvDagilim[0].KdvsizlikKodu, u"999"_s);
}

// The dollar sample suits this because its rates have many decimals. A number formatted by the
// locale would come out as 30,8765432 in German or Turkish.
void TestUblWriter::numbersIgnoreTheLocale()
{
    const QString plain = makeEfSample(u"ticari-satis-usd"_s)->UblDocument().text();
    // A QLocale made without arguments is a copy of the current default, so this has to come
    // before the first change.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString german = makeEfSample(u"ticari-satis-usd"_s)->UblDocument().text();
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const QString turkish = makeEfSample(u"ticari-satis-usd"_s)->UblDocument().text();
    // Put back before the comparisons, because a failing one leaves the function at once and later
    // tests would run with the Turkish default.
    QLocale::setDefault(saved);
    QCOMPARE(german, plain);
    QCOMPARE(turkish, plain);
}

void TestUblWriter::unknownTypeIsRefused()
{
    auto invoice = makeEfSample(u"temel-satis-tl"_s);
    // Seven stands for no type of the enum; the cast lets it through, so the writer itself has to
    // notice.
    invoice->FaturaTipi = static_cast<TEFFaturaTip>(7);
    try {
        invoice->UblDocument();
        // Reached only if nothing was thrown.
        QFAIL("an invoice type outside the list was written");
    } catch (const EfError &e) {
        // Compared as a whole: this refusal comes without the opening words that
        // refusedBeforeWriting() expects of the others.
        QCOMPARE(e.message(), u"Fatura Tipi Tip listesi dışında"_s);
    }
}

void TestUblWriter::refusedBeforeWriting_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < refusalTable().size(); ++i)
        QTest::newRow(refusalTable()[i].name) << i;
}

// What the revenue administration's rules refuse is said in the program's words and nothing is
// written.
void TestUblWriter::refusedBeforeWriting()
{
    QFETCH(int, index);
    const Refusal &r = refusalTable()[index];
    auto invoice = makeEfSample(QString::fromLatin1(r.sample));
    r.change(*invoice);
    try {
        // Calls the writer directly instead of through the invoice. If a document does come back,
        // the start of its text goes into the failure message.
        const EfXmlDocument doc = BuildUblInvoice(*invoice, true, false);
        QFAIL(qPrintable(u"written: "_s + doc.text().left(200)));
    } catch (const EfError &e) {
        // These refusals share their opening words, and the check after this one tells the causes
        // apart.
        QVERIFY2(
            e.message().startsWith(u"UBL belgesi oluşturulamadı: "_s), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QString::fromUtf8(r.message)), qPrintable(e.message()));
    }
}

// The payable amount, the amount with VAT and the amount in words are the host's one total.
void TestUblWriter::totalsAgreeWithTheWords()
{
    auto invoice = makeEfSample(u"temel-satis-tl"_s);
    // One hundredth less than the 1308.00 the lines add up to. A writer that summed the lines
    // again would give itself away in one of the three places below.
    invoice->GenelToplam = 1307.99;
    const QDomDocument doc = invoice->UblDocument().dom();
    QCOMPARE(textAt(doc, u"LegalMonetaryTotal/PayableAmount"_s), u"1307.99"_s);
    QCOMPARE(textAt(doc, u"LegalMonetaryTotal/TaxInclusiveAmount"_s), u"1307.99"_s);
    QStringList notes;
    for (QDomElement n = doc.documentElement().firstChildElement(u"Note"_s); !n.isNull();
         n = n.nextSiblingElement(u"Note"_s))
        notes << n.text();
    // The amount in words is the last note. The fraction is spelled out after the whole part: 1307
    // TL and 99 KR.
    QCOMPARE(notes.last(), u"Yalnız : BinÜçYüzYedi TL-DoksanDokuz KR"_s);
}

void TestUblWriter::textXmlCannotCarryIsRefused()
{
    auto invoice = makeEfSample(u"temel-satis-tl"_s);
    // XML 1.0 does not allow this control character, not even as a character reference, so
    // escaping cannot help. It ends the literal because a hex escape would also swallow any hex
    // digits after it.
    invoice->AliciFirma.Unvani = u"Ege Tur\x01"_s;
    // The error must be an EfError, the type that the other refusals use; an exception of another
    // type fails the test.
    QVERIFY_THROWS_EXCEPTION(EfError, invoice->UblDocument());
}

// Runs the tests without a graphical application, so no display is needed.
QTEST_GUILESS_MAIN(TestUblWriter)
#include "tst_ublwriter.moc"
