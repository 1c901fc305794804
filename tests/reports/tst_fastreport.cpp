// The report wrapper: the built-in design against its golden XML, designs from text layouts
// (columns of each prefix, the 139/140-character page turn, a group field, row and field
// numbers) as golden page dumps, the template, the program's script functions, the settings
// read before a run, datasets of the program as report data and design queries on both
// engines.
#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/tddset.h"
#include "platform/print/codepage.h"
#include "platform/report/designfile.h"
#include "platform/report/gzip.h"
#include "reports/fastreport/tddsetdatasource.h"
#include "reports/fastreport/tffastreport3.h"
#include "reports/reportstate.h"
#include "tests/core/coresupport.h"
#include "tests/reports/reportsupport.h"

#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::report;

namespace {

QString dataPath(const QString &relative)
{
    // VP_FASTREPORT_DATA has to be defined by the build as a string literal.
    return QStringLiteral(VP_FASTREPORT_DATA) + u'/' + relative;
}

// A file that cannot be opened reads as empty, so a missing golden file shows up as a difference
// and not as an error of its own.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Compares with the golden file; VP_UPDATE_GOLDEN=1 writes it first.
void compareGolden(const QByteArray &actual, const QString &relative)
{
    const QString path = dataPath(relative);
    if (qEnvironmentVariable("VP_UPDATE_GOLDEN") == u"1"_s) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(actual);
    }
    // Read back after the optional write, so an updating run also checks that the file arrived on
    // disk.
    const QByteArray expected = bytesOf(path);
    if (actual == expected)
        return;
    // Split into lines only to report the first difference. value() gives an empty array past the
    // end, so the shorter side shows as an empty line. QFAIL leaves this helper only; the calling
    // test goes on.
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    for (qsizetype i = 0; i < qMax(a.size(), e.size()); ++i)
        if (a.value(i) != e.value(i))
            QFAIL(qPrintable(
                u"%1 line %2\n expected: %3\n   actual: %4"_s.arg(relative).arg(i + 1).arg(
                    QString::fromUtf8(e.value(i)), QString::fromUtf8(a.value(i)))));
}

QString columnsText()
{
    // The conversion is shared and filled by BuildFromLayout, so this text describes the layout
    // built last. Each line is caption, field, alignment, format and width, with |sum added for
    // summed columns. Captions keep their leading blanks.
    const vp::fastreport::LayoutConversion &c = vp::fastreport::layoutConversion();
    QStringList out;
    for (int i = 0; i < c.columnCount(); ++i) {
        const AlanR &a = c.columns[i];
        out << u"%1|%2|%3|%4|%5%6"_s.arg(a.caption, a.fieldName, a.alignment, a.displayFormat)
                   .arg(a.width)
                   .arg(a.summed ? u"|sum"_s : QString());
    }
    return out.join(u'\n');
}

void writeLayout(const QString &name, const QStringList &lines)
{
    // Encoded in the ANSI code page with CR LF line ends, so the Turkish letters of the tests pass
    // through the decoding of the layout reader.
    vp::test::putLayout(name, vp::print::encode(lines.join(u"\r\n"_s), vp::print::AnsiCodePage));
}

// Nine fields whose order matters, because layouts may name a field by its number. The caller owns
// the source, and forms are given a bare pointer to it, so it has to be declared before the form
// and outlive it.
std::unique_ptr<MemoryDataSource> stockRows()
{
    auto d = std::make_unique<MemoryDataSource>(
        QStringList { u"NAME"_s, u"AMOUNT"_s, u"QTY"_s, u"BRANCH"_s, u"PRICE"_s, u"TOTAL"_s,
            u"PRICE2"_s, u"GIRIS_SAAT"_s, u"Tarih"_s },
        QList<FieldType> { FieldType::Text, FieldType::Float, FieldType::Integer, FieldType::Text,
            FieldType::Float, FieldType::Currency, FieldType::Float, FieldType::DateTime,
            FieldType::DateTime });
    const QDateTime at(QDate(2026, 3, 5), QTime(9, 45));
    // The rows are in BRANCH order, Merkez twice and then Sahil, so a group on BRANCH changes
    // once. The entry times are 09:45, 09:55 and 10:05, while Tarih stays the same.
    d->addRow({ u"Şezlong"_s, 1250.0, 3, u"Merkez"_s, 12.125, 36.375, 2.5, at, at });
    d->addRow({ u"Havlu"_s, 80.0, 10, u"Merkez"_s, 8.0, 80.0, 1.25, at.addSecs(600), at });
    d->addRow({ u"Şemsiye"_s, 4520.5, 2, u"Sahil"_s, 150.0, 300.0, 10.0, at.addSecs(1200), at });
    return d;
}

