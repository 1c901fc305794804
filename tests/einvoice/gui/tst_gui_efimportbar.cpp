// The bar's receive commands through the published controller's dispatcher, with the screens
// installed: "E-Fatura Al" fetches from the UyumSoft stand-in, the account picker asks for the
// new supplier's code, the chosen invoices land in the accounting database and stay selected in
// the purchase list; "E-Fatura Test" imports the engine folder's test.xml the same way.
#include "core/tddset.h"
#include "core/tddsetmodel.h"
#include "einvoice/controller/efactions.h"
#include "einvoice/controller/efpublished.h"
#include "einvoice/gui/efscreens.h"
#include "einvoice/gui/tfhesapsec.h"
#include "einvoice/util/effolders.h"
#include "tests/einvoice/efimportsupport.h"
#include "tests/park/modalsupport.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;
using vp::test::UyumSoftServer;
using namespace vp::test::efimport;

namespace {

/// The host's purchase list: a list view over FATURA.
struct PurchaseList
{
    TDDSet set;
    TDDSetModel model { &set };
    QTableView view;

    explicit PurchaseList(vp::sql::SqlConnection &c)
    {
        set.setConnection(&c);
        set.eTableName = u"FATURA"_s;
        set.open();
        view.setModel(&model);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.show();
    }

    QList<int> selected()
    {
        QList<int> ids = vp::efSelectedIds(&view);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

/// What the picker showed when it was asked.
struct PickerSeen
{
    QString caption;
    QString current;
    int times = 0;
};

/// Answers the next account picker: types `code` (a new account) or, when empty, takes the
/// current account with the editor's second button.
void answerPicker(PickerSeen &seen, const QString &code)
{
    vp::test::whenModal<TFHesapSec>([&seen, code](TFHesapSec *form) {
        ++seen.times;
        seen.caption = form->Panel3->text();
        seen.current = form->current() ? form->current()->KODU : QString();
        if (code.isEmpty()) {
            form->bEKoduButtons[1]->click();
            return;
        }
        form->bEKodu->setText(code);
        form->BtnPost->click();
    });
}

} // namespace

class TstGuiEfImportBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        vp::setEfProgramFolder(m_folder.path());
        QVERIFY(m_server.start());
        m_server.setAccount(kUser, kPassword);
        vp::gui::installEInvoiceScreens();
    }

    void fetchThroughTheBar_data();
    void fetchThroughTheBar();

private:
    QTemporaryDir m_folder;
    UyumSoftServer m_server;
};

void TstGuiEfImportBar::fetchThroughTheBar_data() { addLedgerRows(); }

