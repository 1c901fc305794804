// Reading received UBL-TR invoices and application responses: the official samples, round trips
// through the writer, the mapping's rules, and outside input that is broken or hostile.
#include "efsamples.h"
#include "efvalidation.h"
#include "einvoice/model/teffatura.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/xml/appresponsewriter.h"
#include "einvoice/xml/receivedxml.h"
#include "einvoice/xml/ublreaders.h"
#include "einvoice/xml/xmlpath.h"

#include <QDir>
#include <QDirIterator>
#include <QDomElement>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <functional>

using namespace Qt::StringLiterals;
using namespace vp;
using vp::test::makeEfSample;

namespace {

// Ends the whole run when the file cannot be opened. QVERIFY is no choice here, because it leaves
// with a plain return and this function has to return a value.
QString readText(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file));
    return QString::fromUtf8(f.readAll());
}

// Stops at the first start tag, so the rest of the document is not parsed. The name comes without
// its prefix. A text that breaks off before its first element gives an empty string, and
// officialInvoices_data() then passes the file over.
QString rootName(const QString &file)
{
    QXmlStreamReader reader(readText(file));
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.name().toString();
    }
    return QString();
}

// The sample invoice as the writer gives it, the base the mapping's cases change.
QString writtenSample(const QString &name = u"temel-satis-tl"_s)
{
    return makeEfSample(name)->UblDocument().text();
}

// Replaces every match, and ends the run when there is none: a pattern that no longer fits the
// writer's output would leave the sample unchanged and the case would test nothing. "." does not
// match a line break, so patterns with ".*" count on the writer keeping those elements on one
// line. In the replacement "\\10.25" means group 1 followed by "0.25", because Qt reads two digits
// as a group number only when the pattern has that many groups.
QString replaced(QString text, const QString &pattern, const QString &with)
{
    const QRegularExpression re(pattern);
    if (!re.match(text).hasMatch())
        qFatal("pattern not in sample: %s", qPrintable(pattern));
    return text.replace(re, with);
}

} // namespace

// initTestCase() runs once and init() before each test and each of its rows, so a row starts with
// an empty Actions_EFatura. Reading an invoice leaves a copy there while reading an answer does
// not, and several tests count on that. The tests on official samples skip without the packages;
// the others change documents that the writer has just produced.
class TestUblReaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void officialInvoices_data();
    void officialInvoices();
    void officialCommercialSample();
    void roundTrip_data();
    void roundTrip();
    void mapping_data();
    void mapping();
    void refused_data();
    void refused();
    void copyUnderActions();
    void copyNeedsTheFolder();
    void officialResponses_data();
    void officialResponses();
    void responseMapping_data();
    void responseMapping();
    void writtenResponseReadsBack();

private:
    QString actions() const { return m_folder.path() + u"/Actions_EFatura"_s; }

    QTemporaryDir m_folder;
    QTemporaryDir m_packages;
    bool m_havePackages = false;
};

void TestUblReaders::initTestCase()
{
    QVERIFY(m_folder.isValid());
    setEfProgramFolder(m_folder.path() + u'/');
    const QString gib = vp::test::validationFolder() + u"/gib/"_s;
    QString why;
    // The chain stops at the first step that fails, so the flag is true when both archives have
    // been unpacked. A missing package does not fail the run: the tests that need it look at the
    // flag and skip.
    m_havePackages = QFileInfo::exists(gib + u"UBL-TR1.2.1_Paketi.zip"_s)
        && vp::test::unzipAll(
            gib + u"UBL-TR1.2.1_Paketi.zip"_s, m_packages.path() + u"/ubl"_s, &why)
        && vp::test::unzipAll(
            gib + u"e-FaturaPaketi-20231228.zip"_s, m_packages.path() + u"/ef"_s, &why);
}

void TestUblReaders::init()
{
    // refused() and officialResponses() expect the folder to be empty and copyUnderActions()
    // expects a single file, so leftovers of an earlier row would spoil them. It is made again at
    // once because ReadUblInvoice() fails without it.
    QDir(actions()).removeRecursively();
    QVERIFY(QDir().mkpath(actions()));
}

void TestUblReaders::officialInvoices_data()
{
    QTest::addColumn<QString>("file");
    if (!m_havePackages)
        QSKIP("the official packages are not beside the checkout");
    QDirIterator it(m_packages.path(), { u"*.xml"_s }, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext()) {
        const QString file = it.next();
        // The packages also hold other XML, such as application responses, so invoices are picked
        // by their root element and not by file name. The sort below gives the rows a stable
        // order, which QDirIterator does not promise.
        if (rootName(file) == u"Invoice")
            files.append(file);
    }
    files.sort();
    // Without a lower limit, a search that finds no files would leave the test with nothing to
    // check.
    QVERIFY(files.size() >= 20);
    for (const QString &file : files)
        QTest::newRow(qPrintable(QFileInfo(file).fileName())) << file;
}

