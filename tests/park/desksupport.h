// Desks as separate processes, each with its own shared module, park module and connections on
// one database, posting credit at once: the program re-runs itself as a desk when VP_DESK is
// set. What the desks did comes back on their standard output.
#pragma once

#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/programidentity.h"
#include "core/tfsdm.h"
#include "park/parktables.h"
#include "park/tfdm.h"
#include "tests/core/coresupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>

namespace vp::test {

using namespace Qt::StringLiterals;

/// Milliseconds of the system's steady clock: one time line for every desk process.
inline double steadyMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

/// What the desks did.
struct DeskRun
{
    int desks = 0;
    int postings = 0;
    /// Latency of every posting, milliseconds.
    QList<double> latenciesMs;
    /// From the first posting's start to the last one's end, on all desks.
    double seconds = 0;
    /// Peak memory of the largest desk process, kilobytes.
    qint64 peakKb = 0;
    QStringList errors;
    /// Each desk's first posting's start and last posting's end, on the steady clock.
    QList<std::pair<double, double>> spans;

    /// True when at least two desks were posting at the same time.
    bool overlapped() const
    {
        QList<std::pair<double, double>> sorted = spans;
        std::sort(sorted.begin(), sorted.end());
        for (qsizetype i = 1; i < sorted.size(); ++i) {
            if (sorted.at(i).first < sorted.at(i - 1).second)
                return true;
        }
        return false;
    }

    double percentile(double p) const
    {
        if (latenciesMs.isEmpty())
            return 0;
        QList<double> sorted = latenciesMs;
        std::sort(sorted.begin(), sorted.end());
        const qsizetype at = qMin(sorted.size() - 1, qsizetype(p / 100.0 * double(sorted.size())));
        return sorted.at(at);
    }
    double perSecond() const { return seconds > 0 ? double(postings) / seconds : 0; }
};

inline qint64 peakMemoryKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

namespace desk {

    inline void say(const QString &line)
    {
        std::fputs(qPrintable(line + u'\n'), stdout);
        std::fflush(stdout);
    }

    inline void waitForStart()
    {
        QTextStream in(stdin);
        in.readLine();
    }

    /// One credit of `amount` TL on the person `person`, through the park module.
    inline void postCredit(TFDM &dm, int person, double amount)
    {
        ParkRunState &s = dmState();
        s.AktifKisiId = person;
        s.AktifIslemTuru = vp::park::IslemIlkKredi;
        dm.FolyoIslemEkle(
            0, QString(), 1, u"92"_s, u"Kredi Yükleme"_s, QString(), -amount, u"TL"_s, -amount);
    }

