// The invoices, answers and envelopes this program writes pass the revenue administration's XSD
// and schematron; the checkers themselves refuse what they should.
#include "efsamples.h"
#include "efvalidation.h"
#include "einvoice/model/teffatura.h"
#include "einvoice/xml/appresponsewriter.h"
#include "einvoice/xml/envelope.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace vp::test;

namespace {

// Invoices of the samples changed into the cases the samples do not show.
struct InvoiceCase
{
    // Serves as the row's tag and, with hyphens for blanks, as the file name of the written XML,
    // so each name must be unique and fit for a file name.
    const char *name;
    const char *sample;
    // Runs on a fresh copy of the sample before it is written. The test calls it without checking
    // for null, so each row must bring one.
    std::function<void(TEFFatura &)> change;
};

// Gives the header and the lines the same code and reason. The writer takes a line's exemption
// from the line itself, so setting the header alone would leave the lines with their old code.
void exportExemption(TEFFatura &f, const QString &code, const QString &reason)
{
    f.KdvsizlikKodu = code;
    f.KdvsizlikNedeni = reason;
    for (TEFFaturaDetay &line : f.FaturaDetaylari()) {
        line.KdvsizlikKodu = code;
        line.KdvsizlikNedeni = reason;
    }
}

// A sale whose first line carries no VAT: the invoice's VAT subtotals then hold a zero one.
void zeroVatLine(TEFFatura &f)
{
    // A reference, so the edits reach the invoice itself. The invoice must have at least one line,
    // and that line at least one entry in KdvDagilim.
    TEFFaturaDetay &line = f.FaturaDetaylari()[0];
    line.KdvOran = 0;
    line.KdvTutar = 0;
    // Rate and amount are held twice, on the line and in its breakdown. Both are zeroed to agree,
    // since the invoice's VAT subtotals are summed from the breakdown.
    line.KdvDagilim[0].KdvOran = 0;
    line.KdvDagilim[0].KdvTutar = 0;
    // Comes last, so that the totals are taken from the line as changed.
    efSampleTotal(f);
}

const QList<InvoiceCase> &invoiceCases()
{
    // Built once, on the first call. The data function hands out positions in this list and the
    // test looks them up again, so both must see the same order.
    static const QList<InvoiceCase> list {
        { "export 702", "temel-ihrackayitli",
            [](TEFFatura &f) {
                exportExemption(
                    f, u"702"_s, u"DİİB ve Geçici Kabul Rejimi Kapsamındaki Satışlar"_s);
            } },
        { "export 703", "temel-ihrackayitli",
            [](TEFFatura &f) {
                exportExemption(f, u"703"_s,
                    u"4760 s. ÖTV Kanununun 8/2 Md. Kapsamındaki İhraç Kayıtlı Satış"_s);
            } },
        { "zero VAT in a sale with its exemption", "temel-satis-tl",
            [](TEFFatura &f) {
                zeroVatLine(f);
                f.KdvsizlikKodu = u"351"_s;
                f.KdvsizlikNedeni = u"İstisna Olmayan Diğer"_s;
            } },
        { "zero VAT in a return needs no exemption", "temel-iade",
            [](TEFFatura &f) { zeroVatLine(f); } },
        { "quantity with decimals", "temel-satis-tl",
            [](TEFFatura &f) {
                // 4.125 times 250 is exactly 1031.25: the quantity needs three decimals while the
                // amount fits in two, so no rounding blurs the check.
                f.FaturaDetaylari()[0] = efSampleLine(u"Tam gün giriş"_s, 4.125, 250, 1031.25, 20);
                efSampleTotal(f);
            } },
    };
    return list;
}

// The schema asks for the integrator's signature inside the extensions block; an element of a
// foreign namespace stands in for it, as the integrator's signing step would put one there.
QByteArray signedStandIn(const QByteArray &document)
{
    QByteArray signedDoc = document;
    const QByteArray standIn = "<ext:ExtensionContent><sig:Signature "
                               "xmlns:sig=\"urn:test:signature\"/></ext:ExtensionContent>";
    signedDoc.replace("<ext:ExtensionContent/>", standIn);
    signedDoc.replace("<ext:ExtensionContent></ext:ExtensionContent>", standIn);
    return signedDoc;
}

} // namespace

// The tests share one set of prepared packages. Qt runs initTestCase first, and each slot ending
// in _data supplies the rows of the test with the same name.
class TestUblValidation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void officialSampleIsAccepted();
    void brokenInvoiceIsRefused();
    void schemaRefusesAnInvoiceWithoutLines();
    void writtenInvoicesPass_data();
    void writtenInvoicesPass();
    void writtenAnswersPass_data();
    void writtenAnswersPass();
    void writtenEnvelopesPass_data();
    void writtenEnvelopesPass();

