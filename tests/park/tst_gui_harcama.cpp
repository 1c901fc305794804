// The guest's day through the real spending-card desk from the main window's command, on SQLite
// and PostgreSQL: the entry card read at the desk, the spending card given and its first credit
// paid with a money button, a hat bought on the product screen, and the refund at the exit on
// the refund tab; the desk ready for the next card after each step.
#include "core/loginstate.h"
#include "core/tabledefs.h"
#include "forms/gui/formopener.h"
#include "park/gui/harcamascreens.h"
#include "park/gui/tfkrediiade.h"
#include "park/gui/tfpkrediyukleme.h"
#include "park/gui/tfpmharcamakarti.h"
#include "park/gui/tfurunsatis.h"
#include "shell/tfmain.h"
#include "tests/park/modalsupport.h"
#include "tests/park/parkdaysupport.h"
#include "tests/park/spendingcardsupport.h"
#include "tests/shell/shellsupport.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;
using vp::test::buttonWithText;
using vp::test::Watchdog;
using vp::test::whenModal;
using namespace vp::park;

namespace {

/// A card number as a card reader types it, and the field left.
void readCard(QLineEdit *field, const QString &card)
{
    field->clear();
    QTest::keyClicks(field, card);
    emit field->editingFinished();
}

} // namespace

class TstGuiHarcama : public QObject
{
    Q_OBJECT

    QTemporaryDir m_out;

    /// The screens on the fixture's modules and the main window, whose commands open them.
    struct Desk
    {
        std::unique_ptr<vp::gui::FormOpener> opener;
        std::unique_ptr<vp::gui::TFMain> window;
        ~Desk()
        {
            window.reset();
            vp::gui::FormOpener::setCurrent(nullptr);
            opener.reset();
            FDM = nullptr;
        }
    };
    std::unique_ptr<Desk> open(vp::test::ParkDayFixture &px)
    {
        for (const vp::TableDef &t : { vp::tables::formlar(), vp::tables::userd() })
            vp::ensureTable(px.sdm().DB, t);
        px.setStoredDate(vp::test::SpendingDay);
        vp::test::seedSpendingCards(px.sdm(), *px.dm, m_out.filePath(u"kredi.prn"_s));
        px.messages().clear();
        FDM = px.dm.get();
        vp::gui::registerSpendingScreens(vp::gui::formRegistry());
        auto d = std::make_unique<Desk>();
        d->opener = std::make_unique<vp::gui::FormOpener>(px.sdm());
        vp::gui::FormOpener::setCurrent(d->opener.get());
        d->window = std::make_unique<vp::gui::TFMain>(px.sdm(), nullptr);
        return d;
    }

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    void init() { vp::test::loginCashier(); }

    // F5 of the main window opens the desk. The walk-in's entry card is read at the top, the
    // blank spending card below it; the credit dialog loads 100 TL by the money button and F5.
    // F7 opens the product screen: the card read, the hat button, the question answered. F3
    // selects the refund tab: the card read there shows the 75 TL left, "İade İşlemi" pays it.
    void guestDay_data()
    {
        vp::test::addEngineColumn();
        for (const QString &e : vp::test::testEngines())
            vp::test::newEngineRow(e, "F5 desk");
    }
    void guestDay()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        std::unique_ptr<Desk> desk;
        VP_VERIFY_SQL(desk = open(px));
        int entry = 0;
        VP_VERIFY_SQL(entry = vp::test::sellGuestEntry(*px.dm));
        QVERIFY(entry > 0);
        px.messages().clear();
        const QString card = QString::fromUtf16(vp::test::GuestSpendingCard);

