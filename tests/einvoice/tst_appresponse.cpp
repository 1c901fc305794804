// The application response: the elements of an answer, its identifiers, and what is refused.
// The official checks of the answers written here are in tst_ublvalidation.
#include "efsamples.h"
#include "einvoice/model/teffatura.h"
#include "einvoice/util/eferror.h"
#include "einvoice/xml/appresponsewriter.h"
#include "einvoice/xml/xmlpath.h"

#include <QDomElement>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vp;
using vp::test::makeEfSample;

namespace {

// The caller owns the invoice, so a test may change its profile or clear its texts before the
// answer is written.
std::unique_ptr<TEFFatura> answered(TEFUygulamaYaniti code, bool personBuyer = false)
{
    return vp::test::makeEfAnsweredSample(code, personBuyer);
}

// Tells a missing element from an empty one: the marker text stands for no element, an empty
// string for an element without text. The tests of left-out elements rely on the difference.
QString textAt(const QDomNode &node, const QString &path)
{
    const QDomNode found = FindXmlNodeByPath(node, path);
    return found.isNull() ? u"<none>"_s : found.toElement().text();
}

// Reads the raw text instead of a DOM, so it depends on the cbc prefix. The ids come in document
// order with repeats kept, which the test for new references needs.
QStringList referenceIds(const QString &xml)
{
    QStringList ids;
    static const QRegularExpression re(u"<cbc:ReferenceID>([^<]*)</cbc:ReferenceID>"_s);
    for (const QRegularExpressionMatch &m : re.globalMatch(xml))
        ids.append(m.captured(1));
    return ids;
}

} // namespace

// Qt Test runs each private slot as a test of its own; a slot ending in _data supplies the rows
// for the slot of the same name without the ending.
class TestAppResponse : public QObject
{
    Q_OBJECT

private slots:
    void elements();
    void codes_data();
    void codes();
    void personBuyerIsAPerson();
    void refused_data();
    void refused();
    void referencesAreNew();
};

// Goes through a KABUL answer element by element. Values that the answer takes over are compared
// with the invoice itself, so they follow the sample; the answer's own number, date, time and note
// are written out here.
void TestAppResponse::elements()
{
    const auto inv = answered(TEFUygulamaYaniti::KABUL);
    const QString xml = BuildApplicationResponse(*inv).text();
    // Pins the exact beginning of the text, including the first declared prefix, which the DOM
    // comparisons below cannot see.
    QVERIFY(xml.startsWith(u"<ApplicationResponse xmlns:n4="_s));
    QVERIFY(!xml.contains(u"<?xml"));
    QDomDocument doc;
    QVERIFY(doc.setContent(xml, true));
    const QDomElement root = doc.documentElement();
    QCOMPARE(root.namespaceURI(),
        u"urn:oasis:names:specification:ubl:schema:xsd:ApplicationResponse-2"_s);
    // The children are compared as one list because UBL schemas prescribe a sequence: an element
    // in the wrong place is as invalid as a missing one. The comparison also rules out extra and
    // repeated children.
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
    // The fragment is a fixed beginning followed by the answer's own ID, so it changes with that
    // ID.
    QCOMPARE(textAt(root, u"Signature/DigitalSignatureAttachment/ExternalReference/URI"_s),
        u"#Signature_DLG2024000000042"_s);
    // The parties change places: the invoice's buyer, AliciFirma, sends the answer and
    // GonderenFirma receives it.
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
    // The empty string means that LineID is present without text; a missing element would give the
    // marker of textAt().
    QCOMPARE(textAt(root, u"DocumentResponse/LineResponse/LineReference/LineID"_s), QString());
    QCOMPARE(textAt(root, u"DocumentResponse/LineResponse/Response/ResponseCode"_s), u"KABUL"_s);
    // The model's own command gives the same document.
    const QString again = inv->ApplicationResponseDocument().text();
    // Only the sizes can be compared, as each document gets new ReferenceIDs and the two texts
    // therefore differ.
    QCOMPARE(again.size(), xml.size());
}

void TestAppResponse::codes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("written");
    QTest::newRow("KABUL") << int(TEFUygulamaYaniti::KABUL) << u"KABUL"_s;
    // The one row where the written code is not the enumerator's name: RET goes out as RED.
    QTest::newRow("RET") << int(TEFUygulamaYaniti::RET) << u"RED"_s;
    QTest::newRow("IADE") << int(TEFUygulamaYaniti::IADE) << u"IADE"_s;
}

