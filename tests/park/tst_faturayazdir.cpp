// The bulk print of park invoices: a two-line invoice through a small hand-made agency invoice
// design (header, lines and VAT breakdown bound), e-invoices skipped, and the refusals for a
// missing printer or design.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "core/tabledefs.h"
#include "park/faturayazdir.h"
#include "park/parkfatura.h"
#include "reports/reportstate.h"
#include "tests/park/parkfixture.h"
#include "tests/reports/runnersupport.h"
#include "tests/support/testdata.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using vp::park::Fatura;
using vp::park::FaturaSatiri;
using vp::park::ParkFaturalari;
using vp::report::Band;
using vp::report::BandKind;
using vp::report::Page;
using vp::report::ReportObject;
using vp::test::engineRows;

namespace {

// Adds a band to the page, which owns it, and returns a reference for filling it with memos. The
// pointer has been moved away by then, so the reference is taken from the list. It stays good when
// further bands are added, since the band itself does not move. A band without a dataset is bound
// to no records.
Band &band(Page &page, BandKind kind, const QString &name, double top, double height,
    const QString &dataset = {})
{
    auto b = std::make_unique<Band>();
    b->kind = kind;
    b->name = name;
    b->top = top;
    b->height = height;
    b->dataset = dataset;
    page.bands.push_back(std::move(b));
    return *page.bands.back();
}

// Every memo is 18 high, the height of the data bands, so it fills its row exactly. Its text may
// mix plain words with fields in square brackets.
void memo(Band &b, const QString &name, double left, double width, const QString &text)
{
    auto m = std::make_unique<ReportObject>();
    m->name = name;
    m->left = left;
    m->width = width;
    m->height = 18;
    m->text = text;
    b.objects.push_back(std::move(m));
}

/// The agency invoice design: the header's title and number, one row per line, one per VAT
/// rate, and the grand total.
void writeInvoiceDesign(TFSDM &sdm)
{
    vp::test::writeDesign(sdm, sdm.Fr3Folder() + u"AcentaFatura.fr3"_s, [](vp::report::Report &r) {
        r.clear();
        // The bands and memos below refer to these names, so a name changed here must be changed
        // there too.
        r.datasets << u"frDB"_s << u"frDB2"_s << u"frDB3"_s;
        auto page = std::make_unique<Page>();
        page->name = u"Page1"_s;
        // Taken before the move: the page stays at the same address when its owning pointer goes
        // into the report.
        Page &p = *page;
        r.pages.push_back(std::move(page));
        Band &title = band(p, BandKind::ReportTitle, u"Baslik"_s, 0, 20);
        memo(title, u"Unvan"_s, 0, 300, u"[frDB.\"UNVANI\"]"_s);
        memo(title, u"FatNo"_s, 400, 100, u"No: [frDB.\"FATNO\"]"_s);
        // Bound to frDB2, so the band repeats for its records, as the VAT band does for frDB3. The
        // title and the summary read frDB without being bound to it.
        Band &lines = band(p, BandKind::MasterData, u"Satirlar"_s, 40, 18, u"frDB2"_s);
        memo(lines, u"Aciklama"_s, 0, 300, u"[frDB2.\"ACIKLAMA\"]"_s);
        memo(lines, u"Tutar"_s, 400, 100, u"[frDB2.\"TUTAR\"]"_s);
        Band &kdv = band(p, BandKind::MasterData, u"Kdvler"_s, 80, 18, u"frDB3"_s);
        memo(kdv, u"Oran"_s, 0, 100, u"KDV %[frDB3.\"KDV\"]"_s);
        memo(kdv, u"Matrah"_s, 200, 100, u"[frDB3.\"MATRAH\"]"_s);
        memo(kdv, u"KdvTutar"_s, 400, 100, u"[frDB3.\"KDVTUTAR\"]"_s);
        Band &sum = band(p, BandKind::ReportSummary, u"Toplam"_s, 120, 20);
        memo(sum, u"GToplam"_s, 400, 100, u"[frDB.\"GTOPLAM\"]"_s);
    });
}

// An invoice line in department 71, which the PrintFixture constructor adds to DEPART. The kdv
// argument is the rate in percent, such as 18, not an amount.
FaturaSatiri line(const QString &text, double tutar, double kdv)
{
    FaturaSatiri s;
    s.ACIKLAMA = text;
    s.TUTAR = tutar;
    s.KDV = kdv;
    s.DEPT = u"71"_s;
    return s;
}

// Sets up what a bulk print needs on top of the park fixture, which it holds by reference and
// which must outlive it. Members are built in the order declared, so host has to stay above
// runners, which is constructed with it, and is destroyed after it.
struct PrintFixture
{
    vp::test::ParkFixture &px;
    ParkFaturalari inv;
    vp::test::RecordingHost host;
    vp::fastreport::ReportRunners runners;

