// The engine's invoices as UyumSoft's UBL object tree: every written invoice passes the revenue
// administration's XSD and schematron, amounts and currencies travel exactly, and a received tree
// reads back into the engine's invoice.
#include "efsamples.h"
#include "efvalidation.h"
#include "einvoice/integrators/uyumsoft/uyumsoftcontract.h"
#include "einvoice/integrators/uyumsoft/uyumsoftmapping.h"
#include "einvoice/util/eferror.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vp::test;
using namespace vp::uyumsoft;

namespace {

const vp::soap::TypeRegistry &types() { return IntegrationBinding().types; }

// The host hands an exemption over on the VAT entries of the lines, where the mapping reads it.
void exemptionOnEntries(TEFFatura &inv)
{
    for (TEFFaturaDetay &l : inv.FaturaDetaylari()) {
        for (TEFKdvDetay &k : l.KdvDagilim) {
            if (k.Tevkifat == 0 && !l.KdvsizlikNedeni.isEmpty()) {
                k.KdvsizlikKodu = l.KdvsizlikKodu;
                k.KdvsizlikNedeni = l.KdvsizlikNedeni;
            }
        }
    }
}

// The integrator signs what it receives: its signature stands in the extensions block of the
// stored document, which the schema asks for.
QByteArray signedStandIn(QByteArray document)
{
    const qsizetype start = document.indexOf('>', document.indexOf("<Invoice")) + 1;
    document.insert(start,
        "<ext:UBLExtensions xmlns:ext=\"urn:oasis:names:specification:ubl:schema:xsd:"
        "CommonExtensionComponents-2\"><ext:UBLExtension><ext:ExtensionContent><sig:Signature "
        "xmlns:sig=\"urn:test:signature\"/></ext:ExtensionContent></ext:UBLExtension>"
        "</ext:UBLExtensions>");
    return document;
}

// A foreign-currency sale with a discount on one line and two VAT rates.
std::unique_ptr<TEFFatura> usdTwoRates()
{
    auto inv = makeEfSample(u"ticari-satis-usd"_s);
    inv->FaturaDetaylari()[0] = efSampleLine(u"Acenta grup girişi"_s, 40, 12.5, 450, 20);
    inv->FaturaDetaylari()[0].IndirimOran = 10;
    inv->FaturaDetaylari()[1] = efSampleLine(u"Dolap kiralama"_s, 40, 1.25, 50, 10);
    efSampleTotal(*inv);
    return inv;
}

const vp::soap::SoapElement *path(const vp::soap::SoapElement &root, QStringView steps)
{
    return root.find(steps);
}

} // namespace

class TestUyumSoftMapping : public QObject
{
    Q_OBJECT

private slots:
    void writtenInvoicesPass_data();
    void writtenInvoicesPass();
    void foreignCurrencyAmountsAreExact();
    void lineAndPartyForms_data();
    void lineAndPartyForms();
    void buildFailures();
    void readsBackWhatItWrote();
    void readingTakesReceivedForms();
    void readingRefusesMissingPieces_data();
    void readingRefusesMissingPieces();
    void unitTexts_data();
    void unitTexts();
};

void TestUyumSoftMapping::writtenInvoicesPass_data()
{
    QTest::addColumn<QString>("sample");
    for (const QString &name : efSampleNames())
        QTest::newRow(qPrintable(name)) << name;
    QTest::newRow("usd two rates with a discount") << QString();
}

void TestUyumSoftMapping::writtenInvoicesPass()
{
    QFETCH(QString, sample);
    if (!QFileInfo::exists(validationFolder() + u"/gib"_s))
        QSKIP("the official packages are not beside the checkout");
    static EfPackages packages;
    static QString why;
    static const bool ready = packages.prepare(&why);
    if (!ready) {
        if (qEnvironmentVariable("CI") == u"true")
            QFAIL(qPrintable(why));
        QSKIP(qPrintable(why));
    }
    auto inv = sample.isEmpty() ? usdTwoRates() : makeEfSample(sample);
    exemptionOnEntries(*inv);
    const auto tree = BuildUyumSoftInvoice(*inv);
    const QByteArray xml = ublDocumentXml(types(), *tree);
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    const QString file = packages.workFolder() + u"/uyum-"_s + name + u".xml"_s;
    const QString signedFile = packages.workFolder() + u"/uyum-signed-"_s + name + u".xml"_s;
    for (const auto &[path, content] :
        { std::pair { file, xml }, { signedFile, signedStandIn(xml) } }) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const CheckResult xsd = packages.checkXsd(signedFile);
    QVERIFY2(xsd.passed, qPrintable(xsd.output + QString::fromUtf8(xml)));
    const CheckResult sch = packages.checkSchematron(
        file, sample.isEmpty() ? QString() : efSampleOptions(sample).schematronType);
    QVERIFY2(sch.ran, qPrintable(sch.output));
    QVERIFY2(sch.passed, qPrintable(sch.output + QString::fromUtf8(xml)));
}