// Every official invoice is read; number, lines and payable amount agree with the document.
void TestUblReaders::officialInvoices()
{
    QFETCH(QString, file);
    const QString text = readText(file);
    const auto inv = ReadUblInvoice(text);
    QDomDocument doc;
    // The expected values come from a second parse that does not go through the reader. Namespace
    // processing is switched on so that elements can be looked up without the prefix a document
    // happens to use.
    QVERIFY(doc.setContent(text, true));
    const QDomElement root = doc.documentElement();
    QCOMPARE(inv->EFaturaNo, xmlTextAt(root, u"ID"_s));
    QCOMPARE(inv->UUID(), xmlTextAt(root, u"UUID"_s).remove(u'{').remove(u'}'));
    int lines = 0;
    for (QDomElement e = root.firstChildElement(u"InvoiceLine"_s); !e.isNull();
         e = e.nextSiblingElement(u"InvoiceLine"_s))
        ++lines;
    QCOMPARE(inv->FaturaDetaylari().size(), lines);
    QCOMPARE(inv->GenelToplam, xmlTextAt(root, u"LegalMonetaryTotal/PayableAmount"_s).toDouble());
    QVERIFY(!inv->GonderenFirma.VergiNosu().isEmpty());
    // A style sheet that comes with the invoice is kept as its text.
    static const QRegularExpression sheet(
        u"filename=\"[^\"]*\\.xslt\""_s, QRegularExpression::CaseInsensitiveOption);
    // A sheet that has content must begin with '<', so no byte-order mark may be left in front of
    // it. One sample is held to its "<?xml" declaration, which shows that the declaration is kept.
    // Without an attachment named .xslt the field stays empty.
    if (text.contains(sheet)) {
        // Some samples name a style sheet and leave its content empty.
        QVERIFY(inv->XSLT.isEmpty() || inv->XSLT.startsWith(u'<'));
        QVERIFY(inv->XSLT.isEmpty() || inv->XSLT.contains(u"stylesheet"));
        if (QFileInfo(file).fileName() == u"2_TICARI_FATURA.xml")
            QVERIFY2(inv->XSLT.startsWith(u"<?xml"), qPrintable(inv->XSLT.left(40)));
    } else {
        QVERIFY(inv->XSLT.isEmpty());
    }
    QVERIFY(QFileInfo::exists(actions() + u"/Fatura_"_s + inv->EFaturaNo + u'_'
        + inv->Tarih.date().toString(u"yyyyMMdd"_s) + u".xml"_s));
}

// Holds one official sample to literal values, among them type, currency and both tax numbers,
// which officialInvoices() does not compare with the document.
void TestUblReaders::officialCommercialSample()
{
    if (!m_havePackages)
        QSKIP("the official packages are not beside the checkout");
    QDirIterator it(m_packages.path(), { u"TicariFaturaOrnegi.xml"_s }, QDir::Files,
        QDirIterator::Subdirectories);
    QVERIFY(it.hasNext());
    const auto inv = ReadUblInvoice(readText(it.next()));
    QCOMPARE(inv->FaturaTuru, TEFFaturaTur::TICARIFATURA);
    QCOMPARE(inv->FaturaTipi, TEFFaturaTip::ALIS);
    QCOMPARE(inv->EFaturaNo, u"GIB2009000000011"_s);
    QCOMPARE(inv->EntRefNo, u"F47AC10B-58CC-4372-A567-0E02B2C3D479"_s);
    QCOMPARE(inv->Doviz, TEFDovizCins::TRL);
    QCOMPARE(inv->GonderenFirma.VergiNosu(), u"1288331521"_s);
    QCOMPARE(inv->AliciFirma.VergiNosu(), u"9205121120"_s);
    QCOMPARE(inv->FaturaDetaylari().size(), 8);
    QCOMPARE(inv->GenelToplam, 29755.47);
    QVERIFY(!inv->KdvDetay().isEmpty());
    QCOMPARE(inv->KdvDetay().first().Kodu, u"0015"_s);
}

void TestUblReaders::roundTrip_data()
{
    QTest::addColumn<QString>("sample");
    for (const QString &name : vp::test::efSampleNames())
        QTest::newRow(qPrintable(name)) << name;
}

