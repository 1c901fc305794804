// The locker key screens on SQLite and PostgreSQL: the sale screen's free keys and search, a key
// sold by clicking it, the return screen that closes with the last key, the key list's sale
// commands and the registration.
#include "core/loginstate.h"
#include "forms/gui/formopener.h"
#include "park/gui/anahtarscreens.h"
#include "tests/park/parkfixture.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

void engineRows(const char *name)
{
    vp::test::addEngineColumn();
    for (const QString &e : vp::test::testEngines())
        vp::test::newEngineRow(e, name);
}

QStringList keyTexts(const QList<QPushButton *> &buttons)
{
    QStringList out;
    for (QPushButton *b : buttons)
        out << b->text();
    return out;
}

void seed(vp::test::ParkFixture &px)
{
    px.exec(u"INSERT INTO DEPART (KODU, ADI, STDGELIRGRUBU) VALUES ('60', 'Dolap', 'DL')"_s);
    for (const QString &row :
        { u"'101','A',1"_s, u"'102','A',1"_s, u"'201','B',1"_s, u"'103','A',0"_s })
        px.exec(u"INSERT INTO PANAHTAR (ANAHTARNO, BLOK, SATILABILIR) VALUES ("_s + row + u')');
    px.exec(u"INSERT INTO RES (KNO, DURUM, CITARIHI) VALUES (1, 'I', %1)"_s.arg(
        px.day(px.sdm().ProgramDate())));
    px.exec(u"INSERT INTO REZKISI (REZKISIID, KNO, AD, SOYAD, MKARTNO) "_s
            u"VALUES (6, 1, 'Ali', 'Veli', '20000001')"_s);
    px.exec(u"INSERT INTO FOLYOISL (RECID, FOLYONO, BORC) VALUES (6, 1, -40)"_s);
    dmState().Ayarlar.AnahtarDepozitoUcreti = u"10"_s;
    dmState().Ayarlar.DepartmanKoduDolapAnahtari = u"60"_s;
}

} // namespace

class TstGuiAnahtar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    void init()
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"KASA1"_s;
        vp::loginState().rightLevel = 7;
    }
    void cleanup() { FDM = nullptr; }

    // Sale screen: the free keys as buttons, narrowed by the search box; clicking a key with a
    // card sells it and the key leaves the grid; the return screen lists the person's key and
    // closes after returning it.
    void saleAndReturn_data() { engineRows("sale and return"); }
    void saleAndReturn()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        seed(px);
        FDM = px.dm.get();
        TFPAnahtar sale(px.sdm(), nullptr);
        sale.KartOku = [](const QString &) { return u"20000001"_s; };
        QCOMPARE(keyTexts(sale.anahtarButonlari()), QStringList({ u"101"_s, u"102"_s, u"201"_s }));
        sale.AnahtarNo->setText(u"1"_s);
        QCOMPARE(keyTexts(sale.anahtarButonlari()), QStringList({ u"101"_s, u"102"_s }));
        sale.AnahtarNo->clear();
        QCOMPARE(sale.anahtarButonlari().size(), 3);

        sale.anahtarButonlari().first()->click();
        QVERIFY2(px.messages().isEmpty(), qPrintable(px.messages().join(u'\n')));
        QCOMPARE(keyTexts(sale.anahtarButonlari()), QStringList({ u"102"_s, u"201"_s }));
        QCOMPARE(px.count(u"SELECT REZKISIID FROM PANAHTAR WHERE ANAHTARNO='101'"_s), 6);
        QCOMPARE(px.value(u"SELECT SUM(BORC) FROM FOLYOISL WHERE DEPT='60'"_s).toDouble(), 10.0);

        TFAnahtarIade back(px.sdm(), nullptr, 1);
        back.show();
        QCOMPARE(keyTexts(back.anahtarButonlari()), QStringList { u"101"_s });
        px.core.ui.answers = { true };
        back.anahtarButonlari().first()->click();
        QVERIFY(back.isHidden());
        QCOMPARE(px.count(u"SELECT ISNULL(REZKISIID,0) FROM PANAHTAR WHERE ANAHTARNO='101'"_s), 0);
        QCOMPARE(px.value(u"SELECT SUM(BORC) FROM FOLYOISL WHERE DEPT='60'"_s).toDouble(), 0.0);
    }

    // A park without a hotel: a card it does not know is refused as unknown, whether the user
    // has no branch or the branch names no hotel connection.
    void unknownCardWithoutHotel_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<QString>("branch");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "no branch") << QString();
            vp::test::newEngineRow(e, "branch without hotel") << u"1"_s;
        }
    }
    void unknownCardWithoutHotel()
    {
        QFETCH(QString, engine);
        QFETCH(QString, branch);
        VP_PARK_FIXTURE(px, engine);
        seed(px);
        VP_VERIFY_SQL(vp::ensureTable(px.sdm().DB, vp::tables::subeler()));
        px.exec(u"INSERT INTO SUBELER (SUBEID, SUBEKODU, SUBEADI) VALUES (1, 'AQ', 'Park')"_s);
        vp::loginState().branchId = branch;
        FDM = px.dm.get();
        TFPAnahtar sale(px.sdm(), nullptr);
        sale.KartOku = [](const QString &) { return u"29999999"_s; };
        px.core.ui.messages.clear();
        sale.anahtarButonlari().first()->click();
        QCOMPARE(px.messages(), QStringList { u"Kart Bulunamadı"_s });
        QCOMPARE(keyTexts(sale.anahtarButonlari()), QStringList({ u"101"_s, u"102"_s, u"201"_s }));
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM PANAHTAR WHERE REZKISIID IS NOT NULL"_s), 0);
        QVERIFY(!px.sdm().DBEnt.isOpen());
    }

    // The key list closes and opens the listed keys for sale and refuses a holder of 5; the four
    // screens are registered.
    void keyList_data() { engineRows("key list"); }
    void keyList()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        seed(px);
        FDM = px.dm.get();
        TFPAnahtarTanimlari list(px.sdm(), nullptr);
        list.show();
        VP_VERIFY_SQL(list.tDBG.open());
        QCOMPARE(list.tDBG.recordCount(), 4);
        QAction *kapat = list.findChild<QAction *>(u"MSatisaKapat"_s);
        QVERIFY(kapat);
        kapat->trigger();
        QCOMPARE(px.count(u"SELECT SUM(SATILABILIR) FROM PANAHTAR"_s), 0);
        list.findChild<QAction *>(u"MSatisaAc"_s)->trigger();
        QCOMPARE(px.count(u"SELECT SUM(SATILABILIR) FROM PANAHTAR"_s), 4);

        // A holder of 5 is refused and the old value comes back.
        px.messages().clear();
        list.tDBG.first();
        list.tDBG.edit();
        list.tDBG.fieldByName(u"REZKISIID"_s).setValue(5);
        VP_VERIFY_SQL(list.tDBG.post());
        QCOMPARE(px.messages(), QStringList { u"Hatalı bilgi"_s });
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM PANAHTAR WHERE REZKISIID=5"_s), 0);

        vp::gui::FormRegistry registry;
        vp::gui::registerLockerScreens(registry);
        for (const char *name :
            { "TFPAnahtar", "TFAnahtarIade", "TFPAnahtarTanimlari", "TFPAnahtarDurum" })
            QVERIFY2(registry.contains(QString::fromLatin1(name)), name);
    }
};

QTEST_MAIN(TstGuiAnahtar)
#include "tst_gui_anahtar.moc"
