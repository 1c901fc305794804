// The plain "fatura" and "uygulamaYaniti" documents: what is written, what is read back, and
// documents that are refused.
#include "efsamples.h"
#include "einvoice/model/teffatura.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/xml/simplexml.h"
#include "einvoice/xml/xmlpath.h"

#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vp;
using vp::test::makeEfSample;

namespace {

QString at(const QDomNode &node, const QString &path)
{
    const QDomNode found = FindXmlNodeByPath(node, path);
    return found.isNull() ? u"<none>"_s : found.toElement().text();
}

// The document is held in a static because a local one would end with this function while the
// caller still walks its nodes. The next call overwrites it, so a test reads what it needs from
// one root before it asks for another, as invoiceElements() does with its second sample.
QDomElement rootOf(const EfXmlDocument &doc)
{
    static QDomDocument keep;
    keep = doc.dom();
    return keep.documentElement();
}

// A "fatura" document with one line holding the given children.
QString faturaWithLine(const QString &line)
{
    // The text goes in unescaped, as markup. It may even close the line and open another, which is
    // how refused_data() gets a document with two lines. The four totals, 100, 90, 110 and 108,
    // all differ, so a total taken from the wrong element shows up in documentTaxesAndNotes().
    return u"<fatura><faturaId>8D3F0C36-6C0E-4F8B-9E33-3C1B7B2D8A10</faturaId>"
           "<faturaTuru>ticariFatura</faturaTuru><paraBirimi>TRY</paraBirimi>"
           "<alici><vergiNo>9876543210</vergiNo><unvan>Ege Tur</unvan></alici>"
           "<satici><vergiNo>1234567890</vergiNo><sehir>İzmir</sehir></satici>"
           "<faturaSatir>%1</faturaSatir>"
           "<toplamMalHizmetMiktari>100</toplamMalHizmetMiktari>"
           "<vergiHaricToplam>90</vergiHaricToplam><vergiDahilTutar>110</vergiDahilTutar>"
           "<odenecekTutar>108</odenecekTutar>"
           "<faturaNot>Yalnız : Yüz TL</faturaNot><faturaNot>ikinci</faturaNot></fatura>"_s.arg(
               line);
}

} // namespace

// Qt Test calls the private slots in the order of their declaration and runs a test once for each
// row that its _data() namesake adds. The program folder set through setEfProgramFolder() is
// shared by the tests, so one that changes it has to put m_folder back.
class TestSimpleXml : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void invoiceElements();
    void buyerWithoutCityIsTurkiye();
    void roundTrip_data();
    void roundTrip();
    void lineRules_data();
    void lineRules();
    void documentTaxesAndNotes();
    void refused_data();
    void refused();
    void response_data();
    void response();
    void responseCopy();

private:
    QTemporaryDir m_folder;
};

void TestSimpleXml::initTestCase()
{
    QVERIFY(m_folder.isValid());
    setEfProgramFolder(m_folder.path() + u'/');
    QVERIFY(QDir().mkpath(m_folder.path() + u"/Actions_EFatura"_s));
}