// What the writer puts into a document comes back: the reader sees it from the buyer's side.
void TestUblReaders::roundTrip()
{
    QFETCH(QString, sample);
    const auto out = makeEfSample(sample);
    const auto in = ReadUblInvoice(out->UblDocument(true, true).text());

    QCOMPARE(in->EFaturaNo, out->EFaturaNo);
    QCOMPARE(in->UUID(), out->UUID());
    QCOMPARE(in->EntRefNo, out->UUID());
    QCOMPARE(in->Tarih.date(), out->Tarih.date());
    QCOMPARE(in->FaturaTuru, out->FaturaTuru);
    QCOMPARE(in->Doviz, out->Doviz);
    // The type changes with the side: SATIS comes back as ALIS, TEVKIFAT and IHRACKAYITLI both as
    // SATIS, and the others stay as they are. As two types end up as one, the type the seller
    // wrote cannot be recovered from the invoice that was read.
    const TEFFaturaTip expectedType = out->FaturaTipi == TEFFaturaTip::SATIS ? TEFFaturaTip::ALIS
        : out->FaturaTipi == TEFFaturaTip::TEVKIFAT || out->FaturaTipi == TEFFaturaTip::IHRACKAYITLI
        ? TEFFaturaTip::SATIS
        : out->FaturaTipi;
    QCOMPARE(in->FaturaTipi, expectedType);
    // A due date counts from 2001 on. An invalid one, or one up to the end of 2000, has to come
    // back as no date at all. Both sides turn into a null QDate then, so one comparison covers
    // both situations.
    QCOMPARE(in->Vade.isValid() ? in->Vade.date() : QDate(),
        out->Vade.isValid() && out->Vade.date().year() > 2000 ? out->Vade.date() : QDate());
    QCOMPARE(in->SiparisNo, out->SiparisNo.trimmed().isEmpty() ? QString() : out->SiparisNo);

    for (const auto &[read, written] : { std::pair { &in->GonderenFirma, &out->GonderenFirma },
             std::pair { &in->AliciFirma, &out->AliciFirma } }) {
        QCOMPARE(read->VergiNosu(), written->VergiNosu());
        // A one-word person title is written as both first and family name.
        const bool oneWordPerson
            = read->VergiNosu().size() == 11 && !written->Unvani.trimmed().contains(u' ');
        // The reader joins first and family name with one space, so "Ayşe Kaya" comes back as it
        // was and the single word "Ayşe" as "Ayşe Ayşe". simplified() evens out spacing that
        // splitting and joining do not keep.
        QCOMPARE(read->Unvani.simplified(),
            oneWordPerson ? written->Unvani.trimmed() + u' ' + written->Unvani.trimmed()
                          : written->Unvani.simplified());
        QCOMPARE(read->Cadde, written->Cadde);
        QCOMPARE(read->Ilce, written->Ilce);
        QCOMPARE(read->Sehir, written->Sehir);
        QCOMPARE(read->Ulke, written->Ulke);
        QCOMPARE(read->VergiDairesi, written->VergiDairesi);
        QCOMPARE(read->EMail, written->EMail);
        QCOMPARE(read->WebAdres, written->WebAdres);
    }
    QCOMPARE(in->GonderenFirma.MersisNo, out->GonderenFirma.MersisNo);
    QCOMPARE(in->GonderenFirma.TicaretSicilNo, out->GonderenFirma.TicaretSicilNo);

    // The document's totals have two decimals, so out's value is rounded first: 1234.567 becomes
    // 1234.57. The line amounts below are compared unrounded, so a new sample needs line values
    // that the document can hold exactly.
    QCOMPARE(in->Toplam, std::round(out->Toplam * 100) / 100);
    QCOMPARE(in->GenelToplam, std::round(out->GenelToplam * 100) / 100);
    QCOMPARE(in->FaturaDetaylari().size(), out->FaturaDetaylari().size());
    for (qsizetype i = 0; i < out->FaturaDetaylari().size(); ++i) {
        const TEFFaturaDetay &r = in->FaturaDetaylari().at(i);
        const TEFFaturaDetay &w = out->FaturaDetaylari().at(i);
        QCOMPARE(r.UrunAdi, w.UrunAdi);
        QCOMPARE(r.Adet, w.Adet);
        QCOMPARE(r.BirimKodu(), w.BirimKodu());
        QCOMPARE(r.BirimFiyat, w.BirimFiyat);
        QCOMPARE(r.AraToplam, w.AraToplam);
        QCOMPARE(r.KdvOran, w.KdvOran);
        QCOMPARE(r.KdvTutar, w.KdvTutar);
    }
    const TEF_ArrayOfKdvDetay written = out->KdvDetay();
    const TEF_ArrayOfKdvDetay read = in->KdvDetay();
    qsizetype vat = 0;
    // Entries with a withholding are passed over, and the rest must match the read list in the
    // same order; vat is the position in that list. For VAT, withholding, VAT the pairs are 0 with
    // 0 and 2 with 1. The check against size() keeps at() inside the list, and the comparison
    // after the loop finds surplus entries.
    for (const TEFKdvDetay &entry : written) {
        if (entry.Tevkifat != 0)
            continue;
        QVERIFY(vat < read.size());
        QCOMPARE(read.at(vat).Kodu, entry.Kodu);
        QCOMPARE(read.at(vat).KdvOran, entry.KdvOran);
        QCOMPARE(read.at(vat).Tutar, entry.Tutar);
        QCOMPARE(read.at(vat).SiraNo, entry.SiraNo);
        ++vat;
    }
    QCOMPARE(read.size(), vat);
}

// xml is a function so that the sample is built and changed when its row runs, not when the list
// is created. A QCOMPARE that fails inside check returns from the lambda alone, so mapping() must
// not do anything after the call that relies on its success.
struct ReaderCase
{
    const char *name;
    std::function<QString()> xml;
    std::function<void(const TEFFatura &)> check;
};

