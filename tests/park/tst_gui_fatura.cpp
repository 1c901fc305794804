// The park invoice screens offscreen: the invoice list with its cancellation, deletion and the
// commands that need the e-invoice module, and the unbilled-spending list that invoices a guest.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "forms/gui/formopener.h"
#include "park/gui/faturascreens.h"
#include "tests/park/parkfixture.h"

#include <QAction>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::test::engineRows;

namespace {

template <typename Form> void showForm(Form &form)
{
    form.resize(900, 600);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

QAction *commandOf(QWidget &form, const QString &name) { return form.findChild<QAction *>(name); }

} // namespace

class TstGuiFatura : public QObject
{
    Q_OBJECT

private slots:
    void invoiceList_data() { engineRows("invoice list"); }
    void invoiceList()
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
        TFPFatura form(px.sdm(), nullptr);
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
        px.exec(u"INSERT INTO GIRIS (GIRISID, DURUM, FATID) VALUES (1, 'GIRIS', 1)"_s);
        showForm(form);
        QCOMPARE(form.objectName(), u"FOTELFATURA"_s);
        QCOMPARE(form.windowTitle(), u"Park Fatura Listesi"_s);
        VP_VERIFY_SQL(form.OpenList());
        QCOMPARE(form.tDBG.recordCount(), 2);

        // Newest first: the focused row is the second invoice.
        form.tDBG.setCurrentRow(0);
        px.core.ui.answers = { true };
        commandOf(form, u"BtnFaturaIptal"_s)->trigger();
        QCOMPARE(px.count(u"SELECT FISDURUMID FROM OTEL_FATURA WHERE FATID=2"_s), -2);

        commandOf(form, u"BtnEFaturaAktif"_s)->trigger();
        QCOMPARE(px.messages().last(), u"E-Fatura Modülü Yüklü Değil."_s);
        QVERIFY(!commandOf(form, u"BtnEFaturaAktif"_s)->isVisible());

        // The list's delete frees what the invoice billed.
        form.tDBG.setCurrentRow(1);
        px.core.ui.threeWayAnswers = { vp::DialogAnswer::Yes };
        form.action(u"ASil"_s)->trigger();
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA"_s), 1);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM GIRIS WHERE FATID IS NULL"_s), 1);
        FDM = nullptr;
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
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA"_s), 1);
        QCOMPARE(form.tDBG.recordCount(), 1);
        FDM = nullptr;
    }
};

QTEST_MAIN(TstGuiFatura)
#include "tst_gui_fatura.moc"