void TestSimpleXml::invoiceElements()
{
    auto inv = makeEfSample(u"ticari-satis-usd"_s);
    inv->FaturaDetaylari()[0].IndirimOran = 10;
    const EfXmlDocument doc = BuildSimpleInvoiceXml(*inv);
    QVERIFY2(doc.text().startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><fatura "
                                   "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema\">"
                                   "<faturaId></faturaId><faturaNo>"_s),
        qPrintable(doc.text().left(200)));
    const QDomElement root = rootOf(doc);
    // Takes each tag name at its first appearance, so repeated elements such as faturaSatir count
    // once and the list shows the order of the kinds. first(6) needs at least six names in it.
    QStringList order;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (!order.contains(e.tagName()))
            order.append(e.tagName());
    QCOMPARE(order.first(6),
        QStringList({ u"faturaId"_s, u"faturaNo"_s, u"faturaTarihi"_s, u"faturaZamani"_s,
            u"faturaTipi"_s, u"faturaTuru"_s }));
    QCOMPARE(at(root, u"faturaNo"_s), inv->EFaturaNo);
    QCOMPARE(at(root, u"faturaZamani"_s), u"00:00:00"_s);
    QCOMPARE(at(root, u"faturaTipi"_s), u"SATIS"_s);
    QCOMPARE(at(root, u"faturaTuru"_s), u"TICARIFATURA"_s);
    QCOMPARE(at(root, u"paraBirimi"_s), u"USD"_s);
    QCOMPARE(at(root, u"alici/vergiNo"_s), inv->AliciFirma.VergiNosu());
    QCOMPARE(at(root, u"satici/caddeSokak"_s), inv->GonderenFirma.AdresText());
    QCOMPARE(at(root, u"satici/eposta"_s), inv->GonderenFirma.EMail);
    QCOMPARE(at(root, u"alici/tel"_s), u"<none>"_s);
    const TEFFaturaDetay &l = inv->FaturaDetaylari().first();
    QCOMPARE(at(root, u"faturaSatir/siraNo"_s), u"1"_s);
    QCOMPARE(at(root, u"faturaSatir/birimKodu"_s), l.BirimKodu().remove(u'_'));
    // The model holds the discount as a percentage, the document as a fraction: the 10 set above
    // is written as 10 / 100.
    QCOMPARE(at(root, u"faturaSatir/iskontoOrani"_s), u"0.10"_s);
    QCOMPARE(at(root, u"faturaSatir/vergiler/vergi/kod"_s), u"0015"_s);
    QCOMPARE(at(root, u"faturaNot"_s), u"Yalnız : "_s + inv->Yaziyla());
    QCOMPARE(at(root, u"vergiler/toplamVergiTutari"_s), QString::number(inv->KdvTutar, 'f', 2));

    // Without a due date and without discounts these elements are left out.
    auto plain = makeEfSample(u"temel-istisna"_s);
    plain->Vade = QDateTime();
    const QDomElement other = rootOf(BuildSimpleInvoiceXml(*plain));
    QCOMPARE(at(other, u"sonOdemeTarihi"_s), u"<none>"_s);
    QCOMPARE(at(other, u"faturaSatir/iskontoOrani"_s), u"<none>"_s);
    // The expected reason is worked out from the sample itself: no element when the line has no
    // tax entry or the first entry's reason is blank, otherwise the reason as it stands,
    // untrimmed.
    QCOMPARE(at(other, u"faturaSatir/vergiler/vergi/muafiyetSebebi"_s),
        plain->FaturaDetaylari().first().KdvDagilim.isEmpty()
                || plain->FaturaDetaylari()
                       .first()
                       .KdvDagilim.first()
                       .KdvsizlikNedeni.trimmed()
                       .isEmpty()
            ? u"<none>"_s
            : plain->FaturaDetaylari().first().KdvDagilim.first().KdvsizlikNedeni);
}

void TestSimpleXml::buyerWithoutCityIsTurkiye()
{
    auto inv = makeEfSample(u"temel-satis-tl"_s);
    inv->AliciFirma.Sehir.clear();
    inv->AliciFirma.Ilce.clear();
    const QDomElement root = rootOf(BuildSimpleInvoiceXml(*inv));
    QCOMPARE(at(root, u"alici/sehir"_s), u"Turkiye"_s);
    QCOMPARE(at(root, u"alici/ilce"_s), u"Turkiye"_s);
    // The builder fills the gaps in the invoice it is given, not just in the document. A caller
    // who goes on using the invoice finds "Turkiye" in the buyer's city and district.
    QCOMPARE(inv->AliciFirma.Sehir, u"Turkiye"_s);
    QCOMPARE(inv->AliciFirma.Ilce, u"Turkiye"_s);
}

void TestSimpleXml::roundTrip_data()
{
    QTest::addColumn<QString>("sample");
    for (const QString &name : vp::test::efSampleNames())
        QTest::newRow(qPrintable(name)) << name;
}