static const QList<ReaderCase> &readerCases()
{
    static const QList<ReaderCase> list {
        { "SATIS is read as ALIS",
            [] {
                return replaced(writtenSample(), u"<cbc:InvoiceTypeCode>[A-Z]*<"_s,
                    u"<cbc:InvoiceTypeCode>SATIS<"_s);
            },
            [](const TEFFatura &f) { QCOMPARE(f.FaturaTipi, TEFFaturaTip::ALIS); } },
        { "TEVKIFAT is read as SATIS",
            [] {
                return replaced(writtenSample(), u"<cbc:InvoiceTypeCode>[A-Z]*<"_s,
                    u"<cbc:InvoiceTypeCode>TEVKIFAT<"_s);
            },
            [](const TEFFatura &f) { QCOMPARE(f.FaturaTipi, TEFFaturaTip::SATIS); } },
        { "unknown profile is a basic invoice",
            [] {
                // An unknown profile falls back to TEMELFATURA without an error, whereas a
                // document with no ProfileID at all is refused in refused_data().
                return replaced(
                    writtenSample(), u"<cbc:ProfileID>[A-Z]*<"_s, u"<cbc:ProfileID>IHRACAT<"_s);
            },
            [](const TEFFatura &f) { QCOMPARE(f.FaturaTuru, TEFFaturaTur::TEMELFATURA); } },
        { "profile in lower case",
            [] {
                return replaced(writtenSample(), u"<cbc:ProfileID>[A-Z]*<"_s,
                    u"<cbc:ProfileID>ticarifatura<"_s);
            },
            [](const TEFFatura &f) { QCOMPARE(f.FaturaTuru, TEFFaturaTur::TICARIFATURA); } },
        { "supplier identifications fill their fields", [] { return writtenSample(); },
            [](const TEFFatura &f) {
                QCOMPARE(f.GonderenFirma.VergiNosu(), u"1234567890"_s);
                QCOMPARE(f.GonderenFirma.MersisNo, u"0123456789000015"_s);
                QCOMPARE(f.GonderenFirma.TicaretSicilNo, u"123456"_s);
                QVERIFY(f.GonderenFirma.FirmaOzelListesi.isEmpty());
            } },
        { "customer takes its first VKN or TCKN",
            [] {
                // The new identifications go in front of the sample's own number, 9876543210.
                // MUSTERINO 77 and the 55 without a scheme are passed over, the TCKN 11111111111
                // is taken, and the number that follows later does not replace it.
                return replaced(writtenSample(),
                    u"(<cac:AccountingCustomerParty><cac:Party><cbc:WebsiteURI>[^<]*</cbc:WebsiteURI>)"_s,
                    u"\\1<cac:PartyIdentification><cbc:ID schemeID=\"MUSTERINO\">77</cbc:ID>"
                    "</cac:PartyIdentification><cac:PartyIdentification><cbc:ID>55</cbc:ID>"
                    "</cac:PartyIdentification><cac:PartyIdentification><cbc:ID "
                    "schemeID=\"TCKN\">11111111111</cbc:ID></cac:PartyIdentification>"_s);
            },
            [](const TEFFatura &f) { QCOMPARE(f.AliciFirma.VergiNosu(), u"11111111111"_s); } },
        { "person supplier is named by first and family name",
            [] {
                // The number first becomes an 11-digit TCKN, then a Person is added at the end of
                // the supplier's party. The lazy ".*?" stops at the supplier's own "</cac:Party>";
                // a greedy one would run on to the customer's.
                QString xml = replaced(writtenSample(), u"schemeID=\"VKN\">1234567890<"_s,
                    u"schemeID=\"TCKN\">12345678901<"_s);
                return replaced(xml,
                    u"(<cac:AccountingSupplierParty><cac:Party>.*?)(</cac:Party>)"_s,
                    u"\\1<cac:Person><cbc:FirstName>Ayşe</cbc:FirstName><cbc:FamilyName>Kaya"
                    "</cbc:FamilyName></cac:Person>\\2"_s);
            },
            [](const TEFFatura &f) { QCOMPARE(f.GonderenFirma.Unvani, u"Ayşe Kaya"_s); } },
        { "charge keeps the discount rate at 0",
            [] {
                // Makes the first line's discount a charge and gives it the factor 0.25. The rate
                // has to stay 0: a charge taken for a discount would give 25, as in the next case,
                // and lower the price instead of raising it.
                QString xml = replaced(writtenSample(),
                    u"(<cac:InvoiceLine>.*?<cac:AllowanceCharge><cbc:ChargeIndicator>)false"_s,
                    u"\\1true"_s);
                return replaced(xml, u"(<cbc:MultiplierFactorNumeric>)[^<]*"_s, u"\\10.25"_s);
            },
            [](const TEFFatura &f) { QCOMPARE(f.FaturaDetaylari().first().IndirimOran, 0.0); } },
        { "allowance gives the discount rate in percent",
            [] {
                return replaced(
                    writtenSample(), u"(<cbc:MultiplierFactorNumeric>)[^<]*"_s, u"\\10.25"_s);
            },
            [](const TEFFatura &f) { QCOMPARE(f.FaturaDetaylari().first().IndirimOran, 25.0); } },
        { "style sheet loses its byte-order mark",
            [] {
                // The sheet starts with the UTF-8 byte-order mark and ends in a line break, and
                // the expected text has neither. The upper-case "X.XSLT" shows that the file
                // name's ending is recognised regardless of case.
                const QByteArray sheet = "\xEF\xBB\xBF<xsl:stylesheet version=\"1.0\"/>\r\n";
                return replaced(writtenSample(), u"(<cac:Signature>)"_s,
                    u"<cac:AdditionalDocumentReference><cbc:ID>1</cbc:ID><cbc:IssueDate>"
                    "2024-01-01</cbc:IssueDate><cac:Attachment><cbc:EmbeddedDocumentBinaryObject "
                    "filename=\"X.XSLT\">"_s
                        + QString::fromLatin1(sheet.toBase64())
                        + u"</cbc:EmbeddedDocumentBinaryObject></cac:Attachment>"
                          "</cac:AdditionalDocumentReference>\\1"_s);
            },
            [](const TEFFatura &f) { QCOMPARE(f.XSLT, u"<xsl:stylesheet version=\"1.0\"/>"_s); } },
        { "due date in another form is no due date",
            [] {
                // A due date that cannot be read leaves Vade invalid and the invoice is still
                // accepted. The same notation in IssueDate makes refused_data() expect a refusal.
                return replaced(writtenSample(u"ticari-satis-usd"_s),
                    u"(<cac:AllowanceCharge><cbc:ChargeIndicator>false</cbc:ChargeIndicator><cbc:Amount)"_s,
                    u"<cac:PaymentMeans><cbc:PaymentMeansCode>1</cbc:PaymentMeansCode>"
                    "<cbc:PaymentDueDate>31.12.2024</cbc:PaymentDueDate></cac:PaymentMeans>\\1"_s);
            },
            [](const TEFFatura &f) { QVERIFY(!f.Vade.isValid()); } },
        { "TRY is the lira, other currencies by name",
            [] {
                return replaced(
                    writtenSample(), u"(<cbc:DocumentCurrencyCode[^>]*>)[^<]*"_s, u"\\1EUR"_s);
            },
            [](const TEFFatura &f) { QCOMPARE(f.Doviz, TEFDovizCins::EUR); } },
        { "unknown unit is no valid unit",
            [] {
                // An unknown unit does not stop the reading. Birim becomes -1 while BirimKodu()
                // still answers NIU, so code that needs to know whether the unit was recognised
                // has to look at Birim and not at the code.
                return replaced(writtenSample(), u"unitCode=\"[^\"]*\""_s, u"unitCode=\"QQQ\""_s);
            },
            [](const TEFFatura &f) {
                QCOMPARE(f.FaturaDetaylari().first().BirimKodu(), u"NIU"_s);
                QCOMPARE(int(f.FaturaDetaylari().first().Birim), -1);
            } },
        { "empty total leaves the total as it was",
            [] {
                // An empty net amount raises no error and NetToplam stays 0. Indirim is what lies
                // between Toplam and the net amount, so with a net of 0 it equals the whole of
                // Toplam. An empty InvoicedQuantity, by contrast, is refused.
                return replaced(writtenSample(),
                    u"<cbc:TaxExclusiveAmount currencyID=\"TRY\">[^<]*<"_s,
                    u"<cbc:TaxExclusiveAmount currencyID=\"TRY\"><"_s);
            },
            [](const TEFFatura &f) {
                QCOMPARE(f.NetToplam, 0.0);
                QCOMPARE(f.Indirim, f.Toplam);
            } },
        { "sequence number in decimal notation is rounded down",
            [] {
                return replaced(
                    writtenSample(), u"(<cbc:CalculationSequenceNumeric>)[^<]*"_s, u"\\13.9"_s);
            },
            [](const TEFFatura &f) { QCOMPARE(f.KdvDetay().first().SiraNo, 3); } },
        { "sequence number that is no number is 0",
            [] {
                // Text that is no number gives 0 here and the invoice is still read, while
                // LineCountNumeric with such a text is refused.
                return replaced(
                    writtenSample(), u"(<cbc:CalculationSequenceNumeric>)[^<]*"_s, u"\\1bir"_s);
            },
            [](const TEFFatura &f) { QCOMPARE(f.KdvDetay().first().SiraNo, 0); } },
        { "other prefixes",
            [] {
                // The same document with the prefixes of another writer: a, b and an explicit
                // one for the document's own namespace.
                QString xml = writtenSample();
                // The declarations need replacements of their own: in "xmlns:cac=" no colon
                // follows the prefix, so "cac:" does not match there. Elements have to be found by
                // namespace and local name, as a reader that looked for the usual prefixes would
                // find nothing in this document.
                xml.replace(u"xmlns=\""_s, u"xmlns:i=\""_s)
                    .replace(u"<Invoice "_s, u"<i:Invoice "_s)
                    .replace(u"</Invoice>"_s, u"</i:Invoice>"_s)
                    .replace(u"cac:"_s, u"a:"_s)
                    .replace(u"cbc:"_s, u"b:"_s)
                    .replace(u"xmlns:cac="_s, u"xmlns:a="_s)
                    .replace(u"xmlns:cbc="_s, u"xmlns:b="_s);
                return xml;
            },
            [](const TEFFatura &f) {
                QCOMPARE(f.EFaturaNo, makeEfSample(u"temel-satis-tl"_s)->EFaturaNo);
                QCOMPARE(f.FaturaDetaylari().size(), 2);
                QCOMPARE(f.FaturaDetaylari().last().UrunAdi, u"Havlu kiralama"_s);
                QCOMPARE(f.GonderenFirma.MersisNo, u"0123456789000015"_s);
                QCOMPARE(f.AliciFirma.VergiNosu(), u"9876543210"_s);
                QCOMPARE(f.GenelToplam, 1308.0);
            } },
        { "comment between two lines",
            [] {
                // A comment and a line break now stand between the two lines. Code that stepped to
                // the next node instead of the next element would lose the second line.
                return replaced(writtenSample(), u"</cac:InvoiceLine><cac:InvoiceLine>"_s,
                    u"</cac:InvoiceLine><!-- ikinci satır -->\n<cac:InvoiceLine>"_s);
            },
            [](const TEFFatura &f) {
                QCOMPARE(f.FaturaDetaylari().size(), 2);
                QCOMPARE(f.FaturaDetaylari().last().UrunAdi, u"Havlu kiralama"_s);
            } },
        { "element of another namespace is not taken for a UBL one",
            [] {
                // The foreign ID is put right before CopyIndicator, behind the invoice's own ID.
                // It has the same local name in another namespace; a reader that went by the name
                // alone could take "X" for the invoice number.
                return replaced(writtenSample(), u"(<cbc:CopyIndicator>)"_s,
                    u"<o:ID xmlns:o=\"urn:example:other\">X</o:ID>\\1"_s);
            },
            [](const TEFFatura &f) {
                QCOMPARE(f.EFaturaNo, makeEfSample(u"temel-satis-tl"_s)->EFaturaNo);
            } },
    };
    return list;
}