// A caption line for the band line: each caption ends at its field's closing bracket.
QString captionsFor(const QString &band, const QStringList &captions)
{
    // Starts as blanks of the band's full length, so positions in the caption line and in the band
    // line are the same.
    QString line(band.size(), u' ');
    qsizetype from = 0;
    for (const QString &caption : captions) {
        // Finds the next opening bracket and then its closing one. The band needs at least as many
        // fields as there are captions.
        const qsizetype close = band.indexOf(u']', band.indexOf(u'[', from));
        // Replaces as many characters as it inserts, so later positions hold. In {[ NAME      ]
        // the closing bracket is at 13, and Adı takes 11 to 13.
        line.replace(close - caption.size() + 1, caption.size(), caption);
        from = close + 1;
    }
    while (line.endsWith(u' '))
        line.chop(1);
    return line;
}

QString spanField(const QString &name, int width)
{
    // The width includes both brackets: for 139 the name is padded to 137 characters.
    return u'[' + name.leftJustified(width - 2) + u']';
}

} // namespace

class TestFastReport : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs these in the order declared. A slot ending in _data is not a test itself but
    // supplies the rows for the slot of the same name.
    void builtInDesign();
    void layouts_data();
    void layouts();
    void layoutFailures();
    void templateFile();
    void scriptFunctions();
    void beforeRun();
    void dataSets_data();
    void dataSets();
};

void TestFastReport::builtInDesign()
{
    Report r;
    vp::fastreport::LoadBuiltInDesign(r);
    compareGolden(writeDesignXml(r), u"builtin/design.xml"_s);
    QVERIFY(isGzip(writeDesign(r)));
    QCOMPARE(r.script, u"begin\n\nend."_s);
    QCOMPARE(r.datasets, QStringList { u"frDB"_s });
    // A name may belong to an object, a band or a page, so all three lookups are tried. Other
    // tests here look up several of these names in the design, so renaming one breaks them too.
    for (const QString &name : { u"Page1"_s, u"ReportTitle1"_s, u"Memo1"_s, u"Unvan1"_s,
             u"PageHeader1"_s, u"Kosullar"_s, u"GroupHeader1"_s, u"GMemo"_s, u"Header1"_s,
             u"MasterData1"_s, u"Memo4"_s, u"Footer1"_s, u"Memo3"_s, u"GroupFooter1"_s, u"Memo2"_s,
             u"PageFooter1"_s, u"Memo36"_s, u"Yetkili"_s, u"Memo34"_s, u"Memo5"_s })
        QVERIFY2(r.findObject(name) || r.findBand(name) || r.findPage(name), qPrintable(name));
    const Page &page = *r.pages[0];
    QCOMPARE(page.paper, 9);
    QCOMPARE(page.widthMm(), 210.0);
    QCOMPARE(page.leftMargin, 10.0);
    // The band is called MasterData1; the lower-case lookup checks that case does not matter.
    QCOMPARE(r.findBand(u"masterdata1"_s)->dataset, u"frDB"_s);
    QCOMPARE(r.findStyle(u"Title"_s)->font.size, 12.0);
}

