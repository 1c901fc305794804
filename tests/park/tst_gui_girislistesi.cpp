// The entry lists through the main window's commands, on SQLite and PostgreSQL: Ctrl+K's card
// list finds the entry of a typed card number and lifts the block of the selected card; the
// hidden entry list cancels the card read at the desk.
#include "core/loginstate.h"
#include "core/tabledefs.h"
#include "forms/gui/formopener.h"
#include "park/girisduzeltme.h"
#include "park/gui/girisscreens.h"
#include "park/gui/parksetupscreens.h"
#include "park/gui/tfaquagirislistesi.h"
#include "shell/tfmain.h"
#include "tests/park/girissupport.h"
#include "tests/park/modalsupport.h"
#include "tests/park/parkdaysupport.h"
#include "tests/shell/shellsupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;
using vp::test::Watchdog;
using vp::test::whenModal;
using namespace vp::park;

namespace {

/// A domestic walk-in of two adults on two cards, its invoice taken off again.
void sell(vp::test::ParkDayFixture &px, const QStringList &cards)
{
    // The reader takes its counts from s.giris.sayilar, so TKISI is set to 2 before FiyatHesapla
    // and before TKartOkuma is built. The number of cards passed in has to agree with it: two
    // adults, two cards.
    TGirisSatis s(*px.dm, GirisYerliMunferit);
    s.FormuHazirla();
    s.giris.AD = u"Ali"_s;
    s.giris.SOYAD = u"Veli"_s;
    s.giris.VATNO = u"12345678901"_s;
    s.giris.ADRES = u"Lara"_s;
    s.giris.sayilar.TKISI = 2;
    s.FiyatHesapla();
    TKartOkuma read(*px.dm, s.giris.sayilar);
    vp::test::readCards(read, cards);
    QVERIFY(s.MunferitKaydet({ 200, u"TL"_s }, u"90"_s, read));
    // There is no WHERE, so the second call also touches the first entry, whose FATID is already
    // NULL by then.
    px.exec(u"UPDATE GIRIS SET FATID=NULL"_s);
}

/// Moves the list to the row of a card.
bool selectCard(TFStdDev *f, const QString &kartNo)
{
    // fieldByName reads the current row, so the search has to move the list itself and stops with
    // the match as the current row. Callers rely on that position for the command they run next.
    for (int r = 0; r < f->tDBG.recordCount(); ++r) {
        f->tDBG.setCurrentRow(r);
        if (f->tDBG.fieldByName(u"KARTNO"_s).AsString() == kartNo)
            return true;
    }
    // Without a match the list is left on its last row, or where it was when it is empty, so a
    // caller has to check the result before acting on the row.
    return false;
}

} // namespace

// Each test opens a Desk on a fresh fixture, queues its steps with whenModal, and triggers a menu
// command of the main window. The steps run inside the modal list, copy what they see into locals
// and close it; only then does the test compare those locals and the database rows. The two sales
// made in open() are the shared starting point: entry 1 holds cards 10000001 and 10000002, entry 2
// holds 10000003 and 10000004.
class TstGuiGirisListesi : public QObject
{
    Q_OBJECT

