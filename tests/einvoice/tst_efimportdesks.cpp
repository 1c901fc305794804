// Two desks, each a process of its own with its own controller and connections, importing the
// same fetched invoice at once, on both engines and both accounting schemas: the invoice lands
// once, the other desk finds it already there, and the invoice counter gave each desk its own
// number.
#include "einvoice/util/effolders.h"
#include "tests/einvoice/efimportsupport.h"
#include "tests/park/parkdesks.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

using namespace Qt::StringLiterals;
using vp::test::UyumSoftServer;
using namespace vp::test::efimport;

namespace {

/// The invoice both desks import: a purchase from the known supplier (account 17).
std::unique_ptr<TEFFatura> sharedInvoice(const QString &uuid)
{
    auto inv = vp::test::makeEfSample(u"temel-satis-tl"_s);
    inv->setUUID(uuid);
    std::swap(inv->GonderenFirma, inv->AliciFirma);
    return inv;
}

QString outcomeName(vp::EfImportOutcome outcome)
{
    switch (outcome) {
    case vp::EfImportOutcome::Imported:
        return u"imported"_s;
    case vp::EfImportOutcome::AlreadyThere:
        return u"already-there"_s;
    case vp::EfImportOutcome::Failed:
        break;
    }
    return u"failed"_s;
}

void say(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

/// The body of a desk process: a controller on the test's accounting database (set up one desk
/// at a time), a pause before each statement so that the desks meet between any two of them,
/// the word to start, the import, and "result <outcome> <invoice id>".
int runImportDesk()
{
    const QJsonObject start = QJsonDocument::fromJson(qgetenv(vp::test::DeskVariable)).object();
    const QJsonObject args = start.value(u"args"_s).toObject();
    vp::test::RecordingInteraction messages;
    vp::test::EngineConnectionsReset reset;
    vp::setEfInteraction(&messages);
    vp::setEfSecretKeyFile(args.value(u"keyFile"_s).toString());
    vp::setEfProgramFolder(args.value(u"folder"_s).toString());
    std::unique_ptr<TEFaturaEntegrator> ctl;
    {
        QLockFile setup(args.value(u"setupLock"_s).toString());
        setup.setStaleLockTime(0);
        if (!setup.lock()) {
            say(u"error the set-up lock"_s);
            return 2;
        }
        const QString ado
            = vp::test::efAdoFor(vp::test::settingsFromJson(args.value(u"settings"_s).toObject()),
                args.value(u"company"_s).toString());
        ctl.reset(CreateEntegrator(
            nullptr, nullptr, u"KVSV4"_s, ado, QString(), nullptr, nullptr, u"3"_s, u"Stok"_s));
        if (!ctl) {
            say(u"error no controller: "_s + messages.messages.join(u" / "_s));
            return 2;
        }
        ctl->setEntegrator(std::make_unique<TEFaturaUyumSoft>());
    }
    // What the set-up said of the test's partial accounting schema is not the import's.
    messages.messages.clear();
    const int pause = args.value(u"pauseMs"_s).toInt();
    TEFaturaEntegrator::accountingConnection()->onWillExecute
        = [pause](vp::sql::SqlConnection &, const QString &) { QThread::msleep(pause); };
    const auto invoice = sharedInvoice(args.value(u"uuid"_s).toString());

    say(u"ready"_s);
    std::string word;
    std::getline(std::cin, word);
    int code = 0;
    try {
        const vp::EfImportOutcome outcome = vp::GelenFaturaAktar(*ctl, *invoice, {});
        say(u"result "_s + outcomeName(outcome) + u' '
            + QString::number(ctl->RememberedIds.value(0)));
    } catch (const std::exception &e) {
        say(u"error "_s + vp::sql::errorMessage(e));
        code = 1;
    }
    for (const QString &m : std::as_const(messages.messages))
        say(u"message "_s + m);
    return code;
}

} // namespace

class TestEfImportDesks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        vp::setEfProgramFolder(m_folder.path());
        QVERIFY(m_server.start());
        m_server.setAccount(kUser, kPassword);
    }

    void sameInvoiceAtOnce_data();
    void sameInvoiceAtOnce();

private:
    QTemporaryDir m_folder;
    UyumSoftServer m_server;
};

void TestEfImportDesks::sameInvoiceAtOnce_data() { addLedgerRows(); }

void TestEfImportDesks::sameInvoiceAtOnce()
{
    QFETCH(QString, engine);
    QFETCH(bool, ledger);
    VP_START_FIXTURE(Fixture, fx, engine, ledger, m_server.url());
    const QString uuid = vp::NewGuidString();
    const QJsonObject args { { u"settings"_s, vp::test::settingsToJson(fx.db->settings()) },
        { u"company"_s, fx.db->companyDatabase() }, { u"uuid"_s, uuid },
        { u"folder"_s, m_folder.path() }, { u"keyFile"_s, fx.keys.filePath(u"efatura.key"_s) },
        { u"setupLock"_s, m_folder.filePath(u"setup.lock"_s) }, { u"pauseMs"_s, 20 } };
    QList<vp::test::DeskStart> starts;
    for (int n = 1; n <= 2; ++n) {
        vp::test::DeskStart d;
        d.operation = u"import"_s;
        d.args = args;
        starts << d;
    }

    const QList<vp::test::DeskEnd> ends = vp::test::runDesks(starts);
    QStringList outcomes;
    QList<int> ids;
    for (const vp::test::DeskEnd &end : ends) {
        QVERIFY2(end.finished && end.exitCode == 0,
            qPrintable(end.lines.join(u'\n') + u'\n' + end.errors));
        const QStringList result = end.linesStartingWith(u"result"_s).value(0).split(u' ');
        QCOMPARE(result.size(), 2);
        outcomes << result[0];
        ids << result[1].toInt();
        QVERIFY2(end.linesStartingWith(u"message"_s).isEmpty(), qPrintable(end.lines.join(u'\n')));
    }
    QStringList sorted = outcomes;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, (QStringList { u"already-there"_s, u"imported"_s }));
    // Each desk drew its own number; the invoice carries the one of the desk that imported it.
    QVERIFY(ids[0] > 0 && ids[1] > 0 && ids[0] != ids[1]);
    const int imported = ids[outcomes.indexOf(u"imported"_s)];
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATURA"_s), 1);
    QCOMPARE(row(*fx.c, u"SELECT FATID FROM FATURA WHERE UUID = ?"_s, { uuid })
                 .value(u"FATID"_s)
                 .toInt(),
        imported);
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATISL WHERE FATID = %1"_s.arg(imported)),
        int(sharedInvoice(uuid)->FaturaDetaylari().size()));
    QCOMPARE(fx.count(u"SELECT COUNT(*) FROM FATISL"_s),
        int(sharedInvoice(uuid)->FaturaDetaylari().size()));
    // Only the desk that imported it told the integrator.
    QCOMPARE(fx.c->scalar(u"SELECT COUNT(*) FROM EFATURA_LOG WHERE UUID = ? AND ISLEM = "
                          u"'FaturaAlindi'"_s,
                     { uuid })
                 .toInt(),
        1);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (vp::test::isDeskProcess())
        return runImportDesk();
    TestEfImportDesks tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_efimportdesks.moc"
