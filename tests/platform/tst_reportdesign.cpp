// Design files: our XML byte for byte (attribute order fixed, defaults left out) and through a
// load and save unchanged, the gzip form, the parts of a hand-written file this model does not
// know kept, a design of the other format mapped (its file kept as .orj on the first save), and
// files that are no design refused with their message.
#include "platform/report/gzip.h"
#include "reporttestsupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::report;
using vp::test::fileBytes;
using vp::test::reportData;

namespace {

// A design with something of every kind the model writes.
std::unique_ptr<Report> everyKind()
{
    // Values equal to their defaults are left out of the XML, so a new property shows in the
    // golden file only if it is set here to something else.
    auto r = std::make_unique<Report>();
    r->script = u"begin\n\nend."_s;
    r->datasets << u"frDB"_s << u"frDB2"_s;
    r->setVariable(u"SQLD"_s, u"SELECT * FROM FATISL WHERE FATID = :FATID"_s);
    r->setVariable(u"MFIELD"_s, u"FATID"_s);
    Style title { u"Title"_s, {}, u"#800000"_s, {} };
    title.font.size = 12;
    title.font.bold = true;
    title.font.color = u"#FFFFFF"_s;
    r->styles << title;
    Style line { u"Header line"_s, {}, {}, {} };
    line.frame.bottom = true;
    line.frame.width = 2;
    r->styles << line;
    r->queries.append(
        { u"Subeler"_s, u"SELECT SUBEID, ADI FROM SUBE WHERE AKTIF = 1 AND ADI <> ''"_s, {} });
    auto page = std::make_unique<Page>();
    page->name = u"Page1"_s;
    page->orientation = Orientation::Landscape;
    page->leftMargin = 5;
    // The page owns the band through a unique_ptr. The raw pointer stays valid when more bands are
    // added, because the vector moves the unique_ptrs and not the bands.
    Band *b = page->bands.emplace_back(std::make_unique<Band>()).get();
    b->kind = BandKind::GroupHeader;
    b->name = u"GroupHeader1"_s;
    b->top = 20;
    b->height = 18.5;
    b->condition = u"frDB.\"BOLGE\""_s;
    b->stretch = true;
    // The line break, "<", "&" and the quotes all need escaping in an XML attribute; an unescaped
    // line break there would be read back as a blank.
    ReportObject &m = r->addMemo(*b, 0, 2, 179.5, 15, u"Satır 1\nSatır <2> & \"3\""_s);
    m.hAlign = HAlign::Right;
    m.vAlign = VAlign::Center;
    m.wordWrap = false;
    m.autoWidth = true;
    m.align = BandAlign::Center;
    m.hideZeros = true;
    m.style = u"Title"_s;
    m.font.size = 8;
    m.font.italic = true;
    m.font.color = u"#FF0000"_s;
    m.fill = u"#C0C0C0"_s;
    m.frame.top = true;
    m.frame.bottom = true;
    m.format = { DisplayFormat::Kind::Numeric, u"#,##0.00"_s, u","_s, u"."_s };
    m.highlight.condition = u"<Line> mod 2 = 0"_s;
    m.highlight.hasFont = true;
    m.highlight.font.color = u"#FF0000"_s;
    Band *d = page->bands.emplace_back(std::make_unique<Band>()).get();
    d->kind = BandKind::MasterData;
    d->name = u"MasterData1"_s;
    d->top = 60;
    d->height = 15;
    d->dataset = u"frDB"_s;
    d->visible = false;
    ReportObject &l = r->addObject(*d, ObjectKind::Line, u"Line"_s);
    l.width = 300;
    l.frame.width = 2;
    ReportObject &pic = r->addObject(*d, ObjectKind::Picture, u"Picture"_s);
    // The length is given because these eight bytes are data, not text. They hold 0x1A, which XML
    // 1.0 does not allow even as a character reference, so the picture cannot be written as plain
    // text.
    pic.picture = QByteArray("\x89PNG\r\n\x1a\n", 8);
    pic.autoSize = true;
    // Built by hand and put on the page itself, not on a band, so it gets its name here and not
    // from addMemo or addObject.
    auto memo5 = std::make_unique<ReportObject>();
    memo5->name = u"Memo5"_s;
    memo5->left = 518;
    memo5->width = 200;
    memo5->height = 16;
    memo5->text = u"[Date] [Time]"_s;
    page->objects.push_back(std::move(memo5));
    r->pages.push_back(std::move(page));
    return r;
}

} // namespace

