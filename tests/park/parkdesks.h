// Workstations in processes of their own: the test program started again, once per desk, with
// its own shared module and park module on the test's databases, to run an operation at the same
// moment as the other desks or to be killed in the middle of one.
#pragma once

#include "core/loginstate.h"
#include "core/programfolders.h"
#include "core/programidentity.h"
#include "core/tfsdm.h"
#include "park/tfdm.h"
#include "tests/core/coresupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

namespace vp::test {

/// The environment variable that makes the test program a desk: the desk's start as JSON.
inline const char *const DeskVariable = "VP_TEST_DESK";

inline QJsonObject namesToJson(const vp::sql::DatabaseNames &n)
{
    QJsonObject names;
    for (auto it = n.targets.cbegin(); it != n.targets.cend(); ++it)
        names.insert(it.key(), it.value());
    return names;
}

inline vp::sql::DatabaseNames namesFromJson(const QJsonObject &o)
{
    vp::sql::DatabaseNames n;
    for (auto it = o.begin(); it != o.end(); ++it)
        n.targets.insert(it.key(), it.value().toString());
    return n;
}

inline QJsonObject settingsToJson(const vp::sql::DriverSettings &s)
{
    return { { QStringLiteral("engine"), vp::sql::engineName(s.engine) },
        { QStringLiteral("path"), s.path }, { QStringLiteral("host"), s.host },
        { QStringLiteral("port"), s.port }, { QStringLiteral("user"), s.user },
        { QStringLiteral("password"), s.password },
        { QStringLiteral("serverDatabase"), s.serverDatabase },
        { QStringLiteral("database"), s.database },
        { QStringLiteral("names"), namesToJson(s.names) } };
}

inline vp::sql::DriverSettings settingsFromJson(const QJsonObject &o)
{
    vp::sql::DriverSettings s;
    s.engine = vp::sql::engineFromName(o.value(QStringLiteral("engine")).toString());
    s.path = o.value(QStringLiteral("path")).toString();
    s.host = o.value(QStringLiteral("host")).toString();
    s.port = o.value(QStringLiteral("port")).toInt();
    s.user = o.value(QStringLiteral("user")).toString();
    s.password = o.value(QStringLiteral("password")).toString();
    s.serverDatabase = o.value(QStringLiteral("serverDatabase")).toString();
    s.database = o.value(QStringLiteral("database")).toString();
    s.names = namesFromJson(o.value(QStringLiteral("names")).toObject());
    return s;
}

/// What a desk starts from. Built by the test from its fixture; `args` is the operation's own.
struct DeskStart
{
    /// The data folder with the connection file of the company database (one per desk).
    QString dataFolder;
    /// The test's database names (NEMRASETUP to its private schema).
    vp::sql::DatabaseNames names;
    /// The hotel database, when the operation reaches it.
    std::optional<vp::sql::DriverSettings> hotel;
    QString operation;
    QJsonObject args;
    /// The desk kills itself (SIGKILL) at this event of its connections, counted from 1: before
    /// a statement runs, and after a transaction is committed. 0: never.
    int killAt = 0;
    /// Waits for the parent's word to start, so that all desks of a run start together.
    bool together = true;
    /// A pause before every statement of the desk, so that the desks of a run meet between any
    /// two statements of theirs rather than only when their start happens to match.
    int pauseMs = 0;

    QJsonObject toJson() const
    {
        QJsonObject o { { QStringLiteral("dataFolder"), dataFolder },
            { QStringLiteral("names"), namesToJson(names) },
            { QStringLiteral("operation"), operation }, { QStringLiteral("args"), args },
            { QStringLiteral("killAt"), killAt }, { QStringLiteral("together"), together },
            { QStringLiteral("pauseMs"), pauseMs } };
        if (hotel)
            o.insert(QStringLiteral("hotel"), settingsToJson(*hotel));
        return o;
    }
};

/// How a desk ended: the lines it reported ("result ...", "message ...", "error ...").
struct DeskEnd
{
    /// False when the desk was killed or crashed.
    bool finished = false;
    int exitCode = -1;
    QStringList lines;
    QString errors;