void TestFastReport::layouts_data()
{
    // Each row gives the layout lines and what the conversion must make of them. "columns" is in
    // the form columnsText() returns, one line a column.
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("groupField");
    QTest::addColumn<bool>("landscape");

    // Captions stand over their fields as layouts have them: up to the closing bracket, from
    // the last blank before the opening one (a caption may begin left of its field).
    QTest::newRow("three-columns")
        << QStringList { u"ViroDora Su Parkı"_s, u"STOK LİSTESİ"_s, u""_s,
               captionsFor(
                   u"{[ NAME      ][>AMOUNT ][+QTY]}"_s, { u"Adı"_s, u"Tutar"_s, u"Adet"_s }),
               u" ------------ --------- -----"_s, u"{[ NAME      ][>AMOUNT ][+QTY]}"_s }
        << u"          Adı|NAME|Left||13\n     Tutar|AMOUNT|Right|###,###|10\n  Adet|QTY|"
           u"Right|###,###|6|sum"_s
        << u"STOK LİSTESİ"_s << QString() << false;
    // A caption may begin left of its field: from the last blank before the bracket.
    QTest::newRow("decimals-and-group")
        << QStringList { u"STOK LİSTESİ"_s, u""_s,
               captionsFor(u"{[^BRANCH ] [~3PRICE    ][$TOTAL   ][~2PRICE2]}"_s,
                   { u"Şube"_s, u"BirimFiyatları"_s, u"Tutar"_s, u"Fiyat2"_s }),
               u" --------- ------------ ---------- --------"_s,
               u"{[^BRANCH ] [~3PRICE    ][$TOTAL   ][~2PRICE2]}"_s, u"SATIŞ ANALİZİ"_s }
        << u"      Şube|BRANCH|Left||10\nBirimFiyatları|PRICE|Right|###,###.###|13|sum\n"
           u"      Tutar|TOTAL|Right|###,###.##|11|sum\n    Fiyat2|PRICE2|Right|###,###.##|10|sum"_s
        << u"SATIŞ ANALİZİ"_s << u"BRANCH"_s << false;
    // Field numbers count from 0, so .01 is AMOUNT, the second field. The source ends at number 8,
    // so .09 finds nothing, but its column stays with an empty field name. # is kept as it is for
    // the row number.
    QTest::newRow("row-and-field-numbers")
        << QStringList { u"Giriş Listesi"_s, u""_s,
               captionsFor(u"{[#  ][.01      ][.09 ][GIRIS_SAAT][Tarih   ]}"_s,
                   { u"Sıra"_s, u"Ürün"_s, u"Yok"_s, u"Saat"_s, u"Gün"_s }),
               u""_s, u"{[#  ][.01      ][.09 ][GIRIS_SAAT][Tarih   ]}"_s }
        << u" Sıra|#|Left||5\n       Ürün|AMOUNT|Left||11\n   Yok||Left||6\n        Saat|"
           u"GIRIS_SAAT|Left||12\n       Gün|Tarih|Left||10"_s
        << u"Giriş Listesi"_s << QString() << false;
    // € gives two decimals and |1 one, neither of them summed. :X, _ and __ are taken off the name
    // and leave a plain left-aligned column.
    QTest::newRow("other-prefixes")
        << QStringList { u"Kur Raporu"_s, u""_s,
               captionsFor(u"{[€NAME ][|1QTY ][:XNAME ][_QTY][__QTY  ]}"_s,
                   { u"Euro"_s, u"Kur"_s, u"Adı"_s, u"Kod"_s, u"Kod2"_s }),
               u""_s, u"{[€NAME ][|1QTY ][:XNAME ][_QTY][__QTY  ]}"_s }
        << u"    Euro|NAME|Right|###,###.##|8\n     Kur|QTY|Right|###,###.#|8\n      Adı|NAME|"
           u"Left||9\n   Kod|QTY|Left||6\n     Kod2|QTY|Left||9"_s
        << u"Kur Raporu"_s << QString() << false;
    // This row and the next differ by one character of width, on either side of the turn to
    // landscape. The caption line ends far before the closing bracket, so the caption comes out
    // without padding.
    QTest::newRow("width-139") << QStringList { u"Geniş liste"_s, u""_s, u"Adı"_s, u""_s,
        u'{' + spanField(u"NAME"_s, 139) + u'}' }
                               << u"Adı|NAME|Left||139"_s << u"Geniş liste"_s << QString() << false;
    QTest::newRow("width-140") << QStringList { u"Geniş liste"_s, u""_s, u"Adı"_s, u""_s,
        u'{' + spanField(u"NAME"_s, 140) + u'}' }
                               << u"Adı|NAME|Left||140"_s << u"Geniş liste"_s << QString() << true;
}