    explicit PrintFixture(vp::test::ParkFixture &p)
        : px(p)
        , inv(*p.dm)
        , runners(p.sdm(), host)
    {
        TFSDM &sdm = px.sdm();
        for (const vp::TableDef &t :
            { vp::tables::userd(), vp::tables::subeler(), vp::tables::ptarih() })
            vp::ensureTable(sdm.DB, t);
        sdm.tSube.setCommandText(u"SELECT * FROM SUBELER"_s);
        vp::loginState().userCode = u"KASA1"_s;
        vp::loginState().userId = 12;
        vp::loginState().rightLevel = 7;
        // Report state and rights are shared by the whole process, so what an earlier test left is
        // dropped before this one starts.
        vp::reportState() = vp::ReportState();
        ClearRightsCache();
        // Switches the automatic update of reports from the ftp site off, so that the design
        // written by the test is the one in use.
        sdm.WriteConfigValue(u"ftp"_s, u"Raporlari Otomatik ftp sitesinden guncelle"_s, u"0"_s);
        inv.hazirla();
        px.exec(
            u"INSERT INTO DEPART (KODU, ADI, TUR, STDGELIRGRUBU) VALUES ('71', 'Giris', 'B', 'GR')"_s);
    }
    ~PrintFixture()
    {
        // The login and report state are global and would otherwise carry over into the next
        // engine's run.
        vp::loginState().reset();
        vp::reportState() = vp::ReportState();
    }
    // Saves a new invoice and gives its FATID, or 0 when kaydet refuses it, so a caller can test
    // the result as a truth value. The id is read after the save.
    int saved(const QString &title, const QList<FaturaSatiri> &lines)
    {
        Fatura f = inv.yeniFatura();
        f.UNVANI = title;
        f.VDNO = u"1234567890"_s;
        f.satirlar = lines;
        return inv.kaydet(f) ? f.FATID : 0;
    }
};

} // namespace

