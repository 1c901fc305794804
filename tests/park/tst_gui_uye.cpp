// The membership and folio screens on SQLite and PostgreSQL: the member check shows the member
// and the photo of a card read at the gate and refuses other cards; the member-card dialog
// stores a JPEG, a PNG and a JPEG 2000 photo and refuses a file that holds no picture; the
// customer query shows a guest by card and refuses a person number that is no number; the
// membership list makes a family's member lines from its counts.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "core/tabledefs.h"
#include "forms/gui/formopener.h"
#include "park/gui/folyoscreens.h"
#include "park/gui/tfmisrescek.h"
#include "park/gui/tfpodemealma.h"
#include "park/gui/uyescreens.h"
#include "park/uyekart.h"
#include "park/uyelik.h"
#include "platform/picture/gui/pictureimage.h"
#include "tests/park/girissupport.h"
#include "tests/park/modalsupport.h"
#include "tests/park/parkdaysupport.h"
#include "tests/reports/runnersupport.h"
#include "tests/support/jpeg2000writer.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vp::park;
using vp::test::engineRows;

namespace {

const QDate Day(2026, 7, 15);

QString n(qint64 v) { return QString::number(v); }

void readCard(QLineEdit *field, const QString &card)
{
    field->clear();
    QTest::keyClicks(field, card);
    emit field->editingFinished();
}

QImage pattern()
{
    QImage image(20, 24, QImage::Format_RGB32);
    image.fill(qRgb(30, 120, 200));
    return image;
}

QByteArray saved(const QImage &image, const char *format)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    image.save(&b, format);
    return out;
}

/// The entry-sale day, the member range 55000000-55009999, an active "VIP" membership of Ali
/// Kaya and a spouse; the main member's line.
int seed(vp::test::ParkDayFixture &px)
{
    for (const vp::TableDef &t : { vp::tables::formlar(), vp::tables::userd() })
        vp::ensureTable(px.sdm().DB, t);
    px.setStoredDate(Day);
    vp::test::seedEntrySales(px.sdm(), *px.dm);
    px.exec(u"INSERT INTO KARTLAR (KARTLARID, TUR1, TUR2, BASLANGIC, BITIS) VALUES "_s
            u"(20, 'GIRIS', 'UYELIK', '55000000', '55009999')"_s);
    px.exec(u"INSERT INTO PUYEGRUP (PUYEGRUPID, PUYEGRUP, PUYETIPIID) VALUES (2, 'VIP', 1)"_s);
    Uyelikler u(*px.dm);
    UyelikKaydi m = u.yeni();
    m.ADI = u"Ali"_s;
    m.SOYADI = u"Kaya"_s;
    m.PUYEGRUPID = 2;
    m.ES = 1;
    u.kaydet(m);
    u.UyeKartlariOlustur(m.PUYEMID);
    u.OdemeAlAktifEt(m.PUYEMID, nullptr);
    px.messages().clear();
    return px.count(u"SELECT PUYENO FROM PUYE WHERE KISINO=1"_s);
}

/// A camera of pictures: each frame the next picture of the list, once started.
class PictureSource : public vp::camera::CameraSource
{
public:
    QList<QImage> pictures;
    int shown = 0;
    bool active = false;
    QStringList sources() override { return { u"Resim Kaynağı"_s }; }
    bool select(int index) override { return index == 0; }
    bool start() override { return active = true; }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    QImage frame() const override
    {
        if (!active || pictures.isEmpty())
            return {};
        return pictures.at(std::min<qsizetype>(shown, pictures.size() - 1));
    }
};

} // namespace