void TestFastReport::layouts()
{
    QFETCH(QStringList, layout);
    QFETCH(QString, columns);
    QFETCH(QString, title);
    QFETCH(QString, groupField);
    QFETCH(bool, landscape);
    VP_CORE_FIXTURE(fx, u"sqlite"_s);
    vp::loginState().userCode = u"KASA1"_s;
    // Both texts are shared state that the build uses up. They are set before BuildFromLayout and
    // checked to be empty after it, so that one report does not hand its criteria to the next.
    vp::reportState().ReportCriteriaText = u"Tarih: 05.03.2026"_s;
    vp::reportState().ReportHeadingText = u"Başlık"_s;
    // The row's tag names both the layout file and the folder of its golden dump, so renaming a
    // row means moving its folder.
    const QString name = QString::fromLatin1(QTest::currentDataTag()) + u".LST"_s;
    writeLayout(name, layout);

    const auto rows = stockRows();
    TFFastReport3 form(*fx.sdm);
    // The source is bound under frDB, the dataset name the built-in design uses, and before the
    // build and the run that need it.
    form.bindDataSource(u"frDB"_s, rows.get());
    form.LayoutFile = name;
    form.BuildFromLayout();
    const vp::fastreport::LayoutConversion &c = vp::fastreport::layoutConversion();
    QCOMPARE(columnsText(), columns);
    QCOMPARE(c.title, title);
    QCOMPARE(c.groupField, groupField);
    QCOMPARE(form.fr.pages[0]->orientation == Orientation::Landscape, landscape);
    // The built-in design has both group bands. They may remain only when a column with ^ named a
    // group field, which is BRANCH in decimals-and-group.
    QCOMPARE(bool(form.fr.findBand(u"GroupHeader1"_s)), !groupField.isEmpty());
    QCOMPARE(bool(form.fr.findBand(u"GroupFooter1"_s)), !groupField.isEmpty());
    QCOMPARE(form.fr.findObject(u"Kosullar"_s)->text, u"Tarih: 05.03.2026"_s);
    QCOMPARE(vp::reportState().ReportCriteriaText, QString());
    QCOMPARE(vp::reportState().ReportHeadingText, QString());

    // The pages are dumped from prepared(), so the run has to succeed first.
    QVERIFY(form.PrepareReport());
    const QString folder = QString::fromLatin1(QTest::currentDataTag());
    QString dump = form.prepared().dump();
    // The printing time is the only thing that changes between runs.
    dump.replace(
        QRegularExpression(u"\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d"_s), u"<zaman>"_s);
    compareGolden(dump.toUtf8(), folder + u"/pages.txt"_s);
}

void TestFastReport::layoutFailures()
{
    VP_CORE_FIXTURE(fx, u"sqlite"_s);
    const auto rows = stockRows();
    TFFastReport3 form(*fx.sdm);
    form.bindDataSource(u"frDB"_s, rows.get());

    // A layout that works, with one column, next to one without a band line and one whose band has
    // no bracketed field.
    writeLayout(u"IYI.LST"_s, { u"Liste"_s, u""_s, u"Adı"_s, u""_s, u"{[NAME   ]}"_s });
    writeLayout(u"BANTSIZ.LST"_s, { u"Liste"_s, u"yalnız metin"_s });
    writeLayout(u"ALANSIZ.LST"_s, { u"Liste"_s, u""_s, u"Adı"_s, u""_s, u"{ düz metin }"_s });
    form.LayoutFile = u"YOK.LST"_s;
    try {
        form.BuildFromLayout();
        // Reached only when nothing was thrown.
        QFAIL("no error");
    } catch (const vp::ReportError &e) {
        // The message carries the full path as resolved in the layout folder, while the failures
        // below give the bare layout name.
        QCOMPARE(e.message(),
            vp::resolvePathNoCase(TFSDM::TsrFolder(), u"YOK.LST"_s)
                + u" Form Dosyasi Bulunamadi"_s);
    }
    for (const QString &bad : { u"BANTSIZ.LST"_s, u"ALANSIZ.LST"_s }) {
        // The good layout is built first so that the shared conversion holds one column. Without
        // that, the count of 0 at the end would not show that a failed build drops the columns of
        // the layout before it.
        form.LayoutFile = u"IYI.LST"_s;
        form.BuildFromLayout();
        form.LayoutFile = bad;
        try {
            form.BuildFromLayout();
            QFAIL("no error");
        } catch (const vp::ReportError &e) {
            QCOMPARE(e.message(),
                bad + u" düzeninde alan içeren sütun bulunamadı; tasarım oluşturulamadı."_s);
        }
        QCOMPARE(vp::fastreport::layoutConversion().columnCount(), 0);
    }
}