    QStringList linesStartingWith(const QString &head) const
    {
        QStringList out;
        for (const QString &l : lines)
            if (l.startsWith(head + u' '))
                out << l.mid(head.size() + 1);
        return out;
    }
};

/// A desk process: the started shared module and park module, and what the operation reports.
struct Desk
{
    ScriptedInteraction ui;
    std::unique_ptr<TFSDM> sdm;
    std::unique_ptr<TFDM> dm;
    QJsonObject args;
    QStringList lines;
    void report(const QString &head, const QString &text) { lines << head + u' ' + text; }
};
using DeskOperation = std::function<void(Desk &)>;

/// A data folder for desk `n` inside `parent`, with the connection file of `db`.
inline QString deskFolder(const QString &parent, const TestDatabase &db, int n)
{
    const QString folder = QDir(parent).filePath(QStringLiteral("desk%1").arg(n));
    QDir().mkpath(folder);
    db.writeConnectionFile(folder);
    return folder;
}

/// The start of desk `n` on the databases of the fixture `fx`.
inline DeskStart deskOn(
    CoreFixture &fx, int n, const QString &operation, const QJsonObject &args = {})
{
    DeskStart d;
    d.dataFolder = deskFolder(fx.dataDir.path(), *fx.db, n);
    d.names = fx.db->settings().names;
    d.operation = operation;
    d.args = args;
    return d;
}

/// Starts the desks, lets them begin together once every one is ready, and waits for all.
inline QList<DeskEnd> runDesks(const QList<DeskStart> &starts)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const DeskStart &d : starts) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(DeskVariable),
            QString::fromUtf8(QJsonDocument(d.toJson()).toJson(QJsonDocument::Compact)));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {});
        processes.push_back(std::move(p));
    }
    // A desk that is not ready within minutes hangs: the run goes on without waiting longer.
    constexpr int HangGuardMs = 300000;
    QList<QByteArray> early(int(processes.size()));
    for (size_t i = 0; i < processes.size(); ++i) {
        QProcess &p = *processes[i];
        if (!starts[int(i)].together)
            continue;
        while (p.state() != QProcess::NotRunning && !p.canReadLine()) {
            if (!p.waitForReadyRead(HangGuardMs))
                break;
        }
        early[int(i)] = p.readLine();
    }
    // The word goes out to every desk before any is waited for: QProcess writes only while
    // it is waited on.
    for (auto &p : processes) {
        if (p->state() != QProcess::NotRunning) {
            p->write("go\n");
            p->waitForBytesWritten(HangGuardMs);
            p->closeWriteChannel();
        }
    }
    QList<DeskEnd> ends;
    for (size_t i = 0; i < processes.size(); ++i) {
        QProcess &p = *processes[i];
        p.waitForFinished(HangGuardMs);
        DeskEnd e;
        e.finished = p.exitStatus() == QProcess::NormalExit && p.state() == QProcess::NotRunning;
        e.exitCode = p.exitCode();
        const QString out = QString::fromUtf8(early[int(i)] + p.readAllStandardOutput());
        for (const QString &l : out.split(u'\n', Qt::SkipEmptyParts))
            if (l != QStringLiteral("ready"))
                e.lines << l;
        e.errors = QString::fromUtf8(p.readAllStandardError());
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
        ends << e;
    }
    return ends;
}

inline DeskEnd runDesk(DeskStart start)
{
    start.together = false;
    return runDesks({ start }).first();
}

inline bool isDeskProcess() { return qEnvironmentVariableIsSet(DeskVariable); }

