// The e-invoice module on the park's invoice screen: attached as the controller linked into the
// program and as the one of the plug-in library in the program's folder (which is refused from
// any other folder), each driven by its properties' names only; the branch chooser and the
// toolbar handler given to it; the preview of an e-invoice.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "einvoice/controller/efactions.h"
#include "einvoice/controller/efpublished.h"
#include "einvoice/controller/tefaturaentegrator.h"
#include "einvoice/integrators/gib/tefaturaentegrasyon.h"
#include "einvoice/util/effolders.h"
#include "forms/gui/listgrid.h"
#include "park/gui/efaturamodulu.h"
#include "park/gui/faturascreens.h"
#include "tests/park/modalsupport.h"
#include "tests/park/parkfixture.h"
#include "tests/support/gibentegrasyonserver.h"

#include <QAction>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString methodKey = u"EFatura Calisma Yontemi (0=Yok,1=Entegrator,2=Portal,3=DirekEnt)"_s;
const QString kTargetNs = u"http://efatura.dalgapark.example/"_s;
const QString kAccessCode = u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"_s;

/// The names of the actions on the e-invoice bar, in their order.
QStringList barActions(QToolBar *bar)
{
    QStringList names;
    for (QAction *a : bar->actions())
        if (!a->isSeparator() && !a->objectName().isEmpty())
            names << a->objectName();
    return names;
}

/// The invoice screen of a logged-in user with every right, on the park tables, with the
/// company row and two branches.
struct Screen
{
    vp::test::ParkFixture &px;
    std::unique_ptr<TFPFatura> form;

    explicit Screen(vp::test::ParkFixture &fixture, bool fromLibrary)
        : px(fixture)
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"TEST"_s;
        vp::loginState().userIdText = u"12"_s;
        vp::loginState().userId = 12;
        vp::loginState().rightLevel = 7;
        ClearRightsCache();
        TFSDM &sdm = px.sdm();
        for (const vp::TableDef &t : { vp::tables::userd(), vp::tables::formlar(),
                 vp::tables::subeler(), vp::tables::otel() })
            vp::ensureTable(sdm.DB, t);
        px.exec(u"DELETE FROM OTEL"_s);
        px.exec(
            u"INSERT INTO OTEL (OTEL, VDNO, EFATURA_SUBEDENOKU) VALUES ('Park', '1234567890', 0)"_s);
        px.exec(
            u"INSERT INTO SUBELER (SUBEID, SUBEADI, SUBEVDNO) VALUES (5, 'Plaj', '5555555555')"_s);
        px.exec(u"INSERT INTO SUBELER (SUBEID, SUBEADI, SUBEVDNO) VALUES (3, 'Merkez', '')"_s);
        sdm.tSube.setCommandText(u"SELECT * FROM SUBELER ORDER BY SUBEID"_s);
        sdm.startup.windowedForms = false;
        sdm.WriteConfigValue(
            u"EFatura"_s, u"E-Fatura Dll den Yuklensin"_s, fromLibrary ? u"1"_s : u"0"_s);
        FDM = px.dm.get();
        form = std::make_unique<TFPFatura>(sdm, nullptr);
    }
    ~Screen()
    {
        form.reset();
        px.sdm().WriteConfigValue(u"EFatura"_s, methodKey, u"0"_s);
        px.sdm().ClearConfigCache();
        vp::park::ReadEInvoiceWorkingMethod(px.sdm());
        FDM = nullptr;
    }
    void setMethod(const QString &method)
    {
        px.sdm().WriteConfigValue(u"EFatura"_s, methodKey, method);
        px.sdm().ClearConfigCache();
    }
    QObject *attach()
    {
        px.messages().clear();
        form->findChild<QAction *>(u"BtnEFaturaAktif"_s)->trigger();
        return form->eFaturaEntegrator();
    }
    QToolBar *bar() { return form->findChild<QToolBar *>(u"BMBarEfatura"_s); }
};

} // namespace