void TestUyumSoftMapping::foreignCurrencyAmountsAreExact()
{
    auto inv = usdTwoRates();
    const auto tree = BuildUyumSoftInvoice(*inv);
    const vp::soap::SoapElement e = writeInvoice(types(), *tree, u"Invoice"_s, kServiceNamespace);
    QCOMPARE(path(e, u"DocumentCurrencyCode")->text, u"USD"_s);
    // Every amount, taxes included, in the invoice's currency.
    std::function<void(const vp::soap::SoapElement &)> walk = [&](const vp::soap::SoapElement &x) {
        if (x.name.endsWith(u"Amount"_s))
            QCOMPARE(x.attribute(u"currencyID").value_or(u"(none)"_s), u"USD"_s);
        for (const auto &c : x.children)
            walk(c);
    };
    walk(e);
    const vp::soap::SoapElement *rate = path(e, u"PricingExchangeRate");
    QVERIFY(rate);
    QCOMPARE(rate->childText(u"SourceCurrencyCode"), u"USD"_s);
    QCOMPARE(rate->childText(u"TargetCurrencyCode"), u"TRY"_s);
    QCOMPARE(rate->childText(u"CalculationRate"), u"30.876543"_s);
    QCOMPARE(rate->childText(u"Date"), u"2024-03-14"_s);

    const vp::soap::SoapElement *tax = path(e, u"TaxTotal");
    QCOMPARE(tax->childText(u"TaxAmount"), u"95"_s);
    const auto subtotals = tax->childrenNamed(u"TaxSubtotal");
    QCOMPARE(subtotals.size(), 2);
    QCOMPARE(subtotals[0]->childText(u"Percent"), u"20"_s);
    QCOMPARE(subtotals[0]->childText(u"TaxAmount"), u"90"_s);
    QCOMPARE(subtotals[1]->childText(u"Percent"), u"10"_s);
    QCOMPARE(subtotals[1]->childText(u"TaxAmount"), u"5"_s);

    const vp::soap::SoapElement *totals = path(e, u"LegalMonetaryTotal");
    QCOMPARE(totals->childText(u"LineExtensionAmount"), u"500"_s);
    QCOMPARE(totals->childText(u"AllowanceTotalAmount"), u"50"_s);
    QCOMPARE(totals->childText(u"TaxInclusiveAmount"), u"595"_s);
    QCOMPARE(totals->childText(u"PayableAmount"), u"595"_s);

    const auto lines = e.childrenNamed(u"InvoiceLine");
    QCOMPARE(lines.size(), 2);
    const vp::soap::SoapElement *discount = lines[0]->child(u"AllowanceCharge");
    QCOMPARE(discount->childText(u"ChargeIndicator"), u"false"_s);
    QCOMPARE(discount->childText(u"MultiplierFactorNumeric"), u"0.1"_s);
    QCOMPARE(discount->childText(u"Amount"), u"50"_s);
    QCOMPARE(discount->childText(u"BaseAmount"), u"500"_s);
    QCOMPARE(lines[0]->find(u"TaxTotal/TaxAmount")->text, u"90"_s);
    QCOMPARE(lines[0]->find(u"TaxTotal/TaxSubtotal/TaxableAmount")->text, u"450"_s);
    QCOMPARE(lines[0]->find(u"Price/PriceAmount")->text, u"12.5"_s);
    QCOMPARE(lines[1]->find(u"TaxTotal/TaxAmount")->text, u"5"_s);
    QCOMPARE(lines[1]->find(u"TaxTotal/TaxSubtotal/Percent")->text, u"10"_s);
    QCOMPARE(lines[1]->find(u"Price/PriceAmount")->text, u"1.25"_s);

    // A lira invoice writes TRY, never the engine's TRL, and carries no rate.
    auto lira = makeEfSample(u"temel-satis-tl"_s);
    const vp::soap::SoapElement l
        = writeInvoice(types(), *BuildUyumSoftInvoice(*lira), u"Invoice"_s, kServiceNamespace);
    QCOMPARE(path(l, u"DocumentCurrencyCode")->text, u"TRY"_s);
    QCOMPARE(path(l, u"LegalMonetaryTotal/PayableAmount")->attribute(u"currencyID"), u"TRY"_s);
    QVERIFY(!path(l, u"PricingExchangeRate"));
}