class TestReportDesign : public QObject
{
    Q_OBJECT
private slots:
    void ownFormat();
    void gzipForm();
    void unknownsKept();
    void foreignDesign();
    void notADesign_data();
    void notADesign();
    void emptyDesignText();
};

void TestReportDesign::ownFormat()
{
    const auto r = everyKind();
    const QByteArray xml = writeDesignXml(*r);
    // The golden file pins the attribute order and the omitted defaults; the load and save below
    // could not show a change made alike in writer and reader.
    VP_COMPARE_GOLDEN(xml, u"designfile/every-kind.xml"_s);

    Report loaded;
    QString error;
    QVERIFY2(readDesign(loaded, xml, &error), qPrintable(error));
    // Comparing the second XML with the first covers the whole model at once: what the reader
    // drops is missing from the second text.
    QCOMPARE(writeDesignXml(loaded), xml);
    // Objects, bands and variables are looked up here in lower case though they were named
    // "Memo1", "MasterData1" and "SQLD": their names are found without regard to case.
    const ReportObject *m = loaded.findObject(u"memo1"_s);
    QVERIFY(m);
    QCOMPARE(m->text, u"Satır 1\nSatır <2> & \"3\""_s);
    QCOMPARE(m->highlight.condition, u"<Line> mod 2 = 0"_s);
    QCOMPARE(loaded.findBand(u"masterdata1"_s)->visible, false);
    QCOMPARE(loaded.variable(u"sqld"_s), u"SELECT * FROM FATISL WHERE FATID = :FATID"_s);
    QCOMPARE(loaded.findObject(u"Picture1"_s)->picture, QByteArray("\x89PNG\r\n\x1a\n", 8));
}

void TestReportDesign::gzipForm()
{
    QTemporaryDir dir;
    auto r = everyKind();
    r->compressed = true;
    // The name says nothing: the first two bytes do.
    const QString path = dir.filePath(u"Liste.txt"_s);
    QString error;
    QVERIFY2(saveDesignFile(*r, path, &error), qPrintable(error));
    const QByteArray bytes = fileBytes(path);
    QVERIFY(isGzip(bytes));
    QByteArray xml;
    QVERIFY(gzipDecompress(bytes, xml));
    // writeDesignXml gives plain XML even when compressed is set; the flag matters only to
    // writeDesign and saveDesignFile.
    QCOMPARE(xml, writeDesignXml(*r));

    Report loaded;
    QVERIFY2(loadDesignFile(loaded, path, &error), qPrintable(error));
    QVERIFY(loaded.compressed);
    // Packing the same design again must give the same bytes, so the gzip header may not carry
    // anything that changes between runs, such as the current time.
    QCOMPARE(writeDesign(loaded), bytes);

    // The loader had set the flag from the file. Cleared, it makes the next save to the same path
    // plain XML, whatever the file held before.
    loaded.compressed = false;
    QVERIFY(saveDesignFile(loaded, path, &error));
    QVERIFY(!isGzip(fileBytes(path)));
}

void TestReportDesign::unknownsKept()
{
    Report r;
    QString error;
    QString notice;
    QVERIFY2(loadDesignFile(r, reportData(u"designfile/unknowns.xml"_s), &error, &notice),
        qPrintable(error));
    // Parts of our own format that the model does not know are kept silently; a notice is for
    // designs taken from the other format.
    QCOMPARE(notice, QString());
    // The dialog page is kept, not printed.
    QCOMPARE(r.pages.size(), size_t(1));
    QCOMPARE(r.pages[0]->bands.size(), size_t(1));
    QCOMPARE(r.findObject(u"Memo1"_s)->text, u"Başlık [Date]"_s);
    // An object of an unknown kind still gets an entry in the model, as Other, so it can be found
    // by name.
    QCOMPARE(r.findObject(u"BarCode1"_s)->kind, ObjectKind::Other);
    QCOMPARE(r.queries.value(0).sql, u"SELECT 1"_s);

    const QByteArray saved = writeDesignXml(r);
    VP_COMPARE_GOLDEN(saved, u"designfile/unknowns-saved.xml"_s);
    // Each piece is also looked for by itself, so a failure names what was lost, and a renewed
    // golden file cannot hide the loss.
    for (const char *kept : { "author=\"elle yazıldı\"", "<watermark text=\"TASLAK\"",
             "timeout=\"30\"", "engine=\"x\"", "<connection name=\"Ana\"", "columns=\"2\"",
             "printOnFirstPage=\"1\"", "rotation=\"90\"", "<shadow width=\"2\"/>", "code=\"EAN13\"",
             "<data>8690000000001</data>", "kind=\"childBand\"", "parent=\"ReportTitle1\"",
             "<chart name=\"Chart1\"", "<page name=\"Dialog1\" kind=\"dialog\">" })
        QVERIFY2(saved.contains(kept), kept);

    // The kept parts must survive a second round as well, neither lost nor written twice.
    Report again;
    QVERIFY(readDesign(again, saved, &error));
    QCOMPARE(writeDesignXml(again), saved);
}

