// Importing 500 received e-invoices into the accounting database with a general ledger
// (VP_BENCH_IMPORT_INVOICES for another count), on SQLite and PostgreSQL: each one the counter,
// the branch by tax number, the supplier's account, the header and its lines in one transaction,
// and the taken mark posted to the UyumSoft service's stand-in on 127.0.0.1. Beside it the bare
// SQL of the same rows: the header and the lines inserted with bound values, one transaction per
// invoice. Each reports the time per invoice and the peak memory of its run.
#include "bench/benchsupport.h"
#include "einvoice/controller/efimport.h"
#include "einvoice/util/effolders.h"
#include "einvoice/util/efutils.h"
#include "platform/sql/sqlconnection.h"
#include "tests/einvoice/efimportsupport.h"
#include "tests/support/uyumsoftserver.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using vp::test::UyumSoftServer;
namespace imp = vp::test::efimport;

namespace {

const int Invoices = qEnvironmentVariableIsSet("VP_BENCH_IMPORT_INVOICES")
    ? qEnvironmentVariableIntValue("VP_BENCH_IMPORT_INVOICES")
    : 500;

/// The program folder and the service's stand-in, for the whole run.
struct Setting
{
    QTemporaryDir folder;
    std::unique_ptr<UyumSoftServer> server;
    bool started = false;

    Setting()
    {
        vp::setEfProgramFolder(folder.path());
        server = std::make_unique<UyumSoftServer>();
        started = server->start();
        server->setAccount(imp::kUser, imp::kPassword);
    }
};
std::unique_ptr<Setting> g_setting;

/// The received invoices: the park's purchase sample from its known supplier, each with its
/// own UUID and document number.
std::vector<std::unique_ptr<TEFFatura>> receivedInvoices()
{
    std::vector<std::unique_ptr<TEFFatura>> out;
    for (int i = 1; i <= Invoices; ++i) {
        auto inv = vp::test::makeEfSample(u"temel-satis-tl"_s);
        std::swap(inv->GonderenFirma, inv->AliciFirma);
        inv->setUUID(vp::NewGuidString());
        inv->EFaturaNo = u"EGE2026%1"_s.arg(i, 9, 10, QChar(u'0'));
        inv->EntBelgeSiraNo = QString::number(i);
        out.push_back(std::move(inv));
    }
    return out;
}

std::unique_ptr<imp::Fixture> accountingDatabase(benchmark::State &state)
{
    if (!g_setting)
        g_setting = std::make_unique<Setting>();
    if (!g_setting->started) {
        state.SkipWithError("the service's stand-in did not start");
        return nullptr;
    }
    auto fx = std::make_unique<imp::Fixture>();
    QString whyNot;
    if (!fx->start(state.range(0) == 0 ? u"sqlite"_s : u"postgres"_s, true,
            g_setting->server->url(), &whyNot)) {
        state.SkipWithError(qPrintable(whyNot));
        return nullptr;
    }
    return fx;
}

void finish(benchmark::State &state, double seconds)
{
    state.counters["invoices"] = Invoices;
    state.counters["ms_per_invoice"] = seconds * 1000.0 / Invoices;
}

// The import of each received invoice, its taken mark included.
void BM_ImportInvoices(benchmark::State &state)
{
    std::unique_ptr<imp::Fixture> fx = accountingDatabase(state);
    if (!fx)
        return;
    std::vector<std::unique_ptr<TEFFatura>> invoices = receivedInvoices();
    vp::bench::PeakMemory peak(state);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const std::unique_ptr<TEFFatura> &f : invoices)
            vp::GelenFaturaAktar(*fx->ctl, *f, fx->chooser());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const int imported = fx->count(u"SELECT COUNT(*) FROM FATURA"_s);
    if (imported != Invoices)
        state.SkipWithError(
            qPrintable(u"%1 of %2 invoices imported: %3"_s.arg(imported).arg(Invoices).arg(
                fx->ui.messages.join(u'\n'))));
    finish(state, seconds);
}

// The bare SQL: the same header and lines inserted, one transaction per invoice.
void BM_ImportInvoicesBareSql(benchmark::State &state)
{
    std::unique_ptr<imp::Fixture> fx = accountingDatabase(state);
    if (!fx)
        return;
    std::vector<std::unique_ptr<TEFFatura>> invoices = receivedInvoices();
    vp::sql::SqlConnection &c = *fx->c;
    vp::bench::PeakMemory peak(state);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int fatId = 0;
        for (const std::unique_ptr<TEFFatura> &f : invoices) {
            vp::sql::ScopedTransaction tx(c);
            ++fatId;
            c.execute(u"INSERT INTO FATURA (FATID, SUBEID, FISTURID, FISHESAPID, TARIH, FATNO, "
                      u"UNVANI, ADRES1, VD, VDNO, DOVIZ, TOPLAM, KDV, GTOPLAM, EFATURADURUM, "
                      u"EFATNO, UUID, EFATTURU) VALUES (?, 3, 52, 17, ?, ?, ?, ?, ?, ?, 'TL', ?, "
                      u"?, ?, 4, ?, ?, ?)"_s,
                { fatId, f->Tarih, f->EFaturaNo, f->GonderenFirma.Unvani, f->GonderenFirma.Cadde,
                    f->GonderenFirma.VergiDairesi, f->GonderenFirma.VergiNosu(), f->Toplam,
                    f->KdvTutar, f->GenelToplam, f->EFaturaNo, f->UUID(), int(f->FaturaTuru) });
            for (const TEFFaturaDetay &l : f->FaturaDetaylari())
                c.execute(u"INSERT INTO FATISL (FATID, STOKID, KDV, ACIKLAMA, ADET, FADET, "
                          u"FBIRIM, BFIYAT, FBFIYAT, ARATOPLAM) VALUES (?, -1, ?, ?, ?, ?, ?, ?, "
                          u"?, ?)"_s,
                    { fatId, l.KdvOran, l.UrunAdi, l.Adet, l.Adet, l.BirimKodu(), l.BirimFiyat,
                        l.BirimFiyat, l.AraToplam });
            tx.commit();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    finish(state, seconds);
}

void engines(benchmark::internal::Benchmark *b)
{
    b->ArgName("engine")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ImportInvoices)->Apply(engines);
BENCHMARK(BM_ImportInvoicesBareSql)->Apply(engines);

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