    /// The desk's work with the program's own code: its module from the connection file of
    /// VP_DESK_DATA, then VP_DESK_POSTINGS credits (or, as VP_DESK=killed, one credit whose
    /// process is killed as its folio line goes to the database).
    inline int run(int argc, char **argv)
    {
        QCoreApplication app(argc, argv);
        const QString role = qEnvironmentVariable("VP_DESK");
        const int number = qEnvironmentVariableIntValue("VP_DESK_NUMBER");
        const int postings = qMax(1, qEnvironmentVariableIntValue("VP_DESK_POSTINGS"));
        vp::setThisProgramIdentity();
        vp::setDataFolder(qEnvironmentVariable("VP_DESK_DATA"));
        ScriptedInteraction ui;
        try {
            TFSDM sdm(ui);
            vp::sql::DatabaseNames names;
            if (qEnvironmentVariableIsSet("VP_DESK_SETUP"))
                names.targets.insert(u"NEMRASETUP"_s, qEnvironmentVariable("VP_DESK_SETUP"));
            sdm.setDatabaseNames(names);
            sdm.DB.ensureOpen();
            LoginState &login = vp::loginState();
            login.userCode = u"KASA%1"_s.arg(number);
            login.userId = 100 + number;
            sdm.DB.eUserCode = login.userCode;
            sdm.DB.eUserID = login.userId;
            if (role == u"killed"_s) {
                // Killed between the statements of the posting's transaction, once its line
                // number is drawn and the transaction log holds the line's statement.
                const auto logged = sdm.DB.onWillExecute;
                sdm.DB.onWillExecute = [logged](vp::sql::SqlConnection &c, const QString &tsql) {
                    if (logged)
                        logged(c, tsql);
                    if (tsql.startsWith(u"INSERT INTO [FOLYOISL]"_s))
                        std::raise(SIGKILL);
                };
            }
            std::unique_ptr<TFDM> dm;
            std::unique_ptr<vp::sql::SqlConnection> bare;
            QSqlQuery counter;
            QSqlQuery line;
            if (role == u"bare"_s) {
                // The same work in the engine's own SQL through the driver: a transaction with
                // the counter and the line, each a statement prepared once.
                bare = std::make_unique<vp::sql::SqlConnection>(u"bare-desk"_s);
                bare->setSettings(sdm.DB.settings());
                bare->open();
                counter = QSqlQuery(bare->database());
                counter.prepare(u"UPDATE SAYACLAR SET SIRANO = SIRANO + 1 WHERE TABLENAME = "
                                u"'FOLYOISL' RETURNING SIRANO - 1"_s);
                line = QSqlQuery(bare->database());
                // The row the park module writes: every column it fills.
                line.prepare(
                    u"INSERT INTO FOLYOISL (FOLYONO, ILKKNO, TARIH, ENO, SAAT, IT, YETKILI, "
                    u"DEPT, NOTE, BORC, DOVIZKODU, DOVIZTUTAR, GELIRGRUBU, RECID, CARIID, "
                    u"ADISYON, YIYECEK, ICECEK, INDTUTAR, IKSSURE, IPTAL, YAZDIR, ADET, "
                    u"STOKADET) VALUES (1, 1, ?, ?, ?, 1, ?, '92', 'Kredi Yükleme', ?, "
                    u"'TL', ?, 'KR', ?, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"_s);
            } else {
                dm = std::make_unique<TFDM>(sdm);
            }
            say(u"READY"_s);
            waitForStart();
            QStringList latencies;
            const double start = steadyMs();
            for (int i = 0; i < postings; ++i) {
                QElapsedTimer t;
                t.start();
                if (dm) {
                    postCredit(*dm, number * 100000 + i, 10 + i % 7);
                } else {
                    QSqlDatabase db = bare->database();
                    const bool sqlite = bare->settings().engine == vp::sql::Engine::SQLite;
                    QSqlQuery begin(db);
                    if (!(sqlite ? begin.exec(u"BEGIN IMMEDIATE"_s) : db.transaction()))
                        throw vp::sql::SqlError(db.lastError().text());
                    if (!counter.exec() || !counter.next())
                        throw vp::sql::SqlError(counter.lastError().text());
                    const QString eno = counter.value(0).toString();
                    counter.finish();
                    const double amount = -(10 + i % 7);
                    line.bindValue(0, u"2026-07-01 00:00:00"_s);
                    line.bindValue(1, eno);
                    line.bindValue(2, u"1899-12-30 10:00:00"_s);
                    line.bindValue(3, u"KASA%1"_s.arg(number));
                    line.bindValue(4, amount);
                    line.bindValue(5, amount);
                    line.bindValue(6, number * 100000 + i);
                    if (!line.exec())
                        throw vp::sql::SqlError(line.lastError().text());
                    QSqlQuery end(db);
                    if (!(sqlite ? end.exec(u"COMMIT"_s) : db.commit()))
                        throw vp::sql::SqlError(db.lastError().text());
                }
                latencies << QString::number(double(t.nsecsElapsed()) / 1e6, 'f', 3);
            }
            const double end = steadyMs();
            say(u"LAT "_s + latencies.join(u' '));
            say(u"DONE %1 %2 %3 %4"_s.arg(postings)
                    .arg(start, 0, 'f', 3)
                    .arg(end, 0, 'f', 3)
                    .arg(peakMemoryKb()));
        } catch (const vp::sql::SqlError &e) {
            say(u"ERROR "_s + e.message().simplified());
            return 1;
        } catch (const vp::SilentAbort &) {
            say(u"ERROR "_s + ui.messages.join(u" / "_s).simplified());
            return 1;
        }
        return 0;
    }

} // namespace desk

/// Runs the desk when this process was started as one (VP_DESK set): the exit code, else -1.
inline int runAsDesk(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("VP_DESK"))
        return -1;
    return desk::run(argc, argv);
}

