// Sending 1,000 waiting park invoices with the send command to the GİB integration service's
// stand-in on 127.0.0.1 (VP_BENCH_SEND_INVOICES for another count): each numbered, written as
// UBL-TR, put in its envelope, zipped with its digest, posted, and its answer written back into
// its row, then the status pass of the command; on SQLite and PostgreSQL. Beside it the bare
// writer: the same invoices, loaded once, turned into their UBL-TR text. Each reports the time
// per invoice and the peak memory of the process (the stand-in runs in it too and keeps what
// it received).
#include "einvoice/controller/efloader.h"
#include "einvoice/controller/efsending.h"
#include "einvoice/integrators/gib/tefaturaentegrasyon.h"
#include "einvoice/util/effolders.h"
#include "einvoice/xml/ublinvoicewriter.h"
#include "tests/einvoice/engine/efparkhost.h"
#include "tests/support/gibentegrasyonserver.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using vp::test::GibEntegrasyonServer;

namespace {

const int Invoices = qEnvironmentVariableIsSet("VP_BENCH_SEND_INVOICES")
    ? qEnvironmentVariableIntValue("VP_BENCH_SEND_INVOICES")
    : 1000;

const QString kTargetNs = u"http://efatura.dalgapark.example/"_s;
const QString kAccessCode = u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"_s;

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

/// The program folder, the secret key and the service's stand-in, for the whole run.
struct Setting
{
    QTemporaryDir folder;
    QTemporaryDir keys;
    std::unique_ptr<GibEntegrasyonServer> server;
    bool started = false;

    Setting()
    {
        vp::setEfProgramFolder(folder.path());
        vp::setEfSecretKeyFile(keys.filePath(u"efatura.key"_s));
        QFile sheet(folder.filePath(u"default.xslt"_s));
        sheet.open(QIODevice::WriteOnly);
        sheet.write("<xsl:stylesheet version=\"1.0\" "
                    "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                    "<xsl:template match=\"/\"><html/></xsl:template></xsl:stylesheet>");
        sheet.close();
        server = std::make_unique<GibEntegrasyonServer>(
            kTargetNs, TEFaturaEntegrasyon::gibNamespaceDefault(), kAccessCode);
        started = server->start();
    }
};
std::unique_ptr<Setting> g_setting;

/// A park database of the engine with `Invoices` waiting invoices, the GİB adapter set up.
std::unique_ptr<vp::test::ParkHost> parkWithInvoices(benchmark::State &state)
{
    if (!g_setting)
        g_setting = std::make_unique<Setting>();
    if (!g_setting->started) {
        state.SkipWithError("the service's stand-in did not start");
        return nullptr;
    }
    auto park = std::make_unique<vp::test::ParkHost>();
    const QMap<QString, QString> settings { { u"Entegrator Firmasi"_s, u"entegrasyon"_s },
        { u"Entegrator Wsdl Adresi"_s, g_setting->server->wsdlUrl() },
        { u"Baglanti timeout"_s, u"180000"_s },
        { TEFaturaEntegrasyon::erisimKoduKey(), kAccessCode },
        { TEFaturaEntegrasyon::hedefNamespaceKey(), kTargetNs } };
    QString whyNot;
    if (!park->start(state.range(0) == 0 ? u"sqlite"_s : u"postgres"_s, settings, &whyNot)) {
        state.SkipWithError(qPrintable(whyNot));
        return nullptr;
    }
    vp::sql::ScopedTransaction tx(*park->c);
    for (int id = 1; id <= Invoices; ++id)
        vp::test::saveParkInvoice(*park->c, id);
    tx.commit();
    return park;
}

void finish(benchmark::State &state, double seconds, double peakBefore)
{
    state.counters["invoices"] = Invoices;
    state.counters["ms_per_invoice"] = seconds * 1000.0 / Invoices;
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["peak_growth_MB"] = peakMegabytes() - peakBefore;
}

// The send command over every waiting invoice: number, write, zip, digest, post, write back.
void BM_SendInvoices(benchmark::State &state)
{
    std::unique_ptr<vp::test::ParkHost> park = parkWithInvoices(state);
    if (!park)
        return;
    QList<int> ids;
    for (int id = 1; id <= Invoices; ++id)
        ids << id;
    const double before = peakMegabytes();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        vp::efSendSelected(*park->ctl, ids);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const int sent = park->c
                         ->scalar(u"SELECT COUNT(*) FROM OTEL_FATURA WHERE EFATURADURUM = 3 AND "
                                  u"EFATURA_ENTREFNO IS NOT NULL"_s)
                         .toInt();
    if (sent != Invoices)
        state.SkipWithError(qPrintable(u"%1 of %2 invoices sent: %3"_s.arg(sent).arg(Invoices).arg(
            park->ui.messages.join(u'\n'))));
    finish(state, seconds, before);
}

// The bare writer: the same invoices, loaded and numbered once, each turned into its UBL-TR text.
void BM_SendInvoicesBareWriter(benchmark::State &state)
{
    std::unique_ptr<vp::test::ParkHost> park = parkWithInvoices(state);
    if (!park)
        return;
    std::vector<std::unique_ptr<TEFFatura>> invoices;
    for (int id = 1; id <= Invoices; ++id) {
        invoices.push_back(LoadInvoice(*park->ctl, id, {}, true));
        invoices.back()->EFaturaNo = u"DLG2024%1"_s.arg(id, 9, 10, QChar(u'0'));
    }
    const double before = peakMegabytes();
    double seconds = 0;
    qsizetype chars = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const std::unique_ptr<TEFFatura> &f : invoices) {
            const vp::EfXmlDocument doc = vp::BuildUblInvoice(*f, true, false);
            chars += doc.text().size();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(chars);
    }
    finish(state, seconds, before);
}

void engines(benchmark::internal::Benchmark *b)
{
    b->ArgName("engine")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SendInvoices)->Apply(engines);
BENCHMARK(BM_SendInvoicesBareWriter)->Apply(engines);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_setting.reset();
    return 0;
}