class TstGuiEFaturaModulu : public QObject
{
    Q_OBJECT

private slots:
    void attach_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("fromLibrary");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "linked") << false;
            vp::test::newEngineRow(e, "plug-in") << true;
        }
    }
    // Working methods 0 and 2 attach nothing; 1 and 3 attach the controller, reached by its
    // properties' names: the user, the branch ("-1", or the first branch with its chooser when
    // each branch is its own company), the registered-user answer without an adapter, and the
    // commands that are not built yet saying so. The screen frees it when it closes.
    void attach()
    {
        QFETCH(QString, engine);
        QFETCH(bool, fromLibrary);
        VP_PARK_FIXTURE(px, engine);
        Screen s(px, fromLibrary);
        QVERIFY(s.bar() && !s.bar()->isVisibleTo(s.form.get()));
        for (const QString &method : { u"0"_s, u"2"_s }) {
            s.setMethod(method);
            QVERIFY(!s.attach());
            QVERIFY(px.messages().isEmpty());
            QVERIFY(!s.bar()->isVisibleTo(s.form.get()));
        }

        s.setMethod(u"3"_s);
        QPointer<QObject> c = s.attach();
        QVERIFY2(c, qPrintable(px.messages().join(u'\n')));
        QVERIFY(s.bar()->isVisibleTo(s.form.get()));
        // The actions the default settings enable, on the bar in their order; without an
        // adapter the ones that need it are disabled.
        QCOMPARE(barActions(s.bar()),
            (QStringList { u"AGonder"_s, u"ASorgula"_s, u"AEFatNoVer"_s, u"AEFirma"_s,
                u"AEFBakim"_s, u"AEFSayacBakim"_s, u"AEFSayacBakimArsiv"_s }));
        auto *send = s.form->findChild<QAction *>(u"AGonder"_s);
        QVERIFY(send && !send->isEnabled());
        QCOMPARE(send->text(), u"E-Fatura Gönder"_s);
        QVERIFY(!s.form->findChild<QAction *>(u"AEFBakim"_s)->isEnabled());
        QCOMPARE(s.form->findChild<QAction *>(u"AEFatNoVer"_s)->property("ImageIndex").toInt(), 97);
        // The plug-in's controller is its own build of the class: only the names reach it.
        QCOMPARE(qobject_cast<EfPublishedController *>(c.data()) == nullptr, fromLibrary);
        QCOMPARE(c->property("AktifUserID").toString(), u"12"_s);
        QCOMPARE(c->property("AktifSubeID").toString(), u"-1"_s);
        QVERIFY(!c->property("OnSubeSectir").value<QObject *>());
        QCOMPARE(c->property("OnAksiyonOlustur").value<QObject *>(), vp::gui::eInvoiceHandle());
        QCOMPARE(
            c->property("SatisGrid").value<QObject *>(), s.form->findChild<QObject *>(u"DBG"_s));
        QCOMPARE(c->property("EntegratorAdi").toString(), QString());
        QVERIFY(c->setProperty("KayitliKullaniciMi", u"1234567890"_s));
        QCOMPARE(c->property("KayitliKullaniciMi").toString(), u"False"_s);
        px.messages().clear();
        QVERIFY(c->setProperty("FaturaGonder", u"1"_s));
        QVERIFY(c->setProperty("Sorgula", u"1"_s));
        // Nothing is selected: each says so and nothing is sent.
        QCOMPARE(px.messages(),
            (QStringList {
                u"Gönderilecek fatura seçilmemiş."_s, u"Sorgulanacak fatura seçilmemiş."_s }));

        // The print of an e-invoice asks the attached controller for its preview.
        vp::park::Fatura f = s.form->faturalar().yeniFatura();
        f.UNVANI = u"Ali Veli"_s;
        vp::park::FaturaSatiri l;
        l.TUTAR = 10;
        l.KDV = 20;
        f.satirlar << l;
        QVERIFY(s.form->faturalar().kaydet(f));
        px.exec(u"UPDATE OTEL_FATURA SET EFATURADURUM=1, EDEVLETDURUM=1"_s);
        const int fatId = px.count(u"SELECT MAX(FATID) FROM OTEL_FATURA"_s);
        VP_VERIFY_SQL(s.form->OpenList());
        s.form->tDBG.setCurrentRow(0);
        px.messages().clear();
        s.form->AYazdirExecute();
        QCOMPARE(c->property("FaturaOnizle").toInt(), fatId);
        // The invoice is read; with no integrator set up it is not shown.
        QCOMPARE(px.messages(), QStringList { u"Entegratör ayarlarınızı kontrol ediniz!"_s });

        // Each branch its own company: the first branch, and the chooser as the handler.
        px.exec(u"UPDATE OTEL SET EFATURA_SUBEDENOKU = 1"_s);
        s.setMethod(u"1"_s);
        QPointer<QObject> again = s.attach();
        QVERIFY(again);
        QVERIFY(!c);
        QCOMPARE(again->property("AktifSubeID").toString(), u"3"_s);
        QCOMPARE(again->property("OnSubeSectir").value<QObject *>(), vp::gui::eInvoiceHandle());
        // Only branch 5 has a tax number: it is chosen without asking.
        QCOMPARE(vp::gui::eInvoiceHandle()->SubeSectir(u"-999"_s), u"5"_s);
        if (auto *linked = qobject_cast<EfPublishedController *>(again.data())) {
            QCOMPARE(linked->askBranch(), u"5"_s);
            // No branch with a tax number: nothing chosen, and the running command stops.
            px.exec(u"UPDATE SUBELER SET SUBEVDNO = NULL"_s);
            TDDSet::ReopenDataSet(px.sdm().tSube);
            QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, linked->askBranch());
        }

        s.form.reset();
        QVERIFY(!again);
    }

    // The accounting host: the invoice kind by the form's class (a setting with that default),
    // the grid as both lists, the main connection's branch and the branch chooser.
    void accountingHost_data() { vp::test::engineRows("accounting host"); }
    void accountingHost()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        Screen s(px, false);
        s.setMethod(u"1"_s);
        QWidget form;
        auto *bar = new QToolBar(&form);
        bar->setObjectName(u"BMBarEfatura"_s);
        bar->hide();
        auto *grid = new QObject(&form);
        grid->setObjectName(u"cxStdGrid"_s);
        px.sdm().DB.eSUBEID = u"7"_s;
        const auto noBranch = qScopeGuard([&] { px.sdm().DB.eSUBEID.clear(); });
        QObject *c = nullptr;
        vp::gui::AttachEInvoiceToForm(px.sdm(), u"KVSV4"_s, c, &form);
        QVERIFY2(c, qPrintable(px.messages().join(u'\n')));
        const std::unique_ptr<QObject> owned(c);
        QVERIFY(bar->isVisibleTo(&form));
        QCOMPARE(c->property("FisTurID").toString(), u"Hizmet"_s);
        QCOMPARE(px.sdm().ReadConfigValue(u"EFaturaEnt"_s,
                     u"Fatura Alirken Kullanilacak Varsayilan Fatura Turu (Stok/Hizmet)"_s, {}),
            u"Hizmet"_s);
        QCOMPARE(c->property("AlisGrid").value<QObject *>(), grid);
        QCOMPARE(c->property("SatisGrid").value<QObject *>(), grid);
        QCOMPARE(c->property("AktifUserID").toString(), u"12"_s);
        QCOMPARE(c->property("AktifSubeID").toString(), u"7"_s);
        QCOMPARE(c->property("OnSubeSectir").value<QObject *>(), vp::gui::eInvoiceHandle());
    }

    // Two screens, one with the linked-in controller and one with the plug-in's: each module
    // keeps a connection of its own, and closing one screen leaves the other's open.
    void bothModules_data() { vp::test::engineRows("both modules"); }
    void bothModules()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        Screen s(px, false);
        s.setMethod(u"1"_s);
        QVERIFY(s.attach());
        const auto moduleConnections = [] {
            QStringList names = QSqlDatabase::connectionNames();
            names.removeIf([](const QString &n) { return !n.startsWith(u"efatura"_s); });
            return names;
        };
        const QStringList linked = moduleConnections();
        QCOMPARE(linked.size(), 1);
        px.sdm().WriteConfigValue(u"EFatura"_s, u"E-Fatura Dll den Yuklensin"_s, u"1"_s);
        auto other = std::make_unique<TFPFatura>(px.sdm(), nullptr);
        other->findChild<QAction *>(u"BtnEFaturaAktif"_s)->trigger();
        QVERIFY(other->eFaturaEntegrator());
        QCOMPARE(moduleConnections().size(), 2);
        other.reset();
        QCOMPARE(moduleConnections(), linked);
        QVERIFY(QSqlDatabase::database(linked.first(), false).isOpen());
    }

    // The plug-in library runs only from the program's folder: a copy elsewhere and a link in
    // the program's folder to that copy are refused.
    void pluginFolder_data() { vp::test::engineRows("plug-in folder"); }
    void pluginFolder()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        vp::gui::TEFaturaHandle handle(px.sdm());
        const QString installed = vp::gui::eInvoicePluginFile();
        QVERIFY2(QFile::exists(installed), qPrintable(installed));
        // The folder is checked before anything is loaded: a file of that name will do.
        QTemporaryDir elsewhere;
        const QString copy = elsewhere.filePath(u"EFaturaEntModul.so"_s);
        QFile other(copy);
        QVERIFY(other.open(QIODevice::WriteOnly)
            && other.write("\x7f"
                           "ELF")
                == 4);
        other.close();
        const QString link = QFileInfo(installed).absolutePath()
            + u"/EFaturaEntModul-%1.so"_s.arg(QCoreApplication::applicationPid());
        QVERIFY(QFile::link(copy, link));
        const auto removeLink = qScopeGuard([&] { QFile::remove(link); });
        for (const QString &path : { copy, link }) {
            QString why;
            QVERIFY(!handle.loadLibrary(path, &why));
            QCOMPARE(why, u"E-Fatura modülü yalnızca program klasöründen yüklenir: "_s + path);
            QVERIFY(!handle.libraryLoaded());
        }
        QString why;
        QVERIFY(handle.loadLibrary(installed, &why));
        QVERIFY(why.isEmpty());
        QVERIFY(handle.libraryFactory());
    }

    // The toolbar handler: a new action goes on the e-invoice bar at its position with its
    // picture index; one the form placed itself as "btn" + the name keeps its caption and gives
    // its place to the action.
    void toolbarHandler_data() { vp::test::engineRows("toolbar"); }
    void toolbarHandler()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        Screen s(px, false);
        QToolBar *bar = s.bar();
        auto *placed = new QAction(u"Durumları Sor"_s, s.form.get());
        placed->setObjectName(u"btnASorgula"_s);
        bar->insertAction(bar->actions().value(0), placed);
        s.setMethod(u"1"_s);
        QVERIFY(s.attach());
        vp::gui::TEFaturaHandle *h = vp::gui::eInvoiceHandle();
        const int before = int(bar->actions().size());

        auto *send = new QAction(u"Gönder"_s, s.form.get());
        send->setObjectName(u"AGonder"_s);
        h->AksiyonOlustur(send, 1, true, false, {});
        QCOMPARE(bar->actions().size(), before + 2);
        QCOMPARE(bar->actions().indexOf(send), 2);
        QVERIFY(bar->actions().at(1)->isSeparator());
        QCOMPARE(bar->widgetForAction(send)->objectName(), u"btnAGonder"_s);
        QCOMPARE(send->property("ImageIndex").toInt(), 95);
        QCOMPARE(send->toolTip(), u"Gönder"_s);

        // The controller's query action took the pre-placed button's caption and place.
        auto *query = s.form->findChild<QAction *>(u"ASorgula"_s);
        QVERIFY(query);
        QCOMPARE(query->text(), u"Durumları Sor"_s);
        QCOMPARE(bar->actions().indexOf(query), 3);
        QVERIFY(!bar->actions().contains(placed));
    }

    // A park invoice sent from the screen's e-invoice bar through the GİB integration service's
    // stand-in: the send action waits for a selection, numbers and sends the selected invoice,
    // writes its row back and leaves the list read again with the invoice still selected.
    void sendFromBar_data() { vp::test::engineRows("send from bar"); }
    void sendFromBar()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        QTemporaryDir folder;
        vp::setEfProgramFolder(folder.path());
        vp::setEfSecretKeyFile(folder.filePath(u"efatura.key"_s));
        const auto resetFolder = qScopeGuard([] { vp::setEfProgramFolder(QString()); });
        vp::test::GibEntegrasyonServer server(
            kTargetNs, TEFaturaEntegrasyon::gibNamespaceDefault(), kAccessCode);
        QVERIFY(server.start());
        Screen s(px, false);
        s.setMethod(u"1"_s);
        auto *c = qobject_cast<EfPublishedController *>(s.attach());
        QVERIFY2(c, qPrintable(px.messages().join(u'\n')));
        TEFaturaEntegrator &ctl = c->controller();
        // The module asks the system password (the counter correction) through this screen's
        // data module.
        QCOMPARE(vp::efHostDataModule(), &px.sdm());
        const QString sec = TEFaturaEntegrator::section();
        ctl.SetConfigValue(sec, u"Entegrator Kullaniliyor"_s, u"1"_s);
        ctl.SetConfigValue(sec, u"Entegrator Firmasi"_s, u"entegrasyon"_s);
        ctl.SetConfigValue(sec, u"Entegrator Wsdl Adresi"_s, server.wsdlUrl());
        ctl.SetConfigValue(sec, u"Baglanti timeout"_s, u"180000"_s);
        ctl.SetConfigValue(sec, TEFaturaEntegrasyon::erisimKoduKey(), kAccessCode);
        ctl.SetConfigValue(sec, TEFaturaEntegrasyon::hedefNamespaceKey(), kTargetNs);
        px.exec(u"UPDATE OTEL SET UNVAN = 'Dalga Su Parkı Turizm A.Ş.', ADRES = 'Sahil Cad. 12', "
                u"VD = 'Konak', IL = 'İzmir', ILCE = 'Konak', EFATURA_GONETIKET = "
                u"'urn:mail:defaultgb@dalgapark.example', EFATURA_PKUTUSU = "
                u"'urn:mail:defaultpk@dalgapark.example', EFATURA_PREFIKS = 'DLG'"_s);
        QVERIFY2(ctl.SetupIntegrator(true), qPrintable(px.messages().join(u'\n')));
        ctl.ApplyBranch(u"-1"_s);
        // The progress lines stay in the adapter, no dialog shows them.
        ctl.Entegrator()->ShowProgressDialog = false;

        vp::park::Fatura f = s.form->faturalar().yeniFatura();
        f.UNVANI = u"Ege Tur Seyahat Acentası Ltd. Şti."_s;
        vp::park::FaturaSatiri l;
        l.ACIKLAMA = u"Tam gün giriş"_s;
        l.TUTAR = 100;
        l.KDV = 20;
        f.satirlar << l;
        QVERIFY(s.form->faturalar().kaydet(f));
        const int fatId = px.count(u"SELECT MAX(FATID) FROM OTEL_FATURA"_s);
        px.exec(
            u"UPDATE OTEL_FATURA SET EFATURADURUM = 1, EDEVLETDURUM = 1, EFATTURU = 1, SUBEID = 0, "
            u"VDNO = '9876543210', VD = 'Karşıyaka', ADRES1 = 'Cumhuriyet Bulvarı No: 7', "
            u"ADRES3 = 'Konak/İzmir', EMAIL = 'muhasebe@egetur.example', "
            u"EFATURA_PKUTUSU = 'urn:mail:defaultpk@egetur.example'"_s);
        VP_VERIFY_SQL(s.form->OpenList());

        // No invoice selected: the send and the query are disabled; the others keep theirs.
        auto *send = s.form->findChild<QAction *>(u"AGonder"_s);
        auto *query = s.form->findChild<QAction *>(u"ASorgula"_s);
        QVERIFY(send && query);
        s.form->DBG->clearSelectedRows();
        QVERIFY(!send->isEnabled());
        QVERIFY(!query->isEnabled());
        QVERIFY(!c->property("AksiyonHazirla").isNull());
        QVERIFY(c->setProperty("AksiyonHazirla", u"1"_s));
        QVERIFY(s.form->findChild<QAction *>(u"AEFBakim"_s)->isEnabled());
        QCOMPARE(s.form->findChildren<QAction *>(u"AGonder"_s).size(), 1);

        // The query wants a list that can take the focus: the screen is shown.
        s.form->show();
        s.form->DBG->selectAllRows();
        QCOMPARE(vp::efSelectedIds(s.form->DBG), QList<int> { fatId });
        QVERIFY(send->isEnabled());
        QVERIFY(query->isEnabled());
        px.messages().clear();
        send->trigger();
        QVERIFY2(px.messages().isEmpty(), qPrintable(px.messages().join(u'\n')));
        const QList<vp::test::GibEntegrasyonServer::Received> got = server.received();
        QCOMPARE(got.size(), 1);
        QVERIFY2(got.last().refusal.isEmpty(), qPrintable(got.last().refusal));
        const QString year = QString::number(QDate::currentDate().year());
        const auto column = [&](const QString &name) {
            return px.sdm().DB.scalar(
                u"SELECT "_s + name + u" FROM OTEL_FATURA WHERE FATID = ?"_s, { fatId });
        };
        QCOMPARE(column(u"EFATNO"_s).toString(), u"DLG"_s + year + u"000000001"_s);
        QCOMPARE(column(u"EFATURA_ENTREFNO"_s).toString(), got.last().instanceIdentifier);
        // The invoice saved on the screen had no UUID: it got one for its send, and the status
        // query after the send finds it delivered, as a send from the engine's command does.
        const QString uuid = column(u"UUID"_s).toString();
        QCOMPARE(uuid.size(), 36);
        QCOMPARE(got.last().documentUuids, QStringList { uuid });
        QCOMPARE(column(u"EFATURADURUM"_s).toInt(), 3);
        // The list shows the row as written, still selected.
        QCOMPARE(vp::efSelectedIds(s.form->DBG), QList<int> { fatId });
        QCOMPARE(s.form->tDBG.fieldByName(u"EFATNO"_s).AsString(), column(u"EFATNO"_s).toString());

        // The published command sends the selection the same way, under the number and the
        // UUID it has; a delivered invoice is not sent again, one left waiting (as a refused
        // send leaves it) is.
        const QString number = column(u"EFATNO"_s).toString();
        QVERIFY(c->setProperty("FaturaGonder", u"1"_s));
        QVERIFY2(px.messages().isEmpty(), qPrintable(px.messages().join(u'\n')));
        QCOMPARE(server.received().size(), 1);
        px.exec(u"UPDATE OTEL_FATURA SET EFATURADURUM = 1"_s);
        QVERIFY(c->setProperty("FaturaGonder", u"1"_s));
        QVERIFY2(px.messages().isEmpty(), qPrintable(px.messages().join(u'\n')));
        QCOMPARE(server.received().size(), 2);
        QCOMPARE(server.received().last().documentUuids, QStringList { uuid });
        QCOMPARE(column(u"EFATNO"_s).toString(), number);
    }
};

QTEST_MAIN(TstGuiEFaturaModulu)
#include "tst_gui_efaturamodulu.moc"