void TestUblReaders::mapping_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < readerCases().size(); ++i)
        QTest::newRow(readerCases().at(i).name) << i;
}

void TestUblReaders::mapping()
{
    QFETCH(int, index);
    const ReaderCase &c = readerCases().at(index);
    const auto inv = ReadUblInvoice(c.xml());
    c.check(*inv);
}

void TestUblReaders::refused_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("message");
    const QString base = writtenSample();
    for (const char *name :
        { "ProfileID", "UUID", "DocumentCurrencyCode", "ID", "IssueDate", "InvoiceTypeCode" }) {
        const QString element = QString::fromLatin1(name);
        // Removes every element of that name, nested ones included, so that the ID of a party, for
        // example, cannot stand in for the missing invoice number. "[ >]" fits the element with
        // and without attributes and keeps longer names with the same beginning out of the match.
        QTest::newRow(qPrintable(u"without "_s + element))
            << replaced(base, u"<cbc:%1[ >][^<]*</cbc:%1>"_s.arg(element), QString())
            << u"%1 bilgisi yok"_s.arg(element);
    }
    QTest::newRow("amount not a number")
        << replaced(base, u"(<cbc:PayableAmount[^>]*>)[^<]*"_s, u"\\1 12,50"_s) << u"sayı değil"_s;
    QTest::newRow("amount infinite")
        << replaced(base, u"(<cbc:PayableAmount[^>]*>)[^<]*"_s, u"\\1inf"_s) << u"sayı değil"_s;
    QTest::newRow("quantity empty")
        << replaced(base, u"(<cbc:InvoicedQuantity[^>]*>)[^<]*"_s, u"\\1"_s) << u"sayı değil"_s;
    QTest::newRow("issue date in another form")
        << replaced(base, u"(<cbc:IssueDate>)[^<]*"_s, u"\\101.02.2024"_s) << u"tarih değil"_s;
    QTest::newRow("order date wrong") << replaced(writtenSample(),
        u"(<cac:OrderReference><cbc:ID>[^<]*</cbc:ID><cbc:IssueDate>)[^<]*"_s, u"\\1dün"_s)
                                      << u"tarih değil"_s;
    for (int cut : { 1, 100, 1000, 3000 })
        QTest::newRow(qPrintable(u"truncated at %1"_s.arg(cut)))
            << base.first(cut) << u"okunamadı"_s;
    QTest::newRow("empty") << QString() << u"okunamadı"_s;
    QTest::newRow("not XML") << u"PK\x03\x04 zip bytes"_s << u"okunamadı"_s;
    QTest::newRow("two roots") << base + base << u"okunamadı"_s;
    QTest::newRow("external entity")
        << u"<?xml version=\"1.0\"?><!DOCTYPE Invoice [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"_s
            + replaced(base, u"(<cbc:ID>)[^<]*"_s, u"\\1&x;"_s)
        << u"DOCTYPE"_s;
    QString laughs = u"<?xml version=\"1.0\"?><!DOCTYPE Invoice [<!ENTITY a \"aaaaaaaaaa\">"_s;
    // Each entity repeats the one before it ten times: a has 10 characters, b has 100, and j, the
    // last, has 10 to the power of 10. Expanding it would take ten billion characters, so the
    // refusal has to come from the DOCTYPE itself, before anything is expanded.
    for (int i = 1; i < 10; ++i)
        laughs += u"<!ENTITY %1 \"&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;\">"_s.arg(
            QChar(u'a' + i), QChar(u'a' + i - 1));
    laughs += u"]><Invoice><cbc:ID xmlns:cbc=\"urn:x\">&j;</cbc:ID></Invoice>"_s;
    QTest::newRow("entity expansion") << laughs << u"DOCTYPE"_s;
    // The text is well-formed, but code that descends into it by recursion could run out of stack.
    // A limit on the depth turns that into an EfError.
    QTest::newRow("deep nesting") << u"<a>"_s.repeated(100000) + u"</a>"_s.repeated(100000)
                                  << u"derin"_s;
    QTest::newRow("undeclared prefix")
        << u"<Invoice><cbc:ProfileID>TEMELFATURA</cbc:ProfileID></Invoice>"_s << u"okunamadı"_s;
    // The root is still called Invoice and has lost its namespace. The pattern fits the default
    // declaration alone, since the prefixed ones read "xmlns:cbc=" and the like.
    QTest::newRow("invoice in no namespace")
        << replaced(base, u"xmlns=\"[^\"]*\""_s, QString()) << u"kök öğesi Invoice"_s;
    QTest::newRow("answer given as invoice")
        << BuildApplicationResponse(*vp::test::makeEfAnsweredSample(TEFUygulamaYaniti::KABUL))
               .text()
        << u"kök öğesi Invoice"_s;
    QTest::newRow("unknown currency") << replaced(base, u"(<cbc:DocumentCurrencyCode[^>]*>)[^<]*"_s,
        u"\\1XYZ"_s) << u"para birimi tanınmıyor: \"XYZ\""_s;
    QTest::newRow("empty currency") << replaced(base, u"(<cbc:DocumentCurrencyCode[^>]*>)[^<]*"_s,
        u"\\1"_s) << u"para birimi tanınmıyor"_s;
    // The greedy ".*" runs from the second line to the last closing tag, so one line is left while
    // LineCountNumeric still says 2. The disagreement is what stops the reading; without that
    // check the invoice would be accepted with a line missing.
    QTest::newRow("a line lost") << replaced(
        base, u"(</cac:InvoiceLine>)<cac:InvoiceLine>.*</cac:InvoiceLine>"_s, u"\\1"_s)
                                 << u"LineCountNumeric \"2\", okunan satır 1"_s;
    QTest::newRow("no lines") << replaced(base, u"<cac:InvoiceLine>.*</cac:InvoiceLine>"_s,
        QString()) << u"okunan satır 0"_s;
    QTest::newRow("line count not a number")
        << replaced(base, u"(<cbc:LineCountNumeric>)[^<]*"_s, u"\\1iki"_s) << u"sayı değil"_s;
    QString attributes;
    // "<=" makes one attribute more than the limit, the smallest number that must be refused. The
    // names a0, a1 and so on differ because a repeated attribute would already make the document
    // malformed.
    for (int i = 0; i <= kReceivedXmlMaxAttributes; ++i)
        attributes += u" a%1=\"1\""_s.arg(i);
    QTest::newRow("many attributes")
        << replaced(base, u"<cbc:Note>"_s, u"<cbc:Note"_s + attributes + u'>') << u"nitelik"_s;
    QTest::newRow("many elements") << replaced(
        base, u"</Invoice>"_s, u"<x/>"_s.repeated(kReceivedXmlMaxElements) + u"</Invoice>"_s)
                                   << u"öğe olabilir"_s;
    // Blanks after the root keep the document well-formed, so its size is the one thing wrong with
    // it: it exceeds the limit by the length of base.
    QTest::newRow("large size") << base + QString(kReceivedXmlMaxSize, u' ') << u"çok büyük"_s;
}

