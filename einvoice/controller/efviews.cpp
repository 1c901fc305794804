// The e-invoice views: one set of column names over the park's, the hotel program's and the
// accounting program's invoice tables.
#include "einvoice/controller/efviews.h"

#include "core/userinteraction.h"
#include "einvoice/model/tefaturaentegratorbase.h"
#include "platform/sql/sqlconnection.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

    // Amounts are rounded as decimals: PostgreSQL rounds no floating-point value to places.
    QString r2(const QString &x) { return u"ROUND(CAST("_s + x + u" AS DECIMAL(19,6)), 2)"_s; }
    QString trimmed(const QString &x) { return u"LTRIM(RTRIM("_s + x + u"))"_s; }
    // NULL becomes an empty text. Without this, one NULL part would turn a whole concatenation
    // into NULL, and the comparisons with '' in the descriptions would not match.
    QString orEmpty(const QString &x) { return u"ISNULL("_s + x + u", '')"_s; }
    // A literal line break: the engines share no function for the characters.
    const QString crlf = u"'\r\n'"_s;
    // The order is a priority. The first separator that fits decides, not the one furthest right,
    // so "A/B-C" is divided at the slash. The blank comes last because it also occurs inside
    // ordinary names.
    const QStringList separators = { u"/"_s, u"\\"_s, u"-"_s, u" "_s };

    // Quotes inside the text are not doubled, so only text without an apostrophe may be passed.
    // The callers pass the fixed separators.
    QString quoted(const QString &s) { return u"'"_s + s + u"'"_s; }

    // The part of s before the last occurrence of sep.
    QString before(const QString &s, const QString &sep)
    {
        // For 'AB/CD' the length is 5 and the slash is third in the reversed text, so 5 - 3 = 2
        // characters remain: 'AB'. Without the separator the whole text would come back, so
        // callers test with splits first. They also pass trimmed text, as LEN does not count
        // trailing blanks.
        return u"SUBSTRING(%1, 1, LEN(%1) - CHARINDEX(%2, REVERSE(%1)))"_s.arg(s, quoted(sep));
    }
    // The trimmed part of s after the last occurrence of sep; empty when s ends with it.
    QString after(const QString &s, const QString &sep)
    {
        // For 'AB/CD' the start is 5 - 3 + 2 = 4, which gives 'CD'. For 'AB/' it is 3 - 1 + 2 = 4,
        // past the end, so the result is empty.
        return trimmed(
            u"SUBSTRING(%1, LEN(%1) - CHARINDEX(%2, REVERSE(%1)) + 2, 4000)"_s.arg(s, quoted(sep)));
    }
    // sep occurs in s, and its last occurrence is not the last character.
    QString splits(const QString &s, const QString &sep)
    {
        // 'AB/C' passes and 'AB/' does not, so a trailing separator lets the next one in the list
        // be tried. An empty text has no occurrence and fails as well.
        return u"CHARINDEX(%2, %1) > 0 AND SUBSTRING(%1, LEN(%1), 1) <> %2"_s.arg(s, quoted(sep));
    }

    // The invoice kind of a FATURA row by its TURADI.
    QString fisTurByKind(const QString &alias)
    {
        // Both spellings are listed, with Turkish letters as N'' text and in plain ASCII. Any
        // other value, NULL included, falls to 52, which is how rows such as 'AGENCY' and
        // 'PERAKENDE' get their kind.
        const QString t = alias + u".TURADI"_s;
        return u"CASE WHEN %1 IN (N'ALIŞ', 'ALIS') THEN 51 WHEN %1 IN (N'SATIŞ İADE', 'SATIS "
               u"IADE') "
               u"THEN 54 WHEN %1 IN (N'ALIŞ İADE', 'ALIS IADE') THEN 53 ELSE 52 END"_s.arg(t);
    }

    QString kurOf(const QString &column)
    {
        // A missing or zero rate becomes 1, so amounts can be multiplied or divided by it: 0 gives
        // 1 and 32.5 stays 32.5.
        return u"CASE WHEN ISNULL(%1, 0) = 0 THEN 1 ELSE %1 END"_s.arg(column);
    }

    QString onlineColumns(const QString &a)
    {
        // Only the ONLINE flag gets a default, 0; the other columns pass their NULLs on.
        return u"ISNULL(%1.ONLINE, 0) AS ONLINE, %1.ONLINE_WEBADRES, %1.ONLINE_ODEMESEKLI, "
               u"%1.ONLINE_ODEME_TARIHI, %1.ONLINE_GONDERIM_TARIHI, "
               u"%1.ONLINE_GONDERIM_TASIYANTURU, "
               u"%1.ONLINE_GONDERIM_TASIYANKIMLIKNO, %1.ONLINE_GONDERIM_TASIYANADI"_s.arg(a);
    }

    QString answerColumns(const QString &a)
    {
        return u"%1.EFATURA_CEVAPACK, %1.EFATURA_CEVAPTARIHI, %1.EFATURA_CEVAPREFNO, "
               u"%1.EFATURA_CEVAP_UUID, %1.EFATURA_CEVAPNO"_s.arg(a);
    }

    // SUBEID of the host views: -1 unless every branch is its own e-invoice company.
    const QString hostSubeId = u"CASE WHEN (SELECT TOP 1 ISNULL(O.EFATURA_SUBEDENOKU, 0) FROM OTEL "
                               u"O) = 0 THEN -1 ELSE F.SUBEID END AS SUBEID"_s;
    // TOP 1 keeps the subquery to a single value, since more than one row would make the statement
    // fail. An empty OTEL gives NULL.
    const QString companyVdNo = u"(SELECT TOP 1 O.VDNO FROM OTEL O) AS GVDNO"_s;

    // ACIKLAMA of the park's invoice: payment method, e-invoice note and note, each when set.
    QString parkAciklama()
    {
        const QString a = orEmpty(u"F.ACIKLAMA"_s);
        const QString e = orEmpty(u"F.EFATURAACIKLAMA"_s);
        const QString o = orEmpty(u"F.ODEMESEKLI"_s);
        // A line break is added only between two parts that are set. With payment method 'Cash',
        // no e-invoice note and the note 'Room 5', the second branch gives 'Cash', a break, 'Room
        // 5'. Three empty parts give an empty text.
        return u"CASE WHEN %1 = '' THEN (CASE WHEN %2 = '' THEN %3 WHEN %3 = '' THEN %2 ELSE %3 + "
               u"%4 + %2 END) WHEN %2 = '' THEN (CASE WHEN %3 = '' THEN %1 ELSE %3 + %4 + %1 END) "
               u"ELSE (CASE WHEN %3 = '' THEN %2 + %4 + %1 ELSE %3 + %4 + %2 + %4 + %1 END) END"_s
                   .arg(a, e, o, crlf);
    }

    // Builds the district as a COALESCE over sources from best to worst: the ILCE column if the
    // table has it, ADRES3 divided at a separator, ADRES2 divided likewise, then the whole of
    // ADRES2. parkSehir takes the other side of the same division.
    QString parkIlce(bool hasIlce)
    {
        const QString r2s = trimmed(orEmpty(u"F.ADRES2"_s));
        const QString r3s = trimmed(orEmpty(u"F.ADRES3"_s));
        QString fromAdres3 = u"CASE"_s;
        QString fromAdres2 = u"CASE"_s;
        for (const QString &sep : separators) {
            // The district then consists of ADRES2 and the front part of ADRES3. 'MODA' with
            // 'KADIKOY/ISTANBUL' gives 'MODA KADIKOY', and parkSehir gives 'ISTANBUL'.
            fromAdres3 += u" WHEN "_s + splits(r3s, sep) + u" THEN "_s
                + trimmed(r2s + u" + ' ' + "_s + before(r3s, sep));
            // Counts when ADRES3 cannot be divided: 'KADIKOY/ISTANBUL' in ADRES2 gives 'KADIKOY'.
            fromAdres2 += u" WHEN "_s + splits(r2s, sep) + u" THEN "_s + trimmed(before(r2s, sep));
        }
        // NULL, not an empty text, makes COALESCE go on to the next source.
        fromAdres3 += u" ELSE NULL END"_s;
        fromAdres2 += u" ELSE NULL END"_s;
        QStringList steps;
        // The column may be named only where it exists, or creating the view fails. NULLIF turns a
        // blank value into NULL so that the address lines are tried.
        if (hasIlce)
            steps << u"NULLIF("_s + trimmed(u"F.ILCE"_s) + u", '')"_s;
        // The last source has its NULL replaced by '', so the district is never NULL, though it
        // can be empty.
        steps << fromAdres3 << fromAdres2 << r2s;
        return u"COALESCE("_s + steps.join(u", "_s) + u')';
    }

    // Builds the city in the same manner as parkIlce, but from the part after the last separator.
    QString parkSehir(bool hasSehir)
    {
        const QString r2s = trimmed(orEmpty(u"F.ADRES2"_s));
        const QString r3s = trimmed(orEmpty(u"F.ADRES3"_s));
        QString fromAdres3 = u"CASE"_s;
        QString fromAdres2 = u"CASE"_s;
        for (const QString &sep : separators) {
            fromAdres3 += u" WHEN CHARINDEX("_s + quoted(sep) + u", "_s + r3s + u") > 0 THEN "_s
                + after(r3s, sep);
            fromAdres2 += u" WHEN CHARINDEX("_s + quoted(sep) + u", "_s + r2s + u") > 0 THEN "_s
                + after(r2s, sep);
        }
        // An ADRES3 without any separator is taken as the city itself, so 'ANKARA' stays 'ANKARA'.
        // A blank one gives NULL and leaves the decision to ADRES2.
        fromAdres3 += u" ELSE NULLIF("_s + r3s + u", '') END"_s;
        fromAdres2 += u" ELSE NULL END"_s;
        QStringList steps;
        if (hasSehir)
            steps << u"NULLIF("_s + trimmed(u"F.SEHIR"_s) + u", '')"_s;
        steps << fromAdres3 << fromAdres2 << u"NULLIF("_s + r3s + u", '')"_s << r2s;
        return u"COALESCE("_s + steps.join(u", "_s) + u')';
    }

    void showFailure(const QString &text)
    {
        // Without a user interface the message goes to the log, so the views can also be built by
        // a program that has no screen.
        if (UserInteraction *ui = efInteraction())
            ui->showMessage(MessageKind::Error, text);
        else
            qWarning("%s", qPrintable(text));
    }

    // The source may be a real table in one database and a view in another, so both are looked
    // for.
    bool hasObject(sql::SqlConnection &c, const QString &name)
    {
        return c.tableExists(name) || c.viewExists(name);
    }

} // namespace