/// Starts `desks` processes of this program as desks of `role` ("credit", "bare" or "killed")
/// on the database that `fx` reaches, lets them start at once and waits for them.
inline DeskRun runDesks(CoreFixture &fx, const QString &role, int desks, int postings)
{
    DeskRun run;
    run.desks = desks;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int d = 0; d < desks; ++d) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"VP_DESK"_s, role);
        env.insert(u"VP_DESK_NUMBER"_s, QString::number(d + 1));
        env.insert(u"VP_DESK_POSTINGS"_s, QString::number(postings));
        env.insert(u"VP_DESK_DATA"_s, fx.dataDir.path());
        const QString setup = fx.db->settings().names.targets.value(u"NEMRASETUP"_s);
        if (!setup.isEmpty())
            env.insert(u"VP_DESK_SETUP"_s, setup);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QCoreApplication::applicationFilePath(), {});
        processes.push_back(std::move(p));
    }
    QList<QByteArray> output(desks);
    auto readLines = [&](int d, const QByteArray &until, int ms) {
        QElapsedTimer t;
        t.start();
        while (!output[d].contains(until) && t.elapsed() < ms) {
            if (processes[size_t(d)]->state() == QProcess::NotRunning) {
                output[d] += processes[size_t(d)]->readAllStandardOutput();
                break;
            }
            processes[size_t(d)]->waitForReadyRead(50);
            output[d] += processes[size_t(d)]->readAllStandardOutput();
        }
    };
    for (int d = 0; d < desks; ++d)
        readLines(d, "READY", 120000);
    // Each desk's signal is sent at once: a write waits in the process's buffer until something
    // waits on that process, which would start each desk only when the one before has ended.
    for (auto &p : processes) {
        p->write("GO\n");
        p->waitForBytesWritten(10000);
        p->closeWriteChannel();
    }
    for (int d = 0; d < desks; ++d) {
        QProcess &p = *processes[size_t(d)];
        if (!p.waitForFinished(600000))
            p.kill();
        p.waitForFinished();
        output[d] += p.readAllStandardOutput();
        const QByteArray errors = p.readAllStandardError();
        if (!errors.trimmed().isEmpty() && role != u"killed"_s)
            run.errors << u"desk %1 stderr: "_s.arg(d + 1) + QString::fromUtf8(errors).trimmed();
    }
    double first = 0;
    double last = 0;
    for (int d = 0; d < desks; ++d) {
        for (const QByteArray &raw : output[d].split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith(u"ERROR"_s)) {
                run.errors << u"desk %1: "_s.arg(d + 1) + line;
            } else if (line.startsWith(u"LAT "_s)) {
                for (const QString &v : line.mid(4).split(u' ', Qt::SkipEmptyParts))
                    run.latenciesMs << v.toDouble();
            } else if (line.startsWith(u"DONE "_s)) {
                const QStringList f = line.split(u' ');
                run.postings += f.value(1).toInt();
                const double s = f.value(2).toDouble();
                const double e = f.value(3).toDouble();
                run.spans << std::pair { s, e };
                first = first == 0 ? s : qMin(first, s);
                last = qMax(last, e);
                run.peakKb = qMax(run.peakKb, f.value(4).toLongLong());
            }
        }
        if (role != u"killed"_s && processes[size_t(d)]->exitCode() != 0 && run.errors.isEmpty())
            run.errors << u"desk %1 ended with %2"_s.arg(d + 1).arg(
                processes[size_t(d)]->exitCode());
    }
    run.seconds = (last - first) / 1000.0;
    return run;
}

} // namespace vp::test