// A document that cannot be read as a whole gives no invoice and leaves no copy behind.
void TestUblReaders::refused()
{
    QFETCH(QString, xml);
    QFETCH(QString, message);
    try {
        ReadUblInvoice(xml);
        QFAIL("the document was read");
    } catch (const EfError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    QVERIFY(QDir(actions()).isEmpty());
}

void TestUblReaders::copyUnderActions()
{
    const QString xml = writtenSample();
    const auto inv = ReadUblInvoice(xml);
    // The name is made of the invoice number and the issue date, so a second read of the same
    // invoice meets the same file. The copy holds the text as it was received.
    const QString file = actions() + u"/Fatura_"_s + inv->EFaturaNo + u'_'
        + inv->Tarih.date().toString(u"yyyyMMdd"_s) + u".xml"_s;
    QCOMPARE(readText(file), xml);
    // A second read replaces the copy.
    ReadUblInvoice(xml);
    QCOMPARE(QDir(actions()).entryList(QDir::Files).size(), 1);

    // A received number never leads the copy out of the folder.
    const QString hostile = replaced(
        xml, u"(<cbc:ID>)[^<]*(</cbc:ID><cbc:CopyIndicator>)"_s, u"\\1../../Fatura/x\\2"_s);
    const auto other = ReadUblInvoice(hostile);
    QCOMPARE(other->EFaturaNo, u"../../Fatura/x"_s);
    QVERIFY(QFileInfo::exists(actions() + u"/Fatura_______Fatura_x_"_s
        + inv->Tarih.date().toString(u"yyyyMMdd"_s) + u".xml"_s));
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files).size(), 0);
}