        QString caption, shownName, shownEntryCard, creditBalance, creditLoaded, refundShown;
        QString tabLabel;
        bool identityHidden = false, cardFieldEmpty = false, productsLocked = false;
        bool panelHiddenOnRefund = false;
        whenModal<TFPMHarcamaKarti>([&](TFPMHarcamaKarti *f) {
            caption = f->windowTitle();
            readCard(f->cxDBKartNo, QString::fromUtf16(vp::test::GuestEntryCard));
            shownName = f->dbAd->text() + u' ' + f->dbSoyad->text();
            shownEntryCard = f->dbTEGirisKartNo->text();
            identityHidden = f->dbVatNo->isHidden() && f->dbAd->isReadOnly();

            whenModal<TFPKrediYukleme>([&](TFPKrediYukleme *k) {
                creditBalance = k->lblKartBakiye->text();
                buttonWithText(k->paraButonlari, u"100"_s)->click();
                creditLoaded = k->lblKPara->text();
                k->aOdemeAl->trigger();
            });
            readCard(f->dbTEHarcamaKartNo, card);
            cardFieldEmpty = f->cxDBKartNo->text().isEmpty() && f->dbAd->text().isEmpty();

            whenModal<TFUrunSatis>([&](TFUrunSatis *u) {
                readCard(u->teKartNo, card);
                px.core.ui.answers = { true };
                u->findChild<QPushButton *>(u"btnSapka"_s)->click();
                productsLocked = !u->pnlUrun->isEnabled() && u->teKartNo->isEnabled();
                u->reject();
            });
            f->aF7->trigger();

            f->aF3->trigger();
            tabLabel = f->lblIslem->text();
            panelHiddenOnRefund = f->pnlKartDegistir->isHidden();
            whenModal<TFKrediIade>([&](TFKrediIade *r) {
                refundShown = r->lblIadeTutari->text();
                px.core.ui.answers = { true };
                r->BtnPost->click();
            });
            readCard(f->cxDBKartNo, card);
            f->btnKapat->click();
        });
        Watchdog watchdog;
        vp::test::menuCommand(*desk->window, u"Harcama Kartları/Harcama Kartı Alma"_s)->trigger();
        QVERIFY(!watchdog.fired);
        QCOMPARE(caption, u"Park Müşteri Harcama Kartı"_s);
        QCOMPARE(shownName, u"Ayşe Yılmaz"_s);
        QCOMPARE(shownEntryCard, QString::fromUtf16(vp::test::GuestEntryCard));
        QVERIFY(identityHidden);
        QCOMPARE(creditBalance, u"0,00"_s);
        QCOMPARE(creditLoaded, u"100,00"_s);
        QVERIFY(cardFieldEmpty);
        QVERIFY(productsLocked);
        QCOMPARE(tabLabel, u"F3: Kredi İade"_s);
        QVERIFY(panelHiddenOnRefund);
        QCOMPARE(refundShown, u"-75,00"_s);
        // Only the two questions of the day were asked; nothing was refused on the way.
        QCOMPARE(px.messages(),
            QStringList(
                { u"Şapka Satışı Yapılacak"_s, u"İade İşlemi Yapılacak. Devam Edilsin mi?"_s }));

