// The entry sale through the real screens from the main window's commands, on SQLite and
// PostgreSQL: a domestic walk-in with a promotion code put in, taken out and put in again and
// paid with a money button; a foreign walk-in paid in EURO with the change in TL; a card payment;
// an agency group's cards; an agency entry from a web order's QR code; the daily rates instead
// of the screen when the day has no EURO rate; the promotion code list.
#include "core/loginstate.h"
#include "core/tabledefs.h"
#include "forms/gui/formopener.h"
#include "park/gui/dovizscreens.h"
#include "park/gui/girisscreens.h"
#include "park/gui/tfaquagiriskarti.h"
#include "park/gui/tfpkartoku.h"
#include "park/gui/tfpodemealma.h"
#include "shell/tfmain.h"
#include "tests/park/girissupport.h"
#include "tests/park/modalsupport.h"
#include "tests/park/parkdaysupport.h"
#include "tests/shell/shellsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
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

/// Types into a field; the test's key events know ASCII only, so Turkish letters are put in
/// as the field's edit would.
void type(QLineEdit *edit, const QString &text)
{
    edit->clear();
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(edit, text);
    } else {
        edit->setText(text);
        emit edit->textEdited(text);
    }
}

/// Reads the cards into the card dialog as a card reader types them.
void readCards(TFPKartOku *dialog, const QStringList &cards)
{
    for (const QString &c : cards) {
        type(dialog->edKart, c);
        emit dialog->edKart->editingFinished();
    }
}

void chooseAgency(TFAquaGirisKarti *f, int id)
{
    const int index = f->cbAcenta->findData(id);
    f->cbAcenta->setCurrentIndex(index);
    emit f->cbAcenta->activated(index);
}

} // namespace