void TestFastReport::templateFile()
{
    VP_CORE_FIXTURE(fx, u"sqlite"_s);
    const auto rows = stockRows();
    writeLayout(u"S.LST"_s, { u"Liste"_s, u""_s, u"Adı"_s, u""_s, u"{[NAME   ]}"_s });
    // Joined without a separator, so Fr3Folder() has to end with one.
    const QString sablon = fx.sdm->Fr3Folder() + u"Sablon.FR3"_s;
    {
        // This form lives in its own block and is gone before the template is replaced below; the
        // second build uses a new form.
        TFFastReport3 form(*fx.sdm);
        form.bindDataSource(u"frDB"_s, rows.get());
        form.LayoutFile = u"S.LST"_s;
        form.BuildFromLayout();
        // A missing template is the built-in design, saved first.
        QVERIFY(isGzip(bytesOf(sablon)));
        Report builtIn;
        vp::fastreport::LoadBuiltInDesign(builtIn);
        // Compares the compressed bytes, so writeDesign has to give the same bytes for the same
        // design on each call. Anything that varies in the gzip header would break this.
        QCOMPARE(bytesOf(sablon), writeDesign(builtIn));
    }
    // A site's template without Unvan1 gets one; its own objects stay.
    Report site;
    vp::fastreport::LoadBuiltInDesign(site);
    site.removeObject(u"Unvan1"_s);
    // The changed text marks the site's template. Finding it in the form at the end shows that the
    // file was used and not the built-in design.
    site.findObject(u"Memo36"_s)->text = u"Sayfa [Page#]"_s;
    QString error;
    QVERIFY(saveDesignFile(site, sablon, &error));
    TFFastReport3 form(*fx.sdm);
    form.bindDataSource(u"frDB"_s, rows.get());
    form.LayoutFile = u"S.LST"_s;
    form.BuildFromLayout();
    const ReportObject *unvan = form.fr.findObject(u"Unvan1"_s);
    QVERIFY(unvan);
    // The added object goes into the title band with fixed defaults: at 0, 0, 400 by 32, font size
    // 8 and no word wrap.
    QCOMPARE(form.fr.bandOf(unvan)->name, u"ReportTitle1"_s);
    QCOMPARE(QRectF(unvan->left, unvan->top, unvan->width, unvan->height), QRectF(0, 0, 400, 32));
    QCOMPARE(unvan->font.size, 8.0);
    QVERIFY(!unvan->wordWrap);
    QCOMPARE(unvan->text, u"Corvana \n"_s);
    QCOMPARE(form.fr.findObject(u"Memo36"_s)->text, u"Sayfa [Page#]"_s);
}

