// The registered e-invoice users' list: its refreshes from the maker's web service (a stand-in on
// 127.0.0.1) and from the revenue administration's list file, and its opening from the invoice
// list; on SQLite and PostgreSQL.
#include "core/formrights.h"
#include "core/loginstate.h"
#include "core/setupdatabase.h"
#include "einvoice/integrators/cybersoft/tefaturacybersoft.h"
#include "park/gui/efaturafirmascreens.h"
#include "park/gui/faturascreens.h"
#include "tests/park/efaturafirmasupport.h"
#include "tests/park/modalsupport.h"
#include "tests/park/parkfixture.h"
#include "tests/support/cybersoftserver.h"
#include "tests/support/nemraservisserver.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using vp::test::engineRows;
using vp::test::NemraServisServer;

namespace {

struct Screen
{
    explicit Screen(TFSDM &sdm)
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"TEST"_s;
        vp::loginState().rightLevel = 7;
        ClearRightsCache();
        vp::ensureTable(sdm.DB, vp::tables::userd());
        vp::ensureTable(sdm.DB, vp::tables::formlar());
        vp::ensureTable(sdm.DBSetup, vp::tables::setup::efaturaFirma());
        sdm.startup.windowedForms = false;
        sdm.Settings.ProgramDateFromTable = false;
    }
    ~Screen()
    {
        vp::loginState().reset();
        ClearRightsCache();
    }
};

QStringList rows(TFSDM &sdm)
{
    QStringList out;
    QSqlQuery q = sdm.DBSetup.query(
        u"SELECT VDNO,KODU,KAYITTARIHI FROM EFATURA_FIRMA ORDER BY VDNO,KODU"_s);
    while (q.next())
        out << q.value(0).toString() + u'|' + q.value(1).toString() + u'|'
                + q.value(2).toDate().toString(Qt::ISODate);
    return out;
}

QString day(int fromToday) { return QDate::currentDate().addDays(fromToday).toString(Qt::ISODate); }

} // namespace

class TstGuiEFaturaFirma : public QObject
{
    Q_OBJECT

