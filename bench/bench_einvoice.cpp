// Invoices written per second: a 20-line park invoice turned into its UBL-TR text.
#include "einvoice/model/teffatura.h"
#include "einvoice/xml/ublinvoicewriter.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Fills one sales invoice in memory with its parties, lines and totals, then times the building of
// its document and text over and over. The filling happens once, ahead of the timed loop, so its
// cost stays out of the result. Header totals are summed from the lines as they are made, so the
// two agree.
void fill(TEFFatura &inv)
{
    inv.Yon = TEFaturaYon::GIDEN;
    inv.FaturaTuru = TEFFaturaTur::TICARIFATURA;
    inv.FaturaTipi = TEFFaturaTip::SATIS;
    inv.EFaturaNo = u"DLG2024000000042"_s;
    inv.setUUID(u"3F2504E0-4F89-11D3-9A0C-0305E82C3301"_s);
    inv.Tarih = QDateTime(QDate(2024, 3, 15), QTime(0, 0));
    inv.Saat = QDateTime(QDate(2024, 3, 15), QTime(14, 5, 9));
    inv.Vade = QDateTime(QDate(2024, 4, 15), QTime(0, 0));
    inv.Doviz = TEFDovizCins::TRL;
    inv.Aciklama = u"Grup girişi\r\nRezervasyon 2024/117"_s;
    inv.GonderenFirma.Unvani = u"Dalga Su Parkı Turizm A.Ş."_s;
    inv.GonderenFirma.setVergiNosu(u"1234567890"_s);
    inv.GonderenFirma.Sehir = u"İzmir"_s;
    inv.GonderenFirma.MersisNo = u"0123456789000015"_s;
    inv.AliciFirma.Unvani = u"Ege Tur Seyahat Acentası Ltd. Şti."_s;
    inv.AliciFirma.setVergiNosu(u"9876543210"_s);
    double net = 0, vat = 0;
    for (int i = 0; i < 20; ++i) {
        TEFFaturaDetay line;
        line.UrunAdi = u"Giriş bileti %1"_s.arg(i + 1);
        line.Adet = 1 + i % 4;
        line.Birim = static_cast<TEFBirimCins>(TEFFaturaDetay::BirimFromText(u"ADET"_s));
        line.BirimFiyat = 125.5 + i;
        line.AraToplam = line.Adet * line.BirimFiyat * (i % 5 == 0 ? 0.9 : 1.0);
        line.KdvOran = 20;
        line.KdvTutar = line.AraToplam * 0.2;
        line.AddKdvDetay(
            { u"0015"_s, u"KDV GERCEK"_s, 0, 0, 20, line.KdvTutar, line.AraToplam, {}, {} });
        // Summed before the line is moved into the invoice, as a moved-from line should not be
        // read.
        net += line.AraToplam;
        vat += line.KdvTutar;
        inv.AddFaturaDetay(std::move(line));
    }
    inv.Toplam = net;
    inv.KdvTutar = vat;
    inv.GenelToplam = net + vat;
}

void BM_WriteTwentyLineInvoice(benchmark::State &state)
{
    TEFFatura invoice;
    fill(invoice);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const vp::EfXmlDocument doc = vp::BuildUblInvoice(invoice, true, false);
        // Taking the text inside the loop makes its serialisation part of the measured time.
        bytes = doc.text().size();
        benchmark::DoNotOptimize(bytes);
    }
    // One iteration is one invoice, so the reported items per second are invoices per second.
    state.SetItemsProcessed(state.iterations());
    state.counters["chars"] = double(bytes);
}

BENCHMARK(BM_WriteTwentyLineInvoice);

} // namespace

BENCHMARK_MAIN();