void TestFastReport::scriptFunctions()
{
    VP_CORE_FIXTURE(fx, u"sqlite"_s);
    // These three come back through AktifUserID, AktifSubeID and [USER] in the memo below, each
    // with a value of its own so that a mix-up shows.
    fx.sdm->DB.eUserCode = u"KASA1"_s;
    fx.sdm->DB.eUserID = 42;
    fx.sdm->DB.eSUBEID = u"3"_s;
    TFFastReport3 form(*fx.sdm);
    form.RecordId = 1907;

    const QList<ReportFunction> &fns = form.functions().functions();
    QStringList declarations;
    // Only the program's own category is listed, so functions of other categories do not matter.
    // The order of registration is part of the comparison.
    for (const ReportFunction &f : fns)
        if (f.category == u"Corvana"_s)
            declarations << f.declaration;
    QCOMPARE(declarations,
        (QStringList { u"function SetMailExportInfo(a,b,c,d:string):string"_s,
            u"function Yaziyla(Sayi:Extended):string"_s, u"function GetRecordId:integer"_s,
            u"function AktifDonemYil:Variant"_s, u"function AktifDonemAy:Variant"_s,
            u"function AktifDonemFirmaID:Variant"_s, u"function AktifUserID:Variant"_s,
            u"function AktifSubeID:Variant"_s }));
    // The function is declared as Yaziyla; script names are found regardless of case.
    QCOMPARE(form.functions().find(u"yaziyla"_s)->description, u"Sayıyı yazıya çevirir."_s);

    Report &r = form.fr;
    // Empties the built-in design, so the memo added below is the first item of the first page.
    r.clear();
    // The call runs during PrepareReport and fills the mail export: address, subject and message
    // in that order. The fourth argument is passed but not checked.
    r.script = u"begin\n  SetMailExportInfo('mudur@example.com', 'Günlük', 'Ekte', 'yok');\nend."_s;
    auto page = std::make_unique<Page>();
    page->name = u"Page1"_s;
    auto band = std::make_unique<Band>();
    band->kind = BandKind::ReportTitle;
    band->name = u"ReportTitle1"_s;
    band->height = 200;
    // The memo is added while the band is still held here; after the moves below the page owns the
    // band and the report owns the page.
    r.addMemo(*band, 0, 0, 700, 20,
        u"[Yaziyla(1250.5)]|[GetRecordId]|[AktifDonemYil]|[AktifDonemAy]|"
        u"[AktifDonemFirmaID]|[AktifUserID]|[AktifSubeID]|[USER]"_s);
    page->bands.push_back(std::move(band));
    r.pages.push_back(std::move(page));
    QVERIFY(form.PrepareReport());
    // Read in order: the amount in words, record 1907, three zeros for year, month and firm of a
    // period that this test does not set, user 42, branch 3 and the user code. The words come from
    // AmountToWordsTL itself, so their spelling is not tested here.
    QCOMPARE(form.prepared().pages[0].items[0].text,
        AmountToWordsTL(1250.5) + u"|1907|0|0|0|42|3|KASA1"_s);
    QCOMPARE(form.frxMailExport1.address, u"mudur@example.com"_s);
    QCOMPARE(form.frxMailExport1.subject, u"Günlük"_s);
    QCOMPARE(form.frxMailExport1.messageText, u"Ekte"_s);
    // No message so far, which makes the single one expected below belong to the second script.
    QCOMPARE(fx.ui.messages, QStringList());

    // A script beyond what runs: the report still prepares, the user hears of it once.
    r.script = u"begin\n  repeat\n  until True;\nend."_s;
    QVERIFY(form.PrepareReport());
    QCOMPARE(fx.ui.messages,
        QStringList {
            u"Rapor betiği çalıştırılmadı: \"repeat\" (satır 2) bu programda desteklenmiyor."_s });
    // The script that was not run stays in the report unchanged, so the design does not lose it.
    QCOMPARE(r.script, u"begin\n  repeat\n  until True;\nend."_s);
}

void TestFastReport::beforeRun()
{
    VP_CORE_FIXTURE(fx, u"sqlite"_s);
    TFFastReport3 form(*fx.sdm);
    // The three bands are added by hand to the page a new form already has. All are of the same
    // kind, as only their names decide whether they are hidden.
    for (const QString &name : { u"SubeHeader"_s, u"SubeMaster"_s, u"SubeFooter"_s }) {
        auto b = std::make_unique<Band>();
        b->kind = BandKind::ReportSummary;
        b->name = name;
        form.fr.pages[0]->bands.push_back(std::move(b));
    }
    // First without any settings: editing is off and the branch bands are shown.
    form.frBeginDoc();
    QVERIFY(!form.editAllowed());
    QVERIFY(form.fr.findBand(u"SubeMaster"_s)->visible);

    fx.sdm->WriteConfigValue(u"Rapor"_s, u"FR Rapor Görüntüleri Değiştirilebilsin"_s, u"1"_s);
    fx.sdm->WriteConfigValue(
        u"Raporlar"_s, u"Raporlarda Sube Grup/Master/Footer Gorunmesin"_s, u"1"_s);
    // The settings are read on each call, so the same form takes up the values written since the
    // first one.
    form.frBeginDoc();
    QVERIFY(form.editAllowed());
    for (const QString &name : { u"SubeHeader"_s, u"SubeMaster"_s, u"SubeFooter"_s })
        QVERIFY(!form.fr.findBand(name)->visible);
}

void TestFastReport::dataSets_data()
{
    vp::test::addEngineColumn();
    for (const QString &engine : vp::test::testEngines())
        vp::test::newEngineRow(engine, "table-and-query");
}

