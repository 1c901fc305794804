// E-invoice documents rendered to HTML through their style sheets: the official samples with the
// official sheets, the preview of a park invoice, and sheets or documents that try to reach
// files, folders or the network.
#include "efsamples.h"
#include "efvalidation.h"
#include "einvoice/model/teffatura.h"
#include "einvoice/util/eferror.h"
#include "einvoice/util/effolders.h"
#include "einvoice/xml/efxslt.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace vp;

namespace {

// Renders e-invoice documents to HTML through efRenderDocumentFile and efRenderHtml and checks
// either the page or the message of the EfError thrown. Tests that need the official package use
// the copy initTestCase unpacks and are skipped without it; the others build their own sheets and
// documents. Site provides a temporary program folder with a neighbouring folder outside it. Many
// tests list the folder tree before and after rendering, and the two lists must match, so a
// rendering that leaves a file behind fails.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below the folder with its size, to find what a rendering wrote.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // Folders and hidden entries are listed too, so an empty folder made by a sheet is noticed as
    // well.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files.append(it.filePath() + u' ' + QString::number(it.fileInfo().size()));
    }
    // QDirIterator promises no order, and the lists taken before and after are compared item by
    // item.
    files.sort();
    return files;
}

// Turns the expected exception into its message. An empty result means that nothing was thrown;
// exceptions of other types pass through.
QString renderError(const std::function<void()> &body)
{
    try {
        body();
    } catch (const EfError &e) {
        return e.message();
    }
    return {};
}

// Leaves the root element open, so whoever uses it must append the closing tag. Declaring exsl as
// an extension prefix makes exsl:document an instruction instead of plain output.
const QByteArray kSheetHead = "<xsl:stylesheet version=\"1.0\" "
                              "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
                              "xmlns:exsl=\"http://exslt.org/common\" "
                              "extension-element-prefixes=\"exsl\">"
                              "<xsl:output method=\"html\" encoding=\"UTF-8\"/>";

// The body lands after the paragraph with the ID, inside the only template, so it runs once for
// the document.
QByteArray sheetWith(const QByteArray &body)
{
    return kSheetHead
        + "<xsl:template match=\"/\"><html><body><p><xsl:value-of select=\"//ID\"/>"
          "</p>"
        + body + "</body></html></xsl:template></xsl:stylesheet>";
}

// The href goes in unescaped and must not contain a double quote. Lone carriage returns separate
// the parts, which XML accepts as line ends.
QByteArray documentNaming(const QByteArray &href)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r<?xml-stylesheet type=\"text/xsl\" href=\""
        + href + "\"?>\r<Invoice><ID>ABC2026000000001</ID></Invoice>";
}

} // namespace

class TestEfXslt : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_packages;
    QString m_ublXml;
    // Empty when the package is ready; otherwise the reason that the tests needing it give when
    // they skip.
    QString m_packageError;

    // A program folder inside a root that also holds files the sheets must not reach.
    struct Site
    {
        QTemporaryDir root;
        QString program;
        QString outside;
        // The files outside are well formed, so a refused read comes from the rule on folders and
        // not from broken content. The text PAROLA-123 occurs in no other file, which lets
        // hostile() search messages for it.
        Site()
        {
            program = root.path() + u"/program/"_s;
            outside = root.path() + u"/outside/"_s;
            QDir().mkpath(program);
            QDir().mkpath(outside);
            writeFile(outside + u"secret.xml"_s, "<secret>PAROLA-123</secret>");
            writeFile(outside + u"outside.xslt"_s,
                kSheetHead + "<xsl:template name=\"t\"/></xsl:stylesheet>");
            writeFile(program + u"inside.xml"_s, "<inside>İÇERİDEKİ</inside>");
            writeFile(program + u"part.xslt"_s,
                kSheetHead
                    + "<xsl:template name=\"part\"><b>PARÇA</b></xsl:template></xsl:stylesheet>");
        }
    };

