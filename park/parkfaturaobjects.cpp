// The tables and views the invoice screens read that the park tables do not hold: the accounts,
// the guests' invoice data, the agency entry lists and the export views.
#include "core/tabledefs.h"
#include "core/tfsdm.h"
#include "park/parkfatura.h"
#include "park/parktables.h"
#include "platform/sql/sqlconnection.h"

using namespace Qt::StringLiterals;

namespace vp::park {

namespace {

    // Only a text column carries a length; the three helpers below pass 0, as nothing but the kind
    // is needed for them.
    ColumnDef text(const QString &name, int length) { return { name, ColumnKind::Text, length }; }
    ColumnDef integer(const QString &name) { return { name, ColumnKind::Integer, 0 }; }
    ColumnDef real(const QString &name) { return { name, ColumnKind::Float, 0 }; }
    ColumnDef date(const QString &name) { return { name, ColumnKind::DateTime, 0 }; }

    // The point-of-sale system's bills, how they were paid, and their items.
    QList<TableDef> posTables()
    {
        // FISCOUNTER ties a bill to its items in the second table. Folio postings point at the
        // same number through FOLYOISL.ADISYON, and posFolyoIslViewSql joins on all three, so a
        // column renamed here has to be renamed in that view too.
        return {
            { u"FISARSIV"_s,
                { integer(u"FISCOUNTER"_s), date(u"TARIH"_s), real(u"ONAKIT"_s), real(u"OKK"_s),
                    real(u"TUTAR"_s), text(u"MUSKARTNO"_s, 25), date(u"KSAATI"_s),
                    text(u"DEPKODU"_s, 5) } },
            { u"QMUH_ADISYONISLEM"_s,
                { { u"ADISYONISLEMID"_s, ColumnKind::AutoInc, 0 }, integer(u"FISCOUNTER"_s),
                    integer(u"STOKID"_s), real(u"ADET"_s), real(u"NFIYAT"_s) } },
        };
    }