class TstFaturaYazdir : public QObject
{
    Q_OBJECT

private slots:
    // Two invoices selected with an e-invoice between them: the two paper invoices print on
    // the bulk printer with their own header, lines and VAT rows; the e-invoice is skipped.
    void bulkPrint_data() { engineRows("bulk"); }
    void bulkPrint()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        PrintFixture fx(px);
        TFSDM &sdm = px.sdm();
        writeInvoiceDesign(sdm);
        sdm.WriteComputerConfigValue(u"Fatura"_s, u"Toplu Faturalama Yazicisi"_s, u"Fatura1"_s);
        int first = 0, einvoice = 0, second = 0;
        // Two rates on one invoice give two VAT rows. 33.33 at 8 percent does not come out in
        // whole cents (33.33 x 0.08 = 2.6664), so the printed figures also depend on rounding.
        VP_VERIFY_SQL(first = fx.saved(u"Deniz Turizm"_s,
                          { line(u"Giriş"_s, 100, 18), line(u"Havlu"_s, 33.33, 8) }));
        VP_VERIFY_SQL(einvoice = fx.saved(u"Kayık Ltd"_s, { line(u"Giriş"_s, 50, 18) }));
        VP_VERIFY_SQL(second = fx.saved(u"Ada Otel"_s, { line(u"Menü"_s, 20, 8) }));
        QVERIFY(first && einvoice && second);
        // The design prints the invoice number and the pages are compared with a stored file, so
        // the numbering has to start from a fresh database.
        QCOMPARE(first, 1);
        // The invoice is saved like the others and then marked directly in the table, so this
        // field is what sets it apart from them.
        px.exec(
            u"UPDATE OTEL_FATURA SET EFATURADURUM=1 WHERE FATID="_s + QString::number(einvoice));
        px.core.ui.answers = { true };
        // Drops what the preparation reported, because the full list of messages is compared
        // below.
        px.messages().clear();
        vp::park::TopluYazdirmaSonucu result;
        VP_VERIFY_SQL(result
            = vp::park::topluFaturaYazdir(sdm, fx.inv, fx.runners, { first, einvoice, second }));
        // Of the three ids given, two print and one is skipped. The question beforehand still
        // speaks of 3, the closing message of 2 and 1.
        QCOMPARE(result.yazdirilan, 2);
        QCOMPARE(result.atlanan, 1);
        QCOMPARE(px.messages(),
            (QStringList { u"3 Adet Fatura Yazdırılacak EFATURA Olanlar Atlanacak Emin Misiniz?"_s,
                u"2 Adet Fatura Yazdırıldı\n1 Adet EFATURA Atlandı"_s }));
        const auto &prints = fx.host.screens.prints;
        // Has to come before the dumps are read by index: a failed comparison leaves the test
        // here.
        QCOMPARE(prints.size(), 2);
        for (const auto &p : prints) {
            QCOMPARE(p.options.printerName, u"Fatura1"_s);
            // The single question is the last thing asked of the user; no print dialog may open
            // for an invoice.
            QVERIFY(!p.options.showDialog);
        }
        // One line per printed object: page, band, object, box and text; the invoices in the
        // order they were selected, each on its own run.
        const QString pages = prints.at(0).dump + u"--\n"_s + prints.at(1).dump;
        // The file is opened without text mode, so its line ends are compared as they are and must
        // be plain line feeds, like the separator above.
        QFile golden(vp::test::testDataPath(u"park/invoices/acenta-fatura-pages.txt"_s));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(pages, QString::fromUtf8(golden.readAll()));
    }

    // Nothing prints without the workstation's printer or the design, each with its message.
    void refusals_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<bool>("printer");
        QTest::addColumn<bool>("design");
        QTest::addColumn<QString>("message");
        for (const QString &engine : { u"sqlite"_s, u"postgres"_s }) {
            // Each row takes away one of the two conditions and leaves the other in place, so the
            // message shows which check refused.
            vp::test::newEngineRow(engine, "no printer")
                << false << true << u"Toplu Faturalama Yazıcısı Tanımlı Değil"_s;
            vp::test::newEngineRow(engine, "no design")
                << true << false
                << u"Kullanılacak Fatura Dizaynı AcentaFatura.fr3 Adıyla FR3 Dizinine "
                   u"Kopyalanmalıdır."_s;
        }
    }
    void refusals()
    {
        QFETCH(QString, engine);
        QFETCH(bool, printer);
        QFETCH(bool, design);
        QFETCH(QString, message);
        VP_PARK_FIXTURE(px, engine);
        PrintFixture fx(px);
        TFSDM &sdm = px.sdm();
        if (design)
            writeInvoiceDesign(sdm);
        if (printer)
            sdm.WriteComputerConfigValue(u"Fatura"_s, u"Toplu Faturalama Yazicisi"_s, u"Fatura1"_s);
        int id = 0;
        // A real invoice is passed, so that a missing record cannot be the reason for the refusal.
        VP_VERIFY_SQL(id = fx.saved(u"Deniz Turizm"_s, { line(u"Giriş"_s, 100, 18) }));
        // The yes is ready but should not be used. In bulkPrint the question appears among the
        // messages; here the refusal is expected alone, so it must come before the question.
        px.core.ui.answers = { true };
        px.messages().clear();
        // The refusal ends the call by an abort, which runAbortable reports as false, so no result
        // is looked at.
        QVERIFY(!vp::runAbortable(
            [&] { vp::park::topluFaturaYazdir(sdm, fx.inv, fx.runners, { id }); }));
        QCOMPARE(px.messages(), QStringList { message });
        QVERIFY(fx.host.screens.prints.isEmpty());
        // No design may be opened either, not even when the design file is what is missing.
        QVERIFY(fx.host.screens.designs.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstFaturaYazdir)
#include "tst_faturayazdir.moc"
