/*
 * Prints a batch of invoices on one configured printer. Printer, design file and the user's
 * consent are settled first; then each invoice is read, skipped when it has an e-invoice state, or
 * run through the report with its header, lines and VAT breakdown. The breakdown is calculated in
 * memory and turned into a SELECT of constants, so the report receives it as a dataset like the
 * other two.
 */
#include "park/faturayazdir.h"

#include "core/tddset.h"
#include "core/tfsdm.h"
#include "park/parkfatura.h"
#include "reports/fastreport/reportrunners.h"

#include <QFileInfo>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace vp::park {

namespace {

    // The caller owns the open set and must keep it alive while the report runs.
    std::unique_ptr<TDDSet> rows(TFSDM &sdm, const QString &sql)
    {
        auto set = std::make_unique<TDDSet>(nullptr, &sdm);
        set->setCommandText(sql);
        set->open();
        return set;
    }

    // Rounds to two decimals, so 10.126 goes into the SQL as 10.13.
    QString amount(double value) { return TFSDM::FloatToSqlStr(std::round(value * 100) / 100); }

    /// One row per VAT rate and withholding rate, the amounts rounded per row as on the totals.
    QString kdvDokumuSql(const QList<KdvDurumu> &kdv)
    {
        QStringList parts;
        for (const KdvDurumu &k : kdv)
            parts << u"SELECT "_s + TFSDM::FloatToSqlStr(k.KDV) + u" AS KDV, "_s
                    + TFSDM::FloatToSqlStr(k.TEVKIFATORANI) + u" AS TEVKIFATORANI, "_s
                    + amount(k.MATRAH) + u" AS MATRAH, "_s + amount(k.KDVTUTAR)
                    + u" AS KDVTUTAR, "_s + amount(k.TEVKIFATTUTAR) + u" AS TEVKIFATTUTAR"_s;
        // No VAT rows still gives a valid query: the columns exist for the design, but WHERE 1=0
        // returns no row.
        if (parts.isEmpty())
            return u"SELECT 0.0 AS KDV, 0.0 AS TEVKIFATORANI, 0.0 AS MATRAH, 0.0 AS KDVTUTAR, "
                   u"0.0 AS TEVKIFATTUTAR WHERE 1=0"_s;
        // The positions sort the whole union by VAT rate, then by withholding rate.
        return parts.join(u" UNION ALL "_s) + u" ORDER BY 1, 2"_s;
    }

} // namespace

TopluYazdirmaSonucu topluFaturaYazdir(TFSDM &sdm, ParkFaturalari &faturalar,
    vp::fastreport::ReportRunners &runners, const QList<int> &fatIds)
{
    const QString printer
        = sdm.ReadComputerConfigValue(u"Fatura"_s, u"Toplu Faturalama Yazicisi"_s, QString());
    if (printer.isEmpty())
        sdm.ShowMessageAndAbort(u"Toplu Faturalama Yazıcısı Tanımlı Değil"_s);
    const QString design = QString::fromUtf16(TopluFaturaDizayni);
    if (!QFileInfo::exists(sdm.Fr3Folder() + design))
        sdm.ShowMessageAndAbort(
            u"Kullanılacak Fatura Dizaynı AcentaFatura.fr3 Adıyla FR3 Dizinine Kopyalanmalıdır."_s);
    TopluYazdirmaSonucu sonuc;
    // Checked after the printer and the design, so a missing setting is reported even for an empty
    // selection.
    if (fatIds.isEmpty())
        return sonuc;
    if (!sdm.ConfirmMessageFmt(
            u"%s Adet Fatura Yazdırılacak EFATURA Olanlar Atlanacak Emin Misiniz?"_s,
            { int(fatIds.size()) }))
        return sonuc;
    for (int id : fatIds) {
        const QString fatId = QString::number(id);
        auto header = rows(sdm, u"SELECT * FROM OTEL_FATURA WHERE FATID="_s + fatId);
        // An id without a header row counts neither as printed nor as skipped.
        if (header->recordCount() == 0)
            continue;
        if (header->fieldByName(u"EFATURADURUM"_s).AsInteger() != 0) {
            ++sonuc.atlanan;
            continue;
        }
        auto lines = rows(
            sdm, u"SELECT * FROM OTEL_FATISL WHERE FATID="_s + fatId + u" ORDER BY FATISLID"_s);
        auto kdv = rows(sdm, kdvDokumuSql(ParkFaturalari::kdvDurumu(faturalar.oku(id))));
        runners.RunFastReportWithLogo(
            design, { header.get(), lines.get(), kdv.get(), nullptr }, false, printer);
        ++sonuc.yazdirilan;
    }
    // The text is translated with its placeholder still in it, so one translation serves every
    // count.
    sdm.ShowMessageForm(sdm.TranslateText(u"%s Adet Fatura Yazdırıldı"_s)
                            .replace(u"%s"_s, QString::number(sonuc.yazdirilan))
        + u'\n'
        + sdm.TranslateText(u"%s Adet EFATURA Atlandı"_s)
              .replace(u"%s"_s, QString::number(sonuc.atlanan)));
    return sonuc;
}

} // namespace vp::park