void TestSimpleXml::roundTrip()
{
    QFETCH(QString, sample);
    auto out = makeEfSample(sample);
    // Building comes before the comparisons because it can change out: an empty buyer's district
    // becomes "Turkiye" in the invoice itself, and both sides then hold the same value.
    const auto in = ReadSimpleInvoiceXml(BuildSimpleInvoiceXml(*out).text());
    QCOMPARE(in->FaturaTuru, out->FaturaTuru);
    QCOMPARE(in->Doviz, out->Doviz);
    // faturaId is written empty, as invoiceElements() shows, so the UUID does not survive the trip
    // even where out has one.
    QCOMPARE(in->UUID(), QString());
    QCOMPARE(in->AliciFirma.VergiNosu(), out->AliciFirma.VergiNosu());
    QCOMPARE(in->GonderenFirma.Unvani, out->GonderenFirma.Unvani);
    QCOMPARE(in->GonderenFirma.Sehir, out->GonderenFirma.Sehir);
    QCOMPARE(in->AliciFirma.Ilce, out->AliciFirma.Ilce);
    // The document carries two decimals, so out's total is rounded the same way first: 90.909 *
    // 100 rounds to 9091, which gives 90.91.
    QCOMPARE(in->NetToplam, std::round(out->NetToplam * 100) / 100);
    QCOMPARE(in->GenelToplam, std::round(out->GenelToplam * 100) / 100);
    QCOMPARE(in->FaturaDetaylari().size(), out->FaturaDetaylari().size());
    for (qsizetype i = 0; i < out->FaturaDetaylari().size(); ++i) {
        const TEFFaturaDetay &r = in->FaturaDetaylari().at(i);
        const TEFFaturaDetay &w = out->FaturaDetaylari().at(i);
        QCOMPARE(r.UrunAdi, w.UrunAdi);
        QCOMPARE(r.Adet, w.Adet == 0 ? 1 : w.Adet);
        QCOMPARE(r.BirimKodu(), w.BirimKodu());
        QCOMPARE(r.BirimFiyat, w.BirimFiyat);
        if (w.FindKdvDetay(u"0015"))
            QCOMPARE(r.KdvOran, w.FindKdvDetay(u"0015")->KdvOran);
        if (!w.TevkifatKodu.isEmpty())
            QCOMPARE(r.TevkifatKodu, w.TevkifatKodu);
    }
    // Each note ends in '\r' inside Aciklama and the amount in words is the first of them.
    // startsWith() leaves room for further notes of the sample.
    QVERIFY(in->Aciklama.startsWith(u"Yalnız : "_s + out->Yaziyla() + u'\r'));
}

void TestSimpleXml::lineRules_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<double>("adet");
    QTest::addColumn<double>("araToplam");
    QTest::addColumn<double>("indirimOran");
    QTest::addColumn<QString>("tevkifatKodu");
    QTest::addColumn<double>("kdvOran");
    const QString unit = u"<birimKodu>C62</birimKodu>"_s;
    // araToplam is quantity times unit price, with the quantity already corrected: 0 and a missing
    // miktar both give 1 * 50 = 50 instead of a line worth nothing.
    QTest::newRow("quantity 0 is 1") << unit + u"<miktar>0</miktar><birimFiyat>50</birimFiyat>"_s
                                     << 1.0 << 50.0 << 0.0 << QString() << 0.0;
    QTest::newRow("missing quantity is 1")
        << unit + u"<birimFiyat>50</birimFiyat>"_s << 1.0 << 50.0 << 0.0 << QString() << 0.0;
    // The document gives the discount as an amount and the model keeps a rate: 2 * 50 = 100, and
    // 10 out of 100 is 10 percent. araToplam stays at 100, the value before the discount.
    QTest::newRow("discount survives as the rate") << unit
            + u"<miktar>2</miktar><birimFiyat>50</birimFiyat><iskontoTutari>10</iskontoTutari>"_s
                                                   << 2.0 << 100.0 << 10.0 << QString() << 0.0;
    // Code 0015 sets kdvOran to 20. Code 9015 is the withholding, whose own code 602 is taken from
    // the brackets in its name; its rate of 40 must not end up in kdvOran.
    QTest::newRow("withholding code in brackets") << unit
            + u"<miktar>1</miktar><birimFiyat>10</birimFiyat><vergiler><vergi><ad>KDV</ad>"
              "<kod>0015</kod><oran>20</oran><vergiTutari>2</vergiTutari></vergi><vergi>"
              "<ad>Yapım işleri [602]</ad><kod>9015</kod><oran>40</oran></vergi></vergiler>"_s
                                                  << 1.0 << 10.0 << 0.0 << u"602"_s << 20.0;
    QTest::newRow("withholding without brackets") << unit
            + u"<miktar>1</miktar><birimFiyat>10</birimFiyat><vergiler><vergi>"
              "<ad>KDV TEVKIFAT</ad><kod>9015</kod><oran>40</oran></vergi></vergiler>"_s
                                                  << 1.0 << 10.0 << 0.0 << u"9015"_s << 0.0;
    // A 0 in brackets counts as no code, so the result is the same as without brackets: the
    // entry's own kod, 9015, is used.
    QTest::newRow("withholding with a zero in brackets") << unit
            + u"<miktar>1</miktar><birimFiyat>10</birimFiyat><vergiler><vergi>"
              "<ad>KDV TEVKIFAT [0]</ad><kod>9015</kod></vergi></vergiler>"_s
                                                         << 1.0 << 10.0 << 0.0 << u"9015"_s << 0.0;
}