        const int person
            = px.count(u"SELECT REZKISIID FROM REZKISI WHERE MKARTNO="_s + SqlQuote(card));
        QVERIFY(person > 0);
        const QString fat
            = px.rows(u"SELECT FATID FROM OTEL_FATURA WHERE TURADI='Harcama'"_s).value(0);
        QVERIFY(!fat.isEmpty());
        QCOMPARE(px.rows(u"SELECT DEPT, BORC, IT, KISINO, IADE, FATID FROM FOLYOISL WHERE RECID="_s
                     + QString::number(person) + u" ORDER BY COUNTER"_s),
            QStringList(
                { u"90|-100|1|1|-|"_s + fat, u"54|25|1|4|-|"_s + fat, u"90|75|3|1|E|"_s + fat }));
        QCOMPARE(px.rows(u"SELECT GTOPLAM FROM OTEL_FATURA WHERE FATID="_s + fat),
            QStringList { u"25"_s });
        QCOMPARE(px.rows(u"SELECT SUM(BORC) FROM FOLYOISL WHERE FOLYONO="_s
                     + QString::number(dmState().GunlukFolyoKno)),
            QStringList { u"0"_s });
        // The receipts went to the workstation's credit printer.
        QVERIFY(QFileInfo::exists(m_out.filePath(u"kredi.prn"_s)));
    }

    // An agency guest's entry card: the names and the identity number are typed at the desk,
    // a short identity number is refused there, and the spending card is read once they are
    // complete; the person carries what was typed.
    void agencyGuest_data()
    {
        vp::test::addEngineColumn();
        for (const QString &e : vp::test::testEngines())
            vp::test::newEngineRow(e, "names typed");
    }
    void agencyGuest()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        std::unique_ptr<Desk> desk;
        VP_VERIFY_SQL(desk = open(px));
        const QString entryCard = QString::fromUtf16(vp::test::GuestEntryCard);
        VP_VERIFY_SQL(QVERIFY(vp::test::sellGuestEntry(*px.dm, entryCard, GirisAcenta) > 0));
        px.messages().clear();
        const QString card = QString::fromUtf16(vp::test::GuestSpendingCard);
        bool typedHere = false, emptied = false;
        whenModal<TFPMHarcamaKarti>([&](TFPMHarcamaKarti *f) {
            readCard(f->cxDBKartNo, entryCard);
            typedHere = !f->dbAd->isReadOnly() && !f->dbVatNo->isHidden();
            emptied = f->dbAd->text().isEmpty() && f->dbSoyad->text().isEmpty();
            readCard(f->dbAd, u"Mehmet"_s);
            readCard(f->dbSoyad, u"Oz"_s);
            readCard(f->dbVatNo, u"1234"_s);
            readCard(f->dbVatNo, u"12345678901"_s);
            whenModal<TFPKrediYukleme>([](TFPKrediYukleme *k) {
                buttonWithText(k->paraButonlari, u"50"_s)->click();
                k->aOdemeAl->trigger();
            });
            readCard(f->dbTEHarcamaKartNo, card);
            f->btnKapat->click();
        });
        Watchdog watchdog;
        vp::test::menuCommand(*desk->window, u"Harcama Kartları/Harcama Kartı Alma"_s)->trigger();
        QVERIFY(!watchdog.fired);
        QVERIFY(typedHere);
        QVERIFY(emptied);
        QCOMPARE(px.messages(), QStringList { u"TCKimlik No 11 karakter olmalıdır."_s });
        QCOMPARE(px.rows(u"SELECT K.AD, K.SOYAD, V.VATNO, F.BORC FROM REZKISI K "_s
                         u"INNER JOIN REZKISIVIRODORA V ON V.REZKISIID=K.REZKISIID "_s
                         u"INNER JOIN FOLYOISL F ON F.RECID=K.REZKISIID WHERE K.MKARTNO="_s
                     + SqlQuote(card)),
            QStringList { u"Mehmet|Oz|12345678901|-50"_s });
    }

    // The toolbar's F5 button opens the same desk.
    void toolbarButton()
    {
        VP_PARK_DAY_FIXTURE(px, vp::test::testEngines().first());
        std::unique_ptr<Desk> desk;
        VP_VERIFY_SQL(desk = open(px));
        QString caption;
        whenModal<TFPMHarcamaKarti>([&](TFPMHarcamaKarti *f) {
            caption = f->windowTitle();
            f->btnKapat->click();
        });
        QAction *f5 = nullptr;
        for (QAction *a : desk->window->standardToolBar()->actions())
            if (a->text() == u"F5: Harcama Kartı"_s)
                f5 = a;
        QVERIFY(f5 && f5->isEnabled());
        Watchdog watchdog;
        f5->trigger();
        QVERIFY(!watchdog.fired);
        QCOMPARE(caption, u"Park Müşteri Harcama Kartı"_s);
    }
};

QTEST_MAIN(TstGuiHarcama)
#include "tst_gui_harcama.moc"