private slots:
    void initTestCase()
    {
        const QString zip = vp::test::validationFolder() + u"/gib/UBL-TR1.2.1_Paketi.zip"_s;
        // A missing package is recorded and not failed here, because a failure in initTestCase
        // would stop the tests that do not need it.
        if (!QFileInfo::exists(zip))
            m_packageError = u"the official package is not in "_s + zip;
        else if (!vp::test::unzipAll(zip, m_packages.path(), &m_packageError))
            m_packageError.prepend(u"unpacking failed: "_s);
        m_ublXml = m_packages.path() + u"/UBLTR_1.2.1_Paketi/xml/"_s;
    }

    // Each row pairs a sample with a text its page must show, an invoice number or a word.
    void officialSamples_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ticari") << u"TicariFaturaOrnegi.xml"_s << u"GIB2009000000011"_s;
        QTest::newRow("temel") << u"TemelFaturaOrnegi.xml"_s << u"GIB20090000000001"_s;
        QTest::newRow("iade") << u"IadeFaturasiOrnegi.xml"_s << u"IADE"_s;
        QTest::newRow("istisna") << u"ISTISNA-1.xml"_s << u"ISTISNA"_s;
        QTest::newRow("kabul-yaniti") << u"KabulUygulamaYanitiOrnegi.xml"_s << u"KABUL"_s;
    }

    // The official samples through the sheets their instructions name, in the package folder.
    void officialSamples()
    {
        if (!m_packageError.isEmpty())
            QSKIP(qPrintable(m_packageError));
        QFETCH(QString, file);
        QFETCH(QString, expected);
        const QStringList before = filesBelow(m_packages.path());
        // Declared outside the try block so that the checks below can still use it.
        EfHtml html;
        try {
            html = efRenderDocumentFile(m_ublXml + file, m_ublXml);
        } catch (const EfError &e) {
            QFAIL(qPrintable(e.message()));
        }
        // A failure prints only the first 2000 characters of the page.
        QVERIFY2(html.html.contains(expected), qPrintable(html.html.left(2000)));
        QVERIFY(html.html.contains(u"<html"_s, Qt::CaseInsensitive));
        QVERIFY(!html.bytes.isEmpty());
        QCOMPARE(filesBelow(m_packages.path()), before);
    }

    // An invoice that carries its sheet inside, with no instruction naming one.
    void embeddedSheet()
    {
        if (!m_packageError.isEmpty())
            QSKIP(qPrintable(m_packageError));
        QByteArray xml = readFile(m_ublXml + u"HKS-Ornek1.xml"_s);
        const QByteArray sheet = efEmbeddedStyleSheet(xml);
        QVERIFY(sheet.contains("xsl:stylesheet"));
        // The sheet is taken out first; then the instruction is cut from the document, so that
        // only the embedded sheet is left to find.
        const qsizetype pi = xml.indexOf("<?xml-stylesheet");
        QVERIFY(pi > 0);
        // The count runs from the start of the instruction to just past its end mark; the 2 covers
        // the characters of "?>". With the start at 40 and the mark at 90, 52 characters go.
        xml.remove(pi, xml.indexOf("?>", pi) + 2 - pi);
        // This folder has no default.xslt, so a page can only come from the sheet inside the
        // document.
        Site site;
        writeFile(site.program + u"hks.xml"_s, xml);
        const QStringList before = filesBelow(site.root.path());
        const EfHtml html = efRenderDocumentFile(site.program + u"hks.xml"_s, site.program);
        QVERIFY(html.html.contains(u"0012020000000010"_s));
        QCOMPARE(filesBelow(site.root.path()), before);
        // An attachment of another kind is no sheet.
        QVERIFY(efEmbeddedStyleSheet(readFile(m_ublXml + u"TemelFaturaOrnegi.xml"_s)).isEmpty());
    }

    // A park invoice previewed as the program shows it: the preview file names the default sheet
    // of the program folder, here the package's own general.xslt.
    void parkInvoicePreview()
    {
        if (!m_packageError.isEmpty())
            QSKIP(qPrintable(m_packageError));
        Site site;
        QVERIFY(QFile::copy(m_ublXml + u"general.xslt"_s, site.program + u"default.xslt"_s));
        setEfProgramFolder(site.program);
        // The program folder is global, so it is reset even when a check returns early. The guard
        // is declared after site and therefore runs before the folder is deleted.
        const auto folderEnd = qScopeGuard([] { setEfProgramFolder(QString()); });
        std::unique_ptr<TEFFatura> inv = vp::test::makeEfSample(u"temel-satis-tl"_s);
        inv->EDevletDurum = 1;
        inv->EFaturaNo = u"VPK2026000000042"_s;
        // BuildPreviewFile returns a name relative to the program folder, which is why the folder
        // is put in front of it below.
        const QString file = inv->BuildPreviewFile();
        // Listed only after the preview file has been written, so that only changes made by
        // rendering count.
        const QStringList before = filesBelow(site.root.path());
        const EfHtml html = efRenderDocumentFile(efProgramFolder() + file, efProgramFolder());
        QVERIFY(html.html.contains(u"VPK2026000000042"_s));
        // The name is escaped as it is in HTML before the comparison; otherwise an ampersand or
        // angle bracket in it could not match.
        QVERIFY(html.html.contains(inv->AliciFirma.Unvani.toHtmlEscaped().left(10)));
        QCOMPARE(filesBelow(site.root.path()), before);
    }

    // The program's own sheets may take parts and documents from the program folder.
    void ownSheetReadsTheProgramFolder()
    {
        Site site;
        // Needs two reads from the program folder: the include supplies the template called
        // "part", and document() supplies the text in italics. The received-sheet rows of
        // hostile() expect the same two reads to be refused.
        writeFile(site.program + u"default.xslt"_s,
            kSheetHead
                + "<xsl:include href=\"part.xslt\"/>"
                  "<xsl:template match=\"/\"><html><body><xsl:call-template name=\"part\"/>"
                  "<i><xsl:value-of select=\"document('inside.xml')/inside\"/></i>"
                  "</body></html></xsl:template></xsl:stylesheet>");
        writeFile(site.program + u"inv.xml"_s, documentNaming("default.xslt"));
        const EfHtml html = efRenderDocumentFile(site.program + u"inv.xml"_s, site.program);
        QVERIFY2(html.html.contains(u"PARÇA"_s), qPrintable(html.html));
        QVERIFY2(html.html.contains(u"İÇERİDEKİ"_s), qPrintable(html.html));
    }

    // The sheet is saved under sheetName, and the document names the one it wants. The message is
    // only a part of the expected text, since several messages contain a path that changes with
    // the temporary folder.
    void hostile_data()
    {
        QTest::addColumn<QString>("sheetName");
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("message");

        const QByteArray named = documentNaming("default.xslt");
        const QByteArray plain = sheetWith("");
        // The entity b grows to ten times ten characters, just 100, so the refusal has to come
        // from the DOCTYPE itself and not from a size limit.
        QTest::newRow("document-doctype-entities")
            << u"default.xslt"_s << plain
            << QByteArray("<?xml version=\"1.0\"?><?xml-stylesheet type=\"text/xsl\" "
                          "href=\"default.xslt\"?><!DOCTYPE Invoice [<!ENTITY a \"aaaaaaaaaa\">"
                          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><Invoice><ID>&b;</ID>"
                          "</Invoice>")
            << u"E-fatura belgesi DOCTYPE bildirimi içeriyor; güvenlik nedeniyle gösterilmiyor."_s;
        QTest::newRow("document-external-entity")
            << u"default.xslt"_s << plain
            << QByteArray("<?xml version=\"1.0\"?><?xml-stylesheet type=\"text/xsl\" "
                          "href=\"default.xslt\"?><!DOCTYPE Invoice [<!ENTITY s SYSTEM "
                          "\"../outside/secret.xml\">]><Invoice><ID>&s;</ID></Invoice>")
            << u"E-fatura belgesi DOCTYPE bildirimi içeriyor; güvenlik nedeniyle gösterilmiyor."_s;
        QTest::newRow("sheet-doctype")
            << u"default.xslt"_s
            << QByteArray(
                   "<!DOCTYPE xsl:stylesheet [<!ENTITY s SYSTEM \"../outside/secret.xml\">]>")
                + sheetWith("<p>&s;</p>")
            << named
            << u"Stil sayfası DOCTYPE bildirimi içeriyor; güvenlik nedeniyle kullanılmıyor."_s;
        // This entity is internal and reads no file; the declaration alone is enough for the
        // refusal.
        QTest::newRow("received-sheet-doctype")
            << u"tmp.xslt"_s
            << QByteArray("<!DOCTYPE xsl:stylesheet [<!ENTITY a \"a\">]>") + sheetWith("<p>&a;</p>")
            << documentNaming("tmp.xslt")
            << u"Stil sayfası DOCTYPE bildirimi içeriyor; güvenlik nedeniyle kullanılmıyor."_s;
        // From the program folder this path leads to a file that does exist, so a missing file
        // cannot explain the error.
        QTest::newRow("document-outside-folder")
            << u"default.xslt"_s
            << sheetWith("<p><xsl:value-of select=\"document('../outside/secret.xml')\"/></p>")
            << named << u"dosyasını okumasına izin verilmedi."_s;
        // The empty sheet is a signal: hostile() puts in one with the full path, which is known
        // only once the Site exists.
        QTest::newRow("document-absolute-path") << u"default.xslt"_s << QByteArray() << named
                                                << u"dosyasını okumasına izin verilmedi."_s;
        QTest::newRow("document-network")
            << u"default.xslt"_s
            << sheetWith("<p><xsl:value-of select=\"document('http://127.0.0.1:9/x.xml')\"/></p>")
            << named
            << u"Stil sayfasının ağdan \"http://127.0.0.1:9/x.xml\" okumasına izin "
               "verilmedi."_s;
        // Written without kSheetHead because xsl:import must come before all other children of the
        // style sheet, and that head already contains xsl:output.
        QTest::newRow("import-network")
            << u"default.xslt"_s
            << QByteArray("<xsl:stylesheet version=\"1.0\" "
                          "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                          "<xsl:import href=\"http://127.0.0.1:9/x.xslt\"/>"
                          "<xsl:template match=\"/\"><p/></xsl:template></xsl:stylesheet>")
            << named
            << u"Stil sayfasının ağdan \"http://127.0.0.1:9/x.xslt\" okumasına izin "
               "verilmedi."_s;
        QTest::newRow("include-outside-folder")
            << u"default.xslt"_s
            << kSheetHead
                + "<xsl:include href=\"../outside/outside.xslt\"/>"
                  "<xsl:template match=\"/\"><p/></xsl:template></xsl:stylesheet>"
            << named << u"dosyasını okumasına izin verilmedi."_s;
        // dtd.xml lies inside the program folder, where this sheet may read, so only its DOCTYPE
        // stands in the way.
        QTest::newRow("document-inside-with-doctype")
            << u"default.xslt"_s
            << sheetWith("<p><xsl:value-of select=\"document('dtd.xml')\"/></p>") << named
            << u"belgesi DOCTYPE bildirimi içeriyor; güvenlik nedeniyle okunmadı."_s;
        QTest::newRow("exsl-document-write")
            << u"default.xslt"_s
            << sheetWith("<exsl:document href=\"written.html\"><p>x</p></exsl:document>") << named
            << u"dosyasına yazmasına izin verilmedi."_s;
        // The expected text is cut shorter than in the row above, so it fits whether the message
        // speaks of a file or of a folder.
        QTest::newRow("exsl-document-new-folder")
            << u"default.xslt"_s
            << sheetWith("<exsl:document href=\"newdir/written.html\"><p>x</p></exsl:document>")
            << named << u"yazmasına izin verilmedi."_s;
        // xsl:document comes from the XSLT 1.1 draft, hence the version and the separate head.
        QTest::newRow("xsl-document-write")
            << u"default.xslt"_s
            << QByteArray("<xsl:stylesheet version=\"1.1\" "
                          "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                          "<xsl:template match=\"/\"><xsl:document href=\"written.html\">"
                          "<p>x</p></xsl:document><p/></xsl:template></xsl:stylesheet>")
            << named << u"dosyasına yazmasına izin verilmedi."_s;
        // The sheet an invoice brought along reads nothing, not even the program folder.
        QTest::newRow("received-sheet-reads-inside")
            << u"tmp.xslt"_s
            << sheetWith("<p><xsl:value-of select=\"document('inside.xml')\"/></p>")
            << documentNaming("tmp.xslt") << u"dosyasını okumasına izin verilmedi."_s;
        QTest::newRow("received-sheet-includes-inside")
            << u"tmp.xslt"_s
            << kSheetHead
                + "<xsl:include href=\"part.xslt\"/>"
                  "<xsl:template match=\"/\"><p/></xsl:template></xsl:stylesheet>"
            << documentNaming("tmp.xslt") << u"dosyasını okumasına izin verilmedi."_s;
        // A sheet in the xslts folder is held to the same limit as tmp.xslt. The path goes up one
        // level because it is resolved from the sheet's own folder.
        QTest::newRow("received-folder-sheet-reads-inside")
            << u"xslts/1234567890.xslt"_s
            << sheetWith("<p><xsl:value-of select=\"document('../inside.xml')\"/></p>")
            << documentNaming("xslts/1234567890.xslt") << u"dosyasını okumasına izin verilmedi."_s;
        // A usable default.xslt is present here, yet the document's own choice is refused and not
        // replaced by it. The next rows keep it there for the same reason.
        QTest::newRow("sheet-outside-folder")
            << u"default.xslt"_s << plain << documentNaming("../outside/outside.xslt")
            << u"E-fatura belgesinin stil sayfası program klasörünün dışında: "_s;
        QTest::newRow("sheet-on-network")
            << u"default.xslt"_s << plain << documentNaming("http://127.0.0.1:9/default.xslt")
            << u"E-fatura belgesinin stil sayfası ağda (\"http://127.0.0.1:9/default.xslt\"); "
               u"ağdan "
               "stil sayfası okunmuyor."_s;
        QTest::newRow("sheet-missing")
            << u"default.xslt"_s << plain << documentNaming("defaultarsiv.xslt")
            << u"E-fatura belgesinin stil sayfası bulunamadı: "_s;
        // default.xslt exists here too, but without an instruction or an embedded sheet it is not
        // picked up.
        QTest::newRow("no-sheet") << u"default.xslt"_s << plain
                                  << QByteArray(
                                         "<?xml version=\"1.0\"?><Invoice><ID>A</ID></Invoice>")
                                  << u"E-fatura belgesinde stil sayfası bulunamadı."_s;
        QTest::newRow("document-not-xml")
            << u"default.xslt"_s << plain << QByteArray("<Invoice><ID>A</Invoice>")
            << u"E-fatura belgesi okunamadı: "_s;
        QTest::newRow("sheet-not-xslt")
            << u"default.xslt"_s << QByteArray("<html><p>no sheet</p></html>") << named
            << u"Stil sayfası okunamadı: "_s;
        // A sheet that stops itself must end in an EfError and not in a half-finished page.
        QTest::newRow("sheet-terminates")
            << u"default.xslt"_s << sheetWith("<xsl:message terminate=\"yes\">DUR</xsl:message>")
            << named << u"E-fatura belgesi stil sayfasıyla gösterilemedi: "_s;
    }

    // Each refusal gives its message, and nothing is written anywhere around the program folder.
    void hostile()
    {
        QFETCH(QString, sheetName);
        QFETCH(QByteArray, sheet);
        QFETCH(QByteArray, document);
        QFETCH(QString, message);
        Site site;
        // The file address can be built only here, since each row gets a new temporary folder.
        // Encoding it keeps special characters in the path from breaking the address.
        if (sheet.isEmpty())
            sheet = sheetWith("<p><xsl:value-of select=\"document('"
                + QUrl::fromLocalFile(site.outside + u"secret.xml"_s).toEncoded() + "')\"/></p>");
        writeFile(site.program + sheetName, sheet);
        // Written for each row, though only document-inside-with-doctype reads it.
        writeFile(site.program + u"dtd.xml"_s,
            "<!DOCTYPE d [<!ENTITY s SYSTEM \"../outside/secret.xml\">]><d>&s;</d>");
        writeFile(site.program + u"inv.xml"_s, document);
        // Taken after the inputs are written, so a difference can only come from the rendering.
        const QStringList before = filesBelow(site.root.path());
        EfHtml html;
        const QString error = renderError(
            [&] { html = efRenderDocumentFile(site.program + u"inv.xml"_s, site.program); });
        // When nothing is thrown the error is empty and the check fails; the page is printed to
        // show what came through.
        QVERIFY2(error.contains(message), qPrintable(error + u" | "_s + html.html));
        // A refusal must not quote the content of the file it refused to read.
        QVERIFY(!error.contains(u"PAROLA-123"_s));
        QCOMPARE(filesBelow(site.root.path()), before);
    }

    // A sheet may look itself up (document('')), also one that may read no file.
    void sheetReadsItself_data()
    {
        QTest::addColumn<QString>("sheetName");
        QTest::newRow("own-sheet") << u"default.xslt"_s;
        QTest::newRow("received-sheet") << u"tmp.xslt"_s;
        // An empty name selects the call that takes the sheet as bytes, with no file for
        // document('') to go back to.
        QTest::newRow("embedded-sheet") << QString();
    }

    void sheetReadsItself()
    {
        QFETCH(QString, sheetName);
        Site site;
        // XSLT allows top-level elements from another namespace as data. The word "Satış" stands
        // only in such an element and not in the document, so it appears only if the lookup in the
        // sheet works.
        const QByteArray sheet = "<xsl:stylesheet version=\"1.0\" "
                                 "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
                                 "xmlns:t=\"urn:x-tablo\"><t:ad kod=\"SATIS\">Satış</t:ad>"
                                 "<xsl:template match=\"/\"><p><xsl:value-of "
                                 "select=\"document('')/*/t:ad[@kod='SATIS']\"/></p>"
                                 "</xsl:template></xsl:stylesheet>";
        EfHtml html;
        if (sheetName.isEmpty()) {
            html = efRenderHtml("<Invoice/>", QString(), sheet, QString(), QString());
        } else {
            writeFile(site.program + sheetName, sheet);
            writeFile(site.program + u"inv.xml"_s, documentNaming(sheetName.toUtf8()));
            html = efRenderDocumentFile(site.program + u"inv.xml"_s, site.program);
        }
        QVERIFY2(html.html.contains(u"Satış"_s), qPrintable(html.html));
    }

    // The same guard when the sheet comes as text, as a received invoice's sheet does.
    void sheetAsText()
    {
        Site site;
        const QByteArray xml = "<Invoice><ID>ABC2026000000001</ID></Invoice>";
        // Shows first that a sheet given as text renders at all, so the refusal below is due to
        // document().
        const EfHtml ok = efRenderHtml(xml, QString(), sheetWith(""), QString(), QString());
        QVERIFY(ok.html.contains(u"ABC2026000000001"_s));
        // inside.xml exists in the folder passed as the last argument, yet the read is refused: a
        // sheet given as text gets no access to it.
        const QString error = renderError([&] {
            efRenderHtml(xml, QString(),
                sheetWith("<p><xsl:value-of select=\"document('inside.xml')\"/></p>"), QString(),
                site.program);
        });
        QVERIFY2(error.contains(u"\"inside.xml\" dosyasını okumasına izin verilmedi."_s),
            qPrintable(error));
    }

    // The saved page keeps the encoding the sheet writes; the text shown is the same page.
    void outputEncoding()
    {
        // The sheet itself is UTF-8 while its output is ISO-8859-9, so input and output encoding
        // must be kept apart.
        const QByteArray sheet = "<xsl:stylesheet version=\"1.0\" "
                                 "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                                 "<xsl:output method=\"html\" encoding=\"ISO-8859-9\"/>"
                                 "<xsl:template match=\"/\"><html><body><p>Şişli Ağaç</p>"
                                 "</body></html></xsl:template></xsl:stylesheet>";
        const EfHtml html = efRenderHtml("<a/>", QString(), sheet, QString(), QString());
        QVERIFY(html.html.contains(u"Şişli Ağaç"_s));
        // In ISO-8859-9 these bytes are Ş, ş, ğ and ç. The literal is split because a hex escape
        // takes in all hex digits after it: "\xF0a" would be read as one number.
        QVERIFY(html.bytes.contains("\xDE"
                                    "i\xFE"
                                    "li A\xF0"
                                    "a\xE7"));
    }
};

// Starts a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestEfXslt)
#include "tst_efxslt.moc"
