// The program manual on the screen, on a real MANUAL table: the list in topic order, the record
// page following the navigator, a topic added, changed and deleted with the question, the
// clipboard picture taken and cleared, and the manual reached from a grid form's tools menu.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "forms/gui/formopener.h"
#include "forms/gui/tfmanual.h"
#include "forms/manualbook.h"
#include "tests/core/coresupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct LoginScope
{
    LoginScope()
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"KASA"_s;
        vp::loginState().rightLevel = 7;
        ClearRightsCache();
    }
    ~LoginScope()
    {
        vp::loginState().reset();
        ClearRightsCache();
    }
};

void fill(TFSDM &sdm)
{
    for (const vp::TableDef &t : { vp::tables::formlar(), vp::tables::userd(),
             vp::tables::sayaclar(), vp::tables::manual() })
        vp::ensureTable(sdm.DB, t);
    vp::ManualBook book(sdm.DB);
    book.add({ 0, u"2"_s, u"Kasa"_s, 4, u"Kasanın açılışı"_s, {} });
    book.add({ 0, u"1"_s, u"Giriş"_s, 1, u"Programa giriş"_s, {} });
}

int rows(TFSDM &sdm, const QString &where)
{
    return sdm.DB.scalar(u"SELECT COUNT(*) FROM MANUAL WHERE "_s + where).toInt();
}

} // namespace

#define VP_MANUAL_FIXTURE(engine)                                                                  \
    VP_CORE_FIXTURE(fx, engine);                                                                   \
    VP_VERIFY_SQL(fill(*fx.sdm));                                                                  \
    TFSDM &sdm = *fx.sdm;                                                                          \
    LoginScope login;