    QList<TableDef> invoiceTables()
    {
        const QList<TableDef> own {
            // The accounts an invoice is made out to: agencies by their id, 0 the general one.
            { u"PARK_CARI"_s,
                { integer(u"CARIID"_s), text(u"KODU"_s, 15), text(u"UNVANI"_s, 100),
                    text(u"ADRES1"_s, 100), text(u"ADRES2"_s, 100), text(u"EFATURA_PKUTUSU"_s, 500),
                    text(u"VD"_s, 30), text(u"VDNO"_s, 20), text(u"ULKE"_s, 50),
                    text(u"TEL1"_s, 20), text(u"FAX"_s, 20), text(u"EMAIL"_s, 50), real(u"FIND"_s),
                    integer(u"VADEGUN"_s) } },
            // The accounting program's codes of an account.
            { u"OTEL_CARI"_s,
                { integer(u"CARIID"_s), text(u"KODU"_s, 15), text(u"UNVANI"_s, 100),
                    text(u"EK1"_s, 50), text(u"EK2"_s, 50), text(u"MUHKODU"_s, 50) } },
            { u"MUH_HESAP"_s, { integer(u"HESAPID"_s), text(u"KODU"_s, 50) } },
            // A guest's second invoice data.
            { u"MISAFIR"_s,
                { integer(u"MID"_s), text(u"ADI"_s, 50), text(u"SOYADI"_s, 50),
                    text(u"FUNVAN2"_s, 100), text(u"ISADRES1"_s, 100), text(u"ISADRES2"_s, 100),
                    text(u"SIRKETVD"_s, 30), text(u"SIRKETVDNO"_s, 20), text(u"AD"_s, 50),
                    text(u"SOYAD"_s, 50), text(u"FUNVAN"_s, 100), text(u"FADRES1"_s, 100),
                    text(u"FADRES2"_s, 100), text(u"ADRES1"_s, 100), text(u"ADRES2"_s, 100),
                    text(u"VD"_s, 30), text(u"VDNO"_s, 20), text(u"VATNO"_s, 20) } },
            { u"ACENTA"_s,
                { integer(u"ACENTAID"_s), text(u"KODU"_s, 15), text(u"UNVANI"_s, 100),
                    text(u"FUNVAN"_s, 100), text(u"FADRES"_s, 100), text(u"ADRES1"_s, 100),
                    text(u"ADRES2"_s, 100), text(u"ADRES3"_s, 100), text(u"ILCE"_s, 50),
                    text(u"SEHIR"_s, 50), text(u"VD"_s, 30), text(u"VDNO"_s, 20) } },
        };
        // The point-of-sale tables are appended so that one loop in ensureParkInvoiceObjects
        // covers both sets; they keep a function of their own because ensurePosTables needs them
        // alone.
        return own + posTables();
    }

} // namespace

// Folds the spending rows into one per person. FATBORC is summed; the other columns go through MAX
// because a column that is neither grouped nor aggregated is refused by SQL. Two rows of 100 and
// 50 for one REZKISIID become one with FATBORC 150, while a VISATAHSILAT of 40 on both stays 40
// and is not counted twice.
QString faturalanmamisHarcamalarFatViewSql()
{
    return u"SELECT REZKISIID, MAX(TARIH) AS TARIH, MAX(UNVANI) AS UNVANI, MAX(MKARTNO) AS MKARTNO, "_s
           u"MAX(VATNO) AS VATNO, MAX(ADRES) AS ADRES, SUM(FATBORC) AS FATBORC, "_s
           u"MAX(VISATAHSILAT) AS VISATAHSILAT, MAX(GIRISID) AS GIRISID, "_s
           u"MAX(ACENTAID) AS ACENTAID, MAX(TURADI) AS TURADI "_s
           u"FROM QAQ_FATURALANMAMIS_HARCAMALAR GROUP BY REZKISIID"_s;
}

// The outer join keeps an entry whose ACENTAID matches no agency: its agency columns are then
// NULL, except VADEGUN, which becomes 0. The agency's address and tax columns get the ACENTA
// prefix because the entry has an ADRES and VATNO of its own, and the view built on this one
// chooses between the two sets.
QString girisTumuViewSql()
{
    return u"SELECT G.GIRISID, G.ACENTAID, G.VOUCHER, G.AD, G.SOYAD, G.ADRES, G.VATNO, G.FATID, "_s
           u"G.ILKTARIH, G.UYRUK, G.TKISI, G.TCCK, G.TKISIM, G.TCCKM, G.TFREEKISI, G.TFREECCK, "_s
           u"G.TFREEKISIM, G.TFREECCKM, G.FKISI, G.FCCK, G.FKISIM, G.FCCKM, G.DOVIZ, G.KUR, "_s
           u"A.KODU, A.UNVANI AS ACENTAUNVANI, A.ADRES1 AS ACENTAADRES1, "_s
           u"A.ADRES2 AS ACENTAADRES2, A.ADRES3 AS ACENTAADRES3, A.VD AS ACENTAVD, "_s
           u"A.VDNO AS ACENTAVDNO, A.EMAIL, A.ISMUNF, ISNULL(A.VADEGUN, 0) AS VADEGUN "_s
           u"FROM GIRIS G WITH(NOLOCK) "_s
           u"LEFT OUTER JOIN PACENTA A WITH(NOLOCK) ON A.ACENTAID = G.ACENTAID "_s
           u"WHERE G.DURUM = 'GIRIS'"_s;
}

// Keeps an entry only while FATID and ISMUNF are 0 or NULL, its code holds no MUNF and its value
// in TL is above 0. The ISNULL around KODU matters: NULL NOT LIKE is not true in SQL, so an entry
// without a code would drop out.
QString faturalanacakAcenteGirisleriViewSql()
{
    // Four counts, each times its price, with NULL as 0 because one NULL would void the whole sum.
    // It is a bare sum and needs brackets before it is multiplied: TKISI 10 at 5 and TCCK 2 at 3
    // make 56, which at KUR 30 is 1680; without brackets the result would be 50 + 180 = 230.
    const QString dvz
        = u"ISNULL(TKISI, 0) * ISNULL(FKISI, 0) + ISNULL(TCCK, 0) * ISNULL(FCCK, 0) + "_s
          u"ISNULL(TKISIM, 0) * ISNULL(FKISIM, 0) + ISNULL(TCCKM, 0) * ISNULL(FCCKM, 0)"_s;
    // Decides whose data fill the row: the guest's own for a code containing ONLINE, the agency's
    // for the rest. A NULL code does not satisfy LIKE, so it takes the agency branch.
    const QString online = u"KODU LIKE '%ONLINE%'"_s;
    // Some names change meaning on the way out: the result's FKISI is the count TFREEKISI, while
    // the source's FKISI, a price, leaves as KISIFIYATI. The expressions here still see the source
    // names. SQL Server does not let a WHERE use an alias of its own select list, hence the value
    // is written out again there.
    return u"SELECT GIRISID, ACENTAID, VOUCHER, KODU, "_s
           u"CASE WHEN "_s
        + online
        + u" THEN ISNULL(AD, '') + ' ' + ISNULL(SOYAD, '') ELSE ACENTAUNVANI END AS UNVANI, "_s
          u"CASE WHEN "_s
        + online
        + u" THEN ADRES ELSE ISNULL(ACENTAADRES1, '') + ' ' + ISNULL(ACENTAADRES2, '') END AS ADRES1, "_s
          u"CASE WHEN "_s
        + online + u" THEN '' ELSE ACENTAADRES3 END AS ADRES2, CASE WHEN "_s + online
        + u" THEN VATNO ELSE ACENTAVDNO END AS VDNO, CASE WHEN "_s + online
        + u" THEN '' ELSE ACENTAVD END AS VD, EMAIL, ISMUNF, FATID, ILKTARIH AS TARIH, UYRUK, "_s
          u"VADEGUN, TKISI AS TOPKISI, TKISI AS UKISI, TCCK AS TOPCCK, TCCK AS UCCK, "_s
          u"TKISIM AS UKISIM, TCCKM AS UCCKM, ISNULL(TKISIM, 0) + ISNULL(TCCKM, 0) AS FATMENUADEDI, "_s
          u"TFREEKISI AS FKISI, TFREECCK AS FCCK, TFREEKISIM AS FKISIM, TFREECCKM AS FCCKM, "_s
          u"FKISI AS KISIFIYATI, FKISIM AS MENULUKISIFIYATI, FCCK AS COCUKFIYATI, "_s
          u"FCCKM AS MENULUCCUKFIYATI, "_s
        + dvz + u" AS GIRISDVZ, DOVIZ, KUR, ("_s + dvz
        + u") * ISNULL(KUR, 0) AS GIRISTL "_s
          u"FROM QAQ_GIRIS_TUMU "_s
          u"WHERE ISNULL(FATID, 0) = 0 AND ISNULL(ISMUNF, 0) = 0 "_s
          u"AND ISNULL(KODU, '') NOT LIKE '%MUNF%' AND ("_s
        + dvz + u") * ISNULL(KUR, 0) > 0"_s;
}

// A posting whose DEPT has no DEPART row stays in the result with a NULL type, so totals over the
// view do not lose its amount.
QString folyoIslMuhasebeViewSql()
{
    return u"SELECT F.TARIH, F.BORC AS TUTAR, D.TUR AS DEPARTMANTURU, F.FATID "_s
           u"FROM FOLYOISL F WITH(NOLOCK) LEFT OUTER JOIN DEPART D WITH(NOLOCK) ON D.KODU = F.DEPT"_s;
}

// Both ERP views come from this one text, so their columns stay alike; `tl` changes only the
// divisor and the currency in the header text. Each text part is guarded against NULL, as one NULL
// would make the whole SATIR NULL. A negative FISDURUMID removes an invoice from both halves; NULL
// counts as 0 and stays.
QString fatIslErpViewSql(bool tl)
{
    // One header row (SIRA 0) and one row per line. The texts are in SATIR; the amount (in TL
    // for the TL file, otherwise in the invoice's currency at its rate) and the line's VAT rate
    // come as numbers, which the export writes in one form on every engine.
    const QString perRate
        = tl ? QString() : u" / (CASE WHEN ISNULL(F.KUR, 0) = 0 THEN 1 ELSE F.KUR END)"_s;
    // Empty for TL, so the stored amount goes out unchanged. Otherwise 3000 at KUR 30 gives 100,
    // and a KUR of 0 or NULL divides by 1 to avoid a division by zero.
    const QString rate = perRate;
    const QString headerAmount = u"ISNULL(F.GTOPLAM, 0)"_s + perRate;
    // UNION ALL pairs the two halves by position, so a column added to one needs its partner at
    // the same place in the other; the header's NULL KDVORANI holds such a place.
    return u"SELECT F.FATID, 0 AS SIRA, F.ERPDURUM, 'H;' + ISNULL(F.FATNO, '') + ';' + "_s
           u"ISNULL(F.VDNO, '') + ';' + ISNULL(F.UNVANI, '') + ';' + ISNULL(F.TURADI, '') + ';' + "_s
        + (tl ? u"'TL'"_s : u"ISNULL(F.DOVIZ, '')"_s) + u" AS SATIR, NULL AS KDVORANI, "_s
        + headerAmount
        + u" AS TUTAR FROM OTEL_FATURA F WITH(NOLOCK) WHERE ISNULL(F.FISDURUMID, 0) >= 0 "_s
          u"UNION ALL "_s
          u"SELECT F.FATID, L.FATISLID AS SIRA, F.ERPDURUM, 'L;' + ISNULL(F.FATNO, '') + ';' + "_s
          u"ISNULL(L.DEPT, '') + ';' + ISNULL(L.GELIRGRUP, '') + ';' + ISNULL(L.ACIKLAMA, '') "_s
          u"AS SATIR, ISNULL(L.KDV, 0) AS KDVORANI, ISNULL(L.TUTAR, 0)"_s
        + rate
        + u" AS TUTAR FROM OTEL_FATURA F WITH(NOLOCK) "_s
          u"INNER JOIN OTEL_FATISL L WITH(NOLOCK) ON L.FATID = F.FATID "_s
          u"WHERE ISNULL(F.FISDURUMID, 0) >= 0"_s;
}

void ensurePosTables(vp::sql::SqlConnection &connection)
{
    for (const TableDef &t : posTables())
        ensureTable(connection, t);
}

// The tables are ensured before the views that select from them, and the set-up table goes to
// DBSetup, not to the park's own database.
void ensureParkInvoiceObjects(TFSDM &sdm)
{
    ensureParkViews(sdm);
    for (const TableDef &t : invoiceTables())
        ensureTable(sdm.DB, t);
    // The exemption and withholding codes of the set-up database, where the e-invoice module
    // keeps them.
    ensureTable(sdm.DBSetup,
        { u"KDVMUAFTANIM"_s,
            { { u"ID"_s, ColumnKind::AutoInc, 0 }, text(u"KODU"_s, 10), text(u"ACIKLAMA"_s, 2000),
                text(u"ORAN"_s, 10), integer(u"TIP"_s) } });
    sdm.RecreateDbView(
        u"1"_s, u"QAQ_FATURALANMAMIS_HARCAMALAR_FAT"_s, faturalanmamisHarcamalarFatViewSql());
    // Has to precede the next view, which selects from it.
    sdm.RecreateDbView(u"1"_s, u"QAQ_GIRIS_TUMU"_s, girisTumuViewSql());
    sdm.RecreateDbView(u"1"_s, u"QAQ_FATURALANACAK_ACENTE_GIRISLERI_DETAY"_s,
        faturalanacakAcenteGirisleriViewSql());
    sdm.RecreateDbView(u"1"_s, u"QFO4_FOLYOISL"_s, folyoIslMuhasebeViewSql());
    sdm.RecreateDbView(u"1"_s, u"QFO4_FATISLAKTAR_ERP"_s, fatIslErpViewSql(false));
    sdm.RecreateDbView(u"1"_s, u"QFO4_FATISLAKTAR_ERP_TL"_s, fatIslErpViewSql(true));
}

} // namespace vp::park
