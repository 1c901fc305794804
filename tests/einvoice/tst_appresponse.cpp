// The application response: the elements of an answer, its identifiers, and the official checks.
#include "efsamples.h"
#include "efvalidation.h"
#include "einvoice/model/teffatura.h"
#include "einvoice/util/eferror.h"
#include "einvoice/xml/appresponsewriter.h"
#include "einvoice/xml/xmlpath.h"

#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vp;
using vp::test::makeEfSample;

namespace {

std::unique_ptr<TEFFatura> answered(
    TEFUygulamaYaniti code, const QString &sample = u"ticari-satis-usd"_s)
{
    auto inv = makeEfSample(sample);
    TEFUygulamaYanit &answer = inv->UygulamaYaniti();
    answer.UygulamaYanitiNo = u"DLG2024000000042"_s;
    answer.UygulamaYanitiUUID = u"5B0C9D2E-6A4F-4E0B-8C7D-1F2E3A4B5C6D"_s;
    answer.YanitTarihi = QDateTime(QDate(2024, 4, 2), QTime(10, 11, 12));
    answer.YanitKodu = code;
    answer.UygulamaYanitiAciklama = u"Miktar hatalı"_s;
    answer.UygulamaYanitiNotu = u"Lütfen yeni fatura kesiniz"_s;
    return inv;
}

QString textAt(const QDomNode &node, const QString &path)
{
    const QDomNode found = FindXmlNodeByPath(node, path);
    return found.isNull() ? u"<none>"_s : found.toElement().text();
}

QStringList referenceIds(const QString &xml)
{
    QStringList ids;
    static const QRegularExpression re(u"<cbc:ReferenceID>([^<]*)</cbc:ReferenceID>"_s);
    for (const QRegularExpressionMatch &m : re.globalMatch(xml))
        ids.append(m.captured(1));
    return ids;
}

} // namespace

class TestAppResponse : public QObject
{
    Q_OBJECT

private slots:
    void elements();
    void codes_data();
    void codes();
    void personBuyerKeepsItsName();
    void referencesAreNew();
    void officialChecks_data();
    void officialChecks();
};

void TestAppResponse::elements()
{
    const auto inv = answered(TEFUygulamaYaniti::KABUL);
    const QString xml = BuildApplicationResponse(*inv).text();
    QVERIFY(xml.startsWith(u"<ApplicationResponse xmlns:n4="_s));
    QVERIFY(!xml.contains(u"<?xml"));
    QDomDocument doc;
    QVERIFY(doc.setContent(xml, true));
    const QDomElement root = doc.documentElement();
    QCOMPARE(root.namespaceURI(),
        u"urn:oasis:names:specification:ubl:schema:xsd:ApplicationResponse-2"_s);
    QStringList order;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        order.append(e.localName());
    QCOMPARE(order,
        QStringList({ u"UBLExtensions"_s, u"UBLVersionID"_s, u"CustomizationID"_s, u"ProfileID"_s,
            u"ID"_s, u"UUID"_s, u"IssueDate"_s, u"IssueTime"_s, u"Note"_s, u"Signature"_s,
            u"SenderParty"_s, u"ReceiverParty"_s, u"DocumentResponse"_s }));
    QCOMPARE(textAt(root, u"ProfileID"_s), u"TICARIFATURA"_s);
    QCOMPARE(textAt(root, u"ID"_s), u"DLG2024000000042"_s);
    QCOMPARE(textAt(root, u"IssueDate"_s), u"2024-04-02"_s);
    QCOMPARE(textAt(root, u"IssueTime"_s), u"10:11:12"_s);
    QCOMPARE(textAt(root, u"Signature/ID"_s), inv->AliciFirma.VergiNosu());
    QCOMPARE(textAt(root, u"Signature/DigitalSignatureAttachment/ExternalReference/URI"_s),
        u"#Signature_DLG2024000000042"_s);
    QCOMPARE(textAt(root, u"SenderParty/PartyIdentification/ID"_s), inv->AliciFirma.VergiNosu());
    QCOMPARE(textAt(root, u"SenderParty/PartyName/Name"_s), inv->AliciFirma.Unvani);
    QCOMPARE(textAt(root, u"SenderParty/PostalAddress/CityName"_s), inv->AliciFirma.Sehir);
    QCOMPARE(
        textAt(root, u"ReceiverParty/PartyIdentification/ID"_s), inv->GonderenFirma.VergiNosu());
    QCOMPARE(textAt(root, u"ReceiverParty/PostalAddress/Room"_s), inv->GonderenFirma.KapiNo);
    QCOMPARE(textAt(root, u"DocumentResponse/Response/ResponseCode"_s), u"KABUL"_s);
    QCOMPARE(textAt(root, u"DocumentResponse/Response/Description"_s), u"Miktar hatalı"_s);
    QCOMPARE(textAt(root, u"DocumentResponse/DocumentReference/ID"_s), inv->UUID());
    QCOMPARE(textAt(root, u"DocumentResponse/DocumentReference/IssueDate"_s),
        inv->Tarih.date().toString(u"yyyy-MM-dd"_s));
    QCOMPARE(textAt(root, u"DocumentResponse/DocumentReference/DocumentTypeCode"_s), u"FATURA"_s);
    QCOMPARE(textAt(root, u"DocumentResponse/LineResponse/LineReference/LineID"_s), QString());
    QCOMPARE(textAt(root, u"DocumentResponse/LineResponse/Response/ResponseCode"_s), u"KABUL"_s);
    // The model's own command gives the same document.
    const QString again = inv->ApplicationResponseDocument().text();
    QCOMPARE(again.size(), xml.size());
}