class TstGuiManual : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    void topicsOnTheRecordPage_data() { vp::test::engineRows("topics"); }
    void topicsOnTheRecordPage()
    {
        QFETCH(QString, engine);
        VP_MANUAL_FIXTURE(engine);
        TFManual form(sdm, nullptr);
        form.resize(800, 600);
        form.show();
        QCOMPARE(form.windowTitle(), u"Manual"_s);
        QVERIFY(form.TSR);
        QCOMPARE(form.listSet()->recordCount(), 2);

        // The list is in topic order and the record page follows the navigator.
        form.PC->setCurrentWidget(form.TSR);
        QCOMPARE(form.EKONUNO->text(), u"1"_s);
        QCOMPARE(form.EKONU->text(), u"Giriş"_s);
        form.NavNext->click();
        QCOMPARE(form.EKONU->text(), u"Kasa"_s);
        QCOMPARE(form.ESAYFANO->value(), 4.0);
        QCOMPARE(form.MMETIN->toPlainText(), u"Kasanın açılışı"_s);
        form.NavFirst->click();
        QCOMPARE(form.EKONUNO->text(), u"1"_s);

        // A change is written by Save and thrown away by Cancel.
        form.EKONU->setText(u"Giriş Ekranı"_s);
        form.NavPost->click();
        QCOMPARE(rows(sdm, u"KONU = 'Giriş Ekranı'"_s), 1);
        form.MMETIN->setPlainText(u"yazılmayacak"_s);
        form.NavCancel->click();
        QCOMPARE(form.MMETIN->toPlainText(), u"Programa giriş"_s);

        // A new topic goes into its place in the list and stays shown.
        form.NavInsert->click();
        QCOMPARE(form.EKONUNO->text(), QString());
        form.EKONUNO->setText(u"1.5"_s);
        form.EKONU->setText(u"Şifreler"_s);
        form.ESAYFANO->setValue(2.5);
        form.NavPost->click();
        QCOMPARE(rows(sdm, u"KONUNO = '1.5' AND SAYFANO = 2.5"_s), 1);
        QCOMPARE(form.listSet()->recordCount(), 3);
        QCOMPARE(form.listSet()->fieldByName(u"KONUNO"_s).AsString(), u"1.5"_s);
        QCOMPARE(form.LCount->text(), u"Toplam : 3 Kayıt"_s);
        QVERIFY(form.listSet()->fieldByName(u"KONUID"_s).AsLargeInt() > 0);

        // Delete asks first; No keeps the topic.
        fx.ui.answers = { false, true };
        form.NavDelete->click();
        QCOMPARE(rows(sdm, u"KONUNO = '1.5'"_s), 1);
        form.NavDelete->click();
        QCOMPARE(fx.ui.messages.count(u"Kayıt Silinecektir; Emin misiniz ?"_s), 2);
        QCOMPARE(rows(sdm, u"KONUNO = '1.5'"_s), 0);
        QCOMPARE(form.listSet()->recordCount(), 2);
    }

    void recordActionsOfTheGridForm_data() { vp::test::engineRows("record actions"); }
    void recordActionsOfTheGridForm()
    {
        QFETCH(QString, engine);
        VP_MANUAL_FIXTURE(engine);
        TFManual form(sdm, nullptr);
        form.resize(800, 600);
        form.show();

        // "Ekle" opens the record page on a new topic; "Kaydet" writes it and returns.
        form.NewRec->click();
        QCOMPARE(form.currentPage(), 1);
        QCOMPARE(form.EKONU->text(), QString());
        form.EKONUNO->setText(u"3"_s);
        form.EKONU->setText(u"Raporlar"_s);
        form.MMETIN->setPlainText(u"Raporların alınışı"_s);
        form.BtnKaydet->click();
        QCOMPARE(form.currentPage(), 0);
        QCOMPARE(rows(sdm, u"KONUNO = '3' AND KONU = 'Raporlar'"_s), 1);

        // "Çoğalt" copies the topic but its key into a new one.
        form.CloneRec->click();
        QCOMPARE(form.currentPage(), 1);
        QCOMPARE(form.EKONU->text(), u"Raporlar"_s);
        QCOMPARE(form.MMETIN->toPlainText(), u"Raporların alınışı"_s);
        form.EKONU->setText(u"Raporlar 2"_s);
        form.BtnKaydet->click();
        QCOMPARE(rows(sdm, u"KONUNO = '3' AND METIN = 'Raporların alınışı'"_s), 2);
        QCOMPARE(sdm.DB.scalar(u"SELECT COUNT(DISTINCT KONUID) FROM MANUAL"_s).toInt(), 4);

        // "Vazgeç" takes back a change; delete asks with the count of the selection.
        form.EditRec->click();
        form.EKONU->setText(u"Yazılmayacak"_s);
        form.BtnVazgec->click();
        QCOMPARE(rows(sdm, u"KONU = 'Yazılmayacak'"_s), 0);
        fx.ui.threeWayAnswers = { vp::DialogAnswer::Yes };
        form.DeleteRec->click();
        QCOMPARE(fx.ui.messages.last(), u"1 Adet Seçili Kayıt Silinecektir. Emin misiniz ? "_s);
        QCOMPARE(rows(sdm, u"1 = 1"_s), 3);
    }

    void pictureFromTheClipboard_data() { vp::test::engineRows("picture"); }
    void pictureFromTheClipboard()
    {
        QFETCH(QString, engine);
        VP_MANUAL_FIXTURE(engine);
        TFManual form(sdm, nullptr);
        form.show();
        form.PC->setCurrentWidget(form.TSR);

        // Nothing to take: a message, and the record keeps no picture.
        QGuiApplication::clipboard()->clear();
        form.BHafizadanAl->click();
        QCOMPARE(fx.ui.messages.last(), u"Hafızada Resim Yok !"_s);
        QVERIFY(form.shownPicture().isEmpty());

        QImage image(7, 5, QImage::Format_RGB32);
        image.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(image);
        form.BHafizadanAl->click();
        QVERIFY(!form.IRESIM->pixmap().isNull());
        form.NavPost->click();
        const QByteArray stored
            = sdm.DB.scalar(u"SELECT RESIM FROM MANUAL WHERE KONUNO = '1'"_s).toByteArray();
        QVERIFY(stored.startsWith("BM"));
        const QImage back = TFManual::pictureImage(stored);
        QCOMPARE(back.size(), QSize(7, 5));
        QCOMPARE(back.pixelColor(3, 2), QColor(Qt::red));

        // Delete on the picture clears it; saved, the field is empty again.
        form.IRESIM->setFocus();
        QTest::keyClick(form.IRESIM, Qt::Key_Delete);
        QVERIFY(form.shownPicture().isEmpty());
        QVERIFY(form.IRESIM->pixmap().isNull());
        form.NavPost->click();
        QCOMPARE(rows(sdm, u"KONUNO = '1' AND RESIM IS NULL"_s), 1);
    }

    void reachedFromTheToolsMenu_data() { vp::test::engineRows("tools menu"); }
    void reachedFromTheToolsMenu()
    {
        QFETCH(QString, engine);
        VP_MANUAL_FIXTURE(engine);
        vp::gui::FormRegistry registry;
        vp::gui::registerManualScreen(registry);
        vp::gui::FormOpener opener(sdm, nullptr, registry);
        vp::gui::FormOpener::setCurrent(&opener);
        // Any grid form carries the command; here the manual itself.
        TFManual caller(sdm, nullptr);
        caller.show();
        QAction *command = nullptr;
        for (QAction *a : caller.PupM->actions())
            if (a->text() == u"Manual"_s)
                command = a;
        QVERIFY(command && command->isEnabled());
        QString shown;
        int listed = -1;
        QTimer::singleShot(0, qApp, [&] {
            auto *modal = qobject_cast<TFManual *>(QApplication::activeModalWidget());
            if (modal) {
                shown = modal->windowTitle();
                listed = modal->listSet()->recordCount();
                modal->done(0);
            } else if (QWidget *w = QApplication::activeModalWidget()) {
                w->close();
            }
        });
        command->trigger();
        vp::gui::FormOpener::setCurrent(nullptr);
        QCOMPARE(shown, u"Manual"_s);
        QCOMPARE(listed, 2);
    }
};

QTEST_MAIN(TstGuiManual)
#include "tst_gui_manual.moc"