bool efCreateView(sql::SqlConnection &c, const QString &name, const QString &definition)
{
    QString text = definition;
    // The definition may hold a backslash and an n as two characters between blanks. The four
    // characters together become one carriage return before the text reaches the server.
    text.replace(u" \\n "_s, u"\r"_s);
    try {
        // A create fails on a name already in use, so the old view goes first and a changed
        // definition takes effect on each run.
        if (c.viewExists(name))
            c.execute(u"drop view "_s + name);
        c.execute(u"create view "_s + name + u" as "_s + text);
        return true;
    } catch (const sql::SqlError &e) {
        // A database error is reported and becomes false instead of leaving the function, so one
        // failing view does not keep efCreateEInvoiceViews from the others.
        showFailure(u"View Oluştur ("_s + name + u") "_s + e.message());
        return false;
    }
}

bool efSummarisedLines(sql::SqlConnection &host)
{
    // Asked first because the query would raise an error in a database without CONFIG.
    if (!host.tableExists(u"CONFIG"_s))
        return false;
    const QVariant value = host.scalar(
        u"SELECT VALUESTR FROM CONFIG WHERE PROGNAME = ? AND SECTIONSTR = ? AND KEYNAME = ?"_s,
        { u"HOTEL"_s, u"EFatura"_s, u"Faturalar Ozet Hazirlansin"_s });
    // Only the value 1, blanks around it ignored, turns the summary on. A missing row gives an
    // empty text and therefore false.
    return value.toString().trimmed() == u"1"_s;
}