void TestUyumSoftMapping::lineAndPartyForms_data()
{
    QTest::addColumn<double>("discountRate");
    QTest::addColumn<double>("net");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("taxNumber");
    QTest::addColumn<QString>("charge");
    QTest::addColumn<QString>("factor");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("familyName");
    QTest::addColumn<QString>("partyName");
    QTest::addColumn<QString>("scheme");
    QTest::newRow("discount, person")
        << 10.0 << 27.0 << u"Ali Veli Yılmaz"_s << u"12345678901"_s << u"false"_s << u"0.1"_s
        << u"3"_s << u"Ali Veli"_s << u"Yılmaz"_s << QString() << u"TCKN"_s;
    QTest::newRow("surcharge, company")
        << -5.0 << 31.5 << u"Ali Veli Yılmaz"_s << u"1234567890"_s << u"true"_s << u"0.05"_s
        << u"1.5"_s << QString() << QString() << u"Ali Veli Yılmaz"_s << u"VKN"_s;
    QTest::newRow("blanks after the title")
        << 0.0 << 30.0 << u"Ali Veli Yılmaz  "_s << u"123 456 789 01"_s << u"false"_s << u"0"_s
        << u"0"_s << u"Ali Veli"_s << u"Yılmaz"_s << QString() << u"TCKN"_s;
    // The receiving side refuses an empty first name: a one-word title stands for both.
    QTest::newRow("one-word title")
        << 0.0 << 30.0 << u"Mehmet"_s << u"12345678901"_s << u"false"_s << u"0"_s << u"0"_s
        << u"Mehmet"_s << u"Mehmet"_s << QString() << u"TCKN"_s;
}

void TestUyumSoftMapping::lineAndPartyForms()
{
    QFETCH(double, discountRate);
    QFETCH(double, net);
    QFETCH(QString, title);
    QFETCH(QString, taxNumber);
    auto inv = makeEfSample(u"temel-satis-tl"_s);
    TEFFaturaDetay l = efSampleLine(u"Giriş"_s, 3, 10, net, 20);
    l.IndirimOran = discountRate;
    inv->FaturaDetaylari() = { l };
    inv->AliciFirma.Unvani = title;
    inv->AliciFirma.setVergiNosu(taxNumber);
    efSampleTotal(*inv);
    const vp::soap::SoapElement e
        = writeInvoice(types(), *BuildUyumSoftInvoice(*inv), u"Invoice"_s, kServiceNamespace);
    const vp::soap::SoapElement *ac = e.find(u"InvoiceLine/AllowanceCharge");
    QTEST(ac->childText(u"ChargeIndicator"), "charge");
    QTEST(ac->childText(u"MultiplierFactorNumeric"), "factor");
    QTEST(ac->childText(u"Amount"), "amount");
    QCOMPARE(ac->childText(u"BaseAmount"), u"30"_s);

    const vp::soap::SoapElement *party = e.find(u"AccountingCustomerParty/Party");
    QTEST(party->find(u"PartyIdentification/ID")->attribute(u"schemeID").value_or(QString()),
        "scheme");
    QCOMPARE(party->find(u"PartyIdentification/ID")->text, QString(taxNumber).remove(u' '));
    QCOMPARE(party->childrenNamed(u"PartyIdentification").size(), 1);
    QTEST(party->find(u"PartyName/Name") ? party->find(u"PartyName/Name")->text : QString(),
        "partyName");
    QTEST(party->find(u"Person/FirstName") ? party->find(u"Person/FirstName")->text : QString(),
        "firstName");
    QTEST(party->find(u"Person/FamilyName") ? party->find(u"Person/FamilyName")->text : QString(),
        "familyName");

    // Received back, the amount of the allowance turns into the rate again (a surcharge reads as
    // a discount).
    UyumInv received = readInvoice(types(), e);
    const auto back = ReadUyumSoftInvoice(received);
    QCOMPARE(back->FaturaDetaylari()[0].IndirimOran, std::fabs(discountRate));
}

