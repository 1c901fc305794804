// The park invoice screens offscreen: the invoice list with its cancellation, deletion and the
// commands that need the e-invoice module, and the unbilled-spending list that invoices a guest.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "core/tabledefs.h"
#include "einvoice/controller/efviews.h"
#include "einvoice/gui/tfefaturadlgpreview.h"
#include "einvoice/util/effolders.h"
#include "forms/gui/formopener.h"
#include "forms/gui/listgrid.h"
#include "park/gui/faturakayit.h"
#include "park/gui/faturascreens.h"
#include "tests/park/modalsupport.h"
#include "tests/park/parkfixture.h"
#include "tests/reports/runnersupport.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::test::engineRows;

namespace {

// A failed QVERIFY records the failure and returns from this helper alone; the calling test runs
// on with the window not exposed. The fixed size gives the grids the same room on any platform
// plug-in.
template <typename Form> void showForm(Form &form)
{
    form.resize(900, 600);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

// Finds an action by object name anywhere below the form. The name must exist: the result is null
// otherwise, and the callers trigger it without a check.
QAction *commandOf(QWidget &form, const QString &name) { return form.findChild<QAction *>(name); }

/// Types into a header box of the record page and leaves it with Enter.
void typeInto(InvoiceRecordPage &page, const QString &field, const QString &text)
{
    // Works for header fields edited in a QLineEdit. A field shown in a combo box, such as
    // EDEVLET_ILETIMYONTEMI, fails here with its name in the message and has to be set through the
    // box itself.
    auto *e = qobject_cast<QLineEdit *>(page.editor(field));
    QVERIFY2(e, qPrintable(field));
    e->setFocus();
    // insert() replaces the selected text, so selecting everything first makes the new text
    // overwrite the old one instead of being added to it.
    e->selectAll();
    // keyClicks takes Latin-1 only; insert() types the text as the keyboard would.
    e->insert(text);
    // Return makes the line edit emit returnPressed and editingFinished, which insert() alone does
    // not do. The discount check in recordPage needs the field to be left this way before the
    // totals are compared.
    QTest::keyClick(e, Qt::Key_Return);
}

/// Types into a cell of the line grid.
void typeCell(InvoiceRecordPage &page, int row, int column, const QString &text)
{
    // The row must have been added beforehand, since an empty cell has no item. setText reports
    // the change through the table's itemChanged signal, as a finished edit would, so the page can
    // follow with its totals or refuse the text.
    QTableWidgetItem *item = page.lines->item(row, column);
    QVERIFY(item);
    item->setText(text);
}

// Formats in the system locale, as the page's labels are expected to, so the comparisons hold
// whether 157.5 reads as 157.50 or 157,50.
QString amount(double x) { return QLocale::system().toString(x, 'f', 2); }

} // namespace

// Each test sets up its own fixture, login state and form, as there is no shared init step. The
// login state and FDM are process-wide, so every test sets them before it constructs a form and
// clears FDM when it is done.
class TstGuiFatura : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this function with invoiceList by the _data suffix. The rows carry the engine
    // column that the test fetches, so the same body runs once for each row.
    void invoiceList_data() { engineRows("invoice list"); }
    void invoiceList()
    {
        QFETCH(QString, engine);
        // The macro declares px, the fixture on the fetched engine. It comes before the form so
        // that it is destroyed after it: the form holds a reference to the fixture's data module.
        VP_PARK_FIXTURE(px, engine);
        // The login state outlives a single test row, so it is reset before the user is filled in,
        // and the cached rights are dropped so that none found for an earlier row are used again.
        vp::loginState().reset();
        vp::loginState().userCode = u"TEST"_s;
        vp::loginState().rightLevel = 7;
        ClearRightsCache();
        vp::ensureTable(px.sdm().DB, vp::tables::userd());
        vp::ensureTable(px.sdm().DB, vp::tables::formlar());
        px.sdm().startup.windowedForms = false;
        FDM = px.dm.get();
        TFPFatura form(px.sdm(), nullptr);
        vp::park::ParkFaturalari &inv = form.faturalar();
        // The two saves get FATID 1 and 2 in this order. The SQL below relies on it: invoice 2 is
        // the one cancelled, and invoice 1 the one deleted.
        for (const QString &title : { u"Ali Veli"_s, u"Can Er"_s }) {
            vp::park::Fatura f = inv.yeniFatura();
            f.UNVANI = title;
            vp::park::FaturaSatiri l;
            l.TUTAR = 10;
            l.KDV = 20;
            f.satirlar << l;
            QVERIFY(inv.kaydet(f));
        }
        // An entry billed by invoice 1. Deleting that invoice must keep this row and only empty
        // its FATID, so that the entry can be billed again.
        px.exec(u"INSERT INTO GIRIS (GIRISID, DURUM, FATID) VALUES (1, 'GIRIS', 1)"_s);
        showForm(form);
        QCOMPARE(form.objectName(), u"FOTELFATURA"_s);
        QCOMPARE(form.windowTitle(), u"Park Fatura Listesi"_s);
        VP_VERIFY_SQL(form.OpenList());
        QCOMPARE(form.tDBG.recordCount(), 2);

        // Newest first: the focused row is the second invoice.
        form.tDBG.setCurrentRow(0);
        // The answer is queued before the trigger, because the question is asked while trigger()
        // is still running.
        px.core.ui.answers = { true };
        commandOf(form, u"BtnFaturaIptal"_s)->trigger();
        // FISDURUMID -2 is the cancelled state. The invoice stays in the table, which is why the
        // list still has a second row to delete further down.
        QCOMPARE(px.count(u"SELECT FISDURUMID FROM OTEL_FATURA WHERE FATID=2"_s), -2);

        // Without a working method the e-invoice module attaches nothing.
        const qsizetype said = px.messages().size();
        commandOf(form, u"BtnEFaturaAktif"_s)->trigger();
        QVERIFY(!form.eFaturaEntegrator());
        // Comparing with the count taken before the trigger shows that the command stays silent,
        // whatever messages earlier steps left behind.
        QCOMPARE(px.messages().size(), said);
        QVERIFY(!commandOf(form, u"BtnEFaturaAktif"_s)->isVisible());

        // The list's delete frees what the invoice billed.
        form.tDBG.setCurrentRow(1);
        // The delete asks a question with three possible answers, so its reply goes in a queue of
        // its own and not in answers.
        px.core.ui.threeWayAnswers = { vp::DialogAnswer::Yes };
        form.action(u"ASil"_s)->trigger();
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA"_s), 1);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRIS WHERE FATID IS NULL"_s), 1);
        FDM = nullptr;
    }

    // The print of an e-invoice asks for its e-invoice preview; the bulk print takes the selected
    // rows and the focused one, prints the paper invoice through the agency design and skips
    // the e-invoice.
    void printCommands_data() { engineRows("print"); }
    // Printed reports end up in the RecordingHost, where their text can be read back, while the
    // e-invoice opens a modal preview that a callback closes. The two paths are told apart by
    // which of them was reached: first the single print on the e-invoice, then the bulk print over
    // both rows.
    void printCommands()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        vp::loginState().reset();
        vp::loginState().userCode = u"TEST"_s;
        vp::loginState().rightLevel = 7;
        ClearRightsCache();
        TFSDM &sdm = px.sdm();
        for (const vp::TableDef &t : { vp::tables::userd(), vp::tables::formlar(),
                 vp::tables::subeler(), vp::tables::ptarih() })
            vp::ensureTable(sdm.DB, t);
        sdm.tSube.setCommandText(u"SELECT * FROM SUBELER"_s);
        sdm.startup.windowedForms = false;
        sdm.WriteConfigValue(u"ftp"_s, u"Raporlari Otomatik ftp sitesinden guncelle"_s, u"0"_s);
        // Has to be written before the form is constructed: the check right after the constructor
        // expects the working method to be 1 already.
        sdm.WriteConfigValue(u"EFatura"_s,
            u"EFatura Calisma Yontemi (0=Yok,1=Entegrator,2=Portal,3=DirekEnt)"_s, u"1"_s);
        sdm.WriteComputerConfigValue(u"Fatura"_s, u"Toplu Faturalama Yazicisi"_s, u"Fatura1"_s);
        // The design is changed so that Memo4 prints the invoice's UNVANI. The dump then tells
        // which of the two invoices was printed, which a count of prints could not.
        vp::test::writeDesign(sdm, sdm.Fr3Folder() + u"AcentaFatura.fr3"_s,
            [](vp::report::Report &r) { r.findObject(u"Memo4"_s)->text = u"[frDB.\"UNVANI\"]"_s; });
        vp::test::RecordingHost host;
        vp::fastreport::ReportRunners runners(sdm, host);
        vp::fastreport::ReportRunners::setCurrent(&runners);
        // The guard also runs when a check fails and returns early. It is declared after the host
        // and the runners but before the form, so on leaving, the form goes first, then the
        // current-runner pointer is cleared, and only then is the runners object destroyed.
        const auto end = qScopeGuard([&] {
            vp::fastreport::ReportRunners::setCurrent(nullptr);
            sdm.WriteConfigValue(u"EFatura"_s,
                u"EFatura Calisma Yontemi (0=Yok,1=Entegrator,2=Portal,3=DirekEnt)"_s, u"0"_s);
            // The cache is cleared between writing the setting and reading the method again;
            // otherwise the read could return the cached 1, and the process-wide working method
            // would carry over into the next test.
            sdm.ClearConfigCache();
            vp::park::ReadEInvoiceWorkingMethod(sdm);
            FDM = nullptr;
        });
        FDM = px.dm.get();
        TFPFatura form(sdm, nullptr);
        QCOMPARE(vp::park::EInvoiceWorkingMethod(), 1);
        vp::park::ParkFaturalari &inv = form.faturalar();
        for (const QString &title : { u"Ali Veli"_s, u"Can Er"_s }) {
            vp::park::Fatura f = inv.yeniFatura();
            f.UNVANI = title;
            vp::park::FaturaSatiri l;
            l.TUTAR = 10;
            l.KDV = 20;
            f.satirlar << l;
            QVERIFY(inv.kaydet(f));
        }
        // This makes the second invoice, Can Er, an e-invoice and leaves Ali Veli as a paper one,
        // so the bulk print has one of each.
        px.exec(u"UPDATE OTEL_FATURA SET EFATURADURUM=1 WHERE FATID=2"_s);
        showForm(form);
        VP_VERIFY_SQL(form.OpenList());

        // Newest first: row 0 is the e-invoice, shown by the e-invoice module after its upkeep
        // made the views.
        vp::ensureTable(sdm.DB, vp::tables::otel());
        px.exec(u"INSERT INTO OTEL (OTEL, VDNO) VALUES ('Park', '1234567890')"_s);
        // The view builder is installed before the upkeep command is triggered, as that command is
        // the step that makes the views the preview needs.
        vp::efInstallViewBuilder();
        commandOf(form, u"BtnEFaturaBakim"_s)->trigger();
        // The program folder's default style sheet renders the document.
        QTemporaryDir programFolder;
        vp::setEfProgramFolder(programFolder.path());
        QFile sheet(programFolder.filePath(u"default.xslt"_s));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write("<xsl:stylesheet version=\"1.0\" "
                    "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                    "<xsl:template match=\"/\"><html><body>Fatura</body></html></xsl:template>"
                    "</xsl:stylesheet>");
        // Closing writes out QFile's buffer. Without it the preview could find an empty or partial
        // style sheet.
        sheet.close();
        px.exec(u"UPDATE OTEL_FATURA SET EDEVLETDURUM=1 WHERE FATID=2"_s);
        form.tDBG.setCurrentRow(0);
        px.messages().clear();
        bool previewed = false;
        // Registered before the print command, because that command does not return while the
        // modal preview is open. The callback notes that the dialog came up and closes it, which
        // lets AYazdirExecute finish.
        vp::test::whenModal<TFEFaturaDlgPreview>([&](TFEFaturaDlgPreview *preview) {
            previewed = true;
            preview->close();
        });
        form.AYazdirExecute();
        QVERIFY2(previewed, qPrintable(px.messages().join(u'\n')));
        vp::setEfProgramFolder(QString());
        QVERIFY(px.messages().isEmpty());
        // The e-invoice went to its preview and no paper report was run for it.
        QVERIFY(host.screens.prints.isEmpty());

        QTableView *view = form.DBG->view();
        // Adds row 1 to the selection without moving the current row, so row 0 stays focused. The
        // bulk print therefore has to combine the two to arrive at both invoices.
        view->selectionModel()->select(
            view->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        px.messages().clear();
        px.core.ui.answers = { true };
        commandOf(form, u"BtnTopluYazdir"_s)->trigger();
        // Row 1 is selected and row 0 focused, so the question counts 2 invoices. Ali Veli's is
        // printed and Can Er's is skipped as an e-invoice, giving 1 and 1 in the closing message.
        QCOMPARE(px.messages(),
            (QStringList { u"2 Adet Fatura Yazdırılacak EFATURA Olanlar Atlanacak Emin Misiniz?"_s,
                u"1 Adet Fatura Yazdırıldı\n1 Adet EFATURA Atlandı"_s }));
        QCOMPARE(host.screens.prints.size(), 1);
        const QString dump = host.screens.prints.first().dump;
        QVERIFY(dump.contains(u" | Memo4 | "_s) && dump.contains(u" | Ali Veli\n"_s));
        QVERIFY(!dump.contains(u"Can Er"_s));
        // The bulk print clears the selection when it is done, so a second click does not take the
        // same rows again.
        QVERIFY(form.DBG->selectedRows().isEmpty());
    }

    // The record page: a new invoice typed with two lines, its totals following the lines, saved
    // through the invoice rules; a refusal keeps the page and writes nothing; an edit of the
    // stored invoice keeps what the page does not show.
    void recordPage_data() { engineRows("record page"); }
    void recordPage()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        vp::loginState().reset();
        vp::loginState().userCode = u"TEST"_s;
        vp::loginState().rightLevel = 7;
        ClearRightsCache();
        TFSDM &sdm = px.sdm();
        for (const vp::TableDef &t :
            { vp::tables::userd(), vp::tables::formlar(), vp::tables::subeler() })
            vp::ensureTable(sdm.DB, t);
        sdm.startup.windowedForms = false;
        sdm.WriteConfigValue(u"Fatura"_s, u"Fatura Satırları Yazilabilir"_s, u"1"_s);
        FDM = px.dm.get();
        // Declared before the form, so it runs after the form is destroyed and before the fixture
        // goes, also when a check returns early.
        const auto end = qScopeGuard([] { FDM = nullptr; });
        TFPFatura form(sdm, nullptr);
        showForm(form);
        VP_VERIFY_SQL(form.OpenList());
        InvoiceRecordPage &page = *form.kayit();

        form.action(u"AEkle"_s)->trigger();
        // Page 1 is the record page and page 0 the list; the checks further down use these numbers
        // to tell whether a save or cancel has left the record.
        QCOMPARE(form.currentPage(), 1);
        // The new invoice shows its number before it is saved. It is kept here to check later that
        // the stored invoice has the very number the user saw.
        const QString number = static_cast<QLineEdit *>(page.editor(u"FATNO"_s))->text();
        QVERIFY(!number.isEmpty());
        typeInto(page, u"UNVANI"_s, u"Deniz Turizm"_s);
        typeInto(page, u"ADRES1"_s, u"Sahil Yolu 4"_s);
        typeInto(page, u"FATSERINO"_s, u"B"_s);
        typeInto(page, u"EFATURAACIKLAMA"_s, u"Sezon sözleşmesi"_s);
        page.findChild<QPushButton *>(u"BtnSatirEkle"_s)->click();
        page.findChild<QPushButton *>(u"BtnSatirEkle"_s)->click();
        QCOMPARE(page.lines->rowCount(), 2);
        // Column 3 is the net amount and column 2 the VAT rate. The lines give 100 at 20 % and 50
        // at 10 %, so the VAT is 20 + 5 = 25 and the total 150 + 25 = 175.
        typeCell(page, 0, 3, u"100"_s);
        typeCell(page, 0, 2, u"20"_s);
        typeCell(page, 1, 3, u"50"_s);
        typeCell(page, 1, 2, u"10"_s);
        QCOMPARE(page.total(u"TOPLAM"_s)->text(), amount(150));
        QCOMPARE(page.total(u"KDV"_s)->text(), amount(25));
        QCOMPARE(page.total(u"GTOPLAM"_s)->text(), amount(175));
        // A discount of 10 % takes its share of every line and of the VAT.
        typeInto(page, u"INDORAN"_s, u"10"_s);
        // 10 % of 150 is 15, which leaves 135 net. The VAT shrinks by the same share, from 25 to
        // 22.5, and 135 + 22.5 gives 157.5.
        QCOMPARE(page.total(u"INDTUTAR"_s)->text(), amount(15));
        QCOMPARE(page.total(u"NTOPLAM"_s)->text(), amount(135));
        QCOMPARE(page.total(u"GTOPLAM"_s)->text(), amount(157.5));

        // Mail delivery without an address is refused, and nothing is written.
        auto *delivery = static_cast<QComboBox *>(page.editor(u"EDEVLET_ILETIMYONTEMI"_s));
        delivery->setCurrentIndex(delivery->findText(u"MAIL"_s));
        // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the
        // user, so the test emits it to stand for that choice.
        emit delivery->activated(delivery->currentIndex());
        px.messages().clear();
        page.saveButton->click();
        QCOMPARE(px.messages(),
            QStringList { u"Fatura Gönderim Yöntemi Mail İse Mail Adresi Girmelisiniz"_s });
        QCOMPARE(form.currentPage(), 1);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA"_s), 0);
        // A typed amount that is no number is refused in the program's words.
        px.messages().clear();
        typeCell(page, 1, 3, u"elli"_s);
        QCOMPARE(px.messages(), QStringList { u"Geçerli Bir Sayı Giriniz : elli"_s });
        // The refused text does not reach the invoice: the second line still holds the 50 typed
        // earlier, so the totals saved below are not affected.
        QCOMPARE(page.fatura().satirlar.at(1).TUTAR, 50.0);

        typeInto(page, u"EMAIL"_s, u"muhasebe@deniz.example"_s);
        page.saveButton->click();
        QCOMPARE(form.currentPage(), 0);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA"_s), 1);
        QCOMPARE(px.value(u"SELECT FATNO FROM OTEL_FATURA"_s).toString(), number);
        // The stored totals are the ones after the discount, the same 157.5 and 22.5 worked out on
        // the page.
        QCOMPARE(px.value(u"SELECT GTOPLAM FROM OTEL_FATURA"_s).toDouble(), 157.5);
        QCOMPARE(px.value(u"SELECT KDV FROM OTEL_FATURA"_s).toDouble(), 22.5);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATISL"_s), 2);
        QCOMPARE(form.tDBG.recordCount(), 1);

        // The edit opens the stored invoice; saving a changed title keeps the rest of it.
        form.action(u"AYenile"_s)->trigger();
        QCOMPARE(form.currentPage(), 1);
        QCOMPARE(static_cast<QLineEdit *>(page.editor(u"ADRES1"_s))->text(), u"Sahil Yolu 4"_s);
        QCOMPARE(page.lines->rowCount(), 2);
        typeInto(page, u"UNVANI"_s, u"Deniz Turizm A.Ş."_s);
        page.saveButton->click();
        QCOMPARE(px.value(u"SELECT UNVANI FROM OTEL_FATURA"_s).toString(), u"Deniz Turizm A.Ş."_s);
        QCOMPARE(px.value(u"SELECT ADRES1 FROM OTEL_FATURA"_s).toString(), u"Sahil Yolu 4"_s);
        QCOMPARE(
            px.value(u"SELECT EMAIL FROM OTEL_FATURA"_s).toString(), u"muhasebe@deniz.example"_s);
        QCOMPARE(px.value(u"SELECT INDORAN FROM OTEL_FATURA"_s).toDouble(), 10.0);
        QCOMPARE(px.value(u"SELECT FATSERINO FROM OTEL_FATURA"_s).toString(), u"B"_s);
        QCOMPARE(px.value(u"SELECT EFATURAACIKLAMA FROM OTEL_FATURA"_s).toString(),
            u"Sezon sözleşmesi"_s);
        // Saving the edit leaves two lines, so the stored lines are replaced or updated and not
        // added a second time.
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATISL"_s), 2);

        // An invoice passed to accounting opens only to be seen.
        px.exec(u"UPDATE OTEL_FATURA SET FISDURUMID=1"_s);
        px.messages().clear();
        form.action(u"AYenile"_s)->trigger();
        QCOMPARE(px.messages(), QStringList { u"Muhasebeleşmiş Kayıtta Değişiklik Yapılmaz!"_s });
        QVERIFY(!page.saveButton->isEnabled());
        // Leaving a page that was only shown asks nothing.
        page.cancelButton->click();
        QCOMPARE(form.currentPage(), 0);
    }

    // The kind tabs list what their condition selects, the e-invoice tab by its pressed status
    // button; the rows take the colour of their state.
    void kindTabs_data() { engineRows("kind tabs"); }
    void kindTabs()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        vp::loginState().reset();
        vp::loginState().userCode = u"TEST"_s;
        vp::loginState().rightLevel = 7;
        ClearRightsCache();
        vp::ensureTable(px.sdm().DB, vp::tables::userd());
        vp::ensureTable(px.sdm().DB, vp::tables::formlar());
        px.sdm().startup.windowedForms = false;
        FDM = px.dm.get();
        const auto end = qScopeGuard([] { FDM = nullptr; });
        TFPFatura form(px.sdm(), nullptr);
        // FATID, TURADI, FISDURUMID, EFATURADURUM, ERPDURUM
        struct Row
        {
            // The fields follow the order in the comment above and are filled into the INSERT in
            // that order; id serves as both FATID and FATNO.
            int id;
            const char16_t *kind;
            int state;
            int eState;
            int erp;
        };
        // The rows are chosen so that the filters can be told apart: MÜNFERİT and Y.MÜNFERİT show
        // that the kind is matched whole, row 4 is the cancelled one, and rows 2, 5 and 6 are
        // e-invoices in different states. Row 6 also has ERPDURUM set, which matters for its
        // colour.
        const Row rows[] = { { 1, u"ACENTE", 0, 0, 0 }, { 2, u"MÜNFERİT", 0, 1, 0 },
            { 3, u"Y.MÜNFERİT", 1, 0, 0 }, { 4, u"ÜYE", -2, 0, 0 }, { 5, u"HARCAMA", 0, 5, 0 },
            { 6, u"HARCAMA", 0, 3, 1 }, { 7, u"ACENTE", 0, 0, 1 } };
        // The date comes back as a complete SQL literal for the engine in use, so it is joined
        // into the statement without quotes around it.
        const QString day = px.day(px.sdm().ProgramDate());
        for (const Row &r : rows)
            px.exec(u"INSERT INTO OTEL_FATURA (FATID, FATNO, TURADI, FISDURUMID, EFATURADURUM, "_s
                    u"ERPDURUM, TARIH) VALUES (%1, '%1', '%2', %3, %4, %5, "_s.arg(r.id)
                        .arg(QString::fromUtf16(r.kind))
                        .arg(r.state)
                        .arg(r.eState)
                        .arg(r.erp)
                + day + u')');
        showForm(form);
        VP_VERIFY_SQL(form.OpenList());
        // Returns the FATIDs on show, taken from column 0. They are sorted because the rows share
        // one date and the checks are about which invoices are listed, not their order.
        auto listed = [&] {
            QList<int> ids;
            for (int r = 0; r < form.tDBG.recordCount(); ++r)
                ids << form.tDBG.valueAt(r, 0).toInt();
            std::sort(ids.begin(), ids.end());
            return ids;
        };
        QCOMPARE(listed(), (QList<int> { 1, 2, 3, 4, 5, 6, 7 }));
        const QList<QList<int>> byTab = { { 1, 2, 3, 4, 5, 6, 7 }, { 1, 7 }, { 2 }, { 3 }, { 4 },
            { 5, 6 }, { 4 }, { 2, 5, 6 } };
        // Tabs 1 to 5 select by kind, tab 6 the cancelled invoice and tab 7 the e-invoices. The
        // status buttons are enabled on tab 7 alone, and the loop ends there, which the next loop
        // needs.
        for (int tab = 0; tab < byTab.size(); ++tab) {
            form.TabTuru->setCurrentIndex(tab);
            QCOMPARE(listed(), byTab.at(tab));
            QCOMPARE(form.eFaturaDurumlari.first()->isEnabled(), tab == 7);
        }
        // The first four buttons each select by EFATURADURUM: 1 finds row 2, 3 finds row 6 and 5
        // finds row 5, while the third button matches no row and must give an empty list. The last
        // button lists all e-invoices again.
        const QList<QList<int>> byStatus = { { 2 }, { 6 }, {}, { 5 }, { 2, 5, 6 } };
        for (int b = 0; b < byStatus.size(); ++b) {
            form.eFaturaDurumlari.at(b)->trigger();
            QCOMPARE(listed(), byStatus.at(b));
        }

        form.TabTuru->setCurrentIndex(0);
        QHash<int, QString> colours;
        for (int r = 0; r < form.tDBG.recordCount(); ++r)
            colours.insert(form.tDBG.valueAt(r, 0).toInt(), form.rowColour(r));
        // An e-invoice's colour comes before that of an invoice passed on: row 6 has both
        // EFATURADURUM 3 and ERPDURUM 1 and is FFFF80, while row 7 with ERPDURUM alone is C0DCC0,
        // as is row 3 with FISDURUMID 1. Row 4 shows the cancelled colour.
        const QHash<int, QString> expected { { 1, QString() }, { 2, u"FFFF80"_s },
            { 3, u"C0DCC0"_s }, { 4, u"FCC5CD"_s }, { 5, u"FFFF80"_s }, { 6, u"FFFF80"_s },
            { 7, u"C0DCC0"_s } };
        QCOMPARE(colours, expected);
    }

    // The tool commands of the list and the record page: the agency counter correction on the
    // focused invoice's number, the invoices of prepaid POS bills over the list's period, the
    // VAT split of the invoice, and the commands refused outside their page or account.
    void toolCommands_data() { engineRows("tool commands"); }
    void toolCommands()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        vp::loginState().reset();
        vp::loginState().userCode = u"TEST"_s;
        vp::loginState().rightLevel = 7;
        ClearRightsCache();
        TFSDM &sdm = px.sdm();
        for (const vp::TableDef &t :
            { vp::tables::userd(), vp::tables::formlar(), vp::tables::subeler() })
            vp::ensureTable(sdm.DB, t);
        sdm.startup.windowedForms = false;
        sdm.WriteConfigValue(u"Sistem"_s, u"Sistem Şifresi"_s, u"gizli"_s);
        FDM = px.dm.get();
        const auto end = qScopeGuard([] { FDM = nullptr; });
        TFPFatura form(sdm, nullptr);
        vp::park::Fatura typed = form.faturalar().yeniFatura();
        // The number is set by hand so that the counter correction has a known start: from 1500 on
        // the focused invoice the counter has to become 1501.
        typed.FATNO = u"1500"_s;
        typed.UNVANI = u"Elle"_s;
        QVERIFY(form.faturalar().kaydet(typed));
        px.exec(u"INSERT INTO GELIRGRUP (KODU, ADI, KDV) VALUES ('YI', 'Yiyecek', 8)"_s);
        px.exec(u"INSERT INTO GELIRGRUP (KODU, ADI, KDV) VALUES ('IC', 'İçecek', 18)"_s);
        px.exec(u"INSERT INTO DEPART (KODU, ADI, TUR) VALUES ('30', 'Bar', 'B')"_s);
        const QString day = px.day(sdm.ProgramDate());
        px.exec(
            u"INSERT INTO FISARSIV (FISCOUNTER, TARIH, ONAKIT) VALUES (21, "_s + day + u", 50)"_s);
        // The postings belong to the bill through ADISYON 21, which equals its FISCOUNTER. Their
        // amounts include VAT at the rate of their income group: 54 at 8 % is 50 + 4, and 11.8 at
        // 18 % is 10 + 1.8.
        px.exec(u"INSERT INTO FOLYOISL (COUNTER, ADISYON, DEPT, GELIRGRUBU, BORC, TARIH) "_s
                u"VALUES (1, 21, '30', 'YI', 54, "_s
            + day + u")"_s);
        px.exec(u"INSERT INTO FOLYOISL (COUNTER, ADISYON, DEPT, GELIRGRUBU, BORC, TARIH) "_s
                u"VALUES (2, 21, '30', 'IC', 11.8, "_s
            + day + u")"_s);
        showForm(form);
        VP_VERIFY_SQL(form.OpenList());
        form.tDBG.setCurrentRow(0);

        px.core.ui.passwordAnswers = { u"gizli"_s };
        px.core.ui.answers = { true };
        commandOf(form, u"BtnAcentaSayac"_s)->trigger();
        QCOMPARE(
            px.value(u"SELECT SIRANO FROM SAYACLAR WHERE UPPER(TABLENAME)='ARKABURO FATURA NO'"_s)
                .toInt(),
            1501);

        // The POS command works over the list's period, so both ends are set to the program date
        // that the bill carries.
        form.SDTP1->setDate(sdm.ProgramDate());
        form.SDTP2->setDate(sdm.ProgramDate());
        px.core.ui.answers = { true, true };
        commandOf(form, u"BtnPosAdisyon"_s)->trigger();
        // The typed invoice and the one made from the POS bill. Both postings now carry a FATID,
        // so the same bill has nothing left to invoice.
        QCOMPARE(form.tDBG.recordCount(), 2);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL WHERE FATID IS NULL"_s), 0);

        // The POS invoice, newest first, shows its VAT split per rate.
        form.tDBG.setCurrentRow(0);
        form.action(u"AGor"_s)->trigger();
        QCOMPARE(form.currentPage(), 1);
        InvoiceRecordPage &page = *form.kayit();
        QCOMPARE(page.lines->rowCount(), 2);
        page.tabs->setCurrentWidget(page.vatSplit);
        QCOMPARE(page.vatSplit->rowCount(), 2);
        // Column 2 holds the net amount and column 3 the VAT, with one row for each rate: 50 and 4
        // for the 8 % group, then 1.8 of VAT for the 18 % group.
        QCOMPARE(page.vatSplit->item(0, 2)->text(), amount(50));
        QCOMPARE(page.vatSplit->item(0, 3)->text(), amount(4));
        QCOMPARE(page.vatSplit->item(1, 3)->text(), amount(1.8));

        px.messages().clear();
        // The record page is still open, so bulk invoicing is refused until the invoice is closed.
        // The agency command is refused for another reason: the open invoice comes from a POS bill
        // and is not an agency one.
        commandOf(form, u"BtnTopluFaturalama"_s)->trigger();
        commandOf(form, u"BtnAcentaFaturasi"_s)->trigger();
        QCOMPARE(px.messages(),
            (QStringList { u"İşlem Yapılan Fatura Kapatılmalı!"_s,
                u"Sadece Acenta Faturalarında Çalışır."_s }));
    }

    void spendingList_data() { engineRows("spending list"); }
    void spendingList()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        vp::loginState().reset();
        vp::loginState().userCode = u"TEST"_s;
        vp::loginState().rightLevel = 7;
        ClearRightsCache();
        vp::ensureTable(px.sdm().DB, vp::tables::userd());
        vp::ensureTable(px.sdm().DB, vp::tables::formlar());
        px.sdm().startup.windowedForms = false;
        FDM = px.dm.get();
        TFFaturalanmamisHarcamalar form(px.sdm(), nullptr);
        px.exec(u"INSERT INTO GELIRGRUP (KODU, ADI, KDV) VALUES ('YI', 'Yiyecek', 8)"_s);
        px.exec(u"INSERT INTO DEPART (KODU, ADI, TUR) VALUES ('20', 'Restoran', 'B')"_s);
        const QString day = px.day(px.sdm().ProgramDate());
        // Two guests leaving on the program date, each with a spending of 10.8 tied to them by
        // RECID. The third guest below has the same spending, so the departure date alone keeps
        // that one off the list.
        for (int i = 1; i <= 2; ++i) {
            px.exec(
                u"INSERT INTO REZKISI (REZKISIID, MKARTNO, AD, SOYAD, CITARIHI) VALUES (%1, '1%1', 'K', 'M', "_s
                    .arg(i)
                + day + u')');
            px.exec(
                u"INSERT INTO FOLYOISL (RECID, DEPT, GELIRGRUBU, BORC) VALUES (%1, '20', 'YI', 10.8)"_s
                    .arg(i));
        }
        // Yesterday's guest is not listed.
        px.exec(
            u"INSERT INTO REZKISI (REZKISIID, MKARTNO, AD, SOYAD, CITARIHI) VALUES (3, '13', 'K', 'M', "_s
            + px.day(px.sdm().ProgramDate().addDays(-1)) + u')');
        px.exec(
            u"INSERT INTO FOLYOISL (RECID, DEPT, GELIRGRUBU, BORC) VALUES (3, '20', 'YI', 10.8)"_s);
        showForm(form);
        VP_VERIFY_SQL(form.OpenList());
        QCOMPARE(form.tDBG.recordCount(), 2);
        form.tDBG.setCurrentRow(0);
        commandOf(form, u"BtnTekFatura"_s)->trigger();
        // Only the focused guest is invoiced. That guest leaves the list, and the other one stays
        // as its single row.
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA"_s), 1);
        QCOMPARE(form.tDBG.recordCount(), 1);
        FDM = nullptr;
    }
};

// Supplies a main function with a QApplication, which the widgets need. The moc output is included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstGuiFatura)
#include "tst_gui_fatura.moc"