QString efHostHeaderView(sql::SqlConnection &host, EfBuild build)
{
    // V4 reads the park's OTEL_FATURA and any other build reads FATURA. Both selects give shared
    // data the same column names; the district, city and country code exist only in the V4 form.
    if (build == EfBuild::V4) {
        // The two columns are looked up whenever the text is built, so a database that gains them
        // later uses them from the next creation of the view.
        const bool ilce = host.columnExists(u"OTEL_FATURA"_s, u"ILCE"_s);
        const bool sehir = host.columnExists(u"OTEL_FATURA"_s, u"SEHIR"_s);
        return u"SELECT "_s + hostSubeId + u", F.FISTURID, ISNULL(F.DOVIZ, '') AS FATURADOVIZI, "_s
            + parkAciklama()
            + u" AS ACIKLAMA, F.EFATURAACIKLAMA2, F.FATID, F.CARIID, F.UUID, "
              u"ISNULL(F.EDEVLETDURUM, 1) AS EDEVLETDURUM, F.EDEVLET_ILETIMYONTEMI, F.FATNO, "
              u"F.EFATNO, "
              u"F.EFATURADURUM, F.TARIH, F.SAAT, "_s
            + r2(u"F.TOPLAM"_s) + u" AS FATURATOPLAM, "_s + r2(u"F.GTOPLAM"_s)
            + u" AS GENELTOPLAM, "_s + r2(u"ISNULL(F.INDTUTAR, 0)"_s) + u" AS FATURAINDIRIM, "_s
            + r2(u"F.KDV"_s) + u" AS FATURAKDV, "_s + r2(u"F.GTOPLAM - F.KDV"_s)
            + u" AS FATURANETTOPLAM, F.UNVANI, "_s + trimmed(orEmpty(u"F.ADRES1"_s))
            + u" AS FATURADRES, "_s + trimmed(orEmpty(u"F.ADRES2"_s)) + u" AS FATURADRES2, "_s
            + trimmed(orEmpty(u"F.ADRES3"_s)) + u" AS FATURADRES3, "_s + parkIlce(ilce)
            + u" AS FATURAILCE, "_s + parkSehir(sehir) + u" AS FATURASEHIR, "_s
            + trimmed(orEmpty(u"F.ULKEKODU"_s))
            + u" AS FATURAULKEKODU, F.VD, F.VDNO, F.TEL AS TEL1, F.FAX, F.EMAIL, F.WEB, 'TL' AS "
              u"DOVIZ, F.EFATURAZARF, F.EFATURAINDYOK, F.EFATURA_LOG, F.EFATURA_SONGONTAR, "
              u"F.EFATURA_ENTREFNO, "_s
            + kurOf(u"F.KUR"_s) + u" AS KUR, ISNULL(F.EFATTURU, 0) AS EFATTURU, "_s
            + answerColumns(u"F"_s)
            + u", F.KDVACIKLAMA, F.KDVSIZLIKKODU, F.SIPARISNO, F.SIPARISTARIHI, F.IRSALIYENO, "
              u"F.IRSALIYETARIHI, F.EFATURA_PKUTUSU, F.EFATURA_KABULREDNOTU, F.SUBEID AS GSUBEID, "_s
            + companyVdNo + u", F.EFATURAACIKLAMA, F.VADE, "_s + onlineColumns(u"F"_s)
            + u" FROM OTEL_FATURA F WHERE ISNULL(F.EDEVLETDURUM, 0) > 0"_s;
    }
    // The net total is GTOPLAM less KDV, so 118 with 18 VAT gives 100. The three discounts are
    // guarded one by one, because a single NULL would make the sum NULL. The filter keeps sales
    // and purchase returns that have a state above 0 and are not cancelled. EFATURAACIKLAMA
    // replaces ACIKLAMA unless it is NULL; an empty one counts as set.
    return u"SELECT "_s + hostSubeId + u", "_s + fisTurByKind(u"F"_s)
        + u" AS FISTURID, ISNULL(F.DOVIZKODU, '') AS FATURADOVIZI, ISNULL(F.EFATURAACIKLAMA, "
          u"ISNULL(F.ACIKLAMA, '')) AS ACIKLAMA, F.EFATURAACIKLAMA2, F.FATID, F.HESAPID AS CARIID, "
          u"F.UUID, F.FATNO, F.EFATNO, F.EFATURADURUM, F.TARIH, F.SAAT, "_s
        + r2(u"F.TOPLAM"_s) + u" AS FATURATOPLAM, "_s + r2(u"F.GTOPLAM"_s) + u" AS GENELTOPLAM, "_s
        + r2(u"ISNULL(F.IND1, 0) + ISNULL(F.IND2, 0) + ISNULL(F.IND3, 0)"_s)
        + u" AS FATURAINDIRIM, "_s + r2(u"F.KDV"_s) + u" AS FATURAKDV, "_s
        + r2(u"F.GTOPLAM - F.KDV"_s)
        + u" AS FATURANETTOPLAM, F.UNVANI, ISNULL(F.ADRES1, '') AS FATURADRES, ISNULL(F.ADRES2, "
          u"'') AS FATURADRES2, ISNULL(F.ADRES3, '') AS FATURADRES3, F.VD, F.VDNO, 'TL' AS DOVIZ, "
          u"F.TEL AS TEL1, F.FAX, F.EMAIL, F.WEB, F.EFATURAZARF, F.EFATURAINDYOK, F.EFATURA_LOG, "
          u"F.EFATURA_SONGONTAR, F.EFATURA_ENTREFNO, "_s
        + kurOf(u"F.DOVIZKURU"_s) + u" AS KUR, ISNULL(F.EFATTURU, 0) AS EFATTURU, "_s
        + answerColumns(u"F"_s)
        + u", F.KDVACIKLAMA, F.KDVSIZLIKKODU, F.SIPARISNO, F.SIPARISTARIHI, F.IRSALIYENO, "
          u"F.IRSALIYETARIHI, F.EFATURA_PKUTUSU, F.EFATURA_KABULREDNOTU, F.SUBEID AS GSUBEID, "_s
        + companyVdNo + u", F.EFATURAACIKLAMA, F.VADE, "_s + onlineColumns(u"F"_s)
        + u", ISNULL(F.EDEVLETDURUM, 1) AS EDEVLETDURUM, F.EDEVLET_ILETIMYONTEMI FROM FATURA F "
          u"WHERE F.TURADI IN (N'SATIŞ', N'ALIŞ İADE', 'SATIS', 'ALIS IADE', 'AGENCY', "
          u"'PERAKENDE', 'GUEST') AND ISNULL(F.EFATURADURUM, 0) > 0 AND ISNULL(F.FIPTAL, 0) = 0"_s;
}