class TstGuiGiris : public QObject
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
        vp::test::seedEntrySales(px.sdm(), *px.dm, m_out.filePath(u"kupon.prn"_s));
        px.exec(u"INSERT INTO GIRIS (GIRISID, DURUM, ILKTARIH, AD, SOYAD) VALUES (900, 'ARSIV', "_s
                u"%1, N'Eski', N'Misafir')"_s.arg(px.day(px.sdm().ProgramDate().addDays(-10))));
        px.exec(u"INSERT INTO GIRISPROM (GIRISPROMID, GIRISID, GIRISPROMKODU) VALUES "_s
                u"(901, 900, '345678')"_s);
        px.messages().clear();
        FDM = px.dm.get();
        vp::gui::registerEntryScreens(vp::gui::formRegistry());
        vp::gui::registerCurrencyScreens(vp::gui::formRegistry());
        auto d = std::make_unique<Desk>();
        d->opener = std::make_unique<vp::gui::FormOpener>(px.sdm());
        vp::gui::FormOpener::setCurrent(d->opener.get());
        d->window = std::make_unique<vp::gui::TFMain>(px.sdm(), nullptr);
        return d;
    }

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    void init()
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"KASA1"_s;
        vp::loginState().userId = 12;
        vp::loginState().rightLevel = 7;
    }

    // F3 of the main window: a domestic walk-in of two adults; F3 of the screen takes a
    // returning guest's code, "P. Sil" takes it out and it goes in again; F5 opens the payment,
    // the money button 200 pays, F5 of the payment takes it, the card dialog reads two cards and
    // the sale is saved; the screen is ready for the next one.
    void domesticWalkIn_data() { vp::test::engineRows("F3 F5"); }
    void domesticWalkIn()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        std::unique_ptr<Desk> desk;
        VP_VERIFY_SQL(desk = open(px));
        QString caption;
        double beforeRemoval = 0, afterRemoval = 0, due = 0, change = 0;
        bool nextEntry = false;
        whenModal<TFAquaGirisKarti>([&](TFAquaGirisKarti *f) {
            caption = f->windowTitle();
            type(f->edAd, u"Ali"_s);
            type(f->edSoyad, u"Veli"_s);
            type(f->edTcKimlik, u"12345678901"_s);
            type(f->edAdres, u"Konyaaltı"_s);
            f->sayilar[0]->setValue(2);
            f->aF3->trigger();
            type(f->edPromosyonKodu, u"345678"_s);
            emit f->edPromosyonKodu->editingFinished();
            beforeRemoval = f->satis().tutarlar.TTUTAR;
            f->gridPromosyon->setCurrentCell(0, 0);
            f->btnPSil->click();
            afterRemoval = f->satis().tutarlar.TTUTAR;
            type(f->edPromosyonKodu, u"345678"_s);
            emit f->edPromosyonKodu->editingFinished();
            whenModal<TFPOdemeAlma>([&](TFPOdemeAlma *p) {
                due = p->TTUTAR;
                buttonWithText(p->paraButonlari, u"200"_s)->click();
                change = p->PUSTU;
                whenModal<TFPKartOku>([](TFPKartOku *k) {
                    readCards(k, { u"10000001"_s, u"10000002"_s });
                });
                p->aOdemeAl->trigger();
            });
            f->aF5->trigger();
            nextEntry = f->edAd->text().isEmpty() && f->sayilar[0]->value() == 0;
            f->reject();
        });
        Watchdog watchdog;
        vp::test::menuCommand(*desk->window, u"Aqua Girişleri/Münferit Giriş"_s)->trigger();
        QVERIFY(!watchdog.fired);
        QCOMPARE(caption, u"Münferit Girişi"_s);
        QCOMPARE(beforeRemoval, 185.0);
        QCOMPARE(afterRemoval, 200.0);
        QCOMPARE(due, 185.0);
        QCOMPARE(change, 15.0);
        QVERIFY(nextEntry);
        QCOMPARE(px.rows(u"SELECT AD, VATNO, TKISI, KISIIND, TTUTAR, VPARA, PUSTU FROM GIRIS "_s
                         u"WHERE GIRISID<>900"_s),
            QStringList { u"Ali|12345678901|2|15|185|200|15"_s });
        QCOMPARE(px.rows(u"SELECT KARTNO FROM GIRISKART ORDER BY KARTNO"_s),
            QStringList({ u"10000001"_s, u"10000002"_s }));
        QCOMPARE(px.rows(u"SELECT DEPT, BORC FROM FOLYOISL ORDER BY COUNTER"_s),
            QStringList({ u"90|-185"_s, u"71|55.5"_s, u"72|129.5"_s }));
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRISPROM WHERE KULGIRISID>0"_s), 2);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRISPROM WHERE KULGIRISID IS NULL AND "_s
                          u"GIRISID<>900"_s),
            2);
    }

    // F4: a foreign walk-in of an adult and a child paid 50 EURO by the currency and money
    // buttons, the change given in TL.
    void foreignWalkIn_data() { vp::test::engineRows("F4 EURO"); }
    void foreignWalkIn()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        std::unique_ptr<Desk> desk;
        VP_VERIFY_SQL(desk = open(px));
        QString euroShown;
        bool agencyLocked = false;
        double change = -1;
        QString changeIn;
        whenModal<TFAquaGirisKarti>([&](TFAquaGirisKarti *f) {
            agencyLocked = !f->cbAcenta->isEnabled();
            type(f->edAd, u"John"_s);
            type(f->edSoyad, u"Smith"_s);
            f->cbUlke->setCurrentIndex(f->cbUlke->findData(1));
            emit f->cbUlke->activated(f->cbUlke->currentIndex());
            f->sayilar[0]->setValue(1);
            f->sayilar[1]->setValue(1);
            euroShown = f->lblEuro->text();
            whenModal<TFPOdemeAlma>([&](TFPOdemeAlma *p) {
                buttonWithText(p->dovizButonlari, u"&EURO"_s)->click();
                buttonWithText(p->paraButonlari, u"50"_s)->click();
                p->cbParaUstuDoviz->setCurrentText(u"TL"_s);
                change = p->PUSTU;
                changeIn = p->PDOVIZ;
                whenModal<TFPKartOku>([](TFPKartOku *k) {
                    readCards(k, { u"10000003"_s, u"20000001"_s });
                });
                p->aOdemeAl->trigger();
            });
            f->aF5->trigger();
            f->reject();
        });
        Watchdog watchdog;
        vp::test::menuCommand(*desk->window, u"Aqua Girişleri/Yabancı Münferit Giriş"_s)->trigger();
        QVERIFY(!watchdog.fired);
        QVERIFY(agencyLocked);
        QCOMPARE(euroShown, u"30.0"_s);
        QCOMPARE(change, 710.0);
        QCOMPARE(changeIn, u"TL"_s);
        QCOMPARE(px.rows(u"SELECT GIRISTURID, ULKEID, TTUTAR, VPARA, VDOVIZ, VKUR, PUSTU, PDOVIZ "_s
                         u"FROM GIRIS WHERE GIRISID<>900"_s),
            QStringList { u"3|1|1065|50|EURO|35.5|710|TL"_s });
        QCOMPARE(
            px.rows(u"SELECT DEPT, BORC, DOVIZKODU, DOVIZTUTAR FROM FOLYOISL ORDER BY COUNTER"_s),
            QStringList({ u"90|-1065|EURO|-30"_s, u"74|319.5|EURO|9"_s, u"75|745.5|EURO|21"_s }));
    }

    // The toolbar's F3 button and F6 of the screen: a card payment after the question, on the
    // VISA department.
    void cardPayment_data() { vp::test::engineRows("F6"); }
    void cardPayment()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        std::unique_ptr<Desk> desk;
        VP_VERIFY_SQL(desk = open(px));
        whenModal<TFAquaGirisKarti>([&](TFAquaGirisKarti *f) {
            type(f->edAd, u"Ayla"_s);
            type(f->edSoyad, u"Deniz"_s);
            type(f->edTcKimlik, u"12345678901"_s);
            type(f->edAdres, u"Lara"_s);
            f->sayilar[0]->setValue(1);
            px.core.ui.answers = { true };
            whenModal<TFPKartOku>([](TFPKartOku *k) { readCards(k, { u"10000004"_s }); });
            f->aF6->trigger();
            f->reject();
        });
        Watchdog watchdog;
        QAction *f3 = nullptr;
        for (QAction *a : desk->window->standardToolBar()->actions())
            if (a->text() == u"F3:Münferit Girişi"_s)
                f3 = a;
        QVERIFY(f3 && f3->isEnabled());
        f3->trigger();
        QVERIFY(!watchdog.fired);
        QVERIFY(px.messages().contains(u"VISA Kasasına Alınan Ödeme İşlenecek. Emin misiniz?"_s));
        QCOMPARE(px.rows(u"SELECT VPARA, VDOVIZ FROM GIRIS WHERE GIRISID<>900"_s),
            QStringList { u"100|VISA"_s });
        QCOMPARE(px.rows(u"SELECT DEPT, BORC, DOVIZKODU FROM FOLYOISL ORDER BY COUNTER"_s),
            QStringList({ u"91|-100|TL"_s, u"71|30|TL"_s, u"72|70|TL"_s }));
    }

    // F2: an agency group chosen in the agency list, its voucher and counts, F7 reads the cards
    // of two adults, a menu adult and a free adult; then F8 reads a web order's QR code into a
    // new entry of the web agency and saves it with its invoice.
    void agencyEntries_data() { vp::test::engineRows("F2 F7 F8"); }
    void agencyEntries()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        std::unique_ptr<Desk> desk;
        VP_VERIFY_SQL(desk = open(px));
        bool walkInCommandsOff = false;
        QString onlineLabel;
        whenModal<TFAquaGirisKarti>([&](TFAquaGirisKarti *f) {
            walkInCommandsOff = !f->aF5->isEnabled() && !f->aF6->isEnabled();
            chooseAgency(f, vp::test::AgencyDenizTur);
            type(f->edVoucher, u"V-77"_s);
            f->sayilar[0]->setValue(2);
            f->sayilar[2]->setValue(1);
            f->sayilar[4]->setValue(1);
            whenModal<TFPKartOku>([](TFPKartOku *k) {
                readCards(k, { u"10000040"_s, u"10000041"_s, u"10000042"_s, u"30000040"_s });
            });
            f->aF7->trigger();

            f->satis().KodOku = [] { return QString::fromUtf16(vp::test::WebOrderQr); };
            whenModal<TFPKartOku>([&onlineLabel, f](TFPKartOku *k) {
                onlineLabel = f->lblIkinci->text();
                readCards(k, { u"10000050"_s, u"30000050"_s, u"20000050"_s, u"20000051"_s });
            });
            f->aF8->trigger();
            f->reject();
        });
        Watchdog watchdog;
        vp::test::menuCommand(*desk->window, u"Aqua Girişleri/Acenta Aqua Giriş"_s)->trigger();
        QVERIFY(!watchdog.fired);
        QVERIFY(walkInCommandsOff);
        QCOMPARE(onlineLabel, u"Vat. No:"_s);
        QCOMPARE(
            px.rows(u"SELECT GIRISTURID, ACENTAID, VOUCHER, TKISI, TKISIM, TFREEKISI, TCCK, "_s
                    u"TTUTAR, ISNULL(FATID,0) FROM GIRIS WHERE GIRISID<>900 ORDER BY GIRISID"_s),
            QStringList({ u"1|1|V-77|2|1|1|0|1242.5|0"_s,
                u"1|5|GG1Y000L01|1|1|0|2|250|"_s
                    + QString::number(px.count(u"SELECT FATID FROM OTEL_FATURA"_s)) }));
        QCOMPARE(
            px.rows(u"SELECT KARTNO, KISITIP FROM GIRISKART WHERE KARTNO LIKE '%4%' ORDER BY "_s
                    u"KARTNO"_s),
            QStringList({ u"10000040|1"_s, u"10000041|1"_s, u"10000042|5"_s, u"30000040|3"_s }));
        QCOMPARE(px.count(u"SELECT SUM(KULLANILAN) FROM ONLINEBILET"_s), 4);
    }

    // The payment dialog: a money button replaces the amount typed, a payment short of the
    // amount due does not close it, F8 pays the amount in TL, a payment in EURO gives its change
    // in EURO unless the change currency is set to TL, and F5 closes it once covered.
    void paymentDialog_data() { vp::test::engineRows("payment"); }
    void paymentDialog()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        std::unique_ptr<Desk> desk;
        VP_VERIFY_SQL(desk = open(px));
        TFPOdemeAlma p(px.sdm(), nullptr);
        p.TTUTAR = 100;
        p.TDTUTAR = 100;
        p.show();
        type(p.edOdenen, u"20"_s);
        buttonWithText(p.paraButonlari, u"500"_s)->click();
        QCOMPARE(p.odenen(), 500.0);
        QCOMPARE(p.PUSTU, 400.0);
        type(p.edOdenen, u"99,99"_s);
        QVERIFY(!p.karsiliyor());
        p.aOdemeAl->trigger();
        QVERIFY(p.isVisible());
        buttonWithText(p.dovizButonlari, u"&EURO"_s)->click();
        type(p.edOdenen, u"50"_s);
        QCOMPARE(std::tuple(p.VKUR, p.PUSTU, p.PDOVIZ), std::tuple(35.5, 47.18, u"EURO"_s));
        p.cbParaUstuDoviz->setCurrentText(u"TL"_s);
        QCOMPARE(std::tuple(p.VKUR, p.PUSTU, p.PDOVIZ), std::tuple(35.5, 1675.0, u"TL"_s));
        p.aTutarAl->trigger();
        QCOMPARE(p.cbDoviz->currentText(), u"TL"_s);
        QCOMPARE(std::tuple(p.odenen(), p.PUSTU), std::tuple(100.0, 0.0));
        p.aOdemeAl->trigger();
        QVERIFY(!p.isVisible());
        QCOMPARE(p.result(), int(TFSimple::mrOk));
        QCOMPARE(p.VDOVIZ, u"TL"_s);
    }

    // Without the day's EURO rate the entry command tells so and opens the daily rates.
    void noEuroRate_data() { vp::test::engineRows("no rate"); }
    void noEuroRate()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        std::unique_ptr<Desk> desk;
        VP_VERIFY_SQL(desk = open(px));
        px.exec(u"DELETE FROM DOVIZISL WHERE KODU='EURO'"_s);
        Watchdog watchdog(20000);
        vp::test::menuCommand(*desk->window, u"Aqua Girişleri/Acenta Aqua Giriş"_s)->trigger();
        QVERIFY(!watchdog.fired);
        QCOMPARE(px.messages(), QStringList { u"Döviz Kurları Girilmemiş"_s });
        QWidget *rates = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("TFKurGir2") && w->isVisible())
                rates = w;
        QVERIFY(rates);
        rates->close();
    }

    // "Promosyon Hakedişleri" opens the code list with who issued and who used each code.
    void promotionList_data() { vp::test::engineRows("list"); }
    void promotionList()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        std::unique_ptr<Desk> desk;
        VP_VERIFY_SQL(desk = open(px));
        px.exec(u"UPDATE GIRISPROM SET KULGIRISID=900, KULTARIH=%1"_s.arg(
            px.day(px.sdm().ProgramDate())));
        QStringList shown;
        QString title;
        whenModal<TFPPromosyon>([&](TFPPromosyon *f) {
            title = f->windowTitle();
            for (int r = 0; r < f->tDBG.recordCount(); ++r) {
                f->tDBG.setCurrentRow(r);
                shown << f->tDBG.fieldByName(u"GIRISPROMKODU"_s).AsString() + u'|'
                        + f->tDBG.fieldByName(u"VERAD"_s).AsString() + u'|'
                        + f->tDBG.fieldByName(u"KULLSOYAD"_s).AsString();
            }
            f->close();
        });
        Watchdog watchdog(20000);
        vp::test::menuCommand(*desk->window, u"Aqua Girişleri/Tanımlar/Promosyon Hakedişleri"_s)
            ->trigger();
        QVERIFY(!watchdog.fired);
        QCOMPARE(title, u"Promosyon Tanımları"_s);
        QCOMPARE(shown, QStringList { u"345678|Eski|Misafir"_s });
    }
};

QTEST_MAIN(TstGuiGiris)
#include "tst_gui_giris.moc"