void TestUyumSoftMapping::buildFailures()
{
    auto inv = makeEfSample(u"temel-satis-tl"_s);
    inv->AddFaturaEki(u"/nonexistent/folder/style.xslt"_s, u"application/xml"_s);
    try {
        BuildUyumSoftInvoice(*inv);
        QFAIL("an unreadable attachment was sent");
    } catch (const vp::EfError &e) {
        QVERIFY2(e.message().contains(u"/nonexistent/folder/style.xslt"), qPrintable(e.message()));
    }

    auto withheldOnly = makeEfSample(u"temel-satis-tl"_s);
    withheldOnly->FaturaDetaylari()[1].KdvDagilim[0].Tevkifat = 1;
    try {
        BuildUyumSoftInvoice(*withheldOnly);
        QFAIL("a line without VAT was sent");
    } catch (const vp::EfError &e) {
        QVERIFY2(e.message().contains(u"2. satır"), qPrintable(e.message()));
    }
}

void TestUyumSoftMapping::readsBackWhatItWrote()
{
    QTemporaryDir dir;
    const QString sheet = dir.filePath(u"fatura.xslt"_s);
    {
        QFile f(sheet);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(u"<xsl:stylesheet>çğ</xsl:stylesheet>"_s.toUtf8());
    }
    auto inv = usdTwoRates();
    inv->FaturaTipi = TEFFaturaTip::OZELMATRAH;
    inv->Aciklama = u"Birinci satır\r\nİkinci satır"_s;
    inv->SiparisTarih = QDateTime();
    inv->SiparisNo = u"SP-1"_s;
    inv->IrsaliyeNo = u"IRS-1"_s;
    inv->IrsaliyeTarih = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    inv->AddFaturaEki(sheet, u"text/xsl"_s);
    const auto tree = BuildUyumSoftInvoice(*inv);
    QCOMPARE(tree->InvoiceTypeCode->Value, u"OZELMATRAH"_s);
    QCOMPARE(tree->Note.size(), 3);
    QVERIFY(tree->Note[0].Value.startsWith(u"Yalnız : "));
    QCOMPARE(tree->OrderReference->IssueDate->Value, QDate(2024, 3, 15));
    QCOMPARE(tree->DespatchDocumentReference.size(), 1);
    QCOMPARE(tree->DespatchDocumentReference[0].IssueDate->Value, QDate(2024, 3, 15));
    QCOMPARE(tree->AdditionalDocumentReference.size(), 1);
    QCOMPARE(
        tree->AdditionalDocumentReference[0].Attachment->EmbeddedDocumentBinaryObject->filename,
        u"fatura.xslt"_s);

    // Through the wire and back.
    const vp::soap::SoapElement e = writeInvoice(types(), *tree, u"Invoice"_s, kServiceNamespace);
    const auto parsed = vp::soap::parseElement(vp::soap::writeElement(e).toUtf8());
    QVERIFY(parsed);
    const auto back = ReadUyumSoftInvoice(readInvoice(types(), *parsed));
    QCOMPARE(back->FaturaTuru, TEFFaturaTur::TICARIFATURA);
    QCOMPARE(back->FaturaTipi, TEFFaturaTip::OZELMATRAH);
    QCOMPARE(back->FaturaNo, inv->EFaturaNo);
    QCOMPARE(back->UUID(), inv->UUID());
    QCOMPARE(back->Tarih, QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    QCOMPARE(back->Doviz, TEFDovizCins::USD);
    QCOMPARE(
        back->Aciklama, u"Yalnız : "_s + inv->Yaziyla() + u"\rBirinci satır\rİkinci satır\r"_s);
    QCOMPARE(back->XSLT, u"<xsl:stylesheet>çğ</xsl:stylesheet>"_s);
    QCOMPARE(back->GonderenFirma.Unvani, inv->GonderenFirma.Unvani);
    QCOMPARE(back->GonderenFirma.VergiNosu(), inv->GonderenFirma.VergiNosu());
    QCOMPARE(back->GonderenFirma.Sehir, inv->GonderenFirma.Sehir);
    QCOMPARE(back->GonderenFirma.Ulke, inv->GonderenFirma.Ulke);
    QCOMPARE(back->AliciFirma.Cadde, inv->AliciFirma.Cadde);
    QCOMPARE(back->FaturaDetaylari().size(), 2);
    const TEFFaturaDetay &l = back->FaturaDetaylari()[0];
    QCOMPARE(l.UrunAdi, u"Acenta grup girişi"_s);
    QCOMPARE(l.Adet, 40.0);
    QCOMPARE(l.BirimFiyat, 12.5);
    QCOMPARE(l.AraToplam, 450.0);
    QCOMPARE(l.IndirimOran, 10.0);
    QCOMPARE(l.BirimKodu(), u"NIU"_s);
    QCOMPARE(l.KdvOran, 20.0);
    QCOMPARE(l.KdvDagilim.size(), 1);
    QCOMPARE(l.KdvDagilim[0].Kodu, u"0015"_s);
    QCOMPARE(l.KdvDagilim[0].Tutar, 450.0);
    QCOMPARE(l.KdvDagilim[0].KdvTutar, 90.0);
    QCOMPARE(back->NetToplam, 500.0);
    QCOMPARE(back->GenelToplam, 595.0);
    QCOMPARE(back->KdvTutar, 95.0);
}

// What the service sends may differ from what the program writes: the lira as "TRY", types the
// engine knows besides sales, unit codes in other cases, and a payable amount below the inclusive
// one.
void TestUyumSoftMapping::readingTakesReceivedForms()
{
    auto inv = makeEfSample(u"temel-satis-tl"_s);
    auto tree = BuildUyumSoftInvoice(*inv);
    tree->InvoiceTypeCode->Value = u"IHRACKAYITLI"_s;
    tree->InvoiceLine[0].InvoicedQuantity->unitCode = u"niu "_s;
    tree->InvoiceLine[1].InvoicedQuantity->unitCode = u"KGM"_s;
    tree->LegalMonetaryTotal->TaxExclusiveAmount->Value = 100;
    tree->LegalMonetaryTotal->TaxInclusiveAmount->Value = 120;
    tree->LegalMonetaryTotal->PayableAmount->Value = 118;
    const auto back = ReadUyumSoftInvoice(*tree);
    QCOMPARE(back->Doviz, TEFDovizCins::TRL);
    QCOMPARE(back->FaturaTipi, TEFFaturaTip::IHRACKAYITLI);
    QCOMPARE(back->FaturaDetaylari()[0].BirimKodu(), u"NIU"_s);
    QCOMPARE(back->FaturaDetaylari()[1].BirimKodu(), u"KGM"_s);
    QCOMPARE(back->GenelToplam, 118.0);
    QCOMPARE(back->KdvTutar, 18.0);

    tree->InvoiceTypeCode->Value = u"KONAKLAMAVERGISI"_s;
    QCOMPARE(ReadUyumSoftInvoice(*tree)->FaturaTipi, TEFFaturaTip::IADE);
}

void TestUyumSoftMapping::readingRefusesMissingPieces_data()
{
    QTest::addColumn<int>("piece");
    QTest::addColumn<QString>("message");
    QTest::newRow("ProfileID") << 0 << u"ProfileID"_s;
    QTest::newRow("UUID") << 1 << u"UUID"_s;
    QTest::newRow("currency") << 2 << u"para birimi"_s;
    QTest::newRow("supplier's address") << 3 << u"gönderen adresi"_s;
    QTest::newRow("customer's tax number") << 4 << u"alıcı vergi numarası"_s;
    QTest::newRow("line's price") << 5 << u"2. satırın fiyatı"_s;
    QTest::newRow("exemption code") << 6 << u"muafiyet kodu"_s;
}

void TestUyumSoftMapping::readingRefusesMissingPieces()
{
    QFETCH(int, piece);
    QFETCH(QString, message);
    auto tree = BuildUyumSoftInvoice(*makeEfSample(u"temel-satis-tl"_s));
    switch (piece) {
    case 0:
        tree->ProfileID.reset();
        break;
    case 1:
        tree->UUID.reset();
        break;
    case 2:
        tree->DocumentCurrencyCode.reset();
        break;
    case 3:
        tree->AccountingSupplierParty->Party->PostalAddress.reset();
        break;
    case 4:
        tree->AccountingCustomerParty->Party->PartyIdentification.clear();
        break;
    case 5:
        tree->InvoiceLine[1].Price.reset();
        break;
    case 6:
        tree->InvoiceLine[0].TaxTotal->TaxSubtotal[0].TaxCategory->TaxExemptionReason
            = TextType { u"Diğer"_s, {}, {} };
        break;
    }
    try {
        ReadUyumSoftInvoice(*tree);
        QFAIL("an incomplete invoice was read");
    } catch (const vp::EfError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

void TestUyumSoftMapping::unitTexts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("NIU") << u"NIU"_s << u"ADET"_s;
    QTest::newRow("niu and a blank") << u"niu "_s << u"ADET"_s;
    QTest::newRow("KGM") << u"KGM"_s << u"KGM"_s;
    QTest::newRow("PK") << u"PK"_s << u"PK"_s;
}

void TestUyumSoftMapping::unitTexts()
{
    QFETCH(QString, code);
    QTEST(UnitTextFromUblCode(code), "text");
}

QTEST_GUILESS_MAIN(TestUyumSoftMapping)
#include "tst_uyumsoftmapping.moc"
