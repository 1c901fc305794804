// Park invoices written by several desks at once, each its own program on the shared database:
// every invoice gets a number of its own and all its lines, none waits in vain, none is lost.
#include "core/loginstate.h"
#include "park/parkfatura.h"
#include "tests/park/parkfixture.h"

#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

#include <cstdio>
#include <set>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

constexpr int Desks = 4;
constexpr int InvoicesPerDesk = 8;

/// The database names of a test database as "NAME=target;...", for a desk's program.
QString namesText(const vp::sql::DatabaseNames &names)
{
    QStringList parts;
    for (auto it = names.targets.cbegin(); it != names.targets.cend(); ++it)
        parts << it.key() + u'=' + it.value();
    return parts.join(u';');
}

/// One desk: a module on the connection file of the data folder, writing its invoices.
int runDesk()
{
    const int desk = qEnvironmentVariableIntValue("VP_INVOICE_DESK");
    vp::setThisProgramIdentity();
    vp::setDataFolder(qEnvironmentVariable("VP_DESK_DATA"));
    vp::loginState().userCode = u"KASA%1"_s.arg(desk);
    vp::loginState().userId = desk;
    vp::test::ScriptedInteraction ui;
    TFSDM sdm(ui);
    vp::sql::DatabaseNames names;
    for (const QString &pair :
        qEnvironmentVariable("VP_DESK_NAMES").split(u';', Qt::SkipEmptyParts))
        names.targets.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    sdm.setDatabaseNames(names);
    try {
        sdm.DB.ensureOpen();
        dmState().reset();
        TFDM dm(sdm);
        if (qEnvironmentVariableIsSet("VP_POS_BILL")) {
            // Every desk invoices the same prepaid bill under an id of its own.
            vp::park::ParkFaturalari screen(dm);
            const bool made = screen.SPFO4_POS_ADISYON_FATURAKES(
                qEnvironmentVariableIntValue("VP_POS_BILL"), 100 + desk);
            std::printf("%d\n", made ? 1 : 0);
            return 0;
        }
        if (qEnvironmentVariableIsSet("VP_INVOICE_SCREEN")) {
            // Typed on the invoice screen: the number of a new record and its save.
            vp::park::ParkFaturalari screen(dm);
            for (int i = 0; i < InvoicesPerDesk; ++i) {
                vp::park::Fatura f = screen.yeniFatura();
                f.UNVANI = u"Masa %1"_s.arg(desk);
                vp::park::FaturaSatiri l;
                l.TUTAR = 25;
                l.KDV = 20;
                f.satirlar << l;
                if (!screen.kaydet(f))
                    return 1;
            }
            return 0;
        }
        for (int i = 0; i < InvoicesPerDesk; ++i) {
            dm.writeInvoice({ u"Masa %1"_s.arg(desk) },
                { { u"Giris"_s, u"71"_s, 18, 10 }, { u"Park"_s, u"72"_s, 18, 20 } });
        }
    } catch (const vp::sql::SqlError &e) {
        qWarning("%s", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        qWarning("%s", e.what());
        return 1;
    } catch (...) {
        qWarning("desk %d stopped", desk);
        return 1;
    }
    return 0;
}

} // namespace

class TstInvoiceDesks : public QObject
{
    Q_OBJECT