void TestAppResponse::codes()
{
    QFETCH(int, code);
    QFETCH(QString, written);
    const auto inv = answered(TEFUygulamaYaniti(code));
    // With both texts cleared, two kinds of leaving out show up below: Note disappears from the
    // answer, while both Description elements stay and are empty.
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

void TestAppResponse::personBuyerIsAPerson()
{
    const auto inv = answered(TEFUygulamaYaniti::RET, true);
    // Guards the sample: the expectations below hold only for a buyer with a number of 11 digits,
    // which is what makes it a person.
    QCOMPARE(inv->AliciFirma.VergiNosu().size(), 11);
    QDomDocument doc;
    QVERIFY(doc.setContent(BuildApplicationResponse(*inv).text(), true));
    const QDomElement root = doc.documentElement();
    QCOMPARE(textAt(root, u"SenderParty/PartyName/Name"_s), inv->AliciFirma.Unvani);
    // The given name may hold two words, while the family name is the last one alone.
    QCOMPARE(textAt(root, u"SenderParty/Person/FirstName"_s), u"Ayşe Nur"_s);
    QCOMPARE(textAt(root, u"SenderParty/Person/FamilyName"_s), u"Yılmaz"_s);
    // The person follows the address, as the schema orders a party.
    QCOMPARE(FindXmlNodeByPath(root, u"SenderParty/Person"_s).previousSibling().localName(),
        u"PostalAddress"_s);
    // The buyer's number stands in two places, in the sending party and in the signatory, and both
    // must be marked as a person's.
    QCOMPARE(FindXmlNodeByPath(root, u"SenderParty/PartyIdentification/ID"_s)
                 .toElement()
                 .attribute(u"schemeID"_s),
        u"TCKN"_s);
    QCOMPARE(FindXmlNodeByPath(root, u"Signature/SignatoryParty/PartyIdentification/ID"_s)
                 .toElement()
                 .attribute(u"schemeID"_s),
        u"TCKN"_s);
    // The company that is answered is no person.
    QCOMPARE(textAt(root, u"ReceiverParty/Person"_s), u"<none>"_s);
}

// The rows cover two causes: a code that is no answer on a profile that can be answered, and a
// proper code on profiles that cannot. Each row breaks one condition only, so the message shows
// which one led to the refusal.
void TestAppResponse::refused_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("message");
    const int ticari = int(TEFFaturaTur::TICARIFATURA);
    QTest::newRow("no answer") << int(TEFUygulamaYaniti::CEVAPSIZ) << ticari << u"yanıt kodu yok"_s;
    QTest::newRow("cancelled") << int(TEFUygulamaYaniti::IPTAL) << ticari << u"yanıt kodu yok"_s;
    for (TEFFaturaTur profile :
        { TEFFaturaTur::TEMELFATURA, TEFFaturaTur::YOLCUBERABERFATURA, TEFFaturaTur::EARSIVFATURA })
        QTest::newRow(qPrintable(enumName(profile)))
            << int(TEFUygulamaYaniti::KABUL) << int(profile)
            << enumName(profile) + u" senaryosundaki faturaya yanıt verilemez"_s;
}

// An answer the revenue administration's rules refuse is not written.
void TestAppResponse::refused()
{
    QFETCH(int, code);
    QFETCH(int, profile);
    QFETCH(QString, message);
    const auto inv = answered(TEFUygulamaYaniti(code));
    // Set after the sample is made, because the helper always starts from the commercial profile.
    inv->FaturaTuru = TEFFaturaTur(profile);
    try {
        BuildApplicationResponse(*inv);
        // Reached only when nothing was thrown; QFAIL records the failure and leaves the function.
        QFAIL("the answer was written");
    } catch (const EfError &e) {
        // The fixed beginning and the reason are checked apart, so the rows need to hold the
        // reason only.
        QVERIFY2(
            e.message().startsWith(u"Uygulama yanıtı oluşturulamadı: "_s), qPrintable(e.message()));
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

// Writes the same invoice twice. Each answer holds two ReferenceIDs, and a set of the four has
// size 4 only if none repeats, neither within one answer nor between the two.
void TestAppResponse::referencesAreNew()
{
    const auto inv = answered(TEFUygulamaYaniti::KABUL);
    const QStringList first = referenceIds(BuildApplicationResponse(*inv).text());
    const QStringList second = referenceIds(BuildApplicationResponse(*inv).text());
    // The sizes are compared before the lists are indexed: a failing QCOMPARE leaves the function,
    // so first[1] is not read from a list that is too short.
    QCOMPARE(first.size(), 2);
    QCOMPARE(second.size(), 2);
    const QSet<QString> all { first[0], first[1], second[0], second[1] };
    QCOMPARE(all.size(), 4);
    QCOMPARE(first[0].size(), 36);
}

// The guiless main creates a QCoreApplication, so the test needs no display. The moc file is
// included after it because a class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestAppResponse)
#include "tst_appresponse.moc"