QString efHostLineView(EfBuild build, bool summarised)
{
    // V3 has no summary, so the second argument has no effect here. Its withholding columns are
    // fixed at 0.0 so that readers find the same names as in V4.
    if (build == EfBuild::V3) {
        // VAT is quantity times price times rate: 2 x 50 at 18 percent gives 18. A line without a
        // stock item, or with STOKID -1, shows its own text instead of the item's name.
        return u"SELECT F.FATID, L.FATISLID AS SATIRNO, CAST(ISNULL(L.ADET, 1) AS FLOAT) AS "
               u"SATIRADET, L.BFIYAT AS SATIRBFIYAT, L.ADET * L.BFIYAT * L.KDV / 100.0 AS "
               u"SATIRKDVTUTAR, L.KDV AS SATIRKDVORAN, CASE WHEN S.STOKID IS NULL OR S.STOKID = -1 "
               u"THEN L.ACIKLAMA ELSE S.ADI END AS SATIRACIKLAMA, ISNULL(L.FBIRIM, 'ADET') AS "
               u"FBIRIM, L.BFIYAT AS ARATOPLAM, L.KDVACIKLAMA, L.KDVSIZLIKKODU, L.TEVKANUNKODU, "
               u"L.TEVKANUNACIKLAMA, 0.0 AS TEV_TUTAR, 0.0 AS TEV_ORAN FROM FATURA F INNER JOIN "
               u"FATISL L ON L.FATID = F.FATID LEFT OUTER JOIN STOK S ON S.STOKID = L.STOKID WHERE "
               u"ISNULL(F.FIPTAL, 0) = 0"_s;
    }
    // A withholding line's SATIRKDVTUTAR is taken on its withheld share; the loaders compute
    // the VAT from the rate.
    const QString kdvTutar = u"(CASE WHEN ISNULL(L.TEVKIFATORANI, 0) <> 0 THEN L.TUTAR * "
                             u"L.TEVKIFATORANI / 100.0 ELSE L.TUTAR END) * L.KDV / 100.0"_s;
    // TEVKIFATORANI is a percentage of the VAT. For TUTAR 1000, KDV 20 and a share of 50 the VAT
    // is 200 and 100 of it is withheld.
    const QString tevTutar = u"L.TUTAR * L.KDV / 100.0 * L.TEVKIFATORANI / 100.0"_s;
    // The detailed and the summarised form share this join and filter, so both cover the same
    // lines.
    const QString from = u" FROM OTEL_FATURA F INNER JOIN OTEL_FATISL L ON L.FATID = F.FATID"_s;
    const QString where = u" WHERE ISNULL(F.FISDURUMID, 0) >= 0"_s;
    if (!summarised) {
        // There is no quantity, so SATIRADET is NULL and the line amount serves as both price and
        // subtotal.
        return u"SELECT F.FATID, L.FATISLID AS SATIRNO, NULL AS SATIRADET, L.TUTAR AS SATIRBFIYAT, "_s
            + kdvTutar
            + u" AS SATIRKDVTUTAR, L.KDV AS SATIRKDVORAN, L.ACIKLAMA AS SATIRACIKLAMA, 'NIU' AS "
              u"FBIRIM, L.TUTAR AS ARATOPLAM, L.KDVACIKLAMA, L.KDVSIZLIKKODU, L.TEVKANUNKODU, "
              u"L.TEVKANUNACIKLAMA, "_s
            + tevTutar + u" AS TEV_TUTAR, L.TEVKIFATORANI AS TEV_ORAN"_s + from + where;
    }
    // TUR is worked out in this inner select so that the outer one can group by its name. A line
    // whose DEPT has no DEPART row counts as HARCAMA. The join relies on one DEPART row per KODU,
    // since a second would count the line twice in the sums.
    const QString lines = u"SELECT F.FATID, L.FATISLID, L.TUTAR, "_s + kdvTutar
        + u" AS KDVTUTAR, L.KDV, CASE WHEN D.ISLEMTURU = '0' THEN 'KONAKLAMA' ELSE 'HARCAMA' END "
          u"AS TUR, L.KDVACIKLAMA, L.KDVSIZLIKKODU, L.TEVKANUNKODU, L.TEVKANUNACIKLAMA, "_s
        + tevTutar + u" AS TEVTUTAR, L.TEVKIFATORANI"_s + from
        + u" LEFT OUTER JOIN DEPART D ON D.KODU = L.DEPT"_s + where;
    // Lines merge when invoice, VAT rate, type, withholding share and the exemption and
    // withholding texts all agree. Two KONAKLAMA lines of 100 and 200 at 10 percent become one of
    // 300 with 30 VAT, numbered by the lower FATISLID. A column selected without a sum must also
    // stand in GROUP BY, or the server rejects the view.
    return u"SELECT X.FATID, MIN(X.FATISLID) AS SATIRNO, NULL AS SATIRADET, SUM(X.TUTAR) AS "
           u"SATIRBFIYAT, SUM(X.KDVTUTAR) AS SATIRKDVTUTAR, X.KDV AS SATIRKDVORAN, X.TUR AS "
           u"SATIRACIKLAMA, 'NIU' AS FBIRIM, SUM(X.TUTAR) AS ARATOPLAM, X.KDVACIKLAMA, "
           u"X.KDVSIZLIKKODU, X.TEVKANUNKODU, X.TEVKANUNACIKLAMA, SUM(X.TEVTUTAR) AS TEV_TUTAR, "
           u"X.TEVKIFATORANI AS TEV_ORAN FROM ("_s
        + lines
        + u") X GROUP BY X.FATID, X.KDV, X.TUR, X.TEVKIFATORANI, X.KDVACIKLAMA, X.KDVSIZLIKKODU, "
          u"X.TEVKANUNKODU, X.TEVKANUNACIKLAMA"_s;
}