    NemraServisServer m_server;

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        const QDate today = QDate::currentDate();
        m_server.setFirmalar({
            { u"1111111111"_s, u"Alfa"_s, u"urn:mail:alfa"_s, u"ozel"_s,
                QDateTime(today.addDays(-40), QTime(9, 0)) },
            { u"2222222222"_s, u"Beta"_s, u"urn:mail:beta"_s, u"ozel"_s,
                QDateTime(today.addDays(-15), QTime(23, 0)) },
            { u"3333333333"_s, u"Gama"_s, u"urn:mail:gama"_s, u"kamu"_s,
                QDateTime(today.addDays(-2), QTime(8, 30)) },
        });
    }

    // The full download replaces every row, also those of a list file; the dated one reloads
    // what was registered in the last fifteen days; a fault of the service changes nothing and
    // is shown.
    void fromService_data() { engineRows("service"); }
    void fromService()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        TFSDM &sdm = px.sdm();
        Screen screen(sdm);
        vp::park::replaceFirmalar(sdm.DBSetup,
            { { u"9999999999"_s, u"urn:mail:xml"_s, u"Dosyadan"_s, u"OZEL"_s,
                QDate(2020, 1, 1) } });
        TFEFaturaFirma form(sdm, nullptr);
        form.show();
        // Hidden (a hidden action takes no shortcut); the command itself runs (fromIntegrator).
        QVERIFY(!form.MTest->isVisible());

        // Without the service's address nothing is asked.
        form.MTumu->trigger();
        QCOMPARE(px.messages().last(), u"Nemra web servis adresi tanımlı değil."_s);
        const int callsBefore = int(m_server.calls().size());
        QCOMPARE(rows(sdm).size(), 1);

        sdm.WriteConfigValue(u"Nemra Servis"_s, u"Adres"_s, m_server.url());
        form.MTumu->trigger();
        QCOMPARE(m_server.calls().size(), callsBefore + 1);
        QCOMPARE(rows(sdm),
            QStringList({ u"1111111111|urn:mail:alfa|"_s + day(-40),
                u"2222222222|urn:mail:beta|"_s + day(-15),
                u"3333333333|urn:mail:gama|"_s + day(-2) }));
        QCOMPARE(form.tDBG.recordCount(), 3);
        QCOMPARE(form.progressForm()->shown.first(), u"Nemra Web Servise Bağlanılıyor "_s);
        QCOMPARE(form.progressForm()->LDurum->text(), u"Bitti."_s);

        // The dated download: the rows registered since fifteen days ago are reloaded.
        sdm.DBSetup.execute(u"UPDATE EFATURA_FIRMA SET KODU='eski'"_s);
        form.MTarihli->trigger();
        QCOMPARE(m_server.calls().last(), u"GetEFaturaFirmaTarihli "_s + day(-15));
        QCOMPARE(rows(sdm),
            QStringList(
                { u"1111111111|eski|"_s + day(-40), u"2222222222|urn:mail:beta|"_s + day(-15),
                    u"3333333333|urn:mail:gama|"_s + day(-2) }));

        const QStringList before = rows(sdm);
        m_server.setFault(u"Sunucu meşgul"_s);
        const auto noFault = qScopeGuard([this] { m_server.setFault({}); });
        form.MTumu->trigger();
        QVERIFY2(
            px.messages().last().contains(u"Sunucu meşgul"_s), qPrintable(px.messages().last()));
        QCOMPARE(rows(sdm), before);
        form.close();
    }

    // The hidden "Test" command: every user registered with the integrator since 01.01.1990
    // replaces the rows, through the integrator's adapter with the account of the settings; a
    // failed call changes nothing and is shown; without an account nothing is asked.
    void fromIntegrator_data() { engineRows("integrator"); }
    void fromIntegrator()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        TFSDM &sdm = px.sdm();
        Screen screen(sdm);
        vp::test::CyberSoftServer integrator(TEFaturaCyberSoft::connectorNamespaceDefault(),
            TEFaturaCyberSoft::earsivNamespaceDefault(), u"1234567890"_s, u"Firma2024"_s, QString(),
            QString());
        QVERIFY(integrator.start());
        integrator.setUsers(
            { { u"urn:mail:alfa"_s, u"20150301"_s, u"Alfa"_s, u"1111111111"_s, false },
                { u"urn:mail:kurum"_s, u"20200102103000"_s, u"Kurum"_s, u"4444444444"_s, true } });
        vp::park::replaceFirmalar(sdm.DBSetup,
            { { u"9999999999"_s, u"urn:mail:xml"_s, u"Dosyadan"_s, u"OZEL"_s,
                QDate(2020, 1, 1) } });
        TFEFaturaFirma form(sdm, nullptr);
        form.show();

        form.MTest->trigger();
        QVERIFY2(px.messages().last().contains(u"hesap tanımlı değil"_s),
            qPrintable(px.messages().last()));
        QVERIFY(integrator.calls().isEmpty());

        const QString section = u"EFaturaEnt"_s;
        sdm.WriteConfigValue(
            section, u"Kayitli Kullanici Wsdl Adresi"_s, integrator.connectorWsdlUrl());
        sdm.WriteConfigValue(section, u"Kayitli Kullanici VKN"_s, u"1234567890"_s);
        sdm.WriteConfigValue(section, u"Kayitli Kullanici Parola"_s, u"Firma2024"_s);
        form.MTest->trigger();
        QCOMPARE(integrator.calls().size(), 1);
        const vp::test::CyberSoftServer::Call call = integrator.calls().first();
        QVERIFY2(call.refusal.isEmpty(), qPrintable(call.refusal));
        QCOMPARE(call.operation, u"eFaturaKayitliKullaniciListele"_s);
        QCOMPARE(call.value(u"kayitZamani"_s), u"01011990"_s);
        QCOMPARE(call.userName, u"1234567890"_s);
        QCOMPARE(rows(sdm),
            QStringList({ u"1111111111|urn:mail:alfa|2015-03-01"_s,
                u"4444444444|urn:mail:kurum|2020-01-02"_s }));
        QSqlQuery q = sdm.DBSetup.query(u"SELECT TIPI FROM EFATURA_FIRMA ORDER BY VDNO"_s);
        QStringList kinds;
        while (q.next())
            kinds << q.value(0).toString();
        QCOMPARE(kinds, QStringList({ u"ozel"_s, u"kamu"_s }));
        QCOMPARE(form.tDBG.recordCount(), 2);

        const QStringList before = rows(sdm);
        integrator.setMode(u"eFaturaKayitliKullaniciListele"_s,
            vp::test::CyberSoftServer::Mode::Fault, u"Servis bakımda"_s);
        form.MTest->trigger();
        QVERIFY2(
            px.messages().last().contains(u"Servis bakımda"_s), qPrintable(px.messages().last()));
        QCOMPARE(rows(sdm), before);
        form.close();
    }

    // The list file chosen in the open dialog is loaded through the transformation beside it;
    // a cancelled dialog does nothing.
    void fromFile_data() { engineRows("file"); }
    void fromFile()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        TFSDM &sdm = px.sdm();
        Screen screen(sdm);
        QTemporaryDir dir;
        const QString list = dir.filePath(u"kullanicilar.xml"_s);
        vp::test::writeFile(list, vp::test::userListXml(vp::test::manyUsers(60)));
        vp::test::writeFile(dir.filePath(u"Firmalar.xtr"_s), vp::test::firmalarXtr());
        TFEFaturaFirma form(sdm, nullptr);
        form.show();
        vp::test::Watchdog watchdog;

        vp::test::whenModal<QFileDialog>([](QFileDialog *d) { d->reject(); });
        form.MXml->trigger();
        QCOMPARE(rows(sdm).size(), 0);

        vp::test::whenModal<QFileDialog>([list](QFileDialog *d) {
            QCOMPARE(d->windowTitle(), u"GİB'den Alınan XML Dosyasını Seç"_s);
            // The folder first: a file of another folder is found only once the dialog's
            // model has moved there, which a busy machine may not have done yet.
            d->setDirectory(QFileInfo(list).absolutePath());
            d->selectFile(QFileInfo(list).fileName());
            static_cast<QDialog *>(d)->accept();
        });
        form.MXml->trigger();
        QVERIFY(!watchdog.fired);
        // Twenty users each with one, two and three invoice aliases.
        QCOMPARE(rows(sdm).size(), 120);
        QCOMPARE(form.tDBG.recordCount(), 120);
        QCOMPARE(form.progressForm()->LDurum->text(), u"Aktarım bitti..."_s);
        form.close();
    }

    // The invoice list's "E-Fatura Firmaları" opens the registered users' list.
    void fromInvoiceList()
    {
        VP_PARK_FIXTURE(px, u"sqlite"_s);
        TFSDM &sdm = px.sdm();
        Screen screen(sdm);
        FDM = px.dm.get();
        const auto noFdm = qScopeGuard([] { FDM = nullptr; });
        QStringList opened;
        sdm.setFormOpenHook([&](const QString &name, int, bool, const QString &) {
            opened << name;
            return 0;
        });
        TFPFatura form(sdm, nullptr);
        QAction *firmalar = form.findChild<QAction *>(u"BtnEFaturaFirmalari"_s);
        QVERIFY(firmalar);
        QCOMPARE(firmalar->text(), u"E-Fatura Firmaları"_s);
        firmalar->trigger();
        QCOMPARE(opened, QStringList { u"TFEFaturaFirma"_s });
    }
};

QTEST_MAIN(TstGuiEFaturaFirma)
#include "tst_gui_efaturafirma.moc"
