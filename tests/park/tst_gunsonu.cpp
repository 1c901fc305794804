// The end of day on SQLite and PostgreSQL: when a day may be closed, what closing it changes, a
// failure that leaves the day as it was, sixteen desks closing the day at once, and the archive
// of the day's prepared reports.
#include "park/gunsonu.h"
#include "tests/park/parkdaysupport.h"
#include "tests/park/parkdesks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

/// A report engine that writes the template's name into the prepared file and fails on the
/// template named `failOn`.
class FakeEngine : public vp::park::DayReportEngine
{
public:
    void prepare(const QString &templateFile) override
    {
        calls << u"prepare "_s + QFileInfo(templateFile).fileName();
        if (QFileInfo(templateFile).fileName() == failOn || failAll)
            throw std::runtime_error("template cannot be prepared");
        prepared = QFileInfo(templateFile).fileName();
    }
    void savePrepared(const QString &preparedFile) override
    {
        calls << u"save "_s + preparedFile;
        QFile f(preparedFile);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write");
        f.write(prepared.toUtf8());
    }
    void clear() override
    {
        calls << u"clear"_s;
        prepared.clear();
    }
    QStringList calls;
    QString prepared;
    QString failOn;
    bool failAll = false;
};

void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

/// The desks of these tests "close" the day, answering its question with yes.
QHash<QString, vp::test::DeskOperation> deskOperations()
{
    return { { u"close"_s, [](vp::test::Desk &d) {
                  d.ui.answers = { true };
                  d.report(u"result"_s, vp::park::CloseDay(*d.dm) ? u"closed"_s : u"refused"_s);
              } } };
}

} // namespace

