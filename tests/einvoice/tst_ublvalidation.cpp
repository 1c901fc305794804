// The invoices this program writes pass the revenue administration's XSD and schematron.
#include "efsamples.h"
#include "efvalidation.h"
#include "einvoice/model/teffatura.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vp::test;

class TestUblValidation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void officialSampleIsAccepted();
    void brokenInvoiceIsRefused();
    void writtenInvoicesPass_data();
    void writtenInvoicesPass();

private:
    static QByteArray signedStandIn(const QByteArray &document);
    QString writeFile(const QString &name, const QByteArray &content);

    EfPackages m_packages;
    QString m_skipReason;
};

void TestUblValidation::initTestCase()
{
    if (!QFileInfo::exists(validationFolder() + u"/gib"_s))
        QSKIP(qPrintable(
            u"the official packages are not beside the checkout: "_s + validationFolder()));
    // With the packages present, a checker that cannot run must not pass unnoticed in CI.
    if (!m_packages.prepare(&m_skipReason)) {
        if (qEnvironmentVariable("CI") == u"true")
            QFAIL(qPrintable(m_skipReason));
        QSKIP(qPrintable(u"the official checks cannot run: "_s + m_skipReason));
    }
}

QString TestUblValidation::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = m_packages.workFolder() + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The schema asks for the integrator's signature inside the extensions block; an element of a
// foreign namespace stands in for it, as the integrator's signing step would put one there.
QByteArray TestUblValidation::signedStandIn(const QByteArray &document)
{
    QByteArray signedDoc = document;
    const QByteArray standIn = "<ext:ExtensionContent><sig:Signature "
                               "xmlns:sig=\"urn:test:signature\"/></ext:ExtensionContent>";
    if (signedDoc.contains("<ext:ExtensionContent/>"))
        signedDoc.replace("<ext:ExtensionContent/>", standIn);
    else
        signedDoc.replace("<ext:ExtensionContent></ext:ExtensionContent>", standIn);
    return signedDoc;
}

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
    invoice->EFaturaNo = u"DLG24-1"_s;
    invoice->AliciFirma.Unvani.clear();
    const QString file = writeFile(u"broken.xml"_s, invoice->UblDocument(false, true).toUtf8());
    const CheckResult sch = m_packages.checkSchematron(file, u"earchive"_s);
    QVERIFY2(sch.ran, qPrintable(sch.output));
    QVERIFY(!sch.passed);
    QVERIFY2(sch.output.contains(u"cbc:ID elemanı 'ABC2009123456789' formatında"),
        qPrintable(sch.output));
    QVERIFY2(sch.output.contains(u"cbc:FirstName ve cbc:FamilyName"), qPrintable(sch.output));
}

void TestUblValidation::writtenInvoicesPass_data()
{
    QTest::addColumn<QString>("sample");
    for (const QString &name : efSampleNames())
        QTest::newRow(qPrintable(name)) << name;
}

void TestUblValidation::writtenInvoicesPass()
{
    QFETCH(QString, sample);
    auto invoice = makeEfSample(sample);
    const EfSampleOptions options = efSampleOptions(sample);
    const QString file = writeFile(
        sample + u".xml"_s, invoice->UblDocument(false, options.eArsivReference).toUtf8());
    const QByteArray withBlock = invoice->UblDocument(true, options.eArsivReference).toUtf8();
    const CheckResult xsd
        = m_packages.checkXsd(writeFile(sample + u"-signed.xml"_s, signedStandIn(withBlock)));
    QVERIFY2(xsd.passed, qPrintable(xsd.output));
    const CheckResult sch = m_packages.checkSchematron(file, options.schematronType);
    QVERIFY2(sch.ran, qPrintable(sch.output));
    QVERIFY2(sch.passed, qPrintable(sch.output));
}

QTEST_GUILESS_MAIN(TestUblValidation)
#include "tst_ublvalidation.moc"