QString efHostDespatchView()
{
    // The join drops the despatch notes of invoices whose FISDURUMID is negative, as the V4 line
    // view does. A NULL state counts as 0 and stays.
    return u"SELECT I.FATID, I.FATIRSID, I.IRSALIYENO, I.IRSALIYETARIHI FROM FATURAIRSALIYE I "
           u"INNER JOIN OTEL_FATURA F ON F.FATID = I.FATID WHERE ISNULL(F.FISDURUMID, 0) >= 0"_s;
}

QString efAccountingDespatchView()
{
    // The same rule over FATURA. The V3 host uses it too, because its invoices are in a table of
    // that name.
    return u"SELECT I.FATID, I.FATIRSID, I.IRSALIYENO, I.IRSALIYETARIHI FROM FATURAIRSALIYE I "
           u"INNER JOIN FATURA F ON F.FATID = I.FATID WHERE ISNULL(F.FISDURUMID, 0) >= 0"_s;
}

QString efAccountingHeaderView(EfBuild build, bool ledger)
{
    const bool v4 = build == EfBuild::V4;
    // The columns both sources give under the same names.
    const QString common = u"F.EFATURAACIKLAMA2, F.FATID, F.CARIID, F.UUID, F.FATNO, F.EFATNO, "
                           u"F.EFATURADURUM, F.TARIH, F.SAAT, "_s
        + r2(u"F.TOPLAM"_s) + u" AS FATURATOPLAM, "_s + r2(u"F.GTOPLAM"_s) + u" AS GENELTOPLAM, "_s;
    // This piece ends without a comma, while common and eDevlet end with one. The joins below
    // depend on that, so a column added at an end must keep the pattern.
    const QString addresses
        = u"ISNULL(F.ADRES1, '') AS FATURADRES, ISNULL(F.ADRES2, '') AS "
          u"FATURADRES2, ISNULL(F.ADRES3, '') AS FATURADRES3, F.VD, F.VDNO, "
          u"F.TEL AS TEL1, F.FAX, F.EMAIL, F.WEB, F.EFATURAZARF, "
          u"F.EFATURAINDYOK, F.EFATURA_LOG, F.EFATURA_SONGONTAR, 'TL' AS DOVIZ, "
          u"F.EFATURA_ENTREFNO, F.SUBEID, "_s
        + kurOf(u"F.DOVIZKURU"_s) + u" AS KUR, ISNULL(F.EFATTURU, 0) AS EFATTURU, "_s
        + answerColumns(u"F"_s)
        + u", F.KDVACIKLAMA, F.KDVSIZLIKKODU, F.SIPARISNO, F.SIPARISTARIHI, F.IRSALIYENO, "
          u"F.IRSALIYETARIHI, F.EFATURA_PKUTUSU, F.EFATURA_KABULREDNOTU, F.SUBEID AS GSUBEID, "
          u"F.EFATURAACIKLAMA, F.VADE"_s;
    const QString eDevlet
        = u"F.EDEVLET_ILETIMYONTEMI, ISNULL(F.EDEVLETDURUM, 1) AS EDEVLETDURUM, "_s;
    if (ledger) {
        // The V4 description joins both notes with a line break when both are set and otherwise
        // takes the one that is. V3 takes EFATURAACIKLAMA unless it is NULL, then ACIKLAMA.
        const QString a = orEmpty(u"F.ACIKLAMA"_s);
        const QString e = orEmpty(u"F.EFATURAACIKLAMA"_s);
        const QString aciklama = v4
            ? u"CASE WHEN %1 <> '' AND %2 <> '' THEN %1 + %3 + %2 WHEN %1 <> '' THEN %1 ELSE %2 END"_s
                  .arg(a, e, crlf)
            : u"ISNULL(F.EFATURAACIKLAMA, ISNULL(F.ACIKLAMA, ''))"_s;
        // The ledger stores its own discount and net totals, so they are read and not calculated.
        // V4 selects by EDEVLETDURUM and returns it; V3 selects by EFATURADURUM and returns the
        // online sale columns instead.
        return u"SELECT F.FISTURID, ISNULL(F.DOVIZ, '') AS FATURADOVIZI, "_s + aciklama
            + u" AS ACIKLAMA, "_s + common + (v4 ? eDevlet : QString()) + r2(u"F.INDEKTOPLAM"_s)
            + u" AS FATURAINDIRIM, "_s + r2(u"F.KDV"_s) + u" AS FATURAKDV, "_s + r2(u"F.NTOPLAM"_s)
            + u" AS FATURANETTOPLAM, F.FATUNVANI AS UNVANI, "_s + addresses
            + (v4 ? QString() : u", "_s + onlineColumns(u"F"_s)) + u" FROM QMUH_FATURA F WHERE "_s
            + (v4 ? u"ISNULL(F.EDEVLETDURUM, 0) > 0"_s : u"ISNULL(F.EFATURADURUM, 0) > 0"_s);
    }
    // Unlike the V3 host view, this list includes purchases and sales returns. V3 additionally
    // admits GUEST and AGENCY rows.
    const QString kinds = v4 ? u"N'ALIŞ', 'ALIS', N'SATIŞ İADE', 'SATIS IADE', N'SATIŞ', "
                               u"N'ALIŞ İADE', 'SATIS', 'ALIS IADE', 'PERAKENDE'"_s
                             : u"N'ALIŞ', 'ALIS', N'SATIŞ İADE', 'SATIS IADE', N'SATIŞ', "
                               u"N'ALIŞ İADE', 'SATIS', 'ALIS IADE', 'PERAKENDE', 'GUEST', "
                               u"'AGENCY'"_s;
    // Without the ledger the kind comes from TURADI, the net total is GTOPLAM less KDV and the
    // discount is the sum of four columns, a NULL counting as 0. Cancelled rows are filtered out
    // by FIPTAL in V3 only.
    return u"SELECT "_s + fisTurByKind(u"F"_s)
        + u" AS FISTURID, ISNULL(F.DOVIZKODU, 'TL') AS FATURADOVIZI, ISNULL(F.EFATURAACIKLAMA, "
          u"ISNULL(F.ACIKLAMA, '')) AS ACIKLAMA, "_s
        + common + eDevlet
        + r2(u"ISNULL(F.SIND, 0) + ISNULL(F.IND1, 0) + ISNULL(F.IND2, 0) + ISNULL(F.IND3, 0)"_s)
        + u" AS FATURAINDIRIM, "_s + r2(u"F.KDV"_s) + u" AS FATURAKDV, "_s
        + r2(u"F.GTOPLAM - F.KDV"_s) + u" AS FATURANETTOPLAM, F.UNVANI, "_s + addresses + u", "_s
        + onlineColumns(u"F"_s) + u" FROM FATURA F WHERE F.TURADI IN ("_s + kinds
        + u") AND ISNULL(F.EFATURADURUM, 0) > 0"_s
        + (v4 ? QString() : u" AND ISNULL(F.FIPTAL, 0) = 0"_s);
}