class TstGunSonu : public QObject
{
    Q_OBJECT

private:
    static void engineRows(const char *name)
    {
        vp::test::addEngineColumn();
        for (const QString &e : vp::test::testEngines())
            vp::test::newEngineRow(e, name);
    }

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }
    void init()
    {
        vp::loginState().reset();
        vp::loginState().userCode = u"KASA1"_s;
        vp::loginState().userId = 12;
        vp::loginState().rightLevel = 7;
        vp::park::setDayReportEngineFactory({});
    }

    // A day that is not over, a refused question and a wrong operation password change nothing.
    void refused_data()
    {
        vp::test::addEngineColumn();
        QTest::addColumn<int>("daysBack");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("messages");
        const QString ask = u"Gün Kapatılacak, Emin misiniz?"_s;
        const QString early = u"Saat 24.00 dan önce Gün Kapatılamaz !"_s;
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "today")
                << 0 << true << QString() << QStringList({ ask, early });
            vp::test::newEngineRow(e, "tomorrow")
                << -1 << true << QString() << QStringList({ ask, early });
            vp::test::newEngineRow(e, "answered no")
                << 3 << false << QString() << QStringList({ ask });
            // The scripted screens never type a password: a set one is not matched.
            vp::test::newEngineRow(e, "password")
                << 3 << true << u"gizli"_s
                << QStringList({ ask, u"Bu İşlemi Yapmak İçin Yetkiniz Yok !"_s });
        }
    }
    void refused()
    {
        QFETCH(QString, engine);
        QFETCH(int, daysBack);
        QFETCH(bool, answer);
        QFETCH(QString, password);
        QFETCH(QStringList, messages);
        VP_PARK_DAY_FIXTURE(px, engine);
        const QDate day = QDate::currentDate().addDays(-daysBack);
        px.setStoredDate(day);
        px.exec(
            u"INSERT INTO RES (KNO, DURUM, ODANO, CITARIHI) VALUES (1, 'I', 'TKARTGUN', %1)"_s.arg(
                px.day(day)));
        if (!password.isEmpty())
            px.sdm().WriteConfigValue(u"Sistem"_s, u"ViroDora Kontrol"_s, password);
        px.core.ui.answers = { answer };
        bool closed = true;
        VP_VERIFY_SQL(closed = vp::park::CloseDay(*px.dm));
        QVERIFY(!closed);
        QCOMPARE(px.core.ui.messages, messages);
        QCOMPARE(px.sdm().ProgramDate(), day);
        QCOMPARE(px.rows(u"SELECT DURUM FROM RES"_s), QStringList({ u"I"_s }));
        QVERIFY(!px.dm->state().SonHazirlikTarihi.isValid());
    }

    // Three days behind: one close moves the date to today, closes the open daily folios (and
    // only those) and prepares today once.
    void closesDay_data() { engineRows("close"); }
    void closesDay()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        TFDM &dm = *px.dm;
        const QDate today = QDate::currentDate();
        const QDate old = today.addDays(-3);
        px.setStoredDate(old);
        VP_VERIFY_SQL(dm.GunlukHazirlik());
        const int oldFolio = dm.state().GunlukFolyoKno;
        px.exec(u"INSERT INTO RES (KNO, DURUM, ODANO, CITARIHI) VALUES (900, 'I', 'TKARTGUN', %1)"_s
                    .arg(px.day(old.addDays(-1))));
        px.exec(u"INSERT INTO RES (KNO, DURUM, ODANO, CITARIHI) VALUES (901, 'X', 'TKARTGUN', %1)"_s
                    .arg(px.day(old)));
        px.exec(u"INSERT INTO RES (KNO, DURUM, ODANO, CITARIHI) VALUES (902, 'I', '101', %1)"_s.arg(
            px.day(old)));
        px.core.ui.messages.clear();
        px.core.ui.answers = { true };
        bool closed = false;
        VP_VERIFY_SQL(closed = vp::park::CloseDay(dm));
        QVERIFY(closed);
        QCOMPARE(px.sdm().ProgramDate(), today);
        QCOMPARE(px.rows(u"SELECT KNO, DURUM FROM RES WHERE KNO<>"_s
                     + QString::number(dm.state().GunlukFolyoKno) + u" ORDER BY KNO"_s),
            QStringList({ QString::number(oldFolio) + u"|O"_s, u"2|I"_s, u"900|O"_s, u"901|X"_s,
                u"902|I"_s }));
        // The new day's folio, and no day in between.
        QCOMPARE(px.rows(u"SELECT CITARIHI, DURUM FROM RES WHERE KNO="_s
                     + QString::number(dm.state().GunlukFolyoKno)),
            QStringList({ today.toString(Qt::ISODate) + u"|I"_s }));
        QCOMPARE(px.count(u"SELECT COUNT(*) FROM RES WHERE ODANO='TKARTGUN'"_s), 4);
        QCOMPARE(dm.state().SonHazirlikTarihi, today);
        QCOMPARE(px.core.ui.messages,
            QStringList({ u"Gün Kapatılacak, Emin misiniz?"_s, u"Gün Kapatıldı."_s,
                u"GUNLUK FOLYO Oluşturuldu."_s }));
    }

    // Sixteen desks close the day at once: one closes it and prepares the new day; the others
    // wait for it, find the date moved and are refused, and the new day's folio stays open.
    void desksAtOnce_data() { engineRows("desks at once"); }
    void desksAtOnce()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        constexpr int Desks = 16;
        const QDate today = QDate::currentDate();
        const QDate old = today.addDays(-3);
        px.setStoredDate(old);
        VP_VERIFY_SQL(px.dm->GunlukHazirlik());
        const int oldFolio = px.dm->state().GunlukFolyoKno;

        QList<vp::test::DeskStart> desks;
        for (int n = 0; n < Desks; ++n) {
            desks << vp::test::deskOn(px.core, n, u"close"_s);
            desks.last().pauseMs = 5;
        }
        QStringList results;
        QStringList messages;
        for (const vp::test::DeskEnd &e : vp::test::runDesks(desks)) {
            QVERIFY2(e.finished && e.exitCode == 0, qPrintable(e.lines.join(u'\n') + e.errors));
            results << e.linesStartingWith(u"result"_s);
            messages << e.linesStartingWith(u"message"_s);
        }
        QCOMPARE(results.count(u"closed"_s), 1);
        QCOMPARE(results.count(u"refused"_s), Desks - 1);
        QCOMPARE(messages.count(u"Gün Kapatıldı."_s), 1);
        QCOMPARE(messages.count(u"GUNLUK FOLYO Oluşturuldu."_s), 1);
        QCOMPARE(messages.count(u"Saat 24.00 dan önce Gün Kapatılamaz !"_s), Desks - 1);
        QCOMPARE(px.sdm().ProgramDate(), today);
        QCOMPARE(px.rows(u"SELECT CITARIHI, DURUM FROM RES WHERE ODANO='TKARTGUN' "_s
                         u"ORDER BY CITARIHI"_s),
            QStringList(
                { old.toString(Qt::ISODate) + u"|O"_s, today.toString(Qt::ISODate) + u"|I"_s }));
        QCOMPARE(
            px.value(u"SELECT DURUM FROM RES WHERE KNO="_s + QString::number(oldFolio)).toString(),
            u"O"_s);
    }

    // When the date cannot be written, the daily folio stays open: the day is as it was.
    void failureKeepsDay_data() { engineRows("failure"); }
    void failureKeepsDay()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        const QDate old = QDate::currentDate().addDays(-2);
        px.exec(
            u"INSERT INTO RES (KNO, DURUM, ODANO, CITARIHI) VALUES (1, 'I', 'TKARTGUN', %1)"_s.arg(
                px.day(old)));
        // The program date is read, but cannot be written: PTARIH is a view.
        px.exec(u"DROP TABLE PTARIH"_s);
        if (engine == u"postgres"_s)
            px.exec(u"CREATE VIEW PTARIH AS SELECT CAST("_s + px.day(old)
                + u" AS DATETIME) AS TARIH"_s);
        else
            px.exec(u"CREATE VIEW PTARIH AS SELECT "_s + px.day(old) + u" AS TARIH"_s);
        QCOMPARE(px.sdm().ProgramDate(), old);
        px.core.ui.answers = { true };
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, vp::park::CloseDay(*px.dm));
        QCOMPARE(px.rows(u"SELECT DURUM FROM RES"_s), QStringList({ u"I"_s }));
        QCOMPARE(px.core.ui.kinds.last(), vp::MessageKind::Error);
        QVERIFY(!px.dm->state().SonHazirlikTarihi.isValid());
    }

    // The archive files the prepared reports of the program date under NAR\ddMMyyyy; an empty
    // template folder makes no folder; the first failing template ends the run and what was
    // saved stays.
    void archive_data() { engineRows("archive"); }
    void archive()
    {
        QFETCH(QString, engine);
        VP_PARK_DAY_FIXTURE(px, engine);
        px.setStoredDate(QDate(2026, 3, 5));
        const QString nar = vp::dataPath(u"NAR"_s);
        QVERIFY(QDir().mkpath(nar));
        const QString dated = QDir(nar).filePath(u"05032026"_s);
        QCOMPARE(vp::park::dayReportFolder(QDate(2026, 3, 5)), dated);

        FakeEngine empty;
        VP_VERIFY_SQL(vp::park::ArchiveDayReports(px.sdm(), nar + u'/', empty));
        QVERIFY(empty.calls.isEmpty());
        QVERIFY(!QDir(dated).exists());

        touch(QDir(nar).filePath(u"Kasa.fr3"_s));
        touch(QDir(nar).filePath(u"GUNLUK.FR3"_s));
        touch(QDir(nar).filePath(u"notlar.txt"_s));
        FakeEngine engineOk;
        VP_VERIFY_SQL(vp::park::ArchiveDayReports(px.sdm(), nar + u'/', engineOk));
        QCOMPARE(engineOk.calls.size(), 6);
        QStringList saved = QDir(dated).entryList(QDir::Files, QDir::Name);
        QCOMPARE(saved, QStringList({ u"GUNLUK.fp3"_s, u"Kasa.fp3"_s }));
        QFile kasa(QDir(dated).filePath(u"Kasa.fp3"_s));
        QVERIFY(kasa.open(QIODevice::ReadOnly));
        QCOMPARE(kasa.readAll(), QByteArray("Kasa.fr3"));

        // A failing template: the run ends there; the file saved before it stays.
        QVERIFY(QDir(dated).removeRecursively());
        FakeEngine failing;
        failing.failOn = engineOk.calls.at(3).mid(8); // the second template of the listing
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error, vp::park::ArchiveDayReports(px.sdm(), nar + u'/', failing));
        QCOMPARE(failing.calls.size(), 4);
        QCOMPARE(QDir(dated).entryList(QDir::Files).size(), 1);

        // The menu command swallows the failure, and without a report engine does nothing.
        QVERIFY(QDir(dated).removeRecursively());
        VP_VERIFY_SQL(vp::park::ArchiveDayReportsCommand(px.sdm()));
        QVERIFY(!QDir(dated).exists());
        int runs = 0;
        vp::park::setDayReportEngineFactory([&runs] {
            ++runs;
            auto e = std::make_unique<FakeEngine>();
            e->failAll = true;
            return std::unique_ptr<vp::park::DayReportEngine>(std::move(e));
        });
        VP_VERIFY_SQL(vp::park::ArchiveDayReportsCommand(px.sdm()));
        QCOMPARE(runs, 1);
        QVERIFY(!QDir(dated).exists());
        vp::park::setDayReportEngineFactory([] {
            return std::unique_ptr<vp::park::DayReportEngine>(std::make_unique<FakeEngine>());
        });
        VP_VERIFY_SQL(vp::park::ArchiveDayReportsCommand(px.sdm()));
        QCOMPARE(QDir(dated).entryList(QDir::Files).size(), 2);
        vp::park::setDayReportEngineFactory({});
    }
};

VP_TEST_MAIN_WITH_DESKS(TstGunSonu, deskOperations)
#include "tst_gunsonu.moc"