void TestFastReport::dataSets()
{
    QFETCH(QString, engine);
    VP_CORE_FIXTURE(fx, engine);
    TFSDM &sdm = *fx.sdm;
    VP_VERIFY_SQL(sdm.DB.execute(u"CREATE TABLE STOKRAPOR (KODU NVARCHAR(10), ADI NVARCHAR(30), "
                                 u"FIYAT FLOAT, ADET INT, TARIH DATETIME)"_s));
    VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO STOKRAPOR (KODU, ADI, FIYAT, ADET, TARIH) VALUES "
                                 u"('S1', 'Şezlong', 12.5, 3, '2026-03-05 09:45:00')"_s));
    VP_VERIFY_SQL(sdm.DB.execute(u"INSERT INTO STOKRAPOR (KODU, ADI, FIYAT, ADET, TARIH) VALUES "
                                 u"('S2', 'Havlu', 8, 10, '2026-03-06 10:00:00')"_s));
    auto set = vp::test::openSet(sdm, u"SELECT * FROM STOKRAPOR ORDER BY KODU"_s);
    // The source works on the set through a bare pointer, so the set has to outlive it.
    vp::fastreport::TDDSetDataSource source(set.get());
    QCOMPARE(source.recordCount(), 2);
    // Found regardless of case; ADI is the second column, hence 1.
    QCOMPARE(source.fieldIndex(u"adi"_s), 1);
    QCOMPARE(source.fieldType(source.fieldIndex(u"FIYAT"_s)), FieldType::Float);
    QCOMPARE(source.fieldType(source.fieldIndex(u"ADET"_s)), FieldType::Integer);
    // Both engines have to report TARIH as a date, whatever type each stores it in.
    QVERIFY(source.isDateTimeField(u"TARIH"_s));
    QStringList names;
    for (source.first(); !source.eof(); source.next())
        names << source.value(u"ADI"_s).toString();
    QCOMPARE(names, (QStringList { u"Şezlong"_s, u"Havlu"_s }));
    // An unknown field gives an invalid value and no error.
    QVERIFY(!source.value(u"YOK"_s).isValid());

    // A design's own query on the main connection, and a query that is not a SELECT.
    TFFastReport3 form(sdm);
    Report &r = form.fr;
    // Only Havlu with 10 pieces passes ADET > 5, as Şezlong has 3. Q2 would empty the table if it
    // were run.
    r.queries = { { u"Q1"_s, u"SELECT ADI, FIYAT FROM STOKRAPOR WHERE ADET > 5"_s, {} },
        { u"Q2"_s, u"DELETE FROM STOKRAPOR"_s, {} } };
    // The form starts with the built-in design, so this band exists and only its dataset is
    // switched from frDB to Q1.
    Band *data = r.findBand(u"MasterData1"_s);
    data->dataset = u"Q1"_s;
    r.addMemo(*data, 0, 0, 200, 15, u"[Q1.\"ADI\"] [Q1.\"FIYAT\"]"_s);
    auto q2 = std::make_unique<Band>();
    q2->kind = BandKind::MasterData;
    q2->name = u"MasterData2"_s;
    // A band on the refused query, so the run also has to cope with a dataset that never got its
    // rows.
    q2->dataset = u"Q2"_s;
    r.pages[0]->bands.push_back(std::move(q2));
    // The refused query costs a message but does not make the run fail.
    QVERIFY(form.PrepareReport());
    QStringList texts;
    // Narrowed to the non-empty items of this band, since the rest of the built-in design also
    // prints on the page.
    for (const PreparedItem &it : form.prepared().pages[0].items)
        if (it.band == u"MasterData1"_s && !it.text.isEmpty())
            texts << it.text;
    QCOMPARE(texts, QStringList { u"Havlu 8"_s });
    QCOMPARE(fx.ui.messages,
        QStringList { u"Rapor sorgusu Q2 tek bir SELECT değil; çalıştırılmadı."_s });
    QVERIFY(sdm.DB.query(u"SELECT COUNT(*) FROM STOKRAPOR"_s).next());
    QSqlQuery count = sdm.DB.query(u"SELECT COUNT(*) FROM STOKRAPOR"_s);
    QVERIFY(count.next());
    // Both rows are still there, so the DELETE did not reach the database.
    QCOMPARE(count.value(0).toInt(), 2);
}

// Runs with a QCoreApplication, so preparing and dumping a report must work without a GUI
// application. The moc file is included below because the class with Q_OBJECT is declared in this
// source file.
QTEST_GUILESS_MAIN(TestFastReport)
#include "tst_fastreport.moc"
