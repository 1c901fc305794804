// Counters from SAYACLAR: the first number, rows without a number, draws from several connections
// at once, and a failed draw that never hands out a number.
#include "core/errorlog.h"
#include "core/sqlquote.h"
#include "platform/ini/inifile.h"
#include "tests/core/coresupport.h"

#include <QLocale>
#include <QMutex>
#include <QtTest>

#include <set>
#include <thread>

using namespace Qt::StringLiterals;

// Checks counter draws from two sides: the number NextCounterValue returns and the one it leaves
// in SAYACLAR, read back through stored(). A row holds the next number to hand out, so after a
// draw the stored value is one above the drawn one. The tests make or drop SAYACLAR themselves,
// because whether the table exists is part of the case.
class TstCounters : public QObject
{
    Q_OBJECT

private:
    static QVariant stored(TFSDM &sdm, const QString &name)
    {
        return sdm.DB.scalar(u"SELECT SIRANO FROM SAYACLAR WHERE TABLENAME="_s + SqlQuote(name));
    }

private slots:
    void initTestCase() { vp::setThisProgramIdentity(); }

    void draws_data() { vp::test::engineRows("counters"); }
    void draws()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::sayaclar()));

        qint64 n = 0;
        VP_VERIFY_SQL(n = sdm.NextCounterValue(u"GIRIS"_s));
        QCOMPARE(n, 1);
        // The row keeps the next number: drawing 1 from a missing row leaves 2 behind, and the
        // second draw returns that 2 and leaves 3.
        QCOMPARE(stored(sdm, u"GIRIS"_s).toLongLong(), 2);
        VP_VERIFY_SQL(n = sdm.NextCounterValue(u"GIRIS"_s));
        QCOMPARE(n, 2);
        QCOMPARE(stored(sdm, u"GIRIS"_s).toLongLong(), 3);

        // A stored number is handed out as it stands; a row without one starts again at 1.
        VP_VERIFY_SQL(
            sdm.DB.execute(u"INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('FOLIO', 500)"_s));
        VP_VERIFY_SQL(
            sdm.DB.execute(u"INSERT INTO SAYACLAR (TABLENAME, SIRANO) VALUES ('UYE', NULL)"_s));
        QCOMPARE(sdm.NextCounterValue(u"FOLIO"_s), 500);
        QCOMPARE(stored(sdm, u"FOLIO"_s).toLongLong(), 501);
        QCOMPARE(sdm.NextCounterValue(u"UYE"_s), 1);
        QCOMPARE(stored(sdm, u"UYE"_s).toLongLong(), 2);
        // A count of one shows that the NULL row was filled in place; a second UYE row would leave
        // two rival counters under one name.
        QCOMPARE(
            sdm.DB.scalar(u"SELECT COUNT(*) FROM SAYACLAR WHERE TABLENAME='UYE'"_s).toInt(), 1);

        // The name is a value, not SQL.
        QCOMPARE(sdm.NextCounterValue(u"O'X"_s), 1);
        QCOMPARE(sdm.NextCounterValue(u"O'X"_s), 2);
        QCOMPARE(sdm.NextCounterValue(u"GIRIS"_s), 3);
        QVERIFY(fx.ui.messages.isEmpty());
    }

    void failedDraw_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("show");
        for (const QString &e : vp::test::testEngines()) {
            vp::test::newEngineRow(e, "shown") << true;
            vp::test::newEngineRow(e, "filed") << false;
        }
    }
    void failedDraw()
    {
        QFETCH(QString, engine);
        QFETCH(bool, show);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        if (sdm.DB.tableExists(u"SAYACLAR"_s))
            VP_VERIFY_SQL(sdm.DB.execute(u"DROP TABLE SAYACLAR"_s));
        sdm.WriteConfigValue(
            u"Error Handling"_s, u"Error Mesajlarini Goster"_s, show ? u"1"_s : u"0"_s);

        // Either way no number comes back: with the error filed rather than shown the
        // operation stops too, instead of going on with a number that is not from the counter.
        QVERIFY_THROWS_EXCEPTION(vp::SilentAbort, sdm.NextCounterValue(u"GIRIS"_s));
        // Only the start of the message is compared; what follows the bracket is left open.
        const QString prefix
            = u"Sıradaki Fis No Okunamıyor; Sayaclar Dosyasına Bakım Yaptırınız.("_s;
        vp::IniFile ini(vp::errorLogPath());
        QVERIFY(ini.load());
        // Log entries sit in a section named after the day in the system's short date format, so
        // the lookup has to build the name the same way.
        const QString day = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
        if (show) {
            // Showing and filing exclude each other: one message and no log entry here, no message
            // and one log entry in the other branch.
            QCOMPARE(fx.ui.messages.size(), 1);
            QVERIFY(fx.ui.messages.first().startsWith(prefix));
            QVERIFY(ini.keys(day).isEmpty());
        } else {
            QVERIFY(fx.ui.messages.isEmpty());
            QCOMPARE(ini.keys(day).size(), 1);
            QVERIFY(ini.value(day, ini.keys(day).first()).startsWith(prefix));
        }
    }

    void severalConnectionsAtOnce_data() { vp::test::engineRows("counters"); }
    void severalConnectionsAtOnce()
    {
        QFETCH(QString, engine);
        VP_CORE_FIXTURE(fx, engine);
        TFSDM &sdm = *fx.sdm;
        VP_VERIFY_SQL(vp::ensureTable(sdm.DB, vp::tables::sayaclar()));

        // Four threads drawing 40 numbers each make 160. With 160 distinct values, a lowest of 1
        // and a highest of 160, no number is missing or repeated, and the row must then hold 161.
        constexpr int Workstations = 4;
        constexpr int Draws = 40;
        QMutex lock;
        std::vector<qint64> numbers;
        QStringList failures;
        std::vector<std::thread> threads;
        for (int w = 0; w < Workstations; ++w) {
            threads.emplace_back([&] {
                // Drawn numbers collect in a vector of the thread's own, so the shared lock is not
                // held during the draws and they can overlap.
                std::vector<qint64> mine;
                try {
                    std::unique_ptr<vp::sql::SqlConnection> c;
                    {
                        QMutexLocker guard(&lock);
                        c = fx.db->connect();
                    }
                    for (int i = 0; i < Draws; ++i)
                        mine.push_back(sdm.NextCounterValue(u"FIS"_s, c.get()));
                } catch (const vp::sql::SqlError &e) {
                    // Errors are caught inside the thread because an exception leaving a
                    // std::thread function ends the program; they wait in failures until the main
                    // thread checks them.
                    QMutexLocker guard(&lock);
                    failures << e.message();
                } catch (const vp::SilentAbort &) {
                    QMutexLocker guard(&lock);
                    failures << u"silent abort"_s;
                }
                QMutexLocker guard(&lock);
                numbers.insert(numbers.end(), mine.begin(), mine.end());
            });
        }
        // Joining comes before the checks: a failed check returns from the test, and destroying a
        // thread that is still joinable would end the program.
        for (std::thread &t : threads)
            t.join();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        QCOMPARE(int(numbers.size()), Workstations * Draws);
        const std::set<qint64> distinct(numbers.begin(), numbers.end());
        QCOMPARE(int(distinct.size()), Workstations * Draws);
        QCOMPARE(*distinct.begin(), 1);
        QCOMPARE(*distinct.rbegin(), Workstations * Draws);
        QCOMPARE(stored(sdm, u"FIS"_s).toLongLong(), Workstations * Draws + 1);
    }
};

QTEST_GUILESS_MAIN(TstCounters)
#include "tst_counters.moc"