QString efAccountingLineView(EfBuild build, bool ledger, const QString &lineView)
{
    // A TEVKDV of 90 on NTUTAR 1000 at 18 percent gives 10000 x 90 / 18000 = 50. The quotient is
    // rounded to two places and then to a whole percentage, so 33.333 ends as 33. A zero amount or
    // rate, or no TEVKDV, gives 0 and avoids the division. A line without a FATURA row has no
    // state and drops out through the filter.
    if (ledger) {
        // 10000 x TEVKDV / (NTUTAR x KDV): the withheld share of the VAT as a percentage.
        return u"SELECT L.FATID, L.FATISLID AS SATIRNO, L.FADET AS SATIRADET, L.FBFIYAT AS "
               u"SATIRBFIYAT, L.KDV AS SATIRKDVORAN, CASE WHEN F.FISTURID IN (61, 62, 63, 64) OR "
               u"F.MODUL = 8192 OR ISNULL(L.STOKID, -1) = -1 THEN L.ACIKLAMA ELSE L.STOKADI END AS "
               u"SATIRACIKLAMA, L.SATIRIND, L.SATIRIND2, L.FBIRIM, L.NTUTAR * L.KDV / 100.00 AS "
               u"SATIRKDVTUTAR, L.KDV2, "_s
            + (build == EfBuild::V4 ? u"L.ARATOPLAM"_s : u"L.SATIRNTUTART"_s)
            + u" AS ARATOPLAM, L.KDVACIKLAMA, L.KDVSIZLIKKODU, "_s + r2(u"ISNULL(L.TEVKDV, 0)"_s)
            + u" AS TEV_TUTAR, CASE WHEN ISNULL(L.NTUTAR * L.KDV, 0) = 0 OR L.TEVKDV IS NULL THEN "
              u"0 "
              u"ELSE ROUND("_s
            + r2(u"10000 * L.TEVKDV / (L.NTUTAR * L.KDV)"_s)
            + u", 0) END AS TEV_ORAN, L.TEVKANUNKODU, L.TEVKANUNACIKLAMA FROM QMUH_FATISL L LEFT "
              u"OUTER JOIN FATURA F ON F.FATID = L.FATID WHERE ISNULL(F.EFATURADURUM, 0) > 0"_s;
    }
    // The position of the slash in TEVORAN, or 0 when there is none or the value is NULL. The
    // inner select uses it both as the test and as the cutting point.
    const QString slash = u"CHARINDEX('/', ISNULL(I.TEVORAN, ''))"_s;
    // Splits the ratio into numbers: '5/10' has its slash at 2, so TEV_CARPAN is 5 and TEV_BOLEN
    // 10. With a VAT of 180 the outer select then gives TEV_TUTAR 90 and TEV_ORAN 50. Without a
    // slash both are 1, the pair the outer select reads as no withholding. Text around the slash
    // must be numeric, or the cast fails when the view is read.
    const QString inner = u"SELECT I.FATID, I.FATISLID AS SATIRNO, ISNULL(V.FADET, 1.00) AS "
                          u"SATIRADET, V.FBFIYAT AS SATIRBFIYAT, V.KDV AS SATIRKDVORAN, CASE WHEN "
                          u"ISNULL(S.STOKID, 0) < 0 THEN I.ACIKLAMA ELSE ISNULL(S.ADI, I.ACIKLAMA) "
                          u"END AS SATIRACIKLAMA, ISNULL(I.SATIRIND, 0) AS SATIRIND, "
                          u"ISNULL(I.SATIRIND2, 0) AS SATIRIND2, ISNULL(I.FBIRIM, 'Adet') AS "
                          u"FBIRIM, V.NSATISKDV AS SATIRKDVTUTAR, I.KDV2, V.SATIRNTUTART AS "
                          u"ARATOPLAM, I.KDVACIKLAMA, I.KDVSIZLIKKODU, I.TEVKANUNKODU, "
                          u"I.TEVKANUNACIKLAMA, CASE WHEN "_s
        + slash + u" > 0 THEN CAST(SUBSTRING(I.TEVORAN, 1, "_s + slash
        + u" - 1) AS FLOAT) ELSE 1 END AS TEV_CARPAN, CASE WHEN "_s + slash
        + u" > 0 THEN CAST(SUBSTRING(I.TEVORAN, "_s + slash
        + u" + 1, 10) AS FLOAT) ELSE 1 END AS TEV_BOLEN FROM "_s + lineView
        + u" V INNER JOIN FATISL I ON I.FATISLID = V.FATISLID LEFT OUTER JOIN STOK S ON S.STOKID "
          u"= I.STOKID"_s;
    // A ratio with a zero divisor withholds nothing instead of failing the whole view.
    return u"SELECT X.*, CASE WHEN X.TEV_CARPAN = 1 AND X.TEV_BOLEN = 1 THEN 0.00 ELSE "
           u"X.SATIRKDVTUTAR * X.TEV_CARPAN / NULLIF(X.TEV_BOLEN, 0) END AS TEV_TUTAR, CASE WHEN "
           u"X.TEV_CARPAN = 1 AND X.TEV_BOLEN = 1 THEN 0.00 ELSE 100.00 * X.TEV_CARPAN / "
           u"NULLIF(X.TEV_BOLEN, 0) END AS TEV_ORAN FROM ("_s
        + inner + u") X"_s;
}

