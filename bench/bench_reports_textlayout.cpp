// A receipt of 40 lines and a list of 10,000 rows, from their layouts to the printer's bytes.
#include "core/tcorvanadb.h"
#include "core/tddset.h"
#include "platform/print/codepage.h"
#include "reports/dosprint.h"
#include "reports/textlayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The order of the members matters, as they are destroyed from last to first: the sets go before
// the connection they point to, and the connection before the folder that holds its database file.
struct Data
{
    QTemporaryDir dir;
    std::unique_ptr<TCorvanaDB> c;
    std::unique_ptr<TDDSet> receiptHeader;
    std::unique_ptr<TDDSet> receiptLines;
    std::unique_ptr<TDDSet> list;
    vp::TextLayoutEnvironment env;
};

std::unique_ptr<Data> data;

// The set keeps a pointer to the connection, so c must outlive what is returned.
std::unique_ptr<TDDSet> openSet(TCorvanaDB &c, const QString &sql)
{
    auto set = std::make_unique<TDDSet>();
    set->setConnection(&c);
    set->setCommandText(sql);
    set->open();
    return set;
}

// Builds the database once, at the first call; later calls return the same data. The benchmarks
// call it before their loops, so none of this is timed.
Data &fixture()
{
    if (data)
        return *data;
    data = std::make_unique<Data>();
    Data &d = *data;
    // A file of zero length is a valid empty SQLite database. Its name is the database name given
    // in the settings below with the .sqlite ending.
    QFile f(QDir(d.dir.path()).filePath(u"FIRMA01.sqlite"_s));
    f.open(QIODevice::WriteOnly);
    f.close();
    vp::sql::DriverSettings s;
    s.engine = vp::sql::Engine::SQLite;
    s.path = d.dir.path();
    s.database = u"FIRMA01"_s;
    d.c = std::make_unique<TCorvanaDB>(u"bench-reports"_s);
    d.c->setSettings(s);
    d.c->open();
    d.c->execute(u"CREATE TABLE FISBAS (FISNO NVARCHAR(10), KART NVARCHAR(10), TOPLAM FLOAT)"_s);
    d.c->execute(u"INSERT INTO FISBAS (FISNO, KART, TOPLAM) VALUES ('F-1', 'K-00042', 820)"_s);
    d.c->execute(u"CREATE TABLE FISSAT (SIRA INT, ADI NVARCHAR(20), ADET INT, TUTAR FLOAT)"_s);
    // The recursion starts at 1 and adds a row while x is below 40, so it ends at exactly 40. Row
    // 3 gets the count 3 % 3 + 1 = 1 and the amount 3.75.
    d.c->native(u"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 40) "
                "INSERT INTO FISSAT (SIRA, ADI, ADET, TUTAR) SELECT x, 'Şezlong ' || x, x % 3 + 1, "
                "x * 1.25 FROM n"_s);
    d.c->execute(u"CREATE TABLE LISTE (SIRA INT, BOLGE NVARCHAR(10), KODU NVARCHAR(10), "
                 "ADI NVARCHAR(30), BORC FLOAT, ALACAK FLOAT)"_s);
    // Integer division gives runs of equal regions: rows 1 to 499 are B0, rows 500 to 999 B1, and
    // row 10000 alone is B20. Reading the list in SIRA order keeps each run together.
    d.c->native(
        u"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 10000) "
        "INSERT INTO LISTE (SIRA, BOLGE, KODU, ADI, BORC, ALACAK) SELECT x, 'B' || (x / 500), "
        "'K' || x, 'Müşteri ' || x, x % 700, x % 300 FROM n"_s);
    d.receiptHeader = openSet(*d.c, u"SELECT * FROM FISBAS"_s);
    d.receiptLines = openSet(*d.c, u"SELECT * FROM FISSAT ORDER BY SIRA"_s);
    d.list = openSet(*d.c, u"SELECT * FROM LISTE ORDER BY SIRA"_s);
    // Fixed values in place of the real clock, so text made from them is the same in every run.
    d.env.programDate = QDate(2026, 3, 5);
    d.env.now = QDateTime(QDate(2026, 3, 5), QTime(12, 0));
    d.env.userCode = u"KASA1"_s;
    d.env.moduleCode = 8;
    return d;
}

// The fields in braces, ADI, ADET and TUTAR, are columns of the detail set; FISNO, KART and TOPLAM
// outside them belong to the single header row.
const QStringList ReceiptLayout { u"<027015>VIRODORA SU PARKI"_s,
    u"Fiş No: [FISNO ] Kart: [KART   ]"_s, u"Tarih : [BUGUN   ] [>BUSAAT ]"_s, u""_s,
    u"Ürün         Adet   Tutar"_s, u"------------ ---- --------"_s,
    u"{[ADI        ][>ADET][$TUTAR  ]}"_s, u"Toplam: [$TOPLAM   ]"_s,
    u"[%TOPLAM                                      ]"_s };

// Outside the braces no table column is named, which suits a run whose header is null.
const QStringList ListLayout { u" Corvana Veritak                 Tarih : [BUGUN   ]"_s,
    u" Cari Listesi"_s, u""_s,
    u" Bölge    Kodu     Adı                  Borç       Alacak     Bakiye"_s,
    u" -------- -------- -------------------- ---------- ---------- --------------"_s,
    u"{[^BOLGE ][KODU    ][ADI                ][+BORC     ][+ALACAK   ][+&&05-06BA   ]}"_s };

// Times the path from layout to printer bytes. The sets are opened beforehand and shared by the
// iterations, while the run object is new each time.
void render(benchmark::State &state, const QStringList &layout, const QString &name, TDDSet *header,
    TDDSet *detail)
{
    Data &d = fixture();
    vp::DosPrintSettings settings;
    qint64 bytes = 0;
    for (auto _ : state) {
        // process turns the lines into the output in place, so each iteration needs its own copy
        // of the layout.
        QStringList lines = layout;
        vp::TextLayoutRun run(d.env, name, header, detail);
        run.process(lines);
        // The page header lines are read from the run only after process has gone through the
        // layout.
        const QByteArray job
            = vp::dosPrintBytes(lines, run.pageHeaderLine1(), run.pageHeaderLine2(), settings);
        bytes += job.size();
        benchmark::DoNotOptimize(job.constData());
    }
    state.SetBytesProcessed(bytes);
}

void BM_Receipt40Lines(benchmark::State &state)
{
    Data &d = fixture();
    render(state, ReceiptLayout, u"KREDI.RPF"_s, d.receiptHeader.get(), d.receiptLines.get());
}
BENCHMARK(BM_Receipt40Lines)->Unit(benchmark::kMicrosecond);

void BM_List10000Rows(benchmark::State &state)
{
    Data &d = fixture();
    render(state, ListLayout, u"FCARI.LST"_s, nullptr, d.list.get());
}
BENCHMARK(BM_List10000Rows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closes the connection and removes the temporary folder while the application still exists,
    // which Qt SQL needs.
    data.reset();
    return 0;
}