    struct Desk
    {
        std::unique_ptr<vp::gui::FormOpener> opener;
        std::unique_ptr<vp::gui::TFMain> window;
        // The order matters: the window goes while its opener still exists, and the current-opener
        // pointer is cleared before the opener it points to is freed. FDM points into the fixture,
        // so the tests declare the Desk after px to have it destroyed first.
        ~Desk()
        {
            window.reset();
            vp::gui::FormOpener::setCurrent(nullptr);
            opener.reset();
            FDM = nullptr;
        }
    };
    // The returned Desk refers to px without owning it, so px has to outlive it.
    std::unique_ptr<Desk> open(vp::test::ParkDayFixture &px)
    {
        for (const vp::TableDef &t : { vp::tables::formlar(), vp::tables::userd() })
            vp::ensureTable(px.sdm().DB, t);
        vp::test::seedEntrySales(px.sdm(), *px.dm);
        sell(px, { u"10000001"_s, u"10000002"_s });
        sell(px, { u"10000003"_s, u"10000004"_s });
        // The sales may leave messages of their own; clearing them lets a test compare the
        // complete message list with just what its own steps caused.
        px.messages().clear();
        px.sdm().startup.windowedForms = false;
        FDM = px.dm.get();
        vp::gui::registerEntryScreens(vp::gui::formRegistry());
        vp::gui::registerParkSetupScreens(vp::gui::formRegistry());
        auto d = std::make_unique<Desk>();
        // The opener is made and set as current before the window whose commands need it; the
        // destructor undoes this in reverse.
        d->opener = std::make_unique<vp::gui::FormOpener>(px.sdm());
        vp::gui::FormOpener::setCurrent(d->opener.get());
        d->window = std::make_unique<vp::gui::TFMain>(px.sdm(), nullptr);
        return d;
    }

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    // Qt Test runs this before each data row too, so the SQLite and PostgreSQL runs start from the
    // same login.
    void init()
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"KASA1"_s;
        vp::loginState().userId = 12;
        vp::loginState().rightLevel = 7;
    }

    // Ctrl+K: a card number and Enter show the two cards of its entry only; "Bloke Kaldır" on
    // the second one, answered yes, lifts its block and logs it.
    void cardList_data() { vp::test::engineRows("find and lift"); }
    void cardList()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        std::unique_ptr<Desk> desk;
        VP_VERIFY_SQL(desk = open(px));
        QString title;
        QStringList shown;
        bool selected = false;
        // The steps are registered before the command is triggered, because trigger() does not
        // return until the list has been closed by the last step.
        whenModal<TFAquaGirisListesi2>([&](TFAquaGirisListesi2 *f) {
            title = f->windowTitle();
            f->edKartNo->setText(u"10000003"_s);
            QTest::keyClick(f->edKartNo, Qt::Key_Return);
            for (int r = 0; r < f->tDBG.recordCount(); ++r) {
                f->tDBG.setCurrentRow(r);
                shown << f->tDBG.fieldByName(u"GIRISID"_s).AsString() + u'|'
                        + f->tDBG.fieldByName(u"KARTNO"_s).AsString();
            }
            // The result is kept and checked after the list has closed; a QVERIFY in here would
            // leave only the lambda, not the test.
            selected = selectCard(f, u"10000004"_s);
            // The answer is queued first because the question is asked during trigger().
            px.core.ui.answers << true;
            f->aBlokeKaldir->trigger();
            f->close();
        });
        Watchdog watchdog;
        QAction *command
            = vp::test::menuCommand(*desk->window, u"Aqua Girişleri/Giriş Kart Listesi "_s);
        QVERIFY(command);
        QCOMPARE(command->shortcut(), QKeySequence(u"Ctrl+K"_s));
        command->trigger();
        QVERIFY(!watchdog.fired);
        QCOMPARE(title, u"Aqua Giriş Kart Listesi"_s);
        // Sorting makes the comparison independent of the row order in the list. Each text is
        // entry and card, such as 2|10000003, so a card of entry 1 would show up as an extra
        // element.
        shown.sort();
        QCOMPARE(shown, QStringList({ u"2|10000003"_s, u"2|10000004"_s }));
        QVERIFY(selected);
        // A lifted block is stored as -1. ISNULL turns the cards never touched into 0, so this
        // also proves that the other card of the same entry, 10000003, was left alone.
        QCOMPARE(px.rows(u"SELECT KARTNO, ISNULL(KBLOKE,0) FROM GIRISKART ORDER BY KARTNO"_s),
            QStringList({ u"10000001|0"_s, u"10000002|0"_s, u"10000003|0"_s, u"10000004|-1"_s }));
        QCOMPARE(px.messages(),
            QStringList { u"Seçili Girişin Blokesi Kaldırılacak. Devam Edilsin mi?"_s });
    }

    // The hidden entry list: "Giriş Kart İptali" reads a card of the selected entry and cancels
    // it with the card list's question; the entry keeps its other card.
    void entryList_data() { vp::test::engineRows("cancel by reading"); }
    void entryList()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        std::unique_ptr<Desk> desk;
        VP_VERIFY_SQL(desk = open(px));
        // Zero is no entry's key, so the comparison below fails if the steps never ran.
        int entry = 0;
        whenModal<TFAquaGirisListesi>([&](TFAquaGirisListesi *f) {
            for (int r = 0; r < f->tDBG.recordCount(); ++r) {
                f->tDBG.setCurrentRow(r);
                if (f->tDBG.fieldByName(u"GIRISID"_s).AsInteger() == 1)
                    break;
            }
            // The key is read again after the loop: without entry 1 the list would stand on its
            // last row, and the comparison with 1 would catch it.
            entry = f->tDBG.fieldByName(u"GIRISID"_s).AsInteger();
            // The command first asks for a card and then for confirmation, so both answers are
            // waiting before it is triggered.
            px.core.ui.textAnswers << u"10000002"_s;
            px.core.ui.answers << true;
            f->aGirisKartIptali->trigger();
            f->close();
        });
        Watchdog watchdog;
        QAction *command
            = vp::test::menuCommand(*desk->window, u"Aqua Girişleri/Aqua Giriş Listesi"_s);
        QVERIFY(command);
        // The action is hidden from the menu but can still be triggered from code, which is how
        // the list is opened here.
        QVERIFY(!command->isVisible());
        command->trigger();
        QVERIFY(!watchdog.fired);
        QCOMPARE(entry, 1);
        QCOMPARE(px.rows(u"SELECT KARTNO FROM GIRISKART WHERE GIRISID=1"_s),
            QStringList { u"10000001"_s });
        // The entry was sold to two adults for 200 TL. Cancelling one card takes one adult and
        // that adult's 100 TL off, which leaves 1 and 100.
        QCOMPARE(px.rows(u"SELECT TKISI, TTUTAR FROM GIRIS WHERE GIRISID=1"_s),
            QStringList { u"1|100"_s });
        QCOMPARE(px.core.ui.textPrompts, QStringList { u"İptal Edilecek/Kartı Okutunuz"_s });
    }

    // Both lists' detail page holds the cards of the entry on the current row and follows the
    // list; the entry list's edit page shows the entry's guest, voucher and counts.
    void detailAndEditPages_data() { vp::test::engineRows("detail and edit page"); }
    void detailAndEditPages()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        std::unique_ptr<Desk> desk;
        VP_VERIFY_SQL(desk = open(px));
        // TDBD is the detail dataset and tDBG the list itself; the names differ by little, but
        // this walk leaves the list's row where it was.
        auto cards = [](TFStdDev *f) {
            QStringList out;
            for (int r = 0; r < f->TDBD.recordCount(); ++r) {
                f->TDBD.setCurrentRow(r);
                out << f->TDBD.fieldByName(u"KARTNO"_s).AsString();
            }
            return out;
        };
        auto goToEntry = [](TFStdDev *f, int id) {
            for (int r = 0; r < f->tDBG.recordCount(); ++r) {
                f->tDBG.setCurrentRow(r);
                if (f->tDBG.fieldByName(u"GIRISID"_s).AsInteger() == id)
                    return true;
            }
            return false;
        };
        QStringList first, second, cardListDetail;
        QString name, vatNo, adults;
        // Starts as true so that the final check fails if the steps never reach the edit page.
        bool editable = true;
        whenModal<TFAquaGirisListesi>([&](TFAquaGirisListesi *f) {
            QVERIFY(goToEntry(f, 1));
            f->ADetayExecute();
            first = cards(f);
            // Goes back to the list before the row is changed, so the second detail page is opened
            // anew for entry 2.
            f->ADgeriExecute();
            QVERIFY(goToEntry(f, 2));
            f->ADetayExecute();
            second = cards(f);
            f->ADgeriExecute();
            QVERIFY(goToEntry(f, 1));
            f->AGorExecute();
            // The editors are found by object name, E followed by the field name. A missing one
            // gives a null pointer and leaves its text empty, which the comparisons after the
            // dialog report.
            auto *ad = f->findChild<QLineEdit *>(u"EAD"_s);
            name = ad ? ad->text() : QString();
            editable = ad && !ad->isReadOnly();
            if (auto *e = f->findChild<QLineEdit *>(u"EVATNO"_s))
                vatNo = e->text();
            if (auto *e = f->findChild<QLineEdit *>(u"ETKISI"_s))
                adults = e->text();
            f->close();
        });
        Watchdog watchdog;
        QAction *command
            = vp::test::menuCommand(*desk->window, u"Aqua Girişleri/Aqua Giriş Listesi"_s);
        QVERIFY(command);
        command->trigger();
        QVERIFY(!watchdog.fired);
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments. The cards are compared unsorted, so their order on the detail page counts as
        // well.
        QCOMPARE(first, (QStringList { u"10000001"_s, u"10000002"_s }));
        QCOMPARE(second, (QStringList { u"10000003"_s, u"10000004"_s }));
        QCOMPARE(name, u"Ali"_s);
        QCOMPARE(vatNo, u"12345678901"_s);
        QCOMPARE(adults, u"2"_s);
        QVERIFY(!editable);

        // The first list is closed by now, so these steps wait for the other form class. The row
        // chosen is a single card, yet its detail page has to show both cards of entry 2.
        whenModal<TFAquaGirisListesi2>([&](TFAquaGirisListesi2 *f) {
            QVERIFY(selectCard(f, u"10000004"_s));
            f->ADetayExecute();
            cardListDetail = cards(f);
            f->close();
        });
        QAction *cardList
            = vp::test::menuCommand(*desk->window, u"Aqua Girişleri/Giriş Kart Listesi "_s);
        QVERIFY(cardList);
        cardList->trigger();
        QVERIFY(!watchdog.fired);
        QCOMPARE(cardListDetail, (QStringList { u"10000003"_s, u"10000004"_s }));
    }
};

QTEST_MAIN(TstGuiGirisListesi)
#include "tst_gui_girislistesi.moc"