private:
    QString writeFile(const QString &name, const QByteArray &content);
    void checkBoth(const QString &file, const QString &schema, const QString &type = QString());

    EfPackages m_packages;
    // Filled by prepare() when it fails, then shown as the reason for the skip or the failure.
    QString m_skipReason;
};

void TestUblValidation::initTestCase()
{
    // This check comes before the one for CI, so a missing folder skips the run there too. A skip
    // in initTestCase leaves out all the tests that follow.
    if (!QFileInfo::exists(validationFolder() + u"/gib"_s))
        QSKIP(qPrintable(
            u"the official packages are not beside the checkout: "_s + validationFolder()));
    // With the packages present, a checker that cannot run must not pass unnoticed in CI.
    if (!m_packages.prepare(&m_skipReason)) {
        // The value must be exactly "true"; with the variable unset or set to anything else the
        // run is skipped instead of failed.
        if (qEnvironmentVariable("CI") == u"true")
            QFAIL(qPrintable(m_skipReason));
        QSKIP(qPrintable(u"the official checks cannot run: "_s + m_skipReason));
    }
}

// Writes into the work folder and returns the full path for the checkers. An existing file of that
// name is overwritten, as happens with answer.xml from row to row.
QString TestUblValidation::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = m_packages.workFolder() + u'/' + name;
    QFile file(path);
    // A short write counts as a failure too. It ends the program, because Qt's check macros return
    // without a value and cannot be used in a function that returns a string.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A failing check returns from this helper but not from its caller, so callers make it their last
// statement.
void TestUblValidation::checkBoth(const QString &file, const QString &schema, const QString &type)
{
    const CheckResult xsd = m_packages.checkXsd(file, schema);
    QVERIFY2(xsd.passed && xsd.output.contains(u"validates"), qPrintable(xsd.output));
    const CheckResult sch = m_packages.checkSchematron(file, type);
    // Asked before the result, so that a checker that could not run is told apart from one that
    // refused the document.
    QVERIFY2(sch.ran, qPrintable(sch.output));
    QVERIFY2(sch.passed, qPrintable(sch.output));
}

// Tries the checkers on a document this program did not write. If this fails, look at the checking
// set-up before the writers.
void TestUblValidation::officialSampleIsAccepted()
{
    const QString sample = m_packages.packageXml(u"TicariFaturaOrnegi.xml"_s);
    const CheckResult xsd = m_packages.checkXsd(sample);
    QVERIFY2(xsd.passed, qPrintable(xsd.output));
    const CheckResult sch = m_packages.checkSchematron(sample);
    QVERIFY2(sch.ran, qPrintable(sch.output));
    QVERIFY2(sch.passed, qPrintable(sch.output));
}

void TestUblValidation::brokenInvoiceIsRefused()
{
    // A wrong invoice number and an empty person name: the checker must report both.
    auto invoice = makeEfSample(u"earsiv-satis-kisi"_s);
    // The rule's own example has 16 characters, ABC2009123456789; this number has 7.
    invoice->EFaturaNo = u"DLG24-1"_s;
    invoice->AliciFirma.Unvani.clear();
    const QString file = writeFile(u"broken.xml"_s, invoice->UblDocument(false, true).toUtf8());
    const CheckResult sch = m_packages.checkSchematron(file, u"earchive"_s);
    QVERIFY2(sch.ran, qPrintable(sch.output));
    // Means something only after the check that the schematron ran, since a checker that did not
    // run has passed nothing either.
    QVERIFY(!sch.passed);
    QVERIFY2(sch.output.contains(u"cbc:ID elemanı 'ABC2009123456789' formatında"),
        qPrintable(sch.output));
    QVERIFY2(sch.output.contains(u"cbc:FirstName ve cbc:FamilyName"), qPrintable(sch.output));
}

// An invoice needs at least one line: the schema itself says so, which is why the writer refuses
// an invoice without lines.
void TestUblValidation::schemaRefusesAnInvoiceWithoutLines()
{
    QString text = makeEfSample(u"temel-satis-tl"_s)->UblDocument(true, false).text();
    // The greedy match reaches from the first opening tag to the last closing one, so all lines go
    // at once. A dot does not match a line break, so the text between them must hold none.
    text.remove(QRegularExpression(u"<cac:InvoiceLine>.*</cac:InvoiceLine>"_s));
    // The signature is put in so that the missing lines, and not an empty extensions block, are
    // what the schema refuses.
    const QString file = writeFile(u"no-lines.xml"_s, signedStandIn(text.toUtf8()));
    const CheckResult xsd = m_packages.checkXsd(file);
    QVERIFY2(xsd.ran, qPrintable(xsd.output));
    QVERIFY(!xsd.passed);
    QVERIFY2(xsd.output.contains(u"InvoiceLine"), qPrintable(xsd.output));
}