void TestSimpleXml::lineRules()
{
    QFETCH(QString, line);
    QFETCH(double, adet);
    QFETCH(double, araToplam);
    QFETCH(double, indirimOran);
    QFETCH(QString, tevkifatKodu);
    QFETCH(double, kdvOran);
    const auto inv = ReadSimpleInvoiceXml(faturaWithLine(line));
    QCOMPARE(inv->FaturaDetaylari().size(), 1);
    const TEFFaturaDetay &l = inv->FaturaDetaylari().first();
    QCOMPARE(l.Adet, adet);
    QCOMPARE(l.AraToplam, araToplam);
    QCOMPARE(l.IndirimOran, indirimOran);
    QCOMPARE(l.TevkifatKodu, tevkifatKodu);
    QCOMPARE(l.KdvOran, kdvOran);
    QCOMPARE(l.BirimKodu(), u"C62"_s);
}

void TestSimpleXml::documentTaxesAndNotes()
{
    QString xml = faturaWithLine(u"<birimKodu>ADET</birimKodu><birimFiyat>1</birimFiyat>"_s);
    xml.replace(u"<faturaNot>Yalnız"_s,
        u"<vergiler><vergi><ad>KDV</ad><kod>0015</kod><matrah>80</matrah><oran>10</oran>"
        "<vergiTutari>8</vergiTutari></vergi><vergi><ad>TEV</ad><kod>9015</kod></vergi><vergi>"
        "<ad>KDV</ad><kod>0015</kod><matrah>10</matrah><oran>20</oran><vergiTutari>2</vergiTutari>"
        "<muafiyetSebebi>yok</muafiyetSebebi></vergi></vergiler><faturaNot>Yalnız"_s);
    const QString sheet = u"\uFEFF<xsl:stylesheet/>"_s;
    xml.replace(u"</fatura>"_s,
        u"<ekler><belgeTuru>XSLT</belgeTuru><icerik>"_s
            + QString::fromLatin1(sheet.toUtf8().toBase64()) + u"</icerik></ekler></fatura>"_s);
    const auto inv = ReadSimpleInvoiceXml(xml);
    const TEF_ArrayOfKdvDetay taxes = inv->KdvDetay();
    // The 9015 entry between the two VAT entries is left out, and SiraNo counts the entries that
    // are kept: the third vergi of the document becomes number 2.
    QCOMPARE(taxes.size(), 2);
    QCOMPARE(taxes[0].SiraNo, 1);
    QCOMPARE(taxes[1].SiraNo, 2);
    QCOMPARE(taxes[1].KdvOran, 20.0);
    QCOMPARE(taxes[1].KdvsizlikNedeni, u"yok"_s);
    // These agree with the document's totals, not with the tax entries, whose amounts add up to 8
    // + 2 = 10. Payable 108 minus net 90 is 18, and 110 with tax minus 108 payable is 2.
    QCOMPARE(inv->KdvTutar, 18.0);
    QCOMPARE(inv->TevkifatTutar, 2.0);
    QCOMPARE(inv->Toplam, 100.0);
    QCOMPARE(inv->FaturaTuru, TEFFaturaTur::TICARIFATURA);
    QCOMPARE(inv->GonderenFirma.Sehir, u"İzmir"_s);
    QCOMPARE(inv->Aciklama, u"Yalnız : Yüz TL\rikinci\r"_s);
    QCOMPARE(inv->XSLT, u"<xsl:stylesheet/>"_s);
    // The word ADET is accepted in birimKodu and gives the unit whose code is NIU.
    QCOMPARE(inv->FaturaDetaylari().first().BirimKodu(), u"NIU"_s);
}

void TestSimpleXml::refused_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("message");
    QTest::newRow("no unit") << faturaWithLine(u"<miktar>1</miktar>"_s)
                             << u"Birim cinsi bulunamadı! Satır No :1"_s;
    // The message counts the lines from 1 in document order, so a wrong unit in the second
    // faturaSatir is reported as number 2.
    QTest::newRow("unknown unit on the second line") << faturaWithLine(
        u"<birimKodu>C62</birimKodu></faturaSatir><faturaSatir>"
        "<birimKodu>XYZ</birimKodu>"_s) << u"Birim cinsi bulunamadı! Satır No :2"_s;
    QTest::newRow("amount not a number")
        << faturaWithLine(u"<birimKodu>C62</birimKodu><birimFiyat>on</birimFiyat>"_s)
        << u"sayı değil"_s;
    QTest::newRow("truncated") << faturaWithLine(QString()).first(120) << u"okunamadı"_s;
    QTest::newRow("entity") << u"<!DOCTYPE fatura [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"_s
            + faturaWithLine(u"<birimKodu>&e;</birimKodu>"_s)
                            << u"DOCTYPE"_s;
}