void TestUblReaders::copyNeedsTheFolder()
{
    QVERIFY(QDir(actions()).removeRecursively());
    // BuildSimpleResponseXml() creates this folder when it is missing, but ReadUblInvoice() does
    // not. A document without faults then ends in an EfError and the caller gets no invoice.
    QVERIFY_THROWS_EXCEPTION(EfError, ReadUblInvoice(writtenSample()));
}

void TestUblReaders::officialResponses_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("code");
    if (!m_havePackages)
        QSKIP("the official packages are not beside the checkout");
    const QList<std::pair<QString, TEFUygulamaYaniti>> files {
        { u"KabulUygulamaYanitiOrnegi.xml"_s, TEFUygulamaYaniti::KABUL },
        { u"RedUygulamaYanitiOrnegi.xml"_s, TEFUygulamaYaniti::RET },
        { u"IadeUygulamaYanitiOrnegi.xml"_s, TEFUygulamaYaniti::IADE },
        { u"2_UYGULAMA_YANITI_KABUL.xml"_s, TEFUygulamaYaniti::KABUL },
        { u"3_UYGULAMA_YANITI_RED.xml"_s, TEFUygulamaYaniti::RET },
    };
    for (const auto &[name, code] : files) {
        QDirIterator it(m_packages.path(), { name }, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(it.hasNext(), qPrintable(name));
        QTest::newRow(qPrintable(name)) << it.next() << int(code);
    }
}

void TestUblReaders::officialResponses()
{
    QFETCH(QString, file);
    QFETCH(int, code);
    const QString text = readText(file);
    const TEFUygulamaYanit answer = ReadApplicationResponse(text);
    QDomDocument doc;
    QVERIFY(doc.setContent(text, true));
    const QDomElement root = doc.documentElement();
    QCOMPARE(int(answer.YanitKodu), code);
    QCOMPARE(answer.UygulamaYanitiNo, xmlTextAt(root, u"ID"_s));
    QCOMPARE(answer.UygulamaYanitiUUID, xmlTextAt(root, u"UUID"_s));
    QCOMPARE(answer.YanitTarihi.date(),
        QDate::fromString(xmlTextAt(root, u"IssueDate"_s), u"yyyy-MM-dd"_s));
    QCOMPARE(
        answer.UygulamaYanitiAciklama, xmlTextAt(root, u"DocumentResponse/Response/Description"_s));
    QVERIFY(QDir(actions()).isEmpty());
}