    /// Starts the desks on the fixture's database and waits until each ended well.
    static void runDesks(
        vp::test::ParkFixture &px, bool screen, int posBill = 0, QStringList *outputs = nullptr)
    {
        std::vector<std::unique_ptr<QProcess>> desks;
        for (int d = 1; d <= Desks; ++d) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"VP_INVOICE_DESK"_s, QString::number(d));
            env.insert(u"VP_DESK_DATA"_s, px.core.dataDir.path());
            env.insert(u"VP_DESK_NAMES"_s, namesText(px.core.db->settings().names));
            if (screen)
                env.insert(u"VP_INVOICE_SCREEN"_s, u"1"_s);
            if (posBill)
                env.insert(u"VP_POS_BILL"_s, QString::number(posBill));
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(), {});
            desks.push_back(std::move(p));
        }
        for (auto &p : desks) {
            QVERIFY(p->waitForFinished(300000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
            if (outputs)
                *outputs << QString::fromLatin1(p->readAllStandardOutput()).trimmed();
        }
    }

private slots:
    // Desks that invoice one prepaid POS bill at once: one invoice is made, with every posting
    // of the bill on it; the other desks write nothing.
    void posBillDesks_data() { vp::test::engineRows("pos bill desks"); }
    void posBillDesks()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        VP_VERIFY_SQL(vp::park::ensureParkInvoiceObjects(px.sdm()));
        px.exec(u"INSERT INTO GELIRGRUP (KODU, ADI, KDV) VALUES ('YI', 'Yiyecek', 8)"_s);
        px.exec(u"INSERT INTO DEPART (KODU, ADI, TUR) VALUES ('30', 'Bar', 'B')"_s);
        px.exec(u"INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('Arkaburo Fatura No', 1)"_s);
        const QString day = px.day(px.sdm().ProgramDate());
        px.exec(
            u"INSERT INTO FISARSIV (FISCOUNTER, TARIH, ONAKIT) VALUES (31, "_s + day + u", 50)"_s);
        for (int i = 1; i <= 3; ++i)
            px.exec(u"INSERT INTO FOLYOISL (COUNTER, ADISYON, DEPT, GELIRGRUBU, BORC, TARIH) "_s
                    u"VALUES (%1, 31, '30', 'YI', 10.8, "_s.arg(i)
                + day + u')');
        for (const auto &[section, key, value] :
            { std::tuple { u"TransLog"_s, u"Transaction Log Aktif"_s, u"0"_s },
                { u"Fatura"_s, u"Faturada Acenta ve Onburo Ayni No Kullan"_s, u"0"_s } })
            px.sdm().ReadConfigValue(section, key, value);
        QStringList outputs;
        runDesks(px, false, 31, &outputs);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(outputs.count(u"1"_s), 1);
        QCOMPARE(outputs.count(u"0"_s), Desks - 1);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA"_s), 1);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM FOLYOISL F INNER JOIN OTEL_FATURA O "_s
                          u"ON O.FATID = F.FATID"_s),
            3);
        QCOMPARE(px.value(u"SELECT GTOPLAM FROM OTEL_FATURA"_s).toDouble(), 32.4);
    }

    // Invoices typed on the screen at several desks at once: each takes a number of its own
    // from the screen's counter, whatever the letter case of its stored name.
    void screenDesksAtOnce_data() { vp::test::engineRows("screen desks"); }
    void screenDesksAtOnce()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        px.exec(u"INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('ArkaBuro Fatura No', 1)"_s);
        px.exec(u"INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('OTEL_FATURA', 1)"_s);
        px.sdm().ProgramDate();
        for (const auto &[section, key, value] :
            { std::tuple { u"TransLog"_s, u"Transaction Log Aktif"_s, u"0"_s },
                { u"Fatura"_s, u"Faturada Acenta ve Onburo Ayni No Kullan"_s, u"0"_s } })
            px.sdm().ReadConfigValue(section, key, value);
        runDesks(px, true);
        if (QTest::currentTestFailed())
            return;
        constexpr int Invoices = Desks * InvoicesPerDesk;
        std::set<int> numbers;
        QSqlQuery q = px.sdm().DB.query(u"SELECT FATNO FROM OTEL_FATURA"_s);
        while (q.next())
            numbers.insert(q.value(0).toInt());
        QCOMPARE(int(numbers.size()), Invoices);
        QCOMPARE(*numbers.begin(), 1);
        QCOMPARE(*numbers.rbegin(), Invoices);
        QCOMPARE(
            px.count(
                u"SELECT COUNT(*) FROM SAYACLAR WHERE UPPER(TABLENAME)='ARKABURO FATURA NO'"_s),
            1);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA WHERE GTOPLAM<>30"_s), 0);
    }

    void desksAtOnce_data() { vp::test::engineRows("desks"); }
    void desksAtOnce()
    {
        QFETCH(QString, engine);
        VP_PARK_FIXTURE(px, engine);
        px.exec(u"INSERT INTO DEPART (KODU, ADI, STDGELIRGRUBU) VALUES ('71', 'Giris', 'GR')"_s);
        px.exec(u"INSERT INTO DEPART (KODU, ADI, STDGELIRGRUBU) VALUES ('72', 'Park', 'PR')"_s);
        // The counters exist, as on a database in use, so that every desk meets them at once.
        px.exec(u"INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('Aqua Fatura No', 1)"_s);
        px.exec(u"INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('OTEL_FATURA', 1)"_s);
        // The program date and the settings the desks read are there too, as on a database in
        // use, so that the desks meet on the invoice only.
        px.sdm().ProgramDate();
        px.sdm().ReadConfigValue(u"TransLog"_s, u"Transaction Log Aktif"_s, u"0"_s);

        std::vector<std::unique_ptr<QProcess>> desks;
        for (int d = 1; d <= Desks; ++d) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"VP_INVOICE_DESK"_s, QString::number(d));
            env.insert(u"VP_DESK_DATA"_s, px.core.dataDir.path());
            env.insert(u"VP_DESK_NAMES"_s, namesText(px.core.db->settings().names));
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(), {});
            desks.push_back(std::move(p));
        }
        for (auto &p : desks) {
            QVERIFY(p->waitForFinished(300000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }

        constexpr int Invoices = Desks * InvoicesPerDesk;
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA"_s), Invoices);
        std::set<int> numbers;
        QSqlQuery q = px.sdm().DB.query(u"SELECT FATNO FROM OTEL_FATURA"_s);
        while (q.next())
            numbers.insert(q.value(0).toInt());
        QCOMPARE(int(numbers.size()), Invoices);
        QCOMPARE(*numbers.begin(), 1);
        QCOMPARE(*numbers.rbegin(), Invoices);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATISL"_s), 2 * Invoices);
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM OTEL_FATURA F WHERE (SELECT COUNT(*) FROM "_s
                          u"OTEL_FATISL L WHERE L.FATID=F.FATID)<>2 OR GTOPLAM<>30"_s),
            0);
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("VP_INVOICE_DESK"))
        return runDesk();
    TstInvoiceDesks test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_invoicedesks.moc"