// Three fetched, two chosen: the known supplier is found, the new one gets the code typed in the
// picker (the ledger) or a current account (without one); the list that had another invoice
// selected shows the two imported ones selected after the command. Then the test command.
void TstGuiEfImportBar::fetchThroughTheBar()
{
    QFETCH(QString, engine);
    QFETCH(bool, ledger);
    VP_START_FIXTURE(Fixture, fx, engine, ledger, m_server.url());
    vp::test::Watchdog watchdog;
    fx.ui.messages.clear();
    fx.c->execute(u"INSERT INTO FATURA (FATID, FATNO, UUID) VALUES (900, 'ESKI', 'U-900')"_s);
    vp::ensureTable(*fx.c, vp::tables::depo());
    fx.c->execute(u"INSERT INTO DEPO (DEPOID, ANADEPO, SUBEID) VALUES (7, 1, 3)"_s);
    const auto sent = offerSamples(m_server);
    ChoosingUi ui;
    // The screens' received-documents dialog is answered by the test's choice.
    vp::setEfEngineUi(&ui);
    const auto uiBack = qScopeGuard([] { vp::setEfEngineUi(nullptr); });

    EfPublishedController bar(std::move(fx.ctl));
    PurchaseList list(*fx.c);
    bar.setAlisGrid(&list.view);
    vp::efSelectIds(&list.view, { 900 });
    QCOMPARE(list.selected(), QList<int> { 900 });

    PickerSeen seen;
    if (ledger)
        answerPicker(seen, u"320.01.005"_s);
    bar.DispatchAction(u"AFatAl"_s);
    QVERIFY(!watchdog.fired);
    QCOMPARE(fx.ui.messages.join(u"\n---\n"_s), QString());
    QVERIFY2(!ui.progress.join(u'\n').contains(u"Hata:"_s), qPrintable(ui.progress.join(u'\n')));

    const QString table = ledger ? u"MUH_HESAP"_s : u"KVS_CARI"_s;
    const QString idColumn = ledger ? u"HESAPID"_s : u"CARIID"_s;
    const QVariantMap created
        = row(*fx.c, u"SELECT * FROM %1 WHERE VDNO = '1111111111'"_s.arg(table));
    QVERIFY(!created.isEmpty());
    if (ledger) {
        QCOMPARE(seen.times, 1);
        QCOMPARE(seen.caption, u"Lütfen Ada Gıda Ltd. Şti. için bir kod oluşturun."_s);
        // The picker opened at the start code's first account.
        QCOMPARE(seen.current, u"320.01.001"_s);
        QCOMPARE(created.value(u"KODU"_s).toString(), u"320.01.005"_s);
    } else {
        QCOMPARE(seen.times, 0);
    }

    QList<int> imported;
    const QString importedSql = u"SELECT FATID, UUID, %1 FROM FATURA WHERE FATID <> 900 ORDER BY "
                                u"FATID"_s.arg(ledger ? u"FISHESAPID"_s : u"CARIID"_s);
    QSqlQuery q = fx.c->query(importedSql);
    QStringList uuids;
    QList<int> accounts;
    while (q.next()) {
        imported << q.value(0).toInt();
        uuids << q.value(1).toString();
        accounts << q.value(2).toInt();
    }
    q.finish();
    QCOMPARE(uuids, (QStringList { sent[0]->UUID(), sent[1]->UUID() }));
    QCOMPARE(accounts, (QList<int> { 17, created.value(idColumn).toInt() }));
    QCOMPARE(fx.takenUuids(), uuids);
    // The list was read again and shows the imported invoices selected, not the earlier one.
    QCOMPARE(list.set.recordCount(), 3);
    QCOMPARE(list.selected(), imported);

    // "E-Fatura Test": test.xml of the engine's folder, from a supplier the books do not know.
    auto inv = vp::test::makeEfSample(u"temel-satis-tl"_s);
    inv->setUUID(vp::NewGuidString());
    std::swap(inv->GonderenFirma, inv->AliciFirma);
    inv->GonderenFirma.setVergiNosu(u"3333333333"_s);
    {
        QFile f(m_folder.filePath(u"test.xml"_s));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(inv->UblDocument().toUtf8());
    }
    const auto fileBack = qScopeGuard([this] { QFile::remove(m_folder.filePath(u"test.xml"_s)); });
    seen = {};
    if (ledger)
        answerPicker(seen, QString());
    ui.progress.clear();
    bar.DispatchAction(u"AEFatAlTest"_s);
    QVERIFY(!watchdog.fired);
    QCOMPARE(fx.ui.messages.join(u"\n---\n"_s), QString());
    QVERIFY2(!ui.progress.join(u'\n').contains(u"Hata:"_s), qPrintable(ui.progress.join(u'\n')));
    const QVariantMap test = row(*fx.c,
        u"SELECT %1 FROM FATURA WHERE UUID = ?"_s.arg(ledger ? u"FISHESAPID"_s : u"CARIID"_s),
        { inv->UUID() });
    QVERIFY(!test.isEmpty());
    if (ledger) {
        // The current account taken in the picker got the supplier's tax number.
        QCOMPARE(seen.times, 1);
        QCOMPARE(test.first().toInt(), 17);
        QCOMPARE(fx.count(u"SELECT COUNT(*) FROM MUH_HESAP WHERE HESAPID = 17 AND VDNO = "
                          u"'3333333333'"_s),
            1);
    } else {
        QCOMPARE(fx.count(u"SELECT COUNT(*) FROM KVS_CARI WHERE VDNO = '3333333333'"_s), 1);
    }
}

QTEST_MAIN(TstGuiEfImportBar)
#include "tst_gui_efimportbar.moc"
