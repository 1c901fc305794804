// The UBL object tree of UyumSoft's messages on the wire: names, namespaces and forms, and a
// received invoice read member by member with its whole text kept.
#include "einvoice/integrators/uyumsoft/uyumsoftcontract.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace vp::uyumsoft;

namespace {

const vp::soap::TypeRegistry &types() { return IntegrationBinding().types; }

TextType text(const QString &v) { return TextType { v, {}, {} }; }

} // namespace

class TestUyumSoftUbl : public QObject
{
    Q_OBJECT

private slots:
    void writesNamesNamespacesAndForms();
    void readsMemberByMember();
    void decimals_data();
    void decimals();
};

void TestUyumSoftUbl::writesNamesNamespacesAndForms()
{
    InvoiceType inv;
    inv.ID = IdentifierType { u"DLG2024000000001"_s, {}, {}, {}, {}, {}, {}, {} };
    CodeType currency;
    currency.Value = u"TRY"_s;
    currency.name_ = u"Türk lirası"_s;
    inv.DocumentCurrencyCode = currency;
    inv.Note = { text(u"a"_s), text(u"b"_s), text(u"c"_s) };
    PartyType party;
    PartyNameType name;
    name.Name_ = text(u"Ege Tur"_s);
    party.PartyName = name;
    SupplierPartyType supplier;
    supplier.Party = party;
    inv.AccountingSupplierParty = supplier;
    MonetaryTotalType total;
    total.PayableAmount = AmountType { 118.5, {}, {} };
    inv.LegalMonetaryTotal = total;

    const vp::soap::SoapElement e = writeInvoice(types(), inv, u"Invoice"_s, kServiceNamespace);
    QCOMPARE(e.ns, kServiceNamespace);
    QStringList order;
    for (const auto &c : e.children)
        order << c.name;
    // Only assigned members travel, in member order; a repeated member is one element per entry.
    QCOMPARE(order,
        QStringList({ u"ID"_s, u"Note"_s, u"Note"_s, u"Note"_s, u"DocumentCurrencyCode"_s,
            u"AccountingSupplierParty"_s, u"LegalMonetaryTotal"_s }));
    QCOMPARE(e.child(u"ID")->ns, kCbcNs);
    QCOMPARE(e.child(u"ID")->attributes.size(), 0);
    QCOMPARE(e.child(u"AccountingSupplierParty")->ns, kCacNs);
    const vp::soap::SoapElement *partyName
        = e.find(u"AccountingSupplierParty/Party/PartyName/Name");
    QVERIFY2(partyName, "the cbc Name element travels as Name");
    QCOMPARE(partyName->ns, kCbcNs);
    QCOMPARE(e.find(u"AccountingSupplierParty/Party/PartyName")->ns, kCacNs);
    QCOMPARE(e.child(u"DocumentCurrencyCode")->attribute(u"name"), u"Türk lirası"_s);
    // An amount without its currency travels as bare text.
    const vp::soap::SoapElement *payable = e.find(u"LegalMonetaryTotal/PayableAmount");
    QCOMPARE(payable->text, u"118.5"_s);
    QVERIFY(payable->attributes.isEmpty());

    const QString xml = vp::soap::writeElement(e);
    QVERIFY2(!xml.contains(u"Name_"), qPrintable(xml));
    QVERIFY2(!xml.contains(u"UBLExtensions"), qPrintable(xml));
}

void TestUyumSoftUbl::readsMemberByMember()
{
    // Outside the subset (DueDate), a second entry of a single member (PartyName) and an unknown
    // element are passed over; the whole text stays in OzgunXML.
    const QByteArray xml = R"(<Invoice xmlns="http://tempuri.org/"
        xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"
        xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2">
      <cbc:ID schemeID="X">A1</cbc:ID>
      <cbc:IssueDate>2024-03-15</cbc:IssueDate>
      <cbc:DueDate>2024-04-15</cbc:DueDate>
      <cbc:Note>bir</cbc:Note><cbc:Note>iki</cbc:Note>
      <cac:AccountingSupplierParty><cac:Party>
        <cac:PartyIdentification><cbc:ID schemeID="VKN">1234567890</cbc:ID></cac:PartyIdentification>
        <cac:PartyIdentification><cbc:ID schemeID="MERSISNO">0123</cbc:ID></cac:PartyIdentification>
        <cac:PartyName><cbc:Name>Birinci</cbc:Name></cac:PartyName>
        <cac:PartyName><cbc:Name>İkinci</cbc:Name></cac:PartyName>
        <cac:Unknown/>
      </cac:Party></cac:AccountingSupplierParty>
      <cac:InvoiceLine><cbc:InvoicedQuantity unitCode="KGM">2.5</cbc:InvoicedQuantity>
        <cbc:LineExtensionAmount currencyID="USD">12.75</cbc:LineExtensionAmount></cac:InvoiceLine>
    </Invoice>)";
    const auto element = vp::soap::parseElement(xml);
    QVERIFY(element);
    const UyumInv inv = readInvoice(types(), *element);
    QCOMPARE(inv.ID->Value, u"A1"_s);
    QCOMPARE(inv.ID->schemeID, u"X"_s);
    QCOMPARE(inv.IssueDate->Value, QDate(2024, 3, 15));
    QCOMPARE(inv.Note.size(), 2);
    QCOMPARE(inv.Note[1].Value, u"iki"_s);
    QVERIFY(!inv.UUID);
    const PartyType &party = *inv.AccountingSupplierParty->Party;
    QCOMPARE(party.PartyIdentification.size(), 2);
    QCOMPARE(party.PartyIdentification[1].ID->schemeID, u"MERSISNO"_s);
    QCOMPARE(party.PartyName->Name_->Value, u"Birinci"_s);
    QCOMPARE(inv.InvoiceLine.size(), 1);
    QCOMPARE(inv.InvoiceLine[0].InvoicedQuantity->Value, 2.5);
    QCOMPARE(inv.InvoiceLine[0].InvoicedQuantity->unitCode, u"KGM"_s);
    QCOMPARE(inv.InvoiceLine[0].LineExtensionAmount->currencyID, u"USD"_s);
    QVERIFY(inv.OzgunXML.contains(u"DueDate"));
    QVERIFY(inv.OzgunXML.contains(u"İkinci"));
    QVERIFY(inv.OzgunXML.contains(u"Unknown"));
}

void TestUyumSoftUbl::decimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("sum of tenths") << 0.1 + 0.2 << u"0.3"_s;
    QTest::newRow("kuruş") << 2.675 << u"2.675"_s;
    QTest::newRow("small") << 0.0000001 << u"0.0000001"_s;
    QTest::newRow("large") << 123456789012345678.0 << u"123456789012346000"_s;
    QTest::newRow("negative zero") << -0.0 << u"0"_s;
    QTest::newRow("whole") << 1200.0 << u"1200"_s;
}

// At most 15 significant digits, never in exponent form.
void TestUyumSoftUbl::decimals()
{
    QFETCH(double, value);
    QTEST(wireDecimal(value), "text");
}

QTEST_GUILESS_MAIN(TestUyumSoftUbl)
#include "tst_uyumsoftubl.moc"