void TestSimpleXml::refused()
{
    QFETCH(QString, xml);
    QFETCH(QString, message);
    // A refusal has to arrive as an EfError with the row's fragment in its message, so a document
    // turned down for another reason than the row's still fails the test.
    try {
        ReadSimpleInvoiceXml(xml);
        QFAIL("the document was read");
    } catch (const EfError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

void TestSimpleXml::response_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("typeText");
    QTest::addColumn<QString>("codeText");
    QTest::newRow("received SATIS")
        << int(TEFFaturaTip::SATIS) << int(TEFUygulamaYaniti::KABUL) << u"ALIS"_s << u"KABUL"_s;
    QTest::newRow("ALIS") << int(TEFFaturaTip::ALIS) << int(TEFUygulamaYaniti::RET) << u"SATIS"_s
                          << u"RED"_s;
    QTest::newRow("IHRACKAYITLI") << int(TEFFaturaTip::IHRACKAYITLI) << int(TEFUygulamaYaniti::IADE)
                                  << u"SATIS"_s << u"IADE"_s;
    QTest::newRow("TEVKIFAT") << int(TEFFaturaTip::TEVKIFAT) << int(TEFUygulamaYaniti::CEVAPSIZ)
                              << u"TEVKIFAT"_s << QString();
}

void TestSimpleXml::response()
{
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(QString, typeText);
    QFETCH(QString, codeText);
    auto inv = makeEfSample(u"ticari-satis-usd"_s);
    inv->FaturaTipi = TEFFaturaTip(type);
    inv->FaturaNo = u"F-17"_s;
    inv->Etiket = u"urn:mail:defaultpk@egetur.example"_s;
    inv->UygulamaYaniti().YanitKodu = TEFUygulamaYaniti(code);
    inv->UygulamaYaniti().UygulamaYanitiNotu = u"not"_s;
    const EfXmlDocument doc = BuildSimpleResponseXml(*inv);
    QVERIFY(doc.text().startsWith(u"<uygulamaYaniti><alici><vergiNo>"_s));
    const QDomElement root = rootOf(doc);
    // The answer travels against the invoice: the buyer who answers is gonderici, and the
    // invoice's sender becomes alici.
    QCOMPARE(at(root, u"alici/vergiNo"_s), inv->GonderenFirma.VergiNosu());
    QCOMPARE(at(root, u"gonderici/vergiNo"_s), inv->AliciFirma.VergiNosu());
    QCOMPARE(at(root, u"gonderici/etiket"_s), inv->Etiket);
    QCOMPARE(at(root, u"faturaNo"_s), u"F-17"_s);
    QCOMPARE(at(root, u"faturaId"_s), inv->UUID());
    QCOMPARE(at(root, u"cevapKodu"_s), codeText);
    QCOMPARE(at(root, u"cevapNotu"_s), u"not"_s);
    QCOMPARE(at(root, u"faturaTipi"_s), typeText);
    QCOMPARE(at(root, u"cevapTarihi"_s), QDate::currentDate().toString(u"yyyy-MM-dd"_s));
    QFile file(m_folder.path() + u"/Actions_EFatura/yanit.xml"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), doc.text());
}

// The answer's copy creates its folder when there is none yet; a copy that cannot be written
// fails the answer.
void TestSimpleXml::responseCopy()
{
    QTemporaryDir other;
    setEfProgramFolder(other.path() + u'/');
    auto inv = makeEfSample(u"ticari-satis-usd"_s);
    BuildSimpleResponseXml(*inv);
    QVERIFY(QFile::exists(other.path() + u"/Actions_EFatura/yanit.xml"_s));
    // A plain file with the folder's name stands in the way, so the folder cannot be created and
    // the copy has nowhere to go.
    QTemporaryDir blocked;
    QFile file(blocked.path() + u"/Actions_EFatura"_s);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    setEfProgramFolder(blocked.path() + u'/');
    QVERIFY_THROWS_EXCEPTION(EfError, BuildSimpleResponseXml(*inv));
    // Both temporary folders used here disappear when the function ends, so the shared setting
    // must not keep pointing at them.
    setEfProgramFolder(m_folder.path() + u'/');
}

// The class declares Q_OBJECT in a .cpp file, so the moc output has to be included below it;
// without that the test does not link.
QTEST_GUILESS_MAIN(TestSimpleXml)
#include "tst_simplexml.moc"