/// The body of a desk process: the modules on the databases, the kill point, the word to start,
/// the operation, and its lines on the standard output.
inline int runDeskProcess(const QHash<QString, DeskOperation> &operations)
{
    const QJsonObject start = QJsonDocument::fromJson(qgetenv(DeskVariable)).object();
    auto write = [](const QString &line) {
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
    };
    Desk desk;
    desk.args = start.value(QStringLiteral("args")).toObject();
    try {
        vp::setThisProgramIdentity();
        vp::setDataFolder(start.value(QStringLiteral("dataFolder")).toString());
        vp::loginState().reset();
        vp::loginState().userCode = QStringLiteral("KASA1");
        vp::loginState().userId = 12;
        vp::loginState().rightLevel = 7;
        desk.sdm = std::make_unique<TFSDM>(desk.ui);
        desk.sdm->setDatabaseNames(namesFromJson(start.value(QStringLiteral("names")).toObject()));
        desk.sdm->DB.ensureOpen();
        if (start.contains(QStringLiteral("hotel"))) {
            vp::sql::SqlConnection &ent = desk.sdm->DBEnt;
            ent.onBeforeConnect = {};
            ent.onAfterConnect = {};
            ent.setSettings(settingsFromJson(start.value(QStringLiteral("hotel")).toObject()));
            ent.ensureOpen();
        }
        dmState().reset();
        desk.dm = std::make_unique<TFDM>(*desk.sdm);
    } catch (const vp::sql::SqlError &e) {
        write(QStringLiteral("error ") + e.message());
        return 2;
    }

    const int killAt = start.value(QStringLiteral("killAt")).toInt();
    if (killAt > 0) {
        auto events = std::make_shared<int>(0);
        auto point = [events, killAt] {
            if (++*events == killAt)
                std::raise(SIGKILL);
        };
        for (vp::sql::SqlConnection *c : { &desk.sdm->DB, &desk.sdm->DBEnt }) {
            auto willExecute = c->onWillExecute;
            c->onWillExecute
                = [willExecute, point](vp::sql::SqlConnection &conn, const QString &t) {
                      point();
                      if (willExecute)
                          willExecute(conn, t);
                  };
            auto committed = c->onCommitTransComplete;
            c->onCommitTransComplete
                = [committed, point](vp::sql::SqlConnection &conn, const vp::sql::SqlError *e) {
                      if (committed)
                          committed(conn, e);
                      if (!e)
                          point();
                  };
        }
    }

    if (const int pause = start.value(QStringLiteral("pauseMs")).toInt(); pause > 0) {
        for (vp::sql::SqlConnection *c : { &desk.sdm->DB, &desk.sdm->DBEnt }) {
            auto willExecute = c->onWillExecute;
            c->onWillExecute
                = [willExecute, pause](vp::sql::SqlConnection &conn, const QString &t) {
                      QThread::msleep(pause);
                      if (willExecute)
                          willExecute(conn, t);
                  };
        }
    }

    if (start.value(QStringLiteral("together")).toBool()) {
        write(QStringLiteral("ready"));
        std::string word;
        std::getline(std::cin, word);
    }
    const DeskOperation operation
        = operations.value(start.value(QStringLiteral("operation")).toString());
    if (!operation) {
        write(QStringLiteral("error no such operation"));
        return 2;
    }
    int code = 0;
    try {
        operation(desk);
    } catch (const vp::sql::SqlError &e) {
        desk.report(QStringLiteral("error"), e.message());
        code = 1;
    } catch (const vp::SilentAbort &) {
        desk.report(QStringLiteral("error"), QStringLiteral("silent abort"));
        code = 1;
    } catch (const std::exception &e) {
        desk.report(QStringLiteral("error"), QString::fromUtf8(e.what()));
        code = 1;
    }
    for (const QString &m : std::as_const(desk.ui.messages))
        write(QStringLiteral("message ") + m);
    for (const QString &l : std::as_const(desk.lines))
        write(l);
    return code;
}

} // namespace vp::test

/// The main function of a test program whose tests start desks: run as a desk it runs one of
/// `operations` (a function giving the name -> operation table), otherwise the tests.
#define VP_TEST_MAIN_WITH_DESKS(TestObject, operations)                                            \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QCoreApplication app(argc, argv);                                                          \
        if (vp::test::isDeskProcess())                                                             \
            return vp::test::runDeskProcess(operations());                                         \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