class TstGuiUye : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        return path;
    }

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    void init()
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"KASA1"_s;
        vp::loginState().userName = u"Kasa Bir"_s;
        vp::loginState().rightsCode = u"TEST"_s;
        vp::loginState().rightLevel = 7;
        ClearRightsCache();
    }
    void cleanup()
    {
        FDM = nullptr;
        ClearRightsCache();
    }

    // The membership list: a new membership typed on the record page, "Üye Kartı" makes the
    // family's lines priced from the group and opens the member-card dialog; "F5: Ödeme Al &&
    // Aktif Et" takes the payment in the payment dialog and the membership becomes active with
    // its invoice.
    void membershipScreen_data() { engineRows("membership screen"); }
    void membershipScreen()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        px.exec(u"DELETE FROM PUYE"_s);
        px.exec(u"DELETE FROM PUYEM"_s);
        px.exec(u"INSERT INTO PUYEGRUP (PUYEGRUPID, PUYEGRUP, PUYETIPIID) VALUES (1, 'Aile', 1)"_s);
        px.exec(u"INSERT INTO DEPART (KODU, ADI, TUR, STDGELIRGRUBU) VALUES ('78', 'Uyelik', "_s
                u"'B', 'G78')"_s);
        px.exec(u"INSERT INTO GELIRGRUP (KODU, ADI, KDV) VALUES ('G78', N'Üyelik', 18)"_s);
        for (int kind = 1; kind <= 4; ++kind)
            px.exec(u"INSERT INTO PUYEFIYAT (PUYEFIYATID, PUYETIPIID, PUYEGRUPID, TUR, KISINO, "_s
                    u"TUTAR) VALUES (%1, 1, 1, 'x', %1, 100)"_s.arg(kind));
        FDM = px.dm.get();
        px.sdm().startup.windowedForms = false;
        TFPUyem form(px.sdm(), nullptr);
        form.resize(900, 600);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.action(u"AEkle"_s)->trigger();
        QCOMPARE(form.currentPage(), 1);
        auto editor
            = [&form](const QString &f) { return form.findChild<QLineEdit *>(u"DB"_s + f); };
        QCOMPARE(editor(u"DURUM"_s)->text(), u"ADAY"_s);
        editor(u"ADI"_s)->setText(u"Ali"_s);
        editor(u"SOYADI"_s)->setText(u"Kaya"_s);
        editor(u"PUYEGRUPID"_s)->setText(u"1"_s);
        editor(u"ES"_s)->setText(u"1"_s);
        editor(u"CCK1"_s)->setText(u"2"_s);
        // The main-member count is typed only after the pop-up's "Esas Üye Sıfır" (F5).
        QVERIFY(editor(u"ESAS"_s)->isReadOnly());
        QCOMPARE(form.actEsasUyeSifir->text(), u"Esas Üye Sıfır"_s);
        QCOMPARE(form.actEsasUyeSifir->shortcut(), QKeySequence(Qt::Key_F5));
        QTest::keyClick(editor(u"ADI"_s), Qt::Key_F5);
        QVERIFY(!editor(u"ESAS"_s)->isReadOnly());
        vp::test::Watchdog watchdog;
        bool cardDialog = false;
        vp::test::whenModal<TFPUyeKart>([&](TFPUyeKart *d) {
            cardDialog = true;
            d->BtnVazgec->click();
        });
        form.btnUyeKarti->click();
        QVERIFY(cardDialog);
        QCOMPARE(px.rows(u"SELECT KISINO, TUTAR FROM PUYE ORDER BY KISINO"_s),
            (QStringList { u"1|100"_s, u"2|100"_s, u"3|100"_s, u"4|100"_s }));
        QCOMPARE(
            px.rows(u"SELECT ADI, GTOPLAM, DURUM FROM PUYEM"_s), QStringList { u"Ali|400|ADAY"_s });
        bool paid = false;
        vp::test::whenModal<TFPOdemeAlma>([&](TFPOdemeAlma *d) {
            paid = true;
            d->setOdemeDovizi(u"TL"_s);
            d->setOdenen(400);
            d->aOdemeAl->trigger();
            // A payment the dialog would not take ends the step rather than the test.
            if (d->isVisible())
                d->BtnVazgec->click();
        });
        QVERIFY(form.btnOdeme->isEnabled());
        form.btnOdeme->click();
        QVERIFY2(paid, qPrintable(px.messages().join(u'\n')));
        QVERIFY(!watchdog.fired);
        QCOMPARE(px.rows(u"SELECT DURUM, VPARA FROM PUYEM"_s), QStringList { u"AKTİF|400"_s });
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA"_s), 1);
        QVERIFY(!form.btnOdeme->isEnabled());
        QVERIFY(!form.btnIndirim->isEnabled());
        // An active membership is not deleted.
        px.messages().clear();
        px.core.ui.answers = { true };
        px.core.ui.threeWayAnswers = { vp::DialogAnswer::Yes };
        form.action(u"ASil"_s)->trigger();
        QVERIFY2(px.messages().contains(u"AKTİF ÜYE silinemez"_s),
            qPrintable(px.messages().join(u'\n')));
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM PUYEM"_s), 1);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM PUYE"_s), 4);
    }

    // "Üyelik Formunu Yazdır" runs the membership form design on the member line through the
    // program's report runners; the pop-up's "Tasarla" opens the designer on that design.
    void membershipFormReport_data() { engineRows("membership form"); }
    void membershipFormReport()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        int line = 0;
        VP_VERIFY_SQL(line = seed(px));
        FDM = px.dm.get();
        vp::ensureTable(px.sdm().DB, vp::tables::subeler());
        px.sdm().tSube.setCommandText(u"SELECT * FROM SUBELER"_s);
        vp::test::RecordingHost host;
        vp::fastreport::ReportRunners runners(px.sdm(), host);
        vp::fastreport::ReportRunners::setCurrent(&runners);
        const auto unset = qScopeGuard([] { vp::fastreport::ReportRunners::setCurrent(nullptr); });
        QDir().mkpath(px.sdm().Fr3Folder());
        vp::test::writeDesign(
            px.sdm(), px.sdm().Fr3Folder() + u"/PUyelikFormu.FR3"_s, [](vp::report::Report &r) {
                r.findObject(u"Memo4"_s)->text = u"[frDB.\"ADI\"] [frDB.\"PUYENO\"]"_s;
            });
        TFPUyeKart dialog(px.sdm(), nullptr);
        dialog.setPuyeNo(line);
        QCOMPARE(dialog.btnUyelikFormu->text(), u"Üyelik Formunu Yazdır"_s);
        dialog.btnUyelikFormu->click();
        QVERIFY2(host.screens.previews.size() == 1, qPrintable(px.messages().join(u'\n')));
        QVERIFY2(host.screens.previews.value(0).contains(u"Ali "_s + n(line)),
            qPrintable(host.screens.previews.value(0) + px.messages().join(u'\n')));
        dialog.actTasarla->trigger();
        QCOMPARE(host.screens.designs.size(), 1);
        QVERIFY(px.messages().isEmpty());
    }

    // The member-card dialog takes a photo from a JPEG, a PNG and a JPEG 2000 file, each shown
    // and stored as read; a file that holds no picture is refused and the photo stays.
    void photoFiles_data() { engineRows("photo files"); }
    void photoFiles()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        int line = 0;
        VP_VERIFY_SQL(line = seed(px));
        FDM = px.dm.get();
        TFPUyeKart dialog(px.sdm(), nullptr);
        dialog.setPuyeNo(line);
        QCOMPARE(dialog.lblUye->text(), u"Ali Kaya"_s);
        const QList<std::pair<QString, QByteArray>> photos {
            { u"uye.jpg"_s, saved(pattern(), "JPEG") }, { u"uye.png"_s, saved(pattern(), "PNG") },
            { u"uye.jp2"_s, vp::test::encodeJpeg2000(pattern(), true) }
        };
        for (const auto &[name, bytes] : photos) {
            QVERIFY2(dialog.ResimDosyasi(file(name, bytes)), qPrintable(name));
            QCOMPARE(dialog.kart().Resim(line), bytes);
            QVERIFY(!dialog.imgResim->pixmap().isNull());
            QCOMPARE(vp::picture::readPicture(dialog.kart().Resim(line)).size(), QSize(20, 24));
        }
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM PRESIM"_s), 1);
        QVERIFY(px.messages().isEmpty());
        const QByteArray kept = dialog.kart().Resim(line);
        QVERIFY(!dialog.ResimDosyasi(file(u"uye.txt"_s, "Bu bir resim değil.")));
        QVERIFY(!dialog.ResimDosyasi(m_dir.filePath(u"yok.jpg"_s)));
        QCOMPARE(px.messages(), QStringList(2, u"Seçilen Dosya Bir Resim Değil."_s));
        QCOMPARE(dialog.kart().Resim(line), kept);
    }

    // "Resim Çek": the camera form on a source of pictures; the live picture started, frozen
    // while the source goes on, the frozen frame kept and saved as the member's photo.
    void cameraPhoto_data() { engineRows("camera"); }
    void cameraPhoto()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        int line = 0;
        VP_VERIFY_SQL(line = seed(px));
        FDM = px.dm.get();
        TFPUyeKart dialog(px.sdm(), nullptr);
        dialog.setPuyeNo(line);
        PictureSource *source = nullptr;
        dialog.kameraKaynagi = [&source] {
            auto s = std::make_unique<PictureSource>();
            QImage first(32, 24, QImage::Format_RGB32);
            first.fill(Qt::red);
            QImage second(40, 30, QImage::Format_RGB32);
            second.fill(Qt::blue);
            s->pictures = { first, second };
            source = s.get();
            return s;
        };
        px.core.ui.answers = { true };
        vp::test::Watchdog watchdog;
        bool stepped = false;
        vp::test::whenModal<TFMisResCek>([&](TFMisResCek *camera) {
            stepped = true;
            QCOMPARE(camera->cbKaynak->currentText(), u"Resim Kaynağı"_s);
            camera->btnBasla->click();
            QCOMPARE(camera->lblBoyut->text(), u"33x25"_s);
            camera->btnDondur->click();
            source->shown = 1;
            camera->yenile();
            QCOMPARE(camera->lblBoyut->text(), u"33x25"_s);
            camera->btnAktar->click();
            camera->btnKaydet->click();
        });
        QVERIFY(dialog.ResimCek());
        QVERIFY(stepped);
        QVERIFY(!watchdog.fired);
        QCOMPARE(
            px.messages(), QStringList { u"Lütfen Kamerayı Bilgisayarına Bağlayıp, Açınız"_s });
        const QImage stored = vp::picture::readPicture(dialog.kart().Resim(line));
        QCOMPARE(stored.size(), QSize(32, 24));
        QVERIFY(qRed(stored.pixel(5, 5)) > 200);
        // Answered No, the camera form does not open and the photo stays.
        px.core.ui.answers = { false };
        QVERIFY(!dialog.ResimCek());
    }

    // The folio balance list: the guest with 35 left on the card is listed; the command books
    // it as revenue and the list, read again, shows the balance at 0.
    void folioBalanceScreen_data() { engineRows("folio balance"); }
    void folioBalanceScreen()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        FDM = px.dm.get();
        const int kno = dmState().GunlukFolyoKno;
        px.exec(u"INSERT INTO REZKISI (SIRA, KNO, MKARTNO, AD, COUTTARIHI) VALUES (9, %1, "_s
                u"'90000007', N'Can', %2)"_s.arg(n(kno), px.day(Day)));
        const int person = px.count(u"SELECT REZKISIID FROM REZKISI WHERE MKARTNO='90000007'"_s);
        px.exec(u"INSERT INTO FOLYOISL (FOLYONO, TARIH, RECID, DEPT, BORC) VALUES (%1, %2, %3, "_s
                u"'90', -35)"_s.arg(n(kno), px.day(Day), n(person)));
        px.exec(u"INSERT INTO DEPART (KODU, ADI, TUR, STDGELIRGRUBU) VALUES ('79', 'Sahada', "_s
                u"'B', 'G79')"_s);
        px.dm->ReadDepartmentCodesAndFees();
        TFFolyoBalans form(px.sdm(), nullptr);
        form.show();
        form.FormShow();
        auto balance = [&form] {
            form.tBalans.first();
            return form.tBalans.fieldByName(u"BAKIYE"_s).AsFloat();
        };
        QCOMPARE(form.grid->model()->rowCount(), 1);
        QCOMPARE(balance(), -35.0);
        form.btnSahadaKalan->click();
        QCOMPARE(form.grid->model()->rowCount(), 1);
        QCOMPARE(balance(), 0.0);
        QCOMPARE(px.rows(u"SELECT DEPT, BORC FROM FOLYOISL WHERE BORC > 0"_s),
            QStringList { u"79|35"_s });
    }

    // The card read at the gate: the member's name and photo for a member card, the refusal
    // for a spending card, and the card edit cleared for the next.
    void memberCheck_data() { engineRows("member check"); }
    void memberCheck()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        int line = 0;
        VP_VERIFY_SQL(line = seed(px));
        FDM = px.dm.get();
        UyeKarti k(*px.dm);
        k.baslat = [](const QString &, const QStringList &) { return true; };
        QVERIFY(k.KartBas(line, u"55000001"_s));
        k.ResimKaydet(line, saved(pattern(), "PNG"));
        px.messages().clear();
        TFUyeKartKontrol check(px.sdm(), nullptr);
        check.show();
        readCard(check.teKartNo, u"55000001"_s);
        QCOMPARE(check.lblAdSoyad->text(), u"Ali Kaya"_s);
        QVERIFY(!check.imgResim->pixmap().isNull());
        QCOMPARE(check.teKartNo->text(), QString());
        QCOMPARE(px.rows(u"SELECT GIRDI FROM GIRISKART WHERE KARTNO='55000001'"_s),
            QStringList { u"-1"_s });
        readCard(check.teKartNo, u"90000001"_s);
        QCOMPARE(px.messages(), QStringList { u"Kart Tipi Üyelik Değildir."_s });
        QCOMPARE(check.lblAdSoyad->text(), QString());
        QVERIFY(check.imgResim->pixmap().isNull());
    }

    // The customer query: a guest's card and Enter show the guest and turn the button into
    // "Yeni Kart"; the button clears the edits; a person number that is no number is refused
    // and the edit cleared.
    void customerQuery_data() { engineRows("customer query"); }
    void customerQuery()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        FDM = px.dm.get();
        const int kno = dmState().GunlukFolyoKno;
        px.exec(u"INSERT INTO REZKISI (SIRA, KNO, MKARTNO, AD, SOYAD) VALUES (9, %1, "_s
                u"'90000007', N'Can', N'Demir')"_s.arg(kno));
        TFMusteriSorgula q(px.sdm(), nullptr);
        q.show();
        q.FormShow();
        readCard(q.teKartNo, u"90000007"_s);
        QVERIFY2(q.lblKisi->text().contains(u"Can Demir"_s),
            qPrintable(q.lblKisi->text() + px.messages().join(u'\n')));
        QCOMPARE(q.btnKartOkutunuz->text(), u"Yeni Kart"_s);
        QVERIFY(!q.teKartNo->isEnabled());
        q.btnKartOkutunuz->click();
        QVERIFY(q.teKartNo->isEnabled());
        QCOMPARE(q.lblKisi->text(), QString());
        readCard(q.teRezKisiID, u"abc"_s);
        QCOMPARE(px.messages(), QStringList { u"RezKisiID Sistemde Tanımlı Değildir."_s });
        QCOMPARE(q.teRezKisiID->text(), QString());
    }

    // The park folio list opens the department list when shown; a card replacement asks its
    // question first: declined, no card is asked and nothing changes; accepted, the card is
    // asked and an empty answer still changes nothing.
    void parkFolioQuestions_data() { engineRows("park folio questions"); }
    void parkFolioQuestions()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        VP_VERIFY_SQL(seed(px));
        FDM = px.dm.get();
        px.exec(u"INSERT INTO REZKISI (SIRA, KNO, MKARTNO, AD, SOYAD) VALUES (9, %1, "_s
                u"'90000007', N'Can', N'Demir')"_s.arg(dmState().GunlukFolyoKno));
        FDM->tDepart.close();
        TFParkFolyo f(px.sdm(), nullptr);
        f.show();
        f.FormShow();
        QVERIFY(FDM->tDepart.isActive());
        auto state = [&px] {
            return px.rows(u"SELECT REZKISIID, MKARTNO FROM REZKISI ORDER BY REZKISIID"_s)
                       .join(u'\n')
                + px.rows(u"SELECT KARTNO FROM KAYIPKART"_s).join(u'\n');
        };
        const QString before = state();
        const QString tail = u"\nKayıp Kart listesine kaldırılarak\nYeni Kart tanımlanacaktır."_s
                             u"\n\nEmin misiniz?"_s;
        px.core.ui.answers = { false };
        f.KartDegistir(false);
        QCOMPARE(px.messages(), QStringList { u"Kaybolan Harcama Kartı;"_s + tail });
        QVERIFY(px.core.ui.textPrompts.isEmpty());
        QCOMPARE(state(), before);
        px.messages().clear();
        px.core.ui.answers = { true };
        f.KartDegistir(true);
        QCOMPARE(px.messages(), QStringList { u"Manyetiği BOZULAN Harcama Kartı;"_s + tail });
        QCOMPARE(px.core.ui.textPrompts.size(), 1);
        QVERIFY(px.core.ui.textPrompts.value(0).endsWith(u"/Kartı Okutunuz"_s));
        QCOMPARE(state(), before);
    }
};

QTEST_MAIN(TstGuiUye)
#include "tst_gui_uye.moc"
