// The e-invoice dialogs offscreen: the progress tree, the query dialog over a parameter object,
// an invoice's history from EFATURA_LOG and the chooser of the working branch.
#include "core/tabledefs.h"
#include "core/tddset.h"
#include "einvoice/gui/efscreens.h"
#include "einvoice/model/efdialogs.h"
#include "einvoice/model/tefaturaentegratorbase.h"
#include "einvoice/model/teffatura.h"
#include "tests/einvoice/engine/efenginesupport.h"
#include "tests/park/modalsupport.h"
#include "tests/support/testdatabase.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::test::engineRows;

/// Fetch parameters as an adapter declares them: the names moc cannot take are given per
/// property, and the class-info entries give the rows' order.
class FetchParams : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("OkunacakFaturaAdedi", "OkunacakFaturaAdedi")
    Q_CLASSINFO("SadeceYeniFaturalar", "SadeceYeniFaturalar")
    Q_CLASSINFO("Baslangic", "Başlangıç")
    Q_CLASSINFO("Kimden", "Kimden")
    Q_PROPERTY(QString Kimden MEMBER Kimden)
    Q_PROPERTY(QDateTime Baslangic MEMBER Baslangic)
    Q_PROPERTY(int OkunacakFaturaAdedi MEMBER OkunacakFaturaAdedi)
    Q_PROPERTY(bool SadeceYeniFaturalar MEMBER SadeceYeniFaturalar)
    Q_PROPERTY(QStringList Etiketler MEMBER Etiketler)
    Q_PROPERTY(QVariantMap Ekler MEMBER Ekler)
    Q_PROPERTY(int SayfaSayisi MEMBER SayfaSayisi)
    Q_CLASSINFO("SayfaSayisi", "SayfaSayısı")

public:
    // The initial values double as the expected ones after Cancel. The test types something
    // different for four of them, for example 7 against 50, so an unwanted write shows.
    QString Kimden = u"GIB"_s;
    QDateTime Baslangic { QDate(2026, 3, 1), QTime(8, 30) };
    int OkunacakFaturaAdedi = 50;
    bool SadeceYeniFaturalar = true;
    // Etiketler and Ekler have no class-info entry, so they come last among the rows, in the order
    // of declaration.
    QStringList Etiketler { u"a"_s };
    QVariantMap Ekler { { u"k"_s, 1 } };
    int SayfaSayisi = 2;
};

namespace {

/// A branch table with the rows given as (id, name, tax number), read into a dataset.
struct Branches
{
    // The dataset works on this connection by raw pointer. Members are destroyed in reverse order,
    // so the connection must stay declared before the dataset.
    std::unique_ptr<vp::sql::SqlConnection> c;
    TDDSet set;

    // The rows are read in SUBEID order, which lets the tests address a branch by its row number
    // on every engine.
    void fill(vp::test::TestDatabase &db, const QList<std::tuple<int, QString, QString>> &rows)
    {
        c = db.connect();
        vp::ensureTable(*c, vp::tables::subeler());
        for (const auto &[id, name, vkn] : rows)
            c->execute(
                u"INSERT INTO SUBELER (SUBEID, SUBEADI, SUBEVD, SUBEVDNO) VALUES (?, ?, ?, ?)"_s,
                { id, name, u"Kuşadası"_s, vkn });
        set.setConnection(c.get());
        set.setCommandText(u"SELECT * FROM SUBELER ORDER BY SUBEID"_s);
        set.open();
    }
};

} // namespace

class TstGuiEfDialogs : public QObject
{
    Q_OBJECT

private slots:
    // The dialogs are reached through the installed screens, so this has to happen before the
    // first test that opens one.
    void initTestCase() { vp::gui::installEInvoiceScreens(); }