void efCreateEInvoiceViews(EfBuild build, sql::SqlConnection *host, sql::SqlConnection *accounting)
{
    if (host) {
        // The V4 texts refer to OTEL_FATURA, so a host without that table gets no views.
        if (build == EfBuild::V4 && host->tableExists(u"OTEL_FATURA"_s)) {
            efCreateView(*host, u"VW_EFATURA"_s, efHostHeaderView(*host, build));
            efCreateView(
                *host, u"VW_EFATURAISL"_s, efHostLineView(build, efSummarisedLines(*host)));
            efCreateView(*host, u"VW_EFATURAIRS"_s, efHostDespatchView());
        } else if (build == EfBuild::V3) {
            efCreateView(*host, u"VW_EFATURA"_s, efHostHeaderView(*host, build));
            efCreateView(*host, u"VW_EFATURAISL"_s, efHostLineView(build, false));
            // On a V3 host the despatch view has the accounting name, whereas V4 calls its own
            // VW_EFATURAIRS.
            efCreateView(*host, u"QMUH_EFATIRS"_s, efAccountingDespatchView());
        }
    }
    if (accounting) {
        // Found once and passed to both the header and the line view, so the two read from the
        // same side, ledger or invoice tables.
        const bool ledger = hasObject(*accounting, u"QMUH_FATURA"_s);
        // VWFATURAISL is used in V4 when the database has it, otherwise QKVS_FATISL. The name
        // matters only without the ledger, as the ledger form reads QMUH_FATISL.
        const QString lineView = build == EfBuild::V4 && hasObject(*accounting, u"VWFATURAISL"_s)
            ? u"VWFATURAISL"_s
            : u"QKVS_FATISL"_s;
        efCreateView(*accounting, u"QMUH_EFATURA"_s, efAccountingHeaderView(build, ledger));
        efCreateView(*accounting, u"QMUH_EFATISL"_s, efAccountingLineView(build, ledger, lineView));
        efCreateView(*accounting, u"QMUH_EFATIRS"_s, efAccountingDespatchView());
    }
}

// Assigns through the reference that efSchemaViewBuilder returns, so it has to run before the
// schema code calls its builder. Repeating the call just sets the same function again.
void efInstallViewBuilder() { efSchemaViewBuilder() = efCreateEInvoiceViews; }

} // namespace vp
