// Element lookup by a path of local names, and text between markers.
#include "einvoice/xml/xmlpath.h"

#include <QDomDocument>
#include <QDomElement>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vp;

// Checks FindXmlNodeByPath, which walks down from a node by the local names of its children, and
// TextBetween, which cuts text out between two marker characters. The _data functions supply rows,
// and "-" stands for no element found. Path rows run on documents parsed with and without
// namespace support, because QDom reports element names differently in the two modes.
class TestEfXmlPath : public QObject
{
    Q_OBJECT

private slots:
    void findByPath_data();
    void findByPath();
    void filters_data();
    void filters();
    void textBetween_data();
    void textBetween();
};

namespace {

// Mixes two prefixes with elements that have none, so a path of local names has to cross all three
// kinds.
const QString kEnvelope
    = uR"(<sh:StandardBusinessDocument xmlns:sh="urn:sbd" xmlns:ef="urn:package">
  <sh:StandardBusinessDocumentHeader><sh:HeaderVersion>1.0</sh:HeaderVersion></sh:StandardBusinessDocumentHeader>
  <ef:Package><Elements><ElementType>INVOICE</ElementType><ElementList>liste</ElementList></Elements></ef:Package>
</sh:StandardBusinessDocument>)"_s;

// Only the second TaxTotal has a TaxSubtotal, and a comment node comes before the first element.
const QString kInvoice = uR"(<Invoice xmlns="urn:inv" xmlns:cac="urn:cac" xmlns:cbc="urn:cbc">
  <!-- a comment first --><cac:TaxTotal><cbc:TaxAmount>0</cbc:TaxAmount></cac:TaxTotal>
  <cac:TaxTotal><cac:TaxSubtotal><cbc:Percent>20</cbc:Percent></cac:TaxSubtotal></cac:TaxTotal>
  <cac:AccountingSupplierParty><cac:Party><cbc:WebsiteURI>w</cbc:WebsiteURI></cac:Party></cac:AccountingSupplierParty>
</Invoice>)"_s;

QDomDocument parse(const QString &text, bool namespaces)
{
    QDomDocument doc;
    // QVERIFY cannot be used in a function that returns a value, so a broken test document stops
    // the whole program.
    if (!doc.setContent(text, namespaces))
        qFatal("test document does not parse");
    return doc;
}

} // namespace

void TestEfXmlPath::findByPath_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("found"); // text of the element found, "-" for none
    QTest::newRow("prefixed steps below an envelope")
        << kEnvelope << u"Package/Elements/ElementList"_s << u"liste"_s;
    // Each step settles on its first match. The second TaxTotal has the subtotal, but the search
    // does not go back to try it.
    QTest::newRow("first total only, which has no subtotal")
        << kInvoice << u"TaxTotal/TaxSubtotal"_s << u"-"_s;
    QTest::newRow("first match of a step") << kInvoice << u"TaxTotal/TaxAmount"_s << u"0"_s;
    QTest::newRow("a skipped level finds nothing")
        << kInvoice << u"AccountingSupplierParty/WebsiteURI"_s << u"-"_s;
    QTest::newRow("case matters") << kInvoice << u"accountingSupplierParty/Party/WebsiteURI"_s
                                  << u"-"_s;
    QTest::newRow("full path") << kInvoice << u"AccountingSupplierParty/Party/WebsiteURI"_s
                               << u"w"_s;
    // Steps start with the children of the given node, so the root's own name finds nothing.
    QTest::newRow("the node itself is not a step") << kInvoice << u"Invoice"_s << u"-"_s;
}

void TestEfXmlPath::findByPath()
{
    QFETCH(QString, document);
    QFETCH(QString, path);
    QFETCH(QString, found);
    // Without namespace processing QDom gives no local name and the tag name keeps its prefix, as
    // in "cac:Party"; the lookup must reach the same element either way.
    for (const bool namespaces : { true, false }) {
        const QDomDocument doc = parse(document, namespaces);
        const QDomNode node = FindXmlNodeByPath(doc.documentElement(), path);
        QCOMPARE(node.isNull() ? u"-"_s : node.toElement().text(), found);
    }
    const QDomDocument doc = parse(document, true);
    // An empty path returns the start node itself, and a null start node gives a null node.
    QCOMPARE(FindXmlNodeByPath(doc.documentElement(), QString()), QDomNode(doc.documentElement()));
    QVERIFY(FindXmlNodeByPath(QDomNode(), path).isNull());
}

void TestEfXmlPath::filters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("found");
    // The first ID has schemeID MUSTERINO and fails, so the second, with VKN, is returned.
    QTest::newRow("attribute equal") << u"schemeID=VKN"_s << u"2"_s;
    // Conditions are separated by semicolons and must all pass. No ID has listID, which counts as
    // passed, so schemeID alone decides.
    QTest::newRow("missing attribute passes") << u"listID=x;schemeID=TCKN"_s << u"3"_s;
    // The first ID has an empty kind, which passes like a missing one, before the second with "y"
    // is looked at.
    QTest::newRow("empty attribute passes") << u"kind=z"_s << u"1"_s;
    // A filter without an equals sign is compared with the element's text.
    QTest::newRow("text") << u"3"_s << u"3"_s;
    QTest::newRow("nothing passes") << u"schemeID=PASAPORTNO"_s << u"-"_s;
}

void TestEfXmlPath::filters()
{
    QFETCH(QString, filter);
    QFETCH(QString, found);
    const QDomDocument doc
        = parse(uR"(<p xmlns:cbc="urn:cbc"><cbc:ID schemeID="MUSTERINO" kind="">1</cbc:ID>
        <cbc:ID schemeID="VKN" kind="y">2</cbc:ID><cbc:ID schemeID="TCKN">3</cbc:ID></p>)"_s,
            true);
    const QDomNode node = FindXmlNodeByPath(doc.documentElement(), u"ID"_s, filter);
    QCOMPARE(node.isNull() ? u"-"_s : node.toElement().text(), found);
}

void TestEfXmlPath::textBetween_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("between");
    QTest::newRow("code at the end") << u"KDV TEVKIFAT %90 [602]"_s << u"602"_s;
    // A missing start marker means the text is taken from the beginning, but a missing end marker
    // gives an empty result.
    QTest::newRow("no start marker") << u"602] tevkifat"_s << u"602"_s;
    QTest::newRow("no end marker") << u"[602 tevkifat"_s << QString();
    QTest::newRow("end before start") << u"]602["_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestEfXmlPath::textBetween()
{
    QFETCH(QString, text);
    QFETCH(QString, between);
    QCOMPARE(TextBetween(text, u'[', u']'), between);
}

QTEST_GUILESS_MAIN(TestEfXmlPath)
#include "tst_efxmlpath.moc"