    void captions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        // A capital inside the name starts a new word; the first letter gets no space before it.
        QTest::newRow("capitals") << u"OkunacakFaturaAdedi"_s << u"Okunacak Fatura Adedi"_s;
        // The dotless ı is a small letter and opens no word, while İ is a capital and does.
        QTest::newRow("dotless and dotted i") << u"SayfaSayısıİlk"_s << u"Sayfa Sayısı İlk"_s;
        // An underscore and each digit are set apart like capitals, so "12" becomes "1 2".
        QTest::newRow("digits and underscore") << u"Vkn_No12"_s << u"Vkn _ No 1 2"_s;
        QTest::newRow("Turkish letters") << u"Başlangıç"_s << u"Başlangıç"_s;
    }
    void captions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QCOMPARE(vp::efPropertyCaption(name), caption);
    }

    // The rows follow the class-info entries and then the declaration, each with the editor of
    // its type; OK writes what was typed, Cancel and the editors that give nothing write nothing.
    void queryDialog()
    {
        FetchParams p;
        const QList<vp::EfQueryParamRow> rows = vp::efQueryParamRows(p);
        QStringList names;
        QList<vp::EfParamEditor> editors;
        for (const vp::EfQueryParamRow &r : rows) {
            names << r.name;
            editors << r.editor;
        }
        // The entry for SayfaSayısı stands after the properties in the class and still puts its
        // row ahead of Etiketler and Ekler. The name shown is the entry's value, so Baslangic
        // appears as Başlangıç.
        QCOMPARE(names,
            (QStringList { u"OkunacakFaturaAdedi"_s, u"SadeceYeniFaturalar"_s, u"Başlangıç"_s,
                u"Kimden"_s, u"SayfaSayısı"_s, u"Etiketler"_s, u"Ekler"_s }));
        using E = vp::EfParamEditor;
        // The editor follows from the property's type: a string list gets the memo and a map the
        // combo box.
        QCOMPARE(editors,
            (QList<E> { E::SpinBox, E::CheckBox, E::DateTime, E::LineEdit, E::SpinBox, E::Memo,
                E::ComboBox }));
        QCOMPARE(rows[0].caption, u"Okunacak Fatura Adedi"_s);
        QCOMPARE(rows[4].caption, u"Sayfa Sayısı"_s);

        vp::test::Watchdog watchdog;
        const QDateTime from(QDate(2026, 4, 2), QTime(9, 0));
        // The callback is registered first because AskQueryParams() does not return until the
        // dialog is closed. A failing QCOMPARE inside it leaves only the callback, not the test.
        vp::test::whenModal<TFaturaDlgQuery>([&](TFaturaDlgQuery *d) {
            QCOMPARE(d->windowTitle(), u"Sorgulama"_s);
            qobject_cast<QSpinBox *>(d->editor("OkunacakFaturaAdedi"))->setValue(7);
            qobject_cast<QCheckBox *>(d->editor("SadeceYeniFaturalar"))->setChecked(false);
            // Editors are looked up by the property's C++ name, not by the Turkish name of the
            // row.
            qobject_cast<QDateTimeEdit *>(d->editor("Baslangic"))->setDateTime(from);
            qobject_cast<QLineEdit *>(d->editor("Kimden"))->setText(u"Çınar"_s);
            // Cancelling after all four edits shows that the editors do not write to the object
            // while the user types.
            d->reject();
        });
        QVERIFY(!TEFaturaEntegratorBase().AskQueryParams(p));
        QCOMPARE(p.OkunacakFaturaAdedi, 50);
        QCOMPARE(p.SadeceYeniFaturalar, true);
        QCOMPARE(p.Baslangic, QDateTime(QDate(2026, 3, 1), QTime(8, 30)));
        QCOMPARE(p.Kimden, u"GIB"_s);

        vp::test::whenModal<TFaturaDlgQuery>([&](TFaturaDlgQuery *d) {
            auto *memo = qobject_cast<QPlainTextEdit *>(d->editor("Etiketler"));
            // The memo opens empty although the object holds "a", so the unchanged list after OK
            // means that an empty memo is not written back.
            QVERIFY(memo && memo->toPlainText().isEmpty());
            qobject_cast<QSpinBox *>(d->editor("OkunacakFaturaAdedi"))->setValue(7);
            qobject_cast<QCheckBox *>(d->editor("SadeceYeniFaturalar"))->setChecked(false);
            qobject_cast<QDateTimeEdit *>(d->editor("Baslangic"))->setDateTime(from);
            qobject_cast<QLineEdit *>(d->editor("Kimden"))->setText(u"Çınar"_s);
            // Clicking the button rather than calling accept() tests that "Tamam" is wired to the
            // dialog as well.
            vp::test::buttonWithText(d->findChildren<QPushButton *>(), u"Tamam"_s)->click();
        });
        QVERIFY(TEFaturaEntegratorBase().AskQueryParams(p));
        QVERIFY(!watchdog.fired);
        QCOMPARE(p.OkunacakFaturaAdedi, 7);
        QCOMPARE(p.SadeceYeniFaturalar, false);
        QCOMPARE(p.Baslangic, from);
        QCOMPARE(p.Kimden, u"Çınar"_s);
        // An empty memo and the combo box keep the values the object had.
        QCOMPARE(p.Etiketler, QStringList { u"a"_s });
        QCOMPARE(p.Ekler.value(u"k"_s).toInt(), 1);
    }

    // The adapter's progress lines as the tree: a child under the last top line, a new top line
    // after it; the end shows the dialog modally with "Kapat" and frees it.
    void progress()
    {
        TEFaturaEntegratorBase adapter;
        adapter.ShowProgress(u"Faturalar gönderiliyor"_s);
        adapter.ShowProgress(u"FYS2026000000001 gönderildi"_s, true);
        adapter.ShowProgress(u"Durumlar sorgulanıyor"_s);
        TdlgProgress *d = vp::gui::eInvoiceScreens()->progressDialog();
        QVERIFY(d && d->isVisible());
        // Three lines were reported and the second was marked as a child, which leaves two top
        // lines.
        QCOMPARE(d->Tree->topLevelItemCount(), 2);
        QCOMPARE(d->Tree->topLevelItem(0)->childCount(), 1);
        QCOMPARE(d->Tree->topLevelItem(0)->child(0)->text(0), u"FYS2026000000001 gönderildi"_s);
        // The selection follows the newest line.
        QCOMPARE(d->Tree->currentItem()->text(0), u"Durumlar sorgulanıyor"_s);
        // The user cannot close the tree while the work is still running.
        QVERIFY(!d->btnClose->isEnabled());

        vp::test::Watchdog watchdog;
        bool closable = false;
        // The button's state is noted inside the callback because the dialog no longer exists once
        // CloseProgress() returns.
        vp::test::whenModal<TdlgProgress>([&](TdlgProgress *shown) {
            closable = shown->btnClose->isEnabled();
            shown->btnClose->click();
        });
        adapter.CloseProgress();
        QVERIFY(!watchdog.fired);
        QVERIFY(closable);
        QVERIFY(!vp::gui::eInvoiceScreens()->progressDialog());

        // The same rule on the dialog itself.
        TdlgProgress direct;
        // With no top line yet there is nothing to hang a child under, so the first line becomes a
        // top line although it asks to be a child. "alt" then goes below it and "iki" opens the
        // second top line.
        direct.AddLine(u"bir"_s, true);
        direct.AddLine(u"alt"_s, true);
        direct.AddLine(u"iki"_s, false);
        QCOMPARE(direct.Tree->topLevelItemCount(), 2);
        QCOMPARE(direct.Tree->topLevelItem(0)->childCount(), 1);
        direct.ClearAndClose();
        QCOMPARE(direct.Tree->topLevelItemCount(), 0);
    }

    // The history of one UUID in date order from the log connection; a fixed cell shows the
    // row's XML, a double-click a cell's text; no rows give an empty grid.
    void history_data() { engineRows("history"); }
    void history()
    {
        QFETCH(QString, engine);
        VP_TEST_DATABASE(db, engine);
        auto c = db->connect();
        vp::test::EngineConnectionsReset reset;
        vp::test::RecordingInteraction ui;
        vp::setEfInteraction(&ui);
        TEFaturaEntegratorBase::SetLogConnection(c.get());
        // The database starts without tables. EFATURA_LOG is made by the upkeep that setting the
        // connections starts, so this must come before the inserts.
        TEFaturaEntegratorBase::SetConnections(nullptr, c.get());
        const QString uuid = u"11111111-2222-3333-4444-555555555555"_s;
        const auto log = [&](const QString &u, const QDateTime &at, const QString &islem,
                             const QString &xml) {
            c->execute(u"INSERT INTO EFATURA_LOG (EFATNO, UUID, DURUM, TARIH, ISLEM, HATAMESAJI, "
                       u"ACIKLAMA, XML) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                { u"PRK2026000000009"_s, u, u"Gonderildi"_s, at, islem, u"yok"_s, u"açıklama"_s,
                    xml });
        };
        // The later event is inserted first, so a list in insertion order would fail the check of
        // the first row.
        log(uuid, QDateTime(QDate(2026, 5, 2), QTime(10, 15)), u"FaturaSorgula"_s, u"<Durum/>"_s);
        log(uuid, QDateTime(QDate(2026, 5, 1), QTime(9, 5)), u"FaturaGonder"_s, u"<Invoice/>"_s);
        // This entry is the earliest of the three but belongs to another UUID. Without the filter
        // it would be row 0 and the grid would have three rows.
        log(u"other"_s, QDateTime(QDate(2026, 5, 1), QTime(9, 0)), u"FaturaGonder"_s, {});

        vp::test::Watchdog watchdog;
        QStringList shown;
        QStringList firstRow;
        QString caption;
        vp::test::whenModal<TdlgEFaturaLog>([&](TdlgEFaturaLog *d) {
            caption = d->windowTitle();
            QTableWidget *g = d->StringGrid1;
            QCOMPARE(g->rowCount(), 2);
            for (int col = 0; col < g->columnCount(); ++col)
                firstRow << g->item(0, col)->text();
            // The message boxes are nested: the click on the fixed cell opens the first, whose
            // callback prepares for the second before the double-click opens it. Each callback has
            // to be registered before the signal that opens its box, because that signal returns
            // only after the box is closed.
            vp::test::whenModal<QMessageBox>([&](QMessageBox *box) {
                shown << box->text();
                vp::test::whenModal<QMessageBox>([&](QMessageBox *box2) {
                    shown << box2->text();
                    box2->accept();
                    // The history dialog is closed from the innermost callback, when both boxes
                    // have been read.
                    d->accept();
                });
                box->accept();
                // Row 1 is the event of 2 May and column 2 its ISLEM, so the box has to show
                // "FaturaSorgula".
                emit g->cellDoubleClicked(1, 2);
            });
            emit g->cellClicked(0, 0);
        });
        TEFFatura invoice;
        // Only the UUID is set on the invoice, so the number in the caption has to come from the
        // log's EFATNO.
        invoice.setUUID(uuid);
        invoice.ShowLog();
        QVERIFY(!watchdog.fired);
        QCOMPARE(caption, u"PRK2026000000009 Fatura Geçmişi"_s);
        // The fixed first cell is left out here and checked by itself below. The row of 1 May
        // comes first although it was inserted second.
        QCOMPARE(firstRow.mid(1),
            (QStringList { u"01.05.2026 09:05"_s, u"FaturaGonder"_s, u"Gonderildi"_s, u"açıklama"_s,
                u"yok"_s }));
        QVERIFY(firstRow.first().startsWith(QString(14, u' ')));
        QCOMPARE(shown, (QStringList { u"<Invoice/>"_s, u"FaturaSorgula"_s }));

        vp::test::whenModal<TdlgEFaturaLog>([&](TdlgEFaturaLog *d) {
            caption = d->windowTitle();
            QCOMPARE(d->StringGrid1->rowCount(), 0);
            d->accept();
        });
        vp::gui::ShowEInvoiceLog(u"no-such-uuid"_s);
        // Without rows there is no number to show, so the caption begins with the space that would
        // follow it.
        QCOMPARE(caption, u" Fatura Geçmişi"_s);
    }

    // One branch with a tax number is taken without asking; several are offered as cards (the
    // chosen one's id on "Tamam", 0 on "Vazgeç"); none gives 0. The dataset keeps its row.
    void branchChooser_data() { engineRows("branches"); }
    void branchChooser()
    {
        QFETCH(QString, engine);
        {
            // The block gives this case its own database and dataset, both gone before the second
            // case declares the same names.
            VP_TEST_DATABASE(db, engine);
            Branches b;
            VP_VERIFY_SQL(
                b.fill(*db, { { 1, u"Merkez"_s, u" "_s }, { 4, u"Plaj"_s, u"1234567890"_s } }));
            vp::test::Watchdog watchdog(5000);
            // No callback waits for a dialog here, so the answer has to come without one.
            QCOMPARE(vp::ChooseEInvoiceBranch(b.set), 4);
            QVERIFY(!watchdog.fired);
        }
        VP_TEST_DATABASE(db, engine);
        Branches b;
        VP_VERIFY_SQL(b.fill(*db,
            { { 1, u"Merkez"_s, u"1111111111"_s }, { 2, u"Depo"_s, QString() },
                { 3, u"Aquapark Şube"_s, u"3333333333"_s } }));
        // Row 1 is Depo, which gets no card. Ending up on it again therefore shows that the
        // position was restored, not that the search happened to stop there.
        b.set.setCurrentRow(1);
        const QList<vp::EfBranchCard> cards = vp::efBranchCards(b.set);
        QCOMPARE(cards.size(), 2);
        // Depo is skipped, so card 1 is dataset row 2; a card's index and its row must not be
        // mixed up.
        QCOMPARE(cards[1].name, u"Aquapark Şube"_s);
        QCOMPARE(cards[1].taxOffice, u"Kuşadası"_s);
        QCOMPARE(b.set.currentRow(), 1);

        vp::test::Watchdog watchdog;
        vp::test::whenModal<TFEFaturaSubeSec>([](TFEFaturaSubeSec *d) {
            QCOMPARE(d->windowTitle(), u"Lütfen işlem şubenizi seçin"_s);
            QCOMPARE(d->cards->count(), 2);
            // The first card is already selected when the dialog opens, so the test moves to the
            // second to make a real choice.
            QCOMPARE(d->cards->currentRow(), 0);
            d->cards->setCurrentRow(1);
            vp::test::buttonWithText(d->findChildren<QPushButton *>(), u"Tamam"_s)->click();
        });
        // The result is the branch's SUBEID 3, not the card's index 1 or the dataset's row 2.
        QCOMPARE(vp::ChooseEInvoiceBranch(b.set), 3);
        vp::test::whenModal<TFEFaturaSubeSec>([](TFEFaturaSubeSec *d) {
            vp::test::buttonWithText(d->findChildren<QPushButton *>(), u"Vazgeç"_s)->click();
        });
        QCOMPARE(vp::ChooseEInvoiceBranch(b.set), 0);
        QVERIFY(!watchdog.fired);
        // Checked after both dialogs, so neither choosing nor cancelling may move the dataset.
        QCOMPARE(b.set.currentRow(), 1);

        b.c->execute(u"UPDATE SUBELER SET SUBEVDNO = NULL"_s);
        // The dataset was filled before the update, so it is closed and opened again to read the
        // removed tax numbers.
        b.set.close();
        b.set.setCommandText(u"SELECT * FROM SUBELER ORDER BY SUBEID"_s);
        b.set.open();
        // Again no callback is registered: with nothing to offer, 0 is returned without a dialog.
        QCOMPARE(vp::ChooseEInvoiceBranch(b.set), 0);
    }
};

// The dialogs are widgets and need a full application object, which this macro creates.
QTEST_MAIN(TstGuiEfDialogs)
#include "tst_gui_efdialogs.moc"