void TestReportDesign::foreignDesign()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"STOK.FR3"_s);
    // The sample is copied into a temporary folder because the test saves over the file it loads.
    const QByteArray original = fileBytes(reportData(u"designfile/foreign.xml"_s));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(original);
    // Closed before loading, so that the buffered bytes are in the file when it is opened by path.
    f.close();

    Report r;
    QString error;
    QString notice;
    QVERIFY2(loadDesignFile(r, path, &error, &notice), qPrintable(error));
    // The counts tell the user what was lost: 7 objects taken, 2 elements and 3 properties not.
    // They change with the sample file and with each property the mapping learns.
    QCOMPARE(notice,
        u"Tasarım başka bir biçimden alındı: 7 nesne alındı; 2 öğe ve 3 özellik alınmadı."_s);
    const Page &page = *r.pages.at(0);
    QCOMPARE(page.orientation, Orientation::Landscape);
    QCOMPARE(page.widthMm(), 297.0);
    QCOMPARE(page.leftMargin, 5.0);
    QCOMPARE(page.bands.size(), size_t(3));
    QCOMPARE(page.bands[1]->kind, BandKind::MasterData);
    QCOMPARE(page.bands[1]->dataset, u"frDB"_s);
    QCOMPARE(r.findObject(u"Memo1"_s)->hAlign, HAlign::Center);
    QCOMPARE(r.findObject(u"Memo2"_s)->text, u"[frDB.\"ADI\"]"_s);
    QCOMPARE(r.bandOf(r.findObject(u"Memo3"_s))->name, u"PageFooter1"_s);

    // Saved where it came from: the old file is kept beside it, once.
    QVERIFY2(saveDesignFile(r, path, &error), qPrintable(error));
    // ".orj" is added to the full name, so STOK.FR3 is kept as STOK.FR3.orj, byte for byte.
    QCOMPARE(fileBytes(path + u".orj"_s), original);
    QVERIFY(fileBytes(path).contains("<report version=\"1\""));
    // By now the file at path is in our format. Copying it to .orj again would overwrite the only
    // copy of the foreign design.
    QVERIFY(saveDesignFile(r, path, &error));
    QCOMPARE(fileBytes(path + u".orj"_s), original);
}

void TestReportDesign::notADesign_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("text") << QByteArray("Bu bir rapor değil\r\n");
    // The length is needed because the first byte is zero, which would otherwise end the array at
    // once.
    QTest::newRow("binary") << QByteArray("\x00\x01\x02\xFF", 4);
    QTest::newRow("other XML") << QByteArray("<html><body><p>x</p></body></html>");
    // Starts as a design of ours and breaks off inside a page, so the error comes after reading
    // has begun.
    QTest::newRow("broken XML") << QByteArray("<report version=\"1\"><page name=\"P\">");
    // The first two bytes mark it as gzip, so it reaches the decompressor and fails there. The
    // length counts 4 header bytes and the 7 letters, as one of the bytes is zero.
    QTest::newRow("broken gzip") << QByteArray("\x1F\x8B\x08\x00garbage", 11);
    QTest::newRow("empty") << QByteArray();
}

void TestReportDesign::notADesign()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"X.fr3"_s);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    // The target starts out full, so the comparison after the failed load shows that it is left as
    // it was, even when the error comes late in the file.
    auto r = everyKind();
    const QByteArray before = writeDesignXml(*r);
    QString error;
    QVERIFY(!loadDesignFile(*r, path, &error));
    QCOMPARE(error, path + u" rapor tasarımı okunamadı (biçim tanınmadı)"_s);
    QCOMPARE(writeDesignXml(*r), before);
    // A file that does not exist is refused too; its message is not compared.
    QVERIFY(!loadDesignFile(*r, dir.filePath(u"yok.fr3"_s), &error));
}

void TestReportDesign::emptyDesignText()
{
    // The limit is on length alone: up to 9 bytes count as empty, 10 do not, whatever the bytes
    // are.
    QVERIFY(designTextIsEmpty(QByteArray(9, 'x')));
    QVERIFY(!designTextIsEmpty(QByteArray(10, 'x')));
}

QTEST_GUILESS_MAIN(TestReportDesign)
#include "tst_reportdesign.moc"