void TestUblValidation::writtenInvoicesPass_data()
{
    QTest::addColumn<QString>("sample");
    // A position in invoiceCases(), or -1 for the sample as it is.
    QTest::addColumn<int>("change");
    for (const QString &name : efSampleNames())
        QTest::newRow(qPrintable(name)) << name << -1;
    for (int i = 0; i < invoiceCases().size(); ++i)
        QTest::newRow(invoiceCases()[i].name) << QString::fromLatin1(invoiceCases()[i].sample) << i;
}

void TestUblValidation::writtenInvoicesPass()
{
    QFETCH(QString, sample);
    QFETCH(int, change);
    auto invoice = makeEfSample(sample);
    if (change >= 0)
        invoiceCases()[change].change(*invoice);
    // Looked up by the sample's name, so a changed case is written and checked with the options of
    // the sample it starts from.
    const EfSampleOptions options = efSampleOptions(sample);
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    const QString file = writeFile(
        name + u".xml"_s, invoice->UblDocument(false, options.eArsivReference).toUtf8());
    const QByteArray withBlock = invoice->UblDocument(true, options.eArsivReference).toUtf8();
    const CheckResult xsd
        = m_packages.checkXsd(writeFile(name + u"-signed.xml"_s, signedStandIn(withBlock)));
    QVERIFY2(xsd.passed, qPrintable(xsd.output));
    const CheckResult sch = m_packages.checkSchematron(file, options.schematronType);
    QVERIFY2(sch.ran, qPrintable(sch.output));
    QVERIFY2(sch.passed, qPrintable(sch.output));
}

void TestUblValidation::writtenAnswersPass_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("personBuyer");
    // The answer's kind travels as a number and is cast back to the enum in the test.
    QTest::newRow("KABUL") << int(TEFUygulamaYaniti::KABUL) << false;
    QTest::newRow("RET") << int(TEFUygulamaYaniti::RET) << false;
    QTest::newRow("IADE") << int(TEFUygulamaYaniti::IADE) << false;
    QTest::newRow("KABUL from a person") << int(TEFUygulamaYaniti::KABUL) << true;
    QTest::newRow("RET from a person") << int(TEFUygulamaYaniti::RET) << true;
}

// The answer passes the schema (with a signature standing in the extensions block, as the
// integrator's signing step puts one there) and the schematron.
void TestUblValidation::writtenAnswersPass()
{
    QFETCH(int, code);
    QFETCH(bool, personBuyer);
    const auto inv = makeEfAnsweredSample(TEFUygulamaYaniti(code), personBuyer);
    const QString file
        = writeFile(u"answer.xml"_s, signedStandIn(vp::BuildApplicationResponse(*inv).toUtf8()));
    checkBoth(file, m_packages.schemaFile(u"UBL-ApplicationResponse-2.1.xsd"_s));
}

void TestUblValidation::writtenEnvelopesPass_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("personBuyer");
    QTest::newRow("invoice") << u"invoice"_s << false;
    QTest::newRow("invoice to a person") << u"invoice"_s << true;
    QTest::newRow("answer") << u"answer"_s << false;
    QTest::newRow("answer from a person") << u"answer"_s << true;
}

// Envelopes are checked with their payload: the envelope schemas together with the package, and
// the schematron's envelope rules, which also compare the envelope's parties with the document's.
void TestUblValidation::writtenEnvelopesPass()
{
    QFETCH(QString, kind);
    QFETCH(bool, personBuyer);
    const auto inv = makeEfAnsweredSample(TEFUygulamaYaniti::KABUL, personBuyer);
    vp::EfXmlDocument envelope;
    if (kind == u"invoice") {
        // Set before UblDocument() below reads the invoice, as this envelope carries it from the
        // seller to the buyer.
        inv->Yon = TEFaturaYon::GIDEN;
        envelope = vp::BuildPackageEnvelope(efEnvelopeParty(inv->GonderenFirma),
            efEnvelopeParty(inv->AliciFirma), u"INVOICE"_s, inv->UblDocument(true), inv->UUID(),
            u"SENDERENVELOPE"_s);
    } else {
        // An answer travels the other way, so the parties change places: the buyer sends and the
        // seller receives. The envelope also takes the answer's own UUID instead of the invoice's.
        envelope = vp::BuildPackageEnvelope(efEnvelopeParty(inv->AliciFirma),
            efEnvelopeParty(inv->GonderenFirma), u"APPLICATIONRESPONSE"_s,
            vp::BuildApplicationResponse(*inv), inv->UygulamaYaniti().UygulamaYanitiUUID,
            u"POSTBOXENVELOPE"_s);
    }
    const QString file = writeFile(u"envelope.xml"_s, signedStandIn(envelope.toUtf8()));
    checkBoth(file, m_packages.schemaFile(u"PackageProxy_1_2.xsd"_s));
}

QTEST_GUILESS_MAIN(TestUblValidation)
#include "tst_ublvalidation.moc"