void TestUblReaders::responseMapping_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("note");
    const QString ns
        = u"xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:ApplicationResponse-2\" "
          "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\" "
          "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\""_s;
    // One arg() call fills in the four values together, so a '%' inside a value is not taken for a
    // placeholder. An empty code, date or time leaves its element in place without content. Of the
    // two notes the first, "ilk", is the one that is kept.
    const auto doc = [ns](const QString &code, const QString &date, const QString &time) {
        return u"<ApplicationResponse %1><cbc:ID>Y1</cbc:ID><cbc:IssueDate>%3</cbc:IssueDate>"
               "<cbc:IssueTime>%4</cbc:IssueTime><cbc:Note>ilk</cbc:Note><cbc:Note>ikinci</"
               "cbc:Note>"
               "<cac:DocumentResponse><cac:Response><cbc:ResponseCode>%2</cbc:ResponseCode>"
               "</cac:Response></cac:DocumentResponse></ApplicationResponse>"_s.arg(
                   ns, code, date, time);
    };
    const QDateTime at(QDate(2024, 3, 1), QTime(9, 30, 5));
    QTest::newRow("KABUL") << doc(u"KABUL"_s, u"2024-03-01"_s, u"09:30:05"_s)
                           << int(TEFUygulamaYaniti::KABUL) << at << u"ilk"_s;
    QTest::newRow("RED is RET") << doc(u"RED"_s, u"2024-03-01"_s, u"09:30:05"_s)
                                << int(TEFUygulamaYaniti::RET) << at << u"ilk"_s;
    QTest::newRow("IADE") << doc(u"IADE"_s, u"2024-03-01"_s, u"09:30:05"_s)
                          << int(TEFUygulamaYaniti::IADE) << at << u"ilk"_s;
    // The document's word for a rejection is RED. RET, the name in the enum, is an unknown code
    // there, and an unknown code gives CEVAPSIZ instead of an error. An empty or blank code is
    // refused further down.
    QTest::newRow("other code is no answer") << doc(u"RET"_s, u"2024-03-01"_s, u"09:30:05"_s)
                                             << int(TEFUygulamaYaniti::CEVAPSIZ) << at << u"ilk"_s;
    // An empty time means midnight of the given day, and an empty date together with an empty time
    // gives an invalid moment. Content in the wrong form is refused, as the rows below show.
    QTest::newRow("without time") << doc(u"KABUL"_s, u"2024-03-01"_s, QString())
                                  << int(TEFUygulamaYaniti::KABUL)
                                  << QDateTime(QDate(2024, 3, 1), QTime(0, 0)) << u"ilk"_s;
    QTest::newRow("without date and time")
        << doc(u"KABUL"_s, QString(), QString()) << int(TEFUygulamaYaniti::KABUL) << QDateTime()
        << u"ilk"_s;
    QTest::newRow("time with a zone is refused")
        << doc(u"KABUL"_s, u"2024-03-01"_s, u"09:30:05+03:00"_s) << -1 << QDateTime() << QString();
    QTest::newRow("date in another form is refused")
        << doc(u"KABUL"_s, u"01.03.2024"_s, u"09:30:05"_s) << -1 << QDateTime() << QString();
    QTest::newRow("truncated") << doc(u"KABUL"_s, u"2024-03-01"_s, u"09:30:05"_s).first(150) << -1
                               << QDateTime() << QString();
    QTest::newRow("without a response code is refused")
        << doc(QString(), u"2024-03-01"_s, u"09:30:05"_s) << -1 << QDateTime() << QString();
    QTest::newRow("blank response code is refused")
        << doc(u" "_s, u"2024-03-01"_s, u"09:30:05"_s) << -1 << QDateTime() << QString();
    // Renames the root and keeps its namespace, while the next row keeps the name and changes the
    // namespace. The reader has to check both to refuse both.
    QTest::newRow("other root is refused")
        << doc(u"KABUL"_s, u"2024-03-01"_s, u"09:30:05"_s)
               .replace(u"ApplicationResponse>"_s, u"Invoice>"_s)
               .replace(u"<ApplicationResponse "_s, u"<Invoice "_s)
        << -1 << QDateTime() << QString();
    QTest::newRow("answer in the invoice namespace is refused")
        << doc(u"KABUL"_s, u"2024-03-01"_s, u"09:30:05"_s)
               .replace(u"xsd:ApplicationResponse-2"_s, u"xsd:Invoice-2"_s)
        << -1 << QDateTime() << QString();
    QTest::newRow("entity") << u"<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>"_s
            + doc(u"&e;"_s, u"2024-03-01"_s, u"09:30:05"_s)
                            << -1 << QDateTime() << QString();
}

void TestUblReaders::responseMapping()
{
    QFETCH(QString, body);
    QFETCH(int, code);
    QFETCH(QDateTime, moment);
    QFETCH(QString, note);
    // The data marks a refusal with -1. The moment and note of such a row are fillers and are not
    // compared.
    if (code < 0) {
        QVERIFY_THROWS_EXCEPTION(EfError, ReadApplicationResponse(body));
        return;
    }
    const TEFUygulamaYanit answer = ReadApplicationResponse(body);
    QCOMPARE(int(answer.YanitKodu), code);
    QCOMPARE(answer.YanitTarihi, moment);
    QCOMPARE(answer.UygulamaYanitiNo, u"Y1"_s);
    QCOMPARE(answer.UygulamaYanitiNotu, note);
}

void TestUblReaders::writtenResponseReadsBack()
{
    const auto inv = makeEfSample(u"ticari-satis-usd"_s);
    // This has to be a reference: the assignments change the answer inside the invoice, and that
    // is what ApplicationResponseDocument() writes. With a copy the document would lack these
    // values. The note contains "&" and "<", so it comes back whole only if the writer escapes it.
    TEFUygulamaYanit &answer = inv->UygulamaYaniti();
    answer.UygulamaYanitiNo = u"DLG2024000000077"_s;
    answer.UygulamaYanitiUUID = u"0C0A8F4E-2B7A-4A55-9C86-5D3E8C1F0A11"_s;
    answer.YanitTarihi = QDateTime(QDate(2024, 5, 6), QTime(14, 15, 16));
    answer.YanitKodu = TEFUygulamaYaniti::RET;
    answer.UygulamaYanitiAciklama = u"Fiyat hatalı"_s;
    answer.UygulamaYanitiNotu = u"Not & <açıklama>"_s;
    const TEFUygulamaYanit read
        = ReadApplicationResponse(inv->ApplicationResponseDocument().text());
    QCOMPARE(read.UygulamaYanitiNo, answer.UygulamaYanitiNo);
    QCOMPARE(read.UygulamaYanitiUUID, answer.UygulamaYanitiUUID);
    QCOMPARE(read.YanitTarihi, answer.YanitTarihi);
    QCOMPARE(read.YanitKodu, answer.YanitKodu);
    QCOMPARE(read.UygulamaYanitiAciklama, answer.UygulamaYanitiAciklama);
    QCOMPARE(read.UygulamaYanitiNotu, answer.UygulamaYanitiNotu);
}

QTEST_GUILESS_MAIN(TestUblReaders)
#include "tst_ublreaders.moc"