void TestAppResponse::codes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("written");
    QTest::newRow("KABUL") << int(TEFUygulamaYaniti::KABUL) << u"KABUL"_s;
    QTest::newRow("RET") << int(TEFUygulamaYaniti::RET) << u"RED"_s;
    QTest::newRow("IADE") << int(TEFUygulamaYaniti::IADE) << u"IADE"_s;
    QTest::newRow("CEVAPSIZ") << int(TEFUygulamaYaniti::CEVAPSIZ) << QString();
    QTest::newRow("IPTAL") << int(TEFUygulamaYaniti::IPTAL) << QString();
}

void TestAppResponse::codes()
{
    QFETCH(int, code);
    QFETCH(QString, written);
    const auto inv = answered(TEFUygulamaYaniti(code));
    inv->UygulamaYaniti().UygulamaYanitiNotu.clear();
    inv->UygulamaYaniti().UygulamaYanitiAciklama.clear();
    QDomDocument doc;
    QVERIFY(doc.setContent(BuildApplicationResponse(*inv).text(), true));
    const QDomElement root = doc.documentElement();
    QCOMPARE(textAt(root, u"DocumentResponse/Response/ResponseCode"_s), written);
    QCOMPARE(textAt(root, u"DocumentResponse/LineResponse/Response/ResponseCode"_s), written);
    QCOMPARE(textAt(root, u"Note"_s), u"<none>"_s);
    QCOMPARE(textAt(root, u"DocumentResponse/Response/Description"_s), QString());
    QCOMPARE(textAt(root, u"DocumentResponse/LineResponse/Response/Description"_s), QString());
}

void TestAppResponse::personBuyerKeepsItsName()
{
    const auto inv = answered(TEFUygulamaYaniti::RET, u"earsiv-satis-kisi"_s);
    QCOMPARE(inv->AliciFirma.VergiNosu().size(), 11);
    QDomDocument doc;
    QVERIFY(doc.setContent(BuildApplicationResponse(*inv).text(), true));
    const QDomElement root = doc.documentElement();
    QCOMPARE(textAt(root, u"SenderParty/PartyName/Name"_s), inv->AliciFirma.Unvani);
    QCOMPARE(FindXmlNodeByPath(root, u"SenderParty/PartyIdentification/ID"_s)
                 .toElement()
                 .attribute(u"schemeID"_s),
        u"TCKN"_s);
    QCOMPARE(FindXmlNodeByPath(root, u"Signature/SignatoryParty/PartyIdentification/ID"_s)
                 .toElement()
                 .attribute(u"schemeID"_s),
        u"TCKN"_s);
}

void TestAppResponse::referencesAreNew()
{
    const auto inv = answered(TEFUygulamaYaniti::KABUL);
    const QStringList first = referenceIds(BuildApplicationResponse(*inv).text());
    const QStringList second = referenceIds(BuildApplicationResponse(*inv).text());
    QCOMPARE(first.size(), 2);
    QCOMPARE(second.size(), 2);
    const QSet<QString> all { first[0], first[1], second[0], second[1] };
    QCOMPARE(all.size(), 4);
    QCOMPARE(first[0].size(), 36);
}

void TestAppResponse::officialChecks_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("KABUL") << int(TEFUygulamaYaniti::KABUL);
    QTest::newRow("RET") << int(TEFUygulamaYaniti::RET);
    QTest::newRow("IADE") << int(TEFUygulamaYaniti::IADE);
}

// The answer passes the revenue administration's schema (with a signature standing in the
// extensions block, as the integrator's signing step puts one there) and its schematron.
void TestAppResponse::officialChecks()
{
    QFETCH(int, code);
    if (!QFileInfo::exists(vp::test::validationFolder() + u"/gib"_s))
        QSKIP("the official packages are not beside the checkout");
    static vp::test::EfPackages packages;
    static QString why;
    static const bool ready = packages.prepare(&why);
    if (!ready) {
        if (qEnvironmentVariable("CI") == u"true")
            QFAIL(qPrintable(why));
        QSKIP(qPrintable(why));
    }
    const auto inv = answered(TEFUygulamaYaniti(code));
    QByteArray xml = BuildApplicationResponse(*inv).toUtf8();
    const QString plain = packages.workFolder() + u"/answer.xml"_s;
    const QString withSignature = packages.workFolder() + u"/answer-signed.xml"_s;
    QFile out(plain);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(xml) == xml.size());
    out.close();
    xml.replace("<ext:ExtensionContent/>",
        "<ext:ExtensionContent><sig:Signature xmlns:sig=\"urn:test:signature\"/>"
        "</ext:ExtensionContent>");
    QFile signedOut(withSignature);
    QVERIFY(signedOut.open(QIODevice::WriteOnly) && signedOut.write(xml) == xml.size());
    signedOut.close();
    const auto xsd = packages.checkXsd(
        withSignature, packages.schemaFile(u"UBL-ApplicationResponse-2.1.xsd"_s));
    QVERIFY2(xsd.passed, qPrintable(xsd.output));
    const auto sch = packages.checkSchematron(plain);
    QVERIFY2(sch.ran, qPrintable(sch.output));
    QVERIFY2(sch.passed, qPrintable(sch.output));
}

QTEST_GUILESS_MAIN(TestAppResponse)
#include "tst_appresponse.moc"
